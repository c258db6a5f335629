/*
 * Keeps the duration words in one set shared by the whole process, which the accessors hand out by
 * reference. Before InitialiserUniteTimes has run, and again after FinaliserUniteTimes, they
 * answer empty strings.
 */
#include "foundation/Times.h"

#include "platform/text/Format.h"

namespace orv {

namespace {

struct TMotsDuree
{
    QString SeparateurHeureMinute;
    QString SeparateurHeureLocal;
    QString SeparateurDecimalLocal;
    QString SymboleMinute;
    QString SymboleSeconde;
};

TMotsDuree GMots;

} // namespace

const QString& SeparateurHeureMinute()
{
    return GMots.SeparateurHeureMinute;
}

const QString& SeparateurHeureLocal()
{
    return GMots.SeparateurHeureLocal;
}

const QString& SeparateurDecimalLocal()
{
    return GMots.SeparateurDecimalLocal;
}

const QString& SymboleMinute()
{
    return GMots.SymboleMinute;
}

const QString& SymboleSeconde()
{
    return GMots.SymboleSeconde;
}

void InitialiserUniteTimes()
{
    // The two local separators are copied at this moment: a later change in FormatSettings is not
    // seen until the next initialisation.
    const TFormatSettings& reglages = FormatSettings();
    GMots.SeparateurHeureMinute = QStringLiteral(".");
    GMots.SeparateurHeureLocal = QString(reglages.TimeSeparator);
    GMots.SeparateurDecimalLocal = QString(reglages.DecimalSeparator);
    GMots.SymboleMinute = QStringLiteral("mn");
    GMots.SymboleSeconde = QStringLiteral("s");
}

void FinaliserUniteTimes()
{
    GMots = TMotsDuree();
}

} // namespace orv
