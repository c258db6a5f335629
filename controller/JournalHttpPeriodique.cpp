#include "controller/JournalHttpPeriodique.h"

#include "foundation/KXFile.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Chemins.h"
#include "platform/text/Format.h"

#include <algorithm>
#include <cmath>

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
    const auto jour = int64_t(std::floor(double(maintenant)));
    if (jour != FJour) {
        const QString premier = CheminPeriode(maintenant, 0);
        if (premier != FPeriode) {
            FPeriode = premier;
            FRang = 0;
            FTailleCourante = -1;
        }
        FJour = jour;
        FChemin = CheminPeriode(maintenant, FRang);
    }
    if (FTailleMaxFichier == 0)
        return FChemin;
    if (FTailleCourante < 0)
        FTailleCourante = std::max<int64_t>(TFile::GetSize(FChemin), 0);
    // Ranks already full (a restart the same day) are passed over as well.
    while (FRang < RangMaximal && FTailleCourante > 0 && uint64_t(FTailleCourante) >= FTailleMaxFichier) {
        ++FRang;
        FChemin = CheminPeriode(maintenant, FRang);
        FTailleCourante = std::max<int64_t>(TFile::GetSize(FChemin), 0);
    }
    return FChemin;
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
            GetNomFichierCourant();
            if (FRang >= RangMaximal && FTailleCourante > 0 && uint64_t(FTailleCourante) >= FTailleMaxFichier)
                return;
        }
        const int32_t octets = EcrireLigne(ligne);
        if (FTailleCourante >= 0)
            FTailleCourante += octets;
    } catch (const std::exception&) {
        // What reached the file is not known: it is looked at again for the next line.
        FTailleCourante = -1;
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Journaux"), QStringLiteral("TJournalHttpPeriodiqueSimple.Ecrire ") + GetNom());
    }
}

void TJournalHttpPeriodiqueSimple::SupprimerFichier(const QString& ANom)
{
    TCustomJournal::SupprimerFichier(ANom);
    FTailleCourante = -1;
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
