/*
 * Checks a typed port through the three-argument VerifierPort of the network utilities and turns
 * its verdict into a message and a yes or no.
 */
#include "admin/model/SaisiePort.h"

#include "foundation/GestionMessageSimple.h"
#include "network/UtilitairesReseau.h"
#include "platform/text/Format.h"

namespace orv {

namespace {

void InformerSaisiePort(const QString& ATexte, QWidget* AControle)
{
    (void)AfficherMessageSimple(true, ATexte, QString(), true, false, AControle, {}, GMS_Notice);
}

} // namespace

bool VerifierPort(const QString& APort, uint8_t AProtocole, QWidget* AControle, bool AMuet)
{
    int32_t numero = 0;
    switch (VerifierPort(APort, AProtocole, numero)) {
    case PortLibre: return true;
    case PortServiceInconnu:
        InformerSaisiePort(Format(UtilitairesReseau_RS_ServiceIntrouvable_S(), {APort}), AControle);
        return true;
    case PortReserve:
        if (!AMuet)
            InformerSaisiePort(Format(UtilitairesReseau_RS_PortReserve_D(), {numero}), AControle);
        return true;
    // A verdict not listed above counts as invalid, so a new one refuses the port until it gets
    // its own case.
    default: InformerSaisiePort(Format(UtilitairesReseau_RS_PortInvalide_D(), {numero}), AControle); return false;
    }
}

bool AccepterPortSaisi(QString& APort, const QString& ATexteSaisi, uint8_t AProtocole, QWidget* AControle, bool AMuet)
{
    APort = ATexteSaisi;
    // Only the plain space goes: "80 80" becomes "8080", but a tab stays and reaches the check.
    APort.remove(QLatin1Char(' '));
    return VerifierPort(APort, AProtocole, AControle, AMuet);
}

} // namespace orv
