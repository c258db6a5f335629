#pragma once
// The one design behind the typed lists (and the sorted sets that share their storage rules):
// a count and a copy-on-write TDynArray whose length is the capacity, positions that count
// from the end when negative, growth by half again, a quicksort whose pivot position follows
// the pivot element, and iterators over a snapshot of the storage.

#include "platform/rtl/DynArray.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace orv {

// A position argument: a negative value counts from the end (-1 is the last element).
inline int32_t NormaliserPosition(int32_t APosition, int32_t ACount)
{
    return APosition < 0 ? ACount + APosition : APosition;
}

// An end bound: 0 stands for the count (up to the end), a negative value counts from the end.
inline int32_t NormaliserFin(int32_t AApresFin, int32_t ACount)
{
    return AApresFin <= 0 ? ACount + AApresFin : AApresFin;
}

// Raises ERangeError (the run-time library's range-check message) unless AMin <= APosition <= AMax.
inline void VerifierPosition(int32_t APosition, int32_t AMin, int32_t AMax)
{
    if (APosition < AMin || APosition > AMax)
        throw ERangeError();
}

// The storage length after adding one element to a full storage of ACount elements: 8 for
// small lists, then half again (8, 12, 18, 27, 40, 60, 90, 135...).
inline int32_t CapaciteApresCroissance(int32_t ACount)
{
    return ACount <= 7 ? 8 : ACount + ACount / 2;
}

// Quicksort over positions ALo..AHi. AComparer(a, b) compares the elements at positions a and
// b; AEchanger(a, b) swaps them. The pivot is a position that follows its element through the
// swaps. The scans stay inside ALo..AHi, which a consistent comparison never leaves anyway,
// so a faulty comparison method cannot make them run off the storage.
template <class TComparer, class TEchanger>
void TriRapide(int32_t ALo, int32_t AHi, TComparer& AComparer, TEchanger& AEchanger)
{
    while (ALo < AHi) {
        int32_t i = ALo;
        int32_t j = AHi;
        int32_t p = ALo + (AHi - ALo) / 2;
        do {
            while (i < AHi && AComparer(i, p) < 0)
                ++i;
            while (j > ALo && AComparer(j, p) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    AEchanger(i, j);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (ALo < j)
            TriRapide(ALo, j, AComparer, AEchanger);
        ALo = i;
    }
}

// Forward iterator over a snapshot: MoveNext tests without advancing, GetCurrent answers the
// element and advances, so each step reads GetCurrent exactly once.
template <class T>
struct TIterateurFwdDyn
{
    TDynArray<T> FItems;
    int32_t FLimIndex = 0;
    int32_t FIndexCourant = 0;

    bool MoveNext() const { return FIndexCourant != FLimIndex; }
    const T& GetCurrent() { return FItems[FIndexCourant++]; }
};

// Range-for over an iterator of the MoveNext/GetCurrent protocol.
struct TFinBoucle
{};

template <class TEnum>
class TBoucle
{
public:
    explicit TBoucle(TEnum AEnum) : FEnum(std::move(AEnum)), FEncore(FEnum.MoveNext()) {}
    bool operator!=(TFinBoucle) const { return FEncore; }
    decltype(auto) operator*() { return FEnum.GetCurrent(); }
    TBoucle& operator++()
    {
        FEncore = FEnum.MoveNext();
        return *this;
    }

private:
    TEnum FEnum;
    bool FEncore;
};

// Reverse iterator over a snapshot: MoveNext steps back and answers whether an element is
// left; a range-for over it visits the elements from the last to the first.
template <class T>
struct TIterateurRevDyn
{
    TDynArray<T> FItems;
    int32_t FIndexCourant = 0;

    bool MoveNext()
    {
        if (FIndexCourant == 0)
            return false;
        --FIndexCourant;
        return true;
    }
    const T& GetCurrent() const { return FItems[FIndexCourant]; }
    TIterateurRevDyn GetEnumerator() const { return *this; }
    TBoucle<TIterateurRevDyn> begin() const { return TBoucle<TIterateurRevDyn>(GetEnumerator()); }
    TFinBoucle end() const { return {}; }
};

// The natural order and equality of numbers; EcritureIndexee: whether positions may be written.
template <class T, bool AEcritureIndexee>
struct TraitsListeNumerique
{
    static constexpr bool EcritureIndexee = AEcritureIndexee;
    static int Comparer(T X, T Y) { return X < Y ? -1 : (X > Y ? 1 : 0); }
    static bool Egal(T X, T Y) { return X == Y; }
};

// The order of references: their value as a signed integer of their own width (never
// truncated), so that two distinct references never compare equal; equality is identity.
template <class T, bool AEcritureIndexee>
struct TraitsListeReference
{
    static constexpr bool EcritureIndexee = AEcritureIndexee;
    static int Comparer(T X, T Y)
    {
        const auto x = reinterpret_cast<intptr_t>(X);
        const auto y = reinterpret_cast<intptr_t>(Y);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    static bool Egal(T X, T Y) { return X == Y; }
};

// TTraits gives the natural order (static int Comparer(const T&, const T&)), the equality
// (static bool Egal(const T&, const T&)) and whether positions may be written (EcritureIndexee).
template <class T, class TTraits>
class TypeListe
{
public:
    using TypeElement = T;
    using TypeTableau = TDynArray<T>;
    // Negative when X sorts before Y, 0 when equal, positive after; unassigned: natural order.
    using TypeMethodeComparaisonListe = std::function<int(const T& X, const T& Y)>;
    using TIterateurFwd = TIterateurFwdDyn<T>;
    using TIterateurRev = TIterateurRevDyn<T>;

    // Life and storage.
    void Init()
    {
        FCount = 0;
        FItems = TypeTableau();
    }
    void Clear() { FCount = 0; }
    void Grow(int32_t ALength)
    {
        FItems.SetLength(ALength);
        if (ALength < FCount)
            FCount = ALength;
    }
    TypeTableau Items() const { return TypeTableau(FItems.data(), FCount); }
    TypeTableau _ItemsByRef()
    {
        if (FItems.Length() != FCount)
            FItems.SetLength(FCount);
        return FItems;
    }
    void SetItems(TypeTableau ASource)
    {
        FItems = std::move(ASource);
        FItems.RendrePrive();
        FCount = FItems.Length();
    }

    int32_t Count() const { return FCount; }
    // The storage length (at least Count).
    int32_t Capacity() const { return FItems.Length(); }

    // Element access.
    const T& GetVal(int32_t N) const
    {
        VerifierPosition(N, 0, FCount - 1);
        return FItems[N];
    }
    const T& GetItem(int32_t N) const
    {
        N = NormaliserPosition(N, FCount);
        VerifierPosition(N, 0, FCount - 1);
        return FItems[N];
    }
    const T& operator[](int32_t N) const { return GetItem(N); }
    void SetItem(int32_t N, T X) requires TTraits::EcritureIndexee
    {
        N = NormaliserPosition(N, FCount);
        VerifierPosition(N, 0, FCount - 1);
        FItems.DonneesPrivees()[N] = std::move(X);
    }

    // Adding.
    void Append(T X)
    {
        PreparerAjout();
        FItems.DonneesPrivees()[FCount++] = std::move(X);
    }
    void Append(TOpenArray<T> AValeurs)
    {
        for (const T& x : AValeurs)
            Append(x);
    }
    void Append(const TypeListe& AListe)
    {
        const TypeListe source = AListe; // the list may be this one
        for (int32_t i = 0; i < source.FCount; ++i)
            Append(source.FItems[i]);
    }
    void Insert(int32_t APos, T X)
    {
        APos = NormaliserPosition(APos, FCount);
        VerifierPosition(APos, 0, FCount);
        PreparerAjout();
        T* donnees = FItems.DonneesPrivees();
        std::move_backward(donnees + APos, donnees + FCount, donnees + FCount + 1);
        donnees[APos] = std::move(X);
        ++FCount;
    }
    void Insert(int32_t APos, TOpenArray<T> AValeurs)
    {
        const TypeTableau source(AValeurs.data(), AValeurs.Length()); // the values may be ours
        InsererTableau(APos, source);
    }
    void Insert(int32_t APos, const TypeListe& AListe) { InsererTableau(APos, AListe.Items()); }
    void AddNoDup(TOpenArray<T> AValeurs)
    {
        TypeListe connus = *this;
        connus.SortInPlace(nullptr);
        TypeListe nouveaux;
        nouveaux.Assign(AValeurs);
        nouveaux.SortInPlace(nullptr);
        int32_t i = 0;
        for (int32_t k = 0; k < nouveaux.FCount; ++k) {
            const T& v = nouveaux.FItems[k];
            while (i < connus.FCount && TTraits::Comparer(connus.FItems[i], v) < 0)
                ++i;
            if (i == connus.FCount || !TTraits::Egal(connus.FItems[i], v))
                Append(v);
        }
    }

    // Moving and removing.
    void MovePos(int32_t APos1, int32_t APos2)
    {
        VerifierPosition(APos1, 0, FCount - 1);
        VerifierPosition(APos2, 0, FCount - 1);
        if (APos1 == APos2)
            return;
        T* donnees = FItems.DonneesPrivees();
        if (APos1 < APos2)
            std::rotate(donnees + APos1, donnees + APos1 + 1, donnees + APos2 + 1);
        else
            std::rotate(donnees + APos2, donnees + APos1, donnees + APos1 + 1);
    }
    T Delete(int32_t APos)
    {
        APos = NormaliserPosition(APos, FCount);
        VerifierPosition(APos, 0, FCount - 1);
        T* donnees = FItems.DonneesPrivees();
        T element = std::move(donnees[APos]);
        std::move(donnees + APos + 1, donnees + FCount, donnees + APos);
        donnees[--FCount] = T{};
        return element;
    }
    void Delete(int32_t ADebut, int32_t AApresFin)
    {
        ADebut = NormaliserPosition(ADebut, FCount);
        AApresFin = NormaliserFin(AApresFin, FCount);
        if (ADebut >= AApresFin)
            return;
        VerifierPosition(ADebut, 0, FCount);
        VerifierPosition(AApresFin, 0, FCount);
        T* donnees = FItems.DonneesPrivees();
        std::move(donnees + AApresFin, donnees + FCount, donnees + ADebut);
        ViderCases(FCount - (AApresFin - ADebut), FCount);
    }
    // The positions must be ascending and inside the list.
    void Delete(TOpenArray<int32_t> APositions)
    {
        if (APositions.empty())
            return;
        for (int32_t k = 0; k < APositions.Length(); ++k) {
            VerifierPosition(APositions[k], 0, FCount - 1);
            if (k > 0 && APositions[k] <= APositions[k - 1])
                throw ERangeError();
        }
        T* donnees = FItems.DonneesPrivees();
        int32_t attendu = 0;
        int32_t ecrit = 0;
        for (int32_t i = 0; i < FCount; ++i) {
            if (attendu < APositions.Length() && APositions[attendu] == i)
                ++attendu;
            else
                donnees[ecrit++] = std::move(donnees[i]);
        }
        ViderCases(ecrit, FCount);
    }
    int32_t RemoveOnce(const T& X, bool AFromEnd = false)
    {
        const int32_t position = AFromEnd ? LastIndexOf(X, 0) : IndexOf(X, 0);
        if (position >= 0)
            Delete(position);
        return position;
    }
    void RemoveEvery(TOpenArray<T> AValeurs, bool AFromEnd = false)
    {
        const TypeTableau valeurs(AValeurs.data(), AValeurs.Length()); // the values may be ours
        for (const T& x : valeurs)
            RemoveOnce(x, AFromEnd);
    }
    int32_t RemoveAll(const T& X)
    {
        if (!Contains(X))
            return 0;
        const T valeur = X; // X may be one of our elements
        T* donnees = FItems.DonneesPrivees();
        int32_t ecrit = 0;
        for (int32_t i = 0; i < FCount; ++i)
            if (!TTraits::Egal(donnees[i], valeur))
                donnees[ecrit++] = std::move(donnees[i]);
        const int32_t retires = FCount - ecrit;
        ViderCases(ecrit, FCount);
        return retires;
    }
    void Assign(TOpenArray<T> AValeurs)
    {
        const TypeTableau source(AValeurs.data(), AValeurs.Length()); // the values may be ours
        Init();
        Append(TOpenArray<T>(source));
    }
    void Assign(const TypeListe& AListe)
    {
        TypeTableau stockage = AListe.FItems;
        stockage.RendrePrive();
        FCount = AListe.FCount;
        FItems = std::move(stockage);
    }

    // Searching and comparing. An absent element answers -(Count + 1).
    int32_t IndexOf(const T& X, int32_t ADebut = 0) const
    {
        ADebut = NormaliserPosition(ADebut, FCount);
        VerifierPosition(ADebut, 0, INT32_MAX);
        for (int32_t i = ADebut; i < FCount; ++i)
            if (TTraits::Egal(FItems[i], X))
                return i;
        return -(FCount + 1);
    }
    int32_t LastIndexOf(const T& X, int32_t AApresFin = 0) const
    {
        AApresFin = NormaliserFin(AApresFin, FCount);
        VerifierPosition(AApresFin, INT32_MIN, FCount);
        for (int32_t i = AApresFin - 1; i >= 0; --i)
            if (TTraits::Egal(FItems[i], X))
                return i;
        return -(FCount + 1);
    }
    bool Contains(const T& X) const { return IndexOf(X, 0) >= 0; }
    bool Find(const T& X, int32_t& AIndex) const
    {
        AIndex = IndexOf(X, 0);
        return AIndex >= 0;
    }
    bool IsEqual(TOpenArray<T> AValeurs) const
    {
        if (AValeurs.Length() != FCount)
            return false;
        for (int32_t i = 0; i < FCount; ++i)
            if (!TTraits::Egal(FItems[i], AValeurs[i]))
                return false;
        return true;
    }
    friend bool operator==(const TypeListe& AListe1, const TypeListe& AListe2)
    {
        return AListe1.IsEqual(TOpenArray<T>(AListe2.FItems.data(), size_t(AListe2.FCount)));
    }
    friend TypeListe operator+(const TypeListe& AListe1, const TypeListe& AListe2)
    {
        TypeListe somme;
        somme.FItems = TypeTableau(AListe1.FCount + AListe2.FCount);
        T* donnees = somme.FItems.DonneesPrivees();
        std::copy_n(AListe1.FItems.data(), AListe1.FCount, donnees);
        std::copy_n(AListe2.FItems.data(), AListe2.FCount, donnees + AListe1.FCount);
        somme.FCount = AListe1.FCount + AListe2.FCount;
        return somme;
    }

    // Sorting (not stable).
    void SortInPlace(const TypeMethodeComparaisonListe& AComp)
    {
        if (FCount <= 1)
            return;
        T* donnees = FItems.DonneesPrivees();
        auto echanger = [donnees](int32_t a, int32_t b) { std::swap(donnees[a], donnees[b]); };
        AvecComparaison(AComp, [&](auto& comparer) {
            auto comparerPositions = [&](int32_t a, int32_t b) { return comparer(donnees[a], donnees[b]); };
            TriRapide(0, FCount - 1, comparerPositions, echanger);
        });
    }
    // The permutation that SortInPlace would apply; the list stays as it is.
    TIntegerDynArray GetSort(const TypeMethodeComparaisonListe& AComp) const
    {
        TIntegerDynArray permutation(FCount);
        if (FCount == 0)
            return permutation;
        int32_t* p = permutation.DonneesPrivees();
        for (int32_t i = 0; i < FCount; ++i)
            p[i] = i;
        const T* donnees = FItems.data();
        auto echanger = [p](int32_t a, int32_t b) { std::swap(p[a], p[b]); };
        AvecComparaison(AComp, [&](auto& comparer) {
            auto comparerPositions = [&](int32_t a, int32_t b) { return comparer(donnees[p[a]], donnees[p[b]]); };
            TriRapide(0, FCount - 1, comparerPositions, echanger);
        });
        return permutation;
    }
    // The list becomes the elements at the given positions, in that order.
    void ApplyIndex(TOpenArray<int32_t> APositions)
    {
        for (int32_t position : APositions)
            VerifierPosition(position, 0, FCount - 1);
        const TypeTableau ancien = FItems;
        const int32_t ancienCount = FCount;
        FCount = 0;
        for (int32_t position : APositions)
            Append(ancien[position]);
        if (FCount < ancienCount)
            ViderCases(FCount, ancienCount);
    }

    // Iteration over the elements present when the iterator is made.
    TIterateurFwd GetEnumerator() const { return TIterateurFwd{FItems, FCount, 0}; }
    TIterateurRev Rev() const { return TIterateurRev{FItems, FCount}; }
    TBoucle<TIterateurFwd> begin() const { return TBoucle<TIterateurFwd>(GetEnumerator()); }
    TFinBoucle end() const { return {}; }

    // The sorted sets build their algebra on this storage.
protected:
    // Before storing one element at FCount: grows a full storage, otherwise makes it private.
    void PreparerAjout()
    {
        if (FCount == FItems.Length())
            FItems.SetLength(CapaciteApresCroissance(FCount));
        else
            FItems.RendrePrive();
    }

    void InsererTableau(int32_t APos, const TypeTableau& ASource)
    {
        APos = NormaliserPosition(APos, FCount);
        VerifierPosition(APos, 0, FCount);
        const int32_t n = ASource.Length();
        FItems.RendrePrive();
        if (FItems.Length() < FCount + n) {
            ViderCases(FCount, FItems.Length());
            FItems.SetLength(FCount + n);
        }
        T* donnees = FItems.DonneesPrivees();
        std::move_backward(donnees + APos, donnees + FCount, donnees + FCount + n);
        std::copy_n(ASource.data(), n, donnees + APos);
        FCount += n;
    }

    // Clears the slots ADebut..AFin-1 and makes ADebut the count when it was inside them.
    void ViderCases(int32_t ADebut, int32_t AFin)
    {
        if (ADebut >= AFin)
            return;
        T* donnees = FItems.DonneesPrivees();
        std::fill(donnees + ADebut, donnees + AFin, T{});
        if (FCount > ADebut)
            FCount = ADebut;
    }

    // Runs AAction with the comparison to use: AComp, or the natural order when unassigned
    // (called directly, so that the usual sort pays no indirect call).
    template <class TAction>
    static void AvecComparaison(const TypeMethodeComparaisonListe& AComp, TAction&& AAction)
    {
        if (AComp) {
            auto comparer = [&AComp](const T& x, const T& y) { return AComp(x, y); };
            AAction(comparer);
        } else {
            auto comparer = [](const T& x, const T& y) { return TTraits::Comparer(x, y); };
            AAction(comparer);
        }
    }

    int32_t FCount = 0;
    TypeTableau FItems;
};

} // namespace orv
