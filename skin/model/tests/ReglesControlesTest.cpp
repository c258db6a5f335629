// The rules of the buttons, menus, combos, edits and tabs, without a display.

#include "skin/model/ReglesControles.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/UtilitairesCouleur.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

bool CouvreOnglet(const QPainterPath& AForme, int x, int y)
{
    return AForme.contains(QPointF(x + 0.5, y + 0.5));
}

TEST(BoutonsRegles, LargeurAutomatique)
{
    struct Cas
    {
        int Texte;
        int Caracteres;
        int Largeur;
    };
    for (const Cas& c : {Cas{12, 2, 75},                     // "OK": the floor
                         Cas{45, 25, 75},                    // 25 characters still + 30
                         Cas{46, 25, 76}, Cas{100, 30, 160}, // 26 characters and more: + 60
                         Cas{100, 26, 160}, Cas{0, 0, 75}}) {
        EXPECT_EQ(LargeurAutomatiqueBouton(c.Texte, c.Caracteres), c.Largeur) << c.Texte << " " << c.Caracteres;
    }

    // Right-justified, the right edge stays; left-justified, the left one.
    EXPECT_EQ(LeftApresLargeur({100, 75}, 120, TLeftRight::taRightJustify), 55);
    EXPECT_EQ(LeftApresLargeur({100, 75}, 120, TLeftRight::taLeftJustify), 100);
}

TEST(BoutonsRegles, GroupeAlignementADroite)
{
    // Three buttons edge to edge, ending at 300; the middle one widens from 75 to 120 and keeps
    // its right edge: it and the first move left, the third stays.
    std::vector<TPlaceBouton> g{{75, 75}, {150, 75}, {225, 75}};
    g[1] = {LeftApresLargeur(g[1], 120, TLeftRight::taRightJustify), 120};
    RepackerGroupeAlignement(g, 1, TLeftRight::taRightJustify);
    EXPECT_EQ(g, (std::vector<TPlaceBouton>{{30, 75}, {105, 120}, {225, 75}}));

    // The group is ordered by Left, whatever the order of the controls.
    std::vector<TPlaceBouton> melange{{225, 75}, {75, 75}, {150, 90}};
    EXPECT_EQ(OrdreGroupeAlignement(melange, TLeftRight::taRightJustify), (std::vector<int>{1, 2, 0}));
    RepackerGroupeAlignement(melange, 2, TLeftRight::taRightJustify);
    EXPECT_EQ(melange, (std::vector<TPlaceBouton>{{225, 75}, {60, 75}, {135, 90}}));

    // Widened by more than its left neighbour's width, the middle one now starts left of that
    // neighbour; the group keeps its order by the right edges all the same.
    std::vector<TPlaceBouton> large{{75, 75}, {150, 75}, {225, 75}};
    large[1] = {LeftApresLargeur(large[1], 205, TLeftRight::taRightJustify), 205};
    EXPECT_EQ(large[1].Left, 20);
    RepackerGroupeAlignement(large, 1, TLeftRight::taRightJustify);
    EXPECT_EQ(large, (std::vector<TPlaceBouton>{{-55, 75}, {20, 205}, {225, 75}}));

    // An index out of the group packs nothing.
    std::vector<TPlaceBouton> intact{{0, 75}, {200, 75}};
    RepackerGroupeAlignement(intact, 5, TLeftRight::taRightJustify);
    RepackerGroupeAlignement(intact, -1, TLeftRight::taLeftJustify);
    EXPECT_EQ(intact, (std::vector<TPlaceBouton>{{0, 75}, {200, 75}}));
}

TEST(BoutonsRegles, GroupeAlignementAGauche)
{
    // The first button widens: the ones right of it follow; the first stays.
    std::vector<TPlaceBouton> g{{10, 120}, {85, 75}, {160, 75}};
    RepackerGroupeAlignement(g, 0, TLeftRight::taLeftJustify);
    EXPECT_EQ(g, (std::vector<TPlaceBouton>{{10, 120}, {130, 75}, {205, 75}}));
    // The last one changes: the ones before it keep their places, even with a gap.
    std::vector<TPlaceBouton> h{{0, 75}, {100, 75}, {175, 90}};
    RepackerGroupeAlignement(h, 2, TLeftRight::taLeftJustify);
    EXPECT_EQ(h, (std::vector<TPlaceBouton>{{0, 75}, {100, 75}, {175, 90}}));
}

TEST(BoutonsRegles, AspectSelonEtat)
{
    const TColor cadreActif(0x800000);
    struct Cas
    {
        const char* Nom;
        TEtatBouton Etat;
        TAspectBouton Aspect;
        TColor Fond;
        int Inflation;
    };
    const Cas cas[] = {
        {"normal", {}, TAspectBouton::abNormal, clBtnFace, 1},
        {"survol", {.SourisDedans = true}, TAspectBouton::abSurvol, TColor(0xD2BDB6), 3},
        {"focus", {.Focus = true}, TAspectBouton::abSurvol, TColor(0xD2BDB6), 1},
        {"focus sans CanFocused", {.Focus = true, .CanFocused = false}, TAspectBouton::abNormal, clBtnFace, 1},
        {"enfonce sous la souris",
         {.Down = true, .SourisDedans = true, .PresseDedans = true},
         TAspectBouton::abEnfonce,
         TColor(0xB59385),
         5},
        {"enfonce au clavier", {.Down = true, .Focus = true}, TAspectBouton::abEnfonce, TColor(0xB59385), 5},
        // The press dragged out of the button raises its look, though it is still down.
        {"presse sorti",
         {.Down = true, .Focus = true, .PresseDedans = true},
         TAspectBouton::abSurvol,
         TColor(0xD2BDB6),
         1},
        {"groupe enfonce", {.Down = true, .Groupe = true}, TAspectBouton::abEnfonce, TColor(0xB59385), 5},
        {"inactif", {.Enabled = false}, TAspectBouton::abNormal, clBtnFace, 1},
    };
    for (const Cas& c : cas) {
        const TRenduBouton r = RenduBoutonSansSkin(c.Etat);
        EXPECT_EQ(r.Aspect, c.Aspect) << c.Nom;
        EXPECT_EQ(r.Fond, c.Fond) << c.Nom;
        EXPECT_EQ(r.InflationFocus, c.Inflation) << c.Nom;
        EXPECT_EQ(r.Cadre, c.Aspect == TAspectBouton::abNormal ? clBtnShadow : cadreActif) << c.Nom;
        EXPECT_EQ(r.Texte, c.Etat.Enabled ? clBtnText : clBtnShadow) << c.Nom;
    }
}

TEST(BoutonsRegles, NumeroGlyphe)
{
    struct Cas
    {
        bool Enfonce, Actif, Enabled;
        int Nb;
        int Numero;
    };
    for (const Cas& c :
         {Cas{true, true, true, 3, 3}, Cas{true, true, true, 2, 1}, Cas{false, true, true, 4, 4},
          Cas{false, true, true, 3, 1}, Cas{true, true, true, 4, 3}, Cas{false, false, false, 2, 2},
          Cas{false, false, false, 1, 1}, Cas{false, false, true, 4, 1}, Cas{false, true, false, 4, 4}}) {
        EXPECT_EQ(NumeroGlyphe(c.Enfonce, c.Actif, c.Enabled, c.Nb), c.Numero)
            << c.Enfonce << c.Actif << c.Enabled << " " << c.Nb;
    }
}

TEST(MenusRegles, MesuresEtTitres)
{
    // The popup menu: items and separators 21, the first 4 more; the main menu's separators 10.
    EXPECT_EQ(HauteurElementMenu(MesuresMenuPopup, QStringLiteral("Ouvrir"), 1), 21);
    EXPECT_EQ(HauteurElementMenu(MesuresMenuPopup, QStringLiteral("-"), 3), 21);
    EXPECT_EQ(HauteurElementMenu(MesuresMenuPopup, QStringLiteral("Ouvrir"), 0), 25);
    EXPECT_EQ(HauteurElementMenu(MesuresMenuPrincipal, QStringLiteral("-"), 2), 10);
    EXPECT_EQ(HauteurElementMenu(MesuresMenuPrincipal, QStringLiteral("Fichier"), 0), 25);
    EXPECT_EQ(LargeurElementMenu(MesuresMenuPopup, 50, 30), 120);
    EXPECT_EQ(LargeurElementMenu(MesuresMenuPrincipal, 50, 0), 116);

    EXPECT_TRUE(EstTitreMenu(QStringLiteral("Tri"), false, false));
    EXPECT_FALSE(EstTitreMenu(QStringLiteral("Tri"), true, false));
    EXPECT_FALSE(EstTitreMenu(QStringLiteral("Tri"), false, true));
    EXPECT_FALSE(EstTitreMenu(QStringLiteral("-"), false, false));
    EXPECT_EQ(TexteTitreMenu(QStringLiteral("&Tri && ordre")), QStringLiteral("Tri  ordre"));
}

TEST(MenusRegles, DernierVisible)
{
    using E = TElementMenuVisible;
    const std::vector<E> m{E{},           E{false, false}, E{true, false}, E{false, false},
                           E{true, true}, E{true, false},  E{false, false}};
    EXPECT_FALSE(IsLastMenuVisible(m, 0));
    EXPECT_FALSE(IsLastMenuVisible(m, 1)); // invisible
    EXPECT_TRUE(IsLastMenuVisible(m, 2));  // the next visible one starts a column
    EXPECT_FALSE(IsLastMenuVisible(m, 4));
    EXPECT_TRUE(IsLastMenuVisible(m, 5)); // only invisible ones follow
    EXPECT_FALSE(IsLastMenuVisible(m, 7));
    EXPECT_FALSE(IsLastMenuVisible({}, 0));
}

TEST(MenusRegles, CouleursDuJeu)
{
    const TJeuxCouleurs olive = JeuCouleursOlive();
    const TCouleursMenu sans = CouleursMenuSkin(olive, false);
    EXPECT_EQ(sans.Color, olive.CouleurMoyen1);
    EXPECT_EQ(sans.BarColor, olive.CouleurMoyen1);
    EXPECT_EQ(sans.BarWidth, 10);
    EXPECT_EQ(sans.SelectedColor, olive.CouleurFoncee);
    EXPECT_EQ(sans.SelectedBorderColor, olive.CouleurMoyen1);
    EXPECT_EQ(sans.SeparatorColor, olive.CouleurFoncee);

    // The shifts are below a step of the 0-100 scales: the gradient runs from about the light
    // colour to about the middle one.
    const TCouleursMenu avec = CouleursMenuSkin(olive, true);
    EXPECT_EQ(avec.BarColor, avec.Color);
    const auto proche = [](TColor a, TColor b) {
        const TypeCouleurRGB x = TUtilitairesCouleur::GetRGB(a.Valeur);
        const TypeCouleurRGB y = TUtilitairesCouleur::GetRGB(b.Valeur);
        return std::abs(x.Rouge - y.Rouge) <= 4 && std::abs(x.Vert - y.Vert) <= 4 && std::abs(x.Bleu - y.Bleu) <= 4;
    };
    EXPECT_TRUE(proche(avec.Color, olive.CouleurLight));
    EXPECT_TRUE(proche(avec.EndGradientColor, olive.CouleurMoyen1));
    EXPECT_EQ(avec.SelectedColor, olive.CouleurFoncee);

    // Kept inside the monitor [0, 1920).
    EXPECT_EQ(XMenuDansMoniteur(1800, 200, false, 0, 1920), 1720);
    EXPECT_EQ(XMenuDansMoniteur(1700, 200, false, 0, 1920), std::nullopt);
    EXPECT_EQ(XMenuDansMoniteur(100, 200, true, 0, 1920), 0);
    EXPECT_EQ(XMenuDansMoniteur(300, 200, true, 0, 1920), std::nullopt);
}

TEST(ComboEtEditionRegles, LargeurListe)
{
    struct Cas
    {
        int Combo, Element;
        bool Barre;
        int Nb, Visibles;
        int Largeur;
    };
    for (const Cas& c : {Cas{200, 150, true, 30, 8, 0},   // the combo is wide enough
                         Cas{50, 400, false, 3, 8, 150},  // capped at three times the combo
                         Cas{100, 120, true, 30, 8, 156}, // + the scroll bar's 16
                         Cas{100, 120, true, 8, 8, 140},  // every item shows: no bar
                         Cas{140, 120, true, 30, 8, 0},   // exactly w
                         Cas{0, 10, false, 1, 8, 0}}) {   // no width: nothing to cap to but 0
        EXPECT_EQ(LargeurListeCombo(c.Combo, c.Element, c.Barre, c.Nb, c.Visibles, 16), c.Largeur)
            << c.Combo << " " << c.Element;
    }
}

TEST(ComboEtEditionRegles, MenuEdition)
{
    using C = TCommandeEdition;
    const auto actif = [](const TEtatEdition& e, C c) { return CommandesEditionActives(e)[size_t(c)]; };

    // Read-only with a selection: cut, paste and delete off; copy follows the selection.
    const TEtatEdition lecture{
        .SelDebut = 2, .SelFin = 5, .LongueurTexte = 10, .LectureSeule = true, .PressePapiersTexte = true};
    EXPECT_FALSE(actif(lecture, C::ceCouper));
    EXPECT_FALSE(actif(lecture, C::ceColler));
    EXPECT_FALSE(actif(lecture, C::ceSupprimer));
    EXPECT_TRUE(actif(lecture, C::ceCopier));
    EXPECT_FALSE(actif({.SelDebut = 3, .SelFin = 3, .LongueurTexte = 10, .LectureSeule = true}, C::ceCopier));

    const TEtatEdition modifiable{
        .PeutAnnuler = true, .SelDebut = 2, .SelFin = 5, .LongueurTexte = 10, .PressePapiersTexte = true};
    for (C c : {C::ceAnnuler, C::ceCouper, C::ceCopier, C::ceColler, C::ceSupprimer, C::ceSelectionnerTout}) {
        EXPECT_TRUE(actif(modifiable, c)) << int(c);
    }
    EXPECT_FALSE(actif({.LongueurTexte = 4}, C::ceColler)); // nothing in the clipboard
    EXPECT_FALSE(actif({.LongueurTexte = 4}, C::ceAnnuler));

    // Select all: off when everything is selected (an empty text included), on for an empty
    // selection in a text.
    EXPECT_FALSE(actif({.SelDebut = 0, .SelFin = 10, .LongueurTexte = 10}, C::ceSelectionnerTout));
    EXPECT_FALSE(actif({}, C::ceSelectionnerTout));
    EXPECT_TRUE(actif({.SelDebut = 4, .SelFin = 4, .LongueurTexte = 10}, C::ceSelectionnerTout));
    // A selection start past its end is no selection.
    EXPECT_FALSE(actif({.SelDebut = 5, .SelFin = 2, .LongueurTexte = 10}, C::ceCopier));
}

TEST(ComboEtEditionRegles, EditionNumerique)
{
    EXPECT_EQ(CaractereNumerique(QLatin1Char('.'), QLatin1Char(',')), QLatin1Char(','));
    EXPECT_EQ(CaractereNumerique(QLatin1Char('7'), QLatin1Char(',')), QLatin1Char('7'));
    EXPECT_EQ(CaractereNumerique(QLatin1Char('.'), QLatin1Char('.')), QLatin1Char('.'));

    struct Cas
    {
        const char* Texte;
        bool Flottant;
        double Valeur;
    };
    for (const Cas& c : {Cas{"12,5", true, 12.5}, Cas{" 3 ", false, 3}, Cas{"abc", true, 7}, Cas{"", false, 7},
                         Cas{"12.5", true, 7}, Cas{"12,5", false, 7}, Cas{"-4", false, -4}}) {
        EXPECT_DOUBLE_EQ(ValeurSaisieNumerique(QString::fromUtf8(c.Texte), c.Flottant, QLatin1Char(','), 7), c.Valeur)
            << c.Texte;
    }

    EXPECT_TRUE(SignalerHorsBornes(120, 0, 100, true));
    EXPECT_TRUE(SignalerHorsBornes(-1, 0, 100, true));
    EXPECT_FALSE(SignalerHorsBornes(100, 0, 100, true));
    EXPECT_FALSE(SignalerHorsBornes(120, 0, 100, false));
    EXPECT_FALSE(SignalerHorsBornes(120, 0, 0, true)); // equal bounds: no bounds
}

TEST(OngletsRegles, Forme)
{
    // 40 x 20, radius 7: square on the left, the outer top-right corner rounded.
    const QPainterPath f = FormeOnglet(40, 20, 7);
    EXPECT_TRUE(CouvreOnglet(f, 0, 0));
    EXPECT_TRUE(CouvreOnglet(f, 0, 19));
    EXPECT_FALSE(CouvreOnglet(f, 39, 0));
    EXPECT_TRUE(CouvreOnglet(f, 39, 19));
    EXPECT_TRUE(CouvreOnglet(f, 35, 2));
    EXPECT_TRUE(FormeOngletAvecRectangleBas(20, 7));

    // 10 high with radius 12: no lower rectangle on the right; the ellipse alone reaches below
    // the tab, whose picture cuts it.
    EXPECT_FALSE(FormeOngletAvecRectangleBas(10, 12));
    const QPainterPath g = FormeOnglet(40, 10, 12);
    EXPECT_FALSE(CouvreOnglet(g, 39, 0));
    EXPECT_TRUE(CouvreOnglet(g, 0, 9));
    EXPECT_EQ(g.boundingRect().toRect(), QRect(0, 0, 40, 24));
    EXPECT_TRUE(FormeOnglet(0, 10, 7).isEmpty());
    EXPECT_TRUE(FormeOnglet(10, 0, 7).isEmpty());
}

TEST(OngletsRegles, CouleursEtBordure)
{
    // Without skin data: clBtnFace, $D2BDB6, $B59385.
    const TCouleursPageControl sans = CouleursPageControl(nullptr);
    EXPECT_EQ(FondOnglet(sans, false, false, false, false), clBtnFace);
    EXPECT_EQ(FondOnglet(sans, false, true, false, false), TColor(0xD2BDB6));
    EXPECT_EQ(FondOnglet(sans, false, false, true, true), TColor(0xB59385));
    EXPECT_EQ(FondOnglet(sans, false, false, true, false), TColor(0xD2BDB6));
    EXPECT_EQ(FondOnglet(sans, false, true, true, false), TColor(0xD2BDB6)); // selected wins over hover

    const TJeuxCouleurs olive = JeuCouleursOlive();
    const TCouleursPageControl avec = CouleursPageControl(&olive);
    EXPECT_EQ(avec.Page, olive.CouleurLight);
    EXPECT_EQ(FondOnglet(avec, true, false, false, false), olive.CouleurMoyen1);
    EXPECT_EQ(FondOnglet(avec, true, false, true, true), olive.CouleurFoncee);

    // Radius 7, border 2: 2 + 2 = 4 < 5; radius 20: 2 + 6 = 8; halves go to even.
    EXPECT_EQ(BordureFeuille(5, 2, 7), 5);
    EXPECT_EQ(BordureFeuille(5, 2, 20), 8);
    EXPECT_EQ(BordureFeuille(0, 0, 5), 2);  // 1.5 -> 2
    EXPECT_EQ(BordureFeuille(0, 0, 15), 4); // 4.5 -> 4
    EXPECT_EQ(BordureFeuille(5, std::nullopt, 20), 5);
}

TEST(BoutonsPlatsRegles, Groupes)
{
    // Group 0: a click never leaves it down, nor does SetEnfonce(True).
    EXPECT_FALSE(EnfonceApresClic(0, false, false));
    EXPECT_FALSE(EnfonceApresClic(0, true, true));
    EXPECT_FALSE(EnfonceApresSetEnfonce(0, true));
    // Grouped: up goes down; down goes up only with AllowAllUp.
    EXPECT_TRUE(EnfonceApresClic(1, false, false));
    EXPECT_TRUE(EnfonceApresClic(1, true, false));
    EXPECT_FALSE(EnfonceApresClic(1, true, true));
    EXPECT_TRUE(EnfonceApresSetEnfonce(1, true));
    EXPECT_FALSE(EnfonceApresSetEnfonce(1, false));
    // Told by another: both down raises this one; otherwise it keeps its state.
    EXPECT_FALSE(EnfonceApresSignalGroupe(true, true));
    EXPECT_TRUE(EnfonceApresSignalGroupe(true, false));
    EXPECT_FALSE(EnfonceApresSignalGroupe(false, true));
}

} // namespace
