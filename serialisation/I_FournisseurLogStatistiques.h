#pragma once
// An object that offers one of its logs to the remote administration, which fetches the log of
// the day before for its statistics. Beside the journals' other interface: the HTTP journals
// (http/) and the network's security parameters (network/) both offer logs, and neither library
// sees the other.

#include "platform/com/Interface.h"

#include <QString>

namespace orv {

struct IFournisseurLogStatistiques : IInterface
{
    static constexpr TGUID IID = "{76411F22-03DC-4CE1-8D39-2141019E10C4}"_guid;

    // The path of the file the log used the day before today.
    virtual QString GetFichierStatistiques() = 0;
    // The name the remote administration shows the log under.
    virtual QString GetNomStatistiques() = 0;

protected:
    ~IFournisseurLogStatistiques() = default;
};

} // namespace orv
