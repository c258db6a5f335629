// The about box's version line, the links it opens, and the practical guide found, missing or
// named by a setting whose file is gone.

#include "admin/model/APropos.h"
#include "controller/PaysDistribution.h"
#include "foundation/I_InformationApplication.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Three countries have a line with their own adjective; Switzerland stands for the bare text
// without one.
TEST(APropos, VersionLineByCountry)
{
    struct Cas
    {
        TypePaysDistribution Pays;
        QString Texte;
    };
    const Cas cas[] = {
        {TypePaysDistribution::FRANCE, u"Version réseau française"_s},
        {TypePaysDistribution::ANGLETERRE, u"Version réseau anglaise"_s},
        {TypePaysDistribution::ITALIE, u"Version réseau italienne"_s},
        {TypePaysDistribution::SUISSE, u"Version réseau"_s},
    };
    for (const Cas& c : cas) {
        // The function takes the country as a plain number, hence the cast from the enumeration.
        EXPECT_EQ(TexteVersionAPropos(uint8_t(c.Pays)), c.Texte);
    }
}

// A refused address comes back as an empty QUrl, whose text is empty, so one comparison covers
// both the accepted and the refused rows.
TEST(APropos, OnlyWebAndMailLinksOpen)
{
    struct Cas
    {
        const char* Nom;
        QUrl Url;
        QString Attendu;
    };
    // The http row also shows that surrounding spaces are dropped. The mail rows refuse a "?" that
    // would add headers and a comma that would add a second recipient.
    const Cas cas[] = {
        {"https", UrlSiteWeb(u"https://www.orventa.example"_s), u"https://www.orventa.example"_s},
        {"http", UrlSiteWeb(u" http://a.example/x "_s), u"http://a.example/x"_s},
        {"file", UrlSiteWeb(u"file:///etc/passwd"_s), QString()},
        {"a bare path", UrlSiteWeb(u"/usr/bin/xterm"_s), QString()},
        {"javascript", UrlSiteWeb(u"javascript:alert(1)"_s), QString()},
        {"mail", UrlEMail(u"support@orventa.example"_s), u"mailto:support@orventa.example"_s},
        {"mail with headers", UrlEMail(u"a@b.example?attach=/etc/shadow"_s), QString()},
        {"two recipients", UrlEMail(u"a@b.example,c@d.example"_s), QString()},
        {"empty mail", UrlEMail(u""_s), QString()},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(c.Url.toString(), c.Attendu) << c.Nom;
    }
}

// What the guide's look-up reads of the application.
class InformationFactice : public TObjetInterfacable, public IInformationApplication
{
    ORV_CLASSE(InformationFactice, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInformationApplication)
public:
    uint8_t GetGenreApplication() override { return 0; }
    TypeVersion GetVersion() override { return TypeVersion({11, 0, 5}); }
    QString GetNomLogiciel() override { return u"ORVENTA"_s; }
    QString GetNomEdition() override { return {}; }
    QString GetNomEtAnnee() override { return {}; }
    QString GetTexteVersion(int32_t, uint32_t) override { return {}; }
    QString FormaterVersion(const TypeVersion&, int32_t, uint32_t) override { return {}; }
    QString FormaterVersionGenre(const TypeVersion&, int32_t, uint8_t, uint32_t) override { return {}; }
    int32_t GetNombreAuMoinsUn(uint8_t, int32_t) override { return 0; }
    QString GetNomBase() override { return {}; }
    QString GetCodeApplication() override { return {}; }
    QString GetAnnee() override { return u"2026"_s; }
    QString GetCodeLangue() override { return u"fr"_s; }
    TypeProduitTramontis GetProduit() override { return {}; }
    bool GetMiseAJourAutorisee() override { return false; }
    bool GetRepertoire(int32_t, int32_t, QString&, const QString&, uint32_t) override { return false; }
    QString GetRepertoireDonnees() override { return {}; }
    void SetRepertoireDonnees(const QString&) override {}
};

// Each row puts the setting and the disk in a given state, opens the guide, then compares the
// result, the addresses opened and the number of questions asked.
TEST(APropos, PracticalGuideFoundMissingOrGone)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // Kept for the end of the test, which puts the variable back as it was.
    const QByteArray ancienne = qgetenv(VarEnvRucheMachine);
    // The machine hive is redirected to a file in the temporary folder, so the settings written
    // below stay there.
    qputenv(VarEnvRucheMachine, dossier.filePath(u"machine.ini"_s).toLocal8Bit());
    const QString guide = dossier.filePath(u"guide.pdf"_s);
    const QString cle = CleGuidePratique(u"ORVENTA"_s, u"2026"_s, u"fr"_s);
    EXPECT_EQ(cle, u"Software\\Tramontis\\ORVENTA Documentation 2026\\fr"_s);
    auto info = CreerRef<InformationFactice>();

    struct Cas
    {
        const char* Nom;
        // Valeur writes the setting and Fichier creates the guide it names; together they separate
        // a missing setting from a setting whose file is gone.
        bool Valeur;
        bool Fichier;
        bool Reponse;
        bool Resultat;
        // What the opener is asked to open, in order, recorded even when it then answers that it
        // could not.
        QStringList Ouverts;
        int Questions;
        // What the desktop answers to an opening.
        bool Ouvre;
        // The setting names a folder where the guide was.
        bool Dossier;
    };
    const QString page =
        u"https://www.orventa.example/redirect.php?produit=ORVENTA&lg=fr&page=Exe-Manuel&version=11.0.5.0"_s;
    // When the desktop cannot open an existing guide, the result is false with no question and no
    // page: the web page replaces a missing guide, not a failed opening. A "no" to the question
    // opens nothing and also gives false.
    const Cas cas[] = {
        {"found", true, true, false, true, {QUrl::fromLocalFile(guide).toString()}, 0, true, false},
        {"found, the desktop cannot open it",
         true,
         true,
         false,
         false,
         {QUrl::fromLocalFile(guide).toString()},
         0,
         false,
         false},
        {"setting names a deleted file, yes", true, false, true, true, {page}, 1, true, false},
        {"setting names a folder, yes", true, false, true, true, {page}, 1, true, true},
        {"no setting, no", false, false, false, false, {}, 1, true, false},
    };
    for (const Cas& c : cas) {
        QFile::remove(guide);
        // The path may hold a file or, after the folder row, a directory. QFile::remove deals with
        // the first and this call with the second, so a row never inherits the previous one's
        // guide.
        QDir(guide).removeRecursively();
        // Without this the last row would still find the setting written by the row before it.
        TRucheRegistre::Supprimer(TypeRuche::rMachine, cle, u"GuidePratique"_s);
        if (c.Valeur) {
            ASSERT_TRUE(TRucheRegistre::Ecrire(TypeRuche::rMachine, cle, u"GuidePratique"_s, guide));
        }
        if (c.Dossier) {
            ASSERT_TRUE(QDir().mkpath(guide));
        }
        if (c.Fichier) {
            // An empty file is enough, since the desktop's part is played by a callback; it is
            // closed at the end of this block.
            QFile f(guide);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QStringList ouverts;
        int questions = 0;
        // The callbacks write into this row's own list and counter, so the counts start from zero
        // for each row.
        TypeServicesGuide services{[&](const QUrl& A) {
                                       ouverts << A.toString();
                                       return c.Ouvre;
                                   },
                                   [&](const QString& ATexte) {
                                       ++questions;
                                       EXPECT_TRUE(ATexte.startsWith(u"Le Guide pratique de ORVENTA n'a pas été"_s));
                                       return c.Reponse;
                                   }};
        EXPECT_EQ(OuvrirGuidePratique(info.get(), services), c.Resultat) << c.Nom;
        EXPECT_EQ(ouverts, c.Ouverts) << c.Nom;
        EXPECT_EQ(questions, c.Questions) << c.Nom;
    }
    // Either opener alone refuses what is not a full path or one of our addresses.
    QStringList ouverts;
    // The question callback is left empty: the two functions called below are the direct openers,
    // and neither is expected to ask.
    const TypeServicesGuide enregistreur{[&](const QUrl& A) {
                                             ouverts << A.toString();
                                             return true;
                                         },
                                         {}};
    EXPECT_FALSE(OuvrirFichierGuide(u"guide.pdf"_s, enregistreur));
    EXPECT_FALSE(OuvrirFichierGuide(QString(), enregistreur));
    // Refused before the callback, not after: a relative name and an empty one both left the list
    // empty.
    EXPECT_TRUE(ouverts.isEmpty());
    EXPECT_TRUE(OuvrirPageGuidePratique(info.get(), enregistreur));
    EXPECT_EQ(ouverts, QStringList{page});
    // A null array means the variable was not set at all, which differs from set to an empty text,
    // so it is removed rather than written back empty.
    if (ancienne.isNull())
        qunsetenv(VarEnvRucheMachine);
    else
        qputenv(VarEnvRucheMachine, ancienne);
}

} // namespace
