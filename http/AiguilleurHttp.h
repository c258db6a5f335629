#pragma once
// The router of the HTTP server: from a request's kind and path to its handler (exact URL links
// first, then filters in the order added, then a default handler per kind); the base of the
// request handlers, with the client check against IPv4 ranges and the bound on posted bodies.
// Filled once before the server starts, read-only afterwards; main thread only.

#include "http/I_ConnexionHttp.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv {

enum class TypeGenreRequeteHttp : uint8_t { GRH_Get, GRH_Post, GRH_Put, GRH_Delete };

// An IPv4 address as a number in host order, from dotted text (blanks ignored); nothing when
// the text is not one.
std::optional<uint32_t> AdresseIPv4DeTexte(const QString& ATexte);

class TPlageAdressesIp
{
public:
    bool Initialiser(uint32_t AAdresse);
    bool Initialiser(uint32_t ADebut, uint32_t AFin);
    // "a.b.c.d" or "a.b.c.d-e.f.g.h". True when both bounds are set.
    bool Initialiser(const QString& ATexte);
    QString EnChaine() const;
    bool Contient(std::optional<uint32_t> AAdresse) const;

private:
    std::optional<uint32_t> FDebut;
    std::optional<uint32_t> FFin;
};

class TPlagesAdressesIp
{
public:
    // Ranges separated by ";". False once a range is invalid: the following ones are added
    // empty (they contain nothing). An empty text gives an empty list and True.
    bool Initialiser(const QString& APlagesStr);
    void Ajouter(const TPlageAdressesIp& APlage) { FPlages.push_back(APlage); }
    void Vider() { FPlages.clear(); }
    bool Contient(std::optional<uint32_t> AAdresse) const;
    bool Contient(const QString& AAdresse) const { return Contient(AdresseIPv4DeTexte(AAdresse)); }
    // Every range followed by ";".
    QString EnChaine() const;

private:
    std::vector<TPlageAdressesIp> FPlages;
};

class TTraitementRequeteHttp
{
public:
    TTraitementRequeteHttp() = default;
    virtual ~TTraitementRequeteHttp() = default;

    // True when the client may be served; otherwise the exchange is answered 403. A client
    // address from X-Forwarded-For is believed only when the direct peer is a trusted proxy.
    virtual bool Verifier(IConnexionHttp& AClient);
    virtual void ComposerReponse(IConnexionHttp& AConnexion) = 0;
    virtual QString JoindreLignesHtml(const QString& ATexte1, const QString& ATexte2)
    {
        return ATexte1 + QStringLiteral("<BR>") + ATexte2;
    }
    // Asked before the body of a POST is read.
    virtual bool VerifierPost(IConnexionHttp&) { return true; }
    // Right after VerifierPost accepted a request: who calls, as a key of its own (empty for
    // nobody in particular), so that one caller's bodies get only their share of what the
    // listener holds, however many addresses it calls from.
    virtual std::string CompteAppelant(IConnexionHttp&) { return {}; }
    virtual void VerifierEtComposerReponse(IConnexionHttp& AConnexion);

    // Creates the allowed list when missing (an empty list refuses everyone) and fills it
    // from the text when the text is not empty.
    void DefinirIpsAutorisees(const QString& APlagesStr);
    const TPlagesAdressesIp* GetIpsAutorisees() const { return FIpsAutorisees.get(); }
    // The proxies whose X-Forwarded-For is believed; none by default.
    void DefinirProxiesDeConfiance(const QString& APlagesStr) { FProxiesDeConfiance.Initialiser(APlagesStr); }

    int64_t GetTailleMaxContentLength() const { return FTailleMaxContentLength; }
    void SetTailleMaxContentLength(int64_t AValeur) { FTailleMaxContentLength = AValeur; }

private:
    std::unique_ptr<TPlagesAdressesIp> FIpsAutorisees; // nil: every client
    TPlagesAdressesIp FProxiesDeConfiance;
    int64_t FTailleMaxContentLength = 10'485'760;
};

class TFiltreTraitementRequeteHttp
{
public:
    virtual ~TFiltreTraitementRequeteHttp() = default;
    virtual bool EstConcernePar(const QString& AUrl) = 0;
};

class TAiguilleurHttp
{
public:
    // "\" becomes "/", lower case, a leading "/".
    static QString TransformerUrl(const QString& AUrl);

    TTraitementRequeteHttp* GetTraitementParDefaut(TypeGenreRequeteHttp AGenre) const;
    // Takes ownership; a handler the owner frees itself must be set back to nil first.
    void SetTraitementParDefaut(TypeGenreRequeteHttp AGenre, std::unique_ptr<TTraitementRequeteHttp> ATraitement);
    std::unique_ptr<TTraitementRequeteHttp> ReprendreTraitementParDefaut(TypeGenreRequeteHttp AGenre);
    // A second link of the same URL and kind is ignored (its handler freed). True when added.
    bool AjouterLienUrl(TypeGenreRequeteHttp AGenre, const QString& AUrl,
                        std::unique_ptr<TTraitementRequeteHttp> ATraitement);
    void AjouterFiltre(TypeGenreRequeteHttp AGenre, std::unique_ptr<TFiltreTraitementRequeteHttp> AFiltre,
                       std::unique_ptr<TTraitementRequeteHttp> ATraitement);
    // The link of the decoded path, else the first filter concerned by the path as received,
    // else the default of the kind.
    bool TrouverTraitement(TypeGenreRequeteHttp AGenre, const QString& AChemin,
                           TTraitementRequeteHttp*& ATraitement) const;

private:
    struct TFiltre
    {
        std::unique_ptr<TFiltreTraitementRequeteHttp> Filtre;
        std::unique_ptr<TTraitementRequeteHttp> Traitement;
    };
    static constexpr std::size_t NombreGenres = 4;
    std::array<std::map<QString, std::unique_ptr<TTraitementRequeteHttp>>, NombreGenres> FLiens;
    std::array<std::vector<TFiltre>, NombreGenres> FFiltres;
    std::array<std::unique_ptr<TTraitementRequeteHttp>, NombreGenres> FTraitementsParDefaut;
};

} // namespace orv
