/*
 * Frameless form that does for itself what a window frame would: it paints its border, masks its
 * corners round, sets a title band above a client widget and turns presses on band and edges into
 * system moves and resizes. Disposer works out the geometry and runs again on each resize. Showing
 * the form as a window first fits it to the screen's work area; when it is too large and not
 * resizable, its contents keep their size inside a scroll area. The skinned form supplies its own
 * band class and takes its colours from the skin data.
 */
#include "skin/widgets/KXFormArrondie.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace orv {

TKXCustomFormArrondie::TKXCustomFormArrondie(QWidget* AParent)
    : TKXCustomFormArrondie(AParent, [](QWidget* AForme) {
          auto* titre = new TKXPanelTitre(AForme);
          QFont f = titre->font();
          f.setPointSize(9);
          f.setBold(true);
          titre->setFont(f);
          titre->SetCouleurPolice(TColor(0xFFFFFF));
          titre->SetColor(JeuCouleursGris().CouleurFoncee);
          return titre;
      })
{}

TKXCustomFormArrondie::TKXCustomFormArrondie(QWidget* AParent, const TFabriqueTitre& AFabrique)
    : QWidget(AParent, Qt::Window | Qt::FramelessWindowHint)
{
    // A virtual method called here would not reach a derived class, which is not built yet; the
    // factory passed in is how such a class chooses its band.
    InitialiserFiche(AFabrique);
}

void TKXCustomFormArrondie::InitialiserFiche(const TFabriqueTitre& AFabrique)
{
    const TJeuxCouleurs gris = JeuCouleursGris();
    FCouleurBordure = gris.CouleurFoncee;
    FColor = gris.CouleurLight;
    FClient = new QWidget(this);
    FBarreDeTitre = AFabrique(this);
    FBarreDeTitre->SetBouton(TBoutonTitre::Fermer, true);
    FBarreDeTitre->SetVerticalAlignment(TAlignementVertical::taVerticalCenter);
    FBarreDeTitre->OnFermerClick = [this] {
        // The handler runs before the close query is asked, so it is called even when the form
        // then stays open.
        if (OnBoutonFermerTitreClick)
            OnBoutonFermerTitreClick();
        close();
    };
    FBarreDeTitre->OnMaximiserClick = [this] { BasculerMaximiser(); };
    FBarreDeTitre->OnAideClick = [this] {
        if (OnBoutonAideTitreClick)
            OnBoutonAideTitreClick();
    };
    FBarreDeTitre->OnConfigurationClick = [this] {
        if (OnBoutonConfigutationTitreClick)
            OnBoutonConfigutationTitreClick();
    };
    FBarreDeTitre->OnDblClick = [this] {
        if (FDblClickMaximiser)
            BasculerMaximiser();
    };
    FBarreDeTitre->SurHauteurChange = [this](QWidget*, int AAncienne, int ANouvelle) {
        // The form follows the band's height: a band going from 24 to 30 makes it 6 taller, rather
        // than taking the 6 from the client.
        resize(width(), height() + ANouvelle - AAncienne);
    };
    FBarreDeTitre->installEventFilter(this);
    const_cast<TEllipsisLabel&>(FBarreDeTitre->Libelle()).installEventFilter(this);
    // Without tracking, move events come only while a button is held, and the resize cursors would
    // not show on a plain hover.
    setMouseTracking(true);
    resize(MesuresForme::Largeur, MesuresForme::Hauteur);
    Disposer();
}

int TKXCustomFormArrondie::HauteurTitre() const
{
    return FBarreDeTitre->height();
}

// Places the band and the client from the form's size, border width and title state, then rebuilds
// the mask. Whatever changes one of these must run it again, or the parts keep their old places.
void TKXCustomFormArrondie::Disposer()
{
    const int bw = FBorderWidth;
    const int h = FAvecTitre ? HauteurTitre() : 0;
    FBarreDeTitre->setVisible(FAvecTitre);
    if (FAvecTitre)
        FBarreDeTitre->setGeometry(MesuresForme::MargeTitre, MesuresForme::MargeTitre, width() - 8, HauteurTitre());
    const QSize client = TailleClienteForme(size(), bw, FAvecTitre, h);
    // With a border of 5 and a band of 24, the client starts at y = 5 + 24 + 4 = 33, or at 5
    // without the title. A form too small for its parts gives a client size of 0 rather than a
    // negative one.
    const QRect zone(bw, bw + (FAvecTitre ? h + 4 : 0), std::max(client.width(), 0), std::max(client.height(), 0));
    // Once the scroll area exists the client is its child and keeps the size of its contents, so
    // only the area takes the zone.
    if (FDefilement)
        FDefilement->setGeometry(zone);
    else
        FClient->setGeometry(zone);
    // Offscreen ignores the mask; a real screen shows the rounded corners through it.
    setMask(QRegion(Contour().toFillPolygon().toPolygon()));
    update();
}

QPainterPath TKXCustomFormArrondie::Contour() const
{
    QPainterPath p;
    p.addRoundedRect(QRectF(0, 0, width(), height()), FRayon, FRayon);
    return p;
}

void TKXCustomFormArrondie::SetAvecTitre(bool AValue)
{
    if (AValue == FAvecTitre)
        return;
    // The client keeps its height: the window grows or shrinks by the band.
    const int bande = HauteurTitre() + 4;
    // Set before the resize, because the resize event runs Disposer, which reads it.
    FAvecTitre = AValue;
    resize(width(), height() + (AValue ? bande : -bande));
    // A hidden widget gets its resize event only when it is about to be shown, so the layout is
    // redone here without waiting for it.
    Disposer();
}

void TKXCustomFormArrondie::SetBorderWidth(int AValue)
{
    // The width kept depends on the line width and radius as they stand now. Their setters do not
    // work it out again, so set those two first.
    FBorderWidth = BorderWidthApplique(AValue, FLargeurBordure, FRayon);
    Disposer();
}

void TKXCustomFormArrondie::SetRayonCourbure(int AValue)
{
    FRayon = std::max(AValue, 0);
    // The mask is cut from the radius, so a repaint alone would leave the old corners.
    Disposer();
}

void TKXCustomFormArrondie::SetLargeurBordure(int AValue)
{
    FLargeurBordure = std::max(AValue, 0);
    // The line width only matters to the painting; neither the layout nor the mask reads it.
    update();
}

void TKXCustomFormArrondie::SetBordure(bool AValue)
{
    FBordure = AValue;
    update();
}

void TKXCustomFormArrondie::SetCouleurBordure(TColor AValue)
{
    FCouleurBordure = AValue;
    update();
}

void TKXCustomFormArrondie::SetColor(TColor AValue)
{
    FColor = AValue;
    update();
}

void TKXCustomFormArrondie::SetCaption(const QString& ACaption)
{
    setWindowTitle(ACaption);
    FBarreDeTitre->SetCaption(ACaption);
}

TKXFlatBoutonImage* TKXCustomFormArrondie::AjouterBoutonPersoTitre(int APosition, const QString& ANom)
{
    return FBarreDeTitre->AjouterBoutonPerso(APosition, ANom);
}

void TKXCustomFormArrondie::SupprimerBoutonPersoTitre(const QString& ANom)
{
    FBarreDeTitre->SupprimerBoutonPerso(ANom);
}

TKXFlatBoutonImage* TKXCustomFormArrondie::GetBoutonPersoTitre(const QString& ANom) const
{
    return FBarreDeTitre->GetBoutonPerso(ANom);
}

TRectE TKXCustomFormArrondie::RectTitre() const
{
    return RectTitreForme(width(), HauteurTitre(), FBorderWidth);
}

TRectE TKXCustomFormArrondie::RectPoigneeForme() const
{
    return RectPoignee(TailleClienteForme(size(), FBorderWidth, FAvecTitre, HauteurTitre()), FBorderWidth, FPoignee);
}

QPoint TKXCustomFormArrondie::VersClient(QPoint AFenetre) const
{
    // Undoes the offset Disposer gives the client: with a border of 5 and a band of 24, the window
    // point (12, 40) becomes (7, 7). Points over the band or the top and left borders come out
    // negative.
    return AFenetre - QPoint(FBorderWidth, FBorderWidth + (FAvecTitre ? HauteurTitre() + 4 : 0));
}

TZoneForme TKXCustomFormArrondie::ZoneEn(QPoint AFenetre) const
{
    TEntreeZones e;
    e.Fenetre = size();
    e.HauteurTitre = HauteurTitre();
    e.AvecTitre = FAvecTitre;
    // isHidden reports the band's own state, so the answer does not depend on the form being on
    // screen yet.
    e.TitreVisible = FAvecTitre && !FBarreDeTitre->isHidden();
    e.Redimensionnable = FResizeable;
    e.Titre = RectTitre();
    e.Poignee = RectPoigneeForme();
    // P is in the band's coordinates, as childAt expects. A disabled image button does not count
    // as a button here, nor does the caption.
    e.BoutonTitreEn = [this](QPoint P) {
        QWidget* c = FBarreDeTitre->childAt(P);
        return c != nullptr && c->isEnabled() && !c->isHidden() && dynamic_cast<TKXFlatBoutonImage*>(c) != nullptr;
    };
    return ZoneForme(e, VersClient(AFenetre));
}

// Returns the percentage AjustementMoniteur finds for this work area, or nothing, with the form
// untouched, when it finds none.
std::optional<int> TKXCustomFormArrondie::AjusterAuMoniteur(QSize AZoneTravail)
{
    const std::optional<int> p = AjustementMoniteur(size(), AZoneTravail);
    if (!p)
        return p;
    if (FResizeable) {
        // At 75 per cent, 1000 x 800 becomes 750 x 600; both sides shrink, even if only one
        // overflowed.
        resize(width() * *p / 100, height() * *p / 100);
        return p;
    }
    // Scaled down, the controls laid out for the full size would be cut, the bottom row of
    // buttons first; only the side that overflows shrinks.
    const QSize contenu = FDefilement ? FTailleContenu : FClient->size();
    // The contents' size had to be read first, since this resize can lay the client out smaller.
    // In a work area of 1024 x 768, a form of 1200 x 700 becomes 1024 x 700.
    resize(size().boundedTo(AZoneTravail));
    DefilerClient(contenu);
    // Needs the scroll area and FTailleContenu, both set by DefilerClient just before.
    FaireLaPlaceALaBarreVerticale(AZoneTravail);
    return p;
}

void TKXCustomFormArrondie::FaireLaPlaceALaBarreVerticale(QSize AZoneTravail)
{
    // The vertical bar takes its width from the view: a client exactly as wide as the view then
    // needed a horizontal bar too, at 800 x 600 for windows far narrower than the screen.
    if (!FDefilement)
        return;
    // An earlier call may have turned the bar off for another size, so the decision starts afresh.
    FDefilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Contents no taller than the view need no vertical bar, hence no room for one.
    if (FTailleContenu.height() <= FDefilement->height())
        return;
    const int barre = FDefilement->verticalScrollBar()->sizeHint().width();
    // For contents 400 wide in a view of 400 with a bar of 16, 16 pixels are missing.
    const int manque = FTailleContenu.width() + barre - FDefilement->width();
    if (manque > 0) {
        // Widens by what is missing but not past the work area; the inner max keeps a form already
        // wider than that from shrinking.
        const int elargi = std::min(width() + manque, std::max(AZoneTravail.width(), width()));
        if (elargi > width()) {
            resize(elargi, height());
            Disposer();
        }
    }
    // Measured again, as the view may have widened. If it is still too narrow, the client is cut
    // down to it only when its children all end before that edge, so no control is lost.
    const int vue = FDefilement->width() - barre;
    if (vue < FTailleContenu.width() && FClient->childrenRect().right() < vue)
        FClient->resize(vue, FTailleContenu.height());
    // The scroll area weighs its bars against the sizes it last saw: a form fitted while hidden,
    // with no window manager to fit it again once shown, kept the horizontal bar of the narrower
    // view it had before widening. A client as wide as the view beside the vertical bar needs none.
    if (FClient->width() <= vue)
        FDefilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TKXCustomFormArrondie::DefilerClient(QSize AContenu)
{
    FTailleContenu = AContenu;
    if (!FDefilement) {
        FDefilement = new QScrollArea(this);
        FDefilement->setObjectName(QStringLiteral("DefilementClient"));
        FDefilement->setFrameShape(QFrame::NoFrame);
        // Left resizable, the client would be fitted to the view instead of keeping the size of
        // its contents.
        FDefilement->setWidgetResizable(false);
        // The form's own colour shows through, as it does behind the client without the scroll.
        FDefilement->setAutoFillBackground(false);
        FDefilement->viewport()->setAutoFillBackground(false);
        // The area becomes the client's parent and owner. This happens once; later calls only
        // change the size.
        FDefilement->setWidget(FClient);
        // A child created while its parent is already showing stays hidden until shown itself, and
        // this can run from showEvent.
        FDefilement->show();
    }
    FClient->resize(AContenu);
    Disposer();
}

void TKXCustomFormArrondie::BasculerMaximiser()
{
    // Called before the state changes, so a handler still sees the old one.
    if (OnBoutonMaximiserTitreClick)
        OnBoutonMaximiserTitreClick();
    if (isMaximized() || isMinimized()) {
        showNormal();
        FBarreDeTitre->AfficherMaximiser(true);
    } else {
        showMaximized();
        FBarreDeTitre->AfficherMaximiser(false);
    }
}

void TKXCustomFormArrondie::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), VersQColor(FColor));
    if (FBordure && FLargeurBordure > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on its path, so the rectangle is inset by half the line. A line of 2
        // on a form 400 wide runs along x = 1 and x = 399 and stays inside the window.
        const qreal demi = FLargeurBordure / 2.0;
        p.setPen(QPen(VersQColor(FCouleurBordure), FLargeurBordure));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(demi, demi, width() - FLargeurBordure, height() - FLargeurBordure), FRayon, FRayon);
    }
}

void TKXCustomFormArrondie::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Disposer();
}

void TKXCustomFormArrondie::showEvent(QShowEvent* AEvent)
{
    // Inside a dialog the dialog fits itself and the form with it (AjusterALaZoneDeTravail).
    if (!isWindow()) {
        QWidget::showEvent(AEvent);
        return;
    }
    // Fitted before it is placed, so that it is placed with the size it will have.
    if (QScreen* ecran = screen())
        AjusterAuMoniteur(ecran->availableGeometry().size());
    // A window nobody placed opens over its owner rather than where the display puts it.
    if (!AEvent->spontaneous() && !testAttribute(Qt::WA_Moved))
        PlacerSurProprietaire(*this);
    QWidget::showEvent(AEvent);
}

void TKXCustomFormArrondie::closeEvent(QCloseEvent* AEvent)
{
    // With no query set, the form closes. An ignored close event leaves it open, whether it came
    // from the band, Escape or the system.
    if (OnCloseQuery && !OnCloseQuery())
        AEvent->ignore();
    else
        QWidget::closeEvent(AEvent);
}

void TKXCustomFormArrondie::keyPressEvent(QKeyEvent* AEvent)
{
    // Escape reaching the form from any control closes it, through the close query.
    if (AEvent->key() == Qt::Key_Escape) {
        AEvent->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TKXCustomFormArrondie::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(AEvent);
    // Inside a dialog the form is not the top-level window, and it is the dialog's native window
    // that must move. The handle is null until that window has been created; the press is then
    // consumed with no effect.
    QWindow* fenetre = window()->windowHandle();
    switch (ZoneEn(AEvent->position().toPoint())) {
    case TZoneForme::Titre:
        if (fenetre != nullptr)
            fenetre->startSystemMove();
        return;
    case TZoneForme::Gauche:
        if (fenetre != nullptr)
            fenetre->startSystemResize(Qt::LeftEdge);
        return;
    case TZoneForme::Droite:
        if (fenetre != nullptr)
            fenetre->startSystemResize(Qt::RightEdge);
        return;
    case TZoneForme::Haut:
        if (fenetre != nullptr)
            fenetre->startSystemResize(Qt::TopEdge);
        return;
    case TZoneForme::Bas:
        if (fenetre != nullptr)
            fenetre->startSystemResize(Qt::BottomEdge);
        return;
    case TZoneForme::BasDroite:
        if (fenetre != nullptr)
            fenetre->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        return;
    default: QWidget::mousePressEvent(AEvent);
    }
}

// Uses the same zone test as the press, so the cursor announces the resize that a press at that
// point would start.
void TKXCustomFormArrondie::mouseMoveEvent(QMouseEvent* AEvent)
{
    switch (ZoneEn(AEvent->position().toPoint())) {
    case TZoneForme::Gauche:
    case TZoneForme::Droite: setCursor(Qt::SizeHorCursor); break;
    case TZoneForme::Haut:
    case TZoneForme::Bas: setCursor(Qt::SizeVerCursor); break;
    case TZoneForme::BasDroite: setCursor(Qt::SizeFDiagCursor); break;
    default: unsetCursor();
    }
    QWidget::mouseMoveEvent(AEvent);
}

bool TKXCustomFormArrondie::eventFilter(QObject* AObjet, QEvent* AEvent)
{
    // The band and its caption hand their presses to the form, so that the title drags the
    // window; the buttons keep theirs.
    if (AEvent->type() == QEvent::MouseButtonPress &&
        (AObjet == FBarreDeTitre || AObjet == &FBarreDeTitre->Libelle())) {
        auto* souris = static_cast<QMouseEvent*>(AEvent);
        auto* w = static_cast<QWidget*>(AObjet);
        // The position is relative to the band or its caption, while mousePressEvent reads it in
        // the form's coordinates, hence the copy. The global position holds for both.
        QMouseEvent copie(QEvent::MouseButtonPress, w->mapTo(this, souris->position().toPoint()),
                          souris->globalPosition(), souris->button(), souris->buttons(), souris->modifiers());
        mousePressEvent(&copie);
        // The band itself does not see this press. A double click arrives as another event type
        // and goes through.
        return true;
    }
    return QWidget::eventFilter(AObjet, AEvent);
}

// ---- The skinned form ----------------------------------------------------------------------

TKXSkinFormArrondie::TKXSkinFormArrondie(QWidget* AParent)
    : TKXCustomFormArrondie(AParent, [](QWidget* AForme) { return new TKXSkinPanelTitreDlg(AForme); }),
      TAvecSkinInformations(this)
{
    setMinimumSize(100, 100);
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkinData) { AppliquerSkin(ASkinData); });
}

TKXSkinPanelTitreDlg* TKXSkinFormArrondie::BarreDeTitreSkin() const
{
    // The cast holds because this class's constructor passes a factory that makes exactly this
    // type of band; changing that factory means changing this too.
    return static_cast<TKXSkinPanelTitreDlg*>(BarreDeTitre());
}

void TKXSkinFormArrondie::AppliquerSkin(TKXbsSkinData* ASkinData)
{
    // Without skin data the form keeps the colours it has, at first the greys set by
    // InitialiserFiche.
    if (ASkinData == nullptr)
        return;
    const TJeuxCouleurs& j = ASkinData->SkinJeuxCouleurs();
    SetColor(j.CouleurLight);
    SetCouleurBordure(j.CouleurFoncee);
    // Runs after the skin's colours are set, so a handler can replace them.
    if (OnPostInitSkinData)
        OnPostInitSkinData(ASkinData);
}

void TKXSkinFormArrondie::SetActif(bool AValue)
{
    if (BarreDeTitreSkin()->Active() != AValue)
        BarreDeTitreSkin()->SetActive(AValue);
}

void TKXSkinFormArrondie::changeEvent(QEvent* AEvent)
{
    // The band shows whether the window is active, and this event tells the form that the window
    // gained or lost that state.
    if (AEvent->type() == QEvent::ActivationChange)
        SetActif(isActiveWindow());
    TKXCustomFormArrondie::changeEvent(AEvent);
}

void TKXSkinFormArrondie::paintEvent(QPaintEvent* AEvent)
{
    // Comes before the base painting, which reads the form's colours, so that colours set during
    // this call already show in this paint.
    KXSkinInformations().InitSiNecessaire();
    TKXCustomFormArrondie::paintEvent(AEvent);
}

} // namespace orv
