#pragma once
// Parameters: named, typed, serialisable values. A parameter holds a name, a release flag and one
// value, uses the value methods of its type, and answers the parameter interface of its type so
// that a reader can ask for the value with the right type. Parameters live by their interface
// references: they are always created free-at-zero.

#include "foundation/ObjetInterfacable.h"
#include "serialisation/Methodes.h"
#include "serialisation/Serialisation.h"

namespace orv {

struct ICustomParametre : IInterface
{
    static constexpr TGUID IID = "{1E1B3732-7B06-4F59-AEFD-42FB1C176AE6}"_guid;
    virtual QString GetNom() = 0;
    virtual void SetNom(const QString& ANom) = 0;
    virtual bool GetLibererValeur() = 0;
    virtual void SetLibererValeur(bool ALibererValeur) = 0;
    // The name, the flag, then the value: a parameter of another type raises EIntfCastError
    // once the name and the flag are copied.
    virtual void Copier(ICustomParametre* AParametre) = 0;

protected:
    ~ICustomParametre() = default;
};

// The two operations of every parameter interface.
template <class T>
struct IParametreDe : virtual ICustomParametre
{
    virtual T GetValeur() = 0;
    virtual void SetValeur(const T& AValeur) = 0;

protected:
    ~IParametreDe() = default;
};

#define ORV_INTERFACE_PARAMETRE(Nom, TypeValeur, Guid)                                                                 \
    struct Nom : IParametreDe<TypeValeur>                                                                              \
    {                                                                                                                  \
        static constexpr TGUID IID = Guid##_guid;                                                                      \
                                                                                                                       \
    protected:                                                                                                         \
        ~Nom() = default;                                                                                              \
    };

ORV_INTERFACE_PARAMETRE(IParametreBooleen, bool, "{BB724B66-4DB2-412F-97E0-C83D40888493}")
ORV_INTERFACE_PARAMETRE(IParametreByteArray, TByteDynArray, "{60F1DA2A-91F1-40FF-AB3C-C28EB53E8267}")
ORV_INTERFACE_PARAMETRE(IParametreCardinal, uint32_t, "{3876637E-0BD0-4A5F-89D1-E4C5525CB419}")
ORV_INTERFACE_PARAMETRE(IParametreDateTime, TDateTime, "{4BE75FF8-C12C-42F6-83D8-71A45509477F}")
ORV_INTERFACE_PARAMETRE(IParametreInt64, int64_t, "{5B2A8738-BB69-4192-A5CF-2179D99F5F71}")
ORV_INTERFACE_PARAMETRE(IParametreInteger, int32_t, "{F90C7656-A512-40A2-928E-3ECD57D22DBF}")
ORV_INTERFACE_PARAMETRE(IParametreIntegerArray, TIntegerDynArray, "{B932B854-AE5E-47B2-90A3-0EE48ED04DD3}")
ORV_INTERFACE_PARAMETRE(IParametreReal, double, "{5D8B95CA-9F89-477D-84F2-416E4BBA9F0E}")
ORV_INTERFACE_PARAMETRE(IParametreString, QString, "{6D8697E6-0023-4FFE-B7F1-DEFE28B0A871}")

#undef ORV_INTERFACE_PARAMETRE

// On a parameter class's meta-information: the meta-information of its value type.
struct IAvecMetaInfoTypeDonnee : IInterface
{
    static constexpr TGUID IID = "{562E19EB-E9DE-4043-8C4C-C79148289B61}"_guid;
    virtual void GetMetaInfoTypeDonnee(Ref<IInterface>& AMetaInfo) = 0;
    virtual void SetMetaInfoTypeDonnee(IInterface* AMetaInfo) = 0;

protected:
    ~IAvecMetaInfoTypeDonnee() = default;
};

// On a value type's meta-information: the meta-information of the first parameter class declared
// for it.
struct IAvecClasseParametre : IInterface
{
    static constexpr TGUID IID = "{C4474EA3-44F0-4A50-B99A-5DFF3744F4F9}"_guid;
    virtual void GetMetaInfoClasseParametre(Ref<IInterface>& AMetaInfo) = 0;
    virtual void SetMetaInfoClasseParametre(IInterface* AMetaInfo) = 0;
    // Does nothing.
    virtual void SetClasseParametre(TClass AClasse) = 0;

protected:
    ~IAvecClasseParametre() = default;
};

// Holds the value type's meta-information (counted). When it goes, the value type's link back
// is cleared if it still names the parameter class it belongs to.
class TAvecMetaInfoTypeDonnee : public TObjetInterfacable, public IAvecMetaInfoTypeDonnee
{
    ORV_CLASSE(TAvecMetaInfoTypeDonnee, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAvecMetaInfoTypeDonnee)
public:
    // AMetaInfoClasseParametre: the parameter class's meta-information that it extends (not counted).
    TAvecMetaInfoTypeDonnee(IInterface* AMetaInfoTypeDonnee, IInterface* AMetaInfoClasseParametre);
    ~TAvecMetaInfoTypeDonnee() override;

    void GetMetaInfoTypeDonnee(Ref<IInterface>& AMetaInfo) override { AMetaInfo = FMetaInfoTypeDonnee; }
    void SetMetaInfoTypeDonnee(IInterface* AMetaInfo) override { FMetaInfoTypeDonnee = Ref<IInterface>(AMetaInfo); }

private:
    Ref<IInterface> FMetaInfoTypeDonnee;
    IInterface* FMetaInfoClasseParametre;
};

// Holds the parameter class's meta-information without counting it, so that the two
// meta-informations do not keep each other alive.
class TAvecClasseParametre : public TObjetInterfacable, public IAvecClasseParametre
{
    ORV_CLASSE(TAvecClasseParametre, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAvecClasseParametre)
public:
    explicit TAvecClasseParametre(IInterface* AMetaInfoClasseParametre)
        : FMetaInfoClasseParametre(AMetaInfoClasseParametre)
    {}

    void GetMetaInfoClasseParametre(Ref<IInterface>& AMetaInfo) override
    {
        AMetaInfo = Ref<IInterface>(FMetaInfoClasseParametre);
    }
    void SetMetaInfoClasseParametre(IInterface* AMetaInfo) override { FMetaInfoClasseParametre = AMetaInfo; }
    void SetClasseParametre(TClass) override {}

    // Clears the link when it names AMetaInfo, without touching what it names.
    void OublierSi(IInterface* AMetaInfo);

private:
    IInterface* FMetaInfoClasseParametre;
};

class TCustomParametre : public TObjetSerialisable,
                         public IFSPourTrace,
                         public IFSElements,
                         public virtual ICustomParametre
{
    ORV_CLASSE(TCustomParametre, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IFSPourTrace, IFSElements, ICustomParametre)
public:
    // Class operations: the instantiators' declaration, and the value type's meta-information.
    struct TableClasse : TTableDeclarationMetaInfo
    {
        Ref<IMetaInfo> (*DeclarerMetaInfoTypeDonnee)() = nullptr;
    };
    template <class C>
    static const TTableClasse* TableDe()
    {
        static const TableClasse table = [] {
            TableClasse t;
            t.DeclarerMetaInfo = &C::DeclarerMetaInfo;
            if constexpr (requires { &C::DeclarerMetaInfoTypeDonnee; })
                t.DeclarerMetaInfoTypeDonnee = &C::DeclarerMetaInfoTypeDonnee;
            return t;
        }();
        return &table;
    }

    // Free-at-zero whatever is asked.
    explicit TCustomParametre(bool AAutoLiberation = true);

    QString GetNom() override { return FNom; }
    void SetNom(const QString& ANom) override { FNom = ANom; }
    bool GetLibererValeur() override { return FLibererValeur; }
    void SetLibererValeur(bool ALibererValeur) override { FLibererValeur = ALibererValeur; }
    void Copier(ICustomParametre* AParametre) override;

    virtual void SerialiserValeur(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void DeserialiserValeur(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;

    // Default scope: the name, the flag, the value.
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    // Elements scope: the value alone, the name travelling outside the parameter.
    void EcrireElements(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void LireElements(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    // Trace scope: the elements "Nom", "LibererValeur" and "Valeur".
    void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    // Class operation: the class's meta-information, declared on first request and linked to its
    // value type's.
    static Ref<IMetaInfoClasse> GetMetaInfoClasse(TClass AClasse);
    void GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo) override;

protected:
    QString FNom;
    bool FLibererValeur = false;
};

// The parameter of one value type, with its value methods and its interface.
template <class TMethodesValeur, class IParametre>
class TParametreDe : public TCustomParametre, public IParametre
{
    ORV_INTERFACES(TCustomParametre, IParametre)
public:
    using TypeValeur = typename TMethodesValeur::TypeValeur;

    explicit TParametreDe(bool AAutoLiberation = true) : TCustomParametre(AAutoLiberation) {}
    ~TParametreDe() override { TMethodesValeur::Vider(FValeur, FLibererValeur); }

    TypeValeur GetValeur() override { return FValeur; }
    void SetValeur(const TypeValeur& AValeur) override
    {
        TMethodesValeur::Vider(FValeur, FLibererValeur);
        FValeur = AValeur;
    }
    void Copier(ICustomParametre* AParametre) override
    {
        TCustomParametre::Copier(AParametre);
        SetValeur(As<IParametre>(AParametre)->GetValeur());
    }

    void SerialiserValeur(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override
    {
        TMethodesValeur::Serialiser(FValeur, AFormateur, AFormat);
    }
    // The value as read, without emptying first.
    void DeserialiserValeur(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override
    {
        FValeur = TMethodesValeur::Deserialiser(AFormateur, AFormat);
    }

    static Ref<IMetaInfo> DeclarerMetaInfoTypeDonnee() { return TMethodesValeur::DeclarerMetaInfo(); }

private:
    TypeValeur FValeur{};
};

#define ORV_CLASSE_PARAMETRE(Nom, Methodes, Interface)                                                                 \
    class Nom : public TParametreDe<Methodes, Interface>                                                               \
    {                                                                                                                  \
        ORV_CLASSE(Nom, TCustomParametre)                                                                              \
    public:                                                                                                            \
        using TParametreDe::TParametreDe;                                                                              \
    };

ORV_CLASSE_PARAMETRE(TParametreBooleen, TMethodesBooleen, IParametreBooleen)
ORV_CLASSE_PARAMETRE(TParametreByteArray, TMethodesByteArray, IParametreByteArray)
ORV_CLASSE_PARAMETRE(TParametreCardinal, TMethodesCardinal, IParametreCardinal)
ORV_CLASSE_PARAMETRE(TParametreDateTime, TMethodesDateTime, IParametreDateTime)
ORV_CLASSE_PARAMETRE(TParametreInt64, TMethodesInt64, IParametreInt64)
ORV_CLASSE_PARAMETRE(TParametreInteger, TMethodesInteger, IParametreInteger)
ORV_CLASSE_PARAMETRE(TParametreIntegerArray, TMethodesIntegerArray, IParametreIntegerArray)
ORV_CLASSE_PARAMETRE(TParametreReal, TMethodesReal, IParametreReal)
ORV_CLASSE_PARAMETRE(TParametreString, TMethodesString, IParametreString)

#undef ORV_CLASSE_PARAMETRE

void InitialiserUniteParametres();

} // namespace orv
