// The large frames' rests received off the loop thread, each read taking its room in a shared
// budget as its bytes come: when room is short, the one nearest its end goes on beyond the budget,
// and one that then sends nothing holds nobody back for long.

#include "network/LecturesHorsBoucle.h"

#include "platform/net/BoucleSockets.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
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

    TLecturesHorsBoucle Lectures{[this](uint64_t AOctets, bool AForcee) {
        if (!AForcee && Pris.load() + AOctets > Budget)
            return false;
        Pris += AOctets;
        return true;
    }};
    std::atomic<uint64_t> Pris{0};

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

} // namespace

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
    const auto decoder = [&](TypeEmetteur& AEmetteur, bool& ADecodee) {
        if (!AEmetteur.Finie || ADecodee)
            return;
        ADecodee = true;
        Pris -= AEmetteur.Lecture->Accorde;
        Lectures.DecodageTermine();
    };
    bool aDecodee = false, bDecodee = false;
    EXPECT_TRUE(Pomper(
        tous,
        [&] {
            plusPris = std::max<uint64_t>(plusPris, Pris);
            decoder(*a, aDecodee);
            decoder(*b, bDecodee);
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

} // namespace orv
