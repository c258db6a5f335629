/*
 * Runs an import for show: rows are read into throwaway preview fields, each value is handed
 * uncorrected to the real import's field, and what goes wrong is kept cell by cell in the view.
 * LancerApercu drives it: it resets the view, checks the correspondence, then starts the
 * simulation on the calling thread or through a worker. ValiderTuple adds one view row per tuple
 * before checking it, and the view's handlers turn each error code or exception into a solution
 * and a message on that row. View and simulation share the row list, where cell 0 speaks for the
 * row and cell k + 1 for source column k. Rows are written counting from 0 but read back by
 * GetInfosChamp counting from 1.
 */
#include "importexport/ImportExportSimulation.h"

#include "foundation/Times.h"
#include "importexport/ImportExportView.h"
#include "importexport/ImportParTranches.h"
#include "platform/text/Format.h"
#include "serialisation/Proprietes.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <optional>

namespace orv {

namespace {
// Line break set inside a message, between the sentence and its example or list.
const QString KSautSimulation = QStringLiteral("\r\n");

// The preview's own field over a source column. A long value read from a text is kept as its
// cell once checked, and made again when the row is checked, one value at a time: made whole at
// once, the cells of a row of long cells would be held together beside the text (twice the text
// for a row that spans it).
class TChampApercu : public TChampImportString
{
public:
    using TChampImportString::TChampImportString;
    // Drops the kept cell as well, or StrValeur would go on giving the previous row's value.
    void InitialiserValeur() override
    {
        TChampImportString::InitialiserValeur();
        FCellule.reset();
    }
    void SetFrom(const QString& AVal, TOptionsFormatImportExport* AFormat, bool AAutoCorrection) override
    {
        // The cell goes first: while it is set it takes precedence over FVal, and it must not
        // survive if the base call throws.
        FCellule.reset();
        TChampImportString::SetFrom(AVal, AFormat, AAutoCorrection);
    }
    // Checks the whole value through SetFrom, then chooses how to keep it: 1000 characters stay in
    // FVal, 1001 are kept as the cell and FVal is emptied. If SetFrom throws, no cell is kept.
    void SetFromCellule(const TCelluleTexte& ACellule, TOptionsFormatImportExport* AFormat,
                        bool AAutoCorrection) override
    {
        const QString valeur = ACellule.Valeur();
        SetFrom(valeur, AFormat, AAutoCorrection);
        if (FVal.size() <= KCaracteresApercu)
            return;
        // A value this long is the cell's, whole or, under correction, without its blanks around.
        FRognee = FVal.size() != valeur.size();
        // Set only after SetFrom, which resets it.
        FCellule = ACellule;
        FVal = QString();
    }
    // Builds a long value again at each call, so a caller needing it twice should hold on to the
    // result. The blanks are taken off again when the check had removed some: a cell of 1500
    // characters that left 1498 in FVal is given back as those 1498.
    QString StrValeur() const override
    {
        if (!FCellule)
            return FVal;
        const QString valeur = FCellule->Valeur();
        return FRognee ? SansBlancsAutour(valeur, FTrimAutresEspaces) : valeur;
    }
    // FVal is empty while a cell is kept, so the cell's presence answers, without building the
    // long text.
    bool ValeurEstRenseignee() const override { return FCellule || TChampImportString::ValeurEstRenseignee(); }

private:
    // Empty when FVal holds the value itself.
    std::optional<TCelluleTexte> FCellule;
    // Has a meaning only while FCellule is set: the checked value was shorter than the cell's.
    bool FRognee = false;
};
} // namespace

// A value of 1500 characters becomes its first 1000 followed by the mark and the total, 1500. The
// result is therefore a little longer than KCaracteresApercu, which bounds the part quoted and not
// the whole text.
QString ValeurApercu(const QString& AValeur)
{
    if (AValeur.size() <= KCaracteresApercu)
        return AValeur;
    // Never half a character outside the plane of the commonest ones.
    const qsizetype n = AValeur[KCaracteresApercu - 1].isHighSurrogate() ? KCaracteresApercu - 1 : KCaracteresApercu;
    // The total is counted in UTF-16 units, as QString does: a character outside the basic plane
    // counts for two.
    return Format(ImportExportSimulation_RS_ValeurCoupee(), {AValeur.left(n), int64_t(AValeur.size())});
}

// Only the text file and the clipboard get a source view. For the other types FViewSource stays
// null, which the option methods and InitSourceImport test before using it.
TViewImportSimulation::TViewImportSimulation(TypeSourceImport ATypeSource) : FTypeSource(ATypeSource)
{
    if (ATypeSource == tsiTexteAvecSeparateur || ATypeSource == tsiClipboard)
        FViewSource = std::make_unique<TViewSourceImportTxt>();
}

QString TViewImportSimulation::GetExtensionSource() const
{
    return FTypeSource == tsiTexteAvecSeparateur ? QStringLiteral("txt") : QString();
}

// Each piece is a label and a pattern, both closed by a bar, so the pieces can be joined as they
// are.
QString TViewImportSimulation::GetFiltreSource() const
{
    if (FTypeSource != tsiTexteAvecSeparateur)
        return QString();
    return ImportExportSimulation_RS_FiltreTexte() + ImportExportSimulation_RS_FiltreCsv() +
           ImportExportSimulation_RS_FiltreAutre();
}

// The stream is kept as a plain pointer and not owned: it must still be alive when
// InitSourceImport dereferences it.
void TViewImportSimulation::SetFichier(TStream* AStream, const QString& ANomFichier)
{
    FStream = AStream;
    FNomFichier = ANomFichier;
}

// Gives null when there is no text view, when a file import has no stream yet, or for a source
// type not handled here, so the caller must test the result.
std::unique_ptr<TSourceImport> TViewImportSimulation::InitSourceImport(bool EnSimulation)
{
    auto* vue = GetViewSourceTxt();
    if (!vue)
        return nullptr;
    std::unique_ptr<TSourceImportTxt> source;
    if (FTypeSource == tsiTexteAvecSeparateur) {
        // Only the file needs a stream; the clipboard source is made without one.
        if (!FStream)
            return nullptr;
        source = std::make_unique<TSourceImportTxt>(*FStream, vue->FSeparateurChamps, vue->LignesIgnorees(),
                                                    FOptionsFormat.get());
    } else if (FTypeSource == tsiClipboard)
        source = std::make_unique<TSourceImportClipboard>(vue->FSeparateurChamps, vue->LignesIgnorees(),
                                                          FOptionsFormat.get());
    else
        return nullptr;
    // -1 stands for every row. A simulation takes the view's own count, which is also -1 when
    // everything is to be shown.
    source->FNombreTuple = EnSimulation ? vue->FNombreLignesASimuler : -1;
    // The view gets a plain pointer to an object the caller owns: it must not be used once the
    // caller has destroyed the source.
    vue->FSource = source.get();
    return source;
}

// Missing keys fall back to a header, one line skipped and character code 9, the tab, as
// separator. The keys and their types must stay those EcrireOptions writes.
void TViewImportSimulation::LireOptions(TProprietes& P)
{
    if (auto* vue = GetViewSourceTxt()) {
        vue->FAvecEntete = P.Get(QStringLiteral("AVECENTETE"), true);
        vue->FNePasImporterXPremieresLignes = P.Get(QStringLiteral("LIGNESENTETE"), int32_t(1));
        vue->FSeparateurChamps = QChar(char16_t(P.Get(QStringLiteral("SEPARATEUR"), int32_t(9))));
    }
    // These two options belong to any source view, not only the text one, hence the separate test.
    if (FViewSource) {
        // The stored choice is a yes or no: yes gives -1, every row, and no gives the first 10.
        FViewSource->FNombreLignesASimuler = P.Get(QStringLiteral("TOUTVOIR"), false) ? -1 : 10;
        FViewSource->FMasquerChampsIgnores = P.Get(QStringLiteral("MASQUERIGNORE"), false);
    }
}

void TViewImportSimulation::EcrireOptions(TProprietes& P)
{
    if (auto* vue = GetViewSourceTxt()) {
        P.Affecter(QStringLiteral("AVECENTETE"), TypeValeurProp::De(vue->FAvecEntete));
        P.Affecter(QStringLiteral("LIGNESENTETE"), TypeValeurProp::De(int32_t(vue->FNePasImporterXPremieresLignes)));
        // The separator is stored as its character code, a comma as 44, which LireOptions turns
        // back into a character.
        P.Affecter(QStringLiteral("SEPARATEUR"), TypeValeurProp::De(int32_t(vue->FSeparateurChamps.unicode())));
    }
    if (FViewSource) {
        P.Affecter(QStringLiteral("TOUTVOIR"), TypeValeurProp::De(FViewSource->FNombreLignesASimuler == -1));
        P.Affecter(QStringLiteral("MASQUERIGNORE"), TypeValeurProp::De(FViewSource->FMasquerChampsIgnores));
    }
}

// Must come before the correspondence check, whose handler adds to the counter and message cleared
// here, and before the first row. Clearing FOrdreInfos makes ValiderTuple build the column order
// again for the new correspondence.
void TViewImportSimulation::InitSimulation(TCorrespondanceImport* ACorres)
{
    FCorrespondance = ACorres;
    FOrdreInfos.reset();
    FListInfosVisualisation.clear();
    FNbChampsObligatoiresManquants = 0;
    FErreursCorrespondance = false;
    FMsgErreurCorrespondance.clear();
}

// Counts the row's own cell too: three source columns give 4. With no row simulated the answer is
// 0, whatever the correspondence holds.
int TViewImportSimulation::GetNbColonnes() const
{
    return FListInfosVisualisation.empty() ? 0 : int(FListInfosVisualisation.front().FTableau.size());
}

// ARow counts from 1 here: 3 reads the entry at index 2, and 0 or a row past the end leaves an
// empty value and SEI_OK. A column that isn't found gives the row's own solution and message, with
// an empty value.
void TViewImportSimulation::GetInfosChamp(const QString& AChampSource, int ARow, QString& AValeur,
                                          TypeSolutionErreurImportation& ASolution, QString* APtrMessage) const
{
    AValeur.clear();
    ASolution = SEI_OK;
    if (APtrMessage)
        APtrMessage->clear();
    const int ligne = ARow - 1;
    if (ligne < 0 || ligne >= GetNbLignes())
        return;
    const auto& cellules = FListInfosVisualisation[size_t(ligne)].FTableau;
    size_t idx = 0;
    // The order exists only once a row has reached ValiderTuple; a preview whose rows were refused
    // while being read has none.
    if (FOrdreInfos) {
        auto it = FOrdreInfos->find(AChampSource);
        if (it != FOrdreInfos->end())
            idx = size_t(it->second) + 1;
    }
    // Index 0 can be read without a test because rows are made with at least that cell.
    if (idx >= cellules.size())
        idx = 0;
    const auto& cellule = idx ? cellules[idx] : cellules[0];
    if (idx)
        AValeur = cellule.Valeur;
    // A refused row hides what its cells say: the row's reason is the one that matters.
    const auto& source = cellules[0].Solution != SEI_OK ? cellules[0] : cellule;
    ASolution = source.Solution;
    if (APtrMessage)
        *APtrMessage = source.StrMessage;
}

// ARow counts from 0 here, unlike in GetInfosChamp. An empty or unknown column name writes to cell
// 0, so the problem falls on the whole row instead of being lost. A second call for the same cell
// replaces the solution and message of the first, and a row out of range is ignored.
void TViewImportSimulation::SetInfosChamp(const QString& AChampSource, int ARow,
                                          TypeSolutionErreurImportation ASolution, const QString& AMessage)
{
    if (ARow < 0 || ARow >= GetNbLignes())
        return;
    auto& cellules = FListInfosVisualisation[size_t(ARow)].FTableau;
    size_t idx = 0;
    if (!AChampSource.isEmpty() && FOrdreInfos) {
        auto it = FOrdreInfos->find(AChampSource);
        if (it != FOrdreInfos->end())
            idx = size_t(it->second) + 1;
    }
    if (idx >= cellules.size())
        idx = 0;
    cellules[idx].Solution = ASolution;
    // A message built here quotes two shown values at most (the trim's: the value and what it
    // becomes), each already cut with its mark: it stays whole. Only one quoting a value at its
    // full length goes past this.
    constexpr qsizetype KDebutMessage = 3 * KCaracteresApercu;
    cellules[idx].StrMessage = TImport::RaisonCourte(AMessage, KDebutMessage, KCaracteresApercu / 5);
}

QString TViewImportSimulation::LibelleChamp(const TChampImportExport* AChamp, bool AAvecCategorie) const
{
    if (!AChamp)
        return QString();
    QString libelle;
    if (FViewTable)
        libelle = FViewTable->GetLibelleChampParNom(AChamp->GetPath(), AAvecCategorie);
    // Without a table view, or when it has no label for the path, the field's own name is shown.
    return libelle.isEmpty() ? AChamp->FNom : libelle;
}

// The function returned holds this view by pointer, so the view must outlive the run using it. The
// call goes through the virtual method: a derived view's version is the one reached.
TypeHandlerImportExport TViewImportSimulation::HandlerSimulation()
{
    return [this](TypeCodeValidationImportExport C, TObjetImportExport* S, const EExceptionImportExport* E, int32_t N,
                  const QStringList& L) { HandlerErreurImportSimulation(C, S, E, N, L); };
}

TypeHandlerImportExport TViewImportSimulation::HandlerCorrespondance()
{
    return [this](TypeCodeValidationImportExport C, TObjetImportExport* S, const EExceptionImportExport* E, int32_t N,
                  const QStringList& L) { HandlerErreurImportCorrespondance(C, S, E, N, L); };
}

// Any code marks the correspondence as faulty, but only a missing mandatory field is counted and
// named. The list it builds is used by ValiderEtTransfererImport once the rows are read.
void TViewImportSimulation::HandlerErreurImportCorrespondance(TypeCodeValidationImportExport ACode,
                                                              TObjetImportExport* ASender,
                                                              const EExceptionImportExport*, int32_t,
                                                              const QStringList&)
{
    FErreursCorrespondance = true;
    if (ACode != CVIE_ValeurObligatoire)
        return;
    auto* champ = dynamic_cast<TChampImportExport*>(ASender);
    if (!champ)
        return;
    ++FNbChampsObligatoiresManquants;
    QString libelle;
    // A composite that is mandatory without any direct child being so is named by its children. A
    // missing field A and such a composite over B and C give "A", "B ou C" and a count of 2.
    if (champ->EstComposite() && champ->FEstObligatoire && !champ->AUnFilsDirectObligatoire()) {
        QStringList l;
        for (auto* s : champ->FSousChamps)
            l << LibelleChamp(s, false);
        libelle = l.join(QStringLiteral(" ou "));
    } else
        libelle = LibelleChamp(champ, true);
    if (!FMsgErreurCorrespondance.isEmpty())
        FMsgErreurCorrespondance += QStringLiteral(", ");
    FMsgErreurCorrespondance += u'"' + libelle + u'"';
}

// Chooses the cell and text for one problem. What condemns the row goes to cell 0, by way of an
// empty column name; what concerns one value goes to its source column. The base of ANumeroTuple
// depends on the code: most cases use it as the view's index, while a few subtract 1.
void TViewImportSimulation::HandlerErreurImportSimulation(TypeCodeValidationImportExport ACode,
                                                          TObjetImportExport* ASender,
                                                          const EExceptionImportExport* AExcept, int32_t ANumeroTuple,
                                                          const QStringList& AListeChamps)
{
    // The sender may be the import itself, or null when ValiderTuple reports an exception of the
    // row check. There is then no field, the column name is empty and the message lands on cell 0.
    auto* champ = dynamic_cast<TChampImportExport*>(ASender);
    const QString colonne = FCorrespondance && champ ? FCorrespondance->ChampSourceOf(champ) : QString();
    const int R = ANumeroTuple;
    switch (ACode) {
    case CVIE_ValeurObligatoire:
        SetInfosChamp(QString(), R, SEI_PasDeSolution,
                      Format(ImportExportSimulation_RS_ChampObligatoireVide(), {LibelleChamp(champ, true)}));
        return;
    case CVIE_ChampsComplementaires: {
        QStringList libelles;
        for (const QString& p : AListeChamps) {
            // A path for which the table view has no label is shown as it stands.
            const QString l = FViewTable ? FViewTable->GetLibelleChampParNom(p, false) : QString();
            libelles << (l.isEmpty() ? p : l);
        }
        SetInfosChamp(colonne, R, SEI_AIgnorer,
                      Format(ImportExportSimulation_RS_ChampsComplementaires(), {libelles.join(QStringLiteral(", "))}));
        return;
    }
    // Unlike CVIE_ValeurObligatoire, this marks the field's column and not the row, and the label
    // comes without its categories.
    case CVIE_PartieObligatoireVide:
        SetInfosChamp(colonne, R, SEI_AIgnorer,
                      Format(ImportExportSimulation_RS_ChampObligatoireVide(), {LibelleChamp(champ, false)}));
        return;
    // The only code that goes on past the switch: its text depends on the exception, examined
    // below.
    case CVIE_ValeurRefusee: break;
    case CVIE_Correspondance:
        SetInfosChamp(QString(), R, SEI_PasDeSolution, ImportExportSimulation_RS_ProblemeCorrespondance());
        return;
    case CVIE_LectureTuple: {
        // A row refused as it is read never reaches ValiderTuple, which makes the preview's rows:
        // it gets one of its own, empty, with the reason the report gives for it.
        const auto* import = dynamic_cast<const TImport*>(ASender);
        // One cell more than the source columns, the same width as the rows ValiderTuple makes.
        const size_t colonnes = FCorrespondance ? size_t(FCorrespondance->NbChampsSources()) + 1 : 1;
        FListInfosVisualisation.push_back({std::vector<TypeInfosVisualisationCellule>(colonnes)});
        // The row just added is the last one, so its index comes from the list and not from
        // ANumeroTuple.
        SetInfosChamp(QString(), GetNbLignes() - 1, SEI_PasDeSolution,
                      import && !import->FRaisonRefus.isEmpty() ? import->FRaisonRefus
                                                                : (AExcept ? AExcept->Message() : QString()));
        return;
    }
    // The run counts its rows from 1, the preview from 0.
    case CVIE_TupleRefuse: SetInfosChamp(QString(), R - 1, SEI_PasDeSolution, QString()); return;
    case CVIE_ValeursManquantes:
        SetInfosChamp(QString(), R - 1, SEI_PasDeSolution, ImportExportSimulation_RS_ValeursManquantes());
        return;
    default: SetInfosChamp(QString(), R, SEI_PasDeSolution, ImportExportSimulation_RS_ErreurNonRepertoriee()); return;
    }
    if (!AExcept) {
        SetInfosChamp(QString(), R, SEI_PasDeSolution, ImportExportSimulation_RS_ErreurNonRepertoriee());
        return;
    }
    // Any other exception carries no solution of its own, so the row is refused with the
    // exception's message.
    const auto* statut = dynamic_cast<const EExceptionImportStatut*>(AExcept);
    if (!statut) {
        SetInfosChamp(QString(), R, SEI_PasDeSolution, AExcept->Message());
        return;
    }
    // The message quotes the cut value but gives the true length: 1500 characters are announced as
    // 1500 though 1000 are shown.
    const QString v = ValeurApercu(statut->FValeur);
    const int32_t longueur = int32_t(statut->FValeur.size());
    const TypeSolutionErreurImportation sol = statut->FSolution;
    // The first matching type wins, so a type derived from another in this chain has to be tested
    // above it. The date and time examples are the current ones, in the default locale's short
    // form. A type not listed keeps its own message, put on the row when its solution is
    // SEI_PasDeSolution or SEI_ImportImpossible and on the column otherwise.
    if (auto* e = dynamic_cast<const EExceptionImportExportChaineTropLongue*>(statut))
        SetInfosChamp(colonne, R, sol, Format(ImportExportSimulation_RS_TropLongue(), {v, longueur, e->FLongueurMax}));
    else if (auto* e = dynamic_cast<const EExceptionImportExportChaineTropCourte*>(statut))
        SetInfosChamp(colonne, R, sol, Format(ImportExportSimulation_RS_TropCourte(), {v, longueur, e->FLongueurMin}));
    else if (auto* e = dynamic_cast<const EExceptionImportExportHorsBornes*>(statut))
        SetInfosChamp(colonne, R, sol,
                      Format(ImportExportSimulation_RS_HorsBornes(), {v, KSautSimulation, e->FValMin, e->FValMax}));
    else if (dynamic_cast<const EExceptionImportExportChaineObligatoireVide*>(statut))
        SetInfosChamp(QString(), R, sol,
                      Format(ImportExportSimulation_RS_ChampObligatoireVide(), {LibelleChamp(champ, true)}));
    else if (dynamic_cast<const EExceptionImportExportChaineVide*>(statut))
        SetInfosChamp(colonne, R, sol, ImportExportSimulation_RS_ChaineVide());
    else if (dynamic_cast<const EExceptionImportExportEnumere*>(statut))
        SetInfosChamp(colonne, R, sol, Format(ImportExportSimulation_RS_Enumere(), {KSautSimulation, v}));
    else if (dynamic_cast<const EExceptionImportExportDureeIncorrecte*>(statut))
        SetInfosChamp(colonne, R, sol,
                      Format(ImportExportSimulation_RS_Duree(),
                             {v, KSautSimulation, SeparateurHeureMinute(), SeparateurDecimalLocal()}));
    else if (auto* e = dynamic_cast<const EExceptionImportExportDureeMultiplePasHoraire*>(statut))
        SetInfosChamp(colonne, R, sol, Format(ImportExportSimulation_RS_PasHoraire(), {e->FPasHoraire}));
    else if (dynamic_cast<const EExceptionImportExportFormatDate*>(statut))
        SetInfosChamp(colonne, R, sol,
                      Format(ImportExportSimulation_RS_FormatDate(),
                             {KSautSimulation, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)}));
    else if (dynamic_cast<const EExceptionImportExportFormatTime*>(statut))
        SetInfosChamp(colonne, R, sol,
                      Format(ImportExportSimulation_RS_FormatTime(),
                             {KSautSimulation, QLocale().toString(QTime::currentTime(), QLocale::ShortFormat)}));
    else if (dynamic_cast<const EExceptionImportExportFormatEntier*>(statut))
        SetInfosChamp(colonne, R, sol, Format(ImportExportSimulation_RS_FormatEntier(), {v}));
    else if (dynamic_cast<const EExceptionImportExportFormatDouble*>(statut))
        SetInfosChamp(colonne, R, sol, Format(ImportExportSimulation_RS_FormatDouble(), {v}));
    else if (dynamic_cast<const EExceptionImportExportTrim*>(statut))
        SetInfosChamp(colonne, R, sol,
                      Format(ImportExportSimulation_RS_Trim(),
                             {KSautSimulation, v, ValeurApercu(SansBlancsAutour(statut->FValeur))}));
    else
        SetInfosChamp(sol == SEI_PasDeSolution || sol == SEI_ImportImpossible ? QString() : colonne, R, sol,
                      statut->Message());
}

// The real import and correspondence are borrowed and must outlive the simulation.
// FCorrespondanceSimu is its own: it links the source columns to the preview fields, while the
// given one links them to the real fields.
TImportSimulation::TImportSimulation(TImport& AImportASimuler, TCorrespondanceImport* ACorrespondance)
    : FImportASimuler(AImportASimuler), FCorrespondance(ACorrespondance),
      FCorrespondanceSimu(std::make_unique<TCorrespondanceImport>(true))
{}

// Declares one preview field per source column, in column order and under the column's name.
// ValiderTuple relies on that order: field k and source column k must be the same column. Without
// a correspondence there is no field, and each row has only cell 0.
void TImportSimulation::DeclarerChamps()
{
    if (!FCorrespondance)
        return;
    for (int i = 0; i < FCorrespondance->NbChampsSources(); ++i) {
        const QString nom = FCorrespondance->GetChampSource(i);
        auto* champ = new TChampApercu(nom, false);
        AjouterChamp(champ);
        FCorrespondanceSimu->Associer(nom, champ);
    }
}

int32_t TImportSimulation::LancerImportSimulation(TSourceImport& ASource, TViewImportSimulation& AView,
                                                  const TypeHandlerImportExport& AHandlerErreur)
{
    // The options and the view are set before LancerImport, since ValiderTuple and
    // ValiderEtTransfererImport use the view without testing it.
    FOptions = ASource.GetOptionsFormat();
    FViewSimulation = &AView;
    return LancerImport(ASource, *FCorrespondanceSimu, AHandlerErreur);
}

// The real import has to be prepared too, as its own ValiderTuple is called for the rows.
void TImportSimulation::InitialiserImport(TCorrespondanceImport& ACorrespondance)
{
    FImportASimuler.InitialiserImport(ACorrespondance);
}

// Shows the raw values, tries each one on its real field, checks the dependencies between fields,
// then runs the real import's own row check. A failure in one step doesn't stop the next, so a row
// can show several problems at once. The result is true whatever was found: the verdict is in the
// view's cells.
bool TImportSimulation::ValiderTuple(int32_t ANumeroLigne, TCorrespondanceImport&, const TypeHandlerImportExport& H)
{
    TViewImportSimulation& vue = *FViewSimulation;
    const int n = GetNbChamps();
    // Built with the first row to come here after InitSimulation, then reused for the following
    // ones.
    const bool construireOrdre = !vue.FOrdreInfos;
    if (construireOrdre)
        vue.FOrdreInfos = std::make_unique<std::map<QString, int>>();
    // Empties the real fields, so that a column left unset in this row can't be checked with the
    // previous row's value.
    FImportASimuler.InitialiserChamps();
    // The row must exist before any check: the handlers write into it and ignore an index that
    // isn't in the list.
    vue.FListInfosVisualisation.push_back({std::vector<TypeInfosVisualisationCellule>(size_t(n) + 1)});
    // The index in the view, not ANumeroLigne: the handlers called below need the place of the row
    // just added.
    const int rang = vue.GetNbLignes() - 1;
    std::vector<TChampImport*> reels(size_t(n), nullptr);
    for (int k = 0; k < n; ++k) {
        const QString nom = FCorrespondanceSimu->GetChampSource(k);
        // The whole value is what the real field checks; only the cut one is kept for display.
        const QString valeur = static_cast<TChampImport*>(GetChamp(k))->StrValeur();
        const QString apercu = ValeurApercu(valeur);
        vue.FListInfosVisualisation.back().FTableau[size_t(k) + 1].Valeur = apercu;
        if (construireOrdre)
            (*vue.FOrdreInfos)[nom] = k;
        TChampImport* reel = FCorrespondance ? FCorrespondance->GetAssocie(nom) : nullptr;
        reels[size_t(k)] = reel;
        // A column linked to no real field is shown but not checked.
        if (!reel)
            continue;
        try {
            // Correction is off, so a value that would need it is reported with its solution
            // instead of being changed silently.
            reel->SetFrom(valeur, FOptions, false);
        } catch (const EExceptionImportStatut& e) {
            if (H)
                H(CVIE_ValeurRefusee, reel, &e, rang, {});
            // The real import never checks its row further with a value refused as is: the row
            // is refused as it is read, or the field holds the value corrected. Here the rest of
            // the row is checked to show its other problems; the complementary fields' check asks
            // only whether the field is filled, and a long value refused is kept as it is shown.
            if (valeur.size() > KCaracteresApercu)
                reel->RemplacerValeurRefusee(valeur, apercu);
        } catch (const Exception& e) {
            // Other exceptions give no column to blame and refuse the row; the loop still goes on
            // to the next columns.
            vue.SetInfosChamp(QString(), rang, SEI_PasDeSolution, e.Message());
        } catch (const std::exception& e) {
            vue.SetInfosChamp(QString(), rang, SEI_PasDeSolution, QString::fromUtf8(e.what()));
        }
    }
    // Waits until every column has been tried, as a field may depend on one filled from a later
    // column.
    for (auto* reel : reels)
        if (reel)
            reel->VerificationDependances(H, rang);
    try {
        if (FCorrespondance)
            FImportASimuler.ValiderTuple(ANumeroLigne, *FCorrespondance, H);
    } catch (const EExceptionImportStatut& e) {
        // No field is given as sender, so the problem is put on the row.
        if (H)
            H(CVIE_ValeurRefusee, nullptr, &e, rang, {});
    } catch (const Exception& e) {
        vue.SetInfosChamp(QString(), rang, SEI_PasDeSolution, e.Message());
    } catch (const std::exception& e) {
        vue.SetInfosChamp(QString(), rang, SEI_PasDeSolution, QString::fromUtf8(e.what()));
    }
    return true;
}

// Runs over the rows already simulated when the correspondence was faulty, and marks each as
// impossible to import. The message replaces what cell 0 said, and since GetInfosChamp puts a
// refused row's reason before its cells', every column then shows it.
void TImportSimulation::ValiderEtTransfererImport(const TypeHandlerImportExport&, TCorrespondanceImport&)
{
    // The real import's own final step never runs: the dry run stores nothing.
    TViewImportSimulation& vue = *FViewSimulation;
    if (!vue.FErreursCorrespondance && vue.FNbChampsObligatoiresManquants == 0)
        return;
    const QString message =
        Format(vue.FNbChampsObligatoiresManquants == 1 ? ImportExportSimulation_RS_ChampObligatoireNonSpecifie()
                                                       : ImportExportSimulation_RS_ChampsObligatoiresNonSpecifies(),
               {vue.FMsgErreurCorrespondance});
    for (int r = 0; r < vue.GetNbLignes(); ++r)
        vue.SetInfosChamp(QString(), r, SEI_ImportImpossible, message);
}

// The local objects are destroyed in reverse order, and the order of their declarations counts:
// the slices go first, then the simulation, then the mark is cleared, and the source's text is
// given back last, when nothing here reads it any more. This holds when an exception leaves the
// function too.
int32_t LancerApercu(TImport& AImport, TCorrespondanceImport& ACorrespondance, TSourceImport& ASource,
                     TViewImportSimulation& AView, TypeLectureApercu ALecture,
                     const std::function<void(TSourceImportParTranches&)>& ARegler)
{
    // The preview's text source gives its text back once its rows are read: the window keeps the
    // source while it is open, and the import reads the file with a source of its own, which
    // would find the preview's text still held beside its own. A preview run again reads the
    // file anew, as the import does.
    struct TFinLecture
    {
        TSourceImport& S;
        ~TFinLecture()
        {
            // The clipboard source is a text source as well and gives its text back the same way;
            // other sources are left alone.
            if (auto* texte = dynamic_cast<TSourceImportTxt*>(&S))
                texte->LibererTexte();
        }
    } finLecture{ASource};
    // Clears the flag on every way out, or a later real import with the same object would still
    // believe itself simulated.
    struct TMarque
    {
        TImport& I;
        ~TMarque() { I.FEnSimulation = false; }
    } marque{AImport};
    AImport.FEnSimulation = true;
    auto simulation = CreerImportExport<TImportSimulation>(AImport, &ACorrespondance);
    // Reset before the check: the handler adds the missing fields to the view's counter and
    // message.
    AView.InitSimulation(&ACorrespondance);
    AImport.ValiderCorrespondance(ACorrespondance, AView.HandlerCorrespondance());
    const bool toutesLesLignes = AView.FViewSource && AView.FViewSource->FNombreLignesASimuler == -1;
    // SurLeFilAppelant stays on this thread and SurUnFil takes the worker, both whatever the row
    // count. By default the worker is used only when every row is asked for: with 10 rows the run
    // stays here.
    if (ALecture == TypeLectureApercu::SurLeFilAppelant ||
        (ALecture == TypeLectureApercu::SelonLeNombreDeLignes && !toutesLesLignes))
        return simulation->LancerImportSimulation(ASource, AView, AView.HandlerSimulation());
    // The simulation links every source column to a field of its own: the worker so reads every
    // raw value of a row, which the view shows beside what the real fields made of it.
    TSourceImportParTranches tranches(ASource, *simulation->FCorrespondanceSimu);
    // The run now reads from the slices and not from ASource, so the progress callback has to be
    // carried over.
    tranches.FProgression = ASource.FProgression;
    // Called before the run starts, so that its settings apply from the first slice. The default
    // is an empty function, which would throw if called.
    if (ARegler)
        ARegler(tranches);
    return simulation->LancerImportSimulation(tranches, AView, AView.HandlerSimulation());
}

} // namespace orv
