// The selection list's frame wired to its model: the sort cursors, the bubble, the grid's editors
// running the content's edit, the cell hints from the content, the keys held on a double click,
// and the grid's metrics the layout is computed with.

#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "platform/graphique/CouleursSysteme.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>

using namespace orv;

namespace {

struct TContenuInteractionEssai : TContenuSelec
{
    int32_t Nombre = 4;
    std::vector<std::pair<int32_t, int32_t>> Tris;
    struct TEdition
    {
        TypeModeEditionSelec Mode;
        int32_t Ligne, Colonne;
        QRect Rect;
    };
    std::vector<TEdition> Editions;

    bool Actualiser(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&) override { return true; }
    bool Remplir(TListeSelec&, TypeLignesSelec&, TypeLignesSelec& ADecoches, int32_t& ANbLignes, bool) override
    {
        ANbLignes = Nombre;
        ADecoches.clear();
        return false;
    }
    void GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule&, QString& ATexte) override
    {
        ATexte = QStringLiteral("L%1C%2").arg(ARow).arg(ACol);
    }
    void Trier(TListeSelec&, int32_t A1, int32_t A2) override { Tris.emplace_back(A1, A2); }
    uint32_t EditerCellule(TListeSelec&, TypeModeEditionSelec AMode, int32_t ARow, int32_t ACol,
                           const QRect& ARect) override
    {
        Editions.push_back({AMode, ARow, ACol, ARect});
        return 1;
    }
    QString Message;
    QStringList Appels;
    struct TDepot
    {
        TypeLignesSelec Lignes;
        const void* Cible;
        QPoint Point;
        bool Dedans;
    };
    std::vector<TDepot> Depots;
    void GetMessageSuppression(TListeSelec&, const TypeLignesSelec&, QString& AMessage) override { AMessage = Message; }
    void GetMessageDeplacement(TListeSelec&, const TypeLignesSelec&, QString& AMessage) override { AMessage = Message; }
    bool SupprimerLignes(TListeSelec&, const TypeLignesSelec& ALignes) override
    {
        Appels << QStringLiteral("supprimer %1").arg(ALignes.size());
        return true;
    }
    void DeplacerLignes(TListeSelec&, const TypeLignesSelec& ALignes, const void* ACible, QPoint APoint,
                        bool ADansLaListe) override
    {
        Depots.push_back({ALignes, ACible, APoint, ADansLaListe});
    }
    void GetCouleursFantome(TListeSelec&, const void*, QPoint, bool, TColor& AFond, TColor&) override
    {
        AFond = TColor(0x123456);
    }
    void GetHint(TListeSelec&, int32_t ACol, int32_t ARow, bool& AAfficher, QString& AHint) override
    {
        AAfficher = ACol == 7;
        AHint = QStringLiteral("hint C%1 L%2").arg(ACol).arg(ARow);
    }
};

struct TContainerInteractionEssai : IContainerListeSelec
{
    QStringList Appels;
    void SurChangementSelection(TListeSelec&) override {}
    void SurValidation(TListeSelec&, int32_t AResultat) override
    {
        Appels << QStringLiteral("valid %1").arg(AResultat);
    }
    void SurModificationLigne(TListeSelec&, int32_t AGenre, int32_t ALigne) override
    {
        Appels << QStringLiteral("modif %1 %2").arg(AGenre).arg(ALigne);
    }
    void SurEdition(TListeSelec&, bool AEnCours) override { Appels << QStringLiteral("edition %1").arg(AEnCours); }
    void AjusterTailleListe(TListeSelec&, int32_t, int32_t) override {}
};

// The application exists before the fixture's frame is built.
struct TAvecApplicationInteraction
{
    TAvecApplicationInteraction() { ApplicationRendu(); }
};

class CadreInteractionSelec : public ::testing::Test, private TAvecApplicationInteraction
{
protected:
    // Content columns 4, 7 and 9 under one title row.
    void Preparer(TypeOptionsListeSelec AOptions)
    {
        Cadre.SetKXSkinData(&SkinOliveExemple());
        TListeSelec& m = Cadre.Modele();
        m.DefinirLignesTitre({1.0});
        m.DefinirColonnes({4, 7, 9}, {60, 60, 60});
        ASSERT_TRUE(m.AffecterContenu(&Contenu, AOptions));
        Cadre.ConstruireColonnes();
        Cadre.resize(300, 180);
        Cadre.show();
        QCoreApplication::processEvents();
    }

    TContenuInteractionEssai Contenu;
    TContainerInteractionEssai Container;
    TCadreListeSelec Cadre{nullptr, &Container};
};

TEST_F(CadreInteractionSelec, SortCursorsFollowTheKeysAndTheUsersMoves)
{
    Preparer(olsColonneCoche);
    TListeSelec& m = Cadre.Modele();
    Cadre.SetNombreTris(1);
    const TZubStringList& g = Cadre.Liste();
    // Grid column 0 is the check column: content 7 stands at grid column 2.
    m.SetColonnesTri(7, -1);
    m.AppliquerTri();
    EXPECT_EQ(Cadre.GetNomColParNumTri(1), g.GetNomColParRangAffiche(3));
    EXPECT_TRUE(Contenu.Tris.empty()) << "placed by the program, no sort asked";

    // The cursor leaves for the column of content 9, as a user's drop takes it there: the content
    // sorts on it.
    Cadre.SetNomColParNumTri(1, g.GetNomColParRangAffiche(4));
    ASSERT_EQ(Contenu.Tris.size(), 1u);
    EXPECT_EQ(Contenu.Tris.back(), std::make_pair(9, -1));
    EXPECT_EQ(m.ColonneTri1(), 9);
    // Dropped on the check column: the key stays and the cursor goes back.
    Cadre.SetNomColParNumTri(1, g.GetNomColParRangAffiche(1));
    EXPECT_EQ(m.ColonneTri1(), 9);
    EXPECT_EQ(Cadre.GetNomColParNumTri(1), g.GetNomColParRangAffiche(4));
}

TEST_F(CadreInteractionSelec, TheBubbleGoesAtTheNextMouseUp)
{
    Preparer(olsColonneCoche);
    Cadre.Modele().AfficherBulle(QStringLiteral("Cette ligne dépend d'un droit que vous n'avez pas"));
    ASSERT_NE(Cadre.Bulle(), nullptr);
    EXPECT_TRUE(Cadre.Bulle()->isVisible());
    EXPECT_LE(Cadre.Bulle()->width(), 2 * Cadre.width());
    // A second bubble replaces the first; an empty text shows none.
    Cadre.Modele().AfficherBulle(QStringLiteral("Autre"));
    EXPECT_EQ(Cadre.Bulle()->Hint(), QStringLiteral("Autre"));
    Cadre.Liste().MouseUp(TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_EQ(Cadre.Bulle(), nullptr);
    Cadre.Modele().AfficherBulle(QString());
    EXPECT_EQ(Cadre.Bulle(), nullptr);
}

TEST_F(CadreInteractionSelec, TheGridsEditorRunsTheContentsEditOverTheCell)
{
    Preparer(olsModification);
    Cadre.Modele().SetColonnesEdition({7}, {});
    TZubStringList& g = Cadre.Liste();
    TypeToucheDeValidation touche{};
    bool continuer = true;
    // Data row 2 is grid row 3 under the title; content 7 is grid column 1.
    g.EditerCellule(*g.GetColParRangAffiche(2), 1, 3, touche, continuer);
    EXPECT_FALSE(continuer) << "the list ends the grid's edit itself";
    ASSERT_EQ(Contenu.Editions.size(), 1u);
    const auto& e = Contenu.Editions.front();
    EXPECT_EQ(e.Mode, cEditSelecCellule);
    EXPECT_EQ(e.Ligne, 2);
    EXPECT_EQ(e.Colonne, 7);
    const QRect cellule = g.RectangleCellule(1, 3);
    EXPECT_EQ(e.Rect, QRect(Cadre.Grille().viewport()->mapTo(&Cadre, cellule.topLeft()), cellule.size()));
    EXPECT_EQ(Container.Appels, (QStringList{"edition 1", "modif 1 2", "edition 0"}));
    // A column that is not a modification column takes no entry.
    Container.Appels.clear();
    g.EditerCellule(*g.GetColParRangAffiche(1), 0, 3, touche, continuer);
    EXPECT_EQ(Contenu.Editions.size(), 1u);
}

TEST_F(CadreInteractionSelec, CellHintsComeFromTheContent)
{
    Preparer(olsAvecHints);
    EXPECT_TRUE(Cadre.Liste().ShowHint);
    TGestionHintCellule& h = Cadre.Hints();
    int32_t supplement = 0;
    // Display rank 2 (content 7), data row 1.
    EXPECT_EQ(h.SurAccederHint(2, 2, QString(), supplement), QStringLiteral("hint C7 L1"));
    const TZubStringList& g = Cadre.Liste();
    EXPECT_TRUE(h.SurAutoriserHint(2, g.GetNomColParRangAffiche(2)));
    EXPECT_FALSE(h.SurAutoriserHint(2, g.GetNomColParRangAffiche(3)));
    // Without the option the content is not asked.
    Cadre.Modele().AffecterContenu(&Contenu, 0);
    EXPECT_FALSE(Cadre.Liste().ShowHint);
    EXPECT_EQ(h.SurAccederHint(2, 2, QString(), supplement), QString());
}

TEST_F(CadreInteractionSelec, ShiftOrCtrlOnTheDoubleClickDoesNotValidate)
{
    Preparer(olsMultiSelection);
    TZubStringList& g = Cadre.Liste();
    const TShiftState avant = EtatTouchesListe;
    const struct
    {
        TShiftState Touches;
        bool Valide;
    } cas[] = {{0, true}, {ssShift, false}, {ssCtrl, false}};
    for (const auto& c : cas) {
        Container.Appels.clear();
        Cadre.Modele().SetSelection({1});
        EtatTouchesListe = c.Touches;
        g.OnDblClick(g);
        EXPECT_EQ(Container.Appels.contains(QStringLiteral("valid 0")), c.Valide) << int(c.Touches);
    }
    EtatTouchesListe = avant;
}

TEST_F(CadreInteractionSelec, TheIdealHeightShowsEveryRowUnderTheFramesFurniture)
{
    Contenu.Nombre = 6;
    Preparer(olsColonneCoche);
    TListeSelec& m = Cadre.Modele();
    EXPECT_EQ(m.Metriques.HauteurLigne, Cadre.Liste().DefaultRowHeight());
    m.AjusterTaille(0, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.Metriques.HauteurListe, Cadre.height());
    const TZubStringList& g = Cadre.Liste();
    const QRect derniere = g.RectangleCellule(1, g.RowCount() - 1);
    EXPECT_FALSE(derniere.isEmpty());
    EXPECT_LE(derniere.bottom(), Cadre.Grille().viewport()->height()) << "the last row is not cut";
    EXPECT_EQ(g.TopRow(), g.FixedRows());
    EXPECT_EQ(m.Metriques.DelaiDoubleClic, uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
}

// The grid's own deletion and drags reach the content through the list: each waits for the
// content's message, which the ghost shows; a drop inside the grid names the frame and the cell.
TEST_F(CadreInteractionSelec, TheGridsDeletionAndDropsGoThroughTheContent)
{
    Preparer(olsSuppression | olsMultiSelection);
    TZubStringList& g = Cadre.Liste();
    TListeSelec& m = Cadre.Modele();
    m.SetSelection({1, 2});
    const TListCoord cellule{1, 2};
    EXPECT_FALSE(g.RequeteSuppression(cellule)) << "no message, no deletion";
    Contenu.Message = QStringLiteral("Supprimer 2 lignes ?");
    EXPECT_TRUE(g.RequeteSuppression(cellule));
    EXPECT_EQ(g.SurAccederInfoFantome(g, 1, 2), Contenu.Message);
    g.Suppression();
    EXPECT_EQ(Contenu.Appels, QStringList{QStringLiteral("supprimer 2")});
    EXPECT_TRUE(Container.Appels.contains(QStringLiteral("modif 2 -2147483648")));

    Contenu.Message.clear();
    Preparer(olsDeplacement | olsMultiSelection);
    m.SetSelection({0});
    EXPECT_FALSE(g.RequeteDeplacement(cellule));
    Contenu.Message = QStringLiteral("Déplacer");
    EXPECT_TRUE(g.RequeteDeplacement(cellule));
    // Dropped on data row 2 (grid row 3 under the title), content column 9 (display column 2).
    const QRect r = g.RectangleCellule(2, 3);
    g.SurDeplacement(g, TMouseButton::mbLeft, 0, r.center().x(), r.center().y());
    // Below the last row, and outside the frame.
    const QRect dernier = g.RectangleCellule(0, g.RowCount() - 1);
    const bool place = dernier.bottom() + 10 < Cadre.Grille().viewport()->height();
    if (place)
        g.SurDeplacement(g, TMouseButton::mbLeft, 0, 5, dernier.bottom() + 6);
    g.SurDeplacement(g, TMouseButton::mbLeft, 0, -4000, -4000);
    ASSERT_EQ(Contenu.Depots.size(), place ? 3u : 2u);
    const auto& dedans = Contenu.Depots.front();
    EXPECT_EQ(dedans.Lignes, TypeLignesSelec{0});
    EXPECT_EQ(dedans.Cible, &Cadre);
    EXPECT_TRUE(dedans.Dedans);
    EXPECT_EQ(dedans.Point, QPoint(2, 2));
    if (place) {
        EXPECT_EQ(Contenu.Depots[1].Cible, &Cadre);
        EXPECT_EQ(Contenu.Depots[1].Point, QPoint(0, Contenu.Nombre));
    }
    EXPECT_NE(Contenu.Depots.back().Cible, &Cadre);
    EXPECT_FALSE(Contenu.Depots.back().Dedans);

    // The content has the last word on the ghost's colours.
    TColor fond{0}, forme{0};
    g.SurAccederCouleursFantome(g, fond, forme);
    EXPECT_EQ(fond, TColor(0x123456));
    EXPECT_EQ(forme, clWhite) << "the skinned list's own colour stays where the content says nothing";
}

} // namespace
