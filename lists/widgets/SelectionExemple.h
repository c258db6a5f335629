#pragma once
// Sample selection lists in the reference colours: the gallery's page and the rendered checks
// picture the same lists, with these rows and widths.

#include "lists/widgets/CadreListeSelec.h"

#include <QImage>
#include <memory>

namespace orv {

struct TSelectionExemple
{
    // Declared first so that the frame, which paints from it, goes before it.
    std::unique_ptr<TContenuSelec> Contenu;
    std::unique_ptr<TCadreListeSelec> Cadre;
};

// Check mode: the header box over five users, two of them checked.
TSelectionExemple CreerSelectionCochesExemple();
// Two title rows over the users, the third row taking no entry.
TSelectionExemple CreerSelectionTitresExemple();
// Categories of rights with their items, folded or unfolded, one item in two categories.
TSelectionExemple CreerSelectionBalaiseExemple(bool ADeployee);
// The selection window over six promotions, two of them checked, as it shows while open; the
// window is closed again once pictured.
QImage RendreFenetreSelecExemple();

} // namespace orv
