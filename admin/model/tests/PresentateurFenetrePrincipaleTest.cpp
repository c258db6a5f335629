// The main window's rules over a real user base and the real lock: who must log in for each
// command and tab, the start-up on the desktop and as a service, the first display, what a lock
// frees, an edit in progress refusing a change, and the close query.

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/model/IdentificationAdministrateur.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/model/tests/DialogueIdentificationFactice.h"
#include "controller/KxServeur.h"
#include "controller/VerrouillageAdmin.h"
#include "endpoint/EvenementsClientServeur.h"
#include "serialisation/InvocateurMultiple.h"

#include <functional>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

using R = TDialogueIdentificationFactice::Reponse;

// The window as the presenter drives it; the login runs the real loop over a scripted dialog.
class VueFactice : public IVueFenetrePrincipale
{
public:
    // Returns whether an input was running and ends it in the same call. True makes the presenter
    // refuse the change it was about to make, and a second call would return false.
    bool TerminerSaisie(bool) override
    {
        ++SaisiesTerminees;
        return std::exchange(Saisie, false);
    }
    void LibererFiche() override
    {
        // The lock's mend: an input still running would outlive its screen.
        EXPECT_FALSE(Saisie) << "the screen freed under a running input";
        Fiche.clear();
    }
    // Keeps the class name alone: an empty Fiche means that no screen is shown, which is what
    // FicheAffichee() answers from.
    void CreerFiche(const TypeAffichagePrincipal& A) override { Fiche = QString::fromUtf16(A.Fiche); }
    bool FicheAffichee() const override { return !Fiche.isEmpty(); }
    void ActualiserFiche() override { ++Actualisations; }
    void AfficherPanneauVerrouille(bool A) override { PanneauVerrouille = A; }
    void ActualiserOnglets() override {}
    void SetTitre(const QString& A) override { Titre = A; }
    void SetEtatServeur(const QString& ALibelle, bool, const QString& ABouton) override
    {
        Etat = ALibelle;
        Bouton = ABouton;
    }
    void ActiverCommandes() override { CommandesActives = true; }
    void ActualiserBoutonVerrou() override {}
    // The mode is recorded before the dialog runs, so a cancelled login counts as asked. The
    // identification is rebuilt on each call while the scripted answers stay in Dialogue, ready
    // for the next one.
    bool Identifier(bool AModeSuperUtilisateur, uint32_t& AUtilisateur) override
    {
        Modes.push_back(AModeSuperUtilisateur);
        TIdentificationAdministrateur identification(Dialogue, GetGestionUtilisateurConnecte().get(), false);
        return identification.Executer(AModeSuperUtilisateur, true, AUtilisateur);
    }

    TDialogueIdentificationFactice Dialogue;
    // One entry per login asked, true when the super user was required; its size tells how many
    // times the user was bothered.
    std::vector<bool> Modes;
    // Set by a test to simulate an edit in progress; TerminerSaisie() puts it back to false.
    bool Saisie = false;
    int SaisiesTerminees = 0;
    QString Fiche, Titre, Etat, Bouton;
    bool PanneauVerrouille = false;
    bool CommandesActives = false;
    int Actualisations = 0;
};

// Joins the presenter to a real lock and a scripted view. The controller itself is reduced to a
// few flags and counters reached through callbacks, so a test sets a flag, acts on the presenter,
// and reads the result in the view, the lock or the counters.
class FenetrePrincipale : public BaseAdminEssai
{
protected:
    // The order counts: the base comes first, the settings are loaded before the lock receives
    // them, and the presenter is built last because it takes the lock and the callbacks.
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        // The remembered login is static and would otherwise pass from one test to the next.
        TIdentificationAdministrateur::OublierLoginMemorise();
        Persistance = CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(u"p.xcfg"_s),
                                                                 Ref<IRecuperateurConfiguration>());
        Persistance->Charger();
        Verrou =
            CreerRef<TVerrouillageApplicationOV>(&Gestionnaire, Ref<IControleurActiviteUtilisateur>(), Persistance);
        TypeServicesFenetrePrincipale s;
        s.Verrou = Verrou.get();
        s.Connecte = Verrou.get();
        s.Gestionnaire = &Gestionnaire;
        // The callbacks capture the fixture and read its fields when called, so a test can change
        // Actif, Service or Terminaison after the presenter is built.
        s.ServeurActif = [this] { return Actif; };
        s.Activer = [this] {
            ++Activations;
            // An assignment, not a comparison: activation always succeeds here.
            return Actif = true;
        };
        // A refused request is counted too, but leaves Actif unchanged.
        s.Desactiver = [this] {
            ++Desactivations;
            if (DesactivationAcceptee)
                Actif = false;
            return DesactivationAcceptee;
        };
        s.ModeService = [this] { return Service; };
        s.TitreApplication = [] { return u"ORVENTA Contrôleur 2026"_s; };
        s.AvecServeursDonnees = [this] { return AvecServeurs; };
        s.Terminaison = [this] { return Terminaison; };
        s.LireMAJAutomatique = [this] { return MAJAutomatique; };
        s.EcrireMAJAutomatique = [this](bool A) { MAJAutomatique = A; };
        Presentateur = std::make_unique<TPresentateurFenetrePrincipale>(Vue, s);
        Presentateur->OngletsDonnes();
    }
    // Releases in the reverse order of SetUp: the presenter holds callbacks on the fixture and was
    // given the lock, so it goes before the lock, and the lock before the base.
    void TearDown() override
    {
        Presentateur.reset();
        Verrou = Ref<TVerrouillageApplicationOV>();
        TIdentificationAdministrateur::OublierLoginMemorise();
        BaseAdminEssai::TearDown();
    }
    // Started on the desktop with the login given (or cancelled), then the script cleared.
    void Demarrer(std::vector<R> AReponses)
    {
        // assign replaces the whole script, so answers left over from an earlier step are dropped.
        Vue.Dialogue.Reponses.assign(AReponses.begin(), AReponses.end());
        Presentateur->ApresDemarrage();
        // Clears the traces but not the state. After Annuler the window is locked and the
        // controller stopped; after SprOk it is unlocked, active and showing its first screen.
        Vue.Modes.clear();
        Messages().Messages.clear();
    }
    void Repondre(std::vector<R> AReponses) { Vue.Dialogue.Reponses.assign(AReponses.begin(), AReponses.end()); }
    QStringList Textes()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Texte;
        return t;
    }

public:
    // These answers are public because the parameter list of Demarrage names them from outside the
    // class.
    static inline const R SprOk{true, u"SPR"_s, u"Racine-2026"_s};
    static inline const R AdmOk{true, u"adm"_s, u"Gerer2Tout"_s};
    static inline const R Annuler{false, {}, {}};

protected:
    // Declared before the lock, which receives its address: members are destroyed in reverse
    // order, so it outlives the lock. The same holds for Vue and the presenter.
    TGestionnaireInvocateursMultiples Gestionnaire;
    Ref<TPersistanceParametresApplicatif> Persistance;
    Ref<TVerrouillageApplicationOV> Verrou;
    VueFactice Vue;
    std::unique_ptr<TPresentateurFenetrePrincipale> Presentateur;
    bool Actif = false, Service = false, AvecServeurs = true, DesactivationAcceptee = true;
    bool Terminaison = false, MAJAutomatique = true;
    int Activations = 0, Desactivations = 0;
};

TEST_F(FenetrePrincipale, EachCallerAsksTheLoginOfItsMode)
{
    struct Cas
    {
        const char* Appelant;
        std::function<void(TPresentateurFenetrePrincipale&)> Action;
        bool SuperUtilisateur;
    };
    // The settings tabs, the start/stop button and the close query want the super user; the
    // planning and user tabs accept a lesser login. The lock button on a locked window asks for a
    // login too, in the ordinary mode.
    const Cas cas[] = {
        {"tab PLANGS", [](auto& p) { p.AfficherAffichage(u"PLANGS"_s, u"LISTE"_s, true); }, false},
        {"tab UTLS", [](auto& p) { p.AfficherAffichage(u"UTLS"_s, u"LST_UTIL"_s, false); }, false},
        {"tab PRM_CNX", [](auto& p) { p.AfficherAffichage(u"PRM_CNX"_s, u"LISTE"_s, false); }, true},
        {"tab PRM_SECR", [](auto& p) { p.AfficherAffichage(u"PRM_SECR"_s, u"RECAPITULATIF"_s, false); }, true},
        {"start/stop button", [](auto& p) { p.ClicActivation(); }, true},
        {"close query", [](auto& p) { (void)p.PeutFermer(); }, true},
        {"lock button", [](auto& p) { p.ClicVerrou(); }, false},
    };
    // A cancelled start leaves the window locked and the controller stopped, which is the state
    // that every case starts from and must give back.
    Demarrer({Annuler});
    for (const Cas& c : cas) {
        Vue.Modes.clear();
        Repondre({Annuler});
        c.Action(*Presentateur);
        // Compares the whole list, so a second login request would fail as much as a wrong mode.
        EXPECT_EQ(Vue.Modes, std::vector<bool>{c.SuperUtilisateur}) << c.Appelant;
        EXPECT_TRUE(Verrou->EstVerrouille()) << c.Appelant;
        EXPECT_TRUE(Vue.Fiche.isEmpty()) << c.Appelant;
        // The counters are not reset between cases: the sum must stay 0 from the start-up on.
        EXPECT_EQ(Activations + Desactivations, 0) << c.Appelant << ": a cancelled login changes nothing";
    }
}

// One start-up scenario: how the program starts, the scripted answers, then what must result.
// Modes lists the logins expected, empty when none may be asked, and an empty Fiche means no
// screen.
struct CasDemarrage
{
    const char* Nom;
    bool Service;
    bool AvecServeurs;
    std::vector<R> Reponses;
    std::vector<bool> Modes;
    bool Actif;
    bool Verrouille;
    QString Fiche;
};

// Adds a parameter to the fixture; WithParamInterface is needed because FenetrePrincipale already
// derives from a test class.
class Demarrage : public FenetrePrincipale, public ::testing::WithParamInterface<CasDemarrage>
{};

TEST_P(Demarrage, LocksAsksTheSuperUserOnTheDesktopAndActivatesAfter)
{
    const CasDemarrage& c = GetParam();
    // Set before the start-up, which reads both through the callbacks.
    Service = c.Service;
    AvecServeurs = c.AvecServeurs;
    Repondre(c.Reponses);
    // Called directly and not through Demarrer(), which would clear the modes checked just after.
    Presentateur->ApresDemarrage();
    EXPECT_EQ(Vue.Modes, c.Modes);
    EXPECT_EQ(Actif, c.Actif);
    EXPECT_EQ(Verrou->EstVerrouille(), c.Verrouille);
    EXPECT_EQ(Vue.PanneauVerrouille, c.Verrouille);
    EXPECT_EQ(Vue.Fiche, c.Fiche);
    EXPECT_EQ(Vue.Etat, c.Actif ? u"Contrôleur ORVENTA activé"_s : u"Contrôleur ORVENTA désactivé"_s);
    EXPECT_EQ(Vue.Bouton, c.Actif ? u"Désactiver le contrôleur"_s : u"Activer le contrôleur"_s);
    // The user's label is in the title only while unlocked; a service has its controller active
    // but stays locked, so it shows the bare title.
    EXPECT_EQ(Vue.Titre, c.Verrouille ? u"ORVENTA Contrôleur 2026"_s
                                      : u"ORVENTA Contrôleur 2026 - "_s +
                                            Base->XiUtilisateur()->LibelleUtilisateur(Spr) + u" connecté"_s);
    EXPECT_TRUE(Vue.CommandesActives);
    // Holds in all the scenarios: the tabs are active while locked, and also for the super user.
    for (const auto& o : OngletsPrincipaux) {
        EXPECT_TRUE(Presentateur->OngletActif(QString::fromUtf16(o.Id)));
    }
}

// A cancelled login leaves the controller stopped, while a service activates it without asking. On
// the desktop, the first screen is the planning list when there are data servers and the
// controller's settings when there are none.
INSTANTIATE_TEST_SUITE_P(
    FenetrePrincipale, Demarrage,
    ::testing::Values(
        CasDemarrage{"cancelled login", false, true, {FenetrePrincipale::Annuler}, {true}, false, true, QString()},
        CasDemarrage{"service", true, true, {}, {}, true, true, QString()},
        CasDemarrage{"data servers",
                     false,
                     true,
                     {FenetrePrincipale::SprOk},
                     {true},
                     true,
                     false,
                     u"TFrameListeServeursPlanning"_s},
        CasDemarrage{"no data server",
                     false,
                     false,
                     {FenetrePrincipale::SprOk},
                     {true},
                     true,
                     false,
                     u"TFicheParametresControleur"_s}),
    [](const auto& AInfo) {
        // gtest accepts only letters, digits and underscores in these names, so "data servers"
        // becomes data_servers.
        QString nom = QString::fromLatin1(AInfo.param.Nom);
        nom.replace(u' ', u'_');
        return nom.toStdString();
    });

TEST_F(FenetrePrincipale, APotentialAdministratorKeepsOutOfTheSettingsTabsUntilTheNextLock)
{
    Demarrer({Annuler});
    Repondre({AdmOk});
    // This call asks for the login itself, since the window is locked, then shows the screen.
    ASSERT_TRUE(Presentateur->AfficherAffichage(u"UTLS"_s, u"LST_UTIL"_s, false));
    EXPECT_EQ(Vue.Fiche, u"TFicheListeUtilisateurs"_s);
    EXPECT_FALSE(Presentateur->OngletActif(u"PRM_CNX"_s));
    EXPECT_FALSE(Presentateur->OngletActif(u"PRM_SECR"_s));
    Vue.Modes.clear();
    EXPECT_FALSE(Presentateur->AfficherAffichage(u"PRM_CNX"_s, u"LISTE"_s, false));
    // No login is offered either: while unlocked, an inactive tab gives no way to change user.
    EXPECT_TRUE(Vue.Modes.empty());
    EXPECT_TRUE(Textes().isEmpty()) << "an inactive tab refuses without a word";
    // The refusal above did not lock anything: a permitted tab still opens without a new login.
    EXPECT_TRUE(Presentateur->AfficherAffichage(u"PLANGS"_s, u"LISTE"_s, false));
    // The start/stop button wants the super user: refused with the rights message.
    Presentateur->ClicActivation();
    EXPECT_EQ(Textes(), QStringList{u"Vos droits sont insuffisants."_s});
    EXPECT_EQ(Messages().Messages.at(0).Titre, u"Accès impossible !"_s);
    // Still 0 because the start-up login was cancelled; nothing has activated the controller yet.
    EXPECT_EQ(Activations, 0);

    // The window is unlocked, so the same button now locks it. The settings tabs become active
    // again, because the rights are checked at the next login.
    Presentateur->ClicVerrou();
    EXPECT_TRUE(Presentateur->OngletActif(u"PRM_CNX"_s));
    Repondre({SprOk});
    EXPECT_TRUE(Presentateur->AfficherAffichage(u"PRM_CNX"_s, u"LISTE"_s, false));
    // Cleared before the refused tab, the list holds one entry for everything since: neither the
    // refused button nor the locking asked for a login.
    EXPECT_EQ(Vue.Modes, (std::vector<bool>{true}));
    EXPECT_EQ(Vue.Fiche, u"TFicheParametresControleur"_s);
}

TEST_F(FenetrePrincipale, LockingEndsTheInputAndFreesTheScreenAndUnlockingAloneBringsNothingBack)
{
    Demarrer({SprOk});
    ASSERT_EQ(Vue.Fiche, u"TFrameListeServeursPlanning"_s);
    // Simulates a running edit. The presenter must end it before freeing the screen, or the view's
    // own check fails.
    Vue.Saisie = true;
    Presentateur->ClicVerrou();
    EXPECT_FALSE(Vue.Saisie);
    EXPECT_TRUE(Vue.Fiche.isEmpty());
    EXPECT_TRUE(Vue.PanneauVerrouille);
    EXPECT_EQ(Presentateur->Titre(), u"ORVENTA Contrôleur 2026"_s);
    // Unlocks through the lock itself, not through the presenter: the panel disappears because the
    // window follows the lock, but the screen stays empty.
    Verrou->SetNumeroUtilisateur(Spr);
    EXPECT_FALSE(Vue.PanneauVerrouille);
    EXPECT_TRUE(Vue.Fiche.isEmpty());
    // The display chosen before the lock is remembered, so asking for it again restores the same
    // screen.
    EXPECT_TRUE(Presentateur->ReafficherAffichageCourant(false));
    EXPECT_EQ(Vue.Fiche, u"TFrameListeServeursPlanning"_s);
}

// A refusal also ends the input, so the user's second attempt goes through. The screen in place
// stays as it was.
TEST_F(FenetrePrincipale, AnInputInProgressRefusesTheChangeAndEnds)
{
    Demarrer({SprOk});
    struct Cas
    {
        const char* Nom;
        std::function<bool(TPresentateurFenetrePrincipale&)> Action;
    };
    const Cas cas[] = {
        {"another display", [](auto& p) { return p.AfficherAffichage(u"UTLS"_s, u"AFF_UTL"_s, false); }},
        {"another page", [](auto& p) { return p.QueryChangementPage(); }},
        {"close", [](auto& p) { return p.PeutFermer(); }},
    };
    for (const Cas& c : cas) {
        // Set again for each case, since the refusal before it ended the input.
        Vue.Saisie = true;
        EXPECT_FALSE(c.Action(*Presentateur)) << c.Nom;
        EXPECT_FALSE(Vue.Saisie) << c.Nom;
        EXPECT_EQ(Vue.Fiche, u"TFrameListeServeursPlanning"_s) << c.Nom;
    }
    Vue.Saisie = true;
    Presentateur->ClicActivation();
    EXPECT_TRUE(Actif) << "the start/stop button does nothing while an input runs";
    // Succeeds for two reasons: the button click above already ended the input, and the same
    // display, refused in the first case, was not recorded as current.
    EXPECT_TRUE(Presentateur->AfficherAffichage(u"UTLS"_s, u"AFF_UTL"_s, false));
    EXPECT_EQ(Vue.Fiche, u"TFicheListesAffectationUtilisateurs"_s);
    EXPECT_FALSE(Presentateur->AfficherAffichage(u"UTLS"_s, u"AFF_UTL"_s, false)) << "already shown";
}

TEST_F(FenetrePrincipale, CloseQuery)
{
    struct Cas
    {
        const char* Nom;
        std::vector<R> Reponses;
        bool DesactivationAcceptee;
        bool Ferme;
        bool Actif;
    };
    // Closing needs both a super user login and an accepted deactivation. If either fails, the
    // window stays open and the controller stays active.
    const Cas cas[] = {
        {"deactivation refused", {SprOk}, false, false, true},
        {"login cancelled", {Annuler}, true, false, true},
        {"logged in and deactivated", {SprOk}, true, true, false},
    };
    for (const Cas& c : cas) {
        // Each case restores the active controller and the lock, because the one before may have
        // changed both; without the lock, the scripted login would not be asked.
        Actif = true;
        Verrou->SetVerrouille(true);
        DesactivationAcceptee = c.DesactivationAcceptee;
        Repondre(c.Reponses);
        EXPECT_EQ(Presentateur->PeutFermer(), c.Ferme) << c.Nom;
        EXPECT_EQ(Actif, c.Actif) << c.Nom;
    }
}

template <class TEvenement, class... A>
void LeverEvenementServeur(TGestionnaireInvocateursMultiples& AGestionnaire, A&&... AArguments)
{
    // Without an invoker for this event there is nothing to call, and the helper does nothing.
    if (Ref<IInvocateurMultiple> i = AGestionnaire.GetInvocateur(TypeInfo<TEvenement>()))
        i->template GetInvocation<TEvenement>()(std::forward<A>(AArguments)...);
}

// The server's three notifications reach the window it was given, and only that one: a window
// that moved to another server, or is gone, hears nothing more of the first.
TEST_F(FenetrePrincipale, TheServersNotificationsRefreshTheStateLineAndTheScreen)
{
    // Local to the test, so they are destroyed before TearDown runs. The presenter is therefore
    // released inside the test, while both still exist.
    TGestionnaireInvocateursMultiples serveur, autre;
    Presentateur->SetGestionnaireServeur(&serveur);
    Demarrer({SprOk});
    ASSERT_EQ(Vue.Fiche, u"TFrameListeServeursPlanning"_s);
    ASSERT_EQ(Vue.Etat, u"Contrôleur ORVENTA activé"_s);
    // Leaves out the activation event, which changes the state line and is checked separately.
    const auto leverTout = [](TGestionnaireInvocateursMultiples& AServeur) {
        LeverEvenementServeur<TEvenementChangementBaseUtilisateurs>(AServeur, TypeGenreTableBU::GT_Utilisateur,
                                                                    TypeGenreModifBU::GM_Modification, 1u);
        LeverEvenementServeur<TEvenementChangementsClientsConnectes>(AServeur, TypeGenreChangementClientsConnectes{},
                                                                     TypeTableauInfosConnexions{});
    };

    // The start-up may have refreshed the screen already; counting starts from here.
    Vue.Actualisations = 0;
    leverTout(serveur);
    EXPECT_EQ(Vue.Actualisations, 2) << "the user base and the clients each refresh the screen";

    Actif = false;
    // With Actif already false, the event would change the line if the presenter did not look at
    // Terminaison first.
    Terminaison = true;
    LeverEvenementServeur<TEvenementChangementActivationTcp>(serveur, false);
    EXPECT_EQ(Vue.Etat, u"Contrôleur ORVENTA activé"_s) << "an ending application shows no new state";
    Terminaison = false;
    // The same event once more, with the ending flag removed: now the line and the button follow.
    LeverEvenementServeur<TEvenementChangementActivationTcp>(serveur, false);
    EXPECT_EQ(Vue.Etat, u"Contrôleur ORVENTA désactivé"_s);
    EXPECT_EQ(Vue.Bouton, u"Activer le contrôleur"_s);

    // Giving another manager must also detach the first one, which the next two counts check from
    // both sides.
    Presentateur->SetGestionnaireServeur(&autre);
    Vue.Actualisations = 0;
    leverTout(serveur);
    EXPECT_EQ(Vue.Actualisations, 0);
    leverTout(autre);
    EXPECT_EQ(Vue.Actualisations, 2);
    // Gone, the presenter must not be called (the sanitizer tells a handler left behind).
    Presentateur.reset();
    leverTout(autre);
    LeverEvenementServeur<TEvenementChangementActivationTcp>(autre, true);
}

TEST_F(FenetrePrincipale, TheAutomaticUpdateSwitchesForTheSuperUserOnly)
{
    struct Cas
    {
        const char* Nom;
        bool Avant;
        std::vector<R> Reponses; // locked: the login; empty: the potential administrator unlocked
        bool Apres;
        // The caption for the next action, not the one just done: after switching off it offers to
        // activate. Empty when nothing was switched.
        QString Legende;
        QStringList Messages;
    };
    const Cas cas[] = {
        {"on, super user", true, {SprOk}, false, u"Activer la mise à jour automatique"_s, {}},
        {"off, super user", false, {SprOk}, true, u"Désactiver la mise à jour automatique"_s, {}},
        {"login cancelled", true, {Annuler}, true, QString(), {}},
        {"potential administrator", true, {}, true, QString(), {u"Vos droits sont insuffisants."_s}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Locked for every case, so that a login is needed; without scripted answers the potential
        // administrator is then connected directly and no login takes place.
        Verrou->SetVerrouille(true);
        if (c.Reponses.empty())
            Verrou->SetNumeroUtilisateur(AdminPotentiel);
        Messages().Messages.clear();
        MAJAutomatique = c.Avant;
        Repondre(c.Reponses);
        EXPECT_EQ(Presentateur->BasculerMAJAutomatique(), c.Legende);
        EXPECT_EQ(MAJAutomatique, c.Apres);
        // A cancelled login stays silent, while insufficient rights give a message; both leave the
        // setting as it was.
        EXPECT_EQ(Textes(), c.Messages);
    }
}

} // namespace
