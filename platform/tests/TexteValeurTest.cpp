/*
 * Checks the text shown for a value that is known only by its address and its type descriptor. The
 * Texte helper supplies both from a typed value, and a table then compares the results. Scalars,
 * dates, strings and sets show their content, while records and arrays show only a word for their
 * kind. Numbers and dates follow French habits, as in 1,5 and 05/03/2024.
 */
#include "platform/rtti/TexteValeur.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ShortString.h"
#include "platform/rtti/Ensemble.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

enum class TypeCouleurTexte : uint8_t { CT_Rouge, CT_Vert, CT_Bleu };
BOOST_DESCRIBE_ENUM(TypeCouleurTexte, CT_Rouge, CT_Vert, CT_Bleu)

struct TypePointTexte
{
    int32_t X = 0;
};
BOOST_DESCRIBE_STRUCT(TypePointTexte, (), (X))

template <class T>
QString Texte(const T& AValeur)
{
    // The descriptor must match the type of the value, since it alone tells how the bytes at that
    // address are to be read.
    return TexteValeurTypee(&AValeur, TypeInfo<T>());
}

} // namespace

TEST(TexteValeur, EachKindHasItsText)
{
    // Valid although unnamed: the fixed underlying type uint8_t can hold 7.
    const auto enumHorsBornes = TypeCouleurTexte(7);
    const TSet<uint8_t, 1, 52> semaines{1, 9, 52};
    // The texts are computed while the table is built, so temporaries need only last through their
    // own call. The last two rows separate two causes of "(empty)": a null object reference, and a
    // missing descriptor for a perfectly good value.
    const struct
    {
        QString Obtenu, Attendu;
    } cas[] = {
        {Texte(int8_t(-5)), u"-5"_s},
        {Texte(uint16_t(65535)), u"65535"_s},
        {Texte(int32_t(-2147483647 - 1)), u"-2147483648"_s},
        {Texte(uint32_t(4000000000u)), u"4000000000"_s},
        {Texte(std::numeric_limits<int64_t>::min()), u"-9223372036854775808"_s},
        {Texte(std::numeric_limits<uint64_t>::max()), u"18446744073709551615"_s},
        {Texte(true), u"True"_s},
        {Texte(TypeCouleurTexte::CT_Vert), u"CT_Vert"_s},
        // An ordinal the enumeration does not name shows its number.
        {Texte(enumHorsBornes), u"7"_s},
        {Texte(char('\xE9')), u"é"_s},
        {Texte(char16_t(u'Z')), u"Z"_s},
        {Texte(1.5), u"1,5"_s},
        {Texte(float(0.25f)), u"0,25"_s},
        {Texte(Extended(-2.0L)), u"-2"_s},
        {Texte(EncodeDateTime(2024, 3, 5, 9, 5, 7, 0)), u"05/03/2024 09:05:07"_s},
        {Texte(TDate(double(EncodeDate(2024, 3, 5)))), u"05/03/2024"_s},
        {Texte(TTime(double(EncodeTime(9, 5, 7, 0)))), u"09:05:07"_s},
        {Texte(u"Zoé"_s), u"Zoé"_s},
        {Texte(ShortString::DepuisTexte(u"Noël")), u"Noël"_s},
        {Texte(TSet<TypeCouleurTexte>{TypeCouleurTexte::CT_Rouge, TypeCouleurTexte::CT_Bleu}), u"[CT_Rouge,CT_Bleu]"_s},
        {Texte(TSet<TypeCouleurTexte>{}), u"[]"_s},
        {Texte(semaines), u"[1,9,52]"_s},
        {Texte(TypePointTexte{}), u"(record)"_s},
        {Texte(std::array<int32_t, 2>{}), u"(array)"_s},
        {Texte(std::vector<uint8_t>{1, 2}), u"(dynamic array)"_s},
        {Texte(static_cast<TObject*>(nullptr)), u"(empty)"_s},
        {TexteValeurTypee(&semaines, nullptr), u"(empty)"_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(c.Obtenu, c.Attendu);
    }
}

TEST(TexteValeur, ObjectsAndClassesShowTheirNameAndAddress)
{
    // Owns the object until the end of the test, so the raw pointer below stays valid.
    TObjetPossede<TObject> objet(Creer<TObject>());
    const TObject* pointeur = objet.get();
    // The address is padded to 16 upper-case hexadecimal digits: 0x7F12 would show as
    // 0000000000007F12.
    const QString adresse = QString::number(quintptr(pointeur), 16).toUpper().rightJustified(16, u'0');
    EXPECT_EQ(Texte(pointeur), u"(TObject @ "_s + adresse + u')');
    // Only the start is compared, leaving the address itself unchecked.
    EXPECT_TRUE(Texte(TObject::Classe()).startsWith(u"(class 'TObject' @ "_s));
}

} // namespace orv
