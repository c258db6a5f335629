// The system configuration tool without a display: the order in which a request is applied and
// the messages it leaves, what a user without rights may do, the pages' rules, the close check
// and the connection test against a loopback peer.

#include "admin/model/ConfigAdminSysteme.h"
#include "admin/model/tests/ConfigAdminSystemeFactices.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/OptionsCommunProduits.h"
#include "platform/registry/RucheRegistre.h"

#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

using GenreService = TypeGenreActionServiceWindows;

// Handed to the presenter as its proxy reader, so that these tests do not depend on the proxy set
// on the machine running them. The last test leaves it out on purpose.
TypeProxySysteme ProxyConfigEssai()
{
    return {};
}

class ConfigAdminSysteme : public ::testing::Test
{
protected:
    // Runs before each test, and is also called by hand inside loops to start a row with an empty
    // store and helper. Both are replaced together because the helper points at the store.
    // Messages is not renewed, so loops that count messages clear it themselves, and a presenter
    // made earlier has to be created again.
    void SetUp() override
    {
        Magasin = CreerRef<TMagasinConfigFactice>();
        Execution = CreerRef<TExecutionFactice>(Magasin.get());
    }
    // Script the store's protocol flags before calling this: the constructor already asks for them
    // and throws when neither protocol is available.
    std::unique_ptr<TPresentateurConfigAdminSysteme> Creer()
    {
        return std::make_unique<TPresentateurConfigAdminSysteme>(
            Ref<IMagasinConfigSysteme>(Magasin.get()), Ref<IExecutionPrivilegiee>(Execution.get()), &ProxyConfigEssai);
    }

    TMessagesEnregistres Messages;
    Ref<TMagasinConfigFactice> Magasin;
    Ref<TExecutionFactice> Execution;
};

TEST_F(ConfigAdminSysteme, ARequestIsAppliedInOrderAndEachOutcomeIsQueued)
{
    struct Cas
    {
        const char* Nom;
        bool Administrateur;
        uint8_t Affichages;
        QString Dossier;
        QString Url;
        GenreService Action;
        const char* VerbeEnEchec; // its helper answers 1 "refusé"
        int CodeEchec;
        bool Resultat;
        // In each row of the table, Resultat is true exactly when this is not zero: the form opens
        // only if a page is left to show.
        uint8_t AffichagesApres;
        QStringList Verbes;
        std::vector<TypeMessageConfig> Attendus;
        // Only the sign counts. Zero or more means that the selected row must carry the prefix in
        // Url, whatever its index; -1 means that no row is selected.
        int Selection;
    };
    // The loop puts this prefix in the store before each row, so asking for it needs no helper
    // call. The next one is absent and has to go through reserver-url.
    const QString reserve = u"https://+:8443/orventa/"_s;
    const QString nouveau = u"http://+:8080/orventa/"_s;
    const QString consultation =
        u"Il faut être administrateur système pour modifier ces paramètres, vous ne pourrez que les consulter."_s;
    // The rows fix how failures differ. Code 1 on a reservation queues the helper's own text and
    // adds the HTTP page, so 0 pages of that kind become one; code 126 queues the read-only
    // sentence instead. A refused folder embeds the helper's text in a longer message, and a
    // failed service action leaves it out. Without rights no verb is sent, and a single message
    // stands for the whole request, even when it names a folder, a URL and a service action.
    const Cas cas[] = {
        {"proxy page alone",
         true,
         cawProxyWinhttp,
         {},
         {},
         GenreService::GASW_Aucune,
         "",
         0,
         true,
         cawProxyWinhttp,
         {},
         {},
         -1},
        {"no page, a service action still speaks",
         true,
         0,
         {},
         {},
         GenreService::GASW_Creation,
         "",
         0,
         false,
         0,
         {u"service"_s},
         {{u"Au prochain démarrage de l'ordinateur ORVENTA sera exécuté comme un service système."_s, GMS_Notice}},
         -1},
        {"already reserved",
         true,
         cawServeurHttp,
         {},
         reserve,
         GenreService::GASW_Aucune,
         "",
         0,
         true,
         cawServeurHttp,
         {},
         {{u"Le préfixe d'URL https://+:8443/orventa/ est déjà réservé."_s, GMS_Notice}},
         0},
        {"reserved now",
         true,
         cawServeurHttp,
         {},
         nouveau,
         GenreService::GASW_Aucune,
         "",
         0,
         true,
         cawServeurHttp,
         {u"reserver-url"_s},
         {{u"Le préfixe d'URL http://+:8080/orventa/ est maintenant réservé"_s, GMS_Notice}},
         0},
        {"failed reservation shows the HTTP pages",
         true,
         cawProxyWinhttp,
         {},
         nouveau,
         GenreService::GASW_Aucune,
         "reserver-url",
         1,
         true,
         cawProxyWinhttp | cawServeurHttp,
         {u"reserver-url"_s},
         {{u"refusé"_s, GMS_NoticeErreur}},
         -1},
        {"folder then URL, both messages kept",
         true,
         cawServeurHttp,
         u"/var/lib/orventa"_s,
         nouveau,
         GenreService::GASW_Aucune,
         "",
         0,
         true,
         cawServeurHttp,
         {u"droits-dossier-donnees"_s, u"reserver-url"_s},
         {{u"Les droits sur le dossier \"/var/lib/orventa\" ont été modifiés avec succès"_s, GMS_Notice},
          {u"Le préfixe d'URL http://+:8080/orventa/ est maintenant réservé"_s, GMS_Notice}},
         0},
        {"folder refused",
         true,
         0,
         u"/etc"_s,
         {},
         GenreService::GASW_Aucune,
         "droits-dossier-donnees",
         1,
         false,
         0,
         {u"droits-dossier-donnees"_s},
         {{u"Échec de la modification des droits sur le dossier \"/etc\" : refusé"_s, GMS_NoticeErreur}},
         -1},
        {"nobody granted the rights",
         true,
         cawServeurHttp,
         {},
         nouveau,
         GenreService::GASW_Aucune,
         "reserver-url",
         126,
         true,
         cawServeurHttp,
         {u"reserver-url"_s},
         {{consultation, GMS_NoticeErreur}},
         -1},
        {"failed service action, not silent",
         true,
         0,
         {},
         {},
         GenreService::GASW_Demarrage,
         "service",
         1,
         false,
         0,
         {u"service"_s},
         {{u"Veuillez renouveler l'opération plus tard."_s, GMS_NoticeErreur}},
         -1},
        {"no rights, a URL to reserve",
         false,
         0,
         {},
         nouveau,
         GenreService::GASW_Aucune,
         "",
         0,
         false,
         0,
         {},
         {{consultation, GMS_NoticeErreur}},
         -1},
        // A service command from the main window without the helper: said, not silently dropped.
        {"no rights, a service action alone",
         false,
         0,
         {},
         {},
         GenreService::GASW_Creation,
         "",
         0,
         false,
         0,
         {},
         {{consultation, GMS_NoticeErreur}},
         -1},
        {"no rights, looking is allowed but said",
         false,
         cawServeurHttp | cawProxyWinhttp,
         u"/var/lib/orventa"_s,
         reserve,
         GenreService::GASW_Creation,
         "",
         0,
         true,
         cawServeurHttp | cawProxyWinhttp,
         {},
         {{consultation, GMS_NoticeErreur}},
         0},
    };
    for (const Cas& c : cas) {
        SetUp();
        Magasin->AjouterReservation(reserve);
        // Set before the presenter exists, so the whole request is handled with the rights of this
        // row.
        Execution->Presente = c.Administrateur;
        Execution->Message = u"refusé"_s;
        if (*c.VerbeEnEchec)
            Execution->Codes[QString::fromUtf8(c.VerbeEnEchec)] = c.CodeEchec;
        auto presentateur = Creer();
        TypeParamConfigAdminWindows param;
        param.Affichages = c.Affichages;
        param.DossierConfig = c.Dossier;
        param.UrlAReserver = c.Url;
        param.ServiceWindows.Action = c.Action;
        param.ServiceWindows.NomApplication = u"ORVENTA"_s;
        param.ServiceWindows.Identifiant = u"orventa-controleur"_s;
        EXPECT_EQ(presentateur->Initialiser(param), c.Resultat) << c.Nom;
        EXPECT_EQ(presentateur->Parametres().Affichages, c.AffichagesApres) << c.Nom;
        // Only the verbs are compared here, in call order; the full argument lists have their own
        // test below.
        QStringList verbes;
        for (const QStringList& appel : Execution->Appels)
            verbes << appel.value(0);
        EXPECT_EQ(verbes, c.Verbes) << c.Nom;
        // Copied into a vector so that one comparison covers the number of queued messages, their
        // order and their content.
        EXPECT_EQ(std::vector<TypeMessageConfig>(presentateur->MessagesEnAttente().begin(),
                                                 presentateur->MessagesEnAttente().end()),
                  c.Attendus)
            << c.Nom;
        if (c.Selection >= 0) {
            ASSERT_GE(presentateur->ReservationSelectionnee(), 0) << c.Nom;
            EXPECT_EQ(presentateur->Reservations()[presentateur->ReservationSelectionnee()].PrefixeUrl, c.Url) << c.Nom;
        } else {
            EXPECT_EQ(presentateur->ReservationSelectionnee(), -1) << c.Nom;
        }
        // Nothing is shown before the form asks.
        EXPECT_TRUE(Messages.Gestion->Messages.empty()) << c.Nom;
    }
}

TEST_F(ConfigAdminSysteme, TheArgumentsHandedToTheHelper)
{
    auto presentateur = Creer();
    TypeParamConfigAdminWindows param;
    param.DossierConfig = u"/var/lib/orventa"_s;
    param.UrlAReserver = u"http://+:80/orventa/"_s;
    param.ServiceWindows = {GenreService::GASW_Creation,
                            u"ORVENTA"_s,
                            u"orventa-controleur"_s,
                            u"t"_s,
                            u"d"_s,
                            u"-Port 1; rm -rf /"_s,
                            u"g"_s,
                            {},
                            {u"x"_s}};
    // All three requests are present at once, which fixes their order: folder rights, then the
    // URL, then the service. The URL came without rights, so the presenter supplies D:(A;;GX;;;BU)
    // itself as the third argument.
    presentateur->Initialiser(param);
    // The service's command line never reaches the helper: it knows the unit it writes.
    const std::vector<QStringList> attendus = {
        {u"droits-dossier-donnees"_s, u"/var/lib/orventa"_s},
        {u"reserver-url"_s, u"http://+:80/orventa/"_s, u"D:(A;;GX;;;BU)"_s},
        {u"service"_s, u"creer"_s, u"orventa-controleur"_s},
    };
    EXPECT_EQ(Execution->Appels, attendus);
    // The same port with the HTTPS prefix already reserved fills the port field.
    SetUp();
    Magasin->AjouterReservation(u"https://+:8443/a/"_s);
    auto deuxieme = Creer();
    // Emptied so that the folder and the service of the first half are not requested again.
    param = {};
    param.UrlAReserver = u"https://+:8443/a/"_s;
    deuxieme->Initialiser(param);
    EXPECT_EQ(deuxieme->PortTcp(), u"8443"_s);
}

TEST_F(ConfigAdminSysteme, QueuedMessagesShowOnceInOrder)
{
    // Without the helper, opening a page leaves exactly one message in the queue, the read-only
    // notice, which gives the two calls below something to show.
    Execution->Presente = false;
    auto presentateur = Creer();
    TypeParamConfigAdminWindows param;
    param.Affichages = cawServeurHttp;
    presentateur->Initialiser(param);
    // The first call shows the queue and empties it, so the second has nothing left; a form may
    // therefore ask again without repeating a message.
    presentateur->AfficherMessagesEnAttente();
    presentateur->AfficherMessagesEnAttente();
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Genre, GMS_NoticeErreur);
    EXPECT_TRUE(presentateur->MessagesEnAttente().empty());
}

TEST_F(ConfigAdminSysteme, TheGreenFilterIsAPathStartCaseSensitive)
{
    for (const QString& p : {u"http://+:80/orventa/"_s, u"http://+:80/Orventa/"_s, u"https://*:443/orventa/admin/"_s,
                             u"http://+:80/autre/orventa/"_s})
        Magasin->AjouterReservation(p);
    auto presentateur = Creer();
    TypeParamConfigAdminWindows param;
    param.Affichages = cawServeurHttp;
    param.FiltreReservations = u"/orventa/"_s;
    presentateur->Initialiser(param);
    QStringList verts;
    for (int i = 0; i < int(presentateur->Reservations().size()); ++i)
        if (presentateur->ReservationEnVert(i))
            verts << presentateur->Reservations()[i].PrefixeUrl;
    EXPECT_EQ(verts, (QStringList{u"http://+:80/orventa/"_s, u"https://*:443/orventa/admin/"_s}));
    EXPECT_TRUE(presentateur->ExplicationReservations().contains(
        u"Les préfixes d'URL sur fond vert sont ceux dont le chemin commence par \"/orventa/\"."_s));
    // An empty filter has to mark nothing, although every path trivially starts with an empty
    // text. Initialising the same presenter again must also drop the sentence about the green
    // rows.
    param.FiltreReservations.clear();
    presentateur->Initialiser(param);
    EXPECT_FALSE(presentateur->ReservationEnVert(0));
    EXPECT_FALSE(presentateur->ExplicationReservations().contains(u"fond vert"_s));
}

// The available protocols decide three things together: the button's wording, the number of
// bindings created and whether the final message is singular or plural.
TEST_F(ConfigAdminSysteme, BindingsFollowTheProtocolsThatOpen)
{
    struct Cas
    {
        bool IPv4;
        bool IPv6;
        const char16_t* Bouton;
        QStringList Masques;
        const char16_t* Message;
    } const cas[] = {
        {true,
         true,
         u"Créer des liaisons IP V4 et IP V6 pour ce port ...",
         {u"0.0.0.0:8443"_s, u"[::]:8443"_s},
         u"Liaisons créées avec succès"},
        {true, false, u"Créer une liaison IP V4 pour ce port ...", {u"0.0.0.0:8443"_s}, u"Liaison créée avec succès"},
        {false, true, u"Créer une liaison IP V6 pour ce port ...", {u"[::]:8443"_s}, u"Liaison créée avec succès"},
    };
    for (const Cas& c : cas) {
        SetUp();
        Messages.Gestion->Messages.clear();
        Magasin->IPv4 = c.IPv4;
        Magasin->IPv6 = c.IPv6;
        auto presentateur = Creer();
        EXPECT_EQ(presentateur->TexteBoutonCreerLiaisons(), QString::fromUtf16(c.Bouton));
        presentateur->SetPortTcp(u"8443"_s);
        presentateur->CreerLiaisons(u"AB12"_s);
        QStringList masques;
        for (const TypeLiaisonConfig& l : presentateur->Liaisons())
            masques << l.MasqueReseau;
        EXPECT_EQ(masques, c.Masques);
        // One message for the whole operation, even when two bindings were created.
        ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
        EXPECT_EQ(Messages.Gestion->Messages[0].Texte, QString::fromUtf16(c.Message));
    }
    SetUp();
    // With neither protocol there is nothing to bind to, and construction itself fails, before any
    // call to Initialiser.
    Magasin->IPv4 = Magasin->IPv6 = false;
    EXPECT_THROW(Creer(), Exception);
}

// One presenter and one helper serve all the rows, so the empty call list checked in each also
// covers the rows before it. A proxy made of blanks counts as missing, and 0 and 65536 sit just
// outside the accepted range of 1 to 65535.
TEST_F(ConfigAdminSysteme, RefusedInputChangesNothing)
{
    auto presentateur = Creer();
    struct Cas
    {
        const char* Nom;
        // Held as a function so that the action runs inside the loop, after the messages of the
        // previous row were cleared. In the port rows the comma runs two calls in turn: set the
        // field, then try to bind.
        std::function<void()> Action;
        const char16_t* Message;
    } const cas[] = {
        {"empty proxy", [&] { presentateur->EnregistrerProxy(false, u"  "_s, u"local"_s); },
         u"Échec de l'enregistrement de la configuration : le serveur proxy n'est pas spécifié."},
        {"port 0", [&] { presentateur->SetPortTcp(u"0"_s), presentateur->CreerLiaisons(u"AB"_s); },
         u"Le port TCP \"0\" n'est pas un nombre de 1 à 65535."},
        {"port 65536", [&] { presentateur->SetPortTcp(u"65536"_s), presentateur->CreerLiaisons(u"AB"_s); },
         u"Le port TCP \"65536\" n'est pas un nombre de 1 à 65535."},
    };
    for (const Cas& c : cas) {
        Messages.Gestion->Messages.clear();
        c.Action();
        EXPECT_TRUE(Execution->Appels.empty()) << c.Nom;
        ASSERT_EQ(Messages.Gestion->Messages.size(), 1u) << c.Nom;
        EXPECT_EQ(Messages.Gestion->Messages[0].Texte, QString::fromUtf16(c.Message)) << c.Nom;
    }
    // The password goes to the helper's input, never into its arguments.
    presentateur->ImporterCertificats(u"/tmp/c.p12"_s, u" secret "_s);
    ASSERT_EQ(Execution->Appels.size(), 1u);
    EXPECT_EQ(Execution->Appels[0], (QStringList{u"importer-certificats"_s, u"/tmp/c.p12"_s}));
    // Entrees[0] belongs to the call in Appels[0]. The blanks around the password are trimmed, so
    // " secret " arrives as "secret".
    EXPECT_EQ(Execution->Entrees[0], "secret");
}

TEST_F(ConfigAdminSysteme, TheRawRightsShowOnlyWithTheInternalOption)
{
    for (bool option : {false, true}) {
        OptionsCommunProduits.serveurhttp.SddlListeReservationsUrl = option;
        // The refresh lists the reservations again, and the store notes the flag it was given, so
        // AvecSddl shows what the presenter asked for under the current option.
        Creer()->Actualiser();
        EXPECT_EQ(Magasin->AvecSddl, option);
    }
    // The option is global to the process; left on, it would change what later tests ask of the
    // store.
    OptionsCommunProduits.serveurhttp.SddlListeReservationsUrl = false;
}

// An edit is a deletion followed by a new reservation of the same prefix. The text is normalised
// on the way: GX and GW together in one entry, in either order, become GA, a lone GX stays as it
// is, and the AR flag after D: is dropped.
TEST_F(ConfigAdminSysteme, ARightsEditReplacesTheReservation)
{
    Magasin->AjouterReservation(u"http://+:80/a/"_s);
    const struct
    {
        const char16_t* Edite;
        const char16_t* Enregistre;
    } cas[] = {
        {u"D:AR(A;;GXGW;;;BU)", u"D:(A;;GA;;;BU)"},
        {u"D:(A;;GWGX;;;BU)", u"D:(A;;GA;;;BU)"},
        {u"D:(A;;GX;;;BU)(A;;GXGW;;;BA)", u"D:(A;;GX;;;BU)(A;;GA;;;BA)"},
        // Every right taken away: a DACL without an entry.
        {u"D:", u"D:"},
    };
    for (const auto& c : cas) {
        Execution->Appels.clear();
        auto presentateur = Creer();
        // No Initialiser before this: the reservations are already usable once the presenter is
        // constructed.
        presentateur->ModifierDroitsReservation(0, QString::fromUtf16(c.Edite));
        const std::vector<QStringList> attendus = {
            {u"supprimer-reservation"_s, u"http://+:80/a/"_s},
            {u"reserver-url"_s, u"http://+:80/a/"_s, QString::fromUtf16(c.Enregistre)},
        };
        EXPECT_EQ(Execution->Appels, attendus);
    }
}

// The rights dialog is offered "GA" as its two parts; a new text the helper refuses must not cost
// the reservation: its former rights are written back after the deletion.
TEST_F(ConfigAdminSysteme, ARefusedRightsEditPutsTheFormerRightsBack)
{
    // Two entries with different rights, so that the test can tell the former text from the edited
    // one when it is written back.
    Magasin->AjouterReservation(u"http://+:80/a/"_s, u"D:(A;;GA;;;BA)(A;;GX;;;BU)"_s);
    auto presentateur = Creer();
    EXPECT_EQ(presentateur->SddlAEditer(0), u"D:(A;;GXGW;;;BA)(A;;GX;;;BU)"_s);
    // The store holds one reservation, so index 1 is out of range and gives a null text rather
    // than an error.
    EXPECT_EQ(presentateur->SddlAEditer(1), QString());
    // The code applies to each reserver-url call, so writing the former rights back is refused as
    // well. Both attempts are still recorded, since the fake notes a call before answering it, and
    // the user sees a single error.
    Execution->Codes[u"reserver-url"_s] = 1;
    Execution->Message = u"refusé"_s;
    // Traced through the calls: the reservation is deleted, the new text goes out as
    // D:(A;;GA;;;WD) and is refused, then the stored text is sent again exactly as it was, with
    // its GA not split.
    presentateur->ModifierDroitsReservation(0, u"D:(A;;GXGW;;;WD)"_s);
    const std::vector<QStringList> attendus = {
        {u"supprimer-reservation"_s, u"http://+:80/a/"_s},
        {u"reserver-url"_s, u"http://+:80/a/"_s, u"D:(A;;GA;;;WD)"_s},
        {u"reserver-url"_s, u"http://+:80/a/"_s, u"D:(A;;GA;;;BA)(A;;GX;;;BU)"_s},
    };
    EXPECT_EQ(Execution->Appels, attendus);
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Genre, GMS_NoticeErreur);
}

// The check looks at the selected HTTPS reservation's port, 8443, and not at the port typed in the
// field. In this table answer 6 closes the window and 7 keeps it open; the bound row is given 7 to
// show that no question decides it.
TEST_F(ConfigAdminSysteme, ClosingWithAnHttpsPrefixWithoutBindingAsksFirst)
{
    Magasin->AjouterReservation(u"https://+:8443/orventa/"_s);
    struct Cas
    {
        const char* Nom;
        bool Liaison;
        int32_t Reponse;
        bool Ferme;
        int Questions;
    } const cas[] = {
        {"bound", true, 7, true, 0},
        {"unbound, close anyway", false, 6, true, 1},
        {"unbound, stay", false, 7, false, 1},
    };
    for (const Cas& c : cas) {
        Messages.Gestion->Messages.clear();
        Messages.Gestion->Reponse = c.Reponse;
        // The store is kept between the rows, so a binding from the first would otherwise silence
        // the question in the others.
        Magasin->Liaisons.clear();
        if (c.Liaison)
            Magasin->Liaisons.push_back({u"0.0.0.0:8443"_s, u"IP V4"_s, u"CN=essai"_s, u"AB"_s, u"MY"_s});
        auto presentateur = Creer();
        TypeParamConfigAdminWindows param;
        param.Affichages = cawServeurHttp;
        param.UrlAReserver = u"https://+:8443/orventa/"_s;
        // This queues a notice that the prefix is already reserved. It is never shown here, so the
        // messages counted below are only the questions.
        presentateur->Initialiser(param);
        // Moves the field away from the 8443 that the selection put there, so that a refusal to
        // close can be seen to bring it back.
        presentateur->SetPortTcp(u"443"_s);
        EXPECT_EQ(presentateur->FermetureAutorisee(), c.Ferme) << c.Nom;
        ASSERT_EQ(int(Messages.Gestion->Messages.size()), c.Questions) << c.Nom;
        if (c.Questions) {
            EXPECT_TRUE(Messages.Gestion->Messages[0].Texte.endsWith(
                u"\r\nSouhaitez-vous malgré tout fermer cette fenêtre ?"_s))
                << c.Nom;
        }
        // Staying leads the user to where the binding can be made: page 1, with the port of the
        // unbound prefix filled in. Closing leaves page and field alone.
        EXPECT_EQ(presentateur->PageCourante(), c.Ferme ? 0 : 1) << c.Nom;
        EXPECT_EQ(presentateur->PortTcp(), c.Ferme ? u"443"_s : u"8443"_s) << c.Nom;
    }
}

// A loopback HTTP peer answering every request with one status, keeping the request lines.
class TPairHttpConfigEssai
{
public:
    // The address keeps port 0, which lets the system pick a free one, so several peers can run at
    // once without a fixed number.
    explicit TPairHttpConfigEssai(int AStatut) : FStatut(AStatut)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FSocket, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
        ::listen(FSocket, 8);
        // The chosen port is known only after the bind, and is read back here for Port().
        socklen_t taille = sizeof adresse;
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&adresse), &taille);
        FPort = ntohs(adresse.sin_port);
        // Started last, because the thread uses the socket at once. Clients may connect even
        // before it runs: the socket is already listening and the system queues them.
        FFil = std::thread([this] { Servir(); });
    }
    ~TPairHttpConfigEssai()
    {
        // The order matters: the flag ends the loop, the join waits for it, and only then is the
        // socket closed, so the thread never polls a descriptor that is gone or reused.
        FArret = true;
        FFil.join();
        ::close(FSocket);
    }
    uint16_t Port() const { return FPort; }
    std::vector<std::string> Lignes() const
    {
        // The serving thread may be adding a line meanwhile, so the caller gets a copy taken under
        // the lock.
        std::lock_guard verrou(FMutex);
        return FLignes;
    }

private:
    void Servir()
    {
        while (!FArret) {
            // The 20 ms limit lets the loop look at FArret again when no client comes; a blocking
            // accept would keep the destructor waiting in its join.
            pollfd p{FSocket, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int client = ::accept(FSocket, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string requete;
            char tampon[1024];
            // Reads until the blank line that ends the headers, since one recv may return just
            // part of them. A client that leaves early ends the loop too, and whatever was
            // received is still recorded, possibly as an empty line.
            while (requete.find("\r\n\r\n") == std::string::npos) {
                const ssize_t lu = ::recv(client, tampon, sizeof tampon, 0);
                if (lu <= 0)
                    break;
                requete.append(tampon, size_t(lu));
            }
            {
                // Recorded before the reply is sent, so once a client has its answer the test is
                // sure to find the line in Lignes().
                std::lock_guard verrou(FMutex);
                FLignes.push_back(requete.substr(0, requete.find("\r\n")));
            }
            // An empty body and a closed connection let the client finish without waiting for
            // more, and make one connection equal one request. MSG_NOSIGNAL on the send keeps a
            // departed client from ending the test process with SIGPIPE.
            const std::string reponse =
                "HTTP/1.1 " + std::to_string(FStatut) + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)::send(client, reponse.data(), reponse.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int FStatut;
    int FSocket = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FArret{false};
    // Mutable because Lignes() is const and still has to lock it.
    mutable std::mutex FMutex;
    std::vector<std::string> FLignes;
    std::thread FFil;
};

// Returns at once from each wait and counts it, so the connection test polls without sleeping and
// the count proves that it gave control back to its caller.
class TAttenteConfigEssai : public TObjetInterfacable, public IAttenteRetourAsynchrone
{
    ORV_CLASSE(TAttenteConfigEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAttenteRetourAsynchrone)
public:
    void Attendre() override { ++Pas; }
    void Reveiller() override {}
    int Pas = 0;
};

TEST_F(ConfigAdminSysteme, TheConnectionTestTriesTheSecondServerAndSummarises)
{
    // 503 counts as a failure and moves the test on to the next server, while 204 counts as a
    // success although it is not 200.
    TPairHttpConfigEssai refuse(503);
    TPairHttpConfigEssai accepte(204);
    auto presentateur = Creer();
    presentateur->ServeursTestHttp = {{u"127.0.0.1"_s, refuse.Port(), u"/fr/"_s},
                                      {u"127.0.0.1"_s, accepte.Port(), QString()}};
    // Nothing listens there once the peer is gone.
    uint16_t ferme = 0;
    {
        TPairHttpConfigEssai passe(200);
        // The port is taken from a peer that lived a moment ago, so it was valid and free on this
        // machine; leaving the block joins its thread and closes its socket.
        ferme = passe.Port();
    }
    presentateur->ServeursTestHttps = {{u"127.0.0.1"_s, ferme, u"/fr/"_s}};
    Ref<TAttenteConfigEssai> attente = CreerRef<TAttenteConfigEssai>();
    QString journal;
    const QString resume = presentateur->TesterConnexionInternet(attente.get(), &journal);
    // One verdict per protocol, not per server: the 503 of the first HTTP server does not appear
    // once the second has answered.
    EXPECT_EQ(resume, u"Serveur http : \r\nLa connexion a pu être établie à partir de ce poste.\r\n\r\n"
                      u"Serveur https : \r\nLa connexion a échoué à partir de ce poste.\r\n"_s);
    EXPECT_GT(attente->Pas, 0);
    // Comparing whole lists also proves that each server was asked exactly once. The second one
    // has no path, which is requested as "/".
    EXPECT_EQ(refuse.Lignes(), std::vector<std::string>{"GET /fr/ HTTP/1.1"});
    EXPECT_EQ(accepte.Lignes(), std::vector<std::string>{"GET / HTTP/1.1"});
    const QString etoiles(32, u'*');
    // The log, unlike the summary, keeps the failed attempt with its address and its code 503.
    EXPECT_TRUE(journal.startsWith(etoiles + u"\r\nAnalyse requête http\r\n"_s + etoiles +
                                   u"\r\nTest sur le serveur : 127.0.0.1/fr/\r\nCode http retour : 503\r\n"_s))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains(u"Analyse requête https"_s));
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages[0].Texte, resume);
}

TEST(JournalTestConnexion, EachLogIsANewFileOnlyItsOwnerReads)
{
    // The accented letter checks the encoding: the file is read back as UTF-8 further down.
    const QString premier = EcrireJournalTestConnexion(u"ligne é\r\n"_s);
    const QString second = EcrireJournalTestConnexion(u"autre"_s);
    ASSERT_FALSE(premier.isEmpty());
    EXPECT_NE(premier, second);
    // The struct keyword is required, because the function stat hides the type of the same name.
    struct stat etat
    {};
    ASSERT_EQ(::stat(premier.toLocal8Bit().constData(), &etat), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    QFile f(premier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), u"ligne é\r\n"_s);
    QFile::remove(premier);
    QFile::remove(second);
}

TEST_F(ConfigAdminSysteme, TheStoredProxyWinsOverTheEnvironment)
{
    QTemporaryDir dossier;
    const QByteArray ruche = dossier.filePath(u"machine.ini"_s).toUtf8();
    const QByteArray ancienne = qgetenv("ORVENTA_REGISTRY_MACHINE");
    const QByteArray ancienProxy = qgetenv("http_proxy");
    // Points the machine registry at a file in the temporary folder, and must come before the
    // setting is written, so that the real configuration is not changed.
    qputenv("ORVENTA_REGISTRY_MACHINE", ruche);
    // A different address from the peer's below: if the environment won, the request would not
    // arrive at the peer and its list would stay empty.
    qputenv("http_proxy", "http://127.0.0.1:9");
    TPairHttpConfigEssai proxy(200);
    TypeProxySysteme reglage;
    reglage.AccesDirect = false;
    reglage.Serveur = u"127.0.0.1:"_s + QString::number(proxy.Port());
    ASSERT_TRUE(TSingletonSessionWinHttp::EcrireProxySysteme(reglage));
    // Built without the proxy function used elsewhere, so the presenter reads the setting just
    // stored.
    auto presentateur = std::make_unique<TPresentateurConfigAdminSysteme>(Ref<IMagasinConfigSysteme>(Magasin.get()),
                                                                          Ref<IExecutionPrivilegiee>(Execution.get()));
    EXPECT_FALSE(presentateur->Proxy().AccesDirect);
    // Names under .invalid are reserved and do not resolve, so the request can succeed only by
    // going through the proxy. Port 0 leaves the port out of the requested address.
    presentateur->ServeursTestHttp = {{u"serveur.invalid"_s, 0, u"/fr/"_s}};
    presentateur->ServeursTestHttps = {};
    presentateur->TesterConnexionInternet(nullptr);
    // The full address in the request line is the form HTTP uses towards a proxy; a direct request
    // would carry only the path, as in the test with two servers.
    EXPECT_EQ(proxy.Lignes(), std::vector<std::string>{"GET http://serveur.invalid/fr/ HTTP/1.1"});
    qputenv("ORVENTA_REGISTRY_MACHINE", ancienne);
    qputenv("http_proxy", ancienProxy);
    // qgetenv gives an empty value for a variable that was not set, and putting that back would
    // leave it set but empty, so it is removed instead.
    if (ancienne.isEmpty())
        qunsetenv("ORVENTA_REGISTRY_MACHINE");
    if (ancienProxy.isEmpty())
        qunsetenv("http_proxy");
}

} // namespace
