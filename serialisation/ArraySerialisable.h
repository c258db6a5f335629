#pragma once
// Serialisable growable arrays: a capacity step, an optional always-sorted mode with or without
// duplicates, searches by halving while the array is known sorted, and one fixed serialised
// form. The element type's work is that of its value methods (Methodes.h).
//
// The capacity is a number the array keeps and reports; storage is taken only for the
// elements held, so a capacity read from outside costs no memory.

#include "serialisation/Methodes.h"
#include "serialisation/Parametres.h"
#include "serialisation/Serialisation.h"

#include <QString>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ArraySerialisable_RS_IncrementInvalide_D,
                   u"Le pas d'agrandissement d'un tableau doit valoir au moins 1 (%0:d)")

class TCustomArray;

struct IInstanciateurArray : IInterface
{
    static constexpr TGUID IID = "{B9AD983F-083C-4B52-9A4A-45B3A69D1595}"_guid;
    // A new array of the class, owned by the caller.
    virtual TObject* InstancierArray(int32_t ATaille, int32_t AIncrementTaille) = 0;

protected:
    ~IInstanciateurArray() = default;
};

// On an array class's meta-information: the meta-information of its element type.
struct IAvecMetaInfoTypeElements : IInterface
{
    static constexpr TGUID IID = "{34FF173C-9476-45CB-9B80-4FC4BFC1BC8F}"_guid;
    virtual void GetMetaInfoTypeElements(Ref<IInterface>& AMetaInfo) = 0;
    virtual void SetMetaInfoTypeElements(IInterface* AMetaInfo) = 0;

protected:
    ~IAvecMetaInfoTypeElements() = default;
};

// On an element type's meta-information: the first array class declared for it.
struct IAvecClasseArray : IInterface
{
    static constexpr TGUID IID = "{E00FA0F8-A1A0-4D1A-BE95-3F803C92F015}"_guid;
    virtual void GetMetaInfoClasseArray(Ref<IInterface>& AMetaInfo) = 0;
    virtual void SetMetaInfoClasseArray(IInterface* AMetaInfo) = 0;
    // Does nothing.
    virtual void SetClasseArray(TClass AClasse) = 0;

protected:
    ~IAvecClasseArray() = default;
};

// Creates arrays of one class: with (0, 100) as an instantiator, or with the given sizes.
class TInstanciateurArray : public TCustomInstanciateur, public IInstanciateurArray
{
    ORV_CLASSE(TInstanciateurArray, TCustomInstanciateur)
    ORV_INTERFACES(TCustomInstanciateur, IInstanciateurArray)
public:
    explicit TInstanciateurArray(TClass AClasse) : TCustomInstanciateur(AClasse) {}
    TObject* Instancier() override { return InstancierArray(0, 100); }
    TObject* InstancierArray(int32_t ATaille, int32_t AIncrementTaille) override;
};

// Holds the element type's meta-information (counted). When it goes, the element type's link
// back is cleared if it still names the array class it belongs to.
class TAvecMetaInfoTypeElements : public TObjetInterfacable, public IAvecMetaInfoTypeElements
{
    ORV_CLASSE(TAvecMetaInfoTypeElements, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAvecMetaInfoTypeElements)
public:
    TAvecMetaInfoTypeElements(IInterface* AMetaInfoTypeElements, IInterface* AMetaInfoClasseArray)
        : FMetaInfoTypeElements(AMetaInfoTypeElements), FMetaInfoClasseArray(AMetaInfoClasseArray)
    {}
    ~TAvecMetaInfoTypeElements() override;

    void GetMetaInfoTypeElements(Ref<IInterface>& AMetaInfo) override { AMetaInfo = FMetaInfoTypeElements; }
    void SetMetaInfoTypeElements(IInterface* AMetaInfo) override { FMetaInfoTypeElements = Ref<IInterface>(AMetaInfo); }

private:
    Ref<IInterface> FMetaInfoTypeElements;
    IInterface* FMetaInfoClasseArray;
};

// Holds the array class's meta-information without counting it, so that the two
// meta-informations do not keep each other alive.
class TAvecClasseArray : public TObjetInterfacable, public IAvecClasseArray
{
    ORV_CLASSE(TAvecClasseArray, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAvecClasseArray)
public:
    explicit TAvecClasseArray(IInterface* AMetaInfoClasseArray) : FMetaInfoClasseArray(AMetaInfoClasseArray) {}

    void GetMetaInfoClasseArray(Ref<IInterface>& AMetaInfo) override
    {
        AMetaInfo = Ref<IInterface>(FMetaInfoClasseArray);
    }
    void SetMetaInfoClasseArray(IInterface* AMetaInfo) override { FMetaInfoClasseArray = AMetaInfo; }
    void SetClasseArray(TClass) override {}

    void OublierSi(IInterface* AMetaInfo)
    {
        if (FMetaInfoClasseArray == AMetaInfo)
            FMetaInfoClasseArray = nullptr;
    }

private:
    IInterface* FMetaInfoClasseArray;
};

class TCustomArray : public TObjetSerialisable, public IFSPourTrace
{
    ORV_CLASSE(TCustomArray, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IFSPourTrace)
public:
    // Class operations: the instantiators' declaration, and the element type's meta-information.
    struct TableClasse : TTableDeclarationMetaInfo
    {
        Ref<IMetaInfo> (*DeclarerMetaInfoTypeElements)() = nullptr;
    };
    template <class C>
    static const TTableClasse* TableDe()
    {
        static const TableClasse table = [] {
            TableClasse t;
            t.DeclarerMetaInfo = &C::DeclarerMetaInfo;
            if constexpr (requires { &C::DeclarerMetaInfoTypeElements; })
                t.DeclarerMetaInfoTypeElements = &C::DeclarerMetaInfoTypeElements;
            return t;
        }();
        return &table;
    }
    // Two TInstanciateurArray, under IInstanciateur and IInstanciateurArray.
    static void DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo);
    // The class's meta-information, declared on first request and linked to its element type's.
    static Ref<IMetaInfoClasse> GetMetaInfoClasse(TClass AClasse);
    void GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo) override;

    // Never free-at-zero: an array belongs to whoever created it.
    explicit TCustomArray(bool AAutoLiberation = false);
    // A step below 1 raises EArgumentException: a full array could not grow.
    TCustomArray(int32_t ATaille, int32_t AIncrementTaille);
    ~TCustomArray() override;

    virtual int32_t GetNombreElements() const = 0;
    virtual void SetNombreElements(int32_t ANombre) = 0;
    int32_t GetTaille() const { return FTaille; }
    // Applied only above the element count.
    void SetTaille(int32_t ATaille);
    virtual void LibererElement(int32_t AIndice) = 0;
    virtual TValueRelationship ComparerElements(int32_t AIndice1, int32_t AIndice2, IInterface* AParam,
                                                int32_t AMode) = 0;
    virtual void SerialiserElement(int32_t AIndice, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void DeserialiserElement(int32_t AIndice, IFormatter* AFormateur,
                                     TypeClasseFormatSerialisation AFormat) = 0;
    virtual void Supprimer(int32_t AIndice) = 0;
    virtual bool EstValeurNulle(int32_t AIndice) const = 0;
    virtual void Assigner(TCustomArray* ASource);
    // A new array of the same class, owned by the caller.
    TObjetPossede<TCustomArray> Cloner();
    virtual void AjouterTableau(TCustomArray* ASource) = 0;
    virtual void SupprimerTableau(TCustomArray* ASource) = 0;
    virtual void Echanger(int32_t AIndice1, int32_t AIndice2) = 0;
    virtual void Deplacer(int32_t ADe, int32_t AVers) = 0;
    virtual void LireElementParametre(int32_t AIndice, ICustomParametre* AParametre) = 0;
    virtual void EcrireElementParametre(int32_t AIndice, ICustomParametre* AParametre) = 0;
    virtual void InsererParametre(ICustomParametre* AParametre, int32_t AIndice) = 0;
    virtual int32_t AjouterParametre(ICustomParametre* AParametre) = 0;
    virtual int32_t SupprimerParametre(ICustomParametre* AParametre, int32_t ANombre) = 0;
    virtual bool ChercherParametre(ICustomParametre* AParametre, int32_t AMode, bool AEnAvant, int32_t ADepart,
                                   int32_t& AIndice, IInterface* AParam) = 0;

    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    // A capacity or step below what the form allows, or a count above the capacity or above
    // what the bytes left can hold, raises EReadError before anything is allocated.
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    // The sizes of a new array, as the instantiators give them.
    void Initialiser(int32_t ATaille, int32_t AIncrementTaille);

    int32_t IncrementTaille() const { return FIncrementTaille; }
    void SetIncrementTaille(int32_t AIncrement);
    bool LibererElements = false;
    bool Trie = true;
    int32_t ModeComparaison = 0;
    Ref<IInterface> ParamComparaison;
    bool ToujoursTrie = false;
    bool DoublonsAutorises = true;

protected:
    // LibererElement of every element, then no element; the capacity stays.
    void Vider();
    // Makes room for one more element: the capacity grows by the step when full.
    void AgrandirSiPlein();
    // The fewest bytes one element takes in the serialised form.
    virtual int32_t TailleMinimaleElement() const = 0;

    int32_t FTaille = 0;
    int32_t FIncrementTaille = 100;
};

class TArrayOfString : public TCustomArray
{
    ORV_CLASSE(TArrayOfString, TCustomArray)
public:
    using TCustomArray::Supprimer;
    using TCustomArray::TCustomArray;

    int32_t GetNombreElements() const override { return int32_t(FElements.size()); }
    // Within the elements held and the capacity.
    void SetNombreElements(int32_t ANombre) override;
    void LibererElement(int32_t AIndice) override;
    TValueRelationship ComparerElements(int32_t AIndice1, int32_t AIndice2, IInterface* AParam, int32_t AMode) override;
    void SerialiserElement(int32_t AIndice, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void DeserialiserElement(int32_t AIndice, IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void Supprimer(int32_t AIndice) override;
    bool EstValeurNulle(int32_t AIndice) const override;
    void Assigner(TCustomArray* ASource) override;
    void AjouterTableau(TCustomArray* ASource) override;
    void SupprimerTableau(TCustomArray* ASource) override;
    void Echanger(int32_t AIndice1, int32_t AIndice2) override;
    // Refused (nothing moves) in an always-sorted array, where the element could not be put back.
    void Deplacer(int32_t ADe, int32_t AVers) override;
    void LireElementParametre(int32_t AIndice, ICustomParametre* AParametre) override;
    void EcrireElementParametre(int32_t AIndice, ICustomParametre* AParametre) override;
    void InsererParametre(ICustomParametre* AParametre, int32_t AIndice) override;
    int32_t AjouterParametre(ICustomParametre* AParametre) override;
    int32_t SupprimerParametre(ICustomParametre* AParametre, int32_t ANombre) override;
    bool ChercherParametre(ICustomParametre* AParametre, int32_t AMode, bool AEnAvant, int32_t ADepart,
                           int32_t& AIndice, IInterface* AParam) override;

    QString GetElement(int32_t AIndice) const;
    void SetElement(int32_t AIndice, const QString& AValeur);
    void Inserer(const QString& AValeur, int32_t AIndice);
    int32_t Ajouter(const QString& AValeur);
    int32_t Supprimer(const QString& AValeur, int32_t ANombre);
    bool SupprimerTout(const QString& AValeur);
    bool Chercher(const QString& AValeur, int32_t AMode, bool AEnAvant, int32_t ADepart, int32_t& AIndice,
                  IInterface* AParam) const;
    bool Chercher(const QString& AValeur, int32_t& AIndice, bool AEnAvant = true, int32_t ADepart = 0) const;

    static Ref<IMetaInfo> DeclarerMetaInfoTypeElements() { return TMethodesString::DeclarerMetaInfo(); }

protected:
    int32_t TailleMinimaleElement() const override { return 4; }

private:
    void InsererA(const QString& AValeur, int32_t AIndice);
    bool IndiceValide(int32_t AIndice) const { return AIndice >= 0 && AIndice < GetNombreElements(); }

    std::vector<QString> FElements;
};

class TIterateurArrayOfString
{
public:
    explicit TIterateurArrayOfString(const TArrayOfString& ATableau) : FTableau(ATableau) {}
    bool MoveNext() { return ++FIndiceCourant < FTableau.GetNombreElements(); }
    QString GetCurrent() const { return FTableau.GetElement(FIndiceCourant); }

private:
    const TArrayOfString& FTableau;
    int32_t FIndiceCourant = -1;
};

void InitialiserUniteArraySerialisable();

} // namespace orv
