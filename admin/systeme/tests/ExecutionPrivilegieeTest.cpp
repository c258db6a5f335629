// The helper run through pkexec when the tool is not root: a fake pkexec records its argument list
// and standard input and answers the code the test chose, as the real one answers 126 when the
// user refuses and 127 when it cannot run the helper.

#include "admin/model/tests/ConfigAdminSystemeFactices.h"
#include "admin/systeme/ConfigSystemeMachine.h"
#include "admin/systeme/tests/OutilsSystemeEssai.h"
#include "controller/tests/MessagesFactices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Holds a stand-alone pair of programs in a temporary folder. SetUp writes the helper but only
// chooses pkexec's path; a test calls FakePkexec to put a program there.
class ExecutionPkexec : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Pkexec = Dossier.filePath(u"pkexec"_s);
        Assistant = Dossier.filePath(u"orventa-config-admin"_s);
        // The fake pkexec records this path without running it. The file must still exist and be
        // executable, because Disponible answers false when the helper is absent.
        EcrireProgramme(Assistant, "#!/bin/sh\nexit 0\n");
    }
    // A fake pkexec: each argument on a line of "arguments", its input in "entree".
    void FakePkexec(int ACode, const char* AMessage = "")
    {
        // The quoted "$@" keeps an argument with spaces whole, and cat reads the input to its end.
        // AMessage becomes printf's format inside single quotes, so it must hold neither a percent
        // sign nor a quote. FakePkexec(2, "Argument refusé") thus writes that text to standard
        // error and exits with 2.
        EcrireProgramme(Pkexec, QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") +
                                    QFile::encodeName(Dossier.filePath(u"arguments"_s)) + "'\ncat > '" +
                                    QFile::encodeName(Dossier.filePath(u"entree"_s)) + "'\nprintf '" + AMessage +
                                    "' >&2\nexit " + QByteArray::number(ACode) + "\n");
    }
    static void EcrireProgramme(const QString& AChemin, const QByteArray& ATexte)
    {
        ASSERT_TRUE(EcrireProgrammeEssai(AChemin, ATexte));
    }
    QByteArray Lire(const QString& ANom) const
    {
        QFile f(Dossier.filePath(ANom));
        // A file that was never written reads as empty, so a comparison fails with a clear
        // difference.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir Dossier;
    QString Pkexec;
    QString Assistant;
};

TEST_F(ExecutionPkexec, TheHelperGetsAnArgumentListAndThePasswordOnItsInput)
{
    FakePkexec(0);
    // The last argument says the process is not root, so the call goes through pkexec even when
    // the test itself runs as root.
    TExecutionPrivilegieeMachine execution(Assistant, Pkexec, false);
    EXPECT_TRUE(execution.Disponible());
    // The space, the semicolon and $(id) would be split or run if the command passed through a
    // shell; they must arrive unchanged as one argument.
    const TypeResultatAssistant r =
        execution.Executer({u"importer-certificats"_s, u"/tmp/a b;$(id).p12"_s}, "mot de passe");
    EXPECT_EQ(r.Code, 0);
    // pkexec takes the program to run as its first argument, so the helper's path comes first. The
    // password is absent from this list, which other users of the machine could read, and appears
    // on the input alone.
    EXPECT_EQ(Lire(u"arguments"_s), QFile::encodeName(Assistant) + "\nimporter-certificats\n/tmp/a b;$(id).p12\n");
    EXPECT_EQ(Lire(u"entree"_s), "mot de passe");
}

TEST_F(ExecutionPkexec, ARefusalLeavesTheToolForConsultation)
{
    struct Cas
    {
        const char* Nom;
        int Code;
        const char* Message;
        bool Consultation;
        const char16_t* Affiche;
    } const cas[] = {
        {"refused", 126, "", true,
         u"Il faut être administrateur système pour modifier ces paramètres, vous ne pourrez que les consulter."},
        {"not run", 127, "", true,
         u"Il faut être administrateur système pour modifier ces paramètres, vous ne pourrez que les consulter."},
        {"the helper's own refusal", 2, "Argument refusé", false, u"Argument refusé"},
    };
    // The fake, the message recorder and the presenter are made anew for each case, so exactly one
    // message is expected every time.
    for (const Cas& c : cas) {
        FakePkexec(c.Code, c.Message);
        TMessagesEnregistres messages;
        Ref<TMagasinConfigFactice> magasin = CreerRef<TMagasinConfigFactice>();
        TPresentateurConfigAdminSysteme presentateur(
            Ref<IMagasinConfigSysteme>(magasin.get()),
            Ref<IExecutionPrivilegiee>(CreerRef<TExecutionPrivilegieeMachine>(Assistant, Pkexec, false).get()),
            [] { return TypeProxySysteme(); });
        // Before any attempt, a helper and a pkexec that can run are enough for the presenter to
        // offer changes.
        ASSERT_TRUE(presentateur.Administrateur()) << c.Nom;
        presentateur.CreerReservation(u"http://+:80/a/"_s);
        // Codes 126 and 127 turn the presenter to consultation. Code 2 comes from the helper
        // itself, so the rights stay and the helper's own text is shown.
        EXPECT_EQ(presentateur.Administrateur(), !c.Consultation) << c.Nom;
        ASSERT_EQ(messages.Gestion->Messages.size(), 1u) << c.Nom;
        EXPECT_EQ(messages.Gestion->Messages[0].Texte, QString::fromUtf16(c.Affiche)) << c.Nom;
    }
}

TEST_F(ExecutionPkexec, WithoutPkexecNothingCanBeChanged)
{
    TExecutionPrivilegieeMachine sans(Assistant, QString(), false);
    EXPECT_FALSE(sans.Disponible());
    // Calling Executer without first asking Disponible is allowed and answers with this code.
    EXPECT_EQ(sans.Executer({u"proxy"_s, u"direct"_s}, {}).Code, CodeAssistantIntrouvable);
    TExecutionPrivilegieeMachine sansAssistant(Dossier.filePath(u"absent"_s), Pkexec, false);
    // The fake pkexec is put in place so that the absent helper is the one reason left for the
    // answer.
    FakePkexec(0);
    EXPECT_FALSE(sansAssistant.Disponible());
}

// A program run from its build folder finds the helper built beside it while none is installed;
// an installed helper wins, and with neither the installed path stays (the tool then says it
// cannot change anything). Something beside the program that cannot run is not taken.
TEST_F(ExecutionPkexec, TheHelperIsTheInstalledOneElseTheOneBesideTheProgram)
{
    const QString installe = Dossier.filePath(u"libexec/orventa-config-admin"_s);
    const QString programme = Dossier.filePath(u"build"_s);
    const QString voisin = programme + u"/orventa-config-admin"_s;
    ASSERT_TRUE(QDir(Dossier.path()).mkpath(u"libexec"_s));
    ASSERT_TRUE(QDir(Dossier.path()).mkpath(u"build"_s));
    struct Cas
    {
        const char* Nom;
        bool Installe, Voisin, VoisinExecutable;
        bool AttenduVoisin;
    };
    for (const Cas& c : {Cas{"installed only", true, false, false, false}, Cas{"both", true, true, true, false},
                         Cas{"built beside only", false, true, true, true}, Cas{"neither", false, false, false, false},
                         Cas{"beside but not executable", false, true, false, false}}) {
        SCOPED_TRACE(c.Nom);
        // Both files are removed first so that a row does not inherit the previous row's files;
        // removing a missing file merely returns false.
        QFile::remove(installe);
        QFile::remove(voisin);
        if (c.Installe)
            EcrireProgramme(installe, "#!/bin/sh\n");
        if (c.Voisin) {
            EcrireProgramme(voisin, "#!/bin/sh\n");
            // EcrireProgramme makes the file executable, so the right is taken away again here.
            // With no execute bit at all, not even root could run it.
            if (!c.VoisinExecutable)
                QFile(voisin).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        EXPECT_EQ(CheminAssistantParDefaut(installe, programme), c.AttenduVoisin ? voisin : installe);
    }
    // The last row left no installed helper, yet without a program folder the installed path is
    // still the answer.
    EXPECT_EQ(CheminAssistantParDefaut(installe, QString()), installe);
}

} // namespace
