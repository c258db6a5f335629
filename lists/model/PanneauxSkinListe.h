#pragma once
// The rules of the skinned list's furniture without a widget: where each control of the two bar
// panels goes, the counters of the bottom panel, the cell-hint decision on every pointer move,
// the context-menu rule and the width that shows every column. The widgets apply what these
// answer.

#include "lists/model/ZubStringList.h"

#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orv {

// The bottom panel: the selected-count label, the row-count label, the extra buttons, the bar.
// A hidden control gets an empty rectangle.
struct TypeControlesPanneauH
{
    QRect Selection;
    QRect Extraction;
    std::vector<QRect> Boutons;
    QRect Barre;
};
// ALargeurSelection / ALargeurExtraction: the label's width, nothing when it is hidden.
TypeControlesPanneauH DisposerControlesH(int32_t ALargeur, int32_t AHauteur, std::optional<int32_t> ALargeurSelection,
                                         std::optional<int32_t> ALargeurExtraction, int32_t ANombreBoutons,
                                         bool ABarreVisible);

// The right panel, top to bottom: the key, pencil, plus, bin, deploy and statistics buttons, the
// level slots 5 down to 0, the extra buttons, the copy button and the bar.
enum TypeBoutonListe : uint8_t { blCle, blCrayon, blPlus, blPoubelle, blDeploiement, blStat, blNombre };
struct TypeEntreePanneauV
{
    std::array<bool, blNombre> Boutons{};
    // Slots 0..4 the levels, 5 the no-cumulation button.
    std::array<bool, 6> Niveaux{};
    int32_t NombreExtras = 0;
    bool Copie = false;
    bool Barre = false;
};
struct TypeControlesPanneauV
{
    std::array<QRect, blNombre> Boutons{};
    std::array<QRect, 6> Niveaux{};
    std::vector<QRect> Extras;
    QRect Copie;
    QRect Barre;
};
TypeControlesPanneauV DisposerControlesV(int32_t ALargeur, int32_t AHauteur, const TypeEntreePanneauV& AEntree);

// The counters' new texts on the grid's SurAfficherInfos; nothing where a counter keeps its text
// (hidden, not automatic, or the selection of a list without selection).
struct TypeCompteursListe
{
    std::optional<QString> Extraction;
    std::optional<QString> Selection;
};
TypeCompteursListe CompteursListe(bool AExtractionAuto, bool ASelectionAuto, const TZubCustomAbstractList& AGrille);

// Width that shows every column exactly: 1, the columns with one line between each two, the
// right panel (else 1), and 4 more for a single border.
int32_t LargeurIdealeListe(const TZubCustomAbstractList& AGrille, std::optional<int32_t> ALargeurPanneauDroit,
                           bool ABordureSimple);

// Where an extra button goes in its panel's list: appended when AIndex is negative or beyond.
inline size_t IndexInsertionBouton(int32_t AIndex, size_t ANombre)
{
    return AIndex < 0 || size_t(AIndex) > ANombre ? ANombre : size_t(AIndex);
}

// The cell hint of the list on every pointer move over its grid. The hint cell is a display rank
// (from 1) and a data row (from 1); (-1, -1) while no hint is up.
enum class TypeActionHint : uint8_t {
    ahAucune,  // nothing changes
    ahEffacer, // the grid's hint cleared, the application's hint cancelled
    ahAfficher // the application shows the grid's hint at the pointer
};
class TGestionHintCellule
{
public:
    // (display rank, data row, column name, extra width) -> the hint's text.
    std::function<QString(int32_t, int32_t, const QString&, int32_t&)> SurAccederHint;
    // (data row, column name) -> whether the hint shows even over a text that fits.
    std::function<bool(int32_t, const QString&)> SurAutoriserHint;
    bool HintToujoursActualise = false;
    bool HintSurTitres = false;

    // AHintGrille: the grid's hint, cleared or replaced here; ALargeurTexte measures a text in
    // the hint's font.
    TypeActionHint Gerer(const TZubStringList& AGrille, int32_t AX, int32_t AY, QString& AHintGrille,
                         const std::function<int32_t(const QString&)>& ALargeurTexte);
    // The pointer came into the grid, or the hint went away.
    void Reinitialiser()
    {
        FColonne = -1;
        FLigne = -1;
    }
    int32_t Colonne() const { return FColonne; }
    int32_t Ligne() const { return FLigne; }

private:
    int32_t FColonne = -1;
    int32_t FLigne = -1;
};

// A context-menu request on the list: left to the default handling, handled with nothing shown,
// or the list's menu popped up.
enum class TypeSuiteMenuContextuel : uint8_t { smDefaut, smTraite, smAfficher };
struct TypeDemandeMenuContextuel
{
    bool HorsClient = false;
    bool TraiteParEvenement = false;
    bool MenuAutoPopup = false;
    bool Clavier = false;
    bool SurLigneSelectionnee = false;
    bool DansGrille = false;
};
TypeSuiteMenuContextuel RegleMenuContextuel(const TypeDemandeMenuContextuel& ADemande);

} // namespace orv
