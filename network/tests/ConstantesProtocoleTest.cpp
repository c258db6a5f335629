/*
 * Pins values that both ends of a connection must share: the number under which a socket error
 * travels, the control characters that divide a key text, and the moment a data format makes
 * itself a new cipher. The cases are independent of one another. The cipher is judged by its
 * effect: a block it produces must open with a cipher built directly from the same key text.
 */
#include "network/ConstantesProtocole.h"
#include "network/ChiffrementClientServeur.h"
#include "network/OrdresReseau.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace orv {

TEST(ConstantesProtocole, SocketErrorsTakeTheCodesPeersKnow)
{
    // EPIPE and ECONNABORTED both become 10053, so the code cannot be turned back into a single
    // errno. EACCES has no translation and comes out unchanged.
    const std::pair<int, int> cas[] = {
        {EAGAIN, 10035},       {EWOULDBLOCK, 10035},  {EADDRINUSE, 10048}, {ENETUNREACH, 10051},
        {ECONNABORTED, 10053}, {EPIPE, 10053},        {ECONNRESET, 10054}, {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065}, {EACCES, EACCES},
    };
    for (auto [erreur, code] : cas) {
        EXPECT_EQ(CodeWSADepuisErrno(erreur), code) << erreur;
    }
}

TEST(ConstantesProtocole, KeyTextCharactersAreDistinctControlCharacters)
{
    const char16_t caracteres[] = {MarqueurCleTexte, SeparateurLogins, SeparateurLoginMotDePasse, SeparateurPaires};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LT(caracteres[i], u' ');
        for (size_t j = i + 1; j < 4; ++j) {
            EXPECT_NE(caracteres[i], caracteres[j]);
        }
    }
}

TEST(FormatFluxDonnees, TheCipherIsKeptWhileTheKeyStaysAndRemadeWhenItChanges)
{
    TypeFormatFluxDonnees format;
    format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
    format.Cle = QStringLiteral("premiere");
    // The address stands for identity: the second call must return the same object, not an equal
    // one.
    TChiffreurClientServeur* premier = &format.Chiffreur();
    EXPECT_EQ(&format.Chiffreur(), premier);

    format.Cle = QStringLiteral("seconde");
    TChiffreurClientServeur seconde(QStringLiteral("seconde"));
    const QByteArray bloc = format.Chiffreur().Chiffrer("abc", 3);
    char clair[3] = {};
    EXPECT_TRUE(seconde.TryDechiffrer(bloc.constData(), int(bloc.size()), clair, 3));
    EXPECT_EQ(QByteArray(clair, 3), "abc");

    // The record changed in place (its length alone) is another key; a damaged one makes no
    // cipher, however often it is asked, and the last good one is not used for it.
    format.Cle.FLongueur = 6;
    TChiffreurClientServeur second(QStringLiteral("second"));
    const QByteArray autre = format.Chiffreur().Chiffrer("xyz", 3);
    EXPECT_TRUE(second.TryDechiffrer(autre.constData(), int(autre.size()), clair, 3));
    EXPECT_EQ(QByteArray(clair, 3), "xyz");
    // One above the capacity is a length no valid record has. The second turn checks that the
    // failed key was not remembered as the current one.
    format.Cle.FLongueur = TypeChaineCourte60::Capacite + 1;
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(format.Chiffreur(), Exception) << i;
    }
}

} // namespace orv
