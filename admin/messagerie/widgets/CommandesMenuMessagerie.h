#pragma once
// The main window's mail, assistance and update commands, which the screens' library cannot
// reach itself: installed in its menu from this library's unit table.

namespace orv {

void InitialiserUniteCommandesMenuMessagerie();
void FinaliserUniteCommandesMenuMessagerie();

} // namespace orv
