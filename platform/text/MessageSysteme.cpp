#include "platform/text/MessageSysteme.h"

#include <cstring>

namespace orv {

QString SysErrorMessage(int ACodeErreur)
{
    char tampon[256];
    // The GNU form answers the text, which may or may not be in the buffer.
    const char* texte = strerror_r(ACodeErreur, tampon, sizeof(tampon));
    return QString::fromLocal8Bit(texte);
}

} // namespace orv
