#pragma once
// The screens the main window's displays show, filed by the class name each display names.
// Each screen's unit files its maker at start-up; a display whose class has no maker shows a
// placeholder naming it, so the window works while screens are still being added.
//
// Main thread only.

#include <QString>
#include <functional>

class QWidget;
struct IServeur;

namespace orv {

struct TypeServicesFenetrePrincipale;

// What a screen receives when its display becomes current.
struct TContexteFiche
{
    QWidget* Parent = nullptr;
    // The server the window was given; null before SetServeur.
    IServeur* Serveur = nullptr;
    const TypeServicesFenetrePrincipale* Services = nullptr;
};

using TypeCreationFiche = std::function<QWidget*(const TContexteFiche& AContexte)>;

// A screen that shows what the server or the user base holds implements it as well as QWidget:
// the window calls it when the server's state, the user base or the connected clients change.
class IActualisable
{
public:
    virtual ~IActualisable() = default;
    virtual void Actualiser() = 0;
};

// A second maker for one class replaces the first (tests put their own in).
void EnregistrerFicheAffichage(const QString& AClasse, TypeCreationFiche ACreation);
void RetirerFicheAffichage(const QString& AClasse);
// Null when no maker is filed for the class.
QWidget* CreerFicheAffichage(const QString& AClasse, const TContexteFiche& AContexte);

} // namespace orv
