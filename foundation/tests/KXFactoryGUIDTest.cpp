/*
 * Checks that new GUIDs are random ones of version 4, and that their registry and hexadecimal
 * texts keep the expected digit layout.
 */
#include "foundation/KXFactoryGUID.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace orv {

TEST(KXFactoryGUID, NewGuidsAreRandomVersion4InBothTextForms)
{
    std::set<TGUID> vus;
    for (int i = 0; i < 200; ++i) {
        const TGUID g = TKXFactoryGUID::CreateTGUID();
        EXPECT_EQ(g.D3 >> 12, 4);
        // The two top bits must be binary 10, which makes the first digit of D4 8, 9, A or B.
        EXPECT_EQ(g.D4[0] >> 6, 2);
        vus.insert(g);
    }
    // The set drops duplicates, so 200 elements mean 200 different values.
    EXPECT_EQ(vus.size(), 200u);

    const QString registre = TKXFactoryGUID::CreateGUID();
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"))
                    .match(registre)
                    .hasMatch())
        << registre.toStdString();
    // Memory order: D3 is stored low byte first, so its version nibble is the 15th digit.
    const QString hexa = TKXFactoryGUID::CreateGUIDHexa();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{14}4[0-9A-F][89AB][0-9A-F]{15}$")).match(hexa).hasMatch())
        << hexa.toStdString();
}

} // namespace orv
