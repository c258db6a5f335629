#pragma once
// Caps the answers to presence requests: after more than the allowed number within one second,
// no request is answered for a while, and the moment the saturation began is recorded (the 20
// latest are kept) for the connection log.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QString>

#include <cstdint>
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

    TClassLimitationDemandeDePresence();

    // Whether the request may be answered now. The request that starts a saturation is still
    // answered; the following ones are not until the delay has passed.
    bool AutoriserSignalerPresence();

    // Each moment (short date, long time) followed by ";", newest first.
    QString ProduireChainePourAffichageEvenementLimitationDemandeDePresence() const;
    // A table of the moments, newest first; empty without any.
    QString ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence() const;

    uint32_t NombreSignalerPresenceParSecondeMaximum() const { return FNombreSignalerPresenceParSecondeMaximum; }
    void SetNombreSignalerPresenceParSecondeMaximum(uint32_t AValeur) { FNombreSignalerPresenceParSecondeMaximum = AValeur; }
    uint32_t DelaiLimitationPourLesDemandesDePresenceEnSecondes() const
    {
        return FDelaiLimitationPourLesDemandesDePresenceEnSecondes;
    }
    void SetDelaiLimitationPourLesDemandesDePresenceEnSecondes(uint32_t AValeur)
    {
        FDelaiLimitationPourLesDemandesDePresenceEnSecondes = AValeur;
    }
    bool SignalerPresenceEnLimitation() const { return FSignalerPresenceEnLimitation; }
    // Newest first.
    const std::vector<TypeEvenementLimitationDemandeDePresence>& Evenements() const { return FEvenements; }

private:
    void AjouterEvenement(TDateTime AHeure);

    uint32_t FNombreSignalerPresenceParSecondeMaximum = 5;
    uint32_t FDelaiLimitationPourLesDemandesDePresenceEnSecondes = 10;
    uint32_t FNombreSignalerPresenceDansSecondeCourante = 0;
    uint16_t FSecondeCourantePourSignalerPresence = 0;
    bool FSignalerPresenceEnLimitation = false;
    TDateTime FDateSortieLimitationSignalerPresence;
    // Newest first, each moment once, as a unique descending index keeps them.
    std::vector<TypeEvenementLimitationDemandeDePresence> FEvenements;
};

} // namespace orv
