/*
 * Runs a title band made of child widgets: a caption label, an optional picture and flat buttons.
 * Changes to the caption, picture or buttons end in Reorganiser, which collects the visible
 * buttons, asks ReorganiserTitre for the rectangles, applies them and resizes the band if its
 * height must change. Clicks pass through Clic to the matching public callback. An owner feeds
 * mouse positions to SuivreSurvol, which drives the enter and leave events and the two balloon
 * timers. The skinned classes replace pictures, colours and fonts once skin data is there, then
 * lay out again.
 */
#include "skin/widgets/KXPanelTitre.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/UtilitairesCouleur.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXUtilitairesAffichage.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace orv {

// ---- The caption ---------------------------------------------------------------------------

TEllipsisLabel::TEllipsisLabel(QWidget* AParent) : QWidget(AParent)
{
    // The label fills no background, so the band's colour or gradient stays visible behind the
    // text.
    setAttribute(Qt::WA_TranslucentBackground);
}

// Only repaints. The band's own SetCaption also lays out again, since the text decides the label's
// size and the band's height.
void TEllipsisLabel::SetCaption(const QString& ACaption)
{
    FCaption = ACaption;
    update();
}

void TEllipsisLabel::SetRetourALaLigne(bool AValue)
{
    FRetour = AValue;
    update();
}

int TEllipsisLabel::LargeurNaturelle() const
{
    return fontMetrics().horizontalAdvance(FCaption);
}

// With wrapping off, or no width to wrap in, the answer is the height of one line. Otherwise the
// text is measured in a box so tall that only the width limits it.
int TEllipsisLabel::HauteurEnveloppee(int ALargeur) const
{
    if (!FRetour || ALargeur <= 0)
        return fontMetrics().height();
    return fontMetrics().boundingRect(QRect(0, 0, ALargeur, 100000), Qt::TextWordWrap, FCaption).height();
}

void TEllipsisLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm = fontMetrics();
    // The lines that fit are drawn whole; the last one ends with an ellipsis when text remains.
    QStringList lignes;
    if (FRetour) {
        QString reste = FCaption;
        // At least one line is drawn, however low the label: a height of 30 with 14-pixel lines
        // gives 2, and a height of 10 still gives 1.
        const int maxLignes = std::max(1, height() / std::max(fm.height(), 1));
        while (!reste.isEmpty() && lignes.size() < maxLignes) {
            int n = reste.size();
            // Starts from all the remaining text and backs up to the previous space until the
            // piece fits: "Bonjour tout", if too wide, goes from 12 characters to 7. A single word
            // that is too wide loses one character at a time. The count stops at 1, so each line
            // consumes something and the outer loop ends.
            while (n > 1 && fm.horizontalAdvance(reste.left(n)) > width()) {
                const int espace = reste.lastIndexOf(' ', n - 1);
                n = espace > 0 ? espace : n - 1;
            }
            // On the last line allowed, the whole remainder is elided, not just the piece that
            // fits, so the ellipsis shows that text is missing.
            if (lignes.size() == maxLignes - 1 && n < reste.size()) {
                lignes << fm.elidedText(reste, Qt::ElideRight, width());
                reste.clear();
                break;
            }
            lignes << reste.left(n);
            // Trimming drops the space at the break, so the next line starts on a word.
            reste = reste.mid(n).trimmed();
        }
    } else
        lignes << fm.elidedText(FCaption, Qt::ElideRight, width());
    int y = 0;
    for (const QString& l : lignes) {
        p.drawText(QRect(0, y, width(), fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, l);
        y += fm.height();
    }
}

// A click counts on release, and only if the left button is let go inside the label; dragging out
// cancels it.
void TEllipsisLabel::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnClick)
        OnClick();
}

void TEllipsisLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDblClick)
        OnDblClick();
}

// ---- The band ------------------------------------------------------------------------------

namespace {
// One row per button: which one it is, the name of its picture, and its group. The table's order
// is also the layout order, so moving a row moves the button on the band.
struct TDescriptionBouton
{
    TBoutonTitre Bouton;
    const char* Image;
    // Zero makes a plain push button. Another value makes it a toggle in that group, which may
    // also have no button down.
    int Groupe;
};
// Right to left: the order the buttons take from the band's right edge.
constexpr TDescriptionBouton GBoutons[] = {
    {TBoutonTitre::Fermer, "CroixPourFermetureFenetre", 0},
    {TBoutonTitre::PleinEcran, "PleinEcranPourBandeauTitre", 5},
    {TBoutonTitre::Maximiser, "FenetreTailleMaximiser", 0},
    {TBoutonTitre::Restaurer, "FenetreTaillePersonnalisee", 0},
    {TBoutonTitre::Configuration, "OutilsPourBandeauTitre", 0},
    {TBoutonTitre::Aide, "MonsieurFiche", 0},
    {TBoutonTitre::Punaise, "PunaisePourBandeauTitre", 1},
    {TBoutonTitre::Contact, "ContactPourBandeauTitre", 3},
    {TBoutonTitre::Photo, "PhotoPourBandeauTitre", 2},
    {TBoutonTitre::Assistant, "AssistantSaisieAppreciation", 4},
    {TBoutonTitre::BasculeCours, "", 1},
};
// Every enumerator has a row, so the final return serves only a value added to the enumeration
// without one; it would get the close button's row.
const TDescriptionBouton& Description(TBoutonTitre ABouton)
{
    for (const TDescriptionBouton& d : GBoutons)
        if (d.Bouton == ABouton)
            return d;
    return GBoutons[0];
}

// The maximise and restore pictures have no drawing of ours yet under their names: a frame
// drawn here stands in, in the six states' strip the flat button cuts.
QImage ImageFenetre(bool AMaximiser)
{
    // Six frames of 18 pixels side by side, so frame i starts at x = 18 * i. Frame 1 is grey, the
    // other five white.
    QImage strip(6 * 18, 18, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(i == 1 ? QColor(0xB3, 0xB3, 0xB3) : QColor(Qt::white), 1));
        const int x = i * 18;
        if (AMaximiser) {
            p.drawRect(x + 4, 4, 9, 9);
            p.drawLine(x + 4, 5, x + 13, 5);
        } else {
            p.drawRect(x + 3, 7, 7, 7);
            p.drawRect(x + 7, 3, 7, 7);
        }
    }
    return strip;
}
} // namespace

TKXCustomPanelTitre::TKXCustomPanelTitre(QWidget* AParent) : QWidget(AParent), FLibelle(new TEllipsisLabel(this))
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    f.setBold(true);
    setFont(f);
    // The member already holds its default colour, but the label paints from its own palette,
    // which gets the colour only through this call.
    SetCouleurPolice(FCouleurPolice);
    // The label's handler takes double clicks made on the text, so they are passed on; otherwise
    // only the bare band would react.
    FLibelle->OnDblClick = [this] {
        if (OnDblClick)
            OnDblClick();
    };
    resize(200, MesuresTitre::HauteurMinimale);
    // Both timers fire once per start: the balloon appears after half a second of hovering and
    // goes 2.5 seconds later.
    FTimerAffichage.setSingleShot(true);
    FTimerAffichage.setInterval(500);
    FTimerMasquage.setSingleShot(true);
    FTimerMasquage.setInterval(2500);
    QObject::connect(&FTimerAffichage, &QTimer::timeout, this, [this] { AfficherBulle(); });
    QObject::connect(&FTimerMasquage, &QTimer::timeout, this, [this] { CacherBulle(); });
    setMouseTracking(true);
}

// The balloon is created without a parent, so the band has to ask for its deletion itself.
TKXCustomPanelTitre::~TKXCustomPanelTitre()
{
    CacherBulle();
}

// Picks the picture for a button by name: the two window-size names are drawn by code, the others
// come from the resources. It is virtual so that a skinned band can look in its skin first.
QImage TKXCustomPanelTitre::ImageBouton(const QString& ANom) const
{
    if (ANom == QLatin1String("FenetreTailleMaximiser"))
        return ImageFenetre(true);
    if (ANom == QLatin1String("FenetreTaillePersonnalisee"))
        return ImageFenetre(false);
    return DessinerImageRessource(ANom);
}

// Maximise and restore exist as a pair, and asking for either one acts on both. Asking for a state
// the band is already in creates and frees nothing, but still lays out again. Pointers got earlier
// from BoutonTitre are no longer valid once the button is switched off.
void TKXCustomPanelTitre::SetBouton(TBoutonTitre ABouton, bool AValue)
{
    if (ABouton == TBoutonTitre::Restaurer)
        ABouton = TBoutonTitre::Maximiser;
    const bool present = FBoutons.count(ABouton) != 0;
    if (AValue && !present) {
        auto creer = [this](TBoutonTitre b) {
            const TDescriptionBouton& d = Description(b);
            auto* bouton = new TKXFlatBoutonImage(this);
            bouton->resize(18, 18);
            if (d.Groupe != 0) {
                bouton->SetGroupIndex(d.Groupe);
                bouton->SetAllowAllUp(true);
            }
            if (*d.Image != 0)
                bouton->SetImage(ImageBouton(QString::fromLatin1(d.Image)), true);
            bouton->OnClick = [this, b](QObject*) { Clic(b); };
            bouton->setMouseTracking(true);
            // A new child starts hidden, and BoutonsDansLOrdre skips hidden buttons, so without
            // this the button would get no place in the layout.
            bouton->show();
            FBoutons[b] = bouton;
            return bouton;
        };
        creer(ABouton);
        if (ABouton == TBoutonTitre::Maximiser) {
            creer(TBoutonTitre::Restaurer);
            // Both buttons of the pair have just been shown; this hides the restore one so that
            // they don't both claim the slot.
            AfficherMaximiser(true);
        }
        // The hint may have been set before the button existed, so the remembered text is applied
        // now.
        if (ABouton == TBoutonTitre::Aide)
            SetHintBoutonAide(FHintBoutonAide);
        // The button is down when the flag is false, the same inverse relation that
        // SetAfficherCoursSelection keeps.
        if (ABouton == TBoutonTitre::BasculeCours)
            FBoutons[ABouton]->SetEnfonce(!FAfficherCoursSelection);
    } else if (!AValue && present) {
        delete FBoutons[ABouton];
        FBoutons.erase(ABouton);
        if (ABouton == TBoutonTitre::Maximiser) {
            delete FBoutons[TBoutonTitre::Restaurer];
            FBoutons.erase(TBoutonTitre::Restaurer);
        }
    }
    Reorganiser();
}

bool TKXCustomPanelTitre::Bouton(TBoutonTitre ABouton) const
{
    if (ABouton == TBoutonTitre::Maximiser || ABouton == TBoutonTitre::Restaurer)
        return FBoutons.count(TBoutonTitre::Maximiser) != 0 && FBoutons.count(TBoutonTitre::Restaurer) != 0;
    return FBoutons.count(ABouton) != 0;
}

TKXFlatBoutonImage* TKXCustomPanelTitre::BoutonTitre(TBoutonTitre ABouton) const
{
    auto i = FBoutons.find(ABouton);
    return i == FBoutons.end() ? nullptr : i->second;
}

// Swaps which of the pair is visible, then lays out again because BoutonsDansLOrdre chooses by
// visibility. With no pair present only the layout runs.
void TKXCustomPanelTitre::AfficherMaximiser(bool AMaximiser)
{
    if (auto* m = BoutonTitre(TBoutonTitre::Maximiser))
        m->setVisible(AMaximiser);
    if (auto* r = BoutonTitre(TBoutonTitre::Restaurer))
        r->setVisible(!AMaximiser);
    Reorganiser();
}

// Sets the state from code without calling OnBasculeCoursClick, which is fired only by a click.
void TKXCustomPanelTitre::SetAfficherCoursSelection(bool AValue)
{
    FAfficherCoursSelection = AValue;
    if (auto* b = BoutonTitre(TBoutonTitre::BasculeCours))
        b->SetEnfonce(!AValue);
    Reorganiser();
}

void TKXCustomPanelTitre::SetCaption(const QString& ACaption)
{
    FLibelle->SetCaption(ACaption);
    Reorganiser();
}

// Replaces the band's picture, and a null image removes it. A picture of any size is scaled to 18
// x 18 and repeated in all six frames, so the flat button looks the same in every state.
void TKXCustomPanelTitre::SetImage(const QImage& AImage)
{
    FImageSource = AImage;
    delete FImage;
    FImage = nullptr;
    if (!AImage.isNull()) {
        auto* image = new TKXFlatBoutonImage(this);
        // A single picture: the same frame in every state, never a button.
        QImage strip(6 * 18, 18, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        for (int i = 0; i < 6; ++i)
            p.drawImage(QRect(i * 18, 0, 18, 18), AImage);
        // The painter is released before the strip is handed over, so the image is no longer being
        // drawn on when it is passed along.
        p.end();
        image->SetImage(strip, true);
        // Mouse events go through the picture to the band beneath, so a double click on it still
        // counts as one on the band.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->resize(18, 18);
        image->show();
        FImage = image;
    }
    Reorganiser();
}

void TKXCustomPanelTitre::SetVertAutoSize(bool AValue)
{
    FVertAutoSize = AValue;
    Reorganiser();
}

void TKXCustomPanelTitre::SetVerticalAlignment(TAlignementVertical AValue)
{
    FAlignement = AValue;
    Reorganiser();
}

void TKXCustomPanelTitre::SetDegrade(bool AValue)
{
    FDegrade = AValue;
    update();
}

void TKXCustomPanelTitre::SetCouleursDegrade(TColor ADebut, TColor AFin)
{
    FCouleurDebut = ADebut;
    FCouleurFin = AFin;
    update();
}

void TKXCustomPanelTitre::SetColor(TColor AValue)
{
    FColor = AValue;
    update();
}

// The label draws with its palette's WindowText colour, so that entry is what really changes the
// text; the member only answers CouleurPolice.
void TKXCustomPanelTitre::SetCouleurPolice(TColor AValue)
{
    FCouleurPolice = AValue;
    QPalette p = FLibelle->palette();
    p.setColor(QPalette::WindowText, VersQColor(AValue));
    FLibelle->setPalette(p);
}

void TKXCustomPanelTitre::SetHintBoutonAide(const QString& AHint)
{
    FHintBoutonAide = AHint;
    if (auto* b = BoutonTitre(TBoutonTitre::Aide))
        b->setToolTip(AHint);
}

// Adds a named button, owned by the band, and returns it so that the caller can give it a picture
// and a click. A position below zero or past the end appends: with 2 buttons present, 5 becomes 2.
// Names are not checked for duplicates, and lookup finds the first match.
TKXFlatBoutonImage* TKXCustomPanelTitre::AjouterBoutonPerso(int APosition, const QString& ANom)
{
    auto* bouton = new TKXFlatBoutonImage(this);
    bouton->resize(18, 18);
    bouton->setMouseTracking(true);
    bouton->show();
    if (APosition < 0 || APosition > int(FBoutonsPerso.size()))
        APosition = int(FBoutonsPerso.size());
    FBoutonsPerso.insert(FBoutonsPerso.begin() + APosition, {ANom, bouton});
    Reorganiser();
    return bouton;
}

void TKXCustomPanelTitre::SupprimerBoutonPerso(const QString& ANom)
{
    for (auto i = FBoutonsPerso.begin(); i != FBoutonsPerso.end(); ++i)
        if (i->first == ANom) {
            delete i->second;
            FBoutonsPerso.erase(i);
            Reorganiser();
            // Erasing invalidates the iterator, so the search stops here; with duplicate names
            // only the first button goes.
            return;
        }
}

TKXFlatBoutonImage* TKXCustomPanelTitre::GetBoutonPerso(const QString& ANom) const
{
    for (const auto& [nom, bouton] : FBoutonsPerso)
        if (nom == ANom)
            return bouton;
    return nullptr;
}

// Lists the visible buttons from the right edge leftwards: the standard ones in table order, then
// the custom ones in insertion order. Reorganiser matches rectangles to buttons by index in this
// list.
std::vector<TKXFlatBoutonImage*> TKXCustomPanelTitre::BoutonsDansLOrdre() const
{
    std::vector<TKXFlatBoutonImage*> boutons;
    for (const TDescriptionBouton& d : GBoutons) {
        // The restore button takes the maximise button's place; one of the two shows.
        if (d.Bouton == TBoutonTitre::Restaurer)
            continue;
        TKXFlatBoutonImage* b = BoutonTitre(d.Bouton);
        // A hidden maximise button means the restore one is showing, so it is taken at this point
        // and keeps the same place in the row.
        if (d.Bouton == TBoutonTitre::Maximiser && b != nullptr && b->isHidden())
            b = BoutonTitre(TBoutonTitre::Restaurer);
        if (b != nullptr && !b->isHidden())
            boutons.push_back(b);
    }
    for (const auto& perso : FBoutonsPerso)
        if (!perso.second->isHidden())
            boutons.push_back(perso.second);
    return boutons;
}

// Gathers sizes and options, lets ReorganiserTitre compute the rectangles, then applies them. The
// flag blocks re-entry: changing the height below triggers resizeEvent, which calls this method
// again and would otherwise start a nested layout.
void TKXCustomPanelTitre::Reorganiser()
{
    if (FDansReorganiser)
        return;
    FDansReorganiser = true;
    const std::vector<TKXFlatBoutonImage*> boutons = BoutonsDansLOrdre();
    TEntreeTitre e;
    e.Largeur = width();
    e.Hauteur = height();
    e.NombreBoutons = int(boutons.size());
    e.AvecImage = FImage != nullptr;
    e.VertAutoSize = FVertAutoSize;
    e.Alignement = FAlignement;
    e.LargeurTexte = FLibelle->LargeurNaturelle();
    e.HauteurLigne = FLibelle->fontMetrics().height();
    // Passed as a function because the width left for the caption is known only during the
    // computation, once buttons and picture have their room.
    e.HauteurEnveloppee = [this](int l) { return FLibelle->HauteurEnveloppee(l); };
    const TDispositionTitre d = ReorganiserTitre(e);
    for (size_t i = 0; i < boutons.size(); ++i)
        boutons[i]->setGeometry(d.Boutons[i].VersQRect());
    if (FImage != nullptr && d.Image)
        FImage->setGeometry(d.Image->VersQRect());
    FLibelle->SetRetourALaLigne(d.RetourALaLigne);
    FLibelle->setGeometry(d.Libelle.VersQRect());
    const int ancienne = height();
    if (d.Hauteur != ancienne) {
        resize(width(), d.Hauteur);
        // The owner is told after the resize, with both heights, so it can shift what lies below.
        // The flag is still set here, so a Reorganiser call made from the handler returns at once.
        if (SurHauteurChange)
            SurHauteurChange(this, ancienne, d.Hauteur);
    }
    FDansReorganiser = false;
}

void TKXCustomPanelTitre::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    // A new width can change how the caption wraps, and with it the band's height.
    Reorganiser();
}

void TKXCustomPanelTitre::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (FDegrade)
        TKXDessinerObjet::DrawGradient(p, rect(), true, {FCouleurDebut, FCouleurFin});
    else
        p.fillRect(rect(), VersQColor(FColor));
}

void TKXCustomPanelTitre::mouseDoubleClickEvent(QMouseEvent*)
{
    if (OnDblClick)
        OnDblClick();
}

// Turns a button into its public callback through a pointer, so the test for an unset callback is
// written once for all of them.
void TKXCustomPanelTitre::Clic(TBoutonTitre ABouton)
{
    std::function<void()>* evenement = nullptr;
    switch (ABouton) {
    case TBoutonTitre::PleinEcran: evenement = &OnPleinEcranClick; break;
    case TBoutonTitre::Maximiser:
    case TBoutonTitre::Restaurer: evenement = &OnMaximiserClick; break;
    case TBoutonTitre::Configuration: evenement = &OnConfigurationClick; break;
    case TBoutonTitre::Aide: evenement = &OnAideClick; break;
    case TBoutonTitre::Contact: evenement = &OnContactClick; break;
    case TBoutonTitre::Photo: evenement = &OnPhotoClick; break;
    case TBoutonTitre::Punaise: evenement = &OnPunaiseClick; break;
    case TBoutonTitre::Assistant: evenement = &OnAssistantClick; break;
    case TBoutonTitre::Fermer: evenement = &OnFermerClick; break;
    case TBoutonTitre::BasculeCours:
        // Flipped before the callback runs, so the handler reads the new state from
        // AfficherCoursSelection.
        FAfficherCoursSelection = !FAfficherCoursSelection;
        evenement = &OnBasculeCoursClick;
        break;
    }
    if (evenement != nullptr && *evenement)
        (*evenement)();
}

// Takes a position in the band's coordinates and moves the hover to the child found there. The
// caption and disabled children count as bare band. Staying on the same child returns false; going
// from bare band to a button, or from a button to bare band, returns true. A hovered button that
// is deleted clears the QPointer, so no event is sent to it.
bool TKXCustomPanelTitre::SuivreSurvol(int AX, int AY)
{
    QWidget* c = childAt(AX, AY);
    if (c != nullptr && (!c->isEnabled() || c == FLibelle))
        c = nullptr;
    if (c == FSurvole)
        return false;
    bool etaitBouton = false;
    if (FSurvole) {
        // The owner is the one receiving the mouse, so the child is sent the leave event by hand
        // to drop its hover look; the enter event below is its counterpart.
        QEvent sortie(QEvent::Leave);
        QApplication::sendEvent(FSurvole, &sortie);
        FTimerAffichage.stop();
        FTimerMasquage.stop();
        CacherBulle();
        etaitBouton = dynamic_cast<TKXFlatBoutonImage*>(FSurvole.data()) != nullptr;
    }
    FSurvole = c;
    if (c == nullptr)
        return etaitBouton;
    QEnterEvent entree{QPointF(), QPointF(), QPointF()};
    QApplication::sendEvent(c, &entree);
    FTimerAffichage.start();
    return etaitBouton || dynamic_cast<TKXFlatBoutonImage*>(c) != nullptr;
}

// Shows the hint of the hovered child, and does nothing if there is none, if it is not visible or
// if its tooltip is empty. The show timer is stopped first because a direct call may come while it
// is still running.
void TKXCustomPanelTitre::AfficherBulle()
{
    FTimerAffichage.stop();
    QWidget* c = FSurvole;
    if (c == nullptr || !c->isVisible() || c->toolTip().isEmpty())
        return;
    CacherBulle();
    // Must come after CacherBulle, which stops this same timer; the other way round, the new
    // balloon would never be timed out.
    FTimerMasquage.start();
    auto* bulle = new TKXHintBulle;
    // A balloon that closes by itself is freed, and the QPointer to it then becomes null.
    bulle->setAttribute(Qt::WA_DeleteOnClose);
    bulle->Activer(c->toolTip(), QCursor::pos(), 250, c);
    FBulle = bulle;
}

void TKXCustomPanelTitre::CacherBulle()
{
    FTimerMasquage.stop();
    // Deletion waits for the event loop, so a balloon still handling an event is not destroyed
    // under it. The pointer is cleared at once, leaving Bulle null meanwhile.
    if (FBulle)
        FBulle->deleteLater();
    FBulle.clear();
}

// ---- Skinned bands -------------------------------------------------------------------------

TKXSkinCustomPanelTitre::TKXSkinCustomPanelTitre(QWidget* AParent)
    : TKXCustomPanelTitre(AParent), TAvecSkinInformations(this)
{
    // The callback calls the virtual AppliquerSkin, so a derived band's colours and fonts are
    // applied as well as the pictures.
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkinData) { AppliquerSkin(ASkinData); });
}

// The skin's picture wins; a missing skin or a null picture falls back to the built-in one.
QImage TKXSkinCustomPanelTitre::ImageBouton(const QString& ANom) const
{
    if (const TKXbsSkinData* skin = GetKXSkinData()) {
        const QImage image = skin->GetPngParNom(ANom);
        if (!image.isNull())
            return image;
    }
    return TKXCustomPanelTitre::ImageBouton(ANom);
}

// Reloads the pictures of the listed buttons that exist. Maximise, restore and the course toggle
// are not listed and keep what they were given at creation.
void TKXSkinCustomPanelTitre::AppliquerSkin(TKXbsSkinData*)
{
    for (TBoutonTitre b :
         {TBoutonTitre::Aide, TBoutonTitre::Fermer, TBoutonTitre::Configuration, TBoutonTitre::PleinEcran,
          TBoutonTitre::Contact, TBoutonTitre::Photo, TBoutonTitre::Punaise, TBoutonTitre::Assistant})
        if (TKXFlatBoutonImage* bouton = BoutonTitre(b))
            bouton->SetImage(ImageBouton(QString::fromLatin1(Description(b).Image)), true);
}

// The label inherits the band's font, so its text measures change, hence the new layout.
void TKXSkinCustomPanelTitre::AppliquerPolice(const TPoliceSkin& APolice)
{
    setFont(APolice.Police);
    SetCouleurPolice(APolice.Couleur);
    Reorganiser();
}

void TKXSkinCustomPanelTitre::paintEvent(QPaintEvent* AEvent)
{
    // Initialises before drawing, so the first paint already uses the skin's colours.
    KXSkinInformations().InitSiNecessaire();
    TKXCustomPanelTitre::paintEvent(AEvent);
}

void TKXSkinCustomPanelTitre::changeEvent(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ParentChange)
        KXSkinInformations().InitSiNecessaire();
    TKXCustomPanelTitre::changeEvent(AEvent);
}

// Without skin data only the type is stored, and it takes effect when a skin is applied.
void TKXSkinPanelTitre::SetTypeTitre(EnumTypeTitre AValue)
{
    FTypeTitre = AValue;
    if (GetKXSkinData() != nullptr)
        AppliquerSkin(GetKXSkinData());
}

// The main type runs from the dark colour to the medium one. The secondary type gives the gradient
// two equal ends, so it looks flat even with the gradient on.
void TKXSkinPanelTitre::AppliquerSkin(TKXbsSkinData* ASkinData)
{
    // Runs even for null skin data, so the buttons' pictures are refreshed before the early return
    // leaves colours and fonts as they are.
    TKXSkinCustomPanelTitre::AppliquerSkin(ASkinData);
    if (ASkinData == nullptr)
        return;
    const TJeuxCouleurs& j = ASkinData->SkinJeuxCouleurs();
    if (FTypeTitre == EnumTypeTitre::TT_Principal) {
        SetColor(j.CouleurFoncee);
        SetCouleursDegrade(j.CouleurFoncee, j.CouleurMoyen1);
        AppliquerPolice(ASkinData->GetPolice(3));
    } else {
        SetColor(j.CouleurMoyen1);
        SetCouleursDegrade(j.CouleurMoyen1, j.CouleurMoyen1);
        AppliquerPolice(ASkinData->GetPolice(5));
    }
}

TKXSkinPanelTitreDlg::TKXSkinPanelTitreDlg(QWidget* AParent) : TKXSkinCustomPanelTitre(AParent)
{
    SetDegrade(false);
}

// Active and inactive differ only in what AppliquerSkin chooses, so a change of state applies the
// whole skin again.
void TKXSkinPanelTitreDlg::SetActive(bool AValue)
{
    FActive = AValue;
    if (GetKXSkinData() != nullptr)
        AppliquerSkin(GetKXSkinData());
}

void TKXSkinPanelTitreDlg::AppliquerSkin(TKXbsSkinData* ASkinData)
{
    TKXSkinCustomPanelTitre::AppliquerSkin(ASkinData);
    if (ASkinData == nullptr)
        return;
    const TJeuxCouleurs& j = ASkinData->SkinJeuxCouleurs();
    if (FActive) {
        SetColor(j.CouleurFoncee);
        AppliquerPolice(ASkinData->GetPolice(3));
    } else {
        SetColor(j.CouleurMoyen1);
        // Held by value, so the colour replaced below changes this copy and not the skin's own
        // font.
        TPoliceSkin police = ASkinData->GetPolice(6);
        // The light colour, unless it does not read on the band (4.5:1 for a text): the set's
        // darkest colour then, or black.
        police.Couleur = CouleurLisible(j.CouleurLight, j.CouleurMoyen1, 4.5, {j.CouleurSombre, TColor(0)});
        AppliquerPolice(police);
    }
    // Both gradient ends follow the flat colour just set, so turning the gradient on would not
    // alter the band's look.
    SetCouleursDegrade(Color(), Color());
}

} // namespace orv
