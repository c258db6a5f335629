// The update's last step against tests/peers/http_peer.py over HTTPS with the tests' own
// authority: a Debian package made by the test is offered, downloaded, checked, and handed to the
// privileged helper through pkexec (a fake one here, which keeps its arguments and a copy of the
// file it was given); the program is then to end. A helper that refuses ends nothing.

#include "admin/systeme/ConfigSystemeMachine.h"
#include "admin/systeme/tests/OutilsSystemeEssai.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/DictionnaireExtensions.h"
#include "messaging/MajAuto.h"
#include "tests/support/InformationApplicationEssai.h"
#include "tests/support/PairExterne.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;
using orv::essai::DossierPairs;
using orv::essai::TPairExterne;

namespace {

QByteArray Lire(const QString& AChemin)
{
    QFile f(AChemin);
    // A missing file reads as empty, like an empty one; tests that need the difference ask
    // QFile::exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins a real HTTPS exchange to a fake privilege step. SetUp starts the peer, then replaces
// process-wide state: the update settings, the window hook and the registered extensions. TearDown
// has to put these back, since other tests in the same process share them.
class RemiseMiseAJour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(essai::CopierCertificatsPairs(FCertificats.path()));
        ASSERT_TRUE(QDir(FPair.Dossier()).mkpath(u"fichiers"_s));
        // The package is built straight into the folder the peer serves, so FPaquet is also the
        // reference the received copy is compared with.
        FPaquet = essai::FabriquerPaquetDebianEssai(FPair.Chemin(u"fichiers"_s), u"orventa-essai-maj"_s);
        ASSERT_FALSE(FPaquet.isEmpty()) << "dpkg-deb made no package";
        QFile maj(FPair.Chemin(u"maj.xml"_s));
        ASSERT_TRUE(maj.open(QIODevice::WriteOnly));
        maj.write(u"<MiseAJour><URL>https://127.0.0.1:%1/fichiers/orventa-essai-maj.deb</URL>"
                  u"<VersionCommerciale>2013</VersionCommerciale><DateMAJ>01/02/2026</DateMAJ><Version>11</Version>"
                  u"<SousVersion>0</SousVersion><Release>5</Release><SousRelease>7</SousRelease></MiseAJour>"_s
                      .arg(QStringLiteral("%PORT%"))
                      .toUtf8());
        maj.close();
        ASSERT_TRUE(FPair.Demarrer(u"/usr/bin/python3"_s,
                                   {DossierPairs() + u"/http_peer.py"_s, u"--out"_s, FPair.Dossier(), u"--files"_s,
                                    FPair.Chemin(u"fichiers"_s), u"--maj-answer"_s, FPair.Chemin(u"maj.xml"_s),
                                    u"--cert"_s, FCertificats.filePath(u"serveur.pem"_s), u"--key"_s,
                                    FCertificats.filePath(u"serveur.key"_s)}));
        // The answer names the port the peer took.
        const QByteArray reponse = Lire(FPair.Chemin(u"maj.xml"_s)).replace("%PORT%", QByteArray::number(FPair.Port()));
        // The finished answer replaces the one with the marker before a test makes its first
        // update check.
        QFile(FPair.Chemin(u"maj.xml"_s)).remove();
        QFile ecrite(FPair.Chemin(u"maj.xml"_s));
        ASSERT_TRUE(ecrite.open(QIODevice::WriteOnly));
        ecrite.write(reponse);
        ecrite.close();

        TypeParametresMajAuto p;
        p.UrlServiceWeb = u"https://127.0.0.1:%1/soapInfos.php"_s.arg(FPair.Port());
        // The peer's certificate comes from the tests' own authority, which the system does not
        // know, so the client is told to accept it here.
        p.FichierAutorites = FCertificats.filePath(u"ca.pem"_s);
        // A folder used for nothing else, so the tests can require it to be empty afterwards.
        p.DossierTelechargement = FTelechargements.path();
        p.DelaiConnexionMs = 10000;
        // ParametresMajAuto returns a reference to shared settings; the whole value is kept so
        // that TearDown can assign it back.
        FAnciensParametres = ParametresMajAuto();
        ParametresMajAuto() = p;
        TMajLogicielSW::ModeService() = false;
        FInfo = CreerRef<TInformationApplicationEssai>(TypeVersion({11, 0, 5, 6}, u"ORVENTA"_s));
        FInfo->GenreApplication = 5;
        TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, FInfo);
        // The hook stands in for the update window, so nobody has to click. The same button is
        // pressed twice because its action moves on after the download, and the form's result is
        // returned as if the user had closed it.
        FAncienAffichage = InstallerAffichageFicheMajAuto([](TModeleFicheMajAuto& AFiche) {
            AFiche.CliquerBoutonPrincipal(); // download
            AFiche.CliquerBoutonPrincipal(); // install
            return AFiche.Resultat;
        });
        // Messages are recorded instead of shown, so a failed update does not wait for a user and
        // its text can be checked.
        Messages = CreerRef<TGestionMessagesFactice>();
        FPile = CreerRef<TPileGestionMessageSimple>(Messages.get());
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, FPile.get());

        FPkexec = FOutils.filePath(u"pkexec"_s);
        FAssistant = FOutils.filePath(u"orventa-config-admin"_s);
        ASSERT_TRUE(essai::EcrireProgrammeEssai(FAssistant, "#!/bin/sh\nexit 0\n"));
        // A privileged execution may already be registered. It is held in a Ref and taken out
        // first, so that the test's own one answers for this interface.
        if (const Ref<IExecutionPrivilegiee> ancienne = GetExtensionInterface<IExecutionPrivilegiee>()) {
            FAncienneExecution = ancienne;
            TSingletonDictionnaireExtensions::SupprimerExtension(IExecutionPrivilegiee::IID);
        }
        // Declared as not root, so the hand-over goes through the fake pkexec whoever runs the
        // test.
        TSingletonDictionnaireExtensions::AjouterExtension(
            IExecutionPrivilegiee::IID,
            Ref<IExecutionPrivilegiee>(CreerRef<TExecutionPrivilegieeMachine>(FAssistant, FPkexec, false).get()));
    }
    void TearDown() override
    {
        // The test's execution is withdrawn before the earlier one is registered again under the
        // same identifier.
        TSingletonDictionnaireExtensions::SupprimerExtension(IExecutionPrivilegiee::IID);
        if (FAncienneExecution)
            TSingletonDictionnaireExtensions::AjouterExtension(IExecutionPrivilegiee::IID, FAncienneExecution);
        // FPile is still null when SetUp stopped at an earlier fatal check.
        if (FPile)
            TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
        TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
        InstallerAffichageFicheMajAuto(FAncienAffichage);
        ParametresMajAuto() = FAnciensParametres;
    }
    // A fake pkexec: its arguments one a line in "arguments", a copy of the file it was handed
    // (its third argument) in "recu", then the exit code and message the test chose.
    void FakePkexec(int ACode, const char* AMessage = "")
    {
        const QByteArray dossier = QFile::encodeName(FOutils.path());
        // $1 is the helper, $2 the verb and $3 the package's path. The copy has to be made while
        // the script runs, because the download is deleted before the update check returns.
        // AMessage is used as printf's format, so it must hold no percent sign or single quote.
        ASSERT_TRUE(essai::EcrireProgrammeEssai(FPkexec, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dossier +
                                     "/arguments'\ncp \"$3\" '" + dossier + "/recu'\nprintf '" + AMessage +
                                     "' >&2\nexit " + QByteArray::number(ACode) + "\n"));
    }

    QTemporaryDir FCertificats, FTelechargements, FOutils;
    TPairExterne FPair;
    QString FPaquet, FPkexec, FAssistant;
    TypeParametresMajAuto FAnciensParametres;
    Ref<TInformationApplicationEssai> FInfo;
    TypeAffichageFicheMajAuto FAncienAffichage;
    Ref<IExecutionPrivilegiee> FAncienneExecution;
    Ref<TGestionMessagesFactice> Messages;
    Ref<IPileGestionMessageSimple> FPile;
};

} // namespace

TEST_F(RemiseMiseAJour, TheVerifiedPackageGoesToTheHelperAndTheProgramIsToEnd)
{
    FakePkexec(0);
    // True tells the caller that the installation was handed over and the program should end.
    EXPECT_TRUE(VerifierMiseAJour(TypeVersion({11, 0, 5, 6})));
    const QStringList arguments = QString::fromUtf8(Lire(FOutils.filePath(u"arguments"_s))).split(u'\n');
    // Three arguments each end with a line break, so splitting gives four parts, the last one
    // empty. The check is fatal because the parts are indexed next.
    ASSERT_EQ(arguments.size(), 4) << arguments.join(u'|').toStdString();
    EXPECT_EQ(arguments[0], FAssistant);
    EXPECT_EQ(arguments[1], u"installer-paquet"_s);
    // The slash is part of the prefix, so a neighbouring folder whose name merely begins the same
    // way would not pass.
    EXPECT_TRUE(arguments[2].startsWith(FTelechargements.path() + u'/')) << arguments[2].toStdString();
    EXPECT_TRUE(QFileInfo(arguments[2]).fileName().startsWith(u"Setup_{"_s));
    EXPECT_TRUE(arguments[2].endsWith(u".deb"_s));
    EXPECT_EQ(Lire(FOutils.filePath(u"recu"_s)), Lire(FPaquet)) << "the helper got the package as served";
    EXPECT_TRUE(Messages->Messages.empty());
    EXPECT_TRUE(QDir(FTelechargements.path()).isEmpty()) << "the download is not left behind";
}

TEST_F(RemiseMiseAJour, AHelperThatRefusesEndsNothingAndSaysWhy)
{
    FakePkexec(126, "refus");
    // False keeps the program running, since nothing was installed.
    EXPECT_FALSE(VerifierMiseAJour(TypeVersion({11, 0, 5, 6})));
    // The fake copies the file before it exits with 126, so this shows the refusal came after a
    // complete download and hand-over.
    EXPECT_EQ(Lire(FOutils.filePath(u"recu"_s)), Lire(FPaquet));
    ASSERT_EQ(Messages->Messages.size(), 1u);
    // The general sentence comes first, on its own line, and the helper's message from standard
    // error must follow it.
    EXPECT_TRUE(Messages->Messages[0].Texte.startsWith(
        u"Une erreur est survenue lors de l'installation de la nouvelle version du logiciel.\r\n"_s))
        << Messages->Messages[0].Texte.toStdString();
    EXPECT_TRUE(Messages->Messages[0].Texte.contains(u"refus"_s));
    // The download is removed after a refusal just as after a success.
    EXPECT_TRUE(QDir(FTelechargements.path()).isEmpty());
}

TEST_F(RemiseMiseAJour, APackageOfferedOverPlainHttpIsRefusedBeforeAnyHandOver)
{
    // This helper would accept the package, so the refusal below can come from the update check
    // alone.
    FakePkexec(0);
    QByteArray reponse = Lire(FPair.Chemin(u"maj.xml"_s));
    // Just the package's address changes; the update service itself is still asked over HTTPS.
    reponse.replace("https://", "http://");
    QFile f(FPair.Chemin(u"maj.xml"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reponse);
    f.close();
    EXPECT_FALSE(VerifierMiseAJour(TypeVersion({11, 0, 5, 6})));
    // The fake writes this file as its first act, so its absence shows that pkexec was never
    // started.
    EXPECT_FALSE(QFile::exists(FOutils.filePath(u"arguments"_s)));
    ASSERT_EQ(Messages->Messages.size(), 1u);
    EXPECT_TRUE(Messages->Messages[0].Texte.contains(u"n'est pas proposé en HTTPS"_s))
        << Messages->Messages[0].Texte.toStdString();
}
