/*
 * Sorts a raw array in place. The range is cut from left to right into ascending runs whose base
 * and length go on a stack; after each push the top runs are merged until their lengths are
 * balanced again, and a last pass merges what remains into one run. An instance lives for one sort
 * and holds what its merges share: the run stack, the buffer and the galloping threshold, which
 * each merge hands on to the next. Both runs are trimmed before a merge, and the two merge
 * directions rely on that trimming for their first and last moves.
 */
#pragma once
// A stable merge sort over an array of small values (article references, numbers) with a
// compare function: runs are found and made ascending, short ones extended by binary insertion,
// and merged with galloping when one side keeps winning. Short arrays (under 32 elements) are
// only insertion-sorted. The merge buffer lives in the sort's frame up to 256 elements.
//
// A compare function that is not a consistent order cannot make the sort leave the array: the
// merges count what is left on each side, and a side found empty when it cannot be raises
// an Exception.

#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace orv {

// The sort's own messages, for programmers: not translated.
namespace orv_tri {
inline QString MessageDebutApresFin()
{
    return QStringLiteral("fromIndex > toIndex");
}
inline QString MessageDebutNegatif()
{
    return QStringLiteral("fromIndex < 0");
}
inline QString MessageFinApresLongueur()
{
    return QStringLiteral("toIndex > arrayLen");
}
inline QString MessageContratViole()
{
    return QStringLiteral("Comparison method violates its general contract!");
}
} // namespace orv_tri

template <class T>
class TMergeSort
{
    // Elements travel by memcpy and memmove, with no constructor or destructor run, so a type that
    // owns a resource would end up with two owners or none.
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as raw values");

public:
    using TComparaison = int32_t (*)(void* AData, T A, T B);

    // The whole array; AHigh is its last position (its length - 1).
    static void Sort(T* ATableau, int32_t AHigh, TComparaison ACompare, void* AData)
    {
        SortRange(ATableau, AHigh, ACompare, AData, 0, AHigh + 1);
    }

    // Positions AFrom (included) to ATo (excluded).
    static void SortRange(T* ATableau, int32_t AHigh, TComparaison ACompare, void* AData, int32_t AFrom, int32_t ATo);

    static constexpr int32_t MinMerge = 32;
    static constexpr int32_t MinGallop = 7;
    static constexpr int32_t TailleTamponInitiale = 256;
    // PushRun does not test this bound. It holds because the lengths kept by MergeCollapse grow at
    // least like Fibonacci numbers towards the bottom of the stack, so int32_t positions run out
    // well before 85 entries.
    static constexpr int32_t TaillePile = 85;

private:
    TMergeSort(T* ATableau, TComparaison ACompare, void* AData) : a(ATableau), FCompare(ACompare), FData(AData) {}
    // FTampon may point into the object's own FTamponPile; a copied pointer would still refer to
    // the source object's array.
    TMergeSort(const TMergeSort&) = delete;
    TMergeSort& operator=(const TMergeSort&) = delete;

    // The sort looks at the sign alone: negative puts X before Y, and zero leaves equal elements
    // in their present order.
    int32_t Cmp(T X, T Y) const { return FCompare(FData, X, Y); }

    static void BinarySort(T* a, int32_t lo, int32_t hi, int32_t start, TComparaison c, void* d);
    static int32_t CountRunAndMakeAscending(T* a, int32_t lo, int32_t hi, TComparaison c, void* d);
    static int32_t MinRunLength(int32_t n);

    void PushRun(int32_t ABase, int32_t ALongueur)
    {
        FBaseRun[FNbRuns] = ABase;
        FLongueurRun[FNbRuns] = ALongueur;
        ++FNbRuns;
    }
    void MergeCollapse();
    void MergeForceCollapse();
    void MergeAt(int32_t i);
    int32_t GallopLeft(T key, const T* arr, int32_t base, int32_t len, int32_t hint) const;
    int32_t GallopRight(T key, const T* arr, int32_t base, int32_t len, int32_t hint) const;
    void MergeLo(int32_t base1, int32_t len1, int32_t base2, int32_t len2);
    void MergeHi(int32_t base1, int32_t len1, int32_t base2, int32_t len2);
    T* EnsureCapacity(int32_t AMinimum);

    // An offset doubled plus one, kept within AMax (the doubling cannot overflow).
    static int32_t Suivant(int32_t AOfs, int32_t AMax)
    {
        const int64_t suivant = (int64_t(AOfs) << 1) + 1;
        return suivant > AMax ? AMax : int32_t(suivant);
    }

    T* a;
    TComparaison FCompare;
    void* FData;
    // The number of consecutive wins after which a merge starts galloping. It outlives each merge,
    // so data that gallops well makes the next merge start sooner.
    int32_t FMinGallop = MinGallop;
    T FTamponPile[TailleTamponInitiale];
    std::unique_ptr<T[]> FTamponTas;
    // Designates either FTamponPile or the array held by FTamponTas; EnsureCapacity changes it
    // together with FTailleTampon.
    T* FTampon = FTamponPile;
    int32_t FTailleTampon = TailleTamponInitiale;
    int32_t FNbRuns = 0;
    int32_t FBaseRun[TaillePile];
    int32_t FLongueurRun[TaillePile];
};

template <class T>
void TMergeSort<T>::SortRange(T* ATableau, int32_t AHigh, TComparaison ACompare, void* AData, int32_t AFrom,
                              int32_t ATo)
{
    // The three tests precede any write, so a refused range leaves the array as it was. An empty
    // array has AHigh at -1: its range 0 to 0 passes them and returns just below.
    if (AFrom > ATo)
        throw Exception(orv_tri::MessageDebutApresFin());
    if (AFrom < 0)
        throw Exception(orv_tri::MessageDebutNegatif());
    if (ATo > AHigh + 1)
        throw Exception(orv_tri::MessageFinApresLongueur());

    int32_t lo = AFrom;
    int32_t restants = ATo - AFrom;
    if (restants < 2)
        return;
    if (restants < MinMerge) {
        const int32_t run = CountRunAndMakeAscending(ATableau, lo, ATo, ACompare, AData);
        BinarySort(ATableau, lo, ATo, lo + run, ACompare, AData);
        return;
    }

    TMergeSort tri(ATableau, ACompare, AData);
    const int32_t minRun = MinRunLength(restants);
    do {
        int32_t run = CountRunAndMakeAscending(ATableau, lo, ATo, ACompare, AData);
        // A natural run that is too short is extended to minRun, or to the end of the range: with
        // 20 elements left and minRun at 32, force is 20. The prefix already in order is passed
        // on, so it is not inserted again.
        if (run < minRun) {
            const int32_t force = restants <= minRun ? restants : minRun;
            BinarySort(ATableau, lo, lo + force, lo + run, ACompare, AData);
            run = force;
        }
        // The stack must be rebalanced before the next run is pushed, since both its capacity and
        // the cost of the merges depend on it.
        tri.PushRun(lo, run);
        tri.MergeCollapse();
        lo += run;
        restants -= run;
    } while (restants != 0);
    // MergeCollapse stops at a balanced stack, which may still hold several runs.
    tri.MergeForceCollapse();
}

// Inserts each element from start to hi - 1 into the sorted part that begins at lo. Comparisons
// grow with the logarithm of the length but moves do not, which is why it is kept for short
// stretches.
template <class T>
void TMergeSort<T>::BinarySort(T* a, int32_t lo, int32_t hi, int32_t start, TComparaison c, void* d)
{
    // A single element is sorted by itself, so insertion can begin with the second.
    if (start == lo)
        ++start;
    for (; start < hi; ++start) {
        const T pivot = a[start];
        int32_t left = lo;
        int32_t right = start;
        while (left < right) {
            // The sum is made unsigned because two large positions could exceed int32_t; it always
            // fits in uint32_t.
            const int32_t mid = int32_t((uint32_t(left) + uint32_t(right)) >> 1);
            // On a tie the search goes right, so pivot lands after its equals and the sort stays
            // stable.
            if (c(d, pivot, a[mid]) < 0)
                right = mid;
            else
                left = mid + 1;
        }
        // The two zones overlap, hence memmove. When pivot is already in place, start - left is 0
        // and nothing moves.
        std::memmove(static_cast<void*>(a + left + 1), a + left, sizeof(T) * size_t(start - left));
        a[left] = pivot;
    }
}

// Returns the length of the run that begins at lo, at least 1. The range must not be empty: a[lo]
// is taken as present without a test.
template <class T>
int32_t TMergeSort<T>::CountRunAndMakeAscending(T* a, int32_t lo, int32_t hi, TComparaison c, void* d)
{
    int32_t runHi = lo + 1;
    if (runHi == hi)
        return 1;
    // The first pair chooses the direction. For 5 3 3 1 the descent stops at the second 3, as
    // equal elements must not be swapped; the run is 5 3, turned into 3 5, and 2 is returned.
    if (c(d, a[runHi++], a[lo]) < 0) {
        // Strictly descending: reversed in place, which keeps the sort stable.
        while (runHi < hi && c(d, a[runHi], a[runHi - 1]) < 0)
            ++runHi;
        for (int32_t i = lo, j = runHi - 1; i < j; ++i, --j) {
            const T t = a[i];
            a[i] = a[j];
            a[j] = t;
        }
    } else {
        while (runHi < hi && c(d, a[runHi], a[runHi - 1]) >= 0)
            ++runHi;
    }
    return runHi - lo;
}

// Halves n until it is below 32 and adds 1 if any bit dropped was set. For 32 elements or more the
// result is from 16 to 32, chosen so that the number of runs is a power of two or slightly less.
// 1000 goes through 500, 250, 125 and 62 to 31; 125 drops a 1, so the result is 32, which makes 32
// runs.
template <class T>
int32_t TMergeSort<T>::MinRunLength(int32_t n)
{
    int32_t r = 0;
    while (n >= MinMerge) {
        r |= n & 1;
        n >>= 1;
    }
    return n + r;
}

// Keeps, from the top of the run stack down, each run longer than the two above it together
// and each run longer than the one above it, so that the stack stays logarithmic.
template <class T>
void TMergeSort<T>::MergeCollapse()
{
    while (FNbRuns > 1) {
        int32_t n = FNbRuns - 2;
        // Lengths 30, 20, 10 fail the first test, as 30 <= 20 + 10: the last two merge into 30,
        // then 30 and 30 fail the ordering test and merge into 60. The second test looks one run
        // deeper, because a merge at the top can break the rule below the runs just examined.
        if ((n > 0 && FLongueurRun[n - 1] <= FLongueurRun[n] + FLongueurRun[n + 1]) ||
            (n > 1 && FLongueurRun[n - 2] <= FLongueurRun[n] + FLongueurRun[n - 1])) {
            // The middle run joins the shorter of its two neighbours, which keeps merges even.
            // Merged runs stay adjacent in the array, as stability requires.
            if (FLongueurRun[n - 1] < FLongueurRun[n + 1])
                --n;
        } else if (FLongueurRun[n] > FLongueurRun[n + 1]) {
            break;
        }
        MergeAt(n);
    }
}

// Merges down to one run whatever the lengths, again joining the middle run to its shorter
// neighbour when three or more are left.
template <class T>
void TMergeSort<T>::MergeForceCollapse()
{
    while (FNbRuns > 1) {
        int32_t n = FNbRuns - 2;
        if (n > 0 && FLongueurRun[n - 1] < FLongueurRun[n + 1])
            --n;
        MergeAt(n);
    }
}

// Merges the runs at i and i + 1, where i is the second or third entry from the top. The stack is
// updated first with the full lengths, because the trimming below changes only local copies.
template <class T>
void TMergeSort<T>::MergeAt(int32_t i)
{
    int32_t base1 = FBaseRun[i];
    int32_t len1 = FLongueurRun[i];
    const int32_t base2 = FBaseRun[i + 1];
    int32_t len2 = FLongueurRun[i + 1];
    FLongueurRun[i] = len1 + len2;
    // With i third from the top, the top run takes the place of the one being absorbed.
    if (i == FNbRuns - 3) {
        FBaseRun[i + 1] = FBaseRun[i + 2];
        FLongueurRun[i + 1] = FLongueurRun[i + 2];
    }
    --FNbRuns;

    // Elements of the first run already in place before the second's first are skipped, and so
    // are elements of the second run after the first's last.
    const int32_t k = GallopRight(a[base2], a, base1, len1, 0);
    base1 += k;
    len1 -= k;
    // The whole first run is at or below the second's first element, so the two are already in
    // order.
    if (len1 == 0)
        return;
    len2 = GallopLeft(a[base1 + len1 - 1], a, base2, len2, len2 - 1);
    if (len2 == 0)
        return;
    // After trimming, the second run's first element is below all of the first run, and the first
    // run's last is above all of the second. The shorter side goes to the buffer, which therefore
    // needs at most half of the sorted range.
    if (len1 <= len2)
        MergeLo(base1, len1, base2, len2);
    else
        MergeHi(base1, len1, base2, len2);
}

// The position in arr[base, base + len) where key goes, before any equal element.
template <class T>
int32_t TMergeSort<T>::GallopLeft(T key, const T* arr, int32_t base, int32_t len, int32_t hint) const
{
    // len must be positive and hint within 0 to len - 1. Probes move away from hint at offsets 1,
    // 3, 7, 15 until key is bracketed, then a binary search ends the work. With hint 0 and key
    // belonging at 5, probes at 1 and 3 are below key and 7 is not, so positions 4 to 6 are
    // searched.
    int32_t lastOfs = 0;
    int32_t ofs = 1;
    if (Cmp(key, arr[base + hint]) > 0) {
        const int32_t maxOfs = len - hint;
        while (ofs < maxOfs && Cmp(key, arr[base + hint + ofs]) > 0) {
            lastOfs = ofs;
            ofs = Suivant(ofs, maxOfs);
        }
        if (ofs > maxOfs)
            ofs = maxOfs;
        lastOfs += hint;
        ofs += hint;
    } else {
        const int32_t maxOfs = hint + 1;
        while (ofs < maxOfs && Cmp(key, arr[base + hint - ofs]) <= 0) {
            lastOfs = ofs;
            ofs = Suivant(ofs, maxOfs);
        }
        if (ofs > maxOfs)
            ofs = maxOfs;
        // Going left, the bounds swap roles: the farther offset becomes the lower one. It may be
        // -1 when even the first element is not below key, and the increment that follows brings
        // it to 0.
        const int32_t t = lastOfs;
        lastOfs = hint - ofs;
        ofs = hint - t;
    }
    ++lastOfs;
    while (lastOfs < ofs) {
        const int32_t m = lastOfs + ((ofs - lastOfs) >> 1);
        if (Cmp(key, arr[base + m]) > 0)
            lastOfs = m + 1;
        else
            ofs = m;
    }
    return ofs;
}

// The position in arr[base, base + len) where key goes, after any equal element.
template <class T>
int32_t TMergeSort<T>::GallopRight(T key, const T* arr, int32_t base, int32_t len, int32_t hint) const
{
    // Same bracketing as GallopLeft with ties sent the other way: the element at lastOfs is at or
    // below key and the one at ofs is above it, so key lands past its equals.
    int32_t ofs = 1;
    int32_t lastOfs = 0;
    if (Cmp(key, arr[base + hint]) < 0) {
        const int32_t maxOfs = hint + 1;
        while (ofs < maxOfs && Cmp(key, arr[base + hint - ofs]) < 0) {
            lastOfs = ofs;
            ofs = Suivant(ofs, maxOfs);
        }
        if (ofs > maxOfs)
            ofs = maxOfs;
        const int32_t t = lastOfs;
        lastOfs = hint - ofs;
        ofs = hint - t;
    } else {
        const int32_t maxOfs = len - hint;
        while (ofs < maxOfs && Cmp(key, arr[base + hint + ofs]) >= 0) {
            lastOfs = ofs;
            ofs = Suivant(ofs, maxOfs);
        }
        if (ofs > maxOfs)
            ofs = maxOfs;
        lastOfs += hint;
        ofs += hint;
    }
    ++lastOfs;
    while (lastOfs < ofs) {
        const int32_t m = lastOfs + ((ofs - lastOfs) >> 1);
        if (Cmp(key, arr[base + m]) < 0)
            ofs = m;
        else
            lastOfs = m + 1;
    }
    return ofs;
}

// Merges two adjacent runs, the first (copied to the buffer) not longer than the second.
template <class T>
void TMergeSort<T>::MergeLo(int32_t base1, int32_t len1, int32_t base2, int32_t len2)
{
    // Run 1 is saved first because writing starts at its place. From then on dest trails cursor2
    // by exactly len1 elements, so no unread element of run 2 is overwritten.
    T* tmp = EnsureCapacity(len1);
    std::memcpy(static_cast<void*>(tmp), a + base1, sizeof(T) * size_t(len1));
    int32_t cursor1 = 0;
    int32_t cursor2 = base2;
    int32_t dest = base1;

    // Needs no comparison: trimming left run 2's first element below all of run 1.
    a[dest++] = a[cursor2++];
    if (--len2 == 0) {
        std::memcpy(static_cast<void*>(a + dest), tmp + cursor1, sizeof(T) * size_t(len1));
        return;
    }
    // The one element left of run 1 is its last, above all of run 2, so the rest of run 2 slides
    // left and that element closes the merge.
    if (len1 == 1) {
        std::memmove(static_cast<void*>(a + dest), a + cursor2, sizeof(T) * size_t(len2));
        a[dest + len2] = tmp[cursor1];
        return;
    }

    int32_t minGallop = FMinGallop;
    for (bool fini = false; !fini;) {
        int32_t count1 = 0;
        int32_t count2 = 0;
        // One element at a time until one run wins often enough.
        do {
            // A tie takes from run 1, which came first in the array; this keeps the merge stable.
            if (Cmp(a[cursor2], tmp[cursor1]) < 0) {
                a[dest++] = a[cursor2++];
                ++count2;
                count1 = 0;
                if (--len2 == 0) {
                    fini = true;
                    break;
                }
            } else {
                a[dest++] = tmp[cursor1++];
                ++count1;
                count2 = 0;
                if (--len1 == 1) {
                    fini = true;
                    break;
                }
            }
        } while ((count1 | count2) < minGallop);
        if (fini)
            break;
        // Galloping until it pays off no more.
        do {
            // Run 1 elements equal to run 2's next one are included in the block, so they stay
            // ahead of it.
            count1 = GallopRight(a[cursor2], tmp, cursor1, len1, 0);
            if (count1 != 0) {
                std::memcpy(static_cast<void*>(a + dest), tmp + cursor1, sizeof(T) * size_t(count1));
                dest += count1;
                cursor1 += count1;
                len1 -= count1;
                // The count may reach 0 only if the compare function contradicts the trimming,
                // which found run 1's last element above all of run 2. The end of the method tells
                // the two cases apart.
                if (len1 <= 1) {
                    fini = true;
                    break;
                }
            }
            a[dest++] = a[cursor2++];
            if (--len2 == 0) {
                fini = true;
                break;
            }
            // Stops before equal elements, so run 1's next element goes ahead of its equals in run
            // 2.
            count2 = GallopLeft(tmp[cursor1], a, cursor2, len2, 0);
            if (count2 != 0) {
                std::memmove(static_cast<void*>(a + dest), a + cursor2, sizeof(T) * size_t(count2));
                dest += count2;
                cursor2 += count2;
                len2 -= count2;
                if (len2 == 0) {
                    fini = true;
                    break;
                }
            }
            a[dest++] = tmp[cursor1++];
            if (--len1 == 1) {
                fini = true;
                break;
            }
            // Each full round lowers the threshold by 1 and leaving the gallop adds 2: from 7,
            // three rounds give 4 then 6, while a single round gives 6 then 8.
            --minGallop;
        } while (count1 >= MinGallop || count2 >= MinGallop);
        if (fini)
            break;
        if (minGallop < 0)
            minGallop = 0;
        minGallop += 2;
    }
    FMinGallop = minGallop < 1 ? 1 : minGallop;

    if (len1 == 1) {
        std::memmove(static_cast<void*>(a + dest), a + cursor2, sizeof(T) * size_t(len2));
        a[dest + len2] = tmp[cursor1];
    } else if (len1 == 0) {
        throw Exception(orv_tri::MessageContratViole());
    } else {
        std::memcpy(static_cast<void*>(a + dest), tmp + cursor1, sizeof(T) * size_t(len1));
    }
}

// Merges two adjacent runs from the end, the second (copied to the buffer) shorter.
template <class T>
void TMergeSort<T>::MergeHi(int32_t base1, int32_t len1, int32_t base2, int32_t len2)
{
    // Mirror of MergeLo, filling from the right: run 2 is saved, and dest stays len2 positions
    // ahead of cursor1, so unread elements of run 1 are not overwritten.
    T* tmp = EnsureCapacity(len2);
    std::memcpy(static_cast<void*>(tmp), a + base2, sizeof(T) * size_t(len2));
    int32_t cursor1 = base1 + len1 - 1;
    int32_t cursor2 = len2 - 1;
    int32_t dest = base2 + len2 - 1;

    a[dest--] = a[cursor1--];
    if (--len1 == 0) {
        std::memcpy(static_cast<void*>(a + dest - (len2 - 1)), tmp, sizeof(T) * size_t(len2));
        return;
    }
    // The remaining element is run 2's first, below all of run 1: the rest of run 1 slides right
    // by one and it takes the freed place.
    if (len2 == 1) {
        dest -= len1;
        cursor1 -= len1;
        std::memmove(static_cast<void*>(a + dest + 1), a + cursor1 + 1, sizeof(T) * size_t(len1));
        a[dest] = tmp[cursor2];
        return;
    }

    int32_t minGallop = FMinGallop;
    for (bool fini = false; !fini;) {
        int32_t count1 = 0;
        int32_t count2 = 0;
        do {
            // Writing from the right, a tie places run 2's element first, which leaves its equal
            // from run 1 before it.
            if (Cmp(tmp[cursor2], a[cursor1]) < 0) {
                a[dest--] = a[cursor1--];
                ++count1;
                count2 = 0;
                if (--len1 == 0) {
                    fini = true;
                    break;
                }
            } else {
                a[dest--] = tmp[cursor2--];
                ++count2;
                count1 = 0;
                if (--len2 == 1) {
                    fini = true;
                    break;
                }
            }
        } while ((count1 | count2) < minGallop);
        if (fini)
            break;
        do {
            // GallopRight gives a position, so subtracting it from len1 counts the elements of run
            // 1 strictly above run 2's current one. The hint is the last position, as the merge
            // moves leftwards.
            count1 = len1 - GallopRight(tmp[cursor2], a, base1, len1, len1 - 1);
            if (count1 != 0) {
                dest -= count1;
                cursor1 -= count1;
                len1 -= count1;
                std::memmove(static_cast<void*>(a + dest + 1), a + cursor1 + 1, sizeof(T) * size_t(count1));
                if (len1 == 0) {
                    fini = true;
                    break;
                }
            }
            a[dest--] = tmp[cursor2--];
            if (--len2 == 1) {
                fini = true;
                break;
            }
            // Counts the buffered elements at or above run 1's current one; equals are included,
            // as they belong to its right.
            count2 = len2 - GallopLeft(a[cursor1], tmp, 0, len2, len2 - 1);
            if (count2 != 0) {
                dest -= count2;
                cursor2 -= count2;
                len2 -= count2;
                std::memcpy(static_cast<void*>(a + dest + 1), tmp + cursor2 + 1, sizeof(T) * size_t(count2));
                if (len2 <= 1) {
                    fini = true;
                    break;
                }
            }
            a[dest--] = a[cursor1--];
            if (--len1 == 0) {
                fini = true;
                break;
            }
            --minGallop;
        } while (count1 >= MinGallop || count2 >= MinGallop);
        if (fini)
            break;
        if (minGallop < 0)
            minGallop = 0;
        minGallop += 2;
    }
    FMinGallop = minGallop < 1 ? 1 : minGallop;

    if (len2 == 1) {
        dest -= len1;
        cursor1 -= len1;
        std::memmove(static_cast<void*>(a + dest + 1), a + cursor1 + 1, sizeof(T) * size_t(len1));
        a[dest] = tmp[cursor2];
    } else if (len2 == 0) {
        throw Exception(orv_tri::MessageContratViole());
    } else {
        std::memcpy(static_cast<void*>(a + dest - (len2 - 1)), tmp, sizeof(T) * size_t(len2));
    }
}

// The buffer, replaced by one of the next power of two at or above the need when too small.
template <class T>
T* TMergeSort<T>::EnsureCapacity(int32_t AMinimum)
{
    // Earlier contents are not carried over, since each merge fills the buffer afresh. A need of
    // 300 exceeds 256 and gives 512, which spares a new allocation for slightly larger merges.
    if (FTailleTampon < AMinimum) {
        int64_t taille = 1;
        while (taille < AMinimum)
            taille <<= 1;
        const int32_t nouvelle = taille > INT32_MAX ? AMinimum : int32_t(taille);
        FTamponTas.reset(new T[size_t(nouvelle)]);
        FTampon = FTamponTas.get();
        FTailleTampon = nouvelle;
    }
    return FTampon;
}

} // namespace orv
