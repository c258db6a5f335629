#pragma once
// Assertions: ORV_ASSERT(condition) or ORV_ASSERT(condition, message) hands a failed condition
// to the process-wide assertion handler with the message, the source file, the line and the
// code address of the assertion. The standard handler raises EAssertionFailed; another layer
// may put its own handler in its place.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(SysUtils_RS_EchecAssertion, u"Echec de l'assertion")
ORV_RESOURCESTRING(SysUtils_RS_ErreurAssertion_SSD, u"%s (%s, ligne %d)")

// AAdresse: the code address of the failed assertion, the same at every pass through it.
using TypeAssertErrorProc = void (*)(const QString& AMessage, const QString& AFichier, int32_t ALigne, void* AAdresse);

// The handler in place (the standard one until replaced); safe from any thread.
TypeAssertErrorProc GetAssertErrorProc();
void SetAssertErrorProc(TypeAssertErrorProc AProc);

// The standard handler: raises EAssertionFailed "<message> (<file>, ligne <line>)", the message
// being "Echec de l'assertion" when empty.
void GestionAssertionStandard(const QString& AMessage, const QString& AFichier, int32_t ALigne, void* AAdresse);

// Called by ORV_ASSERT at a failed condition; its return address is the assertion's address.
[[gnu::noinline]] void EchecAssertion(const QString& AMessage, const char* AFichier, int32_t ALigne);

#define ORV_ASSERT(ACondition, ...)                                                                                    \
    do {                                                                                                               \
        if (!(ACondition))                                                                                             \
            ::orv::EchecAssertion(QString(__VA_ARGS__), __FILE__, __LINE__);                                           \
    } while (false)

} // namespace orv
