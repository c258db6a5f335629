// The message told over a picture: its size, its parts, how it closes, and its look.

#include "skin/widgets/EcrAffMessageAvecPhoto.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using namespace orv;

namespace {

// Needs the QApplication to exist already, since a QPixmap cannot be made without one; each test
// therefore calls ApplicationRendu() first. The colour changes with y alone, so a picture drawn
// too high or too low gives other pixels, while a sideways shift would not show.
QPixmap PhotoEssai()
{
    QPixmap image(320, 180);
    QPainter p(&image);
    QLinearGradient degrade(0, 0, 0, 180);
    degrade.setColorAt(0, QColor(0x9C, 0xC8, 0xE8));
    degrade.setColorAt(1, QColor(0x3A, 0x78, 0x40));
    p.fillRect(image.rect(), degrade);
    return image;
}

// APoint is in AWidget's own coordinates. sendEvent delivers at once, so the effects of the click
// are there when this returns, with no event loop needed.
void CliquerM(QWidget& AWidget, QPoint APoint)
{
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt's buttons() gives the state after the event: left still held on the press, nothing
        // held on the release.
        QMouseEvent e(t, QPointF(APoint), AWidget.mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&AWidget, &e);
    }
}

} // namespace

TEST(MessageAvecPhoto, PartiesEtAspect)
{
    ApplicationRendu();
    ASSERT_TRUE(PolicesRenduPresentes());
    TFicheAffichageMessageAvecPhoto fiche;
    const QPixmap photo = PhotoEssai();
    fiche.SetMessage(QStringLiteral("Bienvenue"), QStringLiteral("La nouvelle année commence lundi."), photo);
    EXPECT_EQ(TailleClienteForme(fiche.size(), fiche.BorderWidth(), false, 0), photo.size());
    EXPECT_EQ(fiche.Label2()->text(), QStringLiteral("Bienvenue"));
    EXPECT_EQ(fiche.Label1()->text(), QStringLiteral("La nouvelle année commence lundi."));
    EXPECT_EQ(fiche.BtnFermer()->Caption(), QStringLiteral("Fermer"));
    EXPECT_FALSE(fiche.ImagePetiteCroix()->isHidden());

    const QImage image = Capturer(fiche);
    EXPECT_EQ(fiche.Client()->size(), photo.size());
    // Capturer takes the whole window, border included, so a point of the picture must be moved by
    // the client area's origin before it is read.
    const QPoint origine = fiche.Client()->mapTo(&fiche, QPoint(0, 0));
    // The picture fills the client area; the cross shows dark at its place.
    const QImage attendue = photo.toImage();
    for (QPoint p : {QPoint(100, 80), QPoint(40, 150), QPoint(250, 60)}) {
        EXPECT_EQ(Pixel(image, origine.x() + p.x(), origine.y() + p.y()), attendue.pixelColor(p)) << p.x();
    }
    const QRect croix = fiche.ImagePetiteCroix()->geometry().translated(origine);
    // The gradient's lightness falls from 194 at the top to 89 at the bottom, so a value under 110
    // tells the cross from the picture only in the upper part.
    EXPECT_LT(Pixel(image, croix.center().x(), croix.center().y()).lightness(), 110);
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("message-photo"), {24, 60}));
}

TEST(MessageAvecPhoto, FermetureParLaCroixOuLeBouton)
{
    ApplicationRendu();
    struct Cas
    {
        bool ParLaCroix;
        int Resultat;
    };
    // The result tells the two ways of closing apart: 2 for the cross, 1 for the button.
    for (const Cas& c : {Cas{true, 2}, Cas{false, 1}}) {
        TFicheAffichageMessageAvecPhoto fiche;
        fiche.SetMessage(QStringLiteral("a"), QStringLiteral("b"), PhotoEssai());
        fiche.show();
        if (c.ParLaCroix)
            CliquerM(*fiche.ImagePetiteCroix(), {5, 5});
        else
            fiche.BtnFermer()->Click(); // offscreen gives the button no focus, which a press needs
        EXPECT_EQ(fiche.ModalResult(), c.Resultat);
        EXPECT_FALSE(fiche.isVisible());
    }
}

TEST(MessageAvecPhoto, AffichageModalJusquALaFermeture)
{
    ApplicationRendu();
    // Queued before the modal call, which blocks: the timer fires inside its event loop and closes
    // the window, without which the call would not return.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* fiche = dynamic_cast<TFicheAffichageMessageAvecPhoto*>(w); fiche != nullptr && fiche->isVisible())
                CliquerM(*fiche->ImagePetiteCroix(), {4, 4});
    });
    EXPECT_EQ(AfficherMessageAvecPhoto(QStringLiteral("a"), QStringLiteral("b"), PhotoEssai()), 2);
    // A picture that is missing still gives a window to read the texts in.
    QTimer::singleShot(0, [] {
        // The window belongs to the function called, so it is looked up among the visible
        // top-level ones.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* fiche = dynamic_cast<TFicheAffichageMessageAvecPhoto*>(w);
                fiche != nullptr && fiche->isVisible()) {
                // A null QPixmap measures 0 x 0, so a client area sized on it alone would be
                // empty.
                EXPECT_GT(fiche->Client()->width(), 0);
                fiche->Fermer(1);
            }
    });
    // The 1 handed to Fermer comes back as the function's result.
    EXPECT_EQ(AfficherMessageAvecPhoto(QStringLiteral("a"), QStringLiteral("b"), QPixmap()), 1);
}
