#pragma once
// The built-in colour sets. Their names are resource strings, read when a manager is made, so
// that they follow the translation layer.

#include "platform/rtl/ResourceString.h"
#include "skin/model/KXGraphicType.h"

#include <array>

namespace orv {

ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurAmande, u"Amande")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurArdoise, u"Ardoise")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurAzur, u"Azur")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurBanquise, u"Banquise")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurBleuet, u"Bleuet")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurBonbon, u"Bonbon")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurCaramel, u"Caramel")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurChamois, u"Chamois")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurChocolat, u"Chocolat")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurFraise, u"Fraise")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurGivre, u"Givré")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurGris, u"Souris")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurIris, u"Iris")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurMandarine, u"Mandarine")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurMauve, u"Mauve")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurMenthe, u"Menthe")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurNoisette, u"Noisette")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurOlive, u"Olive")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurPrairie, u"Prairie")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurTomette, u"Tomette")
ORV_RESOURCESTRING(KXConstantes_RS_KXConstantesCouleurViolette, u"Violette")

inline constexpr int NombreJeuxCouleursIntegres = 21;

// The 21 sets in the order a skin manager adds them: the grey set first, then "Tomette",
// "Olive", ...
std::array<TJeuxCouleurs, NombreJeuxCouleursIntegres> JeuxCouleursIntegres();
// The default set ("Souris"): drawn with when nothing else is chosen.
TJeuxCouleurs JeuCouleursGris();
// The reference set: the common skin and every named picture are drawn in its colours, so
// every recolouring starts from it.
TJeuxCouleurs JeuCouleursOlive();
// The colours of the dialogs before any skin data reaches them.
TJeuxCouleurs JeuCouleursViolette();

} // namespace orv
