#pragma once
// What a reader of the user base's file lets change in the groups it reads from an older
// file: a program version may upgrade the rights of groups written before its own rights
// existed.

#include "foundation/Version.h"
#include "platform/com/Interface.h"

namespace orv {

struct IInfosNetBase;
struct TypeGroupeUtilisateurs;

// No GUID: held, never queried.
struct IInterventionsBaseUtilisateurs : IInterface
{
    // AContexte: the database being read, which tells the version of its file and that of the
    // program. AGroupe: the group just read, changed in place.
    // For a group of level GA_Admin.
    virtual void AdapterGroupeAdministrateurs(IInfosNetBase& AContexte, TypeGroupeUtilisateurs& AGroupe) = 0;
    // For any other group, read from a file older than the program.
    virtual void AdapterDroitsGroupe(IInfosNetBase& AContexte, TypeGroupeUtilisateurs& AGroupe) = 0;
    // Once a whole base is read, with the version of its file.
    virtual void ApresLectureBase(const TypeVersion& AVersion) = 0;

protected:
    ~IInterventionsBaseUtilisateurs() = default;
};

} // namespace orv
