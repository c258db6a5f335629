#include "soapadmin/DossierImportSoapAdmin.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {
QString& Dossier()
{
    static QString dossier;
    return dossier;
}
} // namespace

void SetDossierImportSoapAdmin(const QString& ADossier)
{
    Dossier() = ADossier;
}

QString GetDossierImportSoapAdmin()
{
    return Dossier();
}

QString FichierDuDossierImport(const QString& AFichier)
{
    const QString dossier = Dossier().isEmpty() ? QString() : QFileInfo(Dossier()).canonicalFilePath();
    if (dossier.isEmpty() || AFichier.isEmpty() || AFichier.contains(QChar(0)))
        throw Exception(DossierImportSoapAdmin_RS_HorsDossierImport());
    const QFileInfo info(QDir::isAbsolutePath(AFichier) ? AFichier : QDir(dossier).filePath(AFichier));
    // A link is refused even when it points into the folder: what it names may change between
    // this check and the reading.
    if (info.isSymLink() || !info.isFile() || QFileInfo(info.absolutePath()).canonicalFilePath() != dossier)
        throw Exception(DossierImportSoapAdmin_RS_HorsDossierImport());
    return info.absoluteFilePath();
}

} // namespace orv
