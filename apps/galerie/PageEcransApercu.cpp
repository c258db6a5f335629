// Page "ecrans-apercu": the print preview of the test report, fitted on its first page, on
// page 2 at 100 %, as a PDF generation, and its page-range dialog.

#include "Galerie.h"

#include "admin/impression/widgets/FicheApercuImp.h"
#include "printing/ImprimableEssai.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QPrinter>

using namespace orv;

namespace galerie {

namespace {

// Renders the print preview from a sample report wired up entirely in a constructor: a target goes
// in, a table and a data source are attached, and the preview is started before the window is
// built on it. Each preview scene has its own report and window in a block, so nothing carries
// over from the printer scene to the PDF one. The page-range dialog needs no report, only three
// numbers.
struct TRapportGalerieApercu
{
    explicit TRapportGalerieApercu(std::unique_ptr<TCibleRapport> ACible) : Cible(std::move(ACible))
    {
        Rapport = std::make_unique<TRapport>(*Cible);
        // A fixed clock keeps any date taken from it the same from one run to the next.
        Rapport->Maintenant = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); };
        Tableau.LignesParBloc = 10;
        Tableau.UnBlocParPage = true;
        // The report receives plain addresses of members, which already exist here because members
        // are built before the constructor body runs.
        Rapport->AjouterImprimable(&Tableau);
        Rapport->AjouterSource(&Source);
        Rapport->LancerApercu();
    }
    // Declared before Rapport, which is built on *Cible: members are destroyed in reverse order,
    // so the target outlives the report.
    std::unique_ptr<TCibleRapport> Cible;
    std::unique_ptr<TRapport> Rapport;
    TImprimableTableauEssai Tableau;
    TSourceEssai Source{QStringLiteral("Salle 12"), 40};
};

std::unique_ptr<TCibleRapport> ImprimanteGalerieApercu()
{
    // Never printed to: the page only shows the window.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setResolution(150);
    return std::make_unique<TCibleRapportImprimante>(std::move(p));
}

} // namespace

std::vector<TypeVignette> RendrePageEcransApercu()
{
    std::vector<TypeVignette> vignettes;
    {
        TRapportGalerieApercu rapport(ImprimanteGalerieApercu());
        TFicheApercuImp fiche(*rapport.Rapport, TypeCibleRapport::impCibleImprimante, nullptr, {1024, 768});
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("ajuste-page-1"), Capture(fiche)});
        fiche.AllerPage(2);
        fiche.Bouton(QStringLiteral("BoutonZoom100"))->Click();
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("100-page-2"), Capture(fiche)});
    }
    {
        TRapportGalerieApercu rapport(std::make_unique<TCibleRapportPDF>());
        TFicheApercuImp fiche(*rapport.Rapport, TypeCibleRapport::impCiblePDF, nullptr, {1024, 768});
        vignettes.push_back({QStringLiteral("apercu"), QStringLiteral("generation-pdf"), Capture(fiche)});
    }
    {
        TConfigurationPagesImp configuration;
        configuration.Ouvrir(4, 2, 1);
        TFicheApercuImpConfiguration dialogue(configuration);
        vignettes.push_back({QStringLiteral("pages-a-imprimer"), QStringLiteral("toutes"), Capture(dialogue)});
    }
    return vignettes;
}

} // namespace galerie
