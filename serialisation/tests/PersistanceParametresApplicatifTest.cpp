#include "serialisation/PersistanceParametresApplicatif.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/Debogueur.h"
#include "platform/tests/EcrivainInterrompuEssai.h"
#include "serialisation/XMLUtils.h"
#include "tests/support/InformationApplicationEssai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// FInformation is shared with the objects under test through its Ref, so a change of version or
// folder applies to those created afterwards.
class ParametresApplicatif : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        FInformation = CreerRef<TInformationApplicationEssai>(TypeVersion{11, 1, 0, 7});
        FInformation->Racines[0] = FDossier.filePath(u"commun"_s);
        // The final slash is required: Fichier() appends the file name directly to this folder.
        FInformation->RepertoireDonnees = FDossier.filePath(u"donnees"_s) + u'/';
    }
    // The extension dictionary is common to the whole program. An entry left there would be seen
    // by the next tests, and only a test that called Enregistrer has one to remove.
    void TearDown() override
    {
        if (FEnregistre)
            TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    }
    // Needed when the persistence object is given no application information, as with the
    // constructor that takes a file name: the version it writes then comes from the dictionary.
    void Enregistrer()
    {
        TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, FInformation);
        FEnregistre = true;
    }
    QString Fichier() const { return FInformation->RepertoireDonnees + u"parametres.xcfg"_s; }
    QString Modeles() const { return FDossier.filePath(u"commun/Modeles"_s); }
    // Creates the folders first, since opening a QFile does not. A failed ASSERT_TRUE returns from
    // this helper only, not from the test that called it.
    static void Ecrire(const QString& AChemin, const QByteArray& AOctets)
    {
        QDir().mkpath(QFileInfo(AChemin).absolutePath());
        QFile f(AChemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(AOctets);
    }

    QTemporaryDir FDossier;
    Ref<TInformationApplicationEssai> FInformation;
    bool FEnregistre = false;
};

// Keeps the nine permission bits. The structure starts zeroed, so a path that cannot be examined
// gives 0 and fails the comparison with 0600.
uint32_t Mode(const QString& AChemin)
{
    struct stat etat
    {};
    ::stat(QFile::encodeName(AChemin).constData(), &etat);
    return etat.st_mode & 0777;
}

} // namespace

TEST_F(ParametresApplicatif, AMissingFileGivesAnEmptyRootThatSavesWithTheVersion)
{
    Enregistrer();
    // An empty reference to the recuperator: no saved configuration is looked for, and the root
    // can come only from the file, which does not exist yet.
    auto persistance = CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
    TNoeudXml racine;
    persistance->GetRacine(racine);
    EXPECT_EQ(racine.Nom(), u"ROOT"_s);
    EXPECT_EQ(racine.NombreEnfants(), 0);
    EXPECT_TRUE(persistance->Sauver());
    // The file is opened inside the lambda so that it is closed again before the checks.
    const QString texte = QString::fromUtf8([&] {
        QFile f(Fichier());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_TRUE(texte.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"<ROOT VERSION=\"11.1.0.7\"/>"_s)) << texte.toStdString();
    // Readable and writable by the owner alone, as settings can hold passwords.
    EXPECT_EQ(Mode(Fichier()), 0600u);

    // A complete name is kept as it is. One that ends with a slash is a folder and receives the
    // program's name with the .xcfg extension. An empty one gives the program's own path with that
    // extension.
    const struct
    {
        QString Nom;
        QString Attendu;
    } noms[] = {
        {FDossier.path() + u"/a/b.xcfg"_s, FDossier.path() + u"/a/b.xcfg"_s},
        {FDossier.path() + u"/a/"_s,
         FDossier.path() + u"/a/"_s + QFileInfo(ChangeFileExt(NomFichierProgramme(), u".xcfg"_s)).fileName()},
        {QString(), ChangeFileExt(NomFichierProgramme(), u".xcfg"_s)},
    };
    for (const auto& c : noms) {
        EXPECT_EQ(CreerRef<TPersistanceParametresApplicatif>(c.Nom, Ref<IRecuperateurConfiguration>())->NomFichier(),
                  c.Attendu);
    }
}

TEST_F(ParametresApplicatif, SectionsAndTheirVersions)
{
    // The root is in lower case and is accepted all the same. The three sections cover a missing,
    // a numeric and an unusable VERSION.
    Ecrire(Fichier(), "<?xml version=\"1.0\"?>\n<root><Reseau><Port>80</Port></Reseau><Web VERSION=\"3\"/><Bad "
                      "VERSION=\"x\"/></root>");
    auto persistance = CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
    TNoeudXml noeud;
    int32_t version = 0;
    // Starts at true, so the false expected below has to be written by ChercherSection.
    bool modele = true;
    EXPECT_TRUE(persistance->ChercherSection(u"Reseau"_s, noeud, version, modele));
    EXPECT_EQ(version, 1);
    EXPECT_FALSE(modele);
    EXPECT_EQ(GetValeurNoeud(noeud, u"Port"_s, QString()), u"80"_s);
    EXPECT_TRUE(persistance->ChercherSection(u"Web"_s, noeud, version, modele));
    EXPECT_EQ(version, 3);
    EXPECT_TRUE(persistance->ChercherSection(u"Bad"_s, noeud, version, modele));
    // An attribute that is not a number counts as version 1, like a missing one.
    EXPECT_EQ(version, 1);
    EXPECT_FALSE(persistance->ChercherSection(u"Absent"_s, noeud, version, modele));
    // The node still held the section found just before; a failed search must reset it.
    EXPECT_TRUE(noeud.EstNul());

    // With true the section is started afresh: its Port child is gone, its version becomes 2, and
    // it no longer stands first under the root but last but one.
    persistance->PreparerSection(u"Reseau"_s, 2, noeud, true);
    TNoeudXml racine;
    persistance->GetRacine(racine);
    EXPECT_EQ(racine.DernierEnfant().Precedent(), noeud);
    EXPECT_EQ(noeud.NombreEnfants(), 0);
    EXPECT_EQ(noeud.Attribut(u"VERSION"_s), u"2"_s);
    TNoeudXml web;
    // Asked for with version 0 and without clearing, an existing section keeps the version it has,
    // here 3.
    persistance->PreparerSection(u"Web"_s, 0, web, false);
    EXPECT_EQ(web.Attribut(u"VERSION"_s), u"3"_s);
    EXPECT_TRUE(persistance->Sauver());
    auto relue = CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
    EXPECT_TRUE(relue->ChercherSection(u"Reseau"_s, noeud, version, modele));
    EXPECT_EQ(version, 2);
}

TEST_F(ParametresApplicatif, AnUnreadableFileIsPutAsideNotDeleted)
{
    // A truncated document, a well-formed one with another root, one with the right root but a
    // document type that declares an external entity, and bytes that are not text. The last needs
    // its explicit length, because it begins with a zero byte that would end a C string.
    const struct
    {
        const char* Nom;
        QByteArray Octets;
    } cas[] = {
        {"cut", "<?xml version=\"1.0\"?><ROOT><Reseau>"},
        {"other root", "<Autre/>"},
        {"DTD", "<!DOCTYPE ROOT [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><ROOT>&e;</ROOT>"},
        {"binary", QByteArray("\x00\xFF\x01", 3)},
    };
    for (const auto& c : cas) {
        Ecrire(Fichier(), c.Octets);
        auto persistance = CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
        TNoeudXml racine;
        persistance->GetRacine(racine);
        EXPECT_EQ(racine.Nom(), u"ROOT"_s) << c.Nom;
        ASSERT_FALSE(persistance->FichierEcarte().isEmpty()) << c.Nom;
        // The original name is free again, so a later save does not overwrite the rejected
        // content, which must be found byte for byte in the file put aside.
        EXPECT_FALSE(QFileInfo::exists(Fichier())) << c.Nom;
        QFile ecarte(persistance->FichierEcarte());
        ASSERT_TRUE(ecarte.open(QIODevice::ReadOnly)) << c.Nom;
        EXPECT_EQ(ecarte.readAll(), c.Octets) << c.Nom;
    }
}

TEST_F(ParametresApplicatif, TheSavedConfigurationOfTheLatestEarlierVersionIsChosen)
{
    QDir().mkpath(Modeles());
    // The minor number is padded with a space to two characters. Names without two numbers are
    // there to be passed over, as is the folder created below under a model's name.
    for (const QString& nom :
         {u"10- 5.mxcfg"_s, u"11- 0.mxcfg"_s, u"11- 1.mxcfg"_s, u"12.mxcfg"_s, u"a-1.mxcfg"_s, u"9-x.mxcfg"_s})
        Ecrire(Modeles() + u'/' + nom, "<ROOT/>");
    QDir().mkpath(Modeles() + u"/8-1.mxcfg"_s);
    // The model must be strictly earlier, by major and minor only: 11.1 takes 11.0 although 11.1
    // exists, and 11.0.9 takes 10.5 because 11.0 counts as its own version. For 10.5 the only
    // earlier names are the unusable "9-x" and the folder "8-1", so nothing is found.
    const struct
    {
        TypeVersion Courante;
        QString Attendu;
    } cas[] = {
        {TypeVersion{11, 1}, u"11- 0.mxcfg"_s},
        {TypeVersion{11, 0, 9}, u"10- 5.mxcfg"_s},
        {TypeVersion{12, 0}, u"11- 1.mxcfg"_s},
        {TypeVersion{10, 5}, QString()},
    };
    for (const auto& c : cas) {
        FInformation->Version = c.Courante;
        auto recuperateur = CreerRef<TRecuperateurConfiguration>(Ref<IInformationApplication>(FInformation));
        QString fichier;
        EXPECT_EQ(recuperateur->ChercherModele(fichier), !c.Attendu.isEmpty());
        EXPECT_EQ(QFileInfo(fichier).fileName(), c.Attendu);
    }
    // A minor number of two digits needs no padding, hence "3-12" beside "11- 0".
    FInformation->Version = TypeVersion{3, 12};
    EXPECT_EQ(
        QFileInfo(CreerRef<TRecuperateurConfiguration>(Ref<IInformationApplication>(FInformation))->GetFichierModele())
            .fileName(),
        u"3-12.mxcfg"_s);
}

TEST_F(ParametresApplicatif, ASectionSavedByOneVersionIsFoundByTheNext)
{
    // A saved configuration left in the former folder moves to the models folder.
    Ecrire(FDossier.filePath(u"commun/9- 0.mxcfg"_s), "<ROOT/>");
    FInformation->Version = TypeVersion{11, 0};
    {
        // Given a recuperator, Sauver writes two files: the settings themselves and a copy in the
        // models folder under the current version, 11.0.
        auto persistance = CreerRef<TPersistanceParametresApplicatif>(
            Fichier(), CreerRef<TRecuperateurConfiguration>(Ref<IInformationApplication>(FInformation)));
        TNoeudXml section;
        persistance->PreparerSection(u"Reseau"_s, 4, section, false);
        TNoeudXml n;
        AjouterNoeudValeur(section, u"MotDePasse"_s, u"secret"_s, n);
        EXPECT_TRUE(persistance->Sauver());
    }
    EXPECT_TRUE(QFileInfo::exists(Modeles() + u"/9- 0.mxcfg"_s));
    EXPECT_FALSE(QFileInfo::exists(FDossier.filePath(u"commun/9- 0.mxcfg"_s)));
    const QString modele = Modeles() + u"/11- 0.mxcfg"_s;
    ASSERT_TRUE(QFileInfo::exists(modele));
    // The copy holds the same password as the settings, so it has the same restricted mode.
    EXPECT_EQ(Mode(modele), 0600u);

    FInformation->Version = TypeVersion{11, 1};
    // The new data folder has no settings file, which leaves the 11.0 model as the only source for
    // the section. The 9.0 model is earlier too, but it is not the latest.
    FInformation->RepertoireDonnees = FDossier.filePath(u"nouvelles"_s) + u'/';
    auto suivante = CreerRef<TPersistanceParametresApplicatif>(
        Ref<IInformationApplication>(FInformation),
        CreerRef<TRecuperateurConfiguration>(Ref<IInformationApplication>(FInformation)));
    TNoeudXml noeud;
    int32_t version = 0;
    bool modeleTrouve = false;
    ASSERT_TRUE(suivante->ChercherSection(u"Reseau"_s, noeud, version, modeleTrouve));
    EXPECT_TRUE(modeleTrouve);
    // The version travels with the section: 4 is what was saved, whereas a section without one
    // would give 1.
    EXPECT_EQ(version, 4);
    EXPECT_EQ(GetValeurNoeud(noeud, u"MotDePasse"_s, QString()), u"secret"_s);
}

// Two saves killed at each of their disk operations in turn, each time from the same file: the
// file reads back whole, holding the value of the last save that returned or of the one under
// way, never a part of either.
TEST_F(ParametresApplicatif, AFileSurvivesAKillAtAnyPointOfASave)
{
    // Long enough to take more than one write.
    const QStringList valeurs = {u"0"_s, u"1"_s + QString(20000, u'x'), u"2"_s + QString(20000, u'y')};
    {
        auto persistance = CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
        TNoeudXml section;
        persistance->PreparerSection(u"Compteur"_s, 1, section, false);
        // The text node has to be created by the document that owns the section. It is the child
        // whose value the later saves replace.
        section.AjouterEnfant(TDocumentXml::DocumentDuNoeud(section)->CreerTexte(valeurs[0]));
        ASSERT_TRUE(persistance->Sauver());
    }
    // A reference copy of the settings, kept outside the data folder because remettre deletes that
    // folder.
    const QString modele = FDossier.filePath(u"modele.xcfg"_s);
    ASSERT_TRUE(QFile::copy(Fichier(), modele));
    // The data folder put back as it was, so that each run makes the same operations and nothing
    // a kill left beside the file reaches the next run.
    const QString donnees = QFileInfo(Fichier()).absolutePath();
    // QFile::copy does not overwrite an existing file, so the folder is emptied before the copy.
    // The chain stops at the first failure and returns false.
    auto remettre = [&] {
        return QDir(donnees).removeRecursively() && QDir().mkpath(donnees) && QFile::copy(modele, Fichier());
    };
    // AConfirmer is called only once Sauver has returned true, so the last number confirmed is the
    // last save known to be complete. A refused save throws instead of being confirmed. Counting
    // starts at 1 because value 0 is already in the file.
    auto sauver = [&](const std::function<void(int)>& AConfirmer) {
        auto persistance = CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
        TNoeudXml section;
        persistance->PreparerSection(u"Compteur"_s, 1, section, false);
        for (int i = 1; i < int(valeurs.size()); ++i) {
            section.PremierEnfant().DefinirValeur(valeurs[i]);
            if (!persistance->Sauver())
                throw Exception(u"save refused"_s);
            AConfirmer(i);
        }
    };
    // Lists the kill points of these same two saves; no confirmation is needed here. The list must
    // not be empty, or the loop below would pass without testing anything.
    const std::vector<TypePointInterruption> points = PointsInterruptionEssai(Fichier(), [&] { sauver([](int) {}); });
    ASSERT_FALSE(points.empty());

    int apresUneSauvegarde = 0;
    for (const TypePointInterruption& point : points) {
        SCOPED_TRACE(
            testing::Message() << (point.Genre == TypeOperationDisque::TypeGenre::Ecriture ? "write " : "push ")
                               << point.Rang << (point.FichierSuivi ? " of the file" : " of another file")
                               << (point.Coupee ? ", cut" : ""));
        ASSERT_TRUE(remettre());
        const TypeFinEcrivainEssai fin = ExecuterEcrivainInterrompuEssai(Fichier(), point, sauver);
        // A writer that ran to its end means the point was not reached, and the run would prove
        // nothing.
        ASSERT_TRUE(fin.Interrompu) << "the saves ended by themselves: " << fin.Code;
        // With no confirmation the kill fell in the first save, and the file may still hold the
        // initial value, number 0.
        const int derniere = fin.Confirmes.empty() ? 0 : fin.Confirmes.back();
        apresUneSauvegarde += derniere > 0;

        auto relue = CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
        // A file put aside would mean that the kill left a document that cannot be read.
        EXPECT_TRUE(relue->FichierEcarte().isEmpty());
        TNoeudXml noeud;
        int32_t version = 0;
        bool trouveDansModele = false;
        ASSERT_TRUE(relue->ChercherSection(u"Compteur"_s, noeud, version, trouveDansModele));
        const QString valeur = noeud.Contenu();
        // The kill can fall after the new content is in place but before the confirmation. With
        // save 1 confirmed, values 1 and 2 are both acceptable; after save 2 there is no next
        // value, and the bound keeps the index inside the list.
        const bool enCours = derniere + 1 < int(valeurs.size()) && valeur == valeurs[derniere + 1];
        ASSERT_TRUE(valeur == valeurs[derniere] || enCours)
            << "after save " << derniere << ": " << valeur.left(40).toStdString();
    }
    // Kills in the second save, over a file the first one replaced.
    EXPECT_GT(apresUneSauvegarde, 0);
}

} // namespace orv
