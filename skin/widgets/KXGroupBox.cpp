/*
 * Draws a group box whose caption interrupts the top border, in a plain form and in one whose
 * caption is a check box. The margins follow from the border width and the band that HauteurBande
 * gives, so a change of font or border width goes through MAJMarges. paintEvent draws the frame,
 * then covers it behind the caption with the colour CouleurFondEffective finds. The skinned
 * classes register a callback that copies the skin's colours and font, and call InitSiNecessaire
 * before painting and after a change of parent.
 */
#include "skin/widgets/KXGroupBox.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ReglesControles.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXSkinPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace orv {

namespace {

// The caption's check box: a double click toggles it once, by its first click.
class TCaseGroupe : public TKXCustomCheckBox
{
public:
    using TKXCustomCheckBox::TKXCustomCheckBox;

protected:
    // QWidget by default passes a double click on to mousePressEvent, and that second press could
    // toggle the box back. Accepting the event also keeps it from the group box.
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override { AEvent->accept(); }
};

} // namespace

TKXCustomGroupBox::TKXCustomGroupBox(QWidget* AParent) : QWidget(AParent), TAvecArrondi(this), FTransmetteur(this)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    GetCouleurBordure().SetCouleurActive(TColor(0xB3B3B3));
    GetCouleurBordure().SetCouleurInactive(TColor(0xB3B3B3));
    SetRayonCourbure(8);
    SetCoinsArrondis(CoinsArrondisParDefaut);
    SetParentRayonCourbure(true);
    SetParentCoinsArrondis(true);
    SetBordure(true);
    SetLargeurBordure(1);
    SetMAJRegion(true);
    // Comes after the radius and border, which enter into its value. During this constructor
    // HauteurBande is still this class's own, even when a derived box is being built.
    SetBorderWidth(10);
    resize(185, 105);
}

void TKXCustomGroupBox::SetCaption(const QString& ACaption)
{
    FCaption = ACaption;
    update();
}

void TKXCustomGroupBox::SetBorderWidth(int AValue)
{
    FBorderWidth = BordureFeuille(AValue, int(GetLargeurBordure()), GetRayonCourbure());
    MAJMarges();
}

void TKXCustomGroupBox::SetColor(std::optional<TColor> AColor)
{
    FColor = AColor;
    update();
}

int TKXCustomGroupBox::HauteurBande() const
{
    return HauteurBandeGroupe(QFontMetrics(font()).height(), false);
}

void TKXCustomGroupBox::MAJMarges()
{
    // The band is added at the top only: a width of 10 and a band of 14 give margins of 10, 24, 10
    // and 10.
    setContentsMargins(FBorderWidth, FBorderWidth + HauteurBande(), FBorderWidth, FBorderWidth);
}

QColor TKXCustomGroupBox::CouleurFondEffective() const
{
    if (FColor)
        return VersQColor(*FColor);
    // The nearest ancestor that gives a ground wins. A group box or panel without a colour of its
    // own does not end the search unless it fills its background or is a window.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* g = dynamic_cast<TKXCustomGroupBox*>(w); g && g->Color())
            return VersQColor(*g->Color());
        if (auto* p = dynamic_cast<TKXCustomSkinPanel*>(w); p && p->Color())
            return VersQColor(*p->Color());
        if (auto* p = dynamic_cast<TKXCustomPanelArrondi*>(w); p && p->Color())
            return VersQColor(*p->Color());
        // Tested after the colours, so that a coloured panel which also fills its background gives
        // its own colour, not the palette's. A window ends the climb.
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(QPalette::Window);
    }
    return palette().color(QPalette::Window);
}

void TKXCustomGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int h = QFontMetrics(font()).height();
    if (FColor)
        p.fillRect(QRect(0, 0, width(), HauteurBande() + FBorderWidth), VersQColor(*FColor));
    // The border starts half a text line down, so that the caption crosses its top edge.
    const QRect cadre(0, HautBordureGroupe(h), width(), height() - HautBordureGroupe(h));
    // A new font moves the frame without any resize, so the outline is compared with the frame,
    // not left to resizeEvent alone.
    if (FRegion.isEmpty() || FRegion.boundingRect().toRect() != cadre)
        SetMAJRegion(true);
    AppliquerArrondis(false, p, FRegion, cadre, false);
    const QString legende = Caption();
    if (!legende.isEmpty() && dynamic_cast<TKXCustomCheckBoxGroupBox*>(this) == nullptr) {
        p.setFont(font());
        const int l = p.fontMetrics().horizontalAdvance(legende);
        // Right to left, the caption sits at the far edge: 40 pixels of text in a box 185 wide
        // start at 145.
        const QRect zone = layoutDirection() == Qt::RightToLeft ? QRect(width() - l, 0, l, h) : QRect(0, 0, l, h);
        p.fillRect(zone, CouleurFondEffective());
        p.setPen(isEnabled() ? QColor(Qt::black) : VersQColor(FCouleurTexteDesactive));
        p.drawText(zone, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, legende);
    }
}

void TKXCustomGroupBox::resizeEvent(QResizeEvent* AEvent)
{
    SetMAJRegion(true);
    QWidget::resizeEvent(AEvent);
}

void TKXCustomGroupBox::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange)
        MAJMarges();
    else if (AEvent->type() == QEvent::EnabledChange) {
        // Its own change only, not one of its parents' reaching it.
        const bool soiMeme = !testAttribute(Qt::WA_ForceDisabled);
        // Qt sets WA_ForceDisabled on a widget disabled by itself, not on one that only follows
        // its parent. The last state is remembered, so the descendants are updated once for each
        // change.
        if (soiMeme != FActiveSoiMeme) {
            FActiveSoiMeme = soiMeme;
            MAJActivationDesDescandants(soiMeme);
        }
        update();
    }
}

TKXSkinGroupBox::TKXSkinGroupBox(QWidget* AParent) : TKXCustomGroupBox(AParent), TAvecSkinInformations(this)
{
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) {
        GetCouleurBordure().SetCouleurActive(ASkin->SkinJeuxCouleurs().CouleurMoyen1);
        if (GetUseSkinFont())
            AppliquerPoliceSkin(*this, *ASkin, 4);
        update();
    });
}

void TKXSkinGroupBox::paintEvent(QPaintEvent* AEvent)
{
    // Comes first, so that colours the callback changes are used in this very paint.
    KXSkinInformations().InitSiNecessaire();
    TKXCustomGroupBox::paintEvent(AEvent);
}

void TKXSkinGroupBox::changeEvent(QEvent* AEvent)
{
    TKXCustomGroupBox::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

TKXCustomCheckBoxGroupBox::TKXCustomCheckBoxGroupBox(QWidget* AParent)
    : TKXCustomGroupBox(AParent), FCaseACocher(new TCaseGroupe(this))
{
    FCaseACocher->setFocusPolicy(Qt::NoFocus);
    FCaseACocher->move(0, 0);
    // The base constructor could only reach its own HauteurBande; the margins are taken again now
    // that the check box's height counts.
    MAJMarges();
}

QString TKXCustomCheckBoxGroupBox::Caption() const
{
    return FCaseACocher->Caption();
}

void TKXCustomCheckBoxGroupBox::SetCaption(const QString& ACaption)
{
    FCaseACocher->SetCaption(ACaption);
    update();
}

bool TKXCustomCheckBoxGroupBox::CBChecked() const
{
    return FCaseACocher->Checked();
}

void TKXCustomCheckBoxGroupBox::SetCBChecked(bool AValue)
{
    FCaseACocher->SetChecked(AValue);
    FCaseACocher->update();
}

TCheckBoxState TKXCustomCheckBoxGroupBox::CBState() const
{
    return FCaseACocher->State();
}

void TKXCustomCheckBoxGroupBox::SetCBState(TCheckBoxState AValue)
{
    FCaseACocher->SetState(AValue);
}

bool TKXCustomCheckBoxGroupBox::CBAllowGrayed() const
{
    return FCaseACocher->AllowGrayed();
}

void TKXCustomCheckBoxGroupBox::SetCBAllowGrayed(bool AValue)
{
    FCaseACocher->SetAllowGrayed(AValue);
}

TNotifyEventControle TKXCustomCheckBoxGroupBox::OnCBClick() const
{
    return FCaseACocher->OnClick;
}

void TKXCustomCheckBoxGroupBox::SetOnCBClick(TNotifyEventControle AEvent)
{
    FCaseACocher->OnClick = std::move(AEvent);
}

void TKXCustomCheckBoxGroupBox::SetCouleurCoche(TColor AValue)
{
    FCaseACocher->SetCouleurCoche(AValue);
}

void TKXCustomCheckBoxGroupBox::SetCouleurEnfonce(TColor AValue)
{
    FCaseACocher->SetCouleurEnfonce(AValue);
}

int TKXCustomCheckBoxGroupBox::HauteurBande() const
{
    // Built before its check box: the box's 11 until then.
    const int hauteurCase = FCaseACocher ? FCaseACocher->HauteurCase() : 11;
    return HauteurBandeGroupe(QFontMetrics(font()).height(), true, hauteurCase);
}

void TKXCustomCheckBoxGroupBox::paintEvent(QPaintEvent* AEvent)
{
    // The check box hides the border behind it with the colour under the caption.
    const QColor fond = CouleurFondEffective();
    // Set only on a difference, since changing a child's colour in every paint could call for yet
    // another paint.
    if (!FCaseACocher->Color() || VersQColor(*FCaseACocher->Color()) != fond)
        FCaseACocher->SetColor(DepuisQColor(fond));
    // Placed at each paint because the widths of group and box can change. Right to left, a box 60
    // wide in a group of 185 goes to 125.
    if (layoutDirection() == Qt::RightToLeft)
        FCaseACocher->move(width() - FCaseACocher->width(), 0);
    else
        FCaseACocher->move(0, 0);
    TKXCustomGroupBox::paintEvent(AEvent);
}

TKXSkinCheckBoxGroupBox::TKXSkinCheckBoxGroupBox(QWidget* AParent)
    : TKXCustomCheckBoxGroupBox(AParent), TAvecSkinInformations(this)
{
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) {
        const TJeuxCouleurs& jeu = ASkin->SkinJeuxCouleurs();
        // Unlike the plain skinned group, this one gets a ground of its own, which the next paint
        // also gives to the check box.
        SetColor(jeu.CouleurLight);
        SetCouleurCoche(jeu.CouleurFoncee);
        SetCouleurEnfonce(jeu.CouleurMoyen1);
        GetCouleurBordure().SetCouleurActive(jeu.CouleurMoyen1);
        AppliquerPoliceSkin(*this, *ASkin, 1);
        update();
    });
}

void TKXSkinCheckBoxGroupBox::paintEvent(QPaintEvent* AEvent)
{
    KXSkinInformations().InitSiNecessaire();
    TKXCustomCheckBoxGroupBox::paintEvent(AEvent);
}

void TKXSkinCheckBoxGroupBox::changeEvent(QEvent* AEvent)
{
    TKXCustomCheckBoxGroupBox::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
}

} // namespace orv
