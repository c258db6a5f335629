#pragma once
// The one epoll set of the process's sockets. Qt's main loop watches it through a single socket
// notifier on the epoll descriptor, so a wake-up costs one look at the ready sockets, whatever
// their number. Where that loop runs on glib, the set is also the loop's own wait: glib's few
// descriptors join it, and the sockets that woke the wait are handed over without asking the
// kernel again. Only the descriptors glib listed at the first wait join (its wake-up, the
// service's signal pipe: they live as long as the process); a list with any other goes to glib's
// own wait, since a number closed and opened again between two waits would leave the set
// watching nothing under it. Main thread only.

#include <QPointer>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace orv {

// Whoever a ready descriptor is handed to.
class IAbonneBoucleSockets
{
public:
    // AEvenements: the epoll bits that were ready.
    virtual void EvenementSocket(uint32_t AEvenements) = 0;

protected:
    ~IAbonneBoucleSockets() = default;
};

// Work that the loop holds back while others may want it (a pause between two turns of a long
// call): when the loop would otherwise sleep, nothing being ready, it is let go at once. Only the
// others' work that is there is served first; an idle loop is not left to wait for a timer.
class IAttenteRetenue
{
public:
    // Whether work waits for its timer now.
    virtual bool Retenue() const = 0;
    // Makes it ready: its descriptor is due at once. Raises nothing: it runs inside glib's wait.
    virtual void Relacher() = 0;

protected:
    ~IAttenteRetenue() = default;
};

class TBoucleSockets final
{
public:
    // A ready event as the set reports it: its epoll bits and the key of its watch.
    struct TypeEvenementPret
    {
        uint32_t Evenements;
        uint64_t Cle;
    };

    static TBoucleSockets& Instance();
    ~TBoucleSockets();
    TBoucleSockets(const TBoucleSockets&) = delete;
    TBoucleSockets& operator=(const TBoucleSockets&) = delete;

    // Watches the descriptor (level-triggered); answers the key of the watch. Raises EOSError.
    // A first subscriber's events go before the others of the same pass: a listening socket
    // lets its newcomers in before the connections already there are read, whatever they send.
    uint64_t Ajouter(int AHandle, uint32_t AEvenements, IAbonneBoucleSockets& AAbonne, bool APremier = false);
    void Modifier(uint64_t ACle, uint32_t AEvenements);
    // Whether the watch's events go before the others of the same pass from now on.
    void Prioriser(uint64_t ACle, bool APremier);
    // The watch is the loop's own bookkeeping (the wake-up of the commits written): its readiness
    // stops no long piece of work (AutresPrets).
    void DeclarerInterne(uint64_t ACle);
    // Forgets the watch; a ready event of it not handled yet is dropped. Before the close.
    void Retirer(uint64_t ACle);
    int NombreAbonnes() const { return int(FAbonnes.size()); }
    // Whether the main loop's wait is this set's (glib found and the wait taken over).
    bool AttenteDuFilPrincipal() const { return FAttenteInstallee; }

    // Waits at most ADelaiMs (0: not at all) for ready descriptors and hands each to its
    // subscriber; answers how many were handed. The notifier runs it with 0; tests that have no
    // event loop of their own call it directly.
    int Traiter(int ADelaiMs);
    // While a subscriber's event runs: the ready events of the same pass still behind it, that
    // is the other descriptors waiting for this thread right now (0 outside a pass).
    size_t EvenementsEnAttente() const { return FEnAttente; }
    // Called once at the end of every pass that handed events, after the last handler: work
    // that the pass's handlers gathered goes out in one piece. Until RetirerFinDePassage.
    // AApresLesAutres: after those set up without it, whenever they were (a listener taking the
    // rest of its queue there would otherwise hold back the answers the pass gathered for a
    // sender that sleeps, with as many handshakes as it takes, and its raising would skip them).
    void AjouterFinDePassage(std::function<void()>* AFin, bool AApresLesAutres = false)
    {
        (AApresLesAutres ? FFinsDePassageDernieres : FFinsDePassage).push_back(AFin);
    }
    void RetirerFinDePassage(std::function<void()>* AFin)
    {
        std::erase(FFinsDePassage, AFin);
        std::erase(FFinsDePassageDernieres, AFin);
    }

    // Work held back until the loop has nothing ready (IAttenteRetenue); until RetirerRetenue.
    void AjouterRetenue(IAttenteRetenue& ARetenue) { FRetenues.push_back(&ARetenue); }
    void RetirerRetenue(IAttenteRetenue& ARetenue) { std::erase(FRetenues, &ARetenue); }
    // Whether another descriptor of the set waits for the loop now (none of its own
    // bookkeeping's), or an event of the current pass still to be served (nor its): a long
    // piece of work run from a handler stops there for them. A look, not a pass: what is ready
    // stays so for the next wait.
    bool AutresPrets() const;

    // A descriptor of glib's wait list, laid out as glib's own record.
    struct TypeDescripteurAttente
    {
        int Handle;
        unsigned short Evenements;
        unsigned short Retour;
    };
    using TypeFonctionAttente = int (*)(TypeDescripteurAttente*, unsigned, int);

    // The main loop's wait over glib's list (poll's contract): through the epoll set when the
    // list holds it and every other descriptor of the list can join it, through glib's own wait
    // otherwise. Public for the tests, which hand it lists of their own.
    int Attendre(TypeDescripteurAttente* ADescripteurs, unsigned ANombre, int ADelaiMs);
    int HandleEpoll() const { return FEpoll; }
    // The next wait takes the list's other descriptors as glib's lasting ones (tests).
    void AdmettreAuProchainPassage() { FAdmissionFaite = false; }
    // The waits handed to glib's own, for the tests.
    uint64_t AttentesRendues() const { return FAttentesRendues; }

private:
    TBoucleSockets();
    void CreerNotificateur();
    void FinirPassage();
    void InstallerAttente();
    // The list's other descriptors watched by the set, the ones it no longer holds forgotten;
    // false when one cannot be watched.
    bool SuivreDescripteursEtrangers(const TypeDescripteurAttente* ADescripteurs, unsigned ANombre);
    void OublierEtranger(int AHandle);
    static int AttendreGlib(TypeDescripteurAttente* ADescripteurs, unsigned ANombre, int ADelaiMs);
    int AttendreUneFois(TypeDescripteurAttente* ADescripteurs, unsigned ANombre, int ADelaiMs);
    // Before a wait that may sleep: when AAttendre(0) finds nothing ready, the work held back is
    // let go, so that the wait (ADelaiMs) ends at once on it.
    template <class F>
    int AttendreSansRetenue(int ADelaiMs, F AAttendre);

    struct TypeAbonne
    {
        int Handle;
        IAbonneBoucleSockets* Abonne;
        bool Premier;
        bool Interne = false;
    };

    int FEpoll = -1;
    uint64_t FProchaineCle = 1;
    std::unordered_map<uint64_t, TypeAbonne> FAbonnes;
    // Glib's descriptors in the set, with the events watched and the pass that last listed them.
    struct TypeEtranger
    {
        uint32_t Evenements;
        uint64_t Passage;
    };
    std::unordered_map<int, TypeEtranger> FEtrangers;
    uint64_t FPassage = 0;
    // The sockets' events the last wait got, for the pass that the wait's wake-up runs.
    std::vector<TypeEvenementPret> FPrets;
    // Whether that wait filled its block, others ready behind it unread.
    bool FPretsPleins = false;
    size_t FEnAttente = 0;
    // The events of the pass being served, whose last FEnAttente are still to come.
    const std::vector<TypeEvenementPret>* FPassageEnCours = nullptr;
    // How many of FEnAttente that pass left for later passes, not in FPassageEnCours.
    size_t FLaissesPassage = 0;
    // The sockets whose events a pass left for later, with the pass that first left them: the set
    // gives back the sockets that stay ready in the same order at every wait, and without them
    // first the same few would take every pass while the others behind them waited for good.
    // Kept until handed, or until a wait that read every ready socket did not find them.
    // By key; the second list is the first's room for the next pass, so that a pass allocates
    // nothing for them.
    std::vector<std::pair<uint64_t, uint64_t>> FLaisses;
    std::vector<std::pair<uint64_t, uint64_t>> FLaissesAvant;
    uint64_t FPassageTraite = 0;
    struct TypeEvenementTrie
    {
        uint64_t Depuis;
        TypeEvenementPret Pret;
    };
    std::vector<TypeEvenementTrie> FTri;
    std::vector<std::function<void()>*> FFinsDePassage;
    std::vector<std::function<void()>*> FFinsDePassageDernieres;
    std::vector<IAttenteRetenue*> FRetenues;
    bool FAttenteInstallee = false;
    bool FAdmissionFaite = false;
    uint64_t FAttentesRendues = 0;
    TypeFonctionAttente FAttentePrecedente = nullptr;
    void* FContexteGlib = nullptr;
    // A child of the application object: it goes with the application, whichever ends first.
    QPointer<QSocketNotifier> FNotificateur;
};

} // namespace orv
