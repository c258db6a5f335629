/*
 * Moves text between streams and strings through an encoding, and reshapes text for its
 * destination: entities for characters an encoding lacks, XML escaping, entity decoding, line
 * breaks and wrapping. The file and memory stream classes hold no logic of their own here; both
 * pass themselves to the same free functions. Reading and writing always treat the stream as a
 * whole, from position 0.
 */
#include "foundation/FluxTexte.h"

#include "foundation/Chaine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <QSet>
#include <limits>

namespace orv {

using namespace Qt::StringLiterals;

int32_t LireTexteDepuisFluxAvecEncodage(TStream& AFlux, QString& ATexte, const TEncoding* AEncodageParDefaut,
                                        const TEncoding*& AEncodageEffectif)
{
    ATexte.clear();
    AFlux.SetPosition(0);
    const int64_t taille = AFlux.GetSize();
    // An empty stream returns before AEncodageEffectif is touched, so the caller's value stays.
    if (taille <= 0)
        return 0;
    // The byte count is returned as an int32_t, which sets the largest size accepted.
    if (taille > std::numeric_limits<int32_t>::max())
        throw EReadError(Format(FluxTexte_RS_TexteTropGrand_D(), {taille}));
    QByteArray octets(qsizetype(taille), Qt::Uninitialized);
    AFlux.ReadBuffer(octets.data(), taille);
    // AEncodageEffectif is read as well as written: its incoming value is released before
    // detection replaces it. The caller must therefore initialise it, to nullptr or to an encoding
    // it gives up.
    LibererEncodage(AEncodageEffectif);
    const int marque = DetecterEncodage(octets, AEncodageEffectif, AEncodageParDefaut);
    // The first marque bytes are skipped in decoding but still count in the returned size.
    ATexte = AEncodageEffectif->GetString(QByteArrayView(octets).sliced(marque));
    return int32_t(taille);
}

int32_t LireTexteDepuisFlux(TStream& AFlux, QString& ATexte, const TEncoding* AEncodageParDefaut)
{
    const TEncoding* effectif = nullptr;
    const int32_t taille = LireTexteDepuisFluxAvecEncodage(AFlux, ATexte, AEncodageParDefaut, effectif);
    // Detection may hand back the caller's own default encoding, which must not be released here.
    if (effectif != AEncodageParDefaut)
        LibererEncodage(effectif);
    return taille;
}

int32_t EcrireTexteDansFlux(TStream& AFlux, const QString& ATexte, const TEncoding* AEncodage)
{
    AFlux.SetSize(0);
    AFlux.SetPosition(0);
    // The old content is already gone; an empty text leaves an empty stream, without even a
    // preamble.
    if (ATexte.isEmpty())
        return 0;
    const QByteArray octets = AEncodage->GetPreamble() + AEncodage->GetBytes(ATexte);
    AFlux.WriteBuffer(octets);
    return int32_t(octets.size());
}

QString RemplacerCaracteresNonEncodables(const QString& ATexte, const TEncoding* AEncodage,
                                         const TEntitesSgml& AEntites)
{
    QString texte = ATexte;
    // An encoding that cannot even hold the ASCII of an entity would loop for ever: a
    // character met a second time ends the work.
    QSet<char32_t> remplaces;
    // Each pass encodes and decodes the text, finds the first character that did not come back and
    // replaces it everywhere. In ASCII with the base table, "é" becomes "&#233;", and the next
    // pass looks for another loss.
    for (;;) {
        const QString converti = AEncodage->GetString(AEncodage->GetBytes(texte));
        if (converti == texte)
            break;
        qsizetype i = 0;
        const qsizetype commun = std::min(texte.size(), converti.size());
        while (i < commun && texte[i] == converti[i])
            ++i;
        if (i >= texte.size())
            break;
        // Two different pairs can share their high half, so the difference may fall on the low
        // one. Stepping back replaces the pair as a single character.
        if (i > 0 && texte[i].isLowSurrogate() && texte[i - 1].isHighSurrogate())
            --i;
        char32_t code = texte[i].unicode();
        qsizetype longueur = 1;
        if (texte[i].isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
            // A pair gives one code and covers two units: U+1F600 becomes "&#128512;".
            code = QChar::surrogateToUcs4(texte[i], texte[i + 1]);
            longueur = 2;
        }
        if (remplaces.contains(code))
            break;
        remplaces.insert(code);
        texte.replace(texte.mid(i, longueur), AEntites.EntiteDuCaractere(uint32_t(code)));
    }
    return texte;
}

QString EchapperCaracteresXml(const QString& ATexte, bool AGuillemets)
{
    QString texte = ATexte;
    // "&" must come first; otherwise the "&" of a fresh "&lt;" would be escaped again into
    // "&amp;lt;".
    texte.replace(u'&', u"&amp;"_s);
    texte.replace(u'<', u"&lt;"_s);
    texte.replace(u'>', u"&gt;"_s);
    if (AGuillemets)
        texte.replace(u'"', u"&quot;"_s);
    return texte;
}

QString DecoderEntites(const QString& AChaine, const TEntitesSgml& AEntites, bool AConserverAscii)
{
    // Once names are codes, every "&" starts a valid "&#n;" (the step above checked them).
    const QString numerique = AEntites.RemplacerNomsEntitesParCodes(AChaine);
    QString resultat;
    resultat.reserve(numerique.size());
    bool conserve = false;
    qsizetype i = 0;
    while (i < numerique.size()) {
        const qsizetype esperluette = numerique.indexOf(u'&', i);
        if (esperluette < 0) {
            resultat += QStringView(numerique).mid(i);
            break;
        }
        resultat += QStringView(numerique).mid(i, esperluette - i);
        // Skips "&#" to reach the digits.
        qsizetype j = esperluette + 2;
        uint32_t code = 0;
        while (j < numerique.size() && numerique[j] >= u'0' && numerique[j] <= u'9') {
            code = code * 10 + uint32_t(numerique[j].unicode() - u'0');
            ++j;
        }
        const qsizetype fin = j < numerique.size() ? j + 1 : j;
        // Kept as a reference, an ASCII character such as "<" cannot turn into markup in the
        // result.
        if (AConserverAscii && code < 128) {
            resultat += QStringView(numerique).mid(esperluette, fin - esperluette);
            conserve = true;
        } else {
            // The checked code is at most 65535 and fits one UTF-16 unit. Scanning goes on in
            // numerique, not in the result, so "&amp;lt;" decodes once, to "&lt;".
            resultat += QChar(char16_t(code));
        }
        i = fin;
    }
    // The kept references are numeric by now; this gives them their names back, so "&lt;" comes
    // out as "&lt;" and not "&#60;".
    if (conserve)
        return AEntites.RemplacerCodesEntitesParNoms(resultat);
    return resultat;
}

QString RetoursLigneEnBr(const QString& ATexte)
{
    QString texte = ATexte;
    // Only CR LF pairs get a tag; a lone CR or LF is left alone.
    texte.replace(u"\r\n"_s, u"<br>\r\n"_s);
    return texte;
}

namespace {
QString RetourLigne(TypeStyleRetourLigne AStyle)
{
    return AStyle == TypeStyleRetourLigne::LF ? u"\n"_s : u"\r\n"_s;
}
} // namespace

QString NormaliserRetoursLigne(const QString& ATexte, TypeStyleRetourLigne AStyle)
{
    const QString retour = RetourLigne(AStyle);
    QString resultat;
    resultat.reserve(ATexte.size());
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        const QChar c = ATexte[i];
        if (c == u'\r') {
            // A CR LF pair counts as one break, whereas LF followed by CR gives two.
            if (i + 1 < ATexte.size() && ATexte[i + 1] == u'\n')
                ++i;
            resultat += retour;
        } else if (c == u'\n') {
            resultat += retour;
        } else {
            resultat += c;
        }
    }
    return resultat;
}

QString CouperLignes(const QString& ATexte, int AMaximum, TypeStyleRetourLigne AStyle)
{
    if (AMaximum < 1 || ATexte.size() <= AMaximum)
        return ATexte;
    // Only breaks of AStyle separate lines here; those of another style count as ordinary
    // characters, so mixed text should go through NormaliserRetoursLigne first.
    const QString retour = RetourLigne(AStyle);
    // Lines already broken are cut one by one; a loop, not a recursion, so a long text with a
    // short maximum cannot run the stack out.
    const QStringList lignes = ATexte.split(retour);
    QString resultat;
    for (qsizetype n = 0; n < lignes.size(); ++n) {
        if (n > 0)
            resultat += retour;
        QStringView reste = lignes[n];
        while (reste.size() > AMaximum) {
            const qsizetype espace = reste.left(AMaximum).lastIndexOf(u' ');
            // The space stays at the end of the line it closes: "un deux trois" with a maximum of
            // 8 gives "un deux " and "trois". Without a space the cut falls at AMaximum. Either
            // way coupe is at least 1, so the loop ends.
            const qsizetype coupe = espace >= 0 ? espace + 1 : AMaximum;
            resultat += reste.left(coupe);
            resultat += retour;
            reste = reste.mid(coupe);
        }
        resultat += reste;
    }
    return resultat;
}

int32_t TFichierTexte::LireContenu(QString& AContenu, const TEncoding* AEncodageParDefaut)
{
    return LireTexteDepuisFlux(*this, AContenu, AEncodageParDefaut);
}

// The caller receives the encoding and must release it, unless it is the default it passed in.
int32_t TFichierTexte::LireContenu(QString& AContenu, const TEncoding* AEncodageParDefaut,
                                   const TEncoding*& AEncodageEffectif)
{
    return LireTexteDepuisFluxAvecEncodage(*this, AContenu, AEncodageParDefaut, AEncodageEffectif);
}

// Replaces the whole content of the file, whatever the current position.
int32_t TFichierTexte::EcrireContenu(const QString& AContenu, const TEncoding* AEncodage)
{
    return EcrireTexteDansFlux(*this, AContenu, AEncodage);
}

int32_t TFluxMemoireTexte::LireContenu(QString& AContenu, const TEncoding* AEncodageParDefaut)
{
    return LireTexteDepuisFlux(*this, AContenu, AEncodageParDefaut);
}

int32_t TFluxMemoireTexte::LireContenu(QString& AContenu, const TEncoding* AEncodageParDefaut,
                                       const TEncoding*& AEncodageEffectif)
{
    return LireTexteDepuisFluxAvecEncodage(*this, AContenu, AEncodageParDefaut, AEncodageEffectif);
}

// Returns the bytes written, preamble included, not the number of characters.
int32_t TFluxMemoireTexte::EcrireContenu(const QString& AContenu, const TEncoding* AEncodage)
{
    return EcrireTexteDansFlux(*this, AContenu, AEncodage);
}

} // namespace orv
