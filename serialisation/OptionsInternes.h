#pragma once
// The program's internal option sets: the product's debug switches ("Options OV Debug"), the
// library options ("Options Librairies") and the common products' options ("Options
// CommunProduits"), each loaded once from its options file by this library's unit table, before
// the application exists: the library options first, since the debug switches take their debug
// defaults when the library options' "debug" is on (a file can switch it on).

#include "foundation/OptionsCommunProduits.h"
#include "foundation/OptionsLibrairies.h"
#include "serialisation/OptionsWrapper.h"

namespace orv {

struct TypeOptionsDebug
{
    bool NumeroCoursDansColonne = false;
    bool NumeroCoursDansBloc = false;
    bool NumeroCoursDansFicheCours = false;
    bool NumeroMemoCours = false;
    bool AvecDemandeReservation = false;
    bool AvecPanneauLumineux = false;
    bool PageDebogageServiceWeb = false;
    bool NumeroOrdrePeriodeVisible = false;
    bool ColonneOrdreServiceNotationVisible = false;
    bool EspaceMobileAppariteur = false;
    bool TracerPoseCours = false;
    bool GenrationPourHebergementAvecMessage = false;
    bool GrillesHebdoSynchronisentGabarit = false;
    int32_t TimeoutResoluteurIntegre = 180;
    int32_t MaxSemainesResoluteurCumulables = 1;
    int32_t MaxSemainesResoluteurVariables = 3;
};

// The release defaults (the field initialisers) and the debug ones.
inline constexpr TypeOptionsDebug OptionsDebugRelease{};
inline constexpr TypeOptionsDebug OptionsDebugDebug{true,  true, true,  false, false, false, true, true,
                                                    false, true, false, true,  false, 180,   1,    3};
extern TypeOptionsDebug OptionsDebug;

class TOptionsWrapperDebug : public TOptionsWrapper
{
public:
    TOptionsWrapperDebug() : TOptionsWrapper(QStringLiteral("Options OV Debug")) {}
    void BindOptions(TypeModeLiaison AMode) override;
};

class TOptionsWrapperLibrairies : public TOptionsWrapperRTTI<TypeOptionsLibrairies>
{
public:
    TOptionsWrapperLibrairies() : TOptionsWrapperRTTI(OptionsLibrairies, OptionsLibrairiesParDefaut) {}
};

class TOptionsWrapperCommunProduits : public TOptionsWrapperRTTI<TypeOptionsCommunProduits>
{
public:
    TOptionsWrapperCommunProduits() : TOptionsWrapperRTTI(OptionsCommunProduits, OptionsCommunProduitsParDefaut()) {}
};

// The unit's initialisation: the three sets, in the order above.
void ChargerOptionsInternes();

} // namespace orv
