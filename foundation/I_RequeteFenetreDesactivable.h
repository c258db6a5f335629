#pragma once
// A window that stays enabled while a synchronous send waits (the others are disabled): the
// endpoint asks the program's windows, the wait forms answer.

#include "platform/com/Interface.h"

namespace orv {

struct IRequeteFenetreDesactivable : IInterface
{
    static constexpr TGUID IID = "{8C0F68B9-CDDA-4BA3-A017-61BD96EA5913}"_guid;
    virtual bool RestePendantAttente() = 0;

protected:
    ~IRequeteFenetreDesactivable() = default;
};

} // namespace orv
