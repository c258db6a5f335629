/*
 * Chooses the handler of a request and decides whether its client may be served. Addresses become
 * host-order numbers, so that a range check is two comparisons, and an address or a bound that
 * could not be read matches nothing. Links are stored under a normalised URL and looked up under
 * the same normalisation, while filters see the path untouched. The tables own their handlers;
 * lookups lend out plain pointers that last as long as the entry does.
 */
#include "http/AiguilleurHttp.h"

#include "http/CodageUrl.h"

#include <QStringList>

#include <arpa/inet.h>

namespace orv {

std::optional<uint32_t> AdresseIPv4DeTexte(const QString& ATexte)
{
    QString texte = ATexte;
    texte.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    in_addr adresse{};
    if (texte.isEmpty() || ::inet_pton(AF_INET, texte.toLatin1().constData(), &adresse) != 1)
        return std::nullopt;
    return ntohl(adresse.s_addr);
}

namespace {

QString TexteAdresseIPv4(uint32_t AAdresse)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(AAdresse >> 24)
        .arg((AAdresse >> 16) & 0xFF)
        .arg((AAdresse >> 8) & 0xFF)
        .arg(AAdresse & 0xFF);
}

std::size_t IndiceGenreRequeteHttp(TypeGenreRequeteHttp AGenre)
{
    // The enumerators run from 0 to 3 and index the arrays of NombreGenres entries directly: a new
    // kind needs a larger NombreGenres.
    return std::size_t(AGenre);
}

} // namespace

bool TPlageAdressesIp::Initialiser(uint32_t AAdresse)
{
    return Initialiser(AAdresse, AAdresse);
}

bool TPlageAdressesIp::Initialiser(uint32_t ADebut, uint32_t AFin)
{
    // The order of the bounds is not checked; with ADebut above AFin the range contains nothing.
    FDebut = ADebut;
    FFin = AFin;
    return true;
}

bool TPlageAdressesIp::Initialiser(const QString& ATexte)
{
    const qsizetype tiret = ATexte.indexOf(QLatin1Char('-'));
    // Without a dash the whole text is read for both bounds, giving a range of one address. Both
    // bounds are overwritten even on failure, so an earlier range does not survive a bad text.
    FDebut = AdresseIPv4DeTexte(tiret < 0 ? ATexte : ATexte.left(tiret));
    FFin = AdresseIPv4DeTexte(tiret < 0 ? ATexte : ATexte.mid(tiret + 1));
    return FDebut && FFin;
}

QString TPlageAdressesIp::EnChaine() const
{
    if (!FDebut || !FFin)
        return QStringLiteral("\"\"");
    if (*FDebut == *FFin)
        return TexteAdresseIPv4(*FDebut);
    return TexteAdresseIPv4(*FDebut) + QLatin1Char('-') + TexteAdresseIPv4(*FFin);
}

bool TPlageAdressesIp::Contient(std::optional<uint32_t> AAdresse) const
{
    return FDebut && FFin && AAdresse && *AAdresse >= *FDebut && *AAdresse <= *FFin;
}

bool TPlagesAdressesIp::Initialiser(const QString& APlagesStr)
{
    FPlages.clear();
    if (APlagesStr.isEmpty())
        return true;
    bool valide = true;
    for (const QString& texte : APlagesStr.split(QLatin1Char(';'))) {
        const QString plageTexte = texte.trimmed();
        // Empty pieces are skipped, so the trailing ";" that EnChaine writes does no harm when the
        // text is read back.
        if (plageTexte.isEmpty())
            continue;
        TPlageAdressesIp plage;
        if (valide)
            valide = plage.Initialiser(plageTexte);
        // Added even when invalid. A range with one bound read and the other missing still matches
        // nothing, because Contient needs both.
        FPlages.push_back(plage);
    }
    return valide;
}

bool TPlagesAdressesIp::Contient(std::optional<uint32_t> AAdresse) const
{
    for (const auto& plage : FPlages)
        if (plage.Contient(AAdresse))
            return true;
    return false;
}

QString TPlagesAdressesIp::EnChaine() const
{
    QString r;
    for (const auto& plage : FPlages)
        r += plage.EnChaine() + QLatin1Char(';');
    return r;
}

bool TTraitementRequeteHttp::Verifier(IConnexionHttp& AClient)
{
    if (!FIpsAutorisees)
        return true;
    QString client = AClient.GetAdresseIPClient();
    // The ranges are IPv4 only, so the IPv6 loopback is checked as its IPv4 twin. Other IPv6 texts
    // do not parse and match no range.
    if (AClient.EstClientIPv6() && client == QLatin1String("::1"))
        client = QStringLiteral("127.0.0.1");
    // Anyone can write X-Forwarded-For: it names the client only when the peer is a proxy we
    // trust, and then its last entry that is not one of our proxies is the client.
    if (FProxiesDeConfiance.Contient(client)) {
        const QStringList chaine = AClient.GetXForwardedFor().split(QLatin1Char(','));
        for (auto it = chaine.crbegin(); it != chaine.crend(); ++it) {
            const QString entree = it->trimmed();
            if (entree.isEmpty())
                continue;
            client = entree;
            if (!FProxiesDeConfiance.Contient(entree))
                break;
        }
    }
    if (FIpsAutorisees->Contient(client))
        return true;
    // The refusal is sent here, so after False the caller must not compose an answer.
    AClient.RepondreInterdit();
    return false;
}

void TTraitementRequeteHttp::VerifierEtComposerReponse(IConnexionHttp& AConnexion)
{
    if (Verifier(AConnexion))
        ComposerReponse(AConnexion);
}

void TTraitementRequeteHttp::DefinirIpsAutorisees(const QString& APlagesStr)
{
    if (!FIpsAutorisees)
        FIpsAutorisees = std::make_unique<TPlagesAdressesIp>();
    // Initialiser clears the list first: a new text replaces the old ranges, while an empty text
    // leaves them as they were.
    if (!APlagesStr.isEmpty())
        FIpsAutorisees->Initialiser(APlagesStr);
}

QString TAiguilleurHttp::TransformerUrl(const QString& AUrl)
{
    QString r = AUrl;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    r = r.toLower();
    // Tested after the replacement, so "\Page" gives "/page" and not "//page". An empty URL
    // becomes "/".
    if (!r.startsWith(QLatin1Char('/')))
        r.prepend(QLatin1Char('/'));
    return r;
}

TTraitementRequeteHttp* TAiguilleurHttp::GetTraitementParDefaut(TypeGenreRequeteHttp AGenre) const
{
    return FTraitementsParDefaut[IndiceGenreRequeteHttp(AGenre)].get();
}

void TAiguilleurHttp::SetTraitementParDefaut(TypeGenreRequeteHttp AGenre,
                                             std::unique_ptr<TTraitementRequeteHttp> ATraitement)
{
    FTraitementsParDefaut[IndiceGenreRequeteHttp(AGenre)] = std::move(ATraitement);
}

std::unique_ptr<TTraitementRequeteHttp> TAiguilleurHttp::ReprendreTraitementParDefaut(TypeGenreRequeteHttp AGenre)
{
    // The move leaves nil in the table: from here on the kind has no default and the caller owns
    // the handler.
    return std::move(FTraitementsParDefaut[IndiceGenreRequeteHttp(AGenre)]);
}

bool TAiguilleurHttp::AjouterLienUrl(TypeGenreRequeteHttp AGenre, const QString& AUrl,
                                     std::unique_ptr<TTraitementRequeteHttp> ATraitement)
{
    // try_emplace leaves its argument alone when the key exists, so a refused handler is still
    // held by ATraitement and is freed on return. Keys are normalised first: "\Page" and "/page"
    // are the same link.
    return FLiens[IndiceGenreRequeteHttp(AGenre)].try_emplace(TransformerUrl(AUrl), std::move(ATraitement)).second;
}

void TAiguilleurHttp::AjouterFiltre(TypeGenreRequeteHttp AGenre, std::unique_ptr<TFiltreTraitementRequeteHttp> AFiltre,
                                    std::unique_ptr<TTraitementRequeteHttp> ATraitement)
{
    FFiltres[IndiceGenreRequeteHttp(AGenre)].push_back({std::move(AFiltre), std::move(ATraitement)});
}

bool TAiguilleurHttp::TrouverTraitement(TypeGenreRequeteHttp AGenre, const QString& AChemin,
                                        TTraitementRequeteHttp*& ATraitement) const
{
    const std::size_t genre = IndiceGenreRequeteHttp(AGenre);
    const auto& liens = FLiens[genre];
    // Decoding comes before the normalisation, so an escaped "%5C" becomes "\" and then "/", and
    // an escaped capital is lowered too.
    if (const auto it = liens.find(TransformerUrl(DecoderUrl(AChemin))); it != liens.end()) {
        ATraitement = it->second.get();
        // A link registered with a nil handler ends the search with False; neither the filters nor
        // the default are tried.
        return ATraitement != nullptr;
    }
    for (const auto& filtre : FFiltres[genre]) {
        if (filtre.Filtre->EstConcernePar(AChemin)) {
            ATraitement = filtre.Traitement.get();
            return ATraitement != nullptr;
        }
    }
    ATraitement = FTraitementsParDefaut[genre].get();
    return ATraitement != nullptr;
}

} // namespace orv
