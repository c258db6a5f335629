// The exchange as handlers see it: over requests made by hand for the edge cases, and over the
// listener with curl as the client for the road a real request takes (main-thread processing,
// the body read on demand, raw deflate that curl decodes, an IPv6 client).

#include "http/CompresseurHttp.h"
#include "http/GestionnaireCompresseursHttp.h"
#include "http/tests/EchangeEssai.h"
#include "platform/http/tests/ClientsHttpEssai.h"
#include "platform/stream/Stream.h"
#include "tests/support/MemoireEssai.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

using namespace orv;
using namespace orv::essai;

namespace {

std::string EnteteReponse(const TReponseHttpEcouteur& AReponse, const std::string& ANom)
{
    for (const auto& e : AReponse.Entetes)
        if (e.Nom == ANom)
            return e.Valeur;
    return "(absent)";
}

TEST(EchangeConnexionHttp, ParametersComeFromTheQueryOrTheBody)
{
    TypeRequeteEssai get;
    get.Cible = "/ov/administration/controleur/log.html?a=1&b=x+y&c=%C3%A9";
    auto echange = EchangeEssai(get);
    EXPECT_EQ(echange->GetParametre(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(echange->GetParametre(QStringLiteral("b")), QStringLiteral("x y"));
    EXPECT_EQ(echange->GetParametre(QStringLiteral("c")), QString::fromUtf8("é"));
    EXPECT_EQ(echange->GetParametre(QStringLiteral("d")), QString());
    EXPECT_EQ(echange->GetParametresUrl(), QStringLiteral("?a=1&b=x+y&c=%C3%A9")) << "the query stays whole";

    TypeRequeteEssai post;
    post.Verbe = "POST";
    post.Entetes = {{"Content-Type", "application/x-www-form-urlencoded"}};
    post.Corps = "a=%41&b=x+y";
    echange = EchangeEssai(post);
    EXPECT_EQ(echange->GetParametre(QStringLiteral("b")), QStringLiteral("x+y"));
    EXPECT_EQ(echange->GetParametre(QStringLiteral("A")), QStringLiteral("A"));

    TypeRequeteEssai formulaire;
    formulaire.Verbe = "POST";
    formulaire.Entetes = {{"Content-Type", "multipart/form-data; boundary=frontiere"}};
    formulaire.Corps = "--frontiere\r\nContent-Disposition: form-data; name=\"fichier\"; filename=\"a.txt\"\r\n\r\n"
                       "contenu\r\n--frontiere--\r\n";
    echange = EchangeEssai(formulaire);
    EXPECT_EQ(echange->GetParametre(QStringLiteral("fichier")), QStringLiteral("contenu"));
    QString nom;
    auto flux = echange->GetFichierFormulaire(QStringLiteral("fichier"), nom);
    EXPECT_EQ(flux->Octets(), QByteArray("contenu"));
    EXPECT_EQ(nom, QStringLiteral("a.txt"));
    flux = EchangeEssai(get)->GetFichierFormulaire(QStringLiteral("fichier"), nom);
    EXPECT_EQ(flux->GetSize(), 0);
    EXPECT_EQ(nom, QString());
}

TEST(EchangeConnexionHttp, ThePathUnderTheRootIsFoundAtTheStartOnly)
{
    struct Cas
    {
        std::string Cible;
        const char* Relatif;
    } cas[] = {
        {"/ov/administration/controleur/log.html", "/log.html"},
        {"/OV/Administration/Controleur/log.html?x=1", "/log.html"},
        {"/ov/administration/controleur", ""},
        {"/ov/administration/controleur/", "/"},
        {"/autre/ov/administration/controleur/log.html", ""},
    };
    for (const auto& c : cas) {
        TypeRequeteEssai r;
        r.Cible = c.Cible;
        auto echange = EchangeEssai(r);
        EXPECT_EQ(echange->GetCheminRelatif(), QString::fromLatin1(c.Relatif)) << c.Cible;
        EXPECT_EQ(echange->GetCheminTraite(), QString::fromLatin1(c.Relatif)) << c.Cible;
    }
    TypeRequeteEssai r;
    auto echange = EchangeEssai(r, QString());
    EXPECT_EQ(echange->GetCheminRelatif(), QStringLiteral("/ov/administration/controleur/log.html"));
    echange->ForcerChemin(QStringLiteral("/force"));
    EXPECT_EQ(echange->GetCheminTraite(), QStringLiteral("/force"));
}

// A request is held from its header to its answer, its body trickling meanwhile: the exchanges
// over it read its path and query from it rather than keeping copies of their own, twice their
// bytes as wide characters.
TEST(EchangeConnexionHttp, ExchangesKeepNoCopyOfALongPathOrQuery)
{
    constexpr std::size_t Moitie = 2 * 1024 * 1024;
    TypeRequeteEssai r;
    r.Cible = "/ov/administration/controleur/" + std::string(Moitie, 'p') + "?q=" + std::string(Moitie, 'q');
    const auto premier = EchangeEssai(r);
    EXPECT_EQ(premier->GetCheminUrl().size(), qsizetype(30 + Moitie));
    EXPECT_EQ(premier->GetParametresUrl().size(), qsizetype(3 + Moitie));
    EXPECT_EQ(premier->GetCheminTraite().size(), qsizetype(1 + Moitie));
    std::vector<Ref<TEchangeConnexionHttp>> echanges;
    const std::size_t avant = MemoireResidente();
    for (int i = 0; i < 8; ++i) {
        echanges.push_back(CreerRef<TEchangeConnexionHttp>(QStringLiteral("/ov/administration/controleur")));
        echanges.back()->SetRequete(premier->GetRequete());
        echanges.back()->PreparerRequete();
    }
    const std::size_t apres = MemoireResidente();
    EXPECT_LT(apres - std::min(apres, avant), 2 * Moitie) << "resident before " << avant << ", after " << apres;
    EXPECT_EQ(echanges.back()->GetParametre(QStringLiteral("q")).size(), qsizetype(Moitie));
}

TEST(EchangeConnexionHttp, HeadersVerbsAndAddresses)
{
    TypeRequeteEssai r;
    r.Verbe = "PUT";
    r.Client = {"::1", 40000, false};
    r.Entetes = {{"Host", "h"},
                 {"User-Agent", "agent \xC3\xA9t\xC3\xA9"},
                 {"X-Forwarded-For", "10.0.0.7, 172.16.0.1"},
                 {"x-inconnu", "1"},
                 {"X-Inconnu", "2"}};
    auto echange = EchangeEssai(r);
    EXPECT_EQ(echange->GetVerbe(), VerbesHttp::Put);
    EXPECT_EQ(echange->GetNomVerbe(), QStringLiteral("HttpVerbPUT"));
    EXPECT_EQ(echange->GetEnteteRequete(EntetesRequeteHttp::Host), QStringLiteral("h"));
    EXPECT_EQ(echange->GetEnteteRequeteNomme(QStringLiteral("host")), QString()) << "a header the service numbered";
    EXPECT_EQ(echange->GetEnteteRequeteNomme(QStringLiteral("X-INCONNU")), QStringLiteral("1"));
    EXPECT_EQ(echange->GetUserAgent(), QStringLiteral("agent ??t??")) << "each byte outside 7-bit ASCII: \"?\"";
    EXPECT_EQ(echange->GetAdresseIPClient(), QStringLiteral("::1"));
    EXPECT_TRUE(echange->EstClientIPv6());
    EXPECT_EQ(echange->GetAdresseIPLocale(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(echange->GetPortLocal(), QStringLiteral("8080"));
    EXPECT_EQ(echange->GetChaineProxy(), QStringLiteral(" 172.16.0.1, ::1"));
    EXPECT_EQ(echange->GetVersionHttp(), QStringLiteral("HTTP/1.1"));
    EXPECT_EQ(echange->GetCorpsRequeteTexte(), QString()) << "no body: nothing, not a stale buffer";
    EXPECT_EQ(echange->GetEntetesBruts(), QString());
    EXPECT_FALSE(echange->EstHttps());

    r.Verbe = "BREW";
    EXPECT_EQ(EchangeEssai(r)->GetNomVerbe(), QStringLiteral("HttpVerbUnknown"));
    r.Verbe = "HEAD";
    EXPECT_EQ(EchangeEssai(r)->GetNomVerbe(), QStringLiteral("HEAD"));
    auto autre = EchangeEssai(r);
    EXPECT_EQ(autre->GetNumero(), echange->GetNumero() + 3) << "one serial number per exchange";
}

TEST(EchangeConnexionHttp, StatusAnswersAndTheirPages)
{
    auto echange = EchangeEssai({});
    echange->SetTexteReponse(QStringLiteral("garde"));
    echange->RepondreNonModifie();
    EXPECT_EQ(echange->GetStatut(), 304);
    EXPECT_EQ(echange->GetTexteReponse(), QStringLiteral("garde")) << "304 has no page";

    echange->RepondreNonTrouve();
    EXPECT_EQ(
        echange->GetTexteReponse(),
        QStringLiteral("<HTML><HEAD><TITLE>Not Found</TITLE></HEAD><BODY><H1>Not Found</H1>The server has not found "
                       "anything matching the requested address (URI) ( not found ).<P></BODY></HTML>"));
    echange->RedirigerDefinitivement(QStringLiteral("/ov/administration/controleur/"));
    auto reponse = echange->PreparerReponse();
    EXPECT_EQ(reponse.Statut, 301);
    EXPECT_EQ(reponse.Raison, "Moved Permanently");
    EXPECT_EQ(EnteteReponse(reponse, "Location"), "/ov/administration/controleur/");
    echange->RepondreNonAutorise(QStringLiteral("Basic realm=\"VmSrvAdmin\""));
    EXPECT_EQ(EnteteReponse(echange->PreparerReponse(), "WWW-Authenticate"), "Basic realm=\"VmSrvAdmin\"");

    echange->RepondreErreurInterne(QStringLiteral("<script>alert(\"x\")</script> & co"));
    reponse = echange->PreparerReponse();
    EXPECT_EQ(reponse.Statut, 500);
    EXPECT_EQ(reponse.Raison, "Internal Server Error");
    EXPECT_NE(reponse.Corps.find("<p>&lt;script&gt;alert(\"x\")&lt;/script&gt; &amp; co</p>\r\n"), std::string::npos);
    EXPECT_EQ(std::count(reponse.Corps.begin(), reponse.Corps.end(), '\n'), 10);
    EXPECT_EQ(EnteteReponse(reponse, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(EnteteReponse(reponse, "Content-Length"), std::to_string(reponse.Corps.size()));
}

TEST(EchangeConnexionHttp, ResponseHeadersAndCacheControl)
{
    const char* fuseau = std::getenv("TZ");
    const std::string avant = fuseau ? fuseau : "";
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    auto echange = EchangeEssai({});
    echange->SetTypeContenu(QStringLiteral("text/html"));
    echange->SetCharset(QStringLiteral("utf-8"));
    echange->SetVary(QStringLiteral("Accept-Encoding"));
    echange->SetETag(QStringLiteral("\"e\""));
    echange->SetContentDisposition(QStringLiteral("attachment; filename=\"é.txt\""));
    echange->InterdireCacheStrictement();
    auto reponse = echange->PreparerReponse();
    EXPECT_EQ(EnteteReponse(reponse, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(EnteteReponse(reponse, "Cache-Control"), "no-store, no-cache, must-revalidate");
    EXPECT_EQ(EnteteReponse(reponse, "Pragma"), "no-cache");
    EXPECT_EQ(EnteteReponse(reponse, "Expires"), "Mon, 01 Jan 2001 10:11:11 GMT");
    EXPECT_EQ(EnteteReponse(reponse, "Content-Disposition"), "attachment; filename=\"?.txt\"");

    echange->SetVary(QString());
    echange->AutoriserCache();
    reponse = echange->PreparerReponse();
    EXPECT_EQ(EnteteReponse(reponse, "Vary"), "(absent)") << "an empty value removes the header";
    EXPECT_EQ(EnteteReponse(reponse, "Cache-Control"), "(absent)");
    EXPECT_EQ(EnteteReponse(reponse, "Pragma"), "(absent)");
    if (avant.empty())
        ::unsetenv("TZ");
    else
        ::setenv("TZ", avant.c_str(), 1);
    ::tzset();
}

TEST(EchangeConnexionHttp, AttachedObjectsAreFreedWhenOwned)
{
    auto echange = EchangeEssai({});
    auto* possede = Creer<TMemoryStream>();
    TMemoryStream emprunte;
    echange->AttacherObjet(TMemoryStream::Classe(), possede, true);
    EXPECT_EQ(echange->GetObjetAttache(TMemoryStream::Classe()), possede);
    echange->AttacherObjet(TStream::Classe(), &emprunte, false);
    echange->DetacherObjet(TStream::Classe(), &emprunte);
    EXPECT_EQ(echange->GetObjetAttache(TStream::Classe()), nullptr);
    // The owned one goes with the exchange (AddressSanitizer would see a leak otherwise).
}

// The listener hands its requests over; the test thread plays the main thread that processes
// them through IConnexionHttp and hands the answers back.
class EchangeSurEcouteurTest : public ::testing::Test
{
protected:
    using TypeTraitement = std::function<void(TEchangeConnexionHttp&)>;

    void Demarrer(const std::string& AAdresse = "127.0.0.1")
    {
        TypeParametresEcouteurHttp parametres;
        parametres.AdresseEcoute = AAdresse;
        Ecouteur = std::make_unique<TEcouteurHttp>(parametres, [this](const TypeRequeteHttpEcouteur& ARequete) {
            // Read the body here, on the listener thread, and queue the request once it is in.
            ARequete->LireCorps(1 << 20, [this, ARequete](TypeResultatLectureCorps AResultat, std::string ACorps) {
                if (AResultat != TypeResultatLectureCorps::Complet)
                    return;
                std::lock_guard verrou(Mutex);
                File.push_back({ARequete, std::move(ACorps)});
                Condition.notify_all();
            });
        });
        ASSERT_EQ(Ecouteur->AjouterUrl("http://+:0/ov/administration/controleur/"), CodesEcouteurHttp::Succes);
        Port = Ecouteur->DernierPortLie();
        Ecouteur->Demarrer();
    }

    // Runs the client on a thread and serves its requests here until it ends.
    TypeSortieCurl Servir(std::vector<std::string> AArguments, const TypeTraitement& ATraitement)
    {
        auto client = std::async(std::launch::async, [AArguments] { return ExecuterCurl(AArguments); });
        while (client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
            std::unique_lock verrou(Mutex);
            if (!Condition.wait_for(verrou, std::chrono::milliseconds(20), [this] { return !File.empty(); }))
                continue;
            auto [requete, corps] = std::move(File.front());
            File.pop_front();
            verrou.unlock();
            auto echange = CreerRef<TEchangeConnexionHttp>(QStringLiteral("/ov/administration/controleur"));
            echange->SetRequete(requete);
            echange->AjouterCorpsRecu(QByteArray::fromStdString(corps));
            echange->PreparerRequete();
            ATraitement(*echange);
            if (echange->GetStatut() == 0)
                echange->SetStatutEtRaison(200, QStringLiteral("OK"));
            requete->Repondre(echange->PreparerReponse());
        }
        return client.get();
    }
    std::string Url(const std::string& AChemin) const
    {
        return "http://127.0.0.1:" + std::to_string(Port) + "/ov/administration/controleur" + AChemin;
    }

    std::unique_ptr<TEcouteurHttp> Ecouteur;
    uint16_t Port = 0;
    std::mutex Mutex;
    std::condition_variable Condition;
    std::deque<std::pair<TypeRequeteHttpEcouteur, std::string>> File;
};

TEST_F(EchangeSurEcouteurTest, CurlDecodesOurRawDeflate)
{
    Demarrer();
    const QByteArray page = QByteArray("<html><body>") + QByteArray(5000, 'p') + "</body></html>";
    TGestionnaireCompresseursHttp gestionnaire;
    gestionnaire.AjouterCompresseur(Ref<ICompresseurHttp>(CreerRef<TZCompresseurHttp>()));
    gestionnaire.SetActif(true);
    QString formatVu;
    const auto traitement = [&](TEchangeConnexionHttp& AEchange) {
        TMemoryStream entree(page);
        std::unique_ptr<TMemoryStream> sortie;
        bool compresse = false;
        ASSERT_TRUE(gestionnaire.CompresserStream(entree, sortie, AEchange, formatVu, compresse));
        AEchange.SetCorpsReponse(sortie->Octets(), QStringLiteral("text/html; charset=utf-8"));
        if (compresse)
            AEchange.SetEnteteReponse(EntetesReponseHttp::ContentEncoding, formatVu);
    };
    const auto compressee = Servir({"--compressed", "-D", "/dev/stderr", Url("/log.html")}, traitement);
    ASSERT_EQ(compressee.Code, 0) << compressee.Erreurs;
    EXPECT_EQ(formatVu, QStringLiteral("deflate"));
    EXPECT_NE(compressee.Erreurs.find("Content-Encoding: deflate"), std::string::npos) << compressee.Erreurs;
    EXPECT_EQ(compressee.Sortie, page.toStdString());
    // Without --compressed curl names no coding: the page goes as it is.
    const auto brute = Servir({"-D", "/dev/stderr", Url("/log.html")}, traitement);
    EXPECT_EQ(brute.Erreurs.find("Content-Encoding"), std::string::npos);
    EXPECT_EQ(brute.Sortie, page.toStdString());
}

TEST_F(EchangeSurEcouteurTest, AFormPostReachesTheHandlerThroughTheExchange)
{
    Demarrer();
    char modele[] = "/tmp/orv-formulaire-XXXXXX";
    const int descripteur = ::mkstemp(modele);
    ASSERT_GE(descripteur, 0);
    ASSERT_EQ(::write(descripteur, "contenu du fichier", 18), 18);
    ::close(descripteur);
    const auto r =
        Servir({"-F", "nom=valeur à", "-F", std::string("fichier=@") + modele + ";filename=h.txt", Url("/envoi?x=1")},
               [](TEchangeConnexionHttp& AEchange) {
                   QString nomFichier;
                   auto flux = AEchange.GetFichierFormulaire(QStringLiteral("fichier"), nomFichier);
                   AEchange.SetCorpsReponse((AEchange.GetNomVerbe() + QLatin1Char(' ') + AEchange.GetCheminRelatif() +
                                             QLatin1Char(' ') + AEchange.GetParametre(QStringLiteral("nom")) +
                                             QLatin1Char(' ') + nomFichier + QLatin1Char(' ') +
                                             QString::number(flux->GetSize()))
                                                .toUtf8(),
                                            QStringLiteral("text/plain; charset=utf-8"));
               });
    ::unlink(modele);
    ASSERT_EQ(r.Code, 0) << r.Erreurs;
    EXPECT_EQ(QString::fromStdString(r.Sortie), QString::fromUtf8("POST /envoi valeur à h.txt 18"));
}

TEST_F(EchangeSurEcouteurTest, AnIPv6LoopbackClientIsSeenAsSuch)
{
    Demarrer("::1");
    const auto r =
        Servir({"-g", "http://[::1]:" + std::to_string(Port) + "/ov/administration/controleur/"},
               [](TEchangeConnexionHttp& AEchange) {
                   AEchange.SetCorpsReponse((AEchange.GetAdresseIPClient() + QLatin1Char(' ') +
                                             (AEchange.EstClientIPv6() ? QLatin1String("v6") : QLatin1String("v4")) +
                                             QLatin1Char(' ') + AEchange.GetCheminRelatif())
                                                .toUtf8(),
                                            QStringLiteral("text/plain"));
               });
    ASSERT_EQ(r.Code, 0) << r.Erreurs;
    EXPECT_EQ(r.Sortie, "::1 v6 /");
}

} // namespace
