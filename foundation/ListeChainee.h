#pragma once
// A doubly linked list of nodes addressed by 1-based positions. The payload is never
// interpreted. Every procedure accepts a nil list or node and a position beyond the end, and
// then does nothing (or answers nil, 0 or False). Positions 0 and 1 both designate the first
// node.

#include <cstdint>

namespace orv {

struct TypeNoeudListeChainee
{
    void* Donnee;
    TypeNoeudListeChainee* Suivant;
    TypeNoeudListeChainee* Precedent;
};
using PNoeudListeChainee = TypeNoeudListeChainee*;

struct TypeListeChainee
{
    PNoeudListeChainee Premier;
    PNoeudListeChainee Dernier;
};
using PListeChainee = TypeListeChainee*;

PListeChainee CreerListeChainee();
// Frees every node, then the header, and sets AListe to nil.
void DetruireListeChainee(PListeChainee& AListe);

PNoeudListeChainee CreerNoeudListeChainee();
// Detaches the node when it is in the list, then frees it (not its payload).
void DetruireNoeudListeChainee(PNoeudListeChainee ANoeud, PListeChainee AListe);

bool ListeChaineeContient(PNoeudListeChainee ANoeud, PListeChainee AListe);
// Links the node's neighbours together and clears its links, when it is in the list.
void RetirerDeListeChainee(PNoeudListeChainee ANoeud, PListeChainee AListe);
// The node becomes the node at APosition; appended when the list has fewer nodes. The node
// must not be in a list already.
void InsererDansListeChainee(PNoeudListeChainee ANoeud, uint32_t APosition, PListeChainee AListe);
// The node at APosition, detached; nil when there is none.
PNoeudListeChainee ExtraireDeListeChainee(uint32_t APosition, PListeChainee AListe);
// 1-based position; 0 when the node is not in the list.
uint32_t PositionDansListeChainee(PNoeudListeChainee ANoeud, PListeChainee AListe);
// The node at APosition; nil beyond the end.
PNoeudListeChainee NoeudDeListeChainee(uint32_t APosition, PListeChainee AListe);
int32_t NombreNoeudsListeChainee(PListeChainee AListe);

} // namespace orv
