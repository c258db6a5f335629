/*
 * Tests how a base lives in its file, on two levels: the file object alone (naming, opening,
 * copying, emptying, exporting), then a base that SetUp has written and holds open for reading and
 * writing. Data reaches the disk by two paths: Ecrire replaces the file whole, while
 * EnregistrerCommandes appends the sections queued in Commandes. Relire then loads the result into
 * a second base, whose groups are compared with those in memory. Failures come from a TPanneDisque
 * that acts while it is in scope, or from a file-size limit in a child process, which
 * TAutreProgramme also uses to play a rival writer or reader.
 */
#include "tables/file/tests/NetBaseEssai.h"

#include "foundation/KXFile.h"
#include "platform/text/MessageSysteme.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/NetException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so a test
// that must tell the two apart also checks that the file exists.
QByteArray ContenuFichierNetBase(const QString& AChemin)
{
    QFile fichier(AChemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// The four bytes keep the machine's own order: on a little-endian one, Entier(7) is 07 00 00 00,
// the prefix expected of the formatter further down.
QByteArray Entier(int32_t AValeur)
{
    return QByteArray(reinterpret_cast<const char*>(&AValeur), 4);
}

// The prefix counts UTF-8 bytes, not characters: "CMD" gives 3 and then three letters, 7 bytes in
// all, while a lone "É" would be announced as 2.
QByteArray Chaine(const QString& ATexte)
{
    const QByteArray utf8 = ATexte.toUtf8();
    return Entier(int32_t(utf8.size())) + utf8;
}

// WriteOnly truncates, so nothing of an earlier content is left, and the QFile closes on return,
// which makes the bytes visible to the next open. A failed ASSERT returns from this helper alone:
// the test is marked as failed but its caller goes on.
void EcrireFichierNetBase(const QString& AChemin, const QByteArray& AOctets)
{
    QFile fichier(AChemin);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(AOctets);
}

// The members depend on one another in declaration order: Paire is built from Instanciateur, and
// Fichier is taken from Paire.
struct FichierNetBase : ::testing::Test
{
    // Declared first and so destroyed last: the folder is removed after the base and the file it
    // may still hold open.
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseEssai> Instanciateur = CreerRef<TInstanciateurBaseEssai>();
    TPaireBasesEssai Paire{Instanciateur};
    Ref<IFichierNetBase> Fichier = Paire->GetFichier();

    QString Chemin(const QString& ANom) const { return Dossier.filePath(ANom); }
};

} // namespace

TEST_F(FichierNetBase, TheNameAlwaysEndsWithTheFilesExtension)
{
    // Starts with an error in place, so that the check below proves a successful call clears it
    // rather than leaving it as it was.
    Ref<IErreur> erreur = CreerRef<TErreur>(QStringLiteral("avant"));
    Fichier->SetNomFichier(QString(), true, erreur);
    EXPECT_FALSE(erreur);
    EXPECT_TRUE(Fichier->GetNomFichier().isEmpty());
    // With false, the extension given is dropped for the file's own: base.txt becomes
    // base.profils.
    Fichier->SetNomFichier(Chemin(QStringLiteral("base.txt")), false, erreur);
    EXPECT_EQ(Fichier->GetNomFichier(), Chemin(QStringLiteral("base.profils")));
    // With true, the name decides: its .db becomes the file's extension as well.
    Fichier->SetNomFichier(Chemin(QStringLiteral("base.db")), true, erreur);
    EXPECT_EQ(Fichier->GetExtension(), QStringLiteral(".db"));
    EXPECT_EQ(Fichier->GetNomFichier(), Chemin(QStringLiteral("base.db")));
    // A name without an extension has none to impose, so the .db learned just before is kept and
    // added.
    Fichier->SetNomFichier(Chemin(QStringLiteral("autre")), true, erreur);
    EXPECT_EQ(Fichier->GetNomFichier(), Chemin(QStringLiteral("autre.db")));
    // A change of extension also rewrites the name already set, without another SetNomFichier.
    Fichier->SetExtension(QStringLiteral(".profils"));
    EXPECT_EQ(Fichier->GetNomFichier(), Chemin(QStringLiteral("autre.profils")));
}

TEST_F(FichierNetBase, CreatedOpenedClosedAndDeleted)
{
    Ref<IErreur> erreur;
    // The folder "sous" does not exist yet. Opening reports the missing file, whereas Creer below
    // has to succeed at the same path.
    Fichier->SetNomFichier(Chemin(QStringLiteral("sous/base")), false, erreur);
    Fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Le fichier %1 n'existe pas").arg(Fichier->GetNomFichier()));
    EXPECT_FALSE(Fichier->Existe());
    // Deleting a file that is not there counts as a success.
    EXPECT_TRUE(Fichier->Supprimer());

    Fichier->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
    ASSERT_FALSE(erreur);
    EXPECT_TRUE(Fichier->EstOuvert());
    // A string is stored as a four-byte length and its bytes: 4 + 3 gives the 7 expected here and
    // on the disk.
    Fichier->GetFichierReseau()->WriteString(QStringLiteral("abc"));
    EXPECT_EQ(Fichier->GetTaille(), 7);
    // The next check reads by path through a separate open, so what was written must first leave
    // the file object.
    Fichier->Flush();
    EXPECT_EQ(ContenuFichierNetBase(Fichier->GetNomFichier()).size(), 7);

    // Held for writing: another writer is refused, opening again does nothing.
    EXPECT_THROW(TFileStream(Fichier->GetNomFichier(), fmOpenReadWrite | fmShareDenyNone), EFOpenError);
    TFichierReseau* ouvert = Fichier->GetFichierReseau();
    // Another mode is asked for on purpose: the stream stays the same object, so the call neither
    // reopens the file nor lowers it to reading only.
    Fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, erreur);
    EXPECT_EQ(Fichier->GetFichierReseau(), ouvert);

    Fichier->Fermer();
    EXPECT_FALSE(Fichier->EstOuvert());
    // The size is still known once the file is closed, so it does not depend on an open stream.
    EXPECT_EQ(Fichier->GetTaille(), 7);
    // On a closed file the argument decides: false is refused by an exception, true opens it
    // again. Once the file is deleted, as at the end of this test, true is refused too.
    EXPECT_THROW(Fichier->Reouvrir(false), EExceptionEcritureFichier);
    Fichier->Reouvrir(true);
    EXPECT_TRUE(Fichier->EstOuvert());
    Fichier->Fermer();
    EXPECT_TRUE(Fichier->Supprimer());
    EXPECT_FALSE(Fichier->Existe());
    EXPECT_THROW(Fichier->Reouvrir(true), EExceptionEcritureFichier);
}

TEST_F(FichierNetBase, CopiesEmptyingsAndExports)
{
    Ref<IErreur> erreur;
    Fichier->SetNomFichier(Chemin(QStringLiteral("base")), false, erreur);
    const QString nom = Fichier->GetNomFichier();
    EcrireFichierNetBase(nom, "contenu");

    // From the disk, over an existing file; from the open file into a new one.
    EcrireFichierNetBase(Chemin(QStringLiteral("cible")), "ancien et plus long");
    // The old target has 19 bytes and the copy 7: a copy that wrote over it without cutting it
    // would leave 12 old bytes at the end.
    Fichier->CopierVers(Chemin(QStringLiteral("cible")), true, erreur);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(ContenuFichierNetBase(Chemin(QStringLiteral("cible"))), QByteArray("contenu"));
    // With false the content comes from the open stream. The file is still closed here, so there
    // is nothing to copy from and an error is returned; the same call succeeds once the file is
    // open.
    Fichier->CopierVers(Chemin(QStringLiteral("copie")), false, erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(),
              QStringLiteral("Impossible de copier le fichier %1 en %2").arg(nom, Chemin("copie")));
    Fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
    ASSERT_FALSE(erreur);
    Fichier->CopierVers(Chemin(QStringLiteral("copie")), false, erreur);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(ContenuFichierNetBase(Chemin(QStringLiteral("copie"))), QByteArray("contenu"));

    QString recu;
    // The callback gets the full name and a stream over the 7 bytes. It fills a local by
    // reference, which is checked just after the call, so it has to run before Exporter returns.
    EXPECT_TRUE(Fichier->Exporter([&](const QString& ANom, TStream* AFlux) {
        recu = ANom;
        EXPECT_EQ(AFlux->GetSize(), 7);
    }));
    EXPECT_EQ(recu, nom);

    // The whole file as a stream field, opened for the time of it when closed.
    Fichier->Fermer();
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Fichier->EcrireDansFormateur(formateur.get());
    // The length 11 is given because the literal holds null bytes, at the first of which a plain
    // conversion would stop: 4 bytes of length, then the 7 of the content.
    EXPECT_EQ(flux.Octets(), QByteArray("\x07\0\0\0contenu", 11));
    EXPECT_FALSE(Fichier->GetFichierReseau());
    // Unlike EcrireDansFormateur, Exporter does not open a closed file for itself: it answers
    // false.
    EXPECT_FALSE(Fichier->Exporter([](const QString&, TStream*) {}));

    Fichier->ViderFichier(Chemin(QStringLiteral("copie")), erreur);
    EXPECT_FALSE(erreur);
    // Emptying leaves a file of 0 bytes rather than deleting it. Existence is checked apart
    // because the reading helper returns the same empty array for a missing file.
    EXPECT_TRUE(TFile::Exists(Chemin(QStringLiteral("copie"))));
    EXPECT_TRUE(ContenuFichierNetBase(Chemin(QStringLiteral("copie"))).isEmpty());
    // Held by another open that keeps writers out, it cannot be emptied: the content stays.
    TFileStream tenu(Chemin(QStringLiteral("cible")), fmOpenRead | fmShareDenyWrite);
    Fichier->ViderFichier(Chemin(QStringLiteral("cible")), erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(ContenuFichierNetBase(Chemin(QStringLiteral("cible"))), QByteArray("contenu"));
}

TEST_F(FichierNetBase, ItemsAreWrittenInRegistrationOrderAndLeaveWhenDestroyed)
{
    // The list of items is read through the concrete class, so the test stops here if the
    // interface is backed by another one.
    auto* fichier = dynamic_cast<TFichierNetBase*>(Fichier.get());
    ASSERT_TRUE(fichier);
    // The version decides which items exist: 1.1 has two, and the return to 1.0 below leaves
    // GROUPES alone.
    Paire->SetVersion({1, 1}, false);
    ASSERT_EQ(fichier->Donnees().size(), 2u);
    EXPECT_EQ(fichier->Donnees()[0]->GetNom(), QStringLiteral("GROUPES"));
    // Registering an item already in the list changes nothing; a second entry would make the count
    // 3.
    Fichier->AjouterNetDonnee(fichier->Donnees()[0]);
    EXPECT_EQ(fichier->Donnees().size(), 2u);

    // Partial send reaches every item.
    Ref<INetEnvoiPartiel> envoi = Supports<INetEnvoiPartiel>(Fichier.get());
    envoi->SetEnvoiPartiel(true);
    EXPECT_TRUE(fichier->Donnees()[1]->GetEnvoiPartiel());
    envoi->SetEnvoiPartiel(false);
    EXPECT_FALSE(fichier->Donnees()[1]->GetEnvoiPartiel());

    // The item that 1.0 does not have must leave the file's list with the change of version, or
    // the list would keep a pointer to it.
    Paire->SetVersion({1, 0}, false);
    ASSERT_EQ(fichier->Donnees().size(), 1u);
    EXPECT_EQ(fichier->Donnees()[0], Paire->GetNetDonneeParNom(QStringLiteral("GROUPES")));
}

TEST_F(FichierNetBase, WithoutAWriteClassNothingIsWritten)
{
    // Cleared before the second pair is built. The fixture's own pair already exists, which is why
    // this test does not use it.
    Instanciateur->ListeFormatterClass = nullptr;
    TPaireBasesEssai sansClasse(Instanciateur);
    Ref<IFichierNetBase> fichier = sansClasse->GetFichier();
    Ref<IErreur> erreur;
    fichier->SetNomFichier(Chemin(QStringLiteral("base")), false, erreur);
    EcrireFichierNetBase(fichier->GetNomFichier(), "ancien");
    fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
    // The refusal comes back through erreur, not as an exception, and before the file is touched:
    // the old content is still there and the file still open.
    fichier->Ecrire(nullptr, nullptr, erreur);
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("TNetFichier.Ecrire : Aucune classe d'écriture trouvée"));
    EXPECT_EQ(ContenuFichierNetBase(fichier->GetNomFichier()), QByteArray("ancien"));
    EXPECT_TRUE(fichier->EstOuvert());
}

namespace {

// A data item whose write fails as a full disk would.
class TDonneeEnEchec : public TCustomNetDonnee
{
    ORV_CLASSE(TDonneeEnEchec, TCustomNetDonnee)
public:
    explicit TDonneeEnEchec(TNetBase* ABase) : TCustomNetDonnee(ABase, QStringLiteral("ECHEC")) {}
    void LireEntete(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }
    void LireDonnee(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }
    // The header succeeds and writes a string, so the failure in EcrireDonnee comes when part of
    // the output has already been produced.
    void EcrireEntete(IFormatter* AFormateur, Ref<IErreur>& AErreur) override
    {
        AErreur = nullptr;
        AFormateur->WriteString(QStringLiteral("début"));
    }
    // Throws instead of filling AErreur, so the caller has to carry the reason upwards: the test
    // expects "disque plein" among the sub-results of the write's own error.
    void EcrireDonnee(IFormatter*, Ref<IErreur>&) override
    {
        throw EExceptionEcritureFichier(ResultatErreur(QStringLiteral("disque plein")));
    }
};

// A base of the application's version, filled, written to its file in a folder of its own and
// kept open in read-write mode.
struct BaseSurDisque : ::testing::Test
{
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseEssai> Instanciateur = CreerRef<TInstanciateurBaseEssai>();
    TPaireBasesEssai Paire{Instanciateur};
    // A plain pointer into Paire, valid as long as the fixture is.
    TNetBaseEssai* Base = Paire.Base.get();
    QString Nom;

    void SetUp() override
    {
        // The order matters: the version is set before the group is added, and the file is named
        // and created before Ecrire, which writes to the file that is open.
        Base->SetVersion(Base->GetVersionApplication(), true);
        Base->NouvelIdentifiant();
        ASSERT_TRUE(Base->SetNomFichier(Dossier.filePath(QStringLiteral("base")), false));
        Nom = Base->GetNomFichier();
        Ref<IErreur> erreur;
        Base->GetFichier()->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
        ASSERT_FALSE(erreur);
        Ajouter(QStringLiteral("Profs"));
        // The addition has queued a command, but the full write below already carries the group.
        // With the queue emptied, the tests find in it their own commands alone.
        Base->Commandes.clear();
        // With a null formatter the base goes to its own open file;
        // ABaseReadFromAStreamIsPublished passes one to write to a stream instead.
        Base->Ecrire(nullptr, nullptr, erreur);
        ASSERT_FALSE(erreur);
    }
    // The article is created with ident 0 and the table returns the ident it gave, with which a
    // test can fetch and modify the article later.
    uint32_t Ajouter(const QString& ANom)
    {
        TypeGroupeEssai groupe{0, ANom};
        return Base->Groupes()->CreerArticle(groupe);
    }
    // The file read into a new base of the same instantiator, as an opening reads it.
    std::unique_ptr<TPaireBasesEssai> Relire(Ref<IErreur>& AErreur)
    {
        // On a failed open the base is returned unread with AErreur set. After a read, AErreur and
        // a loaded base can come together, as when a torn end is dropped, so callers check both; a
        // read that is given up throws instead.
        auto relue = std::make_unique<TPaireBasesEssai>(Instanciateur);
        (*relue)->SetNomFichier(Nom, false);
        (*relue)->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, AErreur);
        if (AErreur)
            return relue;
        Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
        (*relue)->LireEtSignaler(source.get(), nullptr, AErreur);
        return relue;
    }
    // Hidden files are not listed. The tests that look for leftovers of a failed write add
    // QDir::Hidden.
    QStringList Fichiers() const { return QDir(Dossier.path()).entryList(QDir::Files); }
};

// The file the base holds open.
ino_t InodeOuvert(TNetBase* ABase)
{
    // The inode is asked of the open handle, not of the path, because after a replacement the name
    // may lead to another file than the one held. 0 means that no inode could be had, for instance
    // when the stream is not on a handle.
    auto* disque = dynamic_cast<THandleStream*>(ABase->GetFichier()->GetFichierReseau()->GetFlux());
    struct stat etat
    {};
    if (disque == nullptr || ::fstat(disque->Handle(), &etat) != 0)
        return 0;
    return etat.st_ino;
}

// Flattens the sub-results into their messages, so that a test can look for a reason at whatever
// depth it was recorded. A null result gives an empty list.
QStringList TousMessages(IResultat* AResultat)
{
    QStringList messages;
    if (AResultat)
        for (const Ref<IResultat>& r : AResultat->GetTousSousResultats())
            messages.push_back(r->GetMessage());
    return messages;
}

// Another program, run in a child process: it says when it is ready, runs until it is told to
// stop, may send bytes back, and answers by its exit code (0: all went as it should).
class TAutreProgramme
{
public:
    // The child's ends of three pipes. Pret and Retour carry bytes to the parent; nothing is ever
    // written to Arret, whose closing by the parent is the signal.
    struct Canaux
    {
        int Pret;
        int Arret;
        int Retour;

        // The cast with the negation discards the result of write without a compiler warning; a
        // lost byte shows in the parent as a failed AttendrePret.
        void SignalerPret() const { (void)!::write(Pret, "p", 1); }
        bool ArretDemande() const
        {
            // The zero timeout makes this a mere look, so a loop can test it at each turn. When
            // the parent closes its end, poll reports the hang-up even though only POLLIN was
            // asked for, and the count is above 0.
            pollfd attente{Arret, POLLIN, 0};
            return ::poll(&attente, 1, 0) > 0;
        }
        void AttendreArret() const
        {
            char c = 0;
            // Blocks until read returns 0, which happens when the last writing end of the pipe is
            // closed.
            while (::read(Arret, &c, 1) > 0) {
            }
        }
        void Envoyer(const QByteArray& AOctets) const
        {
            // A pipe may take fewer bytes than asked, so the loop goes on from where the last
            // write stopped. It gives up on an error, and the parent then receives a shorter
            // content.
            for (qsizetype fait = 0; fait < AOctets.size();) {
                const ssize_t n = ::write(Retour, AOctets.constData() + fait, size_t(AOctets.size() - fait));
                if (n <= 0)
                    return;
                fait += n;
            }
        }
        // Lets go of every file inherited from the parent but the channels, so that the parent's
        // holds are not also this program's.
        void FermerLeReste() const
        {
            // Sorted so that the gaps between the kept descriptors can be closed in one pass. With
            // 5, 8 and 9 kept: 3 to 4 is closed, then 6 to 7, nothing between 8 and 9, and at last
            // everything from 10 up.
            std::vector<unsigned> gardes{unsigned(Pret), unsigned(Arret), unsigned(Retour)};
            std::sort(gardes.begin(), gardes.end());
            // Starts after 0, 1 and 2, so the child can still write its diagnostics to stderr.
            unsigned debut = 3;
            for (unsigned garde : gardes) {
                if (garde > debut)
                    ::close_range(debut, garde - 1, 0);
                debut = std::max(debut, garde + 1);
            }
            ::close_range(debut, ~0U, 0);
        }
    };

    explicit TAutreProgramme(const std::function<int(const Canaux&)>& AProgramme)
    {
        int pret[2], arret[2], retour[2];
        // If a pipe cannot be made, FPid stays -1: AttendrePret and Terminer then answer false and
        // the test fails without waiting for anyone.
        if (::pipe(pret) != 0 || ::pipe(arret) != 0 || ::pipe(retour) != 0)
            return;
        FPid = ::fork();
        // Each side closes the ends it does not use. The child must above all drop the writing end
        // of Arret: as long as it held one itself, its own read would never see the end.
        if (FPid == 0) {
            ::close(pret[0]);
            ::close(arret[1]);
            ::close(retour[0]);
            // The answer when the program lets an exception escape. The child leaves through
            // _exit, so the destructors of its copy of the fixture do not run and the temporary
            // folder stays in place for the parent.
            int code = 2;
            try {
                code = AProgramme(Canaux{pret[1], arret[0], retour[1]});
            } catch (...) {
            }
            ::_exit(code);
        }
        ::close(pret[1]);
        ::close(arret[0]);
        ::close(retour[1]);
        FPret = pret[0];
        FArret = arret[1];
        FRetour = retour[0];
    }
    ~TAutreProgramme() { Terminer(); }

    // Blocks until the child says it is ready. If it ends before that, its end of the pipe closes,
    // read returns 0 and the answer is false rather than an endless wait.
    bool AttendrePret()
    {
        char c = 0;
        return FPid > 0 && ::read(FPret, &c, 1) == 1;
    }
    // Tells it to stop and waits for its end: true when it ended with 0. ARetour receives what it
    // sent.
    bool Terminer(QByteArray* ARetour = nullptr)
    {
        // Makes a second call harmless: the destructor calls Terminer again after a test has
        // already done so, and FPid is -1 by then.
        if (FPid <= 0)
            return false;
        ::close(FArret);
        char tampon[4096];
        // Reads to the end before waiting for the child. A child with more to send than the pipe
        // holds stays blocked in write until someone reads, so waiting first could block both. The
        // bytes are read even when nobody wants them.
        for (ssize_t n; (n = ::read(FRetour, tampon, sizeof tampon)) > 0;)
            if (ARetour)
                ARetour->append(tampon, n);
        ::close(FRetour);
        ::close(FPret);
        int statut = 0;
        ::waitpid(FPid, &statut, 0);
        FPid = -1;
        // A child killed by a signal counts as a failure, like one that answers with a code other
        // than 0.
        return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    }

private:
    pid_t FPid = -1;
    int FPret = -1;
    int FArret = -1;
    int FRetour = -1;
};

// Opens the file with the same class as the base, so the same rules of sharing apply. A refusal
// comes as an exception, and the hold lasts as long as the returned object.
TObjetPossede<TFichierReseau> OuvrirBase(const QString& ANom, TypeModeOuvertureFichier AMode)
{
    return TObjetPossede<TFichierReseau>(
        Creer<TFichierReseau>(ANom, AMode, TBinaryFormatter::Classe(), false, false, false));
}

QByteArray ToutLire(TFichierReseau& AFichier)
{
    TMemoryStream copie;
    // A count of 0 copies the whole stream from its start, wherever its position is, so the same
    // open file can be read several times.
    copie.CopyFrom(*AFichier.GetFlux(), 0);
    return copie.Octets();
}

} // namespace

TEST_F(BaseSurDisque, AFullWriteReplacesTheFileWholeAndKeepsItHeld)
{
    EXPECT_EQ(ContenuFichierNetBase(Nom), OctetsEcrits(Base));
    // Noted before the write: a new inode afterwards shows that the file was replaced and not
    // rewritten in place.
    const ino_t avant = InodeOuvert(Base);
    Ajouter(QStringLiteral("Élèves"));
    Ref<IErreur> erreur;
    Base->Ecrire(nullptr, nullptr, erreur);
    ASSERT_FALSE(erreur);
    EXPECT_EQ(ContenuFichierNetBase(Nom), OctetsEcrits(Base));
    // The base is alone in its folder: the write leaves no working file beside it.
    EXPECT_EQ(Fichiers(), QStringList{"base.profils"});
    // The new content is open in the same mode: still held against other writers.
    EXPECT_TRUE(Base->GetFichier()->EstOuvert());
    // ...and the file held is the new one that took the name, not the old content.
    struct stat surDisque
    {};
    // The inode found by name is compared with the one held open. If they differed, the base would
    // be holding, and later appending to, a file that no longer has the name.
    ASSERT_EQ(::stat(QFile::encodeName(Nom).constData(), &surDisque), 0);
    EXPECT_EQ(InodeOuvert(Base), surDisque.st_ino);
    EXPECT_NE(InodeOuvert(Base), avant);
    EXPECT_THROW(TFileStream(Nom, fmOpenReadWrite | fmShareDenyNone), EFOpenError);
    EXPECT_EQ(Base->GetVersionEcrite(), Base->GetVersion());
    EXPECT_FALSE(Base->ContientEtat(EtatNetBase_Ecriture));

    auto relue = Relire(erreur);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
}

TEST_F(BaseSurDisque, AFailedWriteLeavesThePreviousBaseWhole)
{
    const QByteArray ancien = ContenuFichierNetBase(Nom);
    Ajouter(QStringLiteral("Élèves"));
    Ref<IErreur> erreur;

    // A file open for reading only is not written.
    Base->GetFichier()->Fermer();
    Base->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, erreur);
    // Refused by an exception, unlike the missing write class, which is reported through erreur.
    EXPECT_THROW(Base->Ecrire(nullptr, nullptr, erreur), EExceptionEcritureFichier);
    EXPECT_EQ(ContenuFichierNetBase(Nom), ancien);

    // An item that fails while the base is serialised: the file is not touched.
    Base->GetFichier()->Fermer();
    Base->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
    // Registers the failing item beside the ordinary ones, so the next Ecrire meets it while it
    // builds the content.
    Base->AjouterNetDonnee(Creer<TDonneeEnEchec>(Base));
    try {
        Base->Ecrire(nullptr, nullptr, erreur);
        ADD_FAILURE() << "a failed item was written";
    } catch (const EExceptionEcritureFichier& e) {
        // The error has two levels: the outer message says which operation failed, and the reason
        // given by the item is found among the sub-results.
        EXPECT_EQ(e.Resultat()->GetMessage(), QStringLiteral("Erreur écriture base"));
        EXPECT_TRUE(TousMessages(e.Resultat().get()).contains(QStringLiteral("disque plein")));
    }
    EXPECT_EQ(ContenuFichierNetBase(Nom), ancien);
    EXPECT_TRUE(Base->GetFichier()->EstOuvert());
}

TEST_F(BaseSurDisque, AnotherProgramNeverFindsTheBaseFreeWhileItIsRewritten)
{
    // It tries again and again to take the base for writing, as a second controller would.
    TAutreProgramme autre([&](const TAutreProgramme::Canaux& ACanaux) {
        // Without this the child would keep the parent's own open file, inherited through fork,
        // and its attempts would not be those of a separate program.
        ACanaux.FermerLeReste();
        int obtenus = 0;
        for (bool premier = true; !ACanaux.ArretDemande(); premier = false) {
            try {
                // The object returned is dropped at once, so a successful attempt would hold the
                // base for an instant only; the counter keeps the trace of it.
                OuvrirBase(Nom, TypeModeOuvertureFichier::GOF_LectureEcriture);
                ++obtenus;
            } catch (const Exception&) {
            }
            // Ready is said after the first attempt and not before, so the parent starts its
            // writes when the child is already trying.
            if (premier)
                ACanaux.SignalerPret();
        }
        return obtenus == 0 ? 0 : 1;
    });
    ASSERT_TRUE(autre.AttendrePret());
    int echecs = 0;
    // Each of the 300 turns is one full replacement, hence one occasion for the rival to find the
    // name free. The loop stops at the first failed write rather than repeat the same message.
    for (int i = 0; i < 300 && echecs == 0; ++i) {
        Ajouter(QStringLiteral("Groupe %1").arg(i));
        Base->Commandes.clear();
        Ref<IErreur> erreur;
        try {
            Base->Ecrire(nullptr, nullptr, erreur);
        } catch (const EExceptionEcritureFichier& e) {
            ADD_FAILURE() << "écriture " << i << " : " << TousMessages(e.Resultat().get()).join('|').toStdString();
            ++echecs;
        }
    }
    EXPECT_TRUE(autre.Terminer()) << "the other program got the base for writing";
    EXPECT_EQ(ContenuFichierNetBase(Nom), OctetsEcrits(Base));
    EXPECT_TRUE(Base->GetFichier()->EstOuvert());
}

TEST_F(BaseSurDisque, AReaderInAnotherProgramStopsNoWriteAndSeesThemOnItsNextOpen)
{
    const QByteArray avant = ContenuFichierNetBase(Nom);
    TAutreProgramme lecteur([&](const TAutreProgramme::Canaux& ACanaux) {
        ACanaux.FermerLeReste();
        auto tenu = OuvrirBase(Nom, TypeModeOuvertureFichier::GOF_LectureSeule);
        // The snapshot is taken before the child says it is ready, and the parent writes nothing
        // until then, so it must equal the content read before the fork.
        const QByteArray instantane = ToutLire(*tenu);
        ACanaux.SignalerPret();
        ACanaux.AttendreArret();
        // Its open still reads what it opened; a new open reads what was written since.
        if (instantane != avant || ToutLire(*tenu) != instantane)
            return 1;
        // Runs after AttendreArret, when the parent has finished its writes: this new open must
        // therefore give the final file.
        ACanaux.Envoyer(ToutLire(*OuvrirBase(Nom, TypeModeOuvertureFichier::GOF_LectureSeule)));
        return 0;
    });
    ASSERT_TRUE(lecteur.AttendrePret());
    Ref<IErreur> erreur;
    // Appends go into the file open at the time, which the first full write leaves to the
    // reader.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(testing::Message() << "tour " << i);
        Ajouter(QStringLiteral("Réécrit %1").arg(i));
        Base->Commandes.clear();
        // Each turn takes both paths, a replacement and then an append. The queue is emptied first
        // because the full write already carries the group just added.
        EXPECT_NO_THROW(Base->Ecrire(nullptr, nullptr, erreur));
        EXPECT_FALSE(erreur);
        Ajouter(QStringLiteral("Ajouté %1").arg(i));
        EXPECT_NO_THROW(Base->EnregistrerCommandes());
    }
    QByteArray vu;
    EXPECT_TRUE(lecteur.Terminer(&vu));
    EXPECT_EQ(vu, ContenuFichierNetBase(Nom));
    // Shows that the file did change: without it, a child that sent back the old content of an
    // unchanged file would pass.
    EXPECT_NE(vu, avant);

    auto relue = Relire(erreur);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
}

TEST_F(BaseSurDisque, AFullDiskIsReportedWithTheFileAndTheReasonAndLosesNothing)
{
    // The next image is far larger than the file on disk.
    for (int i = 0; i < 200; ++i)
        Ajouter(QStringLiteral("Groupe %1").arg(i));
    Base->Commandes.clear();
    // Read after the 200 additions, which are in memory alone: the file still holds the small base
    // written by SetUp.
    const QByteArray ancien = ContenuFichierNetBase(Nom);
    struct Cas
    {
        const char* Nom;
        std::function<void()> Ecrire;
    };
    const Cas cas[] = {
        {"écriture complète",
         [&] {
             Ref<IErreur> erreur;
             Base->Ecrire(nullptr, nullptr, erreur);
         }},
        {"ajout de commandes",
         [&] {
             Ajouter(QStringLiteral("Ajouté"));
             Base->EnregistrerCommandes();
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A file-size limit just past the file stands for a full disk.
        TAutreProgramme ecrivain([&](const TAutreProgramme::Canaux&) {
            // By default a write past the limit kills the process with this signal. Once it is
            // ignored, the write fails with EFBIG, the reason looked for in the messages below.
            std::signal(SIGXFSZ, SIG_IGN);
            // Eight bytes are too few even for the start of one command, whose marker takes 7 and
            // whose size takes 4, so the append is cut just like the full write.
            const rlim_t limite = rlim_t(ancien.size() + 8);
            const rlimit borne{limite, limite};
            // The limit, and the groups added by the case, stay in the child: the parent's base is
            // unchanged for the next case. Each step has its own exit code, to tell which one went
            // wrong. This child keeps its inherited descriptors, since it writes through the
            // base's open file.
            if (setrlimit(RLIMIT_FSIZE, &borne) != 0)
                return 3;
            try {
                c.Ecrire();
                return 4;
            } catch (const EExceptionEcritureFichier& e) {
                const QString messages = TousMessages(e.Resultat().get()).join('|');
                if (!messages.contains(Nom) || !messages.contains(SysErrorMessage(EFBIG))) {
                    fprintf(stderr, "messages : %s\n", qPrintable(messages));
                    return 5;
                }
            }
            // The base keeps its file, held as before.
            if (!Base->GetFichier()->EstOuvert() || Base->ContientEtat(EtatNetBase_Ecriture))
                return 6;
            try {
                // A new open for writing must be refused: after the failure the base still holds
                // its file against other writers.
                OuvrirBase(Nom, TypeModeOuvertureFichier::GOF_LectureEcriture);
                return 7;
            } catch (const Exception&) {
            }
            return 0;
        });
        EXPECT_TRUE(ecrivain.Terminer());
        EXPECT_EQ(ContenuFichierNetBase(Nom), ancien);
        // Hidden files are listed too, so a working file left by the failed write would be seen.
        EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"base.profils"});
    }
}

TEST_F(BaseSurDisque, CommandsAreAppendedReplayedAndDroppedByTheNextFullWrite)
{
    const QByteArray image = ContenuFichierNetBase(Nom);
    Ref<IErreur> erreur;
    const uint32_t eleves = Ajouter(QStringLiteral("Élèves"));
    TypeGroupeEssai groupe;
    // A change is made by fetching the article, altering it and storing it back under the same
    // ident; it queues a second command after the creation.
    Base->Groupes()->GetArticle(eleves, groupe);
    groupe.Nom = QStringLiteral("Étudiants");
    Base->Groupes()->ModifierArticle(eleves, groupe);
    ASSERT_EQ(Base->Commandes.size(), 2u);
    QByteArray sections;
    for (const TypeCommandeSerialisee& c : Base->Commandes)
        sections += QByteArray(reinterpret_cast<const char*>(c.Flux.data()), c.Flux.Length());
    // A command meant for the clients only is not written.
    TypeCommandeSerialisee clients = Base->Commandes[0];
    // The same bytes as the first command, but with broadcasting to clients as its one action. The
    // file must then hold the two sections computed above and not a third.
    clients.Actions = TypeActionsCommandeSerialisee{TypeActionCommandeSerialisee::ACS_DiffusionClient};
    Base->Commandes.push_back(clients);
    Base->EnregistrerCommandes();
    EXPECT_EQ(ContenuFichierNetBase(Nom), image + sections);
    // Appended is not yet pushed: the commands stay pending until a Flush succeeds.
    EXPECT_TRUE(Base->GetFichier()->GetCommandesEnAttente());
    Base->GetFichier()->Flush();
    EXPECT_FALSE(Base->GetFichier()->GetCommandesEnAttente());

    auto relue = Relire(erreur);
    EXPECT_FALSE(erreur) << TousMessages(erreur.get()).join('|').toStdString();
    EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
    relue.reset();

    Base->Ecrire(nullptr, nullptr, erreur);
    // The full write takes the commands into the image: the file is again exactly the serialised
    // base, with no section after it.
    EXPECT_EQ(ContenuFichierNetBase(Nom), OctetsEcrits(Base));
    EXPECT_LT(ContenuFichierNetBase(Nom).size(), (image + sections).size() + 10);

    Base->GetFichier()->Fermer();
    EXPECT_THROW(Base->EnregistrerCommandes(), EExceptionEcritureFichier);
}

namespace {

// The exact bytes an append of the queue should add, in queue order. Take them before
// EnregistrerCommandes: the tests count on a successful append to empty the queue, and on a failed
// one to keep it.
QByteArray Sections(const std::vector<TypeCommandeSerialisee>& ACommandes)
{
    QByteArray sections;
    for (const TypeCommandeSerialisee& c : ACommandes)
        sections += QByteArray(reinterpret_cast<const char*>(c.Flux.data()), c.Flux.Length());
    return sections;
}

} // namespace

TEST_F(BaseSurDisque, AFailedAppendIsCutBackAndTheNextAppendAndAReadWork)
{
    struct Cas
    {
        const char* Nom;
        // Bytes of the append that reach the file; -1: all but the last.
        int64_t Octets;
        // The cut-back fails too: the torn bytes stay until the next append.
        bool CoupeEchoue;
    };
    // The cuts fall in each part of a section: bytes 0 to 6 are the marker, 7 to 10 the size, and
    // the command follows. So 5 cuts the marker, 7 ends just after it, 9 leaves half the size and
    // 20 stops nine bytes into the command.
    const Cas cas[] = {
        {"rien écrit", 0, false},
        {"marqueur coupé", 5, false},
        {"marqueur entier", 7, false},
        {"taille coupée", 9, false},
        {"commande coupée", 20, false},
        {"tout sauf le dernier octet", -1, false},
        {"coupe impossible, marqueur coupé", 5, true},
        {"coupe impossible, commande coupée", 20, true},
        {"coupe impossible, tout sauf le dernier octet", -1, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ref<IErreur> erreur;
        // Each case starts from a fresh image, without the sections appended by the case before.
        Base->Ecrire(nullptr, nullptr, erreur);
        ASSERT_FALSE(erreur);
        const QByteArray avant = ContenuFichierNetBase(Nom);
        const auto groupesAvant = ParIdent(Base->Groupes());
        Ajouter(QStringLiteral("Élèves %1").arg(c.Nom));
        const QByteArray lot = Sections(Base->Commandes);
        // For -1 the cut is one byte short of the batch, so the command lacks only its end. The
        // assertion that follows makes sure that the disk fails before the batch is complete.
        const int64_t octets = c.Octets < 0 ? lot.size() - 1 : c.Octets;
        ASSERT_LT(octets, lot.size());
        try {
            // Acts until the end of the try block, so the reads and the second append below meet a
            // working disk again.
            TPanneDisque panne({.OctetsAvantEchec = octets, .EchecTaille = c.CoupeEchoue, .Code = ENOSPC});
            Base->EnregistrerCommandes();
            ADD_FAILURE() << "the append did not fail";
        } catch (const EExceptionEcritureFichier& e) {
            const QString messages = TousMessages(e.Resultat().get()).join('|');
            EXPECT_TRUE(messages.contains(Nom) && messages.contains(SysErrorMessage(ENOSPC))) << messages.toStdString();
        }
        EXPECT_TRUE(Base->GetFichier()->GetCommandesEnAttente());
        // When the cut-back works the file is byte for byte what it was; when it fails too, the
        // bytes that got through stay at the end.
        EXPECT_EQ(ContenuFichierNetBase(Nom), c.CoupeEchoue ? avant + lot.left(octets) : avant);
        {
            // A read finds the base as it was before the change, at most with a torn tail dropped.
            auto relue = Relire(erreur);
            EXPECT_TRUE((*relue)->EstChargee());
            EXPECT_EQ(ParIdent((*relue)->Groupes()), groupesAvant);
            // An error is expected only where torn bytes remain. It reports the dropped end and
            // does not stop the base from loading.
            EXPECT_EQ(bool(erreur), c.CoupeEchoue && octets > 0) << TousMessages(erreur.get()).join('|').toStdString();
        }

        // The change is appended again with the next one, in place of any torn bytes.
        Ajouter(QStringLiteral("Profs %1").arg(c.Nom));
        // The failed change is still queued, so this batch holds both commands. It must start
        // where the good content ended: written after the torn bytes, it would be out of reach of
        // a read.
        const QByteArray lots = Sections(Base->Commandes);
        EXPECT_NO_THROW(Base->EnregistrerCommandes());
        EXPECT_NO_THROW(Base->GetFichier()->Flush());
        EXPECT_EQ(ContenuFichierNetBase(Nom), avant + lots);
        auto relue = Relire(erreur);
        EXPECT_FALSE(erreur) << TousMessages(erreur.get()).join('|').toStdString();
        EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
    }
}

namespace {

// What the disk was asked, in order: "w<position>:<size>:<first byte>" for a write, "sync" for
// a push to the disk.
struct TJournalDisque
{
    QStringList Operations;
    // The observer writes to this journal through a captured pointer, so the journal must outlive
    // the TPanneDisque built from the result; the tests declare it outside the block. No failure
    // is set: the disk is watched, not broken.
    TypePanneDisque Panne()
    {
        TypePanneDisque panne;
        panne.Observateur = [this](const TypeOperationDisque& AOperation) {
            if (AOperation.Genre == TypeOperationDisque::TypeGenre::Synchronisation)
                Operations.push_back(QStringLiteral("sync"));
            else
                Operations.push_back(QStringLiteral("w%1:%2:%3")
                                         .arg(AOperation.Position)
                                         .arg(AOperation.Octets.size())
                                         .arg(uint8_t(AOperation.Octets.front())));
        };
        return panne;
    }
};

} // namespace

// A commit of several sections is on the disk with its first byte spoiled before that byte is
// put right: a power loss between the two writes leaves a torn end, never the first sections
// alone. A commit of one section pays nothing more than its own push.
TEST_F(BaseSurDisque, ACommitOfSeveralSectionsIsOnTheDiskSpoiledBeforeItsFirstByteIsPutRight)
{
    // One section, then two and three: the plain path and the one with the spoiled first byte.
    for (const int nombre : {1, 2, 3}) {
        SCOPED_TRACE(nombre);
        const int64_t fin = Contenu(Nom).size();
        for (int i = 0; i < nombre; ++i)
            Ajouter(QStringLiteral("Groupe %1 de %2").arg(i).arg(nombre));
        const QByteArray lot = Sections(Base->Commandes);
        // The first byte of the marker's length, 3 for "CMD". Spoiled by inversion it is 252, so a
        // read does not take what follows for a command.
        const uint8_t premier = uint8_t(lot.front());
        TJournalDisque journal;
        {
            TPanneDisque panne(journal.Panne());
            Base->EnregistrerCommandes();
            Base->GetFichier()->Flush();
        }
        // The third place is left open and filled below with either value of the first byte. For
        // two sections the journal must read: the whole batch with 252 first, a sync, one byte 3
        // at the same position, a sync.
        const QString ecriture = QStringLiteral("w%1:%2:%3").arg(fin).arg(lot.size());
        if (nombre == 1) {
            EXPECT_EQ(journal.Operations, (QStringList{ecriture.arg(premier), "sync"}));
        } else {
            EXPECT_EQ(journal.Operations, (QStringList{ecriture.arg(uint8_t(~premier)), "sync",
                                                       QStringLiteral("w%1:1:%2").arg(fin).arg(premier), "sync"}));
        }
        EXPECT_EQ(Contenu(Nom).mid(fin), lot);
    }

    // The spoiled commit cannot be pushed: nothing of it is left, and the reason is told.
    const QByteArray avant = Contenu(Nom);
    Ajouter(QStringLiteral("Élèves"));
    Ajouter(QStringLiteral("Profs 2"));
    TypePanneDisque refus;
    // With two sections queued, the append makes its own push before it puts the first byte right,
    // so the failure is thrown by EnregistrerCommandes and no Flush is needed to see it.
    refus.EchecSynchronisation = true;
    try {
        TPanneDisque panne(refus);
        Base->EnregistrerCommandes();
        ADD_FAILURE() << "the append did not fail";
    } catch (const EExceptionEcritureFichier& e) {
        const QString messages = TousMessages(e.Resultat().get()).join('|');
        EXPECT_TRUE(messages.contains(Nom) && messages.contains(SysErrorMessage(EIO))) << messages.toStdString();
    }
    EXPECT_EQ(Contenu(Nom), avant);
}

TEST_F(BaseSurDisque, AFailedFlushOfAnAppendIsReportedAndLeavesTheBaseConsistent)
{
    const QByteArray image = ContenuFichierNetBase(Nom);
    Ajouter(QStringLiteral("Élèves"));
    const QByteArray lot = Sections(Base->Commandes);
    Base->EnregistrerCommandes();
    {
        TPanneDisque panne({.EchecSynchronisation = true});
        try {
            Base->GetFichier()->Flush();
            ADD_FAILURE() << "the flush did not fail";
        } catch (const EExceptionEcritureFichierPhysique& e) {
            // The reason is in the message of the error itself here, not among its sub-results as
            // for a failed append.
            const QString messages = e.Resultat()->GetMessage();
            EXPECT_TRUE(messages.contains(Nom) && messages.contains(SysErrorMessage(EIO))) << messages.toStdString();
        }
    }
    // Not known to be on the disk: still pending. The file holds what the memory holds, whole.
    EXPECT_TRUE(Base->GetFichier()->GetCommandesEnAttente());
    EXPECT_TRUE(Base->GetFichier()->EstOuvert());
    EXPECT_EQ(ContenuFichierNetBase(Nom), image + lot);
    Ref<IErreur> erreur;
    {
        auto relue = Relire(erreur);
        EXPECT_FALSE(erreur) << TousMessages(erreur.get()).join('|').toStdString();
        EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
    }

    // The next append and flush go through and clear it.
    Ajouter(QStringLiteral("Profs2"));
    // Holds the new command alone: the first one left the queue when it was appended, although its
    // push failed, so it is not written a second time.
    const QByteArray suivant = Sections(Base->Commandes);
    Base->EnregistrerCommandes();
    EXPECT_NO_THROW(Base->GetFichier()->Flush());
    EXPECT_FALSE(Base->GetFichier()->GetCommandesEnAttente());
    EXPECT_EQ(ContenuFichierNetBase(Nom), image + lot + suivant);
    auto relue = Relire(erreur);
    EXPECT_FALSE(erreur) << TousMessages(erreur.get()).join('|').toStdString();
    EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
}

// An append goes where the file ends whatever happened to the file since the last one: an
// end kept from before a full write, a reopening or a cut-back append would leave a hole in the
// file or write over its last commands.
TEST_F(BaseSurDisque, AnAppendGoesWhereTheFileEndsWhateverCameBeforeIt)
{
    // Avant runs with one command queued and leaves the file in the state from which the next
    // append must find the end.
    struct Cas
    {
        const char* Nom;
        std::function<void()> Avant;
    };
    const Cas cas[] = {
        {"un ajout", [this] { Base->EnregistrerCommandes(); }},
        {"un ajout dont la poussée échoue",
         [this] {
             Base->EnregistrerCommandes();
             TPanneDisque panne({.EchecSynchronisation = true});
             EXPECT_THROW(Base->GetFichier()->Flush(), EExceptionEcritureFichierPhysique);
         }},
        {"un ajout coupé puis retiré",
         [this] {
             // Three bytes get through and are then cut off again. The command stays queued, so
             // the append checked below carries two sections in this case.
             TPanneDisque panne({.OctetsAvantEchec = 3, .Code = ENOSPC});
             EXPECT_THROW(Base->EnregistrerCommandes(), EExceptionEcritureFichier);
         }},
        {"une écriture complète",
         [this] {
             Base->EnregistrerCommandes();
             Ref<IErreur> erreur;
             Base->Ecrire(nullptr, nullptr, erreur);
             EXPECT_FALSE(erreur);
         }},
        {"une réouverture",
         [this] {
             // The append made before closing moves the end of the file, so a position kept across
             // the reopening could be told from the right one.
             Base->EnregistrerCommandes();
             Base->GetFichier()->Fermer();
             Base->GetFichier()->Reouvrir(true);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ajouter(QStringLiteral("Avant %1").arg(c.Nom));
        // A cut-back append leaves its commands to be appended again with the next ones.
        c.Avant();
        // The end is taken from the disk after the step, so it is the true one whatever the base
        // may have remembered.
        const QByteArray avant = ContenuFichierNetBase(Nom);
        Ajouter(QStringLiteral("Après %1").arg(c.Nom));
        const QByteArray lot = Sections(Base->Commandes);
        TJournalDisque journal;
        {
            TPanneDisque panne(journal.Panne());
            Base->EnregistrerCommandes();
            Base->GetFichier()->Flush();
        }
        ASSERT_FALSE(journal.Operations.isEmpty());
        // The first write must start at the size of the file: for 500 bytes, "w500:". The colon
        // keeps "w5001:" from passing.
        EXPECT_TRUE(journal.Operations.front().startsWith(QStringLiteral("w%1:").arg(avant.size())))
            << journal.Operations.join(' ').toStdString();
        EXPECT_EQ(ContenuFichierNetBase(Nom), avant + lot);
        Ref<IErreur> erreur;
        auto relue = Relire(erreur);
        EXPECT_FALSE(erreur) << TousMessages(erreur.get()).join('|').toStdString();
        EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
    }
}

TEST_F(BaseSurDisque, AFullWriteOnAFailingDiskLeavesThePreviousFile)
{
    // The 50 groups make the next image larger than the file on the disk, so a disk that fails
    // after the old size stops before the new image is complete.
    for (int i = 0; i < 50; ++i)
        Ajouter(QStringLiteral("Groupe %1").arg(i));
    Base->Commandes.clear();
    const QByteArray ancien = ContenuFichierNetBase(Nom);
    struct Cas
    {
        const char* Nom;
        TypePanneDisque Panne;
    };
    const Cas cas[] = {
        {"rien écrit", {.OctetsAvantEchec = 0}},
        {"en-tête coupé", {.OctetsAvantEchec = 100}},
        {"tout sauf la fin", {.OctetsAvantEchec = ancien.size()}},
        {"synchronisation", {.EchecSynchronisation = true}},
    };
    // The cases run on the same base one after the other: each failure must leave it able to try
    // again, and the write after the loop succeeds.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ref<IErreur> erreur;
        {
            TPanneDisque panne(c.Panne);
            EXPECT_THROW(Base->Ecrire(nullptr, nullptr, erreur), EExceptionEcritureFichier);
        }
        EXPECT_EQ(ContenuFichierNetBase(Nom), ancien);
        EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"base.profils"});
        EXPECT_TRUE(Base->GetFichier()->EstOuvert());
        // Refused because the base still holds its file for writing after the failure.
        EXPECT_THROW(OuvrirBase(Nom, TypeModeOuvertureFichier::GOF_LectureEcriture), Exception);
    }
    Ref<IErreur> erreur;
    Base->Ecrire(nullptr, nullptr, erreur);
    EXPECT_FALSE(erreur);
    EXPECT_EQ(ContenuFichierNetBase(Nom), OctetsEcrits(Base));
}

TEST_F(BaseSurDisque, ACommandTheTableRefusesIsReportedAndTheOthersStillApply)
{
    Ajouter(QStringLiteral("Élèves"));
    ASSERT_EQ(Base->Commandes.size(), 1u);
    // The creation twice: the second would give a second article the same ident.
    Base->Commandes.push_back(Base->Commandes[0]);
    Ajouter(QStringLiteral("Étudiants"));
    // Three sections go to the file: the creation, the same creation again, and the second group.
    Base->EnregistrerCommandes();

    Ref<IErreur> erreur;
    auto relue = Relire(erreur);
    ASSERT_TRUE(erreur);
    // Exactly one refusal. The command after it is still replayed, so the groups read equal those
    // in memory, where each was created once.
    EXPECT_TRUE(TousMessages(erreur.get()).filter(QStringLiteral("Impossible de créer un article")).size() == 1)
        << TousMessages(erreur.get()).join('|').toStdString();
    EXPECT_TRUE((*relue)->EstChargee());
    EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
}

TEST_F(BaseSurDisque, ATornLastCommandIsDroppedAndTheNextAppendGoesBeforeIt)
{
    Ajouter(QStringLiteral("Élèves"));
    Base->EnregistrerCommandes();
    const QByteArray complet = ContenuFichierNetBase(Nom);
    // The start of a command as the file stores it: 03 00 00 00 and then "CMD", to which the cases
    // add a size and a content.
    const QByteArray commande = Chaine(QStringLiteral("CMD"));
    struct Cas
    {
        const char* Nom;
        QByteArray Queue;
    };
    // Lengths are given where the bytes include nulls, and the literal before "CM" is split
    // because C is a hexadecimal digit and would join the escape. The first case announces 100
    // bytes and has 3. The later ones have a size that fits but a content of zeros: 6 bytes of
    // text and 24 zeros make up the 30, and of 36 zeros 20 are the content and 16 follow it.
    const Cas cas[] = {
        {"taille au-delà de la fin", commande + Entier(100) + "abc"},
        {"taille coupée", commande + "\x10\x00"},
        {"marqueur coupé", QByteArray("\x03\x00\x00\x00"
                                      "CM",
                                      6)},
        {"octets quelconques", QByteArray("\x01", 1)},
        {"taille négative", commande + Entier(-1) + QByteArray(8, '\0')},
        // Whole in size, but the power went before the content reached the disk.
        {"contenu nul", commande + Entier(40) + QByteArray(40, '\0')},
        {"contenu coupé par des zéros", commande + Entier(30) + Chaine(QStringLiteral("MA")) + QByteArray(24, '\0')},
        {"contenu nul puis zéros", commande + Entier(20) + QByteArray(36, '\0')},
        {"contenu nul puis section coupée", commande + Entier(20) + QByteArray(20, '\0') + commande + Entier(100)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        {
            QFile fichier(Nom);
            // The base lets go of its file before the test rewrites it. Each case starts from the
            // complete content, so the append of the case before is gone.
            Base->GetFichier()->Fermer();
            ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
            fichier.write(complet + c.Queue);
        }
        Ref<IErreur> erreur;
        auto relue = Relire(erreur);
        EXPECT_TRUE((*relue)->EstChargee());
        EXPECT_EQ(ParIdent((*relue)->Groupes()), ParIdent(Base->Groupes()));
        // The dropped end is reported, yet the base is loaded with every whole command before it.
        EXPECT_TRUE(TousMessages(erreur.get()).join('|').contains(QStringLiteral("fin de fichier incomplète ignorée")))
            << TousMessages(erreur.get()).join('|').toStdString();

        // The next append replaces the torn bytes.
        relue.reset();
        TPaireBasesEssai ecrivain(Instanciateur);
        ASSERT_TRUE(ecrivain->SetNomFichier(Nom, false));
        ecrivain->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
        Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
        // The writer reads the file before it appends: this is how it gets the existing groups and
        // finds where the whole commands end.
        ecrivain->LireEtSignaler(source.get(), nullptr, erreur);
        TypeGroupeEssai groupe{0, QStringLiteral("Profs2")};
        ecrivain->Groupes()->CreerArticle(groupe);
        ecrivain->EnregistrerCommandes();
        ecrivain->GetFichier()->Fermer();
        auto finale = Relire(erreur);
        EXPECT_FALSE(erreur) << TousMessages(erreur.get()).join('|').toStdString();
        // Profs from SetUp, Élèves from the whole command and Profs2 from the new append. With no
        // error on this read, the torn bytes are gone.
        EXPECT_EQ((*finale)->Groupes()->NombreArticles(), 3);
    }
}

// The copy an opening reads is the file's bytes, whether the file is copied in one run or in
// parts at once (the threshold set below it, at it and past it), and the base read from it is
// the same.
TEST_F(BaseSurDisque, AFileCopiedInPartsAtOnceIsCopiedByteForByte)
{
    for (int i = 0; i < 40; ++i)
        Ajouter(QStringLiteral("Groupe %1").arg(i));
    Ref<IErreur> erreur;
    Base->Ecrire(nullptr, nullptr, erreur);
    ASSERT_FALSE(erreur);
    Base->GetFichier()->Fermer();
    const QByteArray attendu = ContenuFichierNetBase(Nom);
    ASSERT_GT(attendu.size(), 100);
    const int64_t avant = TFournisseurFluxLectureFichiersVerrouilles::TailleLectureEnParties();
    // The threshold is shared by the whole process; the guard puts it back even when an ASSERT
    // leaves the test early, so the other tests do not inherit it.
    auto remettre = qScopeGuard([&] { TFournisseurFluxLectureFichiersVerrouilles::SetTailleLectureEnParties(avant); });
    for (const int64_t seuil : {int64_t(1), int64_t(attendu.size()), int64_t(attendu.size()) + 1}) {
        SCOPED_TRACE(seuil);
        TFournisseurFluxLectureFichiersVerrouilles::SetTailleLectureEnParties(seuil);
        TPaireBasesEssai lectrice(Instanciateur);
        ASSERT_TRUE(lectrice->SetNomFichier(Nom, false));
        lectrice->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, erreur);
        ASSERT_FALSE(erreur);
        Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
        // Between Preparer and Restaurer the file's stream is the copy under test. The pointer
        // taken below is not used after Restaurer.
        source->Preparer(lectrice->GetFichier().get());
        TStream* copie = lectrice->GetFichier()->GetFichierReseau()->GetFlux();
        QByteArray octets(qsizetype(copie->GetSize()), '\0');
        // Rewound first, since the whole content is wanted; the count returned must be the full
        // size, as Read may give less.
        copie->SetPosition(0);
        ASSERT_EQ(copie->Read(octets.data(), int32_t(octets.size())), int32_t(octets.size()));
        EXPECT_EQ(octets, attendu);
        source->Restaurer(lectrice->GetFichier().get());
        auto relue = Relire(erreur);
        EXPECT_FALSE(erreur);
        // The 40 groups added here and the one from SetUp.
        EXPECT_EQ((*relue)->Groupes()->NombreArticles(), 41);
    }
}

TEST_F(BaseSurDisque, ACommandThatCannotBeReadBeforeTheLastStillFailsTheRead)
{
    const QByteArray image = ContenuFichierNetBase(Nom);
    Ajouter(QStringLiteral("Élèves"));
    ASSERT_EQ(Base->Commandes.size(), 1u);
    const TypeCommandeSerialisee& lisible = Base->Commandes[0];
    const QByteArray section(reinterpret_cast<const char*>(lisible.Flux.data()), lisible.Flux.Length());
    // Whole in size but with nothing readable in it. At the very end of a file such a section is
    // dropped as a torn end; here something whole follows.
    const QByteArray illisible = Chaine(QStringLiteral("CMD")) + Entier(20) + QByteArray(20, '\0');
    struct Cas
    {
        const char* Nom;
        QByteArray Queue;
    };
    // In both cases a section of full size comes after the unreadable one, so it is not the end of
    // an interrupted write, and skipping it would lose a change in the middle.
    const Cas cas[] = {
        {"suivie d'une commande", illisible + section},
        {"suivie d'une autre illisible", illisible + illisible},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Base->GetFichier()->Fermer();
        EcrireFichierNetBase(Nom, image + c.Queue);
        Ref<IErreur> erreur;
        // The read is given up by an exception instead of returning a base with an error, and it
        // leaves the file's bytes as they were.
        EXPECT_THROW(Relire(erreur), EExceptionAbandonLecture);
        EXPECT_EQ(ContenuFichierNetBase(Nom), image + c.Queue);
    }
}

TEST_F(BaseSurDisque, CommandsAreNeverReplayedOnABaseToConvert)
{
    Ajouter(QStringLiteral("Élèves"));
    Base->EnregistrerCommandes();
    Instanciateur->OptionsBase = 0;
    TPaireBasesEssai lectrice(Instanciateur);
    // An application version other than the one the file was written with makes this a read with
    // conversion, and the file has a command after its image.
    lectrice->VersionApplication = TypeVersion({1, 3, 0, 0}, QStringLiteral("ESSAI"));
    lectrice->SetNomFichier(Nom, false);
    Ref<IErreur> erreur;
    lectrice->GetFichier()->Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, erreur);
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    EXPECT_THROW(lectrice->LireEtSignaler(source.get(), nullptr, erreur), EExceptionLectureCommandesSurConversion);
    // After the exception the base is neither loaded nor left in the reading state.
    EXPECT_FALSE(lectrice->EstChargee());
    EXPECT_FALSE(lectrice->ContientEtat(EtatNetBase_Lecture));
}

TEST_F(BaseSurDisque, ABaseReadFromAStreamIsPublished)
{
    Ref<TInterlocuteurEssai> interlocuteur = CreerRef<TInterlocuteurEssai>();
    Instanciateur->Interlocuteur = Ref<IInterlocuteurPublication>(interlocuteur.get());
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Ref<IErreur> erreur;
    // Given a formatter, Ecrire fills the stream and not the file. The same formatter then reads
    // the stream back, hence the return to position 0.
    Base->Ecrire(formateur.get(), nullptr, erreur);
    flux.SetPosition(0);

    TPaireBasesEssai recue(Instanciateur);
    recue->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
    EXPECT_FALSE(erreur);
    EXPECT_TRUE(recue->EstChargee());
    EXPECT_FALSE(recue->ContientEtat(EtatNetBase_LectureFlux));
    EXPECT_EQ(recue->GetGenreBase(), 5);
    EXPECT_EQ(ParIdent(recue->Groupes()), ParIdent(Base->Groupes()));
    // Reading from a stream also publishes the base: the instantiator knows it, and the
    // interlocutor has received its serialisation context.
    EXPECT_EQ(Instanciateur->GetBasePubliee(), recue.Base.get());
    EXPECT_EQ(interlocuteur->Contexte.get(), recue->GetContexteSerialisation().get());
    // Withdraws the base from publication before the part of the test that reads another one.
    Instanciateur->Publier(nullptr);

    // A stream field longer than what remains: nothing allocated, the read given up.
    QByteArray coupe = flux.Octets().left(100);
    TMemoryStream court(coupe);
    TObjetPossede<TBinaryFormatter> surCourt(Creer<TBinaryFormatter>(TEncoding::UTF8(), &court, false));
    TPaireBasesEssai tronquee(Instanciateur);
    // The first 100 bytes are fewer than the stream announces, so the read throws and the base
    // stays unloaded.
    EXPECT_THROW(tronquee->LireBaseDepuisStream(surCourt.get(), nullptr, erreur, nullptr), EExceptionAbandonLecture);
    EXPECT_FALSE(tronquee->EstChargee());
}

} // namespace orv

namespace orv {

TEST_F(FichierNetBase, ACopyNeverGoesOverTheBaseItCopies)
{
    Ref<IErreur> erreur;
    Fichier->SetNomFichier(Chemin(QStringLiteral("base")), false, erreur);
    const QString nom = Fichier->GetNomFichier();
    EcrireFichierNetBase(nom, "contenu");
    const QString lien = Chemin(QStringLiteral("lien.profils"));
    // A hard link gives the same file a second name, which no comparison of paths can detect; the
    // spelling with "./" is a second path to the same name.
    ASSERT_EQ(::link(QFile::encodeName(nom).constData(), QFile::encodeName(lien).constData()), 0);
    const QString autreEcriture = Chemin(QStringLiteral("./")) + QFileInfo(nom).fileName();

    // Closed first, then open: the file is opened once, in the second round, and stays open for
    // all the copies of that round.
    for (bool ouvert : {false, true}) {
        if (ouvert) {
            Fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
            ASSERT_FALSE(erreur);
        }
        for (const QString& destination : {nom, autreEcriture, lien}) {
            for (bool depuisDisque : {true, false}) {
                SCOPED_TRACE(
                    (destination + (ouvert ? " ouvert" : " ferme") + (depuisDisque ? " disque" : "")).toStdString());
                struct stat avant
                {};
                ASSERT_EQ(::stat(QFile::encodeName(nom).constData(), &avant), 0);
                Fichier->CopierVers(destination, depuisDisque, erreur);
                ASSERT_TRUE(erreur);
                struct stat apres
                {};
                ASSERT_EQ(::stat(QFile::encodeName(nom).constData(), &apres), 0);
                // The inode shows that the base was not replaced by a copy of itself, which would
                // have the same bytes and escape the check of the content.
                EXPECT_EQ(apres.st_ino, avant.st_ino);
                EXPECT_EQ(ContenuFichierNetBase(nom), QByteArray("contenu"));
            }
        }
    }
}

} // namespace orv

namespace orv {

TEST_F(FichierNetBase, AFailedCopyTellsWhyAndLeavesTheTargetAsItWas)
{
    Ref<IErreur> erreur;
    Fichier->SetNomFichier(Chemin(QStringLiteral("base")), false, erreur);
    const QString nom = Fichier->GetNomFichier();
    EcrireFichierNetBase(nom, "contenu");
    const QString cible = Chemin(QStringLiteral("cible"));
    EcrireFichierNetBase(cible, "ancien");
    // Both sources are tried: from the disk while the file is closed, from its stream once it is
    // open.
    for (bool ouvert : {false, true}) {
        SCOPED_TRACE(ouvert);
        if (ouvert) {
            Fichier->Ouvrir(TypeModeOuvertureFichier::GOF_LectureEcriture, false, erreur);
            ASSERT_FALSE(erreur);
        }
        {
            // The bytes can be written but the push to the disk fails, so the copy fails at its
            // very last stage and not for want of a source.
            TypePanneDisque synchronisation;
            synchronisation.EchecSynchronisation = true;
            TPanneDisque panne(synchronisation);
            Fichier->CopierVers(cible, !ouvert, erreur);
        }
        ASSERT_TRUE(erreur);
        // The error names the failed copy, and its one sub-result carries the system's reason.
        ASSERT_EQ(erreur->NbSousResultats(), 1);
        EXPECT_TRUE(erreur->GetSousResultats()[0]->GetMessage().contains(SysErrorMessage(EIO)))
            << erreur->GetSousResultats()[0]->GetMessage().toStdString();
        EXPECT_EQ(ContenuFichierNetBase(cible), QByteArray("ancien"));
    }
}

} // namespace orv
