/*
 * Appends text lines to trace files that the program reaches by name through one process-wide
 * list. The constructor enters a trace in the list and the destructor takes it out; the static
 * forms look the name up there and pass the call to the instance form. Accepted lines end in
 * EcrireLigne, which adds the indentation and an optional date, then opens, extends and closes the
 * file. A new trace starts at level 0, so Activer must come before lines of level 1 or more are
 * written.
 */
#include "foundation/TraceSimple.h"

#include "platform/rtl/Exceptions.h"
#include "platform/stream/FileStream.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace orv {

// Built on the first call, so a trace that is itself a static object elsewhere can register during
// start-up.
std::vector<TTraceSimple*>& ListeTracesSimples()
{
    static std::vector<TTraceSimple*> liste;
    return liste;
}

TTraceSimple::TTraceSimple(const QString& aNomTrace, const QString& aNomFichier, bool aTraceDatee, int aNbNiveaux,
                           bool aTracesDeControle)
    : FNomTrace(aNomTrace), FNomFichierTrace(aNomFichier), FNbNiveaux(aNbNiveaux), FTraceDatee(aTraceDatee),
      FTracesControle(aTracesDeControle)
{
    ListeTracesSimples().push_back(this);
}

TTraceSimple::~TTraceSimple()
{
    // Done first so that a trace destroyed while active still writes its closing control line.
    // Inside a destructor GetNomFichier resolves to this class's own version, not to an override.
    Desactiver();
    auto& liste = ListeTracesSimples();
    liste.erase(std::remove(liste.begin(), liste.end(), this), liste.end());
}

// Setting the level already in force writes no second control line. Going from 0 to 2 with control
// traces on writes "Trace activée (2)."
void TTraceSimple::Activer(int aNiveau)
{
    if (aNiveau == FNiveauActivation)
        return;
    FNiveauActivation = aNiveau;
    if (FTracesControle)
        EcrireLigne(aNiveau > 0 ? Format(TraceSimple_RS_TraceActivee_D(), {aNiveau})
                                : TraceSimple_RS_TraceDesactivee());
}

void TTraceSimple::Desactiver()
{
    if (FNiveauActivation == 0)
        return;
    // EcrireLigne tests no level, so the control line appears whatever level was active.
    if (FTracesControle)
        EcrireLigne(TraceSimple_RS_TraceDesactivee());
    FNiveauActivation = 0;
}

void TTraceSimple::Indenter()
{
    FNiveauIndentation += 2;
}

// Steps of 2 with a floor of 0: a surplus call is ignored, and the number of spaces never goes
// negative.
void TTraceSimple::Desindenter()
{
    if (FNiveauIndentation >= 2)
        FNiveauIndentation -= 2;
}

// With level 2 active, lines of level 1 and 2 are written and level 3 is dropped. A line of level
// 0 passes even when the trace is inactive.
void TTraceSimple::Tracer(const QString& aTrace, int aNiveau)
{
    if (FNiveauActivation >= aNiveau)
        EcrireLigne(aTrace);
}

void TTraceSimple::TracerSi(const QString& aTrace, bool aCond, int aNiveau)
{
    if (aCond)
        Tracer(aTrace, aNiveau);
}

void TTraceSimple::FormatterEtTracer(const QString& aFormat, std::initializer_list<TVarRec> aArgs, int aNiveau)
{
    // Tested before formatting, so a filtered line costs no Format call.
    if (FNiveauActivation < aNiveau)
        return;
    try {
        EcrireLigne(Format(aFormat, aArgs));
    } catch (...) {
        // A bad pattern must not fail the traced code either.
    }
}

void TTraceSimple::Effacer()
{
    QFile::remove(GetNomFichier());
}

void TTraceSimple::EcrireLigne(const QString& aTexte)
{
    try {
        QString nomFichier = GetNomFichier();
        QString retrait(FNiveauIndentation, u' ');
        QString ligne =
            FTraceDatee ? Format(QStringLiteral("%s : %s%s\r\n"),
                                 {FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss:zzz"), Now()), retrait, aTexte})
                        : Format(QStringLiteral("%s%s\r\n"), {retrait, aTexte});
        uint16_t mode;
        // An existing file is opened and extended so that its earlier lines stay; the create mode
        // is kept for a file that is absent, once its folders are made.
        if (QFileInfo::exists(nomFichier)) {
            mode = fmOpenReadWrite | fmShareDenyWrite;
        } else {
            if (!QDir().mkpath(QFileInfo(nomFichier).absolutePath()))
                return;
            mode = fmCreate | fmShareDenyWrite;
        }
        TFileStream flux(nomFichier, mode);
        flux.Seek(0, TSeekOrigin::soEnd);
        flux.WriteBuffer(ligne.toUtf8());
    } catch (...) {
        // Tracing never fails its caller.
    }
}

TTraceSimple* TTraceSimple::Trouver(const QString& aNomTrace)
{
    for (TTraceSimple* trace : ListeTracesSimples())
        if (trace->FNomTrace == aNomTrace)
            return trace;
    return nullptr;
}

void TTraceSimple::Activer(const QString& aNomTrace, int aNiveau)
{
    if (auto t = Trouver(aNomTrace))
        t->Activer(aNiveau);
}

void TTraceSimple::Desactiver(const QString& aNomTrace)
{
    if (auto t = Trouver(aNomTrace))
        t->Desactiver();
}

void TTraceSimple::Indenter(const QString& aNomTrace)
{
    if (auto t = Trouver(aNomTrace))
        t->Indenter();
}

void TTraceSimple::Desindenter(const QString& aNomTrace)
{
    if (auto t = Trouver(aNomTrace))
        t->Desindenter();
}

void TTraceSimple::Tracer(const QString& aNomTrace, const QString& aTrace, int aNiveau)
{
    if (auto t = Trouver(aNomTrace))
        t->Tracer(aTrace, aNiveau);
}

void TTraceSimple::TracerSi(const QString& aNomTrace, const QString& aTrace, bool aCond, int aNiveau)
{
    if (auto t = Trouver(aNomTrace))
        t->TracerSi(aTrace, aCond, aNiveau);
}

void TTraceSimple::FormatterEtTracer(const QString& aNomTrace, const QString& aFormat,
                                     std::initializer_list<TVarRec> aArgs, int aNiveau)
{
    if (auto t = Trouver(aNomTrace))
        t->FormatterEtTracer(aFormat, aArgs, aNiveau);
}

void TTraceSimple::Effacer(const QString& aNomTrace)
{
    if (auto t = Trouver(aNomTrace))
        t->Effacer();
}

void TTraceSimple::TracerExceptionIgnoree(const QString& aNomTrace, const QString& aContexte) noexcept
{
    try {
        TTraceSimple* trace = Trouver(aNomTrace);
        // The text is built only for a trace that writes it.
        if (trace == nullptr || trace->FNiveauActivation < 1)
            return;
        const std::exception_ptr enCours = std::current_exception();
        trace->EcrireLigne(enCours ? aContexte + QStringLiteral(" : ") + TexteException(enCours) : aContexte);
    } catch (...) {
        // Tracing never fails its caller; here it may run in a destructor.
    }
}

void TTraceSimple::LibererTraces()
{
    auto& liste = ListeTracesSimples();
    // The front is read anew on each turn because the destructor erases it from this same list;
    // that erasure also ends the loop.
    while (!liste.empty())
        delete liste.front(); // each removes itself
}

} // namespace orv
