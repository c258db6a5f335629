/*
 * Checks the command line reader, the launching of other programs, the volume queries and the
 * registry switch of an internal menu. The command line and the machine hive are replaced by test
 * data for the life of a local object, so the tests can fix what the code reads. The launch tests
 * run real system programs and use a small wait display that records when it is switched on and
 * off and how often it is called.
 */
#include "foundation/LigneCommande.h"
#include "foundation/OptionsCommunProduits.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/ArgumentsSysteme.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Replaces the process's arguments for its lifetime. The destructor must run before
// TheSystemsCommandLineIsRead, which expects the real ones again.
class TArguments
{
public:
    explicit TArguments(const QStringList& AArguments) { DefinirArgumentsSysteme(AArguments); }
    ~TArguments() { DefinirArgumentsSysteme(std::nullopt); }
};

TEST(CmdLine, OwnParametersEndAtTheFirstDoubleDash)
{
    TArguments a({"prog", "a", "-p", "x", "--", "-dbg", "y"});
    // Counts "a", "-p" and "x": neither the program name at index 0 nor anything from "--" on is
    // included.
    EXPECT_EQ(TCmdLine::ParamCount(), 3);
    EXPECT_EQ(TCmdLine::ParamStr(0), QStringLiteral("prog"));
    EXPECT_EQ(TCmdLine::ParamStr(3), QStringLiteral("x"));
    EXPECT_EQ(TCmdLine::ParamStr(4), QString());
    EXPECT_EQ(TCmdLine::ParamStr(-1), QString());
    QString valeur;
    EXPECT_TRUE(TCmdLine::ValeurParam(QStringLiteral("p"), valeur));
    EXPECT_EQ(valeur, QStringLiteral("x"));
    EXPECT_FALSE(TCmdLine::ValeurParam(QStringLiteral("P"), valeur));   // exact case
    EXPECT_FALSE(TCmdLine::ValeurParam(QStringLiteral("dbg"), valeur)); // not one of the program's own
    EXPECT_EQ(TCmdLine::ParamsDbg(), QStringList({"-dbg", "y"}));
}

TEST(CmdLine, EdgeCommandLines)
{
    {
        TArguments a({"prog", "/q", "-p"});
        // Filled beforehand to show that a parameter found without a value empties it.
        QString valeur = QStringLiteral("avant");
        EXPECT_TRUE(TCmdLine::ValeurParam(QStringLiteral("p"), valeur));
        EXPECT_EQ(valeur, QString()); // the last parameter: no value
        // The name matches after a slash as well as after a dash.
        EXPECT_TRUE(TCmdLine::IemeParametreEst(1, QStringLiteral("q")));
        EXPECT_TRUE(TCmdLine::ParamsDbg().isEmpty());
    }
    {
        TArguments a({"prog", "--"});
        EXPECT_EQ(TCmdLine::ParamCount(), 0);
        EXPECT_TRUE(TCmdLine::ParamsDbg().isEmpty());
    }
}

TEST(CmdLine, TheSystemsCommandLineIsRead)
{
    const QStringList arguments = ArgumentsSysteme();
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_TRUE(arguments.first().endsWith(QStringLiteral("orv_foundation_tests")));
}

struct TAttenteProgrammeEssai : IAttenteProgramme
{
    void SetActif(bool AActif) override { Etats.push_back(AActif); }
    void Patienter() override { ++Pas; }
    std::vector<bool> Etats;
    int Pas = 0;
};

TEST(ExecuterProgramme, ArgumentsReachTheProgramWordForWordWithoutAShell)
{
    QTemporaryDir dossier;
    const QString sortie = dossier.filePath(QStringLiteral("sortie"));
    // Were the words given to a shell, the ";" would run a second command and "$HOME" expand.
    const QString script = QStringLiteral("printf '%s|' \"$@\" > '%1'").arg(sortie);
    TAttenteProgrammeEssai attente;
    // The word "sh" after the script becomes $0, so "$@" starts at "a b". The script prints each
    // argument followed by a bar, which would show any splitting or joining of words.
    ASSERT_TRUE(ExecuterProgramme(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral("a b"), QStringLiteral("$HOME;touch x")},
        dossier.path(), 30000, &attente));
    EXPECT_EQ(LireFichierTest(sortie), QByteArray("a b|$HOME;touch x|"));
    // The program runs in this folder, so a "touch x" carried out by a shell would have left the
    // file here.
    EXPECT_FALSE(QFile::exists(dossier.filePath(QStringLiteral("x"))));
    EXPECT_EQ(attente.Etats, std::vector<bool>({true, false}));
    // How often the display is called depends on the machine's speed, so at least once is all that
    // can be asked.
    EXPECT_GE(attente.Pas, 1);
}

TEST(ExecuterProgramme, TheWaitIsBounded)
{
    QTemporaryDir dossier;
    const QString marque = dossier.filePath(QStringLiteral("marque"));
    // With a wait display, a program that outlives the delay is killed and the answer is False.
    TAttenteProgrammeEssai attente;
    // The script sleeps for 2 seconds against a delay of 50, so the delay ends first. The display
    // must still be switched off.
    EXPECT_FALSE(ExecuterProgramme(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("sleep 2; touch '%1'").arg(marque)}, QString(),
                                   50, &attente));
    EXPECT_EQ(attente.Etats, std::vector<bool>({true, false}));
    // Without one, the answer is that it has not ended yet.
    EXPECT_FALSE(ExecuterProgramme(QStringLiteral("/bin/sleep"), {QStringLiteral("0.5")}, QString(), 0, nullptr));
    EXPECT_TRUE(ExecuterProgramme(QStringLiteral("/bin/true"), {}, QString(), 30000, nullptr));
}

TEST(ExecuterProgramme, FailuresAnswerFalse)
{
    EXPECT_FALSE(ExecuterProgramme(QStringLiteral("/nonexistent/program"), {}, QString(), 1000, nullptr));
    EXPECT_FALSE(ExecuterProgramme(QString(), {}, QString(), 1000, nullptr));
    TAttenteProgrammeEssai attente;
    // The program itself exists and would succeed, so the False comes from the "runas" argument.
    // The display is switched on and off even then.
    EXPECT_FALSE(
        ExecuterProgramme(QStringLiteral("/bin/true"), {}, QString(), 1000, &attente, QStringLiteral("runas")));
    EXPECT_EQ(attente.Etats, std::vector<bool>({true, false}));
}

TEST(Partition, EmptyPathsAndVolumeIdentifiers)
{
    EXPECT_EQ(TKXPartition::GetVolumeInformation(QString()), 0u);
    EXPECT_FALSE(TKXPartition::EstDisqueDistant(QString()));
    // The same volume gives the same identifier.
    QTemporaryDir dossier;
    // The second path names a file that does not exist, and it must still answer like the folder
    // around it.
    EXPECT_EQ(TKXPartition::GetVolumeInformation(dossier.path()),
              TKXPartition::GetVolumeInformation(dossier.filePath(QStringLiteral("absent"))));
}

TEST(MenuTramontis, ShownOnlyForTheValueOne)
{
    QTemporaryDir dossier;
    // Points the machine hive at a file in the temporary folder that does not exist yet, so the
    // first check finds no key and the rows write there.
    TVariableTemporaire machine(VarEnvRucheMachine, dossier.filePath(QStringLiteral("machine.ini")));
    const QString cle = QStringLiteral("Software\\Tramontis\\UsageInterne\\");
    EXPECT_FALSE(TMenuTramontis::EstVisible()); // no key
    for (auto [valeur, visible] : {std::pair{"2", false}, std::pair{"1", true}, std::pair{"", false}}) {
        ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rMachine, cle, QStringLiteral("MenuTramontis"),
                                           QString::fromLatin1(valeur)));
        EXPECT_EQ(TMenuTramontis::EstVisible(), visible) << valeur;
    }
    // With the check off the menu shows although the last value written, an empty one, has just
    // hidden it. The option is global, so it is set back for later tests.
    OptionsCommunProduits.VerifRegistreMenuTramontis = false;
    EXPECT_TRUE(TMenuTramontis::EstVisible());
    OptionsCommunProduits.VerifRegistreMenuTramontis = true;
}

} // namespace
