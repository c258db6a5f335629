#pragma once
// A queue or a stack of 32-bit integers kept in one block that grows and shrinks by pages of
// 10 values.

#include "platform/rtl/Object.h"

#include <cstdint>
#include <vector>

namespace orv {

class TStockage : public TObject
{
public:
    // AFILO: last in, first out (a stack); otherwise first in, first out (a queue).
    explicit TStockage(bool AFILO);

    void Add(int32_t AValeur);
    // Adds every value of AStockage in stored order; nothing for nil.
    void Add(const TStockage* AStockage);
    // The last value (stack) or the first (queue), removed; 0 when empty, which only Encore
    // tells from a stored 0.
    int32_t Extraire();
    bool Encore() const { return Nombre != 0; }
    int32_t Len() const { return Nombre; }
    // Releases the block; the store stays usable.
    void Vider();

    static constexpr int32_t TaillePage = 10;

    int32_t Nombre = 0;
    int32_t NbPages = 0;
    bool StockageFILO;

private:
    void ChangerPages(int32_t ANbPages);

    std::vector<int32_t> FTableStockage; // NbPages * TaillePage values
};

class TPile : public TStockage
{
public:
    TPile() : TStockage(true) {}
};

// The stack that the unit keeps from its initialisation to its finalisation.
TPile* PileStockage();
void InitialiserUniteStockage();
void FinaliserUniteStockage();

} // namespace orv
