// The login loop over a real user base: three tries, an empty code that costs none, the rights
// of each mode, the automatic login that shows nothing, and the login remembered for next time.

#include "admin/model/IdentificationAdministrateur.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/model/tests/DialogueIdentificationFactice.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Runs TIdentificationAdministrateur against real users, with a scripted dialog in place of the
// window. A test queues answers, calls Executer with the mode and whether to remember the login,
// then checks the result, the user number handed back, the number of showings and the messages.
// The remembered login belongs to the class and not to an object, so it passes from one
// identification to the next and has to be cleared around each test.
class IdentificationAdministrateur : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        // Cleared before as well as after, so a login left by another test can't be proposed here.
        TIdentificationAdministrateur::OublierLoginMemorise();
    }
    void TearDown() override
    {
        TIdentificationAdministrateur::OublierLoginMemorise();
        BaseAdminEssai::TearDown();
    }
    QStringList Textes()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Texte;
        return t;
    }
};

// The same text serves for an unknown code and for a wrong password, so it doesn't reveal which
// codes exist.
const QString Incorrect = u"Identifiant ou mot de passe incorrect !"_s;
const QString PasAutorise = u"Vous n'avez pas les autorisations pour administrer un planning."_s;

TEST_F(IdentificationAdministrateur, AttemptsRightsAndMessages)
{
    using R = TDialogueIdentificationFactice::Reponse;
    struct Cas
    {
        const char* Nom;
        bool SuperUtilisateur;
        bool Autologin;
        std::vector<R> Reponses;
        bool Resultat;
        // The user identified, rights or not: 's' SPR, 'a' adm, 'p' alice, 0 nobody.
        char Utilisateur;
        int Montre;
        QStringList Messages;
    };
    // In the first case the fourth answer is correct but is never taken, since the third failure
    // ends the loop: 3 showings. In the second, a blank code and an empty one cost nothing, one
    // wrong password costs a try and the fourth showing succeeds: 4 showings but a single message.
    const Cas cas[] = {
        {"three wrong answers",
         false,
         false,
         {{true, u"adm"_s, u"x"_s},
          {true, u"adm"_s, u"y"_s},
          {true, u"personne"_s, u"z"_s},
          {true, u"adm"_s, u"Gerer2Tout"_s}},
         false,
         '\0',
         3,
         {Incorrect, Incorrect, Incorrect}},
        {"an empty code costs no try",
         false,
         false,
         {{true, u"  "_s, u"x"_s}, {true, u""_s, u""_s}, {true, u"adm"_s, u"x"_s}, {true, u"adm"_s, u"Gerer2Tout"_s}},
         true,
         'a',
         4,
         {Incorrect}},
        {"cancel", false, false, {{false, u"adm"_s, u"Gerer2Tout"_s}}, false, '\0', 1, {}},
        {"a plain user in administrator mode",
         false,
         false,
         {{true, u"alice"_s, u"Mot2Passe"_s}},
         false,
         'p',
         1,
         {PasAutorise}},
        {"the super user in administrator mode", false, false, {{true, u"spr"_s, u"Racine-2026"_s}}, true, 's', 1, {}},
        // The login field is locked on SPR: the code typed is not taken.
        {"super-user mode", true, false, {{true, u"adm"_s, u"Racine-2026"_s}}, true, 's', 1, {}},
        {"super-user mode, wrong password then cancel",
         true,
         false,
         {{true, u"SPR"_s, u"Gerer2Tout"_s}, {false, {}, {}}},
         false,
         '\0',
         2,
         {Incorrect}},
        // SPR has a password: the empty one fails three times without a dialog.
        {"automatic login", true, true, {}, false, '\0', 0, {Incorrect, Incorrect, Incorrect}},
        {"automatic login with nobody to try", false, true, {}, false, '\0', 0, {}},
    };
    for (const Cas& c : cas) {
        Messages().Messages.clear();
        TDialogueIdentificationFactice dialogue;
        dialogue.Reponses.assign(c.Reponses.begin(), c.Reponses.end());
        TIdentificationAdministrateur identification(dialogue, Connecte.get(), c.Autologin);
        // A value no case expects, which proves that Executer sets the number even when it fails:
        // 0 if nobody was identified.
        uint32_t utilisateur = 12345;
        // The result and the user are checked separately because they can differ: alice gives the
        // right password and is handed back, yet the call returns false for lack of rights.
        EXPECT_EQ(identification.Executer(c.SuperUtilisateur, false, utilisateur), c.Resultat) << c.Nom;
        const uint32_t attendu = c.Utilisateur == 's'   ? Spr
                                 : c.Utilisateur == 'a' ? AdminPotentiel
                                 : c.Utilisateur == 'p' ? Standard
                                                        : 0;
        EXPECT_EQ(utilisateur, attendu) << c.Nom;
        EXPECT_EQ(dialogue.Montre, c.Montre) << c.Nom;
        EXPECT_EQ(Textes(), c.Messages) << c.Nom;
        // The dialog is prepared even in an automatic login that never shows it, so these two
        // checks hold for every case.
        EXPECT_EQ(dialogue.Verrouille, c.SuperUtilisateur) << c.Nom;
        EXPECT_EQ(dialogue.Prepare, c.SuperUtilisateur ? u"SPR"_s : QString()) << c.Nom;
    }
}

TEST_F(IdentificationAdministrateur, ARememberedLoginOpensTheNextDialogAndBecomesTheActingUser)
{
    // Starts with nobody connected, so the acting user found below can only have been set by the
    // login.
    Connecter(0);
    {
        TDialogueIdentificationFactice dialogue;
        dialogue.Reponses = {{true, u" adm "_s, u"Gerer2Tout"_s}};
        TIdentificationAdministrateur identification(dialogue, Connecte.get(), false);
        uint32_t utilisateur = 0;
        // The second argument asks for the login to be remembered; success then also makes this
        // user the acting one, with the right to modify.
        ASSERT_TRUE(identification.Executer(false, true, utilisateur));
        EXPECT_EQ(Connecte->GetNumeroUtilisateur(), AdminPotentiel);
        EXPECT_EQ(Connecte->GetStatut(), TypeStatutConnection::AutoriseModif);
    }
    TDialogueIdentificationFactice dialogue;
    TIdentificationAdministrateur identification(dialogue, Connecte.get(), false);
    uint32_t utilisateur = 0;
    // No answer is queued, so the dialog counts as cancelled. The call is made only to see which
    // login it proposes.
    EXPECT_FALSE(identification.Executer(false, true, utilisateur));
    EXPECT_EQ(dialogue.Prepare, u"adm"_s);
    // Without remembering, nothing is kept and the acting user stays.
    TDialogueIdentificationFactice sans;
    sans.Reponses = {{true, u"alice"_s, u"Mot2Passe"_s}};
    TIdentificationAdministrateur autre(sans, Connecte.get(), false);
    (void)autre.Executer(false, false, utilisateur);
    // alice logged in after adm but without being remembered, so the older login is still the one
    // kept.
    EXPECT_EQ(TIdentificationAdministrateur::LoginMemorise(), u"adm"_s);
    EXPECT_EQ(Connecte->GetNumeroUtilisateur(), AdminPotentiel);
}

TEST_F(IdentificationAdministrateur, AutomaticLoginTriesTheRememberedLoginWithAnEmptyPassword)
{
    // The automatic login can offer only an empty password, so the user must have one for it to
    // succeed.
    ASSERT_TRUE(ModifierMotDePasseUtilisateur(AdminPotentiel, MotDePasse(QString()), true));
    {
        TDialogueIdentificationFactice dialogue;
        dialogue.Reponses = {{true, u"adm"_s, QString()}};
        TIdentificationAdministrateur identification(dialogue, Connecte.get(), false);
        uint32_t utilisateur = 0;
        // This login through the dialog is what fills the memory; without it the automatic one
        // below would have nobody to try.
        ASSERT_TRUE(identification.Executer(false, true, utilisateur));
    }
    TDialogueIdentificationFactice dialogue;
    // A new object and a new dialog with no answers: the remembered login is the only thing
    // carried over.
    TIdentificationAdministrateur identification(dialogue, Connecte.get(), true);
    uint32_t utilisateur = 0;
    EXPECT_TRUE(identification.Executer(false, true, utilisateur));
    EXPECT_EQ(utilisateur, AdminPotentiel);
    // The user is identified without the dialog being shown once.
    EXPECT_EQ(dialogue.Montre, 0);
}

} // namespace
