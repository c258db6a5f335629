/*
 * Declares a contract only: an interface of pure virtual methods, plus the numbers used for verbs
 * and request headers. Code that runs late in an exchange reads through it what was set earlier:
 * the compressor manager takes the accepted codings and the user agent, the journals take the
 * path, the status, the call's record and the answer body. That body is either a stream or a text,
 * and the trace looks for the stream first.
 */
#pragma once
// One HTTP exchange as every request handler, the SOAP layer and the HTTP journals see it: the
// request (addresses, verb, URL, headers, parameters, body) and the answer being built (status,
// headers, text or stream, cache control, deferral, attached objects). Main thread only.

#include "platform/com/Interface.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtti/InfoClasse.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace orv {

// Only declared here: code that destroys a unique_ptr to one of these, such as the result of
// GetFormatsCompressionAcceptes, must include its full definition.
class TListeFormatsCompressionHttp;
class TMemoryStream;
class TObject;
class TStream;
class TSuiviConnexionHttp;

// The verbs as the system's HTTP service numbered them.
namespace VerbesHttp {
// Value 2 has no name here, so a switch over these constants needs a default case.
inline constexpr int Inconnu = 1;
inline constexpr int Options = 3;
inline constexpr int Get = 4;
inline constexpr int Head = 5;
inline constexpr int Post = 6;
inline constexpr int Put = 7;
inline constexpr int Delete = 8;
} // namespace VerbesHttp

// The request headers as the system's HTTP service numbered them (those the program reads).
namespace EntetesRequeteHttp {
inline constexpr int Connection = 1;
inline constexpr int ContentLength = 11;
inline constexpr int ContentType = 12;
inline constexpr int Accept = 20;
inline constexpr int AcceptEncoding = 22;
inline constexpr int Authorization = 24;
inline constexpr int Host = 28;
inline constexpr int IfModifiedSince = 30;
inline constexpr int IfNoneMatch = 31;
inline constexpr int UserAgent = 40;
} // namespace EntetesRequeteHttp

struct IConnexionHttp : IInterface
{
    static constexpr TGUID IID = "{95648732-35D7-41F4-9AEF-EFC360C2D707}"_guid;

    virtual QString GetAdresseIPClient() = 0;
    virtual bool EstClientIPv6() = 0;
    virtual QString GetAdresseIPLocale() = 0;
    virtual QString GetPortLocal() = 0;
    virtual int GetVerbe() = 0;
    virtual QString GetNomVerbe() = 0;
    virtual QString GetCheminUrl() = 0;
    virtual QString GetCheminRelatif() = 0;
    // The path the journals record; TTraceHttpCommun also compares it, ignoring case, with "Trace"
    // to leave such exchanges out.
    virtual QString GetCheminTraite() = 0;
    virtual void ForcerChemin(const QString& AChemin) = 0;
    virtual QString GetParametresUrl() = 0;
    virtual QString GetEntetesBruts() = 0;
    virtual QString GetEnteteRequete(int AIndice) = 0;
    virtual QString GetEnteteRequeteNomme(const QString& ANom) = 0;
    virtual QString GetXForwardedFor() = 0;
    virtual QString GetUserAgent() = 0;
    virtual QString GetAccept() = 0;
    virtual QByteArray GetCorpsRequete() = 0;
    // The caller owns the list. CompresserStream dereferences it unchecked, so an implementation
    // must return a list, even an empty one, and not null.
    virtual std::unique_ptr<TListeFormatsCompressionHttp> GetFormatsCompressionAcceptes() = 0;
    virtual QString GetParametre(const QString& ANomParametre) = 0;
    virtual std::unique_ptr<TMemoryStream> GetFichierFormulaire(const QString& ANomParametre, QString& ANomFichier) = 0;
    virtual QString GetCorpsRequeteTexte() = 0;
    // A reference to the record itself: TJournalHttpEvenements calls Init on it once its line is
    // written, so read the fields you need before that point.
    virtual TSuiviConnexionHttp& GetSuivi() = 0;
    virtual QString GetChaineProxy() = 0;
    // Printed in both the request and the answer markers of a trace, which lets a reader pair
    // them.
    virtual uint32_t GetNumero() = 0;
    virtual QString GetVersionHttp() = 0;
    virtual bool EstHttps() = 0;
    virtual bool GetReponseDifferee() = 0;
    virtual void SetReponseDifferee(bool AValeur) = 0;
    virtual int GetStatut() = 0;
    virtual void SetStatut(int AStatut) = 0;
    virtual QString GetTypeContenu() = 0;
    virtual void SetTypeContenu(const QString& AType) = 0;
    virtual QString GetCharset() = 0;
    virtual void SetCharset(const QString& ACharset) = 0;
    virtual void SetDerniereModification(TDateTime ADate) = 0;
    virtual QString GetVary() = 0;
    virtual void SetVary(const QString& AValeur) = 0;
    virtual QString GetETag() = 0;
    virtual void SetETag(const QString& AValeur) = 0;
    virtual QString GetLocation() = 0;
    virtual void SetLocation(const QString& AValeur) = 0;
    // Null when the answer has no stream; the trace then falls back to GetTexteReponse. The
    // pointer gives no ownership, and a reader that moves the position should put it back, as the
    // trace does.
    virtual TStream* GetFluxReponse() = 0;
    virtual void SetFluxReponse(std::unique_ptr<TStream> AFlux) = 0;
    virtual QString GetTexteReponse() = 0;
    virtual void SetTexteReponse(const QString& ATexte) = 0;
    virtual QString GetConnection() = 0;
    virtual void SetConnection(const QString& AValeur) = 0;
    virtual QString GetProxyConnection() = 0;
    virtual void SetProxyConnection(const QString& AValeur) = 0;
    virtual QString GetContentDisposition() = 0;
    virtual void SetContentDisposition(const QString& AValeur) = 0;
    virtual void RepondreNonModifie() = 0;
    virtual void RepondreNonAutorise(const QString& AValeur) = 0;
    virtual void RepondreInterdit() = 0;
    virtual void RepondreNonTrouve() = 0;
    virtual void RepondreNonAcceptable() = 0;
    virtual void RedirigerDefinitivement(const QString& AUrl) = 0;
    virtual void RedirigerTemporairement(const QString& AUrl) = 0;
    virtual void SetStatutEtRaison(int AStatut, const QString& ARaison) = 0;
    virtual void InterdireCache() = 0;
    virtual void InterdireCacheStrictement() = 0;
    virtual void AutoriserCache() = 0;
    virtual void AutoriserCacheJusquA(TDateTime ADate) = 0;
    virtual TObject* GetObjetAttache(TClass AClasse) = 0;
    virtual void AttacherObjet(TClass AClasse, TObject* AObjet, bool APosseder) = 0;
    virtual void DetacherObjet(TClass AClasse, TObject* AObjet) = 0;

protected:
    // Protected and not virtual: outside code cannot delete an exchange through this interface.
    ~IConnexionHttp() = default;
};

} // namespace orv
