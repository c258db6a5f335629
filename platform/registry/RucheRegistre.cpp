/*
 * Reads, writes, tests and deletes text values held in INI files, addressed by backslash-separated
 * key paths. Each operation first turns the path into a settings group and checks the value name
 * where there is one, then finds the hive's file and opens its own QSettings on it, so nothing is
 * cached here between calls. Changes are synced explicitly and judged by the resulting status, and
 * only a successful one goes on to flush the containing folder.
 */
#include "platform/registry/RucheRegistre.h"

#include "platform/rtl/VariablesEnvironnement.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

QString RacineDonneesCommunes()
{
    // Read at each call. A variable that is set but empty counts as unset, as it does for the two
    // hive overrides below.
    const QString valeur = qEnvironmentVariable(VarEnvDonneesCommunes);
    return valeur.isEmpty() ? QString::fromLatin1(DossierDonneesCommunesParDefaut) : valeur;
}

bool NomValide(const QString& ANom)
{
    // QSettings takes both characters as group separators, so a name "B/C" under key "A" would
    // land as value "C" of the sub-key "A\B". An empty name passes: it means the default value.
    return !ANom.contains(QLatin1Char('/')) && !ANom.contains(QLatin1Char('\\'));
}

// A value name may be empty (the key's default value); it is stored under a name no real value
// can take, since real names never hold a "/".
QString CleValeur(const QString& AGroupe, const QString& ANom)
{
    return AGroupe + QLatin1Char('/') + (ANom.isEmpty() ? QStringLiteral("@defaut") : ANom);
}

void SynchroniserDossierDe(const QString& AFichier)
{
    // The rename that replaces the hive is recorded in its folder, so the folder itself has to be
    // flushed for the new file to survive a power loss.
    const QByteArray dossier = QFile::encodeName(QFileInfo(AFichier).absolutePath());
    const int fd = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The rename is already done; a failed flush of the folder only weakens its durability.
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString TRucheRegistre::Fichier(TypeRuche ARuche)
{
    if (ARuche == TypeRuche::rMachine) {
        const QString valeur = qEnvironmentVariable(VarEnvRucheMachine);
        if (!valeur.isEmpty())
            return valeur;
        return RacineDonneesCommunes() + QStringLiteral("/registre/machine.ini");
    }
    // Any type other than rMachine ends up here.
    const QString valeur = qEnvironmentVariable(VarEnvRucheUtilisateur);
    if (!valeur.isEmpty())
        return valeur;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/orventa/registre.ini");
}

std::optional<QString> TRucheRegistre::Groupe(const QString& AChemin)
{
    QStringList parties;
    // Empty parts are dropped, so leading, trailing and doubled backslashes do not matter:
    // "\Software\\A\" gives "Software/A".
    for (const QString& partie : AChemin.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (partie.contains(QLatin1Char('/')))
            return std::nullopt;
        parties.append(partie);
    }
    if (parties.isEmpty())
        return std::nullopt;
    return parties.join(QLatin1Char('/'));
}

std::optional<QString> TRucheRegistre::Lire(TypeRuche ARuche, const QString& AChemin, const QString& ANom)
{
    const auto groupe = Groupe(AChemin);
    if (!groupe || !NomValide(ANom))
        return std::nullopt;
    QSettings reglages(Fichier(ARuche), QSettings::IniFormat);
    if (reglages.status() != QSettings::NoError)
        return std::nullopt;
    // An invalid variant means the value is absent. A value stored as empty text is valid and
    // comes back as an empty string, not as nothing.
    const QVariant valeur = reglages.value(CleValeur(*groupe, ANom));
    if (!valeur.isValid())
        return std::nullopt;
    return valeur.toString();
}

bool TRucheRegistre::Ecrire(TypeRuche ARuche, const QString& AChemin, const QString& ANom, const QString& AValeur,
                            QString* ARaison)
{
    // Fills the reason only when the caller asked for one and returns false, so that each refusal
    // below is a single return.
    auto echec = [&](const QString& ARaisonEchec) {
        if (ARaison)
            *ARaison = ARaisonEchec;
        return false;
    };
    const auto groupe = Groupe(AChemin);
    if (!groupe)
        return echec(QStringLiteral("invalid key path \"%1\"").arg(AChemin));
    if (!NomValide(ANom))
        return echec(QStringLiteral("invalid value name \"%1\"").arg(ANom));
    const QString fichier = Fichier(ARuche);
    if (!QDir().mkpath(QFileInfo(fichier).absolutePath()))
        return echec(QStringLiteral("cannot create the folder of \"%1\"").arg(fichier));
    QSettings reglages(fichier, QSettings::IniFormat);
    // A file that does not exist yet is no error, so the first write creates it. The check has to
    // come before setValue, since an unreadable hive must not be rewritten.
    if (reglages.status() != QSettings::NoError)
        return echec(QStringLiteral("\"%1\" cannot be read").arg(fichier));
    // QSettings writes through a temporary file renamed over the hive (atomic sync is its
    // default, and it flushes the file first); the folder is flushed below.
    reglages.setAtomicSyncRequired(true);
    reglages.setValue(CleValeur(*groupe, ANom), AValeur);
    // Written now rather than by the destructor, where a failure could no longer be reported to
    // the caller.
    reglages.sync();
    if (reglages.status() != QSettings::NoError)
        return echec(QStringLiteral("\"%1\" cannot be written").arg(fichier));
    SynchroniserDossierDe(fichier);
    return true;
}

bool TRucheRegistre::CleExiste(TypeRuche ARuche, const QString& AChemin)
{
    const auto groupe = Groupe(AChemin);
    if (!groupe)
        return false;
    QSettings reglages(Fichier(ARuche), QSettings::IniFormat);
    if (reglages.status() != QSettings::NoError)
        return false;
    // allKeys descends into sub-groups, so a key holding nothing but sub-keys is found too: a
    // stored "Software/A/B/Port" makes "Software\A" exist.
    reglages.beginGroup(*groupe);
    return !reglages.allKeys().isEmpty();
}

bool TRucheRegistre::Supprimer(TypeRuche ARuche, const QString& AChemin, const QString& ANom)
{
    const auto groupe = Groupe(AChemin);
    if (!groupe || !NomValide(ANom))
        return false;
    const QString fichier = Fichier(ARuche);
    QSettings reglages(fichier, QSettings::IniFormat);
    // An absent value gives false without the file being rewritten.
    if (reglages.status() != QSettings::NoError || !reglages.contains(CleValeur(*groupe, ANom)))
        return false;
    reglages.setAtomicSyncRequired(true);
    reglages.remove(CleValeur(*groupe, ANom));
    reglages.sync();
    if (reglages.status() != QSettings::NoError)
        return false;
    SynchroniserDossierDe(fichier);
    return true;
}

} // namespace orv
