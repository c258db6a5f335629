#pragma once
// The system configuration tool as the controller sees it: the request it is opened with (the
// record and its "CAW1" text, the one argument of the "CONFIG_ADMIN_WINDOWS" mode), the mode's
// application object, and the service actions the controller asks of it.
//
// The tool itself is a screen (admin/): the controller reaches it through IConfigAdminWindowsEcrans
// in the extension registry. The tool never runs privileged: whatever it changes goes through a
// fixed helper that checks each argument, so a request read from a command line cannot carry a
// privileged action of its own.

#include "application/ApplicationTramontis.h"
#include "application/ServiceNTTramontis.h"
#include "foundation/DictionnaireExtensions.h"
#include "platform/com/Interface.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace orv {

ORV_RESOURCESTRING(ConfigAdminWindows_RS_PasBooleen_S, u"'%s' n'est pas une valeur booléenne")
ORV_RESOURCESTRING(ConfigAdminWindows_RS_GestionServices, u"Gestion des services système")
ORV_RESOURCESTRING(ConfigAdminWindows_RS_OutilIndisponible,
                   u"L'outil de configuration du système n'est pas disponible dans ce programme.")

// The pages of the tool, as bits of TypeParamConfigAdminWindows::Affichages.
enum TypeAffichageConfigAdminWindows : uint8_t {
    cawServeurHttp = 1 << 0,  // reservations and certificate bindings
    cawProxyWinhttp = 1 << 1, // the proxy of the outgoing requests
    cawServices = 1 << 2,
};
// The set of pages a request asks for: its byte travels in the "CAW1" text, where a value
// above all three bits together is refused.
using TypeAffichagesConfigAdminWindows = uint8_t;
inline constexpr TypeAffichagesConfigAdminWindows TousAffichagesConfigAdminWindows =
    cawServeurHttp | cawProxyWinhttp | cawServices;

enum class TypeGenreActionServiceWindows {
    GASW_Aucune,
    GASW_Creation,
    GASW_Suppression,
    GASW_SuppressionServicesWindowsTramontis,
    GASW_Demarrage,
    GASW_Arret
};

struct TypeParamGestionServiceWindows
{
    TypeGenreActionServiceWindows Action = TypeGenreActionServiceWindows::GASW_Aucune;
    QString NomApplication;
    QString Identifiant;
    QString Titre;
    QString Description;
    QString LigneDeCommande;
    QString Groupe;
    QString CritereTitre;
    QStringList Dependances;
    bool operator==(const TypeParamGestionServiceWindows&) const = default;
};

struct TypeParamConfigAdminWindows
{
    bool ModeSilencieux = false;
    TypeAffichagesConfigAdminWindows Affichages = 0;
    QString Titre;
    QString DossierConfig;
    QString UrlAReserver;
    QString FiltreReservations;
    TypeParamGestionServiceWindows ServiceWindows;
    bool operator==(const TypeParamConfigAdminWindows&) const = default;

    // The "CAW1" text: sixteen fields, the dependencies as a field list of their own.
    explicit operator QString() const;
    // Raises "Paramètre incorrect" for a count other than 16, a first field other than "CAW1", a
    // display set above 7 or an action name that is none of the six; the field list's and the
    // Boolean's own errors as they are.
    static TypeParamConfigAdminWindows DepuisTexte(const QString& ATexte);
};

// A Boolean text: a whole number (non-zero is true) or "true"/"false" in any case.
bool LireBooleenConfigAdminWindows(const QString& ATexte);
QString NomActionServiceWindows(TypeGenreActionServiceWindows AAction);

// The tool's screens, registered by the screens' library. Main thread only.
struct IConfigAdminWindowsEcrans : IInterface
{
    static constexpr TGUID IID = "{5B7D2E41-0C9A-4F63-8E1B-3A6F9D24C785}"_guid;
    // The skinned modal form over AParent (nil: none) for one request; its messages are shown
    // even when no page is asked for.
    virtual void AfficherConfigAdminWindowsSkinnee(QWidget* AParent, const TypeParamConfigAdminWindows& AParam) = 0;
    // The mode's main form: False when the request is worth no window (its messages shown);
    // closing the form ends the program.
    virtual bool OuvrirFicheConfigAdminWindows(const TypeParamConfigAdminWindows& AParam) = 0;
    virtual void FermerFicheConfigAdminWindows() = 0;

protected:
    ~IConfigAdminWindowsEcrans() = default;
};

inline Ref<IConfigAdminWindowsEcrans> GetConfigAdminWindowsEcrans()
{
    return GetExtensionInterface<IConfigAdminWindowsEcrans>();
}

// Opens the tool for AParam over AParent; False when the program has no such screen.
bool AfficherConfigAdminWindows(QWidget* AParent, const TypeParamConfigAdminWindows& AParam);

// The service actions' requests, titled "Gestion des services système": the service's name,
// title, description, command-line parameters, group and dependencies from AParametres.
TypeParamConfigAdminWindows ParamCreationServiceWindows(IParametresServicesNT& AParametres,
                                                        const QString& ANomApplication, bool ASilencieux);
TypeParamConfigAdminWindows ParamSuppressionServiceWindows(IParametresServicesNT& AParametres,
                                                           const QString& ANomApplication, bool ASilencieux);
TypeParamConfigAdminWindows ParamSuppressionServicesWindowsTramontis(const QString& ACritereTitre);
// The same requests handed to the tool over the main window.
bool CreerServiceWindows(IParametresServicesNT& AParametres, const QString& ANomApplication, bool ASilencieux);
bool SupprimerServiceWindows(IParametresServicesNT& AParametres, const QString& ANomApplication, bool ASilencieux);
bool SupprimerServicesWindowsTramontis(const QString& ACritereTitre);

// The folder-rights mending of the shared folder's write check goes to the tool.
void InitialiserUniteConfigAdminWindows();
void FinaliserUniteConfigAdminWindows();

// The "CONFIG_ADMIN_WINDOWS" mode: the tool's form is the whole program, run with the rights of
// whoever started it.
class TApplicationConfigAdminWindows : public TApplicationTramontis
{
    ORV_CLASSE(TApplicationConfigAdminWindows, TApplicationTramontis)
public:
    explicit TApplicationConfigAdminWindows(const QString& AParametres);

    void Initialiser() override;
    void Finaliser() override;

    // The request once set-up has read it.
    const TypeParamConfigAdminWindows& Parametres() const { return FParam; }

private:
    void InitialiserMode();

    QString FTexteParametres;
    TypeParamConfigAdminWindows FParam;
    bool FGraphique = false;
    bool FPileEnregistree = false;
    bool FFicheOuverte = false;
};

} // namespace orv
