/*
 * Stores records as numbered articles and lets registered hooks, such as number sets, refuse a
 * change or follow it. A creation, modification or deletion asks the hooks in order, makes a
 * waiting transaction level real, changes the storage, tells the hooks and records the outcome
 * through Conclure. Transactions nest: a level keeps a clone of the table's state, copies of
 * modified articles and lists of created and deleted ones, which a commit hands to the enclosing
 * level and a rollback undoes. Batches run from DebutLot through the creations to FinLot, which
 * settles duplicate keys afterwards. The end of the code writes articles to a framed debug stream
 * and reads it back.
 */
#include "tables/memory/XiObj.h"

#include "foundation/OptionsLibrairies.h"
#include "foundation/TraceSimple.h"
#include "serialisation/InfosChamps.h"
#include "tables/memory/BaseXi.h"
#include "tables/memory/IndexXi.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

namespace orv {

// ---- hooks -------------------------------------------------------------------------------

bool THookXi::AccepterCreation(uint32_t, const void*)
{
    // The base hook accepts whatever it is asked and ignores what it is told, so a subclass
    // overrides just the events it needs. Questions come before the table changes; the Sur
    // notifications for one article come after.
    return true;
}
void THookXi::SurCreation(uint32_t) {}
bool THookXi::AccepterModification(uint32_t, const void*, const void*)
{
    return true;
}
void THookXi::SurModification(uint32_t) {}
bool THookXi::AccepterSuppression(uint32_t, const void*)
{
    return true;
}
void THookXi::SurSuppression(uint32_t) {}
void THookXi::SurVidage() {}
void THookXi::Reconstruire() {}

// ---- exception ---------------------------------------------------------------------------

namespace {
QString MessageArticleInexistant(const TCustomXi* AXi)
{
    QString message = XiObj_RS_ArticleInexistant();
    if (OptionsLibrairies.debug && AXi)
        message = AXi->ClassName() + u' ' + message;
    return message;
}
} // namespace

EExceptionArticleInexistant::EExceptionArticleInexistant(const TCustomXi* AXi, uint32_t ANumero)
    : Exception(MessageArticleInexistant(AXi)), FXi(AXi), FNumero(ANumero)
{}

// ---- construction ------------------------------------------------------------------------

TCustomXi::TCustomXi(const TypeDescriptionArticle& ADescription) : TObjetInterfacable(false), FDescription(ADescription)
{
    // The table owns these objects until its destructor. A clone made by the other constructor
    // borrows the allocators through AffecterEtat.
    FAllocateurBackups = new TAllocateurRawObjects(*FDescription.ClasseArticle, 5, false);
    FAllocateurArticles = new TAllocateurRawObjects(*FDescription.ClasseArticle, 10, false);
    FAllocateurTampons = new TAllocateurParBloc(FDescription.TailleEnregistrement, 1);
    FArticles = new TListeArticlesXi();
    FNumerosLibres = new TEnsemble_Transactionnel();
    FIndexCreation = new TIndexCreation_(this);
    // One blank article stands in for missing ones in look-ups with the default mode. It is made
    // outside the allocators, so the destructor must finalise it and release it with the same
    // alignment.
    FArticleVide = static_cast<TArticleXi_*>(FDescription.ClasseArticle->Initialiser(::operator new(
        size_t(FDescription.ClasseArticle->TailleInstance), std::align_val_t(alignof(std::max_align_t)))));
}

TCustomXi::TCustomXi(TypeClone, const TCustomXi& AOriginal)
    : TObjetInterfacable(false), FDescription(AOriginal.FDescription), FEstClone(true)
{}

std::unique_ptr<TCustomXi> TCustomXi::CreerClone() const
{
    return std::unique_ptr<TCustomXi>(new TCustomXi(TypeClone{}, *this));
}

TCustomXi::~TCustomXi()
{
    // A clone's allocators and enclosing level belong to the table it was copied from; freeing
    // them here would release them twice.
    if (FEstClone)
        return;
    struct TLibererInfosChamps
    {
        TCustomXi* Xi;
        // Last of all: the hooks' comparers refer to the field descriptions.
        ~TLibererInfosChamps() { TObject::Free(std::exchange(Xi->FInfosChamps, nullptr)); }
    } infosChamps{this};
    // Every open level is undone, so that the articles it holds back are released.
    try {
        // Waiting levels hold no change, so they are dropped. Undoing a real level can bring back
        // the waiting count saved in its clone; the loop then uses these up one per turn before it
        // reaches the next real level.
        FNbTransactionsEnAttente = 0;
        while (FInfosTransaction)
            AnnulerNiveau(true);
    } catch (...) {
        // The table is going away: what a level fails to undo is freed with the articles below.
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("Destruction ") + ClassName());
    }
    delete FIndexCreation;
    // Last first; a hook may unregister itself while it is freed.
    while (!FHooks.empty()) {
        // Taken off the list before it is freed, so that a hook calling RetirerHook from its
        // destructor finds itself already gone.
        THookXi* hook = FHooks.back();
        FHooks.pop_back();
        TObject::Free(hook);
    }
    delete FNumerosLibres;
    delete FArticles;
    // The allocators release what the records still hold.
    delete FAllocateurBackups;
    delete FAllocateurArticles;
    delete FAllocateurTampons;
    if (FArticleVide) {
        FDescription.ClasseArticle->Finaliser(FArticleVide);
        ::operator delete(FArticleVide, std::align_val_t(alignof(std::max_align_t)));
    }
}

void TCustomXi::AffecterEtat(const TCustomXi& AAutre)
{
    // Used in both directions: from the table to the clone when a level opens, and back at a
    // rollback. The article list and the free numbers are not copied because they keep their own
    // transaction history. A subclass with more state to roll back extends this method.
    FInfosTransaction = AAutre.FInfosTransaction;
    FAllocateurBackups = AAutre.FAllocateurBackups;
    FAllocateurArticles = AAutre.FAllocateurArticles;
    FDescription = AAutre.FDescription;
    FNbTransactionsEnAttente = AAutre.FNbTransactionsEnAttente;
    FNombreArticles = AAutre.FNombreArticles;
}

// ---- look-ups ----------------------------------------------------------------------------

bool TCustomXi::Existe(uint32_t ANumero) const
{
    if (ANumero == 0 || ANumero > NumeroMaximum())
        return false;
    // With no free number the numbering has no holes, so being in range is enough. Otherwise the
    // slot decides: number n lives in slot n - 1, which is nil after a deletion.
    return FNumerosLibres->Count() == 0 || FArticles->GetVal(int32_t(ANumero - 1)) != nullptr;
}

TArticleXi_* TCustomXi::GetArticleXi(uint32_t ANumero, int AMode) const
{
    if (TArticleXi_* article = ArticleOuNil(ANumero))
        return article;
    switch (AMode) {
    case ModeArticle_Nil: return nullptr;
    case ModeArticle_Exception: throw EExceptionArticleInexistant(this, ANumero);
    // This blank article is shared by the whole table, so a caller must not write to it.
    default: return FArticleVide;
    }
}

bool TCustomXi::LireArticle(uint32_t ANumero, void* ATampon) const
{
    TArticleXi_* article = GetArticleXi(ANumero, ModeArticle_Defaut);
    // The buffer is filled in both cases: for a missing number it receives the blank article's
    // contents and the answer is false.
    FDescription.Copier(AdresseContenu(article), ATampon);
    return article != FArticleVide;
}

void TCustomXi::VerifierArticleExiste(uint32_t ANumero, bool AZeroAutorise) const
{
    if (ANumero == 0 && AZeroAutorise)
        return;
    if (!Existe(ANumero))
        throw EExceptionArticleInexistant(this, ANumero);
}

TCardinalDynArray TCustomXi::ListeNumeros() const
{
    // Sized from the article count, so that count must equal the number of filled slots, or the
    // loop would write past the end or leave zeros behind.
    TCardinalDynArray numeros(FNombreArticles);
    int32_t n = 0;
    const uint32_t maximum = NumeroMaximum();
    for (uint32_t numero = 1; numero <= maximum; ++numero)
        if (FArticles->GetVal(int32_t(numero - 1)) != nullptr)
            numeros.DonneesPrivees()[n++] = numero;
    return numeros;
}

TInfosChamps* TCustomXi::GetInfosChamps() const
{
    if (!FInfosChamps)
        FInfosChamps = CreerInfosChamps(FDescription.InfoType).release();
    return FInfosChamps;
}

std::vector<THookXi*> TCustomXi::HooksRefusantCreation(const void* AEnregistrement) const
{
    // Must choose the number as Creer does. Unlike Creer, which stops at the first refusal, this
    // asks all the hooks, and it changes nothing.
    uint32_t numero = FNumerosLibres->Count() > 0 ? FNumerosLibres->GetVal(0) : uint32_t(FNombreArticles) + 1;
    std::vector<THookXi*> refus;
    for (THookXi* hook : FHooks)
        if (!hook->AccepterCreation(numero, AEnregistrement))
            refus.push_back(hook);
    return refus;
}

void TCustomXi::AjouterHook(THookXi* AHook)
{
    // Registration order matters: the first hook to refuse is the one reported, by a single change
    // as well as by FinLot.
    FHooks.push_back(AHook);
}

namespace {

// Below this many articles the hooks' batch ends cost less than waking threads for them.
constexpr int32_t ArticlesMinFinLotParallele = 8192;

// A large table's indexes make their keys and sort their batches at once, on threads started
// for it and joined at once: a load happens at the start and at a replaced file, and a thread
// kept for it would keep its stack resident for good, where a joined one's goes back to the
// threads made next (those of the identification keys). The hooks' slices come first, shared
// out among all the threads; each hook's own end follows once every slice is made.
void PreparerFinsLot(const std::vector<THookXi*>& AHooks, int32_t AArticles)
{
    std::vector<std::pair<THookXi*, size_t>> tranches;
    for (THookXi* hook : AHooks)
        for (size_t i = 0, nombre = hook->TranchesFinLot(); i < nombre; ++i)
            tranches.emplace_back(hook, i);
    // The library may answer 0 when it does not know the number of cores; that counts as one.
    const size_t coeurs = std::max(1u, std::thread::hardware_concurrency());
    const size_t travaux = std::max(tranches.size(), AHooks.size());
    // The calling thread works too, so one job fewer needs a helper, with three helpers at most.
    // For 5 slices, 3 hooks and 8 cores: min(4, 7, 3) = 3 helpers. The inner min keeps 0 jobs from
    // wrapping below zero.
    const size_t aides = std::min({travaux - std::min<size_t>(travaux, 1), coeurs - 1, size_t(3)});
    if (AArticles < ArticlesMinFinLotParallele || aides == 0) {
        for (const auto& [hook, tranche] : tranches)
            hook->PreparerTrancheFinLot(tranche);
        for (THookXi* hook : AHooks)
            hook->PreparerFinLot();
        return;
    }
    std::atomic<size_t> prochaineTranche{0};
    std::atomic<size_t> tranchesFaites{0};
    std::atomic<size_t> prochainHook{0};
    // Each counter hands out an index once, so no two threads take the same work. Slices of one
    // hook may run at the same time, as may the final preparations of different hooks, so these
    // methods must not share unguarded state.
    const auto travailler = [&] {
        for (size_t i = prochaineTranche++; i < tranches.size(); i = prochaineTranche++) {
            tranches[i].first->PreparerTrancheFinLot(tranches[i].second);
            // Counted after the slice is made, not when it is taken, so that a thread seeing the
            // full count also sees what the slices wrote.
            if (++tranchesFaites == tranches.size())
                tranchesFaites.notify_all();
        }
        // A hook's end reads every slice of its own: the last ones may still be under way on
        // other threads, which take nothing more.
        for (size_t faites = tranchesFaites.load(); faites < tranches.size(); faites = tranchesFaites.load())
            tranchesFaites.wait(faites);
        for (size_t i = prochainHook++; i < AHooks.size(); i = prochainHook++)
            AHooks[i]->PreparerFinLot();
    };
    std::vector<std::thread> threads;
    // Reserved beforehand so that the vector does not reallocate while threads are already
    // running.
    threads.reserve(aides);
    try {
        for (size_t t = 0; t < aides; ++t)
            threads.emplace_back(travailler);
    } catch (const std::system_error&) {
        // Without a thread more, the work left is done here.
    }
    // Finishes the whole job even if no helper could be started. The joins that follow are
    // required because the helpers use this function's local variables by reference.
    travailler();
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

void TCustomXi::DebutLot(int32_t AAttendus, bool AUniciteDifferee)
{
    // A count read from a file is only a hint: a forged one reserves no more than this.
    constexpr int32_t PlafondAttendus = 1 << 20;
    if (AAttendus > 0) {
        // An announced 5000000 reserves room for 1048576 articles; further ones are still accepted
        // and make the storage grow as they come. Zero or less reserves nothing.
        const int32_t attendus = std::min(AAttendus, PlafondAttendus);
        FAllocateurArticles->PrevoirElements(attendus);
        FArticles->Prevoir(FArticles->Count() + attendus);
    }
    for (THookXi* hook : FHooks)
        hook->DebutLot(AAttendus, AUniciteDifferee);
}

std::vector<TCustomXi::TypeRefusLot> TCustomXi::FinLot()
{
    PreparerFinsLot(FHooks, FNombreArticles);
    // Runs on the calling thread, in hook order, once the parallel preparation is over.
    for (THookXi* hook : FHooks)
        hook->FinLot();
    // Per hook, its groups of equal unique keys; per article met in one, its groups.
    std::vector<std::vector<std::vector<uint32_t>>> conflits(FHooks.size());
    std::vector<std::pair<uint32_t, std::pair<size_t, size_t>>> groupesParNumero;
    for (size_t h = 0; h < FHooks.size(); ++h) {
        conflits[h] = FHooks[h]->PrendreConflitsLot();
        for (size_t g = 0; g < conflits[h].size(); ++g)
            for (const uint32_t numero : conflits[h][g])
                groupesParNumero.push_back({numero, {h, g}});
    }
    std::vector<TypeRefusLot> refus;
    if (groupesParNumero.empty())
        return refus;
    // One by one, an article was refused by the first hook holding an equal key of an article
    // accepted before it; the batch's numbers grow with its creations, and a hook's groups are
    // looked at in the hooks' order.
    std::sort(groupesParNumero.begin(), groupesParNumero.end());
    std::vector<std::vector<bool>> accepte(FHooks.size());
    for (size_t h = 0; h < FHooks.size(); ++h)
        accepte[h].assign(conflits[h].size(), false);
    // Takes the articles in number order. Suppose hook 0 reports {3, 7} and hook 1 reports {7, 9}.
    // Article 3 is accepted and marks the first group; 7 meets that mark and is refused by hook 0,
    // leaving the second group unmarked; 9 is therefore accepted. Only 7 goes, as it would have
    // with creations checked one by one.
    for (size_t i = 0; i < groupesParNumero.size();) {
        size_t fin = i;
        while (fin < groupesParNumero.size() && groupesParNumero[fin].first == groupesParNumero[i].first)
            ++fin;
        THookXi* refusant = nullptr;
        for (size_t k = i; k < fin && !refusant; ++k) {
            const auto [h, g] = groupesParNumero[k].second;
            if (accepte[h][g])
                refusant = FHooks[h];
        }
        if (refusant)
            refus.push_back({groupesParNumero[i].first, refusant});
        else
            for (size_t k = i; k < fin; ++k)
                accepte[groupesParNumero[k].second.first][groupesParNumero[k].second.second] = true;
        i = fin;
    }
    // Deletion waits until the decisions are complete. The qualified call uses the base deletion
    // directly, without a subclass's override.
    for (const TypeRefusLot& r : refus)
        TCustomXi::Supprimer(r.Numero);
    return refus;
}

void TCustomXi::RetirerHook(THookXi* AHook)
{
    FHooks.erase(std::remove(FHooks.begin(), FHooks.end(), AHook), FHooks.end());
    // The last refusal must not keep pointing to a hook that may be about to be freed.
    if (FHookRefus == AHook)
        FHookRefus = nullptr;
    // Its saved states go with it, so that the open levels end for the hooks that stay.
    for (TInfosTransaction* niveau = FInfosTransaction; niveau; niveau = NiveauEnglobant(niveau)) {
        auto& etats = niveau->FEtatsHooks;
        for (auto it = etats.begin(); it != etats.end();) {
            if (it->Hook == AHook) {
                // The saved state is released without a commit or rollback, since the hook no
                // longer follows the table.
                TObject::Free(it->Etat);
                it = etats.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void* TCustomXi::AllouerTampon(bool AZero)
{
    void* tampon = FAllocateurTampons->Allouer();
    if (AZero)
        std::memset(tampon, 0, size_t(FDescription.TailleEnregistrement));
    return tampon;
}

void TCustomXi::LibererTampon(void* ATampon, bool AReinitialiser)
{
    if (AReinitialiser)
        FDescription.Reinitialiser(ATampon);
    FAllocateurTampons->Restituer(ATampon);
}

// ---- changes -----------------------------------------------------------------------------

TArticleXi_* TCustomXi::AllouerArticle(uint32_t ANumero, const void* AEnregistrement)
{
    auto* article = static_cast<TArticleXi_*>(FAllocateurArticles->AllouerObjet());
    if (FInfosTransaction) {
        // Marks tell what a level did to an article: its base plus 1 for created, plus 2 for saved
        // before a modification. Bases go 4, 8, 12, so marks of different levels do not collide;
        // -2 means no level.
        article->FMarqueTransaction = FInfosTransaction->FMarque + 1;
        FInfosTransaction->AjouterCree(article);
    } else {
        article->FMarqueTransaction = -2;
    }
    article->FNumero = ANumero;
    FDescription.Copier(AEnregistrement, AdresseContenu(article));
    // A reused number finds its slot already there, even the highest one, because a deletion sets
    // the slot to nil without shortening the list. Otherwise the number must be exactly one past
    // the end, since the article is appended.
    if (int32_t(ANumero - 1) < FArticles->Count())
        FArticles->Echanger(int32_t(ANumero - 1), article);
    else
        FArticles->InsererA(FArticles->Count(), article);
    return article;
}

template <class F>
TResultatOperationXi TCustomXi::AvecResultat(F AOperation)
{
    TResultatOperationXi resultat;
    TResultatOperationXi* precedent = std::exchange(FResultatAttendu, &resultat);
    // The result is a local variable, so the pointer to it must be withdrawn on exit, also when
    // the operation throws. Restoring the earlier pointer lets such calls nest.
    struct TRetablir
    {
        TResultatOperationXi*& Attendu;
        TResultatOperationXi* Precedent;
        ~TRetablir() { Attendu = Precedent; }
    } retablir{FResultatAttendu, precedent};
    AOperation();
    return resultat;
}

TResultatOperationXi TCustomXi::CreerAvecResultat(const void* AEnregistrement)
{
    return AvecResultat([&] { Creer(AEnregistrement); });
}

TResultatOperationXi TCustomXi::ModifierAvecResultat(uint32_t ANumero, const void* AEnregistrement)
{
    return AvecResultat([&] { Modifier(ANumero, AEnregistrement); });
}

TResultatOperationXi TCustomXi::SupprimerAvecResultat(uint32_t ANumero)
{
    return AvecResultat([&] { Supprimer(ANumero); });
}

void TCustomXi::Conclure(TResultatOperationXi* AAttendu, int32_t AEtat, uint32_t ANumero, THookXi* AHookRefus)
{
    // The operations call this after their hook notifications, so if a hook changes the table
    // meanwhile, the status left behind is still that of the outer operation.
    FDernierEtat = AEtat;
    FHookRefus = AHookRefus;
    if (AAttendu)
        *AAttendu = TResultatOperationXi{AEtat, ANumero, AHookRefus};
}

uint32_t TCustomXi::Creer(const void* AEnregistrement)
{
    TResultatOperationXi* attendu = PrendreResultatAttendu();
    FHookRefus = nullptr;
    // Takes the first free number, else the count plus one, which is the next number because the
    // numbering then has no holes. With 1, 3 and 5 live and 2 and 4 free, the free set gives 2.
    uint32_t numero = FNumerosLibres->Count() > 0 ? FNumerosLibres->GetVal(0) : uint32_t(FNombreArticles) + 1;
    for (THookXi* hook : FHooks) {
        if (!hook->AccepterCreation(numero, AEnregistrement)) {
            Conclure(attendu, EtatXi_CreationRefusee, 0, hook);
            return 0;
        }
    }
    // Comes after the hooks' acceptance, so a refusal opens no level, and before the first write,
    // so the level saves the state as it was.
    ConcretiserSiNecessaire();
    if (FNumerosLibres->Count() > 0)
        FNumerosLibres->Delete(0);
    AllouerArticle(numero, AEnregistrement);
    ++FNombreArticles;
    for (THookXi* hook : FHooks)
        hook->SurCreation(numero);
    Conclure(attendu, EtatXi_Cree, numero, nullptr);
    return numero;
}

void TCustomXi::SauverEtEcrire(TArticleXi_* AArticle, const void* AEnregistrement)
{
    if (FInfosTransaction) {
        const int32_t marque = FInfosTransaction->FMarque;
        // An article created in this level needs no copy, as a rollback destroys it, and one
        // already saved must keep its first copy. In a level of base 8, an article marked 6 is
        // copied with that mark and becomes 10; a second change then finds 10 and saves nothing.
        if (AArticle->FMarqueTransaction != marque + 1 && AArticle->FMarqueTransaction != marque + 2) {
            auto* copie = static_cast<TArticleXi_*>(FAllocateurBackups->AllouerObjet());
            FDescription.Copier(AdresseContenu(AArticle), AdresseContenu(copie));
            copie->FArticleSauvegarde = AArticle;
            copie->FMarqueTransaction = AArticle->FMarqueTransaction;
            FInfosTransaction->FSauvegardes.Append(copie);
            AArticle->FMarqueTransaction = marque + 2;
        }
    }
    FDescription.Copier(AEnregistrement, AdresseContenu(AArticle));
}

bool TCustomXi::Modifier(uint32_t ANumero, const void* AEnregistrement)
{
    TResultatOperationXi* attendu = PrendreResultatAttendu();
    FHookRefus = nullptr;
    TArticleXi_* article = GetArticleXi(ANumero, ModeArticle_Nil);
    if (!article) {
        Conclure(attendu, EtatXi_ModificationArticleInexistant, 0, nullptr);
        return false;
    }
    for (THookXi* hook : FHooks) {
        // The hook sees the old and the new contents together here; SurModification receives just
        // the number, once the old contents are overwritten.
        if (!hook->AccepterModification(ANumero, AdresseContenu(article), AEnregistrement)) {
            Conclure(attendu, EtatXi_ModificationRefusee, 0, hook);
            return false;
        }
    }
    ConcretiserSiNecessaire();
    SauverEtEcrire(article, AEnregistrement);
    for (THookXi* hook : FHooks)
        hook->SurModification(ANumero);
    Conclure(attendu, EtatXi_ModifieOuSupprime, 0, nullptr);
    return true;
}

bool TCustomXi::Supprimer(uint32_t ANumero)
{
    TResultatOperationXi* attendu = PrendreResultatAttendu();
    FHookRefus = nullptr;
    TArticleXi_* article = GetArticleXi(ANumero, ModeArticle_Nil);
    if (!article) {
        Conclure(attendu, EtatXi_SuppressionNonFaite, 0, nullptr);
        return false;
    }
    for (THookXi* hook : FHooks) {
        // A hook that needs the contents must take them now: by the time of SurSuppression the
        // slot is nil and the article may be destroyed.
        if (!hook->AccepterSuppression(ANumero, AdresseContenu(article))) {
            Conclure(attendu, EtatXi_SuppressionNonFaite, 0, hook);
            return false;
        }
    }
    ConcretiserSiNecessaire();
    const uint32_t plusHaut = NumeroMaximum();
    if (ANumero < plusHaut) {
        FNumerosLibres->Add(ANumero);
    } else {
        // The numbering shrinks back to the new highest live number: the free numbers just
        // below the deleted one go.
        uint32_t sommet = plusHaut - 1;
        // With 1, 2, 3 and 6 live and 4 and 5 free, deleting 6 removes 5 and then 4 from the free
        // set. Three articles remain with no hole, so the next creation gets 3 + 1 = 4.
        while (FNumerosLibres->Count() > 0 && FNumerosLibres->GetVal(FNumerosLibres->Count() - 1) == sommet) {
            FNumerosLibres->Delete(FNumerosLibres->Count() - 1);
            --sommet;
        }
    }
    FArticles->Echanger(int32_t(ANumero - 1), nullptr);
    LibererArticle(article);
    for (THookXi* hook : FHooks)
        hook->SurSuppression(ANumero);
    // Lowered after the notifications, so during SurSuppression the count still includes the
    // deleted article.
    --FNombreArticles;
    Conclure(attendu, EtatXi_ModifieOuSupprime, 0, nullptr);
    return true;
}

void TCustomXi::LibererArticle(TArticleXi_* AArticle)
{
    LibererArticleDepuis(FInfosTransaction, AArticle);
}

void TCustomXi::LibererArticleDepuis(TInfosTransaction* ANiveau, TArticleXi_* AArticle)
{
    if (!ANiveau) {
        DetruireArticle(AArticle);
        return;
    }
    // Created and deleted within the same level, the article is unknown to the enclosing state, so
    // it can be destroyed at once.
    if (AArticle->FMarqueTransaction == ANiveau->FMarque + 1) {
        ANiveau->RetirerCree(AArticle);
        DetruireArticle(AArticle);
        return;
    }
    // Kept alive because a rollback brings back an article list that still points to it; Valider
    // decides its fate at the commit.
    ANiveau->FSupprimes.Append(AArticle);
}

void TCustomXi::InitialiserContenu(void*) {}

bool TCustomXi::ModificationAutorisee(uint32_t)
{
    return true;
}

bool TCustomXi::SuppressionAutorisee(uint32_t)
{
    return true;
}

void TCustomXi::Vider()
{
    ConcretiserSiNecessaire();
    // The hooks are told while the articles are still in place, and they are not asked for
    // consent.
    for (THookXi* hook : FHooks)
        hook->SurVidage();
    if (EnTransaction()) {
        const uint32_t maximum = NumeroMaximum();
        // Articles go one by one so that those older than the level are held for a rollback.
        // Outside a transaction the allocator can drop them all together.
        for (uint32_t numero = 1; numero <= maximum; ++numero)
            if (TArticleXi_* article = FArticles->GetVal(int32_t(numero - 1)))
                LibererArticle(article);
    } else {
        FAllocateurArticles->Clear();
    }
    FNumerosLibres->Clear();
    FArticles->Clear();
    FNombreArticles = 0;
}

// ---- transactions ------------------------------------------------------------------------

TCustomXi* TCustomXi::InitTransaction()
{
    // Opening a transaction just counts it. The costly part, the clone and the hooks' states,
    // waits for the first change, so a transaction that changes nothing stays cheap.
    ++FNbTransactionsEnAttente;
    return this;
}

TInfosTransaction* TCustomXi::NiveauEnglobant(const TInfosTransaction* ANiveau)
{
    // The clone was filled before the new level was attached, so its own level pointer is the
    // enclosing one, nil for the outermost.
    return ANiveau->FXiSauvegarde->FInfosTransaction;
}

void TCustomXi::ConcretiserTransaction()
{
    // This level leaves the count before the clone copies it. After three openings and a change,
    // the clone keeps 2 waiting and the table 0. A rollback restores those 2 as waiting
    // transactions, while a commit lowers the clone's count and leaves the changes to the next one
    // out.
    --FNbTransactionsEnAttente;
    std::unique_ptr<TCustomXi> clone = CreerClone();
    clone->AffecterEtat(*this);
    auto* niveau = new TInfosTransaction();
    niveau->FXiSauvegarde = clone.release();
    niveau->FMarque = FInfosTransaction ? FInfosTransaction->FMarque + 4 : 4;
    niveau->FEtatsHooks.reserve(FHooks.size());
    for (THookXi* hook : FHooks)
        niveau->FEtatsHooks.push_back({hook, hook->InitTransaction()});
    FNumerosLibres->InitTrans();
    FArticles->InitTrans();
    // Attached last, once the clone, the base mark and the hooks' states have been taken from the
    // state before the level.
    FInfosTransaction = niveau;
    FNbTransactionsEnAttente = 0;
}

TInfosTransaction* TCustomXi::NiveauATerminer()
{
    // Waiting levels are the innermost and have seen no change, so ending one is a matter of
    // counting. The caller gets nil and has nothing more to do.
    if (FNbTransactionsEnAttente > 0) {
        --FNbTransactionsEnAttente;
        return nullptr;
    }
    if (!FInfosTransaction)
        throw EInvalidOperation(QStringLiteral("Aucune transaction ouverte sur la table"));
    return FInfosTransaction;
}

std::vector<THookXi*> TCustomXi::TerminerHooks(TInfosTransaction* ANiveau, bool AValider)
{
    std::vector<THookXi*> sansEtat;
    auto& etats = ANiveau->FEtatsHooks;
    for (THookXi* hook : FHooks) {
        auto it = std::find_if(etats.begin(), etats.end(),
                               [hook](const TInfosTransaction::TypeEtatHook& AEtat) { return AEtat.Hook == hook; });
        // The missing entry, not a nil state, shows that a hook joined during the level: a hook
        // may answer nil from InitTransaction, as TWrapperCollection does.
        if (it == etats.end()) {
            sansEtat.push_back(hook);
            continue;
        }
        TObject* etat = std::exchange(it->Etat, nullptr);
        if (AValider)
            hook->Commit(etat);
        else
            hook->Rollback(etat);
        TObject::Free(etat);
    }
    for (TInfosTransaction::TypeEtatHook& etat : etats)
        TObject::Free(std::exchange(etat.Etat, nullptr));
    etats.clear();
    return sansEtat;
}

void TCustomXi::Commit()
{
    TInfosTransaction* niveau = NiveauATerminer();
    if (!niveau)
        return;
    TCustomXi* clone = niveau->FXiSauvegarde;
    // Outer transactions share this level because nothing had changed when the inner one opened.
    // Committing the inner one makes its changes part of the next, so the level itself stays open.
    if (clone->FNbTransactionsEnAttente > 0) {
        --clone->FNbTransactionsEnAttente;
        return;
    }
    // Runs before the clone is deleted, since the enclosing level is reached through it. The table
    // keeps its present counts and takes back just the level pointer.
    Valider(niveau);
    FInfosTransaction = clone->FInfosTransaction;
    FNumerosLibres->Commit();
    FArticles->Commit();
    TerminerHooks(niveau, true);
    delete niveau;
    delete clone;
}

void TCustomXi::Rollback()
{
    AnnulerNiveau(false);
}

void TCustomXi::AnnulerNiveau(bool ADepuisDestruction)
{
    TInfosTransaction* niveau = NiveauATerminer();
    if (!niveau)
        return;
    TCustomXi* clone = niveau->FXiSauvegarde;
    Annuler(niveau);
    // At this point the contents are restored, but the article list and the count are still those
    // of the level, and the list may point to destroyed articles. A hook's Rollback must therefore
    // work from its saved state, not from look-ups in the table.
    const std::vector<THookXi*> aReconstruire = TerminerHooks(niveau, false);
    delete niveau;
    FNumerosLibres->Rollback();
    AffecterEtat(*clone);
    FArticles->Rollback();
    delete clone;
    // The hooks are about to be freed, so rebuilding them would be wasted work.
    if (ADepuisDestruction)
        return;
    // The hooks that joined during the level follow the articles now back; one that fails
    // does not keep the others stale.
    std::exception_ptr erreur;
    for (THookXi* hook : aReconstruire) {
        try {
            hook->Reconstruire();
        } catch (...) {
            if (!erreur)
                erreur = std::current_exception();
        }
    }
    if (erreur)
        std::rethrow_exception(erreur);
}

void TCustomXi::Valider(TInfosTransaction* ANiveau)
{
    TInfosTransaction* englobant = NiveauEnglobant(ANiveau);
    // Saved copies come before deletions: they give an article back its mark from before the
    // level, which LibererArticleDepuis compares with the enclosing level's marks.
    for (TObject* objet : ANiveau->FSauvegardes) {
        auto* copie = static_cast<TArticleXi_*>(objet);
        TArticleXi_* article = copie->FArticleSauvegarde;
        article->FMarqueTransaction = copie->FMarqueTransaction;
        // With no enclosing level, or one that created or already saved the article, this copy is
        // of no more use. Otherwise it moves outwards: under an enclosing base of 4, an article
        // formerly marked -2 hands over its copy and becomes 6.
        if (!englobant || article->FMarqueTransaction == englobant->FMarque + 1 ||
            article->FMarqueTransaction == englobant->FMarque + 2) {
            FAllocateurBackups->DetruireObjet(copie);
        } else {
            englobant->FSauvegardes.Append(copie);
            article->FMarqueTransaction = englobant->FMarque + 2;
        }
    }
    for (TObject* objet : ANiveau->FSupprimes)
        LibererArticleDepuis(englobant, static_cast<TArticleXi_*>(objet));
    for (TArticleXi_* article : ANiveau->FCrees) {
        if (article == nullptr)
            continue;
        // The enclosing level takes over the creation, so that its own rollback would destroy the
        // article.
        if (englobant) {
            article->FMarqueTransaction = englobant->FMarque + 1;
            englobant->AjouterCree(article);
        } else {
            article->FMarqueTransaction = -2;
        }
    }
}

void TCustomXi::Annuler(TInfosTransaction* ANiveau)
{
    for (TObject* objet : ANiveau->FSauvegardes) {
        auto* copie = static_cast<TArticleXi_*>(objet);
        TArticleXi_* article = copie->FArticleSauvegarde;
        // Written back into the same article object, so pointers to it stay valid. Deleted
        // articles need nothing here: they were kept alive, and the list's own rollback makes them
        // reachable again.
        FDescription.Copier(AdresseContenu(copie), AdresseContenu(article));
        article->FMarqueTransaction = copie->FMarqueTransaction;
        FAllocateurBackups->DetruireObjet(copie);
    }
    for (TArticleXi_* article : ANiveau->FCrees)
        if (article != nullptr)
            DetruireArticle(article);
}

void TInfosTransaction::AjouterCree(TArticleXi_* AArticle)
{
    // The position lets RetirerCree find the article without a search, so it must be updated
    // whenever the list is packed.
    AArticle->FPositionCreation = intptr_t(FCrees.size());
    FCrees.push_back(AArticle);
}

void TInfosTransaction::RetirerCree(TArticleXi_* AArticle)
{
    const intptr_t position = AArticle->FPositionCreation;
    // Leaves the list alone unless the recorded slot really holds this article.
    if (position < 0 || size_t(position) >= FCrees.size() || FCrees[size_t(position)] != AArticle)
        return;
    FCrees[size_t(position)] = nullptr;
    ++FCreesRetires;
    // Packed once at least half is nil: each slot is moved at most once per slot freed, and
    // a level that creates and frees articles over and over keeps a bounded list.
    if (FCreesRetires < 32 || size_t(FCreesRetires) * 2 < FCrees.size())
        return;
    // At 32 holes, a list of 64 is packed and one of 65 is not yet. The survivors move down in
    // order and their positions are rewritten.
    size_t suivante = 0;
    for (TArticleXi_* article : FCrees) {
        if (article == nullptr)
            continue;
        article->FPositionCreation = intptr_t(suivante);
        FCrees[suivante++] = article;
    }
    FCrees.resize(suivante);
    FCreesRetires = 0;
}

// ---- number sets -------------------------------------------------------------------------

TEnsembleNumerosArticles::TEnsembleNumerosArticles(TCustomXi* AXi)
{
    FHook = new TWrapperCollection(AXi, this);
    AXi->AjouterHook(FHook);
}

TEnsembleNumerosArticles::~TEnsembleNumerosArticles()
{
    if (FHook) {
        // The set and its hook each free the other when destroyed first. Clearing this flag keeps
        // the hook's destructor from deleting the set that is already being destroyed.
        FHook->FDetruireCollection = false;
        TWrapperCollection* hook = std::exchange(FHook, nullptr);
        TObject::Free(hook);
    }
}

TWrapperCollection::TWrapperCollection(TCustomXi* AXi, TCollection_Transactionnelle_Cardinal* ACollection)
    : THookXi(AXi), FCollection(ACollection)
{
    FObjetAssocie = ACollection;
}

TWrapperCollection::~TWrapperCollection()
{
    if (FXi)
        FXi->RetirerHook(this);
    if (FDetruireCollection && FCollection) {
        auto* ensemble = dynamic_cast<TEnsembleNumerosArticles*>(FCollection);
        // The same cut in the other direction: the set must not free the hook whose destructor is
        // running.
        if (ensemble)
            ensemble->FHook = nullptr;
        delete std::exchange(FCollection, nullptr);
    }
}

void TWrapperCollection::SurSuppression(uint32_t ANumero)
{
    // A freed number can be given to a new article, which would otherwise appear in the set
    // without having been added.
    FCollection->RetirerValeur(ANumero);
}

void TWrapperCollection::SurVidage()
{
    FCollection->Clear();
}

TObject* TWrapperCollection::InitTransaction()
{
    FCollection->InitTrans();
    // The collection keeps its own history, so there is no state to hand to the level.
    return nullptr;
}

void TWrapperCollection::Rollback(TObject*)
{
    FCollection->Rollback();
}

void TWrapperCollection::Commit(TObject*)
{
    FCollection->Commit();
}

void TWrapperCollection::Reconstruire()
{
    // Gathered first and removed afterwards, because removing during the walk by position could
    // make it skip values.
    std::vector<uint32_t> disparus;
    for (int32_t i = 0; i < FCollection->Count(); ++i)
        if (!FXi->Existe(FCollection->GetVal(i)))
            disparus.push_back(FCollection->GetVal(i));
    for (uint32_t numero : disparus)
        FCollection->RetirerValeur(numero);
}

// ---- debugging support ---------------------------------------------------------------------

namespace {
constexpr uint32_t MarqueFluxDebugXi = 0xDEADBEEF;
constexpr TypeModeFiltreChamps FiltreDebugXi = TypeModeFiltreChamps::mfStd;

// The stream that AEcrire fills, framed; an empty array when anything raised.
template <class F>
QByteArray FluxDebugXi(F AEcrire)
{
    try {
        TObjetPossede<TDebugStream> flux(Creer<TDebugStream>());
        AEcrire(*flux);
        // Encoding stays inside the try, so a stream too large for the frame also gives an empty
        // array, which the decoder turns into an empty list.
        return EncoderFluxDebugXi(*flux);
    } catch (...) {
        return QByteArray();
    }
}
} // namespace

QByteArray TDbgXi::FluxNomsChamps(TCustomXi* AXi)
{
    return FluxDebugXi([&](TDebugStream& AFlux) { AXi->GetInfosChamps()->AjouterNomsChamps(AFlux, FiltreDebugXi); });
}

QByteArray TDbgXi::FluxArticles(TCustomXi* AXi, TIndexXi* AIndex, int32_t ANombre, int32_t APremierRang)
{
    if (ANombre <= 0)
        return QByteArray();
    return FluxDebugXi([&](TDebugStream& AFlux) {
        // Without an index the ranks follow the creation index.
        TIndexXi* index = AIndex ? AIndex : AXi->IndexCreation();
        const TInfosChamps* infos = AXi->GetInfosChamps();
        for (int32_t i = 0; i < ANombre; ++i) {
            const uint32_t numero = index->NumeroParRang(APremierRang + i);
            AFlux.AjouterChaine(QString::number(numero));
            // A rank that leads to no article still writes its number and a placeholder, so the
            // reader gets one entry per requested rank.
            if (const TArticleXi_* article = AXi->ArticleOuNil(numero))
                infos->AjouterStrContenu(AXi->AdresseContenu(article), AFlux, FiltreDebugXi);
            else
                infos->AjouterContenuInexistant(AFlux, FiltreDebugXi);
        }
    });
}

QByteArray EncoderFluxDebugXi(const TDebugStream& AFlux)
{
    const QByteArray contenu = AFlux.Octets();
    // The 8 bytes of header are deducted so that the whole frame also fits a signed 32-bit size.
    // Five bytes of content make a frame of 13, with 5 stored at offset 4.
    if (contenu.size() > qsizetype(INT32_MAX) - 8)
        throw EWriteError();
    QByteArray buffer(8, Qt::Uninitialized);
    qToLittleEndian<uint32_t>(MarqueFluxDebugXi, buffer.data());
    qToLittleEndian<int32_t>(int32_t(contenu.size()), buffer.data() + 4);
    return buffer + contenu;
}

TStringDynArray DecoderFluxDebugXi(QByteArray& ABuffer)
{
    // The buffer is taken from the caller at once, so it is left empty even when decoding raises.
    const QByteArray buffer = std::exchange(ABuffer, QByteArray());
    if (buffer.size() < 8)
        return {};
    const int32_t taille = qFromLittleEndian<int32_t>(buffer.constData() + 4);
    // The announced size must fit in what follows the header: a 13-byte buffer allows 5 at most.
    // Bytes after the announced size are ignored.
    if (taille < 0 || taille > buffer.size() - 8)
        throw EReadError();
    if (taille == 0)
        return {};
    return TDebugStream::Decoder(buffer.constData() + 8, taille);
}

} // namespace orv
