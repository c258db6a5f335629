#pragma once
// The cryptographic service under the digests and ciphers: one provider of the library,
// loaded in a library context of its own with its algorithms fetched once, and the random
// generator. Every failing call raises ECryptoErreur with the library's packed error code,
// which stands where a system error code would.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <openssl/types.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(Crypto_RS_ErreurNonPrecisee, u"Erreur non précisée de la bibliothèque cryptographique")

// Digest algorithms, numbered as the stored settings and traces know them.
enum class TypeAlgorithmeHachage : uint32_t { ahMd5 = 0x8003, ahSha1 = 0x8004, ahSha256 = 0x800C };

// Block chaining modes of a key, numbered as callers pass them (1: chaining, the mode of the
// database files and of the client/server frames). The feedback of mcCFB is 8 bits.
enum class TypeModeChiffrement : uint32_t { mcCBC = 1, mcECB = 2, mcCFB = 4 };

// A failed call of the cryptographic library; its message is TexteErreurCrypto(Code).
class ECryptoErreur : public Exception
{
public:
    explicit ECryptoErreur(uint32_t ACode);
    uint32_t Code;
};

// The library's text for an error code, as the system's text of a failed call.
QString TexteErreurCrypto(uint32_t ACode);
// The code of the call that just failed on this thread (0 when the library queued none);
// the thread's error queue is emptied.
uint32_t DerniereErreurCrypto();
// Raises ECryptoErreur(DerniereErreurCrypto()) unless AResultat is positive (the library's
// success value).
void VerifierAppelCrypto(int AResultat);

class TFournisseurCrypto
{
public:
    static constexpr const char* NomParDefaut = "default";

    // Loads the named provider and fetches every algorithm the system uses; raises
    // ECryptoErreur when either fails.
    static std::shared_ptr<const TFournisseurCrypto> Charger(const char* ANom = NomParDefaut);
    ~TFournisseurCrypto();
    TFournisseurCrypto(const TFournisseurCrypto&) = delete;
    TFournisseurCrypto& operator=(const TFournisseurCrypto&) = delete;

    const EVP_MD* Hachage(TypeAlgorithmeHachage AAlgorithme) const;
    // Raises ECryptoErreur for a mode the provider does not offer for AES-128.
    const EVP_CIPHER* AES128(TypeModeChiffrement AMode) const;
    // ATaille bytes from the provider's generator.
    void Aleatoire(void* ATampon, size_t ATaille) const;
    // ATaille bytes (at most TailleReserveAleatoire) out of a reserve of the generator's bytes
    // that each thread refills TailleReserveAleatoire bytes at a time: for initialisation
    // vectors, which travel in clear, never for keys. A reserve is never handed out twice:
    // bytes are wiped as they are taken, and a forked child draws a reserve of its own.
    void AleatoireEnReserve(void* ATampon, size_t ATaille) const;
    static constexpr size_t TailleReserveAleatoire = 4096;

private:
    TFournisseurCrypto() = default;

    OSSL_LIB_CTX* FContexte = nullptr;
    OSSL_PROVIDER* FFournisseur = nullptr;
    EVP_MD* FMd5 = nullptr;
    EVP_MD* FSha1 = nullptr;
    EVP_MD* FSha256 = nullptr;
    EVP_CIPHER* FAesCbc = nullptr;
    EVP_CIPHER* FAesEcb = nullptr;
    EVP_CIPHER* FAesCfb8 = nullptr;
};

// What a digest or key holds of the provider: it stays loaded as long as any of them lives.
using TypeFournisseurCrypto = std::shared_ptr<const TFournisseurCrypto>;

} // namespace orv
