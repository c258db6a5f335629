// The entry of the screens' module (orventa-ecrans.so): the program calls it once, after its own
// units, when it starts with windows.

#include "platform/Unites.h"

#include <vector>

namespace orv {
// Generated with the module (orv_module_ecrans): its libraries' tables, in link order.
void ListerTablesUnitesModule(std::vector<const TableUnites*>& ATables);
} // namespace orv

extern "C" __attribute__((visibility("default"))) void orv_module_ecrans_initialiser()
{
    std::vector<const orv::TableUnites*> tables;
    orv::ListerTablesUnitesModule(tables);
    orv::InitialiserUnites(tables);
}
