#include "platform/rtl/BibliothequeDifferee.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

using namespace orv;

// A library opened at the first call: its symbols are the ones the loader gives for the soname,
// and a missing library or symbol answers nil, which the relays turn into the library's own
// failure, rather than ending the program.
TEST(BibliothequeDifferee, FindsTheLibrarysOwnSymbolsAndAnswersNilForWhatIsMissing)
{
    const TBibliothequeDifferee zlib("libz.so.1");
    const auto version = zlib.Fonction<decltype(&zlibVersion)>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), zlibVersion());
    EXPECT_EQ(zlib.Symbole("orv_symbole_absent"), nullptr);

    const TBibliothequeDifferee absente("liborv-absente.so.0");
    EXPECT_EQ(absente.Symbole("zlibVersion"), nullptr);
    // Asked again, it is not opened again, and still answers nil.
    EXPECT_EQ(absente.Fonction<decltype(&zlibVersion)>("zlibVersion"), nullptr);
}
