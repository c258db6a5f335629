// Reads the update service's answers: the SOAP envelope (a fault, the "Reponse" element), then
// the text it carries (the published version, its addresses).
//
// Input: one mode byte, then the bytes. Mode bit 0: the bytes are the envelope; else they are the
// answer's text itself. Every failure must be one of the system's exceptions, and a published
// version is always four numbers of one byte.

#include "messaging/MajAuto.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>
#include <cstdlib>

using namespace orv;

static int InitialiserFuzzReponseMaj()
{
    return 0;
}

static int EssayerFuzzReponseMaj(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    try {
        TMAJAuto maj(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
        const QString reponse = (AData[0] & 1) ? maj.ReponseEnveloppeMaj(octets) : QString::fromUtf8(octets);
        maj.LireReponseMaj(reponse);
        const auto& numeros = maj.SWVersion().Numeros;
        if (!numeros.empty() && numeros.size() != 4)
            abort();
        for (const auto n : numeros)
            if (n > 255)
                abort();
        maj.MiseAJourDisponible();
    } catch (const Exception&) {
        // One of the system's refusals: what a bad answer must get.
    }
    return 0;
}

ORV_CIBLE_FUZZ(reponse_maj, InitialiserFuzzReponseMaj, EssayerFuzzReponseMaj)
