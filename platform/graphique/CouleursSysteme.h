#pragma once
// The colours the screens name: the standard colours, and the system colours (clBtnFace,
// clHighlight, ...), which the platform the screens were drawn for resolves from the desktop's
// theme. Ours resolve from one fixed table, so that a screen looks the same on every machine and
// a rendered check can compare pixels; and a TColor becomes a QColor only through them.

#include "platform/rtl/Couleur.h"

#include <QColor>
#include <cstdint>

namespace orv {

// A system colour is this bit with the index of the system's colour table in the low byte.
inline constexpr int32_t clSystemColor = int32_t(0xFF000000u);

constexpr TColor CouleurSysteme(int32_t AIndex)
{
    return TColor(clSystemColor | AIndex);
}

inline constexpr TColor clBlack{0x000000};
inline constexpr TColor clMaroon{0x000080};
inline constexpr TColor clGreen{0x008000};
inline constexpr TColor clOlive{0x008080};
inline constexpr TColor clNavy{0x800000};
inline constexpr TColor clPurple{0x800080};
inline constexpr TColor clTeal{0x808000};
inline constexpr TColor clGray{0x808080};
inline constexpr TColor clSilver{0xC0C0C0};
inline constexpr TColor clRed{0x0000FF};
inline constexpr TColor clLime{0x00FF00};
inline constexpr TColor clYellow{0x00FFFF};
inline constexpr TColor clBlue{0xFF0000};
inline constexpr TColor clFuchsia{0xFF00FF};
inline constexpr TColor clAqua{0xFFFF00};
inline constexpr TColor clWhite{0xFFFFFF};
// No colour at all (a control then keeps its ordinary one), and the control's default.
inline constexpr TColor clNone{0x1FFFFFFF};
inline constexpr TColor clDefault{0x20000000};

inline constexpr TColor clScrollBar = CouleurSysteme(0);
inline constexpr TColor clBackground = CouleurSysteme(1);
inline constexpr TColor clActiveCaption = CouleurSysteme(2);
inline constexpr TColor clInactiveCaption = CouleurSysteme(3);
inline constexpr TColor clMenu = CouleurSysteme(4);
inline constexpr TColor clWindow = CouleurSysteme(5);
inline constexpr TColor clWindowFrame = CouleurSysteme(6);
inline constexpr TColor clMenuText = CouleurSysteme(7);
inline constexpr TColor clWindowText = CouleurSysteme(8);
inline constexpr TColor clCaptionText = CouleurSysteme(9);
inline constexpr TColor clActiveBorder = CouleurSysteme(10);
inline constexpr TColor clInactiveBorder = CouleurSysteme(11);
inline constexpr TColor clAppWorkSpace = CouleurSysteme(12);
inline constexpr TColor clHighlight = CouleurSysteme(13);
inline constexpr TColor clHighlightText = CouleurSysteme(14);
inline constexpr TColor clBtnFace = CouleurSysteme(15);
inline constexpr TColor clBtnShadow = CouleurSysteme(16);
inline constexpr TColor clGrayText = CouleurSysteme(17);
inline constexpr TColor clBtnText = CouleurSysteme(18);
inline constexpr TColor clInactiveCaptionText = CouleurSysteme(19);
inline constexpr TColor clBtnHighlight = CouleurSysteme(20);
inline constexpr TColor cl3DDkShadow = CouleurSysteme(21);
inline constexpr TColor cl3DLight = CouleurSysteme(22);
inline constexpr TColor clInfoText = CouleurSysteme(23);
inline constexpr TColor clInfoBk = CouleurSysteme(24);
inline constexpr TColor clHotLight = CouleurSysteme(26);
inline constexpr TColor clGradientActiveCaption = CouleurSysteme(27);
inline constexpr TColor clGradientInactiveCaption = CouleurSysteme(28);
inline constexpr TColor clMenuHighlight = CouleurSysteme(29);
inline constexpr TColor clMenuBar = CouleurSysteme(30);

constexpr bool EstCouleurSysteme(TColor ACouleur)
{
    return (ACouleur.Valeur & clSystemColor) == clSystemColor;
}

// The colour as 0x00BBGGRR: a system colour from our table (an index the table lacks gives
// black), any other value unchanged.
TColor ColorToRGB(TColor ACouleur);

// The colour to paint with: system colours resolved; clNone is transparent, clDefault an
// invalid QColor (the painter's own default).
QColor VersQColor(TColor ACouleur);
// The opaque colour of a QColor (its alpha is dropped).
TColor DepuisQColor(const QColor& ACouleur);

} // namespace orv
