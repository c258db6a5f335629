#pragma once
// Interfaces with GUIDs and reference counts.
//
// An interface is an abstract struct deriving (non-virtually) from IInterface and declaring
// `static constexpr TGUID IID`. A class that implements further interfaces lists them with
// ORV_INTERFACES, which routes every IInterface entry of the class to one implementation and
// answers the listed IIDs. Distinct interfaces of one object are distinct pointers, as the
// registries that compare stored interface pointers expect.

#include "platform/com/Guid.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace orv {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

struct IInterface
{
    static constexpr TGUID IID = "{00000000-0000-0000-C000-000000000046}"_guid;
    // Answers S_OK and a counted interface pointer in AObjet, or E_NOINTERFACE and nullptr.
    virtual HRESULT QueryInterface(const TGUID& AIID, void** AObjet) = 0;
    virtual int32_t _AddRef() = 0;
    virtual int32_t _Release() = 0;

protected:
    ~IInterface() = default;
};

namespace orv_detail {
template <class T>
concept AvecAsIInterface = requires(T* t)
{
    {
        t->AsIInterface()
        } -> std::convertible_to<IInterface*>;
};
} // namespace orv_detail

// The IInterface of an interface pointer, or of an object that offers AsIInterface().
template <class T>
IInterface* VersIInterface(T* AObjet)
{
    if (AObjet == nullptr)
        return nullptr;
    if constexpr (orv_detail::AvecAsIInterface<T>)
        return AObjet->AsIInterface();
    else
        return AObjet;
}

// A counted reference to an interface (or to an object with _AddRef/_Release).
template <class I>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(I* AObjet) : FObjet(AObjet)
    {
        if (FObjet)
            FObjet->_AddRef();
    }
    Ref(const Ref& AAutre) : Ref(AAutre.FObjet) {}
    Ref(Ref&& AAutre) noexcept : FObjet(std::exchange(AAutre.FObjet, nullptr)) {}
    template <class J>
    requires std::is_convertible_v<J*, I*> Ref(const Ref<J>& AAutre) : Ref(static_cast<I*>(AAutre.get())) {}
    template <class J>
    requires std::is_convertible_v<J*, I*> Ref(Ref<J>&& AAutre)
    noexcept : FObjet(AAutre.Detach()) {}
    ~Ref() { Vider(); }

    Ref& operator=(const Ref& AAutre)
    {
        Ref(AAutre).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& AAutre) noexcept
    {
        Ref(std::move(AAutre)).swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t)
    {
        Vider();
        return *this;
    }

    // Adopts a pointer whose reference is already counted (as QueryInterface answers it).
    static Ref Attach(I* AObjet)
    {
        Ref r;
        r.FObjet = AObjet;
        return r;
    }
    // Gives up the pointer without releasing it.
    I* Detach() { return std::exchange(FObjet, nullptr); }

    // Releases the reference; the field is cleared before the release so that code run by a
    // destruction sees nil.
    void Vider()
    {
        if (I* objet = std::exchange(FObjet, nullptr))
            objet->_Release();
    }

    I* get() const { return FObjet; }
    I* operator->() const { return FObjet; }
    I& operator*() const { return *FObjet; }
    explicit operator bool() const { return FObjet != nullptr; }
    void swap(Ref& AAutre) noexcept { std::swap(FObjet, AAutre.FObjet); }

    template <class J>
    bool operator==(const Ref<J>& AAutre) const
    {
        return static_cast<const void*>(FObjet) == static_cast<const void*>(AAutre.get());
    }
    bool operator==(std::nullptr_t) const { return FObjet == nullptr; }

private:
    I* FObjet = nullptr;
};

// Supports: the interface I of an object, nil when it does not support it.
template <class I, class T>
Ref<I> Supports(T* AObjet)
{
    IInterface* base = VersIInterface(AObjet);
    if (base == nullptr)
        return {};
    void* sortie = nullptr;
    if (base->QueryInterface(I::IID, &sortie) != S_OK || sortie == nullptr)
        return {};
    return Ref<I>::Attach(static_cast<I*>(sortie));
}

template <class I, class T>
Ref<I> Supports(const Ref<T>& AObjet)
{
    return Supports<I>(AObjet.get());
}

template <class I, class T>
bool Supports(T* AObjet, Ref<I>& ASortie)
{
    ASortie = Supports<I>(AObjet);
    return bool(ASortie);
}

template <class I, class T>
bool Supports(const Ref<T>& AObjet, Ref<I>& ASortie)
{
    return Supports<I>(AObjet.get(), ASortie);
}

// The interface cast: nil stays nil; an object that does not support I raises EIntfCastError.
template <class I, class T>
Ref<I> As(T* AObjet)
{
    if (AObjet == nullptr)
        return {};
    Ref<I> r = Supports<I>(AObjet);
    if (!r)
        throw EIntfCastError(SysUtils_RS_IntfCastError());
    return r;
}

template <class I, class T>
Ref<I> As(const Ref<T>& AObjet)
{
    return As<I>(AObjet.get());
}

namespace orv_detail {
template <class I, class C>
bool EssayerInterface(C& ASelf, const TGUID& AIID, void*& AInterface)
{
    if (!(AIID == I::IID))
        return false;
    // Through a reference: interfaces may be virtual bases, and no null check is wanted.
    I& interface = static_cast<I&>(ASelf);
    interface._AddRef();
    AInterface = &interface;
    return true;
}

// Answers, counted, the pointer of the first listed interface whose IID is asked.
template <class C, class... Is>
bool TrouverInterface(C* ASelf, const TGUID& AIID, void*& AInterface)
{
    return (EssayerInterface<Is>(*ASelf, AIID, AInterface) || ...);
}
} // namespace orv_detail

// Inside a class deriving from Base (a TObjetInterfacable descendant) that implements further
// interfaces: routes every IInterface entry of the class to Base's implementation.
#define ORV_IINTERFACE(Base)                                                                                           \
public:                                                                                                                \
    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override                                                  \
    {                                                                                                                  \
        return Base::QueryInterface(AIID, AObjet);                                                                     \
    }                                                                                                                  \
    int32_t _AddRef() override                                                                                         \
    {                                                                                                                  \
        return Base::_AddRef();                                                                                        \
    }                                                                                                                  \
    int32_t _Release() override                                                                                        \
    {                                                                                                                  \
        return Base::_Release();                                                                                       \
    }                                                                                                                  \
                                                                                                                       \
private:

// The same, with the class's interface table: the listed interfaces, then Base's table.
#define ORV_INTERFACES(Base, ...)                                                                                      \
    ORV_IINTERFACE(Base)                                                                                               \
public:                                                                                                                \
    bool ObtenirInterface(const TGUID& AIID, void*& AInterface) override                                               \
    {                                                                                                                  \
        AInterface = nullptr;                                                                                          \
        if (::orv::orv_detail::TrouverInterface<std::remove_pointer_t<decltype(this)>, __VA_ARGS__>(this, AIID,        \
                                                                                                    AInterface))       \
            return true;                                                                                               \
        return Base::ObtenirInterface(AIID, AInterface);                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:

} // namespace orv
