#include "skin/widgets/ProprietaireFenetre.h"

#include "skin/model/ReglesDialogues.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <vector>

namespace orv {

namespace {

// Without moc, findChild would take any object for one of these classes.
template <class T>
bool EnfantDeType(const QObject& AObjet)
{
    const QObjectList& enfants = AObjet.children();
    return std::any_of(enfants.begin(), enfants.end(), [](const QObject* o) { return dynamic_cast<const T*>(o); });
}

// The windows shown or activated, the latest last.
std::vector<QPointer<QWidget>>& FenetresSuivies()
{
    static std::vector<QPointer<QWidget>> fenetres;
    return fenetres;
}

void NoterFenetre(QWidget* AFenetre)
{
    std::vector<QPointer<QWidget>>& fenetres = FenetresSuivies();
    std::erase_if(fenetres, [AFenetre](const QPointer<QWidget>& f) { return f.isNull() || f == AFenetre; });
    fenetres.emplace_back(AFenetre);
    // Only the last few can still be on screen in any number that matters.
    constexpr size_t Garder = 64;
    if (fenetres.size() > Garder)
        fenetres.erase(fenetres.begin(), fenetres.begin() + ptrdiff_t(fenetres.size() - Garder));
}

// The frame a window manager puts around the window, as far as the toolkit knows it: none before
// the manager has framed the window (it is shown unframed first), nor without a manager.
QMargins CadreConnu(const QWidget& AFenetre)
{
    const QRect cadre = AFenetre.frameGeometry();
    const QRect client = AFenetre.geometry();
    return {client.left() - cadre.left(), client.top() - cadre.top(), cadre.right() - client.right(),
            cadre.bottom() - client.bottom()};
}

// The frame the window's last fit counted, kept on the window.
constexpr const char* ProprieteCadreAjuste = "orvCadreAjuste";

QMargins CadreAjuste(const QWidget& AFenetre)
{
    return AFenetre.property(ProprieteCadreAjuste).value<QMargins>();
}

void Ajuster(QWidget& AFenetre, bool APlaceeParAilleurs);

// A shown window is fitted again when its frame is wider on some side than the one its fit
// counted: the manager frames a window only after the toolkit has shown it, so the fit at show
// counted no frame, and the frame it adds would push the window's bottom off a screen the window
// filled. A frame that narrows leaves the window inside whatever held it, and it narrows as the
// manager maximises a window, makes it full screen or restores it from either: the toolkit learns
// the window's new state before its new place and frame, so a fit then would count the state's
// frame on the other state's place and undo the size and place the manager restores.
void AjusterSiCadreGrandit(QWidget& AFenetre)
{
    if (!AFenetre.isVisible() || !AFenetre.property(ProprieteCadreAjuste).isValid())
        return;
    const QMargins connu = CadreConnu(AFenetre);
    const QMargins ajuste = CadreAjuste(AFenetre);
    if (connu.left() > ajuste.left() || connu.top() > ajuste.top() || connu.right() > ajuste.right() ||
        connu.bottom() > ajuste.bottom())
        Ajuster(AFenetre, true);
}

class TSuiviFenetres : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        const QEvent::Type type = AEvenement->type();
        if (!AObjet->isWidgetType())
            return false;
        auto* fenetre = static_cast<QWidget*>(AObjet);
        if (!fenetre->isWindow())
            return false;
        if (type == QEvent::Show || type == QEvent::WindowActivate) {
            // Before the window's own filters place it: placed with the size it will have.
            if (type == QEvent::Show && !AEvenement->spontaneous())
                AjusterALaZoneDeTravail(*fenetre);
            NoterFenetre(fenetre);
        } else if (type == QEvent::Move || type == QEvent::Resize) {
            // The toolkit learns the frame with the window's place once the manager has framed it.
            AjusterSiCadreGrandit(*fenetre);
        }
        return false;
    }
};

// The work area changed (a panel added or moved, the screen's size): the windows shown fit it
// again.
void AjusterFenetresAffichees()
{
    for (const QPointer<QWidget>& f : std::vector<QPointer<QWidget>>(FenetresSuivies()))
        if (!f.isNull() && f->isVisible())
            Ajuster(*f, true);
}

void SuivreZoneDeTravail(QScreen* AEcran, QObject* ASuivi)
{
    QObject::connect(AEcran, &QScreen::availableGeometryChanged, ASuivi, [] { AjusterFenetresAffichees(); });
}

void InstallerSuiviFenetres()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || EnfantDeType<TSuiviFenetres>(*application))
        return;
    FenetresSuivies().clear();
    auto* suivi = new TSuiviFenetres(application);
    application->installEventFilter(suivi);
    if (qobject_cast<QGuiApplication*>(application) == nullptr)
        return;
    for (QScreen* ecran : QGuiApplication::screens())
        SuivreZoneDeTravail(ecran, suivi);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, suivi,
                     [suivi](QScreen* AEcran) { SuivreZoneDeTravail(AEcran, suivi); });
}

bool EstFenetreDe(const QWidget* AFenetre, const QWidget* AAncetre)
{
    for (const QWidget* w = AFenetre; w != nullptr; w = w->parentWidget())
        if (w == AAncetre)
            return true;
    return false;
}

bool FenetreHabituelle(const QWidget& AFenetre)
{
    switch (AFenetre.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return true;
    }
}

// The content that fits itself: the window, or the widget that fills it (a dressed dialog's form).
IContenuAjustable* ContenuAjustable(QWidget& AFenetre, QWidget*& AWidget)
{
    AWidget = &AFenetre;
    if (auto* contenu = dynamic_cast<IContenuAjustable*>(&AFenetre))
        return contenu;
    for (QObject* enfant : AFenetre.children()) {
        auto* widget = qobject_cast<QWidget*>(enfant);
        auto* contenu = dynamic_cast<IContenuAjustable*>(enfant);
        if (widget != nullptr && contenu != nullptr && !widget->isHidden() && widget->geometry() == AFenetre.rect()) {
            AWidget = widget;
            return contenu;
        }
    }
    return nullptr;
}

bool PeutPosseder(const QWidget* ACandidate, const QWidget* APour)
{
    if (ACandidate == nullptr || !ACandidate->isWindow() || !ACandidate->isVisible())
        return false;
    if (!FenetreHabituelle(*ACandidate))
        return false;
    return APour == nullptr || !EstFenetreDe(ACandidate, APour);
}

} // namespace

void SuivreFenetres()
{
    qAddPreRoutine(&InstallerSuiviFenetres);
}

QWidget* FenetreProprietaire(const QWidget* AFenetre)
{
    if (AFenetre != nullptr && AFenetre->parentWidget() != nullptr)
        if (QWidget* parent = AFenetre->parentWidget()->window(); PeutPosseder(parent, AFenetre))
            return parent;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    if (QWidget* modale = QApplication::activeModalWidget(); PeutPosseder(modale, AFenetre))
        return modale;
    if (QWidget* active = QApplication::activeWindow(); PeutPosseder(active, AFenetre))
        return active;
    const std::vector<QPointer<QWidget>>& fenetres = FenetresSuivies();
    for (auto it = fenetres.rbegin(); it != fenetres.rend(); ++it)
        if (PeutPosseder(it->data(), AFenetre))
            return it->data();
    return nullptr;
}

void AjusterALaZoneDeTravail(QWidget& AFenetre)
{
    Ajuster(AFenetre, false);
}

namespace {

// APlaceeParAilleurs: the window is on screen already, placed by the window manager if by nobody
// else, and is moved back inside the area whoever placed it.
void Ajuster(QWidget& AFenetre, bool APlaceeParAilleurs)
{
    if (!AFenetre.isWindow() || !FenetreHabituelle(AFenetre) || AFenetre.isMaximized() || AFenetre.isFullScreen())
        return;
    QScreen* ecran = AFenetre.screen();
    if (ecran == nullptr)
        return;
    const QRect zone = ecran->availableGeometry();
    // The window manager's frame, when there is one and it is known, takes its share of the area;
    // once the manager gives it, the window is fitted again (AjusterSiCadreGrandit).
    const QMargins marges = CadreConnu(AFenetre);
    AFenetre.setProperty(ProprieteCadreAjuste, QVariant::fromValue(marges));
    const QSize cadre(marges.left() + marges.right(), marges.top() + marges.bottom());
    const QSize place = zone.size() - cadre;
    if (place.width() <= 0 || place.height() <= 0)
        return;
    QWidget* rempli = nullptr;
    if (IContenuAjustable* contenu = ContenuAjustable(AFenetre, rempli)) {
        contenu->AjusterALaPlace(place);
        if (rempli != &AFenetre && rempli->size() != AFenetre.size()) {
            if (AFenetre.minimumSize() == AFenetre.maximumSize())
                AFenetre.setFixedSize(rempli->size());
            else
                AFenetre.resize(rempli->size());
            AFenetre.setMask(QRegion(contenu->Contour().toFillPolygon().toPolygon()));
        }
    } else if (AFenetre.width() > place.width() || AFenetre.height() > place.height()) {
        AFenetre.resize(AFenetre.size().boundedTo(place).expandedTo(AFenetre.minimumSize()));
    }
    // A window nobody placed yet is placed after this, with its new size; moving it here would
    // mark it placed.
    if (!APlaceeParAilleurs && !AFenetre.testAttribute(Qt::WA_Moved))
        return;
    const QRect actuel = AFenetre.frameGeometry();
    if (zone.contains(actuel))
        return;
    const QPoint coin = PlaceDialogueSurProprietaire(actuel.size(), actuel, zone);
    AFenetre.move(coin);
}

} // namespace

void PlacerSurProprietaire(QWidget& AFenetre, QWidget* AProprietaire)
{
    if (!AFenetre.isWindow())
        return;
    AjusterALaZoneDeTravail(AFenetre);
    QWidget* proprietaire = AProprietaire != nullptr ? AProprietaire : FenetreProprietaire(&AFenetre);
    if (proprietaire != nullptr && !proprietaire->isVisible())
        proprietaire = nullptr;
    QScreen* ecran = proprietaire != nullptr ? proprietaire->screen() : AFenetre.screen();
    if (ecran == nullptr)
        return;
    std::optional<QRect> cadre;
    if (proprietaire != nullptr)
        cadre = proprietaire->frameGeometry();
    AFenetre.move(PlaceDialogueSurProprietaire(AFenetre.frameGeometry().size(), cadre, ecran->availableGeometry()));
}

namespace {
class TPlacementPremierAffichage : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        if (AEvenement->type() == QEvent::Show && !AEvenement->spontaneous() && AObjet == parent()) {
            auto* fenetre = static_cast<QWidget*>(AObjet);
            if (!fenetre->testAttribute(Qt::WA_Moved))
                PlacerSurProprietaire(*fenetre);
        }
        return false;
    }
};
} // namespace

void PlacerSurProprietaireAuPremierAffichage(QWidget& AFenetre)
{
    if (!EnfantDeType<TPlacementPremierAffichage>(AFenetre))
        AFenetre.installEventFilter(new TPlacementPremierAffichage(&AFenetre));
}

} // namespace orv
