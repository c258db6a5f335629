#pragma once
// GUIDs keep the Windows memory layout (D1..D3 little-endian on this machine) because they
// travel byte for byte in files and frames, and the braced upper-case text form.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace orv {

struct TGUID
{
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    std::array<uint8_t, 8> D4{};

    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time; a malformed literal is
    // a compile error when used in a constant expression.
    static constexpr TGUID Parse(const char* ATexte)
    {
        TGUID g;
        if (!Analyser(ATexte, g))
            throw "GUID mal formé"; // only reachable at compile time for literals
        return g;
    }

    // Parses the braced text form; answers false for a malformed text.
    static constexpr bool Analyser(const char* ATexte, TGUID& AGuid)
    {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        constexpr int groupes[5] = {8, 4, 4, 4, 12};
        if (ATexte == nullptr || ATexte[0] != '{')
            return false;
        int pos = 1;
        uint64_t valeurs[5] = {};
        for (int g = 0; g < 5; ++g) {
            for (int i = 0; i < groupes[g]; ++i) {
                int h = hex(ATexte[pos++]);
                if (h < 0)
                    return false;
                valeurs[g] = (valeurs[g] << 4) | static_cast<uint64_t>(h);
            }
            char attendu = g < 4 ? '-' : '}';
            if (ATexte[pos++] != attendu)
                return false;
        }
        if (ATexte[pos] != '\0')
            return false;
        AGuid.D1 = static_cast<uint32_t>(valeurs[0]);
        AGuid.D2 = static_cast<uint16_t>(valeurs[1]);
        AGuid.D3 = static_cast<uint16_t>(valeurs[2]);
        AGuid.D4[0] = static_cast<uint8_t>(valeurs[3] >> 8);
        AGuid.D4[1] = static_cast<uint8_t>(valeurs[3]);
        for (int i = 0; i < 6; ++i)
            AGuid.D4[2 + i] = static_cast<uint8_t>(valeurs[4] >> (8 * (5 - i)));
        return true;
    }

    constexpr bool EstNul() const { return *this == TGUID{}; }
    constexpr bool operator==(const TGUID&) const = default;
    constexpr auto operator<=>(const TGUID&) const = default;
};
static_assert(sizeof(TGUID) == 16, "TGUID keeps the 16-byte Windows layout");

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString GUIDToString(const TGUID& AGuid);
// Raises EConvertError on a malformed text.
TGUID StringToGUID(const QString& ATexte);
// The 16 bytes as they lie in memory (and in files and frames).
std::array<uint8_t, 16> GUIDVersOctets(const TGUID& AGuid);
TGUID GUIDDepuisOctets(const uint8_t* AOctets);

} // namespace orv

template <>
struct std::hash<orv::TGUID>
{
    size_t operator()(const orv::TGUID& g) const noexcept
    {
        uint64_t a = (uint64_t(g.D1) << 32) | (uint64_t(g.D2) << 16) | g.D3;
        uint64_t b = 0;
        for (uint8_t o : g.D4)
            b = (b << 8) | o;
        return std::hash<uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};

namespace orv {

// Compile-time GUID literal: constexpr TGUID IID = "{...}"_guid;
consteval TGUID operator""_guid(const char* ATexte, size_t)
{
    return TGUID::Parse(ATexte);
}

} // namespace orv
