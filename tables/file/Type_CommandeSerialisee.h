#pragma once
// One modification command in serialised form, as transactions collect it and the database
// commits it: the bytes of its command section, and what the command is meant for.

#include "platform/rtl/DynArray.h"
#include "platform/rtti/Ensemble.h"

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

enum class TypeActionCommandeSerialisee : uint8_t {
    // Appended to the command sections of the database file.
    ACS_EcritureDansFichier,
    // Sent to the clients of the server.
    ACS_DiffusionClient
};
BOOST_DESCRIBE_ENUM(TypeActionCommandeSerialisee, ACS_EcritureDansFichier, ACS_DiffusionClient)

// One byte: bit 0 the file, bit 1 the clients.
using TypeActionsCommandeSerialisee = TSet<TypeActionCommandeSerialisee>;
static_assert(sizeof(TypeActionsCommandeSerialisee) == 1);

// What most commands are meant for.
inline const TypeActionsCommandeSerialisee ActionsFichierEtClients{
    TypeActionCommandeSerialisee::ACS_EcritureDansFichier, TypeActionCommandeSerialisee::ACS_DiffusionClient};

struct TypeCommandeSerialisee
{
    // The whole command section: "CMD", its 32-bit size, then the command object.
    TByteDynArray Flux;
    TypeActionsCommandeSerialisee Actions;
};

} // namespace orv
