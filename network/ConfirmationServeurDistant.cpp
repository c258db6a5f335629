/*
 * Runs a one-shot exchange over TCP and reduces it to one result. Demarrer arms the deadline and
 * asks for the connection, SurConnexion sends the host record, and Lire feeds what arrives to the
 * inherited frame decoder, which hands a host order to TraiterEnvoyerHost. Failure, closure,
 * deadline and answer all end in Conclure, where FTermine lets only the first one count.
 * SurResultat must be set before Demarrer, which can conclude before it returns.
 */
#include "network/ConfirmationServeurDistant.h"

#include "network/HorlogeReseau.h"
#include "network/OrdresReseau.h"

#include <QCoreApplication>

#include <arpa/inet.h>

namespace orv {

TConfirmationServeurDistant::TConfirmationServeurDistant(const sockaddr_in& AServeur,
                                                         const TypeEnvoiHostClient& AHostClient,
                                                         const QString& ANomApplication)
    : FServeur(AServeur), FHostClient(AHostClient), FNomApplication(ANomApplication), FBuffer(NouveauBuffer())
{
    // The bounds admit any size from 53 to 10240 bytes; TraiterEnvoyerHost then insists on the
    // exact record size.
    DefinirOrdreReseau(CM_ENVOYER_HOST, QStringLiteral("CM_ENVOYER_HOST"), 53, 10240,
                       [this](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void* p, uint32_t t) {
                           return TraiterEnvoyerHost(p, t);
                       });
    // A server asks every new peer to describe itself: the record sent at once answers it.
    DefinirOrdreReseau(
        CM_DEMANDER_HOST, QStringLiteral("CM_DEMANDER_HOST"), 0, 0,
        [](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) { return true; });
    FSocket.DefinirEvenements(
        {[this](int ACode) { SurConnexion(ACode); }, [this] { Lire(); }, [this](int) { SurFermeture(); }});
}

TConfirmationServeurDistant::~TConfirmationServeurDistant()
{
    FTimer.reset();
    // The callbacks capture this, so they are removed before the socket closes: a close event can
    // then no longer reach Conclure and call the owner during destruction.
    FSocket.DefinirEvenements({});
    FSocket.Fermer();
}

void TConfirmationServeurDistant::Demarrer(int ADelaiMs)
{
    if (FDemarre)
        return;
    FDemarre = true;
    // A TDateTime counts in days: 3000 ms adds 3000 / 86,400,000, about 0.0000347.
    FEcheance = TDateTime(double(MaintenantReseau()) + double(ADelaiMs) / MSecsPerDay);
    // Without a Qt application no timer is made, and the owner must call Verifier itself.
    if (QCoreApplication::instance() != nullptr) {
        FTimer = std::make_unique<QTimer>();
        FTimer->setSingleShot(true);
        FTimer->setInterval(ADelaiMs);
        QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Verifier(); });
        FTimer->start();
    }
    // Comes after the timer is armed, so that Conclure finds it and stops it if the request fails
    // at once.
    if (FSocket.Connecter(FServeur) != 0)
        Conclure(TypeResultatConfirmation::RC_SansReponse);
}

void TConfirmationServeurDistant::Verifier()
{
    if (!FDemarre || FTermine || EcartMillisecondes(MaintenantReseau(), FEcheance) > 0)
        return;
    Conclure(FOctetsRecus > 0 ? TypeResultatConfirmation::RC_ReponseNonConforme
                              : TypeResultatConfirmation::RC_SansReponse);
}

void TConfirmationServeurDistant::SurConnexion(int ACode)
{
    if (ACode != 0) {
        Conclure(TypeResultatConfirmation::RC_SansReponse);
        return;
    }
    uint8_t donnees[TypeEnvoiHostClient::Taille];
    FHostClient.Ecrire(donnees);
    EnvoyerOrdreRecord({0, TypeGenreEchange::GE_Unique}, CM_ENVOYER_HOST, donnees, int(sizeof(donnees)));
}

void TConfirmationServeurDistant::Lire()
{
    uint8_t octets[4096];
    int lu;
    // FTermine is tested before each read, because decoding the previous block may have concluded
    // and closed the socket.
    while (!FTermine && (lu = FSocket.Recevoir(octets, int(sizeof(octets)))) > 0) {
        FOctetsRecus += uint32_t(lu);
        // The count covers the whole connection, decoded frames included: sixteen full reads of
        // 4096 bytes make 65536 and pass, one byte more concludes.
        if (FOctetsRecus > MaximumOctetsRecus) {
            Conclure(TypeResultatConfirmation::RC_ReponseNonConforme);
            return;
        }
        FBuffer->Put(octets, uint32_t(lu));
        TraiterDonneesRecues(*FBuffer, FServeur, FFormatReception, QString());
    }
}

void TConfirmationServeurDistant::SurFermeture()
{
    Conclure(FOctetsRecus > 0 ? TypeResultatConfirmation::RC_ReponseNonConforme
                              : TypeResultatConfirmation::RC_SansReponse);
}

bool TConfirmationServeurDistant::TraiterEnvoyerHost(const void* AParametre, uint32_t ATaille)
{
    if (FTermine)
        return false;
    // The size is checked first because Lire receives only a pointer and cannot know where the
    // data end.
    if (ATaille != uint32_t(TypeEnvoiHostServeur::Taille) || AParametre == nullptr) {
        Conclure(TypeResultatConfirmation::RC_ReponseNonConforme);
        return false;
    }
    const TypeEnvoiHostServeur host = TypeEnvoiHostServeur::Lire(static_cast<const uint8_t*>(AParametre));
    // sin_port is in network byte order: port 8080 would read as 36895 on a little-endian machine
    // without ntohs.
    const bool conforme =
        host.VersionBase.NomApplication.TexteBorne() == FNomApplication && host.PortTCP == ntohs(FServeur.sin_port);
    Conclure(conforme ? TypeResultatConfirmation::RC_Confirme : TypeResultatConfirmation::RC_ReponseNonConforme);
    return false;
}

void TConfirmationServeurDistant::EnvoyerTrame(const TypeInfosEchange& /*AInfosEchange*/, const QByteArray& AEnveloppe)
{
    QByteArray trame;
    if (FSocket.Connecte() && PreparerTrameDestinataire(AEnveloppe, FFormatEmission, trame))
        FSocket.Envoyer(trame.constData(), int(trame.size()));
}

void TConfirmationServeurDistant::SignalerMauvaisFormat(const sockaddr_in& /*AAdresseIp*/,
                                                        const QString& /*AIdentMachine*/, const QString& /*ARaison*/)
{}

void TConfirmationServeurDistant::Conclure(TypeResultatConfirmation AResultat)
{
    if (FTermine)
        return;
    // Set before the socket closes and the owner is called, so that a nested call to Conclure
    // returns at once and the first result stands.
    FTermine = true;
    FResultat = AResultat;
    // Stopped, not freed: this may run from the timer's own signal.
    if (FTimer)
        FTimer->stop();
    FSocket.Fermer();
    if (SurResultat) {
        // Calling a copy keeps the running function alive even if the owner replaces SurResultat
        // from inside it.
        const TSurResultat surResultat = SurResultat;
        surResultat(AResultat);
    }
}

} // namespace orv
