// A small screen under a window manager: the main window fitted to the work area counts the frame
// the manager puts around it, and fits again when a panel takes part of the screen; every button of
// the users tab lies whole in the work area, as the X server places the window and its frame (not
// as the toolkit believes it placed them).

#include "EtapesBureau.h"

#include "admin/widgets/FicheListeUtilisateurs.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace orv::bureau {

namespace {

QString TexteRect(const QRect& ARect)
{
    return QStringLiteral("%1x%2+%3+%4").arg(ARect.width()).arg(ARect.height()).arg(ARect.x()).arg(ARect.y());
}

// The controls a person must reach: the window's own, the users tab's (both imports and the
// recovery of an earlier version's users), and every other button shown.
std::vector<QWidget*> ControlesACadrer(QWidget& AFenetre)
{
    std::vector<QWidget*> controles;
    for (const char* nom : {"ButtonArretDemarrage", "BoutonVerrou", "BtnImportAscii", "BtnImporter",
                            "PanelRecupererUtilisateurs", "CBVersions", "BtnValider"}) {
        QWidget* w = AFenetre.findChild<QWidget*>(QString::fromLatin1(nom));
        controles.push_back(w && w->isVisible() ? w : nullptr);
    }
    for (QAbstractButton* b : AFenetre.findChildren<QAbstractButton*>())
        if (b->isVisible() && std::find(controles.begin(), controles.end(), b) == controles.end())
            controles.push_back(b);
    return controles;
}

// The ancestor that cuts part of AControle off (its rectangle outside the ancestor's), or nil.
QWidget* ParentQuiCoupe(QWidget& AControle, QWidget& AFenetre)
{
    for (QWidget* a = AControle.parentWidget(); a != nullptr; a = a->parentWidget()) {
        if (!a->rect().contains(QRect(AControle.mapTo(a, QPoint(0, 0)), AControle.size())))
            return a;
        if (a == &AFenetre)
            break;
    }
    return nullptr;
}

// The window with its frame inside the work area the manager publishes, and every control whole
// within it, as the X server has them; false when the server's answer could not be read.
bool PlaceBureau(QWidget& AFenetre, TPlaceX& APlace, QRect& AZone, QString& AErreur)
{
    AErreur = LirePlaceAuServeurX(&AFenetre, APlace);
    if (AErreur.isEmpty())
        AErreur = LireZoneDeTravailAuServeurX(AZone);
    return AErreur.isEmpty();
}

void VerifierCadreBureau(TContexteBureau& AContexte, const QString& AEtape)
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    VerifierBureau(AContexte, AEtape, fenetre != nullptr, QStringLiteral("la fenêtre principale affichée"));
    TPlaceX place;
    QRect zone;
    QString erreur;
    VerifierBureau(AContexte, AEtape, fenetre && PlaceBureau(*fenetre, place, zone, erreur),
                   QStringLiteral("la place de la fenêtre au serveur X"), erreur);
    if (!erreur.isEmpty() || fenetre == nullptr)
        return;
    const QRect cadre = place.Client.marginsAdded(place.Cadre);
    std::fprintf(stderr, "orv-e2e-bureau: %s : zone de travail %s, fenêtre %s, cadre %d,%d,%d,%d, avec le cadre %s\n",
                 qPrintable(AEtape), qPrintable(TexteRect(zone)), qPrintable(TexteRect(place.Client)),
                 place.Cadre.left(), place.Cadre.right(), place.Cadre.top(), place.Cadre.bottom(),
                 qPrintable(TexteRect(cadre)));
    VerifierBureau(AContexte, AEtape, !place.Cadre.isNull(), QStringLiteral("le cadre du gestionnaire de fenêtres"));
    VerifierBureau(AContexte, AEtape, zone.contains(cadre),
                   QStringLiteral("la fenêtre et son cadre dans la zone de travail ") + TexteRect(zone),
                   TexteRect(cadre));
    const QRect visible = place.Client & zone;
    for (QWidget* controle : ControlesACadrer(*fenetre)) {
        VerifierBureau(AContexte, AEtape, controle != nullptr, QStringLiteral("un contrôle attendu affiché"));
        if (controle == nullptr)
            continue;
        const QRect r(place.Client.topLeft() + controle->mapTo(fenetre, QPoint(0, 0)), controle->size());
        const QString nom = controle->objectName().isEmpty() ? QStringLiteral("un bouton") : controle->objectName();
        VerifierBureau(AContexte, AEtape, visible.contains(r),
                       nom + QStringLiteral(" entier dans la zone de travail ") + TexteRect(visible), TexteRect(r));
        const QWidget* coupe = ParentQuiCoupe(*controle, *fenetre);
        VerifierBureau(AContexte, AEtape, coupe == nullptr, nom + QStringLiteral(" entier dans son parent"),
                       coupe ? coupe->objectName() : QString());
    }
}

// A panel along the screen's bottom, as another program's task bar: a window of the dock type
// that keeps HauteurPanneau pixels of the screen for itself (_NET_WM_STRUT_PARTIAL), which the
// manager takes off the work area it publishes. A bare window, not a widget: the program's rules
// for its own windows leave it alone, as they leave another program's.
constexpr int HauteurPanneau = 40;
// How long the manager is given to frame, move or resize a window as it was asked.
constexpr int AttenteGestionnaireMs = 1500;

class TPanneauBureau : public QRasterWindow
{
public:
    TPanneauBureau()
    {
        setObjectName(QStringLiteral("PanneauBureau"));
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        // The window type the X platform gives the window it makes (its _NET_WM_WINDOW_TYPE): dock.
        setProperty("_q_xcb_wm_window_type", 0x000004);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(0x30, 0x38, 0x48));
    }
};

TPanneauBureau& PanneauBureau()
{
    static auto* panneau = new TPanneauBureau;
    return *panneau;
}

void PoserPanneauBureau(TContexteBureau& AContexte, const QString& AEtape)
{
    TPanneauBureau& panneau = PanneauBureau();
    const QRect ecran = QGuiApplication::primaryScreen()->geometry();
    panneau.setGeometry(ecran.left(), ecran.bottom() + 1 - HauteurPanneau, ecran.width(), HauteurPanneau);
    // Before the manager takes the window in: it reads the reserved room as it maps it.
    panneau.create();
    const QString id = QString::number(panneau.winId());
    QString erreur = PoserProprieteX(id, QStringLiteral("_NET_WM_STRUT"), {0, 0, 0, HauteurPanneau});
    if (erreur.isEmpty())
        erreur = PoserProprieteX(id, QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                                 {0, 0, 0, HauteurPanneau, 0, 0, 0, 0, 0, 0, ecran.left(), ecran.right()});
    VerifierBureau(AContexte, AEtape, erreur.isEmpty(), QStringLiteral("la place du panneau réservée"), erreur);
    panneau.show();
}

} // namespace

std::vector<TEtapeBureau> TableEtapesCadreBureau(TContexteBureau& AContexte)
{
    std::vector<TEtapeBureau> etapes;
    EtapesConnexion(AContexte, etapes);
    TContexteBureau* c = &AContexte;
    etapes.push_back(
        {3, QStringLiteral("cadre-onglet"), nullptr,
         [c] { CliquerOngletBureau(*c, QStringLiteral("3 cadre-onglet"), QStringLiteral("Utilisateurs du réseau")); }});
    etapes.push_back({3, QStringLiteral("cadre"),
                      [] {
                          TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
                          return fiche && fiche->Presentateur().NombreLignes() > 0;
                      },
                      [c] {
                          VerifierCadreBureau(*c, QStringLiteral("3 cadre"));
                          PoserPanneauBureau(*c, QStringLiteral("3 cadre"));
                      },
                      30000, true});
    // The work area shrinks by the panel's room: the window fits it again, its frame counted. The
    // manager has its own pace: the check comes a while after the program has learnt the new area
    // (the steps go on from a loop that a wait inside an action would run under).
    etapes.push_back({3, QStringLiteral("cadre-zone"),
                      [] {
                          static QElapsedTimer depuis;
                          const QScreen* ecran = QGuiApplication::primaryScreen();
                          if (ecran->availableGeometry().height() == ecran->geometry().height())
                              return false;
                          if (!depuis.isValid())
                              depuis.start();
                          return depuis.elapsed() > AttenteGestionnaireMs;
                      },
                      [c] { VerifierCadreBureau(*c, QStringLiteral("3 cadre-zone")); }, 10000, true});
    // Unlocked, "Quitter" asks for no login: the window closes at once, the panel gone first.
    etapes.push_back({3, QStringLiteral("cadre-quitter"), nullptr, [c] {
                          PanneauBureau().hide();
                          QWidget* fenetre = FenetrePrincipaleBureau();
                          auto* quitter =
                              fenetre ? fenetre->findChild<QAction*>(QStringLiteral("CmdQuitter")) : nullptr;
                          VerifierBureau(*c, QStringLiteral("3 cadre-quitter"), quitter && quitter->isEnabled(),
                                         QStringLiteral("« Quitter » dans « Fichier »"));
                          if (quitter)
                              quitter->trigger();
                      }});
    return etapes;
}

} // namespace orv::bureau
