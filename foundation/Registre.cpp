/*
 * Places session and window settings under one versioned root and passes them to a single registry
 * object shared by these functions. InitialiserRegistre makes both the object and the root;
 * without the object, writes are skipped and reads give an empty or absent value.
 */
#include "foundation/Registre.h"

#include "foundation/ObjRegistre.h"

#include <memory>

namespace orv {

namespace {
std::unique_ptr<ObjRegistre::TRegistre> GRegistre;
QString GCheminBase;
} // namespace

void InitialiserRegistre(const TypeVersion& AVersion)
{
    GRegistre = std::make_unique<ObjRegistre::TRegistre>();
    // Missing numbers count as 0: a version holding only 3 gives a root ending in "3.0\".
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

QString CheminFenetres(const QStringList& ASousChemins)
{
    QString chemin = GCheminBase + QStringLiteral("Windows");
    // The root already ends with its separator, so only the sub-paths add one: "A" then "B" gives
    // "Windows\A\B" below it.
    for (const QString& sousChemin : ASousChemins)
        chemin += QLatin1Char('\\') + sousChemin;
    return chemin;
}

bool EcrireValeurFenetre(const QStringList& ASousChemins, const QString& ANom, const QString& AValeur)
{
    if (!GRegistre)
        return false;
    GRegistre->EcrireUserClef(CheminFenetres(ASousChemins), ANom, AValeur);
    return true;
}

std::optional<QString> LireValeurFenetre(const QStringList& ASousChemins, const QString& ANom)
{
    if (!GRegistre)
        return std::nullopt;
    const QString texte = GRegistre->LireUserClef(CheminFenetres(ASousChemins), ANom);
    // The text alone cannot tell a failed read from a stored empty value; WasError must be asked
    // before another access.
    if (GRegistre->WasError())
        return std::nullopt;
    return texte;
}

} // namespace orv
