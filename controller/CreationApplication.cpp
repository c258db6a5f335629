#include "controller/CreationApplication.h"

#include "controller/ApplicationControleur.h"
#include "controller/ApplicationInstallationHebergee.h"
#include "controller/InformationApplicationOV.h"
#include "platform/text/Format.h"

namespace orv {

TApplicationTramontis* CreerApplication(const QStringList& AArguments)
{
    const QString premier = AArguments.value(1);
    if (premier == QString::fromUtf16(MotCleConfigAdminWindows))
        throw Exception(Format(CreationApplication_RS_ModeIndisponible_S(), {premier}));
    TApplicationTramontis* application = nullptr;
    if (premier == QString::fromUtf16(MotCleInstallationHebergee)) {
        Ref<IInformationApplication> information = CreerInformationApplicationControleur(false);
        Ref<IParametresServicesNT> parametres = CreerParametresServicesNTControleur(*information);
        application = Creer<TApplicationInstallationHebergee>(AArguments.value(2), information->GetRepertoireDonnees(),
                                                              parametres, information);
    } else {
        application = Creer<TApplicationControleur>();
    }
    TInstanceApplicationTramontis::DefinirApplication(application);
    return TInstanceApplicationTramontis::ApplicationCourante();
}

} // namespace orv
