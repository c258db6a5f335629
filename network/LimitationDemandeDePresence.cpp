#include "network/LimitationDemandeDePresence.h"

#include "network/HorlogeReseau.h"
#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

TClassLimitationDemandeDePresence::TClassLimitationDemandeDePresence()
    : FDateSortieLimitationSignalerPresence(MaintenantReseau())
{
}

bool TClassLimitationDemandeDePresence::AutoriserSignalerPresence()
{
    const TDateTime maintenant = MaintenantReseau();
    if (FSignalerPresenceEnLimitation) {
        const int64_t secondes = std::abs(EcartMillisecondes(FDateSortieLimitationSignalerPresence, maintenant)) / 1000;
        if (secondes <= int64_t(FDelaiLimitationPourLesDemandesDePresenceEnSecondes))
            return false;
        FSignalerPresenceEnLimitation = false;
        FSecondeCourantePourSignalerPresence = 0;
        FNombreSignalerPresenceDansSecondeCourante = 0;
        return true;
    }
    // Only the seconds field is compared, not the whole time: requests a whole minute apart with
    // none in between count in the same second. The counting has always worked this way, and
    // the levels' limits were chosen with it.
    const uint16_t seconde = uint16_t(DecodeDateTime(maintenant).Seconde);
    if (seconde != FSecondeCourantePourSignalerPresence) {
        FNombreSignalerPresenceDansSecondeCourante = 0;
        FSecondeCourantePourSignalerPresence = seconde;
        return true;
    }
    ++FNombreSignalerPresenceDansSecondeCourante;
    if (FNombreSignalerPresenceDansSecondeCourante <= FNombreSignalerPresenceParSecondeMaximum)
        return true;
    FSignalerPresenceEnLimitation = true;
    FDateSortieLimitationSignalerPresence = maintenant;
    AjouterEvenement(maintenant);
    return true;
}

void TClassLimitationDemandeDePresence::AjouterEvenement(TDateTime AHeure)
{
    const auto position = std::find_if(FEvenements.begin(), FEvenements.end(),
                                       [&](const TypeEvenementLimitationDemandeDePresence& e) { return e.HeureEvenement <= AHeure; });
    if (position != FEvenements.end() && position->HeureEvenement == AHeure)
        return;
    FEvenements.insert(position, {AHeure});
    if (FEvenements.size() > size_t(NombreMaximumEvenements))
        FEvenements.pop_back();
}

QString TClassLimitationDemandeDePresence::ProduireChainePourAffichageEvenementLimitationDemandeDePresence() const
{
    const TFormatSettings& reglages = FormatSettings();
    const QString format = reglages.ShortDateFormat + QLatin1Char(' ') + reglages.LongTimeFormat;
    QString texte;
    for (const TypeEvenementLimitationDemandeDePresence& e : FEvenements)
        texte += FormatDateTime(format, e.HeureEvenement) + QLatin1Char(';');
    return texte;
}

QString TClassLimitationDemandeDePresence::ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence() const
{
    if (FEvenements.empty())
        return QString();
    const TFormatSettings& reglages = FormatSettings();
    QString texte = QStringLiteral("<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px>"
                                   "<TR><TD COLSPAN=2 class=titreborddroit>")
                    + LimitationDemandeDePresence_RS_SaturationReseauLocal() + QStringLiteral("</TD></TR>");
    for (const TypeEvenementLimitationDemandeDePresence& e : FEvenements)
        texte += QStringLiteral("<TR><TD class=contenubordgauche >") + FormatDateTime(reglages.ShortDateFormat, e.HeureEvenement)
                 + QStringLiteral("</TD><TD class=contenuborddroit>") + FormatDateTime(reglages.LongTimeFormat, e.HeureEvenement)
                 + QStringLiteral("</TD></TR>");
    texte += QStringLiteral("</TABLE><BR>");
    return texte;
}

} // namespace orv
