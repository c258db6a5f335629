#pragma once
// Rows from delimited text (a file or the clipboard), and what a screen keeps about its source.

#include "importexport/ImportExport.h"
#include "importexport/StreamReader.h"

#include <memory>

namespace orv {

class TMemoryStream;

ORV_RESOURCESTRING(ImportExportTxt_RS_LigneNumero, u"ligne %d")
ORV_RESOURCESTRING(ImportExportTxt_RS_LignesNumeros, u"lignes %d à %d")
ORV_RESOURCESTRING(ImportExportTxt_RS_GuillemetNonFerme, u"guillemet non fermé")
ORV_RESOURCESTRING(ImportExportTxt_RS_GuillemetOuvertUneLigne,
                   u"une cellule entre guillemets contient un saut de ligne : guillemet ouvert ligne %d, "
                   u"colonne %d ; la ligne qui suit y est prise")
ORV_RESOURCESTRING(ImportExportTxt_RS_GuillemetOuvertLignes,
                   u"une cellule entre guillemets contient un saut de ligne : guillemet ouvert ligne %d, "
                   u"colonne %d ; les %d lignes qui suivent y sont prises")
ORV_RESOURCESTRING(ImportExportTxt_RS_EnteteSurPlusieursLignes,
                   u"L'en-tête occupe les lignes 1 à %d : une cellule entre guillemets y contient un saut de ligne.")
ORV_RESOURCESTRING(ImportExportTxt_RS_EnteteAvecLignesBlanches,
                   u"L'en-tête occupe les lignes 1 à %d : les lignes blanches n'y comptent pas.")
ORV_RESOURCESTRING(ImportExportTxt_RS_EnteteSurPlusieursLignesEtBlanches,
                   u"L'en-tête occupe les lignes 1 à %d : une cellule entre guillemets y contient un saut de ligne et "
                   u"les lignes blanches n'y comptent pas.")
ORV_RESOURCESTRING(ImportExportTxt_RS_OctetsNonUtf8,
                   u"la ligne contient des octets qui ne sont pas de l'UTF-8 comme le reste du fichier")
ORV_RESOURCESTRING(ImportExportTxt_RS_OctetsNonUtf8Detail,
                   u"la ligne contient des octets qui ne sont pas de l'UTF-8 comme le reste du fichier : %s "
                   u"colonne %d (« %s » en Windows-1252)%s")
ORV_RESOURCESTRING(ImportExportTxt_RS_SuiteUtf8,
                   u"la ligne contient une suite d'octets UTF-8 dans un fichier en Windows-1252")
ORV_RESOURCESTRING(ImportExportTxt_RS_SuiteUtf8Detail,
                   u"la ligne contient une suite d'octets UTF-8 dans un fichier en Windows-1252 : %s colonne %d "
                   u"(« %s », en UTF-8 « %s »)%s")
ORV_RESOURCESTRING(ImportExportTxt_RS_EtAutres, u", %d en tout sur la ligne")
ORV_RESOURCESTRING(
    ImportExportTxt_RS_FichierUtf8Fautif,
    u"Le fichier est en UTF-8, mais des octets n'en sont pas : corrigez %s, puis importez-la de nouveau.")
ORV_RESOURCESTRING(ImportExportTxt_RS_FichierUtf8Fautifs,
                   u"Le fichier est en UTF-8, mais des octets n'en sont pas : corrigez %s, puis importez-les de "
                   u"nouveau.")
ORV_RESOURCESTRING(ImportExportTxt_RS_FichierAnsiFautif,
                   u"Le fichier est en Windows-1252, mais des suites d'octets s'y lisent en UTF-8 : vérifiez et "
                   u"corrigez %s, puis importez-la de nouveau.")
ORV_RESOURCESTRING(ImportExportTxt_RS_FichierAnsiFautifs,
                   u"Le fichier est en Windows-1252, mais des suites d'octets s'y lisent en UTF-8 : vérifiez et "
                   u"corrigez %s, puis importez-les de nouveau.")
ORV_RESOURCESTRING(ImportExportTxt_RS_LignesARevoir, u"Lignes concernées : %s.")
ORV_RESOURCESTRING(ImportExportTxt_RS_UneLigne, u"la ligne %s")
ORV_RESOURCESTRING(ImportExportTxt_RS_PlusieursLignes, u"les lignes %s")
ORV_RESOURCESTRING(ImportExportTxt_RS_SuiteLignes, u"%s, … (%d lignes en tout)")
ORV_RESOURCESTRING(ImportExportTxt_RS_TropDeCellules, u"la ligne compte %d cellules, le format en admet au plus %d")
ORV_RESOURCESTRING(ImportExportTxt_RS_CelluleTropLongue,
                   u"la ligne a une cellule de %d caractères, le format en admet au plus %d par cellule")
ORV_RESOURCESTRING(ImportExportTxt_RS_LigneEncodageAmbigu,
                   u"l'encodage du fichier est ambigu, cette ligne non ASCII ne peut être lue sûrement : enregistrez "
                   u"le fichier en UTF-8")
ORV_RESOURCESTRING(ImportExportTxt_RS_FichierEncodageAmbigu,
                   u"L'encodage du fichier est ambigu : il mêle des séquences UTF-8 et des octets qui n'en sont pas "
                   u"(Windows-1252). Ses lignes qui ont des caractères non ASCII (accents, symboles) ne sont pas "
                   u"importées ; enregistrez le fichier en UTF-8 puis importez-le de nouveau.")

class TSourceImportTxt : public TSourceImport
{
public:
    TSourceImportTxt(TStream& AStream, QChar ASeparateurChamps, int ANbLignesIgnorees,
                     TOptionsFormatImportExport* AOptionsFormat,
                     TypeEncodageSansBOM AEncodingSiPasBOM = TypeEncodageSansBOM::Automatique,
                     int64_t ATailleMax = TTextStreamReader::KTailleMaxParDefaut);

    std::unique_ptr<TTextStreamReader> FReader;
    QChar FSeparateurChamps;
    int32_t FNombreTuple = -1;
    int32_t FCompteur = 0;
    int FNbLignesIgnorees = 0;
    // The most cells a row may hold: a column beyond it feeds no field of any import, and a
    // line of separators would otherwise offer its cells as columns by the million.
    static constexpr int KCellulesMax = 1024;
    // The longest cell a row may hold, far beyond any field's width: a cell of fifty megabytes
    // is refused before it is copied out of the text.
    static constexpr int KCaracteresCelluleMax = 1 << 20;
    // The lines named at the report's head among the lines its encoding refuses.
    static constexpr int KLignesNommees = 20;

    void InitialiserSource() override;
    bool ProchainTupleImport() override;
    void ImporterTuple(TCorrespondanceImport& ACorresp) override;
    void InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance) override;
    QStringList GetEntreeCourante() override;
    int32_t GetNumeroEntreeCourante() const override { return FReader->Curseur(); }
    // The file's own line number of the row about to be read (its first and last lines when a
    // quoted cell holds line breaks).
    QString LieuEntreeCourante() const override;
    // A header over several lines (what it took is no row), and an ambiguous encoding once some
    // row was refused for it.
    QString AvertissementSource() const override;
    int GetNbLignes() { return FReader->GetNbLignes(); }
    // Gives the text back between two runs (TTextStreamReader::Liberer): a screen's preview
    // source, kept while the window is open, would otherwise hold it beside the import's own.
    void LibererTexte() { FReader->Liberer(); }
    QStringList CopierLignesIgnorees();

protected:
    // Only for the clipboard source, which builds its stream first.
    TSourceImportTxt(std::unique_ptr<TMemoryStream> AMemoire, QChar ASeparateurChamps, int ANbLignesIgnorees,
                     TOptionsFormatImportExport* AOptionsFormat);

private:
    // Why a line cannot be read safely, as the text's reading found it (ADefaut: what it holds,
    // when the text kept it).
    QString RaisonEncodage(const TypeLigneFautive* ADefaut);
    // Moves the reader past the header rows, blank lines apart, and gives their texts in
    // ATextes when given: a header cell may hold a quoted line break, as a spreadsheet writes a
    // wrapped title.
    void SauterEntete(QStringList* ATextes = nullptr);
    // The first rows refused for their encoding (KLignesNommees), by their first line (from 0),
    // and how many were.
    std::vector<int> FRefusEncodage;
    int FNbRefusEncodage = 0;
    // The lines the header took, the blank ones among them, and its rows, at the last skip.
    int FLignesEntete = 0;
    int FBlanchesEntete = 0;
    int FRangsEntete = 0;
    std::unique_ptr<TMemoryStream> FMemoryPropre;
    std::vector<TypeBornesCellule> FBornes;
};

// The clipboard's text, copied once as UTF-16 little-endian without mark.
class TSourceImportClipboard : public TSourceImportTxt
{
public:
    TSourceImportClipboard(QChar ASeparateurChamps, int ANbLignesIgnorees, TOptionsFormatImportExport* AOptionsFormat);
    // The same over a given text, as if the clipboard held it.
    TSourceImportClipboard(const QString& ATexte, QChar ASeparateurChamps, int ANbLignesIgnorees,
                           TOptionsFormatImportExport* AOptionsFormat);
};

class TViewImportSource
{
public:
    TViewImportSource() = default;
    TViewImportSource(const TViewImportSource&) = delete;
    TViewImportSource& operator=(const TViewImportSource&) = delete;
    virtual ~TViewImportSource() = default;

    int32_t FNombreLignesASimuler = 10;
    bool FMasquerChampsIgnores = false;
    TSourceImport* FSource = nullptr; // owned by the screen that made it

    virtual int GetNbChampsSources() const { return FSource ? FSource->GetNbChampsSources() : 0; }
    virtual QString GetChampSource(int AIndex) const { return FSource ? FSource->GetChampSource(AIndex) : QString(); }
    virtual int IndexDuChamp(const QString& AChampSource) const;
};

class TViewSourceImportTxt : public TViewImportSource
{
public:
    QChar FSeparateurChamps = u';';
    bool FAvecEntete = true;
    int FNePasImporterXPremieresLignes = 1;

    TSourceImportTxt* SourceTxt() const { return dynamic_cast<TSourceImportTxt*>(FSource); }
    int LignesIgnorees() const { return FAvecEntete ? FNePasImporterXPremieresLignes : 0; }
};

} // namespace orv
