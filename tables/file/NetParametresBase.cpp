/*
 * Routes each base-parameter command to the holder registered under the set name it carries; a set
 * must be registered before its commands arrive.
 */
#include "tables/file/NetParametresBase.h"

#include "tables/file/CommandeModificationParametreBase.h"

namespace orv {

TNetDonneeParametresBase::TNetDonneeParametresBase(TNetBase* ABase) : TCustomNetDonnee(ABase, NomDonnee()) {}

void TNetDonneeParametresBase::EnregistrerJeuParametres(const QString& ANomJeu,
                                                        const Ref<IDetenteurParametresBase>& ADetenteur)
{
    // Registering the same name again replaces the earlier holder.
    FJeux.insert(ANomJeu, ADetenteur);
}

void TNetDonneeParametresBase::ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    auto* commande = AsObjet<TCommandeModificationParametreBase>(ACommande);
    if (commande == nullptr)
        return;
    const auto jeu = FJeux.constFind(commande->GetNomJeu());
    // An unknown set name and a nil holder are both passed over, with AErreur left null.
    if (jeu != FJeux.cend() && *jeu)
        (*jeu)->AppliquerParametres(commande->GetValeur(), commande->GetParametres());
}

} // namespace orv
