/*
 * Decides for each source address whether a presence request is answered, and remembers when
 * saturations began. A request looks up or creates its source, which refreshes its recency, then
 * either tests a running saturation or counts within the current second. The sources live in a map
 * and are ranked in an ordered set whose keys are built from their own fields, so both containers
 * must change together. A saturation has no timer: it ends when a later call for that address
 * finds its delay passed.
 */
#include "network/LimitationDemandeDePresence.h"

#include "network/HorlogeReseau.h"
#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

TClassLimitationDemandeDePresence::TClassLimitationDemandeDePresence() = default;

bool TClassLimitationDemandeDePresence::VerifierLimitation(uint32_t AAdresse, TypeSource& ASource, TDateTime AMaintenant)
{
    // DateSortieLimitationSignalerPresence holds the moment the saturation began, and the delay
    // runs from there. The absolute value makes a clock set back count as elapsed time too. Whole
    // seconds are compared inclusively: with a delay of 10, 10.9 s gives 10 and still limits, 11.0
    // s releases.
    if (!ASource.SignalerPresenceEnLimitation)
        return false;
    const int64_t secondes =
        std::abs(EcartMillisecondes(ASource.DateSortieLimitationSignalerPresence, AMaintenant)) / 1000;
    if (secondes <= int64_t(FDelaiLimitationPourLesDemandesDePresenceEnSecondes))
        return true;
    // The recency is passed unchanged: leaving the saturation changes the source's group in the
    // order, not when it was last heard.
    Ordonner(AAdresse, ASource, false, ASource.DerniereUtilisation);
    ASource.SecondeCourantePourSignalerPresence = 0;
    ASource.NombreSignalerPresenceDansSecondeCourante = 0;
    return false;
}

void TClassLimitationDemandeDePresence::Ordonner(uint32_t AAdresse, TypeSource& ASource, bool ASaturee,
                                                 uint64_t AUtilisation)
{
    // The old entry is found by a key computed from the fields, so it must go before they change;
    // otherwise a stale rank would stay in the set.
    FOrdre.erase(Rang(AAdresse, ASource));
    ASource.SignalerPresenceEnLimitation = ASaturee;
    ASource.DerniereUtilisation = AUtilisation;
    FOrdre.insert(Rang(AAdresse, ASource));
}

TClassLimitationDemandeDePresence::TypeSource& TClassLimitationDemandeDePresence::Source(uint32_t AAdresse)
{
    const auto trouve = FSources.find(AAdresse);
    if (trouve != FSources.end()) {
        Ordonner(AAdresse, trouve->second, trouve->second.SignalerPresenceEnLimitation, ++FUtilisation);
        return trouve->second;
    }
    if (FSources.size() >= size_t(NombreMaximumSources) && !FOrdre.empty()) {
        // The least recently heard address goes, a saturated one only when nothing else can:
        // forgetting a saturated flooder lets it start over, forgetting a quiet one costs it
        // nothing.
        FSources.erase(std::get<2>(*FOrdre.begin()));
        // Removed second, because the address given to the map was read from this entry.
        FOrdre.erase(FOrdre.begin());
    }
    // A reference into an unordered_map survives later insertions, so the caller may keep it until
    // this address itself is forgotten.
    TypeSource& source = FSources[AAdresse];
    source.DerniereUtilisation = ++FUtilisation;
    FOrdre.insert(Rang(AAdresse, source));
    return source;
}

bool TClassLimitationDemandeDePresence::EstEnLimitation(uint32_t AAdresse)
{
    // Looks up without creating or refreshing, so asking about an unknown address takes no place
    // in the table.
    const auto trouve = FSources.find(AAdresse);
    return trouve != FSources.end() && VerifierLimitation(AAdresse, trouve->second, MaintenantReseau());
}

bool TClassLimitationDemandeDePresence::SignalerPresenceEnLimitation() const
{
    // False sorts before true, so the last rank alone tells whether some source is saturated.
    return !FOrdre.empty() && std::get<0>(*FOrdre.rbegin());
}

bool TClassLimitationDemandeDePresence::AutoriserSignalerPresence(uint32_t AAdresse)
{
    const TDateTime maintenant = MaintenantReseau();
    TypeSource& source = Source(AAdresse);
    // The request that finds the delay passed is answered without being counted.
    if (source.SignalerPresenceEnLimitation)
        return !VerifierLimitation(AAdresse, source, maintenant);
    // Only the seconds field is compared, not the whole time: requests a whole minute apart with
    // none in between count in the same second. The counting has always worked this way, and
    // the levels' limits were chosen with it.
    const uint16_t seconde = uint16_t(DecodeDateTime(maintenant).Seconde);
    // The first request of a new second leaves the count at 0. With a maximum of 5, the next five
    // bring it to 5, the seventh makes 6 and starts the saturation, and the eighth is refused.
    if (seconde != source.SecondeCourantePourSignalerPresence) {
        source.NombreSignalerPresenceDansSecondeCourante = 0;
        source.SecondeCourantePourSignalerPresence = seconde;
        return true;
    }
    ++source.NombreSignalerPresenceDansSecondeCourante;
    if (source.NombreSignalerPresenceDansSecondeCourante <= FNombreSignalerPresenceParSecondeMaximum)
        return true;
    Ordonner(AAdresse, source, true, source.DerniereUtilisation);
    source.DateSortieLimitationSignalerPresence = maintenant;
    AjouterEvenement(maintenant);
    return true;
}

void TClassLimitationDemandeDePresence::AjouterEvenement(TDateTime AHeure)
{
    const auto position =
        std::find_if(FEvenements.begin(), FEvenements.end(),
                     [&](const TypeEvenementLimitationDemandeDePresence& e) { return e.HeureEvenement <= AHeure; });
    // Two addresses saturated at the same moment leave one event.
    if (position != FEvenements.end() && position->HeureEvenement == AHeure)
        return;
    // Inserting before the first older event keeps the descending order even when the clock went
    // back: 12:03 goes between 12:05 and 12:01. Beyond the maximum, the last one, hence the
    // oldest, is dropped.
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
                                   "<TR><TD COLSPAN=2 class=titreborddroit>") +
                    LimitationDemandeDePresence_RS_SaturationReseauLocal() + QStringLiteral("</TD></TR>");
    for (const TypeEvenementLimitationDemandeDePresence& e : FEvenements)
        texte += QStringLiteral("<TR><TD class=contenubordgauche >") +
                 FormatDateTime(reglages.ShortDateFormat, e.HeureEvenement) +
                 QStringLiteral("</TD><TD class=contenuborddroit>") +
                 FormatDateTime(reglages.LongTimeFormat, e.HeureEvenement) + QStringLiteral("</TD></TR>");
    texte += QStringLiteral("</TABLE><BR>");
    return texte;
}

} // namespace orv
