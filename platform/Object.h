#pragma once
// The root class: what every object of the system can say about itself (its class name) and
// the construction/destruction steps that descendants refine.

#include <QString>
#include <typeinfo>
#include <utility>

// The class name of a C++ type as the system names it: the unqualified name, template
// arguments kept.
QString NomDeClasse(const std::type_info& AType);

class TObject
{
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    virtual QString ClassName() const { return NomDeClasse(typeid(*this)); }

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
