#pragma once
// The coders of answer bodies: the base that accepts nothing, and the one the program registers,
// raw deflate through zlib, declined to two browsers whose inflate was broken.

#include "foundation/ObjetInterfacable.h"
#include "http/I_CompresseurHttp.h"
#include "platform/rtl/ResourceString.h"

namespace orv {

ORV_RESOURCESTRING(CompresseurHttp_RS_ErreurZLib, u"Erreur de compression.")

class TCompresseurHttp : public TObjetInterfacable
{
    ORV_CLASSE(TCompresseurHttp, TObjetInterfacable)
public:
    virtual bool AccepteFormat(const QString& AFormat, const QString& AUserAgent);
    virtual bool AccepteJoker(const TListeFormatsCompressionHttp& AFormats, const QString& AUserAgent);
};

class TZCompresseurHttp : public TCompresseurHttp, public ICompresseurHttp
{
    ORV_CLASSE(TZCompresseurHttp, TCompresseurHttp)
    ORV_INTERFACES(TCompresseurHttp, ICompresseurHttp)
public:
    // "deflate" or "*", unless the user agent is one of the two declined browsers.
    bool AccepteFormat(const QString& AFormat, const QString& AUserAgent) override;
    bool AccepteJoker(const TListeFormatsCompressionHttp& AFormats, const QString& AUserAgent) override
    {
        return TCompresseurHttp::AccepteJoker(AFormats, AUserAgent);
    }
    // zlib stream format, default level; the server does not use it.
    void CompresserTexte(QByteArray& ATexte) override;
    // Raw deflate (no zlib header or trailer), level 1, in one pass. Raises
    // Exception(CompresseurHttp_RS_ErreurZLib) when zlib fails.
    void CompresserOctets(QByteArray& AOctets) override;
};

} // namespace orv
