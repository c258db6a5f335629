/*
 * Restores and saves an import window's place under a name given by the caller, and asks whether
 * to save the format before leaving.
 */
#include "admin/import/PlacementFenetreImport.h"

#include "foundation/GestionMessageSimple.h"
#include "foundation/Registre.h"
#include "foundation/graphique/PlacementFenetre.h"
#include "importexport/utilisateurs/PiloteImportAsciiUtilisateur.h"

#include <QRect>
#include <QWidget>

namespace orv {

void RestaurerPlacementFenetreImport(QWidget* AFiche, const QString& ANom)
{
    if (!AFiche)
        return;
    // Read first, because restoring may change the size.
    const QSize taille = AFiche->size();
    RestaurerPlacementFenetre(AFiche, 7, {ANom});
    // A maximized window's pos() is not its normal corner, so that comes from normalGeometry(),
    // before the maximized state is removed.
    const QPoint coin = AFiche->isMaximized() ? AFiche->normalGeometry().topLeft() : AFiche->pos();
    AFiche->setWindowState(AFiche->windowState() & ~Qt::WindowMaximized);
    AFiche->setGeometry(QRect(coin, taille));
}

void SauverPlacementFenetreImport(QWidget* AFiche, const QString& ANom)
{
    SauverPlacementFenetre(AFiche, {ANom});
}

bool EnregistrerFormatAvantQuitterImport()
{
    // 6 is the "Yes" answer; any other counts as no.
    return AfficherMessageSimple(true, EcrImportAsciiUtilisateur_RS_EnregistrerAvantQuitter(), QString(), true, false,
                                 nullptr, TypeBoutonsMessage{TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non},
                                 GMS_Question) == 6;
}

} // namespace orv
