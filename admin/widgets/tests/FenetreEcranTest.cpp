// The main window on a real X server (Xvfb, the test "admin_fenetre_ecran"): the login its
// start-up step asks for is modal, over the window, and cancelling it leaves the controller
// inactive behind a locked window. Offscreen places no window, so elsewhere this is skipped.

#include "admin/model/tests/BaseAdminEssai.h"
#include "admin/widgets/DialoguesAdmin.h"
#include "admin/widgets/FormServeurLicences.h"
#include "admin/widgets/tests/VerrouFenetreEssai.h"
#include "controller/VerrouillageAdmin.h"
#include "serialisation/InvocateurMultiple.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

bool SurXvfbFenetre()
{
    return SurEcranReelXvfb() && QGuiApplication::platformName() == "xcb"_L1;
}

class FenetreEcranReel : public BaseAdminEssai, protected TVerrouFenetreEssai
{
protected:
    void SetUp() override
    {
        if (!SurXvfbFenetre()) {
            GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_fenetre_ecran)";
        }
        BaseAdminEssai::SetUp();
        TIdentificationAdministrateur::OublierLoginMemorise();
        OuvrirVerrou(BaseAdminEssai::Dossier.filePath(u"p.xcfg"_s));
    }
    void TearDown() override
    {
        Fenetre.reset();
        FermerVerrou();
        TIdentificationAdministrateur::OublierLoginMemorise();
        if (SurXvfbFenetre())
            BaseAdminEssai::TearDown();
    }

    std::unique_ptr<TFormServeurLicences> Fenetre;
};

TEST_F(FenetreEcranReel, TheStartUpLoginIsModalOverTheWindowAndCancellingItLeavesItLocked)
{
    TypeServicesFenetrePrincipale s = Services();
    // The window's own login: the skinned dialog over the real user base.
    Fenetre = std::make_unique<TFormServeurLicences>(s);
    Fenetre->setGeometry(60, 60, 520, 380);
    Fenetre->show();
    ASSERT_TRUE(AttendreEvenements([this] { return Fenetre->isVisible() && Fenetre->mapToGlobal(QPoint()).x() > 0; }));

    QRect dialogue, fenetre;
    bool modal = false, parent = false;
    QTimer::singleShot(0, Fenetre.get(), [&] {
        ASSERT_TRUE(
            AttendreEvenements([] { return dynamic_cast<TPasswordDlgSkinee*>(QApplication::activeModalWidget()); }));
        QWidget* login = QApplication::activeModalWidget();
        ASSERT_TRUE(AttendreEvenements([login] { return login->isVisible() && login->mapToGlobal(QPoint()).x() > 0; }));
        dialogue = login->frameGeometry();
        fenetre = Fenetre->frameGeometry();
        modal = login->isModal();
        parent = login->parentWidget() == Fenetre.get();
        static_cast<QDialog*>(login)->reject();
    });
    Fenetre->Presentateur().ApresDemarrage();

    EXPECT_TRUE(modal);
    EXPECT_TRUE(parent);
    EXPECT_TRUE(fenetre.contains(dialogue.center())) << "the login lies over the window: " << dialogue.x() << ","
                                                     << dialogue.y() << " in " << fenetre.x() << "," << fenetre.y();
    EXPECT_FALSE(Actif);
    EXPECT_TRUE(Verrou->EstVerrouille());
    EXPECT_TRUE(Fenetre->findChild<QLabel*>(u"LabelTitre"_s)->text().endsWith(u"désactivé"_s));
    EXPECT_TRUE(Fenetre->findChild<QWidget*>(u"PanelControleurVerrouille"_s)->isVisible());
}

// Made 900 x 620, the window opens on a smaller screen (800 x 600 for the test
// "admin_fenetre_petit_ecran", 640 x 480 here) inside its work area: the band's two buttons whole
// and under the pointer, the content's bottom on the screen, the button's caption uncut.
// A click through the X server on the greyed "Nouveau mot de passe", the current password typed,
// checks it as Tab does: the new fields light up and the keys go to the one clicked, rather than
// the click doing nothing and the typing going on into the current password.
TEST_F(FenetreEcranReel, AClickOnTheGreyedNewPasswordChecksTheCurrentOne)
{
    TEcranMotDePasse ecran;
    bool vu = false;
    QString clic;
    QTimer::singleShot(0, &ecran, [&] {
        auto* ancien = ecran.findChild<TKXbsSkinEdit*>(u"POldPassword"_s);
        auto* nouveau = ecran.findChild<QWidget*>(u"PNewPassword"_s);
        ASSERT_TRUE(ancien && nouveau);
        ASSERT_TRUE(AttendreEvenements([&] { return ecran.isActiveWindow() && ancien->hasFocus(); }));
        ancien->setText(u"Racine-2026"_s);
        emit ancien->textEdited(ancien->text());
        ASSERT_FALSE(nouveau->isEnabled());
        clic = CliquerParServeurX(*nouveau);
        vu = AttendreEvenements([&] { return nouveau->isEnabled() && nouveau->hasFocus(); });
        ecran.reject();
    });
    ecran.exec();
    EXPECT_EQ(clic, QString());
    EXPECT_TRUE(vu);
    EXPECT_EQ(ecran.Etat().Etat(), 2);
}

TEST_F(FenetreEcranReel, OnASmallScreenTheWindowFitsAndItsButtonsCanBeReached)
{
    Fenetre = std::make_unique<TFormServeurLicences>(Services());
    ASSERT_EQ(Fenetre->size(), QSize(900, 620));
    Fenetre->show();
    ASSERT_TRUE(AttendreEvenements([this] { return Fenetre->isVisible() && Fenetre->windowHandle()->isExposed(); }));
    Fenetre->Presentateur().MettreAJourEtatServeur();
    const QRect zone = Fenetre->screen()->availableGeometry();
    ASSERT_TRUE(zone.width() < 900 || zone.height() < 620) << "the screen holds the window whole";
    EXPECT_TRUE(zone.contains(Fenetre->frameGeometry()))
        << Fenetre->frameGeometry().width() << "x" << Fenetre->frameGeometry().height() << " on " << zone.width() << "x"
        << zone.height();
    auto* bouton = Fenetre->findChild<TKXbsSkinButton*>(u"ButtonArretDemarrage"_s);
    ASSERT_NE(bouton, nullptr);
    for (QWidget* w : {static_cast<QWidget*>(bouton), Fenetre->findChild<QWidget*>(u"BoutonVerrou"_s)}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(AtteignableSurEcranReel(*w));
    }
    for (const QString& legende : {u"Activer le contrôleur"_s, u"Désactiver le contrôleur"_s}) {
        EXPECT_LE(bouton->fontMetrics().horizontalAdvance(legende) + 8, bouton->width()) << legende.toStdString();
    }
    auto* contenu = Fenetre->findChild<QWidget*>(u"PanelContainer"_s);
    ASSERT_NE(contenu, nullptr);
    const QPoint basDroit = contenu->mapToGlobal(QPoint(contenu->width() - 1, contenu->height() - 1));
    EXPECT_TRUE(zone.contains(basDroit)) << basDroit.x() << "," << basDroit.y();
    const QString capture = CheminImageObtenue(u"ecran-fenetre-principale-petit-ecran"_s);
    QDir().mkpath(QFileInfo(capture).path());
    Fenetre->screen()->grabWindow(0).save(capture);
}

} // namespace
