// The lock button as it shows: its two looks, the countdown panel, the delay menu opened by a
// right click, the wait window of a message, and the windows a deferred lock closes first.

#include "admin/widgets/BoutonVerrou.h"
#include "admin/widgets/FabriqueEcransControleur.h"
#include "controller/tests/MessagesFactices.h"
#include "serialisation/InvocateurMultiple.h"
#include "skin/widgets/KXEcranPatience.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXPopupMenu.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Each test gets its own settings file, lock and button. Time is read from Heure, so the countdown
// moves only when a test changes that field.
class BoutonVerrou : public ::testing::Test
{
protected:
    // The widgets of the fixture are made with it: the application comes first.
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        Persistance = CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(u"p.xcfg"_s),
                                                                 Ref<IRecuperateurConfiguration>());
        Persistance->Charger();
        // 300 is the starting delay in seconds: the menu test reads it as "5 min", and the panel
        // shows 04'59'' once a second has passed. The lambda reads Heure at each call, so a later
        // change to the field is seen.
        Controleur = CreerRef<TControleurActiviteUtilisateurVerrouillageIU>(&Gestionnaire, Persistance, 300,
                                                                            [this] { return Heure; });
        Verrou = CreerRef<TVerrouillageAdmin>(&Gestionnaire, Controleur, Persistance);
        Parent.resize(30, 26);
        Parent.setAutoFillBackground(true);
        Parent.setPalette(QPalette(QColor(0xE8, 0xEC, 0xD8)));
        Bouton = new TKXFlatBoutonImage(&Parent);
        Bouton->setGeometry(4, 4, 18, 18);
        Attache = new TAttacheBoutonVerrou(Verrou.get(), Bouton, true, true, [this] { return Heure; });
        Parent.show();
        QCoreApplication::processEvents();
    }
    QImage Image() { return Capturer(Parent); }

    QTemporaryDir Dossier;
    QDateTime Heure = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0));
    // Declared before the three references below, whose objects receive its address, so it is
    // destroyed after they are released.
    TGestionnaireInvocateursMultiples Gestionnaire;
    Ref<TPersistanceParametresApplicatif> Persistance;
    Ref<TControleurActiviteUtilisateur> Controleur;
    Ref<TVerrouillageAdmin> Verrou;
    // Declared after the lock, so the parent and the button in it go first, while the lock they
    // were attached to still exists.
    QWidget Parent;
    TKXFlatBoutonImage* Bouton = nullptr;
    TAttacheBoutonVerrou* Attache = nullptr;
};

TEST_F(BoutonVerrou, ThePanelStandsLeftOfTheButtonInTheWidenedParent)
{
    // The parent starts 30 wide and gains the panel's 40, giving 70. The button moves from x 4 to
    // 44, and the panel takes the place it left at (4, 4).
    EXPECT_EQ(Parent.width(), 70);
    EXPECT_EQ(Bouton->x(), 44);
    ASSERT_NE(Attache->Panneau(), nullptr);
    EXPECT_EQ(Attache->Panneau()->geometry(), QRect(4, 4, 40, 18));
    EXPECT_EQ(Attache->Panneau()->objectName(), u"PanelDelaiAvantVerrouillage"_s);
    EXPECT_EQ(Attache->Panneau()->toolTip(), u"Délai avant verrouillage"_s);
    EXPECT_EQ(Bouton->objectName(), u"BoutonVerrou"_s);
}

TEST_F(BoutonVerrou, LockedAndUnlockedWithTheirPanel)
{
    Verrou->ActiverControleActivite(true);
    // One second of fixture time leaves 299 of the 300 seconds, shown as 04'59''.
    Heure = Heure.addSecs(1);
    // Panel and button are refreshed by direct calls, so the test doesn't have to wait for a timer
    // before reading them.
    Attache->RafraichirPanneau();
    Attache->MettreAJourBouton();
    EXPECT_EQ(Attache->Panneau()->Caption(), u"04'59''"_s);
    EXPECT_FALSE(Bouton->GetEnfonce());
    EXPECT_TRUE(Bouton->toolTip().startsWith(u"Verrouiller l'accès"_s));
    EXPECT_TRUE(ComparerReference(Image(), u"admin/widgets"_s, u"verrou-deverrouille-04-59"_s));

    Verrou->SetVerrouille(true);
    // Once locked there is no delay left to count: the caption becomes "off" instead of a time.
    Attache->RafraichirPanneau();
    Attache->MettreAJourBouton();
    EXPECT_EQ(Attache->Panneau()->Caption(), u"off"_s);
    EXPECT_TRUE(Bouton->GetEnfonce());
    EXPECT_TRUE(Bouton->toolTip().startsWith(u"Déverrouiller l'accès"_s));
    EXPECT_TRUE(ComparerReference(Image(), u"admin/widgets"_s, u"verrou-verrouille-off"_s));
}

TEST_F(BoutonVerrou, ARightClickOpensTheMenuOnlyWhileUnlockedAndAChoiceAppliesItsDelay)
{
    const auto clicDroit = [this] {
        // Only the press is sent, and sendEvent delivers it before returning, so the menu's state
        // can be read on the next line.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), Bouton->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Bouton, &e);
    };
    Verrou->SetVerrouille(true);
    clicDroit();
    EXPECT_FALSE(Attache->Menu()->isVisible());

    Verrou->SetVerrouille(false);
    clicDroit();
    ASSERT_TRUE(Attache->Menu()->isVisible());
    const QList<QAction*> actions = Attache->Menu()->actions();
    ASSERT_EQ(actions.size(), 6);
    // The current delay is recognised by its icon, so exactly one entry, the one for 300 seconds,
    // must bear one.
    QStringList coches;
    for (QAction* a : actions)
        if (!a->icon().isNull())
            coches << a->text();
    EXPECT_EQ(coches, QStringList{u"5 min"_s});
    // Triggering the action applies the choice without a click in the menu, which is why the menu
    // is then hidden by hand.
    actions[3]->trigger();
    Attache->Menu()->hide();
    EXPECT_EQ(Verrou->GetDelai(), 1200);
    // Heure has not moved since 10:00:00, so the expiry must be exactly 10:20:00, counted from now
    // and not from the earlier delay.
    EXPECT_EQ(Controleur->GetHeureExpiration(), Heure.addSecs(1200)) << "the new delay applies at once";
}

TEST_F(BoutonVerrou, TheMessageWaitWindow)
{
    // The edition's name goes in the band.
    TMessagesEnregistres information;
    std::unique_ptr<TFichePatience> fiche(
        CreerFenetreAfficherMessage(u"Sauvegarde"_s, u"La base a été sauvegardée."_s));
    // Terminer on a hidden form adds its last line and frees the button without waiting.
    fiche->hide();
    fiche->Terminer();
    fiche->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ComparerReference(Capturer(*fiche), u"admin/widgets"_s, u"afficher-message"_s));
}

TEST_F(BoutonVerrou, ADialogOpenAtExpiryIsCancelledBeforeTheLock)
{
    TFabriqueEcransControleur fabrique;
    QDialog dialogue;
    bool annule = false;
    QObject::connect(&dialogue, &QDialog::rejected, [&annule] { annule = true; });
    // Queued before exec() so that it runs inside the dialog's own event loop, while the dialog is
    // open; exec() would otherwise block the test.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(fabrique.FermerFenetresEtTerminerSaisie(&Parent));
        // Checked straight after the call: the dialog must already be rejected when it returns,
        // since the lock comes next.
        EXPECT_TRUE(annule);
    });
    EXPECT_EQ(dialogue.exec(), QDialog::Rejected);
    EXPECT_FALSE(fabrique.FermerFenetresEtTerminerSaisie(&Parent)) << "nothing left once it is closed";
}

} // namespace
