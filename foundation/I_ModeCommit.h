#pragma once
// The commit mode that the database layer asks before journaling: while the registered mode
// answers True, nothing is journaled.

#include "platform/com/Interface.h"

namespace orv {

struct IModeCommit : IInterface
{
    static constexpr TGUID IID = "{1AA6C10B-46CB-48C3-9999-09DF1B9ED3DB}"_guid;
    virtual bool CommitDesactive() = 0;

protected:
    ~IModeCommit() = default;
};

} // namespace orv
