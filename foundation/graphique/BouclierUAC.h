#pragma once
// The shield shown on buttons whose action needs administrator rights. This system has no
// such stock icon: both answer false and the buttons show no shield.

#include <QIcon>
#include <QImage>

namespace orv {

bool ObtenirIconeBouclierUAC(QIcon& AIcone);
bool ChargerBouclierUAC(QImage& ABitmap);

} // namespace orv
