#pragma once
// The rest of a service call's body left to run in turns. A body that would hold the loop for a
// long time (thousands of users written, each with its notice) does a first piece within the
// call and hands the rest to whoever serves the call, when that one can run it in turns of the
// loop with other work between (TPorteeSuiteAppel, installed by TOrdreInvocationService::Traiter
// for a call its server continues); without such a scope the body runs whole, as it always did.
// Each turn runs in a transaction of its own, as the acting user, and the caller's answer goes
// once the last turn is done. Its out-values are those the first piece left, unless the body
// says they are written at the rest's end (a merge counting what each turn created): its method
// declared with DeclarerSortiesALaFin, the answer is then written after the last turn, with
// the out-values as the turns left them (TPorteeSortiesDifferees).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orv {

// One turn of the rest: works until ADuree has passed (at least one step), true when nothing is
// left. What a step raises the rest handles itself; what a turn raises ends the call.
using TTourSuiteAppel = std::function<bool(std::chrono::nanoseconds ADuree)>;
// What a rest needs done before its first turn that reads nothing the loop writes (a received
// base read into bases of its own): a worker does it when whoever serves the turns has them, the
// first turn otherwise. It raises nothing: what fails it keeps for the first turn to raise.
using TTravailSuiteAppel = std::function<void()>;

class TPorteeSuiteAppel
{
public:
    // A body run inside may do pieces of ADuree and hand its rest.
    explicit TPorteeSuiteAppel(std::chrono::nanoseconds ADuree);
    ~TPorteeSuiteAppel();
    TPorteeSuiteAppel(const TPorteeSuiteAppel&) = delete;
    TPorteeSuiteAppel& operator=(const TPorteeSuiteAppel&) = delete;

    // For the body: the bound of its first piece when it may hand a rest; none (run it whole)
    // outside a scope or once a rest is handed. ASortiesALaFin: for a rest that writes the
    // out-values, none too when they cannot wait for its end (TPorteeSortiesDifferees::Possible).
    static std::optional<std::chrono::nanoseconds> DureeTour(bool ASortiesALaFin = false);
    // For the body, after DureeTour gave a bound (asked the same way): the rest handed to the
    // innermost scope; ASortiesALaFin, the out-values the body was given stay valid until the
    // rest ends, and are written then.
    // AAvant: work done before the first turn, off the loop where it can be.
    static void Ceder(TTourSuiteAppel ASuite, bool ASortiesALaFin = false, TTravailSuiteAppel AAvant = nullptr);

    // The work to do before the first turn, once, for whoever runs it on a worker; nil when none.
    TTravailSuiteAppel PrendreAvant() { return std::exchange(FAvant, nullptr); }
    // The rest handed, once; nil when the body ran whole. Its work before, unless taken, is done
    // by its first turn.
    TTourSuiteAppel Prendre();

private:
    TPorteeSuiteAppel* FPrecedente;
    std::chrono::nanoseconds FDuree;
    TTourSuiteAppel FSuite;
    TTravailSuiteAppel FAvant;
};

// Whether a turn's steps stop before their time for others' work waiting for the loop (a ready
// descriptor): a login's frame then waits one step and the commit of what was written, not the
// whole turn. Whoever serves the turns opens one around each turn; outside one, never. The
// question is asked of AAutresPrets at most every PeriodeQuestion, so that a turn of thousands of
// short steps pays for few of them.
class TPorteeArretTour
{
public:
    static constexpr std::chrono::microseconds PeriodeQuestion{20};
    explicit TPorteeArretTour(std::function<bool()> AAutresPrets);
    ~TPorteeArretTour();
    TPorteeArretTour(const TPorteeArretTour&) = delete;
    TPorteeArretTour& operator=(const TPorteeArretTour&) = delete;

    // For the rest's steps, after each one: stop here.
    static bool Demande();
    // Whether this turn was stopped so: it says nothing of what its time would have held.
    bool Arrete() const { return FArrete; }

private:
    TPorteeArretTour* FPrecedente;
    bool FArrete = false;
    std::function<bool()> FAutresPrets;
    std::chrono::steady_clock::time_point FDerniere{};
};

// Where what a rest held of its call's size goes once the call ends (a large base's users met,
// the numbers left): freeing it whole would hold the loop tens of milliseconds. Whoever serves
// the turns opens one around each turn and the rest's end (the server: a worker's piece without
// sequel); without one, what is handed is freed at once, in place.
class TPorteeLiberationSuite
{
public:
    using TLiberer = std::function<void(std::shared_ptr<void>)>;
    explicit TPorteeLiberationSuite(TLiberer ALiberer);
    ~TPorteeLiberationSuite();
    TPorteeLiberationSuite(const TPorteeLiberationSuite&) = delete;
    TPorteeLiberationSuite& operator=(const TPorteeLiberationSuite&) = delete;

    // Only what any thread may free: no counted reference of the loop's.
    static void Liberer(std::shared_ptr<void> AObjet) noexcept;

private:
    TPorteeLiberationSuite* FPrecedente;
    TLiberer FLiberer;
};

// A T made for a rest, let go of through TPorteeLiberationSuite::Liberer by its last holder.
template <class T, class... A>
std::shared_ptr<T> FaireLibereHorsBoucle(A&&... AArguments)
{
    return std::shared_ptr<T>(new T(std::forward<A>(AArguments)...), [](T* AObjet) {
        try {
            TPorteeLiberationSuite::Liberer(std::shared_ptr<void>(AObjet, [](void* ABloc) { delete static_cast<T*>(ABloc); }));
        } catch (...) {
            // The holder could not be made: it freed the object itself.
        }
    });
}

} // namespace orv
