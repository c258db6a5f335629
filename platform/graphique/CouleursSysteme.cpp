#include "platform/graphique/CouleursSysteme.h"

#include <array>

namespace orv {

namespace {

// Our own fixed values, a light and neutral desktop: the screens paint their own colour sets
// over them, so these show only where a control asks for a system colour by name.
constexpr std::array<int32_t, 31> CouleursSystemeFixes = {
    0xC8C8C8, // scroll bar
    0x6B4F3A, // desktop
    0xB06A2D, // active caption
    0xC8BFB5, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0xFFFFFF, // caption text
    0xB4B4B4, // active border
    0xDADADA, // inactive border
    0xABABAB, // application work space
    0xD77800, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x4D4D4D, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3-D dark shadow
    0xE3E3E3, // 3-D light
    0x000000, // tooltip text
    0xE1FFFF, // tooltip background
    0x000000, // (no colour of this index)
    0xCC6600, // hot-tracked item
    0xEAD1B9, // gradient of the active caption
    0xF2E4D7, // gradient of the inactive caption
    0xD77800, // highlighted menu item
    0xF0F0F0, // menu bar
};

} // namespace

TColor ColorToRGB(TColor ACouleur)
{
    if (!EstCouleurSysteme(ACouleur))
        return ACouleur;
    const uint32_t index = uint32_t(ACouleur.Valeur) & 0xFFu;
    if (index >= CouleursSystemeFixes.size())
        return clBlack;
    return TColor(CouleursSystemeFixes[index]);
}

QColor VersQColor(TColor ACouleur)
{
    if (ACouleur == clNone)
        return QColor(Qt::transparent);
    if (ACouleur == clDefault)
        return QColor();
    const uint32_t v = uint32_t(ColorToRGB(ACouleur).Valeur);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

TColor DepuisQColor(const QColor& ACouleur)
{
    const QRgb v = ACouleur.rgb();
    return TColor(int32_t(qRed(v)) | int32_t(qGreen(v)) << 8 | int32_t(qBlue(v)) << 16);
}

} // namespace orv
