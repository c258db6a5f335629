// The e-mail settings command on a real X server (Xvfb, the test
// "admin_messagerie_courrier_essai_ecran"): the dialog opens modally on the stored settings,
// its fields are typed, its test reaches the SMTP test peer over STARTTLS with an account, and
// the validated settings are stored confirmed, the password never in the clear. Loopback only.

#include "admin/messagerie/widgets/FicheParametresInternet.h"
#include "admin/messagerie/widgets/FrameParametresMessagerie.h"
#include "controller/tests/MessagesFactices.h"
#include "messaging/DemandeParametresInternet.h"
#include "messaging/StockageParametresSmtp.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/PairExterne.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// The test peer is started with this same value, so the login only succeeds if the field passes it
// on unchanged.
const QString MotDePasseCourrierEssai = QStringLiteral("mdp-essai-7");

// Typed as a person types: one key event per character, carrying its text.
void TaperCourrierEssai(QWidget* AChamp, const QString& ATexte)
{
    // The key code is 0 and only the text is filled in, so characters such as @ need no keyboard
    // layout or modifier.
    AChamp->setFocus();
    for (const QChar c : ATexte) {
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AChamp, &appui);
        QKeyEvent relache(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AChamp, &relache);
    }
}

// Looks a child up by its Qt object name. Renaming a widget in the dialog therefore shows up when
// the test runs, not when it compiles.
template <class T>
T* ChampCourrierEssai(QWidget* AFiche, const char* ANom)
{
    T* champ = AFiche->findChild<T*>(QString::fromLatin1(ANom));
    EXPECT_NE(champ, nullptr) << ANom;
    return champ;
}

// Gives an empty string when the file cannot be opened, so a journal the peer did not write fails
// the check on its contents.
QString LireFichierCourrierEssai(const QString& AChemin)
{
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(CourrierEssaiEcranReel, TheSettingsDialogTestsTheServerAndStoresTheValidatedSettings)
{
    if (!SurEcranReelXvfb() || QGuiApplication::platformName() != "xcb"_L1) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_messagerie_courrier_essai_ecran)";
    }
    QTemporaryDir ruche;
    // Points the user settings at a file in a temporary directory. It has to be set before the
    // command runs, since the dialog opens on what is stored there.
    qputenv(VarEnvRucheUtilisateur, ruche.filePath(u"utilisateur.ini"_s).toUtf8());
    QTemporaryDir certificats;
    ASSERT_TRUE(essai::CopierCertificatsPairs(certificats.path()));
    // The system's authorities of this run are the test's own.
    qputenv("SSL_CERT_FILE", certificats.filePath(u"ca.pem"_s).toUtf8());
    TPairExterne pair;
    ASSERT_TRUE(pair.Demarrer(u"/usr/bin/python3"_s, {DossierPairs() + u"/smtp_peer.py"_s, u"--mode"_s, u"starttls"_s,
                                                      u"--cert"_s, certificats.filePath(u"serveur.pem"_s), u"--key"_s,
                                                      certificats.filePath(u"serveur.key"_s), u"--password"_s,
                                                      MotDePasseCourrierEssai, u"--out"_s, pair.Dossier()}));
    TMessagesEnregistres messages;

    bool vu = false;
    QString echec;
    // The command blocks in the dialog's own event loop until it closes, so the dialog is driven
    // from a timer that fires inside that loop.
    QTimer pilote;
    QElapsedTimer depuis;
    depuis.start();
    pilote.setInterval(10);
    QObject::connect(&pilote, &QTimer::timeout, [&] {
        auto* fiche = dynamic_cast<TFicheParametresInternet*>(QApplication::activeModalWidget());
        if (!fiche) {
            // Gives up after ten seconds of polling every 10 ms. The reason is kept in echec and
            // printed by the assertion after the command returns.
            if (depuis.elapsed() > 10000) {
                echec = u"le dialogue ne s'est pas ouvert"_s;
                pilote.stop();
                QApplication::exit(1);
            }
            return;
        }
        // Stopped before anything else: the steps below process events themselves, and another
        // tick would run this code a second time on the same dialog.
        pilote.stop();
        vu = true;
        EXPECT_EQ(fiche->windowTitle(), u"Paramètres de connexion"_s);
        TaperCourrierEssai(ChampCourrierEssai<QWidget>(fiche, "EditName"), u"Secretariat"_s);
        TaperCourrierEssai(ChampCourrierEssai<QWidget>(fiche, "EditEmail"), u"secretariat@exemple.org"_s);
        TFrameParametresMessagerie* frame = fiche->Frame();
        TaperCourrierEssai(frame->EditSmtp(), u"localhost"_s);
        // Typing adds to what a field holds, so the port already there is removed first.
        frame->EditPortSmtp()->clear();
        TaperCourrierEssai(frame->EditPortSmtp(), QString::number(pair.Port()));
        // Has to come before the account is typed, because a disabled Qt widget ignores key
        // events.
        frame->CheckBoxRequiertAuthentification()->Click();
        EXPECT_TRUE(frame->PanelAuthentificationSMTP()->isEnabled());
        TaperCourrierEssai(frame->EditNomCompteSMTP(), u"compte"_s);
        TaperCourrierEssai(frame->EditMotDePasseSMTP(), MotDePasseCourrierEssai);
        QApplication::processEvents();
        ChampCourrierEssai<TKXbsSkinButton>(fiche, "BtnTesterSmtp")->Click();
        // Grabbed once the result is known, for a person to look at.
        QDir().mkpath(u"ecrans"_s);
        (void)fiche->grab().save(u"ecrans/parametres-internet-essai.png"_s);
        // Ends the modal loop, so the command returns true to the test body.
        ChampCourrierEssai<TKXbsSkinButton>(fiche, "BtnValider")->Click();
    });
    pilote.start();

    const bool valide = EditerParametresMessagerie();
    // Checked first: without a dialog, none of the later expectations would mean anything.
    ASSERT_TRUE(vu) << echec.toStdString();
    EXPECT_TRUE(valide);

    // Exactly one message is expected, the result of the connection test. Validating the settings
    // must add none.
    ASSERT_EQ(messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(messages.Gestion->Messages[0].Texte,
              u"La connexion avec le serveur de messagerie a pu être établie à partir de ce poste."_s);
    const QString journal = LireFichierCourrierEssai(pair.Chemin(u"journal.txt"_s));
    // The peer's own record shows that the login arrived once the connection was encrypted, which
    // the success message alone does not prove.
    EXPECT_TRUE(journal.contains(u"AUTH LOGIN tls=oui"_s)) << journal.toStdString();

    TypeParametresSmtp stockes;
    // Read back from storage rather than from the dialog, so these checks cover what was really
    // written.
    LireParametresSmtp(stockes);
    EXPECT_TRUE(stockes.Confirmes);
    EXPECT_FALSE(stockes.SontIncomplets());
    EXPECT_EQ(stockes.NomServeur, u"localhost"_s);
    EXPECT_EQ(stockes.PortTcpServeur, pair.Port());
    EXPECT_EQ(stockes.MotDePasse.GetEnClair(), MotDePasseCourrierEssai);
    // The password comes back through its accessor just above, yet its clear text must not appear
    // in the settings file.
    EXPECT_FALSE(LireFichierCourrierEssai(ruche.filePath(u"utilisateur.ini"_s)).contains(MotDePasseCourrierEssai));
    // Both variables name files in temporary directories that disappear with this test, so later
    // tests in the same process must not inherit them.
    qunsetenv("SSL_CERT_FILE");
    qunsetenv(VarEnvRucheUtilisateur);
}
