#include "skin/widgets/KXGaugeInfinie.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/BitmapChangeColor.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"
#include "skin/model/UtilitairesCouleur.h"

#include <QPainter>

namespace orv {

TKXGaugeInfinie::TKXGaugeInfinie(QWidget* AParent) : QWidget(AParent), TAvecArrondi(this)
{
    TKXCustomArrondi& a = Arrondi();
    a.SetParentRayonCourbure(false);
    a.SetParentCoinsArrondis(false);
    a.SetRayonCourbure(2);
    a.SetCoinsArrondis(CoinsArrondisParDefaut);
    a.SetBordure(false);
    resize(MesuresJaugeInfinie::Largeur, MesuresJaugeInfinie::Hauteur);
    FMinuterie.setInterval(MesuresJaugeInfinie::PeriodeMs);
    FMinuterie.callOnTimeout([this] { Pas(); });
    FImageChargee = ImageProgrammePatience(QStringLiteral("ImageJaugeInfinie"));
    FImage = FImageChargee;
    ImageModifiee();
}

void TKXGaugeInfinie::SetCouleur(TColor AValue)
{
    if (AValue == FCouleur)
        return;
    FCouleur = AValue;
    if (FChangeCouleurPicture && !FImage.isNull())
        RecolorerImage();
    update();
}

void TKXGaugeInfinie::SetCouleurFond(TColor AValue)
{
    FCouleurFond = AValue;
    update();
}

void TKXGaugeInfinie::SetCouleurTransparente(TColor AValue)
{
    FCouleurTransparente = AValue;
    ConstruireBande();
}

void TKXGaugeInfinie::SetNbImage(int AValue)
{
    if (std::max(AValue, 1) == FAnimation.NbImage())
        return;
    FAnimation.SetNbImage(AValue);
    if (!FBande.isNull())
        ConstruireBande();
}

void TKXGaugeInfinie::SetChangeCouleurPicture(bool AValue)
{
    if (AValue == FChangeCouleurPicture)
        return;
    FChangeCouleurPicture = AValue;
    // Whichever the new value, as the gauge always did.
    if (!FImage.isNull())
        RecolorerImage();
}

void TKXGaugeInfinie::SetImage(const QImage& AImage)
{
    FImageChargee = AImage;
    FImage = AImage;
    ImageModifiee();
    if (FChangeCouleurPicture && !FImage.isNull())
        RecolorerImage();
}

void TKXGaugeInfinie::ImageModifiee()
{
    if (FImage.isNull()) {
        FBande = QImage();
        FAnimation.SetLargeurMotif(0);
    } else {
        resize(width(), FImage.height() + 4);
        FAnimation.SetLargeurMotif(FImage.width());
        ConstruireBande();
    }
    update();
}

void TKXGaugeInfinie::RecolorerImage()
{
    QImage image = FImageChargee.convertToFormat(QImage::Format_RGB32);
    const TColor dominante = TUtilitairesCouleur::CouleurDominante(image);
    if (dominante != FCouleur) {
        TBitmapChangeColor changeur;
        changeur.SetTransparentColor(FCouleurTransparente);
        changeur.AjouterCouleursEnCorrespondance(dominante, FCouleur);
        changeur.ChangeImage(image);
    }
    FImage = image;
    ConstruireBande();
    update();
}

void TKXGaugeInfinie::ConstruireBande()
{
    const QSize taille = TailleBande(FImage.size(), FAnimation.NbImage());
    if (taille.isEmpty()) {
        FBande = QImage();
        return;
    }
    FBande = QImage(taille, QImage::Format_RGB32);
    FBande.fill(VersQColor(FCouleurTransparente));
    QPainter p(&FBande);
    for (int i = 0; i < FAnimation.NbImage(); ++i)
        p.drawImage(i * (FImage.width() + MesuresJaugeInfinie::Ecart), 0, FImage);
}

void TKXGaugeInfinie::Demarrer()
{
    if (FAnimation.Demarrer(height()))
        FMinuterie.start();
}

void TKXGaugeInfinie::Arreter()
{
    if (FAnimation.Arreter()) {
        FMinuterie.stop();
        update();
    }
}

void TKXGaugeInfinie::Pas()
{
    FAnimation.Pas(width());
    update();
}

void TKXGaugeInfinie::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    // Shown through a parent too: the model starts only a stopped gauge.
    if (FStartAuto)
        Demarrer();
}

void TKXGaugeInfinie::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    if (FStartAuto)
        Arreter();
}

void TKXGaugeInfinie::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Arrondi().SetMAJRegion(true);
}

void TKXGaugeInfinie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    AppliquerArrondis(true, p, FRegion, rect(), true);
    p.setClipPath(FRegion);
    const QColor trait = VersQColor(JeuCouleursGris().CouleurMoyen2);
    p.setPen(trait);
    p.setBrush(VersQColor(FCouleurFond));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setClipping(false);
    for (QPoint coin :
         {QPoint(1, 1), QPoint(1, height() - 2), QPoint(width() - 2, 1), QPoint(width() - 2, height() - 2)})
        p.drawPoint(coin);
    // Stopped, only the frame shows.
    if (!FAnimation.EnMarche())
        return;
    // The train, in the strip inside the 2-pixel margin.
    const int m = MesuresJaugeInfinie::Marge;
    const QRect bande(m, m, std::max(width() - 2 * m, 0), FAnimation.HauteurCarre());
    p.setClipRect(bande);
    p.translate(bande.topLeft());
    if (FBande.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(VersQColor(FCouleur));
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int g = 0; g < FAnimation.NbImage(); ++g)
            p.drawRoundedRect(FAnimation.RectCarre(g), 2.5, 2.5);
    } else
        p.drawImage(FAnimation.Position(), 0, AvecTransparence(FBande, FCouleurTransparente));
}

} // namespace orv
