#pragma once
// One HTTP exchange at the level the listener works with: the request as the listener parsed it,
// the status, the response headers the system's HTTP service knew by number plus the two it did
// not, and the bodies. Header values and the reason travel as 7-bit ASCII; any other character
// becomes "?".

#include "foundation/ObjetInterfacable.h"
#include "platform/http/EcouteurHttp.h"
#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace orv {

// The response headers as the system's HTTP service numbered them (those the program sets).
namespace EntetesReponseHttp {
inline constexpr int CacheControl = 0;
inline constexpr int Connection = 1;
inline constexpr int Pragma = 4;
inline constexpr int ContentLength = 11;
inline constexpr int ContentType = 12;
inline constexpr int ContentEncoding = 13;
inline constexpr int Expires = 18;
inline constexpr int LastModified = 19;
inline constexpr int ETag = 22;
inline constexpr int Location = 23;
inline constexpr int Server = 26;
inline constexpr int Vary = 28;
inline constexpr int WwwAuthenticate = 29;
inline constexpr int Nombre = 30;
} // namespace EntetesReponseHttp

namespace EntetesSupplementairesHttp {
inline constexpr int ProxyConnection = 0;
inline constexpr int ContentDisposition = 1;
inline constexpr int Nombre = 2;
} // namespace EntetesSupplementairesHttp

// Text to 7-bit ASCII bytes, "?" for any other character; and back.
QByteArray TexteEnAsciiHttp(const QString& ATexte);
QString AsciiEnTexteHttp(const QByteArray& AOctets);

class TEchangeServeurHttp : public TObjetInterfacable
{
    ORV_CLASSE(TEchangeServeurHttp, TObjetInterfacable)
public:
    TEchangeServeurHttp();

    // The request as the listener parsed it, in place of the service's request buffer.
    void SetRequete(TypeRequeteHttpEcouteur ARequete) { FRequete = std::move(ARequete); }
    const TypeRequeteHttpEcouteur& GetRequete() const { return FRequete; }
    // The listener's identifier of the request; 0 before one is set.
    uint64_t GetIdRequete() const { return FRequete ? FRequete->Identifiant : 0; }

    // A known request header by the service's number (0 to 40); empty when absent or unknown.
    QString GetEnteteConnu(int AIndice) const;
    // The first request header the service did not number whose name is ANom, ignoring case.
    QString GetEnteteInconnu(const QString& ANom) const;

    QString GetEnteteReponse(int AIndice) const;
    // An empty value removes the header.
    void SetEnteteReponse(int AIndice, const QString& AValeur);
    QString GetEnteteSupplementaire(int AIndice) const;
    void SetEnteteSupplementaire(int AIndice, const QString& AValeur);
    void SetDerniereModification(TDateTime ADate);
    void SetExpiration(TDateTime ADate);

    // Who the header check found calling, whose bodies share one part of the listener's budget;
    // empty: nobody in particular.
    void SetCompteCorps(std::string ACompte) { FCompteCorps = std::move(ACompte); }
    const std::string& CompteCorps() const { return FCompteCorps; }

    // The body as it is received; the listener gives it whole.
    void AjouterCorpsRecu(const QByteArray& AOctets) { FCorpsRequete += AOctets; }
    const QByteArray& CorpsRequete() const { return FCorpsRequete; }

    void SetStatut(int AStatut, const QString& ARaison);
    int Statut() const { return FStatut; }
    QString Raison() const { return AsciiEnTexteHttp(FRaison); }
    // The body, with Content-Length and Content-Type.
    void SetCorpsReponse(const QByteArray& AOctets, const QString& ATypeContenu);
    const QByteArray& CorpsReponse() const { return FCorpsReponse; }

    // The answer as the listener sends it.
    TReponseHttpEcouteur PreparerReponse() const;
    // Status 500 with a ten-line XHTML page holding the message, HTML-escaped.
    virtual void RepondreErreurInterne(const QString& AMessage);

    bool ReponseDifferee() const { return FReponseDifferee; }
    void DefinirReponseDifferee(bool AValeur) { FReponseDifferee = AValeur; }
    uint64_t DebutAttente() const { return FDebutAttente; }
    void SetDebutAttente(uint64_t AValeur) { FDebutAttente = AValeur; }
    // Milliseconds a deferred answer may wait; 0: no limit.
    uint64_t DelaiMaxAttente() const { return FDelaiMaxAttente; }
    void SetDelaiMaxAttente(uint64_t AValeur) { FDelaiMaxAttente = AValeur; }

protected:
    TypeRequeteHttpEcouteur FRequete;
    QByteArray FCorpsRequete;
    QByteArray FCorpsReponse;
    std::string FCompteCorps;
    uint16_t FStatut = 0;
    QByteArray FRaison;
    std::array<QByteArray, EntetesReponseHttp::Nombre> FValeursEntetes;
    std::array<QByteArray, EntetesSupplementairesHttp::Nombre> FValeursEntetesSupplementaires;
    bool FReponseDifferee = false;
    uint64_t FDebutAttente = 0;
    uint64_t FDelaiMaxAttente = 300'000;
};

} // namespace orv
