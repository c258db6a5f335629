// The assignments screen over a real user base: who sees which plannings, the profiles of one
// planning with their users, the drag between profiles and out of the list, and the deletions
// with their failure count.

#include "admin/model/PresentateurAffectationsUtilisateurs.h"
#include "admin/model/tests/BaseAdminEssai.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

class AffectationsEssai : public BaseAdminEssai
{
protected:
    void Affecter(uint32_t AUtilisateur, uint32_t AGroupe, uint32_t APlanning)
    {
        ASSERT_TRUE(AffecterUtilisateurGroupe(AUtilisateur, AGroupe, APlanning));
    }

    uint32_t GroupeDe(uint32_t AUtilisateur, uint32_t APlanning)
    {
        TypeAffectationUtilisateur a;
        return Base->XiAffectationUtilisateur()->NumeroAffectation(AUtilisateur, APlanning, a)
                   ? a.NumeroGroupeUtilisateurs
                   : 0;
    }

    // The user lines of the planning shown, as the list would select them.
    std::vector<TypeLigneAffectation> LignesUtilisateurs(std::initializer_list<uint32_t> AUtilisateurs)
    {
        std::vector<TypeLigneAffectation> resultat;
        for (const TypeLigneAffectation& l : Presentateur.Lignes())
            for (uint32_t u : AUtilisateurs)
                if (l.GenreLigne == GenreLigneUtilisateur && l.Reference == u)
                    resultat.push_back(l);
        return resultat;
    }

    TypeLigneAffectation LigneGroupe(uint32_t AGroupe)
    {
        for (const TypeLigneAffectation& l : Presentateur.Lignes())
            if (l.GenreLigne == GenreLigneProfil && l.Reference == AGroupe)
                return l;
        return {};
    }

    void Montrer(uint32_t AConnecte, uint32_t APlanning)
    {
        Connecter(AConnecte);
        Presentateur.SetUtilisateurConnecte(AConnecte);
        Presentateur.Actualiser({APlanning});
        (void)Presentateur.Lignes();
    }

    TPresentateurAffectationsUtilisateurs Presentateur;
};

TEST_F(AffectationsEssai, PlanningsVusSelonLUtilisateurConnecte)
{
    const uint32_t autre = [&] {
        uint32_t n = 0;
        EXPECT_TRUE(CreerServeurDonnees(u"Annexe"_s, n));
        return n;
    }();
    Affecter(AdminPotentiel, GroupeAdministration, ServeurEnService);
    Affecter(AdminPotentiel, GroupeModification, autre);
    Affecter(Standard, GroupeModification, ServeurEnService);
    struct Cas
    {
        uint32_t Connecte;
        std::vector<uint32_t> Plannings;
    };
    const Cas cas[] = {
        {Spr, {autre, ServeurArrete, ServeurEnService}},
        {AdminPotentiel, {ServeurEnService}},
        {Standard, {}},
        {Invite, {}},
        {0, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Connecte);
        Presentateur.SetUtilisateurConnecte(c.Connecte);
        EXPECT_EQ(Presentateur.Plannings(), c.Plannings);
    }
    EXPECT_EQ(TexteColonnePlanning(ServeurEnService, 5), u"adm"_s);
    EXPECT_EQ(HintColonnePlanning(ServeurEnService, 0), u"Planning en service"_s);
    EXPECT_EQ(HintColonnePlanning(ServeurArrete, 0), u"Planning fermé"_s);
    EXPECT_EQ(ImageEtatPlanning(ServeurArrete), u"IdentificationApplicationServeurGris"_s);
    EXPECT_EQ(ImageEtatPlanning(ServeurEnService), u"IdentificationApplicationServeur"_s);
}

TEST_F(AffectationsEssai, TitresSelonLesPlanningsChoisis)
{
    struct Cas
    {
        std::vector<uint32_t> Selection;
        const char16_t* Titre;
        const char16_t* Legende;
        bool Affiche;
    };
    const Cas cas[] = {
        {{}, u" Affectation des utilisateurs dans les profils", u"Sélectionnez un planning", false},
        {{ServeurEnService}, u" EnService : Affectation des utilisateurs dans les profils", u"", true},
        {{ServeurArrete, ServeurEnService},
         u" Arrete : Affectation des utilisateurs dans les profils",
         u"Sélectionnez un planning",
         false},
    };
    for (const Cas& c : cas) {
        Presentateur.Actualiser(c.Selection);
        EXPECT_EQ(Presentateur.TitreUtilisateurs(), QString::fromUtf16(c.Titre));
        EXPECT_EQ(Presentateur.LegendePanneauDroit(), QString::fromUtf16(c.Legende));
        EXPECT_EQ(Presentateur.PlanningAffiche() != 0, c.Affiche);
    }
}

// Every profile in number order, each followed by its users there; the supervisor and the guest
// never, whatever their assignments say.
TEST_F(AffectationsEssai, ProfilsEtUtilisateursDuPlanning)
{
    Affecter(Standard, GroupeModification, ServeurEnService);
    Affecter(AdminPotentiel, GroupeAdministration, ServeurEnService);
    Affecter(Invite, GroupeModification, ServeurEnService);
    Affecter(Standard, Groupe(u"Consultation"_s), ServeurArrete);
    Montrer(Spr, ServeurEnService);
    const std::vector<TypeLigneAffectation> attendu{
        {GenreLigneProfil, GroupeAdministration, 0, u"Administration"_s, 0},
        {GenreLigneUtilisateur, AdminPotentiel, GroupeAdministration, u"adm"_s, 1},
        {GenreLigneProfil, GroupeModification, 0, u"Modification"_s, 0},
        {GenreLigneUtilisateur, Standard, GroupeModification, u"alice"_s, 1},
        {GenreLigneProfil, Groupe(u"Consultation"_s), 0, u"Consultation"_s, 0},
    };
    EXPECT_EQ(Presentateur.Lignes(), attendu);
    EXPECT_TRUE(Presentateur.Administre());
    EXPECT_EQ(Presentateur.GroupePourSelecteur(attendu[0]), GroupeAdministration);
    EXPECT_EQ(Presentateur.GroupePourSelecteur(attendu[1]), 0u);
    EXPECT_FALSE(Presentateur.LigneSelectionnable(attendu[2]));
    EXPECT_EQ(Presentateur.TexteCellule(attendu[3], 0), u"alice"_s);
    EXPECT_EQ(Presentateur.TexteCellule(attendu[2], 1), QString());
}

// A drag onto a row gives its profile (a user line: that user's); Administration refuses the
// users who are not potential administrators and still takes the others; dropped outside, the
// assignments go and the users stay.
TEST_F(AffectationsEssai, GlisserEntreProfilsEtHorsDeLaListe)
{
    Affecter(Standard, GroupeModification, ServeurEnService);
    Affecter(AdminPotentiel, GroupeModification, ServeurEnService);
    Montrer(Spr, ServeurEnService);

    const TypeLigneAffectation administration = LigneGroupe(GroupeAdministration);
    EXPECT_TRUE(Presentateur.DeplacerLignes(LignesUtilisateurs({Standard, AdminPotentiel}), &administration));
    EXPECT_EQ(GroupeDe(AdminPotentiel, ServeurEnService), GroupeAdministration);
    EXPECT_EQ(GroupeDe(Standard, ServeurEnService), GroupeModification);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte,
              u"Un utilisateur doit être désigné comme administrateur (cf liste des utilisateurs) pour appartenir au "
              u"profil d'utilisation \"Administration\""_s);
    EXPECT_EQ(Messages().Messages[0].Titre, u"Affectation impossible !"_s);

    const TypeLigneAffectation surAlice = LignesUtilisateurs({Standard}).front();
    EXPECT_TRUE(Presentateur.DeplacerLignes(LignesUtilisateurs({AdminPotentiel}), &surAlice));
    EXPECT_EQ(GroupeDe(AdminPotentiel, ServeurEnService), GroupeModification);

    EXPECT_EQ(Presentateur.MessageSuppression(LignesUtilisateurs({Standard, AdminPotentiel})), u"alice\r\nadm"_s);
    EXPECT_TRUE(Presentateur.DeplacerLignes(LignesUtilisateurs({Standard}), nullptr));
    EXPECT_EQ(GroupeDe(Standard, ServeurEnService), 0u);
    EXPECT_NE(Base->XiUtilisateur()->LibelleUtilisateur(Standard), QString());
    EXPECT_EQ(Messages().Messages.size(), 1u);

    EXPECT_EQ(TPresentateurAffectationsUtilisateurs::CouleurFantome(false, false), 0x0000FFu);
    EXPECT_EQ(TPresentateurAffectationsUtilisateurs::CouleurFantome(true, true), 0x008000u);
    EXPECT_EQ(TPresentateurAffectationsUtilisateurs::CouleurFantome(true, false), 0x800000u);
}

TEST_F(AffectationsEssai, SuppressionsEchoueesComptees)
{
    Affecter(Standard, GroupeModification, ServeurEnService);
    Affecter(AdminPotentiel, GroupeModification, ServeurEnService);
    Montrer(Spr, ServeurEnService);
    const auto selection = LignesUtilisateurs({Standard, AdminPotentiel});
    // Gone meanwhile (another administrator, a client): that one cannot be deleted again.
    ASSERT_TRUE(SupprimerAffectation(
        Base->XiAffectationUtilisateur()->NumeroParServeurEtUtilisateur(ServeurEnService, Standard)));
    EXPECT_TRUE(Presentateur.SupprimerLignes(selection));
    EXPECT_EQ(GroupeDe(AdminPotentiel, ServeurEnService), 0u);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"1/2 affectations n'ont pas pu être supprimées"_s);
    EXPECT_EQ(Messages().Messages[0].Titre, u"Suppression impossible !"_s);
}

// Someone who does not administer the planning sees its assignments and changes none of them,
// without a message.
TEST_F(AffectationsEssai, SansAdministrerLePlanningRienNeChange)
{
    Affecter(Standard, GroupeModification, ServeurEnService);
    Affecter(AdminPotentiel, GroupeModification, ServeurEnService);
    Montrer(AdminPotentiel, ServeurEnService);
    EXPECT_FALSE(Presentateur.Administre());
    const auto selection = LignesUtilisateurs({Standard});
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(Presentateur.MessageSuppression(selection), QString());
    EXPECT_FALSE(Presentateur.SupprimerLignes(selection));
    EXPECT_FALSE(Presentateur.DeplacerLignes(selection, nullptr));
    const TypeLigneAffectation administration = LigneGroupe(GroupeAdministration);
    EXPECT_FALSE(Presentateur.DeplacerLignes(selection, &administration));
    EXPECT_EQ(Presentateur.GroupePourSelecteur(LigneGroupe(GroupeModification)), 0u);
    EXPECT_EQ(GroupeDe(Standard, ServeurEnService), GroupeModification);
    EXPECT_TRUE(Messages().Messages.empty());
}

} // namespace
