// The SOAP administration under attack, over the loopback: other loopback addresses than
// 127.0.0.1 stand for other machines (the listener's, the server's and the handler's seam say
// so), and each case is what a client did to the running program: a body held before the
// credentials were looked at, envelopes whose parse grows with the square of their attributes,
// connections that trickle or stay silent, a fault answered as a success, credentials twice,
// chunk sizes that are no number, a coding we do not decode, a refused setter that lost its cause.
// Memory is what the listener's own accounting holds, never a time.

#include "http/JournalHttp.h"
#include "soapadmin/tests/EssaiSoapAdmin.h"
#include "tests/support/MemoireEssai.h"
#include "userbase/ImplServiceUTI_Utilisateur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QThreadPool>

#include <atomic>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace orv::essai {
namespace {

// The listener's clock, moved by the test; the sweep that reads it runs every few milliseconds.
class THorlogeAttaques final : public IHorlogeEcouteurHttp
{
public:
    std::chrono::steady_clock::time_point Maintenant() override
    {
        return FDebut + std::chrono::milliseconds(Decalage.load());
    }
    std::atomic<int64_t> Decalage{0};

private:
    const std::chrono::steady_clock::time_point FDebut = std::chrono::steady_clock::now();
};

bool EstMachineElleMeme(const std::string& AIP)
{
    return AIP == "127.0.0.1" || AIP == "::1";
}

constexpr std::size_t BudgetCorpsEssai = 256 * 1024;
constexpr std::size_t MaxConnexionsEssai = 12;
constexpr std::size_t PlacesBoucleLocaleEssai = 4; // other machines: 8 at most
constexpr std::size_t MaxParAdresseEssai = 2;
constexpr char CheminPort[] = "/ov/administration/controleur/PortInfosServeurs";

struct TypeRequeteStatut
{
    const char* Nom;
    const char* Source;
    std::string Requete;
    const char* Statut;
};

class AttaquesAdministration : public ControleurSoapAdmin
{
protected:
    void ReglerEcouteur(TypeParametresEcouteurHttp& AParametres) override
    {
        AParametres.EstLocale = &EstMachineElleMeme;
        AParametres.BudgetCorps = BudgetCorpsEssai;
        AParametres.MaxConnexions = MaxConnexionsEssai;
        AParametres.PlacesBoucleLocale = PlacesBoucleLocaleEssai;
        AParametres.MaxConnexionsParAdresse = MaxParAdresseEssai;
        AParametres.Horloge = Horloge.get();
        AParametres.PeriodeBalayage = std::chrono::milliseconds(10);
    }
    void SetUp() override
    {
        ControleurSoapAdmin::SetUp();
        if (HasFatalFailure())
            return;
        // As the remote administration does once it checks who calls.
        Serveur->SetClientsDistantsAutorises(true);
        Traitement->SetClassementPair([](const QString& A) { return EstMachineElleMeme(A.toStdString()); });
    }

    static std::string Entetes(const std::string& ACible, const std::vector<std::string>& AAutres)
    {
        std::string r = "POST " + ACible + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n";
        for (const auto& e : AAutres)
            r += e + "\r\n";
        return r + "\r\n";
    }
    static std::string Basic(const std::string& AIdentifiants)
    {
        return "Authorization: Basic " + QByteArray::fromStdString(AIdentifiants).toBase64().toStdString();
    }

    // A SOAP 1.2 call (the action in the content type) with curl; the status, then the body.
    TypeSortieCurl Appeler12(const QString& AOperation, const QString& AParametres, const std::string& AIdentifiants)
    {
        const QString espace = u"urn:OVSvcAdminControleur-PortGestionUtilisateurs"_s;
        const QByteArray enveloppe = (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><e:Envelope"
                                      " xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:p=\""_s +
                                      espace + u"\"><e:Body><p:"_s + AOperation + u">"_s + AParametres + u"</p:"_s +
                                      AOperation + u"></e:Body></e:Envelope>"_s)
                                         .toUtf8();
        const std::string fichier = Dossier.filePath(u"enveloppe12.xml"_s).toStdString();
        std::ofstream(fichier, std::ios::binary).write(enveloppe.constData(), enveloppe.size());
        std::vector<std::string> arguments{
            "-s",
            "-w",
            "%{http_code}\n",
            "-H",
            "Expect:",
            "-H",
            ("Content-Type: application/soap+xml; charset=utf-8; action=\"" + espace + u'#' + AOperation + u'"')
                .toStdString(),
            "--data-binary",
            "@" + fichier};
        if (!AIdentifiants.empty())
            arguments.insert(arguments.end(), {"-u", AIdentifiants});
        arguments.push_back(Url("/ov/administration/controleur/PortGestionUtilisateurs"));
        return PendantService([arguments] { return ExecuterCurl(arguments); });
    }

    // The answer to ARequete from ASource while the same request from there is held, its body
    // begun and not ended.
    std::string ReponseDerriereUneRetenue(const std::string& ARequete, const char* ASource)
    {
        return essai::PendantService(
            [&] {
                TClientBrut premier(Port, false, ASource);
                premier.Envoyer(ARequete);
                for (int i = 0; i < 5000 && Serveur->OctetsCorpsRetenus() == 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                TClientBrut second(Port, false, ASource);
                second.Envoyer(ARequete);
                return second.LireReponse(false);
            },
            DelaiServiceSoap);
    }

    // A read call of the servers' port, as a client writes it.
    static std::string EnveloppeLecture()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope"
               " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
               " xmlns:p=\"urn:OVSvcAdminControleur-PortInfosServeurs\"><soap:Body><p:GetListeServeurDonnees/>"
               "</soap:Body></soap:Envelope>";
    }
    // That call whole over a raw socket from ASource; the answer's headers.
    std::string AppelerDepuis(const char* ASource, const std::string& AIdentifiants)
    {
        const std::string corps = EnveloppeLecture();
        std::vector<std::string> entetes{"Content-Length: " + std::to_string(corps.size()),
                                         "SOAPAction: \"urn:OVSvcAdminControleur-PortInfosServeurs#"
                                         "GetListeServeurDonnees\"",
                                         "Connection: close"};
        if (!AIdentifiants.empty())
            entetes.push_back(Basic(AIdentifiants));
        const std::string requete = Entetes(CheminPort, entetes) + corps;
        return essai::PendantService(
            [&] {
                TClientBrut client(Port, false, ASource);
                client.Envoyer(requete);
                return client.LireReponse(false);
            },
            DelaiServiceSoap);
    }
    // Each request sent whole from its source on a connection of its own: the status answered.
    template <std::size_t N>
    void VerifierStatuts(const TypeRequeteStatut (&ACas)[N])
    {
        for (const auto& c : ACas) {
            const std::string reponse = essai::PendantService(
                [&] {
                    TClientBrut client(Port, false, c.Source);
                    client.Envoyer(c.Requete);
                    return client.LireReponse(false);
                },
                DelaiServiceSoap);
            EXPECT_EQ(reponse.substr(0, 12), std::string("HTTP/1.1 ") + c.Statut) << c.Nom << "\n"
                                                                                  << reponse.substr(0, 300);
        }
    }
    // Serves until ACondition holds and AStable more has passed, or 10 s.
    static void ServirJusqua(const std::function<bool()>& ACondition,
                             std::chrono::milliseconds AStable = std::chrono::milliseconds(300))
    {
        std::optional<std::chrono::steady_clock::time_point> vrai;
        PomperEvenements(
            [&] {
                if (!ACondition()) {
                    vrai.reset();
                    return false;
                }
                if (!vrai)
                    vrai = std::chrono::steady_clock::now();
                return std::chrono::steady_clock::now() - *vrai >= AStable;
            },
            std::chrono::seconds(10));
    }

    std::unique_ptr<THorlogeAttaques> Horloge = std::make_unique<THorlogeAttaques>();
};

// What the headers decide is answered before a byte of the body is read: the client below
// declares a body and sends none, so an answer that waits for it never comes.
TEST_F(AttaquesAdministration, WhatTheHeadersRefuseIsAnsweredBeforeTheBody)
{
    const std::string megaoctet = "Content-Length: 1048576";
    const TypeRequeteStatut cas[] = {
        {"another machine without credentials", "127.0.0.2", Entetes(CheminPort, {megaoctet}), "401"},
        {"another machine with a wrong password", "127.0.0.3",
         Entetes(CheminPort, {megaoctet, Basic("alice:Faux-Mot")}), "403"},
        {"another machine with a malformed credential", "127.0.0.4",
         Entetes(CheminPort, {megaoctet, "Authorization: Basic ???"}), "403"},
        {"a path outside every prefix", "127.0.0.5", Entetes("/ailleurs/PortInfosServeurs", {megaoctet}), "404"},
        {"a body to a page that reads none", "127.0.0.6",
         "GET /ov/administration/controleur/AdminControleurOV.wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n" + megaoctet +
             "\r\n\r\n",
         "413"},
        {"a declared length over the cap", "127.0.0.1", Entetes(CheminPort, {"Content-Length: 10485761"}), "413"},
        {"two credentials", "127.0.0.1",
         Entetes(CheminPort, {megaoctet, Basic("SPR:Racine-2026"), Basic("alice:Mot2Passe")}), "400"},
        {"a coding other than chunked", "127.0.0.1", Entetes(CheminPort, {"Transfer-Encoding: gzip, chunked"}), "501"},
    };
    VerifierStatuts(cas);
    EXPECT_EQ(Serveur->OctetsCorpsRetenusMax(), 0u) << "no body was held for any of them";
    EXPECT_EQ(Echecs.size(), 2u) << "the refused credentials count on the black list once each";
}

// Bodies that are no HTTP are told so, rather than left with a closed connection.
TEST_F(AttaquesAdministration, ChunkSizesThatAreNoNumberAreABadRequest)
{
    for (const char* taille : {"zz", "-5", "1000000000000000000"}) {
        const std::string reponse = essai::PendantService(
            [&] {
                TClientBrut client(Port);
                client.Envoyer(Entetes(CheminPort, {"Transfer-Encoding: chunked"}) + taille + "\r\nabc\r\n0\r\n\r\n");
                return client.LireReponse(false);
            },
            DelaiServiceSoap);
        EXPECT_EQ(reponse.substr(0, 12), "HTTP/1.1 400") << taille << "\n" << reponse;
    }
}

// Clients without credentials that send their bodies whole: none of it is kept, by the
// listener's own count.
TEST_F(AttaquesAdministration, BodiesOfClientsWithoutCredentialsAreNeverHeld)
{
    const std::string corps(64 * 1024, 'x');
    std::vector<std::string> reponses = essai::PendantService(
        [&] {
            std::vector<std::unique_ptr<TClientBrut>> clients;
            const std::string requete = Entetes(CheminPort, {"Content-Length: 1048576"}) + corps;
            for (int i = 0; i < 6; ++i) {
                const std::string source = "127.0.1." + std::to_string(i + 1);
                clients.push_back(std::make_unique<TClientBrut>(Port, false, source.c_str()));
                clients.back()->Envoyer(requete);
            }
            std::vector<std::string> r;
            for (auto& c : clients)
                r.push_back(c->LireReponse(false));
            return r;
        },
        DelaiServiceSoap);
    for (const auto& r : reponses) {
        EXPECT_EQ(r.substr(0, 12), "HTTP/1.1 401") << r;
    }
    EXPECT_EQ(Serveur->OctetsCorpsRetenusMax(), 0u);
}

// The bodies of all connections together stay within the budget: the one that would go past it
// is answered 503 and closed, and the others are still read.
TEST_F(AttaquesAdministration, TheBodiesOfAllConnectionsStayWithinTheBudget)
{
    const std::size_t part = 100 * 1024;
    // Each sends all of its body but a byte: what is held is what came.
    const std::size_t envoye = part - 1;
    const std::string entetes = Entetes(CheminPort, {"Content-Length: " + std::to_string(part)});
    const std::string reponse = essai::PendantService(
        [&] {
            TClientBrut premier(Port);
            TClientBrut second(Port);
            premier.Envoyer(entetes + std::string(envoye, 'a'));
            second.Envoyer(entetes + std::string(envoye, 'b'));
            // Both are read as far as they came before the third comes.
            for (int i = 0; i < 5000 && Serveur->OctetsCorpsRetenus() < 2 * envoye; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            TClientBrut troisieme(Port);
            troisieme.Envoyer(entetes + std::string(envoye, 'c'));
            return troisieme.LireReponse(false);
        },
        DelaiServiceSoap);
    EXPECT_EQ(reponse.substr(0, 12), "HTTP/1.1 503") << reponse;
    EXPECT_LE(Serveur->OctetsCorpsRetenusMax(), BudgetCorpsEssai);
    EXPECT_GE(Serveur->OctetsCorpsRetenusMax(), 2 * envoye);
    PomperEvenements([&] { return Serveur->OctetsCorpsRetenus() == 0; }, DelaiServiceSoap);
    EXPECT_EQ(Serveur->OctetsCorpsRetenus(), 0u) << "given back when the connections went";
}

// A chunked body's lines and trailer are held whole before the parser reads them: each has its
// bound, and every byte received counts against the bodies' budget, whatever it turns out to be.
// What the read buffers held is the listener's own count.
TEST_F(AttaquesAdministration, ChunkLinesAndTrailersAreBoundedAndCharged)
{
    const std::string alice = Basic("alice:Mot2Passe");
    std::string lignes;
    for (int i = 0; i < 30; ++i)
        lignes += "1;e=" + std::string(3000, 'e') + "\r\na\r\n";
    const std::string appel = EnveloppeLecture();
    const std::string action = "SOAPAction: \"urn:OVSvcAdminControleur-PortInfosServeurs#GetListeServeurDonnees\"";
    std::string morceaux;
    for (std::size_t debut = 0; debut < appel.size(); debut += 100) {
        const std::string morceau = appel.substr(debut, 100);
        morceaux += QByteArray::number(qsizetype(morceau.size()), 16).toStdString() + ";n=\"v\"\r\n" + morceau + "\r\n";
    }
    const TypeRequeteStatut cas[] = {
        {"a chunk extension without its line's end", "127.0.0.2",
         Entetes(CheminPort, {"Transfer-Encoding: chunked", alice}) + "1;" + std::string(512 * 1024, 'a'), "400"},
        {"a chunk size of zeros without end", "127.0.0.3",
         Entetes(CheminPort, {"Transfer-Encoding: chunked", alice}) + std::string(512 * 1024, '0'), "400"},
        {"a trailer line without its end", "127.0.0.4",
         Entetes(CheminPort, {"Transfer-Encoding: chunked", alice}) +
             "1\r\na\r\n0\r\nX-Suite: " + std::string(512 * 1024, 'b'),
         "400"},
        {"trailer lines each within a header's size", "127.0.0.5",
         Entetes(CheminPort, {"Transfer-Encoding: chunked", alice}) + "1\r\na\r\n0\r\n" +
             [] {
                 std::string t;
                 for (int i = 0; i < 64; ++i)
                     t += "X-Suite" + std::to_string(i) + ": " + std::string(4000, 'c') + "\r\n";
                 return t;
             }(),
         "400"},
        // Sent whole, the last chunk and its trailer come in the read of the header: bounded the same.
        {"a trailer past its bound in the read of its last chunk", "127.0.0.7",
         Entetes(CheminPort, {"Transfer-Encoding: chunked", action, alice}) + morceaux + "0\r\nX-Suite: " +
             std::string(6000, 'd') + "\r\n\r\n",
         "400"},
        {"a trailer within its bound in the read of its last chunk", "127.0.0.8",
         Entetes(CheminPort, {"Transfer-Encoding: chunked", action, alice, "Connection: close"}) + morceaux +
             "0\r\nX-Suite: " + std::string(4000, 'd') + "\r\n\r\n",
         "200"},
        {"chunk lines within their bound, past the address's share", "127.0.0.6",
         Entetes(CheminPort, {"Transfer-Encoding: chunked", alice}) + lignes, "503"},
        {"a call in chunks with extensions and a trailer", "127.0.0.1",
         Entetes(CheminPort, {"Transfer-Encoding: chunked", action, "Connection: close"}) + morceaux +
             "0;fin\r\nX-Suite: 1\r\n\r\n",
         "200"},
    };
    VerifierStatuts(cas);
    EXPECT_LE(Serveur->OctetsTamponLectureMax(), TypeParametresEcouteurHttp{}.TailleMaxEntetes + 16 * 1024)
        << "the most one read buffer held";
    EXPECT_LE(Serveur->OctetsCorpsRetenusMax(), BudgetCorpsEssai);
    PomperEvenements([&] { return Serveur->OctetsCorpsRetenus() == 0; }, DelaiServiceSoap);
    EXPECT_EQ(Serveur->OctetsCorpsRetenus(), 0u);
}

// A request's header is held from its first byte to its answer, and its body may trickle for
// long: the header counts against the bodies' budget and its address's share as the body does,
// so long headers behind slow bodies hold no more than the budget.
TEST_F(AttaquesAdministration, AHeaderCountsAgainstTheBudgetUntilItsAnswer)
{
    std::vector<std::string> champs{"Transfer-Encoding: chunked", Basic("alice:Mot2Passe"),
                                    "SOAPAction: \"urn:OVSvcAdminControleur-PortInfosServeurs#GetListeServeurDonnees\""};
    for (int i = 0; i < 60; ++i)
        champs.push_back("X-Champ" + std::to_string(i) + ": " + std::string(600, 'h'));
    // About 37 KB of header, then a body that has only begun: two of them pass the address's share.
    const std::string requete = Entetes(CheminPort, champs) + "1\r\na\r\n";
    const std::string reponse = ReponseDerriereUneRetenue(requete, "127.0.0.9");
    EXPECT_EQ(reponse.substr(0, 12), "HTTP/1.1 503") << reponse.substr(0, 300);
    EXPECT_GE(Serveur->OctetsEntetesRetenusMax(), requete.size() - 16) << "the first header, held while its body came";
    EXPECT_LE(Serveur->OctetsEntetesRetenusMax() + Serveur->OctetsCorpsRetenusMax(), BudgetCorpsEssai / 4);
    PomperEvenements([&] { return Serveur->OctetsEntetesRetenus() == 0; }, DelaiServiceSoap);
    EXPECT_EQ(Serveur->OctetsEntetesRetenus(), 0u) << "given back when the connections went";
}

// The request keeps its target twice (as sent, and in its full URL): a long query behind a slow
// body is charged for both copies, so that two such requests pass the address's share where
// their bytes alone would not.
TEST_F(AttaquesAdministration, ATargetIsChargedForEachCopyItsRequestKeeps)
{
    const std::string requete =
        Entetes(std::string(CheminPort) + "?q=" + std::string(20000, 'q'),
                {"Transfer-Encoding: chunked", Basic("alice:Mot2Passe"),
                 "SOAPAction: \"urn:OVSvcAdminControleur-PortInfosServeurs#GetListeServeurDonnees\""}) +
        "1\r\na\r\n";
    const std::string reponse = ReponseDerriereUneRetenue(requete, "127.0.0.10");
    EXPECT_EQ(reponse.substr(0, 12), "HTTP/1.1 503") << reponse.substr(0, 300);
    PomperEvenements([&] { return Serveur->OctetsEntetesRetenus() == 0; }, DelaiServiceSoap);
    EXPECT_EQ(Serveur->OctetsEntetesRetenus(), 0u);
}

// A chunk line of many megabytes from a user of the base: the connection is refused and closed
// long before, and the process grows by no part of it (a generous bound: nothing is timed).
TEST_F(AttaquesAdministration, AChunkLineOfManyMegabytesTakesNoMemory)
{
    const std::size_t taille = 64 * 1024 * 1024;
    const std::string requete =
        Entetes(CheminPort, {"Transfer-Encoding: chunked", Basic("alice:Mot2Passe")}) + "1;" + std::string(taille, 'a');
    const std::size_t avant = essai::MemoireResidente();
    const std::string reponse = essai::PendantService(
        [&] {
            TClientBrut client(Port, false, "127.0.0.2");
            client.Envoyer(requete);
            return client.LireJusquALaFin();
        },
        DelaiServiceSoap);
    const std::size_t apres = essai::MemoireResidente();
    EXPECT_LT(apres - std::min(apres, avant), taille / 2) << "resident before " << avant << ", after " << apres;
    EXPECT_LE(Serveur->OctetsTamponLectureMax(), TypeParametresEcouteurHttp{}.TailleMaxEntetes + 16 * 1024);
}

// A connection kept alive between its requests holds no read buffer, nor does one whose answer
// closed it while its client's end is awaited.
TEST_F(AttaquesAdministration, AnIdleConnectionHoldsNoReadBuffer)
{
    const std::string page = "GET /ov/administration/controleur/absente.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    TClientBrut garde(Port, false, "127.0.0.3");
    TClientBrut fermee(Port, false, "127.0.0.4");
    const auto reponses = essai::PendantService(
        [&] {
            garde.Envoyer(page);
            std::string r = garde.LireReponse(true);
            garde.Envoyer(page);
            r += garde.LireReponse(true);
            fermee.Envoyer(Entetes(CheminPort, {"Content-Length: 100"}));
            return std::make_pair(r, fermee.LireReponse(false));
        },
        DelaiServiceSoap);
    EXPECT_EQ(reponses.first.substr(0, 12), "HTTP/1.1 404") << reponses.first.substr(0, 300);
    EXPECT_EQ(reponses.second.substr(0, 12), "HTTP/1.1 401") << reponses.second.substr(0, 300);
    ServirJusqua([&] { return Serveur->OctetsTamponsLecture() == 0; });
    EXPECT_EQ(Serveur->OctetsTamponsLecture(), 0u);
    EXPECT_GT(Serveur->OctetsTamponLectureMax(), 0u) << "the requests were read through a buffer";
    garde.LireDisponible();
    EXPECT_FALSE(garde.FinRecue) << "still open";
}

// Silent clients: each address gets its share, other machines together leave the machine's own
// client its room, and a header not whole within its time closes the connection, however its
// bytes trickle.
TEST_F(AttaquesAdministration, SlowClientsNeverTakeTheServiceFromTheMachineItself)
{
    struct TypeCas
    {
        const char* Source;
        const char* Attendu; // "" : accepted and kept waiting
    };
    const TypeCas cas[] = {
        {"127.0.0.3", ""}, {"127.0.0.3", ""}, {"127.0.0.3", "503"}, // past its address's share
        {"127.0.0.4", ""}, {"127.0.0.4", ""}, {"127.0.0.5", ""},    {"127.0.0.5", ""},
        {"127.0.0.6", ""}, {"127.0.0.6", ""}, {"127.0.0.7", "503"}, // past what other machines share
    };
    std::vector<std::unique_ptr<TClientBrut>> ouverts;
    essai::PendantService(
        [&] {
            for (const auto& c : cas) {
                auto client = std::make_unique<TClientBrut>(Port, false, c.Source);
                client->Envoyer("G");
                if (*c.Attendu) {
                    const std::string r = client->LireReponse(false);
                    EXPECT_EQ(r.substr(0, 12), std::string("HTTP/1.1 ") + c.Attendu) << c.Source << "\n" << r;
                } else {
                    ouverts.push_back(std::move(client));
                }
            }
            return 0;
        },
        DelaiServiceSoap);
    ASSERT_EQ(ouverts.size(), 8u);
    const std::string wsdl = "GET /ov/administration/controleur/AdminControleurOV.wsdl HTTP/1.1\r\nHost: "
                             "127.0.0.1\r\nConnection: close\r\n\r\n";
    const std::string local = essai::PendantService(
        [&] {
            TClientBrut client(Port);
            client.Envoyer(wsdl);
            return client.LireReponse(false);
        },
        DelaiServiceSoap);
    EXPECT_EQ(local.substr(0, 12), "HTTP/1.1 200") << "the machine's own client is served\n" << local;

    // Past the header's time (far less than the idle time of a kept-alive connection), every
    // trickling client is closed.
    Horloge->Decalage += 16'000;
    const int fermes = essai::PendantService(
        [&] {
            int n = 0;
            for (auto& c : ouverts) {
                c->LireJusquALaFin();
                n += c->FinRecue ? 1 : 0;
            }
            return n;
        },
        DelaiServiceSoap);
    EXPECT_EQ(fermes, 8);
}

// A request answered is a place given back: after an answer that closes, the client's close is
// awaited only briefly, and a kept-alive connection waits for its next request as a new one
// waits for its first (and counts against its address meanwhile), so that one request each then
// silence cannot hold the places other machines share.
TEST_F(AttaquesAdministration, AFinishedRequestGivesItsPlaceBack)
{
    const std::string wsdl =
        "GET /ov/administration/controleur/AdminControleurOV.wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    struct TypeCas
    {
        const char* Nom;
        const char* Source;
        std::string Requete;
        const char* Statut;
        int64_t Ferme; // ms after which the connection is closed
    };
    const TypeCas cas[] = {
        {"the WSDL, answered with close", "127.0.0.3", wsdl, "200", 3'000},
        {"a POST without credentials, answered 401", "127.0.0.4", Entetes(CheminPort, {"Content-Length: 100"}), "401",
         3'000},
        {"a page answered and kept alive", "127.0.0.5",
         "GET /ov/administration/controleur/absente.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "404", 16'000},
        {"another kept alive", "127.0.0.6",
         "GET /ov/administration/controleur/absente.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "404", 16'000},
    };
    // Two each (the share of an address): the places of other machines are all taken.
    std::vector<std::pair<const TypeCas*, std::unique_ptr<TClientBrut>>> ouverts;
    for (const auto& c : cas)
        for (int i = 0; i < 2; ++i) {
            auto client = std::make_unique<TClientBrut>(Port, false, c.Source);
            const std::string r = essai::PendantService(
                [&] {
                    client->Envoyer(c.Requete);
                    return client->LireReponse(true);
                },
                DelaiServiceSoap);
            EXPECT_EQ(r.substr(0, 12), std::string("HTTP/1.1 ") + c.Statut) << c.Nom << "\n" << r.substr(0, 300);
            ouverts.emplace_back(&c, std::move(client));
        }
    const auto nouveau = [&](const char* ASource) {
        return essai::PendantService(
            [&] {
                TClientBrut client(Port, false, ASource);
                client.Envoyer(wsdl);
                return client.LireReponse(false);
            },
            DelaiServiceSoap);
    };
    EXPECT_EQ(nouveau("127.0.0.5").substr(0, 12), "HTTP/1.1 503") << "an idle kept-alive connection counts";
    EXPECT_EQ(nouveau("127.0.0.7").substr(0, 12), "HTTP/1.1 503") << "every place of other machines is held";

    for (const int64_t avance : {int64_t(3'000), int64_t(16'000)}) {
        Horloge->Decalage = avance;
        ServirJusqua([&] {
            bool fini = true;
            for (auto& [c, client] : ouverts) {
                client->LireDisponible();
                if (c->Ferme <= avance && !client->FinRecue)
                    fini = false;
            }
            return fini;
        });
        for (auto& [c, client] : ouverts) {
            client->LireDisponible();
            EXPECT_EQ(client->FinRecue, c->Ferme <= avance) << c->Nom << " at " << avance << " ms";
        }
        EXPECT_EQ(nouveau("127.0.0.7").substr(0, 12), "HTTP/1.1 200") << "a place is free again at " << avance;
    }
}

// Room for bodies: one address may open enough connections to declare the whole budget.
class BudgetAdministration : public AttaquesAdministration
{
protected:
    void ReglerEcouteur(TypeParametresEcouteurHttp& AParametres) override
    {
        AttaquesAdministration::ReglerEcouteur(AParametres);
        AParametres.MaxConnexions = 64;
        AParametres.PlacesBoucleLocale = 8;
        AParametres.MaxConnexionsParAdresse = 16;
    }
};

// A user of the base without any administration right, whose credentials are good (so never
// black-listed), tries to take the bodies' budget from everyone; the machine's own administrator
// and a supervisor of another machine are served all the same. What is held is the listener's
// own count.
TEST_F(BudgetAdministration, AUserWithoutTheRightCannotTakeTheBodiesBudget)
{
    struct TypeEnvoi
    {
        const char* Source;
        std::size_t Declare;
        std::size_t Envoye;
    };
    struct TypeCas
    {
        const char* Nom;
        std::vector<TypeEnvoi> Envois;
        int64_t Avance;          // ms the clock moves once the bodies are under way
        std::size_t Refus;       // of the user's connections, answered 503
        std::size_t TenuMax;     // the most held for the user
        std::size_t FermesApres; // closed once the clock has moved
    };
    const std::size_t septieme = BudgetCorpsEssai / 7;
    const std::size_t reste = BudgetCorpsEssai - 6 * septieme;
    const std::vector<TypeEnvoi> sept = {
        {"127.0.0.2", septieme, 0}, {"127.0.0.2", septieme, 0}, {"127.0.0.2", septieme, 0}, {"127.0.0.2", septieme, 0},
        {"127.0.0.2", septieme, 0}, {"127.0.0.2", septieme, 0}, {"127.0.0.2", reste, 0}};
    std::vector<TypeEnvoi> goutte = sept;
    for (auto& e : goutte)
        e.Envoye = 1;
    const std::size_t part = BudgetCorpsEssai / 4;
    const std::size_t demande = 40 * 1024;
    const std::size_t envoye = 30 * 1024;
    const TypeCas cas[] = {
        {"declared lengths adding up to the budget, no body", sept, 0, 0, 0, 0},
        {"the same, a byte of each body now and then", goutte, 16'000, 0, 7, 7},
        {"bodies from one address past its share",
         {{"127.0.0.3", demande, envoye}, {"127.0.0.3", demande, envoye}, {"127.0.0.3", demande, envoye}},
         0,
         1,
         part,
         0},
        {"bodies of one user from several addresses past its share",
         {{"127.0.0.4", demande, envoye}, {"127.0.0.5", demande, envoye}, {"127.0.0.6", demande, envoye}},
         0,
         1,
         part,
         0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A listener of its own for each case: its counts start from nothing.
        Serveur->SetServiceActif(false);
        Horloge->Decalage = 0;
        Port = ActiverServeurEssai(*Serveur, DelaiServiceSoap);
        ASSERT_NE(Port, 0);
        std::vector<std::unique_ptr<TClientBrut>> clients;
        std::vector<std::string> recus(c.Envois.size());
        for (const auto& e : c.Envois) {
            clients.push_back(std::make_unique<TClientBrut>(Port, false, e.Source));
            clients.back()->Envoyer(
                Entetes(CheminPort, {"Content-Length: " + std::to_string(e.Declare), Basic("alice:Mot2Passe")}) +
                std::string(e.Envoye, 'x'));
        }
        std::size_t tenu = 0;
        const auto refus = [&] {
            std::size_t n = 0;
            for (std::size_t i = 0; i < clients.size(); ++i) {
                recus[i] += clients[i]->LireDisponible();
                n += recus[i].rfind("HTTP/1.1 503", 0) == 0 ? 1 : 0;
            }
            return n;
        };
        // Every request is either being read or refused, and what was sent is in.
        ServirJusqua([&] {
            tenu = std::max(tenu, Serveur->OctetsCorpsRetenus());
            return Serveur->NombreEchangesEnCours() + refus() == clients.size();
        });
        tenu = std::max(tenu, Serveur->OctetsCorpsRetenusMax());
        EXPECT_EQ(refus(), c.Refus);
        EXPECT_LE(tenu, c.TenuMax) << "held for the user, by the listener's count";
        if (c.Avance != 0) {
            Horloge->Decalage = c.Avance;
            ServirJusqua([&] {
                std::size_t fermes = 0;
                for (auto& client : clients) {
                    client->LireDisponible();
                    fermes += client->FinRecue ? 1 : 0;
                }
                return fermes >= c.FermesApres;
            });
            std::size_t fermes = 0;
            for (auto& client : clients)
                fermes += client->FinRecue ? 1 : 0;
            EXPECT_EQ(fermes, c.FermesApres) << "a body that does not come is dropped";
            EXPECT_EQ(Serveur->OctetsCorpsRetenus(), 0u);
        }
        const auto local = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, QString());
        EXPECT_EQ(local.Sortie.rfind("HTTP/1.1 200", 0), 0u) << "the machine's own administrator\n"
                                                             << local.Sortie.substr(0, 300);
        const std::string distant = AppelerDepuis("127.0.0.9", "admin:Gerer2Tout");
        EXPECT_EQ(distant.substr(0, 12), "HTTP/1.1 200") << "a supervisor of another machine\n" << distant;
    }
}

// A fault is no success: 500 in SOAP 1.1; in SOAP 1.2, 400 for the sender's fault and 500 for
// the receiver's.
TEST_F(AttaquesAdministration, AFaultAnswersWithTheStatusOfItsVersionAndCode)
{
    const auto v11 = Appeler(u"InfosServeurs"_s, u"Inexistante"_s, QString());
    EXPECT_EQ(v11.Sortie.rfind("HTTP/1.1 500", 0), 0u) << v11.Sortie;
    EXPECT_NE(v11.Sortie.find("faultcode>SOAP-ENV:Client"), std::string::npos) << v11.Sortie;

    const auto emetteur = Appeler12(u"Inexistante"_s, QString(), {});
    EXPECT_TRUE(emetteur.Sortie.ends_with("400\n")) << emetteur.Sortie;
    EXPECT_NE(emetteur.Sortie.find("SOAP-ENV:Sender"), std::string::npos) << emetteur.Sortie;

    // A user without the administrator's right: the service refuses.
    const auto recepteur =
        Appeler12(u"SetMotDePasseSPR"_s, u"<AMotDePasse>Assez-Long-2026</AMotDePasse>"_s, "alice:Mot2Passe");
    EXPECT_TRUE(recepteur.Sortie.ends_with("500\n")) << recepteur.Sortie;
    EXPECT_NE(recepteur.Sortie.find("SOAP-ENV:Receiver"), std::string::npos) << recepteur.Sortie;

    const auto succes = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, QString());
    EXPECT_EQ(succes.Sortie.rfind("HTTP/1.1 200", 0), 0u) << succes.Sortie;
}

// The administrator of a data server may call the setter, but the user base keeps the super
// user's password to the super user: the fault says so in the base's own words.
TEST_F(AttaquesAdministration, ARefusedSetterTellsTheUserBasesOwnCause)
{
    const auto r = Appeler(u"GestionUtilisateurs"_s, u"SetMotDePasseSPR"_s,
                           u"<AMotDePasse>Assez-Long-2026</AMotDePasse>"_s, "admin:Gerer2Tout");
    EXPECT_NE(r.Sortie.find("Fault"), std::string::npos) << r.Sortie;
    const std::string cause = ImplServiceUTI_Utilisateur_RS_ModificationMotDePasseRefusee().toStdString();
    EXPECT_NE(r.Sortie.find(cause), std::string::npos) << r.Sortie;
    EXPECT_EQ(Journal->Entrees.back().Statut, 2);
}

// The traces journal writes a posted password masked whatever legal XML form carried it: what
// is masked is what the server read (the password is set and a login with it works), wherever
// else the value stands, and a body the server could not read is traced by its size alone.
TEST_F(AttaquesAdministration, ASecretIsMaskedInTheTracesWhateverItsXmlForm)
{
    TObjetPossede<TTraceHttpCommun> trace(
        Creer<TTraceHttpCommun>(u"Console_Traces"_s, Dossier.filePath(u"Traces/.txt"_s), true, 5, true, QString()));
    trace->SetActif(true);
    JournauxHttp.AjouterJournal(trace.get());
    const auto lireTraces = [this] {
        QByteArray texte;
        for (const QFileInfo& f : QDir(Dossier.filePath(u"Traces"_s)).entryInfoList(QDir::Files)) {
            QFile fichier(f.filePath());
            if (fichier.open(QIODevice::ReadOnly))
                texte += fichier.readAll();
        }
        return texte;
    };
    const auto poster = [this](const QByteArray& AEnveloppe, bool ASoap12) {
        const std::string fichier = Dossier.filePath(u"secret.xml"_s).toStdString();
        std::ofstream(fichier, std::ios::binary).write(AEnveloppe.constData(), AEnveloppe.size());
        const std::string action = "urn:OVSvcAdminControleur-PortGestionUtilisateurs#SetMotDePasseSPR";
        std::vector<std::string> arguments{"-s", "-i", "-H", "Expect:", "--data-binary", "@" + fichier};
        if (ASoap12)
            arguments.insert(arguments.end(),
                             {"-H", "Content-Type: application/soap+xml; charset=utf-8; action=\"" + action + "\""});
        else
            arguments.insert(arguments.end(), {"-H", "Content-Type: text/xml", "-H", "SOAPAction: \"" + action + "\""});
        arguments.push_back(Url("/ov/administration/controleur/PortGestionUtilisateurs"));
        return PendantService([arguments] { return ExecuterCurl(arguments); });
    };
    struct TypeCas
    {
        const char* Nom;
        const char* MotDePasse;
        std::string Parametres;
        const char* Apres = ""; // in the body, after the call
        bool Soap12 = false;
        const char* Operation = "SetMotDePasseSPR";
        bool Lu = true;         // the server reads it and sets the password
        const char* Avant = ""; // in the envelope, before the body
    };
    const TypeCas cas[] = {
        {"CDATA", "Cdata-Secret-1", "<AMotDePasse><![CDATA[Cdata-Secret-1]]></AMotDePasse>"},
        {"after a comment", "Apres-Commentaire-2", "<AMotDePasse><!-- nouveau -->Apres-Commentaire-2</AMotDePasse>"},
        {"split across two CDATA sections", "Coupe-En-Deux-3",
         "<AMotDePasse><![CDATA[Coupe-E]]><![CDATA[n-Deux-3]]></AMotDePasse>"},
        {"text, comment and CDATA", "Texte-Mele-4", "<AMotDePasse>Texte<!--x-->-Me<![CDATA[le-4]]></AMotDePasse>"},
        {"character and entity references", "Ref&Secret<5", "<AMotDePasse>&#82;ef&amp;Secret&lt;&#x35;</AMotDePasse>"},
        {"a SOAP 1.1 multiRef", "Multi-Ref-6", "<AMotDePasse href=\"#r1\"/>",
         "<multiRef id=\"r1\" soapenc:root=\"0\" xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
         "Multi-Ref-6</multiRef>"},
        {"another prefix", "Prefixe-Autre-7", "<x:AMotDePasse xmlns:x=\"urn:autre\">Prefixe-Autre-7</x:AMotDePasse>"},
        {"also in an attribute and in another field", "Ailleurs-Aussi-8",
         "<AMotDePasse note=\"Ailleurs-Aussi-8\">Ailleurs-Aussi-8</AMotDePasse>"
         "<ACommentaire>avant Ailleurs-Aussi-8 apres</ACommentaire>"},
        {"a SOAP 1.2 reference", "Ref-Douze-9",
         "<AMotDePasse e:ref=\"r9\" xmlns:e=\"http://www.w3.org/2003/05/soap-encoding\"/>",
         "<v e:id=\"r9\" xmlns:e=\"http://www.w3.org/2003/05/soap-encoding\">Ref-Douze-9</v>", true},
        {"an operation nobody knows", "Inconnue-Secret-10", "<AMotDePasse><![CDATA[Inconnue-Secret-10]]></AMotDePasse>",
         "", false, "Inconnue", false},
        {"an envelope the parser refuses", "Mal-Forme-11", "<AMotDePasse><![CDATA[Mal-Forme-11]]></AMotDePasse", "",
         false, "SetMotDePasseSPR", false},
        {"a value the reader refuses", "Refuse-Dedans-12", "<AMotDePasse><x>Refuse-Dedans-12</x></AMotDePasse>", "",
         false, "SetMotDePasseSPR", false},
        {"an envelope read off the loop", "Hors-Boucle-13",
         "<AMotDePasse><![CDATA[Hors-Boucle-13]]></AMotDePasse><ACommentaire>" + std::string(40'000, 'x') +
             "</ACommentaire>"},
        {"a multiRef behind a header that stops the read before the body", "Sans-Corps-14",
         "<AMotDePasse href=\"#r14\"/>", "<multiRef id=\"r14\">Sans-Corps-14</multiRef>", false, "SetMotDePasseSPR",
         false, "<soap:Header><h:Garde xmlns:h=\"urn:garde\" soap:mustUnderstand=\"1\"/></soap:Header>"},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QByteArray enveloppe =
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"") +
            (c.Soap12 ? "http://www.w3.org/2003/05/soap-envelope" : "http://schemas.xmlsoap.org/soap/envelope/") +
            "\" xmlns:p=\"urn:OVSvcAdminControleur-PortGestionUtilisateurs\">" + c.Avant +
            "<soap:Body><p:" + c.Operation + ">" + QByteArray::fromStdString(c.Parametres) + "</p:" + c.Operation +
            ">" + c.Apres + "</soap:Body></soap:Envelope>";
        const auto r = poster(enveloppe, c.Soap12);
        const QByteArray traces = lireTraces();
        const QByteArray motDePasse(c.MotDePasse);
        EXPECT_FALSE(traces.contains(motDePasse)) << traces.toStdString();
        EXPECT_FALSE(traces.contains(QByteArray(motDePasse).replace("&", "&amp;").replace("<", "&lt;")));
        EXPECT_FALSE(traces.contains("Ailleurs-Aussi") || traces.contains("n-Deux-3") || traces.contains("le-4"));
        EXPECT_FALSE(traces.contains("href=\"#r1\"/>***")) << "nothing is added after an empty element";
        if (!c.Lu) {
            EXPECT_EQ(r.Sortie.find("HTTP/1.1 200"), std::string::npos) << r.Sortie;
            continue;
        }
        EXPECT_EQ(r.Sortie.rfind("HTTP/1.1 200", 0), 0u) << r.Sortie;
        EXPECT_TRUE(traces.contains("***</AMotDePasse>") || traces.contains("***</multiRef>") ||
                    traces.contains("***</v>"))
            << traces.toStdString();
        Traitement->SetClassementPair([](const QString&) { return false; });
        const auto connexion =
            Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, std::string("SPR:") + c.MotDePasse);
        EXPECT_EQ(connexion.Sortie.rfind("HTTP/1.1 200", 0), 0u) << connexion.Sortie;
        Traitement->SetClassementPair([](const QString& A) { return EstMachineElleMeme(A.toStdString()); });
    }
    // The rest of the body is still written, and a body that is no XML is known by its size.
    const QByteArray traces = lireTraces();
    EXPECT_TRUE(traces.contains("<p:SetMotDePasseSPR>")) << traces.toStdString();
    EXPECT_TRUE(traces.contains("<p:Inconnue><AMotDePasse>***</AMotDePasse></p:Inconnue>")) << traces.toStdString();
    EXPECT_TRUE(traces.contains("non écrit : le serveur n'a pas pu le lire comme un document XML"))
        << traces.toStdString();
}

// With the bodies' budget of the program, room for an envelope of a few megabytes.
class EnveloppesAdministration : public AttaquesAdministration
{
protected:
    void ReglerEcouteur(TypeParametresEcouteurHttp& AParametres) override
    {
        AttaquesAdministration::ReglerEcouteur(AParametres);
        AParametres.BudgetCorps = TypeParametresEcouteurHttp{}.BudgetCorps;
    }
};

// Envelopes whose parse grows faster than their size are refused on their counts, before the
// parser sees them: a fault, not a main thread held for seconds.
TEST_F(EnveloppesAdministration, EnvelopesPastTheCountsAreRefusedBeforeTheParser)
{
    struct TypeCas
    {
        const char* Nom;
        QString Parametres;
        const char* Motif;
    };
    QString attributs = u"<AGUID"_s;
    for (int i = 0; i < 1000; ++i)
        attributs += u" a"_s + QString::number(i) + u"=\"1\""_s;
    attributs += u">x</AGUID>"_s;
    QString freres;
    for (int i = 0; i < 200'000; ++i)
        freres += u"<x/>"_s;
    // Namespaces declared deep, then attributes under a prefix only the root binds: the parser
    // looks each prefix up through every namespace in scope.
    QString espaces;
    for (int niveau = 0; niveau < 100; ++niveau) {
        espaces += u"<n"_s;
        for (int i = 0; i < 63; ++i)
            espaces += u" xmlns:e"_s + QString::number(i) + u"=\"urn:e"_s + QString::number(i) + u'"';
        espaces += u'>';
    }
    for (int e = 0; e < 20; ++e) {
        espaces += u"<xsd:v"_s;
        for (int i = 0; i < 60; ++i)
            espaces += u" xsd:a"_s + QString::number(i) + u"=\"1\""_s;
        espaces += u"/>"_s;
    }
    for (int niveau = 0; niveau < 100; ++niveau)
        espaces += u"</n>"_s;
    QString profond;
    for (int niveau = 0; niveau < 200; ++niveau)
        profond += u"<n>"_s;
    for (int niveau = 0; niveau < 200; ++niveau)
        profond += u"</n>"_s;
    const TypeCas cas[] = {
        {"attributes on one element", attributs, "attributs"},
        {"sibling elements", u"<AGUID>x</AGUID>"_s + freres, "éléments"},
        {"namespaces declared deep", u"<AGUID>x</AGUID>"_s + espaces, "espaces de noms"},
        {"elements nested deep", u"<AGUID>x</AGUID>"_s + profond, "niveaux"},
    };
    for (const auto& c : cas) {
        const auto r = Appeler(u"InfosServeurs"_s, u"GetInfosServeurDonnees"_s, c.Parametres);
        EXPECT_NE(r.Sortie.find("faultcode>SOAP-ENV:Client"), std::string::npos) << c.Nom << r.Sortie.substr(0, 400);
        EXPECT_NE(r.Sortie.find(c.Motif), std::string::npos) << c.Nom << r.Sortie.substr(0, 400);
    }
}

// The counts are those of the text the parser reads: a document in UTF-16 is counted once made
// UTF-8, so an attribute name whose code unit holds the byte of ">" ends nothing early; a call in
// UTF-16 is still answered.
TEST_F(EnveloppesAdministration, AnotherEncodingIsCountedAsTheParserReadsIt)
{
    QString attributs = u"<AGUID"_s;
    for (int i = 0; i < 1000; ++i)
        attributs += u" a"_s + QChar(0x3E00) + QString::number(i) + u"=\"1\""_s;
    attributs += u">x</AGUID>"_s;
    const auto enveloppe = [](const QString& AParametres) {
        return u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><soap:Envelope"
               " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
               " xmlns:p=\"urn:OVSvcAdminControleur-PortInfosServeurs\"><soap:Body><p:GetInfosServeurDonnees>"_s +
               AParametres + u"</p:GetInfosServeurDonnees></soap:Body></soap:Envelope>"_s;
    };
    struct TypeCas
    {
        const char* Nom;
        QString Parametres;
        QStringEncoder::Encoding Codage;
        const char* Attendu; // in the answer
    };
    const QString guid = u"<AGUID>"_s + Guid(S1) + u"</AGUID>"_s;
    const TypeCas cas[] = {
        {"attributes on one element, UTF-16 little-endian", attributs, QStringEncoder::Utf16LE, "attributs"},
        {"attributes on one element, UTF-16 big-endian", attributs, QStringEncoder::Utf16BE, "attributs"},
        {"a call in UTF-16", guid, QStringEncoder::Utf16LE, "Lycee"},
    };
    for (const auto& c : cas) {
        QStringEncoder codeur(c.Codage, QStringEncoder::Flag::WriteBom);
        const QByteArray octets = codeur(enveloppe(c.Parametres));
        const std::string fichier = Dossier.filePath(u"enveloppe16.xml"_s).toStdString();
        std::ofstream(fichier, std::ios::binary).write(octets.constData(), octets.size());
        const auto r = PendantService([&] {
            return ExecuterCurl({"-s", "-i", "-H", "Expect:", "-H", "Content-Type: text/xml; charset=utf-16", "-H",
                                 "SOAPAction: \"urn:OVSvcAdminControleur-PortInfosServeurs#GetInfosServeurDonnees\"",
                                 "--data-binary", "@" + fichier, Url(CheminPort)});
        });
        EXPECT_NE(r.Sortie.find(c.Attendu), std::string::npos) << c.Nom << "\n" << r.Sortie.substr(0, 600);
    }
}

// A large envelope's answer waits while a worker reads it: the deferred call holds nothing of its
// body, which its exchange holds already.
TEST_F(EnveloppesAdministration, ADeferredCallHoldsNoCopyOfItsBody)
{
    std::size_t differes = 0;
    std::size_t octets = 0;
    std::size_t tampons = 0;
    const std::string corps = EnveloppeLecture();
    const std::string enveloppe = corps.substr(0, corps.find("<soap:Body>")) + "<soap:Header><h>" +
                                  std::string(1024 * 1024, 'a') + "</h></soap:Header>" +
                                  corps.substr(corps.find("<soap:Body>"));
    const std::string requete =
        Entetes(CheminPort, {"Content-Length: " + std::to_string(enveloppe.size()),
                             "SOAPAction: \"urn:OVSvcAdminControleur-PortInfosServeurs#GetListeServeurDonnees\"",
                             "Connection: close"}) +
        enveloppe;
    // The workers are held until the deferred call is seen: a quick read would otherwise come and
    // go between two looks.
    std::promise<void> liberer;
    const std::shared_future<void> libere = liberer.get_future().share();
    QThreadPool* reserve = QThreadPool::globalInstance();
    for (int i = 0; i < reserve->maxThreadCount(); ++i)
        reserve->start([libere] { libere.wait(); });
    auto reponse = std::async(std::launch::async, [&] {
        TClientBrut client(Port);
        client.Envoyer(requete);
        return client.LireReponse(false);
    });
    const auto regarder = [&] {
        differes = std::max(differes, Serveur->NombreAppelsDifferes());
        octets = std::max(octets, Serveur->OctetsAppelsDifferes());
        if (Serveur->NombreAppelsDifferes() > 0)
            tampons = std::max(tampons, Serveur->OctetsTamponsLecture());
    };
    PomperEvenements(
        [&] {
            regarder();
            return differes > 0 || reponse.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        DelaiServiceSoap);
    liberer.set_value();
    PomperEvenements(
        [&] {
            regarder();
            return reponse.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        DelaiServiceSoap);
    EXPECT_EQ(reponse.get().substr(0, 12), "HTTP/1.1 200");
    EXPECT_GE(differes, 1u) << "the answer waited for the read";
    EXPECT_EQ(octets, 0u);
    EXPECT_EQ(tampons, 0u) << "nor does the connection keep a read buffer while it waits";
}

// A value is what the client sent or nothing: a surrogate without its pair is refused in every
// encoding as UTF-8 refuses it, and the name keeps its value. The size bound holds for the text
// the parser reads: the upper half of a single-byte code page takes three bytes each in UTF-8.
TEST_F(EnveloppesAdministration, TheBoundsAndRefusalsHoldForTheTextTheParserReads)
{
    Invocateur.Limites().TailleMax = 256 * 1024;
    const auto enveloppe = [this](const char* ACodage, const QByteArray& ANom, const QByteArray& AAutre = {}) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"") + ACodage +
               "\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
               " xmlns:p=\"urn:OVSvcAdminControleur-PortInfosServeurs\"><soap:Body><p:SetNomPublieServeurDonnees>"
               "<AGUID>" +
               Guid(S1).toLatin1() + "</AGUID><ANomPublie>" + ANom + "</ANomPublie><AAutre>" + AAutre +
               "</AAutre></p:SetNomPublieServeurDonnees></soap:Body></soap:Envelope>";
    };
    // UTF-16 by hand: an encoder would not write a lone surrogate as it stands.
    const auto utf16 = [](const QByteArray& AAscii, bool AGrosBoutiste) {
        QByteArray r = AGrosBoutiste ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (qsizetype i = 0; i < AAscii.size(); ++i) {
            if (AAscii.mid(i, 6) == "\\uD800") {
                r += AGrosBoutiste ? QByteArray("\xD8\x00", 2) : QByteArray("\x00\xD8", 2);
                i += 5;
            } else {
                r += AGrosBoutiste ? QByteArray(1, '\0') + AAscii[i] : QByteArray(1, AAscii[i]) + '\0';
            }
        }
        return r;
    };
    // UTF-32 little-endian without a mark, by hand too: two code points that are each a surrogate
    // (which an encoder would write as the one character of their pair) in place of the marker.
    const auto utf32 = [](const QByteArray& AAscii) {
        QByteArray r;
        for (qsizetype i = 0; i < AAscii.size(); ++i) {
            if (AAscii.mid(i, 12) == "\\uD800\\uDC00") {
                r += QByteArray("\x00\xD8\0\0\x00\xDC\0\0", 8);
                i += 11;
            } else {
                r += QByteArray(1, AAscii[i]) + QByteArray(3, '\0');
            }
        }
        return r;
    };
    struct TypeCas
    {
        const char* Nom;
        QByteArray Octets;
        const char* Motif; // in the answer; empty: a success
    };
    const TypeCas cas[] = {
        {"a lone surrogate in UTF-16", utf16(enveloppe("UTF-16", "a\\uD800b"), false), "UTF-16"},
        {"a lone surrogate in UTF-16 big-endian", utf16(enveloppe("UTF-16", "a\\uD800b"), true), "UTF-16"},
        {"two surrogates' code points in a row in UTF-32", utf32(enveloppe("UTF-32", "a\\uD800\\uDC00b")), "UTF-32"},
        {"a lone surrogate in UTF-8",
         enveloppe("UTF-8", "a\xED\xA0\x80"
                            "b"),
         "Fault"},
        {"windows-1252 past the bound once made UTF-8", enveloppe("windows-1252", "Nom", QByteArray(100'000, '\x80')),
         "une fois converti en UTF-8"},
        {"windows-1252 within it", enveloppe("windows-1252", "Nom \x80\xE9", QByteArray(80'000, '\x80')), ""},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const std::string fichier = Dossier.filePath(u"codage.xml"_s).toStdString();
        std::ofstream(fichier, std::ios::binary).write(c.Octets.constData(), c.Octets.size());
        const auto r = PendantService([&] {
            return ExecuterCurl(
                {"-s", "-i", "-H", "Expect:", "-H", "Content-Type: text/xml", "-H",
                 "SOAPAction: \"urn:OVSvcAdminControleur-PortInfosServeurs#SetNomPublieServeurDonnees\"",
                 "--data-binary", "@" + fichier, Url(CheminPort)});
        });
        const QString nom = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1).NomPublie;
        if (*c.Motif) {
            EXPECT_NE(r.Sortie.find(c.Motif), std::string::npos) << r.Sortie.substr(0, 1200);
            EXPECT_EQ(r.Sortie.rfind("HTTP/1.1 200", 0), std::string::npos) << r.Sortie.substr(0, 1200);
            EXPECT_EQ(nom, u"Lycée Nord"_s);
        } else {
            EXPECT_EQ(r.Sortie.rfind("HTTP/1.1 200", 0), 0u) << r.Sortie.substr(0, 1200);
            EXPECT_EQ(nom, u"Nom €é"_s);
        }
    }
}

} // namespace
} // namespace orv::essai
