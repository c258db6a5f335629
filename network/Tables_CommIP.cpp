/*
 * Connections live in a map by number, which owns them, with two indexes beside it: socket to
 * number, and (parent, child) pairs. AjouterConnexion, Rattacher and Supprimer keep the indexes in
 * step with the map, so look-ups by socket and walks downward need no scan, while searches by
 * address, user or data server read the map in number order. Each connection has its own
 * allocation, so a pointer handed out stays good until that connection is removed, whatever
 * happens to the others.
 */
#include "network/Tables_CommIP.h"

#include "network/ConstantesProtocole.h"

#include <cstring>
#include <limits>

namespace orv {

namespace {
// Intermediaries chain a few levels at most; a longer chain can only be a loop.
constexpr int ProfondeurMaxParents = 16;
} // namespace

TConnexionTcp::TConnexionTcp(const TypeClientIP& AClient)
    : FClient(AClient), FEmission(NouveauBuffer()), FReception(NouveauBuffer())
{
    // All the dates start at the record's connection time, so no delay measured from them begins
    // before the connection did.
    DerniereActivite = FClient.HeureConnexion;
    NonAuthentifieDepuis = FClient.HeureConnexion;
    EtapeAtteinteLe = FClient.HeureConnexion;
    DemandesHostDisponibles = RafaleDemandesHost;
    RechargeDemandesHost = FClient.HeureConnexion;
}

bool TConnexionTcp::EstChiffree() const
{
    return FClient.InfosFluxDonnees.Format[SensEmission].Genre == TypeGenreFormatDonnees::GFD_Cryptees;
}

TXiClientConnecte::~TXiClientConnecte() = default;

TConnexionTcp* TXiClientConnecte::AjouterConnexion(const TypeClientIP& AClient)
{
    // Socket 0 means none of its own: any number of records may carry it, and they are left out of
    // the socket index.
    if (AClient.IdentConnexion <= 0 || FClients.count(AClient.IdentConnexion) != 0 ||
        (AClient.SocketClient != 0 && FParSocket.count(AClient.SocketClient) != 0))
        return nullptr;
    auto [position, ajoute] = FClients.emplace(AClient.IdentConnexion, std::make_unique<TConnexionTcp>(AClient));
    if (AClient.SocketClient != 0)
        FParSocket[AClient.SocketClient] = AClient.IdentConnexion;
    Classer(AClient.IdentConnexion, *position->second);
    return position->second.get();
}

void TXiClientConnecte::Classer(int32_t AIdent, TConnexionTcp& AConnexion)
{
    // The parent is copied at filing time because Declasser needs the exact pair to erase, even if
    // the record's own field has been written since. A root, its own parent, gets no pair, which
    // keeps it from being its own child.
    AConnexion.FParentClasse = AConnexion.Client().IdentConnexionParent;
    if (AConnexion.FParentClasse != AIdent)
        FEnfants.emplace(AConnexion.FParentClasse, AIdent);
}

void TXiClientConnecte::Declasser(int32_t AIdent, const TConnexionTcp& AConnexion)
{
    // For a root there is no such pair, and the erase does nothing.
    FEnfants.erase({AConnexion.FParentClasse, AIdent});
}

template <class TAction>
void TXiClientConnecte::ParcourirEnfants(int32_t AIdent, TAction&& AAction) const
{
    // Pairs sort by parent, then child, so the smallest possible child number lands on the first
    // pair of AIdent: with (4,9), (5,6), (5,8), (7,10), a walk for 5 meets 6 and 8 and stops at 7.
    // AAction must not refile or remove connections, as the iterator stands in the set.
    for (auto it = FEnfants.lower_bound({AIdent, std::numeric_limits<int32_t>::min()});
         it != FEnfants.end() && it->first == AIdent; ++it) {
        const TConnexionTcp* enfant = Connexion(it->second);
        // A pair counts only while the record still names that parent; one whose field was changed
        // without Rattacher is passed over.
        if (enfant != nullptr && enfant->Client().IdentConnexionParent == AIdent)
            AAction(it->second);
    }
}

bool TXiClientConnecte::Rattacher(int32_t AIdent, int32_t AParent)
{
    TConnexionTcp* connexion = Connexion(AIdent);
    if (connexion == nullptr)
        return false;
    // Must come before Classer, which overwrites the filed parent: the other way round, the old
    // pair would stay in the set.
    Declasser(AIdent, *connexion);
    connexion->Client().IdentConnexionParent = AParent;
    Classer(AIdent, *connexion);
    return true;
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
    // The whole structure is compared, its padding bytes included, so the same host and port with
    // different padding do not match.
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
    ParcourirEnfants(AIdent, [&](int32_t ANumero) { numeros.push_back(ANumero); });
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
    // Follows the parent written in each record, not the filed one. With 9 under 4 and 4 its own
    // parent, the second pass returns 4. Sixteen records are looked at, the starting one included,
    // so a root is found up to 15 links above.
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
        // A copy, not a reference: the pop and the pushes below would leave a reference into the
        // vector dangling.
        const auto [ident, profondeur] = pile.back();
        pile.pop_back();
        ordre.push_back(ident);
        // The depth bound ends the walk even when links form a loop: two connections filed under
        // each other give 17 entries, depths 0 to 16, with numbers repeated.
        if (profondeur >= ProfondeurMaxParents)
            continue;
        ParcourirEnfants(ident, [&, prof = profondeur](int32_t ANumero) { pile.emplace_back(ANumero, prof + 1); });
    }
    // The walk puts each parent ahead of its children, and reversing it gives the opposite. With 2
    // and 3 under 1, and 4 under 2, the stack yields 1, 3, 2, 4 and the result is 4, 2, 3, 1.
    resultat.assign(ordre.rbegin(), ordre.rend());
    return resultat;
}

// Removes that one connection only: its children stay in the table, filed under a number that no
// longer answers. To take a whole subtree, a caller gets Descendance first, then removes each
// number.
void TXiClientConnecte::Supprimer(int32_t AIdent)
{
    const auto trouve = FClients.find(AIdent);
    if (trouve == FClients.end())
        return;
    if (const uint64_t socket = trouve->second->Client().SocketClient; socket != 0)
        FParSocket.erase(socket);
    // Both indexes are cleared before the map's erase, because the socket and the filed parent are
    // read from the connection it destroys.
    Declasser(AIdent, *trouve->second);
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

std::vector<int32_t> TXiClientConnecte::IdentsApres(int32_t AApres, size_t ANombre) const
{
    std::vector<int32_t> idents;
    // Starts strictly above AApres, which need not be in the table any more, so a walk resumes
    // from the last number it got even if that one was removed. With 1, 3, 4, 8, asking for 2
    // after 3 gives 4 and 8; asking after 8 gives an empty list, the end.
    for (auto client = FClients.upper_bound(AApres); client != FClients.end() && idents.size() < ANombre; ++client)
        idents.push_back(client->first);
    return idents;
}

} // namespace orv
