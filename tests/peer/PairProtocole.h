#pragma once
// A client of the controller's protocol written apart from the server: its own codec and
// cipher (TramesPair.h, ChiffrePair.h), blocking sockets with time-outs, no event loop. It
// goes through discovery, connection, the host description, identification, authentication
// (checking the server's proof) and login, and keeps the orders the server pushes in a queue.
// Every step can also be done by hand (EnvoyerOrdre, EnvoyerBrut) for the tests that send
// what an honest client never would.
// The load generator runs thousands of these: a frame's way out and in reuses the peer's own
// buffers and its session's keyed cipher, and a wait is one blocking read (its time-out set on
// the socket), so that the peer's cost per call is little more than its two system calls.

#include "tests/peer/TramesPair.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace orv::pair {

// Kinds of process and connection states, written out by hand.
inline constexpr uint8_t GenreServeurDonnees = 2;
inline constexpr uint8_t GenreClient = 3;
inline constexpr uint8_t GenreServeurHttp = 4;
inline constexpr uint8_t GenreRelais = 5;
inline constexpr uint8_t GenreServiceWeb = 6;

inline constexpr uint8_t StatutAutoriseModif = 0;
inline constexpr uint8_t StatutAutoriseModifRestreinte = 1;
inline constexpr uint8_t StatutAutoriseConsult = 2;
inline constexpr uint8_t StatutDemandeModif = 3;
inline constexpr uint8_t StatutDemandeModifRestreinte = 4;
inline constexpr uint8_t StatutDemandeConsult = 5;
inline constexpr uint8_t StatutNonAutorise = 6;
inline constexpr uint8_t StatutDemandeInvite = 7;
inline constexpr uint8_t StatutDemandeAdmin = 8;
inline constexpr uint8_t StatutDemandeAutomatique = 9;

inline constexpr uint8_t ResultatLoginOk = 0;
inline constexpr uint8_t ResultatUtilisateurDejaLogue = 1;
inline constexpr uint8_t ResultatMotDePasseIncorrect = 3;
inline constexpr uint8_t ResultatLoginInconnu = 4;
inline constexpr uint8_t ResultatGroupeInconnu = 5;
inline constexpr uint8_t ResultatConnexionRefusee = 8;

struct HostServeur
{
    std::string NomFichier;
    std::string Host;
    uint16_t PortTCP = 0;
    uint32_t IdentServeurDonnees = 0;
};

struct ReponseIdentification
{
    uint8_t GenreUtilisateur = 0;
    uint32_t IdUtilisateur = 0;
    uint32_t IdEtendu = 0;
    // Login, password, extended login, extended password.
    uint32_t Modes[4] = {0, 0, 0, 0};
    uint8_t Resultat = 0xFF;
    Octets ChallengeCrypte;
};

struct ReponseAuthentification
{
    uint8_t Resultat = 0xFF;
    uint8_t GenreUtilisateur = 0;
    uint32_t IdentUtilisateur = 0;
    uint32_t IdentEtendu = 0;
    // The server proved it knows the key: our own challenge came back at the mask's positions.
    bool PreuveServeur = false;
    std::string CleSession;
    std::string CleEnClair;
};

struct ReponseLogin
{
    uint8_t Statut = 0xFF;
    uint8_t Resultat = 0xFF;
};

// An order the server pushed (0x70003), decoded as far as its head.
struct Notification
{
    std::string NomOrdre;
    int32_t AutorisationsSpeciales = 0;
    int32_t Interlocuteur = 0;
    Octets Ordre;
};

// A GUID as the wire carries it: the 32-bit group, then the two 16-bit groups, little-endian,
// then the last eight bytes as they are written.
using GuidPair = std::array<uint8_t, 16>;

// The answer to a service call. An exception order answers Exception with its message; otherwise
// Resultat holds the call's out-values (a function's result last).
struct ResultatAppel
{
    bool Exception = false;
    std::string MessageException;
    Octets Resultat;
};

// Services and lists the peer calls, and the interlocutor whose lists serve them.
inline constexpr int32_t InterlocuteurApplicatif = 8;
inline constexpr int32_t MethodeIdentifiantReseauBasePubliee = 3;
inline constexpr int32_t MethodeModifierNom = 5;
inline constexpr const char* NomOrdreInvocationService = "TOrdreInvocationService";
inline constexpr const char* NomOrdreDeclencherException = "TOrdreDeclencherException";

// The name an object is written under: its class's, in upper case (readers compare it so).
std::string MetaNom(const std::string& ANomClasse);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in its wire form; raises std::invalid_argument on any
// other text.
GuidPair GuidDepuisTexte(const std::string& ATexte);
std::string TexteGuid(const GuidPair& AGuid);
inline const GuidPair GuidNul{};
const GuidPair& GuidServiceBasePubliee();
const GuidPair& GuidServiceUtilisateur();

// Values as the binary formatter writes them: integers little-endian, a Boolean one byte, a text
// as its UTF-8 byte count (i32) and its bytes, a byte block as its length (i32) and its bytes.
void AjouterI32(Octets& A, int32_t V);
void AjouterBooleen(Octets& A, bool V);
void AjouterTexte(Octets& A, const std::string& AUtf8);
void AjouterGuid(Octets& A, const GuidPair& V);
void AjouterBloc(Octets& A, const Octets& V);

// Reads those values back in order; every read past the end or any text or block longer than
// what remains sets Echec and answers a neutral value, so a cut answer is never read beyond.
class LecteurValeurs
{
public:
    explicit LecteurValeurs(const Octets& A, size_t ADebut = 0) : FOctets(A), FPosition(ADebut) {}
    uint8_t U8();
    int32_t I32();
    uint32_t U32() { return uint32_t(I32()); }
    bool Booleen() { return U8() != 0; }
    std::string Texte();
    GuidPair Guid();
    Octets Bloc();
    bool Echec() const { return FEchec; }
    size_t Restant() const { return FEchec ? 0 : FOctets.size() - FPosition; }

private:
    bool Prendre(size_t ATaille);
    const Octets& FOctets;
    size_t FPosition;
    bool FEchec = false;
};

// The order bytes of a service call in request mode: its class name, the answer-awaited byte,
// the far list, the service, the method, the parameters and the annex data.
Octets OrdreInvocationService(const GuidPair& AListe, const GuidPair& AService, int32_t AMethode,
                              const Octets& AParametres, const Octets& AAnnexes, bool AReponseAttendue = true);
// The same appended to A.
void AjouterOrdreInvocationService(Octets& A, const GuidPair& AListe, const GuidPair& AService, int32_t AMethode,
                                   const Octets& AParametres, const Octets& AAnnexes, bool AReponseAttendue = true);
// The data of a 0x70004 answering a call: the answering order's name and size, then its bytes
// in answer mode. Nothing when the data is not such an answer (cut, sizes that disagree, an
// order of another class, an answer object the peer cannot read).
std::optional<ResultatAppel> LireReponseAppel(const Octets& ADonnees);

// The head of a user-base change order the server pushes (request mode): its class (as written,
// in upper case), the kind
// of change (0 creation, 1 modification, 2 deletion) and the record's ident; the record follows.
struct OrdreModification
{
    std::string Classe;
    int32_t Genre = -1;
    uint32_t Ident = 0;
};
inline constexpr int32_t GenreModification = 1;
std::optional<OrdreModification> LireOrdreModification(const Octets& AOrdre);

// The login data the four-text key is built from, in clear; the peer normalises it with the
// modes the identification answer gives.
struct DonneesLogin
{
    std::string Login;
    std::string MotDePasse;
    std::string LoginEtendu;
    std::string MotDePasseEtendu;

    // A client's form: its own login and password.
    static DonneesLogin Client(const std::string& ALogin, const std::string& AMotDePasse)
    {
        return {ALogin, AMotDePasse, {}, {}};
    }
    // A server's form: the guest's login first, the user's as the extended pair.
    static DonneesLogin Serveur(const std::string& ALogin, const std::string& AMotDePasse)
    {
        return {"INV", {}, ALogin, AMotDePasse};
    }
};

class PairProtocole
{
public:
    explicit PairProtocole(int ADelaiMs = 5000);
    ~PairProtocole();
    PairProtocole(const PairProtocole&) = delete;
    PairProtocole& operator=(const PairProtocole&) = delete;

    // Raises std::runtime_error when the connection cannot be made. AAdresseLocale, when given,
    // is the address it connects from (another loopback address stands for another machine).
    void Connecter(const std::string& AAdresse, uint16_t APort, const std::string& AAdresseLocale = {});
    void Fermer();
    bool Connecte() const { return FSocket >= 0; }
    // The socket, for a receiver that waits on many peers at once and reads for them; what it
    // reads comes back through Remettre, in the order it came.
    int Descripteur() const { return FSocket; }
    void Remettre(const uint8_t* AOctets, size_t ATaille) { FLecteur.Ajouter(AOctets, ATaille); }

    // Raw sending: bytes as they are, or an order in the connection's current format (ciphered
    // once authenticated), with any header the test wants.
    void EnvoyerBrut(const Octets& AOctets) { EnvoyerBrut(AOctets.data(), AOctets.size()); }
    void EnvoyerBrut(const uint8_t* AOctets, size_t ATaille);
    void EnvoyerOrdre(uint32_t AOrdre, const Octets& ADonnees = {}, int32_t AIdentConnexion = 0,
                      uint8_t AGenre = GenreEchangeUnique);
    // The frame EnvoyerOrdre would send now, for a load generator that builds its frames before
    // it measures and then sends them itself (EnvoyerBrut), so that building them is not counted.
    Octets TrameOrdre(uint32_t AOrdre, const Octets& ADonnees = {}, int32_t AIdentConnexion = 0,
                      uint8_t AGenre = GenreEchangeUnique);
    // The frame of a zlib stream made by hand (EnvelopperFluxDans), in the current format.
    Octets TrameFlux(const Octets& AFlux);
    // Forces the format of what is sent next (a clear frame once ciphered, for instance).
    void ForcerFormatEmission(uint8_t AFormat) { FFormatForce = AFormat; }

    // The system stamps the bytes received with the moment they reached the socket: a load
    // generator whose threads share the server's cores then tells the server's answer time from
    // its own thread's wait for a core. Off by default; kept across connections.
    void HorodaterArrivees(bool AOui);
    // From the start of the last send to the arrival of the last bytes read, in ms (to their
    // read where the system did not stamp them); 0 unless asked for.
    double DerniereReponseMs() const;
    // Whether the system stamped the last bytes read.
    bool ArriveeHorodatee() const { return FArriveeHorodatee; }

    // The next message of any order; nothing when none came within the delay or the
    // connection closed. Pushed orders and notices are also recorded (Notifications,
    // CauseDeconnexion, IdentConnexion).
    std::optional<Message> Recevoir(int ADelaiMs);
    // The next message of that order, the others recorded and passed over.
    std::optional<Message> Attendre(uint32_t AOrdre, int ADelaiMs);
    // Asks for the server's description and waits for it: the server answers in order, so
    // whatever it sent for the frames before comes first. Answers the codes received meanwhile,
    // nothing when the description never came (connection closed).
    std::optional<std::vector<uint32_t>> Synchroniser();
    // Whether the server closed the connection within the delay (messages read meanwhile are
    // recorded).
    bool AttendreFermeture(int ADelaiMs);
    // Nothing comes within the delay (the server stays silent).
    bool Silence(int ADelaiMs);

    // Steps of a session; nothing when no answer of the expected size came.
    std::optional<HostServeur> DecrireHote(uint8_t AGenreProcess, uint8_t AGenreProduit = 4,
                                           const std::string& AHost = "pair-essai",
                                           const std::string& ANomApplication = {});
    // The mask defaults to 16 random distinct positions; the key is the two logins'.
    std::optional<ReponseIdentification> Identifier(const std::string& ALogin, const std::string& ALoginEtendu = {},
                                                    uint8_t AModeDeLogin = 0,
                                                    std::optional<Challenge16> AMasque = std::nullopt);
    // The same under the two logins' key prepared once (CleIdentification), for a caller that
    // logs the same user in again and again.
    std::optional<ReponseIdentification> Identifier(const ChiffreBloc& ACleLogins, uint8_t AModeDeLogin = 0,
                                                    std::optional<Challenge16> AMasque = std::nullopt);
    // Answers the last identification's challenge. With a wrong password the challenge does
    // not decipher: the answer then carries random bytes, as a guessing client's would.
    std::optional<ReponseAuthentification> Authentifier(const DonneesLogin& ADonnees);
    // The same under the four-text key prepared once (CleAuthentification, with the modes the
    // last identification answered).
    std::optional<ReponseAuthentification> Authentifier(const ChiffreBloc& ACleQuatre);
    // The key texts a client derives from its login data: the identification's, and the
    // authentication's under the modes an identification answered.
    static std::string TexteCleIdentification(const DonneesLogin& ADonnees);
    static std::string TexteCleAuthentification(const DonneesLogin& ADonnees, const uint32_t (&AModes)[4]);
    std::optional<ReponseLogin> Login(uint32_t AIdentServeurDonnees, uint8_t AStatut);
    // The server sets both flows back to zipped: so does the peer, once the order has left.
    void AnnulerLogin()
    {
        EnvoyerOrdre(OrdreAnnulerLogin);
        DefinirCleSession({});
    }
    // A call on the far list AListe (all zero: the interlocutor's current list) of interlocutor
    // AInterlocuteur, waiting for its answer (throws on time-out or a closed connection). Orders
    // the server pushes meanwhile go to Notifications. Answers carry no call number: after a
    // time-out the late answer would be taken for the next call's, so close the connection.
    ResultatAppel AppelerService(int32_t AInterlocuteur, const GuidPair& AListe, const GuidPair& AService,
                                 int32_t AMethode, const Octets& AParametres, const Octets& AAnnexes = {},
                                 int ADelaiMs = 5000);
    // IServiceBasePubliee.IdentifiantReseauBasePubliee on interlocutor 8: the user base's list.
    // Throws when the call fails or answers anything but a GUID.
    GuidPair IdentifiantBasePubliee(int ADelaiMs = 5000);
    // IServiceUtilisateur.ModifierNom on that list (AIdentUtilisateur: the user's ident, as
    // article numbers travel); true when the service answered without an exception (the method
    // has no out-value).
    bool ModifierNom(const GuidPair& AListeBase, uint32_t AIdentUtilisateur, const std::string& ANom,
                     int ADelaiMs = 5000);
    // The message of the last call that answered an exception.
    const std::string& DerniereException() const { return FDerniereException; }

    // Connection, host description, identification, authentication: True when all succeeded.
    bool Ouvrir(const std::string& AAdresse, uint16_t APort, const DonneesLogin& ADonnees,
                uint8_t AGenreProcess = GenreClient);

    // The data of a 0x40103 built from a challenge and a mask under a key text (for tests that
    // build their own).
    static Octets DonneesAuthentification(const Challenge16& AChallenge, const Challenge16& AMasque,
                                          const Challenge16& ANotre, const std::string& ATexteCle);

    // Discovery over UDP: asks the server at that address for its presence, describes itself
    // when asked, then asks for the server's description.
    static std::optional<HostServeur> Decouvrir(const std::string& AAdresse, uint16_t APort, uint8_t AGenreProcess,
                                                const std::string& ANomApplication, int ADelaiMs);

    std::deque<Notification> Notifications;
    std::optional<uint8_t> CauseDeconnexion;
    // From 0x110002 when the server sends it: the number the server knows us by.
    int32_t IdentConnexion = 0;
    const std::string& CleSession() const { return FCleSession; }
    const Challenge16& Masque() const { return FMasque; }
    const std::optional<ReponseIdentification>& DerniereIdentification() const { return FIdentification; }

private:
    void Noter(const Message& AMessage);
    void DefinirCleSession(const std::string& ACle);
    // The message in FEmis, its size set, enveloped in the current format into FTrameEmise.
    void EnvelopperEmis();
    // The same, then sent.
    void EnvoyerEmis();
    // The next message, or that order's, in the peer's scratch: valid until the next receive.
    const Message* ExtraireVue();
    const Message* RecevoirVue(int ADelaiMs);
    const Message* AttendreVue(uint32_t AOrdre, int ADelaiMs);
    // One read of the socket into the frame reader, waiting at most ADelaiMs (0: not at all):
    // 1 when bytes came, 0 when none came in time, -1 when the connection closed.
    int LireSocket(int ADelaiMs);

    // The session's cipher, none before authentication.
    const ChiffreBloc* Chiffre() const { return FChiffreActif ? &*FChiffre : nullptr; }

    int FSocket = -1;
    int FDelaiMs;
    LecteurTrames FLecteur;
    OuvreurTrames FOuvreur;
    std::string FCleSession;
    // Kept with its AES contexts from one session to the next, keyed again for each.
    std::optional<ChiffreBloc> FChiffre;
    bool FChiffreActif = false;
    // The receive time-out the socket holds, in ms (-1: none set).
    int FDelaiLecture = -1;
    bool FHorodater = false;
    // The system's clock (the stamps' own), in ns: at the last send's start, at the last bytes'
    // arrival.
    int64_t FEnvoiNs = 0;
    int64_t FArriveeNs = 0;
    bool FArriveeHorodatee = false;
    Octets FEmis;
    Octets FZippeEmis;
    Octets FTrameEmise;
    // A deciphered challenge or session key, its room kept.
    Octets FClairRecu;
    std::optional<uint8_t> FFormatForce;
    Challenge16 FMasque{};
    std::optional<ReponseIdentification> FIdentification;
    std::string FDerniereException;
};

// The head of a 0x70003 (277 bytes) and the order bytes.
Octets DonneesEnvoiOrdreReseau(const std::string& ANomOrdre, int32_t AAutorisationsSpeciales, int32_t AInterlocuteur,
                               const Octets& AOrdre, int32_t AIdentConnexion = 0);
// That head appended to A with an order size of zero; the order's bytes follow it, then
// TerminerEnvoiOrdreReseau(A, the head's offset) sets the size.
void CommencerEnvoiOrdreReseau(Octets& A, const std::string& ANomOrdre, int32_t AAutorisationsSpeciales,
                               int32_t AInterlocuteur, int32_t AIdentConnexion = 0);
void TerminerEnvoiOrdreReseau(Octets& A, size_t ADebut);
std::optional<Notification> LireEnvoiOrdreReseau(const Octets& ADonnees);
// A 346-byte host description of a client.
Octets HostClient(uint8_t AGenreProcess, uint8_t AGenreProduit, const std::string& AHost,
                  const std::string& ANomApplication);
std::optional<HostServeur> LireHostServeur(const Octets& ADonnees);

} // namespace orv::pair
