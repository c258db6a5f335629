/*
 * Describes a running program: formats its version numbers as text and works out, and on request
 * creates, the folders it keeps files in. The constructor sets only the version, base name,
 * language code and update flag; the product name, application code and year stay empty until a
 * derived class fills them. GetRepertoire reads those fields at each call, so they must be set
 * before a folder is asked for.
 */
#include "controller/InformationApplication.h"

#include "controller/PaysDistribution.h"
#include "foundation/KXDirectory.h"
#include "foundation/KXPath.h"
#include "platform/rtl/Chemins.h"
#include "platform/text/Format.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// More numbers than any version has: the rest would only be zeros.
constexpr int32_t NombreNumerosMax = 255;

// The temporary folder's "Tramontis" is every user's: each may put his folders in it, nobody
// may remove another's. The folders below it are the user's own.
bool CreerDossierTemporaire(const QString& ADossier, bool APartage)
{
    // Without the final delimiter, lstat looks at a link itself; with it, the link would be
    // followed and pass for a folder.
    const QByteArray chemin = QFile::encodeName(ExcludeTrailingPathDelimiter(ADossier));
    const mode_t mode = APartage ? 01777 : 0700;
    // Creating first and looking only on failure leaves no gap between a test and the creation.
    if (::mkdir(chemin.constData(), mode) == 0) {
        // The creation mask has taken bits off.
        return ::chmod(chemin.constData(), mode) == 0;
    }
    if (errno != EEXIST)
        return false;
    struct stat etat
    {};
    if (::lstat(chemin.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode))
        return false;
    // The shared level may belong to whichever user came first; a lower level must belong to the
    // effective user.
    return APartage || etat.st_uid == ::geteuid();
}

} // namespace

TInformationApplication::TInformationApplication(const QString& ANom, bool AMiseAJourAutorisee,
                                                 const TypeVersion& AVersion)
    : FVersion(AVersion), FNomBase(ANom), FCodeLangue(GetCodeLanguePaysDistribution()),
      FMiseAJourAutorisee(AMiseAJourAutorisee)
{}

QString TInformationApplication::GetTexteVersion(int32_t ANombre, uint32_t AOptions)
{
    return FormaterVersion(FVersion, ANombre, AOptions);
}

QString TInformationApplication::FormaterVersion(const TypeVersion& AVersion, int32_t ANombre, uint32_t AOptions)
{
    QString texte;
    // Option bit 1 leaves the name out. A negative count is taken as 0.
    if (!AVersion.NomApplication.isEmpty() && !(AOptions & 1))
        texte = AVersion.NomApplication + u' ';
    return texte + TypeVersion(AVersion, std::clamp(ANombre, 0, NombreNumerosMax)).EnChaine(QStringLiteral("."));
}

QString TInformationApplication::FormaterVersionGenre(const TypeVersion& AVersion, int32_t ANombre, uint8_t,
                                                      uint32_t AOptions)
{
    return FormaterVersion(AVersion, ANombre, AOptions);
}

int32_t TInformationApplication::GetNombreAuMoinsUn(uint8_t A, int32_t B)
{
    // Added in 64 bits so that the sum cannot overflow before it is clamped: 0 and -5 give 1, 255
    // and INT32_MAX give INT32_MAX.
    return int32_t(std::clamp<int64_t>(int64_t(A) + B, 1, INT32_MAX));
}

// AOptions bit 1 creates the folder, bit 2 adds the language level. ARepertoire is filled whatever
// the result, so a caller that ignores False still has a path.
bool TInformationApplication::GetRepertoire(int32_t AGenre, int32_t AProfondeur, QString& ARepertoire,
                                            const QString& ASousDossier, uint32_t AOptions)
{
    QString racine;
    switch (AGenre) {
    case 0: racine = TDirectory::SpecialFolder(CSIDL_COMMON_APPDATA, nullptr); break;
    case 1: racine = TDirectory::SpecialFolder(CSIDL_APPDATA, nullptr); break;
    case 2: racine = TPath::GetRepertoireTemporaire(); break;
    default: break;
    }
    if (racine.isEmpty()) {
        // Nothing is created in the program's folder: it is the answer of a failure.
        ARepertoire = IncludeTrailingPathDelimiter(TPath::GetRepertoireProgramme());
        if (!ASousDossier.isEmpty())
            ARepertoire = IncludeTrailingPathDelimiter(ARepertoire + ASousDossier);
        return false;
    }

    QStringList niveaux{QStringLiteral("Tramontis")};
    if (AProfondeur >= 1)
        niveaux << FNomLogiciel;
    // Depths add up: 3 and 4 hold the product and the code too, while a depth above 4 stops at the
    // code, with no version level.
    if (AProfondeur >= 2)
        niveaux << FCodeApplication;
    if (AProfondeur == 3)
        niveaux << QStringLiteral("TOUTES VERSIONS");
    else if (AProfondeur == 4)
        niveaux << Format(QStringLiteral("VERSION %s (%s)"),
                          {TypeVersion(FVersion, 2).EnChaine(QStringLiteral("-")), FAnnee});
    if ((AOptions & 2) && !FCodeLangue.isEmpty())
        niveaux << FCodeLangue.toUpper();
    if (!ASousDossier.isEmpty())
        niveaux << ASousDossier;

    QString dossier = IncludeTrailingPathDelimiter(racine);
    bool cree = true;
    for (qsizetype i = 0; i < niveaux.size(); ++i) {
        dossier = IncludeTrailingPathDelimiter(dossier + niveaux[i]);
        // Temporary levels are made one by one because their rights differ: only the first is
        // shared. After a failure no deeper level is tried, but the path is still built to its
        // end.
        if ((AOptions & 1) && AGenre == 2 && cree)
            cree = CreerDossierTemporaire(dossier, i == 0);
    }
    ARepertoire = dossier;
    if (!(AOptions & 1))
        return true;
    return AGenre == 2 ? cree : TDirectory::CreateDirectory(dossier);
}

void TInformationApplication::SetRepertoireDonnees(const QString& ARepertoire)
{
    // An empty name unsets the data folder and touches nothing on disk.
    if (ARepertoire.isEmpty()) {
        FRepertoireDonnees.clear();
        return;
    }
    FRepertoireDonnees = IncludeTrailingPathDelimiter(ARepertoire);
    // A folder that cannot be made is told, with the system's reason, by the first file written
    // there.
    (void)TDirectory::CreateDirectory(FRepertoireDonnees);
}

} // namespace orv
