#include "network/ToursAvantAuthentification.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

// The addresses take turns, not the connections: an address's connections share its turns, a
// connection served and put back goes behind the others of its address, and a connection gone
// loses its turn without costing any other theirs.
TEST(ToursAvantAuthentification, LesAdressesPrennentTourAChacuneSesConnexionsDansLOrdre)
{
    TToursAvantAuthentification tours;
    EXPECT_TRUE(tours.Vide());
    EXPECT_EQ(tours.Suivante(), 0);
    // Address 1: connections 11, 12, 13; address 2: 21; address 3: 31, 32.
    for (const auto& [adresse, ident] : std::vector<std::pair<uint32_t, int32_t>>{
             {1, 11}, {1, 12}, {2, 21}, {1, 13}, {3, 31}, {3, 32}, {1, 11}})
        tours.Ajouter(adresse, ident);
    EXPECT_EQ(tours.Connexions(), 6u) << "a connection waits once";
    EXPECT_TRUE(tours.Attend(12));
    tours.Retirer(32);
    std::vector<int32_t> ordre;
    for (int32_t ident = tours.Suivante(); ident != 0; ident = tours.Suivante()) {
        ordre.push_back(ident);
        EXPECT_FALSE(tours.Attend(ident));
        // Connection 11 still has frames after its first turn: behind its address's others.
        if (ident == 11 && ordre.size() == 1)
            tours.Ajouter(1, 11);
    }
    EXPECT_EQ(ordre, (std::vector<int32_t>{11, 21, 31, 12, 13, 11}));
    EXPECT_TRUE(tours.Vide());
    // A connection gone, then listed again under its number: it waits once.
    tours.Ajouter(4, 41);
    tours.Ajouter(5, 51);
    tours.Retirer(41);
    tours.Ajouter(4, 41);
    EXPECT_EQ(tours.Suivante(), 41);
    EXPECT_EQ(tours.Suivante(), 51);
    EXPECT_EQ(tours.Suivante(), 0);
}

// The addresses go by what each drew lately (their key), the least first: a quiet program's frame
// goes before the backlog of a crowd whose every address drew a burst, and one that comes later
// than the crowd's with the same key goes behind them. A turn moves its address back by its step,
// so that addresses that drew alike still go one frame each in turn, and one that drew more since
// it was listed goes back by what it drew.
TEST(ToursAvantAuthentification, LAdresseQuiATireLeMoinsPasseAvantLArriereDeLaFoule)
{
    TToursAvantAuthentification tours;
    constexpr uint32_t Foule = 100;
    // Each of the crowd's addresses drew 30, and has two connections waiting.
    for (uint32_t a = 1; a <= Foule; ++a) {
        tours.Ajouter(a, int32_t(a * 10 + 1), 30);
        tours.Ajouter(a, int32_t(a * 10 + 2), 30);
    }
    // A quiet one drew 2; another drew as much as the crowd.
    tours.Ajouter(5000, 50001, 2);
    tours.Ajouter(6000, 60001, 30);
    // One of the crowd drew more since: it goes back.
    tours.Ajouter(Foule, int32_t(Foule * 10 + 3), 40);
    std::vector<int32_t> ordre;
    for (int32_t ident = tours.Suivante(1); ident != 0; ident = tours.Suivante(1))
        ordre.push_back(ident);
    std::vector<int32_t> attendu{50001};
    for (uint32_t a = 1; a < Foule; ++a)
        attendu.push_back(int32_t(a * 10 + 1));
    attendu.push_back(60001);
    for (uint32_t a = 1; a < Foule; ++a)
        attendu.push_back(int32_t(a * 10 + 2));
    for (int32_t ident : {1, 2, 3})
        attendu.push_back(int32_t(Foule * 10) + ident);
    EXPECT_EQ(ordre, attendu);
    EXPECT_TRUE(tours.Vide());
}

} // namespace
} // namespace orv
