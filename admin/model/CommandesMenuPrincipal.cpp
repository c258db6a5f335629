/*
 * Turns plain inputs (a command's name, the service state, the lock state) into menu decisions,
 * keeping no state between calls. AccesCommandeMenu gives the level that AccesCommandeAccorde then
 * checks through the caller's callback. CommandeServiceMenu does not check access itself: it only
 * picks a refusal or builds the tool's request, so the access check has to come before it.
 */
#include "admin/model/CommandesMenuPrincipal.h"

#include "platform/text/Format.h"

#include <array>
#include <utility>

namespace orv {

TypeCommandesServicesMenu CommandesServicesMenu(bool ALanceParService, bool ASupprimerTousVisible,
                                                const TypeServicesSystemeMenu& AServices)
{
    TypeCommandesServicesMenu commandes;
    commandes.LibelleEtat =
        ALanceParService ? CommandesMenuPrincipal_RS_LanceParService() : CommandesMenuPrincipal_RS_LanceManuellement();
    // A manager that cannot be asked reads as "not installed": creating is then offered, and the
    // tool says what stands in the way.
    const uint32_t etat = AServices.EtatServiceProduit ? AServices.EtatServiceProduit() : 0;
    commandes.Creer = etat == 0;
    commandes.Supprimer = etat != 0;
    // Independent of etat: other services of the product may remain when this one is absent. The
    // manager is queried only if the command is visible and the callback is set.
    commandes.SupprimerTous =
        ASupprimerTousVisible && AServices.IlExisteUnServiceProduit && AServices.IlExisteUnServiceProduit();
    return commandes;
}

std::optional<QString> RefusSuppressionService(bool ALanceParService, const QString& ANomProduit)
{
    if (!ALanceParService)
        return std::nullopt;
    // The single argument fills both %0:s places of the message.
    return Format(CommandesMenuPrincipal_RS_RefusSuppression_S(), {ANomProduit});
}

TypeAccesCommande AccesCommandeMenu(const QString& ACommande)
{
    using A = TypeAccesCommande;
    // The password dialog changes a user's secret: never from a locked screen. The table viewer
    // and the built-in tests reach the whole base: the supervisor's alone.
    static const std::array<std::pair<const char16_t*, A>, 19> table{{
        {u"CmdQuitter", A::AC_Aucun},
        {u"CmdModifierMotDePasse", A::AC_SessionOuverte},
        {u"CmdMessagerieElectronique", A::AC_Aucun},
        {u"CmdMessagerieElectroniqueSav", A::AC_Aucun},
        {u"CmdGererProfilsMessagerie", A::AC_Administrateur},
        {u"CmdAssistance", A::AC_Aucun},
        {u"CmdMAJOV", A::AC_Administrateur},
        {u"CmdActiverDesactiverMAJAuto", A::AC_Administrateur},
        {u"CmdAfficherJournalEvenements", A::AC_Aucun},
        {u"CmdConfigurationAdminWindows", A::AC_Aucun},
        {u"CmdExplorerRepertoireStockage", A::AC_Aucun},
        {u"CmdConsulterGuidePratique", A::AC_Aucun},
        {u"CmdApropos", A::AC_Aucun},
        {u"CmdDebugOptions", A::AC_Aucun},
        {u"CmdTestServiceBaseUTI", A::AC_SuperUtilisateur},
        {u"CmdParcourirBaseProfils", A::AC_SuperUtilisateur},
        {u"CmdEnregistrerLeService", A::AC_Aucun},
        {u"CmdDesEnregistrerLeService", A::AC_Aucun},
        {u"CmdDesEnregistrerLesServices", A::AC_Aucun},
    }};
    // The match is exact, case included: "cmdquitter" falls through to the supervisor's level.
    // Keep the array's size equal to its entries, since a spare slot would hold a null name, which
    // equals an empty command and grants AC_Aucun.
    for (const auto& [nom, acces] : table)
        if (ACommande == QStringView(nom))
            return acces;
    return A::AC_SuperUtilisateur;
}

bool AccesCommandeAccorde(TypeAccesCommande AAcces, bool AVerrouille,
                          const std::function<bool(bool AAdministrateur, bool AReafficher)>& AVerifier)
{
    switch (AAcces) {
    case TypeAccesCommande::AC_Aucun: return true;
    // An unlocked session passes without calling AVerifier; a locked one with no AVerifier is
    // refused.
    case TypeAccesCommande::AC_SessionOuverte: return !AVerrouille || (AVerifier && AVerifier(false, false));
    case TypeAccesCommande::AC_Administrateur:
    case TypeAccesCommande::AC_SuperUtilisateur: break;
    }
    // Both guarded levels end in this same check, and an empty AVerifier refuses.
    return AVerifier && AVerifier(true, true);
}

std::optional<TypeIssueCommandeService> CommandeServiceMenu(const QString& ACommande, bool ALanceParService,
                                                            IParametresServicesNT* AParametres,
                                                            const QString& ANomApplication, const QString& ANomProduit)
{
    const bool creer = ACommande == u"CmdEnregistrerLeService";
    const bool supprimer = ACommande == u"CmdDesEnregistrerLeService";
    const bool supprimerTous = ACommande == u"CmdDesEnregistrerLesServices";
    if (!creer && !supprimer && !supprimerTous)
        return std::nullopt;
    TypeIssueCommandeService issue;
    // Tested before AParametres, so a removal asked under a running service gets this refusal even
    // when the parameters are nil.
    if (supprimer || supprimerTous) {
        issue.Refus = RefusSuppressionService(ALanceParService, ANomProduit);
        if (issue.Refus)
            return issue;
    }
    // Works from the criterion alone, so it must return before the nil test below.
    if (supprimerTous) {
        issue.Requete = ParamSuppressionServicesWindowsTramontis(QString::fromUtf16(CritereServicesProduit));
        return issue;
    }
    if (AParametres == nullptr) {
        issue.Refus = ConfigAdminWindows_RS_OutilIndisponible();
        return issue;
    }
    // Only creer or supprimer can be true here, and AParametres is known to be non-nil.
    issue.Requete = creer ? ParamCreationServiceWindows(*AParametres, ANomApplication, false)
                          : ParamSuppressionServiceWindows(*AParametres, ANomApplication, false);
    return issue;
}

} // namespace orv
