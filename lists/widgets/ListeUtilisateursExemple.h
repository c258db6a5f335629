#pragma once
// A users list as the screens build one, filled with a few sample users: the gallery's pages and
// the rendered checks picture the same list, and their pictures were drawn with these widths and
// texts.

#include "lists/widgets/ZubWidgetListe.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

struct TOptionsListeUtilisateursExemple
{
    int32_t LargeurNumero = 44;
    // The fourth named column, "Profil".
    bool AvecProfil = true;
    // The titles' hints, which the title hint held by the right button shows.
    bool AvecBulles = false;
    // "…" in the named columns of the creation line; without it the list draws its own caption.
    bool AvecCreation = false;
    // The data rows cycle through the first sample users (8 at most), so that a large list has texts in
    // every row and a picture of a few rows shows each user once.
    size_t NombreUtilisateurs = 8;
};

// Identifier (0), name (1), first name (2) or profile (3) of the data row ALigneDonnee (from 1).
QString ChampUtilisateurExemple(int32_t ALigneDonnee, int AChamp, size_t ANombreUtilisateurs);

// A number column, fixed, then the named columns, each cell looked up by its data row's number;
// no rows yet, the widget neither sized nor shown.
std::unique_ptr<TZubWidgetListe> CreerListeUtilisateursExemple(const TOptionsListeUtilisateursExemple& AOptions);

// The same columns added to a list made elsewhere (a skinned list's grid).
void AjouterColonnesUtilisateursExemple(TZubStringList& AListe, const TOptionsListeUtilisateursExemple& AOptions);

// The skinned list's colours, from the reference colour set.
void AppliquerSkinExemple(TZubStringList& AListe);

class TKXSkinListe;
class TKXbsSkinData;

// The skin data of the reference colour set, shared by the examples.
TKXbsSkinData& SkinOliveExemple();

// The users list inside a skinned list in the reference colours, ANombreLignes data rows, sized
// but not shown.
std::unique_ptr<TKXSkinListe> CreerSkinListeUtilisateursExemple(int ALargeur, int AHauteur, int32_t ANombreLignes,
                                                                const TOptionsListeUtilisateursExemple& AOptions = {});

// A skinned list of two rows, the second selected, whose columns each draw their cells with one
// of the screens' painters (plain, bold, coloured, on a ground, two texts, several lines, a
// picture centred or at the left, the detail icon, a colour), sized to show every column.
std::unique_ptr<TKXSkinListe> CreerSkinListePeintresExemple();

} // namespace orv
