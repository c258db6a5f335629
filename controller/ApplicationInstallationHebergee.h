#pragma once
// The hosted-installation mode ("INSTALLATION_HB <CIHB1 text>"): installs or removes the
// controller's service (its unit file for the service manager) without any window, then ends.
// Only a process with administrator rights (root) may; any other ends with the message and
// the exit code CodeSortieSansDroitsAdministrateur.

#include "application/ApplicationTramontis.h"
#include "application/ServiceNTTramontis.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(ApplicationInstallationHebergee_RS_ChaineTronquee, u"Chaîne de caractères tronquée")
ORV_RESOURCESTRING(ApplicationInstallationHebergee_RS_ParametreIncorrect, u"Paramètre incorrect")
ORV_RESOURCESTRING(ApplicationInstallationHebergee_RS_AdministrateurRequis,
                   u"Vous devez être un administrateur pour lancer l'application en mode installation hébergée")
ORV_RESOURCESTRING(ApplicationInstallationHebergee_RS_InstallationImpossible_S,
                   u"Le service %s n'a pas pu être installé.")
ORV_RESOURCESTRING(ApplicationInstallationHebergee_RS_DesinstallationImpossible_S,
                   u"Le service %s n'a pas pu être supprimé.")

// An exit status holds 8 bits on this system: the refusal for want of rights ends with 77
// (EX_NOPERM of sysexits), where a wider status would have held another value.
inline constexpr int32_t CodeSortieSansDroitsAdministrateur = 77;
// An installation or removal that did not happen.
inline constexpr int32_t CodeSortieEchecInstallation = 1;

// The field-list text: each field followed by ";", "\" and ";" inside a field escaped by "\".
QString EcrireListeChamps(const QStringList& AChamps);
// Raises Exception "Chaîne de caractères tronquée" for a "\" at the end or characters after the
// last ";".
QStringList LireListeChamps(const QString& ATexte);

enum class TypeGenreActionInstallationHebergee { GAIH_Aucune, GAIH_Installation, GAIH_Desinstallation };

struct TypeConfigInstallationServiceNT
{
    TypeGenreActionInstallationHebergee Action = TypeGenreActionInstallationHebergee::GAIH_Aucune;
    QString GUID;
    bool operator==(const TypeConfigInstallationServiceNT&) const = default;
};

struct TypeConfigAdministrationDistance
{
    QString AdresseEcoute;
    QString PortEcoute;
    bool operator==(const TypeConfigAdministrationDistance&) const = default;
};

struct TypeParamInstallationHebergee
{
    TypeConfigInstallationServiceNT ConfigInstallationServiceNT;
    TypeConfigAdministrationDistance ConfigAdministrationDistance;
    bool operator==(const TypeParamInstallationHebergee&) const = default;

    // The "CIHB1" text: "CIHB1", the action's name, GUID, listening address and port.
    explicit operator QString() const;
    // Raises "Paramètre incorrect" for a count of fields other than 5, a first field other than
    // "CIHB1" or an action name that is none of the three (which would leave the mode without
    // a meaning); the field list's own error as it is.
    static TypeParamInstallationHebergee DepuisTexte(const QString& ATexte);
    // An empty text: install, with the remote administration on "localhost", port "8081".
    static TypeParamInstallationHebergee ParDefaut();
};

class TApplicationInstallationHebergee : public TApplicationTramontis
{
    ORV_CLASSE(TApplicationInstallationHebergee, TApplicationTramontis)
public:
    // Raises the text's error when AParametres does not read.
    TApplicationInstallationHebergee(const QString& AParametres, const QString& ARepertoireDonnees,
                                     const Ref<IParametresServicesNT>& AParametresServicesNT,
                                     const Ref<IInformationApplication>& AInformation);

    Ref<IInformationApplication> GetInformationApplication() override;
    void Initialiser() override;
    void Demarrer() override;
    void Finaliser() override;

    const TypeParamInstallationHebergee& Parametres() const { return FParametres; }

private:
    void InitialiserMode();
    void DemarrerMode();

    TypeParamInstallationHebergee FParametres;
    Ref<IInformationApplication> FInformation;
    QString FRepertoireDonnees;
    Ref<IParametresServicesNT> FParametresServicesNT;
};

} // namespace orv
