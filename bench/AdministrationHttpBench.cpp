// The controller's remote administration under load, measured by wrk from outside against
// nginx-light in the same run:
//  - GET of the journal list "log.html", keep-alive, 16 connections, against nginx serving the
//    same bytes from a file (goal: at least 0.3 of nginx);
//  - the SOAP read call GetListeServeurDonnees (about 1 KB answer) with "Connection: close", a
//    new connection per call as the SOAP handler demands, against nginx answering the same bytes
//    with keepalive_timeout 0 (goal: at least 2,000 calls/s);
//  - the SOAP write call SetNomPublieServeurDonnees, a new name each call, written to the user
//    base's file (goal: at least 500 calls/s);
//  - a protocol order's p99 (an echo service call on one logged connection) without and with
//    the SOAP read load on the same process;
//  - the resident memory of heavy envelopes of 10 MB in four shapes (a node's worth of comments
//    every 7 bytes, one text, elements nested 71 deep in all over and over, many short text elements)
//    from 1, 4 and 60 senders at once, and of 3.9 MB in the same shapes from 16 senders: their
//    peak and what is left 10 s after the last call (goal: peak under one sender at most 200 MiB,
//    left within 32 MiB of idle);
//  - the resident memory of 936 connections from 60 addresses that each send a header of 67 KB
//    (95 fields of 700 B, or a query of 63 KB) then trickle a chunked body, and of 936 that leave
//    a header of 63 KiB unfinished: the peak against headers of a few hundred bytes, and what is left 10 s after
//    they close (goal: within 50 MiB of idle).
// One process holds the controller (its application object over a generated base, its protocol
// server and its remote administration on the loopback), pinned with its listeners to cores 0
// and 3; nginx runs on core 0 and 3 too when measured; wrk runs on cores 1 and 2; the protocol
// peer on cores 4 and 5. The cores are numbered within those the benchmark is started on: under
// `taskset -c 0,1` all of them run on cores 0 and 1. Figures are medians of the runs. nginx is
// started in a temporary folder and ended by its process id. Options: --rapide, --repetitions N,
// --duree S.
// With --seulement arenes, the cost of the allocator's bound (goal: every ratio at least 0.90):
// two controllers serve side by side, one with the allocator set as the program sets it, one as
// the system sets it (--arenes-libres), each in a process of its own; each throughput row (the
// list, the read call, the write call, the WSDL, envelopes of 60,000 text elements) measures
// them in turn in pairs of short runs (10 pairs of 2 s; --repetitions and --duree change them),
// ordered ABBA. A row's ratio is the median of its ABBA groups' ratios (two pairs each), printed
// with their range, the ratio of the sums and every run. Rows named beside it (--seulement arenes
// --seulement wsdl_keepalive) are run alone.

#include "bench/support/BancWrk.h"
#include "bench/support/BaseUtilisateursGeneree.h"
#include "bench/support/ControleurEnProcessus.h"
#include "controller/ParametresServiceWebAdmin.h"
#include "remoteadmin/AdministrationADistanceHttp.h"
#include "tests/load/ChargePair.h"
#include "tests/support/PortsEssai.h"
#include "userbase/ServiceBaseUtilisateurs.h"

#include <QDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

using namespace orv;
namespace p = orv::pair;

namespace {

using Horloge = std::chrono::steady_clock;

constexpr const char* NomBanc = "bench_administration_http";
constexpr const char* MotDePasseSuperviseur = "spr-banc";
constexpr const char* Racine = "/ov/administration/controleur";
constexpr double CibleRatioListe = 0.3;
constexpr double CibleLecturesParSeconde = 2000;
constexpr double CibleEcrituresParSeconde = 500;

[[noreturn]] void EchecBanc(const std::string& AMessage)
{
    banc_wrk::Echec(NomBanc, AMessage);
}

// A part run only when named (--seulement), never in a run of every part.
bool Demandee(const banc_wrk::TOptions& AOptions, const char* APartie)
{
    return std::find(AOptions.Seulement.begin(), AOptions.Seulement.end(), APartie) != AOptions.Seulement.end();
}

// The controller's base file: its built-in users and the generated servers, groups and users.
void CreerBase()
{
    Ref<TGestionBaseUtilisateurs> gestion = banc::OuvrirBaseControleur(MotDePasseSuperviseur);
    {
        TPorteeTravailSysteme systeme;
        banc::RemplirBaseUtilisateurs(*gestion->GetBaseXiUTI(), 0, 200);
        // The servers' identifiers as the administration reads them: GUIDs.
        TXiServeurDonnees* serveurs = gestion->GetBaseXiUTI()->XiServeurDonnees();
        int rang = 0;
        for (uint32_t numero : serveurs->ListeNumeros()) {
            TypeServeurDonnees serveur;
            serveurs->GetArticle(numero, serveur);
            serveur.GUID = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC9%1}").arg(rang++, 4, 10, QLatin1Char('0'));
            serveurs->ModifierArticle(numero, serveur);
        }
    }
    banc::EnregistrerBaseControleur(*gestion);
}

using banc_wrk::PortOuvert;

// One request over a new loopback connection: the answer's body ("" on failure), and its status
// line in AStatut when asked ("cut" when the server closed before the request was all sent).
std::string Requete(uint16_t APort, const std::string& ARequete, std::string* AStatut = nullptr)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(APort);
    std::string reponse;
    bool coupe = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
        coupe = ::send(s, ARequete.data(), ARequete.size(), MSG_NOSIGNAL) != ssize_t(ARequete.size());
        char tampon[16384];
        ssize_t n;
        while ((n = ::recv(s, tampon, sizeof(tampon), 0)) > 0)
            reponse.append(tampon, std::size_t(n));
    }
    ::close(s);
    if (AStatut)
        *AStatut = reponse.empty() && coupe ? "cut" : reponse.substr(0, reponse.find("\r\n"));
    const std::size_t fin = reponse.find("\r\n\r\n");
    return fin == std::string::npos ? std::string() : reponse.substr(fin + 4);
}

std::string EnveloppeSoap(const std::string& AOperation, const std::string& AParametres)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><p:" +
           AOperation + " xmlns:p=\"urn:OVSvcAdminControleur-PortInfosServeurs\">" + AParametres + "</p:" + AOperation +
           "></soap:Body></soap:Envelope>";
}

// A Lua string literal of any bytes.
std::string LitteralLua(const std::string& ATexte)
{
    std::string r = "\"";
    for (unsigned char ch : ATexte) {
        char e[8];
        std::snprintf(e, sizeof(e), "\\%03u", ch);
        r += e;
    }
    return r + "\"";
}

// wrk with a script; socket errors of closed connections are counted, not fatal.
banc_wrk::TMesure WrkScript(const std::string& AUrl, const std::string& AScript, int ADuree, int AConnexions)
{
    banc_wrk::TAppelWrk appel;
    appel.Connexions = AConnexions;
    appel.Script = AScript;
    appel.ErreursSocketAdmises = true;
    return banc_wrk::Wrk(NomBanc, AUrl, ADuree, appel);
}

std::string ScriptPost(const std::string& AOperation, const std::string& ACorps)
{
    return "wrk.method = \"POST\"\nwrk.body = " + LitteralLua(ACorps) +
           "\nwrk.headers[\"Content-Type\"] = \"text/xml; charset=utf-8\"\n"
           "wrk.headers[\"SOAPAction\"] = \"\\\"urn:OVSvcAdminControleur-PortInfosServeurs#" +
           AOperation + "\\\"\"\nwrk.headers[\"Connection\"] = \"close\"\n";
}

// A new name at each call, so that every call writes. The envelope is cut where the number
// goes: each part is a piece of the one well-formed envelope.
std::string ScriptEcriture(const std::string& AGuid)
{
    const std::string modele =
        EnveloppeSoap("SetNomPublieServeurDonnees", "<AGUID>" + AGuid + "</AGUID><ANomPublie>Nom #</ANomPublie>");
    const std::size_t numero = modele.find('#');
    return "local n = 0\nrequest = function()\n  n = n + 1\n  local corps = " + LitteralLua(modele.substr(0, numero)) +
           " .. n .. " + LitteralLua(modele.substr(numero + 1)) +
           "\n  return wrk.format(\"POST\", nil, {[\"Content-Type\"] = \"text/xml; charset=utf-8\", [\"SOAPAction\"] "
           "= \"\\\"urn:OVSvcAdminControleur-PortInfosServeurs#SetNomPublieServeurDonnees\\\"\", [\"Connection\"] = "
           "\"close\"}, corps)\nend\n";
}

// A text between single quotes in nginx's configuration; "$" would name a variable.
std::string TexteNginx(const std::string& ATexte)
{
    if (ATexte.find('$') != std::string::npos)
        EchecBanc("the SOAP answer holds a '$' nginx would read as a variable");
    std::string r;
    for (char ch : ATexte) {
        if (ch == '\\' || ch == '\'')
            r += '\\';
        r += ch;
    }
    return r;
}

// nginx-light answering every POST with the SOAP answer's bytes.
class TNginx : public banc_wrk::TNginx
{
public:
    TNginx(const std::string& APage, const std::string& AReponseSoap, uint16_t APort, bool AKeepAlive)
        : banc_wrk::TNginx(NomBanc, APage, APort, {0, 3}, AKeepAlive,
                           std::string("    location = ") + Racine + "/PortInfosServeurs {\n" +
                               "      default_type \"text/xml; charset=utf-8\";\n" + "      return 200 '" +
                               TexteNginx(AReponseSoap) + "';\n    }\n")
    {}
};

// An envelope of 60,000 text elements from one sender, on a new connection.
std::string RequeteSoixanteMilleElements()
{
    std::string elements;
    for (int i = 0; i < 60'000; ++i)
        elements += "<t>a</t>";
    const std::string lourde = EnveloppeSoap("GetListeServeurDonnees", elements);
    return "POST " + std::string(Racine) +
           "/PortInfosServeurs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nSOAPAction: "
           "\"urn:OVSvcAdminControleur-PortInfosServeurs#GetListeServeurDonnees\"\r\nContent-Length: " +
           std::to_string(lourde.size()) + "\r\nConnection: close\r\n\r\n" + lourde;
}

struct TParametresMesure
{
    uint16_t PortTcp = 0;
    uint16_t PortHttp = 0;
    p::GuidPair ListeEcho{};
    std::string GuidServeur;
    banc_wrk::TOptions Options;
};

std::unique_ptr<TAdministrationHttpControleurOV> GAdministration;
QString GJournaux;

double QuantileUs(std::vector<double> ALatences, double AQuantile)
{
    if (ALatences.empty())
        return 0;
    std::sort(ALatences.begin(), ALatences.end());
    const auto r = std::size_t(std::ceil(AQuantile * double(ALatences.size())));
    return ALatences[std::min(ALatences.size() - 1, r == 0 ? 0 : r - 1)];
}

void Rapport(const char* ANom, double AValeur, double ABase, const char* AUnite)
{
    std::printf("%s: %.0f %s, nginx %.0f %s, ratio %.2f\n", ANom, AValeur, AUnite, ABase, AUnite,
                ABase > 0 ? AValeur / ABase : 0);
}

// The process's resident memory (VmRSS) or its peak since the last reset (VmHWM), in MiB.
double MemoireMio(const char* AChamp)
{
    std::ifstream etat("/proc/self/status");
    std::string ligne;
    while (std::getline(etat, ligne))
        if (ligne.rfind(AChamp, 0) == 0)
            return std::atof(ligne.c_str() + std::strlen(AChamp)) / 1024.0;
    EchecBanc(std::string("no ") + AChamp + " in /proc/self/status");
}

// The peak starts again from what is resident now.
void RemettrePic()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Heavy envelopes, AAppels by each of AEnvoyeurs at once (each call on a new connection): the
// peak while they are served and what is resident 10 s after the last answer, in MiB. Past the
// bodies' budget a call is refused (503), which many senders at once may be; any other answer
// stops the bench.
struct TypeMemoireEnveloppes
{
    double Pic = 0;
    double Reste = 0;
    int Refus = 0;
};
TypeMemoireEnveloppes MemoireEnveloppes(uint16_t APort, const std::string& AEnveloppe, int AEnvoyeurs, int AAppels)
{
    const std::string requete = "POST " + std::string(Racine) +
                                "/PortInfosServeurs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                "text/xml\r\nSOAPAction: "
                                "\"urn:OVSvcAdminControleur-PortInfosServeurs#GetListeServeurDonnees\"\r\n"
                                "Content-Length: " +
                                std::to_string(AEnveloppe.size()) + "\r\nConnection: close\r\n\r\n" + AEnveloppe;
    RemettrePic();
    std::vector<std::thread> envoyeurs;
    std::atomic<int> echecs{0};
    std::atomic<int> refus{0};
    for (int e = 0; e < AEnvoyeurs; ++e)
        envoyeurs.emplace_back([&] {
            for (int i = 0; i < AAppels; ++i) {
                std::string statut;
                if (Requete(APort, requete, &statut).find("GetListeServeurDonneesResponse") != std::string::npos)
                    continue;
                // A refusal may close the connection before the client has sent all of its body,
                // and the reset lose the answer.
                if (statut.rfind("HTTP/1.1 503", 0) == 0 || statut == "cut")
                    ++refus;
                else if (echecs++ == 0)
                    std::fprintf(stderr, "heavy envelope answered \"%s\"\n", statut.c_str());
            }
        });
    for (auto& t : envoyeurs)
        t.join();
    const double pic = MemoireMio("VmHWM:");
    std::this_thread::sleep_for(std::chrono::seconds(10));
    if (echecs > 0)
        EchecBanc(std::to_string(echecs.load()) + " heavy envelopes were not answered");
    if (refus == AEnvoyeurs * AAppels)
        EchecBanc("every heavy envelope was refused");
    return {pic, MemoireMio("VmRSS:"), refus.load()};
}

// The baseline beside: envelopes of the same size that hold one text. Each row: its name, its
// senders at once and the calls of each.
struct TypeLigneEnveloppes
{
    const char* Nom;
    int Envoyeurs;
    int Appels;
};
void MesurerEnveloppesLourdes(uint16_t APort, std::size_t ATaille, std::initializer_list<TypeLigneEnveloppes> ALignes)
{
    const std::size_t taille = ATaille;
    const std::string debut = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header><h>";
    const std::string fin = "</h></soap:Header><soap:Body><p:GetListeServeurDonnees "
                            "xmlns:p=\"urn:OVSvcAdminControleur-PortInfosServeurs\"/></soap:Body></soap:Envelope>";
    // Each shape fills the header's element up to the same size with its pattern.
    const auto remplir = [&](const std::string& AMotif) {
        std::string r = debut;
        while (r.size() + AMotif.size() + fin.size() <= taille)
            r += AMotif;
        return r + fin;
    };
    // The element shapes at the parser's bounds: 71 levels in all under the envelope's, its
    // header's and the element's, and some 145,000 elements, each with a text to fill the size.
    const std::string texte62(62, 'a');
    std::string imbrique;
    for (int i = 0; i < 68; ++i)
        imbrique += "<n>" + texte62;
    for (int i = 0; i < 68; ++i)
        imbrique += "</n>";
    const std::string commentaires = remplir("<!---->");
    struct TypeForme
    {
        const char* Nom;
        std::string Enveloppe;
    };
    const TypeForme formes[] = {
        {"comments", commentaires},
        {"one_text", debut + std::string(commentaires.size() - debut.size() - fin.size(), 'a') + fin},
        {"nested_71", remplir(imbrique)},
        {"text_elements", remplir("<t>" + texte62 + "</t>")},
    };
    // The envelopes themselves are the client's, resident before the idle figure is taken.
    const double repos = MemoireMio("VmRSS:");
    std::printf("heavy envelopes of %zu B; idle %.0f MiB\n", commentaires.size(), repos);
    double pireReste = 0;
    for (const TypeLigneEnveloppes ligne : ALignes)
        for (const auto& forme : formes) {
            const auto m = MemoireEnveloppes(APort, forme.Enveloppe, ligne.Envoyeurs, ligne.Appels);
            pireReste = std::max(pireReste, m.Reste - repos);
            std::printf("heavy_envelopes_%s_%s: peak %+.0f MiB over idle, 10 s after %+.0f MiB (%d of %d refused: 503 "
                        "or closed while sent)\n",
                        ligne.Nom, forme.Nom, m.Pic - repos, m.Reste - repos, m.Refus, ligne.Envoyeurs * ligne.Appels);
            std::fflush(stdout);
        }
    std::printf("  goal: one sender's peak <= 200 MiB, 10 s after within 32 MiB of idle: %s (worst %+.0f MiB)\n",
                pireReste <= 32 ? "met" : "NOT met", pireReste);
    std::fflush(stdout);
}

// A loopback connection from 127.0.0.ASource (another address than the controller's own
// client's, all of the machine's still); -1 when it failed.
int Connecter(uint16_t APort, int ASource)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(INADDR_LOOPBACK + uint32_t(ASource));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(APort);
    if (::bind(s, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// What the last MemoireEntetes saw besides memory: the connections answered 503 (or closed) by
// the time the peak was read, the header bytes the kernel would not take (the listener behind
// its reads), and those the kernel held for the listener unread when the peak was read: a peak
// read before the listener had read the headers is not theirs.
int RefusEntetes = 0;
std::size_t OctetsEntetesNonPris = 0;
std::size_t OctetsEntetesNonLus = 0;

// The bytes received on APort's connections that the process has not read yet (/proc/net/tcp's
// receive queues of the sockets whose local port it is, the listening one apart).
std::size_t OctetsNonLus(uint16_t APort)
{
    std::size_t octets = 0;
    for (const char* fichier : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream table(fichier);
        std::string ligne;
        std::getline(table, ligne);
        while (std::getline(table, ligne)) {
            char locale[64] = {}, distante[64] = {};
            unsigned etat = 0;
            unsigned long emission = 0, reception = 0;
            if (std::sscanf(ligne.c_str(), " %*u: %63s %63s %x %lx:%lx", locale, distante, &etat, &emission,
                            &reception) != 5)
                continue;
            const char* port = std::strrchr(locale, ':');
            if (etat != 0x0A && port && std::strtoul(port + 1, nullptr, 16) == APort)
                octets += reception;
        }
    }
    return octets;
}

// 936 connections from 60 addresses, each with a header of AChamps fields of ATailleChamp bytes
// and a query of AQuery bytes; whole and followed by a chunked body trickled at about 1 KiB/s for
// 6 s, or left unfinished. The header goes in one write, or trickled in pieces of AMorceau bytes
// to each connection in turn, 10 ms between rounds. The peak while they are held and what is
// resident 10 s after they closed, in MiB.
std::pair<double, double> MemoireEntetes(uint16_t APort, int AChamps, std::size_t ATailleChamp, bool AFinies,
                                         std::size_t AQuery = 0, std::size_t AMorceau = 0)
{
    std::string entete = "POST " + std::string(Racine) + "/PortInfosServeurs" +
                         (AQuery > 0 ? "?" + std::string(AQuery, 'q') : std::string()) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nSOAPAction: "
                         "\"urn:OVSvcAdminControleur-PortInfosServeurs#GetListeServeurDonnees\"\r\n"
                         "Transfer-Encoding: chunked\r\n";
    for (int i = 0; i < AChamps; ++i)
        entete += "X-Champ" + std::to_string(i) + ": " + std::string(ATailleChamp, 'h') + "\r\n";
    if (AFinies)
        entete += "\r\n";
    const std::string morceau = "400\r\n" + std::string(1024, ' ') + "\r\n";
    RemettrePic();
    std::vector<int> sockets;
    for (int i = 0; i < 936; ++i) {
        const int s = Connecter(APort, 2 + i % 60);
        if (s < 0)
            EchecBanc("connection " + std::to_string(i) + " to the administration failed");
        // A refusal (503) is answered and read by nobody: the kernel's buffers take it.
        if (AMorceau == 0)
            ::send(s, entete.data(), entete.size(), MSG_NOSIGNAL);
        sockets.push_back(s);
    }
    OctetsEntetesNonPris = 0;
    for (std::size_t envoye = 0; AMorceau > 0 && envoye < entete.size(); envoye += AMorceau) {
        for (const int s : sockets) {
            const std::size_t n = std::min(AMorceau, entete.size() - envoye);
            const auto pris = ::send(s, entete.data() + envoye, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            OctetsEntetesNonPris += n - std::size_t(std::max<ssize_t>(pris, 0));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int seconde = 0; seconde < 6; ++seconde) {
        if (AFinies)
            for (const int s : sockets)
                ::send(s, morceau.data(), morceau.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const double pic = MemoireMio("VmHWM:");
    OctetsEntetesNonLus = OctetsNonLus(APort);
    RefusEntetes = 0;
    for (const int s : sockets) {
        char reponse[16];
        const auto lus = ::recv(s, reponse, sizeof(reponse), MSG_DONTWAIT);
        RefusEntetes +=
            lus == 0 || (lus > 0 && std::string_view(reponse, std::size_t(lus)).find(" 503") != std::string_view::npos);
    }
    for (const int s : sockets)
        ::close(s);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    return {pic, MemoireMio("VmRSS:")};
}

void MesurerEntetesLourdes(uint16_t APort)
{
    const double repos = MemoireMio("VmRSS:");
    std::printf("heavy headers: 936 connections from 60 addresses; idle %.0f MiB\n", repos);
    const auto [picLegers, resteLegers] = MemoireEntetes(APort, 1, 200, true);
    const auto [pic, reste] = MemoireEntetes(APort, 95, 700, true);
    const auto [picInacheves, resteInacheves] = MemoireEntetes(APort, 90, 700, false);
    const auto [picRequete, resteRequete] = MemoireEntetes(APort, 0, 0, true, 63000);
    std::printf("heavy_headers_trickled_bodies: peak %+.0f MiB over idle, 10 s after %+.0f MiB; headers of one field: "
                "peak %+.0f MiB, after %+.0f MiB\n",
                pic - repos, reste - repos, picLegers - repos, resteLegers - repos);
    std::printf("heavy_headers_unfinished: peak %+.0f MiB over idle, 10 s after %+.0f MiB\n", picInacheves - repos,
                resteInacheves - repos);
    std::printf("heavy_headers_long_query_trickled_bodies: peak %+.0f MiB over idle, 10 s after %+.0f MiB; ratio of "
                "the peak to the 95 fields' %.2f\n",
                picRequete - repos, resteRequete - repos, pic > repos ? (picRequete - repos) / (pic - repos) : 0);
    std::printf("  goal: 10 s after within 50 MiB of idle: %s\n",
                std::max({reste, resteLegers, resteInacheves, resteRequete}) - repos <= 50 ? "met" : "NOT met");
    std::fflush(stdout);
    // Unfinished headers of about 40 KB and 60 KB held while they come, in one write and trickled
    // in pieces of 1 KB: charged with the room their buffers took, they hold no more than the
    // bodies' budget (64 MiB) and a few MiB, however they come.
    double pireInacheve = 0;
    for (const auto& [nom, champs, morceau] : {std::tuple{"40kb_one_write", 57, std::size_t(0)},
                                               std::tuple{"40kb_trickled", 57, std::size_t(1000)},
                                               std::tuple{"60kb_one_write", 86, std::size_t(0)},
                                               std::tuple{"60kb_trickled", 86, std::size_t(1000)}}) {
        const double avant = MemoireMio("VmRSS:");
        const auto [picUn, resteUn] = MemoireEntetes(APort, champs, 700, false, 0, morceau);
        pireInacheve = std::max(pireInacheve, picUn - avant);
        std::printf("heavy_headers_unfinished_%s: peak %+.0f MiB over before, 10 s after %+.0f MiB (%d of 936 "
                    "refused: 503 or closed; %zu header bytes the kernel did not take, %zu not read yet at the "
                    "peak)\n",
                    nom, picUn - avant, resteUn - avant, RefusEntetes, OctetsEntetesNonPris, OctetsEntetesNonLus);
        std::fflush(stdout);
    }
    std::printf("  goal: peak within the budget (64 MiB) plus 8 MiB: %s (worst %+.0f MiB)\n",
                pireInacheve <= 72 ? "met" : "NOT met", pireInacheve);
    std::fflush(stdout);
}

void Mesurer(const TParametresMesure& AParametres)
{
    const int duree = AParametres.Options.Duree;
    const int repetitions = AParametres.Options.Repetitions;
    const std::string url = "http://127.0.0.1:" + std::to_string(AParametres.PortHttp) + Racine;
    const std::string lecture = EnveloppeSoap("GetListeServeurDonnees", "");
    const std::string page = Requete(AParametres.PortHttp, "GET " + std::string(Racine) +
                                                               "/log.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                                                               "close\r\n\r\n");
    const std::string reponseSoap =
        Requete(AParametres.PortHttp, "POST " + std::string(Racine) +
                                          "/PortInfosServeurs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                          "text/xml\r\nSOAPAction: "
                                          "\"urn:OVSvcAdminControleur-PortInfosServeurs#GetListeServeurDonnees\"\r\n"
                                          "Content-Length: " +
                                          std::to_string(lecture.size()) + "\r\nConnection: close\r\n\r\n" + lecture);
    if (page.find("Console_Evenements") == std::string::npos)
        EchecBanc("log.html does not answer its list: " + page);
    if (reponseSoap.find("GetListeServeurDonneesResponse") == std::string::npos)
        EchecBanc("GetListeServeurDonnees does not answer: " + reponseSoap);
    // A fault travels with status 200 too: the write is checked to succeed before it is timed.
    const std::string ecriture = EnveloppeSoap("SetNomPublieServeurDonnees", "<AGUID>" + AParametres.GuidServeur +
                                                                                 "</AGUID><ANomPublie>Nom "
                                                                                 "0</ANomPublie>");
    const std::string reponseEcriture =
        Requete(AParametres.PortHttp,
                "POST " + std::string(Racine) +
                    "/PortInfosServeurs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nSOAPAction: "
                    "\"urn:OVSvcAdminControleur-PortInfosServeurs#SetNomPublieServeurDonnees\"\r\n"
                    "Content-Length: " +
                    std::to_string(ecriture.size()) + "\r\nConnection: close\r\n\r\n" + ecriture);
    if (reponseEcriture.find("SetNomPublieServeurDonneesResponse") == std::string::npos ||
        reponseEcriture.find("Fault") != std::string::npos)
        EchecBanc("SetNomPublieServeurDonnees does not succeed: " + reponseEcriture);
    std::printf("log.html list %zu B; GetListeServeurDonnees answer %zu B; wrk -t2, medians of %d runs of %d s\n",
                page.size(), reponseSoap.size(), repetitions, duree);
    std::fflush(stdout);
    // Serving for the side-by-side rows: its port once its calls answer, then until the standard
    // input closes.
    if (Demandee(AParametres.Options, "servir")) {
        std::printf("servir %u\n", unsigned(AParametres.PortHttp));
        std::fflush(stdout);
        char octet;
        while (::read(0, &octet, 1) > 0) {
        }
        return;
    }

    // 0. Heavy envelopes and headers, on a process that has served nothing else yet.
    if (AParametres.Options.Partie("enveloppes")) {
        MesurerEnveloppesLourdes(AParametres.PortHttp, 10'000'000,
                                 {{"one_sender", 1, 5}, {"4_senders", 4, 2}, {"60_senders", 60, 1}});
        // Bodies below the size the allocator maps on its own, as many as the bodies' budget
        // holds: they grow on the listener's thread, in its arena.
        MesurerEnveloppesLourdes(AParametres.PortHttp, 3'900'000, {{"3_9mb_16_senders", 16, 1}});
    }
    if (AParametres.Options.Partie("entetes"))
        MesurerEntetesLourdes(AParametres.PortHttp);
    if (!AParametres.Options.Partie("debit"))
        return;

    const uint16_t portNginx = essai::PortLibreBoucleLocale(SOCK_STREAM);
    const std::string urlNginx = "http://127.0.0.1:" + std::to_string(portNginx) + Racine;
    const std::string scriptLecture = ScriptPost("GetListeServeurDonnees", lecture);

    // 1. The list, keep-alive.
    std::vector<double> liste, listeNginx;
    {
        TNginx nginx(page, reponseSoap, portNginx, true);
        banc_wrk::Wrk(NomBanc, url + "/log.html", 1);
        for (int r = 0; r < repetitions; ++r) {
            liste.push_back(banc_wrk::Wrk(NomBanc, url + "/log.html", duree).RequetesParSeconde);
            listeNginx.push_back(banc_wrk::Wrk(NomBanc, urlNginx + "/log.html", duree).RequetesParSeconde);
        }
    }
    // 2. The read call, a connection per call.
    std::vector<double> lectures, lecturesNginx;
    {
        TNginx nginx(page, reponseSoap, portNginx, false);
        WrkScript(url + "/PortInfosServeurs", scriptLecture, 1, 16);
        for (int r = 0; r < repetitions; ++r) {
            lectures.push_back(WrkScript(url + "/PortInfosServeurs", scriptLecture, duree, 16).RequetesParSeconde);
            lecturesNginx.push_back(
                WrkScript(urlNginx + "/PortInfosServeurs", scriptLecture, duree, 16).RequetesParSeconde);
        }
    }
    // 3. The write call.
    std::vector<double> ecritures;
    for (int r = 0; r < repetitions; ++r)
        ecritures.push_back(WrkScript(url + "/PortInfosServeurs", ScriptEcriture(AParametres.GuidServeur), duree, 16)
                                .RequetesParSeconde);

    const double l = banc_wrk::Mediane(liste), ln = banc_wrk::Mediane(listeNginx);
    Rapport("log_html_list_keepalive", l, ln, "req/s");
    std::printf("  goal: ratio >= %.2f: %s\n", CibleRatioListe,
                ln > 0 && l / ln >= CibleRatioListe ? "met" : "NOT met");
    const double s = banc_wrk::Mediane(lectures), sn = banc_wrk::Mediane(lecturesNginx);
    Rapport("soap_read_connection_close", s, sn, "calls/s");
    std::printf("  goal: >= %.0f calls/s: %s\n", CibleLecturesParSeconde,
                s >= CibleLecturesParSeconde ? "met" : "NOT met");
    const double e = banc_wrk::Mediane(ecritures);
    std::printf("soap_write_durable: %.0f calls/s, ratio to the read call %.2f\n", e, s > 0 ? e / s : 0);
    std::printf("  goal: >= %.0f calls/s: %s\n", CibleEcrituresParSeconde,
                e >= CibleEcrituresParSeconde ? "met" : "NOT met");
    std::fflush(stdout);
    // 3b. The WSDL, keep-alive, and envelopes of 60,000 text elements from one sender, a new
    // connection each, answered within the run's time.
    std::vector<double> wsdls;
    for (int r = 0; r < repetitions; ++r)
        wsdls.push_back(banc_wrk::Wrk(NomBanc, url + "/AdminControleurOV.wsdl", duree).RequetesParSeconde);
    const std::string requeteLourde = RequeteSoixanteMilleElements();
    int reponsesLourdes = 0;
    for (const auto fin = Horloge::now() + std::chrono::seconds(3 * duree); Horloge::now() < fin;)
        reponsesLourdes += Requete(AParametres.PortHttp, requeteLourde).empty() ? 0 : 1;
    std::printf("wsdl_keepalive: %.0f req/s\nenvelope_60000_text_elements: %d answers in %d s\n",
                banc_wrk::Mediane(wsdls), reponsesLourdes, 3 * duree);
    std::fflush(stdout);

    // 4. A protocol order's p99 without and with the SOAP read load.
    banc::TAppelEchoBanc echo(NomBanc, AParametres.PortTcp, MotDePasseSuperviseur, AParametres.ListeEcho);
    const auto fenetre = [&](std::chrono::milliseconds ADuree) {
        std::vector<double> latences;
        const auto fin = Horloge::now() + ADuree;
        while (Horloge::now() < fin) {
            const auto debut = Horloge::now();
            echo.Appeler();
            latences.push_back(std::chrono::duration<double, std::micro>(Horloge::now() - debut).count());
        }
        return QuantileUs(std::move(latences), 0.99);
    };
    const auto mesure = std::chrono::milliseconds(std::max(1000, duree * 1000 - 1000));
    fenetre(std::chrono::milliseconds(300));
    std::vector<double> calmes, charges;
    for (int r = 0; r < repetitions; ++r) {
        calmes.push_back(fenetre(mesure));
        std::thread charge([&] { WrkScript(url + "/PortInfosServeurs", scriptLecture, duree, 16); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        charges.push_back(fenetre(mesure));
        charge.join();
    }
    const double calme = banc_wrk::Mediane(calmes), chargee = banc_wrk::Mediane(charges);
    std::printf("protocol_order_p99_quiet: %.0f us\nprotocol_order_p99_soap_load: %.0f us, ratio %.2f\n", calme,
                chargee, calme > 0 ? chargee / calme : 0);
    std::fflush(stdout);
}

// Once the controller serves with the echo service: the remote administration starts on a
// loopback port.
std::function<void()> Demarrer(const banc_wrk::TOptions& AOptions, uint16_t APortTcp, const p::GuidPair& AListeEcho)
{
    Ref<IGestionParametresServiceWebAdmin> web = GetParametresServiceWebAdmin();
    TParametresMesure parametres;
    parametres.Options = AOptions;
    parametres.PortTcp = APortTcp;
    parametres.PortHttp = essai::PortLibreBoucleLocale(SOCK_STREAM);
    web->SetPortTcp(QString::number(parametres.PortHttp));
    web->SetAdministrable(true);
    TypeCreationAdministrationADistance creation;
    creation.Racine = QString::fromLatin1(Racine);
    creation.NomWsdl = QStringLiteral("AdminControleurOV.wsdl");
    GJournaux = QDir::tempPath() + QStringLiteral("/orv-bench-admin-journaux-%1/").arg(::getpid());
    creation.CheminLogConsoleEvenements = GJournaux + QStringLiteral("Evenements/.log");
    creation.CheminLogConsoleTraces = GJournaux + QStringLiteral("Traces/.txt");
    creation.CheminLogConsoleTracesICS = GJournaux + QStringLiteral("TracesICS/.txt");
    GAdministration = std::make_unique<TAdministrationHttpControleurOV>(creation);
    GAdministration->Start(false, QStringLiteral("80"));
    if (!GAdministration->Serveur())
        EchecBanc("the remote administration did not start");
    parametres.ListeEcho = AListeEcho;
    parametres.GuidServeur = "{6F9619FF-8B86-D011-B42D-00C04FC90000}";
    return [parametres] {
        for (int i = 0; i < 500 && !PortOuvert(parametres.PortHttp); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Mesurer(parametres);
    };
}

void Liberer()
{
    GAdministration.reset();
    if (!GJournaux.isEmpty())
        QDir(GJournaux).removeRecursively();
}

} // namespace

// The throughput rows with the allocator's arenas bounded as the program bounds them and left as
// the system sets them, side by side. Each allocator is a controller process of its own (the
// bound is set before any thread starts), both started first and left serving; then each row
// measures them in turn with short runs, in pairs ordered ABBA (bounded then unbounded, then
// unbounded then bounded, ...), so that the two runs of a pair follow each other within seconds
// and neither allocator always runs first. A row's ratio is the median of its ABBA groups' ratios
// (the sums of a group's two runs of each): the machine's load, which moves over minutes, moves
// little within a group, and a busy spell spoils a group, not the median. The groups' range, the
// ratio of the sums over the row and every run are printed beside it.
namespace {

// A controller serving (--seulement servir) in a child process, until its standard input closes.
class TControleurServi
{
public:
    TControleurServi(bool AArenesLibres)
    {
        int versEnfant[2], depuisEnfant[2];
        if (::pipe2(versEnfant, O_CLOEXEC) != 0 || ::pipe2(depuisEnfant, O_CLOEXEC) != 0)
            EchecBanc("no pipe for a serving controller");
        // This very program, by its name, as ps and perf show it.
        const std::string programme = std::filesystem::read_symlink("/proc/self/exe").string();
        std::fflush(nullptr);
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(versEnfant[0], 0);
            ::dup2(depuisEnfant[1], 1);
            ::execl(programme.c_str(), NomBanc, "--seulement", "servir", AArenesLibres ? "--arenes-libres" : nullptr,
                    nullptr);
            ::_exit(127);
        }
        ::close(versEnfant[0]);
        ::close(depuisEnfant[1]);
        FEntree = versEnfant[1];
        FSortie = ::fdopen(depuisEnfant[0], "r");
        if (FPid < 0 || !FSortie)
            EchecBanc("a serving controller did not start");
        char ligne[512];
        unsigned port = 0;
        while (port == 0 && std::fgets(ligne, sizeof(ligne), FSortie))
            if (std::sscanf(ligne, "servir %u", &port) != 1)
                port = 0;
        if (port == 0 || port > 65535)
            EchecBanc("a serving controller ended before it served");
        Port = uint16_t(port);
    }
    // Its input closed, it stops; what it printed meanwhile is read to its end.
    ~TControleurServi()
    {
        ::close(FEntree);
        char ligne[512];
        while (std::fgets(ligne, sizeof(ligne), FSortie)) {
        }
        std::fclose(FSortie);
        int statut = 0;
        ::waitpid(FPid, &statut, 0);
        if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
            std::fprintf(stderr, "%s: a serving controller ended badly (status %d)\n", NomBanc, statut);
    }
    TControleurServi(const TControleurServi&) = delete;
    TControleurServi& operator=(const TControleurServi&) = delete;

    uint16_t Port = 0;

private:
    pid_t FPid = -1;
    int FEntree = -1;
    FILE* FSortie = nullptr;
};

// The middle value, or the mean of the two middle ones; 0 for none.
double MedianeExacte(std::vector<double> AValeurs)
{
    if (AValeurs.empty())
        return 0;
    std::sort(AValeurs.begin(), AValeurs.end());
    const std::size_t n = AValeurs.size();
    return n % 2 == 1 ? AValeurs[n / 2] : (AValeurs[n / 2 - 1] + AValeurs[n / 2]) / 2;
}

std::string ChargeMachine()
{
    std::string charge = banc_wrk::LireFichier("/proc/loadavg");
    charge = charge.substr(0, charge.find(' ', charge.find(' ', charge.find(' ') + 1) + 1));
    return charge;
}

} // namespace

int ComparerArenes(const banc_wrk::TOptions& AOptions)
{
    // 10 pairs of 2 s runs a row: about 4 minutes in all.
    const int paires = AOptions.RepetitionsDonnees ? AOptions.Repetitions : 10;
    const int duree = AOptions.DureeDonnee ? AOptions.Duree : 2;
    std::printf("arenas: the bounded and the unbounded controller serving side by side, %d pairs of %d s runs a row "
                "in ABBA order; load average %s\n",
                paires, duree, ChargeMachine().c_str());
    std::fflush(stdout);
    const TControleurServi bornee(false);
    const TControleurServi libre(true);
    const auto url = [](uint16_t APort) { return "http://127.0.0.1:" + std::to_string(APort) + Racine; };
    const std::string scriptLecture = ScriptPost("GetListeServeurDonnees", EnveloppeSoap("GetListeServeurDonnees", ""));
    const std::string scriptEcriture = ScriptEcriture("{6F9619FF-8B86-D011-B42D-00C04FC90000}");
    const std::string requeteLourde = RequeteSoixanteMilleElements();
    struct TypeLigneArenes
    {
        const char* Nom;
        const char* Unite;
        std::function<double(uint16_t APort, int ADuree)> Mesure;
    };
    // In the order the throughput rows run them.
    const TypeLigneArenes lignes[] = {
        {"log_html_list_keepalive", "req/s",
         [&](uint16_t APort, int ADuree) {
             return banc_wrk::Wrk(NomBanc, url(APort) + "/log.html", ADuree).RequetesParSeconde;
         }},
        {"soap_read_connection_close", "calls/s",
         [&](uint16_t APort, int ADuree) {
             return WrkScript(url(APort) + "/PortInfosServeurs", scriptLecture, ADuree, 16).RequetesParSeconde;
         }},
        {"soap_write_durable", "calls/s",
         [&](uint16_t APort, int ADuree) {
             return WrkScript(url(APort) + "/PortInfosServeurs", scriptEcriture, ADuree, 16).RequetesParSeconde;
         }},
        {"wsdl_keepalive", "req/s",
         [&](uint16_t APort, int ADuree) {
             return banc_wrk::Wrk(NomBanc, url(APort) + "/AdminControleurOV.wsdl", ADuree).RequetesParSeconde;
         }},
        // Answers per second up to the last one's end: a run holds a dozen answers or so.
        {"envelope_60000_text_elements", "answers/s",
         [&](uint16_t APort, int ADuree) {
             const auto debut = Horloge::now(), fin = debut + std::chrono::seconds(ADuree);
             int reponses = 0;
             while (Horloge::now() < fin)
                 if (!Requete(APort, requeteLourde).empty())
                     ++reponses;
             return reponses / std::chrono::duration<double>(Horloge::now() - debut).count();
         }},
    };
    // Rows named beside "arenes" (--seulement wsdl_keepalive ...) are run alone.
    const bool toutes = std::none_of(std::begin(lignes), std::end(lignes),
                                     [&](const TypeLigneArenes& ALigne) { return Demandee(AOptions, ALigne.Nom); });
    double pire = std::numeric_limits<double>::infinity();
    for (const TypeLigneArenes& ligne : lignes) {
        if (!toutes && !Demandee(AOptions, ligne.Nom))
            continue;
        ligne.Mesure(bornee.Port, 1);
        ligne.Mesure(libre.Port, 1);
        // The first run of a pair follows a run of the same controller, the second one a run of
        // the other, idle meanwhile (its memory given back, its caches cold): a pair alone
        // compares a warm run with a cold one, and its ratio leans to whichever ran first. An
        // ABBA group of two pairs gives each controller one of each, and cancels a steady drift.
        std::vector<double> bornees, libres, ratios;
        for (int p = 0; p < paires; ++p) {
            double b = 0, l = 0;
            if (p % 2 == 0) {
                b = ligne.Mesure(bornee.Port, duree);
                l = ligne.Mesure(libre.Port, duree);
            } else {
                l = ligne.Mesure(libre.Port, duree);
                b = ligne.Mesure(bornee.Port, duree);
            }
            bornees.push_back(b);
            libres.push_back(l);
            if (p % 2 == 1 || p + 1 == paires) {
                const std::size_t debut = std::size_t(p - p % 2);
                double sb = 0, sl = 0;
                for (std::size_t i = debut; i < bornees.size(); ++i) {
                    sb += bornees[i];
                    sl += libres[i];
                }
                ratios.push_back(sl > 0 ? sb / sl : 0);
            }
        }
        const double ratio = MedianeExacte(ratios);
        pire = std::min(pire, ratio);
        // A cost met in fewer than half the groups leaves the median: the sums show it.
        double totalB = 0, totalL = 0;
        std::string texte, mesures;
        for (const double r : ratios) {
            char valeur[16];
            std::snprintf(valeur, sizeof(valeur), " %.2f", r);
            texte += valeur;
        }
        for (std::size_t i = 0; i < bornees.size(); ++i) {
            totalB += bornees[i];
            totalL += libres[i];
            char valeur[48];
            std::snprintf(valeur, sizeof(valeur), " %s%.0f/%.0f", i % 2 == 0 ? "B" : "L", bornees[i], libres[i]);
            mesures += valeur;
        }
        std::printf("arenas_%s: bounded %.0f, unbounded %.0f %s (medians); ratio %.2f (median of %zu ABBA groups, "
                    "range %.2f-%.2f:%s; of the sums %.2f)\n  runs, bounded/unbounded, first of the pair named:%s\n",
                    ligne.Nom, MedianeExacte(bornees), MedianeExacte(libres), ligne.Unite, ratio, ratios.size(),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                    texte.c_str(), totalL > 0 ? totalB / totalL : 0, mesures.c_str());
        std::fflush(stdout);
    }
    std::printf("  goal: every ratio >= 0.90: %s (worst %.2f); load average %s\n", pire >= 0.9 ? "met" : "NOT met",
                pire, ChargeMachine().c_str());
    return 0;
}

int main(int argc, char** argv)
{
    const banc_wrk::TOptions options = banc_wrk::LireOptions(NomBanc, argc, argv);
    for (const char* programme : {"/usr/bin/wrk", "/usr/sbin/nginx"})
        if (::access(programme, X_OK) != 0)
            EchecBanc(std::string(programme) + " is missing (scripts/install-deps installs it)");
    if (Demandee(options, "arenes"))
        return ComparerArenes(options);
    banc::TControleurEnProcessus controleur;
    controleur.Nom = NomBanc;
    controleur.CreerBase = CreerBase;
    controleur.Pret = [] { return GetParametresServiceWebAdmin() != nullptr; };
    controleur.Demarrer = [options](uint16_t APortTcp, const p::GuidPair& AListeEcho) {
        return Demarrer(options, APortTcp, AListeEcho);
    };
    controleur.Liberer = Liberer;
    controleur.AllocateurDuProgramme = !options.ArenesLibres;
    return banc::ExecuterControleurEnProcessus(controleur);
}
