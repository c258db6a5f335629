#pragma once
// The run-time library's lists of objects and of interfaces: a list of objects that may own
// (free) them, and a list of counted interface references whose operations are guarded by a
// lock of their own.

#include "platform/com/Interface.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

#include <mutex>
#include <vector>

namespace orv {

class TObjectList : public TObject
{
public:
    explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    ~TObjectList() override;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;

    int Add(TObject* AObjet);
    int IndexOf(const TObject* AObjet) const;
    // Removes the first occurrence, freeing it when the list owns its objects; answers its
    // index, -1 when absent.
    int Remove(TObject* AObjet);
    // Removes the first occurrence without freeing it; answers it, nullptr when absent.
    TObject* Extract(TObject* AObjet);
    // Raises EListError for an index out of range.
    void Delete(int AIndice);
    void Clear();

    int Count() const { return int(FObjets.size()); }
    TObject* Items(int AIndice) const;
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool AOwnsObjects) { FOwnsObjects = AOwnsObjects; }

    auto begin() const { return FObjets.begin(); }
    auto end() const { return FObjets.end(); }

private:
    void VerifierIndice(int AIndice) const;

    std::vector<TObject*> FObjets;
    bool FOwnsObjects;
};

class TInterfaceList : public TObject
{
public:
    TInterfaceList() = default;
    TInterfaceList(const TInterfaceList&) = delete;
    TInterfaceList& operator=(const TInterfaceList&) = delete;

    int Add(const Ref<IInterface>& AInterface);
    // By the identity of the IInterface pointer given.
    int IndexOf(const IInterface* AInterface) const;
    int Remove(const IInterface* AInterface);
    void Delete(int AIndice);
    void Clear();
    int Count() const;
    Ref<IInterface> Items(int AIndice) const;

private:
    void VerifierIndice(int AIndice) const;

    mutable std::recursive_mutex FVerrou;
    std::vector<Ref<IInterface>> FInterfaces;
};

} // namespace orv
