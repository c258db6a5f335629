#pragma once
// Confirms that a server announced over UDP is what it claims: a connection to the TCP port it
// named, this program's host record sent, and the server's host record awaited. A datagram's
// source can be forged, a TCP answer cannot come from an address that is not the peer's, so only
// an answer there proves a server of the expected application on that port.
//
// The check never holds the main loop: the connection and the answer arrive through the socket
// loop, and the owner ends the wait by calling Verifier (its timer, or a test after moving the
// network clock). The owner hears the outcome once, through SurResultat; it may not free the
// object from there.

#include "network/BufferDynamique.h"
#include "network/TramesReseau.h"
#include "network/VclCommIp.h"
#include "platform/net/SocketConnexionTcp.h"
#include "platform/rtl/DateTime.h"

#include <QTimer>
#include <netinet/in.h>

#include <functional>
#include <memory>

namespace orv {

enum class TypeResultatConfirmation : uint8_t {
    // The peer answered with the host record of a server of the expected application, on the
    // port it was reached at.
    RC_Confirme,
    // No connection, or nothing came back before the end of the wait or of the connection.
    RC_SansReponse,
    // Something came back, but not such a record.
    RC_ReponseNonConforme,
};

class TConfirmationServeurDistant : public TCommunicationTrames
{
    ORV_CLASSE(TConfirmationServeurDistant, TCommunicationTrames)
public:
    static constexpr int DelaiParDefautMs = 3000;
    // What a peer may send before its record: a server says little before it, so more is not
    // an answer worth reading.
    static constexpr uint32_t MaximumOctetsRecus = 65536;

    using TSurResultat = std::function<void(TypeResultatConfirmation AResultat)>;

    // AHostClient: this program's record as sent; ANomApplication: the application name the
    // server's record must carry.
    TConfirmationServeurDistant(const sockaddr_in& AServeur, const TypeEnvoiHostClient& AHostClient,
                                const QString& ANomApplication);
    ~TConfirmationServeurDistant() override;

    // Asks for the connection; the outcome comes within the delay (at once when the connection
    // cannot even be asked for).
    void Demarrer(int ADelaiMs = DelaiParDefautMs);
    // Ends the wait when its delay has passed on the network clock.
    void Verifier();

    bool Termine() const { return FTermine; }
    TypeResultatConfirmation Resultat() const { return FResultat; }
    const sockaddr_in& Serveur() const { return FServeur; }
    // The local end of the connection once made (0 before).
    const sockaddr_in& AdresseLocale() const { return FSocket.AdresseLocale(); }

    TSurResultat SurResultat;

protected:
    void EnvoyerTrame(const TypeInfosEchange& AInfosEchange, const QByteArray& AEnveloppe) override;
    // A frame that does not read is no server's answer, but it ends nothing by itself: the
    // record may still follow.
    void SignalerMauvaisFormat(const sockaddr_in& AAdresseIp, const QString& AIdentMachine,
                               const QString& ARaison) override;

private:
    void SurConnexion(int ACode);
    void Lire();
    void SurFermeture();
    bool TraiterEnvoyerHost(const void* AParametre, uint32_t ATaille);
    void Conclure(TypeResultatConfirmation AResultat);

    sockaddr_in FServeur;
    TypeEnvoiHostClient FHostClient;
    QString FNomApplication;
    TSocketConnexionTcp FSocket;
    Ref<TBufferDynamique> FBuffer;
    TypeFormatFluxDonnees FFormatEmission;
    TypeFormatFluxDonnees FFormatReception;
    uint32_t FOctetsRecus = 0;
    TDateTime FEcheance;
    bool FDemarre = false;
    bool FTermine = false;
    TypeResultatConfirmation FResultat = TypeResultatConfirmation::RC_SansReponse;
    std::unique_ptr<QTimer> FTimer;
};

} // namespace orv
