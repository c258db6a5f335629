#include "platform/crypto/AesClesMultiples.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

using Bloc = std::array<uint8_t, 16>;

Bloc DeHexa(const char* AHexa)
{
    Bloc b{};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(std::stoi(std::string(AHexa + 2 * i, 2), nullptr, 16));
    return b;
}

// The reference: OpenSSL's AES-128 on one block, keyed for that block alone.
Bloc ChiffreOpenSSL(const Bloc& ACle, const Bloc& AClair)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    Bloc sortie{};
    int n = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, ACle.data(), nullptr), 1);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), sortie.data(), &n, AClair.data(), 16), 1);
    return sortie;
}

// Prepared keys, aligned as the engines want them.
struct TEntrees
{
    TEntrees(TypeMoteurAes AMoteur, size_t ANombre)
        : Moteur(AMoteur), Taille(aes_cles::TailleEntree(AMoteur)), Octets(ANombre * Taille + 16)
    {}
    uint8_t* Entree(size_t A)
    {
        auto base = reinterpret_cast<uintptr_t>(Octets.data());
        base = (base + 15) & ~uintptr_t(15);
        return reinterpret_cast<uint8_t*>(base) + A * Taille;
    }
    TypeMoteurAes Moteur;
    size_t Taille;
    std::vector<uint8_t> Octets;
};

// Every engine this processor can run: OpenSSL always, AES-NI and VAES where cpuid offers them.
std::vector<TypeMoteurAes> Moteurs()
{
    std::vector<TypeMoteurAes> moteurs{TypeMoteurAes::maOpenSSL};
    if (aes_cles::AesNiDisponible())
        moteurs.push_back(TypeMoteurAes::maAesNi);
    if (aes_cles::VaesDisponible())
        moteurs.push_back(TypeMoteurAes::maVaes);
    return moteurs;
}

Bloc BlocAleatoire(std::mt19937& AAlea)
{
    Bloc b{};
    for (auto& o : b)
        o = uint8_t(AAlea());
    return b;
}

TEST(AesClesMultiples, EnginesCipherTheStandardVectorsAndRandomKeysAsOpenSSLDoes)
{
    struct Vecteur
    {
        const char* Cle;
        const char* Clair;
        const char* Chiffre;
    };
    // FIPS-197 appendix C.1 and the example of appendix B.
    const Vecteur vecteurs[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    };
    std::mt19937 alea(54);
    for (const TypeMoteurAes moteur : Moteurs()) {
        SCOPED_TRACE(int(moteur));
        TEntrees entrees(moteur, 1);
        for (const Vecteur& v : vecteurs) {
            const Bloc cle = DeHexa(v.Cle);
            aes_cles::Preparer(moteur, cle.data(), entrees.Entree(0));
            Bloc chiffre{};
            aes_cles::Chiffrer(moteur, entrees.Entree(0), DeHexa(v.Clair).data(), chiffre.data());
            EXPECT_EQ(chiffre, DeHexa(v.Chiffre)) << v.Cle;
        }
        for (int i = 0; i < 500; ++i) {
            Bloc cle{}, clair{};
            for (auto& o : cle)
                o = uint8_t(alea());
            for (auto& o : clair)
                o = uint8_t(alea());
            aes_cles::Preparer(moteur, cle.data(), entrees.Entree(0));
            Bloc chiffre{};
            aes_cles::Chiffrer(moteur, entrees.Entree(0), clair.data(), chiffre.data());
            ASSERT_EQ(chiffre, ChiffreOpenSSL(cle, clair)) << i;
        }
    }
}

TEST(AesClesMultiples, RoundKeysAreTheStandardExpansion)
{
    if (!aes_cles::AesNiDisponible()) {
        GTEST_SKIP() << "no AES-NI on this processor";
    }
    // FIPS-197 appendix A.1: the first and the last round key.
    TEntrees entrees(TypeMoteurAes::maAesNi, 1);
    aes_cles::Preparer(TypeMoteurAes::maAesNi, DeHexa("2b7e151628aed2a6abf7158809cf4f3c").data(), entrees.Entree(0));
    Bloc premiere{}, derniere{};
    std::memcpy(premiere.data(), entrees.Entree(0), 16);
    std::memcpy(derniere.data(), entrees.Entree(0) + 160, 16);
    EXPECT_EQ(premiere, DeHexa("2b7e151628aed2a6abf7158809cf4f3c"));
    EXPECT_EQ(derniere, DeHexa("d014f9a8c9ee2589e13f0cc8b6630ca6"));
}

TEST(AesClesMultiples, SearchFindsEveryMatchingKeyInOrderWhateverItsPlaceInTheInterleaving)
{
    std::mt19937 alea(2054);
    const Bloc clair = DeHexa("00112233445566778899aabbccddeeff");
    const Bloc bonne = DeHexa("000102030405060708090a0b0c0d0e0f");
    const Bloc attendu = ChiffreOpenSSL(bonne, clair);
    // 37 keys: four groups of eight (two of sixteen) and a tail; the right key first, inside a
    // group, at a group's last place, and in the tail.
    const std::vector<size_t> places{0, 10, 15, 33, 36};
    for (const TypeMoteurAes moteur : Moteurs()) {
        SCOPED_TRACE(int(moteur));
        TEntrees entrees(moteur, 37);
        for (size_t i = 0; i < 37; ++i) {
            Bloc cle{};
            for (auto& o : cle)
                o = uint8_t(alea());
            if (std::find(places.begin(), places.end(), i) != places.end())
                cle = bonne;
            aes_cles::Preparer(moteur, cle.data(), entrees.Entree(i));
        }
        std::vector<uint32_t> indices;
        aes_cles::Chercher(moteur, entrees.Entree(0), 37, clair.data(), attendu.data(), 0, indices);
        EXPECT_EQ(indices, (std::vector<uint32_t>{0, 10, 15, 33, 36}));
        // A slice starting further in gives its indices offset, after what the list held.
        aes_cles::Chercher(moteur, entrees.Entree(10), 6, clair.data(), attendu.data(), 10, indices);
        EXPECT_EQ(indices, (std::vector<uint32_t>{0, 10, 15, 33, 36, 10, 15}));
        // Another block: nobody.
        indices.clear();
        const Bloc autre = DeHexa("ffeeddccbbaa99887766554433221100");
        aes_cles::Chercher(moteur, entrees.Entree(0), 37, autre.data(), attendu.data(), 0, indices);
        EXPECT_TRUE(indices.empty());
    }
}

// The search's own schedule (the wide engine makes it at every search, in every lane of its
// registers) against OpenSSL's on random keys: each key's cipher finds that key alone.
TEST(AesClesMultiples, SearchUnderRandomKeysFindsEachKeyAloneAsOpenSSLCiphersIt)
{
    std::mt19937 alea(5454);
    constexpr size_t Nombre = 61;
    for (const TypeMoteurAes moteur : Moteurs()) {
        SCOPED_TRACE(int(moteur));
        for (int tirage = 0; tirage < 8; ++tirage) {
            TEntrees entrees(moteur, Nombre);
            std::vector<Bloc> cles;
            for (size_t i = 0; i < Nombre; ++i) {
                cles.push_back(BlocAleatoire(alea));
                aes_cles::Preparer(moteur, cles.back().data(), entrees.Entree(i));
            }
            const Bloc clair = BlocAleatoire(alea);
            for (size_t i = 0; i < Nombre; ++i) {
                const Bloc attendu = ChiffreOpenSSL(cles[i], clair);
                std::vector<uint32_t> indices;
                aes_cles::Chercher(moteur, entrees.Entree(0), Nombre, clair.data(), attendu.data(), 0, indices);
                ASSERT_EQ(indices, std::vector<uint32_t>{uint32_t(i)}) << tirage;
            }
        }
    }
}

TEST(AesClesMultiples, AskingForAnEngineGivesWhatTheProcessorCanRun)
{
    EXPECT_EQ(aes_cles::MoteurPossible(TypeMoteurAes::maOpenSSL), TypeMoteurAes::maOpenSSL);
    EXPECT_EQ(aes_cles::MoteurPossible(TypeMoteurAes::maAesNi),
              aes_cles::AesNiDisponible() ? TypeMoteurAes::maAesNi : TypeMoteurAes::maOpenSSL);
    // VAES is only ever offered beside AES-NI, so its fallback is the narrow engine first.
    EXPECT_EQ(aes_cles::MoteurPossible(TypeMoteurAes::maVaes),
              aes_cles::VaesDisponible() ? TypeMoteurAes::maVaes : aes_cles::MoteurPossible(TypeMoteurAes::maAesNi));
    EXPECT_EQ(aes_cles::MoteurParDefaut(), aes_cles::MoteurPossible(TypeMoteurAes::maVaes));
    EXPECT_EQ(aes_cles::TailleEntree(TypeMoteurAes::maVaes),
              aes_cles::VaesDisponible() ? 16u : aes_cles::TailleEntree(TypeMoteurAes::maAesNi));
    EXPECT_EQ(aes_cles::TailleEntree(TypeMoteurAes::maOpenSSL), 16u);
    EXPECT_EQ(aes_cles::TailleEntree(aes_cles::MoteurParDefaut()) % aes_cles::AlignementEntree, 0u);
}

} // namespace
} // namespace orv
