#include "skin/widgets/KXFlatBoutonImage.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ReglesControles.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace orv {

TKXFlatBoutonImage::TKXFlatBoutonImage(QWidget* AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_Hover);
    resize(20, 20);
}

void TKXFlatBoutonImage::SetImage(const QImage& AImage, bool APng)
{
    FImageEtat = QImage();
    if (AImage.isNull()) {
        FImage = QImage();
        update();
        return;
    }
    if (!FGestion || APng != FPng) {
        FPng = APng;
        if (APng)
            FGestion = std::make_unique<TGestionPngImage>();
        else
            FGestion = std::make_unique<TGestionBitmap>();
    }
    FImage = AImage;
    resize(std::max(AImage.width() / 6, 1), AImage.height());
    MettreAJour();
}

void TKXFlatBoutonImage::ChargerImageRessource(const QString& ANom)
{
    SetImage(ChargerGraphiqueRessource(TypeClasseGraphique::Png, ANom), true);
}

void TKXFlatBoutonImage::ChargerBitmapRessource(const QString& ANom)
{
    SetImage(ChargerGraphiqueRessource(TypeClasseGraphique::Bitmap, ANom), false);
}

void TKXFlatBoutonImage::ReappliquerImage()
{
    const QImage image = FImage;
    SetImage(image, FPng);
}

int TKXFlatBoutonImage::TrancheCourante() const
{
    return IndiceTrancheBoutonPlat(FInactif, FEnfonce, FPresse, FSurvole);
}

void TKXFlatBoutonImage::SetEnfonce(bool AValue)
{
    const bool enfonce = EnfonceApresSetEnfonce(FGroupIndex, AValue);
    if (enfonce == FEnfonce)
        return;
    FEnfonce = enfonce;
    MettreAJour();
    if (FEnfonce)
        PrevenirGroupe();
}

void TKXFlatBoutonImage::SetAllowAllUp(bool AValue)
{
    if (AValue == FAllowAllUp)
        return;
    FAllowAllUp = AValue;
    PrevenirGroupe();
}

void TKXFlatBoutonImage::SetTransparentColor(TColor AValue)
{
    FTransparentColor = AValue;
    FImageEtat = QImage();
    MettreAJour();
}

void TKXFlatBoutonImage::SetTransparent(bool AValue)
{
    if (AValue == FTransparent)
        return;
    FTransparent = AValue;
    FImageEtat = QImage();
    MettreAJour();
}

void TKXFlatBoutonImage::SetCaption(const QString& AValue)
{
    if (AValue == FCaption)
        return;
    FCaption = AValue;
    MettreAJour();
}

void TKXFlatBoutonImage::SetCouleurTexte(TColor AValue)
{
    FCouleurTexte = AValue;
    MettreAJour();
}

void TKXFlatBoutonImage::MettreAJour()
{
    if (FImage.isNull() || !FGestion)
        return;
    // A slice is the button's own size: the state picture is remade when the size changed.
    if (FImageEtat.isNull() || FImageEtat.size() != size())
        FImageEtat = FGestion->InstancierGraphicEtat(width(), height(), FTransparent, FTransparentColor);
    FGestion->CopierGraphicEtatDepuisGraphicComplet(FImageEtat, FImage, width(), height(), TrancheCourante());
    if (!FCaption.isEmpty())
        FGestion->EcrireTexte(FImageEtat, font(), FCouleurTexte, rect(), FCaption);
    update();
}

void TKXFlatBoutonImage::paintEvent(QPaintEvent*)
{
    if (FImageEtat.isNull())
        MettreAJour();
    if (FImageEtat.isNull())
        return;
    QPainter p(this);
    if (FTransparent && !FImageEtat.hasAlphaChannel()) {
        QPixmap pixmap = QPixmap::fromImage(FImageEtat);
        pixmap.setMask(pixmap.createMaskFromColor(VersQColor(FTransparentColor), Qt::MaskInColor));
        p.drawPixmap(0, 0, pixmap);
    } else
        p.drawImage(0, 0, FImageEtat);
}

void TKXFlatBoutonImage::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::EnabledChange) {
        FInactif = !isEnabled();
        MettreAJour();
    }
}

void TKXFlatBoutonImage::enterEvent(QEnterEvent* AEvent)
{
    QWidget::enterEvent(AEvent);
    FSurvole = true;
    MettreAJour();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TKXFlatBoutonImage::leaveEvent(QEvent* AEvent)
{
    QWidget::leaveEvent(AEvent);
    FSurvole = false;
    MettreAJour();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TKXFlatBoutonImage::mousePressEvent(QMouseEvent* AEvent)
{
    QWidget::mousePressEvent(AEvent);
    if (AEvent->button() == Qt::LeftButton && isEnabled() && !FEnfonce) {
        FPresse = true;
        FSurvole = false;
        FCapture = true;
        MettreAJour();
    }
}

void TKXFlatBoutonImage::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton)
        return;
    const bool capture = FCapture;
    if (FCapture) {
        FCapture = false;
        FPresse = false;
        MettreAJour();
    }
    // A click is a release over the button that took the press (a down one takes none).
    if (isEnabled() && rect().contains(AEvent->position().toPoint()) && (capture || FEnfonce))
        Clic();
}

void TKXFlatBoutonImage::Clic()
{
    FEnfonce = EnfonceApresClic(FGroupIndex, FEnfonce, FAllowAllUp);
    MettreAJour();
    PrevenirGroupe();
    if (OnClick)
        OnClick(this);
}

void TKXFlatBoutonImage::PrevenirGroupe()
{
    if (FGroupIndex == 0 || !parentWidget())
        return;
    for (QObject* o : parentWidget()->children())
        if (auto* b = dynamic_cast<TKXFlatBoutonImage*>(o); b && b != this && b->FGroupIndex == FGroupIndex)
            b->SignalGroupe(*this);
}

void TKXFlatBoutonImage::SignalGroupe(const TKXFlatBoutonImage& AEmetteur)
{
    const bool enfonce = EnfonceApresSignalGroupe(FEnfonce, AEmetteur.FEnfonce);
    FAllowAllUp = AEmetteur.FAllowAllUp;
    if (enfonce != FEnfonce) {
        FEnfonce = enfonce;
        MettreAJour();
    }
}

} // namespace orv
