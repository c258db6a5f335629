#pragma once
// Text formatting with the run-time library's patterns, as the resource strings use them:
//   Format(u"Service non recensé %s"_s, {nom})
//   Format(u"(0x%0:.8x) : %1:s"_s, {code, texte})
// A format item is "%" [index ":"] ["-"] [width] ["." precision] type, where index, width and
// precision may be "*" (taken from the next argument); "%%" gives "%". Types: d (decimal),
// u (unsigned decimal), x (upper-case hexadecimal), s (text), f (fixed), e (scientific),
// g (general), n (fixed with thousands separators). The settings are French and fixed, whatever
// the machine's locale: "," as decimal separator, "/" and ":" as date and time separators.

#include "platform/rtl/DateTime.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>

namespace orv {

// One argument of Format: a text, a character, an integer or a real. Booleans and pointers
// are refused at compile time, as no format type takes them.
class TVarRec
{
public:
    enum class TypeGenre : uint8_t { Entier32, Entier64, NonSigne64, Reel, Texte, Utf8 };

    TVarRec(const QString& ATexte) : FGenre(TypeGenre::Texte), FTexte(ATexte) {}
    TVarRec(QStringView ATexte) : FGenre(TypeGenre::Texte), FTexte(ATexte.toString()) {}
    TVarRec(const char16_t* ATexte) : FGenre(TypeGenre::Texte), FTexte(QString::fromUtf16(ATexte)) {}
    TVarRec(QChar ACaractere) : FGenre(TypeGenre::Texte), FTexte(ACaractere) {}
    TVarRec(char16_t ACaractere) : FGenre(TypeGenre::Texte), FTexte(QChar(ACaractere)) {}
    // UTF-8 text (the source files' literals).
    TVarRec(const char* ATexte) : FGenre(TypeGenre::Utf8), FUtf8(ATexte) {}
    TVarRec(char ACaractere) : FGenre(TypeGenre::Texte), FTexte(QChar::fromLatin1(ACaractere)) {}

    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>)
        TVarRec(T AValeur)
    {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
            FGenre = TypeGenre::Entier32;
            FEntier = AValeur;
        } else if constexpr (std::is_signed_v<T> || sizeof(T) <= 4) {
            FGenre = TypeGenre::Entier64;
            FEntier = int64_t(AValeur);
        } else {
            FGenre = TypeGenre::NonSigne64;
            FNonSigne = AValeur;
        }
    }
    template <class T>
    requires std::is_enum_v<T> TVarRec(T AValeur) : TVarRec(std::underlying_type_t<T>(AValeur)) {}
    TVarRec(double AValeur) : FGenre(TypeGenre::Reel), FReel(AValeur) {}
    TVarRec(float AValeur) : FGenre(TypeGenre::Reel), FReel(AValeur) {}
    TVarRec(long double AValeur) : FGenre(TypeGenre::Reel), FReel(double(AValeur)) {}
    TVarRec(bool) = delete;
    TVarRec(const void*) = delete;

    TypeGenre Genre() const { return FGenre; }
    bool EstEntier() const { return FGenre <= TypeGenre::NonSigne64; }
    bool EstTexte() const { return FGenre == TypeGenre::Texte || FGenre == TypeGenre::Utf8; }
    int64_t Entier() const { return FGenre == TypeGenre::NonSigne64 ? int64_t(FNonSigne) : FEntier; }
    uint64_t NonSigne() const { return FGenre == TypeGenre::NonSigne64 ? FNonSigne : uint64_t(FEntier); }
    double Reel() const { return FReel; }
    QString Texte() const;

private:
    TypeGenre FGenre;
    union
    {
        int64_t FEntier = 0;
        uint64_t FNonSigne;
        double FReel;
        const char* FUtf8;
    };
    QString FTexte;
};

// Raises EConvertError when the pattern is malformed, an argument is missing, or an argument
// does not suit its type.
QString Format(const QString& AFormat, std::span<const TVarRec> AArguments);
inline QString Format(const QString& AFormat, std::initializer_list<TVarRec> AArguments)
{
    return Format(AFormat, std::span<const TVarRec>(AArguments.begin(), AArguments.size()));
}

// A date and time with the run-time library's date patterns: d dd ddd dddd ddddd dddddd,
// m mm mmm mmmm (minutes right after an hour field), yy yyyy, h hh, n nn, s ss, z zzz, c, t tt,
// "/" and ":" as the separators, and literal text between double or single quotes. Letters
// may be of either case; any other character is copied. An empty pattern gives "c".
QString FormatDateTime(const QString& AFormat, TDateTime AValeur);

// The real with up to 15 significant digits, as the general format gives it.
QString FloatToStr(double AValeur);

// The fixed French settings.
struct TFormatSettings
{
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString ShortMonthNames[12];
    QString LongMonthNames[12];
    QString ShortDayNames[7]; // from Sunday
    QString LongDayNames[7];
};
const TFormatSettings& FormatSettings();

} // namespace orv
