// Runs datagrams from several sources, forged ones included, at the UDP server's discovery:
// presence requests and signals, host requests and records (a client's and a server's),
// disconnection notices, orders and anything else, through the limiter of presence requests,
// the table of present clients and its sweep, and the window after the server's own request at
// activation (a full table takes 4,096 sources and seconds per input: the unit tests cover it).
//
// Input: one mode byte, then datagrams, each as one source byte, a 16-bit length (little
// endian) and that many bytes (cut at the input's end).
//   mode bit 0: a limiter of presence requests watches the server (1 answer a second);
//   mode bit 1: the owner listens for other servers (the window after activation is open).
//   source bits 0-2: which of eight senders (the last one with the server's own address and
//   port); bits 3-7: seconds the network clock moves before the datagram, with a sweep.
// Every failure must be reported or dropped; a crash, a leak or a sanitizer report is a
// finding.

#include "network/LimitationDemandeDePresence.h"
#include "network/VclCommUdp.h"
#include "network/tests/HorlogeReseauFactice.h"
#include "platform/Unites.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>

using namespace orv;

namespace {

constexpr uint16_t PortServeur = 49300;

struct TypeEtatUdpFuzz
{
    std::deque<std::pair<sockaddr_in, QByteArray>> Entrants;
    TypeEvenementsSocketUdp Evenements;
    bool Actif = false;
};

class TSocketUdpFuzz final : public ISocketUdp
{
public:
    explicit TSocketUdpFuzz(std::shared_ptr<TypeEtatUdpFuzz> AEtat) : FEtat(std::move(AEtat)) {}
    void DefinirEvenements(TypeEvenementsSocketUdp AEvenements) override { FEtat->Evenements = std::move(AEvenements); }
    void Ouvrir(uint32_t, uint16_t) override { FEtat->Actif = true; }
    void Fermer() override { FEtat->Actif = false; }
    bool Actif() const override { return FEtat->Actif; }
    uint16_t Port() const override { return FEtat->Actif ? PortServeur : 0; }
    uint32_t Adresse() const override { return htonl(INADDR_LOOPBACK); }
    void AutoriserDiffusion() override {}
    int RecevoirDe(void* ABuffer, int ATaille, sockaddr_in& AEmetteur) override
    {
        if (FEtat->Entrants.empty())
            return -1;
        const auto [emetteur, octets] = FEtat->Entrants.front();
        FEtat->Entrants.pop_front();
        AEmetteur = emetteur;
        const int taille = std::min(ATaille, int(octets.size()));
        std::memcpy(ABuffer, octets.constData(), size_t(taille));
        return taille;
    }
    // Whatever is answered goes nowhere: only what the server does with its input is looked at.
    int EnvoyerA(const void*, int, const sockaddr_in&) override { return 0; }
    int DerniereErreur() const override { return 0; }

private:
    std::shared_ptr<TypeEtatUdpFuzz> FEtat;
};

sockaddr_in Source(uint8_t ANumero)
{
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    if (ANumero == 7) {
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        adresse.sin_port = htons(PortServeur);
    } else {
        adresse.sin_addr.s_addr = htonl(0x0A000001u + ANumero);
        adresse.sin_port = htons(uint16_t(40000 + ANumero));
    }
    return adresse;
}

} // namespace

static int InitialiserFuzzDecouverteUdp()
{
    return 0;
}

static int EssayerFuzzDecouverteUdp(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const uint8_t mode = AData[0];
    THorlogeReseauFactice horloge;
    auto etat = std::make_shared<TypeEtatUdpFuzz>();
    TClassLimitationDemandeDePresence limitation;
    limitation.SetNombreSignalerPresenceParSecondeMaximum(1);
    TCommunicationUdpServeur serveur(nullptr, (mode & 1) != 0 ? &limitation : nullptr);
    serveur.FabriqueSocket = [etat] { return std::make_unique<TSocketUdpFuzz>(etat); };
    serveur.SetNomApplication(QStringLiteral("OV"));
    serveur.SetPortLocal(QString::number(PortServeur));
    serveur.SetAdresseLocal(QStringLiteral("127.0.0.1"));
    serveur.SetAdresseDiffusion(QStringLiteral("127.0.0.1"));
    int detections = 0;
    if (mode & 2)
        serveur.SurDetectionServeurPresent = [&detections](const sockaddr_in&, const TypeClientPresent&) {
            ++detections;
        };
    serveur.OnRemplirInfosHostServeur = [](TObject*, int32_t, TypeEnvoiHostServeur& AHost) {
        AHost.PortTCP = PortServeur;
    };
    if (!serveur.Activer(true))
        return 0;
    size_t position = 1;
    while (position + 3 <= ATaille && serveur.Actif()) {
        const uint8_t source = AData[position];
        const size_t longueur = std::min<size_t>(AData[position + 1] | size_t(AData[position + 2]) << 8,
                                                 ATaille - position - 3);
        position += 3;
        if ((source >> 3) != 0) {
            horloge.Avancer(int64_t(source >> 3) * 1000);
            serveur.VerifierClientsPresents();
        }
        etat->Entrants.emplace_back(Source(source & 7),
                                    QByteArray(reinterpret_cast<const char*>(AData + position), qsizetype(longueur)));
        position += longueur;
        if (etat->Evenements.SurDonneesDisponibles)
            etat->Evenements.SurDonneesDisponibles();
    }
    return 0;
}

ORV_CIBLE_FUZZ(decouverte_udp, InitialiserFuzzDecouverteUdp, EssayerFuzzDecouverteUdp)
