/*
 * Provides the UTF-8 encoding through Qt's conversions, as one shared object.
 */
#include "platform/stream/Encoding.h"

namespace {
class TEncodingUTF8 final : public TEncoding
{
public:
    QByteArray GetBytes(const QString& ATexte) const override { return ATexte.toUtf8(); }
    QString GetString(const char* AOctets, int64_t ANombre) const override
    {
        return QString::fromUtf8(AOctets, qsizetype(ANombre));
    }
};
}

TEncoding* TEncoding::UTF8()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static TEncodingUTF8 encodage;
    return &encodage;
}
