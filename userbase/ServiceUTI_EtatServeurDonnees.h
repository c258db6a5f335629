#pragma once
// The data-server state service: how a running data server reports that it is launched, then
// in service, and how the controller marks it stopped. Server numbers are article numbers of the
// data-servers table here and travel as idents.

#include "platform/rtti/InterfaceInvocable.h"

#include <QString>
#include <cstdint>

namespace orv {

// The connection number with which the controller reports a server's state on its own behalf;
// no network connection has it.
inline constexpr int32_t IdentConnexionControleur = 2147483647;

// clang-format off
#define ORV_METHODES_IServiceEtatServeurDonnees(METHODE)                                                     \
    METHODE(ccStdCall, void, ServeurDonneesArrete, (valeur, uint32_t, ANumeroServeurDonnees), (valeur, int32_t, AIdentConnexion)) \
    METHODE(ccStdCall, void, ServeurDonneesLance, (valeur, uint32_t, ANumeroServeurDonnees), (valeur, int32_t, AIdentConnexion), \
            (const, QString, ANomPosteHote))                                                                    \
    METHODE(ccStdCall, void, ServeurDonneesEnService, (valeur, uint32_t, ANumeroServeurDonnees), (valeur, int32_t, AIdentConnexion))
// clang-format on
struct IServiceEtatServeurDonnees : IInvokable
{
    ORV_INTERFACE_INVOCABLE(IServiceEtatServeurDonnees, IInvokable, "{A3D81DBA-1D83-4D69-9125-967F96BBC9F6}")
};

void InitialiserUniteServiceUTI_EtatServeurDonnees();
void FinaliserUniteServiceUTI_EtatServeurDonnees();

} // namespace orv
