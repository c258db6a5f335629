#include "controller/ApplicationControleur.h"
#include "foundation/Registre.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

// A service must never replace itself nor wait for someone to answer the update's questions, and
// a user who switched the automatic update off ("MAJ Automatique" = "0") is not asked either; on
// the desktop otherwise, an installation handed over ends the launch, and anything else lets it go
// on. The switch is in a user's hive of the test's own.
TEST(MiseAJourLancementTest, OnlyTheDesktopWithTheSwitchOnAsksAndOnlyAnInstallationStopsTheLaunch)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const bool ancienneDefinie = qEnvironmentVariableIsSet(VarEnvRucheUtilisateur);
    const QByteArray ancienne = qgetenv(VarEnvRucheUtilisateur);
    const bool registreAFinaliser = CheminBaseRegistre().isEmpty();
    if (registreAFinaliser)
        InitialiserRegistre(TypeVersion({11, 0}, u"ORVENTA"_s));

    struct Cas
    {
        bool Service;
        bool Branchee;
        const char16_t* Interrupteur; // nullptr: never written
        bool Installee;
        bool AppelAttendu;
        bool ArretAttendu;
    };
    const Cas cas[] = {
        {false, true, nullptr, true, true, true},    {false, true, u"1", true, true, true},
        {false, true, u"1", false, true, false},     {false, true, u"0", true, false, false},
        {false, true, u"", true, true, true},        {true, true, u"1", true, false, false},
        {true, true, nullptr, false, false, false},  {false, false, u"1", false, false, false},
        {true, false, nullptr, false, false, false},
    };
    int numero = 0;
    for (const Cas& c : cas) {
        // A hive of its own for each case: "absent" is one never written.
        qputenv(VarEnvRucheUtilisateur, QFile::encodeName(dossier.filePath(u"utilisateur-%1.ini"_s.arg(++numero))));
        const QString interrupteur = c.Interrupteur ? QString::fromUtf16(c.Interrupteur) : u"(absent)"_s;
        if (c.Interrupteur)
            EcrireValeurSession(QString::fromUtf16(ValeurSessionMajAutomatiqueControleur), interrupteur);
        int appels = 0;
        const bool installee = c.Installee;
        TypeMiseAJourAuLancement precedente =
            DefinirMiseAJourAuLancement(c.Branchee ? TypeMiseAJourAuLancement([&appels, installee] {
                ++appels;
                return installee;
            })
                                                   : TypeMiseAJourAuLancement());
        const std::string libelle = "service " + std::to_string(c.Service) + ", branchée " +
                                    std::to_string(c.Branchee) + ", interrupteur " + interrupteur.toStdString();
        EXPECT_EQ(MiseAJourInstalleeAuLancement(c.Service), c.ArretAttendu) << libelle;
        EXPECT_EQ(appels, c.AppelAttendu ? 1 : 0) << libelle;
        DefinirMiseAJourAuLancement(std::move(precedente));
    }

    if (registreAFinaliser)
        FinaliserRegistre();
    if (ancienneDefinie)
        qputenv(VarEnvRucheUtilisateur, ancienne);
    else
        qunsetenv(VarEnvRucheUtilisateur);
}

} // namespace
} // namespace orv
