// On a display of its own: the preview of the test report is opened, turned to page 2, its
// page-range dialog asked for pages 2 to 3 by typing, and the report printed from it to a PDF
// printer; pdfinfo, from outside, counts the pages of what was printed.

#include "admin/impression/model/tests/BancApercuEssai.h"
#include "admin/impression/widgets/FicheApercuImp.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Replaces the field's content as a user would: select all, then one press and release per
// character. Ctrl+A makes the first character overwrite the old text; without it the new digits
// would join those already there.
void TaperApercuEcran(QWidget& AChamp, const QString& ATexte)
{
    AChamp.setFocus();
    QKeyEvent tout(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&AChamp, &tout);
    for (QChar c : ATexte) {
        // The key code is 0 because the line edit inserts the event's text, whatever the key.
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&AChamp, &appui);
        QKeyEvent relache(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&AChamp, &relache);
    }
    // Leaving the field by Tab validates it, whether or not the window is active.
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&AChamp, &sortie);
}

// Returns the page count of the PDF, -2 when pdfinfo is not installed, and -1 when it does not
// finish within 20 seconds, fails or prints no page count.
int PagesPdfinfo(const QString& AChemin)
{
    const QString pdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_s);
    if (pdfinfo.isEmpty())
        return -2;
    QProcess p;
    p.start(pdfinfo, {AChemin});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    // The multiline option lets the caret match at the start of each output line, so "Pages:   2"
    // is found in the middle of the report and gives 2.
    const auto m = QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST(ApercuEcran, PagesTwoToThreePrintedFromThePreviewMakeATwoPagePdf)
{
    if (!SurEcranReelXvfb() || QGuiApplication::platformName() != "xcb"_L1) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_impression_apercu_ecran)";
    }
    ASSERT_FALSE(QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty()) << "pdfinfo missing: poppler-utils";
    TBancApercuEssai banc(5);
    ASSERT_EQ(banc.Rapport->NbPages(), 5);
    TFicheApercuImp fiche(*banc.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});

    QString echec;
    int resultat = -1;
    // Queued before exec(), which blocks: the steps run from the preview's own event loop. The
    // locals captured by reference live on until exec() returns.
    QTimer::singleShot(0, [&] {
        // Waits up to 10 seconds for a condition and keeps the name of the first one missed; after
        // that, later steps return false without waiting.
        auto etape = [&](const char* ANom, const std::function<bool()>& ACondition) {
            if (!echec.isEmpty())
                return false;
            if (!AttendreEvenements(ACondition, 10000))
                echec = QString::fromLatin1(ANom);
            return echec.isEmpty();
        };
        etape("preview shown", [&] { return fiche.isVisible() && QApplication::activeModalWidget() == &fiche; });
        fiche.Bouton(u"BoutonPageSuiv"_s)->Click();
        etape("page 2", [&] { return fiche.EditPage()->text() == u"Page 2"_s; });
        // The page-range dialog is modal in its turn: it is driven from the next turn of its loop.
        QTimer::singleShot(0, [&] {
            TFicheApercuImpConfiguration* dialogue = nullptr;
            etape("range dialog", [&] {
                dialogue = dynamic_cast<TFicheApercuImpConfiguration*>(QApplication::activeModalWidget());
                return dialogue != nullptr;
            });
            if (dialogue == nullptr) {
                echec = u"range dialog"_s;
                return;
            }
            EXPECT_EQ(dialogue->RadioBoutonPageEnCours()->text(), u"Page courante (n°2)"_s);
            dialogue->RadioBoutonPagesChoisies()->click();
            TaperApercuEcran(*dialogue->EditPremierePageImp(), u"2"_s);
            TaperApercuEcran(*dialogue->EditDernierePageImp(), u"3"_s);
            EXPECT_EQ(dialogue->EditPremierePageImp()->text(), u"2"_s);
            EXPECT_EQ(dialogue->EditDernierePageImp()->text(), u"3"_s);
            QApplication::processEvents();
            dialogue->BoutonFermer()->Click();
        });
        // Blocks in the range dialog's own loop, where the steps queued above drive it, and
        // returns once its close button is clicked. The chosen range can therefore be read just
        // after.
        fiche.Bouton(u"BoutonOutilImpression"_s)->Click();
        // Closing the preview ends exec(), so a missed step is reported below instead of leaving
        // the test hanging.
        if (!echec.isEmpty()) {
            fiche.reject();
            return;
        }
        EXPECT_EQ(fiche.Presentateur().Modele().PremierePageImp, 2);
        EXPECT_EQ(fiche.Presentateur().Modele().DernierePageImp, 3);
        fiche.Bouton(u"BoutonImprimer"_s)->Click();
        // Still visible means that the report was not sent; rejecting lets exec() return and the
        // result check fail.
        if (fiche.isVisible())
            fiche.reject();
    });
    resultat = fiche.exec();
    ASSERT_TRUE(echec.isEmpty()) << "step past its bound: " << echec.toStdString();
    EXPECT_EQ(resultat, QDialog::Accepted);
    // Fatal, because the next line reads the first job and needs it to exist.
    ASSERT_EQ(banc.Travaux, 1);
    // Pages 2 to 3 make 3 - 2 + 1 = 2 pages, where the whole report would give 5.
    EXPECT_EQ(PagesPdfinfo(banc.Travail(1)), 2);
}
