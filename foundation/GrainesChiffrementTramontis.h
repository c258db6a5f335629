#pragma once
// The starting words of the light stream cipher that protects passwords and logins. Values
// ciphered with other words cannot be read back, so a site that must read values written
// elsewhere sets that system's words with DefinirGrainesChiffrementTramontis before any
// value is read.

#include <array>
#include <cstdint>

namespace orv {

struct TGrainesChiffrementTramontis
{
    // W0, W1, W3 and W4 of the cipher state, in that order.
    std::array<uint16_t, 4> Mots;
    // The starting values of the two counters W2 and W5.
    uint16_t PremierCompteur;
    uint16_t SecondCompteur;
};

inline constexpr TGrainesChiffrementTramontis GrainesChiffrementTramontisParDefaut{
    {0x5A3C, 0xC7E1, 0x1B96, 0x8E4D}, 0x0011, 0x0007};

} // namespace orv
