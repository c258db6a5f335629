// The listener against curl and a raw socket on the loopback: prefixes and their codes, headers up
// to 64 KiB, bodies read on demand (100-continue, early answers, chunked bodies under a cap), HEAD,
// keep-alive, IPv6 and v4-mapped clients, time-outs on an injected clock, malformed requests, the
// connection cap and a stop with clients connected.

#include "platform/http/EcouteurHttp.h"
#include "platform/http/tests/ClientsHttpEssai.h"
#include "platform/rtl/ArenesAllocateur.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>

using namespace orv;
using namespace orv::essai;

namespace {

class THorlogeEcouteurFactice final : public IHorlogeEcouteurHttp
{
public:
    std::chrono::steady_clock::time_point Maintenant() override
    {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(FMs.load()));
    }
    void Avancer(std::chrono::milliseconds ADuree) { FMs += ADuree.count(); }

private:
    std::atomic<int64_t> FMs{1'000'000};
};

// What the owner does with a request, chosen by the test; always on the listener thread.
enum class TypeConduite {
    Decrire,   // answers at once with the request's description
    LireCorps, // reads the body (cap 4096 bytes), then answers its size and its bytes
    Interdire, // answers 403 without reading the body
    Retenir,   // keeps the request without answering
    Lever,     // raises
    Injecter,  // answers with headers that would split the answer
    Grande,    // answers with a body far larger than the sockets' buffers
};

class EcouteurHttpTest : public ::testing::Test
{
protected:
    void Demarrer(TypeParametresEcouteurHttp AParametres = {}, const std::string& ACheminPrefixe = "/ov/admin/")
    {
        AParametres.Horloge = &Horloge;
        Ecouteur = std::make_unique<TEcouteurHttp>(
            AParametres, [this](const TypeRequeteHttpEcouteur& ARequete) { Servir(ARequete); });
        ASSERT_EQ(Ecouteur->AjouterUrl("http://+:0" + ACheminPrefixe), CodesEcouteurHttp::Succes);
        Port = Ecouteur->DernierPortLie();
        Ecouteur->SetSurEchec([this](int AErreur) {
            std::lock_guard verrou(Mutex);
            Echecs.push_back(AErreur);
            Condition.notify_all();
        });
        Ecouteur->Demarrer();
    }
    std::string Url(const std::string& AChemin) const { return "http://127.0.0.1:" + std::to_string(Port) + AChemin; }

    void Servir(const TypeRequeteHttpEcouteur& ARequete)
    {
        ++Vues;
        switch (Conduite.load()) {
        case TypeConduite::Decrire: {
            TReponseHttpEcouteur r;
            r.Entetes.push_back({"Content-Type", "text/plain"});
            r.Corps = ARequete->Verbe + " " + ARequete->Cible + " " + ARequete->PrefixeUrl + " " +
                      ARequete->AdresseClient.IP + (ARequete->AdresseClient.IPV4 ? " v4 " : " v6 ") +
                      ARequete->UrlComplete + " " + std::to_string(ARequete->Identifiant);
            ARequete->Repondre(r);
            break;
        }
        case TypeConduite::LireCorps:
            ARequete->LireCorps(4096, [this, ARequete](TypeResultatLectureCorps AResultat, std::string ACorps) {
                {
                    std::lock_guard verrou(Mutex);
                    Resultats.push_back(AResultat);
                }
                Condition.notify_all();
                if (AResultat != TypeResultatLectureCorps::Complet)
                    return;
                TReponseHttpEcouteur r;
                r.Corps = std::to_string(ACorps.size()) + ":" + ACorps;
                ARequete->Repondre(r);
            });
            break;
        case TypeConduite::Interdire: {
            TReponseHttpEcouteur r;
            r.Statut = 403;
            r.Raison = "Forbidden";
            ARequete->Repondre(r);
            break;
        }
        case TypeConduite::Lever: throw std::runtime_error("panne du propriétaire");
        case TypeConduite::Grande: {
            TReponseHttpEcouteur r;
            r.Corps = std::string(8 * 1024 * 1024, 'g');
            ARequete->Repondre(r);
            break;
        }
        case TypeConduite::Injecter: {
            TReponseHttpEcouteur r;
            r.Raison = "OK\r\nX-Raison: injectee";
            r.Entetes = {{"X-Valeur", "a\r\nSet-Cookie: vole=1"}, {"X Nom", "b"}, {"X-Sain", "c"}};
            ARequete->Repondre(r);
            break;
        }
        case TypeConduite::Retenir: {
            std::lock_guard verrou(Mutex);
            Retenues.push_back(ARequete);
            Condition.notify_all();
            break;
        }
        }
    }

    // Waits (at most 10 s) until the owner has seen N body results or held N requests.
    bool AttendreResultats(std::size_t N)
    {
        std::unique_lock verrou(Mutex);
        return Condition.wait_for(verrou, std::chrono::seconds(10), [&] { return Resultats.size() >= N; });
    }
    bool AttendreRetenues(std::size_t N)
    {
        std::unique_lock verrou(Mutex);
        return Condition.wait_for(verrou, std::chrono::seconds(10), [&] { return Retenues.size() >= N; });
    }
    bool AttendreVues(int N)
    {
        for (int i = 0; i < 500 && Vues.load() < N; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Vues.load() >= N;
    }
    bool AttendreConnexions(std::size_t N)
    {
        for (int i = 0; i < 500 && Ecouteur->NombreConnexions() != N; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Ecouteur->NombreConnexions() == N;
    }

    THorlogeEcouteurFactice Horloge;
    std::unique_ptr<TEcouteurHttp> Ecouteur;
    uint16_t Port = 0;
    std::atomic<TypeConduite> Conduite{TypeConduite::Decrire};
    std::atomic<int> Vues{0};
    std::mutex Mutex;
    std::condition_variable Condition;
    std::vector<TypeResultatLectureCorps> Resultats;
    std::vector<TypeRequeteHttpEcouteur> Retenues;
    std::vector<int> Echecs; // what the listener reported, under Mutex
};

std::string FichierTemporaire(const std::string& AContenu)
{
    char modele[] = "/tmp/orv-corps-XXXXXX";
    const int d = ::mkstemp(modele);
    ::close(d);
    std::ofstream(modele, std::ios::binary) << AContenu;
    return modele;
}

TEST_F(EcouteurHttpTest, PrefixesAnswerTheCodesOfTheSystemsService)
{
    Demarrer();
    TEcouteurHttp autre({}, [](const TypeRequeteHttpEcouteur&) {});
    const std::string port = std::to_string(Port);
    struct Cas
    {
        std::string Prefixe;
        uint32_t Code;
    } cas[] = {
        {"http://+:" + port + "/ov/admin/", CodesEcouteurHttp::DejaExistant},
        {"http://+:" + port + "/OV/ADMIN/", CodesEcouteurHttp::DejaExistant},
        {"http://+:" + port + "/ov/autre/", CodesEcouteurHttp::PartageViole}, // another listener's socket
        {"http://+:" + port + "/ov/admin", CodesEcouteurHttp::ParametreInvalide},
        {"https//+:" + port + "/x/", CodesEcouteurHttp::ParametreInvalide},
        {"http://+:99999/x/", CodesEcouteurHttp::ParametreInvalide},
        {"http://+/x/", CodesEcouteurHttp::ParametreInvalide},
        {"http://pas.une.adresse:8080/x/", CodesEcouteurHttp::ParametreInvalide},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(autre.AjouterUrl(c.Prefixe), c.Code) << c.Prefixe;
    }
    // The same listener adds a prefix on its own port.
    EXPECT_EQ(Ecouteur->AjouterUrl("http://+:" + port + "/ov/autre/"), CodesEcouteurHttp::Succes);
}

TEST_F(EcouteurHttpTest, APrivilegedPortWithoutTheRightAnswersAccessDenied)
{
    passwd* personne = ::getpwnam("nobody");
    ASSERT_NE(personne, nullptr);
    // A child without root's rights: the test may run as root.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(personne->pw_gid) != 0 || ::setuid(personne->pw_uid) != 0)
            ::_exit(100);
        TEcouteurHttp ecouteur({}, [](const TypeRequeteHttpEcouteur&) {});
        ::_exit(int(ecouteur.AjouterUrl("http://+:81/ov/")));
    }
    int statut = 0;
    ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
    ASSERT_TRUE(WIFEXITED(statut));
    EXPECT_EQ(WEXITSTATUS(statut), int(CodesEcouteurHttp::AccesRefuse));
}

TEST_F(EcouteurHttpTest, ThePrefixIsMatchedFromTheStartOfThePath)
{
    Demarrer();
    ASSERT_EQ(Ecouteur->AjouterUrl("http://+:" + std::to_string(Port) + "/ov/admin/fichiers/"),
              CodesEcouteurHttp::Succes);
    const std::string prefixe = "http://+:" + std::to_string(Port) + "/ov/admin/";
    struct Cas
    {
        std::string Chemin;
        std::string Statut;
        std::string PrefixeAttendu;
    } cas[] = {
        {"/ov/admin/log.html?d=1", "200", prefixe},
        {"/OV/Admin/log.html", "200", prefixe},
        {"/ov/admin", "200", prefixe},
        {"/ov/admin/fichiers/a.css", "200", prefixe + "fichiers/"},
        {"/ov/adminx", "404", ""},
        {"/x/ov/admin/", "404", ""},
        {"/", "404", ""},
    };
    for (const auto& c : cas) {
        const auto r = ExecuterCurl({"-w", "\n%{http_code}", Url(c.Chemin)});
        ASSERT_EQ(r.Code, 0) << r.Erreurs;
        EXPECT_EQ(r.Sortie.substr(r.Sortie.rfind('\n') + 1), c.Statut) << c.Chemin;
        if (!c.PrefixeAttendu.empty()) {
            EXPECT_NE(r.Sortie.find(" " + c.PrefixeAttendu + " "), std::string::npos) << r.Sortie;
        }
    }
}

std::string Repeter(const std::string& ATexte, int AFois)
{
    std::string r;
    for (int i = 0; i < AFois; ++i)
        r += ATexte;
    return r;
}

TEST_F(EcouteurHttpTest, HeadersUpTo64KiBAreServedAndLongerOnesRefused)
{
    Demarrer();
    {
        // As many fields as a header may hold.
        TClientBrut client(Port);
        ASSERT_TRUE(client.Envoyer("GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n" + Repeter("a: b\r\n", 98) +
                                   "Connection: close\r\n\r\n"));
        EXPECT_EQ(client.LireJusquALaFin().rfind("HTTP/1.1 200", 0), 0u);
    }
    const auto dansLaLimite =
        ExecuterCurl({"-w", "\n%{http_code}", "-H", "X-Long: " + std::string(60 * 1024, 'a'), Url("/ov/admin/")});
    EXPECT_EQ(dansLaLimite.Sortie.substr(dansLaLimite.Sortie.rfind('\n') + 1), "200");
    const auto trop =
        ExecuterCurl({"-w", "\n%{http_code}", "-H", "X-Long: " + std::string(70 * 1024, 'a'), Url("/ov/admin/")});
    EXPECT_EQ(trop.Sortie.substr(trop.Sortie.rfind('\n') + 1), "400");
}

TEST_F(EcouteurHttpTest, ContinueIsSentOnlyWhenTheBodyIsRead)
{
    Demarrer();
    const std::string corps = FichierTemporaire(std::string(2000, 'c'));
    Conduite = TypeConduite::LireCorps;
    const auto lu = ExecuterCurl({"-v", "-H", "Expect: 100-continue", "--data-binary", "@" + corps, Url("/ov/admin/")});
    EXPECT_NE(lu.Erreurs.find("HTTP/1.1 100 Continue"), std::string::npos) << lu.Erreurs;
    EXPECT_EQ(lu.Sortie.substr(0, 5), "2000:");

    // The early answer: the client never sends the body it announced.
    Conduite = TypeConduite::Interdire;
    const auto interdit = ExecuterCurl(
        {"-v", "-w", "\n%{http_code}", "-H", "Expect: 100-continue", "--data-binary", "@" + corps, Url("/ov/admin/")});
    EXPECT_EQ(interdit.Sortie.substr(interdit.Sortie.rfind('\n') + 1), "403");
    EXPECT_EQ(interdit.Erreurs.find("100 Continue"), std::string::npos) << interdit.Erreurs;
    ::unlink(corps.c_str());
}

TEST_F(EcouteurHttpTest, AnEarlyAnswerReachesAClientThatSentItsBodyAtOnce)
{
    Demarrer();
    Conduite = TypeConduite::Interdire;
    TClientBrut client(Port);
    ASSERT_TRUE(client.Envoyer("POST /ov/admin/ HTTP/1.1\r\nHost: h\r\nContent-Length: 200000\r\n\r\n" +
                               std::string(200000, 'x')));
    const std::string reponse = client.LireJusquALaFin();
    EXPECT_EQ(reponse.substr(0, 12), "HTTP/1.1 403");
    EXPECT_TRUE(client.FinRecue);
}

TEST_F(EcouteurHttpTest, ChunkedBodiesAreReadUnderTheReadersCap)
{
    Demarrer();
    Conduite = TypeConduite::LireCorps;
    const std::string petit = FichierTemporaire(std::string(4096, 'p'));
    const std::string grand = FichierTemporaire(std::string(4097, 'g'));
    const auto dedans = ExecuterCurl(
        {"-w", "\n%{http_code}", "-H", "Transfer-Encoding: chunked", "--data-binary", "@" + petit, Url("/ov/admin/")});
    EXPECT_EQ(dedans.Sortie.substr(0, 5), "4096:");
    const auto dehors = ExecuterCurl(
        {"-w", "\n%{http_code}", "-H", "Transfer-Encoding: chunked", "--data-binary", "@" + grand, Url("/ov/admin/")});
    EXPECT_EQ(dehors.Sortie.substr(dehors.Sortie.rfind('\n') + 1), "413");
    // A declared length over the cap is refused before its body is read.
    const auto declare = ExecuterCurl({"-w", "\n%{http_code}", "--data-binary", "@" + grand, Url("/ov/admin/")});
    EXPECT_EQ(declare.Sortie.substr(declare.Sortie.rfind('\n') + 1), "413");
    ASSERT_TRUE(AttendreResultats(3));
    EXPECT_EQ(Resultats[0], TypeResultatLectureCorps::Complet);
    EXPECT_EQ(Resultats[1], TypeResultatLectureCorps::TropGrand);
    EXPECT_EQ(Resultats[2], TypeResultatLectureCorps::TropGrand);
    ::unlink(petit.c_str());
    ::unlink(grand.c_str());
}

TEST_F(EcouteurHttpTest, HeadGivesTheLengthWithoutTheBody)
{
    Demarrer();
    const auto get = ExecuterCurl({Url("/ov/admin/a")});
    const auto head = ExecuterCurl({"-I", Url("/ov/admin/a")});
    ASSERT_EQ(head.Code, 0) << head.Erreurs;
    EXPECT_NE(head.Sortie.find("Content-Length: " + std::to_string(get.Sortie.size() + 1)), std::string::npos)
        << "HEAD differs from GET by one letter of its verb: " << head.Sortie;
    EXPECT_NE(head.Sortie.find("Date: "), std::string::npos);

    TClientBrut client(Port);
    ASSERT_TRUE(client.Envoyer("HEAD /ov/admin/a HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n"));
    const std::string brut = client.LireJusquALaFin();
    EXPECT_EQ(brut.substr(brut.find("\r\n\r\n") + 4), "") << "no body after the headers";
}

TEST_F(EcouteurHttpTest, KeepAliveServesSeveralRequestsOnOneConnection)
{
    Demarrer();
    const auto r =
        ExecuterCurl({"-w", "[%{num_connects}]", Url("/ov/admin/1"), Url("/ov/admin/2"), Url("/ov/admin/3")});
    ASSERT_EQ(r.Code, 0) << r.Erreurs;
    EXPECT_NE(r.Sortie.find("[1]"), std::string::npos);
    EXPECT_NE(r.Sortie.find("/ov/admin/3 http://+:" + std::to_string(Port) + "/ov/admin/ 127.0.0.1 v4"),
              std::string::npos)
        << r.Sortie;
    // One connection for the three: the second and third did not connect.
    EXPECT_EQ(r.Sortie.find("[1]"), r.Sortie.rfind("[1]"));
    // Pipelined requests on one raw connection are answered in order.
    TClientBrut client(Port);
    ASSERT_TRUE(
        client.Envoyer("GET /ov/admin/a HTTP/1.1\r\nHost: h\r\n\r\nGET /ov/admin/b HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_NE(client.LireReponse().find("GET /ov/admin/a "), std::string::npos);
    EXPECT_NE(client.LireReponse().find("GET /ov/admin/b "), std::string::npos);
}

TEST_F(EcouteurHttpTest, IPv6AndV4MappedClientsAreReportedAsTheirOwnFamilies)
{
    TypeParametresEcouteurHttp parametres;
    parametres.AdresseEcoute = "::1";
    Demarrer(parametres);
    const auto v6 = ExecuterCurl({"-g", "http://[::1]:" + std::to_string(Port) + "/ov/admin/"});
    ASSERT_EQ(v6.Code, 0) << v6.Erreurs;
    EXPECT_NE(v6.Sortie.find(" ::1 v6 http://[::1]:" + std::to_string(Port) + "/ov/admin/"), std::string::npos)
        << v6.Sortie;

    // A dual-stack socket bound on the loopback alone sees IPv4 clients as ::ffff:127.0.0.1.
    Ecouteur.reset();
    parametres.AdresseEcoute = "::ffff:127.0.0.1";
    Demarrer(parametres);
    const auto mappe = ExecuterCurl({Url("/ov/admin/")});
    ASSERT_EQ(mappe.Code, 0) << mappe.Erreurs;
    EXPECT_NE(mappe.Sortie.find(" 127.0.0.1 v4 "), std::string::npos) << mappe.Sortie;
}

TEST_F(EcouteurHttpTest, TimeOutsCloseIdleSlowHeaderAndSlowBodyConnections)
{
    TypeParametresEcouteurHttp parametres;
    parametres.DelaiInactivite = std::chrono::seconds(30);
    parametres.DelaiEntetes = std::chrono::seconds(10);
    parametres.DelaiCorps = std::chrono::seconds(5);
    parametres.PeriodeBalayage = std::chrono::hours(1); // only the test's sweeps
    Demarrer(parametres);
    Conduite = TypeConduite::LireCorps;

    // Idle once its request is answered: the time of a kept-alive connection.
    TClientBrut inactif(Port);
    ASSERT_TRUE(inactif.Envoyer("GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_NE(inactif.LireReponse().find("200"), std::string::npos);
    // Never a byte: its first header's time runs from the accept.
    TClientBrut muet(Port);
    TClientBrut entetes(Port);
    TClientBrut corps(Port);
    ASSERT_TRUE(entetes.Envoyer("GET /ov/admin/ HTTP/1.1\r\n"));
    ASSERT_TRUE(corps.Envoyer("POST /ov/admin/ HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc"));
    ASSERT_TRUE(AttendreConnexions(4));
    ASSERT_TRUE(AttendreVues(2));
    // The bytes sent are read by now (the later request has been handed over); no clock moves
    // while they are.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Just under the body's time-out: nothing closes.
    Horloge.Avancer(std::chrono::milliseconds(4'999));
    Ecouteur->Balayer();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Ecouteur->NombreConnexions(), 4u);

    Horloge.Avancer(std::chrono::milliseconds(1));
    Ecouteur->Balayer();
    corps.LireJusquALaFin();
    EXPECT_TRUE(corps.FinRecue);
    ASSERT_TRUE(AttendreResultats(2));
    EXPECT_EQ(Resultats[1], TypeResultatLectureCorps::Echec);

    Horloge.Avancer(std::chrono::seconds(5));
    Ecouteur->Balayer();
    entetes.LireJusquALaFin();
    EXPECT_TRUE(entetes.FinRecue);
    muet.LireJusquALaFin();
    EXPECT_TRUE(muet.FinRecue) << "a client that never sends holds its place no longer than a slow header";
    EXPECT_TRUE(AttendreConnexions(1)) << "the idle one has 20 s left";

    Horloge.Avancer(std::chrono::seconds(20));
    Ecouteur->Balayer();
    inactif.LireJusquALaFin();
    EXPECT_TRUE(inactif.FinRecue);
}

// A body is held for what came, never for what it declared, and goes on as long as each stretch
// of the body's time brings the minimum rate: a slow client is served, one that sends a byte now
// and then is not.
TEST_F(EcouteurHttpTest, ABodyIsHeldByWhatCameAndMustKeepAMinimumRate)
{
    TypeParametresEcouteurHttp parametres;
    parametres.DelaiCorps = std::chrono::seconds(5);
    parametres.DebitMinCorps = 100; // 500 bytes a stretch
    parametres.PeriodeBalayage = std::chrono::hours(1);
    Demarrer(parametres);
    Conduite = TypeConduite::LireCorps;
    TClientBrut lent(Port);
    ASSERT_TRUE(lent.Envoyer("POST /ov/admin/ HTTP/1.1\r\nHost: h\r\nContent-Length: 1800\r\n\r\n"));
    struct TypeEtape
    {
        std::size_t Envoye; // bytes sent in the stretch
        bool Ferme;         // closed once it is over
    };
    const TypeEtape etapes[] = {{600, false}, {500, false}, {499, true}};
    std::size_t total = 0;
    for (const auto& e : etapes) {
        ASSERT_TRUE(lent.Envoyer(std::string(e.Envoye, 'x')));
        total += e.Envoye;
        for (int i = 0; i < 500 && Ecouteur->OctetsCorpsRetenus() != total; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(Ecouteur->OctetsCorpsRetenus(), total) << "held: what came of the 1800 declared";
        Horloge.Avancer(std::chrono::seconds(5));
        Ecouteur->Balayer();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lent.LireDisponible();
        EXPECT_EQ(lent.FinRecue, e.Ferme) << "after " << total << " bytes";
    }
    ASSERT_TRUE(AttendreResultats(1));
    EXPECT_EQ(Resultats[0], TypeResultatLectureCorps::Echec);
    EXPECT_TRUE(AttendreConnexions(0));
    EXPECT_EQ(Ecouteur->OctetsCorpsRetenus(), 0u);
}

// Another machine's client that asks and then reads nothing of the answer holds its place no
// longer than one that sends nothing: the answer's writing has the header's time; the machine's
// own client keeps the idle time.
TEST_F(EcouteurHttpTest, AClientThatDoesNotReadItsAnswerHoldsItsPlaceNoLonger)
{
    TypeParametresEcouteurHttp parametres;
    parametres.DelaiEntetes = std::chrono::seconds(10);
    parametres.DelaiInactivite = std::chrono::seconds(60);
    parametres.PeriodeBalayage = std::chrono::hours(1);
    parametres.EstLocale = [](const std::string& AIP) { return AIP == "127.0.0.1"; };
    Demarrer(parametres);
    Conduite = TypeConduite::Grande;
    struct TypeCas
    {
        const char* Nom;
        const char* Source;
        int64_t Ferme; // seconds after which the connection is closed
    };
    const TypeCas cas[] = {{"another machine", "127.0.0.2", 10}, {"the machine itself", "127.0.0.1", 60}};
    std::vector<int> sockets;
    for (const auto& c : cas) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int petit = 4096;
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &petit, sizeof(petit));
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, c.Source, &source.sin_addr);
        ::bind(s, reinterpret_cast<sockaddr*>(&source), sizeof(source));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(Port);
        ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0) << c.Nom;
        const std::string requete = "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n\r\n";
        ASSERT_EQ(::send(s, requete.data(), requete.size(), MSG_NOSIGNAL), ssize_t(requete.size()));
        sockets.push_back(s);
    }
    ASSERT_TRUE(AttendreVues(2));
    // Both answers are being written (they fill the sockets' buffers) before the clock moves.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (const int64_t avance : {int64_t(10), int64_t(60)}) {
        Horloge.Avancer(std::chrono::seconds(avance == 10 ? 10 : 50));
        Ecouteur->Balayer();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto ouverts =
            std::count_if(std::begin(cas), std::end(cas), [&](const TypeCas& c) { return c.Ferme > avance; });
        EXPECT_EQ(Ecouteur->NombreConnexions(), std::size_t(ouverts)) << "at " << avance << " s";
    }
    for (const int s : sockets)
        ::close(s);
}

TEST_F(EcouteurHttpTest, MalformedRequestsAreRefusedAndTheListenerGoesOn)
{
    Demarrer();
    Conduite = TypeConduite::LireCorps;
    struct Cas
    {
        const char* Nom;
        std::string Octets;
        bool Reponse400; // else the connection may only close
    } cas[] = {
        {"bad request line", "GARBAGE\r\n\r\n", true},
        {"header without colon", "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\nSansDeuxPoints\r\n\r\n", true},
        {"oversized header", "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\nX: " + std::string(70000, 'x') + "\r\n\r\n", true},
        {"no host in HTTP/1.1", "GET /ov/admin/ HTTP/1.1\r\n\r\n", true},
        {"host with a path", "GET /ov/admin/ HTTP/1.1\r\nHost: a/b@c\r\n\r\n", true},
        {"target without slash", "GET ov/admin/ HTTP/1.1\r\nHost: h\r\n\r\n", true},
        {"body longer than declared", "POST /ov/admin/ HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabcdef\r\n\r\n",
         true},
        {"bad chunk size", "POST /ov/admin/ HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false},
        {"truncated chunk", "POST /ov/admin/ HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc",
         false},
        {"cut headers", "GET /ov/admin/ HTTP/1.1\r\nHo", false},
        // Within the bound in bytes, yet a node and copies per field.
        {"header of many empty fields", "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n" + Repeter("a:\r\n", 15'000) + "\r\n",
         true},
        {"trailer of many empty fields",
         "POST /ov/admin/ HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n" +
             Repeter("a:\r\n", 101) + "\r\n",
         true},
        {"one field past their number", "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n" + Repeter("a: b\r\n", 100) + "\r\n",
         true},
    };
    for (const auto& c : cas) {
        TClientBrut client(Port);
        ASSERT_TRUE(client.Envoyer(c.Octets)) << c.Nom;
        client.FinirEnvoi();
        const std::string reponse = client.LireJusquALaFin();
        EXPECT_TRUE(client.FinRecue) << c.Nom;
        if (c.Reponse400) {
            EXPECT_NE(reponse.find("HTTP/1.1 400 Bad Request"), std::string::npos) << c.Nom << ": " << reponse;
        } else {
            EXPECT_TRUE(reponse.empty() || reponse.find("HTTP/1.1 400") != std::string::npos)
                << c.Nom << ": " << reponse;
        }
        const auto suite = ExecuterCurl({"-w", "\n%{http_code}", "--data-binary", "ok", Url("/ov/admin/")});
        EXPECT_EQ(suite.Sortie, "2:ok\n200") << "after " << c.Nom;
    }
}

TEST_F(EcouteurHttpTest, TheOwnersFailuresStayWithinTheirAnswer)
{
    Demarrer();
    Conduite = TypeConduite::Lever;
    const auto leve = ExecuterCurl({"-w", "\n%{http_code}", Url("/ov/admin/")});
    EXPECT_EQ(leve.Sortie.substr(leve.Sortie.rfind('\n') + 1), "500");
    Conduite = TypeConduite::Injecter;
    const auto injecte = ExecuterCurl({"-D", "-", "-o", "/dev/null", Url("/ov/admin/")});
    ASSERT_EQ(injecte.Code, 0) << injecte.Erreurs;
    EXPECT_EQ(injecte.Sortie.find("Set-Cookie"), std::string::npos) << injecte.Sortie;
    EXPECT_EQ(injecte.Sortie.find("X-Raison"), std::string::npos) << injecte.Sortie;
    EXPECT_EQ(injecte.Sortie.find("X Nom"), std::string::npos) << injecte.Sortie;
    EXPECT_NE(injecte.Sortie.find("X-Sain: c"), std::string::npos) << injecte.Sortie;
    Conduite = TypeConduite::Decrire;
    EXPECT_EQ(ExecuterCurl({Url("/ov/admin/")}).Code, 0);
}

TEST_F(EcouteurHttpTest, ConnectionsOverTheCapAreTurnedAway)
{
    TypeParametresEcouteurHttp parametres;
    parametres.MaxConnexions = 2;
    Demarrer(parametres);
    TClientBrut a(Port);
    TClientBrut b(Port);
    ASSERT_TRUE(AttendreConnexions(2));
    TClientBrut c(Port);
    EXPECT_EQ(c.LireJusquALaFin().substr(0, 12), "HTTP/1.1 503");
    ASSERT_TRUE(a.Envoyer("GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_EQ(a.LireReponse().substr(0, 12), "HTTP/1.1 200");
}

// Headers held by requests their owner keeps count against the bodies' budget until the
// requests go; once what they held has gone, the listener asks the allocator to give it back,
// since what its thread freed would stay in the thread's arena.
TEST_F(EcouteurHttpTest, HeldHeadersCountAgainstTheBudgetAndTheirMemoryIsGivenBack)
{
    TypeParametresEcouteurHttp parametres;
    parametres.PeriodeBalayage = std::chrono::milliseconds(10);
    Conduite = TypeConduite::Retenir;
    Demarrer(parametres);
    std::string entete = "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; i < 80; ++i)
        entete += "X-Champ" + std::to_string(i) + ": " + std::string(700, 'h') + "\r\n";
    entete += "\r\n";
    constexpr std::size_t Nombre = 80; // about 4.5 MB of headers in all
    {
        std::vector<std::unique_ptr<TClientBrut>> clients;
        for (std::size_t i = 0; i < Nombre; ++i) {
            clients.push_back(std::make_unique<TClientBrut>(Port));
            ASSERT_TRUE(clients.back()->Envoyer(entete));
        }
        ASSERT_TRUE(AttendreRetenues(Nombre));
        EXPECT_GE(Ecouteur->OctetsEntetesRetenus(), Nombre * entete.size());
        EXPECT_EQ(Ecouteur->MemoireRendue(), 0u);
        std::lock_guard verrou(Mutex);
        for (auto& requete : Retenues)
            requete->Repondre({});
        Retenues.clear();
    }
    ASSERT_TRUE(AttendreConnexions(0));
    for (int i = 0; i < 500 && Ecouteur->MemoireRendue() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Ecouteur->OctetsEntetesRetenus(), 0u);
    EXPECT_GE(Ecouteur->MemoireRendue(), 1u);
}

// The bodies grow on the listener's thread, and its arena keeps their end below the allocator's
// trim threshold: the thread marks its arena as it starts, so that every give-back, the
// listener's own and the one after heavy SOAP reads, takes that end back too.
TEST_F(EcouteurHttpTest, TheListenersThreadMarksItsArenaForTheGiveBacks)
{
    const std::size_t avant = MarquesArenes();
    Conduite = TypeConduite::LireCorps;
    Demarrer();
    TClientBrut client(Port);
    ASSERT_TRUE(client.Envoyer("POST /ov/admin/ HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\ncorp"));
    EXPECT_EQ(client.LireReponse().substr(0, 12), "HTTP/1.1 200");
    EXPECT_EQ(MarquesArenes(), avant + 1);
}

// While a header comes, its read buffer is charged for the room it took, and grows by a read at
// a time: a header trickled in small pieces held about twice its bytes uncharged.
TEST_F(EcouteurHttpTest, AHeaderWhileItComesIsChargedForTheRoomItsBufferTook)
{
    Demarrer();
    std::string entete = "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; entete.size() < 40'000; ++i)
        entete += "X-Champ" + std::to_string(i) + ": " + std::string(700, 'h') + "\r\n";
    // No blank line ends it: the header is still being read when it is looked at.
    const struct
    {
        const char* Nom;
        std::size_t Morceau;
    } cas[] = {{"in one write", entete.size()}, {"trickled in pieces of 500 bytes", 500}, {"in pieces of 5,000", 5000}};
    for (const auto& c : cas) {
        {
            TClientBrut client(Port);
            for (std::size_t envoye = 0; envoye < entete.size();) {
                const std::size_t n = std::min(c.Morceau, entete.size() - envoye);
                ASSERT_TRUE(client.Envoyer(entete.substr(envoye, n))) << c.Nom;
                envoye += n;
                // Each piece read before the next is sent.
                for (int i = 0; i < 1000 && Ecouteur->OctetsEntetesRetenus() < envoye; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_GE(Ecouteur->OctetsEntetesRetenus(), envoye) << c.Nom;
            }
            EXPECT_LE(Ecouteur->OctetsTamponsLecture(), Ecouteur->OctetsEntetesRetenus())
                << c.Nom << ": the buffer's room is charged";
            EXPECT_LE(Ecouteur->OctetsTamponsLecture(), entete.size() + 16 * 1024)
                << c.Nom << ": the buffer grows by a read at a time";
        }
        ASSERT_TRUE(AttendreConnexions(0)) << c.Nom;
        EXPECT_EQ(Ecouteur->OctetsEntetesRetenus(), 0u) << c.Nom;
        EXPECT_EQ(Ecouteur->OctetsTamponsLecture(), 0u) << c.Nom;
    }
}

// A size of the process's status now (AChamp with its ":"), in bytes.
std::size_t TailleProcessus(const std::string& AChamp)
{
    std::ifstream statut("/proc/self/status");
    std::string ligne;
    while (std::getline(statut, ligne))
        if (ligne.rfind(AChamp, 0) == 0)
            return std::stoull(ligne.substr(AChamp.size())) * 1024;
    return 0;
}

// The anonymous memory the process holds now, in bytes.
std::size_t MemoireAnonymeResidente()
{
    return TailleProcessus("RssAnon:");
}

// Many headers trickled at once: each buffer grows in steps while its header comes, and the
// blocks it leaves behind must not stay with the process. Each step freed the last block to the
// allocator, where it stayed resident and charged to no one (under the sanitizers, in the freed
// blocks' quarantine): the listener held twice what the budget counted.
TEST_F(EcouteurHttpTest, HeadersTrickledTogetherHoldNoMoreMemoryThanTheyAreCharged)
{
    Demarrer();
    std::string entete = "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; entete.size() < 60'000; ++i)
        entete += "X-Champ" + std::to_string(i) + ": " + std::string(700, 'h') + "\r\n";
    constexpr std::size_t Nombre = 150;
    constexpr std::size_t Morceau = 1000;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    for (std::size_t i = 0; i < Nombre; ++i)
        clients.push_back(std::make_unique<TClientBrut>(Port));
    ASSERT_TRUE(AttendreConnexions(Nombre));
    // Cut beforehand: what the test allocates meanwhile would count as the listener's.
    std::vector<std::string> morceaux;
    for (std::size_t debut = 0; debut < entete.size(); debut += Morceau)
        morceaux.push_back(entete.substr(debut, Morceau));
    const std::size_t avant = MemoireAnonymeResidente();
    std::size_t envoye = 0;
    for (const auto& morceau : morceaux) {
        for (auto& client : clients) {
            ASSERT_TRUE(client->Envoyer(morceau));
        }
        envoye += morceau.size();
        for (int i = 0; i < 2000 && Ecouteur->OctetsEntetesRetenus() < Nombre * envoye; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(Ecouteur->OctetsEntetesRetenus(), Nombre * envoye);
    }
    const std::size_t apres = MemoireAnonymeResidente();
    const std::size_t tenue = apres - std::min(avant, apres);
    const std::size_t comptee = Ecouteur->OctetsEntetesRetenus();
    EXPECT_LE(Ecouteur->OctetsTamponsLecture(), comptee);
    // Besides the charge: each connection's session and its first read's block, which the
    // sanitizers keep a while once freed (before, about 120 KiB a connection).
    EXPECT_LE(tenue, comptee + Nombre * 48 * 1024)
        << "resident " << tenue / 1024 << " KiB for " << comptee / 1024 << " KiB charged";
    clients.clear();
    ASSERT_TRUE(AttendreConnexions(0));
    EXPECT_EQ(Ecouteur->OctetsTamponsLecture(), 0u);
}

// A buffer that grows past its first read keeps the pages it has and leaves nothing behind:
// a first read's block taken from the allocator stayed there, free and resident, once its
// buffer held a larger one (about 16 KiB a connection more than its bytes here), and many long
// headers at once held megabytes so, charged to no one, until the allocator was asked for them.
TEST_F(EcouteurHttpTest, ABufferGrownPastItsFirstReadLeavesNoBlockBehind)
{
    Demarrer();
    std::string entete = "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; entete.size() < 40'000; ++i)
        entete += "X-Champ" + std::to_string(i) + ": " + std::string(700, 'h') + "\r\n";
    constexpr std::size_t Nombre = 300, Premiers = 10'000, Suivants = 30'000;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    for (std::size_t i = 0; i < Nombre; ++i)
        clients.push_back(std::make_unique<TClientBrut>(Port));
    ASSERT_TRUE(AttendreConnexions(Nombre));
    // Cut beforehand: what the test allocates meanwhile would count as the listener's.
    const std::string premiers = entete.substr(0, Premiers);
    const std::string suivants = entete.substr(Premiers, Suivants);
    // Sent to each, then waited for until every buffer has the room it takes once all is read.
    const auto envoyer = [&](const std::string& AMorceau, std::size_t ATampon) {
        for (auto& client : clients) {
            ASSERT_TRUE(client->Envoyer(AMorceau));
        }
        for (int i = 0; i < 2000 && Ecouteur->OctetsTamponsLecture() < Nombre * ATampon; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(Ecouteur->OctetsTamponsLecture(), Nombre * ATampon);
    };
    // Each connection's first read's block: the first bytes leave it room for more.
    envoyer(premiers, 16 * 1024);
    const std::size_t avant = MemoireAnonymeResidente();
    // Then grown past it a read at a time. The parser took the first read's whole lines: the
    // rest of the last one and what follows wait in the buffer, 30,000 bytes and a little, which
    // leave less than 4 KiB in 32 KiB: 48 KiB once all is in.
    envoyer(suivants, 48 * 1024);
    const std::size_t apres = MemoireAnonymeResidente();
    const std::size_t tenue = apres - std::min(avant, apres);
    // The bytes that came, and a page a connection for the last one they touched.
    EXPECT_LE(tenue, Nombre * (Suivants + 4096))
        << "resident " << tenue / 1024 << " KiB more for " << Nombre * Suivants / 1024 << " KiB received";
    clients.clear();
    ASSERT_TRUE(AttendreConnexions(0));
    EXPECT_EQ(Ecouteur->OctetsTamponsLecture(), 0u);
}

// Connections that send nothing hold no buffer, nor anything else of that size each: a buffer
// of 4 KiB for the drain after a closing answer, a few connections' at most, made every one of
// them that much larger (4 MiB of a thousand; about 8 KiB a connection in all here, 3.5 without).
TEST_F(EcouteurHttpTest, SilentConnectionsHoldNoBufferEach)
{
    Demarrer();
    constexpr std::size_t Nombre = 500;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    clients.reserve(Nombre);
    const std::size_t avant = MemoireAnonymeResidente();
    for (std::size_t i = 0; i < Nombre; ++i)
        clients.push_back(std::make_unique<TClientBrut>(Port));
    ASSERT_TRUE(AttendreConnexions(Nombre));
    const std::size_t apres = MemoireAnonymeResidente();
    const std::size_t tenue = apres - std::min(avant, apres);
    EXPECT_EQ(Ecouteur->OctetsTamponsLecture(), 0u);
    EXPECT_LE(tenue, Nombre * 6 * 1024) << "resident " << tenue / Nombre << " bytes a connection";
}

// Long headers, one after the other on a kept-alive connection or many held at once, leave the
// allocator nothing to give back: their buffers grow with their own pages and go back whole. The
// allocator (a walk of all its arenas on this thread) is not asked at a sweep for nothing.
TEST_F(EcouteurHttpTest, LongHeadersLeaveTheAllocatorNothingToGiveBack)
{
    TypeParametresEcouteurHttp parametres;
    parametres.PeriodeBalayage = std::chrono::hours(1); // swept by hand
    Demarrer(parametres);
    std::string entete = "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; entete.size() < 20'000; ++i)
        entete += "X-Champ" + std::to_string(i) + ": " + std::string(700, 'h') + "\r\n";
    constexpr std::size_t Nombre = 300; // first blocks of 16 KiB: over 4.5 MiB in all
    // The parser takes the whole lines of a header's first read; once it has waited for a line's
    // end, the rest waits in the buffer for the blank line. The first line and a few bytes of the
    // next are read alone, then the rest comes in one go.
    const std::size_t ligne = entete.find("\r\n") + 2 + 4;
    const auto envoyerEnDeux = [&](TClientBrut& AClient) {
        ASSERT_TRUE(AClient.Envoyer(entete.substr(0, ligne)));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(AClient.Envoyer(entete.substr(ligne)));
    };
    const auto balayer = [this] {
        const std::size_t avant = Ecouteur->MemoireRendue();
        Ecouteur->Balayer();
        // The sweep is posted to the listener's thread: a request after it is answered after it.
        TClientBrut temoin(Port);
        EXPECT_TRUE(temoin.Envoyer("GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n\r\n"));
        EXPECT_NE(temoin.LireReponse().find(" 200 "), std::string::npos);
        return Ecouteur->MemoireRendue() - avant;
    };
    {
        TClientBrut client(Port);
        for (std::size_t i = 0; i < Nombre; ++i) {
            envoyerEnDeux(client);
            ASSERT_TRUE(client.Envoyer("\r\n"));
            ASSERT_NE(client.LireReponse().find(" 200 "), std::string::npos) << i;
        }
        ASSERT_GT(Ecouteur->OctetsTamponLectureMax(), 16u * 1024) << "the buffers grew past their first read";
        EXPECT_EQ(balayer(), 0u) << "one long header after the other on a kept-alive connection";
    }
    {
        std::vector<std::unique_ptr<TClientBrut>> clients;
        for (std::size_t i = 0; i < Nombre; ++i) {
            clients.push_back(std::make_unique<TClientBrut>(Port));
            // Unfinished: each connection holds its grown buffer.
            ASSERT_TRUE(clients.back()->Envoyer(entete.substr(0, ligne)));
        }
        // Each has its first read's block before the rest comes.
        for (int i = 0; i < 1000 && Ecouteur->OctetsEntetesRetenus() < Nombre * 16 * 1024; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (auto& client : clients) {
            ASSERT_TRUE(client->Envoyer(entete.substr(ligne)));
        }
        // Grown, each buffer takes its first read and one more, in whole pages: 32 KiB.
        for (int i = 0; i < 2000 && Ecouteur->OctetsTamponsLecture() < Nombre * 32 * 1024; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(Ecouteur->OctetsTamponsLecture(), Nombre * 32 * 1024);
        EXPECT_EQ(balayer(), 0u) << "long headers held at once";
    }
    ASSERT_TRUE(AttendreConnexions(0));
}

// A header trickled in pieces grows its buffer four or five times: each step that copied what
// came into fresh pages had the kernel fault in and zero every page again (its whole bytes at
// each step, and on a virtual machine a fault costs a hundred microseconds), and the listener fell
// behind its reads. Growing, the buffer keeps the pages it has: each page is faulted in once.
TEST_F(EcouteurHttpTest, AGrowingHeaderFaultsInEachPageOfItsBufferOnce)
{
    Demarrer();
    std::string entete = "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; entete.size() < 61'000; ++i)
        entete += "X-Champ" + std::to_string(i) + ": " + std::string(700, 'h') + "\r\n";
    constexpr std::size_t Nombre = 20, Morceau = 2000;
    const auto fautes = [] {
        rusage r{};
        ::getrusage(RUSAGE_SELF, &r);
        return std::size_t(r.ru_minflt);
    };
    std::vector<std::unique_ptr<TClientBrut>> clients;
    for (std::size_t i = 0; i < Nombre; ++i)
        clients.push_back(std::make_unique<TClientBrut>(Port));
    // Cut beforehand: the test's own blocks fault in no page while it counts.
    std::vector<std::string> morceaux;
    for (std::size_t envoye = 0; envoye < entete.size(); envoye += Morceau)
        morceaux.push_back(entete.substr(envoye, Morceau));
    const std::size_t avant = fautes();
    for (std::size_t i = 0; i < Nombre; ++i)
        for (std::size_t m = 0, envoye = 0; m < morceaux.size(); ++m) {
            ASSERT_TRUE(clients[i]->Envoyer(morceaux[m]));
            envoye += morceaux[m].size();
            const std::size_t attendus = i * entete.size() + envoye;
            for (int k = 0; k < 1000 && Ecouteur->OctetsEntetesRetenus() < attendus; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_GE(Ecouteur->OctetsEntetesRetenus(), attendus);
        }
    // The buffer's pages once, and besides them its first read's block and what the sanitizer
    // keeps of each (copied at each step, they were faulted in about three times over).
    const std::size_t pages = entete.size() / 4096 + 1;
    const double parConnexion = double(fautes() - avant) / Nombre;
    EXPECT_LE(parConnexion, 2.0 * double(pages) + 4) << "pages faulted in per connection, for " << pages;
}

// Requests trickled side by side, each behind a short one on its connection: their buffers grow
// into each other's places, so a block moves with its pages when it grows; each request reaches
// its owner with its own bytes, the target of another connection's nowhere in it.
TEST_F(EcouteurHttpTest, RequestsTrickledSideBySideKeepTheirOwnBytesWhileTheirBuffersGrow)
{
    Demarrer();
    constexpr std::size_t Nombre = 16, Morceau = 3000;
    std::vector<std::unique_ptr<TClientBrut>> clients;
    std::vector<std::string> cibles, restes;
    for (std::size_t i = 0; i < Nombre; ++i) {
        clients.push_back(std::make_unique<TClientBrut>(Port));
        // A target of its own: letters in an order of this connection's.
        std::string cible = "/ov/admin/" + std::to_string(i) + "?";
        for (std::size_t k = 0; cible.size() < 45'000; ++k)
            cible += char('a' + (k * (2 * i + 1) + k / 26) % 26);
        cibles.push_back(cible);
        const std::string requete = "GET " + cible + " HTTP/1.1\r\nHost: h\r\n\r\n";
        ASSERT_TRUE(clients[i]->Envoyer("GET /ov/admin/avant HTTP/1.1\r\nHost: h\r\n\r\n" + requete.substr(0, 2000)));
        restes.push_back(requete.substr(2000));
    }
    for (std::size_t debut = 0; debut < restes[0].size(); debut += Morceau) {
        for (std::size_t i = 0; i < Nombre; ++i) {
            ASSERT_TRUE(clients[i]->Envoyer(restes[i].substr(debut, Morceau)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (std::size_t i = 0; i < Nombre; ++i) {
        EXPECT_NE(clients[i]->LireReponse().find("GET /ov/admin/avant "), std::string::npos) << i;
        const std::string reponse = clients[i]->LireReponse();
        EXPECT_NE(reponse.find("GET " + cibles[i] + " "), std::string::npos) << i << ": " << reponse.substr(0, 200);
    }
}

// A read buffer that cannot be mapped or grown (the system out of memory, or of mappings) refuses
// its request at once, as a header over the budget is: left without a read, the connection had
// no answer until its header's time-out closed it.
TEST_F(EcouteurHttpTest, ARequestWhoseBufferCannotBeHadIsRefusedAtOnce)
{
    Demarrer();
    std::string entete = "GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n";
    for (int i = 0; entete.size() < 30'000; ++i)
        entete += "X-Champ" + std::to_string(i) + ": " + std::string(700, 'h') + "\r\n";
    entete += "\r\n";
    const struct
    {
        const char* Nom;
        std::size_t Avant; // the bytes read before the address space is bound
    } cas[] = {{"its first block", 0}, {"a larger block", 10'000}};
    for (const auto& c : cas) {
        auto client = std::make_unique<TClientBrut>(Port);
        if (c.Avant > 0) {
            ASSERT_TRUE(client->Envoyer(entete.substr(0, c.Avant))) << c.Nom;
            for (int i = 0; i < 1000 && Ecouteur->OctetsEntetesRetenus() < c.Avant; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_GE(Ecouteur->OctetsEntetesRetenus(), c.Avant) << c.Nom;
        } else {
            ASSERT_TRUE(AttendreConnexions(1)) << c.Nom;
        }
        const std::string reste = entete.substr(c.Avant);
        rlimit libre{};
        ASSERT_EQ(::getrlimit(RLIMIT_AS, &libre), 0);
        rlimit borne = libre;
        // The address space the process has now: no room is left for a new mapping.
        borne.rlim_cur = TailleProcessus("VmSize:");
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &borne), 0);
        const bool envoye = client->Envoyer(reste);
        // The answer's first bytes, or the read's time-out (10 s).
        const std::string reponse = client->LireAuMoins(12);
        ::setrlimit(RLIMIT_AS, &libre);
        ASSERT_TRUE(envoye) << c.Nom;
        EXPECT_EQ(reponse.substr(0, 12), "HTTP/1.1 503") << c.Nom;
        client->LireJusquALaFin();
        EXPECT_TRUE(client->FinRecue) << c.Nom;
        client.reset();
        ASSERT_TRUE(AttendreConnexions(0)) << c.Nom;
        EXPECT_EQ(Ecouteur->OctetsEntetesRetenus(), 0u) << c.Nom;
    }
    // Once the system has room again, requests are served.
    TClientBrut client(Port);
    ASSERT_TRUE(client.Envoyer(entete));
    EXPECT_EQ(client.LireReponse().rfind("HTTP/1.1 200", 0), 0u);
}

TEST_F(EcouteurHttpTest, StopClosesConnectedClientsAndJoinsTheThread)
{
    Demarrer();
    Conduite = TypeConduite::Retenir;
    TClientBrut retenu(Port);
    TClientBrut inactif(Port);
    ASSERT_TRUE(retenu.Envoyer("GET /ov/admin/ HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(AttendreRetenues(1));
    Ecouteur->Arreter();
    EXPECT_FALSE(Ecouteur->EnCours());
    EXPECT_EQ(retenu.LireJusquALaFin(), "");
    EXPECT_TRUE(retenu.FinRecue);
    inactif.LireJusquALaFin();
    EXPECT_TRUE(inactif.FinRecue);
    // An answer after the stop goes nowhere, and the prefix is free again.
    Retenues[0]->Repondre({});
    Retenues[0]->LireCorps(10, [](TypeResultatLectureCorps, std::string) { FAIL() << "no listener thread is left"; });
    TEcouteurHttp suivant({}, [](const TypeRequeteHttpEcouteur&) {});
    EXPECT_EQ(suivant.AjouterUrl("http://+:" + std::to_string(Port) + "/ov/admin/"), CodesEcouteurHttp::Succes);
}

TEST_F(EcouteurHttpTest, AListeningSocketThatFailsAfterTheStartIsReportedOnceAndOpenConnectionsGoOn)
{
    Demarrer();
    TClientBrut avant(Port);
    ASSERT_TRUE(avant.Envoyer("GET /ov/admin/avant HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_NE(avant.LireReponse().find("GET /ov/admin/avant "), std::string::npos);
    const int ecoute = DescripteurEcouteProcessus(Port);
    ASSERT_GE(ecoute, 0);
    ASSERT_EQ(::shutdown(ecoute, SHUT_RD), 0);
    {
        std::unique_lock verrou(Mutex);
        ASSERT_TRUE(Condition.wait_for(verrou, std::chrono::seconds(10), [&] { return !Echecs.empty(); }));
    }
    // Reported once, not at every accept that would fail again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard verrou(Mutex);
        EXPECT_EQ(Echecs, std::vector<int>{EINVAL});
    }
    EXPECT_FALSE(TClientBrut(Port).Connecte);
    // The owner stops the listener when it chooses: the connection already open is still served.
    ASSERT_TRUE(avant.Envoyer("GET /ov/admin/apres HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_NE(avant.LireReponse().find("GET /ov/admin/apres "), std::string::npos);
    Ecouteur->Arreter();
    EXPECT_FALSE(Ecouteur->EnCours());
}

TEST(DateHttpImf, IsTheFixedEnglishFormOfAUtcInstant)
{
    EXPECT_EQ(DateHttpImf(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(DateHttpImf(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

} // namespace
