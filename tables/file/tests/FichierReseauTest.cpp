/*
 * Tests opening, sharing, rewriting and retrying of TFichierReseau on real files in temporary
 * folders, and its formatter and model copies on memory streams. Most tests put known bytes under
 * a name with plain QFile, act through TFichierReseau, then read the name back and list the
 * folder, so both the content and any leftover temporary file are checked. Locks, disk limits and
 * crashes are tried in forked children, whose exit code or remains on disk carry the result back.
 * The life of the object matters throughout: freeing it ends its hold on the file and decides
 * whether a pending rewrite takes effect.
 */
#include "tables/file/FichierReseau.h"

#include "platform/stream/EssaisBornes.h"
#include "platform/tests/EcrivainInterrompuEssai.h"
#include "platform/tests/HorlogeEssaisFactice.h"
#include "platform/text/MessageSysteme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {

namespace {

using Mode = TypeModeOuvertureFichier;
constexpr Mode GModes[] = {Mode::GOF_Aucun, Mode::GOF_LectureSeule, Mode::GOF_LectureEcriture,
                           Mode::GOF_LectureEcritureExclusive, Mode::GOF_LectureSeuleExclusive};

// The returned owner frees the object at the end of its scope. A call whose result is dropped
// therefore opens and closes the file within one statement, which also completes a safe rewrite.
TObjetPossede<TFichierReseau> Ouvrir(const QString& AChemin, Mode AMode, bool ACreer = false, bool ASure = false,
                                     bool AReessayer = false)
{
    return TObjetPossede<TFichierReseau>(
        Creer<TFichierReseau>(AChemin, AMode, TBinaryFormatter::Classe(), ACreer, ASure, AReessayer));
}

// A successful probe leaves no hold behind, because the object is freed before the return. Any
// Exception counts as a refusal, a missing file included, so the file must exist for the answer to
// speak of sharing.
bool PeutOuvrir(const QString& AChemin, Mode AMode)
{
    try {
        Ouvrir(AChemin, AMode);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Runs AAction in a child process; true when it exits with 0.
template <class F>
bool DansUnAutreProcessus(F AAction)
{
    pid_t pid = fork();
    if (pid == 0) {
        // Starts as a failure, so an exception escaping AAction gives exit code 1 rather than
        // passing for success.
        int code = 1;
        try {
            code = AAction();
        } catch (...) {
        }
        // _exit skips the destructors of objects copied from the parent by fork. With a normal
        // return the child would go on running the tests and free the parent's pending rewrites a
        // second time.
        _exit(code);
    }
    int statut = 0;
    waitpid(pid, &statut, 0);
    // A child killed by a signal has no exit code, so it counts as false too.
    return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
}

bool PeutOuvrirAilleurs(const QString& AChemin, Mode AMode)
{
    return DansUnAutreProcessus([&] { return PeutOuvrir(AChemin, AMode) ? 0 : 1; });
}

void EcrireFichierReseau(const QString& AChemin, const QByteArray& AContenu)
{
    QFile f(AChemin);
    // ASSERT_TRUE leaves only this helper, which must return void for that; the calling test goes
    // on after the failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(AContenu);
}

QByteArray Lire(const QString& AChemin)
{
    QFile f(AChemin);
    // The marker keeps a file that cannot be opened apart from an empty one, since several tests
    // expect exactly an empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// Every entry of the folder, hidden ones too.
QStringList Entrees(const QTemporaryDir& ADossier)
{
    // Folders are listed as well, so a leftover directory would also break the tests that expect a
    // single entry.
    return QDir(ADossier.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
}

// Fills with ALettre, then puts a counter at every 97th byte: offset 0 holds 0, 97 holds 1, 194
// holds 2. As 8192 is not a multiple of 97, the counters fall elsewhere in the next chunk (first
// at 8245, value 85, 53 bytes in), so a lost or swapped chunk changes the content.
QByteArray Motif(char ALettre, int ATaille)
{
    QByteArray octets(ATaille, ALettre);
    for (int i = 0; i < ATaille; i += 97)
        octets[i] = char(i / 97);
    return octets;
}

// Splits the content so that a failure or a kill can fall between two writes. The last chunk takes
// what remains; 160 KiB gives exactly 20 calls. Nothing is checked here: a failed write shows only
// if WriteBuffer throws.
void EcrireParMorceaux(TFichierReseau& AFichier, const QByteArray& AContenu)
{
    constexpr int Morceau = 8192;
    for (int debut = 0; debut < AContenu.size(); debut += Morceau)
        AFichier.WriteBuffer(AContenu.constData() + debut,
                             int32_t(std::min<qsizetype>(Morceau, AContenu.size() - debut)));
}

QString MessageCreation(const QString& AChemin)
{
    return QStringLiteral("Impossible de créer le fichier ") + AChemin;
}

} // namespace

TEST(FichierReseau, AccessModesGiveTheFileStreamModes)
{
    // Same order as GModes. The first and last modes share one value, which is why their rows and
    // columns in the sharing matrix are equal.
    const uint16_t attendus[] = {0x0020, 0x0040, 0x0022, 0x0012, 0x0020};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TFichierReseau::ModeFichier(GModes[i]), attendus[i]) << i;
    }
}

TEST(FichierReseau, SharingMatrixInOneProcessAndAcrossProcesses)
{
    // Row: the mode of the open that holds the file; column: the mode of a second open.
    const bool permis[5][5] = {
        {true, true, false, false, true},   // GOF_Aucun: read, others may read
        {true, true, true, false, true},    // GOF_LectureSeule: read, others may read and write
        {false, true, false, false, false}, // GOF_LectureEcriture: writes, others may only read
        {false, false, false, false, false}, {true, true, false, false, true},
    };
    // Declared before the file objects, so it is destroyed after them and the folder is removed
    // only once they have let go.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    EcrireFichierReseau(chemin, "x");
    for (int i = 0; i < 5; ++i) {
        // Held during the whole inner loop and freed before the next row opens the file in its own
        // mode.
        auto premier = Ouvrir(chemin, GModes[i]);
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(testing::Message() << "premier " << i << ", second " << j);
            // Checked here and from a child because the two can differ: POSIX record locks, for
            // one, belong to a process and never conflict inside it. The matrix is symmetric, so
            // the order of the two opens does not matter.
            EXPECT_EQ(PeutOuvrir(chemin, GModes[j]), permis[i][j]);
            EXPECT_EQ(PeutOuvrirAilleurs(chemin, GModes[j]), permis[i][j]);
        }
    }
}

TEST(FichierReseau, MissingFileIsCreatedOnlyWhenAllowed)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("a/b/base.profils"));
    try {
        Ouvrir(chemin, Mode::GOF_LectureEcriture);
        FAIL() << "opened a missing file";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), MessageCreation(chemin));
    }
    // A refused open must not leave the parent folders behind either.
    EXPECT_FALSE(QDir(dossier.filePath(QStringLiteral("a"))).exists());

    // With creation allowed, both missing folders and an empty file are made.
    auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, true);
    EXPECT_EQ(fichier->GetFlux()->GetSize(), 0);
    fichier->WriteString(QStringLiteral("été"));
    // The string is a four-byte little-endian length, then UTF-8: two bytes for each é and one for
    // t make 5. The explicit size 9 keeps the zero bytes of the length from ending the literal.
    // The file is still open here, so the write must be visible at once.
    EXPECT_EQ(Lire(chemin), QByteArray("\x05\0\0\0\xC3\xA9t\xC3\xA9", 9));
    EXPECT_TRUE(fichier->EstAccessible());
}

TEST(FichierReseau, PlainOpenKeepsTheContentAndWritesInPlace)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    EcrireFichierReseau(chemin, "abcdef");
    // Permission to create must not truncate a file that already exists.
    auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, true);
    uint16_t mot = 0;
    fichier->ReadWord(mot);
    // Little-endian: 'a' (0x61) is the low byte and 'b' (0x62) the high one. The read leaves the
    // position at 2, so the next byte written replaces 'c'.
    EXPECT_EQ(mot, 0x6261);
    fichier->WriteByte('X');
    EXPECT_EQ(Lire(chemin), QByteArray("abXdef"));
    EXPECT_FALSE(fichier->ReecritureEnAttente());
}

TEST(FichierReseau, SafeRewriteShowsTheNewContentOnlyWhenComplete)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    EcrireFichierReseau(chemin, "ancien contenu");
    auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, false, true);
    // The stream is on the new, still empty content, not on the 14 bytes under the name.
    EXPECT_EQ(fichier->GetFlux()->GetSize(), 0);
    fichier->WriteBuffer("nouveau", 7);
    // Meanwhile the old file is whole under its name, and held in the rewrite's mode: what the
    // mode shuts out stays out, a reader it lets in reads the old content.
    EXPECT_EQ(Lire(chemin), QByteArray("ancien contenu"));
    // The file itself and the temporary one beside it.
    EXPECT_EQ(Entrees(dossier).size(), 2);
    EXPECT_TRUE(fichier->ReecritureEnAttente());
    for (Mode mode : GModes) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        // A writer shares only with this mode, as in the GOF_LectureEcriture row of the matrix;
        // the pending rewrite must hold the old file just as a plain open would.
        const bool permis = mode == Mode::GOF_LectureSeule;
        EXPECT_EQ(PeutOuvrir(chemin, mode), permis);
        EXPECT_EQ(PeutOuvrirAilleurs(chemin, mode), permis);
    }

    fichier->ValiderReecriture();
    EXPECT_FALSE(fichier->ReecritureEnAttente());
    EXPECT_EQ(Lire(chemin), QByteArray("nouveau"));
    // The temporary file has taken the name, so nothing else remains in the folder.
    EXPECT_EQ(Entrees(dossier), QStringList{QStringLiteral("base.profils")});
    // The object goes on with the file, held in its mode.
    fichier->WriteBuffer(" suite", 6);
    // The position stays after the 7 bytes already written, so the suffix is appended and goes
    // straight to the visible file.
    EXPECT_EQ(Lire(chemin), QByteArray("nouveau suite"));
    EXPECT_TRUE(PeutOuvrirAilleurs(chemin, Mode::GOF_LectureSeule));
    EXPECT_FALSE(PeutOuvrirAilleurs(chemin, Mode::GOF_Aucun));
    EXPECT_TRUE(fichier->EstAccessible());
}

TEST(FichierReseau, SafeRewriteTakesEffectWhenFreedUnlessAnExceptionFreesIt)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    EcrireFichierReseau(chemin, "ancien");
    // An empty rewrite empties the file.
    Ouvrir(chemin, Mode::GOF_LectureEcriture, false, true);
    // The object was freed at the end of the previous statement, and that alone completed the
    // rewrite without ValiderReecriture.
    EXPECT_EQ(Lire(chemin), QByteArray());

    EcrireFichierReseau(chemin, "ancien");
    EXPECT_THROW(
        {
            auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, false, true);
            fichier->WriteBuffer("nouv", 4);
            throw EAbort();
        },
        EAbort);
    // The owner was freed while the exception unwound the stack, which drops the rewrite.
    EXPECT_EQ(Lire(chemin), QByteArray("ancien"));

    // Freed from the handler of an exception raised after it was made.
    TFichierReseau* fichier = nullptr;
    try {
        // A raw pointer, because an owner declared inside the try would already be freed during
        // the unwinding, which is the case above.
        fichier =
            Creer<TFichierReseau>(chemin, Mode::GOF_LectureEcriture, TBinaryFormatter::Classe(), false, true, false);
        fichier->WriteBuffer("nouv", 4);
        throw EAbort();
    } catch (const EAbort&) {
        // Unwinding is over inside a handler, so std::uncaught_exceptions() is back to zero and
        // cannot alone tell this from a normal free. The rewrite must still be dropped, since its
        // writes were cut short.
        TObject::Free(fichier);
    }
    EXPECT_EQ(Lire(chemin), QByteArray("ancien"));

    // Made and freed within the same handler: a normal use.
    try {
        throw EAbort();
    } catch (const EAbort&) {
        // The exception being handled is older than the object and says nothing about its writes,
        // so the rewrite must take effect.
        auto dansGestionnaire = Ouvrir(chemin, Mode::GOF_LectureEcriture, false, true);
        dansGestionnaire->WriteBuffer("secours", 7);
    }
    EXPECT_EQ(Lire(chemin), QByteArray("secours"));
    EXPECT_EQ(Entrees(dossier), QStringList{QStringLiteral("base.profils")});
}

TEST(FichierReseau, SafeRewriteOfAFileOpenElsewhereFailsAndKeepsIt)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    EcrireFichierReseau(chemin, "contenu");
    // Opens that the rewrite's mode does not share: one that keeps writers out, a writer.
    for (Mode autre : {Mode::GOF_Aucun, Mode::GOF_LectureEcriture}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(autre));
        auto tenu = Ouvrir(chemin, autre);
        try {
            // Being allowed to create changes nothing here: the file exists and is held, so the
            // open fails before any content is replaced.
            Ouvrir(chemin, Mode::GOF_LectureEcriture, true, true);
            ADD_FAILURE() << "rewrote a file open elsewhere";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), MessageCreation(chemin));
        }
    }
    EXPECT_EQ(Lire(chemin), QByteArray("contenu"));
    // The refused rewrites must leave no temporary file.
    EXPECT_EQ(Entrees(dossier), QStringList{QStringLiteral("base.profils")});

    // A missing file is made by the rewrite, its folder too.
    const QString nouveau = dossier.filePath(QStringLiteral("sous/nouveau.profils"));
    {
        auto fichier = Ouvrir(nouveau, Mode::GOF_LectureEcriture, true, true);
        fichier->WriteBuffer("neuf", 4);
    }
    EXPECT_EQ(Lire(nouveau), QByteArray("neuf"));
}

TEST(FichierReseau, AReaderTheModeSharesDoesNotStopASafeRewriteAndKeepsItsContent)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    EcrireFichierReseau(chemin, "ancien");
    auto lecteur = Ouvrir(chemin, Mode::GOF_LectureSeule);
    {
        auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, false, true);
        fichier->WriteBuffer("nouveau", 7);
        // Replaces the file under the name while lecteur still has the old one open.
        fichier->ValiderReecriture();
        // The writer holds the new file in its mode.
        EXPECT_FALSE(PeutOuvrirAilleurs(chemin, Mode::GOF_LectureEcriture));
        EXPECT_FALSE(PeutOuvrirAilleurs(chemin, Mode::GOF_Aucun));
    }
    // Larger than both contents, so the count returned by Read shows the real length: 6 for the
    // old content, 7 for the new.
    QByteArray lu(16, '\0');
    lecteur->GetFlux()->SetPosition(0);
    lu.resize(lecteur->GetFlux()->Read(lu.data(), int32_t(lu.size())));
    EXPECT_EQ(lu, QByteArray("ancien"));
    EXPECT_EQ(Lire(chemin), QByteArray("nouveau"));
    // A new open goes by the name and finds the 7 new bytes, although lecteur is still open on the
    // old file.
    EXPECT_EQ(Ouvrir(chemin, Mode::GOF_LectureSeule)->GetFlux()->GetSize(), 7);
}

TEST(FichierReseau, ReplacingTheFileAnotherObjectHoldsKeepsItHeldThroughout)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    EcrireFichierReseau(chemin, "ancien");
    TObjetPossede<TFichierReseau> modele(
        Creer<TFichierReseau>(new TMemoryStream(QByteArray("nouveau")), TBinaryFormatterWithSize::Classe(), true));
    auto tenu = Ouvrir(chemin, Mode::GOF_LectureEcriture);
    {
        // Takes the file from the object holding it instead of opening it by path, since tenu
        // would refuse a second writer. The replacement is complete when the constructor returns.
        TObjetPossede<TFichierReseau> remplacant(Creer<TFichierReseau>(modele.get(), *tenu, Mode::GOF_LectureEcriture));
        EXPECT_FALSE(remplacant->ReecritureEnAttente());
        // The holder's class, not the model's.
        EXPECT_EQ(remplacant->Formateur()->ClassType(), TBinaryFormatter::Classe());
        EXPECT_EQ(Lire(chemin), QByteArray("nouveau"));
        // Both the old file and the new one are held until the holder lets go.
        EXPECT_FALSE(PeutOuvrirAilleurs(chemin, Mode::GOF_LectureEcriture));
        tenu.reset();
        // The old file is no longer held by tenu, so this refusal comes from remplacant's hold on
        // the new one.
        EXPECT_FALSE(PeutOuvrirAilleurs(chemin, Mode::GOF_LectureEcriture));
        EXPECT_TRUE(PeutOuvrirAilleurs(chemin, Mode::GOF_LectureSeule));
        remplacant->WriteBuffer("!", 1);
    }
    // The byte landed after the 7 copied ones, so the replacing object was left at the end of its
    // content.
    EXPECT_EQ(Lire(chemin), QByteArray("nouveau!"));
    EXPECT_EQ(Entrees(dossier), QStringList{QStringLiteral("base.profils")});

    // An object on no disk file holds nothing to replace.
    EXPECT_THROW(Creer<TFichierReseau>(modele.get(), *modele, Mode::GOF_LectureEcriture), EInvalidCast);
}

TEST(FichierReseau, ModelIsCopiedWholeAndAtOnce)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("copie.profils"));
    EcrireFichierReseau(chemin, "ancienne copie");
    auto* memoire = new TMemoryStream();
    TObjetPossede<TFichierReseau> modele(Creer<TFichierReseau>(memoire, TBinaryFormatterWithSize::Classe(), true));
    memoire->WriteBuffer("contenu du modele", 17);
    // Moves off the start on purpose: a copy made from the current position would give only "du
    // modele".
    memoire->SetPosition(8);
    {
        TObjetPossede<TFichierReseau> copie(
            Creer<TFichierReseau>(modele.get(), chemin, Mode::GOF_LectureEcriture, true, true, false));
        // No class was passed, so the copy takes the model's formatter; the second copy below
        // passes one, which wins.
        EXPECT_EQ(copie->Formateur()->ClassType(), TBinaryFormatterWithSize::Classe());
        EXPECT_FALSE(copie->ReecritureEnAttente());
        EXPECT_EQ(Lire(chemin), QByteArray("contenu du modele"));
    }
    // An empty model leaves an empty file.
    memoire->SetSize(0);
    TObjetPossede<TFichierReseau> vide(Creer<TFichierReseau>(modele.get(), chemin, Mode::GOF_LectureEcriture, true,
                                                             true, false, TBinaryFormatter::Classe()));
    EXPECT_EQ(vide->Formateur()->ClassType(), TBinaryFormatter::Classe());
    EXPECT_EQ(Lire(chemin), QByteArray());
    EXPECT_EQ(Entrees(dossier), QStringList{QStringLiteral("copie.profils")});
}

TEST(FichierReseau, InMemoryFileAnswersForItsAggregatedFormatter)
{
    auto* memoire = new TMemoryStream();
    TObjetPossede<TFichierReseau> fichier(Creer<TFichierReseau>(memoire, TBinaryFormatter::Classe(), true));
    EXPECT_FALSE(fichier->EstAccessible());
    EXPECT_EQ(fichier->GetEncodage(), TEncoding::UTF8());
    {
        // The inner scope releases both interface references before the final count is checked.
        Ref<IBinaryFormatter> binaire = Supports<IBinaryFormatter>(fichier->AsIInterface());
        ASSERT_TRUE(binaire);
        // The interface pointer is brought back to the formatter object and then to the base class
        // that Formateur() returns, so that the same object is compared on both sides.
        EXPECT_EQ(static_cast<TCustomFormateur*>(dynamic_cast<TBinaryFormatter*>(binaire.get())), fichier->Formateur());
        // The formatter's references keep the file object.
        EXPECT_EQ(fichier->CompteurPropre(), 1);
        Ref<IFormatter> formateur = Supports<IFormatter>(fichier->AsIInterface());
        // IFormatter is answered by the file object itself, unlike IBinaryFormatter, which comes
        // from its formatter.
        EXPECT_EQ(formateur.get(), static_cast<IFormatter*>(fichier.get()));
        formateur->WriteInteger(42);
        formateur->WriteString(QStringLiteral("a"));
    }
    // A count of zero does not free the object here: the owner still holds it, and it is used on
    // the next lines.
    EXPECT_EQ(fichier->CompteurPropre(), 0);
    // 42 takes four little-endian bytes, then comes the length 1 in four bytes and the letter: 9
    // in all.
    EXPECT_EQ(memoire->Octets(), QByteArray("\x2A\0\0\0\x01\0\0\0a", 9));
    EXPECT_THROW(Creer<TFichierReseau>(new TMemoryStream(), TMemoryStream::Classe(), true), EInvalidCast);
}

TEST(FichierReseau, RetriesABusyFileWithinABoundedWait)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    EcrireFichierReseau(chemin, "x");
    struct Cas
    {
        const char* Nom;
        bool Reessayer;
        // After which pause the other holder lets the file go; 0: never.
        size_t LibereApres;
        bool Ouvert;
        size_t Pauses;
    };
    // In the first case the release is tied to a pause that never happens, so the file stays held
    // and the open fails at once. In the third, four pauses pass before the file is free and the
    // next try succeeds, hence exactly 4.
    const Cas cas[] = {
        {"sans nouvel essai", false, 1, false, 0},
        {"libéré pendant la première pause", true, 1, true, 1},
        {"libéré pendant la quatrième pause", true, 4, true, 4},
        // Held for good: the retries end with the stream's error.
        {"tenu pour de bon", true, 0, false, 5},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new clock for each case, so the pauses counted belong to that case alone.
        THorlogeEssaisFactice horloge;
        auto tenu = std::make_unique<TFileStream>(chemin, fmOpenReadWrite | fmShareExclusive);
        // Stands for the other holder closing the file during a pause. Counting starts at 1, so a
        // LibereApres of 0 never matches.
        horloge.ApresPause = [&](size_t APauses) {
            if (APauses == c.LibereApres)
                tenu.reset();
        };
        if (c.Ouvert) {
            EXPECT_NO_THROW(Ouvrir(chemin, Mode::GOF_LectureSeule, false, false, c.Reessayer));
        } else {
            EXPECT_THROW(Ouvrir(chemin, Mode::GOF_LectureSeule, false, false, c.Reessayer), EFOpenError);
        }
        EXPECT_EQ(horloge.Pauses.size(), c.Pauses);
        // The main thread waits no longer than the bound in all, however long the file is held.
        EXPECT_LE(horloge.TotalPauses(), TEssaisBornes::AttenteMaximale);
    }
}

TEST(FichierReseau, FullDiskNeverReplacesTheOldFile)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    const QByteArray ancien("ancien contenu");
    // Four times the size limit set below: 8 of its 32 chunks reach the limit, so the failure
    // comes in the middle of the rewrite.
    const QByteArray gros = Motif('N', 256 * 1024);
    EcrireFichierReseau(chemin, ancien);
    // The size limit of a process stands for a full disk: writes past it fail.
    auto avecDisquePlein = [&](auto AScenario) {
        // The limit applies to the whole process, and an unprivileged process cannot raise its
        // hard limit again, so it is set in a child that then ends.
        return DansUnAutreProcessus([&] {
            // The default action of SIGXFSZ kills the process; once it is ignored, the write fails
            // with EFBIG, the reason looked for in the message.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limite{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limite);
            return AScenario() ? 0 : 1;
        });
    };
    // Every failure names the file (not the temporary one beside it) and says why.
    auto ditPourquoi = [&](const QString& AMessage) {
        const bool ok = AMessage.contains(chemin) && AMessage.contains(SysErrorMessage(EFBIG)) &&
                        !AMessage.contains(QStringLiteral(".tmp"));
        if (!ok)
            fprintf(stderr, "message : %s\n", qPrintable(AMessage));
        return ok;
    };
    // Failed write, the object freed while the exception goes on.
    EXPECT_TRUE(avecDisquePlein([&] {
        try {
            auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, false, true);
            EcrireParMorceaux(*fichier, gros);
            return false;
        } catch (const EWriteError& e) {
            // The rewrite was already dropped when fichier was freed on the way to this handler.
            return ditPourquoi(e.Message());
        }
    }));
    // The model's copy fails.
    EXPECT_TRUE(avecDisquePlein([&] {
        TObjetPossede<TFichierReseau> modele(
            Creer<TFichierReseau>(new TMemoryStream(gros), TBinaryFormatter::Classe(), true));
        try {
            Creer<TFichierReseau>(modele.get(), chemin, Mode::GOF_LectureEcriture, false, true, false);
            return false;
        } catch (const EWriteError& e) {
            return ditPourquoi(e.Message());
        }
    }));
    // Short writes reported by their result only: validation refuses, and so does the end.
    EXPECT_TRUE(avecDisquePlein([&] {
        auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, false, true);
        // Failed writes no longer throw and EcrireParMorceaux ignores them, so the object itself
        // has to remember that its content is incomplete.
        fichier->SetAvecException(false);
        EcrireParMorceaux(*fichier, gros);
        try {
            fichier->ValiderReecriture();
            return false;
        } catch (const EFCreateError& e) {
            return e.Message().startsWith(QStringLiteral("Impossible de créer le fichier")) && ditPourquoi(e.Message());
        }
    }));
    EXPECT_TRUE(avecDisquePlein([&] {
        auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, false, true);
        fichier->SetAvecException(false);
        EcrireParMorceaux(*fichier, gros);
        // The result is set before fichier is freed, so exit code 0 also shows that freeing an
        // incomplete rewrite does not throw. That the rewrite was refused shows only in the old
        // content checked below.
        return true;
    }));
    // Holds for the four scenarios together: each ran on the same file, and none may have replaced
    // it or left a temporary one.
    EXPECT_EQ(Lire(chemin), ancien);
    EXPECT_EQ(Entrees(dossier), QStringList{QStringLiteral("base.profils")});
}

// Killed at each of its writes and pushes to the disk, up to the push before the replacement.
TEST(FichierReseau, KilledDuringASafeRewriteLeavesTheOldOrTheNewContent)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
    // Different letters and sizes, so a truncated or mixed file equals neither content.
    const QByteArray contenus[2] = {Motif('A', 96 * 1024), Motif('B', 160 * 1024)};
    auto reecrire = [&] {
        auto fichier = Ouvrir(chemin, Mode::GOF_LectureEcriture, true, true);
        EcrireParMorceaux(*fichier, contenus[1]);
    };
    EcrireFichierReseau(chemin, contenus[0]);
    const std::vector<TypePointInterruption> points = PointsInterruptionEssai(chemin, reecrire);
    // Collecting the points runs the rewrite to its end, which this confirms before any kill is
    // tried.
    ASSERT_EQ(Lire(chemin), contenus[1]);
    // At least one point is expected for each of the 20 chunks, plus others such as the pushes; a
    // shorter list would mean that some writes went unseen.
    ASSERT_GT(points.size(), size_t(contenus[1].size() / 8192));

    for (const TypePointInterruption& point : points) {
        SCOPED_TRACE(
            testing::Message() << (point.Genre == TypeOperationDisque::TypeGenre::Ecriture ? "write " : "push ")
                               << point.Rang << (point.FichierSuivi ? " of the file" : " of the new file")
                               << (point.Coupee ? ", cut" : ""));
        // Restores the old content, since the previous point may have let the replacement through.
        EcrireFichierReseau(chemin, contenus[0]);
        const TypeFinEcrivainEssai fin =
            ExecuterEcrivainInterrompuEssai(chemin, point, [&](const std::function<void(int)>&) { reecrire(); });
        // A writer that ended without being killed would prove nothing about this point.
        ASSERT_TRUE(fin.Interrompu) << "the writer stopped by itself: " << fin.Code;
        const QByteArray lu = Lire(chemin);
        ASSERT_TRUE(lu == contenus[0] || lu == contenus[1]) << lu.size() << " bytes, neither old nor new";
    }
}

} // namespace orv

namespace orv {

namespace {

// Leaves beside AChemin the temporary file of a full write whose process died before the end.
void LaisserTemporaireDUnCrash(const QString& AChemin)
{
    pid_t pid = fork();
    if (pid == 0) {
        auto* fichier = Creer<TFichierReseau>(AChemin, TypeModeOuvertureFichier::GOF_LectureEcriture,
                                              TBinaryFormatter::Classe(), false, true, false);
        fichier->GetFlux()->WriteBuffer("moitie", 6);
        // Leaves without freeing the object, so the rewrite is neither completed nor dropped: its
        // temporary file stays, and the end of the process closes it, so nobody holds it.
        _exit(0);
    }
    int statut = 0;
    waitpid(pid, &statut, 0);
}

int NombreCaches(const QString& ADossier)
{
    // Subtracts the base file, which must exist; the rest are the temporary files beside it.
    return int(QDir(ADossier).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size()) - 1;
}

} // namespace

TEST(FichierReseau, OpeningForWritingRemovesWhatACrashedFullWriteLeft)
{
    struct Cas
    {
        TypeModeOuvertureFichier Mode;
        bool Sure;
        bool Supprime;
    };
    // Opening to read leaves the orphan alone; every opening to write removes it, whether or not
    // it is a safe rewrite.
    const Cas cas[] = {
        {TypeModeOuvertureFichier::GOF_LectureSeule, false, false},
        {TypeModeOuvertureFichier::GOF_LectureEcriture, false, true},
        {TypeModeOuvertureFichier::GOF_LectureEcritureExclusive, false, true},
        // The rewrite's own temporary file is held, so only the orphan goes.
        {TypeModeOuvertureFichier::GOF_LectureEcriture, true, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(c.Mode));
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(QStringLiteral("base.profils"));
        {
            Ouvrir(chemin, Mode::GOF_LectureEcriture, true)->GetFlux()->WriteBuffer("base", 4);
        }
        LaisserTemporaireDUnCrash(chemin);
        // Makes sure the crash really left a file, without which the removal would pass for
        // nothing.
        ASSERT_EQ(NombreCaches(dossier.path()), 1);
        auto fichier = Ouvrir(chemin, c.Mode, false, c.Sure);
        // Reading gives 1 + 0, the orphan kept; plain writing gives 0 + 0; the safe rewrite gives
        // 0 + 1, its own temporary file, where a surviving orphan would make 2.
        EXPECT_EQ(NombreCaches(dossier.path()), (c.Supprime ? 0 : 1) + (c.Sure ? 1 : 0));
    }
}

} // namespace orv
