// The assignments screen's refresh over a real user base: who sees plannings at all, and what
// the right side shows for the plannings kept from the left list.

#include "admin/model/PresentateurAffectationsUtilisateurs.h"
#include "admin/model/tests/BaseAdminEssai.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Drives the assignments presenter without a window, over the base set up by the parent fixture.
// One test changes the connected user and asks whether plannings are visible; the other refreshes
// with a list of selected plannings and reads back the title, the caption and the planning shown.
// Both reuse one presenter through their cases, so a case also checks that nothing remains from
// the one before.
class AffectationsEssai : public BaseAdminEssai
{
protected:
    TPresentateurAffectationsUtilisateurs Presentateur;
};

TEST_F(AffectationsEssai, SeulsLeSuperviseurEtLesAdministrateursPotentielsVoientDesPlannings)
{
    struct Cas
    {
        const char* Nom;
        uint32_t Connecte;
        bool Voit;
    };
    // The number 0 and a number absent from the base are treated like a plain user: no plannings,
    // no error.
    const Cas cas[] = {
        {"SPR", Spr, true},
        {"a potential administrator", AdminPotentiel, true},
        {"a plain user", Standard, false},
        {"nobody connected", 0, false},
        {"a number no user has", 9999, false},
    };
    for (const Cas& c : cas) {
        Presentateur.SetUtilisateurConnecte(c.Connecte);
        EXPECT_EQ(Presentateur.VoitPlannings(), c.Voit) << c.Nom;
    }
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
    // The right side needs exactly one planning. With two, the title still names the first of the
    // selection, but the caption asks for a choice and PlanningAffiche() is 0.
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

} // namespace
