// Reads arbitrary bytes as a database file, the whole way an opening goes: headers, data items,
// modification commands replayed, then the base's steps after a read.
//
// Input: one mode byte (bit 0: read from a stream as a base sent over the network is, bit 1: the
// application is one minor version ahead, so an older file is converted and its commands refused),
// then the file's bytes. Every failure must be one of the system's exceptions; anything else (a
// crash, a hang, a leak, a sanitizer report) is a finding.

#include "platform/Unites.h"
#include "tables/file/tests/NetBaseEssai.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

namespace {
Ref<TInstanciateurBaseEssai>& Instanciateur()
{
    static Ref<TInstanciateurBaseEssai> instanciateur = CreerRef<TInstanciateurBaseEssai>();
    return instanciateur;
}
} // namespace

static int InitialiserFuzzFichierBase()
{
    return 0;
}

static int EssayerFuzzFichierBase(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const uint8_t mode = AData[0];
    const QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    TPaireBasesEssai paire(Instanciateur());
    if (mode & 2)
        paire->VersionApplication = TypeVersion({1, 3, 0, 0}, QStringLiteral("ESSAI"));
    Ref<IErreur> erreur;
    try {
        if (mode & 1) {
            // A stream field: its size, then the file's bytes.
            TMemoryStream flux;
            TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
            formateur->WriteInteger(int32_t(octets.size()));
            formateur->WriteBuffer(octets.constData(), int32_t(octets.size()));
            flux.SetPosition(0);
            paire->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
        } else {
            LireOctetsFichier(paire.Base.get(), octets, erreur);
        }
    } catch (const Exception&) {
        // The readers' own errors: what bad input must give.
    }
    return 0;
}

ORV_CIBLE_FUZZ(fichier_base, InitialiserFuzzFichierBase, EssayerFuzzFichierBase)
