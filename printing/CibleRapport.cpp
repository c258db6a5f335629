/*
 * Sends the pages held by a target to a printer, an image or PDF files. Pages are numbered from 1
 * but stored from 0, with TaillesPages read at the same index, and each output replays them into
 * its own painter. A printer or PDF run generates the pages when there are none, and frees them
 * when it ends. For the printer, ConfigurerCible saves the device's settings before changing them
 * and RestaurerCible puts them back. The list at the end keeps one target per type and links each
 * to its own subtree of options.
 */
#include "printing/CibleRapport.h"

#include "foundation/Chaine.h"
#include "platform/text/Format.h"
#include "printing/ChiffrementPdf.h"
#include "printing/ConvertisseurUnitesImp.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {

namespace {

struct TCodePapier
{
    int Code;
    QPageSize::PageSizeId Taille;
};

// Searched by code and by size, first match winning, so neither column may hold a duplicate. The
// count must follow the rows: a row removed without lowering it leaves a zero entry, and code 0
// would become a known paper.
constexpr std::array<TCodePapier, 11> CodesPapier{{
    {1, QPageSize::Letter},
    {3, QPageSize::Tabloid},
    {4, QPageSize::Ledger},
    {5, QPageSize::Legal},
    {7, QPageSize::Executive},
    {8, QPageSize::A3},
    {9, QPageSize::A4},
    {11, QPageSize::A5},
    {12, QPageSize::B4},
    {13, QPageSize::B5},
    {20, QPageSize::Envelope10},
}};

constexpr int CodeA4 = 9;

// The pages in ascending order, each on a sheet of its own size, at the target's resolution.
void EcrirePagesPdf(const TCibleRapport& ACible, const std::set<int>& APages, QIODevice& ASortie, const QString& ATitre,
                    const std::function<void()>& AApresPage)
{
    QPdfWriter writer(&ASortie);
    writer.setResolution(ACible.Resolution);
    writer.setTitle(ATitre);
    writer.setCreator(QStringLiteral("ORVENTA"));
    // With no margins the painter's origin is the corner of the sheet, so the pages replay at
    // their own pixel coordinates without any transform.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pixels to points, 72 to the inch: at a resolution of 254, a page of 2100 by 2970 pixels
    // gives 595.28 by 841.89 points. ExactMatch stops Qt from snapping to a nearby standard size.
    auto taillePoints = [&ACible](QSize APixels) {
        return QPageSize(
            QSizeF(APixels.width() * 72.0 / ACible.Resolution, APixels.height() * 72.0 / ACible.Resolution),
            QPageSize::Point, QString(), QPageSize::ExactMatch);
    };
    // Declared after the writer so that an exception destroys the painter first, while its device
    // still exists.
    QPainter painter;
    bool premiere = true;
    for (int numero : APages) {
        // A number below 1 wraps to a huge index, so the one test below drops it along with those
        // past the last page.
        const size_t i = size_t(numero - 1);
        if (i >= ACible.Pages.size())
            continue;
        // Set before begin() or newPage(), because a size applies to the page started next.
        // begin() opens the first page itself, hence newPage() only from the second.
        writer.setPageSize(taillePoints(ACible.TaillesPages[i]));
        if (premiere) {
            if (!painter.begin(&writer))
                throw EExceptionImpression(ImpressionCible_RS_EcriturePdfImpossible());
            premiere = false;
        } else {
            writer.newPage();
        }
        ACible.Pages[i]->Rejouer(painter);
        if (AApresPage)
            AApresPage();
    }
    // When no number was in range the painter never began and there is nothing to end.
    if (!premiere)
        painter.end();
}

std::set<int> ToutesLesPages(const TCibleRapport& ACible)
{
    // A target without pages gives an empty set, which both the printer and the PDF side treat as
    // no document to make.
    std::set<int> pages;
    for (int i = 1; i <= int(ACible.Pages.size()); ++i)
        pages.insert(i);
    return pages;
}

// The pages go whatever happens: a target that failed half-way holds nothing stale.
class TLibererPagesEnFin
{
public:
    explicit TLibererPagesEnFin(TRapport* ARapport) : FRapport(ARapport) {}
    ~TLibererPagesEnFin()
    {
        if (FRapport != nullptr)
            FRapport->LibererPages();
    }
    // A copy would free the report's pages a second time, at its own end of scope.
    TLibererPagesEnFin(const TLibererPagesEnFin&) = delete;
    TLibererPagesEnFin& operator=(const TLibererPagesEnFin&) = delete;

private:
    TRapport* FRapport;
};

} // namespace

// Only the table is searched: the codes from 256 up that CodePapierDeTaille makes do not convert
// back and give nullopt, as any unknown code does.
std::optional<QPageSize::PageSizeId> TailleDeCodePapier(int ACode)
{
    for (const TCodePapier& c : CodesPapier)
        if (c.Code == ACode)
            return c.Taille;
    return std::nullopt;
}

// Every custom size has the same Qt id, so they all share one code, whatever their dimensions.
int CodePapierDeTaille(QPageSize::PageSizeId ATaille)
{
    for (const TCodePapier& c : CodesPapier)
        if (c.Taille == ATaille)
            return c.Code;
    // Sizes without a code of their own get one above the table's, stable across runs.
    return 256 + int(ATaille);
}

QTransform TransformationPageSurFeuille(QSize ATaillePage, double AEchelle, bool APivoter)
{
    QTransform t;
    // Qt applies these calls to a point in reverse order: turned, then moved down in page pixels,
    // then scaled. For a page of 2970 by 2100 at scale 2, (x, y) becomes (2y, 2(2970 - x)): the
    // corner (0, 0) lands on (0, 5940) and (2970, 2100) on (4200, 0).
    t.scale(AEchelle, AEchelle);
    if (APivoter) {
        t.translate(0, ATaillePage.width());
        t.rotate(-90);
    }
    return t;
}

// ---------------------------------------------------------------------------------------------

TCibleRapportImprimante::TCibleRapportImprimante(std::unique_ptr<QPrinter> AImprimante)
    : TCibleRapport(std::make_unique<TOptionsCibleImprimante>()),
      FImprimante(AImprimante ? std::move(AImprimante) : std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Needs FImprimante and the options, both already built by the initialisers.
    CalculerMargesNonImprimables();
}

// Defined here, where QPrinter is a complete type: the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
TCibleRapportImprimante::~TCibleRapportImprimante() = default;

void TCibleRapportImprimante::CalculerMargesNonImprimables()
{
    const QMarginsF mm = FImprimante->pageLayout().minimumMargins();
    // Centimetres per unit of the page layout, since the margins come in whatever unit it uses: 18
    // points give 18 * 2.54 / 72 = 0.635 cm. A unit outside the list gives 0, hence zero margins.
    const double facteur = [&] {
        switch (FImprimante->pageLayout().units()) {
        case QPageLayout::Millimeter: return 0.1;
        case QPageLayout::Point: return 2.54 / 72;
        case QPageLayout::Inch: return 2.54;
        case QPageLayout::Pica: return 2.54 / 6;
        case QPageLayout::Didot: return 0.0376;
        case QPageLayout::Cicero: return 0.4512;
        }
        return 0.0;
    }();
    TMarges& marges = Options().MargesNonImprimable;
    marges.Unite = TypeUniteImp::impCentimetre;
    marges.Valeurs = {mm.left() * facteur, mm.top() * facteur, mm.right() * facteur, mm.bottom() * facteur};
}

void TCibleRapportImprimante::ListerFormatsPapier()
{
    ListerFormatsPapier(QPrinterInfo(*FImprimante).supportedPageSizes());
}

void TCibleRapportImprimante::ListerFormatsPapier(const QList<QPageSize>& ATailles)
{
    // A printer that reports no sizes leaves the previous list in place instead of emptying it.
    if (ATailles.isEmpty())
        return;
    FormatsPapier.clear();
    for (const QPageSize& taille : ATailles)
        FormatsPapier.push_back({taille.name(), CodePapierDeTaille(taille.id())});
    // Stable, so that papers with the same name keep the printer's order.
    std::stable_sort(FormatsPapier.begin(), FormatsPapier.end(),
                     [](const TFormatPapier& A, const TFormatPapier& B) { return A.Nom < B.Nom; });
}

void TCibleRapportImprimante::ControlerConfigurationCible()
{
    // Without a list there is nothing to check against, and the chosen paper stays.
    if (FormatsPapier.empty())
        return;
    int16_t& format = OptionsImprimante().FormatPapier;
    auto disponible = [this](int ACode) {
        return std::any_of(FormatsPapier.begin(), FormatsPapier.end(),
                           [ACode](const TFormatPapier& F) { return F.Code == ACode; });
    };
    if (disponible(format))
        return;
    // front() is the first paper by name, as the list is sorted. A format of 0, meaning no choice,
    // also ends here, because ListerFormatsPapier never produces that code.
    format = int16_t(disponible(CodeA4) ? CodeA4 : FormatsPapier.front().Code);
}

void TCibleRapportImprimante::ConfigurerCible()
{
    QPrinter& p = *FImprimante;
    // Only the first call since the last RestaurerCible saves; saving again would record our own
    // settings as the printer's.
    if (!FSauvegarde)
        FSauvegarde =
            TSauvegarde{p.printerName(), p.pageLayout(), p.copyCount(), p.collateCopies(), int(p.colorMode())};
    const TOptionsCibleImprimante& o = OptionsImprimante();
    // Zero or less leaves the printer's own copy count.
    if (o.NbCopies > 0)
        p.setCopyCount(o.NbCopies);
    // A positive quality is a resolution; the negative ones (draft, high…) have no counterpart.
    if (o.Qualite > 0)
        p.setResolution(o.Qualite);
    p.setCollateCopies(o.CopiesTriees);
    p.setColorMode(o.NoirEtBlanc ? QPrinter::GrayScale : QPrinter::Color);
    // Format 0, or a code missing from the table, leaves the printer's page size as it is.
    if (o.FormatPapier != 0)
        if (const auto taille = TailleDeCodePapier(o.FormatPapier))
            p.setPageSize(QPageSize(*taille));
    // Coordinates then start at the corner of the sheet and not of its printable area, which
    // TransformationPageSurFeuille counts on.
    p.setFullPage(true);
    // Last, because it derives Papier and the margins from the page size and mode set above.
    OrienterCible(Rapport() != nullptr ? Rapport()->Options.Orientation : Orientation());
}

void TCibleRapportImprimante::LireConfigurationCible(bool& ACibleModifie)
{
    QPrinter& p = *FImprimante;
    TOptionsCibleImprimante& o = OptionsImprimante();
    const QPageSize taille = p.pageLayout().pageSize();
    o.NbCopies = p.copyCount();
    // Held within int16_t: a resolution of 40000 would be stored as 32767.
    o.Qualite = int16_t(std::clamp(p.resolution(), 0, int(std::numeric_limits<int16_t>::max())));
    o.CopiesTriees = p.collateCopies();
    o.NoirEtBlanc = p.colorMode() == QPrinter::GrayScale;
    const int code = CodePapierDeTaille(taille.id());
    // Compares the printer's paper with the one in the options, so it must come before the
    // assignment below. Only the paper counts as a change; a substitution made later by
    // ControlerConfigurationCible is not reported.
    ACibleModifie = code != o.FormatPapier;
    o.FormatPapier = int16_t(code);
    // The list is refreshed first, since the check that follows picks from it.
    ListerFormatsPapier();
    ControlerConfigurationCible();
    // The sheet as the device measures it, in its own pixels, portrait.
    const TConvertisseurUnitesImp convertisseur(QSize(p.resolution(), p.resolution()),
                                                TConvertisseurUnitesImp::PixelsPerInchScreen());
    const QRectF feuille = p.paperRect(QPrinter::DevicePixel);
    const int largeur = int(std::lround(convertisseur.PixelsEnMillimetresX(int(std::lround(feuille.width())))));
    const int hauteur = int(std::lround(convertisseur.PixelsEnMillimetresY(int(std::lround(feuille.height())))));
    // Portrait whichever way the sheet is turned: 2970 by 2100 becomes 2100 by 2970.
    Papier = QSize(std::min(largeur, hauteur), std::max(largeur, hauteur));
}

void TCibleRapportImprimante::SetCollate(bool ACollate)
{
    // Lasts until the next ConfigurerCible, which applies CopiesTriees from the options again.
    FImprimante->setCollateCopies(ACollate);
}

void TCibleRapportImprimante::OrienterCible(TPrinterOrientation AOrientation)
{
    TCibleRapport::OrienterCible(AOrientation);
    FImprimante->setPageOrientation(AOrientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                                     : QPageLayout::Portrait);
    // The paper in tenths of a millimetre, portrait: the report turns it itself.
    const QSizeF mm = FImprimante->pageLayout().pageSize().size(QPageSize::Millimeter);
    // Sorting the sides makes the result independent of the orientation just set. A4, 210 by 297
    // mm, gives 2100 by 2970; a fraction of a tenth is dropped.
    Papier = QSize(int(std::floor(std::min(mm.width(), mm.height()) * 10)),
                   int(std::floor(std::max(mm.width(), mm.height()) * 10)));
    // Computed again because the minimum margins change sides when the page turns.
    CalculerMargesNonImprimables();
}

void TCibleRapportImprimante::RestaurerCible()
{
    if (!FSauvegarde)
        return;
    QPrinter& p = *FImprimante;
    // Another printer was chosen meanwhile: its settings are not ours to put back.
    if (p.printerName() == FSauvegarde->NomImprimante) {
        // The layout carries the size, the orientation, the margins and the full-page mode, so
        // this one call undoes all four.
        p.setPageLayout(FSauvegarde->MiseEnPage);
        p.setCopyCount(FSauvegarde->NbCopies);
        p.setCollateCopies(FSauvegarde->CopiesTriees);
        p.setColorMode(QPrinter::ColorMode(FSauvegarde->ModeCouleur));
    }
    // Dropped even when the printer has changed, so that the next ConfigurerCible saves the
    // current printer's settings.
    FSauvegarde.reset();
}

bool TCibleRapportImprimante::ConfirmerNombrePages(int ANombre)
{
    const TOptionsCible& o = Options();
    // The limit itself passes without a question: with 50, a job of 50 pages goes through and one
    // of 51 asks. A limit of zero or less turns the question off.
    if (!o.DeclencherAlerteCible || o.LimiteAlerteCible <= 0 || ANombre <= o.LimiteAlerteCible || !Question)
        return true;
    return Question(
        Format(ImpressionCible_RS_MsgInfos(), {ANombre}), ImpressionCible_RS_Attention());
}

// Returns false when there is no report or no page in range, and throws
// EExceptionImpressionInterruption when the user answers No. With one document per resource, the
// result is true as soon as one of them was printed.
bool TCibleRapportImprimante::Lancer()
{
    TRapport* rapport = Rapport();
    if (rapport == nullptr)
        return false;
    // From here each way out, by return or by exception, frees the pages, so the next call has to
    // generate them again.
    const TLibererPagesEnFin liberer(rapport);
    if (Pages.empty()) {
        rapport->TitreInfoProgression(ChainesImpression_RS_TxtCibleGenerationImage());
        rapport->GenererPages();
    }
    const bool parRessource = Options().UnDocumentParRessource;
    int premiere = 1;
    // Read after the generation, which is what fills Pages. PremierePage and DernierePage are
    // ignored when there is one document per resource.
    int derniere = int(Pages.size());
    if (!parRessource) {
        if (PremierePage > 0)
            premiere = PremierePage;
        // Cut to the last page: with 10 pages, a request for 3 to 50 prints 3 to 10. A first page
        // beyond the end leaves an empty range, refused below.
        if (DernierePage > 0)
            derniere = std::min(DernierePage, derniere);
    }
    if (derniere <= 0 || premiere <= 0 || derniere < premiere)
        return false;
    if (!ConfirmerNombrePages(derniere - premiere + 1))
        throw EExceptionImpressionInterruption();
    // Must agree with the sequence ImprimerDocument builds, which advances one step per page
    // replayed: 8 pages in 3 copies count 24 steps when the device cannot make copies itself, 8
    // otherwise.
    const int copiesEnvoyees = FImprimante->supportsMultipleCopies() ? 1 : std::max(1, OptionsImprimante().NbCopies);
    rapport->InitProgression((derniere - premiere + 1) * copiesEnvoyees);
    const QString nomJob = rapport->Options.NomDuJob;
    if (!parRessource)
        return ImprimerDocument(ToutesLesPages(*this), premiere, derniere, nomJob);
    bool imprime = false;
    for (const TDocument& document : Documents.Documents()) {
        const QString nomAscii = ChaineVersNomFichierAscii(document.Nom);
        // A job "Paie" and a document "Nord" give the title "Paie_Nord"; a blank job name leaves
        // "Nord" alone.
        const QString titre = nomJob.trimmed().isEmpty() ? nomAscii : nomJob + QLatin1Char('_') + nomAscii;
        // The call stands before the || so that an earlier success does not skip the remaining
        // documents.
        imprime = ImprimerDocument(document.Pages, premiere, derniere, titre) || imprime;
    }
    return imprime;
}

// Prints one job and returns false, without starting it, when none of APages falls in the range.
bool TCibleRapportImprimante::ImprimerDocument(const std::set<int>& APages, int APremiere, int ADerniere,
                                               const QString& ATitre)
{
    // APremiere is at least 1, checked by Lancer, and the last test bounds the top, so each number
    // kept is a valid index into Pages once 1 is taken off.
    std::vector<int> pages;
    for (int numero : APages)
        if (numero >= APremiere && numero <= ADerniere && numero <= int(Pages.size()))
            pages.push_back(numero);
    if (pages.empty())
        return false;
    QPrinter& p = *FImprimante;
    p.setDocName(ATitre);
    // Called before begin(), while the output can still be changed, and before the printer's
    // abilities and orientation are read below.
    if (AvantTravail)
        AvantTravail(p, ATitre);
    // A device that cannot make copies itself gets each copy sent: all the pages again when the
    // copies are collated, each page repeated otherwise.
    const int copies = std::max(1, OptionsImprimante().NbCopies);
    // Pages 1 and 2 in 3 copies become 1, 2, 1, 2, 1, 2 when collated and 1, 1, 1, 2, 2, 2
    // otherwise.
    std::vector<int> sequence;
    if (copies > 1 && !p.supportsMultipleCopies()) {
        // The sequence already holds the copies, so the printer's own count must not multiply
        // them.
        p.setCopyCount(1);
        for (int c = 0; c < copies && OptionsImprimante().CopiesTriees; ++c)
            sequence.insert(sequence.end(), pages.begin(), pages.end());
        if (!OptionsImprimante().CopiesTriees)
            for (int numero : pages)
                sequence.insert(sequence.end(), size_t(copies), numero);
    } else {
        sequence = pages;
    }
    // Read once for the whole job: the sheet keeps this orientation, and a page of the other one
    // is turned to fit.
    const bool feuillePaysage = p.pageLayout().orientation() == QPageLayout::Landscape;
    QPainter painter;
    if (!painter.begin(&p))
        throw EExceptionImpression(ImpressionCible_RS_ImpressionNonCommencee());
    try {
        // From the target's pixels to the printer's: pages laid out at 300 dots per inch are
        // doubled on a printer at 600.
        const double echelle = double(p.resolution()) / Resolution;
        bool premiere = true;
        for (int numero : sequence) {
            if (!premiere && !p.newPage())
                throw EExceptionImpression(ImpressionCible_RS_ImpressionInterrompue());
            premiere = false;
            const size_t i = size_t(numero - 1);
            // A page without a recorded orientation is taken to match the sheet, and so is not
            // turned.
            const bool pagePaysage = OrientationsPages.size() > i
                                         ? OrientationsPages[i] == TPrinterOrientation::poLandscape
                                         : feuillePaysage;
            if (Rapport() != nullptr)
                Rapport()->TitreInfoProgression(ChainesImpression_RS_TxtCibleImpression() + QLatin1Char(' ') +
                                                ChainesImpression_RS_EnCours());
            Pages[i]->Rejouer(painter,
                              TransformationPageSurFeuille(TaillesPages[i], echelle, pagePaysage != feuillePaysage));
            if (Rapport() != nullptr)
                Rapport()->Progresser(1);
        }
    } catch (...) {
        // Aborted before end(), which would otherwise close the job normally and let a partial
        // document print.
        p.abort();
        painter.end();
        throw;
    }
    painter.end();
    return true;
}

// ---------------------------------------------------------------------------------------------

void TCibleRapportEcran::LireConfigurationCible(bool& ACibleModifie)
{
    ACibleModifie = false;
    ConfigurerCible();
}

void TCibleRapportEcran::ConfigurerCible()
{
    // A standard format gives its paper size directly; only a custom one, given in pixels, goes
    // through the conversion below.
    const TRenduImage& rendu = OptionsImage().RenduImage;
    if (rendu.FormatDocument != TypeFormatDocument::impPersonnalise) {
        Papier = rendu.TailleDocumentMM();
        return;
    }
    // Screen pixels to tenths of a millimetre, without a converter (none exists before the
    // generation starts).
    const QSize ppi = TConvertisseurUnitesImp::PixelsPerInchScreen();
    const QSize px = rendu.TailleDocumentPersonnalise();
    // At 96 pixels per inch, 960 pixels give 960 * 254 / 96 = 2540, that is 254 mm.
    Papier = QSize(Arrondir(px.width() * 254.0 / ppi.width()), Arrondir(px.height() * 254.0 / ppi.height()));
}

QSize TCibleRapportEcran::TaillePhysiquePage(TPrinterOrientation AOrientation) const
{
    // The way back from Papier, at the target's resolution and not the screen's: 2540 tenths of a
    // millimetre at 96 give 960 pixels.
    const QSize pixels(Arrondir(Papier.width() * Resolution / 254.0), Arrondir(Papier.height() * Resolution / 254.0));
    // A custom size is drawn as it was given; a standard one turns with the report.
    if (OptionsImage().RenduImage.FormatDocument == TypeFormatDocument::impPersonnalise)
        return pixels;
    // Put in portrait first, so that a paper already wider than tall is not turned the wrong way
    // by transposed().
    const QSize portrait(std::min(pixels.width(), pixels.height()), std::max(pixels.width(), pixels.height()));
    return AOrientation == TPrinterOrientation::poLandscape ? portrait.transposed() : portrait;
}

QImage TCibleRapportEcran::ImagePage(int ANumero, double AEchelle) const
{
    // A number out of range gives a null image.
    if (ANumero < 1 || ANumero > int(Pages.size()))
        return {};
    const QSize taille = TaillesPages[size_t(ANumero - 1)];
    // At 0.5, a page of 794 by 1123 pixels gives 397 by 562. At least one pixel each way, because
    // a QImage with a zero side is null and cannot be painted on.
    QImage image(std::max(1, int(std::lround(taille.width() * AEchelle))),
                 std::max(1, int(std::lround(taille.height() * AEchelle))), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the pages may not cover all of it.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Pages[size_t(ANumero - 1)]->Rejouer(painter, QTransform::fromScale(AEchelle, AEchelle));
    return image;
}

// ---------------------------------------------------------------------------------------------

void TCibleRapportPDF::EcrireDocument(const std::set<int>& APages, const QString& AChemin, const QString& ATitre)
{
    // The pages drawn into the PDF writer, the encryption and the file: on a worker, the GUI
    // thread's loop serving meanwhile.
    auto ecrire = [&] {
        QByteArray contenu;
        {
            // The buffer points at contenu, so this block closes it before the encryption replaces
            // those bytes.
            QBuffer tampon(&contenu);
            tampon.open(QIODevice::WriteOnly);
            EcrirePagesPdf(*this, APages, tampon, ATitre, [this] {
                if (Rapport() != nullptr)
                    Rapport()->Progresser(1);
            });
        }
        const TOptionsCiblePDF& o = OptionsPDF();
        // The password and the printing restriction only take effect here, in a PDF not marked
        // modifiable. With an empty password the file opens freely but stays restricted.
        if (!o.PDFModifiable)
            contenu = ChiffrerPdf(contenu, {o.PDFProtegeParMdp ? o.PDFMdp : QString(), o.PDFImprimable});
        // A file the user made read-only stays as it is (the permission bits, not access(): the
        // superuser is granted everything).
        const QFileInfo existant(AChemin);
        if (existant.exists() && (existant.isDir() || !existant.permissions().testFlag(QFileDevice::WriteOwner)))
            throw EExceptionImpression(ImpressionCible_RS_FichierProtege());
        QSaveFile fichier(AChemin);
        // Evaluated left to right: commit() runs only after a complete write, and without it
        // QSaveFile discards its temporary file.
        if (!fichier.open(QIODevice::WriteOnly) || fichier.write(contenu) != contenu.size() || !fichier.commit())
            throw EExceptionImpression(fichier.errorString());
    };
    // The lambda holds references to this call's arguments, so the work must be over before this
    // method returns.
    if (Rapport() != nullptr)
        Rapport()->ExecuterTravailLong(ecrire, true);
    else
        ecrire();
}

bool TCibleRapportPDF::Lancer()
{
    // Cleared before any exit, so that a cancelled run does not show the files of the previous
    // one.
    FFichiersEcrits.clear();
    TRapport* rapport = Rapport();
    if (rapport == nullptr)
        return false;
    TOptionsCiblePDF& o = OptionsPDF();
    QString dossier = o.Repertoire;
    QString nom = rapport->Options.NomDuJob;
    if (o.ConfirmationRepertoire) {
        // A missing dialog counts as a cancellation. With one file per resource the chosen name is
        // only a prefix, so the dialog is told not to ask about replacing it.
        if (!EnregistrerSous || !EnregistrerSous(dossier, nom, !o.UnDocumentParRessource))
            return false;
    }
    o.Repertoire = dossier;
    rapport->AfficherProgression();
    // Placed after the dialog, so that cancelling there keeps pages already generated.
    const TLibererPagesEnFin liberer(rapport);
    if (Pages.empty()) {
        rapport->TitreInfoProgression(ChainesImpression_RS_TxtCibleGenerationImage());
        rapport->GenererPages();
    }
    // One step per page, matched by the callback EcrireDocument passes to the page writer.
    rapport->InitProgression(int(Pages.size()));
    rapport->TitreInfoProgression(ChainesImpression_RS_CreationFichierPDF() + QStringLiteral(" ..."));

    auto ecrire = [&](const std::set<int>& APages, const QString& ANom) {
        // A document without pages makes no file and no error.
        if (APages.empty())
            return;
        // The folder is the user's; only the name part is made safe, so that nothing in a job
        // or resource name can lead the file elsewhere.
        QString sur = ChaineVersNomFichierAscii(ANom);
        if (sur.isEmpty() || sur == QLatin1String(".") || sur == QLatin1String(".."))
            sur = TListeDocuments::NomDocumentSansNom();
        const QString fichier = sur + QStringLiteral(".pdf");
        const QString chemin = QDir(dossier).filePath(fichier);
        try {
            EcrireDocument(APages, chemin, ANom);
            // Reached only once the file is in place, so the list never names a failed one.
            FFichiersEcrits << chemin;
        } catch (const EExceptionImpressionInterruption&) {
            // The user stopped: no error to show, and no further document.
            throw;
        } catch (const std::exception&) {
            // The failure stops here: the message is shown if there is a way to show it, and the
            // next document is still tried.
            if (AfficherErreur)
                AfficherErreur(ChainesImpression_RS_VerifiezOuverturePDF(),
                               ChainesImpression_RS_Creation() + QLatin1Char('"') + fichier + QStringLiteral("\" ") +
                                   ChainesImpression_RS_Impossible() + QLatin1Char('!'));
        }
    };
    if (o.UnDocumentParRessource) {
        // Job "Paie" and resource "Nord" give the name "Paie Nord" before it is made safe for a
        // file.
        for (const TDocument& document : Documents.Documents())
            ecrire(document.Pages, nom + QLatin1Char(' ') + document.Nom);
    } else {
        ecrire(ToutesLesPages(*this), nom);
    }
    if (o.OuvertureDossier && OuvrirDossier)
        OuvrirDossier(dossier);
    // True even when a file could not be written; FichiersEcrits tells which ones were.
    return true;
}

// ---------------------------------------------------------------------------------------------

void TListeCibleRapport::AjouterCible(std::unique_ptr<TCibleRapport> ACible, TypeCibleRapport AType)
{
    if (AType == TypeCibleRapport::impCibleAucune)
        return;
    // impCibleAucune, value 0, has no slot, so the others shift down by one: impCibleImprimante,
    // 1, goes to slot 0 and impCiblePublication, 5, to slot 4.
    FCibles[size_t(AType) - 1] = std::move(ACible);
}

TCibleRapport* TListeCibleRapport::GetCibleRapport(TypeCibleRapport AType) const
{
    if (AType == TypeCibleRapport::impCibleAucune)
        return nullptr;
    // The list keeps ownership: the pointer is null for an empty slot, and dangles once the target
    // is replaced or Vider is called.
    return FCibles[size_t(AType) - 1].get();
}

void TListeCibleRapport::Vider()
{
    for (auto& cible : FCibles)
        cible.reset();
}

// These strings name the subtrees that LireOptions looks up, so changing one leaves options saved
// under the old key unread.
QString TListeCibleRapport::Cle(TypeCibleRapport AType)
{
    switch (AType) {
    case TypeCibleRapport::impCibleImprimante: return QStringLiteral("OptionsCibleImprimante");
    case TypeCibleRapport::impCibleMail: return QStringLiteral("OptionsCibleMailImprimante");
    case TypeCibleRapport::impCiblePDF: return QStringLiteral("OptionsCiblePDF");
    case TypeCibleRapport::impCibleICAL: return QStringLiteral("OptionsCibleICAL");
    case TypeCibleRapport::impCiblePublication: return QStringLiteral("OptionsCiblePublication");
    case TypeCibleRapport::impCibleAucune: break;
    }
    return {};
}

void TListeCibleRapport::LireOptions(const TProprietes& AProprietes)
{
    for (size_t i = 0; i < FCibles.size(); ++i) {
        if (!FCibles[i])
            continue;
        // i + 1 undoes the shift made by AjouterCible. A target whose subtree is absent keeps the
        // options it has.
        if (const TProprietes* sous = AProprietes.Get(Cle(TypeCibleRapport(i + 1)), static_cast<TProprietes*>(nullptr)))
            FCibles[i]->LireOptions(*sous);
    }
}

void TListeCibleRapport::EcrireOptions(TProprietes& AProprietes) const
{
    for (size_t i = 0; i < FCibles.size(); ++i) {
        if (!FCibles[i])
            continue;
        const QString cle = Cle(TypeCibleRapport(i + 1));
        // The empty subtree is added first, then fetched by its key and filled in place; the
        // dereference below relies on that order.
        AProprietes.Ajouter(cle, TypeValeurProp::De(Creer<TProprietes>()));
        FCibles[i]->EcrireOptions(*AProprietes.Get(cle, static_cast<TProprietes*>(nullptr)));
    }
}

} // namespace orv
