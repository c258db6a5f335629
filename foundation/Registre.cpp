#include "foundation/Registre.h"

#include "foundation/ObjRegistre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <memory>

namespace orv {

namespace {
std::unique_ptr<ObjRegistre::TRegistre> GRegistre;
QString GCheminBase;
} // namespace

void InitialiserRegistre(const TypeVersion& AVersion)
{
    GRegistre = std::make_unique<ObjRegistre::TRegistre>();
    const uint32_t majeur = AVersion.Numeros.size() > 0 ? AVersion.Numeros[0] : 0;
    const uint32_t mineur = AVersion.Numeros.size() > 1 ? AVersion.Numeros[1] : 0;
    GCheminBase =
        QStringLiteral("Software\\Tramontis\\%1\\%2.%3\\").arg(AVersion.NomApplication).arg(majeur).arg(mineur);
}

void FinaliserRegistre()
{
    GRegistre.reset();
    GCheminBase.clear();
}

QString CheminBaseRegistre()
{
    return GCheminBase;
}

void EcrireValeurSession(const QString& AKey, const QString& AValue)
{
    if (GRegistre)
        GRegistre->EcrireUserClef(GCheminBase + QStringLiteral("Session"), AKey, AValue);
}

QString LireValeurSession(const QString& AKey)
{
    if (!GRegistre)
        return {};
    return GRegistre->LireUserClef(GCheminBase + QStringLiteral("Session"), AKey);
}

namespace {

QString CheminFenetres(const QStringList& ASousChemins)
{
    QString chemin = GCheminBase + QStringLiteral("Windows");
    for (const QString& sousChemin : ASousChemins)
        chemin += QLatin1Char('\\') + sousChemin;
    return chemin;
}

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
    if (!GRegistre || !AFiche)
        return;
    const QRect r = AFiche->isMaximized() ? AFiche->normalGeometry() : AFiche->geometry();
    if (!r.isValid())
        return;
    const QString valeur = QStringLiteral("%1;%2;%3;%4;%5")
                               .arg(AFiche->isMaximized() ? 1 : 0)
                               .arg(r.top())
                               .arg(r.left())
                               .arg(r.top() + r.height())
                               .arg(r.left() + r.width());
    GRegistre->EcrireUserClef(CheminFenetres(ASousChemins), NomValeurFenetre(AFiche, ASuffixe), valeur);
}

bool RestaurerPlacementFenetre(QWidget* AFiche, int APositionParDefaut, const QStringList& ASousChemins,
                               const QString& ASuffixe)
{
    if (!GRegistre || !AFiche)
        return false;
    bool applique = false;
    const QString texte = GRegistre->LireUserClef(CheminFenetres(ASousChemins), NomValeurFenetre(AFiche, ASuffixe));
    const QStringList champs = texte.split(QLatin1Char(';'));
    if (!GRegistre->WasError() && champs.size() == 5) {
        int valeurs[5];
        bool ok = true;
        for (int i = 0; i < 5 && ok; ++i)
            valeurs[i] = champs[i].toInt(&ok);
        if (!ok)
            return false;
        const bool max = valeurs[0] != 0;
        const QRect r(QPoint(valeurs[2], valeurs[1]), QPoint(valeurs[4] - 1, valeurs[3] - 1));
        if (max || GeometrieBureau().intersected(r) == r) {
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
        QPoint coin(cadre.left() + (cadre.width() - taille.width()) / 2,
                    cadre.top() + (cadre.height() - taille.height()) / 2);
        if (APositionParDefaut != 5) {
            const QRect bureau = GeometrieBureau();
            coin.setX(std::max(coin.x(), bureau.left()));
            coin.setY(std::max(coin.y(), bureau.top()));
        }
        AFiche->move(coin);
    }
    return applique;
}

} // namespace orv
