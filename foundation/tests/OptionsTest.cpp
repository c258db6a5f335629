/*
 * Checks two option records, their defaults and the texts an options screen would show, by walking
 * them with ParcourirOptions. Lister flattens a record into a map from option path to description
 * and default text, and both tests compare entries of that map with literals. The tests also read
 * the live global records directly, so they rely on nothing having changed those beforehand. The
 * second test empties and refills its global record, in that order.
 */
#include "foundation/OptionsCommunProduits.h"
#include "foundation/OptionsLibrairies.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

namespace orv {

namespace {

// What an options screen sees: every option's path, description and default as text.
template <class T>
std::map<QString, std::pair<QString, QString>> Lister(T& AValeurs, const T& ADefauts)
{
    std::map<QString, std::pair<QString, QString>> options;
    // The visitor is generic because each option arrives with its own C++ type; the body is
    // compiled separately for each of them.
    ParcourirOptions(AValeurs, ADefauts,
                     [&](const QString& AChemin, const DeclOption& ADecl, auto&, const auto& ADefaut) {
                         using TypeValeur = std::remove_cvref_t<decltype(ADefaut)>;
                         QString texte;
                         // bool needs its own branch ahead of the numeric fallback, which would
                         // give "1" or "0" instead of "True" or "False". An enum value with no
                         // described name becomes "?".
                         if constexpr (std::is_same_v<TypeValeur, bool>)
                             texte = ADefaut ? QStringLiteral("True") : QStringLiteral("False");
                         else if constexpr (std::is_same_v<TypeValeur, QString>)
                             texte = ADefaut;
                         else if constexpr (std::is_enum_v<TypeValeur>)
                             texte = QString::fromLatin1(boost::describe::enum_to_string(ADefaut, "?"));
                         else
                             texte = QString::number(ADefaut);
                         // Keyed by full path, so two options with the same path would leave one
                         // entry and lower the size the tests check.
                         options[AChemin] = {ADecl.Description(), texte};
                     });
    return options;
}

} // namespace

TEST(OptionsLibrairies, DefaultsAtStartAndEveryOptionIsDescribed)
{
    EXPECT_TRUE(OptionsLibrairies.xi.IgnoreCheckCurrent);
    EXPECT_TRUE(OptionsLibrairies.serveurhttp.ActiverKeepAlive);
    EXPECT_EQ(OptionsLibrairies.resultatbase.profondeurpileappels, -1);
    EXPECT_EQ(OptionsLibrairies.reseau.TaillePaquetsFlux, 64u);
    EXPECT_FALSE(OptionsLibrairies.debug);

    EXPECT_EQ(NomOptions<TypeOptionsLibrairies>(), QStringLiteral("Options Librairies"));
    // A local copy, so the edit made further down does not reach the global record or the
    // defaults.
    TypeOptionsLibrairies valeurs = OptionsLibrairiesParDefaut;
    auto options = Lister(valeurs, OptionsLibrairiesParDefaut);
    // Adding or removing an option changes this total, which must then be updated here.
    EXPECT_EQ(options.size(), 23u);
    for (const auto& [chemin, option] : options) {
        EXPECT_FALSE(option.first.isEmpty()) << chemin.toStdString();
    }
    EXPECT_EQ(options[QStringLiteral("xi.IgnoreCheckCurrent")],
              std::make_pair(QStringLiteral("ignore interdiction usage article \"courant\""), QStringLiteral("True")));
    EXPECT_EQ(options[QStringLiteral("assertions.asm_int_3")].second, QStringLiteral("cAssertStd"));
    EXPECT_EQ(options[QStringLiteral("resultatbase.profondeurpileappels")].second, QStringLiteral("-1"));
    EXPECT_EQ(options[QStringLiteral("reseau.TaillePaquetsFlux")].first,
              QStringLiteral("Taille des \"paquets\" lors de l'envoi de flux (en Ko)"));

    // The live record is what the screen edits, field by field.
    ParcourirOptions(valeurs, OptionsLibrairiesParDefaut,
                     [](const QString& AChemin, const DeclOption&, auto& AValeur, const auto&) {
                         // The type test must be made at compile time, since the assignment of
                         // true is compiled only for bool fields. AValeur refers to the field
                         // inside valeurs, which is why the change is visible after the walk.
                         if constexpr (std::is_same_v<std::remove_cvref_t<decltype(AValeur)>, bool>)
                             if (AChemin == QStringLiteral("netbase.verificationpostlecture"))
                                 AValeur = true;
                     });
    EXPECT_TRUE(valeurs.netbase.verificationpostlecture);
}

TEST(OptionsCommunProduits, DefaultsNamesAndTextsReleasedAtEnd)
{
    EXPECT_EQ(NomOptions<TypeOptionsCommunProduits>(), QStringLiteral("Options CommunProduits"));
    EXPECT_TRUE(OptionsCommunProduits.VerifRegistreMenuTramontis);
    EXPECT_TRUE(OptionsCommunProduits.majautoserviceweb.actif);
    EXPECT_EQ(OptionsCommunProduits.SMS.PortServeurTest, 80);
    EXPECT_EQ(OptionsCommunProduits.SMS.VersionGestionnaireSMS, 30);
    EXPECT_EQ(OptionsCommunProduits.NotifiantReseau.Seuil, 20);
    EXPECT_FALSE(OptionsCommunProduits.SMS.NomServeurTest.isEmpty());

    TypeOptionsCommunProduits valeurs = OptionsCommunProduitsParDefaut();
    auto options = Lister(valeurs, OptionsCommunProduitsParDefaut());
    EXPECT_EQ(options.size(), 32u);
    EXPECT_EQ(options.count(QStringLiteral("serveurhttp.TracesThreadEcoute")), 1u);
    EXPECT_EQ(options[QStringLiteral("UrlExportAutoHebergement")].second, QString());
    EXPECT_EQ(options[QStringLiteral("majautoserviceweb.timersleep")].second, QStringLiteral("0"));

    // Finalising empties the server name in the global record; initialising again restores it, so
    // tests that run later in the same process still find it filled.
    FinaliserOptionsCommunProduits();
    EXPECT_TRUE(OptionsCommunProduits.SMS.NomServeurTest.isEmpty());
    InitialiserOptionsCommunProduits();
    EXPECT_FALSE(OptionsCommunProduits.SMS.NomServeurTest.isEmpty());
}

} // namespace orv
