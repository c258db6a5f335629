#include "network/PartageDecodages.h"

#include <algorithm>

namespace orv {

void TChargeDecodages::Ajouter(uint64_t AOctets, bool AEnCours)
{
    const std::lock_guard verrou(FVerrou);
    Noter(FOctets.load(std::memory_order_relaxed) + AOctets);
    if (AEnCours)
        FEnCours += AOctets;
}

void TChargeDecodages::Retirer(uint64_t AOctets, uint64_t AEnCours)
{
    const std::lock_guard verrou(FVerrou);
    const uint64_t octets = FOctets.load(std::memory_order_relaxed);
    FOctets.store(octets - std::min(octets, AOctets), std::memory_order_relaxed);
    FEnCours -= std::min(FEnCours, AEnCours);
}

void TChargeDecodages::Noter(uint64_t AOctets)
{
    FOctets.store(AOctets, std::memory_order_relaxed);
    if (AOctets > FMaximum.load(std::memory_order_relaxed))
        FMaximum.store(AOctets, std::memory_order_relaxed);
}

bool TChargeDecodages::Reserver(uint64_t AEnPlus, uint64_t ABudget)
{
    const std::lock_guard verrou(FVerrou);
    const uint64_t octets = FOctets.load(std::memory_order_relaxed);
    // With no other work under way, it goes whatever it holds: the frame's ceiling bounds it.
    if (octets + AEnPlus > ABudget && FEnCours > 0)
        return false;
    Noter(octets + AEnPlus);
    FEnCours += AEnPlus;
    return true;
}

std::shared_ptr<TPartTravaux> TPartsDecodages::Part(const TypeClientIP& ARacine)
{
    // A user's number and kind, or the connection's number, which never has the top bit.
    const uint64_t cle = EstLogue(ARacine.Statut) && ARacine.IdentUtilisateur != 0
                             ? (1ull << 63) | uint64_t(ARacine.GenreUtilisateur) << 32 | ARacine.IdentUtilisateur
                             : uint64_t(uint32_t(ARacine.IdentConnexion));
    std::weak_ptr<TPartTravaux>& entree = FParts[cle];
    std::shared_ptr<TPartTravaux> part = entree.lock();
    if (!part) {
        part = std::make_shared<TPartTravaux>();
        entree = part;
    }
    if (FParts.size() >= FBalayageA) {
        std::erase_if(FParts, [](const auto& AEntree) { return AEntree.second.expired(); });
        FBalayageA = std::max<size_t>(64, FParts.size() * 2);
    }
    return part;
}

} // namespace orv
