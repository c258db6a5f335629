/*
 * Replays each notification command through the manager kept since construction; the item itself
 * reports no error through AErreur.
 */
#include "tables/file/NetDonneeNotification.h"

#include "tables/file/CommandeNotification.h"

namespace orv {

TNetDonneeNotification::TNetDonneeNotification(TNetBase* ABase, const Ref<IInvocationViaProxy>& AGestionnaire)
    : TCustomNetDonnee(ABase, NomDonnee()), FGestionnaire(AGestionnaire)
{}

void TNetDonneeNotification::ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    auto* commande = AsObjet<TCommandeNotification>(ACommande);
    // An item made without a manager ignores the command, leaving AErreur null.
    if (commande != nullptr && FGestionnaire)
        commande->ExecuterNotification(FGestionnaire.get());
}

} // namespace orv
