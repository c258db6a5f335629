#pragma once
// The two settings that decide whether the remote administration starts and on which port, kept
// in the application parameter file's "PARAMETRESSERVICEWEBADMIN" section, and the address it
// listens on. The address is ours: it keeps the administration on the loopback unless an
// administrator (or the hosted installation) names another one.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orv {

ORV_RESOURCESTRING(ParametresServiceWebAdmin_RS_PortInvalide_S,
                   u"Le port « %s » n'est pas un numéro de port TCP (1 à 65535)")

inline constexpr char16_t NomSectionServiceWebAdmin[] = u"PARAMETRESSERVICEWEBADMIN";
inline constexpr char16_t NomAdministrableServiceWebAdmin[] = u"ADMINISTRABLE";
inline constexpr char16_t NomPortTcpServiceWebAdmin[] = u"PORTTCP";
inline constexpr char16_t NomAdresseEcouteServiceWebAdmin[] = u"ADRESSEECOUTE";
inline constexpr char16_t NomConnexionsParAdresseServiceWebAdmin[] = u"CONNEXIONSPARADRESSE";
inline constexpr char16_t NomBudgetCorpsServiceWebAdmin[] = u"BUDGETCORPSMO";
// What the remote administration listens on while no address is set.
inline constexpr char16_t AdresseEcouteServiceWebAdminParDefaut[] = u"127.0.0.1";

// The port a text names: decimal digits (blanks around allowed) between 1 and 65535.
std::optional<uint16_t> LirePortTcpServiceWebAdmin(const QString& ATexte);

struct IGestionParametresServiceWebAdmin : IInterface
{
    static constexpr TGUID IID = "{2C01F198-1ACB-4707-AA3C-CF213F7B1025}"_guid;
    virtual QString GetPortTcp() = 0;
    // Stores and saves; an empty text (the default port) or a port of 1 to 65535, anything else
    // raises Exception and changes nothing.
    virtual void SetPortTcp(const QString& APort) = 0;
    virtual bool GetAdministrable() = 0;
    virtual void SetAdministrable(bool AValeur) = 0;
    // The address the listener binds: empty for the loopback default, "::" or "0.0.0.0" for
    // every interface, or one of the machine's addresses. "localhost" is the loopback.
    virtual QString GetAdresseEcoute() = 0;
    virtual void SetAdresseEcoute(const QString& AAdresse) = 0;
    // What the listener allows other machines, as the administrator wrote it in the file (kept
    // when the file is saved, never changed by the program); 0: the listener's default. The
    // connections open at once from one address other than the machine's own, and the
    // megabytes of request bodies all connections may hold together.
    virtual uint32_t GetMaxConnexionsParAdresse() = 0;
    virtual uint32_t GetBudgetCorpsMo() = 0;

protected:
    ~IGestionParametresServiceWebAdmin() = default;
};

class TParametresServiceWebAdmin : public TObjetInterfacable, public IGestionParametresServiceWebAdmin
{
    ORV_CLASSE(TParametresServiceWebAdmin, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionParametresServiceWebAdmin)
public:
    // Loads the section at once; without a persistence nothing is read or saved.
    explicit TParametresServiceWebAdmin(const Ref<IPersistanceParametresApplicatif>& APersistance);

    QString GetPortTcp() override { return FPortTcp; }
    void SetPortTcp(const QString& APort) override;
    bool GetAdministrable() override { return FAdministrable; }
    void SetAdministrable(bool AValeur) override;
    QString GetAdresseEcoute() override { return FAdresseEcoute; }
    void SetAdresseEcoute(const QString& AAdresse) override;
    uint32_t GetMaxConnexionsParAdresse() override { return FMaxConnexionsParAdresse; }
    uint32_t GetBudgetCorpsMo() override { return FBudgetCorpsMo; }

private:
    void Charger();
    void Sauver();

    Ref<IPersistanceParametresApplicatif> FPersistance;
    bool FAdministrable = false;
    QString FPortTcp;
    QString FAdresseEcoute;
    uint32_t FMaxConnexionsParAdresse = 0;
    uint32_t FBudgetCorpsMo = 0;
};

// The registered parameters, or nil.
Ref<IGestionParametresServiceWebAdmin> GetParametresServiceWebAdmin();

} // namespace orv
