// A small screen without a window manager, clicked through the X server: the file dialog opens
// centred over its owner, not in the screen's corner; a click on a tab, or on "Fichier", while an
// in-place input is open ends the input and does what it aims at in the same click (the tab
// changes, the menu opens), and no tab's menu pops up after it.

#include "EtapesBureau.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/FicheListeUtilisateurs.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace orv::bureau {

namespace {

// How long the pointer rests on the tab it clicked before the run looks for a menu: past the
// time a tab hovered takes to open its own.
constexpr int RepositionPointeurMs = 2500;

TKXControleOngletsEtAffichages* OngletsPetitEcran()
{
    QWidget* fenetre = FenetrePrincipaleBureau();
    return fenetre ? fenetre->findChild<TKXControleOngletsEtAffichages*>(QStringLiteral("ControleOnglets")) : nullptr;
}

// The tab of that caption, as the strip shows them from the left.
TGraphicTab* OngletPetitEcran(const QString& ALegende)
{
    TKXControleOngletsEtAffichages* controle = OngletsPetitEcran();
    if (controle == nullptr)
        return nullptr;
    std::vector<TGraphicTab*> onglets = controle->Onglets();
    std::sort(onglets.begin(), onglets.end(), [](TGraphicTab* A, TGraphicTab* B) { return A->x() < B->x(); });
    for (size_t i = 0; i < std::size(OngletsPrincipaux) && i < onglets.size(); ++i)
        if (QString::fromUtf16(OngletsPrincipaux[i].Legende) == ALegende)
            return onglets[i];
    return nullptr;
}

bool OngletCourantPetitEcran(const QString& ALegende)
{
    TKXControleOngletsEtAffichages* controle = OngletsPetitEcran();
    return controle && OngletPetitEcran(ALegende) && controle->OngletCourant() == OngletPetitEcran(ALegende);
}

QLineEdit* EditeurPetitEcran()
{
    TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
    return fiche ? EditeurGrilleBureau(fiche->Liste().Grille()) : nullptr;
}

QString TexteRectPetitEcran(const QRect& ARect)
{
    return QStringLiteral("%1x%2+%3+%4").arg(ARect.width()).arg(ARect.height()).arg(ARect.x()).arg(ARect.y());
}

QFileDialog* DialogueFichiersPetitEcran()
{
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return d && d->isVisible() ? d : nullptr;
}

// The dialog as the X server places it: centred over the main window and inside the screen.
void VerifierDialogueCentre(TContexteBureau& AContexte, const QString& AEtape)
{
    TPlaceX dialogue;
    TPlaceX proprietaire;
    QString erreur = LirePlaceAuServeurX(DialogueFichiersPetitEcran(), dialogue);
    if (erreur.isEmpty())
        erreur = LirePlaceAuServeurX(FenetrePrincipaleBureau(), proprietaire);
    VerifierBureau(AContexte, AEtape, erreur.isEmpty(), QStringLiteral("les places au serveur X"), erreur);
    if (!erreur.isEmpty())
        return;
    const QRect ecran = QGuiApplication::primaryScreen()->geometry();
    const QRect d = dialogue.Client;
    const QRect p = proprietaire.Client;
    std::fprintf(stderr, "orv-e2e-bureau: %s : écran %s, fenêtre %s, dialogue %s\n", qPrintable(AEtape),
                 qPrintable(TexteRectPetitEcran(ecran)), qPrintable(TexteRectPetitEcran(p)),
                 qPrintable(TexteRectPetitEcran(d)));
    VerifierBureau(AContexte, AEtape, ecran.contains(d), QStringLiteral("le dialogue entier à l'écran"),
                   TexteRectPetitEcran(d));
    // Centred on its owner, then kept on the screen: a pixel or two for the rounding.
    const int x = std::clamp(p.center().x() - d.width() / 2, ecran.left(), ecran.right() + 1 - d.width());
    const int y = std::clamp(p.center().y() - d.height() / 2, ecran.top(), ecran.bottom() + 1 - d.height());
    VerifierBureau(AContexte, AEtape, std::abs(d.x() - x) <= 2 && std::abs(d.y() - y) <= 2,
                   QStringLiteral("le dialogue centré sur sa fenêtre, en %1,%2").arg(x).arg(y),
                   TexteRectPetitEcran(d));
}

// A click through the X server on the target of AVers while the input is open: the input ends,
// and the target does what the click asks in the same click.
void CliquerPendantSaisie(TContexteBureau& AContexte, const QString& AEtape, QWidget* ACible, QPoint APoint = {-1, -1})
{
    VerifierBureau(AContexte, AEtape, EditeurPetitEcran() != nullptr, QStringLiteral("une saisie ouverte"));
    const QString erreur = CliquerAuServeurX(ACible, APoint);
    VerifierBureau(AContexte, AEtape, erreur.isEmpty(), QStringLiteral("le clic au serveur X"), erreur);
}

QElapsedTimer& DepuisClic()
{
    static QElapsedTimer depuis;
    return depuis;
}

} // namespace

std::vector<TEtapeBureau> TableEtapesPetitEcranBureau(TContexteBureau& AContexte)
{
    std::vector<TEtapeBureau> etapes;
    EtapesConnexion(AContexte, etapes);
    TContexteBureau* c = &AContexte;
    const QString plannings = QString::fromUtf16(OngletsPrincipaux[0].Legende);
    const QString utilisateurs = QString::fromUtf16(OngletsPrincipaux[1].Legende);
    etapes.push_back({3, QStringLiteral("petit-onglet"), nullptr, [c, utilisateurs] {
                          CliquerOngletBureau(*c, QStringLiteral("3 petit-onglet"), utilisateurs);
                      }});
    // "Import texte" asks for its file first: the real dialog, over the main window.
    etapes.push_back({3, QStringLiteral("petit-import"),
                      [] {
                          TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
                          return fiche && fiche->Presentateur().NombreLignes() > 0;
                      },
                      [c] {
                          const QString erreur = CliquerAuServeurX(
                              FicheUtilisateursBureau()->findChild<QWidget*>(QStringLiteral("BtnImportAscii")));
                          VerifierBureau(*c, QStringLiteral("3 petit-import"), erreur.isEmpty(),
                                         QStringLiteral("« Import texte » cliqué"), erreur);
                      }});
    etapes.push_back({3, QStringLiteral("petit-dialogue-fichiers"),
                      [] {
                          // Mapped, and a moment for the server to place it.
                          if (DialogueFichiersPetitEcran() == nullptr)
                              return false;
                          if (!DepuisClic().isValid())
                              DepuisClic().start();
                          return DepuisClic().elapsed() > 500;
                      },
                      [c] {
                          DepuisClic().invalidate();
                          VerifierDialogueCentre(*c, QStringLiteral("3 petit-dialogue-fichiers"));
                          (void)Activer(DialogueFichiersPetitEcran());
                          const QString erreur = TaperAuClavier({QStringLiteral("Escape")});
                          VerifierBureau(*c, QStringLiteral("3 petit-dialogue-fichiers"), erreur.isEmpty(),
                                         QStringLiteral("Échap tapé"), erreur);
                      },
                      30000, true});
    // The creation line's input open, the plannings tab clicked.
    etapes.push_back({3, QStringLiteral("petit-saisie"),
                      [] { return QApplication::activeModalWidget() == nullptr && FicheUtilisateursBureau(); },
                      [] {
                          (void)Activer(FenetrePrincipaleBureau());
                          CliquerLigneCreationBureau();
                      }});
    etapes.push_back({3, QStringLiteral("petit-saisie-onglet"), [] { return EditeurPetitEcran() != nullptr; },
                      [c, plannings] {
                          CliquerPendantSaisie(*c, QStringLiteral("3 petit-saisie-onglet"),
                                               OngletPetitEcran(plannings));
                          DepuisClic().start();
                      },
                      10000, true});
    etapes.push_back({3, QStringLiteral("petit-onglet-change"),
                      [plannings] { return OngletCourantPetitEcran(plannings) && EditeurPetitEcran() == nullptr; },
                      nullptr, 10000, true});
    // The pointer left on the tab it clicked: no menu of the tab's.
    etapes.push_back({3, QStringLiteral("petit-sans-menu"),
                      [] { return DepuisClic().elapsed() > RepositionPointeurMs; },
                      [c] {
                          QWidget* popup = QApplication::activePopupWidget();
                          VerifierBureau(*c, QStringLiteral("3 petit-sans-menu"), popup == nullptr,
                                         QStringLiteral("aucun menu après le clic sur l'onglet"),
                                         popup ? popup->objectName() : QString());
                          if (popup)
                              popup->close();
                      },
                      10000, true});
    // Back on the users, the input open again, "Fichier" clicked in the bar.
    etapes.push_back({3, QStringLiteral("petit-retour"), nullptr, [c, utilisateurs] {
                          CliquerOngletBureau(*c, QStringLiteral("3 petit-retour"), utilisateurs);
                      }});
    etapes.push_back({3, QStringLiteral("petit-saisie-2"),
                      [] {
                          TFicheListeUtilisateurs* fiche = FicheUtilisateursBureau();
                          return fiche && fiche->Presentateur().NombreLignes() > 0;
                      },
                      [] { CliquerLigneCreationBureau(); }});
    etapes.push_back({3, QStringLiteral("petit-saisie-fichier"), [] { return EditeurPetitEcran() != nullptr; },
                      [c] {
                          auto* barre = FenetrePrincipaleBureau()->findChild<QMenuBar*>(QStringLiteral("MainMenu"));
                          auto* fichier = FenetrePrincipaleBureau()->findChild<QMenu*>(QStringLiteral("MenuFichier"));
                          VerifierBureau(*c, QStringLiteral("3 petit-saisie-fichier"), barre && fichier,
                                         QStringLiteral("« Fichier » dans la barre"));
                          if (barre && fichier)
                              CliquerPendantSaisie(*c, QStringLiteral("3 petit-saisie-fichier"), barre,
                                                   barre->actionGeometry(fichier->menuAction()).center());
                      }});
    etapes.push_back({3, QStringLiteral("petit-menu-fichier"),
                      [] {
                          auto* fichier = FenetrePrincipaleBureau()->findChild<QMenu*>(QStringLiteral("MenuFichier"));
                          return fichier && fichier->isVisible() && EditeurPetitEcran() == nullptr;
                      },
                      [] {
                          for (QMenu* menu : FenetrePrincipaleBureau()->findChildren<QMenu*>())
                              menu->hide();
                      },
                      10000, true});
    etapes.push_back({3, QStringLiteral("petit-quitter"), [] { return QApplication::activePopupWidget() == nullptr; },
                      [c] {
                          auto* quitter = FenetrePrincipaleBureau()->findChild<QAction*>(QStringLiteral("CmdQuitter"));
                          VerifierBureau(*c, QStringLiteral("3 petit-quitter"), quitter && quitter->isEnabled(),
                                         QStringLiteral("« Quitter » dans « Fichier »"));
                          if (quitter)
                              quitter->trigger();
                      }});
    return etapes;
}

} // namespace orv::bureau
