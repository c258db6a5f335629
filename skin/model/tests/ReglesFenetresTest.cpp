// The rules of title bands, hints, rounded forms, the ghost and the bullet title, without a
// display.

#include "skin/model/ReglesFenetres.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(TitreRegles, BoutonsImageEtLibelle)
{
    // 300 wide, close and help: close at 274, help at 248; caption at 8, at most 240 wide.
    TEntreeTitre e;
    e.Largeur = 300;
    e.Hauteur = 22;
    e.NombreBoutons = 2;
    e.LargeurTexte = 100;
    e.HauteurLigne = 14;
    TDispositionTitre d = ReorganiserTitre(e);
    ASSERT_EQ(d.Boutons.size(), 2u);
    EXPECT_EQ(d.Boutons[0].Left, 274);
    EXPECT_EQ(d.Boutons[1].Left, 248);
    EXPECT_EQ(d.Boutons[0].Width(), 18);
    EXPECT_EQ(d.Libelle.Left, 8);
    EXPECT_EQ(d.Libelle.Width(), 240);
    EXPECT_FALSE(d.Debordement);
    EXPECT_EQ(d.Hauteur, 22); // 8 + 14 = 22
    EXPECT_EQ(d.Boutons[0].Top, 2);
    EXPECT_EQ(d.Libelle.Top, 4);

    // With a picture: picture at 8, caption at 34.
    e.AvecImage = true;
    d = ReorganiserTitre(e);
    ASSERT_TRUE(d.Image);
    EXPECT_EQ(d.Image->Left, 8);
    EXPECT_EQ(d.Libelle.Left, 34);
    EXPECT_EQ(d.Libelle.Width(), 300 - 52 - 26 - 8);

    // No room left: the caption's width is never negative.
    e.Largeur = 40;
    e.NombreBoutons = 3;
    EXPECT_EQ(ReorganiserTitre(e).Libelle.Width(), 0);
}

TEST(TitreRegles, DebordementEtAlignements)
{
    // A caption wider than the band wraps; the band grows to 8 + the wrapped height.
    TEntreeTitre e;
    e.Largeur = 200;
    e.Hauteur = 22;
    e.NombreBoutons = 1;
    e.LargeurTexte = 400;
    e.HauteurLigne = 14;
    int largeurDemandee = -1;
    e.HauteurEnveloppee = [&](int l) {
        largeurDemandee = l;
        return 42;
    };
    TDispositionTitre d = ReorganiserTitre(e);
    EXPECT_TRUE(d.Debordement);
    EXPECT_TRUE(d.RetourALaLigne);
    EXPECT_EQ(largeurDemandee, 200 - 26 - 8);
    EXPECT_EQ(d.Hauteur, 50);

    // Without auto size and without overflow the height stays; a low caption still gets 22.
    e.LargeurTexte = 50;
    e.VertAutoSize = false;
    e.Hauteur = 40;
    EXPECT_EQ(ReorganiserTitre(e).Hauteur, 40);
    e.VertAutoSize = true;
    e.HauteurEnveloppee = [](int) { return 6; };
    EXPECT_EQ(ReorganiserTitre(e).Hauteur, 22);

    struct Cas
    {
        TAlignementVertical A;
        int HautBouton;
        int HautLibelle;
    };
    e.VertAutoSize = false;
    e.Hauteur = 40;
    e.HauteurEnveloppee = [](int) { return 14; };
    for (const Cas& c : {Cas{TAlignementVertical::taAlignTop, 2, 4}, Cas{TAlignementVertical::taVerticalCenter, 11, 13},
                         Cas{TAlignementVertical::taAlignBottom, 20, 22}}) {
        e.Alignement = c.A;
        d = ReorganiserTitre(e);
        EXPECT_EQ(d.Boutons[0].Top, c.HautBouton) << int(c.A);
        EXPECT_EQ(d.Libelle.Top, c.HautLibelle) << int(c.A);
    }
}

TEST(HintRegles, ChoixDeClasse)
{
    TAssociationsHint a;
    a.SetDefaut(TClasseHint::TKXHintBulle);
    a.AjouterClasse("TZubStringList", TClasseHint::TKXHintArrondiBlanc);
    int grille = 0;
    int autre = 0;
    // The object's own association wins over its class's.
    a.AjouterObjet(&grille, TClasseHint::TKXHintArrondi);
    EXPECT_EQ(a.Choisir(&grille, "TZubStringList"), TClasseHint::TKXHintArrondi);
    EXPECT_EQ(a.Choisir(&autre, "TZubStringList"), TClasseHint::TKXHintArrondiBlanc);
    // Only the exact class counts; without association the default.
    EXPECT_EQ(a.Choisir(&autre, "TZubStringListDerivee"), TClasseHint::TKXHintBulle);
    a.SupprimerObjet(&grille);
    EXPECT_EQ(a.Choisir(&grille, "TZubStringList"), TClasseHint::TKXHintArrondiBlanc);
}

TEST(HintRegles, TailleEtPlacementDeLaBulle)
{
    EXPECT_EQ(RayonHint({100, 30}), 8);
    EXPECT_EQ(RayonHint({100, 10}), 5);
    EXPECT_EQ(TailleBulle({100, 30}), QSize(126, 40));
    EXPECT_EQ(TailleHintArrondi({100, 10}), QSize(110, 10));

    const TRectE ecran{0, 0, 1920, 1080};
    struct Cas
    {
        const char* Nom;
        TRectE Controle;
        QPoint Curseur;
        int Position;
    };
    for (const Cas& c : {// Room everywhere: below the cursor, on the right of the control's left edge.
                         Cas{"milieu", {500, 500, 600, 520}, {510, 525}, 0},
                         // At the right edge: pushed left past the control's left edge.
                         Cas{"droite", {1850, 500, 1910, 520}, {1860, 525}, 1},
                         // At the bottom: above the control, on its right.
                         Cas{"bas", {500, 1060, 600, 1075}, {510, 1070}, 2},
                         // A small control in the bottom-right corner: above, tail at the bottom-right.
                         Cas{"coin", {1900, 1060, 1915, 1075}, {1905, 1065}, 3}}) {
        const TRectE donne{c.Curseur.x(), c.Curseur.y(), c.Curseur.x() + 100, c.Curseur.y() + 40};
        const TPlacementBulle p = PlacerBulle(donne, c.Controle, ecran);
        EXPECT_EQ(p.Position, c.Position) << c.Nom;
        EXPECT_EQ(p.Rect.Width(), 100) << c.Nom;
        EXPECT_GE(p.Rect.Left, 0) << c.Nom;
        EXPECT_LE(p.Rect.Right, 1920) << c.Nom;
        EXPECT_LE(p.Rect.Bottom, 1080) << c.Nom;
        if (c.Position >= 2) {
            EXPECT_LE(p.Rect.Bottom, (c.Controle.Top + c.Controle.Bottom) / 2 + 1) << c.Nom;
        }
    }
    const TPlacementBulle coin = PlacerBulle({1905, 1065, 2005, 1105}, {1900, 1060, 1915, 1075}, ecran);
    EXPECT_EQ(coin.Rect, (TRectE{1807, 1027, 1907, 1067}));

    // The tail's tip is the corner of its position; the text keeps off the tail's sides.
    const QSize t(126, 40);
    EXPECT_TRUE(ContourBulle(0, t, 8).contains(QPointF(1, 1.5)));
    EXPECT_FALSE(ContourBulle(1, t, 8).contains(QPointF(1, 1.5)));
    EXPECT_TRUE(ContourBulle(3, t, 8).contains(QPointF(124.5, 38.5)));
    EXPECT_FALSE(ContourBulle(3, t, 8).contains(QPointF(1, 38.5)));
    EXPECT_EQ(RectTexteBulle(0, t, 8), (TRectE{18, 11, 118, 39}));
    EXPECT_EQ(RectTexteBulle(3, t, 8), (TRectE{8, 1, 108, 29}));
}

TEST(FormeRegles, GeometrieParDefaut)
{
    namespace M = MesuresForme;
    EXPECT_EQ(BorderWidthMinimal(M::LargeurBordure, M::Rayon), 4);
    EXPECT_EQ(BorderWidthApplique(1, 2, 8), 4);
    EXPECT_EQ(BorderWidthApplique(1, 2, 20), 8);
    EXPECT_EQ(BorderWidthApplique(12, 2, 20), 12);
    // Ties to even: 0.3 x 5 = 1.5 gives 2, 0.3 x 15 = 4.5 gives 4, 0.3 x 25 = 7.5 gives 8.
    EXPECT_EQ(BorderWidthMinimal(0, 5), 2);
    EXPECT_EQ(BorderWidthMinimal(0, 15), 4);
    EXPECT_EQ(BorderWidthMinimal(0, 25), 8);

    // The band 22 high: 4 - BW left, above the client area.
    EXPECT_EQ(RectTitreForme(M::Largeur, 22, 4), (TRectE{0, -26, 416, -4}));
    EXPECT_EQ(TailleClienteForme({M::Largeur, M::Hauteur}, 4, true, 22), QSize(416, 177));
    EXPECT_EQ(TailleClienteForme({M::Largeur, M::Hauteur}, 4, false, 22), QSize(416, 203));
    EXPECT_EQ(RectPoignee({416, 177}, 4, {16, 16}), (TRectE{408, 169, 424, 185}));
}

TEST(FormeRegles, ZonesDeLaSouris)
{
    const QSize f(424, 211);
    const int h = 22;
    TEntreeZones e;
    e.Fenetre = f;
    e.HauteurTitre = h;
    e.Titre = RectTitreForme(f.width(), h, 4);
    e.Poignee = RectPoignee(TailleClienteForme(f, 4, true, h), 4, {16, 16});
    // A button at the band's right end.
    e.BoutonTitreEn = [](QPoint p) { return p.x() >= 390 && p.x() < 408 && p.y() >= 2 && p.y() < 20; };

    using Z = TZoneForme;
    struct Cas
    {
        QPoint P;
        bool Redim;
        Z Zone;
    };
    for (const Cas& c :
         {Cas{{395, -20}, false, Z::BoutonTitre}, Cas{{100, -20}, false, Z::Titre}, Cas{{200, 100}, false, Z::Aucune},
          // Not resizeable: no edge zone answers.
          Cas{{419, 100}, false, Z::Aucune}, Cas{{415, 175}, false, Z::Aucune},
          // Resizeable: the grip first, then bottom, right, top, left.
          Cas{{415, 175}, true, Z::BasDroite}, Cas{{200, 180}, true, Z::Bas}, Cas{{419, 100}, true, Z::Droite},
          Cas{{200, -28}, true, Z::Haut}, Cas{{3, 100}, true, Z::Gauche}, Cas{{200, 100}, true, Z::Aucune},
          // The title's own answer stands where no edge claims the point.
          Cas{{100, -20}, true, Z::Titre}}) {
        e.Redimensionnable = c.Redim;
        EXPECT_EQ(ZoneForme(e, c.P), c.Zone) << c.P.x() << "," << c.P.y() << " " << c.Redim;
    }
    // Without a title the band answers nothing.
    e.AvecTitre = false;
    e.Redimensionnable = false;
    EXPECT_EQ(ZoneForme(e, {395, -20}), Z::Aucune);
}

TEST(FormeRegles, AjustementAuMoniteur)
{
    EXPECT_EQ(AjustementMoniteur({1000, 500}, {800, 600}), 80);
    EXPECT_EQ(AjustementMoniteur({424, 211}, {800, 600}), std::nullopt);
    EXPECT_EQ(AjustementMoniteur({800, 600}, {800, 600}), std::nullopt);
    // A form or a work area without size is left alone instead of dividing by zero.
    EXPECT_EQ(AjustementMoniteur({0, 500}, {800, 600}), std::nullopt);
    EXPECT_EQ(AjustementMoniteur({1000, 0}, {800, 600}), std::nullopt);
    EXPECT_EQ(AjustementMoniteur({1000, 500}, {0, 0}), std::nullopt);
}

TEST(FantomeRegles, Placement)
{
    const TRectE bureau{0, 0, 1920, 1080};
    TEntreeFantome e;
    e.Limites = bureau;
    e.Taille = {60, 20};
    e.LargeurTexte = 50; // the width stays 60
    e.SansCadre = true;

    // At the desktop's right edge the ghost stays 3 pixels inside.
    e.Point = {1915, 500};
    TPlacementFantome p = PositionnerFantome(e);
    EXPECT_EQ(p.Left + p.Width, 1917);
    EXPECT_EQ(p.Top, 500 + 3);
    // Elsewhere 3 pixels right of the point; framed, three quarters of its height above it.
    e.Point = {100, 500};
    e.SansCadre = false;
    p = PositionnerFantome(e);
    EXPECT_EQ(p.Left, 103);
    EXPECT_EQ(p.Top, 500 - 15);

    // A bubble that would leave its monitor on the right flips to the left with its pointer on
    // the right.
    e.Bulle = true;
    e.AvecPointe = true;
    e.Ajuster = true;
    e.SansCadre = true;
    e.LargeurTexte = 80; // width 106
    e.Point = {1880, 500};
    p = PositionnerFantome(e);
    EXPECT_TRUE(p.PointeADroite);
    EXPECT_EQ(p.Left, 1880 - 106);
    EXPECT_EQ(p.Top, 505);
    e.Point = {100, 500};
    p = PositionnerFantome(e);
    EXPECT_FALSE(p.PointeADroite);
    EXPECT_EQ(p.Left, 100);
    // Pushed above the bottom.
    e.Point = {100, 1075};
    EXPECT_EQ(PositionnerFantome(e).Top, 1080 - 3 - 20);

    EXPECT_TRUE(FantomeSurCible({5, 5}, {10, 10}));
    EXPECT_FALSE(FantomeSurCible({10, 5}, {10, 10}));
    EXPECT_FALSE(FantomeSurCible({-1, 5}, {10, 10}));
}

TEST(FantomeRegles, ContourDeLaBulle)
{
    EXPECT_EQ(CoinBulleFantome({10, 30}), 10);
    EXPECT_EQ(CoinBulleFantome({40, 30}), 16);
    // The pointer on the left reaches the bottom-left corner; on the right, the bottom-right.
    const QSize t(100, 40);
    EXPECT_TRUE(ContourBulleFantome(t, true, false).contains(QPointF(1, 38.5)));
    EXPECT_FALSE(ContourBulleFantome(t, true, false).contains(QPointF(98.5, 38.5)));
    EXPECT_TRUE(ContourBulleFantome(t, true, true).contains(QPointF(98.5, 38.5)));
    EXPECT_FALSE(ContourBulleFantome(t, false, false).contains(QPointF(0.2, 0.2)));
}

TEST(PuceRegles, Disposition)
{
    TEntreePuce e;
    e.Taille = {200, 10};
    e.HauteurTexte = 14;
    e.LargeurTexte = 60;
    std::optional<TDispositionPuce> d = DisposerPuceTitre(e);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Hauteur, 17);
    EXPECT_EQ(d->Puce, (TRectE{0, 6, 14, 14})); // c = 17 - 7 = 10
    EXPECT_EQ(d->Texte, (TRectE{14, 3, 74, 17}));
    EXPECT_EQ(d->Trait, (TRectE{76, 13, 200, 14}));
    // A two-pixel underline ends 3 pixels above the bottom.
    e.LargeurTrait = 2;
    d = DisposerPuceTitre(e);
    EXPECT_EQ(d->Trait.Height(), 2);
    EXPECT_EQ(d->Trait.Bottom, d->Hauteur - 3);
    // Right to left: bullet at the right, text ending at it.
    e.DroiteAGauche = true;
    d = DisposerPuceTitre(e);
    EXPECT_EQ(d->Puce.Left, 186);
    EXPECT_EQ(d->Texte, (TRectE{126, 3, 186, 17}));
    EXPECT_EQ(d->Trait.Right, 121);
    // No area, nothing drawn.
    e.Taille = {0, 10};
    EXPECT_FALSE(DisposerPuceTitre(e));
}

} // namespace
