#pragma once
// The desktop run driven as a person would drive it: a table of steps, each a condition polled
// every 10 ms from whatever loop turns (the program's own, a modal dialog's, an in-place input's),
// an action, and a time bound. The step index moves on before the action runs, so that an action
// that opens a modal loop lets the next step drive that loop. A step with a picture saves the
// whole screen (popups included) as NN-<name>.png once its condition holds; the pictures end in a
// contact sheet. A step past its bound fails the run: its picture is saved as echec-<name>.png and
// the program is stopped as SIGTERM stops it.

#include <QElapsedTimer>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class QWidget;

namespace orv::bureau {

struct TEtapeBureau
{
    // The number of the step on the person's path (the picture's NN) and its name.
    int Numero = 0;
    QString Nom;
    std::function<bool()> Condition;
    std::function<void()> Action;
    int BorneMs = 30000;
    bool Capture = false;
};

class TScenarioBureau : public QObject
{
public:
    TScenarioBureau(std::vector<TEtapeBureau> AEtapes, QString ADossierEcrans);

    void Demarrer();
    // What went wrong, or empty once every step has run.
    QString Echec() const;
    bool Termine() const { return FIndice >= FEtapes.size(); }
    // A check of a step that failed: the run fails with it, after the step's action.
    void Signaler(const QString& AProbleme);
    // The pictures saved so far side by side, with their names, as planche.png.
    bool EcrirePlanche() const;

private:
    void Sonder();
    void Capturer(const QString& ANomFichier);
    void Echouer(const QString& AMessage);

    std::vector<TEtapeBureau> FEtapes;
    QString FDossier;
    size_t FIndice = 0;
    QTimer FSonde;
    QElapsedTimer FDebutEtape;
    bool FOccupe = false;
    QString FEchec;
    std::vector<std::pair<QString, QImage>> FImages;
};

// ---- what a step does, as a person would

// The visible top-level window or modal dialog of that object name; nil when there is none.
QWidget* FenetreVisible(const QString& ANom);
QWidget* ModalActif(const QString& ANom);
// Text typed into the widget that has the focus in AFenetre, as key events carrying it.
void Taper(QWidget* AFenetre, const QString& ATexte);
void Touche(QWidget* ACible, int ATouche);
void Cliquer(QWidget* ACible, QPoint APoint = {-1, -1});
// Keys typed through the X server as a keyboard sends them (XTest events from xdotool, Shift
// held for a capital, the French layout the run gives the server, so that "é" is a key of its
// own): key names as xdotool knows them ("Return", "Escape", "shift+Tab"). The events reach the
// window that has the X focus once the loop turns; an empty answer, or what went wrong.
QString TaperAuClavier(const QStringList& ATouches);
// The key names that type ATexte on that layout.
QStringList TouchesDuTexte(const QString& ATexte);
// A left click through the X server at the middle of the widget, where the screen shows it
// (XTest events from xdotool): a control drawn outside its window gets nothing. An empty answer,
// or what went wrong.
QString CliquerAuServeurX(QWidget* ACible, QPoint APoint = {-1, -1});
// The X focus given to that window as another program would take it (xdotool windowfocus): the
// window that had it is left, as when a person switches windows. An empty answer, or what went
// wrong.
QString FocaliserAuServeurX(QWidget* AFenetre);
// Where the X server shows a top-level window, as another program reads it (xwininfo, xprop):
// its client on the root window and the frame a window manager put around it
// (_NET_FRAME_EXTENTS; none without a manager). An empty answer, or what went wrong.
struct TPlaceX
{
    QRect Client;
    QMargins Cadre;
};
QString LirePlaceAuServeurX(QWidget* AFenetre, TPlaceX& APlace);
// The work area the window manager publishes on the root window (_NET_WORKAREA, its first
// desktop's). An empty answer, or what went wrong.
QString LireZoneDeTravailAuServeurX(QRect& AZone);
// The X property of 32-bit cardinals AValeurs set on the window AFenetre (its X id) as another
// program sets it (xprop -set). An empty answer, or what went wrong.
QString PoserProprieteX(const QString& AFenetre, const QString& APropriete, const QList<int>& AValeurs);
// The French layout on the run's X server (setxkbmap); an empty answer, or what went wrong.
QString DisposerClavierFrancais();
// Without a window manager nothing is active after a modal closes: the window is made so.
bool Activer(QWidget* AFenetre);
// Lets the loop run for a while (a screen drawn, a field filled).
void LaisserTourner(int AMs);

} // namespace orv::bureau
