// The turns of the calls in turns, on a clock the test moves: a turn's writes get what its
// commit and notices leave of the bound, a call's first piece is paused after as a turn is,
// only the frames the turns held count into the pause, and the pause and the turn give way to
// frames ready, never to an idle loop.

#include "network/ToursSuites.h"

#include "network/SuiteAppelService.h"
#include "platform/net/BoucleSockets.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orv {

namespace {

using namespace std::chrono_literals;
using THorloge = TToursSuites::THorloge;

struct THorlogeTours
{
    THorloge::time_point Maintenant{THorloge::duration(1000000000)};
    TToursSuites Tours{[this] { return Maintenant; }};
};

// Turns the loop until APret holds or a few seconds have passed.
template <class F>
bool TournerJusqua(F APret)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!APret() && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    return APret();
}

// A rest of ATours turns whose writes run as long as they are given, and whose commit and
// notices cost AFixe plus AParEcriture times the writes: each turn's writes and whole cost.
struct TResteMesure
{
    std::vector<std::chrono::nanoseconds> Ecritures;
    std::vector<std::chrono::nanoseconds> Couts;
};

struct TEtatReste
{
    THorlogeTours* Horloge;
    TResteMesure* Mesure;
    int Reste;
    std::chrono::nanoseconds Fixe;
    double ParEcriture;
    // What the last turn has left to write, fewer than it is given; negative: as much as given.
    std::chrono::nanoseconds Derniere{-1};
};

void TourReste(const std::shared_ptr<TEtatReste>& AEtat, std::chrono::nanoseconds AEcritures)
{
    if (AEtat->Reste == 1 && AEtat->Derniere >= 0ns)
        AEcritures = std::min(AEcritures, AEtat->Derniere);
    const auto cout =
        AEcritures + AEtat->Fixe + std::chrono::nanoseconds(int64_t(double(AEcritures.count()) * AEtat->ParEcriture));
    AEtat->Horloge->Maintenant += cout;
    AEtat->Mesure->Ecritures.push_back(AEcritures);
    AEtat->Mesure->Couts.push_back(cout);
    if (--AEtat->Reste > 0)
        AEtat->Horloge->Tours.Ajouter(1,
                                      [AEtat](std::chrono::nanoseconds AProchaines) { TourReste(AEtat, AProchaines); });
}

void LancerReste(THorlogeTours& AHorloge, TResteMesure& AMesure, int ATours, std::chrono::nanoseconds AFixe,
                 double AParEcriture, std::chrono::nanoseconds ADerniere = std::chrono::nanoseconds(-1))
{
    auto etat = std::make_shared<TEtatReste>(TEtatReste{&AHorloge, &AMesure, ATours, AFixe, AParEcriture, ADerniere});
    AHorloge.Tours.Ajouter(1, [etat](std::chrono::nanoseconds AEcritures) { TourReste(etat, AEcritures); });
}

} // namespace

// Whatever the share of a turn its commit and notices take, the turns settle within their bound
// as the loop pays it, the writes taking what is left; a commit costlier than the bound by itself
// leaves the writes a quarter of it, no less.
TEST(ToursSuites, ATurnsWritesGetWhatItsCommitAndNoticesLeaveOfTheBound)
{
    struct TCas
    {
        const char* Nom;
        std::chrono::nanoseconds Fixe;
        double ParEcriture;
        std::chrono::nanoseconds CoutMax;
    };
    const TCas cas[] = {
        {"commit as long as the writes", 0ns, 1.0, 1100us},
        {"commit and notices thrice the writes", 0ns, 3.0, 1100us},
        {"a fixed part and twice the writes", 300us, 2.0, 1100us},
        {"a commit longer than the bound", 1500us, 1.0, 1500us + 2 * 250us + 10us},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        THorlogeTours horloge;
        horloge.Tours.Borne = 1ms;
        TResteMesure mesure;
        LancerReste(horloge, mesure, 12, c.Fixe, c.ParEcriture);
        ASSERT_TRUE(TournerJusqua([&] { return mesure.Couts.size() == 12; }));
        // The last turns, once the first ones were measured.
        for (size_t i = 6; i < mesure.Couts.size(); ++i) {
            EXPECT_LE(mesure.Couts[i], c.CoutMax) << "turn " << i;
            EXPECT_GE(mesure.Ecritures[i], 250us) << "turn " << i;
        }
    }
}

// A turn that writes less than it was given (a call's last users, a connection gone with
// nothing written) costs far less than its bound without its writes having taken a larger
// share: the next call's turns keep within the bound.
TEST(ToursSuites, ATurnEndingShortOfItsWritesTeachesNothingOfTheirShare)
{
    struct TCas
    {
        const char* Nom;
        std::chrono::nanoseconds Fixe;
        std::chrono::nanoseconds Derniere;
    };
    const TCas cas[] = {
        {"the call's last users, fewer than the writes could take", 0ns, 20us},
        {"a connection gone: nothing written", 5us, 0ns},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        THorlogeTours horloge;
        horloge.Tours.Borne = 1ms;
        TResteMesure premier;
        LancerReste(horloge, premier, 8, c.Fixe, 1.0, c.Derniere);
        ASSERT_TRUE(TournerJusqua([&] { return premier.Couts.size() == 8; }));
        EXPECT_LT(horloge.Tours.DureeEcritures(), 600us);
        TResteMesure suivant;
        LancerReste(horloge, suivant, 3, c.Fixe, 1.0);
        ASSERT_TRUE(TournerJusqua([&] { return suivant.Couts.size() == 3; }));
        for (size_t i = 0; i < suivant.Couts.size(); ++i) {
            EXPECT_LE(suivant.Couts[i], 1100us) << "turn " << i;
        }
    }
}

// A bound of 0 has each turn write one step, as the tests that count turns need.
TEST(ToursSuites, ABoundOfZeroGivesTheWritesNoTime)
{
    THorlogeTours horloge;
    horloge.Tours.Borne = 0ns;
    TResteMesure mesure;
    LancerReste(horloge, mesure, 3, 500us, 1.0);
    ASSERT_TRUE(TournerJusqua([&] { return mesure.Couts.size() == 3; }));
    for (const auto ecritures : mesure.Ecritures) {
        EXPECT_EQ(ecritures, 0ns);
    }
}

// A call's first piece, run outside any turn, is paused after as long as it cost, counted to the
// end of its frame's handling (the loop's next pass): its first turn does not follow at once. A
// pause already under way goes on after it. The piece's writes teach the next turn's share.
TEST(ToursSuites, ACallsFirstPieceIsPausedAfterAsATurnIs)
{
    THorlogeTours horloge;
    horloge.Tours.Borne = 1ms;
    int tours = 0;
    const auto debut = horloge.Maintenant;
    horloge.Maintenant += 2ms;
    horloge.Tours.AjouterApresPiece(
        1, [&](std::chrono::nanoseconds) { ++tours; }, debut, 250us);
    // What its frame's handling does after the piece, before the loop turns again.
    horloge.Maintenant += 1ms;
    ASSERT_TRUE(TournerJusqua([&] { return horloge.Tours.DernierePause() > 0ns || tours > 0; }));
    EXPECT_EQ(tours, 0) << "the first turn ran right after the piece";
    EXPECT_EQ(horloge.Tours.DernierePause(), 3ms);
    ASSERT_TRUE(TournerJusqua([&] { return tours == 1; }));
    // 250 µs of 3 ms: the next writes get a twelfth of the bound, held to a quarter.
    EXPECT_EQ(horloge.Tours.DureeEcritures(), 250us);

    // Another call's piece during the pause after a turn: the pause goes on after the piece.
    horloge.Tours.Ajouter(2, [&](std::chrono::nanoseconds) {
        horloge.Maintenant += 4ms;
        ++tours;
        horloge.Tours.Ajouter(2, [&](std::chrono::nanoseconds) { ++tours; });
    });
    ASSERT_TRUE(TournerJusqua([&] { return tours == 2; }));
    ASSERT_EQ(horloge.Tours.DernierePause(), 4ms);
    const auto piece = horloge.Maintenant + 1ms;
    horloge.Maintenant = piece + 500us;
    horloge.Tours.AjouterApresPiece(
        3, [&](std::chrono::nanoseconds) { ++tours; }, piece, 250us);
    ASSERT_TRUE(TournerJusqua([&] { return horloge.Tours.DernierePause() != 0ns || tours > 2; }));
    EXPECT_EQ(tours, 2);
    // The 4 ms armed, less the 1.5 ms that passed, and the piece's 500 µs.
    EXPECT_EQ(horloge.Tours.DernierePause(), 4ms - 1500us + 500us);
    ASSERT_TRUE(TournerJusqua([&] { return tours == 4; }));
}

// A call's first piece that comes while the loop owes a pause (another call's piece in the same
// pass, the pause after it under way, a turn running) is a turn come before its time: it writes
// one step, not a whole bound, so that calls whose frames come together do not hold the loop a
// bound each, back to back. Once the pause is paid and nothing waits, a piece has its bound.
TEST(ToursSuites, APieceComingWhileThePauseIsOwedWritesOneStep)
{
    THorlogeTours horloge;
    horloge.Tours.Borne = 1ms;
    EXPECT_EQ(horloge.Tours.DureeEcrituresPiece(), 250us) << "nothing owed";
    int tours = 0;
    std::chrono::nanoseconds dansUnTour{-1};
    horloge.Tours.AjouterApresPiece(
        1,
        [&](std::chrono::nanoseconds) {
            dansUnTour = horloge.Tours.DureeEcrituresPiece();
            ++tours;
        },
        horloge.Maintenant, 250us);
    horloge.Maintenant += 1ms;
    EXPECT_EQ(horloge.Tours.DureeEcrituresPiece(), 0ns) << "another call's piece in the same pass";
    ASSERT_TRUE(TournerJusqua([&] { return horloge.Tours.DernierePause() > 0ns || tours > 0; }));
    EXPECT_EQ(horloge.Tours.DureeEcrituresPiece(), 0ns) << "during the pause after a piece";
    ASSERT_TRUE(TournerJusqua([&] { return tours == 1; }));
    EXPECT_EQ(dansUnTour, 0ns) << "during a turn";
    EXPECT_EQ(horloge.Tours.DureeEcrituresPiece(), horloge.Tours.DureeEcritures()) << "the pause paid";
    EXPECT_GT(horloge.Tours.DureeEcrituresPiece(), 0ns);
}

// Only the held frames of the turns' commits count into the pause, and only while turns wait:
// another connection's, sent in the same passes, do not. A ticket done is forgotten.
TEST(ToursSuites, OnlyTheFramesTheTurnsHeldCountIntoThePause)
{
    THorlogeTours horloge;
    horloge.Tours.Borne = 1ms;
    horloge.Tours.SuivreTicket(7, 5);
    horloge.Tours.SuivreTicket(9, 5);
    horloge.Tours.SuivreTicket(4, 5);
    EXPECT_TRUE(horloge.Tours.TicketSuivi(7));
    EXPECT_TRUE(horloge.Tours.TicketSuivi(9));
    EXPECT_FALSE(horloge.Tours.TicketSuivi(4)) << "a ticket done already was followed";
    EXPECT_FALSE(horloge.Tours.TicketSuivi(8));
    // Nothing waits: nothing to pause.
    horloge.Tours.Compter(1ms, 7);
    EXPECT_EQ(horloge.Tours.Comptee(), 0ns);
    EXPECT_FALSE(horloge.Tours.TicketSuivi(7));
    EXPECT_TRUE(horloge.Tours.TicketSuivi(9));

    int tours = 0;
    horloge.Tours.Ajouter(1, [&](std::chrono::nanoseconds) {
        horloge.Maintenant += 1ms;
        ++tours;
        horloge.Tours.Ajouter(1, [&](std::chrono::nanoseconds) { ++tours; });
    });
    ASSERT_TRUE(TournerJusqua([&] { return tours == 1; }));
    horloge.Tours.Compter(300us, 8);
    EXPECT_EQ(horloge.Tours.Comptee(), 300us);
    EXPECT_TRUE(horloge.Tours.TicketSuivi(9));
    horloge.Tours.Compter(0ns, 9);
    EXPECT_EQ(horloge.Tours.Comptee(), 300us);
    EXPECT_FALSE(horloge.Tours.TicketSuivi(9));
    ASSERT_TRUE(TournerJusqua([&] { return tours == 2; }));
}

namespace {

// A pipe in the loop's socket set whose subscriber takes one byte an event, each a frame served:
// it stays ready while bytes are left, as a connection with frames left does.
struct TTrames final : IAbonneBoucleSockets
{
    explicit TTrames(std::vector<char>& AOrdre) : Ordre(AOrdre)
    {
        EXPECT_EQ(::pipe2(Bouts, O_CLOEXEC | O_NONBLOCK), 0);
        Cle = TBoucleSockets::Instance().Ajouter(Bouts[0], EPOLLIN, *this);
    }
    ~TTrames()
    {
        TBoucleSockets::Instance().Retirer(Cle);
        ::close(Bouts[0]);
        ::close(Bouts[1]);
    }
    void Envoyer(int ANombre)
    {
        for (int i = 0; i < ANombre; ++i) {
            ASSERT_EQ(::write(Bouts[1], "t", 1), 1);
        }
    }
    void EvenementSocket(uint32_t) override
    {
        char octet;
        if (::read(Bouts[0], &octet, 1) == 1)
            Ordre.push_back('t');
    }
    std::vector<char>& Ordre;
    int Bouts[2] = {-1, -1};
    uint64_t Cle = 0;
};

} // namespace

// The pause after a turn is the others' only while they want the loop: frames that came during a
// turn are all served before the next, and then, nothing else being ready, the next turn runs at
// once rather than when its pause (a minute here) ends.
TEST(ToursSuites, AnIdleLoopRunsTheNextTurnOnceTheFramesReadyAreServed)
{
    THorlogeTours horloge;
    horloge.Tours.Borne = 1ms;
    std::vector<char> ordre;
    TTrames trames(ordre);
    horloge.Tours.Ajouter(1, [&](std::chrono::nanoseconds) {
        ordre.push_back('T');
        horloge.Maintenant += std::chrono::minutes(1);
        trames.Envoyer(3);
        horloge.Tours.Ajouter(1, [&](std::chrono::nanoseconds) { ordre.push_back('T'); });
    });
    ASSERT_TRUE(TournerJusqua([&] { return ordre.size() == 5; }));
    EXPECT_EQ(std::string(ordre.begin(), ordre.end()), "TtttT");
    EXPECT_EQ(horloge.Tours.DernierePause(), std::chrono::minutes(1));
    EXPECT_EQ(horloge.Tours.PausesRelachees(), 1u);
}

// A turn's steps stop for a frame ready on the loop, long before their time; such a turn teaches
// nothing of the writes' share. Outside a turn a body is never stopped so.
TEST(ToursSuites, ATurnsStepsStopForAFrameReady)
{
    EXPECT_FALSE(TPorteeArretTour::Demande());
    THorlogeTours horloge;
    // A quarter of a minute for the writes, before any turn was measured.
    horloge.Tours.Borne = std::chrono::minutes(1);
    const auto ecritures = horloge.Tours.DureeEcritures();
    std::vector<char> ordre;
    TTrames trames(ordre);
    trames.Envoyer(1);
    // The frame is served first; the turn's steps then find it gone, and another sent meanwhile.
    bool arrete = false;
    int etapes = 0;
    horloge.Tours.Ajouter(1, [&](std::chrono::nanoseconds AEcritures) {
        ordre.push_back('T');
        const auto debut = std::chrono::steady_clock::now();
        trames.Envoyer(1);
        while (std::chrono::steady_clock::now() - debut < AEcritures) {
            ++etapes;
            if (TPorteeArretTour::Demande()) {
                arrete = true;
                break;
            }
        }
        horloge.Maintenant += 1ms;
        horloge.Tours.Ajouter(1, [&](std::chrono::nanoseconds) { ordre.push_back('T'); });
    });
    ASSERT_TRUE(TournerJusqua([&] { return ordre.size() == 4; }));
    EXPECT_EQ(std::string(ordre.begin(), ordre.end()), "tTtT");
    EXPECT_TRUE(arrete);
    EXPECT_GT(etapes, 0);
    EXPECT_EQ(horloge.Tours.DureeEcritures(), ecritures) << "a stopped turn taught the writes' share";
}


// The loop's own bookkeeping (the commits' wake-up) ready in the very pass of a turn, behind it,
// stops its steps no more than when it comes during the turn: the turn runs its time.
TEST(ToursSuites, TheBookkeepingOfItsOwnPassDoesNotStopATurn)
{
    THorlogeTours horloge;
    horloge.Tours.Borne = std::chrono::minutes(1);
    std::vector<char> ordre;
    TTrames commits(ordre);
    TBoucleSockets::Instance().DeclarerInterne(commits.Cle);
    bool arrete = false;
    horloge.Tours.Ajouter(1, [&](std::chrono::nanoseconds) {
        ordre.push_back('T');
        const auto debut = std::chrono::steady_clock::now();
        while (!arrete && std::chrono::steady_clock::now() - debut < 2ms)
            arrete = TPorteeArretTour::Demande();
    });
    // The turn's timer due before the wake-up is given: one pass gets both, the timer first.
    std::this_thread::sleep_for(1ms);
    commits.Envoyer(1);
    ASSERT_TRUE(TournerJusqua([&] { return ordre.size() == 2; }));
    EXPECT_EQ(std::string(ordre.begin(), ordre.end()), "Tt");
    EXPECT_FALSE(arrete);
}

} // namespace orv
