/*
 * Reads keyed texts out of a language text by searching for fixed markers, without a general XML
 * parser. Keys and texts both pass through the entity decoder before being stored under the
 * lower-cased key. A customiser can then rewrite the stored values in place.
 */
#include "foundation/TableTraductions.h"

namespace orv {

QString DecoderTexteChaines(QStringView ATexte)
{
    QString resultat;
    resultat.reserve(ATexte.size());
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        const QChar c = ATexte[i];
        // A carriage return gives one "\n" whether or not a line feed follows, so "a\r\nb" becomes
        // three characters.
        if (c == u'\r') {
            if (i + 1 < ATexte.size() && ATexte[i + 1] == u'\n')
                ++i;
            resultat += u'\n';
            continue;
        }
        if (c != u'&') {
            resultat += c;
            continue;
        }
        // The distance limit still admits the longest code points: in "&#x10FFFF;" the semicolon
        // is 9 places after the ampersand.
        const qsizetype fin = ATexte.indexOf(u';', i + 1);
        // An entity is short; a lone "&" stays as written.
        if (fin < 0 || fin - i > 10) {
            resultat += c;
            continue;
        }
        const QStringView nom = ATexte.mid(i + 1, fin - i - 1);
        // Zero means not recognised, so "&#0;" is left as written, like an unknown name.
        char32_t point = 0;
        if (nom == u"amp")
            point = u'&';
        else if (nom == u"lt")
            point = u'<';
        else if (nom == u"gt")
            point = u'>';
        else if (nom == u"quot")
            point = u'"';
        else if (nom == u"apos")
            point = u'\'';
        else if (nom.startsWith(u'#')) {
            bool ok = false;
            const uint valeur = nom.startsWith(u"#x") || nom.startsWith(u"#X") ? nom.mid(2).toUInt(&ok, 16)
                                                                               : nom.mid(1).toUInt(&ok, 10);
            // Surrogates and values past U+10FFFF are not characters and are refused.
            if (ok && valeur > 0 && valeur <= 0x10FFFF && (valeur < 0xD800 || valeur > 0xDFFF))
                point = valeur;
        }
        // Only the ampersand is copied; the loop then goes through the rest as ordinary text.
        if (point == 0) {
            resultat += c;
            continue;
        }
        resultat += QString::fromUcs4(&point, 1);
        // Resuming after the semicolon decodes once only: "&amp;lt;" gives "&lt;", not "<".
        i = fin;
    }
    return resultat;
}

bool TTableTraductions::CreerTraduction(const QString& ACle, const QString& AValeur)
{
    const QString cle = ACle.toLower();
    if (FDictParCle.contains(cle))
        return false;
    // The entry keeps the key's original case; only the hash key is lowered.
    FDictParCle.insert(cle, std::make_shared<TTraduction>(ACle, AValeur));
    return true;
}

TTraduction* TTableTraductions::ChercherTraduction(const QString& ACle) const
{
    // The table keeps ownership of the returned entry, so callers must not delete it.
    const auto it = FDictParCle.constFind(ACle.toLower());
    return it == FDictParCle.cend() ? nullptr : it->get();
}

void TTableTraductions::PersonnaliserTraductions(IPersonnalisationTraductions* APersonnalisation)
{
    if (!APersonnalisation)
        return;
    for (const auto& traduction : FDictParCle) {
        QString valeur = traduction->Valeur();
        APersonnalisation->Personnaliser(valeur);
        traduction->SetValeur(valeur);
    }
}

void TTableTraductions::LireChaines(const QString& AChaines, const std::function<void(const QString&)>& ASignalerCle)
{
    static const QString debutCle = QStringLiteral("cle=\"");
    static const QString finCle = QStringLiteral("\">");
    static const QString finTexte = QStringLiteral("</chaine>");
    qsizetype position = 0;
    for (;;) {
        const qsizetype cle = AChaines.indexOf(debutCle, position);
        if (cle < 0)
            return;
        const qsizetype finDeCle = AChaines.indexOf(finCle, cle + debutCle.size());
        if (finDeCle < 0)
            return;
        // For cle="A">B</chaine> the markers are found at 0, 6 and 9: the key is 6 - 0 - 5 = 1
        // character, the text 9 - 6 - 2 = 1. A missing marker ends the reading, but entries
        // already added stay.
        const qsizetype fin = AChaines.indexOf(finTexte, finDeCle + finCle.size());
        if (fin < 0)
            return;
        const QString nom =
            DecoderTexteChaines(QStringView(AChaines).mid(cle + debutCle.size(), finDeCle - cle - debutCle.size()));
        // Reporting does not trim: the key is stored with its blanks, and a lookup must include
        // them.
        if (ASignalerCle && nom != nom.trimmed())
            ASignalerCle(nom);
        CreerTraduction(nom, DecoderTexteChaines(
                                 QStringView(AChaines).mid(finDeCle + finCle.size(), fin - finDeCle - finCle.size())));
        position = fin + finTexte.size();
    }
}

} // namespace orv
