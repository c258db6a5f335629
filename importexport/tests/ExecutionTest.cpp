/*
 * Runs complete imports and exports on data held in memory and checks what is stored, counted and
 * reported. For an import, LancerImport pulls rows from the source, which passes each cell through
 * the correspondence to the fields; the import then accepts or refuses the row, and accepted rows
 * are stored only in the final transfer. The tests look at the returned count, the reports
 * received by the handler, the final report text and the steps that ran. The export tests pair a
 * generator of rows with a target that only counts them.
 */
#include "importexport/ImportExportTxt.h"
#include "importexport/tests/ImportEssai.h"

#include "platform/stream/Stream.h"
#include "serialisation/Proprietes.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// An import source over rows given in memory: columns "1".."n".
class TSourceMemoireEssai : public TSourceImport
{
public:
    explicit TSourceMemoireEssai(std::vector<QStringList> ALignes) : FLignes(std::move(ALignes)) {}
    std::vector<QStringList> FLignes;
    // Index of the next row to read, and so also the number, counted from 1, of the row just read.
    size_t FPos = 0;
    // Records only the start and the end of the source, so a test can see that finalising happened
    // even when the run was cut short.
    QStringList Etapes;
    bool FLeverEtrangere = false;

    void InitialiserSource() override
    {
        Etapes << "InitialiserSource";
        FPos = 0;
    }
    // Only looks ahead; ImporterTuple is what moves on.
    bool ProchainTupleImport() override { return FPos < FLignes.size(); }
    void ImporterTuple(TCorrespondanceImport& C) override
    {
        // The position advances before anything can raise, so a refused row is not read again and
        // its number is already right when it is reported.
        const QStringList& l = FLignes[FPos++];
        if (FLeverEtrangere && l.value(0) == QStringLiteral("panne"))
            throw std::runtime_error("panne");
        // The sources come in text order, so the cell is found from the column name and not from
        // i: source "3" reads index 2. QStringList::value gives an empty text past the end, which
        // lets rows be shorter than the list of columns.
        for (int i = 0; i < C.NbChampsSources(); ++i)
            C.NotifierDonneeImport(C.GetChampSource(i), FOptionsFormat, l.value(C.GetChampSource(i).toInt() - 1));
    }
    void FinaliserSource() override { Etapes << "FinaliserSource"; }
    void InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>&) override {}
    QStringList GetEntreeCourante() override { return {}; }
    int32_t GetNumeroEntreeCourante() const override { return int32_t(FPos); }
};

struct TExecutionEssai
{
    std::unique_ptr<TImportPersonnesEssai> Import = CreerImportExport<TImportPersonnesEssai>();
    // Declared after Import, whose fields it points to, so it is destroyed first.
    TCorrespondanceImport Corresp{false};
    TOptionsFormatImportExport Options;
    // Links the login, the name and the email. CAS stays unlinked, so a row can satisfy the
    // mandatory group only with both a login and a name.
    TExecutionEssai()
    {
        Corresp.Associer(QStringLiteral("1"), Import->FLogin);
        Corresp.Associer(QStringLiteral("2"), Import->FNom);
        Corresp.Associer(QStringLiteral("3"), Import->FEmail);
    }
};

TEST(ExecutionImport, SourceSansLigne)
{
    TExecutionEssai e;
    TSourceMemoireEssai source({});
    // Without rows the run still goes through all its stages: the transfer is called and the
    // source is finalised.
    EXPECT_EQ(e.Import->LancerImport(source, e.Corresp, nullptr), 0);
    EXPECT_TRUE(e.Import->FTransfertAppele);
    EXPECT_EQ(source.Etapes, (QStringList{"InitialiserSource", "FinaliserSource"}));
}

// Each kind of refused row is reported with its code and number, and the run goes on.
TEST(ExecutionImport, LignesRefuseesSignaleesEtCompteesAuRapport)
{
    TExecutionEssai e;
    // Without this flag, ValiderTuple would accept the fourth row.
    e.Import->FRefuserLogin = true;
    TSourceMemoireEssai source({{"jd", "Dupont", "a@b.fr"},
                                {"mm", "", ""},                    // a name missing: 31
                                {"xx", "Long", QString(60, u'e')}, // a value too long: 21
                                {"refus", "Refus", ""},            // refused by the import: 32
                                {"pp", "Petit", ""}});
    source.FOptionsFormat = &e.Options;
    TCollecteurEssai col;
    // HandlerComptage counts for the report while the collector still receives each refusal. The 2
    // returned are rows 1 and 5.
    EXPECT_EQ(e.Import->LancerImport(source, e.Corresp, e.Import->HandlerComptage(col.Handler())), 2);
    std::vector<std::pair<int, int>> codes;
    for (auto& r : col.Rapports)
        if (r.Code >= CVIE_LectureTuple)
            codes.emplace_back(r.Code, r.Tuple);
    EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{31, 2}, {21, 3}, {32, 4}}));
    EXPECT_EQ(e.Import->Stockes.size(), 2u);
    // Row 2, with its missing name, counts as ignored, whereas rows 3 and 4 count as errors.
    EXPECT_EQ(e.Import->FNbLigneIgnoree, 1);
    EXPECT_EQ(e.Import->FNbLignesErreurs, 2);
    // Row 3 is listed with its field and reason. Row 4 has only its number, because ValiderTuple
    // answered false without giving one.
    EXPECT_EQ(e.Import->RecupererRapportFinal(),
              QStringLiteral("\r\n- \r\n\r\nUne ligne a été ignorée\r\nLignes ignorées :\r\n- 2 : colonne Nom vide"
                             "\r\n\r\n2 lignes n'ont pas été traitées correctement\r\nLignes non traitées :"
                             "\r\n- 3 : Email : La valeur \"eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\" "
                             "est trop longue (50 caractères maximum)\r\n- 4"));
}

// The report keeps the first refused rows only, but the one reason among thousands, far past
// them, still makes it list them one per line.
TEST(ExecutionImport, RaisonLointaineDetailleLeRapport)
{
    TExecutionEssai e;
    e.Import->FRefuserLogin = true;
    std::vector<QStringList> lignes(2000, QStringList{"refus", "Refus", ""});
    // Index 1500 is row 1501, the only one refused with a reason; the others are turned down by
    // ValiderTuple without any.
    lignes[1500] = {"xx", "Long", QString(60, u'e')};
    TSourceMemoireEssai source(lignes);
    source.FOptionsFormat = &e.Options;
    EXPECT_EQ(e.Import->LancerImport(source, e.Corresp, e.Import->HandlerComptage()), 0);
    EXPECT_EQ(e.Import->FNbLignesErreurs, 2000);
    // The details kept are bounded however many rows are refused, while FNbLignesErreurs still
    // counts all 2000.
    EXPECT_LE(e.Import->FRefusErreurs.size(), TImportAvecRapport::KRefusDetailles + 1);
    QString attendu = QStringLiteral("\r\n\r\n2000 lignes n'ont pas été traitées correctement\r\n"
                                     "Lignes non traitées :");
    // The list stops after 20 rows and ends with an ellipsis, so row 1501 changes the layout
    // without appearing itself.
    for (int i = 1; i <= 20; ++i)
        attendu += QStringLiteral("\r\n- %1").arg(i);
    EXPECT_EQ(e.Import->RecupererRapportFinal(), attendu + QStringLiteral("\r\n- …"));
}

TEST(ExecutionImport, UneExceptionEtrangereTermineApresLesFinalisations)
{
    TExecutionEssai e;
    // The second row raises an exception that is not an import exception, so it ends the run
    // instead of being reported, and the third row is not read.
    TSourceMemoireEssai source({{"jd", "Dupont"}, {"panne"}, {"pp", "Petit"}});
    source.FLeverEtrangere = true;
    EXPECT_THROW(e.Import->LancerImport(source, e.Corresp, nullptr), std::runtime_error);
    EXPECT_EQ(source.Etapes, (QStringList{"InitialiserSource", "FinaliserSource"}));
    // The first row had been accepted but was only kept aside; as the transfer did not run,
    // nothing is stored.
    EXPECT_FALSE(e.Import->FTransfertAppele);
}

TEST(ExecutionImport, VerificationDeCorrespondance)
{
    TExecutionEssai e;
    TCollecteurEssai col;
    EXPECT_TRUE(e.Import->ValiderCorrespondance(e.Corresp, col.Handler()));
    TCorrespondanceImport vide(true);
    EXPECT_FALSE(e.Import->ValiderCorrespondance(vide, col.Handler()));
    // Both reports come from the empty correspondence, since the valid one adds none to the shared
    // collector. The missing mandatory field is reported first, then the correspondence as a
    // whole.
    ASSERT_EQ(col.Rapports.size(), 2u);
    EXPECT_EQ(col.Rapports[0].Code, CVIE_ValeurObligatoire);
    EXPECT_EQ(col.Rapports[1].Code, CVIE_Correspondance);
    EXPECT_EQ(col.Rapports[1].Emetteur, &vide);
}

class TExportEssai : public TExport
{
public:
    int FReste = 25;
    void DeclarerChamps() override {}
    void InitialiserExport(TCibleExport&) override {}
    // The test happens before the decrement, so 25 calls return true and later ones false.
    bool ProchainTupleExport(TCibleExport&, TCorrespondanceExport&) override { return FReste-- > 0; }
};

class TCibleEssai : public TCibleExport
{
public:
    int Ecrites = 0;
    void InitialiserCible(TCorrespondanceExport&) override {}
    void ExporterTuple(TCorrespondanceExport&) override { ++Ecrites; }
    TOptionsFormatImportExport* GetOptionsFormat() const override { return nullptr; }
};

TEST(ExecutionExport, LimiteDeLignes)
{
    // A limit of -1 means no limit and lets all 25 rows through, while 0 really means no rows.
    for (auto [limite, attendu] : {std::pair{10, 10}, {-1, 25}, {0, 0}}) {
        // A new export each time, because a run uses up FReste.
        auto ex = CreerImportExport<TExportEssai>();
        ex->FNombreTuple = limite;
        TCibleEssai cible;
        TCorrespondanceExport c(QStringLiteral("T"));
        EXPECT_EQ(ex->LancerExport(cible, c, nullptr, nullptr), attendu);
        EXPECT_EQ(cible.Ecrites, attendu);
    }
}

} // namespace
