#include "network/TramesReseau.h"

#include "network/BufferDynamique.h"
#include "network/ChiffrementClientServeur.h"
#include "network/ConstantesProtocole.h"
#include "platform/text/Format.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace orv {

namespace {

constexpr uint8_t VersionTrame = 1;

uint32_t LireU32(const uint8_t* AOctets)
{
    return uint32_t(AOctets[0]) | uint32_t(AOctets[1]) << 8 | uint32_t(AOctets[2]) << 16 | uint32_t(AOctets[3]) << 24;
}

void EcrireU32Trame(uint8_t* AOctets, uint32_t AValeur)
{
    AOctets[0] = uint8_t(AValeur);
    AOctets[1] = uint8_t(AValeur >> 8);
    AOctets[2] = uint8_t(AValeur >> 16);
    AOctets[3] = uint8_t(AValeur >> 24);
}

// The message's working block keeps its memory from one order to the next (clear() would give
// it back, and every answer would take it again), unless an order far above the usual ones
// left it large.
constexpr qsizetype TailleMaxBlocTravailGarde = 64 * 1024;

void ViderBlocTravail(QByteArray& ABloc)
{
    if (ABloc.capacity() > TailleMaxBlocTravailGarde)
        ABloc = QByteArray();
    else
        ABloc.resize(0);
}

QString MessageDe(const std::exception& AException)
{
    if (const auto* exception = dynamic_cast<const Exception*>(&AException))
        return exception->Message();
    return QString::fromUtf8(AException.what());
}

} // namespace

TCommunicationTrames::TCommunicationTrames()
    : FTableOrdreReseau(Creer<TXiOrdreReseau>()), FCompresseur(NiveauCompressionDefaut)
{
    FCompresseur.SetSeuilStockage(TailleMaxMessageStocke);
}

TCommunicationTrames::~TCommunicationTrames() = default;

void TCommunicationTrames::DefinirOrdreReseau(uint32_t AOrdreID, const QString& ANom, uint32_t ATailleMin,
                                              uint32_t ATailleMax, TypeTraitementOrdre ATraitement)
{
    FTableOrdreReseau->Ajouter({AOrdreID, ANom, ATailleMin, ATailleMax, std::move(ATraitement)});
    // A new table rather than a change: a frame being decoded off the loop keeps the one it had.
    auto bornes =
        FBornes ? std::make_shared<TypeTableBornesOrdres>(*FBornes) : std::make_shared<TypeTableBornesOrdres>();
    if (const TypeOrdreReseau* ordre = FTableOrdreReseau->Chercher(AOrdreID))
        (*bornes)[AOrdreID] = {ordre->TailleMin, ordre->TailleMax};
    FBornes = std::move(bornes);
}

QString TCommunicationTrames::StrOrdreReseau(uint32_t AOrdreId) const
{
    if (const TypeOrdreReseau* ordre = FTableOrdreReseau->Chercher(AOrdreId))
        return ordre->Nom;
    return QString::number(AOrdreId, 16);
}

uint32_t TCommunicationTrames::TailleMaxTrame(const TypeFormatFluxDonnees& AFormatReception) const
{
    return AFormatReception.Genre == TypeGenreFormatDonnees::GFD_Cryptees ? PlafondTailleOrdre
                                                                          : TailleMaxTrameAvantAuthentification;
}

QString TCommunicationTrames::LigneTrace(const QString& AFormat, const TypeInfosEchange& AInfos,
                                         const QString& ATexte) const
{
    return Format(AFormat,
                  {uint64_t(reinterpret_cast<uintptr_t>(this)), GetNomProtocole(), AInfos.IdentConnexion, ATexte});
}

// --- sending ---

void TCommunicationTrames::EnvoyerOrdre(const TypeInfosEchange& AInfosEchange, uint32_t AOrdreID, uint8_t AVersion)
{
    std::vector<QByteArray> parties;
    EnvoyerOrdre(AInfosEchange, AOrdreID, parties, AVersion);
}

void TCommunicationTrames::EnvoyerOrdre(const TypeInfosEchange& AInfosEchange, uint32_t AOrdreID,
                                        std::vector<QByteArray>& ABuffer, uint8_t AVersion)
{
    uint64_t tailleDonnees = 0;
    for (const QByteArray& partie : ABuffer)
        tailleDonnees += uint64_t(partie.size());
    uint8_t entete[TailleEnteteMessage];
    if (!PreparerEntete(AInfosEchange, AOrdreID, AVersion, tailleDonnees, entete)) {
        ABuffer.clear();
        return;
    }
    EnvoyerParties(entete, ABuffer);
    CompresserEtEnvoyer(AInfosEchange);
}

bool TCommunicationTrames::PreparerEntete(const TypeInfosEchange& AInfosEchange, uint32_t AOrdreID, uint8_t AVersion,
                                          uint64_t ATailleDonnees, uint8_t* AEntete)
{
    if (TraceActive())
        Tracer(LigneTrace(TramesReseau_RS_TraceEnvoyerOrdre_XSDS(), AInfosEchange, StrOrdreReseau(AOrdreID)));
    if (ATailleDonnees > PlafondTailleOrdre) {
        if (TraceActive())
            Tracer(Format(TramesReseau_RS_ExceptionDecodage_S(), {TramesReseau_RS_TailleErronee()}));
        return false;
    }
    AEntete[0] = AVersion != 0 ? AVersion : VersionTrame;
    AEntete[1] = 0;
    EcrireU32Trame(AEntete + 2, AOrdreID);
    AInfosEchange.Ecrire(AEntete + 6);
    EcrireU32Trame(AEntete + 11, uint32_t(ATailleDonnees));
    return true;
}

void TCommunicationTrames::CompresserEtEnvoyer(const TypeInfosEchange& AInfosEchange)
{
    try {
        CompresserMessage();
    } catch (const std::exception& e) {
        // Nothing is sent for an order that could not be encoded; the caller is not told.
        if (TraceActive())
            Tracer(Format(TramesReseau_RS_ExceptionDecodage_S(), {MessageDe(e)}));
        return;
    }
    EnvoyerTrame(AInfosEchange, FEnveloppe);
}

void TCommunicationTrames::EnvoyerParties(const uint8_t* AEntete, std::vector<QByteArray>& AParties)
{
    ViderBlocTravail(FMessage);
    FMessage.append(reinterpret_cast<const char*>(AEntete), TailleEnteteMessage);
    for (auto partie = AParties.rbegin(); partie != AParties.rend(); ++partie) {
        FMessage.append(*partie);
        *partie = QByteArray();
    }
    AParties.clear();
}

void TCommunicationTrames::CompresserMessage()
{
    FEnveloppe.resize(TailleEnteteTrame);
    FCompresseur.Compresser(FMessage.constData(), size_t(FMessage.size()), FEnveloppe);
    const qsizetype taille = FEnveloppe.size() - TailleEnteteTrame;
    if (uint64_t(taille) > PlafondTailleOrdre)
        throw Exception(TramesReseau_RS_TailleErronee());
    auto* octets = reinterpret_cast<uint8_t*>(FEnveloppe.data());
    octets[0] = VersionTrame;
    octets[1] = uint8_t(TypeGenreFormatDonnees::GFD_Zippees);
    EcrireU32Trame(octets + 2, uint32_t(taille));
}

void TCommunicationTrames::EnvoyerOrdreRecord(const TypeInfosEchange& AInfosEchange, uint32_t AOrdreID,
                                              const void* ABuffer, int ATaille, uint8_t AVersion)
{
    // One part: the message is written at once, without holding the record as a part first.
    const uint64_t taille = ATaille > 0 ? uint64_t(ATaille) : 0;
    uint8_t entete[TailleEnteteMessage];
    if (!PreparerEntete(AInfosEchange, AOrdreID, AVersion, taille, entete))
        return;
    ViderBlocTravail(FMessage);
    FMessage.append(reinterpret_cast<const char*>(entete), TailleEnteteMessage);
    if (taille > 0)
        FMessage.append(static_cast<const char*>(ABuffer), qsizetype(taille));
    CompresserEtEnvoyer(AInfosEchange);
}

void TCommunicationTrames::EnvoyerOrdreReseau(const TypeInfosEchange& AInfosEchange,
                                              const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                                              int32_t AIdentifiantInterlocuteur, QByteArray& AParametre)
{
    if (TraceActive())
        Tracer(LigneTrace(TramesReseau_RS_TraceEnvoyerOrdreReseau_XSDS(), AInfosEchange, ANomOrdre.TexteBorne()));
    QByteArray tete(TailleEnteteEnvoiOrdreReseau, Qt::Uninitialized);
    auto* octets = reinterpret_cast<uint8_t*>(tete.data());
    octets[0] = 1;
    octets[1] = 0;
    AInfosEchange.Ecrire(octets + 2);
    EcrireChaineCourte128(ANomOrdre, octets + 7);
    EcrireU32Trame(octets + 265, uint32_t(AAutorisationsSpeciales));
    EcrireU32Trame(octets + 269, uint32_t(AIdentifiantInterlocuteur));
    EcrireU32Trame(octets + 273, uint32_t(AParametre.size()));
    std::vector<QByteArray> parties{std::move(AParametre), std::move(tete)};
    AParametre = QByteArray();
    EnvoyerOrdre(AInfosEchange, CM_ENVOYER_OrdreReseau, parties, 1);
}

void TCommunicationTrames::RepondreOrdreReseau(const TypeInfosEchange& AInfosEchange,
                                               const TypeChaineCourte128& ANomOrdre, const void* ABuffer,
                                               uint32_t ATailleBuffer)
{
    if (TraceActive())
        Tracer(LigneTrace(TramesReseau_RS_TraceRepondreOrdreReseau_XSDS(), AInfosEchange, ANomOrdre.TexteBorne()));
    if (ATailleBuffer > PlafondTailleOrdre)
        return;
    // Every answer goes this way: its message is written at once into the working block, the
    // same bytes as its parts joined.
    uint8_t entete[TailleEnteteMessage];
    if (!PreparerEntete(AInfosEchange, CM_REPONDRE_OrdreReseau, 1,
                        uint64_t(TailleEnteteReponseOrdreReseau) + ATailleBuffer, entete))
        return;
    uint8_t tete[TailleEnteteReponseOrdreReseau];
    EcrireChaineCourte128(ANomOrdre, tete);
    EcrireU32Trame(tete + 258, ATailleBuffer);
    ViderBlocTravail(FMessage);
    FMessage.reserve(TailleEnteteMessage + TailleEnteteReponseOrdreReseau + qsizetype(ATailleBuffer));
    FMessage.append(reinterpret_cast<const char*>(entete), TailleEnteteMessage);
    FMessage.append(reinterpret_cast<const char*>(tete), TailleEnteteReponseOrdreReseau);
    if (ATailleBuffer > 0)
        FMessage.append(static_cast<const char*>(ABuffer), qsizetype(ATailleBuffer));
    CompresserEtEnvoyer(AInfosEchange);
}

bool TCommunicationTrames::PreparerTrameDestinataire(const QByteArray& AEnveloppe,
                                                     TypeFormatFluxDonnees& AFormatEmission, QByteArray& ATrame,
                                                     const TGUID* AEmpreinte)
{
    switch (AFormatEmission.Genre) {
    case TypeGenreFormatDonnees::GFD_Zippees: ATrame = AEnveloppe; return true;
    case TypeGenreFormatDonnees::GFD_Cryptees: {
        const int tailleBloc = TChiffreurClientServeur::TailleApresChiffrement(int(AEnveloppe.size()));
        if (uint32_t(tailleBloc) > PlafondTailleOrdre)
            return false;
        ATrame.resize(TailleEnteteTrame + tailleBloc);
        auto* octets = reinterpret_cast<uint8_t*>(ATrame.data());
        octets[0] = VersionTrame;
        octets[1] = uint8_t(TypeGenreFormatDonnees::GFD_Cryptees);
        EcrireU32Trame(octets + 2, uint32_t(tailleBloc));
        if (AEmpreinte != nullptr)
            AFormatEmission.Chiffreur().Chiffrer(AEnveloppe.constData(), int(AEnveloppe.size()),
                                                 octets + TailleEnteteTrame, tailleBloc, *AEmpreinte);
        else
            AFormatEmission.Chiffreur().Chiffrer(AEnveloppe.constData(), int(AEnveloppe.size()),
                                                 octets + TailleEnteteTrame, tailleBloc);
        return true;
    }
    default: return false;
    }
}

// --- receiving ---

void TCommunicationTrames::Signaler(const sockaddr_in& AAdresse, const QString& AIdentMachine, const QString& ARaison)
{
    SignalerMauvaisFormat(AAdresse, AIdentMachine, ARaison);
}

void TCommunicationTrames::SignalerMalFormee(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                             const QString& ARaison)
{
    Signaler(AAdresse, AIdentMachine, Format(TramesReseau_RS_TrameMalFormee_S(), {ARaison}));
}

void TCommunicationTrames::TraiterDonneesRecues(TBufferDynamique& ABuffer, const sockaddr_in& AAdresse,
                                                const TypeAccesFormatReception& AFormatReception,
                                                const QString& AIdentMachine)
{
    // A handler may remove the connection that owns the buffer: the buffer lives on until
    // this event is over.
    const Ref<TBufferDynamique> reference(&ABuffer);
    while (LectureActive()) {
        TypeFormatFluxDonnees* format = AFormatReception();
        if (format == nullptr)
            return;
        TypeMessageRecu message;
        if (!LireTrame(ABuffer, AAdresse, *format, AIdentMachine, message))
            return;
        if (!TraiterOrdreReseau(AAdresse, AIdentMachine, message))
            return;
    }
}

void TCommunicationTrames::TraiterDonneesRecues(TBufferDynamique& ABuffer, const sockaddr_in& AAdresse,
                                                TypeFormatFluxDonnees& AFormatReception, const QString& AIdentMachine)
{
    TraiterDonneesRecues(
        ABuffer, AAdresse, [&AFormatReception] { return &AFormatReception; }, AIdentMachine);
}

uint32_t TailleTrameChiffreeEnTete(const TBufferDynamique& ABuffer, uint32_t* ADebutCharge)
{
    // Past the frames whole in the buffer: a large frame's head may come behind small frames in
    // the same read. A head the frames' reading refuses ends the search.
    uint8_t entete[TailleEnteteTrame];
    for (uint64_t debut = 0; debut <= UINT32_MAX && ABuffer.Regarder(entete, TailleEnteteTrame, uint32_t(debut));) {
        const uint32_t taille = LireU32(entete + 2);
        if (entete[0] != VersionTrame || entete[1] > uint8_t(TypeGenreFormatDonnees::GFD_Cryptees) || taille == 0)
            return 0;
        if (ADebutCharge != nullptr)
            *ADebutCharge = uint32_t(debut) + TailleEnteteTrame;
        debut += TailleEnteteTrame + uint64_t(taille);
        if (debut > ABuffer.GetSize())
            return entete[1] == uint8_t(TypeGenreFormatDonnees::GFD_Cryptees) ? taille : 0;
    }
    return 0;
}

uint32_t TailleTrameEntiereA(const TBufferDynamique& ABuffer, uint32_t ADecalage)
{
    uint8_t entete[TailleEnteteTrame];
    if (!ABuffer.Regarder(entete, TailleEnteteTrame, ADecalage) || entete[0] != VersionTrame ||
        entete[1] > uint8_t(TypeGenreFormatDonnees::GFD_Cryptees))
        return 0;
    const uint64_t taille = TailleEnteteTrame + uint64_t(LireU32(entete + 2));
    return uint64_t(ADecalage) + taille <= ABuffer.GetSize() ? uint32_t(taille) : 0;
}

int64_t TailleDonneesAnnonceeEnTete(const TBufferDynamique& ABuffer, uint32_t ADebutCharge, uint32_t ATaille,
                                    TChiffreurClientServeur& AChiffreur, TypeApercuDonnees* AApercu)
{
    const uint32_t disponibles = ABuffer.GetSize() > ADebutCharge ? ABuffer.GetSize() - ADebutCharge : 0;
    const uint32_t lus = std::min({disponibles, ATaille, ApercuCharge});
    if (AApercu != nullptr) {
        static_assert(sizeof(AApercu->Entete) == size_t(TChiffreurClientServeur::TailleEntete));
        uint8_t tete[sizeof(AApercu->Entete)];
        if (lus < sizeof tete || !ABuffer.Regarder(tete, sizeof tete, ADebutCharge))
            return -1;
        // The frame looked at last, its start not twice what the look had (a whole look's is
        // never): a byte a read would otherwise cost the loop a look each.
        if (AApercu->Taille == ATaille && std::memcmp(AApercu->Entete, tete, sizeof tete) == 0 &&
            (AApercu->Donnees >= 0 || lus < 2 * AApercu->Lus))
            return AApercu->Donnees;
        std::memcpy(AApercu->Entete, tete, sizeof tete);
        AApercu->Taille = ATaille;
        AApercu->Lus = lus;
        ++AApercu->Regards;
        AApercu->Donnees = TailleDonneesAnnonceeEnTete(ABuffer, ADebutCharge, ATaille, AChiffreur);
        return AApercu->Donnees;
    }
    uint8_t charge[ApercuCharge];
    uint8_t clair[ApercuCharge];
    if (!ABuffer.Regarder(charge, lus, ADebutCharge))
        return -1;
    try {
        const size_t clairs = AChiffreur.DechiffrerDebut(charge, int32_t(ATaille), lus, clair);
        // The clear data is a whole zipped frame: its head, then its zlib stream.
        if (clairs <= size_t(TailleEnteteTrame))
            return -1;
        TDecompresseurZlib decompresseur;
        decompresseur.Demarrer(clair + TailleEnteteTrame,
                               std::min<size_t>(clairs - TailleEnteteTrame, LireU32(clair + 2)));
        uint8_t entete[TailleEnteteMessage];
        if (decompresseur.Lire(entete, TailleEnteteMessage) != TailleEnteteMessage)
            return -1;
        const auto donnees = int32_t(LireU32(entete + 11));
        return donnees >= 0 ? donnees : -1;
    } catch (const std::exception&) {
        // Its decoding reports what is wrong with it.
        return -1;
    }
}

uint32_t TailleTrameAttendueEnTete(const TBufferDynamique& ABuffer)
{
    uint8_t entete[TailleEnteteTrame];
    if (!ABuffer.Regarder(entete, TailleEnteteTrame) || entete[0] != VersionTrame ||
        entete[1] > uint8_t(TypeGenreFormatDonnees::GFD_Cryptees))
        return 0;
    const uint32_t taille = LireU32(entete + 2);
    return TailleEnteteTrame + uint64_t(taille) > ABuffer.GetSize() ? taille : 0;
}

bool TCommunicationTrames::LireTrame(TBufferDynamique& ABuffer, const sockaddr_in& AAdresse,
                                     TypeFormatFluxDonnees& AFormatReception, const QString& AIdentMachine,
                                     TypeMessageRecu& AMessage)
{
    std::shared_ptr<TypeDecodageTrame> aucun;
    return LireTrame(ABuffer, AAdresse, AFormatReception, AIdentMachine, AMessage, aucun);
}

bool TCommunicationTrames::LireTrame(TBufferDynamique& ABuffer, const sockaddr_in& AAdresse,
                                     TypeFormatFluxDonnees& AFormatReception, const QString& AIdentMachine,
                                     TypeMessageRecu& AMessage, std::shared_ptr<TypeDecodageTrame>& ADecodage)
{
    std::shared_ptr<TypeDecodageTrame> demande;
    demande.swap(ADecodage);
    AMessage = TypeMessageRecu();
    ABuffer.Sauver();
    uint8_t entete[TailleEnteteTrame];
    if (!ABuffer.Get(entete, 1)) {
        ABuffer.Restaurer();
        return false;
    }
    if (entete[0] != VersionTrame) {
        ABuffer.Clear();
        Signaler(AAdresse, AIdentMachine, Format(TramesReseau_RS_VersionNonSupportee_D(), {int(entete[0])}));
        return false;
    }
    if (!ABuffer.Get(entete + 1, 1)) {
        ABuffer.Restaurer();
        return false;
    }
    const uint8_t format = entete[1];
    if (format > uint8_t(TypeGenreFormatDonnees::GFD_Cryptees)) {
        ABuffer.Clear();
        Signaler(AAdresse, AIdentMachine, Format(TramesReseau_RS_FormatInconnu_D(), {int(format)}));
        return false;
    }
    if (!ABuffer.Get(entete + 2, 4)) {
        ABuffer.Restaurer();
        return false;
    }
    const auto taille = int32_t(LireU32(entete + 2));
    // Checked before a byte of the payload is kept: a size of 0 would hold back every frame
    // behind it, and a size above the connection's cap could only be an attack on memory.
    if (taille <= 0 || uint32_t(taille) > PlafondTailleOrdre || uint32_t(taille) > TailleMaxTrame(AFormatReception)) {
        ABuffer.Clear();
        Signaler(AAdresse, AIdentMachine,
                 Format(TramesReseau_RS_ExceptionDecodage_S(), {TramesReseau_RS_TailleErronee()}));
        return false;
    }
    const bool chiffree = format == uint8_t(TypeGenreFormatDonnees::GFD_Cryptees);
    const bool horsBouclePossible = demande && AFormatReception.Genre == TypeGenreFormatDonnees::GFD_Cryptees;
    // The payload, its head read, leaves the buffer for a worker, or stays there until there is
    // room for it: the part that came when the rest is to be read off the loop too.
    const auto decoderHorsBoucle = [&](bool ALire) {
        std::shared_ptr<TypeDecodageTrame> decodage = std::move(demande);
        decodage->ALire = ALire;
        // A small frame has the small frames' room whether or not its rest is read off the loop:
        // it waits neither for the large ones' room nor for their turn.
        const uint64_t place = uint64_t(taille) <= TaillePetiteTrameDecodee ? decodage->PlacePetite
                               : ALire                                           ? decodage->PlaceLecture
                                                                                 : decodage->Place;
        if (uint64_t(taille) > place) {
            ABuffer.Restaurer();
            decodage->EnAttente = true;
            ADecodage = std::move(decodage);
            return false;
        }
        decodage->Taille = uint64_t(taille);
        decodage->EnClair = !chiffree;
        if (chiffree)
            decodage->Chiffreur = std::shared_ptr<TChiffreurClientServeur>(
                Creer<TChiffreurClientServeur>(TChiffreurClientServeur::TypeCopie{}, AFormatReception.Chiffreur()),
                [](TChiffreurClientServeur* AObjet) { TObject::Free(AObjet); });
        decodage->Bornes = FBornes ? FBornes : std::make_shared<const TypeTableBornesOrdres>();
        decodage->Octets = ABuffer.Detacher(ALire ? ABuffer.GetSize() : uint32_t(taille));
        ADecodage = std::move(decodage);
        return true;
    };
    if (ABuffer.GetSize() < uint32_t(taille)) {
        // Known to be large from its head, or from its message's head once the start of its
        // payload tells it (a large value that compresses well): its bytes are not received on
        // the loop.
        if (horsBouclePossible &&
            (uint64_t(taille) >= demande->SeuilLecture ||
             (chiffree && demande->SeuilLecture != UINT64_MAX && uint32_t(taille) > SeuilDecodageHorsBoucle &&
              TailleDonneesAnnonceeEnTete(ABuffer, 0, uint32_t(taille), AFormatReception.Chiffreur(),
                                          &AFormatReception.Apercu) >=
                  int64_t(SeuilDonneesHorsBoucle))))
            return decoderHorsBoucle(true);
        ABuffer.Restaurer();
        return false;
    }
    // A clear frame on a ciphered connection is refused unread, but its bytes would still be
    // copied out of the buffer on the loop: a large one leaves it as a ciphered one does.
    if (horsBouclePossible && uint32_t(taille) > SeuilDecodageHorsBoucle)
        return decoderHorsBoucle(false);
    // A frame far above the usual ones leaves its payload's block to nobody: kept, it would
    // hold its size for as long as the process runs.
    auto rendre = qScopeGuard([this] {
        if (FCharge.capacity() > size_t(TailleMaxBlocTravailGarde))
            decltype(FCharge)().swap(FCharge);
    });
    try {
        FCharge.resize(size_t(taille));
        ABuffer.Get(FCharge.data(), uint32_t(taille));
        // A small ciphered frame may yet leave the loop, once its message's head is read: its
        // bytes stay in the buffer until then.
        const bool peutPartir = horsBouclePossible && chiffree;
        if (!peutPartir)
            ABuffer.ReInitSauvegarde();
        auto valider = qScopeGuard([&] {
            if (peutPartir)
                ABuffer.ReInitSauvegarde();
        });

        const uint8_t* zip = FCharge.data();
        int32_t tailleZip = taille;
        QString rapport;
        if (chiffree) {
            if (AFormatReception.Genre != TypeGenreFormatDonnees::GFD_Cryptees)
                return true;
            zip = DechiffrerTrame(AFormatReception.Chiffreur(), FCharge.data(), tailleZip, rapport);
            if (zip == nullptr) {
                Signaler(AAdresse, AIdentMachine, rapport, true);
                return true;
            }
        } else if (AFormatReception.Genre == TypeGenreFormatDonnees::GFD_Cryptees) {
            // Once a connection ciphers, a clear frame can only come from someone who does not
            // hold its key.
            Signaler(AAdresse, AIdentMachine, TramesReseau_RS_TrameEnClairRefusee());
            return true;
        }
        const TypeTableBornesOrdres aucune;
        // Data the loop would take too long to inflate: the frame is decoded again on a worker.
        bool grande = false;
        const bool lu = DecompresserMessage(
            FDecompresseur, FBornes ? *FBornes : aucune, zip, size_t(tailleZip), AMessage, &FDonneesLibres,
            [&](const TypeMessageRecu& AEntete) {
                grande = peutPartir && uint64_t(AEntete.TailleDonnees) >
                                           std::min<uint64_t>(SeuilDonneesHorsBoucle, demande->DonneesPermises);
                return grande ? 0 : TailleMaxDonnees(AEntete);
            },
            rapport);
        if (grande) {
            valider.dismiss();
            AMessage = TypeMessageRecu();
            ABuffer.Restaurer();
            ABuffer.Sauver();
            ABuffer.Get(entete, TailleEnteteTrame);
            return decoderHorsBoucle(false);
        }
        if (!lu) {
            AMessage = TypeMessageRecu();
            Signaler(AAdresse, AIdentMachine, rapport, true);
        }
        return true;
    } catch (const std::bad_alloc&) {
        ABuffer.Clear();
        AMessage = TypeMessageRecu();
        throw;
    } catch (const std::exception& e) {
        ABuffer.Clear();
        AMessage = TypeMessageRecu();
        Signaler(AAdresse, AIdentMachine, Format(TramesReseau_RS_ExceptionDecodage_S(), {MessageDe(e)}));
        return true;
    }
}

void TypeDecodageTrame::Decoder()
{
    while (DecoderTranche() == TypeFinTranche::Suite) {
    }
}

TypeDecodageTrame::TypeFinTranche TypeDecodageTrame::DecoderTranche(const TypePreparationOrdre* APreparer)
{
    const auto debut = std::chrono::steady_clock::now();
    // A step that ends within the slice's bound goes on to the next in the same slice: a small
    // frame's steps take one turn of the workers, not one turn each behind the other parts' slices.
    for (;;) {
        bool etapeFinie = false;
        const TypeFinTranche fin = DecoderEtapes(APreparer, debut, etapeFinie);
        if (fin != TypeFinTranche::Suite || !etapeFinie || std::chrono::steady_clock::now() - debut >= DureeTranche)
            return fin;
    }
}

TypeDecodageTrame::TypeFinTranche TypeDecodageTrame::DecoderEtapes(const TypePreparationOrdre* APreparer,
                                                                   std::chrono::steady_clock::time_point ADebut,
                                                                   bool& AEtapeFinie)
{
    const auto finie = [&] { return std::chrono::steady_clock::now() - ADebut >= DureeTranche; };
    // The step under way ended: the slice may go on to the next one.
    const auto etapeFinie = [&] {
        AEtapeFinie = true;
        return TypeFinTranche::Suite;
    };
    const auto echouer = [&](bool AMalFormee) {
        Lue = false;
        MalFormee = AMalFormee;
        // A block of the reserve stays with the message, for its owner to give back with the
        // sequel as a handled one's: dropped here, it stayed lent until a sweep, which waits while
        // frames are decoded, and frames that fail back to back kept one each resident.
        QByteArray donnees = std::move(Message.Donnees.Octets);
        Message = TypeMessageRecu();
        if (Blocs != nullptr && Blocs->Contient(donnees))
            Message.Donnees.Octets = std::move(donnees);
        Etape = TypeEtapeDecodage::Finie;
        FCharge = decltype(FCharge)();
        FDonneesSurPlace = QByteArray();
        FDecompresseur.reset();
        return TypeFinTranche::Fini;
    };
    try {
        switch (Etape) {
        case TypeEtapeDecodage::Dechiffrer: {
            Lue = false;
            Message = TypeMessageRecu();
            if (EnClair) {
                Octets = TOctetsDetaches();
                Rapport = TramesReseau_RS_TrameEnClairRefusee();
                Etape = TypeEtapeDecodage::Finie;
                return TypeFinTranche::Fini;
            }
            // The payload read off the loop lies in its block already, deciphered where it lies
            // (the block goes back to its reserve with the sequel); what the loop received whole
            // is copied out of its chunks, a piece at a time (into fresh pages, a MiB cost
            // several milliseconds here), a large one into a block of the reserve as a read one
            // would be (a small one would take a kept block from the next large frame).
            if (!ALire && Blocs != nullptr && Octets.Taille() >= TCommunicationTrames::SeuilDonneesHorsBoucle)
                Bloc = Blocs->Prendre(size_t(Octets.Taille()), MargeSurPlace);
            else if (!ALire)
                FCharge.resize(size_t(Octets.Taille()));
            Etape = TypeEtapeDecodage::Copier;
            [[fallthrough]];
        }
        case TypeEtapeDecodage::Copier: {
            while (!ALire && Octets.Taille() > 0) {
                Octets.Copier(Charge() + (TailleCharge() - Octets.Taille()), MorceauCopie);
                if (Octets.Taille() > 0 && finie())
                    return TypeFinTranche::Suite;
            }
            Octets = TOctetsDetaches();
            FTailleZip = int32_t(TailleCharge());
            if (!Chiffreur)
                return echouer(true);
            // Deciphered and digested in slices, as it is inflated: a large payload's would
            // otherwise hold its worker for a third of a second.
            Chiffreur->CommencerSurPlace(Charge(), FTailleZip);
            Etape = TypeEtapeDecodage::DechiffrerSuite;
            [[fallthrough]];
        }
        case TypeEtapeDecodage::DechiffrerSuite: {
            for (size_t tranche = 0; !Chiffreur->PoursuivreSurPlace(MorceauDechiffrement);)
                if ((tranche += MorceauDechiffrement) >= TrancheGonflage || finie())
                    return TypeFinTranche::Suite;
            FZip = TCommunicationTrames::TrameInterieure(Charge(), Chiffreur->TermineSurPlace(),
                                                        FTailleZip, Rapport);
            if (FZip == nullptr)
                return echouer(true);
            FDecompresseur = std::make_unique<TDecompresseurZlib>();
            FDecompresseur->BornerEntree(MorceauFlux);
            FDecompresseur->Demarrer(FZip, size_t(FTailleZip));
            FEnteteLus = 0;
            Etape = TypeEtapeDecodage::Entete;
            return etapeFinie();
        }
        case TypeEtapeDecodage::Entete: {
            // The empty blocks before it are read a piece at a time too.
            for (;;) {
                FEnteteLus += FDecompresseur->Lire(FEntete + FEnteteLus, TailleEnteteMessage - FEnteteLus);
                if (FEnteteLus == TailleEnteteMessage || !FDecompresseur->Suspendu())
                    break;
                if (finie())
                    return TypeFinTranche::Suite;
            }
            // Only a logged-in connection's frames come here, whose data only their rows bound.
            switch (TCommunicationTrames::EnteteMessage(*FDecompresseur, *Bornes, FEntete, FEnteteLus, Message, {},
                                                        Rapport)) {
            case TCommunicationTrames::TypeEnteteLu::Erreur: return echouer(true);
            case TCommunicationTrames::TypeEnteteLu::Complet:
                Lue = true;
                Etape = TypeEtapeDecodage::Preparer;
                break;
            case TCommunicationTrames::TypeEnteteLu::Donnees: Etape = TypeEtapeDecodage::Reserver; break;
            }
            return etapeFinie();
        }
        case TypeEtapeDecodage::Reserver:
            // What it unpacks to is held until its message has been handled: charged before a
            // byte of it is inflated, or the frame waits for room.
            if (Comptes && !Comptes->Reserver(uint64_t(Message.TailleDonnees), Budget))
                return TypeFinTranche::Attente;
            ReserveDonnees = uint64_t(Message.TailleDonnees);
            FSurPlace = false;
            if (Blocs != nullptr && uint64_t(Message.TailleDonnees) >= TCommunicationTrames::SeuilDonneesHorsBoucle) {
                const auto donnees = size_t(Message.TailleDonnees);
                size_t decalage = 0;
                size_t capacite = 0;
                // Where the stream ends in the payload's block: data that would end past it less
                // a piece cannot stay behind it to the end.
                const bool place = !Bloc.isNull() && Blocs->PlaceDansBloc(Bloc, decalage, capacite);
                const size_t finFlux = decalage + size_t(FZip - Charge()) + size_t(FTailleZip);
                if (place && donnees <= capacite && donnees + MorceauGonflage <= finFlux) {
                    Message.Donnees.Octets = Blocs->PartageDuBloc(Bloc, 0, donnees);
                    FSurPlace = true;
                } else {
                    Message.Donnees.Octets = Blocs->Prendre(donnees);
                }
            } else {
                TCommunicationTrames::PreparerDonnees(Message, nullptr);
            }
            FGonfles = 0;
            Etape = TypeEtapeDecodage::Gonfler;
            [[fallthrough]];
        case TypeEtapeDecodage::Gonfler: {
            // A slice at most: its share of the workers is counted in what it unpacks.
            size_t tranche = 0;
            // Until its end is checked: read a piece at a time too, empty blocks may follow.
            for (;;) {
                const size_t avant = FGonfles;
                size_t morceau = MorceauGonflage;
                if (FSurPlace) {
                    // What it writes must end before the next byte the stream reads: data that
                    // catches up with its stream (a compressed part) goes on in a block of its own.
                    const uint8_t* ecrit = Message.Donnees.data() + FGonfles;
                    const uint8_t* lu = FDecompresseur->Position();
                    const size_t avance = lu > ecrit ? size_t(lu - ecrit) : 0;
                    if (avance < std::min(morceau, Message.Donnees.size() - FGonfles)) {
                        FDonneesSurPlace = std::move(Message.Donnees.Octets);
                        Message.Donnees.Octets = Blocs->Prendre(FDonneesSurPlace.size());
                        FSurPlace = false;
                        FDeplaces = 0;
                        Etape = TypeEtapeDecodage::Deplacer;
                        return etapeFinie();
                    }
                    morceau = std::min(morceau, avance);
                }
                if (!TCommunicationTrames::GonflerDonnees(*FDecompresseur, Message, FGonfles, morceau, Rapport))
                    return echouer(true);
                tranche += FGonfles - avant;
                if (FGonfles >= Message.Donnees.size() && !FDecompresseur->Suspendu())
                    break;
                if (tranche >= TrancheGonflage || finie())
                    return TypeFinTranche::Suite;
            }
            Lue = true;
            FDecompresseur.reset();
            FCharge = decltype(FCharge)();
            Etape = TypeEtapeDecodage::Preparer;
            // A large order's preparation takes a slice of its own.
            return Message.Donnees.size() > TCommunicationTrames::SeuilDonneesHorsBoucle ? TypeFinTranche::Suite
                                                                                           : etapeFinie();
        }
        case TypeEtapeDecodage::Deplacer:
            // What was inflated in the payload's block, copied out a piece at a time.
            while (FDeplaces < FGonfles) {
                const size_t n = std::min(MorceauCopie, FGonfles - FDeplaces);
                std::memcpy(Message.Donnees.data() + FDeplaces, FDonneesSurPlace.constData() + FDeplaces, n);
                FDeplaces += n;
                if (FDeplaces < FGonfles && finie())
                    return TypeFinTranche::Suite;
            }
            FDonneesSurPlace = QByteArray();
            Etape = TypeEtapeDecodage::Gonfler;
            return etapeFinie();
        case TypeEtapeDecodage::Preparer:
            FDecompresseur.reset();
            FCharge = decltype(FCharge)();
            // The order read with its blocks unfilled: they are copied once the loop knows its rights.
            if (APreparer != nullptr)
                PreparerOrdre(*APreparer);
            Etape = TypeEtapeDecodage::Finie;
            return TypeFinTranche::Fini;
        case TypeEtapeDecodage::Finie: return TypeFinTranche::Fini;
        }
    } catch (const std::exception& e) {
        Rapport = orv::Format(TramesReseau_RS_ExceptionDecodage_S(), {MessageDe(e)});
        return echouer(false);
    }
    return TypeFinTranche::Fini;
}

uint8_t* TypeDecodageTrame::Charge()
{
    // Written where it lies (received, deciphered): never QByteArray::data(), which would copy
    // the block its reserve shares first.
    return Bloc.isNull() ? FCharge.data() : reinterpret_cast<uint8_t*>(Bloc.data_ptr().data());
}

size_t TypeDecodageTrame::TailleCharge() const
{
    return Bloc.isNull() ? FCharge.size() : size_t(Bloc.size());
}

void TypeDecodageTrame::PreparerOrdre(const TypePreparationOrdre& APreparer)
{
    Preparation.reset();
    if (!APreparer || !Lue || Message.OrdreID != CM_ENVOYER_OrdreReseau)
        return;
    TypeEnvoiOrdreReseau envoi;
    // What is wrong with its head the loop reports, reading it again.
    if (!TypeEnvoiOrdreReseau::Lire(Message.Donnees.data(), uint32_t(Message.Donnees.size()), envoi) ||
        envoi.Version != 1 || envoi.TailleOrdre <= TCommunicationTrames::SeuilDonneesHorsBoucle)
        return;
    try {
        Preparation = APreparer(envoi.NomOrdre, QByteArray::fromRawData(reinterpret_cast<const char*>(envoi.Ordre),
                                                                        qsizetype(envoi.TailleOrdre)));
    } catch (...) {
        // The order is then read on the loop, which reports what is wrong with it.
        Preparation.reset();
    }
}

void TCommunicationTrames::TerminerDecodage(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                            TypeDecodageTrame& ADecodage)
{
    ADecodage.Chiffreur.reset();
    Signaler(AAdresse, AIdentMachine, ADecodage.Rapport, ADecodage.MalFormee);
}

void TCommunicationTrames::Signaler(const sockaddr_in& AAdresse, const QString& AIdentMachine, const QString& ARapport,
                                    bool AMalFormee)
{
    if (ARapport.isEmpty())
        return;
    if (AMalFormee)
        SignalerMalFormee(AAdresse, AIdentMachine, ARapport);
    else
        Signaler(AAdresse, AIdentMachine, ARapport);
}

const uint8_t* TCommunicationTrames::DechiffrerTrame(TChiffreurClientServeur& AChiffreur, uint8_t* ACharge,
                                                     int32_t& ATaille, QString& ARapport)
{
    return TrameInterieure(ACharge, AChiffreur.DechiffrerSurPlace(ACharge, ATaille), ATaille, ARapport);
}

const uint8_t* TCommunicationTrames::TrameInterieure(const uint8_t* ACharge, int AClair, int32_t& ATaille,
                                                     QString& ARapport)
{
    const int clair = AClair;
    if (clair < 0)
        return nullptr;
    const uint8_t* donnees = ACharge + TChiffreurClientServeur::TailleEntete;
    // The clear data is a whole zipped frame: version and format (not checked), size, zlib.
    const int32_t interieure = clair >= TailleEnteteTrame ? int32_t(LireU32(donnees + 2)) : -1;
    if (interieure < 0 || interieure > clair - TailleEnteteTrame) {
        ARapport = TramesReseau_RS_TrameInterieureTropGrande();
        return nullptr;
    }
    ATaille = interieure;
    return donnees + TailleEnteteTrame;
}

TCommunicationTrames::TypeEnteteLu TCommunicationTrames::LireEnteteMessage(
    TDecompresseurZlib& ADecompresseur, const TypeTableBornesOrdres& ABornes, const uint8_t* AZip, size_t ATaille,
    TypeMessageRecu& AMessage, const std::function<uint32_t(const TypeMessageRecu&)>& ATailleMaxDonnees,
    QString& ARapport)
{
    ADecompresseur.Demarrer(AZip, ATaille);
    uint8_t entete[TailleEnteteMessage];
    const size_t lus = ADecompresseur.Lire(entete, TailleEnteteMessage);
    return EnteteMessage(ADecompresseur, ABornes, entete, lus, AMessage, ATailleMaxDonnees, ARapport);
}

TCommunicationTrames::TypeEnteteLu TCommunicationTrames::EnteteMessage(
    TDecompresseurZlib& ADecompresseur, const TypeTableBornesOrdres& ABornes, const uint8_t* AEntete, size_t ALus,
    TypeMessageRecu& AMessage, const std::function<uint32_t(const TypeMessageRecu&)>& ATailleMaxDonnees,
    QString& ARapport)
{
    const uint8_t* entete = AEntete;
    if (ALus != TailleEnteteMessage) {
        ARapport = ADecompresseur.Terminer() == TDecompresseurZlib::TypeFin::Terminee
                       ? TramesReseau_RS_MessageSansEntete()
                       : TramesReseau_RS_DonneesCompresseesAbimees();
        return TypeEnteteLu::Erreur;
    }
    const uint32_t ordreID = LireU32(entete + 2);
    const auto tailleDonnees = int32_t(LireU32(entete + 11));
    if (tailleDonnees < 0) {
        ARapport = TramesReseau_RS_TailleDonneesNegative();
        return TypeEnteteLu::Erreur;
    }
    AMessage.OrdreID = ordreID;
    AMessage.InfosEchange = TypeInfosEchange::Lire(entete + 6);
    AMessage.TailleDonnees = tailleDonnees;
    // The row bounds the inflation: a message it refuses anyway (unknown code, size out of
    // bounds, heartbeat) is dispatched for its report without inflating its data.
    const auto ligne = ordreID != CM_ORDRE_NUL ? ABornes.find(ordreID) : ABornes.end();
    if (ligne == ABornes.end() || uint32_t(tailleDonnees) < ligne->second.TailleMin ||
        uint32_t(tailleDonnees) > ligne->second.TailleMax)
        return TypeEnteteLu::Complet;
    if (ATailleMaxDonnees && uint32_t(tailleDonnees) > ATailleMaxDonnees(AMessage)) {
        AMessage.DonneesRefusees = true;
        return TypeEnteteLu::Complet;
    }
    return TypeEnteteLu::Donnees;
}

void TCommunicationTrames::PreparerDonnees(TypeMessageRecu& AMessage, QByteArray* ADonneesLibres)
{
    const auto attendu = qsizetype(AMessage.TailleDonnees);
    QByteArray& donnees = AMessage.Donnees.Octets;
    // The block the last message gave back, unless a message still being handled holds it. The
    // size is known: the block is taken once, and left unfilled (the pages an announced size
    // that never comes out would claim are never touched).
    if (ADonneesLibres != nullptr && attendu <= ADonneesLibres->capacity())
        donnees.swap(*ADonneesLibres);
    donnees.resize(attendu);
}

bool TCommunicationTrames::GonflerDonnees(TDecompresseurZlib& ADecompresseur, TypeMessageRecu& AMessage,
                                          size_t& AGonfles, size_t AAuPlus, QString& ARapport)
{
    const size_t attendu = AMessage.Donnees.size();
    const size_t morceau = std::min(AAuPlus, attendu - AGonfles);
    const size_t sortis = ADecompresseur.Lire(AMessage.Donnees.data() + AGonfles, morceau);
    AGonfles += sortis;
    if (ADecompresseur.Suspendu())
        return true;
    if (sortis < morceau) {
        ARapport = TramesReseau_RS_DonneesCompresseesAbimees();
        return false;
    }
    if (AGonfles < attendu)
        return true;
    switch (ADecompresseur.Terminer()) {
    case TDecompresseurZlib::TypeFin::Terminee:
    case TDecompresseurZlib::TypeFin::Suspendue: return true;
    case TDecompresseurZlib::TypeFin::Deborde: ARapport = TramesReseau_RS_DonneesAuDelaTaille(); return false;
    case TDecompresseurZlib::TypeFin::Abimee: ARapport = TramesReseau_RS_DonneesCompresseesAbimees(); return false;
    }
    return false;
}

bool TCommunicationTrames::DecompresserMessage(TDecompresseurZlib& ADecompresseur, const TypeTableBornesOrdres& ABornes,
                                               const uint8_t* AZip, size_t ATaille, TypeMessageRecu& AMessage,
                                               QByteArray* ADonneesLibres,
                                               const std::function<uint32_t(const TypeMessageRecu&)>& ATailleMaxDonnees,
                                               QString& ARapport)
{
    switch (LireEnteteMessage(ADecompresseur, ABornes, AZip, ATaille, AMessage, ATailleMaxDonnees, ARapport)) {
    case TypeEnteteLu::Erreur: return false;
    case TypeEnteteLu::Complet: return true;
    case TypeEnteteLu::Donnees: break;
    }
    PreparerDonnees(AMessage, ADonneesLibres);
    size_t gonfles = 0;
    return GonflerDonnees(ADecompresseur, AMessage, gonfles, AMessage.Donnees.size(), ARapport);
}

bool TCommunicationTrames::TraiterOrdreReseau(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                              TypeMessageRecu& AMessage)
{
    AvantTraitementOrdre(AAdresse, AMessage.InfosEchange, AMessage.OrdreID);
    if (AMessage.OrdreID == CM_ORDRE_NUL) {
        if (AMessage.TailleDonnees > 0)
            Signaler(AAdresse, AIdentMachine,
                     Format(TramesReseau_RS_HeartBitAvecParametres_D(), {int64_t(AMessage.TailleDonnees)}));
        return true;
    }
    const TypeOrdreReseau* ordre = FTableOrdreReseau->Chercher(AMessage.OrdreID);
    if (ordre == nullptr) {
        Signaler(AAdresse, AIdentMachine, Format(TramesReseau_RS_OrdreNonTrouve_X(), {AMessage.OrdreID}));
        return true;
    }
    if (TraceActive())
        Tracer(Format(TramesReseau_RS_TraceTraiterOrdreReseau_XSDSX(),
                      {uint64_t(reinterpret_cast<uintptr_t>(this)), GetNomProtocole(),
                       AMessage.InfosEchange.IdentConnexion, ordre->Nom, AMessage.OrdreID}));
    const auto taille = uint64_t(AMessage.TailleDonnees);
    if (taille < ordre->TailleMin || taille > ordre->TailleMax) {
        Signaler(AAdresse, AIdentMachine,
                 Format(TramesReseau_RS_TailleHorsBornes_DDDSX(),
                        {int64_t(taille), ordre->TailleMin, ordre->TailleMax, ordre->Nom, AMessage.OrdreID}));
        return true;
    }
    if (AMessage.DonneesRefusees) {
        Signaler(AAdresse, AIdentMachine,
                 Format(TramesReseau_RS_DonneesRefusees_DSX(), {int64_t(taille), ordre->Nom, AMessage.OrdreID}));
        return true;
    }
    if (!ordre->TraitementOrdre)
        return false;
    // The handler may define nothing new, but it may send or read through this object: it
    // works on its own copy of the data and of the row's handler.
    const TypeTraitementOrdre traitement = ordre->TraitementOrdre;
    QByteArray donnees = std::move(AMessage.Donnees.Octets);
    try {
        bool suite = false;
        {
            const QScopedValueRollback<QByteArray*> enCours(FDonneesEnCours, &donnees);
            suite = traitement(AAdresse, AMessage.InfosEchange, AMessage.OrdreID,
                               donnees.isEmpty() ? nullptr : donnees.constData(), uint32_t(donnees.size()));
        }
        // The data's block serves the next message. Only when the read goes on: a handler that
        // stops it may have ended this object too.
        if (suite && donnees.isDetached() && donnees.capacity() <= qsizetype(TailleMaxBlocTravailGarde) &&
            FDonneesLibres.capacity() == 0) {
            donnees.resize(0);
            FDonneesLibres = std::move(donnees);
        } else if (suite) {
            RendreDonnees(std::move(donnees));
        }
        return suite;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const Exception& e) {
        // The handler reports its own failures; the read stops until the next bytes arrive.
        if (TraceActive())
            Tracer(Format(TramesReseau_RS_ExceptionDecodage_S(), {e.Message()}));
        return false;
    }
}

bool TypeEnvoiOrdreReseau::Lire(const void* AParametre, uint32_t ATaille, TypeEnvoiOrdreReseau& AEnvoi,
                                QString* ARaison)
{
    AEnvoi = TypeEnvoiOrdreReseau();
    const auto* octets = static_cast<const uint8_t*>(AParametre);
    if (octets == nullptr || ATaille < TailleEnteteEnvoiOrdreReseau) {
        if (ARaison)
            *ARaison = TramesReseau_RS_TailleOrdreAuDelaDonnees();
        return false;
    }
    if (!LireChaineCourte128(octets + 7, AEnvoi.NomOrdre)) {
        if (ARaison)
            *ARaison = TramesReseau_RS_NomOrdreTropLong();
        return false;
    }
    AEnvoi.Version = octets[0];
    AEnvoi.InfosEchange = TypeInfosEchange::Lire(octets + 2);
    AEnvoi.AutorisationsSpeciales = int32_t(LireU32(octets + 265));
    AEnvoi.IdentifiantInterlocuteur = int32_t(LireU32(octets + 269));
    AEnvoi.TailleOrdre = LireU32(octets + 273);
    if (AEnvoi.TailleOrdre > ATaille - TailleEnteteEnvoiOrdreReseau) {
        if (ARaison)
            *ARaison = TramesReseau_RS_TailleOrdreAuDelaDonnees();
        AEnvoi = TypeEnvoiOrdreReseau();
        return false;
    }
    AEnvoi.Ordre = octets + TailleEnteteEnvoiOrdreReseau;
    return true;
}

bool TCommunicationTrames::LireEnvoiOrdreReseau(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                                const void* AParametre, uint32_t ATaille, TypeEnvoiOrdreReseau& AEnvoi)
{
    QString raison;
    if (TypeEnvoiOrdreReseau::Lire(AParametre, ATaille, AEnvoi, &raison))
        return true;
    SignalerMalFormee(AAdresse, AIdentMachine, raison);
    return false;
}

bool TCommunicationTrames::LireReponseOrdreReseau(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                                                  const void* AParametre, uint32_t ATaille,
                                                  TypeReponseOrdreReseau& AReponse)
{
    AReponse = TypeReponseOrdreReseau();
    const auto* octets = static_cast<const uint8_t*>(AParametre);
    if (octets == nullptr || ATaille < TailleEnteteReponseOrdreReseau) {
        SignalerMalFormee(AAdresse, AIdentMachine, TramesReseau_RS_TailleOrdreAuDelaDonnees());
        return false;
    }
    if (!LireChaineCourte128(octets, AReponse.NomOrdre)) {
        SignalerMalFormee(AAdresse, AIdentMachine, TramesReseau_RS_NomOrdreTropLong());
        return false;
    }
    AReponse.TailleReponse = LireU32(octets + 258);
    if (AReponse.TailleReponse > ATaille - TailleEnteteReponseOrdreReseau) {
        SignalerMalFormee(AAdresse, AIdentMachine, TramesReseau_RS_TailleOrdreAuDelaDonnees());
        AReponse = TypeReponseOrdreReseau();
        return false;
    }
    AReponse.Reponse = octets + TailleEnteteReponseOrdreReseau;
    return true;
}

} // namespace orv
