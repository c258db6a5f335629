#pragma once
// The root class: what every object of the system can say about itself (its class name and
// class reference) and the construction/destruction steps that descendants refine.

#include "platform/rtti/InfoClasse.h"

#include <QString>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace orv {

struct IInterface;

// The class name of a C++ type as the system names it: the unqualified name, template
// arguments kept.
QString NomDeClasse(const std::type_info& AType);
QString NomDeClasse(std::type_index AType);

template <class T>
TClass InfoClasseDe();

class TObject
{
public:
    using ClasseDeclaree = TObject;
    using ClasseParente = void;
    static constexpr const char* NomClasseRtti = nullptr;

    TObject() = default;
    // An object is an identity (it may hold a descriptor, a handle or counted references):
    // a copy would share them and the first one destroyed would pull them from the other.
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    virtual QString ClassName() const { return NomDeClasse(typeid(*this)); }
    // The reference of the nearest class that declared itself with ORV_CLASSE.
    virtual TClass ClassType() const { return Classe(); }
    static TClass Classe() { return InfoClasseDe<TObject>(); }

    // The IInterface through which the object is handed around; nil for objects that
    // implement no interface.
    virtual IInterface* GetIInterface() { return nullptr; }

    // Runs after the most-derived constructor; objects must be made through Creer<T>() for it
    // to run.
    virtual void AfterConstruction() {}
    // Runs before the destructors, from Free().
    virtual void BeforeDestruction() {}

    // Destroys an object made by Creer<T>(); nothing on nullptr.
    static void Free(TObject* AObjet);

protected:
    // Returns the object's memory; descendants may keep it while references remain.
    virtual void Detruire();
};

// Creates an object and runs its after-construction step.
template <class T, class... A>
T* Creer(A&&... AArgs)
{
    T* objet = new T(std::forward<A>(AArgs)...);
    objet->AfterConstruction();
    return objet;
}

// An object owned by one holder, destroyed with TObject::Free.
struct TLibererObjet
{
    void operator()(TObject* AObjet) const { TObject::Free(AObjet); }
};
template <class T>
using TObjetPossede = std::unique_ptr<T, TLibererObjet>;

// Inside the body of a class deriving from Parent: declares the class to the run-time type
// information (name, parent, virtual constructor, class-level table). Leaves access private.
#define ORV_CLASSE(Nom, Parent) ORV_CLASSE_NOMMEE(Nom, Parent, nullptr)

// The same, with the class name the system gives it when it differs from the C++ name
// (templates).
#define ORV_CLASSE_NOMMEE(Nom, Parent, NomRtti)                                                                        \
public:                                                                                                                \
    using ClasseDeclaree = Nom;                                                                                        \
    using ClasseParente = Parent;                                                                                      \
    static constexpr const char* NomClasseRtti = NomRtti;                                                              \
    static TClass Classe()                                                                                             \
    {                                                                                                                  \
        return ::orv::InfoClasseDe<Nom>();                                                                             \
    }                                                                                                                  \
    TClass ClassType() const override                                                                                  \
    {                                                                                                                  \
        return Classe();                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:

namespace orv_detail {

template <class T, class Signature>
struct FabriqueClasse;

template <class T, class R, class... A>
struct FabriqueClasse<T, R*(A...)>
{
    static R* Creer(A... AArgs) { return ::orv::Creer<T>(std::forward<A>(AArgs)...); }
    static constexpr bool Possible = !std::is_abstract_v<T> && std::is_constructible_v<T, A...>;
};

template <class T>
TInfoClasse ConstruireInfoClasse()
{
    TInfoClasse info;
    info.Nom = T::NomClasseRtti ? QString::fromUtf8(T::NomClasseRtti) : NomDeClasse(typeid(T));
    if constexpr (!std::is_void_v<typename T::ClasseParente>) {
        static_assert(std::is_base_of_v<typename T::ClasseParente, T>, "the parent given to ORV_CLASSE is no base");
        info.Parent = InfoClasseDe<typename T::ClasseParente>();
    }
    info.Type = &typeid(T);
    if constexpr (requires { typename T::ConstructeurVirtuel; }) {
        using Fabrique = FabriqueClasse<T, typename T::ConstructeurVirtuel>;
        if constexpr (Fabrique::Possible) {
            info.FabriqueBrute = reinterpret_cast<TInfoClasse::TypeFabriqueBrute>(&Fabrique::Creer);
            info.SignatureFabrique = &typeid(typename T::ConstructeurVirtuel);
        }
    }
    if constexpr (requires { T::template TableDe<T>(); })
        info.Table = T::template TableDe<T>();
    return info;
}

} // namespace orv_detail

// The reference of a declared class; a class without its own ORV_CLASSE is refused at compile
// time.
template <class T>
TClass InfoClasseDe()
{
    static_assert(std::is_same_v<typename T::ClasseDeclaree, T>, "the class lacks ORV_CLASSE");
    static const TInfoClasse info = orv_detail::ConstruireInfoClasse<T>();
    return &info;
}

} // namespace orv
