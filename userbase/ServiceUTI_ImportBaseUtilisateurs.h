#pragma once
// The import service: merges a whole user base, received as a stream in the user-base file's
// format, into this program's one. A caller wanting a dry run calls it under a simulated
// transaction. Its answer is always nil; the outcome is the four counters.

#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/FluxSerialisable.h"
#include "serialisation/Resultat.h"

#include <cstdint>

namespace orv {

// clang-format off
#define ORV_METHODES_IServiceImportBaseUtilisateurs(METHODE)                                                  \
    METHODE(ccStdCall, Ref<IResultat>, RecupererDonnees, (valeur, TFluxSerialisable*, AFluxBaseUtilisateurs),  \
            (valeur, bool, ACreer), (valeur, bool, AMettreAJour), (out, uint32_t, ANbGroupesUtilisateursCrees), \
            (out, uint32_t, ANbGroupesUtilisateursModifies), (out, uint32_t, ANbUtilisateursCrees),              \
            (out, uint32_t, ANbUtilisateursModifies))
// clang-format on
struct IServiceImportBaseUtilisateurs : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceImportBaseUtilisateurs, IInvokable, "{03638431-D4AB-4983-9913-2CD19A3CC7D0}")
};

void InitialiserUniteServiceUTI_ImportBaseUtilisateurs();
void FinaliserUniteServiceUTI_ImportBaseUtilisateurs();

} // namespace orv
