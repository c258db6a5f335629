#pragma once
// A witness of the extension registry's changes: every registration and every removal, in the
// order they happen, with the GUID concerned (a removal that takes the same interface pointer out
// under other GUIDs tells each of them). The order in which a program publishes and withdraws its
// components is part of its behaviour (what is still reachable while another one goes), and only
// a witness of the registry itself sees the registrations other layers make on its behalf.
// Emptying the whole registry at the end of the process tells nothing.
// Main thread only, as the registry.

#include "platform/com/Guid.h"

#include <functional>

namespace orv {

enum class TypeChangementExtension { CE_Ajout, CE_Retrait };

using TObservateurExtensions = std::function<void(TypeChangementExtension, const TGUID&)>;

// Answers the previous witness; an empty one: nobody is told.
TObservateurExtensions DefinirObservateurExtensions(TObservateurExtensions AObservateur);

} // namespace orv
