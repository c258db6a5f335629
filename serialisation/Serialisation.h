#pragma once
// The object side of serialisation. A serialisable object writes and reads its own content
// through a formatter; the formatter frames it with the name of its class's meta-information,
// on which instantiators re-create objects of the class. What an object writes depends on the
// scope passed along with it: a scope class picks the object's interface for that scope, and
// falls back to IFSTout.

#include "foundation/MetaInfo.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/I_Formatter.h"

namespace orv {

ORV_RESOURCESTRING(Serialisation_RS_ClasseNonDeclaree_S, u"La classe %1 ne déclare pas ses informations de type")
ORV_RESOURCESTRING(Serialisation_RS_ClasseNonInstanciable_S, u"La classe %1 ne peut pas être instanciée")

// The scope interfaces: what an object writes and reads in each scope.
struct IFSTout : IInterface
{
    static constexpr TGUID IID = "{F6766612-2D48-4121-A057-46E58AF0585A}"_guid;
    virtual void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;

protected:
    ~IFSTout() = default;
};

struct IFSPourTrace : IInterface
{
    static constexpr TGUID IID = "{D4A6F564-CD4E-408B-98B6-96CCB6025934}"_guid;
    virtual void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;

protected:
    ~IFSPourTrace() = default;
};

struct IFSElements : IInterface
{
    static constexpr TGUID IID = "{AAFF827C-3801-422D-9B48-C8EE525F3E50}"_guid;
    virtual void EcrireElements(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void LireElements(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;

protected:
    ~IFSElements() = default;
};

struct IFSFichierCommandes : IInterface
{
    static constexpr TGUID IID = "{E6ADD6D5-013E-48E1-A802-9EACCB18B426}"_guid;
    virtual void EcrireFichierCommandes(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void LireFichierCommandes(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;

protected:
    ~IFSFichierCommandes() = default;
};

struct IFSModeRequete : IInterface
{
    static constexpr TGUID IID = "{3F828176-B7DA-4D94-90E9-EB1D10C367B5}"_guid;
    virtual void EcrireModeRequete(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void LireModeRequete(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;

protected:
    ~IFSModeRequete() = default;
};

struct IFSModeReponse : IInterface
{
    static constexpr TGUID IID = "{6B787D55-DE66-44C9-B1AD-CD53F57D8B4D}"_guid;
    virtual void EcrireModeReponse(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void LireModeReponse(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;

protected:
    ~IFSModeReponse() = default;
};

// The scope of the parameter serialisers' memory sizes (registered here, declared with them).
inline constexpr TGUID IID_IFSJustePourTailleMemoire = "{DBEA9D74-394D-432C-9693-05C901AE209B}"_guid;

// A scope class: never instantiated by its users, who pass its reference (Classe()) with every
// object to write or read. Descendants are told apart with dynamic_cast, as classes are.
class TCustomFormatSerialisation
{
public:
    virtual ~TCustomFormatSerialisation() = default;
    virtual void Serialiser(IInterface* AObjet, IFormatter* AFormateur) const = 0;
    virtual void Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const = 0;

    // Through the object's IInterface; nothing for an object without one.
    void EcrireObjet(TObject* AObjet, IFormatter* AFormateur) const;
    void LireObjet(TObject* AObjet, IFormatter* AFormateur) const;
};

// Everything the object holds: stored sections, service arguments, and the default of every
// other scope.
class TFSTout : public TCustomFormatSerialisation
{
public:
    static TypeClasseFormatSerialisation Classe();
    void Serialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
    void Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
};

// A readable account for the debugging traces; reading in this scope does nothing.
class TFSPourTrace : public TFSTout
{
public:
    static TypeClasseFormatSerialisation Classe();
    void Serialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
    void Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
};

// The parameters carried by a base-parameter modification command.
class TFSElements : public TFSTout
{
public:
    static TypeClasseFormatSerialisation Classe();
    void Serialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
    void Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
};

// The modification commands of a database file's command sections.
class TFSFichierCommandes : public TFSTout
{
public:
    static TypeClasseFormatSerialisation Classe();
    void Serialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
    void Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
};

// The request part of a network order.
class TFSModeRequete : public TFSTout
{
public:
    static TypeClasseFormatSerialisation Classe();
    void Serialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
    void Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
};

// The answer part of a network order.
class TFSModeReponse : public TFSTout
{
public:
    static TypeClasseFormatSerialisation Classe();
    void Serialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
    void Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
};

// The class-level operation of the serialisable hierarchies: attaching the class's
// instantiators to its meta-information. A class that needs another instantiator declares its
// own static DeclarerMetaInfo.
struct TTableDeclarationMetaInfo : TTableClasse
{
    void (*DeclarerMetaInfo)(TClass AClasse, IMetaInfoClasse* AMetaInfo) = nullptr;
};
template <class C>
const TTableClasse* TableDeclarationMetaInfoDe()
{
    static const TTableDeclarationMetaInfo table = [] {
        TTableDeclarationMetaInfo t;
        t.DeclarerMetaInfo = &C::DeclarerMetaInfo;
        return t;
    }();
    return &table;
}

// The meta-information of a class of those hierarchies, its instantiators declared on first
// request.
Ref<IMetaInfoClasse> MetaInfoClasseDeclaree(TClass AClasse);
// The same for an object's class; a class without its own ORV_CLASSE, which would travel under
// its parent's name, is refused.
Ref<IMetaInfoClasse> MetaInfoClasseDeclaree(const TObject& AObjet);

// Instantiators live as extensions of a class's meta-information.
struct IInstanciateur : IInterface
{
    static constexpr TGUID IID = "{5449CB8D-ED4A-4D07-BB78-D8E2E1175E9C}"_guid;
    // A new object, owned by the caller.
    virtual TObject* Instancier() = 0;
    // A new object, handed over to the reference answered.
    virtual Ref<IInterface> InstancierInterface() = 0;

protected:
    ~IInstanciateur() = default;
};

class TObjetSerialisable;
class TChampsPersistants;

struct IInstanciateurObjetSerialisable : IInterface
{
    static constexpr TGUID IID = "{A664AAF8-770B-407F-A93F-BDA33DEF5137}"_guid;
    virtual TObjetSerialisable* InstancierObjetSerialisable(bool AAutoLiberation) = 0;

protected:
    ~IInstanciateurObjetSerialisable() = default;
};

class TCustomInstanciateur : public TObjetInterfacable, public IInstanciateur
{
    ORV_CLASSE(TCustomInstanciateur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInstanciateur)
public:
    // Free-at-zero: the meta-information's reference governs it.
    explicit TCustomInstanciateur(TClass AClasse) : TObjetInterfacable(true), FClasse(AClasse) {}

    Ref<IInterface> InstancierInterface() override;

    // Attaches a new instantiator of class TInstanciateur for AClasse to AMetaInfo under AGuid.
    template <class TInstanciateur>
    static void Attacher(TClass AClasse, IMetaInfoClasse* AMetaInfo, const TGUID& AGuid = IInstanciateur::IID)
    {
        Ref<TInstanciateur> instanciateur = CreerRef<TInstanciateur>(AClasse);
        AMetaInfo->AjouterExtension(AGuid, instanciateur.get());
    }

protected:
    // The class's virtual constructor of that signature; a class without one raises.
    template <class Signature>
    Signature* Fabrique() const
    {
        Signature* fabrique = FClasse->Fabrique<Signature>();
        if (fabrique == nullptr)
            throw Exception(Serialisation_RS_ClasseNonInstanciable_S().arg(FClasse->Nom));
        return fabrique;
    }

    TClass FClasse;
};

class TInstanciateurObjetSerialisable : public TCustomInstanciateur, public IInstanciateurObjetSerialisable
{
    ORV_CLASSE(TInstanciateurObjetSerialisable, TCustomInstanciateur)
    ORV_INTERFACES(TCustomInstanciateur, IInstanciateurObjetSerialisable)
public:
    // AClasse: a class descending from TObjetSerialisable.
    explicit TInstanciateurObjetSerialisable(TClass AClasse);

    // The class's virtual constructor with free-at-zero off.
    TObject* Instancier() override;
    TObjetSerialisable* InstancierObjetSerialisable(bool AAutoLiberation) override;
};

// Base of the objects a formatter writes and reads back through their class name. A
// descendant declares itself with ORV_CLASSE and keeps the constructor (bool AAutoLiberation),
// its virtual constructor, to be re-created when read.
class TObjetSerialisable : public TObjetInterfacable, public IFSTout, public IAvecMetaInfoClasse
{
    ORV_CLASSE(TObjetSerialisable, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFSTout, IAvecMetaInfoClasse)
public:
    using ConstructeurVirtuel = TObjetSerialisable*(bool);

    using TableClasse = TTableDeclarationMetaInfo;
    template <class C>
    static const TTableClasse* TableDe()
    {
        return TableDeclarationMetaInfoDe<C>();
    }

    explicit TObjetSerialisable(bool AAutoLiberation) : TObjetInterfacable(AAutoLiberation) {}

    // The fields in their one fixed order (ChampsPersistants.h), each class after its parent's;
    // none here.
    virtual void TransfererChamps(TChampsPersistants& AChamps);
    // Write and read the fields that TransfererChamps lists. A class whose layout is not a list
    // of fields overrides these instead.
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    // Class operation: attaches two TInstanciateurObjetSerialisable to the meta-information.
    static void DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo);
    // Class operation: the meta-information of a serialisable class, declared on first request.
    static Ref<IMetaInfoClasse> GetMetaInfoClasse(TClass AClasse);

    // The meta-information of the object's class.
    void GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo) override;
};

// The reserved flag that table articles write first: one Boolean False.
void EcrireIndicateurReserve(IFormatter* AFormateur);
void LireIndicateurReserve(IFormatter* AFormateur);

} // namespace orv
