#pragma once
// Caps the answers to presence requests: after more than the allowed number within one second,
// no request is answered for a while, and the moment the saturation began is recorded (the 20
// latest are kept) for the connection log.
//
// Only well-formed presence requests count, and each source address counts on its own: a
// datagram of garbage costs nothing, and one sender that floods silences itself, not the
// discovery of everybody else. The addresses followed are bounded, so a flood of forged sources
// cannot make the table grow without limit.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QString>

#include <cstdint>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(LimitationDemandeDePresence_RS_SaturationReseauLocal, u"Saturation du serveur sur le réseau local")

struct TypeEvenementLimitationDemandeDePresence
{
    TDateTime HeureEvenement;
};

class TClassLimitationDemandeDePresence : public TObject
{
    ORV_CLASSE(TClassLimitationDemandeDePresence, TObject)
public:
    static constexpr int NombreMaximumEvenements = 20;
    // Source addresses followed at once; beyond it the one heard from least recently is
    // forgotten (a saturated one only when every other is saturated too).
    static constexpr int NombreMaximumSources = 1024;

    TClassLimitationDemandeDePresence();

    // Whether a well-formed presence request from that address (IPv4, stored form) may be
    // answered now. The request that starts the address's saturation is still answered; the
    // following ones are not until the delay has passed.
    bool AutoriserSignalerPresence(uint32_t AAdresse);
    // Whether that address is saturated now: none of its datagrams is read. Ends a saturation
    // whose delay has passed.
    bool EstEnLimitation(uint32_t AAdresse);

    // Each moment (short date, long time) followed by ";", newest first.
    QString ProduireChainePourAffichageEvenementLimitationDemandeDePresence() const;
    // A table of the moments, newest first; empty without any.
    QString ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence() const;

    uint32_t NombreSignalerPresenceParSecondeMaximum() const { return FNombreSignalerPresenceParSecondeMaximum; }
    void SetNombreSignalerPresenceParSecondeMaximum(uint32_t AValeur)
    {
        FNombreSignalerPresenceParSecondeMaximum = AValeur;
    }
    uint32_t DelaiLimitationPourLesDemandesDePresenceEnSecondes() const
    {
        return FDelaiLimitationPourLesDemandesDePresenceEnSecondes;
    }
    void SetDelaiLimitationPourLesDemandesDePresenceEnSecondes(uint32_t AValeur)
    {
        FDelaiLimitationPourLesDemandesDePresenceEnSecondes = AValeur;
    }
    // Whether some address is saturated (its delay not yet seen to have passed).
    bool SignalerPresenceEnLimitation() const;
    int NombreSources() const { return int(FSources.size()); }
    // Newest first.
    const std::vector<TypeEvenementLimitationDemandeDePresence>& Evenements() const { return FEvenements; }

private:
    // The count of one source address.
    struct TypeSource
    {
        uint32_t NombreSignalerPresenceDansSecondeCourante = 0;
        uint16_t SecondeCourantePourSignalerPresence = 0;
        bool SignalerPresenceEnLimitation = false;
        TDateTime DateSortieLimitationSignalerPresence;
        // For the choice of the address to forget when the table is full.
        uint64_t DerniereUtilisation = 0;
    };

    void AjouterEvenement(TDateTime AHeure);
    // Leaves the saturation when its delay has passed; whether the source is still saturated.
    bool VerifierLimitation(uint32_t AAdresse, TypeSource& ASource, TDateTime AMaintenant);
    TypeSource& Source(uint32_t AAdresse);
    // Sets what orders the source in FOrdre.
    void Ordonner(uint32_t AAdresse, TypeSource& ASource, bool ASaturee, uint64_t AUtilisation);
    using TypeRang = std::tuple<bool, uint64_t, uint32_t>;
    static TypeRang Rang(uint32_t AAdresse, const TypeSource& ASource)
    {
        return {ASource.SignalerPresenceEnLimitation, ASource.DerniereUtilisation, AAdresse};
    }

    uint32_t FNombreSignalerPresenceParSecondeMaximum = 5;
    uint32_t FDelaiLimitationPourLesDemandesDePresenceEnSecondes = 10;
    std::unordered_map<uint32_t, TypeSource> FSources;
    // The same sources in the order they are forgotten in: those not saturated first, the least
    // recently heard first. A full table makes room once per new source, and a walk over it
    // each time cost the loop a thousand sources per request under a flood of forged sources.
    std::set<TypeRang> FOrdre;
    uint64_t FUtilisation = 0;
    // Newest first, each moment once, as a unique descending index keeps them.
    std::vector<TypeEvenementLimitationDemandeDePresence> FEvenements;
};

} // namespace orv
