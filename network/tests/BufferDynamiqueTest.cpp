#include "network/BufferDynamique.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <stdexcept>
#include <vector>

namespace orv {

namespace {

using Octets = std::vector<uint8_t>;

Octets Suite(size_t ATaille, uint8_t ADebut = 0)
{
    Octets octets(ATaille);
    for (size_t i = 0; i < ATaille; ++i)
        octets[i] = uint8_t(ADebut + i);
    return octets;
}

struct BufferPossede
{
    TObjetPossede<TBufferDynamique> B{Creer<TBufferDynamique>(512u)};
    TBufferDynamique* operator->() { return B.get(); }
    TBufferDynamique& operator*() { return *B; }
};

// A socket that takes what the table says for each send and records the sizes offered.
class TSocketFacticeBufferDynamique : public ISocketOctets
{
public:
    std::vector<int> Acceptes;   // per send: how many bytes it takes (-1: all)
    std::vector<int> Offerts;
    Octets Envoyes;
    Octets ARecevoir;
    int Annonce = -1;            // what TailleRecevable says; -1: the size of ARecevoir
    int ResultatReception = -2;  // -2: what was asked
    bool LeverAuProchainEnvoi = false;

    int TailleRecevable() override { return Annonce >= 0 ? Annonce : int(ARecevoir.size()); }
    int Recevoir(void* ABuffer, int ATaille) override
    {
        const int n = ResultatReception == -2 ? std::min<int>(ATaille, int(ARecevoir.size())) : ResultatReception;
        if (n > 0)
            std::copy_n(ARecevoir.begin(), n, static_cast<uint8_t*>(ABuffer));
        return n;
    }
    int Envoyer(const void* ABuffer, int ATaille) override
    {
        if (LeverAuProchainEnvoi)
            throw std::runtime_error("connexion rompue");
        Offerts.push_back(ATaille);
        const size_t rang = Offerts.size() - 1;
        const int pris = rang < Acceptes.size() && Acceptes[rang] >= 0 ? std::min(Acceptes[rang], ATaille) : ATaille;
        const auto* octets = static_cast<const uint8_t*>(ABuffer);
        Envoyes.insert(Envoyes.end(), octets, octets + std::max(pris, 0));
        return pris;
    }
};

} // namespace

TEST(BufferDynamique, GetOfTheWholeContentEmptiesItAndCommitFreesEveryChunk)
{
    BufferPossede b;
    Octets a = Suite(10), c = Suite(7, 10);
    b->Put(a.data(), 10);
    b->Put(c.data(), 7);
    EXPECT_EQ(b->GetSize(), 17u);
    b->Sauver();
    Octets lu(17);
    ASSERT_TRUE(b->Get(lu.data(), 17));
    EXPECT_EQ(lu, Suite(17));
    EXPECT_TRUE(b->EstVide());
    EXPECT_EQ(b->GetSize(), 0u);
    b->ReInitSauvegarde();
    EXPECT_TRUE(b->Check());
    EXPECT_FALSE(b->Sauvegarde());
    // As at creation: the next bytes are read from the start.
    Octets d = Suite(3, 50);
    b->Put(d.data(), 3);
    Octets lu2(3);
    ASSERT_TRUE(b->Get(lu2.data(), 3));
    EXPECT_EQ(lu2, d);
}

TEST(BufferDynamique, GetOfOneByteTooManyReadsNothing)
{
    BufferPossede b;
    Octets a = Suite(5), c = Suite(4, 5);
    b->Put(a.data(), 5);
    b->Put(c.data(), 4);
    Octets un(1);
    ASSERT_TRUE(b->Get(un.data(), 1));
    Octets trop(9, 0xEE);
    EXPECT_FALSE(b->Get(trop.data(), 9));
    EXPECT_EQ(trop, Octets(9, 0xEE));
    EXPECT_EQ(b->GetSize(), 8u);
    Octets reste(8);
    ASSERT_TRUE(b->Get(reste.data(), 8));
    EXPECT_EQ(reste, Suite(8, 1));
}

TEST(BufferDynamique, PutOfNothingAppendsNothing)
{
    BufferPossede b;
    EXPECT_TRUE(b->Put(nullptr, 0));
    EXPECT_TRUE(b->EstVide());
    EXPECT_TRUE(b->Check());
}

TEST(BufferDynamique, RestoreReturnsToTheSavedPositionAcrossChunks)
{
    BufferPossede b;
    for (int i = 0; i < 4; ++i) {
        Octets a = Suite(3, uint8_t(3 * i));
        b->Put(a.data(), 3);
    }
    Octets un(1);
    b->Get(un.data(), 1);
    const uint32_t avant = b->GetSize();
    b->Sauver();
    Octets lu(4);
    b->Get(lu.data(), 2);
    b->Get(lu.data(), 4);
    b->Get(lu.data(), 3);
    EXPECT_TRUE(b->Check());
    b->Restaurer();
    EXPECT_EQ(b->GetSize(), avant);
    Octets tout(avant);
    ASSERT_TRUE(b->Get(tout.data(), avant));
    EXPECT_EQ(tout, Suite(11, 1));
}

TEST(BufferDynamique, BytesArrivingWhileAReadIsPendingAreReadAfterARestore)
{
    BufferPossede b;
    b->Sauver();
    Octets lu(2);
    EXPECT_FALSE(b->Get(lu.data(), 2));
    Octets a = Suite(1);
    b->Put(a.data(), 1);
    EXPECT_TRUE(b->Get(lu.data(), 1));
    EXPECT_FALSE(b->Get(lu.data(), 1));
    b->Restaurer();
    Octets c = Suite(1, 1);
    b->Put(c.data(), 1);
    b->Sauver();
    ASSERT_TRUE(b->Get(lu.data(), 2));
    EXPECT_EQ(lu, Suite(2));
    b->ReInitSauvegarde();
    EXPECT_TRUE(b->EstVide());
    EXPECT_TRUE(b->Check());
}

TEST(BufferDynamique, WriterSendsPiecesAndKeepsExactlyWhatTheSocketRefused)
{
    struct Cas
    {
        std::vector<int> Acceptes;
        std::vector<int> OffertsAttendus;
        uint32_t ResteAttendu;
    };
    const Cas cas[] = {
        {{}, {1024, 1024, 452}, 0},
        {{-1, 100}, {1024, 1024}, 1376},
        {{0}, {1024}, 2500},
        {{-1, -1, 451}, {1024, 1024, 452}, 1},
    };
    for (const Cas& c : cas) {
        BufferPossede b;
        Octets donnees = Suite(2500);
        b->Put(donnees.data(), 1000);
        b->Put(donnees.data() + 1000, 1500);
        TSocketFacticeBufferDynamique socket;
        socket.Acceptes = c.Acceptes;
        EXPECT_TRUE(b->EcrireSocket(socket));
        EXPECT_EQ(socket.Offerts, c.OffertsAttendus);
        EXPECT_EQ(b->GetSize(), c.ResteAttendu);
        EXPECT_TRUE(b->Check());
        // What was sent and what is left join up to the original bytes.
        Octets reste(b->GetSize());
        b->Get(reste.data(), uint32_t(reste.size()));
        Octets tout = socket.Envoyes;
        tout.insert(tout.end(), reste.begin(), reste.end());
        EXPECT_EQ(tout, donnees);
    }
}

TEST(BufferDynamique, ABrokenConnectionDuringASendLeavesTheBufferConsistent)
{
    BufferPossede b;
    Octets donnees = Suite(2000);
    b->Put(donnees.data(), 2000);
    TSocketFacticeBufferDynamique socket;
    socket.LeverAuProchainEnvoi = true;
    EXPECT_THROW(b->EcrireSocket(socket), std::runtime_error);
    EXPECT_FALSE(b->Sauvegarde());
    EXPECT_EQ(b->GetSize(), 976u);
    EXPECT_TRUE(b->Check());
}

TEST(BufferDynamique, SocketReadsAreBoundedAndShrunkToWhatArrived)
{
    struct Cas
    {
        int Annonce;
        int Resultat;      // -2: what was asked
        uint32_t Plafond;
        bool RetourAttendu;
        uint32_t TailleAttendue;
    };
    const Cas cas[] = {
        {0, -2, 4096, false, 0},           // nothing waiting
        {-1, -2, 4096, true, 100},         // all of it
        {100, 40, 4096, true, 40},         // fewer than announced: the chunk shrinks
        {100, -1, 4096, true, 0},          // the receive fails: nothing appended
        {1 << 30, -2, 64, true, 64},       // an absurd announcement is bounded before allocating
    };
    for (const Cas& c : cas) {
        BufferPossede b;
        TSocketFacticeBufferDynamique socket;
        socket.ARecevoir = Suite(100);
        socket.Annonce = c.Annonce == -1 ? -1 : c.Annonce;
        socket.ResultatReception = c.Resultat;
        EXPECT_EQ(b->LireSocket(socket, c.Plafond), c.RetourAttendu);
        EXPECT_EQ(b->GetSize(), c.TailleAttendue);
        EXPECT_TRUE(b->Check());
    }
}

TEST(BufferDynamique, ReferenceCountFreesAtTheLastRelease)
{
    auto* b = Creer<TBufferDynamique>(512u);
    b->AddRef();
    b->ReleaseRef();
    EXPECT_EQ(b->RefCount(), 1);
    b->ReleaseRef(); // AddressSanitizer reports a leak if this did not free it
    EXPECT_EQ(TBufferDynamique::GetFreeSize(), 0x7FFFFFEu);
}

// Random puts, tentative reads, restores and commits against a plain queue.
TEST(BufferDynamique, BehavesLikeAQueueUnderRandomUse)
{
    std::mt19937 aleas(1234);
    BufferPossede b;
    std::deque<uint8_t> modele;
    std::deque<uint8_t> sauve;
    bool enCours = false;
    uint8_t suivant = 0;
    for (int pas = 0; pas < 5000; ++pas) {
        const int action = int(aleas() % 5);
        if (action == 0) {
            Octets a(aleas() % 20);
            for (auto& o : a)
                o = suivant++;
            b->Put(a.data(), uint32_t(a.size()));
            modele.insert(modele.end(), a.begin(), a.end());
            if (enCours)
                sauve.insert(sauve.end(), a.begin(), a.end());
        } else if (action == 1) {
            const uint32_t n = aleas() % 30;
            Octets lu(n);
            const bool ok = b->Get(lu.data(), n);
            ASSERT_EQ(ok, n <= modele.size());
            if (ok) {
                ASSERT_TRUE(std::equal(lu.begin(), lu.end(), modele.begin()));
                modele.erase(modele.begin(), modele.begin() + n);
            }
        } else if (action == 2 && !enCours) {
            b->Sauver();
            sauve = modele;
            enCours = true;
        } else if (action == 3 && enCours) {
            b->Restaurer();
            modele = sauve;
            enCours = false;
        } else if (action == 4 && enCours) {
            b->ReInitSauvegarde();
            enCours = false;
        }
        ASSERT_EQ(b->GetSize(), modele.size());
        ASSERT_EQ(b->EstVide(), modele.empty());
        ASSERT_TRUE(b->Check());
    }
}

} // namespace orv
