/*
 * Multiplies lengths in inches, centimetres, millimetres and picas by the resolution of the device
 * or screen to get pixels, and divides to come back. Pixel results are rounded by Arrondir, except
 * those going from screen to device, which are floored. A TConvertisseurCourant publishes its
 * converter in a per-thread pointer that the free functions read, so one must be alive on the
 * calling thread before ConvertisseurUnitesImp() is called. Both resolutions also serve as
 * divisors and must not be zero.
 */
#include "printing/ConvertisseurUnitesImp.h"

#include <QGuiApplication>
#include <QScreen>
#include <cfenv>
#include <cmath>

namespace orv {

namespace {

constexpr double UnSurDeuxVirguleCinqQuatre = 0.39370078740157480316;
constexpr double UnSurSoixanteDouze = 0.013888888888888888889;

// One per thread: a report generated on a worker has its converter there, and only there; the
// holder keeps the pointer's life.
thread_local TConvertisseurUnitesImp* GConvertisseur = nullptr;

} // namespace

int Arrondir(double AValeur)
{
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const int mode = std::fegetround();
    // The caller's mode is put back below, so the rest of the thread keeps its own rounding.
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(AValeur);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return int(r);
}

TConvertisseurUnitesImp::TConvertisseurUnitesImp(QSize APixelsPerInchPrinter, QSize APixelsPerInchScreen)
    : FPixelsPerInchPrinter(APixelsPerInchPrinter), FPixelsPerInchScreen(APixelsPerInchScreen)
{}

QSize TConvertisseurUnitesImp::PixelsPerInchScreen()
{
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        return QSize(int(ecran->logicalDotsPerInchX()), int(ecran->logicalDotsPerInchY()));
    return QSize(96, 96);
}

int TConvertisseurUnitesImp::InchesEnPixelsX(double AInches) const
{
    return Arrondir(AInches * FPixelsPerInchPrinter.width());
}
int TConvertisseurUnitesImp::InchesEnPixelsY(double AInches) const
{
    return Arrondir(AInches * FPixelsPerInchPrinter.height());
}
int TConvertisseurUnitesImp::CentimetresEnPixelsX(double ACms) const
{
    return Arrondir(ACms * FPixelsPerInchPrinter.width() * UnSurDeuxVirguleCinqQuatre);
}
int TConvertisseurUnitesImp::CentimetresEnPixelsY(double ACms) const
{
    return Arrondir(ACms * FPixelsPerInchPrinter.height() * UnSurDeuxVirguleCinqQuatre);
}
int TConvertisseurUnitesImp::PicasEnPixelsY(int APicas) const
{
    // A pica counts here as 1/72 inch: 12 of them at 600 pixels per inch give 100 pixels.
    return Arrondir(APicas * UnSurSoixanteDouze * FPixelsPerInchPrinter.height());
}
double TConvertisseurUnitesImp::PixelsYEnPicas(int APix) const
{
    return APix / (FPixelsPerInchPrinter.height() * UnSurSoixanteDouze);
}
double TConvertisseurUnitesImp::PixelsEnMillimetresX(int APix) const
{
    return APix * 254.0 / FPixelsPerInchPrinter.width();
}
double TConvertisseurUnitesImp::PixelsEnMillimetresY(int APix) const
{
    return APix * 254.0 / FPixelsPerInchPrinter.height();
}
int TConvertisseurUnitesImp::MillimetresEnPixelsEcranX(double AMms) const
{
    // Takes true millimetres, not the tenths that PixelsEnMillimetresX returns: 25.4 on a screen
    // of 96 per inch gives 96 pixels.
    return Arrondir(AMms * 0.1 * FPixelsPerInchScreen.width() * UnSurDeuxVirguleCinqQuatre);
}
int TConvertisseurUnitesImp::MillimetresEnPixelsEcranY(double AMms) const
{
    return Arrondir(AMms * 0.1 * FPixelsPerInchScreen.height() * UnSurDeuxVirguleCinqQuatre);
}
double TConvertisseurUnitesImp::PixelsEcranXEnMillimetres(int APix) const
{
    return APix * 10 / UnSurDeuxVirguleCinqQuatre / FPixelsPerInchScreen.width();
}
double TConvertisseurUnitesImp::PixelsEcranYEnMillimetres(int APix) const
{
    return APix * 10 / UnSurDeuxVirguleCinqQuatre / FPixelsPerInchScreen.height();
}
int TConvertisseurUnitesImp::PixelsEnPixelsEcranX(int APix) const
{
    return Arrondir(double(APix) * FPixelsPerInchScreen.width() / FPixelsPerInchPrinter.width());
}
int TConvertisseurUnitesImp::PixelsEnPixelsEcranY(int APix) const
{
    return Arrondir(double(APix) * FPixelsPerInchScreen.height() / FPixelsPerInchPrinter.height());
}
int TConvertisseurUnitesImp::PixelsEcranEnPixelsX(int APix) const
{
    // Floored, where the other direction rounds: with 600 and 96, 3 screen pixels make 18.75 and
    // give 18. Negative positions go down too, -1 giving -7.
    return int(std::floor(double(APix) * FPixelsPerInchPrinter.width() / FPixelsPerInchScreen.width()));
}
int TConvertisseurUnitesImp::PixelsEcranEnPixelsY(int APix) const
{
    return int(std::floor(double(APix) * FPixelsPerInchPrinter.height() / FPixelsPerInchScreen.height()));
}

EAucunConvertisseurUnites::EAucunConvertisseurUnites()
    : Exception(ConvertisseurUnitesImp_RS_AucunRapport())
{}

TConvertisseurUnitesImp& ConvertisseurUnitesImp()
{
    if (GConvertisseur == nullptr)
        throw EAucunConvertisseurUnites();
    return *GConvertisseur;
}

bool ConvertisseurUnitesImpPresent()
{
    return GConvertisseur != nullptr;
}

TConvertisseurCourant::TConvertisseurCourant(std::unique_ptr<TConvertisseurUnitesImp> AConvertisseur)
    : FConvertisseur(std::move(AConvertisseur)), FPrecedent(GConvertisseur)
{
    // FPrecedent has already taken the old pointer, so holders can nest, provided they end in
    // reverse order on the thread that made them.
    GConvertisseur = FConvertisseur.get();
}

TConvertisseurCourant::~TConvertisseurCourant()
{
    // The body runs before the members are destroyed, so the pointer has left this converter by
    // the time it is freed.
    GConvertisseur = FPrecedent;
}

} // namespace orv
