// The user picker's offer over a real user base, what a validation assigns, and where the picker
// opens beside its list.

#include "admin/model/OffreSelectionUtilisateurs.h"
#include "admin/model/tests/BaseAdminEssai.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Runs the user picker's offer against a user base, then checks where the picker window is placed.
// The fixture creates the users a test needs, builds an offer for one profile and one planning,
// and reads the offered logins back row by row. Assignments and deletions made between two offers
// change what the next one contains, so the order of the steps inside a test matters. The
// placement tests at the end need no base: they compare computed corners with plain rectangles.
class OffreSelection : public BaseAdminEssai
{
protected:
    // Builds a new offer on every call, so a call sees the assignments as they stand at that
    // moment. The result of the filling goes out through ARempli, and a refused filling is
    // expected to leave no rows.
    QStringList Offre(uint32_t AGroupe, uint32_t AServeur, bool& ARempli)
    {
        TOffreSelectionUtilisateurs offre(AGroupe, AServeur);
        ARempli = offre.RemplirSelection();
        QStringList l;
        // Rows are numbered from 1, so the last one is NombreLignes() itself.
        for (int32_t i = 1; i <= offre.NombreLignes(); ++i)
            l << offre.Login(i);
        return l;
    }
    // Creates the user through the service, then sets the administrator flag in a second step. The
    // checks are EXPECT and not ASSERT because a gtest ASSERT returns without a value, which does
    // not compile in a function returning a number.
    uint32_t Utilisateur(const QString& ALogin, bool AAdmin)
    {
        uint32_t n = 0;
        GetServiceUtilisateurDeBase(Base)->Creer(QString(), ALogin, QString(), essai_uti::Login(ALogin),
                                                 TypeGenreUtilisateur::GU_Standard, n);
        EXPECT_NE(n, 0u);
        EXPECT_TRUE(ModifierAdminPotentielUtilisateur(n, AAdmin));
        return n;
    }
};

TEST_F(OffreSelection, OffersFollowTheProfileAndTheAssignments)
{
    // Created after alice and adm so that login order differs from number order.
    const uint32_t aaron = Utilisateur(u"aaron"_s, true);
    Utilisateur(u"zelie"_s, false);
    // Standard is alice. Being assigned on ServeurArrete takes her out of the offers for that
    // planning but leaves her in those for ServeurEnService.
    ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, GroupeModification, ServeurArrete));
    struct Cas
    {
        const char* Nom;
        uint32_t Groupe;
        uint32_t Serveur;
        QStringList Offerts;
        QString Refus;
    };
    const Cas cas[] = {
        {"any profile: neither SPR nor the guest",
         GroupeModification,
         ServeurEnService,
         {u"aaron"_s, u"adm"_s, u"alice"_s, u"zelie"_s},
         QString()},
        {"assigned on the planning, to any profile",
         GroupeAdministration,
         ServeurArrete,
         {u"aaron"_s, u"adm"_s},
         QString()},
        {"assigned elsewhere is still offered",
         GroupeModification,
         ServeurArrete,
         {u"aaron"_s, u"adm"_s, u"zelie"_s},
         QString()},
    };
    for (const Cas& c : cas) {
        bool rempli = false;
        EXPECT_EQ(Offre(c.Groupe, c.Serveur, rempli), c.Offerts) << c.Nom;
        EXPECT_TRUE(rempli) << c.Nom;
        // The messages are not cleared between cases, so one unexpected message fails the later
        // cases too.
        EXPECT_TRUE(Messages().Messages.empty()) << c.Nom;
    }

    // Administration offers potential administrators only; with none left, a refusal.
    ASSERT_TRUE(AffecterUtilisateurGroupe(aaron, GroupeModification, ServeurEnService));
    ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeAdministration, ServeurEnService));
    // Starts at true so that the false expected below can come from nothing but the filling.
    bool rempli = true;
    EXPECT_TRUE(Offre(GroupeAdministration, ServeurEnService, rempli).isEmpty());
    EXPECT_FALSE(rempli);
    // Stops the test here if there is no message, since the next lines read index 0.
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Pas d'administrateur disponible."_s);
    EXPECT_EQ(Messages().Messages[0].Titre, u"Affectation impossible !"_s);

    Messages().Messages.clear();
    // aaron and adm are already assigned on this planning. Assigning alice and deleting zelie
    // empties the offer, this time for the profile open to plain users, whose refusal has its own
    // text.
    ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, GroupeModification, ServeurEnService));
    ASSERT_TRUE(SupprimerUtilisateur(Base->XiUtilisateur()->NumeroParLogin(essai_uti::Login(u"zelie"_s))));
    EXPECT_TRUE(Offre(GroupeModification, ServeurEnService, rempli).isEmpty());
    EXPECT_FALSE(rempli);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Pas d'utilisateur disponible."_s);
}

TEST_F(OffreSelection, ValidationAssignsTheSelectedRowsOnly)
{
    TOffreSelectionUtilisateurs offre(GroupeModification, ServeurEnService);
    ASSERT_TRUE(offre.RemplirSelection());
    ASSERT_EQ(offre.NombreLignes(), 2); // adm, alice
    EXPECT_EQ(offre.Libelle(2), u"alice"_s);
    // A row past the end gives user 0 rather than an error.
    EXPECT_EQ(offre.UtilisateurDeLigne(3), 0u);

    // Nothing selected: nothing assigned, and the validation still succeeds.
    EXPECT_TRUE(offre.AffecterSelection({}));
    EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroParServeurEtUtilisateur(ServeurEnService, Standard), 0u);

    // Row 2 is alice. Row 7 does not exist: it is skipped and the validation still succeeds.
    EXPECT_TRUE(offre.AffecterSelection({2, 7}));
    EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroGroupe(Standard, ServeurEnService), GroupeModification);
    // adm, in row 1, was offered but not selected, and group 0 means no assignment.
    EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroGroupe(AdminPotentiel, ServeurEnService), 0u);
}

// The wanted corner is the control's x plus its width, and its top minus 12: 100 + 300 = 400 and
// 200 - 12 = 188. QRect::right() would give 399. Without room, 1200 + 320 passes 1280, so the left
// side is tried: 1000 - 320 = 680. If that is negative too, x is centred: (1280 - 320) / 2 = 480.
TEST(PlacementEcranSelec, BesideTheListInsideTheScreen)
{
    const QRect ecran(0, 0, 1280, 1024);
    // Its own position, 500, shows up in the result when the control touches the left or top edge
    // of the screen; the two axes are decided separately.
    const QRect fenetre(500, 500, 320, 400);
    struct Cas
    {
        const char* Nom;
        QRect Controle;
        QPoint Attendu;
    };
    const Cas cas[] = {
        {"on the right, 12 pixels higher", QRect(100, 200, 300, 150), QPoint(400, 188)},
        {"no room on the right: on the left", QRect(1000, 200, 200, 150), QPoint(680, 188)},
        {"room on neither side: centred", QRect(200, 200, 900, 150), QPoint(480, 188)},
        {"past the bottom: centred on the screen", QRect(100, 900, 300, 50), QPoint(400, 312)},
        {"a control at the left edge keeps the window's left", QRect(0, 200, 300, 150), QPoint(500, 188)},
        {"a control at the top edge keeps the window's top", QRect(100, 0, 300, 150), QPoint(400, 500)},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(PlacerEcranSelec(c.Controle, fenetre, ecran).topLeft(), c.Attendu) << c.Nom;
    }
}

// Asked from the assignments' list, on the right half of the main window: the picker stays over
// that window, beside the list, rather than beside the window on the screen.
TEST(PlacementEcranSelec, BesideTheListInsideItsWindow)
{
    const QRect ecran(0, 0, 1600, 1000);
    const QRect fenetre(0, 0, 368, 396);
    const QRect principale(0, 0, 900, 620);
    struct Cas
    {
        const char* Nom;
        QRect Controle;
        // Empty when the picker has no owner window; the screen is then the limit.
        std::optional<QRect> Proprietaire;
        QPoint Attendu;
    };
    // The owner replaces the screen as the limit: 890 + 368 passes 900, so x becomes 450 - 368 =
    // 82. Too low, 388 + 396 passes 620 and y is centred: (620 - 396) / 2 = 112. An owner of 300
    // by 300 cannot hold 368 by 396, so the screen counts again and 450 + 200 = 650 fits.
    const Cas cas[] = {
        {"list on the right: on its left, inside the window", QRect(450, 120, 440, 480), principale, QPoint(82, 108)},
        {"list on the left: on its right, inside the window", QRect(10, 120, 300, 480), principale, QPoint(310, 108)},
        {"too low for the window: raised inside it", QRect(450, 400, 440, 200), principale, QPoint(82, 112)},
        {"a window too small for the picker: beside the list on the screen", QRect(450, 120, 200, 150),
         QRect(400, 100, 300, 300), QPoint(650, 108)},
        {"without an owner: beside the list on the screen", QRect(450, 120, 440, 480), std::nullopt, QPoint(890, 108)},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(PlacerEcranSelec(c.Controle, fenetre, ecran, c.Proprietaire).topLeft(), c.Attendu) << c.Nom;
    }
}

} // namespace
