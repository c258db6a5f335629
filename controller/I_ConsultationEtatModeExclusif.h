#pragma once
// Whether the controller is in exclusive mode, as whoever manages that mode tells it. Nothing
// registered means no exclusive mode.

#include "application/ApplicationCommuneTramontis.h"
#include "foundation/DictionnaireExtensions.h"
#include "platform/com/Interface.h"

namespace orv {

struct IConsultationEtatModeExclusif : IInterface
{
    static constexpr TGUID IID = TApplicationCommuneTramontis::IID_IConsultationEtatModeExclusif;

    // True while the controller is in exclusive mode.
    virtual bool EstEnModeExclusif() = 0;

protected:
    ~IConsultationEtatModeExclusif() = default;
};

// The registered consultation; nil when none is registered or off the main thread.
inline Ref<IConsultationEtatModeExclusif> GetConsultationEtatModeExclusif()
{
    return GetExtensionInterface<IConsultationEtatModeExclusif>();
}

} // namespace orv
