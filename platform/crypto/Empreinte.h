#pragma once
// One running digest on the provider: data is added in as many pieces as wanted, then the
// value is read once.

#include "platform/crypto/Crypto.h"

namespace orv {

class THachageCrypto
{
public:
    // The largest digest the provider offers, in bytes.
    static constexpr int TailleMaximum = 64;

    THachageCrypto(TypeFournisseurCrypto AFournisseur, TypeAlgorithmeHachage AAlgorithme);
    ~THachageCrypto();
    THachageCrypto(const THachageCrypto&) = delete;
    THachageCrypto& operator=(const THachageCrypto&) = delete;

    void Ajouter(const void* AData, size_t ATaille);
    // Ends the digest, writes it into AValeur and answers its size in bytes.
    int Terminer(uint8_t (&AValeur)[TailleMaximum]);
    // Starts a new digest of the same algorithm on the same context, whatever the last one
    // did: cheaper than a new object where many small digests follow one another.
    void Recommencer();

private:
    TypeFournisseurCrypto FFournisseur;
    const EVP_MD* FAlgorithme = nullptr;
    EVP_MD_CTX* FContexte = nullptr;
};

// The MD5 of one block in one call, without a provider's context: each ciphered frame takes one
// each way, and a context's start costs more than the digest of a small frame.
constexpr int TailleEmpreinteMd5 = 16;
void EmpreinteMd5Directe(const void* AData, size_t ATaille, uint8_t (&AValeur)[TailleEmpreinteMd5]);

} // namespace orv
