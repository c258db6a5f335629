#pragma once
// The functional rights of groups: numbered permissions (create a course, print, send SMS...)
// that the business clients enforce. A set of rights 0 to 255 is kept in 32 bytes, right n
// being bit n mod 8 (least significant first) of byte n div 8; a group record holds it as a
// byte array per kind of business client. Right 0 is never used.
//
// The profile screen shows 78 of them as flags at fixed positions; each authorisation level
// has the mask of rights a new profile of that level receives, and the mask a profile's rights
// are read through for display.

#include "userbase/Type_GenreAutorisation.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orv {

struct TypeEnsembleDroits
{
    std::array<uint8_t, 32> Octets{};

    // Every right of the closed intervals.
    static TypeEnsembleDroits Intervalles(std::initializer_list<std::array<uint8_t, 2>> AIntervalles);
    static TypeEnsembleDroits De(std::initializer_list<uint8_t> ADroits);

    bool Contient(uint8_t ADroit) const { return (Octets[ADroit / 8] & (1u << (ADroit % 8))) != 0; }
    void Inclure(uint8_t ADroit) { Octets[ADroit / 8] = uint8_t(Octets[ADroit / 8] | (1u << (ADroit % 8))); }
    void Exclure(uint8_t ADroit) { Octets[ADroit / 8] = uint8_t(Octets[ADroit / 8] & ~(1u << (ADroit % 8))); }
    void Inclure(std::initializer_list<uint8_t> ADroits);
    void Exclure(std::initializer_list<uint8_t> ADroits);
    void InclureIntervalle(uint8_t ADe, uint8_t AA);
    bool EstVide() const;

    friend TypeEnsembleDroits operator&(const TypeEnsembleDroits& A, const TypeEnsembleDroits& B);
    friend TypeEnsembleDroits operator|(const TypeEnsembleDroits& A, const TypeEnsembleDroits& B);
    bool operator==(const TypeEnsembleDroits&) const = default;
};

// The profile screen's flags, one per right shown.
inline constexpr int NombreDroitsProfil = 78;
struct TypeDroitsProfil
{
    std::array<bool, NombreDroitsProfil> Droits{};

    bool operator==(const TypeDroitsProfil&) const = default;
};

// The right each flag of the profile screen stands for.
extern const std::array<uint8_t, NombreDroitsProfil> DroitsDesPositionsProfil;

// A new 32-byte array holding the set.
std::vector<uint8_t> DroitsVersTableau(const TypeEnsembleDroits& ADroits);
// The set from the first 32 bytes of the array; a shorter array (a group made without rights)
// reads as if padded with zero bytes.
TypeEnsembleDroits TableauVersDroits(const std::vector<uint8_t>& ATableau);
// The rights of the flags that are set.
TypeEnsembleDroits DroitsProfilVersEnsemble(const TypeDroitsProfil& ADroitsProfil);
// The flags of the set, once completed: a set without right 54 was written before that right
// existed and gets what older versions meant by their combined rights.
TypeDroitsProfil EnsembleVersDroitsProfil(const TypeEnsembleDroits& ADroits);
// What a new profile of the level receives.
TypeEnsembleDroits MasqueDroitsAutorisation(TypeGenreAutorisation AAutorisation);
// What a profile of the level shows of its rights.
TypeEnsembleDroits MasqueLectureDroits(TypeGenreAutorisation AAutorisation);

} // namespace orv
