// The remote-administration server assembled in the test's process: started or not by the
// web-administration parameters, its routes (WSDL, journal page, SOAP on every POST, 404 for any
// other GET), Stop then Start, and the failures it reports (a port held elsewhere, a port text
// that is no port).

#include "remoteadmin/AdministrationADistanceHttp.h"
#include "controller/ParametresServiceWebAdmin.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/DictionnaireExtensions.h"
#include "http/tests/ServeurHttpEssai.h"
#include "platform/http/tests/ClientsHttpEssai.h"
#include "serialisation/CustomJournal.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "serialisation/XMLUtils.h"
#include "soapadmin/DossierImportSoapAdmin.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/PortsEssai.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;
using namespace orv::essai;

namespace {

// Limit given to the event-pumping waits and to the client calls alike, so a page rendered by the
// browser has the same minute as a short curl request.
constexpr std::chrono::seconds DelaiService{60};

// The message stack with a handler that keeps what it is asked to show.
class TMessagesAdministration
{
public:
    TMessagesAdministration()
    {
        Gestion = CreerRef<TGestionMessagesFactice>();
        FPile = CreerRef<TPileGestionMessageSimple>(Gestion.get());
        // Registered under the interface's IID for as long as this object lives; the destructor
        // removes the same IID, so the entry does not outlast the test.
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, FPile.get());
    }
    ~TMessagesAdministration() { TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID); }
    TMessagesAdministration(const TMessagesAdministration&) = delete;
    TMessagesAdministration& operator=(const TMessagesAdministration&) = delete;

    // Declared before FPile, which received it as a bare pointer: members are destroyed in reverse
    // order, so the reference to the stack is dropped before this one.
    Ref<TGestionMessagesFactice> Gestion;

private:
    Ref<IPileGestionMessageSimple> FPile;
};

// GoogleTest builds a new fixture for each test, so folder, parameters and messages start afresh.
// SetUp only registers and describes; a test creates the administration itself or lets Demarrer do
// it.
class AdministrationADistanceHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server's steps run from the application's event loop.
        ApplicationGuiEssai();
        // The parameter file and the journal paths all lie in this folder; a fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(Dossier.isValid());
        // The folder is new, so Charger runs with no p.xcfg in it yet.
        Persistance = CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(u"p.xcfg"_s),
                                                                 Ref<IRecuperateurConfiguration>());
        Persistance->Charger();
        TSingletonDictionnaireExtensions::AjouterExtension(IPersistanceParametresApplicatif::IID,
                                                           Ref<IPersistanceParametresApplicatif>(Persistance));
        // Built on the same Persistance the tests keep, which lets them write nodes in the section
        // and then read them through a new parameters object.
        Parametres = CreerRef<TParametresServiceWebAdmin>(Persistance);
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionParametresServiceWebAdmin::IID,
                                                           Ref<IGestionParametresServiceWebAdmin>(Parametres));
        // Must stay equal to the prefix written out in Url(), or the requests would miss the
        // routes.
        Creation.Racine = u"/ov/administration/controleur"_s;
        Creation.NomWsdl = u"AdminControleurOV.wsdl"_s;
        Creation.NomRessourceWsdl = u"WsdlAdminControleur"_s;
        // A folder followed by a bare extension: the restart test looks for the written files in
        // Evenements, and the switched-off test expects that no such folder was made.
        Creation.CheminLogConsoleEvenements = Dossier.filePath(u"Evenements/.log"_s);
        Creation.CheminLogConsoleTraces = Dossier.filePath(u"Traces/.txt"_s);
        Creation.CheminLogConsoleTracesICS = Dossier.filePath(u"TracesICS/.txt"_s);
    }
    void TearDown() override
    {
        // Destroyed while the two extensions are still registered; left to the fixture's
        // destructor, it would go after they had been removed.
        Administration.reset();
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionParametresServiceWebAdmin::IID);
        TSingletonDictionnaireExtensions::SupprimerExtension(IPersistanceParametresApplicatif::IID);
    }

    // Starts with the administration on at APort; the port listened on once the listener is up.
    uint16_t Demarrer(uint16_t APort)
    {
        Parametres->SetPortTcp(QString::number(APort));
        Parametres->SetAdministrable(true);
        // An existing object is kept, so a call after Stop restarts the same administration, which
        // the restart test relies on.
        if (!Administration)
            Administration = std::make_unique<TAdministrationHttpControleurOV>(Creation);
        Administration->Start(false, u"80"_s);
        // Without a server there is neither a port nor a later message to wait for.
        if (!Administration->Serveur())
            return 0;
        // A failure to listen is told at the server's next tick.
        PomperEvenements([&] { return Administration->GetPortEcoute() != 0 || !Messages.Gestion->Messages.empty(); },
                         DelaiService);
        // Zero when the wait ended on a message instead of a listening port, so a caller comparing
        // the result with its port fails there.
        return Administration->GetPortEcoute();
    }

    TypeSortieCurl Curl(std::vector<std::string> AArguments)
    {
        // The server answers from this process's event loop, which a direct ExecuterCurl would
        // hold up until curl gave up; PendantService is used to keep it served meanwhile.
        return PendantService([&] { return ExecuterCurl(AArguments); }, DelaiService);
    }
    std::string Url(uint16_t APort, const std::string& AChemin)
    {
        return "http://127.0.0.1:" + std::to_string(APort) + "/ov/administration/controleur" + AChemin;
    }

    // Declared first and so destroyed last: the message stack stays registered while the members
    // below go, and the temporary folder is deleted only after the objects holding paths in it.
    TMessagesAdministration Messages;
    QTemporaryDir Dossier;
    Ref<TPersistanceParametresApplicatif> Persistance;
    Ref<TParametresServiceWebAdmin> Parametres;
    TypeCreationAdministrationADistance Creation;
    std::unique_ptr<TAdministrationHttpControleurOV> Administration;
};

// Covers two ways of being off: parameters registered but never switched on, then no parameters
// extension at all.
TEST_F(AdministrationADistanceHttp, WithoutTheParametersOrSwitchedOffNothingStarts)
{
    Administration = std::make_unique<TAdministrationHttpControleurOV>(Creation);
    Administration->Start(false, u"80"_s);
    EXPECT_EQ(Administration->Serveur(), nullptr);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionParametresServiceWebAdmin::IID);
    Administration->Start(false, u"80"_s);
    EXPECT_EQ(Administration->Serveur(), nullptr);
    EXPECT_TRUE(Messages.Gestion->Messages.empty()) << "an administration left off says nothing";
    // The program makes this object at every launch: left off, it leaves no console journal.
    EXPECT_TRUE(Administration->ListeJournaux().GetListeJournaux().empty());
    // Looked up by name through TCustomJournal as well, since an empty list in this object alone
    // would not show that no journal exists elsewhere.
    for (const char16_t* nom : {NomJournalConsoleEvenements, NomJournalConsoleTraces, NomJournalConsoleTracesICS}) {
        EXPECT_EQ(TCustomJournal::Trouver(QString::fromUtf16(nom)), nullptr) << QString::fromUtf16(nom).toStdString();
    }
    // Only directories are listed, so a parameter file in the same folder would not count.
    EXPECT_TRUE(QDir(Dossier.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "no journal folder";
    // Registered again so that TearDown finds the entry it removes.
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionParametresServiceWebAdmin::IID,
                                                       Ref<IGestionParametresServiceWebAdmin>(Parametres));
}

// The profiles file of the SOAP administration comes only from the folder the program names,
// and from none once the administration is gone.
TEST_F(AdministrationADistanceHttp, TheImportFolderLastsAsLongAsTheAdministration)
{
    Creation.DossierImport = u"/var/lib/essai/Import/"_s;
    Administration = std::make_unique<TAdministrationHttpControleurOV>(Creation);
    // Start has not been called: constructing the administration is enough to publish the folder,
    // and destroying it has to clear it.
    EXPECT_EQ(GetDossierImportSoapAdmin(), u"/var/lib/essai/Import/"_s);
    Administration.reset();
    EXPECT_TRUE(GetDossierImportSoapAdmin().isEmpty());
}

TEST_F(AdministrationADistanceHttp, ItServesTheWsdlTheJournalPageSoapOnEveryPostAnd404Elsewhere)
{
    const uint16_t port = PortLibreBoucleLocale(SOCK_STREAM);
    ASSERT_EQ(Demarrer(port), port);

    const TypeSortieCurl wsdl = Curl({"-w", "\n%{http_code}", Url(port, "/AdminControleurOV.wsdl")});
    EXPECT_NE(wsdl.Sortie.find("name=\"OVAdminControleur\""), std::string::npos) << wsdl.Sortie;
    // The port is picked at run time, so this address can only match if the WSDL is filled in with
    // the port really listened on.
    EXPECT_NE(wsdl.Sortie.find("127.0.0.1:" + std::to_string(port) + "/ov/administration/controleur/PortInfosServeurs"),
              std::string::npos);
    for (const char* p : {"PortDebogage", "PortGestionUtilisateurs", "PortInfosHebergement", "PortParametresSecurite",
                          "PortPublicationControleur"}) {
        EXPECT_NE(wsdl.Sortie.find(p), std::string::npos) << p;
    }

    const TypeSortieCurl page = Curl({"-w", "\n%{http_code}", Url(port, "/log.html")});
    EXPECT_NE(page.Sortie.find("Console_Evenements"), std::string::npos) << page.Sortie;
    EXPECT_NE(page.Sortie.find("Console_TracesICS"), std::string::npos);
    EXPECT_TRUE(page.Sortie.ends_with("\n200"));

    // Url() puts the prefix before each of these, so they are unknown pages inside the
    // administration's own tree. The last one, "/", is refused as a GET here yet accepted as a
    // POST below.
    for (const char* autre : {"/favicon.ico", "/E_1_C_AB/traductions.js", "/E_1_C_AB/js/app.js", "/"}) {
        // The body goes to /dev/null, leaving the status as the whole output, hence the exact
        // comparison.
        const TypeSortieCurl r = Curl({"-o", "/dev/null", "-w", "%{http_code}", Url(port, autre)});
        EXPECT_EQ(r.Sortie, "404") << autre;
    }

    // Any POST under the prefix is a SOAP call: a body that is none gets a SOAP fault.
    for (const char* cible : {"/", "/PortInfosServeurs", "/n/importe/ou"}) {
        // The --data-binary option makes curl send a POST with the bytes unchanged. The content
        // type is appended to the output, so "soap" may be found there or in the body.
        const TypeSortieCurl r = Curl({"-H", "Content-Type: text/xml", "--data-binary", "pas du XML", "-w",
                                       "\n%{http_code} %{content_type}", Url(port, cible)});
        EXPECT_NE(r.Sortie.find("Fault"), std::string::npos) << cible << r.Sortie;
        EXPECT_NE(r.Sortie.find("soap"), std::string::npos) << cible << r.Sortie;
    }
}

TEST_F(AdministrationADistanceHttp, StopClosesThePortAndStartOpensItAgainWithItsJournals)
{
    const uint16_t port = PortLibreBoucleLocale(SOCK_STREAM);
    ASSERT_EQ(Demarrer(port), port);
    // The switch as the page's own link gives it, with the page's token.
    const TypeSortieCurl liste = Curl({Url(port, "/log.html")});
    // The match holds iterators into liste.Sortie, so that string has to stay alive and unchanged
    // while lien is used.
    std::smatch lien;
    ASSERT_TRUE(std::regex_search(liste.Sortie, lien, std::regex("\\?n=Console_Evenements&a=activer&t=[0-9a-f]{32}")))
        << liste.Sortie;
    // The match starts at the question mark, so appending it to /log.html gives the complete
    // request: n names the journal, a the action, t the 32 hexadecimal digits of the token.
    Curl({"-o", "/dev/null", Url(port, "/log.html" + lien.str())});
    Administration->Stop();
    EXPECT_EQ(Administration->GetPortEcoute(), 0);
    // Called without PendantService, as no server is left to be kept running. Code is checked
    // rather than the printed status, because a refused connection has no HTTP answer.
    const TypeSortieCurl ferme = ExecuterCurl({"-o", "/dev/null", "-w", "%{http_code}", Url(port, "/log.html")});
    EXPECT_NE(ferme.Code, 0) << "nothing listens any more";

    // Also shows that Stop gave the port back, since the same number is listened on again.
    ASSERT_EQ(Demarrer(port), port);
    const TypeSortieCurl page = Curl({Url(port, "/log.html")});
    // The activation link is not followed a second time, so the journal's state must have survived
    // Stop and Start.
    EXPECT_NE(page.Sortie.find("Console_Evenements</B></a> - Le journal est activé."), std::string::npos)
        << page.Sortie;
    const TypeSortieCurl soap = Curl({"--data-binary", "x", "-w", "\n%{http_code}", Url(port, "/")});
    EXPECT_NE(soap.Sortie.find("Fault"), std::string::npos) << "the SOAP handler is back after the restart";
    // The event console wrote the requests of its active period.
    EXPECT_FALSE(QDir(Dossier.filePath(u"Evenements"_s)).entryList(QDir::Files).isEmpty());
}

TEST_F(AdministrationADistanceHttp, APortHeldElsewhereIsReportedAsTheConsoleStopping)
{
    const int occupe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(occupe, 0);
    // The braces leave sin_port at zero, so bind lets the system choose a free port, and
    // getsockname then writes the chosen one into this same structure.
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(occupe, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)), 0);
    // Binding alone would hold the port, but the expected message speaks of another application
    // listening, so the socket really listens.
    ASSERT_EQ(::listen(occupe, 1), 0);
    socklen_t longueur = sizeof(adresse);
    ::getsockname(occupe, reinterpret_cast<sockaddr*>(&adresse), &longueur);
    // The port is stored in network byte order: 8080 is the bytes 1F 90, which a little-endian
    // machine would read as 36895 without this conversion.
    const uint16_t port = ntohs(adresse.sin_port);

    // The result is ignored: the wait ends on the failure message. The socket is closed only
    // afterwards, or the port could be free by the time the server tries it.
    Demarrer(port);
    ::close(occupe);
    // Fatal, because front() on an empty container is undefined.
    ASSERT_FALSE(Messages.Gestion->Messages.empty());
    const auto& message = Messages.Gestion->Messages.front();
    EXPECT_TRUE(message.Texte.contains(u"La console d'administration s'est arretée."_s)) << message.Texte.toStdString();
    EXPECT_TRUE(message.Texte.contains(u"Une autre application écoute"_s)) << message.Texte.toStdString();
    EXPECT_EQ(message.Delai, 10000);
}

TEST_F(AdministrationADistanceHttp, APortTextThatIsNoPortStartsNothingAndSaysWhy)
{
    // The first two lie just outside the range 1 to 65535, and 65536 would become 0 if cut down to
    // 16 bits; the third is not a number at all.
    for (const char16_t* port : {u"0", u"65536", u"http"}) {
        // Makes the count of one below apply to this text alone.
        Messages.Gestion->Messages.clear();
        const QString texte = QString::fromUtf16(port);
        TNoeudXml section;
        Persistance->PreparerSection(u"PARAMETRESSERVICEWEBADMIN"_s, 1, section, true);
        TNoeudXml noeud;
        // The nodes are written straight into the section, not through SetPortTcp, so the text
        // reaches Start as it would from a file edited by hand.
        AjouterNoeudValeur(section, u"ADMINISTRABLE"_s, u"1"_s, noeud);
        AjouterNoeudValeur(section, u"PORTTCP"_s, texte, noeud);
        Persistance->Sauver();
        // Created after the nodes are in place, then registered instead of the previous object, so
        // that Start meets the text of this turn.
        auto parametres = CreerRef<TParametresServiceWebAdmin>(Persistance);
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionParametresServiceWebAdmin::IID);
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionParametresServiceWebAdmin::IID,
                                                           Ref<IGestionParametresServiceWebAdmin>(parametres));
        TAdministrationHttpControleurOV administration(Creation);
        // Demarrer is not used here: it would replace the text under test with a valid number.
        administration.Start(false, u"80"_s);
        EXPECT_EQ(administration.Serveur(), nullptr) << texte.toStdString();
        // Fatal, because the next line reads the first message.
        ASSERT_EQ(Messages.Gestion->Messages.size(), 1u) << texte.toStdString();
        EXPECT_TRUE(Messages.Gestion->Messages[0].Texte.contains(u"n'est pas un numéro de port"_s));
    }
}

} // namespace

// Every journal page renders in a browser: the list, each journal's files, and each file, the
// events log through the stylesheet its files name (a row per request, the trace's accented
// text as it was sent).
TEST_F(AdministrationADistanceHttp, EveryJournalPageRendersInABrowser)
{
    // A missing browser fails the test instead of skipping it, so the rendering checks cannot
    // silently drop out.
    ASSERT_TRUE(QFileInfo(u"/usr/bin/chromium"_s).isExecutable())
        << "Debian's chromium is missing (scripts/install-deps installs it)";
    const uint16_t port = PortLibreBoucleLocale(SOCK_STREAM);
    ASSERT_EQ(Demarrer(port), port);
    // The three activation links are all taken from this one fetch; the page is not read again
    // between two switches.
    const TypeSortieCurl liste = Curl({Url(port, "/log.html")});
    for (const char* nom : {"Console_Evenements", "Console_Traces", "Console_TracesICS"}) {
        std::smatch lien;
        const std::string motif = std::string("\\?n=") + nom + "&a=activer&t=[0-9a-f]{32}";
        ASSERT_TRUE(std::regex_search(liste.Sortie, lien, std::regex(motif))) << liste.Sortie;
        Curl({"-o", "/dev/null", Url(port, "/log.html" + lien.str())});
    }
    // A request whose answer the traces write: "Aucun fichier trouvé" of an empty journal.
    Curl({"-o", "/dev/null", Url(port, "/log.html?n=Console_TracesICS")});

    // The browser's profile lies in the temporary folder and is removed with it.
    const std::string profil = Dossier.filePath(u"chromium"_s).toStdString();
    const auto naviguer = [&](const std::string& AChemin) {
        return PendantService([&] { return QString::fromStdString(DomChromium(profil, Url(port, AChemin))); },
                              DelaiService);
    };
    const QString page = naviguer("/log.html");
    for (const char* nom : {"Console_Evenements", "Console_Traces", "Console_TracesICS"}) {
        EXPECT_TRUE(page.contains(QString::fromLatin1(nom))) << nom << page.toStdString();
    }

    // Counts the files opened: if no link matched, the inner loop would run no check and the test
    // would pass without having seen a file.
    std::size_t fichiers = 0;
    for (const char* nom : {"Console_Evenements", "Console_Traces", "Console_TracesICS"}) {
        const QString journal = naviguer(std::string("/log.html?n=") + nom);
        EXPECT_TRUE(journal.contains(u"Journal : <b>"_s + QString::fromLatin1(nom))) << journal.toStdString();
        // The browser's serialised page writes an ampersand in a link as &amp;, where the curl
        // patterns above match a plain one. As it must follow the name directly, the pattern for
        // Console_Traces does not pick up links of Console_TracesICS.
        const QRegularExpression lien(u"n="_s + QString::fromLatin1(nom) + u"&amp;d=([0-9A-Za-z_.-]+)\">"_s);
        for (auto it = lien.globalMatch(journal); it.hasNext();) {
            const QString d = it.next().captured(1);
            const QString contenu = naviguer(std::string("/log.html?n=") + nom + "&d=" + d.toStdString());
            ++fichiers;
            if (QLatin1String(nom) == QLatin1String("Console_Evenements")) {
                EXPECT_TRUE(contenu.contains(u"<th>Adresse</th>"_s)) << contenu.toStdString();
                EXPECT_TRUE(contenu.contains(u"<td>127.0.0.1</td>"_s)) << contenu.toStdString();
            } else if (QLatin1String(nom) == QLatin1String("Console_Traces")) {
                EXPECT_TRUE(contenu.contains(u"Aucun fichier trouvé"_s)) << contenu.toStdString();
            }
            // For Console_TracesICS this is the only check on a file's content.
            EXPECT_FALSE(contenu.trimmed().isEmpty()) << nom;
        }
    }
    // Two and not three: Console_TracesICS is allowed to have written nothing.
    EXPECT_GE(fichiers, 2u) << "the events log and the traces each wrote a file";
}

// The listener's bounds against other machines are the administrator's to write in the
// section: read at the start, kept when the program saves the section, and in force: a body of
// 2 MiB, within the 10 MiB cap, is past a budget of 1 MiB.
TEST_F(AdministrationADistanceHttp, TheListenersBoundsComeFromTheParameterFileAndOutliveItsSaving)
{
    Parametres->SetAdministrable(true);
    TNoeudXml section = NoeudParametres(*Persistance, u"PARAMETRESSERVICEWEBADMIN"_s);
    ASSERT_TRUE(section);
    TNoeudXml noeud;
    // Added as bare nodes, the way an administrator would write them, so the values read back can
    // only come from the section.
    AjouterNoeudValeur(section, u"BUDGETCORPSMO"_s, u"1"_s, noeud);
    AjouterNoeudValeur(section, u"CONNEXIONSPARADRESSE"_s, u"4"_s, noeud);
    // Replaces the fixture's own Parametres, so a later Demarrer works on the object just read.
    // Persistance is not loaded again: the new object reads what it holds at that moment.
    const auto relire = [this] {
        Parametres = CreerRef<TParametresServiceWebAdmin>(Persistance);
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionParametresServiceWebAdmin::IID);
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionParametresServiceWebAdmin::IID,
                                                           Ref<IGestionParametresServiceWebAdmin>(Parametres));
    };
    relire();
    EXPECT_EQ(Parametres->GetBudgetCorpsMo(), 1u);
    // This bound is only read back; the single upload below does not come near four connections.
    EXPECT_EQ(Parametres->GetMaxConnexionsParAdresse(), 4u);
    const uint16_t port = PortLibreBoucleLocale(SOCK_STREAM);
    Parametres->SetPortTcp(QString::number(port)); // saves the section
    // A new object is needed here: the old one would still have its values in memory even if
    // saving had dropped the nodes.
    relire();
    EXPECT_EQ(Parametres->GetBudgetCorpsMo(), 1u) << "kept by the program's own save";
    EXPECT_EQ(Parametres->GetMaxConnexionsParAdresse(), 4u);

    ASSERT_EQ(Demarrer(port), port);
    const std::string fichier = Dossier.filePath(u"corps.xml"_s).toStdString();
    // Writes 2,097,152 bytes, over the budget of 1,048,576 and under the cap of 10,485,760, so the
    // budget alone can refuse them. The unnamed stream is closed at the end of this statement, so
    // curl finds the file complete.
    std::ofstream(fichier, std::ios::binary) << std::string(2 * 1024 * 1024, 'x');
    // The empty Expect header stops curl from announcing a large body and waiting for a go-ahead,
    // so the body is sent at once; the @ makes it read that body from the file.
    const TypeSortieCurl r = Curl(
        {"-o", "/dev/null", "-w", "%{http_code}", "-H", "Expect:", "--data-binary", "@" + fichier, Url(port, "/")});
    EXPECT_EQ(r.Sortie, "503") << r.Erreurs;
}
