#include "network/Tables_CommIP.h"

#include <cstring>

namespace orv {

namespace {
// Intermediaries chain a few levels at most; a longer chain can only be a loop.
constexpr int ProfondeurMaxParents = 16;
} // namespace

TConnexionTcp::TConnexionTcp(const TypeClientIP& AClient)
    : FClient(AClient), FEmission(NouveauBuffer()), FReception(NouveauBuffer())
{
    DerniereActivite = FClient.HeureConnexion;
    NonAuthentifieDepuis = FClient.HeureConnexion;
}

bool TConnexionTcp::EstChiffree() const
{
    return FClient.InfosFluxDonnees.Format[SensEmission].Genre == TypeGenreFormatDonnees::GFD_Cryptees;
}

TXiClientConnecte::~TXiClientConnecte() = default;

TConnexionTcp* TXiClientConnecte::AjouterConnexion(const TypeClientIP& AClient)
{
    if (AClient.IdentConnexion <= 0 || FClients.count(AClient.IdentConnexion) != 0 ||
        (AClient.SocketClient != 0 && FParSocket.count(AClient.SocketClient) != 0))
        return nullptr;
    auto [position, ajoute] = FClients.emplace(AClient.IdentConnexion, std::make_unique<TConnexionTcp>(AClient));
    if (AClient.SocketClient != 0)
        FParSocket[AClient.SocketClient] = AClient.IdentConnexion;
    return position->second.get();
}

TypeClientIP* TXiClientConnecte::Ajouter(const TypeClientIP& AClient)
{
    TConnexionTcp* connexion = AjouterConnexion(AClient);
    return connexion != nullptr ? &connexion->Client() : nullptr;
}

TConnexionTcp* TXiClientConnecte::Connexion(int32_t AIdent)
{
    const auto trouve = FClients.find(AIdent);
    return trouve == FClients.end() ? nullptr : trouve->second.get();
}

const TConnexionTcp* TXiClientConnecte::Connexion(int32_t AIdent) const
{
    const auto trouve = FClients.find(AIdent);
    return trouve == FClients.end() ? nullptr : trouve->second.get();
}

TConnexionTcp* TXiClientConnecte::ConnexionParSocket(uint64_t ASocket)
{
    const auto trouve = FParSocket.find(ASocket);
    return trouve == FParSocket.end() ? nullptr : Connexion(trouve->second);
}

const TypeClientIP* TXiClientConnecte::ParIdent(int32_t AIdent) const
{
    const TConnexionTcp* connexion = Connexion(AIdent);
    return connexion != nullptr ? &connexion->Client() : nullptr;
}

TypeClientIP* TXiClientConnecte::ParAdresse(const sockaddr_in& AAdresse)
{
    for (auto& [numero, connexion] : FClients)
        if (std::memcmp(&connexion->Client().Adresse, &AAdresse, sizeof(sockaddr_in)) == 0)
            return &connexion->Client();
    return nullptr;
}

TypeClientIP* TXiClientConnecte::ParIdentConnexionServeur(int32_t AIdentConnexionServeur)
{
    for (auto& [numero, connexion] : FClients)
        if (connexion->Client().IdentConnexionServeur == AIdentConnexionServeur)
            return &connexion->Client();
    return nullptr;
}

TypeClientIP* TXiClientConnecte::ParGenreEtServeurDonnees(TypeGenreProcess AGenre, uint32_t AIdentServeurDonnees)
{
    for (auto& [numero, connexion] : FClients)
        if (connexion->Client().GenreClient == AGenre &&
            connexion->Client().IdentServeurDonnees == AIdentServeurDonnees)
            return &connexion->Client();
    return nullptr;
}

std::vector<int32_t> TXiClientConnecte::DUtilisateur(uint8_t AGenreUtilisateur, uint32_t AIdentUtilisateur) const
{
    std::vector<int32_t> numeros;
    for (const auto& [numero, connexion] : FClients)
        if (connexion->Client().GenreUtilisateur == AGenreUtilisateur &&
            connexion->Client().IdentUtilisateur == AIdentUtilisateur)
            numeros.push_back(numero);
    return numeros;
}

std::vector<int32_t> TXiClientConnecte::Enfants(int32_t AIdent) const
{
    std::vector<int32_t> numeros;
    for (const auto& [numero, connexion] : FClients)
        if (connexion->Client().IdentConnexionParent == AIdent && numero != AIdent)
            numeros.push_back(numero);
    return numeros;
}

TypeClientIP* TXiClientConnecte::ParIdent(int32_t AIdent)
{
    TConnexionTcp* connexion = Connexion(AIdent);
    return connexion != nullptr ? &connexion->Client() : nullptr;
}

TypeClientIP* TXiClientConnecte::ParSocket(uint64_t ASocket)
{
    const auto trouve = FParSocket.find(ASocket);
    return trouve == FParSocket.end() ? nullptr : ParIdent(trouve->second);
}

TypeClientIP* TXiClientConnecte::Racine(int32_t AIdent)
{
    TypeClientIP* client = ParIdent(AIdent);
    for (int i = 0; client != nullptr && i < ProfondeurMaxParents; ++i) {
        if (client->IdentConnexionParent == client->IdentConnexion)
            return client;
        client = ParIdent(client->IdentConnexionParent);
    }
    return nullptr;
}

std::vector<int32_t> TXiClientConnecte::Descendance(int32_t AIdent) const
{
    std::vector<int32_t> resultat;
    std::vector<std::pair<int32_t, int>> pile{{AIdent, 0}};
    // Iterative, depth-first, children before their parent.
    std::vector<int32_t> ordre;
    while (!pile.empty()) {
        const auto [ident, profondeur] = pile.back();
        pile.pop_back();
        ordre.push_back(ident);
        if (profondeur >= ProfondeurMaxParents)
            continue;
        for (const auto& [numero, connexion] : FClients)
            if (connexion->Client().IdentConnexionParent == ident && numero != ident)
                pile.emplace_back(numero, profondeur + 1);
    }
    resultat.assign(ordre.rbegin(), ordre.rend());
    return resultat;
}

void TXiClientConnecte::Supprimer(int32_t AIdent)
{
    const auto trouve = FClients.find(AIdent);
    if (trouve == FClients.end())
        return;
    if (const uint64_t socket = trouve->second->Client().SocketClient; socket != 0)
        FParSocket.erase(socket);
    FClients.erase(trouve);
}

std::vector<int32_t> TXiClientConnecte::Idents() const
{
    std::vector<int32_t> idents;
    idents.reserve(FClients.size());
    for (const auto& [numero, client] : FClients)
        idents.push_back(numero);
    return idents;
}

} // namespace orv
