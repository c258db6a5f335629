#pragma once
// Growable arrays of 32-bit values (and of article pointers) that can be rolled back. While a
// transaction is open, every change writes one journal entry naming the action that undoes it;
// a Clear moves the whole array into the journal instead (a full backup), after which the
// level journals nothing more. Levels nest: a commit hands a level's entries to the enclosing
// level, a rollback undoes exactly the entries written since the level began. Outside
// transactions there is no journal and changes cost nothing extra.

#include "foundation/AllocateurObjets.h"
#include "foundation/ListeGenerique.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace orv {

ORV_RESOURCESTRING(CollectionTransactionnelle_RS_ListeNonTriee,
                   u"Liste non triée en argument de TEnsemble_Transactionnel.AssignSorted")
ORV_RESOURCESTRING(CollectionTransactionnelle_RS_AucuneTransaction, u"Aucune transaction ouverte sur la collection")

// The undo action of a journal entry.
enum class TypeGenreRollback : uint8_t {
    opInsert = 0,  // written by Delete: insert the saved value at the saved position
    opDel = 1,     // written by an insertion: delete the value at the saved position
    opMove = 2,    // written by a move: move back from the destination to the source
    opRestore = 3, // written by Clear in a transaction: restore the saved count and array
    opSet = 4,     // written by an overwrite: put the saved value back at the saved position
};

// The auxiliary data of an entry: a position, then a value. A full backup keeps the saved count
// as position and the saved array as value; once released it holds -1 and nil.
struct TypeAuxRollback
{
    int32_t Position;
    union
    {
        uint64_t Valeur;
        void* Tableau;
    };
};

struct TypeOpRollback;
using TOpRollback = TypeOpRollback*;

// One journal entry, taken from the journal's block allocator; its auxiliary data follows it.
struct TypeOpRollback
{
    TypeGenreRollback Genre;
    TOpRollback Next; // the entry written before this one

    TypeAuxRollback& Aux() { return *reinterpret_cast<TypeAuxRollback*>(this + 1); }
};

// One nesting level.
struct TTransaction
{
    TTransaction* Next = nullptr;     // the enclosing level
    TOpRollback PrevOp = nullptr;     // the journal head when the level began
    TOpRollback FullBackup = nullptr; // this level's full backup, if it cleared the collection
};

class TJournalRollback : public TAllocateurParBloc
{
public:
    explicit TJournalRollback(int32_t ATailleMaxAuxData);
    // Releases every level and every saved array.
    ~TJournalRollback() override;

    // An entry of that kind linked in front of the stack.
    TOpRollback NouvelleOperation(TypeGenreRollback AGenre);
    // Frees a full backup's saved array and marks it released.
    void LibererSauvegarde(TOpRollback AOp);
    // Gives an entry back (releasing its saved array when it is a live backup).
    void RendreOperation(TOpRollback AOp);
    // Gives back every entry newer than the current level's full backup.
    void AbandonnerApresSauvegarde();
    void InitNewTrans();
    // Pops the current level; its entries now belong to the enclosing level.
    void TerminerTransaction();

    int32_t FNbBackups = 0;
    TOpRollback FOp = nullptr;
    TTransaction* FTransactionCourante = nullptr;
    int32_t FNbTrans = 0;
};

template <class T>
class TCollection_Transactionnelle : public TObject
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(uint64_t),
                  "elements are moved as raw words and journaled in one value");

public:
    TCollection_Transactionnelle() = default;
    TCollection_Transactionnelle(const TCollection_Transactionnelle&) = delete;
    TCollection_Transactionnelle& operator=(const TCollection_Transactionnelle&) = delete;
    // Discards any open level and keeps the current contents.
    ~TCollection_Transactionnelle() override
    {
        std::free(FItems);
        delete FJournal;
    }

    int32_t Count() const { return FCount; }
    int32_t Capacity() const { return FCapacity; }

    // Positions are 0-based; a position outside the collection raises ERangeError.
    void InsererA(int32_t APos, T AVal);
    T Delete(int32_t APos);
    void Deplacer(int32_t ASource, int32_t ADestination);
    T Echanger(int32_t APos, T AVal);
    void Clear();
    // Resizes the array (not journaled); the count is cut down to it.
    void Grow(int32_t ALength);
    TDynArray<T> Items() const { return TDynArray<T>(FItems, FCount); }
    bool IsEqual(TOpenArray<T> AValeurs) const;

    void InitTrans();
    // Commit or Rollback without an open level raises EInvalidOperation.
    void Commit();
    void Rollback();
    // Open levels.
    int32_t NombreTransactions() const { return FJournal ? FJournal->FNbTrans : 0; }

protected:
    virtual void AnnulerOperation(TypeGenreRollback AGenre, TypeAuxRollback& AAux) = 0;
    // The undo action of every kind but opRestore; AnnulerOperation of the subclasses.
    void AppliquerAnnulation(TypeGenreRollback AGenre, TypeAuxRollback& AAux);
    void JournaliserOperation(TypeGenreRollback AGenre, int32_t APosition, uint64_t AValeur);
    void SauvegarderTout();
    void Redimensionner(int32_t ACapacite);
    // For the subclasses that fill the array themselves.
    void PreparerCapacite(int32_t ANombre)
    {
        if (FCapacity < ANombre)
            Redimensionner(ANombre + 20);
    }

    static uint64_t VersValeur(T AVal)
    {
        uint64_t valeur = 0;
        std::memcpy(&valeur, &AVal, sizeof(T));
        return valeur;
    }
    static T DepuisValeur(uint64_t AValeur)
    {
        T val;
        std::memcpy(&val, &AValeur, sizeof(T));
        return val;
    }

    int32_t FCount = 0;
    int32_t FCapacity = 0;
    T* FItems = nullptr;
    TJournalRollback* FJournal = nullptr;
};

template <class T>
void TCollection_Transactionnelle<T>::Redimensionner(int32_t ACapacite)
{
    if (ACapacite < 0)
        throw ERangeError();
    if (ACapacite == 0) {
        std::free(FItems);
        FItems = nullptr;
    } else {
        void* nouveau = std::realloc(FItems, sizeof(T) * size_t(ACapacite));
        if (nouveau == nullptr)
            throw std::bad_alloc();
        FItems = static_cast<T*>(nouveau);
        if (ACapacite > FCapacity)
            std::memset(static_cast<void*>(FItems + FCapacity), 0, sizeof(T) * size_t(ACapacite - FCapacity));
    }
    FCapacity = ACapacite;
}

template <class T>
void TCollection_Transactionnelle<T>::JournaliserOperation(TypeGenreRollback AGenre, int32_t APosition,
                                                           uint64_t AValeur)
{
    // Restoring the level's full backup makes finer entries useless.
    if (FJournal == nullptr || FJournal->FTransactionCourante->FullBackup != nullptr)
        return;
    TypeAuxRollback& aux = FJournal->NouvelleOperation(AGenre)->Aux();
    aux.Position = APosition;
    aux.Valeur = AValeur;
}

template <class T>
void TCollection_Transactionnelle<T>::InsererA(int32_t APos, T AVal)
{
    VerifierPosition(APos, 0, FCount);
    if (FItems == nullptr) {
        Redimensionner(20);
    } else if (FCount == FCapacity) {
        Redimensionner(FCapacity + FCapacity / 2 + 1);
    }
    if (APos < FCount)
        std::memmove(static_cast<void*>(FItems + APos + 1), FItems + APos, sizeof(T) * size_t(FCount - APos));
    FItems[APos] = AVal;
    ++FCount;
    JournaliserOperation(TypeGenreRollback::opDel, APos, VersValeur(AVal));
}

template <class T>
T TCollection_Transactionnelle<T>::Delete(int32_t APos)
{
    VerifierPosition(APos, 0, FCount - 1);
    const T valeur = FItems[APos];
    std::memmove(static_cast<void*>(FItems + APos), FItems + APos + 1, sizeof(T) * size_t(FCount - APos - 1));
    --FCount;
    std::memset(static_cast<void*>(FItems + FCount), 0, sizeof(T));
    JournaliserOperation(TypeGenreRollback::opInsert, APos, VersValeur(valeur));
    return valeur;
}

template <class T>
void TCollection_Transactionnelle<T>::Deplacer(int32_t ASource, int32_t ADestination)
{
    VerifierPosition(ASource, 0, FCount - 1);
    VerifierPosition(ADestination, 0, FCount - 1);
    if (ASource == ADestination)
        return;
    const T valeur = FItems[ASource];
    if (ASource < ADestination)
        std::memmove(static_cast<void*>(FItems + ASource), FItems + ASource + 1,
                     sizeof(T) * size_t(ADestination - ASource));
    else
        std::memmove(static_cast<void*>(FItems + ADestination + 1), FItems + ADestination,
                     sizeof(T) * size_t(ASource - ADestination));
    FItems[ADestination] = valeur;
    // The entry's value holds the source position.
    JournaliserOperation(TypeGenreRollback::opMove, ADestination, uint64_t(ASource));
}

template <class T>
T TCollection_Transactionnelle<T>::Echanger(int32_t APos, T AVal)
{
    VerifierPosition(APos, 0, FCount - 1);
    const T ancienne = FItems[APos];
    JournaliserOperation(TypeGenreRollback::opSet, APos, VersValeur(ancienne));
    FItems[APos] = AVal;
    return ancienne;
}

template <class T>
void TCollection_Transactionnelle<T>::Clear()
{
    if (FJournal == nullptr)
        FCount = 0;
    else
        SauvegarderTout();
}

template <class T>
void TCollection_Transactionnelle<T>::SauvegarderTout()
{
    TTransaction* niveau = FJournal->FTransactionCourante;
    if (niveau->FullBackup != nullptr) {
        std::free(FItems);
    } else {
        TOpRollback sauvegarde = FJournal->NouvelleOperation(TypeGenreRollback::opRestore);
        sauvegarde->Aux().Position = FCount;
        sauvegarde->Aux().Tableau = FItems;
        niveau->FullBackup = sauvegarde;
        ++FJournal->FNbBackups;
    }
    FCount = 0;
    FCapacity = 0;
    FItems = nullptr;
}

template <class T>
void TCollection_Transactionnelle<T>::Grow(int32_t ALength)
{
    Redimensionner(ALength);
    if (FCount > ALength)
        FCount = ALength;
}

template <class T>
bool TCollection_Transactionnelle<T>::IsEqual(TOpenArray<T> AValeurs) const
{
    if (AValeurs.Length() != FCount)
        return false;
    for (int32_t i = 0; i < FCount; ++i)
        if (!(AValeurs[i] == FItems[i]))
            return false;
    return true;
}

template <class T>
void TCollection_Transactionnelle<T>::InitTrans()
{
    if (FJournal == nullptr)
        FJournal = new TJournalRollback(int32_t(sizeof(TypeAuxRollback)));
    FJournal->InitNewTrans();
}

template <class T>
void TCollection_Transactionnelle<T>::Commit()
{
    if (FJournal == nullptr)
        throw EInvalidOperation(CollectionTransactionnelle_RS_AucuneTransaction());
    if (FJournal->FNbTrans == 1) {
        delete FJournal;
        FJournal = nullptr;
        return;
    }
    TTransaction* niveau = FJournal->FTransactionCourante;
    if (niveau->FullBackup != nullptr) {
        if (niveau->Next->FullBackup == nullptr)
            niveau->Next->FullBackup = niveau->FullBackup;
        else
            FJournal->LibererSauvegarde(niveau->FullBackup);
        niveau->FullBackup = nullptr;
    }
    FJournal->TerminerTransaction();
}

template <class T>
void TCollection_Transactionnelle<T>::Rollback()
{
    if (FJournal == nullptr)
        throw EInvalidOperation(CollectionTransactionnelle_RS_AucuneTransaction());
    // Without a journal attached, the undo actions write no entries.
    TJournalRollback* journal = FJournal;
    FJournal = nullptr;
    struct TRattacher
    {
        TCollection_Transactionnelle* Collection;
        TJournalRollback* Journal;
        ~TRattacher()
        {
            if (Journal != nullptr)
                Collection->FJournal = Journal;
        }
    } rattacher{this, journal};

    TTransaction* niveau = journal->FTransactionCourante;
    if (niveau->FullBackup != nullptr)
        journal->AbandonnerApresSauvegarde();
    while (journal->FOp != niveau->PrevOp) {
        TOpRollback op = journal->FOp;
        TypeAuxRollback& aux = op->Aux();
        switch (op->Genre) {
        case TypeGenreRollback::opRestore:
            if (aux.Position >= 0) {
                niveau->FullBackup = nullptr;
                std::free(FItems);
                FCount = aux.Position;
                FCapacity = aux.Position;
                FItems = static_cast<T*>(aux.Tableau);
                aux.Position = -1;
                aux.Tableau = nullptr;
                --journal->FNbBackups;
            }
            break;
        case TypeGenreRollback::opInsert:
        case TypeGenreRollback::opDel:
        case TypeGenreRollback::opMove:
        case TypeGenreRollback::opSet: AnnulerOperation(op->Genre, aux); break;
        }
        journal->FOp = op->Next;
        journal->RendreOperation(op);
    }
    if (journal->FNbTrans == 1) {
        rattacher.Journal = nullptr;
        delete journal;
    } else {
        journal->TerminerTransaction();
    }
}

template <class T>
void TCollection_Transactionnelle<T>::AppliquerAnnulation(TypeGenreRollback AGenre, TypeAuxRollback& AAux)
{
    switch (AGenre) {
    case TypeGenreRollback::opInsert: InsererA(AAux.Position, DepuisValeur(AAux.Valeur)); break;
    case TypeGenreRollback::opDel: Delete(AAux.Position); break;
    case TypeGenreRollback::opMove: Deplacer(AAux.Position, int32_t(AAux.Valeur)); break;
    case TypeGenreRollback::opSet: FItems[AAux.Position] = DepuisValeur(AAux.Valeur); break;
    case TypeGenreRollback::opRestore: break;
    }
}

// Forward enumeration of a collection of Cardinal values.
class TCollection_Transactionnelle_Cardinal;
struct TypeEnumerateur_Collection_Cardinal
{
    explicit TypeEnumerateur_Collection_Cardinal(const TCollection_Transactionnelle_Cardinal* AColl) : FColl(AColl) {}
    bool MoveNext();
    uint32_t GetCurrent() const { return FCurrent; }

    const TCollection_Transactionnelle_Cardinal* FColl;
    int32_t FPos = -1;
    uint32_t FCurrent = 0;
};

extern template class TCollection_Transactionnelle<uint32_t>;

class TCollection_Transactionnelle_Cardinal : public TCollection_Transactionnelle<uint32_t>
{
public:
    TypeEnumerateur_Collection_Cardinal GetEnumerator() const { return TypeEnumerateur_Collection_Cardinal(this); }
    TBoucle<TypeEnumerateur_Collection_Cardinal> begin() const
    {
        return TBoucle<TypeEnumerateur_Collection_Cardinal>(GetEnumerator());
    }
    TFinBoucle end() const { return {}; }
    uint32_t GetVal(int32_t N) const
    {
        VerifierPosition(N, 0, FCount - 1);
        return FItems[N];
    }
    virtual void RetirerValeur(uint32_t AVal) = 0;

protected:
    void AnnulerOperation(TypeGenreRollback AGenre, TypeAuxRollback& AAux) override
    {
        AppliquerAnnulation(AGenre, AAux);
    }
};

inline bool TypeEnumerateur_Collection_Cardinal::MoveNext()
{
    ++FPos;
    if (FPos >= FColl->Count())
        return false;
    FCurrent = FColl->GetVal(FPos);
    return true;
}

// An unsorted list of Cardinal values.
class TListe_Transactionnelle : public TCollection_Transactionnelle_Cardinal
{
public:
    void Insert(int32_t APos, uint32_t X) { InsererA(APos, X); }
    void Append(uint32_t AVal) { InsererA(FCount, AVal); }
    void MovePos(int32_t APos1, int32_t APos2) { Deplacer(APos1, APos2); }
    void SetVal(int32_t APos, uint32_t AVal) { Echanger(APos, AVal); }
    bool Contains(uint32_t AVal) const;
    // Deletes every equal value, from the last position down; answers how many.
    int32_t RemoveAll(uint32_t AVal);
    // Only the Clear is journaled.
    void Assign(TOpenArray<uint32_t> AValeurs);
    void RetirerValeur(uint32_t AVal) override { RemoveAll(AVal); }
};

// A set of Cardinal values kept ascending (unsigned) without duplicates.
class TEnsemble_Transactionnel : public TCollection_Transactionnelle_Cardinal
{
public:
    // Binary search from AStart: True and the position when found, otherwise False and the
    // insertion position.
    bool Chercher(uint32_t AVal, int32_t AStart, int32_t& APosition) const;
    bool Add(uint32_t AVal);
    bool Contains(uint32_t AVal) const;
    // The position, or -(Count + 1) when absent.
    int32_t Find(uint32_t AVal) const;
    bool Remove(uint32_t AVal);
    // The values must be ascending; repeated values are kept once. A smaller value raises
    // ERangeError. Only the Clear is journaled.
    void AssignSorted(TOpenArray<uint32_t> AValeurs);
    void RetirerValeur(uint32_t AVal) override { Remove(AVal); }
};

} // namespace orv
