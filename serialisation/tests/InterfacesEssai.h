/*
 * Gives the tests small, known shapes to describe, call and serialise: plain structs, a list, an
 * array, two sets, serialisable objects and interfaces. An invokable interface is declared in two
 * steps: a list macro spells out its methods, then the struct bearing the same name takes an
 * identifier. The objects carry their state through a formatter, so a value can be written out and
 * read back into an instance. In the multicast tests, handlers implement IEcouteEssai, while
 * IServiceVide stands for a service without methods.
 */
#pragma once
// Sample invokable interfaces and values shared by the tests of the service descriptions and of
// the call contract.

#include "platform/rtti/Ensemble.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/Serialisation.h"

#include <array>
#include <vector>

namespace orv {

struct TypeFicheEssai
{
    int32_t Numero = 0;
    QString Nom;
    bool operator==(const TypeFicheEssai&) const = default;
};
// Boost.Describe only knows the members named here. A field added to the struct but not to this
// list stays invisible to code that walks the description.
BOOST_DESCRIBE_STRUCT(TypeFicheEssai, (), (Numero, Nom))

struct TypeTripleEssai
{
    int32_t A = 0;
    int32_t B = 0;
    int32_t C = 0;
};
BOOST_DESCRIBE_STRUCT(TypeTripleEssai, (), (A, B, C))

using TypeEnsembleLarge = TSet<uint8_t, 0, 31>;
using TypeEnsembleEtroit = TSet<uint8_t, 8, 15>;
using TypeListeFiches = std::vector<TypeFicheEssai>;
using TypeTroisEntiers = std::array<int32_t, 3>;

// A serialisable object passed by value (its content comes back in place).
class TObjetEssai : public TObjetSerialisable
{
    ORV_CLASSE(TObjetEssai, TObjetSerialisable)
public:
    explicit TObjetEssai(bool AAutoLiberation = false) : TObjetSerialisable(AAutoLiberation) {}
    // Writes Valeur, then Texte; Deserialiser has to read them in the same order. The class format
    // argument is left unnamed because the layout does not depend on it.
    void Serialiser(IFormatter* F, TypeClasseFormatSerialisation) override
    {
        F->WriteInteger(Valeur);
        F->WriteString(Texte);
    }
    void Deserialiser(IFormatter* F, TypeClasseFormatSerialisation) override
    {
        F->ReadInteger(Valeur);
        F->ReadString(Texte);
    }
    int32_t Valeur = 0;
    QString Texte;
};

class TAutreObjetEssai : public TObjetSerialisable
{
    ORV_CLASSE(TAutreObjetEssai, TObjetSerialisable)
public:
    explicit TAutreObjetEssai(bool AAutoLiberation = false) : TObjetSerialisable(AAutoLiberation) {}
};

struct IEssaiElement : IInterface
{
    static constexpr TGUID IID = "{40C21C05-1DB5-4DAC-9259-330E754F3A51}"_guid;
    virtual QString Libelle() = 0;

protected:
    // Protected, so code that only holds an IEssaiElement pointer cannot delete the object through
    // it.
    ~IEssaiElement() = default;
};

class TElementEssai : public TObjetSerialisable, public IEssaiElement
{
    ORV_CLASSE(TElementEssai, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IEssaiElement)
public:
    // AAutoLiberation defaults to true here, whereas the two object classes above default to
    // false.
    explicit TElementEssai(bool AAutoLiberation = true) : TObjetSerialisable(AAutoLiberation) {}
    QString Libelle() override { return FLibelle; }
    void Serialiser(IFormatter* F, TypeClasseFormatSerialisation) override { F->WriteString(FLibelle); }
    void Deserialiser(IFormatter* F, TypeClasseFormatSerialisation) override { F->ReadString(FLibelle); }
    QString FLibelle;
};

// An entry gives the calling convention, the result type, the name, then one (mode, type, name)
// group per parameter. Echouer has no group at all, and Melanger puts two sets with different
// bounds side by side, 0 to 31 and 8 to 15.
#define ORV_METHODES_IServiceEssai(METHODE)                                                                            \
    METHODE(ccStdCall, int32_t, Ajouter, (valeur, int32_t, AValeur), (const, QString, ATexte))                         \
    METHODE(ccStdCall, QString, Nommer, (valeur, int32_t, ANumero))                                                    \
    METHODE(ccStdCall, void, Doubler, (var, int32_t, AValeur), (out, QString, ATrace))                                 \
    METHODE(ccSafeCall, int32_t, Compter, (const, TypeFicheEssai, AFiche), (const_tableau, int32_t, AValeurs))         \
    METHODE(ccSafeCall, void, Echouer)                                                                                 \
    METHODE(ccStdCall, void, Melanger, (const, TypeTripleEssai, ATriple), (const, double, AReel),                      \
            (valeur, TypeEnsembleLarge, ALarge), (valeur, TypeEnsembleEtroit, AEtroit))                                \
    METHODE(ccStdCall, TypeListeFiches, Lister, (valeur, int32_t, ANombre))                                            \
    METHODE(ccStdCall, void, Completer, (valeur, TObjetEssai*, AObjet), (out, Ref<IEssaiElement>, AElement))           \
    METHODE(ccStdCall, int32_t, Sommer, (const, TypeTroisEntiers, ATrois), (var, TypeListeFiches, AFiches))
struct IServiceEssai : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceEssai, IInterface, "{856F50F9-6D2E-497C-A738-E84EC884A3B1}")
};

// Expands to nothing, so the interface adds no method of its own but still has its own identifier.
#define ORV_METHODES_IServiceVide(METHODE)
struct IServiceVide : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceVide, IInterface, "{856F50F9-6D2E-497C-A738-E84EC884A3B2}")
};

// The notification interface of the multicast tests.
#define ORV_METHODES_IEcouteEssai(METHODE)                                                                             \
    METHODE(ccStdCall, void, Signaler, (const, QString, ATexte), (var, int32_t, ACompte))
// The modes show in the signature that TEcoute overrides: (const, QString) becomes const QString&
// and (var, int32_t) becomes int32_t&, so targets called in turn can update one counter.
struct IEcouteEssai : IInterface
{
    ORV_INTERFACE_INVOCABLE(IEcouteEssai, IInterface, "{856F50F9-6D2E-497C-A738-E84EC884A3B3}")
};

} // namespace orv
