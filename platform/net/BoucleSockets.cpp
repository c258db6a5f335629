#include "platform/net/BoucleSockets.h"

#include "platform/rtl/Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <dlfcn.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace orv {

namespace {

[[noreturn]] void LeverErreurEpoll(const char* AOperation)
{
    const int erreur = errno;
    throw EOSError(
        QStringLiteral("%1 : %2").arg(QLatin1String(AOperation), QString::fromLocal8Bit(std::strerror(erreur))),
        erreur);
}

// Events handed per pass: the rest stay ready and wake the loop again, so a busy socket set
// never keeps the loop from its timers.
constexpr size_t EvenementsParPassage = 256;
// Of them, the ends of connections (a peer's close or reset), once the pass's other events are
// handed: a connection's end costs its removal, its notices and its socket's release, and when
// thousands of peers left at once, the set, which gives back its ready sockets in the order they
// became ready, held a frame that came meanwhile behind all of them. The others stay ready for the
// next passes, whose waits read further into the set each time.
constexpr size_t FinsParPassage = 64;
// Ready events read per wait: more than a pass hands, so that a socket ready behind a crowd of
// ends is seen, and served first, a few passes later, not once every end before it is handled.
constexpr int EvenementsLusParAttente = 1024;

// Keys of glib's descriptors in the set: the sockets' keys count up from 1 and never reach it.
constexpr uint64_t BitEtranger = uint64_t(1) << 63;

// Glib's wait records use poll's bits, and epoll's first bits are poll's.
static_assert(EPOLLIN == POLLIN && EPOLLPRI == POLLPRI && EPOLLOUT == POLLOUT && EPOLLERR == POLLERR &&
              EPOLLHUP == POLLHUP);
static_assert(sizeof(TBoucleSockets::TypeDescripteurAttente) == sizeof(pollfd));

// The functions of glib that the wait needs, looked up in the process: glib comes with Qt's
// loop when that loop is glib's, and this library does not link it for the other case.
struct TypeFonctionsGlib
{
    void* (*ContexteDefaut)() = nullptr;
    void (*DefinirAttente)(void*, TBoucleSockets::TypeFonctionAttente) = nullptr;
    TBoucleSockets::TypeFonctionAttente (*LireAttente)(void*) = nullptr;
};

TypeFonctionsGlib FonctionsGlib()
{
    TypeFonctionsGlib fonctions;
    fonctions.ContexteDefaut = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    fonctions.DefinirAttente = reinterpret_cast<void (*)(void*, TBoucleSockets::TypeFonctionAttente)>(
        dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
    fonctions.LireAttente = reinterpret_cast<TBoucleSockets::TypeFonctionAttente (*)(void*)>(
        dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
    return fonctions;
}

bool EstBoucleGlib()
{
    const QAbstractEventDispatcher* repartiteur = QAbstractEventDispatcher::instance();
    return repartiteur != nullptr && repartiteur->inherits("QEventDispatcherGlib");
}

} // namespace

TBoucleSockets& TBoucleSockets::Instance()
{
    static TBoucleSockets boucle;
    return boucle;
}

TBoucleSockets::TBoucleSockets()
{
    FEpoll = epoll_create1(EPOLL_CLOEXEC);
    if (FEpoll < 0)
        LeverErreurEpoll("epoll_create1");
}

TBoucleSockets::~TBoucleSockets()
{
    // Glib's context outlives this set: its wait goes back to what it was.
    if (FAttenteInstallee)
        if (const TypeFonctionsGlib glib = FonctionsGlib(); glib.DefinirAttente != nullptr)
            glib.DefinirAttente(FContexteGlib, FAttentePrecedente);
    delete FNotificateur.data();
    if (FEpoll >= 0)
        ::close(FEpoll);
}

void TBoucleSockets::CreerNotificateur()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (FNotificateur || application == nullptr || QThread::currentThread() != application->thread())
        return;
    FNotificateur = new QSocketNotifier(FEpoll, QSocketNotifier::Read, application);
    QObject::connect(FNotificateur.data(), &QSocketNotifier::activated, FNotificateur.data(), [this] { Traiter(0); });
    InstallerAttente();
}

void TBoucleSockets::InstallerAttente()
{
    // The default context is the main thread's loop; any other loop keeps its own wait.
    if (FAttenteInstallee || !EstBoucleGlib() || qEnvironmentVariableIsSet("ORV_ATTENTE_GLIB"))
        return;
    const TypeFonctionsGlib glib = FonctionsGlib();
    if (glib.ContexteDefaut == nullptr || glib.DefinirAttente == nullptr || glib.LireAttente == nullptr)
        return;
    FContexteGlib = glib.ContexteDefaut();
    FAttentePrecedente = glib.LireAttente(FContexteGlib);
    if (FContexteGlib == nullptr || FAttentePrecedente == nullptr)
        return;
    glib.DefinirAttente(FContexteGlib, &TBoucleSockets::AttendreGlib);
    FAttenteInstallee = true;
}

int TBoucleSockets::AttendreGlib(TypeDescripteurAttente* ADescripteurs, unsigned ANombre, int ADelaiMs)
{
    return Instance().Attendre(ADescripteurs, ANombre, ADelaiMs);
}

bool TBoucleSockets::SuivreDescripteursEtrangers(const TypeDescripteurAttente* ADescripteurs, unsigned ANombre)
{
    const bool admission = !FAdmissionFaite;
    FAdmissionFaite = true;
    ++FPassage;
    bool inconnu = false;
    for (unsigned i = 0; i < ANombre; ++i) {
        const int handle = ADescripteurs[i].Handle;
        if (handle < 0 || handle == FEpoll)
            continue;
        if (const auto trouve = FEtrangers.find(handle); trouve != FEtrangers.end())
            trouve->second.Passage = FPassage;
        else
            inconnu = true;
    }
    // One that left the list may be closed and its number given again: it never comes back.
    for (auto i = FEtrangers.begin(); i != FEtrangers.end();)
        if (i->second.Passage != FPassage) {
            epoll_ctl(FEpoll, EPOLL_CTL_DEL, i->first, nullptr);
            i = FEtrangers.erase(i);
        } else
            ++i;
    if (inconnu && !admission)
        return false;
    for (unsigned i = 0; i < ANombre; ++i) {
        const int handle = ADescripteurs[i].Handle;
        if (handle < 0 || handle == FEpoll)
            continue;
        // A descriptor listed twice is watched for both records' events.
        uint32_t evenements = 0;
        for (unsigned j = 0; j < ANombre; ++j)
            if (ADescripteurs[j].Handle == handle)
                evenements |= ADescripteurs[j].Evenements & (EPOLLIN | EPOLLPRI | EPOLLOUT);
        const auto trouve = FEtrangers.find(handle);
        if (trouve != FEtrangers.end() && trouve->second.Evenements == evenements)
            continue;
        epoll_event evenement{};
        evenement.events = evenements;
        evenement.data.u64 = BitEtranger | uint32_t(handle);
        if (epoll_ctl(FEpoll, trouve == FEtrangers.end() ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, handle, &evenement) != 0) {
            // A file that epoll cannot watch, or a descriptor already closed: glib waits alone,
            // now and for good.
            if (trouve != FEtrangers.end()) {
                epoll_ctl(FEpoll, EPOLL_CTL_DEL, handle, nullptr);
                FEtrangers.erase(trouve);
            }
            return false;
        }
        FEtrangers[handle] = TypeEtranger{evenements, FPassage};
    }
    return true;
}

void TBoucleSockets::OublierEtranger(int AHandle)
{
    // Glib closed that number and a socket now holds it: the set's watch went with the close,
    // and forgetting it later must not drop the socket's.
    FEtrangers.erase(AHandle);
}

template <class F>
int TBoucleSockets::AttendreSansRetenue(int ADelaiMs, F AAttendre)
{
    if (ADelaiMs != 0 &&
        std::any_of(FRetenues.begin(), FRetenues.end(), [](const IAttenteRetenue* A) { return A->Retenue(); })) {
        if (const int prets = AAttendre(0); prets != 0)
            return prets;
        // Nobody wants the loop: what waits for its timer is due now, and the wait ends on it.
        for (size_t i = 0; i < FRetenues.size(); ++i)
            if (FRetenues[i]->Retenue())
                FRetenues[i]->Relacher();
    }
    return AAttendre(ADelaiMs);
}

bool TBoucleSockets::AutresPrets() const
{
    // The events of the pass still to be served are no longer the kernel's to tell: they are
    // weighed as it would weigh them, a watch taken away meanwhile having lost its own.
    if (FPassageEnCours != nullptr) {
        // Those it left for later passes are still the kernel's, looked at below.
        const size_t taille = FPassageEnCours->size();
        const size_t restants = std::min(FEnAttente - std::min(FEnAttente, FLaissesPassage), taille);
        for (size_t i = taille - restants; i < taille; ++i) {
            const auto trouve = FAbonnes.find((*FPassageEnCours)[i].Cle);
            if (trouve != FAbonnes.end() && !trouve->second.Interne)
                return true;
        }
    }
    epoll_event evenements[16];
    const int nombre = epoll_wait(FEpoll, evenements, 16, 0);
    for (int i = 0; i < nombre; ++i) {
        const uint64_t cle = evenements[i].data.u64;
        const auto trouve = (cle & BitEtranger) != 0 ? FAbonnes.end() : FAbonnes.find(cle);
        if (trouve == FAbonnes.end() || !trouve->second.Interne)
            return true;
    }
    return false;
}

int TBoucleSockets::Attendre(TypeDescripteurAttente* ADescripteurs, unsigned ANombre, int ADelaiMs)
{
    return AttendreSansRetenue(ADelaiMs,
                               [&](int ADelai) { return AttendreUneFois(ADescripteurs, ANombre, ADelai); });
}

int TBoucleSockets::AttendreUneFois(TypeDescripteurAttente* ADescripteurs, unsigned ANombre, int ADelaiMs)
{
    // What an earlier wait got and nobody handled is still ready: the set says it again.
    FPrets.clear();
    int positionEpoll = -1;
    for (unsigned i = 0; i < ANombre; ++i) {
        ADescripteurs[i].Retour = 0;
        if (ADescripteurs[i].Handle == FEpoll)
            positionEpoll = int(i);
    }
    if (positionEpoll < 0 || !SuivreDescripteursEtrangers(ADescripteurs, ANombre)) {
        ++FAttentesRendues;
        if (FAttentePrecedente != nullptr)
            return FAttentePrecedente(ADescripteurs, ANombre, ADelaiMs);
        return ::poll(reinterpret_cast<pollfd*>(ADescripteurs), ANombre, ADelaiMs);
    }
    epoll_event evenements[EvenementsLusParAttente];
    const int nombre = epoll_wait(FEpoll, evenements, EvenementsLusParAttente, ADelaiMs);
    if (nombre < 0)
        return -1;
    FPretsPleins = nombre == EvenementsLusParAttente;
    for (int e = 0; e < nombre; ++e) {
        const uint64_t cle = evenements[e].data.u64;
        const uint32_t bits = evenements[e].events;
        if ((cle & BitEtranger) == 0) {
            FPrets.push_back(TypeEvenementPret{bits, cle});
            continue;
        }
        const int handle = int(uint32_t(cle));
        for (unsigned i = 0; i < ANombre; ++i)
            if (ADescripteurs[i].Handle == handle)
                ADescripteurs[i].Retour |= (unsigned short)(bits & (ADescripteurs[i].Evenements | EPOLLERR | EPOLLHUP));
    }
    if (!FPrets.empty())
        ADescripteurs[positionEpoll].Retour = POLLIN;
    int prets = 0;
    for (unsigned i = 0; i < ANombre; ++i)
        if (ADescripteurs[i].Retour != 0)
            ++prets;
    return prets;
}

uint64_t TBoucleSockets::Ajouter(int AHandle, uint32_t AEvenements, IAbonneBoucleSockets& AAbonne, bool APremier)
{
    CreerNotificateur();
    OublierEtranger(AHandle);
    const uint64_t cle = FProchaineCle++;
    epoll_event evenement{};
    evenement.events = AEvenements;
    evenement.data.u64 = cle;
    if (epoll_ctl(FEpoll, EPOLL_CTL_ADD, AHandle, &evenement) != 0)
        LeverErreurEpoll("epoll_ctl");
    FAbonnes.emplace(cle, TypeAbonne{AHandle, &AAbonne, APremier});
    return cle;
}

void TBoucleSockets::Modifier(uint64_t ACle, uint32_t AEvenements)
{
    const auto trouve = FAbonnes.find(ACle);
    if (trouve == FAbonnes.end())
        return;
    epoll_event evenement{};
    evenement.events = AEvenements;
    evenement.data.u64 = ACle;
    if (epoll_ctl(FEpoll, EPOLL_CTL_MOD, trouve->second.Handle, &evenement) != 0)
        LeverErreurEpoll("epoll_ctl");
}

void TBoucleSockets::Prioriser(uint64_t ACle, bool APremier)
{
    const auto trouve = FAbonnes.find(ACle);
    if (trouve != FAbonnes.end())
        trouve->second.Premier = APremier;
}

void TBoucleSockets::DeclarerInterne(uint64_t ACle)
{
    const auto trouve = FAbonnes.find(ACle);
    if (trouve != FAbonnes.end())
        trouve->second.Interne = true;
}

void TBoucleSockets::Retirer(uint64_t ACle)
{
    const auto trouve = FAbonnes.find(ACle);
    if (trouve == FAbonnes.end())
        return;
    // The descriptor is still open here, so the kernel's watch goes with it and no later
    // descriptor of the same number inherits it. A failure leaves nothing to undo.
    epoll_ctl(FEpoll, EPOLL_CTL_DEL, trouve->second.Handle, nullptr);
    FAbonnes.erase(trouve);
    // One left while the waits read full blocks would otherwise stay listed as long as they do.
    const auto laisse = std::lower_bound(FLaisses.begin(), FLaisses.end(), std::make_pair(ACle, uint64_t(0)));
    if (laisse != FLaisses.end() && laisse->first == ACle)
        FLaisses.erase(laisse);
}

int TBoucleSockets::Traiter(int ADelaiMs)
{
    std::vector<TypeEvenementPret> prets;
    // Whether the wait filled its block: sockets ready behind it were not read.
    bool pleine = false;
    if (ADelaiMs == 0 && !FPrets.empty()) {
        // The main loop's wait got these a moment ago: no need to ask the kernel again.
        prets.swap(FPrets);
        pleine = FPretsPleins;
    } else {
        FPrets.clear();
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ADelaiMs, 0));
        epoll_event evenements[EvenementsLusParAttente];
        for (int delai = ADelaiMs;;) {
            int nombre;
            do
                nombre = AttendreSansRetenue(
                    delai, [&](int ADelai) { return epoll_wait(FEpoll, evenements, EvenementsLusParAttente, ADelai); });
            while (nombre < 0 && errno == EINTR);
            if (nombre < 0)
                LeverErreurEpoll("epoll_wait");
            for (int i = 0; i < nombre; ++i)
                // The key is copied out: epoll_event is packed, and its 64-bit field is not
                // aligned.
                if (const uint64_t cle = evenements[i].data.u64; (cle & BitEtranger) == 0)
                    prets.push_back(TypeEvenementPret{evenements[i].events, cle});
            pleine = nombre == EvenementsLusParAttente;
            // Only glib's descriptors were ready: they are the main loop's to handle, and a
            // caller that asked to wait still waits for a socket.
            if (!prets.empty() || nombre == 0 || delai == 0)
                break;
            if (delai > 0) {
                const auto reste =
                    std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
                if (reste.count() <= 0)
                    break;
                delai = int(reste.count());
            }
        }
    }
    // The first subscribers' events go first, the ends of connections last, the others in the
    // order the set gave them.
    const auto premiers = std::stable_partition(prets.begin(), prets.end(), [this](const TypeEvenementPret& APret) {
        const auto trouve = FAbonnes.find(APret.Cle);
        return trouve != FAbonnes.end() && trouve->second.Premier;
    });
    const auto debutFins = std::stable_partition(premiers, prets.end(), [](const TypeEvenementPret& APret) {
        return (APret.Evenements & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) == 0;
    });
    // Those a pass left go first among their kind, the longest left first: a socket read a little
    // at a time stays ready, and the set would give it, and those before it, first again.
    ++FPassageTraite;
    const auto laisseDepuis = [this](const std::vector<std::pair<uint64_t, uint64_t>>& ALaisses, uint64_t ACle) {
        const auto trouve = std::lower_bound(ALaisses.begin(), ALaisses.end(), std::make_pair(ACle, uint64_t(0)));
        return trouve != ALaisses.end() && trouve->first == ACle ? trouve->second : FPassageTraite;
    };
    if (!FLaisses.empty()) {
        // Each socket's age looked up once, its place in the set's order breaking ties.
        const auto trier = [&](auto ADebut, auto AFin) {
            FTri.clear();
            for (auto pret = ADebut; pret != AFin; ++pret)
                FTri.push_back({laisseDepuis(FLaisses, pret->Cle), *pret});
            std::stable_sort(FTri.begin(), FTri.end(),
                             [](const TypeEvenementTrie& A, const TypeEvenementTrie& B) { return A.Depuis < B.Depuis; });
            for (size_t i = 0; i < FTri.size(); ++i)
                ADebut[std::ptrdiff_t(i)] = FTri[i].Pret;
        };
        trier(premiers, debutFins);
        trier(debutFins, prets.end());
    }
    // The ends keep their share of every pass, however many other events are ready: a crowd's
    // reads never hold its departures' descriptors, and those of everyone else, for good. What is
    // not handed stays ready and comes back at the next wait.
    const size_t fins = std::min(size_t(prets.end() - debutFins), FinsParPassage);
    const size_t autres = std::min(size_t(debutFins - prets.begin()), EvenementsParPassage - fins);
    const size_t laisses = prets.size() - autres - fins;
    // Those this pass leaves are kept: one handed, or no longer ready, starts afresh.
    FLaissesAvant.swap(FLaisses);
    FLaisses.clear();
    const auto laisser = [&](auto ADebut, auto AFin) {
        for (auto pret = ADebut; pret != AFin; ++pret)
            FLaisses.emplace_back(pret->Cle, laisseDepuis(FLaissesAvant, pret->Cle));
    };
    laisser(prets.begin() + std::ptrdiff_t(autres), debutFins);
    laisser(debutFins + std::ptrdiff_t(fins), prets.end());
    std::sort(FLaisses.begin(), FLaisses.end());
    // So are those left before that a full wait did not read: with more sockets ready than a wait
    // reads, the set gives them back a block at a time, and one left in a block is not in the
    // next; had it started afresh there, the same first of each block would take every pass.
    if (pleine && !FLaissesAvant.empty()) {
        // Those this wait read are marked (no pass is numbered 0), the others merged by key.
        for (const TypeEvenementPret& pret : prets) {
            const auto trouve =
                std::lower_bound(FLaissesAvant.begin(), FLaissesAvant.end(), std::make_pair(pret.Cle, uint64_t(0)));
            if (trouve != FLaissesAvant.end() && trouve->first == pret.Cle)
                trouve->second = 0;
        }
        const size_t nouveaux = FLaisses.size();
        const size_t gardes = size_t(std::count_if(FLaissesAvant.begin(), FLaissesAvant.end(),
                                                   [](const auto& ALaisse) { return ALaisse.second != 0; }));
        FLaisses.resize(nouveaux + gardes);
        for (size_t n = nouveaux, a = FLaissesAvant.size(), k = FLaisses.size(); a > 0;) {
            const auto& ancien = FLaissesAvant[a - 1];
            if (ancien.second == 0)
                --a;
            else if (n > 0 && FLaisses[n - 1].first > ancien.first)
                FLaisses[--k] = FLaisses[--n];
            else {
                FLaisses[--k] = ancien;
                --a;
            }
        }
    }
    prets.erase(prets.begin() + std::ptrdiff_t(autres), debutFins);
    prets.resize(autres + fins);
    int remis = 0;
    // A handler that turns the loop again finds its own pass's count as it left it.
    const size_t enAttenteAvant = FEnAttente;
    const std::vector<TypeEvenementPret>* passageAvant = std::exchange(FPassageEnCours, &prets);
    const size_t laissesAvant = std::exchange(FLaissesPassage, laisses);
    for (size_t i = 0; i < prets.size(); ++i) {
        const TypeEvenementPret& pret = prets[i];
        // Looked up each time: an earlier handler of this pass may have closed this socket.
        const auto trouve = FAbonnes.find(pret.Cle);
        if (trouve == FAbonnes.end())
            continue;
        ++remis;
        FEnAttente = prets.size() - i - 1 + laisses;
        try {
            trouve->second.Abonne->EvenementSocket(pret.Evenements);
        } catch (...) {
            // What the pass gathered still goes out: nothing waits for a pass that never ends.
            FEnAttente = enAttenteAvant;
            FPassageEnCours = passageAvant;
            FLaissesPassage = laissesAvant;
            FinirPassage();
            throw;
        }
    }
    FEnAttente = enAttenteAvant;
    FPassageEnCours = passageAvant;
    FLaissesPassage = laissesAvant;
    // The block goes back to the wait for its next pass, unless a pass run from a handler
    // left one there already: a call on one connection then allocates nothing here.
    if (FPrets.empty() && FPrets.capacity() < prets.capacity()) {
        prets.clear();
        FPrets.swap(prets);
    }
    if (remis > 0)
        FinirPassage();
    return remis;
}

void TBoucleSockets::FinirPassage()
{
    for (size_t i = 0; i < FFinsDePassage.size(); ++i)
        (*FFinsDePassage[i])();
    for (size_t i = 0; i < FFinsDePassageDernieres.size(); ++i)
        (*FFinsDePassageDernieres[i])();
}

} // namespace orv
