/*
 * Resizes, prints and compares version number lists of any length.
 */
#include "foundation/Version.h"

#include <QStringList>
#include <algorithm>

namespace orv {

TypeVersion::TypeVersion(const TypeVersion& AVersion, int ANombreNumeros)
    : Numeros(AVersion.Numeros), NomApplication(AVersion.NomApplication)
{
    // {5, 1} resized to 4 becomes {5, 1, 0, 0}; a negative count is taken as 0 and leaves no
    // numbers.
    Numeros.resize(size_t(std::max(ANombreNumeros, 0)), 0);
}

QString TypeVersion::EnChaine(const QString& ASeparateur, int ACommencerA) const
{
    QStringList textes;
    for (size_t i = size_t(std::max(ACommencerA, 0)); i < Numeros.size(); ++i)
        textes.append(QString::number(Numeros[i]));
    return textes.join(ASeparateur);
}

int TypeVersion::ComparerNumeros(std::span<const uint32_t> AGauche, std::span<const uint32_t> ADroite)
{
    for (size_t i = 0;; ++i) {
        const bool finGauche = i >= AGauche.size(), finDroite = i >= ADroite.size();
        // No zeros are assumed for a missing number: 5.1 against 5.1.0 ends on the left at index 2
        // and returns -1.
        if (finGauche || finDroite)
            return finGauche && finDroite ? 0 : (finGauche ? -1 : 1);
        if (AGauche[i] != ADroite[i])
            return AGauche[i] < ADroite[i] ? -1 : 1;
    }
}

} // namespace orv
