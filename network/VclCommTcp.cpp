#include "network/VclCommTcp.h"

#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "foundation/TraceSimple.h"
#include "network/BlackListageClientServeur.h"
#include "network/ConstantesProtocole.h"
#include "network/HorlogeReseau.h"
#include "network/Type_CommIp.h"
#include "network/UtilitairesReseau.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/text/Format.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <map>

namespace orv {

namespace {

constexpr int NiveauActivation = 1;
constexpr int NiveauConnexion = 2;

// The socket as the byte queue sees it.
class TOctetsSocket final : public ISocketOctets
{
public:
    explicit TOctetsSocket(ISocketClient& ASocket) : FSocket(ASocket) {}
    int TailleRecevable() override { return FSocket.TailleRecevable(); }
    int Recevoir(void* ABuffer, int ATaille) override { return FSocket.Recevoir(ABuffer, ATaille); }
    int Envoyer(const void* ABuffer, int ATaille) override
    {
        return FSocket.Connecte() ? FSocket.Envoyer(ABuffer, ATaille) : 0;
    }

private:
    ISocketClient& FSocket;
};

// Holds a reference on a buffer for the length of an event: a handler that removes the
// connection leaves the buffer it is working on alive until then.
class TReference
{
public:
    explicit TReference(TBufferDynamique* ABuffer) : FBuffer(ABuffer)
    {
        if (FBuffer != nullptr)
            FBuffer->AddRef();
    }
    ~TReference()
    {
        if (FBuffer != nullptr)
            FBuffer->ReleaseRef();
    }
    TReference(const TReference&) = delete;
    TReference& operator=(const TReference&) = delete;

private:
    TBufferDynamique* FBuffer;
};

uint64_t Adresse(const void* AObjet)
{
    return uint64_t(reinterpret_cast<uintptr_t>(AObjet));
}

bool EstChiffre(const TypeClientIP& AClient)
{
    return AClient.InfosFluxDonnees.Format[SensEmission].Genre == TypeGenreFormatDonnees::GFD_Cryptees;
}

} // namespace

// --- long-processing state ---

void TypeEtatTraitementLong::Ecrire(uint8_t* AOctets) const
{
    std::memset(AOctets, 0, Taille);
    AOctets[0] = Active ? 1 : 0;
    AOctets[1] = uint8_t(InfosDemandeur.FLongueur);
    AOctets[2] = uint8_t(InfosDemandeur.FLongueur >> 8);
    for (int i = 0; i < TypeChaineCourte200::Capacite; ++i)
    {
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

TCommunicationTcp::TCommunicationTcp(TClassBlackListageClientServeur* aBlackList) : TCommunicationIp(aBlackList)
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
    TracerReseau(Format(VclCommTcp_RS_ActiverDebut_XSS(), {Adresse(this), FPortLocal, FAdresseLocal}), NiveauActivation);
    IndenterTrace();
    const bool resultat = TCommunicationIp::ActiverCommunication();
    DesindenterTrace();
    TracerReseau(Format(VclCommTcp_RS_ActiverFin_X(), {Adresse(this)}), NiveauActivation);
    return resultat;
}

bool TCommunicationTcp::DesactiverCommunication(TypeModeDeconnexionApplicatif aMode)
{
    TracerReseau(Format(VclCommTcp_RS_DesactiverDebut_XD(), {Adresse(this), int(aMode)}), NiveauActivation);
    IndenterTrace();
    const bool resultat = TCommunicationIp::DesactiverCommunication(aMode);
    FTraitementLongEnCours = false;
    DesindenterTrace();
    TracerReseau(Format(VclCommTcp_RS_DesactiverFin_X(), {Adresse(this)}), NiveauActivation);
    return resultat;
}

bool TCommunicationTcp::TraiterDeconnexion(const sockaddr_in& /*aAdresse*/, const TypeInfosEchange& aInfosEchange,
                                           const void* aParametre, uint32_t aTaille)
{
    if (aTaille == TypeDonneesDeconnexion::Taille && OnDeconnexionApplicatif)
    {
        const TypeDonneesDeconnexion donnees = TypeDonneesDeconnexion::Lire(static_cast<const uint8_t*>(aParametre));
        OnDeconnexionApplicatif(this, aInfosEchange.IdentConnexion, donnees.Cause, donnees.Parametre);
    }
    return false;
}

void TCommunicationTcp::SignalerChangementTraitementLong(bool aValeur, TypeGenreProcess aGenre, int32_t aIdentConnexion)
{
    if (OnChangementTraitementLongEnCours)
        OnChangementTraitementLongEnCours(this, aValeur, aGenre, aIdentConnexion);
}

bool TCommunicationTcp::SetTraitementLongEnCours(bool aValeur, TypeGenreProcess aGenre, int32_t aIdentConnexion)
{
    bool change = false;
    TypeInfosEchange echange;
    if (aGenre == TypeGenreProcess::GP_Serveur)
    {
        change = ChangerTraitementLongServeur(aValeur);
        echange = DuClientOuATousLesClientsLogues(aIdentConnexion);
    }
    else if (aGenre == TypeGenreProcess::GP_Client)
    {
        change = AutoriserTraitementLongClient(aValeur, aIdentConnexion);
        echange = aIdentConnexion != 0 ? DuClientOuAuClient(aIdentConnexion) : AToutLeMondeConnecte();
    }
    if (change)
    {
        SignalerChangementTraitementLong(aValeur, aGenre, echange.IdentConnexion);
        DiffuserTraitementLong(echange, aValeur, aGenre);
    }
    return change;
}

void TCommunicationTcp::RepondreDemandeTraitementLong(const TypeInfosEchange& aInfosEchange, bool aRetour)
{
    const uint8_t octet = aRetour ? 1 : 0;
    EnvoyerOrdreRecord(aInfosEchange, CM_REPONDRE_TRAITEMENT_LONG, &octet, 1);
}

void TCommunicationTcp::EnvoyerOrdreNul(int32_t aIdentConnexion)
{
    EnvoyerOrdre(DuClientOuAuClient(aIdentConnexion), CM_ORDRE_NUL);
}

// --- TCommunicationTcpServeur ---

TCommunicationTcpServeur::TCommunicationTcpServeur(TClassBlackListageClientServeur* aBlackList)
    : TCommunicationTcp(aBlackList), FTailleMaxSortie(PlafondTailleOrdre)
{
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
    DefinirOrdreReseau(CM_ENVOYER_TRAITEMENT_LONG, QStringLiteral("CM_ENVOYER_TRAITEMENT_LONG"),
                       TypeEtatTraitementLong::Taille, TypeEtatTraitementLong::Taille,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterEnvoiTraitementLong(a, i, p, t);
                       });
}

TCommunicationTcpServeur::~TCommunicationTcpServeur()
{
    *FVivant = false;
    if (FActif)
    {
        try
        {
            DesactiverCommunication(TypeModeDeconnexionApplicatif::MDA_Aucun);
        }
        catch (...)
        {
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
}

void TCommunicationTcpServeur::LibererSocket()
{
    if (FSocket)
    {
        // Its disconnection events have nobody to reach any more.
        FSocket->DefinirEvenements({});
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
    try
    {
        CreerSocket();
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

        try
        {
            FSocket->Ouvrir(InetAddr(FAdresseLocal.toLatin1()), port);
        }
        catch (const std::exception&)
        {
            throw EActivationImpossible(TypeDefinitionProtocole::TCP, port);
        }
        resultat = TCommunicationTcp::ActiverCommunication();
        if (resultat && QCoreApplication::instance() != nullptr)
        {
            FTimerVerification = std::make_unique<QTimer>();
            FTimerVerification->setInterval(1000);
            QObject::connect(FTimerVerification.get(), &QTimer::timeout, [this] { VerifierConnexions(); });
            FTimerVerification->start();
        }
    }
    catch (...)
    {
        ViderTable();
        LibererSocket();
        FActif = false;
        DesindenterTrace();
        TracerReseau(Format(VclCommTcp_RS_ServeurActiverFin_X(), {Adresse(this)}), NiveauActivation);
        throw;
    }
    if (!resultat)
    {
        ViderTable();
        LibererSocket();
    }
    DesindenterTrace();
    TracerReseau(Format(VclCommTcp_RS_ServeurActiverFin_X(), {Adresse(this)}), NiveauActivation);
    return resultat;
}

bool TCommunicationTcpServeur::DesactiverCommunication(TypeModeDeconnexionApplicatif aMode)
{
    TracerReseau(Format(VclCommTcp_RS_ServeurDesactiverDebut_X(), {Adresse(this)}), NiveauActivation);
    IndenterTrace();
    bool resultat = false;
    try
    {
        resultat = TCommunicationTcp::DesactiverCommunication(aMode);
    }
    catch (...)
    {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"),
                                             QStringLiteral("TCommunicationTcpServeur.DesactiverCommunication"));
    }
    FTimerVerification.reset();
    FSocketValide = false;
    // The notice went out directly where the socket took it; what is still pending is given
    // one last chance before the sockets close, without waiting.
    if (FTableClientConnecte && FSocket)
        for (const int32_t ident : FTableClientConnecte->Idents())
            if (TypeClientIP* client = FTableClientConnecte->ParIdent(ident); client && client->SocketClient != 0)
                if (ISocketClient* socket = FSocket->Client(client->SocketClient))
                    EcrireEnAttente(*client, *socket);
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
    for (const int32_t ident : table->Idents())
    {
        const TypeClientIP* client = table->ParIdent(ident);
        if (client != nullptr && client->SocketClient != 0 && FSocket)
            if (ISocketClient* socket = FSocket->Client(client->SocketClient))
                socket->Fermer();
    }
}

// --- socket events ---

void TCommunicationTcpServeur::ConnexionSocket(ISocketClient& aSocket)
{
    FCodeErreur = 0;
    if (!FTableClientConnecte)
    {
        aSocket.Fermer();
        return;
    }
    const sockaddr_in& adresse = aSocket.AdresseDistante();
    if (FBlackListageClientServeur != nullptr)
    {
        TDateTime delai;
        if (!FBlackListageClientServeur->AutoriserEvenement(InetNtoa(adresse.sin_addr.s_addr), QString(), delai))
        {
            aSocket.Fermer();
            return;
        }
    }
    if (!DemanderCreationInfosDistant(adresse))
    {
        aSocket.Fermer();
        return;
    }
    TypeClientIP client;
    client.Adresse = adresse;
    client.SocketClient = aSocket.Numero();
    client.IdentConnexion = FIdentConnexion;
    client.IdentConnexionParent = FIdentConnexion;
    client.BuffersCommunication[SensEmission] = Creer<TBufferDynamique>(512u);
    client.BuffersCommunication[SensReception] = Creer<TBufferDynamique>(512u);
    client.DerniereActivite = MaintenantReseau();
    FTableClientConnecte->Ajouter(client);
    const int32_t numero = FIdentConnexion++;
    const uint32_t a = adresse.sin_addr.s_addr;
    TracerReseau(Format(VclCommTcp_RS_ConnexionAcceptee_DDDDD(),
                        {numero, int(a & 0xFF), int(a >> 8 & 0xFF), int(a >> 16 & 0xFF), int(a >> 24 & 0xFF)}),
                 NiveauConnexion);
    if (SurConnexion)
        SurConnexion(this, numero, 0);
    if (SurCommunicationPrete)
        SurCommunicationPrete(0, numero, 0, 0);
}

void TCommunicationTcpServeur::DeconnexionSocket(ISocketClient& aSocket)
{
    if (!FTableClientConnecte)
        return;
    if (TypeClientIP* client = FTableClientConnecte->ParSocket(aSocket.Numero()))
        RetirerClient(client->IdentConnexion);
}

void TCommunicationTcpServeur::RetirerClient(int32_t aIdent)
{
    if (!FTableClientConnecte)
        return;
    for (const int32_t ident : FTableClientConnecte->Descendance(aIdent))
    {
        FTableClientConnecte->Supprimer(ident);
        if (SurDeconnexion)
            SurDeconnexion(this, ident, 0);
    }
    ReevaluerTraitementLong();
}

void TCommunicationTcpServeur::LectureSocket(ISocketClient& aSocket)
{
    try
    {
        if (!FTableClientConnecte)
            return;
        TypeClientIP* client = FTableClientConnecte->ParSocket(aSocket.Numero());
        if (client == nullptr)
            return;
        client->DerniereActivite = MaintenantReseau();
        const int32_t ident = client->IdentConnexion;
        const sockaddr_in adresse = client->Adresse;
        const QString machine = client->Host;
        if (!AutoriserLecture(adresse, machine, ident))
            return;
        TBufferDynamique* buffer = client->BuffersCommunication[SensReception];
        TReference reference(buffer);
        TOctetsSocket octets(aSocket);
        buffer->LireSocket(octets, TailleMaxLectureSocket);
        // Every frame on this socket speaks for this connection, however long the loop runs:
        // the record is looked up again before each frame, as a handler may remove it.
        while (LectureActive())
        {
            TypeClientIP* racine = FTableClientConnecte ? FTableClientConnecte->ParIdent(ident) : nullptr;
            if (racine == nullptr || racine->Fermeture)
                return;
            TypeMessageRecu message;
            if (!LireTrame(*buffer, adresse, racine->InfosFluxDonnees.Format[SensReception], machine, message))
                return;
            if (!EmetteurAutorise(*racine, message.InfosEchange))
            {
                SignalerMauvaisFormat(adresse, machine,
                                      Format(VclCommTcp_RS_EmetteurUsurpe_DD(), {message.InfosEchange.IdentConnexion, ident}));
                continue;
            }
            FIdentMachineCourant = machine;
            if (!TraiterOrdreReseau(adresse, machine, message))
                return;
        }
    }
    catch (const std::exception& e)
    {
        GererErreurLecture(aSocket, e);
    }
}

bool TCommunicationTcpServeur::EmetteurAutorise(const TypeClientIP& ARacine, TypeInfosEchange& AInfos)
{
    if (AInfos.IdentConnexion == 0 || AInfos.IdentConnexion == ARacine.IdentConnexion)
    {
        AInfos.IdentConnexion = ARacine.IdentConnexion;
        return true;
    }
    const TypeClientIP* racine = FTableClientConnecte->Racine(AInfos.IdentConnexion);
    return racine != nullptr && racine->IdentConnexion == ARacine.IdentConnexion;
}

void TCommunicationTcpServeur::EcritureSocket(ISocketClient& aSocket)
{
    if (!FTableClientConnecte)
        return;
    TypeClientIP* client = FTableClientConnecte->ParSocket(aSocket.Numero());
    if (client == nullptr)
        return;
    EcrireEnAttente(*client, aSocket);
}

void TCommunicationTcpServeur::EcrireEnAttente(TypeClientIP& AClient, ISocketClient& ASocket)
{
    const int32_t ident = AClient.IdentConnexion;
    TBufferDynamique* buffer = AClient.BuffersCommunication[SensEmission];
    TReference reference(buffer);
    TOctetsSocket octets(ASocket);
    try
    {
        buffer->EcrireSocket(octets, TailleMorceauEnvoi);
    }
    catch (const ESocketError&)
    {
        // The socket is closed and its connection removed: nothing more is owed to it.
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EcrireEnAttente"));
        return;
    }
    // A connection told to go is closed once what it was told has left.
    if (buffer->EstVide() && FTableClientConnecte)
        if (const TypeClientIP* client = FTableClientConnecte->ParIdent(ident); client && client->Fermeture)
            ASocket.Fermer();
}

void TCommunicationTcpServeur::ErreurSocket(ISocketClient& aSocket, TErrorEvent aErreur, int& aCode)
{
    if (!FSocketValide)
    {
        aCode = 0;
        return;
    }
    FCodeErreur = aCode;
    FErreurEvenement = aErreur;
    if (SurErreurSocket)
        SurErreurSocket(this, aSocket, aErreur, aCode);
}

void TCommunicationTcpServeur::GererErreurLecture(ISocketClient& aSocket, const std::exception& E)
{
    aSocket.Fermer();
    const auto* exception = dynamic_cast<const Exception*>(&E);
    const QString classe = exception != nullptr ? exception->ClassName() : QStringLiteral("std::exception");
    const QString message = exception != nullptr ? exception->Message() : QString::fromUtf8(E.what());
    if (const Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
        journaux->EcrireEvenement(QStringLiteral("Base"), I_JournalEvenements_RS_PrioriteErreur(),
                                  QStringLiteral("GestionExceptionErreurCommunication"),
                                  Format(VclCommTcp_RS_ExceptionCommunication_SS(), {classe, message}), 1);
}

bool TCommunicationTcpServeur::AutoriserLecture(const sockaddr_in& aAdresse, const QString& aIdentMachine,
                                                int32_t aIdent)
{
    if (FBlackListageClientServeur == nullptr)
        return true;
    TDateTime delai;
    if (FBlackListageClientServeur->AutoriserEvenement(InetNtoa(aAdresse.sin_addr.s_addr), aIdentMachine, delai))
        return true;
    DeconnecterClient(aIdent, TypeModeDeconnexionApplicatif::MDA_AdresseIpBlacklistee, delai);
    return false;
}

// --- sending ---

void TCommunicationTcpServeur::EnvoyerTrame(const TypeInfosEchange& aInfosEchange, const QByteArray& AEnveloppe)
{
    if (!FTableClientConnecte)
        return;
    std::vector<int32_t> destinataires;
    switch (aInfosEchange.Genre)
    {
    case TypeGenreEchange::GE_Unique:
        if (const TypeClientIP* racine = FTableClientConnecte->Racine(aInfosEchange.IdentConnexion))
            destinataires.push_back(racine->IdentConnexion);
        break;
    case TypeGenreEchange::GE_TousConnectes:
    case TypeGenreEchange::GE_TousLogues:
    case TypeGenreEchange::GE_TousConnectesSauf:
    case TypeGenreEchange::GE_TousLoguesSauf:
    case TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee:
        for (const int32_t ident : FTableClientConnecte->Idents())
        {
            const TypeClientIP* client = FTableClientConnecte->ParIdent(ident);
            if (client->IdentConnexionParent != ident || ident == aInfosEchange.IdentConnexion)
                continue;
            bool garde = true;
            if (aInfosEchange.Genre == TypeGenreEchange::GE_TousLogues
                || aInfosEchange.Genre == TypeGenreEchange::GE_TousLoguesSauf)
                garde = EstLogue(client->Statut);
            else if (aInfosEchange.Genre == TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee)
                garde = EstLogue(client->Statut) && client->GenreBaseDemandee == TypeGenreBaseDemandee::GBD_BasePubliee;
            if (garde)
                destinataires.push_back(ident);
        }
        break;
    default:
        return;
    }
    for (const int32_t ident : destinataires)
    {
        TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(ident) : nullptr;
        if (client == nullptr || client->SocketClient == 0)
            continue;
        QByteArray trame;
        if (!PreparerTrameDestinataire(AEnveloppe, client->InfosFluxDonnees.Format[SensEmission], trame))
            continue;
        // One receiver's failure is that receiver's: the others still get the frame.
        try
        {
            EnvoyerDonneesSocket(ident, trame);
        }
        catch (const std::exception&)
        {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EnvoyerTrame"));
        }
    }
}

void TCommunicationTcpServeur::EnvoyerDonneesSocket(int32_t aIdentRacine, const QByteArray& ATrame)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentRacine) : nullptr;
    if (client == nullptr || !FSocket)
        return;
    ISocketClient* socket = FSocket->Client(client->SocketClient);
    if (socket == nullptr)
        return;
    TBufferDynamique* buffer = client->BuffersCommunication[SensEmission];
    TReference reference(buffer);
    const auto* octets = reinterpret_cast<const uint8_t*>(ATrame.constData());
    const int taille = int(ATrame.size());
    int envoye = 0;
    if (buffer->EstVide())
    {
        try
        {
            while (envoye < taille)
            {
                const int morceau = std::min<int>(taille - envoye, int(TailleMorceauEnvoi));
                const int n = socket->Connecte() ? socket->Envoyer(octets + envoye, morceau) : 0;
                if (n > 0)
                    envoye += n;
                if (n != morceau)
                    break;
            }
        }
        catch (const ESocketError&)
        {
            // The socket is closed and its connection gone; the rest of the frame has nowhere
            // to go.
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EnvoyerDonneesSocket"));
            return;
        }
    }
    else
    {
        EcrireEnAttente(*client, *socket);
    }
    client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentRacine) : nullptr;
    if (client == nullptr || !socket->Connecte() || envoye >= taille)
        return;
    buffer->Put(octets + envoye, uint32_t(taille - envoye));
    const uint32_t plafond = EstChiffre(*client) ? FTailleMaxSortie : TailleMaxSortieAvantAuthentification;
    if (buffer->GetSize() > plafond)
        // A receiver that does not read is cut off rather than allowed to hold memory.
        socket->Fermer();
}

void TCommunicationTcpServeur::DeconnecterClient(int32_t aIdent, TypeModeDeconnexionApplicatif aSignal,
                                                 TDateTime aParam)
{
    if (!FTableClientConnecte)
        return;
    TypeClientIP* client = FTableClientConnecte->ParIdent(aIdent);
    if (client == nullptr)
        return;
    ISocketClient* socket = client->SocketClient != 0 && FSocket ? FSocket->Client(client->SocketClient) : nullptr;
    if (aSignal == TypeModeDeconnexionApplicatif::MDA_Aucun || socket == nullptr)
    {
        if (socket != nullptr)
            socket->Fermer();
        else if (client->SocketClient == 0)
            RetirerClient(aIdent);
        return;
    }
    SignalerArretImminent(AuClient(aIdent), aSignal, aParam);
    client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdent) : nullptr;
    if (client == nullptr)
        return;
    if (client->BuffersCommunication[SensEmission]->EstVide())
    {
        socket->Fermer();
        return;
    }
    // Not waiting here: the connection reads no more and closes when its output has left, or
    // at the latest after the delay.
    client->Fermeture = true;
    client->FermetureDemandee = MaintenantReseau();
    if (QCoreApplication::instance() != nullptr)
    {
        std::weak_ptr<bool> vivant = FVivant;
        QTimer::singleShot(DelaiFermetureMs, [this, vivant, aIdent] {
            if (vivant.expired() || !*vivant.lock() || !FTableClientConnecte)
                return;
            if (TypeClientIP* c = FTableClientConnecte->ParIdent(aIdent); c && c->Fermeture && FSocket)
                if (ISocketClient* s = FSocket->Client(c->SocketClient))
                    s->Fermer();
        });
    }
}

void TCommunicationTcpServeur::VerifierConnexions()
{
    if (!FTableClientConnecte || !FSocket)
        return;
    const TDateTime maintenant = MaintenantReseau();
    for (const int32_t ident : FTableClientConnecte->Idents())
    {
        TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(ident) : nullptr;
        if (client == nullptr || client->SocketClient == 0)
            continue;
        const bool fermetureEchue =
            client->Fermeture && EcartMillisecondes(client->FermetureDemandee, maintenant) >= DelaiFermetureMs;
        const bool inactif =
            FDeconnecterClientsMorts && EcartMillisecondes(client->DerniereActivite, maintenant) >= DelaiInactiviteMs;
        if (fermetureEchue || inactif)
            if (ISocketClient* socket = FSocket->Client(client->SocketClient))
                socket->Fermer();
    }
}

// --- handlers ---

bool TCommunicationTcpServeur::AutoriserOrdreReseau(int32_t aIdentConnexion, const TypeChaineCourte128& aNomOrdre,
                                                    int32_t aAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur)
{
    if (!FTableClientConnecte || FTableClientConnecte->ParIdent(aIdentConnexion) == nullptr)
        return false;
    return SurTraitementOrdreReseauAutorise
           && SurTraitementOrdreReseauAutorise(aIdentConnexion, QString(aNomOrdre), aAutorisationsSpeciales,
                                               AIdentifiantInterlocuteur);
}

bool TCommunicationTcpServeur::TraiterEnvoiOrdreReseau(const sockaddr_in& aAdresse,
                                                       const TypeInfosEchange& aInfosEchange, const void* aParametre,
                                                       uint32_t aTaille)
{
    TypeEnvoiOrdreReseau envoi;
    if (!LireEnvoiOrdreReseau(aAdresse, FIdentMachineCourant, aParametre, aTaille, envoi))
        return true;
    if (envoi.Version != 1)
        return true;
    if (AutoriserOrdreReseau(aInfosEchange.IdentConnexion, envoi.NomOrdre, envoi.AutorisationsSpeciales,
                             envoi.IdentifiantInterlocuteur))
    {
        QByteArray octets(reinterpret_cast<const char*>(envoi.Ordre), qsizetype(envoi.TailleOrdre));
        if (ExecuterOrdreReseau)
            ExecuterOrdreReseau(this, aAdresse, aInfosEchange, envoi.NomOrdre, envoi.AutorisationsSpeciales,
                                envoi.IdentifiantInterlocuteur, octets);
        return true;
    }
    // Refused. The order is never created from its bytes; an order whose bytes cannot tell
    // counts as awaiting an answer.
    const bool attendue = !LectureReponseAttendue || LectureReponseAttendue(envoi.Ordre, envoi.TailleOrdre);
    if (!attendue || !FabriqueReponseException)
        return true;
    TypeChaineCourte128 nom;
    QByteArray reponse;
    if (FabriqueReponseException(VclCommTcp_RS_ReponseForcee(), nom, reponse))
        RepondreOrdreReseau(aInfosEchange, nom, reponse.constData(), uint32_t(reponse.size()));
    return true;
}

bool TCommunicationTcpServeur::TraiterReponseOrdreReseau(const sockaddr_in& aAdresse,
                                                         const TypeInfosEchange& aInfosEchange,
                                                         const void* aParametre, uint32_t aTaille)
{
    TypeReponseOrdreReseau reponse;
    if (!LireReponseOrdreReseau(aAdresse, FIdentMachineCourant, aParametre, aTaille, reponse))
        return true;
    if (OnReceptionReponseOrdre)
        OnReceptionReponseOrdre(aInfosEchange, reponse.NomOrdre, reponse.Reponse, reponse.TailleReponse);
    return true;
}

bool TCommunicationTcpServeur::TraiterDeconnexion(const sockaddr_in& aAdresse, const TypeInfosEchange& aInfosEchange,
                                                  const void* aParametre, uint32_t aTaille)
{
    bool connu = aInfosEchange.IdentConnexion != 0;
    if (!connu && FTableClientConnecte)
        for (const int32_t ident : FTableClientConnecte->Idents())
            if (FTableClientConnecte->ParIdent(ident)->Adresse.sin_addr.s_addr == aAdresse.sin_addr.s_addr)
                connu = true;
    if (connu)
        return TCommunicationTcp::TraiterDeconnexion(aAdresse, aInfosEchange, aParametre, aTaille);
    return false;
}

bool TCommunicationTcpServeur::TraiterEnvoiTraitementLong(const sockaddr_in& aAdresse,
                                                          const TypeInfosEchange& aInfosEchange,
                                                          const void* aParametre, uint32_t aTaille)
{
    if (aTaille != uint32_t(TypeEtatTraitementLong::Taille) || !FTableClientConnecte)
        return true;
    const TypeClientIP* client = FTableClientConnecte->ParIdent(aInfosEchange.IdentConnexion);
    if (client == nullptr)
        return true;
    // Only a logged-in connection may hold every client back.
    if (!EstLogue(client->Statut))
    {
        SignalerMauvaisFormat(aAdresse, FIdentMachineCourant,
                              Format(VclCommTcp_RS_TraitementLongNonLogue_D(), {aInfosEchange.IdentConnexion}));
        return true;
    }
    TypeEtatTraitementLong demande;
    if (!TypeEtatTraitementLong::Lire(static_cast<const uint8_t*>(aParametre), demande))
        return true;
    if (demande.Active == FTraitementLongEnCours)
    {
        RepondreDemandeTraitementLong(aInfosEchange, false);
        return true;
    }
    SetTraitementLongEnCours(demande.Active, TypeGenreProcess::GP_Client, aInfosEchange.IdentConnexion);
    RepondreDemandeTraitementLong(aInfosEchange, demande.Active);
    return true;
}

bool TCommunicationTcpServeur::AutoriserTraitementLongClient(bool aValeur, int32_t aIdentConnexion)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentConnexion) : nullptr;
    if (client == nullptr || client->TraitementLongEnCours == aValeur || (aValeur && FTraitementLongEnCours))
        return false;
    client->TraitementLongEnCours = aValeur;
    return true;
}

bool TCommunicationTcpServeur::ChangerTraitementLongServeur(bool aValeur)
{
    const bool change = FTraitementLongEnCours != aValeur;
    FTraitementLongEnCours = aValeur;
    return change;
}

void TCommunicationTcpServeur::SignalerChangementTraitementLong(bool aValeur, TypeGenreProcess aGenre,
                                                                int32_t aIdentConnexion)
{
    TCommunicationTcp::SignalerChangementTraitementLong(aValeur, aGenre, aIdentConnexion);
    if (aGenre == TypeGenreProcess::GP_Client)
        ReevaluerTraitementLong();
}

void TCommunicationTcpServeur::ReevaluerTraitementLong()
{
    bool enCours = false;
    if (FTableClientConnecte)
        for (const int32_t ident : FTableClientConnecte->Idents())
        {
            const TypeClientIP* client = FTableClientConnecte->ParIdent(ident);
            enCours = enCours || (EstLogue(client->Statut) && client->TraitementLongEnCours);
        }
    SetTraitementLongEnCours(enCours, TypeGenreProcess::GP_Serveur, 0);
}

void TCommunicationTcpServeur::DiffuserTraitementLong(const TypeInfosEchange& aInfosEchange, bool aValeur,
                                                      TypeGenreProcess aGenre)
{
    if (aGenre != TypeGenreProcess::GP_Serveur)
        return;
    TypeEtatTraitementLong etat;
    etat.Active = aValeur;
    uint8_t octets[TypeEtatTraitementLong::Taille];
    etat.Ecrire(octets);
    EnvoyerOrdreRecord(aInfosEchange, CM_SIGNALER_TRAITEMENT_LONG, octets, int(sizeof(octets)));
}

TypeGenreProcess TCommunicationTcpServeur::GetGenreProcess(int32_t aIdentConnexion)
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentConnexion) : nullptr;
    return client != nullptr ? client->GenreClient : TypeGenreProcess::GP_Inconnu;
}

void TCommunicationTcpServeur::SignalerRequete(uint32_t aOrdre, int32_t aIdentEmetteur)
{
    uint8_t octets[4];
    for (int i = 0; i < 4; ++i)
        octets[i] = uint8_t(uint32_t(aIdentEmetteur) >> (8 * i));
    EnvoyerOrdreRecord(ATousLesClientsLogues(), aOrdre, octets, 4);
}

void TCommunicationTcpServeur::SignalerDebutRequete(int32_t aIdentEmetteur)
{
    SignalerRequete(CM_SIGNALER_DEBUT_REQUETE, aIdentEmetteur);
}

void TCommunicationTcpServeur::SignalerFinRequete(int32_t aIdentEmetteur)
{
    SignalerRequete(CM_SIGNALER_FIN_REQUETE, aIdentEmetteur);
}

} // namespace orv
