// What the text import hands its fields, cell by cell, read on the calling thread and on a worker:
// the values as written, whatever the quotes, line ends and encodings, and whatever became of the
// text the source read before.

#include "importexport/ImportExportTxt.h"
#include "importexport/ImportParTranches.h"
#include "importexport/tests/ImportEssai.h"

#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

constexpr int KColonnesEssai = 4;

// Four plain fields, every value kept as the field took it.
class TImportValeursEssai : public TImport
{
public:
    std::vector<TChampImportString*> Champs;
    std::vector<QStringList> Lignes;
    void DeclarerChamps() override
    {
        for (int k = 1; k <= KColonnesEssai; ++k) {
            Champs.push_back(new TChampImportString(QStringLiteral("C%1").arg(k), false));
            Champs.back()->FTrim = false;
            AjouterChamp(Champs.back());
        }
    }
    void InitialiserImport(TCorrespondanceImport&) override { Lignes.clear(); }
    bool ValiderTuple(int32_t, TCorrespondanceImport&, const TypeHandlerImportExport&) override
    {
        QStringList l;
        for (auto* c : Champs)
            l << c->FVal;
        Lignes.push_back(std::move(l));
        return true;
    }
    void ValiderEtTransfererImport(const TypeHandlerImportExport&, TCorrespondanceImport&) override {}
};

QByteArray Utf16(const QString& ATexte, bool AGrandBoutiste)
{
    QByteArray o = AGrandBoutiste ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : ATexte) {
        const char haut = char(c.unicode() >> 8), bas = char(c.unicode() & 0xFF);
        o += AGrandBoutiste ? haut : bas;
        o += AGrandBoutiste ? bas : haut;
    }
    return o;
}

// The rows the import stores from AOctets, read on the calling thread or on a worker.
std::vector<QStringList> Importer(TStream& AFlux, bool ASurUnFil, TCollecteurEssai* ACollecteur = nullptr)
{
    TOptionsFormatImportExport options;
    TSourceImportTxt source(AFlux, u';', 0, &options);
    std::unique_ptr<TCorrespondanceImport> c;
    source.InitialiserCorrespondance(c);
    auto import = CreerImportExport<TImportValeursEssai>();
    if (!c)
        return {};
    for (int i = 0; i < c->NbChampsSources(); ++i) {
        const int k = c->GetChampSource(i).toInt();
        if (k >= 1 && k <= KColonnesEssai)
            c->Associer(c->GetChampSource(i), import->Champs[size_t(k - 1)]);
    }
    const TypeHandlerImportExport h = ACollecteur ? ACollecteur->Handler() : TypeHandlerImportExport();
    if (ASurUnFil)
        LancerImportParTranches(*import, source, *c, h, nullptr);
    else
        import->LancerImport(source, *c, h);
    return import->Lignes;
}

TEST(ValeursTexte, ChaqueCelluleTelleQuEcriteSurLeFilEtSurUnTravailleur)
{
    const QString e = QStringLiteral("é"), u = QStringLiteral("ü");
    struct TCas
    {
        const char* Nom;
        QByteArray Octets;
        std::vector<QStringList> Lignes;
    } cas[] = {
        {"guillemets, séparateur dedans, guillemets doublés",
         "a;\"b;c\";\"d\"\"e\";\"\"\r\n",
         {{"a", "b;c", "d\"e", ""}}},
        {"texte après le guillemet fermant, cellule vide à la fin", "\"q\"reste;2;;\n", {{"qreste", "2", "", ""}}},
        {"CR seuls, ligne courte", "x;y\rz;w;v;t\r", {{"x", "y", "", ""}, {"z", "w", "v", "t"}}},
        {"guillemets seuls et doublés au bord",
         "\"\"\"\";\"a\"\"\";\"\"\"b\";\"\"\"\"\"\"\n",
         {{"\"", "a\"", "\"b", "\"\""}}},
        {"guillemet au milieu d'une cellule", "a\"b;c\"\"d;x\"\n", {{"a\"b", "c\"\"d", "x\"", ""}}},
        {"UTF-8 avec marque", "\xEF\xBB\xBF\"\xC3\xA9\";\xC3\xBC\r\n", {{e, u, "", ""}}},
        {"UTF-8 sans marque", "\xC3\xA9;\"\xC3\xBC;\"\n", {{e, u + ";", "", ""}}},
        {"Windows-1252", "\xE9;\"\xFC\"\"\"\r\n", {{e, u + "\"", "", ""}}},
        {"UTF-16LE avec marque",
         Utf16(QStringLiteral("\"é;1\";ü\r\nz;\"\"\"\"\r\n"), false),
         {{e + ";1", u, "", ""}, {"z", "\"", "", ""}}},
        {"UTF-16BE avec marque", Utf16(QStringLiteral("é;\"ü\"\"x\"\r"), true), {{e, u + "\"x", "", ""}}},
    };
    for (const auto& c : cas)
        for (const bool surUnFil : {false, true}) {
            SCOPED_TRACE(std::string(c.Nom) + (surUnFil ? " (travailleur)" : " (fil appelant)"));
            TMemoryStream flux(c.Octets);
            EXPECT_EQ(Importer(flux, surUnFil), c.Lignes);
        }
}

// A quote that closes on a later line, or nowhere, refuses its row with the reason it had; the
// rows around it are read as they are.
TEST(ValeursTexte, CelluleCoupeeEnFinDeLigneRefuseeAvecSaRaison)
{
    for (const bool surUnFil : {false, true}) {
        SCOPED_TRACE(surUnFil ? "travailleur" : "fil appelant");
        TMemoryStream flux(QByteArray("a;b\r\n\"sur\r\ndeux\";c\r\nd;e\r\n\"ouvert;f\r\n"));
        TCollecteurEssai col;
        EXPECT_EQ(Importer(flux, surUnFil, &col), (std::vector<QStringList>{{"a", "b", "", ""}, {"d", "e", "", ""}}));
        QStringList messages;
        for (const auto& r : col.Rapports)
            if (r.Code == CVIE_LectureTuple)
                messages << r.Message;
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("2"))) << messages[0].toStdString();
        EXPECT_FALSE(messages[1].isEmpty());
    }
}

// The same source run twice reads the same values; the text given back between two runs is read
// again from the stream as it is then.
TEST(ValeursTexte, TexteRenduPuisReluCommeLeFluxLeDonneAlors)
{
    TMemoryStream flux(QByteArray("a;\"b\"\"\";c\r\n"));
    TOptionsFormatImportExport options;
    TSourceImportTxt source(flux, u';', 0, &options);
    std::unique_ptr<TCorrespondanceImport> c;
    source.InitialiserCorrespondance(c);
    ASSERT_TRUE(c);
    auto import = CreerImportExport<TImportValeursEssai>();
    for (int k = 1; k <= 3; ++k)
        c->Associer(QString::number(k), import->Champs[size_t(k - 1)]);
    const std::vector<QStringList> attendu{{"a", "b\"", "c", ""}};
    EXPECT_EQ(import->LancerImport(source, *c, {}), 1);
    EXPECT_EQ(import->Lignes, attendu);
    EXPECT_EQ(LancerImportParTranches(*import, source, *c, {}, nullptr), 1);
    EXPECT_EQ(import->Lignes, attendu);
    source.LibererTexte();
    flux.SetSize(0);
    flux.SetPosition(0);
    flux.WriteBuffer(QByteArray("x;y;z\r\nu;v;w\r\n"));
    EXPECT_EQ(LancerImportParTranches(*import, source, *c, {}, nullptr), 2);
    EXPECT_EQ(import->Lignes, (std::vector<QStringList>{{"x", "y", "z", ""}, {"u", "v", "w", ""}}));
}

// A quoted cell full of doubled quotes holds half its length as written: its value is made at its
// own size, not at the cell's, whether the row is split whole or its cells made one at a time.
TEST(ValeursTexte, CelluleDeGuillemetsDoublesFaiteASaTaille)
{
    const QString pleine = QString(QStringLiteral("\"\"")).repeated(50000);
    const QString melee = QString(QStringLiteral("a\"\"")).repeated(30000);
    const QString ligne = u'"' + pleine + QStringLiteral("\";\"") + melee + QStringLiteral("\"x");
    const QStringList attendu{QString(50000, u'"'), QString(QStringLiteral("a\"")).repeated(30000) + u'x'};
    QStringList cellules;
    ASSERT_TRUE(DecouperLigne(ligne, u';', cellules));
    std::vector<TypeBornesCellule> bornes;
    ASSERT_TRUE(BornesCellules(ligne, u';', bornes));
    ASSERT_EQ(bornes.size(), size_t(2));
    for (size_t k = 0; k < 2; ++k) {
        const QString uneAUne = TCelluleTexte(ligne, bornes[k]).Valeur();
        for (const QString& valeur : {cellules[qsizetype(k)], uneAUne}) {
            EXPECT_EQ(valeur, attendu[qsizetype(k)]);
            // What the allocator rounds up to, no more.
            EXPECT_LE(valeur.capacity(), valeur.size() + 64) << k;
        }
    }
}

} // namespace
