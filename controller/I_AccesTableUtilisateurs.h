#pragma once
// What the connected-user context reads of the user base: its users table. The base is asked
// at each use, since loading or replacing the base file makes new tables.

#include "platform/com/Interface.h"
#include "userbase/TableUTI_Utilisateur.h"

namespace orv {

struct IAccesTableUtilisateurs : IInterface
{
    static constexpr TGUID IID = "{0C1EDD50-028E-450A-A313-0303BD330C32}"_guid;

    // Nil while no base is in memory.
    virtual TXiUtilisateur* GetXiUtilisateur() = 0;

protected:
    ~IAccesTableUtilisateurs() = default;
};

} // namespace orv
