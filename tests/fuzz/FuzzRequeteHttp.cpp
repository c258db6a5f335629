// Runs what a client sends through the HTTP listener and the exchange that handlers see: the
// bytes go over a loopback connection to the listener, whose requests are read (body included)
// and handed to this thread, which plays the main thread: the exchange is prepared, its request
// read through IConnexionHttp (parameters, form parts, codings, paths, proxies) and answered,
// compressed when the client asks.
//
// Input: the bytes of the connection, as they are. Every request must be answered or the
// connection closed; a crash, a hang, a leak or a sanitizer report is a finding.

#include "http/CompresseurHttp.h"
#include "http/EchangeConnexionHttp.h"
#include "http/FormatCompressionHttp.h"
#include "http/GestionnaireCompresseursHttp.h"
#include "platform/Unites.h"
#include "platform/http/EcouteurHttp.h"
#include "platform/stream/Stream.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

using namespace orv;

namespace {

struct TServeurFuzz
{
    TServeurFuzz()
    {
        Ecouteur.emplace(TypeParametresEcouteurHttp{}, [this](const TypeRequeteHttpEcouteur& ARequete) {
            ARequete->LireCorps(64 * 1024, [this, ARequete](TypeResultatLectureCorps AResultat, std::string ACorps) {
                if (AResultat != TypeResultatLectureCorps::Complet)
                    return;
                std::lock_guard verrou(Mutex);
                File.push_back({ARequete, std::move(ACorps)});
            });
        });
        Ecouteur->AjouterUrl("http://+:0/ov/administration/controleur/");
        Port = Ecouteur->DernierPortLie();
        Ecouteur->Demarrer();
        Compresseurs.AjouterCompresseur(Ref<ICompresseurHttp>(CreerRef<TZCompresseurHttp>()));
        Compresseurs.SetActif(true);
    }

    bool Prendre(std::pair<TypeRequeteHttpEcouteur, std::string>& ARequete)
    {
        std::lock_guard verrou(Mutex);
        if (File.empty())
            return false;
        ARequete = std::move(File.front());
        File.pop_front();
        return true;
    }

    void Traiter(const TypeRequeteHttpEcouteur& ARequete, const std::string& ACorps)
    {
        auto echange = CreerRef<TEchangeConnexionHttp>(QStringLiteral("/ov/administration/controleur"));
        echange->SetRequete(ARequete);
        echange->AjouterCorpsRecu(QByteArray::fromStdString(ACorps));
        try {
            echange->PreparerRequete();
            QString texte =
                echange->GetNomVerbe() + echange->GetCheminTraite() + echange->GetParametre(QStringLiteral("a")) +
                echange->GetChaineProxy() + echange->GetCorpsRequeteTexte() + echange->GetAccept() +
                echange->GetEnteteRequeteNomme(QStringLiteral("x-forwarded-for")) + echange->GetVersionHttp();
            QString nomFichier;
            auto fichier = echange->GetFichierFormulaire(QStringLiteral("f"), nomFichier);
            texte += nomFichier + QString::number(fichier->GetSize());
            if (echange->GetCheminRelatif().isEmpty()) {
                echange->RedirigerDefinitivement(echange->GetCheminUrl() + QLatin1Char('/'));
            } else {
                TMemoryStream entree(texte.toUtf8());
                std::unique_ptr<TMemoryStream> sortie;
                QString format;
                bool compresse = false;
                if (!Compresseurs.CompresserStream(entree, sortie, *echange, format, compresse)) {
                    echange->RepondreNonAcceptable();
                } else {
                    echange->SetStatutEtRaison(200, QStringLiteral("OK"));
                    echange->SetCorpsReponse(sortie->Octets(), QStringLiteral("text/plain; charset=utf-8"));
                    if (compresse)
                        echange->SetEnteteReponse(EntetesReponseHttp::ContentEncoding, format);
                }
            }
        } catch (const Exception& E) {
            echange->RepondreErreurInterne(E.Message());
        }
        ARequete->Repondre(echange->PreparerReponse());
    }

    uint16_t Port = 0;
    std::mutex Mutex;
    std::deque<std::pair<TypeRequeteHttpEcouteur, std::string>> File;
    TGestionnaireCompresseursHttp Compresseurs;
    // Last, so that it stops (joining its thread) before what its callbacks touch goes.
    std::optional<TEcouteurHttp> Ecouteur;
};

TServeurFuzz& ServeurFuzz()
{
    static TServeurFuzz serveur;
    return serveur;
}

} // namespace

static int InitialiserFuzzRequeteHttp()
{
    ServeurFuzz();
    return 0;
}

static int EssayerFuzzRequeteHttp(const uint8_t* AData, size_t ATaille)
{
    auto& serveur = ServeurFuzz();
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = htons(serveur.Port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) != 0) {
        ::close(s);
        return 0;
    }
    std::size_t envoye = 0;
    while (envoye < ATaille) {
        const ssize_t n = ::send(s, AData + envoye, ATaille - envoye, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        envoye += std::size_t(n);
    }
    ::shutdown(s, SHUT_WR);
    // Until the listener closes the connection: every request it hands over is answered here.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char tampon[16384];
    for (;;) {
        std::pair<TypeRequeteHttpEcouteur, std::string> requete;
        while (serveur.Prendre(requete))
            serveur.Traiter(requete.first, requete.second);
        pollfd attente{s, POLLIN, 0};
        if (::poll(&attente, 1, 2) > 0 && ::recv(s, tampon, sizeof(tampon), 0) <= 0)
            break;
        if (std::chrono::steady_clock::now() > limite)
            __builtin_trap(); // the listener left a connection hanging
    }
    ::close(s);
    return 0;
}

ORV_CIBLE_FUZZ(requete_http, InitialiserFuzzRequeteHttp, EssayerFuzzRequeteHttp)
