/*
 * Ties the two debug switches of one global to their names in the options file; loading resets
 * that global, then lets the wrapper fill it.
 */
#include "printing/SupOptionsApplicationImpression.h"

namespace orv {

TypeOptionsImpressionDebug OptionsImpressionDebug;

void TOptionsWrapperImpressionOV::BindOptions(TypeModeLiaison AMode)
{
    static constexpr TypeOptionsImpressionDebug defauts{};
    Bind(QStringLiteral("TraceCadre"), OptionsImpressionDebug.TraceCadre, defauts.TraceCadre,
         QStringLiteral("trace les cadres d'impression"), AMode);
    Bind(QStringLiteral("ReinitialisationParametres"), OptionsImpressionDebug.ReinitialisationParametres,
         defauts.ReinitialisationParametres,
         QStringLiteral("Réinitialise parametres à chaque ouverture de fiche d'impression"), AMode);
}

void ChargerOptionsImpression()
{
    // Reset first, so that a second load does not start from the values of the previous one.
    OptionsImpressionDebug = TypeOptionsImpressionDebug{};
    TOptionsWrapper::ChargerDepuisFichier<TOptionsWrapperImpressionOV>();
}

} // namespace orv
