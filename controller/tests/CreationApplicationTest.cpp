#include "controller/CreationApplication.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct CasLigneCommande
{
    QStringList Arguments; // after the program
    TypeDemandeLigneCommande Demande;
    const char* Erreur; // a part of the fault's text, with DLC_Erreur
};

// The words a person types: what the program knows starts it, anything else must not start a
// controller on the default ports and folders.
TEST(AnalyseLigneCommandeTest, KnownWordsRunUnknownOnesAreRefused)
{
    using D = TypeDemandeLigneCommande;
    const CasLigneCommande cas[] = {
        {{}, D::DLC_Executer, ""},
        {{"-svc"}, D::DLC_Executer, ""},
        {{"/SVC"}, D::DLC_Executer, ""},
        {{"-Port", "8081", "-svc"}, D::DLC_Executer, ""},
        {{"/autologin", "x"}, D::DLC_Executer, ""},
        {{"INSTALLATION_HB", "CIHB1;GAIH_Installation;;;;"}, D::DLC_Executer, ""},
        {{"INSTALLATION_HB"}, D::DLC_Executer, ""},
        // The argument after a mode is its parameter text, whatever it looks like.
        {{"INSTALLATION_HB", "--version", "-svc"}, D::DLC_Executer, ""},
        {{"CONFIG_ADMIN_WINDOWS", ""}, D::DLC_Executer, ""},
        // Debugging parameters after "--" are not the program's own.
        {{"-svc", "--", "--version", "nimporte"}, D::DLC_Executer, ""},
        {{"--help"}, D::DLC_Aide, ""},
        {{"-svc", "--help"}, D::DLC_Aide, ""},
        {{"--version"}, D::DLC_Erreur, "\"--version\""},
        {{"installation_hb", "CIHB1;GAIH_Installation;;;;"}, D::DLC_Erreur, "\"installation_hb\""},
        {{""}, D::DLC_Erreur, "\"\""},
        {{"-port", "80"}, D::DLC_Erreur, "\"-port\""},
        {{"-svc", "de trop"}, D::DLC_Erreur, "\"de trop\""},
        {{"INSTALLATION_HB", "CIHB1;GAIH_Installation;;;;", "de trop"}, D::DLC_Erreur, "\"de trop\""},
        {{"--help", "--version"}, D::DLC_Erreur, "\"--version\""},
        {{"-Port"}, D::DLC_Erreur, "\"-Port\" attend une valeur"},
        {{"-autologin", "--"}, D::DLC_Erreur, "\"-autologin\" attend une valeur"},
    };
    for (const CasLigneCommande& c : cas) {
        const TypeAnalyseLigneCommande analyse =
            AnalyserLigneCommande(QStringList{QStringLiteral("orventa-controleur")} + c.Arguments);
        const std::string ligne = c.Arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(analyse.Demande, c.Demande) << ligne;
        if (c.Demande == D::DLC_Erreur) {
            EXPECT_TRUE(analyse.Erreur.contains(QString::fromUtf8(c.Erreur)))
                << ligne << ": " << analyse.Erreur.toStdString();
        }
    }
}

TEST(AnalyseLigneCommandeTest, UsageNamesEveryKeywordAndSwitch)
{
    const QString usage = CreationApplication_RS_Usage();
    for (const char* mot :
         {"INSTALLATION_HB", "CONFIG_ADMIN_WINDOWS", "CIHB1", "CAW1", "-svc", "-Port", "-autologin", "--help", "--"}) {
        EXPECT_TRUE(usage.contains(QString::fromUtf8(mot))) << mot;
    }
}

} // namespace
} // namespace orv
