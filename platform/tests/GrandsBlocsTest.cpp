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

} // namespace orv
