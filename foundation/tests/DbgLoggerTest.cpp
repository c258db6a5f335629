#include "foundation/DbgLogger.h"

#include "platform/vcl/BoiteMessage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// A storage whose text the test reads.
class TStorageEssai : public TStringStorage
{
    ORV_CLASSE(TStorageEssai, TStringStorage)
};

QString Memoire(TBaseDbgLogger& ALogger, const QString& AFichier)
{
    ALogger.Dump(AFichier);
    QFile f(AFichier);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(Logger, PrefixesStartEachLineAndValuesHaveTheirTexts)
{
    auto storage = std::make_unique<TStorageEssai>();
    TStorageEssai* texte = storage.get();
    TLogger logger(std::move(storage));
    logger.PushPrefixe(QStringLiteral("A")).PushPrefixe(QStringLiteral("B"));
    logger.ad(QStringLiteral("x")).adln().ad(QStringLiteral("y"));
    EXPECT_EQ(texte->GetAsString(), QStringLiteral("ABx\r\nABy"));

    // Popping more than was pushed is harmless.
    logger.PopPrefixe().PopPrefixe().PopPrefixe();
    logger.Clear();
    logger.ad_(int32_t(-3)).ad_(uint16_t(7)).ad_(uint32_t(4000000000u)).ad_(true).adln(false);
    logger.adfln(QStringLiteral("%d-%s"), {5, QStringLiteral("z")});
    EXPECT_EQ(texte->GetAsString(), QStringLiteral("-3 7 4000000000 true false\r\n5-z\r\n"));
}

TEST(DbgLogger, IndentStyles)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("log.txt"));
    struct Cas
    {
        TDbgIndenter::TypeIndentStyle Style;
        const char16_t* Attendu;
    };
    for (const Cas& c : {Cas{TDbgIndenter::TypeIndentStyle::indArrow, u"--> b\r\n  *** v\r\n<-- b\r\n"},
                         Cas{TDbgIndenter::TypeIndentStyle::indXML,
                             u"<node name=\"b\">\r\n  <log val=\"v\"/>\r\n</node> <!-- b -->\r\n"},
                         Cas{TDbgIndenter::TypeIndentStyle::indYAML, u"b\r\n  log : v\r\n"}}) {
        TDebugLogger logger;
        if (c.Style == TDbgIndenter::TypeIndentStyle::indXML)
            logger.IndentXML();
        else if (c.Style == TDbgIndenter::TypeIndentStyle::indYAML)
            logger.IndentYAML();
        {
            Ref<IIndentInterface> bloc = logger.push(QStringLiteral("b"));
            logger.logln(QStringLiteral("v"));
        }
        EXPECT_EQ(Memoire(logger, fichier), QString::fromUtf16(c.Attendu));
    }
}

TEST(DbgLogger, TagsAndTheNilLogger)
{
    QTemporaryDir dossier;
    TDebugLogger logger;
    int marque = 0, autre = 0;
    logger.Tag(&marque);
    logger.Tag(&marque);
    EXPECT_TRUE(logger.isTagged(&marque));
    EXPECT_TRUE(logger.isNotTagged(&autre));
    EXPECT_FALSE(logger.push(&autre, QStringLiteral("bloc")));
    // The logger answered for an untagged object writes nothing, chained calls included.
    TLogger& nul = logger.logln(&autre, QStringLiteral("cache"));
    EXPECT_EQ(&nul, &TNilLogger::Instance());
    nul.ad(QStringLiteral("rien")).adln(QStringLiteral("toujours rien"));
    logger.logln(&marque, QStringLiteral("vu"));
    logger.Untag(&marque);
    logger.logln(&marque, QStringLiteral("plus vu"));
    EXPECT_EQ(Memoire(logger, dossier.filePath(QStringLiteral("l"))), QStringLiteral("*** vu\r\n"));
}

TEST(DbgLogger, SecondSinksAndDumpFailures)
{
    std::vector<QString> boites;
    TypeRepondeurBoite precedent = DefinirRepondeurBoite([&](const TypeBoiteMessage& ABoite) {
        EXPECT_EQ(ABoite.Titre, QStringLiteral("Debug log"));
        boites.push_back(ABoite.Texte);
        return mrOk;
    });
    {
        TDebugLogger logger;
        logger.ToDialog();
        logger.ad(QStringLiteral("un")).adln().ad(QStringLiteral("deux")).adln().ad(QStringLiteral("reste"));
        EXPECT_EQ(boites, (std::vector<QString>{QStringLiteral("un"), QStringLiteral("deux")}));
        // Switching the sink frees the dialog one, which shows what it still held.
        logger.Silent();
        EXPECT_EQ(boites.size(), 3u);
        EXPECT_EQ(boites.back(), QStringLiteral("reste"));
        // A path that cannot be written is no failure of the caller.
        EXPECT_NO_THROW(logger.Dump(QStringLiteral("/dossier/inexistant/log.txt")));
    }
    DefinirRepondeurBoite(precedent);
}

TEST(DbgLogger, TheGlobalLoggerLivesWithTheUnits)
{
    ASSERT_NE(DebugLogger(), nullptr);
}
