#pragma once
// The connected clients of the TCP server, one record per connection: a root connection owns an
// accepted socket; a child reaches the server through its intermediary's socket and points to
// it by its parent number.
//
// A record's number in the table is its connection number: numbers start at 1, grow by one per
// connection and are never given again, so a number a caller kept can never name another
// connection later.

#include "foundation/I_InformationApplication.h"
#include "foundation/MotDePasseChiffre.h"
#include "foundation/Type_NetVersion.h"
#include "network/AuthentificationTcp.h"
#include "network/Autorisation.h"
#include "network/BufferDynamique.h"
#include "network/OrdresReseau.h"
#include "network/Type_ClientIP.h"
#include "network/VclCommIp.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"

#include <QStringList>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace orv {

using TypeListeNumerosClients = std::vector<uint32_t>;

// One connection of the TCP server: its record (what the owner reads and writes back), the two
// byte queues of its socket, its handshake, and what the server's sweep watches. Not copyable:
// the owner gets copies of the record only, and the queues live as long as the last event
// that holds them (Ref), so a handler that removes the connection cannot free them under the
// read or the write that runs it.
class TConnexionTcp final
{
public:
    // A new connection, not authorised, zipped both ways until it authenticates, with fresh
    // queues; the dates are the network clock's now.
    explicit TConnexionTcp(const TypeClientIP& AClient);
    TConnexionTcp(const TConnexionTcp&) = delete;
    TConnexionTcp& operator=(const TConnexionTcp&) = delete;

    TypeClientIP& Client() { return FClient; }
    const TypeClientIP& Client() const { return FClient; }
    TBufferDynamique& Emission() const { return *FEmission; }
    TBufferDynamique& Reception() const { return *FReception; }
    // A reference that keeps a queue alive for the length of an event.
    Ref<TBufferDynamique> GarderEmission() const { return FEmission; }
    Ref<TBufferDynamique> GarderReception() const { return FReception; }
    TAuthentificationConnexion& Authentification() { return FAuthentification; }
    const TAuthentificationConnexion& Authentification() const { return FAuthentification; }
    bool EstAuthentifiee() const { return FClient.EtapeAuthentification == TypeEtapeAuthentification::EA_Authentifie; }
    bool EstChiffree() const;

    // The work it gave the loop while not authenticated: whole frames, and the frames refused.
    uint32_t TramesAvantAuthentification = 0;
    uint32_t RefusAvantAuthentification = 0;
    // The socket's receive buffer is the small one of an unauthenticated connection.
    bool ReceptionLimitee = false;

    // Read by the inactivity sweep instead of a timer per connection.
    TDateTime DerniereActivite;
    // A disconnection notice was sent: the socket closes once its output has left.
    bool Fermeture = false;
    // The wait of its frame being decoded off the loop thread (0: none), and whether its peer
    // closed meanwhile, or while a large frame waited for room: it goes once that frame and
    // those it sent behind it are handled.
    uint64_t SerieDecodage = 0;
    bool PairParti = false;
    TDateTime FermetureDemandee;
    // What the reception queue holds of frames not yet handled against the server's budget of
    // partial frames: the bytes received, never what a head announces (0: nothing waits).
    uint64_t TailleTrameEnCours = 0;
    // Whether that charge also counts against the connection's address, as it does while the
    // connection is not authenticated.
    bool TrameChargeeAdresse = false;
    // When the waiting frame last made progress (it began, a frame ended, or a few KiB came
    // since the mark), and what the queue held then: a byte now and then is no progress.
    TDateTime DerniereProgressionTrame;
    uint64_t MarqueProgressionTrame = 0;
    // A frame was handled since the last mark.
    bool TrameTerminee = false;
    // A whole frame came on the connection at least once.
    bool TrameRecue = false;
    // The furthest step of its handshake it ever reached (0 opened, 1 a whole frame, 2
    // identified, 3 authenticated) and when it reached it: each step counts once, so a step
    // taken again (another identification) is no progress, and none of them is a rank of its
    // own, since before authentication each costs a peer nothing.
    int EtapeAtteinte = 0;
    TDateTime EtapeAtteinteLe;
    // Filed among those that may give way to a newcomer (the server's order of eviction).
    bool ClasseePourEviction = false;
    // Its socket is not read until its pending output has gone down (back-pressure before
    // authentication).
    bool LectureSuspendue = false;
    // Its socket is not read by the loop while the rest of its large frame is received off the
    // loop, or while that frame waits for room: the system holds the peer back meanwhile.
    bool LectureRetenue = false;
    // Logged in, its partial frame found no room in the server's budget: its socket is not read
    // until room comes back (the system holds its peer back), and its silence meanwhile is the
    // budget's, not its peer's.
    bool AttendPlace = false;
    // Its rank among those that waited for room (0: none), kept until the frame it waited for
    // ends; and the room promised to it when read again, until its read takes it.
    uint64_t RangAttentePlace = 0;
    uint64_t PlaceReservee = 0;
    // Whose share of the budget (TPartsDecodages::Cle of its root) its partial frame, and the room
    // promised to it, were counted in: its user may have logged in since.
    uint64_t CleTramesTenues = 0;
    uint64_t ClePlaceReservee = 0;
    // The share whose waiter it was let go on beyond (when that share still names it): its user may
    // have changed since, and that share's turn must come back all the same.
    uint64_t ClePartAuDela = 0;
    bool TrameChargeeUtilisateur = false;
    // Before authentication, the bytes at the front of its reception whose frames drew on the
    // allowances by what they take on the wire while they waited for their turn.
    uint32_t OctetsPreleves = 0;
    // The most its two queues held at once since that memory was last counted as freed: a
    // frame handled, however large, leaves them empty, but the allocator keeps what they held.
    uint64_t OctetsTenusMax = 0;
    // Host requests it may still have answered, and when they were last counted.
    int DemandesHostDisponibles = 0;
    TDateTime RechargeDemandesHost;
    // Since when the connection has not been authenticated: from its opening, or from the
    // moment it lost its authentication.
    TDateTime NonAuthentifieDepuis;

private:
    friend class TXiClientConnecte;

    TypeClientIP FClient;
    // The parent under which the table files the connection; the record's own field may be
    // written through a pointer the table never sees.
    int32_t FParentClasse = 0;
    Ref<TBufferDynamique> FEmission;
    Ref<TBufferDynamique> FReception;
    TAuthentificationConnexion FAuthentification;
};

class TXiClientConnecte : public TObject
{
    ORV_CLASSE(TXiClientConnecte, TObject)
public:
    ~TXiClientConnecte() override;

    // A connection made of that record. Refused (nil) for a number that is not positive or is
    // already held, or a socket another connection holds.
    TConnexionTcp* AjouterConnexion(const TypeClientIP& AClient);
    TypeClientIP* Ajouter(const TypeClientIP& AClient);
    TConnexionTcp* Connexion(int32_t AIdent);
    const TConnexionTcp* Connexion(int32_t AIdent) const;
    TConnexionTcp* ConnexionParSocket(uint64_t ASocket);
    TypeClientIP* ParIdent(int32_t AIdent);
    const TypeClientIP* ParIdent(int32_t AIdent) const;
    TypeClientIP* ParSocket(uint64_t ASocket);
    // The first record (lowest number) with that address, compared as bytes.
    TypeClientIP* ParAdresse(const sockaddr_in& AAdresse);
    TypeClientIP* ParIdentConnexionServeur(int32_t AIdentConnexionServeur);
    TypeClientIP* ParGenreEtServeurDonnees(TypeGenreProcess AGenre, uint32_t AIdentServeurDonnees);
    std::vector<int32_t> DUtilisateur(uint8_t AGenreUtilisateur, uint32_t AIdentUtilisateur) const;
    // The numbers of the records filed below that connection (see Descendance), the connection
    // excluded.
    std::vector<int32_t> Enfants(int32_t AIdent) const;
    // The root connection of a number, following the parent links; nil when a link breaks or
    // the chain is longer than any honest one.
    TypeClientIP* Racine(int32_t AIdent);
    // The numbers of the connection and of every connection below it, deepest first.
    // Computed from the parent each connection was filed under, so that removing one connection
    // reads its own subtree only: a link written into a record afterwards is dropped, never
    // followed; Rattacher moves a connection.
    std::vector<int32_t> Descendance(int32_t AIdent) const;
    // Moves a connection below another parent (itself: a root); false for an unknown number.
    bool Rattacher(int32_t AIdent, int32_t AParent);
    // Removes the connection; its queues go with the last event that holds them.
    void Supprimer(int32_t AIdent);
    int Count() const { return int(FClients.size()); }
    std::vector<int32_t> Idents() const;
    // The numbers above AApres, in order, ANombre at most: a walk over every connection taken a
    // piece at a time, each piece costing what it holds whatever the table's size.
    std::vector<int32_t> IdentsApres(int32_t AApres, size_t ANombre) const;
    // Whether a record satisfies APredicat, which must not change the table; in number order,
    // without copying the numbers as a walk that may remove records must.
    template <class TPredicat>
    bool UnClient(TPredicat&& APredicat) const
    {
        for (const auto& [numero, connexion] : FClients)
            if (APredicat(connexion->Client()))
                return true;
        return false;
    }

    // Every connection with its number, in number order; AAction must neither add nor remove
    // one. A broadcast gathers its receivers so, with no look-up per connection.
    template <class TAction>
    void PourChaqueConnexion(TAction&& AAction)
    {
        for (auto& [numero, connexion] : FClients)
            AAction(numero, *connexion);
    }

private:
    void Classer(int32_t AIdent, TConnexionTcp& AConnexion);
    void Declasser(int32_t AIdent, const TConnexionTcp& AConnexion);
    template <class TAction>
    void ParcourirEnfants(int32_t AIdent, TAction&& AAction) const;

    std::map<int32_t, std::unique_ptr<TConnexionTcp>> FClients;
    std::map<uint64_t, int32_t> FParSocket;
    // (parent, child) for every connection that has a parent other than itself, in child number
    // order under each parent.
    std::set<std::pair<int32_t, int32_t>> FEnfants;
};

} // namespace orv
