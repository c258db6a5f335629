/*
 * Answers feature questions by combining a debug option with the stored switch at each call.
 */
#include "controller/FonctionnaliteOV.h"

#include "serialisation/OptionsInternes.h"

namespace orv {

// Only the low seven bits are kept: 0x81 gives 1.
TFonctionnaliteOV::TFonctionnaliteOV() : FVersionPays(TypePaysDistribution(GetPaysDistribution() & 0x7F)) {}

bool TFonctionnaliteOV::GestionDemandeReservation() const
{
    return OptionsDebug.AvecDemandeReservation || FGestionDemandeReservation;
}

bool TFonctionnaliteOV::GestionPanneauLumineux() const
{
    return OptionsDebug.AvecPanneauLumineux || FGestionPanneauLumineux;
}

} // namespace orv
