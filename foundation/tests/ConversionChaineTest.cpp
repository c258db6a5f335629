#include "foundation/ConversionChaine.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;
using TC = TMethodesConversionChaine;

TEST(ConversionChaine, BooleansCardinalsAlignmentsBitFields)
{
    EXPECT_EQ(TC::BooleanToString(true), u"vrai"_s);
    EXPECT_EQ(TC::StrBoolean(false), u"faux"_s);
    for (const QString& vrai : {u"1"_s, u"true"_s, u"TRUE"_s, u"Vrai"_s}) {
        EXPECT_TRUE(TC::StringToBoolean(vrai)) << vrai.toStdString();
    }
    for (const QString& faux : {u"0"_s, u"oui"_s, QString(), u" true"_s}) {
        EXPECT_FALSE(TC::StringToBoolean(faux)) << faux.toStdString();
    }

    EXPECT_EQ(TC::CardinalToString(42, 5), u"00042"_s);
    EXPECT_EQ(TC::StrCardinal(123456, 3), u"123456"_s);
    const struct
    {
        QString Texte;
        uint32_t Valeur;
    } cardinaux[] = {{u"17"_s, 17}, {u"4294967295"_s, 4294967295u}, {u"4294967296"_s, 0}, {u"-3"_s, 0}, {u"12a"_s, 0},
                     {QString(), 0}};
    for (const auto& c : cardinaux) {
        EXPECT_EQ(TC::StringToCardinal(c.Texte), c.Valeur) << c.Texte.toStdString();
    }

    EXPECT_EQ(TC::StringToTAlignment(u"taCenter"_s), TAlignment::taCenter);
    EXPECT_EQ(TC::StringToTAlignment(u"tacenter"_s), TAlignment::taLeftJustify);
    EXPECT_EQ(TC::TAlignmentToString(TAlignment::taRightJustify), u"taRightJustify"_s);
    EXPECT_EQ(TC::TypeChampsDeBitsToString({1, 0, 7, 0}), u"1010"_s);
    EXPECT_TRUE(TC::TypeChampsDeBitsToString({}).isEmpty());
}

TEST(ConversionChaine, FontStyles)
{
    using enum TFontStyle;
    EXPECT_EQ(TC::TFontStylesToString({fsStrikeOut, fsBold}), u"fsBoldfsStrikeOut"_s);
    EXPECT_TRUE(TC::TFontStylesToString({}).isEmpty());
    EXPECT_EQ(TC::StringToTFontStyles(u"fsBoldfsStrikeOut"_s), (TFontStyles{fsBold, fsStrikeOut}));
    // Each name found anywhere counts; case matters.
    EXPECT_EQ(TC::StringToTFontStyles(u"[fsUnderline; fsItalic, fsbold]"_s), (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_TRUE(TC::StringToTFontStyles(u"gras"_s).Vide());
}

TEST(ConversionChaine, DatesBothWays)
{
    EXPECT_EQ(TC::TDateTimeToString(EncodeDate(2024, 3, 5), true), u"05/03/2024"_s);
    EXPECT_EQ(TC::TDateTimeToString(EncodeDateTime(2024, 3, 5, 9, 5, 0, 0), true), u"05/03/2024 09:05:00"_s);
    EXPECT_EQ(TC::TDateTimeToString(EncodeDateTime(2024, 3, 5, 9, 5, 0, 0), false), u"05/03/2024"_s);

    const struct
    {
        QString Texte;
        bool AvecHeure;
        TDateTime Attendu;
    } cas[] = {
        {u"5.3.2024 9:5"_s, true, EncodeDateTime(2024, 3, 5, 9, 5, 0, 0)},
        {u"05/03/2024 14:07:09"_s, true, EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)},
        {u"05/03/2024 14:07:09"_s, false, EncodeDate(2024, 3, 5)},
        {u"29/02/2024"_s, true, EncodeDate(2024, 2, 29)},
        {u"1/1/2000 10:00:00 suite"_s, true, EncodeDateTime(2000, 1, 1, 10, 0, 0, 0)},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TC::StringToTDateTime(c.Texte, c.AvecHeure), c.Attendu) << c.Texte.toStdString();
    }
    for (const QString& incorrect : {u"29/02/2023"_s, u"5/3"_s, u"a/b/c"_s, QString(), u"5/3/2024 25:00"_s}) {
        EXPECT_THROW(TC::StringToTDateTime(incorrect, true), EConvertError) << incorrect.toStdString();
    }
    // A round trip through the text form.
    const TDateTime t = EncodeDateTime(1999, 12, 31, 23, 59, 58, 0);
    EXPECT_EQ(TC::StringToTDateTime(TC::TDateTimeToString(t, true), true), t);
}

TEST(ConversionChaine, Colours)
{
    EXPECT_EQ(TC::TColorToString(CouleurRVB(0x12, 0x34, 0x56)), u"#123456"_s);
    EXPECT_EQ(TC::StringToTColor(u"#123456"_s), CouleurRVB(0x12, 0x34, 0x56));
    EXPECT_EQ(TC::StringToTColor(u"abcdef"_s), CouleurRVB(0xAB, 0xCD, 0xEF));
    for (const QString& incorrect : {u"#12345"_s, u"#12345G"_s, QString(), u"#1234567"_s}) {
        EXPECT_THROW(TC::StringToTColor(incorrect), EConvertError) << incorrect.toStdString();
    }
}

TEST(ConversionChaine, FieldByFieldDecoding)
{
    QString texte = u"12;34"_s;
    EXPECT_EQ(TC::DecodeTexte(texte, u";"_s), u"12"_s);
    EXPECT_EQ(texte, u"34"_s);
    EXPECT_EQ(TC::DecodeTexte(texte, u";"_s), u"34"_s);
    EXPECT_TRUE(texte.isEmpty());
    texte = u"a;b"_s;
    EXPECT_EQ(TC::DecodeTexte(texte, QString()), u"a;b"_s);
    EXPECT_EQ(texte, u"a;b"_s);
    texte = u"a"_s + QChar(0) + u";b"_s;
    EXPECT_EQ(TC::DecodeTexte(texte, u";"_s), u"a"_s);
    EXPECT_TRUE(texte.isEmpty());

    texte = u"-5||7|x|-1|TRUE|non|texte"_s;
    const QString sep = u"|"_s;
    int32_t entier = 99;
    uint32_t cardinal = 99;
    bool booleen = false;
    QString chaine;
    EXPECT_TRUE(TC::DecodeInteger(texte, sep, entier));
    EXPECT_EQ(entier, -5);
    EXPECT_FALSE(TC::DecodeInteger(texte, sep, entier)); // empty field, consumed
    EXPECT_EQ(entier, -5);
    EXPECT_TRUE(TC::DecodeCardinal(texte, sep, cardinal));
    EXPECT_EQ(cardinal, 7u);
    EXPECT_FALSE(TC::DecodeCardinal(texte, sep, cardinal));
    EXPECT_FALSE(TC::DecodeCardinal(texte, sep, cardinal)); // negative refused
    EXPECT_EQ(cardinal, 7u);
    EXPECT_TRUE(TC::DecodeBoolean(texte, sep, booleen));
    EXPECT_TRUE(booleen);
    EXPECT_FALSE(TC::DecodeBoolean(texte, sep, booleen));
    EXPECT_TRUE(booleen);
    EXPECT_TRUE(TC::DecodeString(texte, sep, chaine));
    EXPECT_EQ(chaine, u"texte"_s);
    EXPECT_TRUE(texte.isEmpty());
}

} // namespace orv
