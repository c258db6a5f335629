#include "network/ToursAvantAuthentification.h"

#include "network/HorlogeReseau.h"

#include <algorithm>

namespace orv {

bool TToursAvantAuthentification::PrendreTourEnDette(TDateTime AMaintenant)
{
    if (FToursEnDetteLe != TDateTime()) {
        const auto ecart = double(std::max<int64_t>(0, EcartMillisecondes(FToursEnDetteLe, AMaintenant)));
        FToursEnDette = std::min(RafaleToursEnDette, FToursEnDette + ecart * ToursEnDetteParSeconde / 1000.0);
    }
    FToursEnDetteLe = AMaintenant;
    if (FToursEnDette < 1)
        return false;
    FToursEnDette -= 1;
    return true;
}

void TToursAvantAuthentification::Ajouter(uint32_t AAdresse, int32_t AIdent)
{
    if (!FConnexions.emplace(AIdent, AAdresse).second)
        return;
    auto [adresse, nouvelle] = FParAdresse.try_emplace(AAdresse);
    adresse->second.push_back(AIdent);
    if (nouvelle)
        FAdresses.push_back(AAdresse);
}

void TToursAvantAuthentification::Retirer(int32_t AIdent)
{
    // The last one gone, what is still listed is all gone: nothing waits to pass it over.
    if (FConnexions.erase(AIdent) != 0 && FConnexions.empty()) {
        FParAdresse.clear();
        FAdresses.clear();
    }
}

int32_t TToursAvantAuthentification::Suivante()
{
    while (!FAdresses.empty()) {
        const uint32_t adresse = FAdresses.front();
        FAdresses.pop_front();
        const auto connexions = FParAdresse.find(adresse);
        int32_t ident = 0;
        // Each listed connection is passed over once at most: gone, it costs one step.
        while (ident == 0 && !connexions->second.empty()) {
            const int32_t listee = connexions->second.front();
            connexions->second.pop_front();
            const auto attente = FConnexions.find(listee);
            if (attente != FConnexions.end() && attente->second == adresse) {
                FConnexions.erase(attente);
                ident = listee;
            }
        }
        if (connexions->second.empty())
            FParAdresse.erase(connexions);
        else
            FAdresses.push_back(adresse);
        if (ident != 0)
            return ident;
    }
    return 0;
}

} // namespace orv
