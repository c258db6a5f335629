#pragma once
// The journals of the HTTP traffic: files per day (or month) in a folder of their own under the
// folder budget of the journal base. The XML events log stays a complete document after every
// line (its closing tag is written again after each element); the trace keeps requests and
// answers in full, passwords and credentials masked. Every text from a client is filtered before
// it is written. Main thread only.

#include "http/EvenementsHttp.h"
#include "platform/rtl/DateTime.h"
#include "serialisation/CustomJournal.h"

namespace orv {

class TJournalHttpCommun : public TCustomJournal
{
    ORV_CLASSE(TJournalHttpCommun, TCustomJournal)
public:
    // Created inactive.
    TJournalHttpCommun(const QString& ANom, const QString& ACheminFichier, bool AParJour, int32_t ATailleMaxMo,
                       bool AAdministrable, const QString& APrefixe);

    // The line, then the closing text again; never raises (a line that cannot be written is lost).
    void Ecrire(const QString& ALigne) override;
    QString GetTypeMime() override { return QStringLiteral("text/plain"); }
    QString GetNomFichierCourant() override;
    virtual QString GetPied() { return QString(); }

protected:
    // Tests replace the clock.
    virtual TDateTime Maintenant() { return Now(); }
    QString HeureDuJour() { return FormatDateTime(QStringLiteral("hh:nn:ss"), Maintenant()); }

private:
    QString FPrefixe;
    bool FParJour;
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
};

// Requests and answers in full.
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
