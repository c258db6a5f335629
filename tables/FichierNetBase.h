#pragma once
// The file of a database as the formatters see it.

#include "platform/com/Interface.h"

#include <QString>

class TFichierReseau;

// Only the operations the formatters and the formatter classes rely on are declared here; the
// database file adds the others.
struct IFichierNetBase : IInterface
{
    static constexpr TGUID IID = "{2383A4CD-9EA5-4F6E-8BBD-B02975A063AF}"_guid;

    // With its full stop.
    virtual QString GetExtension() = 0;
    // The full path, ending with the extension.
    virtual QString GetNomFichier() = 0;
    // The open file (a memory copy while the base is read); nil when nothing is open.
    virtual TFichierReseau* GetFichierReseau() = 0;

protected:
    ~IFichierNetBase() = default;
};
