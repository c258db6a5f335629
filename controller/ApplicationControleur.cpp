#include "controller/ApplicationControleur.h"

#include "application/GestionMessageSimpleService.h"
#include "application/ServiceNTTramontis.h"
#include "controller/ActivationDesactivationServeur.h"
#include "controller/AdministrationADistance.h"
#include "controller/CacheClesIdentification.h"
#include "controller/ControleurClientsConnectesAvantDesactivation.h"
#include "controller/ControleurServiceNT.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/GestionUtilisateurConnecte.h"
#include "controller/I_AccesTableUtilisateurs.h"
#include "controller/I_EcransControleur.h"
#include "controller/InformationApplicationOV.h"
#include "controller/ParametresServiceWebAdmin.h"
#include "controller/StockageParametresConnexionServeur.h"
#include "controller/TraceurEvenementsTcp.h"
#include "controller/TraitementDiffere.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_AdminJournalEvenement.h"
#include "foundation/ImplAdminServeur_JournalEvenement.h"
#include "foundation/ObjRegistre.h"
#include "foundation/OptionsCommunProduits.h"
#include "foundation/Registre.h"
#include "foundation/TraceSimple.h"
#include "network/Interlocuteur.h"
#include "network/ProxyServiceInvocable.h"
#include "platform/app/Application.h"
#include "platform/journal/JournalSysteme.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/PagesProjetees.h"
#include "platform/service/Systemd.h"
#include "platform/text/Format.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "serialisation/XMLUtils.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/ServiceBaseUtilisateurs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace orv {

namespace {

// The fixed keys of the two broadcast interlocutors without a list, beside 8; which programs
// each reaches is the broadcast's send flags' business.
constexpr int32_t IdentifiantInterlocuteurDiffusion2 = 2;
constexpr int32_t IdentifiantInterlocuteurDiffusion4 = 4;

// The descriptor limit raised at set-up, journaled at launch once the journal has its first
// line.
std::optional<TypeLimiteDescripteursRelevee> GLimiteDescripteursRelevee;

std::vector<TypeExtensionControleur>& ExtensionsControleur()
{
    static std::vector<TypeExtensionControleur> extensions;
    return extensions;
}

// The user base's own write right: the super user, the program itself, or an administrator of
// a data server.
bool EstAdministrateurBaseUtilisateurs()
{
    const Ref<IGestionBaseUtilisateurs> gestion = GetExtensionInterface<IGestionBaseUtilisateurs>();
    TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
    return DroitEcritureBaseUtilisateurs(base ? base->XiUtilisateur() : nullptr,
                                         base ? base->XiAffectationUtilisateur() : nullptr);
}

// The users table of whatever base the manager holds at the time of the question.
class TAccesTableUtilisateursGestion : public TObjetInterfacable, public IAccesTableUtilisateurs
{
    ORV_CLASSE(TAccesTableUtilisateursGestion, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAccesTableUtilisateurs)
public:
    explicit TAccesTableUtilisateursGestion(const Ref<IGestionBaseUtilisateurs>& AGestion) : FGestion(AGestion) {}
    TXiUtilisateur* GetXiUtilisateur() override
    {
        TBaseXiUTI* base = FGestion ? FGestion->GetBaseXiUTI() : nullptr;
        return base ? base->XiUtilisateur() : nullptr;
    }

private:
    Ref<IGestionBaseUtilisateurs> FGestion;
};

void Retirer(const TGUID& AIid)
{
    if (TSingletonDictionnaireExtensions::GetExtension(AIid))
        TSingletonDictionnaireExtensions::SupprimerExtension(AIid);
}

void EcrireEvenementApplication(const QString& AInfos, const QString& ADetail)
{
    if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->EcrireEvenement(ApplicationOV_RS_CategorieApplication(), I_JournalEvenements_RS_PrioriteInfo(),
                                  AInfos, ADetail, 1);
}

// The first password of the built-in users of a new base: a setting, empty unless the
// administrator gives one.
QString MotDePasseInitialUtilisateursIntegres()
{
    const QString racine = CheminBaseRegistre();
    if (racine.isEmpty())
        return QString();
    ObjRegistre::TRegistre registre;
    return registre.LireClef(racine, QString::fromUtf16(CleMotDePasseInitialUtilisateursIntegres));
}

// A controller that serves one data server only (a hosted one) names it in its parameter file;
// its user base then runs in single-server mode.
QString GUIDServeurProtegeParametres()
{
    const Ref<IPersistanceParametresApplicatif> persistance = GetExtensionInterface<IPersistanceParametresApplicatif>();
    if (!persistance)
        return QString();
    TNoeudXml racine;
    persistance->GetRacine(racine);
    return racine ? GetValeurNoeud(racine, QString::fromUtf16(NoeudServeurProtegeControleur), QString()).trimmed()
                  : QString();
}

TypeMiseAJourAuLancement& MiseAJourAuLancementControleur()
{
    static TypeMiseAJourAuLancement miseAJour;
    return miseAJour;
}

// Whether the service runner's handler of simple messages, pushed by set-up, is on the stack.
bool GGestionServiceEmpilee = false;

// On the desktop, SIGTERM (the end of the session, an administrator's kill) ends the run through
// the stop sequence too, as the service runner does under "-svc".
std::unique_ptr<TSignalArret> GSignalArretBureau;
// After SIGTERM nobody is asked anything: a dialog open then (the login at start, a box) or
// opened on the way out is cancelled, again and again until the loop has ended, since a modal
// loop would otherwise hold the stop for ever.
std::unique_ptr<QTimer> GFermetureApresSignal;
// Gives back the pages that only the service's start ran; joined at the stop, or at the
// process's end when no stop ran.
struct TRenduPagesDemarrage
{
    std::thread Thread;
    void Joindre()
    {
        if (Thread.joinable())
            Thread.join();
    }
    ~TRenduPagesDemarrage() { Joindre(); }
};
TRenduPagesDemarrage GRenduPagesDemarrage;
constexpr int IntervalleFermetureApresSignalMs = 50;

// The main window closed ("Quitter", its close button) ends the run, as it always has. Its own
// close handler may refuse (a login cancelled), and may run a modal loop before it answers: the
// event is handed to it here, and its answer read once it has given one.
class TFinSurFermeture : public QObject
{
public:
    explicit TFinSurFermeture(QWidget* AFenetre) : QObject(AFenetre), FFenetre(AFenetre) {}

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        if (AObjet != FFenetre || AEvenement->type() != QEvent::Close)
            return QObject::eventFilter(AObjet, AEvenement);
        const bool traite = static_cast<QObject*>(FFenetre)->event(AEvenement);
        if (AEvenement->isAccepted())
            if (TApplication* application = Application())
                application->Terminate();
        return traite;
    }

private:
    QWidget* FFenetre;
};

void ArreterBureauSurSignal()
{
    if (TApplication* application = Application())
        application->Terminate();
    const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur();
    if (!ecrans || GFermetureApresSignal)
        return;
    GFermetureApresSignal = std::make_unique<QTimer>();
    GFermetureApresSignal->setInterval(IntervalleFermetureApresSignalMs);
    QObject::connect(GFermetureApresSignal.get(), &QTimer::timeout, [] {
        if (const Ref<IFabriqueEcransControleur> e = GetFabriqueEcransControleur())
            (void)e->FermerFenetresEtTerminerSaisie(nullptr);
    });
    GFermetureApresSignal->start();
    (void)ecrans->FermerFenetresEtTerminerSaisie(nullptr);
}

// A start that failed ends the process with an error, and never tells the service manager it is
// ready: the one pass the loop still makes would otherwise run the runner's readiness report.
void EchecDemarrage()
{
    DefinirCodeSortieProcessus(CodeSortieEchecDemarrage);
    TSingletonServiceNTTramontis::SetStatutArretEnCours();
}

} // namespace

QString TApplicationControleur::NomFichierProfils()
{
    return NomFichierProfilsControleur();
}

QString TApplicationControleur::IdentifiantInstance(const TypeVersion& AVersion)
{
    return Format(QString::fromUtf16(FormatIdentifiantInstanceControleur),
                  {QString::number(AVersion.VersionMajeure())});
}

Ref<IInformationApplication> TApplicationControleur::GetInformationApplication()
{
    // Whether the program offers to update itself is the update service's switch of the options.
    return CreerInformationApplicationControleur(OptionsCommunProduits.majautoserviceweb.actif);
}

void TApplicationControleur::Initialiser()
{
    try {
        InitialiserControleur();
    } catch (...) {
        EchecDemarrage();
        throw;
    }
}

TypeMiseAJourAuLancement DefinirMiseAJourAuLancement(TypeMiseAJourAuLancement AMiseAJour)
{
    return std::exchange(MiseAJourAuLancementControleur(), std::move(AMiseAJour));
}

bool MiseAJourInstalleeAuLancement(bool AService)
{
    const TypeMiseAJourAuLancement& miseAJour = MiseAJourAuLancementControleur();
    if (AService || !miseAJour)
        return false;
    if (LireValeurSession(QString::fromUtf16(ValeurSessionMajAutomatiqueControleur)) == u"0")
        return false;
    return miseAJour();
}

void RecenserExtensionControleur(TypeExtensionControleur AExtension)
{
    ExtensionsControleur().push_back(std::move(AExtension));
}

void TApplicationControleur::Demarrer()
{
    try {
        DemarrerControleur();
    } catch (...) {
        EchecDemarrage();
        throw;
    }
}

void TApplicationControleur::InitialiserControleur()
{
    TApplicationOV::Initialiser();
    Ref<IInformationApplication> information =
        GetExtensionObligatoire<IInformationApplication>("IInformationApplication");

    TSingletonDictionnaireExtensions::AjouterExtension(IParametresServicesNT::IID,
                                                       CreerParametresServicesNTControleur(*information));
    TSingletonServiceNTTramontis::Demarrer(GetExtensionObligatoire<IParametresServicesNT>("IParametresServicesNT"));
    if (TSingletonServiceNTTramontis::EstLance()) {
        // Outside the service manager's journal (a run by hand, a container without a journal
        // daemon) the service's messages go to the standard error rather than nowhere.
        Ref<IGestionMessageSimple> service =
            CreerRef<TGestionMessageSimpleService>([](uint8_t, const QString& ATitre, const QString& ATexte) {
                if (!JournalSystemeDisponible())
                    TGestionMessageSimpleConsole::Ecrire(ATitre, ATexte);
            });
        if (Ref<IPileGestionMessageSimple> pile = GetPileGestionMessageSimple()) {
            pile->Empiler(service.get());
            GGestionServiceEmpilee = true;
        }
    } else {
        GSignalArretBureau = std::make_unique<TSignalArret>(&ArreterBureauSurSignal);
    }

    Ref<IRecuperateurConfiguration> recuperateur = CreerRef<TRecuperateurConfiguration>(information);
    TSingletonDictionnaireExtensions::AjouterExtension(
        IPersistanceParametresApplicatif::IID,
        Ref<IPersistanceParametresApplicatif>(CreerRef<TPersistanceParametresApplicatif>(information, recuperateur)));

    // Before the server is made: each of its connections is a descriptor, and the soft limit a
    // session or a unit starts with would let a crowd of connections that never log in take
    // every place from those that do.
    GLimiteDescripteursRelevee = LeverLimiteDescripteursProcessus();
    ConstruireServeur();
    // The screens' skins, then the tracer over the server, then the lock of the screens (also
    // without screens: its state is the screens' model, and a login through IUtilisateurConnecte
    // moves it).
    if (const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur())
        ecrans->RecenserGestionSkin();
    TSingletonDictionnaireExtensions::AjouterExtension(
        ITraceurEvenementsTcp::IID,
        Ref<ITraceurEvenementsTcp>(CreerRef<TTraceurEvenementsTcp>(
            GetExtensionObligatoire<IServeur>("IServeur"), TTraceurEvenementsTcp::CheminJournal(*information))));
    {
        Ref<TVerrouillageApplicationOV> verrou = CreerRef<TVerrouillageApplicationOV>(
            GetGestionnaireNotifications(), Ref<IControleurActiviteUtilisateur>(),
            GetExtensionObligatoire<IPersistanceParametresApplicatif>("IPersistanceParametresApplicatif"));
        TSingletonDictionnaireExtensions::AjouterExtension(IVerrouillageAdministrationAuthentification::IID,
                                                           Ref<IVerrouillageAdministrationAuthentification>(verrou));
        TSingletonDictionnaireExtensions::AjouterExtension(IUtilisateurConnecte::IID,
                                                           Ref<IUtilisateurConnecte>(verrou));
    }
    for (const TypeExtensionControleur& extension : ExtensionsControleur())
        if (extension.MiseEnPlace)
            extension.MiseEnPlace();

    TSingletonDictionnaireExtensions::AjouterExtension(
        IGestionParametresServiceWebAdmin::IID,
        Ref<IGestionParametresServiceWebAdmin>(CreerRef<TParametresServiceWebAdmin>(
            GetExtensionObligatoire<IPersistanceParametresApplicatif>("IPersistanceParametresApplicatif"))));

    TSingletonDictionnaireExtensions::AjouterExtension(
        IAdminJournalEvenement::IID,
        Ref<IAdminJournalEvenement>(CreerRef<TAdminServeurJournalEvenement>(*information)));

    TSingletonDictionnaireExtensions::AjouterExtension(
        IGestionTraitementDiffere::IID, Ref<IGestionTraitementDiffere>(CreerRef<TGestionTraitementDiffere>()));
}

void TApplicationControleur::DemarrerControleur()
{
    TApplicationOV::Demarrer();
    EcrireEvenementApplication(ApplicationControleur_RS_LancementApplication(),
                               ApplicationControleur_RS_LancementDeLApplication());
    if (GLimiteDescripteursRelevee)
        EcrireEvenementApplication(ApplicationControleur_RS_LimiteDescripteurs(),
                                   Format(ApplicationControleur_RS_LimiteDescripteursRelevee_DD(),
                                          {GLimiteDescripteursRelevee->Avant, GLimiteDescripteursRelevee->Apres}));

    Ref<IInformationApplication> information =
        GetExtensionObligatoire<IInformationApplication>("IInformationApplication");
    // A service has nobody to read the message: it ends quietly, the service manager tells why.
    TApplicationCommuneTramontis::VerifierNombreInstances(!TSingletonServiceNTTramontis::EstLance(),
                                                          IdentifiantInstance(information->GetVersion()), 1);
    // The installer replaces the program: nothing is opened that it would have to wait for. The
    // stop that follows finds no base, window or remote administration and skips them.
    if (MiseAJourInstalleeAuLancement(TSingletonServiceNTTramontis::EstLance())) {
        if (TApplication* application = Application())
            application->Terminate();
        return;
    }

    TInstanciateurBaseUTIOVControleur::GUIDServeurProtege() = GUIDServeurProtegeParametres();
    CreerGestionBaseUtilisateursControleur(information.get(), GetGestionnaireNotifications(),
                                           MotDePasseInitialUtilisateursIntegres());

    Ref<IAccesTableUtilisateurs> acces = CreerRef<TAccesTableUtilisateursGestion>(
        GetExtensionObligatoire<IGestionBaseUtilisateurs>("IGestionBaseUtilisateurs"));
    TSingletonDictionnaireExtensions::AjouterExtension(
        IGestionUtilisateurConnecte::IID,
        Ref<IGestionUtilisateurConnecte>(CreerRef<TGestionUtilisateurConnecte>(acces)));
    TSingletonDictionnaireExtensions::AjouterExtension(
        IControleurClientsConnectesAvantDesactivation::IID,
        Ref<IControleurClientsConnectesAvantDesactivation>(
            CreerRef<TControleurClientsConnectesAvantDesactivationOVControleur>(
                GetExtensionObligatoire<IServeur>("IServeur"), GetExtensionInterface<IGestionBaseUtilisateurs>())));

    AjouterInterlocuteursDiffusion();

    // The identification keys are made while the base is read, from the logins it deciphers
    // anyway: the server's first identification then waits for none.
    TCacheClesIdentification::PreparerAuChargement();
    ChargerBaseUtilisateursControleur();

    CreerFenetrePrincipale();

    DemarrerAdministrationADistance(*information);

    ActiverServeur();
    // A service shows nothing: the code and constants that only its start ran (the loader, the
    // libraries' set-ups, the base's reading, some 10 MiB at 100,000 users) need not stay in its
    // resident memory; what it runs from then on is mapped back at its first touch, from the page
    // cache. Once the loop turns, after the readiness is told, and beside the loop: reading the
    // mappings and unmapping took 50 to 200 ms on a busy machine, which the first connections
    // would otherwise wait for.
    if (TSingletonServiceNTTramontis::EstLance())
        QTimer::singleShot(0, [] {
            try {
                GRenduPagesDemarrage.Thread = std::thread([] {
                    // Behind the loop's first answers, which come from the same pages (a niceness
                    // is a thread's own on this system).
                    ::setpriority(PRIO_PROCESS, 0, 10);
                    RendrePagesFichiersLecture();
                });
            } catch (const std::system_error&) {
                // Without a thread the pages merely stay.
            }
        });
}

void TApplicationControleur::Finaliser()
{
    GRenduPagesDemarrage.Joindre();
    TSingletonServiceNTTramontis::SetStatutArretEnCours();
    DesactiverServeur();
    // The window holds the server and the lock's user: it goes before them.
    FFenetrePrincipale = nullptr;
    if (Ref<IGestionNetBaseUtilisateurs> gestion = GetExtensionInterface<IGestionNetBaseUtilisateurs>())
        gestion->LibererBases();
    FAdministrationHttp.reset();
    DefinirAdresseAdministrationADistance(QString());

    // The broadcast's services stand over the user base and the mail profiles: they go first.
    if (Ref<IGestionnaireInterlocuteurs> interlocuteurs = GetGestionnaireInterlocuteurs())
        interlocuteurs->Vider();
    FServiceBasePubliee = nullptr;
    FServicesExtensions.clear();
    for (const TGUID& iid :
         {IGestionTraitementDiffere::IID, IAdminJournalEvenement::IID, IGestionParametresServiceWebAdmin::IID})
        Retirer(iid);
    for (const TypeExtensionControleur& extension : ExtensionsControleur())
        if (extension.Arret)
            extension.Arret();
    // The skin manager stays with the screens' layer: the boxes still held at the end of the stop
    // are drawn with it.
    LibererServeur();
    for (const TGUID& iid : {IVerrouillageAdministrationAuthentification::IID, IUtilisateurConnecte::IID,
                             IPersistanceParametresApplicatif::IID})
        Retirer(iid);
    TSingletonServiceNTTramontis::ResetParametresServiceNT();
    Retirer(IParametresServicesNT::IID);

    EcrireEvenementApplication(ApplicationControleur_RS_ArretApplication(),
                               ApplicationControleur_RS_ArretDeLApplication());
    if (GGestionServiceEmpilee) {
        GGestionServiceEmpilee = false;
        if (Ref<IPileGestionMessageSimple> pile = GetPileGestionMessageSimple())
            pile->Depiler();
    }
    // A box that waited for the screens (a start that failed before the window showed) is shown
    // before the program ends, unless a signal ends it: then it goes to the console with the
    // graphical layer.
    if (!GFermetureApresSignal)
        if (const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur())
            ecrans->AfficherMessagesEnAttente();
    GSignalArretBureau.reset();
    GFermetureApresSignal.reset();
    TApplicationOV::Finaliser();
}

// ---- the remote administration

void TApplicationControleur::DemarrerAdministrationADistance(IInformationApplication& AInformation)
{
    const QString donnees = AInformation.GetRepertoireDonnees();
    const auto console = [&donnees](const QString& ADossier, const QString& AExtension) {
        return IncludeTrailingPathDelimiter(donnees + QStringLiteral("Journaux/Controleur/Console/") + ADossier) +
               AExtension;
    };
    TypeCreationAdministrationADistance creation;
    creation.Racine = QString::fromUtf16(RacineAdministrationADistanceControleur);
    creation.NomRessourceWsdl = QStringLiteral("WsdlAdminControleur");
    creation.NomWsdl = QStringLiteral("AdminControleurOV.wsdl");
    creation.CheminLogConsoleEvenements = console(QStringLiteral("Evenements"), QStringLiteral(".log"));
    creation.CheminLogConsoleTraces = console(QStringLiteral("Traces"), QStringLiteral(".txt"));
    creation.CheminLogConsoleTracesICS = console(QStringLiteral("TracesICS"), QStringLiteral(".txt"));
    creation.BlackList = FModuleServeur ? FModuleServeur->BlackList() : nullptr;
    // A profiles file comes only from here: whoever puts it there already holds the data folder.
    creation.DossierImport = donnees + QStringLiteral("Import/");
    FAdministrationHttp = CreerAdministrationADistance(creation);
    if (FAdministrationHttp)
        FAdministrationHttp->Start(false, QString::fromUtf16(PortAdministrationADistanceControleur));
    DefinirAdresseAdministrationADistance(QString());
    if (FAdministrationHttp && FAdministrationHttp->GetPortEcoute() != 0) {
        QString adresse;
        if (const Ref<IGestionParametresServiceWebAdmin> web = GetParametresServiceWebAdmin())
            adresse = web->GetAdresseEcoute();
        if (adresse.isEmpty() || adresse.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            adresse = QString::fromUtf16(AdresseEcouteServiceWebAdminParDefaut);
        if (adresse.contains(u':'))
            adresse = u'[' + adresse + u']';
        DefinirAdresseAdministrationADistance(QStringLiteral("http://%1:%2%3/")
                                                  .arg(adresse)
                                                  .arg(FAdministrationHttp->GetPortEcoute())
                                                  .arg(QString::fromUtf16(RacineAdministrationADistanceControleur)));
    }
}

// ---- the server side

void TApplicationControleur::ConstruireServeur()
{
    Ref<IPersistanceParametresApplicatif> persistance =
        GetExtensionObligatoire<IPersistanceParametresApplicatif>("IPersistanceParametresApplicatif");
    TSingletonDictionnaireExtensions::AjouterExtension(
        IStockageParametresConnexionServeur::IID,
        Ref<IStockageParametresConnexionServeur>(CreerRef<TStockageParametresConnexionControleur>(persistance)));

    // The module loads the stored connection parameters into its server as it is made.
    FModuleServeur.reset(Creer<TModuleServeurLicencesOV>(persistance, GetGestionnaireNotifications()));
    TSingletonDictionnaireExtensions::AjouterExtension(
        IServeur::IID, Ref<IServeur>(static_cast<IServeur*>(FModuleServeur->Serveur())));

    Ref<IServeur> serveur = GetExtensionObligatoire<IServeur>("IServeur");
    Ref<IStockageParametresConnexionServeur> stockage =
        GetExtensionObligatoire<IStockageParametresConnexionServeur>("IStockageParametresConnexionServeur");
    TSingletonDictionnaireExtensions::AjouterExtension(
        IGestionPublicationControleur::IID,
        Ref<IGestionPublicationControleur>(CreerRef<TGestionPublicationControleur>(serveur, stockage)));

    TSingletonDictionnaireExtensions::AjouterExtension(
        IControleurServiceNT::IID, Ref<IControleurServiceNT>(CreerRef<TControleurServiceNTServeurTCP>(
                                       FModuleServeur->Serveur()->GetGestionnaireInvocateurs())));
}

void TApplicationControleur::AjouterInterlocuteursDiffusion()
{
    Ref<IGestionnaireInterlocuteurs> interlocuteurs = GetGestionnaireInterlocuteurs();
    if (!interlocuteurs || !FModuleServeur)
        return;
    auto* serveur = static_cast<TKxClientServeur*>(FModuleServeur->Serveur());
    interlocuteurs->Ajouter({IdentifiantInterlocuteurDiffusion2},
                            CreerInterlocuteurDiffusionTCP(IdentifiantInterlocuteurDiffusion2, serveur, nullptr).get());

    auto* applicatifs = Creer<TListeProxiesServicesApplicatifServeur>();
    Ref<IInterlocuteur> diffusion =
        CreerInterlocuteurDiffusionTCP(IdentifiantInterlocuteurDiffusion, serveur, applicatifs);
    FServiceBasePubliee = CreerRef<TServiceBasePublieeBaseUtilisateurs>(
        applicatifs, GetExtensionObligatoire<IGestionNetBaseUtilisateurs>("IGestionNetBaseUtilisateurs").get());
    for (const TypeExtensionControleur& extension : ExtensionsControleur())
        if (extension.Publication)
            if (Ref<IInterface> service = extension.Publication(applicatifs, EstAdministrateurBaseUtilisateurs))
                FServicesExtensions.push_back(service);
    interlocuteurs->Ajouter({IdentifiantInterlocuteurDiffusion}, diffusion.get());

    interlocuteurs->Ajouter({IdentifiantInterlocuteurDiffusion4},
                            CreerInterlocuteurDiffusionTCP(IdentifiantInterlocuteurDiffusion4, serveur, nullptr).get());
}

void TApplicationControleur::ActiverServeur()
{
    // With a window, nothing is published before the window's start step: on the desktop only
    // the super user's login activates the server.
    if (FFenetrePrincipale) {
        FFenetrePrincipale->Afficher();
        // The screens show: the boxes held until now come first, and those of the login below
        // show as they are asked.
        if (const Ref<IFabriqueEcransControleur> ecrans = GetFabriqueEcransControleur())
            ecrans->AfficherMessagesEnAttente();
        // An empty caption lets the window read the user's switch itself, as the command does.
        if (const Ref<IInformationApplication> information = GetExtensionInterface<IInformationApplication>())
            FFenetrePrincipale->MettreAJourCommandesMAJ(information->GetMiseAJourAutorisee(), QString());
        FFenetrePrincipale->ApresDemarrage();
        return;
    }
    // A service has no window, but its start is the window's all the same: the screens' lock
    // first, then the server.
    if (const TApplication* application = Application(); application && !application->Graphique())
        if (const Ref<IVerrouillageAdministrationAuthentification> verrou =
                GetExtensionInterface<IVerrouillageAdministrationAuthentification>())
            verrou->SetVerrouille(true);
    // A server that does not start is said by the activation itself. A port taken is tried
    // again for a while, then the program ends with a failure for the service manager to start
    // it again: a service that listens on nothing would only look alive. Any other failure
    // leaves the program running, for an administrator to start the server later.
    FRepriseActivation = std::make_unique<TRepriseActivationService>(
        [](bool& APortOccupe) {
            return ActiverServeurAvecReprise(GetExtensionInterface<IGestionPublicationControleur>().get(),
                                             &APortOccupe);
        },
        [] {
            EchecDemarrage();
            if (TApplication* application = Application())
                application->Terminate();
        });
    FRepriseActivation->Demarrer();
}

void TApplicationControleur::CreerFenetrePrincipale()
{
    // Widgets need the GUI application; a program run without one stays headless.
    if (QCoreApplication::instance() == nullptr || !QCoreApplication::instance()->inherits("QApplication"))
        return;
    if (Ref<IFabriqueEcransControleur> fabrique = GetFabriqueEcransControleur())
        FFenetrePrincipale = fabrique->CreerFenetrePrincipale();
    if (!FFenetrePrincipale)
        return;
    FFenetrePrincipale->SetServeur(GetExtensionObligatoire<IServeur>("IServeur").get());
    if (QWidget* fenetre = FFenetrePrincipale->Fenetre())
        fenetre->installEventFilter(new TFinSurFermeture(fenetre));
}

void TApplicationControleur::DesactiverServeur()
{
    if (!FModuleServeur)
        return;
    try {
        TContexteDesactivation contexte({TypeDefinitionProtocole::UDP, TypeDefinitionProtocole::TCP},
                                        TypeModeDeconnexionApplicatif::MDA_Aucun, false);
        FModuleServeur->Serveur()->Desactiver(&contexte, true);
    } catch (...) {
        // The stop goes on whatever the server says; what it said is kept in the network trace.
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"),
                                             QStringLiteral("TApplicationControleur::DesactiverServeur"));
    }
}

void TApplicationControleur::LibererServeur()
{
    // What stands over the server goes before it; the storage after the module, which used it.
    for (const TGUID& iid :
         {ITraceurEvenementsTcp::IID, IControleurServiceNT::IID, IControleurClientsConnectesAvantDesactivation::IID,
          IGestionUtilisateurConnecte::IID, IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID,
          IGestionPublicationControleur::IID, IServeur::IID})
        Retirer(iid);
    FModuleServeur.reset();
    Retirer(IStockageParametresConnexionServeur::IID);
}

} // namespace orv
