#pragma once
// A writer ended at every disk operation it makes, one child process per operation: a kill at a
// random moment reached the same few states again and again, a thousand forks for what the
// operations' count of forks reaches every time. A kill can only leave on the disk the
// operations that completed before it (and, for a long append, its first pages), so ending the
// writer just after each write, just before each push to the disk (before the rename that
// follows one) and in the middle of each append leaves every state a kill can.

#include "platform/stream/FileStream.h"

#include <QFileInfo>

#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace orv {

// One disk operation of a writer, named so that a second run of the same work finds it again
// whatever the order of its threads: the ARang-th operation of its genre on the followed file
// (or on any other file: a new image beside it). Coupee: a write that extended its file, ended
// with half of its bytes there.
struct TypePointInterruption
{
    TypeOperationDisque::TypeGenre Genre = TypeOperationDisque::TypeGenre::Ecriture;
    bool FichierSuivi = false;
    int Rang = 0;
    bool Coupee = false;

    friend bool operator==(const TypePointInterruption&, const TypePointInterruption&) = default;
};

// Ranks a writer's operations as they come, from any thread.
class TRangsOperationsEssai
{
public:
    explicit TRangsOperationsEssai(const QString& AFichierSuivi)
        : FSuivi(QFile::encodeName(QFileInfo(AFichierSuivi).canonicalFilePath()))
    {}

    // The operation's point (not cut); AAjout: the write ended at its file's end.
    TypePointInterruption Classer(const TypeOperationDisque& AOperation, bool& AAjout)
    {
        char chemin[4096];
        const QByteArray lien = "/proc/self/fd/" + QByteArray::number(AOperation.Handle);
        const ssize_t n = ::readlink(lien.constData(), chemin, sizeof chemin);
        const bool suivi = n > 0 && QByteArray(chemin, int(n)) == FSuivi;
        struct stat etat
        {};
        AAjout = AOperation.Genre == TypeOperationDisque::TypeGenre::Ecriture &&
                 ::fstat(AOperation.Handle, &etat) == 0 &&
                 etat.st_size == AOperation.Position + AOperation.Octets.size();
        std::lock_guard verrou(FVerrou);
        const int rang = FRangs[{AOperation.Genre, suivi}]++;
        return {AOperation.Genre, suivi, rang, false};
    }

private:
    QByteArray FSuivi;
    std::mutex FVerrou;
    std::map<std::tuple<TypeOperationDisque::TypeGenre, bool>, int> FRangs;
};

// Runs ATravail here with its disk operations recorded; answers the points at which to end it:
// each operation, and each write that extended its file once more, cut.
inline std::vector<TypePointInterruption> PointsInterruptionEssai(const QString& AFichierSuivi,
                                                                  const std::function<void()>& ATravail)
{
    TRangsOperationsEssai rangs(AFichierSuivi);
    std::mutex verrou;
    std::vector<TypePointInterruption> points;
    {
        TPanneDisque observee(TypePanneDisque{.Observateur = [&](const TypeOperationDisque& AOperation) {
            bool ajout = false;
            TypePointInterruption point = rangs.Classer(AOperation, ajout);
            std::lock_guard garde(verrou);
            points.push_back(point);
            if (ajout && AOperation.Octets.size() > 1) {
                point.Coupee = true;
                points.push_back(point);
            }
        }});
        ATravail();
    }
    return points;
}

// How a writer run by ExecuterEcrivainInterrompuEssai ended.
struct TypeFinEcrivainEssai
{
    // Killed at its point; otherwise it ended by itself with Code (0: its work done without
    // reaching the point, 3: an exception, -1: neither).
    bool Interrompu = false;
    int Code = -1;
    // What ATravail confirmed before the end, in order.
    std::vector<int> Confirmes;
};

// Runs ATravail in a child process, killed (SIGKILL) at APoint; ATravail confirms what returned
// through the function it is given, which the parent receives even when the kill follows.
inline TypeFinEcrivainEssai
ExecuterEcrivainInterrompuEssai(const QString& AFichierSuivi, const TypePointInterruption& APoint,
                                const std::function<void(const std::function<void(int)>& AConfirmer)>& ATravail)
{
    TypeFinEcrivainEssai fin;
    int tube[2];
    if (::pipe(tube) != 0)
        return fin;
    const pid_t pid = ::fork();
    if (pid < 0)
        return fin;
    if (pid == 0) {
        ::close(tube[0]);
        int code = 0;
        try {
            TRangsOperationsEssai rangs(AFichierSuivi);
            TPanneDisque panne(TypePanneDisque{.Observateur = [&](const TypeOperationDisque& AOperation) {
                bool ajout = false;
                TypePointInterruption point = rangs.Classer(AOperation, ajout);
                point.Coupee = APoint.Coupee;
                if (point != APoint || (APoint.Coupee && !ajout))
                    return;
                if (APoint.Coupee &&
                    ::ftruncate(AOperation.Handle, off_t(AOperation.Position + AOperation.Octets.size() / 2)) != 0)
                    ::_exit(6);
                ::kill(::getpid(), SIGKILL);
            }});
            ATravail([&](int ANumero) {
                if (::write(tube[1], &ANumero, sizeof ANumero) != sizeof ANumero)
                    ::_exit(5);
            });
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    ::close(tube[1]);
    int numero = 0;
    while (::read(tube[0], &numero, sizeof numero) == sizeof numero)
        fin.Confirmes.push_back(numero);
    ::close(tube[0]);
    int etat = 0;
    if (::waitpid(pid, &etat, 0) != pid)
        return fin;
    fin.Interrompu = WIFSIGNALED(etat) && WTERMSIG(etat) == SIGKILL;
    if (WIFEXITED(etat))
        fin.Code = WEXITSTATUS(etat);
    return fin;
}

} // namespace orv
