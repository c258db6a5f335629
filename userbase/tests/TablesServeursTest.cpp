/*
 * Checks the uniqueness rules, look-ups, ordered lists and deletion guard of the data server and
 * secondary server tables. The tests work through a fresh TTablesUTI and compare the numbers that
 * creation returned with what the look-ups and lists give back. Table-driven cases rebuild their
 * tables for each row where articles are created, so an accepted row cannot disturb the next one.
 * Refusals are expected as exceptions, and several tests then read the table again to show that
 * the refused operation left nothing behind.
 */
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

using GenreSecondaire = TypeGenreServeurSecondaire;

// Turns the table's own array type into a vector, which can be compared with an expected list by
// EXPECT_EQ and printed when it differs. A length of zero gives an empty vector.
std::vector<uint32_t> VecteurTablesServeurs(const TCardinalDynArray& ANumeros)
{
    return std::vector<uint32_t>(ANumeros.data(), ANumeros.data() + ANumeros.Length());
}

} // namespace

// Each case against two servers: one with every name, one with empty system and published
// names. System names and GUIDs compare ignoring case but not accents or braces.
TEST(TableServeurDonnees, UniquenessOfGuidSystemNameAndPublishedName)
{
    // The two kinds of name treat empty text differently. An empty system name is a key like any
    // other, so a second one is refused, while empty published names may repeat. A refused row
    // collides on one key only: "SERVEUR1" meets "Serveur1", but its GUID {CCCC-3} is new and its
    // published name is empty.
    const struct
    {
        const char* Nom;
        QString GUID, NomSysteme, NomPublie;
        bool Accepte;
    } cas[] = {
        {"GUID in another case", u"{aaaa-1}"_s, u"x"_s, u""_s, false},
        {"GUID without braces", u"AAAA-1"_s, u"x"_s, u""_s, true},
        {"system name in another case", u"{CCCC-3}"_s, u"SERVEUR1"_s, u""_s, false},
        {"system name with an accent", u"{CCCC-3}"_s, u"Sérveur1"_s, u""_s, true},
        {"a second empty system name", u"{CCCC-3}"_s, u""_s, u"p"_s, false},
        {"published name in another case", u"{CCCC-3}"_s, u"x"_s, u"PUBLIC1"_s, false},
        {"a second empty published name", u"{CCCC-3}"_s, u"x"_s, u""_s, true},
        {"new names", u"{CCCC-3}"_s, u"x"_s, u"y"_s, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Rebuilt for each row, so the two servers below get numbers 1 and 2 and an accepted third
        // gets 3.
        TTablesUTI t;
        t.ServeurDonnees(u"{AAAA-1}"_s, u"Serveur1"_s, u"Public1"_s);
        t.ServeurDonnees(u"{BBBB-2}"_s, u""_s, u""_s);
        if (c.Accepte) {
            EXPECT_EQ(t.ServeurDonnees(c.GUID, c.NomSysteme, c.NomPublie), 3u);
        } else {
            EXPECT_THROW(t.ServeurDonnees(c.GUID, c.NomSysteme, c.NomPublie), EOperationImpossibleCS);
            EXPECT_EQ(t.ServeursDonnees->NombreArticles(), 2);
            EXPECT_EQ(t.ServeursDonnees->DernierIdent(), 2u); // the refused ident is given back
        }
    }
}

// A change that would take another server's key is refused and changes nothing; clearing a
// published name takes the server out of that index.
TEST(TableServeurDonnees, AModificationFollowsTheSameRules)
{
    TTablesUTI t;
    const uint32_t s1 = t.ServeurDonnees(u"{A}"_s, u"S1"_s, u"P1"_s);
    const uint32_t s2 = t.ServeurDonnees(u"{B}"_s, u"S2"_s, u"P2"_s);
    TypeServeurDonnees s;
    t.ServeursDonnees->GetArticle(s2, s);
    // Kept whole, so that the comparison after the refusal covers the entire article and not just
    // the published name.
    const TypeServeurDonnees avant = s;
    // Differs from the first server's "P1" by case only, which is enough to collide.
    s.NomPublie = u"p1"_s;
    EXPECT_THROW(t.ServeursDonnees->ModifierArticle(s2, s), EOperationImpossibleCS);
    // Read into a separate variable because s still holds the refused value.
    TypeServeurDonnees lu;
    t.ServeursDonnees->GetArticle(s2, lu);
    EXPECT_EQ(lu, avant);

    // Reloads s with the first server's article, which drops the refused "p1" left in it.
    t.ServeursDonnees->GetArticle(s1, s);
    s.NomPublie.clear();
    t.ServeursDonnees->ModifierArticle(s1, s);
    t.ServeursDonnees->GetArticle(s2, s);
    s.NomPublie.clear();
    // The second server can be cleared as well, because empty published names do not collide with
    // each other.
    t.ServeursDonnees->ModifierArticle(s2, s);
    EXPECT_EQ(t.ServeursDonnees->IndexNomPublie()->NombreArticles(), 0);
    // "P1" belonged to the first server until it was cleared. That a new server can take it shows
    // the old key really left the index.
    EXPECT_EQ(t.ServeurDonnees(u"{C}"_s, u"S3"_s, u"P1"_s), 3u);
}

// Both look-ups answer 0 when nothing matches, and neither one searches the other's field:
// "PLANNING" finds the first server by system name and nothing by GUID.
TEST(TableServeurDonnees, LookUps)
{
    TTablesUTI t;
    const uint32_t s1 = t.ServeurDonnees(u"{0A1B2C3D-AAAA}"_s, u"Planning"_s);
    const uint32_t s2 = t.ServeurDonnees(u"{0A1B2C3D-BBBB}"_s, u"Été"_s);
    // Each text goes through both look-ups, with the expected number for each. The GUIDs share
    // their first part, so a match on the beginning alone would not tell them apart. "été" finds
    // "Été", but "ete" finds nothing because accents count.
    const struct
    {
        QString Texte;
        uint32_t ParGUID, ParNomSysteme;
    } cas[] = {
        {u"{0a1b2c3d-aaaa}"_s, s1, 0},
        {u"0A1B2C3D-AAAA"_s, 0, 0},
        {u"{0A1B2C3D-BBBB}"_s, s2, 0},
        {u"PLANNING"_s, 0, s1},
        {u"été"_s, 0, s2},
        {u"ete"_s, 0, 0},
        {u""_s, 0, 0},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(t.ServeursDonnees->NumeroParGUID(c.Texte), c.ParGUID) << c.Texte.toStdString();
        EXPECT_EQ(t.ServeursDonnees->NumeroParNomSysteme(c.Texte), c.ParNomSysteme) << c.Texte.toStdString();
    }
}

TEST(TableServeurSecondaire, UniquenessOfTheKeyAndOfTheGuid)
{
    // The key is the data server, the kind and the published name together, so changing any one of
    // the three is enough to be accepted. Unlike a data server's published name, an empty name
    // takes part in this key: a second empty one is refused on the same server and kind, and
    // accepted on another server. The GUID is unique across the whole table, so {h1} collides with
    // {H1} even under another server and kind.
    const struct
    {
        const char* Nom;
        QString GUID;
        int Serveur; // 1 or 2: the data servers; anything else: that number
        GenreSecondaire Genre;
        QString NomPublie;
        bool Accepte;
    } cas[] = {
        {"same key in another case", u"{N}"_s, 1, GenreSecondaire::GSS_ServeurHttp, u"WEB"_s, false},
        {"same key with an empty name", u"{N}"_s, 1, GenreSecondaire::GSS_ServeurHttp, u""_s, false},
        {"another kind", u"{N}"_s, 1, GenreSecondaire::GSS_ServeurServiceWeb, u"Web"_s, true},
        {"another data server", u"{N}"_s, 2, GenreSecondaire::GSS_Relais, u"Web"_s, true},
        {"an empty name on another data server", u"{N}"_s, 2, GenreSecondaire::GSS_ServeurHttp, u""_s, true},
        {"GUID in another case", u"{h1}"_s, 2, GenreSecondaire::GSS_Relais, u"Autre"_s, false},
        {"no data server", u"{N}"_s, 0, GenreSecondaire::GSS_ServeurHttp, u"Neuf"_s, false},
        {"a missing data server", u"{N}"_s, 99, GenreSecondaire::GSS_ServeurHttp, u"Neuf"_s, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TTablesUTI t;
        const uint32_t d1 = t.ServeurDonnees(u"{D1}"_s, u"D1"_s);
        const uint32_t d2 = t.ServeurDonnees(u"{D2}"_s, u"D2"_s);
        t.ServeurSecondaire(u"{H1}"_s, d1, GenreSecondaire::GSS_ServeurHttp, u"Web"_s);
        t.ServeurSecondaire(u"{H2}"_s, d1, GenreSecondaire::GSS_ServeurHttp, u""_s);
        t.ServeurSecondaire(u"{R1}"_s, d1, GenreSecondaire::GSS_Relais, u"Web"_s);
        // Rows are written before the tables exist, so 1 and 2 stand for the servers created
        // above. Other values go through unchanged: 0 tests an absent reference and 99 a number
        // that no server has.
        const uint32_t serveur = c.Serveur == 1 ? d1 : (c.Serveur == 2 ? d2 : uint32_t(c.Serveur));
        if (c.Accepte) {
            // Three secondary servers already exist, so an accepted one gets number 4.
            EXPECT_EQ(t.ServeurSecondaire(c.GUID, serveur, c.Genre, c.NomPublie), 4u);
        } else {
            EXPECT_THROW(t.ServeurSecondaire(c.GUID, serveur, c.Genre, c.NomPublie), EOperationImpossibleCS);
            EXPECT_EQ(t.ServeursSecondaires->NombreArticles(), 3);
        }
    }
}

// Created out of the index's order, listed in it: kind, then published name, then number.
TEST(TableServeurSecondaire, LookUpsAndLists)
{
    TTablesUTI t;
    const uint32_t d1 = t.ServeurDonnees(u"{D1}"_s, u"D1"_s);
    const uint32_t d2 = t.ServeurDonnees(u"{D2}"_s, u"D2"_s);
    const uint32_t d3 = t.ServeurDonnees(u"{D3}"_s, u"D3"_s);
    // With numbers given from 1 in order of creation, these are relais 1, webB 2, autre 3, webVide
    // 4 and webA 5. The full list expected for d1 is then 4, 5, 2, 1, which neither creation order
    // nor number order could produce by chance.
    const uint32_t relais = t.ServeurSecondaire(u"{R}"_s, d1, GenreSecondaire::GSS_Relais, u"A"_s);
    const uint32_t webB = t.ServeurSecondaire(u"{WB}"_s, d1, GenreSecondaire::GSS_ServeurHttp, u"b"_s);
    const uint32_t autre = t.ServeurSecondaire(u"{X}"_s, d2, GenreSecondaire::GSS_ServeurHttp, u"a"_s);
    const uint32_t webVide = t.ServeurSecondaire(u"{WV}"_s, d1, GenreSecondaire::GSS_ServeurHttp, u""_s);
    const uint32_t webA = t.ServeurSecondaire(u"{WA}"_s, d1, GenreSecondaire::GSS_ServeurHttp, u"A"_s);

    TXiServeurSecondaire& s = *t.ServeursSecondaires;
    EXPECT_EQ(s.NumeroParGUID(u"{wb}"_s), webB);
    EXPECT_EQ(s.NumeroParGUID(u"WB"_s), 0u);
    // The empty name is searched as an exact key: it finds the article whose name is empty and
    // does not mean "any name".
    EXPECT_EQ(s.NumeroParServeurGenreNom(d1, GenreSecondaire::GSS_ServeurHttp, u""_s), webVide);
    EXPECT_EQ(s.NumeroParServeurGenreNom(d1, GenreSecondaire::GSS_ServeurHttp, u"B"_s), webB);
    EXPECT_EQ(s.NumeroParServeurGenreNom(d1, GenreSecondaire::GSS_Relais, u"a"_s), relais);
    EXPECT_EQ(s.NumeroParServeurGenreNom(d2, GenreSecondaire::GSS_ServeurHttp, u"A"_s), autre);
    // d2 has a server named "a", but of another kind, so the whole key has to match.
    EXPECT_EQ(s.NumeroParServeurGenreNom(d2, GenreSecondaire::GSS_Relais, u"A"_s), 0u);

    const struct
    {
        uint32_t Serveur;
        int Genre; // -1: every kind
        // Expected numbers in list order. For d1 the empty name comes first, then "A", then "b",
        // and the relay follows because its kind sorts after the HTTP servers, although its name
        // is "A".
        std::vector<uint32_t> Attendu;
    } listes[] = {
        {d1, -1, {webVide, webA, webB, relais}},
        {d1, int(GenreSecondaire::GSS_ServeurHttp), {webVide, webA, webB}},
        {d1, int(GenreSecondaire::GSS_ServeurServiceWeb), {}},
        {d1, int(GenreSecondaire::GSS_Relais), {relais}},
        {d2, -1, {autre}},
        {d3, -1, {}},
        {d3, int(GenreSecondaire::GSS_ServeurHttp), {}},
    };
    for (const auto& l : listes) {
        // Starts with a number that belongs to no article, so a list call that appended to the
        // array, or left it alone when nothing matches, would show up in the comparison.
        TCardinalDynArray numeros{77};
        if (l.Genre < 0)
            s.ListeParServeur(l.Serveur, numeros);
        else
            s.ListeParServeurEtGenre(l.Serveur, GenreSecondaire(l.Genre), numeros);
        EXPECT_EQ(VecteurTablesServeurs(numeros), l.Attendu) << "server " << l.Serveur << ", kind " << l.Genre;
    }
}

// A data server that still has secondary servers cannot go through the checked deletion.
TEST(TableServeurSecondaire, ADataServerInUseIsNotDeleted)
{
    TTablesUTI t;
    const uint32_t d1 = t.ServeurDonnees(u"{D1}"_s, u"D1"_s);
    const uint32_t d2 = t.ServeurDonnees(u"{D2}"_s, u"D2"_s);
    const uint32_t s1 = t.ServeurSecondaire(u"{S}"_s, d1, GenreSecondaire::GSS_ServeurHttp, u"W"_s);
    // Refused while s1 refers to d1. The next check makes sure the exception came before anything
    // was removed.
    EXPECT_THROW(t.ServeursDonnees->SupprimerArticle(d1), EExceptionReferencementArticleSurSuppression);
    EXPECT_TRUE(t.ServeursDonnees->Existe(d1));
    TypeServeurSecondaire s;
    t.ServeursSecondaires->GetArticle(s1, s);
    // The data server is as mandatory on modification as on creation, so a secondary server cannot
    // be detached by writing 0. It has to move to another existing server.
    s.NumeroServeurDonnees = 0;
    EXPECT_THROW(t.ServeursSecondaires->ModifierArticle(s1, s), EOperationImpossibleCS);
    s.NumeroServeurDonnees = d2;
    t.ServeursSecondaires->ModifierArticle(s1, s);
    // The same call that was refused above goes through now that s1 refers to d2, so the guard
    // follows the current reference and not the one given at creation.
    t.ServeursDonnees->SupprimerArticle(d1);
    EXPECT_FALSE(t.ServeursDonnees->Existe(d1));
}

} // namespace orv
