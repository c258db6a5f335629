/*
 * A store of integers that grows and shrinks by whole pages and gives values back last-in
 * first-out or first-in first-out, as chosen at construction. One shared TPile exists between the
 * unit's initialisation and finalisation; outside that span PileStockage answers null.
 */
#include "foundation/Stockage.h"

#include <memory>

namespace orv {

TStockage::TStockage(bool AFILO) : StockageFILO(AFILO) {}

void TStockage::ChangerPages(int32_t ANbPages)
{
    FTableStockage.resize(size_t(ANbPages) * TaillePage);
    FTableStockage.shrink_to_fit();
    NbPages = ANbPages;
}

void TStockage::Add(int32_t AValeur)
{
    if (NbPages * TaillePage < Nombre + 1)
        ChangerPages(NbPages + 1);
    FTableStockage[size_t(Nombre)] = AValeur;
    ++Nombre;
}

void TStockage::Add(const TStockage* AStockage)
{
    if (AStockage == nullptr)
        return;
    const int32_t nombre = AStockage->Nombre; // the store may be this one
    // Reading by index stays valid when Add reallocates the table being read.
    for (int32_t i = 0; i < nombre; ++i)
        Add(AStockage->FTableStockage[size_t(i)]);
}

int32_t TStockage::Extraire()
{
    // An empty store answers 0, just like a stored 0; callers must check Nombre to tell them
    // apart.
    if (Nombre == 0)
        return 0;
    int32_t valeur;
    if (StockageFILO) {
        valeur = FTableStockage[size_t(Nombre - 1)];
    } else {
        valeur = FTableStockage[0];
        std::copy(FTableStockage.begin() + 1, FTableStockage.begin() + Nombre, FTableStockage.begin());
    }
    --Nombre;
    // A page goes once the rest fits without it: two pages become one when TaillePage values
    // remain.
    if (NbPages * TaillePage - TaillePage >= Nombre)
        ChangerPages(NbPages - 1);
    return valeur;
}

void TStockage::Vider()
{
    if (Nombre == 0)
        return;
    Nombre = 0;
    ChangerPages(0);
}

namespace {
std::unique_ptr<TPile> GPile;
}

TPile* PileStockage()
{
    return GPile.get();
}

void InitialiserUniteStockage()
{
    GPile = std::make_unique<TPile>();
}

void FinaliserUniteStockage()
{
    GPile.reset();
}

} // namespace orv
