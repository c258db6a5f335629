/*
 * Turns HTTP header values, form bodies and file paths into plain values and back, without keeping
 * state between calls. The date pair goes through the C library's time functions, so both
 * directions depend on the process time zone and share one table of month names. The status texts
 * come from one constant table reached through a single lookup. The Accept-Encoding reader splits
 * its text twice with the same delimited-text routine, first at commas and then at semicolons,
 * before it hands names and weights to the list. Absence is reported by an empty result or false;
 * an unreadable date is the case that throws.
 */
#include "http/UtilitaireConnexionHttp.h"

#include "http/FormatCompressionHttp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <QStringList>

#include <cmath>
#include <ctime>

namespace orv {

// The placeholder receives the whole text of the date as it came, not just the field that failed.
ORV_RESOURCESTRING(UtilitaireConnexionHttp_RS_DateInvalide_S, u"Date HTTP invalide : %s")

namespace {

struct TypeStatutHttp
{
    int Code;
    const char* Description;
    const char* Message;
};

// The lookup scans from the top, so the order of rows is for the reader and a code must appear
// once. An empty message is a valid entry: 200 has a description but no message. Codes such as
// 402, 408, 410, 502 and 504 have no row, and both texts then come back empty.
constexpr TypeStatutHttp GStatutsHttp[] = {
    {100, "Continue", ""},
    {101, "Switching Protocols", ""},
    {200, "OK", ""},
    {201, "Created", ""},
    {202, "Accepted", ""},
    {203, "Non-Authoritative Information", ""},
    {204, "No Content", ""},
    {205, "Reset Content", ""},
    {206, "Partial Content", ""},
    {300, "Multiple Choices", "The requested URI refers to more than one resource."},
    {301, "Moved Permanently", "The requested resource has been assigned a new permanent address (URI)."},
    {302, "Moved Temporarily", "The requested resource resides temporarily under a different URI."},
    {303, "See Other",
     "The requested URI can be found at a different URI (specified in the Location header) and should be retrieved by "
     "a GET on that resource."},
    {304, "Not Modified", ""},
    {305, "Use Proxy", "The requested URI must be accessed through the proxy in the Location header."},
    {306, "Switch Proxy", "Switch Proxy"},
    {307, "Temporary Redirect", "Temporary Redirect"},
    {400, "Bad Request", "The HTTP request could not be understood by the server due to malformed syntax."},
    {401, "Unauthorized", "The request requires user authentication."},
    {403, "Forbidden", "The HTTP server understood the request, but is refusing to fulfill it."},
    {404, "Not Found", "The server has not found anything matching the requested address (URI) ( not found )."},
    {405, "Method Not Allowed",
     "This code is given with the Allow header and indicates that the method used by the client is not supported for "
     "this URI."},
    {406, "Not Acceptable", "The URI specified by the client exists, but not in a format preferred by the client."},
    {407, "Proxy Authentication Required", "The proxy server needs to authorize the request before forwarding it."},
    {409, "Conflict",
     "This code indicates that the request conflicts with another request or with the server's configuration."},
    {411, "Length Required",
     "The server will not accept the request without a Content-Length header supplied in the request."},
    {412, "Precondition Failed",
     "The condition specified by one or more If... headers in the request evaluated to false."},
    {413, "Request Entity Too Large", "The server will not process the request because its entity body is too large."},
    {414, "Request-URI Too Long", "The server will not process the request because its request URI is too large."},
    {415, "Unsupported Media Type",
     "The server will not process the request because its entity body is in an unsupported format."},
    {416, "Requested range unsatifiable",
     "The server will not process the request because the requested range is invalid."},
    {417, "Expectation failed", "The behavior expected for the server is not supported."},
    {500, "Internal Server Error",
     "The HTTP server encountered an unexpected condition which prevented it from fulfilling the request."},
    {501, "Not Implemented", "The HTTP server does not support the functionality required to fulfill the request."},
    {503, "Service Unavailable",
     "The HTTP server is currently unable to handle the request due to a temporary overloading or maintenance of the "
     "server."},
    {505, "HTTP Version not supported", "The server will not support the HTTP protocol version used in the request."},
};

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it. Callers test for null before they read the texts.
const TypeStatutHttp* TrouverStatutHttp(int AStatut)
{
    for (const auto& s : GStatutsHttp)
        if (s.Code == AStatut)
            return &s;
    return nullptr;
}

// Names are packed three letters each without separators, so the name of index i starts at 3 * i.
// Adding a separator would break both the writing and the reading of dates. "Mar" starts at 6, and
// 6 / 3 + 1 gives month 3.
constexpr char GJoursRfc1123[] = "MonTueWedThuFriSatSun";
constexpr char GMoisRfc1123[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

// APosition counts from 1: in "Sun, 06 Nov 1994 08:49:37 GMT" position 6 with length 2 gives "06".
// Text that is missing or not a number gives 0, so the caller's range checks decide: a day 0 is
// refused, while an absent hour reads as midnight.
int EntierAPositionRfc1123(const QString& ATexte, int APosition, int ALongueur)
{
    bool ok = false;
    const int valeur = ATexte.mid(APosition - 1, ALongueur).toInt(&ok);
    return ok ? valeur : 0;
}

// The platform's delimited-text rule without strict delimiting: blanks and control characters
// separate too, and an item opened by a double quote runs to the closing one.
QStringList DecouperTexteDelimite(const QString& ATexte, QChar ASeparateur)
{
    QStringList resultat;
    const qsizetype n = ATexte.size();
    qsizetype p = 0;
    // The bound is tested inside, so callers may ask about the position just past the end.
    const auto blanc = [&](qsizetype i) { return i < n && ATexte[i].unicode() >= 1 && ATexte[i].unicode() <= 32; };
    while (blanc(p))
        ++p;
    while (p < n) {
        QString element;
        if (ATexte[p] == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (ATexte[p] == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote: "a""b" between
                    // its outer quotes gives a"b. A quote that is not doubled closes the item, and
                    // without one the item runs to the end of the text.
                    if (p + 1 < n && ATexte[p + 1] == QLatin1Char('"')) {
                        element += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                element += ATexte[p++];
            }
        } else {
            const qsizetype debut = p;
            // A blank ends an unquoted item just as the separator does. Cut at commas, "deflate;
            // q=0.5" gives the two items "deflate;" and "q=0.5".
            while (p < n && ATexte[p].unicode() > 32 && ATexte[p] != ASeparateur)
                ++p;
            element = ATexte.mid(debut, p - debut);
        }
        resultat << element;
        while (blanc(p))
            ++p;
        if (p < n && ATexte[p] == ASeparateur) {
            // A separator that is the very last character announces one more, empty item: "a,"
            // gives "a" and "". The main loop would end before it could add it.
            if (p + 1 == n)
                resultat << QString();
            // Steps over one separator and the blanks after it. In "a,,b" the second comma is left
            // for the next turn, which records an empty item between "a" and "b".
            do
                ++p;
            while (blanc(p));
        }
    }
    return resultat;
}

} // namespace

// Works on the text alone and does not look at the disk. It finds the length of the root first,
// then removes "." segments, then folds "..", each pass searching from the root onwards so that
// the root is left whole.
QString TUtilitaireConnexionHttp::AbsolutisePath(const QString& Path, QChar ASeparateur)
{
    if (Path.isEmpty() || Path == QLatin1String(".") || Path == QLatin1String(".."))
        return {};
    const QString point = QString(ASeparateur) + QLatin1Char('.');
    const QString pointSep = point + ASeparateur;
    const QString deuxPoints = point + QLatin1Char('.');
    QString r = Path;
    // A closing separator and dot add nothing: "C:\a\." becomes "C:\a". The size test leaves a
    // text made of just those two characters to the root check below.
    if (r.size() > 2 && r.endsWith(point))
        r.chop(2);
    qsizetype racine = 0;
    if (r.startsWith(QString(2, ASeparateur))) {
        // The server name belongs to the root: for "\\srv\share" the search starts after the two
        // separators and stops at 5, so "\\srv" is protected. With no further separator the whole
        // text is root.
        racine = r.indexOf(ASeparateur, 2);
        if (racine < 0)
            racine = r.size();
    } else if (r.size() >= 2 && r[1] == QLatin1Char(':')) {
        racine = 2;
    }
    const QString reste = r.mid(racine);
    // A path with nothing after its root comes back as the root without a separator: "C:\" gives
    // "C:".
    if (reste == QString(ASeparateur) || reste == point)
        return r.left(racine);
    // The search restarts at the root after each replacement, because joining "\.\.\" leaves a new
    // "\.\" behind. Each turn shortens the text by two characters, so the loop ends.
    for (qsizetype i = r.indexOf(pointSep, racine); i >= 0; i = r.indexOf(pointSep, racine))
        r.replace(i, pointSep.size(), QString(ASeparateur));
    for (qsizetype d = r.indexOf(deuxPoints, racine); d >= 0; d = r.indexOf(deuxPoints, racine)) {
        // The test on d matters when the root is empty and d is 0: lastIndexOf would take -1 as
        // the last character and find a separator far to the right.
        const qsizetype parent = d > racine ? r.lastIndexOf(ASeparateur, d - 1) : -1;
        if (parent >= racine) {
            // Removes the parent segment together with the "..". In "C:\a\..\b", d is 4 and parent
            // is 2, so five characters go and "C:\b" remains.
            r.remove(parent, d + 3 - parent);
        } else {
            // A ".." right under the root goes, with the separator after it.
            const qsizetype fin = d + 3 < r.size() && r[d + 3] == ASeparateur ? d + 4 : d + 3;
            // The separator before the ".." stays, since it joins the root to what follows.
            // "C:\..\b" has d at 2 and fin at 6, so three characters go and "C:\b" is left.
            r.remove(d + 1, fin - d - 1);
        }
    }
    return r;
}

// Reads the fields as local time, converts them to an instant, then prints that instant in UTC.
// Day and month names come from the constant tables, so the process locale cannot translate them.
QString TUtilitaireConnexionHttp::RFC1123_Date(TDateTime aDate)
{
    const TypeDateHeureDecodee d = DecodeDateTime(aDate);
    // The tm structure counts years from 1900 and months from 0, hence the two subtractions here
    // and the matching additions on output.
    std::tm local{};
    local.tm_year = d.Annee - 1900;
    local.tm_mon = d.Mois - 1;
    local.tm_mday = d.Jour;
    local.tm_hour = d.Heure;
    local.tm_min = d.Minute;
    local.tm_sec = d.Seconde;
    local.tm_isdst = -1; // the zone's rule at that date says
    const std::time_t instant = std::mktime(&local);
    std::tm utc{};
    gmtime_r(&instant, &utc);
    // tm_wday is 0 for Sunday: (0 + 6) % 7 gives 6, and offset 18 in the day names is "Sun".
    const int jour = (utc.tm_wday + 6) % 7; // Monday first, as the day names run
    return QString::asprintf("%s, %02d %s %04d %02d:%02d:%02d GMT", QByteArray(GJoursRfc1123 + jour * 3, 3).constData(),
                             utc.tm_mday, QByteArray(GMoisRfc1123 + utc.tm_mon * 3, 3).constData(), utc.tm_year + 1900,
                             utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// The day name at the start is not compared with the date. The fields are checked before any
// conversion, because timegm would quietly carry a day such as 31 February into March.
TDateTime TUtilitaireConnexionHttp::RFC1123_StrToDate(const QString& aDate)
{
    const int jour = EntierAPositionRfc1123(aDate, 6, 2);
    // mid counts from 0 while the numeric helper counts from 1, so 8 here is the ninth character,
    // right after the day and its blank.
    const QString nomMois = aDate.mid(8, 3);
    const int annee = EntierAPositionRfc1123(aDate, 13, 4);
    const int heure = EntierAPositionRfc1123(aDate, 18, 2);
    const int minute = EntierAPositionRfc1123(aDate, 21, 2);
    const int seconde = EntierAPositionRfc1123(aDate, 24, 2);
    // The length test is needed because an empty text is found at index 0 and would pass for
    // January. The search respects case.
    const int indexMois = nomMois.size() == 3 ? QString::fromLatin1(GMoisRfc1123).indexOf(nomMois) : -1;
    TDateTime date;
    TDateTime heureDuJour;
    // A match that straddles two names, such as "anF" at index 1, fails the remainder test. date
    // and heureDuJour serve just for the validity checks; the result is built from the separate
    // numbers.
    if (indexMois < 0 || indexMois % 3 != 0 || !TryEncodeDate(annee, indexMois / 3 + 1, jour, date) ||
        !TryEncodeTime(heure, minute, seconde, 0, heureDuJour))
        throw EConvertError(Format(UtilitaireConnexionHttp_RS_DateInvalide_S(), {aDate}));
    // Without "GMT" anywhere in the text, the fields are taken as local time and returned
    // unshifted.
    if (!aDate.contains(QLatin1String("GMT")))
        return EncodeDateTime(annee, indexMois / 3 + 1, jour, heure, minute, seconde, 0);
    std::tm utc{};
    utc.tm_year = annee - 1900;
    utc.tm_mon = indexMois / 3;
    utc.tm_mday = jour;
    utc.tm_hour = heure;
    utc.tm_min = minute;
    utc.tm_sec = seconde;
    // timegm reads the fields as UTC whatever the process zone, where mktime would apply the local
    // offset.
    const std::time_t instant = timegm(&utc);
    std::tm local{};
    localtime_r(&instant, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, 0);
}

// Walks the parts in order and stops at the first whose Content-Disposition line carries the
// wanted name. Both outputs are cleared first and filled just before success, so each false return
// leaves them empty.
bool TUtilitaireConnexionHttp::ExtraireDonneeFormulaireMultiPartie(const QString& ANomParametre,
                                                                   const QByteArray& ABoundary, QByteArray& ADonnees,
                                                                   QString& ANomFichier, const QByteArray& ACorps)
{
    ADonnees.clear();
    ANomFichier.clear();
    // The line break is part of the opening mark, which keeps the final "--boundary--" from being
    // taken for another part. The break in front of the closing mark belongs to the mark, so it is
    // not counted in the data.
    const QByteArray ouvrant = "--" + ABoundary + "\r\n";
    const QByteArray fermant = "\r\n--" + ABoundary;
    // The whole name and its closing quote: a part named "abc" is not the part "a".
    const QByteArray nomVoulu = ANomParametre.toUtf8().toLower() + '"';
    qsizetype position = ACorps.indexOf(ouvrant);
    while (position >= 0) {
        position += ouvrant.size();
        bool trouve = false;
        QByteArray nomFichier;
        // Reads the part's header lines up to the empty one, which leaves position on the first
        // byte of data. A header line without its line break means a truncated body and ends the
        // search.
        for (;;) {
            const qsizetype finLigne = ACorps.indexOf("\r\n", position);
            if (finLigne < 0)
                return false;
            const QByteArray ligne = ACorps.mid(position, finLigne - position);
            position = finLigne + 2;
            if (ligne.isEmpty())
                break;
            if (!ligne.toLower().startsWith("content-disposition:"))
                continue;
            // The leading blank keeps " filename=" from matching as a name. The mark is 7
            // characters long, and the one for the file name 11, which gives the offsets used
            // below.
            const qsizetype nom = ligne.indexOf(" name=\"");
            if (nom < 0 || !ligne.mid(nom + 7, nomVoulu.size()).toLower().startsWith(nomVoulu))
                continue;
            trouve = true;
            const qsizetype fichier = ligne.indexOf(" filename=\"");
            if (fichier >= 0) {
                const qsizetype debut = fichier + 11;
                const qsizetype fin = ligne.indexOf('"', debut);
                // Without a closing quote, the length -1 takes the rest of the line.
                nomFichier = ligne.mid(debut, fin < 0 ? -1 : fin - debut);
            }
        }
        if (trouve) {
            const qsizetype fin = ACorps.indexOf(fermant, position);
            // When the closing mark is absent, everything to the end of the body counts as data.
            ADonnees = fin < 0 ? ACorps.mid(position) : ACorps.mid(position, fin - position);
            ANomFichier = QString::fromUtf8(nomFichier);
            return true;
        }
        position = ACorps.indexOf(ouvrant, position);
    }
    return false;
}

bool TUtilitaireConnexionHttp::ExtraireParametreHttp(const QString& AParametres, const QString& ANomParametre,
                                                     QString& AValeur)
{
    AValeur.clear();
    if (AParametres.isEmpty())
        return false;
    for (const QString& element : AParametres.split(QLatin1Char('&'))) {
        const qsizetype egal = element.indexOf(QLatin1Char('='));
        const QString nom = egal < 0 ? element : element.left(egal);
        if (nom.compare(ANomParametre, Qt::CaseInsensitive) == 0) {
            // The cut is at the first "=", so "x=a=b" gives "a=b". An item without "=" is still
            // found and returns true with an empty value.
            AValeur = egal < 0 ? QString() : element.mid(egal + 1);
            return true;
        }
    }
    return false;
}

// The first forwarded address is the client, so it is dropped. "c,p1" received from p2 gives "p1,
// p2", and "c" alone gives "p2". Without forwarding there was no proxy, and the result is empty
// rather than the peer.
QString TUtilitaireConnexionHttp::ExtraireChaineProxy(const QString& APeerAddr, const QString& AXForwardedFor)
{
    if (AXForwardedFor.isEmpty())
        return {};
    const qsizetype virgule = AXForwardedFor.indexOf(QLatin1Char(','));
    if (virgule < 0)
        return APeerAddr;
    return AXForwardedFor.mid(virgule + 1) + QLatin1String(", ") + APeerAddr;
}

QString TUtilitaireConnexionHttp::DescriptionStatut(int AStatut)
{
    const auto* s = TrouverStatutHttp(AStatut);
    return s ? QString::fromLatin1(s->Description) : QString();
}

QString TUtilitaireConnexionHttp::MessageStatut(int AStatut)
{
    const auto* s = TrouverStatutHttp(AStatut);
    return s ? QString::fromLatin1(s->Message) : QString();
}

// Weights are read item by item while the lowest positive one is remembered for the implied
// "identity". For "gzip;q=0.2,deflate;q=0.8" that lowest weight is 0.2, so "identity" enters at
// 0.1, behind both.
std::unique_ptr<TListeFormatsCompressionHttp>
TUtilitaireConnexionHttp::GetFormatsCompressionAcceptes(const QString& ARequestAcceptEncoding)
{
    auto liste = std::make_unique<TListeFormatsCompressionHttp>();
    double poidsMinimal = 1.0;
    bool identiteOuJoker = false;
    for (const QString& entree : DecouperTexteDelimite(ARequestAcceptEncoding.trimmed(), QLatin1Char(','))) {
        const QStringList parties = DecouperTexteDelimite(entree, QLatin1Char(';'));
        if (parties.isEmpty())
            continue;
        const QString nom = parties[0].trimmed();
        double poids = 1.0;
        // A weight is read just when there is exactly one parameter and it is "q", in either case.
        // Otherwise the coding keeps weight 1.
        if (parties.size() == 2) {
            const QStringList q = DecouperTexteDelimite(parties[1], QLatin1Char('='));
            if (q.size() == 2 && q[0].trimmed().compare(QLatin1String("q"), Qt::CaseInsensitive) == 0) {
                bool ok = false;
                const double valeur = q[1].toDouble(&ok);
                if (ok && std::isfinite(valeur))
                    poids = valeur;
            }
        }
        liste->InsererParPoids(nom, poids);
        // Zero means refused and is left out of the minimum; counting it would give "identity" the
        // weight 0 and refuse it as well.
        if (poids < poidsMinimal && poids > 0)
            poidsMinimal = poids;
        if (nom.compare(QLatin1String("identity"), Qt::CaseInsensitive) == 0 || nom == QLatin1String("*"))
            identiteOuJoker = true;
    }
    if (!identiteOuJoker)
        liste->InsererParPoids(QStringLiteral("identity"), poidsMinimal / 2);
    return liste;
}

} // namespace orv
