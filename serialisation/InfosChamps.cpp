/*
 * Describes the fields of a record type at run time, then uses that description to print, look up
 * and compare records given only as raw memory. CreerInfosChamps walks the type information
 * recursively and registers one TInfoChamp per field, nested field and listed array element, with
 * offsets counted from the start of the outermost record. TInfosChamps owns those descriptions,
 * while TComparateurChamps and the returned arrays hold plain pointers to them, so the
 * TInfosChamps must outlive both. Dumps go through TDebugStream, a sequence of length-prefixed
 * texts that Decoder turns back into an array.
 */
#include "serialisation/InfosChamps.h"

#include "platform/rtti/TexteValeur.h"
#include "platform/text/Format.h"
#include "serialisation/BaseComparer.h"
#include "serialisation/BaseSerializer.h"
#include "serialisation/BaseStringRepr.h"

#include <QStringList>
#include <QtEndian>
#include <climits>
#include <cstring>

namespace orv {

namespace {

template <class T>
TDynArray<T> VersDynArray(const std::vector<T>& AValeurs)
{
    return TDynArray<T>(AValeurs.data(), int32_t(AValeurs.size()));
}

const char* Decaler(const void* AData, int32_t AOffset)
{
    return static_cast<const char*>(AData) + AOffset;
}

} // namespace

// ---- TDebugStream ----

void TDebugStream::AjouterChaine(const QString& AChaine)
{
    // The prefix counts UTF-8 bytes, not characters: "é" is written as 02 00 00 00 C3 A9. An empty
    // text still writes its zero prefix, so it keeps its rank when decoded.
    const QByteArray octets = AChaine.toUtf8();
    const int32_t taille = qToLittleEndian(int32_t(octets.size()));
    WriteBuffer(&taille, sizeof(taille));
    if (!octets.isEmpty())
        WriteBuffer(octets);
}

// Reads the entries in two passes over the same walk: the first validates the buffer and counts,
// the second fills an array of exactly that size. A malformed buffer therefore raises EReadError
// before the result is allocated. A null buffer or a size of zero or less gives an empty array.
TStringDynArray TDebugStream::Decoder(const void* ABuffer, int32_t ATaille)
{
    const auto* octets = static_cast<const char*>(ABuffer);
    if (!octets || ATaille <= 0)
        return {};
    // Walks the entries, handing each one's bytes to AEntree; answers how many there are.
    // Every count is checked against what remains before anything is read or allocated.
    auto parcourir = [&](auto AEntree) {
        int32_t nombre = 0;
        int64_t position = 0;
        // One leftover byte ends the walk quietly, two or three raise. After an 8-byte entry, a
        // size of 9 stops here (8 < 8 is false), while a size of 10 enters the loop and fails the
        // prefix check.
        while (position < int64_t(ATaille) - 1) {
            if (position + int64_t(sizeof(int32_t)) > ATaille)
                throw EReadError();
            const int32_t taille = qFromLittleEndian<int32_t>(octets + position);
            // A negative length ends the list; the entries before it are kept and whatever follows
            // is ignored.
            if (taille < 0)
                break;
            position += int64_t(sizeof(int32_t));
            // Compared with what remains, in 64 bits, so a huge length cannot wrap around and
            // pass.
            if (taille > ATaille - position)
                throw EReadError();
            AEntree(nombre, octets + position, taille);
            position += taille;
            ++nombre;
        }
        return nombre;
    };
    const int32_t nombre = parcourir([](int32_t, const char*, int32_t) {});
    TStringDynArray resultat(nombre);
    QString* chaines = resultat.DonneesPrivees();
    parcourir([&](int32_t ARang, const char* AOctets, int32_t ATailleEntree) {
        chaines[ARang] = QString::fromUtf8(AOctets, ATailleEntree);
    });
    return resultat;
}

// ---- TInfoChamp ----

TInfoChamp::TInfoChamp(TInfoChamp* AParent, const QString& ANom, int32_t AOffset, int32_t ASize,
                       const TTypeInfo* ATypeInfo)
    : FNomChamp(ANom), FParent(AParent), FOffset(AOffset), FSize(ASize), FTypeInfo(ATypeInfo),
      FTypeKind(ATypeInfo ? ATypeInfo->Kind : TTypeKind::tkUnknown),
      FComparateur(TInfosGlobalesComparateurs::GetInfo(ATypeInfo, ASize)),
      FSerialiseur(TInfosGlobalesSerialiseurs::GetInfo(ATypeInfo, ASize)),
      FStringRepr(TInfosGlobalesStringRepr::GetInfo(ATypeInfo, ASize))
{}

// Looks at the ancestors only; the field's own representation does not count.
bool TInfoChamp::Parent_Has_Repr() const
{
    for (const TInfoChamp* parent = FParent; parent; parent = parent->FParent)
        if (parent->FStringRepr)
            return true;
    return false;
}

QString TInfoChamp::StrContenuChamp(const void* AData) const
{
    // A dump must go on whatever one field holds: a missing record or a failing conversion
    // gives a marker text.
    if (!AData)
        return InfosChamps_RS_ContenuInvalide();
    try {
        const char* adresse = Decaler(AData, FOffset);
        // The representation registered for the type wins over the generic text built from the
        // type information.
        if (FStringRepr)
            return FStringRepr->ToStringRepr(adresse);
        return TexteValeurTypee(adresse, FTypeInfo);
    } catch (...) {
        return InfosChamps_RS_ContenuInvalide();
    }
}

QString TInfoChamp::ToString() const
{
    return FNomChamp + QStringLiteral(" @") + QString::number(FOffset) + QStringLiteral(" : ") + NomTypeKind(FTypeKind);
}

// Decides whether a field is listed. Outside mfRaw, each value should show once: a field below an
// ancestor that has a representation is already in that ancestor's text, and a record without one
// is shown through its fields. So a record P holding X and Y gives P alone when P has a
// representation, otherwise P.X and P.Y.
bool TInfoChamp::Accepte(TypeModeFiltreChamps AFiltre) const
{
    if (AFiltre == TypeModeFiltreChamps::mfRaw)
        return true;
    if (Parent_Has_Repr())
        return false;
    return FTypeKind != TTypeKind::tkRecord || FStringRepr != nullptr;
}

// ---- TInfosChamps ----

TInfoChamp* TInfosChamps::Ajouter(TObjetPossede<TInfoChamp> AChamp)
{
    // Taken before the move, which leaves AChamp empty.
    TInfoChamp* champ = AChamp.get();
    FChamps.push_back(std::move(AChamp));
    const QString cle = champ->FNomChamp.toLower();
    // Names are matched without regard to case, and the first field to bear a name keeps it. A
    // later duplicate stays in FChamps, so it is still dumped and compared, but a lookup by name
    // does not reach it.
    if (!FChampsParNom.contains(cle))
        FChampsParNom.insert(cle, champ);
    return champ;
}

TInfoChamp* TInfosChamps::GetInfoChamp(const QString& ANomChamp) const
{
    if (ANomChamp.isEmpty())
        return nullptr;
    return FChampsParNom.value(ANomChamp.toLower(), nullptr);
}

TInfoChamp* TInfosChamps::GetInfoChamp(const TInfosChamps* AInfosChamps, const QString& ANomChamp)
{
    return AInfosChamps ? AInfosChamps->GetInfoChamp(ANomChamp) : nullptr;
}

// Resolves a name that may hold a joker. "Prix[*].Montant", where Prix has the index texts 0 and
// 1, gives the fields Prix[0].Montant and Prix[1].Montant. Without a joker the result has one
// element, nil if the name is unknown; with one, an unknown array gives an empty result.
TInfoChampDynArray TInfosChamps::GetChamps(const QString& ANomChamp) const
{
    static const QString joker = QStringLiteral("[*]");
    const qsizetype position = ANomChamp.indexOf(joker);
    if (position < 0)
        return TInfoChampDynArray{GetInfoChamp(ANomChamp)};
    const TInfoChamp* tableau = GetInfoChamp(ANomChamp.left(position));
    if (!tableau)
        return {};
    std::vector<TInfoChamp*> champs;
    for (const QString& index : tableau->FValeursEnum) {
        QString nom = ANomChamp;
        // Only the first joker is replaced; the rest of the name is looked up as it stands. A name
        // that is not found leaves a nil in the result.
        nom.replace(position, joker.size(), u'[' + index + u']');
        champs.push_back(GetInfoChamp(nom));
    }
    return VersDynArray(champs);
}

TInfoChampDynArray TInfosChamps::GetListeChamps() const
{
    std::vector<TInfoChamp*> champs;
    champs.reserve(FChamps.size());
    for (const auto& champ : FChamps)
        champs.push_back(champ.get());
    return VersDynArray(champs);
}

TStringDynArray TInfosChamps::StrContenu(const void* AData, bool AAvecNomChamp) const
{
    std::vector<QString> textes;
    textes.reserve(FChamps.size());
    for (const auto& champ : FChamps) {
        const QString texte = champ->StrContenuChamp(AData);
        textes.push_back(AAvecNomChamp ? champ->FNomChamp + u':' + texte : texte);
    }
    return VersDynArray(textes);
}

// Compares the raw bytes of each field without calling its comparer. A nested record and the field
// that differs inside it are both reported, since both cover the changed bytes. Fields without
// type information have size -1 and are skipped. Both pointers must designate complete records.
TInfoChampDynArray TInfosChamps::CompareContenus(const void* AContenu1, const void* AContenu2) const
{
    std::vector<TInfoChamp*> differents;
    for (const auto& champ : FChamps)
        if (champ->FSize > 0 && std::memcmp(Decaler(AContenu1, champ->FOffset), Decaler(AContenu2, champ->FOffset),
                                            size_t(champ->FSize)) != 0)
            differents.push_back(champ.get());
    return VersDynArray(differents);
}

// The one filter behind the three Ajouter methods below. With the same filter they write the same
// number of entries in the same order, so names and contents can be paired by rank once decoded.
template <class F>
void TInfosChamps::PourChampsAcceptes(TypeModeFiltreChamps AFiltre, F AAction) const
{
    for (const auto& champ : FChamps)
        if (champ->Accepte(AFiltre))
            AAction(*champ);
}

void TInfosChamps::AjouterNomsChamps(TDebugStream& AListe, TypeModeFiltreChamps AFiltre) const
{
    PourChampsAcceptes(AFiltre, [&](const TInfoChamp& AChamp) { AListe.AjouterChaine(AChamp.ToString()); });
}

void TInfosChamps::AjouterStrContenu(const void* AData, TDebugStream& AListe, TypeModeFiltreChamps AFiltre) const
{
    PourChampsAcceptes(AFiltre, [&](const TInfoChamp& AChamp) { AListe.AjouterChaine(AChamp.StrContenuChamp(AData)); });
}

void TInfosChamps::AjouterContenuInexistant(TDebugStream& AListe, TypeModeFiltreChamps AFiltre) const
{
    // Stands in for a record that does not exist, one marker per accepted field, to keep the ranks
    // aligned with the names.
    PourChampsAcceptes(AFiltre, [&](const TInfoChamp&) { AListe.AjouterChaine(QStringLiteral("<>")); });
}

QString TInfosChamps::ToString() const
{
    QString texte;
    for (const auto& champ : FChamps)
        texte += champ->ToString() + QStringLiteral("; ");
    return texte;
}

// ---- The walk of a record type ----

namespace {

// Declared ahead because it and DeclarerElements call each other: records hold arrays, whose
// elements may be records.
void ParcourirEnregistrement(TInfosChamps& AInfos, const TTypeInfo* AType, TInfoChamp* AParent, int32_t ABase,
                             const QString& APrefixe);

// The index texts of a static array of one dimension: the names of an enumeration's values,
// else the positions from 0. An array of arrays is how a record declares more than one
// dimension: it gets none.
std::vector<QString> TextesIndex(const TTypeInfo* ATableau)
{
    const TTypeInfo* index = ATableau->TypeIndex;
    const TTypeInfo* element = ATableau->TypeElement;
    if (!index || !element || element->Kind == TTypeKind::tkArray || !index->EstOrdinal())
        return {};
    // Never more positions than the array holds elements.
    const int64_t nombre = std::min<int64_t>(index->MaxValue - index->MinValue + 1, ATableau->NombreElements);
    std::vector<QString> textes;
    // An integer index 5..7 gives "0", "1", "2"; an enumeration gives the names of its values,
    // starting from MinValue.
    for (int64_t i = 0; i < nombre; ++i)
        textes.push_back(index->Kind == TTypeKind::tkEnumeration ? index->NomValeur(index->MinValue + i)
                                                                 : QString::number(i));
    return textes;
}

// Registers each element of a static array as a child field named like "Prix[0]". An array for
// which TextesIndex gives nothing stays a single field.
void DeclarerElements(TInfosChamps& AInfos, TInfoChamp* ATableau)
{
    const std::vector<QString> textes = TextesIndex(ATableau->FTypeInfo);
    if (textes.empty())
        return;
    // GetChamps expands its joker from these texts, so they must be the very ones used in the
    // element names below.
    ATableau->FValeursEnum = VersDynArray(textes);
    const TTypeInfo* element = ATableau->FTypeInfo->TypeElement;
    for (size_t i = 0; i < textes.size(); ++i) {
        // Offsets stay relative to the outermost record: for an array at 8 with 12-byte elements,
        // element 2 lies at 8 + 2 * 12 = 32.
        TInfoChamp* champ = AInfos.Ajouter(TObjetPossede<TInfoChamp>(
            Creer<TInfoChamp>(ATableau, ATableau->FNomChamp + u'[' + textes[i] + u']',
                              ATableau->FOffset + int32_t(i) * element->Taille, element->Taille, element)));
        // Does nothing unless the element is a record.
        ParcourirEnregistrement(AInfos, element, champ, champ->FOffset, champ->FNomChamp + u'.');
    }
}

// ABase is the offset of this record within the outermost one, and APrefixe its dotted name. A
// field at offset 4 of a record "Adresse" placed at 16 is registered as "Adresse.Nom", say, at 20.
// A parent is added before its children, so the list runs in declaration order, depth first.
void ParcourirEnregistrement(TInfosChamps& AInfos, const TTypeInfo* AType, TInfoChamp* AParent, int32_t ABase,
                             const QString& APrefixe)
{
    if (!AType || AType->Kind != TTypeKind::tkRecord)
        return;
    for (const TInfoChampEnregistrement& description : AType->Champs) {
        const TTypeInfo* type = description.Type;
        TInfoChamp* champ = AInfos.Ajouter(TObjetPossede<TInfoChamp>(Creer<TInfoChamp>(
            AParent, APrefixe + description.Nom, ABase + description.Offset, type ? type->Taille : -1, type)));
        // A field without type information is still listed, with size -1, but there is nothing to
        // descend into.
        if (!type)
            continue;
        switch (type->Kind) {
        case TTypeKind::tkRecord:
            ParcourirEnregistrement(AInfos, type, champ, champ->FOffset, champ->FNomChamp + u'.');
            break;
        case TTypeKind::tkArray: DeclarerElements(AInfos, champ); break;
        case TTypeKind::tkDynArray:
            // Arrays of bytes compare as blobs when their type names no comparer.
            if (!champ->FComparateur && type->TypeElement && type->TypeElement->Kind == TTypeKind::tkInteger &&
                type->TypeElement->Taille == 1)
                champ->FComparateur = &TBaseComparer::ComparerBlob;
            break;
        default: break;
        }
    }
}

} // namespace

// A nil type or one that is not a record gives an empty description, not a nil one.
TObjetPossede<TInfosChamps> CreerInfosChamps(const TTypeInfo* ATypeInfo)
{
    TObjetPossede<TInfosChamps> infos(Creer<TInfosChamps>());
    ParcourirEnregistrement(*infos, ATypeInfo, nullptr, 0, QString());
    return infos;
}

// ---- TypeComparateur ----

int32_t TypeComparateur::AppliquerComparateur(const void* a, const void* b) const
{
    // Without a comparer, two records count as equal on this entry, so the next entry decides.
    if (!FComparateur)
        return 0;
    const int32_t resultat = FComparateur(Decaler(a, FOffset), Decaler(b, FOffset));
    if (!FInverse)
        return resultat;
    // Negating INT_MIN overflows, so it becomes INT_MAX, which keeps the sign reversed.
    return resultat == INT_MIN ? INT_MAX : -resultat;
}

QString TypeComparateur::ToString() const
{
    if (!FField)
        return QStringLiteral("(nil)");
    return FInverse ? u'!' + FField->FNomChamp : FField->FNomChamp;
}

// ---- TComparateurChamps ----

TObjetPossede<TComparateurChamps> TComparateurChamps::CreerDepuisChamps(TOpenArray<QString> AChamps,
                                                                        const TInfosChamps* AInfosChamps)
{
    // Builds the sort order from field names, a leading "!" reversing that field. It is strict: an
    // unknown name or a field without comparer raises EExceptionErreurCreationIndex, and so does
    // any name when AInfosChamps is nil.
    TObjetPossede<TComparateurChamps> comparateur(Creer<TComparateurChamps>());
    for (const QString& nomDemande : AChamps) {
        TypeComparateur entree;
        QString nom = nomDemande;
        if (nom.startsWith(u'!')) {
            entree.FInverse = true;
            nom.remove(0, 1);
        }
        entree.FField = TInfosChamps::GetInfoChamp(AInfosChamps, nom);
        if (!entree.FField)
            throw EExceptionErreurCreationIndex(Format(InfosChamps_RS_ChampInexistant_S(), {nom}));
        if (!entree.FField->FComparateur)
            throw EExceptionErreurCreationIndex(Format(InfosChamps_RS_PasDeComparateur_S(), {nom}));
        // Offset and comparer are copied into the entry, so a comparer changed on the field
        // afterwards has no effect here.
        entree.FOffset = entree.FField->FOffset;
        entree.FComparateur = entree.FField->FComparateur;
        comparateur->FComparateurs.push_back(entree);
    }
    comparateur->FNbChamps = int32_t(comparateur->FComparateurs.size());
    return comparateur;
}

TObjetPossede<TComparateurChamps> TComparateurChamps::CreerDepuisInfosChamps(TOpenArray<TInfoChamp*> AChamps)
{
    TObjetPossede<TComparateurChamps> comparateur(Creer<TComparateurChamps>());
    // Unlike the creation by names, nothing is refused: a nil field or one without comparer keeps
    // its place as an entry that compares equal, so the ranks used by ALevel match those of
    // AChamps.
    for (TInfoChamp* champ : AChamps) {
        TypeComparateur entree;
        entree.FField = champ;
        if (champ) {
            entree.FOffset = champ->FOffset;
            entree.FComparateur = champ->FComparateur;
        }
        comparateur->FComparateurs.push_back(entree);
    }
    comparateur->FNbChamps = int32_t(comparateur->FComparateurs.size());
    return comparateur;
}

// Compares entry by entry and stops at the first difference. ALevel limits the comparison to the
// leading entries: with three entries, level 2 answers 0 when the first two match, whatever the
// third holds; level 0 or less, or above 3, uses all three.
int32_t TComparateurChamps::ComparerArticles(const void* ARecord1, const void* ARecord2, int32_t ALevel) const
{
    const int32_t nombre = ALevel <= 0 ? FNbChamps : std::min(ALevel, FNbChamps);
    for (int32_t i = 0; i < nombre; ++i)
        if (const int32_t resultat = FComparateurs[size_t(i)].AppliquerComparateur(ARecord1, ARecord2))
            return resultat;
    return 0;
}

TInfoChampDynArray TComparateurChamps::CompareContenus_(const void* AContenu1, const void* AContenu2) const
{
    // An entry without comparer cannot tell anything apart: the guaranteed form is the only one.
    return CompareContenusGaranti_(AContenu1, AContenu2);
}

// Goes through every entry rather than stopping at the first difference, and lists the fields that
// differ. Reversal plays no part, as only a nonzero result matters.
TInfoChampDynArray TComparateurChamps::CompareContenusGaranti_(const void* AContenu1, const void* AContenu2) const
{
    std::vector<TInfoChamp*> differents;
    for (int32_t i = 0; i < FNbChamps; ++i) {
        const TypeComparateur& entree = FComparateurs[size_t(i)];
        if (entree.FComparateur && entree.AppliquerComparateur(AContenu1, AContenu2) != 0)
            differents.push_back(entree.FField);
    }
    return VersDynArray(differents);
}

// Keeps the order of the entries; a nil field given to CreerDepuisInfosChamps comes back as nil.
TInfoChampDynArray TComparateurChamps::GetChamps() const
{
    std::vector<TInfoChamp*> champs;
    for (int32_t i = 0; i < FNbChamps; ++i)
        champs.push_back(FComparateurs[size_t(i)].FField);
    return VersDynArray(champs);
}

// Gives for instance "[Nom, !Date]", with "(nil)" for an entry without field.
QString TComparateurChamps::ToString() const
{
    QStringList textes;
    for (int32_t i = 0; i < FNbChamps; ++i)
        textes << FComparateurs[size_t(i)].ToString();
    return u'[' + textes.join(QStringLiteral(", ")) + u']';
}

} // namespace orv
