/*
 * Moves single values of four kinds (interface references, object references, 32-bit unsigned
 * integers and raw bytes) between memory and a formatter. CreerConteneur makes the container for a
 * value; the writing and reading methods then reach the value through that container's
 * FAdresseValeur, and the copy and reset methods work on bare addresses. Constructors that take a
 * native type check it before storing it in FTypeNatif, and later calls get their type operations
 * through TypeNatif(). Reading an interface or raw description back from a stream clears
 * FTypeNatif, so the type has to be set again before values are moved.
 */
#include "serialisation/SerialisateursSimples.h"

#include "serialisation/ChampsPersistants.h"
#include "serialisation/CustomFormateur.h"
#include "serialisation/FluxSerialisable.h"

#include <cstring>

namespace orv {

ORV_RESOURCESTRING(SerialisateursSimples_RS_TypeNatifInadapte_SS,
                   u"Le sérialiseur %1 ne peut pas déplacer des valeurs de type %2")

namespace {

[[noreturn]] void TypeInadapteSimple(const QString& ASerialisateur, const TTypeInfo* AType)
{
    throw EArgumentException(SerialisateursSimples_RS_TypeNatifInadapte_SS().arg(
        ASerialisateur, AType ? AType->Nom : QStringLiteral("nil")));
}

// Reads an object of class AClasse or a descendant; another class is refused before anything is
// created when the formatter can tell, and freed otherwise.
TObjetPossede<TObject> LireObjetDeClasse(IFormatter* AFormateur, TClass AClasse)
{
    // A TCustomFormateur is given the expected class and does the check itself, which is how a
    // wrong class can be refused before an object exists. Other formatters take the path below,
    // where the class is known only once the object has been read.
    if (auto* formateur = dynamic_cast<TCustomFormateur*>(AFormateur))
        return formateur->LireObjetDeClasse(TFSTout::Classe(), AClasse);
    // Owned from the moment it is read, so the throw below frees the object. A null object skips
    // the class test and is returned as null.
    TObjetPossede<TObject> objet(AFormateur->LireObjet(TFSTout::Classe()));
    if (objet && !objet->ClassType()->InheritsFrom(AClasse))
        throw EReadError(CustomFormateur_RS_ClasseInattendue_SS().arg(objet->ClassName(), AClasse->Nom));
    return objet;
}

} // namespace

// Takes 64 bits so that a size computed in a wider type can be tested before it is narrowed. Zero
// and TailleValeurMaximale itself are accepted; -1 raises EReadError.
int32_t VerifierTailleLue(int64_t ATaille)
{
    if (ATaille < 0 || ATaille > TailleValeurMaximale)
        throw EReadError();
    return int32_t(ATaille);
}

// ---------------------------------------------------------------------------------------------
// Interfaces

TSerialisateurParametreInterface::TSerialisateurParametreInterface(const TGUID& AGuid, const TTypeInfo* ATypeNatif)
    : TSerialisateurParametre(true), FGuid(AGuid)
{
    // The null test comes first because the others dereference the type. The GUID must match as
    // well as the kind, since FGuid is what TransfererChamps writes while the operations come from
    // the type.
    if (ATypeNatif == nullptr || ATypeNatif->Kind != TTypeKind::tkInterface || !(ATypeNatif->Guid == AGuid))
        TypeInadapteSimple(ClassName(), ATypeNatif);
    FTypeNatif = ATypeNatif;
}

TConteneurParametre* TSerialisateurParametreInterface::CreerConteneur(const QString& ANom)
{
    return Creer<TConteneurParametreInterface>(ANom, TypeNatif());
}

void TSerialisateurParametreInterface::CopierMemoire(const void* APtrSrc, void* APtrDst, bool)
{
    // The release flag is ignored: the type's own copy operation alone settles what becomes of the
    // reference held at the destination.
    TypeNatif()->Operations.Copier(APtrSrc, APtrDst);
}

void TSerialisateurParametreInterface::ReinitialiserMemoire(void* APtrValeur, bool)
{
    TypeNatif()->Operations.Reinitialiser(APtrValeur);
}

void TSerialisateurParametreInterface::ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                              bool ASurPlace)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreInterface>(AConteneur);
    IInterface* valeur = TypeNatif()->OperationsReference->LireInterface(conteneur->FAdresseValeur);
    // In place, a null reference writes nothing at all, not even a mark. The reading side likewise
    // reads nothing when its own reference is null, so both sides must agree on whether the
    // interface is present or the stream falls out of step.
    if (!ASurPlace)
        AFormateur->EcrireInterface(valeur, TFSTout::Classe());
    else if (valeur)
        TFSTout::Classe()->Serialiser(valeur, AFormateur);
}

void TSerialisateurParametreInterface::FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                              bool ASurPlace)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreInterface>(AConteneur);
    const TOperationsReference* operations = TypeNatif()->OperationsReference;
    if (ASurPlace) {
        if (IInterface* valeur = operations->LireInterface(conteneur->FAdresseValeur))
            TFSTout::Classe()->Deserialiser(valeur, AFormateur);
        return;
    }
    // The local Ref keeps the interface alive until AffecterInterface has dealt with it, and drops
    // its own hold on return.
    Ref<IInterface> lue = AFormateur->LireInterface(TFSTout::Classe());
    // Kept only when it supports the parameter's interface.
    operations->AffecterInterface(conteneur->FAdresseValeur, lue.get());
}

void TSerialisateurParametreInterface::TransfererChamps(TChampsPersistants& AChamps)
{
    TSerialisateurParametre::TransfererChamps(AChamps);
    // What a stream says of the values does not tell their type in memory.
    if (AChamps.EnLecture())
        FTypeNatif = nullptr;
    AChamps.Champ(QStringLiteral("Guid"), FGuid);
}

// ---------------------------------------------------------------------------------------------
// Objects

TSerialisateurParametreObject::TSerialisateurParametreObject(const TTypeInfo* ATypeNatif)
    : TSerialisateurParametre(true)
{
    // The class is required too, because FormateurVersConteneur passes it on as the class that
    // objects read must descend from.
    if (ATypeNatif == nullptr || ATypeNatif->Kind != TTypeKind::tkClass || ATypeNatif->Classe == nullptr)
        TypeInadapteSimple(ClassName(), ATypeNatif);
    FTypeNatif = ATypeNatif;
}

TConteneurParametre* TSerialisateurParametreObject::CreerConteneur(const QString& ANom)
{
    return Creer<TConteneurParametreObjet>(ANom, TypeNatif());
}

void TSerialisateurParametreObject::CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst)
{
    const TOperationsReference* operations = TypeNatif()->OperationsReference;
    TObject* source = operations->LireObjet(APtrSrc);
    TObject* destination = operations->LireObjet(APtrDst);
    // Without this test, copying a reference onto itself with ALibererDst set would free the
    // object that both places still point to.
    if (source == destination)
        return;
    // Copies the reference, not the object: with A at the source and B at the destination, both
    // end up pointing to A and B is freed if asked. The destination is changed before B is freed,
    // so it does not point to a freed object while B's destructor runs.
    operations->AffecterObjet(APtrDst, source);
    if (ALibererDst)
        TObject::Free(destination);
}

void TSerialisateurParametreObject::ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur)
{
    const TOperationsReference* operations = TypeNatif()->OperationsReference;
    TObject* objet = operations->LireObjet(APtrValeur);
    // Cleared before the object is freed, so code run by its destructor finds null here and not an
    // object being destroyed.
    operations->AffecterObjet(APtrValeur, nullptr);
    if (ALibererValeur)
        TObject::Free(objet);
}

void TSerialisateurParametreObject::ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                           bool ASurPlace)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreObjet>(AConteneur);
    TObject* objet = TypeNatif()->OperationsReference->LireObjet(conteneur->FAdresseValeur);
    if (!ASurPlace)
        AFormateur->EcrireObjet(objet, TFSTout::Classe());
    else if (objet)
        TFSTout::Classe()->EcrireObjet(objet, AFormateur);
}

void TSerialisateurParametreObject::FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                           bool ASurPlace)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreObjet>(AConteneur);
    const TTypeInfo* type = TypeNatif();
    // Reading in place fills the object already referenced and creates none; with a null reference
    // nothing is consumed from the formatter.
    if (ASurPlace) {
        if (TObject* objet = type->OperationsReference->LireObjet(conteneur->FAdresseValeur))
            TFSTout::Classe()->LireObjet(objet, AFormateur);
        return;
    }
    TObjetPossede<TObject> objet = LireObjetDeClasse(AFormateur, type->Classe);
    // The slot can still refuse the object. The exception then leaves while the local owner holds
    // it, so it is freed.
    if (!type->OperationsReference->AffecterObjet(conteneur->FAdresseValeur, objet.get()))
        throw EReadError(CustomFormateur_RS_ClasseInattendue_SS().arg(objet->ClassName(), type->Classe->Nom));
    // Ownership is given up only once the slot has accepted the reference; released any earlier,
    // the object would leak on a refusal.
    objet.release();
}

TSerialisateurParametre::TypeLectureAnticipee TSerialisateurParametreObject::LectureAnticipee()
{
    // The class the parameter names, which no other class derives from: what the stream names
    // can only be read as it, made through the registry under its lock.
    return FTypeNatif != nullptr && FTypeNatif->Classe == TFluxSerialisable::Classe() ? TypeLectureAnticipee::Entiere
                                                                                       : TypeLectureAnticipee::Aucune;
}

// ---------------------------------------------------------------------------------------------
// Cardinals

TSerialisateurParametreCardinal::TSerialisateurParametreCardinal(bool AAutoLiberation)
    : TSerialisateurParametre(AAutoLiberation)
{
    // The type in memory is fixed, so there is nothing to check, and the copy and reset below can
    // cast directly to uint32_t.
    FTypeNatif = TypeInfo<uint32_t>();
}

TConteneurParametre* TSerialisateurParametreCardinal::CreerConteneur(const QString& ANom)
{
    return Creer<TConteneurParametreCardinal>(ANom);
}

void TSerialisateurParametreCardinal::CopierMemoire(const void* APtrSrc, void* APtrDst, bool)
{
    *static_cast<uint32_t*>(APtrDst) = *static_cast<const uint32_t*>(APtrSrc);
}

void TSerialisateurParametreCardinal::ReinitialiserMemoire(void* APtrValeur, bool)
{
    *static_cast<uint32_t*>(APtrValeur) = 0;
}

// ---------------------------------------------------------------------------------------------
// Raw bytes

TSerialisateurParametreRaw::TSerialisateurParametreRaw(int32_t ATaille, const TTypeInfo* ATypeNatif)
    : TSerialisateurParametre(true), FTaille(ATaille)
{
    // The size may be smaller than the type but not larger: for an 8-byte type, 0 to 8 are
    // accepted and 9 is refused. This keeps reads and writes of FTaille bytes inside the value.
    if (ATypeNatif == nullptr || ATaille < 0 || ATaille > ATypeNatif->Taille)
        TypeInadapteSimple(ClassName(), ATypeNatif);
    FTypeNatif = ATypeNatif;
}

TConteneurParametre* TSerialisateurParametreRaw::CreerConteneur(const QString& ANom)
{
    return Creer<TConteneurParametreRaw>(ANom, TypeNatif());
}

void TSerialisateurParametreRaw::CopierMemoire(const void* APtrSrc, void* APtrDst, bool)
{
    // Goes by the type and not by FTaille, so the value is copied whole even when only its first
    // bytes are serialised.
    TypeNatif()->Operations.Copier(APtrSrc, APtrDst);
}

void TSerialisateurParametreRaw::ReinitialiserMemoire(void* APtrValeur, bool)
{
    TypeNatif()->Operations.Reinitialiser(APtrValeur);
}

void TSerialisateurParametreRaw::ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreRaw>(AConteneur);
    // No size is written ahead of the bytes, so the reader must use the same FTaille.
    AFormateur->WriteBuffer(conteneur->FAdresseValeur, FTaille);
}

void TSerialisateurParametreRaw::FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool)
{
    LireOctets(ConteneurNatif<TConteneurParametreRaw>(AConteneur)->FAdresseValeur, AFormateur);
}

void TSerialisateurParametreRaw::ValeurVersFormateur(const void* AValeur, TConteneurParametre*, IFormatter* AFormateur,
                                                     bool)
{
    TypeNatif();
    AFormateur->WriteBuffer(AValeur, FTaille);
}

void TSerialisateurParametreRaw::FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur,
                                                     IFormatter* AFormateur, bool ASurPlace)
{
    // A direct read fills only the first FTaille bytes. With a size of 3 in a 4-byte type, the
    // last byte of AValeur would keep its old content, so such values are left to the base class's
    // way of reading.
    if (FTaille != TypeNatif()->Taille) {
        TSerialisateurParametre::FormateurVersValeur(AValeur, AConteneur, AFormateur, ASurPlace);
        return;
    }
    LireOctets(AValeur, AFormateur);
}

void TSerialisateurParametreRaw::LireOctets(void* AValeur, IFormatter* AFormateur)
{
    const TTypeInfo* type = TypeNatif();
    // Compares descriptor addresses, so only the bool descriptor itself takes this branch. A byte
    // of 2 is stored as true; copied raw, it would give a bool whose use is undefined behaviour in
    // C++.
    if (type == TypeInfo<bool>()) {
        // Any byte read stands for a Boolean; only 0 and 1 are Booleans in memory.
        uint8_t octet = 0;
        AFormateur->ReadBuffer(&octet, FTaille);
        *static_cast<bool*>(AValeur) = octet != 0;
        return;
    }
    AFormateur->ReadBuffer(AValeur, FTaille);
}

void TSerialisateurParametreRaw::TransfererChamps(TChampsPersistants& AChamps)
{
    TSerialisateurParametre::TransfererChamps(AChamps);
    if (AChamps.EnLecture())
        FTypeNatif = nullptr;
    // The size goes through a local so that FTaille receives it only after the check. If -1 is
    // read, VerifierTailleLue throws and FTaille keeps its former value, although the native type
    // has already been cleared. When writing, the local just carries the current size.
    int32_t taille = FTaille;
    AChamps.Champ(QStringLiteral("Taille"), taille);
    if (AChamps.EnLecture())
        FTaille = VerifierTailleLue(taille);
}

} // namespace orv
