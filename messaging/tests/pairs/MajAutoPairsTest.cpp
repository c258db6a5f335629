// The automatic update against tests/peers/http_peer.py over HTTPS with the test authority:
// the service's answer decides, the package downloads with its progress into a private folder,
// and only a package whose signature the key made for the test accepts is handed over.

#include "foundation/DictionnaireExtensions.h"
#include "messaging/MajAuto.h"
#include "tests/support/InformationApplicationEssai.h"
#include "tests/support/PairExterne.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::essai::DossierPairs;
using orv::essai::TPairExterne;

namespace {

// A signing key made for the run; the program only ever holds its public half.
class TCleEssai
{
public:
    // EVP_PKEY_keygen allocates the key itself because FCle starts out null. The context can go at
    // once, while the key stays owned by this object until the destructor frees it.
    TCleEssai()
    {
        EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(c);
        EVP_PKEY_keygen(c, &FCle);
        EVP_PKEY_CTX_free(c);
    }
    ~TCleEssai() { EVP_PKEY_free(FCle); }
    QString Publique() const
    {
        // A raw Ed25519 public key is exactly 32 bytes. n goes in as the room available and comes
        // back as the length written. The Base64 text is the form CleVerification is given in
        // SetUp.
        unsigned char octets[32];
        size_t n = sizeof octets;
        EVP_PKEY_get_raw_public_key(FCle, octets, &n);
        return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(octets), int(n)).toBase64());
    }
    QByteArray Signer(const QByteArray& ADonnees) const
    {
        // An Ed25519 signature is 64 bytes whatever the size of the data, so the buffer can be
        // sized before signing.
        QByteArray signature(64, '\0');
        size_t n = 64;
        EVP_MD_CTX* m = EVP_MD_CTX_new();
        // The digest is null because Ed25519 does its own hashing. It also signs in one pass,
        // hence the single EVP_DigestSign over the whole data rather than update calls.
        EVP_DigestSignInit(m, nullptr, nullptr, nullptr, FCle);
        EVP_DigestSign(m, reinterpret_cast<unsigned char*>(signature.data()), &n,
                       reinterpret_cast<const unsigned char*>(ADonnees.constData()), size_t(ADonnees.size()));
        EVP_MD_CTX_free(m);
        return signature;
    }

private:
    EVP_PKEY* FCle = nullptr;
};

// Returns void because ASSERT_TRUE needs it. A failed open is recorded and leaves this helper, but
// the calling test goes on. Opening with WriteOnly truncates, so a second call replaces the
// earlier content, and the file is closed on return, before the peer is asked to serve it.
void Ecrire(const QString& AChemin, const QByteArray& AOctets)
{
    QFile f(AChemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AOctets);
}

class ServiceMaj : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The certificates and the folder of files must exist before the peer starts, since their
        // paths are on its command line. The URL further down comes after the start because it
        // needs the peer's port.
        ASSERT_TRUE(essai::CopierCertificatsPairs(FCertificats.path()));
        ASSERT_TRUE(QDir(FPair.Dossier()).mkpath(u"fichiers"_s));
        ASSERT_TRUE(FPair.Demarrer(u"/usr/bin/python3"_s,
                                   {DossierPairs() + u"/http_peer.py"_s, u"--out"_s, FPair.Dossier(), u"--files"_s,
                                    FPair.Chemin(u"fichiers"_s), u"--maj-answer"_s, FPair.Chemin(u"maj.xml"_s),
                                    u"--cert"_s, FCertificats.filePath(u"serveur.pem"_s), u"--key"_s,
                                    FCertificats.filePath(u"serveur.key"_s)}));
        // An empty answer file is the starting state of each test: until Publier is called, the
        // service has nothing to offer. OnDemandAndAtLaunch relies on this for its first checks.
        Ecrire(FPair.Chemin(u"maj.xml"_s), QByteArray());
        FParametres.UrlServiceWeb = Url(u"/soapInfos.php"_s);
        FParametres.FichierAutorites = FCertificats.filePath(u"ca.pem"_s);
        FParametres.CleVerification = FCle.Publique();
        FParametres.DossierTelechargement = FTelechargements.path();
        FParametres.DelaiConnexionMs = 10000;
        // ParametresMajAuto() gives a reference to settings shared by the whole program, so the
        // old ones are kept here and put back by TearDown. Otherwise the next test would inherit a
        // port and folders that are gone.
        FAncienParametres = ParametresMajAuto();
        ParametresMajAuto() = FParametres;
        TMajLogicielSW::ModeService() = false;
        FInfo = CreerRef<TInformationApplicationEssai>(TypeVersion({11, 0, 5, 6}, u"ORVENTA"_s));
        FInfo->GenreApplication = 5;
        TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, FInfo);
        FAncienAffichage = InstallerAffichageFicheMajAuto(nullptr);
        // Stands in for the installer: it notes the package path and parameters, and starts
        // nothing. The content is read during the call because the downloaded file disappears with
        // its session, so a test could no longer open it afterwards.
        FAncienneRemise = InstallerRemiseInstallation([this](const QString& APaquet, const QString& AParametres) {
            Remises.push_back({APaquet, AParametres});
            QFile f(APaquet);
            RemisContenu = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            return true;
        });
    }
    // Undoes SetUp's changes to the shared state. The hand-over callback holds this fixture's
    // address and must be replaced before the fixture is destroyed.
    void TearDown() override
    {
        TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
        InstallerAffichageFicheMajAuto(FAncienAffichage);
        InstallerRemiseInstallation(FAncienneRemise);
        ParametresMajAuto() = FAncienParametres;
    }
    QString Url(const QString& AChemin) const { return u"https://127.0.0.1:%1%2"_s.arg(FPair.Port()).arg(AChemin); }
    void Publier(const QString& AVersion, const QString& AUrlPaquet = QString())
    {
        const QStringList n = AVersion.split(u'.');
        Ecrire(FPair.Chemin(u"maj.xml"_s),
               u"<MiseAJour><URLDetailMAJ>https://www.tramontis.fr/notes</URLDetailMAJ><URL>%1</URL>"
               u"<VersionCommerciale>2013</VersionCommerciale><DateMAJ>01/02/2026</DateMAJ><Version>%2</Version>"
               u"<SousVersion>%3</SousVersion><Release>%4</Release><SousRelease>%5</SousRelease></MiseAJour>"_s
                   .arg(AUrlPaquet.isEmpty() ? Url(u"/fichiers/paquet.bin"_s) : AUrlPaquet, n[0], n[1], n[2], n[3])
                   .toUtf8());
    }
    // The signature lies beside the package under the same name with .sig added. The two are
    // written independently, which lets a test publish a pair that does not match.
    void DeposerPaquet(const QByteArray& AContenu, const QByteArray& ASignature)
    {
        Ecrire(FPair.Chemin(u"fichiers/paquet.bin"_s), AContenu);
        Ecrire(FPair.Chemin(u"fichiers/paquet.bin.sig"_s), ASignature);
    }
    // What the peer noted of the requests it received. A missing file reads as an empty text, so
    // after deleting soap.txt an empty result means that no request came.
    QString Soap() const
    {
        QFile f(FPair.Chemin(u"soap.txt"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order, so these folders outlive FPair, which was started
    // with paths inside the first one.
    QTemporaryDir FCertificats, FTelechargements;
    TPairExterne FPair;
    TCleEssai FCle;
    TypeParametresMajAuto FParametres, FAncienParametres;
    Ref<TInformationApplicationEssai> FInfo;
    TypeAffichageFicheMajAuto FAncienAffichage;
    TypeRemiseInstallation FAncienneRemise;
    std::vector<std::pair<QString, QString>> Remises;
    QByteArray RemisContenu;
};

} // namespace

TEST_F(ServiceMaj, PublishedVersionDecides)
{
    const struct
    {
        QString publiee;
        bool offerte;
        bool nonProduite;
    } cas[] = {{u"11.0.5.7"_s, true, false},
               {u"11.1.0.0"_s, true, false},
               {u"11.0.5.6"_s, false, false},
               {u"11.0.5.5"_s, false, true}};
    for (const auto& c : cas) {
        Publier(c.publiee);
        // A new session for each case, so that the answer to one publication cannot be taken for
        // the next.
        TMAJAuto s(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
        s.DemanderUrlMaj();
        EXPECT_EQ(s.SWVersion().EnChaine(u"."_s), c.publiee);
        if (c.nonProduite) {
            EXPECT_THROW(s.MiseAJourDisponible(), EExceptionControleVersionNonProduite);
        } else {
            EXPECT_EQ(s.MiseAJourDisponible(), c.offerte) << c.publiee.toStdString();
        }
    }
    // The request as the service read it.
    const QString soap = Soap();
    // The peer's record begins with the SOAP action, quotes included. The update request travels
    // as text inside the envelope, which is why its own tags are searched for in escaped form.
    EXPECT_TRUE(soap.startsWith(u"\"urn:InfosDynamiques-InfosDynamiquesPort#DemanderURLMiseAJour\""_s));
    EXPECT_TRUE(soap.contains(u"&lt;DemandeUrlMaj&gt;&lt;Produit&gt;ORVENTA&lt;/Produit&gt;&lt;Composant&gt;"
                              u"CONTROLEUR&lt;/Composant&gt;"_s))
        << soap.toStdString();
    EXPECT_TRUE(soap.contains(u"&lt;SousRelease&gt;6&lt;/SousRelease&gt;&lt;MagicKey&gt;"_s));
    EXPECT_FALSE(soap.contains(u"&lt;Test&gt;"_s));

    // One byte per number on the wire: 300 is refused rather than read as 44.
    Publier(u"300.0.0.0"_s);
    TMAJAuto s(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
    // The refusal comes while the answer is being read, before any comparison with the running
    // version.
    EXPECT_THROW(s.DemanderUrlMaj(), EExceptionReceptionXml);
}

TEST_F(ServiceMaj, OnDemandAndAtLaunch)
{
    int affichages = 0;
    int mode = -1;
    InstallerAffichageFicheMajAuto([&](TModeleFicheMajAuto& AFiche) {
        ++affichages;
        mode = AFiche.ModeAffichage();
        return TModeleFicheMajAuto::TypeResultat::Annuler;
    });
    // No answer: the up-to-date dialog on demand, nothing at launch.
    EXPECT_FALSE(VerifierMiseAJour(TypeVersion({11, 0, 5, 6})));
    EXPECT_EQ(affichages, 1);
    EXPECT_EQ(mode, TModeleFicheMajAuto::ModeAJour);
    EXPECT_FALSE(TMajLogicielSW::MAJAuto(true, true, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure));
    EXPECT_EQ(affichages, 1);
    // A running build newer than the published one: silent either way.
    Publier(u"11.0.5.1"_s);
    EXPECT_FALSE(VerifierMiseAJour(TypeVersion({11, 0, 5, 6})));
    EXPECT_EQ(affichages, 1);
    Publier(u"11.0.6.0"_s);
    EXPECT_FALSE(VerifierMiseAJour(TypeVersion({11, 0, 5, 6})));
    EXPECT_EQ(affichages, 2);
    EXPECT_NE(mode, TModeleFicheMajAuto::ModeAJour);

    // A service never asks.
    QFile::remove(FPair.Chemin(u"soap.txt"_s));
    TMajLogicielSW::ModeService() = true;
    EXPECT_FALSE(VerifierMiseAJour(TypeVersion({11, 0, 5, 6})));
    EXPECT_FALSE(TMajLogicielSW::MAJAuto(true, true, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure));
    TMajLogicielSW::ModeService() = false;
    EXPECT_TRUE(Soap().isEmpty());
    EXPECT_EQ(affichages, 2);
}

TEST_F(ServiceMaj, SignedPackageDownloadsWithProgressAndIsHandedOver)
{
    // 3 MiB, or 3145728 bytes. Multiplying by 7 and keeping the low byte runs through all 256
    // values, zeros and line breaks included, so a transfer that treated the package as text would
    // alter it.
    QByteArray paquet(3 << 20, '\0');
    for (qsizetype i = 0; i < paquet.size(); ++i)
        paquet[i] = char(i * 7);
    DeposerPaquet(paquet, FCle.Signer(paquet));
    Publier(u"11.0.5.7"_s);

    std::vector<int> jauges;
    std::vector<QString> etats;
    // Plays the user from inside MettreAJour. The first click returns once the download is over,
    // since the gauge is read right after it and must be 100. The button then carries the install
    // label, and the second click acts on that.
    InstallerAffichageFicheMajAuto([&](TModeleFicheMajAuto& AFiche) {
        AFiche.CliquerBoutonPrincipal(); // download
        jauges.push_back(AFiche.Jauge);
        etats.push_back(AFiche.TexteBoutonPrincipal);
        AFiche.CliquerBoutonPrincipal(); // install
        return AFiche.Resultat;
    });
    TMAJAuto s(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
    int debuts = 0, fins = 0;
    // dernier starts below zero so that a first report of 0 bytes counts as progress. Equal
    // reports are accepted, a lower one is not.
    int64_t dernier = -1, total = 0;
    bool croissant = true;
    s.DebutTelechargement.Connecter([&] { ++debuts; });
    s.FinTelechargement.Connecter([&] { ++fins; });
    s.Progression.Connecter([&](int64_t ARecu, int64_t ATotal) {
        croissant = croissant && ARecu >= dernier;
        dernier = ARecu;
        // Keeping the highest total lets early reports come without the full size.
        total = std::max(total, ATotal);
    });
    ASSERT_TRUE(s.MettreAJour());
    EXPECT_EQ(debuts, 1);
    EXPECT_EQ(fins, 1);
    EXPECT_TRUE(croissant);
    EXPECT_EQ(dernier, paquet.size());
    EXPECT_EQ(total, paquet.size());
    EXPECT_EQ(jauges, std::vector<int>{100});
    EXPECT_EQ(etats, std::vector<QString>{u"Installer la mise à jour"_s});
    // Fatal on failure, because the checks below index Remises[0].
    ASSERT_EQ(Remises.size(), 1u);
    EXPECT_EQ(RemisContenu, paquet);
    EXPECT_TRUE(QFileInfo(Remises[0].first).fileName().startsWith(u"Setup_{"_s));
    EXPECT_TRUE(Remises[0].second.startsWith(u"silencieux;"_s));
    // The struct keyword is needed because stat is also the name of a function.
    struct stat fichier
    {
    }, dossier{};
    // The file is still there to be examined because the session s is alive until the end of the
    // test.
    ASSERT_EQ(::stat(QFile::encodeName(Remises[0].first).constData(), &fichier), 0);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(Remises[0].first).path()).constData(), &dossier), 0);
    // The mask drops the file type and keeps the permission bits: the owner alone reads and writes
    // the package, and the owner alone enters its folder.
    EXPECT_EQ(fichier.st_mode & 0777, 0600u);
    EXPECT_EQ(dossier.st_mode & 0777, 0700u);
}

TEST_F(ServiceMaj, UnverifiedPackagesAreRefusedBeforeAnythingStarts)
{
    const QByteArray paquet("#!/bin/sh\necho installe\n");
    // Same length as the signed package, with its first byte changed from # to X, so a check of
    // the size would not notice.
    QByteArray autre = paquet;
    autre[0] = 'X';
    QByteArray signatureAlteree = FCle.Signer(paquet);
    // Flips a single bit of the 64-byte signature.
    signatureAlteree[10] = char(signatureAlteree[10] ^ 1);
    const struct
    {
        const char* nom;
        QByteArray contenu, signature;
        // Left empty, it makes Publier use its default HTTPS link. The HTTP case carries a package
        // and signature that match, and differs in its link.
        QString url;
    } cas[] = {
        {"paquet altéré", autre, FCle.Signer(paquet), {}},
        {"signature altérée", paquet, signatureAlteree, {}},
        {"signature d'une autre clé", paquet, TCleEssai().Signer(paquet), {}},
        {"signature tronquée", paquet, FCle.Signer(paquet).left(40), {}},
        {"paquet en HTTP", paquet, FCle.Signer(paquet), u"http://127.0.0.1:%1/fichiers/paquet.bin"_s.arg(FPair.Port())},
    };
    for (const auto& c : cas) {
        DeposerPaquet(c.contenu, c.signature);
        Publier(u"11.0.5.7"_s, c.url);
        TMAJAuto s(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
        // The session must learn the package link before the download can be started. The download
        // is then launched directly, without the dialog, so that its exception reaches the test.
        s.DemanderUrlMaj();
        int echecs = 0;
        s.EchecTelechargement.Connecter([&] { ++echecs; });
        EXPECT_THROW(s.OnClickLancerTelech(), EExceptionEchecTelech) << c.nom;
        EXPECT_EQ(echecs, 1) << c.nom;
        // A refused download leaves the session with a cancelled dialog and no package name, and
        // asking for the installation anyway throws as well.
        EXPECT_EQ(s.Fiche().Resultat, TModeleFicheMajAuto::TypeResultat::Annuler) << c.nom;
        EXPECT_TRUE(s.NomPaquet().isEmpty()) << c.nom;
        EXPECT_THROW(s.LancerLInstallation(), EExceptionEchecTelech) << c.nom;
    }
    EXPECT_TRUE(Remises.empty());
    // Checked after the loop, when each case's session has been destroyed.
    EXPECT_TRUE(QDir(FTelechargements.path()).isEmpty()) << "nothing is left behind";
}

// The maker's service offers no signature: without a key, the HTTPS server whose certificate
// and name were checked is the package's warrant, and a plain HTTP one is still refused.
TEST_F(ServiceMaj, WithoutAKeyOnlyTheCheckedHttpsServerWarrantsThePackage)
{
    // Clears the key in the shared settings alone; TearDown puts the saved ones back.
    ParametresMajAuto().CleVerification.clear();
    const QByteArray paquet("paquet sans signature");
    Ecrire(FPair.Chemin(u"fichiers/paquet.bin"_s), paquet);
    // The result is ignored: the file need not exist, it just must not be there for the download.
    QFile::remove(FPair.Chemin(u"fichiers/paquet.bin.sig"_s));
    InstallerAffichageFicheMajAuto([](TModeleFicheMajAuto& AFiche) {
        AFiche.CliquerBoutonPrincipal();
        AFiche.CliquerBoutonPrincipal();
        return AFiche.Resultat;
    });
    Publier(u"11.0.5.7"_s);
    {
        TMAJAuto s(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
        ASSERT_TRUE(s.MettreAJour());
        ASSERT_EQ(Remises.size(), 1u);
        EXPECT_EQ(RemisContenu, paquet);
        // The link ends in paquet.bin, so the extension does not come from the name on the server.
        EXPECT_TRUE(Remises[0].first.endsWith(u".deb"_s));
    }
    EXPECT_TRUE(QDir(FTelechargements.path()).isEmpty()) << "the download goes with its session";

    Publier(u"11.0.5.7"_s, u"http://127.0.0.1:%1/fichiers/paquet.bin"_s.arg(FPair.Port()));
    TMAJAuto h(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
    h.DemanderUrlMaj();
    EXPECT_THROW(h.OnClickLancerTelech(), EExceptionEchecTelech);
    // Still the one hand-over of the first session: the HTTP attempt added none.
    EXPECT_EQ(Remises.size(), 1u);
}

TEST_F(ServiceMaj, UnreachableServiceIsDiagnosed)
{
    // The settings keep the URL built in SetUp, so the session calls a port where the peer no
    // longer listens.
    FPair.Arreter();
    TMAJAuto s(false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
    try {
        s.DemanderUrlMaj();
        FAIL() << "no service, yet an answer";
    } catch (const EExceptionMauvaiseConnection& e) {
        EXPECT_TRUE(e.Message().startsWith(u"Ce service est momentanément indisponible."_s))
            << e.Message().toStdString();
        // The plain sentence comes first and the technical detail after a blank line, with Windows
        // line ends. Both parts are checked because the user sees them in one message.
        EXPECT_TRUE(e.Message().contains(u"\r\n\r\nDétails : \r\nErreur de communication (connexion au serveur, code 7)"_s));
    }
}
