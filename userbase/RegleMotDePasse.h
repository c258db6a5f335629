#pragma once
// The one rule of a new password, whoever sets it (the screens, the remote administration): at
// least LongueurMinMotDePasse characters once the blanks around it are dropped, as it is stored;
// eight blanks would otherwise make an empty password. One text tells it everywhere.

#include "platform/rtl/ResourceString.h"
#include "platform/text/Format.h"

#include <QString>

namespace orv {

ORV_RESOURCESTRING(RegleMotDePasse_RS_TropCourt_D, u"Le nouveau mot de passe doit compter au moins %d caractères.")

inline constexpr int LongueurMinMotDePasse = 8;

inline bool MotDePasseAssezLong(const QString& AMotDePasse)
{
    return AMotDePasse.trimmed().size() >= LongueurMinMotDePasse;
}

inline QString MessageMotDePasseTropCourt()
{
    return Format(RegleMotDePasse_RS_TropCourt_D(), {LongueurMinMotDePasse});
}

} // namespace orv
