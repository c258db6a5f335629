// The privileged helper's verbs, run as root in a temporary root (the HTTP store, the data root,
// the unit folder and the machine hive all under one temporary folder): what each verb changes,
// and the arguments it refuses without changing anything.

#include "admin/systeme/AssistantConfigSysteme.h"
#include "admin/systeme/tests/OutilsSystemeEssai.h"
#include "foundation/SessionWinHttp.h"
#include "messaging/AdminConfigHttp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <grp.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// A self-signed server certificate and its key, in PEM.
QByteArray CertificatServeurAssistant(QByteArray& ASha1)
{
    EVP_PKEY* cle = EVP_EC_gen("P-256");
    X509* x = X509_new();
    // X.509 numbers its versions from zero, so 2 means a version 3 certificate.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 9);
    // Validity starts an hour ago and ends a day from now, so the certificate is current whenever
    // the test runs.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, cle);
    X509_NAME* nom = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nom, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("essai"), -1, -1, 0);
    // Issuer and subject are the same name and the certificate's own key signs it, which makes it
    // self-signed. The fields are set before X509_sign because the signature covers them.
    X509_set_issuer_name(x, nom);
    X509_sign(x, cle, EVP_sha256());
    unsigned char empreinte[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    // The digest is taken after signing, since it covers the whole encoded certificate, signature
    // included. SHA-1 gives 20 bytes, so ASha1 receives 40 upper-case hexadecimal digits, the form
    // the verb "lier-certificat" is given below.
    X509_digest(x, EVP_sha1(), empreinte, &taille);
    ASha1 = QByteArray(reinterpret_cast<const char*>(empreinte), int(taille)).toHex().toUpper();
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, x);
    char* d = nullptr;
    // d points into the BIO's own buffer, so the bytes are copied into pem before BIO_free
    // releases them. The PEM text holds the certificate alone; the key is freed here.
    const long n = BIO_get_mem_data(b, &d);
    QByteArray pem(d, int(n));
    BIO_free(b);
    X509_free(x);
    EVP_PKEY_free(cle);
    return pem;
}

// Redirects what the verbs touch in two ways: the unit folder and the machine hive through
// environment variables, the rest through Racines, which Executer passes with each call.
// GoogleTest builds a new fixture for each test, so a test starts from an empty store and sees
// nothing of another test's verbs.
class AssistantConfigSysteme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so without root's rights
        // no verb is run.
        ASSERT_EQ(::geteuid(), 0u) << "the helper's verbs are run as root";
        ASSERT_TRUE(QDir(Racine.path()).mkpath(u"http"_s));
        ASSERT_TRUE(QDir(Racine.path()).mkpath(u"donnees"_s));
        ::chmod(QFile::encodeName(Racine.path()).constData(), 0755);
        ::chmod(QFile::encodeName(Racine.filePath(u"http"_s)).constData(), 0755);
        // The old values are read before qputenv replaces them; TearDown puts them back by the
        // same indices.
        FAnciennes[0] = qgetenv("ORVENTA_SYSTEMD_UNIT_DIR");
        FAnciennes[1] = qgetenv("ORVENTA_REGISTRY_MACHINE");
        // Neither the unit folder nor the hive file exists at this point, so what a test finds
        // there was written by a verb.
        qputenv("ORVENTA_SYSTEMD_UNIT_DIR", Racine.filePath(u"unites"_s).toUtf8());
        qputenv("ORVENTA_REGISTRY_MACHINE", Racine.filePath(u"machine.ini"_s).toUtf8());
        Racines.DossierConfigHttp = Racine.filePath(u"http"_s);
        // The store's expected owner is the user running the test, the same value the first test
        // gives the TAdminConfigHttp that reads the store back.
        Racines.ProprietaireConfigHttp = ::getuid();
        Racines.RacineDonnees = Racine.filePath(u"donnees"_s);
        // The process's own group is used, so the data folder's rights can be tested without
        // adding a group to the machine.
        Racines.GroupeDonnees = QString::fromLocal8Bit(::getgrgid(::getgid())->gr_name);
        // The service cases below depend on this name: creating it succeeds, while "sshd" is
        // refused.
        Racines.ServiceControleur = u"orventa-essai-assistant"_s;
        Racines.TitreService = u"Essai"_s;
        Racines.ProgrammeControleur = u"/usr/bin/orventa-controleur"_s;
    }
    void TearDown() override
    {
        const char* noms[] = {"ORVENTA_SYSTEMD_UNIT_DIR", "ORVENTA_REGISTRY_MACHINE"};
        // qgetenv returns an empty array for a variable that was not set, so an empty saved value
        // is restored by unsetting. The order of noms must match the indices filled in SetUp.
        for (int i = 0; i < 2; ++i)
            if (FAnciennes[i].isEmpty())
                qunsetenv(noms[i]);
            else
                qputenv(noms[i], FAnciennes[i]);
    }
    TypeResultatAssistant Executer(const QStringList& AArguments, const QByteArray& AEntree = {})
    {
        // The verb runs inside the test process, so it sees the environment set by SetUp and its
        // result comes back directly.
        return ExecuterVerbeConfigSysteme(AArguments, AEntree, Racines);
    }
    // Every file under the temporary root with its contents: what a refused verb must leave as it was.
    QString Etat() const
    {
        QString etat;
        // A std::function rather than a plain lambda, because the body calls itself by name for
        // subfolders. Sorting by name makes two walks of an unchanged tree give the same text, and
        // QDir::System also lists links whose target is missing.
        const std::function<void(const QString&)> parcourir = [&](const QString& ADossier) {
            for (const QFileInfo& f :
                 QDir(ADossier).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
                // The permissions are part of the text, so a verb that changed a mode and no
                // contents would still be noticed.
                etat += f.filePath() + u' ' + QString::number(f.permissions()) + u'\n';
                // Links to folders are not followed: one test places a link to /etc, and the walk
                // would otherwise read that whole tree. Such a link falls to the next branch,
                // where opening a folder fails, so just its own line is kept.
                if (f.isDir() && !f.isSymLink())
                    parcourir(f.filePath());
                else if (QFile g(f.filePath()); g.open(QIODevice::ReadOnly))
                    etat += QString::fromUtf8(g.readAll());
            }
        };
        parcourir(Racine.path());
        return etat;
    }

    // Removed with its contents when the fixture is destroyed, after TearDown.
    QTemporaryDir Racine;
    TypeRacinesConfigSysteme Racines;
    QByteArray FAnciennes[2];
};

// Runs a chain of verbs that build on one state, reads the result back from the store, the proxy
// settings, the file system and the unit file, then runs the verbs that undo part of it.
TEST_F(AssistantConfigSysteme, EachVerbChangesWhatItNames)
{
    QByteArray sha1;
    const QString fichierCertificat = Racine.filePath(u"serveur.pem"_s);
    {
        // The inner scope closes the file, which flushes it before the import verb opens it.
        // Writing it also fills sha1, which the binding rows below need.
        QFile f(fichierCertificat);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CertificatServeurAssistant(sha1));
    }
    // SetUp makes "donnees" but not this subfolder, so the stat further down shows that the verb
    // created it.
    const QString sousDossier = Racine.filePath(u"donnees/Tramontis"_s);
    // The order counts: the binding on [::]:8443 has to exist before "supprimer-liaison" can
    // remove it. In the SDDL text, D: opens the access list and (A;;GX;;;BU) allows generic
    // execute to the built-in users group.
    const std::vector<QStringList> verbes = {
        {u"reserver-url"_s, u"https://+:8443/orventa/"_s, u"D:(A;;GX;;;BU)"_s},
        {u"importer-certificats"_s, fichierCertificat},
        {u"lier-certificat"_s, QString::fromLatin1(sha1), u"0.0.0.0:8443"_s},
        {u"lier-certificat"_s, QString::fromLatin1(sha1), u"[::]:8443"_s},
        {u"supprimer-liaison"_s, u"[::]:8443"_s},
        {u"proxy"_s, u"nomme"_s, u"http://proxy.essai:3128"_s, u"localhost;127.0.0.1"_s},
        {u"droits-dossier-donnees"_s, sousDossier},
        {u"service"_s, u"creer"_s, u"orventa-essai-assistant"_s},
    };
    for (const QStringList& v : verbes) {
        // The check does not stop the loop, so the remaining verbs still run and a failure names
        // the verb with its arguments.
        const TypeResultatAssistant r = Executer(v);
        EXPECT_EQ(r.Code, 0) << v.join(u' ').toStdString() << ": " << r.Message.toStdString();
    }
    // Read back by a separate object opened on the same folder, so the checks rest on what was
    // stored and not on the helper's answers.
    TAdminConfigHttp admin(Racines.DossierConfigHttp, ::getuid());
    // A fatal check, because the next line indexes the first element.
    ASSERT_EQ(admin.ListerReservationsUrl().size(), 1u);
    EXPECT_EQ(admin.ListerReservationsUrl()[0].PrefixeUrl, u"https://+:8443/orventa/"_s);
    const auto liaisons = admin.ListerLiaisonsCertificats();
    // Two bindings were made and the IPv6 one was removed, so one is left and it must be the IPv4
    // one.
    ASSERT_EQ(liaisons.size(), 1u);
    EXPECT_EQ(liaisons[0].MasqueReseau, u"0.0.0.0:8443"_s);
    // This identifier was not among the verb's arguments: the helper supplies it itself.
    EXPECT_EQ(liaisons[0].AppId, QUuid::fromString(u"{23CB6E9A-ECD5-4ED5-A6BC-65F378452B07}"_s));
    const TypeProxySysteme proxy = TSingletonSessionWinHttp::LireProxySysteme();
    EXPECT_FALSE(proxy.AccesDirect);
    EXPECT_EQ(proxy.Serveur, u"http://proxy.essai:3128"_s);
    struct stat etat
    {};
    ASSERT_EQ(::stat(QFile::encodeName(sousDossier).constData(), &etat), 0);
    // The mask drops the file type bits from st_mode. 02770 gives owner and group full access and
    // others none; the leading 2 is the set-group-ID bit, by which files created inside take the
    // folder's group.
    EXPECT_EQ(etat.st_mode & 07777, 02770u);
    QFile unite(Racine.filePath(u"unites/orventa-essai-assistant.service"_s));
    ASSERT_TRUE(unite.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(unite.readAll());
    // The program from Racines.ProgrammeControleur and its argument are quoted separately, so a
    // space in the path would not split the command.
    EXPECT_TRUE(texte.contains(u"\"/usr/bin/orventa-controleur\" \"-svc\""_s)) << texte.toStdString();

    // The undoing verbs come last, because they remove what the checks above read.
    EXPECT_EQ(Executer({u"proxy"_s, u"direct"_s}).Code, 0);
    EXPECT_TRUE(TSingletonSessionWinHttp::LireProxySysteme().AccesDirect);
    EXPECT_EQ(Executer({u"supprimer-reservation"_s, u"https://+:8443/orventa/"_s}).Code, 0);
    EXPECT_EQ(Executer({u"service"_s, u"supprimer"_s, QString()}).Code, 0);
    EXPECT_FALSE(unite.exists());
}

TEST_F(AssistantConfigSysteme, RefusedArgumentsChangeNothing)
{
    // The link gives a path that lies under the data root as text but leads to /etc, so comparing
    // path prefixes would not be enough to refuse "donnees/lien/x".
    ASSERT_TRUE(QFile::link(u"/etc"_s, Racine.filePath(u"donnees/lien"_s)));
    // Forty hexadecimal digits make a well-formed thumbprint, so the rows using it are refused for
    // their address or port and not for the thumbprint.
    const QString sha1(40, u'A');
    // Several rows are near misses of an accepted call: a missing SDDL text, a line break inside a
    // value, a host name where an address is due, and ports 0 and 65536, which lie just outside 1
    // to 65535.
    const std::vector<QStringList> refuses = {
        {},
        {u"inconnu"_s},
        {u"reserver-url"_s, u"http://+:80/a/"_s},
        {u"reserver-url"_s, u"ftp://+:21/a/"_s, u"D:(A;;GX;;;BU)"_s},
        {u"reserver-url"_s, u"http://+:80/a\nb/"_s, u"D:(A;;GX;;;BU)"_s},
        {u"reserver-url"_s, u"http://+:80/a/"_s, u"D:(A;;GX;;;BU)\n"_s},
        {u"droits-dossier-donnees"_s, u"/etc"_s},
        {u"droits-dossier-donnees"_s, Racine.filePath(u"donnees/../http"_s)},
        {u"droits-dossier-donnees"_s, Racine.filePath(u"donnees/lien/x"_s)},
        {u"droits-dossier-donnees"_s, u"donnees"_s},
        {u"service"_s, u"creer"_s, u"sshd"_s},
        {u"service"_s, u"redemarrer"_s, u"orventa-essai-assistant"_s},
        {u"lier-certificat"_s, sha1, u"0.0.0.0:0"_s},
        {u"lier-certificat"_s, sha1, u"0.0.0.0:65536"_s},
        {u"lier-certificat"_s, u"XYZ"_s, u"0.0.0.0:443"_s},
        {u"lier-certificat"_s, sha1, u"exemple.fr:443"_s},
        {u"supprimer-liaison"_s, u"0.0.0.0:99999"_s},
        {u"proxy"_s, u"nomme"_s, u"a b"_s, QString()},
        {u"proxy"_s, u"nomme"_s, u"proxy:3128"_s, u"x\ny"_s},
        {u"proxy"_s, u"tunnel"_s},
        {u"importer-certificats"_s, Racine.filePath(u"absent.p12"_s)},
        {u"importer-certificats"_s, Racine.filePath(u"donnees"_s)},
    };
    // Taken after the link is made, so the link appears in both snapshots.
    const QString avant = Etat();
    for (const QStringList& v : refuses) {
        const TypeResultatAssistant r = Executer(v);
        // The exact code matters: it tells arguments refused at the outset from
        // CodeAssistantEchec, an operation that was tried and failed.
        EXPECT_EQ(r.Code, CodeAssistantArguments) << v.join(u'|').toStdString() << ": " << r.Message.toStdString();
        EXPECT_FALSE(r.Message.isEmpty());
    }
    // One comparison covers the whole list; it shows that something changed but not which row did
    // it.
    EXPECT_EQ(Etat(), avant);
}

TEST_F(AssistantConfigSysteme, AFileWithoutCertificateFailsAndStoresNothing)
{
    const QString fichier = Racine.filePath(u"vide.crt"_s);
    {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pas un certificat");
    }
    // The path is acceptable and the file readable, so the verb goes on to parse it and answers
    // failure rather than refused arguments. The second value is the verb's input, where the
    // password travels, and the message must not repeat it.
    const TypeResultatAssistant r = Executer({u"importer-certificats"_s, fichier}, "secret");
    EXPECT_EQ(r.Code, CodeAssistantEchec);
    EXPECT_FALSE(r.Message.contains(u"secret"_s));
    // The certificate folder must not even be created when the import yields nothing.
    EXPECT_FALSE(QDir(Racines.DossierConfigHttp).exists(u"certificats"_s));
}

// The update's package: copied into root's folder, checked as a Debian package of the product,
// installed by the package manager; the folder is empty again whatever happened.
class InstallationPaquet : public ::testing::Test
{
protected:
    // A plain UTF-16 pointer can be a constexpr member; it is turned into a QString where one is
    // needed.
    static constexpr const char16_t* Produit = u"orventa-essai-maj";
    void SetUp() override
    {
        Racines.DossierPaquets = Dossier.filePath(u"paquets"_s);
        // The list of accepted package names holds this one alone, which is what makes
        // "orventa-essai-autre" a stranger below.
        Racines.PaquetsInstallables = {QString::fromUtf16(Produit)};
        Paquet = essai::FabriquerPaquetDebianEssai(Dossier.path(), QString::fromUtf16(Produit));
        ASSERT_FALSE(Paquet.isEmpty()) << "dpkg-deb made no package";
    }
    static QString Etat(const QString& ANom)
    {
        QProcess p;
        // dpkg-query prints three words, such as "install ok installed". For a package it does not
        // know it writes its error elsewhere and leaves standard output empty, so the result is
        // then an empty text.
        p.start(u"dpkg-query"_s, {u"-W"_s, u"-f=${Status}"_s, ANom});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Hidden entries count, so a leftover temporary file would be seen. A folder that was never
    // created also counts as empty.
    bool DossierPaquetsVide() const { return QDir(Racines.DossierPaquets).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir Dossier;
    TypeRacinesConfigSysteme Racines;
    QString Paquet;
};

TEST_F(InstallationPaquet, OnlyTheProductsOwnDebianFileIsTaken)
{
    // A valid package in every respect but its name, so its refusal comes from the list in
    // Racines.PaquetsInstallables.
    const QString etranger = essai::FabriquerPaquetDebianEssai(Dossier.path(), u"orventa-essai-autre"_s);
    ASSERT_FALSE(etranger.isEmpty());
    const QString texte = Dossier.filePath(u"texte.deb"_s);
    {
        QFile f(texte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line is the signature of an ar archive, with which a real .deb begins, so
        // looking at the first bytes alone would let this file through.
        f.write("!<arch>\nrien\n");
    }
    const QString lien = Dossier.filePath(u"lien.deb"_s);
    // The link leads to the accepted package and the copy below has its exact contents, so these
    // cases fail for being a link and for lacking the .deb suffix.
    ASSERT_TRUE(QFile::link(Paquet, lien));
    ASSERT_TRUE(QDir(Dossier.path()).mkpath(u"dossier.deb"_s));
    const QString copieSansSuffixe = Dossier.filePath(u"paquet.bin"_s);
    ASSERT_TRUE(QFile::copy(Paquet, copieSansSuffixe));
    // The option case ends in ".deb" but starts with dashes, and apt-get would read it as an
    // option. The ".." case names the accepted package once the path is worked out, so it is the
    // form of the path that is refused.
    const struct
    {
        const char* nom;
        QStringList arguments;
    } cas[] = {
        {"no file", {u"installer-paquet"_s}},
        {"two files", {u"installer-paquet"_s, Paquet, Paquet}},
        {"relative path", {u"installer-paquet"_s, u"orventa-essai-maj.deb"_s}},
        {"option", {u"installer-paquet"_s, u"--reinstall=x.deb"_s}},
        {"not a .deb", {u"installer-paquet"_s, copieSansSuffixe}},
        {"path with ..", {u"installer-paquet"_s, Dossier.filePath(u"paquets/../orventa-essai-maj.deb"_s)}},
        {"missing", {u"installer-paquet"_s, Dossier.filePath(u"absent.deb"_s)}},
        {"link", {u"installer-paquet"_s, lien}},
        {"folder", {u"installer-paquet"_s, Dossier.filePath(u"dossier.deb"_s)}},
        {"not a package", {u"installer-paquet"_s, texte}},
        {"another package", {u"installer-paquet"_s, etranger}},
    };
    for (const auto& c : cas) {
        const TypeResultatAssistant r = ExecuterVerbeConfigSysteme(c.arguments, {}, Racines);
        EXPECT_EQ(r.Code, CodeAssistantArguments) << c.nom << ": " << r.Message.toStdString();
        EXPECT_FALSE(r.Message.isEmpty()) << c.nom;
        // Checked after each case, so a copy left by one refusal is reported under that case's
        // name.
        EXPECT_TRUE(DossierPaquetsVide()) << c.nom;
    }
    EXPECT_TRUE(Etat(u"orventa-essai-autre"_s).isEmpty() || !Etat(u"orventa-essai-autre"_s).contains(u"installed"_s));
}

TEST_F(InstallationPaquet, ThePackageManagerInstallsIt)
{
    if (::geteuid() != 0 || !QFileInfo(Racines.ProgrammeApt).isExecutable()) {
        GTEST_SKIP() << "installing a package needs root and apt-get";
    }
    const QString nom = QString::fromUtf16(Produit);
    // The leading space matters: "unknown ok not-installed" also ends in "installed", but with a
    // dash before it, so it does not match.
    ASSERT_FALSE(Etat(nom).contains(u" installed"_s)) << "left by an earlier run";
    const TypeResultatAssistant r = ExecuterVerbeConfigSysteme({u"installer-paquet"_s, Paquet}, {}, Racines);
    // Both facts are recorded before the purge, which would erase them.
    const bool installe = Etat(nom) == u"install ok installed"_s;
    const bool temoin = QFile::exists(u"/usr/share/"_s + nom + u"/temoin"_s);
    // Removed before anything is checked, whatever the checks find.
    QProcess purge;
    purge.setStandardOutputFile(QProcess::nullDevice());
    // The lock option makes apt-get wait up to 600 seconds for another package operation to finish
    // instead of failing at once.
    purge.start(u"apt-get"_s, {u"purge"_s, u"-y"_s, u"-qq"_s, u"-o"_s, u"DPkg::Lock::Timeout=600"_s, nom});
    purge.waitForFinished(-1);
    EXPECT_EQ(r.Code, 0) << r.Message.toStdString();
    EXPECT_TRUE(installe);
    EXPECT_TRUE(temoin);
    EXPECT_TRUE(DossierPaquetsVide());
    // Looked up again after the purge, unlike temoin, which was recorded before it: the file must
    // have come and gone with the package.
    EXPECT_FALSE(QFile::exists(u"/usr/share/"_s + nom + u"/temoin"_s));
}

} // namespace
