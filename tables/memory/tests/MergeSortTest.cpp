#include "tables/memory/MergeSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace orv {

namespace {

// Values carry a key in their high half and their original position in the low half; only
// the key is compared, so the positions show whether equal keys kept their order.
uint32_t Cle(uint32_t AValeur)
{
    return AValeur >> 16;
}

int32_t ComparerCles(void*, uint32_t A, uint32_t B)
{
    return Cle(A) < Cle(B) ? -1 : (Cle(A) > Cle(B) ? 1 : 0);
}

std::vector<uint32_t> Construire(const std::vector<uint32_t>& ACles)
{
    std::vector<uint32_t> valeurs(ACles.size());
    for (size_t i = 0; i < ACles.size(); ++i)
        valeurs[i] = (ACles[i] << 16) | uint32_t(i);
    return valeurs;
}

void VerifierCommeStableSort(std::vector<uint32_t> AValeurs)
{
    std::vector<uint32_t> attendu = AValeurs;
    std::stable_sort(attendu.begin(), attendu.end(), [](uint32_t A, uint32_t B) { return Cle(A) < Cle(B); });
    TMergeSort<uint32_t>::Sort(AValeurs.data(), int32_t(AValeurs.size()) - 1, &ComparerCles, nullptr);
    ASSERT_EQ(AValeurs, attendu) << "size " << AValeurs.size();
}

enum class Motif { Aleatoire, PeuDeCles, Croissant, Decroissant, DentsDeScie, PresqueTrie };

std::vector<uint32_t> Cles(Motif AMotif, size_t ATaille, std::mt19937& AAleatoire)
{
    std::vector<uint32_t> cles(ATaille);
    for (size_t i = 0; i < ATaille; ++i) {
        switch (AMotif) {
        case Motif::Aleatoire: cles[i] = AAleatoire() % 60000; break;
        case Motif::PeuDeCles: cles[i] = AAleatoire() % 4; break;
        case Motif::Croissant: cles[i] = uint32_t(i / 3); break;
        case Motif::Decroissant: cles[i] = uint32_t((ATaille - i) / 2); break;
        case Motif::DentsDeScie: cles[i] = uint32_t(i % 97); break;
        case Motif::PresqueTrie: cles[i] = uint32_t(i); break;
        }
    }
    if (AMotif == Motif::PresqueTrie)
        for (size_t n = 0; n < ATaille / 50 + 1 && ATaille > 1; ++n)
            std::swap(cles[AAleatoire() % ATaille], cles[AAleatoire() % ATaille]);
    return cles;
}

} // namespace

// Short arrays take the insertion path, longer ones the run-merging path (with galloping on
// the ordered motifs and heap buffers past 256 elements): both give std::stable_sort's order.
TEST(MergeSort, GivesTheOrderOfAStableSort)
{
    std::mt19937 aleatoire(31032);
    const size_t tailles[] = {0, 1, 2, 3, 7, 31, 32, 33, 63, 64, 65, 200, 257, 1000, 4099, 30000};
    for (Motif motif : {Motif::Aleatoire, Motif::PeuDeCles, Motif::Croissant, Motif::Decroissant, Motif::DentsDeScie,
                        Motif::PresqueTrie})
        for (size_t taille : tailles) {
            VerifierCommeStableSort(Construire(Cles(motif, taille, aleatoire)));
            if (HasFatalFailure()) {
                FAIL() << "motif " << int(motif);
            }
        }
    for (int essai = 0; essai < 300; ++essai)
        VerifierCommeStableSort(Construire(Cles(Motif::PeuDeCles, aleatoire() % 700, aleatoire)));
}

TEST(MergeSort, StrictlyDescendingRunsAreReversedKeepingEqualKeysInOrder)
{
    // 31 elements (insertion path) and 32 (merging path): a descending run of distinct keys
    // followed by equal keys.
    for (size_t taille : {31u, 32u}) {
        std::vector<uint32_t> cles;
        for (size_t i = 0; i < taille; ++i)
            cles.push_back(i < taille / 2 ? uint32_t(taille - i) : 5u);
        VerifierCommeStableSort(Construire(cles));
    }
}

TEST(MergeSort, SortsARangeOnlyAndChecksItsBounds)
{
    std::vector<uint32_t> valeurs = Construire({9, 8, 7, 6, 5, 4});
    TMergeSort<uint32_t>::SortRange(valeurs.data(), 5, &ComparerCles, nullptr, 1, 4);
    std::vector<uint32_t> cles;
    for (uint32_t v : valeurs)
        cles.push_back(Cle(v));
    EXPECT_EQ(cles, (std::vector<uint32_t>{9, 6, 7, 8, 5, 4}));

    struct Cas
    {
        int32_t De, A;
        const char* Message;
    } cas[] = {{3, 2, "fromIndex > toIndex"}, {-1, 2, "fromIndex < 0"}, {0, 7, "toIndex > arrayLen"}};
    for (const Cas& c : cas) {
        try {
            TMergeSort<uint32_t>::SortRange(valeurs.data(), 5, &ComparerCles, nullptr, c.De, c.A);
            ADD_FAILURE() << c.Message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
    }
}

// A compare function that answers at random is no order: the sort either finishes or raises
// the contract exception, and never leaves the array (the sanitizers watch).
TEST(MergeSort, ABrokenCompareFunctionRaisesTheContractException)
{
    std::mt19937 aleatoire(77);
    int levees = 0;
    for (int essai = 0; essai < 200; ++essai) {
        std::vector<uint32_t> valeurs = Construire(Cles(Motif::Aleatoire, 3000, aleatoire));
        const auto hasard = [](void* AAleatoire, uint32_t, uint32_t) -> int32_t {
            return int32_t((*static_cast<std::mt19937*>(AAleatoire))() % 3) - 1;
        };
        try {
            TMergeSort<uint32_t>::Sort(valeurs.data(), int32_t(valeurs.size()) - 1, hasard, &aleatoire);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Comparison method violates its general contract!"));
            ++levees;
        }
    }
    EXPECT_GT(levees, 0);
}

} // namespace orv
