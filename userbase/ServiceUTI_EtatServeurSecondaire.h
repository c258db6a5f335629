#pragma once
// The secondary-server state service: how a secondary server, or the controller on its behalf,
// reports that it is launched, and how the controller puts it in service or marks it stopped.
// Server numbers are article numbers of the secondary-servers table here and travel as idents.

#include "platform/rtti/InterfaceInvocable.h"

#include <QString>
#include <cstdint>

namespace orv {

// clang-format off
#define ORV_METHODES_IServiceEtatServeurSecondaire(METHODE)                                                  \
    METHODE(ccStdCall, void, ServeurSecondaireArrete, (valeur, uint32_t, ANumeroServeurSecondaire), (valeur, int32_t, AIdentConnexion)) \
    METHODE(ccStdCall, void, ServeurSecondaireLance, (valeur, uint32_t, ANumeroServeurSecondaire), (valeur, int32_t, AIdentConnexion), \
            (const, QString, ANomPosteHote))                                                                    \
    METHODE(ccStdCall, void, ServeurSecondaireEnService, (valeur, uint32_t, ANumeroServeurSecondaire), (valeur, int32_t, AIdentConnexion))
// clang-format on
struct IServiceEtatServeurSecondaire : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceEtatServeurSecondaire, IInvokable, "{FC3718F3-0C7E-4854-B3D4-CA89040759F8}")
};

void InitialiserUniteServiceUTI_EtatServeurSecondaire();
void FinaliserUniteServiceUTI_EtatServeurSecondaire();

} // namespace orv
