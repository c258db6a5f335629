/*
 * Plays the client side of the protocol over one TCP connection, and discovers a server over UDP.
 * Outgoing messages are built in FEmis, enveloped into FTrameEmise and sent; incoming bytes go
 * from LireSocket to the frame reader, then through ExtraireVue, which opens frames and notes what
 * they carry. The waiting methods all rest on RecevoirVue and share a deadline across the messages
 * they pass over. A session is opened in order: connect, describe the host, identify,
 * authenticate. Identification leaves the mask and the challenge that authentication needs, and a
 * proven server's session key then ciphers later frames.
 */
#include "tests/peer/PairProtocole.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orv::pair {

namespace {

using Horloge = std::chrono::steady_clock;

// Stops at zero once the deadline has passed. Fractions of a millisecond are cut off, so the last
// one already counts as elapsed.
int Restant(Horloge::time_point AFin)
{
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(AFin - Horloge::now()).count();
    return reste < 0 ? 0 : int(reste);
}

// Takes a numeric IPv4 address, not a host name, and throws on anything else. Port 0 leaves the
// choice to the system when the address is bound.
sockaddr_in Adresse(const std::string& AAdresse, uint16_t APort)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(APort);
    if (inet_pton(AF_INET, AAdresse.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("adresse " + AAdresse);
    return a;
}

} // namespace

// Appends a head of 277 bytes to what A already holds: the connection at 2, the name from 7 to
// 264, the authorisations at 265, the interlocutor at 269 and the order's length at 273.
void CommencerEnvoiOrdreReseau(Octets& A, const std::string& ANomOrdre, int32_t AAutorisationsSpeciales,
                               int32_t AInterlocuteur, int32_t AIdentConnexion)
{
    AjouterU8(A, 1);
    AjouterU8(A, 0);
    AjouterU32(A, uint32_t(AIdentConnexion));
    AjouterU8(A, GenreEchangeUnique);
    AjouterChaineCourteUtf16(A, ANomOrdre, 128);
    AjouterU32(A, uint32_t(AAutorisationsSpeciales));
    AjouterU32(A, uint32_t(AInterlocuteur));
    // The order's length isn't known yet; TerminerEnvoiOrdreReseau overwrites this zero once the
    // order has been appended.
    AjouterU32(A, 0);
}

// ADebut is the size A had before the head was begun, which is not zero when a message head
// precedes it. With ADebut at 10 and a 20-byte order, A holds 307 bytes: m is 20 and goes at 283.
// The whole head must be present, or the subtraction wraps.
void TerminerEnvoiOrdreReseau(Octets& A, size_t ADebut)
{
    const auto m = uint32_t(A.size() - ADebut - 277);
    for (int i = 0; i < 4; ++i)
        A[ADebut + 273 + size_t(i)] = uint8_t(m >> (8 * i));
}

Octets DonneesEnvoiOrdreReseau(const std::string& ANomOrdre, int32_t AAutorisationsSpeciales, int32_t AInterlocuteur,
                               const Octets& AOrdre, int32_t AIdentConnexion)
{
    Octets d;
    d.reserve(277 + AOrdre.size());
    CommencerEnvoiOrdreReseau(d, ANomOrdre, AAutorisationsSpeciales, AInterlocuteur, AIdentConnexion);
    AjouterOctets(d, AOrdre);
    TerminerEnvoiOrdreReseau(d, 0);
    return d;
}

std::optional<Notification> LireEnvoiOrdreReseau(const Octets& ADonnees)
{
    // The fixed offsets below are all inside the first 277 bytes, so this one test covers their
    // reads.
    if (ADonnees.size() < 277 || ADonnees[0] != 1)
        return std::nullopt;
    Notification n;
    n.NomOrdre = LireChaineCourteUtf16(&ADonnees[7], 128);
    n.AutorisationsSpeciales = int32_t(LireU32(&ADonnees[265]));
    n.Interlocuteur = int32_t(LireU32(&ADonnees[269]));
    const uint32_t m = LireU32(&ADonnees[273]);
    // The announced length may be shorter than what follows, and the excess is ignored; a longer
    // one would read past the end.
    if (m > ADonnees.size() - 277)
        return std::nullopt;
    n.Ordre.assign(ADonnees.begin() + 277, ADonnees.begin() + 277 + m);
    return n;
}

Octets HostClient(uint8_t AGenreProcess, uint8_t AGenreProduit, const std::string& AHost,
                  const std::string& ANomApplication)
{
    Octets h;
    AjouterU8(h, AGenreProcess);
    AjouterU8(h, AGenreProduit);
    AjouterOctets(h, ChaineCourteAnsi(AHost, 31));
    // 127.0.0.1 in its stored form (the address's bytes in network order).
    AjouterU32(h, 0x0100007F);
    // Fills the nine remaining slots of ten, so that the fields after them keep their offsets.
    for (int i = 1; i < 10; ++i)
        AjouterU32(h, 0);
    AjouterOctets(h, ChaineCourteAnsi(ANomApplication, 255));
    for (uint32_t v : {11u, 0u, 5u, 6u})
        AjouterU32(h, v);
    return h;
}

// Requires the exact size, which puts every offset read below in range. The fields between them
// are left unread.
std::optional<HostServeur> LireHostServeur(const Octets& ADonnees)
{
    if (ADonnees.size() != 402)
        return std::nullopt;
    HostServeur h;
    h.NomFichier = LireChaineCourteAnsi(&ADonnees[0], 50);
    h.Host = LireChaineCourteAnsi(&ADonnees[51], 31);
    h.PortTCP = LireU16(&ADonnees[83]);
    h.IdentServeurDonnees = LireU32(&ADonnees[357]);
    return h;
}

PairProtocole::PairProtocole(int ADelaiMs) : FDelaiMs(ADelaiMs) {}

PairProtocole::~PairProtocole()
{
    Fermer();
}

// Starts from a clean state: any earlier connection is closed and what it left is cleared before
// the method returns. Throws on failure, with the socket closed when bind or connect refuses.
void PairProtocole::Connecter(const std::string& AAdresse, uint16_t APort, const std::string& AAdresseLocale)
{
    Fermer();
    // Parsed before the socket is made, so a bad address opens nothing.
    const sockaddr_in a = Adresse(AAdresse, APort);
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0)
        throw std::runtime_error("socket");
    if (!AAdresseLocale.empty()) {
        const sockaddr_in locale = Adresse(AAdresseLocale, 0);
        if (::bind(FSocket, reinterpret_cast<const sockaddr*>(&locale), sizeof(locale)) != 0) {
            // Saved first, because closing the socket may change errno.
            const int e = errno;
            Fermer();
            throw std::runtime_error(std::string("bind: ") + std::strerror(e));
        }
    }
    if (::connect(FSocket, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0) {
        const int e = errno;
        Fermer();
        throw std::runtime_error(std::string("connect: ") + std::strerror(e));
    }
    // Small frames leave at once instead of being held back to be grouped with later ones.
    const int un = 1;
    ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &un, sizeof(un));
    // The option belongs to the socket, so a choice made before connecting, or on an earlier
    // connection, is applied again here.
    HorodaterArrivees(FHorodater);
    // Part of a frame from the former connection would otherwise be joined to the first bytes of
    // this one.
    FLecteur.Vider();
    // A new socket has no time-out yet; -1 is outside the range LireSocket accepts for any
    // positive delay, so its first wait sets one.
    FDelaiLecture = -1;
    DefinirCleSession({});
    FFormatForce.reset();
    FIdentification.reset();
    CauseDeconnexion.reset();
    Notifications.clear();
    IdentConnexion = 0;
}

// May be called again without effect. The reader's bytes and the noted messages stay, so what
// arrived before the closing can still be read.
void PairProtocole::Fermer()
{
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
}

// An empty key turns ciphering off but keeps the cipher object, whose contexts the next key takes
// over through Recle.
void PairProtocole::DefinirCleSession(const std::string& ACle)
{
    FCleSession = ACle;
    FChiffreActif = !ACle.empty();
    if (!FChiffreActif)
        return;
    if (FChiffre)
        FChiffre->Recle(ACle);
    else
        FChiffre.emplace(ACle);
}

namespace {

// The wall clock, because the kernel's arrival stamps use it: a send time from the steady clock
// couldn't be subtracted from them.
int64_t HorlogeSystemeNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

// Both times are cleared, so a measure doesn't mix values taken before and after the change.
// Without a socket the choice is just recorded for Connecter.
void PairProtocole::HorodaterArrivees(bool AOui)
{
    FHorodater = AOui;
    FEnvoiNs = FArriveeNs = 0;
    const int oui = AOui ? 1 : 0;
    if (FSocket >= 0 && ::setsockopt(FSocket, SOL_SOCKET, SO_TIMESTAMPNS, &oui, sizeof(oui)) != 0)
        throw std::runtime_error("SO_TIMESTAMPNS");
}

// Counts from the last send to the last read that followed it, 2,500,000 ns giving 2.5. Gives 0
// when stamping is off or nothing has arrived since the send.
double PairProtocole::DerniereReponseMs() const
{
    return FHorodater && FArriveeNs > FEnvoiNs && FEnvoiNs > 0 ? double(FArriveeNs - FEnvoiNs) / 1e6 : 0.0;
}

void PairProtocole::EnvoyerBrut(const uint8_t* AOctets, size_t ATaille)
{
    if (FSocket < 0)
        throw std::runtime_error("not connected");
    // Taken before the first byte leaves, so that the time spent sending is part of the measure.
    if (FHorodater)
        FEnvoiNs = HorlogeSystemeNs();
    size_t envoye = 0;
    while (envoye < ATaille) {
        // The call may accept part of the bytes, so the loop resumes after those taken.
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal that
        // would end the process.
        const ssize_t n = ::send(FSocket, AOctets + envoye, ATaille - envoye, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("send");
        envoye += size_t(n);
    }
}

// ADonnees must not be FEmis itself, which is cleared before the data is appended.
void PairProtocole::EnvoyerOrdre(uint32_t AOrdre, const Octets& ADonnees, int32_t AIdentConnexion, uint8_t AGenre)
{
    FEmis.clear();
    CommencerMessage(FEmis, AOrdre, AIdentConnexion, AGenre);
    AjouterOctets(FEmis, ADonnees);
    EnvoyerEmis();
}

// Envelopes the message as a real send would, without sending it. The frame is returned as a copy,
// since the next message overwrites FTrameEmise.
Octets PairProtocole::TrameOrdre(uint32_t AOrdre, const Octets& ADonnees, int32_t AIdentConnexion, uint8_t AGenre)
{
    FEmis.clear();
    CommencerMessage(FEmis, AOrdre, AIdentConnexion, AGenre);
    AjouterOctets(FEmis, ADonnees);
    EnvelopperEmis();
    return FTrameEmise;
}

// Works in buffers of its own, so a message being prepared in FEmis is untouched. The current
// cipher decides here, and a forced format has no effect.
Octets PairProtocole::TrameFlux(const Octets& AFlux)
{
    Octets zippe;
    Octets trame;
    EnvelopperFluxDans(AFlux, Chiffre(), zippe, trame);
    return trame;
}

void PairProtocole::EnvoyerEmis()
{
    EnvelopperEmis();
    EnvoyerBrut(FTrameEmise.data(), FTrameEmise.size());
}

// Expects FEmis to hold a message begun with CommencerMessage and completed with its data. The
// result stays in FTrameEmise until the next envelope.
void PairProtocole::EnvelopperEmis()
{
    TerminerMessage(FEmis);
    const ChiffreBloc* chiffre = Chiffre();
    // A forced format wins over the session's state: forcing the zipped one sends without cipher
    // even when a key is active. Otherwise the presence of a cipher decides.
    const uint8_t format = FFormatForce.value_or(chiffre != nullptr ? FormatChiffre : FormatZippe);
    if (format == FormatChiffre && chiffre == nullptr) {
        // A ciphered frame forced before any session: under the empty key, as asked.
        const ChiffreBloc vide{std::string()};
        EnvelopperDans(FEmis.data(), FEmis.size(), &vide, FZippeEmis, FTrameEmise);
    } else
        EnvelopperDans(FEmis.data(), FEmis.size(), format == FormatChiffre ? chiffre : nullptr, FZippeEmis,
                       FTrameEmise);
}

// Works on bytes already read and doesn't touch the socket. Null means that no complete frame that
// opens is left. The message is a view to be used before the next receive; Recevoir gives a copy
// to keep.
const Message* PairProtocole::ExtraireVue()
{
    while (const auto trame = FLecteur.SuivanteVue()) {
        // A frame that does not open is passed over, as the server passes over ours.
        if (const Message* message = FOuvreur.Ouvrir(trame->Format, trame->Donnees, trame->Taille, Chiffre())) {
            // Noted here, at the single point all received messages pass, so pushed orders and a
            // disconnection are recorded whatever the caller awaits.
            Noter(*message);
            return message;
        }
    }
    return nullptr;
}

// Keeps what later calls look up. Data too short for its order changes nothing here, and the
// message still goes on to the caller.
void PairProtocole::Noter(const Message& AMessage)
{
    switch (AMessage.Ordre) {
    case OrdreEnvoyerOrdreReseau:
        if (auto n = LireEnvoiOrdreReseau(AMessage.Donnees))
            Notifications.push_back(std::move(*n));
        break;
    case OrdreDeconnexion:
        if (!AMessage.Donnees.empty())
            CauseDeconnexion = AMessage.Donnees[0];
        break;
    case OrdreEnvoyerIdentConnexion:
        // The identifier occupies bytes 4 to 7, hence the minimum of eight.
        if (AMessage.Donnees.size() >= 8)
            IdentConnexion = int32_t(LireU32(&AMessage.Donnees[4]));
        break;
    default: break;
    }
}

// Gives 1 when bytes were added to the reader, 0 when none came in time and -1 when the connection
// ended, which also closes the socket.
int PairProtocole::LireSocket(int ADelaiMs)
{
    // Room for what a read may bring: the reader keeps it from one read to the next.
    constexpr size_t TailleLecture = 65536;
    int drapeaux = 0;
    // A receive time-out of zero would mean waiting without limit, so an immediate read goes
    // through the flag instead.
    if (ADelaiMs <= 0)
        drapeaux = MSG_DONTWAIT;
    else if (FDelaiLecture > ADelaiMs || FDelaiLecture < ADelaiMs - ADelaiMs / 64 - 1) {
        // The time-out the socket holds is kept while it ends a little before the deadline:
        // calls with the same delay then set it once, and a wait cut short is taken up again.
        const timeval delai{ADelaiMs / 1000, (ADelaiMs % 1000) * 1000};
        // For a delay of 1000 ms a held time-out from 984 to 1000 is kept, as 1000 / 64 is 15 and
        // one more is allowed. Outside that range it is set again.
        if (::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof(delai)) != 0)
            throw std::runtime_error("SO_RCVTIMEO");
        // Recorded after the call has succeeded, so the field matches what the socket holds.
        FDelaiLecture = ADelaiMs;
    }
    for (;;) {
        ssize_t n = 0;
        if (FHorodater) {
            iovec morceau{FLecteur.Reserver(TailleLecture), TailleLecture};
            // Aligned for cmsghdr, as the system writes such headers into this plain character
            // buffer.
            alignas(cmsghdr) char controle[CMSG_SPACE(sizeof(timespec))];
            msghdr entete{};
            entete.msg_iov = &morceau;
            entete.msg_iovlen = 1;
            entete.msg_control = controle;
            entete.msg_controllen = sizeof controle;
            n = ::recvmsg(FSocket, &entete, drapeaux);
            // The system turns its stamps on a moment after the first socket asks for them: bytes
            // come unstamped meanwhile, and count until they are read.
            FArriveeHorodatee = false;
            // The control data is looked at when bytes arrived; after an error or a closing, the
            // last arrival time is left as it was.
            for (cmsghdr* c = CMSG_FIRSTHDR(&entete); n > 0 && c != nullptr; c = CMSG_NXTHDR(&entete, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec t{};
                    std::memcpy(&t, CMSG_DATA(c), sizeof t);
                    FArriveeNs = int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
                    FArriveeHorodatee = FArriveeNs != 0;
                }
            if (n > 0 && !FArriveeHorodatee)
                FArriveeNs = HorlogeSystemeNs();
        } else
            n = ::recv(FSocket, FLecteur.Reserver(TailleLecture), TailleLecture, drapeaux);
        if (n > 0) {
            // The bytes were written straight into the reader's reserved room; this call tells it
            // how many of them count.
            FLecteur.Valider(size_t(n));
            return 1;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Either the time-out ran out or an immediate read found nothing; the connection is still
        // good.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // Reached when the other side closed (n is 0) and on any other error, both of which end
        // the connection.
        Fermer();
        return -1;
    }
}

// Frames already read come first, even on a closed socket, because one read can bring several. A
// delay of 0 still takes what the socket has ready.
const Message* PairProtocole::RecevoirVue(int ADelaiMs)
{
    if (const Message* m = ExtraireVue())
        return m;
    const auto fin = Horloge::now() + std::chrono::milliseconds(ADelaiMs);
    for (int delai = ADelaiMs; FSocket >= 0; delai = Restant(fin)) {
        const int lu = LireSocket(delai);
        if (lu < 0)
            return nullptr;
        if (lu == 0) {
            // An empty read may end slightly before the deadline, since LireSocket tolerates a
            // shorter time-out; the wait then resumes with the time left.
            if (delai <= 0 || Restant(fin) <= 0)
                return nullptr;
            continue;
        }
        // The bytes may hold only part of a frame, in which case the loop reads on.
        if (const Message* m = ExtraireVue())
            return m;
    }
    return nullptr;
}

// Messages of other orders are dropped, apart from what Noter keeps of them. The deadline is set
// once, so a stream of other messages doesn't prolong the wait by restarting it.
const Message* PairProtocole::AttendreVue(uint32_t AOrdre, int ADelaiMs)
{
    const auto fin = Horloge::now() + std::chrono::milliseconds(ADelaiMs);
    for (int delai = ADelaiMs;; delai = Restant(fin)) {
        const Message* m = RecevoirVue(delai);
        if (m == nullptr || m->Ordre == AOrdre)
            return m;
    }
}

// Copies the message, so that it outlives the next receive.
std::optional<Message> PairProtocole::Recevoir(int ADelaiMs)
{
    if (const Message* m = RecevoirVue(ADelaiMs))
        return *m;
    return std::nullopt;
}

std::optional<Message> PairProtocole::Attendre(uint32_t AOrdre, int ADelaiMs)
{
    if (const Message* m = AttendreVue(AOrdre, ADelaiMs))
        return *m;
    return std::nullopt;
}

// Asks for the host description and lists the orders that came before its answer. An empty list
// means that nothing preceded it; no list means that the answer didn't come in time or the
// connection ended.
std::optional<std::vector<uint32_t>> PairProtocole::Synchroniser()
{
    EnvoyerOrdre(OrdreDemanderHost);
    std::vector<uint32_t> codes;
    const auto fin = Horloge::now() + std::chrono::milliseconds(FDelaiMs);
    while (const Message* m = RecevoirVue(Restant(fin))) {
        // A host message of another size doesn't count as the answer and is listed with the rest.
        if (m->Ordre == OrdreEnvoyerHost && m->Donnees.size() == 402)
            return codes;
        codes.push_back(m->Ordre);
    }
    return std::nullopt;
}

// Reads and discards messages, because the end of the connection is seen only by reading up to it.
// RecevoirVue gives null for a time-out as well, so the socket's state is what answers.
bool PairProtocole::AttendreFermeture(int ADelaiMs)
{
    const auto fin = Horloge::now() + std::chrono::milliseconds(ADelaiMs);
    while (FSocket >= 0 && Restant(fin) > 0)
        RecevoirVue(Restant(fin));
    return FSocket < 0;
}

// A connection that closes during the wait also counts as silence, and a message that breaks it is
// consumed.
bool PairProtocole::Silence(int ADelaiMs)
{
    return RecevoirVue(ADelaiMs) == nullptr;
}

std::optional<HostServeur> PairProtocole::DecrireHote(uint8_t AGenreProcess, uint8_t AGenreProduit,
                                                      const std::string& AHost, const std::string& ANomApplication)
{
    EnvoyerOrdre(OrdreEnvoyerHost, HostClient(AGenreProcess, AGenreProduit, AHost, ANomApplication));
    const auto fin = Horloge::now() + std::chrono::milliseconds(FDelaiMs);
    // A host message of the wrong size is passed over, and the wait goes on within the same
    // deadline.
    while (const Message* m = AttendreVue(OrdreEnvoyerHost, Restant(fin)))
        if (auto h = LireHostServeur(m->Donnees))
            return h;
    return std::nullopt;
}

std::optional<ReponseIdentification> PairProtocole::Identifier(const std::string& ALogin,
                                                               const std::string& ALoginEtendu, uint8_t AModeDeLogin,
                                                               std::optional<Challenge16> AMasque)
{
    return Identifier(ChiffreBloc(TexteCleLogins(ALogin, ALoginEtendu)), AModeDeLogin, AMasque);
}

// Sends the mask under the logins' key and keeps the server's challenge still ciphered, since
// opening it takes the four-text key. A refusal is returned like an acceptance: the caller must
// look at Resultat.
std::optional<ReponseIdentification> PairProtocole::Identifier(const ChiffreBloc& ACleLogins, uint8_t AModeDeLogin,
                                                               std::optional<Challenge16> AMasque)
{
    // Kept for Authentifier, which places the challenge by this mask and checks the server's proof
    // with it.
    FMasque = AMasque.value_or(MasqueDistinct());
    // The message written in place: the mode, then the mask's block under the logins' key.
    FEmis.clear();
    CommencerMessage(FEmis, OrdreDemanderIdentification, 0, GenreEchangeUnique);
    AjouterU8(FEmis, AModeDeLogin);
    const size_t debut = FEmis.size();
    // The 16-byte mask makes a block of 72 bytes. The room is made before the address is taken, as
    // growing the buffer may move it.
    FEmis.resize(debut + size_t(TailleBloc(int(FMasque.size()))));
    ACleLogins.ChiffrerDans(FMasque.data(), FMasque.size(), FEmis.data() + debut);
    EnvoyerEmis();
    const Message* m = AttendreVue(OrdreRepondreIdentification, FDelaiMs);
    // Cleared before the answer is examined, so a failed identification doesn't leave an older
    // challenge for Authentifier.
    FIdentification.reset();
    if (!m || m->Donnees.size() != 102)
        return std::nullopt;
    const uint8_t* d = m->Donnees.data();
    ReponseIdentification r;
    r.GenreUtilisateur = d[0];
    r.IdUtilisateur = LireU32(d + 4);
    r.IdEtendu = LireU32(d + 8);
    for (int i = 0; i < 4; ++i)
        r.Modes[i] = LireU32(d + 12 + 4 * i);
    r.Resultat = d[28];
    // Bytes 30 to 101 are 72 in all, the size of a block with a 16-byte clear.
    r.ChallengeCrypte.assign(d + 30, d + 102);
    FIdentification = r;
    return r;
}

// Builds the same 48-byte clear as Authentifier, from values the caller chooses, and returns its
// 104-byte block. Neither the stored mask nor the message buffer is used.
Octets PairProtocole::DonneesAuthentification(const Challenge16& AChallenge, const Challenge16& AMasque,
                                              const Challenge16& ANotre, const std::string& ATexteCle)
{
    const Bloc32 disperse = Disperser(AChallenge, AMasque);
    Octets clair(disperse.begin(), disperse.end());
    clair.insert(clair.end(), ANotre.begin(), ANotre.end());
    return ChiffreBloc(ATexteCle).Chiffrer(clair);
}

std::string PairProtocole::TexteCleIdentification(const DonneesLogin& ADonnees)
{
    return TexteCleLogins(ADonnees.Login, ADonnees.LoginEtendu);
}

// Each text has its own mode, in the order login, password, extended login, extended password. The
// modes come from the identification answer, so both sides normalise alike before hashing.
std::string PairProtocole::TexteCleAuthentification(const DonneesLogin& ADonnees, const uint32_t (&AModes)[4])
{
    return TexteCleQuatre(Normaliser(ADonnees.Login, AModes[0]), Normaliser(ADonnees.MotDePasse, AModes[1]),
                          Normaliser(ADonnees.LoginEtendu, AModes[2]),
                          Normaliser(ADonnees.MotDePasseEtendu, AModes[3]));
}

std::optional<ReponseAuthentification> PairProtocole::Authentifier(const DonneesLogin& ADonnees)
{
    // Without a prior identification the default modes serve, and the request is still sent.
    const ReponseIdentification identification = FIdentification.value_or(ReponseIdentification{});
    return Authentifier(ChiffreBloc(TexteCleAuthentification(ADonnees, identification.Modes)));
}

// Answers the server's challenge, sends one of its own and, when the server proves itself, adopts
// the session key. The cipher must come from the four normalised texts.
std::optional<ReponseAuthentification> PairProtocole::Authentifier(const ChiffreBloc& ACleQuatre)
{
    const ChiffreBloc& chiffre = ACleQuatre;
    Challenge16 challenge{};
    // When the challenge is missing or doesn't open, as with a wrong password, random bytes take
    // its place: the request keeps its usual form and the server gives the verdict.
    if (!FIdentification ||
        !chiffre.DechiffrerDans(FIdentification->ChallengeCrypte.data(), FIdentification->ChallengeCrypte.size(),
                                FClairRecu) ||
        FClairRecu.size() != 16)
        Aleatoire(challenge.data(), challenge.size());
    else
        std::memcpy(challenge.data(), FClairRecu.data(), 16);
    Challenge16 notre{};
    Aleatoire(notre.data(), notre.size());
    // The message written in place: the dispersed challenge and ours, under the four-text key.
    const Bloc32 disperse = Disperser(challenge, FMasque);
    // The 32 dispersed bytes and our 16 make 48 clear bytes, and a block of 104.
    std::array<uint8_t, 48> clair{};
    std::memcpy(clair.data(), disperse.data(), disperse.size());
    std::memcpy(clair.data() + disperse.size(), notre.data(), notre.size());
    FEmis.clear();
    CommencerMessage(FEmis, OrdreDemanderAuthentification, 0, GenreEchangeUnique);
    const size_t debut = FEmis.size();
    FEmis.resize(debut + size_t(TailleBloc(int(clair.size()))));
    chiffre.ChiffrerDans(clair.data(), clair.size(), FEmis.data() + debut);
    EnvoyerEmis();
    const Message* m = AttendreVue(OrdreRepondreAuthentification, FDelaiMs);
    if (!m || m->Donnees.size() != 342)
        return std::nullopt;
    const uint8_t* d = m->Donnees.data();
    ReponseAuthentification r;
    r.Resultat = d[0];
    r.GenreUtilisateur = d[1];
    r.IdentUtilisateur = LireU32(d + 4);
    r.IdentEtendu = LireU32(d + 8);
    Bloc32 preuve{};
    std::memcpy(preuve.data(), d + 12, 32);
    // The server must have put our challenge at the mask's positions, which takes deciphering the
    // request.
    r.PreuveServeur = Verifier(notre, FMasque, preuve);
    r.CleEnClair = LireChaineCourteUtf16(d + 44, 60);
    // A 122-byte clear pads to 128 and makes a block of 168, the length announced just before it.
    // The challenge was copied out earlier, so FClairRecu can be reused. If anything differs, the
    // session key stays empty.
    if (LireU32(d + 168) == 168 && chiffre.DechiffrerDans(d + 172, 168, FClairRecu) && FClairRecu.size() == 122)
        r.CleSession = LireChaineCourteUtf16(FClairRecu.data(), 60);
    // Only a server that proved itself gets our frames ciphered with its key.
    if (r.Resultat == ResultatLoginOk && r.PreuveServeur && !r.CleSession.empty())
        DefinirCleSession(r.CleSession);
    return r;
}

// Sends eight bytes: the identifier, the status and three zeros. It goes out under the session key
// if Authentifier has set one.
std::optional<ReponseLogin> PairProtocole::Login(uint32_t AIdentServeurDonnees, uint8_t AStatut)
{
    Octets donnees;
    AjouterU32(donnees, AIdentServeurDonnees);
    AjouterU8(donnees, AStatut);
    for (int i = 0; i < 3; ++i)
        AjouterU8(donnees, 0);
    EnvoyerOrdre(OrdreDemanderLogin, donnees);
    const Message* m = AttendreVue(OrdreRepondreLogin, FDelaiMs);
    if (!m || m->Donnees.size() != 2)
        return std::nullopt;
    return ReponseLogin{m->Donnees[0], m->Donnees[1]};
}

// Stops at the first step that fails and leaves the connection open. Refusals and missing answers
// give False, while a failed connection throws. Login is a separate call.
bool PairProtocole::Ouvrir(const std::string& AAdresse, uint16_t APort, const DonneesLogin& ADonnees,
                           uint8_t AGenreProcess)
{
    Connecter(AAdresse, APort);
    if (!DecrireHote(AGenreProcess))
        return false;
    // Kinds other than the client and the web service put their extended login in the
    // identification key as well. The authentication key includes it in both cases.
    const bool serveur = AGenreProcess != GenreClient && AGenreProcess != GenreServiceWeb;
    const auto identification = serveur ? Identifier(ADonnees.Login, ADonnees.LoginEtendu) : Identifier(ADonnees.Login);
    if (!identification || identification->Resultat != ResultatLoginOk)
        return false;
    const auto authentification = Authentifier(ADonnees);
    return authentification && authentification->Resultat == ResultatLoginOk && authentification->PreuveServeur;
}

// Runs a discovery exchange on a UDP socket of its own, apart from the object's connection. Gives
// nothing when no valid description arrives before the deadline.
std::optional<HostServeur> PairProtocole::Decouvrir(const std::string& AAdresse, uint16_t APort, uint8_t AGenreProcess,
                                                    const std::string& ANomApplication, int ADelaiMs)
{
    // Done before the socket is opened, so the exception for a bad address leaves nothing to
    // close.
    const sockaddr_in serveur = Adresse(AAdresse, APort);
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return std::nullopt;
    // Zero address and port: any local interface, and a port chosen by the system.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof(local));
    // Each message travels as one complete zipped frame in one datagram, without the session's
    // cipher or buffers.
    const auto envoyer = [&](uint32_t AOrdre, const Octets& ADonnees) {
        Message m;
        m.Ordre = AOrdre;
        m.Donnees = ADonnees;
        const Octets trame = EnvelopperZippe(EncoderMessage(m));
        ::sendto(s, trame.data(), trame.size(), 0, reinterpret_cast<const sockaddr*>(&serveur), sizeof(serveur));
    };
    Octets demande;
    AjouterU8(demande, AGenreProcess);
    AjouterOctets(demande, ChaineCourteAnsi(ANomApplication, 10));
    envoyer(OrdreDemanderPresence, demande);
    const auto fin = Horloge::now() + std::chrono::milliseconds(ADelaiMs);
    std::optional<HostServeur> resultat;
    while (!resultat && Restant(fin) > 0) {
        pollfd p{s, POLLIN, 0};
        // Ends the search when the time has run out or the wait itself fails.
        if (::poll(&p, 1, Restant(fin)) <= 0)
            break;
        uint8_t datagramme[65536];
        const ssize_t n = ::recv(s, datagramme, sizeof(datagramme), 0);
        if (n <= 0)
            continue;
        // A new reader for each datagram keeps a truncated frame from running into the next one.
        LecteurTrames lecteur;
        lecteur.Ajouter(datagramme, size_t(n));
        while (auto trame = lecteur.Suivante()) {
            const auto m = OuvrirTrame(trame->first, trame->second, std::string());
            if (!m)
                continue;
            // The server may ask who we are before it signals its presence; that signal is what
            // makes us ask for its description. The steps are driven by what arrives, so no order
            // is imposed.
            if (m->Ordre == OrdreDemanderHost)
                envoyer(OrdreEnvoyerHost, HostClient(AGenreProcess, 4, "pair-essai", ANomApplication));
            else if (m->Ordre == OrdreSignalerPresence)
                envoyer(OrdreDemanderHost, {});
            else if (m->Ordre == OrdreEnvoyerHost)
                resultat = LireHostServeur(m->Donnees);
        }
    }
    ::close(s);
    // Still empty if a description came with the wrong size, since the loop then kept waiting for
    // another until the deadline.
    return resultat;
}

} // namespace orv::pair
