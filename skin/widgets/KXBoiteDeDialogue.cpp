/*
 * A frameless dialog that draws and lays out its own title band, client panel and row of buttons
 * inside a margin of BW pixels. A change to the row goes through DisposerRangee, which measures
 * the buttons, then AjusterAuCadre, which sizes the window around the frame, then Disposer, which
 * places the children; a resize enters at Disposer directly. FEnDisposition keeps these steps from
 * re-entering each other. The buttons, the title's close button and Escape all end in FermerAvec,
 * which records the button and closes from the event loop, and ShowModal turns the recorded button
 * into its result.
 */
#include "skin/widgets/KXBoiteDeDialogue.h"

#include "foundation/DictionnaireExtensions.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/I_MonsieurFiche.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXUtilitairesAffichage.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace orv {

namespace {

using enum TKXBDBouton;
constexpr int BW = MesuresDialogue::BorderWidth;

// Shared by all the dialogs and empty until DefinirRepondeurDialogue sets it; showEvent calls it
// for each box shown.
TRepondeurDialogue GRepondeur;

// The title band used when the constructor receives no factory.
TKXCustomPanelTitre* TitreDeBase(QWidget* ADialogue)
{
    auto* titre = new TKXPanelTitre(ADialogue);
    QFont f = titre->font();
    f.setFamily(QStringLiteral("Arial"));
    f.setPointSize(9);
    f.setBold(true);
    titre->setFont(f);
    titre->SetCouleurPolice(TColor(0xFFFFFF));
    titre->SetColor(TColor(0xB3508D));
    titre->SetDegrade(false);
    return titre;
}

} // namespace

TKXCustomBoiteDeDialogue::TKXCustomBoiteDeDialogue(QWidget* AOwner)
    : TKXCustomBoiteDeDialogue(AOwner, {}, QString(), {}, QImage(), nullptr)
{}

TKXCustomBoiteDeDialogue::TKXCustomBoiteDeDialogue(QWidget* AOwner, TKXBDBoutons ABoutons, const QString& ACaption,
                                                   const TClasseCadre& AClassOfCadre, const QImage& AImage,
                                                   TKXbsSkinData* ASkinData, const TFabriqueTitre& AFabriqueTitre)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint), TAvecSkinInformations(this), TAvecArrondi(this)
{
    Initialiser(ABoutons, ACaption, AClassOfCadre, AImage, ASkinData, AFabriqueTitre);
}

TKXCustomBoiteDeDialogue::~TKXCustomBoiteDeDialogue()
{
    // The frame first: its controls may still reach the dialog while they go.
    delete FCadre;
    FCadre = nullptr;
}

void TKXCustomBoiteDeDialogue::Initialiser(TKXBDBoutons ABoutons, const QString& ACaption,
                                           const TClasseCadre& AClassOfCadre, const QImage& AImage,
                                           TKXbsSkinData* ASkinData, const TFabriqueTitre& AFabriqueTitre)
{
    // Raised while the parts are built: the resizes below would otherwise lay out a dialog whose
    // panels do not exist yet. It drops before the skin and the buttons are set, since these need
    // a real layout.
    FEnDisposition = true;
    Arrondi().SetRayonCourbure(MesuresDialogue::Rayon);
    // The dialog keeps its own radius and corners, even when opened by a window that is rounded
    // too.
    Arrondi().SetParentRayonCourbure(false);
    Arrondi().SetParentCoinsArrondis(false);
    Arrondi().SetBordure(true);
    Arrondi().SetLargeurBordure(MesuresDialogue::LargeurBordure);
    Arrondi().CouleurBordure().SetCouleurActive(JeuCouleursViolette().CouleurFoncee);
    setContentsMargins(BW, BW, BW, BW);
    resize(MesuresDialogue::Largeur, MesuresDialogue::Hauteur);
    setMouseTracking(true);

    FAvecBarreDeTitre = true;
    FBarreDeTitre = AFabriqueTitre ? AFabriqueTitre(this) : TitreDeBase(this);
    FBarreDeTitre->SetBouton(TBoutonTitre::Aide, false);
    FBarreDeTitre->SetBouton(TBoutonTitre::Fermer, true);
    FBarreDeTitre->SetBouton(TBoutonTitre::Configuration, false);
    FBarreDeTitre->SetVertAutoSize(true);
    FBarreDeTitre->SetVerticalAlignment(TAlignementVertical::taVerticalCenter);
    FBarreDeTitre->OnAideClick = [this] { AideTitre(); };
    FBarreDeTitre->OnFermerClick = [this] {
        // Read before the handler runs, so that a handler changing the row does not change the
        // button this closing answers.
        const TKXBDBouton echap = BoutonEchappement(FBoutons);
        if (OnBoutonFermerTitreClick)
            OnBoutonFermerTitreClick();
        FermerAvec(echap);
    };
    FBarreDeTitre->OnConfigurationClick = [this] {
        if (OnBoutonConfigutationTitreClick)
            OnBoutonConfigutationTitreClick();
    };
    // The frame keeps its height when the band's changes: the window takes the difference.
    FBarreDeTitre->SurHauteurChange = [this](QWidget*, int AAncienne, int ANouvelle) {
        // A band going from 24 to 40 pixels makes the window 16 higher. During a layout this stays
        // silent, and Disposer applies the difference itself.
        if (!FEnDisposition)
            resize(width(), height() + ANouvelle - AAncienne);
    };
    FBarreDeTitre->installEventFilter(this);
    // The label covers part of the band and receives the presses made on it, so it needs the
    // filter as well for the window to be dragged by its caption.
    const_cast<TEllipsisLabel&>(FBarreDeTitre->Libelle()).installEventFilter(this);

    FPanneauClient = new TKXCustomPanelArrondi(this);
    FPanneauClient->SetParentRayonCourbure(false);
    FPanneauClient->SetParentCoinsArrondis(false);
    FPanneauClient->SetCoinsArrondis({});
    FPanneauClient->SetColor(std::nullopt);

    for (int b = 0; b < NbKXBDBoutons; ++b) {
        FBoutonsActifs[size_t(b)] = b != int(KXBAucun);
        FLibellesBoutons[size_t(b)] = LibelleBouton(TKXBDBouton(b));
    }
    FPanneauBoutons = new QWidget(this);
    SetCaption(ACaption);
    FEnDisposition = false;

    // A later skin change measures the buttons again.
    KXSkinInformations().SetOnInitialiseSkinData([this](TKXbsSkinData*) { DisposerRangee(); });
    // The skin goes in before the row is built, because SetBoutons hands the current skin to the
    // buttons it creates.
    if (ASkinData != nullptr)
        SetKXSkinData(ASkinData);
    SetBoutons(ABoutons);
    if (!AImage.isNull())
        SetImage(AImage);
    // SetClassOfCadre sizes the window itself; without a frame class the sizing has to be asked
    // for here.
    if (AClassOfCadre)
        SetClassOfCadre(AClassOfCadre);
    else
        AjusterAuCadre();
    InstallerTouchesDialogue(this);
}

// Gathers what the layout functions need from the current state, so that sizing and placing start
// from the same numbers. Parts that do not exist count as 0.
TEntreeDialogue TKXCustomBoiteDeDialogue::Entree() const
{
    TEntreeDialogue e;
    e.AvecBarreDeTitre = FAvecBarreDeTitre;
    e.HauteurTitre = FBarreDeTitre ? FBarreDeTitre->height() : 0;
    e.HauteurRangee = FPanneauBoutons ? HauteurRangee(FBoutons) : 0;
    // The client border counts only while the client panel has at least one rounded corner. The
    // constructor gives it none, so the border is 0 until corners are set.
    e.BordureClient = FPanneauClient && !(FPanneauClient->GetCoinsArrondis() == TCoinsArrondis{}) ? FBordureClient : 0;
    return e;
}

int TKXCustomBoiteDeDialogue::ClientHeight() const
{
    // The margins are taken off before the computation, and SetClientHeight adds them back after
    // the inverse one.
    return TailleCadreDialogue(Entree(), {width() - 2 * BW, height() - 2 * BW}).height();
}

void TKXCustomBoiteDeDialogue::SetClientHeight(int AValue)
{
    // Only the height of the answer is used, so the width passed in is a plain 0.
    resize(width(), TailleClienteDialogue(Entree(), {0, AValue}).height() + 2 * BW);
}

int TKXCustomBoiteDeDialogue::ClientWidth() const
{
    return TailleCadreDialogue(Entree(), {width() - 2 * BW, height() - 2 * BW}).width();
}

void TKXCustomBoiteDeDialogue::SetClientWidth(int AValue)
{
    // Held at the minimum width that DisposerRangee computed from the row, so that a narrow client
    // does not cut the buttons.
    resize(std::max(TailleClienteDialogue(Entree(), {AValue, 0}).width() + 2 * BW, minimumWidth()), height());
}

void TKXCustomBoiteDeDialogue::SetBordureClient(int AValue)
{
    FBordureClient = std::max(AValue, 0);
    Disposer();
}

// Rebuilds the row from nothing. Captions, enabled states and click handlers are kept in arrays
// indexed by button, so they survive the rebuild and also apply to a button that appears later.
void TKXCustomBoiteDeDialogue::SetBoutons(TKXBDBoutons ABoutons)
{
    for (auto& b : FControlesBoutons) {
        delete b;
        b = nullptr;
    }
    FLargeursBoutons.fill(0);
    // What is kept is the set RangeeValide answers, which the rest of the class reads, and not the
    // one requested.
    FBoutons = RangeeValide(ABoutons);
    if (FPanneauBoutons == nullptr) {
        FBoutons = {};
        return;
    }
    FPanneauBoutons->hide();
    for (int b = NbKXBDBoutons - 1; b >= 1; --b) {
        const auto bouton = TKXBDBouton(b);
        if (!FBoutons.Contient(bouton))
            continue;
        auto* c = new TKXbsSkinButton(FPanneauBoutons);
        c->SetCharteGraphique(false);
        c->SetCaption(FLibellesBoutons[size_t(b)]);
        c->setEnabled(FBoutonsActifs[size_t(b)]);
        c->OnClick = [this, bouton](QObject*) {
            // Recorded before the handler runs, then again by FermerAvec, so what the handler may
            // have done to it does not change the result. A click closes the box even when no
            // handler is set.
            FBoutonClique = bouton;
            if (FBoutons.Contient(bouton) && FOnBoutonClick[size_t(bouton)])
                FOnBoutonClick[size_t(bouton)](this);
            FermerAvec(bouton);
        };
        FControlesBoutons[size_t(b)] = c;
    }
    // Tabbing follows the table's order.
    QWidget* precedent = nullptr;
    // Qt's default Tab order is that of creation, which ran from the last button to the first;
    // chaining each button to the one before it puts it right.
    for (int b = 1; b < NbKXBDBoutons; ++b)
        if (QWidget* c = FControlesBoutons[size_t(b)]) {
            if (precedent != nullptr)
                setTabOrder(precedent, c);
            precedent = c;
        }
    if (TKXbsSkinData* skin = GetKXSkinData())
        for (auto* c : FControlesBoutons)
            if (c != nullptr)
                c->SetKXSkinData(skin);
    // Measured once the skin is in place, and while the panel is still hidden.
    DisposerRangee();
    FPanneauBoutons->setVisible(true);
}

// Measures each button from its caption and font, derives the window's minimum width from the row,
// then sizes and lays out the dialog again.
void TKXCustomBoiteDeDialogue::DisposerRangee()
{
    if (FPanneauBoutons == nullptr) {
        setMinimumWidth(0);
        AjusterAuCadre();
        return;
    }
    const bool skin = GetKXSkinData() != nullptr;
    for (int b = 1; b < NbKXBDBoutons; ++b)
        if (TKXbsSkinButton* c = FControlesBoutons[size_t(b)]) {
            const QString texte = c->Caption();
            QString sansMarque = texte;
            // The accelerator mark is not drawn as a character and must not count: "&Annuler" is
            // measured as "Annuler", 7 characters.
            sansMarque.remove(u'&');
            FLargeursBoutons[size_t(b)] =
                LargeurAutomatiqueBouton(MesureurPolice(c->font())(sansMarque), int(sansMarque.size()));
        }
    const int largeur = LargeurRangee(FBoutons, FLargeursBoutons, skin);
    // A row 300 wide gives a minimum of 300 plus both margins; an empty row lifts the minimum
    // altogether.
    setMinimumWidth(largeur > 0 ? largeur + 2 * BW : 0);
    AjusterAuCadre();
    Disposer();
}

void TKXCustomBoiteDeDialogue::AjusterAuCadre()
{
    // The frame's current size is the reference and the window is fitted around it; without a
    // frame, fixed dimensions stand in.
    const QSize cadre =
        FCadre ? FCadre->size() : QSize(MesuresDialogue::LargeurSansCadre, MesuresDialogue::HauteurSansCadre);
    const QSize client = TailleClienteDialogue(Entree(), cadre);
    resize(std::max(client.width() + 2 * BW, minimumWidth()), client.height() + 2 * BW);
    // Asked for explicitly: Qt sends no resize event when the size is unchanged, and puts it off
    // while the window is hidden.
    Disposer();
}

// Places all the parts for the window's current size. The flag turns away the calls that its own
// geometry changes cause, and a missing title band means that construction is not far enough
// along.
void TKXCustomBoiteDeDialogue::Disposer()
{
    if (FEnDisposition || FBarreDeTitre == nullptr)
        return;
    FEnDisposition = true;
    const QSize client(width() - 2 * BW, height() - 2 * BW);
    FBarreDeTitre->setVisible(FAvecBarreDeTitre);
    if (FAvecBarreDeTitre) {
        const int ancienne = FBarreDeTitre->height();
        FBarreDeTitre->setGeometry(BW, BW, client.width(), ancienne);
        FBarreDeTitre->Reorganiser();
        // A caption that wraps at the new width makes the band higher: the window grows with it,
        // so that the frame keeps its height.
        if (const int ecart = FBarreDeTitre->height() - ancienne; ecart != 0) {
            // The flag drops first, so that the resize event can start a new layout at the new
            // height; the current pass stops because its client size is out of date.
            FEnDisposition = false;
            resize(width(), height() + ecart);
            return;
        }
    }
    const TEntreeDialogue e = Entree();
    const TDispositionDialogue d = DisposerDialogue(e, client);
    // The layout is computed from the client area's own origin, so its rectangles are shifted by
    // the margin to become window coordinates.
    FPanneauClient->setGeometry(d.PanneauClient.VersQRect().translated(BW, BW));
    if (FCadre != nullptr) {
        // The frame is inset by the border on every side: with a border of 3, a panel 200 wide
        // leaves it 194. A panel smaller than its borders gives 0, not a negative size.
        const int b = e.BordureClient;
        FCadre->setGeometry(b, b, std::max(FPanneauClient->width() - 2 * b, 0),
                            std::max(FPanneauClient->height() - 2 * b, 0));
    }
    if (FPanneauBoutons != nullptr) {
        // The client area clips the row's last 4 pixels, as it always did.
        QRect rangee = d.Rangee.VersQRect().translated(BW, BW);
        // A QRect's bottom is its last row, hence the minus 1: a client area 100 high ends at BW +
        // 99.
        rangee.setBottom(std::min(rangee.bottom(), BW + client.height() - 1));
        FPanneauBoutons->setGeometry(rangee);
        const bool skin = GetKXSkinData() != nullptr;
        const auto lefts = PlacerRangee(FBoutons, FLargeursBoutons, rangee.width(), skin);
        for (int b = 1; b < NbKXBDBoutons; ++b)
            if (TKXbsSkinButton* c = FControlesBoutons[size_t(b)])
                c->setGeometry(lefts[size_t(b)], 0, FLargeursBoutons[size_t(b)], c->height());
    }
    // Offscreen ignores the mask; a real screen shows the rounded corners through it.
    setMask(QRegion(CalculerRegion(rect(), GetCoinsArrondis(), GetRayonCourbure()).toFillPolygon().toPolygon()));
    FEnDisposition = false;
    update();
}

// KXBAucun is not a button: reading its handler gives an empty one, and setting it is ignored.
TNotifyEventControle TKXCustomBoiteDeDialogue::GetOnBoutonClick(TKXBDBouton ABouton) const
{
    return ABouton == KXBAucun ? TNotifyEventControle() : FOnBoutonClick[size_t(ABouton)];
}

void TKXCustomBoiteDeDialogue::SetOnBoutonClick(TKXBDBouton ABouton, TNotifyEventControle AEvent)
{
    if (ABouton != KXBAucun)
        FOnBoutonClick[size_t(ABouton)] = std::move(AEvent);
}

bool TKXCustomBoiteDeDialogue::GetBoutonActif(TKXBDBouton ABouton) const
{
    return ABouton != KXBAucun && FBoutonsActifs[size_t(ABouton)];
}

void TKXCustomBoiteDeDialogue::SetBoutonActif(TKXBDBouton ABouton, bool AActif)
{
    if (ABouton == KXBAucun)
        return;
    // Kept even when the row has no such button, so that SetBoutons can apply it if the button
    // comes later.
    FBoutonsActifs[size_t(ABouton)] = AActif;
    for (int b = 1; b < NbKXBDBoutons; ++b)
        if (TKXbsSkinButton* c = FControlesBoutons[size_t(b)])
            c->setEnabled(FBoutonsActifs[size_t(b)]);
    update();
}

void TKXCustomBoiteDeDialogue::FocaliserBouton(TKXBDBouton ABouton)
{
    // A button absent from the row sends the focus to the row's panel instead.
    if (ABouton != KXBAucun && FControlesBoutons[size_t(ABouton)] != nullptr)
        FControlesBoutons[size_t(ABouton)]->setFocus(Qt::OtherFocusReason);
    else if (FPanneauBoutons != nullptr)
        FPanneauBoutons->setFocus(Qt::OtherFocusReason);
}

// Without a title band there is nowhere to put the button, and the answer is null.
TKXFlatBoutonImage* TKXCustomBoiteDeDialogue::AjouterBoutonPersoTitre(const QString& ANom, int APosition)
{
    return FAvecBarreDeTitre ? FBarreDeTitre->AjouterBoutonPerso(APosition, ANom) : nullptr;
}

void TKXCustomBoiteDeDialogue::SupprimerBoutonPersoTitre(const QString& ANom)
{
    if (FAvecBarreDeTitre)
        FBarreDeTitre->SupprimerBoutonPerso(ANom);
}

TKXFlatBoutonImage* TKXCustomBoiteDeDialogue::GetBoutonPersoTitre(const QString& ANom) const
{
    return FAvecBarreDeTitre ? FBarreDeTitre->GetBoutonPerso(ANom) : nullptr;
}

void TKXCustomBoiteDeDialogue::SetClassOfCadre(const TClasseCadre& AClasse)
{
    delete FCadre;
    // Cleared before the sizing, which would otherwise read the size of the deleted frame.
    FCadre = nullptr;
    AjusterAuCadre();
    // An empty class thus removes the frame and leaves the dialog at its size without one.
    if (!AClasse)
        return;
    FCadre = AClasse(this);
    // The frame is made with the dialog as its parent, then moved into the client panel; the move
    // hides it, hence the show that follows.
    FCadre->setParent(FPanneauClient);
    FCadre->show();
    // The window now takes its size from the one the new frame gave itself.
    AjusterAuCadre();
}

bool TKXCustomBoiteDeDialogue::Aide() const
{
    return FBarreDeTitre->Bouton(TBoutonTitre::Aide);
}

void TKXCustomBoiteDeDialogue::SetAide(bool AValue)
{
    FBarreDeTitre->SetBouton(TBoutonTitre::Aide, AValue);
}

bool TKXCustomBoiteDeDialogue::Configuration() const
{
    return FBarreDeTitre->Bouton(TBoutonTitre::Configuration);
}

void TKXCustomBoiteDeDialogue::SetConfiguration(bool AValue)
{
    FBarreDeTitre->SetBouton(TBoutonTitre::Configuration, AValue);
}

bool TKXCustomBoiteDeDialogue::BoutonFermerTitre() const
{
    return FBarreDeTitre->Bouton(TBoutonTitre::Fermer);
}

void TKXCustomBoiteDeDialogue::SetBoutonFermerTitre(bool AValue)
{
    FBarreDeTitre->SetBouton(TBoutonTitre::Fermer, AValue);
}

void TKXCustomBoiteDeDialogue::SetImage(const QImage& AImage)
{
    FBarreDeTitre->SetImage(AImage);
}

QString TKXCustomBoiteDeDialogue::Caption() const
{
    return FBarreDeTitre->Caption();
}

void TKXCustomBoiteDeDialogue::SetCaption(const QString& ACaption)
{
    // The frameless window draws no system title, but the platform still uses this one to name the
    // window, in a task bar for instance.
    setWindowTitle(ACaption);
    FBarreDeTitre->SetCaption(ACaption);
}

void TKXCustomBoiteDeDialogue::SetColor(TColor AValue)
{
    FColor = AValue;
    update();
}

int TKXCustomBoiteDeDialogue::ShowModal()
{
    // Reset at each showing, so that a box shown again does not answer with the button of the
    // previous time.
    FBoutonClique = KXBAucun;
    FFermetureDemandee = false;
    QDialog::exec();
    // The value of exec is ignored: the answer comes from the recorded button alone, so a closing
    // without a button gives the result of KXBAucun.
    return ResultatModalBouton(FBoutonClique);
}

// This class shows the box modally whatever the argument; the method is the point where a box that
// can be queued may differ.
int TKXCustomBoiteDeDialogue::Executer(bool)
{
    return ShowModal();
}

void TKXCustomBoiteDeDialogue::FermerSansBouton()
{
    // Noted even when the box is not visible, in which case no closing is scheduled. The 1 passed
    // to done is not what ShowModal answers.
    FFermetureDemandee = true;
    if (isVisible())
        QTimer::singleShot(0, this, [this] { done(1); });
}

void TKXCustomBoiteDeDialogue::FermerAvec(TKXBDBouton ABouton)
{
    // The scheduled closing reads this field when it runs, so if two closings are asked for in the
    // same turn, the last button wins.
    FBoutonClique = ABouton;
    FFermetureDemandee = true;
    // Closed from the event loop, after the click's own handlers have run.
    QTimer::singleShot(0, this, [this] { done(ResultatModalBouton(FBoutonClique)); });
}

void TKXCustomBoiteDeDialogue::AideTitre()
{
    // The help service is used when the help button is on, an identifier is set and the service is
    // registered; if any of these is missing, the title's own handler is called instead.
    if (Aide() && !FIdentifiantAide.isEmpty())
        if (Ref<IMonsieurFiche> fiche = GetExtensionInterface<IMonsieurFiche>()) {
            fiche->AfficherAide(FIdentifiantAide);
            return;
        }
    if (OnBoutonAideTitreClick)
        OnBoutonAideTitreClick();
}

void TKXCustomBoiteDeDialogue::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), VersQColor(FColor));
    if (GetBordure() && GetLargeurBordure() > 0) {
        // Computed from the current rectangle at each paint, so the border follows a resize
        // without any region having to be marked.
        const QPainterPath region = CalculerRegion(rect(), GetCoinsArrondis(), GetRayonCourbure());
        EncadrerRegion(p, region, VersQColor(GetCouleurBordure().GetCouleur(true)), int(GetLargeurBordure()));
    }
}

void TKXCustomBoiteDeDialogue::resizeEvent(QResizeEvent* AEvent)
{
    QDialog::resizeEvent(AEvent);
    Disposer();
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored; the box then stays where the person had moved it.
void TKXCustomBoiteDeDialogue::showEvent(QShowEvent* AEvent)
{
    // Boxes are made without a parent: without this they would open in the screen's middle,
    // away from the window they speak of.
    if (!AEvent->spontaneous())
        PlacerSurProprietaire(*this);
    QDialog::showEvent(AEvent);
    if (GRepondeur)
        QTimer::singleShot(0, this, [this] {
            // Tested again because, between the show and this turn of the event loop, the
            // responder may have been removed or the box closed.
            if (GRepondeur && isVisible())
                GRepondeur(*this);
        });
}

TRepondeurDialogue DefinirRepondeurDialogue(TRepondeurDialogue ARepondeur)
{
    // The swap leaves the former responder in the argument, which is returned so that a caller can
    // put it back later.
    std::swap(GRepondeur, ARepondeur);
    return ARepondeur;
}

void TKXCustomBoiteDeDialogue::keyPressEvent(QKeyEvent* AEvent)
{
    // Handled here because QDialog would call reject on Escape, closing the box without recording
    // a button.
    if (AEvent->key() == Qt::Key_Escape) {
        AEvent->accept();
        FermerAvec(BoutonEchappement(FBoutons));
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TKXCustomBoiteDeDialogue::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton) {
        // There is no native window before the first show, hence the test. The move itself is then
        // carried on by the window system.
        if (QWindow* fenetre = windowHandle())
            fenetre->startSystemMove();
        return;
    }
    QDialog::mousePressEvent(AEvent);
}

bool TKXCustomBoiteDeDialogue::eventFilter(QObject* AObjet, QEvent* AEvent)
{
    // A press on the band or its caption drags the window; the band's buttons keep theirs.
    if (AEvent->type() == QEvent::MouseButtonPress &&
        (AObjet == FBarreDeTitre || AObjet == &FBarreDeTitre->Libelle())) {
        if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton)
            if (QWindow* fenetre = windowHandle())
                fenetre->startSystemMove();
        // Presses of the other mouse buttons on the band are swallowed too, without any effect.
        return true;
    }
    return QDialog::eventFilter(AObjet, AEvent);
}

TKXCustomBoiteDeDialogue* ChercherBoiteDeDialogue(QWidget* AControl)
{
    // The search includes the control itself, so a dialog finds itself; a null control gives null.
    for (QWidget* w = AControl; w != nullptr; w = w->parentWidget())
        if (auto* d = dynamic_cast<TKXCustomBoiteDeDialogue*>(w))
            return d;
    return nullptr;
}

} // namespace orv
