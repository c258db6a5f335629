#include "skin/widgets/KXFlatBoutonImage.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ReglesControles.h"
#include "skin/model/UtilitairesCouleur.h"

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
    const int tranche = TrancheCourante();
    if (tranche <= 1 && parentWidget() != nullptr) {
        // At rest and disabled the picture has no ground of its own: its glyph is made to read on
        // the ground it stands on (the same strip serves dark title bands and white frames), and
        // disabled it is the resting glyph faded half-way to that ground.
        QImage etat = FImageEtat;
        if (tranche == 1) {
            etat = FGestion->InstancierGraphicEtat(width(), height(), FTransparent, FTransparentColor);
            FGestion->CopierGraphicEtatDepuisGraphicComplet(etat, FImage, width(), height(), 0);
            if (!FCaption.isEmpty())
                FGestion->EcrireTexte(etat, font(), FCouleurTexte, rect(), FCaption);
        }
        p.drawImage(0, 0, GlypheLisibleSurFond(ImageAvecTransparence(etat), CouleurSous(), tranche == 1));
        return;
    }
    // Pressed, down or under the mouse the slice has a face of its own, framed by a one-pixel
    // border: the glyph inside is made to read on that face (the down face of the light glyphs
    // was a mid colour they hardly stood out from).
    const QImage etat = ImageAvecTransparence(FImageEtat).convertToFormat(QImage::Format_ARGB32);
    p.drawImage(0, 0, etat);
    const QColor face = VersQColor(TUtilitairesCouleur::CouleurDominante(etat));
    QImage glyphe = etat;
    const QRect interieur = glyphe.rect().adjusted(1, 1, -1, -1);
    for (int y = 0; y < glyphe.height(); ++y)
        for (int x = 0; x < glyphe.width(); ++x)
            if (!interieur.contains(x, y) || (glyphe.pixel(x, y) & 0xFFFFFFu) == (face.rgb() & 0xFFFFFFu))
                glyphe.setPixel(x, y, 0);
    const QImage lisible = GlypheLisibleSurFond(glyphe, DepuisQColor(face), false);
    if (lisible != glyphe)
        p.drawImage(0, 0, lisible);
}

QImage TKXFlatBoutonImage::ImageAvecTransparence(const QImage& AEtat) const
{
    if (!FTransparent || AEtat.hasAlphaChannel())
        return AEtat;
    QPixmap pixmap = QPixmap::fromImage(AEtat);
    pixmap.setMask(pixmap.createMaskFromColor(VersQColor(FTransparentColor), Qt::MaskInColor));
    return pixmap.toImage();
}

TColor TKXFlatBoutonImage::CouleurSous() const
{
    // The parent's own painting under the button, without its children (this one among them).
    QImage fond(size(), QImage::Format_RGB32);
    fond.fill(palette().color(QPalette::Window));
    parentWidget()->render(&fond, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    return TUtilitairesCouleur::CouleurDominante(fond);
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
