#pragma once
// The frame layers every communication object shares: an order is sent as a 15-byte message
// header and its data, joined, zlib-compressed into an envelope, then converted for each
// receiver (ciphered or not); received bytes are read frame by frame out of the connection's
// buffer, deciphered, inflated and dispatched to the handler of their order code.
//
// Envelope:  u8 1 | u8 format | i32 n | n bytes   (format 0/1: zlib stream; 2: ciphered block
//            whose clear data is a whole format-1 envelope)
// Message:   u8 version | u8 0 | u32 OrdreID | TypeInfosEchange (5) | i32 d | d bytes
//
// What a peer sends is checked before it costs memory: the size field against a cap that
// depends on whether the connection is ciphered yet, the inflated size against the order's
// row, so no frame claims more than its order may carry.

#include "network/BufferDynamique.h"
#include "network/ConstantesProtocole.h"
#include "network/OrdresReseau.h"
#include "network/ReserveBlocsTrames.h"
#include "network/TravauxHorsBoucle.h"
#include "platform/com/Guid.h"
#include "platform/compression/Zlib.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"
#include "platform/stream/Stream.h"

#include <QByteArray>
#include <QString>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orv {

class TChiffreurClientServeur;
class TChargeDecodages;

ORV_RESOURCESTRING(TramesReseau_RS_VersionNonSupportee_D, u"Version %d non supportée")
ORV_RESOURCESTRING(TramesReseau_RS_FormatInconnu_D, u"Format %d inconnu")
ORV_RESOURCESTRING(TramesReseau_RS_ExceptionDecodage_S, u"Exception (%s) pendant le décodége de l'ordre")
ORV_RESOURCESTRING(TramesReseau_RS_TailleErronee, u"Taille erronée !")
ORV_RESOURCESTRING(TramesReseau_RS_HeartBitAvecParametres_D, u"Heart bit avec paramètres (taille paramètres = %d)")
ORV_RESOURCESTRING(TramesReseau_RS_OrdreNonTrouve_X, u"Ordre réseau (0x%x) non trouvé")
ORV_RESOURCESTRING(TramesReseau_RS_TailleHorsBornes_DDDSX, u"Taille erronée (%d hors de [%d,%d])pour ordre %s (0x%x)")
ORV_RESOURCESTRING(TramesReseau_RS_TrameEnClairRefusee, u"Trame en clair refusée sur une connexion chiffrée")
ORV_RESOURCESTRING(TramesReseau_RS_TrameMalFormee_S, u"Trame mal formée : %s")
ORV_RESOURCESTRING(TramesReseau_RS_TailleDonneesNegative, u"taille des données négative")
ORV_RESOURCESTRING(TramesReseau_RS_DonneesAuDelaTaille, u"données au-delà de la taille annoncée")
ORV_RESOURCESTRING(TramesReseau_RS_TrameInterieureTropGrande, u"trame intérieure plus grande que son bloc")
ORV_RESOURCESTRING(TramesReseau_RS_NomOrdreTropLong, u"nom d'ordre de plus de 128 caractères")
ORV_RESOURCESTRING(TramesReseau_RS_TailleOrdreAuDelaDonnees, u"taille de l'ordre au-delà de ses données")
ORV_RESOURCESTRING(TramesReseau_RS_MessageSansEntete, u"message plus court que son en-tête")
ORV_RESOURCESTRING(TramesReseau_RS_DonneesCompresseesAbimees, u"données compressées abîmées ou plus courtes qu'annoncé")
ORV_RESOURCESTRING(TramesReseau_RS_DonneesRefusees_DSX,
                   u"Données de %d octets refusées pour l'ordre %s (0x%x) à cette étape")
ORV_RESOURCESTRING(TramesReseau_RS_TraceEnvoyerOrdre_XSDS, u"TCommunicationIp(%x, %s/#%d).EnvoyerOrdre (Ordre : %s)")
ORV_RESOURCESTRING(TramesReseau_RS_TraceEnvoyerOrdreReseau_XSDS,
                   u"TCommunicationIp(%x, %s/#%d).EnvoyerOrdreReseau (OrdreReseau : %s)")
ORV_RESOURCESTRING(TramesReseau_RS_TraceRepondreOrdreReseau_XSDS,
                   u"TCommunicationIp(%x, %s/#%d).RepondreOrdreReseau (OrdreReseau : %s)")
ORV_RESOURCESTRING(TramesReseau_RS_TraceTraiterOrdreReseau_XSDSX,
                   u"TCommunicationIp(%x, %s/#%d).TraiterOrdreReseau (Ordre : %s(%x)) !")

inline constexpr int TailleEnteteTrame = 6;
inline constexpr int TailleEnteteMessage = 15;
inline constexpr int TailleEnteteEnvoiOrdreReseau = 277;
inline constexpr int TailleEnteteReponseOrdreReseau = 262;

// A received message's data: an array of its own, so that a large order reaches its handler
// without a copy, read as bytes.
struct TypeDonneesMessage
{
    QByteArray Octets;

    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(Octets.constData()); }
    // Written only by its decoding, before anyone shares it: a frame's block is shared with the
    // reserve that lends it (TBlocTrame), and QByteArray::data() would copy it whole first.
    uint8_t* data()
    {
        return reinterpret_cast<uint8_t*>(Octets.isEmpty() || Octets.isDetached() ? Octets.data()
                                                                                   : Octets.data_ptr().data());
    }
    size_t size() const { return size_t(Octets.size()); }
    bool empty() const { return Octets.isEmpty(); }
    uint8_t at(size_t AIndice) const
    {
        if (AIndice >= size())
            throw std::out_of_range("TypeDonneesMessage::at");
        return data()[AIndice];
    }
    uint8_t operator[](size_t AIndice) const { return data()[AIndice]; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }
    operator std::vector<uint8_t>() const { return {begin(), end()}; }
    bool operator==(const std::vector<uint8_t>& AAutres) const
    {
        return size() == AAutres.size() && std::equal(begin(), end(), AAutres.begin());
    }
};

// One message read out of a frame.
struct TypeMessageRecu
{
    uint32_t OrdreID = 0;
    TypeInfosEchange InfosEchange;
    // The data size the header announced.
    int64_t TailleDonnees = 0;
    // Inflated only when the order is known and the size within its row's bounds.
    TypeDonneesMessage Donnees;
    // The announced size is more than the connection may have inflated at this point
    // (TailleMaxDonnees): the data was left as it came, and the message is refused.
    bool DonneesRefusees = false;
};

// What a frame's decoding needs to know of an order: its row's bounds.
struct TypeBornesOrdre
{
    uint32_t TailleMin = 0;
    uint32_t TailleMax = 0;
};
using TypeTableBornesOrdres = std::unordered_map<uint32_t, TypeBornesOrdre>;

// What a worker made of a large order's bytes before its dispatch (its reading, for the kinds
// whose reading needs nothing of the loop's), handed with the order to its dispatch on the loop
// thread; the dispatch decides whether to use it, and what else to have done with it. Freed on
// any thread.
class TPreparationOrdre
{
public:
    virtual ~TPreparationOrdre() = default;
    // The large blocks it alone holds, whose pages go back to the system a slice at a time before
    // it is freed (TranchesLiberation): freed at once, 190 MiB held a worker 14-46 ms.
    virtual std::vector<TPagesARendre> PagesARendre() const { return {}; }
};
// Called on a worker with the name the order's frame gives and the order's bytes (which live
// until the preparation is taken or dropped): a preparation, or nil for an order left to the
// loop. Set before the server runs; never raises.
using TypePreparationOrdre =
    std::function<std::shared_ptr<TPreparationOrdre>(const TypeChaineCourte128& ANomOrdre, const QByteArray& AOrdre)>;

// A frame decoded off the loop thread: its payload taken out of the connection's queue, a
// cipher and a decompressor of its own and the orders' bounds as they were, nothing that the
// loop touches meanwhile. Decoder runs on any thread; what it found wrong is reported back on
// the loop (TCommunicationTrames::TerminerDecodage).
struct TypeDecodageTrame
{
    TOctetsDetaches Octets;
    // Its payload's size, and the most a payload may have to leave the loop now: a larger one
    // stays in its buffer, EnAttente, until decodings under way end. A small one's
    // (TaillePetiteTrameDecodee) has the small frames' room too.
    uint64_t Taille = 0;
    uint64_t Place = UINT64_MAX;
    uint64_t PlacePetite = UINT64_MAX;
    bool EnAttente = false;
    // From this payload on, a frame whose bytes have not all come yet has the rest read off the
    // loop (ALire: Octets holds what came, Bloc receives the whole payload), when its payload
    // fits in PlaceLecture; otherwise it stays in its buffer, EnAttente, until there is room.
    uint64_t SeuilLecture = UINT64_MAX;
    uint64_t PlaceLecture = UINT64_MAX;
    bool ALire = false;
    // The payload, MargeSurPlace bytes into a block of the reserve (a share of it, Blocs).
    QByteArray Bloc;
    // Where a large payload lies and its message's data is inflated (SeuilDonneesHorsBoucle bytes
    // or more): blocks kept from the last frames, whose pages need no fault, or new ones mapped
    // and advised before they are filled; nil: blocks of the heap. Its owner outlives the
    // decoding.
    TReserveBlocsTrames* Blocs = nullptr;
    // The data is inflated into the payload's own block, from its start, while the bytes it writes
    // stay behind those the stream has still to read (a stored or incompressible payload: each
    // fresh page costs a fault and a zeroing, as much again as the frame's own work where memory
    // is dear); otherwise, into a block of its own. The margin is the payload's lead at the start.
    static constexpr size_t MargeSurPlace = 256 * 1024;
    // The data inflates in the payload's block.
    bool SurPlace() const { return FSurPlace; }
    // What the loop may still inflate in this read: a message that announces more leaves it.
    uint64_t DonneesPermises = UINT64_MAX;
    // A clear frame: refused, its bytes freed on the worker.
    bool EnClair = false;
    std::shared_ptr<TChiffreurClientServeur> Chiffreur;
    std::shared_ptr<const TypeTableBornesOrdres> Bornes;
    TypeMessageRecu Message;
    // A message came out, to be dispatched.
    bool Lue = false;
    QString Rapport;
    bool MalFormee = false;
    // A large order's reading, made on the worker after the decoding (PreparerOrdre).
    std::shared_ptr<TPreparationOrdre> Preparation;
    // The charge it holds against the decodings' budget (set by who hands it over, with
    // Reserve its payload): what its message unpacks to is added before it is inflated
    // (ReserveDonnees).
    std::shared_ptr<TChargeDecodages> Comptes;
    uint64_t Reserve = 0;
    uint64_t ReserveDonnees = 0;
    uint64_t Budget = UINT64_MAX;

    // The whole decoding at once (no budget to wait for).
    void Decoder();
    // One slice of it: copying what the loop received, deciphering and the message's head,
    // then inflating, by slices of at most TrancheGonflage bytes or DureeTranche, then the
    // order's preparation by APreparer (none when nil). Attente: its data finds no room under
    // Budget yet.
    using TypeFinTranche = TTravauxHorsBoucle::TypeFinTranche;
    TypeFinTranche DecoderTranche(const TypePreparationOrdre* APreparer = nullptr);
    static constexpr size_t TrancheGonflage = 16 * 1024 * 1024;
    // The pieces between two looks at the clock: about a millisecond at most each on a busy
    // machine, fresh pages included (64 KiB inflated took up to 1.6 ms there, 256 KiB deciphered
    // up to 4.7 ms).
    static constexpr size_t MorceauGonflage = 32 * 1024;
    static constexpr size_t MorceauDechiffrement = 64 * 1024;
    static constexpr size_t MorceauCopie = 32 * 1024;
    // And what a piece reads of the zlib stream at most: what comes out does not bound the work
    // (empty blocks give nothing).
    static constexpr size_t MorceauFlux = 16 * 1024;
    // The slice's bound: what the other parts' work waits for at most (a test sets 0: every
    // look at the clock then ends the slice).
    std::chrono::nanoseconds DureeTranche = TTravauxHorsBoucle::DureeTranche;
    // When the message is a large order (CM_ENVOYER_OrdreReseau of more than
    // SeuilDonneesHorsBoucle bytes of order), its preparation by APreparer. What is wrong with
    // its head is left for the loop to report.
    void PreparerOrdre(const TypePreparationOrdre& APreparer);

private:
    // The steps from the slice's start ADebut, until the slice ends; AEtapeFinie: it ended with a
    // step, the next one not started.
    TypeFinTranche DecoderEtapes(const TypePreparationOrdre* APreparer, std::chrono::steady_clock::time_point ADebut,
                                 bool& AEtapeFinie);
    enum class TypeEtapeDecodage { Dechiffrer, Copier, DechiffrerSuite, Entete, Reserver, Gonfler, Deplacer, Preparer, Finie };
    // The payload's bytes (in Bloc, or FCharge without a reserve).
    uint8_t* Charge();
    size_t TailleCharge() const;
    TypeEtapeDecodage Etape = TypeEtapeDecodage::Dechiffrer;
    std::vector<uint8_t, orv_detail::AllocateurSansInitialisation<uint8_t>> FCharge;
    bool FSurPlace = false;
    // Data inflated in the payload's block, then moved to a block of its own: the share it had
    // there, and what was copied out of it.
    QByteArray FDonneesSurPlace;
    size_t FDeplaces = 0;
    const uint8_t* FZip = nullptr;
    int32_t FTailleZip = 0;
    std::unique_ptr<TDecompresseurZlib> FDecompresseur;
    uint8_t FEntete[TailleEnteteMessage] = {};
    size_t FEnteteLus = 0;
    size_t FGonfles = 0;
};

// The head of CM_ENVOYER_OrdreReseau's data; Ordre points into the data it was read from.
struct TypeEnvoiOrdreReseau
{
    uint8_t Version = 0;
    TypeInfosEchange InfosEchange;
    TypeChaineCourte128 NomOrdre;
    int32_t AutorisationsSpeciales = 0;
    int32_t IdentifiantInterlocuteur = 0;
    uint32_t TailleOrdre = 0;
    const uint8_t* Ordre = nullptr;

    // Reads the head of AParametre (ATaille bytes) into AEnvoi; a malformed one answers False,
    // its reason in ARaison when given. Touches nothing but its arguments: any thread may call it.
    static bool Lire(const void* AParametre, uint32_t ATaille, TypeEnvoiOrdreReseau& AEnvoi,
                     QString* ARaison = nullptr);
};

// CM_REPONDRE_OrdreReseau's data; Reponse points into the data it was read from.
struct TypeReponseOrdreReseau
{
    TypeChaineCourte128 NomOrdre;
    uint32_t TailleReponse = 0;
    const uint8_t* Reponse = nullptr;
};

// The payload size the first frame not whole in ABuffer announces when it is ciphered and its head
// has come; 0 for a frame of another format, a head still to come or one the reading refuses.
// ADebutCharge, when given: where its payload starts among the unread bytes.
uint32_t TailleTrameChiffreeEnTete(const TBufferDynamique& ABuffer, uint32_t* ADebutCharge = nullptr);
// The data size the message of a ciphered frame announces, read from the start of its payload
// (ATaille bytes in all) that came, ADebutCharge bytes into ABuffer's unread bytes: at most
// ApercuCharge bytes of it deciphered and inflated apart with AChiffreur (whose state nothing
// keeps). -1 when what came does not tell it. Nothing is checked but what it reads: a look, to
// decide where the rest of the frame is received; the frame's decoding checks it whole. With
// AApercu, the connection's last look: what it found for this frame, unless it told nothing and
// twice as much of the frame's start came since (the loop asks at each read of a frame that
// comes in pieces).
int64_t TailleDonneesAnnonceeEnTete(const TBufferDynamique& ABuffer, uint32_t ADebutCharge, uint32_t ATaille,
                                    TChiffreurClientServeur& AChiffreur, TypeApercuDonnees* AApercu = nullptr);
// The message's head lies in its stream's first hundreds of bytes, a dynamic block's codes
// included.
inline constexpr uint32_t ApercuCharge = 4096;
// The payload size the frame at the head of ABuffer announces when its head has come and its
// payload has not all come; 0 otherwise, or for a head the frames' reading refuses for its version
// or format.
uint32_t TailleTrameAttendueEnTete(const TBufferDynamique& ABuffer);
// What the frame that starts ADecalage bytes into ABuffer takes on the wire, its head included,
// when it is all there; 0 otherwise, or for a head the frames' reading refuses.
uint32_t TailleTrameEntiereA(const TBufferDynamique& ABuffer, uint32_t ADecalage);

// The reception format of a connection as it is now, read again before every frame (a frame
// may switch the connection to ciphering); nil when the connection is gone.
using TypeAccesFormatReception = std::function<TypeFormatFluxDonnees*()>;

class TCommunicationTrames : public TObject
{
    ORV_CLASSE(TCommunicationTrames, TObject)
public:
    TCommunicationTrames();
    ~TCommunicationTrames() override;

    void DefinirOrdreReseau(uint32_t AOrdreID, const QString& ANom, uint32_t ATailleMin, uint32_t ATailleMax,
                            TypeTraitementOrdre ATraitement);
    // The row's name, or the code in lower-case hexadecimal.
    QString StrOrdreReseau(uint32_t AOrdreId) const;
    const TXiOrdreReseau& TableOrdreReseau() const { return *FTableOrdreReseau; }

    // The zlib level of sent frames (ConstantesProtocole.h).
    int NiveauCompression() const { return FCompresseur.Niveau(); }
    void SetNiveauCompression(int ANiveau) { FCompresseur.SetNiveau(ANiveau); }

    // Senders. A failure to encode sends nothing and raises nothing (it is traced).
    void EnvoyerOrdre(const TypeInfosEchange& AInfosEchange, uint32_t AOrdreID, uint8_t AVersion = 0);
    // The parts are sent last to first and emptied.
    void EnvoyerOrdre(const TypeInfosEchange& AInfosEchange, uint32_t AOrdreID, std::vector<QByteArray>& ABuffer,
                      uint8_t AVersion = 0);
    void EnvoyerOrdreRecord(const TypeInfosEchange& AInfosEchange, uint32_t AOrdreID, const void* ABuffer, int ATaille,
                            uint8_t AVersion = 0);
    // AParametre holds the serialised order; it is emptied.
    void EnvoyerOrdreReseau(const TypeInfosEchange& AInfosEchange, const TypeChaineCourte128& ANomOrdre,
                            int32_t AAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur, QByteArray& AParametre);
    void RepondreOrdreReseau(const TypeInfosEchange& AInfosEchange, const TypeChaineCourte128& ANomOrdre,
                             const void* ABuffer, uint32_t ATailleBuffer);

    // The frame one receiver gets: the envelope as it is, or ciphered with the receiver's key.
    // False for a format that is never sent (nothing goes to that receiver). AEmpreinte: the
    // envelope's digest when the caller made it once for several receivers.
    static bool PreparerTrameDestinataire(const QByteArray& AEnveloppe, TypeFormatFluxDonnees& AFormatEmission,
                                          QByteArray& ATrame, const TGUID* AEmpreinte = nullptr);

    // The read loop: reads and dispatches frames while the communication reads, a frame is
    // complete and its handler answers True.
    void TraiterDonneesRecues(TBufferDynamique& ABuffer, const sockaddr_in& AAdresse,
                              const TypeAccesFormatReception& AFormatReception, const QString& AIdentMachine);
    void TraiterDonneesRecues(TBufferDynamique& ABuffer, const sockaddr_in& AAdresse,
                              TypeFormatFluxDonnees& AFormatReception, const QString& AIdentMachine);

    // Reads one frame: False when none is complete yet or the buffer had to be cleared. A frame
    // read but dropped leaves AMessage with code 0 and no data.
    bool LireTrame(TBufferDynamique& ABuffer, const sockaddr_in& AAdresse, TypeFormatFluxDonnees& AFormatReception,
                   const QString& AIdentMachine, TypeMessageRecu& AMessage);
    // The same, but when ADecodage is given, a ciphered connection's frame whose payload is over
    // SeuilDecodageHorsBoucle is not decoded: its bytes leave the buffer in ADecodage (AMessage
    // stays empty), for a worker; or, over ADecodage's Place, they stay there and the answer is
    // False with ADecodage EnAttente. Otherwise ADecodage comes back nil.
    bool LireTrame(TBufferDynamique& ABuffer, const sockaddr_in& AAdresse, TypeFormatFluxDonnees& AFormatReception,
                   const QString& AIdentMachine, TypeMessageRecu& AMessage,
                   std::shared_ptr<TypeDecodageTrame>& ADecodage);
    // From this payload on a ciphered frame's decoding (its deciphering, and its inflating,
    // which its payload bounds to about a thousand times its size) leaves the loop thread.
    static constexpr uint32_t SeuilDecodageHorsBoucle = 8 * 1024;
    // A smaller one whose message announces more data than this is inflated there too.
    static constexpr uint32_t SeuilDonneesHorsBoucle = 1024 * 1024;
    // Back on the loop thread: reports what the decoding found wrong.
    void TerminerDecodage(const sockaddr_in& AAdresse, const QString& AIdentMachine, TypeDecodageTrame& ADecodage);
    // Dispatches one message; True to go on reading.
    bool TraiterOrdreReseau(const sockaddr_in& AAdresse, const QString& AIdentMachine, TypeMessageRecu& AMessage);

    // Reads the head of CM_ENVOYER_OrdreReseau or CM_REPONDRE_OrdreReseau data; a malformed one
    // is reported and answers False.
    bool LireEnvoiOrdreReseau(const sockaddr_in& AAdresse, const QString& AIdentMachine, const void* AParametre,
                              uint32_t ATaille, TypeEnvoiOrdreReseau& AEnvoi);
    bool LireReponseOrdreReseau(const sockaddr_in& AAdresse, const QString& AIdentMachine, const void* AParametre,
                                uint32_t ATaille, TypeReponseOrdreReseau& AReponse);

protected:
    // The data of the message being dispatched when AParametre is its start: a handler may take
    // it whole rather than copy it.
    QByteArray* DonneesEnCours(const void* AParametre) const
    {
        return FDonneesEnCours != nullptr && FDonneesEnCours->constData() == AParametre ? FDonneesEnCours : nullptr;
    }
    // A message's data once its handler is done with it, or an order's bytes taken whole: a
    // large block's pages may go back to the system elsewhere than on the loop.
    virtual void RendreDonnees(QByteArray&& /*ADonnees*/) {}
    // Sends the finished envelope to the receivers AInfosEchange names, each through
    // PreparerTrameDestinataire.
    virtual void EnvoyerTrame(const TypeInfosEchange& AInfosEchange, const QByteArray& AEnveloppe) = 0;
    virtual void SignalerMauvaisFormat(const sockaddr_in& AAdresseIp, const QString& AIdentMachine,
                                       const QString& ARaison) = 0;
    virtual void AvantTraitementOrdre(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& /*AInfosEchange*/,
                                      uint32_t /*AOrdreID*/)
    {}
    // Whether received bytes are read (a deactivated communication leaves them in the buffer).
    virtual bool LectureActive() const { return true; }
    // The largest payload a frame may announce on a connection in this reception format:
    // before authentication (not ciphered yet) no handshake order needs more than 64 KiB.
    virtual uint32_t TailleMaxTrame(const TypeFormatFluxDonnees& AFormatReception) const;
    // The most a message's data may inflate to, its header read (code, sender, announced size):
    // the row's bounds alone by default. Asked before a byte of the data is inflated, so that
    // what a few bytes on the wire unpack to costs nothing when it would be refused anyway.
    virtual uint32_t TailleMaxDonnees(const TypeMessageRecu& /*AEntete*/) const { return PlafondTailleOrdre; }
    // The network trace.
    virtual bool TraceActive() const { return false; }
    virtual void Tracer(const QString& /*ALigne*/) {}
    virtual QString GetNomProtocole() const { return QStringLiteral("???"); }

    // What the working blocks keep from one frame to the next, in bytes.
    uint64_t OctetsTravailTrames() const
    {
        return uint64_t(FMessage.capacity()) + uint64_t(FEnveloppe.capacity()) + FCharge.capacity() +
               uint64_t(FDonneesLibres.capacity());
    }

private:
    friend struct TypeDecodageTrame;
    void Signaler(const sockaddr_in& AAdresse, const QString& AIdentMachine, const QString& ARaison);
    void SignalerMalFormee(const sockaddr_in& AAdresse, const QString& AIdentMachine, const QString& ARaison);
    QString LigneTrace(const QString& AFormat, const TypeInfosEchange& AInfos, const QString& ATexte) const;
    // The trace line and the 15-byte header; False (nothing to send) for data above the ceiling.
    bool PreparerEntete(const TypeInfosEchange& AInfosEchange, uint32_t AOrdreID, uint8_t AVersion,
                        uint64_t ATailleDonnees, uint8_t* AEntete);
    void EnvoyerParties(const uint8_t* AEntete, std::vector<QByteArray>& AParties);
    void CompresserEtEnvoyer(const TypeInfosEchange& AInfosEchange);
    void CompresserMessage();
    // Deciphers a ciphered frame's payload where it lies; its zlib stream, or nil when the frame is
    // dropped (ARapport then says why, if it is to be told).
    static const uint8_t* DechiffrerTrame(TChiffreurClientServeur& AChiffreur, uint8_t* ACharge, int32_t& ATaille,
                                          QString& ARapport);
    // The same once the payload was deciphered (AClair: its clear size, or -1 when it did not
    // decipher).
    static const uint8_t* TrameInterieure(const uint8_t* ACharge, int AClair, int32_t& ATaille, QString& ARapport);
    // Reads the message out of a zlib stream: False when none came out (ARapport then says why,
    // if it is to be told). ADonneesLibres: a small block to reuse, or nil.
    // ATailleMaxDonnees: the most the data may inflate to once the header is read (none: the
    // row's bounds alone).
    // The same in steps: the message's head (Donnees when its data is to be inflated), its data
    // block, then at most AAuPlus more of its data (AGonfles so far; the stream's end checked
    // after the last).
    enum class TypeEnteteLu { Erreur, Complet, Donnees };
    static TypeEnteteLu LireEnteteMessage(TDecompresseurZlib& ADecompresseur, const TypeTableBornesOrdres& ABornes,
                                          const uint8_t* AZip, size_t ATaille, TypeMessageRecu& AMessage,
                                          const std::function<uint32_t(const TypeMessageRecu&)>& ATailleMaxDonnees,
                                          QString& ARapport);
    // The same once ALus bytes of the head came out of the stream started (fewer than its size:
    // the stream ended or is damaged).
    static TypeEnteteLu EnteteMessage(TDecompresseurZlib& ADecompresseur, const TypeTableBornesOrdres& ABornes,
                                      const uint8_t* AEntete, size_t ALus, TypeMessageRecu& AMessage,
                                      const std::function<uint32_t(const TypeMessageRecu&)>& ATailleMaxDonnees,
                                      QString& ARapport);
    static void PreparerDonnees(TypeMessageRecu& AMessage, QByteArray* ADonneesLibres);
    static bool GonflerDonnees(TDecompresseurZlib& ADecompresseur, TypeMessageRecu& AMessage, size_t& AGonfles,
                               size_t AAuPlus, QString& ARapport);
    static bool DecompresserMessage(TDecompresseurZlib& ADecompresseur, const TypeTableBornesOrdres& ABornes,
                                    const uint8_t* AZip, size_t ATaille, TypeMessageRecu& AMessage,
                                    QByteArray* ADonneesLibres,
                                    const std::function<uint32_t(const TypeMessageRecu&)>& ATailleMaxDonnees,
                                    QString& ARapport);
    void Signaler(const sockaddr_in& AAdresse, const QString& AIdentMachine, const QString& ARapport, bool AMalFormee);

    TObjetPossede<TXiOrdreReseau> FTableOrdreReseau;
    TCompresseurZlib FCompresseur;
    TDecompresseurZlib FDecompresseur;
    // The rows' bounds as frames are decoded with them, made again when a row is defined.
    std::shared_ptr<const TypeTableBornesOrdres> FBornes;
    // Working blocks, reused from one frame to the next. A frame's payload is read once into
    // its own block, which is never filled first, and deciphered where it lies.
    QByteArray FMessage;
    QByteArray FEnveloppe;
    std::vector<uint8_t, orv_detail::AllocateurSansInitialisation<uint8_t>> FCharge;
    // A received message's data block, handed from one message to the next.
    QByteArray FDonneesLibres;
    QByteArray* FDonneesEnCours = nullptr;
};

} // namespace orv
