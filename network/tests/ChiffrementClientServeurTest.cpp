#include "network/ChiffrementClientServeur.h"

#include "foundation/Hachage.h"
#include "network/ConstantesProtocole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace orv {

namespace {

QByteArray Donnees(int ATaille)
{
    QByteArray octets(ATaille, Qt::Uninitialized);
    for (int i = 0; i < ATaille; ++i)
        octets[i] = char(i * 7 + 3);
    return octets;
}

void EcrireI32(QByteArray& ABloc, int APosition, int32_t AValeur)
{
    for (int i = 0; i < 4; ++i)
        ABloc[APosition + i] = char(uint32_t(AValeur) >> (8 * i));
}

bool Dechiffre(TChiffreurClientServeur& AChiffreur, const QByteArray& ABloc, QByteArray& AClair)
{
    const int taille = TChiffreurClientServeur::TailleApresDechiffrement(ABloc.constData(), int(ABloc.size()));
    AClair = QByteArray(taille, char(0x5A));
    return AChiffreur.TryDechiffrer(ABloc.constData(), int(ABloc.size()), AClair.data(), taille);
}

} // namespace

TEST(ChiffrementClientServeur, BlockSizes)
{
    const std::pair<int, int> cas[] = {{0, 56}, {15, 56}, {16, 72}, {122, 168}, {31, 72}, {32, 88}};
    for (auto [clair, bloc] : cas) {
        EXPECT_EQ(TChiffreurClientServeur::TailleApresChiffrement(clair), bloc) << clair;
    }
}

TEST(ChiffrementClientServeur, BlockLayoutAndRoundTrip)
{
    TChiffreurClientServeur chiffreur(QStringLiteral("cle de session"));
    for (int taille : {0, 1, 15, 16, 17, 122, 4096}) {
        const QByteArray clair = Donnees(taille);
        const QByteArray bloc = chiffreur.Chiffrer(clair.constData(), taille);
        ASSERT_EQ(bloc.size(), TChiffreurClientServeur::TailleApresChiffrement(taille));
        const auto empreinte = GUIDVersOctets(CalculerEmpreinteMd5(clair.constData(), taille));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(empreinte.data()), 16), bloc.mid(16, 16));
        int32_t total = 0, tailleClaire = 0;
        std::memcpy(&total, bloc.constData() + 32, 4);
        std::memcpy(&tailleClaire, bloc.constData() + 36, 4);
        EXPECT_EQ(total, bloc.size());
        EXPECT_EQ(tailleClaire, taille);
        // A second object keyed by the same text deciphers it: nothing but the text is shared.
        TChiffreurClientServeur autre(QStringLiteral("cle de session"));
        QByteArray lu;
        ASSERT_TRUE(Dechiffre(autre, bloc, lu));
        EXPECT_EQ(lu, clair);
    }
}

TEST(ChiffrementClientServeur, TheSameDataTwiceGivesTwoDifferentBlocks)
{
    TChiffreurClientServeur chiffreur(QStringLiteral("k"));
    const QByteArray clair = Donnees(100);
    const QByteArray a = chiffreur.Chiffrer(clair.constData(), 100);
    const QByteArray b = chiffreur.Chiffrer(clair.constData(), 100);
    EXPECT_NE(a.left(16), b.left(16));
    EXPECT_NE(a.mid(40), b.mid(40));
    QByteArray lu;
    ASSERT_TRUE(Dechiffre(chiffreur, a, lu));
    EXPECT_EQ(lu, clair);
    ASSERT_TRUE(Dechiffre(chiffreur, b, lu));
    EXPECT_EQ(lu, clair);
}

TEST(ChiffrementClientServeur, InconsistentHeadersAreRefusedBeforeDeciphering)
{
    TChiffreurClientServeur chiffreur(QStringLiteral("k"));
    const QByteArray bon = chiffreur.Chiffrer(Donnees(20).constData(), 20);
    struct Cas
    {
        const char* Nom;
        QByteArray Bloc;
    };
    std::vector<Cas> cas;
    cas.push_back({"39 bytes", bon.left(39)});
    cas.push_back({"one byte short of its size field", bon.left(bon.size() - 1)});
    QByteArray plus = bon;
    plus.append('\0');
    cas.push_back({"one byte beyond its size field", plus});
    for (int32_t clair : {-1, -16, 4, 32, 33, int32_t(0x80000000)}) {
        QByteArray b = bon;
        EcrireI32(b, 36, clair);
        cas.push_back({"clear size that does not match", b});
    }
    // A 40-byte block whose clear size pads to nothing: the size formula alone lets -16..-1
    // through.
    QByteArray vide = bon.left(40);
    EcrireI32(vide, 32, 40);
    EcrireI32(vide, 36, -1);
    cas.push_back({"negative clear size in a header-only block", vide});
    for (const Cas& c : cas) {
        EXPECT_THROW(TChiffreurClientServeur::TailleApresDechiffrement(c.Bloc.constData(), int(c.Bloc.size())),
                     EExceptionChiffrement)
            << c.Nom;
    }
    // A caller that passes another clear size is refused too.
    QByteArray sortie(40, '\0');
    EXPECT_THROW(chiffreur.TryDechiffrer(bon.constData(), int(bon.size()), sortie.data(), 21), EExceptionChiffrement);
    EXPECT_THROW(chiffreur.Chiffrer(sortie.constData(), 20, sortie.data(), 55), EExceptionChiffrement);
}

TEST(ChiffrementClientServeur, WrongKeyOrDamagedBlockNeverGivesClearData)
{
    TChiffreurClientServeur chiffreur(QStringLiteral("la bonne"));
    const QByteArray clair = Donnees(64);
    const QByteArray bloc = chiffreur.Chiffrer(clair.constData(), 64);
    struct Cas
    {
        const char* Nom;
        QByteArray Bloc;
        QString Cle;
    };
    std::vector<Cas> cas;
    cas.push_back({"another key", bloc, QStringLiteral("la mauvaise")});
    for (int position : {0, 16, 40, 60, int(bloc.size()) - 1}) {
        QByteArray b = bloc;
        b[position] = char(b[position] ^ 0x01);
        cas.push_back({"one byte flipped", b, QStringLiteral("la bonne")});
    }
    for (const Cas& c : cas) {
        TChiffreurClientServeur dechiffreur(c.Cle);
        QByteArray sortie(64, char(0x5A));
        EXPECT_FALSE(dechiffreur.TryDechiffrer(c.Bloc.constData(), int(c.Bloc.size()), sortie.data(), 64)) << c.Nom;
        EXPECT_EQ(sortie, QByteArray(64, char(0x5A))) << c.Nom;
        EXPECT_THROW(dechiffreur.Dechiffrer(c.Bloc.constData(), int(c.Bloc.size()), sortie.data(), 64),
                     EExceptionChiffrement);
    }
}

TEST(ChiffrementClientServeur, KeyTexts)
{
    const QString m{QChar(MarqueurCleTexte)};
    const QString sl{QChar(SeparateurLogins)};
    const QString slp{QChar(SeparateurLoginMotDePasse)};
    const QString sp{QChar(SeparateurPaires)};
    EXPECT_EQ(TChiffreurClientServeur::TexteCleLogins(QStringLiteral("Éric"), QString()), m + "eric" + sl + m);
    EXPECT_EQ(TChiffreurClientServeur::TexteCleLoginsMotsDePasse("a", "B", "c", "D"),
              m + "a" + slp + "B" + sp + "c" + slp + "D" + m);
    // A separator no login can hold keeps two splits of the same characters apart.
    EXPECT_NE(TChiffreurClientServeur::TexteCleLoginsMotsDePasse("a|b", "c", "", ""),
              TChiffreurClientServeur::TexteCleLoginsMotsDePasse("a", "b|c", "", ""));
}

TEST(ChiffrementClientServeur, LoginKeysFollowTheComparisonModes)
{
    TypeLoginChiffre majuscules, minuscules, vide;
    majuscules.SetEnClair(QStringLiteral("ÉTÉ"));
    minuscules.SetEnClair(QStringLiteral("été"));
    TChiffreurClientServeur a(majuscules, vide);
    TChiffreurClientServeur b(minuscules, vide);
    const QByteArray clair = Donnees(30);
    QByteArray lu;
    ASSERT_TRUE(Dechiffre(b, a.Chiffrer(clair.constData(), 30), lu));
    EXPECT_EQ(lu, clair);

    // Passwords compare exactly: another case is another key.
    TypeMotDePasseChiffre p1, p2, pv;
    p1.SetEnClair(QStringLiteral("Secret"));
    p2.SetEnClair(QStringLiteral("secret"));
    TChiffreurClientServeur c(minuscules, p1, vide, pv);
    TChiffreurClientServeur d(minuscules, p2, vide, pv);
    TChiffreurClientServeur e(majuscules, p1, vide, pv);
    const QByteArray bloc = c.Chiffrer(clair.constData(), 30);
    EXPECT_FALSE(Dechiffre(d, bloc, lu));
    // The login keeps its mode (ignoring case): the same key under another case.
    ASSERT_TRUE(Dechiffre(e, bloc, lu));
    EXPECT_EQ(lu, clair);
}

// The four-text cipher kept per user: the same stored values give the same cipher, which
// deciphers what a cipher made afresh ciphers; another password is another entry; the cache
// never holds more than its size.
TEST(ChiffrementClientServeur, TheLoginPasswordCipherIsKeptPerStoredValues)
{
    TChiffreurClientServeur::ViderCacheLoginsMotsDePasse();
    TypeLoginChiffre login, vide;
    login.SetEnClair(QStringLiteral("alice"));
    TypeMotDePasseChiffre secret, autre, pv;
    secret.SetEnClair(QStringLiteral("Secret"));
    autre.SetEnClair(QStringLiteral("Autre"));
    const auto premier = TChiffreurClientServeur::DeLoginsMotsDePasse(login, secret, vide, pv);
    const auto encore = TChiffreurClientServeur::DeLoginsMotsDePasse(login, secret, vide, pv);
    EXPECT_EQ(premier.get(), encore.get());
    const auto change = TChiffreurClientServeur::DeLoginsMotsDePasse(login, autre, vide, pv);
    EXPECT_NE(change.get(), premier.get());
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLoginsMotsDePasse(), 2u);

    TChiffreurClientServeur frais(login, secret, vide, pv);
    const QByteArray clair = Donnees(48);
    QByteArray lu;
    ASSERT_TRUE(Dechiffre(*premier, frais.Chiffrer(clair.constData(), 48), lu));
    EXPECT_EQ(lu, clair);
    EXPECT_FALSE(Dechiffre(*change, frais.Chiffrer(clair.constData(), 48), lu));

    // Past its size the least recently used entries go; one still held stays usable.
    for (size_t i = 0; i < TChiffreurClientServeur::TailleCacheLoginsMotsDePasse + 10; ++i) {
        TypeLoginChiffre l;
        l.SetEnClair(QStringLiteral("u%1").arg(i));
        TChiffreurClientServeur::DeLoginsMotsDePasse(l, secret, vide, pv);
    }
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLoginsMotsDePasse(),
              TChiffreurClientServeur::TailleCacheLoginsMotsDePasse);
    EXPECT_NE(TChiffreurClientServeur::DeLoginsMotsDePasse(login, secret, vide, pv).get(), premier.get());
    ASSERT_TRUE(Dechiffre(*premier, frais.Chiffrer(clair.constData(), 48), lu));
    TChiffreurClientServeur::ViderCacheLoginsMotsDePasse();
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLoginsMotsDePasse(), 0u);
}

// The two-login cipher the identification tries on its candidates is kept the same way, apart
// from the four-text ones: the same logins give the same cipher, which deciphers what a fresh
// one ciphers; another login, or the same one as the other half of the key, is another entry.
TEST(ChiffrementClientServeur, TheTwoLoginCipherIsKeptApartFromTheFourTextOnes)
{
    TChiffreurClientServeur::ViderCacheLoginsMotsDePasse();
    TypeLoginChiffre alice, bob, vide;
    alice.SetEnClair(QStringLiteral("alice"));
    bob.SetEnClair(QStringLiteral("bob"));
    const auto premier = TChiffreurClientServeur::DeLogins(alice, vide);
    EXPECT_EQ(TChiffreurClientServeur::DeLogins(alice, vide).get(), premier.get());
    const auto autre = TChiffreurClientServeur::DeLogins(bob, vide);
    const auto inverse = TChiffreurClientServeur::DeLogins(vide, alice);
    EXPECT_NE(autre.get(), premier.get());
    EXPECT_NE(inverse.get(), premier.get());
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLogins(), 3u);
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLoginsMotsDePasse(), 0u);

    TChiffreurClientServeur frais(alice, vide);
    const QByteArray clair = Donnees(16);
    QByteArray lu;
    ASSERT_TRUE(Dechiffre(*premier, frais.Chiffrer(clair.constData(), 16), lu));
    EXPECT_EQ(lu, clair);
    EXPECT_FALSE(Dechiffre(*autre, frais.Chiffrer(clair.constData(), 16), lu));
    EXPECT_FALSE(Dechiffre(*inverse, frais.Chiffrer(clair.constData(), 16), lu));

    for (size_t i = 0; i < TChiffreurClientServeur::TailleCacheLoginsMotsDePasse + 10; ++i) {
        TypeLoginChiffre l;
        l.SetEnClair(QStringLiteral("u%1").arg(i));
        TChiffreurClientServeur::DeLogins(l, vide);
    }
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLogins(), TChiffreurClientServeur::TailleCacheLoginsMotsDePasse);
    ASSERT_TRUE(Dechiffre(*premier, frais.Chiffrer(clair.constData(), 16), lu));
    TChiffreurClientServeur::ViderCacheLoginsMotsDePasse();
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLogins(), 0u);
}

// A full cache lets go of exactly the entry used least recently, a use being a find as much as
// a making: logins of users not seen lately pass through it one after the other, and those
// under way or coming back must stay.
TEST(ChiffrementClientServeur, AFullCacheLetsGoOfTheEntryUsedLeastRecently)
{
    TChiffreurClientServeur::ViderCacheLoginsMotsDePasse();
    const TypeLoginChiffre vide;
    // The stored values, each ciphered once: the cache knows a record by them.
    std::vector<TypeLoginChiffre> logins(TChiffreurClientServeur::TailleCacheLoginsMotsDePasse + 1);
    for (size_t i = 0; i < logins.size(); ++i)
        logins[i].SetEnClair(QStringLiteral("u%1").arg(i));
    const auto de = [&](size_t ANumero) { return TChiffreurClientServeur::DeLogins(logins[ANumero], vide).get(); };
    // Held, so that no cipher made again can take the address of one let go.
    std::vector<std::shared_ptr<TChiffreurClientServeur>> faits;
    for (size_t i = 0; i < TChiffreurClientServeur::TailleCacheLoginsMotsDePasse; ++i)
        faits.push_back(TChiffreurClientServeur::DeLogins(logins[i], vide));
    EXPECT_EQ(de(0), faits[0].get());
    const auto nouveau = TChiffreurClientServeur::DeLogins(logins.back(), vide);
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLogins(), TChiffreurClientServeur::TailleCacheLoginsMotsDePasse);
    // u1 went for the newcomer: u0 was used since. Each find below keeps its entry.
    EXPECT_EQ(de(0), faits[0].get());
    EXPECT_EQ(de(2), faits[2].get());
    EXPECT_EQ(de(logins.size() - 1), nouveau.get());
    // Made again, u1 pushes out u3, the oldest left.
    EXPECT_NE(de(1), faits[1].get());
    EXPECT_EQ(de(4), faits[4].get());
    EXPECT_NE(de(3), faits[3].get());
    EXPECT_EQ(TChiffreurClientServeur::NombreEnCacheLogins(), TChiffreurClientServeur::TailleCacheLoginsMotsDePasse);
    TChiffreurClientServeur::ViderCacheLoginsMotsDePasse();
}

} // namespace orv
