/*
 * Declares the service's calls as data: one macro lists each method with its calling convention,
 * result, name and parameters, and each parameter with its passing mode, type and name. The
 * interface struct spells out no method itself and relies on that list, so a signature is changed
 * in the macro. Creer hands back the new server's number through its out parameter, and the other
 * methods take such a number first. It receives only the data server, kind, published name and
 * root; addresses, ports, machine name, URL and encryption flag are given by later calls. No
 * method returns a status to test.
 */
#pragma once
// The secondary-server service: the only writer of the secondary-servers table's records (their
// states apart). Server numbers are article numbers of their tables here (0: none) and travel as
// idents.

#include "platform/rtti/InterfaceInvocable.h"
#include "userbase/Types_BaseUtilisateurs.h"

#include <QString>
#include <cstdint>

namespace orv {

// clang-format off
#define ORV_METHODES_IServiceServeurSecondaire(METHODE)                                                      \
    METHODE(ccStdCall, void, Creer, (valeur, uint32_t, ANumeroServeurDonnees), (valeur, TypeGenreServeurSecondaire, AGenre), \
            (const, QString, ANomPublie), (const, QString, ARacine), (out, uint32_t, ANumeroCree))              \
    METHODE(ccStdCall, void, ModifierNomPublie, (valeur, uint32_t, ANumeroServeurSecondaire), (const, QString, ANomPublie)) \
    METHODE(ccStdCall, void, ModifierAdresseIpEcouteDonnees, (valeur, uint32_t, ANumeroServeurSecondaire),      \
            (const, QString, AAdresseIp))                                                                       \
    METHODE(ccStdCall, void, ModifierPortTcpEcouteDonnees, (valeur, uint32_t, ANumeroServeurSecondaire), (const, QString, APort)) \
    METHODE(ccStdCall, void, ModifierAdresseIpEcouteAdminDonnees, (valeur, uint32_t, ANumeroServeurSecondaire), \
            (const, QString, AAdresseIp))                                                                       \
    METHODE(ccStdCall, void, ModifierPortTcpEcouteAdminDonnees, (valeur, uint32_t, ANumeroServeurSecondaire),   \
            (const, QString, APort))                                                                            \
    METHODE(ccStdCall, void, ModifierChiffre, (valeur, uint32_t, ANumeroServeurSecondaire), (valeur, bool, AChiffre)) \
    METHODE(ccStdCall, void, ModifierRacine, (valeur, uint32_t, ANumeroServeurSecondaire), (const, QString, ARacine)) \
    METHODE(ccStdCall, void, ModifierAdressesIpLocalesDonnees, (valeur, uint32_t, ANumeroServeurSecondaire),    \
            (const_tableau, QString, AAdressesIp))                                                              \
    METHODE(ccStdCall, void, ModifierNomMachineLocaleDonnees, (valeur, uint32_t, ANumeroServeurSecondaire),     \
            (const, QString, ANomMachine))                                                                      \
    METHODE(ccStdCall, void, ModifierUrlPubliqueDonnees, (valeur, uint32_t, ANumeroServeurSecondaire), (const, QString, AUrl)) \
    METHODE(ccStdCall, void, ModifierPortTcpPublicDonnees, (valeur, uint32_t, ANumeroServeurSecondaire), (const, QString, APort)) \
    METHODE(ccStdCall, void, SupprimerAssociationPosteHote, (valeur, uint32_t, ANumeroServeurSecondaire))       \
    METHODE(ccStdCall, void, Supprimer, (valeur, uint32_t, ANumeroServeurSecondaire))
// clang-format on
struct IServiceServeurSecondaire : IInvokable
{
    // The interface's name also ends the name of the method list above,
    // ORV_METHODES_IServiceServeurSecondaire, so the two must be renamed together. The GUID
    // identifies this interface and must not be reused for another.
    ORV_INTERFACE_INVOCABLE(IServiceServeurSecondaire, IInvokable, "{F8ACB6FC-5761-41FD-ABA9-C9E725C5EE16}")
};

// Registers the reference type, Ref<IServiceServeurSecondaire>, not the bare struct.
void InitialiserUniteServiceUTI_ServeurSecondaire();
// Undoes the registration, with the same type information as key.
void FinaliserUniteServiceUTI_ServeurSecondaire();

} // namespace orv
