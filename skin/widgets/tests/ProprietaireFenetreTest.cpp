// Boxes and windows made without a parent open over the window they belong to, inside its screen,
// on a real X server without a window manager (the test "skin_fenetres_ecran"): there a closed box
// takes the X focus with it and the toolkit knows no active window any more. Offscreen keeps an
// active window, so elsewhere these are skipped.

#include "foundation/I_GestionMessageSimple.h"
#include "foundation/I_Progression.h"
#include "skin/model/ReglesDialogues.h"
#include "skin/widgets/ImplGestionMessageSimpleSkin.h"
#include "skin/widgets/KXBoiteDeDialogue.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXPatience.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

using namespace orv;

namespace {

bool SurXvfbProprietaire()
{
    return SurEcranReelXvfb() && QGuiApplication::platformName() == QStringLiteral("xcb");
}

// Where a window of ATaille belongs over AProprietaire: its centre on the owner's, moved inside
// the screen.
QRect PlaceAttendueProprietaire(QSize ATaille, const QWidget& AProprietaire)
{
    const QRect ecran = AProprietaire.screen()->availableGeometry();
    return {PlaceDialogueSurProprietaire(ATaille, AProprietaire.frameGeometry(), ecran), ATaille};
}

bool MontreeProprietaire(const QWidget& AFenetre)
{
    return AFenetre.isVisible() && AFenetre.mapToGlobal(QPoint(0, 0)) == AFenetre.geometry().topLeft();
}

// Away from the screen's centre, so that a window centred on the screen is told from one centred
// on it.
void MontrerFenetreProprietaire(QWidget& AFenetre, const QRect& AGeometrie)
{
    AFenetre.setGeometry(AGeometrie);
    AFenetre.show();
    ASSERT_TRUE(AttendreEvenements([&AFenetre] { return MontreeProprietaire(AFenetre); }));
}

TEST(FenetresEcranReel, TheMessageServiceBoxesOpenOverTheWindowShownEvenAfterAnotherBoxClosed)
{
    if (!SurXvfbProprietaire()) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R skin_fenetres_ecran)";
    }
    QWidget principale;
    MontrerFenetreProprietaire(principale, QRect(10, 10, 360, 260));

    // Each box answered by its escape button once it shows, its place noted.
    std::vector<QRect> places;
    const TRepondeurDialogue ancien = DefinirRepondeurDialogue([&places](TKXCustomBoiteDeDialogue& ABoite) {
        places.push_back(ABoite.frameGeometry());
        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&ABoite, &echap);
    });
    Ref<IGestionMessageSimple> gestion = CreerRef<TGestionMessageSimpleSkin>(true);
    // A question, then an error (a second question after "Quitter", a refusal after the login): the
    // second opens once the first has closed.
    struct Cas
    {
        const char* Nom;
        uint8_t Genre;
        TypeBoutonsMessage Boutons;
    };
    const Cas cas[] = {
        {"question", GMS_Question, {TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non}},
        {"error after the question", GMS_NoticeErreur, {}},
        {"information after the error", GMS_Notice, {}},
        {"second question", GMS_Question, {TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non}},
    };
    for (const Cas& c : cas)
        (void)gestion->Afficher(true, QStringLiteral("Vos droits sont insuffisants."), true, false, nullptr, c.Boutons,
                                c.Genre, QStringLiteral("Accès impossible !"));
    DefinirRepondeurDialogue(ancien);

    ASSERT_EQ(places.size(), std::size(cas));
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i], PlaceAttendueProprietaire(places[i].size(), principale))
            << cas[i].Nom << ": " << places[i].x() << "," << places[i].y() << " over " << principale.x() << ","
            << principale.y();
    }
}

TEST(FenetresEcranReel, TheWaitWindowOpensOverTheModalWindowWhoseWorkItWaitsFor)
{
    if (!SurXvfbProprietaire()) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R skin_fenetres_ecran)";
    }
    QWidget principale;
    MontrerFenetreProprietaire(principale, QRect(10, 10, 360, 260));
    // The import window: modal, over the main window but elsewhere than the screen's centre.
    QDialog import;
    import.setGeometry(300, 200, 320, 240);
    QRect attente, attendue;
    QTimer::singleShot(0, &import, [&] {
        // Closed whatever the checks find, so that a failing check cannot leave it waiting.
        struct TFermeture
        {
            QDialog& Dialogue;
            ~TFermeture() { Dialogue.accept(); }
        } fermeture{import};
        ASSERT_TRUE(AttendreEvenements([&import] { return MontreeProprietaire(import); }));
        Ref<IProgression> progression = CreerPatience(QStringLiteral("Import en cours..."), OP_Pourcentage, true);
        auto* fenetre = dynamic_cast<QWidget*>(progression.get());
        ASSERT_NE(fenetre, nullptr);
        attente = fenetre->frameGeometry();
        attendue = PlaceAttendueProprietaire(attente.size(), import);
        progression->SetValeurMax(100);
        progression->SetValeur(100);
        progression->Masquer();
    });
    (void)import.exec();
    EXPECT_EQ(attente.topLeft(), attendue.topLeft()) << attente.x() << "," << attente.y();
}

} // namespace

namespace {
// A window larger than the screen (640 x 480 here) fits into its work area as it shows: a plain
// window shrinks, a rounded form keeps its controls' size and scrolls its client, the far corner's
// button reachable; a window placed partly off the screen comes back inside.
TEST(FenetresEcranReel, AWindowLargerThanTheScreenFitsIntoItAndKeepsItsButtonsReachable)
{
    if (!SurXvfbProprietaire()) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R skin_fenetres_ecran)";
    }
    QWidget simple;
    simple.setMinimumSize(300, 200);
    simple.resize(900, 700);
    TKXCustomFormArrondie forme;
    forme.resize(900, 700);
    auto* bouton = new TKXbsSkinButton(forme.Client());
    bouton->setObjectName(QStringLiteral("BoutonDuCoin"));
    bouton->setGeometry(forme.Client()->width() - 90, forme.Client()->height() - 30, 80, 24);
    QWidget deborde;
    deborde.resize(300, 200);
    deborde.move(600, 450);
    for (QWidget* fenetre : {&simple, static_cast<QWidget*>(&forme), &deborde}) {
        fenetre->show();
        ASSERT_TRUE(AttendreEvenements([fenetre] { return MontreeProprietaire(*fenetre); }));
        const QRect zone = fenetre->screen()->availableGeometry();
        EXPECT_TRUE(zone.contains(fenetre->frameGeometry()))
            << fenetre->frameGeometry().x() << "," << fenetre->frameGeometry().y() << " "
            << fenetre->frameGeometry().width() << "x" << fenetre->frameGeometry().height();
    }
    EXPECT_EQ(deborde.size(), QSize(300, 200));
    EXPECT_TRUE(forme.ClientDefile());
    EXPECT_TRUE(AtteignableSurEcranReel(*bouton));
}
} // namespace

namespace {
// A message with a long unbroken line (an address, a directory's name) is read whole on a small
// screen: the box sized to its longest line was fitted into the screen afterwards, its text cut at
// the box's right edge, and a word wider than the box lost its end.
TEST(FenetresEcranReel, ALongMessageLineIsReadWholeInABoxInsideTheScreen)
{
    if (!SurXvfbProprietaire()) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R skin_fenetres_ecran)";
    }
    QWidget principale;
    MontrerFenetreProprietaire(principale, QRect(10, 10, 360, 260));
    const QString longue = QStringLiteral("Connexion refusée par ldap://annuaire.exemple.local:389/ou=personnes,"
                                          "ou=etablissement,ou=secondaire,dc=exemple,dc=local,cn=administrateur");
    QRect place, zone;
    QString ecarts;
    const TRepondeurDialogue ancien = DefinirRepondeurDialogue([&](TKXCustomBoiteDeDialogue& ABoite) {
        place = ABoite.frameGeometry();
        zone = ABoite.screen()->availableGeometry();
        for (const QLabel* libelle : ABoite.findChildren<QLabel*>()) {
            if (!libelle->isVisible() || libelle->text().remove(QChar(0x200B)) != longue)
                continue;
            const QRect global(libelle->mapToGlobal(QPoint(0, 0)), libelle->size());
            if (!ABoite.geometry().contains(global))
                ecarts += QStringLiteral("texte hors de la boîte (%1 px de large) ").arg(global.width());
            const QRect texte = libelle->fontMetrics().boundingRect(QRect(0, 0, libelle->width(), 100000),
                                                                    Qt::TextWordWrap, libelle->text());
            if (texte.width() > libelle->width() || texte.height() > libelle->height())
                ecarts += QStringLiteral("texte coupé (%1x%2 dans %3x%4)")
                              .arg(texte.width())
                              .arg(texte.height())
                              .arg(libelle->width())
                              .arg(libelle->height());
            ecarts += u'|';
        }
        // The screen as the X server shows it, for a person to look at.
        AttendreEvenements([] { return false; }, 200);
        const QString capture = CheminImageObtenue(QStringLiteral("ecran-message-ligne-longue-%1").arg(place.width()));
        QDir().mkpath(QFileInfo(capture).path());
        ABoite.screen()->grabWindow(0).save(capture);
        QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&ABoite, &echap);
    });
    Ref<IGestionMessageSimple> gestion = CreerRef<TGestionMessageSimpleSkin>(true);
    for (const bool ajuster : {false, true}) {
        ecarts.clear();
        (void)gestion->Afficher(true, longue, true, ajuster, nullptr, {}, GMS_NoticeErreur, QStringLiteral("Erreur"));
        EXPECT_TRUE(zone.contains(place))
            << ajuster << ": " << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
        EXPECT_EQ(ecarts.toStdString(), "|") << ajuster;
    }
    DefinirRepondeurDialogue(ancien);
}
} // namespace
