/*
 * Formats a system error code and its message into an exception returned by value, for the caller
 * to throw.
 */
#include "foundation/ExceptionSysteme.h"

#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"

#include <cerrno>

namespace orv {

Exception CreerExceptionSysteme(const QString& AFormat, int ACodeErreur)
{
    return Exception(Format(AFormat, {ACodeErreur, SysErrorMessage(ACodeErreur)}));
}

Exception CreerExceptionDerniereErreur(const QString& AFormat)
{
    // Call this straight after the failure: another library call in between may change errno.
    return CreerExceptionSysteme(AFormat, errno);
}

} // namespace orv
