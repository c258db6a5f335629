#include "platform/Unites.h"

namespace orv {

namespace {
// libldap initialises itself on its first handle.
TypeUnite GUnites[] = {
    {"platform/ldap", nullptr, nullptr},
};
} // namespace

const TableUnites& TableUnites_platform_ldap()
{
    static const TableUnites table{"platform/ldap", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
