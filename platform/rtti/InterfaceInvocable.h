#pragma once
// Invokable interfaces: interfaces whose methods are described at run time, can be implemented
// at run time by one handler (a forwarder), and can be called by number from a call frame (a
// dispatcher).
//
// An interface is declared from one list of its own methods, in slot order, named
// ORV_METHODES_<Interface>; each entry is
//     METHODE(convention, result type, name, (mode, type, name), ...)
// with the convention ccStdCall, ccSafeCall, ccReg, ccCdecl or ccPascal, the result type void
// for a procedure, and each parameter's mode one of
//     valeur          T                 by value
//     const           const T&          const
//     var             T&                var
//     out             T&                out (the callee writes it)
//     tableau         TOpenArray<T>     open array of T
//     const_tableau   TOpenArray<T>     const open array of T
// (types are single tokens or aliases: a type with a comma needs an alias; a parameter may bear
// any name, none meets a name that the declaration generates). Then, inside the interface's body:
//
//     #define ORV_METHODES_IServiceExemple(METHODE) <backslash>
//         METHODE(ccStdCall, int32_t, Ajouter, (valeur, int32_t, AValeur)) <backslash>
//         METHODE(ccSafeCall, QString, Nom, (out, int32_t, ALongueur))
//     struct IServiceExemple : IInterface
//     {
//         ORV_INTERFACE_INVOCABLE(IServiceExemple, IInterface, "{...}")
//     };
//
// declares the pure virtual methods, the GUID (IID), the method table (InfoInvocable()), the
// dispatcher and the forwarder. The parent is IInterface or another invokable interface; the
// methods are numbered after the three of IInterface and after the parent's. A method name
// appears once per interface. Object-reference parameters passed by value carry the address
// flag, as the type information of such parameters does.

#include "platform/rtl/ResourceString.h"
#include "platform/rtti/CadreAppel.h"
#include "platform/rtti/TypeInfo.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(InterfaceInvocable_RS_InterfaceNonRecensee_S,
                   u"L'interface %1 n'est pas recensée comme interface invocable")

// The root of invokable interfaces: IInterface itself, under the name service interfaces give it.
using IInvokable = IInterface;

struct TInfoParametreMethode
{
    QString Nom;
    TParamFlags Drapeaux;
    const TTypeInfo* Type = nullptr;
};

struct TInfoMethodeInterface
{
    QString Nom;
    TCallConv Convention = TCallConv::ccReg;
    // Nil for a procedure.
    const TTypeInfo* TypeResultat = nullptr;
    std::vector<TInfoParametreMethode> Parametres;
};

// What a forwarder is: an object implementing the interface, whose calls all go to one
// receiver, destroyed by its owner.
class TTransmetteurInterface
{
public:
    virtual ~TTransmetteurInterface() = default;
    // The implemented interface, as QueryInterface answers it for the interface's GUID.
    virtual void* InterfaceGeneree() = 0;
    // The same pointer seen as IInterface.
    virtual IInterface* IInterfaceGeneree() = 0;
};

struct TInfoInterfaceInvocable
{
    TGUID Guid;
    QString Nom;
    // Nil when the parent is IInterface.
    const TInfoInterfaceInvocable* Parent = nullptr;
    // The interface's own methods, in slot order.
    std::vector<TInfoMethodeInterface> Methodes;
    // Number of the first own method: 3 plus the parent's methods.
    int32_t PremierNumero = 3;

    // Calls method ANumeroMethode (IInterface's three included) on AInterface, the pointer that
    // QueryInterface answers for Guid, with the frame's values; raises ERangeError for a number
    // outside the interface.
    void (*Repartir)(void* AInterface, int32_t ANumeroMethode, TCadreAppel& AAppel) = nullptr;
    // AInterface (as above) seen as IInterface.
    IInterface* (*VersIInterface)(void* AInterface) = nullptr;
    // A new forwarder whose every call, IInterface's included, goes to ARecepteur.
    std::unique_ptr<TTransmetteurInterface> (*CreerTransmetteur)(IRecepteurAppels* ARecepteur) = nullptr;

    int32_t NombreMethodes() const { return PremierNumero + int32_t(Methodes.size()); }
    // Every method after IInterface's, the ancestors' first.
    std::vector<const TInfoMethodeInterface*> MethodesHeritees() const;
};

// Invokable interfaces known by GUID (descriptions read from a stream name an interface only by
// its GUID). Each unit that publishes interfaces lists them from its initialisation.
class TRegistreInterfacesInvocables
{
public:
    // AType: the type information of an interface reference Ref<I> of an invokable I.
    static void Recenser(const TTypeInfo* AType);
    static void Retirer(const TTypeInfo* AType);
    // Nil when no interface of that GUID was listed.
    static const TTypeInfo* Trouver(const TGUID& AGuid);
};

namespace orv_detail {

struct TModeValeur
{};
struct TModeConst
{};
struct TModeVar
{};
struct TModeOut
{};
struct TModeTableau
{};
struct TModeConstTableau
{};

template <class Mode, class T>
TParamFlags DrapeauxParametre()
{
    if constexpr (std::is_same_v<Mode, TModeConst>)
        return {TParamFlag::pfConst};
    else if constexpr (std::is_same_v<Mode, TModeVar>)
        return {TParamFlag::pfVar};
    else if constexpr (std::is_same_v<Mode, TModeOut>)
        return {TParamFlag::pfOut};
    else if constexpr (std::is_same_v<Mode, TModeTableau>)
        return {TParamFlag::pfArray};
    else if constexpr (std::is_same_v<Mode, TModeConstTableau>)
        return {TParamFlag::pfConst, TParamFlag::pfArray};
    else if constexpr (std::is_pointer_v<T>)
        return {TParamFlag::pfAddress};
    else
        return {};
}

template <class Mode, class T>
TInfoParametreMethode InfoParametre(const char* ANom)
{
    return {QString::fromLatin1(ANom), DrapeauxParametre<Mode, T>(), TypeInfo<T>()};
}

template <class R>
const TTypeInfo* TypeResultatDe()
{
    if constexpr (std::is_void_v<R>)
        return nullptr;
    else
        return TypeInfo<R>();
}

template <class I>
constexpr int32_t NombreMethodesDe()
{
    if constexpr (std::is_same_v<I, IInterface>)
        return 3;
    else
        return I::NombreMethodesTotal_;
}

template <class I>
const TInfoInterfaceInvocable* InfoParentDe()
{
    if constexpr (std::is_same_v<I, IInterface>)
        return nullptr;
    else
        return I::InfoInvocable();
}

void RepartirIInterface(IInterface* ACible, int32_t ANumeroMethode, TCadreAppel& AAppel);

template <class I>
void RepartirSur(I* ACible, int32_t ANumeroMethode, TCadreAppel& AAppel)
{
    if constexpr (std::is_same_v<I, IInterface>)
        RepartirIInterface(ACible, ANumeroMethode, AAppel);
    else
        I::Repartir_(ACible, ANumeroMethode, AAppel);
}

template <TCallConv C, class I, class R, class... P>
void RepartirMethode(I* ACible, R (I::*AMethode)(P...), TCadreAppel& AAppel)
{
    RejouerCadre<C, R, P...>(
        AAppel, [&](auto&&... AArgs) -> R { return (ACible->*AMethode)(std::forward<decltype(AArgs)>(AArgs)...); });
}

// The root of every forwarder of I: IInterface's methods go to the receiver as methods 0 to 2.
template <class I>
class TTransmetteurRacine : public I, public TTransmetteurInterface
{
public:
    explicit TTransmetteurRacine(IRecepteurAppels* ARecepteur) : FRecepteur(ARecepteur) {}
    void* InterfaceGeneree() override { return static_cast<I*>(this); }
    IInterface* IInterfaceGeneree() override { return static_cast<I*>(this); }

    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override
    {
        return Transmettre<TCallConv::ccStdCall, HRESULT>(FRecepteur, InterfaceGeneree(), 0, AIID, AObjet);
    }
    int32_t _AddRef() override { return Transmettre<TCallConv::ccStdCall, int32_t>(FRecepteur, InterfaceGeneree(), 1); }
    int32_t _Release() override
    {
        return Transmettre<TCallConv::ccStdCall, int32_t>(FRecepteur, InterfaceGeneree(), 2);
    }

protected:
    IRecepteurAppels* RecepteurAppels_() const { return FRecepteur; }

private:
    IRecepteurAppels* FRecepteur;
};

// The forwarder of I: the root, then the overrides of each interface from IInterface down.
template <class I, class Racine>
struct ChaineTransmetteur
{
    using Type = typename I::template TransmetteurMethodes_<
        typename ChaineTransmetteur<typename I::ParentInvocable, Racine>::Type>;
};
template <class Racine>
struct ChaineTransmetteur<IInterface, Racine>
{
    using Type = Racine;
};

template <class I>
class TTransmetteur final : public ChaineTransmetteur<I, TTransmetteurRacine<I>>::Type
{
    using Base = typename ChaineTransmetteur<I, TTransmetteurRacine<I>>::Type;

public:
    using Base::Base;
};

template <class I>
std::unique_ptr<TTransmetteurInterface> CreerTransmetteurDe(IRecepteurAppels* ARecepteur)
{
    return std::make_unique<TTransmetteur<I>>(ARecepteur);
}

template <class I, class F>
const TInfoInterfaceInvocable* ConstruireInfoInterface(const char* ANom, F ADecrireMethodes)
{
    static const TInfoInterfaceInvocable info = [&] {
        TInfoInterfaceInvocable i;
        i.Guid = I::IID;
        i.Nom = QString::fromLatin1(ANom);
        i.Parent = InfoParentDe<typename I::ParentInvocable>();
        i.PremierNumero = I::PremierNumero_;
        ADecrireMethodes(i.Methodes);
        i.Repartir = [](void* AInterface, int32_t ANumero, TCadreAppel& AAppel) {
            I::Repartir_(static_cast<I*>(AInterface), ANumero, AAppel);
        };
        i.VersIInterface = [](void* AInterface) -> IInterface* { return static_cast<I*>(AInterface); };
        i.CreerTransmetteur = &CreerTransmetteurDe<I>;
        return i;
    }();
    return &info;
}

} // namespace orv_detail

// Iteration over macro arguments (up to 256 of them).
#define ORV_PP_PARENS ()
#define ORV_PP_EXPAND(...) ORV_PP_EXPAND4(ORV_PP_EXPAND4(ORV_PP_EXPAND4(ORV_PP_EXPAND4(__VA_ARGS__))))
#define ORV_PP_EXPAND4(...) ORV_PP_EXPAND3(ORV_PP_EXPAND3(ORV_PP_EXPAND3(ORV_PP_EXPAND3(__VA_ARGS__))))
#define ORV_PP_EXPAND3(...) ORV_PP_EXPAND2(ORV_PP_EXPAND2(ORV_PP_EXPAND2(ORV_PP_EXPAND2(__VA_ARGS__))))
#define ORV_PP_EXPAND2(...) ORV_PP_EXPAND1(ORV_PP_EXPAND1(ORV_PP_EXPAND1(ORV_PP_EXPAND1(__VA_ARGS__))))
#define ORV_PP_EXPAND1(...) __VA_ARGS__
// M(a1), M(a2), ... separated by commas; nothing for no argument.
#define ORV_PP_LISTE(M, ...) __VA_OPT__(ORV_PP_EXPAND(ORV_PP_LISTE_SUITE(M, __VA_ARGS__)))
#define ORV_PP_LISTE_SUITE(M, A, ...) M A __VA_OPT__(, ORV_PP_LISTE_ENCORE ORV_PP_PARENS(M, __VA_ARGS__))
#define ORV_PP_LISTE_ENCORE() ORV_PP_LISTE_SUITE

#define ORV_TYPE_PARAM_valeur(T) T
#define ORV_TYPE_PARAM_const(T) const T&
#define ORV_TYPE_PARAM_var(T) T&
#define ORV_TYPE_PARAM_out(T) T&
#define ORV_TYPE_PARAM_tableau(T) TOpenArray<T>
#define ORV_TYPE_PARAM_const_tableau(T) TOpenArray<T>
#define ORV_MODE_PARAM_valeur ::orv::orv_detail::TModeValeur
#define ORV_MODE_PARAM_const ::orv::orv_detail::TModeConst
#define ORV_MODE_PARAM_var ::orv::orv_detail::TModeVar
#define ORV_MODE_PARAM_out ::orv::orv_detail::TModeOut
#define ORV_MODE_PARAM_tableau ::orv::orv_detail::TModeTableau
#define ORV_MODE_PARAM_const_tableau ::orv::orv_detail::TModeConstTableau

#define ORV_DECL_PARAM_(Mode, T, Nom) ORV_TYPE_PARAM_##Mode(T) Nom
// Inside the forwarder the parameters take names of their own, so that no declared name can meet
// a name of the forwarder's (its base, the method numbers, the types it passes on).
#define ORV_DECL_ARG_(Mode, T, Nom) ORV_TYPE_PARAM_##Mode(T) OrvArg_##Nom
#define ORV_NOM_ARG_(Mode, T, Nom) OrvArg_##Nom
#define ORV_INFO_PARAM_(Mode, T, Nom) ::orv::orv_detail::InfoParametre<ORV_MODE_PARAM_##Mode, T>(#Nom)

#define ORV_DECLARER_METHODE_(Conv, R, Nom, ...) virtual R Nom(ORV_PP_LISTE(ORV_DECL_PARAM_, __VA_ARGS__)) = 0;
#define ORV_NUMERO_METHODE_(Conv, R, Nom, ...) NumeroPropre_##Nom,
#define ORV_INFO_METHODE_(Conv, R, Nom, ...)                                                                           \
    OrvMethodes_.push_back(TInfoMethodeInterface{QStringLiteral(#Nom),                                                 \
                                                 TCallConv::Conv,                                                      \
                                                 ::orv::orv_detail::TypeResultatDe<R>(),                               \
                                                 {ORV_PP_LISTE(ORV_INFO_PARAM_, __VA_ARGS__)}});
#define ORV_TRANSMETTRE_METHODE_(Conv, R, Nom, ...)                                                                    \
    R Nom(ORV_PP_LISTE(ORV_DECL_ARG_, __VA_ARGS__)) override                                                           \
    {                                                                                                                  \
        return ::orv::orv_detail::Transmettre<TCallConv::Conv, R>(                                                     \
            this->RecepteurAppels_(), this->InterfaceGeneree(),                                                        \
            PremierNumero_ + NumeroPropre_##Nom __VA_OPT__(, ORV_PP_LISTE(ORV_NOM_ARG_, __VA_ARGS__)));                \
    }
#define ORV_REPARTIR_METHODE_(Conv, R, Nom, ...)                                                                       \
    case PremierNumero_ + NumeroPropre_##Nom:                                                                          \
        ::orv::orv_detail::RepartirMethode<TCallConv::Conv>(OrvCible_, &ClasseInvocable_::Nom, OrvAppel_);             \
        return;

// Inside the body of the interface Nom deriving from Parent; AGuid is its braced GUID text.
#define ORV_INTERFACE_INVOCABLE(Nom, Parent, AGuid)                                                                    \
public:                                                                                                                \
    static constexpr TGUID IID = TGUID::Parse(AGuid);                                                                  \
    using ParentInvocable = Parent;                                                                                    \
    using ClasseInvocable_ = Nom;                                                                                      \
    enum NumerosMethodes_ : int32_t { ORV_METHODES_##Nom(ORV_NUMERO_METHODE_) NombreMethodesPropres_ };                \
    [[maybe_unused]] static constexpr int32_t PremierNumero_ = ::orv::orv_detail::NombreMethodesDe<Parent>();          \
    [[maybe_unused]] static constexpr int32_t NombreMethodesTotal_ = PremierNumero_ + NombreMethodesPropres_;          \
                                                                                                                       \
    ORV_METHODES_##Nom(ORV_DECLARER_METHODE_)                                                                          \
                                                                                                                       \
        static const TInfoInterfaceInvocable*                                                                          \
        InfoInvocable()                                                                                                \
    {                                                                                                                  \
        return ::orv::orv_detail::ConstruireInfoInterface<Nom>(#Nom,                                                   \
                                                               [](std::vector<TInfoMethodeInterface>& OrvMethodes_) {  \
                                                                   (void)OrvMethodes_;                                 \
                                                                   ORV_METHODES_##Nom(ORV_INFO_METHODE_)               \
                                                               });                                                     \
    }                                                                                                                  \
    static void Repartir_(Nom* OrvCible_, int32_t OrvNumero_, TCadreAppel& OrvAppel_)                                  \
    {                                                                                                                  \
        switch (OrvNumero_) {                                                                                          \
            ORV_METHODES_##Nom(ORV_REPARTIR_METHODE_) default                                                          \
                : if (OrvNumero_ < 0 || OrvNumero_ >= PremierNumero_) throw ERangeError(                               \
                      CadreAppel_RS_NumeroMethode_D().arg(OrvNumero_));                                                \
            ::orv::orv_detail::RepartirSur<Parent>(OrvCible_, OrvNumero_, OrvAppel_);                                  \
        }                                                                                                              \
    }                                                                                                                  \
    template <class OrvB_>                                                                                             \
    struct TransmetteurMethodes_ : OrvB_                                                                               \
    {                                                                                                                  \
        using OrvB_::OrvB_;                                                                                            \
        ORV_METHODES_##Nom(ORV_TRANSMETTRE_METHODE_)                                                                   \
    };                                                                                                                 \
                                                                                                                       \
protected:                                                                                                             \
    ~Nom() = default;                                                                                                  \
                                                                                                                       \
public:

} // namespace orv
