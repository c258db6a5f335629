#include "messaging/ServiceProfilsMessagerie.h"
#include "platform/Unites.h"

namespace orv {

namespace {
// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"ObjetMime", nullptr, nullptr},
    {"ServiceProfilsMessagerie", InitialiserUniteServiceProfilsMessagerie, FinaliserUniteServiceProfilsMessagerie},
};
} // namespace

const TableUnites& TableUnites_messaging()
{
    static const TableUnites table{"messaging", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
