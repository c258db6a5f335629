#include "foundation/graphique/BouclierUAC.h"

namespace orv {

bool ObtenirIconeBouclierUAC(QIcon& AIcone)
{
    // No user-account control, hence no shield stock icon.
    (void)AIcone;
    return false;
}

bool ChargerBouclierUAC(QImage& ABitmap)
{
    QIcon icone;
    if (!ObtenirIconeBouclierUAC(icone))
        return false;
    ABitmap = icone.pixmap(16, 16).toImage();
    return !ABitmap.isNull();
}

} // namespace orv
