/*
 * Exercises typed parameter objects from their value types up to the stream. The method classes
 * are tested first (ordering, null test, emptying, meta-information), then the parameters that
 * hold such values. Most stream tests follow one path: Parametre builds an object, a first TBanc
 * writes it, its bytes feed a second TBanc, and the object read back is compared with the first.
 * The last tests deal with lifetime, through the shared counter GParametresDetruits, and with the
 * two-way links between a parameter class and its value type, which are looked up in a registry
 * common to the tests.
 */
#include "serialisation/Parametres.h"
#include "foundation/MetaInfo.h"
#include "serialisation/tests/BancBinaire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orv {

namespace {

// The null value of reals and dates. Zero is an ordinary value for both, so EstValeurNulle answers
// true for NaN and false for 0.0.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Lives as long as the test program, so a test that reads it must first set it back to zero.
int GParametresDetruits = 0;

// A second parameter class of the integer value type, that counts its destructions.
class TParametreEssai : public TParametreInteger
{
    // Gives the class its own identity in the stream: an instance written by AllerRetour comes
    // back as a TParametreEssai, which is why the destruction of the object read is counted too.
    ORV_CLASSE(TParametreEssai, TParametreInteger)
public:
    using TParametreInteger::TParametreInteger;
    ~TParametreEssai() override { ++GParametresDetruits; }
};

// C is named by the caller and V is deduced. The returned Ref holds the sole reference, so a
// result passed straight to another call is destroyed at the end of that full statement; the
// lifetime test counts on it.
template <class C, class V>
Ref<C> Parametre(const QString& ANom, const V& AValeur, bool ALiberer = false)
{
    Ref<C> p = CreerRef<C>();
    p->SetNom(ANom);
    p->SetLibererValeur(ALiberer);
    p->SetValeur(AValeur);
    return p;
}

// Writes with one bench and reads with another, so that nothing but the bytes passes between them.
// AFormat must be the same on both sides, because the scope decides which fields are in the
// stream. The returned Ref outlives both benches.
template <class I, class C>
Ref<I> AllerRetour(const Ref<C>& AParametre, TypeClasseFormatSerialisation AFormat = TFSTout::Classe())
{
    TBanc ecriture;
    ecriture.F()->EcrireInterface(VersIInterface(AParametre.get()), AFormat);
    TBanc lecture(ecriture.Flux.Octets());
    Ref<I> lu = As<I>(lecture.F()->LireInterface(AFormat));
    // Leftover bytes would mean that writer and reader disagree on the layout, even when the value
    // itself came back right.
    EXPECT_EQ(lecture.Flux.Restant(), 0);
    return lu;
}

// Links are compared by their IInterface pointer, so the conversion goes through that base. No
// reference is taken: the pointer does not keep the meta-information alive.
IInterface* Identite(const Ref<IMetaInfoClasse>& AMeta)
{
    return static_cast<IInterface*>(AMeta.get());
}

} // namespace

// Results are -1, 0 or 1. The optional third argument gives the direction: with 1 the order is
// reversed ("a" against "b" gives 1), with 2 it is the natural one (-1). Arrays are compared
// element by element, and the length decides only when one is the beginning of the other.
TEST(Methodes, Comparisons)
{
    EXPECT_EQ(TMethodesString::Comparer(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_EQ(TMethodesString::Comparer(QStringLiteral("a"), QStringLiteral("b"), 1), 1);
    EXPECT_EQ(TMethodesString::Comparer(QStringLiteral("a"), QStringLiteral("b"), 2), -1);
    // By code point é (U+00E9) comes after f (U+0066); -1 therefore requires an alphabetical
    // comparison.
    EXPECT_EQ(TMethodesString::Comparer(QStringLiteral("é"), QStringLiteral("f")), -1);
    EXPECT_EQ(TMethodesByteArray::Comparer({1, 2}, {1, 2, 0}), -1);
    EXPECT_EQ(TMethodesByteArray::Comparer({2}, {1, 9}), 1);
    EXPECT_EQ(TMethodesByteArray::Comparer({200}, {100}), 1); // unsigned bytes
    EXPECT_EQ(TMethodesByteArray::Comparer({}, {}), 0);
    EXPECT_EQ(TMethodesIntegerArray::Comparer({-5}, {3}), -1); // signed elements
    // The longer array is the greater, which would give 1; the reversed direction turns it into
    // -1.
    EXPECT_EQ(TMethodesIntegerArray::Comparer({1, 2}, {1}, 1), -1);
    // Taken as signed, 0xFFFFFFFF would be -1 and the result would change sign.
    EXPECT_EQ(TMethodesCardinal::Comparer(0xFFFFFFFFu, 1u), 1);
    EXPECT_EQ(TMethodesInteger::Comparer(-1, 1), -1);
    // Cut to 32 bits, 2^40 would be 0 and so smaller than 5.
    EXPECT_EQ(TMethodesInt64::Comparer(int64_t(1) << 40, 5), 1);
    EXPECT_EQ(TMethodesBooleen::Comparer(false, true), -1);
    EXPECT_EQ(TMethodesReal::Comparer(1.0, 1.0 + 1E-13), 0);
    EXPECT_EQ(TMethodesReal::Comparer(0.0, 5E-13), 0); // the absolute floor 1E-12
    // The tolerance grows with the values: 1E6 x 1E-12 = 1E-6, less than the gap of 1E-5, so the
    // two differ. At 1.0 a gap of 1E-13 stays under 1E-12 and counts as equal.
    EXPECT_EQ(TMethodesReal::Comparer(1E6, 1E6 + 1E-5), -1);
    EXPECT_EQ(TMethodesReal::Comparer(2.0, 1.0, 1), -1);
    // Relative to the smaller magnitude: 45000.5 x 1E-12 = 4.5E-8.
    EXPECT_EQ(TMethodesDateTime::Comparer(TDateTime(45000.5), TDateTime(45000.5 + 1E-7)), -1);
    EXPECT_EQ(TMethodesDateTime::Comparer(TDateTime(45000.5), TDateTime(45000.5 + 1E-8)), 0);
}

TEST(Methodes, NullValuesAndEmptying)
{
    // Day zero is a valid date, so an emptied date (0.0, below) is not a null one.
    EXPECT_FALSE(TMethodesDateTime::EstValeurNulle(TDateTime(0.0)));
    EXPECT_TRUE(TMethodesDateTime::EstValeurNulle(TDateTime(NaN)));
    EXPECT_TRUE(TMethodesReal::EstValeurNulle(NaN));
    EXPECT_FALSE(TMethodesReal::EstValeurNulle(0.0));
    EXPECT_TRUE(TMethodesString::EstValeurNulle(QString()));
    EXPECT_TRUE(TMethodesByteArray::EstValeurNulle({}));
    EXPECT_FALSE(TMethodesIntegerArray::EstValeurNulle({0}));
    EXPECT_FALSE(TMethodesInteger::EstValeurNulle(0));
    EXPECT_FALSE(TMethodesBooleen::EstValeurNulle(false));

    TDateTime date(45000.25);
    TMethodesDateTime::Vider(date, true);
    EXPECT_EQ(date.Valeur, 0.0);
    QString texte = QStringLiteral("x");
    TMethodesString::Vider(texte);
    EXPECT_TRUE(texte.isEmpty());
    TIntegerDynArray entiers{1, 2};
    TMethodesIntegerArray::Vider(entiers);
    EXPECT_EQ(entiers.Length(), 0);
}

TEST(Methodes, MetaInformationByNameAndAlias)
{
    EXPECT_EQ(TMethodesInteger::DeclarerMetaInfo()->GetNom(), QStringLiteral("INTEGER"));
    // Each row pairs the object returned by DeclarerMetaInfo with the names that must lead to it.
    // Filling the table declares the types before the loop looks them up, and comparing pointers
    // shows that a name and its aliases share one object.
    struct
    {
        Ref<IMetaInfo> Meta;
        std::vector<const char*> Noms;
    } cas[] = {
        {TMethodesInteger::DeclarerMetaInfo(), {"INTEGER", "longint"}},
        {TMethodesCardinal::DeclarerMetaInfo(), {"CARDINAL", "LONGWORD", "LONGCARD", "UINT32"}},
        {TMethodesByteArray::DeclarerMetaInfo(), {"TBYTEDYNARRAY", "TBytes"}},
        {TMethodesReal::DeclarerMetaInfo(), {"REAL", "DOUBLE"}},
        {TMethodesDateTime::DeclarerMetaInfo(), {"TDateTime"}},
        {TMethodesString::DeclarerMetaInfo(), {"STRING"}},
        {TMethodesBooleen::DeclarerMetaInfo(), {"BOOLEAN"}},
        {TMethodesInt64::DeclarerMetaInfo(), {"INT64"}},
        {TMethodesIntegerArray::DeclarerMetaInfo(), {"TINTEGERDYNARRAY"}},
    };
    for (const auto& c : cas)
        for (const char* nom : c.Noms) {
            EXPECT_EQ(TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(nom)).get(), c.Meta.get()) << nom;
        }
    EXPECT_EQ(Supports<ICacheGuid>(TMethodesString::DeclarerMetaInfo())->GetGuid(),
              "{D1A6AC12-502B-45F7-ACB9-66CBE41680B7}"_guid);
}

TEST(Parametre, CreatedEmptyAndSetThroughItsInterface)
{
    Ref<IParametreString> p = CreerRef<TParametreString>();
    EXPECT_EQ(p->GetNom(), QString());
    EXPECT_FALSE(p->GetLibererValeur());
    EXPECT_EQ(p->GetValeur(), QString());
    p->SetValeur(QStringLiteral("valeur"));
    EXPECT_EQ(p->GetValeur(), QStringLiteral("valeur"));
    Ref<IParametreReal> reel = CreerRef<TParametreReal>(false); // free-at-zero whatever is asked
    // A parameter answers for the interface of its own value type and for the common
    // ICustomParametre, not for that of another value type.
    EXPECT_FALSE(Supports<IParametreInteger>(reel));
    EXPECT_TRUE(Supports<ICustomParametre>(reel));
}

// Copier takes the common fields first and the value last, through a cast to the interface of the
// target's own type. A copy between different types therefore throws with the target already
// changed: it bears the source's name while its value is still empty.
TEST(Parametre, CopyOfTheSameTypeAndOfAnother)
{
    auto source = Parametre<TParametreIntegerArray>(QStringLiteral("Ports"), TIntegerDynArray{80, 443}, true);
    Ref<IParametreIntegerArray> copie = CreerRef<TParametreIntegerArray>();
    copie->Copier(source.get());
    EXPECT_EQ(copie->GetNom(), QStringLiteral("Ports"));
    EXPECT_TRUE(copie->GetLibererValeur());
    EXPECT_EQ(copie->GetValeur().VersVector(), (std::vector<int32_t>{80, 443}));

    Ref<IParametreString> autre = CreerRef<TParametreString>();
    EXPECT_THROW(autre->Copier(source.get()), EIntfCastError);
    EXPECT_EQ(autre->GetNom(), QStringLiteral("Ports")); // copied before the cast failed
    EXPECT_EQ(autre->GetValeur(), QString());
}

TEST(Parametre, BinaryFormOfAnIntegerParameter)
{
    auto port = Parametre<TParametreInteger>(QStringLiteral("Port"), 80);
    TBanc ecriture;
    ecriture.F()->EcrireInterface(port->AsIInterface(), TFSTout::Classe());
    // Lengths and integers are little-endian on four bytes: 11000000 is 17, the length of the
    // class name, 04000000 that of "Port", 00 the LibererValeur flag at false, and 50000000 the
    // value 80.
    EXPECT_EQ(ecriture.Flux.Octets(),
              Hexa("11000000") + "TPARAMETREINTEGER" + Hexa("04000000") + "Port" + Hexa("00 50000000"));

    // Elements scope: the value alone.
    TBanc elements;
    elements.F()->EcrireInterface(port->AsIInterface(), TFSElements::Classe());
    EXPECT_EQ(elements.Flux.Octets(), Hexa("11000000") + "TPARAMETREINTEGER" + Hexa("50000000"));
    Ref<IParametreInteger> lu = AllerRetour<IParametreInteger>(port, TFSElements::Classe());
    EXPECT_EQ(lu->GetValeur(), 80);
    // The class name is still written in this scope, since the reader needs it to create the
    // object, but the parameter's name is not: it keeps the empty default.
    EXPECT_EQ(lu->GetNom(), QString());

    // The request and answer scopes write the default form.
    TBanc requete;
    requete.F()->EcrireInterface(port->AsIInterface(), TFSModeRequete::Classe());
    EXPECT_EQ(requete.Flux.Octets(), ecriture.Flux.Octets());
}

// Values are picked so that a wrong width or sign shows: 0xFFFFFFFE would turn negative as a
// signed integer, and -2^40 does not fit in 32 bits. The reals and the date are exact in binary,
// so they can be compared without tolerance.
TEST(Parametre, EveryKindRoundTrips)
{
    auto v1 = AllerRetour<IParametreBooleen>(Parametre<TParametreBooleen>(QStringLiteral("b"), true));
    EXPECT_TRUE(v1->GetValeur());
    auto v2 = AllerRetour<IParametreByteArray>(
        Parametre<TParametreByteArray>(QStringLiteral("o"), TByteDynArray{0, 255}, true));
    EXPECT_EQ(v2->GetValeur().VersVector(), (std::vector<uint8_t>{0, 255}));
    EXPECT_TRUE(v2->GetLibererValeur());
    auto v3 = AllerRetour<IParametreCardinal>(Parametre<TParametreCardinal>(QStringLiteral("c"), 0xFFFFFFFEu));
    EXPECT_EQ(v3->GetValeur(), 0xFFFFFFFEu);
    auto v4 = AllerRetour<IParametreDateTime>(Parametre<TParametreDateTime>(QStringLiteral("d"), TDateTime(45123.75)));
    EXPECT_EQ(v4->GetValeur().Valeur, 45123.75);
    auto v5 = AllerRetour<IParametreInt64>(Parametre<TParametreInt64>(QStringLiteral("g"), int64_t(-1) << 40));
    EXPECT_EQ(v5->GetValeur(), int64_t(-1) << 40);
    auto v6 = AllerRetour<IParametreIntegerArray>(
        Parametre<TParametreIntegerArray>(QStringLiteral("t"), TIntegerDynArray{-1, 7}));
    EXPECT_EQ(v6->GetValeur().VersVector(), (std::vector<int32_t>{-1, 7}));
    auto v7 = AllerRetour<IParametreReal>(Parametre<TParametreReal>(QStringLiteral("r"), 2.5));
    EXPECT_EQ(v7->GetValeur(), 2.5);
    auto v8 = AllerRetour<IParametreString>(Parametre<TParametreString>(QStringLiteral("Hôte"), QStringLiteral("é")));
    EXPECT_EQ(v8->GetNom(), QStringLiteral("Hôte"));
    EXPECT_EQ(v8->GetValeur(), QStringLiteral("é"));
    auto v9 = AllerRetour<IParametreInteger>(Parametre<TParametreInteger>(QString(), -3));
    EXPECT_EQ(v9->GetValeur(), -3);
}

// Reads the fields by hand rather than through LireInterface, to pin down their order: the class
// name outside any element, then Nom, LibererValeur and Valeur, each between its start and its
// end. Writer and reader are built with the same second argument, true.
TEST(Parametre, TraceScopeWritesNamedElements)
{
    auto port = Parametre<TParametreInteger>(QStringLiteral("Port"), 80, true);
    TBanc ecriture(QByteArray(), true);
    ecriture.F()->EcrireInterface(port->AsIInterface(), TFSPourTrace::Classe());
    TBanc lecture(ecriture.Flux.Octets(), true);
    QString nomClasse, nom;
    // Starts at the opposite of the expected flag, so a read that leaves the variable alone is
    // noticed.
    bool liberer = false;
    int32_t valeur = 0;
    lecture.F()->ReadString(nomClasse);
    EXPECT_EQ(nomClasse, QStringLiteral("TPARAMETREINTEGER"));
    lecture.F()->LireDebutElement(QStringLiteral("Nom"));
    lecture.F()->ReadString(nom);
    lecture.F()->LireFinElement();
    lecture.F()->LireDebutElement(QStringLiteral("LibererValeur"));
    lecture.F()->ReadBoolean(liberer);
    lecture.F()->LireFinElement();
    lecture.F()->LireDebutElement(QStringLiteral("Valeur"));
    lecture.F()->ReadLongInt(valeur);
    lecture.F()->LireFinElement();
    EXPECT_EQ(nom, QStringLiteral("Port"));
    EXPECT_TRUE(liberer);
    EXPECT_EQ(valeur, 80);
    EXPECT_EQ(lecture.Flux.Restant(), 0);
}

TEST(Parametre, ArrayLengthsBeyondTheStreamAreRefusedBeforeAllocation)
{
    for (const char* classe : {"TPARAMETREBYTEARRAY", "TPARAMETREINTEGERARRAY"}) {
        QByteArray entete = Hexa("00000000") + "00" + Hexa("00000000");
        entete.replace(0, 4, QByteArray(1, char(strlen(classe))) + QByteArray(3, '\0'));
        entete.insert(4, classe);
        for (const char* longueur : {"FFFFFF7F", "FFFFFFFF", "05000000"}) {
            TBanc lecture(entete + Hexa(longueur) + Hexa("01020304"));
            EXPECT_THROW(lecture.F()->LireInterface(TFSTout::Classe()), EReadError) << classe << " " << longueur;
        }
    }
    // Without the raise mode: an empty array.
    TBanc lecture(Hexa("FFFFFF7F 01"));
    // Deserialiser is called directly, so the stream begins at the array length: FFFFFF7F is
    // 2147483647 elements, with a single byte behind it.
    lecture.F()->SetAvecException(false);
    EXPECT_TRUE(TMethodesByteArray::Deserialiser(lecture.F(), TFSTout::Classe()).IsEmpty());
}

TEST(Parametre, FreedByItsLastReferenceAndNeverHandedOutAsAnOwnedObject)
{
    GParametresDetruits = 0;
    {
        // The parameter written is a temporary of this statement and is gone when it ends. That is
        // the first destruction; the second comes when lu leaves the block.
        Ref<IParametreInteger> lu = AllerRetour<IParametreInteger>(Parametre<TParametreEssai>(QStringLiteral("n"), 5));
        EXPECT_EQ(lu->GetValeur(), 5);
        EXPECT_EQ(GParametresDetruits, 1); // the one written
    }
    EXPECT_EQ(GParametresDetruits, 2);

    // Read as an owned object it would be freed under its reader's feet: refused.
    TBanc ecriture;
    ecriture.F()->EcrireInterface(Parametre<TParametreEssai>(QStringLiteral("n"), 5)->AsIInterface(),
                                  TFSTout::Classe());
    TBanc lecture(ecriture.Flux.Octets());
    EXPECT_THROW(lecture.F()->LireObjet(TFSTout::Classe()), EReadError);
    // The third destruction is the temporary written above, the fourth the object LireObjet had
    // created before refusing it, so a refusal leaves no object behind.
    EXPECT_EQ(GParametresDetruits, 4);
}

TEST(Parametre, ClassAndValueTypeMetaInformationAreLinked)
{
    Ref<IMetaInfoClasse> metaEntier = TCustomParametre::GetMetaInfoClasse(TParametreInteger::Classe());
    EXPECT_EQ(metaEntier->GetNom(), QStringLiteral("TPARAMETREINTEGER"));
    Ref<IInterface> typeDonnee;
    As<IAvecMetaInfoTypeDonnee>(metaEntier)->GetMetaInfoTypeDonnee(typeDonnee);
    Ref<IMetaInfo> integer = TMethodesInteger::DeclarerMetaInfo();
    // Both sides are reduced to IInterface pointers, so equality means the same object and not
    // merely the same name.
    EXPECT_EQ(typeDonnee.get(), VersIInterface(integer.get()));
    Ref<IInterface> classe;
    As<IAvecClasseParametre>(integer)->GetMetaInfoClasseParametre(classe);
    EXPECT_EQ(classe.get(), Identite(metaEntier));

    // A second class of the same value type is linked to it, but does not take its place.
    Ref<IMetaInfoClasse> metaEssai = TCustomParametre::GetMetaInfoClasse(TParametreEssai::Classe());
    // TParametreEssai shares the value type of its base, so several classes may point to one type
    // while the type points back to a single class, here still TParametreInteger's.
    As<IAvecMetaInfoTypeDonnee>(metaEssai)->GetMetaInfoTypeDonnee(typeDonnee);
    EXPECT_EQ(typeDonnee.get(), VersIInterface(integer.get()));
    As<IAvecClasseParametre>(integer)->GetMetaInfoClasseParametre(classe);
    EXPECT_EQ(classe.get(), Identite(metaEntier));

    // The interfaces are known by name.
    for (const char* nom : {"IParametreBooleen", "IParametreByteArray", "IParametreCardinal", "IParametreDateTime",
                            "IParametreInt64", "IParametreInteger", "IParametreIntegerArray", "IParametreReal",
                            "IParametreString", "IAvecMetaInfoTypeDonnee", "IAvecClasseParametre"}) {
        EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(nom))) << nom;
    }
    EXPECT_EQ(
        Supports<ICacheGuid>(TSingletonMetaInfo::GetMetaInfoParNom(QStringLiteral("IParametreString")))->GetGuid(),
        IParametreString::IID);
}

TEST(Parametre, AParameterClassGoingAwayClearsTheLinkBackToIt)
{
    // A value type and a parameter class outside the registry, linked as a declaration links them.
    Ref<TMetaInfo> typeDonnee =
        CreerRef<TMetaInfo>("{0B0B0B0B-0000-0000-0000-000000000001}"_guid, true, QStringLiteral("ESSAI"));
    Ref<IMetaInfoClasse> classe = CreerRef<TMetaInfoClasse>(QStringLiteral("TPARAMETREESSAILIEN"),
                                                            Ref<IMetaInfoClasse>(), TParametreEssai::Classe());
    IInterface* identite = Identite(classe);
    // This link must not count as a reference to the class: releasing classe further down has to
    // be enough to destroy it.
    typeDonnee->AjouterExtension(IAvecClasseParametre::IID, CreerRef<TAvecClasseParametre>(identite).get());
    classe->AjouterExtension(IAvecMetaInfoTypeDonnee::IID,
                             CreerRef<TAvecMetaInfoTypeDonnee>(typeDonnee->AsIInterface(), identite).get());
    Ref<IInterface> lien;
    As<IAvecClasseParametre>(typeDonnee.get())->GetMetaInfoClasseParametre(lien);
    EXPECT_EQ(lien.get(), identite);
    // lien holds a counted reference of its own; kept, it would make the release of classe below
    // not the last one, and the class would live on.
    lien = nullptr;

    classe = nullptr;
    As<IAvecClasseParametre>(typeDonnee.get())->GetMetaInfoClasseParametre(lien);
    EXPECT_FALSE(lien);
}

} // namespace orv
