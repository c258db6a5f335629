/*
 * Keeps two hashes in step, character code to reference text and reference text to code, both
 * filled through SetVal. The two conversions scan a string from left to right, copy the text
 * between references unchanged and rewrite each reference from the matching hash. They share the
 * checks on numeric references and the exceptions that report a bad one.
 */
#include "foundation/EntiteSgml.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Only plain decimal digits: a sign, blanks or a hexadecimal prefix would let a reference
// through that no reader of the text accepts.
bool LireCodeEntite(QStringView ATexte, uint32_t& ACode)
{
    // Five digits are enough for 65535 and keep the sum far from overflow. The limit is on length,
    // so "000065" is refused although its value is small.
    if (ATexte.isEmpty() || ATexte.size() > 5)
        return false;
    uint32_t code = 0;
    for (QChar c : ATexte) {
        if (c < u'0' || c > u'9')
            return false;
        code = code * 10 + uint32_t(c.unicode() - u'0');
    }
    if (code > 0xFFFF)
        return false;
    ACode = code;
    return true;
}

[[noreturn]] void LeverNonTerminee(const QString& AChaine, qsizetype APosition)
{
    // Positions in messages count from 1, string indexes from 0.
    throw EConvertError(Format(EntiteSgml_RS_EntiteNonTerminee_SD(), {AChaine, int64_t(APosition + 1)}));
}

[[noreturn]] void LeverHorsBorne(QStringView ANombre, const QString& AChaine, qsizetype APosition)
{
    throw EConvertError(Format(EntiteSgml_RS_EntiteHorsBorne_SSD(), {ANombre, AChaine, int64_t(APosition + 1)}));
}

} // namespace

TEntitesSgml::TEntitesSgml()
{
    SetVal(34, QStringLiteral("&quot;"));
    SetVal(38, QStringLiteral("&amp;"));
    SetVal(60, QStringLiteral("&lt;"));
    SetVal(62, QStringLiteral("&gt;"));
}

void TEntitesSgml::SetVal(uint32_t ACaractere, const QString& AValeur)
{
    // The former text of the character leaves the reverse hash only if it still leads to this
    // character. If 34 and then 39 were given the same text, the reverse entry belongs to 39 and
    // must survive a change to 34.
    auto ancien = FDict.constFind(ACaractere);
    if (ancien != FDict.constEnd() && FRevDict.value(*ancien) == ACaractere)
        FRevDict.remove(*ancien);
    FDict.insert(ACaractere, AValeur);
    FRevDict.insert(AValeur, ACaractere);
}

QString TEntitesSgml::EntiteDuCaractere(uint32_t ACaractere) const
{
    auto trouve = FDict.constFind(ACaractere);
    if (trouve != FDict.constEnd())
        return *trouve;
    return u"&#"_s + QString::number(ACaractere) + u';';
}

QString TEntitesSgml::RemplacerNomsEntitesParCodes(const QString& AChaine) const
{
    QString resultat;
    resultat.reserve(AChaine.size());
    qsizetype debut = 0;
    for (;;) {
        const qsizetype esperluette = AChaine.indexOf(u'&', debut);
        if (esperluette < 0)
            break;
        const qsizetype fin = AChaine.indexOf(u';', esperluette + 1);
        if (fin < 0)
            LeverNonTerminee(AChaine, esperluette);
        resultat += QStringView(AChaine).mid(debut, esperluette - debut);
        // The slice keeps both "&" and ";", because the keys of FRevDict are whole references such
        // as "&lt;".
        const QStringView reference = QStringView(AChaine).mid(esperluette, fin - esperluette + 1);
        if (reference.size() > 1 && reference[1] == u'#') {
            // Drops "&#" and ";": "&#38;" has 5 characters, and the 2 taken from index 2 are "38".
            const QStringView nombre = reference.mid(2, reference.size() - 3);
            uint32_t code = 0;
            if (!LireCodeEntite(nombre, code))
                LeverHorsBorne(nombre, AChaine, esperluette);
            resultat += reference;
        } else {
            // The lookup is case-sensitive: "&LT;" is not "&lt;".
            auto trouve = FRevDict.constFind(reference.toString());
            if (trouve == FRevDict.constEnd())
                throw EConvertError(Format(EntiteSgml_RS_EntiteInconnue_S(), {reference}));
            resultat += u"&#"_s + QString::number(*trouve) + u';';
        }
        debut = fin + 1;
    }
    resultat += QStringView(AChaine).mid(debut);
    return resultat;
}

QString TEntitesSgml::RemplacerCodesEntitesParNoms(const QString& AChaine) const
{
    QString resultat;
    resultat.reserve(AChaine.size());
    qsizetype debut = 0;
    for (;;) {
        // Only "&#" is looked for, so named references and a lone "&" are copied as they are.
        const qsizetype reference = AChaine.indexOf(u"&#", debut);
        if (reference < 0)
            break;
        const qsizetype fin = AChaine.indexOf(u';', reference + 2);
        if (fin < 0)
            LeverNonTerminee(AChaine, reference);
        resultat += QStringView(AChaine).mid(debut, reference - debut);
        const QStringView nombre = QStringView(AChaine).mid(reference + 2, fin - reference - 2);
        uint32_t code = 0;
        if (!LireCodeEntite(nombre, code))
            LeverHorsBorne(nombre, AChaine, reference);
        // With the four base entities, "&#60;" becomes "&lt;" while "&#233;" has no name and stays
        // numeric.
        auto trouve = FDict.constFind(code);
        if (trouve != FDict.constEnd())
            resultat += *trouve;
        else
            resultat += QStringView(AChaine).mid(reference, fin - reference + 1);
        // Resumes after the ";" in the source, so inserted text is never scanned again.
        debut = fin + 1;
    }
    resultat += QStringView(AChaine).mid(debut);
    return resultat;
}

// The base constructor has already entered its four entities; this adds the apostrophe.
TEntitesXml::TEntitesXml()
{
    SetVal(39, QStringLiteral("&apos;"));
}

} // namespace orv
