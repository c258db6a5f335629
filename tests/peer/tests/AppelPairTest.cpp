// The peer's service call against bytes written by hand from the call order's layout, and its
// wait against a scripted server that pushes an order before the answer.

#include "tests/peer/PairProtocole.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace orv::pair {
namespace {

Octets OctetsHex(const std::string& A)
{
    Octets o;
    for (size_t i = 0; i + 1 < A.size(); i += 2) {
        if (A[i] == ' ') {
            --i;
            continue;
        }
        o.push_back(uint8_t(std::stoi(A.substr(i, 2), nullptr, 16)));
    }
    return o;
}

Octets Ascii(const std::string& A)
{
    return Octets(A.begin(), A.end());
}

Octets Concat(std::initializer_list<Octets> AParties)
{
    Octets o;
    for (const Octets& p : AParties)
        o.insert(o.end(), p.begin(), p.end());
    return o;
}

// The data of a 0x70004: the 258-byte name, the size, the bytes.
Octets Reponse(const std::string& ANom, const Octets& AOrdre)
{
    Octets d = ChaineCourteUtf16(ANom, 128);
    AjouterU32(d, uint32_t(AOrdre.size()));
    AjouterOctets(d, AOrdre);
    return d;
}

TEST(AppelPair, GuidsTravelWithTheirFirstThreeGroupsLittleEndian)
{
    EXPECT_EQ(GuidServiceUtilisateur(), GuidPair({0x3B, 0xC4, 0x2F, 0x96, 0xEB, 0xDB, 0x81, 0x4C, 0x90, 0x1F, 0xC9,
                                                  0xCC, 0x16, 0xB6, 0x5F, 0xCD}));
    EXPECT_EQ(TexteGuid(GuidServiceBasePubliee()), "{988F0D37-21DE-4D17-BADE-3E2A30EE991B}");
    EXPECT_EQ(TexteGuid(GuidDepuisTexte("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}")),
              "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    for (const char* faux : {"", "988F0D37-21DE-4D17-BADE-3E2A30EE991B", "{988F0D37-21DE-4D17-BADE-3E2A30EE991}",
                             "{988F0D37_21DE-4D17-BADE-3E2A30EE991B}", "{988F0D37-21DE-4D17-BADE-3E2A30EE991G}"}) {
        EXPECT_THROW(GuidDepuisTexte(faux), std::invalid_argument) << faux;
    }
}

TEST(AppelPair, RequestBytesFollowTheOrdersLayout)
{
    GuidPair liste{};
    for (uint8_t i = 0; i < 16; ++i)
        liste[i] = uint8_t(i + 1);
    Octets parametres;
    AjouterU32(parametres, 7);
    AjouterTexte(parametres, "Zoé");
    const Octets attendu = Concat({
        OctetsHex("17000000"),
        Ascii("TORDREINVOCATIONSERVICE"),
        OctetsHex("01"),
        OctetsHex("0102030405060708090a0b0c0d0e0f10"),
        OctetsHex("3bc42f96 ebdb 814c 901fc9cc16b65fcd"),
        OctetsHex("05000000"),
        OctetsHex("0c000000 07000000 04000000 5a6fc3a9"),
        OctetsHex("0a000000"),
        Ascii("SIMULATION"),
    });
    EXPECT_EQ(
        OrdreInvocationService(liste, GuidServiceUtilisateur(), MethodeModifierNom, parametres, Ascii("SIMULATION")),
        attendu);

    // Empty blocks are their length alone; a call that waits for nothing says so in its byte.
    const Octets sans = OrdreInvocationService(GuidNul, GuidServiceBasePubliee(), 3, {}, {}, false);
    EXPECT_EQ(sans,
              Concat({OctetsHex("17000000"), Ascii("TORDREINVOCATIONSERVICE"), OctetsHex("00"), Octets(16, 0),
                      OctetsHex("370d8f98 de21 174d bade3e2a30ee991b"), OctetsHex("03000000 00000000 00000000")}));
}

TEST(AppelPair, AnswersAndExceptionAnswersAreRead)
{
    const Octets guid = OctetsHex("00112233445566778899aabbccddeeff");
    const auto r = LireReponseAppel(
        Reponse("TOrdreInvocationService", Concat({OctetsHex("17000000"), Ascii("TORDREINVOCATIONSERVICE"),
                                                   OctetsHex("03000000"), Ascii("NIL"), OctetsHex("10000000"), guid})));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->Exception);
    EXPECT_EQ(r->Resultat, guid);

    // A call with no out-value answers an empty block.
    const auto vide = LireReponseAppel(
        Reponse("TOrdreInvocationService", Concat({OctetsHex("17000000"), Ascii("TORDREINVOCATIONSERVICE"),
                                                   OctetsHex("03000000"), Ascii("NIL"), OctetsHex("00000000")})));
    ASSERT_TRUE(vide.has_value());
    EXPECT_FALSE(vide->Exception);
    EXPECT_TRUE(vide->Resultat.empty());

    const std::string message = "Liste proxies non recensée {00000000-0000-0000-0000-000000000001}";
    const auto e = LireReponseAppel(Reponse(
        "TOrdreDeclencherException",
        Concat({OctetsHex("19000000"), Ascii("TORDREDECLENCHEREXCEPTION"), OctetsHex("03000000"), Ascii("NIL"),
                OctetsHex("16000000"), Ascii("EEXCEPTIONSERIALISABLE"), OctetsHex("42000000"), Ascii(message)})));
    ASSERT_TRUE(e.has_value());
    EXPECT_TRUE(e->Exception);
    EXPECT_EQ(e->MessageException, message);
    EXPECT_TRUE(e->Resultat.empty());
}

TEST(AppelPair, AnswersThatAreNotACallsAreRefused)
{
    const Octets ordre = Concat({OctetsHex("17000000"), Ascii("TORDREINVOCATIONSERVICE"), OctetsHex("03000000"),
                                 Ascii("NIL"), OctetsHex("01000000 2a")});
    const Octets bonne = Reponse("TOrdreInvocationService", ordre);
    ASSERT_TRUE(LireReponseAppel(bonne).has_value());

    Octets taille = bonne;
    taille[258] += 1;
    Octets coupe = bonne;
    coupe.pop_back();
    coupe[258] -= 1;
    Octets bloc = bonne;
    bloc[262 + 27 + 7] = 2; // the out-values claim a byte more than there is
    Octets texte = bonne;
    texte[262 + 27 + 3] = 0x80; // the answer object's name has a negative length
    const struct
    {
        const char* Cas;
        Octets Donnees;
    } cas[] = {
        {"shorter than its head", Octets(261, 0)},
        {"a size that disagrees with the data", taille},
        {"cut inside the out-values", coupe},
        {"a block past the end", bloc},
        {"a text of negative length", texte},
        {"a byte after the out-values", Reponse("TOrdreInvocationService", Concat({ordre, OctetsHex("00")}))},
        {"a head naming another class", Reponse("TOrdreReseau", ordre)},
        {"an order of another class", Reponse("TOrdreReseau", Concat({OctetsHex("0c000000"), Ascii("TOrdreReseau"),
                                                                      OctetsHex("03000000"), Ascii("NIL")}))},
        {"an exception order with no exception",
         Reponse("TOrdreDeclencherException",
                 Concat({OctetsHex("19000000"), Ascii("TOrdreDeclencherException"), OctetsHex("03000000"), Ascii("NIL"),
                         OctetsHex("03000000"), Ascii("NIL")}))},
    };
    for (const auto& c : cas) {
        EXPECT_FALSE(LireReponseAppel(c.Donnees).has_value()) << c.Cas;
    }
}

// A server of one connection, on loopback, that plays a script on its own thread.
class ServeurScripte
{
public:
    explicit ServeurScripte(std::function<void(int)> AScript)
    {
        FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (FEcoute < 0 || ::bind(FEcoute, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            ::listen(FEcoute, 1) != 0)
            throw std::runtime_error("listen");
        socklen_t l = sizeof(a);
        ::getsockname(FEcoute, reinterpret_cast<sockaddr*>(&a), &l);
        Port = ntohs(a.sin_port);
        FFil = std::thread([this, AScript] {
            const int s = ::accept(FEcoute, nullptr, nullptr);
            if (s >= 0) {
                AScript(s);
                ::close(s);
            }
        });
    }
    ~ServeurScripte()
    {
        FFil.join();
        ::close(FEcoute);
    }

    uint16_t Port = 0;

private:
    int FEcoute = -1;
    std::thread FFil;
};

// The next whole message the peer sent, read with a bounded wait.
std::optional<Message> LireMessage(int ASocket, LecteurTrames& ALecteur)
{
    for (;;) {
        if (auto t = ALecteur.Suivante())
            return OuvrirTrame(t->first, t->second, {});
        pollfd p{ASocket, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return std::nullopt;
        uint8_t tampon[4096];
        const ssize_t n = ::recv(ASocket, tampon, sizeof(tampon), 0);
        if (n <= 0)
            return std::nullopt;
        ALecteur.Ajouter(tampon, size_t(n));
    }
}

void Envoyer(int ASocket, uint32_t AOrdre, const Octets& ADonnees)
{
    Message m;
    m.Ordre = AOrdre;
    m.Donnees = ADonnees;
    const Octets t = EnvelopperZippe(EncoderMessage(m));
    ::send(ASocket, t.data(), t.size(), MSG_NOSIGNAL);
}

TEST(AppelPair, ACallSendsItsOrderAndKeepsWhatTheServerPushesMeanwhile)
{
    std::optional<Notification> recue;
    const Octets guid = OctetsHex("00112233445566778899aabbccddeeff");
    const auto script = [&](int s) {
        LecteurTrames lecteur;
        const auto m = LireMessage(s, lecteur);
        if (!m || m->Ordre != OrdreEnvoyerOrdreReseau)
            return;
        recue = LireEnvoiOrdreReseau(m->Donnees);
        // A change pushed to every logged client, then the answer.
        Envoyer(s, OrdreEnvoyerOrdreReseau,
                DonneesEnvoiOrdreReseau(
                    "TOrdreModificationUtilisateur", 64, 8,
                    Concat({OctetsHex("1d000000"), Ascii("TORDREMODIFICATIONUTILISATEUR"), OctetsHex("00")})));
        Envoyer(s, OrdreRepondreOrdreReseau,
                Reponse("TOrdreInvocationService",
                        Concat({OctetsHex("17000000"), Ascii("TORDREINVOCATIONSERVICE"), OctetsHex("03000000"),
                                Ascii("NIL"), OctetsHex("10000000"), guid})));
    };
    PairProtocole pair;
    {
        ServeurScripte serveur(script);
        pair.Connecter("127.0.0.1", serveur.Port);
        const GuidPair liste = pair.IdentifiantBasePubliee();
        EXPECT_EQ(Octets(liste.begin(), liste.end()), guid);
        pair.Fermer();
    }
    // The script's thread has ended: what it saw can be read.
    ASSERT_TRUE(recue.has_value());
    EXPECT_EQ(recue->NomOrdre, "TOrdreInvocationService");
    EXPECT_EQ(recue->Interlocuteur, InterlocuteurApplicatif);
    EXPECT_EQ(recue->Ordre, OrdreInvocationService(GuidNul, GuidServiceBasePubliee(), 3, {}, {}));
    ASSERT_EQ(pair.Notifications.size(), 1u);
    EXPECT_EQ(pair.Notifications.front().NomOrdre, "TOrdreModificationUtilisateur");
    EXPECT_EQ(pair.Notifications.front().AutorisationsSpeciales, 64);
}

// The answer frame of a call whose out-values are ABloc.
Octets TrameReponse(const Octets& ABloc)
{
    Octets valeurs;
    AjouterBloc(valeurs, ABloc);
    Message m;
    m.Ordre = OrdreRepondreOrdreReseau;
    m.Donnees = Reponse("TOrdreInvocationService", Concat({OctetsHex("17000000"), Ascii("TORDREINVOCATIONSERVICE"),
                                                           OctetsHex("03000000"), Ascii("NIL"), valeurs}));
    return EnvelopperZippe(EncoderMessage(m));
}

// The peer reads its socket straight into one buffer kept from call to call: answers far larger
// and far smaller than the last, each cut across several reads, must each come back whole.
TEST(AppelPair, AnswersOfEverySizeCutAcrossReads)
{
    const size_t tailles[] = {16, 100000, 0, 3000, 70000, 8};
    const auto bloc = [](size_t ATaille) {
        Octets b(ATaille);
        for (size_t i = 0; i < ATaille; ++i)
            b[i] = uint8_t(i * 13 + ATaille);
        return b;
    };
    const auto script = [&](int s) {
        LecteurTrames lecteur;
        for (const size_t taille : tailles) {
            if (!LireMessage(s, lecteur))
                return;
            const Octets t = TrameReponse(bloc(taille));
            // Its head alone, then up to its middle, then the rest, each a read of its own.
            const size_t coupes[] = {0, 3, t.size() / 2, t.size()};
            for (size_t i = 0; i + 1 < 4; ++i) {
                ::send(s, t.data() + coupes[i], coupes[i + 1] - coupes[i], MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        LireMessage(s, lecteur);
    };
    ServeurScripte serveur(script);
    PairProtocole pair;
    pair.Connecter("127.0.0.1", serveur.Port);
    for (const size_t taille : tailles) {
        SCOPED_TRACE(taille);
        const ResultatAppel r = pair.AppelerService(InterlocuteurApplicatif, GuidNul, GuidServiceBasePubliee(), 3, {});
        EXPECT_FALSE(r.Exception);
        EXPECT_EQ(r.Resultat, bloc(taille));
    }
    pair.Fermer();
}

// A wait's time-out is kept on the socket between waits of the same length: a short wait after a
// long one must still end in its own time, and a long one after it still wait for what comes.
TEST(AppelPair, EachWaitKeepsItsOwnDelay)
{
    const auto script = [](int s) {
        Envoyer(s, OrdreDeconnexion, {1});
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Envoyer(s, OrdreDeconnexion, {2});
        LecteurTrames l;
        LireMessage(s, l);
    };
    ServeurScripte serveur(script);
    PairProtocole pair;
    pair.Connecter("127.0.0.1", serveur.Port);
    ASSERT_TRUE(pair.Recevoir(5000).has_value());
    EXPECT_EQ(pair.CauseDeconnexion, 1);
    EXPECT_TRUE(pair.Silence(20));
    EXPECT_TRUE(pair.Silence(0));
    const auto deuxieme = pair.Recevoir(5000);
    ASSERT_TRUE(deuxieme.has_value());
    EXPECT_EQ(deuxieme->Donnees, Octets{2});
    pair.Fermer();
}

// A load generator on the server's cores reads an answer when its thread gets a core again: the
// answer time stamped is from the send to the answer's arrival, whatever the reader's thread does
// after it came.
TEST(AppelPair, TheAnswerTimeStampedEndsWhereTheAnswerArrivedNotWhereItWasRead)
{
    const auto script = [](int s) {
        LecteurTrames l;
        while (LireMessage(s, l))
            Envoyer(s, OrdreDeconnexion, {3});
    };
    const auto horloge = [] {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
    };
    ServeurScripte serveur(script);
    PairProtocole pair;
    pair.Connecter("127.0.0.1", serveur.Port);
    pair.HorodaterArrivees(true);
    EXPECT_EQ(pair.DerniereReponseMs(), 0.0);
    // The system stamps what comes a moment after a socket first asks for it.
    for (int i = 0; i < 500 && !pair.ArriveeHorodatee(); ++i) {
        pair.EnvoyerOrdre(OrdreDemanderHost);
        ASSERT_TRUE(pair.Recevoir(5000).has_value());
        std::this_thread::sleep_for(std::chrono::milliseconds(i < 10 ? 0 : 10));
    }
    ASSERT_TRUE(pair.ArriveeHorodatee());
    const double avantEnvoi = horloge();
    pair.EnvoyerOrdre(OrdreDemanderHost);
    pollfd attente{pair.Descripteur(), POLLIN, 0};
    ASSERT_EQ(::poll(&attente, 1, 5000), 1);
    // The answer has come: what follows is the reader's own delay.
    const double arrivee = horloge();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(pair.Recevoir(5000).has_value());
    EXPECT_EQ(pair.CauseDeconnexion, 3);
    ASSERT_TRUE(pair.ArriveeHorodatee());
    EXPECT_GT(pair.DerniereReponseMs(), 0.0);
    EXPECT_LE(pair.DerniereReponseMs(), arrivee - avantEnvoi);
    // Not stamped: no answer time.
    pair.HorodaterArrivees(false);
    EXPECT_EQ(pair.DerniereReponseMs(), 0.0);
    pair.Fermer();
}

TEST(AppelPair, ACallThatGetsNoAnswerThrows)
{
    const struct
    {
        const char* Cas;
        std::function<void(int)> Script;
    } cas[] = {
        {"the server closes",
         [](int s) {
             LecteurTrames l;
             LireMessage(s, l);
         }},
        {"the server is silent",
         [](int s) {
             LecteurTrames l;
             LireMessage(s, l);
             // Waits for the peer to give up and close.
             LireMessage(s, l);
         }},
        {"the answer cannot be read",
         [](int s) {
             LecteurTrames l;
             LireMessage(s, l);
             Envoyer(s, OrdreRepondreOrdreReseau, Reponse("TOrdreInvocationService", OctetsHex("00")));
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        ServeurScripte serveur(c.Script);
        PairProtocole pair;
        pair.Connecter("127.0.0.1", serveur.Port);
        EXPECT_THROW(pair.AppelerService(InterlocuteurApplicatif, GuidNul, GuidServiceBasePubliee(), 3, {}, {}, 300),
                     std::runtime_error);
        pair.Fermer();
    }
    PairProtocole ferme;
    EXPECT_THROW(ferme.IdentifiantBasePubliee(), std::runtime_error);
}

} // namespace
} // namespace orv::pair
