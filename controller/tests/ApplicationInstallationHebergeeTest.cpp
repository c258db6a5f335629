// The hosted-installation mode's parameter text: the field list's escapes, the "CIHB1" fields and
// what is refused.

#include "controller/ApplicationInstallationHebergee.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using A = TypeGenreActionInstallationHebergee;

// Returns the text of the Exception that the action throws, or "<rien>" when it throws nothing, so
// input accepted by mistake shows up as a failed comparison. Exceptions of other types are not
// caught here.
QString MessageDe(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<rien>");
}

TEST(ListeChamps, FieldsWithSeparatorsAndEscapesReadBackAsWritten)
{
    // The empty list and the list holding one empty field come first because their texts must
    // differ for both to read back as themselves.
    const QStringList cas[] = {
        {},
        {QString()},
        {QStringLiteral("a"), QString(), QStringLiteral("c")},
        {QStringLiteral("un;deux"), QStringLiteral("C:\\chemin\\"), QStringLiteral("\\;\\;;")},
    };
    for (const QStringList& champs : cas) {
        const QString texte = EcrireListeChamps(champs);
        // The separator closes a field instead of standing between two, so only a text without
        // fields may lack it at the end.
        EXPECT_TRUE(texte.isEmpty() || texte.endsWith(QLatin1Char(';'))) << texte.toStdString();
        EXPECT_EQ(LireListeChamps(texte), champs) << texte.toStdString();
    }
    // Pins the written form itself, since a round trip alone would pass with another escape
    // scheme.
    EXPECT_EQ(EcrireListeChamps({QStringLiteral("a;b\\c")}), QStringLiteral("a\\;b\\\\c;"));
}

TEST(ListeChamps, ATextCutShortIsRefused)
{
    // "a;b" and "abc" leave their last field unclosed; the other two stop right after a backslash,
    // with nothing left to escape.
    for (const char* texte : {"a;b", "a;\\", "\\", "abc"}) {
        EXPECT_EQ(MessageDe([&] { LireListeChamps(QString::fromUtf8(texte)); }),
                  QStringLiteral("Chaîne de caractères tronquée"))
            << texte;
    }
}

TEST(ParametresInstallationHebergee, TheFiveFieldsReadAndWriteBack)
{
    struct Cas
    {
        const char* Texte;
        A Action;
        const char* Port;
    } const cas[] = {
        {"CIHB1;GAIH_Installation;{1234};0.0.0.0;8081;", A::GAIH_Installation, "8081"},
        {"CIHB1;GAIH_Desinstallation;;;;", A::GAIH_Desinstallation, ""},
        {"CIHB1;GAIH_Aucune;;localhost;80;", A::GAIH_Aucune, "80"},
    };
    for (const Cas& c : cas) {
        const TypeParamInstallationHebergee p = TypeParamInstallationHebergee::DepuisTexte(QString::fromUtf8(c.Texte));
        EXPECT_EQ(p.ConfigInstallationServiceNT.Action, c.Action) << c.Texte;
        EXPECT_EQ(p.ConfigAdministrationDistance.PortEcoute, QString::fromUtf8(c.Port)) << c.Texte;
        // Writing back the whole text also covers the fields not compared one by one, and shows
        // that empty ones keep their separators.
        EXPECT_EQ(QString(p), QString::fromUtf8(c.Texte));
    }
    TypeParamInstallationHebergee p = TypeParamInstallationHebergee::ParDefaut();
    EXPECT_EQ(p.ConfigInstallationServiceNT.Action, A::GAIH_Installation);
    EXPECT_EQ(p.ConfigAdministrationDistance.AdresseEcoute, QStringLiteral("localhost"));
    EXPECT_EQ(p.ConfigAdministrationDistance.PortEcoute, QStringLiteral("8081"));
    p.ConfigInstallationServiceNT.GUID = QStringLiteral("a;b\\");
    EXPECT_EQ(TypeParamInstallationHebergee::DepuisTexte(QString(p)), p);
}

// Four or six fields, the tag in another case, an action that is none of the three: refused
// before anything is done.
TEST(ParametresInstallationHebergee, AWrongTextIsRefused)
{
    // Every text here is a well-formed list, so the refusal concerns its content and not a
    // truncation. The empty one gives no fields at all.
    for (const char* texte :
         {"CIHB1;GAIH_Installation;;;", "CIHB1;GAIH_Installation;;;;;", "cihb1;GAIH_Installation;;;;",
          "CAW1;GAIH_Installation;;;;", "CIHB1;GAIH_Reinstallation;;;;", "CIHB1;gaih_installation;;;;", ""}) {
        EXPECT_EQ(MessageDe([&] { TypeParamInstallationHebergee::DepuisTexte(QString::fromUtf8(texte)); }),
                  QStringLiteral("Paramètre incorrect"))
            << texte;
    }
}

} // namespace
} // namespace orv
