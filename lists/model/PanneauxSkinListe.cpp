/*
 * Works out positions, texts and decisions for a list's panels and leaves applying them to the
 * caller. The two layout functions move a running offset along the panel; a hidden control does
 * not advance it, so the later ones close up, and the bar takes what is left. The counters, the
 * ideal width and the menu rule keep no state. The hint handler remembers the last hinted cell
 * between calls, which lets it ignore moves inside that cell.
 */
#include "lists/model/PanneauxSkinListe.h"

#include <algorithm>

namespace orv {

TypeControlesPanneauH DisposerControlesH(int32_t ALargeur, int32_t AHauteur, std::optional<int32_t> ALargeurSelection,
                                         std::optional<int32_t> ALargeurExtraction, int32_t ANombreBoutons,
                                         bool ABarreVisible)
{
    // One pixel stays free above and below, and h is also the width of the square buttons: a
    // height of 24 gives buttons of 22 by 22.
    const int32_t h = AHauteur - 2;
    TypeControlesPanneauH d;
    int32_t x = 1;
    if (ALargeurSelection) {
        d.Selection = QRect(1, 1, *ALargeurSelection, h);
        // A label 50 wide covers pixels 1 to 50, so the next control starts at 52 and pixel 51 is
        // the gap.
        x = *ALargeurSelection + 2;
    }
    if (ALargeurExtraction) {
        d.Extraction = QRect(x, 1, *ALargeurExtraction, h);
        x += *ALargeurExtraction + 1;
    }
    for (int32_t i = 0; i < ANombreBoutons; ++i) {
        d.Boutons.emplace_back(x, 1, h, h);
        x += h + 1;
    }
    // The bar starts in the gap before x and stops one pixel short of the panel's width: with a
    // width of 200 and x at 75, it starts at 74 and is 125 wide.
    if (ABarreVisible)
        d.Barre = QRect(x - 1, 0, std::max(ALargeur - x, 0), AHauteur - 1);
    return d;
}

TypeControlesPanneauV DisposerControlesV(int32_t ALargeur, int32_t AHauteur, const TypeEntreePanneauV& AEntree)
{
    const int32_t w = ALargeur - 2;
    TypeControlesPanneauV d;
    int32_t y = 1;
    if (AEntree.Boutons[blCle]) {
        d.Boutons[blCle] = QRect(1, y, w, w);
        // The key stands apart: the next one starts from the key's own height, not below it.
        y = w + 5;
    }
    for (int b = blCrayon; b < blNombre; ++b)
        if (AEntree.Boutons[size_t(b)]) {
            d.Boutons[size_t(b)] = QRect(1, y, w, w);
            y += w + 4;
        }
    bool niveau = false;
    for (int slot = 5; slot >= 0; --slot)
        if (AEntree.Niveaux[size_t(slot)]) {
            d.Niveaux[size_t(slot)] = QRect(1, y, w, w);
            y += w + 1;
            niveau = true;
        }
    // Levels are one pixel apart, so 3 more make a gap of 4 after the last one, as after the
    // buttons above. Without a level the gap of 4 is already there.
    if (niveau)
        y += 3;
    for (int32_t i = 0; i < AEntree.NombreExtras; ++i) {
        d.Extras.emplace_back(1, y, w, w);
        y += w + 1;
    }
    if (AEntree.Copie) {
        d.Copie = QRect(1, y, w, w);
        y += w + 4;
    }
    if (AEntree.Barre)
        // Too many buttons for the panel leave the bar no room rather than a negative height.
        d.Barre = QRect(0, y - 1, ALargeur - 1, std::max(AHauteur - y, 0));
    return d;
}

TypeCompteursListe CompteursListe(bool AExtractionAuto, bool ASelectionAuto, const TZubCustomAbstractList& AGrille)
{
    TypeCompteursListe c;
    if (AExtractionAuto)
        c.Extraction = QString::number(AGrille.RowCount() - AGrille.FixedRows());
    if (ASelectionAuto && (AGrille.ZubOptions() & SansSelection) == 0)
        c.Selection = QString::number(AGrille.NombreLignesSelectionnees());
    return c;
}

int32_t LargeurIdealeListe(const TZubCustomAbstractList& AGrille, std::optional<int32_t> ALargeurPanneauDroit,
                           bool ABordureSimple)
{
    const int32_t ligne = (AGrille.Options() & (goFixedVertLine | goVertLine)) != 0 ? AGrille.ListLineWidth() : 0;
    // Three columns of 50 with lines of 1, no right panel and a single border give 1 + 150 + 2 + 1
    // + 4 = 158.
    int32_t total = 1;
    for (int32_t c = 0; c < AGrille.ColCount(); ++c)
        total += AGrille.GetColWidths(c) + (c > 0 ? ligne : 0);
    total += ALargeurPanneauDroit.value_or(1);
    if (ABordureSimple)
        total += 4;
    return total;
}

TypeActionHint TGestionHintCellule::Gerer(const TZubStringList& AGrille, int32_t AX, int32_t AY, QString& AHintGrille,
                                          const std::function<int32_t(const QString&)>& ALargeurTexte)
{
    const TListCoord cellule = AGrille.CelluleSousSouris(AX, AY);
    const int32_t rang = cellule.X + 1;
    // With one fixed row, grid row 1 becomes data row 1 and the fixed row becomes 0, hence the
    // test for titles below.
    const int32_t ligne = cellule.Y - AGrille.FixedRows() + 1;
    const auto effacer = [&] {
        AHintGrille.clear();
        Reinitialiser();
        return TypeActionHint::ahEffacer;
    };
    if (!AGrille.ShowHint || cellule.X < 0 || (ligne <= 0 && !HintSurTitres))
        return effacer();
    const bool change = rang != FColonne || ligne != FLigne;
    // Leaving here spares the callbacks and the text measure. A cell whose hint was cleared is not
    // remembered, so it is examined again at the next move.
    if (!change && !HintToujoursActualise)
        return TypeActionHint::ahAucune;
    const QString avant = AHintGrille;
    const QString nom = AGrille.GetNomColParRangAffiche(rang);
    int32_t supplement = 0;
    // Without this callback the text already in AHintGrille is the one measured and shown.
    if (SurAccederHint)
        AHintGrille = SurAccederHint(rang, ligne, nom, supplement);
    // An authorised hint skips the measure. Otherwise, in a column of 100, a text needing 96 fits
    // and clears the hint, while 97 keeps it.
    if (!(SurAutoriserHint && SurAutoriserHint(ligne, nom)) &&
        AGrille.GetColWidths(cellule.X) - 4 >= ALargeurTexte(AHintGrille) + supplement)
        return effacer();
    FColonne = rang;
    FLigne = ligne;
    return change || AHintGrille != avant ? TypeActionHint::ahAfficher : TypeActionHint::ahAucune;
}

TypeSuiteMenuContextuel RegleMenuContextuel(const TypeDemandeMenuContextuel& ADemande)
{
    // The order of the tests matters: a request outside the client area gets the default handling
    // even when an event has handled it.
    if (ADemande.HorsClient)
        return TypeSuiteMenuContextuel::smDefaut;
    if (ADemande.TraiteParEvenement)
        return TypeSuiteMenuContextuel::smTraite;
    // A keyboard request needs no selected row under it; a mouse request elsewhere is handled with
    // nothing shown.
    if (ADemande.MenuAutoPopup)
        return ADemande.Clavier || ADemande.SurLigneSelectionnee ? TypeSuiteMenuContextuel::smAfficher
                                                                 : TypeSuiteMenuContextuel::smTraite;
    return ADemande.DansGrille ? TypeSuiteMenuContextuel::smDefaut : TypeSuiteMenuContextuel::smTraite;
}

} // namespace orv
