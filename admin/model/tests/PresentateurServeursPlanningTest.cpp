// The plannings list's commands over the test base: the menus by user and selection, planning
// creation with its default names and the creator's assignment, publications added to the
// selected planning, deletion with its refusals, and what the right side shows.

#include "admin/model/PresentateurServeursPlanning.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Runs the commands of the plannings list against the test base. Ouvrir logs a user on, builds the
// presenter for that user and reads the rows; a test then selects servers by number or rows by
// rank, runs a command and looks at the base, the table, the selection and the messages. The
// fixture owns one presenter at a time. Servers added to or deleted from the base without the
// presenter appear in its rows only after Actualiser.
class PresentateurServeursPlanning : public BaseAdminEssai
{
protected:
    // The presenter of a user, its rows read.
    TPresentateurListeServeursPlanning& Ouvrir(uint32_t AUtilisateur)
    {
        Connecter(AUtilisateur);
        // Replaces the previous presenter and destroys it, so a reference returned by an earlier
        // Ouvrir must not be used afterwards.
        Presentateur = std::make_unique<TPresentateurListeServeursPlanning>(AUtilisateur);
        Presentateur->Actualiser();
        return *Presentateur;
    }
    void TearDown() override
    {
        // The presenter works on the base, so it is released before the base is taken down.
        Presentateur.reset();
        BaseAdminEssai::TearDown();
    }

    // Hidden entries are left out and disabled ones get " (inactif)", so one list checks
    // visibility, state and order. True asks for the add menu, false for the context menu.
    QStringList Menu(bool APlus)
    {
        QStringList t;
        for (const TypeElementMenuPlanning& e : Presentateur->RemplirMenu(APlus))
            if (e.Visible)
                t << e.Libelle + (e.Active ? QString() : u" (inactif)"_s);
        return t;
    }
    QStringList Textes()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Titre + u"|"_s + m.Texte;
        return t;
    }
    // An unknown number gives an empty name, which the tests take as the sign that the planning no
    // longer exists.
    QString NomServeur(uint32_t ANumero)
    {
        TypeServeurDonnees s;
        return Base->XiServeurDonnees()->TryGetArticle(ANumero, s) ? s.NomSysteme : QString();
    }
    // TryGetArticle reports a missing row through its result, so a deleted publication can be
    // looked up; the row it reads is not used.
    bool ExisteSecondaire(uint32_t ANumero)
    {
        TypeServeurSecondaire s;
        return Base->XiServeurSecondaire()->TryGetArticle(ANumero, s);
    }

    std::unique_ptr<TPresentateurListeServeursPlanning> Presentateur;
};

TEST_F(PresentateurServeursPlanning, MenusDependOnTheUserAndTheSelection)
{
    auto& p = Ouvrir(Spr);
    const QString creer = u"Ajouter un planning"_s, http = u"Ajouter une publication ORVENTA.net"_s,
                  ws = u"Ajouter une publication Service Web"_s;
    // Nothing selected: the publication items are disabled; only the context menu deletes.
    EXPECT_EQ(Menu(true), (QStringList{creer, http + u" (inactif)"_s, ws + u" (inactif)"_s}));
    // The context menu offers deletion, enabled, even with nothing selected.
    EXPECT_EQ(Menu(false), (QStringList{creer, http + u" (inactif)"_s, ws + u" (inactif)"_s, u"Supprimer"_s}));
    // One selected planning gives a new publication its destination, so both publication entries
    // become active.
    p.SelectionnerServeurs({ServeurArrete}, {});
    EXPECT_EQ(Menu(true).mid(0, 3), (QStringList{creer, http, ws}));
    // Web belongs to the planning in service, not to the selected one. The selection then points
    // at two plannings, and the publication entries are off again.
    p.SelectionnerServeurs({ServeurArrete}, {Web});
    EXPECT_EQ(Menu(true).mid(1, 2), (QStringList{http + u" (inactif)"_s, ws + u" (inactif)"_s}));
    EXPECT_TRUE(Messages().Messages.empty());

    // The right is taken away before the presenter is built. The user then gets an empty menu and
    // a message, not a menu of disabled entries.
    ASSERT_TRUE(ModifierAdminPotentielUtilisateur(Standard, false));
    Ouvrir(Standard);
    EXPECT_TRUE(Presentateur->RemplirMenu(true).empty());
    EXPECT_EQ(Textes(), QStringList{u"|L'utilisateur alice ne peut pas administrer de planning !"_s});
}

TEST_F(PresentateurServeursPlanning, NewPlanningsTakeFreeNamesAndTheirCreatorAdministersThem)
{
    auto& p = Ouvrir(Spr);
    std::vector<uint32_t> crees;
    for (int i = 0; i < 3; ++i) {
        // Creation leaves the new planning selected, which is how its number is obtained on the
        // next line.
        p.CreerPlanning();
        crees.push_back(p.Table().SelectionServeursDonnees()->GetPremierNumeroExterne());
    }
    EXPECT_EQ(NomServeur(crees[0]), u"Sans nom"_s);
    EXPECT_EQ(NomServeur(crees[1]), u"Sans nom (1)"_s);
    EXPECT_EQ(NomServeur(crees[2]), u"Sans nom (2)"_s);
    // Each creation replaces the selection, so after three of them one row is selected, not three.
    EXPECT_EQ(p.NombreSelectionnes(), 1);
    // The super user administers every planning without an assignment.
    EXPECT_EQ(Base->XiAffectationUtilisateur()->ListeNumeros().Length(), 0);

    // The user base lets a potential administrator write once he administers a planning.
    ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeAdministration, ServeurEnService));
    auto& q = Ouvrir(AdminPotentiel);
    q.CreerPlanning();
    // Read through the new presenter, as p was destroyed when AdminPotentiel's list was opened.
    const uint32_t sien = q.Table().SelectionServeursDonnees()->GetPremierNumeroExterne();
    // The suffix continues after "(2)" although another user creates the planning: names are
    // compared across the plannings of the base, not per user.
    EXPECT_EQ(NomServeur(sien), u"Sans nom (3)"_s);
    // The test assigned this user to ServeurEnService only, so the assignment to the new planning
    // has to come from the creation itself.
    EXPECT_TRUE(Base->XiAffectationUtilisateur()->EstAdministrateurServeur(AdminPotentiel, sien));
    // Confirms that GroupeAdministration, used for the assignment above, is the group the base
    // regards as the administrators'.
    EXPECT_EQ(Base->XiGroupeUtilisateurs()->NumeroGroupeAdministrateurs(), GroupeAdministration);
}

TEST_F(PresentateurServeursPlanning, APublicationGoesToTheSelectedPlanningOrToThePublicationsPlanning)
{
    auto& p = Ouvrir(Spr);
    // No planning is selected, only a publication: the new one must go to the planning that owns
    // Web, ServeurEnService.
    p.SelectionnerServeurs({}, {Web});
    p.Executer(TypeCommandePlanning::cpAjouterPublicationHttp);
    const uint32_t s = p.Table().SelectionServeursSecondaires()->GetPremierNumeroExterne();
    TypeServeurSecondaire nouvelle;
    Base->XiServeurSecondaire()->GetArticle(s, nouvelle);
    EXPECT_EQ(nouvelle.NumeroServeurDonnees, ServeurEnService);
    EXPECT_EQ(nouvelle.NomPublie, u"ORVENTA.net"_s);
    // The selection has moved from Web to the new publication, which is how its number was read
    // above.
    EXPECT_EQ(p.NombreSelectionnes(), 1);
    // The search returns 0 for a row it does not find. The new row must be there without the test
    // calling Actualiser.
    EXPECT_NE(p.Table().ChercherLigneServeurSecondaire(s), 0u);

    // A planning the user does not administer.
    auto& q = Ouvrir(AdminPotentiel);
    q.SelectionnerServeurs({ServeurArrete}, {});
    // Counted just before the command, so that the equality below shows the refusal left no
    // publication behind.
    const auto avant = Base->XiServeurSecondaire()->ListeNumeros().Length();
    q.Executer(TypeCommandePlanning::cpAjouterPublicationServiceWeb);
    EXPECT_EQ(Textes(), QStringList{u"Création impossible !|Vous n'êtes pas administrateur de ce planning."_s});
    EXPECT_EQ(Base->XiServeurSecondaire()->ListeNumeros().Length(), avant);
}

TEST_F(PresentateurServeursPlanning, DeletionSparesOpenAndUnadministeredPlannings)
{
    // One deletion attempt: who asks, what is selected, the answer given to the question, then the
    // expected messages and what is gone. User 0 is Spr, any other value AdminPotentiel. The case
    // names show that answer 6 is yes and 7 is no.
    struct TCasSuppression
    {
        const char* Nom;
        uint32_t Utilisateur;
        bool Arrete, EnService, PublicationHttp;
        int32_t Reponse;
        QStringList Messages;
        bool ArreteSupprime, HttpSupprime;
    };
    const QString toutes = u"|Voulez-vous vraiment supprimer le(s) planning(s) sélectionné(s) ?"_s;
    // Asked instead of the first question when only part of the selection can be deleted.
    const QString partielle = u"|Certains plannings ne peuvent pas être supprimés. Confirmez vous la suppression des "
                              u"autres plannings sélectionnés ?"_s;
    const QString ouvert = u"Il est impossible de supprimer un planning ouvert !"_s;
    const QString nonAdmin = u"Vous n'êtes pas administrateur de ce planning."_s;
    const TCasSuppression cas[] = {
        {"stopped planning, yes", 0, true, false, false, 6, {toutes}, true, false},
        {"stopped planning, no", 0, true, false, false, 7, {toutes}, false, false},
        {"running and stopped", 0, true, true, false, 6, {partielle}, true, false},
        {"running only", 0, false, true, false, 6, {u"Suppression impossible !|"_s + ouvert}, false, false},
        {"publication of a running planning",
         0,
         false,
         false,
         true,
         6,
         {u"Suppression impossible !|"_s + ouvert},
         false,
         false},
        {"not administered", 1, true, false, false, 6, {u"Suppression impossible !|"_s + nonAdmin}, false, false},
        {"open and not administered",
         1,
         true,
         true,
         false,
         6,
         {u"Suppression impossible !|"_s + ouvert + u"\r\n"_s + nonAdmin},
         false,
         false},
    };
    for (const TCasSuppression& c : cas) {
        SCOPED_TRACE(c.Nom);
        auto& p = Ouvrir(c.Utilisateur == 0 ? Spr : AdminPotentiel);
        std::vector<uint32_t> d;
        if (c.Arrete)
            d.push_back(ServeurArrete);
        if (c.EnService)
            d.push_back(ServeurEnService);
        p.SelectionnerServeurs(d, c.PublicationHttp ? std::vector<uint32_t>{Http} : std::vector<uint32_t>{});
        // Messages are cleared and the answer is set before the command, because the question is
        // asked while Executer runs.
        Messages().Messages.clear();
        Messages().Reponse = c.Reponse;
        p.Executer(TypeCommandePlanning::cpSupprimer);
        EXPECT_EQ(Textes(), c.Messages);
        // The planning is checked twice, in the base by its empty name and below in the table by
        // its row, so the display cannot keep a planning the base has lost.
        EXPECT_EQ(NomServeur(ServeurArrete).isEmpty(), c.ArreteSupprime);
        EXPECT_FALSE(NomServeur(ServeurEnService).isEmpty());
        EXPECT_EQ(!ExisteSecondaire(Http), c.HttpSupprime);
        EXPECT_EQ(p.Table().ChercherLigne(ServeurArrete, 0) == 0, c.ArreteSupprime);
        if (c.ArreteSupprime)
            return; // the base has changed for the next cases
    }
}

TEST_F(PresentateurServeursPlanning, StoppedPublicationsAreDeletedEachOnItsOwn)
{
    auto& p = Ouvrir(Spr);
    const uint32_t a = AjouterServeurSecondaire(ServeurArrete, TypeGenreServeurSecondaire::GSS_ServeurHttp);
    const uint32_t b = AjouterServeurSecondaire(ServeurArrete, TypeGenreServeurSecondaire::GSS_ServeurServiceWeb);
    // Both publications were added behind the presenter's back, so its rows are read again before
    // they can be selected.
    p.Actualiser();
    // The planning itself is not selected; only its two publications, of different kinds, are to
    // be deleted.
    p.SelectionnerServeurs({}, {a, b});
    p.SupprimerSelection();
    EXPECT_FALSE(ExisteSecondaire(a));
    EXPECT_FALSE(ExisteSecondaire(b));
    EXPECT_EQ(p.Table().ChercherLigneServeurSecondaire(a), 0u);
    // Deleted rows also leave the selection, so no command can act on them afterwards.
    EXPECT_EQ(p.NombreSelectionnes(), 0);
}

TEST_F(PresentateurServeursPlanning, TheRightSideShowsOneServerOrExplainsWhyNot)
{
    auto& p = Ouvrir(Spr);
    EXPECT_EQ(p.Parametres().Libelle, u"Sélectionnez un élément pour le modifier"_s);
    // Ranks count the displayed rows. Rank 2 is the planning in service and rank 3 its publication
    // Http, so the ranks used here depend on the servers of the test base and on the planning
    // being expanded.
    p.SelectionnerRangs({2});
    TypeAffichageParametresPlanning un = p.Parametres();
    EXPECT_TRUE(un.AvecParametres);
    EXPECT_EQ(un.NumeroServeurDonnees, ServeurEnService);
    // 0 means that the row is a planning. A publication row, below, gives both numbers, its own
    // and that of its planning.
    EXPECT_EQ(un.NumeroServeurSecondaire, 0u);
    p.SelectionnerRangs({3});
    un = p.Parametres();
    EXPECT_EQ(un.NumeroServeurDonnees, ServeurEnService);
    EXPECT_EQ(un.NumeroServeurSecondaire, Http);
    EXPECT_EQ(p.RangsSelectionnes(), std::vector<int32_t>{3});
    p.SelectionnerRangs({1, 3});
    // Two rows leave no single server to show, so the right side falls back to the prompt used
    // when nothing is selected, while both ranks stay selected.
    EXPECT_FALSE(p.Parametres().AvecParametres);
    EXPECT_EQ(p.Parametres().Libelle, u"Sélectionnez un élément pour le modifier"_s);
    EXPECT_EQ(p.RangsSelectionnes(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(p.TexteFantome(1), u"EnService"_s);

    // Collapsing through a data-server row only; a publication row does nothing.
    EXPECT_FALSE(p.CliquerDeploiement(3));
    // The result tells whether the click did anything. Collapsing hides the publications of row 2,
    // which leaves two rows, the two plannings.
    EXPECT_TRUE(p.CliquerDeploiement(2));
    EXPECT_EQ(p.Table().NombreLignes(), 2);

    // Nothing left: the list's caption and the server-side text.
    ASSERT_TRUE(SupprimerServeurDonnees(ServeurArrete));
    ASSERT_TRUE(SupprimerServeurDonnees(ServeurEnService));
    // The plannings were deleted directly in the base; until this call the presenter would still
    // hold their rows.
    p.Actualiser();
    EXPECT_TRUE(p.Parametres().ZoneLibreVisible);
    EXPECT_EQ(p.Parametres().Libelle,
              u"La création et la gestion des plannings se fait directement à partir de l'application serveur."_s);
}

} // namespace
