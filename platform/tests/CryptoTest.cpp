/*
 * Exercises the crypto provider and the AES-128 key built on it, mostly at their limits: a
 * provider that cannot be loaded, modes and sizes that must be refused, and random bytes that must
 * not repeat. Keys are created from a loaded provider, and encryption and decryption work in place
 * on the caller's buffer. The last test forks to compare what parent and child draw from the same
 * reserve.
 */
#include "platform/crypto/Crypto.h"
#include "platform/crypto/CleAES128.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <set>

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
    // The refused mode must leave the previous one in place, which the next line checks.
    EXPECT_THROW(cle.DefinirMode(TypeModeChiffrement(5)), ECryptoErreur);
    EXPECT_EQ(cle.Mode(), TypeModeChiffrement::mcCBC);

    uint8_t tampon[32] = {};
    // A whole message needs room for its padding.
    EXPECT_THROW(cle.Chiffrer(tampon, 16, 16, true), ECryptoErreur);
    // Without the final flag no padding is added, so 17 bytes, one more than a block, are refused
    // although the buffer has room.
    EXPECT_THROW(cle.Chiffrer(tampon, 17, 32, false), ECryptoErreur);
    // A message that already fills a block gains a whole block of padding, so 16 bytes become 32;
    // decrypting them below gives 16 again.
    EXPECT_EQ(cle.Chiffrer(tampon, 16, 32, true), 32u);
    // A final decryption needs at least the padding block, so zero bytes cannot be a complete
    // message.
    EXPECT_THROW(cle.Dechiffrer(tampon, 0, true), ECryptoErreur);
    EXPECT_EQ(cle.Dechiffrer(tampon, 32, true), 16u);

    uint8_t aleatoire[64] = {};
    fournisseur->Aleatoire(aleatoire, sizeof(aleatoire));
    EXPECT_TRUE(std::any_of(std::begin(aleatoire), std::end(aleatoire), [](uint8_t o) { return o != 0; }));
}

// Vectors come out of a reserve drawn in bulk: never the same bytes twice, across refills, and
// a forked child draws a reserve of its own rather than repeat what its parent sends next.
TEST(Crypto, TheReserveNeverHandsTheSameBytesTwiceNorToAForkedChild)
{
    auto fournisseur = TFournisseurCrypto::Charger();
    using Bloc = std::array<uint8_t, 16>;
    std::set<Bloc> vus;
    // Three full reserves plus five blocks of 16 bytes, so the loop has to cross refills.
    const size_t nombre = 3 * TFournisseurCrypto::TailleReserveAleatoire / 16 + 5;
    for (size_t i = 0; i < nombre; ++i) {
        Bloc b{};
        fournisseur->AleatoireEnReserve(b.data(), b.size());
        EXPECT_TRUE(vus.insert(b).second) << i;
    }
    // A request larger than the reserve is served straight from the generator.
    std::vector<uint8_t> grand(TFournisseurCrypto::TailleReserveAleatoire + 1, 0);
    fournisseur->AleatoireEnReserve(grand.data(), grand.size());
    EXPECT_NE(std::count(grand.begin(), grand.end(), 0), ptrdiff_t(grand.size()));

    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    // The child leaves through _exit so that it runs neither the remaining tests nor the exit
    // handlers inherited from the parent.
    if (enfant == 0) {
        Bloc b{};
        fournisseur->AleatoireEnReserve(b.data(), b.size());
        const bool ecrit = ::write(tube[1], b.data(), b.size()) == ssize_t(b.size());
        ::_exit(ecrit ? 0 : 1);
    }
    ::close(tube[1]);
    Bloc deLEnfant{};
    // The parent has closed its own writing end, so a child that dies without writing gives an end
    // of file here instead of a wait without end.
    ASSERT_EQ(::read(tube[0], deLEnfant.data(), deLEnfant.size()), ssize_t(deLEnfant.size()));
    ::close(tube[0]);
    int statut = 0;
    ::waitpid(enfant, &statut, 0);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    // Drawn after the fork, from the reserve the child inherited a copy of: equal blocks would
    // mean the child reused it.
    Bloc suivant{};
    fournisseur->AleatoireEnReserve(suivant.data(), suivant.size());
    EXPECT_NE(deLEnfant, suivant);
    EXPECT_EQ(vus.count(deLEnfant), 0u);
}

} // namespace orv
