/*
 * Gives the digests and ciphers their algorithms and random bytes through OpenSSL, and turns its
 * failures into exceptions. Charger builds a shared object that owns the library context, the
 * provider and the fetched algorithms; Hachage and AES128 lend pointers that stay valid while that
 * object lives. A failed call goes through VerifierAppelCrypto or VerifierPointeur, which take the
 * code from the thread's error queue and raise ECryptoErreur. Small random requests are cut from a
 * per-thread reserve, redrawn when it runs short or after a fork.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace orv {

ECryptoErreur::ECryptoErreur(uint32_t ACode) : Exception(TexteErreurCrypto(ACode)), Code(ACode) {}

QString TexteErreurCrypto(uint32_t ACode)
{
    if (ACode == 0)
        return Crypto_RS_ErreurNonPrecisee();
    // The texts are loaded with the library's first use, which may not have happened yet.
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    if (const char* raison = ERR_reason_error_string(ACode))
        return QString::fromUtf8(raison);
    char tampon[256];
    ERR_error_string_n(ACode, tampon, sizeof(tampon));
    return QString::fromUtf8(tampon);
}

uint32_t DerniereErreurCrypto()
{
    // The last error is the one closest to the failed call; what the library queued before
    // it only explains it.
    auto code = uint32_t(ERR_peek_last_error());
    // Without this, a later failure that queues nothing would be reported with this one's code.
    ERR_clear_error();
    return code;
}

void VerifierAppelCrypto(int AResultat)
{
    // Some library calls answer a negative value for an error, so testing for 0 alone would let
    // those through.
    if (AResultat <= 0)
        throw ECryptoErreur(DerniereErreurCrypto());
}

namespace {
template <class T>
T* VerifierPointeur(T* APointeur)
{
    if (APointeur == nullptr)
        throw ECryptoErreur(DerniereErreurCrypto());
    return APointeur;
}
} // namespace

std::shared_ptr<const TFournisseurCrypto> TFournisseurCrypto::Charger(const char* ANom)
{
    // Owned from the start: if a later step raises, the destructor frees what was already
    // obtained, the other pointers being still null.
    std::shared_ptr<TFournisseurCrypto> f(new TFournisseurCrypto());
    f->FContexte = VerifierPointeur(OSSL_LIB_CTX_new());
    f->FFournisseur = VerifierPointeur(OSSL_PROVIDER_load(f->FContexte, ANom));
    f->FMd5 = VerifierPointeur(EVP_MD_fetch(f->FContexte, "MD5", nullptr));
    f->FSha1 = VerifierPointeur(EVP_MD_fetch(f->FContexte, "SHA1", nullptr));
    f->FSha256 = VerifierPointeur(EVP_MD_fetch(f->FContexte, "SHA2-256", nullptr));
    f->FAesCbc = VerifierPointeur(EVP_CIPHER_fetch(f->FContexte, "AES-128-CBC", nullptr));
    f->FAesEcb = VerifierPointeur(EVP_CIPHER_fetch(f->FContexte, "AES-128-ECB", nullptr));
    f->FAesCfb8 = VerifierPointeur(EVP_CIPHER_fetch(f->FContexte, "AES-128-CFB8", nullptr));
    return f;
}

TFournisseurCrypto::~TFournisseurCrypto()
{
    // Reverse order of Charger: the algorithms go before the provider that implements them, and
    // the context last.
    EVP_CIPHER_free(FAesCfb8);
    EVP_CIPHER_free(FAesEcb);
    EVP_CIPHER_free(FAesCbc);
    EVP_MD_free(FSha256);
    EVP_MD_free(FSha1);
    EVP_MD_free(FMd5);
    if (FFournisseur)
        OSSL_PROVIDER_unload(FFournisseur);
    OSSL_LIB_CTX_free(FContexte);
}

const EVP_MD* TFournisseurCrypto::Hachage(TypeAlgorithmeHachage AAlgorithme) const
{
    switch (AAlgorithme) {
    case TypeAlgorithmeHachage::ahMd5: return FMd5;
    case TypeAlgorithmeHachage::ahSha1: return FSha1;
    case TypeAlgorithmeHachage::ahSha256: return FSha256;
    }
    // Reached by a number cast to the enum that names none of the cases; the code is packed in the
    // library's form so that the message comes from its texts.
    throw ECryptoErreur(uint32_t(ERR_PACK(ERR_LIB_EVP, 0, EVP_R_UNSUPPORTED_ALGORITHM)));
}

const EVP_CIPHER* TFournisseurCrypto::AES128(TypeModeChiffrement AMode) const
{
    switch (AMode) {
    case TypeModeChiffrement::mcCBC: return FAesCbc;
    case TypeModeChiffrement::mcECB: return FAesEcb;
    case TypeModeChiffrement::mcCFB: return FAesCfb8;
    }
    throw ECryptoErreur(uint32_t(ERR_PACK(ERR_LIB_EVP, 0, EVP_R_UNSUPPORTED_CIPHER)));
}

void TFournisseurCrypto::Aleatoire(void* ATampon, size_t ATaille) const
{
    if (ATaille > 0)
        VerifierAppelCrypto(RAND_bytes_ex(FContexte, static_cast<unsigned char*>(ATampon), ATaille, 0));
}

namespace {

// Bumped in a forked child: a reserve drawn before the fork is the parent's too, so the child
// would send the parent's vectors again.
std::atomic<uint32_t> GGenerationProcessus{0};

void SurFourche()
{
    GGenerationProcessus.fetch_add(1, std::memory_order_relaxed);
}

struct TReserveAleatoire
{
    std::array<uint8_t, TFournisseurCrypto::TailleReserveAleatoire> Octets{};
    // Starting at the end means empty, so a thread's first request draws.
    size_t Position = TFournisseurCrypto::TailleReserveAleatoire;
    uint32_t Generation = 0;

    TReserveAleatoire() = default;
    TReserveAleatoire(const TReserveAleatoire&) = delete;
    TReserveAleatoire& operator=(const TReserveAleatoire&) = delete;
    ~TReserveAleatoire() { OPENSSL_cleanse(Octets.data(), Octets.size()); }
};

} // namespace

void TFournisseurCrypto::AleatoireEnReserve(void* ATampon, size_t ATaille) const
{
    if (ATaille == 0)
        return;
    if (ATaille > TailleReserveAleatoire) {
        Aleatoire(ATampon, ATaille);
        return;
    }
    // Registered before the first reserve is filled; a child inherits the handler, so its own
    // children are covered too.
    static std::once_flag inscription;
    std::call_once(inscription, [] { pthread_atfork(nullptr, nullptr, &SurFourche); });
    thread_local TReserveAleatoire reserve;
    const uint32_t generation = GGenerationProcessus.load(std::memory_order_relaxed);
    // One draw serves 256 requests of 16 bytes; at position 4090, the 6 bytes left are too few for
    // 16 and a new draw replaces them.
    if (reserve.Generation != generation || reserve.Octets.size() - reserve.Position < ATaille) {
        // The bytes left are dropped rather than kept: a request is served from one draw.
        Aleatoire(reserve.Octets.data(), reserve.Octets.size());
        reserve.Position = 0;
        reserve.Generation = generation;
    }
    uint8_t* source = reserve.Octets.data() + reserve.Position;
    std::memcpy(ATampon, source, ATaille);
    OPENSSL_cleanse(source, ATaille);
    reserve.Position += ATaille;
}

} // namespace orv
