/*
 * Draws characters one at a time from an alphabet built from the options until the text has the
 * length asked; a count of zero or less gives an empty text.
 */
#include "foundation/Codage.h"

#include <QRandomGenerator>

namespace orv {

QString TCustomCodage::GetRandomString(int ANombreCaracteres, bool ASansRepetition, bool AAvecChiffres,
                                       bool AMelangerMinEtMaj)
{
    QString alphabet = QStringLiteral("ABCDEFHJKMNPQRSTUVWXYZ");
    if (AAvecChiffres)
        alphabet += QStringLiteral("2345789");
    if (AMelangerMinEtMaj)
        alphabet += QStringLiteral("abcdefhjkmnpqrstuvwxyz");
    QString texte;
    if (ANombreCaracteres <= 0)
        return texte;
    texte.reserve(ANombreCaracteres);
    // Repeats are refused only when the alphabet, 22 to 51 characters, exceeds the count; with a
    // larger count the loop below would run out of new characters and never end.
    const bool sansRepetition = ASansRepetition && ANombreCaracteres < alphabet.size();
    QRandomGenerator* generateur = QRandomGenerator::system();
    while (texte.size() < ANombreCaracteres) {
        QChar c = alphabet[qsizetype(generateur->bounded(quint32(alphabet.size())))];
        if (sansRepetition && texte.contains(c))
            continue;
        texte += c;
    }
    return texte;
}

} // namespace orv
