// The plannings screen over the test base: the tree painted with its boxes, pictures and grey,
// italic and bold names; the expansion box taking only its first pixels; the right side's text
// or parameters; the two menus; a rename in place written to the user base or refused.

#include "admin/widgets/FicheListeServeursPlanning.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/FichesAffichage.h"
#include "admin/widgets/FrameParametresServeurDonnees.h"
#include "admin/widgets/FramesPublication.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/widgets/KXPopupMenu.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Builds the plannings frame over the test base and drives it mainly through its own methods, with
// real Qt events sent only for the right click. Each test but the last starts with Montrer, which
// creates Fiche for a given user; the helpers that read rows, click, select or fill a menu all
// dereference it, so they must come after. Ranks count from 1, as in the presenter's table, while
// grid rows count from 0, so one is taken off wherever a rank becomes a grid row. Selections go
// through the list and then the frame's own handler, after which the tests read the right side or
// run a command.
class EcranPlannings : public BaseAdminEssai
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        // A failed assertion returns before the base is set up; GoogleTest then skips the test
        // body but still runs TearDown, where resetting an empty Fiche does nothing.
        ASSERT_TRUE(PolicesRenduPresentes());
        BaseAdminEssai::SetUp();
    }
    void TearDown() override
    {
        // The frame goes first because it shows what the base holds and must not outlive it.
        Fiche.reset();
        BaseAdminEssai::TearDown();
    }
    void Montrer(uint32_t AUtilisateur)
    {
        // Built without a parent, so the unique_ptr is its sole owner; a second call would replace
        // the frame before.
        Fiche = std::make_unique<TFrameListeServeursPlanning>(nullptr, &SkinOliveExemple(), AUtilisateur);
        Fiche->resize(700, 220);
        Fiche->show();
        QCoreApplication::processEvents();
        // The second pass delivers what the handlers run by the first may have posted.
        QCoreApplication::processEvents();
    }
    QStringList Noms()
    {
        QStringList noms;
        auto& t = Fiche->Presentateur().Table();
        for (int32_t rang = 1; rang <= t.NombreLignes(); ++rang) {
            TypeAffichageServeurPlanning ligne;
            t.LireLigne(rang, ligne);
            noms << ligne.Nom;
        }
        return noms;
    }
    // The list's grid row of a rank, as the grid's viewport sees it.
    QPoint PointLigne(int32_t ARang, int AX)
    {
        TZubStringList& l = Fiche->Liste().Liste();
        // Rank 2 is grid row 1. AX is counted from the left edge of column 0, so small values fall
        // on the expansion box.
        const QRect r = l.RectangleCellule(0, ARang - 1);
        return {r.left() + AX, r.center().y()};
    }
    void Cliquer(int32_t ARang, int AX)
    {
        const QPoint p = PointLigne(ARang, AX);
        // Calls the frame's release handler directly, with no press before it, so the list's own
        // selection by mouse plays no part.
        Fiche->RelacherSouris(p.x(), p.y(), Fiche->Liste().Grille().viewport()->mapToGlobal(p));
    }
    QStringList Menu(TKXPopupMenu& AMenu)
    {
        Fiche->RemplirMenu(AMenu);
        QStringList t;
        // Hidden actions and separators are left out and a disabled one gets a suffix, so an
        // expected text without the suffix also proves that the entry is enabled.
        for (QAction* a : AMenu.actions())
            if (a->isVisible() && !a->isSeparator())
                t << a->text() + (a->isEnabled() ? QString() : u" (inactif)"_s);
        return t;
    }
    // A name not in the list gives indexOf -1 and so rank 0, which names no row; a name held twice
    // gives the first one's rank.
    int32_t Rang(const QString& ANom) { return int32_t(Noms().indexOf(ANom)) + 1; }
    void Selectionner(std::initializer_list<int32_t> ARangs)
    {
        TZubStringList& l = Fiche->Liste().Liste();
        l.ToutDeselectionner();
        for (int32_t r : ARangs)
            l.SelectionnerLigne(uint32_t(r));
        // The frame is told once, after the whole selection is in place, so it never sees the rows
        // added one by one.
        Fiche->SelectionListeChangee();
    }

    std::unique_ptr<TFrameListeServeursPlanning> Fiche;
};

TEST_F(EcranPlannings, TreeShowsPicturesBoxesAndStates)
{
    Montrer(Spr);
    // The relay is no publication; the HTTP one comes before the web service.
    EXPECT_EQ(Noms(), (QStringList{u"Arrete"_s, u"EnService"_s, u"Web"_s, u"Service"_s}));
    EXPECT_EQ(Fiche->Liste().Liste().RowCount(), 4);
    const QImage image = Capturer(Fiche->Liste());
    EXPECT_TRUE(ComparerReference(image, u"admin/widgets"_s, u"plannings-deplie"_s));

    // Collapsed, the publications go and the box shows closed.
    Cliquer(2, 5);
    EXPECT_EQ(Noms(), (QStringList{u"Arrete"_s, u"EnService"_s}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ComparerReference(Capturer(Fiche->Liste()), u"admin/widgets"_s, u"plannings-replie"_s));
}

TEST_F(EcranPlannings, OnlyTheBoxOfAPlanningFoldsIt)
{
    Montrer(Spr);
    // The cases share one frame and each starts from the state the last one left: x = 16 and the
    // publication's row keep 4 rows, x = 0 folds them to 2, and x = 14 unfolds them to 4 again.
    // Changing their order changes the expected counts.
    struct Cas
    {
        int32_t Rang;
        int X;
        int Lignes;
    };
    // Past the box's 15 pixels, and on a publication's row, a click only selects.
    for (const Cas& c : {Cas{2, 16, 4}, Cas{3, 5, 4}, Cas{2, 0, 2}, Cas{2, 14, 4}}) {
        Cliquer(c.Rang, c.X);
        EXPECT_EQ(Fiche->Presentateur().Table().NombreLignes(), c.Lignes) << c.Rang << " " << c.X;
    }
}

TEST_F(EcranPlannings, RightSideShowsTextOrTheSelectedServer)
{
    Montrer(Spr);
    EXPECT_EQ(Fiche->LabelSelectionVide().text(), u"Sélectionnez un élément pour le modifier"_s);
    EXPECT_FALSE(Fiche->FrameParametres().isVisible());
    // Rank 3 is the publication Web, which is why the secondary server's frame is the one
    // expected.
    Selectionner({3});
    EXPECT_TRUE(Fiche->FrameParametres().isVisible());
    EXPECT_TRUE(Fiche->FrameParametres().FramePublicationServeurSecondaire().isVisible());
    EXPECT_EQ(Fiche->findChild<QLabel*>(u"LabelURLPublique"_s)->text(), u"URL publique de \"Web\""_s);
    // With two rows selected there is no single server to edit, so the parameters give way to the
    // same text as with none.
    Selectionner({1, 3});
    EXPECT_FALSE(Fiche->FrameParametres().isVisible());
    EXPECT_EQ(Fiche->LabelSelectionVide().text(), u"Sélectionnez un élément pour le modifier"_s);
    // The selection outlives a rebuild by its server numbers.
    Selectionner({4});
    Fiche->Actualiser();
    // The argument is a rank within the selection, from 1; the result is the row, still 4 after
    // the rebuild.
    EXPECT_EQ(Fiche->Liste().Liste().GetLigneSelectionnee(1), 4u);

    // With both plannings gone there is nothing to select, so the text must change to the one on
    // creating plannings and the list's free zone must show its label.
    ASSERT_TRUE(SupprimerServeurDonnees(ServeurArrete));
    ASSERT_TRUE(SupprimerServeurDonnees(ServeurEnService));
    Fiche->Actualiser();
    EXPECT_EQ(Fiche->LabelSelectionVide().text(),
              u"La création et la gestion des plannings se fait directement à partir de l'application serveur."_s);
    EXPECT_TRUE(Fiche->Liste().LibelleZoneLibre().Visible());
}

TEST_F(EcranPlannings, MenusCarryThePresenterItems)
{
    Montrer(Spr);
    const QString creer = u"Ajouter un planning"_s, http = u"Ajouter une publication ORVENTA.net"_s,
                  ws = u"Ajouter une publication Service Web"_s;
    Selectionner({1});
    EXPECT_EQ(Menu(Fiche->MenuPlus()), (QStringList{creer, http, ws}));
    EXPECT_EQ(Menu(Fiche->MenuContextuel()), (QStringList{creer, http, ws, u"Supprimer"_s}));

    // A menu command runs and the list follows it with the new publication selected.
    Fiche->MenuPlus().actions().at(1)->trigger();
    EXPECT_EQ(Noms().size(), 5);
    EXPECT_EQ(Fiche->Liste().Liste().NombreLignesSelectionnees(), 1);
    EXPECT_TRUE(Fiche->FrameParametres().isVisible());
}

// A right click on a selected row opens the list's context menu, filled as it opens; on a row not
// selected it opens nothing.
TEST_F(EcranPlannings, ARightClickOnASelectedRowOpensTheContextMenu)
{
    Montrer(Spr);
    QWidget* vue = Fiche->Liste().Grille().viewport();
    const auto clicDroit = [vue](QPoint APoint) {
        QMouseEvent appui(QEvent::MouseButtonPress, QPointF(APoint), vue->mapToGlobal(QPointF(APoint)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(vue, &appui);
        QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(APoint), vue->mapToGlobal(QPointF(APoint)),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vue, &relache);
        // Mouse events sent straight to a widget do not make Qt produce the context menu event, so
        // it is sent by hand after the press and release.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, APoint, vue->mapToGlobal(APoint));
        QApplication::sendEvent(vue, &menu);
        QCoreApplication::processEvents();
    };
    Selectionner({1});
    // Row 1 is selected and row 2 is clicked: the click must neither open the menu nor carry the
    // selection along, as the next click on row 1 still finds it selected.
    clicDroit(PointLigne(2, 40));
    EXPECT_FALSE(Fiche->MenuContextuel().isVisible());
    clicDroit(PointLigne(1, 40));
    ASSERT_TRUE(Fiche->MenuContextuel().isVisible());
    QStringList entrees;
    // Read without calling RemplirMenu, so the entries can only come from the opening itself.
    for (QAction* a : Fiche->MenuContextuel().actions())
        if (a->isVisible() && !a->isSeparator())
            entrees << a->text();
    EXPECT_EQ(entrees, (QStringList{u"Ajouter un planning"_s, u"Ajouter une publication ORVENTA.net"_s,
                                    u"Ajouter une publication Service Web"_s, u"Supprimer"_s}));
    Fiche->MenuContextuel().hide();
}

TEST_F(EcranPlannings, TheGuidCommandNamesTheSelectedServer)
{
    Montrer(Spr);
    std::vector<std::pair<uint32_t, uint32_t>> vus;
    // Takes the place of the display and records the two numbers it is handed.
    Fiche->AfficherGUID = [&vus](QWidget*, uint32_t AServeurDonnees, uint32_t AServeurSecondaire) {
        vus.emplace_back(AServeurDonnees, AServeurSecondaire);
    };
    Selectionner({2});
    Fiche->Presentateur().Executer(TypeCommandePlanning::cpVoirGUID);
    Selectionner({3});
    Fiche->Presentateur().Executer(TypeCommandePlanning::cpVoirGUID);
    Selectionner({1, 3});
    Fiche->Presentateur().Executer(TypeCommandePlanning::cpVoirGUID);
    // A planning fills the first number and a publication the second, the other being 0. Three
    // runs leave two pairs because the selection of two rows calls nothing.
    EXPECT_EQ(vus, (std::vector<std::pair<uint32_t, uint32_t>>{{ServeurEnService, 0}, {0, Http}}));
}

TEST_F(EcranPlannings, RenameInPlaceWritesOrRefuses)
{
    Montrer(Spr);
    TInfoColonneServeurPlanning& colonne = Fiche->Colonne();
    QString saisie;
    bool enEditionPendant = false;
    // Stands in for the input: it returns the case's text as validated and leaves the key alone,
    // so a key that changes was changed by the column.
    colonne.Saisir = [&](QWidget*, const QRect&, TypeToucheDeValidation&, QString& ATexte) {
        enEditionPendant = colonne.EnEdition();
        ATexte = saisie;
        return true;
    };
    struct Cas
    {
        QString Ligne;
        QString Saisie;
        TypeToucheDeValidation Touche;
        QString Attendu;
    };
    // The order matters: the first case turns Arrete into Planning B, with the outer spaces
    // trimmed, and the next three look the row up under that new name. The last one renames a
    // publication instead of a planning.
    const Cas cas[] = {
        {u"Arrete"_s, u"  Planning B  "_s, TypeToucheDeValidation::tvRetour, u"Planning B"_s},
        // Another planning's name is refused and the row keeps its own.
        {u"Planning B"_s, u"EnService"_s, TypeToucheDeValidation::tvAucune, u"Planning B"_s},
        {u"Planning B"_s, u"   "_s, TypeToucheDeValidation::tvAucune, u"Planning B"_s},
        // The same name in other letters writes nothing and is no refusal.
        {u"Planning B"_s, u"PLANNING b"_s, TypeToucheDeValidation::tvRetour, u"Planning B"_s},
        {u"Service"_s, u"Service bis"_s, TypeToucheDeValidation::tvRetour, u"Service bis"_s},
    };
    for (const Cas& c : cas) {
        saisie = c.Saisie;
        // Starts as tvRetour, so tvAucune afterwards marks a refusal.
        TypeToucheDeValidation touche = TypeToucheDeValidation::tvRetour;
        bool continuer = true;
        // Rank 0 would become grid row -1 in the call below, so a missing row stops the test here.
        ASSERT_GT(Rang(c.Ligne), 0) << c.Ligne.toStdString();
        colonne.AppliquerProcedureEdition(0, Rang(c.Ligne) - 1, touche, continuer);
        EXPECT_EQ(touche, c.Touche) << c.Saisie.toStdString();
        EXPECT_TRUE(enEditionPendant);
        EXPECT_FALSE(colonne.EnEdition());
        EXPECT_TRUE(Noms().contains(c.Attendu)) << c.Saisie.toStdString();
    }
    TypeServeurDonnees d;
    Base->XiServeurDonnees()->GetArticle(ServeurArrete, d);
    // Read back from the base: the first case's spelling is still stored, so the capitals of
    // "PLANNING b" were not written.
    EXPECT_EQ(d.NomSysteme, u"Planning B"_s);
    // Two cases are refused but only the name already taken brings a message; the blank one is
    // refused silently.
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Cette donnée existe déjà !"_s);
}

TEST_F(EcranPlannings, FiledForItsDisplay)
{
    InitialiserFicheListeServeursPlanning();
    // Declared before the frame so that it is destroyed after it; the other way round, a parent
    // deleting its child would leave the unique_ptr to delete it again.
    QWidget parent;
    std::unique_ptr<QWidget> fiche(
        CreerFicheAffichage(u"TFrameListeServeursPlanning"_s, TContexteFiche{&parent, nullptr, nullptr}));
    ASSERT_NE(fiche, nullptr);
    EXPECT_NE(dynamic_cast<IActualisable*>(fiche.get()), nullptr);
    // findChild matches object names, so renaming one of these controls in the frame breaks the
    // lookup.
    for (const QString& nom : {u"ListeProfils"_s, u"PanelParametres"_s, u"LabelSelectionVide"_s}) {
        EXPECT_NE(fiche->findChild<QWidget*>(nom), nullptr) << nom.toStdString();
    }
    FinaliserFicheListeServeursPlanning();
}

} // namespace
