#include "platform/Unites.h"

#include "http/MIME.h"

namespace orv {

namespace {
void FinaliserUniteMIME()
{
    TTypesMIMECourants::LibererMemoire();
}

// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"MIME", nullptr, FinaliserUniteMIME},
};
} // namespace

const TableUnites& TableUnites_http()
{
    static const TableUnites table{"http", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
