// The web-administration parameters: what the section holds, how it is read back, and the port
// texts refused before anything is written.

#include "controller/ParametresServiceWebAdmin.h"
#include "serialisation/XMLUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Every test gets a new temporary folder, so p.xcfg is absent until a setter or EcrireSection
// writes it.
class ParametresServiceWebAdmin : public ::testing::Test
{
protected:
    // Each call builds and loads a new object on the same path, so a value found through a second
    // one has come back from disk and not from memory.
    Ref<TPersistanceParametresApplicatif> Persistance()
    {
        auto p = CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(u"p.xcfg"_s),
                                                            Ref<IRecuperateurConfiguration>());
        p->Charger();
        return p;
    }
    // A file that can't be opened gives an empty string, so a check that some text is absent would
    // also pass with nothing written; the first test therefore also checks for text that must be
    // there.
    QString Fichier()
    {
        QFile f(Dossier.filePath(u"p.xcfg"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void EcrireSection(const QString& ASection)
    {
        QFile f(Dossier.filePath(u"p.xcfg"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT>"_s + ASection + u"</ROOT>"_s).toUtf8());
    }
    QTemporaryDir Dossier;
};

TEST_F(ParametresServiceWebAdmin, TheSectionIsWrittenAndReadBack)
{
    {
        auto parametres = CreerRef<TParametresServiceWebAdmin>(Persistance());
        EXPECT_FALSE(parametres->GetAdministrable());
        EXPECT_EQ(parametres->GetPortTcp(), QString());
        parametres->SetPortTcp(u"8081"_s);
        // No save call comes between the setter and this read: setting the port is enough to write
        // the file.
        EXPECT_FALSE(Fichier().contains(u"ADMINISTRABLE"_s)) << "False is not written";
        EXPECT_TRUE(Fichier().contains(u"<PORTTCP>8081</PORTTCP>"_s)) << Fichier().toStdString();
        parametres->SetAdministrable(true);
        parametres->SetAdresseEcoute(u"::"_s);
    }
    auto relus = CreerRef<TParametresServiceWebAdmin>(Persistance());
    EXPECT_TRUE(relus->GetAdministrable());
    EXPECT_EQ(relus->GetPortTcp(), u"8081"_s);
    EXPECT_EQ(relus->GetAdresseEcoute(), u"::"_s);
    EXPECT_TRUE(Fichier().contains(u"VERSION=\"1\""_s));
    // One section has an opening and a closing tag, hence two matches; a second section added by
    // the later setters would give four.
    EXPECT_EQ(Fichier().count(u"PARAMETRESSERVICEWEBADMIN"_s), 2) << "one section, written again in place";
}

TEST_F(ParametresServiceWebAdmin, AdministrableReadsAsANumber)
{
    struct Cas
    {
        const char16_t* Valeur;
        bool Administrable;
    };
    // The text "2" counts as true, so the flag is not compared with 1 alone; "oui" and the empty
    // text count as zero.
    for (const Cas& c : {Cas{u"1", true}, Cas{u"2", true}, Cas{u"0", false}, Cas{u"oui", false}, Cas{u"", false}}) {
        EcrireSection(u"<PARAMETRESSERVICEWEBADMIN VERSION=\"1\"><ADMINISTRABLE>"_s + QString::fromUtf16(c.Valeur) +
                      u"</ADMINISTRABLE><PORTTCP>9000</PORTTCP></PARAMETRESSERVICEWEBADMIN>"_s);
        auto parametres = CreerRef<TParametresServiceWebAdmin>(Persistance());
        EXPECT_EQ(parametres->GetAdministrable(), c.Administrable) << QString::fromUtf16(c.Valeur).toStdString();
        // The port comes after the flag in the section, so this shows that an unreadable flag does
        // not stop the rest from being read.
        EXPECT_EQ(parametres->GetPortTcp(), u"9000"_s);
    }
}

TEST_F(ParametresServiceWebAdmin, APortTextOutside1To65535IsRefusedAndNothingChanges)
{
    // 0 and 65536 lie one step outside the range. "8 0" has a space between digits and is refused,
    // while " 8081 " below has spaces at its ends and is accepted.
    for (const char16_t* port : {u"0", u"65536", u"-1", u"80a", u"8 0", u"999999", u"0x50"}) {
        EXPECT_FALSE(LirePortTcpServiceWebAdmin(QString::fromUtf16(port))) << QString::fromUtf16(port).toStdString();
    }
    for (const char16_t* port : {u"1", u"80", u" 8081 ", u"65535"}) {
        EXPECT_TRUE(LirePortTcpServiceWebAdmin(QString::fromUtf16(port))) << QString::fromUtf16(port).toStdString();
    }

    auto parametres = CreerRef<TParametresServiceWebAdmin>(Persistance());
    parametres->SetPortTcp(u"8081"_s);
    // Taken after a valid save, so the later comparison covers the whole text of the file and not
    // just the port.
    const QString avant = Fichier();
    EXPECT_THROW(parametres->SetPortTcp(u"70000"_s), Exception);
    EXPECT_EQ(parametres->GetPortTcp(), u"8081"_s);
    EXPECT_EQ(Fichier(), avant);
    parametres->SetPortTcp(QString());
    EXPECT_EQ(parametres->GetPortTcp(), QString()) << "empty: the default port";
}

} // namespace
