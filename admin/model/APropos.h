#pragma once
// The about box's texts and the practical guide: where the installed guide is found, and the
// download page offered when it is not.
//
// Links leave the program only over http, https and mailto: a label or a setting that named
// another scheme (a file, a command) would otherwise have the desktop run it.

#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>

namespace orv {

struct IInformationApplication;

ORV_RESOURCESTRING(EcrPropo_RS_Titre, u"A propos")
ORV_RESOURCESTRING(EcrPropo_RS_Version, u"Version")
ORV_RESOURCESTRING(EcrPropo_RS_Reseau, u"réseau")
ORV_RESOURCESTRING(EcrPropo_RS_Francaise, u"française")
ORV_RESOURCESTRING(EcrPropo_RS_Anglaise, u"anglaise")
ORV_RESOURCESTRING(EcrPropo_RS_Italienne, u"italienne")
ORV_RESOURCESTRING(EcrPropo_RS_Contacter, u"Pour toute information, veuillez contacter :")
ORV_RESOURCESTRING(EcrPropo_RS_SiteWeb, u"Site web :")
ORV_RESOURCESTRING(EcrPropo_RS_EMail, u"E-mail :")
ORV_RESOURCESTRING(EcrPropo_RS_Fermer, u"Fermer")
ORV_RESOURCESTRING(EcrPropo_RS_GuideIntrouvable_S,
                   u"Le Guide pratique de %s n'a pas été trouvé sur votre poste.\r\nSouhaitez-vous l'installer ?")

// The maker's lines of the about box.
inline constexpr char16_t SocieteAPropos[] = u"Orventa Logiciels";
inline constexpr char16_t VilleAPropos[] = u"12 rue des Horaires - 69000 Lyon";
inline constexpr char16_t TelephoneAPropos[] = u"Tél. : 04 00 00 00 00";
inline constexpr char16_t FaxAPropos[] = u"Fax : 04 00 00 00 01";
inline constexpr char16_t MentionAPropos[] = u"Logiciel protégé par le droit d'auteur.";
inline constexpr char16_t SiteWebAPropos[] = u"https://www.orventa.example";
inline constexpr char16_t EMailAPropos[] = u"support@orventa.example";
inline constexpr char16_t PageTelechargementGuide[] = u"https://www.orventa.example/redirect.php";
inline constexpr int LargeurAPropos = 345;
inline constexpr int HauteurAPropos = 620;

// "Version réseau", then the country's language when it is one of the three.
QString TexteVersionAPropos(uint8_t APays);

// Only http, https and mailto addresses are opened.
bool LienAutorise(const QUrl& AUrl);
// The web label's address and the mail label's "mailto:" address; an empty URL when refused.
QUrl UrlSiteWeb(const QString& ATexte);
QUrl UrlEMail(const QString& ATexte);

// The machine setting "GuidePratique" under "Software\Tramontis\<product> Documentation
// <year>\<language>".
QString CleGuidePratique(const QString& AProduit, const QString& AAnnee, const QString& ALangue);
// The guide's path; True only when that file exists.
bool TrouverGuidePratique(IInformationApplication* AInfo, QString& AChemin);
QUrl UrlPageGuidePratique(IInformationApplication* AInfo);

// How the guide is opened and the question asked; the desktop's and the message stack's by
// default.
struct TypeServicesGuide
{
    std::function<bool(const QUrl&)> Ouvrir;
    std::function<bool(const QString&)> Demander;
};
// The guide's file as a local file; False when the desktop could not open it.
bool OuvrirFichierGuide(const QString& AChemin, const TypeServicesGuide& AServices = {});
// The download page; False when it is not an address we open or the desktop could not.
bool OuvrirPageGuidePratique(IInformationApplication* AInfo, const TypeServicesGuide& AServices = {});
bool OuvrirGuidePratique(IInformationApplication* AInfo, const TypeServicesGuide& AServices = {});

} // namespace orv
