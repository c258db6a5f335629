// The blocks that large frames are received and inflated into.

#include "network/ReserveBlocsTrames.h"
#include "tests/support/MemoireEssai.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv {

namespace {

// The pages of ATaille bytes from AAdresse that are resident.
size_t ResidentesDans(const void* AAdresse, size_t ATaille)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> etat((ATaille + page - 1) / page);
    if (::mincore(const_cast<void*>(AAdresse), ATaille, etat.data()) != 0)
        return SIZE_MAX;
    size_t n = 0;
    for (const unsigned char e : etat)
        n += e & 1;
    return n;
}

} // namespace

// The first large frame of a burst finds no block kept: the block made for its payload and data
// is mapped by the program itself and lies in huge pages, its pages not touched before they are
// written (no look into the C library's heap decides it). A share of it reads and writes as any
// array's.
TEST(ReserveBlocsTrames, ANewBlockIsMappedByTheProgramAndAdvisedHugePagesBeforeItIsFilled)
{
    constexpr size_t Mio = size_t(1) << 20;
    TReserveBlocsTrames reserve;
    QByteArray bloc = reserve.Prendre(40 * Mio + 123, 64 * 1024);
    ASSERT_EQ(size_t(bloc.size()), 40 * Mio + 123);
    size_t decalage = 0;
    size_t capacite = 0;
    ASSERT_TRUE(reserve.PlaceDansBloc(bloc, decalage, capacite));
    EXPECT_EQ(decalage, 64u * 1024);
    EXPECT_GE(capacite, 40 * Mio + 123 + 64 * 1024);
    // Inside the aligned part: an aligned 2 MiB past the block's start.
    const auto debut = reinterpret_cast<uintptr_t>(bloc.constData());
    const auto milieu = reinterpret_cast<const void*>(((debut + 2 * Mio - 1) & ~uintptr_t(2 * Mio - 1)) + 4 * Mio);
    const std::optional<std::string> drapeaux = essai::DrapeauxMappage(milieu);
    ASSERT_TRUE(drapeaux.has_value());
    if (drapeaux->find(" nh ") != std::string::npos) {
        GTEST_SKIP() << "this process may not have huge pages";
    }
    EXPECT_NE(drapeaux->find(" hg "), std::string::npos) << *drapeaux;
    // Nothing resident yet past its head.
    EXPECT_EQ(ResidentesDans(milieu, 2 * Mio), 0u);
    // Filled whole, it holds what is written.
    std::memset(bloc.data_ptr().data(), 0x5A, size_t(bloc.size()));
    EXPECT_EQ(bloc.at(bloc.size() - 1), '\x5A');

    reserve.Rendre(std::move(bloc), [](std::shared_ptr<TBlocTrame>) {});
    EXPECT_EQ(size_t(reserve.Prendre(40 * Mio).size()), 40 * Mio);
    EXPECT_EQ(reserve.BlocsCrees(), 1u);
    EXPECT_EQ(reserve.BlocsReutilises(), 1u);
}

// Making a block is the loop's, as a large frame's head is read: its header's write must make one
// small page, never the huge page that holds the first bytes (zeroing 2 MiB there held the loop
// for milliseconds on a virtual machine, where each of its small pages traps). The bytes still
// start on a huge page's boundary, so that a filled block lies in huge pages from its first byte.
TEST(ReserveBlocsTrames, MakingABlockMakesOneSmallPageForItsHeaderAndNoneOfItsBytes)
{
    constexpr size_t Mio = size_t(1) << 20;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const struct
    {
        const char* Cas;
        size_t Capacite;
    } cas[] = {
        {"the small kind", TReserveBlocsTrames::CapacitePetitBloc},
        {"one huge page exactly", 2 * Mio},
        {"a large frame's", 40 * Mio + 123},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        TBlocTrame bloc(c.Capacite);
        const std::optional<std::string> drapeaux = essai::DrapeauxMappage(bloc.Debut());
        ASSERT_TRUE(drapeaux.has_value());
        if (drapeaux->find(" nh ") != std::string::npos) {
            GTEST_SKIP() << "this process may not have huge pages";
        }
        EXPECT_EQ(ResidentesDans(bloc.Mappage(), bloc.TailleMappee()), 1u);
        EXPECT_EQ(ResidentesDans(bloc.Debut(), bloc.Capacite()), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bloc.Debut()) % (2 * Mio), 0u);
        EXPECT_GE(bloc.TailleMappee(), bloc.Capacite() + page);
        // A share reads and writes from the first byte to the last.
        QByteArray partage = bloc.Partage(0, c.Capacite);
        std::memset(partage.data_ptr().data(), 0x5A, c.Capacite);
        EXPECT_EQ(partage.at(0), '\x5A');
        EXPECT_EQ(partage.at(qsizetype(c.Capacite) - 1), '\x5A');
        EXPECT_EQ(bloc.Partages(), 1);
    }
}

// A block the system cannot map (a frame's announced size beyond what the memory may hold): the
// error its caller expects, nothing lent for it, and the reserve lends the next frames as before.
TEST(ReserveBlocsTrames, ABlockTheSystemCannotMapIsRefusedAndTheReserveGoesOn)
{
    constexpr size_t Mio = size_t(1) << 20;
    TReserveBlocsTrames reserve;
    for (const auto& [taille, avant] : {std::pair{size_t(1) << 46, size_t(0)},
                                         std::pair{size_t(1) << 46, size_t(256) * 1024},
                                         std::pair{size_t(PTRDIFF_MAX), size_t(0)}}) {
        SCOPED_TRACE(taille + avant);
        EXPECT_THROW((void)reserve.Prendre(taille, avant), std::bad_alloc);
        EXPECT_EQ(reserve.NombrePretes(), 0u);
    }
    QByteArray bloc = reserve.Prendre(3 * Mio, 256 * 1024);
    ASSERT_EQ(size_t(bloc.size()), 3 * Mio);
    std::memset(bloc.data_ptr().data(), 0x5A, size_t(bloc.size()));
    EXPECT_EQ(bloc.at(bloc.size() - 1), '\x5A');
    EXPECT_EQ(reserve.NombrePretes(), 1u);
    reserve.Rendre(std::move(bloc), [](std::shared_ptr<TBlocTrame>) {});
    EXPECT_EQ(reserve.NombreGardes(), 1u);
}

// The bytes of a frame's block reach the handlers as shares of it that Qt counts: a copy a
// handler keeps holds the block (it serves no other frame meanwhile, and its bytes stay), a write
// through a copy changes the copy alone, a part cut out copies nothing, and a block whose shares
// all went without being given back is found again at the sweep, then goes once idle.
TEST(ReserveBlocsTrames, ABlockServesAgainOnlyOnceEveryShareOfItIsGone)
{
    constexpr size_t Taille = 3 * 1024 * 1024;
    TReserveBlocsTrames reserve;
    std::vector<std::shared_ptr<TBlocTrame>> liberes;
    const auto liberer = [&](std::shared_ptr<TBlocTrame> ABloc) { liberes.push_back(std::move(ABloc)); };

    QByteArray partage = reserve.Prendre(Taille);
    std::memset(partage.data_ptr().data(), 'a', Taille);
    QByteArray gardee = partage;
    // A part cut out of it: the same bytes where they lie.
    const char* debut = partage.constData();
    QByteArray troncon = TronconPartage(QByteArray(partage), 277, 1000);
    EXPECT_EQ(troncon.constData(), debut + 277);
    EXPECT_EQ(troncon.size(), 1000);
    EXPECT_TRUE(reserve.Contient(troncon));
    troncon = QByteArray();
    // A write through a copy: the copy's own bytes.
    QByteArray ecrite = partage;
    ecrite[0] = 'b';
    EXPECT_NE(ecrite.constData(), debut);
    EXPECT_FALSE(reserve.Contient(ecrite));
    EXPECT_EQ(partage.at(0), 'a');

    reserve.Rendre(std::move(partage), liberer);
    EXPECT_EQ(reserve.NombreGardes(), 0u) << "kept while a handler holds a copy";
    EXPECT_EQ(reserve.NombrePretes(), 1u);
    const QByteArray autre = reserve.Prendre(Taille);
    EXPECT_NE(autre.constData(), debut);
    EXPECT_EQ(reserve.BlocsCrees(), 2u);
    EXPECT_EQ(gardee.at(int(Taille) - 1), 'a');

    // The copy dropped without a word: the sweep finds the block, idle from then.
    gardee = QByteArray();
    const auto maintenant = TReserveBlocsTrames::Horloge::now();
    reserve.RendreInactifs(liberer, maintenant);
    EXPECT_EQ(reserve.NombreGardes(), 1u);
    EXPECT_TRUE(liberes.empty());
    reserve.RendreInactifs(liberer, maintenant + std::chrono::milliseconds(TReserveBlocsTrames::DelaiGardeMs));
    EXPECT_EQ(reserve.NombreGardes(), 0u);
    ASSERT_EQ(liberes.size(), 1u);
    EXPECT_EQ(liberes[0]->Partages(), 0);
    EXPECT_EQ(reserve.NombrePretes(), 1u) << "the other block is still lent";
}

// A payload small on the wire that is read off the loop all the same (its message announces large
// data) takes a block of the small kind: never the large block a large frame left, which the
// next large frame takes again, and the small block serves the next such payload, whatever its
// size under the small kind's capacity. Each kind keeps its own.
TEST(ReserveBlocsTrames, ASmallPayloadTakesAKeptSmallBlockAndLeavesTheLargeOneToTheNextLargeFrame)
{
    constexpr size_t Mio = size_t(1) << 20;
    TReserveBlocsTrames reserve;
    const auto garder = [](std::shared_ptr<TBlocTrame>) { FAIL() << "a block went that should be kept"; };
    QByteArray grand = reserve.Prendre(3 * Mio, 256 * 1024);
    const char* debutGrand = grand.constData();
    reserve.Rendre(std::move(grand), garder);
    ASSERT_EQ(reserve.NombreGardes(), 1u);

    const char* debutPetit = nullptr;
    for (const size_t taille : {790 * size_t(1024), 12 * size_t(1024), Mio - 1}) {
        SCOPED_TRACE(taille);
        QByteArray petit = reserve.Prendre(taille);
        ASSERT_EQ(size_t(petit.size()), taille);
        // Taken from the large block, it would start where that block does.
        EXPECT_NE(petit.constData(), debutGrand - 256 * 1024) << "the small payload took the large block";
        EXPECT_EQ(reserve.NombreGardes(), 1u);
        if (debutPetit != nullptr) {
            EXPECT_EQ(petit.constData(), debutPetit) << "the small block was not reused";
        }
        debutPetit = petit.constData();
        std::memset(petit.data_ptr().data(), 0x11, taille);
        reserve.Rendre(std::move(petit), garder);
        EXPECT_EQ(reserve.NombrePetitsGardes(), 1u);
    }
    EXPECT_EQ(reserve.PetitsBlocsCrees(), 1u);
    EXPECT_EQ(reserve.PetitsBlocsReutilises(), 2u);

    const QByteArray suivant = reserve.Prendre(3 * Mio, 256 * 1024);
    EXPECT_EQ(suivant.constData(), debutGrand);
    EXPECT_EQ(reserve.BlocsCrees(), 1u);
    EXPECT_EQ(reserve.BlocsReutilises(), 1u);
    EXPECT_EQ(reserve.NombrePetitsGardes(), 1u);

    // The small kind keeps its own BlocsGardes: three small blocks given back leave two kept,
    // the large ones untouched.
    std::vector<QByteArray> petits;
    for (size_t i = 0; i <= TReserveBlocsTrames::BlocsGardes; ++i)
        petits.push_back(reserve.Prendre(100 * 1024));
    std::vector<std::shared_ptr<TBlocTrame>> liberes;
    for (QByteArray& petit : petits)
        reserve.Rendre(std::move(petit), [&](std::shared_ptr<TBlocTrame> ABloc) { liberes.push_back(std::move(ABloc)); });
    EXPECT_EQ(reserve.NombrePetitsGardes(), TReserveBlocsTrames::BlocsGardes);
    ASSERT_EQ(liberes.size(), 1u);
    EXPECT_EQ(liberes[0]->Capacite(), TReserveBlocsTrames::CapacitePetitBloc);
}

} // namespace orv
