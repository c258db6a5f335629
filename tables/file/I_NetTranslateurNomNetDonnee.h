#pragma once
// Maps the name a data item had when a file was written to the name of the item that reads it
// now.

#include "platform/com/Interface.h"

#include <QString>

namespace orv {

struct INetTranslateurNomNetDonnee : IInterface
{
    static constexpr TGUID IID = "{AB69B256-2F5A-4B71-80F4-A321DA8A1CF4}"_guid;
    virtual void TraduireNomNetDonnee(const QString& ANomStocke, QString& ANomCourant) = 0;

protected:
    ~INetTranslateurNomNetDonnee() = default;
};

} // namespace orv
