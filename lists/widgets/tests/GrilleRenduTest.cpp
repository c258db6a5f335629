// The grid in its window: what it paints (pixel probes, then one reference per state), that a
// large grid walks only the rows on screen, and the scroll bars, the wheel and the sizing drag
// mapped onto the list's rules.

#include "lists/widgets/ListeUtilisateursExemple.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "platform/graphique/CouleursSysteme.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

using namespace orv;

namespace {

class GrilleRendu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// A users list as the screens build one: a number column on the left, four named columns, the
// texts of a data row looked up by its number; six users cycled, as the references were drawn.
std::unique_ptr<TZubWidgetListe> ListeUtilisateurs(int ALargeur, int AHauteur, int32_t ALignes)
{
    TOptionsListeUtilisateursExemple options;
    options.LargeurNumero = 34;
    options.AvecCreation = true;
    options.NombreUtilisateurs = 6;
    auto widget = CreerListeUtilisateursExemple(options);
    TZubStringList& l = widget->Liste();
    l.SetNombreLignes(ALignes, 0, 0);
    widget->resize(ALargeur, AHauteur);
    // Shown (offscreen), and the bars laid out (the scroll area does it from a queued call), so
    // that the list knows its client.
    widget->show();
    QCoreApplication::processEvents();
    return widget;
}

QColor Couleur(TColor ACouleur)
{
    return VersQColor(ACouleur);
}

TEST_F(GrilleRendu, LignesEtColonnesFixesEtSelection)
{
    auto widget = ListeUtilisateurs(304, 174, 6);
    TZubStringList& l = widget->Liste();
    l.SelectionnerLigne(2);
    const QImage image = Capturer(*widget);
    // The viewport starts inside the 2-pixel frame; rows are 19 + 1, the number column 34 + 1.
    EXPECT_EQ(Pixel(image, 4, 4), Couleur(clBtnFace));                  // fixed corner
    EXPECT_EQ(Pixel(image, 2 + 100, 2 + 2), Couleur(clBtnFace));        // titles
    EXPECT_EQ(Pixel(image, 2 + 100, 2 + 21), Couleur(clWindow));        // data row 1
    EXPECT_EQ(Pixel(image, 2 + 40, 2 + 41), Couleur(clHighlight));      // data row 2, selected
    EXPECT_EQ(Pixel(image, 2 + 3, 2 + 41), Couleur(clBtnFace));         // its fixed cell is not
    EXPECT_EQ(Pixel(image, 2 + 34, 2 + 30), QColor(0, 0, 0));           // fixed column's line
    EXPECT_EQ(Pixel(image, 2 + 115, 2 + 30), QColor(0xC0, 0xC0, 0xC0)); // scrolling lines
    EXPECT_EQ(Pixel(image, 2, 2 + 25), Couleur(clBtnHighlight));        // the fixed cells' raised edges
    EXPECT_EQ(Pixel(image, 2 + 60, 2 + 20), Couleur(clBtnHighlight));
    // Past the last row the ground is the list's colour; the columns overflow, the rows do not.
    EXPECT_EQ(Pixel(image, 2 + 100, 2 + 146), Couleur(clWindow));
    EXPECT_TRUE(widget->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(widget->verticalScrollBar()->isVisible());
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("grille-fixes-selection")));
}

TEST_F(GrilleRendu, ColonnesDroitesFixesEpinglees)
{
    auto widget = ListeUtilisateurs(304, 124, 4);
    TZubStringList& l = widget->Liste();
    l.SetRightFixedCols(1);
    l.SetColGauche(2);
    // The profile column stays against the right edge while the others scroll.
    const TypeInfosDessin infos = l.CalculerInfosDessin();
    ASSERT_FALSE(infos.ColonnesToutesVisibles);
    const QRect profil = l.RectangleCellule(4, 1);
    EXPECT_EQ(profil.x(), infos.Horz.EtendueGrille);
    EXPECT_EQ(widget->RectangleCelluleEcran(4, 1),
              QRect(widget->viewport()->mapToGlobal(profil.topLeft()), profil.size()));
    EXPECT_TRUE(widget->RectangleCelluleEcran(1, 1).isEmpty()); // scrolled out of view
    const QImage image = Capturer(*widget);
    EXPECT_EQ(Pixel(image, 2 + profil.x() + 50, 2 + 25), Couleur(clBtnFace));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("grille-droites-fixes")));
}

TEST_F(GrilleRendu, LigneDeCreationAvecSonLibelle)
{
    auto widget = ListeUtilisateurs(304, 124, 4);
    TZubStringList& l = widget->Liste();
    l.SetFixedRows(2);
    l.SetZubOptions(AvecCreation);
    l.SetModeSkin(true);
    l.SetCouleurTexteCreation(TColor(0x800000));
    l.LibelleCreationCourt = QStringLiteral("Nouveau");
    l.LibelleCreationLong = QStringLiteral("Créer un utilisateur");
    const QImage image = Capturer(*widget);
    // The creation line in $FFFF80, its caption in the creation text colour.
    EXPECT_EQ(Pixel(image, 2 + 250, 2 + 25), QColor(0x80, 0xFF, 0xFF));
    bool texte = false;
    for (int x = 2; x < 150; ++x)
        for (int y = 2 + 22; y < 2 + 38; ++y)
            texte |= Pixel(image, x, y) == QColor(0, 0, 0x80);
    EXPECT_TRUE(texte);
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("grille-creation")));
}

// The client claims to paint all its pixels (nothing is filled under it): drawn over a fuchsia
// ground, none may be left, the corners where the last lines of the fixed and scrolling areas
// meet included.
TEST_F(GrilleRendu, LeClientEstPeintEnEntier)
{
    struct TCasClientPeint
    {
        const char* Nom;
        int32_t Lignes, FixesDroite;
    };
    const TCasClientPeint cas[] = {
        {"lignes qui laissent du fond", 3, 0}, {"lignes qui débordent", 12, 0}, {"colonne de droite épinglée", 4, 1}};
    for (const TCasClientPeint& c : cas) {
        auto widget = ListeUtilisateurs(304, 124, c.Lignes);
        if (c.FixesDroite > 0) {
            widget->Liste().SetRightFixedCols(c.FixesDroite);
            widget->Liste().SetColGauche(2);
        }
        QWidget& client = *widget->viewport();
        QImage image(client.size(), QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 255));
        client.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        int restes = 0;
        QPoint premier(-1, -1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 255) && restes++ == 0)
                    premier = QPoint(x, y);
        EXPECT_EQ(restes, 0) << c.Nom << " : le premier en " << premier.x() << "," << premier.y();
    }
}

TEST_F(GrilleRendu, DixMilleLignesNeParcourentQueLEcran)
{
    auto widget = ListeUtilisateurs(304, 204, 10000);
    TZubStringList& l = widget->Liste();
    l.SetLigneHaut(5000);
    int premiers = 0, avances = 0, cellules = 0;
    l.SurAccederAuPremier = [&](TZubCustomAbstractList&, const TListCoord&) { ++premiers; };
    l.SurAvancer = [&](TZubCustomAbstractList&, const TListCoord&) { ++avances; };
    l.OnDrawCell = [&](TZubCustomAbstractList&, int32_t, int32_t, QRect&, TListZubDrawState) { ++cellules; };
    Capturer(*widget);
    const int visibles = l.VisibleRowCount() + 1; // the last one partly shown
    EXPECT_LE(visibles, 10);
    // Two areas with data rows (the number column, the scrolling columns), each walked once.
    EXPECT_EQ(premiers, 2);
    EXPECT_LE(avances, 2 * (visibles - 1));
    EXPECT_LE(cellules, 5 * (visibles + 1));
}

TEST_F(GrilleRendu, BarresMoletteEtRedimensionnement)
{
    auto widget = ListeUtilisateurs(304, 124, 10000);
    TZubStringList& l = widget->Liste();
    widget->show();
    QScrollBar* barre = widget->verticalScrollBar();
    EXPECT_EQ(barre->maximum(), 32767);
    EXPECT_EQ(barre->value(), 0);
    barre->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(l.TopRow(), 1 + l.VisibleRowCount());
    barre->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(l.TopRow(), l.CalculerHautGaucheMax().Y);
    EXPECT_EQ(barre->value(), 32767);

    QWheelEvent haut(QPointF(50, 50), widget->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget->viewport(), &haut);
    EXPECT_EQ(l.TopRow(), l.CalculerHautGaucheMax().Y - 1);

    // A drag on the right edge of the "Identifiant" title (34 + 1 + 80 = 115) makes it 40 wider.
    l.SetOptions(l.Options() | goColSizing);
    int32_t changee = 0;
    l.SurTailleColonneChangee = [&](TZubCustomAbstractList&, int32_t ANumero) { changee = ANumero; };
    const auto souris = [&](QEvent::Type AType, int AX) {
        QMouseEvent e(AType, QPointF(AX, 8), widget->viewport()->mapToGlobal(QPointF(AX, 8)), Qt::LeftButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget->viewport(), &e);
    };
    souris(QEvent::MouseButtonPress, 114);
    EXPECT_EQ(l.EtatGrille(), 3);
    souris(QEvent::MouseMove, 154);
    EXPECT_EQ(l.LigneSuivi().x(), 155);
    souris(QEvent::MouseButtonRelease, 154);
    EXPECT_EQ(l.EtatGrille(), 0);
    EXPECT_EQ(l.GetLargeurColParNum(2), 120);
    EXPECT_EQ(changee, 2);
}

TEST_F(GrilleRendu, UneColonneDefileEnPixels)
{
    auto widget = std::make_unique<TZubWidgetListe>();
    TZubStringList& l = widget->Liste();
    l.AjouterColonne(QStringLiteral("Texte"), 600, QString(), {}, {}, {}, {});
    widget->resize(304, 124);
    widget->show();
    QCoreApplication::processEvents();
    QScrollBar* barre = widget->horizontalScrollBar();
    EXPECT_EQ(barre->maximum(), 600 - widget->viewport()->width());
    barre->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(l.DecalageHorizontal(), barre->maximum());
    barre->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(l.DecalageHorizontal(), barre->maximum() - QFontMetrics(l.Font).horizontalAdvance(u'0'));
}

} // namespace
