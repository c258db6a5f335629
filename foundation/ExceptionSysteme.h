#pragma once
// Exceptions about failed system calls: the format receives the error code (%0) and the
// system's text for it (%1), as in "(0x%0:.8x) : %1:s". The exception is built, not raised.

#include "platform/rtl/Exceptions.h"

namespace orv {

Exception CreerExceptionSysteme(const QString& AFormat, int ACodeErreur);
// The same with the calling thread's last error (errno).
Exception CreerExceptionDerniereErreur(const QString& AFormat);

} // namespace orv
