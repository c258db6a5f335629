/*
 * Numbers and Booleans become strings and go through the string overload of ad, which puts the
 * line's prefixes in front before the storage receives the text. Calls return the logger so that
 * they chain, and adln ends the line. The nil logger follows the same path over a storage of its
 * own.
 */
#pragma once
// A chainable logger: strings, numbers and Booleans written to a storage behind a stack of
// line prefixes.

#include "foundation/Storage.h"
#include "platform/text/Format.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace orv {

class TLogger : public TObject
{
    ORV_CLASSE(TLogger, TObject)
public:
    // Takes AStorage over.
    explicit TLogger(std::unique_ptr<TTextStorage> AStorage);
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    virtual void Clear();
    TLogger& ad(const QString& AStr);
    TLogger& ad(double AVal);
    TLogger& ad(uint16_t AVal) { return ad(QString::number(AVal)); }
    TLogger& ad(int32_t AVal) { return ad(QString::number(AVal)); }
    TLogger& ad(uint32_t AVal) { return ad(QString::number(AVal)); }
    TLogger& ad(bool AVal) { return ad(AVal ? QStringLiteral("true") : QStringLiteral("false")); }
    // Needs a zero-terminated string. Without this overload a char16_t pointer would select the
    // Boolean one, because pointer to bool is a standard conversion and beats a conversion to
    // QString.
    TLogger& ad(const char16_t* AStr) { return ad(QString::fromUtf16(AStr)); }
    TLogger& ad_();
    template <class T>
    TLogger& ad_(const T& AVal)
    {
        ad(AVal);
        return ad_();
    }
    TLogger& adln();
    template <class T>
    TLogger& adln(const T& AVal)
    {
        ad(AVal);
        return adln();
    }
    TLogger& adfln(const QString& AFormat, std::initializer_list<TVarRec> AArgs);
    TLogger& PushPrefixe(const QString& APrefixe);
    TLogger& PopPrefixe();

protected:
    // Text a subclass writes directly here gets no prefixes and leaves FPrefixWritten as it was.
    TTextStorage& Storage() { return *FStorage; }

private:
    void EcrirePrefixes();

    bool FPrefixWritten = false;
    std::unique_ptr<TTextStorage> FStorage;
    QStringList FPrefixes;
};

// The logger that writes nothing: one shared instance.
class TNilLogger : public TLogger
{
    ORV_CLASSE(TNilLogger, TLogger)
public:
    // Built at the first call. Prefixes pushed on it still pile up in its shared stack until
    // popped.
    static TNilLogger& Instance();

private:
    TNilLogger() : TLogger(std::make_unique<TNilStorage>()) {}
};

} // namespace orv
