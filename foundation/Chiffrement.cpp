/*
 * Puts GUID-shaped keys and vectors, passed in and out as 16 bytes, over one AES-128 key object,
 * and reports failed operations as EExceptionChiffrement. The constructors end with a key made
 * under the shared provider and its mode already set. That key holds the mode, the vector and the
 * chaining, so calls on one instance depend on the ones before. The array and text overloads size
 * the output and end in the pointer versions. Whole-message calls pass true to the key to close
 * the message, the "PaddingMaison" ones pass false to leave the chain open.
 */
#include "foundation/Chiffrement.h"

#include "foundation/CryptographieMS.h"
#include "foundation/Hachage.h"
#include "platform/crypto/CleAES128.h"

#include <cstring>

namespace orv {

namespace {
TCleAES128::TypeOctets VersOctets(const TGUID& AGuid)
{
    return GUIDVersOctets(AGuid);
}

TGUID DepuisOctets(const TCleAES128::TypeOctets& AOctets)
{
    return GUIDDepuisOctets(AOctets.data());
}

// Runs a call of the key, turning the library's failure into the cipher's exception.
template <class F>
auto Appeler(F&& AAppel) -> decltype(AAppel())
{
    try {
        return AAppel();
    } catch (const ECryptoErreur& e) {
        // The library's code travels on into the message; the size checks below raise with 0
        // instead, having no library error to show.
        throw EExceptionChiffrement(e.Code);
    }
}

std::unique_ptr<TCleAES128> CreerCle(const TGUID& ACle, TypeModeChiffrement AMode)
{
    TypeFournisseurCrypto fournisseur = TSingletonCryptographieMS::GetContexte();
    return Appeler([&] {
        auto cle = std::make_unique<TCleAES128>(fournisseur, VersOctets(ACle));
        // The mode is set before the key is handed out; if this raises, the unique_ptr frees the
        // half-prepared key.
        cle->DefinirMode(AMode);
        return cle;
    });
}
} // namespace

EExceptionChiffrement::EExceptionChiffrement(uint32_t ACode)
    : Exception(ACode != 0 ? MessageEchecCrypto(Chiffrement_RS_EchecChiffrement_DS(), ACode)
                           : Chiffrement_RS_EchecChiffrement())
{}

TChiffreurAES128::TChiffreurAES128(const TGUID& ACle, TypeModeChiffrement AMode) : FCle(CreerCle(ACle, AMode)) {}

// The digest is 16 bytes, exactly an AES-128 key, so a phrase of any length fits and the same
// phrase gives the same key again.
TChiffreurAES128::TChiffreurAES128(const QString& ACle, TypeModeChiffrement AMode)
    : FCle(CreerCle(CalculerEmpreinteMd5Chaine(ACle), AMode))
{}

TChiffreurAES128::TChiffreurAES128(TypeModeChiffrement AMode)
{
    TypeFournisseurCrypto fournisseur = TSingletonCryptographieMS::GetContexte();
    FCle = Appeler([&] {
        // The key exists only in this object: a caller that must decipher elsewhere or later reads
        // it with GetCle.
        auto cle = TCleAES128::Generer(fournisseur);
        cle->DefinirMode(AMode);
        return cle;
    });
}

// Defined here because the header only declares TCleAES128, and unique_ptr needs the complete type
// to delete it.
TChiffreurAES128::~TChiffreurAES128() = default;

TGUID TChiffreurAES128::GenererVecteurInitialisation()
{
    TypeFournisseurCrypto fournisseur = TSingletonCryptographieMS::GetContexte();
    TCleAES128::TypeOctets vecteur;
    // Vectors travel in clear: they come out of a reserve drawn in bulk, not one draw each.
    Appeler([&] { fournisseur->AleatoireEnReserve(vecteur.data(), vecteur.size()); });
    return DepuisOctets(vecteur);
}

TGUID TChiffreurAES128::GetCle() const
{
    return DepuisOctets(FCle->Cle());
}

TypeModeChiffrement TChiffreurAES128::GetMode() const
{
    return FCle->Mode();
}

TGUID TChiffreurAES128::GetVecteurInitialisation() const
{
    return DepuisOctets(FCle->VecteurInitialisation());
}

void TChiffreurAES128::SetVecteurInitialisation(const TGUID& AVecteur)
{
    FCle->DefinirVecteurInitialisation(VersOctets(AVecteur));
}

int TChiffreurAES128::TailleAvecPadding(int ATailleSansPadding)
{
    // Setting the four low bits and adding 1 gives 0 -> 16, 15 -> 16, 16 -> 32: at least one byte
    // is left for the padding.
    return int((uint32_t(ATailleSansPadding) | 15u) + 1u);
}

int TChiffreurAES128::TailleAvecPaddingMaison(int ATailleSansPadding)
{
    // Rounds up but leaves exact multiples alone: 0 -> 0, 16 -> 16, 17 -> 32.
    return int((uint32_t(ATailleSansPadding) + 15u) & ~15u);
}

void TChiffreurAES128::Chiffrer(const void* AAChiffrer, int ATailleAChiffrer, void* AChiffre, int ATailleChiffre)
{
    // A negative size would wrap to a matching "padded" size: refuse it with the mismatches.
    if (ATailleAChiffrer < 0 || ATailleChiffre <= 0 || ATailleChiffre != TailleAvecPadding(ATailleAChiffrer))
        throw EExceptionChiffrement(0);
    auto* sortie = static_cast<uint8_t*>(AChiffre);
    // The key works in place, so the clear bytes go to the output first; memmove allows the two
    // buffers to overlap, and an empty message may come with a null source.
    if (ATailleAChiffrer > 0)
        std::memmove(sortie, AAChiffrer, size_t(ATailleAChiffrer));
    size_t taille =
        Appeler([&] { return FCle->Chiffrer(sortie, size_t(ATailleAChiffrer), size_t(ATailleChiffre), true); });
    if (taille != size_t(ATailleChiffre))
        throw EExceptionChiffrement(0);
}

void TChiffreurAES128::Chiffrer(const void* AAChiffrer, int ATailleAChiffrer, QByteArray& AChiffre)
{
    if (ATailleAChiffrer < 0)
        throw EExceptionChiffrement(0);
    // Resized to the exact padded size, which the pointer version insists on.
    AChiffre.resize(TailleAvecPadding(ATailleAChiffrer));
    Chiffrer(AAChiffrer, ATailleAChiffrer, AChiffre.data(), int(AChiffre.size()));
}

void TChiffreurAES128::Chiffrer(const QByteArray& AAChiffrer, QByteArray& AChiffre)
{
    // The source is held apart first: AChiffre may be the same array.
    QByteArray source = AAChiffrer;
    // The second reference makes the resize of AChiffre detach it, so these clear bytes stay where
    // they are while the output is written.
    Chiffrer(source.constData(), int(source.size()), AChiffre);
}

void TChiffreurAES128::Chiffrer(const QString& AAChiffrer, QByteArray& AChiffre)
{
    Chiffrer(AAChiffrer.toUtf8(), AChiffre);
}

bool TChiffreurAES128::TryDechiffrer(const void* ADechiffrer, void* ADechiffre, int ATailleBuffers,
                                     int& ATailleDechiffre)
{
    if (ATailleBuffers < 0)
        return false;
    auto* sortie = static_cast<uint8_t*>(ADechiffre);
    // Deciphered where it lies when the caller asks it: a frame's block is not copied again.
    if (ATailleBuffers > 0 && sortie != ADechiffrer)
        std::memmove(sortie, ADechiffrer, size_t(ATailleBuffers));
    try {
        // Written only on success: after a false answer ATailleDechiffre keeps its old value,
        // while the output has already been overwritten.
        ATailleDechiffre = int(FCle->Dechiffrer(sortie, size_t(ATailleBuffers), true));
        return true;
    } catch (const ECryptoErreur&) {
        return false;
    }
}

void TChiffreurAES128::Dechiffrer(const void* ADechiffrer, int ATailleBuffers, QByteArray& ADechiffre)
{
    if (ATailleBuffers < 0)
        throw EExceptionChiffrement(0);
    // The padding makes the clear text shorter than the ciphered one, so this room is enough until
    // the real size is known.
    ADechiffre.resize(ATailleBuffers);
    int taille = 0;
    if (!TryDechiffrer(ADechiffrer, ADechiffre.data(), ATailleBuffers, taille))
        throw EExceptionChiffrement(0);
    ADechiffre.resize(taille);
}

void TChiffreurAES128::Dechiffrer(const QByteArray& ADechiffrer, QByteArray& ADechiffre)
{
    // The source is copied first: ADechiffre may be the same array.
    QByteArray source = ADechiffrer;
    Dechiffrer(source.constData(), int(source.size()), ADechiffre);
}

void TChiffreurAES128::ChiffrerPaddingMaison(void* ADonnees, int ATailleDonnees)
{
    // Without padding the key can only take whole blocks; 0 passes, 20 is refused.
    if (ATailleDonnees < 0 || ATailleDonnees % 16 != 0)
        throw EExceptionChiffrement(0);
    // Data size and room are equal since no padding is added; false keeps the chaining for the
    // next part, so parts must be given in message order.
    size_t taille = Appeler([&] {
        return FCle->Chiffrer(static_cast<uint8_t*>(ADonnees), size_t(ATailleDonnees), size_t(ATailleDonnees), false);
    });
    if (taille != size_t(ATailleDonnees))
        throw EExceptionChiffrement(0);
}

void TChiffreurAES128::DechiffrerPaddingMaison(void* ADonnees, int ATailleDonnees)
{
    if (ATailleDonnees < 0 || ATailleDonnees % 16 != 0)
        throw EExceptionChiffrement(0);
    // Parts must come back in the order they were ciphered, as each block is chained to the
    // previous call's.
    size_t taille =
        Appeler([&] { return FCle->Dechiffrer(static_cast<uint8_t*>(ADonnees), size_t(ATailleDonnees), false); });
    if (taille != size_t(ATailleDonnees))
        throw EExceptionChiffrement(0);
}

} // namespace orv
