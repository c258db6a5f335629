/*
 * Turns the preview's state (target, page count, current page, zoom) into sizes, rectangles and
 * texts, and the edits' text back into state. Zoom changes go through SetZoom, which bounds them,
 * and page moves go through AllerPage, which needs a page count first. RectPage gives the page's
 * place, and TailleImage derives the image's size from that rectangle. The page-range rules below
 * keep their own first and last page, set by Ouvrir before the edits are read.
 */
#include "printing/ApercuImp.h"

#include "platform/text/Format.h"

#include <cmath>

namespace orv {

namespace {

double PixelsEnMm(double APixels, double APpi)
{
    return APixels * 25.4 / APpi;
}

// A whole number, blanks anywhere ignored; nothing when it is not one.
std::optional<int> EntierSaisi(QString ATexte)
{
    ATexte.remove(QLatin1Char(' '));
    bool ok = false;
    const int valeur = ATexte.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return valeur;
}

int ZoomSur(double ADisponibleMm, double APageMm)
{
    // A page without a size sets no limit: in ZoomAjuste the other dimension then wins the min,
    // and the division by zero is avoided.
    if (APageMm <= 0)
        return TModeleApercu::ZoomMax;
    return int(std::floor(100 * ADisponibleMm / APageMm));
}

} // namespace

void TModeleApercu::SetNombrePages(int ANombre)
{
    // A count below 1 leaves the previous state whole; it would also give clamp an upper bound
    // under its lower one.
    if (ANombre < 1)
        return;
    FNombrePages = ANombre;
    FPageCourante = std::clamp(FPageCourante, 1, ANombre);
    DernierePageImp = ANombre;
}

// The tighter dimension decides. At 96 pixels per inch, an 800 x 600 view without margins and a
// 210 x 297 page give 53 by height and 100 by width, so 52 after the last point is taken off. A
// view smaller than its margins gives a negative zoom, which BornerZoom raises to ZoomMin.
int TModeleApercu::ZoomAjuste(QSize ABoite, QPoint AMarges, QSizeF APageMm, double APixelsParPouce)
{
    const double hauteur = PixelsEnMm(ABoite.height() - 2 * AMarges.y() - 1, APixelsParPouce);
    const double largeur = PixelsEnMm(ABoite.width() - 2 * AMarges.x() - 1, APixelsParPouce);
    const int z = std::min(ZoomSur(hauteur, APageMm.height()), ZoomSur(largeur, APageMm.width()));
    return BornerZoom(z - 1);
}

int TModeleApercu::ZoomLargeur(QSize ABoite, QPoint AMarges, QSizeF APageMm, double APixelsParPouce)
{
    const double largeur = PixelsEnMm(ABoite.width() - 2 * AMarges.x() - 1, APixelsParPouce);
    return BornerZoom(ZoomSur(largeur, APageMm.width()) - 1);
}

bool TModeleApercu::SaisirZoom(const QString& ATexte)
{
    // The sign is removed before the number is read: "85 %" becomes "85 ", then 85. An
    // out-of-range value is still accepted and bounded, so 500 sets 240.
    QString texte = ATexte.trimmed();
    if (texte.endsWith(QLatin1Char('%')))
        texte.chop(1);
    const auto valeur = EntierSaisi(texte);
    if (!valeur)
        return false;
    SetZoom(*valeur);
    return true;
}

bool TModeleApercu::SaisirPage(const QString& ATexte)
{
    QString texte = ATexte.trimmed();
    // The label is optional and its case is ignored: "page 3" and "3" both go to page 3.
    if (const QString page = ApercuImp_RS_Page(); texte.startsWith(page, Qt::CaseInsensitive))
        texte = texte.mid(page.size());
    const auto valeur = EntierSaisi(texte);
    if (!valeur)
        return false;
    AllerPage(*valeur);
    return true;
}

QString TModeleApercu::MessageSaisieInvalide(const QString& ATexte)
{
    return ATexte + QStringLiteral(" : ") + ApercuImp_RS_NombreEntierAttendu();
}

void TModeleApercu::AllerPage(int APage)
{
    // With no pages the bounds would be 1 and 0, which std::clamp does not allow.
    if (FNombrePages < 1)
        return;
    FPageCourante = std::clamp(APage, 1, FNombrePages);
}

void TModeleApercu::Molette(bool ASurMiniatures, bool AVersLeHaut)
{
    if (ASurMiniatures)
        AVersLeHaut ? AllerPagePrecedente() : AllerPageSuivante();
    else
        AVersLeHaut ? ZoomMoins() : ZoomPlus();
}

QString TModeleApercu::TextePanneauPage() const
{
    return Format(ApercuImp_RS_PageSur_DD(), {FPageCourante, FNombrePages});
}

QString TModeleApercu::Titre() const
{
    if (FCible == TypeCibleRapport::impCiblePDF || FCible == TypeCibleRapport::impCiblePublication)
        return ApercuImp_RS_ApercuAvantGeneration();
    return ApercuImp_RS_ApercuAvantImpression();
}

QString TModeleApercu::TexteBoutonImprimer() const
{
    switch (FCible) {
    case TypeCibleRapport::impCibleMail: return ApercuImp_RS_ImprimerMailer();
    case TypeCibleRapport::impCiblePDF:
    case TypeCibleRapport::impCiblePublication: return ApercuImp_RS_Generer();
    default: return ApercuImp_RS_Imprimer();
    }
}

// A share of the main window with a fixed ceiling, taken separately for width and height: in
// landscape, 1920 x 1080 gives 1098 x 739, and 1000 x 800 gives 850 x 680.
QSize TModeleApercu::TailleFenetre(TPrinterOrientation AOrientation, QSize APrincipale)
{
    if (AOrientation == TPrinterOrientation::poLandscape)
        return {std::min(int(APrincipale.width() * 0.85), 1098), std::min(int(APrincipale.height() * 0.85), 739)};
    return {std::min(int(APrincipale.width() * 0.95), 839), std::min(int(APrincipale.height() * 0.95), 889)};
}

QRect TModeleApercu::RectPage(QSizeF APageMm, QPoint AMarges, double APixelsParPouce) const
{
    // Pixels per millimetre at the current zoom: at 50 % and 96 pixels per inch, a 210 x 297 page
    // becomes 397 x 561. The margins are already in pixels and are not scaled.
    const double facteur = FZoom / 100.0 * APixelsParPouce / 25.4;
    return {10 + AMarges.x(), 10 + AMarges.y(), int(std::lround(APageMm.width() * facteur)),
            int(std::lround(APageMm.height() * facteur))};
}

QSize TModeleApercu::TailleImage(const QRect& ARectPage, QPoint AMarges)
{
    // Adding the margins back around the page gives the sheet, whose corner falls at (10, 10) for
    // a RectPage result; the same 10-pixel border is then added at right and bottom.
    const QRect papier = ARectPage.adjusted(-AMarges.x(), -AMarges.y(), AMarges.x(), AMarges.y());
    return {papier.x() + papier.width() + 10, papier.y() + papier.height() + 10};
}

void TModeleApercu::DessinerAvecRepli(const std::function<bool(int)>& ADessiner)
{
    // From 50 the attempts run at 50, 30 and 20, because ZoomMoins stops at ZoomMin; the test
    // comes after the attempt so that the smallest zoom is tried too. The lowered zoom stays in
    // force afterwards.
    while (!ADessiner(FZoom)) {
        if (FZoom <= ZoomMin)
            throw EExceptionImpression(ApercuImp_RS_MemoireInsuffisante());
        ZoomMoins();
    }
}

QRect TModeleApercu::RectMiniature(const QRect& ACellule, int AHauteurTexte, QSizeF APage, const QMarginsF& AMarges)
{
    // Leaves 5 pixels at left, right and bottom, and the number's line at the top.
    const QRectF dispo(ACellule.x() + 5, ACellule.y() + AHauteurTexte, ACellule.width() - 10,
                       ACellule.height() - AHauteurTexte - 5);
    if (APage.width() <= 0 || APage.height() <= 0 || dispo.width() <= 0 || dispo.height() <= 0)
        return {};
    // One ratio for both directions keeps the page's proportions. A 110 x 165 cell at the origin
    // with a 20-pixel text line leaves 100 x 140, so a 200 x 280 page is halved; margins of 10
    // become 5 and the result is (10, 25), 90 x 130.
    const double ratio = std::min(dispo.width() / APage.width(), dispo.height() / APage.height());
    const QSizeF taille = APage * ratio;
    const QRectF page(dispo.x() + (dispo.width() - taille.width()) / 2, dispo.y(), taille.width(), taille.height());
    return page.marginsRemoved(AMarges * ratio).toRect();
}

// ---------------------------------------------------------------------------------------------

void TConfigurationPagesImp::Ouvrir(int ANombrePages, int APageCourante, int ANombreCopies)
{
    FNombrePages = std::max(0, ANombrePages);
    FPageCourante = APageCourante;
    FNombreCopies = std::max(1, ANombreCopies);
    // Comes last because the range is built from FNombrePages; without pages it is 0 to 0.
    ChoisirToutes();
}

void TConfigurationPagesImp::ChoisirToutes()
{
    Selection = TypeSelection::Toutes;
    FPremierePage = FNombrePages > 0 ? 1 : 0;
    FDernierePage = FNombrePages;
}

void TConfigurationPagesImp::ChoisirPageCourante()
{
    Selection = TypeSelection::PageCourante;
    FPremierePage = FDernierePage = FPageCourante;
}

QString TConfigurationPagesImp::QuitterPremierePage(const QString& ATexte)
{
    const auto valeur = EntierSaisi(ATexte);
    // The first page may go back down to 1 but not past the last one held. With 1 to 10, "4" is
    // taken, then "12" is refused and the edit shows 4 again.
    if (valeur && *valeur >= 1 && *valeur <= FDernierePage)
        FPremierePage = *valeur;
    return QString::number(FPremierePage);
}

QString TConfigurationPagesImp::QuitterDernierePage(const QString& ATexte)
{
    // Bounded by the range held now: once narrowed from the end, a larger last page is refused.
    const auto valeur = EntierSaisi(ATexte);
    if (valeur && *valeur >= FPremierePage && *valeur <= FDernierePage)
        FDernierePage = *valeur;
    return QString::number(FDernierePage);
}

QString TConfigurationPagesImp::SaisirCopies(const QString& ATexte)
{
    const auto valeur = EntierSaisi(ATexte);
    // Unlike the page edits, a refused entry does not restore the former value: it falls back to
    // one copy.
    FNombreCopies = (!valeur || *valeur <= 0) ? 1 : *valeur;
    return QString::number(FNombreCopies);
}

QString TConfigurationPagesImp::TexteRadioPageCourante() const
{
    return Format(ApercuImp_RS_PageCourante_D(), {FPageCourante});
}

} // namespace orv
