#include "controller/JournalHttpPeriodique.h"

#include "foundation/KXFile.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Chemins.h"
#include "platform/text/Format.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// The bytes a line takes in UTF-8, counted without making them.
int64_t TailleUtf8LigneJournal(QStringView ALigne)
{
    int64_t octets = 0;
    const qsizetype taille = ALigne.size();
    const QChar* c = ALigne.constData();
    for (qsizetype i = 0; i < taille; ++i) {
        const char16_t u = c[i].unicode();
        if (u < 0x80)
            octets += 1;
        else if (u < 0x800)
            octets += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < taille && QChar::isLowSurrogate(c[i + 1].unicode())) {
            octets += 4;
            ++i;
        } else
            octets += 3;
    }
    return octets;
}

} // namespace

TJournalHttpPeriodiqueSimple::TJournalHttpPeriodiqueSimple(const QString& ANom, const QString& ACheminFichier,
                                                           bool AParJour, bool AAvecDate, bool ATracerActivation,
                                                           int32_t ATailleMaxMo, bool AAdministrable)
    : TCustomJournal(ANom, ACheminFichier, false, ATailleMaxMo, AAdministrable), FAvecDate(AAvecDate),
      FTracerActivation(ATracerActivation), FParJour(AParJour)
{}

TJournalHttpPeriodiqueSimple::~TJournalHttpPeriodiqueSimple()
{
    Vider();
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
    return FichierCourant(Maintenant());
}

const QString& TJournalHttpPeriodiqueSimple::FichierCourant(TDateTime AMaintenant)
{
    const TDateTime maintenant = AMaintenant;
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

void TJournalHttpPeriodiqueSimple::AjouterHorodatage(QString& ATexte, TDateTime AMaintenant)
{
    const TypeDateHeureDecodee d = DecodeDateTime(AMaintenant);
    const TypeDateHeureDecodee& c = FSecondeHorodatage;
    if (FHorodatageSeconde.isEmpty() || d.Seconde != c.Seconde || d.Minute != c.Minute || d.Heure != c.Heure ||
        d.Jour != c.Jour || d.Mois != c.Mois || d.Annee != c.Annee) {
        FHorodatageSeconde = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss:"), AMaintenant);
        FSecondeHorodatage = d;
    }
    ATexte += FHorodatageSeconde;
    const int ms = d.Milliseconde;
    ATexte += QChar(u'0' + ms / 100);
    ATexte += QChar(u'0' + ms / 10 % 10);
    ATexte += QChar(u'0' + ms % 10);
}

void TJournalHttpPeriodiqueSimple::AjouterLigne(QString& ATexte, TDateTime AMaintenant, const QString& ALigne)
{
    if (FAvecDate) {
        AjouterHorodatage(ATexte, AMaintenant);
        ATexte += QStringLiteral(" : ");
    }
    if (FIndentation > 0)
        ATexte.resize(ATexte.size() + FIndentation, u' ');
    ATexte += ALigne;
}

void TJournalHttpPeriodiqueSimple::Ecrire(const QString& ALigne)
{
    try {
        // One reading of the clock dates the line and names its file.
        const TDateTime maintenant = Maintenant();
        if (FTailleMaxFichier != 0) {
            // The last rank of the period is full: the line is lost rather than the disk.
            FichierCourant(maintenant);
            if (FRang >= RangMaximal && FTailleCourante > 0 && uint64_t(FTailleCourante) >= FTailleMaxFichier)
                return;
        }
        if (FDifferee) {
            const QString& chemin = FTailleMaxFichier != 0 ? FChemin : FichierCourant(maintenant);
            if (FLignesEnAttente > 0 && chemin != FCheminEnAttente)
                Vider();
            if (FLignesEnAttente > 0)
                FEnAttente += QStringLiteral("\r\n");
            // Written straight after the lines kept, with no text of its own.
            const qsizetype debut = FEnAttente.size();
            AjouterLigne(FEnAttente, maintenant, ALigne);
            FCheminEnAttente = chemin;
            ++FLignesEnAttente;
            // Counted now, so that the size per file turns the next line to the next rank.
            const int64_t octets = TailleUtf8LigneJournal(QStringView(FEnAttente).mid(debut)) + 2;
            FOctetsEnAttente += octets;
            if (FTailleCourante >= 0)
                FTailleCourante += octets;
            if (FEnAttente.size() >= TailleMaxEnAttente)
                Vider();
            return;
        }
        QString ligne;
        AjouterLigne(ligne, maintenant, ALigne);
        const int32_t octets = EcrireLigne(ligne);
        if (FTailleCourante >= 0)
            FTailleCourante += octets;
    } catch (const std::exception&) {
        // What reached the file is not known: it is looked at again for the next line.
        FTailleCourante = -1;
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Journaux"),
                                             QStringLiteral("TJournalHttpPeriodiqueSimple.Ecrire ") + GetNom());
    }
}

void TJournalHttpPeriodiqueSimple::Vider()
{
    if (FLignesEnAttente == 0)
        return;
    QString lignes;
    lignes.swap(FEnAttente);
    const QString chemin = FCheminEnAttente;
    const int64_t compte = FOctetsEnAttente;
    FLignesEnAttente = 0;
    FOctetsEnAttente = 0;
    try {
        // The lines go to the file they were dated for, even when the period turned since.
        const int32_t octets = EcrireLigneDans(chemin, lignes);
        if (FTailleCourante >= 0 && chemin == FChemin)
            FTailleCourante += octets - compte;
    } catch (const std::exception&) {
        FTailleCourante = -1;
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Journaux"),
                                             QStringLiteral("TJournalHttpPeriodiqueSimple.Vider ") + GetNom());
    }
    // The buffer goes back, emptied with its room, unless a line came meanwhile.
    lignes.truncate(0);
    if (FEnAttente.isEmpty())
        FEnAttente.swap(lignes);
}

void TJournalHttpPeriodiqueSimple::SetEcritureDifferee(bool AValeur)
{
    if (!AValeur)
        Vider();
    FDifferee = AValeur;
}

TypeEnsembleString TJournalHttpPeriodiqueSimple::ListerFichiers()
{
    // Whoever lists the files is about to read one: it holds every line written so far.
    Vider();
    return TCustomJournal::ListerFichiers();
}

void TJournalHttpPeriodiqueSimple::SupprimerFichier(const QString& ANom)
{
    Vider();
    TCustomJournal::SupprimerFichier(ANom);
    FTailleCourante = -1;
}

void TJournalHttpPeriodiqueSimple::SetActif(bool AValeur)
{
    const bool change = AValeur != GetActif();
    TCustomJournal::SetActif(AValeur);
    if (change && FTracerActivation)
        Ecrire(AValeur ? JournalHttpPeriodique_RS_TraceActivee() : JournalHttpPeriodique_RS_TraceDesactivee());
    // A journal switched off says nothing more for a while: what it kept goes to the file now.
    if (!AValeur)
        Vider();
}

QString TJournalHttpPeriodiqueSimpleStats::GetFichierStatistiques()
{
    return CheminPeriode(TDateTime(double(Maintenant()) - 1.0), 0);
}

} // namespace orv
