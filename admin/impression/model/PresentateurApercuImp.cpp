/*
 * Stands between a generated report and the window that previews it. Page sizes, images and
 * margins are read from the report's target at each call, while zoom and print range live in
 * FModele; the two meet when a scale is computed or a print starts. Printing configures the
 * target, may ask a form, then either frees the preview or hands the range to the printer, and
 * runs the report. If that run sends nothing and the pages are gone, the preview is generated
 * again.
 */
#include "admin/impression/model/PresentateurApercuImp.h"

#include "printing/ImpressionUtil.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orv {

namespace {

constexpr double MillimetresParPouceApercu = 25.4;

// Keeps the progress display up for as long as the object lives, so that an exception hides it as
// surely as a normal end. Copying is barred because each copy's destructor would hide it once
// more.
class TProgressionAffichee
{
public:
    explicit TProgressionAffichee(TRapport& ARapport) : FRapport(ARapport) { FRapport.AfficherProgression(); }
    ~TProgressionAffichee() { FRapport.MasquerProgression(); }
    TProgressionAffichee(const TProgressionAffichee&) = delete;
    TProgressionAffichee& operator=(const TProgressionAffichee&) = delete;

private:
    TRapport& FRapport;
};

} // namespace

TPresentateurApercuImp::TPresentateurApercuImp(TRapport& ARapport, TypeCibleRapport ACible)
    : FRapport(ARapport), FCible(ACible), FModele(ACible)
{
    FModele.SetNombrePages(FRapport.NbPages());
}

QSizeF TPresentateurApercuImp::TaillePageMm(int APage) const
{
    const TCibleRapport& cible = FRapport.Cible();
    // Pages count from 1 but the vector from 0; a page outside it, or a resolution that cannot
    // divide, gives an invalid size, which isEmpty reports.
    if (APage < 1 || APage > int(cible.TaillesPages.size()) || cible.Resolution <= 0)
        return {};
    const QSize pixels = cible.TaillesPages[size_t(APage - 1)];
    // At 150 dots per inch a pixel is 0.1693 mm, so 1754 pixels make 297 mm.
    const double mm = MillimetresParPouceApercu / cible.Resolution;
    return {pixels.width() * mm, pixels.height() * mm};
}

QImage TPresentateurApercuImp::ImagePage(int APage, double AEchelle) const
{
    const TCibleRapport& cible = FRapport.Cible();
    if (APage < 1 || APage > int(cible.Pages.size()) || APage > int(cible.TaillesPages.size()))
        return {};
    const QSize taille = cible.TaillesPages[size_t(APage - 1)];
    // The floor of 1 matters for tiny scales: a side rounded to 0 would also give a null image,
    // which reads as a zoom too large.
    QImage image(std::max(1, int(std::lround(taille.width() * AEchelle))),
                 std::max(1, int(std::lround(taille.height() * AEchelle))), QImage::Format_ARGB32_Premultiplied);
    // A zoom the machine cannot hold gives a null image: the caller zooms out.
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    cible.Pages[size_t(APage - 1)]->Rejouer(painter, QTransform::fromScale(AEchelle, AEchelle));
    return image;
}

double TPresentateurApercuImp::EchelleEcran(double APixelsParPouce) const
{
    const int resolution = FRapport.Cible().Resolution;
    // 96 pixels per inch at zoom 50 on a 600 dpi target: 96 * 50 / 100 / 600 = 0.08 screen pixel
    // per device pixel.
    return resolution <= 0 ? 0 : APixelsParPouce * FModele.Zoom() / 100.0 / resolution;
}

QMarginsF TPresentateurApercuImp::MargesNonImprimablesMm() const
{
    const TMarges& marges = FRapport.Cible().Options().MargesNonImprimable;
    // A negative border from a printer driver would pull the page off the paper.
    const auto mm = [&](int AIndice) { return std::max(0.0, marges.EnMillimetresParIndex(AIndice)); };
    return {mm(0), mm(1), mm(2), mm(3)};
}

QPoint TPresentateurApercuImp::MargesEcran(double APixelsParPouce) const
{
    const QMarginsF mm = MargesNonImprimablesMm();
    const double facteur = APixelsParPouce / MillimetresParPouceApercu;
    return {int(std::lround(mm.left() * facteur)), int(std::lround(mm.top() * facteur))};
}

TPresentateurApercuImp::TypeIssueImpression
TPresentateurApercuImp::Imprimer(const std::function<void(const QString&)>& AAfficher)
{
    if (!SortieAutorisee())
        return TypeIssueImpression::Reste;
    TCibleRapport& cible = FRapport.Cible();
    TypeIssueImpression issue = TypeIssueImpression::Reste;
    try {
        cible.ConfigurerCible();
        if (AvantImpression && !AvantImpression())
            return TypeIssueImpression::Reste;
        // Declared inside the try, so the display is already hidden when a handler below shows its
        // notice.
        const TProgressionAffichee progression(FRapport);
        if (DialogueImprimante || FCible == TypeCibleRapport::impCibleMail ||
            FCible == TypeCibleRapport::impCiblePublication) {
            // On this path the page range stays in the model and is not passed to the target.
            FRapport.LibererApercu();
            FApercuLibere = true;
        } else if (TCibleRapportImprimante* imprimante = Imprimante()) {
            imprimante->PremierePage = FModele.PremierePageImp;
            imprimante->DernierePage = FModele.DernierePageImp;
        }
        issue = FRapport.Lancer() ? TypeIssueImpression::Envoye : TypeIssueImpression::Reste;
    } catch (const std::exception& e) {
        const bool traitee = AAfficher ? TExceptionImpression::Traiter(e, AAfficher) : TExceptionImpression::Traiter(e);
        // A bare throw keeps the exception's own type for the caller.
        if (!traitee)
            throw;
        return TypeIssueImpression::Annule;
    }
    // A target drops the pages once it sent them; a window that stays open shows them again.
    if (issue == TypeIssueImpression::Reste && FRapport.NbPages() == 0) {
        // Generating again can fail as well, and follows the same rule as the print itself.
        try {
            FRapport.LancerApercu();
            FApercuLibere = false;
        } catch (const std::exception& e) {
            if (!(AAfficher ? TExceptionImpression::Traiter(e, AAfficher) : TExceptionImpression::Traiter(e)))
                throw;
            return TypeIssueImpression::Annule;
        }
    }
    return issue;
}

void TPresentateurApercuImp::OuvrirConfiguration(TConfigurationPagesImp& AConfiguration) const
{
    AConfiguration.Ouvrir(FModele.NombrePages(), FModele.PageCourante(), NombreCopies());
}

void TPresentateurApercuImp::AppliquerConfiguration(const TConfigurationPagesImp& AConfiguration)
{
    // The range waits in the model until Imprimer copies it to the printer; copies go to the
    // printer's options at once.
    FModele.PremierePageImp = AConfiguration.PremierePage();
    FModele.DernierePageImp = AConfiguration.DernierePage();
    TCibleRapportImprimante* imprimante = Imprimante();
    // The target is configured again only when the number of copies really changed.
    if (imprimante != nullptr && AConfiguration.NombreCopies() != imprimante->OptionsImprimante().NbCopies) {
        imprimante->OptionsImprimante().NbCopies = AConfiguration.NombreCopies();
        imprimante->ConfigurerCible();
    }
}

int TPresentateurApercuImp::NombreCopies() const
{
    TCibleRapportImprimante* imprimante = Imprimante();
    return imprimante != nullptr ? imprimante->OptionsImprimante().NbCopies : 1;
}

// Null unless the preview was opened for a printer and the target is one; callers test for it.
TCibleRapportImprimante* TPresentateurApercuImp::Imprimante() const
{
    return FCible == TypeCibleRapport::impCibleImprimante ? dynamic_cast<TCibleRapportImprimante*>(&FRapport.Cible())
                                                          : nullptr;
}

} // namespace orv
