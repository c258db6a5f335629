#include "messaging/ObjetMime.h"

#include "foundation/FluxTexte.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool EstBlancMime(QChar C)
{
    return C == u' ' || C == u'\t';
}

bool CaractereMotQ(uint8_t C)
{
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '!' || C == '*' ||
           C == '+' || C == '-' || C == '/';
}

// The fold points of a header line: after each "; " but the ones that follow a blank, and never
// inside a quoted string (a display name, a file name), which a fold would change.
QStringList PlierEntete(const QString& ALigne)
{
    QStringList lignes;
    QString courante;
    bool guillemets = false;
    for (qsizetype i = 0; i < ALigne.size(); ++i) {
        const QChar c = ALigne[i];
        if (guillemets && c == u'\\' && i + 1 < ALigne.size()) {
            courante += c;
            courante += ALigne[++i];
            continue;
        }
        if (c == u'"')
            guillemets = !guillemets;
        if (!guillemets && c == u';' && i + 1 < ALigne.size() && ALigne[i + 1] == u' ' &&
            !(i >= 2 && EstBlancMime(ALigne[i - 1]))) {
            courante += c;
            lignes.append(courante);
            courante = QStringLiteral("\t");
            ++i;
            continue;
        }
        courante += c;
    }
    lignes.append(courante);
    return lignes;
}

// Whether a header line holds free text (RFC 5322 §3.6.5, RFC 2045 §8: Subject, Comments,
// Content-Description, the X- headers...) rather than a structured value: free text is never
// folded at its "; " (a reader keeps the blank that a fold brings in), and whatever a reader would
// decode there (a literal encoded word, leading blanks it would strip) goes encoded. A continuation
// line, begun by a blank, names no header.
bool EstEnteteTexteLibre(const QString& ALigne)
{
    static const QStringList structures = {
        QStringLiteral("from"),
        QStringLiteral("sender"),
        QStringLiteral("reply-to"),
        QStringLiteral("to"),
        QStringLiteral("cc"),
        QStringLiteral("bcc"),
        QStringLiteral("message-id"),
        QStringLiteral("in-reply-to"),
        QStringLiteral("references"),
        QStringLiteral("date"),
        QStringLiteral("mime-version"),
        QStringLiteral("content-type"),
        QStringLiteral("content-transfer-encoding"),
        QStringLiteral("content-disposition"),
        QStringLiteral("content-id"),
        QStringLiteral("return-path"),
    };
    const qsizetype deuxPoints = ALigne.indexOf(u':');
    if (deuxPoints <= 0)
        return false;
    const QStringView nom = QStringView(ALigne).left(deuxPoints);
    for (const QChar c : nom)
        if (EstBlancMime(c))
            return false;
    for (const QString& s : structures)
        if (nom.compare(s, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

// A header line, once encoded, folded where it would pass RFC 5322's limit: before a blank, which
// the reader keeps when it unfolds (the line break alone goes), so that the text is unchanged,
// free text or a structured value alike (a blank inside a quoted display name stays in it). A
// blank never stands inside an encoded word.
QString PlierAvantUnBlanc(const QString& ALigne)
{
    QStringList lignes;
    for (QString reste : ALigne.split(CRLF)) {
        // The header's name and the blank after it stay together, and a line never begins
        // empty.
        qsizetype minimum = lignes.isEmpty() ? reste.indexOf(u':') + 2 : 1;
        while (reste.size() > TObjetMime::LongueurMaxLigne) {
            qsizetype coupe = TObjetMime::LongueurMaxLigne;
            while (coupe >= minimum && !EstBlancMime(reste[coupe]))
                --coupe;
            // A run without a blank is left whole rather than changed (EncoderRuns encodes one
            // that cannot fit on a line).
            if (coupe < minimum)
                break;
            lignes.append(reste.left(coupe));
            reste.remove(0, coupe);
            minimum = 1;
        }
        lignes.append(reste);
    }
    return lignes.join(CRLF);
}

// The encoded words of a run of text, each at most LongueurMaxMotEncode characters, cut between
// characters (never inside one's UTF-8 bytes), and folded so that no line grows past RFC 2047's.
QString MotsEncodes(const QString& ATexte)
{
    static const QString debut = QStringLiteral("=?utf-8?Q?");
    static const QString fin = QStringLiteral("?=");
    const qsizetype place = TObjetMime::LongueurMaxMotEncode - debut.size() - fin.size();
    QStringList mots;
    QString mot;
    for (qsizetype i = 0; i < ATexte.size();) {
        const qsizetype n = (ATexte[i].isHighSurrogate() && i + 1 < ATexte.size()) ? 2 : 1;
        const QString code = TObjetMime::EncoderMotQ(QStringView(ATexte).mid(i, n));
        if (!mot.isEmpty() && mot.size() + code.size() > place) {
            mots.append(debut + mot + fin);
            mot.clear();
        }
        mot += code;
        i += n;
    }
    mots.append(debut + mot + fin);
    return mots.join(QStringLiteral("\r\n "));
}

} // namespace

TObjetMime::TObjetMime(const QString& ATypeMedia, const QString& ACodage)
{
    AjouterEntete(QStringLiteral("Content-Type: ") + ATypeMedia);
    if (!ACodage.isEmpty())
        AjouterEntete(QStringLiteral("Content-Transfer-Encoding: ") + ACodage);
}

TObjetMime::~TObjetMime() = default;

void TObjetMime::VerifierEntete(const QString& AEntete)
{
    for (const QChar c : AEntete)
        if ((c.unicode() < 32 && c != u'\t') || c.unicode() == 127)
            throw EArgumentException(Format(ObjetMime_RS_EnteteInvalide_S(), {AEntete.left(80)}));
}

void TObjetMime::AjouterEntete(const QString& AEntete)
{
    VerifierEntete(AEntete);
    FEntetes.Append(AEntete);
}

TObjetMime* TObjetMime::AjouterSection(const QString& ATypeMedia, const QString& ACodage)
{
    FSections.emplace_back(Creer<TObjetMime>(ATypeMedia, ACodage));
    return FSections.back().get();
}

QString TObjetMime::EnChaine(const QStringList& AEntetesSuplementaires, bool AConteneur) const
{
    if (FSections.size() == 1 && FReduireSiUneSeuleSection)
        return FSections.front()->EnChaine(AEntetesSuplementaires, AConteneur);
    QStringList entetes;
    if (AConteneur)
        entetes.append(QStringLiteral("MIME-Version: 1.0"));
    // A 7-bit body with a line past the limit (a long link, a run of entities) would be cut
    // inside it: it goes quoted-printable instead, whose soft breaks the reader removes.
    const QString contenu = FContenu.trimmed();
    bool quotedPrintable = false;
    if (FSections.empty())
        for (qsizetype debut = 0; debut <= contenu.size() && !quotedPrintable;) {
            qsizetype fin = contenu.indexOf(CRLF, debut);
            if (fin < 0)
                fin = contenu.size();
            quotedPrintable = fin - debut > LongueurMaxLigne;
            debut = fin + 2;
        }
    for (int32_t i = 0; i < FEntetes.Count(); ++i) {
        if (quotedPrintable && FEntetes[i].compare(QStringLiteral("Content-Transfer-Encoding: 7bit"), Qt::CaseInsensitive) == 0)
            entetes.append(QStringLiteral("Content-Transfer-Encoding: quoted-printable"));
        else
            entetes.append(FEntetes[i]);
    }
    quotedPrintable = quotedPrintable && entetes.contains(QStringLiteral("Content-Transfer-Encoding: quoted-printable"));
    for (const QString& e : AEntetesSuplementaires) {
        VerifierEntete(e);
        entetes.append(e);
    }
    QString resultat;
    for (const QString& e : entetes) {
        if (EstEnteteTexteLibre(e)) {
            resultat += PlierAvantUnBlanc(EncoderEntete(e)) + CRLF;
            continue;
        }
        for (const QString& ligne : PlierEntete(e))
            resultat += PlierAvantUnBlanc(EncoderEntete(ligne)) + CRLF;
    }
    if (!FSections.empty()) {
        if (AConteneur)
            resultat += CRLF + QStringLiteral("This is a multi-part message in MIME format.") + CRLF;
        for (const auto& section : FSections)
            resultat += CRLF + QStringLiteral("--") + FSeparateur + CRLF + section->EnChaine({}, false);
        resultat += CRLF + QStringLiteral("--") + FSeparateur + QStringLiteral("--") + CRLF;
    } else {
        // Servers break or refuse lines past 998 octets; the body is 7-bit here, so characters
        // are octets.
        resultat += CRLF +
                    (quotedPrintable ? EncoderQuotedPrintable(contenu) : LimiterLongueurLignes(contenu, LongueurMaxLigne)) +
                    CRLF;
    }
    return resultat;
}

QString TObjetMime::EncoderMotQ(QStringView ATexte)
{
    static const char hexa[] = "0123456789ABCDEF";
    const QByteArray octets = ATexte.toUtf8();
    QString resultat;
    resultat.reserve(octets.size() * 3);
    for (const char c : octets) {
        const auto o = uint8_t(c);
        if (CaractereMotQ(o)) {
            resultat += QChar(o);
        } else {
            resultat += u'=';
            resultat += QChar(hexa[o >> 4]);
            resultat += QChar(hexa[o & 15]);
        }
    }
    return resultat;
}

namespace {
bool EstAsciiMime(QStringView ATexte)
{
    for (const QChar c : ATexte)
        if (c.unicode() > 127)
            return false;
    return true;
}

QString EncoderEnteteStructure(const QString& ALigne)
{
    // A display name in quotes before an address: an encoded word inside quotes is not decoded
    // (RFC 2047 §5), the reader would show it as is. The name goes as encoded words, unquoted,
    // its backslash escapes undone first: the words carry the characters themselves. The line is
    // walked once, whatever number of names it holds (a list of reply addresses).
    QString resultat;
    qsizetype debut = 0;
    for (qsizetype q = ALigne.indexOf(u'"'); q >= 0;) {
        QString nom;
        qsizetype f = q + 1;
        bool ferme = false;
        while (f < ALigne.size()) {
            const QChar c = ALigne[f];
            if (c == u'\\' && f + 1 < ALigne.size()) {
                nom += ALigne[f + 1];
                f += 2;
                continue;
            }
            if (c == u'"') {
                ferme = true;
                break;
            }
            nom += c;
            ++f;
        }
        if (!ferme)
            break;
        qsizetype a = f + 1;
        while (a < ALigne.size() && EstBlancMime(ALigne[a]))
            ++a;
        // A name that holds what reads as an encoded word would be decoded by the reader; one
        // with a run without a blank too long for a line (with what stands before it and the
        // address after it) can be folded nowhere: encoded words may be.
        qsizetype plusLongMot = 0;
        for (const QStringView mot : QStringView(nom).split(u' '))
            plusLongMot = std::max(plusLongMot, mot.size());
        const bool tropLong = q - debut + 1 + plusLongMot + 2 + (ALigne.size() - a) > TObjetMime::LongueurMaxLigne;
        if (a < ALigne.size() && ALigne[a] == u'<' &&
            (!EstAsciiMime(nom) || nom.contains(QStringLiteral("=?")) || tropLong)) {
            resultat += TObjetMime::EncoderRuns(ALigne.mid(debut, q - debut)) +
                        QString(MotsEncodes(nom)).replace(QStringLiteral("\r\n "), QStringLiteral(" "));
            debut = f + 1;
        }
        q = ALigne.indexOf(u'"', f + 1);
    }
    return resultat + TObjetMime::EncoderRuns(ALigne.mid(debut));
}

} // namespace

QString TObjetMime::EncoderEntete(const QString& ALigne)
{
    return EstEnteteTexteLibre(ALigne) ? EncoderRuns(ALigne, true) : EncoderEnteteStructure(ALigne);
}

QString TObjetMime::EncoderRuns(const QString& ALigne, bool ATexteLibre)
{
    // Runs alternate: blanks, then other characters.
    QStringList runs;
    for (qsizetype i = 0; i < ALigne.size();) {
        const bool blanc = EstBlancMime(ALigne[i]);
        qsizetype j = i;
        while (j < ALigne.size() && EstBlancMime(ALigne[j]) == blanc)
            ++j;
        runs.append(ALigne.mid(i, j - i));
        i = j;
    }
    // The blanks that begin free text after the header's name and its one blank: a reader strips
    // them, an encoded word keeps them. The word after them joins the encoded word, which must
    // not touch unencoded text.
    qsizetype premierChoisi = -1;
    if (ATexteLibre && runs.size() >= 2 && runs[0].endsWith(u':') && runs[1].size() > 1) {
        runs.insert(2, runs[1].mid(1));
        runs[1].truncate(1);
        premierChoisi = 2;
    }
    const qsizetype n = runs.size();
    std::vector<bool> choisi(size_t(n), false);
    if (premierChoisi >= 0)
        for (qsizetype i = premierChoisi; i < std::min(n, premierChoisi + 2); ++i)
            choisi[size_t(i)] = true;
    bool guillemet = false;
    for (qsizetype i = 0; i < n; ++i) {
        for (const QChar c : runs[i])
            if (c.unicode() > 127)
                choisi[size_t(i)] = true;
        // Text that reads as an encoded word would be decoded by the reader, whatever stands
        // around it in the run; a run too long for a line, which no fold before a blank can
        // shorten, goes as encoded words, which the reader joins again.
        if (ATexteLibre &&
            (runs[i].contains(QStringLiteral("=?")) || runs[0].size() + 1 + runs[i].size() > LongueurMaxLigne))
            choisi[size_t(i)] = true;
        if (choisi[size_t(i)] && runs[i].contains(u'"'))
            guillemet = true;
    }
    if (guillemet)
        for (qsizetype i = 0; i < n; ++i)
            if (runs[i].contains(u'"'))
                choisi[size_t(i)] = true;
    // A gap that costs few characters to encode is joined, so that one encoded word covers it. A
    // gap of blanks alone is joined whatever it costs: the reader drops the blanks between two
    // encoded words.
    qsizetype precedent = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (!choisi[size_t(i)])
            continue;
        if (precedent >= 0 && i > precedent + 1) {
            qsizetype allongement = 0;
            for (qsizetype k = precedent + 1; k < i; ++k)
                allongement += EncoderMotQ(runs[k]).size() - runs[k].size();
            if (allongement < 12 || (i == precedent + 2 && EstBlancMime(runs[precedent + 1].front())))
                for (qsizetype k = precedent + 1; k < i; ++k)
                    choisi[size_t(k)] = true;
        }
        precedent = i;
    }
    QString resultat;
    for (qsizetype i = 0; i < n;) {
        if (!choisi[size_t(i)]) {
            resultat += runs[i++];
            continue;
        }
        QString texte;
        while (i < n && choisi[size_t(i)])
            texte += runs[i++];
        resultat += MotsEncodes(texte);
    }
    return resultat;
}

QString TObjetMime::EncoderQuotedPrintable(const QString& ATexte)
{
    static const char hexa[] = "0123456789ABCDEF";
    QString resultat;
    resultat.reserve(ATexte.size() + ATexte.size() / 70 * 3);
    const QStringList lignes = ATexte.split(CRLF);
    for (qsizetype l = 0; l < lignes.size(); ++l) {
        if (l)
            resultat += CRLF;
        const QString& ligne = lignes[l];
        qsizetype largeur = 0;
        for (qsizetype i = 0; i < ligne.size(); ++i) {
            const char16_t c = ligne[i].unicode();
            const bool finDeLigne = i + 1 == ligne.size();
            QString code;
            if (c == u'=' || c > 126 || (c < 32 && c != u'\t') || ((c == u' ' || c == u'\t') && finDeLigne)) {
                const auto o = uint8_t(c > 255 ? '?' : c);
                code = QStringLiteral("=") + QChar(hexa[o >> 4]) + QChar(hexa[o & 15]);
            } else
                code = QChar(c);
            // 76 characters a line, the soft break's "=" included.
            if (largeur + code.size() > (finDeLigne ? 76 : 75)) {
                resultat += QStringLiteral("=") + CRLF;
                largeur = 0;
            }
            resultat += code;
            largeur += code.size();
        }
    }
    return resultat;
}

QString TObjetMime::EncoderEnBase64(TStream& AFlux)
{
    AFlux.SetPosition(0);
    QByteArray octets;
    char bloc[510];
    for (;;) {
        const int32_t lu = AFlux.Read(bloc, int32_t(sizeof(bloc)));
        if (lu <= 0)
            break;
        octets.append(bloc, lu);
    }
    const QByteArray b64 = octets.toBase64();
    QString resultat;
    resultat.reserve(b64.size() + b64.size() / 38 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        resultat += QString::fromLatin1(b64.mid(i, 76));
        if (b64.size() - i >= 76)
            resultat += CRLF;
    }
    return resultat;
}

} // namespace orv
