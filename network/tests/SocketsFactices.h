#pragma once
// A socket layer in memory: the test accepts connections, hands them bytes, limits what their
// sends take and makes them fail, and reads what the server sent.

#include "platform/net/SocketsTcp.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orv {

class TServeurSocketFactice;

class TSocketFactice final : public ISocketClient
{
public:
    TSocketFactice(TServeurSocketFactice& AServeur, uint64_t ANumero, const sockaddr_in& AAdresse)
        : FServeur(AServeur), FNumero(ANumero), FAdresse(AAdresse)
    {}

    uint64_t Numero() const override { return FNumero; }
    bool Connecte() const override { return FConnecte; }
    const sockaddr_in& AdresseDistante() const override { return FAdresse; }
    int TailleRecevable() override { return int(Entree.size()); }
    bool NonPrisParLePairAuPlus(int64_t AOctets) override
    {
        return AOctets >= (SortieNonPrise ? int64_t(Sortie.size()) : 0);
    }
    int Recevoir(void* ABuffer, int ATaille) override
    {
        const int n = std::min<int>(ATaille, int(Entree.size()));
        std::memcpy(ABuffer, Entree.constData(), size_t(n));
        Entree.remove(0, n);
        return n;
    }
    int Envoyer(const void* ABuffer, int ATaille) override;
    int EnvoyerSeul(const void* ABuffer, int ATaille, int& AErreur) override;
    int TerminerEnvoi(int AResultat, int ATaille, int AErreur) override;
    void Fermer() override;

    // What the peer sent and the server has not read.
    QByteArray Entree;
    // What the server sent.
    QByteArray Sortie;
    // Bytes the socket still takes before it would block; nothing: no limit.
    std::optional<int> Capacite;
    // The code the next send fails with (0: none).
    int CodeEchec = 0;
    // The peer takes nothing: what the socket took stays in the system's queue (Sortie), as
    // with a peer that never reads.
    bool SortieNonPrise = false;
    int Envois = 0;

private:
    TServeurSocketFactice& FServeur;
    uint64_t FNumero;
    sockaddr_in FAdresse;
    bool FConnecte = true;
};

// The sockets outlive the server that made them, as the test still reads what they got.
using TypeStockSocketsFactices = std::vector<std::unique_ptr<TSocketFactice>>;

class TServeurSocketFactice final : public IServeurSocket
{
public:
    explicit TServeurSocketFactice(TypeStockSocketsFactices& AStock) : Sockets(AStock) {}

    void DefinirEvenements(TypeEvenementsServeurSocket AEvenements) override { Evenements = std::move(AEvenements); }
    void Ouvrir(uint32_t AAdresse, uint16_t APort) override
    {
        if (CodeEchecOuverture != 0)
            throw ESocketError(CodeEchecOuverture, QStringLiteral("bind"));
        AdresseOuverte = AAdresse;
        PortOuvert = APort;
        FActif = true;
    }
    void Fermer() override
    {
        while (!FClients.empty())
            FClients.begin()->second->Fermer();
        FActif = false;
    }
    bool Actif() const override { return FActif; }
    uint16_t Port() const override { return FActif ? PortOuvert : 0; }
    ISocketClient* Client(uint64_t ANumero) override
    {
        const auto trouve = FClients.find(ANumero);
        return trouve == FClients.end() ? nullptr : trouve->second;
    }
    int NombreClients() const override { return int(FClients.size()); }
    void AccepterEnPremier(bool APremier) override { EnPremier = APremier; }

    // A peer connects from that address (stored form); the socket stays with the test.
    TSocketFactice& Connecter(uint32_t AAdresse = 0x0100007F)
    {
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = AAdresse;
        Sockets.push_back(std::make_unique<TSocketFactice>(*this, FProchain++, adresse));
        TSocketFactice& socket = *Sockets.back();
        FClients[socket.Numero()] = &socket;
        if (Evenements.SurAcceptation)
            Evenements.SurAcceptation(socket);
        return socket;
    }
    void Recevoir(TSocketFactice& ASocket, const QByteArray& AOctets)
    {
        ASocket.Entree.append(AOctets);
        if (ASocket.Connecte() && Evenements.SurLecture)
            Evenements.SurLecture(ASocket);
    }
    // The socket takes bytes again: the write event.
    void Liberer(TSocketFactice& ASocket)
    {
        ASocket.Capacite.reset();
        if (ASocket.Connecte() && Evenements.SurEcriture)
            Evenements.SurEcriture(ASocket);
    }
    void Ferme(TSocketFactice& ASocket)
    {
        FClients.erase(ASocket.Numero());
        if (Evenements.SurDeconnexion)
            Evenements.SurDeconnexion(ASocket);
    }

    TypeEvenementsServeurSocket Evenements;
    TypeStockSocketsFactices& Sockets;
    uint32_t AdresseOuverte = 0;
    uint16_t PortOuvert = 0;
    int CodeEchecOuverture = 0;
    bool EnPremier = true;

private:
    std::map<uint64_t, TSocketFactice*> FClients;
    uint64_t FProchain = 1;
    bool FActif = false;
};

inline int TSocketFactice::Envoyer(const void* ABuffer, int ATaille)
{
    int erreur = 0;
    const int n = EnvoyerSeul(ABuffer, ATaille, erreur);
    return TerminerEnvoi(n, ATaille, erreur);
}

// Touches this socket's own fields only, as a send from another thread may.
inline int TSocketFactice::EnvoyerSeul(const void* ABuffer, int ATaille, int& AErreur)
{
    AErreur = 0;
    if (!FConnecte)
        return 0;
    ++Envois;
    if (CodeEchec != 0) {
        AErreur = CodeEchec;
        return -1;
    }
    int n = ATaille;
    if (Capacite) {
        n = std::min(n, *Capacite);
        *Capacite -= n;
        if (n == 0)
            return -1;
    }
    Sortie.append(static_cast<const char*>(ABuffer), n);
    return n;
}

inline int TSocketFactice::TerminerEnvoi(int AResultat, int /*ATaille*/, int AErreur)
{
    if (AResultat >= 0 || AErreur == 0)
        return AResultat;
    int code = AErreur;
    if (FServeur.Evenements.SurErreur)
        FServeur.Evenements.SurErreur(*this, TErrorEvent::eeSend, code);
    Fermer();
    if (code == 10053)
        throw ESocketErrorDeconnexion(code, QStringLiteral("send"));
    if (code != 0)
        throw ESocketError(code, QStringLiteral("send"));
    return -1;
}

inline void TSocketFactice::Fermer()
{
    if (!FConnecte)
        return;
    FConnecte = false;
    FServeur.Ferme(*this);
}

} // namespace orv
