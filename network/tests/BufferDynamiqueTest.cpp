#include "network/BufferDynamique.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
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

// Bytes 1 to 11 in four chunks of 3, the first byte of the first read.
void RemplirQuatreMorceauxLusDUnOctet(BufferPossede& AB)
{
    for (int i = 0; i < 4; ++i) {
        Octets a = Suite(3, uint8_t(3 * i));
        AB->Put(a.data(), 3);
    }
    Octets un(1);
    AB->Get(un.data(), 1);
}

// A socket that takes what the table says for each send and records the sizes offered.
class TSocketFacticeBufferDynamique : public ISocketOctets
{
public:
    std::vector<int> Acceptes; // per send: how many bytes it takes (-1: all)
    std::vector<int> Offerts;
    Octets Envoyes;
    Octets ARecevoir;           // what the peer sent and was not received yet
    std::vector<int> Demandes;  // per receive: the size asked for
    int ResultatReception = -2; // -2: what is there, -1 once nothing is
    bool FinDuFlux = false;     // the peer closed once ARecevoir is empty
    bool LeverAuProchainEnvoi = false;

    int Recevoir(void* ABuffer, int ATaille) override
    {
        Demandes.push_back(ATaille);
        if (ResultatReception != -2)
            return ResultatReception;
        if (ARecevoir.empty())
            return FinDuFlux ? 0 : -1;
        const int n = std::min<int>(ATaille, int(ARecevoir.size()));
        std::copy_n(ARecevoir.begin(), n, static_cast<uint8_t*>(ABuffer));
        ARecevoir.erase(ARecevoir.begin(), ARecevoir.begin() + n);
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
    RemplirQuatreMorceauxLusDUnOctet(b);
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

// A look at bytes further on, across the chunks and from a chunk read in part, reads nothing.
TEST(BufferDynamique, ALookFurtherOnCrossesChunksAndLeavesEveryByteUnread)
{
    BufferPossede b;
    RemplirQuatreMorceauxLusDUnOctet(b);
    const struct
    {
        uint32_t Decalage, Nombre;
        bool Lu;
    } cas[] = {{0, 11, true}, {2, 5, true}, {7, 4, true}, {10, 1, true}, {8, 4, false}, {11, 0, true}, {12, 0, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.Decalage) + "+" + std::to_string(c.Nombre));
        Octets vu(c.Nombre + 1, 0xEE);
        ASSERT_EQ(b->Regarder(vu.data(), c.Nombre, c.Decalage), c.Lu);
        if (c.Lu) {
            vu.pop_back();
            EXPECT_EQ(vu, Suite(c.Nombre, uint8_t(1 + c.Decalage)));
        }
    }
    ASSERT_EQ(b->GetSize(), 11u);
    Octets tout(11);
    ASSERT_TRUE(b->Get(tout.data(), 11));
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

// A read never asks the socket how much is waiting: it receives into chunks until one comes
// back short, each chunk shrunk to what arrived, the whole bounded by the ceiling.
TEST(BufferDynamique, SocketReadsGoOnUntilAReceiveComesBackShort)
{
    constexpr int Initiale = int(TBufferDynamique::TailleLectureInitiale);
    struct Cas
    {
        const char* Nom;
        size_t Attente; // bytes the peer sent
        int Resultat;   // -2: what is there
        bool Fin;       // the peer closed after them
        uint32_t Plafond;
        bool RetourAttendu;
        uint32_t TailleAttendue;
        std::vector<int> Demandes;
    };
    const Cas cas[] = {
        {"nothing waiting", 0, -2, false, 256 * 1024, false, 0, {Initiale}},
        {"a small frame: one receive", 100, -2, false, 256 * 1024, true, 100, {Initiale}},
        {"the receive fails", 100, -1, false, 256 * 1024, false, 0, {Initiale}},
        {"the peer closed", 0, -2, true, 256 * 1024, false, 0, {Initiale}},
        {"exactly one full chunk, then would block",
         size_t(Initiale),
         -2,
         false,
         256 * 1024,
         true,
         uint32_t(Initiale),
         {Initiale, 2 * Initiale}},
        {"a large transfer: chunks that double",
         size_t(5 * Initiale),
         -2,
         false,
         256 * 1024,
         true,
         uint32_t(5 * Initiale),
         {Initiale, 2 * Initiale, 4 * Initiale}},
        {"the ceiling bounds the chunk and the read", 100, -2, false, 64, true, 64, {64}},
        {"the ceiling ends a long read",
         size_t(8 * Initiale),
         -2,
         false,
         uint32_t(3 * Initiale),
         true,
         uint32_t(3 * Initiale),
         {Initiale, 2 * Initiale}},
    };
    for (const Cas& c : cas) {
        BufferPossede b;
        TSocketFacticeBufferDynamique socket;
        socket.ARecevoir = Suite(c.Attente);
        socket.ResultatReception = c.Resultat;
        socket.FinDuFlux = c.Fin;
        EXPECT_EQ(b->LireSocket(socket, c.Plafond), c.RetourAttendu) << c.Nom;
        EXPECT_EQ(b->GetSize(), c.TailleAttendue) << c.Nom;
        EXPECT_EQ(socket.Demandes, c.Demandes) << c.Nom;
        Octets lu(c.TailleAttendue);
        ASSERT_TRUE(b->Get(lu.data(), c.TailleAttendue)) << c.Nom;
        EXPECT_EQ(lu, Suite(c.TailleAttendue)) << c.Nom;
        EXPECT_TRUE(b->Check()) << c.Nom;
    }
}

TEST(BufferDynamique, ReferenceCountFreesAtTheLastRelease)
{
    Ref<TBufferDynamique> b = NouveauBuffer();
    EXPECT_EQ(b->RefCount(), 1);
    {
        const Ref<TBufferDynamique> evenement = b;
        EXPECT_EQ(b->RefCount(), 2);
    }
    EXPECT_EQ(b->RefCount(), 1);
    b = nullptr; // AddressSanitizer reports a leak if this did not free it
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

// A thread's reads share one block: whichever buffer holds it with bytes not consumed keeps it,
// the others read into blocks of their own, and every buffer reads back its own bytes in order
// however the reads, partial frames, restores and releases interleave, on this thread or another.
TEST(BufferDynamique, ReadsOfSeveralBuffersShareNoBytes)
{
    const auto lire = [](TBufferDynamique& ABuffer, const Octets& AOctets) {
        TSocketFacticeBufferDynamique socket;
        socket.ARecevoir = AOctets;
        ASSERT_TRUE(ABuffer.LireSocket(socket, 256 * 1024));
    };
    const auto prendre = [](TBufferDynamique& ABuffer, size_t ATaille) {
        Octets lu(ATaille);
        ABuffer.Sauver();
        EXPECT_TRUE(ABuffer.Get(lu.data(), uint32_t(ATaille)));
        ABuffer.ReInitSauvegarde();
        return lu;
    };
    BufferPossede a, b;
    lire(*a, Suite(100, 0));
    // A frame not whole yet: A keeps its bytes, and the block with them.
    a->Sauver();
    Octets debut(40);
    ASSERT_TRUE(a->Get(debut.data(), 40));
    a->Restaurer();
    lire(*b, Suite(200, 100));
    lire(*a, Suite(50, 44));
    Octets attenduA = Suite(100, 0);
    const Octets suiteA = Suite(50, 44);
    attenduA.insert(attenduA.end(), suiteA.begin(), suiteA.end());
    EXPECT_EQ(prendre(*a, 150), attenduA);
    // A consumed everything: the block is free again, and B's next read may take it.
    lire(*b, Suite(30, 7));
    Octets attenduB = Suite(200, 100);
    const Octets suiteB = Suite(30, 7);
    attenduB.insert(attenduB.end(), suiteB.begin(), suiteB.end());
    EXPECT_EQ(prendre(*b, 60), Octets(attenduB.begin(), attenduB.begin() + 60));
    lire(*a, Suite(10, 9));
    EXPECT_EQ(prendre(*b, 170), Octets(attenduB.begin() + 60, attenduB.end()));
    EXPECT_EQ(prendre(*a, 10), Suite(10, 9));
    EXPECT_TRUE(a->Check());
    EXPECT_TRUE(b->Check());

    // A buffer that ends holding bytes gives the block back; one ended on another thread frees
    // it there (AddressSanitizer reports a block lost or freed twice).
    {
        BufferPossede c;
        lire(*c, Suite(20, 1));
    }
    auto d = std::make_unique<BufferPossede>();
    lire(**d, Suite(20, 2));
    std::thread([&d] { d.reset(); }).join();
    lire(*a, Suite(20, 3));
    EXPECT_EQ(prendre(*a, 20), Suite(20, 3));
}

TEST(BufferDynamique, DetachedBytesLeaveInOrderAndTheRestStaysReadable)
{
    // Chunks of 10, 20 and 30 bytes, the first 3 bytes read before; then a read of the socket,
    // whose first chunk is the thread's read block (copied, never handed over).
    const struct
    {
        const char* Nom;
        uint32_t Detaches;
    } cas[] = {
        {"within the first chunk", 4},
        {"to the first chunk's end", 7},
        {"whole chunks after a piece", 27},
        {"into the last chunk", 40},
        {"every byte, the read block included", 80},
        {"more than there is", 200},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        BufferPossede b;
        const Octets tout = Suite(80);
        b->Put(tout.data(), 10);
        b->Put(tout.data() + 10, 20);
        b->Put(tout.data() + 30, 30);
        TSocketFacticeBufferDynamique socket;
        socket.ARecevoir.assign(tout.begin() + 60, tout.end());
        ASSERT_TRUE(b->LireSocket(socket, 64 * 1024));
        Octets lus(3);
        b->Sauver();
        ASSERT_TRUE(b->Get(lus.data(), 3));
        TOctetsDetaches detaches = b->Detacher(c.Detaches);
        const uint32_t attendus = std::min<uint32_t>(c.Detaches, 77);
        ASSERT_EQ(detaches.Taille(), attendus);
        EXPECT_TRUE(b->Check());
        EXPECT_EQ(b->GetSize(), 77 - attendus);
        // Copied a piece at a time (a worker between looks at its clock), across the chunks'
        // ends, then whatever is left at once.
        Octets copie(attendus);
        uint64_t copies = 0;
        for (int piece = 0; piece < 3 && copies < attendus; ++piece) {
            const uint64_t morceau = detaches.Copier(copie.data() + copies, 7);
            EXPECT_EQ(morceau, std::min<uint64_t>(7, attendus - copies));
            copies += morceau;
            EXPECT_EQ(detaches.Taille(), attendus - copies);
        }
        detaches.Copier(copie.data() + copies);
        EXPECT_EQ(copie, Octets(tout.begin() + 3, tout.begin() + 3 + attendus));
        EXPECT_EQ(detaches.Taille(), 0u);
        Octets reste(77 - attendus);
        ASSERT_TRUE(b->Get(reste.data(), uint32_t(reste.size())));
        EXPECT_EQ(reste, Octets(tout.begin() + 3 + attendus, tout.end()));
        b->ReInitSauvegarde();
        EXPECT_TRUE(b->EstVide());
    }
}

} // namespace orv
