// Reads arbitrary bytes as an application parameter file, then works its sections and writes
// it out again. Whatever the bytes, the load must end with a usable document (a bad file is put
// aside), and what the document writes must read back: anything else is a finding.

#include "platform/Unites.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "serialisation/XMLUtils.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace orv;

namespace {
QTemporaryDir& Dossier()
{
    static QTemporaryDir dossier;
    return dossier;
}
} // namespace

static int InitialiserFuzzParametresApplicatif()
{
    return 0;
}

static int EssayerFuzzParametresApplicatif(const uint8_t* AData, size_t ATaille)
{
    QDir dossier(Dossier().path());
    for (const QString& f : dossier.entryList(QDir::Files))
        dossier.remove(f);
    const QString fichier = dossier.filePath(QStringLiteral("essai.xcfg"));
    {
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(AData), qint64(ATaille));
    }
    auto persistance = CreerRef<TPersistanceParametresApplicatif>(fichier, Ref<IRecuperateurConfiguration>());
    TNoeudXml racine;
    persistance->GetRacine(racine);
    if (!racine)
        std::abort();
    try {
        TNoeudXml noeud;
        int32_t version = 0;
        bool modele = false;
        (void)persistance->ChercherSection(QStringLiteral("*[1]"), noeud, version, modele);
        (void)GetValeurNoeud(racine, QStringLiteral("*[1]/*[1]"), QString());
        persistance->PreparerSection(QStringLiteral("Essai"), 2, noeud, true);
        TXMLFormateur::AjouterCommentaireTitre(noeud, QStringLiteral("Essai"), TNoeudXml());
    } catch (const Exception&) {
        // The system's own errors are what bad input may give.
    }
    const QByteArray ecrit = TDocumentXml::DocumentDuNoeud(racine)->VersOctets();
    TDocumentXml relu;
    try {
        relu.ChargerOctets(ecrit);
    } catch (const EXmlError&) {
        std::abort();
    }
    return 0;
}

ORV_CIBLE_FUZZ(parametres_applicatif, InitialiserFuzzParametresApplicatif, EssayerFuzzParametresApplicatif)
