#pragma once
// Conversions between physical units and the pixels of the output device and of the screen.
// Millimetre results of device pixels are tenths of a millimetre (254 per inch): the page
// sizes and the non-printable border are kept in that unit.
//
// The converter of the report being produced is reached through ConvertisseurUnitesImp(), on the
// thread that generates it. It
// exists only while a TConvertisseurCourant holds it: a generation that fails leaves none
// behind, instead of a stale converter that later conversions would silently use.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QSize>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(ConvertisseurUnitesImp_RS_AucunRapport,
                   u"Aucun rapport en cours : les tailles en pixels ne peuvent être converties.")

class TConvertisseurUnitesImp
{
public:
    // P: the output device's pixels per inch; S: the screen's.
    TConvertisseurUnitesImp(QSize APixelsPerInchPrinter, QSize APixelsPerInchScreen);
    // The simulated device of the report targets when no printer is asked.
    static constexpr int PixelsPerInchSimule() { return 600; }
    // The screen's logical resolution (96 on the offscreen platform and on most screens).
    static QSize PixelsPerInchScreen();

    QSize PixelsPerInchPrinter() const { return FPixelsPerInchPrinter; }
    QSize PixelsPerInchEcran() const { return FPixelsPerInchScreen; }

    int InchesEnPixelsX(double AInches) const;
    int InchesEnPixelsY(double AInches) const;
    int CentimetresEnPixelsX(double ACms) const;
    int CentimetresEnPixelsY(double ACms) const;
    int PicasEnPixelsY(int APicas) const;
    double PixelsYEnPicas(int APix) const;
    double PixelsEnMillimetresX(int APix) const;
    double PixelsEnMillimetresY(int APix) const;
    int MillimetresEnPixelsEcranX(double AMms) const;
    int MillimetresEnPixelsEcranY(double AMms) const;
    double PixelsEcranXEnMillimetres(int APix) const;
    double PixelsEcranYEnMillimetres(int APix) const;
    int PixelsEnPixelsEcranX(int APix) const;
    int PixelsEnPixelsEcranY(int APix) const;
    int PixelsEcranEnPixelsX(int APix) const;
    int PixelsEcranEnPixelsY(int APix) const;

private:
    QSize FPixelsPerInchPrinter;
    QSize FPixelsPerInchScreen;
};

// Raised when a size in device pixels is asked with no report producing pages.
class EAucunConvertisseurUnites : public Exception
{
    ORV_CLASSE(EAucunConvertisseurUnites, Exception)
public:
    EAucunConvertisseurUnites();
};

// The converter of the report being produced; raises EAucunConvertisseurUnites when none.
TConvertisseurUnitesImp& ConvertisseurUnitesImp();
bool ConvertisseurUnitesImpPresent();

// Installs a converter for its own life and puts the previous one (or none) back when it
// ends, also when an exception ends it.
class TConvertisseurCourant
{
public:
    explicit TConvertisseurCourant(std::unique_ptr<TConvertisseurUnitesImp> AConvertisseur);
    ~TConvertisseurCourant();
    TConvertisseurCourant(const TConvertisseurCourant&) = delete;
    TConvertisseurCourant& operator=(const TConvertisseurCourant&) = delete;

private:
    std::unique_ptr<TConvertisseurUnitesImp> FConvertisseur;
    TConvertisseurUnitesImp* FPrecedent;
};

// Round as the system rounded: halves to even.
int Arrondir(double AValeur);

} // namespace orv
