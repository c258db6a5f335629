// Runs the readers of configuration texts that come from outside over arbitrary bytes: a
// language module's "CHAINES" text, SDDL text, URLs and certificates.
//
// Input: one mode byte, then the text (UTF-8). Mode % 4: 0 "CHAINES", 1 SDDL (printed and read
// back, which must give the same text), 2 a URL (rebuilt and split again), 3 certificate bytes.
// Every failure must be one of the system's exceptions; anything else is a finding.

#include "foundation/Certificat.h"
#include "foundation/TableTraductions.h"
#include "foundation/Type_UrlDecomposee.h"
#include "foundation/graphique/EditeurSddl.h"
#include "platform/Unites.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>
#include <cstdlib>

using namespace orv;

static int InitialiserFuzzTextesConfiguration()
{
    return 0;
}

static int EssayerFuzzTextesConfiguration(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    const QString texte = QString::fromUtf8(octets);
    try {
        switch (AData[0] % 4) {
        case 0: {
            TTableTraductions table;
            table.LireChaines(texte, [](const QString&) {});
            break;
        }
        case 1: {
            const QString ecrit = TDescripteurSddl::Lire(texte).Ecrire();
            if (TDescripteurSddl::Lire(ecrit).Ecrire() != ecrit)
                std::abort();
            break;
        }
        case 2: {
            TypeUrlDecomposee url;
            if (url.TrySetUrlComplete(texte)) {
                QString refaite;
                if (url.TryGetUrlComplete(refaite)) {
                    TypeUrlDecomposee encore;
                    if (!encore.TrySetUrlComplete(refaite) || encore.NomServeur != url.NomServeur ||
                        encore.PortTcp != url.PortTcp || encore.ParamUrl != url.ParamUrl ||
                        encore.ExtraInfo != url.ExtraInfo)
                        std::abort();
                }
            }
            break;
        }
        default: {
            Ref<ICertificat> c = ChargerCertificat(octets);
            c->GetRoles();
            c->GetNomSujet(TypeChaineNom::tcnX500);
            c->GetDateDebut();
            break;
        }
        }
    } catch (const Exception&) {
        // The readers' own errors: what bad input must give.
    }
    return 0;
}

ORV_CIBLE_FUZZ(textes_configuration, InitialiserFuzzTextesConfiguration, EssayerFuzzTextesConfiguration)
