// The mail settings window on a real X server without a window manager (the test
// "admin_messagerie_courrier_essai_ecran"): asked for from the main window's menu after a box
// closed, which took the X focus with it, the window opens over the main window, inside the
// screen, every time.

#include "admin/messagerie/widgets/FicheParametresInternet.h"
#include "foundation/I_GestionMessageSimple.h"
#include "messaging/DemandeParametresInternet.h"
#include "messaging/ParametresInternet.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "skin/model/ReglesDialogues.h"
#include "skin/widgets/ImplGestionMessageSimpleSkin.h"
#include "skin/widgets/KXBoiteDeDialogue.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

bool MontreeFenetresEcran(const QWidget& AFenetre)
{
    return AFenetre.isVisible() && AFenetre.mapToGlobal(QPoint(0, 0)) == AFenetre.geometry().topLeft();
}

} // namespace

TEST(FenetresMessagerieEcranReel, TheSettingsWindowOpensOverTheMainWindowAfterABoxClosed)
{
    if (!SurEcranReelXvfb() || QGuiApplication::platformName() != "xcb"_L1) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_messagerie_courrier_essai_ecran)";
    }
    QTemporaryDir ruche;
    qputenv(VarEnvRucheUtilisateur, ruche.filePath(u"utilisateur.ini"_s).toUtf8());
    // Off the screen's centre, lower than the window it opens.
    QWidget principale;
    principale.setGeometry(0, 0, 640, 560);
    principale.show();
    ASSERT_TRUE(AttendreEvenements([&principale] { return MontreeFenetresEcran(principale); }));

    const TRepondeurDialogue ancien = DefinirRepondeurDialogue([](TKXCustomBoiteDeDialogue& ABoite) {
        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&ABoite, &echap);
    });
    Ref<IGestionMessageSimple> gestion = CreerRef<TGestionMessageSimpleSkin>(true);
    std::vector<QRect> places;
    for (int fois = 0; fois < 2; ++fois) {
        (void)gestion->Afficher(true, u"Le courrier a été envoyé."_s, true, false, nullptr, {}, GMS_Notice, QString());
        QTimer::singleShot(0, &principale, [&places] {
            TFicheParametresInternet* fiche = nullptr;
            // Closed whatever the checks find, so that a failing check cannot leave it waiting.
            struct TFermeture
            {
                TFicheParametresInternet*& Fiche;
                ~TFermeture()
                {
                    if (auto* modale = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                        modale->reject();
                }
            } fermeture{fiche};
            ASSERT_TRUE(AttendreEvenements([&fiche] {
                fiche = dynamic_cast<TFicheParametresInternet*>(QApplication::activeModalWidget());
                return fiche != nullptr && MontreeFenetresEcran(*fiche);
            }));
            places.push_back(fiche->frameGeometry());
        });
        TypeParametresSmtp parametres = ParametresSmtpParDefaut;
        EXPECT_FALSE(TDemandeParametresInternet::EditerParametres(parametres, nullptr, true));
    }
    DefinirRepondeurDialogue(ancien);

    ASSERT_EQ(places.size(), 2u);
    const QRect ecran = principale.screen()->availableGeometry();
    for (const QRect& place : places) {
        const QPoint attendu = PlaceDialogueSurProprietaire(place.size(), principale.frameGeometry(), ecran);
        EXPECT_EQ(place.topLeft(), attendu) << place.x() << "," << place.y() << " " << place.width() << "x"
                                            << place.height();
        EXPECT_TRUE(ecran.contains(place)) << place.x() << "," << place.y();
    }
}
