// Compact texts read back as the texts given, whether they sit in an arena's block or on their
// own; copies, changes and other threads never disturb another value; a block goes with the
// last text that points into it (the sanitizer build sees any read of a freed block).

#include "foundation/TexteCompact.h"
#include "foundation/AreneTextes.h"
#include "foundation/MotDePasseChiffre.h"

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace orv {
namespace {

QString TexteLong(qsizetype ALongueur)
{
    QString texte;
    for (qsizetype i = 0; i < ALongueur; ++i)
        texte += QChar(char16_t(u'a' + i % 26));
    return texte;
}

struct TCasTexte
{
    const char* Cas;
    QString Texte;
    // The stored bytes: the text's UTF-8, except a text that is not valid UTF-16.
    bool Utf8;
    // Whether an arena places it in a block.
    bool DansUnBloc;
};

std::vector<TCasTexte> CasTextes()
{
    return {
        {"null", QString(), true, false},
        {"empty", QStringLiteral(""), true, false},
        {"one ASCII character", QStringLiteral("x"), true, true},
        {"ASCII", QStringLiteral("Dupont-Martin"), true, true},
        {"accents", QString::fromUtf8("Élise Ødegård"), true, true},
        {"4-byte characters", QString::fromUtf8("\xF0\x9F\x98\x80 x \xF0\x9D\x84\x9E"), true, true},
        {"a zero inside", QString::fromUtf16(u"a\0b", 3), true, true},
        {"a lone high surrogate", QString::fromUtf16(u"ab\xD83D", 3), false, false},
        {"a lone low surrogate first", QString::fromUtf16(u"\xDE00z", 2), false, false},
        // A block keeps a text's length in one byte up to 127, in two past it.
        {"the longest with a 1-byte length", TexteLong(127), true, true},
        {"the shortest with a 2-byte length", TexteLong(128), true, true},
        {"a length whose low byte is zero", TexteLong(256), true, true},
        {"a length of 255", TexteLong(255), true, true},
        {"the longest in a block", TexteLong(TTexteCompact::TailleMaximaleDansBloc), true, true},
        {"one longer", TexteLong(TTexteCompact::TailleMaximaleDansBloc + 1), true, false},
        // 200 characters of 3 bytes: short in characters, too long in bytes for a block.
        {"long in UTF-8 only", QString(200, QChar(u'€')), true, false},
    };
}

TEST(TexteCompact, ReadsBackTheTextGivenOnItsOwnAndInAnArena)
{
    TAreneTextes arene;
    for (const TCasTexte& c : CasTextes()) {
        const TTexteCompact seul(c.Texte);
        const TTexteCompact place = arene.PlacerCompact(c.Texte);
        for (const TTexteCompact* t : {&seul, &place}) {
            const bool dansArene = t == &place;
            EXPECT_EQ(t->Texte(), c.Texte) << c.Cas << (dansArene ? " (arena)" : "");
            EXPECT_EQ(QString(*t), c.Texte) << c.Cas;
            EXPECT_EQ(t->isEmpty(), c.Texte.isEmpty()) << c.Cas;
            EXPECT_EQ(t->EstUtf8(), c.Utf8) << c.Cas;
            if (c.Utf8) {
                EXPECT_EQ(t->Octets(), c.Texte.toUtf8()) << c.Cas;
            }
            EXPECT_TRUE(*t == c.Texte) << c.Cas;
        }
        EXPECT_TRUE(seul == place) << c.Cas;
        // Copied into a string that held another text, longer or shorter.
        for (QString cible : {QStringLiteral("ancien texte plus long que certains"), QStringLiteral("x"), QString()}) {
            place.CopierDans(cible);
            EXPECT_EQ(cible, c.Texte) << c.Cas;
        }
        EXPECT_EQ(TTexteCompact::Lu(c.Texte).Texte(), c.Texte) << c.Cas;
    }
    // Only the texts a block takes made blocks.
    EXPECT_EQ(arene.NombreBlocs(), 1);
}

TEST(TexteCompact, EqualityIsTheTextsOwn)
{
    const struct
    {
        const char* Cas;
        QString Gauche;
        QString Droite;
        bool Egaux;
    } cas[] = {
        {"both empty", QString(), QStringLiteral(""), true},
        {"empty and not", QString(), QStringLiteral("a"), false},
        {"same text", QStringLiteral("Martin"), QStringLiteral("Martin"), true},
        {"another case", QStringLiteral("Martin"), QStringLiteral("martin"), false},
        {"a prefix", QStringLiteral("Mart"), QStringLiteral("Martin"), false},
        {"composed and decomposed accent", QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("e\xCC\x81"), false},
        {"two lone surrogates", QString::fromUtf16(u"\xD800", 1), QString::fromUtf16(u"\xD800", 1), true},
        {"a lone surrogate and the replacement character", QString::fromUtf16(u"\xD800", 1),
         QString::fromUtf16(u"\xFFFD", 1), false},
    };
    TAreneTextes arene;
    for (const auto& c : cas) {
        EXPECT_EQ(TTexteCompact(c.Gauche) == TTexteCompact(c.Droite), c.Egaux) << c.Cas;
        EXPECT_EQ(arene.PlacerCompact(c.Gauche) == TTexteCompact(c.Droite), c.Egaux) << c.Cas;
        EXPECT_EQ(TTexteCompact(c.Gauche) == arene.PlacerCompact(c.Droite), c.Egaux) << c.Cas;
    }
}

// A record as the tables hold them: copied whole, one field changed on a copy.
struct TFicheEssai
{
    TTexteCompact Nom;
    TTexteCompact Prenom;
    bool operator==(const TFicheEssai&) const = default;
};

TEST(TexteCompact, ACopyChangedLeavesTheOriginalAndItsBlockNeighbours)
{
    TAreneTextes arene;
    TFicheEssai original{arene.PlacerCompact(u"Durand"), arene.PlacerCompact(QString::fromUtf8("Zoé"))};
    TFicheEssai copie = original;
    EXPECT_EQ(copie, original);
    copie.Nom = QStringLiteral("Durand-Petit");
    EXPECT_EQ(original.Nom.Texte(), QStringLiteral("Durand"));
    EXPECT_EQ(copie.Nom.Texte(), QStringLiteral("Durand-Petit"));
    EXPECT_EQ(copie.Prenom.Texte(), QString::fromUtf8("Zoé"));
    EXPECT_FALSE(copie == original);
    // Assigning a record to itself, and moving one, keep the texts.
    const TFicheEssai& meme = copie;
    copie = meme;
    TFicheEssai deplacee = std::move(copie);
    EXPECT_EQ(deplacee.Nom.Texte(), QStringLiteral("Durand-Petit"));
    EXPECT_TRUE(copie.Nom.isEmpty());
    copie = deplacee;
    EXPECT_EQ(copie, deplacee);
    // The text emptied releases its hold.
    copie.Prenom = QString();
    EXPECT_TRUE(copie.Prenom.isEmpty());
    EXPECT_EQ(original.Prenom.Texte(), QString::fromUtf8("Zoé"));
}

// A block holds its texts one after the other, each behind a length of one byte (two past 127
// bytes), whatever the parity of the address: a field costs its bytes and one more.
TEST(TexteCompact, TextsInABlockFollowOneAnother)
{
    TAreneTextes arene;
    std::vector<TTexteCompact> textes;
    const std::vector<qsizetype> longueurs = {1, 2, 3, 127, 128, 5, 300, 7};
    for (size_t i = 0; i < longueurs.size(); ++i)
        textes.push_back(arene.PlacerCompact(TexteLong(longueurs[i])));
    for (size_t i = 1; i < textes.size(); ++i) {
        const qsizetype longueurSuivante = longueurs[i] <= 127 ? 1 : 2;
        EXPECT_EQ(textes[i].Octets().data() - textes[i - 1].Octets().data(), longueurs[i - 1] + longueurSuivante) << i;
    }
    for (size_t i = 0; i < textes.size(); ++i) {
        EXPECT_EQ(textes[i].Texte(), TexteLong(longueurs[i])) << i;
    }
}

TEST(TexteCompact, ShortTextsMetAgainShareTheirBytes)
{
    TAreneTextes arene;
    const TTexteCompact premier = arene.PlacerCompact(u"Mme");
    const TTexteCompact second = arene.PlacerCompact(u"Mme");
    EXPECT_EQ(premier.Octets().data(), second.Octets().data());
    const TTexteCompact autre = arene.PlacerCompact(u"M.");
    EXPECT_NE(premier.Octets().data(), autre.Octets().data());
    EXPECT_EQ(autre.Texte(), QStringLiteral("M."));
}

TEST(TexteCompact, BlocksGoWithTheirLastText)
{
    const int64_t avant = TTexteCompact::NombreBlocsVivants();
    std::vector<TTexteCompact> gardes;
    {
        TAreneTextes arene;
        // Enough texts for several blocks.
        const QString texte = TexteLong(300);
        for (int i = 0; i < 1000; ++i) {
            TTexteCompact t = arene.PlacerCompact(texte + QString::number(i));
            if (i % 250 == 0)
                gardes.push_back(t);
        }
        EXPECT_GT(arene.NombreBlocs(), 3);
        EXPECT_EQ(TTexteCompact::NombreBlocsVivants() - avant, 5)
            << "the kept texts' blocks and the block being filled";
    }
    EXPECT_EQ(TTexteCompact::NombreBlocsVivants() - avant, 4);
    for (size_t i = 0; i < gardes.size(); ++i) {
        EXPECT_EQ(gardes[i].Texte(), TexteLong(300) + QString::number(i * 250));
    }
    gardes.clear();
    EXPECT_EQ(TTexteCompact::NombreBlocsVivants(), avant);
}

TEST(TexteCompact, ReadersOnOtherThreadsCopyAndDropWhileTheOwnerDrops)
{
    std::vector<TFicheEssai> fiches;
    {
        TAreneTextes arene;
        for (int i = 0; i < 2000; ++i)
            fiches.push_back({arene.PlacerCompact(QStringLiteral("Nom %1").arg(i)),
                              arene.PlacerCompact(QString::fromUtf8("Prénom \xF0\x9F\x98\x80 %1").arg(i))});
    }
    std::atomic<int> erreurs{0};
    std::vector<std::thread> lecteurs;
    for (int l = 0; l < 4; ++l)
        lecteurs.emplace_back([&fiches, &erreurs] {
            for (int tour = 0; tour < 5; ++tour)
                for (size_t i = 0; i < fiches.size(); ++i) {
                    const TFicheEssai copie = fiches[i];
                    if (copie.Nom.Texte() != QStringLiteral("Nom %1").arg(i))
                        ++erreurs;
                }
        });
    for (auto& lecteur : lecteurs)
        lecteur.join();
    EXPECT_EQ(erreurs.load(), 0);
    // The last holds go here, after the readers' copies went on their threads.
    const int64_t avant = TTexteCompact::NombreBlocsVivants();
    EXPECT_GT(avant, 0);
    fiches.clear();
    EXPECT_LT(TTexteCompact::NombreBlocsVivants(), avant);
}

TEST(TexteCompact, TextsReadDuringAScopeGoToItsArenaOnly)
{
    TAreneTextes arene;
    {
        TPorteeLectureTextes portee(&arene);
        const TTexteCompact lu = TTexteCompact::Lu(u"Bernard");
        EXPECT_EQ(lu.Texte(), QStringLiteral("Bernard"));
        {
            TPorteeLectureTextes aucune(nullptr);
            EXPECT_EQ(TTexteCompact::Lu(u"Hors bloc").Texte(), QStringLiteral("Hors bloc"));
        }
        // A text given rather than read keeps a block of its own even during a read.
        EXPECT_EQ(TTexteCompact(u"Donné").Texte(), QStringLiteral("Donné"));
    }
    EXPECT_EQ(arene.NombreBlocs(), 1);
    EXPECT_EQ(TTexteCompact::Lu(u"Après").Texte(), QStringLiteral("Après"));
}

// A text read as its UTF-8 bytes is the text those bytes decode to, whatever they hold: kept as
// read when they encode back the same, through the decoder otherwise.
void AttendreCommeDecode(QByteArrayView AOctets, const char* ACas)
{
    const QString decode = QString::fromUtf8(AOctets);
    const TTexteCompact attendu = TTexteCompact::Lu(decode);
    const TTexteCompact lu = TTexteCompact::LuUtf8(AOctets);
    EXPECT_EQ(lu.Texte(), decode) << ACas;
    EXPECT_EQ(lu.EstUtf8(), attendu.EstUtf8()) << ACas;
    EXPECT_EQ(lu.Octets(), attendu.Octets()) << ACas;
    EXPECT_EQ(lu.isEmpty(), decode.isEmpty()) << ACas;
}

TEST(TexteCompact, TextsReadAsUtf8AreTheTextsTheirBytesDecodeTo)
{
    const std::vector<std::pair<const char*, QByteArray>> cas = {
        {"empty", QByteArray()},
        {"ASCII", QByteArray("Dupont-Martin")},
        {"ASCII over eight bytes at a time", QByteArray("abcdefghijklmnopqrstuvwxyz0123456789")},
        {"a zero inside", QByteArray("a\0b", 3)},
        {"accents", QByteArray("\xC3\x89lise \xC3\x98"
                               "deg\xC3\xA5rd")},
        {"3 and 4 bytes", QByteArray("\xE2\x82\xAC \xF0\x9F\x98\x80")},
        {"the last character", QByteArray("\xF4\x8F\xBF\xBD")},
        {"past the last character", QByteArray("\xF4\x90\x80\x80")},
        {"an overlong slash", QByteArray("a\xC0\xAF")},
        {"an overlong 3-byte form", QByteArray("\xE0\x80\xAF")},
        {"a surrogate in UTF-8", QByteArray("x\xED\xA0\x80y")},
        {"a lone continuation byte", QByteArray("ab\x80")},
        {"cut after the first byte", QByteArray("ab\xC3")},
        {"cut in a 4-byte character", QByteArray("\xF0\x9F\x98")},
        {"a byte never in UTF-8", QByteArray("\xFFok")},
        {"a byte-order mark first", QByteArray("\xEF\xBB\xBF"
                                               "abc")},
        {"a byte-order mark inside", QByteArray("abc\xEF\xBB\xBF")},
        {"a noncharacter", QByteArray("\xEF\xBF\xBE")},
        {"U+FDD0", QByteArray("\xEF\xB7\x90")},
        {"the replacement character", QByteArray("\xEF\xBF\xBD")},
        {"the longest in a block", QByteArray(TTexteCompact::TailleMaximaleDansBloc, 'a')},
        {"one longer", QByteArray(TTexteCompact::TailleMaximaleDansBloc + 1, 'a')},
        {"long and damaged", QByteArray(600, 'a') + QByteArray("\xC3")},
    };
    TAreneTextes arene;
    for (const auto& [nom, octets] : cas) {
        AttendreCommeDecode(octets, nom);
        TPorteeLectureTextes portee(&arene);
        AttendreCommeDecode(octets, nom);
    }

    // Short strings of the bytes that matter to a decoder, every one compared.
    const unsigned char alphabet[] = {'a',  0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xC3, 0xDF, 0xE0, 0xED,
                                      0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F, 0x8F, 0x90, 0xBB, 0xBE};
    std::mt19937 hasard(54);
    TPorteeLectureTextes portee(&arene);
    for (int i = 0; i < 20000; ++i) {
        QByteArray octets;
        const int longueur = int(hasard() % 7);
        for (int j = 0; j < longueur; ++j)
            octets.append(char(alphabet[hasard() % sizeof(alphabet)]));
        AttendreCommeDecode(octets, octets.toHex().constData());
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST(TexteCompact, TextsReadAsUtf8MetAgainShareTheirBytesWithTextsPlaced)
{
    TAreneTextes arene;
    TPorteeLectureTextes portee(&arene);
    const TTexteCompact place = TTexteCompact::Lu(u"Mme");
    const TTexteCompact lu = TTexteCompact::LuUtf8("Mme");
    EXPECT_EQ(place.Octets().data(), lu.Octets().data());
    EXPECT_EQ(arene.NombreBlocs(), 1);
}

// ---- bytes held the same way (a record's ciphered values)

QByteArray OctetsLongs(qsizetype ALongueur)
{
    QByteArray octets(ALongueur, Qt::Uninitialized);
    for (qsizetype i = 0; i < ALongueur; ++i)
        octets[i] = char(uint8_t(i * 7 + 3));
    return octets;
}

QByteArray TousLesOctets()
{
    QByteArray octets;
    for (int i = 0; i < 256; ++i)
        octets.append(char(i));
    return octets;
}

TEST(OctetsCompacts, ReadBackTheBytesGivenOnTheirOwnAndInAnArena)
{
    const struct
    {
        const char* Cas;
        QByteArray Octets;
        bool DansUnBloc;
    } cas[] = {
        {"null", QByteArray(), false},
        {"empty", QByteArray(""), false},
        {"one zero byte", QByteArray(1, '\0'), true},
        {"a ciphered value's size", OctetsLongs(20), true},
        {"the longest with a 1-byte length", OctetsLongs(127), true},
        {"the shortest with a 2-byte length", OctetsLongs(128), true},
        // Bytes that are not UTF-8 are never read as text.
        {"every byte value", TousLesOctets(), true},
        {"the longest in a block", OctetsLongs(TTexteCompact::TailleMaximaleDansBloc), true},
        {"one longer", OctetsLongs(TTexteCompact::TailleMaximaleDansBloc + 1), false},
    };
    for (const auto& c : cas) {
        TAreneTextes arene;
        TOctetsCompacts lu;
        {
            TPorteeLectureTextes portee(&arene);
            lu = TOctetsCompacts::Lu(c.Octets);
        }
        const TOctetsCompacts seul(c.Octets);
        EXPECT_EQ(arene.NombreBlocs(), c.DansUnBloc ? 1 : 0) << c.Cas;
        for (const TOctetsCompacts* o : std::array<const TOctetsCompacts*, 2>{&lu, &seul}) {
            EXPECT_EQ(o->Octets(), QByteArrayView(c.Octets)) << c.Cas;
            EXPECT_EQ(o->size(), c.Octets.size()) << c.Cas;
            EXPECT_EQ(o->isEmpty(), c.Octets.isEmpty()) << c.Cas;
            EXPECT_EQ(QByteArray(*o), c.Octets) << c.Cas;
            EXPECT_EQ(o->Vue(), c.Octets) << c.Cas;
            EXPECT_EQ(QByteArray(o->begin(), o->end() - o->begin()), c.Octets) << c.Cas;
            EXPECT_TRUE(*o == c.Octets) << c.Cas;
        }
        EXPECT_TRUE(lu == seul) << c.Cas;
        EXPECT_EQ(lu.MemeStockage(seul), c.Octets.isEmpty()) << c.Cas;
        // A copy holds the very same bytes; a copy of the view does not outlive them.
        const TOctetsCompacts copie = lu;
        EXPECT_TRUE(copie.MemeStockage(lu)) << c.Cas;
        EXPECT_EQ(copie.Copie(), c.Octets) << c.Cas;
    }
}

TEST(OctetsCompacts, EqualityComparesTheBytes)
{
    TAreneTextes arene;
    TPorteeLectureTextes portee(&arene);
    EXPECT_TRUE(TOctetsCompacts::Lu("abc") == TOctetsCompacts(QByteArray("abc")));
    EXPECT_FALSE(TOctetsCompacts::Lu("abc") == TOctetsCompacts(QByteArray("abd")));
    EXPECT_FALSE(TOctetsCompacts::Lu("ab") == TOctetsCompacts(QByteArray("abc")));
    EXPECT_FALSE(TOctetsCompacts::Lu(QByteArray(1, '\0')) == TOctetsCompacts());
    EXPECT_TRUE(TOctetsCompacts() == TOctetsCompacts(QByteArray("")));
}

TEST(OctetsCompacts, BytesWrittenInPlaceAreTheValuesOwn)
{
    TAreneTextes arene;
    TOctetsCompacts voisin;
    TOctetsCompacts valeur;
    {
        TPorteeLectureTextes portee(&arene);
        voisin = TOctetsCompacts::Lu("voisin");
        valeur = TOctetsCompacts::Lu("valeur");
    }
    const TOctetsCompacts copie = valeur;
    // Written at the same size: the block and the copy keep their bytes.
    char* octets = valeur.DonneesModifiables();
    ASSERT_NE(octets, nullptr);
    octets[0] = 'V';
    EXPECT_TRUE(valeur == QByteArray("Valeur"));
    EXPECT_TRUE(copie == QByteArray("valeur"));
    EXPECT_TRUE(voisin == QByteArray("voisin"));
    // Held alone, it is written where it is.
    EXPECT_EQ(valeur.DonneesModifiables(), octets);
    // Grown: its bytes kept, zeroes after them; shrunk: its first bytes.
    octets = valeur.Redimensionner(8);
    EXPECT_EQ(valeur.Copie(), QByteArray("Valeur\0\0", 8));
    octets[7] = '!';
    EXPECT_EQ(valeur.Copie(), QByteArray("Valeur\0!", 8));
    valeur.Redimensionner(3);
    EXPECT_TRUE(valeur == QByteArray("Val"));
    EXPECT_EQ(valeur.Redimensionner(0), nullptr);
    EXPECT_TRUE(valeur.isEmpty());
    EXPECT_TRUE(copie == QByteArray("valeur"));
    // Too long for a handle's count: refused, the value as it was.
    TOctetsCompacts limite(QByteArray("x"));
    EXPECT_THROW(limite.Redimensionner(qsizetype(1) << 32), std::length_error);
    EXPECT_TRUE(limite == QByteArray("x"));
}

// The serialisers reach the bytes through the field's type information only.
TEST(OctetsCompacts, TheTypeInformationSizesWritesAndSwapsThem)
{
    const TTypeInfo* info = TypeInfo<TOctetsCompacts>();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->Kind, TTypeKind::tkDynArray);
    ASSERT_EQ(info->TypeElement, TypeInfo<uint8_t>());
    const TOperationsTableauDynamique& op = *info->OperationsTableau;
    TAreneTextes arene;
    TOctetsCompacts lu;
    {
        TPorteeLectureTextes portee(&arene);
        lu = TOctetsCompacts::Lu("stored");
    }
    const TOctetsCompacts copie = lu;
    TOctetsCompacts ecrit;
    op.Redimensionner(&ecrit, 4);
    for (int64_t i = 0; i < 4; ++i)
        *static_cast<char*>(op.Element(&ecrit, i)) = char('a' + i);
    EXPECT_TRUE(ecrit == QByteArray("abcd"));
    EXPECT_EQ(op.Longueur(&ecrit), 4);
    EXPECT_EQ(*static_cast<const char*>(op.ElementConst(&lu, 1)), 't');
    // Written through the operations, a value read into a block becomes its own.
    *static_cast<char*>(op.Element(&lu, 0)) = 'S';
    EXPECT_TRUE(lu == QByteArray("Stored"));
    EXPECT_TRUE(copie == QByteArray("stored"));
    op.Echanger(&lu, &ecrit);
    EXPECT_TRUE(lu == QByteArray("abcd"));
    EXPECT_TRUE(ecrit == QByteArray("Stored"));
}

// A login and a password hold their bytes compactly and still decipher, compare and change.
TEST(OctetsCompacts, CipheredValuesReadIntoAnArenaDecipherAndChange)
{
    TypeLoginChiffre donne;
    donne.SetEnClair(QStringLiteral("  Jean.Dupont "));
    TAreneTextes arene;
    TypeLoginChiffre lu;
    {
        TPorteeLectureTextes portee(&arene);
        lu.FValeurChiffree = TOctetsCompacts::Lu(donne.FValeurChiffree.Octets());
        lu.FModeComparaison = donne.FModeComparaison;
    }
    EXPECT_EQ(arene.NombreBlocs(), 1);
    EXPECT_EQ(lu.GetEnClair(), QStringLiteral("Jean.Dupont"));
    EXPECT_TRUE(lu.MemeValeurQue(donne));
    EXPECT_TRUE(lu.MemeValeurQue(QStringLiteral("jean.dupont")));
    EXPECT_EQ(lu.ToStringHexa(), donne.ToStringHexa());
    TypeLoginChiffre autre = lu;
    autre.SetEnClair(QStringLiteral("Paul"));
    EXPECT_EQ(lu.GetEnClair(), QStringLiteral("Jean.Dupont"));
    EXPECT_FALSE(autre.MemeValeurQue(lu));
    autre.FromStringHexa(lu.ToStringHexa());
    EXPECT_TRUE(autre.MemeValeurQue(lu));
    EXPECT_TRUE(autre.FValeurChiffree == lu.FValeurChiffree);
}

} // namespace
} // namespace orv
