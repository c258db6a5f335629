/*
 * Checks what a failed ORV_ASSERT does for each value of asm_int_3: it throws EAssertionFailed,
 * passes without effect when no debugger is attached, or asks the user through a box. The fixture
 * swaps the display of boxes for a responder, so a box raised by a test lands in Boites and gets
 * its answer from the Reponses queue. A test sets the mode, queues its answers, fails an assertion
 * through one of the two helpers and reads what was recorded. Mode, handler and responder outlive
 * a test, so they have to be put back, and the worker-thread test, which has no fixture, resets
 * the mode and the handler itself.
 */
#include "foundation/GestionAssertions.h"
#include "foundation/OptionsLibrairies.h"
#include "platform/rtl/Assertions.h"
#include "platform/vcl/BoiteMessage.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <unistd.h>

// gcc would also clone it for a constant argument; clang knows no noipa and does not clone.
#if defined(__clang__)
#define ORV_HORS_LIGNE [[gnu::noinline]]
#else
#define ORV_HORS_LIGNE [[gnu::noipa]]
#endif

namespace orv {

namespace {

// Answers the boxes from a script and records them; the mode, the handler and the responder are
// put back after each test.
class GestionAssertions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures this, so it must not stay installed once the fixture is gone; the
        // responder it replaces is kept for TearDown.
        FPrecedent = DefinirRepondeurBoite([this](const TypeBoiteMessage& ABoite) {
            Boites.push_back(ABoite);
            // An exhausted script answers mrNo, which is "Continuer" on the assertion box. A test
            // that expects a single box can therefore leave Reponses empty, and an unforeseen box
            // is recorded instead of waiting for someone.
            if (Reponses.empty())
                return mrNo;
            int reponse = Reponses.front();
            Reponses.pop_front();
            return reponse;
        });
        InstallerGestionAssertions();
    }
    void TearDown() override
    {
        // UninstallPutsTheStandardHandlerBack has already uninstalled the handler when it gets
        // here, so a second call in a row has to be accepted.
        DesinstallerGestionAssertions();
        DefinirRepondeurBoite(FPrecedent);
        OptionsLibrairies.assertions.asm_int_3 = OptionsLibrairiesParDefaut.assertions.asm_int_3;
    }
    void Mode(TypeOptionAssert AMode) { OptionsLibrairies.assertions.asm_int_3 = AMode; }

    std::deque<int> Reponses;
    std::vector<TypeBoiteMessage> Boites;

private:
    TypeRepondeurBoite FPrecedent;
};

// Both kept out of line: each inlined copy would be an assertion of its own, at its own address.
ORV_HORS_LIGNE void Verifier(bool ACondition, const QString& AMessage)
{
    ORV_ASSERT(ACondition, AMessage);
}

ORV_HORS_LIGNE void AutreVerification(bool ACondition)
{
    ORV_ASSERT(ACondition);
}

} // namespace

TEST_F(GestionAssertions, StandardModeKeepsTheStandardBehaviour)
{
    Mode(TypeOptionAssert::cAssertStd);
    EXPECT_THROW(Verifier(false, QStringLiteral("x")), EAssertionFailed);
    EXPECT_TRUE(Boites.empty());
}

TEST_F(GestionAssertions, BreakpointModeWithoutDebuggerHasNoEffect)
{
    Mode(TypeOptionAssert::cAssertAsmInt3);
    // The assertion fails, yet control comes back to the caller: neither an exception nor a box.
    EXPECT_NO_THROW(Verifier(false, QStringLiteral("x")));
    EXPECT_TRUE(Boites.empty());
}

TEST_F(GestionAssertions, DialogueShowsTheAssertionAndAlwaysIgnoreSilencesThatAssertionOnly)
{
    Mode(TypeOptionAssert::cAssertDialogue);
    // "Tjs ignorer", confirmed.
    Reponses = {mrCancel, mrYes};
    // Two boxes for one failure: mrCancel is the third button of the assertion box, and mrYes then
    // accepts the confirmation, which puts this assertion in the ignored set.
    Verifier(false, QStringLiteral("valeur négative"));
    // ASSERT and not EXPECT: the lines below index Boites, which would be out of range if a box
    // were missing.
    ASSERT_EQ(Boites.size(), 2u);
    const TypeBoiteMessage& premiere = Boites[0];
    // The expected title stops before the line number, so moving the helpers within the source
    // does not break the test.
    EXPECT_TRUE(premiere.Titre.startsWith(QStringLiteral("Assertion non valide : GestionAssertionsTest.cpp (ligne ")));
    EXPECT_TRUE(premiere.Texte.endsWith(QStringLiteral(")\r\n\r\nvaleur négative")));
    EXPECT_EQ(premiere.Icone, TypeIconeBoite::Erreur);
    ASSERT_EQ(premiere.Boutons.size(), 3u);
    EXPECT_EQ(premiere.Boutons[0].Libelle, QStringLiteral("Arrêter (INT3)"));
    EXPECT_EQ(premiere.Boutons[1].Libelle, QStringLiteral("Continuer"));
    EXPECT_EQ(premiere.Boutons[2].Libelle, QStringLiteral("Tjs ignorer"));
    EXPECT_EQ(Boites[1].Titre, QStringLiteral("Confirmation"));
    EXPECT_TRUE(Boites[1].Texte.startsWith(
        QStringLiteral("Etes vous certains de vouloir désactiver cette assertion ?\r\n\r\n")));
    EXPECT_TRUE(
        Boites[1].Texte.endsWith(QStringLiteral("\r\n\r\n(Cliquez sur \"Non\" pour revenir à l'écran précédent)")));
    EXPECT_EQ(Boites[1].Icone, TypeIconeBoite::Question);

    // The same assertion never shows the box again, whatever its message.
    Boites.clear();
    // Reponses is empty by now, but a box would still be recorded before its default answer, so an
    // empty Boites does show that none was asked for.
    Verifier(false, QStringLiteral("autre message"));
    EXPECT_TRUE(Boites.empty());
    // Another assertion still does; "Continuer" goes on.
    AutreVerification(false);
    ASSERT_EQ(Boites.size(), 1u);
    // Section 1 is the text between the first and the second blank line, where the message stands;
    // an assertion made without one gets this placeholder.
    EXPECT_EQ(Boites[0].Texte.section(QStringLiteral("\r\n\r\n"), 1), QStringLiteral("(Aucun message)"));
    EXPECT_TRUE(Boites[0].Titre.startsWith(QStringLiteral("Assertion non valide : GestionAssertionsTest.cpp (ligne ")));

    // Installing again empties the ignored set.
    InstallerGestionAssertions();
    Boites.clear();
    // Verifier was silenced above, so the box it raises here proves that its address has left the
    // set.
    Verifier(false, QStringLiteral("de nouveau"));
    EXPECT_EQ(Boites.size(), 1u);
}

TEST_F(GestionAssertions, DialogueTitleOfTheStandardMessage)
{
    Mode(TypeOptionAssert::cAssertDialogue);
    Verifier(false, QStringLiteral("Echec de l'assertion"));
    ASSERT_EQ(Boites.size(), 1u);
    EXPECT_EQ(Boites[0].Titre, QStringLiteral("Echec de l'assertion"));
}

TEST_F(GestionAssertions, BreakWithoutDebuggerSaysSoAndCancelledConfirmationReturns)
{
    // "Arrêter" without debugger: the impossibility, then the first box again; "Tjs ignorer"
    // not confirmed: the first box again; then "Continuer".
    Reponses = {mrYes, mrOk, mrCancel, mrNo, mrNo};
    // The result is 0 once the last mrNo, "Continuer", ends the exchange. One answer is consumed
    // per box, so the five answers match the five boxes counted below.
    EXPECT_EQ(DemanderPointDArret(QStringLiteral("T"), QStringLiteral("texte"), QStringLiteral("détails")), 0);
    ASSERT_EQ(Boites.size(), 5u);
    EXPECT_EQ(Boites[1].Titre, QStringLiteral("Opération impossible"));
    EXPECT_TRUE(Boites[1].Texte.startsWith(QStringLiteral(
        "Aucun débugger n'a été détecté.\r\nVeuiller attacher un debugger au processus actuel.\r\n\r\n")));
    // The message ends with the process number, which tells the user what to attach the debugger
    // to.
    EXPECT_TRUE(Boites[1].Texte.endsWith(QStringLiteral(" (%1)").arg(::getpid())));
    EXPECT_EQ(Boites[2].Titre, QStringLiteral("T"));
    EXPECT_EQ(Boites[3].Titre, QStringLiteral("Confirmation"));
    EXPECT_EQ(Boites[4].Titre, QStringLiteral("T"));
}

TEST_F(GestionAssertions, UninstallPutsTheStandardHandlerBack)
{
    Mode(TypeOptionAssert::cAssertDialogue);
    DesinstallerGestionAssertions();
    EXPECT_EQ(GetAssertErrorProc(), &GestionAssertionStandard);
    EXPECT_THROW(Verifier(false, QStringLiteral("x")), EAssertionFailed);
    EXPECT_TRUE(Boites.empty());
}

TEST(GestionAssertionsSansEcran, AnAssertionOnAWorkerThreadGoesOn)
{
    InstallerGestionAssertions();
    OptionsLibrairies.assertions.asm_int_3 = TypeOptionAssert::cAssertDialogue;
    bool termine = false;
    // The join comes before termine is read, so a plain bool is enough. An exception leaving the
    // thread function would end the whole program through std::terminate, so the assertion must
    // return normally here even in dialogue mode.
    std::thread([&] {
        Verifier(false, QStringLiteral("ailleurs"));
        termine = true;
    }).join();
    EXPECT_TRUE(termine);
    OptionsLibrairies.assertions.asm_int_3 = TypeOptionAssert::cAssertStd;
    DesinstallerGestionAssertions();
}

} // namespace orv
