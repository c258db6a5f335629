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
// A block is a grand block (platform/rtl/GrandsBlocs.h): mapped on its own and given to the
// kernel as a candidate for huge pages before a byte of it is touched, its header on a small page
// before its bytes (AllouerGrandBlocApresEntete). What lies in it reaches
// the handlers as QByteArray shares of it (TBlocTrame::Partage), which Qt counts as it counts any
// array's, so that a handler may keep a copy: the block then serves no other frame until every
// share is gone. The reserve owns every block it made, lent or kept: a block whose shares all went
// without being given back is found again at the sweep.
//
// Two kinds are kept apart, BlocsGardes of each: the large frames' blocks, and the small kind,
// each block CapacitePetitBloc bytes, for the payloads under it that are read off the loop all the
// same (small on the wire, their message announcing large data). A small payload never takes a
// kept large block, which the next large frame then would map afresh, and any small payload fits
// in any kept small block.
//
// Lent and given back on any thread (a payload's block on the loop, its data's on the worker
// that inflates it). The blocks are under the reserve's own lock, which the trim's thread takes
// too.

#include "platform/rtl/GrandsBlocs.h"
#include "platform/rtl/RestitutionMemoire.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orv {

// A block whose head is the header Qt puts before an array's bytes, so that its bytes are shared
// as a QByteArray's are, without a copy. The header counts one more than the shares alive: Qt
// never frees the block (its allocator's free would be wrong for a block it did not make); its
// owner unmaps it once no share is left.
class TBlocTrame
{
public:
    // ACapacite bytes for shares, not zeroed, their pages not touched.
    explicit TBlocTrame(size_t ACapacite);
    ~TBlocTrame();
    TBlocTrame(const TBlocTrame&) = delete;
    TBlocTrame& operator=(const TBlocTrame&) = delete;

    uint8_t* Debut() const { return FDebut; }
    size_t Capacite() const { return FCapacite; }
    // The whole mapping (its header's page included), for giving its pages back.
    const void* Mappage() const;
    size_t TailleMappee() const;

    // ATaille bytes of the block from ADecalage, as an array that shares them.
    QByteArray Partage(size_t ADecalage, size_t ATaille) const;
    // The shares of it alive anywhere.
    int Partages() const;
    // Whether AOctets shares this block's bytes.
    bool Partage(const QByteArray& AOctets) const;

private:
    QArrayData* FEntete = nullptr;
    uint8_t* FDebut = nullptr;
    size_t FCapacite = 0;
};

// AOctets' ATaille bytes from ADebut, sharing their block (an order's bytes cut out of its frame's
// data): QByteArray::remove and truncate copy the whole of a shared block first.
QByteArray TronconPartage(QByteArray&& AOctets, qsizetype ADebut, qsizetype ATaille);

class TReserveBlocsTrames final
{
public:
    using Horloge = std::chrono::steady_clock;
    static constexpr size_t BlocsGardes = 2;
    static constexpr int DelaiGardeMs = 1000;
    static constexpr size_t CapacitePetitBloc = 1024 * 1024;

    TReserveBlocsTrames();
    ~TReserveBlocsTrames();
    TReserveBlocsTrames(const TReserveBlocsTrames&) = delete;
    TReserveBlocsTrames& operator=(const TReserveBlocsTrames&) = delete;

    // A share of ATaille bytes starting AAvant bytes into a block: up to CapacitePetitBloc bytes
    // in all, a kept block of the small kind or a new one of that capacity; beyond, the smallest
    // kept large block that holds AAvant + ATaille bytes, or a new one. Its content is unset.
    QByteArray Prendre(size_t ATaille, size_t AAvant = 0);
    // A share of the block AOctets shares (empty when it is no block of this reserve).
    QByteArray PartageDuBloc(const QByteArray& AOctets, size_t ADecalage, size_t ATaille) const;
    // The offset of AOctets' first byte in its block, and the block's capacity (false when it is
    // no block of this reserve).
    bool PlaceDansBloc(const QByteArray& AOctets, size_t& ADecalage, size_t& ACapacite) const;
    bool Contient(const QByteArray& AOctets) const;

    // A share given back. Its block, once no share of it is left, is kept for the next frames;
    // what the reserve no longer keeps (the smallest past BlocsGardes) goes to ALiberer, for its
    // caller to free where freeing costs nobody. A share of no block of the reserve is dropped.
    template <class F>
    void Rendre(QByteArray&& AOctets, F&& ALiberer)
    {
        std::unique_ptr<TBlocTrame> libre;
        {
            const std::lock_guard verrou(FVerrou);
            const auto pret = Pret(AOctets);
            AOctets = QByteArray();
            if (pret == FPretes.end() || (*pret)->Partages() > 0)
                return;
            FLibres.push_back({std::move(*pret), Horloge::now()});
            FPretes.erase(pret);
            libre = Excedent();
        }
        if (libre)
            ALiberer(std::shared_ptr<TBlocTrame>(std::move(libre)));
    }

    // The blocks idle for DelaiGardeMs go to ALiberer; so do those lent whose shares all went.
    template <class F>
    void RendreInactifs(F&& ALiberer, Horloge::time_point AMaintenant = Horloge::now())
    {
        std::vector<std::unique_ptr<TBlocTrame>> inactifs;
        {
            const std::lock_guard verrou(FVerrou);
            RecupererPretes(AMaintenant);
            for (auto libre = FLibres.begin(); libre != FLibres.end();)
                if (AMaintenant - libre->Depuis >= std::chrono::milliseconds(DelaiGardeMs)) {
                    inactifs.push_back(std::move(libre->Bloc));
                    libre = FLibres.erase(libre);
                } else {
                    ++libre;
                }
            while (std::unique_ptr<TBlocTrame> excedent = Excedent())
                inactifs.push_back(std::move(excedent));
        }
        for (std::unique_ptr<TBlocTrame>& inactif : inactifs)
            ALiberer(std::shared_ptr<TBlocTrame>(std::move(inactif)));
    }

    // The bytes kept, of both kinds; the large blocks kept, and the small ones.
    uint64_t OctetsGardes() const;
    size_t NombreGardes() const;
    size_t NombrePetitsGardes() const;
    // Blocks lent out (shares of them alive, or not yet found gone at a sweep).
    size_t NombrePretes() const;
    // Large blocks made, and large blocks that served again, since the start; the same of the
    // small kind.
    uint64_t BlocsCrees() const;
    uint64_t BlocsReutilises() const;
    uint64_t PetitsBlocsCrees() const;
    uint64_t PetitsBlocsReutilises() const;

private:
    struct TypeLibre
    {
        std::unique_ptr<TBlocTrame> Bloc;
        Horloge::time_point Depuis;
    };
    using TypePretes = std::vector<std::unique_ptr<TBlocTrame>>;

    // Under the lock: the lent block AOctets shares.
    TypePretes::const_iterator Pret(const QByteArray& AOctets) const;
    TypePretes::iterator Pret(const QByteArray& AOctets);
    // Under the lock: the lent blocks no share holds any more become kept ones, idle from
    // AMaintenant.
    void RecupererPretes(Horloge::time_point AMaintenant);
    static bool Petit(const TBlocTrame& ABloc) { return ABloc.Capacite() <= CapacitePetitBloc; }
    // Under the lock: the smallest kept block of a kind past BlocsGardes of it, taken out.
    std::unique_ptr<TBlocTrame> Excedent();

    mutable std::mutex FVerrou;
    TypePretes FPretes;
    std::vector<TypeLibre> FLibres;
    uint64_t FCrees = 0;
    uint64_t FReutilises = 0;
    uint64_t FPetitsCrees = 0;
    uint64_t FPetitsReutilises = 0;
    // Last: the trim's thread may run what it registers as soon as it is registered.
    uint64_t FInscription = 0;
};

} // namespace orv
