// The blocks that large frames are received and inflated into.

#include "network/ReserveBlocsTrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace orv {

namespace {

// The kernel's flags on the mapping that holds AAdresse ("hg": huge pages advised), from
// /proc/self/smaps; none when no mapping holds it.
std::optional<std::string> DrapeauxMappage(const void* AAdresse)
{
    const auto adresse = reinterpret_cast<uintptr_t>(AAdresse);
    std::ifstream smaps("/proc/self/smaps");
    std::string ligne;
    bool dedans = false;
    while (std::getline(smaps, ligne)) {
        const size_t tiret = ligne.find('-');
        const size_t espace = ligne.find(' ');
        if (tiret != std::string::npos && espace != std::string::npos && tiret < espace &&
            ligne.find_first_not_of("0123456789abcdef") == tiret) {
            const uintptr_t debut = std::stoull(ligne.substr(0, tiret), nullptr, 16);
            const uintptr_t fin = std::stoull(ligne.substr(tiret + 1, espace - tiret - 1), nullptr, 16);
            dedans = adresse >= debut && adresse < fin;
        } else if (dedans && ligne.rfind("VmFlags:", 0) == 0) {
            return ligne.substr(8) + " ";
        }
    }
    return std::nullopt;
}

} // namespace

// The first large frame of a burst finds no block kept: the one made for its inflated data lies
// in huge pages as the payload's does, its pages not touched before the inflate writes them. A
// block under a huge page is not advised.
TEST(ReserveBlocsTrames, ANewDataBlockIsAdvisedHugePagesBeforeItIsFilled)
{
    constexpr size_t Mio = size_t(1) << 20;
    TReserveDonneesTrames reserve;
    QByteArray bloc = reserve.Prendre(40 * Mio + 123);
    ASSERT_EQ(size_t(bloc.size()), 40 * Mio + 123);
    // Inside the aligned part: an aligned 2 MiB past the block's start.
    const auto debut = reinterpret_cast<uintptr_t>(bloc.constData());
    const auto milieu = reinterpret_cast<const void*>(((debut + 2 * Mio - 1) & ~uintptr_t(2 * Mio - 1)) + 4 * Mio);
    const std::optional<std::string> drapeaux = DrapeauxMappage(milieu);
    ASSERT_TRUE(drapeaux.has_value());
    if (drapeaux->find(" nh ") != std::string::npos) {
        GTEST_SKIP() << "this process may not have huge pages";
    }
    EXPECT_NE(drapeaux->find(" hg "), std::string::npos) << *drapeaux;
    // Filled whole, it holds what is written.
    bloc.fill('\x5A');
    EXPECT_EQ(bloc.at(bloc.size() - 1), '\x5A');

    reserve.Rendre(std::move(bloc), [](QByteArray&&) {});
    EXPECT_EQ(size_t(reserve.Prendre(40 * Mio).size()), 40 * Mio);
    EXPECT_EQ(reserve.BlocsReutilises(), 1u);

    // Small: nothing to advise; nothing given: nothing done.
    QByteArray petit(int(Mio), Qt::Uninitialized);
    EXPECT_FALSE(ConseillerPagesEnormesBlocTas(petit.data_ptr().d_ptr(), petit.data(), size_t(petit.size())));
    EXPECT_FALSE(ConseillerPagesEnormesBlocTas(nullptr, nullptr, 40 * Mio));
}

} // namespace orv
