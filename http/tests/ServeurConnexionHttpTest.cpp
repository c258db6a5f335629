// The HTTP server on the main thread, driven by curl: the listener hands each request over with
// a queued call, the test pumps the main thread's events while curl runs in another thread.

#include "http/ServeurConnexionHttp.h"
#include "http/CompresseurHttp.h"
#include "http/tests/EchangeEssai.h"
#include "http/tests/ServeurHttpEssai.h"
#include "platform/http/tests/ClientsHttpEssai.h"
#include "platform/stream/Stream.h"
#include "platform/text/MessageSysteme.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

using namespace orv;

namespace {

// What each journal saw, "kind path" per event, in order.
class TJournalEvenementsEssai : public TObjetInterfacable, public IJournalHttp
{
    ORV_INTERFACES(TObjetInterfacable, IActivationJournal, IJournalHttp)
public:
    // With ALeve set, Enregistrer throws for each event, which gives the tests a journal that
    // fails.
    explicit TJournalEvenementsEssai(bool ALeve = false) : TObjetInterfacable(false), FLeve(ALeve) {}
    bool GetActif() override { return Actif; }
    void SetActif(bool AValeur) override { Actif = AValeur; }
    bool EstConcernePar(const TEvenementHttp&) override
    {
        // Counted before the answer, so a test can tell a journal that was not asked from one that
        // was asked and then failed to record.
        ++Questions;
        return true;
    }
    void Enregistrer(const TEvenementHttp& AEvenement) override
    {
        // Thrown before a line is added: a failing journal has Questions at 1 after one event,
        // with Lignes still empty.
        if (FLeve)
            throw Exception(QStringLiteral("disque plein"));
        QString ligne = QString::number(int(AEvenement.GetGenre()));
        // The line starts with the kind's number, and the event's dynamic type decides what
        // follows. A connection event adds its path, and a received-data event adds the body too,
        // as in "5 /envoi abc". An event of neither type leaves the bare number.
        if (const auto* e = dynamic_cast<const TEvenementConnexion*>(&AEvenement))
            ligne += QLatin1Char(' ') + e->GetConnexion()->GetCheminTraite();
        if (const auto* d = dynamic_cast<const TReceptionDonneesRequeteHttp*>(&AEvenement))
            ligne += QLatin1Char(' ') + QString::fromUtf8(d->GetPostedDataBuffer());
        Lignes.push_back(ligne);
    }
    bool Actif = true;
    int Questions = 0;
    QStringList Lignes;

private:
    bool FLeve;
};

// A handler whose answer is a function given by the test, so each route's behaviour can be written
// beside its registration.
class TTraitementEssai : public TTraitementRequeteHttp
{
public:
    explicit TTraitementEssai(std::function<void(IConnexionHttp&)> AComposer) : FComposer(std::move(AComposer)) {}
    void ComposerReponse(IConnexionHttp& AConnexion) override { FComposer(AConnexion); }

private:
    std::function<void(IConnexionHttp&)> FComposer;
};

// Returns the base type the router takes over. A test that must recognise the handler later keeps
// the raw pointer from get() before it moves this one away.
std::unique_ptr<TTraitementRequeteHttp> Traitement(std::function<void(IConnexionHttp&)> AComposer)
{
    return std::make_unique<TTraitementEssai>(std::move(AComposer));
}

// Repetitive text of 5290 bytes, numbered 0 to 199. Finding "Ligne 199" in an answer shows that
// the page arrived up to its last paragraph.
QString PageLongue()
{
    QString r;
    for (int i = 0; i < 200; ++i)
        r += QStringLiteral("<p>Ligne %1 de la page</p>").arg(i);
    return r;
}

constexpr auto Get = TypeGenreRequeteHttp::GRH_Get;
constexpr auto Post = TypeGenreRequeteHttp::GRH_Post;

// Runs a real server with its routes, one compressor, two journals and a clock the test sets by
// hand. The test's own thread is also the one that answers requests, so a test must keep pumping
// events while a client waits.
class ServeurConnexionHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        // Routes are named relative to the server root: a request for "/ov/page.html" reaches the
        // link "page.html".
        Aiguilleur.AjouterLienUrl(Get, QStringLiteral("page.html"),
                                  Traitement([](IConnexionHttp& c) { c.SetTexteReponse(PageLongue()); }));
        // The body is the same repetitive text as the page, not a real picture. Only the content
        // type differs, so a difference in compression between the two must come from the type.
        Aiguilleur.AjouterLienUrl(Get, QStringLiteral("image.jpg"), Traitement([](IConnexionHttp& c) {
                                      c.SetTypeContenu(QStringLiteral("image/jpeg"));
                                      c.SetFluxReponse(std::make_unique<TMemoryStream>(PageLongue().toUtf8()));
                                  }));
        // Defers again each time it is run and never gives an answer, so the request stays pending
        // until the time-out or a deactivation ends it.
        Aiguilleur.AjouterLienUrl(Get, QStringLiteral("differe"),
                                  Traitement([](IConnexionHttp& c) { c.SetReponseDifferee(true); }));
        // The text of this exception is expected in the body of the 500 answer.
        Aiguilleur.AjouterLienUrl(Get, QStringLiteral("erreur"), Traitement([](IConnexionHttp&) {
                                      throw Exception(QStringLiteral("panne du traitement"));
                                  }));
        // Calls the server's step from inside a handler that this same step is running. The
        // expected answer is "imbrique faux": the nested call returns false. Serveur is still null
        // when this is registered; it is read through this only when a request arrives.
        Aiguilleur.AjouterLienUrl(Get, QStringLiteral("imbrique"), Traitement([this](IConnexionHttp& c) {
                                      c.SetTexteReponse(Serveur->Invoquer() ? QStringLiteral("imbrique vrai")
                                                                            : QStringLiteral("imbrique faux"));
                                  }));
        // Answers with the size of the body as received, so "abcdef" gives "reçu 6".
        Aiguilleur.AjouterLienUrl(Post, QStringLiteral("envoi"), Traitement([](IConnexionHttp& c) {
                                      c.SetTypeContenu(QStringLiteral("text/plain"));
                                      c.SetTexteReponse(QStringLiteral("reçu ") +
                                                        QString::number(c.GetCorpsRequete().size()));
                                  }));
        Compresseurs.AjouterCompresseur(Ref<ICompresseurHttp>(CreerRef<TZCompresseurHttp>()));
        Compresseurs.SetActif(true);
        // The manager is given raw pointers while the fixture keeps ownership, so the journals
        // must outlive their place in its list.
        Journaux.AjouterJournal(Journal1.get());
        Journaux.AjouterJournal(Journal2.get());
        // Port 0 lets the system choose a free port, so runs side by side don't compete for one.
        // The real number is known only after activation.
        Serveur = std::make_unique<TServeurConnexionHttp>(QStringLiteral("http://+:0/ov/"), &Journaux, &Compresseurs,
                                                          &Aiguilleur, false);
        Serveur->SetRacineServeur(QStringLiteral("/ov"));
        // The server reads the time from Horloge, so a test passes a time-out by adding to a
        // number instead of waiting.
        Serveur->SetHorloge([this] { return Horloge; });
        Port = essai::ActiverServeurEssai(*Serveur, Delai);
        // A fatal failure here keeps the test body from running; TearDown still runs.
        ASSERT_NE(Port, 0);
    }

    void TearDown() override
    {
        // The server goes first because it was given pointers to the managers and the router. The
        // journal list is then emptied before the journals: members are destroyed in reverse
        // order, so the journals die before Journaux does.
        Serveur.reset();
        Journaux.Vider();
    }

    // An upper limit for each wait, not a pause: pumping ends as soon as its condition holds.
    static constexpr std::chrono::seconds Delai{10};

    static void Pomper(const std::function<bool()>& ACondition) { essai::PomperEvenements(ACondition, Delai); }

    // Waiting for curl directly on this thread would block the very thread that must answer it.
    // The arguments are captured by copy, so the other thread has its own.
    essai::TypeSortieCurl Curl(std::vector<std::string> AArguments)
    {
        return essai::PendantService([AArguments] { return essai::ExecuterCurl(AArguments); }, Delai);
    }

    std::string Url(const std::string& AChemin) const { return essai::UrlLocale(Port, AChemin); }

    TAiguilleurHttp Aiguilleur;
    TGestionnaireCompresseursHttp Compresseurs;
    TGestionnaireJournauxHttp Journaux;
    std::unique_ptr<TJournalEvenementsEssai, TLibererObjet> Journal1{new TJournalEvenementsEssai};
    std::unique_ptr<TJournalEvenementsEssai, TLibererObjet> Journal2{new TJournalEvenementsEssai};
    std::unique_ptr<TServeurConnexionHttp> Serveur;
    uint64_t Horloge = 1'000;
    uint16_t Port = 0;
};

TEST_F(ServeurConnexionHttpTest, RequestsAreRoutedAndAnsweredFromTheMainThread)
{
    struct Cas
    {
        std::vector<std::string> Arguments;
        std::string Chemin;
        std::string Statut;
        std::string Contenu;
    };
    // Statut must open the output and Contenu may stand anywhere in it. An empty Contenu is found
    // in any text, so the 404 rows check only the status and the Server header.
    const Cas cas[] = {
        {{}, "/ov/page.html", "HTTP/1.1 200", "<p>Ligne 199 de la page</p>"},
        {{}, "/ov", "HTTP/1.1 301", "Location: http://127.0.0.1:PORT/ov/"},
        {{"-X", "PUT"}, "/ov/page.html", "HTTP/1.1 501", "501 Unimplemented"},
        {{"-X", "DELETE"}, "/ov/page.html", "HTTP/1.1 501", "Content-Type: text/plain"},
        // Answered on the headers, the body never read.
        {{"-X", "PUT", "--data-binary", "abc"}, "/ov/page.html", "HTTP/1.1 501", "501 Unimplemented"},
        {{}, "/ov/inconnu", "HTTP/1.1 404", ""},
        {{"--data-binary", "abc"}, "/ov/inconnu", "HTTP/1.1 404", ""},
        {{"--data-binary", "abcdef"}, "/ov/envoi", "HTTP/1.1 200", "reçu 6"},
        {{}, "/ov/erreur", "HTTP/1.1 500", "panne du traitement"},
        {{}, "/ov/imbrique", "HTTP/1.1 200", "imbrique faux"},
        {{"-I"}, "/ov/page.html", "HTTP/1.1 200", "Content-Length: "},
    };
    for (const auto& c : cas) {
        std::vector<std::string> arguments = c.Arguments;
        arguments.insert(arguments.end(), {"-i", Url(c.Chemin)});
        const auto sortie = Curl(arguments);
        std::string attendu = c.Contenu;
        if (const auto p = attendu.find("PORT"); p != std::string::npos)
            attendu.replace(p, 4, std::to_string(Port));
        SCOPED_TRACE(c.Chemin + " " + (c.Arguments.empty() ? "" : c.Arguments[0]));
        EXPECT_EQ(sortie.Code, 0) << sortie.Erreurs;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test, and an earlier interim answer would make it fail.
        EXPECT_EQ(sortie.Sortie.rfind(c.Statut, 0), 0u) << sortie.Sortie.substr(0, 200);
        EXPECT_NE(sortie.Sortie.find(attendu), std::string::npos) << sortie.Sortie.substr(0, 400);
        EXPECT_NE(sortie.Sortie.find("Server: "), std::string::npos);
    }
    // No handler reads a GET's body: the listener refuses it before holding it.
    const auto get = Curl({"-X", "GET", "--data-binary", "abc", "-i", Url("/ov/page.html")});
    EXPECT_EQ(get.Sortie.rfind("HTTP/1.1 413", 0), 0u) << get.Sortie.substr(0, 200);
    // The refused exchange is let go by the main thread once the client has its answer.
    Pomper([&] { return Serveur->NombreEchangesEnCours() == 0; });
    // Pumping also ends when the delay runs out and doesn't say which happened, so the condition
    // is checked again.
    EXPECT_EQ(Serveur->NombreEchangesEnCours(), 0u);
}

TEST_F(ServeurConnexionHttpTest, APostOverItsHandlersLimitIsRefusedBeforeItsBodyIsSent)
{
    // The process number keeps two runs at the same time from writing the same file.
    const std::string fichier = "/tmp/orv-serveur-http-" + std::to_string(::getpid()) + ".bin";
    {
        // The inner block closes the stream, so the bytes are all written out before curl opens
        // the file.
        std::ofstream f(fichier, std::ios::binary);
        // One byte more than 10 × 1024 × 1024 = 10,485,760, the largest declared length that the
        // header check lets through.
        f << std::string(10'485'761, 'x');
    }
    // With this Expect header, curl waits for the server's go-ahead before it sends the body. The
    // -v option logs the received headers to the error output, where a "100 Continue" would show.
    const auto sortie =
        Curl({"-v", "-i", "-H", "Expect: 100-continue", "--data-binary", "@" + fichier, Url("/ov/envoi")});
    std::remove(fichier.c_str());
    EXPECT_EQ(sortie.Sortie.rfind("HTTP/1.1 413", 0), 0u) << sortie.Sortie.substr(0, 200);
    // No go-ahead was received, so the refusal was decided on the headers alone.
    EXPECT_EQ(sortie.Erreurs.find("100 Continue"), std::string::npos);
}

// Calls the header check directly on a made-up exchange: the server is never activated and no
// network is involved.
TEST(ServeurConnexionHttp, TheHeaderCheckDecidesAPostFromItsDeclaredLength)
{
    ApplicationGuiEssai();
    TAiguilleurHttp aiguilleur;
    aiguilleur.AjouterLienUrl(Post, QStringLiteral("envoi"), Traitement([](IConnexionHttp&) {}));
    TServeurConnexionHttp serveur(QStringLiteral("http://+:0/ov/"), nullptr, nullptr, &aiguilleur, false);
    serveur.SetRacineServeur(QStringLiteral("/ov"));
    struct Cas
    {
        std::string Cible;
        std::string Longueur;
        int Statut;
    };
    // Status 0 means that no answer was set and the request may go on. The limit itself passes and
    // one byte more gives 413. A missing or non-numeric length is not refused at this step, and an
    // unknown path gives 404 even with a small body.
    for (const Cas& c : {Cas{"/ov/envoi", "10485760", 0}, Cas{"/ov/envoi", "10485761", 413}, Cas{"/ov/envoi", "", 0},
                         Cas{"/ov/envoi", "beaucoup", 0}, Cas{"/ov/autre", "3", 404}}) {
        essai::TypeRequeteEssai requete;
        requete.Verbe = "POST";
        requete.Cible = c.Cible;
        // An empty Longueur stands for a request without the header, not for a header with an
        // empty value.
        if (!c.Longueur.empty())
            requete.Entetes = {{"Content-Length", c.Longueur}};
        auto echange = essai::EchangeEssai(requete, QStringLiteral("/ov"));
        serveur.VerifierEntetes(*echange);
        EXPECT_EQ(echange->Statut(), c.Statut) << c.Cible << " " << c.Longueur;
    }
}

TEST_F(ServeurConnexionHttpTest, TextIsDeflatedForAClientThatAcceptsItAndJpegNever)
{
    // The --compressed option makes curl announce the encodings it knows and decode the body. The
    // header therefore still says deflate while the page is found as plain text.
    const auto page = Curl({"-i", "--compressed", Url("/ov/page.html")});
    EXPECT_NE(page.Sortie.find("Content-Encoding: deflate"), std::string::npos) << page.Sortie.substr(0, 400);
    EXPECT_NE(page.Sortie.find(PageLongue().toStdString()), std::string::npos);
    const auto image = Curl({"-i", "--compressed", Url("/ov/image.jpg")});
    EXPECT_EQ(image.Sortie.find("Content-Encoding"), std::string::npos) << image.Sortie.substr(0, 400);
    EXPECT_NE(image.Sortie.find("Content-Type: image/jpeg"), std::string::npos);
}

TEST_F(ServeurConnexionHttpTest, ADeferredAnswerPastItsTimeOutIsAnswered500)
{
    // Started by hand instead of through Curl, which would return only once the answer had come;
    // this test must act while the request is pending.
    auto resultat = std::async(std::launch::async, [this] { return essai::ExecuterCurl({"-i", Url("/ov/differe")}); });
    Pomper([&] { return Serveur->NombreAppelsDifferes() == 1; });
    ASSERT_EQ(Serveur->NombreAppelsDifferes(), 1u);
    // Still within its time-out: the step runs again and stays deferred.
    Horloge += 300'000;
    // The clock went from 1,000 to 301,000, so the age is exactly 300,000 and the answer is not
    // yet late. One unit more, added below, takes it past the limit.
    Serveur->Invoquer();
    EXPECT_EQ(Serveur->NombreAppelsDifferes(), 1u);
    Horloge += 1;
    // From here the server's own events must run the step that notices the time-out; the test no
    // longer calls Invoquer itself.
    Pomper([&] { return resultat.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const auto sortie = resultat.get();
    EXPECT_EQ(sortie.Sortie.rfind("HTTP/1.1 500", 0), 0u) << sortie.Sortie.substr(0, 200);
    EXPECT_EQ(Serveur->NombreAppelsDifferes(), 0u);
}

TEST_F(ServeurConnexionHttpTest, DeactivationDropsDeferredAnswers)
{
    auto resultat = std::async(std::launch::async, [this] { return essai::ExecuterCurl({"-i", Url("/ov/differe")}); });
    Pomper([&] { return Serveur->NombreAppelsDifferes() == 1; });
    // Deactivation must drop the pending answer before it returns: the count is read right after,
    // with no event pumped in between.
    Serveur->SetServiceActif(false);
    EXPECT_FALSE(Serveur->GetServiceActif());
    EXPECT_EQ(Serveur->NombreAppelsDifferes(), 0u);
    // This blocks the main thread without running its events, so the client has to be released by
    // the deactivation alone.
    const auto sortie = resultat.get();
    EXPECT_NE(sortie.Code, 0); // the connection closed without an answer
}

TEST_F(ServeurConnexionHttpTest, EventsReachEveryActiveJournalInOrder)
{
    // Switched off before the first request, so this journal should be neither written to nor
    // asked.
    Journal2->Actif = false;
    Curl({Url("/ov/page.html")});
    Curl({"--data-binary", "abc", Url("/ov/envoi")});
    Curl({Url("/ov")});
    Curl({"--data-binary", "abc", Url("/ov/inconnu")});
    // Paths are noted without the "/ov" root, so the bare root leaves "4 " with nothing after the
    // space. The POST to "envoi" adds a kind 5 line with its body. The POST to "inconnu" has none,
    // since the header check already answers 404 for an unknown path.
    const QStringList attendu = {
        QStringLiteral("4 /page.html"), QStringLiteral("6 /page.html"), QStringLiteral("4 /envoi"),
        QStringLiteral("5 /envoi abc"), QStringLiteral("6 /envoi"),
        QStringLiteral("4 "), // the bare root is redirected without an answer event
        QStringLiteral("4 /inconnu"),   QStringLiteral("6 /inconnu"),
    };
    EXPECT_EQ(Journal1->Lignes, attendu);
    EXPECT_TRUE(Journal2->Lignes.isEmpty());
    EXPECT_EQ(Journal2->Questions, 0);
}

TEST_F(ServeurConnexionHttpTest, AListenerThatCannotStartIsReportedAtTheNextTick)
{
    // Takes the port on which the fixture's server is already listening, with the same path, so
    // this second start must fail.
    const QString prefixe = QStringLiteral("http://+:%1/ov/").arg(Port);
    TServeurConnexionHttp second(prefixe, nullptr, &Compresseurs, &Aiguilleur, false);
    QString message;
    // Registered before the activation, since the failure is delivered through this callback while
    // events are pumped.
    second.AjouterSurException([&message](const QString& AMessage) { message = AMessage; });
    second.SetServiceActif(true);
    Pomper([&] { return !message.isEmpty(); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Arrêt du serveur HTTP (0x000000B7) : "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("\r\nLes raisons possibles sont :\r\n- Le préfixe d'URL ") + prefixe));
    EXPECT_FALSE(second.GetServiceActif());
}

TEST_F(ServeurConnexionHttpTest, AListenerThatFailsAfterItsStartIsReportedAtTheNextTickAndCanStartAgain)
{
    // Shows that the listener is serving before it is broken, so what follows is a failure in
    // service and not a failed start.
    EXPECT_EQ(Curl({Url("/ov/page.html")}).Code, 0);
    QStringList messages;
    Serveur->AjouterSurException([&messages](const QString& AMessage) { messages << AMessage; });
    const int ecoute = essai::DescripteurEcouteProcessus(Port);
    ASSERT_GE(ecoute, 0);
    // Shutting down a listening socket makes Linux fail its accept with EINVAL. The descriptor
    // stays open, so its number can't be reused while the server still holds it.
    ASSERT_EQ(::shutdown(ecoute, SHUT_RD), 0);
    Pomper([&] { return !messages.isEmpty(); });
    // Fatal because the next line reads messages[0].
    ASSERT_EQ(messages.size(), 1);
    // EINVAL is 22 on Linux, hence 0x00000016 in the expected text.
    EXPECT_EQ(messages[0], QStringLiteral("Arrêt du serveur HTTP (0x00000016) : ") + SysErrorMessage(EINVAL) + u'.');
    EXPECT_FALSE(Serveur->GetServiceActif());
    // Inactive, as after a failed start: it may be activated again.
    Port = essai::ActiverServeurEssai(*Serveur, Delai);
    // The prefix has port 0, so the restarted server may listen elsewhere; Port was updated above
    // for Url to follow it.
    const auto r = Curl({Url("/ov/page.html")});
    EXPECT_EQ(r.Code, 0) << r.Erreurs;
    // Still the single message of the first failure: the new start reported none.
    EXPECT_EQ(messages.size(), 1);
}

TEST(ServeurConnexionHttp, ClientsOtherThanTheLoopbackAreRefusedUntilTheyCanBeAuthenticated)
{
    ApplicationGuiEssai();
    TAiguilleurHttp aiguilleur;
    aiguilleur.AjouterLienUrl(Get, QStringLiteral("page.html"), Traitement([](IConnexionHttp&) {}));
    TServeurConnexionHttp serveur(QStringLiteral("http://+:0/ov/"), nullptr, nullptr, &aiguilleur, false);
    serveur.SetRacineServeur(QStringLiteral("/ov"));
    struct Cas
    {
        std::string IP;
        bool IPV4;
        bool Distants;
        int Statut;
    };
    // Both loopback forms pass while remote clients are off, and other addresses get 403. The last
    // row repeats the first address with remote clients allowed, so only the setting changes the
    // result.
    for (const Cas& c :
         {Cas{"10.0.0.7", true, false, 403}, Cas{"127.0.0.1", true, false, 0}, Cas{"::1", false, false, 0},
          Cas{"2001:db8::1", false, false, 403}, Cas{"10.0.0.7", true, true, 0}}) {
        essai::TypeRequeteEssai requete;
        requete.Cible = "/ov/page.html";
        requete.Client = {c.IP, 50000, c.IPV4};
        auto echange = essai::EchangeEssai(requete, QStringLiteral("/ov"));
        serveur.SetClientsDistantsAutorises(c.Distants);
        serveur.VerifierEntetes(*echange);
        EXPECT_EQ(echange->Statut(), c.Statut) << c.IP;
    }
}

TEST(TraitementRequeteHttp, ForwardedAddressesAreBelievedOnlyFromTrustedProxies)
{
    struct Cas
    {
        std::string Client;
        bool IPV4;
        QString Proxies;
        std::string XForwardedFor;
        bool Autorise;
    };
    const Cas cas[] = {
        {"10.0.0.7", true, {}, "", true},
        {"10.0.0.21", true, {}, "", false},
        {"192.168.1.5", true, {}, "", true},
        {"127.0.0.1", true, {}, "10.0.0.7", false}, // anyone can write the header
        {"127.0.0.1", true, QStringLiteral("127.0.0.1"), "10.0.0.7", true},
        {"127.0.0.1", true, QStringLiteral("127.0.0.1;172.16.0.1"), "10.0.0.7, 172.16.0.1", true},
        {"127.0.0.1", true, QStringLiteral("127.0.0.1"), "10.0.0.7, 192.168.9.9", false}, // a forged first entry
        {"127.0.0.1", true, QStringLiteral("127.0.0.1"), "pas une adresse", false},
        {"::1", false, {}, "", false},
    };
    for (const auto& c : cas) {
        TTraitementEssai traitement([](IConnexionHttp&) {});
        traitement.DefinirIpsAutorisees(QStringLiteral("10.0.0.1-10.0.0.20; 192.168.1.5"));
        traitement.DefinirProxiesDeConfiance(c.Proxies);
        essai::TypeRequeteEssai requete;
        requete.Client = {c.Client, 50000, c.IPV4};
        if (!c.XForwardedFor.empty())
            requete.Entetes.push_back({"X-Forwarded-For", c.XForwardedFor});
        auto echange = essai::EchangeEssai(requete);
        EXPECT_EQ(traitement.Verifier(*echange), c.Autorise) << c.Client << " " << c.XForwardedFor;
        // A refusal must also set the 403 answer, while an accepted request is left without a
        // status for its handler.
        EXPECT_EQ(echange->Statut(), c.Autorise ? 0 : 403);
    }
    // A list naming only the IPv4 loopback also admits the IPv6 one.
    TTraitementEssai local([](IConnexionHttp&) {});
    local.DefinirIpsAutorisees(QStringLiteral("127.0.0.1"));
    essai::TypeRequeteEssai requete;
    requete.Client = {"::1", 50000, false};
    EXPECT_TRUE(local.Verifier(*essai::EchangeEssai(requete)));
    // An empty list admits nobody, not everybody: even the loopback is refused.
    TTraitementEssai personne([](IConnexionHttp&) {});
    personne.DefinirIpsAutorisees(QString());
    requete.Client = {"127.0.0.1", 50000, true};
    EXPECT_FALSE(personne.Verifier(*essai::EchangeEssai(requete)));
}

TEST(PlagesAdressesIp, TextAndContainment)
{
    TPlagesAdressesIp plages;
    EXPECT_TRUE(plages.Initialiser(QStringLiteral("10.0.0.1-10.0.0.20; 192.168.1.5")));
    // The text is written back in one form: spaces dropped and a semicolon after each entry, the
    // last included.
    EXPECT_EQ(plages.EnChaine(), QStringLiteral("10.0.0.1-10.0.0.20;192.168.1.5;"));
    // The end of a range belongs to it: .20 is inside and .21 is the first address outside.
    EXPECT_TRUE(plages.Contient(QStringLiteral("10.0.0.20")));
    EXPECT_FALSE(plages.Contient(QStringLiteral("10.0.0.21")));
    EXPECT_FALSE(plages.Contient(QStringLiteral("")));
    EXPECT_FALSE(plages.Initialiser(QStringLiteral("10.0.0.1;x;192.168.1.5")));
    EXPECT_EQ(plages.EnChaine(), QStringLiteral("10.0.0.1;\"\";\"\";"));
    EXPECT_FALSE(plages.Contient(QStringLiteral("192.168.1.5")));
}

TEST(AiguilleurHttp, LinksThenFiltersThenTheDefault)
{
    struct TFiltreLng : TFiltreTraitementRequeteHttp
    {
        // Filters are consulted for a path that has no link of its own; "fr.lng" is found this
        // way.
        bool EstConcernePar(const QString& AUrl) override { return AUrl.endsWith(QStringLiteral(".lng")); }
    };
    TAiguilleurHttp aiguilleur;
    auto lien = Traitement([](IConnexionHttp&) {});
    TTraitementRequeteHttp* premier = lien.get();
    // Backslashes, letter case and a leading slash don't distinguish links, so the next
    // registration names the same one. It returns false and the first handler stays.
    EXPECT_TRUE(aiguilleur.AjouterLienUrl(Get, QStringLiteral("Dossier\\Page.html"), std::move(lien)));
    EXPECT_FALSE(
        aiguilleur.AjouterLienUrl(Get, QStringLiteral("/dossier/page.html"), Traitement([](IConnexionHttp&) {})));
    auto filtre = Traitement([](IConnexionHttp&) {});
    TTraitementRequeteHttp* parFiltre = filtre.get();
    aiguilleur.AjouterFiltre(Get, std::make_unique<TFiltreLng>(), std::move(filtre));
    TTraitementRequeteHttp* trouve = nullptr;
    // "%65" is an encoded "e", so this lookup also needs the path decoded before it is compared.
    EXPECT_TRUE(aiguilleur.TrouverTraitement(Get, QStringLiteral("/DOSSIER/pag%65.html"), trouve));
    EXPECT_EQ(trouve, premier);
    EXPECT_TRUE(aiguilleur.TrouverTraitement(Get, QStringLiteral("fr.lng"), trouve));
    EXPECT_EQ(trouve, parFiltre);
    EXPECT_FALSE(aiguilleur.TrouverTraitement(Get, QStringLiteral("autre"), trouve));
    // Links belong to one verb: the path registered for Get is not found for Post.
    EXPECT_FALSE(aiguilleur.TrouverTraitement(Post, QStringLiteral("dossier/page.html"), trouve));
    auto defaut = Traitement([](IConnexionHttp&) {});
    TTraitementRequeteHttp* parDefaut = defaut.get();
    aiguilleur.SetTraitementParDefaut(Get, std::move(defaut));
    // The same lookup failed above; with a default set for Get it now succeeds.
    EXPECT_TRUE(aiguilleur.TrouverTraitement(Get, QStringLiteral("autre"), trouve));
    EXPECT_EQ(trouve, parDefaut);
}

TEST(GestionnaireJournauxHttp, AFailingJournalIsSkippedAndAnInactiveOneNotAsked)
{
    std::unique_ptr<TJournalEvenementsEssai, TLibererObjet> leve{new TJournalEvenementsEssai(true)};
    std::unique_ptr<TJournalEvenementsEssai, TLibererObjet> inactif{new TJournalEvenementsEssai};
    std::unique_ptr<TJournalEvenementsEssai, TLibererObjet> suivant{new TJournalEvenementsEssai};
    inactif->Actif = false;
    TGestionnaireJournauxHttp gestionnaire;
    // The failing journal comes first, so a line in the last one proves that the round went on
    // after the exception.
    gestionnaire.AjouterJournal(leve.get());
    gestionnaire.AjouterJournal(inactif.get());
    gestionnaire.AjouterJournal(suivant.get());
    gestionnaire.EnregistrerPuisLibererEvenement(std::make_unique<TEvenementICS>(QStringLiteral("message")));
    // It was asked and then threw. The exception did not leave the manager, or the test would have
    // ended at the call above.
    EXPECT_EQ(leve->Questions, 1);
    EXPECT_EQ(inactif->Questions, 0);
    // This event concerns no connection, so its line is the kind number without a path.
    EXPECT_EQ(suivant->Lignes, QStringList{QStringLiteral("7")});
    gestionnaire.Vider();
}

} // namespace
