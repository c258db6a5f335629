#include "platform/Unites.h"

namespace orv {

namespace {
// One entry per pass of InitialiserUnites: the units it visited, in order.
std::vector<std::vector<TypeUnite*>>& Passes()
{
    static std::vector<std::vector<TypeUnite*>> passes;
    return passes;
}
} // namespace

void InitialiserUnites()
{
    std::vector<const TableUnites*> tables;
    ListerTablesUnites(tables);
    InitialiserUnites(tables);
}

void InitialiserUnites(const std::vector<const TableUnites*>& ATables)
{
    auto& passe = Passes().emplace_back();
    for (const TableUnites* table : ATables) {
        for (int i = 0; i < table->Nombre; ++i) {
            TypeUnite& unite = table->Unites[i];
            if (unite.Compteur == 0 && unite.Initialiser)
                unite.Initialiser();
            ++unite.Compteur;
            passe.push_back(&unite);
        }
    }
}

void FinaliserUnites()
{
    if (Passes().empty())
        return;
    std::vector<TypeUnite*> passe = std::move(Passes().back());
    Passes().pop_back();
    for (auto it = passe.rbegin(); it != passe.rend(); ++it) {
        TypeUnite* unite = *it;
        if (--unite->Compteur != 0 || !unite->Finaliser)
            continue;
        try {
            unite->Finaliser();
        } catch (...) {
            // A failing finalisation must not keep the others from running.
        }
    }
}

} // namespace orv
