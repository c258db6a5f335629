/*
 * Moves a cursor over the articles of a table and keeps a copy of the current one in a window
 * record. Navigation by number or by index rank ends in ChargerArticle, which fills the window and
 * publishes the access state in both the table and the calling thread. The table's own changes run
 * the base operation first and then bring the cursor into line: window, current number and last
 * deleted number. A rollback uses that last number to find the current article again.
 */
#include "tables/memory/XiCourant.h"

#include "foundation/OptionsLibrairies.h"
#include "platform/text/Format.h"
#include "tables/memory/IndexXi.h"

namespace orv {

namespace {
thread_local int32_t EtatAcces = 0;
}

int32_t EtatAccesCourant()
{
    return EtatAcces;
}

// ---- stack ---------------------------------------------------------------------------------

void TypePile::Add(uint32_t AVal)
{
    // Capacity grows by about half: 0 gives 10, then 16, then 25.
    if (FCount == FItems.Length())
        FItems.SetLength(FItems.Length() == 0 ? 10 : FItems.Length() + FItems.Length() / 2 + 1);
    FItems.DonneesPrivees()[FCount++] = AVal;
}

uint32_t TypePile::Remove()
{
    // Popping an empty stack raises the list-bounds error with index -1 instead of reading before
    // the storage.
    if (FCount <= 0)
        throw EListError(Format(SysUtils_RS_IndexListeHorsLimites(), {FCount - 1}));
    return FItems[--FCount];
}

void TypePile::Assign(const TypePile& APile)
{
    FItems = APile.FItems;
    FCount = APile.FCount;
}

// ---- current-item manager ------------------------------------------------------------------

TGestionCourant_::~TGestionCourant_()
{
    FPileSauvegarde.Init();
}

void TGestionCourant_::FixerEtat(int32_t AEtat)
{
    FXi->SetDernierEtat(AEtat);
    EtatAcces = AEtat;
}

bool TGestionCourant_::ChargerArticle(uint32_t ANumero)
{
    // Cleared whatever the outcome; Rollback puts the number back itself when its load fails.
    FNumeroSupprime = 0;
    const TypeDescriptionArticle& description = FXi->Description();
    TArticleXi_* article = FXi->ArticleOuNil(ANumero);
    if (!article) {
        FNumeroArticleCourant = 0;
        description.Reinitialiser(FPointeurFenetre);
        FixerEtat(0);
        return false;
    }
    const void* enregistrement = FXi->AdresseContenu(article);
    int32_t etat = 1;
    // Compared before the copy below, while the window still holds the previous key. Without a
    // current index, or with one that has no comparison, the state stays 1.
    if (FIndexCourant && FIndexCourant->Comparaison() &&
        FIndexCourant->Comparaison()(FPointeurFenetre, enregistrement, 0) != 0)
        etat = 2;
    description.Copier(enregistrement, FPointeurFenetre);
    FNumeroArticleCourant = ANumero;
    FixerEtat(etat);
    return true;
}

bool TGestionCourant_::Acceder(uint32_t ANumeroArticle)
{
    FIndexCourant = nullptr;
    return ChargerArticle(ANumeroArticle);
}

bool TGestionCourant_::AccederParRang(TIndexXi* AIndex, int32_t ARang)
{
    FIndexCourant = AIndex;
    return ChargerArticle(AIndex->NumeroParRang(ARang));
}

bool TGestionCourant_::AccederAuPremier(TIndexXi* AIndex)
{
    return AccederParRang(AIndex, 1);
}

// The last rank is the index's count: a filtered index holds fewer articles than the table.
bool TGestionCourant_::AccederAuDernier(TIndexXi* AIndex)
{
    return AccederParRang(AIndex, AIndex->NombreArticles());
}

bool TGestionCourant_::Avancer(TIndexXi* AIndex)
{
    // If the index gives rank 0 for the current number, this asks for rank 1, so moving forward
    // starts at the first article.
    return AccederParRang(AIndex, AIndex->RangDuNumero(FNumeroArticleCourant) + 1);
}

bool TGestionCourant_::Reculer(TIndexXi* AIndex)
{
    const int32_t rang = AIndex->RangDuNumero(FNumeroArticleCourant);
    // Rank 0 wraps to the last article, whereas moving back from rank 1 asks for rank 0.
    return AccederParRang(AIndex, rang == 0 ? AIndex->NombreArticles() : rang - 1);
}

int32_t TGestionCourant_::Chercher(TIndexComparaison_* AIndex)
{
    bool egal = false;
    // The window is both the search key and the destination, so the search must come before the
    // load overwrites it. State 1 or 2 then tells an equal key from a following one.
    const int32_t rang = AIndex->ChercherRang(FPointeurFenetre, 0, egal);
    AccederParRang(AIndex, rang);
    return rang;
}

uint32_t TGestionCourant_::CreerEtAcceder()
{
    const uint32_t numero = FXi->Creer(FPointeurFenetre);
    // The window already holds the record, so taking the number is enough; a refused creation
    // leaves the current number as it was.
    if (numero != 0)
        FNumeroArticleCourant = numero;
    return numero;
}

bool TGestionCourant_::NonModifie()
{
    if (!OptionsLibrairies.xi.verifximodifie || FNumeroArticleCourant == 0)
        return true;
    TArticleXi_* article = FXi->ArticleOuNil(FNumeroArticleCourant);
    if (!article)
        return false;
    return ContenusEgaux(FPointeurFenetre, FXi->AdresseContenu(article));
}

void TGestionCourant_::AnnulerModifications()
{
    // With the index kept, an edited key would differ from the stored one and the reload would
    // answer state 2.
    FIndexCourant = nullptr;
    ChargerArticle(FNumeroArticleCourant);
}

void TGestionCourant_::Sauver()
{
    // Saves the number alone: edits in the window are not kept, and Restaurer reloads the article
    // as the table then holds it.
    FPileSauvegarde.Add(FNumeroArticleCourant);
}

bool TGestionCourant_::Restaurer()
{
    // False also comes back when the saved article no longer exists, and its entry is popped all
    // the same.
    if (FPileSauvegarde.FCount == 0)
        return false;
    FIndexCourant = nullptr;
    return ChargerArticle(FPileSauvegarde.Remove());
}

// ---- table ---------------------------------------------------------------------------------

TXiCourant::~TXiCourant()
{
    delete std::exchange(FGestionCourant, nullptr);
}

TGestionCourant_* TXiCourant::CreerGestionCourant()
{
    return nullptr;
}

TGestionCourant_* TXiCourant::GestionCourant()
{
    if (!FGestionCreee && !EstClone()) {
        // Set before the call, so that a class without a manager is asked once and a nested call
        // does not make a second one.
        FGestionCreee = true;
        FGestionCourant = CreerGestionCourant();
    }
    return FGestionCourant;
}

void TXiCourant::AfterConstruction()
{
    TCustomXi::AfterConstruction();
    GestionCourant();
}

void TXiCourant::ApresChangement(TGestionCourant_* AGestion)
{
    AGestion->OublierIndex();
    EtatAcces = DernierEtat();
}

uint32_t TXiCourant::Creer(const void* AEnregistrement)
{
    const uint32_t numero = TCustomXi::Creer(AEnregistrement);
    if (TGestionCourant_* gestion = GestionCourant())
        ApresChangement(gestion);
    return numero;
}

bool TXiCourant::Modifier(uint32_t ANumero, const void* AEnregistrement)
{
    const bool modifie = TCustomXi::Modifier(ANumero, AEnregistrement);
    if (TGestionCourant_* gestion = GestionCourant()) {
        // A record that comes from elsewhere is copied so that the window does not go stale; when
        // the window itself is the source there is nothing to copy.
        if (modifie && ANumero == gestion->FNumeroArticleCourant && AEnregistrement != gestion->FPointeurFenetre)
            Description().Copier(AEnregistrement, gestion->FPointeurFenetre);
        ApresChangement(gestion);
    }
    return modifie;
}

bool TXiCourant::Supprimer(uint32_t ANumero)
{
    const bool supprime = TCustomXi::Supprimer(ANumero);
    if (TGestionCourant_* gestion = GestionCourant()) {
        if (supprime && ANumero == gestion->FNumeroArticleCourant) {
            Description().Reinitialiser(gestion->FPointeurFenetre);
            gestion->FNumeroArticleCourant = 0;
            gestion->FNumeroSupprime = ANumero;
        }
        ApresChangement(gestion);
    }
    return supprime;
}

void TXiCourant::Rollback()
{
    TCustomXi::Rollback();
    if (TGestionCourant_* gestion = GestionCourant()) {
        gestion->OublierIndex();
        // A current article deleted since is current again once the rollback brings it back.
        const uint32_t supprime = gestion->FNumeroSupprime;
        // If current article 7 was deleted, the current number is 0 and the remembered one 7, so 7
        // is tried. If it is still missing, because an enclosing level deleted it, 7 is remembered
        // again for that level's rollback.
        const uint32_t numero =
            gestion->FNumeroArticleCourant == 0 && supprime != 0 ? supprime : gestion->FNumeroArticleCourant;
        if (!gestion->ChargerArticle(numero))
            gestion->FNumeroSupprime = supprime;
    }
}

void TXiCourant::Vider()
{
    TCustomXi::Vider();
    if (TGestionCourant_* gestion = GestionCourant())
        gestion->ChargerArticle(0);
}

} // namespace orv
