#pragma once
// The in-place input of a port over the clicked field, then its check (admin/model/SaisiePort.h).
//
// Main thread only; the input runs a nested event loop until it ends.

#include "skin/model/ReglesSaisie.h"

#include <QRect>
#include <QString>
#include <cstdint>

class QWidget;

namespace orv {

// True when the typed port, spaces removed, is accepted: APort then holds it. An input already
// running is ended keeping its value, and this one does not open (False). A cancelled or refused
// input leaves APort as it was. ARect is relative to AControle.
bool SaisirPort(QString& APort, uint8_t AProtocole, QWidget* AControle, bool AMuet,
                TypeToucheDeValidation& AToucheValidation, const QRect& ARect);

} // namespace orv
