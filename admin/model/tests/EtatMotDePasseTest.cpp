// The password change over a real user base: the supervisor proposed, the current password
// checked only when validated, three wrong tries, a locked password, the length of the new one,
// and what "Valider" writes.

#include "admin/model/EtatMotDePasse.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "foundation/OptionsCommunProduits.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

using S = TypeSuiteMotDePasse;

// Walks TEtatMotDePasse through the password dialog without a window. Its state number rises from
// 0 (no known user) to 1 (user found), 2 (current password validated) and 3 (new password and
// confirmation acceptable). The setters play typing, while the Entree methods and Valider play
// keys and buttons and return what the dialog should do next. MotDePasseEst then reads the user
// from the base to see what was really written.
class EtatMotDePasse : public BaseAdminEssai
{
protected:
    void TearDown() override
    {
        // The option is global to the process: left on, it would let later tests accept an empty
        // password.
        OptionsCommunProduits.autoriser_motdepasseadminvide = false;
        BaseAdminEssai::TearDown();
    }
    bool MotDePasseEst(uint32_t ANumero, const QString& A)
    {
        TypeUtilisateur u;
        Base->XiUtilisateur()->GetArticle(ANumero, u);
        // Compared through the stored password object, so the test doesn't depend on the form in
        // which it is kept.
        return u.MotDePasse.MemeValeurQue(A);
    }
    QStringList Textes()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Texte;
        return t;
    }
    TEtatMotDePasse Etat;
};

TEST_F(EtatMotDePasse, TheSupervisorIsProposedAndLocked)
{
    Etat.Ouvrir();
    EXPECT_EQ(Etat.Code(), u"SPR"_s);
    EXPECT_FALSE(Etat.CodeModifiable());
    // State 1 from the start: the proposed code is a known user, and only the current password is
    // missing.
    EXPECT_EQ(Etat.Etat(), 1);
    EXPECT_TRUE(Etat.AncienActif());
    EXPECT_FALSE(Etat.NouveauActif());
}

TEST_F(EtatMotDePasse, StatesFollowTheFieldsAndTheCurrentPasswordOnlyOnceValidated)
{
    struct Pas
    {
        const char* Nom;
        std::function<S(TEtatMotDePasse&)> Action;
        S Suite;
        int Etat;
    };
    // Turns a field setter into a step. Typing returns no next action of its own, so the step
    // reports Rester and the test looks at the state reached.
    const auto frappe = [](auto f) {
        return [f](TEtatMotDePasse& e) {
            f(e);
            return S::Rester;
        };
    };
    // One continuous session, where each step starts from the state the previous one left.
    // Changing the current password drops the state from 3 to 1. Validating it again gives 2 and
    // not 3, although the same new password and confirmation had been typed before: both have to
    // be entered again.
    const Pas pas[] = {
        {"an unknown code", frappe([](auto& e) { e.SetCode(u"personne"_s); }), S::Rester, 0},
        {"alice", frappe([](auto& e) { e.SetCode(u"ALICE"_s); }), S::Rester, 1},
        {"the right password typed, not validated", frappe([](auto& e) { e.SetAncien(u"Mot2Passe"_s); }), S::Rester, 1},
        {"new fields stay disabled", frappe([](auto& e) { e.SetNouveau(u"Nouveau-2026"_s); }), S::Rester, 1},
        {"Enter validates it", [](auto& e) { return e.EntreeAncien(); }, S::FocusNouveau, 2},
        {"the new one", frappe([](auto& e) { e.SetNouveau(u"Nouveau-2026"_s); }), S::Rester, 2},
        {"a different confirmation", frappe([](auto& e) { e.SetConfirmation(u"Nouveau-2027"_s); }), S::Rester, 2},
        {"Enter there", [](auto& e) { return e.EntreeConfirmation(); }, S::Rester, 2},
        {"the confirmation", frappe([](auto& e) { e.SetConfirmation(u"Nouveau-2026"_s); }), S::Rester, 3},
        {"the current one changed", frappe([](auto& e) { e.SetAncien(u"Mot2Passe!"_s); }), S::Rester, 1},
        {"and validated wrong", [](auto& e) { return e.EntreeAncien(); }, S::Rester, 1},
        {"put back", frappe([](auto& e) { e.SetAncien(u"Mot2Passe"_s); }), S::Rester, 1},
        {"validated", [](auto& e) { return e.EntreeAncien(); }, S::FocusNouveau, 2},
        {"new", frappe([](auto& e) { e.SetNouveau(u"Nouveau-2026"_s); }), S::Rester, 2},
        {"confirmed", frappe([](auto& e) { e.SetConfirmation(u"Nouveau-2026"_s); }), S::Rester, 3},
        {"Enter in the confirmation writes", [](auto& e) { return e.EntreeConfirmation(); }, S::Valide, 3},
    };
    // A new user's password is locked by the table's default.
    ASSERT_TRUE(ModifierMDPModifiableUtilisateur(Standard, true));
    Etat.Ouvrir();
    for (const Pas& p : pas) {
        EXPECT_EQ(p.Action(Etat), p.Suite) << p.Nom;
        EXPECT_EQ(Etat.Etat(), p.Etat) << p.Nom;
        // The new fields open at state 2 and the button at state 3 only, whichever step led there.
        EXPECT_EQ(Etat.NouveauActif(), p.Etat >= 2) << p.Nom;
        EXPECT_EQ(Etat.ValiderActif(), p.Etat == 3) << p.Nom;
    }
    // Two messages for the whole session: Enter on the differing confirmation, and Enter on the
    // wrong current password. Typing alone shows none.
    EXPECT_EQ(Textes(), (QStringList{u"La confirmation ne correspond pas au nouveau mot de passe !"_s,
                                     u"Mot de passe actuel incorrect !"_s}));
    EXPECT_TRUE(MotDePasseEst(Standard, u"Nouveau-2026"_s));
    // One wrong try out of three was used. The correct validation that followed neither cost a try
    // nor gave one back.
    EXPECT_EQ(Etat.EssaisRestants(), 2);
}

TEST_F(EtatMotDePasse, TheThirdWrongCurrentPasswordCloses)
{
    Etat.Ouvrir();
    Etat.SetAncien(u"faux"_s);
    // Each Enter counts as a try even when the text hasn't changed since the last one.
    EXPECT_EQ(Etat.EntreeAncien(), S::Rester);
    EXPECT_EQ(Etat.EntreeAncien(), S::Rester);
    EXPECT_EQ(Etat.EntreeAncien(), S::Fermer);
    // The third failure shows its message as well before the dialog closes.
    EXPECT_EQ(Textes(), QStringList(3, u"Mot de passe actuel incorrect !"_s));
    EXPECT_TRUE(MotDePasseEst(Spr, u"Racine-2026"_s));
}

TEST_F(EtatMotDePasse, ALockedPasswordStaysAtOneAndClosesOnTheFirstKeyInTheCode)
{
    // The flag is put in the base before the code is entered, and the password given below is the
    // right one, so the lock alone causes the refusal.
    ASSERT_TRUE(ModifierMDPModifiableUtilisateur(AdminPotentiel, false));
    Etat.Ouvrir();
    Etat.SetCode(u"adm"_s);
    Etat.SetAncien(u"Gerer2Tout"_s);
    EXPECT_EQ(Etat.EntreeAncien(), S::Rester);
    EXPECT_EQ(Etat.Etat(), 1);
    // The reason is told here: the earlier Enter gave only the general message about an incorrect
    // password.
    EXPECT_EQ(Etat.ToucheCode(), S::Fermer);
    EXPECT_EQ(Textes(), (QStringList{u"Mot de passe actuel incorrect !"_s,
                                     u"Le mot de passe de cet utilisateur n'est pas modifiable !"_s}));
}

TEST_F(EtatMotDePasse, ANewPasswordNeedsEightCharactersUnlessTheOptionAllowsEmpty)
{
    struct Cas
    {
        const char* Nom;
        bool Option;
        QString Nouveau;
        int Etat;
    };
    // The length is taken without the blanks at either end: the fourth text has 11 characters but
    // counts as 7, so it stays at state 2 like the plain seven.
    const Cas cas[] = {
        {"empty", false, QString(), 2},         {"seven", false, u"1234567"_s, 2},
        {"eight", false, u"12345678"_s, 3},     {"eight with blanks around", false, u"  1234567  "_s, 2},
        {"empty, allowed", true, QString(), 3},
    };
    for (const Cas& c : cas) {
        OptionsCommunProduits.autoriser_motdepasseadminvide = c.Option;
        // Opening again starts a new session on the supervisor, so nothing typed in the previous
        // case remains.
        Etat.Ouvrir();
        Etat.SetAncien(u"Racine-2026"_s);
        ASSERT_EQ(Etat.EntreeAncien(), S::FocusNouveau) << c.Nom;
        Etat.SetNouveau(c.Nouveau);
        Etat.SetConfirmation(c.Nouveau);
        EXPECT_EQ(Etat.Etat(), c.Etat) << c.Nom;
        // Below state 3 Valider does nothing and the dialog stays open.
        EXPECT_EQ(Etat.Valider(), c.Etat == 3 ? S::Valide : S::Rester) << c.Nom;
        if (c.Etat == 3) {
            // An accepted case has really changed the password. It is put back because the next
            // case begins by validating this same one.
            ASSERT_TRUE(ModifierMotDePasseUtilisateur(Spr, MotDePasse(u"Racine-2026"_s), true));
        }
    }
    EXPECT_EQ(Textes(), QStringList{}) << "Valider says nothing; Enter in the confirmation does";
}

} // namespace
