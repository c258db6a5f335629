#include "platform/rtl/GrandsBlocs.h"
#include "tests/support/MemoireEssai.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace orv {

namespace {

constexpr size_t PageTest = 4096;

// The whole pages of [ADebut, ADebut + ATaille) that are mapped, and of those, resident.
struct TPages
{
    size_t Mappees = 0;
    size_t Residentes = 0;
};
TPages PagesDe(const void* ADebut, size_t ATaille)
{
    TPages pages;
    unsigned char etat = 0;
    for (size_t decalage = 0; decalage < ATaille; decalage += PageTest) {
        void* page = static_cast<uint8_t*>(const_cast<void*>(ADebut)) + decalage;
        if (::mincore(page, PageTest, &etat) == 0) {
            ++pages.Mappees;
            pages.Residentes += etat & 1;
        } else if (errno != ENOMEM) {
            ADD_FAILURE() << "mincore: " << std::strerror(errno);
        }
    }
    return pages;
}

} // namespace

// Each size around the threshold and the huge page: a block is writable to its last byte and
// given back by the way it came; a mapped one starts on a huge page and holds zeros.
TEST(GrandsBlocs, EachSizeIsWholeAndAlignedWhenMapped)
{
    constexpr size_t Mio = size_t(1) << 20;
    const size_t tailles[] = {1, 4096, SeuilGrandBloc - 1, SeuilGrandBloc, 2 * Mio, 2 * Mio + 1, 5 * Mio + 123};
    for (const size_t taille : tailles) {
        SCOPED_TRACE(taille);
        auto* bloc = static_cast<uint8_t*>(AllouerGrandBloc(taille));
        ASSERT_NE(bloc, nullptr);
        EXPECT_EQ(EstGrandBloc(taille), taille >= SeuilGrandBloc);
        if (EstGrandBloc(taille)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bloc) % (2 * Mio), 0u);
            EXPECT_EQ(bloc[0], 0);
            EXPECT_EQ(bloc[taille - 1], 0);
        }
        std::memset(bloc, 0xC3, taille);
        EXPECT_EQ(bloc[taille - 1], 0xC3);
        LibererGrandBloc(bloc, taille);
    }
    LibererGrandBloc(nullptr, 5 * Mio);
}

// A vector that grows from the heap into a mapped block and back keeps its values.
TEST(GrandsBlocs, AVectorCrossesTheThresholdWithItsValues)
{
    std::vector<uint32_t, AllocateurGrandsBlocs<uint32_t>> valeurs(1000);
    std::iota(valeurs.begin(), valeurs.end(), 0u);
    valeurs.resize(SeuilGrandBloc / sizeof(uint32_t) * 3);
    for (uint32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(valeurs[i], i);
    }
    EXPECT_EQ(valeurs.back(), 0u);
    valeurs.resize(10);
    valeurs.shrink_to_fit();
    EXPECT_EQ(valeurs[9], 9u);
}

// A block made whole at once holds its pages before any touch (where the kernel can make them
// so), still zeros; a heap block and nil are left alone.
TEST(GrandsBlocs, APopulatedBlockHoldsItsPagesBeforeAnyTouch)
{
    constexpr size_t Page = 4096;
    // Under a huge page: every page of it would otherwise come at its first touch.
    constexpr size_t Taille = (size_t(3) << 19) + 123;
    auto* bloc = static_cast<uint8_t*>(AllouerGrandBloc(Taille));
    PeuplerGrandBloc(bloc, Taille);
    const size_t pages = (Taille + Page - 1) / Page;
    std::vector<unsigned char> residentes(pages);
    ASSERT_EQ(::mincore(bloc, pages * Page, residentes.data()), 0);
    const auto nombre = std::count_if(residentes.begin(), residentes.end(), [](unsigned char A) { return A & 1; });
    if (nombre == 0) {
        LibererGrandBloc(bloc, Taille);
        GTEST_SKIP() << "this kernel makes no page ahead of its first touch";
    }
    EXPECT_EQ(size_t(nombre), pages);
    EXPECT_EQ(bloc[0], 0);
    EXPECT_EQ(bloc[Taille - 1], 0);
    LibererGrandBloc(bloc, Taille);

    void* petit = AllouerGrandBloc(100);
    PeuplerGrandBloc(petit, 100);
    LibererGrandBloc(petit, 100);
    PeuplerGrandBloc(nullptr, Taille);
}

// Each size around a page and a huge page: the bytes start on a huge page, and the header's page
// just before them is a mapping that never holds a huge page, so that the header's write makes
// that page alone and none of the bytes'; the bytes and the header's page are zeros, writable to
// the last byte; freed, the header's page and the bytes' whole pages go, and nothing beside them
// (a page left behind piled up frame after frame, one too many unmapped a neighbour's).
TEST(GrandsBlocs, ABlockAfterAHeaderHasASmallPageOfItsOwnAndGoesWhole)
{
    constexpr size_t Mio = size_t(1) << 20;
    const size_t tailles[] = {0, 1, PageTest, PageTest + 1, 2 * Mio - 1, 2 * Mio, 2 * Mio + 1, 5 * Mio + 123};
    for (const size_t taille : tailles) {
        SCOPED_TRACE(taille);
        const size_t pages = (taille + PageTest - 1) / PageTest * PageTest;
        uint8_t* bloc = AllouerGrandBlocApresEntete(taille);
        ASSERT_NE(bloc, nullptr);
        uint8_t* entete = bloc - TaillePageEntete;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bloc) % (2 * Mio), 0u);
        // Neighbours of the mapping, where the address space leaves room for them.
        void* avant = ::mmap(entete - PageTest, PageTest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                             -1, 0);
        void* apres =
            ::mmap(bloc + pages, PageTest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (avant != entete - PageTest) {
            avant = nullptr;
        }
        if (apres != bloc + pages) {
            apres = nullptr;
        }

        EXPECT_EQ(PagesDe(entete, TaillePageEntete + pages).Mappees, (TaillePageEntete + pages) / PageTest);
        std::memset(entete + TaillePageEntete - 64, 0x7E, 64);
        EXPECT_EQ(PagesDe(bloc, pages).Residentes, 0u) << "the header's write made a page of the bytes";
        const std::string drapeauxEntete = essai::DrapeauxMappage(entete).value_or("");
        EXPECT_EQ(drapeauxEntete.find(" hg "), std::string::npos) << drapeauxEntete;
        if (taille > 0 && essai::DrapeauxMappage(bloc).value_or("").find(" hg ") != std::string::npos) {
            EXPECT_NE(drapeauxEntete.find(" nh "), std::string::npos) << drapeauxEntete;
        }
        EXPECT_EQ(entete[0], 0);
        if (taille > 0) {
            EXPECT_EQ(bloc[0], 0);
            EXPECT_EQ(bloc[taille - 1], 0);
            std::memset(bloc, 0xC3, taille);
            EXPECT_EQ(bloc[taille - 1], 0xC3);
        }

        LibererGrandBlocApresEntete(bloc, taille);
        EXPECT_EQ(PagesDe(entete, TaillePageEntete + pages).Mappees, 0u);
        if (avant != nullptr) {
            EXPECT_EQ(PagesDe(avant, PageTest).Mappees, 1u);
            ::munmap(avant, PageTest);
        }
        if (apres != nullptr) {
            EXPECT_EQ(PagesDe(apres, PageTest).Mappees, 1u);
            ::munmap(apres, PageTest);
        }
    }
    LibererGrandBlocApresEntete(nullptr, 5 * Mio);
}

// Sizes no mapping can hold, the header's page and the alignment's margin counted: the error
// the callers expect, never a size that wrapped round to a small mapping.
TEST(GrandsBlocs, ABlockAfterAHeaderTooLargeIsRefused)
{
    for (const size_t taille : {SIZE_MAX, SIZE_MAX - PageTest + 1, SIZE_MAX - (size_t(2) << 20), size_t(1) << 62}) {
        SCOPED_TRACE(taille);
        EXPECT_THROW((void)AllouerGrandBlocApresEntete(taille), std::bad_alloc);
    }
}

} // namespace orv
