// Runs the import's line reader and delimited splitter over arbitrary bytes, as a text file or
// the clipboard hands them.
//
// Input: one mode byte, then the text's bytes. Mode % 4 picks the separator (";", tab, ",",
// blank); mode / 4 % 3 the encoding without mark (automatic, UTF-16LE, ANSI). Every line's cells,
// joined again and split again, must give the same cells; a source over the same bytes must
// deliver one row per data row (a row runs over several lines where a quoted cell holds line
// breaks; a blank line is none), each refused or read, never past the end. Every failure must be
// one of the system's exceptions.

#include "importexport/ImportExportTxt.h"
#include "platform/Unites.h"
#include "platform/stream/Stream.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>
#include <cstdlib>

using namespace orv;

static int InitialiserFuzzLignesImport()
{
    return 0;
}

static int EssayerFuzzLignesImport(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    static const char16_t KSeparateurs[] = {u';', u'\t', u',', u' '};
    const QChar separateur(KSeparateurs[AData[0] % 4]);
    const auto encodage = TypeEncodageSansBOM((AData[0] / 4) % 3);
    const QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    try {
        TMemoryStream flux(octets);
        TTextStreamReader lecteur(flux, encodage);
        QStringList cellules, relues;
        int lignes = 0;
        while (!lecteur.Eof()) {
            const QString ligne = lecteur.ReadLine();
            DecouperLigne(ligne, separateur, cellules);
            DecouperLigne(JoindreCellules(cellules, separateur), separateur, relues);
            if (relues != cellules || CompterCellules(ligne, separateur) != cellules.size())
                abort();
            ++lignes;
        }
        if (lecteur.ReadLine() != QString() || lecteur.Curseur() != lignes)
            abort();

        TOptionsFormatImportExport options;
        TSourceImportTxt source(flux, separateur, 1, &options, encodage);
        std::unique_ptr<TCorrespondanceImport> corresp;
        source.InitialiserCorrespondance(corresp);
        if (!corresp)
            return 0;
        // The header rows are skipped as rows, and a blank line is no row, above the header too.
        int enregistrements = 0;
        for (int k = 0, entete = source.FNbLignesIgnorees; k < lignes;) {
            const int fin = lecteur.FinEnregistrement(k, separateur);
            if (fin < k || fin >= lignes)
                abort();
            if (fin == k && lecteur.LigneBlanche(k, separateur)) {
                // neither a header nor a row
            } else if (entete > 0) {
                --entete;
            } else {
                ++enregistrements;
            }
            k = fin + 1;
        }
        int rangs = 0;
        source.InitialiserSource();
        while (source.ProchainTupleImport()) {
            try {
                source.ImporterTuple(*corresp);
            } catch (const EExceptionImportExport&) {
                // A row refused (a quote closed nowhere, bytes that are not UTF-8) is still one row.
            }
            ++rangs;
        }
        if (rangs != enregistrements)
            abort();
    } catch (const Exception&) {
        // One of the system's refusals: what a bad input must get.
    }
    return 0;
}

ORV_CIBLE_FUZZ(lignes_import, InitialiserFuzzLignesImport, EssayerFuzzLignesImport)
