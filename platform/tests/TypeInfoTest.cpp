/*
 * Checks the runtime descriptions of types and classes. TypeInfo gives a descriptor with kind,
 * name, size, bounds, fields or elements, and a TClass gives name, parent, factory and class
 * table. The sample types are declared through Boost.Describe or the ORV_CLASSE macros, and their
 * descriptors are then compared with what the compiler reports. A type has one descriptor, so
 * types are compared by pointer. The tests also act through descriptors: they resize a vector,
 * copy a record and create an object.
 */
#include "platform/rtti/TypeInfo.h"
#include "platform/rtti/Ensemble.h"
#include "platform/rtti/TableauStatique.h"

#include <gtest/gtest.h>

namespace orv {

// Ordinals run from 0 to 2, which fixes both the bounds expected below and the length 3 of arrays
// indexed by this type.
enum class TypeJourEssai : uint8_t { JE_Lundi, JE_Mardi, JE_Mercredi };
BOOST_DESCRIBE_ENUM(TypeJourEssai, JE_Lundi, JE_Mardi, JE_Mercredi)

// Values listed out of order, starting above 0.
enum class TypeNiveauEssai : uint16_t { NE_Haut = 4, NE_Bas = 2, NE_Moyen = 3 };
// Bounds must come from the values and not from the listing: the first one listed is the maximum,
// 4, and the minimum, 2, comes second.
BOOST_DESCRIBE_ENUM(TypeNiveauEssai, NE_Haut, NE_Bas, NE_Moyen)

struct TypeHoraireEssai
{
    int32_t Debut = 0;
    int32_t Fin = 0;
};
BOOST_DESCRIBE_STRUCT(TypeHoraireEssai, (), (Debut, Fin))

struct TypeFicheEssai
{
    uint8_t Code = 0;
    QString Nom;
    TypeHoraireEssai Horaire;
    TTableauEnum<TypeJourEssai, uint16_t> Jours;
    std::vector<QString> Alias;
    TDateTime Creation;
    void* Cache = nullptr; // no type information
};
// The listing order is the order in which the fields are expected. Cache is listed although its
// type has no descriptor: the field must still appear, with a null type.
BOOST_DESCRIBE_STRUCT(TypeFicheEssai, (), (Code, Nom, Horaire, Jours, Alias, Creation, Cache))

namespace {

// Root of a small family that shows operations called on a class without any object.
// ConstructeurVirtuel is the signature under which a factory is requested from a class reference,
// and TableClasse holds the operations that a descendant may replace.
class TRacineEssai : public TObject
{
    ORV_CLASSE(TRacineEssai, TObject)
public:
    using ConstructeurVirtuel = TRacineEssai*(int);
    // Deriving from TTableClasse lets TableDe return a pointer to the base, which the caller gets
    // back as this type by naming it.
    struct TableClasse : TTableClasse
    {
        QString (*Description)();
    };
    // Instantiated for each class C. The name C::Description is resolved by ordinary lookup, so
    // the leaf gives its own function and the abstract class, which declares none, gives the one
    // inherited from the root.
    template <class C>
    static const TTableClasse* TableDe()
    {
        // A local static gives one table for each C, built on first use and kept until the program
        // ends, so the returned pointer stays valid.
        static const TableClasse table = [] {
            TableClasse t;
            t.Description = &C::Description;
            return t;
        }();
        return &table;
    }
    static QString Description() { return QStringLiteral("racine"); }

    explicit TRacineEssai(int AValeur) : Valeur(AValeur) {}
    int Valeur;
};

class TAbstraiteEssai : public TRacineEssai
{
    ORV_CLASSE(TAbstraiteEssai, TRacineEssai)
public:
    using TRacineEssai::TRacineEssai;
    // Being pure, this keeps the class from being instantiated, so its class reference has no
    // factory to offer.
    virtual void Faire() = 0;
};

class TFeuilleEssai : public TAbstraiteEssai
{
    // The name given here replaces the C++ one. It is not even a valid identifier, and Nom must
    // return it unchanged.
    ORV_CLASSE_NOMMEE(TFeuilleEssai, TAbstraiteEssai, "TFeuille<Essai>")
public:
    using TAbstraiteEssai::TAbstraiteEssai;
    void Faire() override {}
    // Static, so it hides the root's function and does not override it; the choice is made by the
    // class table and not by virtual dispatch.
    static QString Description() { return QStringLiteral("feuille"); }
};

} // namespace

TEST(TypeInfo, ScalarsCarryKindWidthBoundsAndName)
{
    struct Cas
    {
        const TTypeInfo* Info;
        TTypeKind Kind;
        const char* Nom;
        int32_t Taille;
    };
    // Names are the descriptors' own and not those of C++: uint16_t is "Word". A bool counts as an
    // enumeration, and both spellings of a 64-bit integer lead to "Int64". The size of 8 for a
    // class reference ties the table to a 64-bit target.
    const Cas cas[] = {
        {TypeInfo<bool>(), TTypeKind::tkEnumeration, "Boolean", 1},
        {TypeInfo<int8_t>(), TTypeKind::tkInteger, "ShortInt", 1},
        {TypeInfo<uint16_t>(), TTypeKind::tkInteger, "Word", 2},
        {TypeInfo<int32_t>(), TTypeKind::tkInteger, "Integer", 4},
        {TypeInfo<uint32_t>(), TTypeKind::tkInteger, "Cardinal", 4},
        {TypeInfo<int64_t>(), TTypeKind::tkInt64, "Int64", 8},
        {TypeInfo<long long>(), TTypeKind::tkInt64, "Int64", 8},
        {TypeInfo<char>(), TTypeKind::tkChar, "AnsiChar", 1},
        {TypeInfo<char16_t>(), TTypeKind::tkWChar, "Char", 2},
        {TypeInfo<float>(), TTypeKind::tkFloat, "Single", 4},
        {TypeInfo<Extended>(), TTypeKind::tkFloat, "Extended", 16},
        {TypeInfo<TDateTime>(), TTypeKind::tkFloat, "TDateTime", 8},
        {TypeInfo<TDate>(), TTypeKind::tkFloat, "TDate", 8},
        {TypeInfo<TColor>(), TTypeKind::tkInteger, "TColor", 4},
        {TypeInfo<QString>(), TTypeKind::tkUString, "string", int32_t(sizeof(QString))},
        {TypeInfo<TClass>(), TTypeKind::tkClassRef, "TClass", 8},
        {TypeInfo<TGUID>(), TTypeKind::tkRecord, "TGUID", 16},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(c.Info->Kind, c.Kind);
        EXPECT_EQ(c.Info->Nom, QString::fromLatin1(c.Nom));
        EXPECT_EQ(c.Info->Taille, c.Taille);
    }
    EXPECT_EQ(TypeInfo<int8_t>()->OrdType, TOrdType::otSByte);
    EXPECT_EQ(TypeInfo<int8_t>()->MinValue, -128);
    // The same kind of bound holds -128 above and 4294967295 here, so it has to be wider than 32
    // bits.
    EXPECT_EQ(TypeInfo<uint32_t>()->MaxValue, 4294967295);
    // Distinct types that C++ would merge keep distinct descriptors.
    EXPECT_NE(TypeInfo<TDateTime>(), TypeInfo<double>());
    EXPECT_NE(TypeInfo<TDate>(), TypeInfo<TDateTime>());
    EXPECT_NE(TypeInfo<TColor>(), TypeInfo<int32_t>());
    // A const qualifier does not make another type.
    EXPECT_EQ(TypeInfo<const int32_t>(), TypeInfo<int32_t>());
    EXPECT_EQ(NomTypeKind(TTypeKind::tkRecord), QStringLiteral("tkRecord"));
}

TEST(TypeInfo, EnumerationsAreNamedByOrdinal)
{
    const TTypeInfo* jour = TypeInfo<TypeJourEssai>();
    EXPECT_EQ(jour->Kind, TTypeKind::tkEnumeration);
    EXPECT_EQ(jour->Nom, QStringLiteral("TypeJourEssai"));
    EXPECT_EQ(jour->OrdType, TOrdType::otUByte);
    EXPECT_EQ(jour->MinValue, 0);
    EXPECT_EQ(jour->MaxValue, 2);
    EXPECT_EQ(jour->NomValeur(1), QStringLiteral("JE_Mardi"));
    // An ordinal past the last one gives an empty name, not an error.
    EXPECT_EQ(jour->NomValeur(3), QString());

    const TTypeInfo* niveau = TypeInfo<TypeNiveauEssai>();
    EXPECT_EQ(niveau->OrdType, TOrdType::otUWord);
    EXPECT_EQ(niveau->MinValue, 2);
    EXPECT_EQ(niveau->MaxValue, 4);
    // The argument is the value, not a place in the list: counting from 0, place 2 would be
    // NE_Moyen.
    EXPECT_EQ(niveau->NomValeur(2), QStringLiteral("NE_Bas"));
    EXPECT_EQ(niveau->NomValeur(4), QStringLiteral("NE_Haut"));
    EXPECT_EQ(TypeInfo<bool>()->NomValeur(1), QStringLiteral("True"));
}

TEST(TypeInfo, SetsTakeTheBytesOfTheirBoundsOnly)
{
    using TEnsemble0_15 = TSet<uint8_t, 0, 15>;
    using TEnsemble8_15 = TSet<uint8_t, 8, 15>;
    using TEnsemble1_52 = TSet<uint8_t, 1, 52>;
    // The size is (max div 8) - (min div 8) + 1. For 1 to 52 that is 6 - 0 + 1 = 7, and for 8 to
    // 15 it is 1 - 1 + 1 = 1, as the unused first byte is not stored.
    EXPECT_EQ(TypeInfo<TEnsemble0_15>()->Taille, 2);
    EXPECT_EQ(TypeInfo<TEnsemble8_15>()->Taille, 1);
    EXPECT_EQ(TypeInfo<TEnsemble1_52>()->Taille, 7);
    EXPECT_EQ(TypeInfo<TSet<TypeJourEssai>>()->Taille, 1);

    const TTypeInfo* info = TypeInfo<TEnsemble8_15>();
    EXPECT_EQ(info->Kind, TTypeKind::tkSet);
    // The element type carries the bounds of the set, not the 0 to 255 of uint8_t.
    EXPECT_EQ(info->TypeElement->MinValue, 8);
    EXPECT_EQ(info->TypeElement->MaxValue, 15);

    // Value v is bit (v mod 8) of byte (v div 8 - min div 8).
    TEnsemble8_15 s{9, 15};
    // Both values fall in byte 1 - 1 = 0: 9 is bit 1 and 15 is bit 7, so 0x02 + 0x80 = 0x82.
    EXPECT_EQ(s.Octets()[0], 0x82);
    TSet<uint8_t, 3, 20> t{3, 8, 20};
    // The minimum 3 lies in byte 0, so no byte is skipped and bits are not shifted to start at 3.
    // Value 3 is bit 3 of byte 0, 8 is bit 0 of byte 1, and 20 is bit 4 of byte 2.
    EXPECT_EQ(t.Octets()[0], 0x08);
    EXPECT_EQ(t.Octets()[1], 0x01);
    EXPECT_EQ(t.Octets()[2], 0x10);
    EXPECT_TRUE(t.Contient(8));
    // Asking about a value outside the bounds simply answers false, whereas including one throws.
    EXPECT_FALSE(t.Contient(2));
    EXPECT_THROW(t.Inclure(21), ERangeError);
    t.Exclure(8);
    EXPECT_EQ(t, (TSet<uint8_t, 3, 20>{3, 20}));

    TSet<TypeJourEssai> jours{TypeJourEssai::JE_Mardi};
    // Addition is union: ordinals 0 and 1 set the two lowest bits, giving 0x03. Subtraction
    // removes the members of the right-hand set.
    EXPECT_EQ((jours + TSet<TypeJourEssai>{TypeJourEssai::JE_Lundi}).Octets()[0], 0x03);
    EXPECT_TRUE((jours - jours).Vide());
}

TEST(TypeInfo, RecordsListTheirFieldsWithOffsetsAndTypes)
{
    const TTypeInfo* info = TypeInfo<TypeFicheEssai>();
    EXPECT_EQ(info->Kind, TTypeKind::tkRecord);
    EXPECT_EQ(info->Nom, QStringLiteral("TypeFicheEssai"));
    EXPECT_EQ(info->Taille, int32_t(sizeof(TypeFicheEssai)));
    // Must stop the test on a mismatch, because the loop below indexes Champs by the same
    // positions.
    ASSERT_EQ(info->Champs.size(), 7u);
    struct Attendu
    {
        const char* Nom;
        size_t Offset;
        const TTypeInfo* Type;
    };
    // Offsets come from offsetof, so padding, such as that between Code and Nom, is whatever the
    // compiler chose.
    const Attendu attendus[] = {
        {"Code", offsetof(TypeFicheEssai, Code), TypeInfo<uint8_t>()},
        {"Nom", offsetof(TypeFicheEssai, Nom), TypeInfo<QString>()},
        {"Horaire", offsetof(TypeFicheEssai, Horaire), TypeInfo<TypeHoraireEssai>()},
        {"Jours", offsetof(TypeFicheEssai, Jours), TypeInfo<TTableauEnum<TypeJourEssai, uint16_t>>()},
        {"Alias", offsetof(TypeFicheEssai, Alias), TypeInfo<std::vector<QString>>()},
        {"Creation", offsetof(TypeFicheEssai, Creation), TypeInfo<TDateTime>()},
        {"Cache", offsetof(TypeFicheEssai, Cache), nullptr},
    };
    for (size_t i = 0; i < std::size(attendus); ++i) {
        SCOPED_TRACE(attendus[i].Nom);
        EXPECT_EQ(info->Champs[i].Nom, QString::fromLatin1(attendus[i].Nom));
        EXPECT_EQ(info->Champs[i].Offset, int32_t(attendus[i].Offset));
        EXPECT_EQ(info->Champs[i].Type, attendus[i].Type);
    }
    EXPECT_EQ(TypeInfo<TypeHoraireEssai>()->Champs[1].Offset, 4);
    // TGUID's fields are those of the Windows layout.
    ASSERT_EQ(TypeInfo<TGUID>()->Champs.size(), 4u);
    // Fields of 4, 2 and 2 bytes come first, so the closing array of 8 bytes starts at offset 8.
    EXPECT_EQ(TypeInfo<TGUID>()->Champs[3].Offset, 8);
    EXPECT_EQ(TypeInfo<TGUID>()->Champs[3].Type->NombreElements, 8);
}

TEST(TypeInfo, StaticArraysKnowTheirIndexAndDynamicArraysTheirElements)
{
    const TTypeInfo* parJour = TypeInfo<TTableauEnum<TypeJourEssai, uint16_t>>();
    EXPECT_EQ(parJour->Kind, TTypeKind::tkArray);
    EXPECT_EQ(parJour->NombreElements, 3);
    EXPECT_EQ(parJour->TypeIndex, TypeInfo<TypeJourEssai>());
    EXPECT_EQ(parJour->TypeElement, TypeInfo<uint16_t>());
    // Three elements of 2 bytes, with nothing stored besides them.
    EXPECT_EQ(parJour->Taille, 6);

    const TTypeInfo* parPosition = TypeInfo<int32_t[3]>();
    EXPECT_EQ(parPosition->NombreElements, 3);
    // A plain array has no index type of its own, so the descriptor supplies a range from 0 to its
    // length minus 1.
    EXPECT_EQ(parPosition->TypeIndex->MinValue, 0);
    EXPECT_EQ(parPosition->TypeIndex->MaxValue, 2);
    EXPECT_EQ((TypeInfo<std::array<QString, 2>>()->TypeElement), TypeInfo<QString>());

    const TTypeInfo* dyn = TypeInfo<std::vector<std::vector<QString>>>();
    EXPECT_EQ(dyn->Kind, TTypeKind::tkDynArray);
    EXPECT_EQ(dyn->TypeElement->TypeElement, TypeInfo<QString>());
    std::vector<std::vector<QString>> v;
    // The vector is passed by address, and the descriptor's functions supply the knowledge of its
    // real type.
    dyn->OperationsTableau->Redimensionner(&v, 2);
    EXPECT_EQ(dyn->OperationsTableau->Longueur(&v), 2);
    // Element gives the address inside the vector, not a copy, which is why the string added here
    // shows up in v[1]. The caller must cast it to the exact element type.
    static_cast<std::vector<QString>*>(dyn->OperationsTableau->Element(&v, 1))->push_back(QStringLiteral("x"));
    EXPECT_EQ(v[1].front(), QStringLiteral("x"));

    // Values are copied and reset through their descriptor.
    TypeFicheEssai a, b;
    a.Nom = QStringLiteral("A");
    a.Alias = {QStringLiteral("B")};
    // Source first, then destination. The record holds a string and a vector that own memory, so
    // copying its raw bytes would leave two owners for the same blocks.
    TypeInfo<TypeFicheEssai>()->Operations.Copier(&a, &b);
    EXPECT_EQ(b.Alias, a.Alias);
    TypeInfo<TypeFicheEssai>()->Operations.Reinitialiser(&a);
    EXPECT_TRUE(a.Nom.isEmpty() && a.Alias.empty());
}

TEST(TypeInfo, ClassReferencesCarryNameParentFactoryAndClassTable)
{
    TClass feuille = TFeuilleEssai::Classe();
    EXPECT_EQ(feuille->Nom, QStringLiteral("TFeuille<Essai>"));
    EXPECT_EQ(feuille->Parent, TAbstraiteEssai::Classe());
    // Three steps up from the leaf: the abstract class, the root, then TObject, whose own parent
    // is null and ends the chain.
    EXPECT_EQ(feuille->Parent->Parent->Parent, TObject::Classe());
    EXPECT_EQ(TObject::Classe()->Parent, nullptr);
    EXPECT_TRUE(feuille->InheritsFrom(TRacineEssai::Classe()));
    EXPECT_FALSE(TRacineEssai::Classe()->InheritsFrom(feuille));
    EXPECT_TRUE(EReadError::Classe()->InheritsFrom(EStreamError::Classe()));

    // The virtual constructor: none for the abstract class, none under another signature.
    EXPECT_EQ((TAbstraiteEssai::Classe()->Fabrique<TRacineEssai::ConstructeurVirtuel>()), nullptr);
    // The signature has to match exactly: long in place of int gives null, never a function to be
    // called with the wrong type.
    EXPECT_EQ((feuille->Fabrique<TRacineEssai*(long)>()), nullptr);
    auto fabrique = feuille->Fabrique<TRacineEssai::ConstructeurVirtuel>();
    ASSERT_NE(fabrique, nullptr);
    // The caller owns what the factory creates. The pointer has the root's type, yet ClassType()
    // still reports the leaf.
    TObjetPossede<TRacineEssai> objet(fabrique(7));
    EXPECT_EQ(objet->Valeur, 7);
    EXPECT_EQ(objet->ClassType(), feuille);

    // Class-level operations: the descendant's own.
    EXPECT_EQ(feuille->TableDe<TRacineEssai::TableClasse>()->Description(), QStringLiteral("feuille"));
    EXPECT_EQ(TAbstraiteEssai::Classe()->TableDe<TRacineEssai::TableClasse>()->Description(), QStringLiteral("racine"));
    // A class outside the family has no such table and answers null, so a caller that accepts any
    // class must test the result before using it.
    EXPECT_EQ(TObject::Classe()->TableDe<TRacineEssai::TableClasse>(), nullptr);

    const TTypeInfo* reference = TypeInfo<TRacineEssai*>();
    EXPECT_EQ(reference->Kind, TTypeKind::tkClass);
    // The descriptor of an object pointer leads back to the class reference, linking the two
    // systems.
    EXPECT_EQ(reference->Classe, TRacineEssai::Classe());
}

} // namespace orv
