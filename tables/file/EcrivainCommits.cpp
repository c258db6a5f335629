#include "tables/file/EcrivainCommits.h"

#include "platform/stream/FileStream.h"

#include <algorithm>
#include <new>

#include <unistd.h>

namespace orv {

TEcrivainCommits& TEcrivainCommits::Instance()
{
    // Never destroyed: a commit's answer waits for its ticket, so a ticket left at the process's
    // end was never answered, and no thread is joined while the statics go.
    static auto* instance = new TEcrivainCommits();
    return *instance;
}

TEcrivainCommits::~TEcrivainCommits()
{
    {
        std::lock_guard verrou(FVerrou);
        FArret = true;
    }
    FDemande.notify_all();
    // What was asked is pushed before the thread ends.
    if (FThread.joinable() && FProcessus == ::getpid())
        FThread.join();
}

uint64_t TEcrivainCommits::Demander(int AHandle)
{
    return Enfiler(AHandle, TypeDemande::Donnees);
}

uint64_t TEcrivainCommits::DemanderDossier(int AHandleDossier)
{
    return Enfiler(AHandleDossier, TypeDemande::Dossier);
}

uint64_t TEcrivainCommits::Fermer(int AHandle)
{
    return Enfiler(AHandle, TypeDemande::Fermeture);
}

uint64_t TEcrivainCommits::Enfiler(int AHandle, TypeDemande AGenre)
{
    // Only the loop thread asks, so the process is read without the lock. In a process forked
    // from one whose writer ran, that writer is not there: it may have held the locks or waited
    // on the conditions at the fork, which would then never be released or woken. They are
    // made anew; the requests it left are the new thread's.
    if (FProcessus != 0 && FProcessus != ::getpid()) {
        new (&FVerrou) std::mutex();
        new (&FVerrouReveils) std::mutex();
        new (&FDemande) std::condition_variable();
        new (&FFait) std::condition_variable();
    }
    std::lock_guard verrou(FVerrou);
    if (FProcessus != ::getpid()) {
        // First request, or the first of a process forked from one whose writer ran: the thread
        // object then names a thread of the parent; it is left as it is, never joined.
        if (FThread.joinable())
            new (&FThread) std::thread();
        FThread = std::thread([this] { Boucle(); });
        FProcessus = ::getpid();
    }
    const uint64_t ticket = ++FDernier;
    FAttente.push_back({ticket, AHandle, AGenre});
    FDemande.notify_one();
    return ticket;
}

int TEcrivainCommits::Attendre(uint64_t ATicket)
{
    std::unique_lock verrou(FVerrou);
    FFait.wait(verrou, [&] { return FFaits >= ATicket; });
    return CodeEchec(ATicket);
}

int TEcrivainCommits::CodeEchec(uint64_t ATicket) const
{
    for (const TypeEchec& echec : FEchecs)
        if (ATicket >= echec.Premier && ATicket <= echec.Dernier)
            return echec.Code;
    return 0;
}

uint64_t TEcrivainCommits::Faits() const
{
    std::lock_guard verrou(FVerrou);
    return FFaits;
}

int TEcrivainCommits::Echec(uint64_t ATicket) const
{
    std::lock_guard verrou(FVerrou);
    return CodeEchec(ATicket);
}

uint64_t TEcrivainCommits::Synchronisations() const
{
    std::lock_guard verrou(FVerrou);
    return FSynchronisations;
}

uint64_t TEcrivainCommits::AjouterReveil(std::function<void()> AReveil)
{
    std::lock_guard reveils(FVerrouReveils);
    std::lock_guard verrou(FVerrou);
    FReveils.emplace_back(++FNumeroReveil, std::move(AReveil));
    return FNumeroReveil;
}

void TEcrivainCommits::RetirerReveil(uint64_t ANumero)
{
    std::lock_guard reveils(FVerrouReveils);
    std::lock_guard verrou(FVerrou);
    std::erase_if(FReveils, [&](const auto& AReveil) { return AReveil.first == ANumero; });
}

void TEcrivainCommits::Boucle()
{
    std::vector<TypeRequete> lot;
    std::vector<std::pair<int, int>> codes;
    for (;;) {
        {
            std::unique_lock verrou(FVerrou);
            FDemande.wait(verrou, [&] { return FArret || !FAttente.empty(); });
            if (FAttente.empty())
                return;
            lot.swap(FAttente);
        }
        // One sync per file covers every append made to it before the sync began, so every
        // request of the group is answered by it. A descriptor handed over to be closed is not
        // closed before the group's syncs, so its number names the same file throughout.
        codes.clear();
        uint64_t donnees = 0;
        std::vector<std::pair<uint64_t, int>> codesDossiers;
        for (const TypeRequete& requete : lot) {
            if (requete.Genre == TypeDemande::Dossier) {
                codesDossiers.emplace_back(requete.Ticket, SynchroniserDescripteur(requete.Handle));
                ::close(requete.Handle);
            } else if (requete.Genre == TypeDemande::Donnees &&
                       std::find_if(codes.begin(), codes.end(),
                                    [&](const auto& ACode) { return ACode.first == requete.Handle; }) == codes.end()) {
                codes.emplace_back(requete.Handle, SynchroniserDonneesDescripteur(requete.Handle));
                ++donnees;
            }
        }
        for (const TypeRequete& requete : lot)
            if (requete.Genre == TypeDemande::Fermeture)
                ::close(requete.Handle);
        {
            std::lock_guard verrou(FVerrou);
            FSynchronisations += donnees;
            for (const TypeRequete& requete : lot) {
                const uint64_t ticket = requete.Ticket;
                int code = 0;
                if (requete.Genre == TypeDemande::Donnees)
                    code = std::find_if(codes.begin(), codes.end(), [&](const auto& ACode) {
                               return ACode.first == requete.Handle;
                           })->second;
                else if (requete.Genre == TypeDemande::Dossier)
                    code = std::find_if(codesDossiers.begin(), codesDossiers.end(), [&](const auto& ACode) {
                               return ACode.first == ticket;
                           })->second;
                if (code == 0)
                    continue;
                if (!FEchecs.empty() && FEchecs.back().Dernier + 1 == ticket && FEchecs.back().Code == code)
                    FEchecs.back().Dernier = ticket;
                else
                    FEchecs.push_back({ticket, ticket, code});
            }
            FFaits = lot.back().Ticket;
        }
        lot.clear();
        FFait.notify_all();
        std::lock_guard reveils(FVerrouReveils);
        std::vector<std::function<void()>> aAppeler;
        {
            std::lock_guard verrou(FVerrou);
            for (const auto& reveil : FReveils)
                aAppeler.push_back(reveil.second);
        }
        for (const auto& reveil : aAppeler)
            reveil();
    }
}

namespace {
thread_local TPorteeCommitsDifferes* GPorteeCourante = nullptr;
} // namespace

TPorteeCommitsDifferes::TPorteeCommitsDifferes() : FPrecedente(GPorteeCourante)
{
    GPorteeCourante = this;
}

TPorteeCommitsDifferes::~TPorteeCommitsDifferes()
{
    GPorteeCourante = FPrecedente;
}

TPorteeCommitsDifferes* TPorteeCommitsDifferes::Courante()
{
    return GPorteeCourante;
}

} // namespace orv
