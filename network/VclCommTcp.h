#pragma once
// The TCP communication and its server: the listening socket, the socket events (read, write,
// error, disconnection), frames sent to the receivers an exchange names with pending output per
// connection, the handlers of the order-carrying codes, and the coordination of long
// processing between clients.
//
// What a frame may do is decided by the socket it came on: a header's connection number is
// taken only when it names that connection or a connection it carries (0 stands for the
// connection itself); any other frame is dropped and reported. Pending output is capped (1 MiB
// before the connection ciphers, a setting after), and a receiver over its cap is disconnected
// rather than allowed to grow. A disconnection notice never blocks the loop: the connection is
// closed when its output has left, or after a short delay at the latest.
//
// Each connection goes through the handshake's steps (connected, identified, authenticated,
// then logged in), kept by the server alone, and a frame is dispatched only when its order is
// one the step of the connection it names accepts (OrdreAdmis); the handshake's orders are
// taken at every step and refused by their answers. What a peer may hold is bounded: its
// partial frames by a budget shared by all connections, the time it may stay unauthenticated
// or leave a frame unfinished, and the number of connections, of which those without a login
// give way to a new one.

#include "network/AdmissionAvantAuthentification.h"
#include "network/AttenteProcesseur.h"
#include "network/ToursAvantAuthentification.h"
#include "network/AuthentificationTcp.h"
#include "network/BlocReutilise.h"
#include "network/ConstantesProtocole.h"
#include "network/EmissionsHorsBoucle.h"
#include "network/LecturesHorsBoucle.h"
#include "network/PartageDecodages.h"
#include "network/ReserveBlocsTrames.h"
#include "network/ReveilBoucle.h"
#include "network/TravauxHorsBoucle.h"
#include "network/Tables_CommIP.h"
#include "network/Type_CommIp.h"
#include "network/Type_ResultatReponseLogin.h"
#include "network/VclCommIp.h"
#include "platform/net/SocketsTcp.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Ensemble.h"
#include "serialisation/CompteRendu.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orv {

class TPoolTravailleurs;

ORV_RESOURCESTRING(
    VclCommTcp_RS_ServeurActiverDebut_XSS,
    u"TCommunicationTcpServeur(%x).ActiverCommunication (port serveur = \"%s\", adresse serveur = \"%s\") --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ServeurActiverFin_X, u"TCommunicationTcpServeur(%x).ActiverCommunication () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_ActiverDebut_XSS,
                   u"TCommunicationTcp(%x).ActiverCommunication (port local = \"%s\", adresse locale = \"%s\") --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ActiverFin_X, u"TCommunicationTcp(%x).ActiverCommunication () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_ServeurDesactiverDebut_X,
                   u"TCommunicationTcpServeur(%x).DesactiverCommunication () --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ServeurDesactiverFin_X,
                   u"TCommunicationTcpServeur(%x).DesactiverCommunication () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_DesactiverDebut_XD, u"TCommunicationTcp(%x).DesactiverCommunication (mode = %d) --->")
ORV_RESOURCESTRING(VclCommTcp_RS_DesactiverFin_X, u"TCommunicationTcp(%x).DesactiverCommunication () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_ConnexionAcceptee_DDDDD, u"Connexion tcp acceptée (cnx #%d, adresse:%d.%d.%d.%d)")
ORV_RESOURCESTRING(VclCommTcp_RS_ReponseForcee, u" Réponse forcée sur requete non autorisée")
ORV_RESOURCESTRING(VclCommTcp_RS_ExceptionCommunication_SS, u"Exception %s : %s")
ORV_RESOURCESTRING(VclCommTcp_RS_EmetteurUsurpe_DD, u"Trame au nom de la connexion %d reçue sur la connexion %d")
ORV_RESOURCESTRING(VclCommTcp_RS_TraitementLongNonLogue_D,
                   u"Traitement long demandé par la connexion %d, qui n'est pas connectée à une base")
ORV_RESOURCESTRING(VclCommTcp_RS_ConnexionDebut, u"TCommunicationTcpServeur.ConnexionSocket () --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ConnexionFin, u"TCommunicationTcpServeur.ConnexionSocket () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_DemandeIdentConnexionDebut,
                   u"TCommunicationTcpServeur.TraiterDemandeIdentConnexion () --->")
ORV_RESOURCESTRING(VclCommTcp_RS_DemandeIdentConnexionFin,
                   u"TCommunicationTcpServeur.TraiterDemandeIdentConnexion () <---")
ORV_RESOURCESTRING(VclCommTcp_RS_ClientIntermediaire_DDDDD,
                   u"Client #%d connecté à travers un intermédiaire (adresse:%d.%d.%d.%d)")
ORV_RESOURCESTRING(VclCommTcp_RS_DeconnexionSocketDebut, u"TCommunicationTcpServeur.DeconnexionSocket() --->")
ORV_RESOURCESTRING(VclCommTcp_RS_DeconnexionSocketFin, u"TCommunicationTcpServeur.DeconnexionSocket() <---")
ORV_RESOURCESTRING(VclCommTcp_RS_ClientNumeroDeconnecteDebut, u"TCommunicationTcpServeur.ClientNumeroDeconnecte() --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ClientNumeroDeconnecteFin, u"TCommunicationTcpServeur.ClientNumeroDeconnecte() <---")
ORV_RESOURCESTRING(VclCommTcp_RS_SuppressionClient_D, u"Suppression du client #%d --->")
ORV_RESOURCESTRING(VclCommTcp_RS_ClientInactif_D, u"Le client #%d n'est pas actif. On le déconnecte.")
ORV_RESOURCESTRING(VclCommTcp_RS_OrdreRefuseDansEtat_SDD,
                   u"Ordre %s refusé sur la connexion %d à l'étape %d de sa connexion")
ORV_RESOURCESTRING(VclCommTcp_RS_EnfantRefuse_D,
                   u"Demande de connexion à travers un intermédiaire refusée pour la connexion %d")
ORV_RESOURCESTRING(VclCommTcp_RS_HostDejaDeclare_D,
                   u"Description d'hôte de la connexion %d ignorée après son identification")
ORV_RESOURCESTRING(VclCommTcp_RS_AuthentificationHorsSequence_D,
                   u"Authentification sans challenge en attente sur la connexion %d")
ORV_RESOURCESTRING(VclCommTcp_RS_BudgetTramesDepasse_DDD,
                   u"Trame de %d octets refusée sur la connexion %d : les trames en cours dépasseraient %d octets")
ORV_RESOURCESTRING(
    VclCommTcp_RS_AttentePlaceTrames_DDD,
    u"Trame de %d octets en attente sur la connexion %d : les trames en cours tiennent les %d octets du budget")
ORV_RESOURCESTRING(VclCommTcp_RS_ReprisePlaceTrames_D,
                   u"La connexion %d reprend la lecture de sa trame : de la place est revenue")
ORV_RESOURCESTRING(VclCommTcp_RS_AuDelaPartTrames_DD,
                   u"Trame de %d octets poursuivie au-delà de la part de son utilisateur sur la connexion %d : seules ses attentes la tiennent")
ORV_RESOURCESTRING(VclCommTcp_RS_AuDelaBudgetTrames_DD,
                   u"Trame de %d octets poursuivie au-delà du budget sur la connexion %d : seules les attentes le tiennent")
ORV_RESOURCESTRING(VclCommTcp_RS_SansIdentification_D, u"La connexion %d ne s'est pas identifiée à temps. On la ferme.")
ORV_RESOURCESTRING(VclCommTcp_RS_TrameBloquee_D, u"La trame en cours de la connexion %d n'avance plus. On la ferme.")
ORV_RESOURCESTRING(VclCommTcp_RS_PlaceLiberee_DD, u"Connexion %d fermée pour faire place à la connexion %d")
ORV_RESOURCESTRING(VclCommTcp_RS_PlusDePlace_D, u"Plus de place pour la connexion %d : on la ferme.")
ORV_RESOURCESTRING(VclCommTcp_RS_LectureSuspendue_D,
                   u"La connexion %d ne lit pas ses réponses : on ne la lit plus jusqu'à ce qu'elle les ait prises")
ORV_RESOURCESTRING(VclCommTcp_RS_ConnexionReinitialisee_D, u"Connexion réinitialisée par le client (%d)")
ORV_RESOURCESTRING(VclCommTcp_RS_DemandeHostIgnoree_D, u"Demande d'hôte de la connexion %d ignorée : trop fréquente")
ORV_RESOURCESTRING(VclCommTcp_RS_TropDeTravailAvantAuthentification_D,
                   u"La connexion %d envoie plus qu'une connexion non authentifiée ne peut : on la ferme")

// The names the black list knows the server's events by.
inline constexpr char16_t EvenementConnexion[] = u"Connexion";
inline constexpr char16_t RaisonConnexionClient[] = u"Connexion Client";
inline constexpr char16_t RaisonConnexionClientRefusee[] = u"Connexion Client (?)";
inline constexpr char16_t EvenementIdentificationMachine[] = u"IdentificationMachine";
inline constexpr char16_t RaisonIdentificationMachine[] = u"Identification machine";

// Long-processing state: Active (1 byte), InfosDemandeur (u16 length, 200 UTF-16 units).
struct TypeEtatTraitementLong
{
    static constexpr int Taille = 403;

    bool Active = false;
    TypeChaineCourte200 InfosDemandeur;

    void Ecrire(uint8_t* AOctets) const;
    // False when the name's length field is out of range.
    static bool Lire(const uint8_t* AOctets, TypeEtatTraitementLong& AEtat);
};

class TCommunicationTcp : public TCommunicationIp
{
    ORV_CLASSE(TCommunicationTcp, TCommunicationIp)
public:
    using TSurConnexionDeconnexion =
        std::function<void(TObject* ASender, int32_t AIdentConnexion, int32_t AIdentConnexionServeur)>;
    using TSurCommunicationPreteTcp = std::function<void(int32_t AIdentLocal, int32_t AIdentDirect,
                                                         int32_t AIdentServeurDonnees, int32_t AIdentServeurLicences)>;
    using TSurDeconnexionApplicatif = std::function<void(TObject* ASender, int32_t AIdentConnexion,
                                                         TypeModeDeconnexionApplicatif ACause, TDateTime AParam)>;
    using TSurChangementTraitementLong =
        std::function<void(TObject* ASender, bool AEnCours, TypeGenreProcess AGenreProc, int32_t AIdentConnexion)>;
    using TSocketErrorEvent =
        std::function<void(TObject* ASender, ISocketClient& ASocket, TErrorEvent AErreur, int& ACode)>;

    explicit TCommunicationTcp(TClassBlackListageClientServeur* ABlackList);
    ~TCommunicationTcp() override;

    bool KeepAlive() const { return FKeepAlive; }
    void SetKeepAlive(bool A) { FKeepAlive = A; }
    bool TraitementLongEnCours() const { return FTraitementLongEnCours; }
    int CodeErreur() const { return FCodeErreur; }
    TErrorEvent ErreurEvenement() const { return FErreurEvenement; }
    const QString& IpServeur() const { return FIpServeur; }
    void SetIpServeur(const QString& A) { FIpServeur = A; }

    TSurConnexionDeconnexion SurConnexion;
    TSurConnexionDeconnexion SurDeconnexion;
    TSurCommunicationPreteTcp SurCommunicationPrete;
    TSurDeconnexionApplicatif OnDeconnexionApplicatif;
    TSurChangementTraitementLong OnChangementTraitementLongEnCours;
    TSocketErrorEvent SurErreurSocket;

    bool SetTraitementLongEnCours(bool AValeur, TypeGenreProcess AGenre, int32_t AIdentConnexion);
    void RepondreDemandeTraitementLong(const TypeInfosEchange& AInfosEchange, bool ARetour);
    void EnvoyerOrdreNul(int32_t AIdentConnexion);

    // The socket layer the next activation opens; the real sockets when none is given.
    std::function<std::unique_ptr<IServeurSocket>()> FabriqueSocket;

protected:
    virtual bool AutoriserTraitementLongClient(bool AValeur, int32_t AIdentConnexion) = 0;
    virtual bool ChangerTraitementLongServeur(bool AValeur) = 0;
    virtual void SignalerChangementTraitementLong(bool AValeur, TypeGenreProcess AGenre, int32_t AIdentConnexion);
    virtual void DiffuserTraitementLong(const TypeInfosEchange& /*AInfosEchange*/, bool /*AValeur*/,
                                        TypeGenreProcess /*AGenre*/)
    {}
    virtual TypeInfosEchange DuClientOuATousLesClientsLogues(int32_t AIdentClient) const = 0;
    virtual TypeInfosEchange DuClientOuAuClient(int32_t AIdentClient) const = 0;
    virtual void CreerSocket();
    virtual void LibererSocket();

    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif AMode) override;
    bool TraiterDeconnexion(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                            uint32_t ATaille) override;

    std::unique_ptr<IServeurSocket> FSocket;
    bool FSocketValide = false;
    QString FIpServeur;
    bool FTraitementLongEnCours = false;
    int FCodeErreur = 0;
    TErrorEvent FErreurEvenement = TErrorEvent::eeGeneral;
    // The keep-alive tick does nothing: only the flag is kept.
    bool FKeepAlive = false;
};

using TypeStatutsConnexion = TSet<TypeStatutConnection>;

class TCommunicationTcpServeur : public TCommunicationTcp
{
    ORV_CLASSE(TCommunicationTcpServeur, TCommunicationTcp)
public:
    using TSurChangementsClientsConnectes =
        std::function<void(uint32_t AIdentServeurDonnees, TypeGenreChangementClientsConnectes AChangement,
                           const TypeTableauInfosConnexions& AInfosConnexions)>;
    using TSurTraitementOrdreReseauAutorise =
        std::function<bool(int32_t AIdentConnexion, const QString& ANomOrdre, int32_t AAutorisationsSpeciales,
                           int32_t AIdentifiantInterlocuteur)>;
    // The order bytes of the answer that carries an exception back (the order layer writes it
    // in answer mode) and the class name it goes under; False when none can be made.
    using TFabriqueReponseException =
        std::function<bool(const QString& AMessage, TypeChaineCourte128& ANomOrdre, QByteArray& AReponse)>;
    // Whether an order's bytes say that the sender awaits an answer; False when it does not,
    // True when it does or the bytes cannot be read.
    using TLectureReponseAttendue = std::function<bool(const uint8_t* AOrdre, uint32_t ATaille)>;

    explicit TCommunicationTcpServeur(TClassBlackListageClientServeur* ABlackList);
    ~TCommunicationTcpServeur() override;

    // Nil while inactive.
    TXiClientConnecte* TableClientConnecte() const { return FTableClientConnecte.get(); }
    bool DeconnecterClientsMorts() const { return FDeconnecterClientsMorts; }
    void SetDeconnecterClientsMorts(bool A) { FDeconnecterClientsMorts = A; }
    // The port listened on (the system's choice when the port text was "0").
    uint16_t GetPortNum() const;
    // Pending output a ciphered connection may have before it is disconnected.
    uint32_t TailleMaxSortie() const { return FTailleMaxSortie; }
    void SetTailleMaxSortie(uint32_t A) { FTailleMaxSortie = A; }
    // What the partial frames of all the connections together may hold, counted in bytes
    // received. Before authentication a frame that would go over ends its own connection
    // (CauseBudgetDepasse) and no other; once logged in, a connection reads no more than the room
    // left and then waits for more with its socket unread (AttendrePlace), read again in the order
    // the waiters came, and a frame large enough to be received off the loop
    // (SeuilLectureHorsBoucle) waits for room there. Each connection may hold at most its share
    // (past it, it is cut), the connections of one address
    // that are not authenticated theirs together, and all those not authenticated a quarter of the
    // budget together (PartsBudgetTramesParAvantAuthentification), an address's first handshake
    // frame aside, and half of it whatever they hold.
    uint64_t BudgetTramesPartielles() const { return FBudgetTramesPartielles; }
    void SetBudgetTramesPartielles(uint64_t A)
    {
        FBudgetTramesPartielles = A;
        FBudgetLectures = A;
        ServirAttentePlace();
    }
    uint64_t PartTramesConnexion() const { return FPartTramesConnexion; }
    void SetPartTramesConnexion(uint64_t A) { FPartTramesConnexion = A; }
    // What the partial frames of one user's connections together may hold (its workers' key,
    // TPartsDecodages::Cle: before a login, its address's); 0, the default, for a part of the
    // budget (PartsBudgetTramesUtilisateur), never under PartTramesUtilisateurMin. A connection
    // whose user holds its share waits for room as any other, never cut, and takes no room of the
    // other users'; its own user's frames ending give it some.
    uint64_t PartTramesUtilisateur() const
    {
        return FPartTramesUtilisateur != 0
                   ? FPartTramesUtilisateur
                   : std::max(FBudgetTramesPartielles / PartsBudgetTramesUtilisateur, PartTramesUtilisateurMin);
    }
    void SetPartTramesUtilisateur(uint64_t A)
    {
        FPartTramesUtilisateur = A;
        ServirAttentePlace();
    }
    // What the partial frames of connection AIdentConnexion's user hold together.
    uint64_t TramesPartiellesUtilisateur(int32_t AIdentConnexion);
    uint64_t PartTramesAdresseAvantAuthentification() const { return FPartTramesAdresse; }
    void SetPartTramesAdresseAvantAuthentification(uint64_t A) { FPartTramesAdresse = A; }
    uint64_t TotalTramesPartielles() const { return FTotalTramesPartielles; }
    // The logged-in connections in line for room in the budget, those read again included until
    // the frame they waited for ends.
    size_t ConnexionsEnAttenteDePlace() const { return FAttentePlace.size(); }
    // What the unauthenticated connections hold together.
    uint64_t TotalTramesPartiellesAvantAuthentification() const { return FTotalTramesAvantAuthentification; }
    // What the unauthenticated connections of an address (network order) hold together.
    uint64_t TramesPartiellesAdresse(uint32_t AAdresse) const;
    // How long a connection may stay unauthenticated, and a partial frame without progress
    // (SeuilProgressionTrame bytes or its end), before the sweep closes the connection (0: no
    // limit).
    int DelaiIdentificationMs() const { return FDelaiIdentificationMs; }
    void SetDelaiIdentificationMs(int A) { FDelaiIdentificationMs = A; }
    int DelaiProgressionTrameMs() const { return FDelaiProgressionTrameMs; }
    void SetDelaiProgressionTrameMs(int A) { FDelaiProgressionTrameMs = A; }
    // The descriptors the connections may hold at most, their sockets and the senders'
    // duplicates together: past it, idle duplicates are given back first, then a new connection
    // takes the place of one that has not authenticated (the one whose handshake last took a
    // new step longest ago), or is closed when every one has; no duplicate is made that
    // would go past it. By default the process's descriptor limit less a reserve for the rest of
    // the program, so that a connection can always be accepted and answered.
    int NombreMaxConnexions() const { return FNombreMaxConnexions; }
    void SetNombreMaxConnexions(int A) { FNombreMaxConnexions = A; }
    // The descriptors held now for the connections: their sockets, the duplicates and the
    // closes the senders have not made yet.
    int DescripteursConnexions() const;
    // What a connection may cost the loop before it authenticates: past TramesMax whole frames,
    // or RefusMax frames refused (a call, an order of a later step; a host request past its
    // allowance at once), it is closed rather than read on; the unauthenticated connections of
    // one address share an allowance of frames (a burst, refilled each second), past which the
    // connection whose frame would go over is closed. 0 removes a bound.
    uint32_t TramesMaxAvantAuthentification() const { return FTramesMaxAvantAuthentification; }
    void SetTramesMaxAvantAuthentification(uint32_t A) { FTramesMaxAvantAuthentification = A; }
    uint32_t RefusMaxAvantAuthentification() const { return FRefusMaxAvantAuthentification; }
    void SetRefusMaxAvantAuthentification(uint32_t A) { FRefusMaxAvantAuthentification = A; }
    void SetTramesAdresseAvantAuthentification(uint32_t ARafale, uint32_t AParSeconde)
    {
        FAdmission.SetTramesAdresse(ARafale, AParSeconde);
    }
    // Every frame of an unauthenticated connection also draws on one allowance shared by all (a
    // burst, refilled each second); once it is spent, an address goes on within its share of the
    // loop (SetPartBoucleAdresseAvantAuthentification), and the connection of an address past it
    // whose frame would go over is closed: a crowd that spends the loop's allowance does not shut
    // out a quiet address's logins (network/AdmissionAvantAuthentification.h). A burst of 0
    // removes it.
    void SetTramesBoucleAvantAuthentification(uint32_t ARafale, uint32_t AParSeconde)
    {
        FAdmission.SetTramesBoucle(ARafale, AParSeconde);
    }
    void SetPartBoucleAdresseAvantAuthentification(uint32_t ARafale) { FAdmission.SetPartBoucleAdresse(ARafale); }
    // The loop's own counts: whole frames read and handled, and connections closed for what they
    // sent before authenticating.
    uint64_t TramesTraitees() const { return FTramesTraitees; }
    uint64_t FermeturesAvantAuthentification() const { return FFermeturesAvantAuthentification; }
    // The working blocks the frame layers keep from one frame to the next, in bytes (their
    // capacity, the connections' ciphers' included).
    uint64_t OctetsTravailGardes() const;
    // Gives the allocator's free memory back to the system; the sweep calls it once the
    // connections gone have released SeuilMemoireARendre bytes of buffers (by default an ask to
    // TRestitutionMemoire, whose thread trims; a test's counter otherwise).
    std::function<void()> RendreMemoire;

    TSurTraitementOrdreReseauAutorise SurTraitementOrdreReseauAutorise;
    TSurChangementsClientsConnectes SurChangementsClientsConnectes;
    TFabriqueReponseException FabriqueReponseException;
    TLectureReponseAttendue LectureReponseAttendue;
    // Narrows the receivers of the broadcasts sent while it is set: a connection the exchange
    // kind keeps gets the frame only when this answers True too. A send goes out at once, so
    // the owner sets it around one send and clears it after; nil keeps them all.
    using TFiltreDiffusion = std::function<bool(const TypeClientIP& AClient)>;
    TFiltreDiffusion FiltreDiffusion;

    TypeInfosEchange ATousLesClientsConnectes() const { return {0, TypeGenreEchange::GE_TousConnectes}; }
    TypeInfosEchange AToutLeMondeConnecte() const override { return {0, TypeGenreEchange::GE_TousConnectes}; }
    TypeInfosEchange ATousLesClientsLogues() const { return {0, TypeGenreEchange::GE_TousLogues}; }
    TypeInfosEchange ATousLesClientsConnectesSauf(int32_t AIdent) const
    {
        return {AIdent, TypeGenreEchange::GE_TousConnectesSauf};
    }
    TypeInfosEchange ATousLesClientsLoguesSauf(int32_t AIdent) const
    {
        return {AIdent, TypeGenreEchange::GE_TousLoguesSauf};
    }
    TypeInfosEchange AuClient(int32_t AIdent) const { return {AIdent, TypeGenreEchange::GE_Unique}; }
    TypeInfosEchange AuClientOuATousLesClientsLogues(int32_t AIdent) const
    {
        return AIdent != 0 ? AuClient(AIdent) : ATousLesClientsLogues();
    }
    TypeInfosEchange DuClientOuATousLesClientsLogues(int32_t /*AIdent*/) const override
    {
        return ATousLesClientsLogues();
    }
    TypeInfosEchange DuClientOuATousLesClientsConnectes(int32_t /*AIdent*/) const { return ATousLesClientsConnectes(); }
    TypeInfosEchange DuClientOuATousLesClientsLoguesAvecBasePublieeDemandee(int32_t /*AIdent*/) const
    {
        return {0, TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee};
    }
    TypeInfosEchange DuClientOuAuClient(int32_t AIdent) const override { return AuClient(AIdent); }

    // Look-ups: the record number (the connection number) and a copy of the record; False while
    // the server is inactive.
    bool TrouverClientConnecteDIdent(int32_t AIdent, uint32_t& ANumero, TypeClientIP& AClientConnecte) const;
    bool TrouverClientConnecteDAdresse(const sockaddr_in& AAdresse, uint32_t& ANumero,
                                       TypeClientIP& AClientConnecte) const;
    bool TrouverClientConnecteDeSocket(uint64_t ASocket, uint32_t& ANumero, TypeClientIP& AClientConnecte) const;
    bool TrouverClientConnecteDeGenreProcessEtServeurDonnees(TypeGenreProcess AGenreProcess,
                                                             uint32_t AIdentServeurDonnees, uint32_t& ANumero,
                                                             TypeClientIP& AClientConnecte) const;
    bool TrouverClientConnecteAuRelais(int32_t AIdentConnexionServeur, uint32_t& ANumeroClientConnecte,
                                       TypeClientIP& AClientConnecte) const;
    bool TrouverClientConnecteDUtilisateur(uint8_t AGenreUtilisateur, uint32_t AIdentUtilisateur,
                                           TypeStatutsConnexion AStatuts) const;
    // The root at the end of the parent links; False when a link leads nowhere.
    bool TrouverParentClientConnecte(int32_t AIdent, uint32_t& ANumeroClientConnecte,
                                     TypeClientIP& AClientConnecte) const;
    // Writes the owner's values and notifies the change. What the handshake established (its
    // step, the challenge, the socket and buffers) stays as the server has it, and a logged-in
    // status is written only on a connection that authenticated.
    void ModifierClientConnecteAvecNotifications(uint32_t ANumeroClientConnecte, const TypeClientIP& AClientConnecte,
                                                 bool ASignalerModeExclusifServeur);
    void GestionGenreBaseDemandee(int32_t AIdentConnexion, TypeGenreBaseDemandee AGenre, const QString& ANomBase);
    void SignalerReconnexion(uint32_t AIdentConnexion);
    void EnvoyerIdentConnexion(int32_t AIdentConnexion, int32_t AIdentLocal, int32_t AIdentFinal,
                               int32_t AIdentSrvDonnees, int32_t AIdentSrvLicences);
    void DeconnecterClientNumero(uint32_t ANumeroClientConnecte, TypeModeDeconnexionApplicatif ASignal,
                                 TDateTime AParam);
    // Removes a connection and its children, children first, and notifies them as one list.
    void ClientNumeroDeconnecte(uint32_t ANumeroClientConnecte);
    void NotifierChangementClientsConnectes(uint32_t AIdentServeurDonnees,
                                            TypeGenreChangementClientsConnectes AChangement,
                                            const TypeInfosConnexion& AInfosConnexion);
    void NotifierChangementsClientsConnectes(uint32_t AIdentServeurDonnees,
                                             TypeGenreChangementClientsConnectes AChangement,
                                             const TypeTableauInfosConnexions& AInfosConnexions);
    bool AutoriserCreationClientConnecte(const sockaddr_in& AAdresseClient);

    // The handshake's answers; nothing is sent to a number without a connection.
    // A LoginOk identification leaves a challenge waiting for one answer; any identification
    // starts the connection's handshake again (not authorised, not authenticated).
    void RepondreIdentification(int32_t AIdentConnexion, uint8_t AGenreUtilisateur, uint32_t AIdUtilisateur,
                                uint32_t AIdEtendu, TypeResultatReponseLogin AResultat, bool AEnvoyerLogin,
                                const TypeLoginChiffre& ALogin, const TypeMotDePasseChiffre& AMotDePasse,
                                const TypeLoginChiffre& ALoginEtendu, const TypeMotDePasseChiffre& AMotDePasseEtendu);
    void RepondreIdentification(int32_t AIdentConnexion, bool AEnvoyerLogin, const void* AParametre, uint32_t ATaille);
    // Checks the 48 clear bytes of an authentication block against the waiting challenge, which
    // it takes whatever the outcome; on success AReponse is the peer's own challenge dispersed
    // with the connection's mask. A block that does not decipher is a failure, and a failure
    // counts against the connection (NbEchecsConnexionConsecutifs, NbEchecsConnexionTotal); a
    // block with no challenge waiting is out of sequence and counts for nothing.
    TypeVerificationAuthentification VerifierAuthentification(int32_t AIdentConnexion, const void* ABloc,
                                                              uint32_t ATaille, TypeReponseChallenge& AReponse);
    // LoginOk is sent only after a successful check on the connection (anything else becomes
    // MotDePasseIncorrect); it switches both directions to ciphered with the session key. The
    // clear key goes only to a child whose intermediary is ciphered.
    void RepondreAuthentification(int32_t AIdentConnexion, TypeResultatReponseLogin AResultat,
                                  const TypeReponseChallenge& AReponseChallenge, TypeChaineCourte60& ACleSession,
                                  bool ACleEnClair);
    void RepondreAuthentification(int32_t AIdentConnexion, const void* AParametre, uint32_t ATaille, bool ACleEnClair);
    // A connection that has not authenticated is answered NonAutorise.
    void RepondreLogin(int32_t AIdentConnexion, const TypeReponseLogin& AReponseLogin);

    // An answer given after its order's handler has returned (the handler hands the work off
    // the loop thread): from then on the frames that came after the order on the same socket,
    // its children's included, wait in the reception queue, so that none is handled before the
    // answer. The handler of a frame of AIdentConnexion calls it; the token names the wait.
    struct TypeReponseDifferee
    {
        int32_t IdentConnexion = 0;
        int32_t IdentRacine = 0;
        uint64_t Serie = 0;
    };
    TypeReponseDifferee DifererReponse(int32_t AIdentConnexion);
    // Whether the connection the wait is for is still there, not closing, and waiting for it.
    bool ReponseDiffereeAttendue(const TypeReponseDifferee& AReponse) const;
    // Gives the answer: AReponse runs when the connection still waits for it (never for a
    // connection closed or told to go meanwhile, whose answer is dropped), then the frames that
    // waited are handled. What AReponse raises is handled as a frame's handler's exception is,
    // and a change it makes is answered once on the disk, as a frame's handler's is.
    void DonnerReponseDifferee(const TypeReponseDifferee& AReponse, const std::function<void()>& ARepondre);
    size_t NombreReponsesDifferees() const { return FReponsesDifferees.size(); }

    // A large order's reading made by the worker that decoded its frame (set before the server
    // runs, called on the workers): its dispatch on the loop thread takes it (PrendrePreparation)
    // instead of reading the order there.
    TypePreparationOrdre PreparationOrdre;
    // The preparation of the order being dispatched for AIdentConnexion, once: nil for any
    // other, and once taken.
    std::shared_ptr<TPreparationOrdre> PrendrePreparation(int32_t AIdentConnexion)
    {
        return AIdentConnexion == FIdentPreparation ? std::exchange(FPreparation, nullptr) : nullptr;
    }
    // Lets go of AObjet on a decoding's worker when there is one (on the calling thread
    // otherwise): what a large order's handling leaves costs the loop milliseconds to free. In
    // APart, the workers' part of whoever left it, when known (the common part otherwise).
    void RendreHorsBoucle(std::shared_ptr<void> AObjet, const std::shared_ptr<TPartTravaux>& APart = nullptr);
    // A frame's block that nobody else holds: its pages go back to the system a slice at a time
    // before it is freed (TranchesLiberation).
    void RendreHorsBoucle(std::shared_ptr<QByteArray> ABloc, const std::shared_ptr<TPartTravaux>& APart = nullptr);
    void RendreHorsBoucle(std::shared_ptr<TBlocTrame> ABloc, const std::shared_ptr<TPartTravaux>& APart = nullptr);
    // An object that holds large blocks nobody else reads (APages), or a large order's
    // preparation (its PagesARendre, when nobody else holds it): the same, block after block.
    void RendreHorsBoucle(std::shared_ptr<void> AObjet, std::vector<TPagesARendre> APages,
                          const std::shared_ptr<TPartTravaux>& APart);
    void RendreHorsBoucle(std::shared_ptr<TPreparationOrdre> APreparation,
                          const std::shared_ptr<TPartTravaux>& APart = nullptr);
    // The bound of those slices (a test sets 0: each gives back one piece).
    std::chrono::nanoseconds DureeTranchesLiberation = TTravauxHorsBoucle::DureeTranche;
    // Told what each pass that sends the frames held until their changes were on the disk cost
    // the loop in sending those of the commits TicketSuivi names (a call's turns count their own
    // in their pause, not another connection's), and the last ticket done when it began.
    std::function<bool(uint64_t)> TicketSuivi;
    std::function<void(std::chrono::nanoseconds, uint64_t)> CompterLiberationTrames;
    // The last ticket whose frames held are all sent: done, and no frame still waits on it or
    // on an earlier one (a ticket done has its frames sent in a later pass of the loop).
    uint64_t TicketsLiberes() const;
    // Measures (the benchmarks): what each piece of the decoding workers' work waited for a
    // worker and ran (TTravauxHorsBoucle::Observer); a part's Cle says whose it is.
    void ObserverDecodages(TTravauxHorsBoucle::TObservateur AObservateur);
    // The workers' part of connection AIdentConnexion's work (its user's once logged in), nil
    // when it is gone: what its calls leave to free goes there too.
    std::shared_ptr<TPartTravaux> PartTravaux(int32_t AIdentConnexion);
    // ATravail on a decoding's worker, then ASuite on the loop thread. A handler that answers
    // once it is done holds its connection's frames meanwhile (DifererReponse). Work that holds
    // AOctets of the peer's choosing until its sequel has run counts as a frame being decoded.
    void TravaillerHorsBoucle(uint64_t AOctets, TTravauxHorsBoucle::TTravail ATravail,
                              TTravauxHorsBoucle::TSuite ASuite, std::shared_ptr<TPartTravaux> APart = nullptr);
    // The same for the work an answer held by AAttente waits for: a peer that leaves meanwhile
    // keeps its connection until the sequel has run, as it does while a frame of its is decoded,
    // so that what it sent before it went is handled.
    void TravaillerPourReponse(const TypeReponseDifferee& AAttente, uint64_t AOctets,
                               TTravauxHorsBoucle::TTravail ATravail, TTravauxHorsBoucle::TSuite ASuite);
    // The same without any work, for an answer whose sequel the loop runs itself later (a
    // call's next turn, after a pause): TenirPourReponse keeps the connection of a peer that
    // leaves until ASuite, given to ReprendrePourReponse, has run.
    void TenirPourReponse(const TypeReponseDifferee& AAttente);
    void ReprendrePourReponse(const TypeReponseDifferee& AAttente, const std::function<void()>& ASuite);
    // The same for long work, one slice a turn of its part (TTravauxHorsBoucle::SoumettreParTranches).
    void TravaillerParTranches(uint64_t AOctets, TTravauxHorsBoucle::TTranche ATranche,
                               TTravauxHorsBoucle::TSuite ASuite, std::shared_ptr<TPartTravaux> APart = nullptr);
    void TravaillerParTranchesPourReponse(const TypeReponseDifferee& AAttente, uint64_t AOctets,
                                          TTravauxHorsBoucle::TTranche ATranche, TTravauxHorsBoucle::TSuite ASuite);
    // Long work whose sequel only lets go on the loop what the work no longer reads (a large
    // call's reading once its values are freed): its end does not wake the loop, and the sequel
    // runs with the next ones the loop is woken for (TTravauxHorsBoucle::SoumettreParTranchesSansReveil).
    void TravaillerParTranchesSansReveil(TTravauxHorsBoucle::TTranche ATranche, TTravauxHorsBoucle::TSuite ASuite,
                                         const std::shared_ptr<TPartTravaux>& APart);
    // From this payload on, a logged-in connection's frame whose bytes have not all come has the
    // rest received off the loop thread (TLecturesHorsBoucle), into a block kept from one frame
    // to the next (TReserveBlocsTrames), while its socket is not read by the loop; it takes its
    // room in the budget as its bytes come, and when there is none it waits for it the same way,
    // its sender held back by the system rather than cut. 0: every frame is received on the loop.
    uint64_t SeuilLectureHorsBoucle() const { return FSeuilLectureHorsBoucle; }
    void SetSeuilLectureHorsBoucle(uint64_t A) { FSeuilLectureHorsBoucle = A; }
    // The bytes received off the loop thread, the blocks they were received and inflated into
    // (a frame's data is given back once its order is handled), and the reads of large frames
    // waiting for room.
    uint64_t OctetsLusHorsBoucle() const { return FLectures ? FLectures->OctetsRecus() : 0; }
    const TReserveBlocsTrames& BlocsTrames() const { return FBlocsTrames; }
    size_t LecturesEnAttenteDePlace() const { return FLectures ? FLectures->EnAttenteDePlace() : 0; }
    size_t LecturesEnCours() const { return FLectures ? FLectures->EnCours() : 0; }
    // The frames being decoded off the loop thread, and, for tests without a loop, a wait for
    // them whose end handles them.
    size_t DecodagesEnCours() const { return FNombreDecodages; }
    // What they hold against the frames' budget, payloads and what they unpack to, now and at
    // most so far.
    uint64_t OctetsEnDecodage() const { return FChargeDecodages->Octets(); }
    uint64_t OctetsEnDecodageMax() const { return FChargeDecodages->Maximum(); }
    void AttendreDecodages()
    {
        if (FDecodages)
            FDecodages->Terminer();
    }

    // Frames handed to the sender threads rather than sent on the loop thread: those sent while
    // at least this many connections are between their opening and their login and either
    // other sockets' events wait behind the one being handled (the loop thread is then what
    // they all wait for) or the frame is a connection's own before its login (at most
    // CanauxPoigneeMax such connections at once hold a sender's channel), and any behind
    // frames still with a sender. 0 hands every frame over, a
    // negative count none. A socket's close goes to a sender while that many connections are
    // mid-handshake, whether or not their events wait already (nobody waits for a close), and
    // always for a socket whose frames went to one. Under a bound above 0, none of this while the
    // loop's thread is short of processors (SetAttenteBoucle): frames behind frames still with a
    // sender alone go then.
    int SeuilEmissionsHorsBoucle() const { return FSeuilEmissionsHorsBoucle; }
    void SetSeuilEmissionsHorsBoucle(int A) { FSeuilEmissionsHorsBoucle = A; }
    // The sender threads, started at the first frame handed over.
    void SetVoiesEmission(int A) { FVoiesEmission = std::max(1, A); }
    void SetCanauxPoigneeMax(size_t A) { FCanauxPoigneeMax = A; }
    size_t ConnexionsEnPoigneeReseau() const { return FEnPoignee.size(); }
    uint64_t EnvoisHorsBoucle() const { return FEnvoisHorsBoucle; }
    // How long the loop's thread waits for a processor (tests give their own measure).
    void SetAttenteBoucle(TAttenteProcesseur AAttente) { FAttenteBoucle = std::move(AAttente); }
    // Sockets closed by a sender: those whose frames went to one, and the others while the
    // bound above holds.
    uint64_t FermeturesHorsBoucle() const { return FFermeturesHorsBoucle; }
    // The channels looked at for idle ones so far (tests).
    uint64_t CanauxExamines() const { return FCanauxExamines; }
    // What a newcomer at the server's limit looks at of them: the channels are those of every
    // connection sent to lately, thousands under a crowd, and each newcomer walked them all.
    static constexpr size_t CanauxExaminesParNouveau = 16;
    // Waits until the senders have handled what they were given and settles what came back
    // (tests).
    void TerminerEmissionsHorsBoucle()
    {
        if (FEmissions)
            FEmissions->Terminer();
    }
    // While held, the senders take nothing handed over (tests: senders behind on a busy machine).
    void RetenirEmissionsHorsBoucle(bool ARetenir) { Emissions().Retenir(ARetenir); }

    void SignalerDebutRequete(int32_t AIdentEmetteur);
    void SignalerFinRequete(int32_t AIdentEmetteur);

    // Closes the connection and removes it with its children. With a cause, the notice goes
    // first and the socket closes once it has left (at the latest after DelaiFermetureMs).
    void DeconnecterClient(int32_t AIdent, TypeModeDeconnexionApplicatif ASignal, TDateTime AParam);
    // The sweep of the inactivity delay and of the connections closing; the loop runs it once a
    // second, tests call it after moving the network clock. Its walk over the connections goes a
    // piece at a time: at most ConnexionsParTrancheVerification looked at, or
    // FermeturesParTrancheVerification closed (a close is dearer: its removal and its socket's),
    // then the loop serves the others before the next piece. A call while a walk is under way
    // takes its next piece; a new walk starts with the connections there at its start.
    void VerifierConnexions();
    static constexpr size_t ConnexionsParTrancheVerification = 1024;
    static constexpr int FermeturesParTrancheVerification = 64;
    // The addresses followed before authentication that a piece looks at, at most.
    static constexpr size_t AdressesParTrancheVerification = 4096;
    // Whether a walk of the sweep is under way (pieces left).
    bool VerificationEnCours() const { return FVerificationApres >= 0; }
    // How many records a connection change reads to weigh the long-processing state.
    size_t TraitementsLongsSuivis() const { return FTraitementLongClients.size(); }
    // The frames that wait for their turn before authentication, one a turn, the addresses that
    // drew least first, once the loop is out of debt (a few turns a second before), for at most
    // TrancheToursMs of the network clock and no longer once a socket of the loop's set is ready;
    // the loop runs it once no newcomer waits, tests call it.
    void ServirToursAvantAuthentification();
    static constexpr int TrancheToursMs = 1;
    // While in debt, how often the loop looks again for the few turns that may go.
    static constexpr int64_t IntervalleToursEnDetteMs = 10;

    // Whether the connection, at its step of the handshake, may send that order.
    virtual bool OrdreAdmis(const TypeClientIP& AClient, uint32_t AOrdreID) const;

    static constexpr int DelaiInactiviteMs = 120000;
    static constexpr int DelaiFermetureMs = 100;
    // The cause a connection is told when its frame would go over the budget of partial frames:
    // nothing the peer did is held against it, the server only has no room for the frame now.
    static constexpr TypeModeDeconnexionApplicatif CauseBudgetDepasse = TypeModeDeconnexionApplicatif::MDA_Silencieux;

protected:
    bool ActiverCommunication() override;
    bool DesactiverCommunication(TypeModeDeconnexionApplicatif AMode) override;
    QString GetPortServeur() const override { return FPortLocal; }
    void EnvoyerTrame(const TypeInfosEchange& AInfosEchange, const QByteArray& AEnveloppe) override;
    bool TraiterDeconnexion(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                            uint32_t ATaille) override;
    bool TraiterDemanderHost(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                             uint32_t ATaille) override;
    bool TraiterEnvoyerHost(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange, const void* AParametre,
                            uint32_t ATaille) override;
    bool TraiterDemandeIdentConnexion(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                      const void* AParametre, uint32_t ATaille);
    // Reported as the base does; a frame that does not read, of the connection being read
    // before it authenticates, is a refusal too.
    void SignalerMauvaisFormat(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                               const QString& ARaison) override;
    // Before authentication, an order of the connection's step only, and no more than the
    // handshake's largest order; the connection's own number only (it carries no one yet).
    uint32_t TailleMaxDonnees(const TypeMessageRecu& AEntete) const override;
    // Before authentication, no frame larger than an unauthenticated one may send, ciphered too.
    uint32_t TailleMaxTrame(const TypeFormatFluxDonnees& AFormatReception) const override;

    bool AutoriserTraitementLongClient(bool AValeur, int32_t AIdentConnexion) override;
    bool ChangerTraitementLongServeur(bool AValeur) override;
    void SignalerChangementTraitementLong(bool AValeur, TypeGenreProcess AGenre, int32_t AIdentConnexion) override;
    void DiffuserTraitementLong(const TypeInfosEchange& AInfosEchange, bool AValeur, TypeGenreProcess AGenre) override;
    void CreerSocket() override;
    void LibererSocket() override;

    virtual bool AutoriserOrdreReseau(int32_t AIdentConnexion, const TypeChaineCourte128& ANomOrdre,
                                      int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur);
    virtual bool AutoriserLecture(const sockaddr_in& AAdresse, const QString& AIdentMachine, int32_t AIdent);
    virtual void GererErreurLecture(ISocketClient& ASocket, const std::exception& E);
    TypeGenreProcess GetGenreProcess(int32_t AIdentConnexion);
    // Sends bytes to a root connection: directly when nothing is pending, else after it.
    void EnvoyerDonneesSocket(int32_t AIdentRacine, const QByteArray& ATrame);
    // Hands the frame to the socket's sender when the rule above says so; False when the
    // caller sends it itself.
    bool EnvoyerHorsBoucle(int32_t AIdentRacine, uint64_t ANumeroSocket, ISocketClient& ASocket, bool AEmissionVide,
                           const QByteArray& ATrame);
    // Back on the loop thread: what a sender could not send, or its failure.
    void RetourEmission(uint64_t ANumeroSocket, const QByteArray& AReste, int ATaille, int AErreur);
    void FermerCanalEmission(uint64_t ANumeroSocket);
    void FermerCanauxEmission();
    // Gives back the duplicates whose frames have all left: a connection keeps one only while
    // its sender has work of it. AMaximum: at most that many looked at, from where the last such
    // look stopped (0: all of them).
    void FermerCanauxInactifs(size_t AMaximum = 0);
    // The senders, started at their first work.
    TEmissionsHorsBoucle& Emissions();
    // The socket set's delegate for the last close of a socket: a sender closes it while the
    // rule above says others wait for this thread; False when it closes at once.
    bool FermerHorsBoucle(int AHandle, uint64_t ANumeroSocket) noexcept;

private:
    struct TypeEnvoiDiffuse;
    // A frame for several receivers: ciphered for each and sent straight to each socket that
    // takes it, on several threads past a number of receivers, the rest queued in order.
    void EnvoyerTrameDiffusee(const std::vector<std::pair<int32_t, TConnexionTcp*>>& ADestinataires,
                              const QByteArray& AEnveloppe);
    // On a worker: the receiver's frame and its send, nothing else of the server touched.
    static void PreparerEtEnvoyerDiffuse(TypeEnvoiDiffuse& AEnvoi, const QByteArray& AEnveloppe,
                                         const TGUID& AEmpreinte, QByteArray& ATrame);
    // Back on the loop's thread: what the send implies (write event, failure, cap).
    void TerminerEnvoiDiffuse(TypeEnvoiDiffuse& AEnvoi);
    // EnvoyerDonneesSocket, its failure traced: the frame's sender is not told.
    void EnvoyerDonneesSocketSansLever(int32_t AIdentRacine, const QByteArray& ATrame);
    void ConnexionSocket(ISocketClient& ASocket);
    void DeconnexionSocket(ISocketClient& ASocket);
    void LectureSocket(ISocketClient& ASocket);
    void EcritureSocket(ISocketClient& ASocket);
    void ErreurSocket(ISocketClient& ASocket, TErrorEvent AErreur, int& ACode);
    // Hands the connection's pending output to its socket; a failed socket is reported (the
    // socket closed, its connection removed).
    TCompteRendu EcrireEnAttente(TConnexionTcp& AConnexion, ISocketClient& ASocket);
    // Reads and dispatches the frames of a root connection's buffer.
    void LireTrames(int32_t AIdent, TBufferDynamique& ABuffer, const sockaddr_in& AAdresse, const QString& AMachine);
    // A frame read whole, from its checks to its handler; False when the read stops there.
    // AOctets: what it took on the wire, when read on the loop.
    bool TraiterTrameLue(int32_t AIdent, TConnexionTcp& AConnexion, const sockaddr_in& AAdresse,
                         const QString& AMachine, TypeMessageRecu& AMessage, uint32_t AOctets = 0,
                         uint32_t APreleve = 0);
    // A large frame's decoding goes to a worker; its connection's next frames wait for it, as
    // for a deferred answer, and its handler runs back on the loop thread.
    void DecoderHorsBoucle(int32_t AIdent, std::shared_ptr<TypeDecodageTrame> ADecodage, const sockaddr_in& AAdresse,
                           const QString& AMachine);
    // Holds the partial frame left in the connection's buffer against the budget, or ends the
    // connection when it would go over.
    void ReserverTramePartielle(int32_t AIdent);
    // Takes the connection's charge off the totals (its address's included).
    void RendreTramePartielle(TConnexionTcp& AConnexion);
    // Keeps the most the connection's queues held at once; once they have given back a large
    // part of it (a large frame handled, its answers sent), that part counts as freed memory.
    void NoterOctetsTenus(TConnexionTcp& AConnexion);
    // Before authentication, stops reading a connection whose answers pile up; True when it
    // is not read now.
    bool SuspendreSiSortiePleine(TConnexionTcp& AConnexion);
    // Reads it again once its output has gone down, starting with the frames that waited.
    void ReprendreLecture(int32_t AIdent);
    // Whether something holds its socket unread: its answers piling up, its large frame read off
    // the loop, or its wait for room in the budget. Each lets the socket go only when none does.
    static bool LectureArretee(const TConnexionTcp& AConnexion)
    {
        return AConnexion.LectureSuspendue || AConnexion.LectureRetenue || AConnexion.AttendPlace;
    }
    // The logged-in connections' wait for room in the partial frames' budget
    // (VclCommTcpAttentePlace.cpp): what a read of the connection may add now; its socket left
    // unread until room comes back; out of the line (its frame ended, or it went); and the
    // waiters read again, the oldest first, when room has come back.
    uint64_t PlaceLectureTrames(const TConnexionTcp& AConnexion) const;
    void AttendrePlace(TConnexionTcp& AConnexion);
    // Whether it was the one let go beyond the budget or its user's share.
    bool SortirAttentePlace(TConnexionTcp& AConnexion);
    // Whether it was let go beyond a user's share, which it gives back.
    bool LibererPartAuDela(TConnexionTcp& AConnexion);
    void ServirAttentePlace();
    void RelancerAttentePlace(TConnexionTcp& AConnexion, uint64_t APromise);
    // The key of the user whose share of the budget the connection reads in; the room promised
    // to it given back, to the budget and to that share.
    uint64_t CleTramesUtilisateur(const TConnexionTcp& AConnexion) const;
    void RendrePlaceReservee(TConnexionTcp& AConnexion);
    // Whether the root connection, not authenticated, may have one more whole frame handled;
    // closes it when not.
    bool AdmettreTrameAvantAuthentification(TConnexionTcp& AConnexion, uint32_t APoids);
    // What a message with that much data, read from AOctets on the wire, weighs there: one, and
    // one more per KiB of the larger.
    static uint32_t PoidsAvantAuthentification(int64_t ADonnees, uint32_t AOctets = 0);
    // Whether a frame of that weight from the root connection, not authenticated, would be
    // admitted now (its bound, its address's allowance, the loop's), drawing nothing.
    bool PoidsAdmissibleAvantAuthentification(const TConnexionTcp& AConnexion, uint32_t APoids) const;
    // A frame of the root connection, not authenticated, whose head has come but not its rest:
    // True when it is refused for what its announced size weighs, its connection closed (counted
    // as it would be once whole). ATropGrande: a size past the frames' bound, left to the frame's
    // reading to report.
    bool RefuserSurEnteteAvantAuthentification(TConnexionTcp& AConnexion, TBufferDynamique& ABuffer,
                                               bool& ATropGrande);
    // An address the administrator trusts (a gateway that carries many users).
    bool AdressePrivilegiee(const sockaddr_in& AAdresse) const;
    // A frame of the connection (a child's: its root's) refused before authentication; with
    // AAussitot, one refusal is enough to close it.
    void NoterRefusAvantAuthentification(int32_t AIdent, bool AAussitot);
    void FermerPourTravailAvantAuthentification(TConnexionTcp& AConnexion);
    // Whether its pending output holds back its reading before authentication: what it still
    // has to send, its pending output, what its sender holds and what the system holds that the
    // peer has not taken (asked of the system only when what was sent since its last answer
    // could have taken it past the threshold).
    bool SortiePleine(const TConnexionTcp& AConnexion) const;
    // The small receive buffer of an unauthenticated connection, and the large one once it is.
    void AjusterReceptionSysteme(TConnexionTcp& AConnexion);
    // Keeps the furthest step of its handshake the connection reached, and when.
    void NoterEtapeAtteinte(TConnexionTcp& AConnexion);
    // The root connections with a socket that may give way to a newcomer, stalest handshake
    // first: (the furthest step's date, that step, the number, its address). A connection
    // leaves it once authenticated (found so there at the latest), and comes back if it loses its
    // authentication.
    using TypeCleEviction = std::tuple<TDateTime, int, int32_t, uint32_t>;
    std::set<TypeCleEviction> FOrdreEviction;
    // The places of that order each address holds.
    std::unordered_map<uint32_t, int> FPlacesEvictionAdresse;
    std::set<TypeCleEviction>::iterator RetirerDeLEviction(std::set<TypeCleEviction>::iterator ACle);
    static TypeCleEviction CleEviction(const TConnexionTcp& AConnexion);
    void ClasserPourEviction(TConnexionTcp& AConnexion);
    void DeclasserPourEviction(TConnexionTcp& AConnexion);
    // Makes room for a new connection when the server holds too many; False when it could not.
    bool FairePlace(int32_t ANouvelle);
    // The listener goes first while a newcomer finds a place free, in turn once it would take
    // one from a connection under way.
    void AjusterPrioriteEcoute();
    // An order the connection may not send at its step: traced, and nothing else.
    void TracerHorsEtape(const QString& ALigne);
    // Keeps when a connection stopped being authenticated.
    void SuivreAuthentification(TConnexionTcp& AConnexion, bool AEtaitAuthentifiee);
    // Whether the header's number may speak on the connection; 0 becomes the connection's own.
    bool EmetteurAutorise(const TypeClientIP& ARacine, TypeInfosEchange& AInfos);
    void RetirerClient(int32_t AIdent);
    // A new connection with what every connection starts with (ASocket 0 for a child); nil
    // when the table refuses it.
    TConnexionTcp* AjouterConnexion(const sockaddr_in& AAdresse, int32_t AIdent, int32_t AIdentParent,
                                    uint64_t ASocket);
    // Whether the kind may connect from that address.
    bool AdresseAutoriseePourGenre(const QString& AAdresse, TypeGenreProcess AGenre) const;
    void ViderTable();
    void ReevaluerTraitementLong();
    bool TraiterEnvoiOrdreReseau(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                 const void* AParametre, uint32_t ATaille);
    bool TraiterReponseOrdreReseau(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                   const void* AParametre, uint32_t ATaille);
    bool TraiterEnvoiTraitementLong(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                    const void* AParametre, uint32_t ATaille);
    void SignalerRequete(uint32_t AOrdre, int32_t AIdentEmetteur);
    // A call refused: the forced answer when the caller awaits one (or cannot tell), and before
    // authentication a refusal counted against the connection.
    void RefuserEnvoiOrdreReseau(const TypeInfosEchange& AInfosEchange, bool AAttendue);

    TObjetPossede<TXiClientConnecte> FTableClientConnecte;
    int32_t FIdentConnexion = 1;
    bool FDeconnecterClientsMorts = false;
    uint32_t FTailleMaxSortie;
    uint64_t FBudgetTramesPartielles;
    uint64_t FTotalTramesPartielles = 0;
    // The logged-in connections waiting for room, by the rank they first waited at: one read
    // again and short again keeps its rank, so that it never goes behind newcomers.
    std::map<uint64_t, int32_t> FAttentePlace;
    uint64_t FDernierRangAttentePlace = 0;
    // The room promised to the waiters read again whose read has not come yet: the others read
    // within what is left, so that a newcomer does not take the room of the oldest.
    uint64_t FPlaceReservee = 0;
    // The waiter let go on beyond the budget until its frame ends (0: none).
    int32_t FAuDelaBudget = 0;
    // Each user's share of the budget: what its connections' partial frames hold, the room
    // promised to its waiters, and its waiter let go on beyond its share, alone, when its waiters
    // hold all it holds (0: none). Forgotten once it holds nothing.
    struct TypeTramesUtilisateur
    {
        uint64_t Tenus = 0;
        uint64_t Promis = 0;
        int32_t AuDela = 0;
    };
    std::unordered_map<uint64_t, TypeTramesUtilisateur> FTramesParUtilisateur;
    void OublierTramesUtilisateur(std::unordered_map<uint64_t, TypeTramesUtilisateur>::iterator APart);
    uint64_t FPartTramesUtilisateur = 0;
    uint64_t FPartTramesConnexion = uint64_t(PlafondTailleOrdre) + TailleEnteteTrame;
    uint64_t FPartTramesAdresse = PartTramesAdresseAvantAuthentificationDefaut;
    // The charges of the unauthenticated connections, by address, and all together.
    std::unordered_map<uint32_t, uint64_t> FTramesParAdresse;
    uint64_t FTotalTramesAvantAuthentification = 0;
    uint32_t FTramesMaxAvantAuthentification = TramesMaxAvantAuthentificationDefaut;
    uint32_t FRefusMaxAvantAuthentification = RefusMaxAvantAuthentificationDefaut;
    // The allowances of the unauthenticated connections' frames, by address and the loop's; an
    // address whose allowance is whole again is forgotten by the sweep.
    TAdmissionAvantAuthentification FAdmission = TAdmissionAvantAuthentification::ParDefaut();
    TToursAvantAuthentification FTours;
    // The connection whose turn is served (0: none), and whether a service runs.
    int32_t FIdentTour = 0;
    bool FServiceTours = false;
    // Before authentication, what the frame being read takes on the wire when it drew that while
    // it waited for its turn (0: it did not).
    uint32_t FOctetsPrelevesLecture = 0;
    std::unique_ptr<QTimer> FTimerTours;
    uint64_t FTramesTraitees = 0;
    // The root connection whose frames are being read (0: none).
    int32_t FIdentLecture = 0;
    uint64_t FFermeturesAvantAuthentification = 0;
    // Buffers of connections removed since memory was last given back.
    uint64_t FOctetsLiberes = 0;
    int FDelaiIdentificationMs;
    int FDelaiProgressionTrameMs;
    int FNombreMaxConnexions;
    // The machine identifier of the frame being read, for the reports of its handlers.
    QString FIdentMachineCourant;
    // The name and bytes of the order being handed to the owner.
    TTexteReutilise FNomOrdreRecu;
    TOctetsReutilises FOrdreRecu;
    // The sweep's timer (when an event loop runs) and the token its delayed closes check.
    std::unique_ptr<QTimer> FTimerVerification;
    // The sweep's walk: the last connection it looked at (-1: none under way), the first number
    // it leaves to the next walk, and the timer of its next piece.
    int32_t FVerificationApres = -1;
    int32_t FVerificationJusqua = 0;
    // A handler that turns the loop again does not walk inside a piece.
    bool FVerificationPiece = false;
    // The walk's round over the addresses followed before authentication is not done yet.
    bool FOubliAdressesEnCours = false;
    std::unique_ptr<QTimer> FTimerSuiteVerification;
    std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
    // The logged-in records that took the long-processing flag since the state was last weighed
    // (only the writes of records set the flag or log one in): each connection change reads
    // these, not the whole table, which with thousands of connections cost every opening, login
    // and close a walk over all of them once any client had ever asked for a long processing.
    std::set<int32_t> FTraitementLongClients;
    // The broadcasts' workers, started at the first broadcast wide enough, and each worker's
    // frame, reused from one receiver to the next: each on a cache line of its own, since every
    // receiver's cipher resizes it.
    std::unique_ptr<TPoolTravailleurs> FPoolEnvois;
    struct alignas(64) TypeTrameOuvrier
    {
        QByteArray Trame;
    };
    std::vector<TypeTrameOuvrier> FTramesDiffusion;
    // The frame of one receiver, kept from one frame to the next; in use while FTrameEnCours.
    QByteArray FTrameEmission;
    bool FTrameEnCours = false;
    // The sockets (by their connection) whose frames wait for a deferred answer, with the
    // serial of that wait.
    std::unordered_map<int32_t, uint64_t> FReponsesDifferees;
    // The root connections with a socket that have not logged in.
    std::unordered_set<int32_t> FEnPoignee;
    int FSeuilEmissionsHorsBoucle = 2;
    TAttenteProcesseur FAttenteBoucle;
    // The channels a connection mid-handshake may open with no other event waiting: each holds
    // a duplicate descriptor while its frames are with a sender, so a login storm of thousands of
    // connections must not double their descriptors.
    size_t FCanauxPoigneeMax = 64;
    int FVoiesEmission = 2;
    uint64_t FEnvoisHorsBoucle = 0;
    uint64_t FFermeturesHorsBoucle = 0;
    uint64_t FCanauxExamines = 0;
    // The socket whose channel the next bounded look begins with.
    uint64_t FProchainCanalExamine = 0;
    // The sockets whose frames went to a sender, with their channel; the senders go before the
    // channels they hold.
    std::unordered_map<uint64_t, std::shared_ptr<TEmissionsHorsBoucle::TCanal>> FCanaux;
    std::unique_ptr<TEmissionsHorsBoucle> FEmissions;

    // The frames that follow a change whose push to the disk is not done (TEcrivainCommits):
    // per root connection, in their order, each with the ticket it waits for; a frame for a
    // connection with frames held goes behind them.
    struct TypeTrameRetenue
    {
        uint64_t Ticket = 0;
        QByteArray Trame;
    };
    std::unordered_map<int32_t, std::deque<TypeTrameRetenue>> FTramesRetenues;
    std::unique_ptr<TReveilBoucle> FReveilCommits;
    uint64_t FNumeroReveilCommits = 0;
    // A frame told to several connections while a frame's handling runs, before any commit:
    // held until the handling ends (ResoudreTramesProvisoires).
    static constexpr uint64_t TicketProvisoire = UINT64_MAX;
    size_t FProvisoires = 0;
    bool FDiffusionEnCours = false;
    // The ticket a frame for AIdentRacine sent now waits for; 0: it goes at once.
    uint64_t TicketRetenue(int32_t AIdentRacine) const;
    // At the end of a frame's handling: the provisional frames wait for ATicket when it is not
    // done, or go now.
    void ResoudreTramesProvisoires(uint64_t ATicket);
    void Retenir(int32_t AIdentRacine, uint64_t ATicket, const char* AOctets, qsizetype ATaille);
    // The frames whose ticket is done go, in order; a failed push closes their connection
    // instead, so that no change the disk did not take is told as made.
    void LibererTramesRetenues();

public:
    size_t NombreConnexionsRetenues() const { return FTramesRetenues.size(); }

private:
    // The frames that left the loop hold their payloads, then what they unpack to, off the
    // connections' budget: they take turns within it (one at least at a time), and the
    // connections whose large frame waits for room are read again as decodings end. The
    // workers take their users in turn (PartageDecodages.h).
    static constexpr size_t DecodagesSimultanes = 2;
    std::shared_ptr<TChargeDecodages> FChargeDecodages = std::make_shared<TChargeDecodages>();
    TPartsDecodages FPartsDecodages;
    // A decoding's or a held call's charge given back (its payload, what it unpacked to or
    // holds): what waited for room goes on.
    void RendreCharge(uint64_t AOctets, uint64_t ADonnees);
    size_t FNombreDecodages = 0;
    std::unordered_set<int32_t> FAttenteDecodage;
    // The same in the order they began to wait (a connection gone is skipped when read again).
    std::deque<int32_t> FFileAttenteDecodage;
    void RelireAttenteDecodage();
    // The large frames received off the loop (VclCommTcpLectures.cpp): the threshold a frame of
    // the connection is offered, the read of its rest, the reads that wait for room woken when
    // some comes back, and the connection's socket left unread meanwhile.
    uint64_t FSeuilLectureHorsBoucle = SeuilDonneesHorsBoucle;
    // The budget as the reading thread sees it.
    std::atomic<uint64_t> FBudgetLectures{BudgetTramesPartiellesDefaut};
    // The first pieces the loop took of the frames whose reads have not ended, on the reading
    // thread too: taken whatever the room, they take none from what is left beyond the budget.
    std::atomic<uint64_t> FDebutsLectures{0};
    // What the partial frames and decodings may hold, the read beyond the budget going on: the
    // budget and a frame's ceiling, and the first pieces the loop took, whatever the room, for the
    // reads in progress. Any thread.
    uint64_t PlafondAuDela() const
    {
        return FBudgetLectures.load(std::memory_order_relaxed) + PlafondTailleOrdre +
               FDebutsLectures.load(std::memory_order_relaxed);
    }
    std::unique_ptr<TLecturesHorsBoucle> FLectures;
    TReserveBlocsTrames FBlocsTrames;
    // The bytes read off the loop at the last sweep, and when the sweep last saw them grow.
    uint64_t FOctetsLusVus = 0;
    TReserveBlocsTrames::Horloge::time_point FProgresLecturesVu;
    // The read under way of each connection's frame, ended when the connection goes.
    std::unordered_map<int32_t, std::shared_ptr<TLecturesHorsBoucle::TypeLecture>> FLecturesConnexions;
    void AbandonnerLecture(int32_t AIdent);
    // Its socket closed: the read takes what has come and ends.
    void FermerLecture(int32_t AIdent);
    void OffrirLectureHorsBoucle(const TConnexionTcp& AConnexion, TypeDecodageTrame& ADecodage) const;
    void LireHorsBoucle(const TypeReponseDifferee& AAttente, std::shared_ptr<TypeDecodageTrame> ADecodage,
                        const sockaddr_in& AAdresse, const QString& AMachine);
    void RelireAttenteLecture();
    void RetenirLecture(TConnexionTcp& AConnexion, bool ARetenue);
    void RendreBlocTrame(QByteArray&& ABloc);
    void RendreBlocsTramesInactifs();
    // The decoding of a frame whose payload is all there, on a worker, then its handling.
    void SoumettreDecodage(const TypeReponseDifferee& AAttente, std::shared_ptr<TypeDecodageTrame> ADecodage,
                           const sockaddr_in& AAdresse, const QString& AMachine);
    // The frames a connection holds in its buffer, read as a read of its socket would.
    void RelireTrames(int32_t AIdent);
    // Before authentication, once the loop's allowance does not cover the next frame: whether
    // the connection, which had its frame of this turn (AServies), waits for its next turn.
    bool AttendreSonTour(TConnexionTcp& AConnexion, const TBufferDynamique& ABuffer, int AServies);
    // The turns' next service once the loop has served its newcomers, while any turn waits.
    void ArmerToursAvantAuthentification(int64_t ADelaiMs);
    // The next piece of the sweep's walk, from the connection after the last it looked at.
    void PoursuivreVerification();
    // A connection whose peer closed while a large frame of its was decoded or waited for room
    // goes once nothing it sent is left to handle.
    void RetirerSiPairParti(int32_t AIdent);
    void RendreDonnees(QByteArray&& ADonnees) override;
    // The preparation of the large order whose frame is being handled (PrendrePreparation).
    std::shared_ptr<TPreparationOrdre> FPreparation;
    int32_t FIdentPreparation = 0;
    // Last: going away, it waits for the frames under way before anything they report to.
    std::unique_ptr<TTravauxHorsBoucle> FDecodages;
};

} // namespace orv
