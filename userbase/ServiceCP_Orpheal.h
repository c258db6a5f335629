#pragma once
// The online-account service: the only writer of the online-account table. Account numbers are
// article numbers of that table here (0: none) and travel as idents. The modifications answer
// nil: a failure is always an exception.

#include "foundation/MotDePasseChiffre.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/Resultat.h"

#include <QString>
#include <cstdint>

namespace orv {

// clang-format off
#define ORV_METHODES_IServiceOrpheal(METHODE)                                                                 \
    METHODE(ccStdCall, void, Creer, (const, QString, AEmail), (const, TypeMotDePasseChiffre, AMotDePasse),        \
            (out, uint32_t, ANumeroCree))                                                                        \
    METHODE(ccStdCall, Ref<IResultat>, ModifierSurSuccesCreation, (valeur, uint32_t, ANumeroOrpheal),            \
            (const, QString, AGuid))                                                                             \
    METHODE(ccStdCall, Ref<IResultat>, ModifierSurEchecCreation, (valeur, uint32_t, ANumeroOrpheal),             \
            (const, QString, AErreur))                                                                           \
    METHODE(ccStdCall, Ref<IResultat>, ModifierEmail, (valeur, uint32_t, ANumeroOrpheal), (const, QString, AEmail)) \
    METHODE(ccStdCall, Ref<IResultat>, ModifierMotDePasse, (valeur, uint32_t, ANumeroOrpheal),                   \
            (const, TypeMotDePasseChiffre, AMotDePasse))
// clang-format on
struct IServiceOrpheal : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceOrpheal, IInvokable, "{F22501D4-FC89-4685-B4D1-AE613E5A7BC7}")
};

void InitialiserUniteServiceCP_Orpheal();
void FinaliserUniteServiceCP_Orpheal();

} // namespace orv
