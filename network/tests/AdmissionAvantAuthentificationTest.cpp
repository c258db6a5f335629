#include "network/AdmissionAvantAuthentification.h"

#include "network/ConstantesProtocole.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TDateTime Plus(TDateTime ADepart, int64_t AMillisecondes)
{
    return TDateTime(double(ADepart) + double(AMillisecondes) / MSecsPerDay);
}

// Once the loop's allowance is spent, each address goes on within its share: a burst, refilled at
// the loop's rate divided among the addresses followed; what goes on a share leaves the loop in
// debt, and a login gives its frames back.
TEST(AdmissionAvantAuthentification, LaPartDUneAdresseSeRemplitAuDebitDeLaBouclePartageEntreLesAdresses)
{
    TAdmissionAvantAuthentification admission;
    admission.SetTramesBoucle(100, 1000);
    admission.SetPartBoucleAdresse(50);
    const TDateTime t0 = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    int demandes = 0;
    const auto privilegiee = [&demandes] {
        ++demandes;
        return false;
    };
    const auto tant = [&](uint32_t AAdresse, TDateTime AMoment) {
        int admises = 0;
        while (admises < 1000 && admission.Admettre(AAdresse, 1, AMoment, privilegiee))
            ++admises;
        return admises;
    };
    // The first address takes the loop's allowance, which spends its share on the way: past it,
    // it is refused. The next, quiet so far, goes on within its share, leaving the loop in debt.
    EXPECT_EQ(tant(1, t0), 100);
    EXPECT_EQ(demandes, 1) << "asked once, at the refusal";
    EXPECT_EQ(tant(2, t0), 50);
    EXPECT_DOUBLE_EQ(admission.TramesBoucle(), -50.0);
    // Two addresses followed: the loop's 1,000 a second, 500 each.
    admission.Oublier(Plus(t0, 40));
    EXPECT_NEAR(admission.PartAdresse(1), 20.0, 1e-6);
    // Two hundred: 5 each. The debt stops at one burst.
    for (uint32_t a = 3; a <= 200; ++a) {
        EXPECT_TRUE(admission.Admettre(a, 1, Plus(t0, 40), privilegiee)) << a;
    }
    EXPECT_DOUBLE_EQ(admission.TramesBoucle(), -100.0);
    EXPECT_EQ(admission.Adresses(), 200u);
    admission.Oublier(Plus(t0, 140));
    EXPECT_NEAR(admission.PartAdresse(1), 20.5, 1e-6);
    admission.Rendre(1, 40);
    EXPECT_DOUBLE_EQ(admission.PartAdresse(1), 50.0);
    // Whole again, every address is forgotten.
    admission.Oublier(Plus(t0, 60000));
    EXPECT_EQ(admission.Adresses(), 0u);
}

// A crowd from a thousand addresses, each within its own allowance, keeps sending host records
// that unpack to 10,240 bytes (eleven frames each) long after the loop's allowance is spent. The
// shares together are refilled no faster than the loop's own rate, so the crowd gets what the
// loop serves a second and no more, whatever the number of addresses; a quiet address beside it
// (a program at its login screen, a few heartbeats a second) keeps every frame.
TEST(AdmissionAvantAuthentification, LesPartsEnsembleNeDepassentPasLeDebitDeLaBoucle)
{
    TAdmissionAvantAuthentification admission = TAdmissionAvantAuthentification::ParDefaut();
    constexpr uint32_t Adresses = 1000;
    constexpr uint32_t Calme = 5000;
    constexpr uint32_t PoidsHote = 1 + TailleMaxDonneesAvantAuthentification / OctetsParTrameAvantAuthentification;
    // Four host records an address every 100 ms: 440 frames a second, within its allowance.
    constexpr int PasMs = 100;
    constexpr int ParPas = 4;
    static_assert(PoidsHote * ParPas * (1000 / PasMs) < TramesAdresseParSecondeAvantAuthentificationDefaut);
    constexpr int DebutMesureMs = 3000;
    constexpr int FinMs = 13000;
    const TDateTime t0 = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    uint64_t admisFoule = 0;
    int refusCalme = 0;
    for (int ms = 0; ms < FinMs; ms += PasMs) {
        const TDateTime moment = Plus(t0, ms);
        for (uint32_t a = 1; a <= Adresses; ++a)
            for (int i = 0; i < ParPas; ++i)
                if (admission.Admettre(a, PoidsHote, moment, {}) && ms >= DebutMesureMs)
                    admisFoule += PoidsHote;
        // Three heartbeats a second.
        if (ms % 300 == 0)
            refusCalme += admission.Admettre(Calme, 1, moment, {}) ? 0 : 1;
        if (ms % 1000 == 0)
            admission.Oublier(moment);
    }
    const double secondes = (FinMs - DebutMesureMs) / 1000.0;
    const double debitBoucle = TramesBoucleParSecondeAvantAuthentificationDefaut * secondes;
    // What the shares may hold when the measure starts: less than a record each, as they are spent.
    EXPECT_LE(double(admisFoule), debitBoucle + double(Adresses * PoidsHote))
        << admisFoule / PoidsHote << " host records";
    EXPECT_GE(double(admisFoule), 0.9 * debitBoucle) << "the crowd still gets what the loop serves";
    EXPECT_EQ(refusCalme, 0);
}

// A crowd whose addresses each come once with a whole share (five large host records), then wait
// until the controller has forgotten them and come again, whole, as many times as it can: the
// forgetting is what gives a share back whole, and an address is forgotten only once its share
// has refilled at the loop's rate divided among those followed. So over many of its rounds the
// crowd still gets the loop's rate and no more, however many addresses it holds, beyond one
// round of whole shares.
TEST(AdmissionAvantAuthentification, DesAdressesOublieesPuisRevenuesNeDepassentPasLeDebitDeLaBoucle)
{
    constexpr uint32_t PoidsHote = 1 + TailleMaxDonneesAvantAuthentification / OctetsParTrameAvantAuthentification;
    constexpr int PasMs = 10;
    constexpr int ConnexionsParPas = 70;
    constexpr int FinMs = 200000;
    for (const uint32_t adresses : {200u, 1000u, 5000u}) {
        TAdmissionAvantAuthentification admission = TAdmissionAvantAuthentification::ParDefaut();
        const TDateTime t0 = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
        uint64_t admis = 0;
        uint32_t suivante = 0;
        int tours = 0;
        for (int ms = 0; ms < FinMs; ms += PasMs) {
            const TDateTime moment = Plus(t0, ms);
            for (int c = 0; c < ConnexionsParPas && suivante < adresses; ++c, ++suivante)
                for (int i = 0; i < 5; ++i)
                    admis += admission.Admettre(1000 + suivante, PoidsHote, moment, {}) ? PoidsHote : 0;
            if (ms % 1000 == 0) {
                admission.Oublier(moment);
                // Every address forgotten: the crowd comes again.
                if (suivante == adresses && admission.Adresses() == 0) {
                    suivante = 0;
                    ++tours;
                }
            }
        }
        const double debitBoucle = TramesBoucleParSecondeAvantAuthentificationDefaut * (FinMs / 1000.0);
        EXPECT_GE(tours, 4) << adresses << " addresses";
        EXPECT_LE(double(admis), debitBoucle + RafaleTramesBoucleAvantAuthentificationDefaut +
                                     double(adresses) * RafalePartBoucleAdresseDefaut)
            << adresses << " addresses, " << admis / PoidsHote << " host records in " << tours << " rounds";
    }
}

} // namespace
// A crowd from many addresses leaves them followed long after it has gone (a share refills at the
// loop's rate divided among them): forgetting them goes a piece at a time, each piece looking at
// its bound of addresses at most, and a round still forgets every address whole again and keeps
// one that drew meanwhile.
TEST(AdmissionAvantAuthentification, LOubliVaParMorceauxEtFaitLeTourDeToutesLesAdresses)
{
    TAdmissionAvantAuthentification admission = TAdmissionAvantAuthentification::ParDefaut();
    constexpr uint32_t Adresses = 20000;
    constexpr size_t Morceau = 1000;
    const TDateTime t0 = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    for (uint32_t a = 1; a <= Adresses; ++a) {
        ASSERT_TRUE(admission.Admettre(a, 1, t0, {})) << a;
    }
    ASSERT_EQ(admission.Adresses(), size_t(Adresses));
    // Long after, every one is whole again; one draws again on the way.
    const TDateTime apres = Plus(t0, 3600 * 1000);
    constexpr uint32_t Revenue = Adresses / 2;
    int morceaux = 0;
    bool fini = false;
    while (!fini && morceaux < 1000) {
        const size_t avant = admission.Adresses();
        fini = admission.Oublier(apres, Morceau);
        ++morceaux;
        EXPECT_LE(avant - admission.Adresses(), Morceau) << "piece " << morceaux;
        if (morceaux == 2) {
            ASSERT_TRUE(admission.Admettre(Revenue, 60, apres, {}));
        }
    }
    EXPECT_TRUE(fini);
    EXPECT_GE(morceaux, int(Adresses / Morceau));
    EXPECT_EQ(admission.Adresses(), 1u);
    EXPECT_LT(admission.PartAdresse(Revenue), double(RafalePartBoucleAdresseDefaut));
}

// A round of forgetting goes on over many turns of the loop while a crowd may come: the shares
// it refills on its way grow at the rate of the addresses followed now, not of the few followed
// when it began. Otherwise a crowd that comes just after a round began, its table emptied of an
// earlier crowd but keeping its buckets, gets its shares back whole within the round and goes
// on past the loop's allowance.
TEST(AdmissionAvantAuthentification, UneFouleVenuePendantUnTourNeRetrouvePasSaPartAuDebitDAvantElle)
{
    TAdmissionAvantAuthentification admission;
    admission.SetTramesBoucle(100, 1000);
    admission.SetPartBoucleAdresse(50);
    const TDateTime t0 = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    for (uint32_t a = 1; a <= 20000; ++a) {
        ASSERT_TRUE(admission.Admettre(1000000 + a, 1, t0, {})) << a;
    }
    const TDateTime t1 = Plus(t0, 3600 * 1000);
    ASSERT_TRUE(admission.Oublier(t1));
    ASSERT_EQ(admission.Adresses(), 0u);
    // One address followed when the next round begins: the loop's whole rate is its share.
    ASSERT_TRUE(admission.Admettre(1, 1, t1, {}));
    constexpr size_t Morceau = 100;
    ASSERT_FALSE(admission.Oublier(t1, Morceau)) << "the emptied table's buckets take more than one piece";
    // A thousand addresses come, each spending its whole share: 1 frame a second each from now.
    // Spread over the buckets, most of them past those the first piece looked at.
    constexpr uint32_t Foule = 1000;
    const auto adresse = [](uint32_t AN) { return 0x0A000000u + AN * 7919u; };
    for (uint32_t n = 2; n <= Foule; ++n) {
        ASSERT_TRUE(admission.Admettre(adresse(n), 50, t1, {})) << n;
    }
    const TDateTime t2 = Plus(t1, 100);
    int morceaux = 0;
    while (!admission.Oublier(t2, Morceau) && morceaux < 10000)
        ++morceaux;
    EXPECT_EQ(admission.Adresses(), size_t(Foule));
    int regagnees = 0;
    for (uint32_t n = 2; n <= Foule; ++n) {
        if (admission.PartAdresse(adresse(n)) > 1.0) {
            ++regagnees;
        }
    }
    EXPECT_EQ(regagnees, 0) << "addresses of the crowd with more than a second's share after 100 ms";
}

} // namespace orv
