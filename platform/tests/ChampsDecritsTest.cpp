// Records described once: the build-time check that a description names every field of its
// struct, and the walks over descriptions (copies by name with their exceptions, comparisons).

#include "platform/rtti/ChampsDecrits.h"

#include <QString>
#include <QStringList>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace orv {
namespace essai_champs_decrits {

struct TComplet
{
    uint32_t Ident = 0;
    QString Nom;
    std::vector<uint8_t> Octets;
    bool Drapeau = false;
};
ORV_DECRIRE_ENREGISTREMENT(TComplet, (Ident, Nom, Octets, Drapeau))

// A field added to the struct and not to its list; a bool that fits the padding of the one
// before it changes neither the size nor any offset of the fields listed.
struct TChampOublie
{
    uint32_t Ident = 0;
    bool Drapeau = false;
    bool Oublie = false;
};
BOOST_DESCRIBE_STRUCT(TChampOublie, (), (Ident, Drapeau))

struct TAvecAgregat
{
    uint32_t Ident = 0;
    TComplet Interne;
    std::array<uint8_t, 3> Tableau{};
};
BOOST_DESCRIBE_STRUCT(TAvecAgregat, (), (Ident, Interne, Tableau))

struct TStocke
{
    uint32_t Ident = 0;
    QString Nom;
    uint32_t Reference = 0;
};
BOOST_DESCRIBE_STRUCT(TStocke, (), (Ident, Nom, Reference))

static_assert(DescriptionComplete<TComplet>());
static_assert(!DescriptionComplete<TChampOublie>());
static_assert(sizeof(TChampOublie) == 8, "the forgotten field hides in padding");
static_assert(NombreChampsDeclares<TAvecAgregat> == 3, "aggregate fields count once each");
static_assert(DescriptionComplete<TAvecAgregat>());

static_assert(std::string_view(NomChamp<&TComplet::Octets>()) == "Octets");
static_assert(IndiceChamp<TComplet>("Drapeau") == 3 && !AChamp<TComplet>("Absent"));
static_assert(TChampsParticuliers<&TComplet::Octets, &TStocke::Reference>::Contient("Reference"));
static_assert(!TChampsParticuliers<&TComplet::Octets>::Contient("Nom"));
// Every stored field is in the record or an exception; the record's Octets and Drapeau are not
// stored unless they are exceptions too.
static_assert(ChampsRetrouves<TStocke, TComplet, TChampsParticuliers<&TStocke::Reference>>());
static_assert(!ChampsRetrouves<TStocke, TComplet, TChampsParticuliers<>>());
static_assert(!ChampsRetrouves<TComplet, TStocke, TChampsParticuliers<&TComplet::Octets>>());
static_assert(ChampsRetrouves<TComplet, TStocke, TChampsParticuliers<&TComplet::Octets, &TComplet::Drapeau>>());

TEST(ChampsDecrits, CopiesTheFieldsOfOneNameExceptionsApartAndStopsAtARefusal)
{
    TComplet source;
    source.Ident = 7;
    source.Nom = QStringLiteral("Élise");
    TStocke stocke;
    stocke.Reference = 99;
    QStringList vus;
    const char* refus = CopierChampsHomonymes<TChampsParticuliers<&TStocke::Reference>>(
        source, stocke, [&](const char* ANom, const auto& AValeur, auto& ADestination) {
            vus << QString::fromUtf8(ANom);
            ADestination = AValeur;
            return true;
        });
    EXPECT_EQ(refus, nullptr);
    EXPECT_EQ(vus, QStringList({QStringLiteral("Ident"), QStringLiteral("Nom")}));
    EXPECT_EQ(stocke.Ident, 7u);
    EXPECT_EQ(stocke.Nom, QStringLiteral("Élise"));
    EXPECT_EQ(stocke.Reference, 99u);

    // Refused at Ident: Nom is left as it was.
    TStocke autre;
    refus = CopierChampsHomonymes<TChampsParticuliers<>>(source, autre,
                                                         [](const char*, const auto&, auto&) { return false; });
    EXPECT_STREQ(refus, "Ident");
    EXPECT_TRUE(autre.Nom.isEmpty());
}

TEST(ChampsDecrits, ComparesFieldByFieldThroughTheGivenComparison)
{
    TComplet a;
    a.Nom = QStringLiteral("a");
    TComplet b = a;
    auto egal = [](const auto& X, const auto& Y) { return X == Y; };
    EXPECT_TRUE(MemesChamps(a, b, egal));
    b.Drapeau = true;
    EXPECT_FALSE(MemesChamps(a, b, egal));
    // A comparison that ignores the case of texts sees "a" and "A" alike.
    b = a;
    b.Nom = QStringLiteral("A");
    auto sansCasse = [](const auto& X, const auto& Y) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(X)>, QString>)
            return X.compare(Y, Qt::CaseInsensitive) == 0;
        else
            return X == Y;
    };
    EXPECT_FALSE(MemesChamps(a, b, egal));
    EXPECT_TRUE(MemesChamps(a, b, sansCasse));
}

} // namespace essai_champs_decrits
} // namespace orv
