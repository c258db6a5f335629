// Compact texts read back as the texts given, whether they sit in an arena's block or on their
// own; copies, changes and other threads never disturb another value; a block goes with the
// last text that points into it (the sanitizer build sees any read of a freed block).

#include "foundation/TexteCompact.h"
#include "foundation/AreneTextes.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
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
            if (c.Utf8)
                EXPECT_EQ(t->Octets(), c.Texte.toUtf8()) << c.Cas;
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
    for (size_t i = 0; i < gardes.size(); ++i)
        EXPECT_EQ(gardes[i].Texte(), TexteLong(300) + QString::number(i * 250));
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

} // namespace
} // namespace orv
