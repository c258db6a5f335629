/*
 * Runs the program as a systemd service and manages the units of such services. The control half
 * describes a unit from the running executable and its environment, hands it to TSystemd, and
 * later finds such units by their title prefix. The runner half is one global object: starting it
 * diverts messages to the journal, hooks the stop signal and queues the main routine, which
 * reports readiness from the event loop. Its state number goes from 2 (starting) to 4 (running), 3
 * (stopping) and 1 (stopped), and the later steps read it to cope with a stop that comes early or
 * twice.
 */
#include "application/ServiceNTTramontis.h"

#include "application/GestionMessageSimpleService.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/Mathematique.h"
#include "platform/app/Application.h"
#include "platform/rtl/ArgumentsSysteme.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/service/Systemd.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace orv {

bool LigneCommandeAvecSwitchService(const QStringList& AArguments)
{
    // Entry 0 is the program itself and is skipped. One leading character is dropped before
    // comparing, so "-svc" and "/SVC" match, while "--svc" leaves "-svc" and does not.
    for (qsizetype i = 1; i < AArguments.size(); ++i) {
        const QString& a = AArguments[i];
        if ((a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/'))) &&
            a.mid(1).compare(QLatin1String("svc"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TParametresServiceNT::TParametresServiceNT(const QString& ANomService, const QString& ADescription,
                                           const QString& AParametres, const QString& AGroupe,
                                           const QStringList& ADependances)
    : FNomService(ANomService), FDescription(ADescription), FParametres(AParametres), FGroupe(AGroupe),
      FDependances(ADependances)
{}

namespace {
// The folder part of a path, up to and including its last delimiter.
QString PartieDossier(const QString& AFichier)
{
    // "/opt/orv/prog" gives "/opt/orv/"; a bare "prog" gives an empty string.
    const qsizetype i = AFichier.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : AFichier.left(i + 1);
}
} // namespace

TParametresServicesNTMonoServeur::TParametresServicesNTMonoServeur(const TypeVersion& AVersion, const QString& AFichier,
                                                                   const QStringList& ADependances,
                                                                   const QString& AGroupe, const QString& ADescription,
                                                                   const QString& APrefixeTitre,
                                                                   const QString& APrefixeNom)
    : TParametresServiceNT(QString(), ADescription, QString(), AGroupe, ADependances)
{
    // Absent version numbers count as 0, so a version holding only 5 is written "50".
    const uint32_t majeur = AVersion.Numeros.size() > 0 ? AVersion.Numeros[0] : 0;
    const uint32_t mineur = AVersion.Numeros.size() > 1 ? AVersion.Numeros[1] : 0;
    if (AFichier.isEmpty()) {
        FNomService = QStringLiteral("%1%2%3Service").arg(APrefixeNom).arg(majeur).arg(mineur);
        FTitre = QStringLiteral("%1 %2%3").arg(APrefixeTitre).arg(majeur).arg(mineur);
    } else {
        // The folder's checksum lets copies of one version in different folders have different
        // service names. Lowercasing makes it independent of the path's case, and the hexadecimal
        // form is not padded: 255 would read "FF".
        const uint32_t c = TMethodesMathematique::Crc32(PartieDossier(AFichier).toLower());
        const QString hexa = QString::number(c, 16).toUpper();
        FNomService = QStringLiteral("%1%2%3%4Service").arg(APrefixeNom).arg(majeur).arg(mineur).arg(hexa);
        FTitre = QStringLiteral("%1 %2%3 %4").arg(APrefixeTitre).arg(majeur).arg(mineur).arg(hexa);
    }
}

// --- control ---

bool TServiceControlManager::InstallerServiceNT(const QString& ANomService, const QString& ATitre,
                                                const QStringList& ADependances, const QString&,
                                                const QString& AParametres, const QString& ADescription)
{
    TypeDescriptionUnite unite;
    // ChercherServicesTramontis recognises units by this prefix; without it the service would be
    // left out of searches and bulk removal.
    unite.Description = QString::fromUtf16(PrefixeTitre) + ATitre;
    // The link names the running executable whatever the working directory; the first argument
    // serves only when the link gives nothing.
    QString programme = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (programme.isEmpty() && !ArgumentsSysteme().isEmpty())
        programme = QFileInfo(ArgumentsSysteme().first()).absoluteFilePath();
    // The parameters are split like a command line, without a shell: nothing in them is
    // expanded or run.
    unite.LigneCommande =
        QStringList{programme} + QProcess::splitCommand(AParametres) + QStringList{QStringLiteral("-svc")};
    unite.Dependances = ADependances;
    unite.Utilisateur = QString::fromUtf16(CompteService);
    unite.Capacites = QStringList{QStringLiteral("CAP_NET_BIND_SERVICE")};
    unite.ChienDeGarde = true;
    // The service draws off screen, and keeps its data under the root the installation ran
    // with; under /var/lib the manager makes that folder and gives it to the service's account.
    QString racine = qEnvironmentVariable(VarEnvDonneesCommunes);
    if (racine.isEmpty())
        racine = QString::fromLatin1(DossierDonneesCommunesParDefaut);
    // Cleaning must precede the prefix test below: "/var/lib/../srv" becomes "/srv" and is no
    // longer taken for a folder under /var/lib.
    racine = QDir::cleanPath(racine);
    unite.Environnement = QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                      QString::fromLatin1(VarEnvDonneesCommunes) + QLatin1Char('=') + racine};
    const QString varLib = QStringLiteral("/var/lib/");
    // "/var/lib/orventa/data" gives the state folder "orventa/data"; a root elsewhere, or
    // "/var/lib" itself, leaves the field untouched.
    if (racine.startsWith(varLib) && racine.size() > varLib.size())
        unite.DossierEtat = racine.mid(varLib.size());
    Q_UNUSED(ADescription); // the manager keeps one description: the display name
    if (!TSystemd::InstallerUnite(ANomService, unite))
        return false;
    // Without a reachable manager the unit is still installed: it is picked up at its next load.
    (void)TSystemd::RechargerEtActiver(ANomService, true);
    return true;
}

// Disables the unit while its file still exists, then deletes the file. Only the deletion decides
// the result, so a manager out of reach does not make the removal fail.
bool TServiceControlManager::DesinstallerServiceNT(const QString& ANomService)
{
    if (!TSystemd::UniteInstallee(ANomService))
        return false;
    (void)TSystemd::RechargerEtActiver(ANomService, false);
    return TSystemd::SupprimerUnite(ANomService);
}

bool TServiceControlManager::ServiceNTEstInstalle(const QString& ANomService)
{
    return TSystemd::UniteInstallee(ANomService);
}

uint32_t TServiceControlManager::EtatDuServiceNT(const QString& ANomService)
{
    // The file is tested first, so a service whose unit file is gone answers 0 even if the manager
    // still runs it.
    return TSystemd::UniteInstallee(ANomService) ? TSystemd::EtatUnite(ANomService) : 0;
}

bool TServiceControlManager::DemarrerServiceNT(const QString& ANomService)
{
    return TSystemd::DemarrerUnite(ANomService);
}

bool TServiceControlManager::StopperServiceNT(const QString& ANomService)
{
    return TSystemd::ArreterUnite(ANomService);
}

// Matches are appended in pairs without clearing the lists, so callers that pass both lists empty
// can use one index for both. An empty criterion or program filters nothing.
bool TServiceControlManager::ChercherServicesTramontis(QStringList& AIdentsSvc, QStringList& ATitresSvc,
                                                       const QString& ACritereTitre, const QString& AFichierExe)
{
    const QString prefixe = QString::fromUtf16(PrefixeTitre);
    const QString exe = AFichierExe.toLower();
    bool trouve = false;
    for (const TypeUniteInstallee& u : TSystemd::UnitesInstallees()) {
        if (!u.Description.startsWith(prefixe))
            continue;
        if (!ACritereTitre.isEmpty() && !u.Description.contains(ACritereTitre))
            continue;
        if (!exe.isEmpty()) {
            const QString commande = u.ExecStart.toLower();
            if (!commande.startsWith(exe) && !commande.startsWith(QLatin1Char('"') + exe + QLatin1Char('"')))
                continue;
        }
        AIdentsSvc << u.Service;
        ATitresSvc << u.Description;
        trouve = true;
    }
    return trouve;
}

bool TServiceControlManager::IlExisteUnServiceTramontis()
{
    return IlExisteUnServiceTramontis(QString(), QString());
}

bool TServiceControlManager::IlExisteUnServiceTramontis(const QString& ACritereTitre, const QString& AFichierExe)
{
    QStringList idents;
    QStringList titres;
    return ChercherServicesTramontis(idents, titres, ACritereTitre, AFichierExe);
}

void TServiceControlManager::DesinstallerServicesTramontis(const QString& ACritereTitre, QString& AMessage)
{
    QStringList idents;
    QStringList titres;
    ChercherServicesTramontis(idents, titres, ACritereTitre, QString());
    QStringList lignes;
    for (qsizetype i = 0; i < idents.size(); ++i) {
        // A unit the manager still runs keeps running after its file is gone: the state read
        // back says so.
        (void)DesinstallerServiceNT(idents[i]);
        // EtatDuServiceNT would not do here: it answers 0 once the unit file is gone, and a
        // service still running would be reported as removed.
        const uint32_t etat = TSystemd::EtatUnite(idents[i]);
        QString (*const messages[])() = {ServiceNT_RS_Etat0_S, ServiceNT_RS_Etat1_S, ServiceNT_RS_Etat2_S,
                                         ServiceNT_RS_Etat3_S, ServiceNT_RS_Etat4_S, ServiceNT_RS_Etat5_S,
                                         ServiceNT_RS_Etat6_S, ServiceNT_RS_Etat7_S};
        // A state beyond the table adds no line, so AMessage can have fewer lines than services
        // found; it is empty when none matched.
        if (etat < 8)
            lignes << Format(messages[etat](), {titres[i]});
    }
    AMessage = lignes.join(QStringLiteral("\r\n"));
}

// --- runner ---

TServiceNTTramontis::TServiceNTTramontis(const Ref<IParametresServicesNT>& AParametresServiceNT)
    : FParametresServiceNT(AParametresServiceNT), FEstLance(LigneCommandeAvecSwitchService(ArgumentsSysteme()))
{}

// Undoes what Demarrer did to the message handlers: a stack it registered is removed whole, while
// one that already existed only loses an entry. If Demarrer never ran, both flags are false and
// nothing is touched.
TServiceNTTramontis::~TServiceNTTramontis()
{
    if (FPileEnregistree) {
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
    } else if (FGestionMessagesEmpilee) {
        if (Ref<IPileGestionMessageSimple> pile = GetPileGestionMessageSimple())
            pile->Depiler();
    }
}

void TServiceNTTramontis::Demarrer()
{
    // Set before anything is hooked or queued: Main goes on only from state 2, and a stop request
    // reads it to learn that Main has not run.
    FEtatCourant = 2;
    // From here on no box may wait for a click nobody will make.
    Ref<IGestionMessageSimple> service = CreerRef<TGestionMessageSimpleService>();
    if (Ref<IPileGestionMessageSimple> pile = GetPileGestionMessageSimple()) {
        pile->Empiler(service.get());
        FGestionMessagesEmpilee = true;
    } else {
        // With no stack in place, one is built around the handler and registered for later
        // lookups. The flag tells the destructor which case to undo.
        Ref<IPileGestionMessageSimple> nouvelle = CreerRef<TPileGestionMessageSimple>(service.get());
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, nouvelle.get());
        FPileEnregistree = true;
    }
    FSignalArret = std::make_unique<TSignalArret>([this] { CtrlHandler(1); });
    // The main routine runs once the loop turns: READY=1 then tells the truth.
    QTimer::singleShot(0, [this] { Main(); });
}

void TServiceNTTramontis::Main()
{
    if (FEtatCourant != 2)
        return; // stopped before the loop ever ran
    // When the notification fails the program still reaches state 4, but it sends neither
    // WATCHDOG=1 nor STOPPING=1 afterwards.
    FConnecte = TSystemd::Notifier(QStringLiteral("READY=1"));
    FEtatCourant = 4;
    const uint64_t intervalle = FConnecte ? TSystemd::IntervalleChienDeGarde() : 0;
    if (intervalle > 0) {
        // From the main loop, so that a loop that no longer turns is seen as hung.
        FChienDeGarde = std::make_unique<QTimer>();
        // The interval is in microseconds and the timer counts milliseconds, so dividing by 2000
        // gives half the period: 30000000 becomes 15000 ms. The floor of 1 avoids a zero interval,
        // which would fire on every pass of the loop.
        FChienDeGarde->setInterval(int(std::max<uint64_t>(intervalle / 2000, 1)));
        QObject::connect(FChienDeGarde.get(), &QTimer::timeout,
                         [] { TSystemd::Notifier(QStringLiteral("WATCHDOG=1")); });
        FChienDeGarde->start();
    }
}

void TServiceNTTramontis::CtrlHandler(uint32_t ACodeControle)
{
    if (ACodeControle != 1)
        return;
    // The manager is told before the loop is asked to end, so that STOPPING=1 precedes the
    // shutdown work.
    SetStatutArretEnCours();
    if (TApplication* application = TApplication::Instance())
        application->Terminate();
}

bool TServiceNTTramontis::EstInstalle()
{
    return FParametresServiceNT && TServiceControlManager::ServiceNTEstInstalle(FParametresServiceNT->GetNomService());
}

uint32_t TServiceNTTramontis::Etat()
{
    return FParametresServiceNT ? TServiceControlManager::EtatDuServiceNT(FParametresServiceNT->GetNomService()) : 0;
}

void TServiceNTTramontis::SetStatutArretEnCours()
{
    // A repeated stop request, or one after the end, changes nothing: STOPPING=1 goes out at most
    // once per start.
    if (FEtatCourant == 1 || FEtatCourant == 3)
        return;
    if (FEtatCourant == 2) {
        FEtatCourant = 3; // the main routine never ran: nothing to tell the manager yet
        return;
    }
    if (FEtatCourant == 0)
        return;
    FEtatCourant = 3;
    if (FConnecte)
        TSystemd::Notifier(QStringLiteral("STOPPING=1"));
}

void TServiceNTTramontis::SetStatutArrete()
{
    // State 0 means Demarrer never ran, so there is nothing to release. From any other state the
    // call ends in 1, and repeating it has no further effect.
    if (FEtatCourant == 0)
        return;
    FEtatCourant = 1;
    FChienDeGarde.reset();
    FSignalArret.reset();
}

namespace {
TServiceNTTramontis* GRunner = nullptr;
}

void TSingletonServiceNTTramontis::Demarrer(const Ref<IParametresServicesNT>& AParametresServiceNT)
{
    // The previous runner goes first: its destructor must undo its message handler before the new
    // runner installs another.
    Finaliser();
    // Created even without the switch, so that EstInstalle and Etat can answer in an ordinary run
    // too.
    GRunner = Creer<TServiceNTTramontis>(AParametresServiceNT);
    if (GRunner->GetEstLance())
        GRunner->Demarrer();
    InscrireFinalisation<TSingletonServiceNTTramontis>();
}

bool TSingletonServiceNTTramontis::EstLance()
{
    // Before a runner exists the command line is read directly, with the same test the runner's
    // constructor uses.
    return GRunner ? GRunner->GetEstLance() : LigneCommandeAvecSwitchService(ArgumentsSysteme());
}

bool TSingletonServiceNTTramontis::EstInstalle()
{
    return GRunner && GRunner->EstInstalle();
}

uint32_t TSingletonServiceNTTramontis::Etat()
{
    return GRunner ? GRunner->Etat() : 0;
}

void TSingletonServiceNTTramontis::SetStatutArretEnCours()
{
    if (GRunner)
        GRunner->SetStatutArretEnCours();
}

void TSingletonServiceNTTramontis::SignalerFinApplicationAuServiceControlManager()
{
    if (GRunner)
        GRunner->SetStatutArrete();
}

// Afterwards EstInstalle answers false and Etat 0, since both need the parameters to know the
// service name.
void TSingletonServiceNTTramontis::ResetParametresServiceNT()
{
    if (GRunner)
        GRunner->ResetParametresServiceNT();
}

TServiceNTTramontis* TSingletonServiceNTTramontis::Runner()
{
    return GRunner;
}

void TSingletonServiceNTTramontis::Finaliser()
{
    if (GRunner) {
        GRunner->SetStatutArrete();
        // The pointer is cleared before the object is freed, so code reached from the destructor
        // finds no runner.
        TObject::Free(std::exchange(GRunner, nullptr));
    }
}

} // namespace orv
