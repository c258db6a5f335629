// The preview and its page-range dialog as windows: the preview renders in its main state, its
// keys, wheel and thumbnails turn the pages, its edits refuse what is not a number with the
// message and put the page back, its buttons follow the target, and the dialog offers ranges
// only for more than one page.

#include "admin/impression/widgets/FicheApercuImp.h"
#include "admin/impression/model/tests/BancApercuEssai.h"
#include "foundation/Registre.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Runs before each test. A failed assertion here keeps the test body from running, so without the
// fonts no reference image is compared.
class FicheApercuImpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// Sends one wheel notch straight to the widget and returns once it is handled. 120 is Qt's angle
// for one notch, positive for up; the pixel delta stays null, so the angle alone carries the
// movement.
void MoletteApercu(QWidget& ACible, bool AVersLeHaut)
{
    QWheelEvent molette(QPointF(5, 5), ACible.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, AVersLeHaut ? 120 : -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&ACible, &molette);
}

// Sends the press alone, without a release. Delivery goes directly to the given widget, so the
// window needs neither focus nor activation for the key to arrive.
void ToucheApercu(QWidget& ACible, int ATouche)
{
    QKeyEvent appui(QEvent::KeyPress, ATouche, Qt::NoModifier);
    QApplication::sendEvent(&ACible, &appui);
}

} // namespace

TEST_F(FicheApercuImpTest, ThePreviewRendersTheFirstPageFittedWithItsThumbnails)
{
    // Declared before the window, hence destroyed after it: the window is built on a reference to
    // the report that the bench holds.
    TBancApercuEssai banc(3);
    TFicheApercuImp fiche(*banc.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});
    fiche.show();
    QApplication::processEvents();
    EXPECT_EQ(fiche.windowTitle(), u"Aperçu avant impression"_s);
    EXPECT_EQ(fiche.PanelPage()->text(), u" Page 1 sur 3"_s);
    EXPECT_EQ(fiche.ListeMiniatures()->count(), 3);
    EXPECT_FALSE(fiche.Bouton(u"BoutonPagePrec"_s)->isEnabled());
    EXPECT_TRUE(fiche.Bouton(u"BoutonPageSuiv"_s)->isEnabled());
    // The toolbar shows pictures, each with its hint, not stand-ins made of characters.
    for (const QString& nom : {u"BoutonZoomAjuste"_s, u"BoutonZoomMoins"_s, u"BoutonZoomPlus"_s, u"BoutonZoomLargeur"_s,
                               u"BoutonPremierePage"_s, u"BoutonPagePrec"_s, u"BoutonPageSuiv"_s,
                               u"BoutonDernierePage"_s}) {
        SCOPED_TRACE(nom.toStdString());
        TKXbsSkinButton* b = fiche.Bouton(nom);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->Caption().isEmpty());
        EXPECT_FALSE(b->Glyph().isNull());
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    // Fitted: the whole page is in view.
    EXPECT_LE(fiche.Image1()->width(), fiche.ScrollBox1()->viewport()->width());
    EXPECT_LE(fiche.Image1()->height(), fiche.ScrollBox1()->viewport()->height());
    // Drops the focus before the capture, since a text cursor or focus frame would make the
    // picture differ from the reference. The events processed next let the repaint happen first.
    if (QWidget* focus = fiche.focusWidget())
        focus->clearFocus();
    QApplication::processEvents();
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/impression/widgets"_s, u"fiche-apercu-imp"_s));
}

TEST_F(FicheApercuImpTest, KeysWheelAndThumbnailsTurnThePagesWithinTheReport)
{
    TBancApercuEssai banc(3);
    TFicheApercuImp fiche(*banc.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});
    fiche.show();
    QWidget& boite = *fiche.ScrollBox1();
    QWidget& miniatures = *fiche.ListeMiniatures()->viewport();
    // The cases form one sequence, each starting from the page the one before left: 1, then 2, 3,
    // 3, 3, 2, 1, 3 and back to 1. Reordering them or removing one changes the pages expected
    // afterwards. The two repeated 3s check that going forward stops at the last page.
    const struct
    {
        const char* Nom;
        std::function<void()> Action;
        int Page;
    } cas[] = {
        {"Down", [&] { ToucheApercu(boite, Qt::Key_Down); }, 2},
        {"Page Down", [&] { ToucheApercu(boite, Qt::Key_PageDown); }, 3},
        {"Right on the last page", [&] { ToucheApercu(boite, Qt::Key_Right); }, 3},
        {"wheel down over the thumbnails on the last page", [&] { MoletteApercu(miniatures, false); }, 3},
        {"wheel up over the thumbnails", [&] { MoletteApercu(miniatures, true); }, 2},
        {"Up", [&] { ToucheApercu(boite, Qt::Key_Up); }, 1},
        {"a thumbnail chosen", [&] { fiche.ListeMiniatures()->setCurrentRow(2); }, 3},
        {"first page button", [&] { fiche.Bouton(u"BoutonPremierePage"_s)->Click(); }, 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        c.Action();
        // The model, the page edit, the navigation button and the list are all checked after each
        // action, because a page can be turned from any of them and the others must follow. The
        // count stays at 3, so turning pages neither adds nor loses thumbnails.
        EXPECT_EQ(fiche.Presentateur().Modele().PageCourante(), c.Page);
        EXPECT_EQ(fiche.EditPage()->text(), u"Page "_s + QString::number(c.Page));
        EXPECT_EQ(fiche.Bouton(u"BoutonDernierePage"_s)->isEnabled(), c.Page < 3);
        EXPECT_EQ(fiche.ListeMiniatures()->count(), 3);
    }
    // The wheel over the page zooms: down zooms in.
    const int zoom = fiche.Presentateur().Modele().Zoom();
    // The starting zoom is read and not assumed, since the fitted value depends on the window's
    // size. One notch adds 20 up to the ceiling of 240: from 80 it gives 100, from 230 it gives
    // 240.
    MoletteApercu(*fiche.ScrollBox1()->viewport(), false);
    EXPECT_EQ(fiche.Presentateur().Modele().Zoom(), std::min(zoom + 20, 240));
    EXPECT_EQ(fiche.PanelZoom()->text(), u" "_s + QString::number(fiche.Presentateur().Modele().Zoom()) + u"%"_s);
}

TEST_F(FicheApercuImpTest, TheEditsRefuseWhatIsNotANumberWithTheMessage)
{
    TBancApercuEssai banc(3);
    TFicheApercuImp fiche(*banc.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});
    QStringList messages;
    // Replaces the message box, which would otherwise wait for someone to close it, and records
    // title and text joined so that both are compared at once.
    fiche.AfficherSaisieInvalide = [&](const QString& ATitre, const QString& ATexte) {
        messages << ATitre + u" / "_s + ATexte;
    };
    // Starts away from the first page, so that the "Page 0" case shows a real move to page 1.
    fiche.AllerPage(2);
    // The order matters for the page edit: "abc" shows "Page 3" again because "99" was brought
    // down to the last of the 3 pages just before. Numbers out of range are brought to the nearest
    // bound without a message, 300 to 240 and 10 to 20 for the zoom. Refused text is put back to
    // the current page in the page edit but stays as typed in the zoom edit.
    const struct
    {
        QLineEdit* Edit;
        QString Saisie;
        QString Affiche; // what the edit shows afterwards
        bool Message;
    } cas[] = {
        {fiche.EditPage(), u"Page 0"_s, u"Page 1"_s, false}, {fiche.EditPage(), u"99"_s, u"Page 3"_s, false},
        {fiche.EditPage(), u"abc"_s, u"Page 3"_s, true},     {fiche.EditZoom(), u"300%"_s, u"240%"_s, false},
        {fiche.EditZoom(), u" 10 "_s, u"20%"_s, false},      {fiche.EditZoom(), u"grand"_s, u"grand"_s, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Saisie.toStdString());
        // Emptied for each case, so that a message left by an earlier one cannot count for this
        // one.
        messages.clear();
        c.Edit->setText(c.Saisie);
        const bool accepte = c.Edit == fiche.EditPage() ? fiche.ValiderEditPage() : fiche.ValiderEditZoom();
        EXPECT_EQ(accepte, !c.Message);
        EXPECT_EQ(c.Edit->text(), c.Affiche);
        if (c.Message) {
            EXPECT_EQ(messages, QStringList{u"Saisie invalide / "_s + c.Saisie + u" : Nombre entier attendu !"_s});
        } else {
            EXPECT_TRUE(messages.isEmpty());
        }
    }
}

TEST_F(FicheApercuImpTest, TheOutputButtonsFollowTheTargetAndTheReportsOptions)
{
    // The last case repeats the printer target with the output forbidden: the caption and the tool
    // button stay as in the first case, and only the print button is disabled.
    const struct
    {
        TypeCibleRapport Cible;
        QString Titre, Bouton;
        bool Outil;
        bool Interdit;
    } cas[] = {
        {TypeCibleRapport::impCibleImprimante, u"Aperçu avant impression"_s, u"Imprimer"_s, true, false},
        {TypeCibleRapport::impCiblePDF, u"Aperçu avant génération"_s, u"Générer"_s, false, false},
        {TypeCibleRapport::impCibleMail, u"Aperçu avant impression"_s, u"Imprimer/Mailer"_s, false, false},
        {TypeCibleRapport::impCibleImprimante, u"Aperçu avant impression"_s, u"Imprimer"_s, true, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Bouton.toStdString());
        TBancApercuEssai banc(2, c.Cible);
        // Set before the window is built, so that the option is already in place when the
        // constructor prepares the buttons.
        banc.Rapport->Options.InterdireSortie = c.Interdit;
        TFicheApercuImp fiche(*banc.Rapport, c.Cible, nullptr, {1024, 768});
        // Needed before the visibility check below: isVisible() is false for any child of a window
        // that is not shown.
        fiche.show();
        EXPECT_EQ(fiche.windowTitle(), c.Titre);
        TKXbsSkinButton* imprimer = fiche.Bouton(u"BoutonImprimer"_s);
        TKXbsSkinButton* outil = fiche.Bouton(u"BoutonOutilImpression"_s);
        EXPECT_EQ(imprimer->Caption(), c.Bouton);
        EXPECT_EQ(outil->isVisible(), c.Outil);
        EXPECT_EQ(imprimer->isEnabled(), !c.Interdit);
        QWidget* panneau = imprimer->parentWidget();
        // The panel is as wide as its visible buttons plus 12 for each. With buttons of 90 and 30
        // it would be 90 + 12 + 30 + 12 = 144, and 102 when the tool button is hidden.
        EXPECT_EQ(panneau->width(), imprimer->width() + 12 + (c.Outil ? outil->width() + 12 : 0));
        if (c.Interdit) {
            // A click on the disabled button must do nothing: no job is made and the window stays
            // open.
            imprimer->Click();
            EXPECT_EQ(banc.Travaux, 0);
            EXPECT_TRUE(fiche.isVisible());
        }
    }
}

TEST_F(FicheApercuImpTest, TheRangeDialogOffersRangesOnlyForMoreThanOnePage)
{
    for (int pages : {1, 4}) {
        SCOPED_TRACE(pages);
        TConfigurationPagesImp configuration;
        // The last argument is the number of copies, read back as "2" in the edit below; the first
        // sets the last page offered, 1 or 4.
        configuration.Ouvrir(pages, 1, 2);
        TFicheApercuImpConfiguration dialogue(configuration);
        EXPECT_EQ(dialogue.windowTitle(), u"Pages à imprimer"_s);
        EXPECT_TRUE(dialogue.RadioBoutonToutesLesPages()->isChecked());
        EXPECT_EQ(dialogue.RadioBoutonPageEnCours()->isEnabled(), pages > 1);
        EXPECT_EQ(dialogue.RadioBoutonPagesChoisies()->isEnabled(), pages > 1);
        EXPECT_EQ(dialogue.EditPremierePageImp()->isEnabled(), pages > 1);
        EXPECT_EQ(dialogue.EditDernierePageImp()->text(), QString::number(pages));
        EXPECT_EQ(dialogue.EditNombreCopies()->text(), u"2"_s);
        // Only the four-page dialog is compared with the reference, the one in which the range
        // choices are enabled.
        if (pages > 1) {
            dialogue.show();
            QApplication::processEvents();
            if (QWidget* focus = dialogue.focusWidget())
                focus->clearFocus();
            QApplication::processEvents();
            EXPECT_TRUE(
                ComparerReference(Capturer(dialogue), u"admin/impression/widgets"_s, u"fiche-apercu-configuration"_s));
        }
    }
}

TEST_F(FicheApercuImpTest, PrintingFromThePreviewSendsTheRangeAndClosesAccepted)
{
    TBancApercuEssai banc(4);
    TFicheApercuImp fiche(*banc.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});
    // Answers in place of the modal dialog by narrowing the range to the current page, so the
    // click on the tool button returns at once.
    fiche.OuvrirConfiguration = [](TConfigurationPagesImp& AConfiguration) { AConfiguration.ChoisirPageCourante(); };
    fiche.show();
    // The page is turned before the range is chosen, so the current page gives the range 3 to 3
    // and not the first page.
    fiche.AllerPage(3);
    fiche.Bouton(u"BoutonOutilImpression"_s)->Click();
    EXPECT_EQ(fiche.Presentateur().Modele().PremierePageImp, 3);
    EXPECT_EQ(fiche.Presentateur().Modele().DernierePageImp, 3);
    fiche.Bouton(u"BoutonImprimer"_s)->Click();
    // The window was shown without exec(), so its outcome is read from result(): sending the
    // report is what accepts it.
    EXPECT_EQ(fiche.result(), QDialog::Accepted);
    EXPECT_EQ(banc.Travaux, 1);
}

// The preview comes back where it was left, each orientation in its own place, and keeps the size
// its main window gives it.
TEST_F(FicheApercuImpTest, ThePlaceIsKeptPerOrientation)
{
    // The declaration order sets the cleanup order: the windows and the bench go first, then the
    // registry is finalised, then the temporary hives and their folder are removed. The registry
    // thus never outlives the files under it.
    QTemporaryDir dossier;
    const TRuchesTemporaires ruches(QDir(dossier.path()));
    InitialiserRegistre(TypeVersion({5, 2}, u"Controleur"_s));
    // Finalises the registry at the end of the scope, even when a fatal assertion leaves the test
    // early.
    struct TFinRegistreApercu
    {
        ~TFinRegistreApercu() { FinaliserRegistre(); }
    } fin;
    TBancApercuEssai banc(1);
    const QPoint coin(20, 30);
    QSize taille;
    {
        TFicheApercuImp fiche(*banc.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});
        taille = fiche.size();
        fiche.move(coin);
        // Called directly, without showing the window, because done() is where the place is kept.
        // A rejected window keeps it as an accepted one does.
        fiche.done(QDialog::Rejected);
    }
    {
        // A new window on the same report and orientation must find the corner (20, 30) again,
        // with the size that the same 1024 by 768 main window gives.
        TFicheApercuImp fiche(*banc.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});
        EXPECT_EQ(fiche.pos(), coin);
        EXPECT_EQ(fiche.size(), taille);
    }
    // The change comes before the third window is built, which then looks for the portrait place
    // and must not take the corner kept for the other orientation.
    banc.Rapport->Options.Orientation = TPrinterOrientation::poPortrait;
    TFicheApercuImp portrait(*banc.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});
    EXPECT_NE(portrait.pos(), coin);
}
