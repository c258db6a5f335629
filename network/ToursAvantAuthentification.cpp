/*
 * Queues waiting connections by address and hands them out one at a time, from the address with
 * the lowest place. FConnexions tells who still waits, FParAdresse holds each address's queue and
 * FAdresses sorts those addresses, so an address must enter or leave the last two together. A
 * separate count paces the turns taken in debt.
 */
#include "network/ToursAvantAuthentification.h"

#include "network/HorlogeReseau.h"

#include <algorithm>

namespace orv {

bool TToursAvantAuthentification::PrendreTourEnDette(TDateTime AMaintenant)
{
    if (FToursEnDetteLe != TDateTime()) {
        const auto ecart = double(std::max<int64_t>(0, EcartMillisecondes(FToursEnDetteLe, AMaintenant)));
        // At 500 a second, 10 ms give back 5 turns, never beyond 16 in all.
        FToursEnDette = std::min(RafaleToursEnDette, FToursEnDette + ecart * ToursEnDetteParSeconde / 1000.0);
    }
    // Noted even when the turn is refused, as the fraction earned is kept: two calls 1 ms apart
    // add 0.5 each.
    FToursEnDetteLe = AMaintenant;
    if (FToursEnDette < 1)
        return false;
    FToursEnDette -= 1;
    return true;
}

double TToursAvantAuthentification::Cle(TDateTime AMaintenant, double AAttenteMs)
{
    if (FHorlogeLe != TDateTime())
        FHorlogeMs += double(std::max<int64_t>(0, EcartMillisecondes(FHorlogeLe, AMaintenant)));
    FHorlogeLe = AMaintenant;
    return FHorlogeMs + AAttenteMs;
}

void TToursAvantAuthentification::Placer(uint32_t AAdresse, TypeAdresse& AEntree, double ACle)
{
    AEntree.Place = {ACle, FOrdre++};
    FAdresses.emplace(AEntree.Place, AAdresse);
}

void TToursAvantAuthentification::Ajouter(uint32_t AAdresse, int32_t AIdent, double ACle)
{
    // A connection already waiting keeps its place, and a higher ACle is then ignored.
    if (!FConnexions.emplace(AIdent, AAdresse).second)
        return;
    auto [adresse, nouvelle] = FParAdresse.try_emplace(AAdresse);
    adresse->second.Connexions.push_back(AIdent);
    if (nouvelle) {
        // Served at key 100 with a step of 5, the address left 105 here: coming back with 102, it
        // is placed at 105.
        if (FDerniereServie && FDerniereServie->first == AAdresse)
            ACle = std::max(ACle, FDerniereServie->second);
        Placer(AAdresse, adresse->second, ACle);
    } else if (ACle > adresse->second.Place.first) {
        // Erased before Placer overwrites Place, which is needed to find the old entry.
        FAdresses.erase({adresse->second.Place, AAdresse});
        Placer(AAdresse, adresse->second, ACle);
    }
}

void TToursAvantAuthentification::Retirer(int32_t AIdent)
{
    // The last one gone, what is still listed is all gone: nothing waits to pass it over.
    if (FConnexions.erase(AIdent) != 0 && FConnexions.empty()) {
        FParAdresse.clear();
        FAdresses.clear();
        FDerniereServie.reset();
    }
}

int32_t TToursAvantAuthentification::Suivante(double APasTour)
{
    FDerniereServie.reset();
    while (!FAdresses.empty()) {
        // Copied, as the erase below destroys the element.
        const auto [place, adresse] = *FAdresses.begin();
        FAdresses.erase(FAdresses.begin());
        const auto entree = FParAdresse.find(adresse);
        auto& connexions = entree->second.Connexions;
        int32_t ident = 0;
        // Each listed connection is passed over once at most: gone, it costs one step.
        while (ident == 0 && !connexions.empty()) {
            const int32_t listee = connexions.front();
            connexions.pop_front();
            const auto attente = FConnexions.find(listee);
            // An identifier removed, then queued again from another address, must not be served
            // from its stale entry here.
            if (attente != FConnexions.end() && attente->second == adresse) {
                FConnexions.erase(attente);
                ident = listee;
            }
        }
        if (connexions.empty()) {
            FParAdresse.erase(entree);
            if (ident != 0)
                FDerniereServie.emplace(adresse, place.first + APasTour);
        } else
            Placer(adresse, entree->second, place.first + (ident != 0 ? APasTour : 0));
        if (ident != 0)
            return ident;
    }
    return 0;
}

} // namespace orv
