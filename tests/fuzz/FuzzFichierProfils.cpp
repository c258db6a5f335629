// Reads arbitrary bytes as the user base's ".profils" file, the whole way an opening goes:
// headers, the items of the file's version with their conversions, commands replayed, then the
// base's steps after a read; then, when the read left a base, writes it again.
//
// Input: one mode byte (bit 0: read from a stream as a base sent over the network is, bit 1:
// a state block follows the file, read after it), then the file's bytes. Every failure must be
// one of the system's exceptions; anything else (a crash, a hang, a leak, a sanitizer report)
// is a finding.

#include "platform/Unites.h"
#include "tests/fuzz/CiblesFuzz.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <cstdint>

using namespace orv;

static int InitialiserFuzzFichierProfils()
{
    return 0;
}

static int EssayerFuzzFichierProfils(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const uint8_t mode = AData[0];
    const QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    PaireUTI paire;
    Ref<IErreur> erreur;
    try {
        TMemoryStream flux;
        TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        if (mode & 1) {
            // A stream field: its size, then the file's bytes.
            formateur->WriteInteger(int32_t(octets.size()));
            formateur->WriteBuffer(octets.constData(), int32_t(octets.size()));
            flux.SetPosition(0);
            paire.Base->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
            if (mode & 2)
                paire.Base->LireEtatsServeurs(formateur.get());
        } else {
            LireOctetsUTI(paire.Base.get(), octets, erreur);
        }
        (void)OctetsEcritsUTI(paire.Base.get());
    } catch (const Exception&) {
        // The readers' own errors: what bad input must give.
    }
    return 0;
}

ORV_CIBLE_FUZZ(fichier_profils, InitialiserFuzzFichierProfils, EssayerFuzzFichierProfils)
