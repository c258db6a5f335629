/*
 * Ciphers and deciphers buffers in place with AES-128, through one context per direction that is
 * keyed once and keyed again only when the mode is set. Chiffrer and Dechiffrer deal with sizes
 * and padding, then hand whole blocks to Transformer, the one place where data passes through the
 * library. Both directions start from FRegistre and write it back, so the order of calls matters
 * even between them.
 */
#include "platform/crypto/CleAES128.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace orv {

namespace {
// Packs the reason as an error of OpenSSL's EVP library, so that a refusal decided here carries
// the same kind of code as a failure of the library.
[[noreturn]] void RefuserDonnees(int ARaison)
{
    throw ECryptoErreur(uint32_t(ERR_PACK(ERR_LIB_EVP, 0, ARaison)));
}

// Whatever happens in a final call, the next message starts again from the vector.
class TRedemarrageRegistre
{
public:
    explicit TRedemarrageRegistre(TCleAES128::TypeOctets& ARegistre, const TCleAES128::TypeOctets& AVecteur)
        : FRegistre(ARegistre), FVecteur(AVecteur)
    {}
    ~TRedemarrageRegistre() { FRegistre = FVecteur; }
    TRedemarrageRegistre(const TRedemarrageRegistre&) = delete;
    TRedemarrageRegistre& operator=(const TRedemarrageRegistre&) = delete;

private:
    TCleAES128::TypeOctets& FRegistre;
    const TCleAES128::TypeOctets& FVecteur;
};
} // namespace

TCleAES128::TCleAES128(TypeFournisseurCrypto AFournisseur, const TypeOctets& ACle)
    : FFournisseur(std::move(AFournisseur)), FCle(ACle)
{
    // A constructor that throws gets no destructor call, so the contexts and the key copy are
    // cleaned up here. Freeing a null context does nothing, which covers a failed first or second
    // allocation.
    try {
        FChiffrement = EVP_CIPHER_CTX_new();
        FDechiffrement = EVP_CIPHER_CTX_new();
        if (FChiffrement == nullptr || FDechiffrement == nullptr)
            throw ECryptoErreur(DerniereErreurCrypto());
        PreparerContextes();
    } catch (...) {
        EVP_CIPHER_CTX_free(FDechiffrement);
        EVP_CIPHER_CTX_free(FChiffrement);
        OPENSSL_cleanse(FCle.data(), FCle.size());
        throw;
    }
}

std::unique_ptr<TCleAES128> TCleAES128::Generer(TypeFournisseurCrypto AFournisseur)
{
    TypeOctets cle;
    AFournisseur->Aleatoire(cle.data(), cle.size());
    auto resultat = std::make_unique<TCleAES128>(std::move(AFournisseur), cle);
    OPENSSL_cleanse(cle.data(), cle.size());
    return resultat;
}

TCleAES128::~TCleAES128()
{
    EVP_CIPHER_CTX_free(FDechiffrement);
    EVP_CIPHER_CTX_free(FChiffrement);
    OPENSSL_cleanse(FCle.data(), FCle.size());
    OPENSSL_cleanse(FRegistre.data(), FRegistre.size());
    OPENSSL_cleanse(FChaineChiffrement.Valeur.data(), FChaineChiffrement.Valeur.size());
    OPENSSL_cleanse(FChaineDechiffrement.Valeur.data(), FChaineDechiffrement.Valeur.size());
}

void TCleAES128::PreparerContextes()
{
    const EVP_CIPHER* algorithme = FFournisseur->AES128(FMode);
    VerifierAppelCrypto(EVP_CipherInit_ex2(FChiffrement, algorithme, FCle.data(), nullptr, 1, nullptr));
    VerifierAppelCrypto(EVP_CipherInit_ex2(FDechiffrement, algorithme, FCle.data(), nullptr, 0, nullptr));
    // Padding is ours: the library's would hold back a block between non-final calls.
    EVP_CIPHER_CTX_set_padding(FChiffrement, 0);
    EVP_CIPHER_CTX_set_padding(FDechiffrement, 0);
    // Freshly keyed contexts no longer chain from the noted values, so the next Transformer must
    // load the register into them.
    FChaineChiffrement.Connue = false;
    FChaineDechiffrement.Connue = false;
}

void TCleAES128::DefinirMode(TypeModeChiffrement AMode)
{
    FFournisseur->AES128(AMode); // refuses an unknown mode before anything changes
    FMode = AMode;
    PreparerContextes();
}

void TCleAES128::DefinirVecteurInitialisation(const TypeOctets& AVecteur)
{
    FVecteur = AVecteur;
    // The contexts are left alone: Transformer makes up for the gap between the new register and
    // what they chain from.
    RedemarrerRegistre();
}

void TCleAES128::Transformer(uint8_t* ADonnees, size_t ATaille, bool AChiffrer)
{
    if (ATaille == 0)
        return;
    EVP_CIPHER_CTX* contexte = AChiffrer ? FChiffrement : FDechiffrement;
    TypeChaineContexte& chaine = AChiffrer ? FChaineChiffrement : FChaineDechiffrement;
    const bool cbc = FMode == TypeModeChiffrement::mcCBC;
    const bool chaineParContexte = FMode != TypeModeChiffrement::mcECB;
    // CBC ciphers each block xored with the one before, the first with the register. A context
    // that chains from a known value C gives the register R instead when the first clear block
    // is xored with R ^ C before it goes in, or the first deciphered block after it comes out.
    const bool aLaMain = cbc && chaine.Connue && ATaille >= TailleBloc;
    // A failure leaves the context's chaining value unknown: the next call starts it again.
    chaine.Connue = false;
    // One byte as an example: with R = 5A and C = 3C the correction is 66. A clear 01 goes in as
    // 67, the context xors it with 3C and ciphers 5B, which is 01 ^ 5A as wanted.
    TypeOctets correction{};
    TypeOctets dernierChiffre{};
    if (aLaMain)
        for (size_t i = 0; i < TailleBloc; ++i)
            correction[i] = uint8_t(FRegistre[i] ^ chaine.Valeur[i]);
    else if (chaineParContexte)
        VerifierAppelCrypto(EVP_CipherInit_ex2(contexte, nullptr, nullptr, FRegistre.data(), -1, nullptr));
    if (aLaMain && AChiffrer)
        for (size_t i = 0; i < TailleBloc; ++i)
            ADonnees[i] ^= correction[i];
    // Deciphered in place, the last ciphered block is the next chaining value: kept first.
    if (cbc && !AChiffrer && ATaille >= TailleBloc)
        std::memcpy(dernierChiffre.data(), ADonnees + ATaille - TailleBloc, TailleBloc);
    uint8_t* debut = ADonnees;
    const size_t total = ATaille;
    while (ATaille > 0) {
        // The library takes an int length. The cap is INT_MAX rounded down to a multiple of 16,
        // 2147483632, so that a cut never falls inside a block.
        int morceau = int(std::min<size_t>(ATaille, size_t(INT_MAX) & ~(TailleBloc - 1)));
        int sortie = 0;
        VerifierAppelCrypto(EVP_CipherUpdate(contexte, ADonnees, &sortie, ADonnees, morceau));
        if (sortie != morceau)
            RefuserDonnees(EVP_R_INVALID_LENGTH);
        ADonnees += morceau;
        ATaille -= size_t(morceau);
    }
    // Only the first block needs this: each later one is xored with a ciphered block that the
    // context itself has seen.
    if (aLaMain && !AChiffrer)
        for (size_t i = 0; i < TailleBloc; ++i)
            debut[i] ^= correction[i];
    // After whole CBC blocks the next chaining value is the last ciphered block, at hand without
    // asking the library. Other chaining modes read it back from the context and leave Connue
    // false, so they load the register at each call.
    if (cbc && total >= TailleBloc && total % TailleBloc == 0) {
        if (AChiffrer)
            std::memcpy(FRegistre.data(), debut + total - TailleBloc, TailleBloc);
        else
            FRegistre = dernierChiffre;
        chaine.Valeur = FRegistre;
        chaine.Connue = true;
    } else if (chaineParContexte)
        VerifierAppelCrypto(EVP_CIPHER_CTX_get_updated_iv(contexte, FRegistre.data(), FRegistre.size()));
}

size_t TCleAES128::TransformerPartie(uint8_t* ADonnees, size_t ATaille, bool AChiffrer)
{
    if (ATaille % TailleBloc != 0)
        RefuserDonnees(EVP_R_DATA_NOT_MULTIPLE_OF_BLOCK_LENGTH);
    Transformer(ADonnees, ATaille, AChiffrer);
    return ATaille;
}

size_t TCleAES128::Chiffrer(uint8_t* ADonnees, size_t ATaille, size_t ACapacite, bool AFinal)
{
    if (!AFinal)
        return TransformerPartie(ADonnees, ATaille, true);
    // Declared before the checks, so that a refused message restarts the register too.
    TRedemarrageRegistre redemarrage(FRegistre, FVecteur);
    // From 1 to 16, never 0: 20 bytes get 12 and become 32, while 32 bytes get a whole block and
    // become 48.
    size_t remplissage = TailleBloc - ATaille % TailleBloc;
    // The first test keeps the subtraction from wrapping, and no sum is formed that could
    // overflow.
    if (ACapacite < ATaille || ACapacite - ATaille < remplissage)
        RefuserDonnees(EVP_R_OUTPUT_WOULD_OVERFLOW);
    std::memset(ADonnees + ATaille, int(remplissage), remplissage);
    Transformer(ADonnees, ATaille + remplissage, true);
    return ATaille + remplissage;
}

size_t TCleAES128::Dechiffrer(uint8_t* ADonnees, size_t ATaille, bool AFinal)
{
    if (!AFinal)
        return TransformerPartie(ADonnees, ATaille, false);
    TRedemarrageRegistre redemarrage(FRegistre, FVecteur);
    // A padded message has at least one block; refusing zero also keeps the read of the last byte
    // inside the buffer.
    if (ATaille == 0 || ATaille % TailleBloc != 0)
        RefuserDonnees(EVP_R_DATA_NOT_MULTIPLE_OF_BLOCK_LENGTH);
    Transformer(ADonnees, ATaille, false);
    size_t remplissage = ADonnees[ATaille - 1];
    if (remplissage == 0 || remplissage > TailleBloc)
        RefuserDonnees(EVP_R_BAD_DECRYPT);
    // The last byte is the count itself, so the check starts at the one before it. For 32 bytes
    // ending in 0C, the 11 bytes before the last must also be 0C, and the answer is 20. A refusal
    // here comes after the buffer was deciphered in place.
    for (size_t i = 2; i <= remplissage; ++i)
        if (ADonnees[ATaille - i] != remplissage)
            RefuserDonnees(EVP_R_BAD_DECRYPT);
    return ATaille - remplissage;
}

} // namespace orv
