#include "http/FiltreFailleXSS.h"

#include <QRegularExpression>

#include <map>

namespace orv {

namespace {

QString RemplacerRefusesXSS(const QString& ATexte, const QRegularExpression& ARefuses, const QString& ARemplacement)
{
    QString r = ATexte;
    return r.replace(ARefuses, ARemplacement);
}

// Built once: the filters run for every line of every journal.
const QRegularExpression& MotifXSS(const char* AMotif)
{
    thread_local std::map<const char*, QRegularExpression> motifs;
    auto it = motifs.find(AMotif);
    if (it == motifs.end())
        it = motifs.emplace(AMotif, QRegularExpression(QString::fromLatin1(AMotif))).first;
    return it->second;
}

} // namespace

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
    return RemplacerRefusesXSS(aTexteAFiltrer, MotifXSS("[^0-9]"), aRemplacement);
}

QString TFiltreFailleXSS::AutoriserAlphabetique(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(aTexteAFiltrer, MotifXSS("[^a-zA-Z]"), aRemplacement);
}

QString TFiltreFailleXSS::AutoriserAlphaNumerique(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(aTexteAFiltrer, MotifXSS("[^a-zA-Z0-9]"), aRemplacement);
}

QString TFiltreFailleXSS::FiltrerURL(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(aTexteAFiltrer, MotifXSS("[^a-zA-Z0-9\\:\\-\\._\\?\\,\\'/\\\\\\+&%\\$#\\=~]"), aRemplacement);
}

QString TFiltreFailleXSS::FiltrerURIPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    QString texte = aTexteAFiltrer;
    texte.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return RemplacerRefusesXSS(texte, MotifXSS("[^0-9a-zA-Z.\\\\]"), aRemplacement);
}

QString TFiltreFailleXSS::FiltrerAdresseIP(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    QString texte = aTexteAFiltrer;
    texte.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return RemplacerRefusesXSS(texte, MotifXSS("[^0-9_a-zA-Z\\;\\-\\.]"), aRemplacement);
}

QString TFiltreFailleXSS::FiltrerSuiviConnexionPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(aTexteAFiltrer, MotifXSS("[^0-9a-zA-Z,_\"\\s]"), aRemplacement);
}

QString TFiltreFailleXSS::FiltrerXForwardedForPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement)
{
    return RemplacerRefusesXSS(aTexteAFiltrer, MotifXSS("[^0-9.\\s\\[\\]]"), aRemplacement);
}

QString TFiltreFailleXSS::FiltrePourParametreSecuriteClientServeur(const QString& aTexteAFiltrer,
                                                                   const QString& aRemplacement)
{
    return RemplacerRefusesXSS(aTexteAFiltrer, MotifXSS("[^0-9a-zA-Z.;:]"), aRemplacement);
}

QString TFiltreFailleXSS::AttributXml(const QString& aTexte, const QString& aRemplacement)
{
    QString r = HTMLEncode(aTexte);
    return r.replace(MotifXSS("[\\x00-\\x1F\\x7F]"), aRemplacement);
}

QString TFiltreFailleXSS::MasquerSecrets(const QString& aTexte)
{
    static const QRegularExpression element(
        QStringLiteral("(<([\\w:.-]*(?:password|passwd|pwd|motdepasse|mdp|secret)[\\w.-]*)(?:\\s[^>]*)?>)[^<]*(</)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parametre(
        QStringLiteral("((?:^|[&?;\\s])[\\w.-]*(?:password|passwd|pwd|motdepasse|mdp|secret)[\\w.-]*=)[^&;\\s]*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression autorisation(QStringLiteral("((?:proxy-)?authorization\\s*:\\s*\\S+\\s+)\\S+"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString r = aTexte;
    r.replace(element, QStringLiteral("\\1***\\3"));
    r.replace(parametre, QStringLiteral("\\1***"));
    r.replace(autorisation, QStringLiteral("\\1***"));
    return r;
}

} // namespace orv
