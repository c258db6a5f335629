#pragma once
// The person's path through the desktop controller, one family of steps per part of the path,
// in one table. A later screen adds its family where its steps come on the path.

#include "ScenarioBureau.h"

class QLineEdit;

namespace orv {
class TFicheListeUtilisateurs;
class TZubWidgetListe;
} // namespace orv

namespace orv::bureau {

// What the steps share: the super user's password the fixture gave the base, what was seen on
// the way, and the state of the server when the window closed.
struct TContexteBureau
{
    TScenarioBureau* Scenario = nullptr;
    QString MotDePasseSpr;
    int MessagesIdentifiantIncorrect = 0;
    bool FenetreFermee = false;
    bool ServeurActifALaFermeture = true;
};

// 1 and 2: the locked start, a wrong password, then the right one.
void EtapesConnexion(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);
// 3: the users tab, its list without the guest.
void EtapesUtilisateurs(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);
// 5 to 8: bob edited in place, the profile "Secretariat" made and changed, bob assigned to it.
void EtapesProfils(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);
// 9: the plannings tab: a planning added and renamed, its HTTPS publication, its public port.
void EtapesPlannings(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);
// 10: the security parameters, read-only while active, then level 4 and a privileged range.
void EtapesSecurite(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);
// 11: no input for the lock's delay, then the lock's button pressed and its login cancelled.
void EtapesVerrou(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);
// 12: "Fichier" > "Quitter", the super user's login, the deactivation.
void EtapesFin(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);
// 13 and 14, a run of their own: a text file and a directory imported from the users tab.
void EtapesImport(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);
std::vector<TEtapeBureau> TableEtapesImportBureau(TContexteBureau& AContexte);
// 12, before "Quitter": the password command and "A propos" from the menus, the screens locked again.
void EtapesMenus(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes);

// 3, a run of its own at a small screen under a window manager: every button of the users tab
// whole on screen, the window manager's frame included.
std::vector<TEtapeBureau> TableEtapesCadreBureau(TContexteBureau& AContexte);

// 3, a run of its own at 640x480 without a window manager: the file dialog centred over its owner,
// and a click on a tab or on "Fichier" while an input is open (EtapesPetitEcran.cpp).
std::vector<TEtapeBureau> TableEtapesPetitEcranBureau(TContexteBureau& AContexte);

// The whole path, in the order a person walks it.
std::vector<TEtapeBureau> TableEtapesBureau(TContexteBureau& AContexte);

// What only shows once the program's loop has ended (the window closed, the server stopped).
void VerifierApresBoucle(TContexteBureau& AContexte);

// The lock's delay of the path, armed by step 11 alone: short, so that it does not wait minutes.
inline constexpr int DelaiVerrouBureauS = 4;

// What the step families look at alike.
// The main window, once it shows.
QWidget* FenetrePrincipaleBureau();
// The users tab's screen, once it shows.
TFicheListeUtilisateurs* FicheUtilisateursBureau();
// A tab chosen by a click on it, as a person does: the window's guard on leaving the current
// display runs.
void CliquerOngletBureau(TContexteBureau& AContexte, const QString& AEtape, const QString& ALegende);
// Each failed check names its step and what was seen.
void VerifierBureau(TContexteBureau& AContexte, const QString& AEtape, bool ATenu, const QString& AAttendu,
                    const QString& AVu = QString());
// The text of the question or message box on screen; empty when none.
QString TexteModalBureau();
// A click on the users list's creation line, on its first cell: the walk login, name, first name
// starts with its input.
void CliquerLigneCreationBureau();
// The input laid over a cell of the grid while it edits in place; nil when none is open.
QLineEdit* EditeurGrilleBureau(TZubWidgetListe& AGrille);
// The control of the main window that takes the keys, once the window is active again as a
// person's click on it makes it: the toolkit gives the keys back to the window's focused control.
QWidget* FocusFenetrePrincipaleBureau();
// Whether the state line says the controller runs.
bool ServeurActifBureau();
// What a failed focus check saw: the object's name, the start/stop button's among them.
QString NomFocusBureau(const QWidget* AFocus);

} // namespace orv::bureau
