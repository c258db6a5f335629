// A small screen under a window manager: the main window fitted to the work area counts the frame
// the manager puts around it, and fits again when a panel takes part of the screen; every button of
// the users tab lies whole in the work area, as the X server places the window and its frame (not
// as the toolkit believes it placed them); maximised or full screen and back, it comes back as it
// was.

#include "EtapesBureau.h"

#include "admin/widgets/FicheListeUtilisateurs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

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

// A state the manager gives the window at the person's request and takes back at the same
// request: its frame changes both ways, and the toolkit learns the new state, place and frame in
// an order of the manager's.
struct TEtatGestionnaire
{
    const char* Nom;
    // The person's request, as xdotool's arguments, or what went wrong.
    QString (*Geste)(QWidget& AFenetre, QStringList& AArguments);
    bool (*Atteint)(const QWidget& AFenetre);
    // How many times in a row: the order the toolkit learns things in varies from one to the next.
    int Fois;
};

// A double-click on the window's title bar, which the manager draws above the client.
QString DoubleCliquerTitre(QWidget& AFenetre, QStringList& AArguments)
{
    TPlaceX place;
    if (QString erreur = LirePlaceAuServeurX(&AFenetre, place); !erreur.isEmpty())
        return erreur;
    if (place.Cadre.top() <= 0)
        return QStringLiteral("pas de barre de titre");
    const QPoint titre(place.Client.center().x(), place.Client.top() - place.Cadre.top() / 2);
    AArguments = QStringList{QStringLiteral("mousemove")};
    // xdotool waits for a move, without end when the pointer is there already.
    if (QCursor::pos() != titre)
        AArguments << QStringLiteral("--sync");
    AArguments << QString::number(titre.x()) << QString::number(titre.y()) << QStringLiteral("click")
               << QStringLiteral("--repeat") << QStringLiteral("2") << QStringLiteral("1");
    return QString();
}

// The key the run's manager binds to full screen and back (SousGestionnaireFenetres.sh).
QString ToucheEcranEntier(QWidget&, QStringList& AArguments)
{
    AArguments = QStringList{QStringLiteral("key"), QStringLiteral("super+F11")};
    return QString();
}

const TEtatGestionnaire EtatsGestionnaire[] = {
    {"agrandie", DoubleCliquerTitre, [](const QWidget& f) { return f.isMaximized(); }, 3},
    {"plein-ecran", ToucheEcranEntier, [](const QWidget& f) { return f.isFullScreen(); }, 5},
};

// The gesture made while the program's loop turns, as a person's: it learns what the manager does
// piece by piece as the manager does it, not all at once after a wait for xdotool.
QString FaireGeste(const TEtatGestionnaire& AEtat)
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    if (fenetre == nullptr)
        return QStringLiteral("aucune fenêtre");
    QStringList arguments;
    if (QString erreur = AEtat.Geste(*fenetre, arguments); !erreur.isEmpty())
        return erreur;
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty() || !QProcess::startDetached(xdotool, arguments))
        return QStringLiteral("xdotool n'a pas démarré");
    return QString();
}

// How long a state must have held, as the toolkit knows it, before the next gesture or check:
// the manager's last moves and the program's answers to them come within it.
constexpr int TenueEtatMs = 400;

// True once the main window has been in the state wanted (AAtteint's answer) for TenueEtatMs.
std::function<bool()> EtatTenu(bool (*AAtteint)(const QWidget&), bool AVoulu)
{
    auto depuis = std::make_shared<QElapsedTimer>();
    return [depuis, AAtteint, AVoulu] {
        QWidget* fenetre = FenetrePrincipaleBureau();
        if (fenetre == nullptr || AAtteint(*fenetre) != AVoulu) {
            depuis->invalidate();
            return false;
        }
        if (!depuis->isValid())
            depuis->start();
        return depuis->elapsed() > TenueEtatMs;
    };
}

// For each state: the gesture, the state held, the gesture again, and the window back where it
// was, as large as it was, its frame in the work area and every button whole.
void EtapesEtatsGestionnaire(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    TContexteBureau* c = &AContexte;
    for (const TEtatGestionnaire& etat : EtatsGestionnaire) {
        for (int fois = 1; fois <= etat.Fois; ++fois) {
            const QString nom = QStringLiteral("cadre-%1-%2").arg(QString::fromLatin1(etat.Nom)).arg(fois);
            auto avant = std::make_shared<TPlaceX>();
            AEtapes.push_back({3, nom, EtatTenu(etat.Atteint, false), [c, nom, avant, &etat] {
                                   QString erreur = LirePlaceAuServeurX(FenetrePrincipaleBureau(), *avant);
                                   if (erreur.isEmpty())
                                       erreur = FaireGeste(etat);
                                   VerifierBureau(*c, QStringLiteral("3 ") + nom, erreur.isEmpty(),
                                                  QStringLiteral("le geste fait au serveur X"), erreur);
                               }});
            AEtapes.push_back({3, nom + QStringLiteral("-atteint"), EtatTenu(etat.Atteint, true),
                               [c, nom, &etat] {
                                   const QString erreur = FaireGeste(etat);
                                   VerifierBureau(*c, QStringLiteral("3 ") + nom, erreur.isEmpty(),
                                                  QStringLiteral("le geste fait au serveur X"), erreur);
                               },
                               10000});
            AEtapes.push_back({3, nom + QStringLiteral("-retour"), EtatTenu(etat.Atteint, false),
                               [c, nom, avant] {
                                   const QString etape = QStringLiteral("3 ") + nom + QStringLiteral("-retour");
                                   TPlaceX apres;
                                   const QString erreur = LirePlaceAuServeurX(FenetrePrincipaleBureau(), apres);
                                   VerifierBureau(*c, etape, erreur.isEmpty() && apres.Client == avant->Client,
                                                  QStringLiteral("la fenêtre revenue à ") + TexteRect(avant->Client),
                                                  erreur.isEmpty() ? TexteRect(apres.Client) : erreur);
                                   VerifierCadreBureau(*c, etape);
                               },
                               10000, fois == etat.Fois});
        }
    }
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
    // Maximised and full screen, then back, with the panel there: the window comes back as it was.
    EtapesEtatsGestionnaire(AContexte, etapes);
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
