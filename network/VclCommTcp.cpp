#include "network/VclCommTcp.h"

#include "foundation/Codage.h"
#include "foundation/Hachage.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "foundation/PoolTravailleurs.h"
#include "foundation/TraceSimple.h"
#include "network/BlackListageClientServeur.h"
#include "network/ChiffrementClientServeur.h"
#include "network/ConstantesProtocole.h"
#include "network/HorlogeReseau.h"
#include "network/Type_CommIp.h"
#include "network/UtilitairesReseau.h"
#include "platform/net/BoucleSockets.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/rtl/GrandsBlocs.h"
#include "platform/rtl/RestitutionMemoire.h"
#include "platform/rtl/Threads.h"
#include "platform/text/Format.h"
#include "tables/file/EcrivainCommits.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include <poll.h>

namespace orv {

namespace {

// Whether a socket of the loop's set is ready now (a newcomer, a login's next step).
bool EvenementsPrets()
{
    pollfd attente{TBoucleSockets::Instance().HandleEpoll(), POLLIN, 0};
    return attente.fd >= 0 && ::poll(&attente, 1, 0) > 0;
}

constexpr int NiveauActivation = 1;
constexpr int NiveauConnexion = 2;

// Below this many receivers a broadcast's sends stay on the loop's thread: waking the others
// costs more than it saves. Above it, receivers go out in slices, to at most this many threads
// beside the loop's, one fewer than the machine's cores: a send to a loopback or LAN socket is
// the kernel's work on the sender's core, so the loop's thread waits less the more cores share
// it (three senders left the loop's own share of 1,000 receivers at a quarter). Fewer senders
// on a process pinned to 4 cores, 3 instead of 7, did not shorten a broadcast to 1,000: the
// loop's own share doubled.
constexpr size_t DestinatairesMinEnvoiParallele = 64;
constexpr size_t TrancheEnvoiParallele = 16;
constexpr size_t ThreadsEnvoiParallele = 7;
// The connection's frame block is kept between frames up to this size.
constexpr qsizetype TailleMaxTrameGardee = 64 * 1024;

// The socket as the byte queue sees it.
class TOctetsSocket final : public ISocketOctets
{
public:
    explicit TOctetsSocket(ISocketClient& ASocket) : FSocket(ASocket) {}
    int Recevoir(void* ABuffer, int ATaille) override { return FSocket.Recevoir(ABuffer, ATaille); }
    int Envoyer(const void* ABuffer, int ATaille) override
    {
        return FSocket.Connecte() ? FSocket.Envoyer(ABuffer, ATaille) : 0;
    }

private:
    ISocketClient& FSocket;
};

uint64_t Adresse(const void* AObjet)
{
    return uint64_t(reinterpret_cast<uintptr_t>(AObjet));
}

} // namespace

namespace {

void EcrireU32(uint8_t* AOctets, uint32_t AValeur)
{
    for (int i = 0; i < 4; ++i)
        AOctets[i] = uint8_t(AValeur >> (8 * i));
}

QString TexteAdresse(const sockaddr_in& AAdresse)
{
    return InetNtoa(AAdresse.sin_addr.s_addr);
}

TypeInfosConnexion InfosConnexion(const TypeClientIP& AClient)
{
    return {AClient.IdentConnexion, AClient.GenreClient, AClient.IdentServeurDonnees, AClient.IdentServeurSecondaire};
}

bool EstGenreIntermediaire(TypeGenreProcess AGenre)
{
    return AGenre == TypeGenreProcess::GP_Relais || AGenre == TypeGenreProcess::GP_Serveur ||
           AGenre == TypeGenreProcess::GP_ServeurHttp;
}

} // namespace

// --- long-processing state ---

void TypeEtatTraitementLong::Ecrire(uint8_t* AOctets) const
{
    std::memset(AOctets, 0, Taille);
    AOctets[0] = Active ? 1 : 0;
    AOctets[1] = uint8_t(InfosDemandeur.FLongueur);
    AOctets[2] = uint8_t(InfosDemandeur.FLongueur >> 8);
    for (int i = 0; i < TypeChaineCourte200::Capacite; ++i) {
        AOctets[3 + 2 * i] = uint8_t(InfosDemandeur.FCaracteres[i]);
        AOctets[4 + 2 * i] = uint8_t(InfosDemandeur.FCaracteres[i] >> 8);
    }
}

bool TypeEtatTraitementLong::Lire(const uint8_t* AOctets, TypeEtatTraitementLong& AEtat)
{
    AEtat = TypeEtatTraitementLong();
    AEtat.Active = AOctets[0] != 0;
    const uint16_t longueur = uint16_t(AOctets[1] | AOctets[2] << 8);
    if (longueur > TypeChaineCourte200::Capacite)
        return false;
    AEtat.InfosDemandeur.FLongueur = longueur;
    for (int i = 0; i < TypeChaineCourte200::Capacite; ++i)
        AEtat.InfosDemandeur.FCaracteres[i] = char16_t(AOctets[3 + 2 * i] | AOctets[4 + 2 * i] << 8);
    return true;
}

// --- TCommunicationTcp ---

TCommunicationTcp::TCommunicationTcp(TClassBlackListageClientServeur* ABlackList) : TCommunicationIp(ABlackList)
{
    FProtocole = TypeDefinitionProtocole::TCP;
}

TCommunicationTcp::~TCommunicationTcp() = default;

void TCommunicationTcp::CreerSocket()
{
    LibererSocket();
    FSocketValide = true;
}

void TCommunicationTcp::LibererSocket()
{
    FSocket.reset();
    FSocketValide = false;
}

bool TCommunicationTcp::ActiverCommunication()
{
    TracerReseau(Format(VclCommTcp_RS_ActiverDebut_XSS(), {Adresse(this), FPortLocal, FAdresseLocal}),
                 NiveauActivation);
    IndenterTrace();
    const bool resultat = TCommunicationIp::ActiverCommunication();
    DesindenterTrace();
    TracerReseau(Format(VclCommTcp_RS_ActiverFin_X(), {Adresse(this)}), NiveauActivation);
    return resultat;
}

bool TCommunicationTcp::DesactiverCommunication(TypeModeDeconnexionApplicatif AMode)
{
    TracerReseau(Format(VclCommTcp_RS_DesactiverDebut_XD(), {Adresse(this), int(AMode)}), NiveauActivation);
    IndenterTrace();
    const bool resultat = TCommunicationIp::DesactiverCommunication(AMode);
    FTraitementLongEnCours = false;
    DesindenterTrace();
    TracerReseau(Format(VclCommTcp_RS_DesactiverFin_X(), {Adresse(this)}), NiveauActivation);
    return resultat;
}

bool TCommunicationTcp::TraiterDeconnexion(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& AInfosEchange,
                                           const void* AParametre, uint32_t ATaille)
{
    if (ATaille == TypeDonneesDeconnexion::Taille && OnDeconnexionApplicatif) {
        const TypeDonneesDeconnexion donnees = TypeDonneesDeconnexion::Lire(static_cast<const uint8_t*>(AParametre));
        OnDeconnexionApplicatif(this, AInfosEchange.IdentConnexion, donnees.Cause, donnees.Parametre);
    }
    return false;
}

void TCommunicationTcp::SignalerChangementTraitementLong(bool AValeur, TypeGenreProcess AGenre, int32_t AIdentConnexion)
{
    if (OnChangementTraitementLongEnCours)
        OnChangementTraitementLongEnCours(this, AValeur, AGenre, AIdentConnexion);
}

bool TCommunicationTcp::SetTraitementLongEnCours(bool AValeur, TypeGenreProcess AGenre, int32_t AIdentConnexion)
{
    bool change = false;
    TypeInfosEchange echange;
    if (AGenre == TypeGenreProcess::GP_Serveur) {
        change = ChangerTraitementLongServeur(AValeur);
        echange = DuClientOuATousLesClientsLogues(AIdentConnexion);
    } else if (AGenre == TypeGenreProcess::GP_Client) {
        change = AutoriserTraitementLongClient(AValeur, AIdentConnexion);
        echange = AIdentConnexion != 0 ? DuClientOuAuClient(AIdentConnexion) : AToutLeMondeConnecte();
    }
    if (change) {
        SignalerChangementTraitementLong(AValeur, AGenre, echange.IdentConnexion);
        DiffuserTraitementLong(echange, AValeur, AGenre);
    }
    return change;
}

void TCommunicationTcp::RepondreDemandeTraitementLong(const TypeInfosEchange& AInfosEchange, bool ARetour)
{
    const uint8_t octet = ARetour ? 1 : 0;
    EnvoyerOrdreRecord(AInfosEchange, CM_REPONDRE_TRAITEMENT_LONG, &octet, 1);
}

void TCommunicationTcp::EnvoyerOrdreNul(int32_t AIdentConnexion)
{
    EnvoyerOrdre(DuClientOuAuClient(AIdentConnexion), CM_ORDRE_NUL);
}

// --- TCommunicationTcpServeur ---

TCommunicationTcpServeur::TCommunicationTcpServeur(TClassBlackListageClientServeur* ABlackList)
    : TCommunicationTcp(ABlackList), FTailleMaxSortie(PlafondTailleOrdre),
      FBudgetTramesPartielles(BudgetTramesPartiellesDefaut), FDelaiIdentificationMs(DelaiIdentificationDefautMs),
      FDelaiProgressionTrameMs(DelaiProgressionTrameDefautMs),
      FNombreMaxConnexions(std::max(16, LimiteDescripteursProcessus() - ReserveDescripteurs))
{
    // Never on the loop thread: a trim after large frames took it up to 200 ms.
    RendreMemoire = [] { TRestitutionMemoire::Instance().Demander(); };
    DefinirOrdreReseau(CM_ENVOYER_OrdreReseau, QStringLiteral("CM_ENVOYER_OrdreReseau"), TailleEnteteEnvoiOrdreReseau,
                       PlafondTailleOrdre,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterEnvoiOrdreReseau(a, i, p, t);
                       });
    DefinirOrdreReseau(CM_REPONDRE_OrdreReseau, QStringLiteral("CM_REPONDRE_OrdreReseau"),
                       TailleEnteteReponseOrdreReseau, PlafondTailleOrdre,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterReponseOrdreReseau(a, i, p, t);
                       });
    DefinirOrdreReseau(CM_DEMANDER_IDENT_CONNEXION, QStringLiteral("CM_DEMANDER_IDENT_CONNEXION"), 4, 20,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterDemandeIdentConnexion(a, i, p, t);
                       });
    DefinirOrdreReseau(CM_ENVOYER_TRAITEMENT_LONG, QStringLiteral("CM_ENVOYER_TRAITEMENT_LONG"),
                       TypeEtatTraitementLong::Taille, TypeEtatTraitementLong::Taille,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterEnvoiTraitementLong(a, i, p, t);
                       });
}

TCommunicationTcpServeur::~TCommunicationTcpServeur()
{
    *FVivant = false;
    if (FReveilCommits)
        TEcrivainCommits::Instance().RetirerReveil(FNumeroReveilCommits);
    if (FActif) {
        try {
            DesactiverCommunication(TypeModeDeconnexionApplicatif::MDA_Aucun);
        } catch (...) {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"),
                                                 QStringLiteral("TCommunicationTcpServeur.Destroy"));
        }
    }
    ViderTable();
    LibererSocket();
}

uint16_t TCommunicationTcpServeur::GetPortNum() const
{
    return FSocket ? FSocket->Port() : 0;
}

void TCommunicationTcpServeur::CreerSocket()
{
    TCommunicationTcp::CreerSocket();
    FSocket = FabriqueSocket ? FabriqueSocket() : std::make_unique<TServerSocket>();
    TypeEvenementsServeurSocket evenements;
    evenements.SurAcceptation = [this](ISocketClient& s) { ConnexionSocket(s); };
    evenements.SurDeconnexion = [this](ISocketClient& s) { DeconnexionSocket(s); };
    evenements.SurLecture = [this](ISocketClient& s) { LectureSocket(s); };
    evenements.SurEcriture = [this](ISocketClient& s) { EcritureSocket(s); };
    evenements.SurErreur = [this](ISocketClient& s, TErrorEvent e, int& c) { ErreurSocket(s, e, c); };
    FSocket->DefinirEvenements(std::move(evenements));
    FSocket->DefinirFermetureDeleguee(
        [this](int AHandle, uint64_t ANumero) { return FermerHorsBoucle(AHandle, ANumero); });
}

void TCommunicationTcpServeur::LibererSocket()
{
    FermerCanauxEmission();
    if (FSocket) {
        // Its disconnection events have nobody to reach any more, and the last sockets close
        // here, before the senders go.
        FSocket->DefinirEvenements({});
        FSocket->DefinirFermetureDeleguee({});
        FSocket->Fermer();
    }
    TCommunicationTcp::LibererSocket();
}

bool TCommunicationTcpServeur::ActiverCommunication()
{
    TracerReseau(Format(VclCommTcp_RS_ServeurActiverDebut_XSS(), {Adresse(this), FPortLocal, FAdresseLocal}),
                 NiveauActivation);
    IndenterTrace();
    bool resultat = false;
    try {
        CreerSocket();
        // The thread that serves the sockets from now on: woken, it goes before the threads of
        // its weight part way through their slices (the clients and builds beside it).
        RaccourcirTrancheFilCourant();
        ViderTable();
        FTableClientConnecte.reset(Creer<TXiClientConnecte>());

        bool numerique = false;
        const uint32_t valeur = FPortLocal.trimmed().toUInt(&numerique, 10);
        uint16_t port = 0;
        if (numerique && valeur <= 0xFFFF)
            port = uint16_t(valeur);
        else if (const auto service = GetServiceParNom(FPortLocal, QStringLiteral("tcp")))
            port = *service;
        else
            throw EConversionPortImpossible(FPortLocal);

        try {
            FSocket->Ouvrir(InetAddr(FAdresseLocal.toLatin1()), port);
        } catch (const std::exception&) {
            throw EActivationImpossible(TypeDefinitionProtocole::TCP, port);
        }
        resultat = TCommunicationTcp::ActiverCommunication();
        if (resultat && QCoreApplication::instance() != nullptr) {
            FTimerVerification = std::make_unique<QTimer>();
            FTimerVerification->setInterval(1000);
            QObject::connect(FTimerVerification.get(), &QTimer::timeout, [this] { VerifierConnexions(); });
            FTimerVerification->start();
        }
    } catch (...) {
        ViderTable();
        LibererSocket();
        FActif = false;
        DesindenterTrace();
        TracerReseau(Format(VclCommTcp_RS_ServeurActiverFin_X(), {Adresse(this)}), NiveauActivation);
        throw;
    }
    if (!resultat) {
        ViderTable();
        LibererSocket();
    }
    DesindenterTrace();
    TracerReseau(Format(VclCommTcp_RS_ServeurActiverFin_X(), {Adresse(this)}), NiveauActivation);
    return resultat;
}

bool TCommunicationTcpServeur::DesactiverCommunication(TypeModeDeconnexionApplicatif AMode)
{
    TracerReseau(Format(VclCommTcp_RS_ServeurDesactiverDebut_X(), {Adresse(this)}), NiveauActivation);
    IndenterTrace();
    bool resultat = false;
    try {
        resultat = TCommunicationTcp::DesactiverCommunication(AMode);
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"),
                                             QStringLiteral("TCommunicationTcpServeur.DesactiverCommunication"));
    }
    FTimerVerification.reset();
    FTimerSuiteVerification.reset();
    FVerificationApres = -1;
    FSocketValide = false;
    // The notice went out directly where the socket took it; what is still pending is given
    // one last chance before the sockets close, without waiting.
    if (FTableClientConnecte && FSocket)
        for (const int32_t ident : FTableClientConnecte->Idents())
            if (TConnexionTcp* connexion = FTableClientConnecte->Connexion(ident);
                connexion && connexion->Client().SocketClient != 0)
                if (ISocketClient* socket = FSocket->Client(connexion->Client().SocketClient))
                    // The last chance of what is pending: a socket that fails now is closed anyway.
                    EcrireEnAttente(*connexion, *socket).Ignorer();
    ViderTable();
    LibererSocket();
    FActif = false;
    DesindenterTrace();
    TracerReseau(Format(VclCommTcp_RS_ServeurDesactiverFin_X(), {Adresse(this)}), NiveauActivation);
    return resultat;
}

void TCommunicationTcpServeur::ViderTable()
{
    if (!FTableClientConnecte)
        return;
    TObjetPossede<TXiClientConnecte> table = std::move(FTableClientConnecte);
    FTotalTramesPartielles = 0;
    FAttentePlace.clear();
    FPlaceReservee = 0;
    FAuDelaBudget = 0;
    FTramesParUtilisateur.clear();
    FTramesParAdresse.clear();
    FTotalTramesAvantAuthentification = 0;
    FReponsesDifferees.clear();
    FAttenteDecodage.clear();
    FFileAttenteDecodage.clear();
    for (const int32_t ident : table->Idents())
        AbandonnerLecture(ident);
    FEnPoignee.clear();
    // Its connections go without a removal each: their turns go with them.
    FTours = TToursAvantAuthentification();
    FOrdreEviction.clear();
    FPlacesEvictionAdresse.clear();
    FermerCanauxEmission();
    for (const int32_t ident : table->Idents()) {
        const TypeClientIP* client = table->ParIdent(ident);
        if (client != nullptr && client->SocketClient != 0 && FSocket)
            if (ISocketClient* socket = FSocket->Client(client->SocketClient))
                socket->Fermer();
    }
}

// --- socket events ---

void TCommunicationTcpServeur::ConnexionSocket(ISocketClient& ASocket)
{
    TracerReseau(VclCommTcp_RS_ConnexionDebut, NiveauConnexion);
    FCodeErreur = 0;
    const auto priorite = qScopeGuard([this] { AjusterPrioriteEcoute(); });
    const sockaddr_in adresse = ASocket.AdresseDistante();
    if (!FTableClientConnecte || !AutoriserCreationClientConnecte(adresse)) {
        ASocket.Fermer();
        TracerReseau(VclCommTcp_RS_ConnexionFin, NiveauConnexion);
        return;
    }
    const QString texteAdresse = TexteAdresse(adresse);
    if (AjouterConnexion(adresse, FIdentConnexion, FIdentConnexion, ASocket.Numero()) == nullptr) {
        if (FBlackListageClientServeur != nullptr)
            FBlackListageClientServeur->EnregistrerResultatEvenement(QString::fromUtf16(EvenementConnexion),
                                                                     texteAdresse, QString(), true,
                                                                     QString::fromUtf16(RaisonConnexionClientRefusee));
        // A socket without a record would be read by nobody and closed by nobody.
        ASocket.Fermer();
        TracerReseau(VclCommTcp_RS_ConnexionFin, NiveauConnexion);
        return;
    }
    const int32_t numero = FIdentConnexion++;
    if (TConnexionTcp* nouvelle = FTableClientConnecte->Connexion(numero)) {
        ClasserPourEviction(*nouvelle);
        ASocket.LimiterReception(TailleReceptionSystemeAvantAuthentification);
        nouvelle->ReceptionLimitee = true;
    }
    const uint32_t a = adresse.sin_addr.s_addr;
    TracerReseau(
        [&] {
            return Format(VclCommTcp_RS_ConnexionAcceptee_DDDDD(),
                          {numero, int(a & 0xFF), int(a >> 8 & 0xFF), int(a >> 16 & 0xFF), int(a >> 24 & 0xFF)});
        },
        NiveauConnexion);
    if (!FairePlace(numero)) {
        TracerReseau([&] { return Format(VclCommTcp_RS_PlusDePlace_D(), {numero}); }, NiveauConnexion);
        ASocket.Fermer();
        TracerReseau(VclCommTcp_RS_ConnexionFin, NiveauConnexion);
        return;
    }
    if (FBlackListageClientServeur != nullptr) {
        TDateTime delai;
        if (!FBlackListageClientServeur->AutoriserEvenement(texteAdresse, QString(), delai)) {
            DeconnecterClient(numero, TypeModeDeconnexionApplicatif::MDA_AdresseIpInterdite, TDateTime());
            TracerReseau(VclCommTcp_RS_ConnexionFin, NiveauConnexion);
            return;
        }
        // Every opening counts against the address until the client logs in.
        FBlackListageClientServeur->EnregistrerResultatEvenement(QString::fromUtf16(EvenementConnexion), texteAdresse,
                                                                 QString(), true,
                                                                 QString::fromUtf16(RaisonConnexionClient));
        if (TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(numero) : nullptr)
            client->PointsBlackListageConnexionARecuperer = true;
    }
    if (SurConnexion)
        SurConnexion(this, numero, 0);
    if (SurCommunicationPrete)
        SurCommunicationPrete(0, numero, 0, 0);
    if (const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(numero) : nullptr)
        NotifierChangementClientsConnectes(client->IdentServeurDonnees,
                                           TypeGenreChangementClientsConnectes::GCCC_Creation,
                                           {numero, client->GenreClient, client->IdentServeurDonnees, 0});
    TracerReseau(VclCommTcp_RS_ConnexionFin, NiveauConnexion);
}

void TCommunicationTcpServeur::DeconnexionSocket(ISocketClient& ASocket)
{
    // The sender's duplicate closes after the frames handed to it: the peer sees the end of
    // the stream once the sender lets go.
    FermerCanalEmission(ASocket.Numero());
    if (!FTableClientConnecte)
        return;
    const auto priorite = qScopeGuard([this] { AjusterPrioriteEcoute(); });
    TracerReseau(VclCommTcp_RS_DeconnexionSocketDebut, NiveauConnexion);
    if (TypeClientIP* client = FTableClientConnecte->ParSocket(ASocket.Numero())) {
        // What the peer sent before it went is handled first, as it was in its read: the frame
        // being decoded off the loop thread, then those behind it.
        const int32_t ident = client->IdentConnexion;
        // A frame read off the loop keeps the socket open through its duplicate: closed by the
        // controller, its peer would not know, and would go on sending.
        FermerLecture(ident);
        TConnexionTcp* connexion = FTableClientConnecte->Connexion(ident);
        if (connexion != nullptr && !connexion->Fermeture &&
            (connexion->SerieDecodage != 0 || FAttenteDecodage.count(ident) != 0))
            connexion->PairParti = true;
        else
            RetirerClient(client->IdentConnexion);
    }
    TracerReseau(VclCommTcp_RS_DeconnexionSocketFin, NiveauConnexion);
}

void TCommunicationTcpServeur::RetirerClient(int32_t AIdent)
{
    if (!FTableClientConnecte)
        return;
    const TypeClientIP* demande = FTableClientConnecte->ParIdent(AIdent);
    if (demande == nullptr)
        return;
    TracerReseau(VclCommTcp_RS_ClientNumeroDeconnecteDebut, NiveauConnexion);
    const uint32_t serveurDonnees = demande->IdentServeurDonnees;
    TypeTableauInfosConnexions retires;
    // One pass over a list made first, children before their parent, so that no chain of
    // intermediaries, however long, deepens the stack.
    for (const int32_t ident : FTableClientConnecte->Descendance(AIdent)) {
        TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(ident) : nullptr;
        if (connexion == nullptr)
            continue;
        const int32_t identServeur = connexion->Client().IdentConnexionServeur;
        // What it sent before authenticating and was never read as a frame (a frame left before
        // its end) cost the loop its receipt all the same: it draws on the allowances as a frame
        // would have, or a crowd that always leaves before its frames' last byte spends none.
        // What drew while it waited for its turn is not drawn again.
        if (!connexion->EstAuthentifiee() && connexion->Reception().GetSize() > connexion->OctetsPreleves)
            FAdmission.Admettre(connexion->Client().Adresse.sin_addr.s_addr,
                                PoidsAvantAuthentification(0, connexion->Reception().GetSize() - connexion->OctetsPreleves),
                                MaintenantReseau(), {});
        RendreTramePartielle(*connexion);
        SortirAttentePlace(*connexion);
        // What its queues held at most, not what they hold now: a large frame it sent, or a
        // flood's reads, were handled and left them empty, and the allocator kept the memory.
        // However little: a thousand connections that each held most of a 64 KiB frame hold as
        // much as one large frame, and the sweep gives the memory back once past its threshold
        // (at most once a sweep, however many logins come and go).
        FOctetsLiberes += std::max(connexion->OctetsTenusMax,
                                   uint64_t(connexion->Emission().GetSize()) + connexion->Reception().GetSize());
        retires.push_back(InfosConnexion(connexion->Client()));
        TracerReseau([&] { return Format(VclCommTcp_RS_SuppressionClient_D(), {ident}); }, NiveauConnexion);
        DeclasserPourEviction(*connexion);
        FTableClientConnecte->Supprimer(ident);
        FReponsesDifferees.erase(ident);
        FAttenteDecodage.erase(ident);
        AbandonnerLecture(ident);
        FEnPoignee.erase(ident);
        FTours.Retirer(ident);
        // Frames held for a connection that goes never reach one given its number later.
        FTramesRetenues.erase(ident);
        SignalerSuppressionInfosDistant(ident, identServeur);
        if (SurDeconnexion)
            SurDeconnexion(this, ident, identServeur);
    }
    // Their room goes to those that wait for some.
    ServirAttentePlace();
    NotifierChangementsClientsConnectes(serveurDonnees, TypeGenreChangementClientsConnectes::GCCC_Suppression, retires);
    TracerReseau(VclCommTcp_RS_ClientNumeroDeconnecteFin, NiveauConnexion);
}

void TCommunicationTcpServeur::LectureSocket(ISocketClient& ASocket)
{
    try {
        if (!FTableClientConnecte)
            return;
        TConnexionTcp* connexion = FTableClientConnecte->ConnexionParSocket(ASocket.Numero());
        if (connexion == nullptr)
            return;
        // Held back until its answers have gone, or until room comes back for its frame (a
        // spurious event, or a socket layer that does not stop telling).
        if (connexion->LectureSuspendue || connexion->AttendPlace)
            return;
        // Waiting for its turn: its socket stays unread until then (a resumed write may have
        // woken it).
        if (!FTours.Vide() && FTours.Attend(connexion->Client().IdentConnexion)) {
            ASocket.SuspendreLecture(true);
            return;
        }
        connexion->DerniereActivite = MaintenantReseau();
        const int32_t ident = connexion->Client().IdentConnexion;
        const sockaddr_in adresse = connexion->Client().Adresse;
        const QString machine = connexion->Client().Host;
        if (!AutoriserLecture(adresse, machine, ident))
            return;
        AjusterReceptionSysteme(*connexion);
        // Logged in, a read takes no more than the budget has room for, counted before it, so
        // that what the partial frames hold stays within it however many read at once; with no
        // room the connection waits for some, its socket unread, and keeps what it holds. Told to
        // go, what it sends is dropped and holds nothing.
        uint64_t place = UINT64_MAX;
        if (connexion->EstAuthentifiee() && !connexion->Fermeture) {
            place = PlaceLectureTrames(*connexion);
            if (place == 0) {
                AttendrePlace(*connexion);
                if (connexion->AttendPlace)
                    return;
                place = PlaceLectureTrames(*connexion);
            }
        }
        // What was promised to it is its read's now; what the read leaves of it goes on to the
        // next in line once the read is charged.
        const uint64_t promise = connexion->PlaceReservee;
        RendrePlaceReservee(*connexion);
        const auto suivants = qScopeGuard([this, promise] {
            if (promise > 0)
                ServirAttentePlace();
        });
        // Held for the whole event: a handler may remove the connection while its frames are read.
        const Ref<TBufferDynamique> buffer = connexion->GarderReception();
        TOctetsSocket octets(ASocket);
        // Before authentication a read takes little: what it took stays in the queue while the
        // connection's reading is paused, and a handshake needs no more.
        uint32_t plafond = uint32_t(std::min<uint64_t>(
            connexion->EstAuthentifiee() ? TailleMaxLectureSocket : TailleMaxLectureAvantAuthentification, place));
        // A frame's first read stops at a large frame's head, whether it comes first, behind small
        // frames or after its first bytes alone: its rest is received off the loop, and the loop
        // would otherwise first receive a read's worth of it into fresh chunks. Large on the wire,
        // or by the data its message announces (a large value compresses to less than a read).
        if (connexion->EstAuthentifiee() && FSeuilLectureHorsBoucle > 0 && buffer->GetSize() < TailleEnteteTrame) {
            const uint32_t avant = buffer->GetSize();
            const uint32_t demande = std::min(TBufferDynamique::TailleLectureInitiale, plafond);
            buffer->LireSocket(octets, demande);
            const uint32_t lus = buffer->GetSize() - avant;
            uint32_t debut = 0;
            const uint32_t charge = TailleTrameChiffreeEnTete(*buffer, &debut);
            TypeFormatFluxDonnees& format = connexion->Client().InfosFluxDonnees.Format[SensReception];
            plafond = lus < demande || charge >= FSeuilLectureHorsBoucle ||
                              (charge > SeuilDecodageHorsBoucle && ASocket.Descripteur() >= 0 &&
                               format.Genre == TypeGenreFormatDonnees::GFD_Cryptees &&
                               TailleDonneesAnnonceeEnTete(*buffer, debut, charge, format.Chiffreur(),
                                                           &format.Apercu) >= int64_t(SeuilDonneesHorsBoucle))
                          ? 0
                          : plafond - lus;
        }
        if (plafond > 0)
            buffer->LireSocket(octets, plafond);
        connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(ident) : nullptr;
        if (connexion == nullptr)
            return;
        NoterOctetsTenus(*connexion);
        if (connexion->Fermeture) {
            // Told to go: what it still sends is read, so that the socket goes quiet, and
            // dropped, so that it holds no memory until the socket closes.
            buffer->Clear();
            ReserverTramePartielle(ident);
            return;
        }
        LireTrames(ident, *buffer, adresse, machine);
        ReserverTramePartielle(ident);
        if ((connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(ident) : nullptr) != nullptr)
            NoterOctetsTenus(*connexion);
    } catch (const std::exception& e) {
        GererErreurLecture(ASocket, e);
    }
    // The backlog once the newcomers of this pass were served.
    if (!FTours.Vide() && TBoucleSockets::Instance().EvenementsEnAttente() == 0)
        ServirToursAvantAuthentification();
}

void TCommunicationTcpServeur::NoterOctetsTenus(TConnexionTcp& AConnexion)
{
    const uint64_t tenus = uint64_t(AConnexion.Emission().GetSize()) + AConnexion.Reception().GetSize();
    if (tenus > AConnexion.OctetsTenusMax) {
        AConnexion.OctetsTenusMax = tenus;
    } else if (AConnexion.OctetsTenusMax - tenus >= SeuilMemoireARendre) {
        // A connection that stays after a large frame: what it no longer holds counts now.
        FOctetsLiberes += AConnexion.OctetsTenusMax - tenus;
        AConnexion.OctetsTenusMax = tenus;
    }
}

void TCommunicationTcpServeur::LireTrames(int32_t AIdent, TBufferDynamique& ABuffer, const sockaddr_in& AAdresse,
                                          const QString& AMachine)
{
    // Every frame on this socket speaks for this connection, however long the loop runs: the
    // record is looked up again before each frame, as a handler may remove it.
    const QScopedValueRollback<int32_t> lecture(FIdentLecture, AIdent);
    // The data inflated on the loop in this read: past SeuilDonneesHorsBoucle the next message
    // with data leaves it, and the frames behind it wait for their turn.
    uint64_t donneesSurBoucle = 0;
    // Before authentication, the frames handled in this turn.
    int servies = 0;
    while (LectureActive()) {
        // A frame waiting for an answer given later holds back those that follow it.
        if (!FReponsesDifferees.empty() && FReponsesDifferees.count(AIdent) != 0)
            return;
        TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr;
        if (connexion == nullptr || connexion->Fermeture || SuspendreSiSortiePleine(*connexion))
            return;
        TypeClientIP* racine = &connexion->Client();
        TypeMessageRecu message;
        // Only a logged-in connection's frames may be large enough to leave the loop.
        std::shared_ptr<TypeDecodageTrame> decodage;
        if (connexion->EstAuthentifiee()) {
            decodage = std::make_shared<TypeDecodageTrame>();
            decodage->DonneesPermises = SeuilDonneesHorsBoucle - std::min<uint64_t>(SeuilDonneesHorsBoucle, donneesSurBoucle);
            // A decoded message waits for the loop with its data inflated, up to a thousand times
            // its wire bytes: what it unpacks to is charged too, once its head says how much. Nor
            // does a connection's next large frame go before those that wait for room: they go in
            // turn.
            if (!FAttenteDecodage.empty() && FAttenteDecodage.count(AIdent) == 0)
                decodage->Place = 0;
            else if (FChargeDecodages->Octets() > 0)
                decodage->Place = FChargeDecodages->Place(FBudgetTramesPartielles);
            // A small frame waits neither for the large ones' turn nor for the room they took.
            if (FChargeDecodages->Octets() > 0)
                decodage->PlacePetite = FChargeDecodages->PlacePetite(FBudgetTramesPartielles);
            OffrirLectureHorsBoucle(*connexion, *decodage);
        }
        // Before authentication a frame is weighed from its head, before the loop receives the
        // rest of it.
        bool tropGrande = false;
        if (!connexion->EstAuthentifiee() && AttendreSonTour(*connexion, ABuffer, servies++))
            return;
        // Drawn by its bytes on the wire while it waited: weighed from its head then.
        const bool prelevee = !connexion->EstAuthentifiee() && connexion->OctetsPreleves > 0;
        if (!connexion->EstAuthentifiee() && !prelevee &&
            RefuserSurEnteteAvantAuthentification(*connexion, ABuffer, tropGrande))
            return;
        const uint32_t avant = ABuffer.GetSize();
        const bool lue = [&] {
            // Its data is weighed from its head for what it did not draw while it waited.
            const QScopedValueRollback<uint32_t> preleves(FOctetsPrelevesLecture,
                                                          prelevee ? TailleTrameEntiereA(ABuffer, 0) : 0);
            return LireTrame(ABuffer, AAdresse, racine->InfosFluxDonnees.Format[SensReception], AMachine, message,
                             decodage);
        }();
        if ((connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr) == nullptr)
            return;
        const uint32_t lus = avant - ABuffer.GetSize();
        const uint32_t preleve = prelevee ? PoidsAvantAuthentification(0, lus) : 0;
        // What of it drew while it waited: a frame that did may be dropped with the rest of its
        // read behind it, which drew nothing.
        const uint32_t octetsPreleves = std::min(connexion->OctetsPreleves, lus);
        // What drew while it waited leaves with its frames, served before its login or after it:
        // none is left to spare what the connection sends should it identify again.
        connexion->OctetsPreleves -= octetsPreleves;
        // Bytes dropped as no frame's (a head no frame has, a size past the frames' bound) cost
        // the loop their receipt as a frame's do: they draw on the allowances for what they took
        // on the wire, less what drew as they waited, before the refusal they earned closes their
        // connection.
        if (!lue && !connexion->EstAuthentifiee() && lus > octetsPreleves) {
            const uint32_t reste = PoidsAvantAuthentification(0, lus) -
                                   (octetsPreleves > 0 ? PoidsAvantAuthentification(0, octetsPreleves) : 0);
            if (reste > 0 && !AdmettreTrameAvantAuthentification(*connexion, reste))
                return;
        }
        // Past a size refused from its head the stream can only be read as garbage: its
        // connection goes at once, that refusal counted, rather than one refusal a read.
        if (tropGrande)
            NoterRefusAvantAuthentification(AIdent, true);
        // Bytes that do not read as frames cost the loop as frames do, and count as refusals.
        if ((connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr) == nullptr)
            return;
        if (!connexion->EstAuthentifiee() && FRefusMaxAvantAuthentification > 0 &&
            connexion->RefusAvantAuthentification > FRefusMaxAvantAuthentification) {
            FermerPourTravailAvantAuthentification(*connexion);
            return;
        }
        if (!lue) {
            if (decodage && decodage->EnAttente)
                if (FAttenteDecodage.insert(AIdent).second)
                    FFileAttenteDecodage.push_back(AIdent);
            return;
        }
        if (decodage) {
            DecoderHorsBoucle(AIdent, std::move(decodage), AAdresse, AMachine);
            return;
        }
        donneesSurBoucle += message.Donnees.size();
        if (!TraiterTrameLue(AIdent, *connexion, AAdresse, AMachine, message, avant - ABuffer.GetSize(), preleve))
            return;
    }
}

bool TCommunicationTcpServeur::TraiterTrameLue(int32_t AIdent, TConnexionTcp& AConnexion, const sockaddr_in& AAdresse,
                                               const QString& AMachine, TypeMessageRecu& AMessage, uint32_t AOctets,
                                               uint32_t APreleve)
{
    TConnexionTcp* connexion = &AConnexion;
    TypeClientIP* racine = &connexion->Client();
    TypeMessageRecu& message = AMessage;
    connexion->TrameTerminee = true;
    connexion->TrameRecue = true;
    ++FTramesTraitees;
    // A message refused from its header counts what it announced: it is refused for that weight
    // before its data is inflated. Its bytes on the wire count too: the loop received and copied
    // them, whatever they unpack to. What it drew while it waited for its turn is not drawn again.
    if (const uint32_t poids = connexion->EstAuthentifiee()
                                   ? 0
                                   : PoidsAvantAuthentification(message.DonneesRefusees ? message.TailleDonnees
                                                                                        : int64_t(message.Donnees.size()),
                                                                AOctets);
        poids > APreleve && !AdmettreTrameAvantAuthentification(*connexion, poids - APreleve))
        return false;
    if (!EmetteurAutorise(*racine, message.InfosEchange)) {
        SignalerMauvaisFormat(AAdresse, AMachine,
                              Format(VclCommTcp_RS_EmetteurUsurpe_DD(), {message.InfosEchange.IdentConnexion, AIdent}));
        return true;
    }
    const TypeClientIP* emetteur = FTableClientConnecte->ParIdent(message.InfosEchange.IdentConnexion);
    // A code the table does not know goes on to its dispatch, which reports it as unknown;
    // a known order sent at the wrong step, or carrying more than its step allows, is a
    // well-formed frame: it is dropped unread, and counts for nothing against the address.
    if (emetteur == nullptr || message.DonneesRefusees ||
        (!OrdreAdmis(*emetteur, message.OrdreID) && TableOrdreReseau().Chercher(message.OrdreID) != nullptr)) {
        TracerHorsEtape(
            Format(VclCommTcp_RS_OrdreRefuseDansEtat_SDD(),
                   {StrOrdreReseau(message.OrdreID), message.InfosEchange.IdentConnexion,
                    int(emetteur ? emetteur->EtapeAuthentification : TypeEtapeAuthentification::EA_Connecte)}));
        // A call gets its forced answer whatever its size: its caller waits for one.
        if (emetteur != nullptr && message.OrdreID == CM_ENVOYER_OrdreReseau)
            RefuserEnvoiOrdreReseau(message.InfosEchange, true);
        else
            NoterRefusAvantAuthentification(AIdent, false);
        return true;
    }
    FIdentMachineCourant = AMachine;
    // A change the frame makes is answered, and told to the others, once it is on the
    // disk; meanwhile the loop serves the other connections. What it tells the others goes
    // before its commit: held until the frame's end says whether one is waited for.
    TPorteeCommitsDifferes commits;
    auto resoudre = qScopeGuard([&] { ResoudreTramesProvisoires(commits.Ticket()); });
    const bool suite = TraiterOrdreReseau(AAdresse, AMachine, message);
    if (TConnexionTcp* apres = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr) {
        NoterEtapeAtteinte(*apres);
        AjusterReceptionSysteme(*apres);
    }
    return suite;
}

void TCommunicationTcpServeur::DecoderHorsBoucle(int32_t AIdent, std::shared_ptr<TypeDecodageTrame> ADecodage,
                                                 const sockaddr_in& AAdresse, const QString& AMachine)
{
    const TypeReponseDifferee attente = DifererReponse(AIdent);
    if (attente.Serie == 0)
        return;
    if (TConnexionTcp* connexion = FTableClientConnecte->Connexion(attente.IdentRacine))
        connexion->SerieDecodage = attente.Serie;
    // A second connection's large frame need not wait for the first's.
    if (!FDecodages)
        FDecodages = std::make_unique<TTravauxHorsBoucle>(int(DecodagesSimultanes));
    ADecodage->Comptes = FChargeDecodages;
    ADecodage->Budget = FBudgetTramesPartielles;
    ADecodage->Blocs = &FBlocsTrames;
    // A payload read off the loop takes its room as its bytes come (LireHorsBoucle).
    if (ADecodage->ALire) {
        LireHorsBoucle(attente, std::move(ADecodage), AAdresse, AMachine);
        return;
    }
    FChargeDecodages->Ajouter(ADecodage->Taille);
    ADecodage->Reserve = ADecodage->Taille;
    SoumettreDecodage(attente, std::move(ADecodage), AAdresse, AMachine);
}

void TCommunicationTcpServeur::SoumettreDecodage(const TypeReponseDifferee& AAttente,
                                                 std::shared_ptr<TypeDecodageTrame> ADecodage,
                                                 const sockaddr_in& AAdresse, const QString& AMachine)
{
    const TypeReponseDifferee attente = AAttente;
    ++FNombreDecodages;
    // In its user's part, whether its payload came on the loop or was read off it.
    std::shared_ptr<TPartTravaux> part = PartTravaux(attente.IdentRacine);
    FDecodages->SoumettreParTranches(
        part, [ADecodage, preparer = PreparationOrdre] { return ADecodage->DecoderTranche(&preparer); },
        // What its order's handling leaves is freed in the same part: a large call's values are
        // long to free, and in the common part their release took the worker its user's share
        // leaves to the others.
        [this, attente, ADecodage, AAdresse, AMachine, part](std::exception_ptr) {
            --FNombreDecodages;
            RendreCharge(std::exchange(ADecodage->Reserve, 0), std::exchange(ADecodage->ReserveDonnees, 0));
            RendreBlocTrame(std::move(ADecodage->Bloc));
            if (ADecodage->ALire && FLectures)
                FLectures->DecodageTermine();
            if (TConnexionTcp* connexion =
                    FTableClientConnecte ? FTableClientConnecte->Connexion(attente.IdentRacine) : nullptr;
                connexion != nullptr && connexion->SerieDecodage == attente.Serie) {
                connexion->SerieDecodage = 0;
                RetenirLecture(*connexion, false);
            }
            DonnerReponseDifferee(attente, [&] {
                const QScopedValueRollback<int32_t> lecture(FIdentLecture, attente.IdentRacine);
                TerminerDecodage(AAdresse, AMachine, *ADecodage);
                TConnexionTcp* connexion =
                    FTableClientConnecte ? FTableClientConnecte->Connexion(attente.IdentRacine) : nullptr;
                // Offered to this frame's dispatch only; what it leaves is freed off the loop.
                // The connection its dispatch names: a frame that names none is its socket's.
                const int32_t emetteur = ADecodage->Message.InfosEchange.IdentConnexion;
                // A handler that runs the loop before its order took its preparation (an
                // authorisation that waits) gets it back once the frames handled meanwhile are.
                std::shared_ptr<TPreparationOrdre> exterieure =
                    std::exchange(FPreparation, std::move(ADecodage->Preparation));
                const int32_t identExterieur =
                    std::exchange(FIdentPreparation, emetteur != 0 ? emetteur : attente.IdentRacine);
                const auto rendre = qScopeGuard([&] {
                    RendreHorsBoucle(std::exchange(FPreparation, std::move(exterieure)), part);
                    FIdentPreparation = identExterieur;
                });
                if (ADecodage->Lue && connexion != nullptr && !connexion->Fermeture)
                    TraiterTrameLue(attente.IdentRacine, *connexion, AAdresse, AMachine, ADecodage->Message);
            });
            RendreHorsBoucle(std::move(ADecodage->Preparation), part);
            // The data of a message that was not handled (refused, its connection gone).
            RendreDonnees(std::move(ADecodage->Message.Donnees.Octets));
            RetirerSiPairParti(attente.IdentRacine);
            RelireAttenteDecodage();
        });
}

void TCommunicationTcpServeur::RelireAttenteDecodage()
{
    // The large frames that waited for room, now that there is some, in the order they came.
    std::deque<int32_t> enAttente;
    enAttente.swap(FFileAttenteDecodage);
    FAttenteDecodage.clear();
    for (const int32_t ident : enAttente) {
        RelireTrames(ident);
        RetirerSiPairParti(ident);
    }
    RelireAttenteLecture();
}

bool TCommunicationTcpServeur::AdmettreTrameAvantAuthentification(TConnexionTcp& AConnexion, uint32_t APoids)
{
    // Its own bound: one connection that streams what it may send (host records,
    // identifications) costs the loop as much as one that streams what it may not.
    AConnexion.TramesAvantAuthentification += APoids;
    const bool dansSaBorne = FTramesMaxAvantAuthentification == 0 ||
                             AConnexion.TramesAvantAuthentification <= FTramesMaxAvantAuthentification;
    // The allowances are drawn for a frame that its own bound refuses too: the loop received it
    // all the same, and a crowd of connections each cut at its first frame would otherwise cost
    // the loop without spending any allowance.
    const sockaddr_in& adresse = AConnexion.Client().Adresse;
    if (FAdmission.Admettre(adresse.sin_addr.s_addr, APoids, MaintenantReseau(),
                            [&] { return AdressePrivilegiee(adresse); }) &&
        dansSaBorne)
        return true;
    FermerPourTravailAvantAuthentification(AConnexion);
    return false;
}

bool TCommunicationTcpServeur::AttendreSonTour(TConnexionTcp& AConnexion, const TBufferDynamique& ABuffer,
                                               int AServies)
{
    const int32_t ident = AConnexion.Client().IdentConnexion;
    // A read that came while it waited does not jump its turn: its frames stay in order.
    if (ident != FIdentTour && FTours.Attend(ident))
        return true;
    if (AServies == 0 || ABuffer.GetSize() == 0)
        return false;
    const uint32_t poids = PoidsAvantAuthentification(0, TailleEnteteTrame + TailleTrameAttendueEnTete(ABuffer));
    // Other connections' events wait behind this one in the loop's pass, or others' frames for
    // their turn behind this one's: what this read holds beyond its first frame goes after them,
    // in turn, rather than a crowd's reads each whole before a login's one frame. One that would
    // be refused is refused now, as it would have been first come.
    const bool autresEnAttente =
        TBoucleSockets::Instance().EvenementsEnAttente() > 0 || (ident == FIdentTour && !FTours.Vide());
    if ((!autresEnAttente && !FAdmission.BoucleEpuisee(poids, MaintenantReseau())) ||
        (AConnexion.OctetsPreleves == 0 && !PoidsAdmissibleAvantAuthentification(AConnexion, poids)))
        return false;
    // An address the administrator trusts (a gateway that carries many users) is held to its
    // connections' own bounds alone: its users' frames do not share one address's turns.
    if (AdressePrivilegiee(AConnexion.Client().Adresse))
        return false;
    // Its frames stay where they are, and its socket is left unread meanwhile. What waits draws
    // on the allowances now, by what it takes on the wire, as it would have gone: the frames of
    // an address past its own allowance or share close its connection as before, and every frame
    // counts toward the loop's allowance, whether it is served or its peer leaves first.
    for (uint32_t taille = 0; (taille = TailleTrameEntiereA(ABuffer, AConnexion.OctetsPreleves)) > 0;) {
        AConnexion.OctetsPreleves += taille;
        if (!AdmettreTrameAvantAuthentification(AConnexion, PoidsAvantAuthentification(0, taille))) {
            ++FTramesTraitees;
            return true;
        }
    }
    // Its address's turn by what it drew lately, as a time: the least first, and none for good
    // behind newcomers.
    const uint32_t adresse = AConnexion.Client().Adresse.sin_addr.s_addr;
    const TDateTime maintenant = MaintenantReseau();
    FTours.Ajouter(adresse, ident, FTours.Cle(maintenant, FAdmission.AttenteAdresseEntiereMs(adresse, maintenant)));
    RetenirLecture(AConnexion, true);
    ArmerToursAvantAuthentification(0);
    return true;
}

void TCommunicationTcpServeur::ServirToursAvantAuthentification()
{
    // A handler that turns the loop again does not serve turns inside a turn.
    if (FServiceTours || !FTableClientConnecte)
        return;
    const QScopedValueRollback<bool> service(FServiceTours, true);
    const TDateTime debut = MaintenantReseau();
    while (!FTours.Vide()) {
        // What waits drew on the loop's allowance already: it is served once the loop is out of
        // the debt its crowd left, so that a crowd that leaves before costs the loop no more, and
        // a few turns a second meanwhile.
        const TDateTime maintenant = MaintenantReseau();
        if (const int64_t attente = FAdmission.AttenteBoucleMs(1, maintenant);
            attente != 0 && !FTours.PrendreTourEnDette(maintenant)) {
            ArmerToursAvantAuthentification(attente < 0 ? IntervalleToursEnDetteMs
                                                        : std::min<int64_t>(attente, IntervalleToursEnDetteMs));
            return;
        }
        const int32_t ident = FTours.Suivante(FAdmission.MsParTrameAdresse());
        if (FTableClientConnecte->Connexion(ident) != nullptr) {
            {
                const QScopedValueRollback<int32_t> tour(FIdentTour, ident);
                RelireTrames(ident);
            }
            if (!FTableClientConnecte)
                return;
            // Nothing left to wait for: its socket is read again.
            if (TConnexionTcp* connexion = FTableClientConnecte->Connexion(ident);
                connexion != nullptr && !FTours.Attend(ident))
                RetenirLecture(*connexion, false);
        }
        // The rest after the newcomers that came meanwhile, as soon as one has: a login's step
        // does not wait for the slice's end.
        if (EcartMillisecondes(debut, MaintenantReseau()) >= TrancheToursMs || EvenementsPrets()) {
            ArmerToursAvantAuthentification(0);
            return;
        }
    }
}

void TCommunicationTcpServeur::ArmerToursAvantAuthentification(int64_t ADelaiMs)
{
    if (FTours.Vide() || QCoreApplication::instance() == nullptr)
        return;
    if (!FTimerTours) {
        FTimerTours = std::make_unique<QTimer>();
        FTimerTours->setSingleShot(true);
        QObject::connect(FTimerTours.get(), &QTimer::timeout, [this] { ServirToursAvantAuthentification(); });
    }
    const int delai = int(std::clamp<int64_t>(ADelaiMs, 0, 1000));
    if (!FTimerTours->isActive() || FTimerTours->remainingTime() > delai)
        FTimerTours->start(delai);
}

bool TCommunicationTcpServeur::RefuserSurEnteteAvantAuthentification(TConnexionTcp& AConnexion,
                                                                     TBufferDynamique& ABuffer, bool& ATropGrande)
{
    const uint32_t taille = TailleTrameAttendueEnTete(ABuffer);
    if (taille == 0)
        return false;
    if (taille > PlafondTailleOrdre ||
        taille > TailleMaxTrame(AConnexion.Client().InfosFluxDonnees.Format[SensReception])) {
        ATropGrande = true;
        return false;
    }
    // What it takes on the wire is the least it will weigh once whole: a frame refused for that
    // is refused now, as it would be then, without the loop receiving it. One that may go is
    // drawn once, when it is whole and its data's weight is known.
    const uint32_t poids = PoidsAvantAuthentification(0, TailleEnteteTrame + taille);
    if (PoidsAdmissibleAvantAuthentification(AConnexion, poids))
        return false;
    ++FTramesTraitees;
    ABuffer.Clear();
    AdmettreTrameAvantAuthentification(AConnexion, poids);
    return true;
}

bool TCommunicationTcpServeur::PoidsAdmissibleAvantAuthentification(const TConnexionTcp& AConnexion,
                                                                    uint32_t APoids) const
{
    const TypeClientIP& racine = AConnexion.Client();
    const bool dansSaBorne = FTramesMaxAvantAuthentification == 0 ||
                             AConnexion.TramesAvantAuthentification + APoids <= FTramesMaxAvantAuthentification;
    return dansSaBorne && (FAdmission.Admissible(racine.Adresse.sin_addr.s_addr, APoids, MaintenantReseau()) ||
                           AdressePrivilegiee(racine.Adresse));
}

bool TCommunicationTcpServeur::AdressePrivilegiee(const sockaddr_in& AAdresse) const
{
    return FBlackListageClientServeur != nullptr &&
           FBlackListageClientServeur->EstDansCategorie(
               TexteAdresse(AAdresse), TypeParametreSecuriteClientServeur::ParametreSecuriteClientServeur_AdressePrivilegiee);
}

uint32_t TCommunicationTcpServeur::PoidsAvantAuthentification(int64_t ADonnees, uint32_t AOctets)
{
    const int64_t donnees = std::clamp<int64_t>(ADonnees, 0, TailleMaxDonneesAvantAuthentification);
    return 1 + uint32_t(std::max<int64_t>(donnees, std::min(AOctets, TailleMaxTrameAvantAuthentification)) /
                        OctetsParTrameAvantAuthentification);
}

void TCommunicationTcpServeur::NoterRefusAvantAuthentification(int32_t AIdent, bool AAussitot)
{
    if (!FTableClientConnecte || FRefusMaxAvantAuthentification == 0)
        return;
    const TypeClientIP* racine = FTableClientConnecte->Racine(AIdent);
    TConnexionTcp* connexion = racine != nullptr ? FTableClientConnecte->Connexion(racine->IdentConnexion) : nullptr;
    if (connexion == nullptr || connexion->EstAuthentifiee() || connexion->Fermeture)
        return;
    connexion->RefusAvantAuthentification =
        AAussitot ? FRefusMaxAvantAuthentification + 1 : connexion->RefusAvantAuthentification + 1;
    if (connexion->RefusAvantAuthentification > FRefusMaxAvantAuthentification)
        FermerPourTravailAvantAuthentification(*connexion);
}

void TCommunicationTcpServeur::SignalerMauvaisFormat(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                                     const QString& ARaison)
{
    TCommunicationTcp::SignalerMauvaisFormat(AAdresse, AIdentMachine, ARaison);
    // Only counted here: the read that found it closes the connection once the frame is done
    // with.
    if (TConnexionTcp* connexion =
            FIdentLecture != 0 && FTableClientConnecte ? FTableClientConnecte->Connexion(FIdentLecture) : nullptr;
        connexion != nullptr && !connexion->EstAuthentifiee())
        ++connexion->RefusAvantAuthentification;
}

uint32_t TCommunicationTcpServeur::TailleMaxTrame(const TypeFormatFluxDonnees& AFormatReception) const
{
    // A connection that identifies again once logged in keeps its flows ciphered: until it
    // authenticates again, its frames are held to what any unauthenticated one may send, as they
    // are read and deciphered on the loop.
    const TConnexionTcp* connexion =
        FIdentLecture != 0 && FTableClientConnecte ? FTableClientConnecte->Connexion(FIdentLecture) : nullptr;
    const uint32_t plafond = TCommunicationTrames::TailleMaxTrame(AFormatReception);
    return connexion != nullptr && !connexion->EstAuthentifiee()
               ? std::min(plafond, TailleMaxTrameAvantAuthentification)
               : plafond;
}

uint32_t TCommunicationTcpServeur::TailleMaxDonnees(const TypeMessageRecu& AEntete) const
{
    const TConnexionTcp* connexion =
        FIdentLecture != 0 && FTableClientConnecte ? FTableClientConnecte->Connexion(FIdentLecture) : nullptr;
    if (connexion == nullptr || connexion->EstAuthentifiee())
        return PlafondTailleOrdre;
    const TypeClientIP& racine = connexion->Client();
    if (AEntete.InfosEchange.IdentConnexion != 0 && AEntete.InfosEchange.IdentConnexion != racine.IdentConnexion)
        return 0;
    if (!OrdreAdmis(racine, AEntete.OrdreID))
        return 0;
    // Its weight is known from its header: a frame its connection's bound or the allowances
    // would refuse is refused before its data is inflated, and its connection closed for it. One
    // that drew by its bytes on the wire while it waited for its turn is held to the rest alone,
    // as it is drawn.
    const uint32_t poids = PoidsAvantAuthentification(AEntete.TailleDonnees, FOctetsPrelevesLecture);
    const uint32_t preleve = FOctetsPrelevesLecture > 0 ? PoidsAvantAuthentification(0, FOctetsPrelevesLecture) : 0;
    return PoidsAdmissibleAvantAuthentification(*connexion, poids - std::min(poids, preleve))
               ? TailleMaxDonneesAvantAuthentification
               : 0;
}

void TCommunicationTcpServeur::FermerPourTravailAvantAuthentification(TConnexionTcp& AConnexion)
{
    // Closed rather than told: a notice would be one more answer to a peer that does not read
    // them, and the frames it sent after are dropped with its queue. Its read loop finds the
    // connection gone.
    const int32_t ident = AConnexion.Client().IdentConnexion;
    ++FFermeturesAvantAuthentification;
    TracerReseau([&] { return Format(VclCommTcp_RS_TropDeTravailAvantAuthentification_D(), {ident}); },
                 NiveauConnexion);
    if (ISocketClient* socket = FSocket ? FSocket->Client(AConnexion.Client().SocketClient) : nullptr)
        socket->Fermer();
    else
        RetirerClient(ident);
}

void TCommunicationTcpServeur::AjusterReceptionSysteme(TConnexionTcp& AConnexion)
{
    if (AConnexion.ReceptionLimitee == !AConnexion.EstAuthentifiee())
        return;
    ISocketClient* socket = FSocket ? FSocket->Client(AConnexion.Client().SocketClient) : nullptr;
    if (socket == nullptr)
        return;
    AConnexion.ReceptionLimitee = !AConnexion.EstAuthentifiee();
    socket->LimiterReception(AConnexion.ReceptionLimitee ? TailleReceptionSystemeAvantAuthentification : 0);
    // A program that proved who it is starts afresh should it identify again later (another
    // user on the same connection), and gives its address back the frames its handshake drew:
    // the address's allowance bounds the work of connections that never prove who they are,
    // not the logins of the many programs behind one address.
    if (!AConnexion.ReceptionLimitee) {
        FAdmission.Rendre(AConnexion.Client().Adresse.sin_addr.s_addr, AConnexion.TramesAvantAuthentification);
        AConnexion.TramesAvantAuthentification = 0;
        AConnexion.OctetsPreleves = 0;
        AConnexion.RefusAvantAuthentification = 0;
    }
}

uint64_t TCommunicationTcpServeur::OctetsTravailGardes() const
{
    uint64_t octets = OctetsTravailTrames() + FBlocsTrames.OctetsGardes();
    if (FTableClientConnecte)
        for (const int32_t ident : FTableClientConnecte->Idents())
            if (const TConnexionTcp* connexion = FTableClientConnecte->Connexion(ident)) {
                const TypeInfosFluxDonnees& flux = connexion->Client().InfosFluxDonnees;
                // Both directions may share one cipher.
                octets += std::max(flux.Format[SensReception].OctetsTravailChiffreur(),
                                   flux.Format[SensEmission].OctetsTravailChiffreur());
            }
    return octets;
}

void TCommunicationTcpServeur::NoterEtapeAtteinte(TConnexionTcp& AConnexion)
{
    const TypeEtapeAuthentification etape = AConnexion.Client().EtapeAuthentification;
    const int atteinte = etape == TypeEtapeAuthentification::EA_Authentifie ? 3
                         : etape == TypeEtapeAuthentification::EA_Identifie ? 2
                         : AConnexion.TrameRecue                            ? 1
                                                                            : 0;
    if (atteinte > AConnexion.EtapeAtteinte) {
        const bool classee = AConnexion.ClasseePourEviction;
        DeclasserPourEviction(AConnexion);
        AConnexion.EtapeAtteinte = atteinte;
        AConnexion.EtapeAtteinteLe = MaintenantReseau();
        if (classee)
            ClasserPourEviction(AConnexion);
    }
}

TCommunicationTcpServeur::TypeCleEviction TCommunicationTcpServeur::CleEviction(const TConnexionTcp& AConnexion)
{
    return {AConnexion.EtapeAtteinteLe, AConnexion.EtapeAtteinte, AConnexion.Client().IdentConnexion,
            AConnexion.Client().Adresse.sin_addr.s_addr};
}

void TCommunicationTcpServeur::ClasserPourEviction(TConnexionTcp& AConnexion)
{
    // Authenticated, it gives way to nobody, and its address's handshakes are not counted with
    // it: a user logged in from an address leaves the next login from there alone at it.
    if (AConnexion.ClasseePourEviction || AConnexion.Client().SocketClient == 0 || AConnexion.EstAuthentifiee())
        return;
    if (FOrdreEviction.insert(CleEviction(AConnexion)).second)
        ++FPlacesEvictionAdresse[AConnexion.Client().Adresse.sin_addr.s_addr];
    AConnexion.ClasseePourEviction = true;
}

void TCommunicationTcpServeur::DeclasserPourEviction(TConnexionTcp& AConnexion)
{
    if (!AConnexion.ClasseePourEviction)
        return;
    if (const auto cle = FOrdreEviction.find(CleEviction(AConnexion)); cle != FOrdreEviction.end())
        RetirerDeLEviction(cle);
    AConnexion.ClasseePourEviction = false;
}

std::set<TCommunicationTcpServeur::TypeCleEviction>::iterator
TCommunicationTcpServeur::RetirerDeLEviction(std::set<TypeCleEviction>::iterator ACle)
{
    if (const auto places = FPlacesEvictionAdresse.find(std::get<3>(*ACle));
        places != FPlacesEvictionAdresse.end() && --places->second <= 0)
        FPlacesEvictionAdresse.erase(places);
    return FOrdreEviction.erase(ACle);
}

TCommunicationTcpServeur::TypeReponseDifferee TCommunicationTcpServeur::DifererReponse(int32_t AIdentConnexion)
{
    // Shared by every server of the process, so that a token never names another server's wait.
    static std::atomic<uint64_t> serie{0};
    TypeReponseDifferee reponse;
    const TypeClientIP* racine = FTableClientConnecte ? FTableClientConnecte->Racine(AIdentConnexion) : nullptr;
    if (racine == nullptr)
        return reponse;
    reponse.IdentConnexion = AIdentConnexion;
    reponse.IdentRacine = racine->IdentConnexion;
    reponse.Serie = ++serie;
    FReponsesDifferees[reponse.IdentRacine] = reponse.Serie;
    return reponse;
}

bool TCommunicationTcpServeur::ReponseDiffereeAttendue(const TypeReponseDifferee& AReponse) const
{
    const auto attente = FReponsesDifferees.find(AReponse.IdentRacine);
    if (AReponse.Serie == 0 || attente == FReponsesDifferees.end() || attente->second != AReponse.Serie)
        return false;
    const TConnexionTcp* racine =
        FTableClientConnecte ? FTableClientConnecte->Connexion(AReponse.IdentRacine) : nullptr;
    const TConnexionTcp* connexion =
        FTableClientConnecte ? FTableClientConnecte->Connexion(AReponse.IdentConnexion) : nullptr;
    return racine != nullptr && connexion != nullptr && !racine->Fermeture && !connexion->Fermeture;
}

void TCommunicationTcpServeur::DonnerReponseDifferee(const TypeReponseDifferee& AReponse,
                                                     const std::function<void()>& ARepondre)
{
    if (!ReponseDiffereeAttendue(AReponse)) {
        // A wait of a connection still there but closing is let go all the same.
        const auto attente = FReponsesDifferees.find(AReponse.IdentRacine);
        if (attente != FReponsesDifferees.end() && attente->second == AReponse.Serie)
            FReponsesDifferees.erase(attente);
        return;
    }
    TConnexionTcp* connexion = FTableClientConnecte->Connexion(AReponse.IdentRacine);
    const uint64_t socketClient = connexion->Client().SocketClient;
    const auto socket = [&]() -> ISocketClient* {
        return FSocket && socketClient != 0 ? FSocket->Client(socketClient) : nullptr;
    };
    // What the answer did may have put the connection on another wait: that one stays.
    const auto terminer = [&] {
        const auto attente = FReponsesDifferees.find(AReponse.IdentRacine);
        if (attente != FReponsesDifferees.end() && attente->second == AReponse.Serie)
            FReponsesDifferees.erase(attente);
    };
    try {
        // As a frame's handling: a change the answer makes is answered, and told to the others,
        // once it is on the disk, the loop serving the other connections meanwhile.
        TPorteeCommitsDifferes commits;
        auto resoudre = qScopeGuard([&] { ResoudreTramesProvisoires(commits.Ticket()); });
        ARepondre();
    } catch (const std::exception& e) {
        terminer();
        if (ISocketClient* s = socket())
            GererErreurLecture(*s, e);
        return;
    }
    terminer();
    // The frames that waited, as a read of the socket would have handled them.
    RelireTrames(AReponse.IdentRacine);
}

void TCommunicationTcpServeur::RendreDonnees(QByteArray&& ADonnees)
{
    // A large frame's data block serves the next large frame's, its pages touched already; what
    // the reserve does not keep is unmapped by the decodings' workers, which costs the loop
    // milliseconds. A block a handler still shares serves again once he lets it go.
    RendreBlocTrame(std::move(ADonnees));
}

void TCommunicationTcpServeur::RendreHorsBoucle(std::shared_ptr<void> AObjet,
                                                const std::shared_ptr<TPartTravaux>& APart)
{
    if (!AObjet || !FDecodages)
        return;
    FDecodages->Soumettre(
        APart, [objet = std::move(AObjet)]() mutable { objet.reset(); }, nullptr);
}

void TCommunicationTcpServeur::RendreHorsBoucle(std::shared_ptr<QByteArray> ABloc,
                                                const std::shared_ptr<TPartTravaux>& APart)
{
    if (!ABloc || !FDecodages)
        return;
    // Its pages only when nobody shares them (constData: data() would copy a shared block).
    const TPagesARendre pages{ABloc->constData(), ABloc->isDetached() ? size_t(ABloc->capacity()) : 0};
    FDecodages->SoumettreParTranches(APart, TranchesLiberation(std::move(ABloc), pages, DureeTranchesLiberation),
                                     nullptr);
}

void TCommunicationTcpServeur::RendreHorsBoucle(std::shared_ptr<TBlocTrame> ABloc,
                                                const std::shared_ptr<TPartTravaux>& APart)
{
    if (!ABloc || !FDecodages)
        return;
    const TPagesARendre pages{ABloc->Mappage(), ABloc->TailleMappee()};
    FDecodages->SoumettreParTranches(APart, TranchesLiberation(std::move(ABloc), pages, DureeTranchesLiberation),
                                     nullptr);
}

void TCommunicationTcpServeur::RendreHorsBoucle(std::shared_ptr<void> AObjet, std::vector<TPagesARendre> APages,
                                                const std::shared_ptr<TPartTravaux>& APart)
{
    if (!AObjet || !FDecodages)
        return;
    FDecodages->SoumettreParTranches(
        APart, TranchesLiberation(std::move(AObjet), std::move(APages), DureeTranchesLiberation), nullptr);
}

void TCommunicationTcpServeur::RendreHorsBoucle(std::shared_ptr<TPreparationOrdre> APreparation,
                                                const std::shared_ptr<TPartTravaux>& APart)
{
    if (!APreparation)
        return;
    // Its blocks' pages only when the last reference goes with it.
    std::vector<TPagesARendre> pages;
    if (APreparation.use_count() == 1)
        pages = APreparation->PagesARendre();
    if (pages.empty())
        RendreHorsBoucle(std::shared_ptr<void>(std::move(APreparation)), APart);
    else
        RendreHorsBoucle(std::shared_ptr<void>(std::move(APreparation)), std::move(pages), APart);
}

void TCommunicationTcpServeur::ObserverDecodages(TTravauxHorsBoucle::TObservateur AObservateur)
{
    if (!FDecodages)
        FDecodages = std::make_unique<TTravauxHorsBoucle>(int(DecodagesSimultanes));
    FDecodages->Observer(std::move(AObservateur));
}

std::shared_ptr<TPartTravaux> TCommunicationTcpServeur::PartTravaux(int32_t AIdentConnexion)
{
    const TypeClientIP* racine = FTableClientConnecte ? FTableClientConnecte->Racine(AIdentConnexion) : nullptr;
    return racine != nullptr ? FPartsDecodages.Part(*racine) : nullptr;
}

void TCommunicationTcpServeur::TravaillerHorsBoucle(uint64_t AOctets, TTravauxHorsBoucle::TTravail ATravail,
                                                    TTravauxHorsBoucle::TSuite ASuite,
                                                    std::shared_ptr<TPartTravaux> APart)
{
    TravaillerParTranches(
        AOctets,
        [travail = std::move(ATravail)] {
            if (travail)
                travail();
            return TTravauxHorsBoucle::TypeFinTranche::Fini;
        },
        std::move(ASuite), std::move(APart));
}

void TCommunicationTcpServeur::TravaillerParTranches(uint64_t AOctets, TTravauxHorsBoucle::TTranche ATranche,
                                                     TTravauxHorsBoucle::TSuite ASuite,
                                                     std::shared_ptr<TPartTravaux> APart)
{
    if (!FDecodages)
        FDecodages = std::make_unique<TTravauxHorsBoucle>(int(DecodagesSimultanes));
    if (AOctets == 0) {
        FDecodages->SoumettreParTranches(APart, std::move(ATranche), std::move(ASuite));
        return;
    }
    // Counted as a decoding from its submission to its sequel's end: what it holds meanwhile
    // would otherwise pile up, one large call per connection, behind the decodings it lets go.
    FChargeDecodages->Ajouter(AOctets, true);
    ++FNombreDecodages;
    FDecodages->SoumettreParTranches(APart, std::move(ATranche),
                                     [this, AOctets, suite = std::move(ASuite)](std::exception_ptr AEchec) {
                                         const auto liberer = qScopeGuard([&] {
                                             --FNombreDecodages;
                                             RendreCharge(0, AOctets);
                                             RelireAttenteDecodage();
                                         });
                                         if (suite)
                                             suite(AEchec);
                                     });
}

void TCommunicationTcpServeur::TravaillerParTranchesSansReveil(TTravauxHorsBoucle::TTranche ATranche,
                                                               TTravauxHorsBoucle::TSuite ASuite,
                                                               const std::shared_ptr<TPartTravaux>& APart)
{
    if (!FDecodages)
        FDecodages = std::make_unique<TTravauxHorsBoucle>(int(DecodagesSimultanes));
    FDecodages->SoumettreParTranchesSansReveil(APart, std::move(ATranche), std::move(ASuite));
}

void TCommunicationTcpServeur::RendreCharge(uint64_t AOctets, uint64_t ADonnees)
{
    FChargeDecodages->Retirer(AOctets, ADonnees);
    if (FDecodages)
        FDecodages->Reprendre();
}

void TCommunicationTcpServeur::TravaillerPourReponse(const TypeReponseDifferee& AAttente, uint64_t AOctets,
                                                     TTravauxHorsBoucle::TTravail ATravail,
                                                     TTravauxHorsBoucle::TSuite ASuite)
{
    TravaillerParTranchesPourReponse(
        AAttente, AOctets,
        [travail = std::move(ATravail)] {
            if (travail)
                travail();
            return TTravauxHorsBoucle::TypeFinTranche::Fini;
        },
        std::move(ASuite));
}

void TCommunicationTcpServeur::TravaillerParTranchesPourReponse(const TypeReponseDifferee& AAttente, uint64_t AOctets,
                                                                TTravauxHorsBoucle::TTranche ATranche,
                                                                TTravauxHorsBoucle::TSuite ASuite)
{
    if (TConnexionTcp* connexion =
            FTableClientConnecte ? FTableClientConnecte->Connexion(AAttente.IdentRacine) : nullptr)
        connexion->SerieDecodage = AAttente.Serie;
    auto apres = [this, AAttente, suite = std::move(ASuite)](std::exception_ptr AEchec) {
        if (TConnexionTcp* connexion =
                FTableClientConnecte ? FTableClientConnecte->Connexion(AAttente.IdentRacine) : nullptr;
            connexion != nullptr && connexion->SerieDecodage == AAttente.Serie)
            connexion->SerieDecodage = 0;
        if (suite)
            suite(AEchec);
        RetirerSiPairParti(AAttente.IdentRacine);
    };
    TravaillerParTranches(AOctets, std::move(ATranche), std::move(apres), PartTravaux(AAttente.IdentRacine));
}

void TCommunicationTcpServeur::TenirPourReponse(const TypeReponseDifferee& AAttente)
{
    if (TConnexionTcp* connexion =
            FTableClientConnecte ? FTableClientConnecte->Connexion(AAttente.IdentRacine) : nullptr)
        connexion->SerieDecodage = AAttente.Serie;
}

void TCommunicationTcpServeur::ReprendrePourReponse(const TypeReponseDifferee& AAttente,
                                                    const std::function<void()>& ASuite)
{
    if (TConnexionTcp* connexion =
            FTableClientConnecte ? FTableClientConnecte->Connexion(AAttente.IdentRacine) : nullptr;
        connexion != nullptr && connexion->SerieDecodage == AAttente.Serie)
        connexion->SerieDecodage = 0;
    ASuite();
    RetirerSiPairParti(AAttente.IdentRacine);
}

void TCommunicationTcpServeur::RetirerSiPairParti(int32_t AIdent)
{
    const TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr;
    if (connexion != nullptr && connexion->PairParti && connexion->SerieDecodage == 0 &&
        FAttenteDecodage.count(AIdent) == 0)
        RetirerClient(AIdent);
}

void TCommunicationTcpServeur::RelireTrames(int32_t AIdent)
{
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr;
    if (connexion == nullptr || connexion->Fermeture || connexion->Reception().GetSize() == 0)
        return;
    const uint64_t socketClient = connexion->Client().SocketClient;
    ISocketClient* socket = FSocket && socketClient != 0 ? FSocket->Client(socketClient) : nullptr;
    if (socket == nullptr && !connexion->PairParti)
        return;
    try {
        const sockaddr_in adresse = connexion->Client().Adresse;
        const QString machine = connexion->Client().Host;
        const Ref<TBufferDynamique> buffer = connexion->GarderReception();
        LireTrames(AIdent, *buffer, adresse, machine);
        ReserverTramePartielle(AIdent);
    } catch (const std::exception& e) {
        if ((socket = FSocket ? FSocket->Client(socketClient) : nullptr) != nullptr)
            GererErreurLecture(*socket, e);
    }
}

void TCommunicationTcpServeur::TracerHorsEtape(const QString& ALigne)
{
    TracerReseau(ALigne, NiveauConnexion);
}

void TCommunicationTcpServeur::RendreTramePartielle(TConnexionTcp& AConnexion)
{
    FTotalTramesPartielles -= std::min(FTotalTramesPartielles, AConnexion.TailleTrameEnCours);
    if (AConnexion.TrameChargeeAdresse) {
        FTotalTramesAvantAuthentification -= std::min(FTotalTramesAvantAuthentification, AConnexion.TailleTrameEnCours);
        const auto adresse = FTramesParAdresse.find(AConnexion.Client().Adresse.sin_addr.s_addr);
        if (adresse != FTramesParAdresse.end()) {
            adresse->second -= std::min(adresse->second, AConnexion.TailleTrameEnCours);
            if (adresse->second == 0)
                FTramesParAdresse.erase(adresse);
        }
    }
    if (AConnexion.TrameChargeeUtilisateur) {
        const auto part = FTramesParUtilisateur.find(AConnexion.CleTramesTenues);
        if (part != FTramesParUtilisateur.end()) {
            part->second.Tenus -= std::min(part->second.Tenus, AConnexion.TailleTrameEnCours);
            OublierTramesUtilisateur(part);
        }
    }
    AConnexion.TailleTrameEnCours = 0;
    AConnexion.TrameChargeeAdresse = false;
    AConnexion.TrameChargeeUtilisateur = false;
}

uint64_t TCommunicationTcpServeur::TramesPartiellesAdresse(uint32_t AAdresse) const
{
    const auto adresse = FTramesParAdresse.find(AAdresse);
    return adresse == FTramesParAdresse.end() ? 0 : adresse->second;
}

void TCommunicationTcpServeur::ReserverTramePartielle(int32_t AIdent)
{
    TConnexionTcp* client = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr;
    if (client == nullptr)
        return;
    TBufferDynamique* buffer = &client->Reception();
    // What was received, not what a head announces: a head costs its six bytes, so a peer holds
    // room only for what it really sent.
    const uint64_t taille = buffer->GetSize();
    const uint64_t avant = client->TailleTrameEnCours;
    const bool termine = std::exchange(client->TrameTerminee, false);
    const uint64_t totalAvant = FTotalTramesPartielles;
    // The share its frame was counted in: a login or a logout since moves the charge to another,
    // and the room it leaves there is that user's waiters', though the total does not fall.
    const bool chargeeUtilisateur = client->TrameChargeeUtilisateur;
    const uint64_t cleAvant = client->CleTramesTenues;
    RendreTramePartielle(*client);
    // Room given back goes to those that wait for some, once this charge is settled.
    // So does the turn of one let go beyond the budget or its user's share, held nothing as it may.
    bool relache = false;
    const auto servir = qScopeGuard([this, totalAvant, &relache] {
        if (FTotalTramesPartielles < totalAvant || relache)
            ServirAttentePlace();
    });
    // The frame it waited for has ended: what it holds next gets no rank of that wait's, nor
    // goes beyond the budget.
    if ((termine || taille == 0) && client->RangAttentePlace != 0 && !client->AttendPlace)
        relache = SortirAttentePlace(*client);
    if (taille == 0)
        return;
    const TDateTime maintenant = MaintenantReseau();
    if (avant == 0 || termine || taille < avant || taille >= client->MarqueProgressionTrame + SeuilProgressionTrame) {
        client->DerniereProgressionTrame = maintenant;
        client->MarqueProgressionTrame = taille;
    }
    const uint32_t adresse = client->Client().Adresse.sin_addr.s_addr;
    const bool parAdresse = !client->EstAuthentifiee();
    const uint64_t limite = std::min(FBudgetTramesPartielles, FPartTramesConnexion);
    const uint64_t tenusAdresse = TramesPartiellesAdresse(adresse) + taille;
    const uint64_t tenusAvant = FTotalTramesAvantAuthentification + taille;
    // Past its own bound the fault is its peer's. Within it, a logged-in connection's frame is
    // not cut for what the others hold: its reads took no more than the room left (a frame
    // begun before it logged in, or the budget lowered, may leave it over, kept, and its next
    // read waits for room). Before authentication the whole budget cuts as the parts do, except
    // an address's first handshake frame's worth: logged-in users waiting for room keep the budget
    // full, and a quiet program's handshake in two reads would be cut for what they hold. What
    // that lets pass is bounded by the half below.
    const bool depasse =
        taille > limite ||
        (parAdresse &&
         ((FTotalTramesPartielles + taille > FBudgetTramesPartielles &&
           tenusAdresse > PartTramesAdresseHorsQuartAvantAuthentification) ||
          tenusAdresse > FPartTramesAdresse ||
          tenusAvant > FBudgetTramesPartielles / PartsBudgetTramesMaxAvantAuthentification ||
          (tenusAdresse > PartTramesAdresseHorsQuartAvantAuthentification &&
           tenusAvant > FBudgetTramesPartielles / PartsBudgetTramesParAvantAuthentification)));
    if (depasse) {
        buffer->Clear();
        TracerReseau(Format(VclCommTcp_RS_BudgetTramesDepasse_DDD(), {taille, AIdent, FBudgetTramesPartielles}),
                     NiveauConnexion);
        DeconnecterClient(AIdent, CauseBudgetDepasse, TDateTime());
        return;
    }
    FTotalTramesPartielles += taille;
    client->TailleTrameEnCours = taille;
    if (parAdresse) {
        FTotalTramesAvantAuthentification += taille;
        FTramesParAdresse[adresse] += taille;
        client->TrameChargeeAdresse = true;
    } else {
        // Its user's share: under the key it has now, given back under the same.
        client->CleTramesTenues = CleTramesUtilisateur(*client);
        FTramesParUtilisateur[client->CleTramesTenues].Tenus += taille;
        client->TrameChargeeUtilisateur = true;
    }
    if (chargeeUtilisateur && (parAdresse || cleAvant != client->CleTramesTenues))
        relache = true;
}

bool TCommunicationTcpServeur::SortiePleine(const TConnexionTcp& AConnexion) const
{
    // What the server's own queue holds counts apart: the system's queue costs this process
    // nothing, so most of the threshold may lie there.
    if (AConnexion.Emission().GetSize() > TailleSortieTenueAvantAuthentification)
        return true;
    int64_t octets = AConnexion.Emission().GetSize();
    bool duplicataVide = true;
    if (const auto canal = FCanaux.find(AConnexion.Client().SocketClient); canal != FCanaux.end()) {
        octets += std::max<int64_t>(0, canal->second->OctetsEnVol());
        duplicataVide = canal->second->EnVol() == 0;
    }
    // With what the system still holds for the peer: answers that the socket took at once pile
    // up there as surely as in the queue, and a peer that never reads would otherwise be read
    // on for ever.
    const int64_t reste = int64_t(TailleSortieContrePression) - octets;
    if (ISocketClient* socket = FSocket ? FSocket->Client(AConnexion.Client().SocketClient) : nullptr) {
        // The frames handed to the sender have left it: the next answer of the system holds them.
        if (duplicataVide)
            socket->NoterDuplicataVide();
        return !socket->NonPrisParLePairAuPlus(reste);
    }
    return reste < 0;
}

bool TCommunicationTcpServeur::SuspendreSiSortiePleine(TConnexionTcp& AConnexion)
{
    if (AConnexion.LectureSuspendue)
        return true;
    // Before authentication only: a program logged in may have a broadcast's frames waiting
    // while it sends, and its cap is a setting of its own.
    if (AConnexion.EstChiffree() || !SortiePleine(AConnexion))
        return false;
    AConnexion.LectureSuspendue = true;
    if (ISocketClient* socket = FSocket ? FSocket->Client(AConnexion.Client().SocketClient) : nullptr)
        socket->SuspendreLecture(true);
    TracerReseau(Format(VclCommTcp_RS_LectureSuspendue_D(), {AConnexion.Client().IdentConnexion}), NiveauConnexion);
    return true;
}

void TCommunicationTcpServeur::ReprendreLecture(int32_t AIdent)
{
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr;
    if (connexion == nullptr || !connexion->LectureSuspendue || connexion->Fermeture || SortiePleine(*connexion))
        return;
    // Kept apart: a handler may remove the connection while the frames that waited are read.
    const uint64_t socketClient = connexion->Client().SocketClient;
    ISocketClient* socket = FSocket ? FSocket->Client(socketClient) : nullptr;
    if (socket == nullptr)
        return;
    connexion->LectureSuspendue = false;
    if (!LectureArretee(*connexion))
        socket->SuspendreLecture(false);
    // The frames that waited in the reception queue, as a read would have handled them.
    try {
        const sockaddr_in adresse = connexion->Client().Adresse;
        const QString machine = connexion->Client().Host;
        const Ref<TBufferDynamique> buffer = connexion->GarderReception();
        LireTrames(AIdent, *buffer, adresse, machine);
        ReserverTramePartielle(AIdent);
    } catch (const std::exception& e) {
        if ((socket = FSocket ? FSocket->Client(socketClient) : nullptr) != nullptr)
            GererErreurLecture(*socket, e);
    }
}

int TCommunicationTcpServeur::DescripteursConnexions() const
{
    return (FSocket ? FSocket->NombreClients() : 0) + (FEmissions ? FEmissions->DescripteursTenus() : 0);
}

bool TCommunicationTcpServeur::FairePlace(int32_t ANouvelle)
{
    if (!FSocket || !FTableClientConnecte || DescripteursConnexions() <= FNombreMaxConnexions)
        return true;
    // The senders' idle duplicates go first: they cost nobody a connection. A few looked at for
    // each newcomer, where the last one stopped.
    FermerCanauxInactifs(CanauxExaminesParNouveau);
    // Then the closes handed to the senders and not yet made, those just handed in included,
    // are made here: a crowd that comes and goes hands the senders thousands a second, and
    // behind them on a busy machine they held the server full while a few connections stood
    // under way, a lawful login among them.
    if (FEmissions)
        FEmissions->FermerDescripteursEnAttente();
    if (DescripteursConnexions() <= FNombreMaxConnexions)
        return true;
    // A connection that has not proved who it is gives way, the one whose handshake has stood
    // still longest: every step before authentication costs a peer nothing (a host record, an
    // identification as a user whose login is known), so none buys a rank; what a peer that
    // logs in shows is steps that follow each other at its round trip's pace, where a crowd of
    // connections, silent or not, stops after its first steps and only grows staler. Among
    // equals, the one that said least, then the oldest.
    // Kept in that order as they change, so that a server at its limit under a crowd pays a
    // look-up per newcomer, not a walk over every connection.
    // But a handshake under way from an address that holds no other place is passed over while
    // a connection of an address holding several may go: a crowd from other addresses, however
    // stale it keeps the server, is not what a lone client's slow round trips should pay for (on
    // a busy machine a step may take a second while the crowd renews every place in a tenth). A
    // crowd holds several places an address; one from as many addresses as places, each under
    // way, is past what the distinction can tell apart, and the walk past such connections is
    // bounded: the stalest of them goes then.
    // A gateway's handshakes are spared the crowds of other addresses, never at a lone client's
    // expense: once the walk ends on what it passed over, a gateway's stalest handshake goes
    // before a lone one, so that neither a crowd from the gateway's address nor as many of its
    // handshakes as the walk passes over can push a lone client out.
    const TConnexionTcp* victime = nullptr;
    const TConnexionTcp* plusAncienne = nullptr;
    const TConnexionTcp* plusAnciennePasserelle = nullptr;
    int passees = 0;
    std::unordered_map<uint32_t, bool> passerelles;
    for (auto cle = FOrdreEviction.begin(); cle != FOrdreEviction.end();) {
        const int32_t ident = std::get<2>(*cle);
        TConnexionTcp* connexion = FTableClientConnecte->Connexion(ident);
        if (connexion == nullptr) {
            cle = RetirerDeLEviction(cle);
            continue;
        }
        if (connexion->EstAuthentifiee()) {
            connexion->ClasseePourEviction = false;
            cle = RetirerDeLEviction(cle);
            continue;
        }
        if (ident == ANouvelle || FSocket->Client(connexion->Client().SocketClient) == nullptr) {
            ++cle;
            continue;
        }
        const auto places = FPlacesEvictionAdresse.find(std::get<3>(*cle));
        const bool seuleDeSonAdresse = places == FPlacesEvictionAdresse.end() || places->second <= 1;
        // A gateway the administrator trusts carries many users behind one address: its
        // handshakes under way are each as a lone client's (asked once per address and call).
        const auto passerelle = [&] {
            const auto [connue, nouvelle] = passerelles.try_emplace(std::get<3>(*cle), false);
            if (nouvelle)
                connue->second = AdressePrivilegiee(connexion->Client().Adresse);
            return connue->second;
        };
        if (connexion->EtapeAtteinte > 0 && (seuleDeSonAdresse || passerelle())) {
            const TConnexionTcp*& premiere = seuleDeSonAdresse ? plusAncienne : plusAnciennePasserelle;
            if (premiere == nullptr)
                premiere = connexion;
            if (++passees < PoigneesSeulesPasseesMax) {
                ++cle;
                continue;
            }
            break;
        }
        // Passed over for an address that holds several places only: among connections alone
        // at their address the stalest goes, as it would have.
        if (!seuleDeSonAdresse || (plusAncienne == nullptr && plusAnciennePasserelle == nullptr))
            victime = connexion;
        break;
    }
    if (victime == nullptr)
        victime = plusAnciennePasserelle != nullptr ? plusAnciennePasserelle : plusAncienne;
    if (victime == nullptr)
        return false;
    TracerReseau(Format(VclCommTcp_RS_PlaceLiberee_DD(), {victime->Client().IdentConnexion, ANouvelle}),
                 NiveauConnexion);
    // Its opening counted against its address until it logged in; pushed out for a newcomer from
    // another address, it did nothing wrong, and a crowd from other addresses would otherwise put
    // the address of the logins it pushes out on the black list. Pushed out by its own address's
    // newcomer it keeps the count: an address holding the server full stays on the way to the list.
    const TypeClientIP* nouveau = FTableClientConnecte->ParIdent(ANouvelle);
    if (TypeClientIP* client = FTableClientConnecte->ParIdent(victime->Client().IdentConnexion);
        client != nullptr && client->PointsBlackListageConnexionARecuperer && FBlackListageClientServeur != nullptr &&
        (nouveau == nullptr || nouveau->Adresse.sin_addr.s_addr != client->Adresse.sin_addr.s_addr)) {
        FBlackListageClientServeur->AnnulerEchecEvenement(QString::fromUtf16(EvenementConnexion),
                                                          TexteAdresse(client->Adresse), QString());
        client->PointsBlackListageConnexionARecuperer = false;
    }
    FSocket->Client(victime->Client().SocketClient)->Fermer();
    return true;
}

void TCommunicationTcpServeur::AjusterPrioriteEcoute()
{
    if (FSocket)
        FSocket->AccepterEnPremier(DescripteursConnexions() < FNombreMaxConnexions);
}

void TCommunicationTcpServeur::SuivreAuthentification(TConnexionTcp& AConnexion, bool AEtaitAuthentifiee)
{
    if (!AEtaitAuthentifiee && AConnexion.EstAuthentifiee())
        DeclasserPourEviction(AConnexion);
    if (AEtaitAuthentifiee && !AConnexion.EstAuthentifiee()) {
        AConnexion.NonAuthentifieDepuis = MaintenantReseau();
        // It may give way again, from where its handshake stands now.
        DeclasserPourEviction(AConnexion);
        AConnexion.EtapeAtteinteLe = AConnexion.NonAuthentifieDepuis;
        ClasserPourEviction(AConnexion);
    }
}

bool TCommunicationTcpServeur::EmetteurAutorise(const TypeClientIP& ARacine, TypeInfosEchange& AInfos)
{
    if (AInfos.IdentConnexion == 0 || AInfos.IdentConnexion == ARacine.IdentConnexion) {
        AInfos.IdentConnexion = ARacine.IdentConnexion;
        return true;
    }
    const TypeClientIP* racine = FTableClientConnecte->Racine(AInfos.IdentConnexion);
    return racine != nullptr && racine->IdentConnexion == ARacine.IdentConnexion;
}

void TCommunicationTcpServeur::EcritureSocket(ISocketClient& ASocket)
{
    if (!FTableClientConnecte)
        return;
    TConnexionTcp* connexion = FTableClientConnecte->ConnexionParSocket(ASocket.Numero());
    if (connexion == nullptr)
        return;
    // A failed write closed the socket, whose removal told whoever needed to know.
    const int32_t ident = connexion->Client().IdentConnexion;
    if (!EcrireEnAttente(*connexion, ASocket))
        return;
    if ((connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(ident) : nullptr) != nullptr)
        NoterOctetsTenus(*connexion);
    ReprendreLecture(ident);
}

TCompteRendu TCommunicationTcpServeur::EcrireEnAttente(TConnexionTcp& AConnexion, ISocketClient& ASocket)
{
    const int32_t ident = AConnexion.Client().IdentConnexion;
    // Held for the whole write: a failed send removes the connection.
    const Ref<TBufferDynamique> buffer = AConnexion.GarderEmission();
    TOctetsSocket octets(ASocket);
    try {
        buffer->EcrireSocket(octets, TailleMorceauEnvoi);
    } catch (const ESocketError& e) {
        // The socket is closed and its connection removed: nothing more is owed to it.
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EcrireEnAttente"));
        return TCompteRendu::Echec(e.Message());
    }
    // A connection told to go is closed once what it was told has left.
    if (buffer->EstVide() && FTableClientConnecte)
        if (const TConnexionTcp* connexion = FTableClientConnecte->Connexion(ident); connexion && connexion->Fermeture)
            ASocket.Fermer();
    return TCompteRendu::Succes();
}

void TCommunicationTcpServeur::ErreurSocket(ISocketClient& ASocket, TErrorEvent AErreur, int& ACode)
{
    if (!FSocketValide) {
        ACode = 0;
        return;
    }
    // A peer that resets its connection (one that connects and leaves without reading what it
    // was sent, a program killed) has gone: its socket closes as at any disconnection, and
    // nobody is told of a network error that is none. The same whether the loop learns it from
    // the socket's state, a receive, or a send still under way (a reset, or the broken pipe a
    // later send finds): a peer that leaves mid-answer would otherwise write to the journal at
    // will.
    if ((AErreur == TErrorEvent::eeGeneral || AErreur == TErrorEvent::eeSend || AErreur == TErrorEvent::eeReceive) &&
        (ACode == CodeWSAEConnReset || ACode == CodeWSAEConnAborted)) {
        TracerReseau(Format(VclCommTcp_RS_ConnexionReinitialisee_D(), {ACode}), NiveauConnexion);
        ACode = 0;
        return;
    }
    FCodeErreur = ACode;
    FErreurEvenement = AErreur;
    if (SurErreurSocket)
        SurErreurSocket(this, ASocket, AErreur, ACode);
}

void TCommunicationTcpServeur::GererErreurLecture(ISocketClient& ASocket, const std::exception& E)
{
    ASocket.Fermer();
    const auto* exception = dynamic_cast<const Exception*>(&E);
    const QString classe = exception != nullptr ? exception->ClassName() : QStringLiteral("std::exception");
    const QString message = exception != nullptr ? exception->Message() : QString::fromUtf8(E.what());
    if (const Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->EcrireEvenement(QStringLiteral("Base"), I_JournalEvenements_RS_PrioriteErreur(),
                                  QStringLiteral("GestionExceptionErreurCommunication"),
                                  Format(VclCommTcp_RS_ExceptionCommunication_SS(), {classe, message}), 1);
}

bool TCommunicationTcpServeur::AutoriserLecture(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                                int32_t AIdent)
{
    if (FBlackListageClientServeur == nullptr)
        return true;
    TDateTime delai;
    if (FBlackListageClientServeur->AutoriserEvenementAdresse(AAdresse.sin_addr.s_addr, AIdentMachine, delai))
        return true;
    DeconnecterClient(AIdent, TypeModeDeconnexionApplicatif::MDA_AdresseIpBlacklistee, delai);
    return false;
}

// --- sending ---

void TCommunicationTcpServeur::EnvoyerTrame(const TypeInfosEchange& AInfosEchange, const QByteArray& AEnveloppe)
{
    if (!FTableClientConnecte)
        return;
    // A frame goes to one receiver here: several make a broadcast.
    int32_t destinataire = 0;
    bool trouve = false;
    // What is told to several connections: held while a frame's handling runs (TicketRetenue).
    std::optional<QScopedValueRollback<bool>> diffusion;
    switch (AInfosEchange.Genre) {
    case TypeGenreEchange::GE_Unique:
        if (const TypeClientIP* racine = FTableClientConnecte->Racine(AInfosEchange.IdentConnexion)) {
            destinataire = racine->IdentConnexion;
            trouve = true;
        }
        break;
    case TypeGenreEchange::GE_TousConnectes:
    case TypeGenreEchange::GE_TousLogues:
    case TypeGenreEchange::GE_TousConnectesSauf:
    case TypeGenreEchange::GE_TousLoguesSauf:
    case TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee: {
        diffusion.emplace(FDiffusionEnCours, true);
        // The receivers are found with their connection in one walk of the table: the main
        // thread looks nothing up again per receiver before its frame is made.
        std::vector<std::pair<int32_t, TConnexionTcp*>> receveurs;
        FTableClientConnecte->PourChaqueConnexion([&](int32_t AIdent, TConnexionTcp& AConnexion) {
            const TypeClientIP& client = AConnexion.Client();
            if (client.IdentConnexionParent != AIdent || AIdent == AInfosEchange.IdentConnexion)
                return;
            bool garde = true;
            if (AInfosEchange.Genre == TypeGenreEchange::GE_TousLogues ||
                AInfosEchange.Genre == TypeGenreEchange::GE_TousLoguesSauf)
                garde = EstLogue(client.Statut);
            else if (AInfosEchange.Genre == TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee)
                garde = EstLogue(client.Statut) && client.GenreBaseDemandee == TypeGenreBaseDemandee::GBD_BasePubliee;
            if (garde && FiltreDiffusion)
                garde = FiltreDiffusion(client);
            if (garde)
                receveurs.emplace_back(AIdent, &AConnexion);
        });
        if (receveurs.size() > 1) {
            EnvoyerTrameDiffusee(receveurs, AEnveloppe);
            return;
        }
        if (!receveurs.empty()) {
            destinataire = receveurs.front().first;
            trouve = true;
        }
        break;
    }
    default: return;
    }
    TypeClientIP* client = trouve ? FTableClientConnecte->ParIdent(destinataire) : nullptr;
    if (client == nullptr || client->SocketClient == 0)
        return;
    // The connection's frames are made in one block kept from call to call. A send that fails
    // runs handlers that may send again before this one is over: those make theirs apart.
    if (FTrameEnCours) {
        QByteArray trame;
        if (PreparerTrameDestinataire(AEnveloppe, client->InfosFluxDonnees.Format[SensEmission], trame))
            EnvoyerDonneesSocketSansLever(destinataire, trame);
        return;
    }
    struct TPorteeTrame
    {
        TCommunicationTcpServeur& Serveur;
        const QByteArray& Enveloppe;
        TPorteeTrame(TCommunicationTcpServeur& AServeur, const QByteArray& AEnveloppe)
            : Serveur(AServeur), Enveloppe(AEnveloppe)
        {
            Serveur.FTrameEnCours = true;
        }
        ~TPorteeTrame()
        {
            Serveur.FTrameEnCours = false;
            QByteArray& trame = Serveur.FTrameEmission;
            // A clear frame shares the envelope's block, which the next order then writes in
            // place; a frame far above the usual ones gives its memory back.
            if (trame.constData() == Enveloppe.constData() || trame.capacity() > TailleMaxTrameGardee)
                trame = QByteArray();
        }
    } portee(*this, AEnveloppe);
    if (PreparerTrameDestinataire(AEnveloppe, client->InfosFluxDonnees.Format[SensEmission], FTrameEmission))
        EnvoyerDonneesSocketSansLever(destinataire, FTrameEmission);
}

void TCommunicationTcpServeur::EnvoyerDonneesSocketSansLever(int32_t AIdentRacine, const QByteArray& ATrame)
{
    try {
        EnvoyerDonneesSocket(AIdentRacine, ATrame);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EnvoyerTrame"));
    }
}

// One receiver of a broadcast, from its frame's making to what the owner's thread does after
// its send.
struct TCommunicationTcpServeur::TypeEnvoiDiffuse
{
    int32_t Ident = 0;
    uint64_t NumeroSocket = 0;
    ISocketClient* Socket = nullptr;
    TypeFormatFluxDonnees* Format = nullptr;
    // Nothing pending: the frame goes straight to the socket.
    bool Direct = false;
    bool Prete = false;
    // The last send's answer, size and the socket's record of a failure, for TerminerEnvoi.
    bool Envoye = false;
    int Resultat = 0;
    int Taille = 0;
    int Erreur = 0;
    // The socket cannot split its send: the whole frame goes through EnvoyerDonneesSocket.
    bool ParLaBoucle = false;
    // The ticket of the push to the disk the frame waits for (TicketRetenue); 0: none.
    uint64_t Retenue = 0;
    // What the socket did not take (or all of it, for a connection with output pending).
    QByteArray Reste;
};

void TCommunicationTcpServeur::EnvoyerTrameDiffusee(
    const std::vector<std::pair<int32_t, TConnexionTcp*>>& ADestinataires, const QByteArray& AEnveloppe)
{
    // The receivers' frames differ by their key and IV only: the envelope's digest is made once.
    const TGUID empreinte = CalculerEmpreinteMd5(AEnveloppe.constData(), AEnveloppe.size());
    std::vector<TypeEnvoiDiffuse> envois;
    envois.reserve(ADestinataires.size());
    for (const auto& [ident, connexion] : ADestinataires) {
        if (connexion->Client().SocketClient == 0 || !FSocket)
            continue;
        ISocketClient* socket = FSocket->Client(connexion->Client().SocketClient);
        if (socket == nullptr || !socket->Connecte())
            continue;
        TypeFormatFluxDonnees& format = connexion->Client().InfosFluxDonnees.Format[SensEmission];
        // The cipher is made here, on the owner's thread, if the key changed: the workers only
        // use it. A key that makes no cipher leaves that receiver out, not the others.
        if (format.Genre == TypeGenreFormatDonnees::GFD_Cryptees) {
            try {
                format.Chiffreur();
            } catch (const std::exception&) {
                TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EnvoyerTrame"));
                continue;
            }
        }
        TypeEnvoiDiffuse& envoi = envois.emplace_back();
        envoi.Ident = ident;
        envoi.NumeroSocket = connexion->Client().SocketClient;
        envoi.Socket = socket;
        envoi.Format = &format;
        envoi.Direct = connexion->Emission().EstVide();
        // Frames still with a sender: this one goes behind them, through the same sender.
        if (const auto canal = FCanaux.find(envoi.NumeroSocket); canal != FCanaux.end() && canal->second->EnVol() > 0) {
            envoi.Direct = false;
            envoi.ParLaBoucle = true;
        }
        // A change not yet on the disk: the frame is made whole and held until it is.
        if ((envoi.Retenue = TicketRetenue(ident)) != 0) {
            envoi.Direct = false;
            envoi.ParLaBoucle = false;
        }
    }
    // Each receiver is one worker's alone: its cipher, its socket, its entry. Nothing of the
    // table or the socket loop is touched until every worker is done.
    const auto preparer = [&](size_t ADebut, size_t AFin, size_t AOuvrier) {
        QByteArray& trame = FTramesDiffusion[AOuvrier].Trame;
        for (size_t i = ADebut; i < AFin; ++i)
            PreparerEtEnvoyerDiffuse(envois[i], AEnveloppe, empreinte, trame);
    };
    if (envois.size() >= DestinatairesMinEnvoiParallele) {
        if (!FPoolEnvois)
            FPoolEnvois = std::make_unique<TPoolTravailleurs>(
                std::min<size_t>(ThreadsEnvoiParallele, TPoolTravailleurs::ProcesseursPermis() - 1));
        FTramesDiffusion.resize(FPoolEnvois->NombreOuvriers());
        FPoolEnvois->Executer(envois.size(), TrancheEnvoiParallele, preparer);
    } else {
        FTramesDiffusion.resize(std::max<size_t>(FTramesDiffusion.size(), 1));
        preparer(0, envois.size(), 0);
    }
    // What a socket did not take is queued first, for every receiver, before any event can run:
    // a handler that sends to one of them then comes after the whole frame.
    for (TypeEnvoiDiffuse& envoi : envois) {
        if (envoi.Prete && envoi.Retenue != 0) {
            Retenir(envoi.Ident, envoi.Retenue, envoi.Reste.constData(), envoi.Reste.size());
            envoi.Prete = false;
            continue;
        }
        if (!envoi.Prete || envoi.ParLaBoucle || envoi.Reste.isEmpty())
            continue;
        if (TConnexionTcp* connexion = FTableClientConnecte->Connexion(envoi.Ident))
            connexion->Emission().Put(reinterpret_cast<const uint8_t*>(envoi.Reste.constData()),
                                      uint32_t(envoi.Reste.size()));
    }
    for (TypeEnvoiDiffuse& envoi : envois) {
        if (!envoi.Prete)
            continue;
        // One receiver's failure is that receiver's: the others still get the frame.
        try {
            TerminerEnvoiDiffuse(envoi);
        } catch (const std::exception&) {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EnvoyerTrame"));
        }
    }
}

void TCommunicationTcpServeur::PreparerEtEnvoyerDiffuse(TypeEnvoiDiffuse& AEnvoi, const QByteArray& AEnveloppe,
                                                        const TGUID& AEmpreinte, QByteArray& ATrame)
{
    try {
        if (!PreparerTrameDestinataire(AEnveloppe, *AEnvoi.Format, ATrame, &AEmpreinte))
            return;
    } catch (const std::exception&) {
        // A frame that could not be ciphered is not sent; the others go on.
        return;
    }
    AEnvoi.Prete = true;
    const auto* octets = reinterpret_cast<const uint8_t*>(ATrame.constData());
    const int taille = int(ATrame.size());
    int envoye = 0;
    if (AEnvoi.Direct) {
        while (envoye < taille) {
            // Nothing is pending: the frame is handed from where it lies, as a direct send does.
            const int morceau = std::min<int>(taille - envoye, int(TailleMorceauEnvoiDirect));
            int erreur = 0;
            const int n = AEnvoi.Socket->EnvoyerSeul(octets + envoye, morceau, erreur);
            if (n == -2) {
                AEnvoi.ParLaBoucle = true;
                break;
            }
            AEnvoi.Envoye = true;
            AEnvoi.Resultat = n;
            AEnvoi.Taille = morceau;
            AEnvoi.Erreur = erreur;
            if (n > 0)
                envoye += n;
            if (n != morceau)
                break;
        }
        // A failed socket owes nothing more.
        if (AEnvoi.Envoye && AEnvoi.Resultat < 0 && AEnvoi.Erreur != 0)
            return;
    }
    if (envoye < taille)
        AEnvoi.Reste = QByteArray(reinterpret_cast<const char*>(octets + envoye), taille - envoye);
}

void TCommunicationTcpServeur::TerminerEnvoiDiffuse(TypeEnvoiDiffuse& AEnvoi)
{
    if (AEnvoi.ParLaBoucle) {
        EnvoyerDonneesSocket(AEnvoi.Ident, AEnvoi.Reste);
        return;
    }
    // The socket took the whole frame with nothing pending before it: no write event to arm,
    // no failure, nothing queued against the cap. Most receivers end here, with no look-up.
    if (AEnvoi.Direct && AEnvoi.Envoye && AEnvoi.Resultat == AEnvoi.Taille && AEnvoi.Reste.isEmpty())
        return;
    // An event run for an earlier receiver may have closed this one.
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AEnvoi.Ident) : nullptr;
    ISocketClient* socket = connexion != nullptr && FSocket ? FSocket->Client(AEnvoi.NumeroSocket) : nullptr;
    if (socket == nullptr)
        return;
    if (AEnvoi.Envoye) {
        // Raises, the socket closed and its connection gone, when the send failed.
        socket->TerminerEnvoi(AEnvoi.Resultat, AEnvoi.Taille, AEnvoi.Erreur);
    } else if (!AEnvoi.Direct) {
        // Output was pending: the frame was queued behind it, and the queue is written now.
        if (!EcrireEnAttente(*connexion, *socket))
            return;
    }
    connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AEnvoi.Ident) : nullptr;
    if (connexion == nullptr || !socket->Connecte())
        return;
    const uint32_t plafond = connexion->EstChiffree() ? FTailleMaxSortie : TailleMaxSortieAvantAuthentification;
    if (connexion->Emission().GetSize() > plafond)
        // A receiver that does not read is cut off rather than allowed to hold memory.
        socket->Fermer();
}

uint64_t TCommunicationTcpServeur::TicketRetenue(int32_t AIdentRacine) const
{
    uint64_t ticket = 0;
    if (const TPorteeCommitsDifferes* portee = TPorteeCommitsDifferes::Courante(); portee != nullptr) {
        if (portee->Ticket() != 0 && !TEcrivainCommits::Instance().EstFait(portee->Ticket()))
            ticket = portee->Ticket();
        else if (FDiffusionEnCours && portee->Ticket() == 0)
            ticket = TicketProvisoire;
    }
    if (!FTramesRetenues.empty())
        if (const auto retenues = FTramesRetenues.find(AIdentRacine); retenues != FTramesRetenues.end())
            ticket = std::max(ticket, retenues->second.back().Ticket);
    return ticket;
}

void TCommunicationTcpServeur::Retenir(int32_t AIdentRacine, uint64_t ATicket, const char* AOctets, qsizetype ATaille)
{
    if (!FReveilCommits) {
        FReveilCommits = std::make_unique<TReveilBoucle>([this] {
            FReveilCommits->Vider();
            LibererTramesRetenues();
        });
        TReveilBoucle* reveil = FReveilCommits.get();
        // A turn's commit written while the next turn runs: the frames it held go after that
        // turn, which it does not stop.
        reveil->DeclarerInterne();
        FNumeroReveilCommits = TEcrivainCommits::Instance().AjouterReveil([reveil] { reveil->Signaler(); });
    }
    // A copy: the caller's block is written again by the next frame.
    FTramesRetenues[AIdentRacine].push_back({ATicket, QByteArray(AOctets, ATaille)});
    if (ATicket == TicketProvisoire) {
        ++FProvisoires;
        return;
    }
    // Done meanwhile: its wake-up may have come before the frame was held.
    if (TEcrivainCommits::Instance().EstFait(ATicket))
        FReveilCommits->Signaler();
}

void TCommunicationTcpServeur::ResoudreTramesProvisoires(uint64_t ATicket)
{
    if (FProvisoires == 0)
        return;
    FProvisoires = 0;
    const uint64_t ticket = ATicket != 0 && !TEcrivainCommits::Instance().EstFait(ATicket) ? ATicket : 0;
    for (auto& [ident, trames] : FTramesRetenues)
        for (TypeTrameRetenue& trame : trames)
            if (trame.Ticket == TicketProvisoire)
                trame.Ticket = ticket;
    if (ticket == 0)
        LibererTramesRetenues();
}

uint64_t TCommunicationTcpServeur::TicketsLiberes() const
{
    uint64_t liberes = TEcrivainCommits::Instance().Faits();
    // A connection's frames wait on tickets in their order, those held until the frame's end
    // last: its first frame's ticket is the least it still holds.
    for (const auto& [ident, trames] : FTramesRetenues) {
        const uint64_t ticket = trames.empty() ? 0 : trames.front().Ticket;
        if (ticket != 0 && ticket != TicketProvisoire && ticket <= liberes)
            liberes = ticket - 1;
    }
    return liberes;
}

void TCommunicationTcpServeur::LibererTramesRetenues()
{
    if (FTramesRetenues.empty())
        return;
    TEcrivainCommits& ecrivain = TEcrivainCommits::Instance();
    const uint64_t faits = ecrivain.Faits();
    std::chrono::nanoseconds suivies{0};
    const auto compter = qScopeGuard([&] {
        if (CompterLiberationTrames)
            CompterLiberationTrames(suivies, faits);
    });
    std::vector<int32_t> connexions;
    for (const auto& [ident, trames] : FTramesRetenues)
        if (trames.front().Ticket <= faits)
            connexions.push_back(ident);
    for (const int32_t ident : connexions) {
        auto retenues = FTramesRetenues.find(ident);
        if (retenues == FTramesRetenues.end())
            continue;
        // Taken out while they go, so that the sends below are not held behind themselves.
        std::deque<TypeTrameRetenue> trames = std::move(retenues->second);
        FTramesRetenues.erase(retenues);
        bool echec = false;
        while (!trames.empty() && trames.front().Ticket <= faits) {
            if (ecrivain.Echec(trames.front().Ticket) != 0) {
                echec = true;
                break;
            }
            if (TicketSuivi && TicketSuivi(trames.front().Ticket)) {
                const auto envoi = std::chrono::steady_clock::now();
                EnvoyerDonneesSocketSansLever(ident, trames.front().Trame);
                suivies += std::chrono::steady_clock::now() - envoi;
            } else {
                EnvoyerDonneesSocketSansLever(ident, trames.front().Trame);
            }
            trames.pop_front();
        }
        TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(ident) : nullptr;
        if (echec) {
            TTraceSimple::Tracer(QStringLiteral("Reseau"),
                                 QStringLiteral("Changement non écrit sur le disque : connexion %1 fermée").arg(ident));
            ISocketClient* socket =
                connexion != nullptr && FSocket ? FSocket->Client(connexion->Client().SocketClient) : nullptr;
            if (socket != nullptr) {
                // Closed by the server: not kept for what it waits for (DeconnecterClient).
                connexion->Fermeture = true;
                socket->Fermer();
            }
            continue;
        }
        if (!trames.empty() && connexion != nullptr) {
            // Frames held meanwhile for the connection went behind these.
            auto& restantes = FTramesRetenues[ident];
            for (auto& trame : restantes)
                trames.push_back(std::move(trame));
            restantes = std::move(trames);
        }
    }
}

void TCommunicationTcpServeur::EnvoyerDonneesSocket(int32_t AIdentRacine, const QByteArray& ATrame)
{
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdentRacine) : nullptr;
    if (connexion == nullptr || !FSocket)
        return;
    if (const uint64_t ticket = TicketRetenue(AIdentRacine)) {
        Retenir(AIdentRacine, ticket, ATrame.constData(), ATrame.size());
        return;
    }
    ISocketClient* socket = FSocket->Client(connexion->Client().SocketClient);
    if (socket == nullptr)
        return;
    // Held for the whole send: a failed send removes the connection.
    const Ref<TBufferDynamique> buffer = connexion->GarderEmission();
    if (EnvoyerHorsBoucle(AIdentRacine, connexion->Client().SocketClient, *socket, buffer->EstVide(), ATrame))
        return;
    const auto* octets = reinterpret_cast<const uint8_t*>(ATrame.constData());
    const int taille = int(ATrame.size());
    int envoye = 0;
    if (buffer->EstVide()) {
        try {
            while (envoye < taille) {
                const int morceau = std::min<int>(taille - envoye, int(TailleMorceauEnvoiDirect));
                const int n = socket->Connecte() ? socket->Envoyer(octets + envoye, morceau) : 0;
                if (n > 0)
                    envoye += n;
                if (n != morceau)
                    break;
            }
        } catch (const ESocketError&) {
            // The socket is closed and its connection gone; the rest of the frame has nowhere
            // to go.
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EnvoyerDonneesSocket"));
            return;
        }
    } else {
        // The socket failed and its connection is gone: the rest of the frame has nowhere to go.
        if (!EcrireEnAttente(*connexion, *socket))
            return;
    }
    connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdentRacine) : nullptr;
    if (connexion == nullptr || !socket->Connecte() || envoye >= taille)
        return;
    buffer->Put(octets + envoye, uint32_t(taille - envoye));
    NoterOctetsTenus(*connexion);
    const uint32_t plafond = connexion->EstChiffree() ? FTailleMaxSortie : TailleMaxSortieAvantAuthentification;
    if (buffer->GetSize() > plafond)
        // A receiver that does not read is cut off rather than allowed to hold memory.
        socket->Fermer();
}

bool TCommunicationTcpServeur::EnvoyerHorsBoucle(int32_t AIdentRacine, uint64_t ANumeroSocket, ISocketClient& ASocket,
                                                 bool AEmissionVide, const QByteArray& ATrame)
{
    auto canal = FCanaux.find(ANumeroSocket);
    // Behind frames still with the connection's sender, whoever waits: they go out first.
    if (canal != FCanaux.end() && canal->second->EnVol() > 0) {
        ASocket.NoterEnvoiParDuplicata(int(ATrame.size()));
        FEmissions->Envoyer(canal->second, ATrame);
        ++FEnvoisHorsBoucle;
        return true;
    }
    // Handed over only when others wait for the loop thread: connections mid-handshake, with
    // events of theirs ready behind this one, or this connection's own handshake while others
    // are in theirs (a send on the loopback costs the sender the peer's receive path and its
    // wake-up, and the next handshake's event is on its way by the time this one is answered).
    // A connection alone pays no hand-off (on a machine short of processors the senders would
    // only add work). Not merely because a sender is awake: a channel keeps its duplicate
    // descriptor until its frames have left and the sweep or a lack of room gives it back, and
    // handing every connection over doubled the descriptors of a server with thousands of
    // them; hence the bound on the channels opened for a handshake alone, and none past the
    // server's limit of descriptors.
    if (!AEmissionVide || FSeuilEmissionsHorsBoucle < 0 || !ASocket.Connecte())
        return false;
    // While other connections' frames wait for their turn, a connection mid-handshake whose own
    // frame was served first come (a quiet program's step) answers on the loop thread: handed
    // over, its answer waited for the pass's end to wake its sender, then behind the crowd's
    // answers and closes, a login's every step beside a crowd of host records. The crowd's
    // backlog, served in turns, still hands its answers over, and so does a newcomer that has
    // sent nothing yet: a crowd's every opening would otherwise cost the loop a send. So does a
    // frame with others behind it in its read: a program's step comes alone, a burst's first frame
    // is served first come too, and a crowd's every burst would otherwise cost the loop a send.
    if (!FTours.Vide() && FIdentTour != AIdentRacine && !FTours.Attend(AIdentRacine) &&
        FEnPoignee.count(AIdentRacine) != 0) {
        const TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdentRacine) : nullptr;
        if (connexion != nullptr && connexion->TrameRecue && connexion->Reception().GetSize() == 0)
            return false;
    }
    if (FSeuilEmissionsHorsBoucle > 0) {
        if (FEnPoignee.size() < size_t(FSeuilEmissionsHorsBoucle))
            return false;
        const bool poignee =
            (canal != FCanaux.end() || FCanaux.size() < FCanauxPoigneeMax) && FEnPoignee.count(AIdentRacine) != 0;
        if (!poignee && TBoucleSockets::Instance().EvenementsEnAttente() == 0)
            return false;
    }
    // A loop that waits for a processor would only wait longer: its senders' turns and the
    // hand-off's own work (the duplicate, its close, the wake-ups) come from the same processors.
    // Under a crowd whose clients share its cores, handing over cost the loop a third of its time
    // waiting, against a tenth with the same frames sent here. A bound of 0 hands over all the
    // same.
    if (FSeuilEmissionsHorsBoucle > 0 && FAttenteBoucle.Court())
        return false;
    if (canal == FCanaux.end()) {
        // A duplicate past the limit would eat the reserve kept for accepting and answering.
        if (DescripteursConnexions() >= FNombreMaxConnexions)
            return false;
        auto ouvert = Emissions().Ouvrir(ASocket.Descripteur(), ANumeroSocket);
        if (!ouvert)
            return false;
        canal = FCanaux.emplace(ANumeroSocket, std::move(ouvert)).first;
    }
    ASocket.NoterEnvoiParDuplicata(int(ATrame.size()));
    FEmissions->Envoyer(canal->second, ATrame);
    ++FEnvoisHorsBoucle;
    return true;
}

TEmissionsHorsBoucle& TCommunicationTcpServeur::Emissions()
{
    if (!FEmissions)
        FEmissions = std::make_unique<TEmissionsHorsBoucle>(
            FVoiesEmission, [this](uint64_t ANumero, const QByteArray& AReste, int ATaille, int AErreur) {
                RetourEmission(ANumero, AReste, ATaille, AErreur);
            });
    return *FEmissions;
}

bool TCommunicationTcpServeur::FermerHorsBoucle(int AHandle, uint64_t ANumeroSocket) noexcept
{
    if (FSeuilEmissionsHorsBoucle < 0)
        return false;
    // At the server's limit the descriptor is given back at once: a close waiting for a sender
    // still holds it, and under a crowd each newcomer closes a handshake to make room, so that
    // the closes waiting for a busy sender ate the reserve kept for accepting, and the system
    // refused whichever connection came next, a lawful login among them.
    if (DescripteursConnexions() >= FNombreMaxConnexions)
        return false;
    // A socket whose frames went to a sender is closed there too, before its duplicate: that
    // close only gives a number back, but a system call costs the loop thread more than the
    // work it does.
    const auto canal = FCanaux.find(ANumeroSocket);
    // A logged-in connection that goes while other sockets' events of the same pass wait: its
    // close (the end of the stream sent, and on the loopback the peer's whole receipt of it)
    // is a sender's. When thousands of users leave at once their closes were most of the loop's
    // time, and any other connection's frame came after all of them.
    const TConnexionTcp* connexion =
        FTableClientConnecte ? FTableClientConnecte->ConnexionParSocket(ANumeroSocket) : nullptr;
    const bool parmiDAutres =
        connexion != nullptr && connexion->EstAuthentifiee() && TBoucleSockets::Instance().EvenementsEnAttente() > 0;
    // Otherwise the last close pays the connection's teardown, which no peer waits for; while
    // other connections are mid-handshake the loop thread owes them its time instead. A lone
    // connection closes at once, with no hand-off.
    if (!parmiDAutres && canal == FCanaux.end() && FSeuilEmissionsHorsBoucle > 0 &&
        FEnPoignee.size() < size_t(FSeuilEmissionsHorsBoucle))
        return false;
    // Nor while the loop is short of processors (its frames, if any, leave through the duplicate).
    if (!parmiDAutres && FSeuilEmissionsHorsBoucle > 0 && FAttenteBoucle.Court())
        return false;
    try {
        Emissions().FermerDescripteur(AHandle, canal != FCanaux.end() ? canal->second : nullptr);
        ++FFermeturesHorsBoucle;
        return true;
    } catch (const std::exception&) {
        // No sender to take it (no thread, no memory): closed here as before.
        return false;
    }
}

void TCommunicationTcpServeur::RetourEmission(uint64_t ANumeroSocket, const QByteArray& AReste, int ATaille,
                                              int AErreur)
{
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->ConnexionParSocket(ANumeroSocket) : nullptr;
    ISocketClient* socket = connexion != nullptr && FSocket ? FSocket->Client(ANumeroSocket) : nullptr;
    if (socket == nullptr || !socket->Connecte())
        return;
    try {
        if (AErreur != 0) {
            // The socket is closed and its connection removed, as a send on the loop would.
            socket->TerminerEnvoi(-1, ATaille, AErreur);
            return;
        }
        connexion->Emission().Put(reinterpret_cast<const uint8_t*>(AReste.constData()), uint32_t(AReste.size()));
        NoterOctetsTenus(*connexion);
        // The write event takes it from here.
        socket->TerminerEnvoi(-1, ATaille, 0);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("RetourEmission"));
        return;
    }
    const uint32_t plafond = connexion->EstChiffree() ? FTailleMaxSortie : TailleMaxSortieAvantAuthentification;
    if (connexion->Emission().GetSize() > plafond)
        // A receiver that does not read is cut off rather than allowed to hold memory.
        socket->Fermer();
}

void TCommunicationTcpServeur::FermerCanalEmission(uint64_t ANumeroSocket)
{
    const auto canal = FCanaux.find(ANumeroSocket);
    if (canal == FCanaux.end())
        return;
    FEmissions->Fermer(canal->second);
    FCanaux.erase(canal);
}

void TCommunicationTcpServeur::FermerCanauxInactifs(size_t AMaximum)
{
    const size_t limite = AMaximum == 0 ? FCanaux.size() : std::min(AMaximum, FCanaux.size());
    auto canal = AMaximum == 0 ? FCanaux.begin() : FCanaux.find(FProchainCanalExamine);
    for (size_t examines = 0; examines < limite && !FCanaux.empty(); ++examines) {
        if (canal == FCanaux.end())
            canal = FCanaux.begin();
        ++FCanauxExamines;
        // Nothing of the connection is with its sender nor on its way back: the duplicate has
        // done its work, and a frame handed over later opens another.
        if (canal->second->EnVol() == 0) {
            FEmissions->Fermer(canal->second);
            canal = FCanaux.erase(canal);
        } else {
            ++canal;
        }
    }
    FProchainCanalExamine = canal == FCanaux.end() ? 0 : canal->first;
}

void TCommunicationTcpServeur::FermerCanauxEmission()
{
    for (const auto& [numero, canal] : FCanaux)
        FEmissions->Fermer(canal);
    FCanaux.clear();
}

void TCommunicationTcpServeur::DeconnecterClient(int32_t AIdent, TypeModeDeconnexionApplicatif ASignal,
                                                 TDateTime AParam)
{
    if (!FTableClientConnecte)
        return;
    TypeClientIP* client = FTableClientConnecte->ParIdent(AIdent);
    if (client == nullptr)
        return;
    ISocketClient* socket = client->SocketClient != 0 && FSocket ? FSocket->Client(client->SocketClient) : nullptr;
    // Closed here and now by the server, not left by its peer: whatever the connection waits for
    // (a frame decoded off the loop, its call's next turn) does not keep it (DeconnexionSocket).
    const auto fermer = [&](TConnexionTcp* AConnexion) {
        if (AConnexion != nullptr)
            AConnexion->Fermeture = true;
        socket->Fermer();
    };
    if (ASignal == TypeModeDeconnexionApplicatif::MDA_Aucun || socket == nullptr) {
        TConnexionTcp* connexion = FTableClientConnecte->Connexion(AIdent);
        if (socket != nullptr)
            fermer(connexion);
        else if (client->SocketClient == 0 || (connexion != nullptr && connexion->PairParti))
            RetirerClient(AIdent);
        return;
    }
    SignalerArretImminent(AuClient(AIdent), ASignal, AParam);
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdent) : nullptr;
    if (connexion == nullptr)
        return;
    if (connexion->Emission().EstVide()) {
        fermer(connexion);
        return;
    }
    // Not waiting here: the connection reads no more and closes when its output has left, or
    // at the latest after the delay.
    connexion->Fermeture = true;
    connexion->FermetureDemandee = MaintenantReseau();
    if (QCoreApplication::instance() != nullptr) {
        std::weak_ptr<bool> vivant = FVivant;
        QTimer::singleShot(DelaiFermetureMs, [this, vivant, AIdent] {
            if (vivant.expired() || !*vivant.lock() || !FTableClientConnecte)
                return;
            if (TConnexionTcp* c = FTableClientConnecte->Connexion(AIdent); c && c->Fermeture && FSocket)
                if (ISocketClient* s = FSocket->Client(c->Client().SocketClient))
                    s->Fermer();
        });
    }
}

void TCommunicationTcpServeur::VerifierConnexions()
{
    if (!FTableClientConnecte || !FSocket)
        return;
    // A walk under way goes on: the once-a-second work waits for its end rather than starting
    // it again from the first connection.
    if (FVerificationApres < 0) {
        FermerCanauxInactifs();
        RendreBlocsTramesInactifs();
        // The buffers of the connections gone went back to the allocator, which keeps them: past
        // a few MiB, they go back to the system.
        if (FOctetsLiberes >= SeuilMemoireARendre) {
            FOctetsLiberes = 0;
            if (RendreMemoire)
                RendreMemoire();
        }
        FOubliAdressesEnCours = true;
        FVerificationApres = 0;
        FVerificationJusqua = FIdentConnexion;
    }
    PoursuivreVerification();
}

void TCommunicationTcpServeur::PoursuivreVerification()
{
    if (FVerificationApres < 0 || FVerificationPiece || !FTableClientConnecte || !FSocket)
        return;
    const QScopedValueRollback<bool> piece(FVerificationPiece, true);
    // Looked at a piece at a time: ten thousand connections held the loop some ten ms at once,
    // every second, and as many closed at once (opened together, silent together) far longer.
    // Those opened since the walk began wait for the next one.
    const TDateTime maintenant = MaintenantReseau();
    // The addresses followed before authentication too, those whole again forgotten: a crowd
    // from a few hundred thousand addresses leaves as many followed for minutes after it has
    // gone, and their walk in one go held the loop tens of ms every second.
    if (FOubliAdressesEnCours)
        FOubliAdressesEnCours = !FAdmission.Oublier(maintenant, AdressesParTrancheVerification);
    const std::vector<int32_t> idents =
        FTableClientConnecte->IdentsApres(FVerificationApres, ConnexionsParTrancheVerification);
    bool fini = idents.size() < ConnexionsParTrancheVerification;
    int fermetures = 0;
    for (const int32_t ident : idents) {
        if (ident >= FVerificationJusqua || fermetures >= FermeturesParTrancheVerification) {
            fini = ident >= FVerificationJusqua;
            break;
        }
        FVerificationApres = ident;
        TConnexionTcp* client = FTableClientConnecte ? FTableClientConnecte->Connexion(ident) : nullptr;
        if (client == nullptr || client->Client().SocketClient == 0)
            continue;
        const int64_t silence = EcartMillisecondes(client->DerniereActivite, maintenant);
        const bool fermetureEchue =
            client->Fermeture && EcartMillisecondes(client->FermetureDemandee, maintenant) >= DelaiFermetureMs;
        // A large frame's sender whose bytes the reading thread receives, or who waits for room
        // with its socket unread, is silent for the loop only: the frame's own delay watches it.
        // One waiting for room in the budget is silent for the budget's sake, not its peer's.
        const bool inactif =
            FDeconnecterClientsMorts && silence >= DelaiInactiviteMs && !client->LectureRetenue && !client->AttendPlace;
        // Without these two a peer could hold a descriptor for ever: a connection that never
        // proves who it is, or one that starts a frame and never ends it.
        const bool sansIdentification =
            FDelaiIdentificationMs > 0 && !client->EstAuthentifiee() &&
            EcartMillisecondes(client->NonAuthentifieDepuis, maintenant) >= FDelaiIdentificationMs;
        const bool trameBloquee =
            FDelaiProgressionTrameMs > 0 && client->TailleTrameEnCours > 0 && !client->LectureRetenue &&
            !client->AttendPlace &&
            EcartMillisecondes(client->DerniereProgressionTrame, maintenant) >= FDelaiProgressionTrameMs;
        if (!fermetureEchue) {
            if (inactif)
                TTraceSimple::Tracer(QStringLiteral("DebugDeconnexionClientsMorts"),
                                     Format(VclCommTcp_RS_ClientInactif_D(), {ident}));
            else if (sansIdentification)
                TracerReseau(Format(VclCommTcp_RS_SansIdentification_D(), {ident}), NiveauConnexion);
            else if (trameBloquee)
                TracerReseau(Format(VclCommTcp_RS_TrameBloquee_D(), {ident}), NiveauConnexion);
        }
        if (fermetureEchue || inactif || sansIdentification || trameBloquee) {
            if (ISocketClient* socket = FSocket ? FSocket->Client(client->Client().SocketClient) : nullptr) {
                ++fermetures;
                // The server's decision, not the peer's leaving: a frame of it still decoded off
                // the loop, and those behind it, are dropped rather than run for a connection
                // whose answers nobody will read (DeconnexionSocket).
                client->Fermeture = true;
                socket->Fermer();
            }
        } else if (client->LectureSuspendue) {
            // What the senders held for it may have left since, with nothing to tell the loop.
            ReprendreLecture(ident);
        }
        if (!FSocket)
            break;
    }
    if ((fini && !FOubliAdressesEnCours) || !FTableClientConnecte || !FSocket) {
        FVerificationApres = -1;
        return;
    }
    // The connections done, the addresses' pieces go on: the next pieces look at no connection.
    if (fini)
        FVerificationApres = std::max(FVerificationApres, FVerificationJusqua);
    // The next piece once the loop has served what came meanwhile.
    if (QCoreApplication::instance() == nullptr)
        return;
    if (!FTimerSuiteVerification) {
        FTimerSuiteVerification = std::make_unique<QTimer>();
        FTimerSuiteVerification->setSingleShot(true);
        QObject::connect(FTimerSuiteVerification.get(), &QTimer::timeout, [this] { PoursuivreVerification(); });
    }
    FTimerSuiteVerification->start(0);
}

// --- handlers ---

bool TCommunicationTcpServeur::AutoriserOrdreReseau(int32_t AIdentConnexion, const TypeChaineCourte128& ANomOrdre,
                                                    int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur)
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(AIdentConnexion) : nullptr;
    // An order runs only for a connection that proved who it is, whatever the owner says.
    if (client == nullptr || client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
        return false;
    if (!SurTraitementOrdreReseauAutorise)
        return false;
    TTextePrete nom(FNomOrdreRecu, ANomOrdre);
    return SurTraitementOrdreReseauAutorise(AIdentConnexion, nom.Bloc(), AAutorisationsSpeciales,
                                            AIdentifiantInterlocuteur);
}

bool TCommunicationTcpServeur::TraiterEnvoiOrdreReseau(const sockaddr_in& AAdresse,
                                                       const TypeInfosEchange& AInfosEchange, const void* AParametre,
                                                       uint32_t ATaille)
{
    TypeEnvoiOrdreReseau envoi;
    if (!LireEnvoiOrdreReseau(AAdresse, FIdentMachineCourant, AParametre, ATaille, envoi))
        return true;
    if (envoi.Version != 1)
        return true;
    if (AutoriserOrdreReseau(AInfosEchange.IdentConnexion, envoi.NomOrdre, envoi.AutorisationsSpeciales,
                             envoi.IdentifiantInterlocuteur)) {
        if (ExecuterOrdreReseau) {
            // A large order takes the frame's data whole, its head cut off where it lies; a small
            // one is copied into the block kept for them.
            if (QByteArray* donnees = DonneesEnCours(AParametre);
                donnees != nullptr && envoi.TailleOrdre > uint32_t(TOctetsReutilises::TailleMaxGardee)) {
                QByteArray ordre =
                    TronconPartage(std::move(*donnees), TailleEnteteEnvoiOrdreReseau, qsizetype(envoi.TailleOrdre));
                ExecuterOrdreReseau(this, AAdresse, AInfosEchange, envoi.NomOrdre, envoi.AutorisationsSpeciales,
                                    envoi.IdentifiantInterlocuteur, ordre);
                RendreDonnees(std::move(ordre));
            } else {
                TOctetsReutilises::TPret octets(FOrdreRecu, envoi.Ordre, qsizetype(envoi.TailleOrdre));
                ExecuterOrdreReseau(this, AAdresse, AInfosEchange, envoi.NomOrdre, envoi.AutorisationsSpeciales,
                                    envoi.IdentifiantInterlocuteur, octets.Bloc());
            }
        }
        return true;
    }
    // Refused. The order is never created from its bytes; an order whose bytes cannot tell
    // counts as awaiting an answer.
    RefuserEnvoiOrdreReseau(AInfosEchange,
                            !LectureReponseAttendue || LectureReponseAttendue(envoi.Ordre, envoi.TailleOrdre));
    return true;
}

void TCommunicationTcpServeur::RefuserEnvoiOrdreReseau(const TypeInfosEchange& AInfosEchange, bool AAttendue)
{
    // Before authentication a few are answered, then the connection goes: a program calls only
    // once logged in.
    if (AAttendue && FabriqueReponseException) {
        TypeChaineCourte128 nom;
        QByteArray reponse;
        if (FabriqueReponseException(VclCommTcp_RS_ReponseForcee(), nom, reponse))
            RepondreOrdreReseau(AInfosEchange, nom, reponse.constData(), uint32_t(reponse.size()));
    }
    NoterRefusAvantAuthentification(AInfosEchange.IdentConnexion, false);
}

bool TCommunicationTcpServeur::TraiterReponseOrdreReseau(const sockaddr_in& AAdresse,
                                                         const TypeInfosEchange& AInfosEchange, const void* AParametre,
                                                         uint32_t ATaille)
{
    TypeReponseOrdreReseau reponse;
    if (!LireReponseOrdreReseau(AAdresse, FIdentMachineCourant, AParametre, ATaille, reponse))
        return true;
    if (OnReceptionReponseOrdre)
        OnReceptionReponseOrdre(AInfosEchange, reponse.NomOrdre, reponse.Reponse, reponse.TailleReponse);
    return true;
}

bool TCommunicationTcpServeur::TraiterDeconnexion(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                                  const void* AParametre, uint32_t ATaille)
{
    bool connu = AInfosEchange.IdentConnexion != 0;
    if (!connu && FTableClientConnecte)
        for (const int32_t ident : FTableClientConnecte->Idents())
            if (FTableClientConnecte->ParIdent(ident)->Adresse.sin_addr.s_addr == AAdresse.sin_addr.s_addr)
                connu = true;
    if (connu)
        return TCommunicationTcp::TraiterDeconnexion(AAdresse, AInfosEchange, AParametre, ATaille);
    return false;
}

bool TCommunicationTcpServeur::TraiterEnvoiTraitementLong(const sockaddr_in& /*AAdresse*/,
                                                          const TypeInfosEchange& AInfosEchange, const void* AParametre,
                                                          uint32_t ATaille)
{
    if (ATaille != uint32_t(TypeEtatTraitementLong::Taille) || !FTableClientConnecte)
        return true;
    const TypeClientIP* client = FTableClientConnecte->ParIdent(AInfosEchange.IdentConnexion);
    if (client == nullptr)
        return true;
    // Only a logged-in connection may hold every client back; another one is told no.
    if (!EstLogue(client->Statut) || client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie) {
        TracerHorsEtape(Format(VclCommTcp_RS_TraitementLongNonLogue_D(), {AInfosEchange.IdentConnexion}));
        RepondreDemandeTraitementLong(AInfosEchange, false);
        NoterRefusAvantAuthentification(AInfosEchange.IdentConnexion, false);
        return true;
    }
    TypeEtatTraitementLong demande;
    if (!TypeEtatTraitementLong::Lire(static_cast<const uint8_t*>(AParametre), demande))
        return true;
    if (demande.Active == FTraitementLongEnCours) {
        RepondreDemandeTraitementLong(AInfosEchange, false);
        return true;
    }
    SetTraitementLongEnCours(demande.Active, TypeGenreProcess::GP_Client, AInfosEchange.IdentConnexion);
    RepondreDemandeTraitementLong(AInfosEchange, demande.Active);
    return true;
}

bool TCommunicationTcpServeur::AutoriserTraitementLongClient(bool AValeur, int32_t AIdentConnexion)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(AIdentConnexion) : nullptr;
    if (client == nullptr || client->TraitementLongEnCours == AValeur || (AValeur && FTraitementLongEnCours))
        return false;
    client->TraitementLongEnCours = AValeur;
    if (AValeur)
        FTraitementLongClients.insert(AIdentConnexion);
    return true;
}

bool TCommunicationTcpServeur::ChangerTraitementLongServeur(bool AValeur)
{
    const bool change = FTraitementLongEnCours != AValeur;
    FTraitementLongEnCours = AValeur;
    return change;
}

void TCommunicationTcpServeur::SignalerChangementTraitementLong(bool AValeur, TypeGenreProcess AGenre,
                                                                int32_t AIdentConnexion)
{
    TCommunicationTcp::SignalerChangementTraitementLong(AValeur, AGenre, AIdentConnexion);
    if (AGenre == TypeGenreProcess::GP_Client)
        ReevaluerTraitementLong();
}

void TCommunicationTcpServeur::ReevaluerTraitementLong()
{
    // Every connection, login and logout passes here: only the records that took the flag are
    // read, and those gone, that gave it back or that are no longer logged in are forgotten.
    // One logged out keeps its flag, and lets the next client take one: kept, a crowd of them
    // would have every change read them all again. Its login again is the owner's write, which
    // takes it back.
    for (auto ident = FTraitementLongClients.begin(); ident != FTraitementLongClients.end();) {
        const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(*ident) : nullptr;
        if (client == nullptr || !client->TraitementLongEnCours || !EstLogue(client->Statut))
            ident = FTraitementLongClients.erase(ident);
        else
            ++ident;
    }
    SetTraitementLongEnCours(!FTraitementLongClients.empty(), TypeGenreProcess::GP_Serveur, 0);
}

void TCommunicationTcpServeur::DiffuserTraitementLong(const TypeInfosEchange& AInfosEchange, bool AValeur,
                                                      TypeGenreProcess AGenre)
{
    if (AGenre != TypeGenreProcess::GP_Serveur)
        return;
    TypeEtatTraitementLong etat;
    etat.Active = AValeur;
    uint8_t octets[TypeEtatTraitementLong::Taille];
    etat.Ecrire(octets);
    EnvoyerOrdreRecord(AInfosEchange, CM_SIGNALER_TRAITEMENT_LONG, octets, int(sizeof(octets)));
}

TypeGenreProcess TCommunicationTcpServeur::GetGenreProcess(int32_t AIdentConnexion)
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(AIdentConnexion) : nullptr;
    return client != nullptr ? client->GenreClient : TypeGenreProcess::GP_Inconnu;
}

void TCommunicationTcpServeur::SignalerRequete(uint32_t AOrdre, int32_t AIdentEmetteur)
{
    uint8_t octets[4];
    for (int i = 0; i < 4; ++i)
        octets[i] = uint8_t(uint32_t(AIdentEmetteur) >> (8 * i));
    EnvoyerOrdreRecord(ATousLesClientsLogues(), AOrdre, octets, 4);
}

void TCommunicationTcpServeur::SignalerDebutRequete(int32_t AIdentEmetteur)
{
    SignalerRequete(CM_SIGNALER_DEBUT_REQUETE, AIdentEmetteur);
}

void TCommunicationTcpServeur::SignalerFinRequete(int32_t AIdentEmetteur)
{
    SignalerRequete(CM_SIGNALER_FIN_REQUETE, AIdentEmetteur);
}

// --- connected clients ---

TConnexionTcp* TCommunicationTcpServeur::AjouterConnexion(const sockaddr_in& AAdresse, int32_t AIdent,
                                                          int32_t AIdentParent, uint64_t ASocket)
{
    if (!FTableClientConnecte)
        return nullptr;
    TypeClientIP client;
    client.Adresse = AAdresse;
    client.ConnexionPrete = true;
    client.IdentConnexion = AIdent;
    client.IdentConnexionParent = AIdentParent;
    client.SocketClient = ASocket;
    client.HeureConnexion = MaintenantReseau();
    client.Proto = TypeDefinitionProtocole::TCP;
    client.Statut = TypeStatutConnection::NonAutorise;
    TConnexionTcp* connexion = FTableClientConnecte->AjouterConnexion(client);
    if (connexion != nullptr && ASocket != 0)
        FEnPoignee.insert(AIdent);
    return connexion;
}

bool TCommunicationTcpServeur::AutoriserCreationClientConnecte(const sockaddr_in& AAdresseClient)
{
    if (FBlackListageClientServeur != nullptr) {
        TDateTime delai;
        if (!FBlackListageClientServeur->AutoriserEvenement(TexteAdresse(AAdresseClient), QString(), delai))
            return false;
    }
    return DemanderCreationInfosDistant(AAdresseClient);
}

bool TCommunicationTcpServeur::TrouverClientConnecteDIdent(int32_t AIdent, uint32_t& ANumero,
                                                           TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(AIdent) : nullptr;
    if (client == nullptr)
        return false;
    ANumero = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteDAdresse(const sockaddr_in& AAdresse, uint32_t& ANumero,
                                                             TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParAdresse(AAdresse) : nullptr;
    if (client == nullptr)
        return false;
    ANumero = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteDeSocket(uint64_t ASocket, uint32_t& ANumero,
                                                             TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client =
        FTableClientConnecte && ASocket != 0 ? FTableClientConnecte->ParSocket(ASocket) : nullptr;
    if (client == nullptr)
        return false;
    ANumero = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteDeGenreProcessEtServeurDonnees(TypeGenreProcess AGenreProcess,
                                                                                   uint32_t AIdentServeurDonnees,
                                                                                   uint32_t& ANumero,
                                                                                   TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client =
        FTableClientConnecte ? FTableClientConnecte->ParGenreEtServeurDonnees(AGenreProcess, AIdentServeurDonnees)
                             : nullptr;
    if (client == nullptr)
        return false;
    ANumero = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteAuRelais(int32_t AIdentConnexionServeur,
                                                             uint32_t& ANumeroClientConnecte,
                                                             TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client =
        FTableClientConnecte ? FTableClientConnecte->ParIdentConnexionServeur(AIdentConnexionServeur) : nullptr;
    if (client == nullptr)
        return false;
    ANumeroClientConnecte = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteDUtilisateur(uint8_t AGenreUtilisateur, uint32_t AIdentUtilisateur,
                                                                 TypeStatutsConnexion AStatuts) const
{
    if (!FTableClientConnecte)
        return false;
    for (const int32_t numero : FTableClientConnecte->DUtilisateur(AGenreUtilisateur, AIdentUtilisateur))
        if (AStatuts.Contient(FTableClientConnecte->ParIdent(numero)->Statut))
            return true;
    return false;
}

bool TCommunicationTcpServeur::TrouverParentClientConnecte(int32_t AIdent, uint32_t& ANumeroClientConnecte,
                                                           TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* racine = FTableClientConnecte ? FTableClientConnecte->Racine(AIdent) : nullptr;
    if (racine == nullptr)
        return false;
    ANumeroClientConnecte = uint32_t(racine->IdentConnexion);
    AClientConnecte = *racine;
    return true;
}

void TCommunicationTcpServeur::ModifierClientConnecteAvecNotifications(uint32_t ANumeroClientConnecte,
                                                                       const TypeClientIP& AClientConnecte,
                                                                       bool /*ASignalerModeExclusifServeur*/)
{
    TypeClientIP* client =
        FTableClientConnecte ? FTableClientConnecte->ParIdent(int32_t(ANumeroClientConnecte)) : nullptr;
    if (client == nullptr)
        return;
    TConnexionTcp& connexion = *FTableClientConnecte->Connexion(int32_t(ANumeroClientConnecte));
    const bool etaitAuthentifiee = connexion.EstAuthentifiee();
    // What only the server decides, or what belongs to the socket: the owner's copy may be old.
    const int32_t ident = client->IdentConnexion;
    const int32_t parent = client->IdentConnexionParent;
    const uint64_t socket = client->SocketClient;
    const TypeGenreProcess genre = client->GenreClient;
    const TypeEtapeAuthentification etape = client->EtapeAuthentification;
    const TypeChallenge challenge = client->Challenge;
    *client = AClientConnecte;
    client->IdentConnexion = ident;
    client->IdentConnexionParent = parent;
    client->SocketClient = socket;
    client->GenreClient = genre;
    connexion.Authentification().Reprendre(*client, etape, challenge);
    SuivreAuthentification(connexion, etaitAuthentifiee);
    if (client->TraitementLongEnCours)
        FTraitementLongClients.insert(ident);
    if (socket != 0) {
        if (EstLogue(client->Statut))
            FEnPoignee.erase(ident);
        else
            FEnPoignee.insert(ident);
    }
    NotifierChangementClientsConnectes(client->IdentServeurDonnees,
                                       TypeGenreChangementClientsConnectes::GCCC_Modification, InfosConnexion(*client));
}

void TCommunicationTcpServeur::GestionGenreBaseDemandee(int32_t AIdentConnexion, TypeGenreBaseDemandee AGenre,
                                                        const QString& ANomBase)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(AIdentConnexion) : nullptr;
    if (client == nullptr)
        return;
    client->GenreBaseDemandee = AGenre;
    client->StrBaseDemandee = ANomBase;
    NotifierChangementClientsConnectes(client->IdentServeurDonnees,
                                       TypeGenreChangementClientsConnectes::GCCC_Modification, InfosConnexion(*client));
}

void TCommunicationTcpServeur::SignalerReconnexion(uint32_t AIdentConnexion)
{
    EnvoyerOrdre(AuClient(int32_t(AIdentConnexion)), CM_SIGNALER_RECONNEXION);
}

void TCommunicationTcpServeur::EnvoyerIdentConnexion(int32_t AIdentConnexion, int32_t AIdentLocal, int32_t AIdentFinal,
                                                     int32_t AIdentSrvDonnees, int32_t AIdentSrvLicences)
{
    uint8_t octets[16];
    EcrireU32(octets, uint32_t(AIdentLocal));
    EcrireU32(octets + 4, uint32_t(AIdentFinal));
    EcrireU32(octets + 8, uint32_t(AIdentSrvDonnees));
    EcrireU32(octets + 12, uint32_t(AIdentSrvLicences));
    EnvoyerOrdreRecord(AuClient(AIdentConnexion), CM_ENVOYER_IDENT_CONNEXION, octets, int(sizeof(octets)));
}

void TCommunicationTcpServeur::DeconnecterClientNumero(uint32_t ANumeroClientConnecte,
                                                       TypeModeDeconnexionApplicatif ASignal, TDateTime AParam)
{
    DeconnecterClient(int32_t(ANumeroClientConnecte), ASignal, AParam);
}

void TCommunicationTcpServeur::ClientNumeroDeconnecte(uint32_t ANumeroClientConnecte)
{
    RetirerClient(int32_t(ANumeroClientConnecte));
}

void TCommunicationTcpServeur::NotifierChangementClientsConnectes(uint32_t AIdentServeurDonnees,
                                                                  TypeGenreChangementClientsConnectes AChangement,
                                                                  const TypeInfosConnexion& AInfosConnexion)
{
    NotifierChangementsClientsConnectes(AIdentServeurDonnees, AChangement, TypeTableauInfosConnexions{AInfosConnexion});
}

void TCommunicationTcpServeur::NotifierChangementsClientsConnectes(uint32_t AIdentServeurDonnees,
                                                                   TypeGenreChangementClientsConnectes AChangement,
                                                                   const TypeTableauInfosConnexions& AInfosConnexions)
{
    ReevaluerTraitementLong();
    if (SurChangementsClientsConnectes)
        SurChangementsClientsConnectes(AIdentServeurDonnees, AChangement, AInfosConnexions);
}

bool TCommunicationTcpServeur::AdresseAutoriseePourGenre(const QString& AAdresse, TypeGenreProcess AGenre) const
{
    if (FBlackListageClientServeur == nullptr)
        return true;
    switch (AGenre) {
    case TypeGenreProcess::GP_Serveur: return FBlackListageClientServeur->EstUneIPServeurAutorise(AAdresse);
    case TypeGenreProcess::GP_Client: return FBlackListageClientServeur->EstUneIPClientAutorise(AAdresse);
    case TypeGenreProcess::GP_ServeurHttp: return FBlackListageClientServeur->EstUneIPServeurHttpAutorise(AAdresse);
    case TypeGenreProcess::GP_Relais: return FBlackListageClientServeur->EstUneIPRelaisAutorise(AAdresse);
    case TypeGenreProcess::GP_ServiceWeb: return FBlackListageClientServeur->EstUneIPServiceWebAutorise(AAdresse);
    default: return false;
    }
}

bool TCommunicationTcpServeur::TraiterDemanderHost(const sockaddr_in& /*AAdresse*/,
                                                   const TypeInfosEchange& AInfosEchange, const void* /*AParametre*/,
                                                   uint32_t /*ATaille*/)
{
    TConnexionTcp* connexion =
        FTableClientConnecte ? FTableClientConnecte->Connexion(AInfosEchange.IdentConnexion) : nullptr;
    if (connexion != nullptr) {
        const TDateTime maintenant = MaintenantReseau();
        const int64_t ecart = EcartMillisecondes(connexion->RechargeDemandesHost, maintenant);
        if (ecart >= IntervalleDemandesHostMs) {
            connexion->DemandesHostDisponibles = int(std::min<int64_t>(
                RafaleDemandesHost, connexion->DemandesHostDisponibles + ecart / IntervalleDemandesHostMs));
            connexion->RechargeDemandesHost = maintenant;
        }
        if (connexion->DemandesHostDisponibles <= 0) {
            // A program asks once or twice; the rest would only be answers nobody reads. Before
            // authentication, a connection that asks more goes.
            TracerHorsEtape(Format(VclCommTcp_RS_DemandeHostIgnoree_D(), {AInfosEchange.IdentConnexion}));
            NoterRefusAvantAuthentification(AInfosEchange.IdentConnexion, true);
            return true;
        }
        --connexion->DemandesHostDisponibles;
    }
    EnvoyerHostServeur(AInfosEchange);
    return true;
}

bool TCommunicationTcpServeur::TraiterEnvoyerHost(const sockaddr_in& /*AAdresse*/,
                                                  const TypeInfosEchange& AInfosEchange, const void* AParametre,
                                                  uint32_t ATaille)
{
    TypeClientIP* client =
        FTableClientConnecte ? FTableClientConnecte->ParIdent(AInfosEchange.IdentConnexion) : nullptr;
    if (client == nullptr)
        return true;
    const int32_t ident = client->IdentConnexion;
    const bool racine = client->IdentConnexionParent == ident;
    bool resultat = true;
    TypeEnvoiHostClient host;
    if (LireHostClient(AParametre, ATaille, host) &&
        (host.GenreProcess == TypeGenreProcess::GP_Serveur || host.GenreProcess == TypeGenreProcess::GP_Client ||
         host.GenreProcess == TypeGenreProcess::GP_ServeurHttp || host.GenreProcess == TypeGenreProcess::GP_Relais ||
         host.GenreProcess == TypeGenreProcess::GP_ServiceWeb) &&
        EstApplicationCompatible(QString(host.Version.NomApplication))) {
        const TAuthentificationConnexion& authentification = FTableClientConnecte->Connexion(ident)->Authentification();
        if (authentification.HostEnregistre() || authentification.IdentificationDemandee()) {
            // The kind decides what a connection may become: once declared, or once an identity
            // is in play, it no longer changes. The peer is still answered, and nothing is held
            // against its address: peers may describe themselves again at any time.
            TracerHorsEtape(Format(VclCommTcp_RS_HostDejaDeclare_D(), {ident}));
        } else {
            bool autorise = true;
            if (racine) {
                const QString adresse = TexteAdresse(client->Adresse);
                if (FBlackListageClientServeur != nullptr)
                    FBlackListageClientServeur->EnregistrerResultatEvenement(
                        QString::fromUtf16(EvenementIdentificationMachine), adresse, QString(host.Host), true,
                        QString::fromUtf16(RaisonIdentificationMachine));
                autorise = AdresseAutoriseePourGenre(adresse, host.GenreProcess);
            }
            if (autorise) {
                client = FTableClientConnecte ? FTableClientConnecte->ParIdent(ident) : nullptr;
                if (client == nullptr)
                    return true;
                client->GenreClient = host.GenreProcess;
                client->GenreProduit = host.GenreProduit;
                client->Host = QString(host.Host);
                client->Version = host.Version;
                client->AdressesIpLocales.clear();
                for (const uint32_t adresseLocale : host.AdressesIpLocales)
                    if (adresseLocale != 0)
                        client->AdressesIpLocales.append(InetNtoa(adresseLocale));
                FTableClientConnecte->Connexion(ident)->Authentification().EnregistrerHost();
                NotifierChangementClientsConnectes(client->IdentServeurDonnees,
                                                   TypeGenreChangementClientsConnectes::GCCC_Modification,
                                                   InfosConnexion(*client));
                SignalerReceptionHostClient(ident, host);
            } else {
                DeconnecterClient(ident, TypeModeDeconnexionApplicatif::MDA_AdresseIpInterditeACeTypeDeClient,
                                  TDateTime());
                resultat = false;
            }
        }
    }
    if (racine && FTableClientConnecte && FTableClientConnecte->ParIdent(ident) != nullptr) {
        if (ATaille == 53) {
            TypeEnvoiHostServeur serveur;
            if (OnRemplirInfosHostServeur)
                OnRemplirInfosHostServeur(this, ident, serveur);
            serveur.Host = GetNomMachineComplet().left(31);
            uint8_t octets[TypeEnvoiHostServeur::TailleAncienne];
            serveur.EcrireAncien(octets);
            EnvoyerOrdreRecord(AInfosEchange, CM_ENVOYER_HOST, octets, int(sizeof(octets)));
        } else
            EnvoyerHostServeur(AInfosEchange);
    }
    return resultat;
}

bool TCommunicationTcpServeur::TraiterDemandeIdentConnexion(const sockaddr_in& AAdresse,
                                                            const TypeInfosEchange& AInfosEchange,
                                                            const void* AParametre, uint32_t ATaille)
{
    TracerReseau(VclCommTcp_RS_DemandeIdentConnexionDebut(), NiveauConnexion);
    const auto fin = [this] { TracerReseau(VclCommTcp_RS_DemandeIdentConnexionFin(), NiveauConnexion); };
    if (ATaille != 4 && ATaille != 20) {
        fin();
        return true;
    }
    const TypeClientIP* intermediaire =
        FTableClientConnecte ? FTableClientConnecte->ParIdent(AInfosEchange.IdentConnexion) : nullptr;
    // Only a root that proved who it is, of a kind that carries other programs, may bring in
    // clients, and only so many.
    if (intermediaire == nullptr || intermediaire->IdentConnexionParent != intermediaire->IdentConnexion ||
        intermediaire->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie ||
        !EstGenreIntermediaire(intermediaire->GenreClient) ||
        int(FTableClientConnecte->Enfants(intermediaire->IdentConnexion).size()) >= NombreMaxEnfantsParConnexion) {
        const QString raison = Format(VclCommTcp_RS_EnfantRefuse_D(), {AInfosEchange.IdentConnexion});
        // Asked before the handshake's end, it is only early; from a kind that carries nobody or
        // past the bound, it is abuse.
        if (intermediaire != nullptr &&
            intermediaire->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
            TracerHorsEtape(raison);
        else
            SignalerMauvaisFormat(AAdresse, intermediaire ? intermediaire->Host : QString(), raison);
        fin();
        return true;
    }
    const auto* octets = static_cast<const uint8_t*>(AParametre);
    int32_t identLocal = 0;
    std::memcpy(&identLocal, octets, 4);
    sockaddr_in adresse{};
    if (ATaille == 20)
        std::memcpy(&adresse, octets + 4, sizeof(adresse));
    const int32_t parent = intermediaire->IdentConnexion;
    const uint32_t serveurDonnees = intermediaire->IdentServeurDonnees;
    const TConnexionTcp* enfant = AjouterConnexion(adresse, FIdentConnexion, parent, 0);
    if (enfant == nullptr) {
        fin();
        return true;
    }
    const int32_t numero = FIdentConnexion++;
    if (TConnexionTcp* nouvelle = FTableClientConnecte->Connexion(numero))
        ClasserPourEviction(*nouvelle);
    const uint32_t a = adresse.sin_addr.s_addr;
    TracerReseau(Format(VclCommTcp_RS_ClientIntermediaire_DDDDD(),
                        {numero, int(a & 0xFF), int(a >> 8 & 0xFF), int(a >> 16 & 0xFF), int(a >> 24 & 0xFF)}),
                 NiveauConnexion);
    if (TypeClientIP* cree = FTableClientConnecte->ParIdent(numero); cree && serveurDonnees != 0)
        cree->IdentServeurDonnees = serveurDonnees;
    if (SurCommunicationPrete)
        SurCommunicationPrete(identLocal, numero, 0, 0);
    if (const TypeClientIP* cree = FTableClientConnecte ? FTableClientConnecte->ParIdent(numero) : nullptr)
        NotifierChangementClientsConnectes(cree->IdentServeurDonnees,
                                           TypeGenreChangementClientsConnectes::GCCC_Creation, InfosConnexion(*cree));
    fin();
    return true;
}

} // namespace orv
