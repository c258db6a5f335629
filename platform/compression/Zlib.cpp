#include "platform/compression/Zlib.h"

#include "platform/text/Format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace orv {

EErreurZlib::EErreurZlib(int ACode) : Exception(Format(Zlib_RS_EchecCompression_D(), {ACode})) {}

namespace {

void Verifier(int ACode)
{
    if (ACode == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (ACode != Z_OK)
        throw EErreurZlib(ACode);
}

} // namespace

// Resetting a deflate state clears its hash table, 64 KiB with the library's default memory
// level: more than compressing a heartbeat costs. Messages that fit in the smallest state's
// symbol buffer (one block) go through a state with the smallest table instead. Its bytes are a
// standard stream; at the faster levels, whose match search gives up sooner, they may differ
// from the default state's.
constexpr size_t TaillePetitsMessages = 126;

struct TCompresseurZlib::TEtat
{
    z_stream Flux{};
    z_stream Petit{};
    bool PetitPret = false;
};

TCompresseurZlib::TCompresseurZlib(int ANiveau) : FEtat(std::make_unique<TEtat>()), FNiveau(ANiveau)
{
    Verifier(deflateInit(&FEtat->Flux, ANiveau));
}

TCompresseurZlib::~TCompresseurZlib()
{
    deflateEnd(&FEtat->Flux);
    if (FEtat->PetitPret)
        deflateEnd(&FEtat->Petit);
}

void TCompresseurZlib::SetNiveau(int ANiveau)
{
    if (ANiveau == FNiveau)
        return;
    Verifier(deflateReset(&FEtat->Flux));
    Verifier(deflateParams(&FEtat->Flux, ANiveau, Z_DEFAULT_STRATEGY));
    if (FEtat->PetitPret) {
        Verifier(deflateReset(&FEtat->Petit));
        Verifier(deflateParams(&FEtat->Petit, ANiveau, Z_DEFAULT_STRATEGY));
    }
    FNiveau = ANiveau;
}

// A stored block holds at most this many bytes (its length field has 16 bits).
constexpr size_t TailleMaxBlocStocke = 65535;

void TCompresseurZlib::Stocker(const void* ADonnees, size_t ATaille, QByteArray& ASortie)
{
    const size_t blocs = ATaille == 0 ? 1 : (ATaille + TailleMaxBlocStocke - 1) / TailleMaxBlocStocke;
    const size_t total = 2 + blocs * 5 + ATaille + 4;
    if (total > size_t(std::numeric_limits<qsizetype>::max() - ASortie.size()))
        throw EErreurZlib(Z_BUF_ERROR);
    const qsizetype debut = ASortie.size();
    ASortie.resize(debut + qsizetype(total));
    auto* sortie = reinterpret_cast<uint8_t*>(ASortie.data() + debut);
    const auto* entree = static_cast<const uint8_t*>(ADonnees);
    // Deflate with a 32 KiB window, the fastest level said in the header, no dictionary.
    *sortie++ = 0x78;
    *sortie++ = 0x01;
    size_t reste = ATaille;
    do {
        const size_t n = std::min(reste, TailleMaxBlocStocke);
        reste -= n;
        *sortie++ = reste == 0 ? 1 : 0;
        *sortie++ = uint8_t(n);
        *sortie++ = uint8_t(n >> 8);
        *sortie++ = uint8_t(~n);
        *sortie++ = uint8_t(~n >> 8);
        if (n > 0)
            std::memcpy(sortie, entree, n);
        sortie += n;
        entree += n;
    } while (reste > 0);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (size_t fait = 0; fait < ATaille;) {
        const size_t n = std::min<size_t>(ATaille - fait, std::numeric_limits<uInt>::max());
        adler = adler32(adler, static_cast<const Bytef*>(ADonnees) + fait, uInt(n));
        fait += n;
    }
    for (int decalage = 24; decalage >= 0; decalage -= 8)
        *sortie++ = uint8_t(adler >> decalage);
}

void TCompresseurZlib::Compresser(const void* ADonnees, size_t ATaille, QByteArray& ASortie)
{
    // Deflating a small message saves a few bytes at most and costs a state reset and a match
    // search, far more than the copy: it travels stored, which every inflater reads.
    if (ATaille < FSeuilStockage) {
        Stocker(ADonnees, ATaille, ASortie);
        return;
    }
    const bool petit = ATaille <= TaillePetitsMessages;
    if (petit && !FEtat->PetitPret) {
        Verifier(deflateInit2(&FEtat->Petit, FNiveau, Z_DEFLATED, MAX_WBITS, 1, Z_DEFAULT_STRATEGY));
        FEtat->PetitPret = true;
    }
    z_stream& flux = petit ? FEtat->Petit : FEtat->Flux;
    Verifier(deflateReset(&flux));
    if (ATaille > std::numeric_limits<uInt>::max())
        throw EErreurZlib(Z_BUF_ERROR);
    const uLong borne = deflateBound(&flux, uLong(ATaille));
    const qsizetype debut = ASortie.size();
    ASortie.resize(debut + qsizetype(borne));
    flux.next_in = static_cast<Bytef*>(const_cast<void*>(ADonnees));
    flux.avail_in = uInt(ATaille);
    flux.next_out = reinterpret_cast<Bytef*>(ASortie.data() + debut);
    flux.avail_out = uInt(borne);
    const int code = deflate(&flux, Z_FINISH);
    if (code != Z_STREAM_END) {
        ASortie.resize(debut);
        throw EErreurZlib(code);
    }
    ASortie.resize(debut + qsizetype(flux.total_out));
}

struct TDecompresseurZlib::TEtat
{
    z_stream Flux{};
    bool Fini = false;
    bool Erreur = false;
};

TDecompresseurZlib::TDecompresseurZlib() : FEtat(std::make_unique<TEtat>())
{
    Verifier(inflateInit(&FEtat->Flux));
}

TDecompresseurZlib::~TDecompresseurZlib()
{
    inflateEnd(&FEtat->Flux);
}

void TDecompresseurZlib::Demarrer(const void* AEntree, size_t ATaille)
{
    z_stream& flux = FEtat->Flux;
    Verifier(inflateReset(&flux));
    FEtat->Fini = false;
    FEtat->Erreur = ATaille > std::numeric_limits<uInt>::max();
    flux.next_in = static_cast<Bytef*>(const_cast<void*>(AEntree));
    flux.avail_in = FEtat->Erreur ? 0 : uInt(ATaille);
}

size_t TDecompresseurZlib::Lire(void* ASortie, size_t ATaille)
{
    z_stream& flux = FEtat->Flux;
    size_t lu = 0;
    auto* sortie = static_cast<Bytef*>(ASortie);
    while (lu < ATaille && !FEtat->Fini && !FEtat->Erreur) {
        const size_t morceau = std::min<size_t>(ATaille - lu, std::numeric_limits<uInt>::max());
        flux.next_out = sortie + lu;
        flux.avail_out = uInt(morceau);
        const int code = inflate(&flux, Z_NO_FLUSH);
        lu += morceau - flux.avail_out;
        if (code == Z_STREAM_END)
            FEtat->Fini = true;
        else if (code == Z_MEM_ERROR)
            throw std::bad_alloc();
        else if (code != Z_OK)
            // Damaged data, or a stream cut short (no progress possible).
            FEtat->Erreur = true;
    }
    return lu;
}

TDecompresseurZlib::TypeFin TDecompresseurZlib::Terminer()
{
    if (!FEtat->Fini && !FEtat->Erreur) {
        // The output asked for came out before the end was seen: one more byte of room tells
        // whether the stream stops here (checksum checked) or would go on.
        Bytef octet = 0;
        if (Lire(&octet, 1) != 0)
            return TypeFin::Deborde;
    }
    return FEtat->Fini && !FEtat->Erreur ? TypeFin::Terminee : TypeFin::Abimee;
}

} // namespace orv
