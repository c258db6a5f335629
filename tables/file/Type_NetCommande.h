#pragma once
// The kind of an article change, as commands and table items carry it.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

// Creation, modification, deletion.
enum class TypeNetCommande : uint8_t { C, M, S };
BOOST_DESCRIBE_ENUM(TypeNetCommande, C, M, S)

} // namespace orv
