#pragma once
// The rules of the import preview and column mapping frame, kept apart from its grid: which
// source columns show, what their titles say, how each dry-run cell is drawn and explained, the
// field menu with its mandatory and missing marks, the links the user chooses (always written
// into both the frame's and the screen's correspondence, so the screen saves and imports what
// the user sees), the columns an LDAP grid removes, and the widths remembered per column.
//
// Main thread only.

#include "importexport/ImportExport.h"
#include "importexport/ImportExportCorrespondance.h"
#include "importexport/ImportExportSimulation.h"
#include "importexport/ImportExportView.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orv {

class TSourceImportAvecSelection;

ORV_RESOURCESTRING(FrameImportSelectionChamps_RS_ChampIgnore, u"Champ ignoré")
ORV_RESOURCESTRING(FrameImportSelectionChamps_RS_ChampsObligatoires, u"* Au moins un de ces champs est obligatoire")
ORV_RESOURCESTRING(FrameImportSelectionChamps_RS_ChampsManquants_D, u"%d champ(s) manquant(s).")
ORV_RESOURCESTRING(FrameImportSelectionChamps_RS_Vide, u"<vide>")
ORV_RESOURCESTRING(FrameImportSelectionChamps_RS_SeraModifie, u"Ce champ sera modifié !")
ORV_RESOURCESTRING(FrameImportSelectionChamps_RS_NonImporte, u"Ce champ ne sera pas importé !")
ORV_RESOURCESTRING(FrameImportSelectionChamps_RS_LigneNonImportee, u"Cette ligne ne sera pas importée !")
ORV_RESOURCESTRING(FrameImportSelectionChamps_RS_ImportImpossible, u"Import impossible")

// The menu's positions that are not fields.
inline constexpr int KPositionChampIgnore = -2;
inline constexpr int KPositionSeparateurMenu = -1;
inline constexpr int KPositionSousMenu = -3;

struct TypeEntreeMenuChamps
{
    // Without the two-character mark the menu paints in front.
    QString Libelle;
    int Position = KPositionChampIgnore;
    std::vector<TypeEntreeMenuChamps> Entrees;
};

struct TypeCelluleApercu
{
    QString Texte;
    TypeSolutionErreurImportation Solution = SEI_OK;
    // The column feeds nothing: the grid's ground for such cells.
    bool ColonneIgnoree = false;
    bool Rouge = false;
    bool Gras = false;
    bool Italique = false;
};

class TModeleCadreImport
{
public:
    TModeleCadreImport();
    ~TModeleCadreImport();
    TModeleCadreImport(const TModeleCadreImport&) = delete;
    TModeleCadreImport& operator=(const TModeleCadreImport&) = delete;

    // Text and clipboard sources: with ARecreerSource the frame makes its own preview source
    // and correspondence from the view (which must hold the stream).
    void Initialiser(TViewImportSimulation* AVue, TViewImportExportTable* ATable, bool ARecreerSource,
                     TCorrespondanceImport* AReference, TImport* AImport);
    // An LDAP source: the screen owns the source and the correspondences and runs the dry run
    // itself (AApercu); the working correspondence is asked each time, since a dry run may make
    // it again.
    void InitialiserLDAP(TViewImportSimulation* AVue, TViewImportExportTable* ATable, TCorrespondanceImport* AReference,
                         std::function<TCorrespondanceImport*()> ACorrespondance, TImport* AImport,
                         TSourceImportAvecSelection* ASource, std::function<void()> AApercu);
    void Effacer();

    TViewImportSimulation* Vue() const { return FVue; }
    TViewImportExportTable* Table() const { return FTable; }
    TCorrespondanceImport* Correspondance() const;
    TCorrespondanceImport* Reference() const { return FReference; }
    TSourceImport* Source() const;
    TSourceImportAvecSelection* SourceAvecSelection() const;
    bool SeulementLiees() const { return FSeulementLiees; }

    // The links the reference holds copied over a new source's (ARecopier: the widths are
    // forgotten too), then the dry run.
    void Reconstruire(bool ARecopier);
    // The dry run over the current correspondence; it raises what the source raises.
    void LancerApercu();

    QStringList Colonnes() const;
    int NombreLignes() const;
    // The last title row's text: "* " and the label when the column feeds a mandatory field.
    QString TitreColonne(const QString& AColonne) const;
    TypeCelluleApercu Cellule(const QString& AColonne, int ALigne) const;
    // Empty when the cell's solution is SEI_OK.
    QString Hint(const QString& AColonne, int ALigne) const;
    QString MessageManquants() const;

    TypeEntreeMenuChamps Menu() const;
    // A field's entry, or a sub-menu through any of its entries.
    QString LegendeMenu(const TypeEntreeMenuChamps& AEntree) const;
    bool EntreeManquante(const TypeEntreeMenuChamps& AEntree) const;
    bool EntreeAccentuee(const TypeEntreeMenuChamps& AEntree) const;
    TChampImport* ChampDePosition(int APosition) const;
    // The column feeds the field at that display position (KPositionChampIgnore: nothing) in
    // both correspondences; the dry run runs again.
    void Choisir(const QString& AColonne, int APosition);
    // An LDAP column removed from the source's names; the columns are made again.
    bool SupprimerColonne(const QString& AColonne);

    // The width the column takes after a dry run: remembered, or measured (AMesure gives a
    // text's width in the grid's font).
    int LargeurColonne(const QString& AColonne, int ALargeurGrille, bool ADeuxTitres,
                       const std::function<int(const QString&)>& AMesure);
    void MemoriserLargeur(const QString& AColonne, int ALargeur) { FLargeurs[AColonne] = ALargeur; }
    bool LargeurMemorisee(const QString& AColonne) const { return FLargeurs.count(AColonne) != 0; }

private:
    bool AUnChamp(const TypeEntreeMenuChamps& AEntree,
                  const std::function<bool(const TChampImportExport*)>& ATest) const;

    TViewImportSimulation* FVue = nullptr;
    TViewImportExportTable* FTable = nullptr;
    TImport* FImport = nullptr;
    TCorrespondanceImport* FReference = nullptr;
    std::unique_ptr<TSourceImport> FSourcePropre;
    std::unique_ptr<TCorrespondanceImport> FCorrespondancePropre;
    TSourceImportAvecSelection* FSourceLDAP = nullptr;
    std::function<TCorrespondanceImport*()> FCorrespondanceLDAP;
    std::function<void()> FApercuLDAP;
    bool FSeulementLiees = false;
    std::map<QString, int> FLargeurs;
    // The widths worked out for a title, kept while the column keeps that title: a field chosen
    // for the column gives it a longer title, which needs a width of its own.
    std::map<QString, std::pair<QString, int>> FLargeursCalculees;
};

} // namespace orv
