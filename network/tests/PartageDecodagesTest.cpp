// How the frames decoded off the loop share the workers (by user, by address before a login) and
// the memory they may hold (the small frames keep room of their own).

#include "network/PartageDecodages.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace orv {

namespace {

TypeClientIP Racine(int32_t AConnexion, const char* AAdresse, TypeStatutConnection AStatut, uint32_t AUtilisateur)
{
    TypeClientIP racine;
    racine.IdentConnexion = AConnexion;
    racine.Adresse.sin_family = AF_INET;
    ::inet_pton(AF_INET, AAdresse, &racine.Adresse.sin_addr);
    racine.Statut = AStatut;
    racine.GenreUtilisateur = 1;
    racine.IdentUtilisateur = AUtilisateur;
    return racine;
}

} // namespace

// Before a login anyone may open connections and have them authenticated: one address's many
// connections are one part, or they would take a turn each, ahead of every user's. After it, a
// user's connections are one part whatever their addresses.
TEST(PartageDecodages, UneAdresseAvantLeLoginEtUnUtilisateurApresOntChacunUnePart)
{
    TPartsDecodages parts;
    const auto nonLogue = TypeStatutConnection::NonAutorise;
    const auto logue = TypeStatutConnection::AutoriseConsult;
    ASSERT_FALSE(EstLogue(nonLogue));
    ASSERT_TRUE(EstLogue(logue));
    const std::shared_ptr<TPartTravaux> a1 = parts.Part(Racine(1, "127.0.0.2", nonLogue, 0));
    EXPECT_EQ(parts.Part(Racine(2, "127.0.0.2", nonLogue, 0)), a1) << "a second connection from the same address";
    EXPECT_NE(parts.Part(Racine(3, "127.0.0.3", nonLogue, 0)), a1);
    const std::shared_ptr<TPartTravaux> u7 = parts.Part(Racine(4, "127.0.0.2", logue, 7));
    EXPECT_NE(u7, a1) << "logged in, the user's own part";
    EXPECT_EQ(parts.Part(Racine(5, "127.0.0.9", logue, 7)), u7);
    EXPECT_NE(parts.Part(Racine(6, "127.0.0.2", logue, 8)), u7);
    // A logged-in peer without a user: its connection's.
    const std::shared_ptr<TPartTravaux> pair = parts.Part(Racine(7, "127.0.0.2", logue, 0));
    EXPECT_NE(pair, a1);
    EXPECT_NE(parts.Part(Racine(8, "127.0.0.2", logue, 0)), pair);
}

// One user's (or a few users') large data and held calls may fill the budget; a small frame's
// payload and data still find room, in the small ones' own, which is bounded too, and all of it
// comes back to nothing.
TEST(PartageDecodages, LesPetitesTramesGardentDeLaPlaceQuandLesGrandesOntToutPris)
{
    constexpr uint64_t Mio = 1024 * 1024;
    constexpr uint64_t budget = 120 * Mio + 8 * 1024;
    TChargeDecodages charge;
    // Two frames of one user on two connections, each inflating to 60 MiB, and a held call.
    ASSERT_TRUE(charge.Reserver(60 * Mio, budget));
    ASSERT_TRUE(charge.Reserver(60 * Mio, budget));
    charge.Ajouter(8 * 1024, true);
    EXPECT_EQ(charge.Place(budget), 0u);
    EXPECT_FALSE(charge.Reserver(2 * Mio, budget)) << "a large one waits for room";
    // Another user's 16 KiB frame: its payload, then its data.
    EXPECT_GE(charge.PlacePetite(budget), 16u * 1024);
    charge.Ajouter(16 * 1024);
    EXPECT_TRUE(charge.Reserver(20 * 1024, budget)) << "the small frame waited for the large ones' work";
    // The small ones' room is bounded: past it they wait as the others do.
    int petites = 0;
    while (petites < 100 && charge.Reserver(Mio, budget))
        ++petites;
    EXPECT_EQ(uint64_t(petites), (TChargeDecodages::ReservePetites - 8 * 1024 - 16 * 1024 - 20 * 1024) / Mio);
    EXPECT_LE(charge.Octets(), budget + TChargeDecodages::ReservePetites);
    for (int i = 0; i < petites; ++i)
        charge.Retirer(0, Mio);
    charge.Retirer(16 * 1024, 20 * 1024);
    charge.Retirer(0, 8 * 1024);
    charge.Retirer(0, 60 * Mio);
    charge.Retirer(0, 60 * Mio);
    EXPECT_EQ(charge.Octets(), 0u);
    EXPECT_EQ(charge.PlacePetite(budget), budget);
    // Given back whole, the small ones' room is whole again: a budget smaller than it shows it.
    EXPECT_EQ(charge.PlacePetite(0), TChargeDecodages::ReservePetites);
}

} // namespace orv
