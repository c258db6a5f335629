#pragma once
// The form assistant, registered in the extension registry: it shows the help box of an
// identifier and gives its title. Forms, dialogs and title bands look it up when their help
// button is used and show nothing when it is absent.

#include "platform/com/Interface.h"

#include <QString>
#include <cstdint>

namespace orv {

struct IMonsieurFiche : IInterface
{
    static constexpr TGUID IID = "{DA2A1438-2E27-402D-9781-EA0A61FE00FE}"_guid;
    // The box's modal result; 0 when there is nothing to show.
    virtual int32_t AfficherAide(const QString& AIdentifiant) = 0;
    // Empty when the identifier has no help.
    virtual void GetTitre(const QString& AIdentifiant, QString& ATitre) = 0;

protected:
    ~IMonsieurFiche() = default;
};

} // namespace orv
