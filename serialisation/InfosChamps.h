#pragma once
// The fields of a record type, described from its type information: each field's full name
// ("Horaire.Debut", "Jours[Lundi]"), place, size and type, with the comparer, serialiser and
// text representation its type is given. Tables build their indexes from field names
// (TComparateurChamps), find fields by name without regard to case, tell which fields of two
// versions of a record differ, and dump records into debug streams (TDebugStream).

#include "platform/rtl/DynArray.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/TypeInfo.h"
#include "platform/stream/Stream.h"
#include "serialisation/AttributsRTTI.h"

#include <QHash>
#include <QString>
#include <boost/describe/enum.hpp>
#include <cstdint>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(
    InfosChamps_RS_ChampInexistant_S,
    u"Erreur lors de la création de l'index : Champ \"%s\" inexistant ou infos RTTI non renseignées ! : ")
ORV_RESOURCESTRING(InfosChamps_RS_PasDeComparateur_S,
                   u"Erreur lors de la création de l'index : par de comparateur pour le champ \"%s\"")
ORV_RESOURCESTRING(InfosChamps_RS_ContenuInvalide, u"<Invalide, exception dans TInfoChamp.StrContenuChamp>")

// A field comparator could not be built.
ORV_EXCEPTION(EExceptionErreurCreationIndex, Exception)

class TInfoChamp;
using TInfoChampDynArray = TDynArray<TInfoChamp*>;

// Which fields a dump shows.
enum class TypeModeFiltreChamps : uint8_t {
    mfRaw, // every field
    mfStd  // what a reader wants to see: a field with a text representation as a whole, a
           // record without one through its sub-fields
};
BOOST_DESCRIBE_ENUM(TypeModeFiltreChamps, mfRaw, mfStd)

// A sequence of strings: each a signed 32-bit little-endian byte count, then that many bytes
// of UTF-8.
class TDebugStream : public TMemoryStream
{
    ORV_CLASSE(TDebugStream, TMemoryStream)
public:
    void AjouterChaine(const QString& AChaine);
    // The strings of the ATaille bytes at ABuffer. A negative count ends the reading, as does
    // a single byte left over; an entry that runs past the end raises EReadError.
    static TStringDynArray Decoder(const void* ABuffer, int32_t ATaille);
};

// One field, possibly nested in a record field or an array field.
class TInfoChamp : public TObject
{
    ORV_CLASSE(TInfoChamp, TObject)
public:
    // Asks the comparer, serialiser and text-representation registries for (ATypeInfo, ASize).
    TInfoChamp(TInfoChamp* AParent, const QString& ANom, int32_t AOffset, int32_t ASize, const TTypeInfo* ATypeInfo);

    // Whether an enclosing field shows this one as part of its own text.
    bool Parent_Has_Repr() const;
    // The text of the field's value in the record at AData; never raises.
    QString StrContenuChamp(const void* AData) const;
    // "Nom @8 : tkUString".
    QString ToString() const;
    bool Accepte(TypeModeFiltreChamps AFiltre) const;

    // Full name: "Parent.Champ" in a record, "Tableau[Index]" in an array.
    QString FNomChamp;
    // The enclosing record or array field, nil at the top level.
    TInfoChamp* FParent = nullptr;
    // From the start of the outermost record.
    int32_t FOffset = 0;
    // -1 when the type has no type information.
    int32_t FSize = -1;
    const TTypeInfo* FTypeInfo = nullptr;
    TTypeKind FTypeKind = TTypeKind::tkUnknown;
    TComparateur_ FComparateur = nullptr;
    TSerialiseur_ FSerialiseur = nullptr;
    TClassStringReprDecl FStringRepr = nullptr;
    // A static array of one dimension: the text of each index, in order.
    TStringDynArray FValeursEnum;
};

// The fields of one record type, in the order of the walk (a field before its sub-fields and
// elements). Owns them.
class TInfosChamps : public TObject
{
    ORV_CLASSE(TInfosChamps, TObject)
public:
    TInfosChamps() = default;
    ~TInfosChamps() override = default;
    TInfosChamps(const TInfosChamps&) = delete;
    TInfosChamps& operator=(const TInfosChamps&) = delete;

    // Without regard to case; nil when absent.
    TInfoChamp* GetInfoChamp(const QString& ANomChamp) const;
    // The same, nil when there are no descriptions.
    static TInfoChamp* GetInfoChamp(const TInfosChamps* AInfosChamps, const QString& ANomChamp);
    // "Jours[*]" or "Jours[*].Debut": one entry per index text of Jours (nil where no field
    // bears the name), empty when Jours is missing or no array; any other name: its lookup.
    TInfoChampDynArray GetChamps(const QString& ANomChamp) const;
    TInfoChampDynArray GetListeChamps() const;
    // One text per field: "Nom:texte" with AAvecNomChamp, else the text alone.
    TStringDynArray StrContenu(const void* AData, bool AAvecNomChamp) const;
    // The fields whose bytes differ between the two records; a field of a type without type
    // information has no known bytes and is never listed.
    TInfoChampDynArray CompareContenus(const void* AContenu1, const void* AContenu2) const;

    // For each field the filter accepts: its ToString, the text of its value, or "<>" (a row
    // without record).
    void AjouterNomsChamps(TDebugStream& AListe, TypeModeFiltreChamps AFiltre) const;
    void AjouterStrContenu(const void* AData, TDebugStream& AListe, TypeModeFiltreChamps AFiltre) const;
    void AjouterContenuInexistant(TDebugStream& AListe, TypeModeFiltreChamps AFiltre) const;

    // Each field's ToString followed by "; ".
    QString ToString() const;

    // Takes the field; its lower-case name finds it unless an earlier field has that name
    // (names that differ only by case: the first one wins).
    TInfoChamp* Ajouter(TObjetPossede<TInfoChamp> AChamp);

private:
    template <class F>
    void PourChampsAcceptes(TypeModeFiltreChamps AFiltre, F AAction) const;

    QHash<QString, TInfoChamp*> FChampsParNom;
    std::vector<TObjetPossede<TInfoChamp>> FChamps;
};

// The descriptions of the fields of a record type; empty for any other type or nil.
TObjetPossede<TInfosChamps> CreerInfosChamps(const TTypeInfo* ATypeInfo);

// One key field of a comparator.
struct TypeComparateur
{
    TInfoChamp* FField = nullptr;
    int32_t FOffset = 0;
    TComparateur_ FComparateur = nullptr;
    bool FInverse = false; // descending

    // The comparer on both records at the field's offset, negated when descending; 0 without
    // comparer.
    int32_t AppliquerComparateur(const void* a, const void* b) const;
    // The field's name, "!" in front when descending; "(nil)" without field.
    QString ToString() const;
};

// Compares records field after field, each ascending or descending. Refers to fields it does
// not own: it must not outlive their TInfosChamps.
class TComparateurChamps : public TObject
{
    ORV_CLASSE(TComparateurChamps, TObject)
public:
    // One entry per name, in order; "!Nom" sorts by Nom descending. A name the descriptions
    // lack (or nil descriptions) or a field without comparer raises
    // EExceptionErreurCreationIndex.
    static TObjetPossede<TComparateurChamps> CreerDepuisChamps(TOpenArray<QString> AChamps,
                                                               const TInfosChamps* AInfosChamps);
    // Ascending entries on the given fields; a nil field gives an entry without comparer.
    static TObjetPossede<TComparateurChamps> CreerDepuisInfosChamps(TOpenArray<TInfoChamp*> AChamps);

    // The first non-zero result of the entries in order, 0 when all are equal; ALevel > 0
    // compares only that many leading entries. An entry without comparer counts as equal.
    int32_t ComparerArticles(const void* ARecord1, const void* ARecord2, int32_t ALevel) const;
    // The entries' fields whose comparer tells the two records apart, in entry order. Entries
    // without comparer are skipped by both.
    TInfoChampDynArray CompareContenus_(const void* AContenu1, const void* AContenu2) const;
    TInfoChampDynArray CompareContenusGaranti_(const void* AContenu1, const void* AContenu2) const;

    TInfoChampDynArray GetChamps() const;
    // "[!Nom, Prenom]".
    QString ToString() const;

    std::vector<TypeComparateur> FComparateurs;
    int32_t FNbChamps = 0;
};

} // namespace orv
