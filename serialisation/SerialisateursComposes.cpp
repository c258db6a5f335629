/*
 * Serialises values made of other values: records field by field, and fixed-size, dynamic and open
 * arrays element by element. Each serialiser checks its native type when built, then hands every
 * part to a parameter info, giving it the address of the part and the container made for it. The
 * containers form a tree that follows the type, built by CreerConteneur and taken down by
 * DetruireConteneur. For arrays, the common base finds the element container and calls the
 * EcrireValeur or LireValeur of the concrete kind. Reading a serialiser's own description through
 * TransfererChamps drops its native types.
 */
#include "serialisation/SerialisateursComposes.h"

#include "serialisation/BinaryFormatter.h"
#include "serialisation/BorneTextesLus.h"
#include "serialisation/ChampsPersistants.h"
#include "serialisation/InfoServiceInvocable.h"
#include "serialisation/SerialisateursSimples.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace orv {

ORV_RESOURCESTRING(SerialisateursComposes_RS_ElementsIncompatibles_S,
                   u"Le sérialiseur des éléments de %1 ne déplace pas des valeurs du type des éléments")
ORV_RESOURCESTRING(SerialisateursComposes_RS_TypeInadapte_SS,
                   u"Le sérialiseur %1 ne peut pas déplacer des valeurs de type %2")

namespace {

[[noreturn]] void TypeInadapte(const QString& ASerialisateur, const TTypeInfo* AType)
{
    throw EArgumentException(
        SerialisateursComposes_RS_TypeInadapte_SS().arg(ASerialisateur, AType ? AType->Nom : QStringLiteral("nil")));
}

std::byte* Octets(void* AValeur)
{
    return static_cast<std::byte*>(AValeur);
}

// Destroys the containers a composite container made so far, then the container itself.
template <class F>
TConteneurParametre* ConstruireConteneur(TConteneurParametre* AConteneur, F AParties)
{
    try {
        AParties();
    } catch (...) {
        // The parts are attached to AConteneur as they are made, so freeing it is enough; the
        // exception then goes on and no half-built container is returned.
        TObject::Free(AConteneur);
        throw;
    }
    return AConteneur;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Records

TSerialisateurParametreRecord::TSerialisateurParametreRecord(int32_t ATaille, int32_t ANombreChamps,
                                                             const TTypeInfo* ATypeNatif)
    : TSerialisateurParametre(true), FTaille(ATaille)
{
    // A null type or one that is not a record is refused before any field info is made.
    if (ATypeNatif == nullptr || ATypeNatif->Kind != TTypeKind::tkRecord)
        TypeInadapte(ClassName(), ATypeNatif);
    FTypeNatif = ATypeNatif;
    // Makes the infos only. Their serialisers and places are not set here, and Champ refuses a
    // field whose place is not one inside the record.
    FInfoChamps.CreerInfoParametres(ANombreChamps);
}

// The address of a field is the record's address plus the byte offset its info holds as native
// index. The offset must lie within the record: in a record of 16 bytes, 8 is accepted, while 16
// and -1 are refused. Every copy, reset, read and write of a field goes through this check.
void* TSerialisateurParametreRecord::Champ(void* AValeur, int32_t AIndice) const
{
    const TInfoParametreServiceInvocable* champ = FInfoChamps[AIndice];
    if (champ->GetPlaceNative() != TypePlaceNative::pnChamp || champ->GetIndiceNatif() < 0 ||
        champ->GetIndiceNatif() >= TypeNatif()->Taille)
        throw Exception(InfoServiceInvocable_RS_PlaceNonNative_S().arg(champ->FNom));
    return Octets(AValeur) + champ->GetIndiceNatif();
}

const void* TSerialisateurParametreRecord::Champ(const void* AValeur, int32_t AIndice) const
{
    // Shares the checks of the other overload; the cast is only for the lookup, and the address
    // comes back const.
    return Champ(const_cast<void*>(AValeur), AIndice);
}

// Each field container is attached to the record container as soon as it exists, so a failure at
// the third field still releases the first two.
TConteneurParametre* TSerialisateurParametreRecord::CreerConteneur(const QString& ANom)
{
    auto* conteneur = Creer<TConteneurParametreRecord>(ANom, TypeNatif());
    return ConstruireConteneur(conteneur, [&] {
        conteneur->SetNombreChamps(FInfoChamps.Nombre());
        for (int32_t i = 0; i < FInfoChamps.Nombre(); ++i)
            conteneur->SetConteneurChamp(i, FInfoChamps[i]->CreerConteneurEx());
    });
}

void TSerialisateurParametreRecord::DetruireConteneur(TConteneurParametre* AConteneur, bool ALibererValeur)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreRecord>(AConteneur);
    // Bounded by both counts, so a container holding fewer fields than the serialiser, as one
    // whose construction stopped early, is not read past its end.
    for (int32_t i = 0; i < conteneur->GetNombreChamps() && i < FInfoChamps.Nombre(); ++i) {
        TConteneurParametre* champ = conteneur->GetConteneurChamp(i);
        // The slot is cleared before the field container is destroyed. The record container
        // destroys the field containers it still holds, so a pointer left here would be destroyed
        // twice.
        conteneur->SetConteneurChamp(i, nullptr);
        FInfoChamps[i]->DetruireConteneurEx(champ, ALibererValeur);
    }
    TSerialisateurParametre::DetruireConteneur(AConteneur, ALibererValeur);
}

// Each field receives the whole call frame along with its own container, the two being paired by
// index. The container must be one made for this kind of record.
void TSerialisateurParametreRecord::LireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                                                TConteneurParametre* AConteneur)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreRecord>(AConteneur);
    for (int32_t i = 0; i < FInfoChamps.Nombre(); ++i)
        FInfoChamps[i]->LireAutresParametresSurPileEx(APtrPile, ATaillePile, conteneur->GetConteneurChamp(i));
}

void TSerialisateurParametreRecord::EcrireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                                                  TConteneurParametre* AConteneur)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreRecord>(AConteneur);
    for (int32_t i = 0; i < FInfoChamps.Nombre(); ++i)
        FInfoChamps[i]->EcrireAutresParametresSurPileEx(APtrPile, ATaillePile, conteneur->GetConteneurChamp(i));
}

// Goes through each field's own serialiser rather than copying the record as one block, so that a
// field which owns something is copied by its own rules. Bytes that no field info describes are
// left as they are in the destination.
void TSerialisateurParametreRecord::CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst)
{
    for (int32_t i = 0; i < FInfoChamps.Nombre(); ++i)
        FInfoChamps[i]->CopierMemoireEx(Champ(APtrSrc, i), Champ(APtrDst, i), ALibererDst);
}

// Only the described fields are reset, and ALibererValeur is passed down to each of them.
void TSerialisateurParametreRecord::ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur)
{
    for (int32_t i = 0; i < FInfoChamps.Nombre(); ++i)
        FInfoChamps[i]->ReinitialiserMemoireEx(Champ(APtrValeur, i), ALibererValeur);
}

// A field is moved where it lies in the record when its kind can, through its container
// otherwise: the bytes are those of a move through every field container.
void TSerialisateurParametreRecord::EcrireChamps(const void* AValeur, TConteneurParametreRecord* AConteneur,
                                                 IFormatter* AFormateur, bool ASurPlace)
{
    // The loop adds nothing of its own between the fields: their order in FInfoChamps is their
    // order in the stream, and LireChamps has to follow the same one.
    for (int32_t i = 0; i < FInfoChamps.Nombre(); ++i)
        FInfoChamps[i]->ValeurVersFormateurEx(Champ(AValeur, i), AConteneur->GetConteneurChamp(i), AFormateur,
                                              ASurPlace);
}

void TSerialisateurParametreRecord::LireChamps(void* AValeur, TConteneurParametreRecord* AConteneur,
                                               IFormatter* AFormateur, bool ASurPlace)
{
    // The fields are read one after another into the record itself, so a failure midway leaves the
    // earlier ones with their new values.
    for (int32_t i = 0; i < FInfoChamps.Nombre(); ++i)
        FInfoChamps[i]->FormateurVersValeurEx(Champ(AValeur, i), AConteneur->GetConteneurChamp(i), AFormateur,
                                              ASurPlace);
}

// The value moved is the one the container holds; ValeurVersFormateur and FormateurVersValeur do
// the same work on a value that lies elsewhere.
void TSerialisateurParametreRecord::ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                           bool ASurPlace)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreRecord>(AConteneur);
    EcrireChamps(conteneur->FAdresseValeur, conteneur, AFormateur, ASurPlace);
}

void TSerialisateurParametreRecord::FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                           bool ASurPlace)
{
    auto* conteneur = ConteneurNatif<TConteneurParametreRecord>(AConteneur);
    LireChamps(conteneur->FAdresseValeur, conteneur, AFormateur, ASurPlace);
}

// AValeur need not belong to the container, which here only supplies the field containers. That
// lets one container serve for a whole row of records, such as the elements of an array.
void TSerialisateurParametreRecord::ValeurVersFormateur(const void* AValeur, TConteneurParametre* AConteneur,
                                                        IFormatter* AFormateur, bool ASurPlace)
{
    EcrireChamps(AValeur, ConteneurNatif<TConteneurParametreRecord>(AConteneur), AFormateur, ASurPlace);
}

void TSerialisateurParametreRecord::FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur,
                                                        IFormatter* AFormateur, bool ASurPlace)
{
    LireChamps(AValeur, ConteneurNatif<TConteneurParametreRecord>(AConteneur), AFormateur, ASurPlace);
}

// The fewest bytes the record can take in a stream, by which an array of records can judge a count
// before allocating. The sum is made in 64 bits and capped at 2147483647, so that many large
// fields cannot turn it negative.
int32_t TSerialisateurParametreRecord::TailleMinimaleLue(IFormatter* AFormateur)
{
    int64_t total = 0;
    for (TInfoParametreServiceInvocable* champ : FInfoChamps.FInfoParametres)
        total += TailleMinimaleLueDe(champ->FSerialisateur.get(), AFormateur);
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

TSerialisateurParametre::TypeLectureAnticipee TSerialisateurParametreRecord::LectureAnticipee()
{
    // A field resolved on the loop leaves its ident where it lies (IdentsAResoudre): the record
    // is read in two steps with it.
    TypeLectureAnticipee lecture = TypeLectureAnticipee::Entiere;
    for (TInfoParametreServiceInvocable* champ : FInfoChamps.FInfoParametres)
        switch (LectureAnticipeePartieDe(champ->FSerialisateur.get())) {
        // The most restrictive field decides. One that cannot be read ahead settles the answer at
        // once, while a two-step field is only remembered, since a later field may still rule
        // reading ahead out.
        case TypeLectureAnticipee::Aucune: return TypeLectureAnticipee::Aucune;
        case TypeLectureAnticipee::EnDeuxTemps: lecture = TypeLectureAnticipee::EnDeuxTemps; break;
        case TypeLectureAnticipee::Entiere: break;
        }
    return lecture;
}

void TSerialisateurParametreRecord::TransfererChamps(TChampsPersistants& AChamps)
{
    TSerialisateurParametre::TransfererChamps(AChamps);
    // The description about to be read may not match the native type known so far, so that type is
    // dropped before anything is read.
    if (AChamps.EnLecture())
        FTypeNatif = nullptr;
    int32_t taille = FTaille;
    // Read into a local, so that FTaille only takes what VerifierTailleLue returns.
    AChamps.Champ(QStringLiteral("Taille"), taille);
    if (AChamps.EnLecture())
        FTaille = VerifierTailleLue(taille);
    AChamps.Element(QStringLiteral("InfoChamps"), FInfoChamps);
}

void TSerialisateurParametreRecord::EcrireTailleMemoire(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    AFormateur->WriteLongInt(FTaille);
}

void TSerialisateurParametreRecord::LireTailleMemoire(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    int32_t taille = 0;
    AFormateur->ReadLongInt(taille);
    // Without a native type the size read is adopted once verified. With one the layout is fixed,
    // and another size is refused: 16 read where FTaille is 24 raises EReadError.
    if (FTypeNatif == nullptr)
        FTaille = VerifierTailleLue(taille);
    else if (taille != FTaille)
        throw EReadError();
}

void TSerialisateurParametreRecord::GetListeInfoParametreDeNom(const QString& ANom,
                                                               TypeListeInfoParametresServiceInvocable& AListe)
{
    AListe = FInfoChamps.GetListeInfoParametreDeNom(ANom);
}

// ---------------------------------------------------------------------------------------------
// Arrays

TSerialisateurParametreTableau::TSerialisateurParametreTableau(bool AAutoLiberation)
    : TSerialisateurParametre(AAutoLiberation)
{
    // A single info describes the elements, however many there are.
    FInfoElements.CreerInfoParametres(1);
    InfoElements()->FNom = QStringLiteral("Elements");
    InfoElements()->FPlusieursParametres = true;
}

// Gives the element type only if the element serialiser moves values of exactly that type. The
// methods that walk the elements rely on it: they step by the size of this type, and a serialiser
// for another type would read or write a different width at each step.
const TTypeInfo* TSerialisateurParametreTableau::TypeElementNatif() const
{
    TypeNatif();
    const TInfoParametreServiceInvocable* elements = InfoElements();
    if (FTypeElementNatif == nullptr || !elements->FSerialisateur ||
        elements->FSerialisateur->GetTypeNatif() != FTypeElementNatif)
        throw Exception(SerialisateursComposes_RS_ElementsIncompatibles_S().arg(ClassName()));
    return FTypeElementNatif;
}

// Has to run before the array is allocated, since the count comes from the stream and could ask
// for far more memory than the data justifies.
void TSerialisateurParametreTableau::VerifierNombreElements(IFormatter* AFormateur, int64_t ANombre) const
{
    TStream* flux = AFormateur->GetFlux();
    int64_t tailleFlux = flux ? flux->GetSize() : 0;
    // The elements may take at most four times the stream's size in memory. With a stream of 1000
    // bytes and elements of 8, a count of 500 passes (4000) and 501 is refused (4008). A formatter
    // without a stream counts as size 0, so only elements of no size or an empty array pass.
    if (ANombre < 0 || ANombre * InfoElements()->TailleMemoireEx() > 4 * tailleFlux)
        throw EReadError();
    // The second test weighs the count against the fewest bytes each element takes in the stream.
    VerifierNombreLu(AFormateur, ANombre, TailleMinimaleLueDe(InfoElements()->FSerialisateur.get(), AFormateur));
}

// An element is moved where it lies when its kind can, through the element container otherwise.
void TSerialisateurParametreTableau::EcrireElement(const void* AElement, TConteneurParametre* AConteneurElement,
                                                   IFormatter* AFormateur, bool ASurPlace) const
{
    InfoElements()->ValeurVersFormateurEx(AElement, AConteneurElement, AFormateur, ASurPlace);
}

void TSerialisateurParametreTableau::LireElement(void* AElement, TConteneurParametre* AConteneurElement,
                                                 IFormatter* AFormateur, bool ASurPlace) const
{
    InfoElements()->FormateurVersValeurEx(AElement, AConteneurElement, AFormateur, ASurPlace);
}

void TSerialisateurParametreTableau::ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                            bool ASurPlace)
{
    // Done first because it also refuses a container of another kind, before AConteneur's value is
    // touched. The three moves below follow the same order.
    TConteneurParametre* element = GetConteneurElement(AConteneur);
    EcrireValeur(AConteneur->FAdresseValeur, AConteneur, element, AFormateur, ASurPlace);
}

void TSerialisateurParametreTableau::FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                            bool ASurPlace)
{
    TConteneurParametre* element = GetConteneurElement(AConteneur);
    LireValeur(AConteneur->FAdresseValeur, AConteneur, element, AFormateur, ASurPlace);
}

void TSerialisateurParametreTableau::ValeurVersFormateur(const void* AValeur, TConteneurParametre* AConteneur,
                                                         IFormatter* AFormateur, bool ASurPlace)
{
    TConteneurParametre* element = GetConteneurElement(AConteneur);
    EcrireValeur(AValeur, AConteneur, element, AFormateur, ASurPlace);
}

void TSerialisateurParametreTableau::FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur,
                                                         IFormatter* AFormateur, bool ASurPlace)
{
    TConteneurParametre* element = GetConteneurElement(AConteneur);
    LireValeur(AValeur, AConteneur, element, AFormateur, ASurPlace);
}

void TSerialisateurParametreTableau::DetruireConteneur(TConteneurParametre* AConteneur, bool ALibererValeur)
{
    GetConteneurElement(AConteneur); // refuses a container of another array
    auto* conteneur = Conteneur<TConteneurParametreTableau>(AConteneur);
    // Detached before it is destroyed, so that the base call finds no element container left to
    // destroy again.
    TConteneurParametre* element = std::exchange(conteneur->FConteneurElement, nullptr);
    // The element container only serves as a passage, so it goes without releasing a value;
    // ALibererValeur concerns the array as a whole and goes to the base call.
    InfoElements()->DetruireConteneurEx(element, false);
    TSerialisateurParametre::DetruireConteneur(AConteneur, ALibererValeur);
}

void TSerialisateurParametreTableau::LireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                                                 TConteneurParametre* AConteneur)
{
    // One call stands for all the elements, through the one container they share.
    InfoElements()->LireAutresParametresSurPileEx(APtrPile, ATaillePile, GetConteneurElement(AConteneur));
}

void TSerialisateurParametreTableau::EcrireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                                                   TConteneurParametre* AConteneur)
{
    InfoElements()->EcrireAutresParametresSurPileEx(APtrPile, ATaillePile, GetConteneurElement(AConteneur));
}

TSerialisateurParametre::TypeLectureAnticipee TSerialisateurParametreTableau::LectureAnticipee()
{
    // Elements read in two steps leave their idents where they lie (IdentsAResoudre).
    return LectureAnticipeePartieDe(InfoElements()->FSerialisateur.get());
}

void TSerialisateurParametreTableau::TransfererChamps(TChampsPersistants& AChamps)
{
    TSerialisateurParametre::TransfererChamps(AChamps);
    // Both types go together: until they are set again, TypeElementNatif throws and no element can
    // be walked.
    if (AChamps.EnLecture()) {
        FTypeNatif = nullptr;
        FTypeElementNatif = nullptr;
    }
    AChamps.Element(QStringLiteral("SousParametreElements"), *InfoElements());
}

void TSerialisateurParametreTableau::GetListeInfoParametreDeNom(const QString& ANom,
                                                                TypeListeInfoParametresServiceInvocable& AListe)
{
    AListe = FInfoElements.GetListeInfoParametreDeNom(ANom);
}

// Fixed-size arrays

TSerialisateurParametreTableauTailleFixe::TSerialisateurParametreTableauTailleFixe(int32_t ANombreElements,
                                                                                   const TTypeInfo* ATypeNatif)
    : TSerialisateurParametreTableau(true), FNombreElements(ANombreElements)
{
    // The length is part of the type, so it must agree with the count given: a count of 10 for an
    // array type of 12 is refused.
    if (ATypeNatif == nullptr || ATypeNatif->Kind != TTypeKind::tkArray ||
        ATypeNatif->NombreElements != ANombreElements)
        TypeInadapte(ClassName(), ATypeNatif);
    FTypeNatif = ATypeNatif;
    // The element serialiser is not compared with this type here, as it may be set later;
    // TypeElementNatif does so at each use.
    FTypeElementNatif = ATypeNatif->TypeElement;
}

TConteneurParametre* TSerialisateurParametreTableauTailleFixe::GetConteneurElement(TConteneurParametre* AConteneur)
{
    return ConteneurNatif<TConteneurParametreTableauTailleFixe>(AConteneur)->FConteneurElement;
}

TConteneurParametre* TSerialisateurParametreTableauTailleFixe::CreerConteneur(const QString& ANom)
{
    // Called for its check alone, so that no container is made for an array whose elements could
    // not be moved.
    TypeElementNatif();
    auto* conteneur = Creer<TConteneurParametreTableauTailleFixe>(ANom, TypeNatif());
    return ConstruireConteneur(conteneur, [&] { conteneur->FConteneurElement = InfoElements()->CreerConteneurEx(); });
}

void TSerialisateurParametreTableauTailleFixe::CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst)
{
    // An array of no elements returns before TypeElementNatif, which would demand a matching
    // element serialiser.
    if (FNombreElements == 0)
        return;
    const size_t taille = size_t(TypeElementNatif()->Taille);
    // The elements lie one after another: with a size of 8, element 3 starts at byte 24.
    for (int32_t i = 0; i < FNombreElements; ++i)
        InfoElements()->CopierMemoireEx(static_cast<const std::byte*>(APtrSrc) + size_t(i) * taille,
                                        Octets(APtrDst) + size_t(i) * taille, ALibererDst);
}

void TSerialisateurParametreTableauTailleFixe::ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur)
{
    if (FNombreElements == 0)
        return;
    const size_t taille = size_t(TypeElementNatif()->Taille);
    for (int32_t i = 0; i < FNombreElements; ++i)
        InfoElements()->ReinitialiserMemoireEx(Octets(APtrValeur) + size_t(i) * taille, ALibererValeur);
}

// No count is written, the length being part of the type: writer and reader must hold the same
// FNombreElements. The same element container serves for each element in turn.
void TSerialisateurParametreTableauTailleFixe::EcrireValeur(const void* AValeur, TConteneurParametre*,
                                                            TConteneurParametre* AElement, IFormatter* AFormateur,
                                                            bool ASurPlace)
{
    if (FNombreElements == 0)
        return;
    const size_t taille = size_t(TypeElementNatif()->Taille);
    for (int32_t i = 0; i < FNombreElements; ++i)
        EcrireElement(static_cast<const std::byte*>(AValeur) + size_t(i) * taille, AElement, AFormateur, ASurPlace);
}

void TSerialisateurParametreTableauTailleFixe::LireValeur(void* AValeur, TConteneurParametre*,
                                                          TConteneurParametre* AElement, IFormatter* AFormateur,
                                                          bool ASurPlace)
{
    if (FNombreElements == 0)
        return;
    const size_t taille = size_t(TypeElementNatif()->Taille);
    // Read directly into the caller's array: after a failure the elements before it already hold
    // their new values.
    for (int32_t i = 0; i < FNombreElements; ++i)
        LireElement(Octets(AValeur) + size_t(i) * taille, AElement, AFormateur, ASurPlace);
}

int32_t TSerialisateurParametreTableauTailleFixe::TailleMemoire()
{
    // The size in memory, unlike TailleMinimaleLue below, which counts bytes in the stream. For a
    // count read by TransfererChamps, this product has already been verified in 64 bits.
    return InfoElements()->TailleMemoireEx() * FNombreElements;
}

int32_t TSerialisateurParametreTableauTailleFixe::TailleMinimaleLue(IFormatter* AFormateur)
{
    const int64_t element = TailleMinimaleLueDe(InfoElements()->FSerialisateur.get(), AFormateur);
    // The product is made in 64 bits and capped: 70000 elements of 70000 bytes come to 4900000000,
    // which is brought down to 2147483647.
    return int32_t(std::min<int64_t>(int64_t(FNombreElements) * element, INT32_MAX));
}

void TSerialisateurParametreTableauTailleFixe::TransfererChamps(TChampsPersistants& AChamps)
{
    // The base goes first because the size check below needs the element info it reads.
    TSerialisateurParametreTableau::TransfererChamps(AChamps);
    int32_t nombre = FNombreElements;
    AChamps.Champ(QStringLiteral("NombreElements"), nombre);
    if (!AChamps.EnLecture())
        return;
    // The count only sizes values, never allocates: it must keep the array's size a size.
    if (nombre < 0)
        throw EReadError();
    // Called for its check only. FNombreElements is set after it, so a refused count leaves the
    // former one in place.
    VerifierTailleLue(int64_t(nombre) * InfoElements()->TailleMemoireEx());
    FNombreElements = nombre;
}

// Dynamic arrays

TSerialisateurParametreTableauDynamique::TSerialisateurParametreTableauDynamique(const TTypeInfo* ATypeNatif)
    : TSerialisateurParametreTableau(true)
{
    // The table of operations is required because length, resizing and access to the elements all
    // go through it.
    if (ATypeNatif == nullptr || ATypeNatif->Kind != TTypeKind::tkDynArray || ATypeNatif->OperationsTableau == nullptr)
        TypeInadapte(ClassName(), ATypeNatif);
    FTypeNatif = ATypeNatif;
    FTypeElementNatif = ATypeNatif->TypeElement;
}

TConteneurParametre* TSerialisateurParametreTableauDynamique::GetConteneurElement(TConteneurParametre* AConteneur)
{
    return ConteneurNatif<TConteneurParametreTableauDynamique>(AConteneur)->FConteneurElement;
}

TConteneurParametre* TSerialisateurParametreTableauDynamique::CreerConteneur(const QString& ANom)
{
    // As for fixed-size arrays, the elements are checked before a container is made.
    TypeElementNatif();
    auto* conteneur = Creer<TConteneurParametreTableauDynamique>(ANom, TypeNatif());
    return ConstruireConteneur(conteneur, [&] { conteneur->FConteneurElement = InfoElements()->CreerConteneurEx(); });
}

// Empties the array. With ALibererElements each element is first released through its serialiser,
// which must happen while the elements still exist, so before the resize. Without it, what the
// elements refer to is not released by their serialiser.
void TSerialisateurParametreTableauDynamique::Vider(void* AValeur, bool ALibererElements)
{
    const TOperationsTableauDynamique* tableau = TypeNatif()->OperationsTableau;
    if (ALibererElements) {
        TypeElementNatif();
        for (int64_t i = 0; i < tableau->Longueur(AValeur); ++i)
            InfoElements()->ReinitialiserMemoireEx(tableau->Element(AValeur, i), true);
    }
    tableau->Redimensionner(AValeur, 0);
}

void TSerialisateurParametreTableauDynamique::CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst)
{
    // Copying an array onto itself keeps it.
    if (APtrSrc == APtrDst)
        return;
    // Must stay after the test above: if both addresses were the same array, emptying the
    // destination would empty the source as well.
    if (ALibererDst)
        Vider(APtrDst, true);
    TypeNatif()->Operations.Copier(APtrSrc, APtrDst);
}

void TSerialisateurParametreTableauDynamique::ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur)
{
    Vider(APtrValeur, ALibererValeur);
}

void TSerialisateurParametreTableauDynamique::EcrireValeur(const void* AValeur, TConteneurParametre*,
                                                           TConteneurParametre* AElement, IFormatter* AFormateur,
                                                           bool ASurPlace)
{
    TypeElementNatif();
    const TOperationsTableauDynamique* tableau = TypeNatif()->OperationsTableau;
    int64_t longueur = tableau->Longueur(AValeur);
    // The count travels as 32 bits, so a longer array is refused before anything is written.
    if (longueur > INT32_MAX)
        throw EWriteError();
    // The count precedes the elements, and LireValeur reads it in the same place.
    AFormateur->WriteLongInt(int32_t(longueur));
    for (int64_t i = 0; i < longueur; ++i)
        EcrireElement(tableau->ElementConst(AValeur, i), AElement, AFormateur, ASurPlace);
}

namespace {

// An array of single bytes (a ciphered value of a record) read by the plain binary formatter is
// its bytes in a row: one read, where each byte went through the element's serialiser and the
// formatter's virtual calls (a tenth of a 100,000-user base's load). Any other element, size,
// Boolean (any byte read stands for one) or formatter (one that frames each buffer) keeps the
// read by element.
bool TableauOctetsALaSuite(TInfoParametreServiceInvocable* AInfo, const TTypeInfo* AElement, IFormatter* AFormateur)
{
    // typeid asks for the exact class: a derived info could move its elements in its own way, and
    // one block read would pass over that. The same holds for the serialiser and the formatter
    // below.
    if (AInfo == nullptr || AElement == nullptr || AElement->Taille != 1 || AElement == TypeInfo<bool>() ||
        typeid(*AInfo) != typeid(TInfoParametreServiceInvocable))
        return false;
    auto* brut = dynamic_cast<TSerialisateurParametreRaw*>(AInfo->FSerialisateur.get());
    if (brut == nullptr || typeid(*brut) != typeid(TSerialisateurParametreRaw) || brut->FTaille != 1 ||
        brut->GetTypeNatif() != AElement)
        return false;
    auto* binaire = dynamic_cast<TBinaryFormatter*>(AFormateur);
    return binaire != nullptr && typeid(*binaire) == typeid(TBinaryFormatter);
}

} // namespace

// Empties the target, reads and checks the count, fills a separate array, then swaps it in. The
// checks come before the resize, so a refused count allocates nothing.
void TSerialisateurParametreTableauDynamique::LireValeur(void* AValeur, TConteneurParametre*,
                                                         TConteneurParametre* AElement, IFormatter* AFormateur,
                                                         bool ASurPlace)
{
    TypeElementNatif();
    const TOperationsTableauDynamique* tableau = TypeNatif()->OperationsTableau;
    // Emptied before the count is read, so that any failure from here on leaves an empty array.
    Vider(AValeur, false);
    int32_t longueur = 0;
    AFormateur->ReadLongInt(longueur);
    VerifierNombreElements(AFormateur, longueur);
    // An array its method bounds is refused at its count, its elements unread.
    if (const TypeControleNombreElements controle = TPorteeControleNombreElements::Courant())
        controle(longueur);
    // Read aside: the array takes the elements once all are read; after a failure it stays
    // empty and the elements read so far are released.
    TValeurNative lu(TypeNatif());
    tableau->Redimensionner(lu.Adresse(), longueur);
    try {
        // The short cut also needs the elements to touch: with 100 elements, the last must lie 99
        // bytes after the first. Testing longueur > 1 first keeps an empty array from being asked
        // for its element -1.
        const bool aLaSuite = longueur > 1 && TableauOctetsALaSuite(InfoElements(), TypeElementNatif(), AFormateur) &&
                              static_cast<std::byte*>(tableau->Element(lu.Adresse(), longueur - 1)) ==
                                  static_cast<std::byte*>(tableau->Element(lu.Adresse(), 0)) + (longueur - 1);
        if (aLaSuite)
            AFormateur->ReadBuffer(tableau->Element(lu.Adresse(), 0), longueur);
        else
            for (int32_t i = 0; i < longueur; ++i)
                LireElement(tableau->Element(lu.Adresse(), i), AElement, AFormateur, ASurPlace);
    } catch (...) {
        // The array already has its full length, so this walks every element, including those not
        // yet read.
        Vider(lu.Adresse(), true);
        throw;
    }
    // The caller's array takes the elements without a copy, and lu is left with the emptied one.
    tableau->Echanger(AValeur, lu.Adresse());
}

// Open arrays

TSerialisateurParametreTableauOuvert::TSerialisateurParametreTableauOuvert(const TTypeInfo* ATypeElementNatif)
    : TSerialisateurParametreTableau(true)
{
    if (ATypeElementNatif == nullptr)
        TypeInadapte(ClassName(), ATypeElementNatif);
    // Every open array has this same native type, so only the element type tells two of them
    // apart; ConteneurTableau checks it for that reason.
    FTypeNatif = TypeInfo<TypeTableauOuvert>();
    FTypeElementNatif = ATypeElementNatif;
}

TConteneurParametreTableauOuvert*
TSerialisateurParametreTableauOuvert::ConteneurTableau(TConteneurParametre* AConteneur) const
{
    auto* conteneur = ConteneurNatif<TConteneurParametreTableauOuvert>(AConteneur);
    // A container of the right class may still have been made for other elements, whose size would
    // not match the steps taken here.
    if (conteneur->FTypeElement != TypeElementNatif())
        throw EInvalidCast(SerialisationGenerique_RS_ConteneurInattendu_SS().arg(ClassName(), AConteneur->ClassName()));
    return conteneur;
}

void* TSerialisateurParametreTableauOuvert::Element(const TypeTableauOuvert& ATableau, int32_t AIndice) const
{
    // Element 2 of an array of 4-byte values lies 8 bytes after PtrValeurs. The index is not
    // checked here: callers stay within 0..TailleMoinsUn or the storage.
    return const_cast<std::byte*>(static_cast<const std::byte*>(ATableau.PtrValeurs)) +
           size_t(AIndice) * size_t(TypeElementNatif()->Taille);
}

TConteneurParametre* TSerialisateurParametreTableauOuvert::GetConteneurElement(TConteneurParametre* AConteneur)
{
    return ConteneurTableau(AConteneur)->FConteneurElement;
}

TConteneurParametre* TSerialisateurParametreTableauOuvert::CreerConteneur(const QString& ANom)
{
    auto* conteneur = Creer<TConteneurParametreTableauOuvert>(ANom, TypeElementNatif());
    return ConstruireConteneur(conteneur, [&] { conteneur->FConteneurElement = InfoElements()->CreerConteneurEx(); });
}

// Copies the pointer and the upper index, not the elements: both values then show the same ones.
// Nothing in the destination is released, so the last argument is ignored.
void TSerialisateurParametreTableauOuvert::CopierMemoire(const void* APtrSrc, void* APtrDst, bool)
{
    TypeNatif();
    *static_cast<TypeTableauOuvert*>(APtrDst) = *static_cast<const TypeTableauOuvert*>(APtrSrc);
}

void TSerialisateurParametreTableauOuvert::ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur)
{
    // The value only points to its elements, so without a release there is nothing to reset.
    if (!ALibererValeur)
        return;
    const auto& tableau = *static_cast<const TypeTableauOuvert*>(APtrValeur);
    // TailleMoinsUn is the highest index, hence <=; at -1, an empty array, the loop does not run.
    for (int32_t i = 0; i <= tableau.TailleMoinsUn; ++i)
        InfoElements()->ReinitialiserMemoireEx(Element(tableau, i), true);
}

void TSerialisateurParametreTableauOuvert::EcrireValeur(const void* AValeur, TConteneurParametre*,
                                                        TConteneurParametre* AElement, IFormatter* AFormateur,
                                                        bool ASurPlace)
{
    const TypeTableauOuvert tableau = *static_cast<const TypeTableauOuvert*>(AValeur);
    // The stream carries the highest index, not the count: three elements write 2 and an empty
    // array writes -1. LireValeur adds the 1 back.
    AFormateur->WriteLongInt(tableau.TailleMoinsUn);
    for (int32_t i = 0; i <= tableau.TailleMoinsUn; ++i)
        EcrireElement(Element(tableau, i), AElement, AFormateur, ASurPlace);
}

// The elements are read into storage owned by the container, and the value is then set to point to
// them. AConteneur is therefore needed here, where the other arrays ignore it.
void TSerialisateurParametreTableauOuvert::LireValeur(void* AValeur, TConteneurParametre* AConteneur,
                                                      TConteneurParametre* AElement, IFormatter* AFormateur,
                                                      bool ASurPlace)
{
    auto* conteneur = ConteneurTableau(AConteneur);
    // The value is reset before the storage is emptied, so that it does not keep pointing to
    // elements that are gone.
    conteneur->Valeur() = TypeTableauOuvert{};
    conteneur->FStockage.Vider();
    int32_t indiceHaut = 0;
    AFormateur->ReadLongInt(indiceHaut);
    // Added in 64 bits, since the highest 32-bit index plus 1 would overflow. An index of -1 gives
    // 0 elements; -2 gives -1, which the check below refuses.
    int64_t nombre = int64_t(indiceHaut) + 1;
    VerifierNombreElements(AFormateur, nombre);
    // An array of texts its method checks as it reads: refused at the count or at the element
    // that makes it refused, the rest unread (TPorteeControleTableauTextes).
    const TypeControleTableauTextes* controle = TPorteeControleTableauTextes::Courant();
    // The control receives each element as a QString, so it is dropped for any other element type.
    if (TypeElementNatif() != TypeInfo<QString>())
        controle = nullptr;
    // Sets no control while the elements are read, so that the one taken above bears on this array
    // and not on another array inside an element. Courant must be called before this line.
    const TPorteeControleTableauTextes elements(nullptr);
    if (controle != nullptr)
        controle->ControleNombre(nombre);
    // The control's own limit on text length applies if there is one; otherwise the limit already
    // in force is kept.
    const TPorteeBorneTextesLus borne(controle != nullptr ? controle->LongueurMaxElement
                                                          : TPorteeBorneTextesLus::Courante());
    conteneur->FStockage.Allouer(TypeElementNatif(), int32_t(nombre));
    // Declared outside the try so that the handler knows which element failed. That element is
    // released too, since it may be partly read or may have been refused after a full read.
    int32_t lus = 0;
    int64_t longueurTotale = 0;
    try {
        for (; lus < int32_t(nombre); ++lus) {
            LireElement(conteneur->FStockage.Element(lus), AElement, AFormateur, ASurPlace);
            if (controle != nullptr)
                controle->ControleElement(*static_cast<const QString*>(conteneur->FStockage.Element(lus)),
                                          longueurTotale);
        }
    } catch (...) {
        // The elements read so far are released, and the storage goes with them.
        for (int32_t i = 0; i <= lus && i < int32_t(nombre); ++i)
            InfoElements()->ReinitialiserMemoireEx(conteneur->FStockage.Element(i), true);
        conteneur->FStockage.Vider();
        throw;
    }
    // Set only once all the elements are read and accepted.
    conteneur->Valeur() = TypeTableauOuvert{conteneur->FStockage.Debut(), indiceHaut};
    // A value outside the container receives only the pointer and the index. The elements stay in
    // the container's storage, so the value is good only until that storage is emptied, as the
    // next read into the same container does.
    if (AValeur != conteneur->FAdresseValeur)
        CopierMemoire(conteneur->FAdresseValeur, AValeur, false);
}

} // namespace orv
