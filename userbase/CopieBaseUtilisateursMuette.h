#pragma once
// A copy of a user base that may be changed freely through its own services: the built-in
// tests create and delete servers, users and profiles on it. The running base's manager makes
// it as a temporary pair (never published, no file, so nothing is written anywhere), it is
// muted before its first record so that none of its changes reaches the connected clients, the
// screens or the identification keys' cache, and it is filled from the source's tables with the
// same idents, so that the connected user's rights read in the running base hold on it.

#include "platform/rtl/Object.h"

namespace orv {

struct IGestionNetBaseUtilisateurs;
class TBaseXi;
class TBaseXiUTI;
class TNetBase;

class TCopieBaseUtilisateursMuette
{
public:
    // ASource is read, never changed. Raises when the manager's pair is not a user base or the
    // new base cannot be made; nothing is left muted or allocated then.
    TCopieBaseUtilisateursMuette(IGestionNetBaseUtilisateurs& AGestion, TBaseXiUTI& ASource);
    ~TCopieBaseUtilisateursMuette();
    TCopieBaseUtilisateursMuette(const TCopieBaseUtilisateursMuette&) = delete;
    TCopieBaseUtilisateursMuette& operator=(const TCopieBaseUtilisateursMuette&) = delete;

    TBaseXiUTI* Base() const { return FBase; }

private:
    // Freed database first, then its tables.
    TObjetPossede<TBaseXi> FBaseXi;
    TObjetPossede<TNetBase> FNetBase;
    TBaseXiUTI* FBase = nullptr;
};

} // namespace orv
