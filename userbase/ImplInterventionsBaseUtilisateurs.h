#pragma once
// The interventions that change nothing: the ground of those a program brings.

#include "foundation/ObjetInterfacable.h"
#include "userbase/I_InterventionsBaseUtilisateurs.h"

namespace orv {

class TBaseXiUTI;

class TInterventionsBaseUtilisateurs : public TObjetInterfacable, public IInterventionsBaseUtilisateurs
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    // ABase: the user base being read; borrowed.
    explicit TInterventionsBaseUtilisateurs(TBaseXiUTI* ABase) : FBase(ABase) {}

    void AdapterGroupeAdministrateurs(IInfosNetBase& AContexte, TypeGroupeUtilisateurs& AGroupe) override;
    void AdapterDroitsGroupe(IInfosNetBase& AContexte, TypeGroupeUtilisateurs& AGroupe) override;
    void ApresLectureBase(const TypeVersion& AVersion) override;

    TBaseXiUTI* Base() const { return FBase; }

private:
    TBaseXiUTI* FBase;
};

} // namespace orv
