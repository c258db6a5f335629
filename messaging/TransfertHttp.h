#pragma once
// One HTTP exchange of the SMS gateway or of the update service, with what those callers need
// and the general client does not give: a bound of its own on the answer, the answer written
// to an already open file, and the progress of the transfer reported as it goes.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace orv {

ORV_RESOURCESTRING(TransfertHttp_RS_ReponseTropGrande_D, u"La réponse du serveur dépasse la taille admise (%d octets).")
ORV_RESOURCESTRING(TransfertHttp_RS_SchemaRefuse_S, u"L'adresse %s n'utilise pas un protocole admis.")

// The answer was larger than the bound the caller set.
ORV_EXCEPTION(EReponseTropGrande, Exception)

struct TypeTransfertHttp
{
    QString Url;
    // POST with this body when APost, else GET.
    bool Post = false;
    QByteArray Corps;
    // Header lines, each "Nom: valeur".
    QStringList Entetes;
    // Larger answers stop the transfer and raise EReponseTropGrande.
    int64_t TailleMaximale = int64_t(1) << 20;
    // Only HTTPS is accepted (redirects included) when set.
    bool HttpsSeul = false;
    // A PEM file of the authorities trusted for servers; empty: the system's.
    QString FichierAutorites;
    bool Http10 = false;
    QString Agent = QStringLiteral("Tramontis");
    int DelaiConnexionMs = 30000;
    int DelaiTransfertMs = 120000;
    // Called as bytes arrive (received so far, expected total or 0); false stops the transfer.
    std::function<bool(int64_t, int64_t)> Progression;
};

struct TypeResultatTransfert
{
    long Statut = 0;
    QByteArray Corps;   // empty when written to a file
    int64_t Taille = 0; // bytes received
};

// The phase of the exchange that failed, as the gateway's messages name it, and the library's
// code; Exception's message is already formed by the caller's wording.
class EEchecTransfert : public Exception
{
    ORV_CLASSE(EEchecTransfert, Exception)
public:
    EEchecTransfert(const QString& AMessage, int ACode) : Exception(AMessage), FCode(ACode) {}
    int Code() const { return FCode; }
    // True when no connection could be made (name not resolved, refused).
    bool EchecConnexion() const;

private:
    int FCode;
};

ORV_RESOURCESTRING(TransfertHttp_RS_ErreurCommunication_SDS, u"Erreur de communication (%s, code %d) : %s")
ORV_RESOURCESTRING(TransfertHttp_RS_PhaseConnexion, u"connexion au serveur")
ORV_RESOURCESTRING(TransfertHttp_RS_PhaseEnvoi, u"envoi de la demande")
ORV_RESOURCESTRING(TransfertHttp_RS_PhaseLecture, u"lecture de la réponse")

// Raises EEchecTransfert (wording "Erreur de communication (phase, code n) : text"), EReponseTropGrande.
// With AFichier (an open descriptor) the body goes there, else into the result.
TypeResultatTransfert ExecuterTransfertHttp(const TypeTransfertHttp& ATransfert, int AFichier = -1);

} // namespace orv
