/*
 * Checks a settings store that keeps each registry hive in a file, then the layers that read and
 * write through it. They differ in how they report failure: a flag and a message for the string
 * wrapper, a default value with a message for the component, exceptions for the key object. Each
 * test gets a fresh temporary folder, so values never pass from one to another. The parameterised
 * test at the end checks which hive is preferred when both hold the same value.
 */
#include "foundation/Registre.h"
#include "foundation/KXRegistry.h"
#include "foundation/ObjRegistre.h"
#include "foundation/RegistreComposant.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Both hives in a folder of the test's own.
class RegistreTest : public ::testing::Test
{
protected:
    // Declared before FRuches, which is built from its path. Members are destroyed in reverse
    // order, so the folder outlives the hives that use it.
    QTemporaryDir FDossier;
    TRuchesTemporaires FRuches{QDir(FDossier.path())};

    // Runs after each test, even one stopped by a failed ASSERT, so that an initialised registry
    // is not left behind for the next.
    void TearDown() override { FinaliserRegistre(); }
};

// Keeps its trailing backslash, which also appears in the error messages compared below.
const QString Racine = QStringLiteral("Software\\Tramontis\\Reseau\\");

TEST_F(RegistreTest, HivesAreSeparateFilesAndWritesLeaveNoTemporaryBehind)
{
    ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rMachine, Racine, QStringLiteral("Port"), QStringLiteral("80")));
    // Same path and same name with another value: if the hives shared storage, both reads would
    // return 81.
    ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rUtilisateur, Racine, QStringLiteral("Port"), QStringLiteral("81")));
    EXPECT_EQ(TRucheRegistre::Lire(TypeRuche::rMachine, Racine, QStringLiteral("Port")), QStringLiteral("80"));
    EXPECT_EQ(TRucheRegistre::Lire(TypeRuche::rUtilisateur, Racine, QStringLiteral("Port")), QStringLiteral("81"));
    // An exact listing, so a temporary file left by a write would make it fail.
    EXPECT_EQ(QDir(FDossier.filePath(QStringLiteral("m"))).entryList(QDir::Files), QStringList{"machine.ini"});
    // A parent key exists as soon as something is written below it, though it has no value of its
    // own.
    EXPECT_TRUE(TRucheRegistre::CleExiste(TypeRuche::rMachine, QStringLiteral("Software\\Tramontis")));
    EXPECT_FALSE(TRucheRegistre::CleExiste(TypeRuche::rMachine, QStringLiteral("Software\\Autre")));
}

TEST_F(RegistreTest, PathsAndNamesThatWouldNameAnotherKeyAreRefused)
{
    QString raison;
    // The path separator is the backslash, and a slash inside a key name is refused. The optional
    // last argument receives the reason.
    EXPECT_FALSE(TRucheRegistre::Ecrire(TypeRuche::rMachine, QStringLiteral("Software\\a/b"), QStringLiteral("x"),
                                        QStringLiteral("1"), &raison));
    EXPECT_FALSE(raison.isEmpty());
    EXPECT_FALSE(TRucheRegistre::Ecrire(TypeRuche::rMachine, Racine, QStringLiteral("a/b"), QStringLiteral("1")));
    // A path made of separators alone names no key.
    EXPECT_FALSE(
        TRucheRegistre::Ecrire(TypeRuche::rMachine, QStringLiteral("\\\\"), QStringLiteral("x"), QStringLiteral("1")));
}

TEST_F(RegistreTest, StringWrapperReportsEachFailureInEnglish)
{
    ObjRegistre::TRegistre r;
    // A failed read gives an empty string, just as an empty value would, so callers need WasError
    // to tell them apart.
    EXPECT_EQ(r.LireClef(QStringLiteral("Software\\Absent"), QStringLiteral("k")), QString());
    EXPECT_TRUE(r.WasError());
    EXPECT_EQ(r.ErrorMessage(), QStringLiteral("OpenKey failed for path \"Software\\Absent\""));

    r.EcrireClef(Racine, QStringLiteral("k"), QStringLiteral("v"));
    // A successful call clears the error left by the previous one.
    EXPECT_FALSE(r.WasError());
    EXPECT_EQ(r.LireClef(Racine, QStringLiteral("k")), QStringLiteral("v"));
    // Here the key opens and only the value is missing, which gives a different message from the
    // one for an absent key.
    EXPECT_EQ(r.LireClef(Racine, QStringLiteral("autre")), QString());
    EXPECT_EQ(r.ErrorMessage(), QStringLiteral("Key \"autre\" not found in path \"%1\"").arg(Racine));

    r.EcrireUserClef(QStringLiteral("a/b"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(r.ErrorMessage(), QStringLiteral("CreateKey failed for path \"a/b\""));
}

TEST_F(RegistreTest, SessionValuesLiveUnderTheApplicationRootOfTheUserHive)
{
    EXPECT_EQ(LireValeurSession(QStringLiteral("k")), QString()); // not initialised: nothing read
    InitialiserRegistre(TypeVersion({5, 2, 7, 1}, QStringLiteral("Controleur")));
    // Only the first two numbers of the version enter the path: 5, 2, 7, 1 gives "5.2".
    EXPECT_EQ(CheminBaseRegistre(), QStringLiteral("Software\\Tramontis\\Controleur\\5.2\\"));
    EXPECT_EQ(LireValeurSession(QStringLiteral("absente")), QString());
    EcrireValeurSession(QStringLiteral("Dernier"), QStringLiteral("admin"));
    EXPECT_EQ(LireValeurSession(QStringLiteral("Dernier")), QStringLiteral("admin"));
    // Reads the hive directly to prove where the value was stored, which a read through the
    // session functions could not show.
    EXPECT_EQ(TRucheRegistre::Lire(TypeRuche::rUtilisateur,
                                   QStringLiteral("Software\\Tramontis\\Controleur\\5.2\\Session"),
                                   QStringLiteral("Dernier")),
              QStringLiteral("admin"));
}

TEST_F(RegistreTest, ComponentReadsStringsAndIntegersWithDefaults)
{
    TRegistre r;
    r.Racine = Racine;
    EXPECT_EQ(r.LireChaineMachine(QStringLiteral("Hote"), QStringLiteral("def")), QStringLiteral("def"));
    // Getting the default does not hide the failure: the error is still reported.
    EXPECT_TRUE(r.ErreurRegistre());
    EXPECT_TRUE(r.MessageErreur().startsWith(QStringLiteral("Échec à l'ouverture de la clé de registre")));

    ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rMachine, Racine, QStringLiteral("Port"), QStringLiteral("8080")));
    ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rMachine, Racine, QStringLiteral("Texte"), QStringLiteral("abc")));
    EXPECT_EQ(r.LireEntierMachine(QStringLiteral("Port"), 1), 8080);
    EXPECT_FALSE(r.ErreurRegistre());
    // Text that is not a number yields the default, with the same message as a missing value.
    EXPECT_EQ(r.LireEntierMachine(QStringLiteral("Texte"), 7), 7);
    EXPECT_EQ(r.MessageErreur(), QStringLiteral("Key \"Texte\" not found in path \"%1\"").arg(Racine));

    // 127 characters and the terminator fill 256 bytes: one byte too many.
    ASSERT_TRUE(
        TRucheRegistre::Ecrire(TypeRuche::rMachine, Racine, QStringLiteral("Long"), QString(127, QLatin1Char('x'))));
    // 126 characters and the terminator take 254 bytes, which still fit.
    ASSERT_TRUE(
        TRucheRegistre::Ecrire(TypeRuche::rMachine, Racine, QStringLiteral("Juste"), QString(126, QLatin1Char('x'))));
    EXPECT_EQ(r.LireChaineMachine(QStringLiteral("Long"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(r.MessageErreur().startsWith(QStringLiteral("Impossible de lire la valeur chaîne de la clé")));
    EXPECT_EQ(r.LireChaineMachine(QStringLiteral("Juste"), QString()).size(), 126);
}

TEST_F(RegistreTest, KeyObjectOpensOnceAndRaisesOnFailure)
{
    TKXRegistry r;
    // No key is open yet, so reading raises instead of returning an empty string.
    EXPECT_THROW(r.GetKey(QStringLiteral("x")), ERegistryException);
    EXPECT_FALSE(r.SetBaseSiExiste(QStringLiteral("Software\\Absent"), TypeRuche::rMachine));
    // Unlike SetBaseSiExiste, SetBase creates the key when it is absent.
    r.SetBase(QStringLiteral("Software\\Tramontis\\Essai"), TypeRuche::rMachine);
    EXPECT_EQ(r.CurrentPath(), QStringLiteral("Software\\Tramontis\\Essai\\"));
    r.SetKey(QStringLiteral("Nom"), QStringLiteral("valeur"));
    EXPECT_EQ(r.GetKey(QStringLiteral("Nom")), QStringLiteral("valeur"));
    // Once a key is open, a missing value is not an error and reads as an empty string.
    EXPECT_EQ(r.GetKey(QStringLiteral("Absente")), QString());
    EXPECT_THROW(r.SetKey(QStringLiteral("a/b"), QStringLiteral("v")), ERegistryException);
    // With the hive left out, the key created in the machine hive is still found.
    EXPECT_TRUE(r.SetBaseSiExiste(QStringLiteral("Software\\Tramontis\\Essai")));
    EXPECT_THROW(r.SetBase(QStringLiteral("a/b")), ERegistryException);
}

// One pair of save dates and what should follow from it. A null date means that the hive holds no
// date at all, which differs from a malformed one.
struct CasOrdre
{
    const char* dateMachine;
    const char* dateUtilisateur;
    bool machinePlusRecente;
    // 2000 when the machine hive is read first, 3000 when the user hive is.
    int32_t portAttendu;
    bool erreur;
};

class OrdreRuchesTest : public RegistreTest, public ::testing::WithParamInterface<CasOrdre>
{};

TEST_P(OrdreRuchesTest, TheHiveSavedLastWins)
{
    const CasOrdre& c = GetParam();
    // Both hives get a port, so the port that is read back tells which hive was preferred.
    for (auto [ruche, port, date] : {std::tuple{TypeRuche::rMachine, "2000", c.dateMachine},
                                     std::tuple{TypeRuche::rUtilisateur, "3000", c.dateUtilisateur}}) {
        ASSERT_TRUE(
            TRucheRegistre::Ecrire(ruche, Racine, QStringLiteral("Port TCP Serveur"), QString::fromLatin1(port)));
        if (date) {
            ASSERT_TRUE(TRucheRegistre::Ecrire(ruche, Racine, QStringLiteral("Derniere Sauvegarde"),
                                               QString::fromLatin1(date)));
        }
    }
    TRegistre r;
    r.Racine = Racine;
    // The result also sets the order of the read below: 1 puts the machine hive first, 0 the user
    // hive.
    const bool machine = r.MachinePlusRecente(QStringLiteral("Derniere Sauvegarde"));
    EXPECT_EQ(machine, c.machinePlusRecente);
    // Checked before the next read, which would replace the error state.
    EXPECT_EQ(r.ErreurRegistre(), c.erreur) << r.MessageErreur().toStdString();
    // A malformed date never stops the reading of the other values.
    EXPECT_EQ(r.LireEntierSelonOrdre(QStringLiteral("Port TCP Serveur"), 0, machine ? 1 : 0), c.portAttendu);
}

// Dates are day/month/year. A missing or malformed date counts as the default date, but only the
// malformed one sets the error. So "31/02/2024 25:00:00" loses to a valid machine date, and "pas
// une date" loses to a valid user date.
INSTANTIATE_TEST_SUITE_P(
    Cas, OrdreRuchesTest,
    ::testing::Values(CasOrdre{"10/03/2024 12:00:00", "09/03/2024 12:00:00", true, 2000, false},
                      CasOrdre{"10/03/2024 12:00:00", "10/03/2024 12:00:01", false, 3000, false},
                      CasOrdre{"10/03/2024 12:00:00", "10/03/2024 12:00:00", true, 2000, false}, // a tie: machine
                      CasOrdre{nullptr, "01/01/2001 00:00:00", true, 2000, false}, // before the default date
                      CasOrdre{"10/03/2024 12:00:00", "31/02/2024 25:00:00", true, 2000, true},
                      CasOrdre{"pas une date", "10/03/2024 12:00:00", false, 3000, true}));

} // namespace
