#pragma once
// The configuration tool's view of this machine: the HTTP service's store read as anyone may read
// it, and the helper run with root's rights (directly when the tool is root, else through pkexec
// with an argument list). Both are registered in the extension registry by this library's unit
// table, where the tool's screens find them.

#include "admin/systeme/AssistantConfigSysteme.h"

#include <optional>

namespace orv {

// The installed helper; pkexec runs only programs named by an absolute path.
inline constexpr char CheminAssistantConfigSysteme[] = "/usr/libexec/orventa/orventa-config-admin";
inline constexpr char NomAssistantConfigSysteme[] = "orventa-config-admin";

// The helper the tool runs unless its environment names one: the installed one (AInstalle), else,
// for a program run from its build folder and never installed, the one built beside it in
// ADossierProgramme, else the installed path all the same (the tool then says it cannot change
// anything). pkexec's own rules still decide whether it runs, wherever it lies.
QString CheminAssistantParDefaut(const QString& AInstalle, const QString& ADossierProgramme);

class TMagasinConfigSystemeMachine : public TObjetInterfacable, public IMagasinConfigSysteme
{
    ORV_CLASSE(TMagasinConfigSystemeMachine, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IMagasinConfigSysteme)
public:
    explicit TMagasinConfigSystemeMachine(const QString& ADossier, uid_t AProprietaire = 0);
    std::vector<TypeReservationConfig> ListerReservations(bool AAvecSddl) override;
    std::vector<TypeLiaisonConfig> ListerLiaisons() override;
    void VerifierLiaisonsPort(uint16_t APort) override;
    std::vector<TypeCertificatConfig> ListerCertificats() override;
    bool ProtocoleDisponible(int AFamille) override;

private:
    QString FDossier;
    uid_t FProprietaire;
};

class TExecutionPrivilegieeMachine : public TObjetInterfacable, public IExecutionPrivilegiee
{
    ORV_CLASSE(TExecutionPrivilegieeMachine, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IExecutionPrivilegiee)
public:
    // AAssistant and APkexec: the programs, by absolute path (settings, for the tests' fakes);
    // ARoot: whether this process has root's rights (its effective user by default).
    TExecutionPrivilegieeMachine(const QString& AAssistant, const QString& APkexec, std::optional<bool> ARoot = {});
    bool Disponible() override;
    TypeResultatAssistant Executer(const QStringList& AArguments, const QByteArray& AEntree) override;

private:
    QString FAssistant;
    QString FPkexec;
    bool FRoot;
};

// What the tool's side (never the helper) may be pointed at by its environment, for a copy of the
// machine's places: the store it reads (still root's, or refused), the helper it hands pkexec
// (pkexec's own rules decide what runs), and pkexec even when the tool is root. None of them
// gives the tool a right: each change still goes through pkexec or root.
inline constexpr char VarEnvDossierConfigHttp[] = "ORVENTA_CONFIG_HTTP_DIR";
inline constexpr char VarEnvAssistantConfig[] = "ORVENTA_CONFIG_ADMIN_HELPER";
inline constexpr char VarEnvConfigParPkexec[] = "ORVENTA_CONFIG_ADMIN_VIA_PKEXEC";

// pkexec as found on PATH (empty when missing).
QString CheminPkexec();

// The update's hand-over (installed by this library's unit): APaquet to the helper's verb
// "installer-paquet" through the registered privileged execution. False when no helper can
// run; raises the helper's message when it refused or failed.
bool RemettrePaquetAssistant(const QString& APaquet);

void InitialiserUniteConfigSystemeMachine();
void FinaliserUniteConfigSystemeMachine();

} // namespace orv
