// The broadcast rows' receivers against a bare listener: what the clock waits for (every peer's
// whole frame, however it arrives) and what the peers open afterwards (the same bytes, in order).

#include "tests/load/ReceveursDiffusion.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orv {

namespace c = charge;
namespace p = pair;

namespace {

// Peers connected to a listener of the test's, each with the server's end of its connection.
class PairsBranches
{
public:
    explicit PairsBranches(size_t ANombre)
    {
        FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof(adresse);
        EXPECT_EQ(::bind(FEcoute, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)), 0);
        EXPECT_EQ(::listen(FEcoute, 64), 0);
        ::getsockname(FEcoute, reinterpret_cast<sockaddr*>(&adresse), &taille);
        // One at a time: each server end is its own peer's.
        for (size_t i = 0; i < ANombre; ++i) {
            Pairs.push_back(std::make_unique<p::PairProtocole>());
            Pairs.back()->Connecter("127.0.0.1", ntohs(adresse.sin_port));
            Serveurs.push_back(::accept4(FEcoute, nullptr, nullptr, SOCK_CLOEXEC));
        }
    }
    ~PairsBranches()
    {
        for (const int s : Serveurs)
            if (s >= 0)
                ::close(s);
        ::close(FEcoute);
    }

    void Ecrire(size_t APair, const p::Octets& AOctets, size_t ADebut = 0, size_t AFin = SIZE_MAX)
    {
        AFin = std::min(AFin, AOctets.size());
        for (size_t envoye = ADebut; envoye < AFin;) {
            const ssize_t n = ::send(Serveurs[APair], AOctets.data() + envoye, AFin - envoye, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            envoye += size_t(n);
        }
    }
    void FermerServeur(size_t APair)
    {
        ::close(Serveurs[APair]);
        Serveurs[APair] = -1;
    }

    std::vector<std::unique_ptr<p::PairProtocole>> Pairs;
    std::vector<int> Serveurs;

private:
    int FEcoute = -1;
};

// A zipped frame pushing an order of that name whose bytes are AOrdre.
p::Octets Trame(const std::string& ANom, const p::Octets& AOrdre)
{
    p::Message m;
    m.Ordre = p::OrdreEnvoyerOrdreReseau;
    m.Donnees = p::DonneesEnvoiOrdreReseau(ANom, 0, 8, AOrdre);
    return p::EnvelopperZippe(p::EncoderMessage(m));
}

// Bytes that deflate leaves about as large as they are.
p::Octets Bruit(size_t ATaille)
{
    p::Octets o(ATaille);
    uint32_t x = 2463534242u;
    for (uint8_t& b : o) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    return o;
}

// Every way a frame may reach its peer: the round ends once each is whole, and each peer then
// opens exactly the order it was sent.
TEST(ReceveursDiffusion, WaitsForEveryWholeFrameAndHandsItBack)
{
    struct Cas
    {
        const char* Nom;
        p::Octets Ordre;
        // Bytes written before the round starts; the rest once it has.
        size_t AvantLancer;
    };
    const std::vector<Cas> cas = {
        {"whole before the round", p::Octets{1, 2, 3}, SIZE_MAX},
        {"whole during the round", p::Octets{4, 5}, 0},
        {"header cut before its length", p::Octets{6}, 3},
        {"cut after the header", Bruit(300), 6},
        {"larger than a receiver's first room", Bruit(100000), 2000},
    };
    PairsBranches branches(cas.size());
    // More threads than peers, and peers shared unevenly: every part still ends.
    c::ReceveursDiffusion receveurs(branches.Pairs, 3);
    std::vector<p::Octets> trames;
    for (size_t i = 0; i < cas.size(); ++i) {
        trames.push_back(Trame("TOrdreEssai" + std::to_string(i), cas[i].Ordre));
        branches.Ecrire(i, trames[i], 0, cas[i].AvantLancer);
    }
    receveurs.Lancer(60000);
    // The rest of each frame is sent only once the receiver has taken what came before it, so
    // that the round sees every frame cut where the case cuts it.
    std::thread suite([&] {
        for (size_t i = 0; i < cas.size(); ++i) {
            if (cas[i].AvantLancer >= trames[i].size())
                continue;
            for (int enAttente = 1; enAttente != 0;) {
                ASSERT_EQ(::ioctl(branches.Pairs[i]->Descripteur(), FIONREAD, &enAttente), 0);
                std::this_thread::yield();
            }
            branches.Ecrire(i, trames[i], cas[i].AvantLancer);
        }
    });
    EXPECT_EQ(receveurs.Attendre(), int64_t(cas.size()));
    suite.join();
    // A round that ended on part of a frame leaves the rest in the peer's socket.
    for (size_t i = 0; i < cas.size(); ++i) {
        int restant = -1;
        EXPECT_EQ(::ioctl(branches.Pairs[i]->Descripteur(), FIONREAD, &restant), 0);
        EXPECT_EQ(restant, 0) << cas[i].Nom;
    }
    receveurs.Remettre();
    for (size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(cas[i].Nom);
        p::PairProtocole& pair = *branches.Pairs[i];
        ASSERT_TRUE(pair.Recevoir(0).has_value());
        ASSERT_EQ(pair.Notifications.size(), 1u);
        EXPECT_EQ(pair.Notifications.front().NomOrdre, "TOrdreEssai" + std::to_string(i));
        EXPECT_EQ(pair.Notifications.front().Ordre, cas[i].Ordre);
    }
}

// A peer whose connection closes does not hold the round until its delay, nor count as reached;
// the next round, the others are waited for again from nothing, and a frame that came behind
// the awaited one in the same read goes back with it.
TEST(ReceveursDiffusion, EndsTheRoundOnAClosedPeerAndStartsEachRoundAnew)
{
    PairsBranches branches(3);
    c::ReceveursDiffusion receveurs(branches.Pairs, 2);
    receveurs.Lancer(600000);
    branches.FermerServeur(1);
    branches.Ecrire(0, Trame("TPremier", {1}));
    p::Octets deux = Trame("TPremier", {2});
    const p::Octets suivante = Trame("TSuivant", {3});
    deux.insert(deux.end(), suivante.begin(), suivante.end());
    branches.Ecrire(2, deux);
    EXPECT_EQ(receveurs.Attendre(), 2);
    receveurs.Remettre();
    EXPECT_TRUE(branches.Pairs[0]->Recevoir(0).has_value());
    EXPECT_TRUE(branches.Pairs[2]->Recevoir(0).has_value());
    EXPECT_TRUE(branches.Pairs[2]->Recevoir(0).has_value());
    ASSERT_EQ(branches.Pairs[2]->Notifications.size(), 2u);
    EXPECT_EQ(branches.Pairs[2]->Notifications.back().NomOrdre, "TSuivant");

    // Round two: nothing is whole until it is sent again.
    receveurs.Lancer(600000);
    branches.Ecrire(0, Trame("TSecond", {7}));
    branches.Ecrire(2, Trame("TSecond", {8}));
    EXPECT_EQ(receveurs.Attendre(), 2);
    receveurs.Remettre();
    for (const size_t i : {size_t(0), size_t(2)}) {
        branches.Pairs[i]->Notifications.clear();
        ASSERT_TRUE(branches.Pairs[i]->Recevoir(0).has_value());
        ASSERT_EQ(branches.Pairs[i]->Notifications.size(), 1u);
        EXPECT_EQ(branches.Pairs[i]->Notifications.front().NomOrdre, "TSecond");
    }
}

} // namespace
} // namespace orv
