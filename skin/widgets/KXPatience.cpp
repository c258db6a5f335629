/*
 * Builds and runs the reference-counted window shown while a long operation works. The base form
 * owns the labels, the progress values and the disabled windows; the skinned form supplies bar,
 * gauge, button, colours and layout through the virtual methods that Initialiser calls. A change
 * of text or options goes through CalculerTaille, which lays the parts out at once when the size
 * stands, or resizes the form and leaves that to resizeEvent. Progress reaches the bar through the
 * Rafraichir callback held by FValeurs. Showing the form disables the other windows; hiding or
 * destroying it gives them back.
 */
#include "skin/widgets/KXPatience.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"
#include "skin/model/ReglesDialogues.h"
#include "skin/widgets/ImplAttenteRetourAsynchrone.h"
#include "skin/widgets/KXGaugeInfinie.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/Patience.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace orv {

// A dialog's type: the X platform names a window's owner to the window manager (WM_TRANSIENT_FOR)
// for dialogs and their kin only.
TKXMerePatience::TKXMerePatience(QWidget* AOwner)
    : QWidget(AOwner, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{}

TKXMerePatience::~TKXMerePatience()
{
    // The last release may come while the form still shows. QWidget's destructor runs once this
    // class's part is gone, so hideEvent below would not be reached and the windows are given back
    // here.
    FFenetresDesactivees.Debloquer();
    if (FLogo != nullptr)
        FLogo->clear();
}

// A successful query adds a reference that the caller must release; a refused one leaves null in
// AObjet. The casts matter: with several bases, each interface has its own address inside the
// form.
HRESULT TKXMerePatience::QueryInterface(const TGUID& AIID, void** AObjet)
{
    if (AIID == IProgression::IID || AIID == IInterface::IID)
        *AObjet = static_cast<IProgression*>(this);
    else if (AIID == IRequeteFenetreDesactivable::IID)
        *AObjet = static_cast<IRequeteFenetreDesactivable*>(this);
    else {
        *AObjet = nullptr;
        return E_NOINTERFACE;
    }
    _AddRef();
    return S_OK;
}

int32_t TKXMerePatience::_AddRef()
{
    // The count starts at 0, so a form fresh from new belongs to nobody until a first reference is
    // taken.
    return ++FNbReferences;
}

int32_t TKXMerePatience::_Release()
{
    // The decrement's own result is tested, so a single caller sees 0 even with concurrent
    // releases. It is kept in a local because the member is gone after delete this.
    const int32_t reste = --FNbReferences;
    if (reste == 0)
        delete this;
    return reste;
}

// The clock enters through the constructor of the values, so they are rebuilt around it. Options
// and both callbacks are carried over; bounds and position are not, so a clock is set before the
// work gives them.
void TKXMerePatience::SetHorloge(TValeursProgression::THorloge AHorloge)
{
    TValeursProgression valeurs(FValeurs.Options(), std::move(AHorloge));
    valeurs.Rafraichir = FValeurs.Rafraichir;
    valeurs.TraiterMessages = FValeurs.TraiterMessages;
    FValeurs = std::move(valeurs);
}

void TKXMerePatience::Initialiser(const QString& AMessage, uint8_t AOptions)
{
    // First, because it sets the minimum size that the resize below is held to. That resize sends
    // no event yet, the native window not being created, so Disposer does not run before the parts
    // exist.
    InitialiserApparence();
    QFont police(QStringLiteral("Arial"));
    police.setPointSize(9);
    setFont(police);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    FInterrompu = false;
    resize(400, 80);

    FValeurs.SetOptions(AOptions);
    FValeurs.Rafraichir = [this] { Rafraichir(); };
    // Run from within the work's own progress calls, this lets a click on the interrupt button
    // arrive although the work holds the thread.
    FValeurs.TraiterMessages = [] { QCoreApplication::processEvents(); };

    FLabelMessage = new QLabel(AMessage, this);
    FLabelInfoProgression = new QLabel(this);
    FLabelPatientez = new QLabel(KXPatience_RS_VeuillezPatienter(), this);
    for (QLabel* l : {FLabelMessage, FLabelInfoProgression, FLabelPatientez})
        l->adjustSize();

    FBarreProgression = CreerBarreProgression(AOptions);
    FJauge = CreerJauge();
    FLogo = new QLabel(this);
    // Disposer gives the label its size and the picture stretches to fill it.
    FLogo->setScaledContents(true);
    FLogo->setPixmap(QPixmap::fromImage(
        AvecTransparence(ImageProgrammePatience(QStringLiteral("LogoTramontisFairePatienter")), clFuchsia)));
    FBoutonInterruption = CreerBoutonInterruption();

    // Bar, gauge, labels and button must all exist by now: these three calls dereference them.
    // Visibility is settled before the size, which depends on it.
    AppliquerOptions();
    Rafraichir();
    CalculerTaille();
}

// Gauge and bar exclude each other. For example OP_JaugeInfinie | OP_Interruption shows the gauge
// and the button, and hides the bar and the information line.
void TKXMerePatience::AppliquerOptions()
{
    const uint8_t o = FValeurs.Options();
    const bool jauge = (o & OP_JaugeInfinie) != 0;
    FJauge->SetStartAuto(jauge);
    FJauge->setVisible(jauge);
    FBarreProgression->setVisible(!jauge);
    FLabelInfoProgression->setVisible((o & OP_InfoProgression) != 0);
    FBoutonInterruption->setVisible((o & OP_Interruption) != 0);
}

// Parts are asked isHidden rather than isVisible: before the form shows, no child is visible, yet
// the size must already count those that will be. Text is measured as one line in the form's font.
TypeMesuresPatience TKXMerePatience::Mesures() const
{
    TypeMesuresPatience m;
    const QFontMetrics fm(font());
    auto taille = [&fm](const QLabel* l) { return QSize(fm.horizontalAdvance(l->text()), fm.height()); };
    m.Message = taille(FLabelMessage);
    m.InfoVisible = !FLabelInfoProgression->isHidden();
    m.Info = taille(FLabelInfoProgression);
    m.JaugeVisible = !FJauge->isHidden();
    m.HauteurJauge = FJauge->height();
    m.BarreVisible = !FBarreProgression->isHidden();
    m.HauteurBarre = FBarreProgression->height();
    m.Patientez = taille(FLabelPatientez);
    m.BoutonVisible = !FBoutonInterruption->isHidden();
    m.Bouton = FBoutonInterruption->size();
    return m;
}

void TKXMerePatience::CalculerTaille()
{
    const QSize t = TaillePatience(Mesures());
    // Resizing to the present size sends no event, so the layout is called directly; a longer text
    // within the same size would otherwise keep its old rectangle.
    if (t == size())
        Disposer();
    else
        resize(t);
}

void TKXMerePatience::SetMessage(const QString& AMessage)
{
    FLabelMessage->setText(AMessage);
    CalculerTaille();
    // repaint draws at once, where update would wait for an event loop that the work is holding.
    if (isVisible())
        repaint();
}

void TKXMerePatience::SetTexteInfoProgression(const QString& ATexte)
{
    FLabelInfoProgression->setText(ATexte);
    CalculerTaille();
    if (isVisible())
        repaint();
}

void TKXMerePatience::SetOptions(uint8_t AOptions)
{
    // Stored first, since AppliquerOptions reads the options back from FValeurs, then
    // CalculerTaille reads the visibility it has set.
    FValeurs.SetOptions(AOptions);
    AppliquerOptions();
    CalculerTaille();
    if (isVisible())
        repaint();
}

void TKXMerePatience::Afficher()
{
    show();
    raise();
    repaint();
}

void TKXMerePatience::Masquer()
{
    hide();
}

void TKXMerePatience::showEvent(QShowEvent* AEvent)
{
    // Made without a parent: over the window whose work it waits for, rather than wherever the
    // display puts a window without a place. A parent would take the form with it when the wait
    // disables the owner; transient for the owner, a window manager keeps it above the owner
    // (openbox put it beneath every window: not activated, it went below the active one), and a
    // modal owner does not block it.
    if (!AEvent->spontaneous()) {
        // A spontaneous show comes from the window system, after a minimise for instance: the form
        // then keeps its place and its transient owner.
        QWidget* proprietaire = FenetreProprietaire(this);
        PlacerSurProprietaire(*this, proprietaire);
        if (QWindow* fenetre = windowHandle())
            fenetre->setTransientParent(proprietaire != nullptr ? proprietaire->windowHandle() : nullptr);
    }
    // Done for spontaneous shows too, because hideEvent also gives the windows back on a
    // spontaneous hide.
    FFenetresDesactivees.Bloquer(FenetresTache(this));
    QWidget::showEvent(AEvent);
}

void TKXMerePatience::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    FFenetresDesactivees.Debloquer();
}

void TKXMerePatience::closeEvent(QCloseEvent* AEvent)
{
    // Only the work ends the form.
    AEvent->ignore();
}

void TKXMerePatience::mousePressEvent(QMouseEvent* AEvent)
{
    // The frameless form has no title bar to drag, so a left press anywhere on it hands the move
    // to the window system.
    if (AEvent->button() == Qt::LeftButton && windowHandle() != nullptr)
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(AEvent);
}

void TKXMerePatience::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Disposer();
}

// ---- The skinned form --------------------------------------------------------------------------

TKXCustomPatienceSkinnable::TKXCustomPatienceSkinnable(QWidget* AOwner, const QString& AMessage, uint8_t AOptions,
                                                       TKXbsSkinData* ASkinData)
    : TKXMerePatience(AOwner), TAvecSkinInformations(this), TAvecArrondi(this)
{
    // Called from the body, once the TAvecArrondi base is built: InitialiserApparence already uses
    // Arrondi().
    Initialiser(AMessage, AOptions);
    if (ASkinData != nullptr)
        SetKXSkinData(ASkinData);
}

TKXCustomPatienceSkinnable::TKXCustomPatienceSkinnable(QWidget* AOwner)
    : TKXCustomPatienceSkinnable(AOwner, KXPatience_RS_TraitementEnCours(), OP_JaugeInfinie, nullptr)
{}

HRESULT TKXCustomPatienceSkinnable::QueryInterface(const TGUID& AIID, void** AObjet)
{
    // Anything else, IInterface included, is answered by the base, so the form's identity pointer
    // stays the same. Both paths share one count.
    if (AIID != IFichePatienceVcl::IID)
        return TKXMerePatience::QueryInterface(AIID, AObjet);
    *AObjet = static_cast<IFichePatienceVcl*>(this);
    _AddRef();
    return S_OK;
}

TKXbsSkinGauge* TKXCustomPatienceSkinnable::CreerBarreProgression(uint8_t)
{
    auto* b = new TKXbsSkinGauge(this);
    // Mesures reads this height back to size the form; the width comes later from the layout. The
    // gauge and the button follow the same rule.
    b->resize(b->width(), MesuresPatience::HauteurBarre);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(14);
    b->setFont(f);
    b->SetKXCouleur(TColor(0x33FF33));
    return b;
}

TKXGaugeInfinie* TKXCustomPatienceSkinnable::CreerJauge()
{
    auto* j = new TKXGaugeInfinie(this);
    // Still at first: AppliquerOptions starts it when OP_JaugeInfinie is set.
    j->SetStartAuto(false);
    j->SetCouleurFond(TColor(0xFFFFFF));
    j->SetNbImage(3);
    j->SetCouleurTransparente(clFuchsia);
    j->SetChangeCouleurPicture(true);
    j->SetCouleur(TColor(0x0000FF));
    j->resize(j->width(), MesuresPatience::HauteurJauge);
    return j;
}

TKXbsSkinButton* TKXCustomPatienceSkinnable::CreerBoutonInterruption()
{
    auto* b = new TKXbsSkinButton(this);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(14);
    b->setFont(f);
    b->SetCaption(ChainesStd_RS_Interrompre());
    b->resize(b->width(), MesuresPatience::HauteurBouton);
    // The click just raises a flag. The work must poll GetInterrompu and stop by itself; the form
    // stays until then.
    b->OnClick = [this](QObject*) { Interrompre(); };
    return b;
}

void TKXCustomPatienceSkinnable::InitialiserApparence()
{
    const TJeuxCouleurs gris = JeuCouleursGris();
    TKXCustomArrondi& a = Arrondi();
    a.SetParentRayonCourbure(false);
    a.SetParentCoinsArrondis(false);
    a.SetRayonCourbure(MesuresPatience::Rayon);
    a.SetMAJRegion(true);
    a.SetBordure(true);
    a.SetLargeurBordure(MesuresPatience::LargeurBordure);
    a.CouleurBordure().SetCouleurActive(gris.CouleurFoncee);
    FRayonInitial = MesuresPatience::Rayon;
    setContentsMargins(8, 8, 8, 8);
    // 416 x 96 is a 400 x 80 interior plus the 8-pixel margins on both sides, so the base's
    // resize(400, 80) ends at this size.
    setMinimumSize(416, 96);
    SetCouleur(gris.CouleurClaire);
}

void TKXCustomPatienceSkinnable::SetCouleur(TColor ACouleur)
{
    FCouleur = ACouleur;
    update();
}

void TKXCustomPatienceSkinnable::AppliquerSkin(TKXbsSkinData* ASkinData)
{
    if (ASkinData == nullptr)
        return;
    const TJeuxCouleurs& j = ASkinData->SkinJeuxCouleurs();
    SetCouleur(j.CouleurLight);
    Arrondi().CouleurBordure().SetCouleurActive(j.CouleurFoncee);
    update();
}

void TKXCustomPatienceSkinnable::AppliquerOptions()
{
    TKXMerePatience::AppliquerOptions();
    const uint8_t o = GetOptions();
    FBarreProgression->SetShowProgressText((o & OP_TexteProgression) != 0);
    FBarreProgression->SetShowPercent((o & OP_Pourcentage) != 0);
}

void TKXCustomPatienceSkinnable::Rafraichir()
{
    TValeursProgression& v = Valeurs();
    const TypeValeursBarre b = ValeursBarre(v.ValeurMin(), v.ValeurMax(), v.Valeur());
    // New bounds go in before the value, so that SetValue works against them.
    if (FBarreProgression->Min != b.Min || FBarreProgression->Max != b.Max) {
        FBarreProgression->Min = b.Min;
        FBarreProgression->Max = b.Max;
    }
    FBarreProgression->SetValue(b.Valeur);
    FBarreProgression->SetProgressText(TexteProgression(v.Options(), v.Valeur(), v.ValeurMax()));
    if (isVisible())
        FBarreProgression->repaint();
}

void TKXCustomPatienceSkinnable::Disposer()
{
    // The outline depends on the size, so a layout asks for it again; the next paint passes
    // FRegion to AppliquerArrondis.
    Arrondi().SetMAJRegion(true);
    // Inside the 8-pixel border: Qt gives the window no frame of its own.
    const QMargins m = contentsMargins();
    const QSize client = size().shrunkBy(m);
    // The layout rules count from the interior's corner: 416 x 96 gives them 400 x 80, and their
    // point (0, 0) lands at (8, 8) once translated by the margins.
    const TypeDispositionPatience d = DisposerPatience(Mesures(), client);
    const QPoint o(m.left(), m.top());
    FLogo->setGeometry(d.Logo.translated(o));
    FLabelMessage->setGeometry(d.Message.translated(o));
    FLabelInfoProgression->setGeometry(d.Info.translated(o));
    FJauge->setGeometry(d.Jauge.translated(o));
    FBarreProgression->setGeometry(d.Barre.translated(o));
    FLabelPatientez->setGeometry(d.Patientez.translated(o));
    if (!d.Bouton.isNull())
        FBoutonInterruption->setGeometry(d.Bouton.translated(o));
    // Offscreen ignores the mask; a real screen shows the rounded corners through it.
    QPainterPath contour;
    // Same rectangle and radius as in paintEvent, so the mask cuts along the painted fill.
    contour.addRoundedRect(QRectF(rect()), FRayonInitial, FRayonInitial);
    setMask(QRegion(contour.toFillPolygon().toPolygon()));
    update();
}

void TKXCustomPatienceSkinnable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPainterPath contour;
    contour.addRoundedRect(QRectF(rect()), FRayonInitial, FRayonInitial);
    p.fillPath(contour, VersQColor(FCouleur));
    AppliquerArrondis(true, p, FRegion, rect(), true);
}

// The base receives no skin, and the skin is handed over once the callback is set; given earlier,
// it would arrive with no AppliquerSkin to call and the grey colours would stay.
TKXSkinPatience::TKXSkinPatience(QWidget* AOwner, const QString& AMessage, uint8_t AOptions, TKXbsSkinData* ASkinData)
    : TKXCustomPatienceSkinnable(AOwner, AMessage, AOptions, nullptr)
{
    KXSkinInformations().SetOnInitialiseSkinData([this](TKXbsSkinData* s) { AppliquerSkin(s); });
    if (ASkinData != nullptr)
        SetKXSkinData(ASkinData);
}

Ref<IProgression> CreerFichePatience(const QString& AMessage, uint8_t AOptions, TKXbsSkinData* ASkinData)
{
    // No owner: a Qt parent would delete the form whatever its count, while here the references
    // alone decide.
    return Ref<IProgression>(new TKXSkinPatience(nullptr, AMessage, AOptions, ASkinData));
}

Ref<IProgression> CreerPatience(const QString& AMessage, uint8_t AOptions, bool AAfficher)
{
    TKXbsSkinData* skin = nullptr;
    // Without a skin manager skin stays null and the form keeps its grey colours.
    if (Ref<IGestionSkin> gestion = GestionSkin())
        skin = gestion->GetSkinData(1);
    Ref<IProgression> progression = CreerFichePatience(AMessage, AOptions, skin);
    if (AAfficher)
        progression->Afficher();
    return progression;
}

void ExecuterAvecPatienceSkin(const QString& AMessage, const std::function<void()>& ATraitement)
{
    Ref<IProgression> progression = CreerPatience(AMessage, OP_JaugeInfinie, true);
    // Declared after progression, so destroyed before it, on return as on an exception. Hiding
    // comes before the release: should someone else still hold a reference, the form would
    // otherwise stay up with the windows disabled.
    struct Fin
    {
        Ref<IProgression>& P;
        ~Fin()
        {
            P->Masquer();
            P = nullptr;
        }
    } fin{progression};
    // With an empty function the form just shows and goes.
    if (ATraitement)
        ATraitement();
}

void InstallerExecuterAvecPatienceSkin()
{
    DefinirExecuterAvecPatience(ExecuterAvecPatienceSkin);
}

} // namespace orv
