// The published files and the translations script served by the HTTP server to curl: their cache
// headers, the conditional requests, and paths that try to leave the published folders.

#include "foundation/OptionsLibrairies.h"
#include "http/DeclarationFichiersHttp.h"
#include "http/ServeurConnexionHttp.h"
#include "http/TraitementRequeteFichierHttp.h"
#include "http/UtilitaireConnexionHttp.h"
#include "http/tests/ServeurHttpEssai.h"
#include "http/tests/SiteWebEssai.h"
#include "platform/http/tests/ClientsHttpEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

void EcrireFichierSite(const QString& AChemin, const QByteArray& AContenu)
{
    QDir().mkpath(QFileInfo(AChemin).path());
    QFile fichier(AChemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(AContenu);
}

std::string EnteteReponse(const std::string& AReponse, const std::string& ANom)
{
    const std::string cle = "\n" + ANom + ": ";
    const auto debut = AReponse.find(cle);
    if (debut == std::string::npos)
        return "(absent)";
    const auto fin = AReponse.find('\r', debut + cle.size());
    return AReponse.substr(debut + cle.size(), fin - debut - cle.size());
}

int StatutReponse(const std::string& AReponse)
{
    const auto espace = AReponse.find(' ');
    return espace == std::string::npos ? 0 : std::atoi(AReponse.c_str() + espace + 1);
}

class TraductionsEssai : public TGestionnaireTraductionHttp
{
public:
    TraductionsEssai() : TGestionnaireTraductionHttp(nullptr) {}

protected:
    bool EspaceAvecTraductions(int AEspace) override { return AEspace == 1; }
    void ComposerPage(int) override { FPage = u"var GTraductions = {oui:'oui'};"_s; }
};

// A site on disk, the way a web server of the product publishes one: its declaration under
// "wwwroot", its files under "web", and beside them a secret no URL may reach, also through a
// declared link or a declared name that climbs out.
class FichiersPubliesHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        const QString racine = Dossier.path();
        EcrireFichierSite(
            racine + u"/wwwroot/site.xml"_s,
            "<site><chemin>web</chemin><espace valeur=\"1\">A</espace><declaration>fichiers.xml</declaration></site>");
        EcrireFichierSite(racine + u"/web/fichiers.xml"_s,
                          "<f><fichier espace=\"A\" commande=\"numeroter\"><nom CRC=\"C1\">css\\a.css</nom>"
                          "<nom CRC=\"C2\">img\\b.png</nom><nom>lien.png</nom><nom>..\\secret.txt</nom>"
                          "<nom>css\\..\\..\\secret.txt</nom></fichier></f>");
        EcrireFichierSite(racine + u"/web/css/a.css"_s, "a { color: red }");
        EcrireFichierSite(racine + u"/web/img/b.png"_s, "PNG");
        EcrireFichierSite(racine + u"/secret.txt"_s, "secret");
        ASSERT_TRUE(QFile::link(racine + u"/secret.txt"_s, racine + u"/web/lien.png"_s));
        // The declared names that do not lead to a file of the folders are anomalies: tolerated
        // here, as in the internal debug mode, so that requests for them can be tried.
        const bool debug = OptionsLibrairies.debug;
        OptionsLibrairies.debug = true;
        Declaration = std::make_unique<TDeclarationFichiersHttp>(u"site.xml"_s, QString(), racine);
        OptionsLibrairies.debug = debug;
        ASSERT_EQ(Declaration->GetFichiersManquants().size(), 3) << Declaration->MessageAnomalies().toStdString();

        auto publie = std::make_unique<TTraitementRequeteFichierHttpPublie>(Declaration.get());
        DateProgramme = publie->GetDateApplication();
        Aiguilleur.SetTraitementParDefaut(TypeGenreRequeteHttp::GRH_Get, std::move(publie));
        Aiguilleur.AjouterFiltre(TypeGenreRequeteHttp::GRH_Get, std::make_unique<TFiltreRequeteFichierTraduction>(),
                                 std::make_unique<TTraitementRequeteFichierTraduction>(&Traductions));
        Serveur = std::make_unique<TServeurConnexionHttp>(u"http://+:0/ov/"_s, nullptr, nullptr, &Aiguilleur, false);
        Serveur->SetRacineServeur(u"/ov"_s);
        Port = essai::ActiverServeurEssai(*Serveur, Delai);
        ASSERT_NE(Port, 0);
    }

    void TearDown() override { Serveur.reset(); }

    essai::TypeSortieCurl Curl(std::vector<std::string> AArguments)
    {
        return essai::PendantService([AArguments] { return essai::ExecuterCurl(AArguments); }, Delai);
    }

    // The answer's status line and headers, then its body.
    std::string Demander(const std::string& AChemin, std::vector<std::string> AEntetes = {})
    {
        std::vector<std::string> arguments = {"-i", "--path-as-is"};
        for (const std::string& e : AEntetes) {
            arguments.push_back("-H");
            arguments.push_back(e);
        }
        arguments.push_back(essai::UrlLocale(Port, AChemin));
        return Curl(arguments).Sortie;
    }

    static constexpr std::chrono::seconds Delai{10};
    essai::TOptionsPublicationWebSauvees Options;
    QTemporaryDir Dossier;
    std::unique_ptr<TDeclarationFichiersHttp> Declaration;
    TraductionsEssai Traductions;
    TAiguilleurHttp Aiguilleur;
    std::unique_ptr<TServeurConnexionHttp> Serveur;
    TDateTime DateProgramme;
    uint16_t Port = 0;
};

TEST_F(FichiersPubliesHttp, CacheHeadersAndConditionalRequests)
{
    const std::string dateProgramme = TUtilitaireConnexionHttp::RFC1123_Date(DateProgramme).toStdString();
    const std::string css = Demander("/ov/E_1_C_C1/css/a.css");
    ASSERT_EQ(StatutReponse(css), 200) << css;
    EXPECT_NE(css.find("a { color: red }"), std::string::npos);
    EXPECT_EQ(EnteteReponse(css, "Content-Type"), "text/css");
    EXPECT_EQ(EnteteReponse(css, "Expires"),
              TUtilitaireConnexionHttp::RFC1123_Date(TDateTime(double(DateProgramme) + 365)).toStdString());
    EXPECT_EQ(EnteteReponse(css, "Last-Modified"), dateProgramme);
    EXPECT_EQ(EnteteReponse(css, "Vary"), "Accept-Encoding");
    EXPECT_EQ(EnteteReponse(css, "Pragma"), "(absent)");
    EXPECT_EQ(StatutReponse(Demander("/ov/E_1_C_C1/css/a.css", {"If-Modified-Since: " + dateProgramme})), 304);

    const std::string png = Demander("/ov/E_1_C_C2/img/b.png");
    ASSERT_EQ(StatutReponse(png), 200) << png;
    EXPECT_EQ(EnteteReponse(png, "ETag"), "\"C2\"");
    EXPECT_EQ(EnteteReponse(png, "Expires"), "(absent)");
    const std::string courant =
        Demander("/ov/E_1_C_C2/img/b.png", {"If-None-Match: \"C2\"", "If-Modified-Since: " + dateProgramme});
    EXPECT_EQ(StatutReponse(courant), 304) << courant;
    EXPECT_EQ(courant.find("PNG"), std::string::npos) << "a 304 has no body";
    EXPECT_EQ(StatutReponse(
                  Demander("/ov/E_1_C_C2/img/b.png", {"If-None-Match: \"C9\"", "If-Modified-Since: " + dateProgramme})),
              200);
    EXPECT_EQ(StatutReponse(Demander("/ov/E_1_C_C2/img/b.png", {"If-Modified-Since: pas une date"})), 200);

    // Without the resources switch nothing may be kept.
    OptionsPublicationWeb().FichiersEnRessource = false;
    const std::string sansCache = Demander("/ov/E_1_C_C1/css/a.css", {"If-Modified-Since: " + dateProgramme});
    EXPECT_EQ(StatutReponse(sansCache), 200);
    EXPECT_EQ(EnteteReponse(sansCache, "Pragma"), "no-cache");
}

TEST_F(FichiersPubliesHttp, TheTranslationsScriptFollowsItsCrc)
{
    const std::string crc = Traductions.GetCRC32(1).toStdString();
    const std::string page = Demander("/ov/E_1_C_" + crc + "/traductions.js");
    ASSERT_EQ(StatutReponse(page), 200) << page;
    EXPECT_NE(page.find("var GTraductions = {oui:'oui'};"), std::string::npos);
    EXPECT_EQ(EnteteReponse(page, "Vary"), "Accept-Encoding");
    EXPECT_NE(EnteteReponse(page, "Expires"), "(absent)");
    EXPECT_EQ(StatutReponse(Demander("/ov/E_1_C_1" + crc + "/traductions.js")), 404)
        << "a page that referenced an old CRC";
    EXPECT_EQ(StatutReponse(Demander("/ov/E_2_C_" + crc + "/traductions.js")), 404);
}

// Whatever the path says, only the declared files of the folders come out.
TEST_F(FichiersPubliesHttp, PathsNeverLeaveThePublishedFolders)
{
    for (const char* chemin : {
             "/ov/E_1_C_0/../../secret.txt",
             "/ov/E_1_C_0/css/../../secret.txt",
             "/ov/E_1_C_0/%2e%2e/secret.txt",
             "/ov/E_1_C_0/%2E%2E%2Fsecret.txt",
             "/ov/E_1_C_0/..%2fsecret.txt",
             "/ov/E_1_C_0/..%5csecret.txt",
             "/ov/E_1_C_0/..\\secret.txt",
             "/ov/E_1_C_0/css\\..\\..\\secret.txt",
             "/ov/E_1_C_0/%252e%252e/secret.txt",
             "/ov/E_1_C_0/....//secret.txt",
             "/ov/E_1_C_0//etc/passwd",
             "/ov/E_1_C_0/%2fetc%2fpasswd",
             "/ov//etc/passwd",
             "/ov/..%2f..%2fsecret.txt",
             "/ov/E_1_C_0/lien.png",
             "/ov/E_1_C_0/css/a.css%00.png",
             "/ov/secret.txt",
         }) {
        const std::string reponse = Demander(chemin);
        const int statut = StatutReponse(reponse);
        EXPECT_TRUE(statut == 403 || statut == 404) << chemin << "\n" << reponse;
        EXPECT_EQ(reponse.find("secret\r\n"), std::string::npos) << chemin;
        EXPECT_EQ(reponse.find("\r\n\r\nsecret"), std::string::npos) << chemin;
    }
    // The same names, asked without the space segment, reach the same files.
    EXPECT_EQ(StatutReponse(Demander("/ov/css/a.css")), 200);
}

} // namespace
