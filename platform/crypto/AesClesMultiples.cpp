#include "platform/crypto/AesClesMultiples.h"

#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#define ORV_AES_NI 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace orv::aes_cles {

namespace {

#if ORV_AES_NI

// Only the code below runs the AES instructions, and only after cpuid said they exist.
#define ORV_CIBLE_AES __attribute__((target("aes,sse2")))

bool DemanderAesNi()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return false;
    return (c & bit_AES) != 0 && (d & bit_SSE2) != 0;
}

ORV_CIBLE_AES inline __m128i EtapeExpansion(__m128i ACle, __m128i AAssiste)
{
    AAssiste = _mm_shuffle_epi32(AAssiste, 0xff);
    ACle = _mm_xor_si128(ACle, _mm_slli_si128(ACle, 4));
    ACle = _mm_xor_si128(ACle, _mm_slli_si128(ACle, 4));
    ACle = _mm_xor_si128(ACle, _mm_slli_si128(ACle, 4));
    return _mm_xor_si128(ACle, AAssiste);
}

// The round constant is an immediate operand, hence one expression per round.
#define ORV_TOUR(N, RCON) k[N] = EtapeExpansion(k[N - 1], _mm_aeskeygenassist_si128(k[N - 1], RCON))

ORV_CIBLE_AES void PreparerAesNi(const uint8_t* ACle, uint8_t* AEntree)
{
    __m128i k[11];
    k[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ACle));
    ORV_TOUR(1, 0x01);
    ORV_TOUR(2, 0x02);
    ORV_TOUR(3, 0x04);
    ORV_TOUR(4, 0x08);
    ORV_TOUR(5, 0x10);
    ORV_TOUR(6, 0x20);
    ORV_TOUR(7, 0x40);
    ORV_TOUR(8, 0x80);
    ORV_TOUR(9, 0x1b);
    ORV_TOUR(10, 0x36);
    auto* sortie = reinterpret_cast<__m128i*>(AEntree);
    for (int i = 0; i < 11; ++i)
        _mm_store_si128(sortie + i, k[i]);
    const __m128i zero = _mm_setzero_si128();
    for (__m128i& tour : k)
        tour = zero;
    // Keeps the wipe of the key's copy from being dropped as a dead store.
    __asm__ __volatile__("" : : "m"(k) : "memory");
}

#undef ORV_TOUR

ORV_CIBLE_AES inline __m128i ChiffrerUn(const __m128i* ACles, __m128i AEtat)
{
    AEtat = _mm_xor_si128(AEtat, _mm_load_si128(ACles));
    for (int r = 1; r < 10; ++r)
        AEtat = _mm_aesenc_si128(AEtat, _mm_load_si128(ACles + r));
    return _mm_aesenclast_si128(AEtat, _mm_load_si128(ACles + 10));
}

ORV_CIBLE_AES void ChiffrerAesNi(const uint8_t* AEntree, const uint8_t* AClair, uint8_t* AChiffre)
{
    const __m128i etat = ChiffrerUn(reinterpret_cast<const __m128i*>(AEntree),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(AClair)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(AChiffre), etat);
}

constexpr size_t Entrelacement = 8;
constexpr size_t ToursParCle = TailleClesDeTour / sizeof(__m128i);

ORV_CIBLE_AES void ChercherAesNi(const uint8_t* AEntrees, size_t ANombre, const uint8_t* AClair,
                                 const uint8_t* AAttendu, uint32_t ADecalage, std::vector<uint32_t>& AIndices)
{
    const __m128i clair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AClair));
    const __m128i attendu = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AAttendu));
    const auto* cles = reinterpret_cast<const __m128i*>(AEntrees);
    size_t i = 0;
    // Eight keys at a time: each round's instruction of one key does not wait on another's.
    for (; i + Entrelacement <= ANombre; i += Entrelacement) {
        const __m128i* c = cles + i * ToursParCle;
        __m128i e[Entrelacement];
#pragma GCC unroll 8
        for (size_t j = 0; j < Entrelacement; ++j)
            e[j] = _mm_xor_si128(clair, _mm_load_si128(c + j * ToursParCle));
#pragma GCC unroll 9
        for (size_t r = 1; r < 10; ++r) {
#pragma GCC unroll 8
            for (size_t j = 0; j < Entrelacement; ++j)
                e[j] = _mm_aesenc_si128(e[j], _mm_load_si128(c + j * ToursParCle + r));
        }
        int egaux = 0;
#pragma GCC unroll 8
        for (size_t j = 0; j < Entrelacement; ++j) {
            e[j] = _mm_aesenclast_si128(e[j], _mm_load_si128(c + j * ToursParCle + 10));
            egaux |= int(_mm_movemask_epi8(_mm_cmpeq_epi8(e[j], attendu)) == 0xffff) << j;
        }
        if (egaux != 0)
            for (size_t j = 0; j < Entrelacement; ++j)
                if ((egaux >> j) & 1)
                    AIndices.push_back(ADecalage + uint32_t(i + j));
    }
    for (; i < ANombre; ++i)
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(ChiffrerUn(cles + i * ToursParCle, clair), attendu)) == 0xffff)
            AIndices.push_back(ADecalage + uint32_t(i));
}

// The wide engine: four keys per 512-bit register, the schedule made on the fly from the raw
// keys, so that nothing but 16 bytes per key is ever read.
#define ORV_CIBLE_VAES __attribute__((target("aes,vaes,avx512f,avx512bw")))

bool DemanderVaes()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AES) == 0)
        return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    if ((b & bit_AVX512F) == 0 || (b & bit_AVX512BW) == 0 || (c & bit_VAES) == 0)
        return false;
    // The system must save the SSE, AVX and the three AVX-512 states across switches.
    uint32_t bas = 0, haut = 0;
    __asm__("xgetbv" : "=a"(bas), "=d"(haut) : "c"(0));
    constexpr uint32_t Etats = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
    return (bas & Etats) == Etats;
}

// One step of the schedule in each 128-bit lane. With the rotated last word in every column,
// the last round's row shift moves nothing, so AESENCLAST gives SubWord(RotWord(w3)) ^ rcon in
// each word: what AESKEYGENASSIST gives, which has no wide form.
ORV_CIBLE_VAES inline __m512i EtapeExpansionLarge(__m512i ACle, __m512i ARotation, __m512i ARcon)
{
    const __m512i t = _mm512_aesenclast_epi128(_mm512_shuffle_epi8(ACle, ARotation), ARcon);
    // The running XOR of the four words in two shifts: w0, w0^w1, w1^w2, w2^w3, then by pairs.
    const __m512i x = _mm512_xor_si512(ACle, _mm512_bslli_epi128(ACle, 4));
    return _mm512_ternarylogic_epi32(x, _mm512_bslli_epi128(x, 8), t, 0x96);
}

// The block in each lane (gcc 12 warns on the unmasked broadcast's undefined source).
ORV_CIBLE_VAES inline __m512i QuatreFois(__m128i ABloc)
{
    return _mm512_maskz_broadcast_i32x4(__mmask16(0xffff), ABloc);
}

constexpr size_t RegistresLarges = 4;
constexpr size_t ClesParPasLarge = RegistresLarges * 4;
constexpr uint8_t RconsAes128[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

// The bit of each of the sixteen keys at AEntrees under which the block ciphers to the
// expected one.
ORV_CIBLE_VAES uint32_t SeizeClesVaes(const uint8_t* AEntrees, __m512i AClair, __m512i AAttendu)
{
    const __m512i rotation = QuatreFois(_mm_setr_epi8(13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12));
    __m512i k[RegistresLarges], e[RegistresLarges];
#pragma GCC unroll 4
    for (size_t j = 0; j < RegistresLarges; ++j) {
        k[j] = _mm512_loadu_si512(AEntrees + j * 4 * TailleCle);
        e[j] = _mm512_xor_si512(AClair, k[j]);
    }
    for (size_t r = 0; r < 9; ++r) {
        const __m512i rcon = _mm512_set1_epi32(RconsAes128[r]);
#pragma GCC unroll 4
        for (size_t j = 0; j < RegistresLarges; ++j) {
            k[j] = EtapeExpansionLarge(k[j], rotation, rcon);
            e[j] = _mm512_aesenc_epi128(e[j], k[j]);
        }
    }
    const __m512i rcon = _mm512_set1_epi32(RconsAes128[9]);
    uint32_t trouves = 0;
#pragma GCC unroll 4
    for (size_t j = 0; j < RegistresLarges; ++j) {
        k[j] = EtapeExpansionLarge(k[j], rotation, rcon);
        e[j] = _mm512_aesenclast_epi128(e[j], k[j]);
        const uint64_t egaux = _mm512_cmpeq_epi8_mask(e[j], AAttendu);
        for (size_t l = 0; l < 4; ++l)
            trouves |= uint32_t(((egaux >> (16 * l)) & 0xffff) == 0xffff) << (4 * j + l);
    }
    // The round keys stay in registers the next call overwrites; nothing of them is stored.
    return trouves;
}

ORV_CIBLE_VAES void ChercherVaes(const uint8_t* AEntrees, size_t ANombre, const uint8_t* AClair,
                                 const uint8_t* AAttendu, uint32_t ADecalage, std::vector<uint32_t>& AIndices)
{
    const __m512i clair = QuatreFois(_mm_loadu_si128(reinterpret_cast<const __m128i*>(AClair)));
    const __m512i attendu = QuatreFois(_mm_loadu_si128(reinterpret_cast<const __m128i*>(AAttendu)));
    auto noter = [&](uint32_t ATrouves, size_t ADebut, size_t ANombreValides) {
        for (size_t j = 0; ATrouves != 0 && j < ANombreValides; ++j, ATrouves >>= 1)
            if ((ATrouves & 1) != 0)
                AIndices.push_back(ADecalage + uint32_t(ADebut + j));
    };
    size_t i = 0;
    for (; i + ClesParPasLarge <= ANombre; i += ClesParPasLarge)
        noter(SeizeClesVaes(AEntrees + i * TailleCle, clair, attendu), i, ClesParPasLarge);
    if (i < ANombre) {
        // The last few keys padded with zero keys, whose answers are not read.
        alignas(64) uint8_t reste[ClesParPasLarge * TailleCle] = {};
        std::memcpy(reste, AEntrees + i * TailleCle, (ANombre - i) * TailleCle);
        noter(SeizeClesVaes(reste, clair, attendu), i, ANombre - i);
        OPENSSL_cleanse(reste, sizeof(reste));
    }
    _mm256_zeroupper();
}

// One block under a raw key: the schedule made as the AES-NI engine makes it, then wiped.
void ChiffrerCleBrute(const uint8_t* ACle, const uint8_t* AClair, uint8_t* AChiffre)
{
    alignas(AlignementEntree) uint8_t tours[TailleClesDeTour];
    PreparerAesNi(ACle, tours);
    ChiffrerAesNi(tours, AClair, AChiffre);
    OPENSSL_cleanse(tours, sizeof(tours));
}

#endif // ORV_AES_NI

using TContexte = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

TContexte ContexteOpenSSL()
{
    TContexte contexte(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!contexte || EVP_EncryptInit_ex(contexte.get(), EVP_aes_128_ecb(), nullptr, nullptr, nullptr) != 1)
        throw ECryptoErreur(DerniereErreurCrypto());
    EVP_CIPHER_CTX_set_padding(contexte.get(), 0);
    return contexte;
}

void ChiffrerOpenSSL(EVP_CIPHER_CTX* AContexte, const uint8_t* ACle, const uint8_t* AClair, uint8_t* AChiffre)
{
    int n = 0;
    if (EVP_EncryptInit_ex(AContexte, nullptr, nullptr, ACle, nullptr) != 1 ||
        EVP_EncryptUpdate(AContexte, AChiffre, &n, AClair, int(TailleBloc)) != 1 || n != int(TailleBloc))
        throw ECryptoErreur(DerniereErreurCrypto());
}

} // namespace

bool AesNiDisponible()
{
#if ORV_AES_NI
    static const bool disponible = DemanderAesNi();
    return disponible;
#else
    return false;
#endif
}

bool VaesDisponible()
{
#if ORV_AES_NI
    static const bool disponible = DemanderVaes();
    return disponible;
#else
    return false;
#endif
}

TypeMoteurAes MoteurParDefaut()
{
    return VaesDisponible()    ? TypeMoteurAes::maVaes
           : AesNiDisponible() ? TypeMoteurAes::maAesNi
                               : TypeMoteurAes::maOpenSSL;
}

TypeMoteurAes MoteurPossible(TypeMoteurAes AMoteur)
{
    if (AMoteur == TypeMoteurAes::maVaes && !VaesDisponible())
        AMoteur = TypeMoteurAes::maAesNi;
    return AMoteur == TypeMoteurAes::maAesNi && !AesNiDisponible() ? TypeMoteurAes::maOpenSSL : AMoteur;
}

size_t TailleEntree(TypeMoteurAes AMoteur)
{
    return MoteurPossible(AMoteur) == TypeMoteurAes::maAesNi ? TailleClesDeTour : TailleCle;
}

void Preparer(TypeMoteurAes AMoteur, const uint8_t* ACle, uint8_t* AEntree)
{
#if ORV_AES_NI
    if (MoteurPossible(AMoteur) == TypeMoteurAes::maAesNi) {
        PreparerAesNi(ACle, AEntree);
        return;
    }
#endif
    std::memcpy(AEntree, ACle, TailleCle);
}

void Chiffrer(TypeMoteurAes AMoteur, const uint8_t* AEntree, const uint8_t* AClair, uint8_t* AChiffre)
{
#if ORV_AES_NI
    if (MoteurPossible(AMoteur) == TypeMoteurAes::maVaes) {
        ChiffrerCleBrute(AEntree, AClair, AChiffre);
        return;
    }
    if (MoteurPossible(AMoteur) == TypeMoteurAes::maAesNi) {
        ChiffrerAesNi(AEntree, AClair, AChiffre);
        return;
    }
#endif
    const TContexte contexte = ContexteOpenSSL();
    ChiffrerOpenSSL(contexte.get(), AEntree, AClair, AChiffre);
}

void Chercher(TypeMoteurAes AMoteur, const uint8_t* AEntrees, size_t ANombre, const uint8_t* AClair,
              const uint8_t* AAttendu, uint32_t ADecalage, std::vector<uint32_t>& AIndices)
{
#if ORV_AES_NI
    if (MoteurPossible(AMoteur) == TypeMoteurAes::maVaes) {
        ChercherVaes(AEntrees, ANombre, AClair, AAttendu, ADecalage, AIndices);
        return;
    }
    if (MoteurPossible(AMoteur) == TypeMoteurAes::maAesNi) {
        ChercherAesNi(AEntrees, ANombre, AClair, AAttendu, ADecalage, AIndices);
        return;
    }
#endif
    // Keying a context is most of the cost here: the schedule is made again for every key.
    const TContexte contexte = ContexteOpenSSL();
    uint8_t chiffre[TailleBloc];
    for (size_t i = 0; i < ANombre; ++i) {
        ChiffrerOpenSSL(contexte.get(), AEntrees + i * TailleCle, AClair, chiffre);
        if (CRYPTO_memcmp(chiffre, AAttendu, TailleBloc) == 0)
            AIndices.push_back(ADecalage + uint32_t(i));
    }
}

} // namespace orv::aes_cles
