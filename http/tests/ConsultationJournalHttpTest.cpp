// The journal page "log.html" and the file handlers, over exchanges made by hand: the list and
// its links, the actions and the state they save, a journal's files served and deleted, who may
// see the page, and the published and translations files with their cache headers.

#include "http/JournalHttp.h"
#include "http/ListeJournauxHttp.h"
#include "http/TraitementRequeteFichierHttp.h"
#include "http/UtilitaireConnexionHttp.h"
#include "http/tests/EchangeEssai.h"
#include "http/tests/SiteWebEssai.h"
#include "platform/stream/Stream.h"
#include "serialisation/XMLUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;
using namespace orv::essai;

namespace {

// Handlers answer either with a stream or with a text, and this gives the body in both cases. The
// stream is rewound before reading, since its position after the handler is not known, and its
// bytes are read as UTF-8.
QString CorpsReponse(IConnexionHttp& AEchange)
{
    TStream* flux = AEchange.GetFluxReponse();
    if (!flux)
        return AEchange.GetTexteReponse();
    QByteArray octets(flux->GetSize(), Qt::Uninitialized);
    flux->SetPosition(0);
    flux->ReadBuffer(octets.data(), octets.size());
    return QString::fromUtf8(octets);
}

// AParametres carries its own "?", so an empty text asks for the page itself.
std::string CibleJournal(const std::string& AParametres)
{
    return "/ov/administration/controleur/log.html" + AParametres;
}

// Gives each test three journals over a temporary folder: one without a saved state, one saved
// under TRACES_ICS, and one closed to administration. Requests go through Servir, and the tests
// then look at the journals, the disk and the saved element.
class ConsultationJournalHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        // The folder is new, so p.xcfg does not exist yet and loading starts without a saved
        // element for any journal.
        Persistance = CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(QStringLiteral("p.xcfg")),
                                                                 Ref<IRecuperateurConfiguration>());
        Persistance->Charger();
        Traces.reset(
            Creer<TTraceHttpCommun>(u"Console_Traces"_s, Dossier.filePath(u"Traces/.txt"_s), true, 5, true, QString()));
        Ics.reset(Creer<TTraceHttpICS>(u"Console_TracesICS"_s, Dossier.filePath(u"TracesICS/.txt"_s), true, 5, true,
                                       QString()));
        // The false among its arguments sets this journal apart from the two others, which pass
        // true there; the tests expect it to refuse switching and deleting.
        Fige.reset(Creer<TTraceHttpCommun>(u"Console_Evenements"_s, Dossier.filePath(u"Evenements/.log"_s), true, 5,
                                           false, QString()));
        Liste = std::make_unique<TListeJournauxHttp>(Persistance);
        // The second argument names the element that keeps the journal's state. An empty one means
        // that its state is not saved.
        Liste->AjouterJournal(Ref<IAdministrationJournal>(Traces.get()), QString());
        Liste->AjouterJournal(Ref<IAdministrationJournal>(Ics.get()), u"TRACES_ICS"_s);
        Liste->AjouterJournal(Ref<IAdministrationJournal>(Fige.get()), QString());
        Page = std::make_unique<TTraitementRequeteConsultationJournalHttp>(Liste.get());
        // The folder of the ICS traces gets no file, so one test can ask for a journal with
        // nothing to list. File names are the date followed by the extension given to the journal.
        for (const char* f : {"Traces/2013-05-02.txt", "Traces/2013-05-03.txt", "Evenements/2013-05-02.log"}) {
            const QString chemin = Dossier.filePath(QString::fromLatin1(f));
            QDir().mkpath(QFileInfo(chemin).absolutePath());
            QFile fichier(chemin);
            ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
            fichier.write("ligne é\n");
        }
    }

    // The defaults describe a request that the page accepts, a loopback client with a loopback
    // Host, so a test names just what it changes.
    Ref<TEchangeConnexionHttp> Servir(const std::string& AParametres,
                                      TypeExtremiteHttp AClient = {"127.0.0.1", 50000, true},
                                      std::vector<TypeEnteteHttp> AEntetes = {{"Host", "127.0.0.1:8080"}})
    {
        TypeRequeteEssai requete;
        requete.Cible = CibleJournal(AParametres);
        requete.Client = AClient;
        requete.Entetes = std::move(AEntetes);
        auto echange = EchangeEssai(requete);
        // Set beforehand so that 200 afterwards means the handler raised no objection. The call
        // that follows includes the access check, not just the composition.
        echange->SetStatut(200);
        Page->VerifierEtComposerReponse(*echange);
        return echange;
    }

    // An action as the page's own link sends it.
    std::string AvecJeton(const std::string& AParametres) const
    {
        // The token is appended with "&", so AParametres must already hold a "?" and at least one
        // parameter.
        return AParametres + "&t=" + Page->Jeton().toStdString();
    }

    // Sums up the saved state as VERSION|ACTIF: "1|1" for an active journal, "1|-" when ACTIF is
    // missing, and "(absent)" when the element was not written at all.
    QString ElementSauve()
    {
        TNoeudXml racine;
        Persistance->GetRacine(racine);
        TNoeudXml element;
        SelectionnerNoeud(racine, u"TRACES_ICS"_s, element);
        if (!element)
            return u"(absent)"_s;
        return element.Attribut(u"VERSION"_s) + u'|' + GetValeurNoeud(element, u"ACTIF"_s, u"-"_s);
    }

    // Members are destroyed in reverse order: the page goes before the list it points to, the list
    // before the journals, and the folder last, once nothing uses its files. Moving a declaration
    // changes that order.
    QTemporaryDir Dossier;
    Ref<TPersistanceParametresApplicatif> Persistance;
    TObjetPossede<TTraceHttpCommun> Traces;
    TObjetPossede<TTraceHttpICS> Ics;
    TObjetPossede<TTraceHttpCommun> Fige;
    std::unique_ptr<TListeJournauxHttp> Liste;
    std::unique_ptr<TTraitementRequeteConsultationJournalHttp> Page;
};

// The whole page is compared, which also fixes the order: Console_Evenements comes first although
// it was added last. The closed journal has no switching link, and the two others offer the action
// opposite to their state.
TEST_F(ConsultationJournalHttp, TheListShowsEachJournalByNameWithItsStateAndLinks)
{
    Traces->SetActif(true);
    auto echange = Servir("");
    EXPECT_EQ(echange->GetStatut(), 200);
    const QString url = u"/ov/administration/controleur/log.html"_s;
    const QString t = u"&t="_s + Page->Jeton();
    EXPECT_EQ(CorpsReponse(*echange),
              u"<B>Journaux disponibles : </B><BR>"_s + u"- <a href="_s + url +
                  u"?n=Console_Evenements><B>Console_Evenements</B></a> - Le journal est désactivé.<BR>"_s +
                  u"- <a href="_s + url + u"?n=Console_Traces><B>Console_Traces</B></a> - Le journal est activé. "_s +
                  u"Cliquez <a href="_s + url + u"?n=Console_Traces&a=desactiver"_s + t +
                  u">ici</a> pour le désactiver.<BR>"_s + u"- <a href="_s + url +
                  u"?n=Console_TracesICS><B>Console_TracesICS</B></a> - Le journal est "_s +
                  u"désactivé. Cliquez <a href="_s + url + u"?n=Console_TracesICS&a=activer"_s + t +
                  u">ici</a> pour l'activer.<BR>"_s);

    // A handler without a list must still answer. ComposerReponse is called directly here, so the
    // access check plays no part in this case.
    TTraitementRequeteConsultationJournalHttp vide(nullptr);
    auto sansJournal = EchangeEssai({});
    vide.ComposerReponse(*sansJournal);
    EXPECT_EQ(CorpsReponse(*sansJournal), u"Aucun journaux trouvé"_s);
}

// Follows the saved state through the file: switched on, read back by a second list, then switched
// off.
TEST_F(ConsultationJournalHttp, SwitchingTheSavedJournalKeepsItsStateInTheParameterFile)
{
    auto active = Servir(AvecJeton("?n=Console_TracesICS&a=activer"));
    EXPECT_TRUE(Ics->GetActif());
    EXPECT_EQ(ElementSauve(), u"1|1"_s);
    EXPECT_TRUE(CorpsReponse(*active).startsWith(u"<B>Journaux disponibles"_s)) << "the list comes back";

    // A new list over the saved file takes the state back.
    auto relu =
        CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(u"p.xcfg"_s), Ref<IRecuperateurConfiguration>());
    relu->Charger();
    // Switched off by hand first, so that finding it active after AjouterJournal can come just
    // from the saved file.
    Ics->SetActif(false);
    TListeJournauxHttp autre(relu);
    autre.AjouterJournal(Ref<IAdministrationJournal>(Ics.get()), u"TRACES_ICS"_s);
    EXPECT_TRUE(Ics->GetActif());

    Servir(AvecJeton("?n=Console_TracesICS&a=desactiver"));
    EXPECT_FALSE(Ics->GetActif());
    EXPECT_EQ(ElementSauve(), u"1|-"_s) << "an inactive journal is saved without ACTIF";

    // A journal without a save element changes state and writes nothing.
    Servir(AvecJeton("?n=Console_Traces&a=activer"));
    EXPECT_TRUE(Traces->GetActif());
    EXPECT_EQ(ElementSauve(), u"1|-"_s);
}

// Read links carry the date alone, while delete links carry the action and the token as well.
// Files appear by ascending date, without their extension.
TEST_F(ConsultationJournalHttp, AJournalsFilesAreListedServedAndDeleted)
{
    auto liste = Servir("?n=Console_Traces");
    const QString url = u"/ov/administration/controleur/log.html"_s;
    const QString t = u"&t="_s + Page->Jeton();
    EXPECT_EQ(CorpsReponse(*liste),
              u"Journal : <B>Console_Traces</B><BR>"_s + u"- <a href="_s + url +
                  u"?n=Console_Traces&d=2013-05-02>log du 2013-05-02</a> (<a href="_s + url +
                  u"?n=Console_Traces&a=effacer&d=2013-05-02"_s + t + u">effacer</a> ce log)<BR>"_s + u"- <a href="_s +
                  url + u"?n=Console_Traces&d=2013-05-03>log du 2013-05-03</a> (<a href="_s + url +
                  u"?n=Console_Traces&a=effacer&d=2013-05-03"_s + t + u">effacer</a> ce log)<BR>"_s +
                  u"<BR><a href="_s + url + u">Revenir aux journaux</a>"_s);

    auto fichier = Servir("?n=Console_Traces&d=2013-05-02");
    EXPECT_EQ(fichier->GetStatut(), 200);
    EXPECT_EQ(CorpsReponse(*fichier), u"ligne é\n"_s);
    EXPECT_EQ(fichier->GetTypeContenu(), u"text/plain"_s);
    EXPECT_EQ(fichier->GetCharset(), u"UTF-8"_s);

    // Deleting answers with the journal's own list, already without the removed file, so the user
    // stays on the same page.
    auto efface = Servir(AvecJeton("?n=Console_Traces&a=effacer&d=2013-05-02"));
    EXPECT_FALSE(QFile::exists(Dossier.filePath(u"Traces/2013-05-02.txt"_s)));
    EXPECT_TRUE(CorpsReponse(*efface).startsWith(u"Journal : <B>Console_Traces</B><BR>"_s));
    EXPECT_FALSE(CorpsReponse(*efface).contains(u"2013-05-02"_s));

    // Its folder received no file in SetUp, so the page says so instead of showing an empty list.
    EXPECT_TRUE(CorpsReponse(*Servir("?n=Console_TracesICS")).contains(u"Aucun fichier trouvé"_s));
}

// Both actions are sent with a valid token, so the refusal comes from the journal and not from the
// token check. The file stays readable, and its line ends right after the link, with no delete
// link behind it.
TEST_F(ConsultationJournalHttp, AJournalClosedToAdministrationIsOnlyShown)
{
    Servir(AvecJeton("?n=Console_Evenements&a=activer"));
    EXPECT_FALSE(Fige->GetActif());
    auto efface = Servir(AvecJeton("?n=Console_Evenements&a=effacer&d=2013-05-02"));
    EXPECT_TRUE(QFile::exists(Dossier.filePath(u"Evenements/2013-05-02.log"_s)));
    const QString corps = CorpsReponse(*efface);
    EXPECT_TRUE(corps.contains(u"log du 2013-05-02</a><BR>"_s)) << corps.toStdString();
    EXPECT_FALSE(corps.contains(u"effacer"_s));
}

// Another site can make the administrator's browser follow a link to the page, but cannot read
// the page: an action without the token of the page this handler served changes nothing.
TEST_F(ConsultationJournalHttp, AnActionWithoutThePagesTokenIsRefusedAndChangesNothing)
{
    const std::string jeton = Page->Jeton().toStdString();
    EXPECT_EQ(jeton.size(), 32u);
    // The second handler works on the same list, so the tokens differ by handler and do not derive
    // from the journals.
    EXPECT_NE(TTraitementRequeteConsultationJournalHttp(Liste.get()).Jeton(), Page->Jeton())
        << "each server run draws its own";
    // Hexadecimal digits in lower case: the same token in upper case is another one.
    std::string majuscules = Page->Jeton().toUpper().toStdString();
    // A token made of digits alone equals its own upper case. Its first character is then replaced
    // by a letter outside the hexadecimal digits, so that the variant is still a wrong token.
    if (majuscules == jeton)
        majuscules[0] = 'x';
    const std::string autre = TTraitementRequeteConsultationJournalHttp(Liste.get()).Jeton().toStdString();

    // Six wrong tokens: none, an empty one, another handler's, the upper-case one, one cut to 31
    // characters and one lengthened to 33. The last two show that neither a prefix nor an
    // extension is accepted.
    for (const std::string& suffixe : {std::string(), std::string("&t="), "&t=" + autre, "&t=" + majuscules,
                                       "&t=" + jeton.substr(0, 31), "&t=" + jeton + "0"}) {
        for (const char* action : {"?n=Console_TracesICS&a=activer", "?n=Console_Traces&a=desactiver",
                                   "?n=Console_Traces&a=effacer&d=2013-05-02"}) {
            // Each journal is put in the state opposite to what its action would produce, on each
            // turn, so a single accepted action becomes visible.
            Ics->SetActif(false);
            Traces->SetActif(true);
            auto echange = Servir(action + suffixe);
            EXPECT_EQ(echange->GetStatut(), 403) << action << suffixe;
            EXPECT_TRUE(CorpsReponse(*echange).contains(u"Action refusée"_s)) << action << suffixe;
            EXPECT_FALSE(Ics->GetActif()) << action << suffixe;
            EXPECT_TRUE(Traces->GetActif()) << action << suffixe;
            EXPECT_TRUE(QFile::exists(Dossier.filePath(u"Traces/2013-05-02.txt"_s))) << action << suffixe;
            // No refused action may create the saved element, which has not been written at this
            // point of the test.
            EXPECT_EQ(ElementSauve(), u"(absent)"_s) << action << suffixe;
        }
    }

    // Reading needs no token: the list and the files stay plain links.
    EXPECT_EQ(Servir("")->GetStatut(), 200);
    EXPECT_EQ(Servir("?n=Console_Traces&d=2013-05-02")->GetStatut(), 200);
    // The link the page served does the action.
    EXPECT_EQ(Servir(AvecJeton("?n=Console_TracesICS&a=activer"))->GetStatut(), 200);
    // Shows that the earlier refusals came from the token: the same action with the right one
    // takes effect.
    EXPECT_TRUE(Ics->GetActif());
}

TEST_F(ConsultationJournalHttp, RequestsItCannotServeGetTheirStatus)
{
    // A file name the journal does not list never reaches the disk, whatever it holds.
    QFile dehors(Dossier.filePath(u"secret.txt"_s));
    // The file lies beside the Traces folder and ends in ".txt" like that journal's files, so
    // "../secret" would lead to it if the handler built a path from the parameter.
    ASSERT_TRUE(dehors.open(QIODevice::WriteOnly));
    dehors.write("secret");
    dehors.close();
    struct Cas
    {
        const char* Parametres;
        int Statut;
    };
    // Kept in a variable because the table stores a bare pointer to its characters, which must
    // last through the loop.
    const std::string effacerDehors = AvecJeton("?n=Console_Traces&a=effacer&d=../secret");
    // An unknown action gives 406; an unknown journal or an unlisted date gives 404. The
    // percent-encoded rows check that decoding does not open another way. Deleting an unlisted
    // name answers 200, and the checks after the loop show that nothing was removed.
    for (const Cas& c :
         {Cas{"?n=Console_Traces&a=xyz", 406}, Cas{"?n=Inconnu", 404}, Cas{"?n=Console_Traces&d=2013-06-01", 404},
          Cas{"?n=Console_Traces&d=../secret", 404}, Cas{"?n=Console_Traces&d=..%2Fsecret", 404},
          Cas{"?n=Console_Traces&d=%2E%2E/secret", 404}, Cas{effacerDehors.c_str(), 200}}) {
        auto echange = Servir(c.Parametres);
        EXPECT_EQ(echange->GetStatut(), c.Statut) << c.Parametres;
        // The condition leaves out the row that answers 200 and applies to the error answers,
        // whose text must not contain the word.
        EXPECT_FALSE(CorpsReponse(*echange).contains(u"secret"_s) && c.Statut != 200) << c.Parametres;
    }
    EXPECT_TRUE(QFile::exists(Dossier.filePath(u"secret.txt"_s)));
    EXPECT_TRUE(QFile::exists(Dossier.filePath(u"Traces/2013-05-03.txt"_s)));
}

// Two conditions must hold together: the connection comes from a loopback address and the Host
// header names the loopback.
TEST_F(ConsultationJournalHttp, OnlyTheMachinesOwnClientsByALoopbackNameSeeThePage)
{
    struct Cas
    {
        const char* Nom;
        TypeExtremiteHttp Client;
        std::vector<TypeEnteteHttp> Entetes;
        int Statut;
    };
    const Cas cas[] = {
        {"IPv4 loopback", {"127.0.0.1", 1, true}, {{"Host", "127.0.0.1:8080"}}, 200},
        {"IPv6 loopback", {"::1", 1, false}, {{"Host", "[::1]:8080"}}, 200},
        {"localhost", {"127.0.0.1", 1, true}, {{"Host", "LocalHost"}}, 200},
        {"other machine", {"192.0.2.7", 1, true}, {{"Host", "127.0.0.1:8080"}}, 403},
        {"forged forwarding", {"192.0.2.7", 1, true}, {{"Host", "localhost"}, {"X-Forwarded-For", "127.0.0.1"}}, 403},
        {"foreign name (rebinding)", {"127.0.0.1", 1, true}, {{"Host", "evil.example:8080"}}, 403},
        {"no host", {"127.0.0.1", 1, true}, {}, 403},
    };
    for (const Cas& c : cas) {
        auto echange = Servir("", c.Client, c.Entetes);
        EXPECT_EQ(echange->GetStatut(), c.Statut) << c.Nom;
    }
}

// ---- files

TEST(TraitementRequeteFichierHttp, AUrlGivesItsNameSpaceAndCrc)
{
    struct Cas
    {
        QString Url, Nom;
        int32_t Espace;
        QString Crc;
    };
    for (const Cas& c :
         {Cas{u"/E_3_C_77/js/app.js"_s, u"js\\app.js"_s, 3, u"77"_s}, Cas{u"/js/app.js"_s, u"js\\app.js"_s, 0, u"0"_s},
          Cas{u"/E_5/a.css"_s, u"a.css"_s, 5, u"0"_s}, Cas{u"/E_x_C_1/a.css"_s, u"E_x_C_1\\a.css"_s, 0, u"0"_s},
          Cas{u"/e_3_C_7/a.css"_s, u"e_3_C_7\\a.css"_s, 0, u"0"_s}}) {
        QString nom, crc;
        // Starts outside the expected values, so a row expecting 0 proves that the call wrote it.
        int32_t espace = -1;
        TTraitementRequeteFichierHttp::DecomposerUrl(c.Url, nom, espace, crc);
        EXPECT_EQ(nom, c.Nom) << c.Url.toStdString();
        EXPECT_EQ(espace, c.Espace) << c.Url.toStdString();
        EXPECT_EQ(crc, c.Crc) << c.Url.toStdString();
    }
}

// The filter wants the full form, with space and CRC, at the very start of the URL, and the file
// name in exact case.
TEST(TraitementRequeteFichierHttp, TheTranslationsFilterTakesOnlyASpacesScript)
{
    TFiltreRequeteFichierTraduction filtre;
    EXPECT_TRUE(filtre.EstConcernePar(u"/E_1_C_AB/traductions.js"_s));
    EXPECT_FALSE(filtre.EstConcernePar(u"/E_1/traductions.js"_s));
    EXPECT_FALSE(filtre.EstConcernePar(u"/E_1_C_AB/Traductions.js"_s));
    EXPECT_FALSE(filtre.EstConcernePar(u"/x/E_1_C_AB/traductions.js"_s));
}

// A site with a style sheet and a picture, both "contenu".
struct SiteFichiersEssai
{
    // The two files have the same content, so the CRC of the first serves for both. They must
    // exist before the declaration that quotes this CRC, and the declaration must be complete
    // before Creer reads it.
    SiteFichiersEssai()
    {
        const QString crc = Site.Fichier(u"css\\a.css"_s, "contenu");
        Site.Fichier(u"img\\b.png"_s, "contenu");
        Site.Declarer(u"<espace valeur=\"3\">E3</espace>"_s,
                      u"<fichier espace=\"E3\" commande=\"numeroter\"><nom CRC=\""_s + crc +
                          u"\">css\\a.css</nom><nom CRC=\""_s + crc + u"\">img\\b.png</nom></fichier>"_s);
        Declaration = Site.Creer();
        Crc = crc.toStdString();
    }
    TypeSiteWebEssai Site;
    std::unique_ptr<TDeclarationFichiersHttp> Declaration;
    std::string Crc;
};

// AChemin is what follows the controller's address. As in the journal tests, the status starts at
// 200 and the handler changes it when it refuses or finds the client's copy current.
Ref<TEchangeConnexionHttp> ServirFichier(TTraitementRequeteHttp& ATraitement, const std::string& AChemin,
                                         std::vector<TypeEnteteHttp> AEntetes = {})
{
    TypeRequeteEssai requete;
    requete.Cible = "/ov/administration/controleur" + AChemin;
    requete.Entetes = std::move(AEntetes);
    auto echange = EchangeEssai(requete);
    echange->SetStatut(200);
    ATraitement.VerifierEtComposerReponse(*echange);
    return echange;
}

TEST(TraitementRequeteFichierHttp, PublishedFilesCarryTheirCacheHeadersAndAnswer304WhenCurrent)
{
    SiteFichiersEssai site;
    TTraitementRequeteFichierHttpPublie publie(site.Declaration.get());
    // A fixed date makes the expected header values independent of the day on which the test runs.
    const TDateTime dateProgramme = EncodeDateTime(2026, 1, 2, 3, 4, 5, 0);
    publie.SetDateApplication(dateProgramme);

    auto css = ServirFichier(publie, "/E_3_C_" + site.Crc + "/css/a.css");
    EXPECT_EQ(css->GetStatut(), 200);
    EXPECT_EQ(CorpsReponse(*css), u"contenu"_s);
    EXPECT_EQ(css->GetVary(), u"Accept-Encoding"_s);
    EXPECT_EQ(css->GetSuivi().NomAppel, u"css\\a.css"_s);
    auto reponseCss = css->PreparerReponse();
    // Gives the first header of that name, or a marker that keeps a missing header distinct from
    // an empty one. Names are compared exactly.
    auto entete = [](const TReponseHttpEcouteur& R, const std::string& N) {
        for (const auto& e : R.Entetes)
            if (e.Nom == N)
                return e.Valeur;
        return std::string("(absent)");
    };
    // TDateTime counts in days, so adding 365 sets the expiry a year after the application's date.
    // The style sheet gets this header; the picture relies on its ETag instead.
    EXPECT_EQ(entete(reponseCss, "Expires"),
              TUtilitaireConnexionHttp::RFC1123_Date(TDateTime(double(dateProgramme) + 365)).toStdString());
    EXPECT_EQ(entete(reponseCss, "Pragma"), "(absent)");

    auto png = ServirFichier(publie, "/E_3_C_" + site.Crc + "/img/b.png");
    // The tag is the declared CRC between double quotes; the quotes are part of the header's
    // value.
    EXPECT_EQ(png->GetETag(), QString::fromStdString('"' + site.Crc + '"'));
    EXPECT_EQ(entete(png->PreparerReponse(), "Expires"), "(absent)");

    const std::string imsProgramme = TUtilitaireConnexionHttp::RFC1123_Date(dateProgramme).toStdString();
    // Both conditions match here and the answer is 304. The next request keeps the same date but
    // sends another tag and gets the file again, so a matching date alone is not enough.
    auto courant = ServirFichier(publie, "/E_3_C_" + site.Crc + "/img/b.png",
                                 {{"If-None-Match", '"' + site.Crc + '"'}, {"If-Modified-Since", imsProgramme}});
    EXPECT_EQ(courant->GetStatut(), 304);
    auto change = ServirFichier(publie, "/E_3_C_" + site.Crc + "/img/b.png",
                                {{"If-None-Match", "\"C0\""}, {"If-Modified-Since", imsProgramme}});
    EXPECT_EQ(change->GetStatut(), 200);

    // A file that is not declared gives 404, and so do handlers built without a declaration or
    // without translations.
    EXPECT_EQ(ServirFichier(publie, "/E_3_C_1/css/autre.css")->GetStatut(), 404);
    TTraitementRequeteFichierHttpPublie sansDeclaration(nullptr);
    EXPECT_EQ(ServirFichier(sansDeclaration, "/favicon.ico")->GetStatut(), 404);
    TTraitementRequeteFichierTraduction sansTraductions(nullptr);
    EXPECT_EQ(ServirFichier(sansTraductions, "/E_1_C_AB/traductions.js")->GetStatut(), 404);
}

// The small manager replaces the page's content and the test for spaces, so nothing but the CRC
// and the choice of space is under test.
TEST(TraitementRequeteFichierHttp, TranslationsAreServedForTheCurrentCrcOnly)
{
    class Traductions : public TGestionnaireTraductionHttp
    {
    public:
        Traductions() : TGestionnaireTraductionHttp(nullptr) {}

    protected:
        // Space 1 alone has translations, which lets the last request ask for a space that has
        // none.
        bool EspaceAvecTraductions(int AEspace) override { return AEspace == 1; }
        void ComposerPage(int) override { FPage = u"var t={};"_s; }
    } traductions;
    // The CRC is taken from the manager itself, and an empty one would make the URL below
    // meaningless, hence the assertion.
    const std::string crc = traductions.GetCRC32(1).toStdString();
    ASSERT_FALSE(crc.empty());
    TTraitementRequeteFichierTraduction traitement(&traductions);
    auto courant = ServirFichier(traitement, "/E_1_C_" + crc + "/traductions.js");
    EXPECT_EQ(courant->GetStatut(), 200);
    EXPECT_EQ(courant->GetTexteReponse(), u"var t={};"_s);
    EXPECT_EQ(ServirFichier(traitement, "/E_1_C_AA/traductions.js")->GetStatut(), 404);
    // The CRC in this URL is empty, so a space without translations must not count as current just
    // because it has no CRC to compare.
    EXPECT_EQ(ServirFichier(traitement, "/E_2_C_/traductions.js")->GetStatut(), 404) << "a space without translations";
}

TEST(TraitementRequeteFichierHttp, TheDiskHandlerServesItsRootOnly)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(QDir(dossier.path()).mkpath(u"racine/sous"_s));
    for (const char* f : {"racine/sous/a.txt", "secret.txt"}) {
        QFile fichier(dossier.filePath(QString::fromLatin1(f)));
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write("x");
    }
    // A link placed inside the root that leads to the file outside it: its path looks acceptable,
    // and just following the link reveals the real place.
    ASSERT_TRUE(QFile::link(dossier.filePath(u"secret.txt"_s), dossier.filePath(u"racine/lien.txt"_s)));
    TTraitementRequeteHttpFichier traitement;
    // Asked before SetRacine, for a file that does exist under the future root, so the 404 comes
    // from the missing root.
    EXPECT_EQ(ServirFichier(traitement, "/sous/a.txt")->GetStatut(), 404) << "no root: nothing";
    traitement.SetRacine(dossier.filePath(u"racine"_s));
    auto servi = ServirFichier(traitement, "/sous/a.txt");
    EXPECT_EQ(servi->GetStatut(), 200);
    EXPECT_EQ(servi->GetTypeContenu(), u"text/plain"_s);
    // Covers climbing from the root, climbing from a subfolder, encoded dots, the link, and
    // finally a folder, which is not served as a file.
    for (const char* chemin :
         {"/../secret.txt", "/sous/../../secret.txt", "/%2E%2E/secret.txt", "/lien.txt", "/sous"}) {
        EXPECT_EQ(ServirFichier(traitement, chemin)->GetStatut(), 404) << chemin;
    }
    // One day ahead of now, so the file just written cannot be newer and the answer is 304.
    const std::string futur = TUtilitaireConnexionHttp::RFC1123_Date(TDateTime(double(Now()) + 1)).toStdString();
    EXPECT_EQ(ServirFichier(traitement, "/sous/a.txt", {{"If-Modified-Since", futur}})->GetStatut(), 304);
    // An unreadable date counts as no condition: the file is sent in full instead of the request
    // failing.
    EXPECT_EQ(ServirFichier(traitement, "/sous/a.txt", {{"If-Modified-Since", "pas une date"}})->GetStatut(), 200);
}

} // namespace
