/*
 * Fills the shared table of menu commands with handlers that open the messaging windows or look
 * for an update, and empties it when the unit ends.
 */
#include "admin/messagerie/widgets/CommandesMenuMessagerie.h"

#include "admin/messagerie/widgets/FicheCourrierAssistance.h"
#include "admin/messagerie/widgets/FicheGestionProfilsMessagerie.h"
#include "admin/widgets/MenuFenetrePrincipale.h"
#include "foundation/I_InformationApplication.h"
#include "messaging/DemandeParametresInternet.h"
#include "messaging/MajAuto.h"

namespace orv {

void InitialiserUniteCommandesMenuMessagerie()
{
    // A reference, since the handlers must land in the shared table and not in a copy.
    TypeCommandesMenuExternes& commandes = CommandesMenuExternes();
    commandes.MessagerieElectronique = [](QWidget*) { (void)EditerParametresMessagerie(); };
    commandes.GererProfilsMessagerie = [](QWidget* AFenetre) { GererProfilsMessagerie(AFenetre, true); };
    commandes.Assistance = [](QWidget* AFenetre) { (void)PoserQuestionAssistance(AFenetre); };
    commandes.MettreAJour = [](QWidget*) {
        const Ref<IInformationApplication> info = GetInformationApplication();
        // Without application information, a default-built version is compared.
        return VerifierMiseAJour(info ? info->GetVersion() : TypeVersion());
    };
}

void FinaliserUniteCommandesMenuMessagerie()
{
    CommandesMenuExternes() = {};
}

} // namespace orv
