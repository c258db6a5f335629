/*
 * Edits, cuts, joins, compares and converts strings through free functions that keep no state
 * between calls. A text taken by non-const reference is changed in place, one taken by const
 * reference is left alone. A list becomes text either with plain separators, which are not
 * escaped, or with terminators and an escape character; in the second form writer and reader must
 * be given the same two characters.
 */
#include "foundation/Chaine.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Collation.h"

namespace orv {

namespace {
bool EstBlanc(QChar ACaractere)
{
    // Line breaks and the no-break space do not count as blanks here, unlike in QString::trimmed.
    return ACaractere == QLatin1Char(' ') || ACaractere == QLatin1Char('\t');
}
} // namespace

int DernierePositionCaractere(QChar ACaractere, const QString& ATexte)
{
    // An absent character gives -1 from Qt and so 0 here; in "a/b/c" the last slash has index 3
    // and gives 4.
    return int(ATexte.lastIndexOf(ACaractere)) + 1;
}

void SupprimerCaracteres(QString& ATexte, const QString& ACaracteres)
{
    ATexte.removeIf([&](QChar c) { return ACaracteres.contains(c); });
}

int SupprimerBlancsDebut(QString& ATexte)
{
    qsizetype n = 0;
    while (n < ATexte.size() && EstBlanc(ATexte[n]))
        ++n;
    ATexte.remove(0, n);
    return int(n);
}

int SupprimerBlancsFin(QString& ATexte)
{
    qsizetype n = 0;
    // Testing n against the size first keeps the index in range when the whole text is blank or
    // empty.
    while (n < ATexte.size() && EstBlanc(ATexte[ATexte.size() - 1 - n]))
        ++n;
    ATexte.chop(n);
    return int(n);
}

int SupprimerBlancs(QString& ATexte)
{
    // Either call may run first: on an all-blank text the first removes everything and the second
    // adds 0, so no blank is counted twice.
    return SupprimerBlancsDebut(ATexte) + SupprimerBlancsFin(ATexte);
}

QString ExtraireJusquACaractere(QString& ATexte, QChar ACaractere)
{
    return ExtraireJusquAChaine(ATexte, QString(ACaractere));
}

QString ExtraireJusquAChaine(QString& ATexte, const QString& ASeparateur)
{
    qsizetype position = ASeparateur.isEmpty() ? -1 : ATexte.indexOf(ASeparateur);
    QString resultat;
    // An emptied ATexte does not tell whether the separator was found: "a" and "a=" cut at "="
    // both answer "a" and leave nothing.
    if (position < 0) {
        resultat.swap(ATexte);
        return resultat;
    }
    // With "cle=val" and "=", position is 3: "cle" is copied out before 3 + 1 characters go, which
    // leaves "val".
    resultat = ATexte.left(position);
    ATexte.remove(0, position + ASeparateur.size());
    return resultat;
}

bool EstChiffre(QChar ACaractere)
{
    // ASCII digits only, whereas QChar::isDigit also accepts the digits of other scripts.
    return ACaractere >= QLatin1Char('0') && ACaractere <= QLatin1Char('9');
}

bool CaractereDansChaine(QChar ACaractere, const QString& AChaine)
{
    return AChaine.contains(ACaractere);
}

QStringList DecouperChaineEnTableau(const QString& ATexte, const QString& ASeparateur, int AMaximum)
{
    QStringList morceaux;
    if (AMaximum == 0)
        return morceaux;
    if (ASeparateur.isEmpty())
        return {ATexte};
    qsizetype debut = 0;
    // One place is kept for the rest of the text: with "a,b,c" and a maximum of 2 the loop stops
    // after "a", and "b,c" is appended whole.
    while (AMaximum < 0 || morceaux.size() < AMaximum - 1) {
        qsizetype position = ATexte.indexOf(ASeparateur, debut);
        if (position < 0)
            break;
        morceaux.append(ATexte.mid(debut, position - debut));
        debut = position + ASeparateur.size();
    }
    morceaux.append(ATexte.mid(debut));
    return morceaux;
}

QString JoindreChaines(const QString& ASeparateur, const QStringList& AChaines)
{
    return AChaines.join(ASeparateur);
}

int ComparerChainesLocale(const QString& AGauche, const QString& ADroite, uint32_t AFlags)
{
    return CompareStringLocale(AGauche, ADroite, AFlags);
}

QString TableauChainesVersChaine(const QStringList& AChaines, QChar ATerminateur, QChar AEchappement)
{
    // An empty list gives an empty text and a list of one empty string gives a lone terminator, so
    // the two stay distinct when read back.
    QString texte;
    for (const QString& chaine : AChaines) {
        for (QChar c : chaine) {
            if (c == ATerminateur || c == AEchappement)
                texte += AEchappement;
            texte += c;
        }
        texte += ATerminateur;
    }
    return texte;
}

QStringList ChaineVersTableauChaines(const QString& ATexte, QChar ATerminateur, QChar AEchappement)
{
    QStringList chaines;
    QString courante;
    // True once something has been read since the last terminator; still true after the loop, it
    // means the last element was cut short.
    bool ouverte = false;
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        QChar c = ATexte[i];
        if (c == AEchappement) {
            // The escaped character is taken as it is, so a terminator here joins the element
            // instead of closing it.
            if (++i >= ATexte.size())
                throw Exception(Chaine_RS_TableauChainesMalForme());
            courante += ATexte[i];
            ouverte = true;
        } else if (c == ATerminateur) {
            chaines.append(courante);
            courante.clear();
            ouverte = false;
        } else {
            courante += c;
            ouverte = true;
        }
    }
    if (ouverte)
        throw Exception(Chaine_RS_TableauChainesMalForme());
    return chaines;
}

void LibererEncodage(const TEncoding*& AEncodage)
{
    if (!TEncoding::IsStandardEncoding(AEncodage))
        delete AEncodage;
    AEncodage = nullptr;
}

int DetecterEncodage(QByteArrayView ATampon, const TEncoding*& AEncodage, const TEncoding* ADefaut)
{
    // Whatever encoding the variable held on entry is forgotten, not freed, so it cannot influence
    // the detection.
    AEncodage = nullptr;
    return TEncoding::GetBufferEncoding(ATampon, AEncodage, ADefaut);
}

QString ConvertirParEncodage(const QString& ATexte, const TEncoding* AEncodage)
{
    // AEncodage must not be null.
    return AEncodage->GetString(AEncodage->GetBytes(ATexte));
}

bool ContientCaracteresNonAscii(const QString& ATexte)
{
    for (QChar c : ATexte)
        if (c.unicode() > 127)
            return true;
    return false;
}

QString ChaineVersNomFichierAscii(const QString& ATexte)
{
    QString nom = ConvertirAsciiBestFit(ATexte);
    nom.replace(QLatin1Char(' '), QLatin1Char('_'));
    // Done last, so that it also removes any listed character the ASCII conversion brought in; the
    // name can end up empty.
    SupprimerCaracteres(nom, QStringLiteral("?*,\"~/\\<>:|"));
    return nom;
}

QString NormaliserChaine(const QString& ATexte, uint32_t AMode)
{
    switch (AMode) {
    case 1: return ATexte.toLower();
    case 3: return ConvertirAsciiBestFit(ATexte.toLower());
    default: return ATexte;
    }
}

} // namespace orv
