#include "platform/compression/Zlib.h"

#include "platform/text/Format.h"

#include <emmintrin.h>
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

constexpr uint32_t BaseAdler = 65521;
// Bytes summed between two reductions: the lanes' sums stay within 32 bits, the scalar ones
// within 64.
constexpr size_t BlocAdler = 5536;

uint32_t Adler32Scalaire(uint32_t& AS1, uint32_t& AS2, const uint8_t* AOctets, size_t ATaille)
{
    for (size_t i = 0; i < ATaille; ++i) {
        AS1 += AOctets[i];
        AS2 += AS1;
    }
    AS1 %= BaseAdler;
    AS2 %= BaseAdler;
    return AS2 << 16 | AS1;
}

uint32_t SommeVoies(__m128i AVoies)
{
    alignas(16) uint32_t voies[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(voies), AVoies);
    return voies[0] + voies[1] + voies[2] + voies[3];
}

} // namespace

uint32_t Adler32(uint32_t AAdler, const void* AOctets, size_t ATaille)
{
    uint32_t s1 = AAdler & 0xffff;
    uint32_t s2 = AAdler >> 16;
    const auto* octets = static_cast<const uint8_t*>(AOctets);
    const __m128i zero = _mm_setzero_si128();
    // Byte t of sixteen counts 16 - t times in the second sum.
    const __m128i poidsBas = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i poidsHaut = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (ATaille >= 16) {
        const size_t vecteurs = std::min(ATaille, BlocAdler) / 16;
        const size_t longueur = vecteurs * 16;
        // Per lane: the bytes' sum, the sum of that sum before each vector, the weighted sum.
        __m128i somme = zero;
        __m128i prefixes = zero;
        __m128i ponderee = zero;
        for (size_t v = 0; v < vecteurs; ++v) {
            const __m128i bloc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(octets));
            prefixes = _mm_add_epi32(prefixes, somme);
            somme = _mm_add_epi32(somme, _mm_sad_epu8(bloc, zero));
            ponderee = _mm_add_epi32(ponderee, _mm_madd_epi16(_mm_unpacklo_epi8(bloc, zero), poidsBas));
            ponderee = _mm_add_epi32(ponderee, _mm_madd_epi16(_mm_unpackhi_epi8(bloc, zero), poidsHaut));
            octets += 16;
        }
        const uint64_t nouveau2 = uint64_t(s2) + uint64_t(s1) * longueur + 16 * uint64_t(SommeVoies(prefixes)) +
                                  uint64_t(SommeVoies(ponderee));
        s1 = uint32_t((uint64_t(s1) + SommeVoies(somme)) % BaseAdler);
        s2 = uint32_t(nouveau2 % BaseAdler);
        ATaille -= longueur;
    }
    return Adler32Scalaire(s1, s2, octets, ATaille);
}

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
    const uint32_t adler = Adler32(1, ADonnees, ATaille);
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
    // A stream of stored blocks read without the library: the bytes left in the current block,
    // where they lie, whether it is the last one, and where the next block's header is.
    bool Stocke = false;
    const uint8_t* Bloc = nullptr;
    size_t ResteBloc = 0;
    bool DernierBloc = false;
    // The input one Lire reads at most (0: no bound), and whether the last one stopped on it.
    size_t EntreeAuPlus = 0;
    bool Suspendu = false;
};

TDecompresseurZlib::TDecompresseurZlib() : FEtat(std::make_unique<TEtat>())
{
    Verifier(inflateInit(&FEtat->Flux));
}

TDecompresseurZlib::~TDecompresseurZlib()
{
    inflateEnd(&FEtat->Flux);
}

namespace {

// A stored block's header at AOctets (ATaille bytes there): its length, or -1 when it is no
// stored block or its two lengths disagree.
int64_t LongueurBlocStocke(const uint8_t* AOctets, size_t ATaille, bool& ADernier)
{
    // The five bits after the block's type only pad it to the byte.
    if (ATaille < 5 || (AOctets[0] & 0x06) != 0)
        return -1;
    ADernier = (AOctets[0] & 1) != 0;
    const uint32_t longueur = uint32_t(AOctets[1]) | uint32_t(AOctets[2]) << 8;
    const uint32_t complement = uint32_t(AOctets[3]) | uint32_t(AOctets[4]) << 8;
    return longueur == (~complement & 0xffff) ? int64_t(longueur) : -1;
}

} // namespace

bool TDecompresseurZlib::DemarrerStocke(const uint8_t* AEntree, size_t ATaille)
{
    // Deflate with at most a 32 KiB window, no dictionary, header checksum right.
    if (ATaille < 2 || (AEntree[0] & 0x0f) != 8 || (AEntree[0] >> 4) > 7 || (AEntree[1] & 0x20) != 0 ||
        (uint32_t(AEntree[0]) << 8 | AEntree[1]) % 31 != 0)
        return false;
    size_t position = 2;
    uint32_t adler = 1;
    bool dernier = false;
    while (!dernier) {
        const int64_t longueur = LongueurBlocStocke(AEntree + position, ATaille - position, dernier);
        if (longueur < 0 || uint64_t(longueur) > ATaille - position - 5)
            return false;
        adler = Adler32(adler, AEntree + position + 5, size_t(longueur));
        position += 5 + size_t(longueur);
    }
    if (ATaille - position < 4)
        return false;
    const uint8_t* fin = AEntree + position;
    if ((uint32_t(fin[0]) << 24 | uint32_t(fin[1]) << 16 | uint32_t(fin[2]) << 8 | fin[3]) != adler)
        return false;
    FEtat->Stocke = true;
    FEtat->Bloc = AEntree + 2;
    FEtat->ResteBloc = 0;
    FEtat->DernierBloc = false;
    return true;
}

size_t TDecompresseurZlib::LireStocke(uint8_t* ASortie, size_t ATaille)
{
    TEtat& etat = *FEtat;
    size_t lu = 0;
    const uint8_t* debut = etat.Bloc;
    while (!etat.Fini) {
        if (etat.EntreeAuPlus != 0 && size_t(etat.Bloc - debut) >= etat.EntreeAuPlus) {
            etat.Suspendu = true;
            break;
        }
        if (etat.ResteBloc == 0) {
            if (etat.DernierBloc) {
                etat.Fini = true;
                break;
            }
            // Checked whole when the stream started.
            bool dernier = false;
            etat.ResteBloc = size_t(LongueurBlocStocke(etat.Bloc, 5, dernier));
            etat.DernierBloc = dernier;
            etat.Bloc += 5;
            continue;
        }
        if (lu == ATaille)
            break;
        size_t n = std::min(etat.ResteBloc, ATaille - lu);
        if (etat.EntreeAuPlus != 0)
            n = std::min(n, etat.EntreeAuPlus - size_t(etat.Bloc - debut));
        std::memcpy(ASortie + lu, etat.Bloc, n);
        etat.Bloc += n;
        etat.ResteBloc -= n;
        lu += n;
    }
    return lu;
}

void TDecompresseurZlib::Demarrer(const void* AEntree, size_t ATaille)
{
    FEtat->Fini = false;
    FEtat->Stocke = false;
    // Checked whole before a byte comes out: beyond one piece of input, the library reads it a
    // piece at a time instead.
    const bool borne = FEtat->EntreeAuPlus != 0 && ATaille > FEtat->EntreeAuPlus;
    if (!borne && DemarrerStocke(static_cast<const uint8_t*>(AEntree), ATaille)) {
        FEtat->Erreur = false;
        return;
    }
    z_stream& flux = FEtat->Flux;
    Verifier(inflateReset(&flux));
    FEtat->Erreur = ATaille > std::numeric_limits<uInt>::max();
    flux.next_in = static_cast<Bytef*>(const_cast<void*>(AEntree));
    flux.avail_in = FEtat->Erreur ? 0 : uInt(ATaille);
}

void TDecompresseurZlib::BornerEntree(size_t AOctets)
{
    FEtat->EntreeAuPlus = AOctets;
}

bool TDecompresseurZlib::Suspendu() const
{
    return FEtat->Suspendu;
}

const uint8_t* TDecompresseurZlib::Position() const
{
    return FEtat->Stocke ? FEtat->Bloc : FEtat->Flux.next_in;
}

size_t TDecompresseurZlib::Lire(void* ASortie, size_t ATaille)
{
    FEtat->Suspendu = false;
    if (FEtat->Stocke)
        return LireStocke(static_cast<uint8_t*>(ASortie), ATaille);
    z_stream& flux = FEtat->Flux;
    size_t lu = 0;
    auto* sortie = static_cast<Bytef*>(ASortie);
    size_t entree = 0;
    while (lu < ATaille && !FEtat->Fini && !FEtat->Erreur) {
        if (FEtat->EntreeAuPlus != 0 && entree >= FEtat->EntreeAuPlus && flux.avail_in > 0) {
            FEtat->Suspendu = true;
            break;
        }
        const size_t morceau = std::min<size_t>(ATaille - lu, std::numeric_limits<uInt>::max());
        flux.next_out = sortie + lu;
        flux.avail_out = uInt(morceau);
        // The input held back from this call is given back after it.
        const uInt retenue = FEtat->EntreeAuPlus != 0 && flux.avail_in > FEtat->EntreeAuPlus - entree
                                 ? uInt(flux.avail_in - (FEtat->EntreeAuPlus - entree))
                                 : 0;
        flux.avail_in -= retenue;
        const uInt avant = flux.avail_in;
        const int code = inflate(&flux, Z_NO_FLUSH);
        entree += avant - flux.avail_in;
        const bool pieceLue = retenue > 0 && flux.avail_in == 0;
        flux.avail_in += retenue;
        lu += morceau - flux.avail_out;
        // Its piece of input read, the stream goes on in the next call.
        if (pieceLue && code == Z_BUF_ERROR)
            continue;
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
        if (FEtat->Suspendu)
            return TypeFin::Suspendue;
    }
    return FEtat->Fini && !FEtat->Erreur ? TypeFin::Terminee : TypeFin::Abimee;
}

} // namespace orv
