#pragma once
// The settings files of the installation that decide where the program talks to and whom it
// trusts (the SMS gateway, the update service): read only when root owns them and no one else
// may write them, since whoever may write them could send the program elsewhere.

#include <QHash>
#include <QString>
#include <sys/types.h>

namespace orv {

// The "name=value" lines of AFichier (names in lower case, "#" comments skipped) when it is a
// plain file, not reached through a link, owned by AProprietaire and writable by it alone;
// false otherwise, AValeurs untouched.
bool LireReglagesSysteme(const QString& AFichier, uid_t AProprietaire, QHash<QString, QString>& AValeurs);

} // namespace orv
