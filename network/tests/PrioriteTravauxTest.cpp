// The threads that do a large frame's or a large call's bulk work for the loop run below the
// loop's priority, and the loop keeps its own: on a busy machine the loop's turns then do not
// queue for a core behind the work they handed off. Read from the system's own record of each
// thread, not from timings.

#include "network/LecturesHorsBoucle.h"
#include "network/TravauxHorsBoucle.h"
#include "platform/rtl/Threads.h"

#include <sys/resource.h>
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

} // namespace orv
