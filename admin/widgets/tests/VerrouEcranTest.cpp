// The lock on a real X server (Xvfb, the test "admin_verrou_ecran"): where the delay menu opens,
// and a modal dialog open when the delay runs out, cancelled first, the lock following on a later
// idle pass. Offscreen places no window, so elsewhere these are skipped.

#include "admin/widgets/BoutonVerrou.h"
#include "admin/widgets/FabriqueEcransControleur.h"
#include "serialisation/InvocateurMultiple.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// A display alone is not enough: Qt must also have been started with its X11 plugin.
bool SurXvfb()
{
    return SurEcranReelXvfb() && QGuiApplication::platformName() == "xcb"_L1;
}

class VerrouEcranReel : public ::testing::Test
{
protected:
    // The lock and its collaborators are wired before the window is shown. A skip leaves here at
    // once, yet googletest still calls TearDown.
    void SetUp() override
    {
        if (!SurXvfb()) {
            GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_verrou_ecran)";
        }
        Persistance = CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(u"p.xcfg"_s),
                                                                 Ref<IRecuperateurConfiguration>());
        Persistance->Charger();
        Controleur = CreerRef<TControleurActiviteUtilisateurVerrouillageIU>(&Gestionnaire, Persistance, 0);
        Verrou = CreerRef<TVerrouillageAdmin>(&Gestionnaire, Controleur, Persistance);
        // The dictionary is shared by the process, so the entry must be taken out in TearDown.
        // Keeping Differe as a member lets a test run the deferred work one element at a time.
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionTraitementDiffere::IID,
                                                           Ref<IGestionTraitementDiffere>(Differe));
        Fenetre = std::make_unique<QWidget>();
        Fenetre->setGeometry(100, 100, 300, 120);
        Bouton = new TKXFlatBoutonImage(Fenetre.get());
        Bouton->setGeometry(250, 10, 18, 18);
        FabriqueEcransControleur()->SetFenetrePrincipale(Fenetre.get());
        Verrou->AttacherBouton(Bouton, true, false);
        Fenetre->show();
        ASSERT_TRUE(
            AttendreEvenements([this] { return Fenetre->isVisible() && Bouton->mapToGlobal(QPoint()).x() > 0; }));
        // Ends with the lock open, the state from which the expiry test watches EstVerrouille turn
        // true.
        Verrou->SetVerrouille(true);
        Verrou->SetVerrouille(false);
    }
    void TearDown() override
    {
        // After a skip or a failed assertion in SetUp, the factory or the extension may not be
        // there, hence both tests.
        if (FabriqueEcransControleur())
            FabriqueEcransControleur()->SetFenetrePrincipale(nullptr);
        if (TSingletonDictionnaireExtensions::GetExtension(IGestionTraitementDiffere::IID))
            TSingletonDictionnaireExtensions::SupprimerExtension(IGestionTraitementDiffere::IID);
    }

    // Members are destroyed from the last to the first: the window goes with its child Bouton,
    // then the fixture's references, and Gestionnaire, which the controller and the lock were
    // given by pointer, after them.
    QTemporaryDir Dossier;
    TGestionnaireInvocateursMultiples Gestionnaire;
    Ref<TPersistanceParametresApplicatif> Persistance;
    Ref<TControleurActiviteUtilisateur> Controleur;
    Ref<TVerrouillageAdmin> Verrou;
    Ref<TGestionTraitementDiffere> Differe = CreerRef<TGestionTraitementDiffere>();
    std::unique_ptr<QWidget> Fenetre;
    TKXFlatBoutonImage* Bouton = nullptr;
};

TEST_F(VerrouEcranReel, TheDelayMenuOpensUnderTheButton)
{
    ASSERT_NE(FabriqueEcransControleur(), nullptr) << "the screens' unit registers the factory";
    TAttacheBoutonVerrou* attache = TAttacheBoutonVerrou::De(Bouton);
    ASSERT_NE(attache, nullptr);
    QMouseEvent clic(QEvent::MouseButtonPress, QPointF(5, 5), Bouton->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                     Qt::RightButton, Qt::NoModifier);
    // The event is handled before sendEvent returns, but the X server shows the menu later, hence
    // the wait.
    QCoreApplication::sendEvent(Bouton, &clic);
    TKXPopupMenu* menu = attache->Menu();
    ASSERT_TRUE(AttendreEvenements([menu] { return menu->isVisible(); }));
    // The corner expected is the button's lower left, (250, 28) in the window, and not the clicked
    // point.
    const QPoint attendu = Bouton->mapToGlobal(QPoint(0, Bouton->height()));
    EXPECT_EQ(menu->geometry().topLeft(), attendu);
    menu->hide();
}

// Numbers the idle passes and notes in which one the dialog is cancelled and in which one the lock
// is first seen; -1 means not yet. Cancelled in pass 1 and locked in pass 2 succeeds; both in pass
// 1 fails, since the second number must be strictly greater.
TEST_F(VerrouEcranReel, AModalDialogOpenAtExpiryIsCancelledAndTheLockFollowsOnALaterPass)
{
    QDialog dialogue(Fenetre.get());
    dialogue.resize(200, 80);
    int passes = 0;
    int passeAnnulation = -1;
    int passeVerrou = -1;
    QObject::connect(&dialogue, &QDialog::rejected, [&] { passeAnnulation = passes; });
    // The idle passes of the loop, as the application makes them.
    QTimer oisivete;
    oisivete.setInterval(10);
    QObject::connect(&oisivete, &QTimer::timeout, [&] {
        // Counted before the element is run, so that a cancellation made by that element carries
        // the number of its own pass.
        ++passes;
        Differe->TraiterUnElement();
        if (passeVerrou < 0 && Verrou->EstVerrouille())
            passeVerrou = passes;
    });
    // Queued before exec, which blocks: the expiry must happen inside the dialog's own event loop.
    QTimer::singleShot(50, [&] {
        ASSERT_TRUE(dialogue.isVisible());
        Controleur->SurFinDelai();
        oisivete.start();
    });
    EXPECT_EQ(dialogue.exec(), QDialog::Rejected);
    // The idle timer is still running after exec returns, and this wait lets it make the pass that
    // locks.
    ASSERT_TRUE(AttendreEvenements([this] { return Verrou->EstVerrouille(); }));
    EXPECT_GE(passeAnnulation, 0);
    EXPECT_GT(passeVerrou, passeAnnulation) << "the lock comes on a pass after the dialog was cancelled";
    EXPECT_TRUE(Fenetre->isVisible()) << "the main window stays";
}

} // namespace
