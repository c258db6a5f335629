#pragma once
// Descriptions of invokable services: parameters, methods and services, their serialised and
// trace forms. The call contract that uses them is in AppelServiceInvocable.h; descriptions
// built from type information in SerialisationAuto.h.
//
// The numbers of a description (frame offsets, stack sizes, the result register) are those of
// the 32-bit programs and travel with it. Where a value lies in this program's frames is known
// apart, only by descriptions built from type information (their native places).

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/BorneTextesLus.h"
#include "serialisation/I_InfoServiceInvocable.h"
#include "serialisation/SerialisationGenerique.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(InfoServiceInvocable_RS_SansSerialisateur_S, u"Le paramètre %1 n'a pas de sérialiseur")
ORV_RESOURCESTRING(InfoServiceInvocable_RS_ParametreInconnu_SS, u"La méthode %1 n'a pas de paramètre %2")
ORV_RESOURCESTRING(InfoServiceInvocable_RS_SerialisateurIncompatible_S,
                   u"Le sérialiseur donné au paramètre %1 ne déplace pas des valeurs de son type")
ORV_RESOURCESTRING(InfoServiceInvocable_RS_PlaceNonNative_S,
                   u"Le paramètre %1 ne décrit pas de place dans les appels de ce programme")

// Where a parameter's value lies in this program.
enum class TypePlaceNative : uint8_t {
    pnAucune,    // a description read from a stream, or one that moves nothing
    pnResultat,  // the function result of the frame
    pnStatut,    // the status code of a safecall frame
    pnParametre, // the declared parameter of that index
    pnChamp      // a record field at that offset in the record's memory
};

struct TypeControleTableauTextes;

class TInfoParametreServiceInvocable : public TObject
{
    ORV_CLASSE(TInfoParametreServiceInvocable, TObject)
public:
    QString FNom;
    // Byte offset of the slot in a 32-bit call frame (0: the result register).
    int32_t FOffset = 0;
    TypeModesParametre FModes;
    Ref<ISerialisateurParametre> FSerialisateur;
    bool FNePasLibererLaValeur = false;
    bool FPlusieursParametres = false;
    // The longest text the receiving side reads for this in-value, each text of it, in UTF-16
    // code units (0: none): the body refuses a longer one first thing after its rights
    // (TPorteeBorneTextesLus). Set by the implementation's own service; never carried by a stream.
    int32_t FLongueurMaxTexte = 0;
    // For an open array of texts: the checks its body makes on it, run as it is read
    // (TPorteeControleTableauTextes); nil for none. Set as FLongueurMaxTexte is; lives as long as
    // the program.
    const TypeControleTableauTextes* FControleTableauTextes = nullptr;
    // For an in-value holding dynamic arrays: the count check its body makes on each, run as each
    // count is read (TPorteeControleNombreElements); nil for none. Set as FLongueurMaxTexte is.
    TypeControleNombreElements FControleNombreElements = nullptr;

    void DefinirPlaceNative(TypePlaceNative APlace, int32_t AIndice);
    TypePlaceNative GetPlaceNative() const { return FPlace; }
    int32_t GetIndiceNatif() const { return FIndice; }

    // The address of the value in the frame (for every mode: frames hold addresses).
    void* GetAdresseValeurSurPile(TCadreAppel* APtrPile, int32_t ATaillePile) const;
    void SetAdresseValeurSurPile(TCadreAppel* APtrPile, int32_t ATaillePile, void* AAdresse) const;
    // Exactly in and out: the value comes back in the same place.
    bool RetourSurPlace() const;

    TConteneurParametre* CreerConteneurEx() const;
    void DetruireConteneurEx(TConteneurParametre* AConteneur, bool ALibererValeur) const;
    void LireAutresParametresSurPileEx(TCadreAppel* APtrPile, int32_t ATaillePile,
                                       TConteneurParametre* AConteneur) const;
    void EcrireAutresParametresSurPileEx(TCadreAppel* APtrPile, int32_t ATaillePile,
                                         TConteneurParametre* AConteneur) const;
    void CopierMemoireEx(const void* APtrSrc, void* APtrDst, bool ALibererDst) const;
    void ReinitialiserMemoireEx(void* APtrValeur, bool ALibererValeur) const;
    void ConteneurVersFormateurEx(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) const;
    void FormateurVersConteneurEx(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) const;
    // A value where it lies in memory, AConteneur being a container of the description.
    void ValeurVersFormateurEx(const void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                               bool ASurPlace) const;
    void FormateurVersValeurEx(void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                               bool ASurPlace) const;
    int32_t TailleMemoireEx() const;
    // TailleMemoireEx rounded up to a multiple of 4.
    int32_t TailleSurPile() const;

    // Replaces the serialiser. A description that moves values (built from type information)
    // only takes a serialiser of the same value type.
    void SetSerialisateur(const Ref<ISerialisateurParametre>& ASerialisateur);

    // The fields (ChampsPersistants.h): name, offset, modes (one byte), the serialiser as an
    // object, and the two flags; the trace starts with the class name.
    void TransfererChamps(TChampsPersistants& AChamps);
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const;
    // What is read describes calls but never drives one: it has no native place.
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat);
    void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const;

private:
    ISerialisateurParametre* Serialisateur() const;

    TypePlaceNative FPlace = TypePlaceNative::pnAucune;
    int32_t FIndice = 0;
};

// A list of parameter descriptions. An owning list frees its descriptions when emptied; a copy
// never owns (the lists answered by name lookups do not).
class TypeListeInfoParametresServiceInvocable
{
public:
    TypeListeInfoParametresServiceInvocable() = default;
    explicit TypeListeInfoParametresServiceInvocable(bool AProprietaire) : FProprietaireInfoParametres(AProprietaire) {}
    TypeListeInfoParametresServiceInvocable(const TypeListeInfoParametresServiceInvocable& AAutre)
        : FInfoParametres(AAutre.FInfoParametres)
    {}
    TypeListeInfoParametresServiceInvocable& operator=(const TypeListeInfoParametresServiceInvocable& AAutre);
    ~TypeListeInfoParametresServiceInvocable() { Vider(); }

    std::vector<TInfoParametreServiceInvocable*> FInfoParametres;
    bool FProprietaireInfoParametres = false;

    // Appends ANombre new descriptions (the list becomes their owner); answers the index of the
    // first.
    int32_t CreerInfoParametres(int32_t ANombre);
    void AjouterInfoParametre(TInfoParametreServiceInvocable* AInfoParametre);
    void Vider();
    int32_t Nombre() const { return int32_t(FInfoParametres.size()); }
    TInfoParametreServiceInvocable* operator[](int32_t AIndice) const { return FInfoParametres.at(size_t(AIndice)); }

    // The count, then each description (one element "Parametre" each in the trace). Read, the
    // list becomes the owner of descriptions made as they are read.
    void TransfererChamps(TChampsPersistants& AChamps);
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat);
    void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const;
    // A dotted name: the innermost description first, the outermost last; empty when a step
    // is missing.
    TypeListeInfoParametresServiceInvocable GetListeInfoParametreDeNom(const QString& ANom) const;
};

class TInfoMethodeServiceInvocable : public TObject
{
    ORV_CLASSE(TInfoMethodeServiceInvocable, TObject)
public:
    QString FNom;
    int32_t FTaillePile = 0;
    bool FResultatDansEax = false;
    int32_t FAutorisationsSpeciales = 0;
    int32_t FOffsetInterface = 0;
    TypeListeInfoParametresServiceInvocable FInfoParametres{true};
    // The method this description was built from; nil when read from a stream.
    const TInfoMethodeInterface* FMethodeNative = nullptr;
    // What the receiving side checks before it reads any in-value: the refusal the
    // implementation raises first whatever the values (a right the caller lacks), so that a
    // refused call costs nothing of its values' size. Set by the implementation's own service,
    // whose body keeps the same check first; called only while that implementation lives.
    // Never carried by a stream.
    std::function<void()> FControleAvantLecture;
    // Whether the body does for an element of its open arrays what it does for it once (it
    // empties or marks what the element names): values read ahead off the loop then hold each
    // element of such an array of idents once, in the order first met, so that an array of
    // millions naming a few articles is walked by a worker, not by the body on the loop. Set by
    // the implementation's own service; never carried by a stream.
    bool FElementsUneFois = false;
    // Whether the body may write its out-values only at the end of a rest run in turns
    // (TPorteeSortiesDifferees): the receiving side then keeps their places past the body's
    // return. Set by the implementation's own service; never carried by a stream.
    bool FSortiesALaFin = false;

    int32_t CreerInfoParametres(int32_t ANombreParametres)
    {
        return FInfoParametres.CreerInfoParametres(ANombreParametres);
    }
    // The receiver's slot: at the end of the arguments so far.
    void NoterParametreInterface();
    int32_t GetNombreParametres() const { return FInfoParametres.Nombre(); }
    TInfoParametreServiceInvocable* GetIEmeInfoParametre(int32_t AIndice) const { return FInfoParametres[AIndice]; }
    TypeListeInfoParametresServiceInvocable GetListeInfoParametreDeNom(const QString& ANom) const
    {
        return FInfoParametres.GetListeInfoParametreDeNom(ANom);
    }
    // The innermost description of a (dotted) name; nil when there is none.
    TInfoParametreServiceInvocable* GetInfoParametre(const QString& ANom) const;
    // A name no description bears raises EArgumentException.
    Ref<ISerialisateurParametre> GetSerialisateurParametre(const QString& ANom) const;
    void SetSerialisateurParametre(const QString& ANom, const Ref<ISerialisateurParametre>& ASerialisateur);

    // The fields: name, stack size, result register, special rights, receiver's slot, then the
    // parameters (inside "Parametres" in the trace, which starts with the class name).
    void TransfererChamps(TChampsPersistants& AChamps);
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat);
    void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const;

private:
    TInfoParametreServiceInvocable* InfoParametreExistant(const QString& ANom) const;
};

class TInfoServiceInvocable : public TObjetInterfacable, public IInfoServiceInvocable
{
    ORV_CLASSE(TInfoServiceInvocable, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInfoServiceInvocable)
public:
    // Freed on last release. An empty description, to be read from a stream.
    TInfoServiceInvocable() : TObjetInterfacable(true) {}

    TGUID GetGuidService() override { return FGuidService; }
    // An index outside the table raises ERangeError.
    TInfoMethodeServiceInvocable* GetInfoMethodeDIndice(int32_t AIndice) override;
    TInfoMethodeServiceInvocable* GetInfoMethodeDeNom(const QString& ANom) override;
    int32_t GetNombreMethodes() override { return int32_t(FInfoMethodes.size()); }
    QString GetNomService() override { return FNomService; }
    bool AucunRetour(bool AStrict) override;
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    const TInfoInterfaceInvocable* GetInterfaceNative() override { return FInterfaceNative; }

    // The fields: GUID, name, then the methods (each "Methode" inside "Methodes" in the trace).
    void TransfererChamps(TChampsPersistants& AChamps);

protected:
    TGUID FGuidService;
    QString FNomService;
    std::vector<TObjetPossede<TInfoMethodeServiceInvocable>> FInfoMethodes;
    const TInfoInterfaceInvocable* FInterfaceNative = nullptr;
};

} // namespace orv
