#pragma once
// The turns of the calls whose rest runs on the loop (network/SuiteAppelService.h), shared by
// user: one turn at a time among all of them, the users served round robin, each user's calls
// round robin among themselves, and each turn due only after a pause as long as the loop paid
// for the turn before. A user's connections each sending such a call get one turn between them,
// not one each, and whatever else waits for the loop has it at least half the time. The pause
// is a timer in the loop's socket set: it holds no worker and blocks nothing, and tests that turn
// the socket set themselves (TBoucleSockets::Traiter) run the turns as the main loop does. The
// pause is the others' only while they want the loop: one that would sleep, nothing being ready,
// runs the next turn at once (IAttenteRetenue), and a turn's writes stop as soon as another
// descriptor is ready (TPorteeArretTour), so that a frame waits no more than the rest of one step
// and its commit.
// A turn is bounded as the loop pays it whole (Borne): its writes get the share of it that the
// writes of the turns before took of their whole cost, their commit, notices and held frames
// being the rest; only a turn its bound cut short (one that queued its user's next) teaches that
// share. Main thread only.

#include "platform/net/BoucleSockets.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>

namespace orv {

class TToursSuites final : public IAbonneBoucleSockets, public IAttenteRetenue
{
public:
    using THorloge = std::chrono::steady_clock;
    // A turn, given how long its writes may run.
    using TTour = std::function<void(std::chrono::nanoseconds AEcritures)>;

    // AMaintenant: the clock the turns and pieces are measured by (a test's own); the system's
    // steady clock when nil.
    explicit TToursSuites(std::function<THorloge::time_point()> AMaintenant = nullptr);
    ~TToursSuites();
    TToursSuites(const TToursSuites&) = delete;
    TToursSuites& operator=(const TToursSuites&) = delete;

    // What a turn may cost the loop whole; 0 has each turn write one step.
    std::chrono::nanoseconds Borne = std::chrono::milliseconds(1);
    // How long the writes of the next turn or first piece may run.
    std::chrono::nanoseconds DureeEcritures() const;
    // Those of a call's first piece, run in its frame's handling whatever the turns wait for:
    // none (one step) while the loop owes a pause, to a turn or to another piece of this pass.
    std::chrono::nanoseconds DureeEcrituresPiece() const;
    THorloge::time_point Maintenant() const { return FMaintenant(); }

    // A turn of the user ACle's: run on the loop after the turns queued before it for others
    // and for his other calls, once the pause its turn before asked has passed. A turn that
    // queues its own next turn takes its place behind the others'.
    void Ajouter(uint64_t ACle, TTour ATour);
    // The same after a call's first piece, begun at ADebut outside any turn with AEcritures for
    // its writes: it costs the loop as a turn does, up to the end of the handling it ran in,
    // and the pause follows it as it follows a turn. It is measured at the loop's next pass.
    void AjouterApresPiece(uint64_t ACle, TTour ATour, THorloge::time_point ADebut,
                           std::chrono::nanoseconds AEcritures);

    // The commit of a turn or piece (its ticket) whose held frames, sent once it is on the
    // disk, are the turns' too; tickets up to ALiberes have had all their frames sent and are
    // forgotten (a ticket merely done has its frames sent in a later pass, still to be counted).
    void SuivreTicket(uint64_t ATicket, uint64_t ALiberes);
    bool TicketSuivi(uint64_t ATicket) const { return FTickets.count(ATicket) != 0; }
    // Loop time spent outside the turns sending their held frames, in a pass that found every
    // ticket up to AFaits done: the pause before the next turn grows by as much.
    void Compter(std::chrono::nanoseconds ADuree, uint64_t AFaits);

    size_t ToursEnAttente() const { return FNombre; }
    // The turns run so far.
    uint64_t ToursServis() const { return FServis; }
    // The last pause armed, and the time Compter added to the pauses.
    std::chrono::nanoseconds DernierePause() const { return FDernierePause; }
    std::chrono::nanoseconds Comptee() const { return FComptee; }

    void EvenementSocket(uint32_t AEvenements) override;
    bool Retenue() const override;
    void Relacher() override;
    // The pauses the loop cut short for want of anything else to do.
    uint64_t PausesRelachees() const { return FRelachees; }

private:
    void Armer(std::chrono::nanoseconds ADelai);
    void Ajuster(std::chrono::nanoseconds AEcritures, std::chrono::nanoseconds ACout);

    std::function<THorloge::time_point()> FMaintenant;
    // Each user's turns in order, and the users in the order they are served.
    std::map<uint64_t, std::deque<TTour>> FParUtilisateur;
    std::deque<uint64_t> FUtilisateurs;
    size_t FNombre = 0;
    // What the loop paid for turns and no pause has made up yet.
    std::chrono::nanoseconds FDette{0};
    // The writes' share of the bound; negative until a turn has been measured.
    std::chrono::nanoseconds FEcritures{-1};
    // First pieces run since the last pass: from when, their writes' bound, and what was left
    // of the pause armed before them.
    bool FPiece = false;
    THorloge::time_point FDebutPiece;
    std::chrono::nanoseconds FEcrituresPiece{0};
    std::chrono::nanoseconds FRestePause{0};
    THorloge::time_point FEcheance;
    std::set<uint64_t> FTickets;
    int FMinuterie = -1;
    uint64_t FCle = 0;
    bool FArmee = false;
    bool FEnCours = false;
    // The user whose turn runs, and whether it queued his next one.
    uint64_t FCleEnCours = 0;
    bool FSuiteAjoutee = false;
    uint64_t FServis = 0;
    std::chrono::nanoseconds FDernierePause{0};
    std::chrono::nanoseconds FComptee{0};
    uint64_t FRelachees = 0;
};

} // namespace orv
