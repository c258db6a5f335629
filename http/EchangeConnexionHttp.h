/*
 * Bridges handler calls to the listener-level exchange. Request headers are read from the request
 * the base class holds, and response headers go into the base's numbered or supplementary slots,
 * from which PreparerReponse builds the answer. The address getters and EstHttps only read stored
 * fields, so PreparerRequete has to run before a handler asks for them. The reply text and stream
 * are kept here, apart from the base's FCorpsReponse: setting either one fills neither the body
 * nor Content-Length. The forced path, when defined, takes precedence over the one derived from
 * the URL.
 */
#pragma once
// The exchange as request handlers see it: IConnexionHttp over the listener's request, with the
// addresses, the URL, the path under the server root, the parameters, the answer as text or
// stream, the standard status answers and the objects attached to the exchange.

#include "foundation/Type_UrlDecomposee.h"
#include "http/EchangeServeurHttp.h"
#include "http/I_ConnexionHttp.h"
#include "http/SuiviConnexionHttp.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orv {

// One end of the connection, with the port kept as text. A default-built value has IPV4 false, so
// EstClientIPv6 answers true for an address that has not been filled in.
struct TypeAdresseIP
{
    QString IP;
    QString Port;
    bool IPV4 = false;
};

class TEchangeConnexionHttp : public TEchangeServeurHttp, public IConnexionHttp
{
    ORV_CLASSE(TEchangeConnexionHttp, TEchangeServeurHttp)
    ORV_INTERFACES(TEchangeServeurHttp, IConnexionHttp)
public:
    explicit TEchangeConnexionHttp(const QString& ARacineServeur);
    ~TEchangeConnexionHttp() override;

    // Before anything else: the addresses and the full URL of the request. Raises
    // EExceptionWinhttp when the URL cannot be split.
    void PreparerRequete();
    // The status with its reason phrase; the status page as the answer text when the code has
    // an explanation.
    void RepondreStatut(int AStatut);

    QString GetAdresseIPClient() override { return FAdresseClient.IP; }
    bool EstClientIPv6() override { return !FAdresseClient.IPV4; }
    QString GetAdresseIPLocale() override { return FAdresseLocale.IP; }
    QString GetPortLocal() override { return FAdresseLocale.Port; }
    int GetVerbe() override;
    QString GetNomVerbe() override;
    QString GetCheminUrl() override;
    QString GetCheminRelatif() override;
    // The flag decides, not whether FCheminForce is empty, so a path forced to the empty string is
    // still returned instead of the relative path.
    QString GetCheminTraite() override { return FCheminForceDefini ? FCheminForce : GetCheminRelatif(); }
    void ForcerChemin(const QString& AChemin) override;
    QString GetParametresUrl() override;
    QString GetEntetesBruts() override { return {}; }
    QString GetEnteteRequete(int AIndice) override { return GetEnteteConnu(AIndice); }
    // Finds only headers outside the numbered table: asking for "Host" or "Cookie" here gives an
    // empty string even when the client sent them. Use GetEnteteRequete with the number for those.
    QString GetEnteteRequeteNomme(const QString& ANom) override { return GetEnteteInconnu(ANom); }
    // This header has no number in the table, hence the search by name. When the client sends
    // several, the first one is returned.
    QString GetXForwardedFor() override { return GetEnteteInconnu(QStringLiteral("x-forwarded-for")); }
    QString GetUserAgent() override { return GetEnteteConnu(EntetesRequeteHttp::UserAgent); }
    QString GetAccept() override { return GetEnteteConnu(EntetesRequeteHttp::Accept); }
    QByteArray GetCorpsRequete() override { return FCorpsRequete; }
    std::unique_ptr<TListeFormatsCompressionHttp> GetFormatsCompressionAcceptes() override;
    QString GetParametre(const QString& ANomParametre) override;
    std::unique_ptr<TMemoryStream> GetFichierFormulaire(const QString& ANomParametre, QString& ANomFichier) override;
    // Decodes the whole body again on each call, so keep the result when it is needed more than
    // once. Byte sequences that are not valid UTF-8 become replacement characters; use
    // GetCorpsRequete for binary data.
    QString GetCorpsRequeteTexte() override { return QString::fromUtf8(FCorpsRequete); }
    TSuiviConnexionHttp& GetSuivi() override { return FSuivi; }
    QString GetChaineProxy() override;
    uint32_t GetNumero() override { return FNumero; }
    QString GetVersionHttp() override;
    bool EstHttps() override { return FUrl.Https; }
    bool GetReponseDifferee() override { return ReponseDifferee(); }
    void SetReponseDifferee(bool AValeur) override { DefinirReponseDifferee(AValeur); }
    int GetStatut() override { return Statut(); }
    // The empty reason also clears one set earlier; use SetStatutEtRaison to give both. The call
    // is qualified because this one-argument method hides the base's two-argument one.
    void SetStatut(int AStatut) override { TEchangeServeurHttp::SetStatut(AStatut, QString()); }
    QString GetTypeContenu() override { return FTypeContenu; }
    void SetTypeContenu(const QString& AType) override;
    QString GetCharset() override { return FCharset; }
    void SetCharset(const QString& ACharset) override;
    // Without the class name in front, this would call itself without end instead of the base
    // method of the same signature.
    void SetDerniereModification(TDateTime ADate) override { TEchangeServeurHttp::SetDerniereModification(ADate); }
    QString GetVary() override { return GetEnteteReponse(EntetesReponseHttp::Vary); }
    void SetVary(const QString& AValeur) override { SetEnteteReponse(EntetesReponseHttp::Vary, AValeur); }
    QString GetETag() override { return GetEnteteReponse(EntetesReponseHttp::ETag); }
    void SetETag(const QString& AValeur) override { SetEnteteReponse(EntetesReponseHttp::ETag, AValeur); }
    QString GetLocation() override { return GetEnteteReponse(EntetesReponseHttp::Location); }
    void SetLocation(const QString& AValeur) override { SetEnteteReponse(EntetesReponseHttp::Location, AValeur); }
    // The exchange keeps ownership: the caller must not delete the stream, and the pointer goes
    // stale once another stream is set. Null when there is no stream.
    TStream* GetFluxReponse() override { return FFluxReponse.get(); }
    void SetFluxReponse(std::unique_ptr<TStream> AFlux) override;
    QString GetTexteReponse() override { return FTexteReponse; }
    // Only stores the text; the base's body, Content-Length and Content-Type stay as they were.
    void SetTexteReponse(const QString& ATexte) override { FTexteReponse = ATexte; }
    QString GetConnection() override { return GetEnteteReponse(EntetesReponseHttp::Connection); }
    void SetConnection(const QString& AValeur) override { SetEnteteReponse(EntetesReponseHttp::Connection, AValeur); }
    QString GetProxyConnection() override
    {
        // The header has no number of its own among the 30 response headers, so it lives in the
        // supplementary slots, as Content-Disposition does. An empty string means it is not set.
        return GetEnteteSupplementaire(EntetesSupplementairesHttp::ProxyConnection);
    }
    void SetProxyConnection(const QString& AValeur) override
    {
        SetEnteteSupplementaire(EntetesSupplementairesHttp::ProxyConnection, AValeur);
    }
    QString GetContentDisposition() override
    {
        return GetEnteteSupplementaire(EntetesSupplementairesHttp::ContentDisposition);
    }
    void SetContentDisposition(const QString& AValeur) override
    {
        SetEnteteSupplementaire(EntetesSupplementairesHttp::ContentDisposition, AValeur);
    }
    void RepondreNonModifie() override { RepondreStatut(304); }
    void RepondreNonAutorise(const QString& AValeur) override;
    void RepondreInterdit() override { RepondreStatut(403); }
    void RepondreNonTrouve() override { RepondreStatut(404); }
    void RepondreNonAcceptable() override { RepondreStatut(406); }
    void RedirigerDefinitivement(const QString& AUrl) override;
    void RedirigerTemporairement(const QString& AUrl) override;
    void SetStatutEtRaison(int AStatut, const QString& ARaison) override
    {
        TEchangeServeurHttp::SetStatut(AStatut, ARaison);
    }
    void InterdireCache() override;
    void InterdireCacheStrictement() override;
    void AutoriserCache() override;
    void AutoriserCacheJusquA(TDateTime ADate) override;
    TObject* GetObjetAttache(TClass AClasse) override;
    // The class is the key under which GetObjetAttache finds the object again, so pass the same
    // class to attach, look up and detach.
    void AttacherObjet(TClass AClasse, TObject* AObjet, bool APosseder) override;
    void DetacherObjet(TClass AClasse, TObject* AObjet) override;

private:
    void LibererObjetPossede(TObject* AObjet);
    // Where the request's URL has its path and its query (or its end), with a request.
    std::pair<std::size_t, std::size_t> PartiesUrl() const;

    // Handed out by reference from GetSuivi, so that reference must not outlive the exchange.
    TSuiviConnexionHttp FSuivi;
    QString FTexteReponse;
    std::unique_ptr<TStream> FFluxReponse;
    QString FCheminForce;
    // Kept apart from FCheminForce because an empty string is itself a possible forced path.
    bool FCheminForceDefini = false;
    QString FTypeContenu;
    QString FCharset;
    TypeAdresseIP FAdresseLocale;
    TypeAdresseIP FAdresseClient;
    TypeUrlDecomposee FUrl;
    uint32_t FNumero;
    // Holds at most one object for a class. The pointers are raw and say nothing about ownership.
    std::map<TClass, TObject*> FObjetsAttaches;
    // The attached objects this exchange has to free; those attached without ownership belong to
    // their caller.
    std::vector<TObject*> FObjetsPossedes;
    QString FRacineServeur;
};

} // namespace orv
