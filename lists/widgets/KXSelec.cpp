/*
 * Runs a small window in which the user checks rows of a list, and blocks the caller until there
 * is an answer. Executer fills the window's model, Afficher shows the window and waits in a local
 * event loop, and AppliquerEtat, called back by the model, ends that loop once a result is set.
 * The model also asks for the window to be sized around its list, and the outcome is checked
 * against the monitor's work area. A result of 0 in the model means that no answer has been given
 * yet.
 */
#include "lists/widgets/KXSelec.h"

#include "lists/model/Canvas.h"
#include "lists/model/PlacementSelec.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/ReglesFenetres.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>

namespace orv {

namespace {

// The panel is 8 pixels taller than its buttons, which leaves 4 above and 4 below once they are
// centred.
constexpr int cHauteurPanelBoutonsSelec = 31;
constexpr int cLargeurBoutonSelec = 75;
constexpr int cHauteurBoutonSelec = 23;

// Null when there is no skin service; Creer then leaves the window and its controls without skin
// data.
TKXbsSkinData* SkinNumeroUnSelec()
{
    if (Ref<IGestionSkin> gestion = GestionSkin())
        return gestion->GetSkinData(1);
    return nullptr;
}

// Keys typed while an entry field or a list has the focus are theirs, not the search's.
bool ToucheAuControleSelec(QWidget* AFocus)
{
    // The focus is often on an inner part of a control, such as the grid inside the list frame, so
    // its parents are tested too, up to and including the window. No focus at all answers false.
    for (QWidget* w = AFocus; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QPlainTextEdit*>(w) || dynamic_cast<TKXbsSkinPanelEdit*>(w) ||
            dynamic_cast<TCadreListeSelec*>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace

TKXSelec::TKXSelec(const QString& ACaption, const QRect& ARect)
    : TKXSelec(nullptr, ACaption, SkinNumeroUnSelec(), ARect)
{}

TKXSelec::TKXSelec(QWidget* AOwner, const QString& ACaption, TKXbsSkinData* ASkin, const QRect& ARect)
    : TKXSkinFormArrondie(AOwner), FRectAncrage(ARect)
{
    setObjectName(QStringLiteral("KXSelec"));
    // Closing must not delete the window: Afficher still reads the result from its model
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Creer(ASkin);
    SetCaption(ACaption);
    setWindowTitle(ACaption);
    resize(minimumWidth(), height());
}

void TKXSelec::Creer(TKXbsSkinData* ASkin)
{
    if (ASkin != nullptr)
        AppliquerSkin(ASkin);
    FPanelPrincipal = new TKXSkinPanel(Client());
    FPanelPrincipal->setObjectName(QStringLiteral("PanelPrincipal"));
    FTitrePanneau = new QLabel(FPanelPrincipal);
    FTitrePanneau->setAlignment(Qt::AlignCenter);
    FTitrePanneau->hide();
    FPanelBoutons = new TKXSkinPanel(Client());
    FPanelBoutons->setObjectName(QStringLiteral("PanelBoutons"));
    FPanelBoutons->resize(FPanelBoutons->width(), cHauteurPanelBoutonsSelec);
    const auto bouton = [this, ASkin](const char* ANom) {
        auto* b = new TKXbsSkinButton(FPanelBoutons);
        b->setObjectName(QString::fromLatin1(ANom));
        if (ASkin != nullptr)
            b->SetKXSkinData(ASkin);
        b->resize(cLargeurBoutonSelec, cHauteurBoutonSelec);
        return b;
    };
    FBoutonCustom = bouton("BoutonCustom");
    FBoutonFermer = bouton("BoutonFermer");
    FBoutonValider = bouton("BoutonValider");
    // FormCreate: the third button is the screens' to use; it starts hidden and without caption.
    FBoutonFermer->SetCaption(KXSelec_RS_Annuler());
    FBoutonValider->SetCaption(KXSelec_RS_Valider());
    FBoutonCustom->SetCaption(QString());
    FBoutonCustom->hide();
    FBoutonFermer->OnClick = [this](auto*) { FModele.BoutonFermerClick(); };
    FBoutonValider->OnClick = [this](auto*) { FModele.BoutonValiderClick(); };
    InstallerTouchesDialogue(this);

    FCadre = new TCadreListeSelec(FPanelPrincipal, &FModele);
    FCadre->setObjectName(QStringLiteral("ListeSelec"));
    if (ASkin != nullptr)
        FCadre->SetKXSkinData(ASkin);
    // The window's model drives the frame's own list model, so both work on the same rows. The two
    // callbacks below are its only way back to the widgets.
    FModele.UtiliserListe(FCadre->Modele());
    FModele.SurAjuster = [this](int32_t AHauteurPrecedente) { AjusterAutourListe(AHauteurPrecedente); };
    FModele.SurChangement = [this] { AppliquerEtat(); };
    // Computed last, since it adds up the widths the buttons have just been given.
    setMinimumWidth(LargeurMinimaleSelec());
}

TKXSelec::~TKXSelec()
{
    // The callbacks are cleared first, so that detaching the content cannot lay out or update a
    // window being destroyed. The content is detached from the list in both cases, and deleted
    // only when the options of the last run hand it over; otherwise it stays the caller's.
    FModele.SurAjuster = nullptr;
    FModele.SurChangement = nullptr;
    if ((FModele.OptionsFenetre() & cFenetreSelecLibereContenu) != 0)
        delete FCadre->Modele().DetacherContenu();
    else
        FCadre->Modele().DetacherContenu();
}

// With both buttons at 75 pixels this gives 75 + 75 + 6 + 12 = 168, plus the margins.
int TKXSelec::LargeurMinimaleSelec() const
{
    // Both buttons side by side, the panel's margins and the gap between them.
    return FBoutonFermer->width() + FBoutonValider->width() + 6 + 12 + MargesClient().width();
}

// Measured on a made-up 1000 x 1000 window, so the answer does not depend on the present size. If
// the client area came out as 994 x 970, the margins would be 6 x 30.
QSize TKXSelec::MargesClient() const
{
    const QSize reference(1000, 1000);
    const int bande = AvecTitre() ? BarreDeTitre()->height() : 0;
    const QSize client = TailleClienteForme(reference, BorderWidth(), AvecTitre(), bande);
    return reference - client;
}

void TKXSelec::SetTitrePanneau(const QString& ATitre)
{
    FTitrePanneau->setText(ATitre);
    FTitrePanneau->setVisible(!ATitre.isEmpty());
    FModele.PanneauAvecTitre = !ATitre.isEmpty();
    // The list hides only when it has no rows and there is a caption to show in its place. The
    // flag is kept in the model as well, because AjusterAutourListe applies it again after each
    // refit.
    FCadre->setVisible(FModele.ListeVisible = FCadre->Modele().NombreLignes() > 0 || !FModele.PanneauAvecTitre);
}

void TKXSelec::Executer(TContenuSelecStrings* AContenu, int32_t ANbLignes, const TypeLignesSelec& ACoches,
                        int32_t& AResultat, uint8_t AOptionsFenetre, TypeOptionsListeSelec AOptionsListe,
                        TypeLignesSelec& ASelection)
{
    const int largeurClient = width() - MargesClient().width();
    // The margins come off a second time here, with 6 pixels for the panel's sides: a 300 pixel
    // window with margins of 6 has a client width of 294 and offers the list 282.
    const int largeurListe = largeurClient - (width() - largeurClient + 6);
    FModele.Preparer(AContenu, ANbLignes, ACoches, AOptionsFenetre, AOptionsListe, largeurListe);
    FBoutonValider->SetDefault(true);
    SetResizeable((FModele.OptionsFenetre() & cFenetreSelecRedimensionnable) != 0);
    AResultat = Afficher();
    ASelection = AResultat == cResultatAnnule ? TypeLignesSelec{} : FModele.Selection();
}

// For callers that do not need the result. They cannot tell a cancel from an answer with no row
// checked, as both leave ASelection empty.
void TKXSelec::Executer(TContenuSelecStrings* AContenu, int32_t ANbLignes, const TypeLignesSelec& ACoches,
                        uint8_t AOptionsFenetre, TypeOptionsListeSelec AOptionsListe, TypeLignesSelec& ASelection)
{
    int32_t resultat = 0;
    Executer(AContenu, ANbLignes, ACoches, resultat, AOptionsFenetre, AOptionsListe, ASelection);
}

int32_t TKXSelec::Afficher()
{
    FModele.Rouvrir();
    // Flags and modality are set before show(): changing a window flag hides a visible window, and
    // a new modality only takes effect at the next showing.
    if (Modale()) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        setWindowModality(Qt::ApplicationModal);
    } else {
        setWindowModality(Qt::NonModal);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    show();
    raise();
    activateWindow();
    QEventLoop boucle;
    // Set only after the window is shown. A result given during show() finds no loop to quit,
    // which is why the loop is entered only while the result is still 0.
    FBoucle = &boucle;
    // Events handled in the loop may delete this window. The guard tells, and no member may be
    // touched after that.
    QPointer<TKXSelec> garde(this);
    // The application's quit ends every loop of the thread, this one too: the answer is then an
    // abort, whatever the user had checked.
    if (FModele.Resultat() == 0)
        boucle.exec();
    if (!garde)
        return cResultatAbandon;
    // Cleared before hide(), so that hideEvent does not take this hiding for a cancel when the
    // application's quit left the result at 0. A modal window is still visible at this point, as
    // AppliquerEtat hides only the others.
    FBoucle = nullptr;
    const int32_t resultat = FModele.Resultat();
    if (isVisible())
        hide();
    return resultat == 0 ? cResultatAbandon : resultat;
}

void TKXSelec::Fermer(int32_t AResultat)
{
    FModele.Fermer(AResultat);
}

void TKXSelec::AppliquerEtat()
{
    FBoutonValider->setEnabled(FModele.ValiderActif);
    FBoutonFermer->setEnabled(FModele.FermerActif);
    FBoutonCustom->setEnabled(FModele.CustomActif);
    FBoutonValider->setVisible(FModele.ValiderVisible);
    FBoutonFermer->SetCaption(FModele.LibelleFermer);
    // Quitting the loop is what lets Afficher return. Outside Afficher the pointer is null and
    // there is nothing to quit.
    if (FModele.Resultat() != 0) {
        if (FBoucle)
            FBoucle->quit();
        if (!Modale() && isVisible())
            hide();
    }
}

void TKXSelec::DisposerPanneaux()
{
    const QSize client = size() - MargesClient();
    const int hb = FPanelBoutons->height();
    const int largeur = std::max(client.width() - 6, 0);
    // The 9 pixels are three gaps of 3: above, between and below the panels. In a client area of
    // 200 x 300 with a button panel of 31, the main panel is 194 x 260 and ends at 263, and the
    // buttons start at 266.
    FPanelPrincipal->setGeometry(3, 3, largeur, std::max(client.height() - hb - 9, 0));
    FPanelBoutons->setGeometry(3, client.height() - hb - 3, largeur, hb);
    FTitrePanneau->setGeometry(0, 0, FPanelPrincipal->width(), FPanelPrincipal->height());
    // "Valider" on the right, the other buttons packed to its left.
    int x = largeur - 3;
    // In a panel 194 wide, x starts at 191: "Valider" goes to 116 and the next 75 pixel button to
    // 35. A hidden button takes neither room nor gap. isHidden() is used because isVisible() is
    // false for every child until the window itself is shown.
    for (TKXbsSkinButton* b : {FBoutonValider, FBoutonFermer, FBoutonCustom}) {
        if (b->isHidden() && b != FBoutonValider)
            continue;
        if (b == FBoutonValider && !FModele.ValiderVisible)
            continue;
        x -= b->width();
        b->move(x, (hb - b->height()) / 2);
        x -= 6;
    }
    // During a refit AjusterAutourListe sets the list's size itself, and the resize event that
    // comes through here must not overwrite it.
    if (!FAjustement)
        FCadre->setGeometry(0, 0, FPanelPrincipal->width(), FPanelPrincipal->height());
}

void TKXSelec::resizeEvent(QResizeEvent* AEvent)
{
    TKXSkinFormArrondie::resizeEvent(AEvent);
    DisposerPanneaux();
}

// With margins of 6 x 30, a list of 250 x 200 makes a window of 262 x 270. A list 100 wide would
// need only 112, less than the minimum of 174, so the window takes 174 and the list is widened to
// 162.
void TKXSelec::AjusterAutourListe(int32_t AHauteurPrecedente)
{
    const QSize liste = FModele.TailleListe;
    const QSize marges = MargesClient();
    FAjustement = true;
    FCadre->setGeometry(0, 0, liste.width(), liste.height());
    const int largeurDemandee = liste.width() + 6;
    const int hauteurClient = liste.height() + FPanelBoutons->height() + 9;
    const int largeur = std::max(largeurDemandee + marges.width(), minimumWidth());
    resize(largeur, hauteurClient + marges.height());
    const int largeurClient = largeur - marges.width();
    if (largeurClient > largeurDemandee) {
        // The buttons made the window wider than the list: the list takes the width.
        FCadre->Modele().RepartirLargeurs(largeurClient - 6, false, 0);
        FCadre->setGeometry(0, 0, largeurClient - 6, liste.height());
    }
    FAjustement = false;
    DisposerPanneaux();
    FCadre->setGeometry(0, 0, FPanelPrincipal->width(), FPanelPrincipal->height());
    FCadre->setVisible(FModele.ListeVisible);
    // Done last, once the window has its final height. The value received from the model serves as
    // the least height the list may be cut down to.
    VerifierHauteurEcran(AHauteurPrecedente);
}

QRect TKXSelec::ZoneTravail() const
{
    QScreen* ecran = nullptr;
    if (!FRectAncrage.isEmpty()) {
        // The anchor's far corner chooses the monitor, then its near corner if the first lies on
        // no screen. Without an anchor on a screen, the window's own monitor is used, then the
        // primary one; an empty rectangle means none was found.
        ecran = QGuiApplication::screenAt(QPoint(Droite(FRectAncrage), Bas(FRectAncrage)));
        if (ecran == nullptr)
            ecran = QGuiApplication::screenAt(FRectAncrage.topLeft());
    }
    if (ecran == nullptr)
        ecran = screen();
    if (ecran == nullptr)
        ecran = QGuiApplication::primaryScreen();
    return ecran != nullptr ? ecran->availableGeometry() : QRect();
}

// Brings a window that passes the bottom of the work area back in, first by shortening the list,
// then by moving the window. Shortening is left out on the first check that gets past the early
// returns, as FHauteurAjustee is set only at its end. With 60 pixels too many, a list of 300 goes
// down to 240 if the minimum is 200; with a minimum of 250 the window moves instead.
void TKXSelec::VerifierHauteurEcran(int32_t AHauteurMinimaleListe)
{
    if (FVerificationHauteur || FPanelPrincipal->parentWidget() == nullptr)
        return;
    const QRect zone = ZoneTravail();
    if (zone.isEmpty())
        return;
    const int depassement = Bas(geometry()) - Bas(zone);
    if (depassement > 0) {
        bool tient = false;
        if (FHauteurAjustee && FCadre->height() - depassement >= AHauteurMinimaleListe) {
            // The list gives up the rows that pass the screen; its refit comes back here, which
            // the guard leaves to this call.
            FVerificationHauteur = true;
            FCadre->Modele().AjusterTaille(FCadre->height() - depassement, false);
            FVerificationHauteur = false;
            tient = Bas(geometry()) <= Bas(zone);
        }
        if (!tient && FRectAncrage.isEmpty()) {
            // A one-pixel anchor, left of the window and above it by the excess plus 6, lets
            // Placer do the move. An anchor still pending is not replaced, since showEvent will
            // place the window by it.
            FRectAncrage = QRect(x() - 6, y() - depassement - 6, 1, 1);
            Placer();
        }
    }
    FHauteurAjustee = true;
}

void TKXSelec::Placer()
{
    if (FRectAncrage.isEmpty())
        return;
    // Read while the anchor is still set, because ZoneTravail picks the monitor from it.
    const QRect zone = ZoneTravail();
    const QRect place = PlacerFenetreSelec(FRectAncrage, geometry(), zone);
    FRectAncrage = QRect();
    setGeometry(place);
    // A shown window hears of its new size from the system later: the panels take it now.
    DisposerPanneaux();
}

void TKXSelec::showEvent(QShowEvent* AEvent)
{
    TKXSkinFormArrondie::showEvent(AEvent);
    // Activation from an earlier showing must not count, or the first activation change could
    // close the window before the user reaches it.
    FAEteActive = false;
    setMinimumWidth(LargeurMinimaleSelec());
    FModele.Montrer();
    // The state comes before the layout, which gives no room to hidden buttons.
    AppliquerEtat();
    DisposerPanneaux();
    if (FRectAncrage.isEmpty() && !FPlacementInitial) {
        // No control to open from: over the middle of the window it was asked from.
        QRect cadre = ZoneTravail();
        if (QWidget* proprietaire = FenetreProprietaire(this))
            cadre = proprietaire->frameGeometry();
        move(cadre.center() - QPoint(width() / 2, height() / 2));
    }
    // Centring happens on the first showing only; a window shown again without an anchor stays
    // where it was.
    FPlacementInitial = true;
    Placer();
}

void TKXSelec::hideEvent(QHideEvent* AEvent)
{
    TKXSkinFormArrondie::hideEvent(AEvent);
    // Hidden by anything but its own result (a click elsewhere, the system): a cancel.
    if (FBoucle && FModele.Resultat() == 0)
        FModele.Fermer(0);
}

void TKXSelec::closeEvent(QCloseEvent* AEvent)
{
    TKXSkinFormArrondie::closeEvent(AEvent);
    // A close refused by the base class leaves the window waiting, and a result already given is
    // not replaced.
    if (AEvent->isAccepted() && FModele.Resultat() == 0)
        FModele.Fermer(0);
}

void TKXSelec::changeEvent(QEvent* AEvent)
{
    TKXSkinFormArrondie::changeEvent(AEvent);
    if (AEvent->type() != QEvent::ActivationChange)
        return;
    // Only a window that has been active closes when it loses activation, since a change may
    // arrive before it first gets it. Modal windows stay, and so does one that Afficher is not
    // waiting on.
    if (isActiveWindow())
        FAEteActive = true;
    else if (FAEteActive && isVisible() && !Modale() && FBoucle)
        close();
}

void TKXSelec::keyPressEvent(QKeyEvent* AEvent)
{
    const QString texte = AEvent->text();
    // One printable character: "a" (0x61) is passed to the list, while Enter (0x0D) and Escape
    // (0x1B) go to the base class.
    const bool caractere = texte.size() == 1 && texte[0].unicode() >= 0x20 && texte[0].unicode() != 0x7F;
    if (!FEnvoiTouche && caractere && !ToucheAuControleSelec(QApplication::focusWidget())) {
        // A letter typed on a button searches the list, as if typed in it.
        FEnvoiTouche = true;
        QKeyEvent copie(AEvent->type(), AEvent->key(), AEvent->modifiers(), texte, AEvent->isAutoRepeat());
        QCoreApplication::sendEvent(&FCadre->Grille(), &copie);
        FEnvoiTouche = false;
        AEvent->accept();
        return;
    }
    TKXSkinFormArrondie::keyPressEvent(AEvent);
}

void TKXSelec::wheelEvent(QWheelEvent* AEvent)
{
    // The wheel turned anywhere on the window scrolls the list.
    // A scroll area hears the wheel through its viewport only.
    QCoreApplication::sendEvent(FCadre->Grille().viewport(), AEvent);
}

} // namespace orv
