// A typed port: spaces dropped, a number or a service name checked, only a number that is no
// port refused, and the message each case shows.

#include "admin/model/SaisiePort.h"
#include "controller/tests/MessagesFactices.h"
#include "network/UtilitairesReseau.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

TEST(SaisiePort, AcceptsRefusesAndWarnsAsEachPortDeserves)
{
    ApplicationGuiEssai();
    TMessagesEnregistres messages;
    // The number filled in is the port found, not the text typed: "pop3" gives a message about
    // 110.
    const QString reserve = u"%1 est un numéro de port TCP réservé. Il est possible que cela pose des problèmes de "
                            u"compatibilité avec d'autres applications."_s;
    struct TCasPort
    {
        QString Saisi;
        uint8_t Protocole;
        // Silences the reserved port warning only. 8080 typed with it shows nothing, but the
        // invalid number 0 and the unknown service are still reported.
        bool Muet;
        bool Accepte;
        // The text is stored even when the port is refused: 70000 returns false and still replaces
        // the former value.
        QString Stocke;
        QString Message; // empty: none shown
    };
    // "$C350" is hexadecimal for 50000, so like 50000 it brings no warning; it loses its outer
    // spaces but is stored as typed, not converted.
    const TCasPort cas[] = {
        {u"8080"_s, ProtocolePortTcp, false, true, u"8080"_s, reserve.arg(8080)},
        {u"8080"_s, ProtocolePortTcp, true, true, u"8080"_s, {}},
        {u"50000"_s, ProtocolePortTcp, false, true, u"50000"_s, {}},
        {u"0"_s, ProtocolePortTcp, true, false, u"0"_s, u"0 n'est pas un numéro de port valide."_s},
        {u"70000"_s, ProtocolePortTcp, false, false, u"70000"_s, u"70000 n'est pas un numéro de port valide."_s},
        {u"pop3"_s, ProtocolePortTcp, false, true, u"pop3"_s, reserve.arg(110)},
        // The warning says "TCP" for a UDP port as well.
        {u"53"_s, ProtocolePortUdp, false, true, u"53"_s, reserve.arg(53)},
        {u"pasdeservice"_s, ProtocolePortTcp, true, true, u"pasdeservice"_s,
         u"Impossible de trouver le service pasdeservice. Vérifier l'orthographe ou définir le service."_s},
        {u"49 300"_s, ProtocolePortTcp, false, true, u"49300"_s, {}},
        {u" $C350 "_s, ProtocolePortTcp, false, true, u"$C350"_s, {}},
    };
    for (const TCasPort& c : cas) {
        SCOPED_TRACE(c.Saisi.toStdString());
        messages.Gestion->Messages.clear();
        // A value that no case expects, so a call that left the port untouched would fail the
        // comparison below.
        QString port = u"ancien"_s;
        EXPECT_EQ(AccepterPortSaisi(port, c.Saisi, c.Protocole, nullptr, c.Muet), c.Accepte);
        EXPECT_EQ(port, c.Stocke);
        if (c.Message.isEmpty()) {
            EXPECT_TRUE(messages.Gestion->Messages.empty());
        } else {
            // Stops the test before the first message is read from an empty list.
            ASSERT_EQ(messages.Gestion->Messages.size(), 1u);
            EXPECT_EQ(messages.Gestion->Messages[0].Texte, c.Message);
            EXPECT_EQ(messages.Gestion->Messages[0].Genre, GMS_Notice);
        }
    }
}

} // namespace
