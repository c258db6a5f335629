#pragma once
// AES-128 ciphering of the database records and client/server frames. The mode and the
// initialisation vector belong to the key: callers set the mode at creation and the vector
// before each message.
//
// Chiffrer, TryDechiffrer and Dechiffrer treat their data as one whole message: the standard
// block padding is added or removed, and the next message starts again from the vector.
// ChiffrerPaddingMaison and DechiffrerPaddingMaison treat theirs as a part of a longer
// message: the caller pads to a multiple of 16 bytes, and the chaining carries on into the
// next call, so two calls give what one call over both parts would.

#include "platform/com/Guid.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(Chiffrement_RS_EchecChiffrement_DS, u"Échec de l'opération de chiffrement (0x%0:.8x) : %1:s")
ORV_RESOURCESTRING(Chiffrement_RS_EchecChiffrement, u"Échec de l'opération de chiffrement")

class TCleAES128;

class EExceptionChiffrement : public Exception
{
public:
    // ACode: the failed call's error code, or 0 for a wrong size or refused data.
    explicit EExceptionChiffrement(uint32_t ACode);
};

class TChiffreurAES128 : public TObject
{
public:
    TChiffreurAES128(const TGUID& ACle, TypeModeChiffrement AMode);
    // The key is the MD5 of the UTF-8 bytes of the pass phrase ACle.
    TChiffreurAES128(const QString& ACle, TypeModeChiffrement AMode);
    // A random key.
    explicit TChiffreurAES128(TypeModeChiffrement AMode);
    ~TChiffreurAES128() override;
    TChiffreurAES128(const TChiffreurAES128&) = delete;
    TChiffreurAES128& operator=(const TChiffreurAES128&) = delete;

    // 16 random bytes.
    static TGUID GenererVecteurInitialisation();

    TGUID GetCle() const;
    TypeModeChiffrement GetMode() const;
    TGUID GetVecteurInitialisation() const;
    void SetVecteurInitialisation(const TGUID& AVecteur);

    // The ciphered size of a whole message: the next multiple of 16 strictly above.
    static int TailleAvecPadding(int ATailleSansPadding);
    // The size a caller pads a part to: the next multiple of 16, or itself.
    static int TailleAvecPaddingMaison(int ATailleSansPadding);

    // ATailleChiffre must be TailleAvecPadding(ATailleAChiffrer); AChiffre holds that many bytes.
    void Chiffrer(const void* AAChiffrer, int ATailleAChiffrer, void* AChiffre, int ATailleChiffre);
    void Chiffrer(const void* AAChiffrer, int ATailleAChiffrer, QByteArray& AChiffre);
    void Chiffrer(const QByteArray& AAChiffrer, QByteArray& AChiffre);
    // The UTF-8 bytes of the text.
    void Chiffrer(const QString& AAChiffrer, QByteArray& AChiffre);

    // Deciphers the ATailleBuffers bytes of ADechiffrer into ADechiffre (as large) and gives
    // the clear size; false, without raising, when the data does not decipher (another key,
    // a damaged message).
    bool TryDechiffrer(const void* ADechiffrer, void* ADechiffre, int ATailleBuffers, int& ATailleDechiffre);
    // The same into an array cut to the clear size; raises EExceptionChiffrement where
    // TryDechiffrer answers false.
    void Dechiffrer(const void* ADechiffrer, int ATailleBuffers, QByteArray& ADechiffre);
    void Dechiffrer(const QByteArray& ADechiffrer, QByteArray& ADechiffre);

    // In place; ATailleDonnees must be a multiple of 16.
    void ChiffrerPaddingMaison(void* ADonnees, int ATailleDonnees);
    void DechiffrerPaddingMaison(void* ADonnees, int ATailleDonnees);

private:
    std::unique_ptr<TCleAES128> FCle;
};

} // namespace orv
