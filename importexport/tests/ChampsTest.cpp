/*
 * Checks how a tree of import fields is addressed, walked and validated, using the people import
 * of the test header and a few trees built by hand. The validation tests write FVal directly into
 * the fields, skipping conversion, and then ask the import or one field for its verdict. Refusals
 * reach a collector through its handler, and passing a null handler must give the same verdict.
 * Field values are shared state inside a tree, so each table case builds its own.
 */
#include "importexport/tests/ImportEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

struct TArbreEssai
{
    std::unique_ptr<TImportPersonnesEssai> Import = CreerImportExport<TImportPersonnesEssai>();
    // Field 0 is the CASouNOM group because DeclarerChamps adds it first; adding another field
    // before it would break the tests that use this.
    TChampImportExport* Racine() { return Import->GetChamp(0); }
};

TEST(ChampsImportExport, CheminsEtRecherchesParNom)
{
    TArbreEssai a;
    // A path joins the names with "~" starting from the top-level field, so a field that has no
    // parent is addressed by its name alone.
    EXPECT_EQ(a.Import->FLogin->GetPath(), QStringLiteral("CASouNOM~IDetNOM~Login"));
    EXPECT_EQ(a.Import->FPrenom->GetPath(), QStringLiteral("Prenom"));
    // GetSousChamp searches relative to the field it is called on: an empty path gives that field
    // itself, and "CASouNOM" is left out of the paths below. Case is ignored, and a quoted child
    // name after a space is accepted as well as "~".
    EXPECT_EQ(a.Racine()->GetSousChamp(QString()), a.Racine());
    EXPECT_EQ(a.Racine()->GetSousChamp(QStringLiteral("idetnom~LOGIN")), a.Import->FLogin);
    EXPECT_EQ(a.Racine()->GetSousChamp(QStringLiteral("IDetNOM \"Nom\"")), a.Import->FNom);
    EXPECT_EQ(a.Racine()->GetSousChamp(QStringLiteral("IDetNOM~Absent")), nullptr);
    // Only the leaves count: CAS, Login and Nom make 3, and Prenom, Email and Tel bring the whole
    // import to 6.
    EXPECT_EQ(a.Racine()->GetNbChamps(), 3);
    EXPECT_EQ(a.Import->GetNbChampsEtSousChamps(), 6);
    EXPECT_EQ(a.Import->GetPathChampParNomRef(QStringLiteral("login")), QStringLiteral("CASouNOM~IDetNOM~Login"));
    EXPECT_EQ(a.Import->ChercherChampParPath(QStringLiteral("casounom~IDetNOM~Nom")), a.Import->FNom);

    // An empty list of children leaves a plain field, which counts as one.
    TChampImportExport vide(QStringLiteral("Vide"), true, {});
    EXPECT_FALSE(vide.EstComposite());
    EXPECT_EQ(vide.GetNbChamps(), 1);
}

TEST(ChampsImportExport, IterationEnProfondeur)
{
    // The tree is R{A, B{C, D{E}}, F}, built from the inside out. The iterator goes down into B
    // and D where they stand but does not return them, which gives A, C, E, F.
    auto* d = new TChampImportExport(QStringLiteral("D"), false, {new TChampImportExport(QStringLiteral("E"), false)});
    auto* b =
        new TChampImportExport(QStringLiteral("B"), false, {new TChampImportExport(QStringLiteral("C"), false), d});
    TChampImportExport racine(
        QStringLiteral("R"), false,
        {new TChampImportExport(QStringLiteral("A"), false), b, new TChampImportExport(QStringLiteral("F"), false)});
    TIterateurSousChamps it(racine.GetListeSousChamps());
    QStringList vus;
    // MoveNext comes before the first GetCurrent, as the iterator starts ahead of the first leaf.
    while (it.MoveNext())
        vus << it.GetCurrent()->FNom;
    EXPECT_EQ(vus, (QStringList{"A", "C", "E", "F"}));
}

// The mandatory-value check of the tree, with and without a handler.
TEST(ChampsImportExport, VerificationDesValeursObligatoires)
{
    struct TCas
    {
        const char* Nom;
        QString Cas, Login, NomV;
        bool Attendu;
        std::vector<QString> Signales; // names of the fields reported with code 1
    };
    // CASouNOM is mandatory while its two alternatives, CAS and IDetNOM, are optional. A login
    // without a name leaves IDetNOM incomplete, so neither alternative holds and the report names
    // the outer group, not the missing name.
    const TCas cas[] = {
        {"tout vide: le groupe au moins un est signalé", "", "", "", false, {"CASouNOM"}},
        {"le CAS seul suffit", "X1", "", "", true, {}},
        {"login et nom suffisent", "", "jd", "Dupont", true, {}},
        {"un login sans nom", "", "jd", "", false, {"CASouNOM"}},
    };
    for (const auto& c : cas) {
        TArbreEssai a;
        a.Import->FCas->FVal = c.Cas;
        a.Import->FLogin->FVal = c.Login;
        a.Import->FNom->FVal = c.NomV;
        TCollecteurEssai col;
        EXPECT_EQ(a.Import->ValiderChampsObligatoires(col.Handler(), 1), c.Attendu) << c.Nom;
        EXPECT_EQ(a.Import->ValiderChampsObligatoires(nullptr, 1), c.Attendu) << c.Nom;
        std::vector<QString> signales;
        for (auto& r : col.Rapports) {
            EXPECT_EQ(r.Code, CVIE_ValeurObligatoire) << c.Nom;
            // Reports carry the emitter as the general base type; the cast relies on these reports
            // coming from fields.
            signales.push_back(dynamic_cast<TChampImportExport*>(r.Emetteur)->FNom);
        }
        EXPECT_EQ(signales, c.Signales) << c.Nom;
    }
    // A composite with two mandatory parts names the empty one.
    TArbreEssai a;
    auto* idEtNom = a.Racine()->GetSousChamp(QStringLiteral("IDetNOM"));
    a.Import->FLogin->FVal = QStringLiteral("jd");
    // DeclarerChamps makes this group optional. Once it is mandatory and checked on its own, the
    // report points to the empty Nom itself.
    idEtNom->FEstObligatoire = true;
    TCollecteurEssai col;
    EXPECT_FALSE(idEtNom->ObligationsValeursValidees(col.Handler()));
    ASSERT_EQ(col.Rapports.size(), 1u);
    EXPECT_EQ(col.Rapports[0].Emetteur, a.Import->FNom);
}

TEST(ChampsImportExport, DependancesSignaleLesComplementsManquants)
{
    TArbreEssai a;
    // A filled login whose name is empty: the login's dependency check lists the name.
    a.Import->FLogin->FVal = QStringLiteral("jd");
    TCollecteurEssai col;
    // The 7 is a row number, passed through unchanged to the report. The missing complement is
    // listed by its full path.
    EXPECT_FALSE(a.Import->FLogin->VerificationDependances(col.Handler(), 7));
    EXPECT_FALSE(a.Import->FLogin->VerificationDependances(nullptr, 7));
    ASSERT_FALSE(col.Rapports.empty());
    EXPECT_EQ(col.Rapports[0].Code, CVIE_ChampsComplementaires);
    EXPECT_EQ(col.Rapports[0].Tuple, 7);
    EXPECT_TRUE(col.Rapports[0].Champs.contains(QStringLiteral("CASouNOM~IDetNOM~Nom")));
    // Once the name is there, nothing is missing.
    a.Import->FNom->FVal = QStringLiteral("Dupont");
    // A second collector is needed because the first already holds reports.
    TCollecteurEssai col2;
    EXPECT_TRUE(a.Import->FLogin->VerificationDependances(col2.Handler(), 7));
    EXPECT_TRUE(col2.Rapports.empty());
}

} // namespace
