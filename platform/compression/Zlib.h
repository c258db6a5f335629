#pragma once
// zlib streams (RFC 1950: header, deflate data, Adler-32) made and read through states that
// live as long as their owner and are reset for each message: a deflate state costs about
// 256 KiB to set up, far more than compressing a small message.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(Zlib_RS_EchecCompression_D, u"Échec de la compression zlib (%d)")

class EErreurZlib : public Exception
{
public:
    explicit EErreurZlib(int ACode);
};

class TCompresseurZlib
{
public:
    // ANiveau: 0 to 9, or -1 for the library's default.
    explicit TCompresseurZlib(int ANiveau = -1);
    ~TCompresseurZlib();
    TCompresseurZlib(const TCompresseurZlib&) = delete;
    TCompresseurZlib& operator=(const TCompresseurZlib&) = delete;

    int Niveau() const { return FNiveau; }
    void SetNiveau(int ANiveau);
    // Messages shorter than this are written as stored blocks (0: none is).
    size_t SeuilStockage() const { return FSeuilStockage; }
    void SetSeuilStockage(size_t ATaille) { FSeuilStockage = ATaille; }

    // Appends the whole zlib stream of the ATaille bytes to ASortie, after its current bytes.
    void Compresser(const void* ADonnees, size_t ATaille, QByteArray& ASortie);
    // The same stream with stored blocks only: header, the bytes as they are, Adler-32.
    static void Stocker(const void* ADonnees, size_t ATaille, QByteArray& ASortie);

private:
    struct TEtat;
    std::unique_ptr<TEtat> FEtat;
    int FNiveau;
    size_t FSeuilStockage = 0;
};

// The Adler-32 of ATaille bytes after AAdler (1 for the first bytes), as zlib's adler32
// computes it, sixteen bytes at a time.
uint32_t Adler32(uint32_t AAdler, const void* AOctets, size_t ATaille);

class TDecompresseurZlib
{
public:
    TDecompresseurZlib();
    ~TDecompresseurZlib();
    TDecompresseurZlib(const TDecompresseurZlib&) = delete;
    TDecompresseurZlib& operator=(const TDecompresseurZlib&) = delete;

    // Starts reading one zlib stream from these bytes, which must stay in place while it is read.
    void Demarrer(const void* AEntree, size_t ATaille);
    // Inflates into ASortie until ATaille bytes came out, the stream ended or its data proved
    // bad; answers how many came out. Nothing is ever written past ATaille, so the caller
    // bounds the memory a stream can claim.
    size_t Lire(void* ASortie, size_t ATaille);
    // From the next Demarrer on, each Lire or Terminer reads AOctets of the stream at most (0: no
    // bound) and may then stop short, Suspendu() true: the caller calls again. What comes out
    // does not bound the work: empty blocks (10 bits each) fill a stream with work that gives
    // nothing. A stored stream longer than AOctets is then read by the library, a piece at a time.
    void BornerEntree(size_t AOctets);
    bool Suspendu() const;
    // The next byte of the stream it reads: those before it are never read again, so that its
    // output may overwrite them (a stream inflated where it lies).
    const uint8_t* Position() const;
    enum class TypeFin { Terminee, Deborde, Abimee, Suspendue };
    // Terminee when the stream ends here, checksum included: what was read is all of it (bytes
    // after the stream are not looked at). Deborde when it would give more bytes; Abimee when
    // it is cut or damaged; Suspendue when its input bound stopped it first (call again).
    TypeFin Terminer();

private:
    struct TEtat;
    std::unique_ptr<TEtat> FEtat;

    // A stream of stored blocks only, whole and with its checksum right (what every small
    // frame is), is read here, without the library: its bytes are copied as they lie.
    bool DemarrerStocke(const uint8_t* AEntree, size_t ATaille);
    size_t LireStocke(uint8_t* ASortie, size_t ATaille);
};

} // namespace orv
