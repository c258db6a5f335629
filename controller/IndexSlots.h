#pragma once
// Slots of the identification keys found by a value of theirs (an ident, a number, the first
// bytes of a key) without reading every slot. Open addressing with linear probing: each cell
// holds a slot, placed from its value's hash, and the value is read back from the owner's own
// arrays through the function given, so that a cell costs four bytes whatever it indexes.
// Several slots may share a value (users whose keys are equal): each has its cell, and a search
// visits them all. Removal shifts the cells that follow back, so no tombstone ever lengthens a
// search. The caller keeps each indexed slot's value as it was when added until it removes it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

class TIndexSlots
{
public:
    static constexpr uint32_t Vide = UINT32_MAX;

    void Vider()
    {
        std::vector<uint32_t>().swap(FCellules);
        FNombre = 0;
    }
    size_t Nombre() const { return FNombre; }
    size_t Taille() const { return FCellules.size() * sizeof(uint32_t); }

    // Room for ANombre slots without growing; the slots held are placed again from their values
    // (AValeur(slot)).
    template <class TValeur>
    void Dimensionner(size_t ANombre, TValeur&& AValeur)
    {
        size_t cellules = 16;
        while (cellules * 2 < ANombre * 3)
            cellules *= 2;
        if (cellules <= FCellules.size())
            return;
        std::vector<uint32_t> anciennes(cellules, Vide);
        anciennes.swap(FCellules);
        for (const uint32_t slot : anciennes)
            if (slot != Vide)
                Placer(slot, AValeur(slot));
    }

    // Answers the cells read.
    template <class TValeur>
    size_t Ajouter(uint32_t ASlot, uint64_t AValeurSlot, TValeur&& AValeur)
    {
        // Two thirds full at most: a search reads a few cells on average.
        if ((FNombre + 1) * 3 > FCellules.size() * 2)
            Dimensionner(std::max<size_t>(FNombre + 1, FCellules.size()), AValeur);
        ++FNombre;
        return Placer(ASlot, AValeurSlot);
    }

    // ASlot was added with AValeurSlot, which it still holds; answers the cells read.
    template <class TValeur>
    size_t Retirer(uint32_t ASlot, uint64_t AValeurSlot, TValeur&& AValeur)
    {
        if (FCellules.empty())
            return 0;
        const size_t masque = FCellules.size() - 1;
        size_t lues = 1;
        size_t trou = Position(AValeurSlot);
        while (FCellules[trou] != ASlot) {
            if (FCellules[trou] == Vide)
                return lues;
            trou = (trou + 1) & masque;
            ++lues;
        }
        --FNombre;
        // The cells after the hole that may not stay past it (their place is at or before it)
        // move into it, until an empty cell ends the run.
        for (size_t suivante = (trou + 1) & masque;; suivante = (suivante + 1) & masque) {
            const uint32_t slot = FCellules[suivante];
            ++lues;
            if (slot == Vide)
                break;
            const size_t place = Position(AValeur(slot));
            if (((suivante - place) & masque) >= ((suivante - trou) & masque)) {
                FCellules[trou] = slot;
                trou = suivante;
            }
        }
        FCellules[trou] = Vide;
        return lues;
    }

    // AVoir(slot) for every slot that may hold AValeurCherchee (others too: the caller checks the
    // value), until it answers false; answers the cells read.
    template <class TVoir>
    size_t Parcourir(uint64_t AValeurCherchee, TVoir&& AVoir) const
    {
        if (FCellules.empty())
            return 0;
        const size_t masque = FCellules.size() - 1;
        size_t lues = 0;
        for (size_t i = Position(AValeurCherchee);; i = (i + 1) & masque) {
            const uint32_t slot = FCellules[i];
            ++lues;
            if (slot == Vide || !AVoir(slot))
                return lues;
        }
    }

private:
    size_t Position(uint64_t AValeur) const
    {
        // Idents and numbers come in runs: mixed, so that a run does not fill a run of cells.
        AValeur ^= AValeur >> 33;
        AValeur *= 0xff51afd7ed558ccdULL;
        AValeur ^= AValeur >> 33;
        return size_t(AValeur) & (FCellules.size() - 1);
    }
    size_t Placer(uint32_t ASlot, uint64_t AValeurSlot)
    {
        const size_t masque = FCellules.size() - 1;
        size_t lues = 1;
        size_t i = Position(AValeurSlot);
        while (FCellules[i] != Vide) {
            i = (i + 1) & masque;
            ++lues;
        }
        FCellules[i] = ASlot;
        return lues;
    }

    std::vector<uint32_t> FCellules;
    size_t FNombre = 0;
};

} // namespace orv
