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
#include <unistd.h>

#include <QProcess>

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

// This thread at the system's default slice for the test, and again after it, whatever an
// earlier test left.
class TTrancheParDefaut
{
public:
    // Why the test cannot run here (it then skips); empty when it can.
    std::string Prendre()
    {
        if (!DemanderTrancheFilCourant(0))
            return "this thread's scheduling cannot be set here";
        FRemise = true;
        if (::getpriority(PRIO_PROCESS, 0) < 0)
            return "this thread runs above the ordinary priority: the loop keeps its slice there";
        Defaut = TrancheFilMicrosecondes();
        if (Defaut <= TrancheBoucleMicrosecondes)
            return "the system's slice (" + std::to_string(Defaut) + " us) is no longer than the loop's";
        return {};
    }
    // The system's default slice for this thread, in microseconds.
    int Defaut = 0;

    ~TTrancheParDefaut()
    {
        if (FRemise)
            (void)DemanderTrancheFilCourant(0);
    }

private:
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
    EXPECT_EQ(TrancheFilMicrosecondes(), TrancheBoucleMicrosecondes);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), gentillesse);
    // The ordinary policy still, with what resets the slice of the threads and processes it starts.
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER | SCHED_RESET_ON_FORK);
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
    ASSERT_EQ(TrancheFilMicrosecondes(), TrancheBoucleMicrosecondes);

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
                parNom[fil.Nom].insert(TrancheFilMicrosecondes(tid));
        bool tous = true;
        for (const auto& [nom, nombre] : attendus)
            tous = tous && parNom[nom].size() >= nombre;
        if (tous || std::chrono::steady_clock::now() >= limite)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (const auto& [nom, nombre] : attendus) {
        const std::vector<int> tranches(nombre, tranche.Defaut);
        EXPECT_EQ(parNom[nom], std::multiset<int>(tranches.begin(), tranches.end())) << nom;
    }
    // The loop keeps its own.
    EXPECT_EQ(TrancheFilMicrosecondes(), TrancheBoucleMicrosecondes);
}

// Whatever the loop's thread starts once it serves starts at the system's slice, whether or not
// its code asks for it: a thread a later change adds, a pool's, and a command it runs (mail,
// printing), with what they start in turn.
TEST(PrioriteTravaux, WhatTheLoopStartsOnceItServesHasTheSystemSlice)
{
    TTrancheParDefaut tranche;
    if (const std::string raison = tranche.Prendre(); !raison.empty()) {
        GTEST_SKIP() << raison;
    }
    TCommunicationTcpServeur serveur(nullptr);
    ASSERT_NO_FATAL_FAILURE(Activer(serveur));
    ASSERT_EQ(TrancheFilMicrosecondes(), TrancheBoucleMicrosecondes);

    int fil = -1;
    int filDuFil = -1;
    std::thread([&] {
        fil = TrancheFilMicrosecondes();
        std::thread([&] { filDuFil = TrancheFilMicrosecondes(); }).join();
    }).join();
    EXPECT_EQ(fil, tranche.Defaut);
    EXPECT_EQ(filDuFil, tranche.Defaut);

    // It waits on its input for as long as it is looked at.
    QProcess commande;
    commande.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(commande.waitForStarted());
    EXPECT_EQ(TrancheFilMicrosecondes(int(commande.processId())), tranche.Defaut);
    commande.closeWriteChannel();
    EXPECT_TRUE(commande.waitForFinished());

    EXPECT_EQ(TrancheFilMicrosecondes(), TrancheBoucleMicrosecondes);
}

// A loop that an administrator raised above the ordinary priority is left at its slice: the reset
// that gives what it starts the system's slice would take their raised priority away as well.
TEST(PrioriteTravaux, ARaisedLoopKeepsItsSliceAndWhatItStartsItsPriority)
{
    // On a thread of its own, which takes what it changed away with it.
    bool eleve = false;
    int avant = -1;
    int apres = -1;
    int gentillesseDuFil = 0;
    std::thread([&] {
        const pid_t boucle = ::gettid();
        eleve = ::setpriority(PRIO_PROCESS, id_t(boucle), -1) == 0;
        if (!eleve)
            return;
        avant = TrancheFilMicrosecondes();
        RaccourcirTrancheFilCourant();
        apres = TrancheFilMicrosecondes();
        std::thread([&] { gentillesseDuFil = ::getpriority(PRIO_PROCESS, id_t(::gettid())); }).join();
    }).join();
    if (!eleve) {
        GTEST_SKIP() << "a thread cannot be raised above the ordinary priority here";
    }
    EXPECT_EQ(apres, avant);
    EXPECT_EQ(gentillesseDuFil, -1);
}

} // namespace orv
