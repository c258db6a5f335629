#pragma once
// The HTTP listener: what the system's HTTP service did for the server, on a thread of its own.
// URL prefixes are registered with it; each request whose path starts with one of them is parsed
// up to its headers and handed to the owner's callback on the listener thread. The owner reads
// the body on demand and answers, from any thread; completions come back on the listener thread.
//
// What the listener does by itself: matches the prefix from the start of the path, bounds the
// headers (64 KiB), each chunk line and the trailer, times out slow headers (the whole header),
// slow bodies (a minimum rate), idle keep-alive connections, answers not read and the wait for a
// client's close after an answer that closes, caps the connections (in all, per address, with
// room kept for the machine's own clients) and the bodies held by all of them together (per
// address and account too, with room kept; every byte received while a body is read counts,
// chunk lines and trailer included; a header while it comes is charged the room its read buffer
// took), caps each connection's read buffer, grows it by a read at a time (in a block mapped on
// its own from the first read, that grows with its pages) and gives it back once empty,
// sends "100 Continue" only when the body is read, adds a Date header, answers 400 to a
// malformed request (two Authorization headers, bad chunk sizes, a chunk line or trailer past its
// bound included), 404 to a path outside every prefix, 413 to a body over the reader's cap
// (chunked bodies included), 501 to a coding other than chunked and 503 past a cap or the bodies'
// budget, leaves the body out of an answer to HEAD, keeps connections alive, reports a v4-mapped
// client as its IPv4 address, and stops cleanly, joining its thread.
//
// An accept that fails for one connection (aborted, refused by the network) is tried again at
// once, one that fails for want of descriptors or memory after a pause (never a busy loop); a
// listening socket that failed for good stops accepting and is reported to the owner.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace orv {

// The results of a prefix registration, as the system's HTTP service numbered them.
namespace CodesEcouteurHttp {
inline constexpr uint32_t Succes = 0;
inline constexpr uint32_t AccesRefuse = 5;        // a port the process may not bind, a prefix reserved for others
inline constexpr uint32_t PartageViole = 32;      // another socket listens on that address and port
inline constexpr uint32_t ParametreInvalide = 87; // not a prefix "http://host:port/path/"
inline constexpr uint32_t DejaExistant = 183;     // the prefix is already registered in this process
// An "https://" prefix whose address and port have no usable certificate in the configuration
// store (none bound, missing, unfit, or no trusted store at all).
inline constexpr uint32_t CertificatIntrouvable = 2;
} // namespace CodesEcouteurHttp

struct TypeEnteteHttp
{
    std::string Nom;
    std::string Valeur;
};

// An end of the connection: the IP as text (IPv4 dotted, IPv6 without brackets), its port.
struct TypeExtremiteHttp
{
    std::string IP;
    uint16_t Port = 0;
    bool IPV4 = false;
};

// The clock of the time-outs; tests put their own in the parameters.
struct IHorlogeEcouteurHttp
{
    virtual std::chrono::steady_clock::time_point Maintenant() = 0;

protected:
    ~IHorlogeEcouteurHttp() = default;
};

struct TypeParametresEcouteurHttp
{
    // What a prefix with the host "+" or "*" binds to. The loopback until the remote
    // administration is configured for other machines; "::" binds every interface, dual stack.
    std::string AdresseEcoute = "127.0.0.1";
    std::size_t TailleMaxEntetes = 64 * 1024;
    // The fields of a request's header, and apart from them those of its trailer.
    std::size_t NombreMaxChampsEntetes = 100;
    // A chunk's line (its size and extensions), and the last chunk's line with the trailer after
    // it: each is held whole before the parser can read it, so each is bounded on its own. A
    // connection's read buffer holds at most the header's bound and one read more.
    std::size_t TailleMaxLigneMorceau = 4 * 1024;
    // The whole header, not a byte at a time: from the first byte of a request (from the accept
    // for a connection's first request) to the end of its headers. A client that trickles its
    // header holds a connection this long at most.
    std::chrono::milliseconds DelaiEntetes{15'000};
    // A body being read gains at least DebitMinCorps bytes a second over each stretch of this
    // time, or it is dropped: a client that sends a byte now and then holds nothing for long.
    std::chrono::milliseconds DelaiCorps{15'000};
    std::size_t DebitMinCorps = 1024;
    // A connection of the machine's own with no request under way (after its last answer), or
    // whose answer is being written; one of another machine waits for its next request as for
    // its first one, and has its answer written within as long, DelaiEntetes.
    std::chrono::milliseconds DelaiInactivite{120'000};
    // After an answer that closes the connection, what the client still sends is read and
    // dropped this long at most while its close is awaited.
    std::chrono::milliseconds DelaiFermeture{2'000};
    std::size_t MaxConnexions = 1'000;
    // Connections open at once from one address other than the machine's own; past it the next
    // one is answered 503 and closed.
    std::size_t MaxConnexionsParAdresse = 32;
    // Of MaxConnexions, the places only the machine's own clients may take, so that its
    // administrator is served whatever other machines hold.
    std::size_t PlacesBoucleLocale = 64;
    // The bytes of request bodies that all connections together may hold, from the start of a
    // body's read until its answer, counted as they arrive (never as declared); a body that
    // would go past it is answered 503 and its connection closed. The requests' headers count
    // against it too, as they arrive and then until their answers.
    std::size_t BudgetCorps = 64 * 1024 * 1024;
    // Of BudgetCorps, in hundredths: the part only the machine's own clients may take, and the
    // most one address, or one account (the key the owner gives LireCorps), of another machine
    // may hold, whatever the number of its connections.
    unsigned PourcentCorpsBoucleLocale = 25;
    unsigned PourcentCorpsParAdresse = 25;
    unsigned PourcentCorpsParCompte = 25;
    // True for an address of the machine itself; nil: the loopback (127.0.0.0/8, ::1). Tests
    // classify other loopback addresses as other machines.
    std::function<bool(const std::string& AIP)> EstLocale;
    // How often the time-outs are looked at, in real time.
    std::chrono::milliseconds PeriodeBalayage{1'000};
    IHorlogeEcouteurHttp* Horloge = nullptr; // nil: the steady clock
    // The machine's HTTP configuration store (reservations, certificate bindings), which this
    // owner must own and alone may write. Without the folder, prefixes are free and "https://"
    // ones are refused, as before the store existed; empty: the store is never looked at.
    std::string DossierConfig = "/etc/orventa/http";
    uid_t ProprietaireConfig = 0;
};

enum class TypeResultatLectureCorps {
    Complet,      // the whole body is read
    TropGrand,    // over the reader's cap: the listener answered 413 and closes the connection
    Incorrect,    // a malformed body (a bad chunk size): the listener answered 400 and closes
    Indisponible, // over the budget of all bodies: the listener answered 503 and closes
    Echec,        // malformed, cut, timed out or the listener stopping: the connection is closed
};

struct TReponseHttpEcouteur
{
    uint16_t Statut = 200;
    std::string Raison;
    // Written as given, but a header whose name is not a token or whose value holds a control
    // character is dropped. Content-Length is the body's own size (for HEAD, the one given, or
    // the body's); Date is added unless given.
    std::vector<TypeEnteteHttp> Entetes;
    std::string Corps;
};

class TLienEcouteurHttp;
class TSessionHttp;

// One request, from its headers to its answer. Shared between the listener and its owner.
class TRequeteHttpEcouteur
{
public:
    using TypeSuiteCorps = std::function<void(TypeResultatLectureCorps, std::string)>;

    TRequeteHttpEcouteur(std::shared_ptr<TLienEcouteurHttp> ALien, std::weak_ptr<TSessionHttp> ASession);

    std::string Verbe;       // as sent: "GET", "HEAD", "POST", …
    std::string Cible;       // the request target: path and query
    std::string Chemin;      // the path of the target, without the query
    std::string UrlComplete; // "http://" or "https://", host, port, path and query
    std::string PrefixeUrl;  // the registered prefix the path matched
    unsigned VersionMajeure = 1;
    unsigned VersionMineure = 1;
    std::vector<TypeEnteteHttp> Entetes; // in the order received
    TypeExtremiteHttp AdresseLocale;
    TypeExtremiteHttp AdresseClient;
    uint64_t Identifiant = 0; // from 1, per listener
    bool AvecCorps = false;   // a Content-Length above 0, or chunked

    // The first header of that name, ignoring case; empty when absent.
    std::string Entete(std::string_view ANom) const;

    // Any thread, once: reads the whole body, at most ALimite bytes; ASuite runs on the listener
    // thread (at once, with an empty body, for a request without one), never once the listener
    // has stopped. ACompte: who the owner found calling (empty: nobody in particular), whose
    // bodies together get their share of the budget.
    void LireCorps(std::size_t ALimite, TypeSuiteCorps ASuite, std::string ACompte = {});
    // Any thread, once: before LireCorps or after its completion. Ignored while the body is being
    // read, after a failed body read, and once the listener has stopped.
    void Repondre(TReponseHttpEcouteur AReponse);

private:
    std::shared_ptr<TLienEcouteurHttp> FLien;
    std::weak_ptr<TSessionHttp> FSession;
    std::atomic<bool> FRepondue{false};
};

using TypeRequeteHttpEcouteur = std::shared_ptr<TRequeteHttpEcouteur>;

class TEcouteurHttp
{
public:
    // ASurRequete runs on the listener thread for every request within a registered prefix.
    using TypeSurRequete = std::function<void(const TypeRequeteHttpEcouteur&)>;
    // Runs on the listener thread, once, when a listening socket failed for good after the start
    // (AErreur: the system's error number). Connections already open are still served: the
    // owner decides whether to stop the listener.
    using TypeSurEchec = std::function<void(int AErreur)>;

    TEcouteurHttp(TypeParametresEcouteurHttp AParametres, TypeSurRequete ASurRequete);
    ~TEcouteurHttp(); // Arreter
    TEcouteurHttp(const TEcouteurHttp&) = delete;
    TEcouteurHttp& operator=(const TEcouteurHttp&) = delete;

    // "http://host:port/path/" or "https://…" (the host "+" or "*" for the listen address, or a
    // literal IP); binds at once. Answers one of CodesEcouteurHttp, and says why in MotifRefus
    // when the configuration store refused it. An https prefix serves the certificate the store
    // binds to its address and port, read at its registration; http and https never share a port.
    uint32_t AjouterUrl(const std::string& APrefixe);
    // Why the last registration was refused by the store; empty otherwise.
    const std::string& MotifRefus() const { return FMotifRefus; }
    // The port the last registration bound (useful with port 0 in tests).
    uint16_t DernierPortLie() const { return FDernierPort; }

    // Before Demarrer.
    void SetSurEchec(TypeSurEchec ASurEchec);
    // Starts the listener thread; accepted connections are served from then on.
    void Demarrer();
    // Closes the sockets, drops the requests under way and joins the thread. Idempotent.
    void Arreter();
    bool EnCours() const { return FThread.joinable(); }

    // Looks at the time-outs now (tests that move an injected clock).
    void Balayer();
    // The connections open now; for tests and the benchmark.
    std::size_t NombreConnexions() const;
    // The bytes of request bodies held now against BudgetCorps, and the most held at once.
    std::size_t OctetsCorpsRetenus() const;
    std::size_t OctetsCorpsRetenusMax() const;
    // Of the same budget, the bytes of the requests' headers held now (as they came while read,
    // then what their requests keep of them until their answers), and the most held at once.
    std::size_t OctetsEntetesRetenus() const;
    std::size_t OctetsEntetesRetenusMax() const;
    // The times the listener asked the allocator to give its free memory back to the system,
    // once the requests and buffers it held had shrunk by a few megabytes.
    std::size_t MemoireRendue() const;
    // The bytes the connections' read buffers hold now (what they took from the allocator), and
    // the most one buffer held.
    std::size_t OctetsTamponsLecture() const;
    std::size_t OctetsTamponLectureMax() const;

    struct TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
    std::thread FThread;
    uint16_t FDernierPort = 0;
    std::string FMotifRefus;
};

// "Sun, 06 Nov 1994 08:49:37 GMT" of a UTC instant in seconds since 1970, whatever the locale.
std::string DateHttpImf(int64_t ASecondesUnix);

} // namespace orv
