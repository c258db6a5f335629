/*
 * Stores the answer's status, headers and body piece by piece, and turns them into the listener's
 * response in one go. Response headers sit in arrays indexed by number, and the name tables here
 * give the text for each number, so the tables and the constants in the header must keep the same
 * order. Request headers are read straight from the parsed request, by number through a table or
 * by name for those without a number. Text going in or out of headers passes through the two ASCII
 * conversions. Setters may run in any order, but PreparerReponse takes a snapshot, so call it
 * after the last of them.
 */
#include "http/EchangeServeurHttp.h"

#include "http/UtilitaireConnexionHttp.h"

namespace orv {

namespace {

// The service's numbers of request headers, 0 to 40, and of response headers, 0 to 29.
constexpr const char* GEntetesRequeteConnus[] = {"Cache-Control",
                                                 "Connection",
                                                 "Date",
                                                 "Keep-Alive",
                                                 "Pragma",
                                                 "Trailer",
                                                 "Transfer-Encoding",
                                                 "Upgrade",
                                                 "Via",
                                                 "Warning",
                                                 "Allow",
                                                 "Content-Length",
                                                 "Content-Type",
                                                 "Content-Encoding",
                                                 "Content-Language",
                                                 "Content-Location",
                                                 "Content-MD5",
                                                 "Content-Range",
                                                 "Expires",
                                                 "Last-Modified",
                                                 "Accept",
                                                 "Accept-Charset",
                                                 "Accept-Encoding",
                                                 "Accept-Language",
                                                 "Authorization",
                                                 "Cookie",
                                                 "Expect",
                                                 "From",
                                                 "Host",
                                                 "If-Match",
                                                 "If-Modified-Since",
                                                 "If-None-Match",
                                                 "If-Range",
                                                 "If-Unmodified-Since",
                                                 "Max-Forwards",
                                                 "Proxy-Authorization",
                                                 "Referer",
                                                 "Range",
                                                 "TE",
                                                 "Translate",
                                                 "User-Agent"};
// Same names as the request table up to 19, different from 20 on: number 22 is "ETag" here but
// "Accept-Encoding" in a request. Positions must match EntetesReponseHttp, and the length must
// match its Nombre, since PreparerReponse reads this table up to that bound.
constexpr const char* GEntetesReponseConnus[] = {"Cache-Control",
                                                 "Connection",
                                                 "Date",
                                                 "Keep-Alive",
                                                 "Pragma",
                                                 "Trailer",
                                                 "Transfer-Encoding",
                                                 "Upgrade",
                                                 "Via",
                                                 "Warning",
                                                 "Allow",
                                                 "Content-Length",
                                                 "Content-Type",
                                                 "Content-Encoding",
                                                 "Content-Language",
                                                 "Content-Location",
                                                 "Content-MD5",
                                                 "Content-Range",
                                                 "Expires",
                                                 "Last-Modified",
                                                 "Accept-Ranges",
                                                 "Age",
                                                 "ETag",
                                                 "Location",
                                                 "Proxy-Authenticate",
                                                 "Retry-After",
                                                 "Server",
                                                 "Set-Cookie",
                                                 "Vary",
                                                 "WWW-Authenticate"};
// Indexed by EntetesSupplementairesHttp: 0 is Proxy-Connection, 1 is Content-Disposition. A new
// entry needs its constant and a larger Nombre there.
constexpr const char* GEntetesSupplementaires[] = {"Proxy-Connection", "Content-Disposition"};
// Comes to 41, so the last number accepted by GetEnteteConnu is 40, User-Agent.
constexpr int GNombreEntetesRequeteConnus = int(sizeof(GEntetesRequeteConnus) / sizeof(GEntetesRequeteConnus[0]));

// Header names ignore case in HTTP, so "HOST" and "host" are equal. Latin-1 turns each byte into
// exactly one character, so a name with odd bytes still compares without a decoding error.
bool EntetesRequeteEgaux(const std::string& ANom, const QString& AAutre)
{
    return QString::fromLatin1(ANom.data(), qsizetype(ANom.size())).compare(AAutre, Qt::CaseInsensitive) == 0;
}

// Walks the 41 names in turn. GetEnteteInconnu uses it to leave out the headers that must be asked
// for by number.
bool EstEnteteRequeteConnu(const std::string& ANom)
{
    for (const char* connu : GEntetesRequeteConnus)
        if (EntetesRequeteEgaux(ANom, QLatin1String(connu)))
            return true;
    return false;
}

} // namespace

QByteArray TexteEnAsciiHttp(const QString& ATexte)
{
    QByteArray r;
    r.reserve(ATexte.size());
    for (const QChar c : ATexte)
        r += c.unicode() < 0x80 ? char(c.unicode()) : '?';
    return r;
}

QString AsciiEnTexteHttp(const QByteArray& AOctets)
{
    QString r;
    r.reserve(AOctets.size());
    for (const char c : AOctets)
        r += static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(u'?');
    return r;
}

TEchangeServeurHttp::TEchangeServeurHttp() = default;

QString TEchangeServeurHttp::GetEnteteConnu(int AIndice) const
{
    // The request is tested before it is used below, so an exchange without one answers empty. The
    // bounds test keeps a bad number from reading outside the table.
    if (!FRequete || AIndice < 0 || AIndice >= GNombreEntetesRequeteConnus)
        return {};
    // The number only selects a name; the value is then looked up by that name in the parsed
    // request.
    const std::string valeur = FRequete->Entete(GEntetesRequeteConnus[AIndice]);
    return AsciiEnTexteHttp(QByteArray(valeur.data(), qsizetype(valeur.size())));
}

// A numbered header never comes back from here, even when present: "Referer" gives an empty
// string, "x-forwarded-for" its value. An empty result can mean no request, no such header, a
// numbered header or an empty value.
QString TEchangeServeurHttp::GetEnteteInconnu(const QString& ANom) const
{
    if (!FRequete)
        return {};
    for (const auto& entete : FRequete->Entetes)
        if (EntetesRequeteEgaux(entete.Nom, ANom) && !EstEnteteRequeteConnu(entete.Nom))
            return AsciiEnTexteHttp(QByteArray(entete.Valeur.data(), qsizetype(entete.Valeur.size())));
    return {};
}

// Reads back what was stored, so a value set with "é" returns with "?" in its place.
QString TEchangeServeurHttp::GetEnteteReponse(int AIndice) const
{
    if (AIndice < 0 || AIndice >= EntetesReponseHttp::Nombre)
        return {};
    return AsciiEnTexteHttp(FValeursEntetes[std::size_t(AIndice)]);
}

// A second call with the same number replaces the value, so a header such as Set-Cookie can appear
// only once in the answer. A number out of range is ignored without an error.
void TEchangeServeurHttp::SetEnteteReponse(int AIndice, const QString& AValeur)
{
    if (AIndice >= 0 && AIndice < EntetesReponseHttp::Nombre)
        FValeursEntetes[std::size_t(AIndice)] = TexteEnAsciiHttp(AValeur);
}

QString TEchangeServeurHttp::GetEnteteSupplementaire(int AIndice) const
{
    if (AIndice < 0 || AIndice >= EntetesSupplementairesHttp::Nombre)
        return {};
    return AsciiEnTexteHttp(FValeursEntetesSupplementaires[std::size_t(AIndice)]);
}

void TEchangeServeurHttp::SetEnteteSupplementaire(int AIndice, const QString& AValeur)
{
    if (AIndice >= 0 && AIndice < EntetesSupplementairesHttp::Nombre)
        FValeursEntetesSupplementaires[std::size_t(AIndice)] = TexteEnAsciiHttp(AValeur);
}

// Takes the same slot as a direct SetEnteteReponse with LastModified, so the later of the two
// calls wins.
void TEchangeServeurHttp::SetDerniereModification(TDateTime ADate)
{
    SetEnteteReponse(EntetesReponseHttp::LastModified, TUtilitaireConnexionHttp::RFC1123_Date(ADate));
}

void TEchangeServeurHttp::SetExpiration(TDateTime ADate)
{
    SetEnteteReponse(EntetesReponseHttp::Expires, TUtilitaireConnexionHttp::RFC1123_Date(ADate));
}

// Both values are replaced together: an empty reason erases the previous one. The reason is stored
// as ASCII, so accented letters in it are sent as "?".
void TEchangeServeurHttp::SetStatut(int AStatut, const QString& ARaison)
{
    FStatut = uint16_t(AStatut);
    FRaison = TexteEnAsciiHttp(ARaison);
}

// Replaces the body together with the two headers that describe it, so that they cannot disagree.
// Assigning a length or type by hand afterwards would undo that.
void TEchangeServeurHttp::SetCorpsReponse(const QByteArray& AOctets, const QString& ATypeContenu)
{
    FCorpsReponse = AOctets;
    // Counts bytes, not characters: "été" in UTF-8 is 5. An empty body stores "0", which is not an
    // empty value, so the header is still sent.
    SetEnteteReponse(EntetesReponseHttp::ContentLength, QString::number(AOctets.size()));
    SetEnteteReponse(EntetesReponseHttp::ContentType, ATypeContenu);
}

// Copies everything into a new structure and leaves the exchange unchanged, so it can be called
// again after a further change. Without a SetStatut call, the status is still 0.
TReponseHttpEcouteur TEchangeServeurHttp::PreparerReponse() const
{
    TReponseHttpEcouteur r;
    r.Statut = FStatut;
    r.Raison = FRaison.toStdString();
    // Headers leave in order of number, whatever order they were set in; the supplementary ones
    // follow. The emptiness test is what makes an empty value remove a header.
    for (int i = 0; i < EntetesReponseHttp::Nombre; ++i)
        if (!FValeursEntetes[std::size_t(i)].isEmpty())
            r.Entetes.push_back({GEntetesReponseConnus[i], FValeursEntetes[std::size_t(i)].toStdString()});
    for (int i = 0; i < EntetesSupplementairesHttp::Nombre; ++i)
        if (!FValeursEntetesSupplementaires[std::size_t(i)].isEmpty())
            r.Entetes.push_back(
                {GEntetesSupplementaires[i], FValeursEntetesSupplementaires[std::size_t(i)].toStdString()});
    // Copies by length, so zero bytes inside a binary body are kept.
    r.Corps = FCorpsReponse.toStdString();
    return r;
}

// Overwrites the status, the reason, the body and its two headers, but other response headers set
// before the error, such as an ETag or Cache-Control, stay in the answer.
void TEchangeServeurHttp::RepondreErreurInterne(const QString& AMessage)
{
    QString message = AMessage;
    // The ampersand has to go first: after the others, the "&lt;" made from "<" would become
    // "&amp;lt;" and show as text. Quotes are left alone, since the message lands between tags and
    // not in an attribute.
    message.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    message.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    message.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    const QString page = QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
                                        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
                                        "<head>\r\n"
                                        "<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\" />\r\n"
                                        "<title>Internal Server Error</title>\r\n"
                                        "</head>\r\n"
                                        "<body>\r\n"
                                        "<p>") +
                         message +
                         QStringLiteral("</p>\r\n"
                                        "</body>\r\n"
                                        "</html>\r\n");
    SetStatut(500, QStringLiteral("Internal Server Error"));
    // The bytes must be UTF-8 to agree with the charset given both here and in the page's meta
    // element. Accents in the message survive in the body, unlike in headers.
    SetCorpsReponse(page.toUtf8(), QStringLiteral("text/html; charset=utf-8"));
}

} // namespace orv
