/*
 * Saves a window's rectangle as one line of settings text and puts it back later. Both directions
 * build the value's name with NomValeurFenetre, so the sub-paths and suffix must be the same for a
 * saved position to be found. When no stored position is applied, the restore can place the window
 * by a numbered default instead.
 */
#include "foundation/graphique/PlacementFenetre.h"

#include "foundation/Registre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace orv {

namespace {

// A class without Q_OBJECT answers the name of its nearest base that has it, so such windows need
// a suffix to be told apart.
QString NomValeurFenetre(QWidget* AFiche, const QString& ASuffixe)
{
    return QString::fromLatin1(AFiche->metaObject()->className()) + ASuffixe;
}

QRect GeometrieEcran()
{
    QScreen* ecran = QGuiApplication::primaryScreen();
    return ecran ? ecran->geometry() : QRect();
}

QRect GeometrieBureau()
{
    QScreen* ecran = QGuiApplication::primaryScreen();
    return ecran ? ecran->virtualGeometry() : QRect();
}

} // namespace

void SauverPlacementFenetre(QWidget* AFiche, const QStringList& ASousChemins, const QString& ASuffixe)
{
    if (!AFiche || CheminBaseRegistre().isEmpty())
        return;
    // The current geometry of a maximised window would lose the size to return to.
    const QRect r = AFiche->isMaximized() ? AFiche->normalGeometry() : AFiche->geometry();
    if (!r.isValid())
        return;
    // Bottom and right are one past the edge: 800 x 600 at left 100, top 50 gives
    // 0;50;100;650;900.
    const QString valeur = QStringLiteral("%1;%2;%3;%4;%5")
                               .arg(AFiche->isMaximized() ? 1 : 0)
                               .arg(r.top())
                               .arg(r.left())
                               .arg(r.top() + r.height())
                               .arg(r.left() + r.width());
    EcrireValeurFenetre(ASousChemins, NomValeurFenetre(AFiche, ASuffixe), valeur);
}

bool RestaurerPlacementFenetre(QWidget* AFiche, int APositionParDefaut, const QStringList& ASousChemins,
                               const QString& ASuffixe)
{
    if (!AFiche || CheminBaseRegistre().isEmpty())
        return false;
    bool applique = false;
    const std::optional<QString> texte = LireValeurFenetre(ASousChemins, NomValeurFenetre(AFiche, ASuffixe));
    const QStringList champs = texte ? texte->split(QLatin1Char(';')) : QStringList();
    if (champs.size() == 5) {
        int valeurs[5];
        bool ok = true;
        for (int i = 0; i < 5 && ok; ++i)
            valeurs[i] = champs[i].toInt(&ok);
        if (!ok)
            return false;
        const bool max = valeurs[0] != 0;
        // QRect's corners are inclusive, hence the - 1: 900 and 650 give a corner at (899, 649),
        // so 800 x 600 again.
        const QRect r(QPoint(valeurs[2], valeurs[1]), QPoint(valeurs[4] - 1, valeurs[3] - 1));
        if (max || GeometrieBureau().intersected(r) == r) {
            // Set before maximising, so the window has its normal rectangle to return to.
            AFiche->setGeometry(r);
            if (max)
                AFiche->setWindowState(AFiche->windowState() | Qt::WindowMaximized);
            else
                AFiche->setWindowState(AFiche->windowState() & ~Qt::WindowMaximized);
            applique = true;
        }
    }
    if (!applique && APositionParDefaut != 0) {
        const QSize taille = AFiche->size();
        QRect cadre;
        switch (APositionParDefaut) {
        case 4:
        case 6: cadre = GeometrieEcran(); break;
        case 5: cadre = GeometrieBureau(); break;
        case 7: cadre = AFiche->parentWidget() ? AFiche->parentWidget()->window()->geometry() : GeometrieEcran(); break;
        default: AFiche->move(0, 0); return false;
        }
        // An 800 x 600 window on a 1920 x 1080 screen at (0, 0) goes to (560, 240).
        QPoint coin(cadre.left() + (cadre.width() - taille.width()) / 2,
                    cadre.top() + (cadre.height() - taille.height()) / 2);
        if (APositionParDefaut != 5) {
            const QRect bureau = GeometrieBureau();
            // A window larger than its frame gets a negative offset; this keeps its upper left
            // corner from leaving the desktop.
            coin.setX(std::max(coin.x(), bureau.left()));
            coin.setY(std::max(coin.y(), bureau.top()));
        }
        AFiche->move(coin);
    }
    return applique;
}

} // namespace orv
