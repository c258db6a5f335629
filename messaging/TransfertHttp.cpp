/*
 * Performs one blocking HTTP exchange through libcurl and returns its status, body and byte count,
 * or raises. ExecuterTransfertHttp checks the scheme, sets up a handle and lends a state object on
 * its own stack to the two callbacks, which libcurl runs inside curl_easy_perform. The callbacks
 * stop a transfer through their return value; the size refusal also leaves a flag in the state,
 * read once the perform has returned.
 */
#include "messaging/TransfertHttp.h"

#include "platform/text/Format.h"

#include <curl/curl.h>

#include <QStringList>
#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

struct TEtatTransfert
{
    const TypeTransfertHttp* Transfert;
    int Fichier;
    QByteArray Corps;
    int64_t Recu = 0;
    bool TropGrand = false;
    bool EchecEcriture = false;
};

size_t Recevoir(char* ADonnees, size_t ATaille, size_t ANombre, void* AEtat)
{
    auto* etat = static_cast<TEtatTransfert*>(AEtat);
    const size_t taille = ATaille * ANombre;
    // Compared with the room left, before anything is stored: with a bound of 1000 and 900
    // received, a block of 100 passes and one of 101 is refused whole. Any return value other than
    // the block's size makes libcurl abort.
    if (static_cast<int64_t>(taille) > etat->Transfert->TailleMaximale - etat->Recu) {
        etat->TropGrand = true;
        return 0;
    }
    if (etat->Fichier >= 0) {
        size_t ecrit = 0;
        // write may take part of the block, so the loop goes on from what was written; an
        // interrupted call is simply repeated.
        while (ecrit < taille) {
            const ssize_t n = ::write(etat->Fichier, ADonnees + ecrit, taille - ecrit);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                etat->EchecEcriture = true;
                return 0;
            }
            ecrit += size_t(n);
        }
    } else {
        etat->Corps.append(ADonnees, qsizetype(taille));
    }
    // Counted once the whole block is stored, for files and memory alike.
    etat->Recu += int64_t(taille);
    return taille;
}

int Progresser(void* AEtat, curl_off_t ATotal, curl_off_t ARecu, curl_off_t, curl_off_t)
{
    auto* etat = static_cast<TEtatTransfert*>(AEtat);
    // A non-zero return makes libcurl abort, so the caller's false becomes 1.
    return etat->Transfert->Progression(int64_t(ARecu), int64_t(ATotal)) ? 0 : 1;
}

// Frees the handle and header list on every exit, exceptions included. libcurl does not copy the
// list, so it has to live until the perform is over.
struct TPoignee
{
    CURL* c = curl_easy_init();
    curl_slist* entetes = nullptr;
    ~TPoignee()
    {
        curl_slist_free_all(entetes);
        curl_easy_cleanup(c);
    }
};

} // namespace

bool EEchecTransfert::EchecConnexion() const
{
    return FCode == CURLE_COULDNT_RESOLVE_HOST || FCode == CURLE_COULDNT_CONNECT ||
           FCode == CURLE_COULDNT_RESOLVE_PROXY || FCode == CURLE_OPERATION_TIMEDOUT;
}

TypeResultatTransfert ExecuterTransfertHttp(const TypeTransfertHttp& ATransfert, int AFichier)
{
    const QByteArray url = ATransfert.Url.toUtf8();
    const bool https = ATransfert.Url.startsWith(u"https://", Qt::CaseInsensitive);
    if (!https && (ATransfert.HttpsSeul || !ATransfert.Url.startsWith(u"http://", Qt::CaseInsensitive)))
        throw EEchecTransfert(Format(TransfertHttp_RS_SchemaRefuse_S(), {ATransfert.Url}), CURLE_UNSUPPORTED_PROTOCOL);

    TPoignee p;
    if (!p.c)
        throw EEchecTransfert(u"Erreur de communication (InternetOpen 0)"_s, CURLE_FAILED_INIT);
    TEtatTransfert etat{&ATransfert, AFichier, {}};
    const QByteArray agent = ATransfert.Agent.toUtf8();
    const QByteArray autorites = ATransfert.FichierAutorites.toUtf8();
    curl_easy_setopt(p.c, CURLOPT_URL, url.constData());
    // A redirect never leaves the scheme the caller accepted.
    curl_easy_setopt(p.c, CURLOPT_PROTOCOLS_STR, ATransfert.HttpsSeul ? "https" : "http,https");
    curl_easy_setopt(p.c, CURLOPT_REDIR_PROTOCOLS_STR, ATransfert.HttpsSeul || https ? "https" : "http,https");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(p.c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(p.c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(p.c, CURLOPT_CONNECTTIMEOUT_MS, long(ATransfert.DelaiConnexionMs));
    curl_easy_setopt(p.c, CURLOPT_TIMEOUT_MS, long(ATransfert.DelaiTransfertMs));
    // Stops an answer whose announced length is too large; Recevoir enforces the same bound when
    // no length was announced.
    curl_easy_setopt(p.c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(ATransfert.TailleMaximale));
    curl_easy_setopt(p.c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(p.c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!autorites.isEmpty())
        curl_easy_setopt(p.c, CURLOPT_CAINFO, autorites.constData());
    if (ATransfert.Http10)
        curl_easy_setopt(p.c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(p.c, CURLOPT_WRITEFUNCTION, &Recevoir);
    curl_easy_setopt(p.c, CURLOPT_WRITEDATA, &etat);
    if (ATransfert.Progression) {
        // libcurl leaves progress reports off by default, and the callback would not be called.
        curl_easy_setopt(p.c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(p.c, CURLOPT_XFERINFOFUNCTION, &Progresser);
        curl_easy_setopt(p.c, CURLOPT_XFERINFODATA, &etat);
    }
    if (ATransfert.Post) {
        curl_easy_setopt(p.c, CURLOPT_POST, 1L);
        // The explicit size lets a body holding zero bytes go out whole. libcurl keeps a pointer
        // to the body, without copying it.
        curl_easy_setopt(p.c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(ATransfert.Corps.size()));
        curl_easy_setopt(p.c, CURLOPT_POSTFIELDS, ATransfert.Corps.constData());
    }
    // The gateway never asked for these; curl would add them on its own.
    p.entetes = curl_slist_append(p.entetes, "Expect:");
    if (ATransfert.Post)
        p.entetes = curl_slist_append(p.entetes, "Pragma: no-cache");
    for (const QString& ligne : ATransfert.Entetes) {
        // A line break inside a line would start another header, so such a line is dropped and the
        // others are still sent.
        if (ligne.contains(u'\r') || ligne.contains(u'\n'))
            continue;
        p.entetes = curl_slist_append(p.entetes, ligne.toUtf8().constData());
    }
    curl_easy_setopt(p.c, CURLOPT_HTTPHEADER, p.entetes);

    const CURLcode code = curl_easy_perform(p.c);
    // Tested before the general failure, because a refusal by Recevoir reaches this point as an
    // ordinary write error.
    if (etat.TropGrand || code == CURLE_FILESIZE_EXCEEDED)
        throw EReponseTropGrande(Format(TransfertHttp_RS_ReponseTropGrande_D(), {ATransfert.TailleMaximale}));
    if (code != CURLE_OK) {
        const bool connexion =
            code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY;
        // TLS failures count as sending; whatever is not listed, timeouts and a stop asked by
        // Progression included, counts as reading.
        const QString phase =
            connexion ? TransfertHttp_RS_PhaseConnexion()
            : (code == CURLE_SEND_ERROR || code == CURLE_SSL_CONNECT_ERROR || code == CURLE_PEER_FAILED_VERIFICATION)
                ? TransfertHttp_RS_PhaseEnvoi()
                : TransfertHttp_RS_PhaseLecture();
        throw EEchecTransfert(Format(TransfertHttp_RS_ErreurCommunication_SDS(),
                                     {phase, int(code), QString::fromUtf8(curl_easy_strerror(code))}),
                              int(code));
    }
    TypeResultatTransfert r;
    // An HTTP error is not a failure here: a 404 returns normally, with its number in Statut.
    curl_easy_getinfo(p.c, CURLINFO_RESPONSE_CODE, &r.Statut);
    r.Corps = std::move(etat.Corps);
    r.Taille = etat.Recu;
    return r;
}

} // namespace orv
