#pragma once
// The connected clients of the TCP server, one record per connection: a root connection owns an
// accepted socket; a child reaches the server through its intermediary's socket and points to
// it by its parent number. This holds what the server's traffic needs of a connection; the
// bookkeeping of intermediaries, logins and notifications adds to it.

#include "network/BufferDynamique.h"
#include "network/OrdresReseau.h"
#include "network/VclCommIp.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <vector>

namespace orv {

// The first three mean logged in.
enum class TypeStatutConnection : uint8_t {
    AutoriseModif = 0,
    AutoriseModifRestreinte = 1,
    AutoriseConsult = 2,
    DemandeModif = 3,
    DemandeModifRestreinte = 4,
    DemandeConsult = 5,
    NonAutorise = 6,
    DemandeInvite = 7,
    DemandeAdmin = 8,
    DemandeAutomatique = 9,
};

inline bool EstLogue(TypeStatutConnection AStatut)
{
    return uint8_t(AStatut) < 3;
}

enum class TypeGenreBaseDemandee : uint8_t {
    GBD_Nul = 0,
    GBD_BasePubliee = 1,
    GBD_BaseAnneePrecedente = 2,
    GBD_BaseArchive = 3,
    GBD_BaseSauvegarde = 4,
};

inline constexpr int SensEmission = 0;
inline constexpr int SensReception = 1;

struct TypeClientIP
{
    sockaddr_in Adresse{};
    TypeGenreProcess GenreClient = TypeGenreProcess::GP_Inconnu;
    // The peer's machine name: its machine identifier for the black list.
    QString Host;
    // The number of the accepted socket; 0 for a child.
    uint64_t SocketClient = 0;
    int32_t IdentConnexion = 0;
    // Its own number for a root, the intermediary's for a child.
    int32_t IdentConnexionParent = 0;
    TypeStatutConnection Statut = TypeStatutConnection::NonAutorise;
    bool TraitementLongEnCours = false;
    TypeGenreBaseDemandee GenreBaseDemandee = TypeGenreBaseDemandee::GBD_Nul;
    // Index SensEmission and SensReception; counted, each released by the record's removal.
    TBufferDynamique* BuffersCommunication[2] = {nullptr, nullptr};
    TypeInfosFluxDonnees InfosFluxDonnees;
    // Read by the inactivity sweep instead of a timer per connection.
    TDateTime DerniereActivite;
    // A disconnection notice was sent: the socket closes once its output has left.
    bool Fermeture = false;
    TDateTime FermetureDemandee;
};

class TXiClientConnecte : public TObject
{
    ORV_CLASSE(TXiClientConnecte, TObject)
public:
    ~TXiClientConnecte() override;

    // Takes the record's buffers over.
    TypeClientIP& Ajouter(const TypeClientIP& AClient);
    TypeClientIP* ParIdent(int32_t AIdent);
    TypeClientIP* ParSocket(uint64_t ASocket);
    // The root connection of a number, following the parent links; nil when a link breaks or
    // the chain is longer than any honest one.
    TypeClientIP* Racine(int32_t AIdent);
    // The numbers of the connection and of every connection below it, deepest first.
    std::vector<int32_t> Descendance(int32_t AIdent) const;
    // Removes the record and releases its buffers.
    void Supprimer(int32_t AIdent);
    int Count() const { return int(FClients.size()); }
    std::vector<int32_t> Idents() const;

private:
    std::map<int32_t, TypeClientIP> FClients;
    std::map<uint64_t, int32_t> FParSocket;
};

} // namespace orv
