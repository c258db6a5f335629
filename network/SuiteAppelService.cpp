/*
 * Three kinds of scope, each a stack threaded through a thread-local pointer: a constructor puts
 * its object on top and keeps the previous one, the destructor puts that one back. The static
 * methods act on the top scope of the calling thread, so a call's body reaches whoever serves it
 * without a parameter. Scopes must therefore close in reverse order of opening, on the thread that
 * opened them.
 */
#include "network/SuiteAppelService.h"

#include "serialisation/AppelServiceInvocable.h"

#include <stdexcept>
#include <utility>

namespace orv {

namespace {

thread_local TPorteeSuiteAppel* GPorteeSuite = nullptr;
thread_local TPorteeLiberationSuite* GPorteeLiberation = nullptr;
thread_local TPorteeArretTour* GPorteeArret = nullptr;

} // namespace

TPorteeSuiteAppel::TPorteeSuiteAppel(std::chrono::nanoseconds ADuree)
    : FPrecedente(std::exchange(GPorteeSuite, this)), FDuree(ADuree)
{}

TPorteeSuiteAppel::~TPorteeSuiteAppel()
{
    GPorteeSuite = FPrecedente;
}

std::optional<std::chrono::nanoseconds> TPorteeSuiteAppel::DureeTour(bool ASortiesALaFin)
{
    if (GPorteeSuite == nullptr || GPorteeSuite->FSuite || (ASortiesALaFin && !TPorteeSortiesDifferees::Possible()))
        return std::nullopt;
    return GPorteeSuite->FDuree;
}

void TPorteeSuiteAppel::Ceder(TTourSuiteAppel ASuite, bool ASortiesALaFin, TTravailSuiteAppel AAvant)
{
    // A body that did not ask would leave its rest undone.
    if (GPorteeSuite == nullptr || GPorteeSuite->FSuite || !ASuite)
        throw std::logic_error("TPorteeSuiteAppel::Ceder sans portée libre");
    // Asked before anything is stored: if this raises, the scope still holds no rest and Prendre
    // gives nil.
    if (ASortiesALaFin)
        TPorteeSortiesDifferees::Demander();
    GPorteeSuite->FSuite = std::move(ASuite);
    GPorteeSuite->FAvant = std::move(AAvant);
}

TTourSuiteAppel TPorteeSuiteAppel::Prendre()
{
    // Exchanged rather than moved, since a moved-from std::function may still hold something; a
    // second Prendre surely finds nil.
    TTourSuiteAppel suite = std::exchange(FSuite, nullptr);
    TTravailSuiteAppel avant = std::exchange(FAvant, nullptr);
    if (!suite || !avant)
        return suite;
    return [suite = std::move(suite), avant = std::move(avant)](std::chrono::nanoseconds ADuree) mutable {
        // Emptied before it runs, so only the first turn does this work; the mutable lambda keeps
        // the emptied state for the later ones.
        if (avant)
            std::exchange(avant, nullptr)();
        return suite(ADuree);
    };
}

TPorteeArretTour::TPorteeArretTour(std::function<bool()> AAutresPrets)
    : FPrecedente(std::exchange(GPorteeArret, this)), FAutresPrets(std::move(AAutresPrets)),
      FDerniere(std::chrono::steady_clock::now())
{}

TPorteeArretTour::~TPorteeArretTour()
{
    GPorteeArret = FPrecedente;
}

bool TPorteeArretTour::Demande()
{
    if (GPorteeArret == nullptr || !GPorteeArret->FAutresPrets)
        return false;
    const auto maintenant = std::chrono::steady_clock::now();
    // The time counts from the scope's opening: a step ending 15 µs in gets false without the
    // question, one ending at 25 µs asks it, and the next question waits until 45 µs.
    if (maintenant - GPorteeArret->FDerniere < PeriodeQuestion)
        return false;
    GPorteeArret->FDerniere = maintenant;
    if (GPorteeArret->FAutresPrets())
        GPorteeArret->FArrete = true;
    return GPorteeArret->FArrete;
}

TPorteeLiberationSuite::TPorteeLiberationSuite(TLiberer ALiberer)
    : FPrecedente(std::exchange(GPorteeLiberation, this)), FLiberer(std::move(ALiberer))
{}

TPorteeLiberationSuite::~TPorteeLiberationSuite()
{
    GPorteeLiberation = FPrecedente;
}

void TPorteeLiberationSuite::Liberer(std::shared_ptr<void> AObjet) noexcept
{
    if (GPorteeLiberation == nullptr || !GPorteeLiberation->FLiberer)
        return;
    try {
        GPorteeLiberation->FLiberer(std::move(AObjet));
    } catch (...) {
        // Not handed: freed here, as without a scope.
    }
}

} // namespace orv
