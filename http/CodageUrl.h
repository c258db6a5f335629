#pragma once
// Escaping and unescaping of URLs, and the extraction of a parameter from a query text.
// Our own codec in place of the shell's: bytes of the UTF-8 text outside the printable ASCII,
// blanks and the characters " < > \ ^ ` { | } are escaped as "%XX"; the path part only, unless
// the whole text is one segment.

#include <QString>

#include <cstdint>

namespace orv {

// Options of the codec, numbered as the shell numbered them.
inline constexpr uint32_t URL_ESCAPE_SEGMENT_ONLY = 0x2000; // "/", "?" and "#" escaped too
inline constexpr uint32_t URL_ESCAPE_PERCENT = 0x1000;      // "%" escaped too

QString EncoderUrlAvecOptions(const QString& ATexte, uint32_t AOptions);
// "%XX" becomes its byte, then the bytes are read as UTF-8. A "%" that starts no valid escape
// stays as it is, and so does "%00": a NUL never comes out of a URL.
QString DecoderUrlAvecOptions(const QString& ATexte, uint32_t AOptions);

// "%" escaped too.
QString EncoderUrl(const QString& ATexte);
// "+" stays "+".
QString DecoderUrl(const QString& ATexte);
// "+" becomes a blank, then DecoderUrl.
QString DecoderParametreUrl(const QString& ATexte);

// Looks for "?" + name + "=", then "&" + name + "=" (case-sensitive) in the query text; the
// value runs to the next "&". The parameter is removed from AParametres; its value is decoded
// with DecoderParametreUrl when ADecoder is True. Nothing found: an empty value, AParametres
// unchanged.
void ExtraireParametreUrl(const QString& ANomParametre, QString& AParametres, bool ADecoder, QString& AValeur);

} // namespace orv
