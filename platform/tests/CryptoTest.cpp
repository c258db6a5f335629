#include "platform/crypto/CleAES128.h"
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace orv {

TEST(Crypto, UnknownProviderRaisesWithTheLibraryCode)
{
    try {
        TFournisseurCrypto::Charger("fournisseur-inexistant");
        ADD_FAILURE() << "no exception";
    } catch (const ECryptoErreur& e) {
        EXPECT_NE(e.Code, 0u);
        EXPECT_EQ(e.Message(), TexteErreurCrypto(e.Code));
        EXPECT_FALSE(e.Message().isEmpty());
    }
}

TEST(Crypto, KeyRefusesWhatItCannotDoWithoutChangingItsState)
{
    auto fournisseur = TFournisseurCrypto::Charger();
    TCleAES128 cle(fournisseur, TCleAES128::TypeOctets{1, 2, 3});
    EXPECT_THROW(cle.DefinirMode(TypeModeChiffrement(5)), ECryptoErreur);
    EXPECT_EQ(cle.Mode(), TypeModeChiffrement::mcCBC);

    uint8_t tampon[32] = {};
    // A whole message needs room for its padding.
    EXPECT_THROW(cle.Chiffrer(tampon, 16, 16, true), ECryptoErreur);
    EXPECT_THROW(cle.Chiffrer(tampon, 17, 32, false), ECryptoErreur);
    EXPECT_EQ(cle.Chiffrer(tampon, 16, 32, true), 32u);
    EXPECT_THROW(cle.Dechiffrer(tampon, 0, true), ECryptoErreur);
    EXPECT_EQ(cle.Dechiffrer(tampon, 32, true), 16u);

    uint8_t aleatoire[64] = {};
    fournisseur->Aleatoire(aleatoire, sizeof(aleatoire));
    EXPECT_TRUE(std::any_of(std::begin(aleatoire), std::end(aleatoire), [](uint8_t o) { return o != 0; }));
}

} // namespace orv
