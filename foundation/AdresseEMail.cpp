#include "foundation/AdresseEMail.h"

#include "platform/text/Format.h"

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

} // namespace

// The address alone (RFC 5321's Mailbox, without blanks): its local part and its domain.
QString ErreurAdresseSeule(const QString& AAdresse)
{
    if (AAdresse.isEmpty())
        return AdresseEMail_RS_Vide();
    const QString interdit = Format(AdresseEMail_RS_CaractereInterdit_S(), {Cite(AAdresse)});
    for (const QChar c : AAdresse)
        if (c.unicode() <= 32 || c.unicode() >= 127)
            return interdit;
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
        return i < AAdresse.size() ? interdit : Format(AdresseEMail_RS_SansArobase_S(), {Cite(AAdresse)});
    if (i == 0)
        return Format(AdresseEMail_RS_SansArobase_S(), {Cite(AAdresse)});
    // The domain: atoms and dots, or an address literal.
    const qsizetype domaine = ++i;
    if (i < AAdresse.size() && AAdresse[i] == u'[') {
        // An IPv4 or a tagged (IPv6) literal: nothing that would end the address early in a
        // command or a header ("<", ">", a quote), which the grammar could not read back.
        for (++i; i < AAdresse.size() && AAdresse[i] != u']'; ++i)
            if (!AAdresse[i].isLetterOrNumber() && !QStringView(u".:-").contains(AAdresse[i]))
                return interdit;
        if (i == AAdresse.size())
            return Format(AdresseEMail_RS_NonFerme_S(), {Cite(AAdresse)});
        ++i;
    } else {
        while (i < AAdresse.size() && (EstAtext(AAdresse[i]) || AAdresse[i] == u'.'))
            ++i;
    }
    if (i == domaine || (i < AAdresse.size() && AAdresse[i] == u'@'))
        return Format(AdresseEMail_RS_SansArobase_S(), {Cite(AAdresse)});
    if (i < AAdresse.size())
        return interdit;
    // Atoms joined by single dots (RFC 5322's dot-atom): a reader takes "a@b.org." or ".a@b.org"
    // for no address at all, whatever the server makes of it.
    auto pointsMalPlaces = [](QStringView AAtomes) {
        return AAtomes.startsWith(u'.') || AAtomes.endsWith(u'.') || AAtomes.contains(u"..");
    };
    const qsizetype arobase = domaine - 1;
    if ((AAdresse[0] != u'"' && pointsMalPlaces(QStringView(AAdresse).left(arobase))) ||
        (AAdresse[domaine] != u'[' && pointsMalPlaces(QStringView(AAdresse).mid(domaine))))
        return Format(AdresseEMail_RS_PointMalPlace_S(), {Cite(AAdresse)});
    return QString();
}

QString ErreurAdresseEnveloppe(const QString& AAdresse)
{
    const QString erreur = ErreurAdresseSeule(AAdresse);
    if (erreur.isEmpty())
        return erreur;
    // A line break, a control or a character beyond ASCII is the reason, whatever else it holds.
    for (const QChar c : AAdresse)
        if (c.unicode() < 32 || c.unicode() >= 127)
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
    for (const QChar c : entree)
        if ((c.unicode() < 32 && c != u'\t') || c.unicode() == 127)
            return refuser(AdresseEMail_RS_CaractereInterdit_S());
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
            return refuser(c == u',' || c == u';' || c == u'<' ? AdresseEMail_RS_Plusieurs_S()
                                                                : AdresseEMail_RS_CaractereInterdit_S());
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
            groupe = groupe || c == u':';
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
            return refuser(AdresseEMail_RS_Plusieurs_S());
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
    for (qsizetype i = 0; i <= AListe.size();) {
        if (i == AListe.size() || (AListe[i] == u';' && !crochets)) {
            const QString adresse = AListe.mid(debut, i - debut).trimmed();
            if (!adresse.isEmpty())
                adresses.append(adresse);
            debut = ++i;
        } else if (AListe[i] == u'"' || AListe[i] == u'(') {
            const qsizetype apres = FinGuillemetsOuCommentaire(AListe, i);
            i = apres < 0 ? AListe.size() : apres;
        } else {
            if (AListe[i] == u'<')
                crochets = true;
            else if (AListe[i] == u'>')
                crochets = false;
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
        if (!lue.Valide())
            return lue.Erreur;
    }
    return QString();
}

} // namespace orv
