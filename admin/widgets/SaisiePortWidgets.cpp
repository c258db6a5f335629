/*
 * Chains two steps for a port field: an in-place input of at most 30 characters, then the
 * acceptance check, with the caller's text written only once both succeed.
 */
#include "admin/widgets/SaisiePortWidgets.h"

#include "admin/model/SaisiePort.h"
#include "skin/widgets/Saisies.h"

namespace orv {

namespace {

constexpr int LongueurMaxSaisiePort = 30;

} // namespace

bool SaisirPort(QString& APort, uint8_t AProtocole, QWidget* AControle, bool AMuet,
                TypeToucheDeValidation& AToucheValidation, const QRect& ARect)
{
    if (TerminerSaisieEnCours(false))
        return false;
    QString texte = APort;
    // A false return covers a cancelled input, so the check below never sees its text.
    if (!SaisirDansRectangle(AControle, ARect, LongueurMaxSaisiePort, true, false, FiltreToucheRetourTabulation, false,
                             AToucheValidation, texte))
        return false;
    QString port;
    if (!AccepterPortSaisi(port, texte, AProtocole, AControle, AMuet))
        return false;
    APort = port;
    return true;
}

} // namespace orv
