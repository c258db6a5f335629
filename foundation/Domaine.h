#pragma once
// The weeks of a year, 1 to 52, as a bit set of 8 bytes: bit n of the little-endian value is
// week n. The operations read the 8 bytes as one 64-bit value masked to weeks 1..52, so that
// bits outside them (bit 0, bits 53 to 63, which raw records may carry) never survive a set
// operation nor take part in a comparison.
//
// The comparer, serialiser and text representation that tables and formatters use for a
// domain are its type attributes, listed with those routines in the serialisation library.

#include "platform/rtl/DynArray.h"
#include "platform/rtti/Ensemble.h"

#include <QString>
#include <cstdint>

namespace orv {

using TypeIntervalleDomaineHebdomadaire = TIntervalle<uint8_t, 1, 52>;
// 7 bytes: bit n of byte n div 8 is week n.
using TypeDomaineHebdomadaire = TSet<uint8_t, 1, 52>;

struct TypeDomaine
{
    TypeDomaineHebdomadaire FSemaines;
    // Always 0: completes the record to 8 bytes.
    uint8_t FEmpty = 0;

    static constexpr uint32_t PremiereSemaineDomaine = 1;
    static constexpr uint32_t DerniereSemaineDomaine = 52;
    // Bits 1 to 52.
    static constexpr uint64_t MasqueSemaines = 0x001FFFFFFFFFFFFEull;

    TypeDomaine() = default;
    // The 8 bytes cleared, then the 7 bytes of the weeks copied.
    TypeDomaine(const TypeDomaineHebdomadaire& ASemaines) : FSemaines(ASemaines) {}
    operator TypeDomaineHebdomadaire() const { return FSemaines; }

    // The 8 bytes as one value, and the value written back as 8 bytes.
    uint64_t Valeur() const;
    void SetValeur(uint64_t AValeur);

    friend bool operator==(const TypeDomaine& A, const TypeDomaine& B) { return A.Semaines() == B.Semaines(); }
    // A's weeks are all in B.
    friend bool operator<=(const TypeDomaine& A, const TypeDomaine& B) { return (A.Semaines() & ~B.Semaines()) == 0; }
    // B's weeks are all in A.
    friend bool operator>=(const TypeDomaine& A, const TypeDomaine& B) { return B <= A; }
    friend TypeDomaine operator+(const TypeDomaine& A, const TypeDomaine& B) { return De(A.Semaines() | B.Semaines()); }
    friend TypeDomaine operator-(const TypeDomaine& A, const TypeDomaine& B)
    {
        return De(A.Semaines() & ~B.Semaines());
    }
    friend TypeDomaine operator*(const TypeDomaine& A, const TypeDomaine& B) { return De(A.Semaines() & B.Semaines()); }

    // Clears the 8 bytes; True when all 8 bytes are zero.
    void Vider() { SetValeur(0); }
    bool EstVide() const { return Valeur() == 0; }

    // A number outside weeks 1..52 is ignored: the domain holds no other week, so that its
    // text form and its reading cover every week it can hold.
    void AjouterSemaine(uint32_t ASemaine);
    void EnleverSemaine(uint32_t ASemaine);
    // Every week from ASemaineDebut to ASemaineFin; nothing when ASemaineFin < ASemaineDebut.
    void AjouterIntervalle(uint32_t ASemaineDebut, uint32_t ASemaineFin);
    void AjouterDomaine(const TypeDomaine& ADomaine) { *this = *this + ADomaine; }
    void EnleverDomaine(const TypeDomaine& ADomaine) { *this = *this - ADomaine; }
    void Intersecter(const TypeDomaine& ADomaine) { *this = *this * ADomaine; }

    bool Contient(uint32_t ASemaine) const;
    bool EstDisjoint(const TypeDomaine& ADomaine) const { return (Semaines() & ADomaine.Semaines()) == 0; }
    int32_t NombreSemaines() const;
    // 0 when the domain is empty.
    uint32_t PremiereSemaine() const;
    uint32_t DerniereSemaine() const;
    // The weeks present, ascending.
    TIntegerDynArray ToDynArray() const;

    // The masked value of A minus that of B: the highest week weighs most.
    static int64_t Comparer(const TypeDomaine& A, const TypeDomaine& B)
    {
        return int64_t(A.Semaines()) - int64_t(B.Semaines());
    }

    // "[1..3,5,10..52]": runs of consecutive weeks as "first..last", single weeks alone; "[]"
    // when empty.
    QString ToString() const;
    // Reads that form (items separated by ",", each a week or "a..b" of weeks 1..52). False
    // on a malformed text, an empty item or a week outside 1..52; the weeks of the items read
    // before the faulty one stay. "[]" gives an empty domain.
    bool FromString(const QString& AChaine);

private:
    uint64_t Semaines() const { return Valeur() & MasqueSemaines; }
    static TypeDomaine De(uint64_t AValeur)
    {
        TypeDomaine d;
        d.SetValeur(AValeur);
        return d;
    }
};
BOOST_DESCRIBE_STRUCT(TypeDomaine, (), (FSemaines, FEmpty))
ORV_ATTRIBUTS_TYPE_EXTERNES(TypeDomaine)

static_assert(sizeof(TypeDomaineHebdomadaire) == 7);
static_assert(sizeof(TypeDomaine) == 8 && std::is_trivially_copyable_v<TypeDomaine>);

} // namespace orv
