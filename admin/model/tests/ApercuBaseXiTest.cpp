// The table viewer's rules on the screens' test base: its tables are real client/server tables
// with declared references (assignments → data servers, groups, users; groups → the optional
// linked account, which is 0 here).

#include "admin/model/ApercuBaseXi.h"
#include "admin/model/ApercuBaseXiExemple.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "tables/memory/XiCS.h"

#include <algorithm>
#include <stdexcept>

namespace orv::essai {
namespace {

using namespace Qt::StringLiterals;

// Adds one assignment to the test base, linking the running server, the modification group and the
// standard user. It gives the reference, join, jump and deletion tests a row whose targets are all
// known.
class ApercuBaseXiTest : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        ASSERT_TRUE(CreerAffectation({0, ServeurEnService, GroupeModification, Standard, false}, Affectation));
        Apercu = std::make_unique<TApercuBaseXi>(Base);
    }

    // Gives -1 for an unknown title. Positions move when a join inserts columns or a removal takes
    // some away, so a number obtained before such a change may no longer fit.
    int Colonne(const QString& ATitre) const
    {
        const auto& c = Apercu->Colonnes();
        const auto it = std::find_if(c.begin(), c.end(), [&](const TColonneInfo& AC) { return AC.Titre == ATitre; });
        return it == c.end() ? -1 : int(it - c.begin());
    }

    // Reads the rows as shown, after the filters and in sort order, unlike LigneDuNumero.
    QStringList ColonneAffichee(int AColonne) const
    {
        QStringList t;
        for (int i = 0; i < Apercu->NombreAffichees(); ++i)
            t << Apercu->LigneAffichee(i).GetStrChamp(AColonne);
        return t;
    }

    // Searches the loaded rows rather than the shown ones, by the text of column 0. The result
    // indexes Lignes() and must not be passed to LigneAffichee.
    int LigneDuNumero(uint32_t ANumero) const
    {
        for (size_t i = 0; i < Apercu->Lignes().size(); ++i)
            if (Apercu->Lignes()[i].GetStrChamp(0) == QString::number(ANumero))
                return int(i);
        return -1;
    }

    uint32_t Affectation = 0;
    std::unique_ptr<TApercuBaseXi> Apercu;
};

TEST_F(ApercuBaseXiTest, ListsTheTablesByNameOrByCountAndFindsThemByPartOfTheName)
{
    const auto parNom = Apercu->ListeTables(false);
    ASSERT_EQ(int(parNom.size()), Base->NombreTables());
    EXPECT_EQ(Apercu->StatutListeTables(), QStringLiteral("%1 tables").arg(Base->NombreTables()));
    for (size_t i = 1; i < parNom.size(); ++i) {
        // Neighbours may compare equal, so the test asks for no inversion rather than a strict
        // order.
        EXPECT_LE(QString::localeAwareCompare(parNom[i - 1].Nom, parNom[i].Nom), 0);
    }
    // By count, the fullest table comes first, the opposite direction from the list by name.
    const auto parNombre = Apercu->ListeTables(true);
    for (size_t i = 1; i < parNombre.size(); ++i) {
        EXPECT_GE(parNombre[i - 1].Total, parNombre[i].Total);
    }

    // F3 steps through the matches and starts again after the last one.
    const QString partie = Base->XiUtilisateur()->ClassName().mid(3, 5).toLower();
    // Carries the search from one call to the next. The call that finds nothing more sets it back
    // to 0, which ends the loop and makes the following search start from the top.
    int32_t position = 0;
    std::vector<TXiClientServeur_*> trouvees;
    while (TXiClientServeur_* t = Apercu->ChercherTable(partie, position, false))
        trouvees.push_back(t);
    EXPECT_EQ(position, 0);
    // The text searched is five lower-case characters from inside the class name, so finding the
    // table shows that a part is enough and that case is ignored.
    EXPECT_NE(std::find(trouvees.begin(), trouvees.end(), Base->XiUtilisateur()), trouvees.end());
}

// A base whose CreerTables adds nothing, to reach the empty list without touching the common test
// base.
class BaseSansTableApercu : public TBaseXi
{
public:
    BaseSansTableApercu() : TBaseXi(0) {}
    void CreerTables() override {}
};

TEST(ApercuBaseXiSansTable, SaysNoTableWasFound)
{
    BaseSansTableApercu base;
    TApercuBaseXi apercu(&base);
    EXPECT_TRUE(apercu.ListeTables(false).empty());
    // An empty base has a sentence of its own instead of "0 tables".
    EXPECT_EQ(apercu.StatutListeTables(), QStringLiteral("Aucune table n'a été trouvée !"));
}

// Looks at one link from both ends: the assignments list what they refer to, then the users list
// the assignments among the tables that refer to them.
TEST_F(ApercuBaseXiTest, LoadsATableWithItsReferencesIndexesAndReferrers)
{
    Apercu->ChargerTable(Base->XiAffectationUtilisateur());
    ASSERT_EQ(Apercu->Colonnes().front().Titre, QStringLiteral("Numero"));
    const int groupe = Colonne(QStringLiteral("NumeroGroupeUtilisateurs"));
    // Strictly above 0, which rules out both a missing column (-1) and the number column itself.
    ASSERT_GT(groupe, 0);
    EXPECT_TRUE(Apercu->Colonnes()[size_t(groupe)].EstReference());
    EXPECT_FALSE(Apercu->Colonnes()[size_t(Colonne(QStringLiteral("Synchronise")))].EstReference());
    // The data server, the group and the user.
    EXPECT_EQ(Apercu->InfosReferences().size(), 3u);
    EXPECT_EQ(Apercu->NombreAffichees(), Base->XiAffectationUtilisateur()->NombreArticles());
    EXPECT_EQ(Apercu->Titre(), QStringLiteral("%1 - %2 extraits")
                                   .arg(Base->XiAffectationUtilisateur()->ClassName())
                                   .arg(Base->XiAffectationUtilisateur()->NombreArticles()));
    EXPECT_EQ(Apercu->LibelleColonnes(), QStringLiteral("%1 colonnes dans la table").arg(Apercu->Colonnes().size()));
    const int ligne = LigneDuNumero(Affectation);
    ASSERT_GE(ligne, 0);
    // A reference cell holds the number of its target as text, not the target's name.
    EXPECT_EQ(Apercu->Lignes()[size_t(ligne)].GetStrChamp(groupe), QString::number(GroupeModification));
    for (const TypeInfoIndex& index : Apercu->InfosIndex()) {
        EXPECT_TRUE(index.Nom.startsWith(QStringLiteral("Index <")) && index.Nom.endsWith(u'>'))
            << index.Nom.toStdString();
    }

    Apercu->ChargerTable(Base->XiUtilisateur());
    EXPECT_TRUE(Apercu->TablesReferencantes().contains(Base->XiAffectationUtilisateur()->ClassName()));
}

// An empty table must still load, with a title that counts zero, rather than be refused.
TEST_F(ApercuBaseXiTest, AnEmptyTableShowsNoRowAndCountsZero)
{
    Apercu->ChargerTable(Base->XiOrpheal());
    ASSERT_EQ(Base->XiOrpheal()->NombreArticles(), 0);
    EXPECT_EQ(Apercu->NombreAffichees(), 0);
    EXPECT_TRUE(Apercu->Titre().endsWith(QStringLiteral(" - 0 extraits")));
}

TEST_F(ApercuBaseXiTest, SortsNumbersAsNumbersTextsByLocaleAndReverses)
{
    // Nine more servers bring the numbers to two digits, without which a text sort and a number
    // sort would agree. Affectation merely receives the new numbers here: its assignment plays no
    // part in this test.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(CreerServeurDonnees(QStringLiteral("S%1").arg(i), Affectation));
    }
    Apercu->ChargerTable(Base->XiServeurDonnees());
    // Converts the shown texts back to integers, so that the order is judged by value.
    auto entiers = [&](int AColonne) {
        std::vector<qlonglong> v;
        for (const QString& t : ColonneAffichee(AColonne))
            v.push_back(t.toLongLong());
        return v;
    };
    Apercu->TrierPar(0);
    auto v = entiers(0);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    EXPECT_GE(v.back(), 10); // "10" after "9", which a text sort would not give
    // Reversing applies at once to the current sort column, with no new call to TrierPar.
    Apercu->SetInverse(true);
    v = entiers(0);
    EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));

    // Put back before sorting by name, or the comparison below would meet a descending list.
    Apercu->SetInverse(false);
    const int nom = Colonne(QStringLiteral("NomSysteme"));
    Apercu->TrierPar(nom);
    const QStringList noms = ColonneAffichee(nom);
    for (qsizetype i = 1; i < noms.size(); ++i) {
        EXPECT_LE(QString::localeAwareCompare(noms[i - 1], noms[i]), 0);
    }
}

TEST_F(ApercuBaseXiTest, OffersOperatorsByKindGroupAndFiltersRowsByThem)
{
    Apercu->ChargerTable(Base->XiServeurDonnees());
    const int nom = Colonne(QStringLiteral("NomSysteme"));
    // Texts are offered "contains" but not "greater than", and numbers are refused "contains". The
    // exact count of 1 also shows that an operator is not offered twice.
    const auto texte = Apercu->OperateursOfferts(nom);
    EXPECT_EQ(std::count(texte.begin(), texte.end(), TypeOperateurFiltre::ofSuperieur), 0);
    EXPECT_EQ(std::count(texte.begin(), texte.end(), TypeOperateurFiltre::ofContient), 1);
    const auto nombre = Apercu->OperateursOfferts(0);
    EXPECT_EQ(std::count(nombre.begin(), nombre.end(), TypeOperateurFiltre::ofContient), 0);

    // One filter on one column, with the names expected to remain, in name order.
    struct Cas
    {
        int Colonne;
        TypeOperateurFiltre Operateur;
        QString Reponse;
        QStringList Attendus; // in the NomSysteme column
    };
    const QString arrete = QString::number(ServeurArrete);
    // "SERV" is found in "EnService" when case is ignored and not found when it counts, while
    // "Serv" matches exactly. The "greater than" row relies on the stopped server having the lower
    // number of the two.
    const std::vector<Cas> cas{
        {nom, TypeOperateurFiltre::ofEgal, QStringLiteral("arrete"), {QStringLiteral("Arrete")}},
        {nom, TypeOperateurFiltre::ofDifferent, QStringLiteral("ARRETE"), {QStringLiteral("EnService")}},
        {nom, TypeOperateurFiltre::ofContient, QStringLiteral("SERV"), {QStringLiteral("EnService")}},
        {nom, TypeOperateurFiltre::ofContientCasse, QStringLiteral("SERV"), {}},
        {nom, TypeOperateurFiltre::ofNeContientPasCasse, QStringLiteral("Serv"), {QStringLiteral("Arrete")}},
        {0, TypeOperateurFiltre::ofEgal, arrete, {QStringLiteral("Arrete")}},
        {0, TypeOperateurFiltre::ofSuperieur, arrete, {QStringLiteral("EnService")}},
        // An answer that cannot be read, or an operator the column does not offer, does nothing.
        {0,
         TypeOperateurFiltre::ofEgal,
         QStringLiteral("abc"),
         {QStringLiteral("Arrete"), QStringLiteral("EnService")}},
        {nom,
         TypeOperateurFiltre::ofSuperieur,
         QStringLiteral("A"),
         {QStringLiteral("Arrete"), QStringLiteral("EnService")}},
    };
    for (const Cas& c : cas) {
        // Both servers are shown again before each row, so that a filter is judged alone.
        Apercu->AnnulerFiltres();
        // Fixes the order the expected lists are written in.
        Apercu->TrierPar(nom);
        Apercu->FiltrerLogique(c.Colonne, c.Operateur, c.Reponse);
        EXPECT_EQ(ColonneAffichee(nom), c.Attendus)
            << LibelleOperateur(c.Operateur).toStdString() << " " << c.Reponse.toStdString();
    }

    Apercu->AnnulerFiltres();
    // The list is cut at the commas, and the pieces are trimmed and compared without regard to
    // case: " arrete " finds "Arrete", and "autre" matches nothing. True keeps the rows found,
    // false hides them.
    Apercu->FiltrerParValeurs(nom, QStringLiteral(" arrete , autre"), true);
    EXPECT_EQ(ColonneAffichee(nom), QStringList{QStringLiteral("Arrete")});
    Apercu->AnnulerFiltres();
    Apercu->FiltrerParValeurs(nom, QStringLiteral("ARRETE"), false);
    EXPECT_EQ(ColonneAffichee(nom), QStringList{QStringLiteral("EnService")});
    Apercu->AnnulerFiltres();
    // A list with nothing but spaces holds no value, so both rows stay instead of none.
    Apercu->FiltrerParValeurs(nom, QStringLiteral("  "), true);
    EXPECT_EQ(Apercu->NombreAffichees(), 2);
}

TEST_F(ApercuBaseXiTest, SearchStepsThroughMatchesThenClearsThenStartsAgain)
{
    Apercu->ChargerTable(Base->XiServeurSecondaire());
    const int nom = Colonne(QStringLiteral("NomPublie"));
    // Sets the column that ChercherSuivant and FiltrerValeurRecherche use afterwards, and returns
    // its values in order.
    const QStringList valeurs = Apercu->DefinirColonneRecherche(nom);
    EXPECT_TRUE(std::is_sorted(valeurs.begin(), valeurs.end()));
    std::vector<int32_t> attendus;
    // Walks the rows in display order but keeps their positions in Lignes(), which is what the
    // search returns.
    for (int i = 0; i < Apercu->NombreAffichees(); ++i)
        if (Apercu->LigneAffichee(i).GetStrChamp(nom).contains(u'e'))
            attendus.push_back(Apercu->Affichees()[size_t(i)]);
    // With a single match the test could not tell stepping from staying in place.
    ASSERT_GE(attendus.size(), 2u);
    // The second round shows that the -1 after the last match also rewinds the search: the same
    // rows come back in the same order.
    for (int tour = 0; tour < 2; ++tour) {
        for (int32_t ligne : attendus) {
            EXPECT_EQ(Apercu->ChercherSuivant(QStringLiteral("e")), ligne);
        }
        EXPECT_EQ(Apercu->ChercherSuivant(QStringLiteral("e")), -1);
        EXPECT_EQ(Apercu->LigneTrouvee(), -1);
    }

    // No column is passed, as the search column still applies.
    Apercu->FiltrerValeurRecherche(QStringLiteral("Web"), true);
    EXPECT_EQ(ColonneAffichee(nom), QStringList{QStringLiteral("Web")});
}

// An optional link left at 0 counts as invalid just like one to a missing row, so an unlinked
// group is reported here.
TEST_F(ApercuBaseXiTest, AReferenceOfZeroIsInvalidAndALiveOneIsNot)
{
    Apercu->ChargerTable(Base->XiGroupeUtilisateurs());
    const int orpheal = Colonne(QStringLiteral("NumeroOrpheal"));
    ASSERT_TRUE(Apercu->Colonnes()[size_t(orpheal)].EstReference());
    // Both the count and the mark on the row are checked, since the search returns one and leaves
    // the other behind.
    EXPECT_EQ(Apercu->RechercherReferencesInvalides(orpheal), int(Apercu->Lignes().size()));
    EXPECT_TRUE(Apercu->Lignes().front().GetRefInvalide(orpheal));

    Apercu->ChargerTable(Base->XiAffectationUtilisateur());
    const int utilisateur = Colonne(QStringLiteral("NumeroUtilisateur"));
    EXPECT_EQ(Apercu->RechercherReferencesInvalides(utilisateur), 0);
    // Keeping the invalid rows when there are none leaves an empty view, not the full table.
    EXPECT_EQ(Apercu->FiltrerReferencesInvalides(utilisateur, true), 0);
    EXPECT_EQ(Apercu->NombreAffichees(), 0);
}

// The number of columns is followed throughout: avant at first, avant + 2 with the joins, avant -
// 1 once the reference and its two joins are gone.
TEST_F(ApercuBaseXiTest, JoinsFieldsOfTheReferencedTableNextToTheReferenceColumn)
{
    Apercu->ChargerTable(Base->XiAffectationUtilisateur());
    const int utilisateur = Colonne(QStringLiteral("NumeroUtilisateur"));
    // The tables offered are those the column can refer to, here the users alone.
    const auto tables = Apercu->TablesJointure(utilisateur);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables.front(), Base->XiUtilisateur());
    const int avant = int(Apercu->Colonnes().size());
    Apercu->Joindre(utilisateur, Base->XiUtilisateur(), {QStringLiteral("Nom"), QStringLiteral("NumeroOrpheal")});
    ASSERT_EQ(int(Apercu->Colonnes().size()), avant + 2);
    // Joined columns go directly after the reference, in the order asked for: Nom at +1,
    // NumeroOrpheal at +2.
    const TColonneInfo& jointe = Apercu->Colonnes()[size_t(utilisateur + 1)];
    EXPECT_EQ(jointe.Titre, QStringLiteral("#JOIN# Nom [%1]").arg(Base->XiUtilisateur()->ClassName()));
    EXPECT_TRUE(jointe.EstJointe());
    EXPECT_FALSE(jointe.EstReference());
    EXPECT_TRUE(Apercu->Colonnes()[size_t(utilisateur + 2)].EstReference()); // the joined field refers on
    // The first number remains that of the table itself; the second counts the joined columns as
    // well.
    EXPECT_EQ(Apercu->LibelleColonnes(),
              QStringLiteral("%1 colonnes dans la table (%2 affichées)").arg(avant).arg(avant + 2));
    // Taken after the join and still usable below, because joins, sorts and column removals leave
    // the loaded rows in place.
    const int ligne = LigneDuNumero(Affectation);
    EXPECT_EQ(Apercu->Lignes()[size_t(ligne)].GetStrChamp(utilisateur + 1), QStringLiteral("alice"));
    // A joined reference resolves through the row it was joined from: alice's optional link is 0.
    EXPECT_EQ(Apercu->RechercherReferencesInvalides(utilisateur + 2), int(Apercu->Lignes().size()));

    // Joining a field again adds nothing; removing the reference column takes its joins along.
    Apercu->Joindre(utilisateur, Base->XiUtilisateur(), {QStringLiteral("Nom")});
    EXPECT_EQ(int(Apercu->Colonnes().size()), avant + 2);
    // Sorts by a column about to disappear, to see what the sort falls back on.
    Apercu->TrierPar(utilisateur + 1);
    Apercu->RetirerColonne(utilisateur);
    // Three columns go at once: avant + 2 - 3 = avant - 1.
    EXPECT_EQ(int(Apercu->Colonnes().size()), avant - 1);
    // The sort column went with the reference, so the sort returns to column 0.
    EXPECT_EQ(Apercu->ColonneTri(), 0);
    // The cells must go along with the headings, or the texts would slide under the wrong titles.
    EXPECT_EQ(Apercu->Lignes()[size_t(ligne)].ChampsTable.size(), avant - 1);
}

TEST_F(ApercuBaseXiTest, JumpsAlongAReferenceAndComesBackThroughTheHistory)
{
    Apercu->ChargerTable(Base->XiAffectationUtilisateur());
    const int utilisateur = Colonne(QStringLiteral("NumeroUtilisateur"));
    const int ligne = LigneDuNumero(Affectation);
    // An empty answer means the jump was made; otherwise the text is the reason to show.
    EXPECT_EQ(Apercu->Sauter(ligne, utilisateur), QString());
    EXPECT_EQ(Apercu->Table(), Base->XiUtilisateur());
    // The jump loads the other table and leaves the found row on the user the assignment names.
    ASSERT_GE(Apercu->LigneTrouvee(), 0);
    EXPECT_EQ(Apercu->Lignes()[size_t(Apercu->LigneTrouvee())].GetStrChamp(0), QString::number(Standard));
    ASSERT_TRUE(Apercu->RetourPossible());
    EXPECT_EQ(Apercu->ChargerDepuisHistorique(), QString());
    EXPECT_EQ(Apercu->Table(), Base->XiAffectationUtilisateur());
    // Coming back returns to the row the jump left from, not just to its table.
    EXPECT_EQ(Apercu->Lignes()[size_t(Apercu->LigneTrouvee())].GetStrChamp(0), QString::number(Affectation));
    // Going back uses up the history entry, and there was one.
    EXPECT_FALSE(Apercu->RetourPossible());

    // A plain column does not jump; a history line naming a lost table says so.
    EXPECT_EQ(Apercu->Sauter(ligne, Colonne(QStringLiteral("Synchronise"))),
              QStringLiteral("Référence ambigüe - impossible de continuer"));
    Apercu->ChargerTable(Base->XiUtilisateur());
    const int alice = LigneDuNumero(Standard);
    // The same link seen from the user: one table refers to alice, with its number of rows in the
    // label.
    const auto referencants = Apercu->Referencants(alice);
    ASSERT_EQ(referencants.size(), 1u);
    EXPECT_EQ(referencants.front().Libelle,
              QStringLiteral("%1 (1 références)").arg(Base->XiAffectationUtilisateur()->ClassName()));
    // Opens the referring table filtered on alice, so her single assignment is the one row shown.
    Apercu->OuvrirReferencants(alice, referencants.front().Table);
    EXPECT_EQ(ColonneAffichee(0), QStringList{QString::number(Affectation)});
}

// The viewer cannot delete by itself: it is read-only until it is given a deletion function, and
// that function exists for the supervisor alone.
TEST_F(ApercuBaseXiTest, DeletesOnlyThroughTheServicesAndOnlyForTheSupervisor)
{
    Apercu->ChargerTable(Base->XiAffectationUtilisateur());
    const int ligne = LigneDuNumero(Affectation);
    EXPECT_TRUE(Apercu->LectureSeule());
    EXPECT_FALSE(Apercu->SuppressionAutorisee(ligne));
    // Calling the deletion directly is refused as well, so the rule does not depend on a disabled
    // button.
    EXPECT_THROW(Apercu->DetruireArticle(ligne), Exception);
    EXPECT_TRUE(Base->XiAffectationUtilisateur()->Existe(Affectation));

    Connecter(Standard);
    // For a standard user the result is an empty function, not one that would refuse later.
    EXPECT_FALSE(bool(SuppressionParServicesUTI(Base)));
    Connecter(Spr);
    // Obtained after the supervisor connected, because the connected user decides what is
    // returned.
    Apercu->SetSuppression(SuppressionParServicesUTI(Base));
    ASSERT_TRUE(Apercu->SuppressionAutorisee(ligne));
    const size_t avant = Apercu->Lignes().size();
    Apercu->DetruireArticle(ligne);
    EXPECT_FALSE(Base->XiAffectationUtilisateur()->Existe(Affectation));
    // The row leaves the loaded rows too, without the table being loaded again.
    EXPECT_EQ(Apercu->Lignes().size(), avant - 1);

    // The supervisor himself: refused, and the row stays.
    Apercu->ChargerTable(Base->XiUtilisateur());
    const int spr = LigneDuNumero(Spr);
    // Here a deletion function is present, so the refusal concerns this user and not the read-only
    // state.
    EXPECT_THROW(Apercu->DetruireArticle(spr), std::exception);
    EXPECT_TRUE(Base->XiUtilisateur()->Existe(Spr));
    // The same position as before shows that the failed deletion removed nothing from the view.
    EXPECT_EQ(LigneDuNumero(Spr), spr);
}

TEST_F(ApercuBaseXiTest, ExportsUtf8CsvWithoutRunnableCellsOrBrokenColumns)
{
    Apercu->ChargerTable(Base->XiServeurDonnees());
    // Unticking everything still leaves the Numero column, so an export is never without a column.
    Apercu->CocherToutes(false);
    QByteArray csv = Apercu->ExporterCSV({});
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // Skips the three bytes of the UTF-8 mark, which would otherwise stick to the first title.
    QStringList lignes = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The title line and the two servers.
    ASSERT_EQ(lignes.size(), 3);
    EXPECT_EQ(lignes.front(), QStringLiteral("Numero"));
    // Going through an integer gives plain digits, so a digit separator or a quote in the export
    // would fail here.
    EXPECT_EQ(lignes[1], QString::number(Apercu->LigneAffichee(0).GetStrChamp(0).toUInt()));

    // One value a spreadsheet would run as a formula, and one that starts with a minus sign but is
    // just a number and must stay unchanged.
    ASSERT_TRUE(ModifierNomPublieServeurDonnees(ServeurArrete, QStringLiteral("=HYPERLINK(\"x\";1)")));
    ASSERT_TRUE(ModifierNomPublieServeurDonnees(ServeurEnService, QStringLiteral("-12")));
    Apercu->ChargerTable(Base->XiServeurDonnees());
    Apercu->CocherToutes(false);
    const int publie = Colonne(QStringLiteral("NomPublie"));
    Apercu->CocherColonne(publie, true);
    Apercu->TrierPar(0);
    // Leaves one row shown: with the default options the export follows the filter.
    Apercu->FiltrerLogique(0, TypeOperateurFiltre::ofEgal, QString::number(ServeurEnService));
    lignes = QString::fromUtf8(Apercu->ExporterCSV({}).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(lignes,
              (QStringList{QStringLiteral("Numero;NomPublie"), QStringLiteral("%1;-12").arg(ServeurEnService)}));
    // With these options the row hidden by the filter is exported too, hence three lines again.
    lignes =
        QString::fromUtf8(Apercu->ExporterCSV({false, true}).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lignes.size(), 3);
    // The value gets a leading apostrophe so that it stays text. As it contains quotes and the
    // separator, it is then quoted, with its own quotes doubled.
    EXPECT_TRUE(lignes.contains(QStringLiteral("%1;\"'=HYPERLINK(\"\"x\"\";1)\"").arg(ServeurArrete)));
}

TEST(ApercuBaseXiExemple, SortsAndFiltersDecimalsAndFillsJoinsThatDoNotResolve)
{
    const auto base = CreerBaseApercuExemple();
    // The viewer works on a base it is handed, so the base is declared first and outlives it.
    TApercuBaseXi apercu(base.get());
    apercu.ChargerTable(base->Stagiaires);
    auto colonne = [&](const char* ATitre) {
        for (size_t i = 0; i < apercu.Colonnes().size(); ++i)
            if (apercu.Colonnes()[i].Titre == QLatin1StringView(ATitre))
                return int(i);
        return -1;
    };
    // Looks the column up again at each call, since joins may move it.
    auto noms = [&] {
        QStringList t;
        for (int i = 0; i < apercu.NombreAffichees(); ++i)
            t << apercu.LigneAffichee(i).GetStrChamp(colonne("Nom"));
        return t;
    };
    const int moyenne = colonne("Moyenne");
    ASSERT_GT(moyenne, 0);
    apercu.TrierPar(moyenne);
    // Bernard's 9,25 comes first by value; sorted as text it would follow the averages that begin
    // with 1.
    EXPECT_EQ(noms(), (QStringList{u"Bernard"_s, u"Robert"_s, u"Martin"_s, u"Durand"_s, u"Petit"_s}));
    // The answer is typed with a point although the cells show a comma. Both are read as the same
    // decimal.
    apercu.FiltrerLogique(moyenne, TypeOperateurFiltre::ofSuperieurOuEgal, u"12.5"_s);
    EXPECT_EQ(noms(), (QStringList{u"Durand"_s, u"Petit"_s}));
    apercu.AnnulerFiltres();

    // The selection is copied in display order, one row a line, or one cell a line.
    apercu.TrierPar(colonne("Nom"));
    // By name the rows are Bernard, Durand, Martin, Petit, Robert, so 4 is Robert and 0 is
    // Bernard. Robert is selected first and yet copied last.
    apercu.SelectionnerSeule(4);
    apercu.BasculerSelection(0);
    EXPECT_EQ(apercu.TexteCopie(false, colonne("Nom")), u"Bernard\r\nRobert"_s);
    // Copying whole rows joins the cells with semicolons, and the column passed has no effect on
    // the text expected here.
    EXPECT_TRUE(apercu.TexteCopie(true, 0).startsWith(u"3;3;Bernard;1;0;9,25\r\n"_s));
    apercu.SelectionnerPlage(1);
    EXPECT_EQ(apercu.LignesSelectionnees().size(), 3u); // Durand joins, from the first selected row down
    // Keeps the three selected rows: Bernard, Durand and Robert.
    apercu.FiltrerSelection(true);
    EXPECT_EQ(apercu.NombreAffichees(), 3);
    apercu.AnnulerFiltres();
    apercu.TrierPar(moyenne);

    // Only Robert has a mentor: the others get "0" for a number and nothing for a text.
    const int tuteur = colonne("Tuteur");
    // The table is joined to itself, since a mentor is another trainee.
    apercu.Joindre(tuteur, base->Stagiaires, {u"Nom"_s, u"Atelier"_s});
    apercu.TrierPar(colonne("Nom"));
    QStringList joints;
    for (int i = 0; i < apercu.NombreAffichees(); ++i)
        joints << apercu.LigneAffichee(i).GetStrChamp(tuteur + 1) + u'/' +
                      apercu.LigneAffichee(i).GetStrChamp(tuteur + 2);
    // Robert is last by name, and his cells read "Durand/1" from his mentor's row.
    EXPECT_EQ(joints, (QStringList{u"/0"_s, u"/0"_s, u"/0"_s, u"/0"_s, u"Durand/1"_s}));
    // The joined workshop column resolves through Robert's mentor.
    EXPECT_EQ(apercu.RechercherReferencesInvalides(tuteur + 2), 4);
}

TEST(ApercuBaseXiExemple, ReportsTheLoadsStepsAndTheJoinsRowsAsTheyGo)
{
    const auto base = CreerBaseApercuExemple();
    TApercuBaseXi apercu(base.get());
    QStringList suivi;
    // Both callbacks write into one list, which checks how statuses and row counts interleave and
    // not just their contents.
    apercu.SetSuivi({[&](const QString& AStatut) { suivi << u"statut:"_s + AStatut; },
                     [&](int32_t AValeur, int32_t AMax) { suivi << u"%1/%2"_s.arg(AValeur).arg(AMax); }});
    apercu.ChargerTable(base->Stagiaires);
    // Five rows give six steps, from 0/5 to 5/5. The empty status and 0/0 then clear the display.
    EXPECT_EQ(suivi, (QStringList{u"statut:Sérialisation table..."_s, u"statut:Découpage des données..."_s, u"0/5"_s,
                                  u"1/5"_s, u"2/5"_s, u"3/5"_s, u"4/5"_s, u"5/5"_s, u"statut:"_s, u"0/0"_s}));
    EXPECT_EQ(apercu.NombreAffichees(), 5);

    // A join goes over the shown table's rows; its status is the window's.
    suivi.clear();
    int tuteur = -1;
    for (size_t i = 0; i < apercu.Colonnes().size(); ++i)
        if (apercu.Colonnes()[i].Titre == u"Tuteur"_s)
            tuteur = int(i);
    apercu.Joindre(tuteur, base->Stagiaires, {u"Nom"_s});
    // The same row count as a load, without any status line.
    EXPECT_EQ(suivi, (QStringList{u"0/5"_s, u"1/5"_s, u"2/5"_s, u"3/5"_s, u"4/5"_s, u"5/5"_s, u"0/0"_s}));
}

TEST(ApercuBaseXiExemple, VisualizersAreOfferedByColumnKindAndShowTheirConversion)
{
    const auto base = CreerBaseApercuExemple();
    TApercuBaseXi apercu(base.get());
    apercu.ChargerTable(base->Stagiaires);
    auto colonne = [&](const QString& ATitre) {
        for (size_t i = 0; i < apercu.Colonnes().size(); ++i)
            if (apercu.Colonnes()[i].Titre == ATitre)
                return int(i);
        return -1;
    };
    const int nom = colonne(u"Nom"_s), moyenne = colonne(u"Moyenne"_s), atelier = colonne(u"Atelier"_s);
    ASSERT_GT(nom, 0);
    ASSERT_GT(moyenne, 0);
    ASSERT_GT(atelier, 0);
    // None exists until one is added.
    EXPECT_FALSE(apercu.VisualiseursOfferts(nom));

    // Given as converter, kind and title, with kind 0 for texts, 1 for integers and 2 for
    // decimals. The order of addition matters: AppliquerVisualiseur names them by position, from 0
    // to 3.
    apercu.AjouterVisualiseur({[](const QVariant& AValeur) { return AValeur.toString().toUpper(); }, 0, u"Majuscules"_s});
    apercu.AjouterVisualiseur({[](const QVariant& AValeur) { return u"#%1"_s.arg(AValeur.toLongLong(), 0, 16); }, 1,
                               u"Hexadécimal"_s});
    apercu.AjouterVisualiseur({[](const QVariant& AValeur) { return QString::number(AValeur.toDouble() * 2); }, 2,
                               u"Double"_s});
    // A converter that raises, to check that a failing one does not stop the display.
    apercu.AjouterVisualiseur({[](const QVariant&) -> QString { throw std::runtime_error("conversion"); }, 0,
                               u"En panne"_s});
    struct Cas
    {
        int Colonne;
        bool Offert;
    };
    // The number column and a reference are refused although both hold integers. The last two rows
    // are the positions just outside the columns.
    for (const Cas& c : {Cas{0, false}, Cas{atelier, false}, Cas{nom, true}, Cas{moyenne, true}, Cas{-1, false},
                         Cas{int(apercu.Colonnes().size()), false}}) {
        EXPECT_EQ(apercu.VisualiseursOfferts(c.Colonne), c.Offert) << c.Colonne;
    }

    apercu.TrierPar(0);
    // Reads the text as shown, while GetStrChamp reads the text as loaded; a visualizer changes
    // the first alone.
    auto vues = [&](int AColonne) {
        QStringList t;
        for (int i = 0; i < apercu.NombreAffichees(); ++i)
            t << apercu.LigneAffichee(i).GetStrVue(AColonne);
        return t;
    };
    const QStringList noms = vues(nom);
    apercu.AppliquerVisualiseur(0, nom);
    // The visualizer remembers the column it was applied to.
    EXPECT_EQ(apercu.Visualiseurs()[0].CurrentCol, nom);
    QStringList majuscules;
    for (const QString& n : noms)
        majuscules << n.toUpper();
    EXPECT_EQ(vues(nom), majuscules);
    EXPECT_EQ(apercu.LigneAffichee(0).GetStrChamp(nom), noms.front()) << "the raw text stays";
    EXPECT_TRUE(apercu.VisualiseurAnnulable(nom));
    // A text that does not read as the visualizer's kind, or a converter that fails, shows the raw text.
    apercu.AppliquerVisualiseur(1, nom);
    // Names do not read as integers, so the raw texts return in place of the capitals set before.
    EXPECT_EQ(vues(nom), noms);
    // With no view in force there is nothing to cancel either.
    EXPECT_FALSE(apercu.VisualiseurAnnulable(nom));
    apercu.AppliquerVisualiseur(3, nom);
    EXPECT_EQ(vues(nom), noms);
    // Decimals are read in the regional format the texts are written in.
    apercu.AppliquerVisualiseur(2, moyenne);
    for (int i = 0; i < apercu.NombreAffichees(); ++i) {
        const QString brut = apercu.LigneAffichee(i).GetStrChamp(moyenne);
        // The comma is turned into a point before reading: "9,25" is expected as 18.5.
        EXPECT_EQ(apercu.LigneAffichee(i).GetStrVue(moyenne),
                  QString::number(QString(brut).replace(u',', u'.').toDouble() * 2));
    }
    // Offered nowhere else: a reference column keeps its texts.
    apercu.AppliquerVisualiseur(0, atelier);
    EXPECT_FALSE(apercu.VisualiseurAnnulable(atelier));
    apercu.AnnulerVisualiseur(moyenne);
    // Cancelling concerns the column named.
    EXPECT_FALSE(apercu.VisualiseurAnnulable(moyenne));
}

// Works on one row alone, where cells, shown texts and invalid marks must keep the same positions
// through insertions and removals.
TEST(LigneTableApercu, AnswersBeyondItsColumnsAndInsertsPastTheEndAsAnAppend)
{
    TypeLigneTable l;
    l.Init({QStringLiteral(" 1 "), QStringLiteral("a b")});
    // Reading trims the cell, though the stored text keeps its spaces, as the list below shows.
    EXPECT_EQ(l.GetStrChamp(0), QStringLiteral("1"));
    // Positions outside the row give a visible marker, with one text for cells and another for
    // views, instead of failing.
    EXPECT_EQ(l.GetStrChamp(2), QStringLiteral("#ErrField"));
    EXPECT_EQ(l.GetStrVue(-1), QStringLiteral("#ErrView"));
    // Position 9 is past the end, so "z" is appended as the third cell; "y" then goes in at 1 and
    // pushes "a b" and "z" one place right.
    l.AddChamp(QStringLiteral("z"), 9);
    l.AddChamp(QStringLiteral("y"), 1);
    EXPECT_EQ(l.ChampsTable,
              (QStringList{QStringLiteral(" 1 "), QStringLiteral("y"), QStringLiteral("a b"), QStringLiteral("z")}));
    // Cells containing spaces are quoted, so the first becomes " 1 " in quotes and "y" stays bare.
    EXPECT_EQ(l.GetExportLine(),
              QStringLiteral(" 1 ;y;\"a b\";z").replace(QStringLiteral(" 1 "), QStringLiteral("\" 1 \"")));
    l.SetRefInvalide(3, true);
    l.RemoveChamp(1);
    // Removing cell 1 moves "z" from 3 to 2, and its mark moves with it.
    EXPECT_TRUE(l.GetRefInvalide(2));
    l.RemoveChamp(7);
    // Position 7 does not exist, so nothing more was removed; the shown texts count three, like
    // the cells.
    EXPECT_EQ(l.ChampsVue.size(), 3);
}

} // namespace
} // namespace orv::essai
