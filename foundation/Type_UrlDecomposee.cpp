/*
 * Splits a URL into its parts and writes it back, without decoding or encoding percent escapes in
 * either direction. TrySetUrlComplete works from left to right, through scheme, authority and the
 * rest, on views of the input, and TryGetUrlComplete joins the fields in the same order. The Set
 * and Get forms without "Try" turn a false result into an exception. The authorization header and
 * the parameter list are derived from the fields as they stand.
 */
#include "foundation/Type_UrlDecomposee.h"

#include "foundation/SessionWinHttp.h"

namespace orv {

namespace {

bool EstAlphanumeriqueAscii(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

uint16_t PortParDefaut(bool AHttps)
{
    return AHttps ? 443 : 80;
}

} // namespace

bool TypeUrlDecomposee::TrySetUrlComplete(const QString& AUrl)
{
    Protocole.clear();
    int finSchema = 0;
    while (finSchema < AUrl.size() && EstAlphanumeriqueAscii(AUrl[finSchema]))
        ++finSchema;
    if (finSchema == 0 || finSchema >= AUrl.size() || AUrl[finSchema] != u':')
        return false; // no scheme: nothing tells how to reach the server
    Protocole = AUrl.left(finSchema);
    const bool https = Protocole.compare(u"https", Qt::CaseInsensitive) == 0;
    QStringView reste = QStringView(AUrl).mid(finSchema + 1);
    if (!reste.startsWith(u"//"))
        return false;
    reste = reste.mid(2);

    // The authority ends at the first "/", "?" or "#".
    qsizetype finAutorite = 0;
    while (finAutorite < reste.size() && reste[finAutorite] != u'/' && reste[finAutorite] != u'?' &&
           reste[finAutorite] != u'#')
        ++finAutorite;
    QStringView autorite = reste.left(finAutorite);
    const QStringView suite = reste.mid(finAutorite);

    QString identifiant, motDePasse;
    // The last "@" ends the user part and the first ":" splits it, so a password may hold both
    // characters: "bob:p@s:s@host" gives the password "p@s:s".
    const qsizetype arobase = autorite.lastIndexOf(u'@');
    if (arobase >= 0) {
        const QStringView utilisateur = autorite.left(arobase);
        const qsizetype deuxPoints = utilisateur.indexOf(u':');
        if (deuxPoints >= 0) {
            identifiant = utilisateur.left(deuxPoints).toString();
            motDePasse = utilisateur.mid(deuxPoints + 1).toString();
        } else
            identifiant = utilisateur.toString();
        autorite = autorite.mid(arobase + 1);
    }

    QStringView serveur = autorite;
    uint16_t port = PortParDefaut(https);
    // A bracketed IPv6 address keeps its colons.
    const qsizetype finCrochet = autorite.startsWith(u'[') ? autorite.indexOf(u']') : -1;
    if (autorite.startsWith(u'[') && finCrochet < 0)
        return false;
    // The search starts at the closing bracket: in "[::1]:8080" it starts at 4 and finds the colon
    // at 5, so the server is "[::1]", brackets included. "host:" with nothing after the colon
    // keeps the default port.
    const qsizetype deuxPointsPort = autorite.indexOf(u':', finCrochet < 0 ? 0 : finCrochet);
    if (deuxPointsPort >= 0) {
        serveur = autorite.left(deuxPointsPort);
        const QStringView textePort = autorite.mid(deuxPointsPort + 1);
        if (!textePort.isEmpty()) {
            // Five digits give at most 99999, so the sum below cannot overflow 32 bits before the
            // range test.
            if (textePort.size() > 5)
                return false;
            uint32_t valeur = 0;
            for (QChar c : textePort) {
                if (c < u'0' || c > u'9')
                    return false;
                valeur = valeur * 10 + (c.unicode() - u'0');
            }
            // Port 0 reaches no server, and would be written back as the scheme's default.
            if (valeur == 0 || valeur > 65535)
                return false;
            port = static_cast<uint16_t>(valeur);
        }
    }
    if (serveur.isEmpty())
        return false;

    // The path stops at the first "?" or "#": "/a?x=1#z" is cut at 2. Without either character the
    // extra part is empty.
    const qsizetype debutExtra = [&] {
        for (qsizetype i = 0; i < suite.size(); ++i)
            if (suite[i] == u'?' || suite[i] == u'#')
                return i;
        return suite.size();
    }();

    // Reached only once the whole URL has been accepted, so these fields change together.
    Https = https;
    NomServeur = serveur.toString();
    PortTcp = port;
    Identifiant = identifiant;
    MotDePasse = motDePasse;
    ParamUrl = suite.left(debutExtra).toString();
    ExtraInfo = suite.mid(debutExtra).toString();
    return true;
}

void TypeUrlDecomposee::SetUrlComplete(const QString& AUrl)
{
    if (!TrySetUrlComplete(AUrl))
        throw EExceptionWinhttp(CodeWinHttpUrlInvalide);
}

// AUrl is left untouched when there is no server name. A port of 0 counts as not set and, like the
// scheme's default port, is not written.
bool TypeUrlDecomposee::TryGetUrlComplete(QString& AUrl) const
{
    if (NomServeur.isEmpty())
        return false;
    QString url = Https ? QStringLiteral("https") : QStringLiteral("http");
    url += u"://";
    if (!Identifiant.isEmpty() || !MotDePasse.isEmpty()) {
        url += Identifiant;
        if (!MotDePasse.isEmpty())
            url += u':' + MotDePasse;
        url += u'@';
    }
    url += NomServeur;
    if (PortTcp != 0 && PortTcp != PortParDefaut(Https))
        url += u':' + QString::number(PortTcp);
    url += ParamUrl;
    url += ExtraInfo;
    if (!Protocole.isEmpty())
        url = Protocole + url.mid(url.indexOf(u':'));
    AUrl = url;
    return true;
}

QString TypeUrlDecomposee::GetUrlComplete() const
{
    QString url;
    if (!TryGetUrlComplete(url))
        throw EExceptionWinhttp(CodeWinHttpUrlInvalide);
    return url;
}

QString TypeUrlDecomposee::AutentificationBasique() const
{
    if (Identifiant.isEmpty())
        return QString();
    // For bob and pw the pair "bob:pw" becomes "Ym9iOnB3". Accented characters are encoded as
    // UTF-8 before the Base64 step.
    const QByteArray paire = (Identifiant + u':' + MotDePasse).toUtf8();
    return QStringLiteral("Authorization: Basic ") + QString::fromLatin1(paire.toBase64());
}

// "?a=1&&b#z" gives "a=1", an empty item and "b", and returns 3. Extra information that starts
// with "#" has no query and returns 0.
int TypeUrlDecomposee::ExtraireListeParametres(QStringList& AParams) const
{
    AParams.clear();
    if (!ExtraInfo.startsWith(u'?'))
        return 0;
    QStringView requete = QStringView(ExtraInfo).mid(1);
    const qsizetype diese = requete.indexOf(u'#');
    if (diese >= 0)
        requete = requete.left(diese);
    for (QStringView element : requete.split(u'&'))
        AParams.append(element.toString());
    return static_cast<int>(AParams.size());
}

} // namespace orv
