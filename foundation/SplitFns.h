#pragma once
// A text cut into the pieces between runs of a separator character.

#include <QString>
#include <QStringList>

namespace orv {

// Adds the pieces to AListe in order. Leading separators and runs of separators give no empty
// piece; a text ending with two or more separators, or made only of separators, adds one empty
// piece last; an empty text adds nothing.
void DecouperChaine(const QString& AChaine, QChar ASeparateur, QStringList& AListe);

} // namespace orv
