/*
 * Keeps the undo journal of the transactional collections, and the searches and bulk changes of
 * the list and the sorted set built on them. Changes push entries on a stack headed by FOp, each
 * level records where in it it began, and a rollback pops back to that mark. Assign and
 * AssignSorted write the array directly and rely on the full backup taken by Clear for their undo.
 */
#include "tables/memory/CollectionTransactionnelle.h"

#include <algorithm>
#include <utility>

namespace orv {

TJournalRollback::TJournalRollback(int32_t ATailleMaxAuxData)
    : TAllocateurParBloc(int32_t(sizeof(TypeOpRollback)) + ATailleMaxAuxData, 3)
{}

TJournalRollback::~TJournalRollback()
{
    // Saved arrays live on the C heap, not in the blocks, so each must be freed here; a Position
    // of -1 marks those already released.
    for (TOpRollback op = FOp; op != nullptr; op = op->Next)
        if (op->Genre == TypeGenreRollback::opRestore && op->Aux().Position >= 0)
            LibererSauvegarde(op);
    while (FTransactionCourante != nullptr)
        delete std::exchange(FTransactionCourante, FTransactionCourante->Next);
    // The entries go with the blocks.
}

TOpRollback TJournalRollback::NouvelleOperation(TypeGenreRollback AGenre)
{
    auto* op = new (Allouer()) TypeOpRollback{AGenre, FOp};
    op->Aux() = TypeAuxRollback{};
    FOp = op;
    return op;
}

void TJournalRollback::LibererSauvegarde(TOpRollback AOp)
{
    TypeAuxRollback& aux = AOp->Aux();
    std::free(aux.Tableau);
    aux.Position = -1;
    aux.Tableau = nullptr;
    --FNbBackups;
}

void TJournalRollback::RendreOperation(TOpRollback AOp)
{
    if (AOp->Genre == TypeGenreRollback::opRestore && AOp->Aux().Position >= 0)
        LibererSauvegarde(AOp);
    // The entry is not unlinked here: callers move FOp past it first.
    Restituer(AOp);
}

void TJournalRollback::AbandonnerApresSauvegarde()
{
    // The current level must have a full backup. Entries above it come from committed inner levels
    // and need no undo, since restoring the saved array replaces their effects.
    const TOpRollback sauvegarde = FTransactionCourante->FullBackup;
    while (FOp != sauvegarde) {
        TOpRollback op = FOp;
        FOp = op->Next;
        RendreOperation(op);
    }
}

void TJournalRollback::InitNewTrans()
{
    FTransactionCourante = new TTransaction{FTransactionCourante, FOp, nullptr};
    ++FNbTrans;
}

void TJournalRollback::TerminerTransaction()
{
    TTransaction* niveau = FTransactionCourante;
    // A backup still attached is freed here, so Commit first hands it to the enclosing level, or
    // releases it, and clears the field.
    if (niveau->FullBackup != nullptr)
        LibererSauvegarde(niveau->FullBackup);
    FTransactionCourante = niveau->Next;
    delete niveau;
    --FNbTrans;
}

template class TCollection_Transactionnelle<uint32_t>;

bool TListe_Transactionnelle::Contains(uint32_t AVal) const
{
    for (int32_t i = 0; i < FCount; ++i)
        if (FItems[i] == AVal)
            return true;
    return false;
}

int32_t TListe_Transactionnelle::RemoveAll(uint32_t AVal)
{
    int32_t retires = 0;
    // Going down, a deletion shifts only positions already examined: removing 7 from [7, 7, 3]
    // gives [7, 3], then [3], and answers 2.
    for (int32_t i = FCount - 1; i >= 0; --i)
        if (FItems[i] == AVal) {
            Delete(i);
            ++retires;
        }
    return retires;
}

void TListe_Transactionnelle::Assign(TOpenArray<uint32_t> AValeurs)
{
    const TDynArray<uint32_t> valeurs(AValeurs.data(), AValeurs.Length()); // the values may be ours
    Clear();
    PreparerCapacite(valeurs.Length());
    std::copy(valeurs.begin(), valeurs.end(), FItems);
    FCount = valeurs.Length();
}

bool TEnsemble_Transactionnel::Chercher(uint32_t AVal, int32_t AStart, int32_t& APosition) const
{
    int32_t bas = AStart;
    int32_t haut = FCount - 1;
    while (bas <= haut) {
        const int32_t milieu = int32_t(uint32_t(bas + haut) >> 1);
        if (AVal > FItems[milieu]) {
            bas = milieu + 1;
        } else if (AVal < FItems[milieu]) {
            haut = milieu - 1;
        } else {
            APosition = milieu;
            return true;
        }
    }
    // Looking for 25 in [10, 20, 30] from 0 ends with bas at 2, the place that keeps the order.
    APosition = bas;
    return false;
}

bool TEnsemble_Transactionnel::Add(uint32_t AVal)
{
    // Values added in increasing order go at the end without a search.
    if (FCount == 0 || AVal > FItems[FCount - 1]) {
        InsererA(FCount, AVal);
        return true;
    }
    int32_t position;
    if (Chercher(AVal, 0, position))
        return false;
    InsererA(position, AVal);
    return true;
}

bool TEnsemble_Transactionnel::Contains(uint32_t AVal) const
{
    int32_t position;
    return FCount != 0 && Chercher(AVal, 0, position);
}

int32_t TEnsemble_Transactionnel::Find(uint32_t AVal) const
{
    int32_t position;
    // Every absent value gets the same answer, -4 in a set of three; it does not give the
    // insertion position.
    return Chercher(AVal, 0, position) ? position : -(FCount + 1);
}

bool TEnsemble_Transactionnel::Remove(uint32_t AVal)
{
    int32_t position;
    if (!Chercher(AVal, 0, position))
        return false;
    Delete(position);
    return true;
}

void TEnsemble_Transactionnel::AssignSorted(TOpenArray<uint32_t> AValeurs)
{
    const TDynArray<uint32_t> valeurs(AValeurs.data(), AValeurs.Length()); // the values may be ours
    Clear();
    PreparerCapacite(valeurs.Length());
    if (valeurs.IsEmpty())
        return;
    int32_t nombre = 0;
    FItems[nombre++] = valeurs[0];
    for (int32_t i = 1; i < valeurs.Length(); ++i) {
        if (valeurs[i] > valeurs[i - 1])
            FItems[nombre++] = valeurs[i];
        else if (valeurs[i] < valeurs[i - 1])
            throw ERangeError(CollectionTransactionnelle_RS_ListeNonTriee());
    }
    // Set last: an unsorted list raises while the count is still 0, which leaves the set empty.
    // For [3, 3, 5] the count ends at 2.
    FCount = nombre;
}

} // namespace orv
