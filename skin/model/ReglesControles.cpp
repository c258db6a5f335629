/*
 * Computes sizes, positions, states, colours and shapes from the values passed in, keeping nothing
 * between calls. RepackerGroupeAlignement alone writes into its argument; the other functions
 * answer a result. To resize a button of a row, LeftApresLargeur gives its new Left first, then
 * the packing closes the row up, because the ordering relies on the fixed edge not having moved.
 * The tests in the state functions run from the strongest state to the weakest, so their order is
 * part of the rule.
 */
#include "skin/model/ReglesControles.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/UtilitairesCouleur.h"

#include <algorithm>

namespace orv {

// ---- Buttons -------------------------------------------------------------------------------

int LargeurAutomatiqueBouton(int ALargeurTexte, int ANbCaracteres)
{
    // A caption 100 wide gives 130 with 25 characters and 160 with 26; one 40 wide gives 70,
    // raised to 75.
    const int w = ALargeurTexte + (ANbCaracteres < 26 ? 30 : 60);
    return std::max(w, 75);
}

int LeftApresLargeur(const TPlaceBouton& ABouton, int ANouvelleLargeur, TLeftRight AAlignement)
{
    // Left 100 and width 75 end at 175; a new width of 95 then gives Left 80.
    if (AAlignement == TLeftRight::taRightJustify)
        return ABouton.Left + ABouton.Width - ANouvelleLargeur;
    return ABouton.Left;
}

namespace {
int BordFixeGroupe(const TPlaceBouton& ABouton, TLeftRight AAlignement)
{
    return AAlignement == TLeftRight::taRightJustify ? ABouton.Left + ABouton.Width : ABouton.Left;
}
} // namespace

std::vector<int> OrdreGroupeAlignement(const std::vector<TPlaceBouton>& ABoutons, TLeftRight AAlignement)
{
    std::vector<int> ordre;
    for (int i = 0; i < int(ABoutons.size()); ++i) {
        const int bord = BordFixeGroupe(ABoutons[size_t(i)], AAlignement);
        // An insertion sort: ordre is sorted at each step, so the first greater edge marks the
        // place. The strict comparison puts an equal edge after those already there, which keeps
        // the given order.
        auto pos = std::find_if(ordre.begin(), ordre.end(),
                                [&](int j) { return BordFixeGroupe(ABoutons[size_t(j)], AAlignement) > bord; });
        ordre.insert(pos, i);
    }
    return ordre;
}

void RepackerGroupeAlignement(std::vector<TPlaceBouton>& ABoutons, int AIndexChange, TLeftRight AAlignement)
{
    if (AIndexChange < 0 || AIndexChange >= int(ABoutons.size()))
        return;
    // The order is taken before any Left changes; the loops below move the very edges it is sorted
    // by.
    const std::vector<int> ordre = OrdreGroupeAlignement(ABoutons, AAlignement);
    const int n = int(ordre.size());
    const int rang = int(std::find(ordre.begin(), ordre.end(), AIndexChange) - ordre.begin());
    if (AAlignement == TLeftRight::taRightJustify) {
        // Runs from the changed button towards the left, as each one reads the Left its next
        // neighbour has just taken. The last button has no next one, hence n - 2. Lefts 0, 60, 140
        // with widths 50, 75, 60 and the middle one changed: it moves to 140 - 75 = 65, then the
        // first to 65 - 50 = 15.
        for (int k = std::min(rang, n - 2); k >= 0; --k) {
            TPlaceBouton& b = ABoutons[size_t(ordre[size_t(k)])];
            b.Left = ABoutons[size_t(ordre[size_t(k + 1)])].Left - b.Width;
        }
    } else {
        // The mirror case, running rightwards from the changed button, or from rank 1 since the
        // first has no previous one. Lefts 0, 55, 140 with widths 50, 75, 60 and the first changed
        // give 0, 50, 125.
        for (int k = std::max(rang, 1); k < n; ++k) {
            TPlaceBouton& b = ABoutons[size_t(ordre[size_t(k)])];
            const TPlaceBouton& prec = ABoutons[size_t(ordre[size_t(k - 1)])];
            b.Left = prec.Left + prec.Width;
        }
    }
}

bool AspectEnfonce(const TEtatBouton& AEtat)
{
    if (!AEtat.Down)
        return false;
    if (AEtat.Groupe)
        return true;
    // A press dragged outside has PresseDedans set and SourisDedans clear, so the button looks
    // raised even with the focus.
    return AEtat.SourisDedans || (AEtat.Focus && AEtat.CanFocused && !AEtat.PresseDedans);
}

TRenduBouton RenduBoutonSansSkin(const TEtatBouton& AEtat)
{
    TRenduBouton r;
    r.CadreFocus = AEtat.Focus && AEtat.CanFocused;
    // Tested before the hover look, since a pressed button usually has the mouse over it or the
    // focus too.
    if (AspectEnfonce(AEtat)) {
        r.Aspect = TAspectBouton::abEnfonce;
        r.Cadre = TColor(0x800000);
        r.Fond = TColor(0xB59385);
        // The focus frame's inflation is set whether or not CadreFocus asks for that frame.
        r.InflationFocus = 5;
    } else if (AEtat.SourisDedans || r.CadreFocus) {
        // Focus alone gives the same colours as the mouse; only the inflation tells them apart.
        r.Aspect = TAspectBouton::abSurvol;
        r.Cadre = TColor(0x800000);
        r.Fond = TColor(0xD2BDB6);
        r.InflationFocus = AEtat.SourisDedans ? 3 : 1;
    } else {
        r.Cadre = clBtnShadow;
        r.Fond = clBtnFace;
    }
    // Enabled changes nothing but the text colour here: a disabled button under the mouse still
    // takes the hover fill.
    r.Texte = AEtat.Enabled ? clBtnText : clBtnShadow;
    return r;
}

int NumeroGlyphe(bool AEnfonce, bool AActif, bool AEnabled, int ANbGlyphes)
{
    // A strip too short for a state falls through to the next test: down and active with 2 glyphs
    // gives 1 when enabled, 2 when disabled. Active is tested before enabled, so a disabled but
    // active button with 4 glyphs shows 4.
    if (AEnfonce && AActif && ANbGlyphes > 2)
        return 3;
    if (AActif && ANbGlyphes > 3)
        return 4;
    if (AEnabled || ANbGlyphes < 2)
        return 1;
    return 2;
}

// ---- Menus ---------------------------------------------------------------------------------

int HauteurElementMenu(const TMesuresMenu& AMesures, const QString& ACaption, int AIndexMenu)
{
    const int h = ACaption == QStringLiteral("-") ? AMesures.SeparatorHeight : AMesures.MenuItemHeight;
    // A separator in first place gets the 4 as well: 14 in the main menu, 25 in a popup.
    return AIndexMenu == 0 ? h + 4 : h;
}

int LargeurElementMenu(const TMesuresMenu& AMesures, int ALargeurCaption, int ALargeurRaccourci)
{
    return ALargeurCaption + ALargeurRaccourci + AMesures.BarWidth + AMesures.SupplementLargeur;
}

bool EstTitreMenu(const QString& ACaption, bool AAvecClic, bool AAvecSousElements)
{
    return !AAvecClic && !AAvecSousElements && ACaption != QStringLiteral("-");
}

QString TexteTitreMenu(const QString& ACaption)
{
    QString t = ACaption;
    t.remove(QLatin1Char('&'));
    return t;
}

bool IsLastMenuVisible(const std::vector<TElementMenuVisible>& AElements, int AIndex)
{
    if (AIndex < 0 || AIndex >= int(AElements.size()) || !AElements[size_t(AIndex)].Visible)
        return false;
    // The first visible item after this one decides. Hidden items are skipped along with their
    // column breaks, so a break carried by a hidden item does not end the column.
    for (size_t i = size_t(AIndex) + 1; i < AElements.size(); ++i)
        if (AElements[i].Visible)
            return AElements[i].NouvelleColonne;
    return true;
}

TCouleursMenu CouleursMenuSkin(const TJeuxCouleurs& AJeu, bool ADegrade)
{
    TCouleursMenu c;
    if (ADegrade) {
        double t = 0, s = 0, l = 0;
        // t, s and l are overwritten by the second conversion, so clair must be computed before
        // it.
        TUtilitairesCouleur::RGBtoHSL(AJeu.CouleurLight, t, s, l);
        const TColor clair = TUtilitairesCouleur::HSLtoRGB(t, s - 0.3, l - 0.07);
        TUtilitairesCouleur::RGBtoHSL(AJeu.CouleurMoyen1, t, s, l);
        const TColor fonce = TUtilitairesCouleur::HSLtoRGB(t, s + 0.3, l + 0.07);
        c.Color = clair;
        c.BarColor = clair;
        c.EndGradientColor = fonce;
    } else {
        c.Color = AJeu.CouleurMoyen1;
        c.BarColor = AJeu.CouleurMoyen1;
        c.EndGradientColor = TColor(0);
    }
    c.BarWidth = 10;
    c.SelectedColor = AJeu.CouleurFoncee;
    c.SelectedBorderColor = AJeu.CouleurMoyen1;
    c.SeparatorColor = AJeu.CouleurFoncee;
    return c;
}

std::optional<int> XMenuDansMoniteur(int AX, int ALargeurMenu, bool AAligneADroite, int AMoniteurGauche,
                                     int AMoniteurDroite)
{
    // For a left-aligned menu AX is its left edge: 900 with a width of 200 and a monitor ending at
    // 1000 gives 800. A menu that ends exactly at the monitor's edge stays.
    if (!AAligneADroite && AX + ALargeurMenu > AMoniteurDroite)
        return AMoniteurDroite - ALargeurMenu;
    // Here AX is the menu's right edge, while the value answered is a left edge.
    if (AAligneADroite && AX - ALargeurMenu < AMoniteurGauche)
        return AMoniteurGauche;
    return std::nullopt;
}

// ---- Combo and edits -----------------------------------------------------------------------

int LargeurListeCombo(int ALargeurCombo, int ALargeurPlusLongElement, bool AAvecBarre, int ANbElements,
                      int ADropDownCount, int ALargeurBarre)
{
    int w = 20 + std::max(ALargeurPlusLongElement, 0);
    // Tested before the scroll bar is added: a combo of 120 with a widest item of 100 answers 0
    // even when its list scrolls.
    if (ALargeurCombo >= w)
        return 0;
    if (AAvecBarre && ANbElements > ADropDownCount)
        w += std::max(ALargeurBarre, 0);
    // A combo of 50 with an item of 200 and a bar of 17 needs 237 and gets 150.
    return std::min(w, 3 * std::max(ALargeurCombo, 0));
}

std::array<bool, NbCommandesEdition> CommandesEditionActives(const TEtatEdition& AEtat)
{
    // The bounds must come in order; a start after the end counts as no selection.
    const bool selection = AEtat.SelDebut < AEtat.SelFin;
    const bool modifiable = !AEtat.LectureSeule;
    std::array<bool, NbCommandesEdition> a{};
    a[size_t(TCommandeEdition::ceAnnuler)] = AEtat.PeutAnnuler;
    a[size_t(TCommandeEdition::ceSep1)] = true;
    a[size_t(TCommandeEdition::ceCouper)] = selection && modifiable;
    a[size_t(TCommandeEdition::ceCopier)] = selection;
    a[size_t(TCommandeEdition::ceColler)] = AEtat.PressePapiersTexte && modifiable;
    a[size_t(TCommandeEdition::ceSupprimer)] = selection && modifiable;
    a[size_t(TCommandeEdition::ceSep2)] = true;
    // Off when the whole text is already selected, which includes an empty text, where all three
    // values are 0.
    a[size_t(TCommandeEdition::ceSelectionnerTout)] = !(AEtat.SelDebut == 0 && AEtat.SelFin == AEtat.LongueurTexte);
    return a;
}

QChar CaractereNumerique(QChar ATouche, QChar ASeparateurDecimal)
{
    return ATouche == QLatin1Char('.') ? ASeparateurDecimal : ATouche;
}

double ValeurSaisieNumerique(const QString& ATexte, bool AFlottant, QChar ASeparateurDecimal, double AValeurCourante)
{
    const QString t = ATexte.trimmed();
    bool ok = false;
    if (AFlottant) {
        // The replacement is made on a copy, because the check below must still see which points
        // were in the typed text. With a comma as separator, "1,5" gives 1.5 and "1.5" keeps the
        // current value.
        QString c = t;
        c.replace(ASeparateurDecimal, QLatin1Char('.'));
        // Only the separator of the settings is read as one: a text with another is no number.
        if (ASeparateurDecimal != QLatin1Char('.') && t.contains(QLatin1Char('.')))
            return AValeurCourante;
        const double v = c.toDouble(&ok);
        return ok ? v : AValeurCourante;
    }
    // A decimal text such as "12.0" does not convert here, and neither does an empty one, so both
    // keep the current value.
    const qlonglong v = t.toLongLong(&ok);
    return ok ? double(v) : AValeurCourante;
}

bool SignalerHorsBornes(double AValeur, double AMin, double AMax, bool AEvenementAssigne)
{
    // Equal bounds mean no limits at all. A value equal to a bound is inside.
    return AEvenementAssigne && AMin != AMax && (AValeur < AMin || AValeur > AMax);
}

// ---- Tabs ----------------------------------------------------------------------------------

QPainterPath FormeOnglet(int AW, int AH, int ARayon)
{
    QPainterPath p;
    if (AW <= 0 || AH <= 0)
        return p;
    const int r = std::max(ARayon, 0);
    // The pieces overlap, and the winding rule keeps the overlaps filled where the default
    // odd-even rule would cut holes. simplified() then merges them into one outline. A tab of 100
    // x 30 with radius 8 joins a rectangle 92 wide, a circle from x 84 to 100 and a rectangle 8 x
    // 22 under the corner.
    p.setFillRule(Qt::WindingFill);
    p.addRect(0, 0, AW - r, AH);
    if (r > 0) {
        p.addEllipse(AW - 2 * r, 0, 2 * r, 2 * r);
        if (FormeOngletAvecRectangleBas(AH, r))
            p.addRect(AW - r, r, r, AH - r);
    }
    return p.simplified();
}

bool FormeOngletAvecRectangleBas(int AH, int ARayon)
{
    return ARayon < AH;
}

TCouleursPageControl CouleursPageControl(const TJeuxCouleurs* AJeu)
{
    // The values follow the order of the fields in TCouleursPageControl; moving a field there
    // would swap colours here without an error.
    if (!AJeu)
        return {clBtnFace, clBtnFace, TColor(0xB59385), TColor(0xB59385), clBtnShadow};
    // A disabled tab's caption stays readable on its tab (3:1), lighter than an enabled one's
    // black: the set's darker colour where its dark one does not reach it.
    const TColor inactifSelectionne =
        CouleurLisible(AJeu->CouleurMoyen1, AJeu->CouleurFoncee, 3.0, {AJeu->CouleurLight, AJeu->CouleurLegere});
    const TColor inactif = CouleurLisible(AJeu->CouleurFoncee, AJeu->CouleurMoyen1, 3.0, {AJeu->CouleurSombre});
    return {AJeu->CouleurLight, AJeu->CouleurMoyen1, AJeu->CouleurFoncee, inactifSelectionne, inactif};
}

TColor FondOnglet(const TCouleursPageControl& ACouleurs, bool ASkin, bool ASurvol, bool ASelectionne, bool AFocus)
{
    // With a skin, hover and focus change nothing: only ASelectionne chooses between Selection and
    // Onglet. Without one, a hovered tab and a selected tab lacking the focus share the same fill.
    if (ASurvol && !ASelectionne)
        return ASkin ? ACouleurs.Onglet : TColor(0xD2BDB6);
    if (ASelectionne && AFocus)
        return ASkin ? ACouleurs.Selection : TColor(0xB59385);
    if (!ASelectionne)
        return ASkin ? ACouleurs.Onglet : clBtnFace;
    return ASkin ? ACouleurs.Selection : TColor(0xD2BDB6);
}

int BordureFeuille(int AValeur, std::optional<int> ALargeurBordureParent, int ARayonParent)
{
    if (!ALargeurBordureParent)
        return AValeur;
    // 0.3 r rounded half to even, in whole numbers so that 5, 15, ... give exact halves.
    const int dixiemes = 3 * std::max(ARayonParent, 0);
    int q = dixiemes / 10;
    const int reste = dixiemes % 10;
    // Radius 5 gives 15 tenths: q is 1, odd, and rises to 2. Radius 15 gives 45: q is 4, even, and
    // stays.
    if (reste > 5 || (reste == 5 && (q & 1) != 0))
        ++q;
    return std::max(AValeur, *ALargeurBordureParent + q);
}

// ---- Flat buttons in a group ---------------------------------------------------------------

bool EnfonceApresClic(int AGroupIndex, bool AEnfonce, bool AAllowAllUp)
{
    if (AGroupIndex == 0)
        return false;
    if (!AEnfonce)
        return true;
    // A second click on a down button raises it only if the group may be left with none down.
    return !AAllowAllUp;
}

bool EnfonceApresSetEnfonce(int AGroupIndex, bool AValeur)
{
    return AGroupIndex != 0 && AValeur;
}

bool EnfonceApresSignalGroupe(bool AEnfonce, bool AEmetteurEnfonce)
{
    // Can only raise this button: when the sender went up, it keeps its state.
    return AEnfonce && !AEmetteurEnfonce;
}

} // namespace orv
