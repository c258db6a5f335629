#pragma once
// The SMTP client's TCP connection: non-blocking, waited on with poll, so that the client either
// blocks for at most its time-out or gives the interface a turn between short waits.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace orv {

class TSocketSmtp
{
public:
    TSocketSmtp() = default;
    ~TSocketSmtp();
    TSocketSmtp(const TSocketSmtp&) = delete;
    TSocketSmtp& operator=(const TSocketSmtp&) = delete;

    // Starts the connection to the first address the name resolves to; 0, the errno of the
    // failure, or, when the name does not resolve, getaddrinfo's code (an EAI_ value, below 0).
    int Ouvrir(const QString& AHote, uint16_t APort);
    // Waits up to AAttenteMs for the connection: 1 made, 0 not yet, -errno failed.
    int AttendreConnexion(int AAttenteMs);
    // Waits up to AAttenteMs (-1: no limit) for bytes: their count, 0 when none came, -1 when the
    // peer closed or the connection broke.
    int Recevoir(char* ABuffer, int ATaille, int AAttenteMs);
    // Whether bytes already wait, without reading them.
    bool DonneesEnAttente();
    // Waits up to AAttenteMs for bytes (or the peer's close) without reading them: whether any came.
    bool AttendreLecture(int AAttenteMs);
    // Sends everything; false when the connection broke, or when the peer took nothing for
    // AAttenteMs (-1: no limit).
    bool Envoyer(const QByteArray& AOctets, int AAttenteMs = -1);
    void Fermer();
    bool Ouvert() const { return FHandle >= 0; }
    QString NomHoteLocal() const;

private:
    int FHandle = -1;
};

} // namespace orv
