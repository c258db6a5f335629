// Runs the table streams over arbitrary bytes: a table of groups, then a table of users that
// refers to it, read as a database file holds them, then one article command applied.
//
// Input: one mode byte (bit 0: raise mode off, bit 1: ciphered records, bit 2: the tables' own
// reader, bit 3: no markers, bit 4: read and apply an article command after the tables, bits 5
// and 6: its kind), then the bytes read. Every failure must be one of the system's exceptions;
// anything else (a crash, a leak, a sanitizer report) is a finding.

#include "platform/Unites.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/ArticleNetXiSerialise.h"
#include "tables/file/tests/TablesEssai.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

static int InitialiserFuzzFluxTable()
{
    return 0;
}

static int EssayerFuzzFluxTable(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const uint8_t mode = AData[0];
    TypeOptionsStockageNet options;
    options.Chiffre = (mode & 2) != 0;
    options.LectureEcritureSpecifique = (mode & 4) != 0;
    options.AvecMarqueur = (mode & 8) == 0;

    TMemoryStream flux(QByteArray(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1)));
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    formateur->SetAvecException((mode & 1) == 0);
    TBaseEssai base(options);
    try {
        for (TCustomNetDonnee* donnee :
             {static_cast<TCustomNetDonnee*>(base.NetGroupes), static_cast<TCustomNetDonnee*>(base.NetUtilisateurs)}) {
            try {
                donnee->Deserialiser(formateur.get(), TFSTout::Classe());
            } catch (const EResultat&) {
                // Gathered errors: the next item reads on, as the database file does.
            }
        }
        if (mode & 16) {
            TObjetPossede<TArticleNetXiSerialise> article(Creer<TArticleNetXiSerialise>(base.NetUtilisateurs, 0));
            article->Deserialiser(formateur.get(), TFSFichierCommandes::Classe());
            Ref<IErreur> erreur;
            base.NetUtilisateurs->AppliquerCommandeArticle(article->Conteneur(), TypeNetCommande((mode >> 5) % 3),
                                                           erreur, article->Ident());
        }
    } catch (const Exception&) {
        // The readers' own errors: what bad input must give.
    }
    return 0;
}

ORV_CIBLE_FUZZ(flux_table, InitialiserFuzzFluxTable, EssayerFuzzFluxTable)
