#include "network/EmissionsHorsBoucle.h"

#include "platform/net/BoucleSockets.h"
#include "platform/rtl/Exceptions.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace orv {

TEmissionsHorsBoucle::TEmissionsHorsBoucle(int AVoies, TSurRetour ASurRetour) : FSurRetour(std::move(ASurRetour))
{
    FReveil = std::make_unique<TReveilBoucle>([this] { ExecuterRetours(); });
    FFinDePassage = [this] { Reveiller(); };
    TBoucleSockets::Instance().AjouterFinDePassage(&FFinDePassage);
    const int nombre = std::max(1, AVoies);
    for (int i = 0; i < nombre; ++i)
        FVoies.push_back(std::make_unique<TypeVoie>());
    for (const auto& voie : FVoies)
        voie->Thread = std::thread([this, v = voie.get()] { Boucle(*v); });
}

TEmissionsHorsBoucle::~TEmissionsHorsBoucle()
{
    // What was handed in still leaves: the sends never wait, and a peer told to go gets its
    // notice before the connection closes.
    for (const auto& voie : FVoies) {
        {
            const std::lock_guard verrou(voie->Verrou);
            voie->Arret = true;
        }
        voie->Arrivee.notify_one();
    }
    for (const auto& voie : FVoies)
        voie->Thread.join();
    TBoucleSockets::Instance().RetirerFinDePassage(&FFinDePassage);
    FReveil.reset();
}

std::shared_ptr<TEmissionsHorsBoucle::TCanal> TEmissionsHorsBoucle::Ouvrir(int ADescripteur, uint64_t ANumeroSocket)
{
    if (ADescripteur < 0)
        return nullptr;
    const int duplicata = ::fcntl(ADescripteur, F_DUPFD_CLOEXEC, 0);
    if (duplicata < 0)
        return nullptr;
    FDescripteursTenus.fetch_add(1, std::memory_order_acq_rel);
    auto canal = std::shared_ptr<TCanal>(new TCanal, [tenus = FDescripteursTenusPartage](TCanal* ACanal) {
        // A channel nobody closed (its owner went first) still gives its descriptor back.
        if (const int descripteur = ACanal->FDescripteur.load(); descripteur >= 0) {
            ::close(descripteur);
            tenus->fetch_sub(1, std::memory_order_acq_rel);
        }
        delete ACanal;
    });
    canal->FDescripteur = duplicata;
    canal->FNumeroSocket = ANumeroSocket;
    canal->FVoie = FProchaineVoie++ % FVoies.size();
    return canal;
}

bool TEmissionsHorsBoucle::Deposer(TypeVoie& AVoie)
{
    // Other events of the pass wait behind this one: their frames may join this one before the
    // sender is woken, once for all.
    const bool differer = TBoucleSockets::Instance().EvenementsEnAttente() > 0;
    // A sender at work takes the next frame without being woken: only a sleeping one costs the
    // loop a system call.
    const bool reveiller = AVoie.Endormie && !differer;
    if (reveiller)
        AVoie.Endormie = false;
    else if (AVoie.Endormie && !AVoie.ReveilDiffere) {
        AVoie.ReveilDiffere = true;
        FAReveiller.push_back(&AVoie);
    }
    return reveiller;
}

void TEmissionsHorsBoucle::Confier(TypeVoie& AVoie, TypeTache ATache)
{
    bool reveiller = false;
    {
        const std::lock_guard verrou(AVoie.Verrou);
        AVoie.Attente.push_back(std::move(ATache));
        reveiller = Deposer(AVoie);
    }
    if (reveiller)
        AVoie.Arrivee.notify_one();
}

void TEmissionsHorsBoucle::ConfierFermeture(TypeVoie& AVoie, int ADescripteur)
{
    bool reveiller = false;
    {
        const std::lock_guard verrou(AVoie.Verrou);
        AVoie.Fermetures.push_back(ADescripteur);
        reveiller = Deposer(AVoie);
    }
    if (reveiller)
        AVoie.Arrivee.notify_one();
}

void TEmissionsHorsBoucle::Reveiller()
{
    for (TypeVoie* voie : FAReveiller) {
        bool reveiller = false;
        {
            const std::lock_guard verrou(voie->Verrou);
            voie->ReveilDiffere = false;
            // Woken meanwhile by a frame handed in at once: nothing owed.
            reveiller = voie->Endormie && (!voie->Attente.empty() || !voie->Fermetures.empty());
            if (reveiller)
                voie->Endormie = false;
        }
        if (reveiller)
            voie->Arrivee.notify_one();
    }
    FAReveiller.clear();
}

void TEmissionsHorsBoucle::Envoyer(const std::shared_ptr<TCanal>& ACanal, QByteArray AOctets)
{
    if (!ACanal || ACanal->FFerme || AOctets.isEmpty())
        return;
    TypeTache tache;
    // Nothing of the connection is on the way or pending (the caller sends only then, or
    // behind frames still on the way): a short send of an earlier frame is settled.
    tache.Premiere = ACanal->FEnVol.fetch_add(1, std::memory_order_acq_rel) == 0;
    ACanal->FOctetsEnVol.fetch_add(AOctets.size(), std::memory_order_acq_rel);
    tache.Octets = std::move(AOctets);
    tache.Canal = ACanal;
    ++FConfies;
    Confier(*FVoies[ACanal->FVoie], std::move(tache));
}

void TEmissionsHorsBoucle::Fermer(const std::shared_ptr<TCanal>& ACanal)
{
    if (!ACanal || ACanal->FFerme)
        return;
    ACanal->FFerme = true;
    // None of its frames is on the way: nothing orders its close, which goes with the sockets'.
    if (ACanal->EnVol() == 0) {
        if (const int descripteur = ACanal->FDescripteur.exchange(-1, std::memory_order_acq_rel); descripteur >= 0)
            ConfierFermeture(*FVoies[ACanal->FVoie], descripteur);
        return;
    }
    TypeTache tache;
    tache.Canal = ACanal;
    tache.Fermeture = true;
    Confier(*FVoies[ACanal->FVoie], std::move(tache));
}

void TEmissionsHorsBoucle::FermerDescripteur(int AHandle, const std::shared_ptr<TCanal>& ACanal)
{
    if (AHandle < 0)
        return;
    FDescripteursTenus.fetch_add(1, std::memory_order_acq_rel);
    ConfierFermeture(*FVoies[ACanal ? ACanal->FVoie : FProchaineVoie++ % FVoies.size()], AHandle);
    ++FFermeturesConfiees;
}

void TEmissionsHorsBoucle::Boucle(TypeVoie& AVoie)
{
    ::pthread_setname_np(::pthread_self(), "orv-emissions");
    std::unique_lock verrou(AVoie.Verrou);
    for (;;) {
        const auto vide = [&AVoie] { return AVoie.Attente.empty() && AVoie.Fermetures.empty(); };
        if (vide() || (FRetenues.load(std::memory_order_acquire) && !AVoie.Arret)) {
            if (vide())
                AVoie.Vide.notify_all();
            if (AVoie.Arret)
                return;
            // Marked asleep for every wait, a spurious wake-up's included: whoever hands a frame
            // in then knows it must wake the sender.
            while (!AVoie.Arret && (vide() || FRetenues.load(std::memory_order_acquire))) {
                AVoie.Endormie = true;
                AVoie.Arrivee.wait(verrou);
            }
            AVoie.Endormie = false;
            continue;
        }
        if (!AVoie.Fermetures.empty()) {
            std::vector<int> fermetures;
            fermetures.swap(AVoie.Fermetures);
            AVoie.Active = true;
            verrou.unlock();
            for (const int descripteur : fermetures) {
                ::close(descripteur);
                FDescripteursTenus.fetch_sub(1, std::memory_order_acq_rel);
            }
            verrou.lock();
            AVoie.Active = false;
            continue;
        }
        TypeTache tache = std::move(AVoie.Attente.front());
        AVoie.Attente.pop_front();
        AVoie.Active = true;
        verrou.unlock();
        Traiter(tache);
        tache = TypeTache();
        verrou.lock();
        AVoie.Active = false;
    }
}

void TEmissionsHorsBoucle::Traiter(TypeTache& ATache)
{
    TCanal& canal = *ATache.Canal;
    if (ATache.Fermeture) {
        if (const int descripteur = canal.FDescripteur.exchange(-1, std::memory_order_acq_rel); descripteur >= 0) {
            ::close(descripteur);
            FDescripteursTenus.fetch_sub(1, std::memory_order_acq_rel);
        }
        return;
    }
    if (ATache.Premiere)
        canal.FRetenu = false;
    const auto* octets = ATache.Octets.constData();
    const int taille = int(ATache.Octets.size());
    struct TFinOctets
    {
        TCanal& Canal;
        int Taille;
        ~TFinOctets() { Canal.FOctetsEnVol.fetch_sub(Taille, std::memory_order_acq_rel); }
    } finOctets{canal, taille};
    int envoye = 0;
    int erreur = 0;
    while (!canal.FRetenu && envoye < taille) {
        const ssize_t n = ::send(canal.FDescripteur.load(std::memory_order_relaxed), octets + envoye,
                                 size_t(taille - envoye), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            envoye += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            erreur = errno;
        canal.FRetenu = true;
    }
    if (envoye == taille && !canal.FRetenu) {
        canal.FEnVol.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    canal.FRetenu = true;
    TypeRetour retour;
    retour.Canal = ATache.Canal;
    retour.Reste = envoye == 0 ? ATache.Octets : ATache.Octets.mid(envoye);
    retour.Taille = taille - envoye;
    retour.Erreur = erreur;
    bool premier = false;
    {
        const std::lock_guard verrou(FVerrouRetours);
        premier = FRetours.empty();
        FRetours.push_back(std::move(retour));
    }
    // One wake-up for the returns already waiting: the loop takes them all at once.
    if (premier) {
        FReveil->Signaler();
    }
}

int TEmissionsHorsBoucle::ExecuterRetours()
{
    std::vector<TypeRetour> retours;
    {
        const std::lock_guard verrou(FVerrouRetours);
        FReveil->Vider();
        retours.swap(FRetours);
    }
    int executes = 0;
    for (size_t i = 0; i < retours.size(); ++i) {
        TypeRetour& retour = retours[i];
        ++executes;
        // Settled once the loop has the rest: a frame handed in meanwhile goes behind it.
        struct TFin
        {
            TCanal& Canal;
            ~TFin() { Canal.FEnVol.fetch_sub(1, std::memory_order_acq_rel); }
        } fin{*retour.Canal};
        try {
            if (FSurRetour)
                FSurRetour(retour.Canal->FNumeroSocket, retour.Reste, retour.Taille, retour.Erreur);
        } catch (...) {
            // The returns not settled yet go back first, so that none is lost to the exception.
            const std::lock_guard verrou(FVerrouRetours);
            const bool vide = FRetours.empty();
            FRetours.insert(FRetours.begin(), std::make_move_iterator(retours.begin() + std::ptrdiff_t(i) + 1),
                            std::make_move_iterator(retours.end()));
            if (vide && !FRetours.empty()) {
                FReveil->Signaler();
            }
            throw;
        }
    }
    return executes;
}

int TEmissionsHorsBoucle::FermerDescripteursEnAttente()
{
    int fermes = 0;
    for (const auto& voie : FVoies) {
        std::vector<int> descripteurs;
        {
            const std::lock_guard verrou(voie->Verrou);
            descripteurs.swap(voie->Fermetures);
        }
        FFermeturesExaminees += descripteurs.size();
        for (const int descripteur : descripteurs) {
            ::close(descripteur);
            FDescripteursTenus.fetch_sub(1, std::memory_order_acq_rel);
            ++fermes;
        }
    }
    return fermes;
}

void TEmissionsHorsBoucle::Retenir(bool ARetenir)
{
    for (const auto& voie : FVoies) {
        {
            const std::lock_guard verrou(voie->Verrou);
            FRetenues.store(ARetenir, std::memory_order_release);
        }
        voie->Arrivee.notify_one();
    }
}

void TEmissionsHorsBoucle::Terminer()
{
    // Held senders would never finish: waiting for them lets them go.
    if (FRetenues.load(std::memory_order_acquire))
        Retenir(false);
    for (const auto& voie : FVoies) {
        std::unique_lock verrou(voie->Verrou);
        voie->Vide.wait(verrou, [&voie] { return voie->Attente.empty() && voie->Fermetures.empty() && !voie->Active; });
    }
    while (ExecuterRetours() > 0) {
    }
}

} // namespace orv
