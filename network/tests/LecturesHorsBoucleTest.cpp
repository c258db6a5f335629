// The large frames' rests received off the loop thread, each read taking its room in a shared
// budget as its bytes come: when room is short, the one nearest its end goes on beyond the budget,
// and one that then sends nothing holds nobody back for long.

#include "network/LecturesHorsBoucle.h"

#include "platform/net/BoucleSockets.h"
#include "platform/rtl/GrandsBlocs.h"

#include <gtest/gtest.h>

#include <linux/perf_event.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orv {

namespace {

// A peer's end and the reader's, the frame it sends, and what came of the read.
struct TypeEmetteur
{
    int Pair = -1;
    std::vector<uint8_t> Trame;
    size_t Envoyes = 0;
    // How much of the frame the peer sends for now.
    size_t Limite = 0;
    std::vector<uint8_t> Bloc;
    std::shared_ptr<TLecturesHorsBoucle::TypeLecture> Lecture;
    bool Finie = false;

    ~TypeEmetteur()
    {
        if (Pair >= 0)
            ::close(Pair);
    }
    void Envoyer()
    {
        if (Envoyes >= Limite)
            return;
        const ssize_t n = ::send(Pair, Trame.data() + Envoyes, Limite - Envoyes, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            Envoyes += size_t(n);
    }
};

// A shared budget as the server's: room taken on the reader's thread, given back once a frame's
// decoding ends.
class LecturesHorsBoucleBudget : public ::testing::Test
{
protected:
    static constexpr uint64_t Budget = 3 * 1024 * 1024;

    // The room beyond the budget for the read that goes on beyond it: the server's is a frame's
    // ceiling; by default, as much as it likes.
    uint64_t AuDela = uint64_t(1) << 40;
    TLecturesHorsBoucle Lectures{[this](uint64_t AOctets, bool AForcee) {
        const uint64_t apres = Pris.load() + AOctets;
        if (apres > Budget && (!AForcee || apres - Budget > AuDela))
            return false;
        Pris += AOctets;
        return true;
    },
    [this] {
        const uint64_t pris = Pris.load();
        return Budget + AuDela > pris ? Budget + AuDela - pris : 0;
    }};
    std::atomic<uint64_t> Pris{0};

    // A frame read whole is decoded once, its room given back as its decoding ends.
    void Decoder(TypeEmetteur& AEmetteur, bool& ADecodee)
    {
        if (!AEmetteur.Finie || ADecodee)
            return;
        ADecodee = true;
        Pris -= AEmetteur.Lecture->Accorde;
        Lectures.DecodageTermine();
    }

    std::unique_ptr<TypeEmetteur> Commencer(size_t ATaille, size_t ALimite, uint8_t AGraine)
    {
        auto emetteur = std::make_unique<TypeEmetteur>();
        int paire[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
        emetteur->Pair = paire[0];
        emetteur->Trame.resize(ATaille);
        for (size_t i = 0; i < ATaille; ++i)
            emetteur->Trame[i] = uint8_t(i * 31 + AGraine);
        emetteur->Limite = ALimite;
        emetteur->Bloc.resize(ATaille);
        emetteur->Lecture = std::make_shared<TLecturesHorsBoucle::TypeLecture>();
        emetteur->Lecture->Descripteur = paire[1];
        emetteur->Lecture->Bloc = emetteur->Bloc.data();
        emetteur->Lecture->Taille = ATaille;
        TypeEmetteur* e = emetteur.get();
        Lectures.Lire(emetteur->Lecture, [e](TLecturesHorsBoucle::TypeLecture&) { e->Finie = true; });
        return emetteur;
    }

    // Sends what each peer has for now while the loop runs, until ACondition holds.
    template <class F>
    bool Pomper(const std::vector<TypeEmetteur*>& AEmetteurs, F ACondition, std::chrono::milliseconds ADuree)
    {
        const auto limite = std::chrono::steady_clock::now() + ADuree;
        while (!ACondition() && std::chrono::steady_clock::now() < limite) {
            for (TypeEmetteur* emetteur : AEmetteurs)
                emetteur->Envoyer();
            TBoucleSockets::Instance().Traiter(1);
        }
        return ACondition();
    }
};

// The system numbers of this process's threads named ANom.
std::set<pid_t> FilsNommes(const std::string& ANom)
{
    std::set<pid_t> fils;
    for (const auto& entree : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream flux(entree.path() / "comm");
        std::string nom;
        if (std::getline(flux, nom) && nom == ANom)
            fils.insert(pid_t(std::stoi(entree.path().filename().string())));
    }
    return fils;
}

// Counts the page faults the thread AFil takes inside the system (its copies into the process's
// memory), not those its own code takes; -1 where the system refuses.
int CompteurFautesSysteme(pid_t AFil)
{
    perf_event_attr attributs{};
    attributs.size = sizeof attributs;
    attributs.type = PERF_TYPE_SOFTWARE;
    attributs.config = PERF_COUNT_SW_PAGE_FAULTS;
    attributs.exclude_user = 1;
    attributs.exclude_hv = 1;
    return int(::syscall(SYS_perf_event_open, &attributs, AFil, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

} // namespace

// A large frame's block is mapped untouched, its pages made as they are first written. Made by
// the system's copy of a receive, each page's fault holds the process's memory map lock while a
// huge page is cleared (compacted for first, at times), and the reader, below the loop's priority,
// was preempted there: the loop's next allocation of its own waited for it (13 ms beside four
// 199 MiB frames on a busy machine). The reader makes them itself before it receives.
TEST(LecturesHorsBoucle, TheReaderMakesTheBlocksPagesBeforeTheSystemCopiesIntoThem)
{
    const std::set<pid_t> avant = FilsNommes("orv-lectures");
    TLecturesHorsBoucle lectures;
    pid_t lecteur = 0;
    for (const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         lecteur == 0 && std::chrono::steady_clock::now() < limite;) {
        for (const pid_t fil : FilsNommes("orv-lectures"))
            if (avant.count(fil) == 0)
                lecteur = fil;
        if (lecteur == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(lecteur, 0);

    // One read into pages made already first, so that the reader's own first steps are behind it.
    const auto lire = [&](uint8_t* ABloc, size_t ATaille) {
        int paire[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire), 0);
        std::vector<uint8_t> trame(ATaille);
        for (size_t i = 0; i < ATaille; ++i)
            trame[i] = uint8_t(i * 7 + 3);
        auto lecture = std::make_shared<TLecturesHorsBoucle::TypeLecture>();
        lecture->Descripteur = paire[1];
        lecture->Bloc = ABloc;
        lecture->Taille = ATaille;
        bool finie = false;
        lectures.Lire(lecture, [&](TLecturesHorsBoucle::TypeLecture&) { finie = true; });
        size_t envoyes = 0;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!finie && std::chrono::steady_clock::now() < limite) {
            if (envoyes < ATaille)
                if (const ssize_t n = ::send(paire[0], trame.data() + envoyes, ATaille - envoyes,
                                             MSG_DONTWAIT | MSG_NOSIGNAL);
                    n > 0)
                    envoyes += size_t(n);
            TBoucleSockets::Instance().Traiter(1);
        }
        ::close(paire[0]);
        EXPECT_TRUE(finie && lecture->Complete);
        EXPECT_EQ(std::memcmp(ABloc, trame.data(), ATaille), 0);
    };
    std::vector<uint8_t> faits(256 * 1024, 1);
    lire(faits.data(), faits.size());

    const int compteur = CompteurFautesSysteme(lecteur);
    if (compteur < 0) {
        GTEST_SKIP() << "the system does not count this process's page faults here (" << std::strerror(errno) << ")";
    }
    // A frame's block as the loop hands it: mapped for it, its first bytes alone touched.
    constexpr size_t Taille = 16 * 1024 * 1024;
    auto* bloc = static_cast<uint8_t*>(AllouerGrandBloc(Taille));
    bloc[0] = 0;
    lire(bloc, Taille);
    uint64_t fautes = 0;
    EXPECT_EQ(::read(compteur, &fautes, sizeof fautes), ssize_t(sizeof fautes));
    ::close(compteur);
    LibererGrandBloc(bloc, Taille);
    EXPECT_EQ(fautes, 0U) << "page faults taken by the reader inside the system's copies";
}

// Room is short, and the read nearest its end is a peer that sent all its frame but the end and
// then nothing: once it has gone beyond the budget and stays silent, it loses its turn, and the
// frames that waited go on and end; it ends too once its last bytes come and room is back.
TEST_F(LecturesHorsBoucleBudget, AReadBeyondTheBudgetThatGoesSilentHoldsNoOtherFrameBack)
{
    constexpr size_t Grande = 4 * 1024 * 1024;
    constexpr size_t Petite = 1024 * 1024;
    // A frame read whole, still being decoded: no read may go beyond the budget meanwhile.
    const auto decodee = Commencer(512 * 1024, 512 * 1024, 1);
    ASSERT_TRUE(Pomper({decodee.get()}, [&] { return decodee->Finie; }, std::chrono::seconds(5)));
    ASSERT_TRUE(decodee->Lecture->Complete);
    const auto a = Commencer(Grande, Grande, 2);
    const auto b = Commencer(Grande, Grande, 3);
    ASSERT_TRUE(Pomper({a.get(), b.get()}, [&] { return Lectures.EnAttenteDePlace() == 2; }, std::chrono::seconds(5)))
        << Lectures.EnAttenteDePlace() << " waiting, " << Pris << " bytes of room taken";
    const auto silencieux = Commencer(Petite, Petite - 1024, 4);
    const std::vector<TypeEmetteur*> tous{a.get(), b.get(), silencieux.get()};
    ASSERT_TRUE(Pomper(tous, [&] { return Lectures.EnAttenteDePlace() == 3; }, std::chrono::seconds(5)))
        << Lectures.EnAttenteDePlace() << " waiting, " << Pris << " bytes of room taken";
    // The decoding ends: the silent peer's read is nearest its end and goes beyond the budget.
    Lectures.DecodageTermine();
    ASSERT_TRUE(Pomper(tous, [&] { return silencieux->Lecture->Recus == Petite - 1024; }, std::chrono::seconds(5)));
    // The large frames end, each decoded once read, its room given back.
    uint64_t plusPris = 0;
    bool aDecodee = false, bDecodee = false;
    EXPECT_TRUE(Pomper(
        tous,
        [&] {
            plusPris = std::max<uint64_t>(plusPris, Pris);
            Decoder(*a, aDecodee);
            Decoder(*b, bDecodee);
            return aDecodee && bDecodee;
        },
        std::chrono::seconds(8)))
        << "the large frames waited on a silent read beyond the budget: " << a->Lecture->Recus << " and "
        << b->Lecture->Recus << " bytes received";
    for (const TypeEmetteur* emetteur : {a.get(), b.get()}) {
        EXPECT_TRUE(emetteur->Lecture->Complete && emetteur->Bloc == emetteur->Trame);
    }
    // Beyond the budget by the silent frame and one large frame at most.
    EXPECT_LE(plusPris, Budget + Petite + Grande);
    silencieux->Limite = Petite;
    ASSERT_TRUE(Pomper(tous, [&] { return silencieux->Finie; }, std::chrono::seconds(5)));
    EXPECT_TRUE(silencieux->Lecture->Complete && silencieux->Bloc == silencieux->Trame);
}

// Room beyond the budget is bounded, as the server's is by a frame's ceiling. A read beyond it
// that sends all its frame but the end and pauses while another waits loses its turn holding what
// it took; the next may only go on beyond the budget if its whole rest fits in the room left
// there: taking that room and waiting for more, it left none for the paused frame's last bytes
// once they came, and the two waited on each other for good, with every large frame behind them.
TEST_F(LecturesHorsBoucleBudget, AReadThatLostItsTurnCanStillEndWhenItsLastBytesCome)
{
    constexpr size_t Grande = 4 * 1024 * 1024;
    AuDela = Grande;
    const auto enPause = Commencer(Grande, Grande - 1024, 5);
    ASSERT_TRUE(Pomper({enPause.get()}, [&] { return Lectures.OctetsRecus() == Grande - 1024; },
                       std::chrono::seconds(5)))
        << Lectures.OctetsRecus() << " bytes received, " << Pris << " bytes of room taken";
    const auto suivante = Commencer(Grande, Grande, 6);
    const std::vector<TypeEmetteur*> tous{enPause.get(), suivante.get()};
    // The paused read loses its turn once it has been silent a while with the other waiting; what
    // the other then takes beyond the budget shows when it went on. Its peer's last bytes come after.
    Pomper(tous, [&] { return Lectures.OctetsRecus() > Grande - 1024; },
           std::chrono::milliseconds(TLecturesHorsBoucle::SilencePrioritaireMs + 1000));
    enPause->Limite = Grande;
    uint64_t plusPris = 0;
    bool pauseDecodee = false, suivanteDecodee = false;
    EXPECT_TRUE(Pomper(
        tous,
        [&] {
            plusPris = std::max<uint64_t>(plusPris, Pris);
            Decoder(*enPause, pauseDecodee);
            Decoder(*suivante, suivanteDecodee);
            return pauseDecodee && suivanteDecodee;
        },
        std::chrono::seconds(8)))
        << "the two frames wait on each other: " << enPause->Lecture->Recus << " and " << suivante->Lecture->Recus
        << " bytes received, " << Pris << " bytes of room taken, " << Lectures.EnAttenteDePlace() << " waiting";
    for (const TypeEmetteur* emetteur : tous) {
        EXPECT_TRUE(emetteur->Lecture->Complete && emetteur->Bloc == emetteur->Trame);
    }
    EXPECT_LE(plusPris, Budget + AuDela);
}

} // namespace orv
