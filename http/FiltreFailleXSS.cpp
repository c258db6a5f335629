/*
 * Cleans text before it is shown or logged, in three ways. The Filtrer and Autoriser functions
 * share one character walk and differ in the set they accept; whatever is refused becomes the
 * caller's replacement. HTMLEncode and AttributXml keep the text readable by escaping markup
 * instead. MasquerSecrets hides values by the name they are attached to, with the same word list
 * as NomSecret. The functions keep no state between calls and return a new string, apart from the
 * patterns compiled once in MasquerSecrets.
 */
#include "http/FiltreFailleXSS.h"

#include <QRegularExpression>

#include <cstring>

namespace orv {

namespace {

// The filters run for every line of every journal, on the main thread: a class of allowed
// characters walked once rather than a pattern with one match per refused character. A
// character outside the BMP is one character, replaced once.
template <class TAutorise>
QString RemplacerRefusesXSS(const QString& ATexte, TAutorise AAutorise, const QString& ARemplacement)
{
    QString r;
    // Only a first estimate: with a replacement longer than one character the string grows past
    // it, and with an empty one it stays shorter.
    r.reserve(ATexte.size());
    const qsizetype n = ATexte.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ATexte[i];
        // A full pair is skipped as one, so "a😀b" with "_" gives "a_b". A lone surrogate falls to
        // the last branch and is replaced once. In the next test, the limit of 128 comes before
        // the narrowing to char, without which U+0161 would pass for "a".
        if (c.isHighSurrogate() && i + 1 < n && ATexte[i + 1].isLowSurrogate()) {
            ++i;
            r += ARemplacement;
        } else if (c.unicode() < 128 && AAutorise(char(c.unicode()))) {
            r += c;
        } else {
            r += ARemplacement;
        }
    }
    return r;
}

bool ChiffreXSS(char c)
{
    return c >= '0' && c <= '9';
}

bool LettreXSS(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What "\s" stands for in the patterns these filters come from.
bool BlancXSS(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strchr also finds the terminating zero of the list, so without the first test a null character
// in the text would count as allowed.
bool DansXSS(char c, const char* AAutres)
{
    return c != '\0' && std::strchr(AAutres, c) != nullptr;
}

} // namespace

// Escapes in a single pass, so the ampersands it writes are not escaped again. Text that was
// already encoded is, however: "&lt;" becomes "&amp;lt;", so call it once.
QString TFiltreFailleXSS::HTMLEncode(const QString& aTexte)
{
    QString r;
    r.reserve(aTexte.size());
    for (const QChar c : aTexte) {
        switch (c.unicode()) {
        case u'"': r += QLatin1String("&quot;"); break;
        case u'&': r += QLatin1String("&amp;"); break;
        case u'<': r += QLatin1String("&lt;"); break;
        case u'>': r += QLatin1String("&gt;"); break;
        default: r += c;
        }
    }
    return r;
}

QString TFiltreFailleXSS::AutoriserNumerique(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(aTexteAFiltrer, ChiffreXSS, aRemplacement);
}

QString TFiltreFailleXSS::AutoriserAlphabetique(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(aTexteAFiltrer, LettreXSS, aRemplacement);
}

QString TFiltreFailleXSS::AutoriserAlphaNumerique(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(
        aTexteAFiltrer, [](char c) { return LettreXSS(c) || ChiffreXSS(c); }, aRemplacement);
}

// The percent sign is allowed, so escapes such as "%20" stay whole; a raw space, a quote or an
// angle bracket is replaced.
QString TFiltreFailleXSS::FiltrerURL(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(
        aTexteAFiltrer, [](char c) { return LettreXSS(c) || ChiffreXSS(c) || DansXSS(c, ":-._?,'/\\+&%$#=~"); },
        aRemplacement);
}

QString TFiltreFailleXSS::FiltrerURIPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    QString texte = aTexteAFiltrer;
    // Done before the filter, whose set has the backslash but not the slash: "/a/b?c" with "_"
    // gives "\a\b_c". Without it the path's separators would be lost.
    texte.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return RemplacerRefusesXSS(
        texte, [](char c) { return LettreXSS(c) || ChiffreXSS(c) || DansXSS(c, ".\\"); }, aRemplacement);
}

QString TFiltreFailleXSS::FiltrerAdresseIP(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    QString texte = aTexteAFiltrer;
    texte.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return RemplacerRefusesXSS(
        texte, [](char c) { return LettreXSS(c) || ChiffreXSS(c) || DansXSS(c, "_;-."); }, aRemplacement);
}

QString TFiltreFailleXSS::FiltrerSuiviConnexionPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(
        aTexteAFiltrer, [](char c) { return LettreXSS(c) || ChiffreXSS(c) || BlancXSS(c) || DansXSS(c, ",_\""); },
        aRemplacement);
}

QString TFiltreFailleXSS::FiltrerXForwardedForPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(
        aTexteAFiltrer, [](char c) { return ChiffreXSS(c) || BlancXSS(c) || DansXSS(c, ".[]"); }, aRemplacement);
}

QString TFiltreFailleXSS::FiltrePourParametreSecuriteClientServeur(const QString& aTexteAFiltrer,
                                                                   const QString& aRemplacement)
{
    return RemplacerRefusesXSS(
        aTexteAFiltrer, [](char c) { return LettreXSS(c) || ChiffreXSS(c) || DansXSS(c, ".;:"); }, aRemplacement);
}

// Control characters are replaced after the encoding, so the replacement goes in as given and must
// already be valid in an attribute. Tabs and line breaks count as control characters here.
QString TFiltreFailleXSS::AttributXml(const QString& aTexte, const QString& aRemplacement)
{
    QString r;
    const QString encode = HTMLEncode(aTexte);
    r.reserve(encode.size());
    // A character kept is appended as it is: a string made for each one would cost an allocation
    // a character, and a client's field may be megabytes long.
    for (const QChar c : encode) {
        if (c.unicode() < 32 || c.unicode() == 127)
            r += aRemplacement;
        else
            r += c;
    }
    return r;
}

// Looks for the word anywhere in the name, so "UserPwd2" matches and so does "Secretary". The list
// is repeated in the patterns of MasquerSecrets; change them together.
bool TFiltreFailleXSS::NomSecret(QStringView aNom)
{
    for (const char* mot : {"password", "passwd", "pwd", "motdepasse", "mdp", "secret"})
        if (aNom.contains(QLatin1StringView(mot), Qt::CaseInsensitive))
            return true;
    return false;
}

// Keeps names and hides values: "login=a&pwd=b" becomes "login=a&pwd=***". The three passes each
// work on the result of the one before.
QString TFiltreFailleXSS::MasquerSecrets(const QString& aTexte)
{
    // Static, so it is compiled on the first call only. "<Pwd>abc</Pwd>" becomes "<Pwd>***</Pwd>";
    // group 2 is only the name, so the closing part is group 3. An empty value gets the stars too.
    static const QRegularExpression element(
        QStringLiteral("(<([\\w:.-]*(?:password|passwd|pwd|motdepasse|mdp|secret)[\\w.-]*)(?:\\s[^>]*)?>)[^<]*(</)"),
        QRegularExpression::CaseInsensitiveOption);
    // The name must start the text or follow "&", "?", ";" or a blank, and the value ends at "&",
    // ";" or a blank.
    static const QRegularExpression parametre(
        QStringLiteral("((?:^|[&?;\\s])[\\w.-]*(?:password|passwd|pwd|motdepasse|mdp|secret)[\\w.-]*=)[^&;\\s]*"),
        QRegularExpression::CaseInsensitiveOption);
    // Keeps the scheme and hides the word after it: "Authorization: Basic abc" becomes
    // "Authorization: Basic ***".
    static const QRegularExpression autorisation(QStringLiteral("((?:proxy-)?authorization\\s*:\\s*\\S+\\s+)\\S+"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString r = aTexte;
    r.replace(element, QStringLiteral("\\1***\\3"));
    r.replace(parametre, QStringLiteral("\\1***"));
    r.replace(autorisation, QStringLiteral("\\1***"));
    return r;
}

} // namespace orv
