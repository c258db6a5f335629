// The user picker as it runs: nobody to offer opens no window; "Valider" assigns the selected
// rows (none: nothing, still validated), "Fermer" nothing; the window's look; and, on a real X
// server (the test "admin_selection_ecran"), the window placed beside the list it was asked from.

#include "admin/widgets/EcranSelection.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Runs the picker on the user base fixture and reads assignments back from that base, so the tests
// check what was stored and not only what the window answers.
class EcranSelection : public BaseAdminEssai
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        BaseAdminEssai::SetUp();
    }
    // The picker open once its loop runs: AAction acts on it, and the loop ends by it.
    bool Choisir(uint32_t AGroupe, const std::function<void(TEcranSelec&)>& AAction)
    {
        // Queued before the call below, which blocks in the picker's own event loop; the timer
        // fires inside that loop, once there is a window to act on.
        QTimer::singleShot(0, [AAction] {
            // The picker is created inside the tested call and is not returned, so it has to be
            // looked for among the application's top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* ecran = dynamic_cast<TEcranSelec*>(w); ecran && ecran->isVisible()) {
                    AAction(*ecran);
                    return;
                }
            ADD_FAILURE() << "no picker shown";
        });
        return SelectionnerUtilisateursAAffecter(nullptr, AGroupe, ServeurEnService);
    }
    // A user who has not been assigned on this server reads as group 0.
    uint32_t GroupeDe(uint32_t AUtilisateur)
    {
        return Base->XiAffectationUtilisateur()->NumeroGroupe(AUtilisateur, ServeurEnService);
    }
};

TEST_F(EcranSelection, ValidatingAssignsTheSelectionAndClosingNothing)
{
    struct Cas
    {
        const char* Nom;
        // Rows count from 0, so {1} is alice and an empty list selects nobody.
        std::vector<int32_t> Lignes; // of the offer: adm, alice
        bool Valider;
        bool Reponse;
        uint32_t GroupeAdm, GroupeAlice;
    };
    // The cases share one base, so the one that assigns somebody comes last. Until then both users
    // remain on offer, which is why each case can expect 2 rows.
    const Cas cas[] = {
        {"Fermer", {1}, false, false, 0, 0},
        {"Valider with nothing selected", {}, true, true, 0, 0},
        {"Valider with alice", {1}, true, true, 0, 0},
    };
    for (const Cas& c : cas) {
        // Capturing c by reference works because Choisir returns only after the picker's loop has
        // ended.
        const bool reponse = Choisir(GroupeModification, [&c](TEcranSelec& AEcran) {
            EXPECT_EQ(AEcran.ListeSelection().Modele().NombreLignes(), 2) << c.Nom;
            AEcran.ListeSelection().Modele().SetSelection(c.Lignes);
            if (c.Valider)
                AEcran.Valider();
            else
                AEcran.Fermer();
        });
        EXPECT_EQ(reponse, c.Reponse) << c.Nom;
        EXPECT_EQ(GroupeDe(AdminPotentiel), c.GroupeAdm) << c.Nom;
    }
    // The last case assigned alice (row 2 of the model's rows from 0 is the offer's row 2).
    EXPECT_EQ(GroupeDe(Standard), GroupeModification);
    // Validating with nobody selected is not an error, so none of the three cases may leave a
    // message.
    EXPECT_TRUE(Messages().Messages.empty());
}

TEST_F(EcranSelection, NobodyToOfferOpensNoWindow)
{
    // Placing adm in another group of the same server beforehand leaves no candidate for the
    // administration group.
    ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeModification, ServeurEnService));
    EXPECT_FALSE(SelectionnerUtilisateursAAffecter(nullptr, GroupeAdministration, ServeurEnService));
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Pas d'administrateur disponible."_s);
    // Any picker still among the top-level windows fails the test, even a hidden one.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_EQ(dynamic_cast<TEcranSelec*>(w), nullptr);
    }
}

TEST_F(EcranSelection, Looks)
{
    ASSERT_TRUE(PolicesRenduPresentes());
    TOffreSelectionUtilisateurs offre(GroupeModification, ServeurEnService);
    // The offer has to be filled before the picker is built on it, or the capture would have no
    // users to show.
    ASSERT_TRUE(offre.RemplirSelection());
    TEcranSelec ecran(nullptr, offre, &SkinOliveExemple());
    ecran.show();
    // Two passes, so that events queued while the first one runs are also handled before the
    // capture.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ComparerReference(Capturer(ecran), u"admin/widgets"_s, u"selection-utilisateurs"_s));

    // A clicked row shows selected: its ground is no longer the rows' own.
    TZubWidgetListe& grille = ecran.ListeSelection().Grille();
    // FixedRows() skips the heading rows, so this is a cell of the first row below them.
    const QRect rangee = grille.Liste().RectangleCellule(1, grille.Liste().FixedRows());
    const QPoint point = rangee.center();
    // Read 4 pixels in from the cell's right edge at mid-height, and again at the same point after
    // the click, so the two colours can be compared.
    const QColor avant = Capturer(*grille.viewport()).pixelColor(rangee.right() - 4, point.y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // As Qt reports it, the left button is among those held during the press but no longer at
        // the release, hence NoButton for the second event.
        QMouseEvent e(type, QPointF(point), grille.viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grille.viewport(), &e);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ecran.LignesSelectionnees(), std::vector<int32_t>{1});
    const QColor apres = Capturer(*grille.viewport()).pixelColor(rangee.right() - 4, point.y());
    EXPECT_NE(apres, avant) << apres.name().toStdString();
}

class EcranSelectionReel : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        // Tested before the base is set up: GTEST_SKIP leaves SetUp here, and the test body then
        // doesn't run.
        if (!SurEcranReelXvfb() || QGuiApplication::platformName() != "xcb"_L1) {
            GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_selection_ecran)";
        }
        BaseAdminEssai::SetUp();
    }
};

TEST_F(EcranSelectionReel, OpensBesideTheListItWasAskedFrom)
{
    QWidget fenetre;
    fenetre.setGeometry(20, 60, 300, 300);
    QWidget* liste = new QWidget(&fenetre);
    liste->setGeometry(10, 40, 200, 200);
    fenetre.show();
    // The anchor below is taken from the list's place on the screen, so the window must be shown
    // and placed first.
    ASSERT_TRUE(AttendreEvenements([&] { return fenetre.isVisible() && liste->mapToGlobal(QPoint()).x() > 0; }));
    // In screen coordinates, like the picker's frameGeometry it is compared with.
    const QRect ancre(liste->mapToGlobal(QPoint(0, 0)), liste->size());
    QRect place;
    QTimer::singleShot(0, [&place] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* ecran = dynamic_cast<TEcranSelec*>(w); ecran && ecran->isVisible()) {
                // The window is placed asynchronously under X, so its frame is read only after it
                // has left the screen's left edge.
                AttendreEvenements([ecran] { return ecran->geometry().x() > 0; });
                place = ecran->frameGeometry();
                ecran->Fermer();
            }
    });
    // The lambda closes the picker without validating, so the answer is False.
    EXPECT_FALSE(SelectionnerUtilisateursAAffecter(liste, GroupeModification, ServeurEnService));
    // On the list's right, 12 pixels above its top.
    EXPECT_EQ(place.left(), ancre.left() + ancre.width());
    // With the window exactly where it was put, the list starts at (30, 100) and is 200 wide, so
    // the picker is expected at (230, 88).
    EXPECT_EQ(place.top(), ancre.top() - 12);
}

// Asked from a list in a window wide enough for it, the picker stays over that window rather than
// beside it on the screen.
TEST_F(EcranSelectionReel, OpensOverTheWindowOfItsList)
{
    QWidget fenetre;
    // The list spans x 20 to 220, which leaves 180 of the window's 400 pixels on its right.
    fenetre.setGeometry(0, 0, 400, 470);
    QWidget* liste = new QWidget(&fenetre);
    liste->setGeometry(20, 40, 200, 400);
    fenetre.show();
    ASSERT_TRUE(AttendreEvenements([&] { return fenetre.isVisible() && liste->mapToGlobal(QPoint()).y() > 0; }));
    QRect place;
    QTimer::singleShot(0, [&place] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* ecran = dynamic_cast<TEcranSelec*>(w); ecran && ecran->isVisible()) {
                // Waits until the position on screen and the stored geometry agree, so that the
                // frame read next is the settled one.
                AttendreEvenements([ecran] { return ecran->mapToGlobal(QPoint(0, 0)) == ecran->geometry().topLeft(); });
                place = ecran->frameGeometry();
                ecran->Fermer();
            }
    });
    EXPECT_FALSE(SelectionnerUtilisateursAAffecter(liste, GroupeModification, ServeurEnService));
    // An empty rectangle means that the lambda found no visible picker; stopping here keeps that
    // apart from a picker that is badly placed.
    ASSERT_FALSE(place.isEmpty());
    // The whole frame is tested, so a picker that sticks out on one side fails even if its corner
    // lies over the window.
    EXPECT_TRUE(fenetre.frameGeometry().contains(place))
        << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
}

} // namespace
