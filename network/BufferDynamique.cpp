#include "network/BufferDynamique.h"

#include "network/ConstantesProtocole.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace orv {

namespace {

TypeBufferAvecEntete* AllouerChunk(uint32_t ATaille)
{
    auto* chunk = static_cast<TypeBufferAvecEntete*>(std::malloc(sizeof(TypeBufferAvecEntete) + ATaille));
    if (chunk == nullptr)
        throw std::bad_alloc();
    chunk->Suivant = nullptr;
    chunk->TailleDonnees = ATaille;
    chunk->BlocLecture = false;
    return chunk;
}

// Each thread keeps one block of a socket read's first size: a read usually brings whole
// frames that are consumed in the same event, and taking 16 KiB from the heap and shrinking
// them for every read cost more than the frames' own work. One block only: a read that leaves
// bytes behind keeps it with them, and the reads after it take blocks from the heap as before,
// shrunk to their bytes, so a connection holding a partial frame never keeps a whole block
// unless it is the one that holds this one.
struct TypeBlocLecture
{
    TypeBufferAvecEntete* Libre = nullptr;
    // Taken by a read and not given back yet.
    bool Dehors = false;
    ~TypeBlocLecture() { std::free(Libre); }
};
thread_local TypeBlocLecture GBlocLecture;

// The thread's read block, or nil when a buffer holds it.
TypeBufferAvecEntete* PrendreBlocLecture()
{
    if (GBlocLecture.Dehors)
        return nullptr;
    TypeBufferAvecEntete* bloc = std::exchange(GBlocLecture.Libre, nullptr);
    if (bloc == nullptr) {
        bloc = AllouerChunk(TBufferDynamique::TailleLectureInitiale);
        bloc->BlocLecture = true;
    }
    bloc->Suivant = nullptr;
    bloc->TailleDonnees = TBufferDynamique::TailleLectureInitiale;
    GBlocLecture.Dehors = true;
    return bloc;
}

void LibererChunk(TypeBufferAvecEntete* AChunk)
{
    // A read block freed on another thread than its own is simply freed; its thread goes on
    // with heap blocks.
    if (AChunk != nullptr && AChunk->BlocLecture && GBlocLecture.Dehors && GBlocLecture.Libre == nullptr) {
        GBlocLecture.Libre = AChunk;
        GBlocLecture.Dehors = false;
    } else {
        std::free(AChunk);
    }
}

} // namespace

TOctetsDetaches::~TOctetsDetaches()
{
    Liberer();
}

TOctetsDetaches::TOctetsDetaches(TOctetsDetaches&& AAutre) noexcept
    : FPremier(std::exchange(AAutre.FPremier, nullptr)), FDernier(std::exchange(AAutre.FDernier, nullptr)),
      FTaille(std::exchange(AAutre.FTaille, 0)), FCopies(std::exchange(AAutre.FCopies, 0))
{}

TOctetsDetaches& TOctetsDetaches::operator=(TOctetsDetaches&& AAutre) noexcept
{
    if (this != &AAutre) {
        Liberer();
        FPremier = std::exchange(AAutre.FPremier, nullptr);
        FDernier = std::exchange(AAutre.FDernier, nullptr);
        FTaille = std::exchange(AAutre.FTaille, 0);
        FCopies = std::exchange(AAutre.FCopies, 0);
    }
    return *this;
}

void TOctetsDetaches::Ajouter(TypeBufferAvecEntete* AChunk)
{
    AChunk->Suivant = nullptr;
    if (FDernier == nullptr)
        FPremier = AChunk;
    else
        FDernier->Suivant = AChunk;
    FDernier = AChunk;
    FTaille += AChunk->TailleDonnees;
}

void TOctetsDetaches::Copier(uint8_t* ASortie)
{
    Copier(ASortie, FTaille);
}

uint64_t TOctetsDetaches::Copier(uint8_t* ASortie, uint64_t AAuPlus)
{
    uint64_t copies = 0;
    while (FPremier != nullptr && copies < AAuPlus) {
        const uint32_t morceau = uint32_t(std::min<uint64_t>(FPremier->TailleDonnees - FCopies, AAuPlus - copies));
        std::memcpy(ASortie + copies, FPremier->Donnees() + FCopies, morceau);
        copies += morceau;
        FCopies += morceau;
        if (FCopies == FPremier->TailleDonnees) {
            std::free(std::exchange(FPremier, FPremier->Suivant));
            FCopies = 0;
        }
    }
    if (FPremier == nullptr)
        FDernier = nullptr;
    FTaille -= copies;
    return copies;
}

void TOctetsDetaches::Liberer()
{
    while (FPremier != nullptr)
        std::free(std::exchange(FPremier, FPremier->Suivant));
    FDernier = nullptr;
    FTaille = 0;
    FCopies = 0;
}

TBufferDynamique::TBufferDynamique(uint32_t /*ATailleBuffer*/) {}

TOctetsDetaches TBufferDynamique::Detacher(uint32_t ACount)
{
    ReInitSauvegarde();
    TOctetsDetaches detaches;
    uint32_t reste = std::min(ACount, GetSize());
    while (reste > 0) {
        TypeBufferAvecEntete* chunk = FPremier;
        const uint32_t disponible = chunk->TailleDonnees - FSrc;
        if (FSrc == 0 && disponible <= reste && !chunk->BlocLecture) {
            // Outside a save the first chunk unread is the first held: it leaves the chain.
            FPremier = FSauvePremier = chunk->Suivant;
            if (FPremier == nullptr)
                FDernier = nullptr;
            FTaille -= disponible;
            reste -= disponible;
            detaches.Ajouter(chunk);
        } else {
            const uint32_t n = std::min(reste, disponible);
            TypeBufferAvecEntete* copie = AllouerChunk(n);
            Get(copie->Donnees(), n);
            ReInitSauvegarde();
            reste -= n;
            detaches.Ajouter(copie);
        }
    }
    return detaches;
}

TBufferDynamique::~TBufferDynamique()
{
    Clear();
}

int32_t TBufferDynamique::_Release()
{
    const int32_t reste = --FRefCount;
    if (reste == 0)
        TObject::Free(this);
    return reste;
}

void TBufferDynamique::Sauver()
{
    // Bytes read before, outside a save, are consumed: the new save starts after them, and the
    // chunks that held them would otherwise fall out of the chain unfreed.
    ReInitSauvegarde();
    FSauveSrc = int32_t(FSrc);
    FSauvePremier = FPremier;
    FLusDepuisSauvegarde = 0;
}

void TBufferDynamique::Restaurer()
{
    if (FSauveSrc < 0)
        return;
    // A save taken on an empty buffer was moved by Ajouter to the first chunk that arrived.
    FPremier = FSauvePremier;
    FSrc = uint32_t(FSauveSrc);
    FSauveSrc = -1;
    FTaille += FLusDepuisSauvegarde;
    FLusDepuisSauvegarde = 0;
}

void TBufferDynamique::ReInitSauvegarde()
{
    LibererJusqua(FPremier);
    FSauveSrc = -1;
    FLusDepuisSauvegarde = 0;
    if (FPremier == nullptr) {
        FDernier = nullptr;
        FSrc = 0;
    }
}

void TBufferDynamique::LibererJusqua(TypeBufferAvecEntete* AJusqua)
{
    while (FSauvePremier != nullptr && FSauvePremier != AJusqua) {
        TypeBufferAvecEntete* suivant = FSauvePremier->Suivant;
        LibererChunk(FSauvePremier);
        FSauvePremier = suivant;
    }
    FSauvePremier = AJusqua;
}

void TBufferDynamique::Clear()
{
    LibererJusqua(nullptr);
    FPremier = nullptr;
    FDernier = nullptr;
    FSauveSrc = -1;
    FSrc = 0;
    FTaille = 0;
    FLusDepuisSauvegarde = 0;
}

uint32_t TBufferDynamique::GetSize() const
{
    return uint32_t(std::min<uint64_t>(FTaille, UINT32_MAX));
}

void TBufferDynamique::Ajouter(TypeBufferAvecEntete* AChunk)
{
    if (FDernier == nullptr) {
        // Nothing held: the saved position (if any) starts with this chunk too.
        FSauvePremier = AChunk;
        FPremier = AChunk;
        FSrc = 0;
        if (FSauveSrc >= 0)
            FSauveSrc = 0;
    } else {
        FDernier->Suivant = AChunk;
        if (FPremier == nullptr) {
            // Every byte held was read: the read goes on at the new chunk.
            FPremier = AChunk;
            FSrc = 0;
        }
    }
    FDernier = AChunk;
    FTaille += AChunk->TailleDonnees;
}

bool TBufferDynamique::Put(const void* ABuf, uint32_t ACount)
{
    if (ACount == 0)
        return true;
    TypeBufferAvecEntete* chunk = AllouerChunk(ACount);
    std::memcpy(chunk->Donnees(), ABuf, ACount);
    Ajouter(chunk);
    return true;
}

bool TBufferDynamique::Get(void* ABuf, uint32_t ACount)
{
    if (ACount > GetSize())
        return false;
    auto* sortie = static_cast<uint8_t*>(ABuf);
    uint32_t reste = ACount;
    while (reste > 0) {
        const uint32_t disponible = FPremier->TailleDonnees - FSrc;
        if (reste < disponible) {
            std::memcpy(sortie, FPremier->Donnees() + FSrc, reste);
            FSrc += reste;
            reste = 0;
        } else {
            std::memcpy(sortie, FPremier->Donnees() + FSrc, disponible);
            sortie += disponible;
            reste -= disponible;
            FSrc = 0;
            FPremier = FPremier->Suivant;
        }
    }
    FTaille -= ACount;
    if (FSauveSrc >= 0)
        FLusDepuisSauvegarde += ACount;
    return true;
}

bool TBufferDynamique::Regarder(void* ABuf, uint32_t ACount, uint32_t ADecalage) const
{
    if (ADecalage > GetSize() || ACount > GetSize() - ADecalage)
        return false;
    auto* sortie = static_cast<uint8_t*>(ABuf);
    uint64_t depuis = uint64_t(FSrc) + ADecalage;
    for (TypeBufferAvecEntete* chunk = FPremier; ACount > 0; chunk = chunk->Suivant) {
        if (depuis >= chunk->TailleDonnees) {
            depuis -= chunk->TailleDonnees;
            continue;
        }
        const auto n = uint32_t(std::min<uint64_t>(ACount, chunk->TailleDonnees - depuis));
        std::memcpy(sortie, chunk->Donnees() + depuis, n);
        sortie += n;
        ACount -= n;
        depuis = 0;
    }
    return true;
}

bool TBufferDynamique::LireSocket(ISocketOctets& ASocket, uint32_t ATailleMax)
{
    bool recu = false;
    uint32_t total = 0;
    uint32_t demande = TailleLectureInitiale;
    while (total < ATailleMax) {
        const uint32_t taille = std::min({demande, ATailleMax - total, TailleMaxChunk});
        TypeBufferAvecEntete* chunk = taille == TailleLectureInitiale ? PrendreBlocLecture() : nullptr;
        if (chunk == nullptr)
            chunk = AllouerChunk(taille);
        int n = 0;
        try {
            n = ASocket.Recevoir(chunk->Donnees(), int(taille));
        } catch (...) {
            LibererChunk(chunk);
            throw;
        }
        if (n <= 0) {
            LibererChunk(chunk);
            break;
        }
        const auto obtenu = uint32_t(std::min<int64_t>(n, taille));
        if (chunk->BlocLecture) {
            chunk->TailleDonnees = obtenu;
        } else if (obtenu < taille) {
            auto* reduit =
                static_cast<TypeBufferAvecEntete*>(std::realloc(chunk, sizeof(TypeBufferAvecEntete) + obtenu));
            if (reduit != nullptr)
                chunk = reduit;
            chunk->TailleDonnees = obtenu;
        }
        Ajouter(chunk);
        recu = true;
        total += obtenu;
        // A stream that gives less than asked for has nothing more for now: asking again would
        // only hear that it would block.
        if (obtenu < taille)
            break;
        demande = std::min<uint32_t>(demande * 2, TailleMaxLectureSocket);
    }
    return recu;
}

bool TBufferDynamique::LireSocket(ISocketOctets& ASocket)
{
    return LireSocket(ASocket, TailleMaxLectureSocket);
}

bool TBufferDynamique::EcrireSocket(ISocketOctets& ASocket, uint32_t ATailleMorceau)
{
    uint8_t local[TailleMorceauEnvoi];
    const uint32_t morceau = std::clamp<uint32_t>(ATailleMorceau, 1, TailleMorceauEnvoi);
    for (;;) {
        const uint32_t n = std::min(GetSize(), morceau);
        if (n == 0)
            return true;
        Sauver();
        Get(local, n);
        int pris = 0;
        try {
            pris = ASocket.Envoyer(local, int(n));
        } catch (...) {
            // The piece is lost with the connection; the buffer stays consistent.
            ReInitSauvegarde();
            throw;
        }
        if (pris >= 0 && uint32_t(pris) >= n) {
            ReInitSauvegarde();
            continue;
        }
        Restaurer();
        if (pris > 0) {
            Sauver();
            Get(local, uint32_t(pris));
            ReInitSauvegarde();
        }
        return true;
    }
}

bool TBufferDynamique::EcrireSocket(ISocketOctets& ASocket)
{
    return EcrireSocket(ASocket, TailleMorceauEnvoi);
}

bool TBufferDynamique::Check() const
{
    if (FSauvePremier == nullptr)
        return FPremier == nullptr && FDernier == nullptr && FSrc == 0;
    bool premierAtteint = FPremier == nullptr;
    bool dernierAtteint = FDernier == nullptr;
    for (const TypeBufferAvecEntete* chunk = FSauvePremier; chunk != nullptr; chunk = chunk->Suivant) {
        premierAtteint = premierAtteint || chunk == FPremier;
        dernierAtteint = dernierAtteint || chunk == FDernier;
    }
    if (!premierAtteint || !dernierAtteint)
        return false;
    if (FSauveSrc < 0)
        return FPremier == nullptr || FSrc < FPremier->TailleDonnees;
    if (FSauvePremier != FPremier)
        return uint32_t(FSauveSrc) < FSauvePremier->TailleDonnees;
    return uint32_t(FSauveSrc) < FSauvePremier->TailleDonnees && FSrc >= uint32_t(FSauveSrc);
}

} // namespace orv
