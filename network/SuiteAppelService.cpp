#include "network/SuiteAppelService.h"

#include <stdexcept>
#include <utility>

namespace orv {

namespace {

thread_local TPorteeSuiteAppel* GPorteeSuite = nullptr;

} // namespace

TPorteeSuiteAppel::TPorteeSuiteAppel(std::chrono::nanoseconds ADuree)
    : FPrecedente(std::exchange(GPorteeSuite, this)), FDuree(ADuree)
{}

TPorteeSuiteAppel::~TPorteeSuiteAppel()
{
    GPorteeSuite = FPrecedente;
}

std::optional<std::chrono::nanoseconds> TPorteeSuiteAppel::DureeTour()
{
    if (GPorteeSuite == nullptr || GPorteeSuite->FSuite)
        return std::nullopt;
    return GPorteeSuite->FDuree;
}

void TPorteeSuiteAppel::Ceder(TTourSuiteAppel ASuite)
{
    // A body that did not ask would leave its rest undone.
    if (GPorteeSuite == nullptr || GPorteeSuite->FSuite || !ASuite)
        throw std::logic_error("TPorteeSuiteAppel::Ceder sans portée libre");
    GPorteeSuite->FSuite = std::move(ASuite);
}

} // namespace orv
