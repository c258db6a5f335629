#pragma once
// The base object of everything handed around through interfaces: reference counted, and
// able to live as a part of another object (aggregation), in which case its counts, and its
// queries when asked, go to the container.

#include "platform/com/Interface.h"
#include "platform/rtl/Object.h"

#include <vector>

namespace orv {

struct IAvecConteneur : IInterface
{
    static constexpr TGUID IID = "{9F05F894-1D75-4419-9290-49726A62FAA8}"_guid;
    virtual Ref<IInterface> GetConteneur() = 0;
    virtual bool SetConteneur(IInterface* AConteneur, bool ADeleguerQueryInterface) = 0;

protected:
    ~IAvecConteneur() = default;
};

struct IInterfaceExtensible : IInterface
{
    static constexpr TGUID IID = "{E9500582-8844-43F5-AF12-3923B0E5892D}"_guid;
    virtual bool AjouterExtension(const TGUID& AGuid, IAvecConteneur* AExtension) = 0;

protected:
    ~IInterfaceExtensible() = default;
};

// Objects of this model belong to the main thread: counts are plain, not atomic.
class TObjetInterfacable : public TObject, public IAvecConteneur
{
    ORV_CLASSE(TObjetInterfacable, TObject)
public:
    // ALibererAZero: True for objects used only through interfaces (the last release frees
    // them); False for objects that an owner frees with Free().
    explicit TObjetInterfacable(bool ALibererAZero = true);
    ~TObjetInterfacable() override;
    TObjetInterfacable(const TObjetInterfacable&) = delete;
    TObjetInterfacable& operator=(const TObjetInterfacable&) = delete;

    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override;
    int32_t _AddRef() override;
    int32_t _Release() override;

    // Clears AInterface, then looks AIID up in the class's interface table; on success
    // AInterface holds a counted pointer of the interface asked for.
    virtual bool ObtenirInterface(const TGUID& AIID, void*& AInterface);

    Ref<IInterface> GetConteneur() override;
    bool SetConteneur(IInterface* AConteneur, bool ADeleguerQueryInterface) override;

    // Frees the object now when nothing holds it, otherwise at its last release.
    void LibererQuandInutilise();

    void AfterConstruction() override;
    void BeforeDestruction() override;

    // The object's IInterface (the one that stands for the object itself).
    IInterface* AsIInterface() { return static_cast<IAvecConteneur*>(this); }
    IInterface* GetIInterface() override { return AsIInterface(); }

    int32_t CompteurPropre() const { return FRefCount; }
    bool LibereAZero() const { return FLibererAZero; }

protected:
    // Freed while own references remain, the object lives on until the last of them goes,
    // which finishes the destruction. Destroyed while one of its releases is still being
    // forwarded to its container, it keeps its memory until that release has returned.
    void Detruire() override;
    // Drops one reference that an aggregated part moved onto this object, without the
    // free-at-zero check: used while the object itself attaches a part.
    void RetirerReferenceSansLiberer();

private:
    // One release being forwarded to the container, kept on the stack of the _Release that
    // forwards it: the container's release may destroy this object, and then only the frame
    // is left to tell it, and to give the memory back once the outermost forward returns.
    struct TReleaseTransmise
    {
        TReleaseTransmise* Precedente;
        void* MemoireARendre = nullptr;
    };

    int32_t ReleaseParConteneur();
    void DetruireSansExceptions();

    int32_t FRefCount = 0;
    IInterface* FConteneur = nullptr; // not counted
    bool FDeleguerQueryInterface = false;
    bool FLibererAZero;
    bool FConstructionTerminee = false;
    bool FDestructionEnCours = false;
    // Set by a Free made while own references remained.
    bool FDestructionDifferee = false;
    // The innermost of the releases in progress; nil when none.
    TReleaseTransmise* FReleasesEnCours = nullptr;
};

// Counts are plain, and changed on the main thread only (debug builds stop at a count changed
// elsewhere). Within this scope the calling thread may change them too: the code that opens it
// holds the lock that guards every use of the objects it counts, or counts objects that no
// other thread can reach yet (made by the thread and not handed over). The meta-information
// registry's critical section opens one for as long as it is held.
class TPorteeComptageHorsThreadPrincipal
{
public:
    TPorteeComptageHorsThreadPrincipal() { Ouvrir(); }
    ~TPorteeComptageHorsThreadPrincipal() { Fermer(); }
    TPorteeComptageHorsThreadPrincipal(const TPorteeComptageHorsThreadPrincipal&) = delete;
    TPorteeComptageHorsThreadPrincipal& operator=(const TPorteeComptageHorsThreadPrincipal&) = delete;

    // The same for a lock entered and left by two separate calls; scopes nest.
    static void Ouvrir();
    static void Fermer();
};

// Objects whose construction must run the after-construction step: created through Creer<T>.
template <class T, class... A>
Ref<T> CreerRef(A&&... AArgs)
{
    return Ref<T>(Creer<T>(std::forward<A>(AArgs)...));
}

// The outermost container of an object.
Ref<IInterface> GetConteneurRacine(IInterface* AInterface);

// An object that accepts further interfaces at run time: aggregated parts registered under a
// GUID answer queries for that GUID.
class TObjetInterfacableExtensible : public TObjetInterfacable, public IInterfaceExtensible
{
    ORV_CLASSE(TObjetInterfacableExtensible, TObjetInterfacable)
    ORV_IINTERFACE(TObjetInterfacable)
public:
    explicit TObjetInterfacableExtensible(bool ALibererAZero = true) : TObjetInterfacable(ALibererAZero) {}
    ~TObjetInterfacableExtensible() override;

    bool AjouterExtension(const TGUID& AGuid, IAvecConteneur* AExtension) override;
    bool ObtenirInterface(const TGUID& AIID, void*& AInterface) override;

private:
    // GUID -> the extension's interface pointer for that GUID, not counted.
    std::vector<std::pair<TGUID, IInterface*>>* FExtensions = nullptr;
};

// Hook called by unit initialisations and finalisations; it records nothing.
void TracerModule(const QString& ATexte);

} // namespace orv
