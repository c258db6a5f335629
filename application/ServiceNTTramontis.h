#pragma once
// The program run as a service of the service manager (the switch "-svc"), and the control of
// the maker's services: install, remove, start, stop, query.
//
// Under the manager the runner speaks its readiness protocol: READY=1 once the main loop runs,
// STOPPING=1 when the stop request (SIGTERM) arrives, which ends the main loop so that the
// application's stop sequence runs; WATCHDOG=1 from the main loop when the unit asks for it.
// The service runs as the dedicated system account "orventa", keeping only the capability to
// bind the low ports.

#include "foundation/ClasseFinalisable.h"
#include "foundation/ObjetInterfacable.h"
#include "foundation/Version.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QTimer;

namespace orv {

ORV_RESOURCESTRING(ServiceNT_RS_Etat0_S,
                   u"Le service %s a été supprimé, il n'est plus enregistré comme service Windows.")
ORV_RESOURCESTRING(ServiceNT_RS_Etat1_S, u"Le service %s est arrêté, vous devez fermer le gestionnaire des services "
                                         u"Windows et recommencer l'opération ou redémarrer Windows.")
ORV_RESOURCESTRING(ServiceNT_RS_Etat2_S, u"Le service %s est en cours de démarrage ...")
ORV_RESOURCESTRING(ServiceNT_RS_Etat3_S, u"Le service %s est en cours d'arrêt ...")
ORV_RESOURCESTRING(ServiceNT_RS_Etat4_S, u"Le service %s est lancé ...")
ORV_RESOURCESTRING(ServiceNT_RS_Etat5_S, u"Le service %s est en cours de redémarrage ...")
ORV_RESOURCESTRING(ServiceNT_RS_Etat6_S, u"Le service %s va être suspendu ...")
ORV_RESOURCESTRING(ServiceNT_RS_Etat7_S, u"Le service %s est suspendu ...")

struct IParametresServicesNT : IInterface
{
    static constexpr TGUID IID = "{EEF86A50-6129-4117-A006-BE19E2768419}"_guid;
    virtual QString GetNomService() = 0;
    virtual QString GetTitre() = 0;
    virtual QString GetDescription() = 0;
    virtual QString GetParametres() = 0;
    virtual QString GetGroupe() = 0;
    virtual QStringList GetDependances() = 0;

protected:
    ~IParametresServicesNT() = default;
};

class TParametresServiceNT : public TObjetInterfacable, public IParametresServicesNT
{
    ORV_CLASSE(TParametresServiceNT, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IParametresServicesNT)
public:
    TParametresServiceNT(const QString& ANomService, const QString& ADescription, const QString& AParametres,
                         const QString& AGroupe, const QStringList& ADependances);
    QString GetNomService() override { return FNomService; }
    QString GetDescription() override { return FDescription; }
    QString GetParametres() override { return FParametres; }
    QString GetGroupe() override { return FGroupe; }
    QStringList GetDependances() override { return FDependances; }

protected:
    QString FNomService;
    QString FDescription;
    QString FParametres;
    QString FGroupe;
    QStringList FDependances;
};

// The parameters of the one server of a version: its name and title carry the major and minor
// numbers, and, with a program path, the checksum of the program's folder.
class TParametresServicesNTMonoServeur : public TParametresServiceNT
{
    ORV_CLASSE(TParametresServicesNTMonoServeur, TParametresServiceNT)
public:
    TParametresServicesNTMonoServeur(const TypeVersion& AVersion, const QString& AFichier,
                                     const QStringList& ADependances, const QString& AGroupe,
                                     const QString& ADescription, const QString& APrefixeTitre,
                                     const QString& APrefixeNom);
    QString GetTitre() override { return FTitre; }

private:
    QString FTitre;
};

class TServiceControlManager
{
public:
    // The maker's prefix of display names.
    static constexpr const char16_t* PrefixeTitre = u"Tramontis - ";
    // The account the services run as.
    static constexpr const char16_t* CompteService = u"orventa";

    // Writes the unit: this program's full path, the parameters, then "-svc", each word quoted;
    // the display name "Tramontis - " + ATitre; restart on failure. The group has no meaning
    // for the manager and is not used. False when it exists already or cannot be written.
    static bool InstallerServiceNT(const QString& ANomService, const QString& ATitre, const QStringList& ADependances,
                                   const QString& AGroupe, const QString& AParametres, const QString& ADescription);
    static bool DesinstallerServiceNT(const QString& ANomService);
    // Whether the unit file exists.
    static bool ServiceNTEstInstalle(const QString& ANomService);
    // 0 not installed or not reachable, 1 stopped, 2 start pending, 3 stop pending, 4 running.
    static uint32_t EtatDuServiceNT(const QString& ANomService);
    static bool DemarrerServiceNT(const QString& ANomService);
    static bool StopperServiceNT(const QString& ANomService);

    // The installed services whose display name begins with "Tramontis - " (case-sensitive),
    // contains ACritereTitre when given, and, with AFichierExe, whose command line begins with
    // that program (any case, quoted or not). Their names and display names are appended.
    static bool ChercherServicesTramontis(QStringList& AIdentsSvc, QStringList& ATitresSvc,
                                          const QString& ACritereTitre, const QString& AFichierExe);
    static bool IlExisteUnServiceTramontis();
    static bool IlExisteUnServiceTramontis(const QString& ACritereTitre, const QString& AFichierExe);
    // Removes the services matching the title, one line of AMessage (CR LF between lines) for the
    // state each is left in.
    static void DesinstallerServicesTramontis(const QString& ACritereTitre, QString& AMessage);
};

class TSignalArret;

class TServiceNTTramontis : public TObject
{
public:
    explicit TServiceNTTramontis(const Ref<IParametresServicesNT>& AParametresServiceNT);
    ~TServiceNTTramontis() override;

    // Under the switch: puts the service's simple-message handler on top (no box is ever
    // shown), takes SIGTERM as the stop request and, once the main loop runs, reports the
    // service ready and starts the watchdog the unit asks for.
    void Demarrer();
    // The main routine: ready, reported to the manager; nothing more when the program was not
    // started by the manager.
    void Main();
    // 1: the stop request.
    void CtrlHandler(uint32_t ACodeControle);
    bool EstInstalle();
    uint32_t Etat();
    void ResetParametresServiceNT() { FParametresServiceNT = nullptr; }
    void SetStatutArretEnCours();
    void SetStatutArrete();

    bool GetEstLance() const { return FEstLance; }
    // The state reported last (0 until the main routine has run).
    uint32_t GetEtatCourant() const { return FEtatCourant; }
    bool GetConnecteAuGestionnaire() const { return FConnecte; }

private:
    Ref<IParametresServicesNT> FParametresServiceNT;
    bool FEstLance = false;
    bool FConnecte = false;
    uint32_t FEtatCourant = 0;
    bool FGestionMessagesEmpilee = false;
    bool FPileEnregistree = false;
    std::unique_ptr<TSignalArret> FSignalArret;
    std::unique_ptr<QTimer> FChienDeGarde;
};

class TSingletonServiceNTTramontis : public TClasseFinalisable
{
public:
    static constexpr const char* NomClasse = "TSingletonServiceNTTramontis";

    static void Demarrer(const Ref<IParametresServicesNT>& AParametresServiceNT);
    static bool EstLance();
    static bool EstInstalle();
    static uint32_t Etat();
    static void SetStatutArretEnCours();
    static void SignalerFinApplicationAuServiceControlManager();
    static void ResetParametresServiceNT();
    static TServiceNTTramontis* Runner();
    static void Finaliser();
};

// Whether a command line holds the switch "svc" introduced by "-" or "/" (any case).
bool LigneCommandeAvecSwitchService(const QStringList& AArguments);

} // namespace orv
