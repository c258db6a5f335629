// The text import over a file of 100,000 lines of 11 columns, read from the disk each time:
// - the preview of the first rows (the dry run's default of 10) against the full import of the
//   same file into an import of 11 text fields, which is what a screen does before and after;
// - reading and splitting every line against awk counting the fields of the same file, a
//   baseline of what reading delimited text costs outside the program.

#include "bench/support/Bancs.h"
#include "importexport/ImportExportSimulation.h"
#include "platform/stream/FileStream.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
    if (!c || c->NbChampsSources() != KColonnes)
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

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(
        argc, argv,
        {{"text preview of 10 rows / full import (target <= 0.1)", "Apercu_10Lignes", "Import_Complet"},
         {"reading and splitting / awk -F';' (target <= 3)", "Lecture_Decoupage", "Awk_Champs"}});
}
