#pragma once
// An AES-128 key as the ciphered records and frames were made with it: besides its bytes it
// keeps a cipher mode, an initialisation vector and one feedback register shared by both
// directions.
//
// - A non-final call carries on from the register and leaves the last chaining value in it,
//   so that ciphering A then B equals ciphering A followed by B in one call. Its size must be
//   a multiple of 16; no padding is added or removed.
// - A final call also carries on from the register, adds (or checks and removes) the standard
//   block padding of 1 to 16 bytes, then starts the register again from the vector, whether
//   it succeeded or not: two messages ciphered with final calls are independent.
// - Setting the vector starts the register again from it. Reading the vector answers the one
//   that was set, never the register.

#include "platform/crypto/Crypto.h"

#include <array>

namespace orv {

class TCleAES128
{
public:
    static constexpr size_t TailleBloc = 16;
    using TypeOctets = std::array<uint8_t, 16>;

    // A key of these bytes, in chaining mode, with a zero vector.
    TCleAES128(TypeFournisseurCrypto AFournisseur, const TypeOctets& ACle);
    // A key of 16 bytes drawn from the provider's generator.
    static std::unique_ptr<TCleAES128> Generer(TypeFournisseurCrypto AFournisseur);
    ~TCleAES128();
    TCleAES128(const TCleAES128&) = delete;
    TCleAES128& operator=(const TCleAES128&) = delete;

    const TypeOctets& Cle() const { return FCle; }
    TypeModeChiffrement Mode() const { return FMode; }
    // Raises ECryptoErreur for a mode that the provider does not offer.
    void DefinirMode(TypeModeChiffrement AMode);
    const TypeOctets& VecteurInitialisation() const { return FVecteur; }
    void DefinirVecteurInitialisation(const TypeOctets& AVecteur);

    // Ciphers the ATaille bytes of ADonnees in place; a final call pads them, for which
    // ACapacite (the size of ADonnees) must leave room. Answers the ciphered size.
    size_t Chiffrer(uint8_t* ADonnees, size_t ATaille, size_t ACapacite, bool AFinal);
    // Deciphers the ATaille bytes of ADonnees in place; a final call checks and removes the
    // padding. Answers the clear size. A bad size or padding raises ECryptoErreur.
    size_t Dechiffrer(uint8_t* ADonnees, size_t ATaille, bool AFinal);

private:
    void PreparerContextes();
    // Runs the blocks through the mode from the register and keeps the new chaining value.
    void Transformer(uint8_t* ADonnees, size_t ATaille, bool AChiffrer);
    // A non-final call: whole blocks only, no padding.
    size_t TransformerPartie(uint8_t* ADonnees, size_t ATaille, bool AChiffrer);
    void RedemarrerRegistre() { FRegistre = FVecteur; }

    TypeFournisseurCrypto FFournisseur;
    TypeOctets FCle{};
    TypeModeChiffrement FMode = TypeModeChiffrement::mcCBC;
    TypeOctets FVecteur{};
    TypeOctets FRegistre{};
    EVP_CIPHER_CTX* FChiffrement = nullptr;
    EVP_CIPHER_CTX* FDechiffrement = nullptr;
    // In chaining mode, the value each context chains from after its last blocks, once known:
    // the register is then applied to the first block by hand instead of starting the context
    // again from it (a context's start costs more than a small frame's blocks).
    struct TypeChaineContexte
    {
        TypeOctets Valeur{};
        bool Connue = false;
    };
    TypeChaineContexte FChaineChiffrement;
    TypeChaineContexte FChaineDechiffrement;
};

} // namespace orv
