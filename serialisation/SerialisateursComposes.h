#pragma once
// The serialisers of composite values: records field by field, and arrays element by element
// (fixed-size, dynamic and open). Their parts are reached only through the parts' parameter
// descriptions, so that each description's "do not release" flag applies at every level.

#include "serialisation/InfoServiceInvocable.h"
#include "serialisation/SerialisateursSimples.h"

namespace orv {

class TSerialisateurParametreRecord : public TSerialisateurParametre,
                                      public IFSJustePourTailleMemoire,
                                      public ISerialisateurAvecSousParametres
{
    ORV_CLASSE(TSerialisateurParametreRecord, TSerialisateurParametre)
    ORV_INTERFACES(TSerialisateurParametre, IFSJustePourTailleMemoire, ISerialisateurAvecSousParametres)
public:
    explicit TSerialisateurParametreRecord(bool AAutoLiberation = true) : TSerialisateurParametre(AAutoLiberation) {}
    // ATaille: the record's 32-bit size; ANombreChamps field descriptions are created, to be
    // filled with each field's name, offset, serialiser and place in ATypeNatif's memory.
    TSerialisateurParametreRecord(int32_t ATaille, int32_t ANombreChamps, const TTypeInfo* ATypeNatif);

    int32_t FTaille = 0;
    TypeListeInfoParametresServiceInvocable FInfoChamps{true};

    TConteneurParametre* CreerConteneur(const QString& ANom) override;
    void DetruireConteneur(TConteneurParametre* AConteneur, bool ALibererValeur) override;
    void LireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                     TConteneurParametre* AConteneur) override;
    void EcrireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                       TConteneurParametre* AConteneur) override;
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) override;
    void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) override;
    void ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    // Field by field, each where it lies in the record.
    void ValeurVersFormateur(const void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;
    void FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;
    int32_t TailleMemoire() override { return FTaille; }
    // Its fields'.
    int32_t TailleMinimaleLue(IFormatter* AFormateur) override;
    // Whole when every field is read whole, in two steps when the others leave their idents.
    TypeLectureAnticipee LectureAnticipee() override;
    bool DiffereSesIdents() override { return true; }

    // The size, checked when read, then the field descriptions ("InfoChamps" in the trace).
    void TransfererChamps(TChampsPersistants& AChamps) override;
    // The scope of the size alone. Read over a record of this program, the size must be its own.
    void EcrireTailleMemoire(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void LireTailleMemoire(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void GetListeInfoParametreDeNom(const QString& ANom, TypeListeInfoParametresServiceInvocable& AListe) override;

private:
    // The field's value inside a record's memory.
    void* Champ(void* AValeur, int32_t AIndice) const;
    const void* Champ(const void* AValeur, int32_t AIndice) const;
    // The fields of the record at AValeur, through the field containers of AConteneur.
    void EcrireChamps(const void* AValeur, TConteneurParametreRecord* AConteneur, IFormatter* AFormateur,
                      bool ASurPlace);
    void LireChamps(void* AValeur, TConteneurParametreRecord* AConteneur, IFormatter* AFormateur, bool ASurPlace);
};

// One element description "Elements" whose serialiser handles one element.
class TSerialisateurParametreTableau : public TSerialisateurParametre, public ISerialisateurAvecSousParametres
{
    ORV_CLASSE(TSerialisateurParametreTableau, TSerialisateurParametre)
    ORV_INTERFACES(TSerialisateurParametre, ISerialisateurAvecSousParametres)
public:
    explicit TSerialisateurParametreTableau(bool AAutoLiberation = true);

    TypeListeInfoParametresServiceInvocable FInfoElements{true};
    TInfoParametreServiceInvocable* InfoElements() const { return FInfoElements[0]; }

    virtual TConteneurParametre* GetConteneurElement(TConteneurParametre* AConteneur) = 0;

    void DetruireConteneur(TConteneurParametre* AConteneur, bool ALibererValeur) override;
    void LireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                     TConteneurParametre* AConteneur) override;
    void EcrireAutresParametresSurPile(TCadreAppel* APtrPile, int32_t ATaillePile,
                                       TConteneurParametre* AConteneur) override;

    // The container checked (GetConteneurElement), the array is moved by EcrireValeur and
    // LireValeur: its elements where they lie when their kind can.
    void ConteneurVersFormateur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    void FormateurVersConteneur(TConteneurParametre* AConteneur, IFormatter* AFormateur, bool ASurPlace) override;
    void ValeurVersFormateur(const void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;
    void FormateurVersValeur(void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                             bool ASurPlace) override;

    // The element description ("SousParametreElements" in the trace).
    void TransfererChamps(TChampsPersistants& AChamps) override;
    void GetListeInfoParametreDeNom(const QString& ANom, TypeListeInfoParametresServiceInvocable& AListe) override;
    // As its elements, in two steps when they leave their idents.
    TypeLectureAnticipee LectureAnticipee() override;
    bool DiffereSesIdents() override { return true; }

protected:
    // The array at AValeur, AConteneur being a checked container of this serialiser and AElement
    // its element container.
    virtual void EcrireValeur(const void* AValeur, TConteneurParametre* AConteneur, TConteneurParametre* AElement,
                              IFormatter* AFormateur, bool ASurPlace) = 0;
    virtual void LireValeur(void* AValeur, TConteneurParametre* AConteneur, TConteneurParametre* AElement,
                            IFormatter* AFormateur, bool ASurPlace) = 0;
    // The type of the elements in memory, which the element serialiser must move.
    const TTypeInfo* TypeElementNatif() const;
    // An element count read from a stream: refused when negative, when its elements would take
    // more than four times the stream, or when the bytes left cannot hold that many elements.
    void VerifierNombreElements(IFormatter* AFormateur, int64_t ANombre) const;
    // One element moved through the element container, from its place in memory to the
    // formatter and back.
    void EcrireElement(const void* AElement, TConteneurParametre* AConteneurElement, IFormatter* AFormateur,
                       bool ASurPlace) const;
    void LireElement(void* AElement, TConteneurParametre* AConteneurElement, IFormatter* AFormateur,
                     bool ASurPlace) const;

    const TTypeInfo* FTypeElementNatif = nullptr;
};

class TSerialisateurParametreTableauTailleFixe : public TSerialisateurParametreTableau
{
    ORV_CLASSE(TSerialisateurParametreTableauTailleFixe, TSerialisateurParametreTableau)
public:
    explicit TSerialisateurParametreTableauTailleFixe(bool AAutoLiberation = true)
        : TSerialisateurParametreTableau(AAutoLiberation)
    {}
    // ATypeNatif: the static array type, of ANombreElements elements.
    TSerialisateurParametreTableauTailleFixe(int32_t ANombreElements, const TTypeInfo* ATypeNatif);

    int32_t FNombreElements = 0;

    TConteneurParametre* GetConteneurElement(TConteneurParametre* AConteneur) override;
    TConteneurParametre* CreerConteneur(const QString& ANom) override;
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) override;
    void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) override;
    int32_t TailleMemoire() override;
    int32_t TailleMinimaleLue(IFormatter* AFormateur) override;

    // The array's fields, then the element count, which read must keep the array's size a size.
    void TransfererChamps(TChampsPersistants& AChamps) override;

protected:
    // The elements in order, no count.
    void EcrireValeur(const void* AValeur, TConteneurParametre* AConteneur, TConteneurParametre* AElement,
                      IFormatter* AFormateur, bool ASurPlace) override;
    void LireValeur(void* AValeur, TConteneurParametre* AConteneur, TConteneurParametre* AElement,
                    IFormatter* AFormateur, bool ASurPlace) override;
};

// The value is a std::vector of the elements.
class TSerialisateurParametreTableauDynamique : public TSerialisateurParametreTableau
{
    ORV_CLASSE(TSerialisateurParametreTableauDynamique, TSerialisateurParametreTableau)
public:
    explicit TSerialisateurParametreTableauDynamique(bool AAutoLiberation = true)
        : TSerialisateurParametreTableau(AAutoLiberation)
    {}
    // ATypeNatif: the dynamic array type.
    explicit TSerialisateurParametreTableauDynamique(const TTypeInfo* ATypeNatif);

    TConteneurParametre* GetConteneurElement(TConteneurParametre* AConteneur) override;
    TConteneurParametre* CreerConteneur(const QString& ANom) override;
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) override;
    void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) override;
    int32_t TailleMemoire() override { return 4; }
    // Its count's.
    int32_t TailleMinimaleLue(IFormatter* AFormateur) override
    {
        return TailleMinimaleFormateur(AFormateur, TypeInfo<int32_t>());
    }

protected:
    // The count, then the elements.
    void EcrireValeur(const void* AValeur, TConteneurParametre* AConteneur, TConteneurParametre* AElement,
                      IFormatter* AFormateur, bool ASurPlace) override;
    void LireValeur(void* AValeur, TConteneurParametre* AConteneur, TConteneurParametre* AElement,
                    IFormatter* AFormateur, bool ASurPlace) override;

private:
    // Resets every element (releasing them) when asked, then empties the array.
    void Vider(void* AValeur, bool ALibererElements);
};

// The value is the in-frame pair (first element, high index).
class TSerialisateurParametreTableauOuvert : public TSerialisateurParametreTableau
{
    ORV_CLASSE(TSerialisateurParametreTableauOuvert, TSerialisateurParametreTableau)
public:
    explicit TSerialisateurParametreTableauOuvert(bool AAutoLiberation = true)
        : TSerialisateurParametreTableau(AAutoLiberation)
    {}
    // ATypeElementNatif: the type of the elements.
    explicit TSerialisateurParametreTableauOuvert(const TTypeInfo* ATypeElementNatif);

    TConteneurParametre* GetConteneurElement(TConteneurParametre* AConteneur) override;
    TConteneurParametre* CreerConteneur(const QString& ANom) override;
    void CopierMemoire(const void* APtrSrc, void* APtrDst, bool ALibererDst) override;
    void ReinitialiserMemoire(void* APtrValeur, bool ALibererValeur) override;
    int32_t TailleMemoire() override { return 8; }
    // Its high index's.
    int32_t TailleMinimaleLue(IFormatter* AFormateur) override
    {
        return TailleMinimaleFormateur(AFormateur, TypeInfo<int32_t>());
    }

protected:
    // The high index, then the elements. Elements read live in the container's storage, the
    // value read is the pair that points at them.
    void EcrireValeur(const void* AValeur, TConteneurParametre* AConteneur, TConteneurParametre* AElement,
                      IFormatter* AFormateur, bool ASurPlace) override;
    void LireValeur(void* AValeur, TConteneurParametre* AConteneur, TConteneurParametre* AElement,
                    IFormatter* AFormateur, bool ASurPlace) override;

private:
    TConteneurParametreTableauOuvert* ConteneurTableau(TConteneurParametre* AConteneur) const;
    void* Element(const TypeTableauOuvert& ATableau, int32_t AIndice) const;
};

} // namespace orv
