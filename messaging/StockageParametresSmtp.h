#pragma once
// The outgoing-mail settings of the user, in the user's settings hive under the key that all of
// the maker's products share, and the proxy settings the older products left there.
//
// The mail programs of the system the product first ran on (their accounts were taken over
// when the controller had no settings of its own) have no counterpart here: those sources
// always fail and the defaults follow.

#include "messaging/ParametresInternet.h"

#include <QString>
#include <cstdint>

namespace orv {

inline constexpr char16_t CleParametresSmtp[] = u"\\Software\\Tramontis\\Parametres SMTP";
inline constexpr char16_t CleParametresInternet[] = u"\\Software\\Tramontis\\Internet";

struct TypeParametresProxy
{
    bool UtiliserProxy = false;
    QString NomProxy;
    uint16_t PortTcpProxy = 8080;
    bool operator==(const TypeParametresProxy&) const = default;
};

// The first source that yields: the controller's own key, then the mail programs' accounts
// (none here), else the defaults with an empty account, unconfirmed. Never raises.
void LireParametresSmtp(TypeParametresSmtp& AParametres);
// Writes the fourteen values into the controller's own key, then removes the clear login and
// the old password form that an older version left, so no clear copy outlives the migration.
// The hive file is kept readable by its owner only. Raises when the hive cannot be written.
void EcrireParametresSmtp(const TypeParametresSmtp& AParametres);
// The first of the two proxy keys holding "UtiliserProxy", else (or on any fault) the default.
void LireParametresProxy(TypeParametresProxy& AProxy);

// The readers one by one, each failing quietly.
bool LireParametresSmtpRegistre(TypeParametresSmtp& AParametres);
bool LireCompteOutlookExpress(TypeParametresSmtp& AParametres);
bool LireProfilsOutlook(TypeParametresSmtp& AParametres);
bool LireCompteWindowsMail(TypeParametresSmtp& AParametres);

} // namespace orv
