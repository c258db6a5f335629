/*
 * Declares the calls that create, configure and delete data servers. Creer needs the system name
 * alone and returns, through its out parameter, the number that the other calls take first; the
 * remaining properties are then set one call at a time. Listening, administration and public
 * addresses each have their own pair of calls, one for the address and one for the port, and ports
 * travel as text rather than as integers. Local addresses are the exception, passed as a whole
 * array in one call.
 */
#pragma once
// The data-server service: the only writer of the data-servers table's records (their states
// apart). Server numbers are article numbers of the data-servers table here (0: none) and
// travel as idents.

#include "platform/rtti/InterfaceInvocable.h"

#include <QString>
#include <cstdint>

namespace orv {

// clang-format off
#define ORV_METHODES_IServiceServeurDonnees(METHODE)                                                         \
    METHODE(ccStdCall, void, Creer, (const, QString, ANomSysteme), (out, uint32_t, ANumeroCree))                \
    METHODE(ccStdCall, void, ModifierNomSysteme, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, ANomSysteme)) \
    METHODE(ccStdCall, void, ModifierNomPublie, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, ANomPublie)) \
    METHODE(ccStdCall, void, ModifierNomBaseAssociee, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, ANomBase)) \
    METHODE(ccStdCall, void, ModifierAdresseIpEcoute, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, AAdresseIp)) \
    METHODE(ccStdCall, void, ModifierPortTcpEcoute, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, APort)) \
    METHODE(ccStdCall, void, ModifierAdresseIpEcouteAdmin, (valeur, uint32_t, ANumeroServeurDonnees),           \
            (const, QString, AAdresseIp))                                                                       \
    METHODE(ccStdCall, void, ModifierPortTcpEcouteAdmin, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, APort)) \
    METHODE(ccStdCall, void, ModifierAdressesIpLocales, (valeur, uint32_t, ANumeroServeurDonnees),              \
            (const_tableau, QString, AAdressesIp))                                                              \
    METHODE(ccStdCall, void, ModifierNomMachineLocale, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, ANomMachine)) \
    METHODE(ccStdCall, void, ModifierAdressePublique, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, AAdresse)) \
    METHODE(ccStdCall, void, ModifierPortTcpPublic, (valeur, uint32_t, ANumeroServeurDonnees), (const, QString, APort)) \
    METHODE(ccStdCall, void, SupprimerAssociationPosteHote, (valeur, uint32_t, ANumeroServeurDonnees))          \
    METHODE(ccStdCall, void, Supprimer, (valeur, uint32_t, ANumeroServeurDonnees))
// clang-format on
struct IServiceServeurDonnees : IInvokable
{
    // Methods are declared as METHODE rows in the list above, with their passing modes, and not as
    // members written in this body.
    ORV_INTERFACE_INVOCABLE(IServiceServeurDonnees, IInvokable, "{BDA51CA6-C2B0-4474-AC85-D051EC15A47E}")
};

// Pairs with the finalisation below, which withdraws the same type information.
void InitialiserUniteServiceUTI_ServeurDonnees();
void FinaliserUniteServiceUTI_ServeurDonnees();

} // namespace orv
