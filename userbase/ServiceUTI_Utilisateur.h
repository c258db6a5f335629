/*
 * Describes the calls that create, change and delete users as one macro list, from which the
 * interface struct takes its methods. Creer returns the new user's number through its out
 * parameter; the calls that follow name the user by it. Creation takes title, names, login and
 * kind but no password, so the password, e-mail, telephones and external identifiers need calls of
 * their own. Login and password have their own encrypted types in the signatures, not QString. No
 * method returns a status.
 */
#pragma once
// The user service: the only writer of the users table. Every user number is an article
// number of the users table here (0: none) and travels as the user's ident.

#include "foundation/MotDePasseChiffre.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "userbase/Type_GenreUtilisateur.h"

#include <QString>
#include <cstdint>

namespace orv {

// clang-format off
#define ORV_METHODES_IServiceUtilisateur(METHODE)                                                            \
    METHODE(ccStdCall, void, Creer, (const, QString, ACivilite), (const, QString, ANom), (const, QString, APrenom), \
            (const, TypeLoginChiffre, ALogin), (valeur, TypeGenreUtilisateur, AGenre), (out, uint32_t, ANumeroCree)) \
    METHODE(ccStdCall, void, ModifierCivilite, (valeur, uint32_t, ANumeroUtilisateur), (const, QString, ACivilite)) \
    METHODE(ccStdCall, void, ModifierNom, (valeur, uint32_t, ANumeroUtilisateur), (const, QString, ANom))          \
    METHODE(ccStdCall, void, ModifierPrenom, (valeur, uint32_t, ANumeroUtilisateur), (const, QString, APrenom))    \
    METHODE(ccStdCall, void, ModifierLogin, (valeur, uint32_t, ANumeroUtilisateur), (const, TypeLoginChiffre, ALogin)) \
    METHODE(ccStdCall, void, ModifierMotDePasse, (valeur, uint32_t, ANumeroUtilisateur),                         \
            (const, TypeMotDePasseChiffre, AMotDePasse))                                                          \
    METHODE(ccStdCall, void, ModifierAdminPotentiel, (valeur, uint32_t, ANumeroUtilisateur), (valeur, bool, AAdminPotentiel)) \
    METHODE(ccStdCall, void, ModifierMDPModifiable, (valeur, uint32_t, ANumeroUtilisateur), (valeur, bool, AMDPModifiable)) \
    METHODE(ccStdCall, void, ModifierEmail, (valeur, uint32_t, ANumeroUtilisateur), (const, QString, AEmail))      \
    METHODE(ccStdCall, void, ModifierTelephonePortable, (valeur, uint32_t, ANumeroUtilisateur),                  \
            (const, QString, ATelPortable))                                                                       \
    METHODE(ccStdCall, void, ModifierTelephoneFixe, (valeur, uint32_t, ANumeroUtilisateur), (const, QString, ATelFixe)) \
    METHODE(ccStdCall, void, ModifierIdentifiantLDAP, (valeur, uint32_t, ANumeroUtilisateur),                    \
            (const, QString, AIdentifiantLDAP))                                                                   \
    METHODE(ccStdCall, void, ModifierIdentifiantCAS, (valeur, uint32_t, ANumeroUtilisateur),                     \
            (const, QString, AIdentifiantCAS))                                                                    \
    METHODE(ccStdCall, void, EffacerIdentifiantCASTableau, (const_tableau, uint32_t, ATableauUtilisateurs))       \
    METHODE(ccStdCall, void, CreerOrphealUtilisateur, (valeur, uint32_t, ANumeroUtilisateur), (const, QString, AEmail), \
            (const, TypeMotDePasseChiffre, AMotDePasse))                                                          \
    METHODE(ccStdCall, void, Supprimer, (valeur, uint32_t, ANumeroUtilisateur))
// clang-format on
struct IServiceUtilisateur : IInvokable
{
    // The struct holds no hand-written method: a new call is added to
    // ORV_METHODES_IServiceUtilisateur, whose suffix must stay equal to the interface's name. Most
    // calls there change one user; EffacerIdentifiantCASTableau instead takes an array of user
    // numbers, so one call can cover many users. The GUID identifies the interface and must differ
    // from IID_IServiceOrpheal below, which names another service.
    ORV_INTERFACE_INVOCABLE(IServiceUtilisateur, IInvokable, "{962FC43B-DBEB-4C81-901F-C9CC16B65FCD}")
};

// The online-account service's GUID, by which the user service finds it in the base's list.
inline constexpr TGUID IID_IServiceOrpheal = "{F22501D4-FC89-4685-B4D1-AE613E5A7BC7}"_guid;

// Puts Ref<IServiceUtilisateur> in the registry of invocable interfaces.
void InitialiserUniteServiceUTI_Utilisateur();
// Takes the same reference type out again, so it belongs after the last use of the registered
// interface.
void FinaliserUniteServiceUTI_Utilisateur();

} // namespace orv
