/*
 * Two lists over vectors, one of plain object pointers and one of counted references, sharing a
 * helper that throws EListError for a bad index. The object list takes no lock, and its ownership
 * flag is read at the moment of removal, so it decides then whether an object is freed or merely
 * dropped. The interface list takes its recursive mutex in each public operation, and an object
 * removed from it lives on while other references remain.
 */
#include "platform/rtl/ListesObjets.h"

#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

namespace {
[[noreturn]] void IndiceHorsLimites(int AIndice)
{
    throw EListError(Format(SysUtils_RS_IndexListeHorsLimites(), {AIndice}));
}
} // namespace

TObjectList::~TObjectList()
{
    Clear();
}

// With three objects, 0 to 2 pass and -1 or 3 throws; an empty list refuses every index.
void TObjectList::VerifierIndice(int AIndice) const
{
    if (AIndice < 0 || AIndice >= Count())
        IndiceHorsLimites(AIndice);
}

int TObjectList::Add(TObject* AObjet)
{
    FObjets.push_back(AObjet);
    return Count() - 1;
}

int TObjectList::IndexOf(const TObject* AObjet) const
{
    auto it = std::find(FObjets.begin(), FObjets.end(), AObjet);
    return it == FObjets.end() ? -1 : int(it - FObjets.begin());
}

int TObjectList::Remove(TObject* AObjet)
{
    int indice = IndexOf(AObjet);
    if (indice >= 0)
        Delete(indice);
    return indice;
}

// Even an owning list hands the object over here: the caller must free it from then on.
TObject* TObjectList::Extract(TObject* AObjet)
{
    int indice = IndexOf(AObjet);
    if (indice < 0)
        return nullptr;
    FObjets.erase(FObjets.begin() + indice);
    return AObjet;
}

void TObjectList::Delete(int AIndice)
{
    VerifierIndice(AIndice);
    TObject* objet = FObjets[size_t(AIndice)];
    // Erased before it is freed, so a destructor that searches the list no longer finds the
    // object.
    FObjets.erase(FObjets.begin() + AIndice);
    if (FOwnsObjects)
        TObject::Free(objet);
}

void TObjectList::Clear()
{
    // Taken out first: a destructor that looks at the list sees it empty.
    std::vector<TObject*> objets;
    objets.swap(FObjets);
    if (FOwnsObjects)
        for (TObject* objet : objets)
            TObject::Free(objet);
}

TObject* TObjectList::Items(int AIndice) const
{
    VerifierIndice(AIndice);
    return FObjets[size_t(AIndice)];
}

// Takes no lock itself: callers already hold FVerrou.
void TInterfaceList::VerifierIndice(int AIndice) const
{
    if (AIndice < 0 || AIndice >= int(FInterfaces.size()))
        IndiceHorsLimites(AIndice);
}

int TInterfaceList::Add(const Ref<IInterface>& AInterface)
{
    std::lock_guard verrou(FVerrou);
    FInterfaces.push_back(AInterface);
    return int(FInterfaces.size()) - 1;
}

int TInterfaceList::IndexOf(const IInterface* AInterface) const
{
    std::lock_guard verrou(FVerrou);
    auto it = std::find_if(FInterfaces.begin(), FInterfaces.end(),
                           [&](const Ref<IInterface>& r) { return r.get() == AInterface; });
    return it == FInterfaces.end() ? -1 : int(it - FInterfaces.begin());
}

int TInterfaceList::Remove(const IInterface* AInterface)
{
    std::lock_guard verrou(FVerrou);
    // IndexOf and Delete lock again, which the recursive mutex allows; holding it across both
    // keeps the index valid between them.
    int indice = IndexOf(AInterface);
    if (indice >= 0)
        Delete(indice);
    return indice;
}

void TInterfaceList::Delete(int AIndice)
{
    Ref<IInterface> retiree;
    {
        std::lock_guard verrou(FVerrou);
        VerifierIndice(AIndice);
        retiree = std::move(FInterfaces[size_t(AIndice)]);
        FInterfaces.erase(FInterfaces.begin() + AIndice);
    }
    // Released outside the lock: a destructor may come back to the list.
}

void TInterfaceList::Clear()
{
    // Declared before the lock, so destroyed after it: the references are released once this
    // call's lock is gone.
    std::vector<Ref<IInterface>> retirees;
    std::lock_guard verrou(FVerrou);
    retirees.swap(FInterfaces);
}

int TInterfaceList::Count() const
{
    std::lock_guard verrou(FVerrou);
    return int(FInterfaces.size());
}

Ref<IInterface> TInterfaceList::Items(int AIndice) const
{
    std::lock_guard verrou(FVerrou);
    VerifierIndice(AIndice);
    // The counted copy is made under the lock, so the object outlives a removal by another thread.
    return FInterfaces[size_t(AIndice)];
}

} // namespace orv
