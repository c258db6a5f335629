#include "admin/import/PlacementFenetreImport.h"

#include "foundation/Registre.h"

#include <QRect>
#include <QWidget>

namespace orv {

void RestaurerPlacementFenetreImport(QWidget* AFiche, const QString& ANom)
{
    if (!AFiche)
        return;
    const QSize taille = AFiche->size();
    RestaurerPlacementFenetre(AFiche, 7, {ANom});
    const QPoint coin = AFiche->isMaximized() ? AFiche->normalGeometry().topLeft() : AFiche->pos();
    AFiche->setWindowState(AFiche->windowState() & ~Qt::WindowMaximized);
    AFiche->setGeometry(QRect(coin, taille));
}

void SauverPlacementFenetreImport(QWidget* AFiche, const QString& ANom)
{
    SauverPlacementFenetre(AFiche, {ANom});
}

} // namespace orv
