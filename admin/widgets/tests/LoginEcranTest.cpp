// The login at start on a real X server (Xvfb, the test "admin_verrou_ecran"): the dialog is
// modal, a transient of the main window placed over it, and holds the focus in its password
// field. Offscreen places no window and gives no focus, so elsewhere this is skipped.

#include "admin/model/IdentificationAdministrateur.h"
#include "admin/widgets/DialoguesAdmin.h"
#include "admin/widgets/FormServeurLicences.h"
#include "admin/widgets/tests/VerrouFenetreEssai.h"
#include "controller/VerrouillageAdmin.h"
#include "serialisation/InvocateurMultiple.h"
#include "skin/widgets/tests/EcranReelEssai.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

bool LoginSurXvfb()
{
    return SurEcranReelXvfb() && QGuiApplication::platformName() == "xcb"_L1;
}

TEST(LoginEcranReel, TheLoginIsModalOverTheLockedWindow)
{
    if (!LoginSurXvfb()) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_verrou_ecran)";
    }
    QTemporaryDir dossier;
    TVerrouFenetreEssai socle;
    socle.OuvrirVerrou(dossier.filePath(u"p.xcfg"_s));
    TypeServicesFenetrePrincipale s = socle.Services();
    s.Activer = [] { return false; };
    s.TitreApplication = [] { return u"Contrôleur ORVENTA"_s; };
    s.AvecServeursDonnees = [] { return false; };
    TFormServeurLicences fenetre(s);
    fenetre.setGeometry(60, 60, 800, 520);

    // What the dialog shows, read from its own loop once it has the focus.
    struct Vu
    {
        bool Modal = false, Dessus = false, Focus = false, Transitoire = false, Vu = false;
    } vu;
    fenetre.SetIdentification([&vu](QWidget* AParent, bool, uint32_t&) {
        TPasswordDlgSkinee dialogue(AParent);
        dialogue.Preparer(u"SPR"_s, true, QString());
        QTimer sonde;
        QElapsedTimer depuis;
        depuis.start();
        sonde.setInterval(10);
        QObject::connect(&sonde, &QTimer::timeout, [&] {
            const bool pret = QApplication::activeModalWidget() == &dialogue && dialogue.isActiveWindow() &&
                              QApplication::focusWidget() == dialogue.EditMotDePasse();
            if (!pret && depuis.elapsed() < 5000)
                return;
            sonde.stop();
            vu.Vu = true;
            vu.Modal = QApplication::activeModalWidget() == &dialogue && dialogue.windowModality() != Qt::NonModal;
            vu.Dessus = AParent->frameGeometry().contains(dialogue.frameGeometry().center());
            vu.Focus = QApplication::focusWidget() == dialogue.EditMotDePasse();
            vu.Transitoire =
                dialogue.windowHandle() && dialogue.windowHandle()->transientParent() == AParent->windowHandle();
            dialogue.reject();
        });
        sonde.start();
        return dialogue.Montrer();
    });
    fenetre.show();
    fenetre.Presentateur().ApresDemarrage();
    EXPECT_TRUE(vu.Vu);
    EXPECT_TRUE(vu.Modal);
    EXPECT_TRUE(vu.Dessus);
    EXPECT_TRUE(vu.Focus);
    EXPECT_TRUE(vu.Transitoire);
    // Cancelled: the window stays locked.
    EXPECT_TRUE(socle.Verrou->EstVerrouille());
}

} // namespace
