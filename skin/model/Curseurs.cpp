/*
 * Answers what cursor to show for a number, from a constant table indexed by position. Two small
 * builders fill the rows: one for cursors drawn with a system shape, the other for brushes painted
 * in a given colour. The lookup checks the number first, then copies the row out, so callers never
 * hold a reference into the table.
 */
#include "skin/model/Curseurs.h"

#include <array>

namespace orv {

namespace {

// Leaves the brush colour empty, which tells a reader of the row that nothing has to be painted.
constexpr TDefinitionCurseur Forme(int N, const char* R, Qt::CursorShape F)
{
    return {N, R, F, std::nullopt};
}
// Pairs Qt::BitmapCursor with a colour, so the shape and the colour always agree on whether the
// cursor is painted.
constexpr TDefinitionCurseur Pinceau(int N, const char* R, QRgb C)
{
    return {N, R, Qt::BitmapCursor, C};
}

// Rows must stay in ascending number order without gaps, because the lookup goes by position and
// never reads Numero. A row too many does not compile, but a missing one shifts those after it and
// leaves a default entry at the end.
const std::array<TDefinitionCurseur, DernierCurseur> Table{{
    Forme(1, "CurseurDoubleClic", Qt::PointingHandCursor),
    Forme(2, "CurseurClicDroit", Qt::PointingHandCursor),
    Forme(3, "CurseurFlecheAvecPoigneeVersLeBas", Qt::SizeVerCursor),
    Forme(4, "CurseurFlecheAvecPoigneeVersLeHaut", Qt::SizeVerCursor),
    Forme(5, "CurseurFlecheAvecPoigneeDoubleVerticale", Qt::SplitVCursor),
    Forme(6, "CurseurFlecheAvecPoigneeVersLaDroite", Qt::SizeHorCursor),
    Forme(7, "CurseurFlecheAvecPoigneeVersLaGauche", Qt::SizeHorCursor),
    Forme(8, "CurseurFlecheAvecPoigneeDoubleHorizontale", Qt::SplitHCursor),
    Forme(9, "CurDeplacerFichier", Qt::DragMoveCursor),
    Forme(10, "CurRangerFichier", Qt::DragCopyCursor),
    Forme(11, "CurDetruireFichier", Qt::DragLinkCursor),
    Forme(12, "CurseurAbsence", Qt::CrossCursor),
    Forme(13, "CurseurRetard", Qt::CrossCursor),
    Forme(14, "CurseurEclusion", Qt::CrossCursor),
    Forme(15, "CurseurSensInterdit", Qt::ForbiddenCursor),
    Pinceau(16, "CurseurPinceau", qRgb(0x40, 0x40, 0x40)),
    Pinceau(17, "CurseurPinceauBleu", qRgb(0x00, 0x00, 0xFF)),
    Pinceau(18, "CurseurPinceauMagenta", qRgb(0xFF, 0x00, 0xFF)),
    Pinceau(19, "CurseurPinceauViolet", qRgb(0x80, 0x00, 0x80)),
    Pinceau(20, "CurseurPinceauBleuClair", qRgb(0x80, 0xC0, 0xFF)),
    Pinceau(21, "CurseurPinceauOrange", qRgb(0xFF, 0x80, 0x00)),
    Pinceau(22, "CurseurPinceauRouge", qRgb(0xFF, 0x00, 0x00)),
    Pinceau(23, "CurseurPinceauVert", qRgb(0x00, 0xA0, 0x00)),
    Forme(24, "CurseurCliclong", Qt::BusyCursor),
    Forme(25, "CurseurMainOuverte", Qt::OpenHandCursor),
    Forme(26, "CurseurCreationCours", Qt::CrossCursor),
    Forme(27, "CurseurInfirmerie", Qt::CrossCursor),
    Forme(28, "CurseurClic", Qt::PointingHandCursor),
    Pinceau(29, "CurseurPinceauGris", qRgb(0x80, 0x80, 0x80)),
    Forme(30, "CurseurAssistantActive", Qt::WhatsThisCursor),
    Forme(31, "CurseurPeriodeCloturee", Qt::ForbiddenCursor),
    Pinceau(32, "CurseurPinceauBlanc", qRgb(0xFF, 0xFF, 0xFF)),
    Forme(33, "CurseurCtrl+Clic", Qt::PointingHandCursor),
    Forme(34, "CurseurInclureDans", Qt::DragCopyCursor),
    Forme(35, "CurseurDeplacerIci", Qt::DragMoveCursor),
    Forme(36, "CurseurCalcul2", Qt::BusyCursor),
    Forme(37, "CurseurDevoirCloture", Qt::ForbiddenCursor),
}};

} // namespace

std::optional<TDefinitionCurseur> DefinitionCurseur(int ANumero)
{
    if (ANumero < PremierCurseur || ANumero > DernierCurseur)
        return std::nullopt;
    // Numbers start at 1 and indexes at 0: cursor 16, the first brush, is at index 15.
    return Table[std::size_t(ANumero - PremierCurseur)];
}

} // namespace orv
