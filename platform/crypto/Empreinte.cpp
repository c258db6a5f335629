#include "platform/crypto/Empreinte.h"

#include <openssl/evp.h>

#include <algorithm>

namespace orv {

THachageCrypto::THachageCrypto(TypeFournisseurCrypto AFournisseur, TypeAlgorithmeHachage AAlgorithme)
    : FFournisseur(std::move(AFournisseur))
{
    FAlgorithme = FFournisseur->Hachage(AAlgorithme);
    FContexte = EVP_MD_CTX_new();
    if (FContexte == nullptr)
        throw ECryptoErreur(DerniereErreurCrypto());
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
    static_assert(TailleMaximum == EVP_MAX_MD_SIZE);
    unsigned int taille = 0;
    VerifierAppelCrypto(EVP_DigestFinal_ex(FContexte, AValeur, &taille));
    return int(taille);
}

} // namespace orv
