// Page "ecrans-menus": the controller's main window with each menu of its bar open below its
// title ("Fichier" with its "Utilitaires" sub-menu, "Internet", "Assistance" with the update
// entries, the internal menu), each picture the window with the open popups painted where they
// drop. The internal menu shows as on a machine whose registry allows it: the machine hive is a
// temporary file while the page renders, so the picture never depends on the machine it is made on.

#include "Galerie.h"
#include "tests/support/ApplicationGuiEssai.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/FormServeurLicences.h"
#include "admin/widgets/MenuFenetrePrincipale.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace orv;

namespace galerie {
namespace {

// The machine hive pointed at a file of the page's own, the former setting put back at the end.
class TRucheMachinePageMenus
{
public:
    explicit TRucheMachinePageMenus(const QString& AFichier)
    {
        if (qEnvironmentVariableIsSet(VarEnvRucheMachine))
            FAncienne = qEnvironmentVariable(VarEnvRucheMachine);
        qputenv(VarEnvRucheMachine, AFichier.toLocal8Bit());
    }
    ~TRucheMachinePageMenus()
    {
        if (FAncienne)
            qputenv(VarEnvRucheMachine, FAncienne->toLocal8Bit());
        else
            qunsetenv(VarEnvRucheMachine);
    }
    TRucheMachinePageMenus(const TRucheMachinePageMenus&) = delete;
    TRucheMachinePageMenus& operator=(const TRucheMachinePageMenus&) = delete;

private:
    std::optional<QString> FAncienne;
};

// The window and the open popups over it, each where it dropped; the picture grows to hold a
// popup that passes the window's edge.
QImage ComposerPageMenus(QWidget& AFenetre, const std::vector<QMenu*>& AMenus)
{
    const QPoint origine = AFenetre.mapToGlobal(QPoint());
    QRect cadre(QPoint(), AFenetre.size());
    for (QMenu* m : AMenus)
        cadre |= m->geometry().translated(-origine);
    QImage image(cadre.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(-cadre.topLeft(), Capture(AFenetre));
    for (QMenu* m : AMenus)
        p.drawImage(m->geometry().topLeft() - origine - cadre.topLeft(), m->grab().toImage());
    return image;
}

} // namespace

std::vector<TypeVignette> RendrePageEcransMenus()
{
    std::vector<TypeVignette> vignettes;
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return vignettes;
    const TRucheMachinePageMenus ruche(dossier.filePath(QStringLiteral("machine.ini")));
    if (!TRucheRegistre::Ecrire(TypeRuche::rMachine, QStringLiteral("Software\\Tramontis\\UsageInterne\\"),
                                QStringLiteral("MenuTramontis"), QStringLiteral("1")))
        return vignettes;

    TypeServicesFenetrePrincipale services;
    services.ServeurActif = [] { return false; };
    services.TitreApplication = [] { return QStringLiteral("ORVENTA Contrôleur"); };
    TFormServeurLicences fenetre(services);
    fenetre.setGeometry(20, 20, 800, 420);
    fenetre.MenuPrincipal().ActiverCommandes(true);
    fenetre.MettreAJourCommandesMAJ(true, TPresentateurFenetrePrincipale::LegendeMAJAutomatique(false));
    fenetre.show();
    if (!AttendreEvenements([&fenetre] { return fenetre.isVisible(); }))
        return vignettes;
    QMenuBar* barre = fenetre.MainMenu();
    TMenuFenetrePrincipale& menus = fenetre.MenuPrincipal();

    const auto ouvrir = [barre](QMenu* AMenu) {
        barre->setActiveAction(AMenu->menuAction());
        return AttendreEvenements([AMenu] { return AMenu->isVisible(); });
    };
    const auto fermer = [barre](QMenu* AMenu) {
        AMenu->hide();
        barre->setActiveAction(nullptr);
        (void)AttendreEvenements([AMenu] { return !AMenu->isVisible(); });
    };

    // A menu that does not open leaves its picture empty, which the gallery's check reports.
    {
        TypeVignette vignette{QStringLiteral("MenuFichier"), QStringLiteral("utilitaires"), QImage()};
        QMenu* fichier = menus.Menu(QStringLiteral("MenuFichier"));
        QMenu* utilitaires = menus.Menu(QStringLiteral("CmdUtilitaire"));
        if (fichier != nullptr && utilitaires != nullptr && ouvrir(fichier)) {
            // As the keyboard opens it: Qt places the sub-menu beside its entry.
            fichier->setActiveAction(utilitaires->menuAction());
            QKeyEvent droite(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QCoreApplication::sendEvent(fichier, &droite);
            if (AttendreEvenements([utilitaires] { return utilitaires->isVisible(); }))
                vignette.Image = ComposerPageMenus(fenetre, {fichier, utilitaires});
            utilitaires->hide();
            fermer(fichier);
        }
        vignettes.push_back(std::move(vignette));
    }
    for (const auto& [nom, etat] : {std::pair{u"MenuWeb", u"ouvert"}, std::pair{u"MenuAssistance", u"mise-a-jour"},
                                    std::pair{u"CmdMenuTRAMONTIS", u"usage-interne"}}) {
        TypeVignette vignette{QString::fromUtf16(nom), QString::fromUtf16(etat), QImage()};
        QMenu* menu = menus.Menu(vignette.Controle);
        if (menu != nullptr && menu->menuAction()->isVisible() && ouvrir(menu)) {
            vignette.Image = ComposerPageMenus(fenetre, {menu});
            fermer(menu);
        }
        vignettes.push_back(std::move(vignette));
    }
    return vignettes;
}

} // namespace galerie
