#pragma once
// The process-wide settings of the HTTP client and its exception. Requests go through libcurl;
// the error codes they raise are those the rest of the system knows (the WinHTTP numbering), so
// that callers and messages do not depend on the library underneath.

#include "foundation/ClasseFinalisable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpInvalidHeader, u"Entête HTTP invalide.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpAutoProxyServiceError,
                   u"Auncun proxy n'a pu être localisé pour l'URL spécifiée.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpClientCertNoPrivateKey,
                   u"Le contexte pour le certificat SSL client ne dispose pas d'une clé privée associée.")
ORV_RESOURCESTRING(
    SessionWinHttp_RS_WinHttpClientCertNoAccessPrivateKey,
    u"L'application n'a pas les privilèges requis pour accéder à la clé privée associée au certificat client.")
ORV_RESOURCESTRING(SessionWinHttp_RS_AutreErreurWinHttp, u"Erreur non précisée.")
ORV_RESOURCESTRING(SessionWinHttp_RS_EchecWinhttp_DS, u"Échec de la requête http (0x%0:.8x) : %1:s")
ORV_RESOURCESTRING(SessionWinHttp_RS_EchecWinhttp, u"Échec de la requête http")
// The texts the system's message table gives for the codes our client raises.
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpTimeout, u"Le délai d'attente de l'opération est dépassé.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpInvalidUrl, u"L'URL n'est pas valide.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpNameNotResolved, u"Le nom du serveur n'a pas pu être résolu.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpCannotConnect, u"La connexion avec le serveur n'a pas pu être établie.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpConnectionError,
                   u"La connexion avec le serveur a été réinitialisée ou interrompue.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpSecureFailure, u"Le certificat du serveur n'est pas valide ou pas reconnu.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpSecureChannelError, u"Une erreur s'est produite dans le canal sécurisé.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpCancelled, u"L'opération a été annulée.")
ORV_RESOURCESTRING(SessionWinHttp_RS_WinHttpResponseTooLarge, u"La réponse du serveur dépasse la taille admise.")

inline constexpr uint32_t CodeWinHttpTimeout = 12002;
inline constexpr uint32_t CodeWinHttpInternalError = 12004;
inline constexpr uint32_t CodeWinHttpUrlInvalide = 12005;
inline constexpr uint32_t CodeWinHttpNameNotResolved = 12007;
inline constexpr uint32_t CodeWinHttpCancelled = 12017;
inline constexpr uint32_t CodeWinHttpCannotConnect = 12029;
inline constexpr uint32_t CodeWinHttpConnectionError = 12030;
inline constexpr uint32_t CodeWinHttpResendRequest = 12032;
inline constexpr uint32_t CodeWinHttpInvalidServerResponse = 12152;
inline constexpr uint32_t CodeWinHttpInvalidHeader = 12153;
inline constexpr uint32_t CodeWinHttpSecureChannelError = 12157;
inline constexpr uint32_t CodeWinHttpSecureFailure = 12175;
inline constexpr uint32_t CodeWinHttpAutoProxyServiceError = 12178;
inline constexpr uint32_t CodeWinHttpClientCertNoPrivateKey = 12185;
inline constexpr uint32_t CodeWinHttpClientCertNoAccessPrivateKey = 12186;

class EExceptionWinhttp : public Exception
{
    ORV_CLASSE(EExceptionWinhttp, Exception)
public:
    explicit EExceptionWinhttp(uint32_t ACode);
    uint32_t Code() const { return FCode; }

private:
    uint32_t FCode;
};

// The settings every request uses. Time-outs are always set: a server that accepts and then
// says nothing never holds a request forever.
struct TParametresSessionHttp
{
    QString AgentUtilisateur;
    int DelaiConnexionMs = 30000;
    int DelaiTransfertMs = 120000;
    // The largest response body accepted.
    int64_t TailleMaximaleReponse = int64_t(64) << 20;
    // A PEM file of the authorities trusted for servers; empty: the system's.
    QString FichierAutorites;
};

// The machine's proxy for outgoing requests, set by the system configuration tool in the machine
// hive. Undefined: the environment's proxy variables (http_proxy, https_proxy, no_proxy) apply.
struct TypeProxySysteme
{
    bool Defini = false;
    bool AccesDirect = true;
    QString Serveur;
    // Host starts that go without the proxy, separated by ";" or "," or blanks.
    QString Exceptions;
    bool operator==(const TypeProxySysteme&) const = default;
};

inline constexpr char16_t CleProxySysteme[] = u"Software\\Tramontis\\Reseau\\ProxyHttp";

class TSingletonSessionWinHttp : public TClasseFinalisable
{
public:
    static constexpr const char* NomClasse = "TSingletonSessionWinHttp";
    // The settings of the synchronous or the waiting kind, made on first use.
    static TParametresSessionHttp& GetSession(bool AAsynchrone);
    // The proxy is read again by each request: the machine's setting when one is stored, else the
    // environment's; nothing is cached that would need refreshing.
    static void Reinitialiser();
    static TypeProxySysteme LireProxySysteme();
    // False, with the reason, when the machine hive cannot be written (it takes root's rights).
    static bool EcrireProxySysteme(const TypeProxySysteme& AProxy, QString* ARaison = nullptr);
    static void Finaliser();
};

} // namespace orv
