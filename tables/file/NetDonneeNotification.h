#pragma once
// The data item "NOTIFICATIONS": named by notification commands, it holds nothing in the file and
// replays each notification it receives through the invoker it was given when it was made.

#include "tables/file/NetDonnee.h"

namespace orv {

struct IInvocationViaProxy;

class TNetDonneeNotification : public TCustomNetDonnee
{
    ORV_CLASSE(TNetDonneeNotification, TCustomNetDonnee)
public:
    // AGestionnaire: the multi-invoker manager of the base's in-memory base at the time the item
    // is made; kept (counted) even when the base later gets another in-memory base.
    TNetDonneeNotification(TNetBase* ABase, const Ref<IInvocationViaProxy>& AGestionnaire);

    void LireEntete(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }
    void LireDonnee(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }
    void EcrireEntete(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }
    void EcrireDonnee(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }

    // A notification command (another command raises EInvalidCast) is invoked through the kept
    // manager; an exception of the call goes on to the caller.
    void ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur) override;

    static QString NomDonnee() { return QStringLiteral("NOTIFICATIONS"); }

private:
    Ref<IInvocationViaProxy> FGestionnaire;
};

} // namespace orv
