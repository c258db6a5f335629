#include "skin/widgets/ProprietaireFenetre.h"

#include "skin/model/ReglesDialogues.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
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

class TSuiviFenetres : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        const QEvent::Type type = AEvenement->type();
        if ((type == QEvent::Show || type == QEvent::WindowActivate) && AObjet->isWidgetType()) {
            auto* fenetre = static_cast<QWidget*>(AObjet);
            if (fenetre->isWindow())
                NoterFenetre(fenetre);
        }
        return false;
    }
};

void InstallerSuiviFenetres()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || EnfantDeType<TSuiviFenetres>(*application))
        return;
    FenetresSuivies().clear();
    application->installEventFilter(new TSuiviFenetres(application));
}

bool EstFenetreDe(const QWidget* AFenetre, const QWidget* AAncetre)
{
    for (const QWidget* w = AFenetre; w != nullptr; w = w->parentWidget())
        if (w == AAncetre)
            return true;
    return false;
}

bool PeutPosseder(const QWidget* ACandidate, const QWidget* APour)
{
    if (ACandidate == nullptr || !ACandidate->isWindow() || !ACandidate->isVisible())
        return false;
    switch (ACandidate->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: break;
    }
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

void PlacerSurProprietaire(QWidget& AFenetre, QWidget* AProprietaire)
{
    if (!AFenetre.isWindow())
        return;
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
