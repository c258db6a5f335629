#pragma once
// Calls on a notification interface turned into notification commands of a database: a generic
// proxy given this invoker makes, of each call, a command of the data item "NOTIFICATIONS"
// carrying the service, the method and the request bytes, which joins the open transaction of
// the database (or is committed at once) and so reaches the clients with its other commands.
// Nothing comes back: the out-values of such a call stay as the caller left them.

#include "platform/rtl/ResourceString.h"
#include "tables/file/I_ProxyServiceInvocable.h"
#include "tables/file/NetBaseTrans.h"

namespace orv {

ORV_RESOURCESTRING(NetInvocateurNotifications_RS_SansDonneeNotifications_S,
                   u"La base %s n'a pas de donnée NOTIFICATIONS")

class TNetInvocateurNotifications : public TObjetInterfacable, public IInvocateurService
{
    ORV_CLASSE(TNetInvocateurNotifications, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInvocateurService)
public:
    // ABase is not owned and must outlive the invoker. Freed at its last reference.
    TNetInvocateurNotifications(TNetBaseTrans* ABase, int32_t ATypesClient);

    void Invoquer(const TGUID& AGuidService, int32_t AIndiceMethode, const TByteDynArray& AParametres,
                  int32_t AAutorisationsSpeciales, bool AAsynchronePossible, TByteDynArray& AResultat) override;
    // The database's.
    void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) override;
    int32_t GetTypesClient() const { return FTypesClient; }

private:
    TNetBaseTrans* FBase;
    int32_t FTypesClient;
};

} // namespace orv
