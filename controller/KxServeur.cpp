/*
 * Runs the server end of the client/server link: it owns the UDP and TCP communications, decides
 * which received orders may run, and sends the changes of its user base to the connected programs.
 * A TCP order passes the authorisation rule, then its class is looked up from the connection's
 * state and kind; it runs under that connection's user context, or is relayed to the linked
 * server, or is answered with an exception. Most decisions read the table of connected clients
 * kept by the TCP communication, so the communications have to exist before any wiring or look-up
 * can succeed. Base changes follow the reverse path, from the table's event to a filtered
 * broadcast. The licence server at the end reuses all of this and adds its own steps when a
 * connection ends or becomes ready.
 */
#include "controller/KxServeur.h"

#include "controller/AdministrationADistance.h"
#include "controller/I_ConsultationEtatModeExclusif.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "foundation/TraceSimple.h"
#include "network/BlackListageClientServeur.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/Interlocuteur.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/OrdreInvocationService.h"
#include "network/Tables_CommIP.h"
#include "platform/text/Format.h"
#include "tables/file/NetException.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/CommandeModificationChargementBase.h"
#include "userbase/FabriqueOrdresBaseUtilisateurs.h"
#include "userbase/OrdresModificationBaseUtilisateurs.h"

#include <QCoreApplication>
#include <QTimer>

#include <optional>

namespace orv {

namespace {

// Passed by ExecuterCommeClient as the source of a failure; it reaches the event journal only when
// the exception asks for the server to stop.
constexpr char16_t SourceDeserialiser[] = u"DeserialiserEtGererOrdreReseauTcp";

// True for a ciphered flow, whether or not it is also compressed. A flow that is only compressed
// does not count.
bool FluxChiffre(const TypeFormatFluxDonnees& AFormat)
{
    return AFormat.Genre == TypeGenreFormatDonnees::GFD_Cryptees ||
           AFormat.Genre == TypeGenreFormatDonnees::GFD_ZippeesCryptees;
}

// The change order of one record: the record as the table has it now, the default record for a
// deletion or an article the table no longer has.
template <class TOrdre, class TRecord, class TTable>
TObjetPossede<TOrdreReseau> OrdreModification(TTable* ATable, TypeGenreModifBU AGenre, uint32_t AIdent,
                                              IInterlocuteur* AInterlocuteur)
{
    // The record is value-initialised and the result of TryGetArticle is not tested, so a missing
    // article is no error: the order still leaves with AIdent and AGenre. A deletion skips the
    // look-up altogether, since the identifier alone says what to remove.
    TRecord article{};
    if (ATable != nullptr && AGenre != TypeGenreModifBU::GM_Suppression)
        ATable->TryGetArticle(ATable->NumeroParIdent(AIdent), article);
    return TObjetPossede<TOrdreReseau>(Creer<TOrdre>(AInterlocuteur, article, AIdent, AGenre));
}

// Without the consultation service the answer is false, so orders are not held back merely because
// nobody can tell the mode.
bool ModeExclusif()
{
    const Ref<IConsultationEtatModeExclusif> consultation = GetConsultationEtatModeExclusif();
    return consultation && consultation->EstEnModeExclusif();
}

bool EstAuthentifie(const TypeClientIP& AClient)
{
    return AClient.EtapeAuthentification == TypeEtapeAuthentification::EA_Authentifie;
}

// The receivers' filter of the TCP broadcasts sent while it lives; the previous one comes back.
class TPorteeFiltreDiffusion
{
public:
    // The old filter is moved out before the new one is moved in, so it has to be given back by
    // this same object. Scopes must therefore nest: the last one opened is the first one closed,
    // as local variables do naturally. A null communication makes the whole object inert.
    TPorteeFiltreDiffusion(TCommunicationTcpServeur* ATcp, TCommunicationTcpServeur::TFiltreDiffusion AFiltre)
        : FTcp(ATcp)
    {
        if (FTcp == nullptr)
            return;
        FAncien = std::move(FTcp->FiltreDiffusion);
        FTcp->FiltreDiffusion = std::move(AFiltre);
    }
    // Runs on an early return or an exception too, so a failed broadcast cannot leave its filter
    // in place for the next one.
    ~TPorteeFiltreDiffusion()
    {
        if (FTcp != nullptr)
            FTcp->FiltreDiffusion = std::move(FAncien);
    }
    // A copy would restore the filter a second time, with whatever its own FAncien held, so
    // copying is forbidden.
    TPorteeFiltreDiffusion(const TPorteeFiltreDiffusion&) = delete;
    TPorteeFiltreDiffusion& operator=(const TPorteeFiltreDiffusion&) = delete;

private:
    TCommunicationTcpServeur* FTcp;
    TCommunicationTcpServeur::TFiltreDiffusion FAncien;
};

} // namespace

// --- creation -----------------------------------------------------------------------------------

TKxServeur::TKxServeur(TClassBlackListageClientServeur* ABlackList, TClassLimitationDemandeDePresence* ALimitation)
    : FBlackList(ABlackList)
{
    // The kind of application is set first, then the two communications, and the ports last,
    // because the port setters do nothing while the communication they address is null.
    SetGenreApplication(uint8_t(TypeGenreProcess::GP_Serveur));
    SetCommunicationUdp(Creer<TCommunicationUdpServeur>(ABlackList, ALimitation));
    SetCommunicationTcp(Creer<TCommunicationTcpServeur>(ABlackList));
    RestaurerPorts();
    // Service calls, from an authenticated connection only; the rest is listed by whoever
    // brings the classes.
    FabriqueOrdres().Autoriser(TOrdreInvocationService::Classe(), EtatsFabriqueAuthentifies);
    // The user base's commands, from programs of a server kind; never its change orders: this
    // base is the one the others follow.
    AutoriserCommandesBaseUtilisateurs(FabriqueOrdres(), EtatsFabriqueAuthentifies);
}

// The flag cleared first is shared with the stop that GestionExceptionArretServeur may have queued
// on the event loop: a stop that fires after this point sees false and leaves the dead object
// alone. The hooks cleared below are those set by the two wiring methods with lambdas that capture
// this; a new hook of that sort needs its line here as well.
TKxServeur::~TKxServeur()
{
    *FVivantServeur = false;
    // The endpoint closes the communications after this part of the object is gone: what they
    // report then (the clients they drop) must not reach it.
    if (TCommunicationUdpServeur* udp = CommunicationUdp()) {
        udp->OnRemplirInfosHostServeur = nullptr;
        udp->SurChangementClientsPresents = nullptr;
    }
    if (TCommunicationTcpServeur* tcp = CommunicationTcp()) {
        tcp->OnRemplirInfosHostServeur = nullptr;
        tcp->OnReceptionHostClient = nullptr;
        tcp->SurTraitementOrdreReseauAutorise = nullptr;
        tcp->SurChangementsClientsConnectes = nullptr;
    }
}

// The inherited wiring comes first and the server's own hooks are added to it. The communication
// is used without a null test, so it must already be set when this is called.
void TKxServeur::CablerCommunicationUdp()
{
    TKxClientServeur::CablerCommunicationUdp();
    TCommunicationUdpServeur* udp = CommunicationUdp();
    udp->OnRemplirInfosHostServeur = [this](TObject*, int32_t AIdent, TypeEnvoiHostServeur& AInfos) {
        RemplirInfosHostServeur(AIdent, AInfos);
    };
    udp->SurChangementClientsPresents = [this](TObject*) { SurChangementClientsPresents(); };
}

void TKxServeur::CablerCommunicationTcp()
{
    TKxClientServeur::CablerCommunicationTcp();
    TCommunicationTcpServeur* tcp = CommunicationTcp();
    tcp->OnRemplirInfosHostServeur = [this](TObject*, int32_t AIdent, TypeEnvoiHostServeur& AInfos) {
        RemplirInfosHostServeur(AIdent, AInfos);
    };
    // The lambdas only drop the sender argument and forward to a member, which keeps the behaviour
    // in methods a derived server can work with.
    tcp->OnReceptionHostClient = [this](TObject*, int32_t AIdent, const TypeEnvoiHostClient& AHost) {
        SurReceptionHostClient(AIdent, AHost);
    };
    // The whole rule, not the hook alone: an order the rule refuses never runs.
    tcp->SurTraitementOrdreReseauAutorise = [this](int32_t c, const QString& n, int32_t s, int32_t i) {
        return TraitementOrdreReseauAutorise(c, n, s, i);
    };
    tcp->SurChangementsClientsConnectes = [this](uint32_t, TypeGenreChangementClientsConnectes AChangement,
                                                 const TypeTableauInfosConnexions& AInfos) {
        SurChangementsClientsConnectes(AChangement, AInfos);
    };

    tcp->DefinirOrdreReseau(CM_DEMANDER_IDENTIFICATION, QStringLiteral("CM_DEMANDER_IDENTIFICATION"), 1, 501,
                            [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t o, const void* p,
                                   uint32_t t) { return TraiterDemandeIdentification(a, i, o, p, t); });
    tcp->DefinirOrdreReseau(CM_DEMANDER_AUTHENTIFICATION, QStringLiteral("CM_DEMANDER_AUTHENTIFICATION"), 0, 800,
                            [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t o, const void* p,
                                   uint32_t t) { return TraiterDemandeAuthentification(a, i, o, p, t); });
    tcp->DefinirOrdreReseau(CM_DEMANDER_LOGIN, QStringLiteral("CM_DEMANDER_LOGIN"), 8, 8,
                            [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t o, const void* p,
                                   uint32_t t) { return TraiterDemandeLogin(a, i, o, p, t); });
    tcp->DefinirOrdreReseau(CM_ANNULER_LOGIN, QStringLiteral("CM_ANNULER_LOGIN"), 0, 0,
                            [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t o, const void* p,
                                   uint32_t t) { return TraiterAnnulationLogin(a, i, o, p, t); });
}

// --- IServeur -----------------------------------------------------------------------------------

bool TKxServeur::ServeurActif()
{
    return TKxClientServeur::Actif();
}

bool TKxServeur::GetActifTcp()
{
    return TKxClientServeur::GetActif();
}

void TKxServeur::SetNomApplication(const QString& ANom)
{
    TKxClientServeur::SetNomApplication(ANom);
}

// This accessor and those of the ports and address below accept a missing communication: readers
// then answer false or an empty text, and writers drop the value without keeping it for later. A
// port or address must therefore be set after the communication has been created.
bool TKxServeur::GetDeconnecterClientsMorts()
{
    return CommunicationTcp() != nullptr && CommunicationTcp()->DeconnecterClientsMorts();
}

void TKxServeur::SetDeconnecterClientsMorts(bool AValeur)
{
    if (CommunicationTcp() != nullptr)
        CommunicationTcp()->SetDeconnecterClientsMorts(AValeur);
}

// Only records the choice. Activer reads it when it builds its set of protocols, so changing it on
// a running server neither opens nor closes anything until the next activation. SetTcpActive works
// the same way.
void TKxServeur::SetUdpActive(bool AValeur)
{
    if (FUdpActive != AValeur)
        FUdpActive = AValeur;
}

void TKxServeur::SetTcpActive(bool AValeur)
{
    if (FTcpActive != AValeur)
        FTcpActive = AValeur;
}

QString TKxServeur::PortLocalUdp()
{
    return CommunicationUdp() != nullptr ? CommunicationUdp()->PortLocal() : QString();
}

void TKxServeur::DefinirPortLocalUdp(const QString& APort)
{
    if (CommunicationUdp() != nullptr)
        CommunicationUdp()->SetPortLocal(APort);
}

QString TKxServeur::PortLocalTcp()
{
    return CommunicationTcp() != nullptr ? CommunicationTcp()->PortLocal() : QString();
}

void TKxServeur::DefinirPortLocalTcp(const QString& APort)
{
    if (CommunicationTcp() != nullptr)
        CommunicationTcp()->SetPortLocal(APort);
}

QString TKxServeur::GetAdresseLocale()
{
    return CommunicationTcp() != nullptr ? CommunicationTcp()->AdresseLocal() : QString();
}

void TKxServeur::SetAdresseLocale(const QString& AAdresse)
{
    if (CommunicationTcp() != nullptr)
        CommunicationTcp()->SetAdresseLocal(AAdresse);
}

// May be null, like the table of present clients below; the look-ups in this file test it before
// each use.
TXiClientConnecte* TKxServeur::GetTableClientConnecte()
{
    return CommunicationTcp() != nullptr ? CommunicationTcp()->TableClientConnecte() : nullptr;
}

TXiClientPresent* TKxServeur::GetTableClientPresent()
{
    return CommunicationUdp() != nullptr ? CommunicationUdp()->TableClientPresent() : nullptr;
}

void TKxServeur::EffacerBlackList()
{
    if (FBlackList != nullptr)
        FBlackList->EffacerBlacklist();
}

// Returns the state reached, not whether this call changed it: a server that was already active
// answers true. The activation is the unforced form of the overload below.
bool TKxServeur::Activer(TContexteActivation* AContexte)
{
    Activer(AContexte, false);
    return ServeurActif();
}

// True means the server is inactive once the call is over, including when it already was before.
bool TKxServeur::Desactiver(TContexteDesactivation* AContexte)
{
    Desactiver(AContexte, false);
    return !ServeurActif();
}

// The protocols come from FUdpActive and FTcpActive alone; those the caller may have put in its
// context are not read. With FTcpActive true and FUdpActive false, the set holds TCP only and the
// endpoint is asked for nothing else.
void TKxServeur::Activer(TContexteActivation* AContexte, bool AForcer)
{
    TypeEnsembleProtocoles protocoles;
    if (FUdpActive)
        protocoles.Inclure(TypeDefinitionProtocole::UDP);
    if (FTcpActive)
        protocoles.Inclure(TypeDefinitionProtocole::TCP);
    // An empty set would mean both to the endpoint: with neither enabled nothing starts.
    if (protocoles.Vide())
        return;
    // A fresh context is built instead of changing the caller's. Only the two checks, on the
    // base's location and on the backup archive, are copied from it, and both are false when
    // AContexte is null.
    TContexteActivation contexte(protocoles, AContexte != nullptr && AContexte->VerifierEmplacementBase(),
                                 AContexte != nullptr && AContexte->VerifierArchiveSauvegarde());
    TKxClientServeur::Activer(&contexte, AForcer);
    // The inherited activation returns nothing usable here, so success is read from the state. The
    // identification keys are prepared and the listening ports logged only for a server that
    // really started.
    if (ServeurActif()) {
        PreparerClesIdentification();
        JournaliserEcoute(protocoles);
    }
}

// Activer has already returned on an empty set, so when neither the double case nor TCP alone
// applies, the last text can only mean UDP alone.
void TKxServeur::JournaliserEcoute(const TypeEnsembleProtocoles& AProtocoles)
{
    // A first run's only word that it is ready, and where to reach it.
    const bool udp = AProtocoles.Contient(TypeDefinitionProtocole::UDP);
    const bool tcp = AProtocoles.Contient(TypeDefinitionProtocole::TCP);
    QString texte = udp && tcp ? Format(KxServeur_RS_AEcouteTcpUdp_SS(), {PortLocalTcp(), PortLocalUdp()})
                    : tcp      ? Format(KxServeur_RS_AEcouteTcp_S(), {PortLocalTcp()})
                               : Format(KxServeur_RS_AEcouteUdp_S(), {PortLocalUdp()});
    // The remote administration's address is added to the same event, and only when there is one,
    // so a server without it logs just its ports.
    if (const QString administration = AdresseAdministrationADistance(); !administration.isEmpty())
        texte += Format(KxServeur_RS_AdministrationADistance_S(), {administration});
    if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->EcrireEvenement(QStringLiteral("Application"), I_JournalEvenements_RS_PrioriteInfo(),
                                  KxServeur_RS_ServeurActif(), texte, 1);
}

void TKxServeur::Desactiver(TContexteDesactivation* AContexte, bool AForcer)
{
    TKxClientServeur::Desactiver(AContexte, AForcer);
}

QString TKxServeur::GetPortUdpServeur()
{
    return PortLocalUdp();
}

// The first non-empty port given is remembered and never replaced here; each later call changes
// only the port in use. After "5000" then "6000", the port is 6000 and FPremierPortUdp still holds
// "5000", which is what RestaurerPorts puts back. Going back through this setter is harmless, as
// the remembered value is no longer empty. The TCP port follows the same rule.
void TKxServeur::SetPortUdpServeur(const QString& APort)
{
    if (FPremierPortUdp.isEmpty() && !APort.isEmpty())
        FPremierPortUdp = APort;
    DefinirPortLocalUdp(APort);
}

QString TKxServeur::GetPortTcpServeur()
{
    return PortLocalTcp();
}

void TKxServeur::SetPortTcpServeur(const QString& APort)
{
    if (FPremierPortTcp.isEmpty() && !APort.isEmpty())
        FPremierPortTcp = APort;
    DefinirPortLocalTcp(APort);
}

void TKxServeur::RestaurerPorts()
{
    // Before any port was given there is nothing to go back to.
    if (!FPremierPortUdp.isEmpty())
        SetPortUdpServeur(FPremierPortUdp);
    if (!FPremierPortTcp.isEmpty())
        SetPortTcpServeur(FPremierPortTcp);
}

// The empty TDateTime stands in for a date the caller has no way to give here. Without a TCP
// communication the request is dropped.
void TKxServeur::DeconnecterClient(int32_t AIdent, TypeModeDeconnexionApplicatif ASignal)
{
    if (CommunicationTcp() != nullptr)
        CommunicationTcp()->DeconnecterClient(AIdent, ASignal, TDateTime());
}

// The look-up fills a copy of the record, so the new value takes effect only when that copy is
// written back under the record number just found. An unknown connection is ignored. The TCP
// communication needs no test before the write: the look-up cannot succeed without one.
void TKxServeur::SetIdentServeurDonnees(int32_t AIdent, uint32_t AValeur)
{
    uint32_t numero = 0;
    TypeClientIP client;
    if (!TrouverClientConnecte(AIdent, numero, client))
        return;
    client.IdentServeurDonnees = AValeur;
    CommunicationTcp()->ModifierClientConnecteAvecNotifications(numero, client, false);
}

void TKxServeur::SetIdentServeurSecondaire(int32_t AIdent, uint32_t AValeur)
{
    uint32_t numero = 0;
    TypeClientIP client;
    if (!TrouverClientConnecte(AIdent, numero, client))
        return;
    client.IdentServeurSecondaire = AValeur;
    CommunicationTcp()->ModifierClientConnecteAvecNotifications(numero, client, false);
}

// Despite its name, ANumero is used as the connection's identifier, not as a record number in the
// table; the record number found on the way is discarded.
bool TKxServeur::GetClientConnecte(int32_t ANumero, TypeClientIP& AClient)
{
    uint32_t numero = 0;
    return TrouverClientConnecte(ANumero, numero, AClient);
}

// Only connections granted one of the three rights listed, to modify, to modify with restrictions
// or to consult, count as the user being connected. A user whose connection is in any other status
// is reported as absent.
bool TKxServeur::TrouverClientConnecteDUtilisateur(int32_t AIdentUtilisateur)
{
    if (CommunicationTcp() == nullptr)
        return false;
    return CommunicationTcp()->TrouverClientConnecteDUtilisateur(0, uint32_t(AIdentUtilisateur),
                                                                 {TypeStatutConnection::AutoriseModif,
                                                                  TypeStatutConnection::AutoriseModifRestreinte,
                                                                  TypeStatutConnection::AutoriseConsult});
}

void TKxServeur::GestionGenreBaseDemandee(int32_t AIdentConnexion, TypeGenreBaseDemandee AGenre,
                                          const QString& ANomBase)
{
    if (CommunicationTcp() == nullptr)
        return;
    // The communication handles the request first, and the record is read afterwards, so what is
    // tested below is its content after that handling.
    CommunicationTcp()->GestionGenreBaseDemandee(AIdentConnexion, AGenre, ANomBase);
    if (AGenre != TypeGenreBaseDemandee::GBD_Nul && AGenre != TypeGenreBaseDemandee::GBD_BasePubliee)
        return;
    uint32_t numero = 0;
    TypeClientIP client;
    // A connection that is its own parent has nobody to tell. For example, connection 12 whose
    // parent is 5 makes connection 5 receive the command about 12, while a request from connection
    // 5, its own parent, stops here.
    if (!TrouverClientConnecte(AIdentConnexion, numero, client) || client.IdentConnexionParent == client.IdentConnexion)
        return;
    SignalerChargementBaseAuParent(client, AGenre);
}

// --- look-ups -----------------------------------------------------------------------------------

bool TKxServeur::TrouverClientConnecte(int32_t AIdentConnexion, uint32_t& ANumero, TypeClientIP& AClient) const
{
    // The number is reset before the search, so a caller never sees a stale one when there is no
    // communication. A true result also proves that the TCP communication exists, which several
    // callers rely on when they use it without testing.
    ANumero = 0;
    return CommunicationTcp() != nullptr &&
           CommunicationTcp()->TrouverClientConnecteDIdent(AIdentConnexion, ANumero, AClient);
}

// The same order name can give a class for one connection and null for another, since the factory
// is asked with the connection's state and kind. For an unknown connection both are -1.
TClass TKxServeur::ClasseOrdre(int32_t AIdentConnexion, const QString& ANomOrdre)
{
    int etat = 0;
    int genre = 0;
    EtatConnexion(AIdentConnexion, etat, genre);
    return FabriqueOrdres().ClasseAutorisee(ANomOrdre, etat, genre);
}

// Fills the pair the factory needs. It always assigns both outputs, so callers need not care about
// their former values.
void TKxServeur::EtatConnexion(int32_t AIdentConnexion, int& AEtat, int& AGenre)
{
    // Asked for every order received: the connection's record is read where it lies, not copied
    // with its texts.
    const TXiClientConnecte* table = GetTableClientConnecte();
    const TypeClientIP* client = table != nullptr ? table->ParIdent(AIdentConnexion) : nullptr;
    if (client == nullptr) {
        // Outside every list: nothing is made for a connection the server does not know.
        AEtat = -1;
        AGenre = -1;
        return;
    }
    AEtat = EtatFabrique(*client);
    AGenre = int(client->GenreClient);
}

// Login adds a state above the authentication steps. An authenticated and logged connection gets
// EtatFabriqueLogue; any other gets its step as a number. A status that says logged is not enough
// by itself: without EA_Authentifie the step's number is still returned.
int TKxServeur::EtatFabrique(const TypeClientIP& AClient)
{
    if (AClient.EtapeAuthentification == TypeEtapeAuthentification::EA_Authentifie && EstLogue(AClient.Statut))
        return EtatFabriqueLogue;
    return int(AClient.EtapeAuthentification);
}

// Gives text fit for a message in every outcome: the host when the socket is known, one wording
// when it is not, and another when the search itself failed. Standard exceptions are traced and
// stay here.
void TKxServeur::InfosClientDeSocket(uint64_t ASocket, int32_t& AIdent, QString& AHost)
{
    AIdent = 0;
    try {
        uint32_t numero = 0;
        TypeClientIP client;
        if (CommunicationTcp() == nullptr ||
            !CommunicationTcp()->TrouverClientConnecteDeSocket(ASocket, numero, client)) {
            AHost = KxServeur_RS_ClientInconnu();
            return;
        }
        AIdent = client.IdentConnexion;
        AHost = client.Host;
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("InfosClientDeSocket"));
        // Reset again because the failure may come after the identifier was read, while the host
        // text was being copied.
        AIdent = 0;
        AHost = KxServeur_RS_ClientIndetermine();
    }
}

void TKxServeur::GetInfosSocket(ISocketClient& ASocket, int32_t& AIdentConnexion, QString& ATexte)
{
    InfosClientDeSocket(ASocket.Numero(), AIdentConnexion, ATexte);
}

// Gives 0 when the connection is unknown. ExecuterOrdreReseauTcp uses it to name the client under
// its identifier on the linked server.
int32_t TKxServeur::GetIdentConnexionServeur(int32_t AIdentConnexion)
{
    uint32_t numero = 0;
    TypeClientIP client;
    return TrouverClientConnecte(AIdentConnexion, numero, client) ? client.IdentConnexionServeur : 0;
}

// --- the authorisation rule ---------------------------------------------------------------------

bool TKxServeur::TraitementOrdreReseauAutorise(int32_t AIdentConnexion, const QString& ANomOrdre,
                                               int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur)
{
    // Asked for every order received: the connection's record is read where it lies, not copied
    // with its texts (nothing below runs a handler that could remove it).
    const TXiClientConnecte* table = GetTableClientConnecte();
    // A connection without a record is refused at once, before the factory or the hook is asked.
    const TypeClientIP* client = table != nullptr ? table->ParIdent(AIdentConnexion) : nullptr;
    if (client == nullptr)
        return false;
    // Whatever the order, a connection that has not proved its identity has none.
    if (client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
        return false;
    // No class is not a refusal by itself: the order is simply not a request, it skips the cipher
    // and login tests, and the hook or the last line decides. ExecuterOrdreReseauTcp can then
    // relay an order this server has no class for.
    const TClass classe = FabriqueOrdres().ClasseAutorisee(ANomOrdre, EtatFabrique(*client), int(client->GenreClient));
    const bool requete = classe != nullptr && classe->InheritsFrom(TRequeteReseau::Classe());
    // Both directions must be ciphered, because a request's arguments arrive by one and its result
    // leaves by the other. With ciphered sending but reception that is only compressed, the
    // request is refused.
    if (requete && !(FluxChiffre(client->InfosFluxDonnees.Format[SensEmission]) &&
                     FluxChiffre(client->InfosFluxDonnees.Format[SensReception])))
        return false;
    // A client acts as its user only once that user's login is granted: an account whose login
    // was refused (its state, its group on the data server) calls nothing with its own rights.
    // The server kinds answer for their account through its administration of their server.
    if (requete && !EstGenreServeurBU(client->GenreClient) && !EstLogue(client->Statut))
        return false;
    // When a hook is set its answer is final and the exclusive mode below is not consulted, so a
    // hook that has to respect that mode must test it itself. It is reached only after the
    // identity, cipher and login tests, which it can therefore narrow but not widen.
    if (FSurTraitementOrdreReseauAutorise)
        return FSurTraitementOrdreReseauAutorise(AIdentConnexion, ANomOrdre, AAutorisationsSpeciales,
                                                 AIdentifiantInterlocuteur);
    // Exclusive mode holds back requests only; the other orders of an authenticated connection
    // still pass.
    return !requete || !ModeExclusif();
}

// Answers for the hook alone, and true when none is set. The tests of identity, cipher and login
// are not made here but in TraitementOrdreReseauAutorise, so this result does not by itself permit
// an order.
bool TKxServeur::SurTraitementOrdreReseauAutorise(int32_t AIdentConnexion, const QString& ANomOrdre,
                                                  int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur)
{
    return !FSurTraitementOrdreReseauAutorise ||
           FSurTraitementOrdreReseauAutorise(AIdentConnexion, ANomOrdre, AAutorisationsSpeciales,
                                             AIdentifiantInterlocuteur);
}

// Asks the whole rule for a name alone, with no special authorisation and no interlocutor, which a
// hook receives as two zeros.
bool TKxServeur::OrdreReseauAutorise(int32_t AIdentConnexion, const QString& ANomOrdre)
{
    return TraitementOrdreReseauAutorise(AIdentConnexion, ANomOrdre, 0, 0);
}

// --- received orders ----------------------------------------------------------------------------

void TKxServeur::ExecuterOrdreReseauTcp(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                        const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                        int32_t AIdentifiantInterlocuteur, QByteArray& AOrdre)
{
    // Orders received by TCP are run or relayed only for an exchange with a single peer; any other
    // kind is dropped without an answer.
    if (AInfosEchange.Genre != TypeGenreEchange::GE_Unique)
        return;
    TTextePrete pret(FNomOrdreRecu, ANomOrdre);
    const QString& nom = pret.Bloc();
    // Two cases lead on to the relay: the factory gives no class for this connection, or the order
    // addresses an interlocutor not registered here. An order dropped because its connection is
    // gone or not authenticated counts as handled and is not relayed.
    const TClass classe = ClasseOrdre(AInfosEchange.IdentConnexion, nom);
    if (classe != nullptr &&
        DeserialiserEtGererOrdreReseauTcp(classe, AAdresse, AInfosEchange, nom, AAutorisationsSpeciales,
                                          AIdentifiantInterlocuteur, AOrdre, true))
        return;
    // The linked server must be both active and equipped with a TCP communication. Otherwise the
    // sender is told that the relay is impossible instead of being left waiting.
    TKxClientServeur* lien = ServeurLie();
    if (lien != nullptr && lien->GetActif() && lien->CommunicationTcp() != nullptr) {
        QByteArray octets = AOrdre;
        // The order goes on with its name, authorisations and interlocutor unchanged, but the
        // connection's identifier is translated, since the linked server knows this client under
        // another one. The bytes sent are a copy, so AOrdre keeps what was received.
        lien->CommunicationTcp()->EnvoyerOrdreReseau(
            {GetIdentConnexionServeur(AInfosEchange.IdentConnexion), TypeGenreEchange::GE_Unique}, ANomOrdre,
            AAutorisationsSpeciales, AIdentifiantInterlocuteur, octets);
        return;
    }
    RepondreException(TransportTcp, AInfosEchange.IdentConnexion, AIdentifiantInterlocuteur, AOrdre,
                      KxServeur_RS_RetransmissionImpossible());
}

void TKxServeur::ExecuterOrdreReseauUdp(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                        const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                        int32_t AIdentifiantInterlocuteur, QByteArray& AOrdre)
{
    // UDP accepts broadcasts as well as single exchanges, unlike TCP.
    if (AInfosEchange.Genre != TypeGenreEchange::GE_Unique && AInfosEchange.Genre != TypeGenreEchange::GE_Diffusion)
        return;
    const QString nom = ANomOrdre;
    // No table of connections is consulted for UDP: the factory is asked with state 0 and kind 0,
    // so only classes allowed for that pair can run. There is no relay either; an order that finds
    // no class or is not handled goes straight to the exception below.
    const TClass classe = FabriqueOrdres().ClasseAutorisee(nom, 0, 0);
    if (classe != nullptr &&
        DeserialiserEtGererOrdreReseauUdp(classe, AAdresse, AInfosEchange, nom, AAutorisationsSpeciales,
                                          AIdentifiantInterlocuteur, AOrdre))
        return;
    RepondreException(TransportUdp, AInfosEchange.IdentConnexion, AIdentifiantInterlocuteur, AOrdre,
                      KxServeur_RS_RetransmissionImpossible());
}

// Builds an order whose effect at the other end is to raise AMessage there, then chooses between
// an answer and an ordinary order by reading the original bytes in AOrdre. Those bytes must
// therefore still be as they were received.
void TKxServeur::RepondreException(uint8_t ATransport, int32_t AIdentConnexion, int32_t AIdentifiantInterlocuteur,
                                   const QByteArray& AOrdre, const QString& AMessage)
{
    Ref<IInterlocuteur> interlocuteur =
        CreerInterlocuteurClientUnique(AIdentifiantInterlocuteur, this, ATransport, AIdentConnexion);
    TOrdreDeclencherException ordre(Exception(AMessage), interlocuteur.get());
    // A sender that waits for an answer gets the exception as that answer, so its wait ends
    // at once; any other gets it as an order.
    if (ReponseAttendue(AOrdre)) {
        RepondreOrdreReseau(ATransport, &ordre, AIdentConnexion);
        return;
    }
    Ref<IResultat> reponse;
    // By UDP the recipient is worked out by the communication itself. By TCP, or when the UDP
    // communication is missing, the connection's identifier with a single exchange is enough. The
    // order is sent asynchronously and its result is not read.
    EnvoyerOrdreAsynchrone(ATransport,
                           ATransport == TransportUdp && CommunicationUdp() != nullptr
                               ? CommunicationUdp()->AuDestinataire(AIdentConnexion)
                               : TypeInfosEchange{AIdentConnexion, TypeGenreEchange::GE_Unique},
                           &ordre, 0, reponse);
}

// False has one meaning only: the interlocutor is not registered here, and the caller may try
// something else. True covers an order that ran, one whose exception was caught, and one dropped
// because its connection is unknown or not authenticated; none of these should be relayed or
// answered with the relay's exception.
bool TKxServeur::DeserialiserEtGererOrdreReseauTcp(TClass AClasse, const sockaddr_in& AAdresse,
                                                   const TypeInfosEchange& AInfosEchange, const QString& ANomOrdre,
                                                   int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur,
                                                   const QByteArray& AOrdre, bool APreTraiter)
{
    if (!GetInterlocuteurRecense(AIdentifiantInterlocuteur))
        return false;
    // Read in place, its values taken before anything runs that could remove the record.
    const TXiClientConnecte* table = GetTableClientConnecte();
    const TypeClientIP* client = table != nullptr ? table->ParIdent(AInfosEchange.IdentConnexion) : nullptr;
    if (client == nullptr)
        return true;
    // Nothing runs for a connection that has not authenticated, whoever let the order through.
    if (client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
        return true;

    // The inherited method does the reading and the execution; this one adds the user context and
    // the handling of exceptions around it.
    ExecuterCommeClient(*client, [&] {
        TKxClientServeur::DeserialiserEtGererOrdreReseauTcp(AClasse, AAdresse, AInfosEchange, ANomOrdre,
                                                            AAutorisationsSpeciales, AIdentifiantInterlocuteur, AOrdre,
                                                            APreTraiter);
    });
    return true;
}

// The connection is looked up when the work finally runs, not when it was put off: in between it
// may have closed or stopped being authenticated, and the work is then dropped without a word. The
// rights applied are likewise those of the record at this moment.
void TKxServeur::ExecuterOrdreDiffere(int32_t AIdentConnexion, const std::function<void()>& AExecuter)
{
    const TXiClientConnecte* table = GetTableClientConnecte();
    const TypeClientIP* client = table != nullptr ? table->ParIdent(AIdentConnexion) : nullptr;
    if (client == nullptr || client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
        return;
    ExecuterCommeClient(*client, AExecuter);
}

// AClient refers to a record lying in the table, which the work may remove. Everything needed from
// it is read before AExecuter is called, and nothing may be read from it afterwards.
void TKxServeur::ExecuterCommeClient(const TypeClientIP& AClient, const std::function<void()>& AExecuter)
{
    const Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    // Optional because there may be no service to build it from; the work then runs without a
    // context being set. It is declared outside the try block, so the context is still in place
    // while the catch clause runs and is released only when the method returns or throws.
    std::optional<TPorteeContexteUtilisateurConnecte> portee;
    if (gestion) {
        // The scope is opened before the context is defined, so that leaving the method ends what
        // DefinirContexte sets for this one order.
        portee.emplace(*gestion);
        // The rights are those of the user the connection authenticated as: neither the kind of
        // program the peer declared nor the guest login make it the super user.
        gestion->DefinirContexte(AClient.IdentConnexion, AClient.IdentConnexionServeur, AClient.IdentConnexionServeur,
                                 AClient.Statut, AClient.GenreUtilisateur, AClient.IdentUtilisateur,
                                 AClient.IdentEtendu);
    }
    // An Exception stops here and does not reach the caller, which goes on as if the order had
    // been handled. Exceptions of other types are not caught and go up.
    try {
        AExecuter();
    } catch (const Exception& e) {
        GestionExceptionArretServeur(e, QString::fromUtf16(SourceDeserialiser));
    }
}

// Acts only on exceptions that also implement IArretServeurNecessaire, found by a cast across the
// object's real type; the others are left without any effect. The exception must be passed by
// reference for that type to be kept.
void TKxServeur::GestionExceptionArretServeur(const std::exception& AException, const QString& ASource)
{
    if (dynamic_cast<const IArretServeurNecessaire*>(&AException) == nullptr)
        return;
    // The lambda holds its own copy of the handle to the flag, not a reference to the member,
    // because it may run after the server has been destroyed. The flag has to be tested before
    // anything is reached through this.
    auto arreter = [this, vivant = FVivantServeur] {
        if (!*vivant)
            return;
        // This body may be called by a Qt timer, and Qt does not support exceptions thrown through
        // its event loop, so standard exceptions are traced here.
        try {
            TContexteDesactivation contexte({}, TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, false);
            Desactiver(&contexte, true);
        } catch (const std::exception&) {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"),
                                                 QStringLiteral("GestionExceptionArretServeur"));
        }
    };
    try {
        // The failure is met in the middle of an order received from one of the communications to
        // be closed. A zero timer puts the stop off until the event loop regains control, when
        // that call has unwound. Without an application object there is no such loop to rely on,
        // and the stop is made at once.
        if (QCoreApplication::instance() != nullptr)
            QTimer::singleShot(0, QCoreApplication::instance(), arreter);
        else
            arreter();
        // Written after the stop has been arranged, so that a journal that fails cannot prevent
        // it.
        if (const Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
            journaux->EcrireEvenement(QStringLiteral("Base"), I_JournalEvenements_RS_PrioriteErreur(), ASource,
                                      QStringLiteral("GestionExceptionArretServeur"), 1);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("GestionExceptionArretServeur"));
    }
}

// --- host information and client events ---------------------------------------------------------

void TKxServeur::RemplirInfosHostServeur(int32_t /*AIdentConnexion*/, TypeEnvoiHostServeur& AInfos)
{
    // Port 0 tells the peer that there is no TCP communication. The hook comes next and may change
    // it, but IdentServeurDonnees is assigned after the hook, so a value the hook puts there is
    // overwritten.
    AInfos.PortTCP = CommunicationTcp() != nullptr ? CommunicationTcp()->GetPortNum() : 0;
    if (FSurRemplirInfosHostServeur)
        FSurRemplirInfosHostServeur(this, AInfos);
    AInfos.IdentServeurDonnees = IdentServeurDonnees();
}

void TKxServeur::SurChangementClientsPresents()
{
    // The single hook is called before the event's subscribers. The event is tested first because
    // there may be nothing to invoke.
    if (FSurChangementPresence)
        FSurChangementPresence(this);
    if (auto evenement = Invocation<TEvenementChangementClientsPresents>())
        evenement();
}

void TKxServeur::SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                                const TypeTableauInfosConnexions& AInfosConnexions)
{
    if (auto evenement = Invocation<TEvenementChangementsClientsConnectes>())
        evenement(AChangement, AInfosConnexions);
}

void TKxServeur::SurReceptionHostClient(int32_t AIdentConnexion, const TypeEnvoiHostClient& AHost)
{
    if (FSurReceptionHostClient)
        FSurReceptionHostClient(this, AIdentConnexion, AHost);
}

// Reports requests only: the cast gives null for any other order, and for a null pointer, and the
// method then returns. The hook is called before the inherited-style follow-up in
// ApresDebutRequete; SurFinRequete keeps the same order at the other end.
void TKxServeur::SurDebutRequete(TOrdreReseau* AOrdre)
{
    if (dynamic_cast<TRequeteReseau*>(AOrdre) == nullptr)
        return;
    if (FSurDebutRequete)
        FSurDebutRequete(this, AOrdre->Emetteur());
    ApresDebutRequete(AOrdre->Emetteur());
}

void TKxServeur::SurFinRequete(TOrdreReseau* AOrdre)
{
    if (dynamic_cast<TRequeteReseau*>(AOrdre) == nullptr)
        return;
    if (FSurFinRequete)
        FSurFinRequete(this, AOrdre->Emetteur());
    ApresFinRequete(AOrdre->Emetteur());
}

void TKxServeur::SurConnexion(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur)
{
    // Entered in the set before the inherited handling, so that anything this handling triggers
    // already finds the connection there. SurDeconnexion removes it first for the same reason.
    FConnexionsEnPoignee.insert(AIdentConnexion);
    TKxClientServeur::SurConnexion(ACommunication, AIdentConnexion, AIdentConnexionServeur);
}

void TKxServeur::SurDeconnexion(TObject* ACommunication, int32_t AIdentConnexion, int32_t AIdentConnexionServeur)
{
    FConnexionsEnPoignee.erase(AIdentConnexion);
    TKxClientServeur::SurDeconnexion(ACommunication, AIdentConnexion, AIdentConnexionServeur);
}

void TKxServeur::SurDeconnexionApplicatif(TObject* ACommunication, int32_t AIdentConnexion,
                                          TypeModeDeconnexionApplicatif ACause, TDateTime ADate)
{
    TKxClientServeur::SurDeconnexionApplicatif(ACommunication, AIdentConnexion, ACause, ADate);
}

// --- user-base changes --------------------------------------------------------------------------

void TKxServeur::SurChangementServeursDonnees(TypeGenreModifBU AGenre, uint32_t AIdent, TXiServeurDonnees* ATable)
{
    // The five handlers of base changes share this pattern: broadcast, then the inherited
    // handling. A standard exception while the order is built or sent is traced inside
    // DiffuserChangement, so it does not keep the inherited part from running. The broadcast reads
    // the record again from the controller's base; ATable serves only the inherited call.
    DiffuserChangement(TypeGenreTableBU::GT_ServeurDonnees, AGenre, AIdent);
    TKxClientServeur::SurChangementServeursDonnees(AGenre, AIdent, ATable);
}

void TKxServeur::SurChangementServeursSecondaires(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                  TXiServeurSecondaire* ATable)
{
    DiffuserChangement(TypeGenreTableBU::GT_ServeurSecondaire, AGenre, AIdent);
    TKxClientServeur::SurChangementServeursSecondaires(AGenre, AIdent, ATable);
}

void TKxServeur::SurChangementUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent, TXiUtilisateur* ATable)
{
    DiffuserChangement(TypeGenreTableBU::GT_Utilisateur, AGenre, AIdent);
    TKxClientServeur::SurChangementUtilisateurs(AGenre, AIdent, ATable);
}

void TKxServeur::SurChangementGroupesUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                  TXiGroupeUtilisateurs* ATable)
{
    DiffuserChangement(TypeGenreTableBU::GT_GroupeUtilisateurs, AGenre, AIdent);
    TKxClientServeur::SurChangementGroupesUtilisateurs(AGenre, AIdent, ATable);
}

void TKxServeur::SurChangementAffectationsUtilisateurs(TypeGenreModifBU AGenre, uint32_t AIdent,
                                                       TXiAffectationUtilisateur* ATable)
{
    DiffuserChangement(TypeGenreTableBU::GT_AffectationUtilisateur, AGenre, AIdent);
    TKxClientServeur::SurChangementAffectationsUtilisateurs(AGenre, AIdent, ATable);
}

void TKxServeur::DiffuserChangement(TypeGenreTableBU ATable, TypeGenreModifBU AGenre, uint32_t AIdent)
{
    if (!DiffusionActive())
        return;
    try {
        // The registered interlocutor for broadcasts is what carries the order to many receivers.
        // If it is not registered, the change is simply not announced.
        Ref<IInterlocuteur> diffusion = GetInterlocuteurRecense(IdentifiantInterlocuteurDiffusion);
        if (!diffusion)
            return;
        // Changes to data servers and secondary servers are offered to every connection, logged in
        // or not, while users, groups and assignments are offered to logged ones only. The filter
        // set below still narrows the first case to authenticated connections.
        const int32_t option =
            ATable == TypeGenreTableBU::GT_ServeurDonnees || ATable == TypeGenreTableBU::GT_ServeurSecondaire
                ? AutorisationDiffusionTousConnectes
                : AutorisationDiffusionTousLogues;
        // Users leave by their own path, before the common filter is set, because their order
        // differs according to the receiver and each version needs its own filter.
        if (ATable == TypeGenreTableBU::GT_Utilisateur) {
            DiffuserChangementUtilisateur(AGenre, AIdent, option, diffusion.get());
            return;
        }
        // Nothing of the base goes to a connection that has not proved who it is (its flows
        // are not even ciphered yet), whatever the exchange kind lets through.
        TPorteeFiltreDiffusion filtre(CommunicationTcp(), EstAuthentifie);
        // Built and sent while the filter is alive. Moving the sending out of this block would let
        // the order go to connections the filter rejects.
        TObjetPossede<TOrdreReseau> ordre = CreerOrdreModification(ATable, AGenre, AIdent, diffusion.get());
        if (!ordre)
            return;
        Ref<IResultat> reponse;
        ordre->Executer(TComportementAsynchrone::Classe(), option, reponse);
    } catch (const std::exception&) {
        // A change already made is not undone because a copy could not be told of it.
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("DiffuserChangement"));
    }
}

void TKxServeur::DiffuserChangementUtilisateur(TypeGenreModifBU AGenre, uint32_t AIdent, int32_t AOption,
                                               IInterlocuteur* ADiffusion)
{
    TXiClientConnecte* table = GetTableClientConnecte();
    if (table == nullptr)
        return;
    // A user's password goes only to the programs of a server kind, which check logins
    // themselves: the order is written once for them and once, without it, for the others, each
    // as one broadcast whose frame is compressed once and only ciphered per receiver. A kind no
    // logged-in connection has costs nothing.
    bool serveurs = false;
    bool autres = false;
    // One walk of the records where they lie: at a thousand connections, a copy of the numbers
    // and a look-up per number cost the loop's thread more than the frame's making.
    table->PourChaqueConnexion([&](int32_t AIdent, TConnexionTcp& AConnexion) {
        // Inside this lambda AIdent is the connection's identifier and hides the method's
        // parameter of the same name, which is the changed user's identifier.
        const TypeClientIP& client = AConnexion.Client();
        // Only a logged and authenticated connection that is its own parent makes a version worth
        // building. The walk decides which versions are needed; the choice of receivers is left to
        // the filter of each pass.
        if (client.IdentConnexionParent != AIdent || !EstLogue(client.Statut) || !EstAuthentifie(client))
            return;
        (EstGenreServeurBU(client.GenreClient) ? serveurs : autres) = true;
    });
    // With one logged server program and forty clients, both flags are true and two orders leave.
    // With the forty clients alone, serveurs stays false, the first pass is skipped and a single
    // order is built.
    for (const bool versServeurs : {true, false}) {
        if (!(versServeurs ? serveurs : autres))
            continue;
        // Replaced at each pass, since the object dies at the end of the loop's body. The two
        // filters exclude each other, so no connection receives both versions.
        TPorteeFiltreDiffusion filtre(CommunicationTcp(), [versServeurs](const TypeClientIP& AClient) {
            return EstAuthentifie(AClient) && EstGenreServeurBU(AClient.GenreClient) == versServeurs;
        });
        // A new order for each pass, because the kind of receiver is set on the order itself and
        // decides what it writes; the record is read from the base again each time.
        TObjetPossede<TOrdreReseau> ordre =
            CreerOrdreModification(TypeGenreTableBU::GT_Utilisateur, AGenre, AIdent, ADiffusion);
        if (!ordre)
            return;
        if (auto* utilisateur = dynamic_cast<TOrdreModificationUtilisateur*>(ordre.get()))
            utilisateur->SetGenreDestinataire(versServeurs ? TypeGenreProcess::GP_Serveur
                                                           : TypeGenreProcess::GP_Client);
        Ref<IResultat> reponse;
        ordre->Executer(TComportementAsynchrone::Classe(), AOption, reponse);
    }
}

// False when TCP is not active or when this process has no user base of its own, which spares
// DiffuserChangement the making of an order nobody would receive or that would hold nothing.
bool TKxServeur::DiffusionActive()
{
    if (!GetActifTcp())
        return false;
    // Only the controller's own base, the copy every other one follows, is sent.
    const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    return gestion && gestion->GetBaseXiUTI() != nullptr;
}

TObjetPossede<TOrdreReseau> TKxServeur::CreerOrdreModification(TypeGenreTableBU ATable, TypeGenreModifBU AGenre,
                                                               uint32_t AIdent, IInterlocuteur* AInterlocuteur)
{
    const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    // A missing base is not an error here: each case passes a null table on, and OrdreModification
    // then builds the order around a default record.
    TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
    switch (ATable) {
    case TypeGenreTableBU::GT_ServeurDonnees:
        return OrdreModification<TOrdreModificationServeurDonnees, TypeServeurDonnees>(
            base ? base->XiServeurDonnees() : nullptr, AGenre, AIdent, AInterlocuteur);
    case TypeGenreTableBU::GT_ServeurSecondaire:
        return OrdreModification<TOrdreModificationServeurSecondaire, TypeServeurSecondaire>(
            base ? base->XiServeurSecondaire() : nullptr, AGenre, AIdent, AInterlocuteur);
    case TypeGenreTableBU::GT_Utilisateur:
        return OrdreModification<TOrdreModificationUtilisateur, TypeUtilisateur>(base ? base->XiUtilisateur() : nullptr,
                                                                                 AGenre, AIdent, AInterlocuteur);
    case TypeGenreTableBU::GT_GroupeUtilisateurs:
        return OrdreModification<TOrdreModificationGroupeUtilisateurs, TypeGroupeUtilisateurs>(
            base ? base->XiGroupeUtilisateurs() : nullptr, AGenre, AIdent, AInterlocuteur);
    case TypeGenreTableBU::GT_AffectationUtilisateur:
        return OrdreModification<TOrdreModificationAffectationUtilisateur, TypeAffectationUtilisateur>(
            base ? base->XiAffectationUtilisateur() : nullptr, AGenre, AIdent, AInterlocuteur);
    // A table kind without a change order gives an empty pointer, which the callers test before
    // sending. A new kind of table needs its case here, or its changes are silently not broadcast.
    default: return {};
    }
}

// The command goes to the parent's connection but carries the child's identifier, so the parent
// knows which of its connections the base request concerns. The caller must have checked that the
// two differ.
void TKxServeur::SignalerChargementBaseAuParent(const TypeClientIP& AEnfant, TypeGenreBaseDemandee AGenre)
{
    const Ref<IInterlocuteur> parent = CreerInterlocuteurClientUnique(IdentifiantInterlocuteurDiffusion, this,
                                                                      TransportTcp, AEnfant.IdentConnexionParent);
    TCommandeModificationChargementBase commande(parent.get(), uint32_t(AEnfant.IdentConnexion), AGenre);
    Ref<IResultat> reponse;
    commande.Executer(TComportementAsynchrone::Classe(), 0, reponse);
}

bool TKxServeur::ReponseAttendue(const QByteArray& AOrdre) const
{
    // The reader of this mark belongs to the TCP communication, even when the bytes came by UDP.
    // Without that communication or its reader the answer is true, and RepondreException then
    // replies instead of sending a separate order.
    const TCommunicationTcpServeur* tcp = CommunicationTcp();
    // Bytes that cannot tell count as waiting: an answer nobody waits for is dropped.
    return tcp == nullptr || !tcp->LectureReponseAttendue ||
           tcp->LectureReponseAttendue(reinterpret_cast<const uint8_t*>(AOrdre.constData()), uint32_t(AOrdre.size()));
}

// --- TKxServeurLicences ---------------------------------------------------------------------------

TKxServeurLicences::TKxServeurLicences(TClassBlackListageClientServeur* ABlackList,
                                       TClassLimitationDemandeDePresence* ALimitation)
    : TKxServeur(ABlackList, ALimitation)
{
    SetGenreServeur(1);
}

void TKxServeurLicences::SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                                        const TypeTableauInfosConnexions& AInfosConnexions)
{
    TKxServeur::SurChangementsClientsConnectes(AChangement, AInfosConnexions);
}

void TKxServeurLicences::SurDeconnexionApplicatif(TObject* ACommunication, int32_t AIdentConnexion,
                                                  TypeModeDeconnexionApplicatif ACause, TDateTime ADate)
{
    uint32_t numero = 0;
    TypeClientIP client;
    // Done before the inherited handling, while the record can still tell the two cases apart. A
    // connection that is its own parent, say 7 with parent 7, is disconnected by the
    // communication; a child, say 9 with parent 7, goes through ClientNumeroDeconnecte instead. A
    // connection no longer in the table skips both, and the inherited handling runs all the same.
    if (TrouverClientConnecte(AIdentConnexion, numero, client)) {
        if (client.IdentConnexionParent == client.IdentConnexion)
            CommunicationTcp()->DeconnecterClientNumero(numero, TypeModeDeconnexionApplicatif::MDA_Aucun, TDateTime());
        else
            CommunicationTcp()->ClientNumeroDeconnecte(numero);
    }
    TKxServeur::SurDeconnexionApplicatif(ACommunication, AIdentConnexion, ACause, ADate);
}

void TKxServeurLicences::SurCommunicationPrete(int32_t AIdentLocal, int32_t AIdentDirect, int32_t AIdentServeurDonnees,
                                               int32_t AIdentServeurLicences)
{
    // The identifiers are sent over TCP before the inherited step, so that whatever this step
    // sends comes after them. Without a TCP communication only the inherited step is done.
    if (CommunicationTcp() != nullptr)
        CommunicationTcp()->EnvoyerIdentConnexion(AIdentDirect, AIdentLocal, AIdentDirect, AIdentServeurDonnees,
                                                  AIdentServeurLicences);
    TKxServeur::SurCommunicationPrete(AIdentLocal, AIdentDirect, AIdentServeurDonnees, AIdentServeurLicences);
}

} // namespace orv
