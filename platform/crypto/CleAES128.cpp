#include "platform/crypto/CleAES128.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace orv {

namespace {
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
}

void TCleAES128::PreparerContextes()
{
    const EVP_CIPHER* algorithme = FFournisseur->AES128(FMode);
    VerifierAppelCrypto(EVP_CipherInit_ex2(FChiffrement, algorithme, FCle.data(), nullptr, 1, nullptr));
    VerifierAppelCrypto(EVP_CipherInit_ex2(FDechiffrement, algorithme, FCle.data(), nullptr, 0, nullptr));
    // Padding is ours: the library's would hold back a block between non-final calls.
    EVP_CIPHER_CTX_set_padding(FChiffrement, 0);
    EVP_CIPHER_CTX_set_padding(FDechiffrement, 0);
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
    RedemarrerRegistre();
}

void TCleAES128::Transformer(uint8_t* ADonnees, size_t ATaille, bool AChiffrer)
{
    if (ATaille == 0)
        return;
    EVP_CIPHER_CTX* contexte = AChiffrer ? FChiffrement : FDechiffrement;
    bool chaine = FMode != TypeModeChiffrement::mcECB;
    if (chaine)
        VerifierAppelCrypto(EVP_CipherInit_ex2(contexte, nullptr, nullptr, FRegistre.data(), -1, nullptr));
    while (ATaille > 0) {
        int morceau = int(std::min<size_t>(ATaille, size_t(INT_MAX) & ~(TailleBloc - 1)));
        int sortie = 0;
        VerifierAppelCrypto(EVP_CipherUpdate(contexte, ADonnees, &sortie, ADonnees, morceau));
        if (sortie != morceau)
            RefuserDonnees(EVP_R_INVALID_LENGTH);
        ADonnees += morceau;
        ATaille -= size_t(morceau);
    }
    if (chaine)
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
    TRedemarrageRegistre redemarrage(FRegistre, FVecteur);
    size_t remplissage = TailleBloc - ATaille % TailleBloc;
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
    if (ATaille == 0 || ATaille % TailleBloc != 0)
        RefuserDonnees(EVP_R_DATA_NOT_MULTIPLE_OF_BLOCK_LENGTH);
    Transformer(ADonnees, ATaille, false);
    size_t remplissage = ADonnees[ATaille - 1];
    if (remplissage == 0 || remplissage > TailleBloc)
        RefuserDonnees(EVP_R_BAD_DECRYPT);
    for (size_t i = 2; i <= remplissage; ++i)
        if (ADonnees[ATaille - i] != remplissage)
            RefuserDonnees(EVP_R_BAD_DECRYPT);
    return ATaille - remplissage;
}

} // namespace orv
