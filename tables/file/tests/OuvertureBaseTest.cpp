// Opening an existing base file and creating a new one: identification, the open modes through
// the lock-result handler (with another program holding the file), the backup asked for, the
// conversion and the steps after the read, and a creation over an existing file.

#include "tables/file/tests/NetBaseEssai.h"

#include "platform/stream/FileStream.h"
#include "serialisation/InvocateurMultiple.h"
#include "serialisation/OptionsVerification.h"
#include "tables/file/NetException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {

namespace {

// A file that cannot be opened yields an empty array, the same answer as an empty file, so callers
// can compare the content before and after without first checking that the file exists.
QByteArray ContenuOuvertureBase(const QString& AChemin)
{
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins the result's own message and those of its sub-results with '|', the main one first. A null
// result gives an empty string, so the helper can be called on an error that was not set.
QString MessagesOuvertureBase(IResultat* AResultat)
{
    QStringList messages;
    if (AResultat) {
        messages.push_back(AResultat->GetMessage());
        for (const Ref<IResultat>& r : AResultat->GetTousSousResultats())
            messages.push_back(r->GetMessage());
    }
    return messages.join(u'|');
}

// The switch has no default, so a compiler can warn when an enumerator is added without a name
// here. The empty string after it is reached only by a value outside the listed ones.
QString NomMode(TypeModeOuvertureFichier AMode)
{
    switch (AMode) {
    case TypeModeOuvertureFichier::GOF_Aucun: return QStringLiteral("Aucun");
    case TypeModeOuvertureFichier::GOF_LectureSeule: return QStringLiteral("LectureSeule");
    case TypeModeOuvertureFichier::GOF_LectureEcriture: return QStringLiteral("LectureEcriture");
    case TypeModeOuvertureFichier::GOF_LectureEcritureExclusive: return QStringLiteral("LectureEcritureExclusive");
    case TypeModeOuvertureFichier::GOF_LectureSeuleExclusive: return QStringLiteral("LectureSeuleExclusive");
    }
    return QString();
}

// Notes what it is told; raises, as the user base's handler does, after a last failed mode when
// asked to.
class TGestionVerrouillageEssai : public TObjetInterfacable, public IGestionResultatVerrouillageFichier
{
    ORV_INTERFACES(TObjetInterfacable, IGestionResultatVerrouillageFichier)
public:
    TGestionVerrouillageEssai() : TObjetInterfacable(true) {}
    // One line per call, in call order. The tests compare the whole list, so the wording built in
    // the two methods below is part of what they expect, and a missing or extra call shows as
    // well.
    QStringList Journal;
    // Left false, the handler only records the failure and returns, even when no mode remains.
    bool LeverApresDernier = false;
    void EchecOuverture(TNetBase*, TypeModeOuvertureFichier AMode, IFichierNetBase* AFichier,
                        TypeModeOuvertureFichier AModeSuivant) override
    {
        Journal.push_back(QStringLiteral("échec %1, puis %2").arg(NomMode(AMode), NomMode(AModeSuivant)));
        // GOF_Aucun as the next mode means that the list of modes is exhausted. Raising earlier
        // would stop the opening before the remaining modes had been tried.
        if (LeverApresDernier && AModeSuivant == TypeModeOuvertureFichier::GOF_Aucun) {
            // Only the last part of the path goes into the message, so the expected text does not
            // depend on the temporary directory.
            const QString nom = QFileInfo(AFichier->GetNomFichier()).fileName();
            throw EExceptionVerrouillageFichier(
                ResultatErreur(QStringLiteral("Le fichier %1 est en cours d'utilisation.").arg(nom)));
        }
    }
    void OuvertureObtenue(TNetBase*, TypeModeOuvertureFichier AMode) override
    {
        Journal.push_back(QStringLiteral("obtenu %1").arg(NomMode(AMode)));
    }
};

// Records each file name for which a backup is proposed and gives the answer preset in Recuperer.
// An empty Demandes therefore proves that the question was not asked.
class TRecuperationEssai : public TObjetInterfacable, public IDemandeRecuperationBackup
{
    ORV_INTERFACES(TObjetInterfacable, IDemandeRecuperationBackup)
public:
    TRecuperationEssai() : TObjetInterfacable(true) {}
    QStringList Demandes;
    bool Recuperer = false;
    bool RecupererBackup(const QString& ANomFichier, QString& ATexte) override
    {
        Demandes.push_back(ANomFichier);
        // Set whatever the answer is. When the answer is yes, the test finds this same text again
        // as NomFichierBackup of the exception that ends the opening.
        ATexte = QStringLiteral("base.bak");
        return Recuperer;
    }
};

// Keeps the ACorrectif flag of each call and corrects nothing. Since AErreur is cleared, an
// opening that goes through this object gets no error from it.
class TPatcheurEssaiOuvertureBase : public TObjetInterfacable, public IListePatcheursNetBase
{
    ORV_INTERFACES(TObjetInterfacable, IListePatcheursNetBase)
public:
    TPatcheurEssaiOuvertureBase() : TObjetInterfacable(true) {}
    std::vector<bool> Correctifs;
    void Corriger(const TypeVersion&, bool ACorrectif, Ref<IErreur>& AErreur) override
    {
        Correctifs.push_back(ACorrectif);
        AErreur = nullptr;
    }
};

// Of the application's version, but with the database's own file check, which accepts no file.
class TNetBaseSansAcceptation : public TNetBaseEssai
{
    ORV_CLASSE(TNetBaseSansAcceptation, TNetBaseEssai)
public:
    using TNetBaseEssai::TNetBaseEssai;
    int32_t VerifierVersionFichier(IListeNetFormatterClass* AListe, int32_t ACode, Ref<IErreur>& AErreur,
                                   uint8_t AGenre, const TypeVersion& AVersion, TClass AClasse) override
    {
        // The qualified call goes past the override of TNetBaseEssai straight to the base class.
        // Without the qualification the method would call itself endlessly.
        return TNetBase::VerifierVersionFichier(AListe, ACode, AErreur, AGenre, AVersion, AClasse);
    }
};

// Refuses every write.
class TControleRefusEssai : public TObjetInterfacable, public IControleurPreEcriture
{
    ORV_INTERFACES(TObjetInterfacable, IControleurPreEcriture)
public:
    TControleRefusEssai() : TObjetInterfacable(true) {}
    void Controler(TNetBase*) override
    {
        // The method returns nothing, so the exception is its only way to refuse. It reaches the
        // caller of Creer, where the creation test expects this very type.
        throw EExceptionControlePreEcriture(ResultatErreur(QStringLiteral("refusée")));
    }
};

// Plays a Shift key held down. It is a free function because the state is supplied to TNetBase as
// a plain function pointer, which could not carry a captured object.
bool ToucheEnfoncee()
{
    return true;
}

struct OuvertureBase : ::testing::Test
{
    TEvenementsEssai Evenements;
    // Deleted with its content when the fixture goes, which is after the databases local to the
    // test body have been destroyed.
    QTemporaryDir Dossier;
    // Shared by the databases a test builds on it, so a setting such as Verificateur affects all
    // of them until it is reset. Tests that need an independent database create their own
    // instance.
    Ref<TInstanciateurBaseEssai> Instanciateur = CreerRef<TInstanciateurBaseEssai>();

    QString Chemin(const QString& ANom) const { return Dossier.filePath(ANom); }
    static void Ajouter(TNetBaseEssai* ABase, const QString& ANom)
    {
        // The first field is left at 0. Tests that need the idents read them back through ParIdent
        // instead of choosing them here.
        TypeGroupeEssai groupe{0, ANom};
        ABase->Groupes()->CreerArticle(groupe);
    }
    // A base of the given version made at ANom with those groups, then let go; answers its
    // groups by ident.
    std::map<uint32_t, TypeGroupeEssai> Fabriquer(const QString& ANom, const QStringList& AGroupes,
                                                  const TypeVersion& AVersion = TypeVersion({1, 2, 0, 0},
                                                                                            QStringLiteral("ESSAI")))
    {
        // Local on purpose: the pair is destroyed at the return, so the caller can open the file
        // without this database still holding it.
        TPaireBasesEssai paire(Instanciateur);
        // Must come before Creer, so that the file is written as one of the requested version; the
        // refusal of a later version relies on it.
        paire->VersionApplication = AVersion;
        Ref<IErreur> erreur;
        paire->Creer(ANom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
        // EXPECT and not ASSERT, because the ASSERT macros of GoogleTest return without a value
        // and cannot be used in a function that returns a map.
        EXPECT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
        for (const QString& groupe : AGroupes)
            Ajouter(paire.Base.get(), groupe);
        paire->Enregistrer(0, 0, 0, erreur, 0, nullptr);
        EXPECT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
        return ParIdent(paire->Groupes());
    }
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // show. The listing is sorted by name, which makes two of them directly comparable.
    QStringList Fichiers() const { return QDir(Dossier.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

// Follows one base through its whole life: creation, closing, reopening by the same object,
// change, save, and a last reading by a second object. The identifier and the groups must come
// through each step unchanged.
TEST_F(OuvertureBase, ACreatedBaseOpensChangesSavesAndOpensAgainChanged)
{
    TPaireBasesEssai paire(Instanciateur);
    // Subscribed before the creation, otherwise the write events counted below would be missed.
    Evenements.Abonner(paire.Base.get());
    Ref<IErreur> erreur;
    paire->Creer(Chemin(QStringLiteral("base")), {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
    const QString nom = Chemin(QStringLiteral("base.profils"));
    // The name was given as "base" and comes back as "base.profils": the creation completes the
    // extension, and the later openings must use the completed name.
    EXPECT_EQ(paire->GetNomFichier(), nom);
    EXPECT_TRUE(paire->EstChargee());
    EXPECT_FALSE(paire->ContientEtat(EtatNetBase_Creation));
    // A single creation reports two successful writes, so code that listens to this event must
    // expect it more than once.
    EXPECT_EQ(Evenements.Nombre(TypeEvenementNetBase::evt_ReussiteEcritureBase), 2);
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("base.profils")});
    const QString identifiant = paire->GetIdentifiant();
    EXPECT_FALSE(identifiant.isEmpty());

    paire->Fermer(false, 0, 0, 0, nullptr);
    paire->Ouvrir(nom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
    EXPECT_TRUE(paire->EstChargee());
    // The list of modes passed to Ouvrir was empty; reading and writing is what is obtained in
    // that case.
    EXPECT_EQ(paire->GetModeObtenu(), TypeModeOuvertureFichier::GOF_LectureEcriture);
    EXPECT_EQ(paire->GetIdentifiant(), identifiant);
    Ajouter(paire.Base.get(), QStringLiteral("Profs"));
    Ajouter(paire.Base.get(), QStringLiteral("Élèves"));
    paire->Enregistrer(0, 0, 0, erreur, 0, nullptr);
    ASSERT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
    // Taken before Fermer, which empties the groups, as the count of 0 below shows. Taken later,
    // the expected map would be empty and the comparison would prove nothing.
    const auto attendus = ParIdent(paire->Groupes());
    paire->Fermer(false, 0, 0, 0, nullptr);
    EXPECT_EQ(paire->Groupes()->NombreArticles(), 0u);

    paire->Ouvrir(nom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
    EXPECT_EQ(ParIdent(paire->Groupes()), attendus);
    // The file is let go here, so that the second object, built on its own factory, works from
    // what is on disk.
    paire->FermerFichier();

    TPaireBasesEssai autre(CreerRef<TInstanciateurBaseEssai>());
    autre->Ouvrir(nom, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
    EXPECT_EQ(ParIdent(autre->Groupes()), attendus);
    EXPECT_EQ(autre->GetIdentifiant(), identifiant);
}

TEST_F(OuvertureBase, AFileThatCannotBeIdentifiedIsRefusedBeforeAnyModeIsTried)
{
    // Written as version 1.3, whereas the databases opened in the loop keep their default version
    // and must see the file as later than themselves.
    Fabriquer(Chemin(QStringLiteral("ulterieure.profils")), {QStringLiteral("Profs")},
              TypeVersion({1, 3, 0, 0}, QStringLiteral("ESSAI")));
    Fabriquer(Chemin(QStringLiteral("bonne.profils")), {QStringLiteral("Profs")});
    QFile invalide(Chemin(QStringLiteral("invalide.profils")));
    ASSERT_TRUE(invalide.open(QIODevice::WriteOnly));
    invalide.write("ceci n'est pas une base");
    // QFile buffers what is written. Without this close the text might not be on disk when the
    // database reads the file, since the object lives until the end of the test.
    invalide.close();
    struct Cas
    {
        const char* Nom;
        // Selects TNetBaseSansAcceptation. The last case thus refuses a well-formed file purely
        // because of the class that opens it.
        bool BaseSimple;
        const char* Message;
    };
    const Cas cas[] = {
        {"absente.profils", false, "Le fichier n'existe pas !"},
        {"invalide.profils", false, "Fichier invalide"},
        {"ulterieure.profils", false, "Lecture de base ultérieure impossible"},
        // A database that does not say which files it accepts accepts none.
        {"bonne.profils", true, "Fichier invalide"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString nom = Chemin(QString::fromUtf8(c.Nom));
        // Empty for the absent file, and compared again after the attempt to show that a refusal
        // does not alter the file.
        const QByteArray avant = ContenuOuvertureBase(nom);
        // Declared before the database that receives its pointer. Locals are destroyed in reverse
        // order, so it outlives that database.
        TObjetPossede<TBaseXiEssai> baseXi(Creer<TBaseXiEssai>());
        TNetBase* nouvelle = c.BaseSimple
                                 ? Creer<TNetBaseSansAcceptation>(0u, nullptr, Instanciateur.get(), 0u, baseXi.get())
                                 : Creer<TNetBaseEssai>(0u, nullptr, Instanciateur.get(), 0u, baseXi.get());
        TObjetPossede<TNetBase> base(nouvelle);
        Ref<TGestionVerrouillageEssai> gestion = CreerRef<TGestionVerrouillageEssai>();
        Ref<IErreur> erreur;
        try {
            base->Ouvrir(nom, {}, erreur, nullptr, gestion.get(), 0, 0, 0, nullptr);
            // Reached only if no exception came. The try block is used instead of EXPECT_THROW
            // because the message of the exception has to be examined too.
            ADD_FAILURE() << "opened";
        } catch (const EExceptionNet& e) {
            EXPECT_EQ(e.Resultat()->GetMessage().toStdString(), c.Message);
        }
        // The handler hears of each failed and each obtained mode, so an empty journal shows that
        // the refusal came before the first attempt to open.
        EXPECT_TRUE(gestion->Journal.isEmpty());
        EXPECT_FALSE(base->EstChargee());
        EXPECT_FALSE(base->FichierOuvert());
        EXPECT_EQ(ContenuOuvertureBase(nom), avant);
    }
}

// The other program: the test binary run again on this test alone, holding the base named by
// the environment open for writing until its input ends.
TEST(OuvertureAutreProgramme, DISABLED_TientLaBaseOuverte)
{
    const char* nom = std::getenv("ORV_ESSAI_BASE_TENUE");
    // The DISABLED_ prefix keeps this test out of ordinary runs. If disabled tests are requested
    // by hand, the variable is missing and the test skips instead of waiting on its input.
    if (nom == nullptr) {
        GTEST_SKIP() << "run by OuvertureBase.ABaseHeldByAnotherProgramOpensReadOnlyThroughTheHandler";
    }
    TPaireBasesEssai paire(CreerRef<TInstanciateurBaseEssai>());
    Ref<IErreur> erreur;
    paire->Ouvrir(QString::fromUtf8(nom), {TypeModeOuvertureFichier::GOF_LectureEcriture}, erreur, nullptr, nullptr, 0,
                  0, 0, nullptr);
    ASSERT_FALSE(erreur);
    ASSERT_EQ(paire->GetModeObtenu(), TypeModeOuvertureFichier::GOF_LectureEcriture);
    // The flush of std::endl matters: output to a pipe is buffered, and the parent waits for this
    // text before it goes on. Without the flush both processes would wait for each other.
    std::cout << "BASE TENUE" << std::endl;
    // The lines read are ignored; getline fails once the parent closes its end of the pipe. Only
    // then is the pair destroyed and the base let go.
    for (std::string ligne; std::getline(std::cin, ligne);) {
    }
}

namespace {

// The test binary started again on the holding test; it says when it holds the base.
class TProgrammeDetenteur
{
public:
    // Creates two pipes, forks, and runs the same binary in the child with the pipes as its
    // standard input and output. If a pipe cannot be created, FPid stays at -1 and the other
    // methods answer false at once.
    explicit TProgrammeDetenteur(const QString& ABase)
    {
        // Named from the child's side: it reads from entree[0] and writes to sortie[1], while the
        // parent keeps the opposite ends.
        int entree[2], sortie[2];
        // With O_CLOEXEC the child's original descriptors vanish at execv, while the copies dup2
        // puts on 0 and 1 stay open. Otherwise the child would keep the writing end of its own
        // input and never see it end.
        if (::pipe2(entree, O_CLOEXEC) != 0 || ::pipe2(sortie, O_CLOEXEC) != 0)
            return;
        // The link is resolved and both strings are prepared before the fork, which leaves little
        // to do in the child between fork and execv.
        const QByteArray programme = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().toLocal8Bit();
        const QByteArray base = ABase.toLocal8Bit();
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(entree[0], 0);
            ::dup2(sortie[1], 1);
            ::setenv("ORV_ESSAI_BASE_TENUE", base.constData(), 1);
            // The filter names the suite of the holding test and must follow it if it is renamed.
            // The second option is needed because that test is disabled. The list ends with a null
            // pointer, as execv requires.
            const char* arguments[] = {programme.constData(), "--gtest_filter=OuvertureAutreProgramme.*",
                                       "--gtest_also_run_disabled_tests", nullptr};
            ::execv(programme.constData(), const_cast<char* const*>(arguments));
            ::_exit(127);
        }
        ::close(entree[0]);
        ::close(sortie[1]);
        // The two child ends have just been closed in the parent. Had the parent kept sortie[1],
        // its reads would never report the end of the output after the child has finished.
        FEntree = entree[1];
        FSortie = sortie[0];
    }
    // Ends the child even when a failed ASSERT leaves the test early. After an explicit Terminer
    // it does nothing, as FPid is then -1.
    ~TProgrammeDetenteur() { Terminer(); }
    // A copy would close the same descriptors and wait for the same process a second time.
    TProgrammeDetenteur(const TProgrammeDetenteur&) = delete;
    TProgrammeDetenteur& operator=(const TProgrammeDetenteur&) = delete;

    // Whether it said it holds the base (false when it ended first).
    bool AttendreBaseTenue()
    {
        // The text is accumulated because GoogleTest prints its own lines first and a read may cut
        // the marker in two: "BASE T" followed by "ENUE" is still found.
        QByteArray lu;
        char tampon[512];
        while (FPid > 0) {
            const ssize_t n = ::read(FSortie, tampon, sizeof tampon);
            // Zero means that the child closed its output, normally by ending; a negative value is
            // a read error. In both cases the base cannot be counted on as held.
            if (n <= 0)
                return false;
            lu.append(tampon, n);
            if (lu.contains("BASE TENUE"))
                return true;
        }
        return false;
    }
    // Ends its input and waits for it: true when it ended well.
    bool Terminer()
    {
        // Also the answer to a second call, so the true result can be obtained only once.
        if (FPid <= 0)
            return false;
        ::close(FEntree);
        // What remains of the output is read up to its end before waiting. A child blocked on a
        // full pipe would never exit, and waitpid would never return.
        char tampon[512];
        while (::read(FSortie, tampon, sizeof tampon) > 0) {
        }
        ::close(FSortie);
        int statut = 0;
        ::waitpid(FPid, &statut, 0);
        FPid = -1;
        // A GoogleTest program normally exits with a code other than 0 when a test fails, so the
        // assertions made in the child count in the parent's test through this answer.
        return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    }

private:
    // -1 stands for no child to wait for: not started, fork failed, or already ended.
    pid_t FPid = -1;
    int FEntree = -1;
    int FSortie = -1;
};

} // namespace

// Three openings are tried while the other process keeps the base open for writing: with a
// fallback mode, with a handler that raises, and with no handler at all.
TEST_F(OuvertureBase, ABaseHeldByAnotherProgramOpensReadOnlyThroughTheHandler)
{
    const QString nom = Chemin(QStringLiteral("base.profils"));
    const auto groupes = Fabriquer(nom, {QStringLiteral("Profs"), QStringLiteral("Élèves")});
    TProgrammeDetenteur autre(nom);
    // Going on before the child has the file would be a race, in which the first opening below
    // could obtain the writing mode.
    ASSERT_TRUE(autre.AttendreBaseTenue());

    TPaireBasesEssai paire(Instanciateur);
    Ref<TGestionVerrouillageEssai> gestion = CreerRef<TGestionVerrouillageEssai>();
    Ref<TRecuperationEssai> recuperation = CreerRef<TRecuperationEssai>();
    Ref<IErreur> erreur;
    paire->Ouvrir(nom, {TypeModeOuvertureFichier::GOF_LectureEcriture, TypeModeOuvertureFichier::GOF_LectureSeule},
                  erreur, recuperation.get(), gestion.get(), 0, 0, 0, nullptr);
    ASSERT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
    // The modes are tried in the order of the list. The first failure announces the mode that
    // follows, and the success is reported once.
    EXPECT_EQ(gestion->Journal, (QStringList{QStringLiteral("échec LectureEcriture, puis LectureSeule"),
                                             QStringLiteral("obtenu LectureSeule")}));
    // Writing was requested but only reading was obtained, so no backup is proposed.
    EXPECT_TRUE(recuperation->Demandes.isEmpty());
    EXPECT_EQ(paire->GetModeObtenu(), TypeModeOuvertureFichier::GOF_LectureSeule);
    EXPECT_TRUE(paire->EstChargee());
    EXPECT_EQ(ParIdent(paire->Groupes()), groupes);

    // Writing only: the handler gives the opening up after the last mode; the base stays closed.
    TPaireBasesEssai refusee(CreerRef<TInstanciateurBaseEssai>());
    Ref<TGestionVerrouillageEssai> stricte = CreerRef<TGestionVerrouillageEssai>();
    stricte->LeverApresDernier = true;
    try {
        refusee->Ouvrir(nom, {TypeModeOuvertureFichier::GOF_LectureEcriture}, erreur, recuperation.get(), stricte.get(),
                        0, 0, 0, nullptr);
        ADD_FAILURE() << "opened for writing";
    } catch (const EExceptionVerrouillageFichier& e) {
        EXPECT_EQ(e.Resultat()->GetMessage(), QStringLiteral("Le fichier base.profils est en cours d'utilisation."));
    }
    // With a single mode in the list nothing follows it, so the handler receives GOF_Aucun at its
    // first call and raises.
    EXPECT_EQ(stricte->Journal, QStringList{QStringLiteral("échec LectureEcriture, puis Aucun")});
    EXPECT_FALSE(refusee->EstChargee());
    EXPECT_TRUE(refusee->GetNomFichier().isEmpty());
    EXPECT_TRUE(recuperation->Demandes.isEmpty());

    // A handler that never gives up: the opening goes on without the file, and its read fails.
    TPaireBasesEssai sansFichier(CreerRef<TInstanciateurBaseEssai>());
    try {
        // Null is passed for the handler. The failure then appears as an abandoned read whose
        // messages mention the missing lock, not as a locking exception.
        sansFichier->Ouvrir(nom, {TypeModeOuvertureFichier::GOF_LectureEcriture}, erreur, nullptr, nullptr, 0, 0, 0,
                            nullptr);
        ADD_FAILURE() << "opened for writing";
    } catch (const EExceptionAbandonLecture& e) {
        const QString messages = MessagesOuvertureBase(e.Resultat().get());
        EXPECT_TRUE(messages.contains(QStringLiteral("non verrouillé"))) << messages.toStdString();
    }
    EXPECT_FALSE(sansFichier->EstChargee());
    // Kept for the end, because the child must hold the base during all three openings. It also
    // checks that the child's own assertions passed.
    EXPECT_TRUE(autre.Terminer());
}

TEST_F(OuvertureBase, ABackupIsOfferedOnlyToAnOpeningForWritingAndChoosingItClosesTheBase)
{
    const QString nom = Chemin(QStringLiteral("base.profils"));
    Fabriquer(nom, {QStringLiteral("Profs")});
    struct Cas
    {
        TypeModeOuvertureFichier Mode;
        bool Recuperer;
        // Whether the question is expected at all. In the two read-only cases Recuperer is true
        // but Demande is false: the object would say yes, yet it is not asked and the base opens
        // normally.
        bool Demande;
    };
    const Cas cas[] = {{TypeModeOuvertureFichier::GOF_LectureEcriture, true, true},
                       {TypeModeOuvertureFichier::GOF_LectureEcriture, false, true},
                       {TypeModeOuvertureFichier::GOF_LectureSeule, true, false},
                       {TypeModeOuvertureFichier::GOF_LectureSeuleExclusive, true, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(NomMode(c.Mode).toStdString() + (c.Recuperer ? " recover" : ""));
        TPaireBasesEssai paire(CreerRef<TInstanciateurBaseEssai>());
        Ref<TRecuperationEssai> recuperation = CreerRef<TRecuperationEssai>();
        recuperation->Recuperer = c.Recuperer;
        Ref<IErreur> erreur;
        // Only a question that is both asked and answered yes interrupts the opening; the three
        // other cases must end with a loaded base.
        if (c.Recuperer && c.Demande) {
            try {
                paire->Ouvrir(nom, {c.Mode}, erreur, recuperation.get(), nullptr, 0, 0, 0, nullptr);
                ADD_FAILURE() << "opened";
            } catch (const EExceptionAbandonPourRecuperationBackup& e) {
                EXPECT_EQ(e.NomFichierBackup(), QStringLiteral("base.bak"));
            }
            EXPECT_FALSE(paire->EstChargee());
            EXPECT_FALSE(paire->FichierOuvert());
            EXPECT_TRUE(paire->GetNomFichier().isEmpty());
        } else {
            paire->Ouvrir(nom, {c.Mode}, erreur, recuperation.get(), nullptr, 0, 0, 0, nullptr);
            EXPECT_TRUE(paire->EstChargee());
        }
        // Checks the argument as well as the number of calls: the full path of the base, exactly
        // once, or nothing.
        EXPECT_EQ(recuperation->Demandes, c.Demande ? QStringList{nom} : QStringList());
    }
}

TEST_F(OuvertureBase, TheVerificationAfterTheReadListsTheIdentsOfBrokenReferences)
{
    const QString nom = Chemin(QStringLiteral("base.profils"));
    const auto groupes =
        Fabriquer(nom, {QStringLiteral("Profs"), QStringLiteral("?orphelin"), QStringLiteral("?perdu")});
    QStringList idents;
    // The map is walked in ascending order of ident, which gives the order the message must have.
    // With broken idents 2 and 3, for instance, the text would end with "2 3".
    for (const auto& [ident, groupe] : groupes)
        if (groupe.Nom.startsWith(u'?'))
            idents << QString::number(ident);
    TPaireBasesEssai paire(Instanciateur);
    TBaseXi* baseXi = paire.BaseXi.get();
    // Installed after Fabriquer, which uses the same factory, so that the verification concerns
    // only the opening. The lambda keeps a raw pointer belonging to the pair.
    Instanciateur->Verificateur = [baseXi]() -> TObject* { return Creer<TVerificateurReferencesEssai>(baseXi); };
    Ref<IErreur> erreur;
    paire->Ouvrir(nom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    // The factory belongs to the fixture and outlives the pair, so the lambda must not stay there
    // with a pointer to an object that is gone.
    Instanciateur->Verificateur = nullptr;
    // Broken references are reported through the error argument and not by an exception: the base
    // is loaded, and the caller has to look at the error as well.
    EXPECT_TRUE(paire->EstChargee());
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Erreur lecture base"));
    EXPECT_TRUE(
        MessagesOuvertureBase(erreur.get()).endsWith(QStringLiteral("Références cassées : ") + idents.join(u' ')))
        << MessagesOuvertureBase(erreur.get()).toStdString();
}

TEST_F(OuvertureBase, ShiftForcesAConversionOnlyWhereTheBaseAllowsIt)
{
    const QString nom = Chemin(QStringLiteral("base.profils"));
    Fabriquer(nom, {QStringLiteral("Profs")});
    struct Cas
    {
        bool Autorisee;
        bool (*Touche)();
        bool Correctif;
    };
    // The correction is expected only when the base allows it and the key is down. The second case
    // passes no key function; the third has the key down but lacks the permission.
    const Cas cas[] = {{true, &ToucheEnfoncee, true}, {true, nullptr, false}, {false, &ToucheEnfoncee, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Correctif);
        Ref<TPatcheurEssaiOuvertureBase> patcheur = CreerRef<TPatcheurEssaiOuvertureBase>();
        // A new factory and a new recorder for each case, so that the list of flags covers a
        // single opening.
        Ref<TInstanciateurBaseEssai> instanciateur = CreerRef<TInstanciateurBaseEssai>();
        instanciateur->Patcheurs = {Ref<IListePatcheursNetBase>(patcheur.get())};
        TPaireBasesEssai paire(instanciateur);
        paire->SetConversionForceeAutorisee(c.Autorisee);
        // This state belongs to the class and not to the object. It is put back to null right
        // after the opening, so that later tests do not inherit a pressed key.
        TNetBase::SetEtatToucheMajuscule(c.Touche);
        Ref<IErreur> erreur;
        paire->Ouvrir(nom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        TNetBase::SetEtatToucheMajuscule(nullptr);
        EXPECT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
        // A list of one element: Corriger is called exactly once even when nothing is forced, and
        // only its flag differs.
        EXPECT_EQ(patcheur->Correctifs, std::vector<bool>{c.Correctif});
        // The forced state lasts no longer than the opening, including in the case where it was
        // applied.
        EXPECT_FALSE(paire->ContientEtat(EtatNetBase_ConversionForcee));
    }
}

namespace {

// Agrees once, after having the file rewritten without its commands.
class TRelectureEssai : public TObjetInterfacable, public IGestionRelectureConversion
{
    ORV_INTERFACES(TObjetInterfacable, IGestionRelectureConversion)
public:
    TRelectureEssai() : TObjetInterfacable(true) {}
    QStringList Appels;
    // To be set before the opening: calling an empty std::function throws std::bad_function_call.
    std::function<bool()> Reponse;
    bool Relire(const QString& ANomFichier, uint8_t AGenreBase, IProgression*,
                const TypeVersion& AVersionFichier) override
    {
        Appels << QStringLiteral("%1 %2 %3")
                      .arg(QFileInfo(ANomFichier).fileName())
                      .arg(AGenreBase)
                      .arg(TypeVersion(AVersionFichier, 2).EnChaine(QStringLiteral(".")));
        return Reponse();
    }
};

} // namespace

TEST_F(OuvertureBase, ACommandStoppedConversionIsReadAgainOnlyWhenTheHandlerAgrees)
{
    const QString nom = Chemin(QStringLiteral("base.profils"));
    TPaireBasesEssai ecrivain(Instanciateur);
    Ref<IErreur> erreur;
    ecrivain->Creer(nom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_FALSE(erreur);
    Ajouter(ecrivain.Base.get(), QStringLiteral("Profs"));
    // Saves the added group as commands and not by a full write of the base; those commands are
    // what stops the conversion below. The writer stays open during both passes.
    ecrivain->EnregistrerCommandes();

    const TypeVersion nouvelle({1, 3, 0, 0}, QStringLiteral("ESSAI"));
    // The refusal has to come first. The accepting pass rewrites the file without its commands,
    // after which nothing would stop the conversion and the handler would not be called.
    for (bool accepter : {false, true}) {
        SCOPED_TRACE(accepter);
        TPaireBasesEssai lectrice(CreerRef<TInstanciateurBaseEssai>());
        lectrice->VersionApplication = nouvelle;
        Ref<TRelectureEssai> relecture = CreerRef<TRelectureEssai>();
        // Captures by reference, which is sound because it is called during the opening, within
        // the same pass of the loop.
        relecture->Reponse = [&] {
            if (!accepter)
                return false;
            // The commands go with a full write of the base that holds them.
            Ref<IErreur> ecriture;
            ecrivain->Enregistrer(0, 0, 0, ecriture, 0, nullptr);
            // Agreeing after a failed write would have the reader go back to a file that still
            // holds its commands.
            return !ecriture;
        };
        lectrice->SetGestionRelectureConversion(relecture.get());
        const TypeModesOuvertureFichier lecture{TypeModeOuvertureFichier::GOF_LectureSeule};
        if (!accepter) {
            EXPECT_THROW(lectrice->Ouvrir(nom, lecture, erreur, nullptr, nullptr, 0, 0, 0, nullptr),
                         EExceptionAbandonLecture);
            EXPECT_FALSE(lectrice->EstChargee());
            EXPECT_FALSE(lectrice->FichierOuvert());
        } else {
            lectrice->Ouvrir(nom, lecture, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
            EXPECT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
            EXPECT_TRUE(lectrice->EstChargee());
            EXPECT_EQ(lectrice->GetVersion(), nouvelle);
            EXPECT_EQ(ParIdent(lectrice->Groupes()), ParIdent(ecrivain->Groupes()));
        }
        // One call in both passes: after an agreement the second reading succeeds without asking
        // again. The version received is that of the file, not the 1.3 of the reader.
        EXPECT_EQ(relecture->Appels, QStringList{QStringLiteral("base.profils 5 1.2")});
    }
}

TEST_F(OuvertureBase, ACreationOverAnExistingFileKeepsItUntilTheNewBaseIsWhole)
{
    const QString nom = Chemin(QStringLiteral("base.profils"));
    Fabriquer(nom, {QStringLiteral("Profs"), QStringLiteral("Élèves")});
    const QByteArray ancienne = ContenuOuvertureBase(nom);
    const QStringList avant = Fichiers();
    TPaireBasesEssai paire(Instanciateur);
    Ref<IErreur> erreur;
    // The disk failure is simulated from the first byte, then after 10 and 60 bytes, so that the
    // creation is interrupted at different points of the write.
    for (int64_t octets : {int64_t(0), int64_t(10), int64_t(60)}) {
        SCOPED_TRACE(octets);
        // The failure lasts as long as this object, so each pass starts with its own budget and
        // the final creation is not affected.
        TPanneDisque panne({.OctetsAvantEchec = octets});
        // The same object is used for each attempt: a failed creation must leave it closed,
        // without a name, and able to create again, as it does at the end of the test.
        EXPECT_THROW(paire->Creer(nom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr), EExceptionEcritureFichier);
        EXPECT_EQ(ContenuOuvertureBase(nom), ancienne);
        EXPECT_EQ(Fichiers(), avant);
        EXPECT_FALSE(paire->EstChargee());
        EXPECT_FALSE(paire->FichierOuvert());
        EXPECT_TRUE(paire->GetNomFichier().isEmpty());
    }
    // Nothing under the name yet: a failed creation leaves nothing behind, whether the disk
    // failed or a check refused the write.
    const QString neuve = Chemin(QStringLiteral("neuve.profils"));
    {
        TPanneDisque panne({.OctetsAvantEchec = 10});
        EXPECT_THROW(paire->Creer(neuve, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr), EExceptionEcritureFichier);
    }
    EXPECT_EQ(Fichiers(), avant);
    {
        Ref<TControleRefusEssai> refus = CreerRef<TControleRefusEssai>();
        TPaireBasesEssai refusee(CreerRef<TInstanciateurBaseEssai>());
        refusee->AjouterControleurPreEcriture(refus.get());
        // Covers both targets, the free name and the existing file: the first must not appear and
        // the second must keep its content.
        for (const QString& cible : {neuve, nom}) {
            EXPECT_THROW(refusee->Creer(cible, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr),
                         EExceptionControlePreEcriture);
        }
        EXPECT_FALSE(refusee->FichierOuvert());
    }
    EXPECT_EQ(Fichiers(), avant);
    EXPECT_EQ(ContenuOuvertureBase(nom), ancienne);

    paire->Creer(nom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
    ASSERT_FALSE(erreur) << MessagesOuvertureBase(erreur.get()).toStdString();
    // The new base starts empty; the two groups of the replaced file are not carried over.
    EXPECT_EQ(paire->Groupes()->NombreArticles(), 0u);
    EXPECT_NE(ContenuOuvertureBase(nom), ancienne);
    // The listing is the same as before the first attempt: the new base took the place of the old
    // one under its name, with no working file or copy left beside it.
    EXPECT_EQ(Fichiers(), avant);
}

} // namespace orv
