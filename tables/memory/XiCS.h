#pragma once
// The tables a server shares with its clients. Each article carries a stable "ident" (the
// Cardinal record field of that name), given from a counter and indexed, the same in every
// program, while article numbers are local to each copy of a base. Record fields may be
// declared as references to the articles of another table (by number or by ident); the
// operations with checks (CreerArticle, ModifierArticle, SupprimerArticle) refuse, with an
// exception and before anything changes, a change that would break a reference, alter an
// ident or delete a referenced article. A persistence delegate, when attached, performs the
// changes in the table's place.
//
// A table class declares its references in DeclarerReferencements, which its base calls once
// every table exists. Tables are made through Creer<T>() (otherwise their ident index is made
// at their first creation).

#include "foundation/ListeCardinal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "tables/memory/I_PersistanceXi.h"
#include "tables/memory/IndexXi.h"
#include "tables/memory/XiCourant.h"

#include <QHash>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(XiCS_RS_ErreurReferencement, u"Erreur de référencement")
ORV_RESOURCESTRING(XiCS_RS_SuppressionArticleReference, u"Tentative de suppression d'un article référencé")
ORV_RESOURCESTRING(XiCS_RS_ModificationChampProtege, u"Tentative de modification d'un champ protégé")
ORV_RESOURCESTRING(XiCS_RS_ErreurModification, u"Erreur : modification de l'article impossible")
ORV_RESOURCESTRING(XiCS_RS_ErreurCreation, u"Erreur : création de l'article impossible")

class TXiClientServeur_;
class TReferencement;
using TReferencements = std::vector<TReferencement*>;

struct IXiClientServeur : IInterface
{
    static constexpr TGUID IID = "{A2413BD6-3364-4962-806E-9F975AB2BE78}"_guid;

    virtual Ref<IPersistanceXi> GetPersistance() = 0;
    // Nil detaches the delegate.
    virtual void SetPersistance(const Ref<IPersistanceXi>& APersistance) = 0;

protected:
    ~IXiClientServeur() = default;
};

// The base's map from a value type to the tables whose articles such values number.
class TAssocParGenreValeurEtTable : public TObject
{
public:
    QHash<const TTypeInfo*, std::vector<TXiClientServeur_*>> FAssoc;
};

// The values a reference never accepts, as a chain.
struct TListeValInterdites
{
    uint32_t FValeur = 0;
    std::unique_ptr<TListeValInterdites> FNext;

    static bool Contient(const TListeValInterdites* AListe, uint32_t AValeur);
};

// The new value of a reference field, from the referenced table, the referenced number and
// whether the field holds an ident.
using TFonctionConversionReference =
    TMethode<uint32_t(TXiClientServeur_* ATableDest, uint32_t ANumero, bool AParIdent)>;

// A reference from a record field of one table (the owner) to the articles of another.
class TReferencement : public TObject
{
public:
    TReferencement(TXiClientServeur_* AOwner, TInfoChamp* AChamp) : FChamp(AChamp), FOwner(AOwner) {}

    // Whether the record's reference is valid.
    virtual bool EstValide(const void* AEnregistrement) const = 0;
    virtual TXiClientServeur_* TableDestination() const = 0;
    // The number of the article the record refers to (for a reference by ident, found by it).
    virtual uint32_t NumeroReference(const void* AEnregistrement) const = 0;
    // The field becomes AFonction(destination, referenced number, by-ident flag).
    virtual void ConvertirReference(void* AEnregistrement, TFonctionConversionReference AFonction) const = 0;
    virtual bool EstAutoreference() const = 0;
    // Registers the reference on its destination as an incoming one.
    virtual void Enregistrer() = 0;
    virtual bool MemeReference(const void* AEnregistrement1, const void* AEnregistrement2) const = 0;
    virtual std::vector<TXiClientServeur_*> TablesDestination() const = 0;
    // The owner's articles that refer to article ANumeroArticle of ATableDest (empty when
    // ATableDest is not a destination); with AIgnorerAutoreference, an article's reference to
    // itself does not count.
    virtual TypeListeCardinal ListeNumerosReferencant(TXiClientServeur_* ATableDest, uint32_t ANumeroArticle,
                                                      bool AIgnorerAutoreference) const = 0;
    virtual const TListeValInterdites* ValeursInterdites() const = 0;
    // The destination's class name, "NIL" without one.
    virtual QString NomTableDestination() const = 0;
    virtual QString ToString() const = 0;
    // A destination being destroyed is forgotten: the reference then accepts every value.
    virtual void OublierTableDestination(const TXiClientServeur_* ATable) = 0;

    // ToString, then "[n1, n2]".
    QString ToStringAvecNumeros(const TypeListeCardinal& ANumeros) const;

    TInfoChamp* Champ() const { return FChamp; }
    TXiClientServeur_* Owner() const { return FOwner; }

protected:
    // The field's value in a record.
    uint32_t Valeur(const void* AEnregistrement) const;

    TInfoChamp* FChamp;
    TXiClientServeur_* FOwner;
};

class TImplReferencement : public TReferencement
{
public:
    // "Owner : (par_ident, null_ok) Champ -> Destination".
    QString ToString() const override;

protected:
    TImplReferencement(TXiClientServeur_* AOwner, TInfoChamp* AChamp, bool ANullAutorise, bool AParIdent);

    // A zero value is a valid absence of reference.
    bool FNullAutorise;
    // The field holds the destination's ident instead of its number.
    bool FParIdent;
    // An index of the owner over the field, to find the referring articles.
    TIndexComparaison_* FIndexRecherche_ = nullptr;
    int32_t FNbChamps = 1;
};

// A reference to one table.
class TReferencementSimple : public TImplReferencement
{
public:
    TReferencementSimple(TXiClientServeur_* AOwner, TInfoChamp* AChamp, TXiClientServeur_* ATableDest,
                         bool ANullAutorise);
    static TReferencementSimple* CreateParIdent(TXiClientServeur_* AOwner, TInfoChamp* AChamp,
                                                TXiClientServeur_* ATableDest, bool ANullAutorise);

    bool EstValide(const void* AEnregistrement) const override;
    TXiClientServeur_* TableDestination() const override { return FTableDest; }
    uint32_t NumeroReference(const void* AEnregistrement) const override;
    void ConvertirReference(void* AEnregistrement, TFonctionConversionReference AFonction) const override;
    bool EstAutoreference() const override;
    void Enregistrer() override;
    bool MemeReference(const void* AEnregistrement1, const void* AEnregistrement2) const override;
    std::vector<TXiClientServeur_*> TablesDestination() const override;
    TypeListeCardinal ListeNumerosReferencant(TXiClientServeur_* ATableDest, uint32_t ANumeroArticle,
                                              bool AIgnorerAutoreference) const override;
    const TListeValInterdites* ValeursInterdites() const override { return FValsInterdites.get(); }
    QString NomTableDestination() const override;
    void OublierTableDestination(const TXiClientServeur_* ATable) override;

    // A value the reference never accepts.
    void AjouterValeurInterdite(uint32_t AValeur);

private:
    TReferencementSimple(TXiClientServeur_* AOwner, TInfoChamp* AChamp, TXiClientServeur_* ATableDest,
                         bool ANullAutorise, bool AParIdent);

    TXiClientServeur_* FTableDest;
    std::unique_ptr<TListeValInterdites> FValsInterdites;
};

// The refusals of the operations with checks.
ORV_EXCEPTION(EOperationImpossibleCS, Exception)

class EExceptionReferencementInvalide : public EOperationImpossibleCS
{
    ORV_CLASSE(EExceptionReferencementInvalide, EOperationImpossibleCS)
public:
    explicit EExceptionReferencementInvalide(const TReferencements& AReferencements);
    TReferencements FReferencements;
};

class EExceptionReferencementArticleSurSuppression : public EOperationImpossibleCS
{
    ORV_CLASSE(EExceptionReferencementArticleSurSuppression, EOperationImpossibleCS)
public:
    EExceptionReferencementArticleSurSuppression(TXiClientServeur_* ATable,
                                                 const TReferencements& AReferencementsEntrants,
                                                 uint32_t ANumeroArticle);
    // The incoming references that hold referring articles.
    TReferencements FReferencements;
    TXiClientServeur_* FTable;
    uint32_t FNumeroArticle;
};

class EExceptionModificationIdent : public Exception
{
    ORV_CLASSE(EExceptionModificationIdent, Exception)
public:
    EExceptionModificationIdent();
};

class EExceptionModificationImpossible : public EOperationImpossibleCS
{
    ORV_CLASSE(EExceptionModificationImpossible, EOperationImpossibleCS)
public:
    EExceptionModificationImpossible();
};

class EExceptionCreationImpossible : public EOperationImpossibleCS
{
    ORV_CLASSE(EExceptionCreationImpossible, EOperationImpossibleCS)
public:
    explicit EExceptionCreationImpossible(const TXiClientServeur_* ATable);
};

class TXiClientServeur_ : public TXiCourant, public IXiClientServeur
{
    ORV_INTERFACES(TXiCourant, IXiClientServeur)
public:
    explicit TXiClientServeur_(const TypeDescriptionArticle& ADescription);
    // Unlinks the references from and to this table, then frees its own.
    ~TXiClientServeur_() override;

    // Declares the table's references (DeclarerReferencement); empty here.
    virtual void DeclarerReferencements();
    // Once the base has been read; empty here.
    virtual void ApresLecture();
    // The index on "ident", nil when the record has none.
    virtual TIndexComparaison_* CreerIndexIdent(bool AUnique) = 0;
    virtual TypeModeIndexation ModeIndexationIdent();

    void AfterConstruction() override;
    // The ident counter follows transactions: a rollback gives idents back.
    void AffecterEtat(const TCustomXi& AAutre) override;
    uint32_t Creer(const void* AEnregistrement) override;

    // Idents.
    uint32_t NouvelIdent();
    void SetDernierIdent(uint32_t AValeur) { FDernierIdent = AValeur; }
    uint32_t DernierIdent() const { return FDernierIdent; }
    // 0 without ident index.
    uint32_t IdentDe(const void* AEnregistrement);
    void AffecterIdent(void* AEnregistrement, uint32_t AIdent);
    uint32_t NumeroParIdent(uint32_t AIdent);
    uint32_t IdentParNumero(uint32_t ANumero);
    // 0 for 0; raise EExceptionArticleInexistant when no article answers.
    uint32_t NumeroParIdentOuErreur(uint32_t AIdent);
    uint32_t IdentParNumeroOuErreur(uint32_t ANumero);
    // The numbers in ident order (empty without ident index).
    TCardinalDynArray ListeNumerosParIdent();
    TIndexComparaison_* IndexIdent();
    // The "ident" field, nil when the record has no Cardinal field of that name.
    TInfoChamp* ChampIdent();

    // Operations with checks. CreerArticle gives the record its ident (the caller's record is
    // changed) and answers the number.
    uint32_t CreerArticle(void* AEnregistrement);
    void ModifierArticle(uint32_t ANumero, const void* AEnregistrement);
    void SupprimerArticle(uint32_t ANumero);
    void VerifierCreation(const void* AEnregistrement);
    void VerifierModification(uint32_t ANumero, const void* AEnregistrement);
    void VerifierSuppression(uint32_t ANumero);

    // References. A field name may designate several fields ("Salles[*]"): one reference each.
    // A name that designates no 32-bit integer field raises EArgumentException.
    void DeclarerReferencement(const QString& ANomChamp, TXiClientServeur_* ATableDest, bool ANullAutorise,
                               bool AParIdent = false);
    void AjouterReferencant(TReferencement* AReferencement);
    TReferencements ReferencementsInvalides(const void* AEnregistrement) const;
    // Whether another article (or another table's article) refers to the article.
    bool EstReference(uint32_t ANumero);
    int32_t NombreReferences(uint32_t ANumero);
    // The articles of ASource that refer to the article.
    void NumerosReferencant(TXiClientServeur_* ASource, uint32_t ANumero, TypeListeCardinal& AListe);
    std::vector<TXiClientServeur_*> TablesReferencant() const;
    std::vector<TXiClientServeur_*> TablesReferencees(const TInfoChamp* AChamp) const;
    // False, nil and 0 when no reference is declared on the field.
    bool ChercherReferencement(const TInfoChamp* AChamp, const void* AEnregistrement, TXiClientServeur_*& ATable,
                               uint32_t& ANumero) const;
    const TReferencements& ReferencementsSortants() const { return FReferencementsSortants; }
    const TReferencements& ReferencementsEntrants() const { return FReferencementsEntrants; }
    bool ReferencesNullesAcceptees() const { return FReferencesNullesAcceptees; }
    void SetReferencesNullesAcceptees(bool AValeur) { FReferencesNullesAcceptees = AValeur; }

    Ref<IPersistanceXi> GetPersistance() override { return FPersistance; }
    void SetPersistance(const Ref<IPersistanceXi>& APersistance) override { FPersistance = APersistance; }
    void AffecterAssociation(TAssocParGenreValeurEtTable* AAssociation) { FAssociation = AAssociation; }
    TAssocParGenreValeurEtTable* Association() const { return FAssociation; }

protected:
    TXiClientServeur_(TypeClone, const TCustomXi& AOriginal) : TXiCourant(TypeClone{}, AOriginal) {}

private:
    // Finds the ident field and makes the ident index, once.
    void PreparerIdent();
    // 0 for 0, else the conversion's answer, which must not be 0.
    uint32_t ConvertirOuErreur(uint32_t AValeur, uint32_t (TXiClientServeur_::*AConversion)(uint32_t));

    int32_t FOffsetIdent = -1;
    uint32_t FDernierIdent = 0;
    TIndexComparaison_* FIndexIdent = nullptr;
    TAssocParGenreValeurEtTable* FAssociation = nullptr;
    bool FReferencesNullesAcceptees = false;
    TReferencements FReferencementsSortants;
    TReferencements FReferencementsEntrants;
    Ref<IPersistanceXi> FPersistance;
    TInfoChamp* FChampIdent = nullptr;
    bool FIdentPrepare = false;
};

} // namespace orv
