// The print engine: a 100-page report (40 rows a page) generated into display lists and written
// to a PDF, against the same primitives drawn straight on a PDF writer.

#include "bench/support/Bancs.h"
#include "printing/CibleRapport.h"
#include "printing/ImprimableEssai.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orv;

namespace {

constexpr int NbPages = 100;
constexpr int LignesParPage = 40;

QTemporaryDir& Dossier()
{
    static QTemporaryDir dossier;
    return dossier;
}

void Generer(TCibleRapport& ACible)
{
    TRapport rapport(ACible);
    TImprimableTableauEssai tableau;
    tableau.LignesParBloc = LignesParPage;
    tableau.UnBlocParPage = true;
    tableau.Options.Police.TailleSouhaitee = 7;
    TSourceEssai source(QStringLiteral("Ressource"), NbPages * LignesParPage);
    rapport.AjouterImprimable(&tableau);
    rapport.AjouterSource(&source);
    rapport.GenererPages();
    if (ACible.Pages.size() != size_t(NbPages))
        Sortir("the report does not have 100 pages");
}

void Generer_Et_Pdf(benchmark::State& AEtat)
{
    const QString chemin = Dossier().filePath(QStringLiteral("rapport.pdf"));
    for (auto _ : AEtat) {
        TCibleRapport cible;
        Generer(cible);
        if (!cible.EcrirePdf(chemin, QStringLiteral("Banc")))
            Sortir("the PDF could not be written");
    }
}

// The baseline: the primitives of the same pages, taken once, drawn straight on the writer.
void Pdf_Direct(benchmark::State& AEtat)
{
    TCibleRapport cible;
    Generer(cible);
    const QString chemin = Dossier().filePath(QStringLiteral("direct.pdf"));
    for (auto _ : AEtat) {
        QPdfWriter writer(chemin);
        writer.setResolution(cible.Resolution);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const QSize page = cible.TaillesPages[0];
        writer.setPageSize(
            QPageSize(QSizeF(page.width() * 72.0 / cible.Resolution, page.height() * 72.0 / cible.Resolution),
                      QPageSize::Point, QString(), QPageSize::ExactMatch));
        QPainter painter(&writer);
        for (size_t i = 0; i < cible.Pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            const TListeAffichage& liste = *cible.Pages[i];
            for (const TPrimitive& primitive : liste.Primitives())
                DessinerPrimitive(painter, liste.EtatDe(primitive), primitive, nullptr);
        }
        painter.end();
    }
}

// The same 100 pages written as a PDF file by the PDF target, protected (AES-256, user password)
// or plain: the protection's cost is the libqpdf pass over the finished file.
void EcrirePdfCible(benchmark::State& AEtat, bool AChiffre)
{
    TCibleRapportPDF cible;
    cible.OptionsPDF().RenduImage.FormatDocument = TypeFormatDocument::impA4;
    cible.OptionsPDF().PDFModifiable = !AChiffre;
    cible.OptionsPDF().PDFProtegeParMdp = AChiffre;
    cible.OptionsPDF().PDFMdp = QStringLiteral("mot de passe é");
    Generer(cible);
    std::set<int> pages;
    for (int i = 1; i <= NbPages; ++i)
        pages.insert(i);
    const QString chemin = Dossier().filePath(AChiffre ? QStringLiteral("chiffre.pdf") : QStringLiteral("clair.pdf"));
    for (auto _ : AEtat)
        cible.EcrireDocument(pages, chemin, QStringLiteral("Banc"));
}

void Pdf_Chiffre(benchmark::State& AEtat)
{
    EcrirePdfCible(AEtat, true);
}

void Pdf_Clair(benchmark::State& AEtat)
{
    EcrirePdfCible(AEtat, false);
}

} // namespace

BENCHMARK(Pdf_Chiffre)->Unit(benchmark::kMillisecond);
BENCHMARK(Pdf_Clair)->Unit(benchmark::kMillisecond);
BENCHMARK(Generer_Et_Pdf)->Unit(benchmark::kMillisecond);
BENCHMARK(Pdf_Direct)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argcQt = 1;
    QGuiApplication application(argcQt, argv);
    return ExecuterBancs(argc, argv,
                         {{"rapport de 100 pages en liste puis PDF / PDF direct", "Generer_Et_Pdf", "Pdf_Direct"},
                          {"PDF de 100 pages chiffré / en clair", "Pdf_Chiffre", "Pdf_Clair"}});
}
