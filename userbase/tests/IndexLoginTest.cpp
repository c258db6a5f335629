// The login index compares stored logins through the collation keys they keep; these tests set
// it against the plain comparison of the clear texts over random logins that differ by case and
// accents, so that a key kept too long, or made under the wrong mode, shows.

#include "platform/text/Collation.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// Short texts from few letters, each in several cases and accents: equal keys are frequent.
QString TexteAleatoire(std::mt19937& AAleatoire)
{
    static const QString morceaux[] = {u"e"_s, u"é"_s, u"E"_s, u"É"_s, u"è"_s,  u"a"_s, u"à"_s, u"A"_s,
                                       u"c"_s, u"ç"_s, u"C"_s, u"o"_s, u"ô"_s,  u"Ö"_s, u"u"_s, u"ü"_s,
                                       u"-"_s, u"."_s, u"1"_s, u"ß"_s, u"ss"_s, u"œ"_s, u"oe"_s};
    std::uniform_int_distribution<int> longueur(1, 4);
    std::uniform_int_distribution<int> morceau(0, int(std::size(morceaux)) - 1);
    QString texte;
    for (int i = longueur(AAleatoire); i > 0; --i)
        texte += morceaux[morceau(AAleatoire)];
    return texte;
}

int Signe(int AValeur)
{
    return AValeur < 0 ? -1 : (AValeur > 0 ? 1 : 0);
}

// The plain comparer: the clear texts under the mode, deciphered at every call.
int ComparerClairs(const TypeLoginChiffre& A, const TypeLoginChiffre& B, uint32_t AMode)
{
    return Signe(CompareStringLocale(A.GetEnClair(), B.GetEnClair(), AMode));
}

// What NumeroParLogin must answer, found by a walk over every article.
uint32_t NumeroAttendu(TXiUtilisateur& AXi, const TypeLoginChiffre& ALogin)
{
    for (uint32_t numero : AXi.ListeNumeros()) {
        TypeUtilisateur u;
        AXi.GetArticle(numero, u);
        if (ComparerClairs(ALogin, u.LoginUtilisateur, ModeComparaisonSansCasseNiAccents) != 0)
            continue;
        if (ALogin.FModeComparaison == ModeComparaisonSansCasseNiAccents)
            return numero;
        const uint32_t mode = ALogin.FModeComparaison | u.LoginUtilisateur.FModeComparaison;
        return ComparerClairs(ALogin, u.LoginUtilisateur, mode) == 0 ? numero : 0;
    }
    return 0;
}

// The index holds every article once, in the plain order, and each login finds what the walk
// finds.
void VerifierIndex(TXiUtilisateur& AXi, std::mt19937& AAleatoire, const char* AEtape)
{
    SCOPED_TRACE(AEtape);
    TIndexComparaison<TypeUtilisateur>* index = AXi.IndexLogin();
    const TCardinalDynArray numeros = index->ListeNumeros();
    ASSERT_EQ(numeros.Length(), AXi.NombreArticles());
    TypeUtilisateur precedent;
    for (int32_t i = 0; i < numeros.Length(); ++i) {
        TypeUtilisateur u;
        AXi.GetArticle(numeros[i], u);
        if (i > 0) {
            EXPECT_LT(ComparerClairs(precedent.LoginUtilisateur, u.LoginUtilisateur, ModeComparaisonSansCasseNiAccents),
                      0)
                << precedent.LoginUtilisateur.GetEnClair().toStdString() << " / "
                << u.LoginUtilisateur.GetEnClair().toStdString();
        }
        precedent = u;
    }
    std::uniform_int_distribution<int> mode(0, 2);
    for (int i = 0; i < 150; ++i) {
        const uint32_t modes[] = {ModeComparaisonExact, ModeComparaisonSansCasse, ModeComparaisonSansCasseNiAccents};
        const TypeLoginChiffre login = Login(TexteAleatoire(AAleatoire), modes[mode(AAleatoire)]);
        EXPECT_EQ(AXi.NumeroParLogin(login), NumeroAttendu(AXi, login))
            << login.GetEnClair().toStdString() << " mode " << login.FModeComparaison;
    }
}

} // namespace

// Pairs compared again and again, under the index's mode and others in between, answer what
// the clear texts answer.
TEST(IndexLogin, TheIndexComparerAgreesWithThePlainOne)
{
    std::mt19937 aleatoire(31);
    std::vector<TypeLoginChiffre> logins;
    for (int i = 0; i < 60; ++i)
        logins.push_back(Login(TexteAleatoire(aleatoire)));
    int egaux = 0;
    for (int tour = 0; tour < 3; ++tour) {
        for (size_t i = 0; i < logins.size(); ++i)
            for (size_t j = 0; j < logins.size(); ++j) {
                const int attendu = ComparerClairs(logins[i], logins[j], ModeComparaisonSansCasseNiAccents);
                ASSERT_EQ(ComparerLoginsPourIndex(logins[i], logins[j]), attendu)
                    << logins[i].GetEnClair().toStdString() << " / " << logins[j].GetEnClair().toStdString();
                egaux += attendu == 0 && i != j;
                // Another mode in between: the keys the values keep must not answer for it.
                ASSERT_EQ(TypeLoginChiffre::Comparer(logins[i], logins[j]),
                          ComparerClairs(logins[i], logins[j], ModeComparaisonSansCasse));
            }
        // Some values take another text: what they kept of the former one is dropped.
        for (size_t i = 0; i < logins.size(); i += 7)
            logins[i].SetEnClair(TexteAleatoire(aleatoire));
    }
    EXPECT_GT(egaux, 0) << "the sample holds no pair equal under mode 3";
}

// Filled, changed, changed and rolled back: the table refuses exactly the logins equal to one
// it holds, keeps its index in the plain order, and finds logins as a walk does.
TEST(IndexLogin, TheTableAgreesWithAWalkOverRandomLogins)
{
    std::mt19937 aleatoire(2026);
    TTablesUTI t;
    TXiUtilisateur& xi = *t.Utilisateurs;
    int refus = 0;
    for (int i = 0; i < 400; ++i) {
        const TypeLoginChiffre login = Login(TexteAleatoire(aleatoire));
        const bool attendu = NumeroAttendu(xi, Login(login.GetEnClair(), ModeComparaisonSansCasseNiAccents)) == 0;
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = login;
        u.Nom = QStringLiteral("N%1").arg(i);
        if (attendu) {
            EXPECT_NE(xi.CreerArticle(u), 0u);
        } else {
            EXPECT_THROW(xi.CreerArticle(u), EOperationImpossibleCS) << login.GetEnClair().toStdString();
            ++refus;
        }
    }
    EXPECT_GT(refus, 0);
    EXPECT_GT(xi.NombreArticles(), 50);
    VerifierIndex(xi, aleatoire, "filled");

    auto changerDesLogins = [&] {
        std::uniform_int_distribution<int> modes(0, 1);
        for (uint32_t numero : xi.ListeNumeros()) {
            if (numero % 3 != 0)
                continue;
            TypeUtilisateur u;
            xi.GetArticle(numero, u);
            u.LoginUtilisateur = Login(TexteAleatoire(aleatoire),
                                       modes(aleatoire) ? ModeComparaisonSansCasseNiAccents : ModeComparaisonSansCasse);
            const TypeLoginChiffre cle = Login(u.LoginUtilisateur.GetEnClair(), ModeComparaisonSansCasseNiAccents);
            const uint32_t occupant = NumeroAttendu(xi, cle);
            if (occupant == 0 || occupant == numero)
                xi.ModifierArticle(numero, u);
            else {
                EXPECT_THROW(xi.ModifierArticle(numero, u), EOperationImpossibleCS);
            }
        }
    };
    changerDesLogins();
    VerifierIndex(xi, aleatoire, "changed");

    xi.InitTransaction();
    changerDesLogins();
    VerifierIndex(xi, aleatoire, "changed in a transaction");
    xi.Rollback();
    VerifierIndex(xi, aleatoire, "rolled back");
    xi.IndexLogin()->VerifierTri();
}

// The stored logins keep what the index compares: each article's login holds its collation key
// once the index has compared it, and still holds one after a look-up under another mode.
TEST(IndexLogin, StoredLoginsKeepTheirKeys)
{
    TTablesUTI t;
    TXiUtilisateur& xi = *t.Utilisateurs;
    const uint32_t numeros[] = {t.Utilisateur(u"b"_s, u"B"_s), t.Utilisateur(u"a"_s, u"A"_s),
                                t.Utilisateur(u"c"_s, u"C"_s)};
    auto loginStocke = [&](uint32_t ANumero) -> const TypeLoginChiffre& {
        return static_cast<TArticle<TypeUtilisateur>*>(xi.GetArticleXi(ANumero, ModeArticle_Exception))
            ->FContenu.LoginUtilisateur;
    };
    for (uint32_t numero : numeros) {
        EXPECT_TRUE(loginStocke(numero).GardeUneCle()) << numero;
    }
    EXPECT_EQ(xi.NumeroParLogin(Login(u"A"_s)), numeros[1]);
    EXPECT_TRUE(loginStocke(numeros[1]).GardeUneCle());
}

// A table read as one batch (a loaded base) sorts its logins by keys it does not keep: the
// memory of a loaded base holds no key per user. Look-ups and changes afterwards answer as
// before, keeping the keys of the logins they met and no others.
TEST(IndexLogin, ABatchKeepsNoKeyAndLookUpsKeepOnlyWhatTheyMet)
{
    std::mt19937 aleatoire(54);
    TTablesUTI t;
    TXiUtilisateur& xi = *t.Utilisateurs;
    auto loginStocke = [&](uint32_t ANumero) -> const TypeLoginChiffre& {
        return static_cast<TArticle<TypeUtilisateur>*>(xi.GetArticleXi(ANumero, ModeArticle_Exception))
            ->FContenu.LoginUtilisateur;
    };
    auto clesGardees = [&] {
        int n = 0;
        for (uint32_t numero : xi.ListeNumeros())
            n += loginStocke(numero).GardeUneCle() ? 1 : 0;
        return n;
    };
    const int avantLot = xi.NombreArticles();
    xi.DebutLot();
    for (int i = 0; i < 300; ++i) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        // Accents and case that the index ignores, a byte order mark, characters outside the
        // basic plane, on logins that stay distinct by their numbers.
        const QString racines[] = {u"élodie"_s, u"Elodie"_s,    u"ÉMILE"_s, u"zoé"_s,
                                   u"Œdipe"_s,  u"\uFEFFbom"_s, u"𝒜lice"_s};
        u.LoginUtilisateur = Login(racines[i % 7] + QString::number(i));
        u.Nom = QStringLiteral("N%1").arg(i);
        EXPECT_NE(xi.CreerArticle(u), 0u);
    }
    xi.FinLot();
    ASSERT_EQ(xi.NombreArticles(), avantLot + 300);
    const int gardeesApresLot = clesGardees();
    EXPECT_LE(gardeesApresLot, avantLot);

    const uint32_t trouve = xi.NumeroParLogin(Login(u"ZOE157"_s, ModeComparaisonSansCasseNiAccents));
    ASSERT_NE(trouve, 0u);
    EXPECT_EQ(loginStocke(trouve).GetEnClair(), u"zoé157"_s);
    EXPECT_NE(xi.NumeroParLogin(Login(u"\uFEFFBOM5"_s, ModeComparaisonSansCasseNiAccents)), 0u);
    EXPECT_NE(xi.NumeroParLogin(Login(u"𝒜LICE6"_s)), 0u);
    EXPECT_TRUE(loginStocke(trouve).GardeUneCle());
    // One binary search meets a handful of logins, not the table.
    EXPECT_LE(clesGardees() - gardeesApresLot, 3 * 2 * 10);

    VerifierIndex(xi, aleatoire, "after a batch");
    xi.IndexLogin()->VerifierTri();
    // A login equal to a batch's one with case and accents ignored is still refused.
    TypeUtilisateur doublon;
    InitialiserArticle(doublon);
    doublon.LoginUtilisateur = Login(u"ELODIE1"_s, ModeComparaisonSansCasseNiAccents);
    doublon.Nom = u"D"_s;
    EXPECT_THROW(xi.CreerArticle(doublon), EOperationImpossibleCS);
}

// A load hands the index the key of the login its check deciphered a moment ago: the index
// takes it for the article whose login has those ciphered bytes only, once, and makes its own
// key for any other; the order comes out the same either way.
TEST(IndexLogin, ABatchTakesTheKeyTheLoadsCheckMadeOnlyForThatLogin)
{
    std::mt19937 aleatoire(55);
    TTablesUTI t;
    TXiUtilisateur& xi = *t.Utilisateurs;
    const auto retenir = [](const TypeLoginChiffre& ALogin, const QString& AClair) {
        const QByteArray octets = AClair.toUtf8();
        RetenirCleTriLoginLu(ALogin.FValeurChiffree, octets.constData(), octets.size());
    };
    const TypeLoginChiffre autre = Login(u"zzz"_s);
    xi.DebutLot();
    for (int i = 0; i < 200; ++i) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        const QString clair = TexteAleatoire(aleatoire) + QString::number(i);
        u.LoginUtilisateur = Login(clair);
        u.Nom = QStringLiteral("N%1").arg(i);
        switch (i % 4) {
        case 0: retenir(u.LoginUtilisateur, clair); break;
        // The same text ciphered again: other bytes, so not its key, though it would be right.
        case 1: retenir(Login(clair), clair); break;
        // Another login's key left behind: taken, it would misplace the article.
        case 2: retenir(autre, u"zzz"_s); break;
        default: break;
        }
        EXPECT_NE(xi.CreerArticle(u), 0u);
        std::string cle;
        bool avecCle = false;
        if (i % 4 == 0) {
            EXPECT_FALSE(PrendreCleTriLoginLu(u.LoginUtilisateur.FValeurChiffree, cle, avecCle)) << "taken once";
        }
    }
    xi.FinLot();
    xi.IndexLogin()->VerifierTri();
    VerifierIndex(xi, aleatoire, "after a batch with the load's keys");
    // The key left behind goes, for the next test.
    std::string cle;
    bool avecCle = false;
    EXPECT_TRUE(PrendreCleTriLoginLu(autre.FValeurChiffree, cle, avecCle));
}

} // namespace orv

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// A stand-in for the server's keys: the clear login's bytes (cut at 15) and its length, and
// the same reversed for the second form; counts its calls.
std::atomic<int> GClesFaitesEssai{0};
void FaireClesEssai(const char* AOctets, qsizetype ATaille, uint8_t* AForme0, uint8_t* AForme1)
{
    ++GClesFaitesEssai;
    if (ATaille > 0 && AOctets[0] == '!')
        throw std::runtime_error("refused by the maker");
    std::memset(AForme0, 0, 16);
    std::memset(AForme1, 0, 16);
    const size_t n = std::min<size_t>(size_t(ATaille), 15);
    std::memcpy(AForme0, AOctets, n);
    AForme0[15] = uint8_t(ATaille);
    for (size_t i = 0; i < 16; ++i)
        AForme1[i] = AForme0[15 - i];
}

std::array<uint8_t, 16> CleEssai(const QString& AClair, size_t AForme)
{
    const QByteArray octets = AClair.toUtf8();
    std::array<uint8_t, 16> cles[2];
    FaireClesEssai(octets.constData(), octets.size(), cles[0].data(), cles[1].data());
    --GClesFaitesEssai;
    return cles[AForme];
}

struct TFabriqueEssai
{
    TFabriqueClesLogins Fabrique;
    TFabriqueEssai()
    {
        Fabrique.Marque = 54;
        Fabrique.TailleEntree = 16;
        Fabrique.Faire = &FaireClesEssai;
        DefinirFabriqueClesLogins(&Fabrique);
        GClesFaitesEssai = 0;
    }
    ~TFabriqueEssai() { DefinirFabriqueClesLogins(nullptr); }
};

const TypeLoginChiffre& LoginStocke(TXiUtilisateur& AXi, uint32_t ANumero)
{
    return static_cast<TArticle<TypeUtilisateur>*>(AXi.GetArticleXi(ANumero, ModeArticle_Exception))
        ->FContenu.LoginUtilisateur;
}

// Fills the emptied table with one batch as a file's load does (its count announced, its unique
// keys looked for at its end); answers the numbers refused.
std::vector<uint32_t> LotDeLogins(TXiUtilisateur& AXi, const std::vector<QString>& ALogins,
                                  std::vector<uint32_t>& ANumeros)
{
    AXi.Vider();
    AXi.DebutLot(int32_t(ALogins.size()), true);
    for (size_t i = 0; i < ALogins.size(); ++i) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(ALogins[i]);
        u.Nom = QStringLiteral("N%1").arg(i);
        ANumeros.push_back(AXi.CreerArticle(u));
    }
    std::vector<uint32_t> refuses;
    for (const TCustomXi::TypeRefusLot& refus : AXi.FinLot())
        refuses.push_back(refus.Numero);
    return refuses;
}

} // namespace

// A batch whose login index makes its keys at its end hands each clear login it deciphers to
// the identification keys' maker, once per user; the keys are handed over once, and only for
// the stored login they were made from.
TEST(IndexLogin, ABatchMakesEachUsersKeysFromTheLoginItDeciphers)
{
    std::mt19937 aleatoire(56);
    const TFabriqueEssai fabrique;
    TTablesUTI t;
    TXiUtilisateur& xi = *t.Utilisateurs;
    std::vector<QString> logins;
    for (int i = 0; i < 300; ++i)
        logins.push_back(TexteAleatoire(aleatoire) + QString::number(i));
    // Past the first keys the batch's end reads on its own to size the others.
    logins[250] = u"!refusé par le fabricant"_s;
    std::vector<uint32_t> numeros;
    ASSERT_TRUE(LotDeLogins(xi, logins, numeros).empty());
    EXPECT_EQ(GClesFaitesEssai.load(), 300);
    VerifierIndex(xi, aleatoire, "after a batch that made the keys");

    // Changed after the load: its key is not given for its new login.
    TypeUtilisateur change;
    xi.GetArticle(numeros[3], change);
    change.LoginUtilisateur = Login(u"nouveau"_s);
    ASSERT_TRUE(xi.Modifier(numeros[3], change));

    std::unique_ptr<TClesLoginsLot> cles = xi.PrendreClesLoginsLot();
    ASSERT_NE(cles, nullptr);
    EXPECT_EQ(cles->Fabrique().Marque, 54u);
    EXPECT_EQ(cles->NombreFaites(), 299u);
    for (size_t i = 0; i < numeros.size(); ++i) {
        const QByteArrayView stocke = LoginStocke(xi, numeros[i]).FValeurChiffree.Octets();
        for (size_t forme = 0; forme < 2; ++forme) {
            const uint8_t* cle = cles->Cle(numeros[i], forme, stocke);
            if (i == 3 || i == 250) {
                EXPECT_EQ(cle, nullptr) << i;
                continue;
            }
            ASSERT_NE(cle, nullptr) << i;
            const std::array<uint8_t, 16> attendue = CleEssai(logins[i], forme);
            EXPECT_EQ(std::memcmp(cle, attendue.data(), 16), 0) << logins[i].toStdString();
        }
    }
    // The same text ciphered again is other bytes: not its key, though it would be right.
    EXPECT_EQ(cles->Cle(numeros[0], 0, Login(logins[0]).FValeurChiffree.Octets()), nullptr);
    EXPECT_EQ(cles->Cle(0, 0, {}), nullptr);
    EXPECT_EQ(cles->Cle(uint32_t(numeros.back() + 1), 0, {}), nullptr);
    EXPECT_EQ(xi.PrendreClesLoginsLot(), nullptr) << "handed over once";
}

// What a batch refuses (logins equal with case and accents ignored) is what it refuses
// without keys made beside, and a batch over a table that holds articles, or with no maker
// defined, makes none.
TEST(IndexLogin, KeysMadeBesideChangeNoRefusalAndComeOnlyFromALoadIntoAnEmptyTable)
{
    const std::vector<QString> logins = {u"alice"_s, u"Bob"_s, u"ALICE"_s, u"élodie"_s, u"Elodie"_s, u"zoé"_s};
    std::vector<uint32_t> sansNumeros, avecNumeros;
    std::vector<uint32_t> sans, avec;
    {
        TTablesUTI t;
        sans = LotDeLogins(*t.Utilisateurs, logins, sansNumeros);
        EXPECT_EQ(t.Utilisateurs->PrendreClesLoginsLot(), nullptr) << "no maker defined";
    }
    {
        const TFabriqueEssai fabrique;
        TTablesUTI t;
        avec = LotDeLogins(*t.Utilisateurs, logins, avecNumeros);
        EXPECT_NE(t.Utilisateurs->PrendreClesLoginsLot(), nullptr);

        // A second batch into the table that now holds articles.
        GClesFaitesEssai = 0;
        t.Utilisateurs->DebutLot(2, true);
        t.Utilisateurs->FinLot();
        EXPECT_EQ(t.Utilisateurs->PrendreClesLoginsLot(), nullptr);
        EXPECT_EQ(GClesFaitesEssai.load(), 0);
    }
    EXPECT_EQ(sans, avec);
    EXPECT_EQ(sans, (std::vector<uint32_t>{avecNumeros[2], avecNumeros[4]}));
}

} // namespace orv
