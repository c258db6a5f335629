/*
 * Fills 16 bytes from the kernel's random source, stamps the version and variant bits over them,
 * and hands the GUID out as a value or as text. Both text forms call CreateTGUID afresh, so each
 * call describes a new GUID.
 */
#include "foundation/KXFactoryGUID.h"

#include "foundation/Hexa.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/MessageSysteme.h"

#include <cerrno>
#include <sys/random.h>

namespace orv {

TGUID TKXFactoryGUID::CreateTGUID()
{
    uint8_t octets[16];
    size_t lus = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes at lus until all 16 are filled.
    while (lus < sizeof(octets)) {
        const ssize_t n = ::getrandom(octets + lus, sizeof(octets) - lus, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since building the message may change errno.
            const int code = errno;
            throw EOSError(SysErrorMessage(code), code);
        }
        lus += size_t(n);
    }
    TGUID guid = GUIDDepuisOctets(octets);
    // A random GUID of version 4 and the standard variant.
    guid.D3 = uint16_t((guid.D3 & 0x0FFF) | 0x4000);
    guid.D4[0] = uint8_t((guid.D4[0] & 0x3F) | 0x80);
    return guid;
}

QString TKXFactoryGUID::CreateGUID()
{
    return GUIDToString(CreateTGUID());
}

QString TKXFactoryGUID::CreateGUIDHexa()
{
    const auto octets = GUIDVersOctets(CreateTGUID());
    return OctetsVersHexa(octets.data(), int(octets.size()));
}

} // namespace orv
