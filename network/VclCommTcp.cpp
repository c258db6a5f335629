#include "network/VclCommTcp.h"

#include "foundation/Codage.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "foundation/TraceSimple.h"
#include "network/BlackListageClientServeur.h"
#include "network/ChiffrementClientServeur.h"
#include "network/ConstantesProtocole.h"
#include "network/HorlogeReseau.h"
#include "network/Type_CommIp.h"
#include "network/UtilitairesReseau.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/text/Format.h"

#include <QCoreApplication>
#include <QRandomGenerator>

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

// --- challenge helpers and answer layouts ---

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
    return AGenre == TypeGenreProcess::GP_Relais || AGenre == TypeGenreProcess::GP_Serveur
           || AGenre == TypeGenreProcess::GP_ServeurHttp;
}

} // namespace

void DisperserChallenge(const TypeChallenge& ASource, const TypeMasqueCryptage& AMasque, TypeReponseChallenge& ABloc)
{
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(ABloc.data()), ABloc.size() / sizeof(quint32));
    for (size_t i = 0; i < ASource.size(); ++i)
        ABloc[AMasque[i] & 31] = ASource[i];
}

bool VerifierChallenge(const TypeChallenge& AChallenge, const TypeMasqueCryptage& AMasque,
                       const TypeReponseChallenge& ABloc)
{
    for (size_t i = 0; i < AChallenge.size(); ++i)
        if (ABloc[AMasque[i] & 31] != AChallenge[i])
            return false;
    return true;
}

QString TirerCleSession()
{
    return TCustomCodage::GetRandomString(TypeChaineCourte60::Capacite, false, true, true);
}

void EcrireChaineCourte60(const TypeChaineCourte60& AChaine, uint8_t* AOctets)
{
    AOctets[0] = uint8_t(AChaine.FLongueur);
    AOctets[1] = uint8_t(AChaine.FLongueur >> 8);
    for (int i = 0; i < TypeChaineCourte60::Capacite; ++i)
    {
        AOctets[2 + 2 * i] = uint8_t(AChaine.FCaracteres[i]);
        AOctets[3 + 2 * i] = uint8_t(AChaine.FCaracteres[i] >> 8);
    }
}

QByteArray TypeParametresReponseIdentification::Ecrire() const
{
    QByteArray octets(TailleEntete, '\0');
    auto* p = reinterpret_cast<uint8_t*>(octets.data());
    p[0] = GenreUtilisateur;
    EcrireU32(p + 4, IdUtilisateur);
    EcrireU32(p + 8, IdEtendu);
    EcrireU32(p + 12, ModeComparaisonLogin);
    EcrireU32(p + 16, ModeComparaisonMotDePasse);
    EcrireU32(p + 20, ModeComparaisonLoginEtendu);
    EcrireU32(p + 24, ModeComparaisonMotDePasseEtendu);
    p[28] = uint8_t(Resultat);
    return octets + ChallengeCrypte;
}

QByteArray TypeParametresReponseAuthentification::Ecrire() const
{
    QByteArray octets(Taille, '\0');
    auto* p = reinterpret_cast<uint8_t*>(octets.data());
    p[0] = uint8_t(Resultat);
    p[1] = GenreUtilisateur;
    EcrireU32(p + 4, IdentUtilisateur);
    EcrireU32(p + 8, IdentEtendu);
    std::memcpy(p + 12, ReponseChallenge.data(), ReponseChallenge.size());
    EcrireChaineCourte60(CleSessionEnClair, p + PositionCleEnClair);
    EcrireU32(p + PositionTailleCryptee, uint32_t(CleSessionCryptee.size()));
    std::memcpy(p + PositionCleCryptee, CleSessionCryptee.constData(),
                size_t(std::min<qsizetype>(CleSessionCryptee.size(), TailleCleCryptee)));
    return octets;
}

void EnvoyerDemandeLogin(TCommunicationTrames& ACommunication, int32_t aValeur, int32_t aIdentConnexion,
                         uint8_t aStatut)
{
    uint8_t octets[8] = {};
    EcrireU32(octets, uint32_t(aValeur));
    octets[4] = aStatut;
    ACommunication.EnvoyerOrdreRecord({aIdentConnexion, TypeGenreEchange::GE_Unique}, CM_DEMANDER_LOGIN, octets, 8);
}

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
    : TCommunicationTcp(aBlackList), FTailleMaxSortie(PlafondTailleOrdre),
      FBudgetTramesPartielles(BudgetTramesPartiellesDefaut), FDelaiIdentificationMs(DelaiIdentificationDefautMs),
      FDelaiProgressionTrameMs(DelaiProgressionTrameDefautMs),
      FNombreMaxConnexions(std::max(16, LimiteDescripteursProcessus() - ReserveDescripteurs))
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
    FTotalTramesPartielles = 0;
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
    TracerReseau(VclCommTcp_RS_ConnexionDebut(), NiveauConnexion);
    FCodeErreur = 0;
    const sockaddr_in adresse = aSocket.AdresseDistante();
    if (!FTableClientConnecte || !AutoriserCreationClientConnecte(adresse))
    {
        aSocket.Fermer();
        TracerReseau(VclCommTcp_RS_ConnexionFin(), NiveauConnexion);
        return;
    }
    const QString texteAdresse = TexteAdresse(adresse);
    TypeClientIP nouveau = NouveauClient(adresse, FIdentConnexion, FIdentConnexion);
    nouveau.SocketClient = aSocket.Numero();
    if (AjouterClient(nouveau) == nullptr)
    {
        if (FBlackListageClientServeur != nullptr)
            FBlackListageClientServeur->EnregistrerResultatEvenement(QString::fromUtf16(EvenementConnexion),
                                                                     texteAdresse, QString(), true,
                                                                     QString::fromUtf16(RaisonConnexionClientRefusee));
        // A socket without a record would be read by nobody and closed by nobody.
        aSocket.Fermer();
        TracerReseau(VclCommTcp_RS_ConnexionFin(), NiveauConnexion);
        return;
    }
    const int32_t numero = FIdentConnexion++;
    const uint32_t a = adresse.sin_addr.s_addr;
    TracerReseau(Format(VclCommTcp_RS_ConnexionAcceptee_DDDDD(),
                        {numero, int(a & 0xFF), int(a >> 8 & 0xFF), int(a >> 16 & 0xFF), int(a >> 24 & 0xFF)}),
                 NiveauConnexion);
    if (!FairePlace(numero))
    {
        TracerReseau(Format(VclCommTcp_RS_PlusDePlace_D(), {numero}), NiveauConnexion);
        aSocket.Fermer();
        TracerReseau(VclCommTcp_RS_ConnexionFin(), NiveauConnexion);
        return;
    }
    if (FBlackListageClientServeur != nullptr)
    {
        TDateTime delai;
        if (!FBlackListageClientServeur->AutoriserEvenement(texteAdresse, QString(), delai))
        {
            DeconnecterClient(numero, TypeModeDeconnexionApplicatif::MDA_AdresseIpInterdite, TDateTime());
            TracerReseau(VclCommTcp_RS_ConnexionFin(), NiveauConnexion);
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
        NotifierChangementClientsConnectes(client->IdentServeurDonnees, TypeGenreChangementClientsConnectes::GCCC_Creation,
                                           {numero, client->GenreClient, client->IdentServeurDonnees, 0});
    TracerReseau(VclCommTcp_RS_ConnexionFin(), NiveauConnexion);
}

void TCommunicationTcpServeur::DeconnexionSocket(ISocketClient& aSocket)
{
    if (!FTableClientConnecte)
        return;
    TracerReseau(VclCommTcp_RS_DeconnexionSocketDebut(), NiveauConnexion);
    if (TypeClientIP* client = FTableClientConnecte->ParSocket(aSocket.Numero()))
        RetirerClient(client->IdentConnexion);
    TracerReseau(VclCommTcp_RS_DeconnexionSocketFin(), NiveauConnexion);
}

void TCommunicationTcpServeur::RetirerClient(int32_t aIdent)
{
    if (!FTableClientConnecte)
        return;
    const TypeClientIP* demande = FTableClientConnecte->ParIdent(aIdent);
    if (demande == nullptr)
        return;
    TracerReseau(VclCommTcp_RS_ClientNumeroDeconnecteDebut(), NiveauConnexion);
    const uint32_t serveurDonnees = demande->IdentServeurDonnees;
    TypeTableauInfosConnexions retires;
    // One pass over a list made first, children before their parent, so that no chain of
    // intermediaries, however long, deepens the stack.
    for (const int32_t ident : FTableClientConnecte->Descendance(aIdent))
    {
        const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(ident) : nullptr;
        if (client == nullptr)
            continue;
        const int32_t identServeur = client->IdentConnexionServeur;
        FTotalTramesPartielles -= std::min(FTotalTramesPartielles, client->TailleTrameEnCours);
        retires.push_back(InfosConnexion(*client));
        TracerReseau(Format(VclCommTcp_RS_SuppressionClient_D(), {ident}), NiveauConnexion);
        FTableClientConnecte->Supprimer(ident);
        SignalerSuppressionInfosDistant(ident, identServeur);
        if (SurDeconnexion)
            SurDeconnexion(this, ident, identServeur);
    }
    NotifierChangementsClientsConnectes(serveurDonnees, TypeGenreChangementClientsConnectes::GCCC_Suppression, retires);
    TracerReseau(VclCommTcp_RS_ClientNumeroDeconnecteFin(), NiveauConnexion);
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
        client = FTableClientConnecte ? FTableClientConnecte->ParIdent(ident) : nullptr;
        if (client == nullptr)
            return;
        if (client->Fermeture)
        {
            // Told to go: what it still sends is read, so that the socket goes quiet, and
            // dropped, so that it holds no memory until the socket closes.
            buffer->Clear();
            ReserverTramePartielle(ident);
            return;
        }
        LireTrames(ident, *buffer, adresse, machine);
        ReserverTramePartielle(ident);
    }
    catch (const std::exception& e)
    {
        GererErreurLecture(aSocket, e);
    }
}

void TCommunicationTcpServeur::LireTrames(int32_t AIdent, TBufferDynamique& ABuffer, const sockaddr_in& AAdresse,
                                          const QString& AMachine)
{
    // Every frame on this socket speaks for this connection, however long the loop runs: the
    // record is looked up again before each frame, as a handler may remove it.
    while (LectureActive())
    {
        TypeClientIP* racine = FTableClientConnecte ? FTableClientConnecte->ParIdent(AIdent) : nullptr;
        if (racine == nullptr || racine->Fermeture)
            return;
        TypeMessageRecu message;
        if (!LireTrame(ABuffer, AAdresse, racine->InfosFluxDonnees.Format[SensReception], AMachine, message))
            return;
        if (!EmetteurAutorise(*racine, message.InfosEchange))
        {
            SignalerMauvaisFormat(AAdresse, AMachine,
                                  Format(VclCommTcp_RS_EmetteurUsurpe_DD(), {message.InfosEchange.IdentConnexion, AIdent}));
            continue;
        }
        const TypeClientIP* emetteur = FTableClientConnecte->ParIdent(message.InfosEchange.IdentConnexion);
        // A code the table does not know goes on to its dispatch, which reports it as unknown;
        // a known order sent at the wrong step is a well-formed frame: it is dropped, and
        // counts for nothing against the address.
        if (emetteur == nullptr
            || (!OrdreAdmis(*emetteur, message.OrdreID) && TableOrdreReseau().Chercher(message.OrdreID) != nullptr))
        {
            TracerHorsEtape(Format(VclCommTcp_RS_OrdreRefuseDansEtat_SDD(),
                                   {StrOrdreReseau(message.OrdreID), message.InfosEchange.IdentConnexion,
                                    int(emetteur ? emetteur->EtapeAuthentification
                                                 : TypeEtapeAuthentification::EA_Connecte)}));
            continue;
        }
        FIdentMachineCourant = AMachine;
        if (!TraiterOrdreReseau(AAdresse, AMachine, message))
            return;
    }
}

void TCommunicationTcpServeur::TracerHorsEtape(const QString& ALigne)
{
    TracerReseau(ALigne, NiveauConnexion);
}

void TCommunicationTcpServeur::ReserverTramePartielle(int32_t AIdent)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(AIdent) : nullptr;
    if (client == nullptr)
        return;
    TBufferDynamique* buffer = client->BuffersCommunication[SensReception];
    uint64_t taille = buffer->GetSize();
    if (taille >= uint64_t(TailleEnteteTrame))
    {
        // The frame's head is read again, without taking it: its size is what the frame will
        // hold once whole (the reader has already refused a size out of bounds).
        uint8_t entete[TailleEnteteTrame];
        buffer->Sauver();
        const bool lu = buffer->Get(entete, TailleEnteteTrame);
        buffer->Restaurer();
        if (lu)
        {
            const auto annonce = int32_t(uint32_t(entete[2]) | uint32_t(entete[3]) << 8 | uint32_t(entete[4]) << 16
                                         | uint32_t(entete[5]) << 24);
            if (annonce > 0)
                taille = std::max<uint64_t>(taille, uint64_t(TailleEnteteTrame) + uint64_t(annonce));
        }
    }
    const uint64_t autres = FTotalTramesPartielles - std::min(FTotalTramesPartielles, client->TailleTrameEnCours);
    if (taille > 0 && autres + taille > FBudgetTramesPartielles)
    {
        FTotalTramesPartielles = autres;
        client->TailleTrameEnCours = 0;
        buffer->Clear();
        TracerReseau(Format(VclCommTcp_RS_BudgetTramesDepasse_DDD(),
                            {taille, AIdent, FBudgetTramesPartielles}),
                     NiveauConnexion);
        DeconnecterClient(AIdent, CauseBudgetDepasse, TDateTime());
        return;
    }
    FTotalTramesPartielles = autres + taille;
    client->TailleTrameEnCours = taille;
}

bool TCommunicationTcpServeur::FairePlace(int32_t ANouvelle)
{
    if (!FSocket || !FTableClientConnecte || FSocket->NombreClients() <= FNombreMaxConnexions)
        return true;
    // The oldest connection that has not proved who it is gives way: a peer that holds
    // connections open without a login cannot keep a new one out.
    for (const int32_t ident : FTableClientConnecte->Idents())
    {
        const TypeClientIP* client = FTableClientConnecte->ParIdent(ident);
        if (client == nullptr || ident == ANouvelle || client->SocketClient == 0
            || client->EtapeAuthentification == TypeEtapeAuthentification::EA_Authentifie)
            continue;
        if (ISocketClient* socket = FSocket->Client(client->SocketClient))
        {
            TracerReseau(Format(VclCommTcp_RS_PlaceLiberee_DD(), {ident, ANouvelle}), NiveauConnexion);
            socket->Fermer();
            return true;
        }
    }
    return false;
}

void TCommunicationTcpServeur::SuivreAuthentification(TypeClientIP& AClient, bool AEtaitAuthentifie)
{
    if (AEtaitAuthentifie && AClient.EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
        AClient.NonAuthentifieDepuis = MaintenantReseau();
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
            if (garde && FiltreDiffusion)
                garde = FiltreDiffusion(*client);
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
        const int64_t silence = EcartMillisecondes(client->DerniereActivite, maintenant);
        const bool fermetureEchue =
            client->Fermeture && EcartMillisecondes(client->FermetureDemandee, maintenant) >= DelaiFermetureMs;
        const bool inactif = FDeconnecterClientsMorts && silence >= DelaiInactiviteMs;
        // Without these two a peer could hold a descriptor for ever: a connection that never
        // proves who it is, or one that starts a frame and never ends it.
        const bool sansIdentification =
            FDelaiIdentificationMs > 0 && client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie
            && EcartMillisecondes(client->NonAuthentifieDepuis, maintenant) >= FDelaiIdentificationMs;
        const bool trameBloquee =
            FDelaiProgressionTrameMs > 0 && client->TailleTrameEnCours > 0 && silence >= FDelaiProgressionTrameMs;
        if (!fermetureEchue)
        {
            if (inactif)
                TTraceSimple::Tracer(QStringLiteral("DebugDeconnexionClientsMorts"),
                                     Format(VclCommTcp_RS_ClientInactif_D(), {ident}));
            else if (sansIdentification)
                TracerReseau(Format(VclCommTcp_RS_SansIdentification_D(), {ident}), NiveauConnexion);
            else if (trameBloquee)
                TracerReseau(Format(VclCommTcp_RS_TrameBloquee_D(), {ident}), NiveauConnexion);
        }
        if (fermetureEchue || inactif || sansIdentification || trameBloquee)
            if (ISocketClient* socket = FSocket->Client(client->SocketClient))
                socket->Fermer();
    }
}

// --- handlers ---

bool TCommunicationTcpServeur::AutoriserOrdreReseau(int32_t aIdentConnexion, const TypeChaineCourte128& aNomOrdre,
                                                    int32_t aAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur)
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentConnexion) : nullptr;
    // An order runs only for a connection that proved who it is, whatever the owner says.
    if (client == nullptr || client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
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

bool TCommunicationTcpServeur::TraiterEnvoiTraitementLong(const sockaddr_in& /*aAdresse*/,
                                                          const TypeInfosEchange& aInfosEchange,
                                                          const void* aParametre, uint32_t aTaille)
{
    if (aTaille != uint32_t(TypeEtatTraitementLong::Taille) || !FTableClientConnecte)
        return true;
    const TypeClientIP* client = FTableClientConnecte->ParIdent(aInfosEchange.IdentConnexion);
    if (client == nullptr)
        return true;
    // Only a logged-in connection may hold every client back; another one is told no.
    if (!EstLogue(client->Statut) || client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
    {
        TracerHorsEtape(Format(VclCommTcp_RS_TraitementLongNonLogue_D(), {aInfosEchange.IdentConnexion}));
        RepondreDemandeTraitementLong(aInfosEchange, false);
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
    FTraitementLongClientVu = FTraitementLongClientVu || aValeur;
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
    // Every connection, login and logout passes here: the table is read in place, and only once
    // a record has ever taken the flag.
    const bool enCours = FTraitementLongClientVu && FTableClientConnecte &&
                         FTableClientConnecte->UnClient([](const TypeClientIP& AClient) {
        return EstLogue(AClient.Statut) && AClient.TraitementLongEnCours;
    });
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

// --- connected clients ---

TypeClientIP TCommunicationTcpServeur::NouveauClient(const sockaddr_in& AAdresse, int32_t AIdent,
                                                     int32_t AIdentParent)
{
    TypeClientIP client;
    client.Adresse = AAdresse;
    client.ConnexionPrete = true;
    client.IdentConnexion = AIdent;
    client.IdentConnexionParent = AIdentParent;
    client.BuffersCommunication[SensEmission] = Creer<TBufferDynamique>(512u);
    client.BuffersCommunication[SensReception] = Creer<TBufferDynamique>(512u);
    client.HeureConnexion = MaintenantReseau();
    client.DerniereActivite = client.HeureConnexion;
    client.NonAuthentifieDepuis = client.HeureConnexion;
    client.Proto = TypeDefinitionProtocole::TCP;
    client.Statut = TypeStatutConnection::NonAutorise;
    return client;
}

TypeClientIP* TCommunicationTcpServeur::AjouterClient(const TypeClientIP& AClient)
{
    TypeClientIP* ajoute = FTableClientConnecte ? FTableClientConnecte->Ajouter(AClient) : nullptr;
    if (ajoute != nullptr && ajoute->TraitementLongEnCours)
        FTraitementLongClientVu = true;
    if (ajoute == nullptr)
        for (TBufferDynamique* buffer : AClient.BuffersCommunication)
            if (buffer != nullptr)
                buffer->ReleaseRef();
    return ajoute;
}

bool TCommunicationTcpServeur::AutoriserCreationClientConnecte(const sockaddr_in& aAdresseClient)
{
    if (FBlackListageClientServeur != nullptr)
    {
        TDateTime delai;
        if (!FBlackListageClientServeur->AutoriserEvenement(TexteAdresse(aAdresseClient), QString(), delai))
            return false;
    }
    return DemanderCreationInfosDistant(aAdresseClient);
}

bool TCommunicationTcpServeur::TrouverClientConnecteDIdent(int32_t aIdent, uint32_t& ANumero,
                                                           TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdent) : nullptr;
    if (client == nullptr)
        return false;
    ANumero = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteDAdresse(const sockaddr_in& aAdresse, uint32_t& ANumero,
                                                             TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParAdresse(aAdresse) : nullptr;
    if (client == nullptr)
        return false;
    ANumero = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteDeSocket(uint64_t aSocket, uint32_t& ANumero,
                                                             TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client =
        FTableClientConnecte && aSocket != 0 ? FTableClientConnecte->ParSocket(aSocket) : nullptr;
    if (client == nullptr)
        return false;
    ANumero = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteDeGenreProcessEtServeurDonnees(
    TypeGenreProcess aGenreProcess, uint32_t AIdentServeurDonnees, uint32_t& ANumero,
    TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client =
        FTableClientConnecte ? FTableClientConnecte->ParGenreEtServeurDonnees(aGenreProcess, AIdentServeurDonnees)
                             : nullptr;
    if (client == nullptr)
        return false;
    ANumero = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteAuRelais(int32_t aIdentConnexionServeur,
                                                             uint32_t& ANumeroClientConnecte,
                                                             TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* client =
        FTableClientConnecte ? FTableClientConnecte->ParIdentConnexionServeur(aIdentConnexionServeur) : nullptr;
    if (client == nullptr)
        return false;
    ANumeroClientConnecte = uint32_t(client->IdentConnexion);
    AClientConnecte = *client;
    return true;
}

bool TCommunicationTcpServeur::TrouverClientConnecteDUtilisateur(uint8_t aGenreUtilisateur, uint32_t aIdentUtilisateur,
                                                                 TypeStatutsConnexion aStatuts) const
{
    if (!FTableClientConnecte)
        return false;
    for (const int32_t numero : FTableClientConnecte->DUtilisateur(aGenreUtilisateur, aIdentUtilisateur))
        if (aStatuts.Contient(FTableClientConnecte->ParIdent(numero)->Statut))
            return true;
    return false;
}

bool TCommunicationTcpServeur::TrouverParentClientConnecte(int32_t aIdent, uint32_t& ANumeroClientConnecte,
                                                           TypeClientIP& AClientConnecte) const
{
    const TypeClientIP* racine = FTableClientConnecte ? FTableClientConnecte->Racine(aIdent) : nullptr;
    if (racine == nullptr)
        return false;
    ANumeroClientConnecte = uint32_t(racine->IdentConnexion);
    AClientConnecte = *racine;
    return true;
}

void TCommunicationTcpServeur::ModifierClientConnecteAvecNotifications(uint32_t ANumeroClientConnecte,
                                                                       const TypeClientIP& AClientConnecte,
                                                                       bool /*aSignalerModeExclusifServeur*/)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(int32_t(ANumeroClientConnecte))
                                                : nullptr;
    if (client == nullptr)
        return;
    TypeClientIP nouveau = AClientConnecte;
    // What only the server decides, or what belongs to the socket and its queues.
    nouveau.IdentConnexion = client->IdentConnexion;
    nouveau.IdentConnexionParent = client->IdentConnexionParent;
    nouveau.SocketClient = client->SocketClient;
    nouveau.BuffersCommunication[SensEmission] = client->BuffersCommunication[SensEmission];
    nouveau.BuffersCommunication[SensReception] = client->BuffersCommunication[SensReception];
    nouveau.EtapeAuthentification = client->EtapeAuthentification;
    nouveau.ChallengeEnAttente = client->ChallengeEnAttente;
    nouveau.ChallengeReussi = client->ChallengeReussi;
    nouveau.Challenge = client->Challenge;
    nouveau.HostEnregistre = client->HostEnregistre;
    nouveau.IdentificationDemandee = client->IdentificationDemandee;
    nouveau.GenreClient = client->GenreClient;
    nouveau.DerniereActivite = client->DerniereActivite;
    nouveau.Fermeture = client->Fermeture;
    nouveau.FermetureDemandee = client->FermetureDemandee;
    nouveau.TailleTrameEnCours = client->TailleTrameEnCours;
    nouveau.NonAuthentifieDepuis = client->NonAuthentifieDepuis;
    // Flows set back in clear end the authentication (a cancelled login).
    if (nouveau.InfosFluxDonnees.Format[SensReception].Genre != TypeGenreFormatDonnees::GFD_Cryptees)
        nouveau.EtapeAuthentification = std::min(nouveau.EtapeAuthentification, TypeEtapeAuthentification::EA_Identifie);
    SuivreAuthentification(nouveau, client->EtapeAuthentification == TypeEtapeAuthentification::EA_Authentifie);
    if (EstLogue(nouveau.Statut) && nouveau.EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
        nouveau.Statut = TypeStatutConnection::NonAutorise;
    *client = nouveau;
    FTraitementLongClientVu = FTraitementLongClientVu || client->TraitementLongEnCours;
    NotifierChangementClientsConnectes(client->IdentServeurDonnees, TypeGenreChangementClientsConnectes::GCCC_Modification,
                                       InfosConnexion(*client));
}

void TCommunicationTcpServeur::GestionGenreBaseDemandee(int32_t aIdentConnexion, TypeGenreBaseDemandee AGenre,
                                                        const QString& ANomBase)
{
    uint32_t numero = 0;
    TypeClientIP client;
    if (!TrouverClientConnecteDIdent(aIdentConnexion, numero, client))
        return;
    client.GenreBaseDemandee = AGenre;
    client.StrBaseDemandee = ANomBase;
    ModifierClientConnecteAvecNotifications(numero, client, false);
}

void TCommunicationTcpServeur::SignalerReconnexion(uint32_t aIdentConnexion)
{
    EnvoyerOrdre(AuClient(int32_t(aIdentConnexion)), CM_SIGNALER_RECONNEXION);
}

void TCommunicationTcpServeur::EnvoyerIdentConnexion(int32_t aIdentConnexion, int32_t aIdentLocal, int32_t aIdentFinal,
                                                     int32_t aIdentSrvDonnees, int32_t aIdentSrvLicences)
{
    uint8_t octets[16];
    EcrireU32(octets, uint32_t(aIdentLocal));
    EcrireU32(octets + 4, uint32_t(aIdentFinal));
    EcrireU32(octets + 8, uint32_t(aIdentSrvDonnees));
    EcrireU32(octets + 12, uint32_t(aIdentSrvLicences));
    EnvoyerOrdreRecord(AuClient(aIdentConnexion), CM_ENVOYER_IDENT_CONNEXION, octets, int(sizeof(octets)));
}

void TCommunicationTcpServeur::DeconnecterClientNumero(uint32_t aNumeroClientConnecte,
                                                       TypeModeDeconnexionApplicatif aSignal, TDateTime aParam)
{
    DeconnecterClient(int32_t(aNumeroClientConnecte), aSignal, aParam);
}

void TCommunicationTcpServeur::ClientNumeroDeconnecte(uint32_t ANumeroClientConnecte)
{
    RetirerClient(int32_t(ANumeroClientConnecte));
}

void TCommunicationTcpServeur::NotifierChangementClientsConnectes(uint32_t aIdentServeurDonnees,
                                                                  TypeGenreChangementClientsConnectes aChangement,
                                                                  const TypeInfosConnexion& aInfosConnexion)
{
    NotifierChangementsClientsConnectes(aIdentServeurDonnees, aChangement, TypeTableauInfosConnexions{aInfosConnexion});
}

void TCommunicationTcpServeur::NotifierChangementsClientsConnectes(uint32_t aIdentServeurDonnees,
                                                                   TypeGenreChangementClientsConnectes aChangement,
                                                                   const TypeTableauInfosConnexions& aInfosConnexions)
{
    ReevaluerTraitementLong();
    if (SurChangementsClientsConnectes)
        SurChangementsClientsConnectes(aIdentServeurDonnees, aChangement, aInfosConnexions);
}

bool TCommunicationTcpServeur::AdresseAutoriseePourGenre(const QString& AAdresse, TypeGenreProcess AGenre) const
{
    if (FBlackListageClientServeur == nullptr)
        return true;
    switch (AGenre)
    {
    case TypeGenreProcess::GP_Serveur:
        return FBlackListageClientServeur->EstUneIPServeurAutorise(AAdresse);
    case TypeGenreProcess::GP_Client:
        return FBlackListageClientServeur->EstUneIPClientAutorise(AAdresse);
    case TypeGenreProcess::GP_ServeurHttp:
        return FBlackListageClientServeur->EstUneIPServeurHttpAutorise(AAdresse);
    case TypeGenreProcess::GP_Relais:
        return FBlackListageClientServeur->EstUneIPRelaisAutorise(AAdresse);
    case TypeGenreProcess::GP_ServiceWeb:
        return FBlackListageClientServeur->EstUneIPServiceWebAutorise(AAdresse);
    default:
        return false;
    }
}

bool TCommunicationTcpServeur::TraiterDemanderHost(const sockaddr_in& /*aAdresse*/,
                                                   const TypeInfosEchange& aInfosEchange, const void* /*aParametre*/,
                                                   uint32_t /*aTaille*/)
{
    EnvoyerHostServeur(aInfosEchange);
    return true;
}

bool TCommunicationTcpServeur::TraiterEnvoyerHost(const sockaddr_in& /*aAdresse*/, const TypeInfosEchange& aInfosEchange,
                                                  const void* aParametre, uint32_t aTaille)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aInfosEchange.IdentConnexion) : nullptr;
    if (client == nullptr)
        return true;
    const int32_t ident = client->IdentConnexion;
    const bool racine = client->IdentConnexionParent == ident;
    bool resultat = true;
    TypeEnvoiHostClient host;
    if (LireHostClient(aParametre, aTaille, host)
        && (host.GenreProcess == TypeGenreProcess::GP_Serveur || host.GenreProcess == TypeGenreProcess::GP_Client
            || host.GenreProcess == TypeGenreProcess::GP_ServeurHttp || host.GenreProcess == TypeGenreProcess::GP_Relais
            || host.GenreProcess == TypeGenreProcess::GP_ServiceWeb)
        && EstApplicationCompatible(QString(host.Version.NomApplication)))
    {
        if (client->HostEnregistre || client->IdentificationDemandee)
        {
            // The kind decides what a connection may become: once declared, or once an identity
            // is in play, it no longer changes. The peer is still answered, and nothing is held
            // against its address: peers may describe themselves again at any time.
            TracerHorsEtape(Format(VclCommTcp_RS_HostDejaDeclare_D(), {ident}));
        }
        else
        {
            bool autorise = true;
            if (racine)
            {
                const QString adresse = TexteAdresse(client->Adresse);
                if (FBlackListageClientServeur != nullptr)
                    FBlackListageClientServeur->EnregistrerResultatEvenement(
                        QString::fromUtf16(EvenementIdentificationMachine), adresse, QString(host.Host), true,
                        QString::fromUtf16(RaisonIdentificationMachine));
                autorise = AdresseAutoriseePourGenre(adresse, host.GenreProcess);
            }
            if (autorise)
            {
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
                client->HostEnregistre = true;
                NotifierChangementClientsConnectes(client->IdentServeurDonnees,
                                                   TypeGenreChangementClientsConnectes::GCCC_Modification,
                                                   InfosConnexion(*client));
                SignalerReceptionHostClient(ident, host);
            }
            else
            {
                DeconnecterClient(ident, TypeModeDeconnexionApplicatif::MDA_AdresseIpInterditeACeTypeDeClient,
                                  TDateTime());
                resultat = false;
            }
        }
    }
    if (racine && FTableClientConnecte && FTableClientConnecte->ParIdent(ident) != nullptr)
    {
        if (aTaille == 53)
        {
            TypeEnvoiHostServeur serveur;
            if (OnRemplirInfosHostServeur)
                OnRemplirInfosHostServeur(this, ident, serveur);
            serveur.Host = GetNomMachineComplet().left(31);
            uint8_t octets[TypeEnvoiHostServeur::TailleAncienne];
            serveur.EcrireAncien(octets);
            EnvoyerOrdreRecord(aInfosEchange, CM_ENVOYER_HOST, octets, int(sizeof(octets)));
        }
        else
            EnvoyerHostServeur(aInfosEchange);
    }
    return resultat;
}

bool TCommunicationTcpServeur::TraiterDemandeIdentConnexion(const sockaddr_in& aAdresse,
                                                            const TypeInfosEchange& aInfosEchange,
                                                            const void* aParametre, uint32_t aTaille)
{
    TracerReseau(VclCommTcp_RS_DemandeIdentConnexionDebut(), NiveauConnexion);
    const auto fin = [this] { TracerReseau(VclCommTcp_RS_DemandeIdentConnexionFin(), NiveauConnexion); };
    if (aTaille != 4 && aTaille != 20)
    {
        fin();
        return true;
    }
    const TypeClientIP* intermediaire =
        FTableClientConnecte ? FTableClientConnecte->ParIdent(aInfosEchange.IdentConnexion) : nullptr;
    // Only a root that proved who it is, of a kind that carries other programs, may bring in
    // clients, and only so many.
    if (intermediaire == nullptr || intermediaire->IdentConnexionParent != intermediaire->IdentConnexion
        || intermediaire->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie
        || !EstGenreIntermediaire(intermediaire->GenreClient)
        || int(FTableClientConnecte->Enfants(intermediaire->IdentConnexion).size()) >= NombreMaxEnfantsParConnexion)
    {
        const QString raison = Format(VclCommTcp_RS_EnfantRefuse_D(), {aInfosEchange.IdentConnexion});
        // Asked before the handshake's end, it is only early; from a kind that carries nobody or
        // past the bound, it is abuse.
        if (intermediaire != nullptr && intermediaire->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
            TracerHorsEtape(raison);
        else
            SignalerMauvaisFormat(aAdresse, intermediaire ? intermediaire->Host : QString(), raison);
        fin();
        return true;
    }
    const auto* octets = static_cast<const uint8_t*>(aParametre);
    int32_t identLocal = 0;
    std::memcpy(&identLocal, octets, 4);
    sockaddr_in adresse{};
    if (aTaille == 20)
        std::memcpy(&adresse, octets + 4, sizeof(adresse));
    const int32_t parent = intermediaire->IdentConnexion;
    const uint32_t serveurDonnees = intermediaire->IdentServeurDonnees;
    const TypeClientIP* enfant = AjouterClient(NouveauClient(adresse, FIdentConnexion, parent));
    if (enfant == nullptr)
    {
        fin();
        return true;
    }
    const int32_t numero = FIdentConnexion++;
    const uint32_t a = adresse.sin_addr.s_addr;
    TracerReseau(Format(VclCommTcp_RS_ClientIntermediaire_DDDDD(),
                        {numero, int(a & 0xFF), int(a >> 8 & 0xFF), int(a >> 16 & 0xFF), int(a >> 24 & 0xFF)}),
                 NiveauConnexion);
    if (TypeClientIP* cree = FTableClientConnecte->ParIdent(numero); cree && serveurDonnees != 0)
        cree->IdentServeurDonnees = serveurDonnees;
    if (SurCommunicationPrete)
        SurCommunicationPrete(identLocal, numero, 0, 0);
    if (const TypeClientIP* cree = FTableClientConnecte ? FTableClientConnecte->ParIdent(numero) : nullptr)
        NotifierChangementClientsConnectes(cree->IdentServeurDonnees, TypeGenreChangementClientsConnectes::GCCC_Creation,
                                           InfosConnexion(*cree));
    fin();
    return true;
}

bool TCommunicationTcpServeur::OrdreAdmis(const TypeClientIP& AClient, uint32_t AOrdreID) const
{
    const TypeEtapeAuthentification etape = AClient.EtapeAuthentification;
    switch (AOrdreID)
    {
    case CM_ORDRE_NUL:
    case CM_DEMANDER_HOST:
    case CM_ENVOYER_HOST:
    case CM_DECONNEXION:
        return true;
    // Each of these is answered at any step, by a refusal where the step does not allow it,
    // and never granted out of turn: an identification starts the connection over, an
    // authentication without its challenge and a login without an authentication are refused,
    // an order of a connection that has not authenticated gets the forced answer, a long
    // processing asked out of a login is told no.
    case CM_DEMANDER_IDENTIFICATION:
    case CM_DEMANDER_AUTHENTIFICATION:
    case CM_DEMANDER_LOGIN:
    case CM_ENVOYER_OrdreReseau:
    case CM_ENVOYER_TRAITEMENT_LONG:
    case CM_DEMANDER_IDENT_CONNEXION:
        return true;
    // What only a server sends, or a datagram carries.
    case CM_DEMANDER_PRESENCE:
    case CM_SIGNALER_PRESENCE:
    case CM_REPONDRE_LOGIN:
    case CM_REPONDRE_IDENTIFICATION:
    case CM_REPONDRE_AUTHENTIFICATION:
    case CM_SIGNALER_DEBUT_REQUETE:
    case CM_SIGNALER_FIN_REQUETE:
    case CM_SIGNALER_RECONNEXION:
    case CM_REPONDRE_TRAITEMENT_LONG:
    case CM_SIGNALER_TRAITEMENT_LONG:
    case CM_ENVOYER_IDENT_CONNEXION:
        return false;
    default:
        // Logins, orders, answers, children and whatever the owner adds: an authenticated
        // connection only.
        return etape == TypeEtapeAuthentification::EA_Authentifie;
    }
}

// --- handshake answers ---

void TCommunicationTcpServeur::RepondreIdentification(int32_t aIdentConnexion, uint8_t aGenreUtilisateur,
                                                      uint32_t aIdUtilisateur, uint32_t aIdEtendu,
                                                      TypeResultatReponseLogin aResultat, bool /*aEnvoyerLogin*/,
                                                      const TypeLoginChiffre& ALogin,
                                                      const TypeMotDePasseChiffre& AMotDePasse,
                                                      const TypeLoginChiffre& ALoginEtendu,
                                                      const TypeMotDePasseChiffre& AMotDePasseEtendu)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentConnexion) : nullptr;
    if (client == nullptr)
        return;
    TypeChallenge challenge;
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(challenge.data()),
                                          challenge.size() / sizeof(quint32));
    client->Challenge = challenge;
    const bool etaitAuthentifie = client->EtapeAuthentification == TypeEtapeAuthentification::EA_Authentifie;
    // Whatever came before belongs to the former identity.
    client->IdentificationDemandee = true;
    client->ChallengeReussi = false;
    client->Statut = TypeStatutConnection::NonAutorise;
    if (aResultat == TypeResultatReponseLogin::LoginOk)
    {
        client->EtapeAuthentification = TypeEtapeAuthentification::EA_Identifie;
        client->ChallengeEnAttente = true;
        client->Login = ALogin;
        client->MotDePasse = AMotDePasse;
        client->LoginEtendu = ALoginEtendu;
        client->MotDePasseEtendu = AMotDePasseEtendu;
    }
    else
    {
        client->EtapeAuthentification = TypeEtapeAuthentification::EA_Connecte;
        client->ChallengeEnAttente = false;
    }
    SuivreAuthentification(*client, etaitAuthentifie);
    TypeParametresReponseIdentification reponse;
    reponse.GenreUtilisateur = aGenreUtilisateur;
    reponse.IdUtilisateur = aIdUtilisateur;
    reponse.IdEtendu = aIdEtendu;
    reponse.ModeComparaisonLogin = ALogin.FModeComparaison;
    reponse.ModeComparaisonMotDePasse = AMotDePasse.FModeComparaison;
    reponse.ModeComparaisonLoginEtendu = ALoginEtendu.FModeComparaison;
    reponse.ModeComparaisonMotDePasseEtendu = AMotDePasseEtendu.FModeComparaison;
    reponse.Resultat = aResultat;
    const auto chiffreur =
        TChiffreurClientServeur::DeLoginsMotsDePasse(ALogin, AMotDePasse, ALoginEtendu, AMotDePasseEtendu);
    reponse.ChallengeCrypte = chiffreur->Chiffrer(challenge.data(), int(challenge.size()));
    const QByteArray octets = reponse.Ecrire();
    EnvoyerOrdreRecord(DuClientOuAuClient(aIdentConnexion), CM_REPONDRE_IDENTIFICATION, octets.constData(),
                       int(octets.size()));
}

void TCommunicationTcpServeur::RepondreIdentification(int32_t aIdentConnexion, bool /*aEnvoyerLogin*/,
                                                      const void* aParametre, uint32_t aTaille)
{
    if (!FTableClientConnecte || FTableClientConnecte->ParIdent(aIdentConnexion) == nullptr)
        return;
    EnvoyerOrdreRecord(DuClientOuAuClient(aIdentConnexion), CM_REPONDRE_IDENTIFICATION, aParametre, int(aTaille));
}

TypeVerificationAuthentification TCommunicationTcpServeur::VerifierAuthentification(int32_t aIdentConnexion,
                                                                                    const void* aBloc,
                                                                                    uint32_t aTaille,
                                                                                    TypeReponseChallenge& AReponse)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentConnexion) : nullptr;
    if (client == nullptr)
        return TypeVerificationAuthentification::VA_Ignoree;
    const bool enAttente =
        client->EtapeAuthentification == TypeEtapeAuthentification::EA_Identifie && client->ChallengeEnAttente;
    // One answer per challenge, right or wrong.
    client->ChallengeEnAttente = false;
    client->ChallengeReussi = false;
    constexpr int TailleClaire = 48;
    int tailleClaire = -1;
    try
    {
        tailleClaire = TChiffreurClientServeur::TailleApresDechiffrement(aBloc, int(aTaille));
    }
    catch (const EExceptionChiffrement&)
    {
        tailleClaire = -1;
    }
    if (tailleClaire != TailleClaire)
        return TypeVerificationAuthentification::VA_Ignoree;
    if (!enAttente)
    {
        TracerHorsEtape(Format(VclCommTcp_RS_AuthentificationHorsSequence_D(), {aIdentConnexion}));
        return TypeVerificationAuthentification::VA_HorsSequence;
    }
    uint8_t clair[TailleClaire];
    const auto chiffreur = TChiffreurClientServeur::DeLoginsMotsDePasse(client->Login, client->MotDePasse,
                                                                        client->LoginEtendu, client->MotDePasseEtendu);
    bool reussi = chiffreur->TryDechiffrer(aBloc, int(aTaille), clair, TailleClaire);
    if (reussi)
    {
        TypeReponseChallenge reponse;
        std::memcpy(reponse.data(), clair, reponse.size());
        reussi = VerifierChallenge(client->Challenge, client->Masque, reponse);
    }
    if (!reussi)
    {
        ++client->NbEchecsConnexionConsecutifs;
        ++client->NbEchecsConnexionTotal;
        return TypeVerificationAuthentification::VA_Echec;
    }
    TypeChallenge sien;
    std::memcpy(sien.data(), clair + 32, sien.size());
    DisperserChallenge(sien, client->Masque, AReponse);
    client->ChallengeReussi = true;
    return TypeVerificationAuthentification::VA_Succes;
}

void TCommunicationTcpServeur::RepondreAuthentification(int32_t aIdentConnexion, TypeResultatReponseLogin aResultat,
                                                        const TypeReponseChallenge& aReponseChallenge,
                                                        TypeChaineCourte60& aCleSession, bool aCleEnClair)
{
    TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentConnexion) : nullptr;
    if (client == nullptr)
        return;
    const bool accepte = aResultat == TypeResultatReponseLogin::LoginOk && client->ChallengeReussi;
    if (aResultat == TypeResultatReponseLogin::LoginOk && !accepte)
        aResultat = TypeResultatReponseLogin::MotDePasseIncorrect;
    client->ChallengeReussi = false;
    const QString cle = TirerCleSession();
    aCleSession = cle;
    // The clear key crosses only a link that is already ciphered: a child's intermediary.
    const TypeClientIP* racine = FTableClientConnecte->Racine(aIdentConnexion);
    const bool cleEnClair = aCleEnClair && racine != nullptr && racine != client && EstChiffre(*racine);
    TypeParametresReponseAuthentification reponse;
    reponse.Resultat = aResultat;
    reponse.GenreUtilisateur = client->GenreUtilisateur;
    reponse.IdentUtilisateur = client->IdentUtilisateur;
    reponse.IdentEtendu = client->IdentEtendu;
    reponse.ReponseChallenge = aReponseChallenge;
    reponse.CleSessionEnClair = cleEnClair ? cle : TirerCleSession();
    uint8_t cleOctets[TypeParametresReponseAuthentification::TailleChaineCourte60];
    EcrireChaineCourte60(aCleSession, cleOctets);
    const auto chiffreur = TChiffreurClientServeur::DeLoginsMotsDePasse(client->Login, client->MotDePasse,
                                                                        client->LoginEtendu, client->MotDePasseEtendu);
    reponse.CleSessionCryptee = chiffreur->Chiffrer(cleOctets, int(sizeof(cleOctets)));
    const QByteArray octets = reponse.Ecrire();
    EnvoyerOrdreRecord(DuClientOuAuClient(aIdentConnexion), CM_REPONDRE_AUTHENTIFICATION, octets.constData(),
                       int(octets.size()));
    // The answer left in the former format; what follows is ciphered with the new key.
    client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentConnexion) : nullptr;
    if (client == nullptr || !accepte)
        return;
    for (TypeFormatFluxDonnees& format : client->InfosFluxDonnees.Format)
    {
        format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        format.Cle = aCleSession;
    }
    client->EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
}

void TCommunicationTcpServeur::RepondreAuthentification(int32_t aIdentConnexion, const void* aParametre,
                                                        uint32_t aTaille, bool aCleEnClair)
{
    if (!FTableClientConnecte || FTableClientConnecte->ParIdent(aIdentConnexion) == nullptr)
        return;
    QByteArray octets(static_cast<const char*>(aParametre), qsizetype(aTaille));
    constexpr qsizetype fin = TypeParametresReponseAuthentification::PositionCleEnClair
                              + TypeParametresReponseAuthentification::TailleChaineCourte60;
    if (!aCleEnClair && octets.size() >= fin)
        EcrireChaineCourte60(TypeChaineCourte60(TirerCleSession()),
                             reinterpret_cast<uint8_t*>(octets.data())
                                 + TypeParametresReponseAuthentification::PositionCleEnClair);
    EnvoyerOrdreRecord(DuClientOuAuClient(aIdentConnexion), CM_REPONDRE_AUTHENTIFICATION, octets.constData(),
                       int(octets.size()));
}

void TCommunicationTcpServeur::RepondreLogin(int32_t aIdentConnexion, const TypeReponseLogin& aReponseLogin)
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(aIdentConnexion) : nullptr;
    if (client == nullptr)
        return;
    TypeReponseLogin reponse = aReponseLogin;
    // Nothing is granted to a connection that has not authenticated; a refusal keeps its reason.
    if (client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
    {
        reponse.Statut = TypeStatutConnection::NonAutorise;
        if (reponse.Resultat == TypeResultatReponseLogin::LoginOk)
            reponse.Resultat = TypeResultatReponseLogin::MotDePasseIncorrect;
    }
    const uint8_t octets[TypeReponseLogin::Taille] = {uint8_t(reponse.Statut), uint8_t(reponse.Resultat)};
    EnvoyerOrdreRecord(DuClientOuAuClient(aIdentConnexion), CM_REPONDRE_LOGIN, octets, int(sizeof(octets)));
}

} // namespace orv
