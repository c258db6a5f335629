#pragma once
// The description of the running application: who it is (its version) and where it keeps its
// files. The application object registers the program's description in the extension registry
// at set-up; the rest of the program reads it through GetInformationApplication.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/Version.h"
#include "platform/com/Interface.h"

#include <QString>
#include <cstdint>

namespace orv {

struct IInformationApplication : IInterface
{
    static constexpr TGUID IID = "{BA438C2C-D1FB-4457-82B3-52BF1C57E4E1}"_guid;

    virtual TypeVersion GetVersion() = 0;
    // The version's name and a blank (neither when the name is empty or option bit 0 is set),
    // then its first ANombre numbers joined by ".", missing numbers written 0.
    virtual QString FormaterVersion(const TypeVersion& AVersion, int32_t ANombre, uint32_t AOptions) = 0;
    // A folder of the application: AGenre 0 the common application-data folder, 1 the user's
    // application-data folder, 2 the temporary folder; AProfondeur levels of the application's
    // folder hierarchy, down to the folder of the running version; ASousDossier (a sub-folder or
    // a file name) appended when given. AOptions bit 0 creates the folder when missing, bit 1
    // adds the folder of the language code. False when the folder cannot be had.
    virtual bool GetRepertoire(int32_t AGenre, int32_t AProfondeur, QString& ARepertoire, const QString& ASousDossier,
                               uint32_t AOptions) = 0;
    // The application's data folder, ending with a path delimiter.
    virtual QString GetRepertoireDonnees() = 0;

protected:
    ~IInformationApplication() = default;
};

// The registered description; nil when none is registered or off the main thread.
inline Ref<IInformationApplication> GetInformationApplication()
{
    return GetExtensionInterface<IInformationApplication>();
}

} // namespace orv
