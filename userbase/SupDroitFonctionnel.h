#pragma once
// The rights upgrade of this program: a group read from an older file gets the rights that
// came after its file's version, as each older version meant them.

#include "userbase/ImplInterventionsBaseUtilisateurs.h"

namespace orv {

class TInterventionsBaseUtilisateursOV : public TInterventionsBaseUtilisateurs
{
public:
    using TInterventionsBaseUtilisateurs::TInterventionsBaseUtilisateurs;

    // Only the rights of the first kind of business client change; they are stored back as 32
    // bytes. Raises nothing.
    void AdapterDroitsGroupe(IInfosNetBase& AContexte, TypeGroupeUtilisateurs& AGroupe) override;
};

} // namespace orv
