#pragma once
// The access levels a group gives its members, strongest first: a group or a user is an
// administrator exactly when its level is GA_Admin.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

enum class TypeGenreAutorisation : uint8_t {
    GA_Admin,
    GA_Modif,
    GA_ModifRestreinte,
    GA_Consult,
};
BOOST_DESCRIBE_ENUM(TypeGenreAutorisation, GA_Admin, GA_Modif, GA_ModifRestreinte, GA_Consult)

} // namespace orv
