#pragma once
// Long work off the application's thread, which also serves the client/server protocol and the
// remote administration: the work runs on a thread of its own while that loop keeps turning.

#include <functional>

namespace orv {

// True on the thread of a running application object (the loop that serves the others).
bool SurLeFilDeLApplication();

// Runs ATravail on a thread of its own and returns when it has ended, raising what it raised.
// Meanwhile the application thread's loop keeps serving everything but the user's input, which
// waits for the end; elsewhere (no application, another thread), the caller simply waits.
// ATravail must touch nothing the loop's handlers may touch.
void ExecuterHorsFilPrincipal(const std::function<void()>& ATravail);

} // namespace orv
