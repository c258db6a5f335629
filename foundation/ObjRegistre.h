#pragma once
// String values of the machine's and the user's settings hives, read and written without ever
// raising: a failure sets the error flag and an English message.

#include "platform/rtl/Object.h"

#include <QString>

namespace orv::ObjRegistre {

class TRegistre : public TObject
{
public:
    // The most a read takes, in bytes of UTF-16 text with its terminator.
    static constexpr int TailleMaximaleLecture = 16383;

    void EcrireClef(const QString& APath, const QString& AKey, const QString& AValue);
    void EcrireUserClef(const QString& APath, const QString& AKey, const QString& AValue);
    // The empty string on failure.
    QString LireClef(const QString& APath, const QString& AKey);
    QString LireUserClef(const QString& APath, const QString& AKey);

    bool WasError() const { return fWasError; }
    const QString& ErrorMessage() const { return fErrorMessage; }

private:
    bool fWasError = false;
    QString fErrorMessage;
};

} // namespace orv::ObjRegistre
