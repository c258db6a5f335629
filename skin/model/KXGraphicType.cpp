/*
 * Looks up a colour of the set by flag and tells whether the set is still blank, which the skin
 * data uses to recognise its first set.
 */
#include "skin/model/KXGraphicType.h"

namespace orv {

TColor TJeuxCouleurs::GetCouleur(TypeEnumFlagCouleurs AFlag) const
{
    switch (AFlag) {
    case TypeEnumFlagCouleurs::fcLight: return CouleurLight;
    case TypeEnumFlagCouleurs::fcLegere: return CouleurLegere;
    case TypeEnumFlagCouleurs::fcClaire: return CouleurClaire;
    case TypeEnumFlagCouleurs::fcMoyen1: return CouleurMoyen1;
    case TypeEnumFlagCouleurs::fcMoyen2: return CouleurMoyen2;
    case TypeEnumFlagCouleurs::fcFoncee: return CouleurFoncee;
    case TypeEnumFlagCouleurs::fcSombre: return CouleurSombre;
    }
    return CouleurLight;
}

bool TJeuxCouleurs::EstVide() const
{
    // Zero counts as unset, so a set whose one non-zero colour is CouleurLegere2 is still empty.
    return CouleurLight.Valeur == 0 && CouleurLegere.Valeur == 0 && CouleurClaire.Valeur == 0 &&
           CouleurMoyen1.Valeur == 0 && CouleurMoyen2.Valeur == 0 && CouleurFoncee.Valeur == 0 &&
           CouleurSombre.Valeur == 0;
}

} // namespace orv
