/*
 * Builds the process's single hook table on the first call.
 */
#include "platform/app/HooksGraphiques.h"

namespace orv {

TypeHooksGraphiques& HooksGraphiques()
{
    static TypeHooksGraphiques hooks;
    return hooks;
}

} // namespace orv
