#pragma once
// The manager of the running user base, registered in the extension registry under this
// interface's GUID: every component reaches the base and its tables through it.

#include "platform/com/Interface.h"

namespace orv {

class TBaseXiUTI;

struct IGestionBaseUtilisateurs : IInterface
{
    static constexpr TGUID IID = "{56456DC1-F35D-45B6-9B82-E6DA9D29EDFE}"_guid;

    // Nil until the manager has created its bases.
    virtual TBaseXiUTI* GetBaseXiUTI() = 0;

protected:
    ~IGestionBaseUtilisateurs() = default;
};

} // namespace orv
