#pragma once
// New GUIDs from the system's random source, as a value, in registry form and in hexadecimal.

#include "platform/com/Guid.h"
#include "platform/rtl/Object.h"

#include <QString>

namespace orv {

class TKXFactoryGUID : public TObject
{
public:
    // A new random GUID; raises EOSError when the system gives no random bytes.
    static TGUID CreateTGUID();
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
    static QString CreateGUID();
    // The 16 bytes in memory order as 32 upper-case hexadecimal digits.
    static QString CreateGUIDHexa();
};

} // namespace orv
