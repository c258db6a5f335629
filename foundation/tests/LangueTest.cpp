/*
 * Checks how the program picks, loads, swaps and updates its language modules, which are text
 * files of keyed strings. Config.lng maps a locale to a module, subscribers may refuse a change,
 * and the dictionary then answers the resource strings from the accepted module. The module in
 * use, the dictionary, the module folder and the update key are shared by the process, so the
 * fixtures reset them around each test. Updates run against a local HTTPS server with its own
 * certificates and signing key.
 */
#include "foundation/ChangementDeLangue.h"
#include "foundation/ClientHttp.h"
#include "foundation/Hachage.h"
#include "foundation/HooksTraduction.h"
#include "foundation/Traduction.h"

#include "ServeurHttpsEssai.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::essai;

ORV_RESOURCESTRING(LangueTest_RS_Traduite, u"Bonjour")
ORV_RESOURCESTRING(LangueTest_RS_NonTraduite, u"Texte du programme")

namespace {

// Puts the header in front of the strings. Without it a file is refused as a module, which the
// "pas-un-module.lng" case relies on.
QByteArray Module(const QString& AChaines)
{
    return QByteArray(EnteteModuleLangue) + AChaines.toUtf8();
}

class Langue : public ::testing::Test
{
protected:
    // Drops the module and the dictionary left by earlier work before pointing the program at this
    // test's folder. Some tests also call it after TearDown to start a table row afresh; FDossier
    // and its files survive that.
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        OublierModuleDeRessources();
        TSingletonDictionnaireTraductions::RemettreAZero();
        DefinirRepertoireModulesLangue(FDossier.path());
    }
    void TearDown() override
    {
        TSingletonDictionnaireTraductions::RemettreAZero();
        OublierModuleDeRessources();
        DefinirRepertoireModulesLangue(QString());
        DefinirCleMiseAJourModules(QByteArray());
    }
    // Replaces the whole file, which is closed when the QFile goes out of scope, so later reads
    // see all of it. A failed open ends this helper but not the calling test.
    void Ecrire(const QString& ANom, const QByteArray& AOctets)
    {
        QFile f(FDossier.filePath(ANom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AOctets);
    }
    QString Chemin(const QString& ANom) const { return FDossier.path() + u'/' + ANom; }

    QTemporaryDir FDossier;
};

// Counts what it is told and refuses when asked to.
class TAbonneEssai : public TObjetInterfacable, public INotifiableChangementDeLangue
{
    ORV_CLASSE(TAbonneEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, INotifiableChangementDeLangue)
public:
    TAbonneEssai(bool AAccepter, std::vector<std::string>* AJournal, const char* ANom)
        : TObjetInterfacable(false), FAccepter(AAccepter), FJournal(AJournal), FNom(ANom)
    {}
    // Writes the name with "?" when asked and, in the method below, with "!" when told, so the
    // journal shows both the order and the phase of the calls.
    bool AccepterChangement(const HModuleLangue&) override
    {
        FJournal->push_back(std::string(FNom) + "?");
        return FAccepter;
    }
    void ChangementEffectue(const HModuleLangue&) override { FJournal->push_back(std::string(FNom) + "!"); }

private:
    bool FAccepter;
    // Belongs to the test and is shared by its subscribers, which puts their calls in one
    // sequence. It must outlive them.
    std::vector<std::string>* FJournal;
    const char* FNom;
};

} // namespace

TEST_F(Langue, ConfigLngChoosesTheModule)
{
    struct Cas
    {
        // The first usable line wins, not the most precise one: "Defaut" placed first beats a
        // later "fr-FR". Keys are compared with exact case, so "FR" does not serve fr_FR.
        const char* Config; // nullptr: no file
        // The language alone is enough for a match, and the country and encoding do not get in the
        // way: "fr_BE.UTF-8" finds the key "fr".
        const char16_t* Locale;
        // True passes over a line whose module is missing, so "fr-FR=absent.lng" gives way to
        // "fr=present.lng"; False takes absent.lng as it is. Once an update address is found, a
        // missing module is accepted even with True.
        bool VerifPresence;
        // An empty text differs from nullptr: with an empty or absent Config.lng the answer is an
        // empty path and no error.
        const char16_t* Attendu; // nullptr: "Fichier Config.lng incorrect"
    };
    // present.lng exists; absent.lng does not.
    const Cas cas[] = {
        {"Defaut=present.lng\r\nfr-FR=autre.lng", u"fr_FR", false, u"present.lng"},
        {"fr-FR=absent.lng\r\nfr=present.lng", u"fr_FR", true, u"present.lng"},
        {"fr-FR=absent.lng\r\nfr=present.lng", u"fr_FR", false, u"absent.lng"},
        {"de=present.lng\r\nfr=present.lng", u"fr_BE.UTF-8", true, u"present.lng"},
        {"FR=present.lng", u"fr_FR", true, nullptr},
        {"fr-FR=absent.lng", u"fr_FR", true, nullptr},
        {"commentaire\r\nfr=present.lng", u"fr_FR", true, u"present.lng"},
        // Found only after a line end: the first line is a module line.
        {"CheminMiseAJour=https://127.0.0.1/\r\nfr=absent.lng", u"fr_FR", true, nullptr},
        {"fr=absent.lng\r\nCheminMiseAJour=https://127.0.0.1/", u"fr_FR", true, u"absent.lng"},
        // Without a locale only "Defaut" and empty keys match.
        {"fr=present.lng\r\n=present.lng", u"", true, u"present.lng"},
        {"fr=present.lng", u"", true, nullptr},
        {"", u"fr_FR", true, u""},
        {nullptr, u"fr_FR", true, u""},
    };
    Ecrire(QStringLiteral("present.lng"), Module(QString()));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Config ? c.Config : "(no file)");
        // The row without a file would otherwise read the Config.lng of the row before it.
        QFile::remove(Chemin(QStringLiteral("Config.lng")));
        if (c.Config)
            Ecrire(QStringLiteral("Config.lng"), c.Config);
        // A new object for each row, so that nothing read from an earlier Config.lng can carry
        // over.
        TChangementDeLangue changement;
        if (!c.Attendu) {
            try {
                changement.NomModulePourLaLocale(QString::fromUtf16(c.Locale), c.VerifPresence);
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Fichier Config.lng incorrect"));
            }
            continue;
        }
        const QString attendu = *c.Attendu ? Chemin(QString::fromUtf16(c.Attendu)) : QString();
        EXPECT_EQ(changement.NomModulePourLaLocale(QString::fromUtf16(c.Locale), c.VerifPresence), attendu);
    }
}

TEST_F(Langue, MenuAndCountryCodes)
{
    // As with the update address, the setting is found after a line end and not on the first line,
    // which is why the same words alone answer false.
    for (const auto& [texte, visible] : {std::pair{"Defaut=a\r\nMenuChangementDeLangue=Visible", true},
                                         std::pair{"MenuChangementDeLangue=Visible", false},
                                         std::pair{"Defaut=a\r\nMenuChangementDeLangue=Cache", false}}) {
        Ecrire(QStringLiteral("Config.lng"), texte);
        TChangementDeLangue changement;
        EXPECT_EQ(changement.MenuChangementDeLangueAutorise(), visible) << texte;
    }
    EXPECT_EQ(GetCodeLangue(0), QStringLiteral("fr"));
    EXPECT_EQ(GetCodeLangue(7), QStringLiteral("ar"));
    // An index without a language, here 9 or -1, gives an empty code instead of an error.
    EXPECT_EQ(GetCodeLangue(9), QString());
    EXPECT_EQ(GetCodeLangue(-1), QString());
}

TEST_F(Langue, ARefusedChangeLeavesTheLanguageAndTellsNoOneElse)
{
    Ecrire(QStringLiteral("it.lng"),
           Module(QStringLiteral("<chaine cle=\"LangueTest_RS_Traduite\">Buongiorno</chaine>")));
    // Has a well-formed string but lacks the header that Module writes.
    Ecrire(QStringLiteral("pas-un-module.lng"), "<chaine cle=\"x\">y</chaine>");
    std::vector<std::string> journal;
    auto* accepte = Creer<TAbonneEssai>(true, &journal, "a");
    auto* refuse = Creer<TAbonneEssai>(false, &journal, "r");
    auto* dernier = Creer<TAbonneEssai>(true, &journal, "d");
    TChangementDeLangue changement;
    changement.Abonner(accepte);
    changement.Abonner(refuse);
    changement.Abonner(dernier);

    EXPECT_FALSE(changement.ChargerModuleDeRessources(Chemin(QStringLiteral("it.lng")), nullptr));
    // The refusal stops the round at once: "d" is not asked, and "a", which had accepted, is not
    // told of any change.
    EXPECT_EQ(journal, (std::vector<std::string>{"a?", "r?"}));
    EXPECT_FALSE(ModuleDeRessourcesCourant());

    EXPECT_FALSE(changement.ChargerModuleDeRessources(Chemin(QStringLiteral("pas-un-module.lng")), nullptr));
    EXPECT_FALSE(changement.ChargerModuleDeRessources(Chemin(QStringLiteral("absent.lng")), nullptr));

    journal.clear();
    // False here, with two subscribers still in the list; True further down, when the last one
    // leaves.
    EXPECT_FALSE(changement.Desabonner(refuse));
    EXPECT_TRUE(changement.ChargerModuleDeRessources(Chemin(QStringLiteral("it.lng")), nullptr));
    // Two full rounds: both subscribers are asked before either is told, so no one acts on a
    // change that another may still refuse.
    EXPECT_EQ(journal, (std::vector<std::string>{"a?", "d?", "a!", "d!"}));
    ASSERT_TRUE(ModuleDeRessourcesCourant());
    EXPECT_EQ(ModuleDeRessourcesCourant()->NomFichier, Chemin(QStringLiteral("it.lng")));
    changement.Desabonner(accepte);
    EXPECT_TRUE(changement.Desabonner(dernier));
    // The test owns the three objects and frees them after their unsubscription, so the list is
    // not left with a dead subscriber.
    for (auto* a : {accepte, refuse, dernier})
        TObject::Free(a);
}

TEST_F(Langue, TheDictionaryAnswersInTheInstalledLanguage)
{
    Ecrire(QStringLiteral("Config.lng"), "it=it.lng\r\nDefaut=fr.lng");
    // The first text holds an entity, a hexadecimal character reference and a CR LF, expected back
    // as "&", "!" and a single LF. The third string repeats its key in another case.
    Ecrire(
        QStringLiteral("fr.lng"),
        Module(QStringLiteral("<chaine cle=\"ChangementDeLangue_RS_LocaleModuleDeRessources\">1036</chaine>"
                              "<chaine cle=\"LangueTest_RS_Traduite\">Bonjour &amp; bienvenue&#x21;\r\nLigne</chaine>"
                              "<chaine cle=\"langueTEST_rs_traduite\">doublon</chaine>")));
    Ecrire(QStringLiteral("it.lng"),
           Module(QStringLiteral("<chaine cle=\"ChangementDeLangue_RS_LocaleModuleDeRessources\">1040</chaine>"
                                 "<chaine cle=\"LangueTest_RS_Traduite\">Buongiorno</chaine>")));
    // Has the right header but no string, so it gets past the file check and leaves the refusal to
    // the dictionary.
    Ecrire(QStringLiteral("vide.lng"), Module(QStringLiteral("rien")));

    VerifierInstallationTraductions();
    // The first text of a key wins, keys compare ignoring case; untranslated names keep the
    // program's text.
    EXPECT_EQ(LangueTest_RS_Traduite(), QStringLiteral("Bonjour & bienvenue!\nLigne"));
    EXPECT_EQ(LangueTest_RS_NonTraduite(), QStringLiteral("Texte du programme"));

    EXPECT_TRUE(ChargerModulePourLaLocale(QStringLiteral("it_IT"), nullptr));
    EXPECT_EQ(LangueTest_RS_Traduite(), QStringLiteral("Buongiorno"));

    // A module without texts is refused by the dictionary, and the language stays.
    EXPECT_FALSE(ChargerModuleDeRessources(Chemin(QStringLiteral("vide.lng")), nullptr));
    EXPECT_EQ(LangueTest_RS_Traduite(), QStringLiteral("Buongiorno"));

    // A subscriber refusing after the dictionary accepted leaves the dictionary's table.
    std::vector<std::string> journal;
    auto* refuse = Creer<TAbonneEssai>(false, &journal, "r");
    AbonnerChangementDeLangue(refuse);
    EXPECT_FALSE(ChargerModuleDeRessources(Chemin(QStringLiteral("fr.lng")), nullptr));
    EXPECT_EQ(LangueTest_RS_Traduite(), QStringLiteral("Buongiorno"));
    DesabonnerChangementDeLangue(refuse);
    TObject::Free(refuse);

    // From another thread the dictionary answers as well.
    QString autreThread;
    // The join comes before the result is read, so the two threads never touch autreThread at the
    // same time.
    std::thread([&] { autreThread = LangueTest_RS_Traduite(); }).join();
    EXPECT_EQ(autreThread, QStringLiteral("Buongiorno"));
}

TEST_F(Langue, TheProgramRefusesToStartWithoutAValidModule)
{
    struct Cas
    {
        const char* Config;
        const char* Module;
    };
    // The four rows go one step further each: no Config.lng, a module that is named but missing, a
    // module without the locale key, and one where that key is empty. They must all end in the
    // same message.
    for (const Cas& c :
         {Cas{nullptr, nullptr}, Cas{"Defaut=fr.lng", nullptr}, Cas{"Defaut=fr.lng", "<chaine cle=\"a\">b</chaine>"},
          Cas{"Defaut=fr.lng", "<chaine cle=\"ChangementDeLangue_RS_LocaleModuleDeRessources\"></chaine>"}}) {
        SCOPED_TRACE(std::string(c.Config ? c.Config : "-") + " " + (c.Module ? c.Module : "-"));
        // Resets the shared state but keeps the folder, so files from earlier rows remain. The
        // rows therefore add files and never count on one having gone; a row without a module must
        // stay ahead of those that write it.
        TearDown();
        SetUp();
        if (c.Config)
            Ecrire(QStringLiteral("Config.lng"), c.Config);
        if (c.Module)
            Ecrire(QStringLiteral("fr.lng"), Module(QString::fromUtf8(c.Module)));
        try {
            VerifierInstallationTraductions();
            ADD_FAILURE() << "started";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Installation incorrecte : impossible de charger le module de ressources."));
        }
    }
}

namespace {

// Adds what an update needs: a test authority that the HTTP session accepts for the local server,
// and a separate key pair for signing modules. The certificates cover the connection and the
// signature covers the file.
class MiseAJourModule : public Langue
{
protected:
    void SetUp() override
    {
        Langue::SetUp();
        const QString autorites = FDossier.filePath(QStringLiteral("autorites.pem"));
        Ecrire(QStringLiteral("autorites.pem"), Pem(FPki.Autorite.get()));
        // Kept before the next line changes it, because the session settings are shared by the
        // process and TearDown has to put them back.
        FSauvegarde = TSingletonSessionWinHttp::GetSession(false);
        TSingletonSessionWinHttp::GetSession(false).FichierAutorites = autorites;
        DefinirCleMiseAJourModules(ClePublique(FCleSignature.get()));
    }
    void TearDown() override
    {
        TSingletonSessionWinHttp::GetSession(false) = FSauvegarde;
        Langue::TearDown();
    }
    // Gives the public half as PEM text, the form passed to DefinirCleMiseAJourModules. The bytes
    // belong to the BIO, so they are copied into the array before it is freed.
    static QByteArray ClePublique(EVP_PKEY* ACle)
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, ACle);
        char* d = nullptr;
        const long n = BIO_get_mem_data(bio, &d);
        QByteArray r(d, n);
        BIO_free(bio);
        return r;
    }
    // Signs with SHA-256 in two calls: the first, without a buffer, gives the largest possible
    // size, and the second writes the signature and its real size. An EC signature varies in
    // length, so the text is cut to that size; leftover zero bytes would be sent with it.
    static std::string Signer(EVP_PKEY* ACle, const QByteArray& AOctets)
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t taille = 0;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, ACle);
        EVP_DigestSign(ctx, nullptr, &taille, reinterpret_cast<const unsigned char*>(AOctets.constData()),
                       AOctets.size());
        std::string signature(taille, '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &taille,
                       reinterpret_cast<const unsigned char*>(AOctets.constData()), AOctets.size());
        signature.resize(taille);
        EVP_MD_CTX_free(ctx);
        return signature;
    }

    TPki FPki;
    PCle FCleSignature = NouvelleCleEc();
    TParametresSessionHttp FSauvegarde;
};

} // namespace

TEST_F(MiseAJourModule, OnlyASignedModuleReplacesTheLocalOne)
{
    TServeurHttpsEssai serveur(FPki.Serveur.get(), FPki.CleServeur.get());
    const QString dossierDistant = QStringLiteral("https://127.0.0.1:%1/modules/").arg(serveur.Port());
    const QByteArray ancien = Module(QStringLiteral("<chaine cle=\"a\">ancien</chaine>"));
    const QByteArray nouveau = Module(QStringLiteral("<chaine cle=\"a\">nouveau</chaine>"));
    const std::string md5Nouveau =
        EmpreinteMd5VersHexa(CalculerEmpreinteMd5(nouveau.constData(), nouveau.size())).toStdString();
    PCle autreCle = NouvelleCleEc();

    struct Cas
    {
        const char* Nom;
        int StatutMd5;
        std::string Md5;
        std::string Signature; // empty: 404
        // True both when the digests already agree and when a signed copy has been installed, so
        // it does not tell whether anything was downloaded.
        bool AJour;
        // Points to one of the two local arrays: ancien where the file must stay untouched,
        // nouveau where it must be replaced.
        const QByteArray* Contenu;
    };
    const Cas cas[] = {
        {"same digest: nothing downloaded", 200,
         EmpreinteMd5VersHexa(CalculerEmpreinteMd5(ancien.constData(), ancien.size())).toLower().toStdString(), "",
         true, &ancien},
        {"no digest, signed module", 404, "", Signer(FCleSignature.get(), nouveau), true, &nouveau},
        {"other digest, no signature", 200, md5Nouveau, "", false, &ancien},
        {"other digest, signed by another key", 200, md5Nouveau, Signer(autreCle.get(), nouveau), false, &ancien},
        {"other digest, signature of other bytes", 200, md5Nouveau, Signer(FCleSignature.get(), ancien), false,
         &ancien},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Each row starts from the old module, since the row with a good signature overwrites it.
        Ecrire(QStringLiteral("it.lng"), ancien);
        // The new module is served in every row, even where it must be refused. A file that stays
        // old is then explained by the digest or the signature and not by a failed download.
        serveur.DefinirRouteur([&](const std::string& AChemin) -> std::pair<int, std::string> {
            if (AChemin == "/modules/it.lng.md5")
                return {c.StatutMd5, c.Md5};
            if (AChemin == "/modules/it.lng")
                return {200, nouveau.toStdString()};
            if (AChemin == "/modules/it.lng.sig" && !c.Signature.empty())
                return {200, c.Signature};
            return {404, ""};
        });
        TModuleDeRessources module(Chemin(QStringLiteral("it.lng")), nullptr);
        EXPECT_EQ(module.MettreAJour(dossierDistant), c.AJour);
        QFile f(Chemin(QStringLiteral("it.lng")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), *c.Contenu);
    }

    // Without a configured key nothing is accepted, even correctly signed.
    DefinirCleMiseAJourModules(QByteArray());
    // With no local copy to begin with, a file found afterwards could come from nothing but the
    // refused download.
    QFile::remove(Chemin(QStringLiteral("it.lng")));
    serveur.DefinirRouteur([&](const std::string& AChemin) -> std::pair<int, std::string> {
        if (AChemin == "/modules/it.lng")
            return {200, nouveau.toStdString()};
        if (AChemin == "/modules/it.lng.sig")
            return {200, Signer(FCleSignature.get(), nouveau)};
        return {404, ""};
    });
    TModuleDeRessources module(Chemin(QStringLiteral("it.lng")), nullptr);
    EXPECT_FALSE(module.MettreAJour(dossierDistant));
    EXPECT_FALSE(QFile::exists(Chemin(QStringLiteral("it.lng"))));
}

TEST_F(Langue, TheStartLoadsTheDefaultModuleAndRoutesTheStrings)
{
    struct Cas
    {
        const char* Config;
        TypeNatureExecutable Nature;
        const char16_t* Texte;
    };
    for (const Cas& c : {Cas{"Defaut=fr.lng", TypeNatureExecutable::neDeveloppementRedirige, u"Salut"},
                         Cas{"it=fr.lng", TypeNatureExecutable::neEchecModuleDefaut, u"Bonjour"},
                         Cas{"Defaut=absent.lng", TypeNatureExecutable::neEchecModuleDefaut, u"Bonjour"}}) {
        SCOPED_TRACE(c.Config);
        TearDown();
        SetUp();
        // Applying the hooks takes effect once per process, so each row has to undo it or it would
        // see the outcome of the row before.
        RemettreAZeroHooksTraduction();
        Ecrire(QStringLiteral("Config.lng"), c.Config);
        // Written in all three rows, so the two failures come from Config.lng alone: one has no
        // "Defaut" line, the other names a missing module. The string then keeps the program's
        // "Bonjour".
        Ecrire(QStringLiteral("fr.lng"),
               Module(QStringLiteral("<chaine cle=\"LangueTest_RS_Traduite\">Salut</chaine>")));
        AppliquerHooksTraduction(nullptr);
        EXPECT_EQ(UNatureExecutable(), c.Nature);
        EXPECT_EQ(LangueTest_RS_Traduite(), QString::fromUtf16(c.Texte));
        // Once per process.
        AppliquerHooksTraduction(nullptr);
        EXPECT_EQ(UNatureExecutable(), c.Nature);
    }
    // Leaves the hooks unapplied for the tests that follow.
    RemettreAZeroHooksTraduction();
}

TEST_F(MiseAJourModule, AFailedRefreshLeavesTheLocalModuleInUse)
{
    // Borrowed from a server that closes at the end of the block, which gives a port where no one
    // is expected to answer.
    uint16_t portFerme = 0;
    {
        TServeurHttpsEssai ferme(FPki.Serveur.get(), FPki.CleServeur.get());
        portFerme = ferme.Port();
    }
    // The module line comes first because the update address is recognised only after a line end.
    Ecrire(QStringLiteral("Config.lng"),
           QStringLiteral("it=it.lng\r\nCheminMiseAJour=https://127.0.0.1:%1/modules/").arg(portFerme).toUtf8());
    Ecrire(QStringLiteral("it.lng"),
           Module(QStringLiteral("<chaine cle=\"LangueTest_RS_Traduite\">Buongiorno</chaine>")));
    // The update cannot reach its server, yet loading succeeds with the file already on disk.
    EXPECT_TRUE(ChargerModulePourLaLocale(QStringLiteral("it_IT"), nullptr));
    ASSERT_TRUE(ModuleDeRessourcesCourant());
    EXPECT_EQ(ModuleDeRessourcesCourant()->NomFichier, Chemin(QStringLiteral("it.lng")));
}
