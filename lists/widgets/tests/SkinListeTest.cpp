// The skinned list as widgets: its panels and grid placed by the layout, the buttons made and
// freed by their properties, the counters, the level buttons, the bars driving the grid, the
// sort band and a dragged cursor, the copy, the context menu and the hiding of a list.

#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

using namespace orv;

namespace {

class SkinListe : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationRendu(); }

    static std::unique_ptr<TKXSkinListe> Liste(int ALargeur, int AHauteur, int32_t ALignes)
    {
        auto l = CreerSkinListeUtilisateursExemple(ALargeur, AHauteur, ALignes);
        l->show();
        QCoreApplication::processEvents();
        return l;
    }

    static void Souris(QWidget& AWidget, QEvent::Type AType, QPoint APoint)
    {
        QMouseEvent e(AType, QPointF(APoint), AWidget.mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&AWidget, &e);
    }

    static void Cliquer(TKXFlatBoutonImage& ABouton)
    {
        Souris(ABouton, QEvent::MouseButtonPress, QPoint(3, 3));
        Souris(ABouton, QEvent::MouseButtonRelease, QPoint(3, 3));
    }
};

TEST_F(SkinListe, PanneauxEtGrillePlacesSelonLaDisposition)
{
    auto l = Liste(300, 200, 20);
    // Both panels: the grid 18 narrower and shorter, the corner rounded.
    EXPECT_EQ(l->Grille().geometry(), QRect(1, 1, 282, 182));
    EXPECT_EQ(l->AscenseurV().geometry(), QRect(283, 0, 17, 183));
    EXPECT_EQ(l->AscenseurH().geometry(), QRect(0, 183, 283, 17));
    EXPECT_TRUE(l->GetCoinsArrondis().Contient(TCoinsArrondisKind::akBasDroit));

    // Only the bottom panel: no bar nor button on the right, the grid spans Width − 2, no corner.
    l->SetAvecBoutonExportCSV(false);
    l->SetScrollBars(TScrollStyle::ssHorizontal);
    EXPECT_EQ(l->AscenseurV().BoutonCopie(), nullptr);
    EXPECT_FALSE(l->AscenseurV().isVisible());
    EXPECT_EQ(l->Grille().geometry(), QRect(1, 1, 298, 182));
    EXPECT_EQ(l->GetCoinsArrondis(), TCoinsArrondis{});
    EXPECT_EQ(l->ScrollBars(), TScrollStyle::ssHorizontal);

    // A level button keeps the right panel even without its bar.
    l->SetNombreNiveaux(1);
    EXPECT_TRUE(l->AscenseurV().isVisible());
    EXPECT_EQ(l->Grille().width(), 282);

    // The sort band takes 13 + 1 above the grid.
    l->SetNombreTris(1);
    EXPECT_TRUE(l->BandeauTri().isVisible());
    EXPECT_EQ(l->BandeauTri().geometry(), QRect(1, 1, 298, 13));
    EXPECT_EQ(l->Grille().y(), 15);
}

TEST_F(SkinListe, BoutonsFaitsEtLibéresParLeursProprietes)
{
    auto l = Liste(300, 200, 3);
    EXPECT_TRUE(l->AvecBoutonExportCSV());
    for (int b = blCle; b < blNombre; ++b) {
        EXPECT_FALSE(l->AvecBouton(TypeBoutonListe(b)));
    }
    QStringList clics;
    l->OnBoutonCleClick = [&](TKXSkinListe&) { clics << QStringLiteral("cle"); };
    l->OnBoutonCrayonClick = [&](TKXSkinListe&) { clics << QStringLiteral("crayon"); };
    l->SetAvecBouton(blCle, true);
    l->SetAvecBouton(blCrayon, true);
    ASSERT_NE(l->AscenseurV().Bouton(blCle), nullptr);
    // The key on top, the pencil 4 pixels below it, the copy button under them.
    EXPECT_EQ(l->AscenseurV().Bouton(blCle)->geometry(), QRect(1, 1, 15, 15));
    EXPECT_EQ(l->AscenseurV().Bouton(blCrayon)->geometry(), QRect(1, 20, 15, 15));
    EXPECT_EQ(l->AscenseurV().BoutonCopie()->geometry(), QRect(1, 39, 15, 15));
    Cliquer(*l->AscenseurV().Bouton(blCle));
    Cliquer(*l->AscenseurV().Bouton(blCrayon));
    EXPECT_EQ(clics, (QStringList{QStringLiteral("cle"), QStringLiteral("crayon")}));
    // The pencil comes up again after its click.
    EXPECT_FALSE(l->AscenseurV().Bouton(blCrayon)->GetEnfonce());

    l->SetAvecBouton(blCle, false);
    EXPECT_EQ(l->AscenseurV().Bouton(blCle), nullptr);
    EXPECT_EQ(l->AscenseurV().Bouton(blCrayon)->geometry(), QRect(1, 1, 15, 15));

    // The deploy and statistics buttons hold their down state; without them it reads False.
    EXPECT_FALSE(l->EstDeployee());
    l->SetEstDeployee(true);
    EXPECT_FALSE(l->EstDeployee());
    l->SetAvecBouton(blDeploiement, true);
    l->SetEstDeployee(true);
    EXPECT_TRUE(l->EstDeployee());
}

TEST_F(SkinListe, BoutonsDeNiveaux)
{
    auto l = Liste(300, 200, 3);
    int clics = 0;
    l->OnBoutonNiveauClick = [&](TKXSkinListe&) { ++clics; };
    l->SetNombreNiveaux(3);
    const TKXAscenseurVListe& v = l->AscenseurV();
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(v.BoutonNiveau(slot), nullptr);
        EXPECT_EQ(v.BoutonNiveau(slot)->Caption(), QString::number(3 - slot));
    }
    EXPECT_EQ(v.BoutonNiveau(3), nullptr);
    EXPECT_EQ(l->Niveaux().NiveauCourant(), 1);
    // Slot 2 (caption "1") stands above slot 1, which stands above slot 0.
    EXPECT_LT(v.BoutonNiveau(2)->y(), v.BoutonNiveau(1)->y());
    Cliquer(*v.BoutonNiveau(1));
    EXPECT_EQ(l->Niveaux().NiveauCourant(), 2);
    EXPECT_EQ(clics, 1);

    for (int refuse : {6, -1}) {
        l->SetNombreNiveaux(refuse);
        EXPECT_EQ(l->Niveaux().NombreNiveaux(), 3);
        EXPECT_NE(v.BoutonNiveau(2), nullptr);
    }
    l->SetHintBoutonNiveau(1, QStringLiteral("Détail"));
    EXPECT_EQ(v.BoutonNiveau(2)->toolTip(), QStringLiteral("Détail"));
    EXPECT_EQ(l->GetHintBoutonNiveau(0), QString()); // no no-cumulation button yet
    l->SetAvecBoutonSansCumul(true);
    ASSERT_NE(v.BoutonNiveau(5), nullptr);
    Cliquer(*v.BoutonNiveau(5));
    EXPECT_EQ(l->Niveaux().NiveauCourant(), 0);
    l->SetNombreNiveaux(0);
    EXPECT_EQ(v.BoutonNiveau(0), nullptr);
    EXPECT_EQ(v.BoutonNiveau(5), nullptr);
}

TEST_F(SkinListe, CompteursEtLibelleAjuste)
{
    auto l = Liste(300, 200, 7);
    TZubStringList& g = l->Liste();
    g.SelectionnerLigne(2);
    g.SelectionnerLigne(5);
    g.NotifierSelection();
    EXPECT_EQ(l->LibelleExtraction().Caption(), QStringLiteral("7"));
    EXPECT_EQ(l->LibelleSelection().Caption(), QStringLiteral("2"));
    // A counter that is not automatic keeps what the screen wrote.
    l->LibelleExtraction().Automatique = false;
    l->LibelleExtraction().SetCaption(QStringLiteral("7 sur 12"));
    g.SetNombreLignes(3, 0, 0);
    g.NotifierSelection();
    EXPECT_EQ(l->LibelleExtraction().Caption(), QStringLiteral("7 sur 12"));

    // Autosize: the text's width + 10, and the row-count label moves after the selected count.
    TInfosLibelle& s = l->LibelleSelection();
    s.SetAutosize(true);
    s.SetCaption(QStringLiteral("1234"));
    const int largeur = QFontMetrics(s.Label().font()).horizontalAdvance(QStringLiteral("1234")) + 10;
    EXPECT_EQ(s.Width(), largeur);
    s.SetWidth(5); // ignored while autosized
    EXPECT_EQ(s.Width(), largeur);
    EXPECT_EQ(l->LibelleExtraction().Label().x(), largeur + 2);
    // Both labels and the bar hidden: the bottom panel goes.
    s.SetVisible(false);
    l->LibelleExtraction().SetVisible(false);
    l->SetScrollBars(TScrollStyle::ssVertical);
    EXPECT_FALSE(l->AscenseurH().isVisible());
    EXPECT_EQ(l->Grille().height(), 198);
}

TEST_F(SkinListe, BarresPiloteesParLaGrille)
{
    auto l = Liste(420, 200, 40);
    TZubStringList& g = l->Liste();
    TKXbsSkinScrollBar& v = l->AscenseurV().Barre();
    // Every column fits: the horizontal bar is disabled.
    EXPECT_FALSE(l->AscenseurH().Barre().isEnabled());
    ASSERT_TRUE(v.isEnabled());
    EXPECT_EQ(g.TopRow(), 1);
    v.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g.TopRow(), 2);
    // The thumb stands where the grid does: one row and its line past the start.
    EXPECT_EQ(v.value(), 1 + g.GetRowHeights(1) + 1);
    g.SetLigneHaut(10);
    int32_t position = 1;
    for (int32_t r = 1; r < 10; ++r)
        position += g.GetRowHeights(r) + 1;
    EXPECT_EQ(v.value(), position);

    // The horizontal thumb dragged to its very end shows the last scrolling column at the left.
    l->resize(200, 200);
    QCoreApplication::processEvents();
    TKXbsSkinScrollBar& h = l->AscenseurH().Barre();
    ASSERT_TRUE(h.isEnabled());
    h.setSliderDown(true);
    emit h.sliderPressed();
    h.setValue(h.maximum());
    EXPECT_EQ(g.LeftCol(), g.ColCount() - 1);
    h.setSliderDown(false);
    emit h.sliderReleased();
}

TEST_F(SkinListe, UneColonneDefileAuPixel)
{
    TKXSkinListe l;
    TZubStringList& g = l.Liste();
    g.AjouterColonne(QStringLiteral("Texte"), 700, QString(), {}, {}, {}, {});
    g.SetFixedCols(0);
    g.SetNombreLignes(3, 0, 0);
    l.resize(300, 120);
    l.show();
    QCoreApplication::processEvents();
    TKXbsSkinScrollBar& h = l.AscenseurH().Barre();
    ASSERT_TRUE(h.isEnabled());
    h.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_GT(g.DecalageHorizontal(), 0);
    EXPECT_EQ(h.value(), g.DecalageHorizontal() + 1);
    // The thumb dragged sends its position as it is: the grid scrolls to that pixel.
    h.setSliderDown(true);
    emit h.sliderPressed();
    h.setValue(101);
    EXPECT_EQ(g.DecalageHorizontal(), 100);
    h.setSliderDown(false);
    emit h.sliderReleased();
}

TEST_F(SkinListe, ToucheDeDefilementEncadreeParDebutEtFin)
{
    auto l = Liste(300, 200, 40);
    QStringList evenements;
    l->SurDebutDefilement = [&](TKXSkinListe&) { evenements << QStringLiteral("debut"); };
    l->SurFinDefilement = [&](TKXSkinListe&) { evenements << QStringLiteral("fin"); };
    const auto touche = [&](int AKey) {
        evenements.clear();
        QKeyEvent appui(QEvent::KeyPress, AKey, Qt::NoModifier);
        QCoreApplication::sendEvent(&l->Grille(), &appui);
        QKeyEvent relache(QEvent::KeyRelease, AKey, Qt::NoModifier);
        QCoreApplication::sendEvent(&l->Grille(), &relache);
        return evenements;
    };
    const QStringList encadre{QStringLiteral("debut"), QStringLiteral("fin")};
    for (int k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
        EXPECT_EQ(touche(k), encadre) << k;
    }
    for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_A}) {
        EXPECT_TRUE(touche(k).isEmpty()) << k;
    }
}

TEST_F(SkinListe, BandeauDeTriEtCurseurGlisse)
{
    auto l = Liste(300, 200, 4);
    QStringList evenements;
    l->SurTrierColonnes = [&](TKXSkinListe&, TypeTrisChanges c) { evenements << QStringLiteral("trier %1").arg(c); };
    l->SurInverserTri = [&](TKXSkinListe&, TypeTrisChanges c) { evenements << QStringLiteral("inverser %1").arg(c); };
    l->SetNombreTris(1);
    TZubStringList& g = l->Liste();
    const int xNom = l->XListeVersBandeau(g.GetPositionColParNom(QStringLiteral("Nom"))) + 10;
    Souris(l->BandeauTri(), QEvent::MouseButtonRelease, QPoint(xNom, 5));
    EXPECT_EQ(l->GetNomColParNumTri(1), QStringLiteral("Nom"));
    Souris(l->BandeauTri(), QEvent::MouseButtonRelease, QPoint(xNom, 5));
    EXPECT_EQ(evenements, (QStringList{QStringLiteral("trier 1"), QStringLiteral("inverser 1")}));
    // The cursor stands centred over its column.
    TCurseurTri* c = l->CurseurTri(1);
    ASSERT_NE(c, nullptr);
    const int32_t rang = g.GetRangAfficheColParNum(g.GetNumColParNom(QStringLiteral("Nom")));
    EXPECT_EQ(c->x(), xNom - 10 + (g.GetColWidths(rang - 1) - c->LargeurImage()) / 2);

    // Scrolled one column, the cursor dragged left of the band's start scrolls the grid back one
    // column and stays at its leftmost place.
    l->resize(200, 200);
    QCoreApplication::processEvents();
    g.SetColGauche(2);
    evenements.clear();
    Souris(*c, QEvent::MouseButtonPress, QPoint(c->LargeurImage() / 2, 5));
    EXPECT_TRUE(c->EnDeplacement());
    Souris(*c, QEvent::MouseMove, QPoint(-c->x() - 20, 5));
    EXPECT_EQ(g.LeftCol(), 1);
    EXPECT_EQ(c->x(), 1);
    Souris(*c, QEvent::MouseButtonRelease, QPoint(0, 5));
    EXPECT_FALSE(c->EnDeplacement());
    // Dropped over the number column.
    EXPECT_EQ(l->GetNomColParNumTri(1), QStringLiteral("N"));
    EXPECT_EQ(evenements, QStringList{QStringLiteral("trier 1")});
}

TEST_F(SkinListe, DeuxClesUnMenuDemandeLaquelle)
{
    auto l = Liste(400, 200, 4);
    l->SetNombreTris(2);
    l->SetLibelleParNumTri(2, QStringLiteral("Second tri"));
    TKXPopupMenu* menu = l->MenuTri();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Trier"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Second tri"));
    TZubStringList& g = l->Liste();
    const int x = l->XListeVersBandeau(g.GetPositionColParNom(QStringLiteral("Profil"))) + 10;
    Souris(l->BandeauTri(), QEvent::MouseButtonRelease, QPoint(x, 5));
    EXPECT_TRUE(menu->isVisible());
    menu->actions()[1]->trigger();
    menu->hide();
    EXPECT_EQ(l->GetNomColParNumTri(2), QStringLiteral("Profil"));
    EXPECT_TRUE(l->CurseurTri(2)->isVisible());
}

TEST_F(SkinListe, ColonneMasqueeParNumeroDeplaceLeCurseur)
{
    auto l = Liste(400, 200, 4);
    QStringList evenements;
    l->SurTrierColonnes = [&](TKXSkinListe&, TypeTrisChanges c) { evenements << QStringLiteral("trier %1").arg(c); };
    l->SetNombreTris(1);
    l->SetNomColParNumTri(1, QStringLiteral("Prénom"));
    // Placing the cursor where it had none already asks for a sort.
    EXPECT_EQ(evenements, QStringList{QStringLiteral("trier 1")});
    evenements.clear();
    TZubStringList& g = l->Liste();
    // Hidden by number, it moves to the nearest visible column on its left at once and the
    // screen sorts again.
    l->SetColVisibleParNum(g.GetNumColParNom(QStringLiteral("Prénom")), false);
    EXPECT_EQ(l->GetNomColParNumTri(1), QStringLiteral("Nom"));
    EXPECT_EQ(evenements, QStringList{QStringLiteral("trier 1")});
}

TEST_F(SkinListe, CopieDesLignesOuDeLExportateurCombine)
{
    auto l = Liste(300, 200, 2);
    const QString texte = l->TexteCopie();
    EXPECT_TRUE(texte.startsWith(QStringLiteral("N°\tIdentifiant\tNom\tPrénom\tProfil\r\n")));
    EXPECT_TRUE(texte.contains(QStringLiteral("1\tadurand\tDurand\tAlice\tAdministrateur\r\n")));
    EXPECT_TRUE(texte.endsWith(QStringLiteral("\r\n")));
    Cliquer(*l->AscenseurV().BoutonCopie());
    EXPECT_EQ(QApplication::clipboard()->text(), texte);

    l->GestionExportCSVMultiListes = [](QChar ASeparateur) { return QStringLiteral("a%1b\r\n").arg(ASeparateur); };
    Cliquer(*l->AscenseurV().BoutonCopie());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\tb\r\n"));
    // A screen's own copy replaces both.
    int copies = 0;
    l->SurCopierListe = [&](TKXSkinListe&) { ++copies; };
    QApplication::clipboard()->clear();
    Cliquer(*l->AscenseurV().BoutonCopie());
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(SkinListe, MenuContextuelSeulementSurUneLigneSelectionnee)
{
    auto l = Liste(300, 200, 4);
    TZubStringList& g = l->Liste();
    TKXPopupMenu* menu = l->GetMenuContextuel();
    menu->AjouterElement(QStringLiteral("Supprimer"), [] {});
    g.SelectionnerLigne(2);
    const auto clic = [&](int32_t ARow) {
        const QPoint p = l->Grille().mapTo(l.get(), g.RectangleCellule(2, ARow).center());
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, l->mapToGlobal(p));
        QCoreApplication::sendEvent(l.get(), &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(clic(1));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(clic(2));
    EXPECT_TRUE(menu->isVisible());
    // It opens in the colours of the list's skin, not in the menu's own.
    const TCouleursMenu attendues = CouleursMenuSkin(SkinOliveExemple().SkinJeuxCouleurs(), menu->Degrade);
    EXPECT_EQ(menu->Color, attendues.Color);
    EXPECT_EQ(menu->EndGradientColor, attendues.EndGradientColor);
    EXPECT_EQ(menu->SelectedColor, attendues.SelectedColor);
    menu->hide();
}

TEST_F(SkinListe, DeplacementEtCouleursDuFantomeSelonLaListe)
{
    auto l = Liste(300, 200, 4);
    TZubStringList& g = l->Liste();
    g.SetZubOptions(AvecDeplacement);
    const TListCoord cellule{1, 2};
    EXPECT_TRUE(g.RequeteDeplacement(cellule));
    bool reponse = false;
    l->SurRequeteDeplacement = [&](TKXSkinListe&, const TListCoord&) { return reponse; };
    EXPECT_FALSE(g.RequeteDeplacement(cellule));
    // Hidden (its page hidden), the list refuses without asking.
    reponse = true;
    int demandes = 0;
    l->SurRequeteDeplacement = [&](TKXSkinListe&, const TListCoord&) { return ++demandes, true; };
    l->hide();
    EXPECT_FALSE(g.RequeteDeplacement(cellule));
    EXPECT_EQ(demandes, 0);
    l->show();

    // The ghost's colours by where the pointer is.
    struct Cas
    {
        const char* Nom;
        bool Dedans;
        uint8_t Operation;
        TColor Fond;
    };
    const Cas cas[] = {
        {"dans la grille", true, 0, g.CouleurSelection()},
        {"suppression dans la grille", true, OperationSuppression, g.CouleurSelection()},
        {"suppression hors de la grille", false, OperationSuppression, TColor(0xFF)},
        {"déplacement hors de la grille", false, 0, TColor(0x8000)},
    };
    const QWidget* v = l->Grille().viewport();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QCursor::setPos(v->mapToGlobal(c.Dedans ? QPoint(20, 40) : QPoint(-30, -30)));
        if (QCursor::pos() != v->mapToGlobal(c.Dedans ? QPoint(20, 40) : QPoint(-30, -30))) {
            GTEST_SKIP() << "this platform does not move the pointer";
        }
        g.OperationEnCours = c.Operation;
        TColor fond{0}, forme{0};
        g.SurAccederCouleursFantome(g, fond, forme);
        EXPECT_EQ(fond, c.Fond);
        EXPECT_EQ(forme, clWhite);
    }
    g.OperationEnCours = 0;
}

TEST_F(SkinListe, ViderColonnesMasqueJusquALaLiberation)
{
    auto l = Liste(300, 200, 2);
    EXPECT_EQ(l->ViderColonnes(false), nullptr);
    EXPECT_TRUE(l->isVisible());
    {
        auto r = l->ViderColonnes(true);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(l->isVisible());
    }
    EXPECT_TRUE(l->isVisible());
    // A list not on screen is not hidden again nor shown later.
    l->hide();
    EXPECT_EQ(l->ViderColonnes(true), nullptr);
    EXPECT_FALSE(l->isVisible());
}

} // namespace
