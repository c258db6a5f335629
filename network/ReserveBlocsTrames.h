#pragma once
// The blocks that hold large frames' payloads as they are received, kept from one frame to the
// next: a fresh block's pages cost the system a fault and a zeroing each, as much as the frame's
// deciphering on a machine whose memory is dear, while a block that served the last frame has
// them already. Few are kept (the budget of frames bounds those in use), and none for long: a
// block idle for DelaiGardeMs goes back to the system, so that a burst of large frames leaves
// the process as it found it. When the memory goes back to the system (TRestitutionMemoire), the
// blocks kept go first, on the trim's thread.
//
// Lent and given back on the loop thread; a block lent out is its borrower's alone until it is
// given back. The blocks kept are under the reserve's own lock, which the trim's thread takes.

#include "platform/rtl/RestitutionMemoire.h"
#include "platform/stream/Stream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace orv {

using TBlocTrame = std::vector<uint8_t, orv_detail::AllocateurSansInitialisation<uint8_t>>;

class TReserveBlocsTrames final
{
public:
    using Horloge = std::chrono::steady_clock;
    static constexpr size_t BlocsGardes = 2;
    static constexpr int DelaiGardeMs = 1000;

    TReserveBlocsTrames()
        : FInscription(TRestitutionMemoire::Instance().Inscrire([this] {
              // Only the blocks kept: those lent out are their borrowers' until given back. They
              // are freed here, on the trim's thread, out of the lock the loop takes.
              std::vector<TypeLibre> libres;
              {
                  const std::lock_guard verrou(FVerrou);
                  libres.swap(FLibres);
              }
          }))
    {
    }
    ~TReserveBlocsTrames() { TRestitutionMemoire::Instance().Desinscrire(FInscription); }
    TReserveBlocsTrames(const TReserveBlocsTrames&) = delete;
    TReserveBlocsTrames& operator=(const TReserveBlocsTrames&) = delete;

    // A block of at least ATaille bytes, their content unset: the smallest kept one that is
    // large enough, or a new one.
    TBlocTrame Prendre(size_t ATaille)
    {
        TBlocTrame bloc;
        {
            const std::lock_guard verrou(FVerrou);
            bloc = PrendreGarde(ATaille);
        }
        bloc.resize(ATaille);
        return bloc;
    }

    // Keeps the block for the next frames; what it no longer keeps (the smallest past
    // BlocsGardes) goes to ALiberer, for its caller to free where freeing costs nobody.
    template <class F>
    void Rendre(TBlocTrame&& ABloc, F&& ALiberer)
    {
        if (ABloc.capacity() == 0)
            return;
        std::optional<TBlocTrame> libre;
        {
            const std::lock_guard verrou(FVerrou);
            FLibres.push_back({std::move(ABloc), Horloge::now()});
            if (FLibres.size() <= BlocsGardes)
                return;
            const auto plusPetit = std::min_element(FLibres.begin(), FLibres.end(), [](const auto& A, const auto& B) {
                return A.Bloc.capacity() < B.Bloc.capacity();
            });
            libre.emplace(std::move(plusPetit->Bloc));
            FLibres.erase(plusPetit);
        }
        ALiberer(std::move(*libre));
    }

    // The blocks idle for DelaiGardeMs go to ALiberer.
    template <class F>
    void RendreInactifs(F&& ALiberer, Horloge::time_point AMaintenant = Horloge::now())
    {
        std::vector<TBlocTrame> inactifs;
        {
            const std::lock_guard verrou(FVerrou);
            for (auto libre = FLibres.begin(); libre != FLibres.end();)
                if (AMaintenant - libre->Depuis >= std::chrono::milliseconds(DelaiGardeMs)) {
                    inactifs.push_back(std::move(libre->Bloc));
                    libre = FLibres.erase(libre);
                } else {
                    ++libre;
                }
        }
        for (TBlocTrame& inactif : inactifs)
            ALiberer(std::move(inactif));
    }

    uint64_t OctetsGardes() const
    {
        const std::lock_guard verrou(FVerrou);
        uint64_t octets = 0;
        for (const auto& libre : FLibres)
            octets += libre.Bloc.capacity();
        return octets;
    }
    size_t NombreGardes() const
    {
        const std::lock_guard verrou(FVerrou);
        return FLibres.size();
    }
    // Blocks made, and blocks that served again, since the start.
    uint64_t BlocsCrees() const
    {
        const std::lock_guard verrou(FVerrou);
        return FCrees;
    }
    uint64_t BlocsReutilises() const
    {
        const std::lock_guard verrou(FVerrou);
        return FReutilises;
    }

private:
    struct TypeLibre
    {
        TBlocTrame Bloc;
        Horloge::time_point Depuis;
    };

    // The smallest kept block of at least ATaille bytes, or an empty one. Under the lock.
    TBlocTrame PrendreGarde(size_t ATaille)
    {
        auto choisi = FLibres.end();
        for (auto libre = FLibres.begin(); libre != FLibres.end(); ++libre)
            if (libre->Bloc.capacity() >= ATaille &&
                (choisi == FLibres.end() || libre->Bloc.capacity() < choisi->Bloc.capacity()))
                choisi = libre;
        TBlocTrame bloc;
        if (choisi != FLibres.end()) {
            bloc = std::move(choisi->Bloc);
            FLibres.erase(choisi);
            ++FReutilises;
        } else {
            ++FCrees;
        }
        return bloc;
    }

    mutable std::mutex FVerrou;
    std::vector<TypeLibre> FLibres;
    uint64_t FCrees = 0;
    uint64_t FReutilises = 0;
    // Last: the trim's thread may run what it registers as soon as it is registered.
    const uint64_t FInscription;
};

} // namespace orv
