#include "platform/net/BoucleSockets.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace orv;

namespace {

using TypeDescripteur = TBoucleSockets::TypeDescripteurAttente;

// Counts its events and reads what made the socket ready, so that it goes quiet again.
class TAbonneCompteur final : public IAbonneBoucleSockets
{
public:
    explicit TAbonneCompteur(int AHandle) : FHandle(AHandle) {}
    void EvenementSocket(uint32_t AEvenements) override
    {
        ++Evenements;
        if (AEvenements & EPOLLIN) {
            char tampon[64];
            while (::recv(FHandle, tampon, sizeof tampon, MSG_DONTWAIT) > 0)
                ++Lectures;
        }
    }
    int Evenements = 0;
    int Lectures = 0;

private:
    int FHandle;
};

// Both ends of a local stream, the first one watched by the set.
class TPaireWatchee
{
public:
    TPaireWatchee()
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Bouts), 0);
        Abonne = std::make_unique<TAbonneCompteur>(Bouts[0]);
        Cle = TBoucleSockets::Instance().Ajouter(Bouts[0], EPOLLIN, *Abonne);
    }
    ~TPaireWatchee()
    {
        TBoucleSockets::Instance().Retirer(Cle);
        ::close(Bouts[0]);
        ::close(Bouts[1]);
    }
    void Ecrire() { ASSERT_EQ(::write(Bouts[1], "x", 1), 1); }

    int Bouts[2] = {-1, -1};
    std::unique_ptr<TAbonneCompteur> Abonne;
    uint64_t Cle = 0;
};

class TTube
{
public:
    TTube() { EXPECT_EQ(::pipe2(Bouts, O_CLOEXEC | O_NONBLOCK), 0); }
    ~TTube()
    {
        for (const int bout : Bouts)
            if (bout >= 0)
                ::close(bout);
    }
    void Ecrire() { ASSERT_EQ(::write(Bouts[1], "x", 1), 1); }
    int Bouts[2] = {-1, -1};
};

class BoucleSocketsTest : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationGuiEssai(); }
    // The lists the tests hand over are not glib's: the main loop's next wait admits its own again.
    void TearDown() override { TBoucleSockets::Instance().AdmettreAuProchainPassage(); }
    // Waits through the main loop until the condition holds; a bounded number of passes, each
    // ended at the latest by a ticking timer of its own.
    static bool TournerJusqua(const std::function<bool()>& ACondition)
    {
        QTimer garde;
        garde.start(50);
        for (int i = 0; i < 200 && !ACondition(); ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return ACondition();
    }
};

// The main loop's own wait: a socket, a timer and a call posted from another thread each end it,
// and the socket's event reaches its subscriber once per readiness.
TEST_F(BoucleSocketsTest, TheMainLoopWaitsOnTheSetAndStillSeesTimersAndPostedCalls)
{
    TPaireWatchee paire;
    if (!TBoucleSockets::Instance().AttenteDuFilPrincipal()) {
        GTEST_SKIP() << "the main loop is not glib's here";
    }
    QCoreApplication::processEvents();
    const uint64_t rendues = TBoucleSockets::Instance().AttentesRendues();

    paire.Ecrire();
    ASSERT_TRUE(TournerJusqua([&] { return paire.Abonne->Lectures == 1; }));
    EXPECT_EQ(paire.Abonne->Evenements, 1);

    bool minuterie = false;
    QTimer::singleShot(5, [&] { minuterie = true; });
    EXPECT_TRUE(TournerJusqua([&] { return minuterie; }));

    bool appel = false;
    std::thread autre([&] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { appel = true; }, Qt::QueuedConnection);
    });
    autre.join();
    EXPECT_TRUE(TournerJusqua([&] { return appel; }));

    paire.Ecrire();
    ASSERT_TRUE(TournerJusqua([&] { return paire.Abonne->Lectures == 2; }));
    EXPECT_EQ(paire.Abonne->Evenements, 2);
    // Every one of those waits was the set's.
    EXPECT_EQ(TBoucleSockets::Instance().AttentesRendues(), rendues);
}

// Glib's lists, by hand: the first wait's other descriptors join the set, answer in poll's
// terms, and leave it for good once the list no longer holds them; a list the set cannot serve
// (a descriptor it did not admit, a file epoll refuses) goes to a plain wait.
TEST_F(BoucleSocketsTest, AWaitListIsServedByTheSetOrByAPlainWait)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    TPaireWatchee paire;
    TTube tube;
    const int epoll = boucle.HandleEpoll();
    boucle.AdmettreAuProchainPassage();

    TypeDescripteur liste[] = {{epoll, POLLIN, 0}, {tube.Bouts[0], POLLIN, 0}};
    EXPECT_EQ(boucle.Attendre(liste, 2, 0), 0);
    tube.Ecrire();
    EXPECT_EQ(boucle.Attendre(liste, 2, 1000), 1);
    EXPECT_EQ(liste[0].Retour, 0);
    EXPECT_EQ(liste[1].Retour, POLLIN);

    // A socket's readiness is the epoll descriptor's, and its pass needs no second wait.
    paire.Ecrire();
    EXPECT_EQ(boucle.Attendre(liste, 2, 1000), 2);
    EXPECT_EQ(liste[0].Retour, POLLIN);
    EXPECT_EQ(boucle.Traiter(0), 1);
    EXPECT_EQ(paire.Abonne->Lectures, 1);

    // Dropped from the list, the pipe no longer counts, even though it is still readable.
    TypeDescripteur seul[] = {{epoll, POLLIN, 0}};
    EXPECT_EQ(boucle.Attendre(seul, 1, 0), 0);
    EXPECT_EQ(boucle.Traiter(0), 0);

    // Gone from the list once, the number may have been given again: the pipe is not taken back.
    const uint64_t rendues = boucle.AttentesRendues();
    EXPECT_EQ(boucle.Attendre(liste, 2, 0), 1);
    EXPECT_EQ(liste[1].Retour, POLLIN);
    EXPECT_EQ(boucle.AttentesRendues(), rendues + 1);

    // A regular file cannot join an epoll set, even at admission: the plain wait answers for the
    // whole list.
    std::FILE* fichier = std::tmpfile();
    ASSERT_NE(fichier, nullptr);
    TypeDescripteur avecFichier[] = {{epoll, POLLIN, 0}, {::fileno(fichier), POLLIN, 0}};
    boucle.AdmettreAuProchainPassage();
    EXPECT_EQ(boucle.Attendre(avecFichier, 2, 0), 1);
    EXPECT_EQ(avecFichier[1].Retour, POLLIN);
    EXPECT_EQ(boucle.AttentesRendues(), rendues + 2);
    std::fclose(fichier);

    // Without the set's descriptor the list is not the set's business at all.
    TypeDescripteur sansEpoll[] = {{tube.Bouts[0], POLLIN, 0}};
    EXPECT_EQ(boucle.Attendre(sansEpoll, 1, 0), 1);
    EXPECT_EQ(sansEpoll[0].Retour, POLLIN);
}

// Glib closes one of its descriptors and a socket gets the same number: when the list stops
// naming it, the set must not drop the socket's watch with it.
TEST_F(BoucleSocketsTest, ANumberReusedByASocketKeepsTheSocketsWatch)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    TTube tube;
    const int numero = tube.Bouts[0];
    TypeDescripteur liste[] = {{boucle.HandleEpoll(), POLLIN, 0}, {numero, POLLIN, 0}};
    boucle.AdmettreAuProchainPassage();
    EXPECT_EQ(boucle.Attendre(liste, 2, 0), 0);
    ::close(tube.Bouts[0]);
    tube.Bouts[0] = -1;

    int bouts[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, bouts), 0);
    if (bouts[0] != numero) {
        ASSERT_EQ(::dup3(bouts[0], numero, O_CLOEXEC), numero);
        ::close(bouts[0]);
    }
    TAbonneCompteur abonne(numero);
    const uint64_t cle = boucle.Ajouter(numero, EPOLLIN, abonne);

    TypeDescripteur seul[] = {{boucle.HandleEpoll(), POLLIN, 0}};
    EXPECT_EQ(boucle.Attendre(seul, 1, 0), 0);
    ASSERT_EQ(::write(bouts[1], "x", 1), 1);
    EXPECT_EQ(boucle.Traiter(1000), 1);
    EXPECT_EQ(abonne.Lectures, 1);

    boucle.Retirer(cle);
    ::close(numero);
    ::close(bouts[1]);
}

// A caller that waits on the set directly waits for a socket, not for glib's descriptors.
TEST_F(BoucleSocketsTest, ADirectWaitHandsSocketsOnlyWhateverElseIsReady)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    TPaireWatchee paire;
    TTube tube;
    TypeDescripteur liste[] = {{boucle.HandleEpoll(), POLLIN, 0}, {tube.Bouts[0], POLLIN, 0}};
    boucle.AdmettreAuProchainPassage();
    EXPECT_EQ(boucle.Attendre(liste, 2, 0), 0);
    tube.Ecrire();
    EXPECT_EQ(boucle.Traiter(20), 0);
    std::thread ecrivain([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        paire.Ecrire();
    });
    EXPECT_EQ(boucle.Traiter(5000), 1);
    ecrivain.join();
    EXPECT_EQ(paire.Abonne->Lectures, 1);
    // The pipe leaves the set before its descriptor closes.
    TypeDescripteur seul[] = {{boucle.HandleEpoll(), POLLIN, 0}};
    EXPECT_EQ(boucle.Attendre(seul, 1, 0), 0);
}

// A handler learns how many sockets of its pass still wait for the thread: what a server uses
// to hand work over only when others are kept waiting.
TEST_F(BoucleSocketsTest, AHandlerSeesTheEventsOfItsPassStillWaitingBehindIt)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    std::vector<size_t> vus;
    struct TAbonneTemoin final : IAbonneBoucleSockets
    {
        explicit TAbonneTemoin(std::vector<size_t>& AVus) : Vus(AVus) {}
        void EvenementSocket(uint32_t) override
        {
            Vus.push_back(TBoucleSockets::Instance().EvenementsEnAttente());
            char tampon[8];
            while (::read(Handle, tampon, sizeof tampon) > 0) {
            }
        }
        std::vector<size_t>& Vus;
        int Handle = -1;
    };
    TTube tubes[3];
    std::vector<std::unique_ptr<TAbonneTemoin>> abonnes;
    std::vector<uint64_t> cles;
    for (TTube& tube : tubes) {
        abonnes.push_back(std::make_unique<TAbonneTemoin>(vus));
        abonnes.back()->Handle = tube.Bouts[0];
        cles.push_back(boucle.Ajouter(tube.Bouts[0], EPOLLIN, *abonnes.back()));
    }
    int fins = 0;
    std::function<void()> fin = [&fins, &vus] {
        ++fins;
        EXPECT_EQ(vus.size(), 3u) << "after the pass's last handler";
    };
    boucle.AjouterFinDePassage(&fin);
    for (TTube& tube : tubes)
        tube.Ecrire();
    EXPECT_EQ(boucle.Traiter(1000), 3);
    boucle.RetirerFinDePassage(&fin);
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(vus, (std::vector<size_t>{2, 1, 0}));
    EXPECT_EQ(boucle.EvenementsEnAttente(), 0u);
    tubes[1].Ecrire();
    vus.clear();
    EXPECT_EQ(boucle.Traiter(1000), 1);
    EXPECT_EQ(vus, std::vector<size_t>{0});
    for (const uint64_t cle : cles)
        boucle.Retirer(cle);
}

// Work held back for a timer, whose letting go makes a pipe of the set ready; its event counted.
struct TRetenueTemoin final : IAttenteRetenue, IAbonneBoucleSockets
{
    bool Retenue() const override { return Tenue; }
    void Relacher() override
    {
        Tenue = false;
        ++Relachees;
        Echeance.Ecrire();
    }
    void EvenementSocket(uint32_t) override
    {
        char octet;
        while (::read(Echeance.Bouts[0], &octet, 1) == 1)
            ++Echues;
    }
    bool Tenue = true;
    int Relachees = 0;
    int Echues = 0;
    TTube Echeance;
};

// A wait that may sleep lets the work held back go only when nothing else is ready, through the
// set's own wait and through the main loop's alike; a look at what is ready leaves it ready.
TEST_F(BoucleSocketsTest, WorkHeldBackGoesWhenTheLoopWouldSleepAndOnlyThen)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    TPaireWatchee paire;
    TRetenueTemoin retenue;
    const uint64_t cle = boucle.Ajouter(retenue.Echeance.Bouts[0], EPOLLIN, retenue);
    boucle.AjouterRetenue(retenue);
    EXPECT_FALSE(boucle.AutresPrets());
    // The loop's own bookkeeping ready stops nobody's work.
    retenue.Echeance.Ecrire();
    EXPECT_TRUE(boucle.AutresPrets());
    boucle.DeclarerInterne(cle);
    EXPECT_FALSE(boucle.AutresPrets());
    EXPECT_EQ(boucle.Traiter(0), 1);
    retenue.Echues = 0;
    paire.Ecrire();
    EXPECT_TRUE(boucle.AutresPrets());
    EXPECT_EQ(boucle.Traiter(5000), 1);
    EXPECT_EQ(paire.Abonne->Lectures, 1) << "the frame ready, still ready after the look";
    EXPECT_EQ(retenue.Relachees, 0);
    EXPECT_EQ(boucle.Traiter(5000), 1);
    EXPECT_EQ(retenue.Relachees, 1);
    EXPECT_EQ(retenue.Echues, 1);

    // The main loop's wait: held back while a frame is ready, let go once it is served.
    retenue.Tenue = true;
    TypeDescripteur liste[] = {{boucle.HandleEpoll(), POLLIN, 0}};
    boucle.AdmettreAuProchainPassage();
    paire.Ecrire();
    EXPECT_EQ(boucle.Attendre(liste, 1, 5000), 1);
    EXPECT_EQ(boucle.Traiter(0), 1);
    EXPECT_EQ(retenue.Relachees, 1);
    EXPECT_EQ(boucle.Attendre(liste, 1, 5000), 1);
    EXPECT_EQ(retenue.Relachees, 2);
    EXPECT_EQ(boucle.Traiter(0), 1);
    EXPECT_EQ(retenue.Echues, 2);
    // A wait that may not sleep lets nothing go.
    retenue.Tenue = true;
    EXPECT_EQ(boucle.Traiter(0), 0);
    EXPECT_EQ(retenue.Relachees, 2);
    boucle.RetirerRetenue(retenue);
    boucle.Retirer(cle);
}

// A look from a handler at what else waits: the events of its own pass behind it count as the
// set's, the loop's bookkeeping among them passed over as when the kernel tells it, and an event
// whose watch an earlier handler took away is never served, so nobody waits for it.
TEST_F(BoucleSocketsTest, ALookFromAHandlerWeighsItsPassAsTheSetsReady)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    struct TAbonneRegard final : IAbonneBoucleSockets
    {
        void EvenementSocket(uint32_t) override
        {
            char tampon[8];
            while (::read(Tube.Bouts[0], tampon, sizeof tampon) > 0) {
            }
            if (AvantDeRegarder)
                AvantDeRegarder();
            Vu = TBoucleSockets::Instance().AutresPrets();
        }
        TTube Tube;
        std::function<void()> AvantDeRegarder;
        bool Vu = false;
    };
    struct TCas
    {
        const char* Nom;
        bool Interne;
        bool RetireAvant;
        bool Attendu;
    };
    const TCas cas[] = {
        {"another socket behind", false, false, true},
        {"the bookkeeping behind", true, false, false},
        {"a watch taken away behind", false, true, false},
    };
    for (const TCas& c : cas) {
        TAbonneRegard regard;
        TAbonneRegard derriere;
        const uint64_t cleRegard = boucle.Ajouter(regard.Tube.Bouts[0], EPOLLIN, regard, true);
        uint64_t cleDerriere = boucle.Ajouter(derriere.Tube.Bouts[0], EPOLLIN, derriere);
        if (c.Interne)
            boucle.DeclarerInterne(cleDerriere);
        if (c.RetireAvant)
            regard.AvantDeRegarder = [&] { boucle.Retirer(std::exchange(cleDerriere, 0)); };
        regard.Tube.Ecrire();
        derriere.Tube.Ecrire();
        EXPECT_EQ(boucle.Traiter(1000), c.RetireAvant ? 1 : 2) << c.Nom;
        EXPECT_EQ(regard.Vu, c.Attendu) << c.Nom;
        boucle.Retirer(cleRegard);
        if (cleDerriere != 0)
            boucle.Retirer(cleDerriere);
    }
}

} // namespace

// A first subscriber's event goes before the others of its pass, whatever order the set gave
// them in: a listening socket lets its newcomers in before the connections already there are
// read.
TEST_F(BoucleSocketsTest, AFirstSubscribersEventGoesBeforeTheOthersOfItsPass)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    std::vector<int> ordre;
    struct TAbonneRang final : IAbonneBoucleSockets
    {
        TAbonneRang(std::vector<int>& AOrdre, int ARang, int AHandle) : Ordre(AOrdre), Rang(ARang), Handle(AHandle) {}
        void EvenementSocket(uint32_t) override
        {
            Ordre.push_back(Rang);
            char tampon[8];
            while (::read(Handle, tampon, sizeof tampon) > 0) {
            }
        }
        std::vector<int>& Ordre;
        int Rang;
        int Handle;
    };
    TTube tubes[4];
    std::vector<std::unique_ptr<TAbonneRang>> abonnes;
    std::vector<uint64_t> cles;
    for (int i = 0; i < 4; ++i) {
        abonnes.push_back(std::make_unique<TAbonneRang>(ordre, i, tubes[i].Bouts[0]));
        // The last one watched, and the last one ready, is the first subscriber.
        cles.push_back(boucle.Ajouter(tubes[i].Bouts[0], EPOLLIN, *abonnes.back(), i == 3));
    }
    for (TTube& tube : tubes)
        tube.Ecrire();
    EXPECT_EQ(boucle.Traiter(1000), 4);
    ASSERT_EQ(ordre.size(), 4u);
    EXPECT_EQ(ordre.front(), 3);
    // Its priority withdrawn, it takes its turn again.
    boucle.Prioriser(cles[3], false);
    ordre.clear();
    for (TTube& tube : tubes)
        tube.Ecrire();
    EXPECT_EQ(boucle.Traiter(1000), 4);
    ASSERT_EQ(ordre.size(), 4u);
    EXPECT_NE(ordre.front(), 3);
    for (const uint64_t cle : cles)
        boucle.Retirer(cle);
}

// The ends of connections (peers that closed) go after the other events of their pass, a few a
// pass: a frame that became ready behind hundreds of peers' closes is served first, in the first
// pass, and the ends are all served over the passes that follow.
TEST_F(BoucleSocketsTest, AFrameReadyBehindManyEndsGoesFirstAndTheEndsFollowAFewAPass)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    struct TAbonneOrdre final : IAbonneBoucleSockets
    {
        TAbonneOrdre(std::vector<int>& AOrdre, int ARang, int AHandle) : Ordre(AOrdre), Rang(ARang), Handle(AHandle) {}
        void EvenementSocket(uint32_t AEvenements) override
        {
            Ordre.push_back(Rang);
            // An end is handled as a connection's close is: its watch goes.
            if ((AEvenements & (EPOLLRDHUP | EPOLLHUP)) != 0) {
                TBoucleSockets::Instance().Retirer(Cle);
                return;
            }
            char tampon[8];
            while (::read(Handle, tampon, sizeof tampon) > 0) {
            }
        }
        std::vector<int>& Ordre;
        int Rang;
        int Handle;
        uint64_t Cle = 0;
    };
    constexpr int Fins = 600;
    std::vector<int> ordre;
    std::vector<std::array<int, 2>> paires(Fins + 1);
    std::vector<std::unique_ptr<TAbonneOrdre>> abonnes;
    for (int i = 0; i <= Fins; ++i) {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, paires[size_t(i)].data()), 0);
        abonnes.push_back(std::make_unique<TAbonneOrdre>(ordre, i, paires[size_t(i)][0]));
        abonnes.back()->Cle = boucle.Ajouter(paires[size_t(i)][0], EPOLLIN | EPOLLRDHUP, *abonnes.back());
    }
    for (int i = 0; i < Fins; ++i)
        ::close(std::exchange(paires[size_t(i)][1], -1));
    // The frame, last ready.
    ASSERT_EQ(::write(paires[size_t(Fins)][1], "x", 1), 1);
    std::vector<size_t> parPassage;
    for (int passage = 0; passage < 100 && ordre.size() < size_t(Fins) + 1; ++passage) {
        const size_t avant = ordre.size();
        boucle.Traiter(0);
        parPassage.push_back(ordre.size() - avant);
    }
    ASSERT_EQ(ordre.size(), size_t(Fins) + 1);
    EXPECT_EQ(ordre.front(), Fins) << "the frame waited for the ends ready before it";
    for (const size_t servis : parPassage) {
        EXPECT_LE(servis, 65u);
    }
    boucle.Retirer(abonnes.back()->Cle);
    for (auto& paire : paires)
        for (const int bout : paire)
            if (bout >= 0)
                ::close(bout);
}

// However many other events are ready, the ends keep their share of a pass: a crowd's frames never
// hold its departures, and the descriptors they keep, for good.
TEST_F(BoucleSocketsTest, TheEndsKeepTheirShareOfAPassBesideManyFrames)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    struct TAbonneGenre final : IAbonneBoucleSockets
    {
        TAbonneGenre(int& AFins, int& ATrames, int AHandle) : Fins(AFins), Trames(ATrames), Handle(AHandle) {}
        void EvenementSocket(uint32_t AEvenements) override
        {
            if ((AEvenements & (EPOLLRDHUP | EPOLLHUP)) != 0) {
                ++Fins;
                TBoucleSockets::Instance().Retirer(Cle);
                return;
            }
            ++Trames;
            char tampon[8];
            while (::read(Handle, tampon, sizeof tampon) > 0) {
            }
        }
        int& Fins;
        int& Trames;
        int Handle;
        uint64_t Cle = 0;
    };
    constexpr int Fins = 100, Trames = 400;
    int fins = 0, trames = 0;
    std::vector<std::array<int, 2>> paires(Fins + Trames);
    std::vector<std::unique_ptr<TAbonneGenre>> abonnes;
    for (size_t i = 0; i < paires.size(); ++i) {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, paires[i].data()), 0);
        abonnes.push_back(std::make_unique<TAbonneGenre>(fins, trames, paires[i][0]));
        abonnes.back()->Cle = boucle.Ajouter(paires[i][0], EPOLLIN | EPOLLRDHUP, *abonnes.back());
    }
    // The ends first, then the frames, more than a pass hands.
    for (int i = 0; i < Fins; ++i)
        ::close(std::exchange(paires[size_t(i)][1], -1));
    for (int i = Fins; i < Fins + Trames; ++i) {
        ASSERT_EQ(::write(paires[size_t(i)][1], "x", 1), 1);
    }
    boucle.Traiter(0);
    EXPECT_GT(fins, 0) << "a pass full of frames handed no end";
    EXPECT_GT(trames, 0);
    for (int passage = 0; passage < 100 && (fins < Fins || trames < Trames); ++passage)
        boucle.Traiter(0);
    EXPECT_EQ(fins, Fins);
    EXPECT_EQ(trames, Trames);
    for (size_t i = size_t(Fins); i < paires.size(); ++i)
        boucle.Retirer(abonnes[i]->Cle);
    for (auto& paire : paires)
        for (const int bout : paire)
            if (bout >= 0)
                ::close(bout);
}

// More sockets stay ready than a pass hands, each read a little at a time as a connection's read
// is bounded (large uploads from hundreds of clients at once): the set gives them back in the
// same order at every wait, and those behind the pass's share must still get their turn, as must
// ends whose socket still holds data past a read.
TEST_F(BoucleSocketsTest, SocketsThatStayReadyBeyondAPassAreAllServedInTurn)
{
    TBoucleSockets& boucle = TBoucleSockets::Instance();
    struct TAbonneLent final : IAbonneBoucleSockets
    {
        explicit TAbonneLent(int AHandle) : Handle(AHandle) {}
        void EvenementSocket(uint32_t) override
        {
            ++Evenements;
            char octet;
            (void)::read(Handle, &octet, 1);
        }
        int Handle;
        int Evenements = 0;
        uint64_t Cle = 0;
    };
    struct TCas
    {
        const char* Nom;
        int Sockets;
        bool Fins;
        int Passages;
        // Each pass run on what the main loop's wait got, as its wake-up runs it.
        bool ParLAttente = false;
    };
    // Twice as many as a wait reads (1,024): the set gives them back a block at a time, the
    // blocks in turn, so those a pass left are not in the next wait's block; three times the
    // passes that serving each once takes.
    for (const TCas& cas : {TCas{"frames", 300, false, 8}, TCas{"ends holding data", 100, true, 8},
                            TCas{"more frames than a wait reads", 2048, false, 3 * 2048 / 256},
                            TCas{"more ends holding data than a wait reads", 2048, true, 3 * 2048 / 64},
                            TCas{"more frames than the main loop's wait reads", 2048, false, 3 * 2048 / 256, true}}) {
        SCOPED_TRACE(cas.Nom);
        std::vector<std::array<int, 2>> paires(size_t(cas.Sockets));
        std::vector<std::unique_ptr<TAbonneLent>> abonnes;
        for (auto& paire : paires) {
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, paire.data()), 0);
            abonnes.push_back(std::make_unique<TAbonneLent>(paire[0]));
            abonnes.back()->Cle = boucle.Ajouter(paire[0], EPOLLIN | EPOLLRDHUP, *abonnes.back());
            const char octets[64] = {};
            ASSERT_EQ(::write(paire[1], octets, sizeof octets), ssize_t(sizeof octets));
            if (cas.Fins) {
                ::close(std::exchange(paire[1], -1));
            }
        }
        TypeDescripteur liste[] = {{boucle.HandleEpoll(), POLLIN, 0}};
        boucle.AdmettreAuProchainPassage();
        for (int passage = 0; passage < cas.Passages; ++passage) {
            if (cas.ParLAttente) {
                ASSERT_EQ(boucle.Attendre(liste, 1, 0), 1);
            }
            boucle.Traiter(0);
        }
        size_t jamais = 0;
        for (const auto& abonne : abonnes)
            jamais += abonne->Evenements == 0 ? 1 : 0;
        EXPECT_EQ(jamais, 0u) << "of " << abonnes.size() << " sockets, never served after " << cas.Passages << " passes";
        for (size_t i = 0; i < abonnes.size(); ++i) {
            boucle.Retirer(abonnes[i]->Cle);
            for (const int bout : paires[i])
                if (bout >= 0)
                    ::close(bout);
        }
    }
}
