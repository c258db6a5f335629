/*
 * Computes digests, either piece by piece on a provider context or as a single MD5 call without
 * one. THachageCrypto keeps the provider for its whole life, because the algorithm it borrows
 * belongs to it. After Terminer, Recommencer must come before more data is added.
 */
#include "platform/crypto/Empreinte.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <algorithm>

namespace orv {

THachageCrypto::THachageCrypto(TypeFournisseurCrypto AFournisseur, TypeAlgorithmeHachage AAlgorithme)
    : FFournisseur(std::move(AFournisseur))
{
    FAlgorithme = FFournisseur->Hachage(AAlgorithme);
    FContexte = EVP_MD_CTX_new();
    if (FContexte == nullptr)
        throw ECryptoErreur(DerniereErreurCrypto());
    // The destructor does not run when a constructor throws, so the context is freed here.
    try {
        VerifierAppelCrypto(EVP_DigestInit_ex2(FContexte, FAlgorithme, nullptr));
    } catch (...) {
        EVP_MD_CTX_free(FContexte);
        throw;
    }
}

THachageCrypto::~THachageCrypto()
{
    EVP_MD_CTX_free(FContexte);
}

void THachageCrypto::Ajouter(const void* AData, size_t ATaille)
{
    if (ATaille > 0)
        VerifierAppelCrypto(EVP_DigestUpdate(FContexte, AData, ATaille));
}

void THachageCrypto::Recommencer()
{
    VerifierAppelCrypto(EVP_DigestInit_ex2(FContexte, FAlgorithme, nullptr));
}

int THachageCrypto::Terminer(uint8_t (&AValeur)[TailleMaximum])
{
    // The library is given no buffer size, so the array must hold its largest digest.
    static_assert(TailleMaximum == EVP_MAX_MD_SIZE);
    unsigned int taille = 0;
    VerifierAppelCrypto(EVP_DigestFinal_ex(FContexte, AValeur, &taille));
    return int(taille);
}

void EmpreinteMd5Directe(const void* AData, size_t ATaille, uint8_t (&AValeur)[TailleEmpreinteMd5])
{
    static_assert(TailleEmpreinteMd5 == MD5_DIGEST_LENGTH);
    // The block functions are marked for removal in favour of the provider's contexts, whose
    // start is what this saves; they are the same code once started.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    MD5_CTX contexte;
    MD5_Init(&contexte);
    // With no data the result is the digest of zero bytes, and AData may be null.
    if (ATaille > 0)
        MD5_Update(&contexte, AData, ATaille);
    MD5_Final(AValeur, &contexte);
#pragma GCC diagnostic pop
}

} // namespace orv
