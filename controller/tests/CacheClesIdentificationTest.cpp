#include "controller/CacheClesIdentification.h"
#include "network/ChiffrementClientServeur.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

const uint8_t Masque[16] = {3, 9, 1, 30, 12, 5, 7, 22, 18, 0, 27, 14, 11, 2, 25, 16};

// An identification block as a client (its login, an empty one) or a server (the guest's
// login, then the user's) makes it with the exchange cipher.
QByteArray Bloc(const QString& ALogin, TypeFormeCleIdentification AForme)
{
    TypeLoginChiffre vide;
    const TypeLoginChiffre login = Login(ALogin);
    TChiffreurClientServeur chiffreur = AForme == TypeFormeCleIdentification::fciServeur
                                            ? TChiffreurClientServeur(Login(u"INV"_s), login)
                                            : TChiffreurClientServeur(login, vide);
    return chiffreur.Chiffrer(Masque, int(sizeof(Masque)));
}

// Every test runs with the engine the processor offers and with OpenSSL forced, the engine of
// processors without AES-NI.
class CacheCles : public ::testing::TestWithParam<TypeMoteurAes>
{
protected:
    CacheCles()
    {
        Cache.SetMoteur(GetParam());
        Alice = T.Utilisateur(u"alice"_s, u"Martin"_s);
        Bob = T.Utilisateur(u"Bob"_s, u"Durand"_s);
        Elodie = T.Utilisateur(u"Élodie"_s, u"Petit"_s);
    }
    std::vector<uint32_t> Candidats(const QByteArray& ABloc, TypeFormeCleIdentification AForme)
    {
        return Cache.Candidats(*T.Utilisateurs, ABloc.constData(), int(ABloc.size()), AForme);
    }

    TTablesUTI T;
    TCacheClesIdentification Cache;
    uint32_t Alice = 0, Bob = 0, Elodie = 0;
};

TEST_P(CacheCles, FindsTheUserWhoseKeyOpensTheBlockInEitherForm)
{
    using enum TypeFormeCleIdentification;
    struct Cas
    {
        QString LoginTape;
        TypeFormeCleIdentification Forme;
        TypeFormeCleIdentification FormeCherchee;
        uint32_t* Attendu;
    };
    // Logins fold to lower case without accents in the key, so what the person typed need not
    // match the stored case.
    const Cas cas[] = {
        {u"alice"_s, fciClient, fciClient, &Alice},   {u"BOB"_s, fciClient, fciClient, &Bob},
        {u"elodie"_s, fciClient, fciClient, &Elodie}, {u"Bob"_s, fciServeur, fciServeur, &Bob},
        {u"Bob"_s, fciServeur, fciClient, nullptr},   {u"Bob"_s, fciClient, fciServeur, nullptr},
        {u"carole"_s, fciClient, fciClient, nullptr},
    };
    for (const Cas& c : cas) {
        const auto trouves = Candidats(Bloc(c.LoginTape, c.Forme), c.FormeCherchee);
        if (c.Attendu == nullptr) {
            EXPECT_TRUE(trouves.empty()) << c.LoginTape.toStdString();
        } else {
            EXPECT_EQ(trouves, std::vector<uint32_t>{*c.Attendu}) << c.LoginTape.toStdString();
        }
    }
    // Not a block of 16 clear bytes: nobody.
    const QByteArray court = Bloc(u"alice"_s, fciClient).left(56);
    EXPECT_TRUE(Candidats(court, fciClient).empty());
}

TEST_P(CacheCles, SearchesDeriveNoKeyAndChangesRefreshOnlyTheirUser)
{
    using enum TypeFormeCleIdentification;
    EXPECT_EQ(Candidats(Bloc(u"alice"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    // Only the form searched is made.
    const uint64_t apresConstruction = Cache.NombreDerivations();
    EXPECT_EQ(apresConstruction, Cache.NombreUtilisateurs());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Candidats(Bloc(u"bob"_s, fciClient), fciClient), std::vector<uint32_t>{Bob});
    }
    EXPECT_EQ(Cache.NombreDerivations(), apresConstruction);

    // Alice's login changes: the change list tells the cache, which makes her keys alone again.
    TypeUtilisateur alice;
    T.Utilisateurs->GetArticle(Alice, alice);
    alice.LoginUtilisateur = Login(u"alicia"_s);
    ASSERT_TRUE(T.Utilisateurs->Modifier(Alice, alice));
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, alice.Ident, T.Utilisateurs);
    EXPECT_TRUE(Candidats(Bloc(u"alice"_s, fciClient), fciClient).empty());
    EXPECT_EQ(Candidats(Bloc(u"alicia"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    EXPECT_EQ(Cache.NombreDerivations(), apresConstruction + 1);

    // A new user and a deleted one.
    const uint32_t carole = T.Utilisateur(u"carole"_s, u"Blanc"_s);
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, T.Utilisateurs->IdentParNumero(carole),
                                   T.Utilisateurs);
    const uint32_t identBob = T.Utilisateurs->IdentParNumero(Bob);
    ASSERT_TRUE(T.Utilisateurs->Supprimer(Bob));
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, identBob, T.Utilisateurs);
    EXPECT_EQ(Candidats(Bloc(u"carole"_s, fciClient), fciClient), std::vector<uint32_t>{carole});
    EXPECT_TRUE(Candidats(Bloc(u"bob"_s, fciClient), fciClient).empty());
    EXPECT_EQ(Cache.NombreDerivations(), apresConstruction + 2);

    // The server form is made at its first search, from the records as they now are; then a
    // change makes both forms of its user.
    const size_t utilisateurs = Cache.NombreUtilisateurs();
    EXPECT_EQ(Candidats(Bloc(u"carole"_s, fciServeur), fciServeur), std::vector<uint32_t>{carole});
    EXPECT_EQ(Cache.NombreDerivations(), apresConstruction + 2 + utilisateurs);
    TypeUtilisateur c;
    T.Utilisateurs->GetArticle(carole, c);
    c.LoginUtilisateur = Login(u"caro"_s);
    ASSERT_TRUE(T.Utilisateurs->Modifier(carole, c));
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, c.Ident, T.Utilisateurs);
    EXPECT_EQ(Candidats(Bloc(u"caro"_s, fciServeur), fciServeur), std::vector<uint32_t>{carole});
    EXPECT_EQ(Candidats(Bloc(u"caro"_s, fciClient), fciClient), std::vector<uint32_t>{carole});
    EXPECT_EQ(Cache.NombreDerivations(), apresConstruction + 4 + utilisateurs);
}

// Users created one by one, a search after each (logins during an import): the keys' room
// doubles when full instead of growing by a slot, so a search does not copy every key for each
// new user.
TEST_P(CacheCles, TheKeysRoomDoublesWhenFullNotAtEveryNewUser)
{
    using enum TypeFormeCleIdentification;
    for (int i = 0; i < 1100; ++i)
        T.Utilisateur(u"u%1"_s.arg(i), u"Nom%1"_s.arg(i));
    EXPECT_EQ(Candidats(Bloc(u"alice"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    std::vector<size_t> tailles{Cache.TailleCles()};
    for (int i = 0; i < 20; ++i) {
        const uint32_t numero = T.Utilisateur(u"nouveau%1"_s.arg(i), u"Nouveau%1"_s.arg(i));
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, T.Utilisateurs->IdentParNumero(numero),
                                       T.Utilisateurs);
        EXPECT_EQ(Candidats(Bloc(u"nouveau%1"_s.arg(i), fciClient), fciClient), std::vector<uint32_t>{numero});
        if (Cache.TailleCles() != tailles.back())
            tailles.push_back(Cache.TailleCles());
    }
    // Full at the first new user, doubled then, never again for the next nineteen.
    EXPECT_LE(tailles.size(), 2u);
    EXPECT_GE(tailles.back(), 2 * tailles.front() - aes_cles::TailleEntree(Cache.Moteur()));
}

// Users created between two logins (an import under way) are refreshed at the next search by
// indexing them alone, not every user of the table, and those sharing a key with an older
// user (a login differing in case or accents) still come with it.
TEST_P(CacheCles, ARefreshIndexesItsChangesNotEveryUserAndKeepsTheTwins)
{
    using enum TypeFormeCleIdentification;
    constexpr int Anciens = 1600;
    constexpr int Nouveaux = 80;
    for (int i = 0; i < Anciens; ++i)
        T.Utilisateur(u"u%1"_s.arg(i), u"Nom%1"_s.arg(i));
    const uint32_t u5 = T.Utilisateurs->NumeroParLogin(Login(u"u5"_s));
    const uint32_t u6 = T.Utilisateurs->NumeroParLogin(Login(u"u6"_s));
    ASSERT_NE(u5, 0u);
    for (const TypeFormeCleIdentification forme : {fciClient, fciServeur}) {
        ASSERT_EQ(Candidats(Bloc(u"alice"_s, forme), forme), std::vector<uint32_t>{Alice});
    }
    // Three share a key with an older user; the login index refuses such logins, so they are
    // written in place, as in the tests above.
    const std::pair<int, QString> jumeaux[] = {{10, u"U5"_s}, {40, u"ÉLODIE"_s}, {70, u"U6"_s}};
    std::vector<uint32_t> nouveaux;
    for (int i = 0; i < Nouveaux; ++i) {
        nouveaux.push_back(T.Utilisateur(u"n%1"_s.arg(i), u"Nouveau%1"_s.arg(i)));
        for (const auto& [rang, login] : jumeaux)
            if (rang == i) {
                TArticle<TypeUtilisateur>* article = nullptr;
                ASSERT_TRUE(T.Utilisateurs->TryGetArticleXi(nouveaux.back(), article));
                article->FContenu.LoginUtilisateur = Login(login);
            }
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, T.Utilisateurs->IdentParNumero(nouveaux.back()),
                                       T.Utilisateurs);
    }
    const uint64_t avant = Cache.EntreesIndexees();
    EXPECT_EQ(Candidats(Bloc(u"n3"_s, fciClient), fciClient), std::vector<uint32_t>{nouveaux[3]});
    // Per change: its ident, its number, its key in each form; every user would be 1,600 and more.
    EXPECT_LE(Cache.EntreesIndexees() - avant, uint64_t(4 * Nouveaux));

    const std::pair<QString, std::vector<uint32_t>> cas[] = {
        {u"u5"_s, {u5, nouveaux[10]}},
        {u"Elodie"_s, {Elodie, nouveaux[40]}},
        {u"U6"_s, {u6, nouveaux[70]}},
        {u"n79"_s, {nouveaux[79]}},
        {u"u1599"_s, {T.Utilisateurs->NumeroParLogin(Login(u"u1599"_s))}},
    };
    TCacheClesIdentification neuf(GetParam());
    for (const TypeFormeCleIdentification forme : {fciClient, fciServeur})
        for (const auto& [login, attendus] : cas) {
            SCOPED_TRACE(login.toStdString());
            const QByteArray bloc = Bloc(login, forme);
            EXPECT_EQ(Candidats(bloc, forme), attendus);
            EXPECT_EQ(neuf.Candidats(*T.Utilisateurs, bloc.constData(), int(bloc.size()), forme), attendus);
        }
}

// Users made, deleted and changed in any order end where a cache made from scratch over the
// same table ends: the same candidates, in ascending number order, for every user's block.
// Slots freed by deletions are taken again by later users, so numbers and slots part ways.
TEST_P(CacheCles, ChangesInAnyOrderGiveWhatACacheMadeAfreshGives)
{
    using enum TypeFormeCleIdentification;
    std::vector<std::pair<uint32_t, QString>> vivants;
    for (int i = 0; i < 40; ++i)
        vivants.emplace_back(T.Utilisateur(QString(u"p%1"_s).arg(i), QString(u"N%1"_s).arg(i)),
                             QString(u"p%1"_s).arg(i));
    ASSERT_EQ(Candidats(Bloc(u"p3"_s, fciClient), fciClient), std::vector<uint32_t>{vivants[3].first});
    const auto notifier = [&](TypeGenreModifBU AGenre, uint32_t AIdent) {
        NotifierChangementUtilisateurs(AGenre, AIdent, T.Utilisateurs);
    };
    // Two passes: a few changes (found by reading the slots) and many (found through a map).
    for (const int lot : {3, 30}) {
        for (int i = 0; i < lot; ++i) {
            const size_t k = size_t(i * 7 + lot) % vivants.size();
            const uint32_t ident = T.Utilisateurs->IdentParNumero(vivants[k].first);
            ASSERT_TRUE(T.Utilisateurs->Supprimer(vivants[k].first));
            notifier(TypeGenreModifBU::GM_Suppression, ident);
            vivants.erase(vivants.begin() + std::ptrdiff_t(k));
            const QString login = QString(u"n%1-%2"_s).arg(lot).arg(i);
            const uint32_t numero = T.Utilisateur(login, login);
            notifier(TypeGenreModifBU::GM_Creation, T.Utilisateurs->IdentParNumero(numero));
            vivants.emplace_back(numero, login);
        }
        // A login changed: the old one finds nobody any more.
        TypeUtilisateur u;
        T.Utilisateurs->GetArticle(vivants[0].first, u);
        const QString ancien = vivants[0].second;
        vivants[0].second = QString(u"chg%1"_s).arg(lot);
        u.LoginUtilisateur = Login(vivants[0].second);
        ASSERT_TRUE(T.Utilisateurs->Modifier(vivants[0].first, u));
        notifier(TypeGenreModifBU::GM_Modification, u.Ident);
        EXPECT_TRUE(Candidats(Bloc(ancien, fciClient), fciClient).empty());

        TCacheClesIdentification neuf(GetParam());
        for (const auto& [numero, login] : vivants) {
            const QByteArray bloc = Bloc(login, fciClient);
            const auto trouves = Candidats(bloc, fciClient);
            EXPECT_EQ(trouves, neuf.Candidats(*T.Utilisateurs, bloc.constData(), int(bloc.size()), fciClient))
                << login.toStdString();
            EXPECT_TRUE(std::is_sorted(trouves.begin(), trouves.end()));
            EXPECT_NE(std::find(trouves.begin(), trouves.end(), numero), trouves.end()) << login.toStdString();
        }
        EXPECT_EQ(Cache.NombreUtilisateurs(), neuf.NombreUtilisateurs());
    }
}

// Keys made on other threads after the load serve both forms with no key made at a search,
// and the changes made before the first search are applied over them.
TEST_P(CacheCles, KeysMadeInTheBackgroundServeBothFormsAndTheChangesMadeMeanwhile)
{
    using enum TypeFormeCleIdentification;
    std::vector<std::pair<uint32_t, QString>> autres;
    for (int i = 0; i < 50; ++i)
        autres.emplace_back(T.Utilisateur(QString(u"f%1"_s).arg(i), QString(u"F%1"_s).arg(i)),
                            QString(u"f%1"_s).arg(i));
    const uint64_t prepares = 2 * uint64_t(T.Utilisateurs->ListeNumeros().Length());
    Cache.PreparerEnFond(*T.Utilisateurs);
    EXPECT_TRUE(Cache.PreparationEnAttente());

    TypeUtilisateur alice;
    T.Utilisateurs->GetArticle(Alice, alice);
    alice.LoginUtilisateur = Login(u"alicia"_s);
    ASSERT_TRUE(T.Utilisateurs->Modifier(Alice, alice));
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, alice.Ident, T.Utilisateurs);
    const uint32_t identBob = T.Utilisateurs->IdentParNumero(Bob);
    ASSERT_TRUE(T.Utilisateurs->Supprimer(Bob));
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, identBob, T.Utilisateurs);
    const uint32_t carole = T.Utilisateur(u"carole"_s, u"Blanc"_s);
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, T.Utilisateurs->IdentParNumero(carole),
                                   T.Utilisateurs);

    for (const TypeFormeCleIdentification forme : {fciServeur, fciClient}) {
        EXPECT_TRUE(Candidats(Bloc(u"alice"_s, forme), forme).empty());
        EXPECT_EQ(Candidats(Bloc(u"alicia"_s, forme), forme), std::vector<uint32_t>{Alice});
        EXPECT_TRUE(Candidats(Bloc(u"bob"_s, forme), forme).empty());
        EXPECT_EQ(Candidats(Bloc(u"carole"_s, forme), forme), std::vector<uint32_t>{carole});
        EXPECT_EQ(Candidats(Bloc(u"Élodie"_s, forme), forme), std::vector<uint32_t>{Elodie});
    }
    EXPECT_FALSE(Cache.PreparationEnAttente());
    // Both forms of every user at the load, then both forms of the two changed users.
    EXPECT_EQ(Cache.NombreDerivations(), prepares + 4);
    TCacheClesIdentification neuf(GetParam());
    for (const auto& [numero, login] : autres) {
        const QByteArray bloc = Bloc(login, fciServeur);
        EXPECT_EQ(Candidats(bloc, fciServeur),
                  neuf.Candidats(*T.Utilisateurs, bloc.constData(), int(bloc.size()), fciServeur))
            << login.toStdString();
    }
    EXPECT_EQ(Cache.NombreDerivations(), prepares + 4);

    // A preparation the engine or the table no longer fits is dropped, and one never taken
    // ends with its cache.
    Cache.PreparerEnFond(*T.Utilisateurs);
    Cache.SetMoteur(GetParam() == TypeMoteurAes::maOpenSSL ? aes_cles::MoteurParDefaut() : TypeMoteurAes::maOpenSSL);
    EXPECT_EQ(Candidats(Bloc(u"alicia"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    {
        TCacheClesIdentification abandonne(GetParam());
        abandonne.PreparerEnFond(*T.Utilisateurs);
    }
}

TEST_P(CacheCles, ThreadsFindWhatOneThreadFinds)
{
    using enum TypeFormeCleIdentification;
    std::vector<uint32_t> numeros;
    for (int i = 0; i < 60; ++i)
        numeros.push_back(T.Utilisateur(QString(u"u%1"_s).arg(i), QString(u"Nom%1"_s).arg(i)));
    Cache.SetUtilisateursMinParThread(8);
    Cache.SetNombreThreads(4);
    for (const int i : {0, 17, 31, 59}) {
        EXPECT_EQ(Candidats(Bloc(QString(u"u%1"_s).arg(i), fciClient), fciClient),
                  std::vector<uint32_t>{numeros[size_t(i)]});
    }
    EXPECT_EQ(Candidats(Bloc(u"alice"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    // The same standing threads serve the next searches, and fewer of them after a change.
    Cache.SetNombreThreads(3);
    EXPECT_EQ(Candidats(Bloc(u"u17"_s, fciClient), fciClient), std::vector<uint32_t>{numeros[17]});
    EXPECT_EQ(Candidats(Bloc(u"u59"_s, fciClient), fciClient), std::vector<uint32_t>{numeros[59]});
    // Slices that stop at the first one to find, on every thread.
    Cache.SetUtilisateursParTranche(2);
    for (const int i : {5, 44, 58}) {
        EXPECT_EQ(Candidats(Bloc(QString(u"u%1"_s).arg(i), fciClient), fciClient),
                  std::vector<uint32_t>{numeros[size_t(i)]});
    }
    EXPECT_TRUE(Candidats(Bloc(u"nobody"_s, fciClient), fciClient).empty());
    // While the standing threads are enough for every part (63 users in 3 parts, 3 standing
    // threads), the searching thread, the loop that serves the protocol, reads none itself.
    Cache.SetUtilisateursParTranche(4096);
    Cache.SetNombreThreads(4);
    Cache.SetUtilisateursMinParThread(20);
    const uint64_t avant = Cache.PartsLuesParAppelant();
    for (const int i : {1, 30, 57}) {
        EXPECT_EQ(Candidats(Bloc(QString(u"u%1"_s).arg(i), fciClient), fciClient),
                  std::vector<uint32_t>{numeros[size_t(i)]});
    }
    EXPECT_TRUE(Candidats(Bloc(u"nobody"_s, fciClient), fciClient).empty());
    EXPECT_EQ(Cache.PartsLuesParAppelant(), avant);
}

// Logins that differ only by case or accents make one key. The users table refuses such a
// pair, but the cache does not count on it (a base written elsewhere may hold one): the
// stored login is written in place here, behind the table's index, and put back before the
// table goes. A search that stops at the first slice holding one of them, or finds one among
// the recent users, still brings every user of that key, and a change that makes or breaks
// such a pair is followed.
TEST_P(CacheCles, UsersSharingAKeyComeTogetherWhereverTheSearchStops)
{
    using enum TypeFormeCleIdentification;
    for (int i = 0; i < 20; ++i)
        T.Utilisateur(QString(u"r%1"_s).arg(i), QString(u"R%1"_s).arg(i));
    const uint32_t zoe = T.Utilisateur(u"zoe"_s, u"Roux"_s);
    for (int i = 20; i < 40; ++i)
        T.Utilisateur(QString(u"r%1"_s).arg(i), QString(u"R%1"_s).arg(i));
    const uint32_t jumeau = T.Utilisateur(u"zoa"_s, u"Noir"_s);
    const uint32_t r5 = T.Utilisateurs->NumeroParLogin(Login(u"r5"_s));
    ASSERT_NE(r5, 0u);
    const auto ecrireEnPlace = [&](uint32_t ANumero, const QString& ALogin) {
        TArticle<TypeUtilisateur>* article = nullptr;
        ASSERT_TRUE(T.Utilisateurs->TryGetArticleXi(ANumero, article));
        article->FContenu.LoginUtilisateur = Login(ALogin);
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, article->FContenu.Ident, T.Utilisateurs);
    };
    ecrireEnPlace(jumeau, u"Zoé"_s);
    for (const size_t tranche : {size_t(1), size_t(3), TCacheClesIdentification::UtilisateursParTrancheDefaut}) {
        SCOPED_TRACE(tranche);
        TCacheClesIdentification cache(GetParam());
        cache.SetUtilisateursParTranche(tranche);
        const auto candidats = [&](const QString& ATape, TypeFormeCleIdentification AForme) {
            const QByteArray bloc = Bloc(ATape, AForme);
            return cache.Candidats(*T.Utilisateurs, bloc.constData(), int(bloc.size()), AForme);
        };
        // Twice each: the scan, then the recent users.
        for (const TypeFormeCleIdentification forme : {fciClient, fciServeur})
            for (int fois = 0; fois < 2; ++fois) {
                EXPECT_EQ(candidats(u"ZOE"_s, forme), (std::vector<uint32_t>{zoe, jumeau}));
                EXPECT_EQ(candidats(u"r33"_s, forme).size(), 1u);
                EXPECT_TRUE(candidats(u"nobody"_s, forme).empty());
            }
    }
    Cache.SetUtilisateursParTranche(1);
    EXPECT_EQ(Candidats(Bloc(u"zoe"_s, fciClient), fciClient), (std::vector<uint32_t>{zoe, jumeau}));
    // The pair broken: each alone.
    ecrireEnPlace(jumeau, u"zoa"_s);
    EXPECT_EQ(Candidats(Bloc(u"zoe"_s, fciClient), fciClient), std::vector<uint32_t>{zoe});
    EXPECT_EQ(Candidats(Bloc(u"zoa"_s, fciClient), fciClient), std::vector<uint32_t>{jumeau});
    // Another user makes a pair again, found from the recent one.
    ecrireEnPlace(r5, u"ZOÉ"_s);
    EXPECT_EQ(Candidats(Bloc(u"zoe"_s, fciClient), fciClient), (std::vector<uint32_t>{r5, zoe}));
    ecrireEnPlace(r5, u"r5"_s);
    EXPECT_EQ(Candidats(Bloc(u"zoe"_s, fciClient), fciClient), std::vector<uint32_t>{zoe});
}

// The twins of keys made in the background are found with them, in both forms, before any
// search: the first search of a pair brings both.
TEST_P(CacheCles, KeysMadeInTheBackgroundKnowTheirTwins)
{
    using enum TypeFormeCleIdentification;
    for (int i = 0; i < 30; ++i)
        T.Utilisateur(QString(u"t%1"_s).arg(i), QString(u"T%1"_s).arg(i));
    const uint32_t zoe = T.Utilisateur(u"zoe"_s, u"Roux"_s);
    const uint32_t jumeau = T.Utilisateur(u"zoa"_s, u"Noir"_s);
    TArticle<TypeUtilisateur>* article = nullptr;
    ASSERT_TRUE(T.Utilisateurs->TryGetArticleXi(jumeau, article));
    // Written in place behind the index, which would refuse it, and put back before the end.
    article->FContenu.LoginUtilisateur = Login(u"Zoé"_s);
    for (const TypeFormeCleIdentification forme : {fciClient, fciServeur}) {
        SCOPED_TRACE(int(forme));
        TCacheClesIdentification cache(GetParam());
        cache.SetUtilisateursParTranche(1);
        cache.PreparerEnFond(*T.Utilisateurs);
        const QByteArray bloc = Bloc(u"ZOE"_s, forme);
        EXPECT_EQ(cache.Candidats(*T.Utilisateurs, bloc.constData(), int(bloc.size()), forme),
                  (std::vector<uint32_t>{zoe, jumeau}));
        EXPECT_FALSE(cache.PreparationEnAttente());
    }
    article->FContenu.LoginUtilisateur = Login(u"zoa"_s);
}

// A recent user's slot, freed and taken by someone else, finds the one who holds it now.
TEST_P(CacheCles, ARecentSlotTakenByAnotherUserFindsTheUserItHoldsNow)
{
    using enum TypeFormeCleIdentification;
    Cache.SetUtilisateursParTranche(1);
    ASSERT_EQ(Candidats(Bloc(u"bob"_s, fciClient), fciClient), std::vector<uint32_t>{Bob});
    const uint32_t identBob = T.Utilisateurs->IdentParNumero(Bob);
    ASSERT_TRUE(T.Utilisateurs->Supprimer(Bob));
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, identBob, T.Utilisateurs);
    const uint32_t dora = T.Utilisateur(u"dora"_s, u"Vert"_s);
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, T.Utilisateurs->IdentParNumero(dora), T.Utilisateurs);
    EXPECT_TRUE(Candidats(Bloc(u"bob"_s, fciClient), fciClient).empty());
    EXPECT_EQ(Candidats(Bloc(u"dora"_s, fciClient), fciClient), std::vector<uint32_t>{dora});
    EXPECT_EQ(Candidats(Bloc(u"alice"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    // A full pass finds nothing and changes nothing.
    Cache.BalayerEntier();
    EXPECT_EQ(Candidats(Bloc(u"dora"_s, fciClient), fciClient), std::vector<uint32_t>{dora});
}

// The recent slots are read a few dozen at a time: a user in any of their lots, the last and
// shorter one included, is found alone, and so is one the recent slots do not hold.
TEST_P(CacheCles, RecentUsersInEveryLotAreFoundAlone)
{
    using enum TypeFormeCleIdentification;
    std::vector<std::pair<QString, uint32_t>> recents;
    for (int i = 0; i < 150; ++i) {
        const QString login = u"recent%1"_s.arg(i);
        recents.emplace_back(login, T.Utilisateur(login, u"Nom%1"_s.arg(i)));
    }
    Cache.SetUtilisateursParTranche(1);
    for (const auto& [login, numero] : recents) {
        ASSERT_EQ(Candidats(Bloc(login, fciClient), fciClient), std::vector<uint32_t>{numero}) << login.toStdString();
    }
    for (const size_t i : {size_t(149), size_t(128), size_t(64), size_t(63), size_t(0)}) {
        EXPECT_EQ(Candidats(Bloc(recents[i].first, fciClient), fciClient), std::vector<uint32_t>{recents[i].second})
            << i;
    }
    EXPECT_EQ(Candidats(Bloc(u"alice"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    EXPECT_TRUE(Candidats(Bloc(u"personne"_s, fciClient), fciClient).empty());
}

// The search split as the server runs it over a large base, the recent slots read where the
// order comes and the rest on another thread, shared out on standing threads in small slices,
// finds for every block what one thread reading every key in one pass finds: the user, a pair
// sharing a key, both forms, nobody; the first time (the recent slots hold nobody, the rest is
// scanned) and the second (found among the recent slots, nothing handed on).
TEST_P(CacheCles, RecentSlotsReadApartThenTheRestFindWhatOneSequentialPassFinds)
{
    using enum TypeFormeCleIdentification;
    for (int i = 0; i < 70; ++i)
        T.Utilisateur(u"s%1"_s.arg(i), u"S%1"_s.arg(i));
    const uint32_t jumeau = T.Utilisateur(u"zoa"_s, u"Noir"_s);
    const uint32_t zoe = T.Utilisateur(u"zoe"_s, u"Roux"_s);
    // A pair sharing a key, written behind the table's index as a base written elsewhere may.
    TArticle<TypeUtilisateur>* article = nullptr;
    ASSERT_TRUE(T.Utilisateurs->TryGetArticleXi(jumeau, article));
    article->FContenu.LoginUtilisateur = Login(u"ZOÉ"_s);
    const auto remettre = qScopeGuard([&] { article->FContenu.LoginUtilisateur = Login(u"zoa"_s); });

    Cache.SetNombreThreads(4);
    Cache.SetUtilisateursMinParThread(8);
    Cache.SetUtilisateursParTranche(3);
    struct Cas
    {
        QString Tape;
        TypeFormeCleIdentification Forme;
        std::vector<uint32_t> Attendu;
    };
    const Cas cas[] = {
        {u"s0"_s, fciClient, {T.Utilisateurs->NumeroParLogin(Login(u"s0"_s))}},
        {u"S69"_s, fciClient, {T.Utilisateurs->NumeroParLogin(Login(u"s69"_s))}},
        {u"s35"_s, fciServeur, {T.Utilisateurs->NumeroParLogin(Login(u"s35"_s))}},
        {u"zoe"_s, fciClient, {jumeau, zoe}},
        {u"Zoé"_s, fciServeur, {jumeau, zoe}},
        {u"elodie"_s, fciClient, {Elodie}},
        {u"personne"_s, fciClient, {}},
        {u"personne"_s, fciServeur, {}},
    };
    // The users found so far: their slots are the recent ones, for either form.
    std::set<uint32_t> vus;
    for (const int fois : {0, 1})
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.Tape.toStdString() + (c.Forme == fciClient ? " client " : " server ") +
                         std::to_string(fois));
            const QByteArray bloc = Bloc(c.Tape, c.Forme);
            TCacheClesIdentification sequentiel(GetParam());
            sequentiel.SetNombreThreads(1);
            const std::vector<uint32_t> attendu =
                sequentiel.Candidats(*T.Utilisateurs, bloc.constData(), int(bloc.size()), c.Forme);
            ASSERT_EQ(attendu, c.Attendu);

            TCacheClesIdentification::TypeBalayage balayage =
                Cache.Preparer(*T.Utilisateurs, bloc.constData(), int(bloc.size()), c.Forme);
            const std::vector<uint32_t> recents = Cache.BalayerRecents(balayage);
            // Found among the recent slots only once found before, in either form.
            EXPECT_EQ(recents.empty(), attendu.empty() || !vus.contains(attendu.front()));
            EXPECT_EQ(balayage.RecentsLus, recents.empty());
            std::vector<uint32_t> trouves = recents;
            if (trouves.empty()) {
                std::vector<uint32_t> ailleurs;
                std::thread([&] { ailleurs = Cache.Balayer(balayage); }).join();
                trouves = ailleurs;
            }
            EXPECT_EQ(trouves, attendu);
            vus.insert(attendu.begin(), attendu.end());
        }
    EXPECT_EQ(vus.size(), 6u);
}

// A cache kept current through the change lists answers, after every kind of change the base
// makes, what a cache made from scratch over the same table answers: the same users, for every
// login as typed (its case and accents aside), in both forms, old logins included. Pairs of
// users sharing a key (written behind the table's index, as a base written elsewhere may hold)
// are made and broken along the way, so that the twins each refresh keeps are checked too.
TEST_P(CacheCles, ARefreshedCacheFindsWhatAFullRebuildFindsAfterEveryKindOfChange)
{
    using enum TypeFormeCleIdentification;
    for (int i = 0; i < 60; ++i)
        T.Utilisateur(u"v%1"_s.arg(i), u"V%1"_s.arg(i));
    // Every login ever given, so that the old ones are looked for too.
    std::set<QString> logins{u"alice"_s, u"Bob"_s, u"Élodie"_s};
    for (int i = 0; i < 60; ++i)
        logins.insert(u"v%1"_s.arg(i));
    const auto numero = [&](const QString& ALogin) { return T.Utilisateurs->NumeroParLogin(Login(ALogin)); };
    const auto notifier = [&](TypeGenreModifBU AGenre, uint32_t ANumero) {
        NotifierChangementUtilisateurs(AGenre, T.Utilisateurs->IdentParNumero(ANumero), T.Utilisateurs);
    };
    const auto changer = [&](uint32_t ANumero, const std::function<void(TypeUtilisateur&)>& AChanger) {
        TypeUtilisateur u;
        T.Utilisateurs->GetArticle(ANumero, u);
        AChanger(u);
        ASSERT_TRUE(T.Utilisateurs->Modifier(ANumero, u));
        notifier(TypeGenreModifBU::GM_Modification, ANumero);
    };
    // A login the table's index would refuse, written in place; put back before the table goes.
    std::vector<std::pair<TArticle<TypeUtilisateur>*, QString>> enPlace;
    const auto ecrireEnPlace = [&](uint32_t ANumero, const QString& ALogin, const QString& AOriginal) {
        TArticle<TypeUtilisateur>* article = nullptr;
        ASSERT_TRUE(T.Utilisateurs->TryGetArticleXi(ANumero, article));
        article->FContenu.LoginUtilisateur = Login(ALogin);
        enPlace.emplace_back(article, AOriginal);
        logins.insert(ALogin);
        notifier(TypeGenreModifBU::GM_Modification, ANumero);
    };
    const auto remettre = qScopeGuard([&] {
        for (auto& [article, login] : enPlace)
            article->FContenu.LoginUtilisateur = Login(login);
    });
    const auto supprimer = [&](uint32_t ANumero) {
        const uint32_t ident = T.Utilisateurs->IdentParNumero(ANumero);
        ASSERT_TRUE(T.Utilisateurs->Supprimer(ANumero));
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, ident, T.Utilisateurs);
    };
    const auto creer = [&](const QString& ALogin) {
        const uint32_t n = T.Utilisateur(ALogin, ALogin.toUpper());
        notifier(TypeGenreModifBU::GM_Creation, n);
        logins.insert(ALogin);
        return n;
    };
    uint32_t zoe = 0;
    struct Etape
    {
        const char* Nom;
        std::function<void()> Faire;
    };
    const Etape etapes[] = {
        {"creation", [&] { zoe = creer(u"zoe"_s); }},
        {"creation sharing a key", [&] { ecrireEnPlace(creer(u"zoa"_s), u"ZOÉ"_s, u"zoa"_s); }},
        {"rename", [&] { changer(numero(u"v3"_s), [](TypeUtilisateur& u) { u.Nom = u"Renommé"_s; }); }},
        {"rename of one of a pair", [&] { changer(zoe, [](TypeUtilisateur& u) { u.Prenom = u"Zoé"_s; }); }},
        {"password change",
         [&] { changer(numero(u"v4"_s), [](TypeUtilisateur& u) { u.MotDePasse.SetEnClair(u"autre"_s); }); }},
        {"login change",
         [&] {
             changer(numero(u"v5"_s), [](TypeUtilisateur& u) { u.LoginUtilisateur = Login(u"v5-bis"_s); });
             logins.insert(u"v5-bis"_s);
         }},
        {"login change making a pair", [&] { ecrireEnPlace(numero(u"v6"_s), u"ALICE"_s, u"v6"_s); }},
        {"login change breaking a pair",
         [&] {
             changer(zoe, [](TypeUtilisateur& u) { u.LoginUtilisateur = Login(u"zoe-2"_s); });
             logins.insert(u"zoe-2"_s);
         }},
        {"deletion", [&] { supprimer(numero(u"v7"_s)); }},
        {"deletion of one of a pair", [&] { supprimer(Alice); }},
        {"deletion then creation of the same login",
         [&] {
             supprimer(numero(u"v8"_s));
             creer(u"v8"_s);
         }},
        {"many changes of every kind at once",
         [&] {
             for (int i = 10; i < 40; ++i) {
                 if (i % 3 == 0)
                     supprimer(numero(u"v%1"_s.arg(i)));
                 else if (i % 3 == 1)
                     changer(numero(u"v%1"_s.arg(i)),
                             [i](TypeUtilisateur& u) { u.LoginUtilisateur = Login(u"w%1"_s.arg(i)); });
                 else
                     changer(numero(u"v%1"_s.arg(i)), [](TypeUtilisateur& u) { u.MotDePasse.SetEnClair(u"x"_s); });
                 logins.insert(u"w%1"_s.arg(i));
                 creer(u"n%1"_s.arg(i));
             }
         }},
    };
    // Both forms made before the first change, so that every refresh keeps both.
    for (const TypeFormeCleIdentification forme : {fciClient, fciServeur}) {
        ASSERT_EQ(Candidats(Bloc(u"bob"_s, forme), forme), std::vector<uint32_t>{Bob});
    }
    for (const Etape& etape : etapes) {
        SCOPED_TRACE(etape.Nom);
        etape.Faire();
        TCacheClesIdentification neuf(GetParam());
        for (const TypeFormeCleIdentification forme : {fciClient, fciServeur})
            for (const QString& login : logins)
                for (const QString& tape : {login, login.toUpper()}) {
                    SCOPED_TRACE(tape.toStdString() + (forme == fciClient ? " client" : " server"));
                    const QByteArray bloc = Bloc(tape, forme);
                    const std::vector<uint32_t> attendu =
                        neuf.Candidats(*T.Utilisateurs, bloc.constData(), int(bloc.size()), forme);
                    EXPECT_EQ(Candidats(bloc, forme), attendu);
                    // Whoever holds the login now is among them (the table's index still
                    // names the users written in place by their old logins).
                    if (const uint32_t n = numero(login); n != 0 && login != u"zoa"_s && login != u"v6"_s) {
                        EXPECT_NE(std::find(attendu.begin(), attendu.end(), n), attendu.end());
                    }
                }
        EXPECT_EQ(Cache.NombreUtilisateurs(), neuf.NombreUtilisateurs());
    }
}

// A change among many users costs its refresh a few slots, not a read of every slot: each kind
// of change, alone between two searches, and a batch of them, over 3,000 users.
TEST_P(CacheCles, ARefreshReadsAFewSlotsPerChangeNotEveryUser)
{
    using enum TypeFormeCleIdentification;
    constexpr int Utilisateurs = 3000;
    for (int i = 0; i < Utilisateurs; ++i)
        T.Utilisateur(u"c%1"_s.arg(i), u"C%1"_s.arg(i));
    for (const TypeFormeCleIdentification forme : {fciClient, fciServeur}) {
        ASSERT_EQ(Candidats(Bloc(u"bob"_s, forme), forme), std::vector<uint32_t>{Bob});
    }
    const auto numero = [&](const QString& ALogin) { return T.Utilisateurs->NumeroParLogin(Login(ALogin)); };
    const auto changer = [&](const QString& ALogin, const std::function<void(TypeUtilisateur&)>& AChanger) {
        TypeUtilisateur u;
        T.Utilisateurs->GetArticle(numero(ALogin), u);
        AChanger(u);
        ASSERT_TRUE(T.Utilisateurs->Modifier(numero(ALogin), u));
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, u.Ident, T.Utilisateurs);
    };
    const auto creer = [&](const QString& ALogin) {
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation,
                                       T.Utilisateurs->IdentParNumero(T.Utilisateur(ALogin, ALogin)), T.Utilisateurs);
    };
    const auto supprimer = [&](const QString& ALogin) {
        const uint32_t n = numero(ALogin);
        const uint32_t ident = T.Utilisateurs->IdentParNumero(n);
        ASSERT_TRUE(T.Utilisateurs->Supprimer(n));
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, ident, T.Utilisateurs);
    };
    struct Cas
    {
        const char* Nom;
        int Changements;
        std::function<void()> Faire;
        QString Cherche;
    };
    const Cas cas[] = {
        {"rename", 1, [&] { changer(u"c10"_s, [](TypeUtilisateur& u) { u.Nom = u"Autre"_s; }); }, u"c10"_s},
        {"password change", 1,
         [&] { changer(u"c11"_s, [](TypeUtilisateur& u) { u.MotDePasse.SetEnClair(u"autre"_s); }); }, u"c11"_s},
        {"login change", 1,
         [&] { changer(u"c12"_s, [](TypeUtilisateur& u) { u.LoginUtilisateur = Login(u"c12b"_s); }); }, u"c12b"_s},
        {"creation", 1, [&] { creer(u"neuf"_s); }, u"neuf"_s},
        {"deletion", 1, [&] { supprimer(u"c13"_s); }, u"c14"_s},
        {"twenty changes", 20,
         [&] {
             for (int i = 100; i < 110; ++i) {
                 creer(u"lot%1"_s.arg(i));
                 changer(u"c%1"_s.arg(i), [i](TypeUtilisateur& u) { u.Nom = u"Autre%1"_s.arg(i); });
             }
         },
         u"lot105"_s},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        c.Faire();
        const uint64_t avant = Cache.SlotsLusParRafraichissements();
        for (const TypeFormeCleIdentification forme : {fciClient, fciServeur}) {
            EXPECT_EQ(Candidats(Bloc(c.Cherche, forme), forme), std::vector<uint32_t>{numero(c.Cherche)});
        }
        // Every slot would be 3,000 and more; a change reads a few cells of each index.
        EXPECT_LE(Cache.SlotsLusParRafraichissements() - avant, uint64_t(128 * c.Changements));
    }
}

// The wide and the narrow engines are each what the processor can run of them.
INSTANTIATE_TEST_SUITE_P(Moteurs, CacheCles,
                         ::testing::Values(aes_cles::MoteurPossible(TypeMoteurAes::maVaes),
                                           aes_cles::MoteurPossible(TypeMoteurAes::maAesNi), TypeMoteurAes::maOpenSSL),
                         [](const ::testing::TestParamInfo<TypeMoteurAes>& A) {
                             return std::string(A.index == 0 ? "Large" : A.index == 1 ? "AesNi" : "OpenSSL");
                         });

// The keys a load made beside the login index's are what the first search reads; a login
// changed between the load and the server's taking of the keys (no change list told the cache
// of it, which did not exist yet) is found under its new login only.
TEST(CacheClesChargement, TheLoadsKeysServeTheFirstSearchAndNeverALoginChangedSince)
{
    using enum TypeFormeCleIdentification;
    TCacheClesIdentification::PreparerAuChargement();
    auto retirer = qScopeGuard([] { DefinirFabriqueClesLogins(nullptr); });
    TTablesUTI t;
    TXiUtilisateur& xi = *t.Utilisateurs;
    xi.Vider();
    std::vector<QString> logins;
    for (int i = 0; i < 60; ++i)
        logins.push_back((i % 3 == 0 ? u"Élodie"_s : u"user"_s) + QString::number(i));
    xi.DebutLot(int32_t(logins.size()), true);
    std::vector<uint32_t> numeros;
    for (const QString& login : logins) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(login);
        u.Nom = login;
        numeros.push_back(xi.CreerArticle(u));
    }
    ASSERT_TRUE(xi.FinLot().empty());
    TypeUtilisateur change;
    xi.GetArticle(numeros[4], change);
    change.LoginUtilisateur = Login(u"renommé"_s);
    ASSERT_TRUE(xi.Modifier(numeros[4], change));

    TCacheClesIdentification cache;
    cache.PreparerEnFond(xi);
    TCacheClesIdentification neuf(TypeMoteurAes::maOpenSSL);
    const auto candidats = [&xi](TCacheClesIdentification& ACache, const QString& ALogin,
                                 TypeFormeCleIdentification AForme) {
        const QByteArray bloc = Bloc(ALogin, AForme);
        return ACache.Candidats(xi, bloc.constData(), int(bloc.size()), AForme);
    };
    for (const TypeFormeCleIdentification forme : {fciClient, fciServeur}) {
        EXPECT_EQ(candidats(cache, u"ELODIE3"_s, forme), std::vector<uint32_t>{numeros[3]});
        EXPECT_TRUE(candidats(cache, logins[4], forme).empty());
        EXPECT_EQ(candidats(cache, u"renommé"_s, forme), std::vector<uint32_t>{numeros[4]});
        for (const QString& login : logins) {
            EXPECT_EQ(candidats(cache, login, forme), candidats(neuf, login, forme)) << login.toStdString();
        }
    }
    EXPECT_EQ(xi.PrendreClesLoginsLot(), nullptr) << "taken by the cache";
}

// The keys a load makes from a login's clear bytes are CleDe's, whatever the login: ASCII ones
// are made from their bytes, the others through CleDe itself.
TEST(CacheClesChargement, TheLoadsKeysAreCleDesForEveryLogin)
{
    TCacheClesIdentification::PreparerAuChargement();
    auto retirer = qScopeGuard([] { DefinirFabriqueClesLogins(nullptr); });
    const TFabriqueClesLogins* fabrique = FabriqueClesLogins();
    ASSERT_NE(fabrique, nullptr);
    const TypeMoteurAes moteur = aes_cles::MoteurParDefaut();
    ASSERT_EQ(fabrique->TailleEntree, aes_cles::TailleEntree(moteur));
    const QString logins[] = {QString(),           u"A"_s,
                              u"alice"_s,          u"ALICE_42-Z@[`{"_s,
                              u"with space"_s,     QString::fromLatin1("\x01ctl\x1f\x7f", 6),
                              QString(u"\0nul"_s), QString(200, u'X'),
                              QString(201, u'Y'),  u"Élodie"_s,
                              u"İstanbul"_s,       u"straße"_s,
                              u"\uFEFFbom"_s,      u"𝒜lice"_s};
    for (const QString& login : logins) {
        const QByteArray octets = login.toUtf8();
        alignas(aes_cles::AlignementEntree) uint8_t faites[2][aes_cles::TailleClesDeTour];
        fabrique->Faire(octets.constData(), octets.size(), faites[0], faites[1]);
        for (size_t forme = 0; forme < 2; ++forme) {
            // As the cache reads a stored login (a leading byte order mark dropped).
            const std::array<uint8_t, 16> cle =
                TCacheClesIdentification::CleDe(QString::fromUtf8(octets), TypeFormeCleIdentification(forme));
            alignas(aes_cles::AlignementEntree) uint8_t attendue[aes_cles::TailleClesDeTour];
            aes_cles::Preparer(moteur, cle.data(), attendue);
            EXPECT_EQ(std::memcmp(faites[forme], attendue, fabrique->TailleEntree), 0)
                << login.toStdString() << " form " << forme;
        }
    }
}

TEST(CacheClesMoteur, ForcingOpenSSLIsKeptAndMakesTheKeysAgain)
{
    TCacheClesIdentification cache(TypeMoteurAes::maOpenSSL);
    EXPECT_EQ(cache.Moteur(), TypeMoteurAes::maOpenSSL);
    cache.SetMoteur(TypeMoteurAes::maAesNi);
    EXPECT_EQ(cache.Moteur(), aes_cles::MoteurPossible(TypeMoteurAes::maAesNi));
    cache.SetMoteur(TypeMoteurAes::maVaes);
    EXPECT_EQ(cache.Moteur(), aes_cles::MoteurParDefaut());
}

} // namespace
} // namespace orv
