/*
 * Registers a fallback family that Qt uses when Arial is missing.
 */
#include "skin/model/Polices.h"

#include <QFont>

namespace orv {

void SubstituerPolices()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

} // namespace orv
