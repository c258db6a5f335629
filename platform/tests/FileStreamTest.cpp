/*
 * Exercises file streams on real files in temporary folders: sharing between opens, whole-file
 * replacement and creation, error messages, injected disk faults, leftover temporary files and
 * owner-only files. Sharing is probed both inside the process and from a forked child. Tests that
 * need a crash or a resource limit also run their work in a child, which reports through its exit
 * status because a check that failed there would not reach the parent's results. Folder listings
 * ask for hidden files too, so that a forgotten temporary file shows up.
 */
#include "platform/stream/FileStream.h"

#include "platform/text/MessageSysteme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {

namespace {

// Tells whether an open is granted. Only EFileStreamError counts as a refusal; another exception
// escapes and fails the test. The stream is closed on return, so a granted probe does not stand in
// the way of the next one.
bool Ouvrir(const QString& AChemin, uint16_t AMode)
{
    try {
        TFileStream flux(AChemin, AMode);
        return true;
    } catch (const EFileStreamError&) {
        return false;
    }
}

// Opens in a child process while the parent holds its own open.
bool OuvrirAilleurs(const QString& AChemin, uint16_t AMode)
{
    pid_t pid = fork();
    if (pid == 0) {
        bool ok = false;
        try {
            TFileStream flux(AChemin, AMode);
            ok = true;
        } catch (...) {
        }
        // _exit leaves without running the exit handlers and without flushing the stdio buffers
        // copied from the parent, which would print pending test output twice. The stream is
        // already closed here, as its scope ended with the try block.
        _exit(ok ? 0 : 1);
    }
    int statut = 0;
    waitpid(pid, &statut, 0);
    // A child ended by a signal counts as refused, just like one that exits with 1.
    return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
}

// Premier is the mode of the stream held open, Second the mode tried meanwhile, and Permis whether
// that second open must succeed.
struct CasPartage
{
    uint16_t Premier;
    uint16_t Second;
    bool Permis;
};

// Sharing is checked both ways: the second open fails if the first denies the access it asks, or
// if it denies an access the first already has. With a plain reader open, a second open in
// fmShareExclusive is refused although the reader denies nothing. fmShareDenyRead still lets a
// pure writer in, and fmShareCompat keeps even a reader out. Creation counts as writing, so the
// last row fails against fmShareDenyWrite.
const CasPartage GMatrice[] = {
    {fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true},
    {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
    {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareDenyNone, false},
    {fmOpenReadWrite | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, false}, // the first writes
    {fmOpenReadWrite | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true},
    {fmOpenReadWrite | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
    {fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareExclusive, false},
    {fmOpenRead | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
    {fmOpenRead | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
    {fmOpenRead | fmShareCompat, fmOpenRead | fmShareDenyNone, false},
    {fmOpenRead | fmShareDenyNone, fmCreate | fmShareDenyNone, true},
    {fmOpenRead | fmShareDenyWrite, fmCreate, false},
};

} // namespace

TEST(FileStream, ReadsWritesAndSizes)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("a.bin"));
    {
        TFileStream flux(chemin, fmCreate);
        flux.WriteBuffer("bonjour", 7);
        // Position 3 is the "j" of "bonjour": the write replaces it without lengthening the file,
        // which stays at 7 bytes. The cut to 5 then leaves "bonJo".
        flux.SetPosition(3);
        flux.WriteBuffer("J", 1);
        EXPECT_EQ(flux.GetSize(), 7);
        flux.SetSize(5);
        flux.Flush();
    }
    TFileStream lecture(chemin, fmOpenRead | fmShareDenyWrite);
    char tampon[8] = {};
    // Eight bytes are asked for and five exist: Read returns the short count instead of throwing.
    // The bytes it did not fill stay zero and end the string for the comparison below.
    EXPECT_EQ(lecture.Read(tampon, 8), 5);
    EXPECT_STREQ(tampon, "bonJo");
    EXPECT_TRUE(lecture.EstAccessible());
    EXPECT_THROW(TFileStream(dossier.filePath(QStringLiteral("absent")), fmOpenRead), EFOpenError);
}

TEST(FileStream, SharingMatrixInOneProcessAndAcrossProcesses)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    for (const CasPartage& cas : GMatrice) {
        SCOPED_TRACE(QString::asprintf("premier %04x second %04x", cas.Premier, cas.Second).toStdString());
        {
            // The unnamed stream closes at the end of the statement, so its own sharing cannot
            // disturb the pair under test.
            TFileStream(chemin, fmCreate | fmShareDenyNone).WriteBuffer("x", 1);
        }
        TFileStream premier(chemin, cas.Premier);
        // Both probes are needed. Classic fcntl locks never conflict within one process, so
        // sharing built on them alone would refuse the child and still let this open through.
        // premier stays open for both, and closes at the end of the round, before the file is
        // created again.
        EXPECT_EQ(Ouvrir(chemin, cas.Second), cas.Permis);
        EXPECT_EQ(OuvrirAilleurs(chemin, cas.Second), cas.Permis);
    }
}

TEST(FileStream, RefusedCreationDoesNotEmptyTheFile)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("garde.bin"));
    {
        TFileStream(chemin, fmCreate).WriteBuffer("contenu", 7);
    }
    TFileStream tenu(chemin, fmOpenRead | fmShareDenyWrite);
    // A granted fmCreate empties the file, so the refusal has to be decided before the truncation.
    // Opening with O_TRUNC and checking the sharing afterwards would leave 0 bytes instead of 7.
    EXPECT_THROW(TFileStream(chemin, fmCreate), EFCreateError);
    EXPECT_EQ(tenu.GetSize(), 7);
}

TEST(FileStream, SafeReplacementKeepsTheOldFileOnFailure)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("donnees.bin"));
    RemplacerFichierSurement(chemin, [](TStream& f) { f.WriteBuffer("ancien", 6); });
    // The writer's own exception comes out unchanged, and the three bytes it wrote before throwing
    // never appear under the name.
    EXPECT_THROW(RemplacerFichierSurement(chemin,
                                          [](TStream& f) {
                                              f.WriteBuffer("nou", 3);
                                              throw EWriteError();
                                          }),
                 EWriteError);
    QFile lu(chemin);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("ancien"));
    // Nothing is left behind but the file itself.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    RemplacerFichierSurement(chemin, [](TStream& f) { f.WriteBuffer("nouveau", 7); });
    // The file is opened again after the replacement because a handle opened earlier would stay on
    // the old file, which a rename detaches from the name without changing it.
    lu.close();
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("nouveau"));
}

TEST(FileStream, SafeCreationNeverReplacesAnExistingFile)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("copie.bin"));
    CreerFichierSurement(chemin, [](TStream& f) { f.WriteBuffer("premier", 7); });
    // Here a name already taken is an error, where RemplacerFichierSurement would have swapped the
    // content.
    EXPECT_THROW(CreerFichierSurement(chemin, [](TStream& f) { f.WriteBuffer("second", 6); }), EFCreateError);
    // A failing writer leaves no file under the name.
    QString autre = dossier.filePath(QStringLiteral("autre.bin"));
    EXPECT_THROW(CreerFichierSurement(autre,
                                      [](TStream& f) {
                                          f.WriteBuffer("par", 3);
                                          throw EWriteError();
                                      }),
                 EWriteError);
    QFile lu(chemin);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("premier"));
    // One entry means that neither the refused copy nor the failed one left a temporary file,
    // hidden or not.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("copie.bin")});
}

TEST(FileStream, NewFileOnlyNeverTouchesAnExistingOne)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("neuf.bin"));
    {
        // The mode says fmOpenRead, yet the write below must succeed: a file made with
        // NouveauFichier is writable by its creator whatever access was asked. The sharing part
        // still applies to the others.
        TFileStream neuf(NouveauFichier, chemin, fmOpenRead | fmShareDenyWrite);
        neuf.WriteBuffer("abc", 3);
        // Held with the sharing asked: a writer is refused, a reader is not.
        EXPECT_FALSE(Ouvrir(chemin, fmOpenReadWrite | fmShareDenyNone));
        EXPECT_TRUE(Ouvrir(chemin, fmOpenRead | fmShareDenyNone));
    }
    // The sharing asked here would allow the open; the existing name alone is the reason for the
    // refusal, and the three bytes stay.
    EXPECT_THROW(TFileStream(NouveauFichier, chemin, fmOpenReadWrite | fmShareDenyNone), EFCreateError);
    EXPECT_EQ(TFileStream(chemin, fmOpenRead | fmShareDenyNone).GetSize(), 3);
}

TEST(FileStream, ReplacementStreamGoesOnWithTheFileOnceValidated)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("base.bin"));
    RemplacerFichierSurement(chemin, [](TStream& f) { f.WriteBuffer("ancien", 6); });
    // Until Valider, writes go to a temporary file beside the target, so a reader of chemin still
    // finds "ancien".
    TFluxRemplacement flux(chemin, fmOpenReadWrite | fmShareDenyWrite);
    flux.WriteBuffer("nouveau", 7);
    QFile lu(chemin);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("ancien"));
    lu.close();
    // Valider puts the new content under the final name and keeps the stream open on it, at the
    // same position. The "!" written afterwards therefore lands behind the seven bytes of
    // "nouveau", directly in the real file.
    flux.Valider();
    EXPECT_TRUE(flux.EstValide());
    EXPECT_EQ(flux.FileName(), QFileInfo(chemin).absoluteFilePath());
    flux.WriteBuffer("!", 1);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("nouveau!"));
    // The sharing asked at construction must hold on the file under its final name too, not just
    // on the temporary one.
    EXPECT_FALSE(Ouvrir(chemin, fmOpenReadWrite | fmShareDenyNone));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(FileStream, AFailedWriteSaysWhichFileAndWhy)
{
    QTemporaryDir dossier;
    // The absolute path is kept because the messages are searched for the full file name.
    const QString chemin = QFileInfo(dossier.filePath(QStringLiteral("plein.bin"))).absoluteFilePath();
    const QString remplace = QFileInfo(dossier.filePath(QStringLiteral("remplace.bin"))).absoluteFilePath();
    {
        TFileStream(chemin, fmCreate).WriteBuffer("x", 1);
    }
    {
        TFileStream(remplace, fmCreate).WriteBuffer("x", 1);
    }
    // A file-size limit of the process stands for a full disk, as /dev/full is one.
    constexpr rlim_t Limite = 4096;
    // Twice the limit, 8192 bytes against 4096: the system accepts the first half, then refuses
    // the rest with EFBIG. The failure thus comes after a partial write.
    const QByteArray gros(2 * Limite, 'g');
    const QString plein = QStringLiteral("/dev/full");
    const uint16_t mode = fmOpenReadWrite | fmShareDenyWrite;
    struct Cas
    {
        const char* Nom;
        QString Fichier;
        int Code;
        std::function<void()> Action;
    };
    const Cas cas[] = {
        {"disque plein", plein, ENOSPC, [&] { TFileStream(plein, fmOpenWrite | fmShareDenyNone).WriteBuffer("x", 1); }},
        {"écriture au-delà de la limite", chemin, EFBIG,
         [&] { TFileStream(chemin, mode).WriteBuffer(gros.constData(), gros.size()); }},
        {"taille au-delà de la limite", chemin, EFBIG, [&] { TFileStream(chemin, mode).SetSize(2 * Limite); }},
        // The new content of a replacement is told under the name of the file it replaces.
        {"contenu de remplacement", remplace, EFBIG,
         [&] { TFluxRemplacement(remplace, mode).WriteBuffer(gros.constData(), gros.size()); }},
        {"remplacement après une écriture courte", remplace, EFBIG,
         [&] {
             // Write reports a short count without throwing, and the caller here ignores it. The
             // stream has to remember the failure so that Valider refuses to put a truncated file
             // in place of the good one.
             TFluxRemplacement flux(remplace, mode);
             (void)flux.Write(gros.constData(), int32_t(gros.size()));
             flux.Valider();
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // One child per case keeps the size limit and the ignored signal out of the test process.
        // Its hard limit is lowered as well, and an ordinary process cannot raise that again.
        const pid_t pid = fork();
        if (pid == 0) {
            // By default SIGXFSZ kills a process that writes past its limit. Once it is ignored,
            // the write fails with EFBIG, which is the error under test.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limite{Limite, Limite};
            // Exit codes: 0 for the expected message, 1 when nothing was thrown, 2 for a wrong
            // message, 3 when the limit could not be set and nothing was thrown.
            int code = setrlimit(RLIMIT_FSIZE, &limite) == 0 ? 1 : 3;
            try {
                c.Action();
            } catch (const Exception& e) {
                const QString message = e.Message();
                // The message must give the caller's file and the system's reason, and must not
                // show the temporary name, which would mean nothing to the user.
                code = message.contains(c.Fichier) && message.contains(SysErrorMessage(c.Code)) &&
                               !message.contains(QStringLiteral(".tmp"))
                           ? 0
                           : 2;
                // stderr is unbuffered, so this text gets out even though _exit flushes nothing.
                if (code != 0)
                    fprintf(stderr, "message : %s\n", qPrintable(message));
            }
            _exit(code);
        }
        int statut = 0;
        waitpid(pid, &statut, 0);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    }
    // The failed replacements left the file as it was, and no temporary file behind.
    QFile lu(remplace);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("x"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("plein.bin"), QStringLiteral("remplace.bin")}));
}

TEST(FileStream, AnInjectedFaultStopsTheWriteThatCrossesItsByte)
{
    QTemporaryDir dossier;
    const QString chemin = QFileInfo(dossier.filePath(QStringLiteral("panne.bin"))).absoluteFilePath();
    // Two writes of five bytes; the fault counts across both.
    struct Cas
    {
        // Octets is how many bytes the disk still accepts; Premiere and Seconde are the counts the
        // two writes must return.
        int64_t Octets;
        int32_t Premiere;
        int32_t Seconde;
    };
    // With 7, the first write takes 5 and leaves 2 for the second. With 5, the fault falls exactly
    // between the writes, so the first is whole and the second gets nothing. With 10, both fit to
    // the last byte, and no failure may be reported.
    const Cas cas[] = {{0, 0, 0}, {3, 3, 0}, {5, 5, 0}, {7, 5, 2}, {10, 5, 5}, {11, 5, 5}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "panne à l'octet " << c.Octets);
        // fmCreate empties the file, so each round counts its size from zero.
        TFileStream flux(chemin, fmCreate);
        {
            // The fault lasts as long as this object: leaving the inner block removes it, while
            // the stream stays open.
            TPanneDisque panne({.OctetsAvantEchec = c.Octets, .Code = ENOSPC});
            EXPECT_EQ(flux.Write("abcde", 5), c.Premiere);
            EXPECT_EQ(flux.Write("fghij", 5), c.Seconde);
            if (c.Premiere + c.Seconde < 10) {
                EXPECT_TRUE(flux.MessageEchecEcriture().contains(chemin));
                EXPECT_TRUE(flux.MessageEchecEcriture().contains(SysErrorMessage(ENOSPC)))
                    << flux.MessageEchecEcriture().toStdString();
                // A disk that filled stays full.
                EXPECT_EQ(flux.Write("k", 1), 0);
            }
        }
        EXPECT_EQ(flux.GetSize(), c.Premiere + c.Seconde);
        // Once the fault is cleared the disk is whole again.
        EXPECT_EQ(flux.Write("xyz", 3), 3);
        // The earlier failure must not stick to the stream once writes succeed again.
        EXPECT_NO_THROW(flux.Flush());
    }
}

TEST(FileStream, AnInjectedFaultFailsFlushesAndSizeChanges)
{
    QTemporaryDir dossier;
    const QString chemin = QFileInfo(dossier.filePath(QStringLiteral("panne.bin"))).absoluteFilePath();
    RemplacerFichierSurement(chemin, [](TStream& f) { f.WriteBuffer("ancien", 6); });
    struct Cas
    {
        const char* Nom;
        TypePanneDisque Panne;
        std::function<void()> Action;
    };
    const Cas cas[] = {
        {"synchronisation", {.EchecSynchronisation = true}, [&] { TFileStream(chemin, fmOpenReadWrite).Flush(); }},
        {"taille", {.EchecTaille = true}, [&] { TFileStream(chemin, fmOpenReadWrite).SetSize(2); }},
        // The new content is never put in the old one's place unless it reached the disk.
        {"remplacement",
         {.EchecSynchronisation = true},
         [&] { RemplacerFichierSurement(chemin, [](TStream& f) { f.WriteBuffer("nouveau", 7); }); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Set after the file was first written, and gone at the end of the round, so each case
        // meets its own fault only.
        TPanneDisque panne(c.Panne);
        try {
            c.Action();
            // Reached only if the action threw nothing, which would mean that the fault was
            // swallowed.
            ADD_FAILURE() << "no failure";
        } catch (const Exception& e) {
            // None of the cases gives a Code, and the message must carry the text of EIO, the
            // error used by default.
            EXPECT_TRUE(e.Message().contains(chemin) && e.Message().contains(SysErrorMessage(EIO)))
                << e.Message().toStdString();
        }
    }
    QFile lu(chemin);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    // All six bytes are still there, so the failed SetSize(2) did not cut the file either.
    EXPECT_EQ(lu.readAll(), QByteArray("ancien"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("panne.bin")});
}

} // namespace orv

namespace orv {

namespace {

// A replacement in a child process that dies before it ends, as a crash would.
void ReplacementInterrompu(const QString& AChemin)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The stream is deliberately never deleted: its destructor would clean up the temporary
        // file, while a crash runs no destructor. _exit then closes the handle, leaving a file
        // that nobody holds.
        auto* flux = new TFluxRemplacement(AChemin, fmOpenReadWrite | fmShareDenyWrite);
        flux->WriteBuffer("moitie", 6);
        _exit(0);
    }
    int statut = 0;
    waitpid(pid, &statut, 0);
}

// Lists the folder in name order without base.profils itself. What remains is the temporary files
// and the look-alikes, one of which is not hidden.
QStringList Caches(const QString& ADossier)
{
    QStringList noms = QDir(ADossier).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    noms.removeAll(QStringLiteral("base.profils"));
    return noms;
}

} // namespace

TEST(FileStream, OrphanTemporaryFilesGoAndLiveOnesOrLookAlikesStay)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    RemplacerFichierSurement(chemin, [](TStream& f) { f.WriteBuffer("entier", 6); });
    ReplacementInterrompu(chemin);
    ReplacementInterrompu(chemin);
    // The sweep's count means something only if both interrupted runs left a file, each under its
    // own name.
    ASSERT_EQ(Caches(dossier.path()).size(), 2);

    // A well-formed identifier, so that three of the look-alikes differ from a real temporary name
    // in a single point: the base name, the suffix or the leading dot. The remaining one has the
    // right frame around something that is no identifier.
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QStringList semblables = {
        QStringLiteral(".autre.profils.") + uuid + QStringLiteral(".tmp"), // another file's
        QStringLiteral(".base.profils.pas-un-identifiant.tmp"),
        QStringLiteral(".base.profils.") + uuid + QStringLiteral(".bak"),
        QStringLiteral("base.profils.") + uuid + QStringLiteral(".tmp"), // not hidden
    };
    for (const QString& nom : semblables) {
        QFile f(dossier.filePath(nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // This replacement is under way during the sweep. Its file is as unfinished as the orphans,
    // but a stream still holds it, and deleting it would lose the work.
    TFluxRemplacement vivant(chemin, fmOpenReadWrite | fmShareDenyWrite);
    const QString nomVivant = QFileInfo(vivant.FileName()).fileName();

    EXPECT_EQ(SupprimerTemporairesOrphelins(chemin), 2);
    QStringList attendus = semblables;
    attendus.append(nomVivant);
    // Caches returns its names sorted, so the expected list has to be in the same order.
    attendus.sort();
    EXPECT_EQ(Caches(dossier.path()), attendus);

    QFile lu(chemin);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), QByteArray("entier"));
}

} // namespace orv

namespace orv {

namespace {

// lstat looks at the entry itself, so a link would not pass for its target. The mask keeps the
// permission bits with setuid, setgid and sticky, and drops the file type. A missing file gives 0,
// which matches none of the expected rights.
uint32_t Droits(const QString& AChemin)
{
    struct stat etat
    {};
    if (::lstat(QFile::encodeName(AChemin).constData(), &etat) != 0)
        return 0;
    return etat.st_mode & 07777;
}

// A file that cannot be opened reads as empty, so comparing it with a known text fails instead of
// stopping the test.
QByteArray Contenu(const QString& AChemin)
{
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FileStream, APrivateFileAndTheFoldersItNeedsAreMadeForTheOwnerOnly)
{
    QTemporaryDir racine;
    {
        TFileStream flux(FichierPrive, racine.path(), QStringLiteral("Journaux/sous/jour.log"),
                         fmOpenWrite | fmShareDenyWrite);
        flux.WriteBuffer("abc", 3);
    }
    // Ordinary creation under the common umask 022 would give 0755 and 0644, so these values show
    // that the rights were restricted on purpose, on the intermediate folder too.
    EXPECT_EQ(Droits(racine.filePath(QStringLiteral("Journaux"))), 0700u);
    EXPECT_EQ(Droits(racine.filePath(QStringLiteral("Journaux/sous"))), 0700u);
    EXPECT_EQ(Droits(racine.filePath(QStringLiteral("Journaux/sous/jour.log"))), 0600u);

    // An existing file keeps its content and loses the rights others had on it.
    const QString chemin = racine.filePath(QStringLiteral("Journaux/sous/jour.log"));
    ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), 0644), 0);
    TFileStream flux(FichierPrive, racine.path(), QStringLiteral("Journaux/sous/jour.log"),
                     fmOpenWrite | fmShareDenyWrite);
    // Unlike fmCreate, opening an existing private file does not empty it.
    EXPECT_EQ(flux.GetSize(), 3);
    EXPECT_EQ(Droits(chemin), 0600u);
    // Other writers are denied while it is held, readers are not.
    EXPECT_FALSE(Ouvrir(chemin, fmOpenWrite | fmShareDenyNone));
    EXPECT_FALSE(OuvrirAilleurs(chemin, fmOpenWrite | fmShareDenyNone));
    EXPECT_TRUE(Ouvrir(chemin, fmOpenRead | fmShareDenyNone));
}

TEST(FileStream, APrivateFileIsNeverReachedThroughALinkOrAnOddName)
{
    QTemporaryDir racine;
    QTemporaryDir ailleurs;
    const QString cible = ailleurs.filePath(QStringLiteral("cible"));
    {
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intact");
    }
    auto chemin = [&](const char* ANom) { return QFile::encodeName(racine.filePath(QString::fromLatin1(ANom))); };
    ASSERT_EQ(::symlink(QFile::encodeName(cible).constData(), chemin("lien.log").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(ailleurs.path()).constData(), chemin("dossierlien").constData()), 0);
    // A hard link is a regular file to the system, and refusing to follow symbolic links does not
    // catch it; its link count gives it away. The call itself needs both folders on one file
    // system.
    ASSERT_EQ(::link(QFile::encodeName(cible).constData(), chemin("dur.log").constData()), 0);
    // Opening a FIFO for writing normally blocks until a reader comes, so a plain open would hang
    // here instead of failing.
    ASSERT_EQ(::mkfifo(chemin("tube.log").constData(), 0600), 0);

    // The linked folder is tried with a missing file and with an existing one, as creating and
    // opening must both be refused. "a/../../evasion.log" climbs out through a folder that does
    // not exist yet.
    const char* refuses[] = {"lien.log",       "dossierlien/nouveau.log", "dossierlien/cible", "dur.log", "tube.log",
                             "../evasion.log", "a/../../evasion.log",     "/tmp/absolu.log",   ""};
    for (const char* nom : refuses) {
        SCOPED_TRACE(nom);
        EXPECT_THROW(TFileStream(FichierPrive, racine.path(), QString::fromLatin1(nom), fmOpenWrite | fmShareDenyWrite),
                     EFOpenError);
    }
    // An exception alone is not enough: the open could have emptied the target, created a file
    // behind the link or made the folder "a" before it threw. These checks rule that out.
    EXPECT_EQ(Contenu(cible), QByteArray("intact"));
    EXPECT_FALSE(QFileInfo::exists(ailleurs.filePath(QStringLiteral("nouveau.log"))));
    EXPECT_FALSE(QFileInfo::exists(racine.filePath(QStringLiteral("a"))));
}

} // namespace orv
