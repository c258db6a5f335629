/*
 * Performs HTTP requests through a libcurl easy handle and turns its failures into WinHTTP-style
 * error codes. Executer drives everything: Preparer resets the handle and sets its options anew,
 * then the transfer runs in one blocking call, or in short steps when the client has a wait
 * object. Meanwhile libcurl calls RecevoirCorps and RecevoirEntete, which fill the request's reply
 * fields. Those fields and the handle serve one Executer after another, so a reply must be read
 * before the next call. The client must outlive its requests, which keep a reference to it.
 */
#include "foundation/ClientHttp.h"

#include <curl/curl.h>

namespace orv {

namespace {

// How long one step of a waiting request lets libcurl wait for its sockets before the
// interface gets its turn.
constexpr int PasAttenteMs = 50;

// Several libcurl failures share one code, so a caller cannot tell an unknown host from an unknown
// proxy; a failure not listed becomes CodeWinHttpInternalError.
uint32_t CodeDeCurl(int ACode)
{
    switch (static_cast<CURLcode>(ACode)) {
    case CURLE_OPERATION_TIMEDOUT: return CodeWinHttpTimeout;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return CodeWinHttpUrlInvalide;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return CodeWinHttpNameNotResolved;
    case CURLE_COULDNT_CONNECT: return CodeWinHttpCannotConnect;
    case CURLE_ABORTED_BY_CALLBACK: return CodeWinHttpCancelled;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return CodeWinHttpSecureFailure;
    case CURLE_SSL_CONNECT_ERROR: return CodeWinHttpSecureChannelError;
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER: return CodeWinHttpClientCertNoPrivateKey;
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR: return CodeWinHttpInvalidServerResponse;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return CodeWinHttpConnectionError;
    case CURLE_WEIRD_SERVER_REPLY: return CodeWinHttpInvalidServerResponse;
    default: return CodeWinHttpInternalError;
    }
}

CURL* Poignee(void* ARequete)
{
    return static_cast<CURL*>(ARequete);
}

} // namespace

TClientHttp::TClientHttp(IAttenteRetourAsynchrone* AAttente, const QString& AServeur, uint16_t APortTcp)
    : FServeur(AServeur), FPortTcp(APortTcp), FAttente(AAttente)
{
    // Opens the session of the kind now, as the connection would.
    TSingletonSessionWinHttp::GetSession(AAttente != nullptr);
}

TRequeteHttp::TRequeteHttp(TClientHttp& AClientHttp, const QString& AMethode, const QString& AParamUrl, bool AHttps)
    : FClient(AClientHttp), FAttente(AClientHttp.Attente()), FMethode(AMethode), FParamUrl(AParamUrl), FHttps(AHttps)
{
    TSingletonSessionWinHttp::GetSession(FAttente != nullptr);
    FRequete = curl_easy_init();
    // The destructor does not run after a throw here, but there is then no handle to free.
    if (!FRequete)
        throw EExceptionWinhttp(CodeWinHttpInternalError);
}

TRequeteHttp::~TRequeteHttp()
{
    curl_easy_cleanup(Poignee(FRequete));
}

void TRequeteHttp::AjouterCertificatClient(ICertificat* ACertificat)
{
    FCertificatClient = Ref<ICertificat>(ACertificat);
}

QString TRequeteHttp::StatutReponse() const
{
    return FStatut > 0 ? QString::number(FStatut) : QString();
}

size_t TRequeteHttp::RecevoirCorps(char* ADonnees, size_t ATaille, size_t ANombre, void* ARequete)
{
    auto* requete = static_cast<TRequeteHttp*>(ARequete);
    const size_t taille = ATaille * ANombre;
    const int64_t maximum = TSingletonSessionWinHttp::GetSession(requete->FAttente != nullptr).TailleMaximaleReponse;
    // Subtracting what is already stored avoids an overflowing sum: with a maximum of 1000 and 900
    // bytes held, a block of 200 is refused because only 100 remain. FTropGrand keeps the reason
    // for LeverEchec.
    if (static_cast<int64_t>(taille) > maximum - requete->FReponse.size()) {
        requete->FTropGrand = true;
        return 0; // stops the transfer
    }
    requete->FReponse.append(ADonnees, static_cast<qsizetype>(taille));
    return taille;
}

size_t TRequeteHttp::RecevoirEntete(char* ADonnees, size_t ATaille, size_t ANombre, void* ARequete)
{
    auto* requete = static_cast<TRequeteHttp*>(ARequete);
    const size_t taille = ATaille * ANombre;
    const QByteArray ligne = QByteArray(ADonnees, static_cast<qsizetype>(taille)).trimmed();
    // Each response (a redirect, a "100 Continue") starts with its status line: the last wins.
    if (ligne.startsWith("HTTP/")) {
        const qsizetype premier = ligne.indexOf(' ');
        // "HTTP/1.1 404 Not Found" has its spaces at 8 and 12, so the text is "Not Found"; "HTTP/2
        // 200" has no second space and gives an empty text.
        const qsizetype second = premier < 0 ? -1 : ligne.indexOf(' ', premier + 1);
        requete->FTexteStatut = second < 0 ? QString() : QString::fromLatin1(ligne.mid(second + 1));
    }
    return taille;
}

void TRequeteHttp::Preparer(const QByteArray& AContenu, const QString& AEntetes, curl_slist*& AListe)
{
    const TParametresSessionHttp& session = TSingletonSessionWinHttp::GetSession(FAttente != nullptr);
    CURL* c = Poignee(FRequete);
    // Drops the options of an earlier Executer, among them its header list, which is already
    // freed; libcurl keeps its open connections for reuse.
    curl_easy_reset(c);
    FReponse.clear();
    FStatut = 0;
    FTexteStatut.clear();
    FTypeMime.clear();
    FTropGrand = false;

    QString hote = FClient.Serveur();
    // A colon in the host marks an IPv6 address, which needs brackets in a URL to keep its colons
    // apart from the one before the port.
    if (hote.contains(u':') && !hote.startsWith(u'['))
        hote = u'[' + hote + u']';
    const QString url = (FHttps ? QStringLiteral("https://") : QStringLiteral("http://")) + hote + u':' +
                        QString::number(FClient.PortTcp()) +
                        (FParamUrl.startsWith(u'/') ? FParamUrl : u'/' + FParamUrl);
    const QByteArray urlOctets = url.toUtf8();
    const QByteArray methode = FMethode.isEmpty() ? QByteArrayLiteral("GET") : FMethode.toLatin1();
    const QByteArray agent = session.AgentUtilisateur.toUtf8();

    // libcurl copies string options, so these local byte arrays may go when Preparer returns.
    curl_easy_setopt(c, CURLOPT_URL, urlOctets.constData());
    // Only the scheme asked for: a redirect never leads the request elsewhere.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, FHttps ? "https" : "http");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(session.DelaiConnexionMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(session.DelaiTransfertMs));
    // Refuses a reply whose announced length is too large; RecevoirCorps counts the bytes that
    // arrive, for replies that announce none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(session.TailleMaximaleReponse));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // With 2, libcurl also checks that the certificate names the host called.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The machine's setting wins over the environment's variables, which libcurl reads otherwise.
    const TypeProxySysteme proxy = TSingletonSessionWinHttp::LireProxySysteme();
    const QByteArray serveurProxy = proxy.AccesDirect ? QByteArray() : proxy.Serveur.trimmed().toUtf8();
    QByteArray exceptionsProxy = proxy.Exceptions.simplified().toUtf8();
    exceptionsProxy.replace(';', ',').replace(' ', ',');
    // With direct access the proxy text is empty, which tells libcurl to use no proxy, whatever
    // the environment says. When no setting is defined, neither option is set and the environment
    // applies.
    if (proxy.Defini) {
        curl_easy_setopt(c, CURLOPT_PROXY, serveurProxy.constData());
        curl_easy_setopt(c, CURLOPT_NOPROXY, exceptionsProxy.constData());
    }
    if (!session.FichierAutorites.isEmpty()) {
        const QByteArray autorites = session.FichierAutorites.toUtf8();
        curl_easy_setopt(c, CURLOPT_CAINFO, autorites.constData());
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TRequeteHttp::RecevoirCorps);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TRequeteHttp::RecevoirEntete);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);

    if (methode == "HEAD")
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    else if (methode != "GET" || !AContenu.isEmpty()) {
        // The verb is named because giving libcurl a body would otherwise make the request a POST;
        // a GET can thus carry one.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, methode.constData());
        if (!AContenu.isEmpty() || methode == "POST" || methode == "PUT") {
            // The size must be set before COPYPOSTFIELDS, which copies that many bytes; without it
            // the copy would stop at the first zero byte.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(AContenu.size()));
            curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, AContenu.constData());
        }
    }

    for (const QString& ligne : AEntetes.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QByteArray octets = ligne.toUtf8();
        // A header line never carries a line break of its own into the request.
        if (octets.contains('\n') || octets.contains('\r'))
            throw EExceptionWinhttp(CodeWinHttpInvalidHeader);
        // A failed append returns null and leaves the list as it was; AListe still holds it, so
        // Executer can free it.
        curl_slist* suite = curl_slist_append(AListe, octets.constData());
        if (!suite)
            throw EExceptionWinhttp(CodeWinHttpInternalError);
        AListe = suite;
    }
    // libcurl does not copy this list: it must live until the transfer ends, so Executer holds it
    // and frees it.
    if (AListe)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, AListe);

    if (FCertificatClient) {
        FCertificatPem = FCertificatClient->CertificatPem();
        // A missing key and a key that cannot be read get different codes, so possession is
        // checked before the key is asked for.
        bool clePresente = false;
        FCertificatClient->PossedeClePrivee(clePresente);
        if (!clePresente)
            throw EExceptionWinhttp(CodeWinHttpClientCertNoPrivateKey);
        try {
            FClePem = FCertificatClient->ClePriveePem();
        } catch (const Exception&) {
            // The key's own failure says less to the caller than the client's code for it.
            throw EExceptionWinhttp(CodeWinHttpClientCertNoAccessPrivateKey);
        }
        curl_blob certificat{FCertificatPem.data(), static_cast<size_t>(FCertificatPem.size()), CURL_BLOB_COPY};
        curl_blob cle{FClePem.data(), static_cast<size_t>(FClePem.size()), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &certificat);
        curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(c, CURLOPT_SSLKEY_BLOB, &cle);
        curl_easy_setopt(c, CURLOPT_SSLKEYTYPE, "PEM");
        // The key's text is not kept beyond the handle's own copy.
        FClePem.fill('\0');
        FClePem.clear();
    }
}

void TRequeteHttp::LeverEchec(int ACodeCurl)
{
    // A refusal by RecevoirCorps is known by its own flag, whatever code libcurl gives for the
    // stopped transfer.
    if (FTropGrand)
        throw EExceptionWinhttp(CodeWinHttpInvalidServerResponse);
    throw EExceptionWinhttp(CodeDeCurl(ACodeCurl));
}

void TRequeteHttp::Executer(const QByteArray& AContenu, const QString& AEntetes)
{
    curl_slist* entetes = nullptr;
    try {
        Preparer(AContenu, AEntetes, entetes);
        if (FAttente)
            ExecuterEnAttente();
        else
            ExecuterSynchrone();
    } catch (...) {
        // Frees whatever part of the list was built, even when Preparer itself threw, and drops a
        // partial body so that it cannot pass for a reply.
        curl_slist_free_all(entetes);
        FReponse.clear();
        throw;
    }
    curl_slist_free_all(entetes);
    CURL* c = Poignee(FRequete);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &FStatut);
    // The text belongs to the handle, hence the copy, and is null when the reply has no content
    // type.
    const char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        FTypeMime = QString::fromLatin1(type);
}

void TRequeteHttp::ExecuterSynchrone()
{
    const CURLcode resultat = curl_easy_perform(Poignee(FRequete));
    if (resultat != CURLE_OK)
        LeverEchec(resultat);
}

// Does in steps what ExecuterSynchrone does in one call: advance the transfer, look for its end,
// wait at most PasAttenteMs for its sockets, then give the interface its turn. The multi handle
// lives only for this call, while FRequete stays valid so that Executer can read the status from
// it.
void TRequeteHttp::ExecuterEnAttente()
{
    CURLM* multi = curl_multi_init();
    if (!multi)
        throw EExceptionWinhttp(CodeWinHttpInternalError);
    CURL* c = Poignee(FRequete);
    if (curl_multi_add_handle(multi, c) != CURLM_OK) {
        curl_multi_cleanup(multi);
        throw EExceptionWinhttp(CodeWinHttpInternalError);
    }
    CURLcode resultat = CURLE_OK;
    bool fini = false;
    try {
        while (!fini) {
            int actifs = 0;
            if (curl_multi_perform(multi, &actifs) != CURLM_OK)
                throw EExceptionWinhttp(CodeWinHttpInternalError);
            int restants = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &restants))
                if (message->msg == CURLMSG_DONE && message->easy_handle == c) {
                    // Copied now, since the message does not survive the removal of the handle
                    // below.
                    resultat = message->data.result;
                    fini = true;
                }
            if (fini)
                break;
            curl_multi_poll(multi, nullptr, 0, PasAttenteMs, nullptr);
            // The interface's turn: may raise an abort, which ends the request below.
            FAttente->Attendre();
        }
    } catch (...) {
        // An exception from Attendre abandons the transfer here; the easy handle must be taken out
        // before the multi handle is destroyed.
        curl_multi_remove_handle(multi, c);
        curl_multi_cleanup(multi);
        throw;
    }
    curl_multi_remove_handle(multi, c);
    curl_multi_cleanup(multi);
    if (resultat != CURLE_OK)
        LeverEchec(resultat);
}

} // namespace orv
