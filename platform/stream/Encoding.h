#pragma once
// Text encodings as the formatters use them: a text to bytes and back, with no byte-order
// mark. The standard encodings are shared objects, never freed by their users.

#include <QByteArray>
#include <QString>
#include <cstdint>

class TEncoding
{
public:
    virtual ~TEncoding() = default;

    virtual QByteArray GetBytes(const QString& ATexte) const = 0;
    // Bytes that are not valid in the encoding become U+FFFD.
    virtual QString GetString(const char* AOctets, int64_t ANombre) const = 0;
    QString GetString(const QByteArray& AOctets) const { return GetString(AOctets.constData(), AOctets.size()); }

    static TEncoding* UTF8();
};
