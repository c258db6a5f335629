// The threads that do a large frame's or a large call's bulk work for the loop run below the
// loop's priority, and the loop keeps its own: on a busy machine the loop's turns then do not
// queue for a core behind the work they handed off. Read from the system's own record of each
// thread, not from timings.

#include "network/EmissionsHorsBoucle.h"
#include "network/LecturesHorsBoucle.h"
#include "network/TravauxHorsBoucle.h"
#include "network/VclCommTcp.h"
#include "platform/rtl/RestitutionMemoire.h"
#include "platform/rtl/Threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

namespace {

// The system's record of a thread's scheduling (its first version): the C library has no wrapper.
struct TypeAttributsFil
{
    uint32_t Taille = 48, Politique = SCHED_OTHER;
    uint64_t Options = 0;
    int32_t Gentillesse = 0;
    uint32_t Priorite = 0;
    uint64_t Duree = 0, Echeance = 0, Periode = 0;
};

// The slice the scheduler gives the thread AFil, in microseconds; -1 where it cannot be read.
int TrancheDuFil(pid_t AFil)
{
    TypeAttributsFil attributs;
    if (::syscall(SYS_sched_getattr, AFil, &attributs, unsigned(sizeof attributs), 0U) != 0)
        return -1;
    return int(attributs.Duree / 1000);
}

// This thread at the system's default slice for the test, and again after it, whatever an
// earlier test left.
class TTrancheParDefaut
{
public:
    // Why the test cannot run here (it then skips); empty when it can.
    std::string Prendre()
    {
        if (::sched_getscheduler(0) != SCHED_OTHER || !Remettre())
            return "this thread's scheduling cannot be set here";
        FRemise = true;
        Defaut = TrancheFilCourantMicrosecondes();
        if (Defaut <= TrancheBoucleMicrosecondes)
            return "the system's slice (" + std::to_string(Defaut) + " us) is no longer than the loop's";
        return {};
    }
    // The system's default slice for this thread, in microseconds.
    int Defaut = 0;

    ~TTrancheParDefaut()
    {
        if (FRemise)
            (void)Remettre();
    }

private:
    static bool Remettre()
    {
        TypeAttributsFil parDefaut;
        parDefaut.Gentillesse = ::getpriority(PRIO_PROCESS, 0);
        return ::syscall(SYS_sched_setattr, 0, &parDefaut, 0U) == 0;
    }
    bool FRemise = false;
};

void Activer(TCommunicationTcpServeur& AServeur)
{
    AServeur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
    AServeur.SetPortLocal(QStringLiteral("0"));
    ASSERT_TRUE(AServeur.Activer(true));
}

} // namespace

// Woken by a socket, the loop goes before a thread of its weight part way through the system's
// default slice (a client, a build): the thread that serves the sockets asks for short slices
// once the server is up, and keeps its nice value.
TEST(PrioriteTravaux, TheLoopAsksShortSlicesOnceItServes)
{
    TTrancheParDefaut tranche;
    if (const std::string raison = tranche.Prendre(); !raison.empty()) {
        GTEST_SKIP() << raison;
    }
    const int gentillesse = ::getpriority(PRIO_PROCESS, 0);

    TCommunicationTcpServeur serveur(nullptr);
    ASSERT_NO_FATAL_FAILURE(Activer(serveur));
    EXPECT_EQ(TrancheFilCourantMicrosecondes(), TrancheBoucleMicrosecondes);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), gentillesse);
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
}

// A thread inherits the slice of the thread that starts it, and the loop starts its helpers
// once it serves, at their first use. They keep the system's slice: the loop goes before them
// by its shorter one (a woken thread preempts only a thread with a longer slice), and they
// are the threads of its weight beside it when the frames are large.
TEST(PrioriteTravaux, TheThreadsTheLoopStartsKeepTheSystemSlice)
{
    TTrancheParDefaut tranche;
    if (const std::string raison = tranche.Prendre(); !raison.empty()) {
        GTEST_SKIP() << raison;
    }
    const std::map<pid_t, TFilVu> avant = FilsDuProcessus();

    TCommunicationTcpServeur serveur(nullptr);
    ASSERT_NO_FATAL_FAILURE(Activer(serveur));
    ASSERT_EQ(TrancheFilCourantMicrosecondes(), TrancheBoucleMicrosecondes);

    TTravauxHorsBoucle decodages(2);
    TTravauxHorsBoucle identification(1, nullptr, TTravauxHorsBoucle::TypePriorite::CelleDeLaBoucle);
    TLecturesHorsBoucle lectures;
    TEmissionsHorsBoucle emissions(2, [](uint64_t, const QByteArray&, int, int) {});
    TRestitutionMemoire restitution;
    restitution.Demander();

    const std::map<std::string, size_t> attendus{
        {"orv-travaux", 3}, {"orv-lectures", 1}, {"orv-emissions", 2}, {"orv-restitution", 1}};
    std::map<std::string, std::multiset<int>> parNom;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        parNom.clear();
        for (const auto& [tid, fil] : FilsDuProcessus())
            if (avant.count(tid) == 0 && attendus.count(fil.Nom) != 0)
                parNom[fil.Nom].insert(TrancheDuFil(tid));
        bool tous = true;
        for (const auto& [nom, nombre] : attendus)
            tous = tous && parNom[nom].size() >= nombre;
        if (tous || std::chrono::steady_clock::now() >= limite)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (const auto& [nom, nombre] : attendus)
        {
        const std::vector<int> tranches(nombre, tranche.Defaut);
        EXPECT_EQ(parNom[nom], std::multiset<int>(tranches.begin(), tranches.end())) << nom;
    }
    // The loop keeps its own.
    EXPECT_EQ(TrancheFilCourantMicrosecondes(), TrancheBoucleMicrosecondes);
}

} // namespace orv
