// Values set in shared blocks read as the values given, stay whole after the arena and their
// neighbours are gone, and never change a neighbour when they change themselves (the
// sanitizer build sees any write or read outside a live block).

#include "foundation/AreneTextes.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <vector>

namespace orv {
namespace {

QString TexteArene(int ANumero, qsizetype ALongueur)
{
    QString texte;
    for (qsizetype i = 0; i < ALongueur; ++i)
        texte += QChar(char16_t(u'a' + (ANumero + i) % 26));
    return texte;
}

TEST(AreneTextes, PlacedValuesReadAsGivenAndOnlyShortOnesAreMoved)
{
    const struct
    {
        const char* Cas;
        QString Texte;
        bool DansUnBloc;
    } cas[] = {
        {"null", QString(), false},
        {"empty", QStringLiteral(""), false},
        {"one character", QStringLiteral("x"), true},
        {"accents and a pair of surrogates", QString::fromUtf8("Élise \xF0\x9F\x98\x80 Ødegård"), true},
        {"a zero inside", QString::fromUtf16(u"a\0b", 3), true},
        {"the longest placed", TexteArene(1, TAreneTextes::TailleMaximaleValeur), true},
        {"one longer", TexteArene(2, TAreneTextes::TailleMaximaleValeur + 1), false},
    };
    TAreneTextes arene;
    for (const auto& c : cas) {
        const QString place = arene.Placer(c.Texte);
        EXPECT_EQ(place, c.Texte) << c.Cas;
        EXPECT_EQ(place.isNull(), c.Texte.isNull()) << c.Cas;
        EXPECT_EQ(place.constData() != c.Texte.constData(), c.DansUnBloc) << c.Cas;
        // Qt's own blocks end a text with a zero; callers of utf16() count on it.
        if (c.DansUnBloc) {
            EXPECT_EQ(place.constData()[place.size()], QChar(u'\0')) << c.Cas;
        }
        const QByteArray octets = c.Texte.toUtf8();
        const QByteArray octetsPlaces = arene.Placer(octets);
        EXPECT_EQ(octetsPlaces, octets) << c.Cas;
        EXPECT_EQ(octetsPlaces.isNull(), octets.isNull()) << c.Cas;
    }
}

TEST(AreneTextes, ValuesOutliveTheArenaAndTheirNeighbours)
{
    std::vector<QString> textes;
    std::vector<QByteArray> octets;
    int64_t reserve = 0;
    {
        TAreneTextes arene;
        // Enough for several blocks, each twice the last up to the largest.
        for (int i = 0; i < 20000; ++i) {
            textes.push_back(arene.Placer(TexteArene(i, 1 + i % 40)));
            octets.push_back(arene.Placer(TexteArene(i, 1 + i % 30).toLatin1()));
        }
        EXPECT_GT(arene.NombreBlocs(), 4);
        reserve = arene.OctetsReserves();
    }
    // Little more than the values themselves and their ending zeros.
    int64_t utiles = 0;
    for (int i = 0; i < 20000; ++i)
        utiles += 2 * (1 + i % 40 + 1) + (1 + i % 30 + 1);
    EXPECT_LT(reserve, utiles * 2);
    // Every other value goes: the blocks stay for the ones left.
    for (size_t i = 0; i < textes.size(); i += 2) {
        textes[i] = QString();
        octets[i] = QByteArray();
    }
    for (size_t i = 1; i < textes.size(); i += 2) {
        ASSERT_EQ(textes[i], TexteArene(int(i), qsizetype(1 + i % 40))) << i;
        ASSERT_EQ(octets[i], TexteArene(int(i), qsizetype(1 + i % 30)).toLatin1()) << i;
    }
}

TEST(AreneTextes, AChangedValueLeavesItsNeighboursAlone)
{
    TAreneTextes arene;
    QString premier = arene.Placer(QStringLiteral("premier"));
    QString second = arene.Placer(QStringLiteral("second"));
    QString copie = second;
    QByteArray octets = arene.Placer(QByteArrayLiteral("octets"));
    QByteArray voisin = arene.Placer(QByteArrayLiteral("voisin"));

    // Shared with its neighbours: the change gets a block of its own.
    premier += QStringLiteral(" et bien plus long que la place qui le suit");
    premier[0] = u'P';
    octets.append(QByteArrayLiteral(" et plus"));
    octets[0] = 'O';
    EXPECT_EQ(premier, QStringLiteral("Premier et bien plus long que la place qui le suit"));
    EXPECT_EQ(second, QStringLiteral("second"));
    EXPECT_EQ(copie, QStringLiteral("second"));
    EXPECT_EQ(octets, QByteArrayLiteral("Octets et plus"));
    EXPECT_EQ(voisin, QByteArrayLiteral("voisin"));

    second.clear();
    copie.resize(3);
    EXPECT_EQ(copie, QStringLiteral("sec"));
}

TEST(AreneTextes, TheLastValueOfABlockMayGrowAndShrinkInPlace)
{
    auto arene = std::make_unique<TAreneTextes>();
    std::vector<QString> voisins;
    std::vector<QByteArray> voisinsOctets;
    const auto placerVoisins = [&] {
        for (int i = 0; i < 10; ++i) {
            voisins.push_back(arene->Placer(TexteArene(i, 20)));
            voisinsOctets.push_back(arene->Placer(TexteArene(i, 20).toLatin1()));
        }
    };
    placerVoisins();
    QString dernier = arene->Placer(QStringLiteral("milieu"));
    QByteArray octets = arene->Placer(QByteArrayLiteral("milieu"));
    placerVoisins();
    voisins.clear();
    voisinsOctets.clear();
    arene.reset();
    // Alone in its block now: the block is its to grow in, past its end too.
    const QString ajout = TexteArene(7, 3 * TAreneTextes::TaillePremierBloc);
    dernier.append(ajout);
    dernier.prepend(QStringLiteral(">"));
    EXPECT_EQ(dernier, QStringLiteral(">milieu") + ajout);
    dernier.squeeze();
    dernier.truncate(4);
    EXPECT_EQ(dernier, QStringLiteral(">mil"));
    octets.append(ajout.toLatin1());
    EXPECT_EQ(octets, QByteArrayLiteral("milieu") + ajout.toLatin1());
}

} // namespace
} // namespace orv
