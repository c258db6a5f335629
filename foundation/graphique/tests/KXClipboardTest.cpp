/*
 * Exercises the clipboard class: text read whole, pictures copied and read back, and captures of
 * the screen or of one window. A last test expects no shield icon on this system. The clipboard is
 * shared by the whole process, so a capture is checked by reading back the picture it left there.
 * AppPressePapiers has to come first, since the clipboard, screens and widgets need a running
 * graphical application.
 */
#include "foundation/graphique/KXClipboard.h"
#include "foundation/graphique/BouclierUAC.h"
#include "platform/app/Application.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

namespace orv {

namespace {
// One graphical application per process, on the offscreen platform.
void AppPressePapiers()
{
    ApplicationGuiEssai();
}

// Paints its whole area in one colour, so a single pixel of a capture tells whether the window's
// content was caught.
class TFenetreUnie : public QWidget
{
public:
    explicit TFenetreUnie(QColor ACouleur) : FCouleur(ACouleur) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), FCouleur); }

private:
    QColor FCouleur;
};
} // namespace

TEST(KXClipboard, TextIsReadAsAWhole)
{
    AppPressePapiers();
    QGuiApplication::clipboard()->setText(QStringLiteral("Nom\tPrénom\r\nÉtienne\tZoé"));
    EXPECT_EQ(TKXClipboard::GetTexte(), QStringLiteral("Nom\tPrénom\r\nÉtienne\tZoé"));
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(TKXClipboard::GetTexte(), QString());
}

TEST(KXClipboard, PicturesGoThroughTheClipboard)
{
    AppPressePapiers();
    QGuiApplication::clipboard()->setText(QStringLiteral("texte"));
    EXPECT_TRUE(TKXClipboard::CreateGraphicFromClipboard().isNull());
    EXPECT_FALSE(TKXClipboard::CopyGraphicToClipboard(QImage()));

    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    ASSERT_TRUE(TKXClipboard::CopyGraphicToClipboard(image));
    const QImage lue = TKXClipboard::CreateGraphicFromClipboard();
    ASSERT_FALSE(lue.isNull());
    EXPECT_EQ(lue.size(), QSize(7, 5));
    EXPECT_EQ(lue.pixelColor(3, 2), QColor(10, 200, 30));

    // Off the main thread nothing is touched.
    bool ailleurs = true;
    // ailleurs starts as true, so the false below can only come from the call, and join makes sure
    // it is written before it is read.
    std::thread([&] { ailleurs = TKXClipboard::CopyGraphicToClipboard(image); }).join();
    EXPECT_FALSE(ailleurs);
}

TEST(KXClipboard, ScreenCaptures)
{
    AppPressePapiers();
    const QRect bureau = QGuiApplication::primaryScreen()->virtualGeometry();
    ASSERT_TRUE(TKXClipboard::CaptureEcran(QRect()));
    EXPECT_EQ(TKXClipboard::CreateGraphicFromClipboard().size(), bureau.size());
    // A width of 0 makes this rectangle empty despite its height of 50, so it gives the whole
    // virtual desktop, as the null QRect does.
    ASSERT_TRUE(TKXClipboard::CaptureEcran(QRect(10, 20, 0, 50)));
    EXPECT_EQ(TKXClipboard::CreateGraphicFromClipboard().size(), bureau.size());

    TFenetreUnie fenetre(QColor(200, 40, 90));
    fenetre.setGeometry(50, 60, 120, 80);
    fenetre.show();
    fenetre.repaint();
    // Painting and pending window events are dealt with before the capture, which could otherwise
    // miss the colour.
    QCoreApplication::processEvents();
    ASSERT_TRUE(TKXClipboard::CaptureEcranForm(&fenetre));
    const QImage capture = TKXClipboard::CreateGraphicFromClipboard();
    EXPECT_EQ(capture.size(), fenetre.frameGeometry().size());
    EXPECT_EQ(capture.pixelColor(capture.width() / 2, capture.height() / 2), QColor(200, 40, 90));

    ASSERT_TRUE(TKXClipboard::CaptureEcran(QRect(60, 70, 10, 10)));
    EXPECT_EQ(TKXClipboard::CreateGraphicFromClipboard().size(), QSize(10, 10));

    // A child widget is no top-level window and is refused, like a null pointer.
    QWidget enfant(&fenetre);
    EXPECT_FALSE(TKXClipboard::CaptureEcranForm(&enfant));
    EXPECT_FALSE(TKXClipboard::CaptureEcranForm(nullptr));
}

TEST(KXClipboard, NoShieldOnThisSystem)
{
    QIcon icone;
    QImage image;
    EXPECT_FALSE(ObtenirIconeBouclierUAC(icone));
    EXPECT_FALSE(ChargerBouclierUAC(image));
}

} // namespace orv
