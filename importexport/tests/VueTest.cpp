/*
 * Checks the import view on a single users table: the fields it offers, the labels it builds, and
 * a field mapping stored in properties and read back. GetTable gives nothing until a table is
 * active, so each test declares the tables and activates index 0 before using the import's fields.
 */
#include "importexport/ImportExportView.h"
#include "importexport/tests/ImportEssai.h"

#include "serialisation/Proprietes.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

class TVueImportEssai : public TViewImportBase
{
public:
    void DeclarerTables() override
    {
        AjouterTable(
            QStringLiteral("Users"), QStringLiteral("Utilisateurs"),
            [] { return CreerImportExport<TImportPersonnesEssai>(); },
            {{"CASouNOM", "", 1},
             {"IDetNOM", "Identifiant et nom", 1},
             {"Login", "Login", 10},
             {"Nom", "Nom", 10},
             {"Prenom", "Prénom", 0}},
            QStringLiteral("Defaut.txt"));
    }
};

TEST(VueImport, ChampsDisponiblesEtLibelles)
{
    TVueImportEssai vue;
    vue.DeclarerTables();
    EXPECT_EQ(vue.GetTable(), nullptr);
    // An unknown table name resolves to position 0, unlike a field that is left out, which gives
    // -1 below.
    EXPECT_EQ(vue.GetPositionParNomRefTable(QStringLiteral("Inconnue")), 0);
    vue.SetTableActive(0);
    auto& table = *vue.FViewTable;
    // A width of 0 leaves the field out.
    EXPECT_EQ(table.GetPositionChampParNom(QStringLiteral("Prenom")), -1);
    // CASouNOM has an empty label and drops out of the joined text without leaving a stray
    // separator.
    EXPECT_EQ(table.GetLibelleChampParNom(QStringLiteral("CASouNOM~IDetNOM~Login"), true),
              QStringLiteral("Identifiant et nom - Login"));
    EXPECT_EQ(table.GetLibelleChampParNom(QStringLiteral("CASouNOM~IDetNOM~Login"), false), QStringLiteral("Login"));
    EXPECT_EQ(table.GetLibelleChampParNom(QStringLiteral("Absent"), true), QString());
}

TEST(VueImport, OptionsEcritesDeuxFoisGardentLaSeconde)
{
    TVueImportEssai vue;
    vue.DeclarerTables();
    vue.SetTableActive(0);
    auto* import = static_cast<TImportPersonnesEssai*>(vue.GetTable());
    TCorrespondanceImport premiere(true), seconde(true);
    // The two mappings share no source column, so if the second write merely added to the first,
    // three sources would be read back instead of one.
    premiere.Associer(QStringLiteral("1"), import->FLogin);
    premiere.Associer(QStringLiteral("2"), import->FNom);
    seconde.Associer(QStringLiteral("3"), import->FNom);
    TProprietes props;
    vue.FViewTable->FNomFichier = QStringLiteral("/tmp/a.txt");
    vue.EcrireOptions(props, &premiere);
    vue.EcrireOptions(props, &seconde);
    TCorrespondanceImport relue(true);
    // Cleared so that the path checked below can only come from the properties.
    vue.FViewTable->FNomFichier.clear();
    vue.LireOptions(props, &relue);
    EXPECT_EQ(vue.FViewTable->FNomFichier, QStringLiteral("/tmp/a.txt"));
    ASSERT_EQ(relue.NbChampsSources(), 1);
    EXPECT_EQ(relue.GetAssocie(QStringLiteral("3")), import->FNom);

    TProprietes vides;
    // Reading empty properties clears the mapping left by the previous read instead of keeping it.
    vue.LireOptions(vides, &relue);
    EXPECT_EQ(relue.NbChampsSources(), 0);
}

} // namespace
