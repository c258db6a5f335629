#pragma once
// Texts fitted to a width: a caption cut with a mark, a path cut in its middle, a button sized to
// its caption. The width of a text comes from a measurer the caller gives (a font's metrics on a
// screen, a fixed width per character in the tests), so the rules need no display.

#include <QString>
#include <functional>

namespace orv {

// The width in pixels of a text; an empty measurer stands for "no canvas".
using TMesureurTexte = std::function<int(const QString&)>;

// Drops characters from the end, adding AStrAAjouterSiDepassement, until the text is narrower
// than ATaille; a text that already fits is left whole, and so is one that no cut makes fit.
// ATaille <= 0 empties it; an empty text or no measurer leaves it.
void Truncate(QString& AChaine, const TMesureurTexte& AMesure, int ATaille, const QString& AStrAAjouterSiDepassement);

// A path too wide for ATaille with "..." in place of its middle folders, its root and last
// elements kept as long as they can be. A path with "\" has the drive or network root of its
// platform; one with "/" only has the root "/", or "//host/share/" for a network path.
QString TruncatePath(const QString& APath, const TMesureurTexte& AMesure, int ATaille);

// Every "&" doubled, so that none is read as an accelerator mark.
QString DoublerEperluette(const QString& ACaption);

// The width of a button sized to a caption ALargeurTexte wide: by the house chart, the caption
// plus 30, never below 75; otherwise the caption's own width.
int LargeurBoutonPourTexte(int ALargeurTexte, bool ASelonCharte);
// The height a button takes by the house chart.
inline constexpr int HauteurBoutonCharte = 26;

} // namespace orv
