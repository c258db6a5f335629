/*
 * Wraps the service GUID, method index and parameter bytes of a call in a command on the
 * database's notification data item, then hands that command to the database to serialise and
 * transmit.
 */
#include "network/NetInvocateurNotifications.h"

#include "platform/text/Format.h"
#include "tables/file/CommandeNotification.h"
#include "tables/file/NetDonneeNotification.h"

namespace orv {

TNetInvocateurNotifications::TNetInvocateurNotifications(TNetBaseTrans* ABase, int32_t ATypesClient)
    : TObjetInterfacable(true), FBase(ABase), FTypesClient(ATypesClient)
{}

void TNetInvocateurNotifications::Invoquer(const TGUID& AGuidService, int32_t AIndiceMethode,
                                           const TByteDynArray& AParametres, int32_t, bool, TByteDynArray&)
{
    if (FBase == nullptr)
        throw EInvalidPointer();
    TCustomNetDonnee* donnee = FBase->GetNetDonneeParNom(TNetDonneeNotification::NomDonnee());
    // Looked up at each call, so a database without the item makes the call raise, not the
    // constructor.
    if (donnee == nullptr)
        throw Exception(Format(NetInvocateurNotifications_RS_SansDonneeNotifications_S(), {FBase->GetNomFichier()}));
    // Ownership stays in this scope: the command is freed on return, and also if transmitting it
    // raises.
    TObjetPossede<TCommandeNotification> commande(
        Creer<TCommandeNotification>(donnee, AGuidService, AIndiceMethode, AParametres));
    FBase->SerialiserEtTransmettre(commande.get(), false);
}

void TNetInvocateurNotifications::GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte)
{
    // Without a database the caller gets an empty reference, where Invoquer raises.
    AContexte = FBase ? FBase->GetContexteSerialisation() : Ref<IContexteSerialisation>();
}

} // namespace orv
