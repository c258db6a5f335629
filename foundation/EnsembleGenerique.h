#pragma once
// Sorted sets: the typed lists' storage (a count and a copy-on-write array whose length is the
// capacity) holding distinct elements in strictly ascending natural order, searched by
// dichotomy. The set algebra merges the ascending arrays in one pass; each operation sizes its
// result's storage as the set algebra of the system always did (sum, left count or larger
// count), so that the capacities observed are the same.

#include "foundation/ListeGenerique.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace orv {

template <class T, class TTraits>
class TypeEnsemble : private TypeListe<T, TTraits>
{
    using Base = TypeListe<T, TTraits>;

public:
    using typename Base::TIterateurFwd;
    using typename Base::TIterateurRev;
    using typename Base::TypeElement;
    using typename Base::TypeTableau;
    // True keeps the element; unassigned keeps every element.
    using TypeMethodeFiltre = std::function<bool(const T& X)>;

    using Base::_ItemsByRef;
    using Base::begin;
    using Base::Capacity;
    using Base::Clear;
    using Base::Count;
    using Base::end;
    using Base::GetEnumerator;
    using Base::GetItem;
    using Base::GetVal;
    using Base::Grow;
    using Base::Init;
    using Base::IsEqual;
    using Base::Items;
    using Base::operator[];
    using Base::Rev;

    // Searches positions ABorneInf..Count-1: True with X's position, or False with the position
    // where X would be inserted.
    bool Dichotomy(const T& X, int32_t& AOuInserer, int32_t ABorneInf = 0) const
    {
        ABorneInf = NormaliserPosition(ABorneInf, this->FCount);
        VerifierPosition(ABorneInf, 0, this->FCount);
        return Chercher(this->FItems.data(), this->FCount, X, AOuInserer, ABorneInf);
    }
    bool FindPos(const T& X, int32_t& APos) const { return Dichotomy(X, APos, 0); }
    bool Contains(const T& X) const
    {
        int32_t position;
        return this->FCount != 0 && Dichotomy(X, position, 0);
    }

    // False when X was already there. An element above the last one is appended without a
    // search, so that a set built from ascending values costs linear time.
    bool Add(const T& X)
    {
        if (this->FCount == 0 || TTraits::Comparer(this->FItems[this->FCount - 1], X) < 0) {
            Base::Append(X);
            return true;
        }
        int32_t position;
        if (Dichotomy(X, position, 0))
            return false;
        Base::Insert(position, X);
        return true;
    }
    // Union in place; answers the number of elements added.
    int32_t Add(const TypeEnsemble& AListe)
    {
        const int32_t avant = this->FCount;
        *this = *this + AListe;
        return this->FCount - avant;
    }
    void Add(TOpenArray<T> AValeurs) { Add(DepuisTableau(AValeurs)); }
    void AddNotSorted(TOpenArray<T> AValeurs)
    {
        const TypeTableau source(AValeurs.data(), AValeurs.Length()); // the values may be ours
        for (const T& x : source)
            Add(x);
    }
    // The set of the values, sorted and without duplicates; the storage is the array's length.
    void Assign(TOpenArray<T> AValeurs)
    {
        const TypeTableau source(AValeurs.data(), AValeurs.Length()); // the values may be ours
        this->FCount = 0;
        this->FItems.SetLength(source.Length());
        for (const T& x : source)
            Add(x);
    }

    // False when X was absent.
    bool Remove(const T& X)
    {
        int32_t position;
        if (this->FCount == 0 || !Dichotomy(X, position, 0))
            return false;
        Base::Delete(position);
        return true;
    }
    void Remove(TOpenArray<T> AValeurs) { *this = *this - DepuisTableau(AValeurs); }
    // Answers the number of elements removed.
    int32_t Remove(const TypeEnsemble& AListe)
    {
        const int32_t avant = this->FCount;
        *this = *this - AListe;
        return avant - this->FCount;
    }
    void Intersect(const TypeEnsemble& AListe) { *this = *this * AListe; }
    void Intersect(TOpenArray<T> AValeurs) { *this = *this * DepuisTableau(AValeurs); }
    // True when the two sets share an element.
    bool Intersects(const TypeEnsemble& AListe) const
    {
        bool commun = false;
        Parcourir(*this, AListe, [&](const T* a, const T* b) { commun = commun || (a && b); });
        return commun;
    }
    bool Intersects(TOpenArray<T> AValeurs) const
    {
        return std::any_of(AValeurs.begin(), AValeurs.end(), [this](const T& x) { return Contains(x); });
    }

    T Delete(int32_t APos) { return Base::Delete(APos); }
    void Delete(int32_t ADebut, int32_t AApresFin) { Base::Delete(ADebut, AApresFin); }

    // The elements that AFiltre keeps, in order (positions ADebut..AApresFin-1, normalised).
    TypeTableau GetItems(const TypeMethodeFiltre& AFiltre = nullptr) const { return GetItems(0, 0, AFiltre); }
    TypeTableau GetItems(int32_t ADebut, int32_t AApresFin, const TypeMethodeFiltre& AFiltre = nullptr) const
    {
        ADebut = NormaliserPosition(ADebut, this->FCount);
        AApresFin = NormaliserFin(AApresFin, this->FCount);
        if (ADebut >= AApresFin)
            return TypeTableau();
        VerifierPosition(ADebut, 0, this->FCount);
        VerifierPosition(AApresFin, 0, this->FCount);
        std::vector<T> gardes;
        for (int32_t i = ADebut; i < AApresFin; ++i)
            if (!AFiltre || AFiltre(this->FItems[i]))
                gardes.push_back(this->FItems[i]);
        return TypeTableau(gardes.data(), int32_t(gardes.size()));
    }
    TypeEnsemble Extract(const TypeMethodeFiltre& AFiltre = nullptr) const { return Extract(0, 0, AFiltre); }
    TypeEnsemble Extract(int32_t ADebut, int32_t AApresFin, const TypeMethodeFiltre& AFiltre = nullptr) const
    {
        TypeEnsemble resultat;
        resultat.FItems = GetItems(ADebut, AApresFin, AFiltre);
        resultat.FCount = resultat.FItems.Length();
        return resultat;
    }

    // The difference of the counts when they differ, otherwise -1 or 1 at the first position
    // whose elements differ, 0 when all are equal.
    static int32_t CompareTotal(const TypeEnsemble& AEns1, const TypeEnsemble& AEns2)
    {
        if (AEns1.FCount != AEns2.FCount)
            return AEns1.FCount - AEns2.FCount;
        for (int32_t i = 0; i < AEns1.FCount; ++i)
            if (const int c = TTraits::Comparer(AEns1.FItems[i], AEns2.FItems[i]); c != 0)
                return c < 0 ? -1 : 1;
        return 0;
    }

    friend bool operator==(const TypeEnsemble& A1, const TypeEnsemble& A2)
    {
        return A1.IsEqual(TOpenArray<T>(A2.FItems.data(), size_t(A2.FCount)));
    }
    // Subset tests.
    friend bool operator<=(const TypeEnsemble& A1, const TypeEnsemble& A2) { return EstInclus(A1, A2); }
    friend bool operator<(const TypeEnsemble& A1, const TypeEnsemble& A2)
    {
        return A1.FCount < A2.FCount && EstInclus(A1, A2);
    }
    friend bool operator>=(const TypeEnsemble& A1, const TypeEnsemble& A2) { return EstInclus(A2, A1); }
    friend bool operator>(const TypeEnsemble& A1, const TypeEnsemble& A2)
    {
        return A2.FCount < A1.FCount && EstInclus(A2, A1);
    }

    // Union.
    friend TypeEnsemble operator+(const TypeEnsemble& A1, const TypeEnsemble& A2)
    {
        return Fusionner(A1, A2, A1.FCount + A2.FCount, true, true, true);
    }
    // The elements of A1 that A2 lacks.
    friend TypeEnsemble operator-(const TypeEnsemble& A1, const TypeEnsemble& A2)
    {
        TypeEnsemble resultat;
        T* sortie = resultat.Preparer(A1.FCount);
        int32_t position = 0;
        for (int32_t i = 0; i < A1.FCount; ++i) {
            // Both arrays ascend: each search starts where the previous one ended.
            if (!Chercher(A2.FItems.data(), A2.FCount, A1.FItems[i], position, position))
                sortie[resultat.FCount++] = A1.FItems[i];
        }
        return resultat;
    }
    // Intersection.
    friend TypeEnsemble operator*(const TypeEnsemble& A1, const TypeEnsemble& A2)
    {
        return Fusionner(A1, A2, std::max(A1.FCount, A2.FCount), false, false, true);
    }
    // The elements that are in exactly one of the two sets.
    friend TypeEnsemble operator^(const TypeEnsemble& A1, const TypeEnsemble& A2)
    {
        return Fusionner(A1, A2, A1.FCount + A2.FCount, true, true, false);
    }

private:
    static bool Chercher(const T* AElements, int32_t ACount, const T& X, int32_t& AOuInserer, int32_t ABorneInf)
    {
        int32_t lo = ABorneInf;
        int32_t hi = ACount - 1;
        while (lo <= hi) {
            const int32_t milieu = lo + (hi - lo) / 2;
            const int c = TTraits::Comparer(AElements[milieu], X);
            if (c < 0) {
                lo = milieu + 1;
            } else if (c == 0) {
                AOuInserer = milieu;
                return true;
            } else {
                hi = milieu - 1;
            }
        }
        AOuInserer = lo;
        return false;
    }

    static bool EstInclus(const TypeEnsemble& A1, const TypeEnsemble& A2)
    {
        if (A2.FCount < A1.FCount)
            return false;
        int32_t position = 0;
        for (int32_t i = 0; i < A1.FCount; ++i)
            if (!Chercher(A2.FItems.data(), A2.FCount, A1.FItems[i], position, position))
                return false;
        return true;
    }

    static TypeEnsemble DepuisTableau(TOpenArray<T> AValeurs)
    {
        TypeEnsemble ensemble;
        ensemble.Assign(AValeurs);
        return ensemble;
    }

    // A new storage of ACapacite elements, the count 0.
    T* Preparer(int32_t ACapacite)
    {
        this->FCount = 0;
        this->FItems = TypeTableau(ACapacite);
        return ACapacite > 0 ? this->FItems.DonneesPrivees() : nullptr;
    }

    // Walks both ascending arrays together: calls AAction(a, nullptr) for an element only in
    // A1, (nullptr, b) for one only in A2, and (a, b) for an element in both.
    template <class F>
    static void Parcourir(const TypeEnsemble& A1, const TypeEnsemble& A2, F&& AAction)
    {
        const T* a = A1.FItems.data();
        const T* b = A2.FItems.data();
        int32_t i = 0;
        int32_t j = 0;
        while (i < A1.FCount && j < A2.FCount) {
            const int c = TTraits::Comparer(a[i], b[j]);
            if (c < 0) {
                AAction(&a[i++], static_cast<const T*>(nullptr));
            } else if (c > 0) {
                AAction(static_cast<const T*>(nullptr), &b[j++]);
            } else {
                AAction(&a[i++], &b[j++]);
            }
        }
        for (; i < A1.FCount; ++i)
            AAction(&a[i], static_cast<const T*>(nullptr));
        for (; j < A2.FCount; ++j)
            AAction(static_cast<const T*>(nullptr), &b[j]);
    }

    // The merge of A1 and A2 into a storage of ACapacite, keeping the elements only in A1, only
    // in A2 and in both as the flags say.
    static TypeEnsemble Fusionner(const TypeEnsemble& A1, const TypeEnsemble& A2, int32_t ACapacite, bool ASeulA1,
                                  bool ASeulA2, bool ACommuns)
    {
        TypeEnsemble resultat;
        T* sortie = resultat.Preparer(ACapacite);
        int32_t& n = resultat.FCount;
        Parcourir(A1, A2, [&](const T* a, const T* b) {
            if (a && b) {
                if (ACommuns)
                    sortie[n++] = *a;
            } else if (a) {
                if (ASeulA1)
                    sortie[n++] = *a;
            } else if (ASeulA2) {
                sortie[n++] = *b;
            }
        });
        return resultat;
    }
};

} // namespace orv
