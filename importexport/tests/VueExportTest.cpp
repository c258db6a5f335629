/*
 * Exercises the options of the export and target views: which fields are offered, which are
 * exported, in what order, and what is used when nothing usable is stored. The tests share a table
 * of three fields, A, B and C, whose export yields no tuple because only the selection matters
 * here. The fixture declares the table and then makes it active, after which the tests work
 * through FViewTable.
 */
#include "importexport/ImportExportView.h"

#include "serialisation/Proprietes.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

class TExportVueEssai : public TExport
{
public:
    void DeclarerChamps() override
    {
        for (const char* nom : {"A", "B", "C"})
            AjouterChamp(new TChampExport(QString::fromLatin1(nom), QString::fromLatin1(nom).toLower(), false));
    }
    void InitialiserExport(TCibleExport&) override {}
    bool ProchainTupleExport(TCibleExport&, TCorrespondanceExport&) override { return false; }
    // C is the one field left out when the options hold no choice, which tells the default
    // selection apart from a plain select-all.
    QStringList ChampsANePasSelectionnerAutomatiquement() const override { return {QStringLiteral("C")}; }
};

class TVueExportEssai : public TViewExportBase
{
public:
    void DeclarerTables() override
    {
        AjouterTable(
            QStringLiteral("T"), QStringLiteral("Table"), [] { return CreerImportExport<TExportVueEssai>(); },
            {{"A", "A", 5}, {"B", "B", 5}, {"C", "C", 5}}, QStringLiteral("t.txt"));
    }
};

struct TVueExportFixture
{
    TVueExportEssai Vue;
    TVueExportFixture()
    {
        Vue.DeclarerTables();
        Vue.SetTableActive(0);
    }
    QStringList Exportes() const { return Vue.FViewTable->FChampsAExporter; }
};

TEST(VueExport, OptionsSansChoixCochentToutSaufLesExclus)
{
    TVueExportFixture f;
    TProprietes props;
    // Only the file name is stored, with no position and no Exporter_ key, so the view reports an
    // empty field table and falls back to its default choice.
    props.Ajouter(QStringLiteral("T.DernierFichier"), TypeValeurProp::De(QStringLiteral("x.txt")));
    f.Vue.LireOptions(props);
    EXPECT_TRUE(f.Vue.FFormatTableVide);
    EXPECT_EQ(f.Exportes(), (QStringList{"A", "B"}));
    EXPECT_EQ(f.Vue.FViewTable->FNomFichier, QStringLiteral("x.txt"));
}

TEST(VueExport, PositionsMemoriseesEtHorsBornes)
{
    TVueExportFixture f;
    TProprietes props;
    // B asks for position 9, past the three fields. Sorting by the stored numbers would give A, C,
    // B; the order expected below is C, B, A, which pins the view's own way of placing fields.
    props.Ajouter(QStringLiteral("T.A"), TypeValeurProp::De(int32_t(0)));
    props.Ajouter(QStringLiteral("T.B"), TypeValeurProp::De(int32_t(9)));
    props.Ajouter(QStringLiteral("T.C"), TypeValeurProp::De(int32_t(1)));
    // B has a position but no Exporter_ key, so it stays available without being exported.
    props.Ajouter(QStringLiteral("T.Exporter_C"), TypeValeurProp::De(true));
    props.Ajouter(QStringLiteral("T.Exporter_A"), TypeValeurProp::De(true));
    f.Vue.LireOptions(props);
    EXPECT_FALSE(f.Vue.FFormatTableVide);
    EXPECT_EQ(f.Vue.FViewTable->FChampsDisponibles, (QStringList{"C", "B", "A"}));
    EXPECT_EQ(f.Exportes(), (QStringList{"C", "A"}));

    // Written and read back, the same order and choice.
    TProprietes ecrites;
    f.Vue.EcrireOptions(ecrites);
    // A fresh view does the reading, so the order and the choice can only have come through the
    // properties.
    TVueExportFixture g;
    g.Vue.LireOptions(ecrites);
    EXPECT_EQ(g.Vue.FViewTable->FChampsDisponibles, (QStringList{"C", "B", "A"}));
    EXPECT_EQ(g.Exportes(), (QStringList{"C", "A"}));
    auto c = g.Vue.CreerCorrespondanceExport();
    EXPECT_EQ(c->NbChampsExport(), 2);
}

TEST(VueExport, ChoixDansLOrdreDAffichageEtLimiteDeLignes)
{
    TVueExportFixture f;
    auto& t = *f.Vue.FViewTable;
    // C is chosen before A, yet the export list comes out in display order, A then C. Position 7
    // lies past the last field and changes nothing.
    t.SetExportChampParNom(QStringLiteral("C"));
    t.SetExportChampParNom(QStringLiteral("A"));
    t.SetExportChampParPosition(7);
    EXPECT_EQ(f.Exportes(), (QStringList{"A", "C"}));
    // The indices count exported fields, not available ones: A and C trade places around B, so A,
    // B, C becomes B, C, A. Swapping the first two available fields would have given B, A, C.
    t.ExchangeExport(0, 1);
    EXPECT_EQ(f.Exportes(), (QStringList{"C", "A"}));
    EXPECT_EQ(t.FChampsDisponibles, (QStringList{"B", "C", "A"}));
    f.Vue.SetNombreDeLignes(false);
    EXPECT_EQ(static_cast<TExport*>(f.Vue.GetTable())->FNombreTuple, 10);
    f.Vue.SetNombreDeLignes(true);
    EXPECT_EQ(static_cast<TExport*>(f.Vue.GetTable())->FNombreTuple, -1);
}

class TCibleVueEssai : public TViewExportCible
{
public:
    // Returning no target is enough, as the test reads options and never starts an export.
    std::unique_ptr<TCibleExport> InitCibleExport(TStream&, TViewImportExportTable&, bool) override { return nullptr; }
};

TEST(VueExport, OptionsDeLaCible)
{
    TCibleVueEssai cible;
    EXPECT_EQ(cible.FSeparateur, QChar(u';'));
    TProprietes vide;
    cible.LireOptions(vide);
    // The default used when reading is not the one set at construction: empty properties replace
    // the semicolon with a tab.
    EXPECT_EQ(cible.FSeparateur, QChar(u'\t'));
    EXPECT_TRUE(cible.FAvecEntete);
    EXPECT_EQ(cible.FTypeCible, tceTexteAvecSeparateur);
    EXPECT_EQ(cible.FEncodage, TEF_Unicode);
    TProprietes horsBornes;
    // 9 matches no target type and falls back to text with a separator, whereas 2 is a valid
    // encoding and is kept.
    horsBornes.Ajouter(QStringLiteral("TYPECIBLE"), TypeValeurProp::De(int32_t(9)));
    horsBornes.Ajouter(QStringLiteral("ENCODAGE"), TypeValeurProp::De(int32_t(2)));
    cible.LireOptions(horsBornes);
    EXPECT_EQ(cible.FTypeCible, tceTexteAvecSeparateur);
    EXPECT_EQ(cible.FEncodage, TEF_ANSI);
}

} // namespace
