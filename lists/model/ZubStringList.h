#pragma once
// The list the screens use: a grid whose columns are described by TInfoColonne objects, each
// with a name, widths in pixels and millimetres, a title hint, availability and editability, and
// its painters. Every column stands in two orders: the rank order of all columns, and the display
// order of the visible ones, which gives the grid columns (grid column g shows display rank
// g + 1). Columns are numbered from 1 in the order they were registered.

#include "lists/model/ZubCustomAbstractList.h"
#include "skin/model/ReglesSaisie.h"

#include <QString>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(ZubStringList_RS_NomVide, u"ATTENTION : impossible de gérer une colonne nommée '' ")
ORV_RESOURCESTRING(ZubStringList_RS_NomExistant_S, u"ATTENTION : la colonne nommée '%s' existe déjà ")

class TZubStringList;

using TZubDrawCellProc = std::function<void(TZubStringList&, int32_t, int32_t, QRect&, TListZubDrawState)>;
using TZubEditCellProc = std::function<void(TZubStringList&, int32_t, int32_t, TypeToucheDeValidation&, bool&)>;

class TInfoColonne
{
public:
    TInfoColonne(const QString& ANom, int32_t ALargeur, const QString& ADefaultHintCelluleTitre);
    TInfoColonne(const QString& ANom, int32_t ALargeur, int32_t ALargeurMM, const QString& ADefaultHintCelluleTitre);
    virtual ~TInfoColonne() = default;
    TInfoColonne(const TInfoColonne&) = delete;
    TInfoColonne& operator=(const TInfoColonne&) = delete;

    virtual bool GetEditable() const { return FEditable; }
    // A check cell's edit procedure toggles a mark instead of opening an input: a click aimed at
    // the cell runs it, a key meant for an input never does.
    bool Coche = false;
    virtual QString HintCelluleTitre() const { return FDefaultHintCelluleTitre; }
    virtual void DessinerCellule(int32_t, int32_t, QRect&, TListZubDrawState) {}
    virtual void DessinerCelluleTitre(int32_t, int32_t, QRect&, TListZubDrawState) {}
    virtual void DessinerCelluleCreation(int32_t, int32_t, QRect&, TListZubDrawState) {}
    virtual void AppliquerProcedureEdition(int32_t, int32_t, TypeToucheDeValidation&, bool&) {}
    virtual bool EditableAvecProcedureEdition() const { return GetEditable(); }

    bool Editable() const { return GetEditable(); }
    void SetEditable(bool AValeur) { FEditable = AValeur; }
    // The list's drawing canvas: painters draw through it, so that an export records them.
    TCanvas* GetCanvasDessin() const;

    bool FEditable = true;
    TZubStringList* ZubStringList = nullptr;
    QString FDefaultHintCelluleTitre;
    QString Nom;
    int32_t Largeur = 0;
    int32_t LargeurMM = 0;
    int32_t Numero = 0;
    bool Autorisee = true;
};

// A column whose behaviours are callbacks of the screen.
class TInfoColonneCallbacks : public TInfoColonne
{
public:
    using TInfoColonne::TInfoColonne;

    TZubDrawCellProc ProcedureDrawCellTitre;
    TZubDrawCellProc ProcedureDrawCellCreation;
    TZubDrawCellProc ProcedureDrawCell;
    TZubEditCellProc ProcedureEdition;

    void SetDrawCell(TZubDrawCellProc AProc) { ProcedureDrawCell = std::move(AProc); }
    void SetDrawCellTitre(TZubDrawCellProc AProc) { ProcedureDrawCellTitre = std::move(AProc); }
    void SetDrawCellCreation(TZubDrawCellProc AProc) { ProcedureDrawCellCreation = std::move(AProc); }
    void SetDrawCellEdition(TZubEditCellProc AProc) { ProcedureEdition = std::move(AProc); }

    void DessinerCellule(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override;
    void DessinerCelluleTitre(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override;
    void DessinerCelluleCreation(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override;
    void AppliquerProcedureEdition(int32_t ACol, int32_t ARow, TypeToucheDeValidation& AToucheFinale,
                                   bool& AContinuerEdition) override;
    bool AvecProcedureEdition() const { return static_cast<bool>(ProcedureEdition); }
    bool EditableAvecProcedureEdition() const override { return GetEditable() && AvecProcedureEdition(); }
};

// The offset to the next cell an edit sequence goes to after the key that ended a cell's
// input: a creation walks the edit order (X only), a modification the display positions.
TListCoord ContinuationParDefaut(bool ACreation, TypeToucheDeValidation AToucheFinale);

class TZubStringList : public TZubDrawAbstractList
{
public:
    TZubStringList();
    ~TZubStringList() override;

    using TContinuerEdition =
        std::function<void(TZubStringList&, const TListCoord&, TypeToucheDeValidation, TListCoord&)>;
    TContinuerEdition SurContinuerEdition;
    std::function<void(TZubStringList&)> SurTerminerEdition;
    std::function<bool(TZubStringList&)> SurTerminerCreation;
    std::function<QString(TZubStringList&, int32_t, int32_t)> OnZubHint;

    // Whether the control takes input; a disabled list's titles are embossed.
    bool Enabled = true;
    // Set by the skinned list around this grid: the colour its non-editable cells take.
    std::function<TColor()> CouleurNonEditableSkin;

    bool MiseEnPageEnCours() const { return FMiseEnPageEnCours; }
    int32_t NombreColonnes() const { return int32_t(FColonnes.size()); }

    // Registration: the list owns the description from then on.
    int32_t AjouterInfoColonne(std::unique_ptr<TInfoColonne> AInfo);
    std::unique_ptr<TInfoColonneCallbacks>
    CreerInfoColonneCallbacks(const QString& ANom, int32_t ALargeur, const QString& AHint, TZubEditCellProc AEdition,
                              TZubDrawCellProc ACellule, TZubDrawCellProc ACreation, TZubDrawCellProc ATitre);
    int32_t AjouterColonne(const QString& ANom, int32_t ALargeur, const QString& AHint, TZubEditCellProc AEdition,
                           TZubDrawCellProc ACellule, TZubDrawCellProc ACreation, TZubDrawCellProc ATitre);
    void ViderColonnes();

    TInfoColonne* GetColParNum(int32_t ANumero) const;
    TInfoColonne* GetColParRangAffiche(int32_t ARangAffiche) const;
    int32_t GetNumColParRangAffiche(int32_t ARangAffiche) const;
    int32_t GetNumColParRang(int32_t ARang) const;
    int32_t GetNumColParNom(const QString& ANom) const;
    int32_t GetRangColParNom(const QString& ANom) const;
    // 0 for a number that is not registered (the system read it unchecked).
    int32_t GetRangColParNum(int32_t ANumero) const;
    int32_t GetRangAfficheColParNum(int32_t ANumero) const;
    void SetRangColParNum(int32_t ANumero, int32_t AValeur);
    void SetRangColParNom(const QString& ANom, int32_t AValeur);
    int32_t GetLargeurColParNum(int32_t ANumero) const;
    void SetLargeurColParNum(int32_t ANumero, int32_t AValeur);
    int32_t GetLargeurColParNom(const QString& ANom) const;
    void SetLargeurColParNom(const QString& ANom, int32_t AValeur);
    int32_t GetLargeurColMMParNum(int32_t ANumero) const;
    void SetLargeurColMMParNum(int32_t ANumero, int32_t AValeur);
    QString GetNomColParNum(int32_t ANumero) const;
    void SetNomColParNum(int32_t ANumero, const QString& AValeur);
    QString GetNomColParRangAffiche(int32_t ARangAffiche) const;
    bool GetColVisibleParNum(int32_t ANumero) const;
    void SetColVisibleParNum(int32_t ANumero, bool AValeur);
    bool GetColVisibleParNom(const QString& ANom) const;
    void SetColVisibleParNom(const QString& ANom, bool AValeur);
    bool GetColDispoParNum(int32_t ANumero) const;
    void SetColDispoParNum(int32_t ANumero, bool AValeur);
    bool GetColDispoParNom(const QString& ANom) const;
    void SetColDispoParNom(const QString& ANom, bool AValeur);
    bool GetColEditableParNum(int32_t ANumero) const;
    bool GetColEditableParNom(const QString& ANom) const;
    void SetColEditableParNum(int32_t ANumero, bool AValeur);
    void SetColEditableParNom(const QString& ANom, bool AValeur);
    void SetColCocheParNum(int32_t ANumero, bool AValeur);
    // OrdreEdition[min(n, AOrdre)] := ANumeroColonne; an order below 1 is ignored.
    void SetOrdreEdition(int32_t ANumeroColonne, int32_t AOrdre);
    const std::vector<int32_t>& OrdreEdition() const { return FOrdreEdition; }
    void ReorganiserColonnes();
    QString GetNomColParPosition(int32_t AX) const;
    int32_t GetPositionColParNom(const QString& ANom) const;
    bool ColonneAvecHint(int32_t ARangAffiche) const;
    void SetHintColParRangAffiche(int32_t ARangAffiche, const QString& ATexte);
    QString GetHintCellule(int32_t ACol, int32_t ARow);

    // A double click edits the first editable column from the pressed one rightwards, then
    // leftwards, rather than only the pressed one.
    bool RechercheColonneEditable = false;
    // The cell whose procedure runs during a modification; (-1, -1) otherwise.
    TListCoord CelluleEdition() const { return FCelluleEdition; }
    // Whether the column at the display position (from 1) has an edit procedure it may run.
    bool EditableALaPosition(int32_t ARangAffiche) const;
    // Editable there and an input, not a check cell: where a key may open or carry an input.
    bool SaisieALaPosition(int32_t ARangAffiche) const;
    // The sequence left by a raising edit procedure: its flags back to rest, the editing state
    // ended, the failure going on to the caller.
    void AbandonnerEdition();

    // Overrides.
    QString TexteHintCellule(int32_t ACol, int32_t ARow) override { return GetHintCellule(ACol, ARow); }
    void LancerCreation(const TListCoord& ACellule) override;
    void LancerModification(const TListCoord& ACellule) override;
    TListCoord CelluleModificationClavier() const override;
    virtual void ContinuerEdition(const TListCoord& ACellule, TypeToucheDeValidation AToucheFinale,
                                  TListCoord& AOffsetSuivant);
    virtual void TerminerEdition();
    virtual bool TerminerCreation();
    void ColumnMoved(int32_t AFrom, int32_t ATo) override;
    void RowMoved(int32_t AFrom, int32_t ATo) override;
    void DrawCell(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override;
    void ColWidthsChanged() override;
    virtual void EditerCellule(TInfoColonne& AColonne, int32_t ACol, int32_t ARow,
                               TypeToucheDeValidation& AToucheFinale, bool& AContinuerEdition);

private:
    // A name's warning through the message service: the registration goes on.
    void VerifierNom(const QString& ANom, int32_t ASauf) const;
    int32_t IndexRang(int32_t ANumero) const;
    int32_t IndexAffichage(int32_t ANumero) const;

    std::vector<std::unique_ptr<TInfoColonne>> FColonnes; // by number - 1
    std::vector<int32_t> FChaineRangs;                    // numbers, in rank order
    std::vector<int32_t> FChaineAffichage;                // numbers of the visible, in display order
    std::vector<int32_t> FOrdreEdition;
    bool FMiseEnPageEnCours = false;
    TListCoord FCelluleEdition{-1, -1};
};

} // namespace orv
