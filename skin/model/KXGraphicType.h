#pragma once
// The colour set: eight colours from the lightest to the darkest, and its name.

#include "platform/rtl/Couleur.h"

#include <QString>
#include <cstdint>

namespace orv {

enum class TypeEnumFlagCouleurs : uint8_t { fcLight, fcLegere, fcClaire, fcMoyen1, fcMoyen2, fcFoncee, fcSombre };

struct TJeuxCouleurs
{
    TColor CouleurLight;
    TColor CouleurLegere;
    TColor CouleurLegere2;
    TColor CouleurClaire;
    TColor CouleurMoyen1;
    TColor CouleurMoyen2;
    TColor CouleurFoncee;
    TColor CouleurSombre;
    QString Nom;

    // The colour of that name (none names CouleurLegere2); a value out of the enumeration gives
    // CouleurLight.
    TColor GetCouleur(TypeEnumFlagCouleurs AFlag) const;
    // The seven colours other than CouleurLegere2 all 0.
    bool EstVide() const;
    // The eight colours and the name.
    bool operator==(const TJeuxCouleurs&) const = default;
};

} // namespace orv
