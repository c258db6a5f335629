// The plannings list's rows over the test base: the tree order (HTTP before web service, names
// by the user's collation), collapsing, the default labels, the selection by server numbers
// across rebuilds, and the publication creation's free default name.

#include "admin/model/AffichageServeursPlanning.h"
#include "admin/model/tests/BaseAdminEssai.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Holds the list under test over the base's data-server and secondary-server tables. The list
// starts unfilled, so a test changes the base first and then calls Remplir.
class AffichageServeursPlanning : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        // The base comes first because the list is built on two of its tables.
        BaseAdminEssai::SetUp();
        Table = std::make_unique<TAffichageListeServeurPlanning>(Base->XiServeurDonnees(), Base->XiServeurSecondaire());
    }
    void TearDown() override
    {
        // The reverse of the set-up: the list goes while the tables it was built on still exist.
        Table.reset();
        BaseAdminEssai::TearDown();
    }

    // The visible rows as "name" with a leading "  " for a publication.
    QStringList Lignes()
    {
        QStringList t;
        // Ranks start at 1, which leaves 0 free to mean "no row" in the look-ups.
        for (int32_t rang = 1; rang <= Table->NombreLignes(); ++rang) {
            TypeAffichageServeurPlanning l;
            Table->LireLigne(rang, l);
            t << (l.NumeroServeurSecondaire != 0 ? u"  "_s : QString()) + l.Nom;
        }
        return t;
    }

    uint32_t Publication(uint32_t ADonnees, TypeGenreServeurSecondaire AGenre, const QString& ANom)
    {
        uint32_t numero = 0;
        // Goes through the service, with a root derived from the name: "Z" is published under
        // "rz".
        GetServiceServeurSecondaireDeBase(Base)->Creer(ADonnees, AGenre, ANom, u"r"_s + ANom.toLower(), numero);
        // A failed creation is reported but the test goes on, with 0 as the number.
        EXPECT_NE(numero, 0u);
        return numero;
    }

    // A change written straight into the table, as another client's would arrive.
    template <class T, class X, class F>
    static void ChangerArticlePlanningEssai(X* AXi, uint32_t ANumero, F AChangement)
    {
        // The article is read whole, changed and written back, so the fields the caller leaves
        // alone keep their values. The list is not told: the test must call Remplir or MettreAJour
        // to see the change.
        T article;
        AXi->GetArticle(ANumero, article);
        AChangement(article);
        ASSERT_TRUE(AXi->Modifier(ANumero, article));
    }

    std::unique_ptr<TAffichageListeServeurPlanning> Table;
};

constexpr auto GenreHttp = TypeGenreServeurSecondaire::GSS_ServeurHttp;
constexpr auto GenreServiceWeb = TypeGenreServeurSecondaire::GSS_ServeurServiceWeb;

// The names are chosen to separate the two sorting rules: "m" comes before "Z" whatever the case,
// and "A" comes last because the kind counts before the name.
TEST_F(AffichageServeursPlanning, PlanningsByNameEachFollowedByHttpThenWebServicePublications)
{
    uint32_t b = 0;
    ASSERT_TRUE(CreerServeurDonnees(u"bravo"_s, b));
    Publication(b, GenreHttp, u"Z"_s);
    Publication(b, GenreServiceWeb, u"A"_s);
    Publication(b, GenreHttp, u"m"_s);
    Table->Remplir();
    // The relay of "EnService" is no publication; its web service shows the name it was given.
    EXPECT_EQ(Lignes(), (QStringList{u"Arrete"_s, u"bravo"_s, u"  m"_s, u"  Z"_s, u"  A"_s, u"EnService"_s, u"  Web"_s,
                                     u"  Service"_s}));
}

TEST_F(AffichageServeursPlanning, APublicationWithoutNameShowsItsKindsLabel)
{
    ChangerArticlePlanningEssai<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Web,
                                                       [](TypeServeurSecondaire& A) { A.NomPublie.clear(); });
    Table->Remplir();
    // Skips "Arrete" and "EnService", the two rows above the publications.
    EXPECT_EQ(Lignes().mid(2), (QStringList{u"  Web"_s, u"  Service Web ORVENTA"_s}));
}

// The five rows are Arrete, EnService, its publications Web and Service, then Zulu. Rank 2 is
// therefore the planning that can collapse, and Zulu is the row whose rank must move.
TEST_F(AffichageServeursPlanning, CollapsingHidesThePublicationsAndShiftsTheRanksBelow)
{
    uint32_t z = 0;
    ASSERT_TRUE(CreerServeurDonnees(u"Zulu"_s, z));
    Table->Remplir();
    ASSERT_EQ(Table->NombreLignes(), 5);
    EXPECT_EQ(Table->SelectionServeursDonnees()->GetNombreNumerosExternes(), 0);
    // Selected by server number, not by rank; the rank is worked out from the current rows.
    Table->SelectionServeursDonnees()->SetNumerosExternes({z});
    EXPECT_EQ(Table->SelectionServeursDonnees()->GetPremierRang(), 5);

    // Two rows disappear above Zulu, so its rank goes from 5 to 3 while the selected number stays
    // the same.
    Table->BasculerDeploiement(2);
    EXPECT_EQ(Lignes(), (QStringList{u"Arrete"_s, u"EnService"_s, u"Zulu"_s}));
    EXPECT_EQ(Table->SelectionServeursDonnees()->GetPremierRang(), 3);
    // Out of range does nothing.
    Table->BasculerDeploiement(0);
    // Three rows are left, so 0 and 4 are the nearest ranks outside the list on either side.
    Table->BasculerDeploiement(4);
    TypeAffichageServeurPlanning l;
    // A marker value: reading a rank that does not exist must leave the caller's record as it was.
    l.Nom = u"intact"_s;
    Table->LireLigne(4, l);
    EXPECT_EQ(l.Nom, u"intact"_s);

    Table->BasculerDeploiement(2);
    EXPECT_EQ(Table->NombreLignes(), 5);
    // A rewrite of the planning's row expands it again.
    Table->BasculerDeploiement(2);
    // The first list names changed data servers, the second changed publications.
    Table->MettreAJour({ServeurEnService}, {});
    EXPECT_EQ(Table->NombreLignes(), 5);
}

// Data servers and publications have separate selections, so one of each is set and both are
// followed.
TEST_F(AffichageServeursPlanning, TheSelectionFollowsServerNumbersThroughUpdates)
{
    Table->Remplir();
    Table->SelectionServeursDonnees()->SetNumerosExternes({ServeurArrete});
    Table->SelectionServeursSecondaires()->SetNumerosExternes({Web});
    EXPECT_EQ(Table->SelectionServeursDonnees()->GetNombreNumerosExternes(), 1);
    EXPECT_EQ(Table->SelectionServeursSecondaires()->GetPremierNumeroExterne(), Web);

    // Renamed in the base: the row moves, the selection follows it.
    ChangerArticlePlanningEssai<TypeServeurDonnees>(Base->XiServeurDonnees(), ServeurArrete,
                                                    [](TypeServeurDonnees& A) { A.NomSysteme = u"Zéro"_s; });
    Table->MettreAJour({ServeurArrete}, {});
    EXPECT_EQ(Lignes().last(), u"Zéro"_s);
    // "Zéro" sorts after "EnService" and its publications, so the selected row is now the last
    // one.
    EXPECT_EQ(Table->SelectionServeursDonnees()->GetPremierRang(), Table->NombreLignes());

    // Deleted in the base: its rows go, and the selection with them.
    ASSERT_TRUE(SupprimerServeurDonnees(ServeurArrete));
    // Added before the update so that a single call has to handle a removal and an insertion
    // together.
    const uint32_t nouvelle = AjouterServeurSecondaire(ServeurEnService, GenreHttp);
    // A deleted server is announced by the same list as a changed one; its rows go because the
    // table no longer has it.
    Table->MettreAJour({ServeurArrete}, {Web, nouvelle});
    EXPECT_EQ(Table->SelectionServeursDonnees()->GetNombreNumerosExternes(), 0);
    EXPECT_EQ(Lignes(), (QStringList{u"EnService"_s, u"  ORVENTA.net"_s, u"  Web"_s, u"  Service"_s}));
    // Zero is the answer for a server without a row.
    EXPECT_EQ(Table->ChercherLigne(ServeurArrete, 0), 0u);
    EXPECT_NE(Table->ChercherLigneServeurSecondaire(nouvelle), 0u);
}

// The names stay taken from one turn to the next: the first is the bare default, then the suffix
// counts up from 1. The root remains "ov" for all three.
TEST_F(AffichageServeursPlanning, NewPublicationsTakeTheFirstFreeDefaultName)
{
    const QString attendus[] = {u"ORVENTA.net"_s, u"ORVENTA.net (1)"_s, u"ORVENTA.net (2)"_s};
    for (const QString& nom : attendus) {
        const uint32_t s = AjouterServeurSecondaire(ServeurArrete, GenreHttp);
        ASSERT_NE(s, 0u);
        TypeServeurSecondaire serveur;
        Base->XiServeurSecondaire()->GetArticle(s, serveur);
        EXPECT_EQ(serveur.NomPublie, nom);
        EXPECT_EQ(serveur.ParametresPublication.Racine, u"ov"_s);
    }
    const uint32_t ws = AjouterServeurSecondaire(ServeurArrete, GenreServiceWeb);
    TypeServeurSecondaire serveur;
    Base->XiServeurSecondaire()->GetArticle(ws, serveur);
    // The web service has a default name of its own, so the three publications above do not give
    // it a suffix.
    EXPECT_EQ(serveur.NomPublie, u"Service Web ORVENTA"_s);
    EXPECT_TRUE(Messages().Messages.empty());
}

TEST_F(AffichageServeursPlanning, ARefusedPublicationIsToldAndGivesZero)
{
    struct TCasRefus
    {
        TypeGenreServeurSecondaire Genre;
        QString Message;
    };
    // The standard user is the one for whom the creation is expected to be refused.
    Connecter(Standard);
    for (const TCasRefus& c : {TCasRefus{GenreHttp, u"Orventa.Net n'a pas pu être ajouté"_s},
                               TCasRefus{GenreServiceWeb, u"Le Service Web n'a pas pu être ajouté"_s}}) {
        // Emptied at each turn, so that the size of 1 below counts the messages of one refusal.
        Messages().Messages.clear();
        EXPECT_EQ(AjouterServeurSecondaire(ServeurArrete, c.Genre), 0u);
        ASSERT_EQ(Messages().Messages.size(), 1u);
        EXPECT_EQ(Messages().Messages[0].Texte, c.Message);
        EXPECT_EQ(Messages().Messages[0].Titre, u"Création impossible !"_s);
    }
}

} // namespace
