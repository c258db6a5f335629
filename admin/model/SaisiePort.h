#pragma once
// What a typed port becomes: spaces dropped, then a number or a service name checked. Only a
// number that is no port is refused; an unknown service name and a reserved number are kept
// after telling the user, since the text is what the server resolves when it starts. The input
// itself (SaisirPort) belongs to the widgets.
//
// Main thread only.

#include <QString>
#include <cstdint>

class QWidget;

namespace orv {

// The messages go to the simple-message service over AControle (may be nil); AMuet keeps the
// reserved-number warning back.
bool VerifierPort(const QString& APort, uint8_t AProtocole, QWidget* AControle, bool AMuet);

// The text as typed with every space removed, then checked; APort gets the stripped text even
// when it is refused, so that the input can show what was checked.
bool AccepterPortSaisi(QString& APort, const QString& ATexteSaisi, uint8_t AProtocole, QWidget* AControle, bool AMuet);

} // namespace orv
