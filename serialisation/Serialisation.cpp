/*
 * Sends the writing or reading of an object to the interface that the chosen scope looks for, and
 * attaches to serialisable classes the instantiators that re-create them. A scope object asks the
 * target for its own interface and falls back to IFSTout, still passing itself along so that the
 * target knows which scope was asked for. TObjetSerialisable stands at the receiving end and hands
 * both directions to TChampsPersistants. Its meta-information is completed on first request by
 * MetaInfoClasseDeclaree, which calls the class's own DeclarerMetaInfo.
 */
#include "serialisation/Serialisation.h"

#include "serialisation/ChampsPersistants.h"

namespace orv {

namespace {

// Calls the scope operation of interface I when the object supports it.
template <class I>
bool AppliquerPortee(IInterface* AObjet, void (I::*AOperation)(IFormatter*, TypeClasseFormatSerialisation),
                     IFormatter* AFormateur, TypeClasseFormatSerialisation APortee)
{
    Ref<I> portee = Supports<I>(AObjet);
    // False tells the caller that nothing was transferred, so a fallback can run without writing
    // the content twice.
    if (!portee)
        return false;
    (portee.get()->*AOperation)(AFormateur, APortee);
    return true;
}

// The scope's own operation, else the TFSTout behaviour with the same scope class.
template <class I>
void AppliquerOuTout(const TFSTout* APortee, IInterface* AObjet,
                     void (I::*AOperation)(IFormatter*, TypeClasseFormatSerialisation), IFormatter* AFormateur,
                     bool AEcriture)
{
    // With TFSElements and an object that supports just IFSTout, this answers false and
    // IFSTout::Serialiser runs below, receiving TFSElements as its format.
    if (AppliquerPortee<I>(AObjet, AOperation, AFormateur, APortee))
        return;
    // The qualified names bypass virtual dispatch: a plain call would re-enter the scope's own
    // override and recurse without end.
    if (AEcriture)
        APortee->TFSTout::Serialiser(AObjet, AFormateur);
    else
        APortee->TFSTout::Deserialiser(AObjet, AFormateur);
}

} // namespace

// An object's writing or reading answers no count: inside it a short transfer raises, whatever
// mode the caller chose, rather than leave the object half written or half read.
void TCustomFormatSerialisation::EcrireObjet(TObject* AObjet, IFormatter* AFormateur) const
{
    if (IInterface* objet = AObjet ? AObjet->GetIInterface() : nullptr) {
        // Needs its name: an unnamed temporary would be destroyed at the semicolon, before
        // Serialiser runs.
        TTransfertStrict strict(AFormateur);
        Serialiser(objet, AFormateur);
    }
}

void TCustomFormatSerialisation::LireObjet(TObject* AObjet, IFormatter* AFormateur) const
{
    if (IInterface* objet = AObjet ? AObjet->GetIInterface() : nullptr) {
        TTransfertStrict strict(AFormateur);
        Deserialiser(objet, AFormateur);
    }
}

TypeClasseFormatSerialisation TFSTout::Classe()
{
    // One shared instance, built on first call; its address serves as the class reference.
    static const TFSTout portee;
    return &portee;
}

void TFSTout::Serialiser(IInterface* AObjet, IFormatter* AFormateur) const
{
    // The last step of the fallback: the answer is ignored, so an object without IFSTout writes
    // nothing and raises nothing.
    AppliquerPortee<IFSTout>(AObjet, &IFSTout::Serialiser, AFormateur, this);
}

void TFSTout::Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const
{
    AppliquerPortee<IFSTout>(AObjet, &IFSTout::Deserialiser, AFormateur, this);
}

TypeClasseFormatSerialisation TFSPourTrace::Classe()
{
    static const TFSPourTrace portee;
    return &portee;
}

void TFSPourTrace::Serialiser(IInterface* AObjet, IFormatter* AFormateur) const
{
    AppliquerOuTout<IFSPourTrace>(this, AObjet, &IFSPourTrace::SerialiserPourTrace, AFormateur, true);
}

// Empty on purpose of the scope: without this override the inherited TFSTout reading would run on
// trace output.
void TFSPourTrace::Deserialiser(IInterface*, IFormatter*) const {}

// Generates the three members of a scope class. Both directions test the same interface, so an
// object written through its scope interface is read back through it too, and one written by the
// fallback is read by the fallback.
#define ORV_PORTEE(Classe_, Interface_, Ecrire_, Lire_)                                                                \
    TypeClasseFormatSerialisation Classe_::Classe()                                                                    \
    {                                                                                                                  \
        static const Classe_ portee;                                                                                   \
        return &portee;                                                                                                \
    }                                                                                                                  \
    void Classe_::Serialiser(IInterface* AObjet, IFormatter* AFormateur) const                                         \
    {                                                                                                                  \
        AppliquerOuTout<Interface_>(this, AObjet, &Interface_::Ecrire_, AFormateur, true);                             \
    }                                                                                                                  \
    void Classe_::Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const                                       \
    {                                                                                                                  \
        AppliquerOuTout<Interface_>(this, AObjet, &Interface_::Lire_, AFormateur, false);                              \
    }

ORV_PORTEE(TFSElements, IFSElements, EcrireElements, LireElements)
ORV_PORTEE(TFSFichierCommandes, IFSFichierCommandes, EcrireFichierCommandes, LireFichierCommandes)
ORV_PORTEE(TFSModeRequete, IFSModeRequete, EcrireModeRequete, LireModeRequete)
ORV_PORTEE(TFSModeReponse, IFSModeReponse, EcrireModeReponse, LireModeReponse)

#undef ORV_PORTEE

Ref<IInterface> TCustomInstanciateur::InstancierInterface()
{
    TObject* objet = Instancier();
    if (objet == nullptr)
        return {};
    // The reference is taken before free-at-zero is switched on, so the object is already held
    // when its life starts to depend on the count.
    Ref<IInterface> resultat(objet->GetIInterface());
    // The reference answered is the only hold on the new object: it must free it.
    if (auto* interfacable = dynamic_cast<TObjetInterfacable*>(objet))
        interfacable->LibererQuandInutilise();
    return resultat;
}

TInstanciateurObjetSerialisable::TInstanciateurObjetSerialisable(TClass AClasse) : TCustomInstanciateur(AClasse) {}

TObject* TInstanciateurObjetSerialisable::Instancier()
{
    // False leaves the raw pointer's owner in charge; InstancierInterface calls this method, then
    // switches free-at-zero on itself.
    return InstancierObjetSerialisable(false);
}

TObjetSerialisable* TInstanciateurObjetSerialisable::InstancierObjetSerialisable(bool AAutoLiberation)
{
    return Fabrique<TObjetSerialisable::ConstructeurVirtuel>()(AAutoLiberation);
}

void TObjetSerialisable::TransfererChamps(TChampsPersistants&) {}

void TObjetSerialisable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Ecrire(*this, AFormateur, AFormat);
}

void TObjetSerialisable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Lire(*this, AFormateur, AFormat);
}

void TObjetSerialisable::DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo)
{
    // The first call uses the default GUID, that of IInstanciateur, which MetaInfoClasseDeclaree
    // tests to know that a class is declared. A class with its own DeclarerMetaInfo must attach
    // under it as well.
    TCustomInstanciateur::Attacher<TInstanciateurObjetSerialisable>(AClasse, AMetaInfo);
    TCustomInstanciateur::Attacher<TInstanciateurObjetSerialisable>(AClasse, AMetaInfo,
                                                                    IInstanciateurObjetSerialisable::IID);
}

Ref<IMetaInfoClasse> MetaInfoClasseDeclaree(TClass AClasse)
{
    Ref<IMetaInfoClasse> meta = TSingletonMetaInfo::GetMetaInfoClasse(AClasse);
    // Declares once: later requests find the instantiator and skip this block. A null
    // meta-information is passed on as null.
    if (meta && !Supports<IInstanciateur>(meta)) {
        const auto* table = AClasse->TableDe<TTableDeclarationMetaInfo>();
        if (table == nullptr)
            throw Exception(Serialisation_RS_ClasseNonDeclaree_S().arg(AClasse->Nom));
        table->DeclarerMetaInfo(AClasse, meta.get());
    }
    return meta;
}

Ref<IMetaInfoClasse> MetaInfoClasseDeclaree(const TObject& AObjet)
{
    TClass classe = AObjet.ClassType();
    // ClassType comes from ORV_CLASSE, typeid from the real object. A child lacking the macro
    // reports its parent, the two differ, and it is refused.
    if (*classe->Type != typeid(AObjet))
        throw Exception(Serialisation_RS_ClasseNonDeclaree_S().arg(AObjet.ClassName()));
    return MetaInfoClasseDeclaree(classe);
}

Ref<IMetaInfoClasse> TObjetSerialisable::GetMetaInfoClasse(TClass AClasse)
{
    return MetaInfoClasseDeclaree(AClasse);
}

void TObjetSerialisable::GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo)
{
    // Goes through the object overload, so the real class is checked, unlike in the static
    // operation above.
    AMetaInfo = MetaInfoClasseDeclaree(*this);
}

void EcrireIndicateurReserve(IFormatter* AFormateur)
{
    AFormateur->WriteBoolean(false);
}

void LireIndicateurReserve(IFormatter* AFormateur)
{
    // The value is dropped, but the Boolean must be consumed or the next read would start on it.
    bool ignore = false;
    AFormateur->ReadBoolean(ignore);
}

} // namespace orv
