#pragma once
// Orders over the articles of a table. The numbering index follows the article numbers and
// needs no storage; a comparison index is a hook of its table that keeps the numbers of its
// articles sorted by key, refuses a second equal key among its unique articles, and follows
// the table's transactions. Each article is filed in one of three modes chosen by the index's
// mode function: left out, unique, or non-unique. Unique articles are placed at once; non-unique
// ones wait in a pending set and are sorted in together at the next read.
//
// Ranks are 1-based; 0 means none.
//
// The same unit offers cursors over an index, the sort of number lists, and maintained fields:
// a rank field kept in a compare order, and a Boolean field kept equal to a computed value.

#include "platform/rtl/GrandsBlocs.h"
#include "platform/rtti/Methode.h"
#include "serialisation/InfosChamps.h"
#include "tables/memory/CollectionTransactionnelle.h"
#include "tables/memory/XiObj.h"

#include <boost/describe/enum.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(IndexXi_RS_ErreurTri, u"Erreur de tri !")
ORV_RESOURCESTRING(IndexXi_RS_ErreurTriModeIndexation, u"Erreur de tri (mode indexation) !")
ORV_RESOURCESTRING(IndexXi_RS_ErreurTriDoublon, u"Erreur de tri (doublon) !")
ORV_RESOURCESTRING(IndexXi_RS_ErreurTriNumeros, u"Erreur de tri (numéros articles sur tri non unique)")
ORV_RESOURCESTRING(IndexXi_RS_ChampInexistant, u"Champ \"%s\" inexistant ou de type incorrect dans %s")

// How an index files an article.
enum class TypeModeIndexation : uint8_t {
    modeNonIndexe = 0, // left out
    modeUnique = 1,    // its key must be unique among the entries
    modeNonUnique = 2, // equal keys allowed
};
BOOST_DESCRIBE_ENUM(TypeModeIndexation, modeNonIndexe, modeUnique, modeNonUnique)

// Compares the keys of two records over their ANiveau leading key fields (0: all): negative,
// 0 or positive.
using TFonctionComparaison =
    TMethode<int32_t(const void* AEnregistrement1, const void* AEnregistrement2, int32_t ANiveau)>;
// Appends to AClef a record's whole key as bytes whose order (memcmp, then length) is the
// index's compare order over all its fields, equal bytes exactly for equal keys. False when
// this record's key cannot be put so (what it appended is then dropped by the caller): the
// index then compares records again.
using TFonctionCleTri = std::function<bool(const void* AEnregistrement, std::string& AClef)>;
// The sort-key function of a field comparer, empty when one of its entries has no byte form
// (a descending entry, a tolerant real, a comparer not known here).
TFonctionCleTri CleTriDepuisComparateur(const TComparateurChamps& AComparateur);
// The mode in which an index files a record.
using TFonctionModeIndexation = TMethode<TypeModeIndexation(const void* AEnregistrement)>;
// Compares two records (sort orders of number lists and of rank fields).
using TFonctionComparaisonArticles = TMethode<int32_t(const void* AEnregistrement1, const void* AEnregistrement2)>;
// Keeps an article (sorts of number lists).
using TFonctionFiltreArticle = TMethode<bool(uint32_t ANumero, const void* AEnregistrement)>;
// The value a maintained Boolean field must hold for an article.
using TFonctionChampBool = TMethode<bool(uint32_t ANumero)>;

// The two mode functions that file every article alike.
class TAuxDeclIndex
{
public:
    static TypeModeIndexation DeclIndexUnique(void* AData, const void* AEnregistrement);
    static TypeModeIndexation DeclIndexNonUnique(void* AData, const void* AEnregistrement);
};
TFonctionModeIndexation ModeIndexationParDefaut(bool AUnique);
// True for the mode functions of ModeIndexationParDefaut.
bool EstModeIndexationParDefaut(const TFonctionModeIndexation& AMode);

// Files an article by a Boolean field of its record.
class TFiltreChampBool : public TObject
{
public:
    TFiltreChampBool(int32_t AOffsetChampBool, TypeModeIndexation AValFalse, TypeModeIndexation AValTrue);

    TypeModeIndexation Filtrer(const void* AEnregistrement) const;
    // Filtrer as a mode function on this filter.
    TFonctionModeIndexation FonctionMode();

    int32_t FOffset;
    TypeModeIndexation FVals[2]; // for False, for True
};

// What CreerFiltreIndexation answers: the mode function and the object it belongs to (nil
// for the default functions), which the index takes over.
struct TypeFiltreIndexation
{
    TObject* Filtre = nullptr;
    TFonctionModeIndexation Mode;
};

// The field of that name (nested names and array elements too, case ignored) when its type is
// AType; raises EArgumentException when the record has no such field.
TInfoChamp* InfoChampDeType(const TCustomXi* AXi, const QString& ANomChamp, const TTypeInfo* AType);

class TIndexXi : public THookXi
{
public:
    TIndexXi(TCustomXi* AXi, TFonctionComparaison AComparaison) : THookXi(AXi), FComparaison(AComparaison) {}

    // Advances a cursor: the rank grows by one and ANumero becomes the article there, 0 past
    // the end or when the cursor's article is gone.
    virtual void Suivant(int32_t& ARang, uint32_t& ANumero) = 0;
    // The number at a rank, 0 when there is none.
    virtual uint32_t NumeroParRang(int32_t ARang) = 0;
    // The rank of a number, 0 when the index does not hold it.
    virtual int32_t RangDuNumero(uint32_t ANumero) = 0;
    // The numbers in index order.
    virtual TCardinalDynArray ListeNumeros() = 0;
    virtual int32_t NombreArticles() = 0;
    virtual QString ToString() const;

    // Nil for the numbering index.
    const TFonctionComparaison& Comparaison() const { return FComparaison; }

protected:
    TFonctionComparaison FComparaison;
};

// The numbering order of a table, computed from its free numbers.
class TIndexCreation_ : public TIndexXi
{
public:
    explicit TIndexCreation_(TCustomXi* AXi) : TIndexXi(AXi, {}) {}

    void Suivant(int32_t& ARang, uint32_t& ANumero) override;
    uint32_t NumeroParRang(int32_t ARang) override;
    int32_t RangDuNumero(uint32_t ANumero) override;
    TCardinalDynArray ListeNumeros() override;
    int32_t NombreArticles() override;

    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}
};

// An order by key. Entries compare by key over all fields, then by mode (unique before
// non-unique), then by article number.
class TIndexComparaison_ : public TIndexXi
{
public:
    // Registers the index as a hook of its table and files the articles it already holds.
    // AFiltre: the object AModeIndexation belongs to, or nil; the index frees it unless it is
    // the index itself. AChamps: the key fields, for ChercherIndex (may be empty).
    TIndexComparaison_(TCustomXi* AXi, TObject* AFiltre, TFonctionModeIndexation AModeIndexation,
                       TFonctionComparaison AComparaison, std::vector<TInfoChamp*> AChamps = {});
    // The same keyed by a field comparer, which the index owns: its ComparerArticles is the
    // compare function, its fields the key fields.
    TIndexComparaison_(TCustomXi* AXi, TObject* AFiltre, TFonctionModeIndexation AModeIndexation,
                       TObjetPossede<TComparateurChamps> AComparateur);
    ~TIndexComparaison_() override;

    // An index of class I (TIndexComparaison_ or a descendant) keyed by a field comparer.
    template <class I = TIndexComparaison_>
    static I* CreateParChamps(TCustomXi* AXi, TObject* AFiltre, TFonctionModeIndexation AModeIndexation,
                              TObjetPossede<TComparateurChamps> AComparateur)
    {
        return ::orv::Creer<I>(AXi, AFiltre, AModeIndexation, std::move(AComparateur));
    }

    // Reads; each first sorts in the pending entries.
    void Suivant(int32_t& ARang, uint32_t& ANumero) override;
    uint32_t NumeroParRang(int32_t ARang) override;
    int32_t RangDuNumero(uint32_t ANumero) override;
    TCardinalDynArray ListeNumeros() override;
    int32_t NombreArticles() override;
    QString ToString() const override;

    // The rank of the first entry whose key (over ANiveau leading fields, 0: all) is not below
    // ACle, and whether an equal key was met.
    int32_t ChercherRang(const void* ACle, int32_t ANiveau, bool& AEgal);
    // The number of the first entry with an equal key, 0 when none.
    uint32_t ChercherNumero(const void* ACle, int32_t ANiveau);
    // The count of consecutive entries with an equal key, and the rank of the first.
    int32_t CompterEgaux(const void* ACle, int32_t ANiveau, int32_t& APremierRang);
    TCardinalDynArray ChercherNumeros(const void* ACle, int32_t ANiveau);
    std::vector<TArticleXi_*> ChercherArticles(const void* ACle, int32_t ANiveau);
    // The numbers of existing articles that the index files, in index order; with
    // ASansDoublons a number equal to the previous one is dropped.
    TCardinalDynArray TrierNumeros(TOpenArray<uint32_t> ANumeros, bool ASansDoublons);
    // Raises an Exception at the first neighbouring pair out of order.
    void VerifierTri();

    bool AccepterCreation(uint32_t ANumero, const void* AEnregistrement) override;
    void SurCreation(uint32_t ANumero) override;
    bool AccepterModification(uint32_t ANumero, const void* AActuel, const void* ANouveau) override;
    void SurModification(uint32_t ANumero) override;
    bool AccepterSuppression(uint32_t ANumero, const void* AEnregistrement) override;
    void SurSuppression(uint32_t ANumero) override;
    void SurVidage() override;
    TObject* InitTransaction() override;
    void Rollback(TObject* AEtat) override;
    void Commit(TObject* AEtat) override;
    // Files the table's articles anew, as a new index on the table would.
    void Reconstruire() override;
    // While a batch of creations runs outside any transaction, unique entries go into an
    // ordered tree rather than the flat list, where each insertion would move the entries after
    // it: a table of n articles read in an order other than the index's cost n²/4 moves. The
    // tree holds the same entries in the same order and answers the same duplicates; any other
    // use of the index (a read, a change, a transaction) puts its entries back in the list first.
    // With AUniciteDifferee, a batch that starts on an empty index keeps each unique key it
    // files without looking for it among the others: its end sorts the keys once and tells the
    // equal ones (PrendreConflitsLot) for the table to refuse.
    // A batch whose unique keys are looked at its end files its entries without their keys:
    // the end makes them slice by slice (TranchesFinLot), on as many threads as the table
    // gives, rather than one by one on the reading thread.
    void DebutLot(int32_t AAttendus, bool AUniciteDifferee) override;
    void FinLot() override;
    void PreparerFinLot() override;
    size_t TranchesFinLot() override;
    void PreparerTrancheFinLot(size_t ATranche) override;
    std::vector<std::vector<uint32_t>> PrendreConflitsLot() override;
    // Whether the batch under way makes its keys only at its end (a reader need not make them
    // on the way).
    bool ClesEnFinDeLot() const { return FLotCles && FUniciteDifferee; }

    const std::vector<TInfoChamp*>& Champs() const { return FChamps; }
    // The owned field comparer, nil for an index made from a compare function.
    TComparateurChamps* Comparateur() const;
    const TFonctionModeIndexation& ModeIndexation() const { return FModeIndexation; }
    TypeModeIndexation ModeDe(const void* AEnregistrement) const { return FModeIndexation(AEnregistrement); }
    // Entries waiting to be sorted in.
    int32_t NombreEnAttente() const { return FEnAttente->Count(); }
    // The byte form of the key that batches and first sorts use, so that each record's key
    // (a collation key for texts) is made once rather than at every comparison. Indexes keyed
    // by a field comparer take theirs from it; changes outside a batch compare records.
    void SetFonctionCleTri(TFonctionCleTri AFonction) { FCleTri = std::move(AFonction); }
    bool AUneCleTri() const { return bool(FCleTri); }

protected:
    // Where the article's entry was found before a change.
    enum : uint8_t {
        retraitAucun = 0,     // no index change
        retraitEnAttente = 1, // in the pending set
        retraitNonIndexe = 2, // not filed
        retraitListe = 3,     // in the sorted list
    };

    const void* Contenu(uint32_t ANumero) const { return FXi->AdresseContenu(FXi->ArticleOuNil(ANumero)); }
    // The entry order of two filed records.
    int32_t ComparerEntrees(const void* A, TypeModeIndexation AModeA, uint32_t ANumeroA, const void* B,
                            TypeModeIndexation AModeB, uint32_t ANumeroB) const;
    static int32_t ComparerArticlesIndex(void* AIndex, TArticleXi_* A, TArticleXi_* B);
    // Binary search from position ADebut for the rank at which an entry (key, mode, number)
    // goes; AEgal tells whether another article's key equal to ACle was met.
    int32_t ChercherPosition(int32_t ADebut, const void* ACle, int32_t ANiveau, TypeModeIndexation AMode,
                             uint32_t ANumero, bool& AEgal);
    // The rank of the article's entry, 0 when not found.
    int32_t ChercherRangExact(const void* AEnregistrement, TypeModeIndexation AMode, uint32_t ANumero);
    void LocaliserRetrait(const void* AEnregistrement, TypeModeIndexation AMode, uint32_t ANumero);
    // Files the article in FModeCourant: unique at FPositionInsertion, non-unique pending.
    void Classer(uint32_t ANumero);
    void TrierEnAttente()
    {
        if (EnLot())
            SortirLot();
        if (FEnAttente->Count() > 0)
            InsererEnAttente();
    }
    // The batch's tree put back in the list; the index then files one entry at a time.
    void SortirLot();
    void InsererEnAttente();
    // InsererEnAttente into an empty list by keys; false, with nothing changed, when a key
    // cannot be made.
    bool InsererEnAttenteParCles();
    void VerifierSiDemande();

    TListe_Transactionnelle* FListe;
    std::vector<TInfoChamp*> FChamps;
    TypeModeIndexation FModeCourant = TypeModeIndexation::modeNonIndexe;
    uint8_t FEtatRetrait = retraitAucun;
    TFonctionModeIndexation FModeIndexation;
    TObject* FFiltre;
    int32_t FDernierRang = 0;
    int32_t FPositionRetrait = 0;
    int32_t FPositionInsertion = 0;
    TEnsemble_Transactionnel* FEnAttente;

    struct TEntreeLot
    {
        const void* Contenu;
        uint32_t Numero;
        TypeModeIndexation Mode;
    };
    struct TOrdreLot
    {
        const TIndexComparaison_* Index;
        bool operator()(const TEntreeLot& A, const TEntreeLot& B) const
        {
            return Index->ComparerEntrees(A.Contenu, A.Mode, A.Numero, B.Contenu, B.Mode, B.Numero) < 0;
        }
    };
    using TArbreLot = std::set<TEntreeLot, TOrdreLot>;
    std::unique_ptr<TArbreLot> FLot;

    // A batch over byte keys: its entries gathered unsorted and sorted once when it ends, their
    // keys in one buffer, and a set of them against which a unique article's duplicate is found.
    // A key that cannot be made turns the batch back into the tree (PasserLotEnArbre).
    class TLotCles
    {
    public:
        struct TEntree
        {
            uint32_t Debut = 0;
            uint32_t Longueur = 0;
            uint32_t Numero = 0;
            TypeModeIndexation Mode = TypeModeIndexation::modeNonIndexe;
            // Where the key lies: 0 in the batch's buffer, else in that slice's (1-based).
            uint8_t Tranche = 0;
        };
        // The record's key made at the end of the buffer, not yet filed; false, the buffer as
        // it was, when it cannot be made.
        bool Preparer(const TFonctionCleTri& ACle, const void* AEnregistrement, uint32_t ANumero,
                      TypeModeIndexation AMode, TEntree& AEntree);
        // Drops the key prepared last.
        void Abandonner(const TEntree& AEntree) { FOctets.resize(AEntree.Debut); }
        // Whether a filed entry has the same key.
        bool Contient(const TEntree& AEntree) const;
        // Files the entry prepared last; AChercher: it can be found by Contient.
        void Ajouter(const TEntree& AEntree, bool AChercher);
        // The numbers by key, then mode, then number.
        std::vector<uint32_t> NumerosTries();
        // Sorts the entries by key, then mode, then number, once.
        void Trier();
        // After Trier: the numbers of each run of two or more entries of one key.
        void ReleverConflits(std::vector<std::vector<uint32_t>>& AConflits) const;
        const auto& Entrees() const { return FEntrees; }
        // Room for ANombre entries, ADansTable of them to be found by Contient.
        void Reserver(size_t ANombre, size_t ADansTable);

        // An entry filed before its key is made (see ClesEnFinDeLot): until every key is
        // made (ClesFaites), nothing is sorted nor looked for.
        void AjouterSansCle(uint32_t ANumero, TypeModeIndexation AMode);
        bool ClesFaites() const { return !FSansCles; }
        // Whether a key could not be made: the batch then goes back to comparing records.
        bool ClesImpossibles() const { return FClesImpossibles; }
        // The keys still to make split into slices, each with its buffer reserved here (on the
        // reading thread) from the length of the first keys; the number of slices.
        size_t Decouper(const TFonctionCleTri& ACle, const std::function<const void*(uint32_t)>& AContenu);
        // One slice's keys, on any thread; each slice once.
        void FaireTranche(size_t ATranche, const TFonctionCleTri& ACle,
                          const std::function<const void*(uint32_t)>& AContenu) noexcept;
        // Every slice not made yet, here; then whether every key is made.
        bool FinirCles(const TFonctionCleTri& ACle, const std::function<const void*(uint32_t)>& AContenu);

    private:
        std::string_view Cle(const TEntree& AEntree) const
        {
            const std::string& octets = AEntree.Tranche == 0 ? FOctets : FTranches[AEntree.Tranche - 1].Octets;
            return {octets.data() + AEntree.Debut, AEntree.Longueur};
        }
        void Agrandir();
        static constexpr size_t EchantillonCles = 64;

        std::string FOctets;
        // A loaded table's entries and slots take megabytes: huge pages (platform/rtl/GrandsBlocs.h),
        // their pages made at once since the batch's count sizes them and fills them.
        std::vector<TEntree, AllocateurGrandsBlocsPeuples<TEntree>> FEntrees;
        // Open addressing, a power of two in size: an entry's index plus one (0 for a free slot)
        // beside its key's hash, so that a probe reads another key only when the hashes agree.
        struct TCase
        {
            uint32_t Entree = 0;
            uint32_t Hache = 0;
        };
        std::vector<TCase, AllocateurGrandsBlocsPeuples<TCase>> FTable;
        size_t FDansTable = 0;
        size_t FPrevusDansTable = 0;
        bool FTrie = false;
        // Keys made at the batch's end: the entries [Debut, Fin) of each slice, their keys in
        // the slice's own buffer, so that slices are made at once without sharing a byte.
        struct TTranche
        {
            size_t Debut = 0;
            size_t Fin = 0;
            std::string Octets;
            bool Faite = false;
            bool Reussie = false;
        };
        std::vector<TTranche> FTranches;
        bool FSansCles = false;
        bool FDecoupe = false;
        bool FClesImpossibles = false;
    };
    std::unique_ptr<TLotCles> FLotCles;
    // The entry AccepterCreation prepared for the article it looked at last, kept for Classer.
    TLotCles::TEntree FCleCourante;
    bool FCleCouranteValide = false;
    // The batch's unique keys are checked at its end, not at each creation.
    bool FUniciteDifferee = false;
    // Equal unique keys the batch met, until the table takes them.
    std::vector<std::vector<uint32_t>> FConflitsLot;
    TFonctionCleTri FCleTri;

    bool EnLot() const { return FLot || FLotCles; }
    void PasserLotEnArbre();
    // The batch's keys made here if they are not yet; false when one cannot be made.
    bool FinirClesLot();
    // The equal unique keys of the batch's tree, found by comparing neighbours.
    void ReleverConflitsArbre();
};

// The indexes that client/server tables create for their references: non-unique for every
// article.
class TIndexComparaisonInterne_ : public TIndexComparaison_
{
public:
    using TIndexComparaison_::TIndexComparaison_;
    QString ToString() const override;
};

// A reference index of AXi keyed by the comparer, which it owns.
TIndexComparaisonInterne_* CreerIndexInterne(TCustomXi* AXi, TObjetPossede<TComparateurChamps> AComparateur);

// A cursor over an index: Initialiser, then MoveNext until it answers False.
struct TypeEnumerateur_Index
{
    enum : uint8_t {
        etatDebut = 0,
        etatEnCours = 1,
        etatFini = 2,
    };

    // Before the article of rank 1.
    void Initialiser(TIndexXi* AIndex);
    // Before the first entry whose key is not below ACle; answers whether an equal key was met.
    bool InitialiserSurCle(TIndexComparaison_* AIndex, const void* ACle, int32_t ANiveau);
    bool MoveNext();
    // MoveNext, then the current record (the default one past the end) copied into ATampon.
    bool LireSuivant(void* ATampon);

    uint8_t FEtat = etatFini;
    int32_t FRang = 0;
    uint32_t FNumero = 0;
    TIndexXi* FIndex = nullptr;
    TCustomXi* FXi = nullptr;
};

// The existing articles among ANumeros that pass AFiltre (all without one), sorted by
// AComparaison, ties by number; with ASansDoublons a number equal to the previous one is
// dropped.
TCardinalDynArray TrierNumerosParComparaison(TCustomXi* AXi, TOpenArray<uint32_t> ANumeros, bool ASansDoublons,
                                             TFonctionFiltreArticle AFiltre, TFonctionComparaisonArticles AComparaison);

// A Cardinal field that holds each article's rank in a compare order. No GUID: used only
// through its references.
struct IChampTri : IInterface
{
    // Renumbers the articles when the order no longer matches the field.
    virtual void MettreAJour() = 0;

protected:
    ~IChampTri() = default;
};

// A Boolean field kept equal to a function of the article.
struct IMajChampBool : IInterface
{
    virtual void MettreAJour() = 0;

protected:
    ~IMajChampBool() = default;
};

class TChampTri : public TObjetInterfacable, public IChampTri
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    // AOffsetRang: offset of the Cardinal rank field in the record.
    TChampTri(TCustomXi* AXi, int32_t AOffsetRang, TFonctionComparaisonArticles AComparaison);
    void MettreAJour() override;

protected:
    // The order of two articles, before the numbers.
    virtual int32_t Comparer(uint32_t ANumeroA, const void* A, uint32_t ANumeroB, const void* B) const;
    uint32_t RangDe(uint32_t ANumero) const;
    bool EnOrdre() const;

    TCustomXi* FXi;
    int32_t FOffsetRang;
    TFonctionComparaisonArticles FComparaison;
    // The numbers in the order of the last renumbering.
    std::vector<uint32_t> FNumeros;
};

// The same over a tree: each record names its parent article in a Cardinal field; a parent
// comes before its descendants and brothers compare by the function.
class TChampTriAvecParente : public TChampTri
{
public:
    TChampTriAvecParente(TCustomXi* AXi, int32_t AOffsetRang, int32_t AOffsetParent,
                         TFonctionComparaisonArticles AComparaison);

protected:
    int32_t Comparer(uint32_t ANumeroA, const void* A, uint32_t ANumeroB, const void* B) const override;
    // The article and its ancestors, nearest first; the walk stops at a missing parent or at a
    // number already met, so that a cycle of parents cannot make it run for ever.
    std::vector<uint32_t> Ascendance(uint32_t ANumero) const;
    uint32_t ParentDe(const void* AEnregistrement) const;

    int32_t FOffsetParent;
};

class TCalculChampBool : public TObjetInterfacable, public IMajChampBool
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    // AOffsetChamp: offset of the Boolean field in the record.
    TCalculChampBool(TCustomXi* AXi, int32_t AOffsetChamp, TFonctionChampBool AFonction);
    void MettreAJour() override;

protected:
    // Brings one article up to date, through ATampon (taken at first need).
    void MettreAJourArticle(uint32_t ANumero, TTamponXi& ATampon);

    TCustomXi* FXi;
    int32_t FOffsetChamp;
    TFonctionChampBool FFonction;
};

// The same where each article's parent (named in a Cardinal field) is brought up to date
// before the article itself.
class TCalculChampBoolAvecParente : public TCalculChampBool
{
public:
    TCalculChampBoolAvecParente(TCustomXi* AXi, int32_t AOffsetChamp, int32_t AOffsetParent,
                                TFonctionChampBool AFonction);
    void MettreAJour() override;

private:
    int32_t FOffsetParent;
};

} // namespace orv
