#pragma once
// The one cryptographic provider of the process, shared by the digests and the ciphers. It
// is acquired on first use and released at program end with the other singletons; digests
// and keys made from it keep it alive until they are gone.

#include "foundation/ClasseFinalisable.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(CryptographieMS_RS_FournisseurIntrouvable_S,
                   u"Le fournisseur cryptographique \"%s\" n'a pas pu être chargé.")

class TSingletonCryptographieMS : public TClasseFinalisable
{
public:
    static constexpr const char* NomClasse = "TSingletonCryptographieMS";

    // Loads the provider unless it is held; registers the class for finalisation when it
    // does. Raises Exception (CryptographieMS_RS_FournisseurIntrouvable_S) on failure.
    static void Initialiser();
    // Initialiser, then the provider.
    static TypeFournisseurCrypto GetContexte();
    // Lets the provider go; the next use loads it again.
    static void Finaliser();
    static bool EstInitialise();
};

// A message pattern about a failed cryptographic call filled with its code (%0, 8 hexadecimal
// digits) and the library's text for it (%1).
QString MessageEchecCrypto(const QString& AMotif, uint32_t ACode);

} // namespace orv
