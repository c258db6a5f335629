#pragma once
// The work session of a database: started by the first change made through a table item,
// ended by the database; each move is told to the handlers registered with the database's
// invoker manager.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtti/Methode.h"
#include "tables/file/I_NetBase.h"

namespace orv {

class TGestionnaireInvocateursMultiples;

struct ISessionDeTravail : IInterface
{
    static constexpr TGUID IID = "{ABDCEADC-0EEF-4706-AD17-CE837023DE36}"_guid;
    virtual void Terminer() = 0;
    virtual void Demarrer() = 0;
    virtual bool EstDemarree() = 0;

protected:
    ~ISessionDeTravail() = default;
};

using TSessionDeTravailChangeEvent = TMethode<void(ISessionDeTravail*)>;
ORV_NOM_TYPE(TSessionDeTravailChangeEvent, "TSessionDeTravailChangeEvent")

class TNetSessionDeTravail : public TObjetInterfacable, public ISessionDeTravail
{
    ORV_CLASSE(TNetSessionDeTravail, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ISessionDeTravail)
public:
    // AGestionnaire: the database's, not owned. The Integer is not used.
    TNetSessionDeTravail(TGestionnaireInvocateursMultiples* AGestionnaire, int32_t, IControleBase* AControle);
    ~TNetSessionDeTravail() override;

    // Starts when not started and PeutDemarrer allows it.
    void Demarrer() override;
    void Terminer() override;
    bool EstDemarree() override { return FDemarree; }

protected:
    // False here: a plain work session never starts.
    virtual bool PeutDemarrer() { return false; }

private:
    void Notifier();

    TGestionnaireInvocateursMultiples* FGestionnaire;
    bool FDemarree = false;
    Ref<IControleBase> FControle;
};

} // namespace orv
