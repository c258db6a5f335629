#pragma once
// The selection list every administration screen shows its rows in. The content answers every
// question about data (rows, texts, check states, what an edit, a deletion or a move does); the
// list owns presentation and interaction (columns and widths, title rows, the check column, the
// creation line, clicks, keys, typed search, size). This is the list without its window: the
// frame (lists/widgets) hands it the grid's metrics and events and hears from it through the
// display hooks, so that the check model, the protocols and the layout are tested without one.

#include "foundation/EnsembleInteger.h"
#include "lists/model/Canvas.h"
#include "lists/model/ZubCustomAbstractList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "skin/model/KXGraphicType.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(KXListeSelec_RS_LabelPar, u"Cumul par : ")
ORV_RESOURCESTRING(KXListeSelec_RS_Nouveau, u"Nouveau")

enum TypeEtatCoche : uint8_t { cEtatDecoche, cEtatCoche, cEtatMixte, cEtatPseudoCoche };
enum TypeFondCellule : uint8_t {
    cFondInchangeCellule,
    cFondNonEditableCellule,
    cFondNonEditableLigne,
    cFondRecouvertCellule
};
enum TypeEtatValidation : uint8_t { cValidationOk, cValidationAbort, cValidationDebut };
enum TypeModeEditionSelec : uint8_t { cEditSelecCellule, cEditSelecLigne, cEditSelecNouveau };

// The options as the screens pass them: bit n is element n.
using TypeOptionsListeSelec = uint32_t;
inline constexpr TypeOptionsListeSelec olsMultiSelection = 1u << 0;
inline constexpr TypeOptionsListeSelec olsColonneCoche = 1u << 1;
inline constexpr TypeOptionsListeSelec olsLigneCreation = 1u << 2;
inline constexpr TypeOptionsListeSelec olsTexteCentre = 1u << 3;
inline constexpr TypeOptionsListeSelec olsSansLignesVerticales = 1u << 4;
inline constexpr TypeOptionsListeSelec olsSansRechercheSaisie = 1u << 5;
inline constexpr TypeOptionsListeSelec olsModification = 1u << 6;
inline constexpr TypeOptionsListeSelec olsBoutonCrayon = 1u << 7;
inline constexpr TypeOptionsListeSelec olsConsultation = 1u << 8;
inline constexpr TypeOptionsListeSelec olsBoutonPoubelle = 1u << 9;
inline constexpr TypeOptionsListeSelec olsSuppression = 1u << 10;
inline constexpr TypeOptionsListeSelec olsSuppressionClavier = 1u << 11;
inline constexpr TypeOptionsListeSelec olsDeplacement = 1u << 12;
inline constexpr TypeOptionsListeSelec olsSansSelection = 1u << 13;
inline constexpr TypeOptionsListeSelec olsToujoursValide = 1u << 14;
inline constexpr TypeOptionsListeSelec olsAvecHints = 1u << 15;
inline constexpr TypeOptionsListeSelec olsTitresGras = 1u << 16;
inline constexpr TypeOptionsListeSelec olsSansTitreStandard = 1u << 17;
inline constexpr TypeOptionsListeSelec olsCreationEnChaine = 1u << 18;
inline constexpr TypeOptionsListeSelec olsLargeursFixes = 1u << 19;
inline constexpr TypeOptionsListeSelec olsToutes = (1u << 20) - 1;

// The row passed with a deletion's notification: no row in particular.
inline constexpr int32_t cLigneSuppression = INT32_MIN;

using TypeLignesSelec = std::vector<int32_t>;

class TListeSelec;

class IContainerListeSelec
{
public:
    virtual ~IContainerListeSelec() = default;
    virtual void SurChangementSelection(TListeSelec& AListe) = 0;
    // 0 the content accepted the selection, 1 it abandoned the refill, 2 the list was refilled.
    virtual void SurValidation(TListeSelec& AListe, int32_t AResultat) = 0;
    // 0 creation (row -1), 1 modification (its row), 2 deletion (cLigneSuppression).
    virtual void SurModificationLigne(TListeSelec& AListe, int32_t AGenre, int32_t ALigne) = 0;
    // Always paired: True when an edit starts, False when it ends, also through an exception.
    virtual void SurEdition(TListeSelec& AListe, bool AEnCours) = 0;
    virtual void AjusterTailleListe(TListeSelec& AListe, int32_t ALargeur, int32_t AHauteur) = 0;
};

// What a list asks its data. Every operation has the default a plain list needs but the two
// that decide the rows.
class TContenuSelec
{
public:
    virtual ~TContenuSelec() = default;

    // Called by Valider: True accepts the current selection, False makes the list refill.
    virtual bool Actualiser(TListeSelec& AListe, const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches) = 0;
    // Sets the row count and may replace the check sets; True abandons (the list keeps its state).
    virtual bool Remplir(TListeSelec& AListe, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes,
                         bool AConserverSelection) = 0;
    virtual void AttacherListe(TListeSelec& AListe);
    virtual TypeEtatCoche GetEtatCoche(TListeSelec& AListe, int32_t ALigne);
    // True: the content changed the check sets and the list must reload.
    virtual bool ActualiserApresEdition(TListeSelec& AListe, bool AAjout, TypeLignesSelec& ACoches,
                                        TypeLignesSelec& ADecoches);
    virtual TypeEtatCoche GetEtatCocheGlobal(TListeSelec& AListe);
    virtual bool AutoriserSelection(TListeSelec& AListe, int32_t ALigne, int32_t ACol, bool AEtendre);
    virtual void SurClicCellule(TListeSelec& AListe, int32_t ALigneTitre, int32_t ACol);
    virtual bool CocherTout(TListeSelec& AListe, TypeEtatCoche AEtatGlobal, TypeLignesSelec& ALignes);
    // 0 refused or cancelled, 1 modified, any other value accepted unchanged.
    virtual uint32_t EditerCellule(TListeSelec& AListe, TypeModeEditionSelec AModeEdit, int32_t ARow, int32_t ACol,
                                   const QRect& ARect);
    virtual bool ValiderEditionLigne(TListeSelec& AListe, TypeEtatValidation AEtat, int32_t ARow);
    virtual void ValiderCreation(TListeSelec& AListe, TypeEtatValidation AEtat);
    // Mode 0 cell, 1 row, 2 creation, 3 deletion; True swallows the exception.
    virtual bool TraiterExceptionEdition(int32_t AMode, const Exception& E);
    // True makes the list reload.
    virtual bool SupprimerLignes(TListeSelec& AListe, const TypeLignesSelec& ALignes);
    // ACible: the frame itself inside the list, else the target the frame reports (may be nil).
    virtual void DeplacerLignes(TListeSelec& AListe, const TypeLignesSelec& ALignes, const void* ACible, QPoint APoint,
                                bool ADansLaListe);
    virtual void GetMessageSuppression(TListeSelec& AListe, const TypeLignesSelec& ALignes, QString& AMessage);
    virtual void GetMessageDeplacement(TListeSelec& AListe, const TypeLignesSelec& ALignes, QString& AMessage);
    virtual void GetCouleursFantome(TListeSelec& AListe, const void* ACible, QPoint APoint, bool ADansLaListe,
                                    TColor& ACouleurFond, TColor& ACouleurForme);
    // -2: the list searches itself.
    virtual int32_t ChercherLigneParSaisie(TListeSelec& AListe, const QString& ATexte);
    virtual void Trier(TListeSelec& AListe, int32_t AColonneTri1, int32_t AColonneTri2);
    virtual bool AutoriserSelectionLigne(TListeSelec& AListe, int32_t ALigne1, int32_t ALigne2);
    virtual void GetTexteCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, TypeFondCellule& AFond,
                                 QString& ATexte);
    virtual void PreparerDessinCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool ASelectionne,
                                       TCanvas& ACanvas, QString& ATexte, QRect& ARect, uint32_t& AFormat);
    virtual void GetTexteTitre(TListeSelec& AListe, int32_t ACol, QString& ATexte);
    virtual void PreparerDessinTitre(TListeSelec& AListe, int32_t ALigneTitre, int32_t ACol, TCanvas& ACanvas,
                                     QString& ATexte, QRect& ARect, uint32_t& AFormat);
    virtual void DessinerCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool ASelectionne, TCanvas& ACanvas,
                                 const QRect& ARect);
    virtual void DessinerTitre(TListeSelec& AListe, int32_t ALigneTitre, int32_t ACol, TCanvas& ACanvas,
                               const QRect& ARect);
    // True: the check box is to be drawn.
    virtual bool DessinerLigneSansCoche(TListeSelec& AListe, int32_t ALigne, const QRect& ARect, TypeEtatCoche AEtat,
                                        TCanvas& ACanvas);
    virtual bool LigneSansCoche(int32_t ALigne);
    virtual bool EstNonSelectionnable(TListeSelec& AListe, int32_t ALigne);
    virtual void GetHint(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool& AAfficher, QString& AHint);
    virtual void GetHintTitre(TListeSelec& AListe, int32_t ACol, QString& AHint);
    virtual bool SelectionValide(TListeSelec& AListe, const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches);
    virtual bool AutoriserRechercheSaisie(TListeSelec& AListe, int32_t ALigne);
    virtual void SelectionnerLigneSaisie(TListeSelec& AListe, int32_t ALigne);
    virtual void ApresCreationColonnes(TListeSelec& AListe);
    virtual void GetIdentifiantColonne(int32_t ACol, QString& AIdent);
};

// A list whose rows are only shown: nothing can be selected.
class TContenuSelecSimple : public TContenuSelec
{
public:
    bool Actualiser(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&) override { return true; }
    bool Remplir(TListeSelec&, TypeLignesSelec&, TypeLignesSelec&, int32_t&, bool) override { return true; }
    bool EstNonSelectionnable(TListeSelec&, int32_t) override { return true; }
};

// Rows from a string list the content does not own; every column shows the row's string.
class TContenuSelecStrings : public TContenuSelecSimple
{
public:
    explicit TContenuSelecStrings(const QStringList* AChaines) : FChaines(AChaines) {}
    void GetTexteCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, TypeFondCellule& AFond,
                         QString& ATexte) override;

private:
    const QStringList* FChaines;
};

// The grid's sizes a list is laid out with; the frame keeps them current.
struct TypeMetriquesListeSelec
{
    int32_t LargeurLigne = 1;       // grid line width
    int32_t HauteurLigne = 19;      // default row height
    int32_t LargeurAscenseur = 17;  // the system's vertical bar width
    int32_t LargeurIconeCoche = 16; // check icons
    int32_t HauteurPanelTri = 18;   // the sort band, when visible
    int32_t HauteurBandeau = -1;    // the skinned list's caption band, -1 not shown
    bool AscenseurHorizontal = false;
    int32_t LargeurMinimale = 0;    // the frame's minimum width constraint
    int32_t HauteurListe = 0;       // the skinned list's height
    uint32_t DelaiDoubleClic = 500; // the system's double-click time
};

class TListeSelec
{
public:
    explicit TListeSelec(IContainerListeSelec* AContainer = nullptr);
    virtual ~TListeSelec() = default;
    TListeSelec(const TListeSelec&) = delete;
    TListeSelec& operator=(const TListeSelec&) = delete;

    TypeMetriquesListeSelec Metriques;

    // Display hooks, each optional.
    std::function<void()> Repeindre;
    // A list row: a data row, or a fixed row by its negative number.
    std::function<void(int32_t ALigne)> RepeindreLigne;
    // The grid's columns are to be built again from Colonnes() and Largeurs().
    std::function<void()> SurConstruireColonnes;
    // Without a container the frame takes this size itself.
    std::function<void(int32_t ALargeur, int32_t AHauteur)> SetTailleCadre;
    // The grid's selection is to become these data rows; -1 in the list means none.
    std::function<void(const TypeLignesSelec& ALignes)> SelectionnerGrille;
    std::function<void(const QString& ATexte)> SurAfficherBulle;
    // The sort cursors go on these display positions (-1 none) without a sort event.
    std::function<void(int32_t APosition1, int32_t APosition2)> PlacerCurseursTri;
    // The selection caption (with a check column: the number of explicit checks).
    std::function<void(int32_t ANombre)> SurLibelleSelection;
    // Brings a cell into view and answers its rectangle in frame coordinates (grid row, column).
    std::function<QRect(int32_t ALigneGrille, int32_t AColGrille)> RectCelluleVisible;
    // Child controls of the grid (editors placed over cells) are hidden before a refill.
    std::function<void()> CacherControlesGrille;
    // Tick count in milliseconds, for the double click in check mode.
    std::function<uint32_t()> Instant;
    // The grid is to take the options (selection mode, creation line, buttons, hints).
    std::function<void()> SurAppliquerOptions;
    // After every change of the selection, once the container heard of it.
    std::function<void()> ApresSelectionModifiee;
    // A host that paints the titles itself: True when it did (the content's painter is skipped).
    std::function<bool(int32_t ALigneTitre, int32_t ACol, TCanvas& ACanvas, const QRect& ARect)> SurDessinerTitre;
    // The skinned list's colour for cells that take no entry.
    TColor CouleurNonEditable{0xF0F0F0};
    // The frame's window is shown: a cell edit reloads the list only then.
    bool CadreVisible = true;

    // Options and numbering.
    void SetOptions(TypeOptionsListeSelec AOptions);
    TypeOptionsListeSelec Options() const { return FOptions; }
    bool AvecOption(TypeOptionsListeSelec AOption) const { return (FOptions & AOption) != 0; }
    bool AvecColonneCoche() const { return AvecOption(olsColonneCoche); }
    int32_t NombreTitres() const { return int32_t(FHauteursTitres.size()); }
    // F: title rows and the creation line.
    int32_t NombreLignesFixes() const { return NombreTitres() + (AvecOption(olsLigneCreation) ? 1 : 0); }
    bool EstLigneCreation(int32_t ALigne) const { return ALigne == -1 && AvecOption(olsLigneCreation); }
    int32_t IndiceLigneTitre(int32_t ALigne) const { return AvecOption(olsLigneCreation) ? -ALigne - 2 : -ALigne - 1; }
    int32_t LigneDeGrille(int32_t ALigneGrille) const { return ALigneGrille - NombreLignesFixes(); }
    // The content column at a grid column, -1 for the check column or outside.
    int32_t ColonneDeGrille(int32_t AColGrille) const;

    // Content and check model.
    bool AffecterContenu(TContenuSelec* AContenu, TypeOptionsListeSelec AOptions);
    void AffecterContenuStrings(TContenuSelecStrings* AContenu, int32_t ANbLignes, const TypeLignesSelec& ACoches,
                                TypeOptionsListeSelec AOptions, int32_t ALargeur);
    TContenuSelec* DetacherContenu();
    TContenuSelec* Contenu() const { return FContenu; }
    IContainerListeSelec* Container() const { return FContainer; }
    bool Recharger(bool AConserverSelection);
    void Valider();
    TypeLignesSelec GetSelection() const;
    void SetSelection(const TypeLignesSelec& ALignes);
    void InverserCoche(int32_t ALigne, int32_t AMode);
    void SetEtatCoche(int32_t ALigne, int32_t AEtat);
    void ApresModificationCoche(int32_t ALigne, bool AAjout);
    bool ApresChangementSelection(bool AAjout);
    bool SelectionValide();
    // The effective state: explicit checks and unchecks over the content's; the header box for
    // any negative row.
    TypeEtatCoche EtatCoche(int32_t ALigne);
    TypeEtatCoche EtatCocheGlobal() const { return FEtatCocheGlobal; }
    int32_t NombreLignes() const { return FNbLignes; }
    const TypeEnsembleInteger& Coches() const { return FCoches; }
    const TypeEnsembleInteger& Decoches() const { return FDecoches; }

    // Columns, widths and size.
    void DefinirLignesTitre(const std::vector<double>& ATitres);
    const std::vector<double>& HauteursTitres() const { return FHauteursTitres; }
    void DefinirColonnes(const std::vector<int32_t>& AColonnes, const std::vector<int32_t>& ALargeurs);
    void SetColonnesEdition(const std::vector<int32_t>& AColonnesModification,
                            const std::vector<int32_t>& AColonnesCreation);
    const std::vector<int32_t>& Colonnes() const { return FColonnes; }
    const std::vector<int32_t>& Largeurs() const { return FLargeursColonnes; }
    int32_t LargeurFixe() const;
    int32_t LargeurIdeale() const;
    bool RepartirLargeurs(int32_t ALargeur, bool AInclutFixe, int32_t AMinimum);
    // Title rows, creation line, sort band, caption band and horizontal bar.
    int32_t HauteurEntete() const;
    QSize TailleIdeale() const;
    void AjusterTaille(int32_t AHauteur, bool ARecalculerLignes);
    void MettreAJourAffichage();
    // The frame was resized to this width.
    void SurRedimensionnement(int32_t ALargeur);
    int32_t Largeur() const { return FLargeur; }
    int32_t Hauteur() const { return FHauteur; }
    void SetNombreLignesAffichees(int32_t AValeur) { FNbLignesAffichees = AValeur; }
    int32_t NombreLignesAffichees() const { return FNbLignesAffichees; }
    void SetNombreLignesMinimum(int32_t AValeur) { FNbLignesMinimum = AValeur; }
    void SetHauteurMinimale(int32_t AValeur) { FHauteurMinimale = AValeur; }
    void SetHauteurMaximale(int32_t AValeur) { FHauteurMaximale = AValeur; }
    void SetLargeurMaximale(int32_t AValeur) { FLargeurMaximale = AValeur; }
    // The sort popup has items: the band shows.
    bool PanelTriVisible = false;

    // The band's choice of a sort (or cumulation): its items, the caption of the current one
    // and the caption in front of it ("Cumul par : " until a screen says otherwise).
    using TChoixTriEvent = std::function<void(TListeSelec& AListe, int32_t ATag)>;
    void DefinirChoixTri(const QStringList& ALibelles, int32_t AIndexCourant, TChoixTriEvent AOnChoix,
                         const QString& ALibellePar);
    // An item of the band's popup was clicked (its tag: the label's index).
    void SurChoixTri(int32_t ATag);
    void SetLibellePar(const QString& ATexte);
    const QStringList& ChoixTri() const { return FChoixTri; }
    const QString& LibelleTri() const { return FLibelleTri; }
    const QString& LibellePar() const { return FLibellePar; }
    // The band's popup, labels or visibility changed.
    std::function<void()> SurChoixTriModifie;
    // The colour of an indentation level in a colour set, the sign ignored.
    static TColor GetCouleurNiveau(const TJeuxCouleurs& AJeu, int32_t ANiveau);

    // Columns the user moves and sizes (screens that manage their columns): a move only between
    // data columns, a size only for a column whose width is not fixed.
    bool ColonneDeplacable(int32_t AColGrilleDe, int32_t AColGrilleVers) const;
    bool ColonneRedimensionnable(int32_t AColGrille) const;
    void ApresDeplacementColonne(int32_t AColGrilleDe, int32_t AColGrilleVers);
    // The grid's data column widths after the user sized them, in display order.
    void ApresRedimensionnementColonnes(const std::vector<int32_t>& ALargeursGrille);

    // Sorting.
    void SetColonnesTri(int32_t AColonne1, int32_t AColonne2);
    int32_t ColonneTri1() const { return FColonneTri1; }
    int32_t ColonneTri2() const { return FColonneTri2; }
    void AppliquerTri();
    // The user put a cursor on a grid column (-1 keeps the key); a cursor on the check column
    // goes back where it was.
    void SurTrierColonnes(int32_t AColGrille1, int32_t AColGrille2);

    // Typed search: the grid's answer (1-based grid row without a check column), -1 none.
    int32_t RechercheSaisie(const QString& ATexte);
    // With a text, the bubble at the mouse (the frame frees the previous one).
    void AfficherBulle(const QString& ATexte)
    {
        if (SurAfficherBulle)
            SurAfficherBulle(ATexte);
    }
    void SetLigneDebutRecherche(int32_t AValeur) { FLigneDebutRecherche = AValeur; }
    int32_t LigneDebutRecherche() const { return FLigneDebutRecherche; }

    // Interaction, in grid coordinates.
    bool SurRequeteSelection(int32_t ALigneGrille, int32_t AColGrille, TShiftState AShift);
    // The grid's selected rows after a change; answers the rows the grid keeps selected.
    TypeLignesSelec SurSelection(const TypeLignesSelec& ALignesGrille);
    void SourisEnfoncee(int32_t ALigneGrille, int32_t AColGrille, TShiftState AShift);
    void DoubleClic(TShiftState AShift);
    // The list's own keys: Delete and F2 (Qt key codes).
    void ToucheEnfoncee(int AKey);
    // The grid's row-modification edit runs (set by the frame from the grid's state).
    bool EditionLigneGrille = false;
    // The grid's creation edit runs.
    bool CreationGrille = false;

    // Edit protocols.
    bool ModifierLigne(int32_t ALigne);
    bool CreerLigne();
    bool ModifierCellule(int32_t ALigne, int32_t ACol, const QRect& ARect);
    // The edit procedure of every column, for a grid cell.
    bool EditerDepuisGrille(int32_t ALigneGrille, int32_t AColGrille);
    void SupprimerSelection();
    void BoutonCrayonClick();
    // The grid asks before deleting or moving on its own: True when the content gave a message.
    bool SurRequeteSuppression();
    bool SurRequeteDeplacement();
    const QString& MessageConfirmation() const { return FMessageConfirmation; }
    // A drop of the selected rows: inside the grid ACible is the frame itself and APoint the
    // drop point (PointDepot), elsewhere the control under the cursor (nil when none) and the
    // point in its coordinates.
    void Deplacer(const void* ACible, QPoint APoint, bool ADansLaListe);
    void CouleursFantome(const void* ACible, QPoint APoint, bool ADansLaListe, TColor& ACouleurFond,
                         TColor& ACouleurForme);
    // The point a drop inside the grid hands the content: the display column and data row of the
    // cell under the cursor, or (0, row count) below the last row (ALigneGrille -1: no cell).
    QPoint PointDepot(int32_t AColGrille, int32_t ALigneGrille) const;
    bool EstColonneModification(int32_t ACol) const;
    bool DoubleClicPermis() const { return FDoubleClicPermis; }
    // Whether a cell may take an entry: the creation line always, a non-selectable row never,
    // otherwise only a cell of normal background.
    bool CelluleEditable(int32_t ALigne, int32_t ACol);

    // Painting: every painter of the frame's grid (grid coordinates, nothing without a content).
    // False when nothing was painted on the creation line: the grid shows its own caption.
    bool DessinerCelluleGrille(TCanvas& ACanvas, int32_t AColGrille, int32_t ALigneGrille, const QRect& ARect,
                               bool ASelectionneGrille);
    // The standard painter of a data row's cell (content column, -1 the whole row).
    void DessinerCelluleDonnees(TCanvas& ACanvas, int32_t ACol, int32_t ALigne, const QRect& ARect, bool ASelectionne);
    // The check column's cell; AIcones: "COCHEVERTE", "COCHEVERTEAVECCADRE", "CocheGrise",
    // "CocheGriseAvecCadre", "CocheVideAvecCadre".
    void DessinerCoche(TCanvas& ACanvas, int32_t ALigneGrille, const QRect& ARect, const QImage* AIcones);
    // The rectangle of a whole data row given the cells' rectangles of its first and last grid
    // columns; from the check column when the row has no box.
    std::function<QRect(int32_t ALigneGrille, int32_t AColGrilleDebut, int32_t AColGrilleFin)> RectCellules;
    QRect GetRectLigne(int32_t ALigne);
    int32_t LigneEntete() const { return FLigneEntete; }
    virtual void DessinerTitre(int32_t ALigneTitre, int32_t ACol, TCanvas& ACanvas, const QRect& ARect);

    // Hints: AAfficher and the text for a grid column (rank 0 the check column when present).
    void Hint(int32_t AColGrille, int32_t ALigneGrille, bool& AAfficher, QString& AHint);

protected:
    virtual void AppliquerOptions();
    virtual void SurSelectionModifiee() {}
    void ConstruireColonnes();
    void StockerCoches(const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches);
    void EcrireSelectionLibelle();
    void DecocherIncompatibles(int32_t ALigne);
    // Edits the columns in turn; True when abandoned.
    bool EditerColonnes(TypeModeEditionSelec AMode, int32_t ALigne, const std::vector<int32_t>& AColonnes);

    IContainerListeSelec* FContainer;
    TContenuSelec* FContenu = nullptr;
    int32_t FNbLignes = 0;
    TypeEnsembleInteger FCoches, FDecoches;
    int32_t FHauteurMinimale = 0, FLargeurMaximale = INT32_MAX, FHauteurMaximale = INT32_MAX;
    TypeOptionsListeSelec FOptions = 0;
    std::vector<int32_t> FColonnesModification, FColonnesCreation;
    int32_t FColonneTri1 = -1, FColonneTri2 = -1;
    int32_t FNbLignesMinimum = 2;
    int32_t FLargeurMinimaleColonne = 10;
    int32_t FLigneDebutRecherche = 0;
    int32_t FLigneEntete = -1;
    TypeEtatCoche FEtatCocheGlobal = cEtatPseudoCoche;
    uint32_t FInstantClic = 0;
    bool FPremierClicSimple = false;
    bool FDoubleClicPermis = true;
    int32_t FColonneCourante = 0, FLigneCourante = 0;
    QString FMessageConfirmation;
    std::vector<double> FHauteursTitres;
    int32_t FNbLignesAffichees = 25;
    std::vector<int32_t> FLargeursColonnes;
    std::vector<int32_t> FColonnes;
    int32_t FLargeur = 0, FHauteur = 0;
    int32_t FNbLignesSelectionGrille = 0;
    QStringList FChoixTri;
    QString FLibelleTri;
    QString FLibellePar = KXListeSelec_RS_LabelPar();
    TChoixTriEvent FOnChoixTri;
};

} // namespace orv
