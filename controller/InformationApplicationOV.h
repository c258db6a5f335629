#pragma once
// This product's description of a program (version 11.0.5.6 "ORVENTA", 2013), the controller's
// own, and the service names the controller derives from it.

#include "application/ServiceNTTramontis.h"
#include "controller/InformationApplication.h"
#include "platform/rtl/ResourceString.h"

namespace orv {

ORV_RESOURCESTRING(InformationApplicationOV_RS_Monoposte, u"Monoposte")
ORV_RESOURCESTRING(InformationApplicationOV_RS_Client, u"Client")
ORV_RESOURCESTRING(InformationApplicationOV_RS_Serveur, u"Serveur")
ORV_RESOURCESTRING(InformationApplicationOV_RS_Controleur, u"Contrôleur")
ORV_RESOURCESTRING(InformationApplicationOV_RS_ServiceWeb, u"Service web")
ORV_RESOURCESTRING(InformationApplicationOV_RS_DescriptionControleur,
                   u"Contrôleur ORVENTA. Gestion de plannings annuels pour l'enseignement supérieur et la formation.")

// The kinds of programs of the product.
inline constexpr uint8_t GenreApplicationMonoposte = 0;
inline constexpr uint8_t GenreApplicationClient = 1;
inline constexpr uint8_t GenreApplicationServeur = 2;
inline constexpr uint8_t GenreApplicationReseau = 4;
inline constexpr uint8_t GenreApplicationControleur = 5;
inline constexpr uint8_t GenreApplicationServiceWeb = 6;

// Option bits of FormaterVersion.
inline constexpr uint32_t OptionVersionSansNom = 1;    // no name at the start
inline constexpr uint32_t OptionVersionNomEdition = 2; // the edition name instead of the product name

class TInformationApplicationOV : public TInformationApplication
{
    ORV_CLASSE(TInformationApplicationOV, TInformationApplication)
public:
    TInformationApplicationOV(const QString& ACodeApplication, bool AMiseAJourAutorisee, uint8_t AGenre);

    // The name (product or edition, by the options), then for a major number above 3 its year
    // (major + 2002) and, from two numbers on, " - " and the numbers after the first; for an
    // older version, its first numbers, at least two. ANombre 0 gives the name alone.
    QString FormaterVersion(const TypeVersion& AVersion, int32_t ANombre, uint32_t AOptions) override;
    // The same with the edition name of AGenre.
    QString FormaterVersionGenre(const TypeVersion& AVersion, int32_t ANombre, uint8_t AGenre,
                                 uint32_t AOptions) override;

    // The edition name of a kind of program; empty for a kind the product does not have.
    QString NomEditionGenre(uint8_t AGenre) const;

private:
    QString Formater(const TypeVersion& AVersion, int32_t ANombre, const QString& ANomEdition, uint32_t AOptions) const;
};

// The controller's description: its data folder, under the common application-data folder, is
// "Tramontis/ORVENTA/CONTROLEUR/VERSION 11-0 (2013)/<language>/", created on disk.
Ref<IInformationApplication> CreerInformationApplicationControleur(bool AMiseAJourAutorisee);

// The controller's service: "CTRLOV<major><minor>Service", shown as "Ctrl OV <major><minor>".
Ref<IParametresServicesNT> CreerParametresServicesNTControleur(IInformationApplication& AInformation);

} // namespace orv
