#include "controller/JournalHttpPeriodique.h"

#include "foundation/KXFile.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Chemins.h"
#include "platform/text/Format.h"

namespace orv {

TJournalHttpPeriodiqueSimple::TJournalHttpPeriodiqueSimple(const QString& ANom, const QString& ACheminFichier,
                                                           bool AParJour, bool AAvecDate, bool ATracerActivation,
                                                           int32_t ATailleMaxMo, bool AAdministrable)
    : TCustomJournal(ANom, ACheminFichier, false, ATailleMaxMo, AAdministrable), FAvecDate(AAvecDate),
      FTracerActivation(ATracerActivation), FParJour(AParJour)
{
}

QString TJournalHttpPeriodiqueSimple::CheminPeriode(TDateTime ADate, int32_t ARang) const
{
    QString nom = FormatDateTime(FParJour ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm"), ADate);
    if (ARang > 0)
        nom += u'_' + QString::number(ARang).rightJustified(3, u'0');
    return IncludeTrailingPathDelimiter(GetRepertoire()) + nom + GetExtension();
}

QString TJournalHttpPeriodiqueSimple::GetNomFichierCourant()
{
    const TDateTime maintenant = Maintenant();
    const QString premier = CheminPeriode(maintenant, 0);
    if (premier != FPeriode) {
        FPeriode = premier;
        FRang = 0;
    }
    QString chemin = CheminPeriode(maintenant, FRang);
    if (FTailleMaxFichier == 0)
        return chemin;
    // Ranks already full (a restart the same day) are passed over as well.
    while (FRang < RangMaximal) {
        const int64_t taille = TFile::GetSize(chemin);
        if (taille <= 0 || uint64_t(taille) < FTailleMaxFichier)
            break;
        ++FRang;
        chemin = CheminPeriode(maintenant, FRang);
    }
    return chemin;
}

void TJournalHttpPeriodiqueSimple::Ecrire(const QString& ALigne)
{
    try {
        const QString indentation(FIndentation, u' ');
        const QString ligne =
            FAvecDate ? Format(QStringLiteral("%s : %s%s"),
                               {FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss:zzz"), Maintenant()), indentation, ALigne})
                      : indentation + ALigne;
        if (FTailleMaxFichier != 0) {
            // The last rank of the period is full: the line is lost rather than the disk.
            const QString chemin = GetNomFichierCourant();
            const int64_t taille = TFile::GetSize(chemin);
            if (FRang >= RangMaximal && taille > 0 && uint64_t(taille) >= FTailleMaxFichier)
                return;
        }
        EcrireLigne(ligne);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Journaux"), QStringLiteral("TJournalHttpPeriodiqueSimple.Ecrire ") + GetNom());
    }
}

void TJournalHttpPeriodiqueSimple::SetActif(bool AValeur)
{
    const bool change = AValeur != GetActif();
    TCustomJournal::SetActif(AValeur);
    if (change && FTracerActivation)
        Ecrire(AValeur ? JournalHttpPeriodique_RS_TraceActivee() : JournalHttpPeriodique_RS_TraceDesactivee());
}

QString TJournalHttpPeriodiqueSimpleStats::GetFichierStatistiques()
{
    return CheminPeriode(TDateTime(double(Maintenant()) - 1.0), 0);
}

} // namespace orv
