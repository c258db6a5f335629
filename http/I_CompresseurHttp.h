#pragma once
// A coder of answer bodies that the compressor manager may choose for a client.

#include "platform/com/Interface.h"

#include <QByteArray>
#include <QString>

namespace orv {

class TListeFormatsCompressionHttp;

struct ICompresseurHttp : IInterface
{
    static constexpr TGUID IID = "{3BD1B72C-F643-40F9-85DA-F6040A368DD4}"_guid;

    virtual bool AccepteFormat(const QString& AFormat, const QString& AUserAgent) = 0;
    // For "*": True when no coding the client named explicitly is one this coder produces.
    virtual bool AccepteJoker(const TListeFormatsCompressionHttp& AFormats, const QString& AUserAgent) = 0;
    virtual void CompresserTexte(QByteArray& ATexte) = 0;
    virtual void CompresserOctets(QByteArray& AOctets) = 0;

protected:
    ~ICompresseurHttp() = default;
};

} // namespace orv
