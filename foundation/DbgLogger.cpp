/*
 * Writes indented debug text in which a block lives as long as the object that push returns. push
 * writes the opening line, deepens the indent and stacks the block's name; the last release of the
 * object calls Fermer, which undoes both and writes the closing line in the styles that have one.
 * The keyed overloads test the tag first, then go on to the plain ones or to a logger that writes
 * nothing. Switching the second sink leaves the logger's own storage, which Dump saves, in place.
 */
#include "foundation/DbgLogger.h"

#include "platform/stream/FileStream.h"

#include <cstdio>

namespace orv {

namespace {

std::unique_ptr<TDebugLogger> GDebugLogger;

} // namespace

// Closes its block when its last reference goes.
class TIndentObject : public TObjetInterfacable, public IIndentInterface
{
    ORV_CLASSE(TIndentObject, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IIndentInterface)
public:
    explicit TIndentObject(TDbgIndenter* AIndenter) : TObjetInterfacable(true), FIndenter(AIndenter) {}
    // FIndenter is a plain pointer, so the logger must outlive every reference to the block.
    ~TIndentObject() override { FIndenter->Fermer(); }

private:
    TDbgIndenter* FIndenter;
};

TBaseDbgLogger::TBaseDbgLogger() : TLogger(std::make_unique<TDbgStorage>())
{
    FDbgStorage = static_cast<TDbgStorage*>(&Storage());
}

void TBaseDbgLogger::Dump(const QString& aFileName)
{
    try {
        const QByteArray octets = FDbgStorage->MemStream().Octets();
        RemplacerFichierSurement(aFileName, [&](TStream& AFlux) { AFlux.WriteBuffer(octets); });
    } catch (const std::exception&) {
        std::fputs("Debug Logger : save to file failed\n", stderr);
    }
}

void TBaseDbgLogger::Silent()
{
    FDbgStorage->SetSecondStorage(std::make_unique<TNilStorage>());
}
void TBaseDbgLogger::ToDebugString()
{
    FDbgStorage->SetSecondStorage(std::make_unique<TDebugStorage>());
}
void TBaseDbgLogger::ToDialog()
{
    FDbgStorage->SetSecondStorage(std::make_unique<TDialogStorage>());
}
void TBaseDbgLogger::ToMemo(QPlainTextEdit* aMemo)
{
    FDbgStorage->SetSecondStorage(std::make_unique<TMemoStorage>(aMemo));
}

// The caller must hold the answer, since dropping it closes the block at once. In arrow style,
// push("A") then push("B") write "--> A" and "  --> B"; releasing B and then A writes "  <-- B"
// and "<-- A".
Ref<IIndentInterface> TDbgIndenter::push(const QString& aStr)
{
    switch (FIndentStyle) {
    case TypeIndentStyle::indArrow: ad(FIndentStr + QStringLiteral("--> ") + aStr); break;
    case TypeIndentStyle::indXML:
        ad(FIndentStr + QStringLiteral("<node name=\"") + aStr + QStringLiteral("\">"));
        break;
    case TypeIndentStyle::indYAML: ad(FIndentStr + aStr); break;
    }
    adln();
    FIndentStr += QStringLiteral("  ");
    FBlockNames.append(aStr);
    return Ref<IIndentInterface>(CreerRef<TIndentObject>(this));
}

void TDbgIndenter::Fermer()
{
    if (FBlockNames.isEmpty())
        return;
    FIndentStr.chop(2);
    // The name comes from the top of the stack and not from the object being destroyed, so blocks
    // must be released innermost first.
    const QString nom = FBlockNames.takeLast();
    switch (FIndentStyle) {
    case TypeIndentStyle::indArrow: ad(FIndentStr + QStringLiteral("<-- ") + nom).adln(); break;
    case TypeIndentStyle::indXML:
        ad(FIndentStr + QStringLiteral("</node> <!-- ") + nom + QStringLiteral(" -->")).adln();
        break;
    case TypeIndentStyle::indYAML: break;
    }
}

TLogger& TDbgIndenter::log(const QString& aStr)
{
    switch (FIndentStyle) {
    case TypeIndentStyle::indArrow: return ad(FIndentStr + QStringLiteral("*** ") + aStr);
    case TypeIndentStyle::indXML:
        ad(FIndentStr + QStringLiteral("<log val=\"") + aStr);
        // Handed over as the line end instead of being written now, so that text the caller
        // appends to this line still falls inside the val attribute.
        FDbgStorage->SetLineEnd(QStringLiteral("\"/>"));
        return *this;
    case TypeIndentStyle::indYAML: return ad(FIndentStr + QStringLiteral("log : ") + aStr);
    }
    return *this;
}

TLogger& TDbgIndenter::log_(const QString& aStr)
{
    return log(aStr).ad_();
}
TLogger& TDbgIndenter::logln(const QString& aStr)
{
    return log(aStr).adln();
}

Ref<IIndentInterface> TDbgTagLogger::push(const void* AKey, const QString& aStr)
{
    // The tag counts only at the opening: a block opened while tagged still closes normally after
    // Untag.
    return isTagged(AKey) ? push(aStr) : Ref<IIndentInterface>();
}

TLogger& TDbgTagLogger::log(const void* AKey, const QString& aStr)
{
    return isTagged(AKey) ? log(aStr) : TNilLogger::Instance();
}

TLogger& TDbgTagLogger::log_(const void* AKey, const QString& aStr)
{
    return isTagged(AKey) ? log_(aStr) : TNilLogger::Instance();
}

TLogger& TDbgTagLogger::logln(const void* AKey, const QString& aStr)
{
    return isTagged(AKey) ? logln(aStr) : TNilLogger::Instance();
}

TDebugLogger* DebugLogger()
{
    return GDebugLogger.get();
}

void InitialiserUniteDbgLogger()
{
    GDebugLogger = std::make_unique<TDebugLogger>();
    GDebugLogger->IndentYAML();
}

void FinaliserUniteDbgLogger()
{
    GDebugLogger.reset();
}

} // namespace orv
