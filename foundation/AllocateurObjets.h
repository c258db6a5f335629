#pragma once
// Fixed-size elements carved from blocks that grow geometrically, so that articles, backups and
// journal entries cost no heap allocation each; released elements are reused first (last
// released, first reused). Elements keep their address for their whole life.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace orv {

ORV_RESOURCESTRING(AllocateurObjets_RS_RestitutionDouble, u"Élément rendu deux fois à l'allocateur")
ORV_RESOURCESTRING(AllocateurObjets_RS_ChampApresAllocation,
                   u"Un champ ne peut plus être ajouté aux éléments d'un allocateur qui en a déjà alloué")

struct TypeBlocMemoire;
using TypePtrBlocMemoire = TypeBlocMemoire*;

// The header at the start of every block; the elements follow it in the same allocation.
struct TypeBlocMemoire
{
    void* Adresse;                    // first element
    int32_t NbElems;                  // elements of the block
    TypePtrBlocMemoire BlocPrecedent; // the block allocated before
};

class TAllocateurParBloc : public TObject
{
public:
    // Nothing is allocated yet. AAlignement: what the elements' address must be a multiple of
    // (a power of two; at least a pointer's, at most the blocks' own).
    TAllocateurParBloc(int32_t ATailleElement, int32_t ANbElementsPremierBloc,
                       size_t AAlignement = alignof(std::max_align_t));
    ~TAllocateurParBloc() override;
    TAllocateurParBloc(const TAllocateurParBloc&) = delete;
    TAllocateurParBloc& operator=(const TAllocateurParBloc&) = delete;

    // Grows the element size by ANombreOctets and answers the previous size: the offset of the
    // added bytes in every element. Only before the first allocation (EInvalidOperation after).
    int32_t AjouterChamp(int32_t ANombreOctets);
    // ANombre elements about to be asked for: the next block holds what the current one lacks
    // for them (elements given back and reused are not counted).
    void PrevoirElements(int32_t ANombre);
    void* Allouer();
    // Gives an element back. In debug builds a second return of the same element raises
    // EInvalidPointer and changes nothing.
    void Restituer(void* AElement);
    // Frees every block; every element is invalid afterwards.
    virtual void Clear();

    // Elements handed out minus elements given back.
    int32_t Count() const { return FNbElemsAlloues; }
    int32_t TailleElement() const { return FTailleBloc; }

protected:
    // The allocator written in the element's owner slot, nil when the element is not in use
    // (or when elements have no owner slot).
    TAllocateurParBloc* Proprietaire(const void* AElement) const;
    // Calls AAction(element) for every element of every block, the never-used elements of
    // the current block apart. Under AddressSanitizer the elements not in use are poisoned:
    // AAction tells them apart with Proprietaire or the list of released elements, never by
    // reading them.
    template <class TAction>
    void ParcourirElements(TAction&& AAction);

    TypePtrBlocMemoire FDernierBloc = nullptr;
    int32_t FNbElemsAlloues = 0;
    int32_t FTailleBloc;
    int32_t FOffsetOwner = 0;
    int32_t FNbElementsProchaineAlloc;
    int32_t FNbElemsAvantNouvelleAlloc = 0;
    void* FAddrRecyclage = nullptr;
    void* FAddrElementLibre = nullptr;
    size_t FAlignement;

private:
    void NouveauBloc();
    // The bytes of an element that its user and the allocator reach: the size (at least a
    // link's) plus, in debug builds, a state word that catches a double return.
    size_t TailleUtile() const;
    // Distance between two elements: TailleUtile rounded up to the elements' alignment.
    size_t Pas() const;
};

template <class TAction>
void TAllocateurParBloc::ParcourirElements(TAction&& AAction)
{
    const size_t pas = Pas();
    for (TypePtrBlocMemoire bloc = FDernierBloc; bloc != nullptr; bloc = bloc->BlocPrecedent) {
        auto* element = static_cast<std::byte*>(bloc->Adresse);
        auto* fin = element + pas * size_t(bloc->NbElems);
        if (bloc == FDernierBloc)
            fin = static_cast<std::byte*>(FAddrElementLibre);
        for (; element < fin; element += pas)
            AAction(static_cast<void*>(element));
    }
}

template <class T>
constexpr bool ChampsAFinaliserDe()
{
    if constexpr (requires { T::ChampsAFinaliser; })
        return T::ChampsAFinaliser;
    else
        return true;
}

// What the raw-object allocator needs of a class: its name and size, how to set up an instance
// in zeroed memory, and how to destroy one.
struct TypeClasseObjets
{
    QString (*Nom)();
    int32_t TailleInstance;
    // Sets up an instance in zeroed memory: the fields keep their zero or default values.
    TObject* (*Initialiser)(void* AMemoire);
    // Finalises the instance's fields (strings, counted references...) without the steps of
    // destruction that precede them.
    void (*Finaliser)(TObject* AObjet);
    // The class or an ancestor holds fields that need finalising.
    bool ChampsAFinaliser;
    // alignof of the class: its instances sit that far apart at least, no more than needed (a
    // table's article of 152 bytes took 160 at the largest alignment, 800 KB over 100,000 users).
    int32_t Alignement;
};

// The description of class T. Every class of the system has a virtual destructor, so nothing
// tells a class with fields to finalise from one without: a class states it with
// `static constexpr bool ChampsAFinaliser`, and is taken to have such fields otherwise.
template <class T>
const TypeClasseObjets& DescriptionClasse()
{
    static_assert(std::is_base_of_v<TObject, T>);
    static_assert(alignof(T) <= alignof(std::max_align_t));
    static const TypeClasseObjets classe{
        [] { return NomDeClasse(typeid(T)); },
        int32_t(sizeof(T)),
        [](void* AMemoire) -> TObject* { return new (AMemoire) T(); },
        [](TObject* AObjet) { static_cast<T*>(AObjet)->~T(); },
        ChampsAFinaliserDe<T>(),
        int32_t(alignof(T)),
    };
    return classe;
}

// Objects of one class created in the allocator's elements, without a heap allocation each.
class TAllocateurRawObjects : public TAllocateurParBloc
{
public:
    // AClasse: DescriptionClasse<T>(). ADestructeurNecessaire: objects are destroyed through
    // their destructor (their BeforeDestruction runs first); otherwise only their fields are
    // finalised.
    TAllocateurRawObjects(const TypeClasseObjets& AClasse, int32_t ATailleBlocInitial, bool ADestructeurNecessaire);
    ~TAllocateurRawObjects() override;

    void Clear() override;
    virtual void DetruireObjet(TObject* AObjet);
    // An instance in zeroed memory, set up without any constructor argument.
    virtual TObject* AllouerObjet();
    // Destroys every object still in use.
    void DetruireTousLesObjets();

    const TypeClasseObjets& ClasseObjets() const { return FClass; }

protected:
    const TypeClasseObjets& FClass;
    bool FDestructeurNecessaire;
    bool FCleanupNecessaire;
};

} // namespace orv
