/*
 * Exchanges presence and host records over UDP, and on the server keeps a table of the peers heard
 * from. ReceptionDatagrammes drops this socket's own echoes and limited senders, asks
 * GetInfosDistant for a format, sets a small unpacking budget and passes the datagram to
 * TraiterDonneesRecues, which leads to the handlers registered in the constructors. The common
 * class sends broadcasts; the server adds replies to recorded peers, and a timer that drops silent
 * ones. Callbacks to the owner may change or empty the table, so records are looked up again after
 * them, by number or address, rather than kept by pointer.
 */
#include "network/VclCommUdp.h"

#include "foundation/I_InformationApplication.h"
#include "foundation/TraceSimple.h"
#include "network/BufferDynamique.h"
#include "network/ConstantesProtocole.h"
#include "network/HorlogeReseau.h"
#include "network/KXIPAddress.h"
#include "network/KXIPEndPoint.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/Type_CommIp.h"
#include "network/UtilitairesReseau.h"
#include "platform/net/CodesErreurSocket.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/text/Format.h"

#include <QCoreApplication>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

constexpr int NiveauActivationUdp = 1;
// These are Winsock numbers, whatever the platform: GererErreurSocket and EnvoyerTrame compare
// codes with them, so the socket has to report its errors in that numbering.
constexpr int CodeWSAAdresseUtilisee = 10048;
constexpr int CodeWSAReseauInaccessible = 10051;
constexpr int CodeWSAHoteInaccessible = 10065;
constexpr int CodeWSAAdresseNonDisponible = 10049;
// Datagrams taken per read event: the rest stay ready and wake the loop again, so a flood never
// keeps the loop from its timers.
constexpr int DatagrammesParEvenement = 64;
// What a datagram's frames may inflate to together: a few times its own bytes, and at least what
// a peer's largest message on this path carries (its host record, 402 bytes) however well it
// compresses; a datagram of forty bytes unpacking to 10,240 cost the loop thirty heartbeats'.
constexpr uint32_t DonneesMinDatagramme = 512;
// Takes over from the floor above 64 bytes, since 64 times 8 is 512: a datagram of 40 bytes may
// still unpack to 512, one of 100 bytes to 800.
constexpr uint32_t FacteurDecompressionDatagramme = 8;

// The object's address as a number, for the traces: it pairs the start and end lines of one
// instance when several are running.
uint64_t AdresseObjet(const void* AObjet)
{
    return uint64_t(reinterpret_cast<uintptr_t>(AObjet));
}

// The starting format in both directions, shared by the sending side, by sources not yet known and
// by new records: a peer's first datagram is read as zipped, before anything could be agreed with
// it.
TypeInfosFluxDonnees FluxZippes()
{
    TypeInfosFluxDonnees flux;
    flux.Format[SensEmission].Genre = TypeGenreFormatDonnees::GFD_Zippees;
    flux.Format[SensReception].Genre = TypeGenreFormatDonnees::GFD_Zippees;
    return flux;
}

} // namespace

// --- records ---

void TypeDemandePresence::Ecrire(uint8_t* AOctets) const
{
    // Fixed layout: the kind in byte 0, the name's length in byte 1, then the whole character
    // array, unused tail included. The caller provides Taille bytes, and Lire must keep the same
    // offsets.
    AOctets[0] = uint8_t(GenreApplication);
    AOctets[1] = NomApplication.FLongueur;
    std::memcpy(AOctets + 2, NomApplication.FCaracteres, sizeof(NomApplication.FCaracteres));
}

// Reads a full record without checking any size, so the caller must have made sure of Taille bytes
// first, as TraiterDemandePresence does. The length byte is taken as it came.
TypeDemandePresence TypeDemandePresence::Lire(const uint8_t* AOctets)
{
    TypeDemandePresence demande;
    demande.GenreApplication = TypeGenreProcess(AOctets[0]);
    demande.NomApplication.FLongueur = AOctets[1];
    std::memcpy(demande.NomApplication.FCaracteres, AOctets + 2, sizeof(demande.NomApplication.FCaracteres));
    return demande;
}

// The key is the raw bytes of an address rebuilt from its family, port and IP. Two programs on one
// machine therefore have two keys, since their ports differ.
TXiClientPresent::TypeCleAdresse TXiClientPresent::Cle(const sockaddr_in& AAdresse)
{
    // The padding is not the peer's: it is left at zero so one peer has one key.
    sockaddr_in normale{};
    normale.sin_family = AAdresse.sin_family;
    normale.sin_port = AAdresse.sin_port;
    normale.sin_addr = AAdresse.sin_addr;
    TypeCleAdresse cle;
    std::memcpy(cle.data(), &normale, cle.size());
    return cle;
}

// Enters the peer in three indexes that must stay in step: by number, by address and by last
// activity. Both the address and the number are tested before anything is inserted, so a refused
// duplicate leaves the table as it was.
bool TXiClientPresent::Ajouter(const TypeClientPresent& AClient)
{
    const TypeCleAdresse cle = Cle(AClient.Adresse);
    if (FParAdresse.count(cle) != 0 || FClients.count(AClient.IdentConnexion) != 0)
        return false;
    FClients.emplace(AClient.IdentConnexion, AClient);
    FParAdresse.emplace(cle, AClient.IdentConnexion);
    FParActivite.emplace(AClient.DerniereActivite, cle, AClient.IdentConnexion);
    return true;
}

// AClient must be the table's own record, not a copy, or its date would no longer match the
// activity index. Changing DerniereActivite elsewhere once the record is in the table would have
// the same effect.
void TXiClientPresent::NoterActivite(TypeClientPresent& AClient, TDateTime AMoment)
{
    const TypeCleAdresse cle = Cle(AClient.Adresse);
    // The old date is part of the entry's key, so the entry goes before the date changes;
    // afterwards it could not be found, and a stale one would stay behind for MoinsRecent to
    // return.
    FParActivite.erase({AClient.DerniereActivite, cle, AClient.IdentConnexion});
    AClient.DerniereActivite = AMoment;
    FParActivite.emplace(AMoment, cle, AClient.IdentConnexion);
}

// The index is sorted by date first, so its first entry is the peer silent the longest; equal
// dates fall back on the address key. An empty table gives 0.
int32_t TXiClientPresent::MoinsRecent() const
{
    return FParActivite.empty() ? 0 : std::get<2>(*FParActivite.begin());
}

// Goes from address to number, then from number to record. The pointer is into the table and must
// not be used once the entry is removed; an unknown address gives null.
TypeClientPresent* TXiClientPresent::ParAdresse(const sockaddr_in& AAdresse)
{
    const auto trouve = FParAdresse.find(Cle(AAdresse));
    return trouve == FParAdresse.end() ? nullptr : ParIdent(trouve->second);
}

TypeClientPresent* TXiClientPresent::ParIdent(int32_t AIdent)
{
    const auto trouve = FClients.find(AIdent);
    return trouve == FClients.end() ? nullptr : &trouve->second;
}

// An unknown number is ignored, so a removal asked for twice does no harm.
void TXiClientPresent::Supprimer(int32_t AIdent)
{
    const auto trouve = FClients.find(AIdent);
    if (trouve == FClients.end())
        return;
    // The key and the date come from the record itself, which is why it is the last of the three
    // to be erased.
    const TypeCleAdresse cle = Cle(trouve->second.Adresse);
    FParActivite.erase({trouve->second.DerniereActivite, cle, AIdent});
    FParAdresse.erase(cle);
    FClients.erase(trouve);
}

// A copy of the numbers, so that a caller can remove peers, or run callbacks that do, while it
// goes through them. A number in the list may thus be gone by its turn and has to be looked up
// again.
std::vector<int32_t> TXiClientPresent::IdentsParAdresse() const
{
    std::vector<int32_t> idents;
    idents.reserve(FParAdresse.size());
    for (const auto& [cle, ident] : FParAdresse)
        idents.push_back(ident);
    return idents;
}

// --- TCommunicationUdp ---

TCommunicationUdp::TCommunicationUdp(TClassBlackListageClientServeur* ABlackList)
    : TCommunicationIp(ABlackList), FInfosFluxDonnees(FluxZippes())
{
    // Only what both ends of a UDP exchange need is registered here; the presence orders are the
    // server's. The lambdas drop the order's number, which these handlers have no use for.
    FProtocole = TypeDefinitionProtocole::UDP;
    DefinirOrdreReseau(CM_ENVOYER_OrdreReseau, QStringLiteral("CM_ENVOYER_OrdreReseau"), TailleEnteteEnvoiOrdreReseau,
                       PlafondTailleOrdre,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterOrdreReseau(a, i, p, t);
                       });
    DefinirOrdreReseau(CM_REPONDRE_OrdreReseau, QStringLiteral("CM_REPONDRE_OrdreReseau"),
                       TailleEnteteReponseOrdreReseau, PlafondTailleOrdre,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterReponseOrdre(a, i, p, t);
                       });
}

TCommunicationUdp::~TCommunicationUdp()
{
    // Already false when the server's destructor has stopped the communication, so the work is not
    // done twice. The call is qualified because a derived class's part no longer exists here, and
    // an exception leaving a destructor would end the program.
    if (FActif) {
        try {
            TCommunicationUdp::DesactiverCommunication(TypeModeDeconnexionApplicatif::MDA_Aucun);
        } catch (...) {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("TCommunicationUdp.Destroy"));
        }
    }
    FSocket.reset();
}

// The port of the open socket, or 0 when there is none. FPortLocal cannot serve for this: it is
// text and may hold a service name.
uint16_t TCommunicationUdp::GetPortNum() const
{
    return FSocket && FSocket->Actif() ? FSocket->Port() : 0;
}

QString TCommunicationUdp::TexteAdresse(const sockaddr_in& AAdresse) const
{
    return InetNtoa(AAdresse.sin_addr.s_addr);
}

// Turns a decimal number or a UDP service name into a port, spaces around it ignored. " 5000 "
// gives 5000; "70000" is a number but above 65535, so it is looked up as a service name and throws
// if no service has it.
uint16_t TCommunicationUdp::PortNumerique(const QString& APort) const
{
    bool numerique = false;
    const uint32_t valeur = APort.trimmed().toUInt(&numerique, 10);
    if (numerique && valeur <= 0xFFFF)
        return uint16_t(valeur);
    if (const auto service = GetServiceParNom(APort.trimmed(), QStringLiteral("udp")))
        return *service;
    throw EConversionPortImpossible(APort);
}

// Central point for socket errors: a code of 0 means "ask the socket for its last one". It returns
// normally just for no error and for would-block; other codes leave as exceptions, so a caller's
// next lines run in those two cases alone.
void TCommunicationUdp::GererErreurSocket(int ACode, const QString& AAdresse)
{
    if (ACode == 0)
        ACode = FSocket ? FSocket->DerniereErreur() : 0;
    // Kept even when the code is harmless or about to be thrown: ActiverCommunication reads it to
    // know whether the opening went well.
    FLastError = ACode;
    switch (ACode) {
    case 0:
    case CodeWSAEWouldBlock: return;
    case CodeWSAAdresseUtilisee:
        throw EActivationImpossible(TypeDefinitionProtocole::UDP, int32_t(FSocket ? FSocket->Port() : 0));
    case CodeWSAServiceInconnu: throw EConversionPortImpossible(FPortLocal);
    default: throw EErreurReseau(ACode, AAdresse);
    }
}

void TCommunicationUdp::ErreurSocket(int ACode)
{
    GererErreurSocket(ACode, FAdresseDistant);
}

// Opens the socket, then runs the common activation, then allows broadcasts. Whatever fails, by
// exception or by a false result, the socket is closed and the trace's indentation restored before
// leaving.
bool TCommunicationUdp::ActiverCommunication()
{
    TracerReseau(Format(VclCommUdp_RS_ActiverDebut_XSS(), {AdresseObjet(this), FPortLocal, FAdresseLocal}),
                 NiveauActivationUdp);
    IndenterTrace();
    bool resultat = false;
    try {
        const uint16_t port = PortNumerique(FPortLocal);
        // A closed socket left by an earlier run is used again. With none, or one still open, a
        // new one is made, by FabriqueSocket when it is set.
        if (!FSocket || FSocket->Actif())
            FSocket = FabriqueSocket ? FabriqueSocket() : std::make_unique<TSocketUdp>();
        TypeEvenementsSocketUdp evenements;
        evenements.SurDonneesDisponibles = [this] { ReceptionDatagrammes(); };
        evenements.SurErreur = [this](int c) { ErreurSocket(c); };
        // The events are in place before the opening, so a datagram that comes as soon as the port
        // is bound has somewhere to go.
        FSocket->DefinirEvenements(std::move(evenements));
        // Cleared so that the test after the opening sees this attempt's errors and not one left
        // by an earlier run.
        FLastError = 0;
        try {
            FSocket->Ouvrir(InetAddr(FAdresseLocal.toLatin1()), port);
        } catch (const ESocketError& e) {
            // The port asked for, since the socket has none.
            if (e.Code() == CodeWSAAdresseUtilisee) {
                FLastError = e.Code();
                throw EActivationImpossible(TypeDefinitionProtocole::UDP, port);
            }
            // Throws the module's own exception for the code; the bare rethrow below is reached
            // only when the code is one GererErreurSocket lets pass.
            GererErreurSocket(e.Code(), FAdresseLocal);
            throw;
        }
        // The common activation is not even tried when the opening left an error behind.
        resultat = FLastError == 0 && TCommunicationIp::ActiverCommunication();
        if (resultat)
            FSocket->AutoriserDiffusion();
    } catch (const ESocketError& e) {
        if (FSocket)
            FSocket->Fermer();
        // The common activation may already have run when the exception came, so the flag is put
        // back by hand.
        FActif = false;
        DesindenterTrace();
        TracerReseau(Format(VclCommUdp_RS_ActiverFin_X(), {AdresseObjet(this)}), NiveauActivationUdp);
        GererErreurSocket(e.Code(), FAdresseLocal);
        throw;
    } catch (...) {
        if (FSocket)
            FSocket->Fermer();
        FActif = false;
        DesindenterTrace();
        TracerReseau(Format(VclCommUdp_RS_ActiverFin_X(), {AdresseObjet(this)}), NiveauActivationUdp);
        throw;
    }
    // The socket may be open although the common activation refused: it must not go on receiving
    // for an inactive object.
    if (!resultat && FSocket)
        FSocket->Fermer();
    DesindenterTrace();
    TracerReseau(Format(VclCommUdp_RS_ActiverFin_X(), {AdresseObjet(this)}), NiveauActivationUdp);
    return resultat;
}

// A failure in the common part is traced and gives false, but never keeps the socket open: closing
// and clearing FActif come after the catch. The common part runs first, while datagrams can still
// be sent.
bool TCommunicationUdp::DesactiverCommunication(TypeModeDeconnexionApplicatif AMode)
{
    TracerReseau(Format(VclCommUdp_RS_DesactiverDebut_X(), {AdresseObjet(this)}), NiveauActivationUdp);
    IndenterTrace();
    bool resultat = false;
    try {
        resultat = TCommunicationIp::DesactiverCommunication(AMode);
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"),
                                             QStringLiteral("TCommunicationUdp.DesactiverCommunication"));
    }
    // Closed, not freed: this may run inside the socket's own read event.
    if (FSocket)
        FSocket->Fermer();
    FActif = false;
    DesindenterTrace();
    TracerReseau(Format(VclCommUdp_RS_DesactiverFin_X(), {AdresseObjet(this)}), NiveauActivationUdp);
    return resultat;
}

void TCommunicationUdp::DemanderServeursPresents(TObject* /*ASender*/)
{
    TypeDemandePresence demande;
    demande.GenreApplication = FGenreApplication;
    demande.NomApplication = FNomApplication;
    uint8_t octets[TypeDemandePresence::Taille];
    demande.Ecrire(octets);
    EnvoyerOrdreRecord(EnMultiDiffusion(), CM_DEMANDER_PRESENCE, octets, int(sizeof(octets)));
}

bool TCommunicationUdp::EstEchoLocal(const sockaddr_in& AEmetteur) const
{
    if (!FSocket || ntohs(AEmetteur.sin_port) != FSocket->Port())
        return false;
    // Bound to one address, the socket can only have sent from that one.
    if (FSocket->Adresse() != htonl(INADDR_ANY))
        return AEmetteur.sin_addr.s_addr == FSocket->Adresse();
    if (AEmetteur.sin_addr.s_addr == htonl(INADDR_LOOPBACK))
        return true;
    // Looked up now rather than at activation: an interface may have come up since.
    for (const int32_t adresse : GetAdressesIpLocalesNumeriques())
        if (uint32_t(adresse) == AEmetteur.sin_addr.s_addr)
            return true;
    return false;
}

// Refuses every source, and ReceptionDatagrammes then skips the datagram: as it stands this class
// reads and drops, until a derived class gives a format as the server does.
bool TCommunicationUdp::GetInfosDistant(const sockaddr_in& /*AAdresse*/, int /*ASens*/,
                                        TypeAccesFormatReception& /*AFormat*/)
{
    return false;
}

void TCommunicationUdp::ReceptionDatagrammes()
{
    FDatagramme.resize(TailleMaxDatagramme);
    // The state is tested again at each turn because a handler may have stopped the communication
    // during the one before. Skipped datagrams count among the 64 as well, so a flood of echoes
    // ends the loop too.
    for (int i = 0; i < DatagrammesParEvenement && FActif && FSocket && FSocket->Actif(); ++i) {
        sockaddr_in emetteur{};
        int taille = -1;
        try {
            taille = FSocket->RecevoirDe(FDatagramme.data(), TailleMaxDatagramme, emetteur);
        } catch (const ESocketError& e) {
            // Most codes leave here as an exception; the return is for those let pass, with
            // nothing more to read.
            GererErreurSocket(e.Code(), TexteAdresse(emetteur));
            return;
        }
        // A negative size means that nothing is waiting. Zero is a real, empty datagram, which is
        // skipped further down without ending the loop.
        if (taille < 0)
            return;
        // Tested before the limiter, so that this server's own broadcasts are never held against
        // its own address.
        if (EstEchoLocal(emetteur))
            continue;
        // A saturated sender is not read at all; the others are, and only their well-formed
        // presence requests count against the limiter.
        if (!AutoriserReception(emetteur) || taille == 0)
            continue;
        TypeAccesFormatReception format;
        if (!GetInfosDistant(emetteur, SensReception, format))
            continue;
        // A buffer of its own: a handler that runs the loop again may read the next datagram
        // before this one is done.
        const Ref<TBufferDynamique> buffer = NouveauBuffer();
        buffer->Put(FDatagramme.data(), uint32_t(taille));
        // The budget for all the frames of this datagram together, set anew each time: the larger
        // of the floor and eight times its size, capped by the general limit before
        // authentication. TailleMaxDonnees and AvantTraitementOrdre draw on it.
        FDonneesRestantDatagramme = std::min<uint32_t>(
            TailleMaxDonneesAvantAuthentification,
            std::max<uint32_t>(DonneesMinDatagramme, uint32_t(taille) * FacteurDecompressionDatagramme));
        FDatagrammeAbandonne = false;
        TraiterDonneesRecues(*buffer, emetteur, format, QString());
        // What is left is a frame cut short, or frames a handler held back: senders never split
        // a frame, and keeping the rest for a later datagram of the same (forgeable) source
        // would let anyone park memory here.
        buffer->Clear();
    }
}

// False means the datagram did not go: no open socket, or a system that would have blocked. It is
// not kept for another try, and other errors are thrown.
bool TCommunicationUdp::EnvoyerDatagramme(const QByteArray& ATrame, const sockaddr_in& ADestinataire)
{
    if (!FSocket || !FSocket->Actif())
        return false;
    const int code = FSocket->EnvoyerA(ATrame.constData(), int(ATrame.size()), ADestinataire);
    if (code == 0)
        return true;
    GererErreurSocket(code, TexteAdresse(ADestinataire));
    return false;
}

// Sends broadcasts and nothing else: the common class has no table in which to find a peer's
// address. Other kinds are dropped without a word, and the server's own version handles them
// before coming here.
void TCommunicationUdp::EnvoyerTrame(const TypeInfosEchange& AInfosEchange, const QByteArray& AEnveloppe)
{
    if (AInfosEchange.Genre != TypeGenreEchange::GE_Diffusion)
        return;
    QByteArray trame;
    if (!PreparerTrameDestinataire(AEnveloppe, FInfosFluxDonnees.Format[SensEmission], trame))
        return;
    if (!FSocket || !FSocket->Actif())
        return;
    // The port is a number or a UDP service name.
    const TObjetPossede<TIPAddress> adresse = TIPAddress::Parse(FAdresseDiffusion);
    if (!adresse)
        throw EErreurReseau(CodeWSAAdresseNonDisponible, FAdresseDiffusion);
    const TObjetPossede<TIPEndPoint> point(Creer<TIPEndPoint>(*adresse, int32_t(PortNumerique(FPortDistant))));
    const sockaddr_in destinataire = point->GetSockAddr();
    const int code = FSocket->EnvoyerA(trame.constData(), int(trame.size()), destinataire);
    // These two codes are noted and traced instead of thrown, unlike the rest: thrown from the
    // presence request, they would make the server's activation fail on a machine that merely has
    // no network yet.
    if (code == CodeWSAReseauInaccessible || code == CodeWSAHoteInaccessible) {
        // A machine without a route (a container, a cable out): discovery waits for the
        // network; the rest of the program goes on.
        FLastError = code;
        TracerReseau(Format(VclCommUdp_RS_PasDeReseau_SDS(),
                            {FAdresseDiffusion, int(ntohs(destinataire.sin_port)), TexteErreurSocket(code)}),
                     NiveauActivationUdp);
        return;
    }
    if (code != 0)
        GererErreurSocket(code, FAdresseDiffusion);
}

void TCommunicationUdp::SignalerMauvaisFormat(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                              const QString& ARaison)
{
    // Raised before the callback, so that it holds whatever the owner does or throws there.
    FDatagrammeAbandonne = true;
    if (SurMauvaisFormatEchangeDonnees)
        SurMauvaisFormatEchangeDonnees(AAdresse, AIdentMachine, ARaison);
}

// Charges a fixed cost for each frame, whatever its data, so that a datagram packed with empty
// frames uses up its budget too. The frame that brings the budget to zero is not yet marked as the
// last; the next one is.
void TCommunicationUdp::AvantTraitementOrdre(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                             uint32_t AOrdreID)
{
    TCommunicationIp::AvantTraitementOrdre(AAdresse, AInfosEchange, AOrdreID);
    // A frame that finds nothing left is the datagram's last.
    if (FDonneesRestantDatagramme == 0)
        FDatagrammeAbandonne = true;
    // The cost is cut to what remains: the count is unsigned, and going below zero would turn it
    // into a huge budget.
    FDonneesRestantDatagramme -= std::min(FDonneesRestantDatagramme, OctetsParTrameAvantAuthentification);
}

// Gives the most a frame may unpack to, and charges the size it announces. With 512 left, a frame
// of 402 gets 512 and leaves 110; one of 200 after it gets 0 and marks the datagram as given up.
// Each call charges, const or not, so asking twice for one frame would count it twice.
uint32_t TCommunicationUdp::TailleMaxDonnees(const TypeMessageRecu& AEntete) const
{
    // A datagram's few bytes would otherwise unpack to an order's whole row, frame after frame,
    // from a source nothing proves.
    if (AEntete.TailleDonnees > FDonneesRestantDatagramme) {
        FDatagrammeAbandonne = true;
        return 0;
    }
    FDonneesRestantDatagramme -= uint32_t(AEntete.TailleDonnees);
    // The charge just made is added back: the limit is what was left before this frame, which its
    // announced size is known to fit.
    return FDonneesRestantDatagramme + uint32_t(AEntete.TailleDonnees);
}

bool TCommunicationUdp::TraiterOrdreReseau(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& /*AInfosEchange*/,
                                           const void* /*AParametre*/, uint32_t /*ATaille*/)
{
    // Nothing on UDP proves who sent it, and an answer would go to whatever address the
    // datagram claims: orders are taken over TCP only.
    return true;
}

// An answer that cannot be read is dropped without telling the owner. Nothing here ties an answer
// to a request: matching them is left to the callback, through the order's name and the exchange's
// details.
bool TCommunicationUdp::TraiterReponseOrdre(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                            const void* AParametre, uint32_t ATaille)
{
    TypeReponseOrdreReseau reponse;
    if (!LireReponseOrdreReseau(AAdresse, QString(), AParametre, ATaille, reponse))
        return true;
    if (OnReceptionReponseOrdre)
        OnReceptionReponseOrdre(AInfosEchange, reponse.NomOrdre, reponse.Reponse, reponse.TailleReponse);
    return true;
}

// --- TCommunicationUdpServeur ---

TCommunicationUdpServeur::TCommunicationUdpServeur(TClassBlackListageClientServeur* ABlackList,
                                                   TClassLimitationDemandeDePresence* ALimitation)
    : TCommunicationUdp(ABlackList), FTableClientPresent(Creer<TXiClientPresent>()),
      FLimitationDemandeDePresence(ALimitation)
{
    // This kind goes out in the presence requests, as DemanderServeursPresents copies it into the
    // record.
    FGenreApplication = TypeGenreProcess::GP_Serveur;
    // The same size twice: a presence request has one exact length, which its handler checks again
    // before reading. The signal below carries no data at all, hence its two zeros.
    DefinirOrdreReseau(CM_DEMANDER_PRESENCE, QStringLiteral("CM_DEMANDER_PRESENCE"), TypeDemandePresence::Taille,
                       TypeDemandePresence::Taille,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterDemandePresence(a, i, p, t);
                       });
    DefinirOrdreReseau(CM_SIGNALER_PRESENCE, QStringLiteral("CM_SIGNALER_PRESENCE"), 0, 0,
                       [this](const sockaddr_in& a, const TypeInfosEchange& i, uint32_t, const void* p, uint32_t t) {
                           return TraiterSignalerPresence(a, i, p, t);
                       });
}

TCommunicationUdpServeur::~TCommunicationUdpServeur()
{
    // The timer goes first, so that no sweep can run on an object being taken apart. When the
    // server is still active, the stop below empties the table and tells the owner one last time.
    FTimerVerification.reset();
    if (FActif) {
        try {
            TCommunicationUdpServeur::DesactiverCommunication(TypeModeDeconnexionApplicatif::MDA_Aucun);
        } catch (...) {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"),
                                                 QStringLiteral("TCommunicationUdpServeur.Destroy"));
        }
    }
    // Nobody is told any more: the owner is going.
    SurChangementClientsPresents = nullptr;
    ViderTable(false);
}

void TCommunicationUdpServeur::SignalerChangement()
{
    if (SurChangementClientsPresents)
        SurChangementClientsPresents(this);
}

void TCommunicationUdpServeur::SignalerPresence(const TypeInfosEchange& AInfosEchange)
{
    EnvoyerOrdre(AInfosEchange, CM_SIGNALER_PRESENCE);
}

// Starts from an empty table, opens the socket, then asks which other servers are there if the
// owner wants to know, and starts the sweep. An exception at any of these steps closes the socket
// and stops the timer before going on to the caller.
bool TCommunicationUdpServeur::ActiverCommunication()
{
    TracerReseau(Format(VclCommUdp_RS_ServeurActiverDebut_XSS(), {AdresseObjet(this), FPortLocal, FAdresseLocal}),
                 NiveauActivationUdp);
    IndenterTrace();
    bool resultat = false;
    try {
        // Until this server's own request goes out, presence signals are ignored; a request from
        // an earlier activation does not count.
        FDemandePresenceEnvoyee = false;
        // One change event for the emptying and the new table.
        ViderTable(false);
        FTableClientPresent.reset(Creer<TXiClientPresent>());
        SignalerChangement();
        resultat = TCommunicationUdp::ActiverCommunication();
        if (resultat && SurDetectionServeurPresent) {
            // The other servers answer on the port this one listens on.
            FPortDistant = QString::number(GetPortNum());
            // The flag and the time are set before the request is sent: TraiterSignalerPresence
            // needs both to accept the answers.
            FDemandePresenceEnvoyee = true;
            FHeureDemandePresence = MaintenantReseau();
            DemanderServeursPresents(this);
        }
        // A QTimer needs the application's event loop. Without an application object the server
        // still runs, but silent peers then leave only by a disconnection, a full table or the
        // stop.
        if (resultat && QCoreApplication::instance() != nullptr) {
            FTimerVerification = std::make_unique<QTimer>();
            FTimerVerification->setInterval(1000);
            QObject::connect(FTimerVerification.get(), &QTimer::timeout, [this] { VerifierClientsPresents(); });
            FTimerVerification->start();
        }
    } catch (...) {
        if (FSocket)
            FSocket->Fermer();
        FActif = false;
        FTimerVerification.reset();
        DesindenterTrace();
        TracerReseau(Format(VclCommUdp_RS_ServeurActiverFin_X(), {AdresseObjet(this)}), NiveauActivationUdp);
        throw;
    }
    DesindenterTrace();
    TracerReseau(Format(VclCommUdp_RS_ServeurActiverFin_X(), {AdresseObjet(this)}), NiveauActivationUdp);
    return resultat;
}

// The common part runs while the table is still full, so that peers can still be found by number
// during it. The table is emptied afterwards, with a single change event for all.
bool TCommunicationUdpServeur::DesactiverCommunication(TypeModeDeconnexionApplicatif AMode)
{
    TracerReseau(Format(VclCommUdp_RS_ServeurDesactiverDebut_X(), {AdresseObjet(this)}), NiveauActivationUdp);
    IndenterTrace();
    const bool resultat = TCommunicationUdp::DesactiverCommunication(AMode);
    FTimerVerification.reset();
    FDemandePresenceEnvoyee = false;
    ViderTable(true);
    DesindenterTrace();
    TracerReseau(Format(VclCommUdp_RS_ServeurDesactiverFin_X(), {AdresseObjet(this)}), NiveauActivationUdp);
    return resultat;
}

// Goes through SupprimerClientPresent for each peer, so that each removal is announced by number,
// but raises at most one change event, and none when the table was already empty.
void TCommunicationUdpServeur::ViderTable(bool ASignaler)
{
    if (!FTableClientPresent)
        return;
    const std::vector<int32_t> idents = FTableClientPresent->IdentsParAdresse();
    for (const int32_t ident : idents)
        SupprimerClientPresent(ident, false);
    if (ASignaler && !idents.empty())
        SignalerChangement();
}

void TCommunicationUdpServeur::SupprimerClientPresent(int32_t AIdent, bool ASignaler)
{
    if (!FTableClientPresent || FTableClientPresent->ParIdent(AIdent) == nullptr)
        return;
    // Announced before the record goes, so that whoever is told can still look it up. The table is
    // tested again afterwards because that call may have led to its removal.
    SignalerSuppressionInfosDistant(AIdent, 0);
    if (FTableClientPresent)
        FTableClientPresent->Supprimer(AIdent);
    if (ASignaler)
        SignalerChangement();
}

// Runs every second, so a peer goes at the latest about a second after its delay has run out. Each
// removal raises an event whose handler may touch the table, hence the copied numbers and the new
// lookup at each turn.
void TCommunicationUdpServeur::VerifierClientsPresents()
{
    if (!FTableClientPresent)
        return;
    const TDateTime maintenant = MaintenantReseau();
    for (const int32_t ident : FTableClientPresent->IdentsParAdresse()) {
        const TypeClientPresent* client = FTableClientPresent ? FTableClientPresent->ParIdent(ident) : nullptr;
        if (client != nullptr && EcartMillisecondes(client->DerniereActivite, maintenant) >= DelaiInactiviteMs)
            SupprimerClientPresent(ident, true);
    }
}

// The limit goes by IP address without the port, so changing ports does not help a sender past it.
// Without a limiter everyone is read.
bool TCommunicationUdpServeur::AutoriserReception(const sockaddr_in& AEmetteur)
{
    return FLimitationDemandeDePresence == nullptr ||
           !FLimitationDemandeDePresence->EstEnLimitation(AEmetteur.sin_addr.s_addr);
}

// Accepts any source as long as there is a table; what a stranger may do is decided by the
// handlers, which look for its record. For a known peer any datagram counts as activity, even one
// whose content is refused later.
bool TCommunicationUdpServeur::GetInfosDistant(const sockaddr_in& AAdresse, int ASens,
                                               TypeAccesFormatReception& AFormat)
{
    if (!FTableClientPresent)
        return false;
    TypeClientPresent* client = FTableClientPresent->ParAdresse(AAdresse);
    if (client == nullptr) {
        // A source nobody heard from is read with a format of its own for this datagram, and
        // makes no record: only a well-formed presence request (or, shortly after this
        // server's own, a presence signal) does. A datagram of anything else gets no answer,
        // so a forged source can neither fill the table nor be sent a host request.
        FFormatInconnu = FluxZippes();
        AFormat = [this, ASens]() -> TypeFormatFluxDonnees* { return &FFormatInconnu.Format[ASens]; };
        return true;
    }
    FTableClientPresent->NoterActivite(*client, MaintenantReseau());
    const int32_t ident = client->IdentConnexion;
    // Holds the peer's number and not a pointer: a frame of this datagram may remove the record,
    // by a disconnection for one, and the format asked for next is then null instead of a dangling
    // address.
    AFormat = [this, ident, ASens]() -> TypeFormatFluxDonnees* {
        TypeClientPresent* c = FTableClientPresent ? FTableClientPresent->ParIdent(ident) : nullptr;
        return c != nullptr ? &c->InfosFluxDonnees.Format[ASens] : nullptr;
    };
    return true;
}

// Makes room, asks for leave, records the peer, then tells the owner and requests the peer's host
// record. Null means no record; the caller must use the returned pointer and none it held before,
// as another peer may have been removed.
TypeClientPresent* TCommunicationUdpServeur::AjouterClientPresent(const sockaddr_in& AAdresse)
{
    if (!FTableClientPresent)
        return nullptr;
    if (FTableClientPresent->Count() >= NombreMaxClientsPresents) {
        // Full: the peer heard from least recently makes room, rather than the newcomer being
        // refused until somebody falls silent.
        const int32_t plusAncien = FTableClientPresent->MoinsRecent();
        TracerReseau(
            Format(VclCommUdp_RS_ClientsPresentsComplets_DS(), {NombreMaxClientsPresents, TexteAdresse(AAdresse)}),
            NiveauActivationUdp);
        // No event for the one removed: the newcomer's, a few lines below, covers both changes.
        SupprimerClientPresent(plusAncien, false);
    }
    // The table is tested on both sides of the request for leave, since the removal above and the
    // request itself may each run code that drops it.
    if (!FTableClientPresent || !DemanderCreationInfosDistant(AAdresse) || !FTableClientPresent)
        return nullptr;
    TypeClientPresent nouveau;
    nouveau.Adresse = AAdresse;
    nouveau.IdentConnexion = FIdentConnexion;
    nouveau.IdentConnexionParent = FIdentConnexion;
    nouveau.HeureConnexion = MaintenantReseau();
    nouveau.DerniereActivite = nouveau.HeureConnexion;
    nouveau.InfosFluxDonnees = FluxZippes();
    if (!FTableClientPresent->Ajouter(nouveau))
        return nullptr;
    // The number is used up only once the record is in, and before any callback runs: a peer added
    // from within one gets the next number, not the same.
    const int32_t ident = FIdentConnexion++;
    SignalerChangement();
    DemanderHost(AuDestinataire(ident));
    // Looked up again because the event or the sending may have removed the peer that was just
    // added.
    return FTableClientPresent ? FTableClientPresent->ParIdent(ident) : nullptr;
}

// Size first, then the limiter, then the application's name: a malformed request is not counted,
// while a well-formed one from another application is. A known peer gets the signal again without
// a second record; a new one is first recorded, and so is sent a host request before the signal.
bool TCommunicationUdpServeur::TraiterDemandePresence(const sockaddr_in& AAdresse,
                                                      const TypeInfosEchange& /*AInfosEchange*/, const void* AParametre,
                                                      uint32_t ATaille)
{
    if (ATaille != TypeDemandePresence::Taille || !FTableClientPresent)
        return true;
    const TypeDemandePresence demande = TypeDemandePresence::Lire(static_cast<const uint8_t*>(AParametre));
    if (FLimitationDemandeDePresence != nullptr &&
        !FLimitationDemandeDePresence->AutoriserSignalerPresence(AAdresse.sin_addr.s_addr))
        return true;
    if (!EstApplicationCompatible(demande.NomApplication.TexteBorne()))
        return true;
    const TypeClientPresent* client = FTableClientPresent->ParAdresse(AAdresse);
    if (client == nullptr)
        client = AjouterClientPresent(AAdresse);
    if (client != nullptr)
        SignalerPresence(AuDestinataire(client->IdentConnexion));
    return true;
}

bool TCommunicationUdpServeur::TraiterSignalerPresence(const sockaddr_in& AAdresse,
                                                       const TypeInfosEchange& /*AInfosEchange*/,
                                                       const void* /*AParametre*/, uint32_t ATaille)
{
    if (ATaille != 0 || !FTableClientPresent || !SurDetectionServeurPresent)
        return false;
    // A signal nobody asked for, or one that comes late, could be anyone's: only the answers
    // to this server's own request at activation may make it stand down.
    if (!FDemandePresenceEnvoyee ||
        EcartMillisecondes(FHeureDemandePresence, MaintenantReseau()) > DelaiFenetrePresenceMs)
        return false;
    TypeClientPresent* client = FTableClientPresent->ParAdresse(AAdresse);
    if (client == nullptr)
        client = AjouterClientPresent(AAdresse);
    if (client == nullptr)
        return false;
    // A server names its TCP port in its record, which comes after this signal as the answer to
    // this server's own host request: whichever comes last tells the owner.
    client->SignalEnAttente = true;
    // The port is already known when the host record came first, or from an earlier signal;
    // otherwise TraiterEnvoyerHost makes this call when the record arrives.
    if (client->PortTcp != 0)
        SignalerServeurPresent(AAdresse);
    return false;
}

// Called from both sides, the signal and the host record, and does nothing until both have come.
void TCommunicationUdpServeur::SignalerServeurPresent(const sockaddr_in& AAdresse)
{
    TypeClientPresent* client = FTableClientPresent ? FTableClientPresent->ParAdresse(AAdresse) : nullptr;
    if (client == nullptr || !client->SignalEnAttente || client->PortTcp == 0 || !SurDetectionServeurPresent)
        return;
    // Cleared before the callback, so that one signal is told once, even if the callback leads
    // back here. The owner gets a copy because it may stop the server in response, which empties
    // the table.
    client->SignalEnAttente = false;
    const TypeClientPresent copie = *client;
    SurDetectionServeurPresent(AAdresse, copie);
}

// Answers recorded peers alone, at the address in their record: a stranger has to make a presence
// request first.
bool TCommunicationUdpServeur::TraiterDemanderHost(const sockaddr_in& AAdresse,
                                                   const TypeInfosEchange& /*AInfosEchange*/,
                                                   const void* /*AParametre*/, uint32_t /*ATaille*/)
{
    if (!FTableClientPresent)
        return true;
    if (const TypeClientPresent* client = FTableClientPresent->ParAdresse(AAdresse))
        EnvoyerHostServeur(AuDestinataire(client->IdentConnexion));
    return true;
}

bool TCommunicationUdpServeur::TraiterEnvoyerHost(const sockaddr_in& AAdresse,
                                                  const TypeInfosEchange& /*AInfosEchange*/, const void* AParametre,
                                                  uint32_t ATaille)
{
    if (!FTableClientPresent || FTableClientPresent->ParAdresse(AAdresse) == nullptr)
        return true;
    // The length alone tells a server's record from a client's. The peer is known to be in the
    // table from the test above, and nothing in between can remove it.
    if (ATaille == uint32_t(TypeEnvoiHostServeur::Taille)) {
        // Another server answering this one's host request: only its TCP port is kept, for the
        // owner's check of a presence signal.
        const TypeEnvoiHostServeur serveur = TypeEnvoiHostServeur::Lire(static_cast<const uint8_t*>(AParametre));
        TypeClientPresent* client = FTableClientPresent->ParAdresse(AAdresse);
        client->PortTcp = serveur.PortTCP;
        client->Host = serveur.Host.TexteBorne();
        SignalerServeurPresent(AAdresse);
        return true;
    }
    TypeEnvoiHostClient host;
    if (!LireHostClient(AParametre, ATaille, host))
        return true;
    const QString nom = host.Version.NomApplication.TexteBorne();
    // An empty name is let through; a name that is given must be this application's, and is
    // refused when there is nothing to compare it with.
    if (!nom.isEmpty()) {
        const Ref<IInformationApplication> information = GetInformationApplication();
        if (!information || nom != information->GetVersion().NomApplication)
            return true;
    }
    TypeClientPresent* client = FTableClientPresent->ParAdresse(AAdresse);
    client->GenreClient = host.GenreProcess;
    client->GenreProduit = host.GenreProduit;
    client->Host = host.Host.TexteBorne();
    client->Version = host.Version;
    // The peer's own number in its header names nothing here: the record's number does.
    SignalerReceptionHostClient(client->IdentConnexion, host);
    SignalerChangement();
    return true;
}

// The sender is known by its address, not by a number it gives, so a peer can announce its own
// departure but not another's. A stranger's is ignored.
bool TCommunicationUdpServeur::TraiterDeconnexion(const sockaddr_in& AAdresse,
                                                  const TypeInfosEchange& /*AInfosEchange*/, const void* /*AParametre*/,
                                                  uint32_t /*ATaille*/)
{
    if (FTableClientPresent)
        if (const TypeClientPresent* client = FTableClientPresent->ParAdresse(AAdresse))
            SupprimerClientPresent(client->IdentConnexion, true);
    return false;
}

void TCommunicationUdpServeur::EnvoyerTrame(const TypeInfosEchange& AInfosEchange, const QByteArray& AEnveloppe)
{
    switch (AInfosEchange.Genre) {
    case TypeGenreEchange::GE_Diffusion: TCommunicationUdp::EnvoyerTrame(AInfosEchange, AEnveloppe); return;
    case TypeGenreEchange::GE_Unique: {
        // A number no longer in the table is normal, as the peer may have left since: nothing is
        // sent and no error raised. A failed sending, on the other hand, goes up to the caller
        // here, unlike in the loop for all peers.
        const TypeClientPresent* client =
            FTableClientPresent ? FTableClientPresent->ParIdent(AInfosEchange.IdentConnexion) : nullptr;
        if (client == nullptr)
            return;
        const sockaddr_in adresse = client->Adresse;
        QByteArray trame;
        if (PreparerTrameDestinataire(AEnveloppe, FInfosFluxDonnees.Format[SensEmission], trame))
            EnvoyerDatagramme(trame, adresse);
        return;
    }
    case TypeGenreEchange::GE_TousConnectes: {
        if (!FTableClientPresent)
            return;
        // Walks a copy of the numbers and looks each one up again, so a peer removed along the way
        // is skipped. The frame is prepared anew for each receiver from the same envelope.
        for (const int32_t ident : FTableClientPresent->IdentsParAdresse()) {
            const TypeClientPresent* client = FTableClientPresent ? FTableClientPresent->ParIdent(ident) : nullptr;
            if (client == nullptr)
                continue;
            const sockaddr_in adresse = client->Adresse;
            QByteArray trame;
            if (!PreparerTrameDestinataire(AEnveloppe, FInfosFluxDonnees.Format[SensEmission], trame))
                continue;
            // One receiver's failure is that receiver's: the others still get the datagram.
            try {
                EnvoyerDatagramme(trame, adresse);
            } catch (const std::exception&) {
                TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("EnvoyerTrame"));
            }
        }
        return;
    }
    default: return;
    }
}

} // namespace orv
