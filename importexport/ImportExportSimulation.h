#pragma once
// The dry run: every row is read through the real source, each value goes to the real field
// without correction, the real import's checks run, nothing is stored, and every problem
// becomes a solution and a French message kept per cell.

#include "foundation/TexteCompact.h"
#include "importexport/ImportExportChampsStd.h"
#include "importexport/ImportExportTxt.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orv {

class TProprietes;
class TSourceImportParTranches;
class TViewImportExportTable;

ORV_RESOURCESTRING(ImportExportSimulation_RS_ChampObligatoireNonSpecifie, u"Le champ obligatoire %s n'est pas spécifié")
ORV_RESOURCESTRING(ImportExportSimulation_RS_ChampsObligatoiresNonSpecifies,
                   u"Les champs obligatoires %s ne sont pas spécifiés")
ORV_RESOURCESTRING(ImportExportSimulation_RS_ChampObligatoireVide, u"Le champ obligatoire \"%s\" est vide")
ORV_RESOURCESTRING(ImportExportSimulation_RS_ChampsComplementaires,
                   u"Champ(s) complémentaire(s) \"%s\" manquant(s) ou vide(s)")
ORV_RESOURCESTRING(ImportExportSimulation_RS_ProblemeCorrespondance, u"Problème de correspondance")
ORV_RESOURCESTRING(ImportExportSimulation_RS_ValeursManquantes, u"Valeurs obligatoires manquantes")
ORV_RESOURCESTRING(ImportExportSimulation_RS_ErreurNonRepertoriee, u"Erreur non répertoriée. La ligne sera ignorée")
ORV_RESOURCESTRING(ImportExportSimulation_RS_TropLongue,
                   u"La valeur \"%s\" est trop longue (%d caractères pour %d caractères maximum)")
ORV_RESOURCESTRING(ImportExportSimulation_RS_TropCourte,
                   u"La valeur \"%s\" n'est pas assez longue (%d caractères pour %d caractères minimum)")
ORV_RESOURCESTRING(
    ImportExportSimulation_RS_HorsBornes,
    u"La valeur \"%s\" est hors bornes.%sElle doit être supérieure ou égale à %s et inférieure ou égale à %s.")
ORV_RESOURCESTRING(ImportExportSimulation_RS_ChaineVide, u"Le champ est vide et sera remplacé par la valeur par défaut")
ORV_RESOURCESTRING(ImportExportSimulation_RS_Enumere,
                   u"La valeur doit appartenir à la liste de valeurs suivantes : %s %s")
ORV_RESOURCESTRING(ImportExportSimulation_RS_Duree, u"La valeur \"%s\" ne peut être convertie en durée.%sExemples "
                                                    u"corrects : 1%s15 pour 75 minutes ou 1%s25 pour 85 minutes.")
ORV_RESOURCESTRING(ImportExportSimulation_RS_PasHoraire, u"La durée doit être un multiple du pas horaire %s")
ORV_RESOURCESTRING(ImportExportSimulation_RS_FormatDate, u"Le format de date est incorrect.%sExemple correct : %s")
ORV_RESOURCESTRING(ImportExportSimulation_RS_FormatTime, u"Le format d'heure est incorrect.%sExemple correct : %s")
ORV_RESOURCESTRING(ImportExportSimulation_RS_FormatEntier, u"La valeur \"%s\" n'est pas un nombre entier valide.")
ORV_RESOURCESTRING(ImportExportSimulation_RS_FormatDouble, u"La valeur \"%s\" n'est pas un nombre réel valide.")
ORV_RESOURCESTRING(ImportExportSimulation_RS_Trim,
                   u"Les espaces présents au début ou à la fin seront supprimés.%s\"%s\" devient \"%s\"")
ORV_RESOURCESTRING(ImportExportSimulation_RS_ValeurCoupee, u"%s[…] (%d caractères en tout)")
ORV_RESOURCESTRING(ImportExportSimulation_RS_FiltreTexte, u"Fichier texte (*.txt) |*.txt|")
ORV_RESOURCESTRING(ImportExportSimulation_RS_FiltreCsv, u"Fichier CSV (*.csv) |*.csv|")
ORV_RESOURCESTRING(ImportExportSimulation_RS_FiltreAutre, u"Autre format texte |*.*|")

enum TypeSourceImport : uint8_t { tsiTexteAvecSeparateur, tsiClipboard, tsiLDAP, tsiSQL, tsiBaseTramontis };

// What the preview keeps of a value or a message at most: a cell of a million characters is
// shown cut, with its length, and its reason without the middle of the value it quotes.
constexpr qsizetype KCaracteresApercu = 1000;
// AValeur as the preview shows it: cut past KCaracteresApercu, with a mark and its length.
QString ValeurApercu(const QString& AValeur);

// What the preview shows of a cell: its value and its message are compact texts (UTF-8 at its
// own size), as in 16-bit units, with the room left from their making, the values of rows of
// long cells shown whole and the messages quoting them would weigh twice the file.
struct TypeInfosVisualisationCellule
{
    TTexteCompact Valeur;
    TypeSolutionErreurImportation Solution = SEI_OK;
    TTexteCompact StrMessage;
};

// One simulated row: cell 0 concerns the row, cell k + 1 the source column k.
struct TInfosVisualisationLigne
{
    std::vector<TypeInfosVisualisationCellule> FTableau;
};

class TViewImportSimulation
{
public:
    explicit TViewImportSimulation(TypeSourceImport ATypeSource);
    TViewImportSimulation(const TViewImportSimulation&) = delete;
    TViewImportSimulation& operator=(const TViewImportSimulation&) = delete;
    virtual ~TViewImportSimulation() = default;

    TypeSourceImport FTypeSource;
    std::unique_ptr<TViewImportSource> FViewSource;
    std::unique_ptr<TOptionsFormatImportExport> FOptionsFormat;
    TStream* FStream = nullptr;
    TCorrespondanceImport* FCorrespondance = nullptr;
    TViewImportExportTable* FViewTable = nullptr;
    std::vector<TInfosVisualisationLigne> FListInfosVisualisation;
    std::unique_ptr<std::map<QString, int>> FOrdreInfos;
    int FNbChampsObligatoiresManquants = 0;
    bool FErreursCorrespondance = false;
    QString FMsgErreurCorrespondance;
    QString FNomFichier;

    // The caller owns the source and makes it the source view's (the previous one stays its
    // owner's).
    virtual std::unique_ptr<TSourceImport> InitSourceImport(bool EnSimulation);
    virtual void LireOptions(TProprietes& AProprietes);
    virtual void EcrireOptions(TProprietes& AProprietes);
    virtual void LireOptionsTable(TProprietes&, const QString&) {}
    virtual void EcrireOptionsTable(TProprietes&, const QString&) {}
    virtual void HandlerErreurImportSimulation(TypeCodeValidationImportExport ACode, TObjetImportExport* ASender,
                                               const EExceptionImportExport* AExcept, int32_t ANumeroTuple,
                                               const QStringList& AListeChamps);
    virtual void HandlerErreurImportCorrespondance(TypeCodeValidationImportExport ACode, TObjetImportExport* ASender,
                                                   const EExceptionImportExport* AExcept, int32_t ANumeroTuple,
                                                   const QStringList& AListeChamps);
    TypeHandlerImportExport HandlerSimulation();
    TypeHandlerImportExport HandlerCorrespondance();

    TViewSourceImportTxt* GetViewSourceTxt() const { return dynamic_cast<TViewSourceImportTxt*>(FViewSource.get()); }
    QString GetExtensionSource() const;
    QString GetFiltreSource() const;
    void SetFichier(TStream* AStream, const QString& ANomFichier);
    void InitSimulation(TCorrespondanceImport* ACorres);
    int GetNbLignes() const { return int(FListInfosVisualisation.size()); }
    int GetNbColonnes() const;
    void GetInfosChamp(const QString& AChampSource, int ARow, QString& AValeur,
                       TypeSolutionErreurImportation& ASolution, QString* APtrMessage) const;
    void SetInfosChamp(const QString& AChampSource, int ARow, TypeSolutionErreurImportation ASolution,
                       const QString& AMessage);

    // The label of a field, with its categories when asked, from the table view.
    QString LibelleChamp(const TChampImportExport* AChamp, bool AAvecCategorie) const;
};

class TImportSimulation : public TImport
{
public:
    TImportSimulation(TImport& AImportASimuler, TCorrespondanceImport* ACorrespondance);

    TImport& FImportASimuler;
    TCorrespondanceImport* FCorrespondance;
    std::unique_ptr<TCorrespondanceImport> FCorrespondanceSimu;
    TViewImportSimulation* FViewSimulation = nullptr;
    TOptionsFormatImportExport* FOptions = nullptr;

    void DeclarerChamps() override;
    int32_t LancerImportSimulation(TSourceImport& ASource, TViewImportSimulation& AViewSource,
                                   const TypeHandlerImportExport& AHandlerErreur);
    void InitialiserImport(TCorrespondanceImport& ACorrespondance) override;
    bool ValiderTuple(int32_t ANumeroLigne, TCorrespondanceImport& ACorresp,
                      const TypeHandlerImportExport& AHandlerErreur) override;
    void ValiderEtTransfererImport(const TypeHandlerImportExport& AHandlerErreur,
                                   TCorrespondanceImport& ACorresp) override;
};

// Where a preview's rows are read. By default on a worker when every row is asked ("tout voir"):
// a preview of a whole large file or directory must not hold the GUI thread, which also serves
// the protocol; the rows (every column's raw value, which the preview shows) come back in
// slices, and the GUI thread fills the view with them, its loop running between two slices. The
// first rows alone are read on the calling thread: too few to hold it, and a screen refreshing
// its preview at each click gets no loop turning in the middle of its own change.
enum class TypeLectureApercu : uint8_t { SelonLeNombreDeLignes, SurUnFil, SurLeFilAppelant };

// The whole sequence a screen runs for a preview: the real import marked as simulated, the
// correspondence checked, the rows simulated, the mark cleared whatever happens.
// ARegler sets the worker's slices and turns (a seam for tests).
int32_t LancerApercu(TImport& AImport, TCorrespondanceImport& ACorrespondance, TSourceImport& ASource,
                     TViewImportSimulation& AView,
                     TypeLectureApercu ALecture = TypeLectureApercu::SelonLeNombreDeLignes,
                     const std::function<void(TSourceImportParTranches&)>& ARegler = {});

} // namespace orv
