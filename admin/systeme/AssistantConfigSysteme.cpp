/*
 * Carries out the verbs that change the machine's configuration, one verb per run.
 * ExecuterCommandeConfigSysteme takes the arguments from the command line and hands them to
 * ExecuterVerbeConfigSysteme, which runs ExecuterVerbe, turns an exception into a code and a
 * message, and journals the outcome. Within ExecuterVerbe the count of a verb's arguments is
 * checked before they are indexed. The class of the exception decides the exit code:
 * EArgumentAssistant gives 2, any other Exception gives 1. The places and names to work on come in
 * through TypeRacinesConfigSysteme.
 */
#include "admin/systeme/AssistantConfigSysteme.h"

#include "application/ServiceNTTramontis.h"
#include "foundation/Certificat.h"
#include "foundation/SessionWinHttp.h"
#include "messaging/AdminConfigHttp.h"
#include "platform/journal/JournalSysteme.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/service/Systemd.h"
#include "platform/text/Format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// A refusal of what was asked, told apart from a change that failed by its exit code.
class EArgumentAssistant : public Exception
{
    ORV_CLASSE(EArgumentAssistant, Exception)
public:
    explicit EArgumentAssistant(const QString& AMessage) : Exception(AMessage) {}
};

// Does not return, so code after a failed check may count on a good argument without an else. It
// quotes the argument as given: any shortening is done by the caller.
[[noreturn]] void RefuserArgumentAssistant(const QString& AArgument)
{
    throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_ArgumentRefuse_S(), {AArgument}));
}

void JournaliserAssistant(const QStringList& AArguments, const TypeResultatAssistant& AResultat)
{
    TEvenementSysteme e;
    e.Identifiant = u"orventa-config-admin"_s;
    // The password never is an argument; what is journalled is what was asked and its outcome.
    e.Message = AArguments.join(u' ') + u" : "_s + (AResultat.Code == 0 ? u"fait"_s : AResultat.Message);
    // A refusal (code 2) and a failed change (code 1) are both recorded as audit failures; the
    // message tells them apart.
    e.Type = AResultat.Code == 0 ? TypeEvenementSysteme::SuccesAudit : TypeEvenementSysteme::EchecAudit;
    e.Categorie = u"Sécurité"_s;
    (void)EcrireJournalSysteme(e);
}

// Text without control characters, of a bounded length: nothing in it can start a new line of the
// store's files nor of the machine hive.
QString TexteSimple(const QString& ATexte, int ALongueurMax)
{
    // The length counts UTF-16 units and is tested before the scan. A text of exactly ALongueurMax
    // passes, and so does an empty one.
    if (ATexte.size() > ALongueurMax)
        RefuserArgumentAssistant(ATexte.left(40));
    for (const QChar c : ATexte)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            RefuserArgumentAssistant(ATexte.left(40));
    return ATexte;
}

QString PrefixeValide(const QString& APrefixe)
{
    // Called for its exception alone: the URL parser then gets a text of bounded length without
    // control characters.
    TexteSimple(APrefixe, 2048);
    TypeUrlDecomposee url;
    if (!url.TrySetUrlComplete(APrefixe) || !APrefixe.endsWith(u'/') ||
        (url.Protocole.compare(u"http"_s, Qt::CaseInsensitive) != 0 &&
         url.Protocole.compare(u"https"_s, Qt::CaseInsensitive) != 0))
        RefuserArgumentAssistant(APrefixe);
    return APrefixe;
}

QString MasqueValide(const QString& AMasque, int& AFamille)
{
    static const QRegularExpression forme(u"^(0\\.0\\.0\\.0|\\[::\\]|\\d{1,3}(\\.\\d{1,3}){3}):(\\d{1,5})$"_s);
    const QRegularExpressionMatch m = forme.match(AMasque);
    if (!m.hasMatch())
        RefuserArgumentAssistant(AMasque);
    const uint port = m.captured(3).toUInt();
    if (port < 1 || port > 65535)
        RefuserArgumentAssistant(AMasque);
    // The pattern admits a bracket only in "[::]", so the first character is enough to tell the
    // families apart.
    AFamille = AMasque.startsWith(u'[') ? 23 : 2;
    return AMasque;
}

// An empty name stands for the controller's unit, and any other must equal it, case included. The
// answer is therefore always ARacines.ServiceControleur.
QString ServiceValide(const QString& ANom, const TypeRacinesConfigSysteme& ARacines)
{
    if (ANom.isEmpty())
        return ARacines.ServiceControleur;
    if (ANom != ARacines.ServiceControleur)
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_ServiceEtranger_S(), {ANom.left(80)}));
    return ANom;
}

// ANombre counts the verb itself: a verb with two arguments asks for 3. The match is exact, so
// afterwards every index below ANombre can be read with A[i].
void VerifierNombre(const QStringList& AArguments, qsizetype ANombre)
{
    if (AArguments.size() != ANombre)
        RefuserArgumentAssistant(AArguments.join(u' ').left(80));
}

// Gives one folder under the data root to the data group, making the missing folders on the way.
// The root itself must already exist. Only the last folder gets the group and the mode; parents
// made here keep what mkdir gave them.
void DroitsDossierDonnees(const QString& ADossier, const TypeRacinesConfigSysteme& ARacines)
{
    // The canonical path has its links resolved and is empty when the root does not exist.
    // ADossier is only cleaned as text, so it must be written under the resolved root to be
    // accepted.
    const QString racine = QFileInfo(ARacines.RacineDonnees).canonicalFilePath();
    if (racine.isEmpty() || !QDir::isAbsolutePath(ADossier))
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_DossierHorsRacine_S(), {ADossier}));
    // The folder is made only inside the root, part by part, so that no link leads elsewhere.
    const QString propre = QDir::cleanPath(ADossier);
    // The added slash matters: with the root "/srv/d", the folder "/srv/d2" starts with the same
    // text but is not inside. Cleaning comes first, so "/srv/d/../x" is compared as "/srv/x" and
    // refused.
    if (propre != racine && !propre.startsWith(racine + u'/'))
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_DossierHorsRacine_S(), {ADossier}));
    QString courant = racine;
    // For the root "/srv/d" and the folder "/srv/d/a/b", the parts are "a" then "b". For the root
    // itself there are none, and courant stays the root.
    for (const QString& partie : propre.mid(racine.size()).split(u'/', Qt::SkipEmptyParts)) {
        courant += u'/' + partie;
        struct stat etat
        {};
        const QByteArray chemin = QFile::encodeName(courant);
        // lstat does not follow a link, so a link in any part shows as a link and fails the
        // S_ISDIR test below. The second lstat fills etat for the folder just made.
        if (::lstat(chemin.constData(), &etat) != 0) {
            if (::mkdir(chemin.constData(), 0755) != 0 || ::lstat(chemin.constData(), &etat) != 0)
                throw Exception(Format(AssistantConfigSysteme_RS_FichierIllisible_S(), {courant}));
        }
        if (!S_ISDIR(etat.st_mode))
            throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_DossierHorsRacine_S(), {ADossier}));
    }
    const QByteArray groupeNom = ARacines.GroupeDonnees.toLocal8Bit();
    // getgrnam answers a pointer to storage that a later lookup may overwrite, so gr_gid is used
    // before any other one is made.
    const group* groupe = ::getgrnam(groupeNom.constData());
    if (!groupe)
        throw Exception(Format(AssistantConfigSysteme_RS_GroupeInconnu_S(), {ARacines.GroupeDonnees}));
    const QByteArray chemin = QFile::encodeName(courant);
    // The group changes before the mode, otherwise the former group would briefly hold write
    // access. The uid -1 leaves the owner as it is, and the set-group-ID bit in 02770 makes new
    // entries inherit the group.
    if (::lchown(chemin.constData(), uid_t(-1), groupe->gr_gid) != 0 || ::chmod(chemin.constData(), 02770) != 0)
        throw Exception(Format(AssistantConfigSysteme_RS_FichierIllisible_S(), {courant}));
}

// Reads and decodes the whole file before the first addition, so a file that cannot be decoded
// adds nothing. The additions then go one by one: if one throws, those before it are not taken
// back here.
void ImporterCertificatsAssistant(const QString& AFichier, const QByteArray& AMotDePasse, TAdminConfigHttp& AAdmin)
{
    QFile f(AFichier);
    const QFileInfo info(AFichier);
    if (!info.isFile() || info.size() > TailleMaxFichierCertificats || !f.open(QIODevice::ReadOnly))
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_FichierIllisible_S(), {AFichier}));
    // The read has its own bound, which holds even if the file grew after its size was taken.
    const QByteArray octets = f.read(TailleMaxFichierCertificats);
    std::vector<TypeCertificatHttp> certificats;
    // A PFX gives each certificate with its private key. The password is trimmed, so a line end
    // after it does not count, nor do blanks around it. Any other file gives at most one
    // certificate, without a key, and the password is not used.
    if (EstFichierPfx(octets)) {
        const Ref<IMagasinCertificats> pfx = OuvrirMagasinPfx(octets, QString::fromUtf8(AMotDePasse).trimmed());
        for (const Ref<ICertificat>& c : pfx->ListerCertificats())
            certificats.push_back({c->CertificatPem(), c->ClePriveePem()});
    } else if (const Ref<ICertificat> c = ChargerCertificat(octets)) {
        certificats.push_back({c->CertificatPem(), {}});
    }
    if (certificats.empty())
        throw Exception(AssistantConfigSysteme_RS_AucunCertificat());
    for (const TypeCertificatHttp& c : certificats)
        AAdmin.AjouterCertificat(c);
}

// A program of the package manager, run with an environment of the helper's own, nothing on
// its input; its standard output and error together.
int ExecuterOutilPaquets(const QString& AProgramme, const QStringList& AArguments, QByteArray& ASortie)
{
    // Answers the program's exit code, or -1 when it did not start or did not end normally.
    // ASortie is left untouched when it did not start.
    QProcess p;
    QProcessEnvironment env;
    env.insert(u"PATH"_s, u"/usr/sbin:/usr/bin:/sbin:/bin"_s);
    env.insert(u"LC_ALL"_s, u"C"_s);
    env.insert(u"DEBIAN_FRONTEND"_s, u"noninteractive"_s);
    // This replaces the inherited environment as a whole: the program sees these three variables
    // and nothing of the caller's.
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(AProgramme, AArguments);
    if (!p.waitForStarted())
        return -1;
    // The package manager may wait for another installation's lock: no time bound here.
    p.waitForFinished(-1);
    ASortie = p.readAll();
    // exitCode means something only after a normal exit; a program killed by a signal must not
    // pass for a 0.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The folder of root's where a package is copied; made when missing, refused when anyone else
// could change what lies in it.
QByteArray DossierPaquetsSur(const QString& ADossier)
{
    // mkpath also makes missing parents, and succeeds when the folder is already there.
    if (!QDir::isAbsolutePath(ADossier) || !QDir().mkpath(ADossier))
        throw Exception(Format(AssistantConfigSysteme_RS_FichierIllisible_S(), {ADossier}));
    const QByteArray chemin = QFile::encodeName(ADossier);
    struct stat etat
    {};
    // The folder must be a real one, not a link, and belong to the effective user. The mode is set
    // on every call, so a folder that existed with wider rights is closed before anything is
    // copied into it.
    if (::lstat(chemin.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode) || etat.st_uid != ::geteuid() ||
        ::chmod(chemin.constData(), 0700) != 0)
        throw Exception(Format(AssistantConfigSysteme_RS_FichierIllisible_S(), {ADossier}));
    return chemin;
}

// A folder of root's made for one package, and the package's copy in it: both go when it ends.
class TCopiePaquet
{
public:
    explicit TCopiePaquet(const QString& ADossierPaquets)
    {
        // mkdtemp writes the unique name over the X's in this buffer, so FChemin can be built only
        // afterwards. If it fails the constructor throws, the destructor does not run, and there
        // is nothing to remove.
        FDossier = DossierPaquetsSur(ADossierPaquets) + "/paquet-XXXXXX";
        if (!::mkdtemp(FDossier.data()))
            throw Exception(Format(AssistantConfigSysteme_RS_FichierIllisible_S(), {ADossierPaquets}));
        FChemin = FDossier + "/paquet.deb";
    }
    // The file goes first because rmdir wants an empty folder. When Copier never made the file,
    // unlink merely fails and the folder still goes.
    ~TCopiePaquet()
    {
        ::unlink(FChemin.constData());
        ::rmdir(FDossier.constData());
    }
    // Two copies of the object would remove the same folder, the first while the other still needs
    // it.
    TCopiePaquet(const TCopiePaquet&) = delete;
    TCopiePaquet& operator=(const TCopiePaquet&) = delete;

    // Copies what ASource reads, at most TailleMaxPaquet bytes; false on any failure.
    bool Copier(int ASource) const
    {
        // O_EXCL wants a file that does not exist yet, so Copier can succeed only once per object.
        const int cible = ::open(FChemin.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (cible < 0)
            return false;
        char tampon[65536];
        qint64 total = 0;
        bool ok = true;
        while (ok) {
            const ssize_t lu = ::read(ASource, tampon, sizeof tampon);
            if (lu < 0 && errno == EINTR)
                continue;
            // A read of 0 is the end of the source and keeps ok true; a negative one is an error.
            if (lu <= 0) {
                ok = lu == 0;
                break;
            }
            // The bytes are counted before they are written, so the copy never exceeds
            // TailleMaxPaquet even if the source grows while it is read. Exactly that size still
            // passes.
            total += lu;
            ok = total <= TailleMaxPaquet;
            // write may take less than it is given: if it takes 40000 of 65536 bytes, the next
            // turn starts at 40000 with 25536 left.
            for (ssize_t fait = 0; ok && fait < lu;) {
                const ssize_t n = ::write(cible, tampon + fait, size_t(lu - fait));
                if (n < 0 && errno == EINTR)
                    continue;
                ok = n > 0;
                fait += std::max<ssize_t>(n, 0);
            }
        }
        // fsync and close stand to the left of the &&, so both run after a failed copy too and the
        // descriptor is always released.
        ok = ::fsync(cible) == 0 && ok;
        return ::close(cible) == 0 && ok;
    }
    QString Chemin() const { return QFile::decodeName(FChemin); }

private:
    QByteArray FDossier;
    QByteArray FChemin;
};

// Installs the product's package from AFichier as the machine installs packages. The file is
// first copied into root's folder, read through a descriptor that follows no link: whoever
// named it keeps no hold on what is then checked and installed.
void InstallerPaquet(const QString& AFichier, const TypeRacinesConfigSysteme& R)
{
    // The path must already be in its cleaned form: "/tmp/a/../b.deb" or a doubled slash is
    // refused.
    if (!QDir::isAbsolutePath(AFichier) || !AFichier.endsWith(u".deb"_s) || QDir::cleanPath(AFichier) != AFichier)
        RefuserArgumentAssistant(AFichier.left(80));
    // O_NONBLOCK keeps the open from waiting when the path names a FIFO; the type is checked just
    // after, on the descriptor.
    const int source = ::open(QFile::encodeName(AFichier).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0)
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_FichierIllisible_S(), {AFichier}));
    // Declared at this level so that the copy outlives both tool runs below, and is removed on
    // every way out, exceptions included.
    std::optional<TCopiePaquet> copie;
    bool copiee = false;
    struct stat etat
    {};
    // fstat looks at the opened file, not at the path, which may name something else by now.
    if (::fstat(source, &etat) == 0 && S_ISREG(etat.st_mode) && etat.st_size <= TailleMaxPaquet) {
        // The descriptor has no owner object, so it is closed by hand before the exception goes
        // on.
        try {
            copie.emplace(R.DossierPaquets);
            copiee = copie->Copier(source);
        } catch (...) {
            ::close(source);
            throw;
        }
    }
    ::close(source);
    // One refusal for a file that is not regular, is too large or could not be copied whole.
    if (!copiee)
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_FichierIllisible_S(), {AFichier}));
    QByteArray sortie;
    if (ExecuterOutilPaquets(R.ProgrammeDpkgDeb, {u"--field"_s, copie->Chemin(), u"Package"_s}, sortie) != 0)
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_PaquetInvalide_S(), {AFichier}));
    // Asked for a single field, dpkg-deb prints its value alone. Its errors are merged into the
    // same output, so a warning would change the name and have the package refused.
    const QString nom = QString::fromUtf8(sortie).trimmed();
    // The name comes from the package and goes into a message, so it is checked for control
    // characters first.
    if (!R.PaquetsInstallables.contains(nom))
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_PaquetEtranger_S(), {TexteSimple(nom.left(80), 80)}));
    // The copy's path begins with "/": the package manager reads it as a file, never as an
    // option, and installs it with what it depends on.
    if (ExecuterOutilPaquets(R.ProgrammeApt,
                             {u"install"_s, u"-y"_s, u"-q"_s, u"-o"_s, u"DPkg::Lock::Timeout=600"_s, u"-o"_s,
                              u"Dpkg::Options::=--force-confdef"_s, u"-o"_s, u"Dpkg::Options::=--force-confold"_s,
                              copie->Chemin()},
                             sortie) != 0) {
        // Keeps the last three lines, joined by spaces: of 10 lines it takes those from index 7,
        // and of 2 it takes both.
        const QStringList lignes = QString::fromUtf8(sortie).trimmed().split(u'\n');
        throw Exception(Format(AssistantConfigSysteme_RS_EchecInstallationPaquet_S(),
                               {lignes.mid(std::max<qsizetype>(0, lignes.size() - 3)).join(u' ')}));
    }
}

// Each branch checks its own arguments and reports trouble only by throwing; a normal return means
// the verb is done.
void ExecuterVerbe(const QStringList& A, const QByteArray& AEntree, const TypeRacinesConfigSysteme& R)
{
    // Without arguments, value(0) is empty and matches no verb, so the last branch refuses it.
    const QString verbe = A.value(0);
    const auto admin = [&R] { return TAdminConfigHttp(R.DossierConfigHttp, R.ProprietaireConfigHttp); };
    if (verbe == u"reserver-url"_s) {
        VerifierNombre(A, 3);
        admin().CreerReservation(TypeReservationUrl(PrefixeValide(A[1]), TexteSimple(A[2], 4096)));
    } else if (verbe == u"supprimer-reservation"_s) {
        VerifierNombre(A, 2);
        admin().SupprimerReservation(TypeReservationUrl(PrefixeValide(A[1]), QString()));
    } else if (verbe == u"importer-certificats"_s) {
        VerifierNombre(A, 2);
        // A named object, because the import takes a reference it can change and uses the same one
        // for every certificate.
        TAdminConfigHttp a = admin();
        ImporterCertificatsAssistant(TexteSimple(A[1], 4096), AEntree, a);
    } else if (verbe == u"lier-certificat"_s) {
        VerifierNombre(A, 3);
        // Forty hex digits make the 20 bytes of a SHA-1. The check has to come first, since
        // fromHex skips invalid characters instead of failing.
        static const QRegularExpression sha1(u"^[0-9A-Fa-f]{40}$"_s);
        if (!sha1.match(A[1]).hasMatch())
            RefuserArgumentAssistant(A[1].left(80));
        TypeLiaisonCertificat l;
        l.MasqueReseau = MasqueValide(A[2], l.TypeAdresse);
        l.Sha1Certificat = QByteArray::fromHex(A[1].toLatin1());
        l.AppId = QUuid::fromString(QString::fromUtf16(AppIdLiaisonsOutil));
        admin().CreerLiaisonCertificat(l);
    } else if (verbe == u"supprimer-liaison"_s) {
        VerifierNombre(A, 2);
        TypeLiaisonCertificat l;
        l.MasqueReseau = MasqueValide(A[1], l.TypeAdresse);
        admin().SupprimerLiaisonCertificat(l);
    } else if (verbe == u"proxy"_s) {
        // The "direct" form sets nothing but Defini and relies on the initial values of
        // TypeProxySysteme for the rest.
        TypeProxySysteme p;
        p.Defini = true;
        if (A.value(1) == u"direct"_s) {
            VerifierNombre(A, 2);
        } else if (A.value(1) == u"nomme"_s) {
            VerifierNombre(A, 4);
            static const QRegularExpression serveur(u"^([a-z][a-z0-9+.-]*://)?[A-Za-z0-9.\\[\\]:_-]+(:\\d{1,5})?/?$"_s);
            if (!serveur.match(A[2]).hasMatch())
                RefuserArgumentAssistant(A[2].left(80));
            p.AccesDirect = false;
            p.Serveur = A[2];
            p.Exceptions = TexteSimple(A[3], 4096);
        } else {
            RefuserArgumentAssistant(A.value(1).left(80));
        }
        QString raison;
        if (!TSingletonSessionWinHttp::EcrireProxySysteme(p, &raison))
            throw Exception(raison);
    } else if (verbe == u"droits-dossier-donnees"_s) {
        VerifierNombre(A, 2);
        DroitsDossierDonnees(TexteSimple(A[1], 4096), R);
    } else if (verbe == u"service"_s) {
        VerifierNombre(A, 3);
        const QString action = A[1];
        // The name is checked before the action is looked at, so a foreign unit is refused
        // whatever was asked.
        const QString nom = ServiceValide(A[2], R);
        bool fait = false;
        if (action == u"creer"_s) {
            // The unit runs the installed controller, whatever program asked for it.
            TypeDescriptionUnite unite;
            unite.Description = QString::fromUtf16(TServiceControlManager::PrefixeTitre) + R.TitreService;
            unite.LigneCommande = {R.ProgrammeControleur, u"-svc"_s};
            unite.Utilisateur = QString::fromUtf16(TServiceControlManager::CompteService);
            // Lets the process bind ports below 1024 without being root.
            unite.Capacites = {u"CAP_NET_BIND_SERVICE"_s};
            unite.ChienDeGarde = true;
            const QString racine = QDir::cleanPath(R.RacineDonnees);
            unite.Environnement = {u"QT_QPA_PLATFORM=offscreen"_s,
                                   QString::fromLatin1(VarEnvDonneesCommunes) + u'=' + racine};
            // systemd names a state directory relative to /var/lib, and "/var/lib/" has 9
            // characters: "/var/lib/orventa" gives "orventa". A data root elsewhere leaves the
            // field unset.
            if (racine.startsWith(u"/var/lib/"_s))
                unite.DossierEtat = racine.mid(9);
            fait = TSystemd::InstallerUnite(nom, unite);
            // The verb counts as done once the unit is installed; the outcome of the reload and
            // activation does not change that.
            if (fait)
                (void)TSystemd::RechargerEtActiver(nom, true);
        } else if (action == u"supprimer"_s)
            fait = TServiceControlManager::DesinstallerServiceNT(nom);
        else if (action == u"demarrer"_s)
            fait = TServiceControlManager::DemarrerServiceNT(nom);
        else if (action == u"arreter"_s)
            fait = TServiceControlManager::StopperServiceNT(nom);
        else
            RefuserArgumentAssistant(action.left(80));
        if (!fait)
            throw Exception(Format(AssistantConfigSysteme_RS_EchecService_S(), {nom}));
    } else if (verbe == u"installer-paquet"_s) {
        VerifierNombre(A, 2);
        InstallerPaquet(TexteSimple(A[1], 4096), R);
    } else {
        throw EArgumentAssistant(Format(AssistantConfigSysteme_RS_VerbeInconnu_S(), {verbe.left(80)}));
    }
}

} // namespace

// Fields not set here keep the initial values from the header: owner 0 and the paths of apt-get
// and dpkg-deb.
TypeRacinesConfigSysteme TypeRacinesConfigSysteme::Systeme()
{
    TypeRacinesConfigSysteme r;
    r.DossierConfigHttp = QString::fromLatin1(DossierConfigHttpSysteme);
    r.RacineDonnees = QString::fromLatin1(DossierDonneesCommunesParDefaut);
    r.GroupeDonnees = u"orventa"_s;
    r.ServiceControleur = u"orventa-controleur"_s;
    r.TitreService = u"Contrôleur ORVENTA"_s;
    r.ProgrammeControleur = u"/usr/bin/orventa-controleur"_s;
    r.DossierPaquets = u"/var/cache/orventa/paquets"_s;
    r.PaquetsInstallables = {u"orventa-controleur"_s};
    return r;
}

TypeResultatAssistant ExecuterVerbeConfigSysteme(const QStringList& AArguments, const QByteArray& AEntree,
                                                 const TypeRacinesConfigSysteme& ARacines)
{
    TypeResultatAssistant resultat;
    try {
        ExecuterVerbe(AArguments, AEntree, ARacines);
    } catch (const EArgumentAssistant& e) {
        // The derived class must be caught before Exception, or every refusal would come out as a
        // failed change.
        resultat = {CodeAssistantArguments, e.Message()};
    } catch (const Exception& e) {
        resultat = {CodeAssistantEchec, e.Message()};
    }
    // Placed after the try, so that done, refused and failed verbs all reach the journal.
    JournaliserAssistant(AArguments, resultat);
    return resultat;
}

int ExecuterCommandeConfigSysteme(const TypeRacinesConfigSysteme& ARacines)
{
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    QByteArray entree;
    // Only this verb reads the standard input; reading it for the others could leave them waiting
    // on a terminal. If it cannot be opened, the password is simply empty.
    if (arguments.value(0) == QLatin1String("importer-certificats")) {
        QFile fichier;
        if (fichier.open(stdin, QIODevice::ReadOnly))
            entree = fichier.read(4096);
    }
    const TypeResultatAssistant resultat = ExecuterVerbeConfigSysteme(arguments, entree, ARacines);
    if (resultat.Code != 0)
        std::fprintf(stderr, "%s\n", resultat.Message.toUtf8().constData());
    return resultat.Code;
}

} // namespace orv
