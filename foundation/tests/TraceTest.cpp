/*
 * Checks two trace writers: one that builds numbered, dated or indented lines for a memory stream
 * or a file, and one reached by name that filters messages by level. With the first, a text is
 * turned into a finished line that is returned, written and passed to the listener. With the
 * second, a trace must be constructed and activated before its messages reach the file, and
 * deleting it ends its registration. File contents are compared once the writer is destroyed.
 */
#include "foundation/Trace.h"
#include "foundation/TraceSimple.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

namespace {
// A file that cannot be opened reads as empty, so a missing trace shows up as a failed comparison
// rather than an error of its own.
QByteArray LireTrace(const QString& AChemin)
{
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(Traceur, MemoryTraceNumbersLinesAndTellsTheListener)
{
    TCustomTraceur traceur;
    traceur.SetAvecNumerosDeLigne(true);
    QStringList entendu;
    traceur.OnTraceChangeEvent = [&](TCustomTraceur*, const QString& l) { entendu << l; };
    EXPECT_EQ(traceur.TracerChaine(QStringLiteral("un")), QStringLiteral("[     1 ] un\r\n"));
    EXPECT_EQ(traceur.TracerChaine(QString()), QString()); // empty text: nothing, no number used
    traceur.TracerAttribut(QStringLiteral("cle"), QStringLiteral("valeur"));
    EXPECT_EQ(entendu, QStringList({QStringLiteral("[     1 ] un\r\n"), QStringLiteral("[     2 ] cle = valeur\r\n")}));
    // The cast holds only because this traceur was built without a path and so writes to memory.
    // The byte-order mark belongs to the stream alone: neither the returned line nor the
    // listener's text carries it.
    auto* memoire = static_cast<TMemoryStream*>(traceur.Stream());
    EXPECT_TRUE(memoire->Octets().startsWith("\xEF\xBB\xBF[     1 ] un\r\n"));
    // Nil traceurs are accepted.
    EXPECT_EQ(TracerChaine(nullptr, QStringLiteral("x")), QString());
}

TEST(Traceur, IndentationAndBounds)
{
    TCustomTraceur traceur;
    traceur.SetIndentation(1);
    // Each line inside the text is indented, not just the first, and a line end is added after the
    // last one.
    EXPECT_EQ(traceur.TracerChaine(QStringLiteral("a\r\nb")), QStringLiteral("  a\r\n  b\r\n"));
    // Out-of-range settings are brought to the nearest bound instead of being refused: indentation
    // stops at 0, and the indent size stays between 1 and 8.
    traceur.SetIndentation(-3);
    EXPECT_EQ(traceur.Indentation(), 0);
    traceur.SetTailleIndent(0);
    EXPECT_EQ(traceur.TailleIndent(), 1);
    traceur.SetTailleIndent(12);
    EXPECT_EQ(traceur.TailleIndent(), 8);
}

TEST(Traceur, SecondTraceurOnTheSameFileAppendsWithOneByteOrderMark)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("trace.txt"));
    {
        // The temporary is destroyed at the end of the statement, so the first traceur is gone
        // before the second one takes the same path.
        TCustomTraceur(chemin).TracerChaine(QStringLiteral("premier"));
    }
    {
        TCustomTraceur(chemin).TracerChaine(QStringLiteral("second"));
    }
    EXPECT_EQ(LireTrace(chemin), QByteArray("\xEF\xBB\xBFpremier\r\nsecond\r\n"));
}

TEST(TraceSimple, LevelsControlLinesAndClassForms)
{
    QTemporaryDir dossier;
    // Neither folder in this path exists yet; the trace has to create them for its file to be
    // readable at the end.
    QString chemin = dossier.filePath(QStringLiteral("absent/sous/trace.log"));
    // The last argument asks for the control lines that mark activation and deactivation; the two
    // traces built with false below write none.
    auto* trace = new TTraceSimple(QStringLiteral("Essai"), chemin, false, 3, true);
    TTraceSimple::Tracer(QStringLiteral("Essai"), QStringLiteral("avant"), 1); // inactive: dropped
    // Activation at 2 lets levels 1 and 2 through and drops 3, which is why "niveau 3" is missing
    // from the expected file.
    TTraceSimple::Activer(QStringLiteral("Essai"), 2);
    trace->Tracer(QStringLiteral("niveau 3"), 3);
    trace->Tracer(QStringLiteral("niveau 2"), 2);
    trace->Indenter();
    trace->FormatterEtTracer(QStringLiteral("%d éléments"), {4}, 1);
    trace->Desindenter();
    trace->Desindenter(); // at 0: stays
    trace->Tracer(QStringLiteral("sans retrait"), 1);
    TTraceSimple::Tracer(QStringLiteral("Inconnue"), QStringLiteral("rien"), 1);
    // Deletion writes the closing control line and removes the name, so the lookup below finds
    // nothing.
    delete trace;
    EXPECT_EQ(
        QString::fromUtf8(LireTrace(chemin)),
        QStringLiteral("Trace activée (2).\r\nniveau 2\r\n  4 éléments\r\nsans retrait\r\nTrace désactivée.\r\n"));
    EXPECT_EQ(TTraceSimple::Trouver(QStringLiteral("Essai")), nullptr);
}

TEST(TraceSimple, AFailureLetGoOnPurposeIsTracedWithItsContext)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("ignorees.log"));
    auto* trace = new TTraceSimple(QStringLiteral("Ignorees"), chemin, false, 1, false);
    // The tracing call takes no exception argument: it picks up the one being handled, so it has
    // to be made inside the catch block. The generic parameter lets each case throw a different
    // type.
    auto laisser = [](const QString& ANomTrace, const QString& AContexte, auto ALever) {
        try {
            ALever();
        } catch (...) {
            TTraceSimple::TracerExceptionIgnoree(ANomTrace, AContexte);
        }
    };
    // The trace exists but is not active yet, so this failure leaves no line.
    laisser(QStringLiteral("Ignorees"), QStringLiteral("inactive"), [] { throw Exception(QStringLiteral("rien")); });
    trace->Activer(1);
    laisser(QStringLiteral("Ignorees"), QStringLiteral("Avis"), [] { throw EAbort(QStringLiteral("abandon")); });
    laisser(QStringLiteral("Ignorees"), QStringLiteral("Autre"), [] { throw std::runtime_error("hors bibliothèque"); });
    laisser(QStringLiteral("Inconnue"), QStringLiteral("sans trace"), [] { throw Exception(QStringLiteral("x")); });
    // Outside any handler there is nothing to tell but the context.
    TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Ignorees"), QStringLiteral("hors"));
    delete trace;
    // A library exception is told as context, class and message, as in "Avis : EAbort : abandon";
    // a standard one gives only its context and message.
    EXPECT_EQ(LireTrace(chemin).toStdString(), "Avis : EAbort : abandon\r\nAutre : hors bibliothèque\r\nhors\r\n");
}

} // namespace orv

namespace orv {

// Dated lines follow the patterns of each writer; emptying a traceur's file starts it again with
// its byte-order mark, and the line numbers go on.
TEST(Traceur, DatedLinesAndEmptying)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("trace.txt"));
    {
        TCustomTraceur traceur(chemin);
        traceur.SetAvecNumerosDeLigne(true);
        traceur.SetAvecDateEtHeure(true);
        const QString ligne = traceur.TracerChaine(QStringLiteral("daté"));
        // The number comes before the date here, and the year has two digits.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\[     1 \\] \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d \\| daté\r\n$"))
                .match(ligne)
                .hasMatch())
            << ligne.toStdString();
        traceur.Effacer();
        traceur.SetAvecDateEtHeure(false);
        traceur.TracerChaine(QStringLiteral("après"));
    }
    EXPECT_EQ(LireTrace(chemin), QByteArray("\xEF\xBB\xBF[     2 ] apr\xC3\xA8s\r\n"));

    const QString cheminSimple = dossier.filePath(QStringLiteral("simple.log"));
    auto* trace = new TTraceSimple(QStringLiteral("Datee"), cheminSimple, true, 1, false);
    trace->Activer(1);
    trace->TracerSi(QStringLiteral("non"), false);
    trace->TracerSi(QStringLiteral("oui"), true);
    delete trace;
    const QString texte = QString::fromUtf8(LireTrace(cheminSimple));
    // This writer uses a four-digit year and adds milliseconds. The pattern is anchored at both
    // ends, so it also proves that the line traced with a false condition was not written.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d:\\d{3} : oui\r\n$"))
                    .match(texte)
                    .hasMatch())
        << texte.toStdString();
}

} // namespace orv
