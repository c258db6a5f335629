#pragma once
// The in-memory table on which every data model rests: records of one type, each wrapped in an
// article numbered from 1, watched by hooks that may refuse each change, with nested
// transactions that cost nothing until the first change inside them.

#include "foundation/AllocateurObjets.h"
#include "foundation/ListeObjet.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtti/TypeInfo.h"
#include "tables/memory/CollectionTransactionnelle.h"

#include <memory>
#include <utility>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(XiObj_RS_ArticleInexistant, u"Article inexistant")

class TCustomXi;
class TArticleXi_;
class TIndexCreation_;
class TIndexComparaison_;
class TIndexXi;
class TInfoChamp;
class TInfosChamps;
struct TypeFiltreIndexation;

// What a table knows of its record type: how big a record is, where it sits in an article,
// and how it is copied and reset (records with strings or arrays are not moved byte by byte).
struct TypeDescriptionArticle
{
    const TTypeInfo* InfoType = nullptr;
    bool Gere = false;        // the record holds fields that need finalising
    bool Destructeur = false; // articles are never destroyed through a destructor
    int32_t OffsetDonnees = 0;
    int32_t TailleEnregistrement = 0;
    void (*Copier)(const void* ASource, void* ADestination) = nullptr;
    void (*Reinitialiser)(void* AEnregistrement) = nullptr;
    // The article class, as the allocators create it.
    const TypeClasseObjets* ClasseArticle = nullptr;
};

// An article: the transaction mark and the number, then the record.
class TArticleXi_ : public TObject
{
public:
    // Level mark + 1 while created in that level, + 2 while backed up in it, -2 once created
    // outside any level, any other value otherwise.
    int32_t FMarqueTransaction = 0;
    uint32_t FNumero = 0;
    union
    {
        // In a backup copy: the article it saves (the number field cannot hold an address here).
        TArticleXi_* FArticleSauvegarde = nullptr;
        // In an article created in a transaction level (marked so): its place in that level's
        // list of creations, so that freeing it there needs no search. A backup copy is never
        // in such a list, and such an article is never a copy.
        intptr_t FPositionCreation;
    };
};

// The generic article of record type T.
template <class T>
class TArticle : public TArticleXi_
{
public:
    // Articles live in allocator memory: nothing to finalise beyond what the table's reset
    // routine releases.
    static constexpr bool ChampsAFinaliser = !std::is_trivially_destructible_v<T>;

    T FContenu{};

    static const TypeDescriptionArticle& DecrireContenu();
};

template <class T>
const TypeDescriptionArticle& TArticle<T>::DecrireContenu()
{
    static const TypeDescriptionArticle description = [] {
        TypeDescriptionArticle d;
        if constexpr (AvecTypeInfo<T>)
            d.InfoType = TypeInfo<T>();
        d.Gere = !std::is_trivially_copyable_v<T>;
        TArticle<T> modele;
        d.OffsetDonnees =
            int32_t(reinterpret_cast<const char*>(&modele.FContenu) - reinterpret_cast<const char*>(&modele));
        d.TailleEnregistrement = int32_t(sizeof(T));
        d.Copier = [](const void* ASource, void* ADestination) {
            *static_cast<T*>(ADestination) = *static_cast<const T*>(ASource);
        };
        d.Reinitialiser = [](void* AEnregistrement) { *static_cast<T*>(AEnregistrement) = T{}; };
        d.ClasseArticle = &DescriptionClasse<TArticle<T>>();
        return d;
    }();
    return description;
}

// A hook attached to a table: told of every change, it may refuse creations, modifications and
// deletions, and keeps its own state across the table's transactions.
class THookXi : public TObjetInterfacable
{
public:
    explicit THookXi(TCustomXi* AXi) : TObjetInterfacable(false), FXi(AXi) {}

    virtual bool AccepterCreation(uint32_t ANumero, const void* AEnregistrement);
    virtual void SurCreation(uint32_t ANumero);
    virtual bool AccepterModification(uint32_t ANumero, const void* AActuel, const void* ANouveau);
    virtual void SurModification(uint32_t ANumero);
    virtual bool AccepterSuppression(uint32_t ANumero, const void* AEnregistrement);
    virtual void SurSuppression(uint32_t ANumero);
    virtual void SurVidage();
    // A saved-state object (or nil) that Rollback or Commit receives when the level ends; the
    // table frees it afterwards.
    virtual TObject* InitTransaction() = 0;
    virtual void Rollback(TObject* AEtat) = 0;
    virtual void Commit(TObject* AEtat) = 0;
    // A level that began before the hook joined the table was rolled back: the table's articles
    // went back without the hook being told, and the hook has no state of that level's start.
    // A hook that keeps anything about the articles brings it in line with them; nothing here.
    virtual void Reconstruire();
    // A batch of creations begins or ends (a table read from a file): a hook may file the
    // batch's articles otherwise than one by one, provided that what it answers and keeps is
    // the same at every step where it is asked.
    // AAttendus: how many creations the batch expects (0: unknown), so that what a hook gathers
    // is sized once.
    // AUniciteDifferee: the hook may accept a creation that a unique key of the batch refuses,
    // as long as it tells the batch's equal keys at its end (PrendreConflitsLot): the table
    // then refuses the same articles as one by one, and takes them out (TCustomXi::FinLot).
    virtual void DebutLot(int32_t /*AAttendus*/, bool /*AUniciteDifferee*/) {}
    virtual void FinLot() {}
    // The part of the batch's end that reads and writes the hook's own batch only, so that the
    // table may run those of several hooks at once on other threads before their FinLot; it
    // never raises.
    virtual void PreparerFinLot() {}
    // Before any PreparerFinLot, the pieces of work the hook's end splits into (the keys of
    // a large batch, made slice by slice), which other threads may share out, several at once
    // and in any order: asked on the table's thread, each piece then run once (it never
    // raises, and reads the table without changing it). None here.
    virtual size_t TranchesFinLot() { return 0; }
    virtual void PreparerTrancheFinLot(size_t /*ATranche*/) {}
    // The batch's groups of articles that share a unique key (each at least two numbers,
    // ascending), once, after FinLot.
    virtual std::vector<std::vector<uint32_t>> PrendreConflitsLot() { return {}; }

    TCustomXi* Xi() const { return FXi; }

protected:
    TCustomXi* FXi;
    TObject* FObjetAssocie = nullptr;
};

// One materialised transaction level.
class TInfosTransaction : public TObject
{
public:
    // The table as it stood when the level began (an unowning clone).
    TCustomXi* FXiSauvegarde = nullptr;
    int32_t FMarque = 0;
    TypeListeObjet FSauvegardes;
    // The articles created in the level, in creation order; a slot whose article was freed
    // again in the level is nil (see RetirerCree).
    std::vector<TArticleXi_*> FCrees;
    TypeListeObjet FSupprimes;
    // The nil slots of FCrees.
    int32_t FCreesRetires = 0;

    void AjouterCree(TArticleXi_* AArticle);
    // In constant time: the slot becomes nil; the list is packed again, in the same order,
    // once most of it is nil.
    void RetirerCree(TArticleXi_* AArticle);
    // The saved state of each hook that was on the table when the level began, by hook: hooks
    // may join or leave the table during the level.
    struct TypeEtatHook
    {
        THookXi* Hook;
        TObject* Etat;
    };
    std::vector<TypeEtatHook> FEtatsHooks;
};

// The article slots: slot number - 1 holds the article with that number, nil for a free one.
class TListeArticlesXi : public TCollection_Transactionnelle<TArticleXi_*>
{
public:
    TArticleXi_* GetVal(int32_t APos) const { return FItems[APos]; }
    // Room for ANombre articles in all, so that a batch's articles go in without moving the list.
    void Prevoir(int32_t ANombre) { PreparerCapacite(ANombre); }

protected:
    void AnnulerOperation(TypeGenreRollback AGenre, TypeAuxRollback& AAux) override
    {
        AppliquerAnnulation(AGenre, AAux);
    }
};

class EExceptionArticleInexistant : public Exception
{
public:
    EExceptionArticleInexistant(const TCustomXi* AXi, uint32_t ANumero);
    const TCustomXi* Xi() const { return FXi; }
    uint32_t Numero() const { return FNumero; }

private:
    const TCustomXi* FXi;
    uint32_t FNumero;
};

// Status codes of the last operation.
inline constexpr int32_t EtatXi_Cree = 1;
inline constexpr int32_t EtatXi_ModifieOuSupprime = 0;
inline constexpr int32_t EtatXi_CreationRefusee = -2;
inline constexpr int32_t EtatXi_SuppressionNonFaite = -3;
inline constexpr int32_t EtatXi_ModificationArticleInexistant = -4;
inline constexpr int32_t EtatXi_ModificationRefusee = -5;

// What one creation, modification or deletion answered: its status (EtatXi_...), the number of
// the article created, and the hook that refused it. The table's last status and refusing hook
// say the same until the next operation, or a move of the current-item manager, replaces them;
// this value stays the answer of the call that made it.
struct TResultatOperationXi
{
    int32_t Etat = EtatXi_ModifieOuSupprime;
    uint32_t Numero = 0;
    THookXi* HookRefus = nullptr;

    bool Fait() const { return Etat >= 0; }
};

// Modes of GetArticleXi for a number without an article.
inline constexpr int ModeArticle_Nil = 0;
inline constexpr int ModeArticle_Exception = 1;
inline constexpr int ModeArticle_Defaut = 2;

class TCustomXi : public TObjetInterfacable
{
public:
    explicit TCustomXi(const TypeDescriptionArticle& ADescription);
    ~TCustomXi() override;

    // The state that follows the table's transactions: descendants with state of their own
    // (an ident counter, the numbers of built-in articles) copy it too, after the inherited copy.
    virtual void AffecterEtat(const TCustomXi& AAutre);

    // Answers the new number, 0 when a hook refused.
    virtual uint32_t Creer(const void* AEnregistrement);
    virtual bool Modifier(uint32_t ANumero, const void* AEnregistrement);
    virtual void InitialiserContenu(void* AEnregistrement);
    virtual bool Supprimer(uint32_t ANumero);
    // The same operations (through their overrides), answering their whole outcome: what our
    // own code reads rather than DernierEtat and HookRefus.
    [[nodiscard]] TResultatOperationXi CreerAvecResultat(const void* AEnregistrement);
    [[nodiscard]] TResultatOperationXi ModifierAvecResultat(uint32_t ANumero, const void* AEnregistrement);
    [[nodiscard]] TResultatOperationXi SupprimerAvecResultat(uint32_t ANumero);
    virtual bool ModificationAutorisee(uint32_t ANumero);
    virtual bool SuppressionAutorisee(uint32_t ANumero);
    virtual void Vider();

    virtual TCustomXi* InitTransaction();
    virtual void Commit();
    virtual void Rollback();
    bool EnTransaction() const { return FNbTransactionsEnAttente > 0 || FInfosTransaction != nullptr; }

    int32_t NombreArticles() const { return FNombreArticles; }
    bool Existe(uint32_t ANumero) const;
    TArticleXi_* GetArticleXi(uint32_t ANumero, int AMode) const;
    // The article of the number, nil when there is none (GetArticleXi in mode 0, inline for
    // the indexes, which look articles up at every comparison).
    TArticleXi_* ArticleOuNil(uint32_t ANumero) const
    {
        return ANumero != 0 && ANumero <= NumeroMaximum() ? FArticles->GetVal(int32_t(ANumero - 1)) : nullptr;
    }
    // Copies the record, or the default one, into ATampon; True when the article exists.
    bool LireArticle(uint32_t ANumero, void* ATampon) const;
    void VerifierArticleExiste(uint32_t ANumero, bool AZeroAutorise) const;
    TCardinalDynArray ListeNumeros() const;
    void* AdresseContenu(TArticleXi_* AArticle) const
    {
        return reinterpret_cast<char*>(AArticle) + FDescription.OffsetDonnees;
    }
    const void* AdresseContenu(const TArticleXi_* AArticle) const
    {
        return reinterpret_cast<const char*>(AArticle) + FDescription.OffsetDonnees;
    }
    // The number of the article whose record lies at AContenu (an address AdresseContenu gave).
    uint32_t NumeroDuContenu(const void* AContenu) const
    {
        return reinterpret_cast<const TArticleXi_*>(static_cast<const char*>(AContenu) - FDescription.OffsetDonnees)
            ->FNumero;
    }
    std::vector<THookXi*> HooksRefusantCreation(const void* AEnregistrement) const;
    // The descriptions of the record's fields, built at first use and kept with the table
    // (empty when the record type has no type information).
    TInfosChamps* GetInfosChamps() const;

    // The table owns its hooks. A hook added inside a level keeps its state when the level is
    // committed and is rebuilt (Reconstruire) when it is rolled back; a hook removed inside a
    // level takes no part in its end.
    void AjouterHook(THookXi* AHook);
    void RetirerHook(THookXi* AHook);
    const std::vector<THookXi*>& Hooks() const { return FHooks; }
    // Tell the hooks that a batch of creations begins or ends (see THookXi::DebutLot). With
    // AUniciteDifferee a creation that a unique key refuses may be made during the batch: its
    // end takes it out again and answers it, with the hook that refused it, in the order of
    // the creations. When every unique index looks at the batch's end, each article that one
    // by one would have been refused is, and no other; a hook that looks at each creation
    // meanwhile may have refused one that one by one it would have taken (a reader that must
    // answer as one by one reads the batch again one by one when any is refused).
    struct TypeRefusLot
    {
        uint32_t Numero = 0;
        THookXi* Hook = nullptr;
    };
    void DebutLot(int32_t AAttendus = 0, bool AUniciteDifferee = false);
    std::vector<TypeRefusLot> FinLot();

    // The numbering order of the articles; not a hook.
    TIndexCreation_* IndexCreation() const { return FIndexCreation; }
    // The comparison indexes among the hooks, in registration order.
    std::vector<TIndexComparaison_*> ListeIndexes() const;
    // Among the indexes that file every article in one mode, the first whose leading key fields
    // are exactly AChamps (in any order), a unique one being preferred; nil when none.
    TIndexComparaison_* ChercherIndex(const std::vector<TInfoChamp*>& AChamps) const;
    // The indexing-mode function of an index: with no field name, every article in the mode of
    // the flag; with the name of a Boolean field, only the articles whose field is True ("!"
    // before the name: False). The filter object goes to the index, which frees it.
    TypeFiltreIndexation CreerFiltreIndexation(const QString& ANomChampFiltre, bool AUnique) const;

    void* AllouerTampon(bool AZero);
    void LibererTampon(void* ATampon, bool AReinitialiser);

    const TypeDescriptionArticle& Description() const { return FDescription; }
    int32_t DernierEtat() const { return FDernierEtat; }
    void SetDernierEtat(int32_t AEtat) { FDernierEtat = AEtat; }
    THookXi* HookRefus() const { return FHookRefus; }
    int32_t NbTransactionsEnAttente() const { return FNbTransactionsEnAttente; }
    const TEnsemble_Transactionnel& NumerosLibres() const { return *FNumerosLibres; }
    // The highest number in use: every number up to it is live or free.
    uint32_t NumeroMaximum() const { return uint32_t(FNombreArticles) + uint32_t(FNumerosLibres->Count()); }

protected:
    struct TypeClone
    {};
    // The constructor of a clone: shares the original's allocators, owns nothing.
    TCustomXi(TypeClone, const TCustomXi& AOriginal);
    // A clone of the table's own class, holding its state at a level's start. Tables with
    // state of their own override it (ORV_XI_CLONE).
    virtual std::unique_ptr<TCustomXi> CreerClone() const;
    bool EstClone() const { return FEstClone; }
    // Pending levels take effect: what changes next belongs to the innermost level.
    void ConcretiserSiNecessaire()
    {
        if (FNbTransactionsEnAttente > 0)
            ConcretiserTransaction();
    }

private:
    // Runs AOperation and answers the outcome of the table operation it reaches first: one that
    // the hooks of that operation start on the table meanwhile answers nothing here.
    template <class F>
    TResultatOperationXi AvecResultat(F AOperation);
    // At the start of an operation: where its outcome is awaited (nil when nowhere).
    TResultatOperationXi* PrendreResultatAttendu() { return std::exchange(FResultatAttendu, nullptr); }
    // The outcome of an operation: the table's last status and refusing hook, and AAttendu.
    void Conclure(TResultatOperationXi* AAttendu, int32_t AEtat, uint32_t ANumero, THookXi* AHookRefus);

    void ConcretiserTransaction();
    TArticleXi_* AllouerArticle(uint32_t ANumero, const void* AEnregistrement);
    void LibererArticle(TArticleXi_* AArticle);
    void LibererArticleDepuis(TInfosTransaction* ANiveau, TArticleXi_* AArticle);
    void SauverEtEcrire(TArticleXi_* AArticle, const void* AEnregistrement);
    void DetruireArticle(TArticleXi_* AArticle) { FAllocateurArticles->DetruireObjet(AArticle); }
    // The materialised level a Commit or Rollback ends; nil when it only closes a pending level.
    TInfosTransaction* NiveauATerminer();
    // Rollback; ADepuisDestruction: the table is being destroyed, and its hooks are not rebuilt
    // (their compare and mode functions may rely on parts of the table already gone).
    void AnnulerNiveau(bool ADepuisDestruction);
    // Ends the level for the hooks that have a saved state in it; answers the others, those
    // added since the level began.
    std::vector<THookXi*> TerminerHooks(TInfosTransaction* ANiveau, bool AValider);
    void Valider(TInfosTransaction* ANiveau);
    void Annuler(TInfosTransaction* ANiveau);
    static TInfosTransaction* NiveauEnglobant(const TInfosTransaction* ANiveau);

    TInfosTransaction* FInfosTransaction = nullptr;
    TAllocateurRawObjects* FAllocateurBackups = nullptr;
    TAllocateurRawObjects* FAllocateurArticles = nullptr;
    TAllocateurParBloc* FAllocateurTampons = nullptr;
    TypeDescriptionArticle FDescription;
    int32_t FNombreArticles = 0;
    std::vector<THookXi*> FHooks;
    TListeArticlesXi* FArticles = nullptr;
    TArticleXi_* FArticleVide = nullptr;
    TEnsemble_Transactionnel* FNumerosLibres = nullptr;
    TIndexCreation_* FIndexCreation = nullptr;
    mutable TInfosChamps* FInfosChamps = nullptr;
    THookXi* FHookRefus = nullptr;
    int32_t FNbTransactionsEnAttente = 0;
    int32_t FDernierEtat = 0;
    // Where the outcome of the operation under way goes, for an AvecResultat form; nil otherwise.
    TResultatOperationXi* FResultatAttendu = nullptr;
    bool FEstClone = false;
};

// What the table viewer shows of a table: its field names, and the texts of its articles read in
// the order of an index. Each answer is a debug stream framed by EncoderFluxDebugXi, or an empty
// array when nothing could be written.
class TDbgXi : public TObject
{
public:
    // One text per field a reader wants to see: its name, a blank and more.
    virtual QByteArray FluxNomsChamps(TCustomXi* AXi);
    // For ANombre articles from rank APremierRang of AIndex (nil: the numbering order), the
    // number, then one text per field ("<>" for each when the rank holds no article). Empty
    // for ANombre <= 0.
    virtual QByteArray FluxArticles(TCustomXi* AXi, TIndexXi* AIndex, int32_t ANombre, int32_t APremierRang);
};

class TDebugStream;
// The tag 0xDEADBEEF, the payload's byte count (both 32-bit), then the payload.
QByteArray EncoderFluxDebugXi(const TDebugStream& AFlux);
// The strings of a framed stream, which is released. The tag is not checked; a length that
// runs past the buffer raises EReadError.
TStringDynArray DecoderFluxDebugXi(QByteArray& ABuffer);

// A table in transaction: the answer of its InitTransaction. Ending the transaction clears it.
struct TypeTransactionXi
{
    TCustomXi* FXi = nullptr;

    void Commit()
    {
        if (TCustomXi* xi = std::exchange(FXi, nullptr))
            xi->Commit();
    }
    void Rollback()
    {
        if (TCustomXi* xi = std::exchange(FXi, nullptr))
            xi->Rollback();
    }
};

// A record-sized buffer of a table, taken at once or at first need, and given back (its record
// reset) however the scope ends.
struct TTamponXi
{
    explicit TTamponXi(TCustomXi* AXi, bool AAllouer = false)
        : Xi(AXi), Tampon(AAllouer ? AXi->AllouerTampon(true) : nullptr)
    {}
    ~TTamponXi()
    {
        if (Tampon)
            Xi->LibererTampon(Tampon, true);
    }
    TTamponXi(const TTamponXi&) = delete;
    TTamponXi& operator=(const TTamponXi&) = delete;

    void* Obtenir()
    {
        if (!Tampon)
            Tampon = Xi->AllouerTampon(true);
        return Tampon;
    }

    TCustomXi* Xi;
    void* Tampon;
};

// The number of articles of a table, 0 for none.
inline int32_t NombreArticles(const TCustomXi* AXi)
{
    return AXi ? AXi->NombreArticles() : 0;
}

// In a table class with state of its own: its clones are of its class, so that AffecterEtat
// can copy that state. The class needs a constructor Classe(TypeClone, const Classe&).
#define ORV_XI_CLONE(Classe)                                                                                           \
protected:                                                                                                             \
    std::unique_ptr<TCustomXi> CreerClone() const override                                                             \
    {                                                                                                                  \
        return std::unique_ptr<TCustomXi>(new Classe(TypeClone{}, *this));                                             \
    }                                                                                                                  \
                                                                                                                       \
private:

// A set of article numbers that follows a table: a deleted article leaves it, emptying the
// table empties it, and it follows the table's transactions.
class TEnsembleNumerosArticles : public TEnsemble_Transactionnel
{
public:
    explicit TEnsembleNumerosArticles(TCustomXi* AXi);
    ~TEnsembleNumerosArticles() override;

private:
    friend class TWrapperCollection;
    class TWrapperCollection* FHook;
};

class TWrapperCollection : public THookXi
{
public:
    TWrapperCollection(TCustomXi* AXi, TCollection_Transactionnelle_Cardinal* ACollection);
    ~TWrapperCollection() override;

    void SurSuppression(uint32_t ANumero) override;
    void SurVidage() override;
    TObject* InitTransaction() override;
    void Rollback(TObject* AEtat) override;
    void Commit(TObject* AEtat) override;
    // The numbers of articles that the rollback took away leave the set, as deleted ones do.
    void Reconstruire() override;

private:
    friend class TEnsembleNumerosArticles;
    TCollection_Transactionnelle_Cardinal* FCollection;
    bool FDetruireCollection = true;
};

} // namespace orv
