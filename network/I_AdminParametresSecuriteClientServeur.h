#pragma once
// The administration of the server's client/server security: what the security screens and the
// remote administration read and change. The controller's server module publishes the object
// behind it in the extension registry.

#include "foundation/DictionnaireExtensions.h"
#include "platform/com/Interface.h"

#include <QString>
#include <cstdint>

namespace orv {

struct IAdminParametresSecuriteClientServeur : IInterface
{
    static constexpr TGUID IID = "{099109C2-DB67-4269-B8E5-31B2164AEE5B}"_guid;

    // The security parameter text in force, as it was given (not rebuilt from the settings).
    virtual QString GetTousParametres() = 0;
    // The peers of the black list and the saturation moments, as texts for the screens.
    virtual QString GetInfosSurveillance() = 0;
    // Applies and stores a security parameter text; a text that does not follow the grammar is
    // refused whole (EParametreSecuriteInvalide) and the settings in force stay.
    virtual void SetTousParametres(const QString& ATexte) = 0;
    virtual bool GetModePasDeBlacklistage() = 0;
    virtual void SetModePasDeBlacklistage(bool AValeur) = 0;
    virtual bool GetModeBlacklistageMachine() = 0;
    virtual void SetModeBlacklistageMachine(bool AValeur) = 0;
    virtual int32_t GetNiveauSecurite() = 0;
    // Takes effect with the next text applied.
    virtual void SetNiveauSecurite(int32_t AValeur) = 0;

protected:
    ~IAdminParametresSecuriteClientServeur() = default;
};

// The published administration; nil when none is published or off the main thread.
inline Ref<IAdminParametresSecuriteClientServeur> GetAdminParametresSecuriteClientServeur()
{
    return GetExtensionInterface<IAdminParametresSecuriteClientServeur>();
}

} // namespace orv
