// The load generator against the real server in this process: the peers' threads run the
// scenarios while the test thread turns the server's socket loop.

#include "tests/load/ChargePair.h"

#include "controller/KxServeur.h"
#include "controller/tests/ServeurPairEssai.h"
#include "foundation/DictionnaireExtensions.h"
#include "network/BlackListageClientServeur.h"
#include "network/HorlogeReseau.h"
#include "network/VclCommTcp.h"
#include "platform/net/BoucleSockets.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/PortsEssai.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/I_GestionBaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace orv {

using namespace Qt::StringLiterals;
namespace c = charge;
namespace p = pair;
using namespace essai_serveur;

namespace {

// Runs AEtape on a thread of its own while this thread turns the server's loop.
template <class F>
auto Pendant(F AEtape) -> decltype(AEtape())
{
    // Polled by the calling thread while the load thread may set it, hence atomic; resultat needs
    // no such protection because it is read only after the join.
    std::atomic<bool> fini{false};
    // Value-initialised before the thread assigns it, so AEtape must return a
    // default-constructible, assignable type and cannot return void.
    decltype(AEtape()) resultat{};
    std::thread charge([&] {
        resultat = AEtape();
        fini = true;
    });
    // The step blocks on answers that only this loop can make the server give. Joining at once
    // instead would leave the peers waiting until their time-outs.
    while (!fini)
        TBoucleSockets::Instance().Traiter(5);
    charge.join();
    return resultat;
}

// A listener that closes every connection it accepts, as the server does for a black-listed
// address; until destroyed.
class TFermeTout
{
public:
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
    // back.
    TFermeTout()
    {
        FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof(adresse);
        ::bind(FEcoute, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse));
        ::listen(FEcoute, 64);
        ::getsockname(FEcoute, reinterpret_cast<sockaddr*>(&adresse), &taille);
        Port = ntohs(adresse.sin_port);
        // Started last, once the socket listens and Port is known. The loop ends at the first
        // accept that fails, which is how the destructor stops it.
        FThread = std::thread([this] {
            for (int client; (client = ::accept(FEcoute, nullptr, nullptr)) >= 0;)
                ::close(client);
        });
    }
    // The shutdown makes the blocked accept fail, so the join can return. Closing comes after the
    // join: the descriptor's number could otherwise be reused while the thread still passes it to
    // accept.
    ~TFermeTout()
    {
        ::shutdown(FEcoute, SHUT_RDWR);
        FThread.join();
        ::close(FEcoute);
    }
    uint16_t Port = 0;

private:
    int FEcoute = -1;
    std::thread FThread;
};

// A real server on the loopback with three users, and load parameters that each test adjusts
// before calling Executer. The fixture is built anew for each test, but within a test Parametres
// keeps its values from one case of a loop to the next.
class ChargeServeur : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        FinaliserNotificationsBaseUtilisateurs();
        // The extension is registered for the whole process and is built on BaseXi's bare pointer,
        // so TearDown removes it before the fixture's members are destroyed.
        TSingletonDictionnaireExtensions::AjouterExtension(
            IGestionBaseUtilisateurs::IID, Ref<IGestionBaseUtilisateurs>(CreerRef<TGestionBaseEssai>(BaseXi.get())));
        Utilisateur(u"alice"_s, u"Mot2Passe"_s);
        Utilisateur(u"bob"_s, u"b0b"_s);
        Utilisateur(u"carole"_s, u"c4role"_s);
        // All the peers share the loopback address, and some tests have logins refused on purpose.
        // The high limits keep those refusals from getting the address or the machine
        // black-listed, which would fail the sessions that should succeed.
        BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 1000000);
        BlackList->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteMachine, 1000000);
        Parametres.Port = ActiverTcpBoucleLocale(*Serveur);
        // A fatal failure here makes the test framework skip the test's body, while TearDown still
        // runs.
        ASSERT_NE(Parametres.Port, 0);
        Parametres.Threads = 3;
        Parametres.ConnexionsParThread = 2;
        // Two sessions on average for each of the 3 x 2 connections. Twelve also divides evenly
        // among two or three users taken in turn, which the exact failure counts rely on.
        Parametres.Sessions = 12;
        Parametres.Utilisateurs = {p::DonneesLogin::Client("alice", "Mot2Passe"), p::DonneesLogin::Client("bob", "b0b"),
                                   p::DonneesLogin::Client("carole", "c4role")};
    }

    void TearDown() override
    {
        Serveur.reset();
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
        FinaliserNotificationsBaseUtilisateurs();
        DefinirHorlogeReseau(nullptr);
    }

    void Utilisateur(const QString& ALogin, const QString& AMotDePasse)
    {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur.SetEnClair(ALogin);
        u.LoginUtilisateur.FModeComparaison = ModeComparaisonSansCasse;
        u.Nom = ALogin;
        u.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
        u.MotDePasse.SetEnClair(AMotDePasse);
        BaseXi->XiUtilisateur()->CreerArticle(u);
    }

    // Hides the free function of the same name, hence the qualified call. Parametres is read by
    // reference from the load's threads, so nothing may change it until this returns.
    c::ResultatCharge Executer()
    {
        return Pendant([&] { return c::Executer(Parametres); });
    }

    TObjetPossede<TBaseXiUTI> BaseXi{Creer<TBaseXiUTI>(0)};
    TObjetPossede<TClassBlackListageClientServeur> BlackList{Creer<TClassBlackListageClientServeur>()};
    // Declared after the black list whose bare pointer it receives, so it would be destroyed first
    // even without TearDown's reset.
    TObjetPossede<TKxServeur> Serveur{Creer<TKxServeur>(BlackList.get(), nullptr)};
    c::ParametresCharge Parametres;
};

std::string Erreurs(const c::ResultatCharge& AResultat)
{
    std::string texte;
    for (const std::string& e : AResultat.Erreurs)
        texte += e + "\n";
    return texte;
}

// Every scenario runs its sessions to the count on 3 threads of 2 connections each; the calls
// scenario with a host-description round trip standing for the call.
TEST_F(ChargeServeur, EveryScenarioRunsItsSessionsToTheCount)
{
    struct Cas
    {
        c::Scenario Genre;
        int Appels;
        int InactiviteMs;
    };
    for (const Cas& cas : {Cas{c::Scenario::Connexion, 0, 0}, Cas{c::Scenario::Login, 0, 0},
                           Cas{c::Scenario::Appels, 4, 0}, Cas{c::Scenario::Inactif, 0, 50}}) {
        SCOPED_TRACE(c::NomScenario(cas.Genre));
        Parametres.Genre = cas.Genre;
        Parametres.AppelsParSession = cas.Appels;
        Parametres.InactiviteMs = cas.InactiviteMs;
        Parametres.Appel = [](p::PairProtocole& APair, std::string& AErreur) {
            if (APair.Synchroniser())
                return true;
            AErreur = "no host description";
            return false;
        };
        const c::ResultatCharge r = Executer();
        EXPECT_EQ(r.Reussies, 12) << Erreurs(r);
        EXPECT_EQ(r.Echecs, 0);
        // 12 x 4 = 48 for the calls scenario and 0 for the three others, even though Appel is set
        // for them too.
        EXPECT_EQ(r.Appels, 12 * cas.Appels);
        EXPECT_GT(r.OuvertureMedianeMs, 0);
        EXPECT_GE(r.OuvertureP99Ms, r.OuvertureMedianeMs);
    }
}

// Failures are counted per session and said with their cause; the other sessions go on.
TEST_F(ChargeServeur, FailedSessionsAreCountedAndSaid)
{
    struct Cas
    {
        const char* Nom;
        std::vector<p::DonneesLogin> Utilisateurs;
        enum { Serveur, Ferme, FermeTout } Cible;
        int64_t Echecs;
        std::string Message;
    };
    // Users are taken in turn over 12 sessions: one bad user in three fails 12 / 3 = 4 of them,
    // one in two fails 6. The last two cases fail all 12 whoever logs in.
    const Cas cas[] = {
        {"a wrong password for one user in three",
         {p::DonneesLogin::Client("alice", "Mot2Passe"), p::DonneesLogin::Client("bob", "pas-le-bon"),
          p::DonneesLogin::Client("carole", "c4role")},
         Cas::Serveur,
         4,
         "authentication of bob refused (result 3)"},
        {"an unknown login",
         {p::DonneesLogin::Client("alice", "Mot2Passe"), p::DonneesLogin::Client("personne", "x")},
         Cas::Serveur,
         6,
         "identification of personne refused"},
        {"nobody listening",
         {p::DonneesLogin::Client("alice", "Mot2Passe")},
         Cas::Ferme,
         12,
         "connection to 127.0.0.1:"},
        {"every connection closed at once",
         {p::DonneesLogin::Client("alice", "Mot2Passe")},
         Cas::FermeTout,
         12,
         "no answer to the host description (the server closed the connection)"},
    };
    for (const Cas& x : cas) {
        SCOPED_TRACE(x.Nom);
        Parametres.Utilisateurs = x.Utilisateurs;
        TFermeTout fermeTout;
        // Set in every case, since the previous one may have left another target's port in
        // Parametres.
        Parametres.Port = x.Cible == Cas::Ferme       ? essai::PortLibreBoucleLocale(SOCK_STREAM)
                          : x.Cible == Cas::FermeTout ? fermeTout.Port
                                                      : Serveur->CommunicationTcp()->GetPortNum();
        Parametres.DelaiMs = 2000;
        const c::ResultatCharge r = Executer();
        EXPECT_EQ(r.Echecs, x.Echecs) << Erreurs(r);
        EXPECT_EQ(r.Reussies, 12 - x.Echecs);
        // Fatal, because front() below is undefined on an empty vector.
        ASSERT_FALSE(r.Erreurs.empty());
        // The messages are capped even when all 12 sessions fail. Looking at the first is enough,
        // as a case has a single cause of failure.
        EXPECT_LE(r.Erreurs.size(), 5u);
        EXPECT_NE(r.Erreurs.front().find(x.Message), std::string::npos) << r.Erreurs.front();
    }
}

// A call that fails ends its session as a failure, after the calls that succeeded.
TEST_F(ChargeServeur, AFailedCallEndsItsSession)
{
    Parametres.Genre = c::Scenario::Appels;
    Parametres.Sessions = 2;
    Parametres.Threads = 1;
    Parametres.AppelsParSession = 3;
    std::atomic<int> appels{0};
    Parametres.Appel = [&](p::PairProtocole& APair, std::string& AErreur) {
        // True for exactly one call of the whole run, so exactly one of the two sessions fails.
        if (++appels == 2) {
            AErreur = "the second call went wrong";
            return false;
        }
        return APair.Synchroniser().has_value();
    };
    const c::ResultatCharge r = Executer();
    EXPECT_EQ(r.Reussies, 1);
    EXPECT_EQ(r.Echecs, 1);
    // The session that succeeds makes all three of its calls, so the failed one adds nothing to
    // the total.
    EXPECT_EQ(r.Appels, 3);
    ASSERT_EQ(r.Erreurs.size(), 1u);
    EXPECT_NE(r.Erreurs[0].find("the second call went wrong"), std::string::npos);
}

// The time bound ends a run whose count is out of reach, without failures.
TEST_F(ChargeServeur, TheTimeBoundEndsTheRun)
{
    Parametres.Genre = c::Scenario::Inactif;
    Parametres.InactiviteMs = 40;
    // In 300 ms a connection has room for at most seven idle periods of 40 ms, so six connections
    // end some 42 sessions, far from this count.
    Parametres.Sessions = 1000000;
    Parametres.DureeMaxMs = 300;
    const c::ResultatCharge r = Executer();
    EXPECT_EQ(r.Echecs, 0) << Erreurs(r);
    EXPECT_GT(r.Reussies, 0);
    EXPECT_LT(r.Reussies, 1000000);
}

// Sessions opened and handed over stay logged in until their holder lets them go.
TEST_F(ChargeServeur, OpenedSessionsStayLoggedInForTheirHolder)
{
    Parametres.Threads = 2;
    c::ResultatCharge r;
    // r is filled on the load thread and read here only after Pendant has joined it.
    auto pairs = Pendant([&] { return c::OuvrirSessions(Parametres, 7, r); });
    EXPECT_EQ(r.Reussies, 7) << Erreurs(r);
    ASSERT_EQ(pairs.size(), 7u);
    // Checks the server's own view as well as the peers'. Reading the table here is free of races
    // because this same thread turns the server's loop.
    EXPECT_EQ(Serveur->CommunicationTcp()->TableClientConnecte()->Idents().size(), 7u);
    for (const auto& pair : pairs) {
        EXPECT_FALSE(pair->CleSession().empty());
    }
    // The round trips need the loop turned again. Three threads now share peers that two threads
    // opened: a peer is not tied to the thread that connected it.
    const int64_t vivants = Pendant([&] {
        return c::SurChaquePair(pairs, 3, [](p::PairProtocole& APair) { return APair.Synchroniser().has_value(); });
    });
    EXPECT_EQ(vivants, 7);
}

// A measure reads the team's processor time beside the server's: it must be the last action's
// alone, every thread's share added up.
TEST(EquipePairs, GivesTheLastActionsProcessorTime)
{
    // These peers are never connected, as the actions ignore them. The vector must outlive the
    // team, which keeps a reference to it.
    std::vector<std::unique_ptr<p::PairProtocole>> pairs;
    for (int i = 0; i < 4; ++i)
        pairs.push_back(std::make_unique<p::PairProtocole>());
    c::EquipePairs equipe(pairs, 2);
    // Each peer's action spends 10 ms of its thread's processor time: 40 ms in all.
    EXPECT_EQ(equipe.Executer([](p::PairProtocole&) {
        // Spins on the thread's processor clock rather than sleeping: a sleep would spend almost
        // none, and time lost to other threads does not count towards the 10 ms.
        const double debut = c::SecondesProcesseurThread();
        while (c::SecondesProcesseurThread() - debut < 0.01)
            ;
        return true;
    }),
              4);
    const double occupee = equipe.SecondesProcesseur();
    // Four peers at 0.01 s each. One thread's share alone, about 0.02 s with two peers, would fall
    // short.
    EXPECT_GE(occupee, 0.04);
    EXPECT_EQ(equipe.Executer([](p::PairProtocole&) { return true; }), 4);
    // The second action costs next to nothing, so a total carried over from the first would be at
    // least occupee and fail here.
    EXPECT_LT(equipe.SecondesProcesseur(), occupee / 4);
}

} // namespace
} // namespace orv
