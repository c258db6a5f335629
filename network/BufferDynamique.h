#pragma once
// The byte queue between a socket and the frame reader. Bytes are kept in the chunks they
// arrived in, never moved; a read may be tentative (Sauver, Get..., then Restaurer when the
// frame is not complete yet, or ReInitSauvegarde once it is consumed).

#include "platform/com/Interface.h"
#include "platform/rtl/Object.h"

#include <cstdint>

namespace orv {

// What the buffer needs of a socket; the network layer supplies the real one, tests a fake.
class ISocketOctets
{
public:
    virtual ~ISocketOctets() = default;
    // Receives at most ATaille bytes without waiting; the count received (fewer than asked when
    // no more was there), 0 when the peer closed, negative when nothing was there or it failed.
    virtual int Recevoir(void* ABuffer, int ATaille) = 0;
    // Sends at most ATaille bytes; the count the socket took (0 or less when it would block).
    // A broken connection raises.
    virtual int Envoyer(const void* ABuffer, int ATaille) = 0;
};

// One heap block: this header followed by TailleDonnees bytes.
struct TypeBufferAvecEntete
{
    TypeBufferAvecEntete* Suivant;
    uint32_t TailleDonnees;
    // The thread's read block (TailleLectureInitiale bytes, whatever TailleDonnees says), which
    // goes back to its thread's slot when the bytes in it are consumed.
    bool BlocLecture;

    uint8_t* Donnees() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// Bytes taken out of a buffer for whoever works on them alone, on any thread: the chunks that
// held them whole, and copies of the pieces of the others. Freed when it goes.
class TOctetsDetaches
{
public:
    TOctetsDetaches() = default;
    ~TOctetsDetaches();
    TOctetsDetaches(TOctetsDetaches&& AAutre) noexcept;
    TOctetsDetaches& operator=(TOctetsDetaches&& AAutre) noexcept;
    TOctetsDetaches(const TOctetsDetaches&) = delete;
    TOctetsDetaches& operator=(const TOctetsDetaches&) = delete;

    uint64_t Taille() const { return FTaille; }
    // Copies every byte left to ASortie (Taille() bytes) and frees the chunks as it goes.
    void Copier(uint8_t* ASortie);
    // The same for the first AAuPlus bytes left at most (a worker copies a large payload a piece
    // at a time, between looks at its slice's clock); answers how many it copied.
    uint64_t Copier(uint8_t* ASortie, uint64_t AAuPlus);
    void Ajouter(TypeBufferAvecEntete* AChunk);

private:
    void Liberer();

    TypeBufferAvecEntete* FPremier = nullptr;
    TypeBufferAvecEntete* FDernier = nullptr;
    uint64_t FTaille = 0;
    // The bytes of the first chunk copied already.
    uint32_t FCopies = 0;
};

class TBufferDynamique : public TObject
{
    ORV_CLASSE(TBufferDynamique, TObject)
public:
    static constexpr uint32_t TailleMaxChunk = 134217727;
    static constexpr uint32_t TailleLibre = 0x7FFFFFE;
    // The first receive of a read asks for this much; each one that comes back full asks for
    // twice as much, so a large transfer costs few receives and a small frame a small chunk.
    static constexpr uint32_t TailleLectureInitiale = 16 * 1024;

    // ATailleBuffer is not used: chunks take the size of what arrives.
    explicit TBufferDynamique(uint32_t ATailleBuffer = 512);
    ~TBufferDynamique() override;

    // Counted as interfaces are, so that a `Ref<TBufferDynamique>` holds it: a connection owns
    // its two buffers, and an event that may remove the connection keeps the buffer it works on
    // alive until it returns. A new buffer starts with one reference, which NouveauBuffer takes over.
    int32_t _AddRef() { return ++FRefCount; }
    // Frees the buffer when the last reference goes.
    int32_t _Release();
    int RefCount() const { return FRefCount; }

    // Commits whatever was read before: a pending save is not nested but committed.
    void Sauver();
    void Restaurer();
    // Commits the reads made since Sauver: the chunks wholly read are freed.
    void ReInitSauvegarde();
    void Clear();

    uint32_t GetSize() const;
    static uint32_t GetFreeSize() { return TailleLibre; }

    bool Put(const void* ABuf, uint32_t ACount);
    // False, reading nothing, when fewer than ACount bytes are unread.
    bool Get(void* ABuf, uint32_t ACount);
    // The ACount unread bytes that come ADecalage bytes on copied to ABuf, left unread; False
    // when fewer are unread.
    bool Regarder(void* ABuf, uint32_t ACount, uint32_t ADecalage = 0) const;

    // Takes the next ACount unread bytes out (at most GetSize()), committing what was read
    // before: whole chunks change hands, pieces of a chunk and the thread's read block are
    // copied.
    TOctetsDetaches Detacher(uint32_t ACount);

    // Appends what the socket holds (at most ATailleMax bytes), one chunk per receive, until a
    // receive gives less than it asked for; False when the socket had nothing to give. Nobody
    // asks the socket first how much is waiting: that would cost a system call per read.
    bool LireSocket(ISocketOctets& ASocket, uint32_t ATailleMax);
    bool LireSocket(ISocketOctets& ASocket);
    // Hands the unread bytes to the socket in pieces of at most ATailleMorceau bytes, until it
    // takes less than a whole piece; what it did not take stays for the next call.
    bool EcrireSocket(ISocketOctets& ASocket, uint32_t ATailleMorceau);
    bool EcrireSocket(ISocketOctets& ASocket);

    bool EstVide() const { return FPremier == nullptr; }
    bool Check() const;
    // Whether a read is pending (a position saved).
    bool Sauvegarde() const { return FSauveSrc >= 0; }

private:
    void Ajouter(TypeBufferAvecEntete* AChunk);
    // Frees the chunks from FSauvePremier up to, not including, AJusqua.
    void LibererJusqua(TypeBufferAvecEntete* AJusqua);

    TypeBufferAvecEntete* FPremier = nullptr;
    TypeBufferAvecEntete* FDernier = nullptr;
    TypeBufferAvecEntete* FSauvePremier = nullptr;
    int32_t FSauveSrc = -1;
    uint32_t FSrc = 0;
    int FRefCount = 1;
    // The unread bytes, kept as they change: walking the chain for them would cost a frame
    // that arrives in many small pieces time in the square of its pieces.
    uint64_t FTaille = 0;
    uint64_t FLusDepuisSauvegarde = 0;
};

// A new buffer, held by the one reference it starts with.
inline Ref<TBufferDynamique> NouveauBuffer()
{
    return Ref<TBufferDynamique>::Attach(Creer<TBufferDynamique>(512u));
}

} // namespace orv
