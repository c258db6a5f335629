/*
 * Runs a private slapd on the loopback and measures how many binds and modifies per second it
 * sustains. Demarrer writes a configuration and an LDIF, loads the entries with slapadd, picks a
 * port and hands over to Relancer, which starts the server and waits until it grants a bind. The
 * measuring methods then speak LDAP over plain sockets, with messages encoded and answers decoded
 * by the small BER helpers here, so no client library weighs on the figures. Entry names and
 * passwords come from the same numbered patterns when loading and when binding, so the two must
 * stay in step. The process number, port and paths are shared state set by starting, which must
 * come before any measurement.
 */
#include "bench/support/AncreSlapd.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr const char* Slapd = "/usr/sbin/slapd";
constexpr const char* Slapadd = "/usr/sbin/slapadd";
constexpr const char* Suffixe = "dc=banc";
constexpr const char* Administrateur = "cn=admin,dc=banc";
// The directory's own administrator, for the modify figure only: the directory lives as long as
// the benchmark, in its temporary folder, on the loopback.
constexpr const char* MotDePasseAdministrateur = "banc-admin";

using Octets = std::string;

// AModele must hold exactly one int conversion. The result is cut at 63 characters, which the
// short patterns used here stay under: "user.%06d" with 42 gives "user.000042".
std::string Numerote(const char* AModele, int ANumero)
{
    char texte[64];
    std::snprintf(texte, sizeof texte, AModele, ANumero);
    return texte;
}

// Must build the same name as the LDIF was loaded with, since the binds and modifies address
// entries through it.
std::string NomUtilisateur(int AUtilisateur)
{
    return "uid=" + Numerote("user.%06d", AUtilisateur) + ",ou=people," + Suffixe;
}

// A BER element: its tag, its length (short or long form), its content.
Octets Tlv(uint8_t ATag, const Octets& AContenu)
{
    Octets r(1, char(ATag));
    const size_t n = AContenu.size();
    // Below 128 the length is its own single byte. Above, a first byte gives 0x80 plus the count
    // of length bytes, then the length follows with its high byte first: 300 gives 82 01 2C.
    if (n < 0x80) {
        r += char(n);
    } else {
        Octets longueur;
        for (size_t v = n; v > 0; v >>= 8)
            longueur.insert(longueur.begin(), char(v & 0xFF));
        r += char(0x80 | longueur.size());
        r += longueur;
    }
    return r + AContenu;
}

// Serves both INTEGER (0x02) and ENUMERATED (0x0A), which differ only by their tag. The do loop
// runs at least once, so 0 still yields one content byte.
Octets Entier(uint8_t ATag, uint32_t AValeur)
{
    Octets v;
    do {
        v.insert(v.begin(), char(AValeur & 0xFF));
        AValeur >>= 8;
    } while (AValeur > 0);
    // BER integers are signed, so a leading byte with its high bit set would read as negative. A
    // zero byte goes in front: 128 becomes 02 02 00 80.
    if (uint8_t(v[0]) & 0x80)
        v.insert(v.begin(), '\0');
    return Tlv(ATag, v);
}

// The envelope of every LDAP message: a sequence of the message number and the operation.
Octets Message(uint32_t AId, const Octets& AOperation)
{
    return Tlv(0x30, Entier(0x02, AId) + AOperation);
}

Octets Bind(uint32_t AId, const std::string& ADn, const std::string& AMotDePasse)
{
    // Protocol version 3, the name, then the password under context tag 0x80, which selects simple
    // authentication.
    return Message(AId, Tlv(0x60, Entier(0x02, 3) + Tlv(0x04, ADn) + Tlv(0x80, AMotDePasse)));
}

// The server sends no answer to an unbind, so callers must not wait for one.
Octets Unbind(uint32_t AId)
{
    return Message(AId, Tlv(0x42, Octets()));
}

Octets Modification(uint32_t AId, const std::string& ADn, const std::string& AAttribut, const std::string& AValeur)
{
    const Octets attribut = Tlv(0x30, Tlv(0x04, AAttribut) + Tlv(0x31, Tlv(0x04, AValeur)));
    // Operation 2 is "replace": the values of the attribute give way to AValeur, so the same entry
    // can be modified again and again without a conflict over an existing value.
    const Octets changement = Tlv(0x30, Entier(0x0A, 2) + attribut);
    return Message(AId, Tlv(0x66, Tlv(0x04, ADn) + Tlv(0x30, changement)));
}

void EnvoyerTout(int AHandle, const Octets& AOctets)
{
    size_t envoyes = 0;
    while (envoyes < AOctets.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the server into an error return instead of a SIGPIPE that would end the
        // benchmark.
        const ssize_t n = ::send(AHandle, AOctets.data() + envoyes, AOctets.size() - envoyes, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error(std::string("slapd: send: ") + std::strerror(errno));
        envoyes += size_t(n);
    }
}

// TCP keeps no message boundaries, so one recv may bring less than asked. Reading exactly ATaille
// bytes also leaves the start of a following message in the socket.
void RecevoirExactement(int AHandle, char* ATampon, size_t ATaille)
{
    size_t recus = 0;
    while (recus < ATaille) {
        const ssize_t n = ::recv(AHandle, ATampon + recus, ATaille - recus, 0);
        if (n <= 0)
            throw std::runtime_error("slapd: the connection closed before its answer");
        recus += size_t(n);
    }
}

// The result code of the next message, an answer of tag ATag.
int RecevoirResultat(int AHandle, uint8_t ATag)
{
    char entete[2];
    RecevoirExactement(AHandle, entete, 2);
    size_t longueur = uint8_t(entete[1]);
    if (longueur & 0x80) {
        const size_t n = longueur & 0x7F;
        // Zero length bytes would mean the indefinite form, which LDAP excludes, and more than
        // four would overrun octets.
        if (n == 0 || n > 4)
            throw std::runtime_error("slapd: an answer of unusual length");
        char octets[4];
        RecevoirExactement(AHandle, octets, n);
        longueur = 0;
        for (size_t i = 0; i < n; ++i)
            longueur = (longueur << 8) | uint8_t(octets[i]);
    }
    // The length is bounded to 1 MiB before it sizes the buffer, so a garbled header cannot ask
    // for a huge allocation.
    if (uint8_t(entete[0]) != 0x30 || longueur > (1u << 20))
        throw std::runtime_error("slapd: not an LDAP message");
    std::string contenu(longueur, '\0');
    RecevoirExactement(AHandle, contenu.data(), longueur);
    // messageID, then the operation, whose first element is the result code.
    size_t p = 0;
    if (contenu.size() < 2 || uint8_t(contenu[p]) != 0x02)
        throw std::runtime_error("slapd: no message number");
    // Skips the message number: tag, length byte and content. For the content 02 01 01 61 07 0A 01
    // 00 04 00 04 00, p goes from 0 to 3 (tag 61), then to 5 (tag 0A), and the result code is the
    // 0 at index 7.
    p += 2 + uint8_t(contenu[p + 1]);
    if (p + 2 > contenu.size() || uint8_t(contenu[p]) != ATag)
        throw std::runtime_error("slapd: an unexpected answer");
    p += 2;
    // A long-form length adds its own bytes before the operation's content; the low seven bits say
    // how many.
    if (uint8_t(contenu[p - 1]) & 0x80)
        p += uint8_t(contenu[p - 1]) & 0x7F;
    if (p + 3 > contenu.size() || uint8_t(contenu[p]) != 0x0A || uint8_t(contenu[p + 1]) != 1)
        throw std::runtime_error("slapd: an answer without result code");
    return uint8_t(contenu[p + 2]);
}

// Answers a connected socket that the caller must close, or -1 on failure, which lets the start-up
// loop treat a server not listening yet as a plain "not yet".
int Connecter(uint16_t APort)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(APort);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
        ::close(s);
        return -1;
    }
    // Without Nagle's algorithm small requests leave at once, so the figures don't include a wait
    // for earlier bytes to be acknowledged.
    const int un = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
    return s;
}

// Connect, bind, unbind, close: true when the bind was granted.
bool SessionBind(uint16_t APort, const std::string& ADn, const std::string& AMotDePasse)
{
    const int s = Connecter(APort);
    if (s < 0)
        return false;
    bool accorde = false;
    try {
        EnvoyerTout(s, Bind(1, ADn, AMotDePasse));
        accorde = RecevoirResultat(s, 0x61) == 0;
        EnvoyerTout(s, Unbind(2));
    } catch (const std::exception&) {
        // A failed exchange counts as a refusal. Nothing is thrown for it, which matters because
        // this runs inside worker threads, where an escaping exception would end the process.
        accorde = false;
    }
    ::close(s);
    return accorde;
}

uint16_t PortLibre()
{
    // sin_port stays 0, so the system picks a free port at bind and getsockname reads it back. The
    // socket is closed again so that slapd can listen there.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0)
        throw std::runtime_error("slapd: no free loopback port");
    ::close(s);
    return ntohs(adresse.sin_port);
}

// The value slapd keeps for a password by default: "{SSHA}" and base64(SHA-1(password + salt) + salt).
std::string Ssha(const std::string& AMotDePasse)
{
    unsigned char sel[4];
    if (RAND_bytes(sel, sizeof sel) != 1)
        throw std::runtime_error("slapd: no random salt");
    unsigned char tampon[EVP_MAX_MD_SIZE + sizeof sel];
    unsigned int taille = 0;
    const std::string entree = AMotDePasse + std::string(reinterpret_cast<const char*>(sel), sizeof sel);
    if (EVP_Digest(entree.data(), entree.size(), tampon, &taille, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("slapd: SHA-1 failed");
    // The salt goes right after the digest, in clear, because the server needs it to hash a
    // candidate password. 20 bytes of SHA-1 and 4 of salt make 24, thus 32 base64 characters, well
    // within texte.
    std::memcpy(tampon + taille, sel, sizeof sel);
    unsigned char texte[64];
    const int n = EVP_EncodeBlock(texte, tampon, int(taille + sizeof sel));
    return "{SSHA}" + std::string(reinterpret_cast<const char*>(texte), size_t(n));
}

// Runs a program to its end, its output in AJournal; answers its exit status.
int Executer(const std::vector<std::string>& AArguments, const std::string& AJournal, pid_t* APid = nullptr)
{
    // The pointers refer to the strings of AArguments, which outlive the spawn. The list ends with
    // a null pointer, as an argv must. The first argument has to be a path, since posix_spawn does
    // not search PATH.
    std::vector<char*> arguments;
    for (const std::string& a : AArguments)
        arguments.push_back(const_cast<char*>(a.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: stdout opens the journal first, then stderr is
    // made a copy of it. O_APPEND keeps the output of earlier runs.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, AJournal.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int erreur = posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0)
        throw std::runtime_error(std::string("slapd: cannot run ") + arguments[0] + ": " + std::strerror(erreur));
    // With APid the program is left running: 0 then only means that it was spawned, and the caller
    // has to wait for it later.
    if (APid != nullptr) {
        *APid = pid;
        return 0;
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    // -1 stands for an end without exit status, such as a signal, so comparing with 0 catches that
    // too.
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

std::string Lire(const std::string& AChemin)
{
    std::ifstream f(AChemin);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

// Both programs are needed: slapadd fills the base and slapd serves it.
bool TAncreSlapd::Disponible()
{
    return ::access(Slapd, X_OK) == 0 && ::access(Slapadd, X_OK) == 0;
}

TAncreSlapd::~TAncreSlapd()
{
    Arreter();
}

// ADossier must exist already; the base, configuration and journal are created in it. Users are
// numbered from 0 to AUtilisateurs - 1, and at least one is needed because Relancer waits for user
// 0 to bind. Answers the start-up time alone, without the loading.
double TAncreSlapd::Demarrer(const std::string& ADossier, int AUtilisateurs)
{
    FDossier = ADossier;
    const std::string base = FDossier + "/db";
    ::mkdir(base.c_str(), 0700);
    const std::string configuration = FDossier + "/slapd.conf";
    {
        // The inner block closes the stream, which flushes the file before slapadd reads it.
        std::ofstream c(configuration);
        c << "include /etc/ldap/schema/core.schema\n"
             "include /etc/ldap/schema/cosine.schema\n"
             "include /etc/ldap/schema/inetorgperson.schema\n"
             "modulepath /usr/lib/ldap\n"
             "moduleload back_mdb\n"
             "pidfile "
          << FDossier << "/slapd.pid\nargsfile " << FDossier
          << "/slapd.args\nloglevel 0\n"
             "database mdb\nmaxsize 4294967296\nsuffix \""
          << Suffixe << "\"\nrootdn \"" << Administrateur << "\"\nrootpw " << MotDePasseAdministrateur << "\ndirectory "
          << base << "\n";
    }
    const std::string ldif = FDossier + "/utilisateurs.ldif";
    {
        std::ofstream l(ldif);
        l << "dn: " << Suffixe << "\nobjectClass: dcObject\nobjectClass: organization\ndc: banc\no: banc\n\n"
          << "dn: ou=people," << Suffixe << "\nobjectClass: organizationalUnit\nou: people\n\n";
        // The password of user u is "pw-" and its six-digit number, which the bind methods
        // rebuild. Parent entries are written above, ahead of their children.
        for (int u = 0; u < AUtilisateurs; ++u)
            l << "dn: " << NomUtilisateur(u) << "\nobjectClass: inetOrgPerson\nuid: " << Numerote("user.%06d", u)
              << "\ncn: " << Numerote("Utilisateur %06d", u) << "\nsn: " << Numerote("N%06d", u)
              << "\nuserPassword: " << Ssha(Numerote("pw-%06d", u)) << "\n\n";
    }
    const std::string journal = FDossier + "/slapd.txt";
    // slapadd writes the base directly, so it has to finish before slapd opens it. -q skips
    // consistency checks to load faster.
    if (Executer({Slapadd, "-q", "-f", configuration, "-l", ldif}, journal) != 0)
        throw std::runtime_error("slapadd failed:\n" + Lire(journal));
    ::unlink(ldif.c_str());
    FConfiguration = configuration;
    FPort = PortLibre();
    return Relancer();
}

// Restarts on the same base and port, and answers the seconds from just before the spawn to the
// first granted bind. Demarrer must have run once, as it sets the configuration and the port.
double TAncreSlapd::Relancer()
{
    Arreter();
    const std::string journal = FDossier + "/slapd.txt";
    const std::string configuration = FConfiguration;
    const std::string url = "ldap://127.0.0.1:" + std::to_string(FPort) + "/";
    const auto debut = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // -d keeps slapd in the foreground. Otherwise it would detach, and the recorded pid would no
    // longer be that of the server.
    Executer({Slapd, "-d", "0", "-h", url, "-f", configuration}, journal, &pid);
    FPid = pid;
    const std::string premier = NomUtilisateur(0);
    while (!SessionBind(FPort, premier, Numerote("pw-%06d", 0))) {
        int statut = 0;
        // WNOHANG checks without blocking whether the server has ended. If so it has just been
        // reaped, and FPid is cleared so that Arreter does not signal a number that may be reused.
        if (::waitpid(FPid, &statut, WNOHANG) == FPid) {
            FPid = -1;
            throw std::runtime_error("slapd stopped:\n" + Lire(journal));
        }
        if (std::chrono::steady_clock::now() - debut > std::chrono::seconds(60)) {
            Arreter();
            throw std::runtime_error("slapd does not answer:\n" + Lire(journal));
        }
        // The pause bounds the load of polling and also sets the grain of the measured time, about
        // a millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

void TAncreSlapd::Arreter()
{
    // Makes a second call harmless, and keeps kill from receiving 0 or -1, which address groups of
    // processes. Waiting for the end after SIGTERM lets slapd close its base before a restart
    // opens it again.
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
}

double TAncreSlapd::DebitConnexionsBind(int AConnexions, int ANombre, int AUtilisateurs, int APas) const
{
    std::vector<int> utilisateurs(size_t(std::max(0, ANombre)));
    // Cycles through AUtilisateurs distinct users spaced by APas: with 3 and 10 the list is 0, 10,
    // 20, 0, and so on. The highest, (AUtilisateurs - 1) * APas, must exist in the directory, or
    // its bind is refused and the measurement throws.
    for (int i = 0; i < ANombre; ++i)
        utilisateurs[size_t(i)] = (i % AUtilisateurs) * APas;
    return DebitConnexionsBindListe(AConnexions, utilisateurs);
}

double TAncreSlapd::DebitConnexionsBindListe(int AConnexions, const std::vector<int>& AUtilisateurs) const
{
    // Names and passwords are built before the clock starts, so the threads spend their time on
    // the sessions.
    std::vector<std::string> noms, motsDePasse;
    noms.reserve(AUtilisateurs.size());
    motsDePasse.reserve(AUtilisateurs.size());
    for (const int u : AUtilisateurs) {
        noms.push_back(NomUtilisateur(u));
        motsDePasse.push_back(Numerote("pw-%06d", u));
    }
    const size_t nombre = AUtilisateurs.size();
    std::atomic<size_t> suivant{0};
    std::atomic<bool> refus{false};
    std::vector<std::thread> threads;
    const auto debut = std::chrono::steady_clock::now();
    for (int t = 0; t < AConnexions; ++t)
        threads.emplace_back([&] {
            // The shared counter gives each index to one thread only, and faster threads take
            // more. Every bind opens a connection of its own, so AConnexions is the number of
            // sessions under way at once.
            for (size_t i; (i = suivant++) < nombre;)
                if (!SessionBind(FPort, noms[i], motsDePasse[i]))
                    refus = true;
        });
    for (std::thread& t : threads)
        t.join();
    const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    // Refusals are only flagged in the threads and raised here, after the joins: destroying a
    // thread that is still joinable would end the process.
    if (refus)
        throw std::runtime_error("slapd refused a bind");
    return double(nombre) / secondes;
}

double TAncreSlapd::DebitModificationsParalleles(int AConnexions, int ANombre, int AUtilisateurs) const
{
    std::atomic<int> suivant{0};
    std::atomic<bool> refus{false};
    // Connections are opened and bound before the clock starts, so the rate covers modifies alone.
    // Each thread then keeps its socket to itself, so an answer read there belongs to the request
    // just sent.
    std::vector<int> sockets;
    for (int t = 0; t < AConnexions; ++t) {
        const int s = Connecter(FPort);
        if (s < 0)
            refus = true;
        else {
            sockets.push_back(s);
            EnvoyerTout(s, Bind(1, Administrateur, MotDePasseAdministrateur));
            if (RecevoirResultat(s, 0x61) != 0)
                refus = true;
        }
    }
    std::vector<std::thread> threads;
    const auto debut = std::chrono::steady_clock::now();
    for (size_t t = 0; t < sockets.size() && !refus; ++t)
        threads.emplace_back([&, t] {
            // Random entries, each connection its own sequence.
            uint32_t graine = uint32_t(t) * 2654435761u + 1;
            // Number 1 went to the bind on this connection.
            uint32_t id = 2;
            for (int i; (i = suivant++) < ANombre;) {
                graine = graine * 1664525u + 1013904223u;
                // Thread 0 starts from seed 1, so its first value is 1664525 + 1013904223 =
                // 1015568748, which picks user 748 of 1000. The sequences are the same from run to
                // run, though which thread takes which i is not. As i is handed out once, no two
                // modifies of a run write the same value.
                const int u = int(graine % uint32_t(AUtilisateurs));
                EnvoyerTout(sockets[t], Modification(id++, NomUtilisateur(u), "cn", Numerote("Utilisateur %06d", i)));
                if (RecevoirResultat(sockets[t], 0x67) != 0)
                    refus = true;
            }
        });
    for (std::thread& t : threads)
        t.join();
    const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    for (const int s : sockets)
        ::close(s);
    if (refus)
        throw std::runtime_error("slapd refused a modify");
    return ANombre / secondes;
}

// Measures binds made one at a time while a second thread keeps modifying entries over its own
// connection. The rate counts the binds only.
double TAncreSlapd::DebitConnexionsBindPendantModifications(int ANombre, int AUtilisateurs, int APas) const
{
    const int s = Connecter(FPort);
    if (s < 0)
        throw std::runtime_error("slapd: no connection");
    std::atomic<bool> arret{false};
    std::atomic<bool> refus{false};
    EnvoyerTout(s, Bind(1, Administrateur, MotDePasseAdministrateur));
    if (RecevoirResultat(s, 0x61) != 0) {
        ::close(s);
        throw std::runtime_error("slapd refused its administrator");
    }
    std::thread modifications([&] {
        for (uint32_t i = 0; !arret; ++i) {
            // The modifies turn over users 0 to 999, so the directory must hold at least 1000.
            // Waiting for each answer keeps a single modify under way.
            EnvoyerTout(s, Modification(i + 2, NomUtilisateur(int(i % 1000)), "cn", Numerote("Utilisateur %06d", int(i))));
            if (RecevoirResultat(s, 0x67) != 0) {
                refus = true;
                return;
            }
        }
    });
    double debit = 0;
    try {
        debit = DebitConnexionsBind(1, ANombre, AUtilisateurs, APas);
    } catch (...) {
        // The thread uses this function's socket and flags, so it must be stopped and joined
        // before the exception leaves; the socket is closed only after that.
        arret = true;
        modifications.join();
        ::close(s);
        throw;
    }
    arret = true;
    modifications.join();
    ::close(s);
    if (refus)
        throw std::runtime_error("slapd refused a modify");
    return debit;
}

// One connection modifies one entry, each request sent after the previous answer, so the rate is
// the inverse of a modify's full round trip. The number in the value changes at every step, so
// each replace brings a new value.
double TAncreSlapd::DebitModifications(int ANombre) const
{
    const int s = Connecter(FPort);
    if (s < 0)
        throw std::runtime_error("slapd: no connection");
    double debit = 0;
    try {
        EnvoyerTout(s, Bind(1, Administrateur, MotDePasseAdministrateur));
        if (RecevoirResultat(s, 0x61) != 0)
            throw std::runtime_error("slapd refused its administrator");
        const std::string dn = NomUtilisateur(0);
        const auto debut = std::chrono::steady_clock::now();
        for (int i = 0; i < ANombre; ++i) {
            EnvoyerTout(s, Modification(uint32_t(i + 2), dn, "cn", Numerote("Utilisateur %06d", i)));
            if (RecevoirResultat(s, 0x67) != 0)
                throw std::runtime_error("slapd refused a modify");
        }
        debit = ANombre / std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        // Sent after the rate is computed, so it is not counted. The bind took number 1 and the
        // modifies 2 to ANombre + 1, which leaves ANombre + 2 free: 12 after 10 modifies.
        EnvoyerTout(s, Unbind(uint32_t(ANombre + 2)));
    } catch (...) {
        ::close(s);
        throw;
    }
    ::close(s);
    return debit;
}
