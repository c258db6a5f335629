#pragma once
// The application object that runs the program: the program's entry creates it, stores it with
// DefinirApplication and calls Executer, which sets up, launches, runs the message loop and
// stops. It drives the application services (S_Defaut whenever the message queue is empty,
// S_OnIdle from the idle event), fires the start and closing notifications, and gives the
// program its temporary folder. Descendants fill set-up, launch and stop.
//
// Main thread only. Another thread ends the loop with the GUI application's Terminate.

#include "foundation/ClasseFinalisable.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/I_ModeCommit.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/app/Application.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Methode.h"
#include "serialisation/I_InvocateurMultiple.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(ApplicationTramontis_RS_ApplicationNonInitialisee, u"Tramontis : Application non initialisée")
ORV_RESOURCESTRING(ApplicationTramontis_RS_CreationDossierImpossible_SS,
                   u"Impossible de créer le dossier temporaire \"%s\" : %s")
ORV_RESOURCESTRING(ApplicationTramontis_RS_DossierAutreUtilisateur_S,
                   u"Le dossier temporaire \"%s\" appartient à un autre utilisateur")
ORV_RESOURCESTRING(ApplicationTramontis_RS_PasUnDossier_S, u"Le dossier temporaire \"%s\" n'est pas un dossier")

// The closing notification: fired by the outermost stop, before the windows are destroyed.
using TNotifFermetureApplication = TMethode<void()>;

class TGestionnaireInvocateursMultiples;

class TApplicationTramontis : public TObjetInterfacable
{
    ORV_CLASSE(TApplicationTramontis, TObjetInterfacable)
public:
    // Not freed at the last release: the unit that holds the application singleton frees it.
    TApplicationTramontis();
    ~TApplicationTramontis() override;

    // The description of the running application, registered by set-up; nil here.
    virtual Ref<IInformationApplication> GetInformationApplication() { return {}; }
    // Shows ATexte in the standard message box; the title is not used here.
    virtual void AfficherMessage(const QString& ATitre, const QString& ATexte);
    virtual void Rafraichir() {}
    virtual QString GetTexteParametre(const QString& ANom);
    // True: Executer returns at once, without set-up nor stop.
    virtual bool DoitAbandonnerExecution() { return false; }

    // Set-up and launch, the loop, then stop, which runs whatever happened before. An EAbort
    // from set-up or launch ends the program silently; another Exception shows its message (when
    // not empty) through the simple messages, then ends it; anything else raised skips the loop.
    // Nothing escapes.
    virtual void Executer();
    // Set-up. Only the outermost call hooks the GUI application: assertion handler, idle event,
    // initialisation of the toolkit. Every call registers the description of the application
    // unless one is registered already.
    virtual void Initialiser();
    // Launch; nothing here.
    virtual void Demarrer() {}
    // Stop. The outermost call removes the description, fires the closing notification and
    // unhooks the GUI application, destroying its windows.
    virtual void Finaliser();
    // The main loop: until the GUI application is terminated, invokes the S_Defaut services
    // when the queue is empty and handles one message; an exception raised in a pass goes to
    // the GUI application's exception handler and the loop goes on. The start notification is
    // fired after the first message handled. After the loop, S_Defaut once more, then every
    // service is stopped.
    virtual void BoucleMessages();

    // The application's temporary folder, created private to this user when missing:
    // <TEMP, else the system's>/Tramontis/<program>-<major version>-<class name>/. An
    // IInformationApplication must be registered. Raises when the folder cannot be created or
    // belongs to another user.
    QString GetRepertoireTemporaire();

    // The idle handler put in place of the GUI application's by set-up: the previous handler,
    // the extra one, then the S_OnIdle services; ADone stays True only when it was and every
    // service answered True. Nothing while the application is not active.
    void TraiterInactivite(TObject* ASender, bool& ADone);

    // The multicast invoker of TNotifyEvent fired once, after the first message of the loop,
    // with the application object as sender.
    const Ref<IInvocateurMultiple>& GetNotificationDemarrage() const { return FNotificationDemarrage; }
    // The multicast invoker of TNotifFermetureApplication, from the notification manager.
    Ref<IInvocateurMultiple> GetNotificationFermeture();
    // The manager of the application's notifications, handed to the components it creates.
    TGestionnaireInvocateursMultiples* GetGestionnaireNotifications() const { return FGestionnaireNotifications.get(); }

    // Chained after the previous idle handler when assigned.
    void SetOnIdleSupplementaire(TApplication::TypeOnIdle AOnIdle) { FOnIdleSupplementaire = std::move(AOnIdle); }

    const QString& GetNomExecutable() const { return FNomExecutable; }
    int32_t GetNiveauInitialisation() const { return FNiveauInitialisation; }
    bool GetActif() const { return FActif; }
    void SetActif(bool AActif) { FActif = AActif; }

private:
    void Terminer();

    QString FNomExecutable;
    int32_t FNiveauInitialisation = 0;
    Ref<IInvocateurMultiple> FNotificationDemarrage;
    bool FActif = true;
    TApplication::TypeOnIdle FOnIdlePrecedent;
    TApplication::TypeOnIdle FOnIdleSupplementaire;
    // Set while TraiterInactivite stands as the GUI application's idle handler.
    bool FInactiviteBranchee = false;
    std::unique_ptr<TGestionnaireInvocateursMultiples> FGestionnaireNotifications;
};

// The default commit mode: commits are never switched off.
class TModeCommitApplication : public TObjetInterfacable, public IModeCommit
{
    ORV_CLASSE(TModeCommitApplication, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IModeCommit)
public:
    bool CommitDesactive() override { return false; }
};

// The application singleton.
class TInstanceApplicationTramontis : public TClasseNonInstanciable
{
public:
    // Stores AApplication, which the singleton then owns, when none is stored yet; a later call
    // is ignored (the object given stays its caller's).
    static void DefinirApplication(TApplicationTramontis* AApplication);
    // The singleton; Exception "Tramontis : Application non initialisée" when none is stored.
    static TApplicationTramontis* ApplicationCourante();
};

// The singleton; Exception "Tramontis : Application non initialisée" when none is stored.
TApplicationTramontis* GetApplicationTramontis();

// The unit's finalisation: frees the application singleton (after Executer has returned).
void FinaliserUniteApplicationTramontis();

} // namespace orv
