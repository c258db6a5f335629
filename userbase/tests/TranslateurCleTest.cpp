/*
 * Checks that a number translates only under the key or table class it was registered for, and
 * that a failed lookup changes nothing the caller holds. Each test fills its own translator first,
 * then queries it through in-place and separate-output calls.
 */
#include "userbase/TranslateurCle.h"
#include "userbase/BaseXiUTI.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

TEST(TranslateurCle, MapsNumbersPerKeyAndLeavesUnknownOnesAlone)
{
    TTranslateurCle t;
    t.AjouterTraduction(QStringLiteral("A"), 3, 30);
    t.AjouterTraduction(QStringLiteral("B"), 3, 300);
    // A second mapping of the same number replaces the first.
    t.AjouterTraduction(QStringLiteral("A"), 4, 40);
    t.AjouterTraduction(QStringLiteral("A"), 4, 41);

    const struct
    {
        const char* Cle;
        uint32_t Numero;
        bool Trouve;
        // For a miss this repeats Numero: B with 4 expects 4, although A maps 4 to 41.
        uint32_t Attendu;
    } cas[] = {
        {"A", 3, true, 30},
        {"B", 3, true, 300},
        {"A", 4, true, 41},
        {"A", 5, false, 5},
        {"B", 4, false, 4},
        {"C", 3, false, 3},
        // Keys are compared exactly.
        {"a", 3, false, 3},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.Cle) + " " + std::to_string(c.Numero));
        // Traduire writes its result over its argument, so each case works on a copy.
        uint32_t numero = c.Numero;
        EXPECT_EQ(t.Traduire(QString::fromLatin1(c.Cle), numero), c.Trouve);
        EXPECT_EQ(numero, c.Attendu);
        // 77 is no case's result, so finding it afterwards proves a miss left the output
        // unwritten.
        uint32_t traduit = 77;
        EXPECT_EQ(t.ChercherTraduction(QString::fromLatin1(c.Cle), c.Numero, traduit), c.Trouve);
        EXPECT_EQ(traduit, c.Trouve ? c.Attendu : 77u);
    }
}

TEST(TranslateurCle, TablesOfDifferentClassesKeepApart)
{
    TObjetPossede<TBaseXiUTI> base{Creer<TBaseXiUTI>(0)};
    const TXiUtilisateur& utilisateurs = *base->XiUtilisateur();
    const TXiGroupeUtilisateurs& groupes = *base->XiGroupeUtilisateurs();
    TTranslateurCle t;
    t.AjouterTraductionClasse(utilisateurs, 1, 10);
    uint32_t numero = 1;
    EXPECT_FALSE(t.TraduireClasse(groupes, numero));
    EXPECT_EQ(numero, 1u);
    // Reuses numero: the miss on groupes must have left it at 1 for this call to find 10.
    EXPECT_TRUE(t.TraduireClasse(utilisateurs, numero));
    EXPECT_EQ(numero, 10u);
    EXPECT_NE(utilisateurs.ClassName(), groupes.ClassName());
}

} // namespace

} // namespace orv
