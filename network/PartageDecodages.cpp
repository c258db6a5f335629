#include "network/PartageDecodages.h"

#include <algorithm>

namespace orv {

namespace {

// Counted alike when taken and when given back, so that the small ones' total comes back to 0.
uint64_t PartPetite(uint64_t AOctets, uint64_t APlafond)
{
    return AOctets <= APlafond ? AOctets : 0;
}

} // namespace

uint64_t TChargeDecodages::PlacePetite(uint64_t ABudget) const
{
    const std::lock_guard verrou(FVerrou);
    const uint64_t octets = FOctets.load(std::memory_order_relaxed);
    return std::max(ABudget > octets ? ABudget - octets : 0, ReservePetites - std::min(ReservePetites, FPetites));
}

void TChargeDecodages::Ajouter(uint64_t AOctets, bool AEnCours)
{
    const std::lock_guard verrou(FVerrou);
    Noter(FOctets.load(std::memory_order_relaxed) + AOctets);
    if (AEnCours)
        FEnCours += AOctets;
    FPetites += PartPetite(AOctets, AEnCours ? PetitesDonnees : PetiteTrame);
}

void TChargeDecodages::Retirer(uint64_t AOctets, uint64_t AEnCours)
{
    const std::lock_guard verrou(FVerrou);
    const uint64_t octets = FOctets.load(std::memory_order_relaxed);
    FOctets.store(octets - std::min(octets, AOctets + AEnCours), std::memory_order_relaxed);
    FEnCours -= std::min(FEnCours, AEnCours);
    const uint64_t petites = PartPetite(AOctets, PetiteTrame) + PartPetite(AEnCours, PetitesDonnees);
    FPetites -= std::min(FPetites, petites);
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
    const uint64_t petite = PartPetite(AEnPlus, PetitesDonnees);
    // With no other work under way, it goes whatever it holds: the frame's ceiling bounds it.
    if (octets + AEnPlus > ABudget && FEnCours > 0 && (AEnPlus != petite || FPetites + petite > ReservePetites))
        return false;
    Noter(octets + AEnPlus);
    FEnCours += AEnPlus;
    FPetites += petite;
    return true;
}

uint64_t TPartsDecodages::Cle(const TypeClientIP& ARacine)
{
    // A user's number and kind; before a login, the address it comes from: the connections one
    // address opens (as many as it likes, each authenticated by anyone) are one part, not a part
    // each; and for a logged-in peer without a user, the connection's number.
    if (EstLogue(ARacine.Statut) && ARacine.IdentUtilisateur != 0)
        return (1ull << 63) | uint64_t(ARacine.GenreUtilisateur) << 32 | ARacine.IdentUtilisateur;
    if (!EstLogue(ARacine.Statut))
        return (1ull << 62) | ARacine.Adresse.sin_addr.s_addr;
    return uint64_t(uint32_t(ARacine.IdentConnexion));
}

std::shared_ptr<TPartTravaux> TPartsDecodages::Part(const TypeClientIP& ARacine)
{
    const uint64_t cle = Cle(ARacine);
    std::weak_ptr<TPartTravaux>& entree = FParts[cle];
    std::shared_ptr<TPartTravaux> part = entree.lock();
    if (!part) {
        part = std::make_shared<TPartTravaux>();
        part->Cle = cle;
        entree = part;
    }
    if (FParts.size() >= FBalayageA) {
        std::erase_if(FParts, [](const auto& AEntree) { return AEntree.second.expired(); });
        FBalayageA = std::max<size_t>(64, FParts.size() * 2);
    }
    return part;
}

} // namespace orv
