#pragma once
// Typed values to and from the text forms of web parameters and XML attributes. Readings never
// raise (an unreadable text gives the neutral value) unless said otherwise; the forms do not
// follow the user's locale.

#include "foundation/Domaine.h"
#include "foundation/EnsembleCardinal.h"
#include "platform/rtl/Couleur.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtti/Ensemble.h"
#include "platform/rtti/TypeInfo.h"

#include <QString>
#include <cstdint>

namespace orv {

// The numbers 1 to 80 in 11 bytes.
using TypeEnsemble80 = TSet<uint8_t, 1, 80>;

enum TypeArrondi : uint8_t {
    PasDArrondi,
    DemiPointSuperieur,
    PointSuperieur,
    DixiemePointSuperieur,
    DemiPointLePlusProche,
    PointLePlusProche,
    DixiemePointLePlusProche
};

class THttpChaine : public TObject
{
public:
    // Zeros are added in front (before a minus sign too: callers give non-negative numbers).
    static QString IntegerToString(int32_t AValeur, int ATaille);
    static QString CardinalToString(uint32_t AValeur, int ATaille);
    // Read as a 64-bit integer, low 32 bits kept; 0 for a text that is not one.
    static int32_t StringToInteger(const QString& AValeur);
    // 0 for a negative number as well.
    static uint32_t StringToCardinal(const QString& AValeur);
    // Cut ATexteADecoder at the first separator (the whole text when there is none, leaving
    // it empty) and read the part cut off; False for a part that is not a 32-bit integer.
    static bool DecoderInteger(QString& ATexteADecoder, const QString& ASeparateur, int32_t& AInteger);
    // False for a negative number, the variable left as it was.
    static bool DecoderCardinal(QString& ATexteADecoder, const QString& ASeparateur, uint32_t& ACardinal);
    static bool DecoderString(QString& ATexteADecoder, const QString& ASeparateur, QString& AString);

    static QString BooleanToString(bool AValeur);
    // True for "1" and "true" in any case.
    static bool StringToBoolean(const QString& AValeur);

    // 52 characters, "1" for each week of the domain.
    static QString TypeDomaineToString(const TypeDomaine& ADomaine);
    static TypeDomaine StringToTypeDomaine(const QString& AValeur);
    static QString TypeDomaineToStringCourte(const TypeDomaine& ADomaine);
    // The empty domain when the text does not read.
    static TypeDomaine StringCourteToTypeDomaine(const QString& AValeur);

    // "[1,3..5]".
    static QString TypeEnsembleToString(const TypeEnsemble80& AEnsemble);
    // Read by StringToEnsembleCardinal, members outside 1..80 dropped; when that fails, as a
    // bit string whose i-th character (from 1) stands for member i.
    static void StringToTypeEnsemble(const QString& AChaine, TypeEnsemble80& AEnsemble);
    static QString EnsembleCardinalToString(const TypeEnsembleCardinal& AEnsemble);
    // "[a,b..c]", or a bit string whose i-th character (from 0) stands for member i. False for
    // an item that does not read; the members read before it stay.
    static bool StringToEnsembleCardinal(const QString& AChaine, TypeEnsembleCardinal& AEnsemble);

    // "#RRGGBB"; a system colour (negative) is written as F0F0F0.
    static QString TColorToString(TColor ACouleur);
    // Raises EConvertError for a text that is not six hexadecimal digits after the "#".
    static TColor StringToTColor(const QString& ACouleur);

    // "dd/mm/yyyy", with AAvecHeure " hh:nn:ss" unless the time is midnight.
    static QString TDateTimeToString(TDateTime ADate, bool AAvecHeure);
    // Day, month and year separated by "/" or "."; with AAvecHeure the time after a blank,
    // "h:n:s" with missing parts 0. 0 for an empty or unreadable text or an impossible date.
    static TDateTime StringToTDateTime(const QString& ADate, bool AAvecHeure);

    // The decimal separator is ",".
    static QString DoubleToString(double AValeur);
    static double StringToDouble(const QString& AValeur);
    // Two decimals, nothing before the separator below 1: ",50".
    static QString TypeDoubleNoteToString(double AValeur);

    static QString TypeArrondiToString(TypeArrondi AValeur);
    // 0 when the text is not an integer.
    static TypeArrondi StringToTypeArrondi(const QString& AValeur);

    // Every "." and "," becomes the decimal separator of the settings.
    static QString FormaterNombre(const QString& AChaine);
    // The set's bytes as an unsigned little-endian number in decimal; empty for a type that is
    // not a set or a set of more than 4 bytes.
    static QString SetOfToString(const void* AValeur, const TTypeInfo* APtrTypeInfo);
    // Without the control characters XML 1.0 forbids (all below 32 but tab, line feed and
    // carriage return) and without DEL.
    static QString SupprimerCaracteresInterditsXml(const QString& AValue);
};

} // namespace orv
