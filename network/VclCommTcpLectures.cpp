// The TCP server's large frames received off the loop thread: once a logged-in connection's
// frame head says its payload is large, the loop leaves its socket alone and a reading thread
// receives the rest into a block kept from frame to frame, where a worker then deciphers and
// inflates it. The read takes its room in the budget as its bytes come, so that a peer that
// trickles holds no more than it sent; one that finds no room waits for it with its socket
// unread, so that the system holds its sender back: it is answered later, never cut for
// another's frame.

#include "network/VclCommTcp.h"

#include "platform/text/Format.h"

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace orv {

namespace {

constexpr int NiveauLecture = 2;

} // namespace

void TCommunicationTcpServeur::OffrirLectureHorsBoucle(const TConnexionTcp& AConnexion,
                                                      TypeDecodageTrame& ADecodage) const
{
    if (FSeuilLectureHorsBoucle == 0 || !FSocket)
        return;
    const ISocketClient* socket = FSocket->Client(AConnexion.Client().SocketClient);
    if (socket == nullptr || socket->Descripteur() < 0)
        return;
    // Its room is taken as its bytes come, by the reading thread: none is asked at its head.
    ADecodage.SeuilLecture = FSeuilLectureHorsBoucle;
}

void TCommunicationTcpServeur::RetenirLecture(TConnexionTcp& AConnexion, bool ARetenue)
{
    if (AConnexion.LectureRetenue == ARetenue)
        return;
    AConnexion.LectureRetenue = ARetenue;
    // Before authentication the back-pressure on answers decides alone; a connection waiting for
    // room in the budget is read again when some comes back.
    if (AConnexion.LectureSuspendue || AConnexion.AttendPlace)
        return;
    if (ISocketClient* socket = FSocket ? FSocket->Client(AConnexion.Client().SocketClient) : nullptr)
        socket->SuspendreLecture(ARetenue);
}

void TCommunicationTcpServeur::RelireAttenteLecture()
{
    // Room came back: the reads that wait for some try again, after the frames that waited on
    // the loop took theirs.
    if (FLectures && FLectures->EnCours() > 0)
        FLectures->Reveiller();
}

void TCommunicationTcpServeur::AbandonnerLecture(int32_t AIdent)
{
    // The duplicate would keep the peer's connection open, and the reader on it, for nothing.
    if (const auto enCours = FLecturesConnexions.find(AIdent); enCours != FLecturesConnexions.end()) {
        if (FLectures)
            FLectures->Abandonner(*enCours->second);
        FLecturesConnexions.erase(enCours);
    }
}

void TCommunicationTcpServeur::FermerLecture(int32_t AIdent)
{
    if (const auto enCours = FLecturesConnexions.find(AIdent); enCours != FLecturesConnexions.end() && FLectures)
        FLectures->Fermer(*enCours->second);
}

void TCommunicationTcpServeur::RendreBlocTrame(QByteArray&& ABloc)
{
    FBlocsTrames.Rendre(std::move(ABloc),
                        [this](std::shared_ptr<TBlocTrame> ALibre) { RendreHorsBoucle(std::move(ALibre)); });
}

void TCommunicationTcpServeur::RendreBlocsTramesInactifs()
{
    // Not while a large frame is on its way: a sender slower than the delay would find the
    // blocks the last frame left gone once its payload has come. On its way means its bytes still
    // come: a peer that trickles a frame a byte a minute would otherwise keep them resident for
    // ever, uncharged, however large.
    const auto maintenant = TReserveBlocsTrames::Horloge::now();
    if (const uint64_t lus = OctetsLusHorsBoucle(); lus != FOctetsLusVus) {
        FOctetsLusVus = lus;
        FProgresLecturesVu = maintenant;
    }
    const bool enProgres = (LecturesEnCours() > 0 || LecturesEnAttenteDePlace() > 0) &&
                           maintenant - FProgresLecturesVu < std::chrono::milliseconds(TReserveBlocsTrames::DelaiGardeMs);
    if (FNombreDecodages > 0 || enProgres)
        return;
    FBlocsTrames.RendreInactifs([this](std::shared_ptr<TBlocTrame> ALibre) { RendreHorsBoucle(std::move(ALibre)); },
                                maintenant);
}

void TCommunicationTcpServeur::LireHorsBoucle(const TypeReponseDifferee& AAttente,
                                              std::shared_ptr<TypeDecodageTrame> ADecodage,
                                              const sockaddr_in& AAdresse, const QString& AMachine)
{
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AAttente.IdentRacine) : nullptr;
    ISocketClient* socket =
        connexion != nullptr && FSocket ? FSocket->Client(connexion->Client().SocketClient) : nullptr;
    // A duplicate of its own: a number the loop closes meanwhile and the system gives again is
    // never read for this frame.
    const int duplicata = socket != nullptr ? ::fcntl(socket->Descripteur(), F_DUPFD_CLOEXEC, 0) : -1;
    // The frame's end, whether it came whole or not: its room back, its block kept, its
    // connection read again.
    // Its room: what came on the loop is held already; the reading thread takes the rest's.
    const uint64_t debut = std::min<uint64_t>(ADecodage->Octets.Taille(), ADecodage->Taille);
    FChargeDecodages->Ajouter(debut);
    ADecodage->Reserve = debut;
    const auto abandonner = [this, AAttente](TypeDecodageTrame& ADecodageAbandonne) {
        // The waiting decodings resume as the waiting reads do (RelireAttenteDecodage).
        RendreCharge(std::exchange(ADecodageAbandonne.Reserve, 0), std::exchange(ADecodageAbandonne.ReserveDonnees, 0));
        RendreBlocTrame(std::move(ADecodageAbandonne.Bloc));
        if (const auto attente = FReponsesDifferees.find(AAttente.IdentRacine);
            attente != FReponsesDifferees.end() && attente->second == AAttente.Serie)
            FReponsesDifferees.erase(attente);
        TConnexionTcp* restante =
            FTableClientConnecte ? FTableClientConnecte->Connexion(AAttente.IdentRacine) : nullptr;
        if (restante != nullptr && restante->SerieDecodage == AAttente.Serie) {
            restante->SerieDecodage = 0;
            RetenirLecture(*restante, false);
            // What the peer sent after the frame's start is no frame: the connection goes.
            if (ISocketClient* s = FSocket ? FSocket->Client(restante->Client().SocketClient) : nullptr)
                s->Fermer();
            else
                RetirerSiPairParti(AAttente.IdentRacine);
        }
        RelireAttenteDecodage();
    };
    if (duplicata < 0) {
        abandonner(*ADecodage);
        return;
    }
    FDebutsLectures += debut;
    RetenirLecture(*connexion, true);
    if (!FLectures)
        FLectures = std::make_unique<TLecturesHorsBoucle>([this, charge = FChargeDecodages](uint64_t AOctets,
                                                                                          bool AForcee) {
            // The read beyond the budget goes alone, but one that lost its turn keeps what it took:
            // whatever turns were lost, the reads pass the budget by one frame's ceiling at most.
            const uint64_t budget = FBudgetLectures.load(std::memory_order_relaxed);
            if (charge->Place(AForcee ? PlafondAuDela() : budget) < AOctets)
                return false;
            charge->Ajouter(AOctets);
            return true;
        },
        [this, charge = FChargeDecodages] { return charge->Place(PlafondAuDela()); });
    // Behind the room its data may take where it lies (TypeDecodageTrame::SurPlace). A payload
    // known large by its data alone, small on the wire, takes a block of the small kind, kept
    // from one such frame to the next: a large kept block would be the next large frame's, and
    // the heap's block was fresh pages each time.
    static_assert(SeuilDonneesHorsBoucle <= TReserveBlocsTrames::CapacitePetitBloc);
    ADecodage->Bloc = ADecodage->Taille >= SeuilDonneesHorsBoucle
                          ? FBlocsTrames.Prendre(size_t(ADecodage->Taille), TypeDecodageTrame::MargeSurPlace)
                          : FBlocsTrames.Prendre(size_t(ADecodage->Taille));
    auto lecture = std::make_shared<TLecturesHorsBoucle::TypeLecture>();
    lecture->Descripteur = duplicata;
    lecture->Debut = std::move(ADecodage->Octets);
    // Not QByteArray::data(): the reserve shares the block, which would be copied first.
    lecture->Bloc = reinterpret_cast<uint8_t*>(ADecodage->Bloc.data_ptr().data());
    lecture->Taille = ADecodage->Taille;
    lecture->Accorde = debut;
    lecture->DelaiProgressionMs = FDelaiProgressionTrameMs;
    FLecturesConnexions[AAttente.IdentRacine] = lecture;
    FLectures->Lire(std::move(lecture), [this, AAttente, ADecodage, AAdresse, AMachine, abandonner,
                                         debut](TLecturesHorsBoucle::TypeLecture& ALecture) {
        // Its room is now its decoding's, or given back with it.
        FDebutsLectures -= debut;
        if (const auto enCours = FLecturesConnexions.find(AAttente.IdentRacine);
            enCours != FLecturesConnexions.end() && enCours->second.get() == &ALecture)
            FLecturesConnexions.erase(enCours);
        // The room its steps took, now its decoding's or given back with it.
        ADecodage->Reserve = ALecture.Accorde;
        if (ALecture.Complete) {
            SoumettreDecodage(AAttente, ADecodage, AAdresse, AMachine);
            return;
        }
        if (ALecture.SansProgres)
            TracerReseau(Format(VclCommTcp_RS_TrameBloquee_D(), {AAttente.IdentRacine}), NiveauLecture);
        abandonner(*ADecodage);
    });
}

} // namespace orv
