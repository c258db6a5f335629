/*
 * Holds the process's HTTP settings, one set for synchronous and one for asynchronous use, and
 * prepares libcurl before handing either out. Finaliser undoes this and leaves the state ready to
 * be built again. Failures are raised as an exception whose message is composed from a numeric
 * code. The machine's proxy is kept apart from these settings: it goes straight to and from the
 * machine hive.
 */
#include "foundation/SessionWinHttp.h"

#include "platform/registry/RucheRegistre.h"
#include "platform/text/Format.h"

#include <QFileInfo>

#include <cerrno>

#include <curl/curl.h>

namespace orv {

namespace {

// Codes without a case, CodeWinHttpInternalError among them, get the unspecified-error text.
QString TexteCode(uint32_t ACode)
{
    switch (ACode) {
    case CodeWinHttpTimeout: return SessionWinHttp_RS_WinHttpTimeout();
    case CodeWinHttpUrlInvalide: return SessionWinHttp_RS_WinHttpInvalidUrl();
    case CodeWinHttpNameNotResolved: return SessionWinHttp_RS_WinHttpNameNotResolved();
    case CodeWinHttpCancelled: return SessionWinHttp_RS_WinHttpCancelled();
    case CodeWinHttpCannotConnect: return SessionWinHttp_RS_WinHttpCannotConnect();
    case CodeWinHttpConnectionError: return SessionWinHttp_RS_WinHttpConnectionError();
    case CodeWinHttpInvalidServerResponse: return SessionWinHttp_RS_WinHttpResponseTooLarge();
    case CodeWinHttpInvalidHeader: return SessionWinHttp_RS_WinHttpInvalidHeader();
    case CodeWinHttpSecureChannelError: return SessionWinHttp_RS_WinHttpSecureChannelError();
    case CodeWinHttpSecureFailure: return SessionWinHttp_RS_WinHttpSecureFailure();
    case CodeWinHttpAutoProxyServiceError: return SessionWinHttp_RS_WinHttpAutoProxyServiceError();
    case CodeWinHttpClientCertNoPrivateKey: return SessionWinHttp_RS_WinHttpClientCertNoPrivateKey();
    case CodeWinHttpClientCertNoAccessPrivateKey: return SessionWinHttp_RS_WinHttpClientCertNoAccessPrivateKey();
    default: return SessionWinHttp_RS_AutreErreurWinHttp();
    }
}

QString MessageWinhttp(uint32_t ACode)
{
    // Zero stands for no known code and gives the text without a number; otherwise the code is
    // shown in hexadecimal on eight digits, 12002 being 2EE2.
    if (ACode == 0)
        return SessionWinHttp_RS_EchecWinhttp();
    return Format(SessionWinHttp_RS_EchecWinhttp_DS(), {ACode, TexteCode(ACode)});
}

struct TSessions
{
    // Kept apart from GlobalPret, since libcurl is initialised before finalisation is registered.
    bool Inscrite = false;
    bool GlobalPret = false;
    std::unique_ptr<TParametresSessionHttp> Sessions[2];
};

TSessions& Sessions()
{
    static TSessions s;
    return s;
}

} // namespace

EExceptionWinhttp::EExceptionWinhttp(uint32_t ACode) : Exception(MessageWinhttp(ACode)), FCode(ACode) {}

TParametresSessionHttp& TSingletonSessionWinHttp::GetSession(bool AAsynchrone)
{
    TSessions& s = Sessions();
    if (!s.GlobalPret) {
        // The flag is set only after success, so a later call tries again after a failure.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw EExceptionWinhttp(CodeWinHttpInternalError);
        s.GlobalPret = true;
    }
    auto& session = s.Sessions[AAsynchrone ? 1 : 0];
    if (!session) {
        session = std::make_unique<TParametresSessionHttp>();
        // Only the last extension is dropped: a program named "outil.v2.bin" announces itself as
        // "outil.v2".
        session->AgentUtilisateur = QFileInfo(QString::fromLocal8Bit(program_invocation_short_name)).completeBaseName();
        // Finaliser releases both sets, so one registration serves whichever is made first.
        if (!s.Inscrite) {
            InscrireFinalisation<TSingletonSessionWinHttp>();
            s.Inscrite = true;
        }
    }
    return *session;
}

void TSingletonSessionWinHttp::Reinitialiser() {}

TypeProxySysteme TSingletonSessionWinHttp::LireProxySysteme()
{
    const QString cle = QString::fromUtf16(CleProxySysteme);
    TypeProxySysteme proxy;
    const std::optional<QString> acces = TRucheRegistre::Lire(TypeRuche::rMachine, cle, QStringLiteral("Acces"));
    // The presence of "Acces" alone decides whether a proxy setting exists; without it the other
    // values are not read.
    if (!acces)
        return proxy;
    proxy.Defini = true;
    // Any word other than "proxy" means direct access.
    proxy.AccesDirect = *acces != QLatin1String("proxy");
    proxy.Serveur = TRucheRegistre::Lire(TypeRuche::rMachine, cle, QStringLiteral("Serveur")).value_or(QString());
    proxy.Exceptions =
        TRucheRegistre::Lire(TypeRuche::rMachine, cle, QStringLiteral("Exceptions")).value_or(QString());
    // A named proxy without a server would send every request nowhere: direct access instead.
    if (proxy.Serveur.trimmed().isEmpty())
        proxy.AccesDirect = true;
    return proxy;
}

bool TSingletonSessionWinHttp::EcrireProxySysteme(const TypeProxySysteme& AProxy, QString* ARaison)
{
    const QString cle = QString::fromUtf16(CleProxySysteme);
    const bool direct = AProxy.AccesDirect || AProxy.Serveur.trimmed().isEmpty();
    // "Acces" goes last and the first failed write stops the chain, so a first setup that breaks
    // off midway still reads as undefined. When changing to direct access, the server is emptied
    // first, which LireProxySysteme already takes as direct.
    return TRucheRegistre::Ecrire(TypeRuche::rMachine, cle, QStringLiteral("Serveur"),
                                  direct ? QString() : AProxy.Serveur.trimmed(), ARaison) &&
           TRucheRegistre::Ecrire(TypeRuche::rMachine, cle, QStringLiteral("Exceptions"),
                                  direct ? QString() : AProxy.Exceptions.trimmed(), ARaison) &&
           TRucheRegistre::Ecrire(TypeRuche::rMachine, cle, QStringLiteral("Acces"),
                                  direct ? QStringLiteral("direct") : QStringLiteral("proxy"), ARaison);
}

// References obtained from GetSession dangle after this. The flags are reset so that a later
// GetSession initialises libcurl and registers again.
void TSingletonSessionWinHttp::Finaliser()
{
    TSessions& s = Sessions();
    s.Sessions[0].reset();
    s.Sessions[1].reset();
    if (s.GlobalPret)
        curl_global_cleanup();
    s.GlobalPret = false;
    s.Inscrite = false;
}

} // namespace orv
