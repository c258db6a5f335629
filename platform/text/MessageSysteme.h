#pragma once
// The operating system's text for an error code (errno), as messages about failed system
// calls quote it.

#include <QString>

namespace orv {

QString SysErrorMessage(int ACodeErreur);

} // namespace orv
