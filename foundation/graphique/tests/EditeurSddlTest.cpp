/*
 * Checks the SDDL reader and printer on a table of texts, then the editor without showing a
 * dialog, then the administrator test. The editor tests replace the modal run by a function that
 * works the dialog through its public methods and answers whether it was accepted. That function
 * and the administrators' group are static settings, so the tests put them back.
 */
#include "foundation/graphique/EditeurSddl.h"

#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

// The valid cases pin the normal form: 0x1 becomes CC, while 0x200 has no code and stays
// hexadecimal. The invalid ones break one rule or another, such as an unclosed entry, a lower-case
// alias, a mask over 32 bits or text after the last entry.
TEST(Sddl, ReadsAndPrintsTheSubset)
{
    struct Cas
    {
        const char* Texte;
        const char* Ecrit; // nullptr: invalid
    };
    const Cas cas[] = {
        {"D:(A;;GX;;;WD)", "D:(A;;GX;;;WD)"},
        {"O:BAG:SYD:P(A;CIOI;GA;;;BA)(D;;0x1;;;S-1-5-21-1-2-3-1001)",
         "O:BAG:SYD:P(A;CIOI;GA;;;BA)(D;;CC;;;S-1-5-21-1-2-3-1001)"},
        {"D:(A;;0x10000003;;;AU)", "D:(A;;GACCDC;;;AU)"},
        {"D:(A;;0x200;;;AU)", "D:(A;;0x200;;;AU)"},
        {"D:(A;;GRGX;;;BU)", "D:(A;;GRGX;;;BU)"},
        {"D:", "D:"},
        {"", ""},
        {"D:(A;;GX;;;WD", nullptr},
        {"D:(X;;GX;;;WD)", nullptr},
        {"D:(A;;ZZ;;;WD)", nullptr},
        {"D:(A;;GX;;;wd)", nullptr},
        {"D:(A;;GX;;;S-1-x)", nullptr},
        {"D:(A;ZZ;GX;;;WD)", nullptr},
        {"D:(A;;GX;{1};;WD)", nullptr},
        {"D:(A;;0x1FFFFFFFF;;;WD)", nullptr},
        {"D:Q(A;;GX;;;WD)", nullptr},
        {"S:(AU;SA;GA;;;WD)", nullptr},
        {"D:(A;;GX;;;WD)reste", nullptr},
        {"X", nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Texte);
        if (!c.Ecrit) {
            EXPECT_THROW(TDescripteurSddl::Lire(QString::fromUtf8(c.Texte)), Exception);
            continue;
        }
        const TDescripteurSddl d = TDescripteurSddl::Lire(QString::fromUtf8(c.Texte));
        EXPECT_EQ(d.Ecrire(), QString::fromUtf8(c.Ecrit));
        // What is printed reads back to the same descriptor.
        EXPECT_EQ(TDescripteurSddl::Lire(d.Ecrire()).Ecrire(), d.Ecrire());
    }
}

namespace {

class EditeurSddl : public ::testing::Test
{
protected:
    // Qt needs an application object before the first widget, hence this call ahead of the suite's
    // tests.
    static void SetUpTestSuite() { ApplicationGuiEssai(); }
    // The functions set by the test capture its local variables by reference, so they must not
    // outlive it.
    void TearDown() override { TEditeurSddl::DefinirExecution({}); }

    // CocherDroit takes indexes into this list: 0 is GX, 1 is GA.
    TypeDroitsEditablesSddl FDroits{{0x20000000, QStringLiteral("Exécuter")}, {0x10000000, QStringLiteral("Tout")}};
};

} // namespace

TEST_F(EditeurSddl, EditsTheEntries)
{
    TEditeurSddl editeur;
    QString sddl = QStringLiteral("D:(A;;GX;;;WD)");

    // Closed without a change, or cancelled after changes: the text stays.
    for (bool accepter : {true, false}) {
        // Accepting prints the same text, and the right ticked before cancelling stays in the
        // dialog's copy, so Editer answers false both times.
        TEditeurSddl::DefinirExecution([&](TDialogueSddl& ADialogue) {
            if (!accepter)
                ADialogue.CocherDroit(1, true);
            return accepter;
        });
        EXPECT_FALSE(editeur.Editer(nullptr, QStringLiteral("http://+:80/"), FDroits, sddl));
        EXPECT_EQ(sddl, QStringLiteral("D:(A;;GX;;;WD)"));
    }

    // Granting a right to a new account gives its entry.
    TEditeurSddl::DefinirExecution([&](TDialogueSddl& ADialogue) {
        EXPECT_FALSE(ADialogue.AjouterCompte(QStringLiteral("pas un compte")));
        EXPECT_TRUE(ADialogue.AjouterCompte(QStringLiteral("BA")));
        // Applies to BA, since AjouterCompte selects the entry it adds.
        ADialogue.CocherDroit(1, true);
        return true;
    });
    EXPECT_TRUE(editeur.Editer(nullptr, QStringLiteral("http://+:80/"), FDroits, sddl));
    EXPECT_EQ(sddl, QStringLiteral("D:(A;;GX;;;WD)(A;;GA;;;BA)"));

    // Denying, unchecking and removing.
    TEditeurSddl::DefinirExecution([&](TDialogueSddl& ADialogue) {
        // Starts from the text left by the previous step. With WD removed, BA's GA becomes GA and
        // GX, then GX alone, in a deny entry.
        ADialogue.SelectionnerEntree(0);
        ADialogue.SupprimerEntree();
        EXPECT_EQ(ADialogue.NombreEntrees(), 1);
        ADialogue.SelectionnerEntree(0);
        ADialogue.SetRefus(true);
        ADialogue.CocherDroit(0, true);
        ADialogue.CocherDroit(1, false);
        return true;
    });
    EXPECT_TRUE(editeur.Editer(nullptr, QStringLiteral("http://+:80/"), FDroits, sddl));
    EXPECT_EQ(sddl, QStringLiteral("D:(D;;GX;;;BA)"));

    // A text that cannot be read is told before any dialog.
    bool montre = false;
    // Would set montre if the dialog were reached; Lire raises first and leaves the text as it
    // was.
    TEditeurSddl::DefinirExecution([&](TDialogueSddl&) { return montre = true; });
    QString faux = QStringLiteral("D:(A;;GX");
    EXPECT_THROW(editeur.Editer(nullptr, QStringLiteral("x"), FDroits, faux), Exception);
    EXPECT_FALSE(montre);
    EXPECT_EQ(faux, QStringLiteral("D:(A;;GX"));
}

TEST(Administrateurs, EffectiveUserOrGroup)
{
    // A group nobody is in leaves only the effective user to decide.
    DefinirGroupeAdministrateurs(QStringLiteral("orv-groupe-inexistant"));
    EXPECT_EQ(EstMembreAdministrateurs(), ::geteuid() == 0);
    // Puts the default back for whatever runs later in the same process.
    DefinirGroupeAdministrateurs(QStringLiteral("sudo"));
}
