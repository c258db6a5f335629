/*
 * Checks an integer store that gives its values back last-in-first-out or first-in-first-out, and
 * a doubly linked list addressed by positions counted from 1. The store tests fill, merge and
 * drain stores, then watch the page count move with the number of values held. The list test
 * carries five nodes through insertion, lookup, detachment and destruction, each step starting
 * from the list the previous one left, so its statements cannot be reordered.
 */
#include "foundation/Stockage.h"
#include "foundation/ListeChainee.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {

namespace {
// Reading consumes the store, so each fill can be compared only once. Encore must be asked before
// each Extraire, because an empty store also answers 0, which a stored 0 would look like.
std::vector<int32_t> Vider(TStockage& AStockage)
{
    std::vector<int32_t> valeurs;
    while (AStockage.Encore())
        valeurs.push_back(AStockage.Extraire());
    return valeurs;
}
} // namespace

TEST(TStockage, StackAndQueueOrders)
{
    TPile pile;
    TStockage file(false);
    for (int32_t v : {1, 2, 3}) {
        pile.Add(v);
        file.Add(v);
    }
    // The pile's values are copied: it still drains to 3, 2, 1 afterwards. The queue receives them
    // in the order they were added, not in the pile's extraction order.
    file.Add(&pile);
    file.Add(nullptr);
    EXPECT_EQ(Vider(pile), (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(Vider(file), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(pile.Extraire(), 0);
    EXPECT_EQ(pile.Len(), 0);

    file.Add(5);
    // Adding a store to itself doubles what it held before the call, so one 5 becomes two.
    file.Add(&file);
    EXPECT_EQ(Vider(file), (std::vector<int32_t>{5, 5}));
    ASSERT_NE(PileStockage(), nullptr);
}

TEST(TStockage, PagesOfTenFollowTheCount)
{
    TStockage file(false);
    EXPECT_EQ(file.NbPages, 0);
    for (int32_t v = 1; v <= 10; ++v)
        file.Add(v);
    EXPECT_EQ(file.NbPages, 1);
    file.Add(11);
    EXPECT_EQ(file.NbPages, 2);
    EXPECT_EQ(file.Extraire(), 1);
    // Going from 11 values back to 10 gives the second page up at once.
    EXPECT_EQ(file.NbPages, 1);
    EXPECT_EQ(file.Len(), 10);
    file.Vider();
    EXPECT_EQ(file.Len(), 0);
    EXPECT_EQ(file.NbPages, 0);
    file.Add(42);
    EXPECT_EQ(file.Len(), 1);
    EXPECT_EQ(file.Extraire(), 42);
    EXPECT_EQ(file.NbPages, 0);
}

TEST(ListeChainee, InsertExtractAndPositions)
{
    PListeChainee liste = CreerListeChainee();
    PNoeudListeChainee noeuds[5];
    for (auto& n : noeuds)
        n = CreerNoeudListeChainee();
    EXPECT_EQ(noeuds[0]->Donnee, nullptr);
    EXPECT_EQ(NoeudDeListeChainee(1, liste), nullptr);
    for (int i = 0; i < 3; ++i)
        InsererDansListeChainee(noeuds[i], 9, liste); // beyond the end: appended
    InsererDansListeChainee(noeuds[3], 1, liste);
    EXPECT_EQ(liste->Premier, noeuds[3]);
    InsererDansListeChainee(noeuds[4], 5, liste);
    EXPECT_EQ(liste->Dernier, noeuds[4]);
    std::vector<PNoeudListeChainee> ordre;
    for (uint32_t p = 1; p <= 5; ++p)
        ordre.push_back(NoeudDeListeChainee(p, liste));
    EXPECT_EQ(ordre, (std::vector<PNoeudListeChainee>{noeuds[3], noeuds[0], noeuds[1], noeuds[2], noeuds[4]}));
    EXPECT_EQ(NombreNoeudsListeChainee(liste), 5);
    EXPECT_EQ(PositionDansListeChainee(noeuds[2], liste), 4u);
    EXPECT_EQ(NoeudDeListeChainee(6, liste), nullptr);
    // Position 0 yields the first node, yet PositionDansListeChainee answers 0 for an absent node,
    // so that answer must be tested before it is used as a position.
    EXPECT_EQ(NoeudDeListeChainee(0, liste), noeuds[3]);

    // Detaching at both ends and in the middle keeps the links and the ends right.
    EXPECT_EQ(ExtraireDeListeChainee(1, liste), noeuds[3]);
    // The first extraction shifted the positions: four nodes remain, and the last is now at 4.
    EXPECT_EQ(ExtraireDeListeChainee(4, liste), noeuds[4]);
    EXPECT_EQ(liste->Dernier, noeuds[2]);
    RetirerDeListeChainee(noeuds[1], liste);
    EXPECT_EQ(noeuds[1]->Suivant, nullptr);
    EXPECT_EQ(noeuds[1]->Precedent, nullptr);
    EXPECT_EQ(liste->Premier->Suivant, noeuds[2]);
    EXPECT_EQ(noeuds[2]->Precedent, noeuds[0]);
    EXPECT_FALSE(ListeChaineeContient(noeuds[1], liste));
    EXPECT_EQ(PositionDansListeChainee(noeuds[1], liste), 0u);
    RetirerDeListeChainee(noeuds[1], liste); // absent: nothing
    EXPECT_EQ(ExtraireDeListeChainee(7, liste), nullptr);
    EXPECT_EQ(NombreNoeudsListeChainee(liste), 2);

    // Nil lists and nodes are accepted.
    InsererDansListeChainee(nullptr, 1, liste);
    InsererDansListeChainee(noeuds[1], 1, nullptr);
    EXPECT_EQ(NombreNoeudsListeChainee(nullptr), 0);
    EXPECT_FALSE(ListeChaineeContient(nullptr, liste));
    DetruireNoeudListeChainee(nullptr, liste);

    // This node is still the head, so destroying it must also detach it and make its follower the
    // first.
    DetruireNoeudListeChainee(noeuds[0], liste);
    EXPECT_EQ(liste->Premier, noeuds[2]);
    EXPECT_EQ(noeuds[2]->Precedent, nullptr);
    for (int i : {1, 3, 4})
        DetruireNoeudListeChainee(noeuds[i], nullptr);
    DetruireListeChainee(liste);
    EXPECT_EQ(liste, nullptr);
    DetruireListeChainee(liste);
}

} // namespace orv
