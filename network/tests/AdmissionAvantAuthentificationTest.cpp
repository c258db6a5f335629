#include "network/AdmissionAvantAuthentification.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TDateTime Plus(TDateTime ADepart, int64_t AMillisecondes)
{
    return TDateTime(double(ADepart) + double(AMillisecondes) / MSecsPerDay);
}

// Once the loop's allowance is spent, each address goes on within its share: a burst, refilled at
// the loop's rate divided among the addresses followed, never slower than the floor; what goes on
// a share leaves the loop in debt, and a login gives its frames back.
TEST(AdmissionAvantAuthentification, LaPartDUneAdresseSeRemplitAuDebitDeLaBouclePartageEntreLesAdresses)
{
    TAdmissionAvantAuthentification admission;
    admission.SetTramesBoucle(100, 1000);
    admission.SetPartBoucleAdresse(50, 10);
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
    // Two hundred: 5 each, below the floor of 10. The debt stops at one burst.
    for (uint32_t a = 3; a <= 200; ++a) {
        EXPECT_TRUE(admission.Admettre(a, 1, Plus(t0, 40), privilegiee)) << a;
    }
    EXPECT_DOUBLE_EQ(admission.TramesBoucle(), -100.0);
    EXPECT_EQ(admission.Adresses(), 200u);
    admission.Oublier(Plus(t0, 140));
    EXPECT_NEAR(admission.PartAdresse(1), 21.0, 1e-6);
    admission.Rendre(1, 40);
    EXPECT_DOUBLE_EQ(admission.PartAdresse(1), 50.0);
    // Whole again, every address is forgotten.
    admission.Oublier(Plus(t0, 60000));
    EXPECT_EQ(admission.Adresses(), 0u);
}

} // namespace
} // namespace orv
