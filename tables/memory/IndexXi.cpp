/*
 * Keeps the articles of a table in order. The numbering index computes ranks from the table's free
 * numbers; a comparison index holds article numbers sorted by key, mode and number. An Accepter
 * call checks a change and stores positions in the index, and the matching Sur call uses them, so
 * nothing may change the index in between. Unique entries enter FListe at once, non-unique ones
 * wait in FEnAttente until a read sorts them, and a batch gathers unique creations in FLotCles or
 * FLot until SortirLot rewrites the list. Cursors and maintained rank and Boolean fields complete
 * it.
 */
#include "tables/memory/IndexXi.h"

#include "foundation/OptionsLibrairies.h"
#include "platform/text/Collation.h"
#include "platform/text/Format.h"
#include "serialisation/BaseComparer.h"
#include "serialisation/RoutinesTexteCompact.h"
#include "tables/memory/MergeSort.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

namespace orv {

// ---- mode functions ----------------------------------------------------------------------

TypeModeIndexation TAuxDeclIndex::DeclIndexUnique(void*, const void*)
{
    return TypeModeIndexation::modeUnique;
}

TypeModeIndexation TAuxDeclIndex::DeclIndexNonUnique(void*, const void*)
{
    return TypeModeIndexation::modeNonUnique;
}

// Needs no data pointer: both functions ignore their arguments, and EstModeIndexationParDefaut
// recognises them by the address of their code alone.
TFonctionModeIndexation ModeIndexationParDefaut(bool AUnique)
{
    return {AUnique ? &TAuxDeclIndex::DeclIndexUnique : &TAuxDeclIndex::DeclIndexNonUnique, nullptr};
}

bool EstModeIndexationParDefaut(const TFonctionModeIndexation& AMode)
{
    return AMode.Code == &TAuxDeclIndex::DeclIndexUnique || AMode.Code == &TAuxDeclIndex::DeclIndexNonUnique;
}

TFiltreChampBool::TFiltreChampBool(int32_t AOffsetChampBool, TypeModeIndexation AValFalse, TypeModeIndexation AValTrue)
    : FOffset(AOffsetChampBool), FVals{AValFalse, AValTrue}
{}

TypeModeIndexation TFiltreChampBool::Filtrer(const void* AEnregistrement) const
{
    // Any byte other than 0 reads as True: a Boolean written by other code may hold any.
    const uint8_t octet = static_cast<const uint8_t*>(AEnregistrement)[FOffset];
    return FVals[octet != 0 ? 1 : 0];
}

// The pair carries this as its data, so the filter must live as long as the pair is used. An index
// that was given the filter frees it in its own destructor.
TFonctionModeIndexation TFiltreChampBool::FonctionMode()
{
    return {[](void* AFiltre, const void* AEnregistrement) {
                return static_cast<const TFiltreChampBool*>(AFiltre)->Filtrer(AEnregistrement);
            },
            this};
}

// ---- fields by name ----------------------------------------------------------------------

TInfoChamp* InfoChampDeType(const TCustomXi* AXi, const QString& ANomChamp, const TTypeInfo* AType)
{
    // A field of another type is refused like a missing one: CreerFiltreIndexation goes on to read
    // the byte at its offset as a Boolean, which would misread the record.
    TInfoChamp* champ = AXi->GetInfosChamps()->GetInfoChamp(ANomChamp);
    if (!champ || champ->FTypeInfo != AType)
        throw EArgumentException(Format(IndexXi_RS_ChampInexistant(), {ANomChamp, AXi->ClassName()}));
    return champ;
}

// ---- sort keys as bytes ------------------------------------------------------------------

namespace {

// Big-endian, so that memcmp orders as the number; the sign bit flipped for signed values.
template <class T>
void AjouterEntier(const void* AValeur, std::string& AClef)
{
    using U = std::make_unsigned_t<T>;
    T valeur;
    std::memcpy(&valeur, AValeur, sizeof(T));
    // As int32_t, -1 is FF FF FF FF and 1 is 00 00 00 01, which memcmp would put in the wrong
    // order. With the sign bit flipped they become 7F FF FF FF and 80 00 00 01.
    U bits = U(valeur);
    if constexpr (std::is_signed_v<T>)
        bits ^= U(U(1) << (sizeof(T) * 8 - 1));
    for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        AClef.push_back(char(uint8_t(bits >> (8 * i))));
}

// A collation key ends with its only zero byte, so that keys put one after the other still
// compare field by field: a shorter text's end sorts before any further byte of a longer one.
bool AjouterTexte(QStringView ATexte, uint32_t AFlags, std::string& AClef)
{
    const size_t debut = AClef.size();
    if (!AjouterCleTriLocale(ATexte, AFlags, AClef))
        return false;
    // Checks only the bytes appended here: there must be some, and their sole zero must be the
    // last one. Otherwise the addition is undone and the index falls back to comparing records,
    // since a zero inside a key, or none at its end, would let the next field decide too early.
    if (AClef.size() == debut || AClef.back() != '\0' || AClef.find('\0', debut) != AClef.size() - 1) {
        AClef.resize(debut);
        return false;
    }
    return true;
}

// A short ASCII text is widened on the stack rather than decoded into a QString: a loaded
// table's keys are made on other threads, where every QString's block would come from an
// arena of that thread's.
bool AjouterTexteCompact(const TTexteCompact& ATexte, std::string& AClef)
{
    constexpr qsizetype LongueurSurPile = 256;
    const QByteArrayView octets = ATexte.Octets();
    if (ATexte.EstUtf8() && octets.size() <= LongueurSurPile) {
        // The bytes are ORed together, so bit 7 is set as soon as one of them is not ASCII. Below
        // 0x80 each byte is its own UTF-16 code unit; an accented letter such as C3 A9 takes the
        // decoding path instead.
        uint8_t bits = 0;
        for (const char c : octets)
            bits |= uint8_t(c);
        if (bits < 0x80) {
            QVarLengthArray<char16_t, LongueurSurPile> large(octets.size());
            for (qsizetype i = 0; i < octets.size(); ++i)
                large[i] = char16_t(uint8_t(octets[i]));
            return AjouterTexte(QStringView(large.data(), large.size()), NORM_IGNORECASE, AClef);
        }
    }
    return AjouterTexte(ATexte.Texte(), NORM_IGNORECASE, AClef);
}

using TAjoutCle = bool (*)(const void* AValeur, std::string& AClef);

// Comparers are recognised by address, and each is paired with a byte form that must sort and tie
// exactly as it does: ComparerString passes no flag, while the two text comparers ignore case. A
// comparer not listed here gives nullptr, and records are then compared directly.
TAjoutCle AjoutPour(TComparateur_ AComparateur)
{
    using B = TBaseComparer;
    if (AComparateur == &B::ComparerByte || AComparateur == &B::ComparerAnsiChar || AComparateur == &B::ComparerBoolean)
        return [](const void* A, std::string& C) { return AjouterEntier<uint8_t>(A, C), true; };
    if (AComparateur == &B::ComparerWord || AComparateur == &B::ComparerChar)
        return [](const void* A, std::string& C) { return AjouterEntier<uint16_t>(A, C), true; };
    if (AComparateur == &B::ComparerInteger || AComparateur == &B::ComparerLongInt)
        return [](const void* A, std::string& C) { return AjouterEntier<int32_t>(A, C), true; };
    if (AComparateur == &B::ComparerCardinal)
        return [](const void* A, std::string& C) { return AjouterEntier<uint32_t>(A, C), true; };
    if (AComparateur == &B::ComparerInt64)
        return [](const void* A, std::string& C) { return AjouterEntier<int64_t>(A, C), true; };
    if (AComparateur == &B::ComparerString)
        return [](const void* A, std::string& C) { return AjouterTexte(*static_cast<const QString*>(A), 0, C); };
    if (AComparateur == &B::ComparerTexte)
        return [](const void* A, std::string& C) {
            return AjouterTexte(*static_cast<const QString*>(A), NORM_IGNORECASE, C);
        };
    if (AComparateur == &TComparerTexteCompact::ComparerTexteCompact)
        return
            [](const void* A, std::string& C) { return AjouterTexteCompact(*static_cast<const TTexteCompact*>(A), C); };
    return nullptr;
}

} // namespace

// Builds the function that appends one key part per field, in field order. A single descending or
// unrecognised field gives an empty function, because a key made of only some of the fields would
// order and match records differently from the comparator.
TFonctionCleTri CleTriDepuisComparateur(const TComparateurChamps& AComparateur)
{
    struct TPartie
    {
        int32_t Offset;
        TAjoutCle Ajout;
    };
    std::vector<TPartie> parties;
    for (int32_t i = 0; i < AComparateur.FNbChamps; ++i) {
        const TypeComparateur& entree = AComparateur.FComparateurs[size_t(i)];
        // An entry without comparer counts as equal: it adds nothing to the key.
        if (!entree.FComparateur)
            continue;
        const TAjoutCle ajout = AjoutPour(entree.FComparateur);
        if (entree.FInverse || !ajout)
            return {};
        parties.push_back({entree.FOffset, ajout});
    }
    // The offsets and part functions are moved into the closure, which no longer needs
    // AComparateur. On false, AClef may already hold the first fields; Preparer cuts its buffer
    // back to where the key began.
    return [parties = std::move(parties)](const void* AEnregistrement, std::string& AClef) {
        for (const TPartie& partie : parties)
            if (!partie.Ajout(static_cast<const uint8_t*>(AEnregistrement) + partie.Offset, AClef))
                return false;
        return true;
    };
}

// ---- the table's index operations ----------------------------------------------------------

std::vector<TIndexComparaison_*> TCustomXi::ListeIndexes() const
{
    // Hooks of other kinds are left out by the cast. The order is that of FHooks, which decides
    // which non-unique index ChercherIndex answers.
    std::vector<TIndexComparaison_*> indexes;
    for (THookXi* hook : FHooks)
        if (auto* index = dynamic_cast<TIndexComparaison_*>(hook))
            indexes.push_back(index);
    return indexes;
}

// Finds an index whose first fields are the requested ones, in whatever order they are given. An
// index on name, date and city serves a request for date and name, but not one for name and city,
// whose equal values need not lie together in it.
TIndexComparaison_* TCustomXi::ChercherIndex(const std::vector<TInfoChamp*>& AChamps) const
{
    if (AChamps.empty())
        return nullptr;
    TIndexComparaison_* nonUnique = nullptr;
    for (TIndexComparaison_* index : ListeIndexes()) {
        // An index with its own mode function may leave articles out, so a search through it could
        // miss some.
        if (!EstModeIndexationParDefaut(index->ModeIndexation()))
            continue;
        const std::vector<TInfoChamp*>& champs = index->Champs();
        if (champs.size() < AChamps.size())
            continue;
        const auto tete = champs.begin() + std::ptrdiff_t(AChamps.size());
        const bool memesChamps = std::all_of(AChamps.begin(), AChamps.end(), [&](TInfoChamp* AChamp) {
            return std::find(champs.begin(), tete, AChamp) != tete;
        });
        if (!memesChamps)
            continue;
        if (index->ModeIndexation().Code == &TAuxDeclIndex::DeclIndexUnique)
            return index;
        // A unique index is answered as soon as it is met; the first non-unique one is only kept
        // in case none turns up.
        if (!nonUnique)
            nonUnique = index;
    }
    return nonUnique;
}

// A field name preceded by ! indexes the records where that Boolean is false, a plain name those
// where it is true; the others get modeNonIndexe. An empty name means no filter, and the default
// mode applies to every record.
TypeFiltreIndexation TCustomXi::CreerFiltreIndexation(const QString& ANomChampFiltre, bool AUnique) const
{
    if (ANomChampFiltre.isEmpty())
        return {nullptr, ModeIndexationParDefaut(AUnique)};
    const TypeModeIndexation mode = AUnique ? TypeModeIndexation::modeUnique : TypeModeIndexation::modeNonUnique;
    const bool siFaux = ANomChampFiltre.startsWith(u'!');
    const int32_t offset =
        InfoChampDeType(this, siFaux ? ANomChampFiltre.mid(1) : ANomChampFiltre, TypeInfo<bool>())->FOffset;
    auto* filtre = siFaux ? new TFiltreChampBool(offset, mode, TypeModeIndexation::modeNonIndexe)
                          : new TFiltreChampBool(offset, TypeModeIndexation::modeNonIndexe, mode);
    // The filter appears twice: as an object, which the index built with it frees, and as the data
    // pointer of the mode function, which must not be called after that.
    return {filtre, filtre->FonctionMode()};
}

// ---- index base ----------------------------------------------------------------------------

QString TIndexXi::ToString() const
{
    return ClassName();
}

// ---- numbering index -----------------------------------------------------------------------

uint32_t TIndexCreation_::NumeroParRang(int32_t ARang)
{
    // Live numbers run without gaps except for the free ones, so the answer is the rank plus the
    // count of free numbers below it. With 2 and 5 free and five articles, the live numbers are 1,
    // 3, 4, 6 and 7. A rank outside 1 to NombreArticles gives 0.
    if (ARang <= 0 || ARang > FXi->NombreArticles())
        return 0;
    const TEnsemble_Transactionnel& libres = FXi->NumerosLibres();
    const int32_t k = libres.Count();
    const uint32_t rang = uint32_t(ARang);
    if (k == 0)
        return rang;
    // From the highest free number on, all k of them lie below the answer: with 2 and 5 free, rank
    // 5 gives 5 + 2 = 7.
    if (rang >= libres.GetVal(k - 1))
        return rang + uint32_t(k);
    if (k <= 7) {
        // Each free number not above the candidate pushes it up by one.
        uint32_t numero = rang;
        // The free numbers ascend, so the loop can stop at the first one above the candidate. With
        // 2 and 5 free, rank 4 becomes 5 because of 2, then 6 because of 5.
        for (int32_t i = 0; i < k && libres.GetVal(i) <= numero; ++i)
            ++numero;
        return numero;
    }
    // The free number at position i has i free numbers below it, so F[i] - i counts the live
    // numbers below it plus one; the answer is the rank plus the count of free numbers whose
    // F[i] - i is not above the rank (F[i] - i never decreases).
    int32_t bas = 0;
    // For the free numbers 2 and 5 the differences are 2 and 4: rank 3 counts one of them and
    // gives 4, rank 4 counts both and gives 6, the same answers as the loop above.
    int32_t haut = k;
    while (bas < haut) {
        const int32_t milieu = (bas + haut) / 2;
        if (libres.GetVal(milieu) - uint32_t(milieu) <= rang)
            bas = milieu + 1;
        else
            haut = milieu;
    }
    return rang + uint32_t(bas);
}

int32_t TIndexCreation_::RangDuNumero(uint32_t ANumero)
{
    if (!FXi->Existe(ANumero))
        return 0;
    // The position among the free numbers serves as the count of those below ANumero: 6, with 2
    // and 5 free, is at position 2 and so has rank 4.
    int32_t position = 0;
    FXi->NumerosLibres().Chercher(ANumero, 0, position);
    return int32_t(ANumero) - position;
}

void TIndexCreation_::Suivant(int32_t& ARang, uint32_t& ANumero)
{
    // Only the rank drives this walk; the number passed in is not read. Past the last rank the
    // number becomes 0, which ends a cursor.
    ++ARang;
    ANumero = NumeroParRang(ARang);
}

TCardinalDynArray TIndexCreation_::ListeNumeros()
{
    return FXi->ListeNumeros();
}

int32_t TIndexCreation_::NombreArticles()
{
    return FXi->NombreArticles();
}

// ---- comparison index: construction --------------------------------------------------------

TIndexComparaison_::TIndexComparaison_(TCustomXi* AXi, TObject* AFiltre, TFonctionModeIndexation AModeIndexation,
                                       TFonctionComparaison AComparaison, std::vector<TInfoChamp*> AChamps)
    : TIndexXi(AXi, AComparaison), FListe(new TListe_Transactionnelle()), FChamps(std::move(AChamps)),
      FModeIndexation(AModeIndexation), FFiltre(AFiltre), FEnAttente(new TEnsemble_Transactionnel())
{
    // An index added to a table that already holds articles files them as a batch.
    try {
        FEnAttente->AssignSorted(AXi->ListeNumeros());
        TrierEnAttente();
    } catch (...) {
        // The destructor does not run when this constructor throws, so the collections and the
        // filter are released by hand. A filter that is the index itself is left to whoever frees
        // the index.
        delete FEnAttente;
        delete FListe;
        if (FFiltre != this)
            TObject::Free(FFiltre);
        throw;
    }
    // Registered last, so that an index whose first sort failed is not left among the table's
    // hooks.
    AXi->AjouterHook(this);
}

namespace {
TFonctionComparaison ComparaisonParChamps(TComparateurChamps* AComparateur)
{
    return {[](void* AData, const void* A, const void* B, int32_t ANiveau) {
                return static_cast<const TComparateurChamps*>(AData)->ComparerArticles(A, B, ANiveau);
            },
            AComparateur};
}
} // namespace

// The comparison function keeps a bare pointer to the comparator. While the target constructor
// runs, AComparateur still owns it, so a throw there frees it once; only afterwards does the index
// take it over through FObjetAssocie.
TIndexComparaison_::TIndexComparaison_(TCustomXi* AXi, TObject* AFiltre, TFonctionModeIndexation AModeIndexation,
                                       TObjetPossede<TComparateurChamps> AComparateur)
    : TIndexComparaison_(AXi, AFiltre, AModeIndexation, ComparaisonParChamps(AComparateur.get()),
                         AComparateur->GetChamps().VersVector())
{
    FObjetAssocie = AComparateur.release();
    // Set after the target constructor has sorted the existing articles, so that first sort
    // compared records. Batches and later fillings of an empty list use the keys.
    FCleTri = CleTriDepuisComparateur(*Comparateur());
}

TComparateurChamps* TIndexComparaison_::Comparateur() const
{
    return dynamic_cast<TComparateurChamps*>(FObjetAssocie);
}

TIndexComparaisonInterne_* CreerIndexInterne(TCustomXi* AXi, TObjetPossede<TComparateurChamps> AComparateur)
{
    return TIndexComparaison_::CreateParChamps<TIndexComparaisonInterne_>(AXi, nullptr, ModeIndexationParDefaut(false),
                                                                          std::move(AComparateur));
}

TIndexComparaison_::~TIndexComparaison_()
{
    // Leaving the table's hooks comes first, so that no change reaches an index whose lists are
    // being freed.
    if (FXi)
        FXi->RetirerHook(this);
    // An index may be its own filter or associated object; freeing it here would destroy it twice.
    if (FFiltre != this)
        TObject::Free(FFiltre);
    if (FObjetAssocie != this)
        TObject::Free(FObjetAssocie);
    delete FEnAttente;
    delete FListe;
}

QString TIndexComparaisonInterne_::ToString() const
{
    return QStringLiteral("IndexReferencement : ") + TIndexComparaison_::ToString();
}

QString TIndexComparaison_::ToString() const
{
    if (const TComparateurChamps* comparateur = Comparateur())
        return TIndexXi::ToString() + u' ' + comparateur->ToString();
    return TIndexXi::ToString();
}

// ---- comparison index: searches ------------------------------------------------------------

namespace {
int32_t ValeurMode(TypeModeIndexation AMode)
{
    // Only the low seven bits take part in the order; the top bit of a mode is ignored when
    // entries are compared.
    return int32_t(uint8_t(AMode) & 0x7F);
}
} // namespace

// This is the order of the list: key, then mode, then article number. Ending on the number means
// that two different articles never tie, so each entry has one exact place for ChercherRangExact
// to find. TLotCles::Trier and VerifierTri apply the same order and must change together with it.
int32_t TIndexComparaison_::ComparerEntrees(const void* A, TypeModeIndexation AModeA, uint32_t ANumeroA, const void* B,
                                            TypeModeIndexation AModeB, uint32_t ANumeroB) const
{
    if (int32_t c = FComparaison(A, B, 0))
        return c;
    if (int32_t c = ValeurMode(AModeA) - ValeurMode(AModeB))
        return c;
    return ANumeroA < ANumeroB ? -1 : (ANumeroA > ANumeroB ? 1 : 0);
}

// The modes are worked out from the records at each comparison, so the sort follows the content as
// it is now, not as it was when the number was put in waiting.
int32_t TIndexComparaison_::ComparerArticlesIndex(void* AIndex, TArticleXi_* A, TArticleXi_* B)
{
    const auto* index = static_cast<const TIndexComparaison_*>(AIndex);
    const void* a = index->FXi->AdresseContenu(A);
    const void* b = index->FXi->AdresseContenu(B);
    return index->ComparerEntrees(a, index->ModeDe(a), A->FNumero, b, index->ModeDe(b), B->FNumero);
}

// Bisects for the place of a key and returns it as a rank counted from 1; callers insert at that
// rank minus 1. Over the keys 10, 20, 20, 30, a search for 25 ends with haut at 2 and returns 4,
// the place of 30. Entries before position ADebut are not looked at, so the caller must know that
// the key does not belong there.
int32_t TIndexComparaison_::ChercherPosition(int32_t ADebut, const void* ACle, int32_t ANiveau,
                                             TypeModeIndexation AMode, uint32_t ANumero, bool& AEgal)
{
    AEgal = false;
    bool derniereEgale = false;
    int32_t bas = ADebut;
    int32_t haut = FListe->Count() - 1;
    while (bas <= haut) {
        const int32_t milieu = (bas + haut) / 2;
        const uint32_t numero = FListe->GetVal(milieu);
        const void* entree = Contenu(numero);
        const int32_t c = FComparaison(entree, ACle, ANiveau);
        derniereEgale = c == 0;
        bool aGauche;
        if (c != 0) {
            aGauche = c > 0;
        } else {
            // The article's own entry is no duplicate of itself.
            if (numero != ANumero)
                AEgal = true;
            const int32_t modeEntree = ValeurMode(ModeDe(entree));
            // Among equal keys the mode, then the number, choose the side. When numero is ANumero
            // itself the search goes left, so the rank returned is that of the existing entry and
            // not the one after it.
            aGauche = ValeurMode(AMode) < modeEntree || (ValeurMode(AMode) == modeEntree && numero >= ANumero);
        }
        if (aGauche)
            haut = milieu - 1;
        else
            bas = milieu + 1;
    }
    // The entries at haut and haut + 1 have both been compared, wherever they lie in the searched
    // range. An entry of another article with an equal key beside the gap has therefore set AEgal.
    const int32_t rang = haut + 2;
    // Merely a hint for RangDuNumero, which checks it against the list before using it.
    if (derniereEgale)
        FDernierRang = rang;
    return rang;
}

// Needs the record and mode under which the entry was filed: the bisection follows
// ComparerEntrees, so a key changed since then leads elsewhere and may give 0. The number is
// tested before the records, so the entry is recognised as soon as it is met.
int32_t TIndexComparaison_::ChercherRangExact(const void* AEnregistrement, TypeModeIndexation AMode, uint32_t ANumero)
{
    if (AMode == TypeModeIndexation::modeNonIndexe)
        return 0;
    int32_t bas = 0;
    int32_t haut = FListe->Count() - 1;
    while (bas <= haut) {
        const int32_t milieu = (bas + haut) / 2;
        const uint32_t numero = FListe->GetVal(milieu);
        if (numero == ANumero) {
            FDernierRang = milieu + 1;
            return milieu + 1;
        }
        const void* entree = Contenu(numero);
        if (ComparerEntrees(entree, ModeDe(entree), numero, AEnregistrement, AMode, ANumero) > 0)
            haut = milieu - 1;
        else
            bas = milieu + 1;
    }
    return 0;
}

int32_t TIndexComparaison_::ChercherRang(const void* ACle, int32_t ANiveau, bool& AEgal)
{
    // Pending entries are filed first, or equal ones among them would be missed. Number 0 is
    // passed to the search because no entry is to be excepted from AEgal.
    TrierEnAttente();
    return ChercherPosition(0, ACle, ANiveau, TypeModeIndexation::modeNonIndexe, 0, AEgal);
}

uint32_t TIndexComparaison_::ChercherNumero(const void* ACle, int32_t ANiveau)
{
    bool egal = false;
    const int32_t rang = ChercherRang(ACle, ANiveau, egal);
    // Without an equal entry the rank is only an insertion place, possibly one past the end, so
    // the list must not be read there.
    return egal ? FListe->GetVal(rang - 1) : 0;
}

int32_t TIndexComparaison_::CompterEgaux(const void* ACle, int32_t ANiveau, int32_t& APremierRang)
{
    bool egal = false;
    APremierRang = ChercherRang(ACle, ANiveau, egal);
    if (!egal)
        return 0;
    int32_t nombre = 0;
    // Equal keys lie side by side, so the count stops at the first entry that differs. The rank
    // counts from 1 and the position from 0: a first rank of 3 starts the reading at position 2.
    for (int32_t position = APremierRang - 1; position < FListe->Count(); ++position) {
        if (FComparaison(Contenu(FListe->GetVal(position)), ACle, ANiveau) != 0)
            break;
        ++nombre;
    }
    return nombre;
}

TCardinalDynArray TIndexComparaison_::ChercherNumeros(const void* ACle, int32_t ANiveau)
{
    int32_t premier = 0;
    const int32_t nombre = CompterEgaux(ACle, ANiveau, premier);
    TCardinalDynArray numeros(nombre);
    for (int32_t i = 0; i < nombre; ++i)
        numeros.DonneesPrivees()[i] = FListe->GetVal(premier - 1 + i);
    return numeros;
}

std::vector<TArticleXi_*> TIndexComparaison_::ChercherArticles(const void* ACle, int32_t ANiveau)
{
    int32_t premier = 0;
    const int32_t nombre = CompterEgaux(ACle, ANiveau, premier);
    std::vector<TArticleXi_*> articles;
    articles.reserve(size_t(nombre));
    for (int32_t i = 0; i < nombre; ++i)
        articles.push_back(FXi->ArticleOuNil(FListe->GetVal(premier - 1 + i)));
    return articles;
}

// ---- comparison index: reads ---------------------------------------------------------------

int32_t TIndexComparaison_::NombreArticles()
{
    TrierEnAttente();
    return FListe->Count();
}

uint32_t TIndexComparaison_::NumeroParRang(int32_t ARang)
{
    TrierEnAttente();
    if (ARang <= 0 || ARang > FListe->Count())
        return 0;
    return FListe->GetVal(ARang - 1);
}

int32_t TIndexComparaison_::RangDuNumero(uint32_t ANumero)
{
    TrierEnAttente();
    if (!FXi->ArticleOuNil(ANumero))
        return 0;
    // Sequential walks hit the cached rank or the next one.
    const int32_t nombre = FListe->Count();
    // The cached rank counts from 1, so position FDernierRang - 1 is the cached entry and position
    // FDernierRang the one after it. Both are compared with ANumero: a rank made stale by later
    // changes only costs a full search.
    if (FDernierRang >= 1 && FDernierRang <= nombre && FListe->GetVal(FDernierRang - 1) == ANumero)
        return FDernierRang;
    if (FDernierRang >= 0 && FDernierRang < nombre && FListe->GetVal(FDernierRang) == ANumero)
        return ++FDernierRang;
    const void* enregistrement = Contenu(ANumero);
    // An article that its mode leaves out of the index gets rank 0 here, without a search.
    return ChercherRangExact(enregistrement, ModeDe(enregistrement), ANumero);
}

TCardinalDynArray TIndexComparaison_::ListeNumeros()
{
    TrierEnAttente();
    return FListe->Items();
}

void TIndexComparaison_::Suivant(int32_t& ARang, uint32_t& ANumero)
{
    TrierEnAttente();
    const int32_t precedent = ARang;
    ++ARang;
    const int32_t nombre = FListe->Count();
    if (ARang > nombre) {
        ANumero = 0;
        return;
    }
    // The usual step: the cursor's article is still at its rank, so the next number is read
    // directly, with no comparison of records.
    if (precedent >= 1 && precedent <= nombre && FListe->GetVal(precedent - 1) == ANumero) {
        ANumero = FListe->GetVal(ARang - 1);
        return;
    }
    // The cursor's article moved or went: a walk goes on after it only when it moved forward.
    const int32_t rang = RangDuNumero(ANumero);
    // A cursor at rank 3 whose article now lies at rank 7 resumes at rank 8. If the article is now
    // at rank 2, or has no rank any more, the number becomes 0 and the walk ends.
    if (rang + 1 > ARang) {
        ARang = rang + 1;
        ANumero = ARang <= nombre ? FListe->GetVal(ARang - 1) : 0;
    } else {
        ANumero = 0;
    }
}

namespace {
// The existing articles among ANumeros that AGarder (number, record) keeps, sorted; with
// ASansDoublons a number equal to the previous one is dropped.
template <class TGarder>
TCardinalDynArray TrierArticlesRetenus(const TCustomXi* AXi, TOpenArray<uint32_t> ANumeros, bool ASansDoublons,
                                       TGarder AGarder, TMergeSort<TArticleXi_*>::TComparaison AComparaison,
                                       void* AData)
{
    std::vector<TArticleXi_*> articles;
    articles.reserve(ANumeros.size());
    for (uint32_t numero : ANumeros) {
        TArticleXi_* article = AXi->ArticleOuNil(numero);
        if (article && AGarder(numero, AXi->AdresseContenu(article)))
            articles.push_back(article);
    }
    // Sort takes the index of the last element, -1 for an empty selection. Both comparisons used
    // with this function end on the article number, which brings repeats of one number together;
    // the loop below can then drop them by looking only at the previous number.
    TMergeSort<TArticleXi_*>::Sort(articles.data(), int32_t(articles.size()) - 1, AComparaison, AData);
    std::vector<uint32_t> numeros;
    numeros.reserve(articles.size());
    for (TArticleXi_* article : articles)
        if (!ASansDoublons || numeros.empty() || numeros.back() != article->FNumero)
            numeros.push_back(article->FNumero);
    return TCardinalDynArray(numeros.data(), int32_t(numeros.size()));
}
} // namespace

TCardinalDynArray TIndexComparaison_::TrierNumeros(TOpenArray<uint32_t> ANumeros, bool ASansDoublons)
{
    const auto indexe = [this](uint32_t, const void* AEnregistrement) {
        return ModeDe(AEnregistrement) != TypeModeIndexation::modeNonIndexe;
    };
    return TrierArticlesRetenus(FXi, ANumeros, ASansDoublons, indexe, &ComparerArticlesIndex, this);
}

bool TIndexComparaison_::InsererEnAttenteParCles()
{
    TLotCles cles;
    // No room is asked for in the hash table, and Ajouter is told not to search: these entries
    // only need sorting.
    cles.Reserver(size_t(FEnAttente->Count()), 0);
    for (uint32_t numero : *FEnAttente) {
        TArticleXi_* article = FXi->ArticleOuNil(numero);
        if (!article)
            continue;
        const void* enregistrement = FXi->AdresseContenu(article);
        const TypeModeIndexation mode = ModeDe(enregistrement);
        if (mode == TypeModeIndexation::modeNonIndexe)
            continue;
        TLotCles::TEntree entree;
        // Returns before anything has changed: FEnAttente and FListe are intact, and
        // InsererEnAttente goes on by comparing records.
        if (!cles.Preparer(FCleTri, enregistrement, numero, mode, entree))
            return false;
        cles.Ajouter(entree, false);
    }
    FEnAttente->Clear();
    FListe->Assign(cles.NumerosTries());
    return true;
}

// Moves the pending numbers into the list; there must be at least one, since the last branch reads
// position 0. Several are sorted first, a single one is searched for directly. Numbers whose
// article is gone, or whose mode has become modeNonIndexe, are dropped on the way.
void TIndexComparaison_::InsererEnAttente()
{
    VerifierSiDemande();
    // Into an empty list (a table loaded, an index made) the pending entries are the whole
    // order: one sort over keys made once.
    if (FCleTri && FListe->Count() == 0 && FEnAttente->Count() > 1 && FEnAttente->NombreTransactions() == 0 &&
        FListe->NombreTransactions() == 0 && InsererEnAttenteParCles()) {
        VerifierSiDemande();
        return;
    }
    if (FEnAttente->Count() > 1) {
        std::vector<TArticleXi_*> articles;
        articles.reserve(size_t(FEnAttente->Count()));
        for (uint32_t numero : *FEnAttente)
            if (TArticleXi_* article = FXi->ArticleOuNil(numero))
                articles.push_back(article);
        TMergeSort<TArticleXi_*>::Sort(articles.data(), int32_t(articles.size()) - 1, &ComparerArticlesIndex, this);
        FEnAttente->Clear();
        // In sorted order each search starts where the previous insertion ended.
        int32_t debut = 0;
        for (TArticleXi_* article : articles) {
            const void* enregistrement = FXi->AdresseContenu(article);
            const TypeModeIndexation mode = ModeDe(enregistrement);
            if (mode == TypeModeIndexation::modeNonIndexe)
                continue;
            bool egal = false;
            const int32_t rang = ChercherPosition(debut, enregistrement, 0, mode, article->FNumero, egal);
            FListe->Insert(rang - 1, article->FNumero);
            // The rank counts from 1, so used as a position it designates the entry after the one
            // just inserted: after an insertion at rank 3, which is position 2, the next search
            // starts at position 3.
            debut = rang;
        }
    } else {
        const uint32_t numero = FEnAttente->GetVal(0);
        FEnAttente->Clear();
        if (FXi->ArticleOuNil(numero)) {
            const void* enregistrement = Contenu(numero);
            const TypeModeIndexation mode = ModeDe(enregistrement);
            if (mode != TypeModeIndexation::modeNonIndexe) {
                bool egal = false;
                FListe->Insert(ChercherPosition(0, enregistrement, 0, mode, numero, egal) - 1, numero);
            }
        }
    }
    VerifierSiDemande();
}

void TIndexComparaison_::VerifierSiDemande()
{
    if (OptionsLibrairies.xi.verifindexes)
        VerifierTri();
}

// Tests each entry against the one before it by the three criteria of ComparerEntrees. Neighbours
// with the same key that are both modeUnique are a duplicate; otherwise, with equal key and mode,
// the numbers must increase strictly, which also reveals a number listed twice in a row.
void TIndexComparaison_::VerifierTri()
{
    if (EnLot())
        SortirLot();
    for (int32_t i = 1; i < FListe->Count(); ++i) {
        const uint32_t a = FListe->GetVal(i - 1);
        const uint32_t b = FListe->GetVal(i);
        const void* ra = Contenu(a);
        const void* rb = Contenu(b);
        const int32_t c = FComparaison(ra, rb, 0);
        if (c < 0)
            continue;
        if (c > 0)
            throw Exception(IndexXi_RS_ErreurTri());
        const int32_t ma = ValeurMode(ModeDe(ra));
        const int32_t mb = ValeurMode(ModeDe(rb));
        if (mb > ma)
            continue;
        if (ma > mb)
            throw Exception(IndexXi_RS_ErreurTriModeIndexation());
        if (ma == ValeurMode(TypeModeIndexation::modeUnique))
            throw Exception(IndexXi_RS_ErreurTriDoublon());
        if (a >= b)
            throw Exception(IndexXi_RS_ErreurTriNumeros());
    }
}

// ---- comparison index: following the table -------------------------------------------------

bool TIndexComparaison_::AccepterCreation(uint32_t ANumero, const void* AEnregistrement)
{
    // Stores what Classer will need: the mode, then for a unique entry its prepared key or its
    // insertion rank. SurCreation must therefore follow for the same article before another
    // change. Only modeUnique is checked here; the other modes are accepted as they are.
    FModeCourant = ModeDe(AEnregistrement);
    if (FModeCourant != TypeModeIndexation::modeUnique)
        return true;
    // Its key is made at the batch's end, which looks for its equals then.
    if (ClesEnFinDeLot())
        return true;
    if (FLotCles) {
        // A key still marked valid belongs to a creation that never reached Classer; it is given
        // up before another one is prepared.
        if (FCleCouranteValide)
            FLotCles->Abandonner(FCleCourante);
        FCleCouranteValide = FLotCles->Preparer(FCleTri, AEnregistrement, ANumero, FModeCourant, FCleCourante);
        if (FCleCouranteValide) {
            // With deferred uniqueness the answer is yes even for an equal key: the clash is
            // gathered into FConflitsLot at the end of the batch.
            if (FUniciteDifferee || !FLotCles->Contient(FCleCourante))
                return true;
            FLotCles->Abandonner(FCleCourante);
            FCleCouranteValide = false;
            return false;
        }
        // No key can be made for this record: the batch changes to the tree, and the block below
        // answers for this same creation.
        PasserLotEnArbre();
    }
    if (FLot) {
        // The entries of an equal key lie together, beside the place of the new entry: the
        // list's search meets one of them there, and so do these two neighbours.
        if (!FLot->empty() && FComparaison(std::prev(FLot->end())->Contenu, AEnregistrement, 0) < 0)
            return true;
        const auto suivant = FLot->lower_bound({AEnregistrement, ANumero, FModeCourant});
        const auto egal = [&](TArbreLot::const_iterator A) {
            return A->Numero != ANumero && FComparaison(A->Contenu, AEnregistrement, 0) == 0;
        };
        if (suivant != FLot->end() && egal(suivant))
            return false;
        return suivant == FLot->begin() || !egal(std::prev(suivant));
    }
    // An article above the last entry goes after it, where the search would put it: articles
    // read or created in the index's order are placed without the search.
    const int32_t nombre = FListe->Count();
    if (nombre > 0 && FComparaison(Contenu(FListe->GetVal(nombre - 1)), AEnregistrement, 0) < 0) {
        // With 5 entries this is rank 6, which Classer inserts at position 5, the end of the list.
        FPositionInsertion = nombre + 1;
        return true;
    }
    bool egal = false;
    FPositionInsertion = ChercherPosition(0, AEnregistrement, 0, FModeCourant, ANumero, egal);
    return !egal;
}

// Files an article in the mode that the last Accepter call left in FModeCourant. A unique entry
// goes to the open batch if there is one, otherwise straight into the list. A non-unique one only
// joins FEnAttente, even during a batch, and is sorted when the pending entries are filed.
void TIndexComparaison_::Classer(uint32_t ANumero)
{
    switch (FModeCourant) {
    case TypeModeIndexation::modeUnique:
        if (ClesEnFinDeLot()) {
            FLotCles->AjouterSansCle(ANumero, FModeCourant);
            break;
        }
        if (FLotCles) {
            // AccepterCreation prepared the key of this very article just before.
            if (FCleCouranteValide && FCleCourante.Numero != ANumero) {
                FLotCles->Abandonner(FCleCourante);
                FCleCouranteValide = false;
            }
            if (!FCleCouranteValide &&
                !FLotCles->Preparer(FCleTri, Contenu(ANumero), ANumero, FModeCourant, FCleCourante)) {
                PasserLotEnArbre();
                // The article is not yet among the entries that were moved to the tree, so it has
                // to be added here.
                FLot->insert(FLot->end(), {Contenu(ANumero), ANumero, FModeCourant});
                break;
            }
            FCleCouranteValide = false;
            // The key enters the hash table only when later creations will be checked against it;
            // with deferred uniqueness, clashes are found by sorting.
            FLotCles->Ajouter(FCleCourante, !FUniciteDifferee);
            break;
        }
        if (FLot) {
            FLot->insert(FLot->end(), {Contenu(ANumero), ANumero, FModeCourant});
            break;
        }
        // The rank found by AccepterCreation or AccepterModification; a change of the list since
        // then would make it wrong.
        FListe->Insert(FPositionInsertion - 1, ANumero);
        VerifierSiDemande();
        break;
    case TypeModeIndexation::modeNonUnique: FEnAttente->Add(ANumero); break;
    case TypeModeIndexation::modeNonIndexe: break;
    }
}

void TIndexComparaison_::SurCreation(uint32_t ANumero)
{
    Classer(ANumero);
}

// Notes where the article's entry lies while its old record can still be compared, so that the Sur
// call can take it out once the table has changed. FPositionRetrait counts from 0 with
// retraitEnAttente, but from 1 with retraitListe, where 0 means that no entry was found.
void TIndexComparaison_::LocaliserRetrait(const void* AEnregistrement, TypeModeIndexation AMode, uint32_t ANumero)
{
    switch (AMode) {
    case TypeModeIndexation::modeNonIndexe: FEtatRetrait = retraitNonIndexe; return;
    case TypeModeIndexation::modeNonUnique: {
        const int32_t position = FEnAttente->Find(ANumero);
        if (position >= 0) {
            FPositionRetrait = position;
            FEtatRetrait = retraitEnAttente;
            return;
        }
        // A non-unique entry that is no longer pending has been sorted into the list, and is
        // looked for there.
        break;
    }
    case TypeModeIndexation::modeUnique: break;
    }
    FEtatRetrait = retraitListe;
    FPositionRetrait = ChercherRangExact(AEnregistrement, AMode, ANumero);
    if (FPositionRetrait == 0) {
        // A record whose key was changed in place (not through the table) is not where its key
        // says: the entry is found by its number, so that no entry outlives its article.
        for (int32_t i = 0; i < FListe->Count(); ++i)
            if (FListe->GetVal(i) == ANumero) {
                FPositionRetrait = i + 1;
                break;
            }
    }
}

bool TIndexComparaison_::AccepterModification(uint32_t ANumero, const void* AActuel, const void* ANouveau)
{
    // The positions below are those of FListe, which receives the batch's entries only in
    // SortirLot; the batch is therefore closed first.
    if (EnLot())
        SortirLot();
    FEtatRetrait = retraitAucun;
    FModeCourant = ModeDe(ANouveau);
    const TypeModeIndexation modeActuel = ModeDe(AActuel);
    // Neither the mode nor the key changes, so the entry keeps its place and retraitAucun tells
    // SurModification to do nothing.
    if (FModeCourant == modeActuel &&
        (modeActuel == TypeModeIndexation::modeNonIndexe || FComparaison(AActuel, ANouveau, 0) == 0))
        return true;
    LocaliserRetrait(AActuel, modeActuel, ANumero);
    if (FModeCourant == TypeModeIndexation::modeUnique) {
        bool egal = false;
        // The old entry is still in the list during this search. Passing ANumero keeps it from
        // counting as a duplicate, and SurModification then corrects the rank for it.
        FPositionInsertion = ChercherPosition(0, ANouveau, 0, FModeCourant, ANumero, egal);
        if (egal)
            return false;
    }
    return true;
}

void TIndexComparaison_::SurModification(uint32_t ANumero)
{
    switch (FEtatRetrait) {
    case retraitAucun: return;
    case retraitEnAttente:
        // A pending entry is nothing but a number, sorted later by the content its record has
        // then, so a new key changes nothing here.
        if (FModeCourant == TypeModeIndexation::modeNonUnique)
            return;
        FEnAttente->Delete(FPositionRetrait);
        break;
    case retraitListe:
        if (FPositionRetrait > 0) {
            if (FModeCourant == TypeModeIndexation::modeUnique) {
                // The entry moves; the insertion rank counted it when it lay before.
                int32_t destination = FPositionInsertion;
                // An entry going from rank 2 to insertion rank 5 ends at rank 4 once its old place
                // has closed, hence MovePos(1, 3). From rank 5 to rank 2 there is nothing to
                // correct.
                if (FPositionRetrait < destination)
                    --destination;
                FListe->MovePos(FPositionRetrait - 1, destination - 1);
                VerifierSiDemande();
                return;
            }
            FListe->Delete(FPositionRetrait - 1);
        }
        break;
    default: break;
    }
    // Reached once the old entry is out, or when there was none: the article is filed like a new
    // one, at the rank AccepterModification found if it is unique.
    Classer(ANumero);
}

bool TIndexComparaison_::AccepterSuppression(uint32_t ANumero, const void* AEnregistrement)
{
    if (EnLot())
        SortirLot();
    FModeCourant = ModeDe(AEnregistrement);
    // A deletion is never refused; this call serves to find the entry while the record is still
    // there to be compared.
    LocaliserRetrait(AEnregistrement, FModeCourant, ANumero);
    return true;
}

void TIndexComparaison_::SurSuppression(uint32_t)
{
    if (FEtatRetrait == retraitEnAttente)
        FEnAttente->Delete(FPositionRetrait);
    else if (FEtatRetrait == retraitListe && FPositionRetrait > 0)
        FListe->Delete(FPositionRetrait - 1);
}

void TIndexComparaison_::SurVidage()
{
    if (EnLot())
        SortirLot();
    FEnAttente->Clear();
    FListe->Clear();
}

TObject* TIndexComparaison_::InitTransaction()
{
    // Entries gathered by a batch are written to the list first, so that the transaction starts
    // from the complete order.
    if (EnLot())
        SortirLot();
    FListe->InitTrans();
    FEnAttente->InitTrans();
    return nullptr;
}

void TIndexComparaison_::Rollback(TObject*)
{
    if (EnLot())
        SortirLot();
    FEnAttente->Rollback();
    FListe->Rollback();
}

void TIndexComparaison_::Commit(TObject*)
{
    if (EnLot())
        SortirLot();
    FListe->Commit();
    FEnAttente->Commit();
}

void TIndexComparaison_::Reconstruire()
{
    // The batch is dropped without being written out: every article is filed again from the
    // table's own list of numbers, so what the batch held is not needed.
    FLot.reset();
    FLotCles.reset();
    FUniciteDifferee = false;
    FListe->Clear();
    FDernierRang = 0;
    FEnAttente->AssignSorted(FXi->ListeNumeros());
    TrierEnAttente();
}

// Opens a batch: unique creations gather in FLotCles when keys can be made, otherwise in the tree
// FLot, instead of each shifting the sorted list. Existing entries are loaded into it first,
// because SortirLot replaces the whole list with the batch's content.
void TIndexComparaison_::DebutLot(int32_t AAttendus, bool AUniciteDifferee)
{
    // A transaction journals each change of the list: the batch would escape it.
    if (EnLot() || FXi->EnTransaction() || FListe->NombreTransactions() > 0 || FEnAttente->NombreTransactions() > 0)
        return;
    FCleCouranteValide = false;
    FConflitsLot.clear();
    // Only over an empty list: an entry filed before the batch is looked for at each creation.
    FUniciteDifferee = AUniciteDifferee && FCleTri && FListe->Count() == 0;
    if (FCleTri) {
        FLotCles = std::make_unique<TLotCles>();
        // A count read from a file is only a hint: a forged one reserves no more than this.
        constexpr int32_t PlafondAttendus = 1 << 20;
        // With 5 entries in the list and 3,000,000 announced, room is made for 5 + 1,048,576; a
        // negative count adds nothing.
        const size_t total = size_t(FListe->Count()) + size_t(std::clamp(AAttendus, 0, PlafondAttendus));
        FLotCles->Reserver(total, total);
        bool toutes = true;
        for (uint32_t numero : *FListe) {
            const void* contenu = Contenu(numero);
            TLotCles::TEntree entree;
            // One existing entry without a key is enough to give the keys up: old and new entries
            // must share a single order.
            if (!FLotCles->Preparer(FCleTri, contenu, numero, ModeDe(contenu), entree)) {
                toutes = false;
                break;
            }
            FLotCles->Ajouter(entree, true);
        }
        if (toutes)
            return;
        FLotCles.reset();
    }
    FLot = std::make_unique<TArbreLot>(TOrdreLot{this});
    for (uint32_t numero : *FListe) {
        const void* contenu = Contenu(numero);
        // The list is already in the tree's order, so the end is the right hint for each
        // insertion.
        FLot->insert(FLot->end(), {contenu, numero, ModeDe(contenu)});
    }
}

void TIndexComparaison_::FinLot()
{
    if (EnLot())
        SortirLot();
}

// Does ahead of time the part of SortirLot that leaves FListe alone: completing the keys, sorting
// them and gathering the conflicts. SortirLot repeats whatever was not finished here, so returning
// early loses nothing but time.
void TIndexComparaison_::PreparerFinLot()
{
    if (!FLotCles)
        return;
    try {
        // The slices no other thread made (a small batch's end runs here alone); a key that
        // cannot be made leaves the batch to SortirLot, which compares records instead.
        if (!FLotCles->ClesFaites() && !FinirClesLot())
            return;
    } catch (const std::bad_alloc&) {
        // Left to SortirLot, on the reading thread, where the failure can be raised.
        return;
    }
    FLotCles->Trier();
    if (!FUniciteDifferee || !FConflitsLot.empty())
        return;
    try {
        // Gathered apart and swapped in at the end: if memory runs out halfway, FConflitsLot stays
        // empty and FUniciteDifferee stays set, so SortirLot starts the search again.
        std::vector<std::vector<uint32_t>> conflits;
        FLotCles->ReleverConflits(conflits);
        FConflitsLot.swap(conflits);
        FUniciteDifferee = false;
    } catch (const std::bad_alloc&) {
        // Left to SortirLot, on the reading thread, where the failure can be raised.
    }
}

// Must come before PreparerTrancheFinLot, since it creates the slices. The answer is their number,
// to be used as indexes from 0 up to one less; it is 0 when no key is left to make or when keys
// cannot be made.
size_t TIndexComparaison_::TranchesFinLot()
{
    if (!FLotCles || FLotCles->ClesFaites())
        return 0;
    return FLotCles->Decouper(FCleTri, [this](uint32_t ANumero) { return Contenu(ANumero); });
}

void TIndexComparaison_::PreparerTrancheFinLot(size_t ATranche)
{
    if (FLotCles)
        FLotCles->FaireTranche(ATranche, FCleTri, [this](uint32_t ANumero) { return Contenu(ANumero); });
}

bool TIndexComparaison_::FinirClesLot()
{
    return FLotCles->FinirCles(FCleTri, [this](uint32_t ANumero) { return Contenu(ANumero); });
}

std::vector<std::vector<uint32_t>> TIndexComparaison_::PrendreConflitsLot()
{
    // The exchange leaves FConflitsLot empty, so a group of clashing numbers is handed over only
    // once.
    return std::exchange(FConflitsLot, {});
}

bool TIndexComparaison_::TLotCles::Preparer(const TFonctionCleTri& ACle, const void* AEnregistrement, uint32_t ANumero,
                                            TypeModeIndexation AMode, TEntree& AEntree)
{
    const size_t debut = FOctets.size();
    // Keys are appended to one shared buffer, and an entry keeps just an offset and a length of 32
    // bits each, hence the limit. A failure cuts the buffer back to where this key began. On
    // success the bytes are in place, but the entry joins FEntrees only through Ajouter.
    if (!ACle(AEnregistrement, FOctets) || FOctets.size() > UINT32_MAX) {
        FOctets.resize(debut);
        return false;
    }
    AEntree = {uint32_t(debut), uint32_t(FOctets.size() - debut), ANumero, AMode};
    // Once the first keys tell their length, the buffer takes the room of the entries announced
    // at once: growing it by doubling copied and touched every key's bytes twice over.
    if (FEntrees.size() == EchantillonCles && FEntrees.capacity() > 2 * EchantillonCles)
        FOctets.reserve(FOctets.size() / EchantillonCles * FEntrees.capacity() * 9 / 8);
    return true;
}

bool TIndexComparaison_::TLotCles::Contient(const TEntree& AEntree) const
{
    if (FTable.empty())
        return false;
    const std::string_view cle = Cle(AEntree);
    const size_t hache = std::hash<std::string_view>()(cle);
    const size_t masque = FTable.size() - 1;
    // Linear probing: the search ends at the first empty slot, which exists because the table is
    // at most half full. Entree is the entry's index plus 1, so that 0 can mark an empty slot. The
    // stored hash is compared first, then the bytes of the key, since different keys may share a
    // hash.
    for (size_t i = hache & masque; FTable[i].Entree != 0; i = (i + 1) & masque)
        if (FTable[i].Hache == uint32_t(hache) && Cle(FEntrees[FTable[i].Entree - 1]) == cle)
            return true;
    return false;
}

void TIndexComparaison_::TLotCles::Ajouter(const TEntree& AEntree, bool AChercher)
{
    FEntrees.push_back(AEntree);
    if (!AChercher)
        return;
    // Keeps the table at most half full: 64 slots take 32 entries, and for the next one 2 * 33 =
    // 66 exceeds 64, so the table doubles to 128.
    if (2 * (FDansTable + 1) > FTable.size())
        Agrandir();
    const size_t hache = std::hash<std::string_view>()(Cle(AEntree));
    const size_t masque = FTable.size() - 1;
    size_t i = hache & masque;
    while (FTable[i].Entree != 0)
        i = (i + 1) & masque;
    FTable[i] = {uint32_t(FEntrees.size()), uint32_t(hache)};
    ++FDansTable;
}

void TIndexComparaison_::TLotCles::AjouterSansCle(uint32_t ANumero, TypeModeIndexation AMode)
{
    // The offset and length stay 0 until FaireTranche fills them in. FSansCles records that the
    // entries cannot yet be sorted by key.
    FEntrees.push_back({0, 0, ANumero, AMode, 0});
    FSansCles = true;
    FTrie = false;
}

// Cuts the entries into contiguous slices whose keys can be made separately. The cut is made once;
// later calls only return its size, so no entry may be added between the cut and FinirCles.
size_t TIndexComparaison_::TLotCles::Decouper(const TFonctionCleTri& ACle,
                                              const std::function<const void*(uint32_t)>& AContenu)
{
    if (!FSansCles || FClesImpossibles)
        return 0;
    if (FDecoupe)
        return FTranches.size();
    // Slices small enough to share the work out evenly, large enough that taking one costs
    // nothing beside its keys; the entry's slice number is a byte.
    constexpr size_t EntreesParTranche = 4096;
    constexpr size_t TranchesMax = 255;
    const size_t entrees = FEntrees.size();
    // 10,000 entries give (10,000 + 4095) / 4096 = 3 slices. 2,000,000 would give 489 and are held
    // to 255, with larger slices.
    const size_t nombre = std::clamp<size_t>((entrees + EntreesParTranche - 1) / EntreesParTranche, 1, TranchesMax);
    // The first keys tell how much room a slice's keys take: its buffer is reserved here,
    // so that a slice made on another thread allocates nothing there but what a key outgrows.
    std::string echantillon;
    const size_t vus = std::min(entrees, EchantillonCles);
    for (size_t i = 0; i < vus; ++i)
        if (!ACle(AContenu(FEntrees[i].Numero), echantillon)) {
            // One sample record without a key rules out keys for the whole batch; the flag keeps
            // later calls from trying again.
            FClesImpossibles = true;
            return 0;
        }
    // The average is rounded up. With keys of 20 bytes, a slice of 4,000 entries reserves 4000 *
    // 20 * 5 / 4 + 1024 = 101,024 bytes.
    const size_t moyenne = vus == 0 ? 0 : (echantillon.size() + vus - 1) / vus;
    FTranches.resize(nombre);
    for (size_t t = 0; t < nombre; ++t) {
        TTranche& tranche = FTranches[t];
        // 10,000 entries in 3 slices give the bounds 0, 3333, 6666 and 10,000: each slice starts
        // where the previous one ends, so no entry is left out or handled twice.
        tranche.Debut = entrees * t / nombre;
        tranche.Fin = entrees * (t + 1) / nombre;
        // A collation key is written into room for its longest form before it is cut to its
        // length: the slack keeps the last one from moving the slice's buffer.
        tranche.Octets.reserve((tranche.Fin - tranche.Debut) * moyenne * 5 / 4 + 1024);
    }
    FDecoupe = true;
    return nombre;
}

// Slices cover separate ranges of FEntrees and write to buffers of their own, so different slices
// can be made on different threads. One slice must not be given to two threads at once, because
// Faite is tested and set in separate steps. FEntrees must not grow meanwhile.
void TIndexComparaison_::TLotCles::FaireTranche(size_t ATranche, const TFonctionCleTri& ACle,
                                                const std::function<const void*(uint32_t)>& AContenu) noexcept
{
    if (ATranche >= FTranches.size())
        return;
    TTranche& tranche = FTranches[ATranche];
    if (tranche.Faite)
        return;
    tranche.Faite = true;
    // Stays false until the last key is made, so a return from the middle of the loop leaves the
    // slice done but failed, and FinirCles notices it.
    tranche.Reussie = false;
    try {
        for (size_t i = tranche.Debut; i < tranche.Fin; ++i) {
            TEntree& entree = FEntrees[i];
            const size_t debut = tranche.Octets.size();
            if (!ACle(AContenu(entree.Numero), tranche.Octets) || tranche.Octets.size() > UINT32_MAX)
                return;
            entree.Debut = uint32_t(debut);
            entree.Longueur = uint32_t(tranche.Octets.size() - debut);
            // The index plus 1: at most 255 slices give 1 to 255, which fits the byte and leaves
            // 0, the value written by AjouterSansCle, for an entry that no slice has handled.
            entree.Tranche = uint8_t(ATranche + 1);
        }
        tranche.Reussie = true;
    } catch (...) {
        // A key that raises is one that cannot be made: the reading thread compares the
        // records instead, and meets whatever raised there.
        tranche.Reussie = false;
    }
}

bool TIndexComparaison_::TLotCles::FinirCles(const TFonctionCleTri& ACle,
                                             const std::function<const void*(uint32_t)>& AContenu)
{
    if (!FSansCles)
        return true;
    const size_t nombre = Decouper(ACle, AContenu);
    // A slice already made returns at once, so this only makes those that are left. Threads
    // working on slices must have finished by now, as their results are read just below.
    for (size_t t = 0; t < nombre; ++t)
        FaireTranche(t, ACle, AContenu);
    bool toutes = !FClesImpossibles && nombre == FTranches.size() && !FTranches.empty();
    for (const TTranche& tranche : FTranches)
        toutes = toutes && tranche.Reussie;
    // An empty batch has no key to make.
    if (FEntrees.empty())
        toutes = true;
    if (!toutes) {
        // One failed slice is enough to give up, since Trier needs a key for every entry.
        // SortirLot then moves the batch to the tree.
        FClesImpossibles = true;
        return false;
    }
    FSansCles = false;
    FTrie = false;
    return true;
}

void TIndexComparaison_::TLotCles::Reserver(size_t ANombre, size_t ADansTable)
{
    FEntrees.reserve(ANombre);
    FPrevusDansTable = ADansTable;
}

void TIndexComparaison_::TLotCles::Agrandir()
{
    auto ancienne = std::move(FTable);
    // With 1,000 entries announced, the first size doubles from 64 until it reaches 2 * 1001 =
    // 2002, which gives 2048 slots. Sizes are thus powers of two, as the masks used for probing
    // require.
    size_t taille = std::max<size_t>(64, ancienne.size() * 2);
    // The first growth makes room for the entries announced, half full at most as Ajouter
    // keeps it: a loaded table's keys are then never moved. Only an index that files unique
    // entries gets there, so the others pay nothing for the announcement.
    if (ancienne.empty())
        while (taille < 2 * (FPrevusDansTable + 1))
            taille *= 2;
    FTable.assign(taille, TCase{});
    const size_t masque = FTable.size() - 1;
    // Entries are placed again by their stored hash, without reading their keys.
    for (const TCase& occupee : ancienne) {
        if (occupee.Entree == 0)
            continue;
        // A table never reaches 2^32 slots: the hash's low 32 bits place the entry.
        size_t i = occupee.Hache & masque;
        while (FTable[i].Entree != 0)
            i = (i + 1) & masque;
        FTable[i] = occupee;
    }
}

void TIndexComparaison_::TLotCles::Trier()
{
    if (FTrie)
        return;
    // The order of ComparerEntrees, with the bytes of the key in place of the record comparison.
    // Sorting moves the entries, so the indexes held in FTable no longer match them: Contient must
    // not be asked after this.
    std::sort(FEntrees.begin(), FEntrees.end(), [this](const TEntree& A, const TEntree& B) {
        if (const int c = Cle(A).compare(Cle(B)))
            return c < 0;
        if (ValeurMode(A.Mode) != ValeurMode(B.Mode))
            return ValeurMode(A.Mode) < ValeurMode(B.Mode);
        return A.Numero < B.Numero;
    });
    FTrie = true;
}

// Needs sorted entries, as equal keys are found by walking runs of neighbours. Only modeUnique
// entries clash with each other here: a run with 5 and 12 unique and 8 non-unique gives the group
// 5, 12, and a run with a single unique entry gives none.
void TIndexComparaison_::TLotCles::ReleverConflits(std::vector<std::vector<uint32_t>>& AConflits) const
{
    for (size_t i = 0; i < FEntrees.size();) {
        size_t fin = i + 1;
        while (fin < FEntrees.size() && Cle(FEntrees[fin]) == Cle(FEntrees[i]))
            ++fin;
        // Nothing is allocated for a key met once: on another thread, an allocation makes the
        // allocator an arena of that thread's, whose pages stay resident.
        size_t uniques = 0;
        for (size_t k = i; k < fin; ++k)
            uniques += FEntrees[k].Mode == TypeModeIndexation::modeUnique ? 1 : 0;
        if (uniques > 1) {
            std::vector<uint32_t> groupe;
            for (size_t k = i; k < fin; ++k)
                if (FEntrees[k].Mode == TypeModeIndexation::modeUnique)
                    groupe.push_back(FEntrees[k].Numero);
            std::sort(groupe.begin(), groupe.end());
            AConflits.push_back(std::move(groupe));
        }
        i = fin;
    }
}

std::vector<uint32_t> TIndexComparaison_::TLotCles::NumerosTries()
{
    Trier();
    std::vector<uint32_t> numeros;
    numeros.reserve(FEntrees.size());
    for (const TEntree& entree : FEntrees)
        numeros.push_back(entree.Numero);
    return numeros;
}

void TIndexComparaison_::PasserLotEnArbre()
{
    // FLotCles is emptied before the tree is made, so that the later tests on FLotCles no longer
    // take the key path.
    std::unique_ptr<TLotCles> lot = std::move(FLotCles);
    FCleCouranteValide = false;
    // The tree looks for each key it is given from now on; the keys filed before are looked at
    // once, here.
    const bool parCles = lot->ClesFaites();
    if (FUniciteDifferee && parCles) {
        lot->Trier();
        lot->ReleverConflits(FConflitsLot);
    }
    FLot = std::make_unique<TArbreLot>(TOrdreLot{this});
    // The tree compares records, so entries whose key was never made can be moved as well; number
    // and mode are enough.
    for (const TLotCles::TEntree& entree : lot->Entrees())
        FLot->insert({Contenu(entree.Numero), entree.Numero, entree.Mode});
    // Without a complete set of keys, equal entries can be found only by comparing records, once
    // the tree holds them all.
    if (FUniciteDifferee && !parCles)
        ReleverConflitsArbre();
    FUniciteDifferee = false;
}

void TIndexComparaison_::ReleverConflitsArbre()
{
    // The tree's order puts equal keys side by side, as the sorted keys do.
    for (auto debut = FLot->begin(); debut != FLot->end();) {
        auto fin = std::next(debut);
        while (fin != FLot->end() && FComparaison(debut->Contenu, fin->Contenu, 0) == 0)
            ++fin;
        std::vector<uint32_t> groupe;
        for (auto it = debut; it != fin; ++it)
            if (it->Mode == TypeModeIndexation::modeUnique)
                groupe.push_back(it->Numero);
        // The same form of group as TLotCles::ReleverConflits gives: at least two unique numbers,
        // in ascending order.
        if (groupe.size() > 1) {
            std::sort(groupe.begin(), groupe.end());
            FConflitsLot.push_back(std::move(groupe));
        }
        debut = fin;
    }
}

void TIndexComparaison_::SortirLot()
{
    // Requires an open batch. If the keys cannot be completed, the batch moves to the tree and the
    // second half of this method writes it out.
    if (FLotCles && !FinirClesLot())
        PasserLotEnArbre();
    if (FLotCles) {
        std::unique_ptr<TLotCles> lot = std::move(FLotCles);
        // A key prepared for a creation that did not happen is not among the entries.
        FCleCouranteValide = false;
        const std::vector<uint32_t> numeros = lot->NumerosTries();
        if (FUniciteDifferee) {
            lot->ReleverConflits(FConflitsLot);
            FUniciteDifferee = false;
        }
        lot.reset();
        // The list is replaced whole. DebutLot loaded its earlier entries into the batch, so they
        // come back in their new places; a rank cached before no longer means anything.
        FListe->Assign(numeros);
        FDernierRang = 0;
        VerifierSiDemande();
        return;
    }
    std::unique_ptr<TArbreLot> lot = std::move(FLot);
    std::vector<uint32_t> numeros;
    numeros.reserve(lot->size());
    for (const TEntreeLot& entree : *lot)
        numeros.push_back(entree.Numero);
    lot.reset();
    FListe->Assign(numeros);
    FDernierRang = 0;
    VerifierSiDemande();
}

// ---- cursor --------------------------------------------------------------------------------

void TypeEnumerateur_Index::Initialiser(TIndexXi* AIndex)
{
    // The cursor stands on rank 1 without having delivered it: etatDebut makes the first MoveNext
    // answer this article instead of stepping past it. An empty index gives number 0.
    FIndex = AIndex;
    FXi = AIndex->Xi();
    FRang = 1;
    FNumero = AIndex->NumeroParRang(1);
    FEtat = etatDebut;
}

bool TypeEnumerateur_Index::InitialiserSurCle(TIndexComparaison_* AIndex, const void* ACle, int32_t ANiveau)
{
    FIndex = AIndex;
    FXi = AIndex->Xi();
    bool egal = false;
    // Without an equal key the rank is that of the first entry after the key, and the walk can
    // start there all the same; the result tells the caller which case it is. A key beyond the
    // last entry gives number 0.
    FRang = AIndex->ChercherRang(ACle, ANiveau, egal);
    FNumero = AIndex->NumeroParRang(FRang);
    FEtat = etatDebut;
    return egal;
}

bool TypeEnumerateur_Index::MoveNext()
{
    // The first call checks that the starting article still exists; if it has gone since, the walk
    // ends instead of moving to the next one.
    if (FEtat == etatDebut && FXi->Existe(FNumero)) {
        FEtat = etatEnCours;
        return true;
    }
    if (FEtat == etatEnCours) {
        FIndex->Suivant(FRang, FNumero);
        if (FNumero != 0)
            return true;
    }
    FNumero = 0;
    FEtat = etatFini;
    return false;
}

bool TypeEnumerateur_Index::LireSuivant(void* ATampon)
{
    const bool suivant = MoveNext();
    FXi->LireArticle(FNumero, ATampon);
    return suivant;
}

// ---- sorts of number lists -----------------------------------------------------------------

namespace {
struct TypeTriParComparaison
{
    const TCustomXi* Xi;
    TFonctionComparaisonArticles Comparaison;

    static int32_t Comparer(void* ATri, TArticleXi_* A, TArticleXi_* B)
    {
        const auto* tri = static_cast<const TypeTriParComparaison*>(ATri);
        if (int32_t c = tri->Comparaison(tri->Xi->AdresseContenu(A), tri->Xi->AdresseContenu(B)))
            return c;
        // Settling ties by number is what lets TrierArticlesRetenus recognise repeats of one
        // article as neighbours.
        return A->FNumero < B->FNumero ? -1 : (A->FNumero > B->FNumero ? 1 : 0);
    }
};
} // namespace

TCardinalDynArray TrierNumerosParComparaison(TCustomXi* AXi, TOpenArray<uint32_t> ANumeros, bool ASansDoublons,
                                             TFonctionFiltreArticle AFiltre, TFonctionComparaisonArticles AComparaison)
{
    const auto filtre = [&AFiltre](uint32_t ANumero, const void* AEnregistrement) {
        // An empty AFiltre keeps every existing article of the list.
        return !AFiltre || AFiltre(ANumero, AEnregistrement);
    };
    TypeTriParComparaison tri{AXi, AComparaison};
    return TrierArticlesRetenus(AXi, ANumeros, ASansDoublons, filtre, &TypeTriParComparaison::Comparer, &tri);
}

// ---- maintained rank fields ----------------------------------------------------------------

TChampTri::TChampTri(TCustomXi* AXi, int32_t AOffsetRang, TFonctionComparaisonArticles AComparaison)
    : FXi(AXi), FOffsetRang(AOffsetRang), FComparaison(AComparaison)
{}

int32_t TChampTri::Comparer(uint32_t, const void* A, uint32_t, const void* B) const
{
    return FComparaison(A, B);
}

// The article must exist, since its address is taken without a test; MettreAJour sees to that by
// refreshing FNumeros first. memcpy reads the rank at whatever offset it lies, aligned or not.
uint32_t TChampTri::RangDe(uint32_t ANumero) const
{
    uint32_t rang;
    std::memcpy(&rang, static_cast<const char*>(FXi->AdresseContenu(FXi->ArticleOuNil(ANumero))) + FOffsetRang,
                sizeof rang);
    return rang;
}

// Checks FNumeros against both the stored ranks and the comparison. The ranks only have to
// increase: 1, 2, 5 is accepted, so a gap alone causes no rewriting.
bool TChampTri::EnOrdre() const
{
    for (size_t i = 1; i < FNumeros.size(); ++i) {
        const uint32_t a = FNumeros[i - 1];
        const uint32_t b = FNumeros[i];
        if (RangDe(a) >= RangDe(b))
            return false;
        const int32_t c =
            Comparer(a, FXi->AdresseContenu(FXi->ArticleOuNil(a)), b, FXi->AdresseContenu(FXi->ArticleOuNil(b)));
        if (c > 0 || (c == 0 && a >= b))
            return false;
    }
    return true;
}

void TChampTri::MettreAJour()
{
    // A table with one article or none is left as it is, whatever rank that article holds.
    if (FXi->NombreArticles() <= 1)
        return;
    // FNumeros holds no number twice, so an unchanged count with every number still existing means
    // the same set of articles. The order left by the previous call is then kept and tried first.
    const bool perime =
        int32_t(FNumeros.size()) != FXi->NombreArticles() ||
        std::any_of(FNumeros.begin(), FNumeros.end(), [&](uint32_t ANumero) { return !FXi->Existe(ANumero); });
    if (perime)
        FNumeros = FXi->ListeNumeros().VersVector();
    if (EnOrdre())
        return;

    struct TContexte
    {
        const TChampTri* Champ;
        static int32_t Comparer(void* AContexte, uint32_t A, uint32_t B)
        {
            const TChampTri* champ = static_cast<TContexte*>(AContexte)->Champ;
            const TCustomXi* xi = champ->FXi;
            if (int32_t c = champ->Comparer(A, xi->AdresseContenu(xi->ArticleOuNil(A)), B,
                                            xi->AdresseContenu(xi->ArticleOuNil(B))))
                return c;
            // Comparer may answer 0 for two articles; the number then decides, as EnOrdre expects,
            // so that a sorted table passes its check the next time.
            return A < B ? -1 : (A > B ? 1 : 0);
        }
    } contexte{this};
    TMergeSort<uint32_t>::Sort(FNumeros.data(), int32_t(FNumeros.size()) - 1, &TContexte::Comparer, &contexte);

    TTamponXi tampon(FXi, true);
    for (size_t i = 0; i < FNumeros.size(); ++i) {
        // The sort is over before the first record is written. Each record is copied, given its
        // rank counted from 1, and handed back through Modifier rather than changed in place,
        // because an index finds its entries by the content they were filed under.
        FXi->LireArticle(FNumeros[i], tampon.Tampon);
        const uint32_t rang = uint32_t(i + 1);
        std::memcpy(static_cast<char*>(tampon.Tampon) + FOffsetRang, &rang, sizeof rang);
        FXi->Modifier(FNumeros[i], tampon.Tampon);
    }
}

TChampTriAvecParente::TChampTriAvecParente(TCustomXi* AXi, int32_t AOffsetRang, int32_t AOffsetParent,
                                           TFonctionComparaisonArticles AComparaison)
    : TChampTri(AXi, AOffsetRang, AComparaison), FOffsetParent(AOffsetParent)
{}

uint32_t TChampTriAvecParente::ParentDe(const void* AEnregistrement) const
{
    uint32_t parent;
    std::memcpy(&parent, static_cast<const char*>(AEnregistrement) + FOffsetParent, sizeof parent);
    return parent;
}

// Starts with the article itself and climbs: with 5 under 2 and 2 under 1, the chain of 5 is 5, 2,
// 1. A parent of 0 ends it, and so does one already in the chain, so a cycle cannot loop for ever.
// A parent whose article is missing is still added, then ends the chain.
std::vector<uint32_t> TChampTriAvecParente::Ascendance(uint32_t ANumero) const
{
    std::vector<uint32_t> chaine{ANumero};
    for (;;) {
        TArticleXi_* article = FXi->ArticleOuNil(chaine.back());
        const uint32_t parent = article ? ParentDe(FXi->AdresseContenu(article)) : 0;
        if (parent == 0 || std::find(chaine.begin(), chaine.end(), parent) != chaine.end())
            return chaine;
        chaine.push_back(parent);
    }
}

// Siblings are ordered by FComparaison, other articles by the ancestors where their branches part,
// so that a branch stays together under its parent. A 0 answered for siblings is settled by number
// in the callers.
int32_t TChampTriAvecParente::Comparer(uint32_t ANumeroA, const void* A, uint32_t ANumeroB, const void* B) const
{
    if (ParentDe(A) == ParentDe(B))
        return FComparaison(A, B);
    const std::vector<uint32_t> chaineA = Ascendance(ANumeroA);
    const std::vector<uint32_t> chaineB = Ascendance(ANumeroB);
    // An ancestor comes before its descendants.
    if (std::find(chaineB.begin(), chaineB.end(), ANumeroA) != chaineB.end())
        return -1;
    if (std::find(chaineA.begin(), chaineA.end(), ANumeroB) != chaineA.end())
        return 1;
    // From the roots, past the common ancestors, the first differing ancestors decide.
    auto a = chaineA.rbegin();
    auto b = chaineB.rbegin();
    // With 2 and 3 under 1, and 5 under 2, comparing 5 with 3 walks 1, 2, 5 and 1, 3. The shared 1
    // is passed, then articles 2 and 3 are compared and decide for 5.
    while (a != chaineA.rend() && b != chaineB.rend() && *a == *b) {
        ++a;
        ++b;
    }
    if (a == chaineA.rend() || b == chaineB.rend())
        return 0;
    const TArticleXi_* articleA = FXi->ArticleOuNil(*a);
    const TArticleXi_* articleB = FXi->ArticleOuNil(*b);
    if (articleA && articleB)
        if (int32_t c = FComparaison(FXi->AdresseContenu(articleA), FXi->AdresseContenu(articleB)))
            return c;
    // Ancestors that tie, or whose article is missing, are ordered by number, so that their two
    // branches do not mix.
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// ---- maintained Boolean fields -------------------------------------------------------------

TCalculChampBool::TCalculChampBool(TCustomXi* AXi, int32_t AOffsetChamp, TFonctionChampBool AFonction)
    : FXi(AXi), FOffsetChamp(AOffsetChamp), FFonction(AFonction)
{}

void TCalculChampBool::MettreAJourArticle(uint32_t ANumero, TTamponXi& ATampon)
{
    TArticleXi_* article = FXi->ArticleOuNil(ANumero);
    if (!article)
        return;
    const bool valeur = FFonction(ANumero);
    const uint8_t actuel = static_cast<const uint8_t*>(FXi->AdresseContenu(article))[FOffsetChamp];
    // Nothing is written when the value is already right. Any byte other than 0 counts as true, so
    // a record holding 2 is not rewritten for true.
    if ((actuel != 0) == valeur)
        return;
    // The buffer is asked for only once a change is certain, and the caller passes the same one
    // for the articles that follow.
    void* tampon = ATampon.Obtenir();
    FXi->LireArticle(ANumero, tampon);
    *reinterpret_cast<bool*>(static_cast<char*>(tampon) + FOffsetChamp) = valeur;
    FXi->Modifier(ANumero, tampon);
}

void TCalculChampBool::MettreAJour()
{
    TTamponXi tampon(FXi);
    for (uint32_t numero : FXi->ListeNumeros())
        MettreAJourArticle(numero, tampon);
}

TCalculChampBoolAvecParente::TCalculChampBoolAvecParente(TCustomXi* AXi, int32_t AOffsetChamp, int32_t AOffsetParent,
                                                         TFonctionChampBool AFonction)
    : TCalculChampBool(AXi, AOffsetChamp, AFonction), FOffsetParent(AOffsetParent)
{}

// Updates ancestors before their descendants, so that an FFonction which reads the parent's field
// finds it already up to date.
void TCalculChampBoolAvecParente::MettreAJour()
{
    TTamponXi tampon(FXi);
    const TCardinalDynArray numeros = FXi->ListeNumeros();
    TEnsemble_Transactionnel faits;
    std::vector<uint32_t> chaine;
    for (uint32_t numero : numeros) {
        // The article and its ancestors not yet done, then from the farthest down; a cycle of
        // parents ends at an article already met.
        chaine.clear();
        // Each number added to faits is handled once, and the climb stops at one already there.
        // With 5 under 2 and 2 under 1, starting from 5 collects 5, 2, 1 and updates 1, 2, 5; when
        // 1 and 2 come up later, their chain is empty.
        for (uint32_t n = numero; n != 0 && FXi->Existe(n) && faits.Add(n);) {
            chaine.push_back(n);
            uint32_t parent;
            std::memcpy(&parent, static_cast<const char*>(FXi->AdresseContenu(FXi->ArticleOuNil(n))) + FOffsetParent,
                        sizeof parent);
            n = parent;
        }
        for (auto it = chaine.rbegin(); it != chaine.rend(); ++it)
            MettreAJourArticle(*it, tampon);
    }
}

} // namespace orv
