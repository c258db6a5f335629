#pragma once
// Parameter serialisers: each knows one kind of value of a service call, how to hold it in a
// container during the call, copy and reset it in memory, move it between a container and a
// formatter, and how many bytes it takes in a 32-bit call frame.
//
// The values in memory are this program's own (a string is a QString, an interface reference a
// Ref<I>, a dynamic array a std::vector): a serialiser built from type information knows the
// type of its values (GetTypeNatif) and moves them through the type's operations. A serialiser
// read from a stream only knows its serialised form: it answers its sizes, writes and traces
// itself, and refuses to move any value.

#include "platform/rtl/ResourceString.h"
#include "platform/rtti/CadreAppel.h"
#include "platform/rtti/Ensemble.h"
#include "platform/rtti/ValeurNative.h"
#include "serialisation/Serialisation.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(SerialisationGenerique_RS_SansTypeNatif_S,
                   u"Le sérialiseur %1 ne connaît pas le type de ses valeurs : il ne peut pas les déplacer")
ORV_RESOURCESTRING(SerialisationGenerique_RS_ConteneurInattendu_SS, u"Le sérialiseur %1 a reçu un conteneur %2")

enum class TypeModeParametre : uint8_t { mpEntrant, mpSortant, mpParReference };
BOOST_DESCRIBE_ENUM(TypeModeParametre, mpEntrant, mpSortant, mpParReference)
using TypeModesParametre = TSet<TypeModeParametre>;

class TInfoParametreServiceInvocable;
class TypeListeInfoParametresServiceInvocable;

// One parameter value for the duration of one call.
class TConteneurParametre : public TObject
{
    ORV_CLASSE(TConteneurParametre, TObject)
public:
    TConteneurParametre(const QString& ANom, void* AAdresseValeur) : FNom(ANom), FAdresseValeur(AAdresseValeur) {}

    QString FNom;
    void* FAdresseValeur;
};

class TConteneurParametreString : public TConteneurParametre
{
    ORV_CLASSE(TConteneurParametreString, TConteneurParametre)
public:
    explicit TConteneurParametreString(const QString& ANom) : TConteneurParametre(ANom, &FValeur) {}
    QString FValeur;
};

// Wide strings are QString as well in this program.
class TConteneurParametreWideString : public TConteneurParametre
{
    ORV_CLASSE(TConteneurParametreWideString, TConteneurParametre)
public:
    explicit TConteneurParametreWideString(const QString& ANom) : TConteneurParametre(ANom, &FValeur) {}
    QString FValeur;
};

class TConteneurParametreCardinal : public TConteneurParametre
{
    ORV_CLASSE(TConteneurParametreCardinal, TConteneurParametre)
public:
    explicit TConteneurParametreCardinal(const QString& ANom) : TConteneurParametre(ANom, &FValeur) {}
    uint32_t FValeur = 0;
};

// A container whose value is of a type known by its type information.
class TConteneurParametreNatif : public TConteneurParametre
{
    ORV_CLASSE(TConteneurParametreNatif, TConteneurParametre)
public:
    TConteneurParametreNatif(const QString& ANom, const TTypeInfo* AType)
        : TConteneurParametre(ANom, nullptr), FValeur(AType)
    {
        FAdresseValeur = FValeur.Adresse();
    }
    TValeurNative FValeur;
};

// The interface reference (a Ref<I> of the parameter's interface).
class TConteneurParametreInterface : public TConteneurParametreNatif
{
    ORV_CLASSE(TConteneurParametreInterface, TConteneurParametreNatif)
public:
    using TConteneurParametreNatif::TConteneurParametreNatif;
};

// The object reference (a pointer of the parameter's class).
class TConteneurParametreObjet : public TConteneurParametreNatif
{
    ORV_CLASSE(TConteneurParametreObjet, TConteneurParametreNatif)
public:
    using TConteneurParametreNatif::TConteneurParametreNatif;
};

class TConteneurParametreRaw : public TConteneurParametreNatif
{
    ORV_CLASSE(TConteneurParametreRaw, TConteneurParametreNatif)
public:
    using TConteneurParametreNatif::TConteneurParametreNatif;
};

class TConteneurParametreRecord : public TConteneurParametreNatif
{
    ORV_CLASSE(TConteneurParametreRecord, TConteneurParametreNatif)
public:
    using TConteneurParametreNatif::TConteneurParametreNatif;
    ~TConteneurParametreRecord() override;

    int32_t GetNombreChamps() const { return int32_t(FConteneursChamps.size()); }
    void SetNombreChamps(int32_t ANombre) { FConteneursChamps.resize(size_t(ANombre), nullptr); }
    TConteneurParametre* GetConteneurChamp(int32_t AIndice) const { return FConteneursChamps.at(size_t(AIndice)); }
    void SetConteneurChamp(int32_t AIndice, TConteneurParametre* AConteneur)
    {
        FConteneursChamps.at(size_t(AIndice)) = AConteneur;
    }

private:
    // Destroyed by the serialiser; any left are freed with the container.
    std::vector<TConteneurParametre*> FConteneursChamps;
};

// Base of the array containers: the element container that carries each element in turn.
class TConteneurParametreTableau : public TConteneurParametreNatif
{
    ORV_CLASSE(TConteneurParametreTableau, TConteneurParametreNatif)
public:
    using TConteneurParametreNatif::TConteneurParametreNatif;
    ~TConteneurParametreTableau() override;
    TConteneurParametre* FConteneurElement = nullptr;
};

class TConteneurParametreTableauTailleFixe : public TConteneurParametreTableau
{
    ORV_CLASSE(TConteneurParametreTableauTailleFixe, TConteneurParametreTableau)
public:
    using TConteneurParametreTableau::TConteneurParametreTableau;
};

// The value is the array (a std::vector of the elements).
class TConteneurParametreTableauDynamique : public TConteneurParametreTableau
{
    ORV_CLASSE(TConteneurParametreTableauDynamique, TConteneurParametreTableau)
public:
    using TConteneurParametreTableau::TConteneurParametreTableau;
};

// The value is the in-frame pair; elements read from a formatter live in FStockage.
class TConteneurParametreTableauOuvert : public TConteneurParametreTableau
{
    ORV_CLASSE(TConteneurParametreTableauOuvert, TConteneurParametreTableau)
public:
    TConteneurParametreTableauOuvert(const QString& ANom, const TTypeInfo* ATypeElement)
        : TConteneurParametreTableau(ANom, TypeInfo<TypeTableauOuvert>()), FTypeElement(ATypeElement)
    {}
    TypeTableauOuvert& Valeur() { return *static_cast<TypeTableauOuvert*>(FAdresseValeur); }
    // The type of the elements the pair points at.
    const TTypeInfo* FTypeElement;
    TStockageElements FStockage;
};

struct ISerialisateurParametre : IInterface
{
    static constexpr TGUID IID = "{BAC53061-D6D5-4963-857D-48129418906F}"_guid;
    virtual TConteneurParametre* CreerConteneur(const QString& ANom) = 0;
    // Resets the held value (releasing it when asked) and frees the container.
    virtual void DetruireConteneur(TConteneurParametre* AConteneur, bool ALibererValeur) = 0;
    virtual void LireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                             TConteneurParametre* AConteneur) = 0;
    virtual void EcrireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                               TConteneurParametre* AConteneur) = 0;
    virtual void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) = 0;
    virtual void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) = 0;
    virtual void ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) = 0;
    virtual void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) = 0;
    // Bytes of a value in a 32-bit call frame.
    virtual int32_t TailleMemoire() = 0;
    // The type of the values in this program's memory; nil for a serialiser read from a stream.
    virtual const TTypeInfo* GetTypeNatif() = 0;
    // The value at AValeur (of the type in memory) written as ConteneurVersFormateur writes
    // AConteneur, a container of this serialiser, once given a copy of it. The kinds that can
    // write a value where it lies do so without the copy.
    virtual void ValeurVersFormateur(const void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                     bool ASurPlace) = 0;
    // A value read into AValeur as FormateurVersConteneur reads it into AConteneur before it is
    // copied to AValeur (without release). The kinds that can read a value in place do so
    // without the container.
    virtual void FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                     bool ASurPlace) = 0;

protected:
    ~ISerialisateurParametre() = default;
};

struct ISerialisateurAvecSousParametres : IInterface
{
    static constexpr TGUID IID = "{1813DCA9-0DCF-4B26-9565-28A6EE57BDB8}"_guid;
    virtual void GetListeInfoParametreDeNom(const QString& ANom, TypeListeInfoParametresServiceInvocable& AListe) = 0;

protected:
    ~ISerialisateurAvecSousParametres() = default;
};

// The scope in which a record serialiser writes and reads only its size.
struct IFSJustePourTailleMemoire : IInterface
{
    static constexpr TGUID IID = IID_IFSJustePourTailleMemoire;
    virtual void EcrireTailleMemoire(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;
    virtual void LireTailleMemoire(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) = 0;

protected:
    ~IFSJustePourTailleMemoire() = default;
};

class TFSJustePourTailleMemoire : public TFSTout
{
public:
    static TypeClasseFormatSerialisation Classe();
    void Serialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
    void Deserialiser(IInterface* AObjet, IFormatter* AFormateur) const override;
};

class TSerialisateurParametre : public TObjetSerialisable, public IFSPourTrace, public ISerialisateurParametre
{
    ORV_CLASSE(TSerialisateurParametre, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IFSPourTrace, ISerialisateurParametre)
public:
    // Freed on last release, unless made by a reader (which hands it over).
    explicit TSerialisateurParametre(bool AAutoLiberation = true) : TObjetSerialisable(AAutoLiberation) {}

    void DetruireConteneur(TConteneurParametre* AConteneur, bool ALibererValeur) override;
    void LireAutresParametresSurPile(TCadreAppel*, int32_t, TConteneurParametre*) override {}
    void EcrireAutresParametresSurPile(TCadreAppel*, int32_t, TConteneurParametre*) override {}
    const TTypeInfo* GetTypeNatif() override { return FTypeNatif; }
    // Through the container.
    void ValeurVersFormateur(const void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;
    void FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;

    // The fewest bytes a value takes when read from AFormateur, which bounds a count of values
    // read before them; 0 when the kind or the formatter does not tell.
    virtual int32_t TailleMinimaleLue(IFormatter* AFormateur);

    // How a value of this kind may be read by a thread other than the loop's, ahead of its call
    // (a large call's values): whole, when reading touches nothing but the bytes, the container
    // and this description; in two steps, when the bytes name something only the loop may look
    // at (LireSansResoudre off the loop, Resoudre on it); not at all otherwise (interfaces and
    // objects are made through the registry and counted references).
    enum class TypeLectureAnticipee { Aucune, Entiere, EnDeuxTemps };
    virtual TypeLectureAnticipee LectureAnticipee() { return TypeLectureAnticipee::Aucune; }
    // The first step of a value read in two: what FormateurVersConteneur reads, kept as read.
    virtual void LireSansResoudre(TConteneurParametre* AConteneur, IFormatter* AFormateur);
    // The second step, on the loop: what FormateurVersConteneur makes of what was read, raising
    // where it would.
    virtual void Resoudre(TConteneurParametre* AConteneur);
    // The same for one ident a kind read in two steps left inside a composite value (an array's
    // element, a record's field: IdentsAResoudre), on the loop: what it stands for, raising where
    // the reading would have.
    virtual uint32_t ResoudreIdent(uint32_t AIdent) { return AIdent; }
    // Whether a value of this kind read in two steps, read inside a composite value while
    // IdentsAResoudre is set, leaves its idents there (and never looks them up): a composite
    // of kinds that do not is read on the loop.
    virtual bool DiffereSesIdents() { return false; }

    // The fields of a kind, after its parent's (ChampsPersistants.h); here the class name, which
    // only the trace holds.
    void TransfererChamps(TChampsPersistants& AChamps) override;
    // The trace: the element "Classe" with the class name, then the fields each kind adds.
    virtual void EcrireClasse(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat);
    void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

protected:
    // The type of the values; raises when the serialiser was read from a stream.
    const TTypeInfo* TypeNatif() const;
    // The container as the class this serialiser makes; another class raises EInvalidCast.
    template <class C>
    C* Conteneur(TConteneurParametre* AConteneur) const
    {
        C* conteneur = dynamic_cast<C*>(AConteneur);
        if (conteneur == nullptr)
            throw EInvalidCast(SerialisationGenerique_RS_ConteneurInattendu_SS().arg(
                ClassName(), AConteneur ? AConteneur->ClassName() : QStringLiteral("nil")));
        return conteneur;
    }

    // The same for a container holding a value of a described type, which must be this
    // serialiser's.
    template <class C>
    C* ConteneurNatif(TConteneurParametre* AConteneur) const
    {
        C* conteneur = Conteneur<C>(AConteneur);
        if (conteneur->FValeur.Type() != TypeNatif())
            throw EInvalidCast(
                SerialisationGenerique_RS_ConteneurInattendu_SS().arg(ClassName(), AConteneur->ClassName()));
        return conteneur;
    }

    const TTypeInfo* FTypeNatif = nullptr;
};

// TailleMinimaleLue of any serialiser (0 for one of another family).
int32_t TailleMinimaleLueDe(ISerialisateurParametre* ASerialisateur, IFormatter* AFormateur);
// LectureAnticipee of any serialiser (Aucune for one of another family or none).
TSerialisateurParametre::TypeLectureAnticipee LectureAnticipeeDe(ISerialisateurParametre* ASerialisateur);
// The same for a part of a composite value: in two steps only when the part leaves its idents.
TSerialisateurParametre::TypeLectureAnticipee LectureAnticipeePartieDe(ISerialisateurParametre* ASerialisateur);

// Where a kind read in two steps leaves the idents it reads inside a composite value while a
// call's values are read ahead off the loop (an array of article numbers holds millions): each
// place, to be resolved later by the loop through AResolveur->ResoudreIdent.
class IIdentsAResoudre
{
public:
    virtual void Differer(TSerialisateurParametre* AResolveur, uint32_t* APlace) = 0;

protected:
    ~IIdentsAResoudre() = default;
};
// This thread's, nil outside a reading ahead: such a kind then resolves what it reads at once.
IIdentsAResoudre* IdentsAResoudre();
class TPorteeIdentsAResoudre
{
public:
    explicit TPorteeIdentsAResoudre(IIdentsAResoudre* AIdents);
    ~TPorteeIdentsAResoudre();
    TPorteeIdentsAResoudre(const TPorteeIdentsAResoudre&) = delete;
    TPorteeIdentsAResoudre& operator=(const TPorteeIdentsAResoudre&) = delete;

private:
    IIdentsAResoudre* FPrecedents;
};
// The fewest bytes the binary formatters read for a value of AType, or for a buffer of ATaille
// bytes; 0 for the other formatters.
int32_t TailleMinimaleFormateur(IFormatter* AFormateur, const TTypeInfo* AType);
int32_t TailleMinimaleTampon(IFormatter* AFormateur, int32_t ATaille);

// A count read from a stream: refused (EReadError "Erreur de lecture du flux") when negative or
// more items than the bytes left in the formatter's stream hold, each counted item taking
// ATailleMinimale bytes at least.
void VerifierNombreLu(IFormatterTypesSimples* AFormateur, int64_t ANombre, int32_t ATailleMinimale = 1);

} // namespace orv
