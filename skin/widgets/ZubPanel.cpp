#include "skin/widgets/ZubPanel.h"

#include "platform/graphique/CouleursSysteme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace orv {

void Frame3D(QPainter& ACanvas, QRect& ARect, const QColor& AHaut, const QColor& ABas, int AEpaisseur)
{
    for (int i = 0; i < AEpaisseur && ARect.width() > 0 && ARect.height() > 0; ++i) {
        const int g = ARect.left(), h = ARect.top(), d = ARect.right(), b = ARect.bottom();
        ACanvas.fillRect(QRect(g, h, 1, b - h + 1), AHaut);
        ACanvas.fillRect(QRect(g, h, d - g, 1), AHaut);
        ACanvas.fillRect(QRect(d, h, 1, b - h + 1), ABas);
        ACanvas.fillRect(QRect(g, b, d - g + 1, 1), ABas);
        ARect.adjust(1, 1, -1, -1);
    }
}

TZubCustomPanel::TZubCustomPanel(QWidget* AParent)
    : QWidget(AParent), FColor(clBtnFace), FDisabledColor(clBtnFace), FBevelInnerLightColor(clBtnHighlight),
      FBevelInnerShadowColor(clBtnShadow), FBevelOuterLightColor(clBtnHighlight), FBevelOuterShadowColor(clBtnShadow)
{
    MAJBordures();
}

void TZubCustomPanel::MAJBordures()
{
    const int biseaux = (FBevelInner != TPanelBevel::bvNone ? 1 : 0) + (FBevelOuter != TPanelBevel::bvNone ? 1 : 0);
    FLargeurBordureTotale = FBorderWidth + biseaux * FBevelWidth + (FBorderStyle == TBorderStyle::bsSingle ? 1 : 0);
    // The children are laid out inside the bevels and the border.
    const int m = FLargeurBordureTotale;
    setContentsMargins(m, m, m, m);
}

void TZubCustomPanel::PreResize()
{
    if (OnPreResize)
        OnPreResize(this);
}

void TZubCustomPanel::PostResize()
{
    if (OnPostResize)
        OnPostResize(this);
}

void TZubCustomPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    if (FBorderStyle == TBorderStyle::bsSingle)
        Frame3D(p, r, VersQColor(clWindowFrame), VersQColor(clWindowFrame), 1);
    auto biseau = [&](TPanelBevel ABevel, TColor AClair, TColor AOmbre) {
        if (ABevel == TPanelBevel::bvNone)
            return;
        // Lowered: the shadow on top and left; raised: the light.
        const bool creux = ABevel == TPanelBevel::bvLowered;
        Frame3D(p, r, VersQColor(creux ? AOmbre : AClair), VersQColor(creux ? AClair : AOmbre), FBevelWidth);
    };
    biseau(FBevelOuter, FBevelOuterLightColor, FBevelOuterShadowColor);
    Frame3D(p, r, VersQColor(FColor), VersQColor(FColor), FBorderWidth);
    biseau(FBevelInner, FBevelInnerLightColor, FBevelInnerShadowColor);
    const bool couleurInactive = !isEnabled() && FDisabledColor != clNone;
    p.fillRect(r, VersQColor(couleurInactive ? FDisabledColor : FColor));

    if (FCaption.isEmpty())
        return;
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    // The text is centred on the height of a "W" when the rectangle has room for it.
    const QFontMetrics mesures(font());
    QRect texte = r;
    const int hauteurW = mesures.boundingRect(QStringLiteral("W")).height();
    if (hauteurW < texte.height())
        texte = QRect(texte.left(), texte.top() + (texte.height() - hauteurW) / 2, texte.width(), hauteurW);
    // Doubling every "&" shows them all: here, drawing without the accelerator marks.
    const int marques = FDoublerEtCommercial ? 0 : int(Qt::TextShowMnemonic);
    p.drawText(texte, int(FAlignment | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextExpandTabs | marques, FCaption);
}

void TZubCustomPanel::resizeEvent(QResizeEvent* AEvent)
{
    PreResize();
    QWidget::resizeEvent(AEvent);
    PostResize();
}

void TZubCustomPanel::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    const bool soiMeme = !testAttribute(Qt::WA_ForceDisabled);
    // A parent's change is not the panel's own: its children keep theirs.
    if (AEvent->type() == QEvent::EnabledChange && soiMeme != FActiveSoiMeme) {
        FActiveSoiMeme = soiMeme;
        // Every child takes the panel's state, as its own.
        for (QObject* o : children())
            if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && !w->isWindow())
                w->setEnabled(soiMeme);
    }
}

} // namespace orv
