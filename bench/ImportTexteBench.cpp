// The text import over a file of 100,000 lines of 11 columns, read from the disk each time:
// - the preview of the first rows (the dry run's default of 10) against the full import of the
//   same file into an import of 11 text fields, which is what a screen does before and after;
// - reading and splitting every line against awk counting the fields of the same file, a
//   baseline of what reading delimited text costs outside the program;
// - the import of 2,000 good rows around one line of 50 MB in three shapes (a line of
//   separators, a line of one cell, a quoted cell over 26 million lines, the same cell as the
//   header, a line of quoted separators), each against awk over
//   the same file, the line of separators against the line of one cell (target <= 2: linear in
//   the line's size however it splits), and the import's peak memory over the file's size
//   (counter "pic/fichier", target <= 4);
// - the same through the import window's path (its preview's source kept, then the import through
//   a source of its own, read on a worker), the quoted cell right below the header, below 30
//   rows, below 1,000, and as the header, a row of 11 cells each just within a cell's bound
//   (11 MB) right below the header, below 1,000 rows and at the end, the same row of quoted cells
//   full of doubled quotes, and of nothing but doubled quotes, 50 MB of rows of 11 cells of 4,095
//   characters (also with every row shown), the preview's 10 rows of 1,024 cells of 1,000
//   characters each, and the 50 MB line of one cell: the import's peak over what the shown preview
//   holds, over the file's size ("pic/fichier", target <= 4), and the whole window's from before
//   the preview ("fenetre/fichier");
// - files of lines every one of which is refused into the report: lines each reopening a quote,
//   500,000 against 250,000 (target <= 2.5: linear in the lines), and short lines of an
//   ambiguous encoding, with the report's peak memory over the file's size ("pic/fichier",
//   target <= 4).

#include "bench/support/Bancs.h"
#include "importexport/ImportAvecRapport.h"
#include "importexport/ImportExportSimulation.h"
#include "importexport/ImportParTranches.h"
#include "platform/stream/FileStream.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

using namespace orv;

namespace {

constexpr int KLignes = 100000;
constexpr int KColonnes = 11;

class TImportColonnesBanc : public TImport
{
public:
    std::vector<TChampImportString*> Champs;
    std::vector<QStringList> Lignes;
    void DeclarerChamps() override
    {
        for (int k = 1; k <= KColonnes; ++k) {
            Champs.push_back(new TChampImportString(QStringLiteral("C%1").arg(k), false, 60));
            AjouterChamp(Champs.back());
        }
    }
    void InitialiserImport(TCorrespondanceImport&) override { Lignes.clear(); }
    bool ValiderTuple(int32_t, TCorrespondanceImport&, const TypeHandlerImportExport&) override
    {
        if (FEnSimulation)
            return true;
        QStringList l;
        for (auto* c : Champs)
            l << c->FVal;
        Lignes.push_back(std::move(l));
        return true;
    }
    void ValiderEtTransfererImport(const TypeHandlerImportExport&, TCorrespondanceImport&) override {}
};

struct TFichierBanc
{
    QTemporaryDir Dossier;
    QString Nom;
    TFichierBanc()
    {
        if (!Dossier.isValid())
            Sortir("dossier temporaire");
        Nom = Dossier.filePath(QStringLiteral("utilisateurs.txt"));
        QFile f(Nom);
        if (!f.open(QIODevice::WriteOnly))
            Sortir("fichier de test");
        QByteArray t = "login;nom;prénom;email;tel;cas;adresse;ville;code;service;note\r\n";
        f.write(t);
        for (int i = 0; i < KLignes; ++i) {
            t = QStringLiteral("u%1;Dupont%1;Hélène;u%1@exemple.fr;+3312345%1;CAS%1;%1 rue des Lilas;Orléans;"
                               "45000;Comptabilité;\"remarque; avec séparateur\"\r\n")
                    .arg(i)
                    .toUtf8();
            f.write(t);
        }
    }
};

TFichierBanc& Fichier()
{
    static TFichierBanc fichier;
    return fichier;
}

std::unique_ptr<TCorrespondanceImport> Correspondance(TSourceImport& ASource, TImportColonnesBanc& AImport)
{
    std::unique_ptr<TCorrespondanceImport> c;
    ASource.InitialiserCorrespondance(c);
    if (!c || c->NbChampsSources() < KColonnes)
        Sortir("colonnes du fichier");
    for (int k = 1; k <= KColonnes; ++k)
        c->Associer(QString::number(k), AImport.Champs[size_t(k - 1)]);
    return c;
}

void Import_Complet(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        TFileStream flux(Fichier().Nom, fmOpenRead);
        auto import = CreerImportExport<TImportColonnesBanc>();
        TOptionsFormatImportExport options;
        TSourceImportTxt source(flux, u';', 1, &options);
        auto c = Correspondance(source, *import);
        c->FAutoCorrection = false;
        if (import->LancerImport(source, *c, nullptr) != KLignes)
            Sortir("import incomplet");
        benchmark::DoNotOptimize(import->Lignes.size());
    }
}
BENCHMARK(Import_Complet)->Unit(benchmark::kMillisecond);

void Apercu_10Lignes(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        TFileStream flux(Fichier().Nom, fmOpenRead);
        auto import = CreerImportExport<TImportColonnesBanc>();
        TViewImportSimulation vue(tsiTexteAvecSeparateur);
        vue.FOptionsFormat = std::make_unique<TOptionsFormatImportExport>();
        vue.SetFichier(&flux, Fichier().Nom);
        auto source = vue.InitSourceImport(true);
        auto c = Correspondance(*source, *import);
        c->FAutoCorrection = false;
        LancerApercu(*import, *c, *source, vue);
        if (vue.GetNbLignes() != 11)
            Sortir("aperçu incomplet");
    }
}
BENCHMARK(Apercu_10Lignes)->Unit(benchmark::kMillisecond);

void Lecture_Decoupage(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        TFileStream flux(Fichier().Nom, fmOpenRead);
        TTextStreamReader lecteur(flux);
        QStringList cellules;
        int64_t n = 0;
        while (!lecteur.Eof()) {
            DecouperLigne(lecteur.ReadLine(), u';', cellules);
            n += cellules.size();
        }
        if (n != int64_t(KLignes + 1) * KColonnes)
            Sortir("cellules");
    }
}
BENCHMARK(Lecture_Decoupage)->Unit(benchmark::kMillisecond);

// awk's field splitting does not know quotes: it sees one field more on the data lines.
void Awk_Champs(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        QProcess awk;
        awk.start(QStringLiteral("/usr/bin/awk"),
                  {QStringLiteral("-F;"), QStringLiteral("{n+=NF} END{print n}"), Fichier().Nom});
        if (!awk.waitForFinished(60000) || awk.exitCode() != 0)
            Sortir("awk");
        benchmark::DoNotOptimize(awk.readAllStandardOutput());
    }
}
BENCHMARK(Awk_Champs)->Unit(benchmark::kMillisecond);

// The process's resident memory (VmRSS) or its peak since the last reset (VmHWM), in bytes.
double Memoire(const char* AChamp)
{
    std::ifstream etat("/proc/self/status");
    std::string ligne;
    while (std::getline(etat, ligne))
        if (ligne.rfind(AChamp, 0) == 0)
            return std::atof(ligne.c_str() + std::strlen(AChamp)) * 1024.0;
    Sortir("/proc/self/status");
}

// The peak AImport adds to what is resident when it starts, the heap's free pages given back
// first: memory the benchmarks before left in it would hide the import's.
template <typename F>
double PicAuDessusDuRepos(F&& AImport)
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double repos = Memoire("VmRSS:");
    AImport();
    return Memoire("VmHWM:") - repos;
}

enum TypeForme {
    Separateurs,
    UneCellule,
    CelluleGuillemets,
    EnteteGuillemets,
    SeparateursGuillemets,
    // The quoted cell right below the header, and below the header and 30 rows.
    CelluleGuillemetsEnHaut,
    CelluleGuillemetsApres30,
    // Right below the header, a line of 11 cells each just within a cell's bound (11 MB): the
    // cells of a row that large, made whole, weigh as much as the text again.
    CellulesLonguesEnHaut,
    // The same line below 1,000 rows, and at the end after 2,000.
    CellulesLonguesMilieu,
    CellulesLonguesFin,
    // Right below the header, lines of 11 cells of 4,095 characters up to 50 MB, each refused.
    CellulesMoyennes,
    // Right below the header, a line of 11 quoted cells each just within a cell's bound as
    // written, every third character a doubled quote.
    GuillemetsDoubles,
    // The same, each cell nothing but doubled quotes: its value holds half its length as written.
    GuillemetsDoublesSeuls,
    // Right below the header, the preview's 10 rows each of 1,024 cells of 1,000 characters.
    CellulesPleines
};
constexpr int64_t KTailleForme = int64_t(50) << 20;

// 1,000 good rows, the line of the shape, 1,000 good rows (the header's shape first, then the
// 2,000 rows; the cell near the top after 1 or 31 rows, the first of them a header, then 1,000
// rows; the long cells at the end after 2,000); written by pieces, so that nothing of it stays
// resident in the benchmark's process.
struct TFichierForme
{
    QTemporaryDir Dossier;
    QString Nom;
    int64_t Octets = 0;
    explicit TFichierForme(TypeForme AForme)
    {
        Nom = Dossier.filePath(QStringLiteral("forme.txt"));
        QFile f(Nom);
        if (!Dossier.isValid() || !f.open(QIODevice::WriteOnly))
            Sortir("fichier de forme");
        auto bonnes = [&](int ADebut, int ANombre = 1000) {
            for (int i = ADebut; i < ADebut + ANombre; ++i)
                f.write(QStringLiteral("u%1;Dupont%1;Hélène;u%1@exemple.fr;+3312345%1;CAS%1;%1 rue des Lilas;"
                                       "Orléans;45000;Comptabilité;note\r\n")
                            .arg(i)
                            .toUtf8());
        };
        // A line of the import's 11 columns, each cell written as ACellule.
        auto ligneDeCellules = [&](const QByteArray& ACellule) {
            for (int k = 0; k < KColonnes; ++k)
                f.write(k ? ";" + ACellule : ACellule);
            f.write("\r\n");
        };
        const bool guillemets = AForme == CelluleGuillemets || AForme == EnteteGuillemets ||
                                AForme == CelluleGuillemetsEnHaut || AForme == CelluleGuillemetsApres30;
        if (AForme == CellulesMoyennes || AForme == GuillemetsDoubles || AForme == GuillemetsDoublesSeuls ||
            AForme == CellulesPleines) {
            bonnes(0, 1);
            if (AForme == CellulesPleines)
                for (int l = 0; l < 10; ++l) {
                    for (int k = 0; k < 1024; ++k)
                        f.write(k ? ";" + QByteArray(1000, 'p') : QByteArray(1000, 'p'));
                    f.write("\r\n");
                }
            else if (AForme == CellulesMoyennes)
                for (int64_t ecrits = 0; ecrits < KTailleForme; ecrits += int64_t(KColonnes) * 4096)
                    ligneDeCellules(QByteArray(4095, 'm'));
            else if (AForme == GuillemetsDoubles)
                ligneDeCellules('"' + QByteArray("a\"\"").repeated(((1 << 20) - 2) / 3) + '"');
            else
                ligneDeCellules('"' + QByteArray("\"\"").repeated(((1 << 20) - 2) / 2) + '"');
            bonnes(1000);
            f.close();
            Octets = Taille(Nom);
            return;
        }
        if (AForme == CelluleGuillemetsEnHaut || AForme == CellulesLonguesEnHaut)
            bonnes(0, 1);
        else if (AForme == CelluleGuillemetsApres30)
            bonnes(0, 31);
        else if (AForme == CellulesLonguesFin) {
            bonnes(0);
            bonnes(1000);
        } else if (AForme != EnteteGuillemets)
            bonnes(0);
        const bool longues =
            AForme == CellulesLonguesEnHaut || AForme == CellulesLonguesMilieu || AForme == CellulesLonguesFin;
        const QByteArray motif = AForme == Separateurs             ? QByteArray("a;").repeated(1 << 19)
                                 : AForme == UneCellule            ? QByteArray(1 << 20, 'a')
                                 : AForme == SeparateursGuillemets ? QByteArray("\";").repeated(1 << 19)
                                 : longues                         ? QByteArray((1 << 20) - 1, 'a') + ';'
                                                                   : QByteArray("x\n").repeated(1 << 19);
        if (guillemets)
            f.write("\"");
        // As many long cells as a row has columns: the widest row gives the import's columns.
        const int64_t taille = longues ? int64_t(KColonnes - 1) << 20 : KTailleForme;
        for (int64_t ecrits = 0; ecrits < taille; ecrits += motif.size())
            f.write(motif);
        // The quoted separators end as they go: the line holds nothing but quotes and separators.
        f.write(guillemets ? "\"\r\n" : AForme == SeparateursGuillemets ? "\r\n" : "a\r\n");
        if (AForme == EnteteGuillemets)
            bonnes(0);
        if (AForme != CellulesLonguesFin)
            bonnes(1000);
        f.close();
        Octets = Taille(Nom);
    }
};

TFichierForme& FichierForme(TypeForme AForme)
{
    // Each written on its first use: 50 MB each.
    static std::unique_ptr<TFichierForme> fichiers[CellulesPleines + 1];
    std::unique_ptr<TFichierForme>& fichier = fichiers[AForme];
    if (!fichier)
        fichier = std::make_unique<TFichierForme>(AForme);
    return *fichier;
}

void Import_Forme(benchmark::State& AEtat, TypeForme AForme)
{
    const TFichierForme& fichier = FichierForme(AForme);
    double pic = 0;
    for (auto _ : AEtat) {
        const double picImport = PicAuDessusDuRepos([&] {
            TFileStream flux(fichier.Nom, fmOpenRead);
            auto import = CreerImportExport<TImportColonnesBanc>();
            TOptionsFormatImportExport options;
            TSourceImportTxt source(flux, u';', AForme == EnteteGuillemets ? 1 : 0, &options);
            auto c = Correspondance(source, *import);
            c->FAutoCorrection = false;
            if (import->LancerImport(source, *c, nullptr) != 2000)
                Sortir("import de la forme");
        });
        pic = std::max(pic, picImport);
    }
    AEtat.counters["pic/fichier"] = pic / double(fichier.Octets);
    AEtat.counters["Mo"] = double(fichier.Octets) / 1e6;
}
BENCHMARK_CAPTURE(Import_Forme, separateurs, Separateurs)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_Forme, une_cellule, UneCellule)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_Forme, cellule_guillemets, CelluleGuillemets)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_Forme, entete_guillemets, EnteteGuillemets)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_Forme, separateurs_guillemets, SeparateursGuillemets)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The import window's path over a shape: the preview of its first 10 rows through a source the
// window keeps while it is open, then the import through a source of its own read on a worker in
// slices, the header's line left out (the window's default). The import's peak is counted over
// what is resident once the preview is shown, as the window holds it when "Importer" is pressed.
// Beside it, the whole window's peak from before the preview ("fenetre/fichier"): the preview's
// source and rows, then the import's peak on top of what they keep.
void Fenetre_Forme(benchmark::State& AEtat, TypeForme AForme, bool AToutVoir = false)
{
    const TFichierForme& fichier = FichierForme(AForme);
    double pic = 0, picFenetre = 0;
    for (auto _ : AEtat) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double avantFenetre = Memoire("VmRSS:");
        TFileStream flux(fichier.Nom, fmOpenRead);
        auto import = CreerImportExport<TImportColonnesBanc>();
        TViewImportSimulation vue(tsiTexteAvecSeparateur);
        vue.FOptionsFormat = std::make_unique<TOptionsFormatImportExport>();
        vue.SetFichier(&flux, fichier.Nom);
        // The window's "see every row": the preview keeps every row it shows.
        if (AToutVoir)
            vue.FViewSource->FNombreLignesASimuler = -1;
        auto apercu = vue.InitSourceImport(true);
        auto c = Correspondance(*apercu, *import);
        c->FAutoCorrection = false;
        LancerApercu(*import, *c, *apercu, vue);
        const double picApercu = Memoire("VmHWM:") - avantFenetre;
        double tenuApercu = 0;
        const double picImport = PicAuDessusDuRepos([&] {
            tenuApercu = Memoire("VmRSS:") - avantFenetre;
            auto source = vue.InitSourceImport(false);
            auto ci = Correspondance(*source, *import);
            ci->FAutoCorrection = false;
            // The header is a row of data in the shapes that have none of their own.
            const int32_t lignes = AForme == CelluleGuillemets || AForme == UneCellule ||
                                           AForme == CellulesLonguesMilieu || AForme == CellulesLonguesFin
                                       ? 1999
                                   : AForme == CelluleGuillemetsEnHaut || AForme == CellulesLonguesEnHaut ||
                                           AForme == CellulesMoyennes || AForme == GuillemetsDoubles ||
                                           AForme == GuillemetsDoublesSeuls || AForme == CellulesPleines
                                       ? 1000
                                   : AForme == CelluleGuillemetsApres30 ? 1030
                                                                        : 2000;
            if (LancerImportParTranches(*import, *source, *ci, nullptr, nullptr) != lignes)
                Sortir("import de la forme par la fenêtre");
        });
        if (vue.FViewSource)
            vue.FViewSource->FSource = nullptr;
        pic = std::max(pic, picImport);
        picFenetre = std::max({picFenetre, picApercu, tenuApercu + picImport});
    }
    AEtat.counters["pic/fichier"] = pic / double(fichier.Octets);
    AEtat.counters["fenetre/fichier"] = picFenetre / double(fichier.Octets);
    AEtat.counters["Mo"] = double(fichier.Octets) / 1e6;
}
BENCHMARK_CAPTURE(Fenetre_Forme, cellule_guillemets_en_haut, CelluleGuillemetsEnHaut)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, cellule_guillemets_apres_30, CelluleGuillemetsApres30)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, cellules_longues_en_haut, CellulesLonguesEnHaut)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, cellules_longues_milieu, CellulesLonguesMilieu)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, cellules_longues_fin, CellulesLonguesFin)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, cellules_moyennes, CellulesMoyennes)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, guillemets_doubles, GuillemetsDoubles)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, guillemets_doubles_seuls, GuillemetsDoublesSeuls)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, cellules_moyennes_tout_voir, CellulesMoyennes, true)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, cellules_pleines, CellulesPleines)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, une_cellule, UneCellule)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, cellule_guillemets, CelluleGuillemets)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fenetre_Forme, entete_guillemets, EnteteGuillemets)->Iterations(2)->Unit(benchmark::kMillisecond);

void Awk_Forme(benchmark::State& AEtat, TypeForme AForme)
{
    const QString nom = FichierForme(AForme).Nom;
    for (auto _ : AEtat) {
        QProcess awk;
        awk.start(QStringLiteral("/usr/bin/awk"), {QStringLiteral("-F;"), QStringLiteral("{n+=NF} END{print n}"), nom});
        if (!awk.waitForFinished(600000) || awk.exitCode() != 0)
            Sortir("awk");
        benchmark::DoNotOptimize(awk.readAllStandardOutput());
    }
}
BENCHMARK_CAPTURE(Awk_Forme, separateurs, Separateurs)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Awk_Forme, une_cellule, UneCellule)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Awk_Forme, cellule_guillemets, CelluleGuillemets)->Iterations(2)->Unit(benchmark::kMillisecond);

// An import that keeps its report as the import window's does.
class TImportRapportBanc : public TImportAvecRapport
{
public:
    std::vector<TChampImportString*> Champs;
    void DeclarerChamps() override
    {
        for (int k = 1; k <= 2; ++k) {
            Champs.push_back(new TChampImportString(QStringLiteral("C%1").arg(k), false, 60));
            AjouterChamp(Champs.back());
        }
    }
    bool ValiderTuple(int32_t, TCorrespondanceImport&, const TypeHandlerImportExport&) override { return true; }
    void ValiderEtTransfererImport(const TypeHandlerImportExport&, TCorrespondanceImport&) override {}
};

// Files of one line repeated, every one of them refused: lines that each open a quote the next
// one closes and opens again (x";"y), at two sizes, which a reading that looks for the closing
// quote to the end of the text from every line makes quadratic; and short lines of an ambiguous
// encoding, each refused with its reason into the report (peak memory over the file's size,
// target <= 4).
enum TypeLignesFautives { Rouvertes250k, Rouvertes500k, Ambigues };

struct TFichierLignes
{
    QTemporaryDir Dossier;
    QString Nom;
    int64_t Octets = 0;
    int Lignes = 0;
    TFichierLignes(const QByteArray& AMotif, int ALignes) : Lignes(ALignes)
    {
        Nom = Dossier.filePath(QStringLiteral("lignes.txt"));
        QFile f(Nom);
        if (!Dossier.isValid() || !f.open(QIODevice::WriteOnly))
            Sortir("fichier de lignes");
        f.write("a;b\r\n");
        const QByteArray bloc = AMotif.repeated(1000);
        for (int i = 0; i < ALignes; i += 1000)
            f.write(bloc);
        f.close();
        Octets = Taille(Nom);
    }
};

TFichierLignes& FichierLignes(TypeLignesFautives AForme)
{
    static TFichierLignes r250("x\";\"y\r\n", 250000), r500("x\";\"y\r\n", 500000),
        ambigues("\xC3\xA9\n\xE9\n", 500000);
    return AForme == Rouvertes250k ? r250 : AForme == Rouvertes500k ? r500 : ambigues;
}

void Import_LignesFautives(benchmark::State& AEtat, TypeLignesFautives AForme)
{
    const TFichierLignes& fichier = FichierLignes(AForme);
    const int refusees = AForme == Ambigues ? 2 * fichier.Lignes : fichier.Lignes;
    double pic = 0;
    for (auto _ : AEtat) {
        const double picImport = PicAuDessusDuRepos([&] {
            TFileStream flux(fichier.Nom, fmOpenRead);
            auto import = CreerImportExport<TImportRapportBanc>();
            TOptionsFormatImportExport options;
            TSourceImportTxt source(flux, u';', 1, &options);
            std::unique_ptr<TCorrespondanceImport> c;
            source.InitialiserCorrespondance(c);
            if (!c)
                Sortir("colonnes des lignes");
            c->Associer(QStringLiteral("1"), import->Champs[0]);
            import->LancerImport(source, *c, import->HandlerComptage());
            if (import->FNbLignesErreurs != refusees)
                Sortir("lignes refusées");
            benchmark::DoNotOptimize(import->RecupererRapportFinal());
        });
        pic = std::max(pic, picImport);
    }
    AEtat.counters["pic/fichier"] = pic / double(fichier.Octets);
}
BENCHMARK_CAPTURE(Import_LignesFautives, rouvertes_250k, Rouvertes250k)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_LignesFautives, rouvertes_500k, Rouvertes500k)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_LignesFautives, ambigues, Ambigues)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(
        argc, argv,
        {{"text preview of 10 rows / full import (target <= 0.1)", "Apercu_10Lignes", "Import_Complet"},
         {"reading and splitting / awk -F';' (target <= 3)", "Lecture_Decoupage", "Awk_Champs"},
         {"50 MB line of separators / 50 MB line of one cell (target <= 2)", "Import_Forme/separateurs/iterations:2",
          "Import_Forme/une_cellule/iterations:2"},
         {"50 MB line of separators / awk", "Import_Forme/separateurs/iterations:2",
          "Awk_Forme/separateurs/iterations:2"},
         {"50 MB line of one cell / awk", "Import_Forme/une_cellule/iterations:2",
          "Awk_Forme/une_cellule/iterations:2"},
         {"50 MB quoted cell over 26 million lines / awk", "Import_Forme/cellule_guillemets/iterations:2",
          "Awk_Forme/cellule_guillemets/iterations:2"},
         {"500,000 / 250,000 lines each reopening a quote (target <= 2.5)",
          "Import_LignesFautives/rouvertes_500k/iterations:2", "Import_LignesFautives/rouvertes_250k/iterations:2"}});
}
