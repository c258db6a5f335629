#pragma once
// The version record copied as raw bytes inside network records and file headers: 272 bytes,
// little-endian, laid out as below whatever the compiler.

#include "foundation/ChaineCourte.h"
#include "foundation/Version.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace orv {

struct TypeNetVersion
{
    TypeChaineCourte255Ansi NomApplication;
    uint32_t NoVersion = 0;
    uint32_t NoSousVersion = 0;
    uint32_t NoRelease = 0;
    uint32_t NoSousRelease = 0;

    TypeNetVersion() = default;
    // The version cut or completed to four numbers, the name cut to 255 bytes; the numbers are
    // stored whole in their 32-bit fields.
    explicit TypeNetVersion(const TypeVersion& AVersion);
    // The name and the four numbers, whole.
    explicit operator TypeVersion() const;
};

static_assert(std::endian::native == std::endian::little, "the raw record is little-endian");
static_assert(std::is_standard_layout_v<TypeNetVersion> && std::is_trivially_copyable_v<TypeNetVersion>);
static_assert(sizeof(TypeNetVersion) == 272);
static_assert(offsetof(TypeNetVersion, NomApplication) == 0);
static_assert(offsetof(TypeNetVersion, NoVersion) == 256);
static_assert(offsetof(TypeNetVersion, NoSousVersion) == 260);
static_assert(offsetof(TypeNetVersion, NoRelease) == 264);
static_assert(offsetof(TypeNetVersion, NoSousRelease) == 268);

} // namespace orv
