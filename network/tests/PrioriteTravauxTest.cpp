// The threads that do a large frame's or a large call's bulk work for the loop run below the
// loop's priority, and the loop keeps its own: on a busy machine the loop's turns then do not
// queue for a core behind the work they handed off. Read from the system's own record of each
// thread, not from timings.

#include "network/LecturesHorsBoucle.h"
#include "network/TravauxHorsBoucle.h"
#include "network/VclCommTcp.h"
#include "platform/rtl/Threads.h"

#include <QScopeGuard>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace orv {

namespace {

struct TFilVu
{
    std::string Nom;
    int Gentillesse = 0;
};

// Every thread of the process, by its system number: its name and its nice value as the
// scheduler holds them (/proc/self/task/<tid>/stat).
std::map<pid_t, TFilVu> FilsDuProcessus()
{
    std::map<pid_t, TFilVu> fils;
    for (const auto& entree : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream flux(entree.path() / "stat");
        std::string ligne;
        if (!std::getline(flux, ligne))
            continue; // ended meanwhile
        const size_t ouvrante = ligne.find('('), fermante = ligne.rfind(')');
        if (ouvrante == std::string::npos || fermante == std::string::npos)
            continue;
        TFilVu fil;
        fil.Nom = ligne.substr(ouvrante + 1, fermante - ouvrante - 1);
        // After the name: the state (the stat's third field) ... the nice value (its 19th).
        std::istringstream reste(ligne.substr(fermante + 2));
        std::string champ;
        for (int i = 3; i <= 19 && reste >> champ; ++i)
            if (i == 19)
                fil.Gentillesse = std::stoi(champ);
        fils[pid_t(std::stoi(entree.path().filename().string()))] = fil;
    }
    return fils;
}

} // namespace

TEST(PrioriteTravaux, TheBulkThreadsRunBelowTheLoopWhichKeepsItsOwn)
{
    const pid_t boucle = ::gettid();
    const int gentillesseBoucle = ::getpriority(PRIO_PROCESS, id_t(boucle));
    if (gentillesseBoucle + EcartPrioriteTravauxDeFond > 19) {
        GTEST_SKIP() << "the test runs at nice " << gentillesseBoucle << ": no room below it";
    }
    // Only the threads started here are looked at, whatever other tests left running.
    const std::map<pid_t, TFilVu> avant = FilsDuProcessus();

    TTravauxHorsBoucle decodages(2);
    TLecturesHorsBoucle lectures;
    // A login waits for the identification's workers: they keep the loop's priority.
    TTravauxHorsBoucle identification(1, nullptr, TTravauxHorsBoucle::TypePriorite::CelleDeLaBoucle);

    // A thread names itself once its priority is set: its name seen, its priority is final.
    std::map<std::string, std::multiset<int>> parNom;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        parNom.clear();
        for (const auto& [tid, fil] : FilsDuProcessus()) {
            if (avant.count(tid) == 0 && (fil.Nom == "orv-travaux" || fil.Nom == "orv-lectures")) {
                parNom[fil.Nom].insert(fil.Gentillesse);
                EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(tid)), fil.Gentillesse) << fil.Nom << " " << tid;
            }
        }
        if ((parNom["orv-travaux"].size() >= 3 && parNom["orv-lectures"].size() >= 1) ||
            std::chrono::steady_clock::now() >= limite)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const int dessous = gentillesseBoucle + EcartPrioriteTravauxDeFond;
    EXPECT_GT(dessous, gentillesseBoucle);
    // The decoding workers below, the identification's worker at the loop's.
    EXPECT_EQ(parNom["orv-travaux"], (std::multiset<int>{gentillesseBoucle, dessous, dessous}));
    EXPECT_EQ(parNom["orv-lectures"], (std::multiset<int>{dessous}));
    // The loop's thread, which started them, is left where it was.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(boucle)), gentillesseBoucle);
    EXPECT_EQ(FilsDuProcessus().at(boucle).Gentillesse, gentillesseBoucle);
}

// Woken by a socket, the loop goes before a thread of its weight part way through the system's
// default slice (a client, a build): the thread that serves the sockets asks for short slices
// once the server is up, and keeps its nice value.
TEST(PrioriteTravaux, TheLoopAsksShortSlicesOnceItServes)
{
    // The system's default slice for this thread first, whatever an earlier test left.
    struct
    {
        uint32_t Taille = 48, Politique = SCHED_OTHER;
        uint64_t Options = 0;
        int32_t Gentillesse = 0;
        uint32_t Priorite = 0;
        uint64_t Duree = 0, Echeance = 0, Periode = 0;
    } parDefaut;
    const auto remettre = [&] {
        parDefaut.Gentillesse = ::getpriority(PRIO_PROCESS, 0);
        return ::syscall(SYS_sched_setattr, 0, &parDefaut, 0U) == 0;
    };
    if (::sched_getscheduler(0) != SCHED_OTHER || !remettre()) {
        GTEST_SKIP() << "this thread's scheduling cannot be set here";
    }
    const auto aLaFin = qScopeGuard([&] { remettre(); });
    const int defaut = TrancheFilCourantMicrosecondes();
    if (defaut <= TrancheBoucleMicrosecondes) {
        GTEST_SKIP() << "the system's slice (" << defaut << " us) is no longer than the loop's";
    }
    const int gentillesse = ::getpriority(PRIO_PROCESS, 0);

    TCommunicationTcpServeur serveur(nullptr);
    serveur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
    serveur.SetPortLocal(QStringLiteral("0"));
    ASSERT_TRUE(serveur.Activer(true));
    EXPECT_EQ(TrancheFilCourantMicrosecondes(), TrancheBoucleMicrosecondes);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), gentillesse);
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
}

} // namespace orv
