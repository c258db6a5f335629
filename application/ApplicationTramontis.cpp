#include "application/ApplicationTramontis.h"

#include "application/ServicesApplication.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionAssertions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/KXPath.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/Debogueur.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"
#include "platform/vcl/BoiteMessage.h"
#include "serialisation/InvocateurMultiple.h"

#include <QScopeGuard>
#include <QWidget>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

TApplicationTramontis* GApplication = nullptr;

[[noreturn]] void EchecCreation(const QString& ADossier, int AErreur)
{
    throw Exception(
        Format(ApplicationTramontis_RS_CreationDossierImpossible_SS(), {ADossier, SysErrorMessage(AErreur)}));
}

// The folder itself, never a link to one.
struct stat EtatDossier(const QString& ADossier, const QByteArray& AChemin)
{
    struct stat etat
    {};
    if (::lstat(AChemin.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode))
        throw Exception(Format(ApplicationTramontis_RS_PasUnDossier_S(), {ADossier}));
    return etat;
}

// The shared parent of the programs' folders: every user may put a folder of his own there,
// and nobody may remove another's (like the system's temporary folder).
void CreerDossierCommun(const QString& ADossier)
{
    const QByteArray chemin = CheminSysteme(ADossier);
    if (::mkdir(chemin.constData(), 01777) == 0) {
        // The creation mask has taken bits off.
        ::chmod(chemin.constData(), 01777);
        return;
    }
    if (errno != EEXIST)
        EchecCreation(ADossier, errno);
    EtatDossier(ADossier, chemin);
}

// The program's own folder: private to this user. One left by another user (or a link put in
// its place) is refused: its owner could read or replace what the program writes there.
void CreerDossierPrive(const QString& ADossier)
{
    const QByteArray chemin = CheminSysteme(ADossier);
    if (::mkdir(chemin.constData(), 0700) != 0 && errno != EEXIST)
        EchecCreation(ADossier, errno);
    const struct stat etat = EtatDossier(ADossier, chemin);
    if (etat.st_uid != ::geteuid())
        throw Exception(Format(ApplicationTramontis_RS_DossierAutreUtilisateur_S(), {ADossier}));
    if ((etat.st_mode & 07777) != 0700 && ::chmod(chemin.constData(), 0700) != 0)
        EchecCreation(ADossier, errno);
}

} // namespace

TApplicationTramontis::TApplicationTramontis()
    : TObjetInterfacable(false), FNomExecutable(ChangeFileExt(ExtractFileName(NomFichierProgramme()), QString())),
      FNotificationDemarrage(TInvocateurMultiple::CreerPourType(TypeInfo<TNotifyEvent>())),
      FGestionnaireNotifications(std::make_unique<TGestionnaireInvocateursMultiples>())
{}

TApplicationTramontis::~TApplicationTramontis()
{
    // A stop that never came must not leave the GUI application calling into a freed object.
    if (FInactiviteBranchee && Application())
        Application()->OnIdle = nullptr;
}

void TApplicationTramontis::AfficherMessage(const QString& ATitre, const QString& ATexte)
{
    Q_UNUSED(ATitre);
    TypeBoiteMessage boite;
    boite.Texte = ATexte;
    boite.Boutons = {TypeBoutonBoite{mrOk, {}}};
    AfficherBoiteMessage(boite);
}

QString TApplicationTramontis::GetTexteParametre(const QString& ANom)
{
    Q_UNUSED(ANom);
    return QString();
}

void TApplicationTramontis::Terminer()
{
    if (TApplication* application = Application())
        application->Terminate();
}

void TApplicationTramontis::Executer()
{
    try {
        if (DoitAbandonnerExecution())
            return;
        try {
            try {
                Initialiser();
                Demarrer();
            } catch (const EAbort&) {
                Terminer();
            } catch (const Exception& e) {
                if (!e.Message().isEmpty())
                    AfficherMessageSimple(true, e.Message(), QString(), true, false, nullptr,
                                          TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_Notice);
                Terminer();
            }
            // With the loop terminated above, its one pass handles the pending quit message.
            BoucleMessages();
        } catch (...) {
            Finaliser();
            throw;
        }
        Finaliser();
    } catch (...) {
        // Nothing escapes the run: the program ends when it returns.
    }
}

void TApplicationTramontis::Initialiser()
{
    ++FNiveauInitialisation;
    TApplication* application = Application();
    if (FNiveauInitialisation == 1 && application) {
        InstallerGestionAssertions();
        if (application->OnIdle)
            FOnIdlePrecedent = application->OnIdle;
        application->OnIdle = [this](TObject* ASender, bool& ADone) { TraiterInactivite(ASender, ADone); };
        FInactiviteBranchee = true;
        // The end of the user's session reaches a program here as a signal, not as a message to
        // the main window: there is no window message to filter.
        application->Initialize();
    }
    // A nested set-up finds the description registered by the outer one.
    if (Ref<IInformationApplication> information = GetInformationApplication())
        if (!TSingletonDictionnaireExtensions::GetExtension(IInformationApplication::IID))
            TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, information);
}

void TApplicationTramontis::Finaliser()
{
    const auto decrementer = qScopeGuard([this] { --FNiveauInitialisation; });
    // The outer set-up's description stays until the outermost stop.
    if (FNiveauInitialisation <= 1)
        TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    TApplication* application = Application();
    if (FNiveauInitialisation != 1 || !application)
        return;
    // The GUI application is unhooked even when a closing handler raises.
    const auto debrancher = qScopeGuard([this, application] {
        application->OnIdle = nullptr;
        FInactiviteBranchee = false;
        application->CacherFenetresSurgissantes();
        application->DestroyComponents();
        DesinstallerGestionAssertions();
    });
    GetNotificationFermeture()->GetInvocation<TNotifFermetureApplication>()();
}

void TApplicationTramontis::TraiterInactivite(TObject* ASender, bool& ADone)
{
    if (!FActif)
        return;
    if (FOnIdlePrecedent)
        FOnIdlePrecedent(ASender, ADone);
    if (FOnIdleSupplementaire)
        FOnIdleSupplementaire(ASender, ADone);
    const bool servicesTermines = TServicesApplication::Invoquer(TServicesApplication::S_OnIdle);
    ADone = ADone && servicesTermines;
}

void TApplicationTramontis::BoucleMessages()
{
    TApplication* application = Application();
    if (!application) {
        // Without a GUI application there is no queue: only the closing steps of the loop.
        TServicesApplication::Invoquer(TServicesApplication::S_Defaut);
        TServicesApplication::Arreter();
        return;
    }
    application->Running = true;
    const auto arreter = qScopeGuard([application] { application->Running = false; });
    if (QWidget* fiche = application->MainForm; fiche && application->ShowMainForm) {
        // Through the window's properties: the core calls nothing of the graphical layer.
        QObject* objet = fiche;
        if (objet->property("minimized").toBool())
            application->Minimize();
        else
            objet->setProperty("visible", true);
    }
    bool premierPassage = true;
    do {
        try {
            if (application->FileMessagesVide())
                TServicesApplication::Invoquer(TServicesApplication::S_Defaut);
            application->HandleMessage();
            if (premierPassage) {
                premierPassage = false;
                FNotificationDemarrage->GetInvocation<TNotifyEvent>()(this);
            }
        } catch (...) {
            application->HandleException(std::current_exception());
        }
    } while (!application->Terminated());
    // The last run is reported like a pass of the loop, so that the services are stopped
    // whatever it raised.
    try {
        TServicesApplication::Invoquer(TServicesApplication::S_Defaut);
    } catch (...) {
        application->HandleException(std::current_exception());
    }
    TServicesApplication::Arreter();
}

QString TApplicationTramontis::GetRepertoireTemporaire()
{
    Ref<IInformationApplication> information =
        GetExtensionObligatoire<IInformationApplication>("IInformationApplication");
    const QString commun = TPath::GetRepertoireTemporaire() + QStringLiteral("Tramontis");
    CreerDossierCommun(commun);
    const QString dossier = commun + PathDelim + FNomExecutable + QStringLiteral("-") +
                            QString::number(information->GetVersion().VersionMajeure()) + QStringLiteral("-") +
                            ClassName();
    CreerDossierPrive(dossier);
    return IncludeTrailingPathDelimiter(dossier);
}

Ref<IInvocateurMultiple> TApplicationTramontis::GetNotificationFermeture()
{
    return FGestionnaireNotifications->GetInvocateur(TypeInfo<TNotifFermetureApplication>());
}

void TInstanceApplicationTramontis::DefinirApplication(TApplicationTramontis* AApplication)
{
    if (!GApplication)
        GApplication = AApplication;
}

TApplicationTramontis* TInstanceApplicationTramontis::ApplicationCourante()
{
    return GetApplicationTramontis();
}

TApplicationTramontis* GetApplicationTramontis()
{
    if (!GApplication)
        throw Exception(ApplicationTramontis_RS_ApplicationNonInitialisee());
    return GApplication;
}

void FinaliserUniteApplicationTramontis()
{
    TObject::Free(std::exchange(GApplication, nullptr));
}

} // namespace orv
