#pragma once
// The program's choice of mode from its command line.

#include "application/ApplicationTramontis.h"
#include "platform/rtl/ResourceString.h"

#include <QStringList>

namespace orv {

ORV_RESOURCESTRING(CreationApplication_RS_ModeIndisponible_S,
                   u"Le mode \"%s\" n'est pas disponible dans cette version du contrôleur.")

// The keywords of the first argument that choose another mode than the controller.
inline constexpr char16_t MotCleConfigAdminWindows[] = u"CONFIG_ADMIN_WINDOWS";
inline constexpr char16_t MotCleInstallationHebergee[] = u"INSTALLATION_HB";

// The application object the command line asks for, stored as the application singleton: the
// first argument "INSTALLATION_HB" (case-sensitive) chooses the hosted installation with the
// second argument as its parameters (empty when missing), "CONFIG_ADMIN_WINDOWS" the
// configuration window, which this build does not have (Exception); anything else, no argument
// included, the controller.
TApplicationTramontis* CreerApplication(const QStringList& AArguments);

} // namespace orv
