#pragma once
// The journals of the HTTP traffic: files per day (or month) in a folder of their own under the
// folder budget of the journal base. The XML events log stays a complete document after every
// line (its closing tag is written again after each element); the trace keeps requests in full
// and answers by their head (4 KiB) and size, passwords and credentials masked. Every text from a
// client is filtered before it is written. Main thread only.
//
// The budget is applied only when a file starts, so a file also has a size of its own past which
// the period goes on in the next file ("yyyy-mm-dd_001", "_002", ..., after the prefix), each a
// complete document: a flood of requests in one day rotates, and the budget then deletes the
// oldest files. The names sort in writing order, the order the budget deletes in.

#include "http/EvenementsHttp.h"
#include "platform/rtl/DateTime.h"
#include "serialisation/CustomJournal.h"
#include "serialisation/I_FournisseurLogStatistiques.h"

#include "platform/rtl/ResourceString.h"

#include <cstdint>
#include <optional>

namespace orv {

ORV_RESOURCESTRING(JournalHttp_RS_ReponseTronquee_D, u"[… réponse de %d octets, seul son début est écrit]")

class TJournalHttpCommun : public TCustomJournal
{
    ORV_CLASSE(TJournalHttpCommun, TCustomJournal)
public:
    // Created inactive.
    TJournalHttpCommun(const QString& ANom, const QString& ACheminFichier, bool AParJour, int32_t ATailleMaxMo,
                       bool AAdministrable, const QString& APrefixe);

    // The last rank a period's files take; past it, lines of the period are lost.
    static constexpr int32_t RangMaximal = 9999;

    // The line, then the closing text again; never raises (a line that cannot be written is lost).
    void Ecrire(const QString& ALigne) override;
    QString GetTypeMime() override { return QStringLiteral("text/plain"); }
    // The file of the period of now, past those that reached the size per file.
    QString GetNomFichierCourant() override;
    // Forgets what it knew of the file being written: it may be the one deleted.
    void SupprimerFichier(const QString& ANom) override;
    virtual QString GetPied() { return QString(); }

    // The size per file: a tenth of the folder budget unless set (0: none, a period is one file).
    uint64_t TailleMaxFichierOctets() const { return FTailleMaxFichier ? *FTailleMaxFichier : BudgetOctets() / 10; }
    void SetTailleMaxFichierOctets(uint64_t AOctets) { FTailleMaxFichier = AOctets; }

protected:
    // Tests replace the clock.
    virtual TDateTime Maintenant() { return Now(); }
    QString HeureDuJour() { return FormatDateTime(QStringLiteral("hh:nn:ss"), Maintenant()); }
    // The file of rank ARang of the period of ADate (rank 0: the period's first, without suffix).
    QString CheminPeriode(TDateTime ADate, int32_t ARang) const;

private:
    QString FPrefixe;
    bool FParJour;
    std::optional<uint64_t> FTailleMaxFichier;
    // The first file of the period being written, the rank reached in it, and the bytes of that
    // rank's file, counted from one look at its size as lines are written (-1: to look again).
    QString FPeriode;
    int32_t FRang = 0;
    int64_t FTailleCourante = -1;
    // The file whose end holds the closing text we wrote, where the next line goes in front of it.
    QString FFichierAvecPied;
};

class TJournalHttp : public TJournalHttpCommun
{
    ORV_CLASSE(TJournalHttp, TJournalHttpCommun)
public:
    TJournalHttp(const QString& ANom, const QString& ACheminFichier, bool AParJour, int32_t ATailleMaxMo,
                 bool AAdministrable, const QString& APrefixe);
    QString GetEntete() override { return FEntete + QStringLiteral("\r\n"); }
    QString GetPied() override { return QStringLiteral("\r\n") + FPied; }
    QString GetTypeMime() override { return QStringLiteral("text/xml"); }

private:
    QString FEntete;
    QString FPied;
};

// The events log: one element per answer.
class TJournalHttpEvenements : public TJournalHttp, public IJournalHttp
{
    ORV_CLASSE(TJournalHttpEvenements, TJournalHttp)
    ORV_INTERFACES(TJournalHttp, IJournalHttp)
public:
    using TJournalHttp::TJournalHttp;
    bool GetActif() override { return TJournalHttp::GetActif(); }
    void SetActif(bool AValeur) override { TJournalHttp::SetActif(AValeur); }
    bool EstConcernePar(const TEvenementHttp& AEvenement) override;
    void Enregistrer(const TEvenementHttp& AEvenement) override;

    // The stylesheet each file names ("Journaux/" + the journal's name + ".xsl", beside the
    // page that serves the file): a browser shows nothing of a file whose stylesheet is missing.
    // It shows every entry as a row, its values as text only.
    static QString FeuilleStyle();
};

// The events log that also offers its file of the day before to the remote administration's
// statistics.
class TJournalHttpEvenementsStats : public TJournalHttpEvenements, public IFournisseurLogStatistiques
{
    ORV_CLASSE(TJournalHttpEvenementsStats, TJournalHttpEvenements)
    ORV_INTERFACES(TJournalHttpEvenements, IFournisseurLogStatistiques)
public:
    using TJournalHttpEvenements::TJournalHttpEvenements;
    // The first file of the day (or month) before: the current-file rule applied to now less a day.
    QString GetFichierStatistiques() override { return CheminPeriode(TDateTime(double(Maintenant()) - 1.0), 0); }
    QString GetNomStatistiques() override { return FNomStatistiques; }
    void SetNomStatistiques(const QString& ANom) { FNomStatistiques = ANom; }

private:
    QString FNomStatistiques;
};

// Requests in full, answers by their head and size.
class TTraceHttpCommun : public TJournalHttpCommun, public IJournalHttp
{
    ORV_CLASSE(TTraceHttpCommun, TJournalHttpCommun)
    ORV_INTERFACES(TJournalHttpCommun, IJournalHttp)
public:
    using TJournalHttpCommun::TJournalHttpCommun;
    bool GetActif() override { return TJournalHttpCommun::GetActif(); }
    void SetActif(bool AValeur) override { TJournalHttpCommun::SetActif(AValeur); }
    bool EstConcernePar(const TEvenementHttp& AEvenement) override;
    void Enregistrer(const TEvenementHttp& AEvenement) override;

    // The bytes of an answer written whole; of a larger one, this much and its size.
    static constexpr int64_t TeteReponseTracee = 4096;
};

// The socket library's messages.
class TTraceHttpICS : public TJournalHttpCommun, public IJournalHttp
{
    ORV_CLASSE(TTraceHttpICS, TJournalHttpCommun)
    ORV_INTERFACES(TJournalHttpCommun, IJournalHttp)
public:
    using TJournalHttpCommun::TJournalHttpCommun;
    bool GetActif() override { return TJournalHttpCommun::GetActif(); }
    void SetActif(bool AValeur) override { TJournalHttpCommun::SetActif(AValeur); }
    bool EstConcernePar(const TEvenementHttp& AEvenement) override
    {
        return AEvenement.GetGenre() == TypeGenreEvenementHttp::GEH_LogICS;
    }
    void Enregistrer(const TEvenementHttp& AEvenement) override;
};

} // namespace orv
