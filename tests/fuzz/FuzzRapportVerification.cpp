// Reads arbitrary bytes as a verification report of article numbers, against a base holding
// three groups whose identifiers are 1, 2 and 3.
//
// Input: the report's bytes. Every failure must be one of the system's exceptions; anything
// else (a crash, a leak, a sanitizer report) is a finding.

#include "platform/Unites.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/VerificationArticle.h"
#include "tables/file/tests/NetBaseEssai.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

namespace {
Ref<TInstanciateurBaseEssai>& InstanciateurRapport()
{
    static Ref<TInstanciateurBaseEssai> instanciateur = CreerRef<TInstanciateurBaseEssai>();
    return instanciateur;
}
} // namespace

static int InitialiserFuzzRapportVerification()
{
    return 0;
}

static int EssayerFuzzRapportVerification(const uint8_t* AData, size_t ATaille)
{
    TPaireBasesEssai paire(InstanciateurRapport());
    paire->SetVersion(paire->GetVersionApplication(), true);
    for (const char* nom : {"Profs", "Élèves", "Parents"}) {
        TypeGroupeEssai groupe{0, QString::fromUtf8(nom)};
        paire->Groupes()->CreerArticle(&groupe);
    }
    TMemoryStream flux(QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ATaille)));
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    formateur->SetContexte(paire->GetContexteSerialisation().get());
    TObjetPossede<TRapportVerificationListeNumeros> rapport(Creer<TRapportVerificationListeNumeros>());
    try {
        rapport->Deserialiser(formateur.get(), TFSTout::Classe());
        rapport->Nettoyer();
    } catch (const Exception&) {
        // The reader's own errors: what bad input must give.
    }
    return 0;
}

ORV_CIBLE_FUZZ(rapport_verification, InitialiserFuzzRapportVerification, EssayerFuzzRapportVerification)
