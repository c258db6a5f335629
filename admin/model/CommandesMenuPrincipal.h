#pragma once
// The main menu's rules without a display: which service commands a menu opening enables, the
// refusal of the removals while the program itself runs as a service, and the access each
// command asks for before it runs.

#include "controller/ConfigAdminWindows.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace orv {

ORV_RESOURCESTRING(CommandesMenuPrincipal_RS_LanceParService, u"Lancé par un service système")
ORV_RESOURCESTRING(CommandesMenuPrincipal_RS_LanceManuellement, u"Lancé manuellement")
ORV_RESOURCESTRING(CommandesMenuPrincipal_RS_RefusSuppression_S,
                   u"Cette commande nécessite que %0:s ne soit pas démarré en tant que service système. Lancez %0:s "
                   u"à partir du menu Démarrer > Programmes > ... et réactivez la commande.")
ORV_RESOURCESTRING(CommandesMenuPrincipal_RS_SuppressionImpossible, u"Suppression de services système impossible")

// What the service manager tells, asked again at each menu opening: the state of the program's
// own service (0: not installed) and whether any service of the product is installed.
struct TypeServicesSystemeMenu
{
    std::function<uint32_t()> EtatServiceProduit;
    std::function<bool()> IlExisteUnServiceProduit;
};

struct TypeCommandesServicesMenu
{
    QString LibelleEtat;
    bool Creer = false;
    bool Supprimer = false;
    bool SupprimerTous = false;
};

// ASupprimerTousVisible: whether the command removing every service of the product shows at all.
TypeCommandesServicesMenu CommandesServicesMenu(bool ALanceParService, bool ASupprimerTousVisible,
                                                const TypeServicesSystemeMenu& AServices);

// The message of a removal asked while the program runs as a service (it would remove itself
// from under its own feet), or nothing when it may go on.
std::optional<QString> RefusSuppressionService(bool ALanceParService, const QString& ANomProduit);

// What a command asks before it runs: nothing, an unlocked session, or the supervisor's login.
enum class TypeAccesCommande : uint8_t { AC_Aucun, AC_SessionOuverte, AC_Administrateur, AC_SuperUtilisateur };

// By the command's object name; an unknown name asks for the supervisor rather than nothing.
TypeAccesCommande AccesCommandeMenu(const QString& ACommande);

// Whether a command of that access may run, asking through AVerifier (the window's access check,
// with its AAdministrateur and AReafficher arguments) when it must. An open session is asked
// for only while the screens are locked, and then as an administrator; every guarded command
// asks for the super user and shows the current display again after a login.
bool AccesCommandeAccorde(TypeAccesCommande AAcces, bool AVerrouille,
                          const std::function<bool(bool AAdministrateur, bool AReafficher)>& AVerifier);

// What a service command does: the refusal to show as an error, or the tool's request.
struct TypeIssueCommandeService
{
    std::optional<QString> Refus;
    TypeParamConfigAdminWindows Requete;
};

// The criterion of the command removing every service of the product.
inline constexpr char16_t CritereServicesProduit[] = u"OV";

// For CmdEnregistrerLeService, CmdDesEnregistrerLeService and CmdDesEnregistrerLesServices;
// nothing for any other command. AParametres (the service's own parameters) may be nil, when the
// two commands about the program's own service say the tool cannot be had rather than hand it an
// empty service.
std::optional<TypeIssueCommandeService> CommandeServiceMenu(const QString& ACommande, bool ALanceParService,
                                                            IParametresServicesNT* AParametres,
                                                            const QString& ANomApplication, const QString& ANomProduit);

} // namespace orv
