// Reads an order out of arbitrary bytes as a receiver does, through the classes it allows
// (the exception order and the notification command), then runs what was read.
//
// Input: one mode byte (bit 0: answer mode, otherwise request mode), then the order's bytes.
// Every failure must be one of the system's exceptions; a crash, a leak or a sanitizer report
// is a finding.

#include "network/FabriqueOrdresReseau.h"
#include "network/OrdreReseau.h"
#include "platform/Unites.h"
#include "serialisation/BinaryFormatter.h"

#include <cstdint>

using namespace orv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitialiserUnites();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    static TFabriqueOrdresReseau* fabrique = [] {
        auto* f = new TFabriqueOrdresReseau();
        f->Autoriser(TOrdreDeclencherException::Classe());
        f->Autoriser(TNotificationsReseau::Classe());
        return f;
    }();
    const TypeClasseFormatSerialisation format = (AData[0] & 1) ? TFSModeReponse::Classe() : TFSModeRequete::Classe();
    TMemoryStream flux(QByteArray(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1)));
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    try {
        TObjetPossede<TOrdreReseau> ordre = fabrique->LireOrdre(formateur.get(), format, 0, 0);
        if (ordre) {
            Ref<IResultat> reponse;
            ordre->ExecuterLocalement(reponse);
        }
    } catch (const Exception&) {
        // The readers' own errors, and the exception an exception order carries.
    }
    return 0;
}
