/*
 * Converts sets of numbered rights between a 32-byte bit set, a plain byte array and the flags of
 * the profile screen. Both flag conversions walk DroitsDesPositionsProfil, which is what keeps
 * them agreeing on every position. The mask functions build fixed sets from an authorisation level
 * alone. Each conversion returns a new value and leaves its input as it was.
 */
#include "userbase/Type_DroitsFonctionnels.h"

#include <algorithm>

namespace orv {

// The index is the flag's position and the value its right: position 5 is right 100, position 8 is
// right 50. Moving an entry changes what the flag there means. Rights 29 and 150 have no position,
// so a set turned into flags and back loses them.
const std::array<uint8_t, NombreDroitsProfil> DroitsDesPositionsProfil = {
    1,  2,  3,  4,  5,  100, 102, 101, 50, 51, 52,  53, 6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,  18, 19,
    20, 21, 22, 23, 24, 25,  26,  27,  33, 28, 103, 55, 30, 31, 32, 56, 57, 58, 59, 34, 35, 42, 67, 60,  68, 61,
    62, 63, 64, 65, 54, 36,  37,  38,  39, 40, 66,  41, 69, 43, 44, 45, 46, 47, 70, 48, 49, 71, 72, 151, 73, 152,
};

TypeEnsembleDroits TypeEnsembleDroits::Intervalles(std::initializer_list<std::array<uint8_t, 2>> AIntervalles)
{
    TypeEnsembleDroits droits;
    for (const auto& intervalle : AIntervalles)
        droits.InclureIntervalle(intervalle[0], intervalle[1]);
    return droits;
}

TypeEnsembleDroits TypeEnsembleDroits::De(std::initializer_list<uint8_t> ADroits)
{
    TypeEnsembleDroits droits;
    droits.Inclure(ADroits);
    return droits;
}

void TypeEnsembleDroits::Inclure(std::initializer_list<uint8_t> ADroits)
{
    for (const uint8_t droit : ADroits)
        Inclure(droit);
}

void TypeEnsembleDroits::Exclure(std::initializer_list<uint8_t> ADroits)
{
    for (const uint8_t droit : ADroits)
        Exclure(droit);
}

void TypeEnsembleDroits::InclureIntervalle(uint8_t ADe, uint8_t AA)
{
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never pass an upper
    // bound of 255. Bounds given in reverse add nothing.
    for (int droit = ADe; droit <= AA; ++droit)
        Inclure(uint8_t(droit));
}

bool TypeEnsembleDroits::EstVide() const
{
    return std::all_of(Octets.begin(), Octets.end(), [](uint8_t AOctet) { return AOctet == 0; });
}

TypeEnsembleDroits operator&(const TypeEnsembleDroits& A, const TypeEnsembleDroits& B)
{
    TypeEnsembleDroits r;
    for (size_t i = 0; i < r.Octets.size(); ++i)
        r.Octets[i] = uint8_t(A.Octets[i] & B.Octets[i]);
    return r;
}

TypeEnsembleDroits operator|(const TypeEnsembleDroits& A, const TypeEnsembleDroits& B)
{
    TypeEnsembleDroits r;
    for (size_t i = 0; i < r.Octets.size(); ++i)
        r.Octets[i] = uint8_t(A.Octets[i] | B.Octets[i]);
    return r;
}

std::vector<uint8_t> DroitsVersTableau(const TypeEnsembleDroits& ADroits)
{
    return std::vector<uint8_t>(ADroits.Octets.begin(), ADroits.Octets.end());
}

TypeEnsembleDroits TableauVersDroits(const std::vector<uint8_t>& ATableau)
{
    TypeEnsembleDroits droits;
    // The smaller of the two sizes bounds the copy: 40 bytes give their first 32, while 10 bytes
    // leave the other 22 at zero.
    std::copy_n(ATableau.begin(), std::min(ATableau.size(), droits.Octets.size()), droits.Octets.begin());
    return droits;
}

TypeEnsembleDroits DroitsProfilVersEnsemble(const TypeDroitsProfil& ADroitsProfil)
{
    TypeEnsembleDroits droits;
    for (int position = 0; position < NombreDroitsProfil; ++position)
        if (ADroitsProfil.Droits[size_t(position)])
            droits.Inclure(DroitsDesPositionsProfil[size_t(position)]);
    return droits;
}

TypeDroitsProfil EnsembleVersDroitsProfil(const TypeEnsembleDroits& ADroits)
{
    TypeEnsembleDroits complet = ADroits;
    // The additions go to a copy, before the flags are read. An empty set thus shows 24 flags: 6
    // to 23, then 26, 30, 31, 32, 54 and 103. The set {1} shows those plus 1, 27 and 33.
    if (!complet.Contient(54)) {
        complet.InclureIntervalle(6, 23);
        complet.Inclure({26, 30, 31, 32, 54, 103});
        if (complet.Contient(1))
            complet.Inclure({27, 33});
        if (complet.Contient(2))
            complet.Inclure({24, 25});
    }
    TypeDroitsProfil profil;
    for (int position = 0; position < NombreDroitsProfil; ++position)
        profil.Droits[size_t(position)] = complet.Contient(DroitsDesPositionsProfil[size_t(position)]);
    return profil;
}

TypeEnsembleDroits MasqueDroitsAutorisation(TypeGenreAutorisation AAutorisation)
{
    switch (AAutorisation) {
    case TypeGenreAutorisation::GA_Admin: return TypeEnsembleDroits::Intervalles({{1, 73}, {150, 152}});
    case TypeGenreAutorisation::GA_Modif:
        // Compared with the administrator's set, this one lacks 34 to 37, 41, 66 and 72.
        return TypeEnsembleDroits::Intervalles({{1, 33}, {38, 40}, {42, 65}, {67, 71}, {73, 73}, {150, 152}});
    case TypeGenreAutorisation::GA_ModifRestreinte:
    case TypeGenreAutorisation::GA_Consult: break;
    }
    // Shared by the two weaker levels, the only ones whose set holds 100 to 103.
    return TypeEnsembleDroits::Intervalles({{50, 55}, {62, 65}, {67, 71}, {100, 103}});
}

TypeEnsembleDroits MasqueLectureDroits(TypeGenreAutorisation AAutorisation)
{
    if (AAutorisation == TypeGenreAutorisation::GA_Admin || AAutorisation == TypeGenreAutorisation::GA_Modif)
        return TypeEnsembleDroits::Intervalles({{1, 73}, {150, 152}});
    // Wider than what these levels receive: 56 to 61, 66, 72 and 73 are readable here though
    // MasqueDroitsAutorisation does not grant them.
    return TypeEnsembleDroits::Intervalles({{50, 73}, {100, 103}});
}

} // namespace orv
