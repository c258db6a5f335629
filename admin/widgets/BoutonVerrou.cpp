/*
 * Ties a lock presenter to a flat button: the constructor sets the button up, builds its delay
 * menu and, on request, places a countdown panel with its timer on the left. The refresh methods
 * ask the presenter for its current answer and push it to the widgets; a delay picked in the menu
 * goes back to the presenter. The timer refreshes the panel alone. MettreAJourBouton runs here
 * once, at construction, so a later change of the lock shows on the button when a caller runs it
 * again.
 */
#include "admin/widgets/BoutonVerrou.h"

#include "skin/model/ImagesRessources.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXPopupMenu.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

namespace orv {

namespace {
constexpr int GroupeBoutonVerrou = 0x5645;
}

QImage ImageRessourceTransparente(const QString& ANom)
{
    // ARGB32 gives each pixel one QRgb with an alpha byte, which the cast of the scan line relies
    // on. A null image stays null with height 0, so the loops are skipped.
    QImage image = DessinerImageRessource(ANom).convertToFormat(QImage::Format_ARGB32);
    const QRgb fuchsia = qRgb(255, 0, 255);
    for (int y = 0; y < image.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The masks drop alpha: 0xFFFF00FF and 0x00FF00FF both match and become 0, fully
        // transparent, while a near shade such as 0xFFFF00FE is kept.
        for (int x = 0; x < image.width(); ++x)
            if ((ligne[x] & 0xFFFFFF) == (fuchsia & 0xFFFFFF))
                ligne[x] = 0;
    }
    return image;
}

// ABouton must not be null: it becomes the parent and is used unchecked. AAjusterParent counts
// only when a panel is made.
TAttacheBoutonVerrou::TAttacheBoutonVerrou(IVerrouillageAdministrationAuthentification* AVerrou,
                                           TKXFlatBoutonImage* ABouton, bool AAvecPanneau, bool AAjusterParent,
                                           std::function<QDateTime()> AHorloge)
    : QObject(ABouton), FVerrou(AVerrou), FPresentateur(AVerrou), FBouton(ABouton), FHorloge(std::move(AHorloge))
{
    // De finds the attachment by this exact name, so both literals must change together.
    setObjectName(QStringLiteral("AttacheBoutonVerrou"));
    if (!FHorloge)
        FHorloge = [] { return QDateTime::currentDateTime(); };
    ABouton->setObjectName(QString::fromUtf16(NomBoutonVerrou));
    ABouton->setAttribute(Qt::WA_AlwaysShowToolTips);
    // A flat button stays down only inside a group: one of its own, which may be all up.
    ABouton->SetGroupIndex(GroupeBoutonVerrou);
    ABouton->SetAllowAllUp(true);
    ABouton->setVisible(true);
    ABouton->installEventFilter(this);
    FMenu = new TKXPopupMenu(ABouton);
    FMenu->setObjectName(QString::fromUtf16(NomMenuDelaiVerrouillage));
    ConstruireMenu();

    if (AAvecPanneau && ABouton->parentWidget()) {
        QWidget* parent = ABouton->parentWidget();
        if (AAjusterParent) {
            // The parent grows and the button moves right by the panel's width, so the panel lands
            // where the button began: with x = 10 and a width L, the button goes to 10 + L and the
            // panel covers 10 to 10 + L. Without this, those L pixels must already be free.
            parent->resize(parent->width() + LargeurPanelDelai, parent->height());
            ABouton->move(ABouton->x() + LargeurPanelDelai, ABouton->y());
        }
        FPanneau = new TKXPanelArrondi(parent);
        FPanneau->setObjectName(QString::fromUtf16(NomPanelDelaiAvantVerrouillage));
        FPanneau->SetCaption(QStringLiteral("0:00"));
        FPanneau->setToolTip(VerrouillageAdmin_RS_DelaiAvantVerrouillage());
        FPanneau->SetColor(std::nullopt);
        FPanneau->SetRayonCourbure(RayonPanelDelai);
        FPanneau->SetCoinsArrondis(
            {TCoinsArrondisKind::akBasGauche, TCoinsArrondisKind::akHautDroit, TCoinsArrondisKind::akBasDroit});
        FPanneau->SetBordure(true);
        FPanneau->SetLargeurBordure(1);
        FPanneau->GetCouleurBordure().SetCouleur(true, TColor(int32_t(CouleurBordPanelDelai)));
        FPanneau->GetCouleurBordure().SetCouleur(false, TColor(int32_t(CouleurBordPanelDelai)));
        FPanneau->setGeometry(ABouton->x() - LargeurPanelDelai, ABouton->y(), LargeurPanelDelai, ABouton->height());
        FPanneau->show();
        FRafraichissement = new QTimer(this);
        FRafraichissement->setInterval(RafraichissementPanelDelaiMs);
        connect(FRafraichissement, &QTimer::timeout, this, [this] { RafraichirPanneau(); });
        FRafraichissement->start();
        // Filled at once, or the panel would show its initial 0:00 until the first tick.
        RafraichirPanneau();
    }
    MettreAJourBouton();
}

TAttacheBoutonVerrou::~TAttacheBoutonVerrou() = default;

TAttacheBoutonVerrou* TAttacheBoutonVerrou::De(QWidget* ABouton)
{
    if (!ABouton)
        return nullptr;
    for (QObject* enfant : ABouton->children())
        if (enfant->objectName() == QLatin1String("AttacheBoutonVerrou"))
            return static_cast<TAttacheBoutonVerrou*>(enfant);
    return nullptr;
}

void TAttacheBoutonVerrou::MettreAJourBouton()
{
    if (!FBouton)
        return;
    const TypeEtatBoutonVerrou etat = FPresentateur.Etat();
    FBouton->SetImage(DessinerImageRessource(etat.Image), true);
    FBouton->setToolTip(etat.Hint);
    FBouton->SetEnfonce(etat.Enfonce);
}

void TAttacheBoutonVerrou::RafraichirPanneau()
{
    // Null when no panel was made, and also once the button's parent, which owns the panel, has
    // destroyed it.
    if (FPanneau)
        FPanneau->SetCaption(FPresentateur.TextePanneau(FHorloge()));
}

void TAttacheBoutonVerrou::ConstruireMenu()
{
    FMenu->clear();
    const QIcon coche(QPixmap::fromImage(ImageRessourceTransparente(QString::fromUtf16(ImageCocheDelaiVerrouillage))));
    for (const TypeEntreeMenuDelai& entree : FPresentateur.EntreesMenu()) {
        // Copied out because the action's lambda outlives the entry it comes from.
        const int32_t delai = entree.Delai;
        QAction* action = FMenu->AjouterElement(entree.Legende, [this, delai] {
            if (FPresentateur.ChoisirDelai(delai))
                // Built again after the menu has closed, not under its own click.
                QTimer::singleShot(0, this, [this] { ConstruireMenu(); });
        });
        action->setData(delai);
        if (entree.Coche)
            action->setIcon(coche);
    }
}

void TAttacheBoutonVerrou::OuvrirMenu()
{
    if (!FBouton || !FPresentateur.MenuOuvrable())
        return;
    ConstruireMenu();
    FMenu->PopupDepuis(FBouton, FBouton->mapToGlobal(QPoint(0, FBouton->height())));
}

bool TAttacheBoutonVerrou::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    if (AObjet == FBouton && AEvenement->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(AEvenement)->button() == Qt::RightButton) {
        // The press is consumed even when the menu may not open, so the button never handles a
        // right press itself.
        OuvrirMenu();
        return true;
    }
    return QObject::eventFilter(AObjet, AEvenement);
}

} // namespace orv
