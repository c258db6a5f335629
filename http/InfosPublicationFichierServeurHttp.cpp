/*
 * Prepares the normalised path, extension and URL of a published file, and resolves relative names
 * against a list of folders. The path keeps "\" while the URL takes "/" and lower case, so two
 * URLs put through NormaliserUrl compare equal whatever their case or separators. The default
 * filter passes every file, and a list stores bare pointers, so the entries must outlive it.
 */
#include "http/InfosPublicationFichierServeurHttp.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {

QString ExtensionMinuscule(const QString& AChemin)
{
    // A dot before the last separator belongs to a folder: "a.b\c" has no extension.
    const qsizetype point = AChemin.lastIndexOf(u'.');
    const qsizetype separateur = std::max(AChemin.lastIndexOf(u'\\'), AChemin.lastIndexOf(u'/'));
    if (point < 0 || point < separateur)
        return QString();
    return AChemin.mid(point).toLower();
}

bool DemandeGuillemets(const QString& AElement)
{
    for (QChar c : AElement)
        if (c.isSpace() || c == u'"' || c == u';')
            return true;
    return false;
}

} // namespace

TInfosPublicationFichierServeurHttp::TInfosPublicationFichierServeurHttp(const QString& AChemin, const QString& ACRC,
                                                                         const QString& AUrl)
    : FChemin(QString(AChemin).replace(u'/', u'\\')), FCRC(ACRC)
{
    FExtension = ExtensionMinuscule(FChemin);
    FUrlPublication = NormaliserUrl(AUrl.isEmpty() ? FChemin : AUrl);
}

QString TInfosPublicationFichierServeurHttp::NormaliserUrl(const QString& AUrl)
{
    return QString(AUrl).replace(u'\\', u'/').toLower();
}

void TListeFichiersServeurHttp::Ajouter(TInfosPublicationFichierServeurHttp* AInfosPublicationFichier)
{
    FElements.push_back(AInfosPublicationFichier);
}

std::unique_ptr<TListeFichiersServeurHttp> TFiltreFichiersServeurHttp::CreerListe()
{
    return std::make_unique<TListeFichiersServeurHttp>();
}

bool TFiltreFichiersServeurHttp::Passe(TInfosPublicationFichierServeurHttp*)
{
    return true;
}

QString TListeChemins::GetEnChaine() const
{
    QStringList elements;
    for (const QString& d : FDossiers)
        elements.append(DemandeGuillemets(d) ? u'"' + QString(d).replace(u'"', QStringLiteral("\"\"")) + u'"' : d);
    return elements.join(u';');
}

void TListeChemins::SetEnChaine(const QString& AValeur)
{
    FDossiers = AValeur.split(u';');
    // Splitting an empty text yields one empty item, hence the explicit clearing to get no folder.
    if (AValeur.isEmpty())
        FDossiers.clear();
}

bool TListeChemins::TrouverFichier(const QString& aNomRelatif, QString& aNomComplet) const
{
    aNomComplet.clear();
    const QString relatif = QString(aNomRelatif).replace(u'\\', u'/');
    if (relatif.isEmpty() || relatif.startsWith(u'/') || relatif.contains(QChar(0)) || QDir::isAbsolutePath(relatif))
        return false;
    // Separators are already unified, so "a\..\b" is refused like "a/../b"; whole segments are
    // compared, so "a..b" passes.
    for (const QString& segment : relatif.split(u'/'))
        if (segment == u".." || segment == u".")
            return false;
    for (const QString& dossier : FDossiers) {
        // Links are resolved in both the folder and the file, so the prefix test below compares
        // real places. A folder that does not exist gives an empty path and is skipped.
        const QString racine = QDir(QString(dossier).replace(u'\\', u'/')).canonicalPath();
        if (racine.isEmpty())
            continue;
        const QFileInfo candidat(racine + u'/' + relatif);
        if (!candidat.isFile())
            continue;
        const QString complet = candidat.canonicalFilePath();
        // With "/" appended, a file in "/srv/www2" does not pass for one under "/srv/www"; the
        // root "/" already ends with it.
        if (complet.isEmpty() || !complet.startsWith(racine == u"/" ? racine : racine + u'/'))
            continue;
        aNomComplet = complet;
        return true;
    }
    return false;
}

} // namespace orv
