// Reads the property trees that come from files: the import formats (text and LDAP windows, as
// their "Ouvrir" reads them) and the print options, from XML the input gives.
//
// Input: one mode byte, then an XML text. Mode % 3: a text-import format, an LDAP-import format,
// print options (the document's root read as a property tree, then by every option reader).
// Every failure must be one of the system's exceptions; a refused format leaves the window's
// settings whole.

#include "importexport/utilisateurs/PiloteImportAsciiUtilisateur.h"
#include "importexport/utilisateurs/PiloteImportLDAPUtilisateur.h"
#include "platform/xml/DomXml.h"
#include "printing/OptionsImpression.h"
#include "serialisation/Proprietes.h"
#include "serialisation/SauvegardeurXML.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace orv;

static int InitialiserFuzzArbresProprietes()
{
    return 0;
}

static void LireOptionsImpression(const QByteArray& AOctets)
{
    TDocumentXml document;
    document.ChargerOctets(AOctets);
    TObjetPossede<TProprietes> proprietes(Creer<TProprietes>());
    TSauvegardeurXML::LireXML(*proprietes, document.Racine());
    TOptionsRapport rapport;
    rapport.LireProps(*proprietes);
    TOptionsImprimable imprimable;
    imprimable.LireProps(*proprietes);
    TOptionsCibleImprimante imprimante;
    imprimante.LireProps(*proprietes);
    TOptionsCiblePDF pdf;
    pdf.LireProps(*proprietes);
}

static int EssayerFuzzArbresProprietes(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    try {
        switch (AData[0] % 3) {
        case 0:
        case 1: {
            static QTemporaryDir dossier;
            const QString fichier = dossier.filePath(QStringLiteral("format.xml"));
            QFile f(fichier);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
                abort();
            f.close();
            if (AData[0] % 3 == 0) {
                TPiloteImportAsciiUtilisateur pilote;
                pilote.FDossierStockage = dossier.path();
                pilote.ChargerFormat(fichier);
            } else {
                TPiloteImportLDAPUtilisateur pilote;
                pilote.FDossierStockage = dossier.path();
                pilote.ChargerFormat(fichier);
            }
            break;
        }
        default:
            LireOptionsImpression(octets);
        }
    } catch (const Exception&) {
        // One of the system's refusals: what a bad file must get.
    }
    return 0;
}

ORV_CIBLE_FUZZ(arbres_proprietes, InitialiserFuzzArbresProprietes, EssayerFuzzArbresProprietes)
