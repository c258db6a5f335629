/*
 * Checks the tables that link source columns to import fields and export fields to output columns.
 * On the import side, the tests link fields, look them up by name or position, pass cell values to
 * them, ask which fields are still missing, and save, reload or rename the links. On the export
 * side, a correspondence is turned into a tree and read back as column names. The correspondences
 * work with pointers to fields created by the tests, so lookups are compared by address.
 */
#include "importexport/tests/ImportEssai.h"

#include "serialisation/Proprietes.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// A field that accepts several sources, and one whose conversion fails outside the framework.
class TChampMultipleEssai : public TChampImportString
{
public:
    using TChampImportString::TChampImportString;
    // This answer is what lets a second link be added without releasing the first.
    bool AutoriseAssociationMultiple() const override { return true; }
};

class TChampConversionEssai : public TChampImportString
{
public:
    using TChampImportString::TChampImportString;
    void SetFrom(const QString& AVal, TOptionsFormatImportExport*, bool) override
    {
        throw EConvertError(QStringLiteral("'%1' n'est pas un entier").arg(AVal));
    }
};

TEST(CorrespondanceImport, AssociationUniqueOuMultiple)
{
    TChampImportString simple(QStringLiteral("S"), false);
    TChampMultipleEssai multiple(QStringLiteral("M"), false);
    TCorrespondanceImport c(true);
    c.Associer(QStringLiteral("1"), &simple);
    // Linking a single-source field again moves the link: "1" loses its field but stays in the
    // list as a source, so the count is still 2.
    c.Associer(QStringLiteral("2"), &simple);
    EXPECT_EQ(c.GetAssocie(QStringLiteral("1")), nullptr);
    EXPECT_EQ(c.GetAssocie(QStringLiteral("2")), &simple);
    EXPECT_EQ(c.NbChampsSources(), 2);
    c.Associer(QStringLiteral("3"), &multiple);
    c.Associer(QStringLiteral("4"), &multiple);
    EXPECT_EQ(c.GetAssocie(QStringLiteral("3")), &multiple);
    EXPECT_EQ(c.GetAssocie(QStringLiteral("4")), &multiple);
    // Counts linked sources, not distinct fields: "2", "3" and "4" are linked, though only two
    // fields are involved.
    EXPECT_EQ(c.NbChampsAssocies(), 3);
    // With several sources for one field, the first in order is returned.
    EXPECT_EQ(c.ChampSourceOf(&multiple), QStringLiteral("3"));
}

TEST(CorrespondanceImport, NomsTriesSansCasseEtPositionsHorsBornes)
{
    TCorrespondanceImport c(true);
    for (int i = 1; i <= 12; ++i)
        c.AssocierChampSource(QString::number(i), nullptr);
    QStringList ordre;
    for (int i = 0; i < c.NbChampsSources(); ++i)
        ordre << c.GetChampSource(i);
    // Names are sorted as text, so "10" comes before "2". A position in this list is therefore not
    // a column number; callers have to read the name found there.
    EXPECT_EQ(ordre, (QStringList{"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // Twelve names occupy positions 0 to 11. Outside that range the lookups give an empty name or
    // a null field instead of raising.
    EXPECT_EQ(c.GetChampSource(12), QString());
    EXPECT_EQ(c.GetAssocie(-1), nullptr);

    TChampImportString nom(QStringLiteral("N"), false);
    c.Associer(QStringLiteral("Nom"), &nom);
    EXPECT_EQ(c.GetAssocie(QStringLiteral("NOM")), &nom);
}

TEST(CorrespondanceImport, NotificationDUneCellule)
{
    TChampImportString nom(QStringLiteral("N"), false);
    TChampConversionEssai entier(QStringLiteral("E"), false);
    TCorrespondanceImport c(true);
    c.AssocierChampSource(QStringLiteral("1"), nullptr);
    c.Associer(QStringLiteral("2"), &nom);
    c.Associer(QStringLiteral("3"), &entier);
    TOptionsFormatImportExport f;
    // False means that no field is linked to the source, so the value goes nowhere.
    EXPECT_FALSE(c.NotifierDonneeImport(QStringLiteral("1"), &f, QStringLiteral("x")));
    EXPECT_TRUE(nom.FVal.isEmpty());
    // The spaces around the name are removed without an exception, as SetFrom does when correction
    // is on.
    EXPECT_TRUE(c.NotifierDonneeImport(QStringLiteral("2"), &f, QStringLiteral(" Dupont ")));
    EXPECT_EQ(nom.FVal, QStringLiteral("Dupont"));
    try {
        // The field raises a plain conversion error. It must come out wrapped, with its message
        // intact and the source column added, so that the caller can tell which cell failed.
        c.NotifierDonneeImport(QStringLiteral("3"), &f, QStringLiteral("douze"));
        FAIL();
    } catch (const EWrappeurExceptionChampImportExport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'douze' n'est pas un entier"));
        EXPECT_EQ(e.FChampSource, QStringLiteral("3"));
    }
}

TEST(CorrespondanceImport, ChampsManquantsDUnGroupeAuMoinsUn)
{
    auto import = CreerImportExport<TImportPersonnesEssai>();
    TCorrespondanceImport c(true);
    // The mandatory group needs one of its alternatives, so both count as missing while nothing is
    // linked. Linking CAS satisfies the group and clears both at once, whereas the optional Prenom
    // is not missing at any point.
    EXPECT_TRUE(c.ChampEstManquant(import->FCas));
    EXPECT_TRUE(c.ChampEstManquant(import->GetChamp(0)->GetSousChamp(QStringLiteral("IDetNOM"))));
    EXPECT_FALSE(c.ChampEstManquant(import->FPrenom));
    c.Associer(QStringLiteral("1"), import->FCas);
    EXPECT_FALSE(c.ChampEstManquant(import->FCas));
    EXPECT_FALSE(c.ChampEstManquant(import->GetChamp(0)->GetSousChamp(QStringLiteral("IDetNOM"))));
    // Linking a login makes its group concerned, so its name becomes required.
    c.Associer(QStringLiteral("2"), import->FLogin);
    EXPECT_TRUE(c.RequiertChamp(import->FNom));
}

TEST(CorrespondanceImport, SauvegardeEtRelecture)
{
    auto import = CreerImportExport<TImportPersonnesEssai>();
    TCorrespondanceImport c(true);
    c.Associer(QStringLiteral("1"), import->FLogin);
    // An unlinked source is saved too, and must come back as a source without a field.
    c.AssocierChampSource(QStringLiteral("2"), nullptr);
    c.Associer(QStringLiteral("3"), import->FNom);
    TProprietes props;
    c.Sauvegarder(props);
    // A property foreign to the correspondence shares the same store; loading must not turn it
    // into a source.
    props.Ajouter(QStringLiteral("DernierFichier.Nom"), TypeValeurProp::De(QStringLiteral("a.txt")));
    TCorrespondanceImport relue(true);
    // Loading has to replace what was there: if "9" survived, the count below would be 4 instead
    // of 3.
    relue.AssocierChampSource(QStringLiteral("9"), nullptr);
    import->ChargerCorrespondance(relue, props);
    EXPECT_EQ(relue.NbChampsSources(), 3);
    EXPECT_EQ(relue.GetAssocie(QStringLiteral("1")), import->FLogin);
    EXPECT_EQ(relue.GetAssocie(QStringLiteral("2")), nullptr);
    EXPECT_EQ(relue.GetChampSource(1), QStringLiteral("2"));
    EXPECT_EQ(relue.GetAssocie(QStringLiteral("3")), import->FNom);
}

// Renaming onto a present name is refused before anything changes: the link stays.
TEST(CorrespondanceImport, RenommageVersUnNomPresentGardeLeLien)
{
    TChampImportString nom(QStringLiteral("N"), false);
    TCorrespondanceImport c(true);
    c.Associer(QStringLiteral("1"), &nom);
    c.AssocierChampSource(QStringLiteral("2"), nullptr);
    EXPECT_THROW(c.ChangerChampSource(QStringLiteral("1"), QStringLiteral("2")), EListError);
    EXPECT_EQ(c.GetAssocie(QStringLiteral("1")), &nom);
    EXPECT_EQ(c.NbChampsSources(), 2);
    // Renaming to a free name carries the link along.
    c.ChangerChampSource(QStringLiteral("1"), QStringLiteral("A"));
    EXPECT_EQ(c.GetAssocie(QStringLiteral("A")), &nom);
    // Renaming an unknown source does nothing: it neither raises nor adds "B".
    c.ChangerChampSource(QStringLiteral("absent"), QStringLiteral("B"));
    EXPECT_EQ(c.NbChampsSources(), 2);
}

class TCompositeRemplacableEssai : public TChampExport
{
public:
    using TChampExport::TChampExport;
    // Allows the export to put the children in place of the group when the options ask for one
    // column per value.
    bool EstCompositeRemplacable() const override { return true; }
};

TEST(CorrespondanceExport, UnCompositeRemplaceParSesSousChampsEnTete)
{
    for (auto option : {tfelUneParColonne, tfelValeurUnique}) {
        // The fields are declared before the correspondence that receives their addresses, so they
        // are destroyed after it.
        TCompositeRemplacableEssai g(QStringLiteral("G"), QStringLiteral("G"), false);
        // The second argument is the column title, which is why "a" and not "A" is expected below.
        g.AddSousChamp(new TChampExport(QStringLiteral("A"), QStringLiteral("a"), false));
        g.AddSousChamp(new TChampExport(QStringLiteral("B"), QStringLiteral("b"), false));
        TChampExport x(QStringLiteral("X"), QStringLiteral("x"), false);
        TCorrespondanceExport c(QStringLiteral("Users"));
        c.AjouterChampAExporter(&g);
        c.AjouterChampAExporter(&x);
        TOptionsFormatImportExport f;
        // The option has to be set before InitialiserArbre, which receives it to shape the tree.
        // One column per value gives a, b, x, with the children standing where the group was; a
        // single value keeps G, x.
        f.FOptionListe = option;
        c.InitialiserArbre(&f);
        QStringList colonnes;
        TChampExport* champ = nullptr;
        QString nom;
        // Places the walk at its start; each GetNextNomColonne then fills champ and nom until it
        // returns false.
        c.InitialiserParcoursArbre();
        while (c.GetNextNomColonne(champ, nom))
            colonnes << nom;
        EXPECT_EQ(colonnes, option == tfelUneParColonne ? QStringList({"a", "b", "x"}) : QStringList({"G", "x"}));
    }
}

} // namespace
