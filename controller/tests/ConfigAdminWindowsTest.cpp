// The configuration tool's request as a "CAW1" text and what the tool's mode does with it: what
// reads back, what is refused, and the requests the service actions and the folder rights make.

#include "controller/ConfigAdminWindows.h"
#include "controller/ApplicationOV.h"
#include "controller/CreationApplication.h"
#include "controller/tests/MessagesFactices.h"
#include "controller/tests/ParametresServiceEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

using GenreCAW = TypeGenreActionServiceWindows;

// Runs the action and returns the text of the Exception it throws, so that a refusal can be
// compared with its expected message in one EXPECT_EQ. An exception of an unrelated type is not
// caught here and fails the calling test.
QString MessageConfigAdmin(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        return e.Message();
    }
    // Returned when nothing was thrown. It matches no expected message, so a malformed text that
    // was accepted makes the comparison fail.
    return u"<rien>"_s;
}

// The sixteen fields of a request with the given middle fields.
QString TexteCAW1(const QString& ASilencieux, const QString& AAffichages, const QString& AAction = u"GASW_Aucune"_s)
{
    // Every field ends with its own ";", the last included: the tag, the silent mode, the display
    // set, "Titre", three empty fields, the action and eight empty ones make sixteen. Adding or
    // removing one ";" changes the field count, which the refusal cases below rely on.
    return u"CAW1;"_s + ASilencieux + u";"_s + AAffichages + u";Titre;;;;"_s + AAction + u";;;;;;;;;"_s;
}

TEST(ParamConfigAdminWindows, RecordsReadBackAsWrittenEscapesIncluded)
{
    TypeParamConfigAdminWindows complet;
    complet.ModeSilencieux = true;
    complet.Affichages = cawServeurHttp | cawServices;
    // Separator and escape character together inside a value: written unescaped, this ";" would
    // cut the title in two and shift the fields after it.
    complet.Titre = u"Titre; avec \\ et ;"_s;
    complet.DossierConfig = u"/var/lib/orventa\\;x"_s;
    complet.UrlAReserver = u"https://+:443/orventa/"_s;
    complet.FiltreReservations = u"/orventa/"_s;
    // The list is itself packed into one field, so its items need escaping inside an already
    // escaped text. The empty last item checks that the list keeps its three items and does not
    // drop the one with nothing in it.
    complet.ServiceWindows = {GenreCAW::GASW_Creation,
                              u"Contrôleur"_s,
                              u"orventa-controleur"_s,
                              u"Titre"_s,
                              u"Desc;ription"_s,
                              u"-Port 8081"_s,
                              u"Groupe"_s,
                              u"critère"_s,
                              {u"a;b"_s, u"c\\d"_s, QString()}};
    // The default values must survive the trip too: here the empty fields must read back as empty
    // and not be skipped.
    TypeParamConfigAdminWindows vide;
    for (const TypeParamConfigAdminWindows& p : {complet, vide}) {
        const QString texte(p);
        EXPECT_TRUE(texte.startsWith(u"CAW1;"_s)) << texte.toStdString();
        EXPECT_EQ(TypeParamConfigAdminWindows::DepuisTexte(texte), p) << texte.toStdString();
    }
    // Fixes the written form, which a round trip alone would not notice changing: true is written
    // as -1 and the display set as two digits, here 05 for the HTTP server and services flags
    // together.
    EXPECT_TRUE(QString(complet).startsWith(u"CAW1;-1;05;"_s));
    EXPECT_TRUE(QString(vide).startsWith(u"CAW1;0;00;"_s));
}

TEST(ParamConfigAdminWindows, MalformedTextsAreRefusedWithTheirMessage)
{
    // Removing the final ";" takes away the sixteenth field, the last empty one. What is left
    // still ends with a ";", so the text is well terminated and only its count of fields, fifteen,
    // is wrong.
    const QString quinze = TexteCAW1(u"0"_s, u"01"_s).chopped(1);
    // Two kinds of fault have to stay apart. A complete extra field, "x;", gives a seventeenth
    // field and an incorrect parameter, while a lone "x" or a lone "\" after the last ";" is an
    // unfinished field and gives the truncated text message. The tag and the action names are
    // case-sensitive, and a display set of 08 is refused, where the next test accepts 07. A bad
    // boolean has a message of its own that quotes the value.
    struct Cas
    {
        QString Texte;
        QString Message;
    } const cas[] = {
        {quinze.left(quinze.lastIndexOf(u';') + 1), u"Paramètre incorrect"_s},
        {TexteCAW1(u"0"_s, u"01"_s) + u"x;"_s, u"Paramètre incorrect"_s},
        {TexteCAW1(u"0"_s, u"01"_s).replace(0, 4, u"caw1"_s), u"Paramètre incorrect"_s},
        {TexteCAW1(u"0"_s, u"08"_s), u"Paramètre incorrect"_s},
        {TexteCAW1(u"0"_s, u"zz"_s), u"Paramètre incorrect"_s},
        {TexteCAW1(u"0"_s, u"01"_s, u"GASW_Reinstallation"_s), u"Paramètre incorrect"_s},
        {TexteCAW1(u"0"_s, u"01"_s, u"gasw_creation"_s), u"Paramètre incorrect"_s},
        {TexteCAW1(u"peut-être"_s, u"01"_s), u"'peut-être' n'est pas une valeur booléenne"_s},
        {TexteCAW1(u"0"_s, u"01"_s) + u"x"_s, u"Chaîne de caractères tronquée"_s},
        {TexteCAW1(u"0"_s, u"01"_s) + u"\\"_s, u"Chaîne de caractères tronquée"_s},
    };
    for (const Cas& c : cas) {
        // The parsed value is dropped on purpose; only the exception's message counts. The text is
        // printed on failure because all the rows share this one check.
        EXPECT_EQ(MessageConfigAdmin([&] { TypeParamConfigAdminWindows::DepuisTexte(c.Texte); }), c.Message)
            << c.Texte.toStdString();
    }
}

TEST(ParamConfigAdminWindows, BooleansAndDisplaySetsThatAreAccepted)
{
    // Reading is wider than writing. Any of -1, 2 or TRUE gives true although only -1 is written,
    // the words are taken in either case, and a set may lack its leading zero: "7" and "07" both
    // give 7.
    struct Cas
    {
        const char16_t* Silencieux;
        const char16_t* Affichages;
        bool ModeSilencieux;
        uint8_t Attendu;
    } const cas[] = {
        {u"-1", u"07", true, 7},   {u"0", u"00", false, 0},     {u"2", u"7", true, 7},
        {u"TRUE", u"02", true, 2}, {u"false", u"04", false, 4},
    };
    for (const Cas& c : cas) {
        const auto p = TypeParamConfigAdminWindows::DepuisTexte(
            TexteCAW1(QString::fromUtf16(c.Silencieux), QString::fromUtf16(c.Affichages)));
        EXPECT_EQ(p.ModeSilencieux, c.ModeSilencieux);
        EXPECT_EQ(p.Affichages, c.Attendu);
    }
}

TEST(ParamConfigAdminWindows, ServiceActionsTakeTheServiceSettingsInOrder)
{
    const Ref<TParametresServiceEssai> parametres =
        CreerRef<TParametresServiceEssai>(u"-Port 8081"_s, u"Groupe"_s, QStringList{u"network-online.target"_s});
    // The expected record is filled by position, so two settings swapped by the function under
    // test would show up as a difference. The criterion stays empty, because a creation names one
    // precise service.
    const TypeParamGestionServiceWindows attendu{GenreCAW::GASW_Creation,
                                                 u"ORVENTA"_s,
                                                 u"orventa-controleur"_s,
                                                 u"Contrôleur ORVENTA"_s,
                                                 u"Le contrôleur"_s,
                                                 u"-Port 8081"_s,
                                                 u"Groupe"_s,
                                                 QString(),
                                                 {u"network-online.target"_s}};
    const TypeParamConfigAdminWindows creation = ParamCreationServiceWindows(*parametres, u"ORVENTA"_s, true);
    EXPECT_EQ(creation.ServiceWindows, attendu);
    // Comes from the last argument, true. The empty display set checked next goes with it: the
    // request carries an action and asks for no page of the tool.
    EXPECT_TRUE(creation.ModeSilencieux);
    EXPECT_EQ(creation.Affichages, 0);
    EXPECT_EQ(creation.Titre, u"Gestion des services système"_s);

    // A removal carries the same settings as the creation and differs by its action alone, so the
    // expected record is copied and one field changed.
    TypeParamGestionServiceWindows suppression = attendu;
    suppression.Action = GenreCAW::GASW_Suppression;
    EXPECT_EQ(ParamSuppressionServiceWindows(*parametres, u"ORVENTA"_s, false).ServiceWindows, suppression);

    // The removal of all the services works by title criterion: the text goes into CritereTitre
    // and the identifier stays empty, so no single service is singled out.
    const TypeParamConfigAdminWindows tous = ParamSuppressionServicesWindowsTramontis(u"Contrôleur"_s);
    EXPECT_EQ(tous.ServiceWindows.Action, GenreCAW::GASW_SuppressionServicesWindowsTramontis);
    EXPECT_EQ(tous.ServiceWindows.CritereTitre, u"Contrôleur"_s);
    EXPECT_TRUE(tous.ServiceWindows.Identifiant.isEmpty());
}

// The tool's screens as the mode and the rights path reach them.
class TEcransConfigAdminFactices : public TObjetInterfacable, public IConfigAdminWindowsEcrans
{
    ORV_CLASSE(TEcransConfigAdminFactices, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IConfigAdminWindowsEcrans)
public:
    // Only records the request, so a test that reaches the modal path does not wait on a window.
    // The parent widget is ignored.
    void AfficherConfigAdminWindowsSkinnee(QWidget*, const TypeParamConfigAdminWindows& AParam) override
    {
        Modales.push_back(AParam);
    }
    // The request is recorded before the answer is given, so a refused opening still counts in
    // Ouvertes.
    bool OuvrirFicheConfigAdminWindows(const TypeParamConfigAdminWindows& AParam) override
    {
        Ouvertes.push_back(AParam);
        return Accepter;
    }
    void FermerFicheConfigAdminWindows() override { ++Fermetures; }

    // The answer of OuvrirFicheConfigAdminWindows. A test sets it before Initialiser, which is
    // when the tool is opened.
    bool Accepter = true;
    std::vector<TypeParamConfigAdminWindows> Modales;
    std::vector<TypeParamConfigAdminWindows> Ouvertes;
    int Fermetures = 0;
};

// Puts the recording screens in the shared extension dictionary for the length of a scope. Without
// the removal in the destructor, the screens of one test would stay registered for the next ones.
class EcransConfigAdminEnregistres
{
public:
    EcransConfigAdminEnregistres() : Ecrans(CreerRef<TEcransConfigAdminFactices>())
    {
        TSingletonDictionnaireExtensions::AjouterExtension(IConfigAdminWindowsEcrans::IID,
                                                           Ref<IConfigAdminWindowsEcrans>(Ecrans.get()));
    }
    ~EcransConfigAdminEnregistres()
    {
        TSingletonDictionnaireExtensions::SupprimerExtension(IConfigAdminWindowsEcrans::IID);
    }
    // Held by its concrete type so that tests can read the recorded requests, which the interface
    // does not give.
    Ref<TEcransConfigAdminFactices> Ecrans;
};

TEST(ApplicationConfigAdminWindows, TheModeOpensTheToolAndEndsWhenItIsRefused)
{
    TApplication& gui = ApplicationGuiEssai();
    struct Cas
    {
        const char* Nom;
        QString Texte;
        bool Accepter;
        uint8_t Affichages;
        // Whether the application must be terminated after the start: only the row whose opening
        // is refused expects it.
        bool Termine;
    } const cas[] = {
        {"empty text", QString(), true, 7, false},
        {"proxy only", TexteCAW1(u"0"_s, u"02"_s), true, 2, false},
        {"refused", TexteCAW1(u"0"_s, u"00"_s), false, 0, true},
    };
    for (const Cas& c : cas) {
        // Built anew for each row, so the counts of openings and closings start from zero.
        EcransConfigAdminEnregistres enregistres;
        enregistres.Ecrans->Accepter = c.Accepter;
        // The application object is shared by the rows and the tests, and Terminated() is read
        // from it below, so each row starts from a reset one.
        gui.Reinitialiser();
        // The application object is not counted: whoever holds it frees it.
        std::unique_ptr<TApplicationConfigAdminWindows> application(Creer<TApplicationConfigAdminWindows>(c.Texte));
        application->Initialiser();
        // Fatal on purpose: the lines below index the first element.
        ASSERT_EQ(enregistres.Ecrans->Ouvertes.size(), 1u) << c.Nom;
        EXPECT_EQ(enregistres.Ecrans->Ouvertes[0].Affichages, c.Affichages) << c.Nom;
        // An empty text is not malformed for the mode, unlike for a parser counting sixteen
        // fields: it opens the tool with all three displays, 7, and the executable's name as
        // title.
        if (c.Texte.isEmpty()) {
            EXPECT_EQ(enregistres.Ecrans->Ouvertes[0].Titre, application->GetNomExecutable()) << c.Nom;
        }
        // Delivers what is waiting in the event queue before Terminated() is read, so an end
        // requested through a posted event is seen.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(gui.Terminated(), c.Termine) << c.Nom;
        application->Finaliser();
        // The tool is closed once even in the refused row.
        EXPECT_EQ(enregistres.Ecrans->Fermetures, 1) << c.Nom;
    }
    gui.Reinitialiser();
}

TEST(ApplicationConfigAdminWindows, AMalformedRequestOpensNothing)
{
    ApplicationGuiEssai();
    EcransConfigAdminEnregistres enregistres;
    std::unique_ptr<TApplicationConfigAdminWindows> application(
        Creer<TApplicationConfigAdminWindows>(TexteCAW1(u"0"_s, u"08"_s)));
    // The set 08 is refused while the application initialises, and the parser's message reaches
    // the caller unchanged.
    EXPECT_EQ(MessageConfigAdmin([&] { application->Initialiser(); }), u"Paramètre incorrect"_s);
    // Finaliser must accept an application whose start failed, and must not close a tool that was
    // never opened.
    application->Finaliser();
    EXPECT_TRUE(enregistres.Ecrans->Ouvertes.empty());
    EXPECT_EQ(enregistres.Ecrans->Fermetures, 0);
    // The exit code belongs to the whole process. It is put back to 0 so that nothing left by this
    // refused request decides how the test program ends.
    DefinirCodeSortieProcessus(0);
}

TEST(DossierPartage, TheDefaultMendingAsksTheToolForTheFolder)
{
    ApplicationGuiEssai();
    EcransConfigAdminEnregistres enregistres;
    TMessagesEnregistres messages;
    messages.Gestion->Reponse = 6;
    int essais = 0;
    // Fails the first write test and passes the later ones: essais goes to 1, and 1 > 1 is false,
    // then to 2. The check therefore has to go through the mending once before it succeeds. The
    // previous test function is returned and kept.
    const auto test = DefinirTestEcritureDossier([&](const QString&) { return ++essais > 1; });
    // The mending the unit table put in place.
    EXPECT_NO_THROW(TApplicationOV::VerifierDossierPartage(false));
    // The replacement refers to the local essais, so it must be taken out before this test
    // returns. EXPECT_NO_THROW is not fatal, so this line is reached even when the check throws.
    DefinirTestEcritureDossier(test);
    // One failed write makes one request to the modal screen, with the folder filled in and no
    // display page.
    ASSERT_EQ(enregistres.Ecrans->Modales.size(), 1u);
    EXPECT_EQ(enregistres.Ecrans->Modales[0].Titre, u"Attribution des droits"_s);
    EXPECT_TRUE(enregistres.Ecrans->Modales[0].DossierConfig.contains(u"Tramontis"_s));
    EXPECT_EQ(enregistres.Ecrans->Modales[0].Affichages, 0);
}

} // namespace
} // namespace orv
