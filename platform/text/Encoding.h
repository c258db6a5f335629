#pragma once
// Text encodings: UTF-8, UTF-16 in both byte orders, the ANSI code page (Windows-1252, which
// files and records of the system use for 8-bit text) and 7-bit US-ASCII with best fit.
// The standard encodings are shared objects that nobody frees; an encoding created otherwise
// belongs to whoever made it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace orv {

class TEncoding
{
public:
    virtual ~TEncoding() = default;

    virtual QByteArray GetBytes(QStringView ATexte) const = 0;
    virtual QString GetString(QByteArrayView AOctets) const = 0;
    // The byte-order mark written in front of a whole text (empty for the 8-bit encodings).
    virtual QByteArray GetPreamble() const { return {}; }
    virtual int CodePage() const = 0;

    static const TEncoding* UTF8();
    static const TEncoding* Unicode(); // UTF-16 little-endian
    static const TEncoding* BigEndianUnicode();
    static const TEncoding* ANSI(); // Windows-1252
    static const TEncoding* ASCII();
    static const TEncoding* Default() { return ANSI(); }
    static bool IsStandardEncoding(const TEncoding* AEncodage);

    // With AEncodage nil: detects the byte-order mark of UTF-8, UTF-16 little- or big-endian at
    // the start of the buffer, sets AEncodage to that encoding (ADefaut without a mark) and
    // answers the mark's length (0 without). With AEncodage given: answers the length of its
    // mark when the buffer starts with it, else 0.
    static int GetBufferEncoding(QByteArrayView ABuffer, const TEncoding*& AEncodage, const TEncoding* ADefaut);
};

// Windows-1252: unmappable characters become "?"; the five bytes the code page leaves
// undefined read as the control characters of the same value (and are written back as such).
QByteArray VersWindows1252(QStringView ATexte);
QString DepuisWindows1252(QByteArrayView AOctets);

// Each character to the closest 7-bit ASCII character: accented letters to their base letter,
// compatibility forms to their plain form, ligatures and typographic signs to their usual
// ASCII stand-in, anything else to "?". One character (or surrogate pair) gives one character.
QString ConvertirAsciiBestFit(QStringView ATexte);

} // namespace orv
