/*
 * Checks the seeded value cipher and the login and password records stored with it, from raw
 * buffers up to hexadecimal storage text. A ciphered value is a 4-byte seed followed by a body
 * padded to whole 16-byte blocks and ciphered in place with that seed as key. The helpers go below
 * the normal entry points, to give a body a malformed pad or to force a record's comparison mode.
 * The starting words of the cipher are state shared by the whole process, so a test that changes
 * them saves them first and puts them back. Comparisons leave a collation key in login records,
 * and several tests follow that key through copies, moves and changes of value.
 */
#include "foundation/ChiffrementTramontis.h"
#include "foundation/MotDePasseChiffre.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// A value with the given 16-byte body before ciphering, to build malformed pads.
QByteArray ValeurAvecCorps(const QByteArray& ACorps, uint32_t AGraine = 0x01020304)
{
    // The seed is laid down low byte first: 0x01020304 becomes 04 03 02 01.
    QByteArray valeur(4, '\0');
    for (int i = 0; i < 4; ++i)
        valeur[i] = char(AGraine >> (8 * i));
    // ChiffrerTampon works in place, so the caller's body is copied first. No padding is added
    // here: the last bytes of the body are read as the pad once it is deciphered, and its size
    // must be even.
    QByteArray corps = ACorps;
    ChiffrerTampon(corps.data(), int(corps.size()), valeur.constData(), 4);
    return valeur + corps;
}

template <class T>
T Chiffre(const QString& AClair, uint32_t AMode)
{
    T valeur;
    valeur.SetEnClair(AClair);
    // SetEnClair sets a mode of its own (1 for a login), so the wanted mode has to be written
    // after it.
    valeur.FModeComparaison = AMode;
    return valeur;
}

} // namespace

TEST(ChiffrementTramontis, RoundTripsAndSizes)
{
    // The size is 4 for the seed plus the next multiple of 16 strictly above the length: 15 bytes
    // give 4 + 16 = 20, 16 bytes give 4 + 32 = 36, and 100 bytes give 4 + 112 = 116.
    const struct
    {
        QByteArray Clair;
        int Taille;
    } cas[] = {
        {QByteArray(), 20},
        {QByteArray("a"), 20},
        {QByteArray(15, 'x'), 20},
        {QByteArray(16, 'x'), 36},
        {QByteArray(17, '\0'), 36},
        {u"Éléphant été"_s.toUtf8(), 36} /* 16 UTF-8 bytes */,
        {QByteArray(100, '\xFF'), 116},
    };
    for (const auto& c : cas) {
        QByteArray chiffre;
        ChiffrerOctets(c.Clair, chiffre);
        EXPECT_EQ(chiffre.size(), c.Taille) << c.Clair.size();
        // Starts non-empty so that the empty case shows the output being replaced, not merely left
        // alone.
        QByteArray clair("reste");
        ASSERT_TRUE(TryDechiffrerOctets(chiffre, clair));
        EXPECT_EQ(clair, c.Clair);
    }
    QString texte;
    QByteArray chiffre;
    ChiffrerChaine(u"Mot de passe « ñ »"_s, chiffre);
    DechiffrerChaine(chiffre, texte);
    EXPECT_EQ(texte, u"Mot de passe « ñ »"_s);
}

TEST(ChiffrementTramontis, SameSeedSameBytesAndTheBodyIsCiphered)
{
    const QByteArray clair("secret");
    const QByteArray a = ChiffrerOctetsAvecGraine(clair, 0xDEADBEEF);
    EXPECT_EQ(a, ChiffrerOctetsAvecGraine(clair, 0xDEADBEEF));
    // The seed stands in clear at the head of the value, low byte first; deciphering needs it
    // there.
    EXPECT_EQ(a.left(4), QByteArray("\xEF\xBE\xAD\xDE", 4));
    EXPECT_FALSE(a.contains(clair));
    // The two seeds differ by one bit. The first 4 bytes are skipped because they hold the seeds
    // and would differ anyway.
    EXPECT_NE(a.mid(4), ChiffrerOctetsAvecGraine(clair, 0xDEADBEEE).mid(4));
    // Another setting of the starting words reads another stream: values do not carry over.
    const TGrainesChiffrementTramontis avant = GrainesChiffrementTramontis();
    DefinirGrainesChiffrementTramontis({{1, 2, 3, 4}, 5, 6});
    const QByteArray b = ChiffrerOctetsAvecGraine(clair, 0xDEADBEEF);
    QByteArray lu;
    EXPECT_TRUE(TryDechiffrerOctets(b, lu));
    EXPECT_EQ(lu, clair);
    // The first value was made under the earlier words and reads back only once they are restored;
    // later tests in the same process count on them too.
    DefinirGrainesChiffrementTramontis(avant);
    EXPECT_NE(a, b);
    EXPECT_TRUE(TryDechiffrerOctets(a, lu));
    EXPECT_EQ(lu, clair);
}

// Each thread keeps the words it last read: a thread that already ciphered must still see a
// change made on another thread, and go back with it.
TEST(ChiffrementTramontis, AChangeOfTheWordsReachesAThreadThatAlreadyCiphered)
{
    // Text and seed 42 stay the same throughout, so a difference between two results can come only
    // from the starting words.
    const QByteArray clair("secret");
    const TGrainesChiffrementTramontis avant = GrainesChiffrementTramontis();
    const QByteArray sousDefaut = ChiffrerOctetsAvecGraine(clair, 42);
    // Four one-shot signals fix the order: the other thread ciphers, this one changes the words,
    // the other ciphers again, this one restores them, the other ciphers a last time. Without them
    // the threads would race and the expected bytes would depend on timing.
    std::promise<void> luesAvant;
    std::promise<void> changees;
    std::promise<void> luesPendant;
    std::promise<void> remises;
    std::future<void> attenteLuesAvant = luesAvant.get_future();
    std::future<void> attenteChangees = changees.get_future();
    std::future<void> attenteLuesPendant = luesPendant.get_future();
    std::future<void> attenteRemises = remises.get_future();
    QByteArray autreAvant;
    QByteArray autrePendant;
    QByteArray autreApres;
    std::thread autre([&] {
        autreAvant = ChiffrerOctetsAvecGraine(clair, 42);
        luesAvant.set_value();
        attenteChangees.wait();
        autrePendant = ChiffrerOctetsAvecGraine(clair, 42);
        luesPendant.set_value();
        attenteRemises.wait();
        autreApres = ChiffrerOctetsAvecGraine(clair, 42);
    });
    attenteLuesAvant.wait();
    DefinirGrainesChiffrementTramontis({{1, 2, 3, 4}, 5, 6});
    const QByteArray sousAutres = ChiffrerOctetsAvecGraine(clair, 42);
    // Sent only after the change is made, so the other thread's second ciphering must see the new
    // words.
    changees.set_value();
    attenteLuesPendant.wait();
    DefinirGrainesChiffrementTramontis(avant);
    remises.set_value();
    // The last result has no signal of its own; the join is what makes it ready to read.
    autre.join();
    EXPECT_NE(sousDefaut, sousAutres);
    EXPECT_EQ(autreAvant, sousDefaut);
    EXPECT_EQ(autrePendant, sousAutres);
    EXPECT_EQ(autreApres, sousDefaut);
}

// Two values checked side by side give each the single check's answer, whatever the other is:
// every pair of sound and malformed values of several sizes, both ways round.
TEST(ChiffrementTramontis, ValuesCheckedSideBySideAgreeWithTheSingleCheck)
{
    // The last byte announces a pad of 4, at indexes 28 to 31, but index 29 holds 5. Only a check
    // of the whole pad refuses it.
    QByteArray corpsPadDifferent(32, char(4));
    corpsPadDifferent[29] = 5;
    const QByteArray valeurs[] = {
        ChiffrerOctetsAvecGraine("abc", 7),
        ChiffrerOctetsAvecGraine(QByteArray(16, 'q'), 0xFFFFFFFF),
        ChiffrerOctetsAvecGraine(QByteArray(300, 'z'), 9),
        ChiffrerOctetsAvecGraine(QByteArray(), 3),
        QByteArray(),
        QByteArray(4, 'a'),
        ChiffrerOctetsAvecGraine("abc", 7).left(19),
        ValeurAvecCorps(QByteArray(16, '\0')),
        ValeurAvecCorps(corpsPadDifferent, 0xA0B0C0D0),
        [] {
            // 47 bytes leave room for a pad of one byte, so the byte changed below is the pad
            // itself.
            QByteArray v = ChiffrerOctetsAvecGraine(QByteArray(47, 'y'), 11);
            v[v.size() - 1] = char(v.back() ^ 0x5A);
            return v;
        }(),
    };
    // The loops run over ordered pairs, including each value with itself, so a mix-up between the
    // two sides shows whenever one is well formed and the other is not.
    for (size_t i = 0; i < std::size(valeurs); ++i)
        for (size_t j = 0; j < std::size(valeurs); ++j) {
            SCOPED_TRACE(testing::Message() << i << " with " << j);
            bool premiere = false;
            bool seconde = false;
            const bool toutes = ValeursDechiffrables(valeurs[i], valeurs[j], premiere, seconde);
            EXPECT_EQ(premiere, ValeurDechiffrable(valeurs[i]));
            EXPECT_EQ(seconde, ValeurDechiffrable(valeurs[j]));
            EXPECT_EQ(toutes, premiere && seconde);
        }
}

TEST(ChiffrementTramontis, MalformedValuesAreRefused)
{
    // 3 bytes of text give a 20-byte value; cutting or adding one byte makes the 19 and 21 byte
    // cases.
    QByteArray bon = ChiffrerOctetsAvecGraine("abc", 7);
    QByteArray corpsPadDifferent(16, char(4));
    // The pad of 4 covers indexes 12 to 15, so this breaks it from the inside while the last byte
    // still reads 4.
    corpsPadDifferent[13] = 5;
    const struct
    {
        const char* Nom;
        QByteArray Valeur;
    } cas[] = {
        {"empty", QByteArray()},
        {"seed only", QByteArray(4, 'a')},
        {"19 bytes", bon.left(19)},
        {"21 bytes", bon + 'x'},
        {"36 minus one", ChiffrerOctetsAvecGraine(QByteArray(20, 'a'), 1).left(35)},
        {"pad 0", ValeurAvecCorps(QByteArray(16, '\0'))},
        {"pad 17", ValeurAvecCorps(QByteArray(16, char(17)))},
        {"pad bytes differ", ValeurAvecCorps(corpsPadDifferent)},
        {"long, last byte changed",
         [] {
             // 400 bytes are padded to 416, so the damage lies in the last block of a long body
             // and a check of the first blocks alone would miss it.
             QByteArray v = ChiffrerOctetsAvecGraine(QByteArray(400, 'z'), 9);
             v[v.size() - 1] = char(v.back() ^ 0x5A);
             return v;
         }()},
    };
    for (const auto& c : cas) {
        // Filled beforehand: a refusal must empty the output, so that a caller ignoring the answer
        // does not go on with old text.
        QByteArray clair("avant");
        EXPECT_FALSE(TryDechiffrerOctets(c.Valeur, clair)) << c.Nom;
        EXPECT_TRUE(clair.isEmpty()) << c.Nom;
        QString texte = u"avant"_s;
        EXPECT_FALSE(TryDechiffrerChaine(c.Valeur, texte)) << c.Nom;
        EXPECT_TRUE(texte.isEmpty()) << c.Nom;
        EXPECT_THROW(DechiffrerOctets(c.Valeur, clair), Exception) << c.Nom;
        EXPECT_FALSE(ValeurDechiffrable(c.Valeur)) << c.Nom;
    }
    // The check alone agrees on well-formed values too, those deciphered on the stack and
    // those too long for it.
    for (const int taille : {0, 15, 16, 17, 239, 240, 255, 256, 400}) {
        // Lengths 239 and 240 give bodies of 240 and 256 bytes, 255 and 256 give 256 and 272, so
        // both sides of these block boundaries are tried.
        const QByteArray valeur = ChiffrerOctetsAvecGraine(QByteArray(taille, 'k'), uint32_t(taille));
        QByteArray clair;
        EXPECT_TRUE(TryDechiffrerOctets(valeur, clair)) << taille;
        EXPECT_TRUE(ValeurDechiffrable(valeur)) << taille;
    }
    // 16 is the largest pad allowed; 17 is refused above.
    EXPECT_TRUE(ValeurDechiffrable(ValeurAvecCorps(QByteArray(16, char(16)))));
    // A full pad block of 16 is a well-formed empty value.
    QByteArray clair("x");
    EXPECT_TRUE(TryDechiffrerOctets(ValeurAvecCorps(QByteArray(16, char(16))), clair));
    EXPECT_TRUE(clair.isEmpty());
    try {
        DechiffrerOctets(bon.left(19), clair);
        // Without this the test would pass even if nothing were thrown.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Erreur de déchiffrement."_s);
    }
}

TEST(ChiffrementTramontis, CoreCipherRefusesOddSizesAndIsItsOwnInverse)
{
    std::array<uint8_t, 3> impair{};
    // An odd size is refused, but 6 below shows that it need not be a multiple of 4. A size of 0
    // is accepted even with a null buffer.
    EXPECT_THROW(ChiffrerTampon(impair.data(), 3, "cle!", 4), ERangeError);
    ChiffrerTampon(nullptr, 0, "cle!", 4);
    std::array<uint8_t, 6> tampon{1, 2, 3, 4, 5, 6};
    ChiffrerTampon(tampon.data(), 6, "cle!", 4);
    EXPECT_NE(tampon, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    // A second pass with the same key restores the bytes, so one routine serves to cipher and to
    // decipher.
    ChiffrerTampon(tampon.data(), 6, "cle!", 4);
    EXPECT_EQ(tampon, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
}

TEST(ChiffrementTramontis, ComparisonsByMode)
{
    // Mode 0 tells case and accents apart, 1 ignores case, 3 ignores both. The order is a
    // collation, not that of character codes: under mode 0 "DUPONT" comes after "dupont", although
    // 'D' has the smaller code.
    const struct
    {
        QString Gauche;
        QString Droite;
        uint32_t Mode;
        int Attendu;
    } cas[] = {
        {u"Élodie"_s, u"elodie"_s, 0, 1}, {u"Élodie"_s, u"elodie"_s, 1, 1}, {u"Élodie"_s, u"elodie"_s, 3, 0},
        {u"DUPONT"_s, u"dupont"_s, 0, 1}, {u"DUPONT"_s, u"dupont"_s, 1, 0}, {u"DUPONT"_s, u"dupont"_s, 3, 0},
        {u"abc"_s, u"abd"_s, 0, -1},      {u"abd"_s, u"ABC"_s, 1, 1},       {u"same"_s, u"same"_s, 0, 0},
        {u""_s, u"a"_s, 3, -1},
    };
    for (const auto& c : cas) {
        QByteArray gauche;
        QByteArray droite;
        ChiffrerChaine(c.Gauche, gauche);
        ChiffrerChaine(c.Droite, droite);
        const QString nom = c.Gauche + u" / "_s + c.Droite + u" mode "_s + QString::number(c.Mode);
        EXPECT_EQ(ComparerValeursChiffrees(gauche, droite, c.Mode), c.Attendu) << nom.toStdString();
        // Swapping the sides must flip the sign; an order that did not would break sorting and
        // index searches.
        EXPECT_EQ(ComparerValeursChiffrees(droite, gauche, c.Mode), -c.Attendu) << nom.toStdString();

        // The records answer the same, through their kept keys, in both orders and again.
        const auto g = Chiffre<TypeLoginChiffre>(c.Gauche, c.Mode);
        const auto d = Chiffre<TypeLoginChiffre>(c.Droite, c.Mode);
        for (int fois = 0; fois < 2; ++fois) {
            EXPECT_EQ(TypeLoginChiffre::Comparer(g, d), c.Attendu) << nom.toStdString();
            EXPECT_EQ(TypeLoginChiffre::ComparerPourIndex(d, g, c.Mode), -c.Attendu) << nom.toStdString();
        }
        // Here the right side is plain text, compared under the record's own mode.
        EXPECT_EQ(g.MemeValeurQue(c.Droite), c.Attendu == 0) << nom.toStdString();
    }
    QByteArray malforme("12345");
    QByteArray bon;
    ChiffrerChaine(u"x"_s, bon);
    // Identical bytes answer 0 even though they cannot be deciphered; against a different,
    // well-formed value the malformed one raises.
    EXPECT_EQ(ComparerValeursChiffrees(malforme, malforme, 0), 0);
    EXPECT_THROW(ComparerValeursChiffrees(malforme, bon, 0), Exception);
}

TEST(MotDePasseChiffre, SettingTrimsAndSetsTheMode)
{
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"  Secret \t"_s);
    EXPECT_EQ(mdp.GetEnClair(), u"Secret"_s);
    EXPECT_EQ(mdp.FModeComparaison, 0u);
    // The text compared is trimmed as well, so the trailing blank does not count, while case does
    // under mode 0.
    EXPECT_TRUE(mdp.MemeValeurQue(u"Secret "_s));
    EXPECT_FALSE(mdp.MemeValeurQue(u"secret"_s));

    TypeLoginChiffre login;
    login.SetEnClair(u"Dupont"_s);
    EXPECT_EQ(login.FModeComparaison, 1u);
    EXPECT_TRUE(login.MemeValeurQue(u"DUPONT"_s));

    // Two cipherings differ by their seed and still compare equal under the exact mode.
    TypeMotDePasseChiffre autre;
    autre.SetEnClair(u"Secret"_s);
    EXPECT_NE(autre.FValeurChiffree, mdp.FValeurChiffree);
    EXPECT_TRUE(autre.MemeValeurQue(mdp));
    // Passwords keep nothing of a comparison; logins keep their collation key.
    EXPECT_FALSE(autre.GardeUneCle());
    EXPECT_FALSE(mdp.GardeUneCle());
    TypeLoginChiffre autreLogin;
    autreLogin.SetEnClair(u"dupont"_s);
    EXPECT_TRUE(autreLogin.MemeValeurQue(login));
    EXPECT_TRUE(autreLogin.GardeUneCle());

    TypeLoginChiffre vide;
    vide.SetEnClair(QString());
    // An empty text is still ciphered: 4 bytes of seed and one full block of padding.
    EXPECT_EQ(vide.FValeurChiffree.size(), 20);
    EXPECT_TRUE(vide.GetEnClair().isEmpty());

    // A record never set holds no bytes at all, which is malformed, unlike the ciphered empty text
    // above.
    TypeMotDePasseChiffre jamais;
    EXPECT_THROW(jamais.GetEnClair(), Exception);
}

// A login's kept key belongs to every copy of the login taken since: a change of one copy, or
// its end, on any thread, leaves the others with a sound key (AddressSanitizer sees the rest).
TEST(MotDePasseChiffre, KeptKeyOutlivesTheCopyThatMadeIt)
{
    TypeLoginChiffre dupont;
    dupont.SetEnClair(u"Dupont"_s);
    TypeLoginChiffre martin;
    martin.SetEnClair(u"Martin"_s);
    // Held by pointer so that its life can be ended below while its copies go on.
    auto original = std::make_unique<TypeLoginChiffre>(dupont);
    // The comparison is what creates the kept key; the steps that follow mean nothing without it,
    // hence the assertions that stop the test.
    ASSERT_LT(TypeLoginChiffre::Comparer(*original, martin), 0);
    ASSERT_TRUE(original->GardeUneCle());

    TypeLoginChiffre copie = *original;
    EXPECT_TRUE(copie.GardeUneCle());
    TypeLoginChiffre deplace = std::move(*original);
    EXPECT_TRUE(deplace.GardeUneCle());
    // Moving hands the key over: the source no longer has one, but can still be assigned to.
    EXPECT_FALSE(original->GardeUneCle());
    // A copy given a new value makes a key of its own; the shared one stays with the others.
    *original = copie;
    original->SetEnClair(u"Zola"_s);
    EXPECT_GT(TypeLoginChiffre::Comparer(*original, martin), 0);
    original.reset();
    // Assigning the record to itself, through a reference, must not drop the key it is about to
    // keep.
    const TypeLoginChiffre& memeCopie = copie;
    copie = memeCopie;
    EXPECT_LT(TypeLoginChiffre::Comparer(copie, martin), 0);
    EXPECT_EQ(TypeLoginChiffre::Comparer(deplace, dupont), 0);

    std::vector<TypeLoginChiffre> copies(64, deplace);
    std::vector<std::thread> fils;
    for (size_t t = 0; t < 4; ++t)
        fils.emplace_back([&copies, t] {
            // Thread t takes indexes t, t + 4, t + 8 and so on (thread 1: 1, 5, up to 61). No
            // record is touched by two threads, so what they contend for is the release of the
            // shared key.
            for (size_t i = t; i < copies.size(); i += 4)
                copies[i] = TypeLoginChiffre();
        });
    for (std::thread& f : fils)
        f.join();
    EXPECT_TRUE(deplace.GardeUneCle());
    EXPECT_LT(TypeLoginChiffre::Comparer(deplace, martin), 0);
}

TEST(MotDePasseChiffre, ComparableValues)
{
    // Mode 2 leaves the text as it is: accents are dropped only when case is ignored too, as in
    // mode 3.
    const struct
    {
        uint32_t Mode;
        QString Attendu;
    } cas[] = {{0, u"Élodie Ü"_s}, {1, u"élodie ü"_s}, {3, u"elodie u"_s}, {2, u"Élodie Ü"_s}};
    for (const auto& c : cas) {
        const auto login = Chiffre<TypeLoginChiffre>(u"Élodie Ü"_s, c.Mode);
        EXPECT_EQ(login.GetValeurComparable(), c.Attendu) << c.Mode;
    }
}

// A value changed after a comparison must not be compared through the key of the old one.
TEST(MotDePasseChiffre, KeptKeyFollowsTheValue)
{
    auto a = Chiffre<TypeLoginChiffre>(u"alpha"_s, 1);
    const auto b = Chiffre<TypeLoginChiffre>(u"beta"_s, 1);
    EXPECT_EQ(TypeLoginChiffre::Comparer(a, b), -1);
    a.SetEnClair(u"gamma"_s);
    EXPECT_EQ(TypeLoginChiffre::Comparer(a, b), 1);
    // The mode passed here, 0, differs from the record's own, 1, so a key kept for mode 1 cannot
    // simply be reused.
    EXPECT_EQ(TypeLoginChiffre::ComparerPourIndex(a, b, 0), 1);
    // The field is written directly, without SetEnClair, so dropping the key in the setter would
    // not be enough: the comparison itself has to notice that the value changed.
    a.FValeurChiffree = b.FValeurChiffree;
    EXPECT_EQ(TypeLoginChiffre::Comparer(a, b), 0);
    // A copy compared under another mode keeps its own key; the original still answers right.
    auto copie = a;
    copie.SetEnClair(u"BETA"_s);
    // Under mode 0 "BETA" comes after "beta"; the mode 1 key would have called them equal.
    EXPECT_EQ(TypeLoginChiffre::ComparerPourIndex(copie, b, 0), 1);
    EXPECT_EQ(TypeLoginChiffre::ComparerPourIndex(a, b, 0), 0);
}

TEST(MotDePasseChiffre, StorageText)
{
    auto login = Chiffre<TypeLoginChiffre>(u"dupont"_s, 1);
    const QString texte = login.ToStringHexa();
    // 20 bytes make 40 digits, then 8 digits for the mode, low byte first: 1 is written 01000000.
    EXPECT_EQ(texte.size(), 2 * 20 + 8);
    EXPECT_TRUE(texte.endsWith(u"01000000"_s));
    TypeLoginChiffre lu;
    lu.FromStringHexa(texte);
    EXPECT_EQ(lu.FValeurChiffree, login.FValeurChiffree);
    EXPECT_EQ(lu.FModeComparaison, 1u);
    EXPECT_EQ(lu.GetEnClair(), u"dupont"_s);

    TypeMotDePasseChiffre vide;
    vide.FModeComparaison = 0x0A0B0C03;
    EXPECT_EQ(vide.ToStringHexa(), u"030C0B0A"_s);
    // Eight digits alone are accepted: a mode with an empty value, as in a record never set.
    vide.FromStringHexa(u"03000000"_s);
    EXPECT_TRUE(vide.FValeurChiffree.isEmpty());
    EXPECT_EQ(vide.FModeComparaison, 3u);

    const QString corps = texte.left(texte.size() - 8);
    // The accepted text is an upper-case hexadecimal value, empty or of a length the cipher can
    // produce, then exactly 8 digits of mode. Among the refusals, the first two are too short to
    // hold a mode, and adding "00" to the body makes 21 bytes.
    const QString refuses[] = {
        u""_s,
        u"0100000"_s,
        corps + u"01000a00"_s,          // lower-case digit in the mode
        corps.left(39) + u"01000000"_s, // odd
        corps.left(38) + u"01000000"_s, // 19 bytes: no ciphered value has that length
        u"AABBCCDD"_s + u"01000000"_s,  // a seed without a body
        corps + u"00"_s + u"01000000"_s,
        corps.left(10) + u"G"_s + corps.mid(11) + u"01000000"_s,
    };
    for (const QString& t : refuses) {
        // Reading must check everything before it stores anything: after a refusal both value and
        // mode are still the earlier ones.
        TypeLoginChiffre garde = login;
        EXPECT_THROW(garde.FromStringHexa(t), EConvertError) << t.toStdString();
        EXPECT_EQ(garde.FValeurChiffree, login.FValeurChiffree) << t.toStdString();
        EXPECT_EQ(garde.FModeComparaison, 1u);
    }
    try {
        lu.FromStringHexa(u"0100000"_s);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Valeur héxadécimale incorrecte"_s);
    }
}

TEST(MotDePasseChiffre, OldFixedForms)
{
    // Builds an old record: a 4-byte seed, then a fixed field of UTF-16 characters ciphered whole
    // with the seed as key. The text must fit the field, since the copy does not check it.
    const auto ancien = [](const QString& ATexte, auto& AV1) {
        const uint32_t graine = 0x11223344;
        std::memcpy(AV1.Octets.data(), &graine, 4);
        // Zeroed before the text is copied, so a shorter text ends with a zero character and the
        // rest of the field is defined.
        std::memset(AV1.Octets.data() + 4, 0, AV1.Octets.size() - 4);
        std::memcpy(AV1.Octets.data() + 4, ATexte.utf16(), size_t(ATexte.size()) * 2);
        ChiffrerTampon(AV1.Octets.data() + 4, int(AV1.Octets.size()) - 4, AV1.Octets.data(), 4);
    };
    TypeMotDePasseChiffreV1 mdpV1;
    ancien(u"Abcde"_s, mdpV1);
    const TypeMotDePasseChiffre mdp(mdpV1);
    EXPECT_EQ(mdp.GetEnClair(), u"Abcde"_s);
    // A converted password compares without case, whereas one set through SetEnClair gets mode 0.
    EXPECT_EQ(mdp.FModeComparaison, 1u);
    EXPECT_TRUE(mdp.MemeValeurQue(u"ABCDE"_s));

    // Every character used, no #0 at the end; blanks trimmed.
    TypeLoginChiffreV1 loginV1;
    ancien(u" 0123456789012345678901234567890"_s, loginV1);
    EXPECT_EQ(TypeLoginChiffre(loginV1).GetEnClair(), u"0123456789012345678901234567890"_s);
    // 12 characters take 24 bytes and, with the seed, fill all 28, so reading must stop at the
    // size and not wait for a zero.
    TypeMotDePasseChiffreV1 plein;
    ancien(u"ABCDEFGHIJKL"_s, plein);
    EXPECT_EQ(DechiffrerChaineV1(plein.Octets.data(), 28), u"ABCDEFGHIJKL"_s);

    std::array<uint8_t, 8> sortie{};
    // Refused in turn: 24 bytes of text for an output of 8, a size too small for the seed, and a
    // size that leaves an odd body of 5 bytes. A seed alone, 4 bytes, is accepted and gives an
    // empty text.
    EXPECT_THROW(DechiffrerTamponV1(plein.Octets.data(), 28, sortie.data(), 8), Exception);
    EXPECT_THROW(DechiffrerTamponV1(plein.Octets.data(), 3, sortie.data(), 8), Exception);
    EXPECT_THROW(DechiffrerTamponV1(plein.Octets.data(), 9, sortie.data(), 8), Exception);
    EXPECT_TRUE(DechiffrerChaineV1(plein.Octets.data(), 4).isEmpty());
}

TEST(MotDePasseChiffre, TraceFormIsMasked)
{
    // Called on the type, without a record, so the mask cannot vary with the value or its length.
    EXPECT_EQ(TypeMotDePasseChiffre::TexteTrace(), u"********"_s);
    EXPECT_EQ(TypeLoginChiffre::TexteTrace(), u"********"_s);
}

} // namespace orv
