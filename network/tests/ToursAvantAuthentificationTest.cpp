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

} // namespace
} // namespace orv
