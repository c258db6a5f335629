/*
 * Checks the compare, serialise and text routines that the global tables give for a set of weeks
 * and for short strings of fixed capacity. A template looks the three routines up by type and
 * size, then runs them on values or through a binary formatter in memory. The tests first make
 * sure the expected routine was found and then pin its results, down to the bytes written.
 */
#include "serialisation/BinaryFormatter.h"
#include "serialisation/RoutinesChaineCourte.h"
#include "serialisation/RoutinesDomaine.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

QByteArray HexaRoutinesTypes(const char* ATexte)
{
    return QByteArray::fromHex(QByteArray(ATexte).replace(' ', ""));
}

// The routines of a type, as the field descriptions ask for them.
template <class T>
struct TRoutines
{
    // Type and size together form the key of the three lookups, so a type without its routines
    // shows up as soon as the tests compare these members.
    TComparateur_ Comparateur = TInfosGlobalesComparateurs::GetInfo(TypeInfo<T>(), int32_t(sizeof(T)));
    TSerialiseur_ Serialiseur = TInfosGlobalesSerialiseurs::GetInfo(TypeInfo<T>(), int32_t(sizeof(T)));
    TClassStringReprDecl Representation = TInfosGlobalesStringRepr::GetInfo(TypeInfo<T>(), int32_t(sizeof(T)));

    int Comparer(const T& a, const T& b) const { return Comparateur(&a, &b); }
    // Takes the value by copy because the serialiser works through a non-const pointer, the same
    // for writing as for reading.
    QByteArray Ecrire(T AValeur) const
    {
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
        EXPECT_GT(Serialiseur(TypeModeSerialisation::mSerialise, &AValeur, f.get()), 0);
        // The formatter was given no stream, so the bytes are in the one it made itself. The cast
        // holds as long as that is a TMemoryStream.
        return static_cast<TMemoryStream*>(f->TCustomFormateur::GetFlux())->Octets();
    }
    // The type read may differ from T, so bytes written with one capacity can be read with
    // another. The serialiser passed must belong to TLu, since it fills the value through an
    // untyped pointer.
    template <class TLu>
    TLu Lire(const QByteArray& AOctets, TSerialiseur_ ASerialiseur) const
    {
        TObjetPossede<TBinaryFormatter> f(
            Creer<TBinaryFormatter>(TEncoding::UTF8(), Creer<TMemoryStream>(AOctets), true));
        TLu lu;
        // The routine must report the whole input as used, even when the value it stores is cut
        // short.
        EXPECT_EQ(ASerialiseur(TypeModeSerialisation::mDeserialise, &lu, f.get()), AOctets.size());
        return lu;
    }
};

TypeDomaine D(std::initializer_list<uint32_t> ASemaines)
{
    TypeDomaine d;
    for (uint32_t s : ASemaines)
        d.AjouterSemaine(s);
    return d;
}

} // namespace

TEST(RoutinesDomaine, ComparerSerialiserAndTextAreTheTypeAttributes)
{
    const TTypeInfo* info = TypeInfo<TypeDomaine>();
    EXPECT_EQ(info->Kind, TTypeKind::tkRecord);
    EXPECT_EQ(info->Taille, 8);
    ASSERT_EQ(info->Champs.size(), 2u);
    EXPECT_EQ(info->Champs[0].Type->Kind, TTypeKind::tkSet);
    // The last byte of the eight is a field apart from the weeks; week 52 sits in the byte before
    // it, as 52 / 8 is 6.
    EXPECT_EQ(info->Champs[1].Offset, 7);

    const TRoutines<TypeDomaine> r;
    EXPECT_EQ(r.Comparateur, &TComparerDomaine::ComparerDomaines);
    EXPECT_EQ(r.Serialiseur, &TSerializerDomaine::SerialiserDomaine);
    EXPECT_EQ(r.Representation, ClasseDecl<TStringReprDomaine>());

    // The number of weeks does not decide: 52 alone comes after {1, 2, 3}, just as the integer
    // 2^52 is above 14.
    EXPECT_EQ(r.Comparer(D({52}), D({1, 2, 3})), 1);
    EXPECT_EQ(r.Comparer(D({1, 2, 3}), D({52})), -1);
    TypeDomaine parasite = D({4});
    // A stray value in the extra byte must not make equal sets differ.
    parasite.FEmpty = 0xFF;
    EXPECT_EQ(r.Comparer(parasite, D({4})), 0);

    // These cases fit another order, where the lowest week that differs decides and the set
    // holding it comes first. {2, 5} and {2, 3} differ first at 3, held by the second, hence 1.
    const struct
    {
        TypeDomaine A, B;
        int Compat;
    } compat[] = {{D({1}), D({2}), -1},
                  {D({2, 5}), D({2, 3}), 1},
                  {D({2, 3}), D({2, 3}), 0},
                  {parasite, D({4}), 0},
                  {D({52}), D({}), -1}};
    for (const auto& c : compat) {
        EXPECT_EQ(TComparerDomaine::ComparerDomainesCompat(&c.A, &c.B), c.Compat) << c.A.ToString().toStdString();
    }

    // One Int64: 8 bytes little-endian, bit n = week n.
    EXPECT_EQ(r.Ecrire(D({1})), HexaRoutinesTypes("0200000000000000"));
    EXPECT_EQ(r.Ecrire(D({52})), HexaRoutinesTypes("0000000000001000"));
    // 0E is 2 + 4 + 8, weeks 1 to 3, and the 10 in byte 6 is bit 4, week 48 + 4 = 52.
    EXPECT_EQ(r.Lire<TypeDomaine>(HexaRoutinesTypes("0E00000000001000"), r.Serialiseur), D({1, 2, 3, 52}));

    TypeDomaine d = D({1, 2, 3, 5});
    EXPECT_EQ(r.Representation->ToStringRepr(&d), u"[1..3,5]"_s);
    // A text that is refused must leave the value as it was.
    EXPECT_FALSE(r.Representation->FromStrinRepr(&d, u"[7]"_s));
    EXPECT_EQ(d, D({1, 2, 3, 5}));
}

TEST(RoutinesChaineCourte, TravelAsOrdinaryStringsAndCompareIgnoringCase)
{
    const TTypeInfo* info = TypeInfo<TypeChaineCourte31>();
    EXPECT_EQ(info->Nom, u"TypeChaineCourte31"_s);
    EXPECT_EQ(info->Kind, TTypeKind::tkRecord);
    // 31 characters of two bytes take 62 bytes, and the length brings the record to 64.
    EXPECT_EQ(info->Taille, 64);
    EXPECT_EQ(TypeInfo<TypeChaineCourte255Ansi>()->Nom, u"TypeChaineCourte255Ansi"_s);

    const TRoutines<TypeChaineCourte31> r31;
    const TRoutines<TypeChaineCourte255> r255;
    const TRoutines<TypeChaineCourte50Ansi> r50a;
    EXPECT_EQ(r31.Serialiseur, &TSerialisateurChaineCourte31::SerialiserChaineCourte);
    EXPECT_EQ(r50a.Serialiseur, &TSerialisateurChaineCourte50Ansi::SerialiserChaineCourte);
    EXPECT_EQ(r31.Representation, ClasseDecl<TStringReprChaineCourte31>());

    // The sort order ignores case; == stays exact; a damaged length never raises here.
    EXPECT_EQ(r31.Comparer(u"ETE"_s, u"ete"_s), 0);
    // An exact comparison would say the opposite, since a small "a" has a higher code than a
    // capital "A".
    EXPECT_EQ(r31.Comparer(u"abc"_s, u"ABD"_s), -1);
    EXPECT_EQ(r50a.Comparer(u"Éte"_s, u"éTE"_s), 0);
    TypeChaineCourte31 abime = u"b"_s;
    // Far beyond the capacity of 31, as a corrupted record might hold.
    abime.FLongueur = 9000;
    EXPECT_EQ(r31.Comparer(abime, u"a"_s), 1);

    // A 32-bit byte count, then the UTF-8 bytes; read back into a smaller capacity, cut.
    const QString texte = u"Données "_s + QString(60, QLatin1Char('x'));
    const QByteArray octets = r255.Ecrire(texte);
    EXPECT_EQ(octets.left(4), HexaRoutinesTypes("45000000"));
    EXPECT_EQ(octets.mid(4), texte.toUtf8());
    EXPECT_EQ(QString(r255.Lire<TypeChaineCourte31>(octets, r31.Serialiseur)), texte.left(31));
    EXPECT_EQ(QString(r255.Lire<TypeChaineCourte255>(octets, r255.Serialiseur)), texte);
    // ANSI values travel as the text their bytes decode to.
    EXPECT_EQ(r50a.Ecrire(u"é€"_s), HexaRoutinesTypes("05000000 C3A9E282AC"));
    EXPECT_EQ(static_cast<QByteArray>(
                  r50a.Lire<TypeChaineCourte50Ansi>(HexaRoutinesTypes("05000000 C3A9E282AC"), r50a.Serialiseur)),
              QByteArray("\xE9\x80"));

    // Writing a damaged value raises the conversion's message instead of reading past it.
    EXPECT_THROW(r31.Ecrire(abime), Exception);

    // A text that is too long is accepted here and shortened: 40 letters go in, 31 come out.
    TypeChaineCourte31 v;
    EXPECT_TRUE(r31.Representation->FromStrinRepr(&v, QString(40, QLatin1Char('r'))));
    EXPECT_EQ(r31.Representation->ToStringRepr(&v), QString(31, QLatin1Char('r')));
}

} // namespace orv
