/*
 * Cuts a text in one forward scan, skipping separators before each piece.
 */
#include "foundation/SplitFns.h"

namespace orv {

void DecouperChaine(const QString& AChaine, QChar ASeparateur, QStringList& AListe)
{
    qsizetype position = 0;
    const qsizetype longueur = AChaine.size();
    while (position < longueur) {
        while (position < longueur && AChaine[position] == ASeparateur)
            ++position;
        // For "a;;" the second pass skips to the end, finds no separator and appends an empty
        // piece.
        qsizetype fin = AChaine.indexOf(ASeparateur, position);
        if (fin < 0)
            fin = longueur;
        AListe.append(AChaine.mid(position, fin - position));
        position = fin + 1;
    }
}

} // namespace orv
