// The write side of a database on disk: full writes and their events, copies under another
// name with their associated files, closing, the busy flag and the flush it ends with.

#include "tables/file/tests/NetBaseEssai.h"

#include "platform/rtl/Chemins.h"
#include "platform/stream/FileStream.h"
#include "serialisation/InvocateurMultiple.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/NetDatabaseFormatter.h"
#include "tables/file/NetException.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace orv {

namespace {

// A file that cannot be opened gives an empty array, just like an empty file, so a check that a
// file is there or gone needs QFile::exists instead.
QByteArray Contenu(const QString& AChemin)
{
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the missing parent folders, then replaces whatever the file held. ASSERT_TRUE needs a void
// function and leaves only this one: after a failed open the calling test goes on.
void Ecrire(const QString& AChemin, const QByteArray& AOctets)
{
    QDir().mkpath(QFileInfo(AChemin).absolutePath());
    QFile f(AChemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AOctets);
}

// The result's own message comes first, then those of its sub-results, so a test can look for a
// text at either level. A null result gives an empty list.
QStringList Messages(IResultat* AResultat)
{
    QStringList messages;
    if (AResultat) {
        messages.push_back(AResultat->GetMessage());
        for (const Ref<IResultat>& r : AResultat->GetTousSousResultats())
            messages.push_back(r->GetMessage());
    }
    return messages;
}

// A test base that keeps one text as the user's parameters, and can fail to write them.
class TBaseAvecParametresEssai : public TNetBaseEssai
{
    ORV_CLASSE(TBaseAvecParametresEssai, TNetBaseEssai)
public:
    using TNetBaseEssai::TNetBaseEssai;
    QString Parametre = QStringLiteral("premier");
    // Set by a test between two saves, so that a good parameters file is already on disk when the
    // failure comes.
    bool EchecEcriture = false;
    bool AvecParametresUtilisateurs(bool) override { return true; }
    // The text goes to the formatter before the error is added, so output has already begun when
    // the failure is told. A caller that wrote straight over the previous file would have damaged
    // it by then.
    void EcrireParametresUtilisateurs(IFormatter* AFormateur, Ref<IErreur>& AErreur) override
    {
        AErreur = nullptr;
        AFormateur->WriteString(Parametre);
        if (EchecEcriture)
            AjouterAErreur(ResultatErreur(QStringLiteral("panne")).get(), AErreur, QString());
    }
};

// A base of the application's version with two groups, written to "base.profils" in a folder of
// its own and kept open in read-write mode.
struct EcritureBase : ::testing::Test
{
    // Outlives the base, which tells its destruction.
    TEvenementsEssai Evenements;
    // Declared before Paire and so destroyed after it: the base is gone before its folder is
    // removed.
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseEssai> Instanciateur = CreerRef<TInstanciateurBaseEssai>();
    TPaireBasesEssai Paire{Instanciateur};
    // Does not own the base, Paire does. Its initialiser reads Paire, which must therefore stay
    // declared above it.
    TNetBaseEssai* Base = Paire.Base.get();
    QString Nom;

    // The base gets its version, identifier and name before its file is created, and its two
    // groups before the full write. Each test thus starts with the same two groups in memory and
    // on disk. A fatal assertion here keeps the test's body from running.
    void SetUp() override
    {
        Base->SetVersion(Base->GetVersionApplication(), true);
        Base->NouvelIdentifiant();
        ASSERT_TRUE(Base->SetNomFichier(Chemin(QStringLiteral("base")), false));
        // Read back from the base because the name was given without its extension, while the
        // tests need the real path to read, link, cut or remove the file.
        Nom = Base->GetNomFichier();
        Ref<IErreur> erreur;
        Base->GetFichier()->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
        ASSERT_FALSE(erreur);
        Ajouter(QStringLiteral("Profs"));
        Ajouter(QStringLiteral("Élèves"));
        // Drops the commands gathered so far, as the full write just after puts the groups
        // themselves in the file.
        Base->Commandes.clear();
        Base->Ecrire(nullptr, nullptr, erreur);
        ASSERT_FALSE(erreur);
    }
    QString Chemin(const QString& ANom) const { return Dossier.filePath(ANom); }
    uint32_t Ajouter(const QString& ANom)
    {
        TypeGroupeEssai groupe{0, ANom};
        return Base->Groupes()->CreerArticle(groupe);
    }
    // The file read into a new base, as an opening reads it.
    std::unique_ptr<TPaireBasesEssai> Relire(const QString& ANom, Ref<IErreur>& AErreur)
    {
        // The new base has an instantiator of its own, so what it holds comes from the file and
        // not from the objects of the base that wrote it. The pair is returned even after an
        // error: check AErreur before comparing its content.
        auto relue = std::make_unique<TPaireBasesEssai>(CreerRef<TInstanciateurBaseEssai>());
        (*relue)->SetNomFichier(ANom, false);
        (*relue)->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, AErreur);
        if (AErreur)
            return relue;
        Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
        (*relue)->LireEtSignaler(source.get(), nullptr, AErreur);
        return relue;
    }
    // Paths are relative to the folder and sorted, so two lists compare whatever the order of the
    // iteration. Hidden files and subfolders count too, which lets a leftover show up.
    QStringList Fichiers() const
    {
        QStringList liste;
        QDirIterator it(Dossier.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            liste.push_back(QDir(Dossier.path()).relativeFilePath(it.next()));
        liste.sort();
        return liste;
    }
};

} // namespace

TEST_F(EcritureBase, ASaveWritesTheWholeBaseBetweenItsEventsAndAFailureKeepsThePreviousFile)
{
    // Subscribed only now, so that the full write made by SetUp is not in the list.
    Evenements.Abonner(Base);
    Ajouter(QStringLiteral("Parents"));
    Ref<IErreur> erreur;
    Base->Enregistrer(0, 0, 0, erreur, 0, nullptr);
    EXPECT_FALSE(erreur);
    using E = TypeEvenementNetBase;
    EXPECT_EQ(Evenements.Liste,
              (std::vector{E::evt_DebutEnregistrer, E::evt_ReussiteEcritureBase, E::evt_FinEnregistrer}));
    const QByteArray image = Contenu(Nom);
    EXPECT_EQ(image, OctetsEcrits(Base));

    Evenements.Liste.clear();
    // Memory now holds a group more than the file. Without this change, a failed save that had
    // still replaced the file would leave the same bytes and go unseen.
    Ajouter(QStringLiteral("Invités"));
    {
        // The disk fails after 10 bytes, in the middle of the write. The braces end the failure
        // before the file is read again.
        TPanneDisque panne({.OctetsAvantEchec = 10});
        EXPECT_THROW(Base->Enregistrer(0, 0, 0, erreur, 0, nullptr), EExceptionEcritureFichier);
    }
    // The end event is missing after a failure: a subscriber that waits for evt_FinEnregistrer
    // must also handle evt_EchecEcritureBase.
    EXPECT_EQ(Evenements.Liste, (std::vector{E::evt_DebutEnregistrer, E::evt_EchecEcritureBase}));
    EXPECT_EQ(Contenu(Nom), image);
}

TEST_F(EcritureBase, ACopyReopensWithTheSameContentAndIdentifierAndLeavesTheBaseAlone)
{
    // Taken before the third group is added: the file holds two groups and memory three. The copy
    // must show three, as it is made from memory, while the base's own file must still equal this
    // two-group image.
    const QByteArray image = Contenu(Nom);
    Ajouter(QStringLiteral("Parents"));
    Ref<IErreur> erreur;
    Base->CopierSous(Chemin(QStringLiteral("copie")), false, erreur);
    ASSERT_FALSE(erreur) << Messages(erreur.get()).join('|').toStdString();
    EXPECT_EQ(Contenu(Nom), image);
    EXPECT_EQ(Base->GetNomFichier(), Nom);
    EXPECT_TRUE(Base->FichierOuvert());
    EXPECT_EQ(Base->Groupes()->NombreArticles(), 3u);

    auto copie = Relire(Chemin(QStringLiteral("copie.profils")), erreur);
    ASSERT_FALSE(erreur) << Messages(erreur.get()).join('|').toStdString();
    EXPECT_EQ(ParIdent((*copie)->Groupes()), ParIdent(Base->Groupes()));
    EXPECT_EQ((*copie)->GetIdentifiant(), Base->GetIdentifiant());
}

TEST_F(EcritureBase, ACopyUnderTheBasesOwnNameIsRefusedAndWritesNothing)
{
    // A hard link is the same file under an unrelated name, so comparing names alone would miss
    // it.
    const QByteArray lien = CheminSysteme(Chemin(QStringLiteral("lien.profils")));
    ASSERT_EQ(::link(CheminSysteme(Nom).constData(), lien.constData()), 0);
    const QStringList avant = Fichiers();
    const QByteArray image = Contenu(Nom);
    // Five ways to name the base's file: its exact path, another letter case, no extension, a
    // detour through a folder "sous" that does not exist, and the hard link. The detour cannot be
    // opened as it stands, so it has to be simplified before it is compared.
    const QString noms[] = {Nom, Chemin(QStringLiteral("BASE.PROFILS")), Chemin(QStringLiteral("base")),
                            Chemin(QStringLiteral("./sous/../base.profils")), Chemin(QStringLiteral("lien.profils"))};
    for (const QString& nom : noms) {
        SCOPED_TRACE(nom.toStdString());
        Ref<IErreur> erreur;
        Base->EnregistrerSous(nom, {QStringLiteral(".log")}, erreur, true, true, false, 0);
        ASSERT_TRUE(erreur);
        // The message quotes the name as the caller gave it, not the path it was resolved to.
        EXPECT_EQ(erreur->GetMessage(),
                  QStringLiteral("Il est impossible de créer une copie de la base courante sous le nom de la base "
                                 "d'origine (%1)")
                      .arg(nom));
        EXPECT_EQ(Fichiers(), avant);
        EXPECT_EQ(Contenu(Nom), image);
    }
}

TEST_F(EcritureBase, SaveAsTakesTheChosenAssociatedFilesAndThePerUserFolder)
{
    // The upper-case extension tests that ".txt" matches whatever the case, and "autre.log" that a
    // file with another stem does not follow the base.
    Ecrire(Chemin(QStringLiteral("base.log")), "journal");
    Ecrire(Chemin(QStringLiteral("base.TXT")), "texte");
    Ecrire(Chemin(QStringLiteral("base.dat")), "données");
    Ecrire(Chemin(QStringLiteral("autre.log")), "autre");
    Ecrire(Chemin(QStringLiteral("base/UTILISATEURS/01_00000002_03.util")), "paramètres");
    struct Cas
    {
        const char* Nom;
        QStringList Extensions;
        bool Utilisateurs;
        bool Inclure;
        int32_t Haut;
        QStringList Attendus;
    };
    // Haut is the last index used in Extensions: with two entries, 1 takes both, 0 takes only
    // ".log" and -1 takes none. When Inclure is true the list works the other way round: case "c"
    // names ".log" and gets the .TXT and .dat files instead. The lists are in sorted order, where
    // capitals come before small letters.
    const Cas cas[] = {
        {"a", {QStringLiteral(".log"), QStringLiteral(".txt")}, false, false, 1, {"a.TXT", "a.log", "a.profils"}},
        {"b", {QStringLiteral(".log"), QStringLiteral(".txt")}, false, false, 0, {"b.log", "b.profils"}},
        {"c",
         {QStringLiteral(".log")},
         true,
         true,
         0,
         {"c.TXT", "c.dat", "c.profils", "c/UTILISATEURS/01_00000002_03.util"}},
        {"d", {}, false, false, -1, {"d.profils"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new folder for each case, so the list holds only what that copy wrote.
        QTemporaryDir cible;
        Ref<IErreur> erreur;
        Base->EnregistrerSous(cible.filePath(QString::fromUtf8(c.Nom)), c.Extensions, erreur, false, c.Utilisateurs,
                              c.Inclure, c.Haut);
        ASSERT_FALSE(erreur) << Messages(erreur.get()).join('|').toStdString();
        QStringList liste;
        QDirIterator it(cible.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            liste.push_back(QDir(cible.path()).relativeFilePath(it.next()));
        liste.sort();
        EXPECT_EQ(liste, c.Attendus);
        // The path below names "c" outright, as it is the only case with Inclure set. Another such
        // case would need the path built from its own name.
        if (c.Inclure) {
            EXPECT_EQ(Contenu(cible.filePath(QStringLiteral("c/UTILISATEURS/01_00000002_03.util"))), "paramètres");
        }
    }
}

TEST_F(EcritureBase, SaveAsDeletesTheTargetsFilesFirstWhenAskedAndAFailedWriteKeepsTheTarget)
{
    const QString cible = Chemin(QStringLiteral("cible.profils"));
    const QString parametres = Chemin(QStringLiteral("cible/UTILISATEURS/01_00000002_03.util"));
    Ecrire(cible, "ancienne cible");
    Ecrire(parametres, "anciens paramètres");
    Ref<IErreur> erreur;
    {
        // The write breaks after 10 bytes while a target already exists. The old target must keep
        // its content and its parameters file, and no temporary file may stay behind.
        TPanneDisque panne({.OctetsAvantEchec = 10});
        Base->CopierSous(cible, false, erreur);
    }
    ASSERT_TRUE(erreur);
    EXPECT_EQ(Contenu(cible), "ancienne cible");
    EXPECT_TRUE(QFile::exists(parametres));
    EXPECT_FALSE(Fichiers().join(' ').contains(QStringLiteral(".tmp"))) << Fichiers().join(' ').toStdString();

    // erreur still holds the failure of the first call, so the check that follows also shows that
    // CopierSous clears it. With true, the target's old parameters file goes as well, though the
    // copy brings none to replace it.
    Base->CopierSous(cible, true, erreur);
    ASSERT_FALSE(erreur) << Messages(erreur.get()).join('|').toStdString();
    EXPECT_FALSE(QFile::exists(parametres));
    auto copie = Relire(cible, erreur);
    ASSERT_FALSE(erreur) << Messages(erreur.get()).join('|').toStdString();
    EXPECT_EQ(ParIdent((*copie)->Groupes()), ParIdent(Base->Groupes()));
}

TEST_F(EcritureBase, ClosingUnloadsTheBaseEmptiesItsTablesAndForgetsItsName)
{
    Evenements.Abonner(Base);
    // SetUp builds the base without loading it, so the loaded state is entered by hand. Closing
    // then has a state to leave, which the evt_ChargementBaseChange event tells.
    Base->EntrerEtat(EtatNetBase_Chargee);
    Base->Fermer(true, 0, 0, 0, nullptr);
    using E = TypeEvenementNetBase;
    EXPECT_EQ(Evenements.Liste,
              (std::vector{E::evt_AvantFermetureBase, E::evt_ChargementBaseChange, E::evt_NomBaseChange}));
    EXPECT_FALSE(Base->EstChargee());
    EXPECT_EQ(Base->Groupes()->NombreArticles(), 0u);
    EXPECT_TRUE(Base->GetNomFichier().isEmpty());
}

TEST_F(EcritureBase, TheBaseFileGoesIntoAStreamReopenedWhenAsked)
{
    const QByteArray image = Contenu(Nom);
    // Closes the file but keeps the base's name, which is what lets EcrireDansFlux open it again
    // when its second argument is true.
    Base->FermerFichier();
    EXPECT_FALSE(Base->FichierOuvert());
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Base->EcrireDansFlux(formateur.get(), true);
    EXPECT_TRUE(Base->FichierOuvert());
    // The file's bytes start after the first four of the stream, so these are skipped before
    // comparing.
    EXPECT_EQ(flux.Octets().mid(4), image);

    QFile::remove(Nom);
    // Removing the file is not enough: a descriptor still open would go on reading it. Once
    // closed, the reopening finds nothing and throws.
    Base->FermerFichier();
    EXPECT_THROW(Base->EcrireDansFlux(formateur.get(), true), EExceptionEcritureFichier);
}

TEST_F(EcritureBase, TheBusyFlagDetectsReentranceAndItsEndFlushesTheCommands)
{
    EXPECT_TRUE(Base->DebutAcces());
    // A refused entry takes no hold on the base: the single FinAcces below is enough to free it
    // after two calls to DebutAcces.
    EXPECT_FALSE(Base->DebutAcces());
    Ajouter(QStringLiteral("Parents"));
    Base->EnregistrerCommandes();
    // The commands stay pending while the base is busy, and FinAcces is what flushes them.
    // Checking both sides shows that the flush comes from there and not from EnregistrerCommandes.
    EXPECT_TRUE(Base->GetFichier()->GetCommandesEnAttente());
    Base->FinAcces();
    EXPECT_FALSE(Base->GetFichier()->GetCommandesEnAttente());
    EXPECT_FALSE(Base->EstOccupee());
    EXPECT_TRUE(Base->DebutAcces());
    Base->FinAcces();
}

TEST_F(EcritureBase, AFailedFlushAtTheEndOfAUseClosesTheBaseAndAsksTheServerToStop)
{
    Base->EntrerEtat(EtatNetBase_Chargee);
    ASSERT_TRUE(Base->DebutAcces());
    Ajouter(QStringLiteral("Parents"));
    Base->EnregistrerCommandes();
    Evenements.Abonner(Base);
    {
        TPanneDisque panne({.EchecSynchronisation = true});
        // A try block rather than EXPECT_THROW, because the result carried by the exception is
        // examined. ADD_FAILURE catches the case where FinAcces returns normally.
        try {
            Base->FinAcces();
            ADD_FAILURE() << "the flush did not fail";
        } catch (const EExceptionArretServeurNecessaire& e) {
            ASSERT_TRUE(e.Resultat());
            EXPECT_EQ(e.Resultat()->GetMessage(), QStringLiteral("Erreur écriture fichier : Flush"));
            // The base has lost its name by the end of the closing, as checked below, so the error
            // must carry the name itself. Nom is the fixture's own copy and is not affected.
            EXPECT_TRUE(Messages(e.Resultat().get()).join('|').contains(Nom));
        }
    }
    EXPECT_FALSE(Base->EstChargee());
    EXPECT_FALSE(Base->EstOccupee());
    EXPECT_TRUE(Base->GetNomFichier().isEmpty());
    EXPECT_EQ(Base->Groupes()->NombreArticles(), 0u);
    // Fatal on purpose: front() on an empty vector is undefined.
    ASSERT_FALSE(Evenements.Liste.empty());
    EXPECT_EQ(Evenements.Liste.front(), TypeEvenementNetBase::evt_AvantFermetureBase);
}

TEST_F(EcritureBase, TheInterfacesOfTheBaseAnswerForIt)
{
    Ref<IBaseDeDonnees> donnees = Supports<IBaseDeDonnees>(static_cast<TObjetInterfacable*>(Base));
    ASSERT_TRUE(donnees);
    EXPECT_FALSE(donnees->EstTemporaire());
    EXPECT_FALSE(donnees->EstClient());
    Ref<IInfosNetBase> infos = InfosNetBase(Base);
    ASSERT_TRUE(infos);
    // The sequence sets the flag from both states and sets true twice, which a toggle would fail.
    // The second flag must stay false throughout, so the two do not share storage.
    for (bool valeur : {false, true, true, false}) {
        infos->SetDrapeauEntete0(valeur);
        EXPECT_EQ(infos->GetDrapeauEntete0(), valeur);
        EXPECT_FALSE(infos->GetDrapeauEntete1());
    }
    TPaireBasesEssai temporaire(Instanciateur, true);
    EXPECT_TRUE(Supports<IBaseDeDonnees>(static_cast<TObjetInterfacable*>(temporaire.Base.get()))->EstTemporaire());
}

} // namespace orv

namespace orv {

TEST_F(EcritureBase, TheUsersParametersFollowASaveAndTheirFailureIsToldWithoutFailingIt)
{
    // Declared before the base that receives its pointer, and so destroyed after it.
    TObjetPossede<TBaseXiEssai> baseXi(Creer<TBaseXiEssai>());
    TObjetPossede<TBaseAvecParametresEssai> base(
        Creer<TBaseAvecParametresEssai>(0u, nullptr, Instanciateur.get(), 0u, baseXi.get()));
    base->SetVersion(base->GetVersionApplication(), true);
    ASSERT_TRUE(base->SetNomFichier(Chemin(QStringLiteral("perso")), false));
    Ref<IErreur> erreur;
    base->GetFichier()->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
    ASSERT_FALSE(erreur);
    QString parametres;
    // The numbers 1, 2 and 3 choose the user's file. The saves and the closing below pass the same
    // three, otherwise the test would watch another file.
    base->GetNomFichierParametresUtilisateur(1, 2, parametres, 3);

    // The fifth argument decides here: with 0 no parameters file appears, although the base says
    // it has user parameters. With 1 the next save writes it.
    base->Enregistrer(1, 2, 3, erreur, 0, nullptr);
    EXPECT_FALSE(erreur);
    EXPECT_FALSE(QFile::exists(parametres));
    base->Enregistrer(1, 2, 3, erreur, 1, nullptr);
    EXPECT_FALSE(erreur);
    const QByteArray premiers = Contenu(parametres);
    EXPECT_FALSE(premiers.isEmpty());

    Evenements.Abonner(base.get());
    // A new text, so that the file would differ from the first one if the failed write had reached
    // it.
    base->Parametre = QStringLiteral("second");
    base->EchecEcriture = true;
    TypeGroupeEssai groupe{0, QStringLiteral("Profs")};
    base->Groupes()->CreerArticle(groupe);
    base->Enregistrer(1, 2, 3, erreur, 2, nullptr);
    ASSERT_TRUE(erreur);
    const QString attendu =
        QStringLiteral("Les paramètres utilisateurs n'ont pas pu être écrits dans %1").arg(parametres);
    EXPECT_TRUE(Messages(erreur.get()).join('|').contains(attendu)) << Messages(erreur.get()).join('|').toStdString();
    EXPECT_EQ(Contenu(parametres), premiers);
    // The base file is complete, new group included, and the events are those of a successful
    // save: the parameters' failure shows only in erreur.
    EXPECT_EQ(Contenu(base->GetNomFichier()), OctetsEcrits(base.get()));
    using E = TypeEvenementNetBase;
    EXPECT_EQ(Evenements.Liste,
              (std::vector{E::evt_DebutEnregistrer, E::evt_ReussiteEcritureBase, E::evt_FinEnregistrer}));

    // The failure is still armed here, so closing must neither throw nor touch the parameters
    // file.
    EXPECT_NO_THROW(base->Fermer(true, 1, 2, 3, nullptr));
    EXPECT_TRUE(base->GetNomFichier().isEmpty());
    EXPECT_EQ(Contenu(parametres), premiers);
    base.reset();
}

} // namespace orv

namespace orv {

namespace {
// The data item names of a base file held in a memory stream, in file order.
QStringList NomsDonnees(const QByteArray& AOctets)
{
    TObjetPossede<TFichierReseau> fichier(
        Creer<TFichierReseau>(new TMemoryStream(AOctets), TBinaryFormatter::Classe(), true));
    fichier->SetEncodage(TEncoding::UTF8());
    TObjetPossede<TNetDatabaseFormatter> lecteur(dynamic_cast<TNetDatabaseFormatter*>(
        TNetFormatter::CreerSurFormateur(TNetDatabaseFormatter::Classe(), fichier.get()).release()));
    // Only the file's skeleton is built, with no base loaded. Elements of another kind than
    // GES_NetDonnee are left out of the names.
    std::unique_ptr<TSqueletteNetFichier> squelette = lecteur->ConstruireSquelette();
    QStringList noms;
    for (int i = 0; i < squelette->GetNombreElements({}); ++i)
        if (squelette->GetElement(i).GetGenre() == TypeGenreElementSquelette::GES_NetDonnee)
            noms << squelette->GetElement(i).GetNom();
    return noms;
}
} // namespace

TEST_F(EcritureBase, TheBaseFileGoesIntoAStreamWithoutTheNamedTablesOrWholeWhenItCannotBeMapped)
{
    const QByteArray image = Contenu(Nom);
    const QStringList toutes = NomsDonnees(image);
    // Without this table in the file, the comparison below would hold even if nothing had been
    // left out.
    ASSERT_TRUE(toutes.contains(QStringLiteral("UTILISATEURS")));

    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    // "ABSENTE" names no table of the file and must be ignored without an error. The other items
    // must keep their order, since the lists are compared in sequence.
    Base->EcrireDansFluxSansTables({QStringLiteral("UTILISATEURS"), QStringLiteral("ABSENTE")}, formateur.get());
    QStringList attendues = toutes;
    attendues.removeAll(QStringLiteral("UTILISATEURS"));
    EXPECT_EQ(NomsDonnees(flux.Octets().mid(4)), attendues);

    // A data item cut short cannot be mapped: the whole file goes, once.
    ASSERT_TRUE(QFile::resize(Nom, image.size() - 3));
    // Closed after the cut, so that the next write to a stream opens the shortened file afresh.
    Base->FermerFichier();
    TMemoryStream fluxEntier;
    TObjetPossede<TBinaryFormatter> entier(Creer<TBinaryFormatter>(TEncoding::UTF8(), &fluxEntier, false));
    Base->EcrireDansFluxSansTables({QStringLiteral("UTILISATEURS")}, entier.get());
    // Compared with the file as it is now, three bytes shorter than image. A partial copy written
    // before falling back to the whole file would show as extra bytes.
    EXPECT_EQ(fluxEntier.Octets().mid(4), Contenu(Nom));
}

} // namespace orv
