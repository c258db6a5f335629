#pragma once
// The controller's side of its screens. The screens are built above the controller (admin/), so
// the controller reaches them only through these interfaces: the screens' library registers its
// factory in the extension registry from its unit table, and the controller asks the registry.
// Without a factory (the controller's own tests, a program linked without the screens) or without
// a graphical application (the service) the controller runs headless: messages on the console, no
// window, no lock button.
//
// Main thread only, as every screen.

#include "foundation/DictionnaireExtensions.h"
#include "platform/app/Application.h"
#include "platform/com/Interface.h"

#include <QString>

class QWidget;

namespace orv {

struct IServeur;
struct IVerrouillageAdministrationAuthentification;

// The main window as the application object sees it.
struct IFenetrePrincipaleControleur : IInterface
{
    static constexpr TGUID IID = "{6E0C3B7A-41D2-4E0B-9F58-2C7A51D90E11}"_guid;
    // The server whose state the window shows and switches.
    virtual void SetServeur(IServeur* AServeur) = 0;
    // The start operation once the window shows: locks the screens, asks for a login, activates
    // the server after it and opens the first tab.
    virtual void ApresDemarrage() = 0;
    // The automatic-update commands: shown or hidden, and their caption (empty while shown: the
    // caption for the user's "MAJ Automatique" switch as it stands).
    virtual void MettreAJourCommandesMAJ(bool AVisibles, const QString& ALegende) = 0;
    virtual void Afficher() = 0;
    // The window itself, for whatever must stand over it (modal dialogs, the lock's pass).
    virtual QWidget* Fenetre() = 0;

protected:
    ~IFenetrePrincipaleControleur() = default;
};

// What the screens' library offers the controller.
struct IFabriqueEcransControleur : IInterface
{
    static constexpr TGUID IID = "{A3F1D6C2-8B4E-4C57-B0A9-7D25E6F3C418}"_guid;

    // The graphical set-up, before anything may show a message: the skinned simple-message
    // stack in place of the console one, the form assistant, the wait hook, the queue of boxes
    // held until AfficherMessagesEnAttente.
    virtual void InitialiserGraphique() = 0;
    // The skin manager with the controller's two colour sets, registered as IGestionSkin.
    virtual void RecenserGestionSkin() = 0;
    // The pictures, generated letters and hints, once the application's launch has begun.
    virtual void DemarrerGraphique() = 0;
    // The boxes queued while the screens were not shown yet.
    virtual void AfficherMessagesEnAttente() = 0;
    // Undoes InitialiserGraphique and DemarrerGraphique.
    virtual void FinaliserGraphique() = 0;

    // A title and a message in the wait window, until the user presses its button.
    virtual void AfficherMessage(const QString& ATitre, const QString& AMessage) = 0;

    // Nil until the main window exists in the screens' library.
    virtual Ref<IFenetrePrincipaleControleur> CreerFenetrePrincipale() = 0;

    // The lock button: its delay menu, its countdown panel (widening the parent by its width when
    // asked) and its picture and hint; AMettreAJour alone refreshes the picture and hint.
    virtual void AttacherBoutonVerrou(IVerrouillageAdministrationAuthentification* AVerrou, QWidget* ABouton,
                                      bool AAvecPanneau, bool AAjusterParent) = 0;
    virtual void MettreAJourBoutonVerrou(IVerrouillageAdministrationAuthentification* AVerrou, QWidget* ABouton) = 0;

    // A plain skin manager for a question asked before the screens' own is registered (the box
    // would show in grey without one), registered as IGestionSkin until the holder returned is
    // released; nil when a skin manager is registered already.
    virtual Ref<IInterface> GestionSkinTemporaire() { return {}; }

    // Asks every window but AFicheAGarder (the main window when nil) to close and the edit in
    // progress to end; True when something was asked, so that the caller tries again later.
    virtual bool FermerFenetresEtTerminerSaisie(QWidget* AFicheAGarder) = 0;

protected:
    ~IFabriqueEcransControleur() = default;
};

// Nil when the program runs without screens: none linked, or an application made without its
// graphical layer, where a widget cannot even be made.
inline Ref<IFabriqueEcransControleur> GetFabriqueEcransControleur()
{
    if (const TApplication* application = Application(); application && !application->Graphique())
        return {};
    return GetExtensionInterface<IFabriqueEcransControleur>();
}

} // namespace orv
