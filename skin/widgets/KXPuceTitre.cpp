/*
 * Paints a caption with its bullet and underline, working out the layout afresh at each paint. The
 * setters store a value and ask for a repaint; paintEvent gathers the sizes into a TEntreePuce,
 * and DisposerPuceTitre turns them into rectangles. The bullet comes through virtual getters, so
 * the skinned class changes it without touching the painting. Its colours and font come through a
 * callback registered in its constructor.
 */
#include "skin/widgets/KXPuceTitre.h"

#include "platform/graphique/CouleursSysteme.h"

#include <QPainter>

namespace orv {

TKXCustomPuceTitre::TKXCustomPuceTitre(QWidget* AParent) : QWidget(AParent) {}

void TKXCustomPuceTitre::SetCaption(const QString& ACaption)
{
    FCaption = ACaption;
    update();
}

void TKXCustomPuceTitre::SetVertAutoSize(bool AValue)
{
    FVertAutoSize = AValue;
    update();
}

void TKXCustomPuceTitre::SetLargeurTrait(int AValue)
{
    // A negative thickness is kept as 0: -3 gives 0.
    FLargeurTrait = std::max(AValue, 0);
    update();
}

void TKXCustomPuceTitre::SetCouleurTrait(TColor AValue)
{
    FCouleurTrait = AValue;
    update();
}

void TKXCustomPuceTitre::SetColor(TColor AValue)
{
    FColor = AValue;
    update();
}

void TKXCustomPuceTitre::SetCouleurPolice(TColor AValue)
{
    FCouleurPolice = AValue;
    update();
}

void TKXCustomPuceTitre::SetPicture(const QImage& AImage)
{
    FPicture = AImage;
    update();
}

void TKXCustomPuceTitre::paintEvent(QPaintEvent*)
{
    TEntreePuce e;
    e.Taille = size();
    e.HauteurTexte = fontMetrics().height();
    // Measured with the widget's current font, so a font taken from the skin changes the layout at
    // the next paint.
    e.LargeurTexte = fontMetrics().horizontalAdvance(FCaption);
    e.Puce = {LargeurPuce(), HauteurPuce()};
    e.VertAutoSize = FVertAutoSize;
    e.LargeurTrait = FLargeurTrait;
    e.DroiteAGauche = layoutDirection() == Qt::RightToLeft;
    const std::optional<TDispositionPuce> d = DisposerPuceTitre(e);
    // No layout, no drawing: the widget is left as it is.
    if (!d)
        return;
    if (d->Hauteur != height()) {
        // The height follows the contents; the next paint draws at the new size.
        resize(width(), d->Hauteur);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), VersQColor(FColor));
    const QImage puce = GraphiquePuce();
    if (!puce.isNull())
        p.drawImage(QPoint(d->Puce.Left, d->Puce.Top), puce);
    p.fillRect(d->Trait.VersQRect(), VersQColor(FCouleurTrait));
    p.setPen(VersQColor(FCouleurPolice));
    p.drawText(d->Texte.VersQRect(),
               Qt::AlignVCenter | Qt::TextSingleLine | (e.DroiteAGauche ? Qt::AlignRight : Qt::AlignLeft), FCaption);
}

TKXSkinPuceTitre::TKXSkinPuceTitre(QWidget* AParent) : TKXCustomPuceTitre(AParent), TAvecSkinInformations(this)
{
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkinData) { AppliquerSkin(ASkinData); });
}

QImage TKXSkinPuceTitre::GraphiquePuce() const
{
    // The 8 x 8 size must match LargeurPuce and HauteurPuce, which the layout reads instead of
    // this image. A picture given to SetPicture is not shown here, as the three getters are
    // overridden.
    QImage disque(8, 8, QImage::Format_ARGB32);
    disque.fill(Qt::transparent);
    QPainter p(&disque);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB3, 0xB3, 0xB3));
    p.drawEllipse(QRectF(0, 0, 8, 8));
    return disque;
}

void TKXSkinPuceTitre::AppliquerSkin(TKXbsSkinData* ASkinData)
{
    if (ASkinData == nullptr)
        return;
    const TJeuxCouleurs& j = ASkinData->SkinJeuxCouleurs();
    SetColor(j.CouleurLight);
    SetCouleurTrait(j.CouleurMoyen1);
    // Without the skin font, the widget keeps its own font and text colour; the background and
    // line colours are taken either way.
    if (KXSkinInformations().GetUseSkinFont()) {
        const TPoliceSkin& police = ASkinData->GetPolice(2);
        setFont(police.Police);
        SetCouleurPolice(police.Couleur);
    }
}

void TKXSkinPuceTitre::paintEvent(QPaintEvent* AEvent)
{
    // Done before the base class paints, so that the colours and font are in place when the text
    // is measured.
    KXSkinInformations().InitSiNecessaire();
    TKXCustomPuceTitre::paintEvent(AEvent);
}

} // namespace orv
