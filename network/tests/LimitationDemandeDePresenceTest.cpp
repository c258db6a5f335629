// The presence-request limiter on a clock the tests move by hand.

#include "network/LimitationDemandeDePresence.h"
#include "network/tests/HorlogeReseauFactice.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

constexpr int64_t SecondeLimitationDemandeDePresence = 1000;
// Addresses in their stored form: only their being different matters here.
constexpr uint32_t Source = 0x0500000A;
constexpr uint32_t AutreSource = 0x0600000A;

// Asks ANombre times at the same moment from one address and answers how many were allowed.
int Demander(TClassLimitationDemandeDePresence& ALimitation, int ANombre, uint32_t AAdresse = Source)
{
    int autorisees = 0;
    for (int i = 0; i < ANombre; ++i)
        autorisees += ALimitation.AutoriserSignalerPresence(AAdresse) ? 1 : 0;
    return autorisees;
}

} // namespace

TEST(LimitationDemandeDePresence, TheSeventhRequestOfASecondStartsASaturationAndIsStillAnswered)
{
    THorlogeReseauFactice horloge(EncodeDateTime(2026, 3, 2, 10, 0, 7, 0));
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    // The first request of a new second resets the count to 0; five more fit in the second.
    EXPECT_EQ(Demander(*limitation, 6), 6);
    EXPECT_FALSE(limitation->SignalerPresenceEnLimitation());
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(Source));
    EXPECT_TRUE(limitation->SignalerPresenceEnLimitation());
    EXPECT_FALSE(limitation->AutoriserSignalerPresence(Source));
    ASSERT_EQ(limitation->Evenements().size(), 1u);
    EXPECT_EQ(limitation->Evenements()[0].HeureEvenement, horloge.Maintenant());
}

TEST(LimitationDemandeDePresence, ASaturationLastsItsDelayInWholeSeconds)
{
    THorlogeReseauFactice horloge(EncodeDateTime(2026, 3, 2, 10, 0, 7, 0));
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    EXPECT_EQ(Demander(*limitation, 7), 7);
    const TDateTime debut = horloge.Maintenant();

    horloge.Avancer(10 * SecondeLimitationDemandeDePresence + 999);
    EXPECT_FALSE(limitation->AutoriserSignalerPresence(Source)); // 10 whole seconds
    horloge.Fixer(debut);
    horloge.Avancer(11 * SecondeLimitationDemandeDePresence);
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(Source));
    EXPECT_FALSE(limitation->SignalerPresenceEnLimitation());
    // The count starts again: the next request is the first of its second (18 s, not the
    // counted second 0), and five more fit.
    EXPECT_EQ(Demander(*limitation, 6), 6);
    EXPECT_FALSE(limitation->SignalerPresenceEnLimitation());
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(Source));
    EXPECT_TRUE(limitation->SignalerPresenceEnLimitation());
}

TEST(LimitationDemandeDePresence, WithoutDelayASaturationEndsAtTheFirstRequestAWholeSecondLater)
{
    THorlogeReseauFactice horloge(EncodeDateTime(2026, 3, 2, 10, 0, 7, 0));
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    limitation->SetNombreSignalerPresenceParSecondeMaximum(1000);
    limitation->SetDelaiLimitationPourLesDemandesDePresenceEnSecondes(0);
    EXPECT_EQ(Demander(*limitation, 1002), 1002);
    EXPECT_TRUE(limitation->SignalerPresenceEnLimitation());
    horloge.Avancer(999);
    EXPECT_FALSE(limitation->AutoriserSignalerPresence(Source));
    horloge.Avancer(1);
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(Source));
}

// Only the seconds field of the clock is compared: a request a whole minute later, with none in
// between, counts in the same second as the earlier ones.
TEST(LimitationDemandeDePresence, OnlyTheSecondsFieldOfTheClockIsCompared)
{
    THorlogeReseauFactice horloge(EncodeDateTime(2026, 3, 2, 10, 0, 7, 0));
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    EXPECT_EQ(Demander(*limitation, 6), 6);
    horloge.Avancer(60 * SecondeLimitationDemandeDePresence);
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(Source));
    EXPECT_TRUE(limitation->SignalerPresenceEnLimitation());
}

TEST(LimitationDemandeDePresence, TheTwentyNewestSaturationsAreKeptAndReportedNewestFirst)
{
    THorlogeReseauFactice horloge(EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    EXPECT_EQ(limitation->ProduireChainePourAffichageEvenementLimitationDemandeDePresence(), QString());
    EXPECT_EQ(limitation->ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence(), QString());
    for (int i = 0; i < 21; ++i) {
        // Each saturation one minute and one second after the previous one began.
        horloge.Fixer(EncodeDateTime(2026, 3, 2, 10, i, i + 1, 0));
        Demander(*limitation, 8);
        EXPECT_TRUE(limitation->SignalerPresenceEnLimitation());
    }
    ASSERT_EQ(limitation->Evenements().size(), 20u);
    EXPECT_EQ(limitation->Evenements().front().HeureEvenement, EncodeDateTime(2026, 3, 2, 10, 20, 21, 0));
    EXPECT_EQ(limitation->Evenements().back().HeureEvenement, EncodeDateTime(2026, 3, 2, 10, 1, 2, 0));

    const QString texte = limitation->ProduireChainePourAffichageEvenementLimitationDemandeDePresence();
    EXPECT_TRUE(texte.startsWith(QStringLiteral("02/03/2026 10:20:21;02/03/2026 10:19:20;"))) << texte.toStdString();
    EXPECT_TRUE(texte.endsWith(QStringLiteral("02/03/2026 10:01:02;"))) << texte.toStdString();
    EXPECT_EQ(texte.count(u';'), 20);

    const QString html = limitation->ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence();
    const QString ligne =
        QStringLiteral("<TR><TD class=contenubordgauche >02/03/2026</TD><TD class=contenuborddroit>%1</TD></TR>");
    QString attendu =
        QStringLiteral("<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px>"
                       "<TR><TD COLSPAN=2 class=titreborddroit>Saturation du serveur sur le réseau local</TD></TR>");
    for (int i = 20; i >= 1; --i)
        attendu +=
            ligne.arg(QStringLiteral("10:%1:%2").arg(i, 2, 10, QLatin1Char('0')).arg(i + 1, 2, 10, QLatin1Char('0')));
    attendu += QStringLiteral("</TABLE><BR>");
    EXPECT_EQ(html, attendu);
}

// One address that floods saturates itself only: another address is still answered, and the
// flooder's saturation still ends after its delay.
TEST(LimitationDemandeDePresence, EachAddressCountsOnItsOwn)
{
    THorlogeReseauFactice horloge(EncodeDateTime(2026, 3, 2, 10, 0, 7, 0));
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    EXPECT_EQ(Demander(*limitation, 500), 7);
    EXPECT_TRUE(limitation->EstEnLimitation(Source));
    EXPECT_FALSE(limitation->EstEnLimitation(AutreSource));
    EXPECT_EQ(Demander(*limitation, 6, AutreSource), 6);
    EXPECT_FALSE(limitation->EstEnLimitation(AutreSource));
    ASSERT_EQ(limitation->Evenements().size(), 1u);

    horloge.Avancer(11 * SecondeLimitationDemandeDePresence);
    EXPECT_FALSE(limitation->EstEnLimitation(Source));
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(Source));
}

// A flood of sources forgets the quiet addresses first, and keeps a saturated one as long as a
// quiet one can go instead.
TEST(LimitationDemandeDePresence, TheAddressesFollowedAreBounded)
{
    THorlogeReseauFactice horloge(EncodeDateTime(2026, 3, 2, 10, 0, 7, 0));
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    Demander(*limitation, 8);
    ASSERT_TRUE(limitation->EstEnLimitation(Source));
    for (uint32_t i = 1; i <= 5000; ++i) {
        EXPECT_TRUE(limitation->AutoriserSignalerPresence(0x0A000000u + i));
    }
    EXPECT_EQ(limitation->NombreSources(), TClassLimitationDemandeDePresence::NombreMaximumSources);
    EXPECT_TRUE(limitation->EstEnLimitation(Source));
    EXPECT_FALSE(limitation->AutoriserSignalerPresence(Source));
}

// A full table forgets the source heard from least recently among those not saturated: its count
// starts over; a saturated one keeps its own, and while it lasts some source is saturated.
TEST(LimitationDemandeDePresence, TheSourceForgottenIsTheLeastRecentlyHeardOfThoseNotSaturated)
{
    THorlogeReseauFactice horloge(EncodeDateTime(2026, 3, 2, 10, 0, 7, 0));
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    constexpr int Max = TClassLimitationDemandeDePresence::NombreMaximumSources;
    // Each one request short of its saturation.
    EXPECT_EQ(Demander(*limitation, 6, Source), 6);
    EXPECT_EQ(Demander(*limitation, 6, AutreSource), 6);
    for (uint32_t i = 1; i <= uint32_t(Max) - 2; ++i) {
        EXPECT_TRUE(limitation->AutoriserSignalerPresence(0x0A000000u + i));
    }
    ASSERT_EQ(limitation->NombreSources(), Max);
    // The newcomer takes the place of the least recently heard, the first one.
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(0x0B000000u));
    EXPECT_EQ(limitation->NombreSources(), Max);
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(Source));
    EXPECT_FALSE(limitation->EstEnLimitation(Source)) << "its count started over";
    // The second one was the least recently heard then, and it was forgotten for the first.
    EXPECT_TRUE(limitation->AutoriserSignalerPresence(AutreSource));
    EXPECT_FALSE(limitation->EstEnLimitation(AutreSource));
    // Saturated, a source outlives a whole table of newcomers.
    EXPECT_EQ(Demander(*limitation, 6, AutreSource), 6);
    ASSERT_TRUE(limitation->EstEnLimitation(AutreSource));
    for (uint32_t i = 1; i <= uint32_t(Max); ++i) {
        EXPECT_TRUE(limitation->AutoriserSignalerPresence(0x0C000000u + i));
    }
    EXPECT_TRUE(limitation->EstEnLimitation(AutreSource));
    EXPECT_TRUE(limitation->SignalerPresenceEnLimitation());
    horloge.Avancer(11 * SecondeLimitationDemandeDePresence);
    EXPECT_FALSE(limitation->EstEnLimitation(AutreSource));
    EXPECT_FALSE(limitation->SignalerPresenceEnLimitation());
}

} // namespace orv
