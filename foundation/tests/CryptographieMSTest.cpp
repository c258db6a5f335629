#include "foundation/CryptographieMS.h"
#include "foundation/Chiffrement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace orv {

namespace {
bool EstInscrite()
{
    auto classes = TClasseFinalisable::ClassesInscrites();
    return std::any_of(classes.begin(), classes.end(), [](const TypeClasseFinalisable& c) {
        return std::string_view(c.Nom) == TSingletonCryptographieMS::NomClasse;
    });
}
} // namespace

TEST(CryptographieMS, AcquiredOnFirstUseReleasedByFinalisationAndAcquiredAgain)
{
    TSingletonCryptographieMS::Finaliser();
    TClasseFinalisable::FinaliserClasses();
    EXPECT_FALSE(TSingletonCryptographieMS::EstInitialise());

    TypeFournisseurCrypto contexte = TSingletonCryptographieMS::GetContexte();
    ASSERT_TRUE(contexte);
    EXPECT_TRUE(EstInscrite());
    EXPECT_EQ(TSingletonCryptographieMS::GetContexte(), contexte);

    // A cipher made before the release keeps working: it holds the provider it was made on.
    TChiffreurAES128 chiffreur(QStringLiteral("clé"), TypeModeChiffrement::mcCBC);
    TClasseFinalisable::FinaliserClasses();
    EXPECT_FALSE(TSingletonCryptographieMS::EstInitialise());
    QByteArray chiffre, clair;
    chiffreur.Chiffrer(QByteArray("données"), chiffre);
    chiffreur.Dechiffrer(chiffre, clair);
    EXPECT_EQ(clair, QByteArray("données"));

    EXPECT_NE(TSingletonCryptographieMS::GetContexte(), nullptr);
    EXPECT_TRUE(EstInscrite());
}

TEST(CryptographieMS, FailedCallMessageCarriesTheCodeInEightHexadecimalDigits)
{
    EXPECT_EQ(MessageEchecCrypto(QStringLiteral("Échec (0x%0:.8x) : %1:s"), 0x03000064),
              QStringLiteral("Échec (0x03000064) : bad decrypt"));
    EXPECT_EQ(MessageEchecCrypto(QStringLiteral("[0x%0:.8x] : %1:s"), 0),
              QStringLiteral("[0x00000000] : Erreur non précisée de la bibliothèque cryptographique"));
}

} // namespace orv
