/*
 * Builds the version line of the about box, turns its web and mail labels into addresses, and
 * opens the practical guide. OuvrirGuidePratique carries the main path: it looks the installed
 * file up in the registry, opens it when it is there, and otherwise asks the user before opening
 * the download page. The page's address has to pass LienAutorise before it reaches the desktop,
 * while the guide goes out as a local file URL. Nothing is kept between calls, and
 * TypeServicesGuide lets a caller replace both the opening and the question.
 */
#include "admin/model/APropos.h"

#include "controller/PaysDistribution.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/text/Format.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrlQuery>

namespace orv {

QString TexteVersionAPropos(uint8_t APays)
{
    // France gives "Version réseau française"; a number outside the three cases stops at "Version
    // réseau".
    QString texte = EcrPropo_RS_Version() + u' ' + EcrPropo_RS_Reseau();
    switch (TypePaysDistribution(APays)) {
    case TypePaysDistribution::FRANCE: return texte + u' ' + EcrPropo_RS_Francaise();
    case TypePaysDistribution::ANGLETERRE: return texte + u' ' + EcrPropo_RS_Anglaise();
    case TypePaysDistribution::ITALIE: return texte + u' ' + EcrPropo_RS_Italienne();
    default: return texte;
    }
}

bool LienAutorise(const QUrl& AUrl)
{
    if (!AUrl.isValid())
        return false;
    const QString schema = AUrl.scheme().toLower();
    // A mailto URL has no host: its address sits in the path, so the path is what must not be
    // empty here.
    if (schema == u"mailto")
        return !AUrl.path().isEmpty();
    return (schema == u"http" || schema == u"https") && !AUrl.host().isEmpty();
}

QUrl UrlSiteWeb(const QString& ATexte)
{
    // StrictMode makes a malformed text an invalid URL instead of having Qt repair it. A text
    // without a scheme is refused as well, because its scheme is empty.
    const QUrl url(ATexte.trimmed(), QUrl::StrictMode);
    return LienAutorise(url) ? url : QUrl();
}

QUrl UrlEMail(const QString& ATexte)
{
    const QString adresse = ATexte.trimmed();
    // One address, nothing that would add headers or a second recipient.
    if (adresse.isEmpty() || adresse.contains(u'?') || adresse.contains(u',') || adresse.contains(u'&'))
        return {};
    const QUrl url(QStringLiteral("mailto:") + adresse, QUrl::StrictMode);
    return LienAutorise(url) ? url : QUrl();
}

QString CleGuidePratique(const QString& AProduit, const QString& AAnnee, const QString& ALangue)
{
    return Format(QStringLiteral("Software\\Tramontis\\%s Documentation %s\\%s"), {AProduit, AAnnee, ALangue});
}

bool TrouverGuidePratique(IInformationApplication* AInfo, QString& AChemin)
{
    // Cleared first, so that an early failure leaves no path from a former call. Once the setting
    // has been read, AChemin keeps it even when the file is missing and the result is false.
    AChemin.clear();
    if (AInfo == nullptr)
        return false;
    const std::optional<QString> valeur = TRucheRegistre::Lire(
        TypeRuche::rMachine, CleGuidePratique(AInfo->GetNomLogiciel(), AInfo->GetAnnee(), AInfo->GetCodeLangue()),
        QStringLiteral("GuidePratique"));
    if (!valeur || valeur->isEmpty())
        return false;
    AChemin = *valeur;
    const QFileInfo fichier(AChemin);
    return fichier.isAbsolute() && fichier.isFile();
}

QUrl UrlPageGuidePratique(IInformationApplication* AInfo)
{
    QUrl url(QString::fromUtf16(PageTelechargementGuide));
    if (AInfo == nullptr)
        return url;
    QStringList numeros;
    const TypeVersion version = AInfo->GetVersion();
    for (size_t i = 0; i < 4; ++i)
        numeros << QString::number(i < version.Numeros.size() ? version.Numeros[i] : 0);
    QUrlQuery requete;
    requete.addQueryItem(QStringLiteral("produit"), AInfo->GetNomLogiciel());
    requete.addQueryItem(QStringLiteral("lg"), AInfo->GetCodeLangue());
    requete.addQueryItem(QStringLiteral("page"), QStringLiteral("Exe-Manuel"));
    requete.addQueryItem(QStringLiteral("version"), numeros.join(u'.'));
    url.setQuery(requete);
    return url;
}

namespace apropos_detail {

bool OuvrirParBureau(const TypeServicesGuide& AServices, const QUrl& AUrl)
{
    return AServices.Ouvrir ? AServices.Ouvrir(AUrl) : QDesktopServices::openUrl(AUrl);
}

} // namespace apropos_detail

bool OuvrirFichierGuide(const QString& AChemin, const TypeServicesGuide& AServices)
{
    // Only a file by its full path: a name relative to wherever the program runs, or an address
    // of another scheme, is not what the setting is for.
    const QFileInfo fichier(AChemin);
    if (AChemin.isEmpty() || !fichier.isAbsolute())
        return false;
    return apropos_detail::OuvrirParBureau(AServices, QUrl::fromLocalFile(fichier.absoluteFilePath()));
}

bool OuvrirPageGuidePratique(IInformationApplication* AInfo, const TypeServicesGuide& AServices)
{
    const QUrl page = UrlPageGuidePratique(AInfo);
    return LienAutorise(page) && apropos_detail::OuvrirParBureau(AServices, page);
}

bool OuvrirGuidePratique(IInformationApplication* AInfo, const TypeServicesGuide& AServices)
{
    const auto demander =
        AServices.Demander ? AServices.Demander : std::function<bool(const QString&)>([](const QString& ATexte) {
            return AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr,
                                         {TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non}, GMS_Question) == 6;
        });
    QString chemin;
    // A guide that is found but that the desktop cannot open returns false without any question;
    // the download is offered when the file itself is not found.
    if (TrouverGuidePratique(AInfo, chemin))
        return OuvrirFichierGuide(chemin, AServices);
    const QString produit = AInfo ? AInfo->GetNomLogiciel() : QString();
    if (!demander(Format(EcrPropo_RS_GuideIntrouvable_S(), {produit})))
        return false;
    return OuvrirPageGuidePratique(AInfo, AServices);
}

} // namespace orv
