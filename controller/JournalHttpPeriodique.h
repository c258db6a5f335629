#pragma once
// Text journals with one file per day (or per month), each line prefixed with its date and
// time, the switching on and off written into the journal itself.
//
// Beside the budget over the folder, a file has a size of its own past which the journal goes
// on in the next file of the period ("yyyy-mm-dd_001", "_002", ...): a flood of lines in one
// day rotates, and the budget then deletes the oldest files, so the folder never grows past it.
// The names sort in writing order, which is the order the budget deletes in.

#include "network/I_FournisseurLogStatistiques.h"
#include "platform/rtl/DateTime.h"
#include "serialisation/CustomJournal.h"

#include <cstdint>
#include <limits>

namespace orv {

ORV_RESOURCESTRING(JournalHttpPeriodique_RS_TraceActivee, u"Trace activée")
ORV_RESOURCESTRING(JournalHttpPeriodique_RS_TraceDesactivee, u"Trace désactivée")

class TJournalHttpPeriodiqueSimple : public TCustomJournal
{
    ORV_CLASSE(TJournalHttpPeriodiqueSimple, TCustomJournal)
public:
    // The last rank a period's files take; past it, lines of the period are dropped.
    static constexpr int32_t RangMaximal = 9999;

    // Created inactive.
    TJournalHttpPeriodiqueSimple(const QString& ANom, const QString& ACheminFichier, bool AParJour, bool AAvecDate,
                                 bool ATracerActivation, int32_t ATailleMaxMo, bool AAdministrable);

    ~TJournalHttpPeriodiqueSimple() override;

    // Never raises: a line that cannot be written is lost.
    void Ecrire(const QString& ALigne) override;
    // When the flag changes and activation is traced, writes "Trace activée" or "Trace
    // désactivée", the latter after the journal went off.
    void SetActif(bool AValeur) override;
    QString GetTypeMime() override { return QStringLiteral("text/plain"); }
    // The file of the period of now, past those that reached the file size.
    QString GetNomFichierCourant() override;
    // Forgets the size of the file being written: it may be the one deleted.
    void SupprimerFichier(const QString& ANom) override;

    // Deferred writing: lines are kept in memory, dated when they were written, and reach the
    // file together at the next Vider, when the file changes, past TailleMaxEnAttente bytes, and
    // when the journal is switched off, listed, deleted from or freed. Switching it off writes
    // what was kept.
    void SetEcritureDifferee(bool AValeur);
    bool EcritureDifferee() const { return FDifferee; }
    // Writes the lines kept; never raises (lines that cannot be written are lost).
    void Vider();
    int32_t LignesEnAttente() const { return FLignesEnAttente; }
    // In characters. Every buffer a write makes of the lines (the text, the line end added, its
    // UTF-8) stays well below the allocator's 128 KB: above, each write mapped and faulted
    // fresh pages, and a busy journal cost the server more than the lines it formats.
    static constexpr qsizetype TailleMaxEnAttente = 16 * 1024;

    TypeEnsembleString ListerFichiers() override;

    // 0: no size per file.
    void SetTailleMaxFichierOctets(uint64_t AOctets) { FTailleMaxFichier = AOctets; }
    uint64_t TailleMaxFichierOctets() const { return FTailleMaxFichier; }
    int32_t Indentation() const { return FIndentation; }
    void SetIndentation(int32_t AValeur) { FIndentation = AValeur < 0 ? 0 : AValeur; }

protected:
    // Tests replace the clock.
    virtual TDateTime Maintenant() { return Now(); }
    // The first file of the period of ADate.
    QString CheminPeriode(TDateTime ADate, int32_t ARang) const;

private:
    // GetNomFichierCourant at AMaintenant: FChemin.
    const QString& FichierCourant(TDateTime AMaintenant);
    // "dd/mm/yyyy hh:nn:ss:zzz" appended to ATexte, the text up to the second made once per
    // second.
    void AjouterHorodatage(QString& ATexte, TDateTime AMaintenant);
    // A line as the file holds it (its date, the indentation, the text) appended to ATexte.
    void AjouterLigne(QString& ATexte, TDateTime AMaintenant, const QString& ALigne);

    bool FAvecDate;
    bool FTracerActivation;
    bool FParJour;
    int32_t FIndentation = 0;
    uint64_t FTailleMaxFichier = 0;
    QString FPeriode;
    int32_t FRang = 0;
    // The day FPeriode was worked out for, and the file of rank FRang: the names are made again
    // only when the day changes.
    int64_t FJour = std::numeric_limits<int64_t>::min();
    QString FChemin;
    // The bytes in FChemin, counted as lines are written once the file was looked at; -1 when
    // unknown (a new period, a failed write, a deleted file), and the file is then looked at again.
    int64_t FTailleCourante = -1;
    bool FDifferee = false;
    // The kept lines joined by CR LF (the formatter ends the last one), and their file.
    QString FEnAttente;
    QString FCheminEnAttente;
    int32_t FLignesEnAttente = 0;
    // The bytes FEnAttente was counted for in FTailleCourante.
    int64_t FOctetsEnAttente = 0;
    TypeDateHeureDecodee FSecondeHorodatage{};
    QString FHorodatageSeconde;
};

class TJournalHttpPeriodiqueSimpleStats : public TJournalHttpPeriodiqueSimple, public IFournisseurLogStatistiques
{
    ORV_CLASSE(TJournalHttpPeriodiqueSimpleStats, TJournalHttpPeriodiqueSimple)
    ORV_INTERFACES(TJournalHttpPeriodiqueSimple, IFournisseurLogStatistiques)
public:
    using TJournalHttpPeriodiqueSimple::TJournalHttpPeriodiqueSimple;

    // The first file of the day before today.
    QString GetFichierStatistiques() override;
    QString GetNomStatistiques() override { return FNomStatistiques; }
    void SetNomStatistiques(const QString& ANom) { FNomStatistiques = ANom; }

private:
    QString FNomStatistiques;
};

} // namespace orv
