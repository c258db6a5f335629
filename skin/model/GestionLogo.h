#pragma once
// The product's home-screen and about-box pictures, by kind of application.

#include <QImage>
#include <QString>
#include <cstdint>

namespace orv {

class TGestionLogo
{
public:
    // The name of the picture of that kind; empty for a kind that has none.
    static QString NomGraphic(uint8_t AGenreApplication);
    static QString NomGraphicAPropos(uint8_t AGenreApplication);
    // The picture (a 2 x 2 placeholder when the program has none of that name).
    QImage GetGraphic(uint8_t AGenreApplication);
    QImage GetGraphicAPropos(uint8_t AGenreApplication);

private:
    QImage FGraphic;
};

} // namespace orv
