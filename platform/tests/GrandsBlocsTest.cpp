#include "platform/rtl/GrandsBlocs.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace orv {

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
    for (uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(valeurs[i], i);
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

// Pages made ahead on another thread: only while a TPeuplementEnAvance is open on this thread,
// only for mapped blocks, the innermost one closing gives the outer back. What this thread
// writes meanwhile stays, and a block freed (and mapped again) while the thread may be in it
// is safe: the sanitizer and the values catch a thread left in a freed block.
TEST(GrandsBlocs, PagesMadeAheadKeepWhatTheReaderWrites)
{
    constexpr size_t Taille = (size_t(5) << 20) + 123;
    auto* hors = static_cast<uint8_t*>(AllouerGrandBloc(Taille));
    EXPECT_FALSE(PeuplerGrandBlocEnAvance(hors, Taille));
    {
        TPeuplementEnAvance externe;
        void* petit = AllouerGrandBloc(100);
        EXPECT_FALSE(PeuplerGrandBlocEnAvance(petit, 100));
        LibererGrandBloc(petit, 100);
        {
            TPeuplementEnAvance interne;
            std::vector<uint8_t*> blocs;
            for (int i = 0; i < 6; ++i) {
                blocs.push_back(static_cast<uint8_t*>(AllouerGrandBloc(Taille)));
                if (!PeuplerGrandBlocEnAvance(blocs.back(), Taille)) {
                    for (uint8_t* bloc : blocs)
                        LibererGrandBloc(bloc, Taille);
                    GTEST_SKIP() << "this kernel makes no page ahead of its first touch";
                }
                // The reader writes from the start while the thread makes the pages.
                for (size_t k = 0; k < Taille; k += 1000)
                    blocs.back()[k] = uint8_t(i + 1);
                // Every other block goes at once, its place likely mapped again by the next.
                if (i % 2 == 1) {
                    LibererGrandBloc(blocs.back(), Taille);
                    blocs.pop_back();
                }
            }
            interne.Fermer();
            for (size_t b = 0; b < blocs.size(); ++b)
                for (size_t k = 0; k < Taille; k += 1000)
                    ASSERT_EQ(blocs[b][k], uint8_t(2 * b + 1)) << b << " " << k;
            for (uint8_t* bloc : blocs)
                LibererGrandBloc(bloc, Taille);
        }
        EXPECT_TRUE(PeuplerGrandBlocEnAvance(hors, Taille));
    }
    EXPECT_FALSE(PeuplerGrandBlocEnAvance(hors, Taille));
    LibererGrandBloc(hors, Taille);
}

// Pages given back: the whole pages inside the range read zeros again, the bytes of the pages it
// starts and ends in are kept.
TEST(GrandsBlocs, PagesGivenBackAreTheWholeOnesInside)
{
    constexpr size_t Page = 4096;
    constexpr size_t Taille = size_t(3) << 19;
    auto* bloc = static_cast<uint8_t*>(AllouerGrandBloc(Taille));
    std::memset(bloc, 0xAB, Taille);
    const size_t debut = Page + 1000;
    const size_t fin = 5 * Page + 500;
    RendrePagesGrandBloc(bloc + debut, fin - debut);
    for (size_t k = 0; k < Taille; ++k) {
        const bool rendu = k >= 2 * Page && k < 5 * Page;
        ASSERT_EQ(bloc[k], rendu ? 0 : 0xAB) << k;
    }
    // Less than a page: nothing.
    RendrePagesGrandBloc(bloc + 10, 100);
    EXPECT_EQ(bloc[10], 0xAB);
    RendrePagesGrandBloc(nullptr, Taille);
    LibererGrandBloc(bloc, Taille);
}

} // namespace orv
