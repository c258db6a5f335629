#pragma once
// The kinds of business client a group may allow its members to use.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

enum class TypeGenreClientMetier : uint8_t {
    GCM_ZUB,
    GCM_VIESCOLAIRE,
};
BOOST_DESCRIBE_ENUM(TypeGenreClientMetier, GCM_ZUB, GCM_VIESCOLAIRE)

} // namespace orv
