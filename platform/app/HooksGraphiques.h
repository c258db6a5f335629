#pragma once
// What only the toolkit's graphical layer (Qt Gui and Widgets) can do, asked by the layers that
// every mode runs. The program of the service never maps that layer: the library of the screens'
// platform (platform/graphique) fills these hooks from its unit when a start with windows loads
// it, and an empty hook answers what a process without windows answers (no window, no box, the
// default answer, nothing opened). Filled once, at the units' initialisation, before the
// application object starts; read on the main thread.

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QCoreApplication;
class QEvent;
class QObject;
class QPlainTextEdit;

namespace orv {

class TApplication;
struct TypeBoiteMessage;

struct TypeHooksGraphiques
{
    // The toolkit's graphical application object, whose events go through AProprietaire's
    // exception handling as the core one's do.
    std::function<std::unique_ptr<QCoreApplication>(int& AArgc, char** AArgv, TApplication& AProprietaire)>
        CreerApplication;
    // The application's top-level windows (widgets), in the toolkit's order.
    std::function<QList<QObject*>()> FenetresPrincipales;
    // Hides the pop-up windows and the hint shown.
    std::function<void()> CacherFenetresSurgissantes;
    // Shows a message box on the screen and answers the modal result; ABoitesHorsEcran lets it be
    // shown on the offscreen platform. It answers the result of a box closed without a choice when
    // nobody could see it.
    std::function<int(const TypeBoiteMessage& ABoite, bool ABoitesHorsEcran)> MontrerBoite;
    // Triggers a menu action, ASender travelling as its data for the time of the click.
    std::function<void(QObject* AAction, QObject* AEmetteur)> DeclencherAction;
    // Whether the application holds the active window of the desktop.
    std::function<bool()> ApplicationActive;
    // The position on the screen of a mouse event.
    std::function<QPoint(QEvent* AEvenement)> PositionGlobaleSouris;
    // Adds a line at the end of a plain-text view and scrolls to it.
    std::function<void(QPlainTextEdit* AMemo, const QString& ATexte)> AjouterAuMemo;
    // Opens a local file or folder with the desktop's program for it.
    std::function<void(const QString& AChemin)> OuvrirFichierLocal;
};

// The process's hooks; all empty until the graphical layer's unit fills them.
TypeHooksGraphiques& HooksGraphiques();

// Whether a graphical layer is present (its application object can be made).
inline bool CoucheGraphiquePresente()
{
    return static_cast<bool>(HooksGraphiques().CreerApplication);
}

} // namespace orv
