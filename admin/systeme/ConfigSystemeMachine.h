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

// pkexec as found on PATH (empty when missing).
QString CheminPkexec();

void InitialiserUniteConfigSystemeMachine();
void FinaliserUniteConfigSystemeMachine();

} // namespace orv
