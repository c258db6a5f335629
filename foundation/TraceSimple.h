#pragma once
// Named, level-filtered trace files that any code reaches by name. A line opens the file,
// appends and closes it, so another program may read the trace between lines; nothing ever
// fails the caller.

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"
#include "platform/text/Format.h"

#include <vector>

namespace orv {

ORV_RESOURCESTRING(TraceSimple_RS_TraceActivee_D, u"Trace activée (%d).")
ORV_RESOURCESTRING(TraceSimple_RS_TraceDesactivee, u"Trace désactivée.")

class TTraceSimple : public TObject
{
public:
    TTraceSimple(const QString& aNomTrace, const QString& aNomFichier, bool aTraceDatee, int aNbNiveaux,
                 bool aTracesDeControle);
    ~TTraceSimple() override;

    void Activer(int aNiveau);
    void Desactiver();
    void Indenter();
    void Desindenter();
    void Tracer(const QString& aTrace, int aNiveau = 1);
    void TracerSi(const QString& aTrace, bool aCond, int aNiveau = 1);
    void FormatterEtTracer(const QString& aFormat, std::initializer_list<TVarRec> aArgs, int aNiveau = 1);
    // Deletes the trace file.
    void Effacer();

    int Niveau() const { return FNiveauActivation; }
    QString NomFichier() const { return GetNomFichier(); }
    bool TraceDatee() const { return FTraceDatee; }
    void SetTraceDatee(bool AValeur) { FTraceDatee = AValeur; }
    int NbNiveaux() const { return FNbNiveaux; }

    virtual QString GetNomFichier() const { return FNomFichierTrace; }

    // The first trace of that exact name; nil when none bears it.
    static TTraceSimple* Trouver(const QString& aNomTrace);
    // The class-level forms: applied to the first trace of the name, nothing when none.
    static void Activer(const QString& aNomTrace, int aNiveau);
    static void Desactiver(const QString& aNomTrace);
    static void Indenter(const QString& aNomTrace);
    static void Desindenter(const QString& aNomTrace);
    static void Tracer(const QString& aNomTrace, const QString& aTrace, int aNiveau = 1);
    static void TracerSi(const QString& aNomTrace, const QString& aTrace, bool aCond, int aNiveau = 1);
    static void FormatterEtTracer(const QString& aNomTrace, const QString& aFormat,
                                  std::initializer_list<TVarRec> aArgs, int aNiveau = 1);
    static void Effacer(const QString& aNomTrace);
    // In a handler that lets a failure go on purpose: a line (level 1) of the trace aNomTrace
    // with aContexte and what the handled exception tells (aContexte alone outside a handler).
    // Never raises, even short of memory, so that a destructor or a notice may call it.
    static void TracerExceptionIgnoree(const QString& aNomTrace, const QString& aContexte) noexcept;

    // Frees every trace still listed (unit finalisation).
    static void LibererTraces();

private:
    void EcrireLigne(const QString& aTexte);

    QString FNomTrace;
    QString FNomFichierTrace;
    int FNbNiveaux;
    int FNiveauActivation = 0;
    int FNiveauIndentation = 0;
    bool FTraceDatee;
    bool FTracesControle;
};

// The process-wide list of traces (not owning).
std::vector<TTraceSimple*>& ListeTracesSimples();

} // namespace orv
