#pragma once
// Class references: what the system knows of a class at run time. A class is named (the name
// travels in files and frames), knows its parent, and may offer a virtual constructor and
// class-level virtual operations, both chosen by the hierarchy that declares them.
//
// A class declares itself with ORV_CLASSE(Name, Parent) (platform/Object.h); its reference is
// Name::Classe(), and an object's is ClassType().

#include <QString>
#include <typeinfo>

namespace orv {

class TObject;

// Base of the tables of class-level virtual operations. A hierarchy that needs some declares
// `struct TableClasse : <parent's table or TTableClasse>` and
// `template <class C> static const TTableClasse* TableDe()`, which answers the table of class C
// (its entries naming C's own static operations, so that a descendant's overrides win).
struct TTableClasse
{
    virtual ~TTableClasse() = default;
};

// The table of type TTable of class C, filled once by ARemplir (a hierarchy's RemplirTable<C>,
// through which each level adds its entries to its parent's).
template <class TTable, class C>
const TTableClasse* TableRemplie(void (*ARemplir)(TTable&))
{
    static const TTable table = [ARemplir] {
        TTable t;
        ARemplir(t);
        return t;
    }();
    return &table;
}

struct TInfoClasse
{
    QString Nom;
    const TInfoClasse* Parent = nullptr;
    const std::type_info* Type = nullptr;

    // The virtual constructor, of the signature the hierarchy declares
    // (`using ConstructeurVirtuel = TRacine*(arguments)`); nil for an abstract class or one
    // without a constructor of that signature.
    using TypeFabriqueBrute = void (*)();
    TypeFabriqueBrute FabriqueBrute = nullptr;
    const std::type_info* SignatureFabrique = nullptr;

    const TTableClasse* Table = nullptr;

    const QString& ClassName() const { return Nom; }
    // True for the class itself and its descendants.
    bool InheritsFrom(const TInfoClasse* AClasse) const;

    // The virtual constructor of signature Signature (a function type such as
    // TObjetSerialisable*(bool)), nil when the class has none of that signature.
    template <class Signature>
    Signature* Fabrique() const
    {
        if (FabriqueBrute == nullptr || SignatureFabrique == nullptr || *SignatureFabrique != typeid(Signature))
            return nullptr;
        return reinterpret_cast<Signature*>(FabriqueBrute);
    }

    // The class-level operations of the hierarchy that declares TTable, nil when the class
    // belongs to none.
    template <class TTable>
    const TTable* TableDe() const
    {
        return dynamic_cast<const TTable*>(Table);
    }
};

// A class reference; nil is the nil class.
using TClass = const TInfoClasse*;

} // namespace orv
