// The screens' selection list: the export button it keeps, the captions its screen gives by
// functions, the columns a user moves and sizes with their model; and the sort-choice band above
// any selection list, with the colours of indentation levels.

#include "lists/widgets/KXFrameSelec.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"
#include "tests/support/Rendu.h"

#include <QAction>
#include <QCoreApplication>

using namespace orv;

namespace {

struct TContenuFrameEssai : TContenuSelec
{
    bool Actualiser(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&) override { return true; }
    // The row count leaves through ANbLignes, and the unchecked rows are emptied at each fill, so
    // this content carries no check state over from an earlier one.
    bool Remplir(TListeSelec&, TypeLignesSelec&, TypeLignesSelec& ADecoches, int32_t& ANbLignes, bool) override
    {
        ANbLignes = 4;
        ADecoches.clear();
        return false;
    }
    void GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule&, QString& ATexte) override
    {
        // The row fills %1 although the column comes first in the parameters: column 2, row 3
        // gives "L3C2".
        ATexte = QStringLiteral("L%1C%2").arg(ARow).arg(ACol);
    }
};

class FrameSelec : public ::testing::Test
{
protected:
    // Runs before each test's body, hence before its widgets are built: Qt needs its application
    // object by then.
    void SetUp() override { ApplicationRendu(); }

    // Three columns of content numbers 4, 7 and 9; the last one fixed.
    void Preparer(TFrameSelec& AFrame, TypeOptionsListeSelec AOptions)
    {
        // A column model, where a test uses one, must be set before this call, which builds the
        // columns. With the check column at grid position 0, the data columns stand at 1 to 3.
        AFrame.SetKXSkinData(&SkinOliveExemple());
        ASSERT_TRUE(AFrame.Modele().AffecterContenu(&Contenu, AOptions));
        AFrame.Modele().DefinirLignesTitre({1.0});
        // Numbers and widths pair up by position. A negative width marks a fixed column: -50 for
        // number 9 shows as 50 in the grid.
        AFrame.Modele().DefinirColonnes({4, 7, 9}, {60, 40, -50});
        AFrame.ConstruireColonnes();
        AFrame.resize(320, 160);
        AFrame.show();
        QCoreApplication::processEvents();
    }

    // Bears the same numbers as Preparer's columns, so that ParNumero finds each of them. Only
    // Numero is set; ranks and widths are left for the frame to write.
    static std::unique_ptr<TListeColonnes> ModeleColonnes()
    {
        auto l = std::make_unique<TListeColonnes>();
        for (int32_t n : {4, 7, 9}) {
            auto c = std::make_unique<TColonne>();
            c->Numero = n;
            l->Ajouter(std::move(c));
        }
        return l;
    }

    // A member rather than a local of Preparer: the lists keep working with it after Preparer
    // returns, and it outlives the frames, which are locals of the test bodies.
    TContenuFrameEssai Contenu;
};

TEST_F(FrameSelec, KeepsTheExportButtonTheListWouldHide)
{
    TFrameSelec frame(nullptr, nullptr, false);
    EXPECT_TRUE(frame.AvecBoutonExportCSV());
    Preparer(frame, olsColonneCoche);
    EXPECT_TRUE(frame.AvecBoutonExportCSV());
    frame.SetAvecBoutonExportCSV(false);
    // Assigned a second time so that false has to survive too: the frame keeps the value it has,
    // it does not merely force the button on.
    frame.Modele().AffecterContenu(&Contenu, olsColonneCoche);
    EXPECT_FALSE(frame.AvecBoutonExportCSV());
    // The plain selection list has none.
    TCadreListeSelec cadre;
    cadre.Modele().AffecterContenu(&Contenu, 0);
    EXPECT_FALSE(cadre.AvecBoutonExportCSV());
}

TEST_F(FrameSelec, CaptionsFromTheScreensFunctions)
{
    TFrameSelec frame(nullptr, nullptr, false);
    Preparer(frame, olsColonneCoche);
    // The count goes into the text, so each call gives a different caption and the shown one can
    // be matched to the latest call.
    int appels = 0;
    frame.SetLibelleExtraction([&appels] {
        ++appels;
        return QStringLiteral("Extraction %1").arg(appels);
    });
    EXPECT_TRUE(frame.LibelleExtraction().Visible());
    EXPECT_FALSE(frame.LibelleExtraction().Automatique);
    EXPECT_TRUE(frame.LibelleExtractionFourni());
    // Only an increase is checked below, since setting the function may already have called it.
    const int avant = appels;
    frame.Modele().InverserCoche(1, 0);
    EXPECT_GT(appels, avant) << "refreshed after a selection change";
    EXPECT_EQ(frame.LibelleExtraction().Caption(), QStringLiteral("Extraction %1").arg(appels));

    // A function that gives the default text leaves the caption shown but automatic.
    frame.SetLibelleSelection([] { return TFrameSelec::LibelleParDefaut(); });
    EXPECT_TRUE(frame.LibelleSelection().Visible());
    EXPECT_TRUE(frame.LibelleSelection().Automatique);
    // This follows the text returned, not the presence of a function: one is set here, yet it
    // counts as giving nothing of its own.
    EXPECT_FALSE(frame.LibelleSelectionFourni());
    // No function: no caption.
    frame.SetLibelleExtraction(nullptr);
    EXPECT_FALSE(frame.LibelleExtraction().Visible());
    EXPECT_FALSE(frame.LibelleExtractionFourni());
}

TEST_F(FrameSelec, ColumnsTheUserMovesAndSizes)
{
    TFrameSelec frame(nullptr, nullptr, true);
    // Ownership passes to the frame; the test reads the model back through ColonnesChoisies.
    frame.SetColonnesChoisies(ModeleColonnes());
    Preparer(frame, olsColonneCoche);
    TZubStringList& l = frame.Liste();
    EXPECT_NE(l.Options() & goColSizing, 0u);
    EXPECT_NE(l.Options() & goColMoving, 0u);
    // Never the check column, never onto it; a fixed column keeps its width.
    const struct
    {
        // Grid positions, the check column being 0. Position 3 may move although its width is
        // fixed: that forbids sizing only.
        int32_t De, Vers;
        bool Permis;
    } deplacements[] = {{1, 2, true}, {3, 1, true}, {0, 2, false}, {2, 0, false}};
    for (const auto& d : deplacements) {
        EXPECT_EQ(l.SurAutoriserDeplacementColonne(l, d.De, d.Vers), d.Permis) << d.De << "->" << d.Vers;
    }
    EXPECT_TRUE(l.SurAutoriserTailleColonne(l, 1));
    EXPECT_FALSE(l.SurAutoriserTailleColonne(l, 3));

    // The grid reports a move of the third data column to the first place.
    frame.OnColumnMoved(frame, 3, 1);
    // Moving position 3 to 1 turns {4, 7, 9} into {9, 4, 7}; the ranks below count from 1, as the
    // grid positions do.
    EXPECT_EQ(frame.Modele().Colonnes(), (std::vector<int32_t>{9, 4, 7}));
    const TListeColonnes& colonnes = *frame.ColonnesChoisies();
    EXPECT_EQ(colonnes.ParNumero(9)->Rang, 1);
    EXPECT_EQ(colonnes.ParNumero(4)->Rang, 2);
    EXPECT_EQ(colonnes.ParNumero(7)->Rang, 3);
    EXPECT_EQ(l.GetColWidths(1), 50) << "the fixed column moved with its width";

    // The user narrows the second data column: the last one takes what it gave up.
    const int32_t total = l.GetColWidths(2) + l.GetColWidths(3);
    // After the move, grid positions 2 and 3 hold numbers 4 and 7, and position 2 is index 1 in
    // Largeurs(). Taking 15 from the first must give 15 to the second, so their sum stays at the
    // total measured before.
    l.SetColWidths(2, l.GetColWidths(2) - 15);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.Modele().Largeurs()[1], colonnes.ParNumero(4)->Largeur);
    EXPECT_EQ(l.GetColWidths(2) + l.GetColWidths(3), total);
    EXPECT_EQ(frame.Modele().Largeurs()[0], -50);
    // The 0 is the width ModeleColonnes left unset: the resize writes number 4's width but not the
    // fixed column's.
    EXPECT_EQ(colonnes.ParNumero(9)->Largeur, 0) << "a fixed column's model keeps its width";
}

TEST_F(FrameSelec, TheSortChoiceBandAboveTheList)
{
    TCadreListeSelec cadre;
    cadre.SetKXSkinData(&SkinOliveExemple());
    cadre.Modele().AffecterContenu(&Contenu, 0);
    cadre.resize(300, 200);
    cadre.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cadre.PanelTri()->isVisible());
    // Measured while the band is hidden, as the base for the grid's position once it shows and
    // once it goes.
    const int hautGrille = cadre.Grille().y();

    std::vector<int32_t> choix;
    cadre.Modele().DefinirChoixTri(
        {QStringLiteral("Profil"), QStringLiteral("Groupe")}, 0,
        [&choix](TListeSelec&, int32_t ATag) { choix.push_back(ATag); }, QStringLiteral("Cumul par : "));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cadre.PanelTri()->isVisible());
    EXPECT_EQ(cadre.Grille().y(), hautGrille + cadre.Modele().Metriques.HauteurPanelTri);
    EXPECT_EQ(cadre.LabelTri()->text(), QStringLiteral("Profil"));
    EXPECT_EQ(cadre.LabelTri()->x(), cadre.LabelPar()->x() + cadre.LabelPar()->width() + 3);
    const QList<QAction*> items = cadre.PopupTri()->actions();
    ASSERT_EQ(items.size(), 2);
    items[1]->trigger();
    // Exactly one entry: the callback gets the item's index, 1 for "Groupe", and was not called
    // for the initial choice 0.
    EXPECT_EQ(choix, std::vector<int32_t>{1});
    EXPECT_EQ(cadre.LabelTri()->text(), QStringLiteral("Groupe"));

    // A longer caption in front pushes the choice's caption along.
    cadre.Modele().SetLibellePar(QStringLiteral("Regrouper les lignes par : "));
    EXPECT_EQ(cadre.LabelTri()->x(), cadre.LabelPar()->x() + cadre.LabelPar()->width() + 3);

    // An empty list of choices removes the band, and the grid goes back up to its first position.
    cadre.Modele().DefinirChoixTri({}, 0, nullptr, QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(cadre.PanelTri()->isVisible());
    EXPECT_EQ(cadre.Grille().y(), hautGrille);
}

TEST_F(FrameSelec, LevelColoursComeFromTheListsSkin)
{
    TCadreListeSelec cadre;
    // No skin is set yet, so the colour comes from the olive set.
    EXPECT_EQ(cadre.GetCouleurNiveau(-3), JeuCouleursOlive().CouleurFoncee);
    TKXbsSkinData skin;
    TJeuxCouleurs jeu = JeuCouleursViolette();
    skin.SetSkinJeuxCouleurs(jeu);
    cadre.SetKXSkinData(&skin);
    EXPECT_EQ(cadre.GetCouleurNiveau(1), jeu.CouleurClaire);
    EXPECT_EQ(cadre.GetCouleurNiveau(6), jeu.CouleurSombre);
    // The sort choice's popup and band outline follow the same skin.
    EXPECT_EQ(cadre.PopupTri()->Color, jeu.CouleurLight);
    EXPECT_EQ(cadre.PopupTri()->SelectedColor, jeu.CouleurMoyen1);
    EXPECT_EQ(cadre.PopupTri()->EndGradientColor, jeu.CouleurMoyen2);
    EXPECT_EQ(cadre.PanelTri()->palette().color(QPalette::WindowText), VersQColor(jeu.CouleurMoyen1));
    // The skin is declared after the list and so destroyed before it; detaching it keeps the list
    // from holding a pointer to a dead object.
    cadre.SetKXSkinData(nullptr);
}

} // namespace
