#pragma once
// The blocks that hold large frames' payloads as they are received, and the data they inflate
// to, kept from one frame to the next: a fresh block's pages cost the system a fault and a
// zeroing each, as much as the frame's deciphering on a machine whose memory is dear, while a
// block that served the last frame has them already. Few are kept (the budget of frames bounds those in use), and none for long: a
// block idle for DelaiGardeMs while no large frame is on its way goes back to the system at the
// next sweep, so that a burst of large frames leaves the process as it found it within two
// seconds. The delay outlasts what a sender takes to build its next frame after the last one's
// answer (ciphering 199 MiB takes it most of a second on a busy machine), during which nothing
// of that frame has come yet. When the memory goes back to the system (TRestitutionMemoire), the
// blocks kept go first, on the trim's thread.
//
// Lent and given back on any thread (a payload's block on the loop, its data's on the worker
// that inflates it); a block lent out is its borrower's alone until it is given back. The blocks
// kept are under the reserve's own lock, which the trim's thread takes too.

#include "platform/rtl/GrandsBlocs.h"
#include "platform/rtl/RestitutionMemoire.h"
#include "platform/stream/Stream.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace orv {

using TBlocTrame = std::vector<uint8_t, orv_detail::AllocateurSansInitialisation<uint8_t>>;

// TBloc: a vector of bytes, or a QByteArray (kept only when nobody else shares it).
template <class TBloc>
class TReserveBlocs final
{
public:
    using Horloge = std::chrono::steady_clock;
    static constexpr size_t BlocsGardes = 2;
    static constexpr int DelaiGardeMs = 1000;

    TReserveBlocs()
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
    ~TReserveBlocs() { TRestitutionMemoire::Instance().Desinscrire(FInscription); }
    TReserveBlocs(const TReserveBlocs&) = delete;
    TReserveBlocs& operator=(const TReserveBlocs&) = delete;

    // A block of at least ATaille bytes, their content unset: the smallest kept one that is
    // large enough, or a new one.
    TBloc Prendre(size_t ATaille)
    {
        TBloc bloc;
        {
            const std::lock_guard verrou(FVerrou);
            bloc = PrendreGarde(ATaille);
        }
        const bool neuf = bloc.capacity() == 0;
        bloc.resize(ATaille);
        // A new block's pages are the first frame's dearest part: in huge pages each takes one
        // trap for 512 (a payload's block is a grand block already).
        if constexpr (std::is_same_v<TBloc, QByteArray>)
            if (neuf)
                ConseillerPagesEnormesBlocTas(bloc.data_ptr().d_ptr(), bloc.data(), size_t(ATaille));
        return bloc;
    }

    // Keeps the block for the next frames; what it no longer keeps (the smallest past
    // BlocsGardes) goes to ALiberer, for its caller to free where freeing costs nobody.
    template <class F>
    void Rendre(TBloc&& ABloc, F&& ALiberer)
    {
        if constexpr (std::is_same_v<TBloc, QByteArray>) {
            // A handler that kept a copy holds it: it is his.
            if (!ABloc.isDetached())
                return;
            // Its head cut off where it lay (an order taken out of its frame's data): the whole
            // block serves again.
            ABloc.truncate(0);
            auto& donnees = ABloc.data_ptr();
            donnees.setBegin(donnees.data() - donnees.freeSpaceAtBegin());
        }
        if (ABloc.capacity() == 0)
            return;
        std::optional<TBloc> libre;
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
        std::vector<TBloc> inactifs;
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
        for (TBloc& inactif : inactifs)
            ALiberer(std::move(inactif));
    }

    uint64_t OctetsGardes() const
    {
        const std::lock_guard verrou(FVerrou);
        uint64_t octets = 0;
        for (const auto& libre : FLibres)
            octets += uint64_t(libre.Bloc.capacity());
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
        TBloc Bloc;
        Horloge::time_point Depuis;
    };

    // The smallest kept block of at least ATaille bytes, or an empty one. Under the lock.
    TBloc PrendreGarde(size_t ATaille)
    {
        auto choisi = FLibres.end();
        for (auto libre = FLibres.begin(); libre != FLibres.end(); ++libre)
            if (size_t(libre->Bloc.capacity()) >= ATaille &&
                (choisi == FLibres.end() || libre->Bloc.capacity() < choisi->Bloc.capacity()))
                choisi = libre;
        TBloc bloc;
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

using TReserveBlocsTrames = TReserveBlocs<TBlocTrame>;
using TReserveDonneesTrames = TReserveBlocs<QByteArray>;

} // namespace orv
