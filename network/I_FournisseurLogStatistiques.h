#pragma once
// An object that contributes a daily log to the remote administration's statistics: the file
// it used the day before, and the log's name.

#include "platform/com/Interface.h"

#include <QString>

namespace orv {

struct IFournisseurLogStatistiques : IInterface
{
    static constexpr TGUID IID = "{76411F22-03DC-4CE1-8D39-2141019E10C4}"_guid;
    virtual QString GetFichierStatistiques() = 0;
    virtual QString GetNomStatistiques() = 0;

protected:
    ~IFournisseurLogStatistiques() = default;
};

} // namespace orv
