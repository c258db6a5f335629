/*
 * Compresses answer bodies in memory with zlib and decides from the format name and the user agent
 * whether a client gets them compressed. Both compression methods replace the caller's bytes
 * through one shared helper and differ only in the zlib settings they pass. When zlib fails they
 * raise an exception and leave the caller's bytes as they were.
 */
#include "http/CompresseurHttp.h"

#include "http/FormatCompressionHttp.h"
#include "platform/rtl/Exceptions.h"

#include <zlib.h>

namespace orv {

namespace {

// One call with the finish flag into a buffer of the bound size: the whole body at once.
void DeflaterEnUnePasse(QByteArray& AOctets, int ANiveau, int ABitsFenetre, int ANiveauMemoire)
{
    // Zeroed so that zlib uses its own allocation functions.
    z_stream flux{};
    if (deflateInit2(&flux, ANiveau, Z_DEFLATED, ABitsFenetre, ANiveauMemoire, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Exception(CompresseurHttp_RS_ErreurZLib());
    // deflateBound needs the initialised stream, as its answer depends on the settings. With that
    // much room a single call with Z_FINISH can end the stream, so a result other than
    // Z_STREAM_END is an error.
    QByteArray sortie(qsizetype(deflateBound(&flux, uLong(AOctets.size()))), Qt::Uninitialized);
    flux.next_in = reinterpret_cast<Bytef*>(AOctets.data());
    flux.avail_in = uInt(AOctets.size());
    flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
    flux.avail_out = uInt(sortie.size());
    const int resultat = deflate(&flux, Z_FINISH);
    const uLong total = flux.total_out;
    // Called before the result is tested, so that zlib's memory is released on failure too; the
    // total was read beforehand.
    deflateEnd(&flux);
    if (resultat != Z_STREAM_END)
        throw Exception(CompresseurHttp_RS_ErreurZLib());
    sortie.truncate(qsizetype(total));
    AOctets = sortie;
}

} // namespace

bool TCompresseurHttp::AccepteFormat(const QString&, const QString&)
{
    return false;
}

bool TCompresseurHttp::AccepteJoker(const TListeFormatsCompressionHttp& AFormats, const QString& AUserAgent)
{
    for (int i = 0; i < AFormats.Count(); ++i)
        if (AFormats[i].Nom() != QLatin1String("*") && AccepteFormat(AFormats[i].Nom(), AUserAgent))
            return false;
    return true;
}

bool TZCompresseurHttp::AccepteFormat(const QString& AFormat, const QString& AUserAgent)
{
    if (AFormat.compare(QLatin1String("deflate"), Qt::CaseInsensitive) != 0 && AFormat != QLatin1String("*"))
        return false;
    const QString agent = AUserAgent.toLower();
    if (agent.contains(QLatin1String("msie")) && agent.contains(QLatin1String("msie 6.0")))
        return false;
    if (agent.contains(QLatin1String("safari")) && agent.contains(QLatin1String("version/4")))
        return false;
    return true;
}

void TZCompresseurHttp::CompresserTexte(QByteArray& ATexte)
{
    // The sign of the window bits picks the format: positive writes the zlib header and trailer,
    // negative, as in CompresserOctets, writes bare deflate data.
    DeflaterEnUnePasse(ATexte, Z_DEFAULT_COMPRESSION, MAX_WBITS, 8);
}

void TZCompresseurHttp::CompresserOctets(QByteArray& AOctets)
{
    DeflaterEnUnePasse(AOctets, 1, -MAX_WBITS, 9);
}

} // namespace orv
