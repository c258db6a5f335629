/*
 * Hands a failed condition to a process-wide handler kept in one atomic pointer, which can be read
 * and swapped from any thread. The standard handler throws, so execution continues past the failed
 * condition only if a replacement handler returns.
 */
#include "platform/rtl/Assertions.h"

#include "platform/text/Format.h"

#include <atomic>

namespace orv {

namespace {
std::atomic<TypeAssertErrorProc> GAssertErrorProc{&GestionAssertionStandard};
}

TypeAssertErrorProc GetAssertErrorProc()
{
    return GAssertErrorProc.load();
}

void SetAssertErrorProc(TypeAssertErrorProc AProc)
{
    GAssertErrorProc.store(AProc);
}

void GestionAssertionStandard(const QString& AMessage, const QString& AFichier, int32_t ALigne, void*)
{
    QString message = AMessage.isEmpty() ? SysUtils_RS_EchecAssertion() : AMessage;
    throw EAssertionFailed(Format(SysUtils_RS_ErreurAssertion_SSD(), {message, AFichier, ALigne}));
}

void EchecAssertion(const QString& AMessage, const char* AFichier, int32_t ALigne)
{
    void* adresse = __builtin_extract_return_addr(__builtin_return_address(0));
    TypeAssertErrorProc proc = GAssertErrorProc.load();
    // SetAssertErrorProc accepts null, which then stands for the standard handler.
    if (proc == nullptr)
        proc = &GestionAssertionStandard;
    proc(AMessage, QString::fromUtf8(AFichier), ALigne, adresse);
}

} // namespace orv
