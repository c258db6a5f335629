// A small screen under a window manager: the main window fitted to the work area counts the frame
// the manager puts around it, and every button of the users tab lies whole on screen, as the X
// server places the window and its frame (not as the toolkit believes it placed them).

#include "EtapesBureau.h"

#include "admin/widgets/FicheListeUtilisateurs.h"

#include <QAbstractButton>
#include <QAction>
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

void VerifierCadreBureau(TContexteBureau& AContexte)
{
    const QString etape = QStringLiteral("3 cadre");
    QWidget* fenetre = FenetrePrincipaleBureau();
    TPlaceX place;
    const QString erreur = LirePlaceAuServeurX(fenetre, place);
    VerifierBureau(AContexte, etape, erreur.isEmpty(), QStringLiteral("la place de la fenêtre au serveur X"), erreur);
    if (!erreur.isEmpty())
        return;
    const QRect ecran = fenetre->screen()->geometry();
    const QRect cadre = place.Client.marginsAdded(place.Cadre);
    std::fprintf(stderr, "orv-e2e-bureau: écran %s, fenêtre %s, cadre %d,%d,%d,%d, avec le cadre %s\n",
                 qPrintable(TexteRect(ecran)), qPrintable(TexteRect(place.Client)), place.Cadre.left(),
                 place.Cadre.right(), place.Cadre.top(), place.Cadre.bottom(), qPrintable(TexteRect(cadre)));
    VerifierBureau(AContexte, etape, !place.Cadre.isNull(), QStringLiteral("le cadre du gestionnaire de fenêtres"));
    VerifierBureau(AContexte, etape, ecran.contains(cadre),
                   QStringLiteral("la fenêtre et son cadre dans l'écran ") + TexteRect(ecran), TexteRect(cadre));
    const QRect visible = place.Client & ecran;
    for (QWidget* controle : ControlesACadrer(*fenetre)) {
        VerifierBureau(AContexte, etape, controle != nullptr, QStringLiteral("un contrôle attendu affiché"));
        if (controle == nullptr)
            continue;
        const QRect r(place.Client.topLeft() + controle->mapTo(fenetre, QPoint(0, 0)), controle->size());
        const QString nom = controle->objectName().isEmpty() ? QStringLiteral("un bouton") : controle->objectName();
        VerifierBureau(AContexte, etape, visible.contains(r),
                       nom + QStringLiteral(" entier à l'écran ") + TexteRect(visible), TexteRect(r));
        const QWidget* coupe = ParentQuiCoupe(*controle, *fenetre);
        VerifierBureau(AContexte, etape, coupe == nullptr, nom + QStringLiteral(" entier dans son parent"),
                       coupe ? coupe->objectName() : QString());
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
                      [c] { VerifierCadreBureau(*c); }, 30000, true});
    // Unlocked, "Quitter" asks for no login: the window closes at once.
    etapes.push_back({3, QStringLiteral("cadre-quitter"), nullptr, [c] {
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
