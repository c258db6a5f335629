#include "foundation/AdresseEMail.h"

#include "platform/text/Format.h"

#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace orv {

namespace {

// What a refusal quotes of the entry: enough to find it, never a whole page.
QString Cite(const QString& AEntree)
{
    return AEntree.size() > 80 ? AEntree.left(80) + QStringLiteral("…") : AEntree;
}

bool EstAtext(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c);
}

// The index after the quoted string or the comment (nested) that begins at AI, or -1 when it
// does not end.
qsizetype FinGuillemetsOuCommentaire(const QString& ATexte, qsizetype AI)
{
    const bool guillemets = ATexte[AI] == u'"';
    int profondeur = 0;
    for (qsizetype i = AI; i < ATexte.size(); ++i) {
        const QChar c = ATexte[i];
        if (c == u'\\') {
            ++i;
        } else if (guillemets) {
            if (c == u'"' && i > AI)
                return i + 1;
        } else if (c == u'(') {
            ++profondeur;
        } else if (c == u')' && --profondeur == 0) {
            return i + 1;
        }
    }
    return -1;
}

// A quoted string's content, its escapes read.
QString SansGuillemets(QStringView AGuillemets)
{
    QString texte;
    for (qsizetype i = 1; i + 1 < AGuillemets.size(); ++i) {
        if (AGuillemets[i] == u'\\' && i + 2 < AGuillemets.size())
            ++i;
        texte += AGuillemets[i];
    }
    return texte;
}

// The place of the character at AI in the text quoted, counted from 1 in characters as a
// person counts them (a pair of surrogates is one).
int Position(const QString& ATexte, qsizetype AI)
{
    int position = 1;
    for (qsizetype i = 0; i < AI; ++i)
        if (!(ATexte[i].isHighSurrogate() && i + 1 < ATexte.size() && ATexte[i + 1].isLowSurrogate()))
            ++position;
    return position;
}

// The character at AI whole (both halves of a pair), and its code point as "U+00E9".
QString CaractereA(const QString& ATexte, qsizetype AI)
{
    const bool paire = ATexte[AI].isHighSurrogate() && AI + 1 < ATexte.size() && ATexte[AI + 1].isLowSurrogate();
    return ATexte.mid(AI, paire ? 2 : 1);
}

QString CodeCaractere(const QString& ACaractere)
{
    return QStringLiteral("U+%1").arg(ACaractere.toUcs4().value(0), 4, 16, QChar(u'0')).toUpper();
}

enum class TypeLieuCaractere { PartieLocale, Domaine, ApresAdresse };

// Why the character at AI of AEntree refuses it, named with its place: a blank, a line break
// and a control are said so wherever they stand; one beyond ASCII in the domain comes with the
// domain's ASCII ("xn--") form, which is what may be sent.
QString ErreurCaractere(const QString& AEntree, qsizetype AI, TypeLieuCaractere ALieu)
{
    const QString cite = Cite(AEntree);
    const QString c = CaractereA(AEntree, AI);
    const char32_t u = c.toUcs4().value(0);
    const int position = Position(AEntree, AI);
    if (u == u' ' || u == u'\t')
        return Format(AdresseEMail_RS_Blanc_SD(), {cite, position});
    if (u == u'\r' || u == u'\n')
        return Format(AdresseEMail_RS_RetourLigne_SD(), {cite, position});
    if (u < 32 || u == 127 || (u >= 0x80 && u < 0xA0))
        return Format(AdresseEMail_RS_Controle_SSD(), {cite, CodeCaractere(c), position});
    if (u >= 128) {
        if (ALieu != TypeLieuCaractere::Domaine)
            return Format(AdresseEMail_RS_NonAscii_SSSD(), {cite, c, CodeCaractere(c), position});
        const QString domaine = AEntree.mid(AEntree.lastIndexOf(u'@') + 1);
        const QString forme = QString::fromLatin1(QUrl::toAce(domaine, QUrl::AceTransitionalProcessing));
        if (forme.isEmpty() || forme == domaine)
            return Format(AdresseEMail_RS_NonAsciiDomaineSansForme_SSSD(), {cite, c, CodeCaractere(c), position});
        return Format(AdresseEMail_RS_NonAsciiDomaine_SSSDS(), {cite, c, CodeCaractere(c), position, forme});
    }
    switch (ALieu) {
    case TypeLieuCaractere::PartieLocale:
        return Format(AdresseEMail_RS_Reserve_SSD(), {cite, c, position});
    case TypeLieuCaractere::Domaine:
        return Format(AdresseEMail_RS_ReserveDomaine_SSD(), {cite, c, position});
    case TypeLieuCaractere::ApresAdresse:
        break;
    }
    return Format(AdresseEMail_RS_ApresAdresse_SSD(), {cite, c, position});
}

// Whether the character at AI of an address stands in its domain (after its last "@").
TypeLieuCaractere LieuCaractere(const QString& AAdresse, qsizetype AI)
{
    const qsizetype arobase = AAdresse.lastIndexOf(u'@');
    return arobase >= 0 && AI > arobase ? TypeLieuCaractere::Domaine : TypeLieuCaractere::PartieLocale;
}

// RFC 5321's IPv4-address-literal: four numbers of 0 to 255, of one to three digits.
bool EstLitteralIPv4(QStringView ALitteral)
{
    const QList<QStringView> nombres = ALitteral.split(u'.');
    if (nombres.size() != 4)
        return false;
    for (const QStringView n : nombres) {
        if (n.isEmpty() || n.size() > 3)
            return false;
        for (const QChar c : n)
            if (c < u'0' || c > u'9')
                return false;
        if (n.toInt() > 255)
            return false;
    }
    return true;
}

// The literal between the brackets: an IPv4 address, or an IPv6 one after its tag. RFC 5321's
// general form (another tag) names no address a server is known to take.
bool EstLitteralAdresse(QStringView ALitteral)
{
    if (EstLitteralIPv4(ALitteral))
        return true;
    const QStringView etiquette = u"IPv6:";
    if (!ALitteral.startsWith(etiquette, Qt::CaseInsensitive))
        return false;
    const QStringView texte = ALitteral.mid(etiquette.size());
    in6_addr adresse{};
    if (::inet_pton(AF_INET6, texte.toLatin1().constData(), &adresse) != 1)
        return false;
    // RFC 5321's forms are narrower than the parser: "::" stands for at least two groups, so
    // beside it stand at most six groups, or four before an IPv4 tail.
    const qsizetype compresse = texte.indexOf(u"::");
    if (compresse < 0)
        return true;
    const bool ipv4 = texte.contains(u'.');
    qsizetype groupes = 0;
    for (const QStringView g : texte.split(u':'))
        if (!g.isEmpty() && !g.contains(u'.'))
            ++groupes;
    return groupes <= (ipv4 ? 4 : 6);
}

} // namespace

// The address alone (RFC 5321's Mailbox, without blanks): its local part and its domain.
QString ErreurAdresseSeule(const QString& AAdresse)
{
    if (AAdresse.isEmpty())
        return AdresseEMail_RS_Vide();
    for (qsizetype i = 0; i < AAdresse.size(); ++i)
        if (AAdresse[i].unicode() <= 32 || AAdresse[i].unicode() >= 127)
            return ErreurCaractere(AAdresse, i, LieuCaractere(AAdresse, i));
    // RFC 5321's path holds 256 characters with its angle brackets: a longer address makes a
    // command the server refuses, and a header line too long to fold, which costs the message
    // its other recipients.
    if (AAdresse.size() > LongueurMaxAdresseEMail)
        return Format(AdresseEMail_RS_TropLongue_SD(), {Cite(AAdresse), LongueurMaxAdresseEMail});
    // The local part: a quoted string, or atoms and dots.
    qsizetype i = 0;
    if (AAdresse[0] == u'"') {
        i = FinGuillemetsOuCommentaire(AAdresse, 0);
        if (i < 0)
            return Format(AdresseEMail_RS_NonFerme_S(), {Cite(AAdresse)});
        if (i == 2)
            return Format(AdresseEMail_RS_SansArobase_S(), {Cite(AAdresse)});
    } else {
        while (i < AAdresse.size() && (EstAtext(AAdresse[i]) || AAdresse[i] == u'.'))
            ++i;
    }
    if (i == AAdresse.size() || AAdresse[i] != u'@')
        return i < AAdresse.size() ? ErreurCaractere(AAdresse, i, TypeLieuCaractere::PartieLocale)
                                   : Format(AdresseEMail_RS_SansArobase_S(), {Cite(AAdresse)});
    if (i == 0)
        return Format(AdresseEMail_RS_SansArobase_S(), {Cite(AAdresse)});
    const qsizetype arobase = i;
    // The domain: labels of letters, digits and hyphens joined by dots, or an address literal.
    const qsizetype domaine = ++i;
    if (i < AAdresse.size() && AAdresse[i] == u'[') {
        // Nothing that would end the address early in a command or a header ("<", ">", a quote),
        // which the grammar could not read back.
        for (++i; i < AAdresse.size() && AAdresse[i] != u']'; ++i)
            if (!AAdresse[i].isLetterOrNumber() && !QStringView(u".:-").contains(AAdresse[i]))
                return ErreurCaractere(AAdresse, i, TypeLieuCaractere::Domaine);
        if (i == AAdresse.size())
            return Format(AdresseEMail_RS_NonFerme_S(), {Cite(AAdresse)});
        ++i;
        if (i < AAdresse.size())
            return ErreurCaractere(AAdresse, i, TypeLieuCaractere::Domaine);
        if (!EstLitteralAdresse(QStringView(AAdresse).mid(domaine + 1, i - domaine - 2)))
            return Format(AdresseEMail_RS_Litteral_SS(), {Cite(AAdresse), AAdresse.mid(domaine)});
    } else {
        while (i < AAdresse.size() && (AAdresse[i].isLetterOrNumber() || AAdresse[i] == u'-' || AAdresse[i] == u'.'))
            ++i;
        if (i == domaine || (i < AAdresse.size() && AAdresse[i] == u'@'))
            return Format(AdresseEMail_RS_SansArobase_S(), {Cite(AAdresse)});
        if (i < AAdresse.size())
            return ErreurCaractere(AAdresse, i, TypeLieuCaractere::Domaine);
    }
    // Atoms joined by single dots (RFC 5322's dot-atom): a reader takes "a@b.org." or ".a@b.org"
    // for no address at all, whatever the server makes of it.
    auto pointsMalPlaces = [](QStringView AAtomes) {
        return AAtomes.startsWith(u'.') || AAtomes.endsWith(u'.') || AAtomes.contains(u"..");
    };
    if ((AAdresse[0] != u'"' && pointsMalPlaces(QStringView(AAdresse).left(arobase))) ||
        (AAdresse[domaine] != u'[' && pointsMalPlaces(QStringView(AAdresse).mid(domaine))))
        return Format(AdresseEMail_RS_PointMalPlace_S(), {Cite(AAdresse)});
    // The bounds servers hold to (RFC 5321 §4.5.3.1), and a domain name's labels (RFC 1035
    // §2.3.1): a longer one is refused at the server, or never resolves.
    if (arobase > LongueurMaxPartieLocale)
        return Format(AdresseEMail_RS_PartieLocaleLongue_SD(), {Cite(AAdresse), LongueurMaxPartieLocale});
    if (AAdresse[domaine] != u'[')
        for (const QStringView etiquette : QStringView(AAdresse).mid(domaine).split(u'.')) {
            if (etiquette.size() > LongueurMaxEtiquette)
                return Format(AdresseEMail_RS_EtiquetteLongue_SSD(),
                              {Cite(AAdresse), Cite(etiquette.toString()), LongueurMaxEtiquette});
            if (etiquette.startsWith(u'-') || etiquette.endsWith(u'-'))
                return Format(AdresseEMail_RS_Tiret_SS(), {Cite(AAdresse), etiquette.toString()});
        }
    return QString();
}

QString ErreurAdresseEnveloppe(const QString& AAdresse)
{
    // A line break, a control or a character beyond ASCII is the reason, whatever else it holds.
    for (qsizetype i = 0; i < AAdresse.size(); ++i)
        if (AAdresse[i].unicode() < 32 || AAdresse[i].unicode() >= 127)
            return ErreurCaractere(AAdresse, i, LieuCaractere(AAdresse, i));
    const QString erreur = ErreurAdresseSeule(AAdresse);
    if (erreur.isEmpty())
        return erreur;
    // Given whole because it did not read as a mailbox: the grammar says why.
    const TypeAdresseEMailLue lue = LireAdresseEMail(AAdresse);
    return lue.Valide() ? erreur : lue.Erreur;
}

TypeAdresseEMailLue LireAdresseEMail(const QString& AEntree)
{
    TypeAdresseEMailLue lue;
    const QString entree = AEntree.trimmed();
    auto refuser = [&](const QString& AMessage) {
        lue.Nom.clear();
        lue.Adresse.clear();
        lue.Erreur = Format(AMessage, {Cite(entree)});
        return lue;
    };
    if (entree.isEmpty()) {
        lue.Erreur = AdresseEMail_RS_Vide();
        return lue;
    }
    // A line break or a control goes into no header, in a name or a comment no more than in the
    // address: the entry is refused where it is typed or imported, not each mail sent to it.
    for (qsizetype i = 0; i < entree.size(); ++i)
        if ((entree[i].unicode() < 32 && entree[i] != u'\t') || entree[i].unicode() == 127) {
            lue.Erreur = ErreurCaractere(entree, i, TypeLieuCaractere::PartieLocale);
            return lue;
        }
    // A link copied whole from a page: its scheme is no part of the address.
    if (entree.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        return refuser(AdresseEMail_RS_Mailto_S());
    auto refuserPlusieurs = [&] {
        refuser(AdresseEMail_RS_Plusieurs_S());
        lue.Plusieurs = true;
        return lue;
    };
    // The entry without its comments (a comment is a blank to the grammar), its quoted strings
    // and its address kept whole; the name's words as read.
    QString sansCommentaires;
    QStringList mots;
    qsizetype debutChevrons = -1;
    qsizetype finChevrons = -1;
    // A name's words cannot hold these outside quotes: text before "<" that does (an address, a
    // list) is read by a reader as what it shows, not as a name.
    bool horsNom = false;
    bool groupe = false;
    bool arobase = false;
    bool plusieurs = false;
    for (qsizetype i = 0; i < entree.size();) {
        const QChar c = entree[i];
        if (c == u'(') {
            const qsizetype fin = FinGuillemetsOuCommentaire(entree, i);
            if (fin < 0)
                return refuser(AdresseEMail_RS_NonFerme_S());
            sansCommentaires += u' ';
            i = fin;
        } else if (finChevrons >= 0 && !c.isSpace()) {
            // After the address only blanks and comments.
            if (c == u',' || c == u';' || c == u'<')
                return refuserPlusieurs();
            lue.Erreur = ErreurCaractere(entree, i, TypeLieuCaractere::ApresAdresse);
            return lue;
        } else if (c == u'"') {
            const qsizetype fin = FinGuillemetsOuCommentaire(entree, i);
            if (fin < 0)
                return refuser(AdresseEMail_RS_NonFerme_S());
            mots.append(SansGuillemets(QStringView(entree).mid(i, fin - i)));
            sansCommentaires += entree.mid(i, fin - i);
            i = fin;
        } else if (c == u'[') {
            // An address literal may hold ":" and ",".
            const qsizetype fin = entree.indexOf(u']', i);
            if (fin < 0)
                return refuser(AdresseEMail_RS_NonFerme_S());
            horsNom = true;
            sansCommentaires += entree.mid(i, fin + 1 - i);
            i = fin + 1;
        } else if (c == u'<') {
            // The address itself may hold a quoted local part, ">" included.
            debutChevrons = sansCommentaires.size();
            qsizetype fin = i + 1;
            while (fin < entree.size() && entree[fin] != u'>') {
                if (entree[fin] == u'"') {
                    fin = FinGuillemetsOuCommentaire(entree, fin);
                    if (fin < 0)
                        return refuser(AdresseEMail_RS_NonFerme_S());
                } else {
                    ++fin;
                }
            }
            if (fin >= entree.size())
                return refuser(AdresseEMail_RS_NonFerme_S());
            sansCommentaires += entree.mid(i, fin + 1 - i);
            finChevrons = sansCommentaires.size();
            i = fin + 1;
        } else if (c == u'>' || c == u')') {
            return refuser(AdresseEMail_RS_NonFerme_S());
        } else {
            // A ":" before any "@" opens a group ("Name: a@x, b@x;"); one after it stands in a
            // domain, and is refused there as a character.
            arobase = arobase || c == u'@';
            groupe = groupe || (c == u':' && !arobase);
            plusieurs = plusieurs || c == u',' || c == u';';
            horsNom = horsNom || QStringView(u"@,;:[]\\").contains(c);
            if (c.isSpace()) {
                if (!sansCommentaires.isEmpty() && !sansCommentaires.back().isSpace())
                    mots.append(QString());
            } else {
                if (mots.isEmpty())
                    mots.append(QString());
                mots.back() += c;
            }
            sansCommentaires += c;
            ++i;
        }
    }
    if (groupe && finChevrons < 0)
        return refuser(AdresseEMail_RS_Groupe_S());
    if (finChevrons < 0) {
        // A bare address: comments and the blanks around it are no part of it.
        if (plusieurs)
            return refuserPlusieurs();
        lue.Adresse = sansCommentaires.trimmed();
    } else {
        if (horsNom)
            return refuser(groupe ? AdresseEMail_RS_Groupe_S() : AdresseEMail_RS_NomEnAdresse_S());
        lue.Adresse = sansCommentaires.mid(debutChevrons + 1, finChevrons - debutChevrons - 2).trimmed();
        mots.removeAll(QString());
        lue.Nom = mots.join(u' ');
    }
    const QString erreur = ErreurAdresseSeule(lue.Adresse);
    if (!erreur.isEmpty()) {
        lue.Nom.clear();
        lue.Adresse.clear();
        lue.Erreur = erreur;
    }
    return lue;
}

QStringList DecouperListeAdressesEMail(const QString& AListe)
{
    QStringList adresses;
    qsizetype debut = 0;
    bool crochets = false;
    // The entry so far holds "@", or a ":" before any (a group, whose ";" ends it).
    bool arobase = false;
    bool groupe = false;
    for (qsizetype i = 0; i <= AListe.size();) {
        if (i == AListe.size() || (AListe[i] == u';' && !crochets)) {
            const qsizetype fin = i < AListe.size() && groupe ? i + 1 : i;
            const QString adresse = AListe.mid(debut, fin - debut).trimmed();
            if (!adresse.isEmpty())
                adresses.append(adresse);
            debut = ++i;
            arobase = groupe = false;
        } else if (AListe[i] == u'"' || AListe[i] == u'(') {
            const qsizetype apres = FinGuillemetsOuCommentaire(AListe, i);
            i = apres < 0 ? AListe.size() : apres;
        } else {
            if (AListe[i] == u'<')
                crochets = true;
            else if (AListe[i] == u'>')
                crochets = false;
            else if (AListe[i] == u'@')
                arobase = true;
            else if (AListe[i] == u':' && !crochets && !arobase)
                // A link's scheme ("mailto:a@x") opens no group.
                groupe = groupe || QStringView(AListe).mid(debut, i + 1 - debut).trimmed().compare(
                                       u"mailto:", Qt::CaseInsensitive) != 0;
            ++i;
        }
    }
    return adresses;
}

QString ErreurChampAdressesEMail(const QString& AChamp, bool AUneSeule)
{
    const QStringList entrees = DecouperListeAdressesEMail(AChamp);
    if (AUneSeule && entrees.size() > 1)
        return Format(AdresseEMail_RS_Plusieurs_S(), {Cite(AChamp.trimmed())});
    for (const QString& entree : entrees) {
        const TypeAdresseEMailLue lue = LireAdresseEMail(entree);
        // A field that takes a list separates its addresses by ";" alone.
        if (lue.Plusieurs && !AUneSeule)
            return Format(AdresseEMail_RS_PlusieursListe_S(), {Cite(entree)});
        if (!lue.Valide())
            return lue.Erreur;
    }
    return QString();
}

} // namespace orv
