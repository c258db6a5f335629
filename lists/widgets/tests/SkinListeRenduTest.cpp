// What the skinned list paints in the reference colours: pixel probes first (counters, corner,
// band, free zone, painters), then one reference per state: both panels, the bottom panel alone,
// the sort band with two cursors, the free zone, and one row of each painter.

#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QLabel>
#include <cstdlib>

using namespace orv;

namespace {

class SkinListeRendu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }

    static QImage Montrer(TKXSkinListe& AListe)
    {
        AListe.show();
        QCoreApplication::processEvents();
        return Capturer(AListe);
    }

    // Some pixel of the zone near the colour: smoothed text and scaled pictures blend their edges.
    static bool Contient(const QImage& AImage, const QRect& AZone, const QColor& ACouleur)
    {
        for (int y = AZone.top(); y <= AZone.bottom(); ++y)
            for (int x = AZone.left(); x <= AZone.right(); ++x) {
                const QColor c = Pixel(AImage, x, y);
                if (std::abs(c.red() - ACouleur.red()) <= 40 && std::abs(c.green() - ACouleur.green()) <= 40 &&
                    std::abs(c.blue() - ACouleur.blue()) <= 40)
                    return true;
            }
        return false;
    }

    const TJeuxCouleurs Olive = JeuCouleursOlive();
};

TEST_F(SkinListeRendu, DeuxPanneauxAvecBoutonsEtCompteurs)
{
    auto l = CreerSkinListeUtilisateursExemple(324, 164, 12);
    l->SetAvecBouton(blCle, true);
    l->SetAvecBouton(blPoubelle, true);
    l->Liste().SelectionnerLigne(2);
    l->Liste().NotifierSelection();
    const QImage image = Montrer(*l);
    const QRect selection = l->LibelleSelection().Label().geometry().translated(l->AscenseurH().pos());
    const QRect extraction = l->LibelleExtraction().Label().geometry().translated(l->AscenseurH().pos());
    // The selected count on grey, the row count on the set's dark colour, both in white.
    EXPECT_EQ(Pixel(image, selection.left() + 1, selection.top() + 1), VersQColor(clGray));
    EXPECT_EQ(Pixel(image, extraction.left() + 1, extraction.top() + 1), VersQColor(Olive.CouleurFoncee));
    EXPECT_TRUE(Contient(image, extraction, Qt::white));
    // The right panel in the middle colour; the rounded corner leaves the very corner unpainted.
    EXPECT_EQ(Pixel(image, 323, 80), VersQColor(Olive.CouleurMoyen1));
    EXPECT_NE(Pixel(image, 323, 163), VersQColor(Olive.CouleurMoyen1));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("skinliste-deux-panneaux")));
}

TEST_F(SkinListeRendu, PanneauDuBasSeul)
{
    auto l = CreerSkinListeUtilisateursExemple(324, 124, 3);
    l->SetAvecBoutonExportCSV(false);
    l->SetScrollBars(TScrollStyle::ssHorizontal);
    const QImage image = Montrer(*l);
    // No corner is rounded: the bottom panel reaches the corner.
    EXPECT_EQ(Pixel(image, 323, 123), VersQColor(Olive.CouleurMoyen1));
    // The grid reaches the right edge less the border; past the last row its ground is the set's
    // lightest colour.
    EXPECT_EQ(Pixel(image, 321, 100), VersQColor(Olive.CouleurLight));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("skinliste-panneau-bas")));
}

TEST_F(SkinListeRendu, BandeauDeTriAvecDeuxCurseurs)
{
    auto l = CreerSkinListeUtilisateursExemple(324, 144, 4);
    l->SetNombreTris(2);
    l->SetNomColParNumTri(1, QStringLiteral("Nom"));
    l->SetNomColParNumTri(2, QStringLiteral("Prénom"));
    l->SetLibelleParNumTri(1, QStringLiteral("1"));
    l->SetLibelleParNumTri(2, QStringLiteral("2"));
    const QImage image = Montrer(*l);
    const QRect bandeau = l->BandeauTri().geometry();
    EXPECT_EQ(bandeau, QRect(1, 1, 322, 13));
    EXPECT_EQ(Pixel(image, 5, 6), VersQColor(Olive.CouleurLight));
    // Each cursor's picture stands within its column on the band.
    for (int32_t k = 1; k <= 2; ++k) {
        const TCurseurTri* c = l->CurseurTri(k);
        ASSERT_NE(c, nullptr);
        const QRect zone = c->geometry().translated(bandeau.topLeft());
        EXPECT_TRUE(Contient(image, QRect(zone.left(), zone.top(), c->LargeurImage(), zone.height()),
                             VersQColor(Olive.CouleurFoncee)))
            << k;
    }
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("skinliste-tri")));
}

TEST_F(SkinListeRendu, ZoneLibreSurUneListeVide)
{
    auto l = CreerSkinListeUtilisateursExemple(324, 144, 0);
    l->LibelleZoneLibre().SetCaption(QStringLiteral("Aucun utilisateur"));
    l->LibelleZoneLibre().SetVisible(true);
    const QImage image = Montrer(*l);
    ASSERT_TRUE(l->LibelleZoneLibre().Panneau().isVisible());
    const QRect zone = l->LibelleZoneLibre().Panneau().geometry();
    EXPECT_EQ(Pixel(image, zone.left() + 1, zone.top() + 1), VersQColor(Olive.CouleurLight));
    EXPECT_TRUE(Contient(image, zone, Qt::black));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("skinliste-zone-libre")));

    // One row scrolled off, or a data area too short for the caption: no zone.
    l->Liste().SetNombreLignes(20, 0, 0);
    l->Liste().SetLigneHaut(2);
    EXPECT_FALSE(l->LibelleZoneLibre().Panneau().isVisible());
}

TEST_F(SkinListeRendu, UneLigneDeChaquePeintre)
{
    auto l = CreerSkinListePeintresExemple();
    const QImage image = Montrer(*l);
    const TZubStringList& g = l->Liste();
    const auto centre = [&](const char* ANom, int32_t ARow) {
        const int32_t rang = g.GetRangAfficheColParNum(g.GetNumColParNom(QString::fromUtf8(ANom)));
        const QRect r = g.RectangleCellule(rang - 1, ARow);
        return l->Grille().mapTo(l.get(), QPoint(r.right() - 2, r.bottom() - 2));
    };
    // The non-editable text cell takes the skin's light colour unless selected.
    QPoint p = centre("Chaîne", 1);
    EXPECT_EQ(Pixel(image, p.x(), p.y()), VersQColor(Olive.CouleurLegere));
    p = centre("Chaîne", 2);
    EXPECT_EQ(Pixel(image, p.x(), p.y()), VersQColor(clHighlight));
    // A coloured ground holds even on the selected row; a plain colour fills its cell.
    p = centre("Fond", 2);
    EXPECT_EQ(Pixel(image, p.x(), p.y()), VersQColor(TColor(0x80FFFF)));
    p = centre("Case", 1);
    EXPECT_EQ(Pixel(image, p.x(), p.y()), VersQColor(TColor(0x00A000)));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("skinliste-peintres")));
}

} // namespace
