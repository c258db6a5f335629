// Step 10 of the person's path: the security parameters read-only while the controller is
// active, then, once it is deactivated, level 4 and the privileged range 10.0.0.1 to 10.0.0.9
// typed on the list's creation row, and the controller activated again. The text in force is
// checked in the program here and in the parameter file after the run.

#include "EtapesBureau.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/FichesSecuriteClientServeur.h"
#include "foundation/DictionnaireExtensions.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "network/I_AdminParametresSecuriteClientServeur.h"
#include "network/I_Serveur.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace orv::bureau {

namespace {

const QString GPremiereSecurite = QStringLiteral("10.0.0.1");
const QString GDerniereSecurite = QStringLiteral("10.0.0.9");

QWidget* FenetreSecuriteBureau()
{
    return FenetreVisible(QStringLiteral("FormServeurLicences"));
}

// Null while the window is missing or the sheet is hidden. The conditions below rely on this to
// keep waiting until the tab has been opened.
TFicheParametreSecuriteClientServeur* FicheSecuriteBureau()
{
    QWidget* fenetre = FenetreSecuriteBureau();
    auto* fiche = fenetre ? fenetre->findChild<TFicheParametreSecuriteClientServeur*>(
                                QStringLiteral("TFicheParametreSecuriteClientServeur"))
                          : nullptr;
    // findChild also returns hidden children, so finding the sheet does not prove that its tab is
    // showing.
    return fiche && fiche->isVisible() ? fiche : nullptr;
}

// A missing IServeur extension counts as inactive, the same answer as a stopped controller.
bool ServeurActifSecurite()
{
    const Ref<IServeur> serveur = GetExtensionInterface<IServeur>();
    return serveur && serveur->GetActif();
}

// Records a problem when ATenu is false and does nothing otherwise. It does not stop its caller:
// the rest of the action still runs, and the next poll ends the run. A failed last check gives "10
// securite : le niveau 4 relu".
void SignalerSecurite(TContexteBureau& AContexte, const QString& AEtape, bool ATenu, const QString& AAttendu)
{
    if (!ATenu)
        AContexte.Scenario->Signaler(AEtape + QStringLiteral(" : ") + AAttendu);
}

// One button serves both ways, so the effect depends on the controller's state at the time: it
// deactivates in securite-active and activates in securite-reactivation. A missing window or
// button makes this a no-op, since Cliquer ignores null.
void CliquerActivationSecurite()
{
    QWidget* fenetre = FenetreSecuriteBureau();
    Cliquer(fenetre ? fenetre->findChild<QWidget*>(QStringLiteral("ButtonArretDemarrage")) : nullptr);
}

TZubWidgetListe* GrillePrivilegieesSecurite()
{
    TFicheParametreSecuriteClientServeur* fiche = FicheSecuriteBureau();
    return fiche ? &fiche->Liste(TypeListeSecurite::Privilegiees)->Grille() : nullptr;
}

// Finds the open cell input among the direct children of the grid's viewport. Null means that no
// input is open, which securite-reactivation takes as the sign that the entry is finished.
QLineEdit* EditeurSecuriteBureau()
{
    TZubWidgetListe* grille = GrillePrivilegieesSecurite();
    if (grille == nullptr)
        return nullptr;
    for (QLineEdit* editeur : grille->viewport()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        if (editeur->isVisible())
            return editeur;
    return nullptr;
}

// An address typed over what the input holds (it opens with its text selected), then Enter.
void SaisirAdresseSecurite(const QString& ATexte)
{
    // Without an open input nothing is typed and nothing is reported here; the following step's
    // condition then stays false until its bound runs out.
    QLineEdit* editeur = EditeurSecuriteBureau();
    if (editeur == nullptr)
        return;
    editeur->setFocus();
    editeur->selectAll();
    for (const QChar c : ATexte) {
        // The character's own code serves as key code. That fits the digits and the dot of an
        // address: '1' is 0x31, which is Qt::Key_1, and '.' is 0x2e, Qt::Key_Period. A lower-case
        // letter would not match its Qt key this way.
        QKeyEvent appui(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editeur, &appui);
        QKeyEvent relache(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(editeur, &relache);
    }
    // Gives the event loop 50 ms between the last character and Enter, so that work queued by the
    // typing is handled before the value is confirmed.
    LaisserTourner(50);
    Touche(editeur, Qt::Key_Return);
}

// Empty when the administration interface is absent, so both content checks of
// securite-reactivation fail and show empty parentheses.
QString TexteEnVigueurSecurite()
{
    const Ref<IAdminParametresSecuriteClientServeur> admin = GetAdminParametresSecuriteClientServeur();
    return admin ? admin->GetTousParametres() : QString();
}

} // namespace

// Appends the steps in the order they must run; nothing is driven here. Each action leaves the
// program in the state that the next step's condition waits for.
void EtapesSecurite(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    // The lambdas copy this pointer and run from the timer long after this function has returned,
    // so AContexte must outlive the scenario. Its Scenario member is read when a check fails, not
    // while the steps are being built.
    TContexteBureau* c = &AContexte;
    AEtapes.push_back(
        {10, QStringLiteral("onglet-securite"), nullptr, [c] {
             auto* controle = FenetreSecuriteBureau()
                                  ? FenetreSecuriteBureau()->findChild<TKXControleOngletsEtAffichages*>(
                                        QStringLiteral("ControleOnglets"))
                                  : nullptr;
             std::vector<TGraphicTab*> onglets = controle ? controle->Onglets() : std::vector<TGraphicTab*>{};
             // The tabs are put in left-to-right order so that index i means the same tab here and
             // in OngletsPrincipaux, whatever order Onglets returns.
             std::sort(onglets.begin(), onglets.end(), [](TGraphicTab* A, TGraphicTab* B) { return A->x() < B->x(); });
             for (size_t i = 0; i < std::size(OngletsPrincipaux) && i < onglets.size(); ++i)
                 if (QString::fromUtf16(OngletsPrincipaux[i].Legende) == QStringLiteral("Sécurité")) {
                     Cliquer(onglets[i], onglets[i]->rect().center());
                     return;
                 }
             // Reached when the legend is not in the table, when fewer tabs exist than its index
             // needs, or when the window or tab control is missing, which leaves the list empty.
             SignalerSecurite(*c, QStringLiteral("10 onglet-securite"), false, QStringLiteral("l'onglet « Sécurité »"));
         }});
    AEtapes.push_back({10, QStringLiteral("securite-active"), [] { return FicheSecuriteBureau() != nullptr; },
                       [c] {
                           TFicheParametreSecuriteClientServeur* fiche = FicheSecuriteBureau();
                           const QString etape = QStringLiteral("10 securite-active");
                           SignalerSecurite(*c, etape, ServeurActifSecurite(), QStringLiteral("le serveur actif"));
                           SignalerSecurite(*c, etape,
                                            !fiche->Curseur()->isEnabled() && fiche->Presentateur().LectureSeule(),
                                            QStringLiteral("en lecture seule tant que le serveur est actif"));
                           // Clicked last, because the two checks above hold only while the
                           // controller is still active.
                           CliquerActivationSecurite();
                       }});
    // Waits for the cursor to be enabled as well as for the controller to stop: the sheet must
    // have left read-only before keys and clicks are sent to it.
    AEtapes.push_back({10, QStringLiteral("securite-desactivee"),
                       [] {
                           TFicheParametreSecuriteClientServeur* fiche = FicheSecuriteBureau();
                           return fiche && !ServeurActifSecurite() && fiche->Curseur()->isEnabled();
                       },
                       [] {
                           TFicheParametreSecuriteClientServeur* fiche = FicheSecuriteBureau();
                           fiche->Curseur()->setFocus();
                           // End sends the cursor to the end of its range; the later checks expect
                           // that to be level 4.
                           Touche(fiche->Curseur(), Qt::Key_End);
                           TZubWidgetListe* grille = GrillePrivilegieesSecurite();
                           // Rows count from 0, so the last fixed row is FixedRows() - 1: with two
                           // fixed rows, row 1. The click goes to the viewport, the widget that
                           // also holds the cell inputs.
                           Cliquer(grille->viewport(),
                                   grille->RectangleCellule(0, grille->Liste().FixedRows() - 1).center());
                       }});
    AEtapes.push_back({10, QStringLiteral("plage-de"),
                       [] {
                           const QLineEdit* editeur = EditeurSecuriteBureau();
                           return editeur && editeur->text().isEmpty();
                       },
                       [] { SaisirAdresseSecurite(GPremiereSecurite); }});
    // An input is open before and after the first address is confirmed, so its presence proves
    // nothing. The pending first address is what shows that Enter was taken and that the second
    // bound is now expected.
    AEtapes.push_back({10, QStringLiteral("plage-a"),
                       [] {
                           TFicheParametreSecuriteClientServeur* fiche = FicheSecuriteBureau();
                           return fiche && EditeurSecuriteBureau() &&
                                  fiche->Presentateur().PremiereAdresseEnAttente(TypeListeSecurite::Privilegiees) ==
                                      GPremiereSecurite;
                       },
                       [] { SaisirAdresseSecurite(GDerniereSecurite); }});
    // The closed input and the single row together show that the two addresses became one range.
    AEtapes.push_back({10, QStringLiteral("securite-reactivation"),
                       [] {
                           TFicheParametreSecuriteClientServeur* fiche = FicheSecuriteBureau();
                           return fiche && EditeurSecuriteBureau() == nullptr &&
                                  fiche->Presentateur().LignesListe(TypeListeSecurite::Privilegiees).size() == 1;
                       },
                       [c] {
                           const QString etape = QStringLiteral("10 securite-reactivation");
                           const QString texte = TexteEnVigueurSecurite();
                           // The closing semicolon is part of the match, so that a value such as
                           // 40 would not pass for 4. The whole text goes into the message to show
                           // what was in force instead.
                           SignalerSecurite(*c, etape, texte.contains(QStringLiteral("NiveauSecurite:4;")),
                                            QStringLiteral("le niveau 4 en vigueur (") + texte + u')');
                           SignalerSecurite(
                               *c, etape,
                               texte.contains(QStringLiteral("IP:10.0.0.1:10.0.0.9:"
                                                             "ParametreSecuriteClientServeur_AdressePrivilegiee:"
                                                             "ParametreSecuriteClientServeur_Aucune;")),
                               QStringLiteral("la plage privilégiée en vigueur (") + texte + u')');
                           (void)Activer(FenetreSecuriteBureau());
                           CliquerActivationSecurite();
                       }});
    // Checks the level again after the restart, in the presenter and on the cursor, since one
    // could be right while the other shows a stale value.
    AEtapes.push_back({10, QStringLiteral("securite"),
                       [] {
                           TFicheParametreSecuriteClientServeur* fiche = FicheSecuriteBureau();
                           return fiche && ServeurActifSecurite() && !fiche->Curseur()->isEnabled();
                       },
                       [c] {
                           TFicheParametreSecuriteClientServeur* fiche = FicheSecuriteBureau();
                           SignalerSecurite(*c, QStringLiteral("10 securite"),
                                            fiche->Presentateur().Niveau() == 4 && fiche->Curseur()->value() == 4,
                                            QStringLiteral("le niveau 4 relu"));
                       },
                       30000, true});
}

} // namespace orv::bureau
