/*
 * Keeps typed values in a tree addressed by dotted, case-insensitive paths, and converts between
 * that tree and plain C++ values. Writing wraps the value in a TValeurProp holder and passes it to
 * SetValeur, which walks the path and creates the lists it needs; reading finds the entry with
 * Trouver, then extracts it by its type tag. A holder owns the sub-list or blob bytes it points
 * to, while a TypeValeurProp copied out of the tree only borrows them until its entry is replaced
 * or removed. TSauvegardeur::MettreAJour reads into a separate tree, then lets Update carry over
 * the values the reference tree already has.
 */
#include "serialisation/Proprietes.h"

#include "platform/text/Format.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

const QChar Separateur = u'.';

// Upper-casing makes "Serveur.Port" and "SERVEUR.port" reach the same entry. The spelling first
// used is kept apart, in the entry's Nom.
QString Cle(const QString& ANom)
{
    return ANom.toUpper();
}

// Head and tail of a path; a path that starts with the separator is refused.
std::pair<QString, QString> Couper(const QString& APath)
{
    if (APath.startsWith(Separateur))
        throw EExceptionProprietePathInvalide(
            Format(Proprietes_RS_SeparateurMalPlace_SS(), {QString(Separateur), APath}));
    // Only the first separator counts: "A.B.C" gives "A" and "B.C", and the callers recurse on the
    // tail. "A." gives "A" and an empty tail, so it names the same entry as "A".
    const qsizetype point = APath.indexOf(Separateur);
    if (point < 0)
        return {APath, QString()};
    return {APath.left(point), APath.mid(point + 1)};
}

} // namespace

// --- TypeValeurProp

TypeValeurProp TypeValeurProp::De(int32_t AValeur)
{
    TypeValeurProp v;
    v.TypeProp = tvInteger;
    v.VInt64 = AValeur;
    return v;
}

// The value shares VInt64 with the signed types; 4294967295 stays positive there, and only the tag
// tells how to read it back.
TypeValeurProp TypeValeurProp::DeCardinal(uint32_t AValeur)
{
    TypeValeurProp v;
    v.TypeProp = tvCardinal;
    v.VInt64 = AValeur;
    return v;
}

TypeValeurProp TypeValeurProp::De(int64_t AValeur)
{
    TypeValeurProp v;
    v.TypeProp = tvInt64;
    v.VInt64 = AValeur;
    return v;
}

TypeValeurProp TypeValeurProp::De(long double AValeur)
{
    TypeValeurProp v;
    v.TypeProp = tvExtended;
    v.VExtended = AValeur;
    return v;
}

// Has its own name because the tag must be tvTDateTime: a date stored through the floating-point
// overload would be refused by VersTDateTime.
TypeValeurProp TypeValeurProp::DeDateTime(double AValeur)
{
    TypeValeurProp v;
    v.TypeProp = tvTDateTime;
    v.VTDateTime = AValeur;
    return v;
}

TypeValeurProp TypeValeurProp::De(const QString& AValeur)
{
    TypeValeurProp v;
    v.TypeProp = tvString;
    v.VString = AValeur.toUtf8();
    return v;
}

TypeValeurProp TypeValeurProp::De(bool AValeur)
{
    TypeValeurProp v;
    v.TypeProp = tvBoolean;
    v.VBoolean = AValeur;
    return v;
}

// Stores the pointer itself without copying the list; the TValeurProp constructor decides who owns
// it.
TypeValeurProp TypeValeurProp::De(TProprietes* AValeur)
{
    TypeValeurProp v;
    v.TypeProp = tvProprietes;
    v.VProprietes = AValeur;
    return v;
}

// The tags must match exactly, with no widening: a value stored from an int32_t throws when read
// as an int64_t.
void TypeValeurProp::Verifier(TypeTypeProp AAttendu) const
{
    if (TypeProp != AAttendu)
        throw EExceptionProprieteTypeMismatch(Format(Proprietes_RS_TypeMismatch_DD(), {int(AAttendu), int(TypeProp)}));
}

int32_t TypeValeurProp::VersInteger() const
{
    Verifier(tvInteger);
    return int32_t(VInt64);
}
uint32_t TypeValeurProp::VersCardinal() const
{
    Verifier(tvCardinal);
    return uint32_t(VInt64);
}
int64_t TypeValeurProp::VersInt64() const
{
    Verifier(tvInt64);
    return VInt64;
}
long double TypeValeurProp::VersExtended() const
{
    Verifier(tvExtended);
    return VExtended;
}
double TypeValeurProp::VersTDateTime() const
{
    Verifier(tvTDateTime);
    return VTDateTime;
}
QString TypeValeurProp::VersString() const
{
    Verifier(tvString);
    return QString::fromUtf8(VString);
}
bool TypeValeurProp::VersBoolean() const
{
    Verifier(tvBoolean);
    return VBoolean;
}
TProprietes* TypeValeurProp::VersProprietes() const
{
    Verifier(tvProprietes);
    return VProprietes;
}
TypeByteSet TypeValeurProp::VersSet() const
{
    Verifier(tvSet);
    return VSet;
}

// Rebuilds an array from a sub-list whose entries are named "_0", "_1" and so on, as
// CreateIntegers writes them. A null list gives an empty vector, and an element that is not
// tvInteger throws.
std::vector<int32_t> TypeValeurProp::VersIntegers() const
{
    Verifier(tvProprietes);
    std::vector<std::pair<int64_t, int32_t>> elements;
    // Dropping the first character turns "_12" into 12. A name that is not a number after that
    // character counts as 0.
    if (VProprietes)
        for (const auto& [chemin, valeur] : VProprietes->Feuilles())
            elements.emplace_back(chemin.mid(1).toLongLong(), valeur.VersInteger());
    // Sorting on the number matters because text order would put "_10" before "_2". Being stable,
    // the sort keeps equal numbers in the order Feuilles gave them.
    std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> resultat;
    for (const auto& e : elements)
        resultat.push_back(e.second);
    return resultat;
}

// Same numbering as VersIntegers, with string elements. The numbers only give the order: "_0" and
// "_2" alone produce a list of two strings, with no gap.
QStringList TypeValeurProp::VersStrings() const
{
    Verifier(tvProprietes);
    std::vector<std::pair<int64_t, QString>> elements;
    if (VProprietes)
        for (const auto& [chemin, valeur] : VProprietes->Feuilles())
            elements.emplace_back(chemin.mid(1).toLongLong(), valeur.VersString());
    std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList resultat;
    for (const auto& e : elements)
        resultat << e.second;
    return resultat;
}

// Does not look at SeraFinalise: the caller must know that the value owns what it points to.
// Clearing the pointer makes a second call on the same object harmless, but other copies of the
// value still hold the old address.
void TypeValeurProp::Finaliser()
{
    if (TypeProp == tvProprietes && VProprietes) {
        TObject::Free(VProprietes);
        VProprietes = nullptr;
    } else if (TypeProp == tvBlob && VBuffer) {
        delete[] VBuffer;
        VBuffer = nullptr;
        VTaille = 0;
    }
}

// Values with different tags are unequal even when they hold the same number. Arguments whose
// SeraFinalise is false are released before returning, so the caller must not use their sub-list
// or buffer afterwards; values read from a tree have the flag set and are left alone.
bool EgalitePropriete(TypeValeurProp A, TypeValeurProp B)
{
    bool egal = A.TypeProp == B.TypeProp;
    if (egal) {
        switch (A.TypeProp) {
        case tvInteger:
        // Both kinds are compared on their low 32 bits, which is all that VersInteger and
        // VersCardinal return.
        case tvCardinal: egal = uint32_t(A.VInt64) == uint32_t(B.VInt64); break;
        case tvInt64: egal = A.VInt64 == B.VInt64; break;
        case tvExtended: {
            // The tolerance follows the smaller magnitude but does not go below 1e-16. Near 1000
            // it is 1e-13; between 0 and 1e-17 the floor applies and the two count as equal.
            const long double tolerance =
                std::max(std::min(std::fabs(A.VExtended), std::fabs(B.VExtended)) * 1e-16L, 1e-16L);
            egal = std::fabs(A.VExtended - B.VExtended) <= tolerance;
            break;
        }
        case tvString:
            // Both tests must hold, so strings that the locale ranks as equal but whose characters
            // differ remain unequal.
            egal = QString::fromUtf8(A.VString).localeAwareCompare(QString::fromUtf8(B.VString)) == 0 &&
                   QString::fromUtf8(A.VString) == QString::fromUtf8(B.VString);
            break;
        case tvBoolean: egal = A.VBoolean == B.VBoolean; break;
        // Identity, not content: two separate lists with the same entries are unequal.
        case tvProprietes: egal = A.VProprietes == B.VProprietes; break;
        case tvSet: egal = A.VSet == B.VSet; break;
        case tvBlob:
            // The size test comes first so that memcmp gets neither buffers of different lengths
            // nor the null pointers of empty blobs.
            egal =
                A.VTaille == B.VTaille && (A.VTaille == 0 || std::memcmp(A.VBuffer, B.VBuffer, size_t(A.VTaille)) == 0);
            break;
        case tvTDateTime: egal = A.VTDateTime == B.VTDateTime; break;
        }
    }
    // Released only now, because the comparison above reads the buffers.
    if (!A.SeraFinalise)
        A.Finaliser();
    if (!B.SeraFinalise)
        B.Finaliser();
    return egal;
}

// --- TValeurProp

TProprietes::TValeurProp::TValeurProp(TypeValeurProp AVal) : FValeur(std::move(AVal))
{
    // With SeraFinalise false the holder takes over the pointer as it stands. With true it must
    // make its own copy, otherwise two owners would free the same memory.
    if (FValeur.SeraFinalise) {
        // Held elsewhere: what it points to is not ours to take.
        if (FValeur.TypeProp == tvBlob && FValeur.VTaille > 0) {
            auto* copie = new uint8_t[size_t(FValeur.VTaille)];
            std::memcpy(copie, FValeur.VBuffer, size_t(FValeur.VTaille));
            FValeur.VBuffer = copie;
        } else if (FValeur.TypeProp == tvProprietes && FValeur.VProprietes) {
            // CreerCopie builds new holders, which come back here for nested lists, so the whole
            // subtree is duplicated. release() leaves the raw pointer to this holder's destructor.
            FValeur.VProprietes = FValeur.VProprietes->CreerCopie().release();
        } else if (FValeur.TypeProp == tvBlob) {
            // An empty blob has nothing to copy; dropping the pointer keeps this holder from
            // freeing a buffer that belongs to another.
            FValeur.VBuffer = nullptr;
        }
    }
    // From here on, any copy taken of FValeur is marked as borrowed. EgalitePropriete then does
    // not free it, and storing it elsewhere makes a real copy.
    FValeur.SeraFinalise = true;
}

TProprietes::TValeurProp::~TValeurProp()
{
    FValeur.Finaliser();
}

std::unique_ptr<TProprietes::TValeurProp> TProprietes::TValeurProp::CreateIntegers(const std::vector<int32_t>& AValeurs)
{
    auto* liste = Creer<TProprietes>();
    // The holder owns the list before it is filled, so an exception in Ajouter frees both. The raw
    // pointer stays usable because the holder keeps this very list. {7, 9} becomes "_0" = 7 and
    // "_1" = 9.
    auto valeur = std::make_unique<TValeurProp>(TypeValeurProp::De(liste));
    for (size_t i = 0; i < AValeurs.size(); ++i)
        liste->Ajouter(u"_"_s + QString::number(i), TypeValeurProp::De(AValeurs[i]));
    return valeur;
}

std::unique_ptr<TProprietes::TValeurProp> TProprietes::TValeurProp::CreateStrings(const QStringList& AValeurs)
{
    auto* liste = Creer<TProprietes>();
    // As in CreateIntegers, ownership is settled before filling; VersStrings relies on these "_"
    // names.
    auto valeur = std::make_unique<TValeurProp>(TypeValeurProp::De(liste));
    for (qsizetype i = 0; i < AValeurs.size(); ++i)
        liste->Ajouter(u"_"_s + QString::number(i), TypeValeurProp::De(AValeurs[i]));
    return valeur;
}

std::unique_ptr<TProprietes::TValeurProp> TProprietes::TValeurProp::CreateSet(int ATaille, const void* ASet)
{
    TypeValeurProp v;
    v.TypeProp = tvSet;
    // At most 32 bytes are copied: a size of 40 copies 32, and a negative size copies none.
    std::memcpy(v.VSet.data(), ASet, size_t(std::clamp(ATaille, 0, 32)));
    return std::make_unique<TValeurProp>(v);
}

std::unique_ptr<TProprietes::TValeurProp> TProprietes::TValeurProp::CreateBlob(const void* ABuffer, int32_t ATaille)
{
    TypeValeurProp v;
    v.TypeProp = tvBlob;
    // The bytes are copied, so the caller may release its buffer. A zero or negative size gives an
    // empty blob without reading ABuffer.
    if (ATaille > 0) {
        v.VBuffer = new uint8_t[size_t(ATaille)];
        std::memcpy(v.VBuffer, ABuffer, size_t(ATaille));
        v.VTaille = ATaille;
    }
    return std::make_unique<TValeurProp>(v);
}

// --- TProprietes

TProprietes::~TProprietes()
{
    Vider();
}

void TProprietes::Vider()
{
    // Destroying the entries destroys their holders, which free the sub-lists in turn. Pointers
    // obtained from Get or Trouver are dangling afterwards.
    FProps.clear();
}

// A missing name gives null, but a path that goes through a value that is not a list throws: with
// A an integer, "A.B" throws, while "X.B" without X gives null. The result points into the tree
// and lasts only until that entry is replaced or removed.
const TypeValeurProp* TProprietes::Trouver(const QString& APathProp) const
{
    const auto [tete, queue] = Couper(APathProp);
    auto trouve = FProps.find(Cle(tete));
    if (trouve == FProps.end())
        return nullptr;
    const TypeValeurProp& valeur = trouve->second.Valeur->FValeur;
    if (queue.isEmpty())
        return &valeur;
    if (valeur.TypeProp != tvProprietes)
        throw EExceptionProprietePathInvalide(
            Format(Proprietes_RS_PathInvalideLecture_DD(), {int(valeur.TypeProp), int(tvProprietes)}));
    return valeur.VProprietes ? valeur.VProprietes->Trouver(queue) : nullptr;
}

// Walks down one name per call. AModifiable decides only what happens when the last name already
// exists: refuse or replace.
void TProprietes::SetValeur(const QString& APathProp, std::unique_ptr<TValeurProp> AValeur, bool AModifiable)
{
    const auto [tete, queue] = Couper(APathProp);
    const QString cle = Cle(tete);
    auto trouve = FProps.find(cle);
    if (queue.isEmpty()) {
        if (trouve != FProps.end()) {
            if (!AModifiable)
                throw EListError(Proprietes_RS_Doublons());
            // Assigning the new holder destroys the old one with everything below it. The entry
            // keeps the spelling it was created with.
            trouve->second.Valeur = std::move(AValeur);
            return;
        }
        FProps.emplace(cle, TEntree{tete, std::move(AValeur)});
        return;
    }
    // Missing intermediate lists are created on the way: "A.B.C" in an empty tree creates A, then
    // B inside it, then stores C.
    if (trouve == FProps.end())
        trouve =
            FProps.emplace(cle, TEntree{tete, std::make_unique<TValeurProp>(TypeValeurProp::De(Creer<TProprietes>()))})
                .first;
    const TypeValeurProp& liste = trouve->second.Valeur->FValeur;
    // A scalar in the middle of the path is not turned into a list, even when AModifiable is true.
    if (liste.TypeProp != tvProprietes || !liste.VProprietes)
        throw EExceptionProprietePathInvalide(
            Format(Proprietes_RS_PathInvalideEcriture_DD(), {int(liste.TypeProp), int(tvProprietes)}));
    liste.VProprietes->SetValeur(queue, std::move(AValeur), AModifiable);
}

// Strict form: an existing name raises EListError. Affecter is the form that replaces.
void TProprietes::Ajouter(const QString& APathProp, TypeValeurProp AVal)
{
    SetValeur(APathProp, std::make_unique<TValeurProp>(std::move(AVal)), false);
}

void TProprietes::Affecter(const QString& APathProp, TypeValeurProp AVal)
{
    // The new holder is complete before SetValeur drops the old one, so a value borrowed from the
    // same entry can be assigned back to it.
    SetValeur(APathProp, std::make_unique<TValeurProp>(std::move(AVal)), true);
}

void TProprietes::AjouterIntegers(const QString& APathProp, const std::vector<int32_t>& AValeurs)
{
    SetValeur(APathProp, TValeurProp::CreateIntegers(AValeurs), false);
}
void TProprietes::AffecterIntegers(const QString& APathProp, const std::vector<int32_t>& AValeurs)
{
    SetValeur(APathProp, TValeurProp::CreateIntegers(AValeurs), true);
}
void TProprietes::AjouterStrings(const QString& APathProp, const QStringList& AValeurs)
{
    SetValeur(APathProp, TValeurProp::CreateStrings(AValeurs), false);
}
void TProprietes::AffecterStrings(const QString& APathProp, const QStringList& AValeurs)
{
    SetValeur(APathProp, TValeurProp::CreateStrings(AValeurs), true);
}
void TProprietes::AjouterSet(const QString& APathProp, const void* ASet, int ATaille)
{
    SetValeur(APathProp, TValeurProp::CreateSet(ATaille, ASet), false);
}
void TProprietes::AffecterSet(const QString& APathProp, const void* ASet, int ATaille)
{
    SetValeur(APathProp, TValeurProp::CreateSet(ATaille, ASet), true);
}
void TProprietes::AjouterBlob(const QString& APathProp, const void* ABuffer, int32_t ATaille)
{
    SetValeur(APathProp, TValeurProp::CreateBlob(ABuffer, ATaille), false);
}
void TProprietes::AffecterBlob(const QString& APathProp, const void* ABuffer, int32_t ATaille)
{
    SetValeur(APathProp, TValeurProp::CreateBlob(ABuffer, ATaille), true);
}

namespace {
QByteArray LireReste(TStream& AStream)
{
    const int64_t reste = AStream.Restant();
    // Blob sizes are held in an int32_t, so more than 2147483647 remaining bytes are refused
    // before anything is allocated. Reading starts at the stream's current position.
    if (reste > std::numeric_limits<int32_t>::max())
        throw EReadError();
    QByteArray octets(qsizetype(std::max<int64_t>(reste, 0)), Qt::Uninitialized);
    if (!octets.isEmpty())
        AStream.ReadBuffer(octets.data(), octets.size());
    return octets;
}
} // namespace

void TProprietes::AjouterBlob(const QString& APathProp, TStream& AStream)
{
    const QByteArray octets = LireReste(AStream);
    // The narrowing cannot overflow, because LireReste has already limited the size.
    AjouterBlob(APathProp, octets.constData(), int32_t(octets.size()));
}

void TProprietes::AffecterBlob(const QString& APathProp, TStream& AStream)
{
    const QByteArray octets = LireReste(AStream);
    AffecterBlob(APathProp, octets.constData(), int32_t(octets.size()));
}

void TProprietes::BlobToStream(const QString& APathProp, TStream& ACible) const
{
    // Tested first because GetBlob returns an empty array for a missing property and for an empty
    // blob alike. When the property is missing the target is left untouched, position included.
    if (!Trouver(APathProp))
        return;
    const QByteArray octets = GetBlob(APathProp);
    if (!octets.isEmpty())
        ACible.WriteBuffer(octets);
    // Rewound even for an empty blob, so that the caller can read from the start.
    ACible.SetPosition(0);
}

// In this family of getters the default covers only a missing entry. An entry of another type
// throws instead of falling back.
int32_t TProprietes::Get(const QString& APathProp, int32_t ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersInteger() : ADefault;
}
uint32_t TProprietes::GetCardinal(const QString& APathProp, uint32_t ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersCardinal() : ADefault;
}
int64_t TProprietes::Get(const QString& APathProp, int64_t ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersInt64() : ADefault;
}
long double TProprietes::Get(const QString& APathProp, long double ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersExtended() : ADefault;
}
double TProprietes::GetTDateTime(const QString& APathProp, double ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersTDateTime() : ADefault;
}
QString TProprietes::Get(const QString& APathProp, const QString& ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersString() : ADefault;
}
bool TProprietes::Get(const QString& APathProp, bool ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersBoolean() : ADefault;
}
// The list returned still belongs to the tree and must not be freed; DetacherSousPropriete is the
// way to take ownership.
TProprietes* TProprietes::Get(const QString& APathProp, TProprietes* ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersProprietes() : ADefault;
}
std::vector<int32_t> TProprietes::GetIntegers(const QString& APathProp, const std::vector<int32_t>& ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersIntegers() : ADefault;
}
QStringList TProprietes::GetStrings(const QString& APathProp, const QStringList& ADefault) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    return v ? v->VersStrings() : ADefault;
}

bool TProprietes::GetSet(const QString& APathProp, void* ASet, int ATaille) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    // ASet is left as it was, which lets LierSet keep the caller's value.
    if (!v)
        return false;
    const TypeByteSet s = v->VersSet();
    std::memcpy(ASet, s.data(), size_t(std::clamp(ATaille, 0, 32)));
    return true;
}

QByteArray TProprietes::GetBlob(const QString& APathProp) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    if (!v)
        return QByteArray();
    v->Verifier(tvBlob);
    // QByteArray copies the bytes, so the result outlives the entry.
    return v->VTaille > 0 ? QByteArray(reinterpret_cast<const char*>(v->VBuffer), v->VTaille) : QByteArray();
}

TypeValeurProp TProprietes::GetAvecException(const QString& APathProp) const
{
    const TypeValeurProp* v = Trouver(APathProp);
    if (!v)
        throw EExceptionProprieteInexistante(Format(Proprietes_RS_ProprieteNonTrouvee_S(), {APathProp}));
    // The copy is shallow: a sub-list or blob pointer in it still belongs to the entry.
    return *v;
}

bool TProprietes::ProprieteExiste(const QString& APathProp) const
{
    // A path that starts with the separator also gives false, since Couper throws the same
    // exception type.
    try {
        return Trouver(APathProp) != nullptr;
    } catch (const EExceptionProprietePathInvalide&) {
        // An intermediate entry that is not a sub-list: the path leads nowhere.
        return false;
    }
}

bool TProprietes::Supprimer(const QString& APathProp, bool ASupprimerPropsVide)
{
    const auto [tete, queue] = Couper(APathProp);
    auto trouve = FProps.find(Cle(tete));
    if (trouve == FProps.end())
        return false;
    if (queue.isEmpty()) {
        FProps.erase(trouve);
        return true;
    }
    const TypeValeurProp& liste = trouve->second.Valeur->FValeur;
    // Unlike Trouver, a scalar in the middle of the path is reported as "nothing removed", not as
    // an error.
    if (liste.TypeProp != tvProprietes || !liste.VProprietes)
        return false;
    const bool fait = liste.VProprietes->Supprimer(queue, ASupprimerPropsVide);
    // The cleanup climbs back up through the recursion: if "A.B.C" was the only value, removing it
    // erases B, then A. Without ASupprimerPropsVide the empty lists stay.
    if (fait && ASupprimerPropsVide && liste.VProprietes->NbProprietes() == 0)
        FProps.erase(trouve);
    return fait;
}

TProprietes* TProprietes::DetacherSousPropriete(const QString& APathProp)
{
    const auto [tete, queue] = Couper(APathProp);
    auto trouve = FProps.find(Cle(tete));
    if (trouve == FProps.end())
        return nullptr;
    TypeValeurProp& valeur = trouve->second.Valeur->FValeur;
    if (valeur.TypeProp != tvProprietes)
        throw EExceptionProprietePathInvalide(
            Format(Proprietes_RS_PathInvalideLecture_DD(), {int(valeur.TypeProp), int(tvProprietes)}));
    if (!queue.isEmpty())
        return valeur.VProprietes ? valeur.VProprietes->DetacherSousPropriete(queue) : nullptr;
    TProprietes* liste = valeur.VProprietes;
    // The pointer must be cleared before the erase, otherwise the holder's destructor would free
    // the list being handed to the caller. The caller owns it from here, and emptied parent lists
    // stay in place.
    valeur.VProprietes = nullptr;
    FProps.erase(trouve);
    return liste;
}

void TProprietes::GetPropNumero(int ANumero, QString& ANom, TypeValeurProp& AValeur) const
{
    // The number is a position in FProps, so adding or removing entries can shift it.
    if (ANumero < 0 || ANumero >= NbProprietes())
        throw EExceptionProprieteInexistante(Format(Proprietes_RS_IndexHorsLimites_D(), {ANumero}));
    auto it = std::next(FProps.cbegin(), ANumero);
    // The name as first spelled, not the upper-case key.
    ANom = it->second.Nom;
    AValeur = it->second.Valeur->FValeur;
}

// Flattens the tree into full paths, depth first: {A: {B: 1}, C: 2} gives "A.B" = 1 and "C" = 2.
// Empty or null sub-lists give no leaf. Blob values still point into the tree.
std::vector<std::pair<QString, TypeValeurProp>> TProprietes::Feuilles() const
{
    std::vector<std::pair<QString, TypeValeurProp>> feuilles;
    // An explicit stack: a deep tree read from a file must not exhaust the call stack.
    struct Niveau
    {
        QString Prefixe;
        const TProprietes* Props;
        TypeProps::const_iterator Position;
    };
    std::vector<Niveau> pile{{QString(), this, FProps.cbegin()}};
    while (!pile.empty()) {
        Niveau& n = pile.back();
        if (n.Position == n.Props->FProps.cend()) {
            pile.pop_back();
            continue;
        }
        const TEntree& e = n.Position->second;
        // Advanced before any push: the push_back below may reallocate the stack and invalidate n,
        // and the parent must resume after this entry, not on it.
        ++n.Position;
        const QString chemin = n.Prefixe.isEmpty() ? e.Nom : n.Prefixe + Separateur + e.Nom;
        const TypeValeurProp& v = e.Valeur->FValeur;
        if (v.TypeProp == tvProprietes) {
            if (v.VProprietes)
                pile.push_back({chemin, v.VProprietes, v.VProprietes->FProps.cbegin()});
        } else {
            feuilles.emplace_back(chemin, v);
        }
    }
    return feuilles;
}

std::unique_ptr<TProprietes, TLibererObjet> TProprietes::CreerCopie() const
{
    std::unique_ptr<TProprietes, TLibererObjet> copie(Creer<TProprietes>());
    // Held values have SeraFinalise set, which is what makes the holder's constructor duplicate
    // them instead of taking the pointer.
    for (const auto& [cle, entree] : FProps) {
        // A held value is copied by the holder's constructor: sub-list and blob bytes too.
        copie->FProps.emplace(cle, TEntree{entree.Nom, std::make_unique<TValeurProp>(entree.Valeur->FValeur)});
    }
    return copie;
}

// Takes from ASource only the paths that are already leaves here. With {A=1, B=2} here and {B=5,
// C=9} in ASource, this list becomes {A=1, B=5}; purging leaves {C=9} in ASource.
void TProprietes::Update(TProprietes& ASource, bool APurgerSource)
{
    // Feuilles returns a separate list of paths, so the loop is not disturbed by the entries
    // Affecter replaces.
    for (const auto& [chemin, valeur] : Feuilles()) {
        if (!ASource.ProprieteExiste(chemin))
            continue;
        // The value is borrowed from ASource and copied while being stored, so this must come
        // before the removal.
        Affecter(chemin, ASource.GetAvecException(chemin));
        if (APurgerSource)
            ASource.Supprimer(chemin, true);
    }
}

namespace {
// A value read from its path (kept when absent) or written there, by the binding's direction.
template <class T>
void LierValeur(TProprietes& AProprietes, const QString& APathProp, T& AVal, TypeSensLiaison AMode)
{
    // The variable's current value serves as the default, so callers set their defaults before
    // binding. Writing uses Ajouter, so binding the same path twice in one tree raises EListError.
    if (AMode == sLire)
        AVal = AProprietes.Get(APathProp, AVal);
    else
        AProprietes.Ajouter(APathProp, TypeValeurProp::De(AVal));
}
} // namespace

void TProprietes::Lier(const QString& APathProp, int32_t& AVal, TypeSensLiaison AMode)
{
    LierValeur(*this, APathProp, AVal, AMode);
}
void TProprietes::Lier(const QString& APathProp, int64_t& AVal, TypeSensLiaison AMode)
{
    LierValeur(*this, APathProp, AVal, AMode);
}
void TProprietes::Lier(const QString& APathProp, QString& AVal, TypeSensLiaison AMode)
{
    LierValeur(*this, APathProp, AVal, AMode);
}
void TProprietes::Lier(const QString& APathProp, bool& AVal, TypeSensLiaison AMode)
{
    LierValeur(*this, APathProp, AVal, AMode);
}
void TProprietes::Lier(const QString& APathProp, std::vector<int32_t>& AVal, TypeSensLiaison AMode)
{
    if (AMode == sLire)
        AVal = GetIntegers(APathProp, AVal);
    else
        AjouterIntegers(APathProp, AVal);
}
void TProprietes::Lier(const QString& APathProp, QStringList& AVal, TypeSensLiaison AMode)
{
    if (AMode == sLire)
        AVal = GetStrings(APathProp, AVal);
    else
        AjouterStrings(APathProp, AVal);
}

void TProprietes::Lier(const QString& APathProp, uint32_t& AVal, TypeSensLiaison AMode)
{
    // Passes through GetCardinal and DeCardinal rather than LierValeur so that the value carries
    // the tvCardinal tag in both directions.
    if (AMode == sLire)
        AVal = GetCardinal(APathProp, AVal);
    else
        Ajouter(APathProp, TypeValeurProp::DeCardinal(AVal));
}
void TProprietes::Lier(const QString& APathProp, long double& AVal, TypeSensLiaison AMode)
{
    LierValeur(*this, APathProp, AVal, AMode);
}
void TProprietes::LierTDateTime(const QString& APathProp, double& AVal, TypeSensLiaison AMode)
{
    // A double is bound here as a date, with its own tag, and cannot be read back as an ordinary
    // floating-point value.
    if (AMode == sLire)
        AVal = GetTDateTime(APathProp, AVal);
    else
        Ajouter(APathProp, TypeValeurProp::DeDateTime(AVal));
}
// Reading yields a list that the tree still owns. Writing gives the caller's list to the tree,
// which will free it.
void TProprietes::Lier(const QString& APathProp, TProprietes*& AVal, TypeSensLiaison AMode)
{
    LierValeur(*this, APathProp, AVal, AMode);
}
void TProprietes::LierEnum(const QString& APathProp, uint8_t& AVal, TypeSensLiaison AMode)
{
    if (AMode == sLire) {
        // Reads VInt64 directly, without a type check, and keeps the low byte: 300 would give 44.
        // A missing entry leaves AVal unchanged.
        if (const TypeValeurProp* v = Trouver(APathProp))
            AVal = uint8_t(v->VInt64 & 0xFF);
    } else {
        Ajouter(APathProp, TypeValeurProp::De(int32_t(AVal)));
    }
}
void TProprietes::LierSet(const QString& APathProp, void* AVal, int ATaille, TypeSensLiaison AMode)
{
    if (AMode == sLire)
        GetSet(APathProp, AVal, ATaille);
    else
        AjouterSet(APathProp, AVal, ATaille);
}
void TProprietes::LierBlob(const QString& APathProp, TStream& AVal, TypeSensLiaison AMode)
{
    // Reading writes into the stream and rewinds it. Storing consumes the stream from its current
    // position and, unlike the other bindings, replaces an existing entry.
    if (AMode == sLire)
        BlobToStream(APathProp, AVal);
    else
        AffecterBlob(APathProp, AVal);
}

// Refreshes APropsRef from what Lire supplies and returns Lire's result unchanged. The update runs
// whatever that result is.
int TSauvegardeur::MettreAJour(TProprietes& APropsRef, TProprietes* APropsInconnues)
{
    std::unique_ptr<TProprietes, TLibererObjet> brouillon;
    TProprietes* lus = APropsInconnues;
    if (lus) {
        // Emptied first, so that entries from an earlier call are not taken for values just read.
        lus->Vider();
    } else {
        brouillon.reset(Creer<TProprietes>());
        lus = brouillon.get();
    }
    const int resultat = Lire(*lus);
    // Purging happens only when the caller asked for the unknown entries: with {A=1} as reference
    // and {A=3, Z=4} read, the reference becomes {A=3} and APropsInconnues keeps {Z=4}. Otherwise
    // the draft list is simply discarded on return.
    APropsRef.Update(*lus, APropsInconnues != nullptr);
    return resultat;
}

} // namespace orv
