/*
 * Checks and corrects the text given to an import field, and builds the exceptions that report a
 * refusal. SetFrom leads to AffecterTexte, which stores the text in FVal and then tests it in a
 * fixed order: emptiness, trimming, control characters, maximum length, minimum length. With
 * automatic correction some breaches are repaired in place; without it the first breach throws an
 * exception carrying a solution code and a ready message. The telephone field filters characters
 * first, then joins the same path.
 */
#include "importexport/ImportExportChampsStd.h"

#include "foundation/Times.h"
#include "importexport/StreamReader.h"
#include "platform/text/Format.h"

#include <utility>

namespace orv {

namespace {
const QString KSautDeLigne = QStringLiteral("\r\n");
}

EExceptionImportExportChaineTropLongue::EExceptionImportExportChaineTropLongue(TypeSolutionErreurImportation ASolution,
                                                                               int32_t ALongueurMax,
                                                                               const QString& AValeur)
    : EExceptionImportStatut(ASolution, AValeur,
                             Format(ImportExportChampsStd_RS_ChaineTropLongue(), {AValeur, ALongueurMax})),
      FLongueurMax(ALongueurMax)
{}

EExceptionImportExportChaineTropCourte::EExceptionImportExportChaineTropCourte(TypeSolutionErreurImportation ASolution,
                                                                               int32_t ALongueurMin,
                                                                               const QString& AValeur)
    : EExceptionImportStatut(ASolution, AValeur,
                             Format(ImportExportChampsStd_RS_ChaineTropCourte(), {AValeur, ALongueurMin})),
      FLongueurMin(ALongueurMin)
{}

EExceptionImportExportDureeIncorrecte::EExceptionImportExportDureeIncorrecte(TypeSolutionErreurImportation ASolution,
                                                                             const QString& AVal)
    : EExceptionImportStatut(ASolution, AVal,
                             Format(ImportExportChampsStd_RS_DureeIncorrecte(),
                                    {AVal, KSautDeLigne, SeparateurHeureMinute(), SeparateurDecimalLocal()}))
{}

namespace {
// An empty bound means no bound on that side; with both empty, only the general sentence and its
// line break remain.
QString MessageHorsBornes(const QString& AMin, const QString& AMax)
{
    QString m = ImportExportChampsStd_RS_HorsBornes() + KSautDeLigne;
    if (!AMin.isEmpty() && !AMax.isEmpty())
        m += Format(ImportExportChampsStd_RS_HorsBornesMinMax(), {AMin, AMax});
    else if (!AMin.isEmpty())
        m += Format(ImportExportChampsStd_RS_HorsBornesMin(), {AMin});
    else if (!AMax.isEmpty())
        m += Format(ImportExportChampsStd_RS_HorsBornesMax(), {AMax});
    return m;
}
} // namespace

EExceptionImportExportHorsBornes::EExceptionImportExportHorsBornes(TypeSolutionErreurImportation ASolution,
                                                                   const QString& AValMin, const QString& AValMax,
                                                                   const QString& AValReelle)
    : EExceptionImportStatut(ASolution, AValReelle, MessageHorsBornes(AValMin, AValMax)), FValMax(AValMax),
      FValMin(AValMin)
{}

EExceptionImportExportDureeMultiplePasHoraire::EExceptionImportExportDureeMultiplePasHoraire(
    TypeSolutionErreurImportation ASolution, const QString& AValeur, const QString& AValPas)
    : EExceptionImportStatut(ASolution, AValeur, Format(ImportExportChampsStd_RS_MultiplePasHoraire(), {AValPas})),
      FPasHoraire(AValPas)
{}

// An empty list gives an empty string. The first break comes after index 10, so 25 values are
// split after the 11th and the 21st.
QString EExceptionImportExportEnumere::TexteListe(const QStringList& L)
{
    QString t;
    for (qsizetype i = 0; i < L.size(); ++i) {
        t += L[i];
        const bool dernier = i == L.size() - 1;
        t += dernier ? QStringLiteral(".") : QStringLiteral(", ");
        // A long list is cut into lines of ten after its first value.
        if (!dernier && i >= 10 && (i - 10) % 10 == 0)
            t += KSautDeLigne;
    }
    return t;
}

EExceptionImportExportEnumere::EExceptionImportExportEnumere(TypeSolutionErreurImportation ASolution,
                                                             const QStringList& AListeValeurs)
    : EExceptionImportStatut(ASolution, TexteListe(AListeValeurs),
                             Format(ImportExportChampsStd_RS_Enumere(), {KSautDeLigne, TexteListe(AListeValeurs)}))
{}

// The default goes in after the base reset, so ValeurEstRenseignee answers false until a different
// value is stored.
void TChampImportString::InitialiserValeur()
{
    TChampImport::InitialiserValeur();
    FVal = FValDefaut;
}

// Moves d forward and f backward over blanks and returns what lies between: " ab " gives d = 1 and
// f = 3, hence two characters from index 1. A text made only of blanks ends the first loop with d
// equal to f, so the result is empty.
QString SansBlancsAutour(const QString& AValeur, bool AAutresEspaces)
{
    const auto blanc = [AAutresEspaces](char32_t c) {
        return c <= 32 || (AAutresEspaces && BlancOuInvisible(c));
    };
    // By code points: the tag characters and the supplementary variation selectors stand
    // beyond the basic plane, as two units each.
    qsizetype d = 0, f = AValeur.size();
    while (d < f) {
        const bool paire = d + 1 < f && AValeur[d].isHighSurrogate() && AValeur[d + 1].isLowSurrogate();
        const char32_t c = paire ? QChar::surrogateToUcs4(AValeur[d], AValeur[d + 1]) : AValeur[d].unicode();
        if (!blanc(c))
            break;
        d += paire ? 2 : 1;
    }
    while (f > d) {
        const bool paire = f - 2 >= d && AValeur[f - 1].isLowSurrogate() && AValeur[f - 2].isHighSurrogate();
        const char32_t c = paire ? QChar::surrogateToUcs4(AValeur[f - 2], AValeur[f - 1]) : AValeur[f - 1].unicode();
        if (!blanc(c))
            break;
        f -= paire ? 2 : 1;
    }
    return AValeur.mid(d, f - d);
}

// FVal is written before the checks, so after an exception the field still holds the text as it
// stood at the failing check.
void TChampImportString::AffecterTexte(const QString& AVal, bool AAuto)
{
    FVal = AVal;
    // An empty mandatory field is refused even under automatic correction. A mandatory sub-field
    // passes here when its parent composite is optional.
    if (FEstObligatoire && !EstComposite() && (!FPereComposite || FPereComposite->FEstObligatoire) && FVal.isEmpty())
        throw EExceptionImportExportChaineObligatoireVide(
            SEI_PasDeSolution, FNom, Format(ImportExportChampsStd_RS_ChampObligatoireVide(), {FNom}));
    if (!FAccepterChaineVide && FVal.isEmpty()) {
        if (AAuto && !FValDefaut.isEmpty())
            FVal = FValDefaut;
        else
            throw EExceptionImportExportChaineVide(SEI_ValeurDefaut, FNom,
                                                   Format(ImportExportChampsStd_RS_ChampVide(), {FNom}));
    }
    // Comes before the control character check: under automatic correction a final tab is removed
    // here, while a tab between two letters is refused below with code 9.
    if (FTrim && !FVal.isEmpty()) {
        const QString sans = SansBlancsAutour(FVal, FTrimAutresEspaces);
        if (sans.size() != FVal.size()) {
            if (!AAuto)
                throw EExceptionImportExportTrim(SEI_Modification, AVal, ImportExportChampsStd_RS_Trim());
            FVal = sans;
        }
    }
    // Control characters (a NUL, an escape, the C1 ones such as U+0085) have no place in a
    // stored text and no correction.
    for (const QChar c : std::as_const(FVal))
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() <= 0x9F))
            throw EExceptionImportExportCaractereIncorrect(
                SEI_PasDeSolution, QString(), Format(ImportExportChampsStd_RS_CaractereControle(), {int(c.unicode())}));
    // A zero or negative limit means no limit, and sizes count UTF-16 units. With a limit of 5,
    // "abcdefg" becomes "abcde" under automatic correction.
    if (FLongueurMax > 0 && FVal.size() > FLongueurMax) {
        if (!AAuto || !FTronquerSiTropLong)
            throw EExceptionImportExportChaineTropLongue(SEI_Modification, FLongueurMax, FVal);
        FVal.truncate(FLongueurMax);
    }
    if (FLongueurMin > 0 && FVal.size() < FLongueurMin && !(FVal.isEmpty() && FAccepterChaineVide)) {
        if (!AAuto)
            throw EExceptionImportExportChaineTropCourte(SEI_AIgnorer, FLongueurMin, FVal);
        // A short text cannot be lengthened, so the default replaces it and the field then counts
        // as not filled in.
        FVal = FValDefaut;
    }
}

void TChampImportString::SetFrom(const QString& AVal, TOptionsFormatImportExport* AFormat, bool AAutoCorrection)
{
    // In the other formats the field keeps its value but the checks still run on it.
    AffecterTexte(!AFormat || AFormat->FTypeFormat == ieFormatString ? AVal : FVal, AAutoCorrection);
}

// Acts only if the field still holds exactly ARefusee. With default "X", replacing "abc" by "X" is
// undone, because the field would stop counting as filled in.
void TChampImportString::RemplacerValeurRefusee(const QString& ARefusee, const QString& ARemplacement)
{
    if (FVal.size() != ARefusee.size() || FVal != ARefusee)
        return;
    const bool renseignee = ValeurEstRenseignee();
    QString refusee = std::exchange(FVal, ARemplacement);
    // A default as long as the value, or as its replacement, would change the check's answer.
    if (ValeurEstRenseignee() != renseignee)
        FVal = std::move(refusee);
}

// Tells whether the field changes a stored value and, if so, writes the new one into AOldValue. A
// field equal to its default never overwrites. With default "X", old "A" and new "B", the answer
// is true, but false under ASSIOldVide, which only lets a stored default be replaced.
bool TChampImportString::LaValeurEstChangee(QString& AOldValue, bool ASSIOldVide) const
{
    if (!ValeurEstRenseignee())
        return false;
    if (ASSIOldVide && AOldValue != FValDefaut)
        return false;
    if (FVal == AOldValue)
        return false;
    AOldValue = FVal;
    return true;
}

// Keeps ASCII digits and plus signs: "12-34" is refused, or becomes "1234" under automatic
// correction. A text with neither becomes empty and then follows the rules for empty values.
void TChampImportTelephone::SetFrom(const QString& AVal, TOptionsFormatImportExport* AFormat, bool AAutoCorrection)
{
    if (AFormat && AFormat->FTypeFormat != ieFormatString) {
        AffecterTexte(FVal, AAutoCorrection);
        return;
    }
    QString chiffres;
    for (QChar c : AVal)
        if ((c >= u'0' && c <= u'9') || c == u'+')
            chiffres += c;
    if (chiffres.size() != AVal.size()) {
        // Stored before the throw so that the field holds the refused text, as after a refusal in
        // AffecterTexte.
        FVal = AVal;
        if (!AAutoCorrection)
            throw EExceptionImportExportCaractereIncorrect(
                SEI_Modification, AVal, Format(ImportExportChampsStd_RS_CaractereIncorrect(), {AVal}));
        AffecterTexte(chiffres, AAutoCorrection);
        return;
    }
    AffecterTexte(AVal, AAutoCorrection);
}

} // namespace orv
