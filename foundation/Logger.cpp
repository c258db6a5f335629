/*
 * Sends text to the owned storage and writes the prefix stack once per line, before the line's
 * first text. FPrefixWritten records that the current line has it; adln and Clear reset the flag
 * but keep the stack, so the next write repeats it.
 */
#include "foundation/Logger.h"

namespace orv {

TLogger::TLogger(std::unique_ptr<TTextStorage> AStorage) : FStorage(std::move(AStorage)) {}

void TLogger::EcrirePrefixes()
{
    if (FPrefixWritten)
        return;
    for (const QString& prefixe : FPrefixes)
        FStorage->ad(prefixe);
    FPrefixWritten = true;
}

void TLogger::Clear()
{
    FStorage->clear();
    FPrefixWritten = false;
}

TLogger& TLogger::ad(const QString& AStr)
{
    EcrirePrefixes();
    FStorage->ad(AStr);
    return *this;
}

TLogger& TLogger::ad(double AVal)
{
    return ad(FloatToStr(AVal));
}

TLogger& TLogger::ad_()
{
    EcrirePrefixes();
    FStorage->ad_();
    return *this;
}

TLogger& TLogger::adln()
{
    EcrirePrefixes();
    FStorage->adln();
    FPrefixWritten = false;
    return *this;
}

TLogger& TLogger::adfln(const QString& AFormat, std::initializer_list<TVarRec> AArgs)
{
    ad(Format(AFormat, AArgs));
    return adln();
}

TLogger& TLogger::PushPrefixe(const QString& APrefixe)
{
    FPrefixes.append(APrefixe);
    // A line that already shows the stack gets the new prefix too, so that every line of the
    // block carries the same prefixes.
    if (FPrefixWritten)
        FStorage->ad(APrefixe);
    // Does nothing after the branch above; on a fresh line it writes the whole stack, new prefix
    // included.
    EcrirePrefixes();
    return *this;
}

TLogger& TLogger::PopPrefixe()
{
    if (!FPrefixes.isEmpty())
        FPrefixes.removeLast();
    // On a fresh line this writes what remains of the stack; a line already begun keeps the popped
    // prefix.
    EcrirePrefixes();
    return *this;
}

TNilLogger& TNilLogger::Instance()
{
    static TNilLogger instance;
    return instance;
}

} // namespace orv
