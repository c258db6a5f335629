/*
 * Pins how THttpChaine turns values into text and text back into values: integers, booleans, week
 * domains, number sets, colours, dates, reals and roundings. The tests share no state, and many
 * run a table of texts through a reader and print the text of a failing row. Readers differ in how
 * they treat bad input: number and date readers fall back to a zero value, set readers return
 * false, and the colour reader throws EConvertError. Those differences are part of what callers
 * see, so the rejected texts matter here as much as the accepted ones.
 */
#include "serialisation/HttpChaine.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {
// Built by Add in a loop so that the tables below can write an expected set inline; an empty list
// gives the empty set.
TypeEnsembleCardinal Ensemble(std::initializer_list<uint32_t> AMembres)
{
    TypeEnsembleCardinal e;
    for (uint32_t m : AMembres)
        e.Add(m);
    return e;
}
} // namespace

TEST(HttpChaine, Integers)
{
    // The width counts the sign: -7 at width 3 becomes "-07", one zero less than 7. A number
    // longer than the width is kept whole, as 1234 at width 2 shows.
    EXPECT_EQ(THttpChaine::IntegerToString(7, 3), u"007"_s);
    EXPECT_EQ(THttpChaine::IntegerToString(-7, 3), u"-07"_s);
    EXPECT_EQ(THttpChaine::CardinalToString(1234, 2), u"1234"_s);
    EXPECT_EQ(THttpChaine::CardinalToString(4294967295u, 0), u"4294967295"_s);

    // Each text is read both as signed and as unsigned. "4294967295" has all 32 low bits set,
    // hence -1 signed, while "-5" read as unsigned gives 0 instead of wrapping round. Text that is
    // not wholly a decimal number gives 0, and so does one too long for 64 bits.
    const struct
    {
        QString Texte;
        int32_t Entier;
        uint32_t Cardinal;
    } lus[] = {
        {u"42"_s, 42, 42},
        {u"-5"_s, -5, 0},
        {u"abc"_s, 0, 0},
        {QString(), 0, 0},
        {u"4294967295"_s, -1, 4294967295u},
        // The low 32 bits of a 64-bit number.
        {u"4294967297"_s, 1, 1},
        {u"99999999999999999999"_s, 0, 0},
        {u"0x10"_s, 0, 0},
        {u"1 2"_s, 0, 0},
    };
    for (const auto& c : lus) {
        EXPECT_EQ(THttpChaine::StringToInteger(c.Texte), c.Entier) << c.Texte.toStdString();
        EXPECT_EQ(THttpChaine::StringToCardinal(c.Texte), c.Cardinal) << c.Texte.toStdString();
    }
}

TEST(HttpChaine, DecodingFields)
{
    // Each call takes one field off the front of the text together with its separator. The last
    // field has no separator after it, and reading it leaves the text empty.
    QString texte = u"12;34"_s;
    int32_t entier = 0;
    EXPECT_TRUE(THttpChaine::DecoderInteger(texte, u";"_s, entier));
    EXPECT_EQ(entier, 12);
    EXPECT_EQ(texte, u"34"_s);
    EXPECT_TRUE(THttpChaine::DecoderInteger(texte, u";"_s, entier));
    EXPECT_EQ(entier, 34);
    EXPECT_TRUE(texte.isEmpty());

    // A field that cannot be read is still removed, so the next call starts at the following one.
    // The unsigned reader refuses "-3" and leaves its output at 77, then reads 9 from what
    // remains.
    texte = u"x;-3;9"_s;
    EXPECT_FALSE(THttpChaine::DecoderInteger(texte, u";"_s, entier));
    EXPECT_EQ(texte, u"-3;9"_s);
    uint32_t cardinal = 77;
    EXPECT_FALSE(THttpChaine::DecoderCardinal(texte, u";"_s, cardinal));
    EXPECT_EQ(cardinal, 77u);
    EXPECT_TRUE(THttpChaine::DecoderCardinal(texte, u";"_s, cardinal));
    EXPECT_EQ(cardinal, 9u);

    // The separator may be longer than one character, and the whole of it is consumed.
    texte = u"a||b"_s;
    QString morceau;
    EXPECT_TRUE(THttpChaine::DecoderString(texte, u"||"_s, morceau));
    EXPECT_EQ(morceau, u"a"_s);
    EXPECT_EQ(texte, u"b"_s);
}

TEST(HttpChaine, BooleansAndWeekDomains)
{
    EXPECT_EQ(THttpChaine::BooleanToString(true), u"true"_s);
    EXPECT_EQ(THttpChaine::BooleanToString(false), u"false"_s);
    for (const QString& vrai : {u"1"_s, u"true"_s, u"TRUE"_s, u"True"_s}) {
        EXPECT_TRUE(THttpChaine::StringToBoolean(vrai)) << vrai.toStdString();
    }
    // Anything but "1" or the word true in some casing is false, including -1 and a leading space.
    for (const QString& faux : {u"0"_s, u"-1"_s, u"vrai"_s, QString(), u" true"_s}) {
        EXPECT_FALSE(THttpChaine::StringToBoolean(faux)) << faux.toStdString();
    }

    // The long form has one character per week, the first for week 1. Weeks 1, 3, 4 and 52 give
    // "1011", then 47 zeros for weeks 5 to 51, then "1": 52 characters.
    TypeDomaine domaine;
    domaine.AjouterSemaine(1);
    domaine.AjouterIntervalle(3, 4);
    domaine.AjouterSemaine(52);
    const QString texte = THttpChaine::TypeDomaineToString(domaine);
    EXPECT_EQ(texte, u"1011"_s + QString(47, u'0') + u"1"_s);
    EXPECT_EQ(THttpChaine::StringToTypeDomaine(texte), domaine);
    EXPECT_TRUE(THttpChaine::StringToTypeDomaine(QString()).EstVide());
    // A short text leaves the later weeks out; characters past week 52 mean nothing.
    TypeDomaine court;
    court.AjouterSemaine(2);
    EXPECT_EQ(THttpChaine::StringToTypeDomaine(u"01"_s), court);
    EXPECT_EQ(THttpChaine::StringToTypeDomaine(u"01"_s + QString(60, u'0') + u"1"_s), court);

    EXPECT_EQ(THttpChaine::StringCourteToTypeDomaine(THttpChaine::TypeDomaineToStringCourte(domaine)), domaine);
    EXPECT_TRUE(THttpChaine::StringCourteToTypeDomaine(u"[1,x]"_s).EstVide());
}

TEST(HttpChaine, NumberSets)
{
    // Two notations are read: a bracketed list with runs, and a string of 0 and 1 whose first
    // character stands for member 0, so "0110" is {1, 2}. A reversed run such as 5..3 adds nothing
    // and is no error.
    const struct
    {
        QString Texte;
        bool Lu;
        TypeEnsembleCardinal Attendu;
    } cas[] = {
        {u"[1,3..5]"_s, true, Ensemble({1, 3, 4, 5})},
        {u"0110"_s, true, Ensemble({1, 2})},
        {u"[a]"_s, false, Ensemble({})},
        {u"[]"_s, false, Ensemble({})},
        {u"[5..3,7]"_s, true, Ensemble({7})},
        {u"[1,2,x]"_s, false, Ensemble({1, 2})},
        {u"[-1]"_s, false, Ensemble({})},
        {u"[4294967296]"_s, false, Ensemble({})},
        {u"[4294967295]"_s, true, Ensemble({4294967295u})},
        // A run this wide would take gigabytes.
        {u"[0..4000000000]"_s, false, Ensemble({})},
        {u"["_s, true, Ensemble({})},
    };
    for (const auto& c : cas) {
        // Starting from {99} shows that the reader replaces the old content even when it returns
        // false. Members read before the error stay: "[1,2,x]" returns false and leaves {1, 2}.
        TypeEnsembleCardinal lu = Ensemble({99});
        EXPECT_EQ(THttpChaine::StringToEnsembleCardinal(c.Texte, lu), c.Lu) << c.Texte.toStdString();
        EXPECT_EQ(THttpChaine::EnsembleCardinalToString(lu), THttpChaine::EnsembleCardinalToString(c.Attendu))
            << c.Texte.toStdString();
    }
    EXPECT_EQ(THttpChaine::EnsembleCardinalToString(Ensemble({1, 3, 4, 5})), u"[1,3..5]"_s);
    EXPECT_EQ(THttpChaine::EnsembleCardinalToString(Ensemble({})), u"[]"_s);
    EXPECT_EQ(THttpChaine::EnsembleCardinalToString(Ensemble({0, 1, 4294967295u})), u"[0..1,4294967295]"_s);

    // Members outside 1 to 80 are dropped without an error, here 0 and 81. The same variable is
    // reused, so each read must also clear the one before.
    TypeEnsemble80 e80;
    THttpChaine::StringToTypeEnsemble(u"[0..2,80,81]"_s, e80);
    EXPECT_EQ(THttpChaine::TypeEnsembleToString(e80), u"[1..2,80]"_s);
    THttpChaine::StringToTypeEnsemble(u"0110"_s, e80);
    EXPECT_EQ(THttpChaine::TypeEnsembleToString(e80), u"[1..2]"_s);
    THttpChaine::StringToTypeEnsemble(u"[x]"_s, e80);
    EXPECT_EQ(THttpChaine::TypeEnsembleToString(e80), u"[]"_s);
}

TEST(HttpChaine, Colours)
{
    const TColor couleur(int32_t(0x336699)); // red 0x99, green 0x66, blue 0x33
    EXPECT_EQ(THttpChaine::TColorToString(couleur), u"#996633"_s);
    EXPECT_EQ(THttpChaine::StringToTColor(u"#996633"_s), couleur);
    EXPECT_EQ(THttpChaine::StringToTColor(u"996633"_s), couleur);
    // A negative value is not split into its bytes: the low three bytes of -16 are F0, FF and FF,
    // which would give "#F0FFFF".
    EXPECT_EQ(THttpChaine::TColorToString(TColor(-16)), u"#F0F0F0"_s);
    // "#-12345" has the right length, so checking the length alone would let its sign through to
    // the number conversion.
    for (const QString& mauvais : {u"#99663"_s, u"#99663G"_s, QString(), u"#-12345"_s}) {
        EXPECT_THROW((void)THttpChaine::StringToTColor(mauvais), EConvertError) << mauvais.toStdString();
    }
}

TEST(HttpChaine, Dates)
{
    const TDateTime minuit = EncodeDate(2013, 3, 5);
    const TDateTime apresMidi = EncodeDateTime(2013, 3, 5, 14, 7, 9, 0);
    // Midnight is written without a time even when the time is asked for.
    EXPECT_EQ(THttpChaine::TDateTimeToString(minuit, true), u"05/03/2013"_s);
    EXPECT_EQ(THttpChaine::TDateTimeToString(apresMidi, true), u"05/03/2013 14:07:09"_s);
    EXPECT_EQ(THttpChaine::TDateTimeToString(apresMidi, false), u"05/03/2013"_s);

    // Either separator and single digits are accepted. A bad time voids the whole result, date
    // included, but with AvecHeure false the time is ignored.
    const struct
    {
        QString Texte;
        bool AvecHeure;
        TDateTime Attendu;
    } cas[] = {
        {u"05.03.2013 14:07"_s, true, EncodeDateTime(2013, 3, 5, 14, 7, 0, 0)},
        {u"05/03/2013 14:07:09"_s, true, apresMidi},
        {u"05/03/2013 14:07:09"_s, false, minuit},
        {u"5/3/2013"_s, true, minuit},
        {QString(), true, TDateTime()},
        {u"31/02/2013"_s, false, TDateTime()},
        {u"05/03"_s, false, TDateTime()},
        {u"05/03/2013 25:00"_s, true, TDateTime()},
        {u"05/03/2013 1x:00"_s, true, TDateTime()},
        {u"aa/03/2013"_s, false, TDateTime()},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(THttpChaine::StringToTDateTime(c.Texte, c.AvecHeure), c.Attendu) << c.Texte.toStdString();
    }
}

TEST(HttpChaine, RealsAndRounding)
{
    // Two decimals are always written here, and a zero integer part is left out: 0.5 gives ",50".
    EXPECT_EQ(THttpChaine::TypeDoubleNoteToString(12.5), u"12,50"_s);
    EXPECT_EQ(THttpChaine::TypeDoubleNoteToString(0.5), u",50"_s);
    EXPECT_EQ(THttpChaine::TypeDoubleNoteToString(-0.5), u"-,50"_s);
    EXPECT_EQ(THttpChaine::DoubleToString(2.25), u"2,25"_s);
    EXPECT_EQ(THttpChaine::DoubleToString(3), u"3"_s);
    // The decimal separator is the comma, so "2.25" is unreadable and gives 0 rather than 2.25.
    EXPECT_DOUBLE_EQ(THttpChaine::StringToDouble(u"2,25"_s), 2.25);
    EXPECT_DOUBLE_EQ(THttpChaine::StringToDouble(u"2.25"_s), 0);
    EXPECT_DOUBLE_EQ(THttpChaine::StringToDouble(u"x"_s), 0);
    EXPECT_DOUBLE_EQ(THttpChaine::StringToDouble(u"inf"_s), 0);

    // Roundings travel as their ordinal number; unreadable text falls back to PasDArrondi.
    EXPECT_EQ(THttpChaine::TypeArrondiToString(DixiemePointLePlusProche), u"6"_s);
    EXPECT_EQ(THttpChaine::StringToTypeArrondi(u"4"_s), DemiPointLePlusProche);
    EXPECT_EQ(THttpChaine::StringToTypeArrondi(u"x"_s), PasDArrondi);
}

TEST(HttpChaine, SetsByTypeAndXmlCharacters)
{
    TypeEnsemble80 e;
    e.Inclure(1);
    e.Inclure(9);
    // Over 4 bytes: not supported.
    EXPECT_TRUE(THttpChaine::SetOfToString(&e, TypeInfo<TypeEnsemble80>()).isEmpty());
    // A small set is written as the number its bits form: members 1 and 9 give 2 + 512 = 514.
    TSet<uint8_t, 0, 31> petit;
    petit.Inclure(1);
    petit.Inclure(9);
    EXPECT_EQ(THttpChaine::SetOfToString(&petit, TypeInfo<TSet<uint8_t, 0, 31>>()), u"514"_s);
    int32_t entier = 3;
    EXPECT_TRUE(THttpChaine::SetOfToString(&entier, TypeInfo<int32_t>()).isEmpty());

    // Tab, line feed and carriage return stay, the other control characters go. Character 127 goes
    // too, although XML 1.0 allows it.
    const QString sale = u"a\tb\nc\rd"_s + QChar(11) + QChar(27) + QChar(0) + QChar(127) + u"é"_s;
    EXPECT_EQ(THttpChaine::SupprimerCaracteresInterditsXml(sale), u"a\tb\nc\rdé"_s);
}

} // namespace orv
