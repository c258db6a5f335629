#pragma once
// The kinds of user. The supervisor and the guest are built-in users, one of each per base.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

enum class TypeGenreUtilisateur : uint8_t {
    GU_SuperUtilisateur,
    GU_Invite,
    GU_ENT,
    GU_SSO,
    GU_Standard,
};
BOOST_DESCRIBE_ENUM(TypeGenreUtilisateur, GU_SuperUtilisateur, GU_Invite, GU_ENT, GU_SSO, GU_Standard)

} // namespace orv
