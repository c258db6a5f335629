#pragma once
// The description of the running application: who it is (its kind, edition, version and year,
// its language) and where it keeps its files. The application object registers the program's
// description in the extension registry at set-up; the rest of the program reads it through
// GetInformationApplication.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/Version.h"
#include "platform/com/Interface.h"

#include <QString>
#include <cstdint>

namespace orv {

// The maker's products, one byte; only this product's value is known to the system. The first
// value means none (a host record that names no product).
enum class TypeProduitTramontis : uint8_t { PTM_Aucun = 0, PTM_OV = 4 };

struct IInformationApplication : IInterface
{
    static constexpr TGUID IID = "{BA438C2C-D1FB-4457-82B3-52BF1C57E4E1}"_guid;

    // 0 single-user, 1 client, 2 server, 4 network edition, 5 controller, 6 web service.
    virtual uint8_t GetGenreApplication() = 0;
    virtual TypeVersion GetVersion() = 0;
    virtual QString GetNomLogiciel() = 0;
    virtual QString GetNomEdition() = 0;
    virtual QString GetNomEtAnnee() = 0;
    // FormaterVersion of the application's own version.
    virtual QString GetTexteVersion(int32_t ANombre, uint32_t AOptions) = 0;
    // The version's name and a blank (neither when the name is empty or option bit 0 is set),
    // then its first ANombre numbers joined by ".", missing numbers written 0. A product may
    // write it its own way.
    virtual QString FormaterVersion(const TypeVersion& AVersion, int32_t ANombre, uint32_t AOptions) = 0;
    // The same as another kind of application would write it.
    virtual QString FormaterVersionGenre(const TypeVersion& AVersion, int32_t ANombre, uint8_t AGenre,
                                         uint32_t AOptions) = 0;
    // A + B, 1 when the sum is below 1.
    virtual int32_t GetNombreAuMoinsUn(uint8_t A, int32_t B) = 0;
    virtual QString GetNomBase() = 0;
    virtual QString GetCodeApplication() = 0;
    virtual QString GetAnnee() = 0;
    virtual QString GetCodeLangue() = 0;
    virtual TypeProduitTramontis GetProduit() = 0;
    virtual bool GetMiseAJourAutorisee() = 0;
    // A folder of the application: AGenre 0 the common application-data folder, 1 the user's
    // application-data folder, 2 the temporary folder; AProfondeur levels of the application's
    // folder hierarchy, down to the folder of the running version; ASousDossier (a sub-folder or
    // a file name) appended when given. AOptions bit 0 creates the folder when missing, bit 1
    // adds the folder of the language code. False when the folder cannot be had.
    virtual bool GetRepertoire(int32_t AGenre, int32_t AProfondeur, QString& ARepertoire, const QString& ASousDossier,
                               uint32_t AOptions) = 0;
    // The application's data folder, ending with a path delimiter.
    virtual QString GetRepertoireDonnees() = 0;
    // Stores the data folder and creates it, with its parents, when missing.
    virtual void SetRepertoireDonnees(const QString& ARepertoire) = 0;

protected:
    ~IInformationApplication() = default;
};

// The registered description; nil when none is registered or off the main thread.
inline Ref<IInformationApplication> GetInformationApplication()
{
    return GetExtensionInterface<IInformationApplication>();
}

} // namespace orv
