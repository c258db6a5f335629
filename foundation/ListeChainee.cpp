/*
 * Builds, edits and walks a doubly linked list by 1-based position. No count is stored: positions,
 * membership and length come from a walk that starts at Premier, so these calls take time in
 * proportion to the list. Insertion and extraction first resolve the position to a node, then
 * relink; insertion and removal keep Premier and Dernier in step with the ends.
 */
#include "foundation/ListeChainee.h"

namespace orv {

PListeChainee CreerListeChainee()
{
    return new TypeListeChainee{};
}

void DetruireListeChainee(PListeChainee& AListe)
{
    if (AListe == nullptr)
        return;
    PNoeudListeChainee noeud = AListe->Premier;
    while (noeud != nullptr) {
        // Read before the delete, since the link lives in the freed node.
        PNoeudListeChainee suivant = noeud->Suivant;
        delete noeud;
        noeud = suivant;
    }
    delete AListe;
    AListe = nullptr;
}

PNoeudListeChainee CreerNoeudListeChainee()
{
    return new TypeNoeudListeChainee{};
}

void DetruireNoeudListeChainee(PNoeudListeChainee ANoeud, PListeChainee AListe)
{
    if (ANoeud == nullptr)
        return;
    // A node that is not in AListe passes through unchanged here and is still freed below.
    RetirerDeListeChainee(ANoeud, AListe);
    delete ANoeud;
}

bool ListeChaineeContient(PNoeudListeChainee ANoeud, PListeChainee AListe)
{
    return PositionDansListeChainee(ANoeud, AListe) != 0;
}

void RetirerDeListeChainee(PNoeudListeChainee ANoeud, PListeChainee AListe)
{
    // This walk also filters out a nil node or list, so the relinking can dereference both.
    if (!ListeChaineeContient(ANoeud, AListe))
        return;
    if (ANoeud->Precedent != nullptr)
        ANoeud->Precedent->Suivant = ANoeud->Suivant;
    else
        AListe->Premier = ANoeud->Suivant;
    if (ANoeud->Suivant != nullptr)
        ANoeud->Suivant->Precedent = ANoeud->Precedent;
    else
        AListe->Dernier = ANoeud->Precedent;
    ANoeud->Suivant = nullptr;
    ANoeud->Precedent = nullptr;
}

void InsererDansListeChainee(PNoeudListeChainee ANoeud, uint32_t APosition, PListeChainee AListe)
{
    if (ANoeud == nullptr || AListe == nullptr)
        return;
    // In a list A, B, position 2 finds B and the node goes between them; position 5 finds nil and
    // the node is appended.
    PNoeudListeChainee suivant = NoeudDeListeChainee(APosition, AListe);
    if (suivant == nullptr) {
        // At the end (or into an empty list).
        ANoeud->Precedent = AListe->Dernier;
        ANoeud->Suivant = nullptr;
        if (AListe->Dernier != nullptr)
            AListe->Dernier->Suivant = ANoeud;
        else
            AListe->Premier = ANoeud;
        AListe->Dernier = ANoeud;
        return;
    }
    ANoeud->Suivant = suivant;
    ANoeud->Precedent = suivant->Precedent;
    if (suivant->Precedent != nullptr)
        suivant->Precedent->Suivant = ANoeud;
    else
        AListe->Premier = ANoeud;
    // Changed last, because the steps above still read the old predecessor from it.
    suivant->Precedent = ANoeud;
}

PNoeudListeChainee ExtraireDeListeChainee(uint32_t APosition, PListeChainee AListe)
{
    PNoeudListeChainee noeud = NoeudDeListeChainee(APosition, AListe);
    // A nil node, from a position beyond the end, is ignored here and returned as nil.
    RetirerDeListeChainee(noeud, AListe);
    return noeud;
}

uint32_t PositionDansListeChainee(PNoeudListeChainee ANoeud, PListeChainee AListe)
{
    if (ANoeud == nullptr || AListe == nullptr)
        return 0;
    uint32_t position = 1;
    for (PNoeudListeChainee noeud = AListe->Premier; noeud != nullptr; noeud = noeud->Suivant, ++position)
        if (noeud == ANoeud)
            return position;
    return 0;
}

PNoeudListeChainee NoeudDeListeChainee(uint32_t APosition, PListeChainee AListe)
{
    if (AListe == nullptr)
        return nullptr;
    PNoeudListeChainee noeud = AListe->Premier;
    // Position 3 takes two steps; 0 and 1 take none.
    for (uint32_t position = 1; noeud != nullptr && position < APosition; ++position)
        noeud = noeud->Suivant;
    return noeud;
}

int32_t NombreNoeudsListeChainee(PListeChainee AListe)
{
    if (AListe == nullptr)
        return 0;
    int32_t nombre = 0;
    for (PNoeudListeChainee noeud = AListe->Premier; noeud != nullptr; noeud = noeud->Suivant)
        ++nombre;
    return nombre;
}

} // namespace orv
