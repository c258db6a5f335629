#pragma once
// The product's feature switches, owned by the application: two of them can be forced on by the
// internal debug options ("AvecDemandeReservation", "AvecPanneauLumineux"), whatever the switch
// holds; the distribution country is the process's at the time the switches are made.

#include "controller/PaysDistribution.h"

namespace orv {

class TFonctionnaliteOV
{
public:
    TFonctionnaliteOV();

    bool GestionDemandeReservation() const;
    void SetGestionDemandeReservation(bool AValeur) { FGestionDemandeReservation = AValeur; }
    bool GestionPanneauLumineux() const;
    void SetGestionPanneauLumineux(bool AValeur) { FGestionPanneauLumineux = AValeur; }
    bool ObligationSuiviPublicationHTML() const { return FObligationSuiviPublicationHTML; }
    TypePaysDistribution VersionPays() const { return FVersionPays; }

private:
    bool FGestionDemandeReservation = false;
    bool FGestionPanneauLumineux = false;
    bool FObligationSuiviPublicationHTML = true;
    TypePaysDistribution FVersionPays;
};

} // namespace orv
