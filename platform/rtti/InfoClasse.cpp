/*
 * Decides descent by following parent links and comparing the addresses of class descriptions, not
 * their names.
 */
#include "platform/rtti/InfoClasse.h"

namespace orv {

bool TInfoClasse::InheritsFrom(const TInfoClasse* AClasse) const
{
    if (AClasse == nullptr)
        return false;
    for (const TInfoClasse* c = this; c != nullptr; c = c->Parent)
        if (c == AClasse)
            return true;
    return false;
}

} // namespace orv
