/*
 * Starts and stops a fake server through the retrying helpers and checks what is returned, how
 * many attempts the server saw and which messages were recorded in place of dialogs. A stop passes
 * through a guard that raises an error while data servers are connected; that error asks the
 * question and decides whether the helper tries again without the check. A start passes through a
 * listener that the tests make raise, so each kind of error can be followed to its message and its
 * retry. The tests share the fixture's server, message list and command-line override, so loops
 * over cases reset the server's state and the messages themselves.
 */
#include "controller/ActivationDesactivationServeur.h"
#include "controller/ControleurClientsConnectesAvantDesactivation.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/tests/MessagesFactices.h"
#include "controller/tests/ServeurFactice.h"
#include "network/Type_CommIp.h"
#include "platform/rtl/ArgumentsSysteme.h"
#include "userbase/Type_GenreUtilisateur.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t Oui = 6;
constexpr int32_t Non = 7;

// A server with the controller's guard and a publication manager without storage.
class ActivationServeur : public ::testing::Test
{
protected:
    // The server starts active, so the stop tests need no activation first; tests of a start set
    // Actif to false themselves. The guard receives a null user base and the publication manager a
    // null storage.
    ActivationServeur()
    {
        Serveur = CreerRef<TServeurFactice>();
        Serveur->Actif = true;
        Garde = CreerRef<TControleurClientsConnectesAvantDesactivationOVControleur>(Serveur,
                                                                                    Ref<IGestionBaseUtilisateurs>());
        Publication = CreerRef<TGestionPublicationControleur>(Serveur, Ref<IStockageParametresConnexionServeur>());
    }
    // Removes the command-line override, which would otherwise keep later tests in service mode
    // with its timed messages.
    ~ActivationServeur() override { DefinirArgumentsSysteme(std::nullopt); }

    // Users logged in with a granted state, and data servers.
    void Connecter(int AServeursDonnees, int AUtilisateurs)
    {
        // Data servers are added without a login state because they count without one, while a
        // client program counts as a user only once its state is a granted one.
        for (int i = 0; i < AServeursDonnees; ++i)
            Serveur->AjouterClient(++FIdent, TypeGenreProcess::GP_Serveur);
        for (int i = 0; i < AUtilisateurs; ++i)
            Serveur->AjouterClient(++FIdent, TypeGenreProcess::GP_Client, TypeStatutConnection::AutoriseModif);
    }
    // Returns the live list, not a copy, so clearing it through this reference really resets what
    // the next case sees.
    std::vector<TGestionMessagesFactice::TypeMessage>& Messages() { return FMessages.Gestion->Messages; }

    TMessagesEnregistres FMessages;
    Ref<TServeurFactice> Serveur;
    Ref<TControleurClientsConnectesAvantDesactivationOVControleur> Garde;
    Ref<TGestionPublicationControleur> Publication;

private:
    // Kept across calls and incremented before use: idents start at 1 and stay distinct even if
    // Connecter is called twice.
    int32_t FIdent = 0;
};

// Question tells whether a message must appear; Resultat is the helper's return value and also the
// opposite of the server's final active state. They vary separately: with users alone there is no
// question, yet the stop succeeds.
struct CasDesactivation
{
    const char* Nom;
    int ServeursDonnees;
    int Utilisateurs;
    bool SansVerification;
    int32_t Reponse;
    bool Question;
    bool Resultat;
};

class DesactivationAvecReprise : public ActivationServeur, public ::testing::WithParamInterface<CasDesactivation>
{};

// With one data server and two users, No gives one attempt, a false result and a server still
// active. Yes gives a second attempt with the check removed, so two deactivations and a true
// result.
TEST_P(DesactivationAvecReprise, AsksOnlyWhileDataServersAreConnected)
{
    const CasDesactivation& c = GetParam();
    Connecter(c.ServeursDonnees, c.Utilisateurs);
    FMessages.Gestion->Reponse = c.Reponse;

    EXPECT_EQ(DesactiverServeurAvecReprise(Publication.get(), c.SansVerification), c.Resultat);
    EXPECT_EQ(Serveur->Actif, !c.Resultat);
    if (!c.Question) {
        EXPECT_TRUE(Messages().empty());
        return;
    }
    // Stops the test here if the count differs, since the next line reads element 0.
    ASSERT_EQ(Messages().size(), 1u);
    const auto& question = Messages()[0];
    EXPECT_EQ(question.Genre, GMS_QuestionPerte);
    EXPECT_EQ(question.Titre, QString());
    EXPECT_EQ(question.Boutons, (TypeBoutonsMessage{TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non}));
    EXPECT_EQ(question.Delai, 0);
    EXPECT_EQ(question.Texte, u"Un Serveur ORVENTA est connecté.\r\n2 utilisateurs sont connectés.\r\n"
                              u"Confirmez-vous l'arrêt du contrôleur ?\r\n"_s);
    // Yes retried once without the check; No stopped at once.
    EXPECT_EQ(Serveur->Desactivations, c.Reponse == Oui ? 2 : 1);
}

// The two cases without a question carry the answer Non on purpose: if a question were asked after
// all, the stop would be refused and the expected true result would fail.
INSTANTIATE_TEST_SUITE_P(Cas, DesactivationAvecReprise,
                         ::testing::Values(CasDesactivation{"DataServerAndUsersNo", 1, 2, false, Non, true, false},
                                           CasDesactivation{"DataServerAndUsersYes", 1, 2, false, Oui, true, true},
                                           CasDesactivation{"OnlyUsers", 0, 2, false, Non, false, true},
                                           CasDesactivation{"WithoutCheck", 1, 2, true, Non, false, true}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST_F(ActivationServeur, InServiceModeTheQuestionClosesByItselfAfterTenSeconds)
{
    // This argument list alone changes the delay: the same question has a delay of 0 in the
    // parameterised test above.
    DefinirArgumentsSysteme(QStringList{u"orventa-controleur"_s, u"-svc"_s});
    Connecter(1, 0);
    FMessages.Gestion->Reponse = Non;
    EXPECT_FALSE(DesactiverServeurAvecReprise(Publication.get(), false));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Delai, DelaiMessageServiceMs);
    EXPECT_EQ(Messages()[0].Genre, GMS_QuestionPerte);
}

// Nombres is filled by position: 0 data servers, 1 publication servers, 2 web services, 3 relays,
// 4 to 9 the kinds of user. Places left out are zero, so {2} means two data servers and nobody
// else.
struct CasMessage
{
    const char* Nom;
    TypeNbConnectesParGenre Nombres;
    const char16_t* Attendu;
};

class MessageClientsConnectes : public ActivationServeur, public ::testing::WithParamInterface<CasMessage>
{};

TEST_P(MessageClientsConnectes, OneLinePerKindOfProgramThenTheQuestion)
{
    const CasMessage& c = GetParam();
    // The name passed first must not leak into the text: none of the expected messages contains
    // it, and the title stays empty.
    const EErreurArretMiseEnServiceClientsConnectesOVControleur e(u"Nom"_s, c.Nombres);
    EXPECT_EQ(e.Message(), QString::fromUtf16(c.Attendu));
    EXPECT_EQ(e.Titre(), QString());
    EXPECT_TRUE(e.Recuperable());
    // A copy, as the language makes when it raises, keeps the class and its fields.
    const EErreurArretMiseEnServiceClientsConnectesOVControleur copie = e;
    EXPECT_EQ(copie.Message(), e.Message());
    EXPECT_EQ(copie.NbConnectesParGenre(), c.Nombres);
}

// The lines do not follow the order of the counts: users, at places 4 to 9, are told second,
// before publication servers and relays. With {1, 1, 1, 2, 1} this gives data server, user,
// publication, two relays, then the question. The question is added only after at least one line,
// so web services alone give an empty text. A single publication server has a sentence of its own,
// while two take the common plural form.
INSTANTIATE_TEST_SUITE_P(
    Cas, MessageClientsConnectes,
    ::testing::Values(
        CasMessage{"Nobody", {}, u""},
        CasMessage{
            "TwoDataServers", {2}, u"2 Serveur ORVENTA sont connectés.\r\nConfirmez-vous l'arrêt du contrôleur ?\r\n"},
        // Every kind of user adds to the one count.
        CasMessage{"OneGuest",
                   {0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
                   u"Un utilisateur est connecté.\r\nConfirmez-vous l'arrêt du contrôleur ?\r\n"},
        CasMessage{"SixKindsOfUsers",
                   {0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
                   u"6 utilisateurs sont connectés.\r\nConfirmez-vous l'arrêt du contrôleur ?\r\n"},
        CasMessage{"OnePublicationServer",
                   {0, 1},
                   u"La base est publiée sur Internet avec ORVENTA.net.\r\nConfirmez-vous l'arrêt du contrôleur ?\r\n"},
        CasMessage{"TwoPublicationServers",
                   {0, 2},
                   u"2 ORVENTA.net sont connectés.\r\nConfirmez-vous l'arrêt du contrôleur ?\r\n"},
        CasMessage{
            "OneRelay", {0, 0, 0, 1}, u"Un Relais ORVENTA est connecté.\r\nConfirmez-vous l'arrêt du contrôleur ?\r\n"},
        // Web-service servers are counted, never listed.
        CasMessage{"WebServicesOnly", {0, 0, 3}, u""},
        CasMessage{"AllLinesInOrder",
                   {1, 1, 1, 2, 1},
                   u"Un Serveur ORVENTA est connecté.\r\nUn utilisateur est connecté.\r\n"
                   u"La base est publiée sur Internet avec ORVENTA.net.\r\n2 Relais ORVENTA sont connectés.\r\n"
                   u"Confirmez-vous l'arrêt du contrôleur ?\r\n"}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST_F(ActivationServeur, ConnectedClientsAreCountedByKind)
{
    using S = TypeStatutConnection;
    Serveur->AjouterClient(1, TypeGenreProcess::GP_Serveur);
    Serveur->AjouterClient(2, TypeGenreProcess::GP_ServeurHttp);
    Serveur->AjouterClient(3, TypeGenreProcess::GP_ServiceWeb);
    Serveur->AjouterClient(4, TypeGenreProcess::GP_Relais);
    Serveur->AjouterClient(5, TypeGenreProcess::GP_Client, S::AutoriseModif);
    Serveur->AjouterClient(6, TypeGenreProcess::GP_Client, S::AutoriseConsult);
    Serveur->AjouterClient(7, TypeGenreProcess::GP_Client, S::AutoriseModifRestreinte);
    // Same state as client 6 but counted in another place: the kind of user, when it is a guest or
    // a super user, prevails over the granted state. Client 9 shows the same against client 5.
    Serveur->AjouterClient(8, TypeGenreProcess::GP_Client, S::AutoriseConsult,
                           uint8_t(TypeGenreUtilisateur::GU_Invite));
    Serveur->AjouterClient(9, TypeGenreProcess::GP_Client, S::AutoriseModif,
                           uint8_t(TypeGenreUtilisateur::GU_SuperUtilisateur));
    // Not logged in (yet, or refused): not a user.
    Serveur->AjouterClient(10, TypeGenreProcess::GP_Client, S::NonAutorise);
    Serveur->AjouterClient(11, TypeGenreProcess::GP_Client, S::DemandeModif);
    Serveur->AjouterClient(12, TypeGenreProcess::GP_Inconnu);
    // Nine of the twelve clients are counted: four programs and five users. Place 7 is zero
    // because no client here belongs to it, and the last three clients add nothing anywhere.
    const TypeNbConnectesParGenre attendu{1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
    EXPECT_EQ(CompterClientsConnectes(Serveur->GetTableClientConnecte(), nullptr), attendu);
}

// Errors raised by a listener asked before the activation.
TEST_F(ActivationServeur, EachErrorDecidesWhetherToRetry)
{
    // Lever raises from inside the listener, so the exception crosses the server's activation
    // before the helper handles it. MessagesAttendus is 0 for the recoverable error, which ends
    // the start silently, and 1 for the others.
    struct Cas
    {
        const char* Nom;
        std::function<void()> Lever;
        int MessagesAttendus;
    };
    const Cas cas[] = {
        {"recoverable", [] { throw EErreurRecuperableActivationDesactivationServeur(u"T"_s, u"récupérable"_s); }, 0},
        {"non recoverable",
         [] { throw EErreurNonRecuperableActivationDesactivationServeur(u"T"_s, u"non récupérable"_s); }, 1},
        {"service declared", [] { throw EErreurMiseEnServiceServiceNTPresent(QString(), u"service"_s); }, 1},
        {"other exception", [] { throw Exception(u"port occupé"_s); }, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The fixture lives through the whole loop, so messages, state and attempt count are reset
        // or they would add up from one case to the next.
        Messages().clear();
        Serveur->Actif = false;
        Serveur->Activations = 0;
        Serveur->SurActivation = [&](TContexteActivation* AContexte) {
            // Both protocols, no check.
            EXPECT_TRUE(AContexte->Protocoles().Vide());
            EXPECT_FALSE(AContexte->VerifierArchiveSauvegarde());
            EXPECT_FALSE(AContexte->VerifierEmplacementBase());
            // Last in the listener, since it always throws and would skip the expectations on the
            // context.
            c.Lever();
        };
        EXPECT_FALSE(ActiverServeurAvecReprise(Publication.get()));
        EXPECT_FALSE(Serveur->Actif);
        // One attempt even for the recoverable error: being recoverable does not by itself bring a
        // retry.
        EXPECT_EQ(Serveur->Activations, 1);
        ASSERT_EQ(int(Messages().size()), c.MessagesAttendus);
        if (c.MessagesAttendus == 1) {
            EXPECT_EQ(Messages()[0].Genre, GMS_NoticeErreur);
            EXPECT_EQ(Messages()[0].Delai, 0);
        }
    }
    // With no listener to raise, the same call succeeds, which shows that the failures before it
    // left nothing that blocks a later start.
    Serveur->SurActivation = nullptr;
    EXPECT_TRUE(ActiverServeurAvecReprise(Publication.get()));
    EXPECT_TRUE(Serveur->Actif);
}

// The failure comes here as a false result instead of an exception; it must be passed on to the
// caller after a single attempt, not retried.
TEST_F(ActivationServeur, AServerThatDidNotStartIsNotReportedStarted)
{
    Serveur->Actif = false;
    Serveur->ResultatActivation = false;
    EXPECT_FALSE(ActiverServeurAvecReprise(Publication.get()));
    EXPECT_EQ(Serveur->Activations, 1);
}

// The question can only take the check away from a deactivation: on another context it ends
// the loop instead of asking for ever.
TEST_F(ActivationServeur, TheConnectedClientsQuestionRetriesOnlyADeactivation)
{
    // Built by hand to call its handler directly; the handler's return value tells the helper
    // whether to try again.
    EErreurArretMiseEnServiceClientsConnectesOVControleur e(QString(), TypeNbConnectesParGenre{1});
    TContexteActivation activation({}, false, false);
    EXPECT_FALSE(e.GererErreur(&activation));
    // Checked before the deactivation half, which does ask the question and so fills the list.
    EXPECT_TRUE(Messages().empty());
    TContexteDesactivation desactivation({}, TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, true);
    FMessages.Gestion->Reponse = Oui;
    EXPECT_TRUE(e.GererErreur(&desactivation));
    // The handler clears the check on the context it was given, and the retry reuses that context:
    // this is what lets the second attempt past the guard.
    EXPECT_FALSE(desactivation.VerifierClients());
}

TEST_F(ActivationServeur, InServiceModeErrorsCloseByThemselves)
{
    DefinirArgumentsSysteme(QStringList{u"orventa-controleur"_s, u"-svc"_s});
    Serveur->Actif = false;
    Serveur->SurActivation = [](TContexteActivation*) {
        throw EErreurNonRecuperableActivationDesactivationServeur(u"Titre"_s, u"Texte"_s);
    };
    EXPECT_FALSE(ActiverServeurAvecReprise(Publication.get()));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Delai, DelaiMessageServiceMs);
    EXPECT_EQ(Messages()[0].Titre, u"Titre"_s);
    EXPECT_EQ(Messages()[0].Texte, u"Texte"_s);
}

// A service whose port is taken at its start tries again for a while, then ends with a failure
// for its manager to start it again; a port freed meanwhile is served; any other failure is left
// for an administrator.
TEST_F(ActivationServeur, AServiceWhosePortIsTakenTriesAgainThenGivesUp)
{
    struct Cas
    {
        const char* Nom;
        // Per attempt: 'o' port taken, 'e' another failure, 's' served.
        const char* Issues;
        // Faites is the number of attempts expected. Abandon is true only when the attempts run
        // out on a taken port, not when another failure ends them.
        int Faites;
        bool Abandon;
    };
    const Cas cas[] = {
        {"served at once", "s", 1, false},
        {"the port comes free", "oos", 3, false},
        {"the port stays taken", "oooo", 4, true},
        {"another failure", "e", 1, false},
        {"taken, then another failure", "oe", 2, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Messages().clear();
        Serveur->Actif = false;
        Serveur->Activations = 0;
        int tentative = 0;
        Serveur->SurActivation = [&](TContexteActivation*) {
            // Each activation consumes the next letter. Past the last one the terminating null
            // falls into the default branch and the start succeeds, so one attempt too many shows
            // up in the counts below.
            switch (c.Issues[tentative++]) {
            case 'o': throw EActivationImpossible(TypeDefinitionProtocole::TCP, 49300);
            case 'e': throw Exception(u"autre"_s);
            default: break;
            }
        };
        int abandons = 0;
        // The first callback makes one attempt and reports through its flag whether a taken port
        // caused the failure, the one reason to go on. The second is run on giving up. The final 4
        // is the limit of attempts that "oooo" reaches.
        TRepriseActivationService reprise(
            [this](bool& APortOccupe) { return ActiverServeurAvecReprise(Publication.get(), &APortOccupe); },
            [&abandons] { ++abandons; }, 1000, 4);
        bool fini = false;
        // Tenter returns true once there is nothing left to try: "oos" gives false, false, true.
        // The bound of ten keeps a sequence that never finishes from hanging the test.
        for (int i = 0; i < 10 && !fini; ++i)
            fini = reprise.Tenter();
        EXPECT_TRUE(fini);
        EXPECT_EQ(reprise.TentativesFaites(), c.Faites);
        EXPECT_EQ(Serveur->Activations, c.Faites);
        EXPECT_EQ(abandons, c.Abandon ? 1 : 0);
        // The letter of the last attempt made decides the final state: for "oos" it is the third,
        // 's', so the server is active and two failures were told.
        EXPECT_EQ(Serveur->Actif, c.Issues[c.Faites - 1] == 's');
        // Each failure was said.
        EXPECT_EQ(int(Messages().size()), c.Faites - (Serveur->Actif ? 1 : 0));
        // Nothing more is tried once it is over.
        EXPECT_TRUE(reprise.Tenter());
        EXPECT_EQ(Serveur->Activations, c.Faites);
    }
}

TEST_F(ActivationServeur, TheGuardFollowsItsServer)
{
    // Both servers have a data server connected, so the guard would refuse either stop; only which
    // server it watches makes the difference.
    Connecter(1, 0);
    Ref<TServeurFactice> autre = CreerRef<TServeurFactice>();
    autre->AjouterClient(1, TypeGenreProcess::GP_Serveur);
    Garde->SetServeur(autre);
    // The first server is no longer guarded; the new one is.
    TContexteDesactivation verifie({}, TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, true);
    EXPECT_TRUE(Serveur->Desactiver(&verifie));
    // Desactiver is called directly, without the retrying helper, so the guard's error reaches the
    // test instead of becoming a question.
    EXPECT_THROW(autre->Desactiver(&verifie), EErreurArretMiseEnServiceClientsConnectes);
    // A null server detaches the guard. The same context still asks for the check, so the stop
    // that follows succeeds only because nobody is left to refuse it.
    Garde->SetServeur(Ref<IServeur>());
    EXPECT_TRUE(autre->Desactiver(&verifie));
}

} // namespace

} // namespace orv
