/*
 * Gives one HTTP exchange a readable view of the listener's request and builds its reply.
 * PreparerRequete copies the addresses and the scheme and host from FRequete; the path, query and
 * verb are worked out from FRequete at each call, so it has to stay valid while they are used.
 * Form values come from the query, or for a POST from FCorpsRequete, which must be filled before
 * they are asked for. The reply side sets status, headers and body, while objects attached by
 * class travel with the exchange, which frees those it owns.
 */
#include "http/EchangeConnexionHttp.h"

#include "http/CodageUrl.h"
#include "http/FormatCompressionHttp.h"
#include "http/UtilitaireConnexionHttp.h"
#include "platform/stream/Stream.h"
#include "platform/text/Format.h"

#include <algorithm>
#include <atomic>

namespace orv {

namespace {

// The serial number of the exchanges, process-wide; the first one is 1.
std::atomic<uint32_t> GNumeroEchangeHttp{0};

// Pairs a verb as it is spelled in the request with its number; GetVerbe reads the table by name
// and GetNomVerbe by number.
struct TypeVerbeHttp
{
    const char* Nom;
    int Numero;
};

// The service's verb enumeration; any verb not listed is "Unknown".
constexpr TypeVerbeHttp GVerbesHttp[] = {
    {"OPTIONS", 3},    {"GET", 4},      {"HEAD", 5},   {"POST", 6},    {"PUT", 7},    {"DELETE", 8},
    {"TRACE", 9},      {"CONNECT", 10}, {"TRACK", 11}, {"MOVE", 12},   {"COPY", 13},  {"PROPFIND", 14},
    {"PROPPATCH", 15}, {"MKCOL", 16},   {"LOCK", 17},  {"UNLOCK", 18}, {"SEARCH", 19}};

TypeAdresseIP AdresseDeExtremite(const TypeExtremiteHttp& AExtremite)
{
    TypeAdresseIP r;
    r.IP = QString::fromStdString(AExtremite.IP);
    r.Port = QString::number(AExtremite.Port);
    r.IPV4 = AExtremite.IPV4;
    return r;
}

} // namespace

// The pre-increment on the atomic counter gives exchanges created on different threads different
// numbers.
TEchangeConnexionHttp::TEchangeConnexionHttp(const QString& ARacineServeur)
    : FNumero(++GNumeroEchangeHttp), FRacineServeur(ARacineServeur)
{}

// An object appears only once in the owned list, whatever the number of classes it is attached
// under, so it is freed once. Objects attached without ownership are left to their owner.
TEchangeConnexionHttp::~TEchangeConnexionHttp()
{
    for (TObject* objet : FObjetsPossedes)
        TObject::Free(objet);
}

void TEchangeConnexionHttp::PreparerRequete()
{
    if (!FRequete)
        return;
    FAdresseLocale = AdresseDeExtremite(FRequete->AdresseLocale);
    // Only the part before the path goes into FUrl, so its path and query are not those of the
    // request.
    FAdresseClient = AdresseDeExtremite(FRequete->AdresseClient);
    // The path and the query are read from the request when asked rather than copied here: a
    // long one would be held twice more, as wide characters, for as long as a body takes to come.
    FUrl.SetUrlComplete(QString::fromUtf8(FRequete->UrlComplete.data(), qsizetype(PartiesUrl().first)));
}

std::pair<std::size_t, std::size_t> TEchangeConnexionHttp::PartiesUrl() const
{
    // The listener's URL: a scheme, a host of its own checked characters, then the target.
    const std::string& url = FRequete->UrlComplete;
    // The search result is clamped before 3 is added: npos + 3 would wrap round to 2 and start the
    // path search inside the text.
    const std::size_t autorite = std::min(url.find("://"), url.size());
    const std::size_t chemin = std::min(url.find_first_of("/?#", std::min(autorite + 3, url.size())), url.size());
    return {chemin, std::min(url.find_first_of("?#", chemin), url.size())};
}

QString TEchangeConnexionHttp::GetCheminUrl()
{
    if (!FRequete)
        return FUrl.ParamUrl;
    const auto [chemin, extra] = PartiesUrl();
    return QString::fromUtf8(FRequete->UrlComplete.data() + chemin, qsizetype(extra - chemin));
}

// The text keeps its leading "?" or "#", and is empty when the URL ends with its path.
QString TEchangeConnexionHttp::GetParametresUrl()
{
    if (!FRequete)
        return FUrl.ExtraInfo;
    const std::string& url = FRequete->UrlComplete;
    const std::size_t extra = PartiesUrl().second;
    return QString::fromUtf8(url.data() + extra, qsizetype(url.size() - extra));
}

int TEchangeConnexionHttp::GetVerbe()
{
    if (!FRequete)
        return VerbesHttp::Inconnu;
    // The comparison is exact and case-sensitive, as HTTP methods are: "get" is unknown.
    for (const auto& verbe : GVerbesHttp)
        if (FRequete->Verbe == verbe.Nom)
            return verbe.Numero;
    return VerbesHttp::Inconnu;
}

QString TEchangeConnexionHttp::GetNomVerbe()
{
    const int verbe = GetVerbe();
    // These three are returned as received; the others get a prefix, so PUT gives "HttpVerbPUT".
    // Without a request GetVerbe answers unknown, which keeps FRequete from being dereferenced
    // here.
    if (verbe == VerbesHttp::Get || verbe == VerbesHttp::Head || verbe == VerbesHttp::Post)
        return QString::fromStdString(FRequete->Verbe);
    for (const auto& v : GVerbesHttp)
        if (v.Numero == verbe)
            return QStringLiteral("HttpVerb") + QLatin1String(v.Nom);
    return QStringLiteral("HttpVerbUnknown");
}

// With the root "/App", "/app/x" gives "/x". An empty result means either a path outside the root
// or one equal to it.
QString TEchangeConnexionHttp::GetCheminRelatif()
{
    const QString chemin = GetCheminUrl();
    if (FRacineServeur.isEmpty())
        return chemin;
    // The root counts only at the start of the path, where the listener matched its prefix:
    // found further in, it would hand a path outside the server to the router.
    if (!chemin.startsWith(FRacineServeur, Qt::CaseInsensitive))
        return {};
    return chemin.mid(FRacineServeur.size());
}

void TEchangeConnexionHttp::ForcerChemin(const QString& AChemin)
{
    FCheminForce = AChemin;
    // A separate flag lets an empty forced path be told from no forced path.
    FCheminForceDefini = true;
}

std::unique_ptr<TListeFormatsCompressionHttp> TEchangeConnexionHttp::GetFormatsCompressionAcceptes()
{
    return TUtilitaireConnexionHttp::GetFormatsCompressionAcceptes(GetEnteteConnu(EntetesRequeteHttp::AcceptEncoding));
}

// A verb other than POST is looked up in the query alone, and a POST in its body alone. A name
// that is not found is not reported as an error.
QString TEchangeConnexionHttp::GetParametre(const QString& ANomParametre)
{
    QString valeur;
    if (GetVerbe() != VerbesHttp::Post) {
        QString requete = GetParametresUrl();
        if (!requete.isEmpty())
            ExtraireParametreUrl(ANomParametre, requete, true, valeur);
        return valeur;
    }
    const QString typeContenu = GetEnteteConnu(EntetesRequeteHttp::ContentType);
    if (typeContenu.contains(QLatin1String("multipart/form-data"))) {
        const qsizetype p = typeContenu.indexOf(QLatin1String("boundary="));
        // The 9 is the length of "boundary=". Without that word the boundary passed on is empty.
        const QByteArray frontiere = p < 0 ? QByteArray() : TexteEnAsciiHttp(typeContenu.mid(p + 9));
        QByteArray donnees;
        QString nomFichier;
        TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(ANomParametre, frontiere, donnees, nomFichier,
                                                                      FCorpsRequete);
        return QString::fromUtf8(donnees);
    }
    TUtilitaireConnexionHttp::ExtraireParametreHttp(QString::fromUtf8(FCorpsRequete), ANomParametre, valeur);
    // Decoding follows extraction, so that an encoded "&" (%26) inside a value is not taken for a
    // separator. The multipart branch above returns its bytes without this step, since such parts
    // are not URL-encoded.
    return DecoderUrl(valeur);
}

// The stream returned is never null: it is empty when the request is not a multipart POST or the
// field is not found.
std::unique_ptr<TMemoryStream> TEchangeConnexionHttp::GetFichierFormulaire(const QString& ANomParametre,
                                                                           QString& ANomFichier)
{
    auto flux = std::make_unique<TMemoryStream>();
    ANomFichier.clear();
    const QString typeContenu = GetEnteteConnu(EntetesRequeteHttp::ContentType);
    if (GetVerbe() != VerbesHttp::Post || !typeContenu.contains(QLatin1String("multipart/form-data")))
        return flux;
    const qsizetype p = typeContenu.indexOf(QLatin1String("boundary="));
    const QByteArray frontiere = p < 0 ? QByteArray() : TexteEnAsciiHttp(typeContenu.mid(p + 9));
    QByteArray donnees;
    if (TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(ANomParametre, frontiere, donnees, ANomFichier,
                                                                      FCorpsRequete)) {
        flux->WriteBuffer(donnees);
        // Writing leaves the position at the end; the caller has to be able to read from the
        // start.
        flux->SetPosition(0);
    }
    return flux;
}

QString TEchangeConnexionHttp::GetChaineProxy()
{
    return TUtilitaireConnexionHttp::ExtraireChaineProxy(FAdresseClient.IP, GetXForwardedFor());
}

QString TEchangeConnexionHttp::GetVersionHttp()
{
    if (!FRequete)
        return {};
    return QStringLiteral("HTTP/%1.%2").arg(FRequete->VersionMajeure).arg(FRequete->VersionMineure);
}

// The header is rebuilt from both fields: "text/html" with the charset "utf-8" gives "text/html;
// charset=utf-8". SetCharset comes back through here, so the two setters may be called in either
// order with the same final header.
void TEchangeConnexionHttp::SetTypeContenu(const QString& AType)
{
    FTypeContenu = AType;
    SetEnteteReponse(EntetesReponseHttp::ContentType,
                     FCharset.isEmpty() ? FTypeContenu : FTypeContenu + QStringLiteral("; charset=") + FCharset);
}

void TEchangeConnexionHttp::SetCharset(const QString& ACharset)
{
    FCharset = ACharset;
    SetTypeContenu(FTypeContenu);
}

// The exchange takes ownership, and a stream set earlier is destroyed.
void TEchangeConnexionHttp::SetFluxReponse(std::unique_ptr<TStream> AFlux)
{
    FFluxReponse = std::move(AFlux);
}

void TEchangeConnexionHttp::RepondreStatut(int AStatut)
{
    const QString description = TUtilitaireConnexionHttp::DescriptionStatut(AStatut);
    // The qualified name calls the base class's version directly, even if SetStatut is overridden.
    TEchangeServeurHttp::SetStatut(AStatut, description);
    // A stream prepared before the status was decided is dropped, so it does not compete with the
    // text built below. That text is replaced only when the status has a message.
    FFluxReponse.reset();
    const QString message = TUtilitaireConnexionHttp::MessageStatut(AStatut);
    if (!message.isEmpty())
        FTexteReponse =
            Format(QStringLiteral("<HTML><HEAD><TITLE>%0:s</TITLE></HEAD><BODY><H1>%0:s</H1>%1:s<P></BODY></HTML>"),
                   {description, message});
}

void TEchangeConnexionHttp::RepondreNonAutorise(const QString& AValeur)
{
    RepondreStatut(401);
    SetEnteteReponse(EntetesReponseHttp::WwwAuthenticate, AValeur);
}

// A 301 may be remembered by clients, which then go straight to the new address;
// RedirigerTemporairement is for a move that can change.
void TEchangeConnexionHttp::RedirigerDefinitivement(const QString& AUrl)
{
    RepondreStatut(301);
    SetLocation(AUrl);
}

void TEchangeConnexionHttp::RedirigerTemporairement(const QString& AUrl)
{
    RepondreStatut(302);
    SetLocation(AUrl);
}

void TEchangeConnexionHttp::InterdireCache()
{
    SetEnteteReponse(EntetesReponseHttp::Pragma, QStringLiteral("no-cache"));
    SetEnteteReponse(EntetesReponseHttp::CacheControl, QStringLiteral("no-cache"));
}

void TEchangeConnexionHttp::InterdireCacheStrictement()
{
    SetEnteteReponse(EntetesReponseHttp::Pragma, QStringLiteral("no-cache"));
    SetEnteteReponse(EntetesReponseHttp::CacheControl, QStringLiteral("no-store, no-cache, must-revalidate"));
    // A fixed date in the past marks the reply as already expired.
    SetExpiration(EncodeDateTime(2001, 1, 1, 11, 11, 11, 11));
}

// Replaces the values set by the two methods above with empty ones. The expiry date is not touched
// here.
void TEchangeConnexionHttp::AutoriserCache()
{
    SetEnteteReponse(EntetesReponseHttp::Pragma, QString());
    SetEnteteReponse(EntetesReponseHttp::CacheControl, QString());
}

void TEchangeConnexionHttp::AutoriserCacheJusquA(TDateTime ADate)
{
    AutoriserCache();
    SetExpiration(ADate);
}

// The pointer is lent: ownership does not pass to the caller, and null means that nothing is
// attached under that class.
TObject* TEchangeConnexionHttp::GetObjetAttache(TClass AClasse)
{
    const auto it = FObjetsAttaches.find(AClasse);
    return it == FObjetsAttaches.end() ? nullptr : it->second;
}

// A second object under the same class replaces the first in the lookup, but a first one that was
// owned stays in the owned list and lives until it is released or the exchange ends.
void TEchangeConnexionHttp::AttacherObjet(TClass AClasse, TObject* AObjet, bool APosseder)
{
    FObjetsAttaches[AClasse] = AObjet;
    // The search keeps one object attached under two classes from being listed, and later freed,
    // twice.
    if (APosseder && std::find(FObjetsPossedes.begin(), FObjetsPossedes.end(), AObjet) == FObjetsPossedes.end())
        FObjetsPossedes.push_back(AObjet);
}

// The lookup entry goes first, so this class no longer leads to the object when it is freed. An
// object that is not owned is only detached.
void TEchangeConnexionHttp::DetacherObjet(TClass AClasse, TObject* AObjet)
{
    FObjetsAttaches.erase(AClasse);
    LibererObjetPossede(AObjet);
}

void TEchangeConnexionHttp::LibererObjetPossede(TObject* AObjet)
{
    const auto it = std::find(FObjetsPossedes.begin(), FObjetsPossedes.end(), AObjet);
    if (it == FObjetsPossedes.end())
        return;
    // Removed from the list before it is freed, so that neither the destructor nor a call made
    // while the object is being destroyed can free it again.
    FObjetsPossedes.erase(it);
    TObject::Free(AObjet);
}

} // namespace orv
