/*
 * Keeps the check and selection state of a grid list and routes clicks, keys, edits, sorting and
 * painting between the grid, a content object and an optional container. FCoches and FDecoches
 * store the rows whose state was set over the one the content reports, so a row's state is read
 * from these sets first and from the content after. Fills pass copies of both sets to the content
 * and store them back once it accepts. A user change updates the sets, then runs
 * ApresChangementSelection, whose answer decides whether the caller reloads. The grid is reached
 * through callbacks that are tested before use.
 */
#include "lists/model/ListeSelec.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace orv {

namespace {

TypeLignesSelec VersLignes(const TypeEnsembleInteger& AEnsemble)
{
    // Held in a local so that begin and end come from one and the same container.
    const auto items = AEnsemble.GetItems();
    return TypeLignesSelec(items.begin(), items.end());
}

bool Contient(const std::vector<int32_t>& AListe, int32_t AValeur)
{
    return std::find(AListe.begin(), AListe.end(), AValeur) != AListe.end();
}

// Spaces and control characters off both ends, as the typed search compares.
QString RogneTexte(const QString& ATexte)
{
    // The range [debut, fin) shrinks from both ends. For "  ab " it goes from [0, 5) to [2, 4) and
    // gives "ab". A blank or empty text ends with debut equal to fin, which gives an empty string.
    // Characters above the plain space, such as a no-break space, are kept.
    qsizetype debut = 0, fin = ATexte.size();
    while (debut < fin && ATexte.at(debut).unicode() <= ' ')
        ++debut;
    while (fin > debut && ATexte.at(fin - 1).unicode() <= ' ')
        --fin;
    return ATexte.mid(debut, fin - debut);
}

// Runs SurEdition(False) whatever leaves the edit.
class TGardeEdition
{
public:
    // Announces the start of the edit at once, so the guard is created after the tests that may
    // refuse the edit.
    explicit TGardeEdition(TListeSelec& AListe) : FListe(AListe)
    {
        if (FListe.Container())
            FListe.Container()->SurEdition(FListe, true);
    }
    ~TGardeEdition()
    {
        if (FListe.Container())
            FListe.Container()->SurEdition(FListe, false);
    }
    // A copied guard would announce the end of the same edit twice.
    TGardeEdition(const TGardeEdition&) = delete;
    TGardeEdition& operator=(const TGardeEdition&) = delete;

private:
    // A reference, not a copy: the list must outlive the guard.
    TListeSelec& FListe;
};

} // namespace

// ---- The content's defaults ----

void TContenuSelec::AttacherListe(TListeSelec&) {}
// With this default, a row is checked when FCoches holds it and in no other case.
TypeEtatCoche TContenuSelec::GetEtatCoche(TListeSelec&, int32_t)
{
    return cEtatDecoche;
}
// False means that no reload is wanted and that ApresChangementSelection drops whatever was done
// to the two row lists.
bool TContenuSelec::ActualiserApresEdition(TListeSelec&, bool, TypeLignesSelec&, TypeLignesSelec&)
{
    return false;
}
TypeEtatCoche TContenuSelec::GetEtatCocheGlobal(TListeSelec&)
{
    return cEtatPseudoCoche;
}
bool TContenuSelec::AutoriserSelection(TListeSelec&, int32_t, int32_t, bool)
{
    return true;
}
void TContenuSelec::SurClicCellule(TListeSelec&, int32_t, int32_t) {}
// False makes a click on the title's check box leave the selection alone.
bool TContenuSelec::CocherTout(TListeSelec&, TypeEtatCoche, TypeLignesSelec& ALignes)
{
    ALignes.clear();
    return false;
}
// Zero is the abandon answer: EditerColonnes stops on it and ModifierCellule reports that nothing
// was edited.
uint32_t TContenuSelec::EditerCellule(TListeSelec&, TypeModeEditionSelec, int32_t, int32_t, const QRect&)
{
    return 0;
}
// Refusing at cValidationDebut makes ModifierLigne give up before any edit is announced.
bool TContenuSelec::ValiderEditionLigne(TListeSelec&, TypeEtatValidation, int32_t)
{
    return false;
}
void TContenuSelec::ValiderCreation(TListeSelec&, TypeEtatValidation) {}
// False means not handled, and the calling edit method throws the exception on.
bool TContenuSelec::TraiterExceptionEdition(int32_t, const Exception&)
{
    return false;
}
bool TContenuSelec::SupprimerLignes(TListeSelec&, const TypeLignesSelec&)
{
    return false;
}
void TContenuSelec::DeplacerLignes(TListeSelec&, const TypeLignesSelec&, const void*, QPoint, bool) {}
void TContenuSelec::GetMessageSuppression(TListeSelec&, const TypeLignesSelec&, QString& AMessage)
{
    AMessage.clear();
}
void TContenuSelec::GetMessageDeplacement(TListeSelec&, const TypeLignesSelec&, QString& AMessage)
{
    AMessage.clear();
}
void TContenuSelec::GetCouleursFantome(TListeSelec&, const void*, QPoint, bool, TColor&, TColor&) {}
// -2 asks RechercheSaisie to scan the cell texts itself; another negative value is returned to its
// caller as no match.
int32_t TContenuSelec::ChercherLigneParSaisie(TListeSelec&, const QString&)
{
    return -2;
}
void TContenuSelec::Trier(TListeSelec&, int32_t, int32_t) {}
bool TContenuSelec::AutoriserSelectionLigne(TListeSelec&, int32_t, int32_t)
{
    return true;
}
void TContenuSelec::GetTexteCellule(TListeSelec&, int32_t, int32_t, TypeFondCellule&, QString& ATexte)
{
    ATexte.clear();
}
void TContenuSelec::PreparerDessinCellule(TListeSelec&, int32_t, int32_t, bool, TCanvas&, QString&, QRect&, uint32_t&)
{}
void TContenuSelec::GetTexteTitre(TListeSelec&, int32_t, QString& ATexte)
{
    ATexte.clear();
}
void TContenuSelec::PreparerDessinTitre(TListeSelec&, int32_t, int32_t, TCanvas&, QString&, QRect&, uint32_t&) {}
void TContenuSelec::DessinerCellule(TListeSelec&, int32_t, int32_t, bool, TCanvas&, const QRect&) {}
void TContenuSelec::DessinerTitre(TListeSelec&, int32_t, int32_t, TCanvas&, const QRect&) {}
// True lets DessinerCoche go on to the icon. False says that this row has been drawn here, as a
// data cell with column -1, over the rectangle of the check box.
bool TContenuSelec::DessinerLigneSansCoche(TListeSelec& AListe, int32_t ALigne, const QRect& ARect, TypeEtatCoche,
                                           TCanvas& ACanvas)
{
    if (!LigneSansCoche(ALigne))
        return true;
    AListe.DessinerCelluleDonnees(ACanvas, -1, ALigne, ARect, false);
    return false;
}
bool TContenuSelec::LigneSansCoche(int32_t)
{
    return false;
}
bool TContenuSelec::EstNonSelectionnable(TListeSelec&, int32_t)
{
    return false;
}
void TContenuSelec::GetHint(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool& AAfficher, QString& AHint)
{
    AAfficher = false;
    AHint.clear();
    // Data rows hint with their cell text. Above them, the title line of index 0 hints with the
    // column title, and the creation row and other title lines leave the hint empty.
    if (ARow >= 0) {
        TypeFondCellule fond = cFondInchangeCellule;
        GetTexteCellule(AListe, ACol, ARow, fond, AHint);
    } else if (!AListe.EstLigneCreation(ARow) && AListe.IndiceLigneTitre(ARow) == 0)
        GetTexteTitre(AListe, ACol, AHint);
}
void TContenuSelec::GetHintTitre(TListeSelec&, int32_t, QString& AHint)
{
    AHint.clear();
}
// At least one row must have been set over the content's own state; with both lists empty there is
// nothing to validate.
bool TContenuSelec::SelectionValide(TListeSelec&, const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches)
{
    return !ACoches.empty() || !ADecoches.empty();
}
bool TContenuSelec::AutoriserRechercheSaisie(TListeSelec&, int32_t)
{
    return true;
}
void TContenuSelec::SelectionnerLigneSaisie(TListeSelec&, int32_t) {}
void TContenuSelec::ApresCreationColonnes(TListeSelec&) {}
void TContenuSelec::GetIdentifiantColonne(int32_t, QString& AIdent)
{
    AIdent.clear();
}

// The column is ignored, so each column would show the same string. A null list or a row outside
// it gives an empty text.
void TContenuSelecStrings::GetTexteCellule(TListeSelec&, int32_t, int32_t ARow, TypeFondCellule&, QString& ATexte)
{
    ATexte = FChaines && ARow >= 0 && ARow < FChaines->size() ? FChaines->at(ARow) : QString();
}

// ---- The list ----

TListeSelec::TListeSelec(IContainerListeSelec* AContainer) : FContainer(AContainer)
{
    // FColonnes holds column ids and FLargeursColonnes their widths at the same positions, so both
    // start with one entry and must change together.
    FColonnes = {0};
    FLargeursColonnes = {FLargeurMinimaleColonne};
}

void TListeSelec::SetOptions(TypeOptionsListeSelec AOptions)
{
    // Bits outside olsToutes are dropped, then conflicts are settled: the check column forces
    // olsSansSelection and removes olsMultiSelection, and olsSuppression wins over olsDeplacement.
    // Other methods rely on these combinations, so options should pass through here.
    TypeOptionsListeSelec o = AOptions & olsToutes;
    if ((o & olsColonneCoche) != 0)
        o = (o | olsSansSelection) & ~olsMultiSelection;
    if ((o & olsSuppression) != 0)
        o &= ~olsDeplacement;
    FOptions = o;
}

int32_t TListeSelec::ColonneDeGrille(int32_t AColGrille) const
{
    // The check column takes grid column 0 and shifts the others by one. With it and FColonnes {5,
    // 2}, grid column 2 gives position 1 and id 2, while grid column 0 gives position -1 and the
    // answer -1.
    const int32_t p = AColGrille - (AvecColonneCoche() ? 1 : 0);
    return p >= 0 && p < int32_t(FColonnes.size()) ? FColonnes[size_t(p)] : -1;
}

void TListeSelec::StockerCoches(const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches)
{
    // Both sets are replaced as a pair; callers pass row lists the content has just accepted, so
    // nothing of the old state may remain.
    FCoches.Clear();
    FCoches.AddNotSorted(ACoches);
    FDecoches.Clear();
    FDecoches.AddNotSorted(ADecoches);
}

// False means no content or an abandoned fill. In both cases the options and the content pointer
// have already been replaced, while the row count and both sets are untouched.
bool TListeSelec::AffecterContenu(TContenuSelec* AContenu, TypeOptionsListeSelec AOptions)
{
    SetOptions(AOptions);
    FContenu = AContenu;
    if (!FContenu)
        return false;
    FContenu->AttacherListe(*this);
    // The sort keys are given before the fill, so that the content can deliver its rows in that
    // order. A negative first key means no sort.
    if (FColonneTri1 >= 0)
        FContenu->Trier(*this, FColonneTri1, FColonneTri2);
    TypeLignesSelec coches, decoches;
    // The count is the content's answer only once it keeps the fill: an abandon leaves the
    // list as the grid knows it.
    int32_t nombre = FNbLignes;
    if (FContenu->Remplir(*this, coches, decoches, nombre, false))
        return false;
    // A negative count is taken as an empty list, since the row loops and size computations start
    // from this value.
    FNbLignes = std::max(nombre, 0);
    StockerCoches(coches, decoches);
    // Asked after the sets are stored, because the content receives the list and may read the new
    // state from it.
    FEtatCocheGlobal = FContenu->GetEtatCocheGlobal(*this);
    AppliquerOptions();
    AppliquerTri();
    // The caption counts the checks from the first fill on, not only after the first click.
    EcrireSelectionLibelle();
    return true;
}

// Fills the list from the caller's count and checks: neither AttacherListe nor Remplir is called
// on the content here. The list has one column, with id 0.
void TListeSelec::AffecterContenuStrings(TContenuSelecStrings* AContenu, int32_t ANbLignes,
                                         const TypeLignesSelec& ACoches, TypeOptionsListeSelec AOptions,
                                         int32_t ALargeur)
{
    TypeOptionsListeSelec o = AOptions;
    // Without the check column, multiple selection is forced on, since the grid's own selection
    // then stands for the checks.
    if ((o & olsColonneCoche) != 0)
        o |= olsSansSelection;
    else
        o = (o | olsMultiSelection) & ~olsSansSelection;
    SetOptions(o);
    FContenu = AContenu;
    FNbLignes = std::max(ANbLignes, 0);
    StockerCoches(ACoches, {});
    FColonnes = {0};
    FLargeursColonnes = {0};
    // LargeurFixe depends on the options and on the number of columns, so both must be set before
    // this line. A total of 200 with 40 of fixed parts leaves 160 for the column, or the minimum
    // width if that is larger.
    FLargeursColonnes[0] = std::max(ALargeur - LargeurFixe(), FLargeurMinimaleColonne);
    AppliquerOptions();
    EcrireSelectionLibelle();
}

TContenuSelec* TListeSelec::DetacherContenu()
{
    // The list just forgets the pointer and deletes nothing. The methods test for a null content,
    // so the list stays usable until the next assignment.
    return std::exchange(FContenu, nullptr);
}

void TListeSelec::AppliquerOptions()
{
    // The host adapts to the options first, since the display update that follows may rebuild the
    // columns.
    if (SurAppliquerOptions)
        SurAppliquerOptions();
    MettreAJourAffichage();
}

// Fills the list again from the same content. AConserverSelection is passed through to Remplir,
// which settles what it means. False means no content or an abandoned fill, and then the old rows
// and checks stand.
bool TListeSelec::Recharger(bool AConserverSelection)
{
    if (!FContenu)
        return false;
    // The content works on copies, so an abandoned fill cannot leave the sets half changed.
    TypeLignesSelec coches = VersLignes(FCoches), decoches = VersLignes(FDecoches);
    if (CacherControlesGrille)
        CacherControlesGrille();
    int32_t nombre = FNbLignes;
    if (FContenu->Remplir(*this, coches, decoches, nombre, AConserverSelection))
        return false;
    FNbLignes = std::max(nombre, 0);
    StockerCoches(coches, decoches);
    // The answer is ignored on purpose: callers of this method reload when it is true, and doing
    // so here could go round without end. Any rows the content changed have already been stored.
    ApresChangementSelection(true);
    MettreAJourAffichage();
    EcrireSelectionLibelle();
    return true;
}

// Hands the checks to the content and reports a result to the container: 0 when Actualiser
// accepts, 1 when it refuses and the fill that follows is abandoned, 2 when that fill succeeds. In
// consultation mode the content is still called but the container hears nothing.
void TListeSelec::Valider()
{
    if (!FContenu)
        return;
    int32_t resultat = 0;
    // The result is captured by reference, so the container gets its value at the time of the
    // call.
    const auto dire = [this, &resultat] {
        if (FContainer && !AvecOption(olsConsultation))
            FContainer->SurValidation(*this, resultat);
    };
    try {
        TypeLignesSelec coches = VersLignes(FCoches), decoches = VersLignes(FDecoches);
        if (!FContenu->Actualiser(*this, coches, decoches)) {
            int32_t nombre = FNbLignes;
            if (FContenu->Remplir(*this, coches, decoches, nombre, false))
                resultat = 1;
            else {
                resultat = 2;
                FNbLignes = std::max(nombre, 0);
                StockerCoches(coches, decoches);
                MettreAJourAffichage();
            }
        }
    } catch (...) {
        // The container is told even when the content throws, with the result reached so far,
        // which is still 0 if Actualiser or Remplir threw.
        dire();
        throw;
    }
    dire();
}

// FCoches and FDecoches override the content. A negative row stands for the title, which shows the
// global state.
TypeEtatCoche TListeSelec::EtatCoche(int32_t ALigne)
{
    if (ALigne < 0)
        return FEtatCocheGlobal;
    if (FCoches.Contains(ALigne))
        return cEtatCoche;
    if (FDecoches.Contains(ALigne))
        return cEtatDecoche;
    return FContenu ? FContenu->GetEtatCoche(*this, ALigne) : cEtatDecoche;
}

// Without the check column FCoches is the whole selection. With it, rows the content itself
// reports as checked count too, unless FDecoches holds them: content checks {2, 4}, FCoches {7}
// and FDecoches {4} give {2, 7}. Mixed rows are left out unless FCoches holds them.
TypeLignesSelec TListeSelec::GetSelection() const
{
    if (!AvecColonneCoche() || !FContenu)
        return VersLignes(FCoches);
    TypeLignesSelec lignes;
    // The content's methods take a non-const list, hence the cast in this const method.
    auto& liste = const_cast<TListeSelec&>(*this);
    for (int32_t r = 0; r < FNbLignes; ++r)
        if (FCoches.Contains(r) || (!FDecoches.Contains(r) && FContenu->GetEtatCoche(liste, r) == cEtatCoche))
            lignes.push_back(r);
    return lignes;
}

void TListeSelec::EcrireSelectionLibelle()
{
    // The caption receives the size of FCoches, not of GetSelection: rows checked by the content
    // alone are not in that number.
    if (AvecColonneCoche() && SurLibelleSelection)
        SurLibelleSelection(FCoches.Count());
}

// Toggles just the rows that differ from the wanted set. With {1, 2} selected and {1, 3} wanted,
// rows 2 and 3 are toggled and row 1 is not touched. Wanted rows outside the list are ignored.
void TListeSelec::SetSelection(const TypeLignesSelec& ALignes)
{
    TypeEnsembleInteger voulues;
    voulues.AddNotSorted(ALignes);
    TypeEnsembleInteger actuelles;
    actuelles.AddNotSorted(GetSelection());
    bool change = false;
    for (int32_t r = 0; r < FNbLignes; ++r)
        if (voulues.Contains(r) != actuelles.Contains(r)) {
            // Mode 1 notifies for each row but leaves incompatible rows alone, so a row toggled
            // earlier in this loop is not unchecked by a later one.
            InverserCoche(r, 1);
            change = true;
        }
    // Each toggle refreshes the global state through ApresChangementSelection. With no toggle it
    // has to be refreshed here.
    if (!change && FContenu)
        FEtatCocheGlobal = FContenu->GetEtatCocheGlobal(*this);
    EcrireSelectionLibelle();
    if (Repeindre)
        Repeindre();
}

// After ALigne is checked, unchecks the other checked or mixed rows that the content does not
// allow beside it. Pseudo-checked rows are passed over.
void TListeSelec::DecocherIncompatibles(int32_t ALigne)
{
    if (!FContenu)
        return;
    for (int32_t r = 0; r < FNbLignes; ++r) {
        if (r == ALigne)
            continue;
        const TypeEtatCoche etat = EtatCoche(r);
        if ((etat != cEtatCoche && etat != cEtatMixte) || FContenu->AutoriserSelectionLigne(*this, r, ALigne))
            continue;
        FCoches.Remove(r);
        // Leaving FCoches is not enough for a row the content itself shows as checked or mixed:
        // without an entry in FDecoches it would fall back to that state.
        if (FContenu->GetEtatCoche(*this, r) != cEtatDecoche)
            FDecoches.Add(r);
        if (RepeindreLigne)
            RepeindreLigne(r);
    }
}

// AMode sets what follows the toggle: 0 unchecks incompatible rows, notifies, and repaints or
// reloads; 1 notifies and nothing more; another value unchecks incompatible rows without
// notifying.
void TListeSelec::InverserCoche(int32_t ALigne, int32_t AMode)
{
    const TypeEtatCoche s = FContenu ? FContenu->GetEtatCoche(*this, ALigne) : cEtatDecoche;
    // Read before the sets change, because it decides below whether the toggle counts as an
    // addition.
    const TypeEtatCoche avant = EtatCoche(ALigne);
    bool coche = false;
    // The sets hold a row in one of them at most, and just where it departs from the content's
    // state s. A row with s mixed goes round three states: FCoches (checked), then FDecoches
    // (unchecked), then neither (mixed again). A row with s unchecked goes into FCoches and out
    // again.
    if (FCoches.Contains(ALigne)) {
        FCoches.Remove(ALigne);
        if (s != cEtatDecoche)
            FDecoches.Add(ALigne);
    } else if (FDecoches.Contains(ALigne)) {
        FDecoches.Remove(ALigne);
        coche = true;
        if (s == cEtatDecoche)
            FCoches.Add(ALigne);
    } else
        switch (s) {
        case cEtatDecoche:
        case cEtatMixte:
            FCoches.Add(ALigne);
            coche = true;
            break;
        case cEtatCoche: FDecoches.Add(ALigne); break;
        // A pseudo-checked row with no entry in either set cannot be toggled; the notifications
        // still follow.
        case cEtatPseudoCoche: break;
        }
    if (AMode != 1 && coche)
        DecocherIncompatibles(ALigne);
    const bool ajout = avant == cEtatDecoche || avant == cEtatMixte;
    if (AMode == 0)
        ApresModificationCoche(ALigne, ajout);
    else if (AMode == 1)
        ApresChangementSelection(ajout);
}

// Sets a state outright: 0 unchecks, 1 checks, and another value removes both entries so that the
// content's own state shows again.
void TListeSelec::SetEtatCoche(int32_t ALigne, int32_t AEtat)
{
    const TypeEtatCoche s = FContenu ? FContenu->GetEtatCoche(*this, ALigne) : cEtatDecoche;
    switch (AEtat) {
    case 0:
        FCoches.Remove(ALigne);
        // An entry is added when the content says otherwise. If it already reports the row as
        // unchecked, leaving FCoches is enough; the checked case below mirrors this.
        if (s != cEtatDecoche)
            FDecoches.Add(ALigne);
        break;
    case 1:
        FDecoches.Remove(ALigne);
        if (s != cEtatCoche)
            FCoches.Add(ALigne);
        DecocherIncompatibles(ALigne);
        break;
    default:
        FCoches.Remove(ALigne);
        FDecoches.Remove(ALigne);
        DecocherIncompatibles(ALigne);
        break;
    }
    ApresModificationCoche(ALigne, AEtat == 1);
}

// Finishes a check change on screen. A reload redraws the whole list; otherwise a negative row
// repaints all, and a data row repaints itself and the title row.
void TListeSelec::ApresModificationCoche(int32_t ALigne, bool AAjout)
{
    if (ApresChangementSelection(AAjout))
        Recharger(true);
    else if (ALigne < 0) {
        if (Repeindre)
            Repeindre();
    } else if (RepeindreLigne) {
        RepeindreLigne(ALigne);
        // The title's check box shows the global state, which a change to one row may have
        // altered. FLigneEntete is the title row last painted by DessinerCoche.
        RepeindreLigne(FLigneEntete);
    }
    EcrireSelectionLibelle();
}

// Tells each party in a fixed order: the content, which may rewrite the sets, then the grid, the
// container and the list's own hooks, so that later ones see the final state. Returns true when
// the content wants a reload, which is left to the caller.
bool TListeSelec::ApresChangementSelection(bool AAjout)
{
    bool recharger = false;
    if (FContenu) {
        TypeLignesSelec coches = VersLignes(FCoches), decoches = VersLignes(FDecoches);
        recharger = FContenu->ActualiserApresEdition(*this, AAjout, coches, decoches);
        // The lists are stored when the content answers true; otherwise its changes to them are
        // lost.
        if (recharger)
            StockerCoches(coches, decoches);
    }
    // Without the check column the grid's highlight is the selection, so it must follow rows the
    // content has added or removed.
    if (!AvecColonneCoche() && SelectionnerGrille)
        SelectionnerGrille(GetSelection());
    if (FContenu)
        FEtatCocheGlobal = FContenu->GetEtatCocheGlobal(*this);
    if (FContainer && !AvecOption(olsConsultation))
        FContainer->SurChangementSelection(*this);
    SurSelectionModifiee();
    if (ApresSelectionModifiee)
        ApresSelectionModifiee();
    return recharger;
}

bool TListeSelec::SelectionValide()
{
    // This option passes the test even without content; otherwise a list with no content is not
    // valid.
    if (AvecOption(olsToujoursValide))
        return true;
    return FContenu && FContenu->SelectionValide(*this, VersLignes(FCoches), VersLignes(FDecoches));
}

// ---- Columns, widths and size ----

void TListeSelec::DefinirLignesTitre(const std::vector<double>& ATitres)
{
    // One entry for each title line, as a factor of the row height; HauteurEntete takes zero or
    // less as the plain height.
    FHauteursTitres = ATitres;
}

// Replaces the shown columns. A negative width marks a fixed column and its size is the absolute
// value. A width that is zero or absent keeps the one formerly at that position, whatever column
// stood there. With a minimum of 20, 5 becomes 20 and -5 becomes -20.
void TListeSelec::DefinirColonnes(const std::vector<int32_t>& AColonnes, const std::vector<int32_t>& ALargeurs)
{
    const std::vector<int32_t> anciennes = FLargeursColonnes;
    FColonnes = AColonnes;
    FLargeursColonnes.assign(FColonnes.size(), FLargeurMinimaleColonne);
    for (size_t i = 0; i < FColonnes.size(); ++i) {
        const int32_t w = i < ALargeurs.size() ? ALargeurs[i] : 0;
        if (w == 0)
            FLargeursColonnes[i] = i < anciennes.size() ? anciennes[i] : FLargeurMinimaleColonne;
        else if (std::abs(w) < FLargeurMinimaleColonne)
            FLargeursColonnes[i] = w < 0 ? -FLargeurMinimaleColonne : FLargeurMinimaleColonne;
        else
            FLargeursColonnes[i] = w;
    }
    // If the list would be narrower than its minimum, the last stretchable column takes the whole
    // shortfall. With fixed columns alone, the widths stay as they are.
    const int32_t manque = Metriques.LargeurMinimale - LargeurIdeale();
    if (manque > 0)
        for (size_t i = FLargeursColonnes.size(); i-- > 0;)
            if (FLargeursColonnes[i] > 0) {
                FLargeursColonnes[i] += manque;
                break;
            }
    if (!FColonnes.empty()) {
        // A sort key must be a shown column, so a hidden one gives way to the first. With columns
        // {4, 7} and keys 9 and 8, the first key becomes 4; the second would become 4 too, so it
        // moves on to 7. A single column would leave it at -1.
        if (FColonneTri1 >= 0 && !Contient(FColonnes, FColonneTri1))
            FColonneTri1 = FColonnes[0];
        if (FColonneTri2 >= 0 && !Contient(FColonnes, FColonneTri2)) {
            FColonneTri2 = FColonnes[0];
            if (FColonneTri2 == FColonneTri1)
                FColonneTri2 = FColonnes.size() > 1 ? FColonnes[1] : -1;
        }
    }
    FLargeur = LargeurIdeale();
}

void TListeSelec::SetColonnesEdition(const std::vector<int32_t>& AColonnesModification,
                                     const std::vector<int32_t>& AColonnesCreation)
{
    // The order matters: EditerColonnes opens the cells in this order, and an id that is not shown
    // ends the edit as abandoned.
    FColonnesModification = AColonnesModification;
    FColonnesCreation = AColonnesCreation;
}

int32_t TListeSelec::LargeurFixe() const
{
    // Width that no column can use: one grid line for each column, the scroll bar and, if present,
    // the check column. Three columns with lines of 1 and a bar of 16 give 19; a check icon of 16
    // adds 16 + 1 + 2, which makes 38.
    int32_t l = int32_t(FColonnes.size()) * Metriques.LargeurLigne + Metriques.LargeurAscenseur;
    if (AvecColonneCoche())
        l += Metriques.LargeurIconeCoche + Metriques.LargeurLigne + 2;
    return l;
}

int32_t TListeSelec::LargeurIdeale() const
{
    int32_t l = LargeurFixe();
    // Fixed columns are stored as negative widths, hence the absolute value.
    for (int32_t w : FLargeursColonnes)
        l += std::abs(w);
    return l;
}

// Shares a width among the stretchable columns in proportion to their present widths. With
// AInclutFixe false, ALargeur covers the whole list and LargeurFixe is taken off it. False means
// that a column would fall under the minimum; the old widths are then put back and the columns are
// not rebuilt.
bool TListeSelec::RepartirLargeurs(int32_t ALargeur, bool AInclutFixe, int32_t AMinimum)
{
    const std::vector<int32_t> sauvees = FLargeursColonnes;
    int32_t fixe = 0, poids = 0;
    for (int32_t w : FLargeursColonnes)
        if (w <= 0)
            fixe += -w;
        else
            poids += w;
    // With every column fixed there is nothing to share: the widths stand as they are.
    if (poids == 0)
        return true;
    if (!AInclutFixe)
        ALargeur -= LargeurFixe();
    ALargeur = std::max(ALargeur, std::max(Metriques.LargeurMinimale, AMinimum) - LargeurFixe());
    // What is left once the fixed columns are served, and zero rather than negative when they
    // already take more than the width.
    const int32_t e = std::max(ALargeur, fixe) - fixe;
    int32_t reparti = 0;
    int32_t derniere = -1;
    for (size_t i = 0; i < FLargeursColonnes.size(); ++i) {
        int32_t& w = FLargeursColonnes[i];
        if (w <= 0)
            continue;
        w = int32_t(std::nearbyint(double(e) * double(w) / double(poids)));
        if (w < FLargeurMinimaleColonne) {
            FLargeursColonnes = sauvees;
            return false;
        }
        reparti += w;
        derniere = int32_t(i);
    }
    // Rounding can leave a few pixels over or short, and the last stretchable column absorbs them.
    // Three columns of 50 sharing 100 get 33 each, 99 in all, so the last becomes 34. The index is
    // valid because a positive total weight implies such a column.
    FLargeursColonnes[size_t(derniere)] += e - reparti;
    ConstruireColonnes();
    return true;
}

void TListeSelec::ConstruireColonnes()
{
    // The grid's columns must exist before the content is told of them and before the sort cursors
    // are placed on them.
    if (SurConstruireColonnes)
        SurConstruireColonnes();
    if (FContenu)
        FContenu->ApresCreationColonnes(*this);
    AppliquerTri();
}

int32_t TListeSelec::HauteurEntete() const
{
    const int32_t pas = Metriques.HauteurLigne + Metriques.LargeurLigne;
    int32_t h = PanelTriVisible ? Metriques.HauteurPanelTri : 0;
    // A negative band height means no band; a band of height 0 still adds its separating line.
    if (Metriques.HauteurBandeau >= 0)
        h += Metriques.HauteurBandeau + 1;
    // With rows of 20 and lines of 1, a factor of 1.5 gives 30 + 1 and a factor of 0 gives 20 + 1.
    for (double facteur : FHauteursTitres)
        h += (facteur > 0 ? int32_t(std::floor(Metriques.HauteurLigne * facteur)) : Metriques.HauteurLigne) +
             Metriques.LargeurLigne;
    if (AvecOption(olsLigneCreation))
        h += pas;
    if (Metriques.AscenseurHorizontal)
        h += 16;
    return h;
}

QSize TListeSelec::TailleIdeale() const
{
    // The minimum wins over both other values. With 10 rows displayed and a minimum of 5, a list
    // of 3 rows is sized for 5 and one of 50 rows for 10.
    const int32_t lignes = std::max(FNbLignesMinimum, std::min(FNbLignes, FNbLignesAffichees));
    return QSize(LargeurIdeale(),
                 lignes * (Metriques.HauteurLigne + Metriques.LargeurLigne) + HauteurEntete() + Metriques.LargeurLigne);
}

// Sizes the frame; AHauteur of zero or less asks for the ideal height. A container takes the new
// size in place of SetTailleCadre. ARecalculerLignes derives the number of displayed rows from the
// height, the reverse of what TailleIdeale does.
void TListeSelec::AjusterTaille(int32_t AHauteur, bool ARecalculerLignes)
{
    const QSize ideale = TailleIdeale();
    int32_t hauteur = AHauteur > 0 ? AHauteur : ideale.height();
    // The maximum is applied last, so it prevails if the two limits conflict.
    hauteur = std::min(std::max(hauteur, FHauteurMinimale), FHauteurMaximale);
    const int32_t largeur = std::min(ideale.width(), FLargeurMaximale);
    FLargeur = largeur;
    FHauteur = hauteur;
    if (FContainer)
        FContainer->AjusterTailleListe(*this, largeur, hauteur);
    else if (SetTailleCadre)
        SetTailleCadre(largeur, hauteur);
    if (!AvecOption(olsLargeursFixes))
        RepartirLargeurs(FLargeur, false, 0);
    if (SelectionnerGrille && !AvecColonneCoche())
        SelectionnerGrille(VersLignes(FCoches));
    if (ARecalculerLignes) {
        const int32_t hauteurListe = Metriques.HauteurListe > 0 ? Metriques.HauteurListe : FHauteur;
        // The integer division drops a partly visible row: 200 less a header of 21, over rows of
        // 21, gives 8. The row height and line width must not add up to zero.
        FNbLignesAffichees = std::max(FNbLignesMinimum, (hauteurListe - HauteurEntete()) /
                                                            (Metriques.HauteurLigne + Metriques.LargeurLigne));
    }
    if (Repeindre)
        Repeindre();
}

void TListeSelec::MettreAJourAffichage()
{
    AjusterTaille(0, false);
    // With fixed widths AjusterTaille does not share the width out, and that is the step that
    // rebuilds the columns, so they are rebuilt here.
    if (AvecOption(olsLargeursFixes))
        ConstruireColonnes();
}

void TListeSelec::SurRedimensionnement(int32_t ALargeur)
{
    // Records the new width without resizing the frame, since the frame is where the change comes
    // from.
    FLargeur = ALargeur;
    if (!AvecOption(olsLargeursFixes))
        RepartirLargeurs(ALargeur, false, 0);
}

bool TListeSelec::ColonneDeplacable(int32_t AColGrilleDe, int32_t AColGrilleVers) const
{
    // The check column can neither leave grid column 0 nor have another column dropped in its
    // place.
    return !AvecColonneCoche() || (AColGrilleDe >= 1 && AColGrilleVers >= 1);
}

bool TListeSelec::ColonneRedimensionnable(int32_t AColGrille) const
{
    const int32_t p = AColGrille - (AvecColonneCoche() ? 1 : 0);
    // A negative width marks a fixed column. The check column has position -1 and is refused as
    // well.
    return p >= 0 && p < int32_t(FLargeursColonnes.size()) && FLargeursColonnes[size_t(p)] >= 0;
}

void TListeSelec::ApresDeplacementColonne(int32_t AColGrilleDe, int32_t AColGrilleVers)
{
    const int32_t decalage = AvecColonneCoche() ? 1 : 0;
    const int32_t s = AColGrilleDe - decalage, e = AColGrilleVers - decalage;
    const int32_t n = int32_t(FColonnes.size());
    if (s < 0 || e < 0 || s >= n || e >= n || s == e)
        return;
    // Erasing first and inserting at e leaves the item at index e whichever way it moved: {4, 7,
    // 9} with s = 0 and e = 2 becomes {7, 9}, then {7, 9, 4}. Ids and widths go through the same
    // move to stay paired.
    const auto deplacer = [s, e](std::vector<int32_t>& AListe) {
        const int32_t x = AListe[size_t(s)];
        AListe.erase(AListe.begin() + s);
        AListe.insert(AListe.begin() + e, x);
    };
    deplacer(FColonnes);
    deplacer(FLargeursColonnes);
    // Sharing the width rebuilds the columns itself. After a refusal, they must still be rebuilt
    // for the new order.
    if (!RepartirLargeurs(FLargeur, false, 0))
        ConstruireColonnes();
}

// Takes over the widths the user dragged. ALargeursGrille must start at the first data column, as
// its entries are matched by position with FLargeursColonnes.
void TListeSelec::ApresRedimensionnementColonnes(const std::vector<int32_t>& ALargeursGrille)
{
    const size_t n = std::min(ALargeursGrille.size(), FLargeursColonnes.size());
    if (n == 0)
        return;
    // Taken before the loop changes the widths, because the last column is computed from the old
    // total.
    int32_t total = 0;
    for (size_t i = 0; i < n; ++i)
        total += std::abs(FLargeursColonnes[i]);
    int32_t autres = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        // A fixed column keeps its stored negative width whatever the grid reports.
        if (FLargeursColonnes[i] >= 0)
            FLargeursColonnes[i] = ALargeursGrille[i];
        autres += std::abs(FLargeursColonnes[i]);
    }
    int32_t& derniere = FLargeursColonnes[n - 1];
    if (AvecOption(olsLargeursFixes)) {
        // The last column keeps what the user gave it and the frame follows.
        if (derniere >= 0)
            derniere = ALargeursGrille[n - 1];
        FLargeur = LargeurIdeale();
        if (FContainer)
            FContainer->AjusterTailleListe(*this, FLargeur, FHauteur);
        else if (SetTailleCadre)
            SetTailleCadre(FLargeur, FHauteur);
        return;
    }
    // The last column gives or takes what the others changed. From three columns of 100, widening
    // the first to 130 makes autres 230 and leaves 70. Widening it to 200 leaves 0, so the last
    // gets 20 and the display is worked out again to fit.
    const int32_t reste = total - autres;
    const int32_t largeurDerniere = std::abs(derniere);
    // The sign is carried over so that a fixed last column stays fixed.
    const int32_t signe = derniere < 0 ? -1 : 1;
    if (reste < std::min(largeurDerniere, 20)) {
        derniere = signe * 20;
        MettreAJourAffichage();
    } else
        derniere = signe * reste;
}

// ---- The band's choice ----

void TListeSelec::DefinirChoixTri(const QStringList& ALibelles, int32_t AIndexCourant, TChoixTriEvent AOnChoix,
                                  const QString& ALibellePar)
{
    // An index outside the list leaves the current label empty, and an empty ALibellePar keeps the
    // former one. An empty list hides the sort panel, which HauteurEntete then stops counting.
    FChoixTri = ALibelles;
    FLibelleTri = AIndexCourant >= 0 && AIndexCourant < ALibelles.size() ? ALibelles[AIndexCourant] : QString();
    if (!ALibellePar.isEmpty())
        FLibellePar = ALibellePar;
    FOnChoixTri = std::move(AOnChoix);
    PanelTriVisible = !FChoixTri.isEmpty();
    if (SurChoixTriModifie)
        SurChoixTriModifie();
}

void TListeSelec::SurChoixTri(int32_t ATag)
{
    if (ATag < 0 || ATag >= FChoixTri.size())
        return;
    // The label changes and the host is told before the handler runs, so a handler that sets other
    // choices has the last word.
    FLibelleTri = FChoixTri[ATag];
    if (SurChoixTriModifie)
        SurChoixTriModifie();
    // The handler may define the choices again: it is called on a copy.
    if (const TChoixTriEvent choix = FOnChoixTri)
        choix(*this, ATag);
}

void TListeSelec::SetLibellePar(const QString& ATexte)
{
    FLibellePar = ATexte;
    if (SurChoixTriModifie)
        SurChoixTriModifie();
}

TColor TListeSelec::GetCouleurNiveau(const TJeuxCouleurs& AJeu, int32_t ANiveau)
{
    // Levels of opposite sign share a colour, and 4 or more takes the darkest case. Widening to 64
    // bits first keeps the absolute value defined for the lowest 32-bit integer.
    switch (std::abs(int64_t(ANiveau))) {
    case 0: return AJeu.CouleurLight;
    case 1: return AJeu.CouleurClaire;
    case 2: return AJeu.CouleurMoyen2;
    case 3: return AJeu.CouleurFoncee;
    default: return AJeu.CouleurSombre;
    }
}

// ---- Sorting and typed search ----

void TListeSelec::SetColonnesTri(int32_t AColonne1, int32_t AColonne2)
{
    // Keys are column ids, not grid positions. They are just recorded: the content learns them at
    // its next assignment or sort, and the grid through AppliquerTri.
    FColonneTri1 = AColonne1;
    FColonneTri2 = AColonne2;
}

void TListeSelec::AppliquerTri()
{
    if (!PlacerCurseursTri)
        return;
    // Turns a column id into a grid column, counting the check column; no key or a hidden column
    // gives -1.
    const auto position = [this](int32_t ACol) -> int32_t {
        if (ACol < 0)
            return -1;
        const auto it = std::find(FColonnes.begin(), FColonnes.end(), ACol);
        return it == FColonnes.end() ? -1 : int32_t(it - FColonnes.begin()) + (AvecColonneCoche() ? 1 : 0);
    };
    PlacerCurseursTri(position(FColonneTri1), position(FColonneTri2));
}

// Receives grid columns; a negative one leaves that key as it is. One that is not a data column,
// such as the check column, keeps the old key too, and the cursors are put back to match. The
// content is sorted and reloaded in each case.
void TListeSelec::SurTrierColonnes(int32_t AColGrille1, int32_t AColGrille2)
{
    bool remettre = false;
    const auto prendre = [&](int32_t AColGrille, int32_t& ACle) {
        if (AColGrille < 0)
            return;
        const int32_t c = ColonneDeGrille(AColGrille);
        if (c < 0)
            remettre = true;
        else
            ACle = c;
    };
    prendre(AColGrille1, FColonneTri1);
    prendre(AColGrille2, FColonneTri2);
    if (remettre)
        AppliquerTri();
    if (FContenu)
        FContenu->Trier(*this, FColonneTri1, FColonneTri2);
    Recharger(true);
}

int32_t TListeSelec::RechercheSaisie(const QString& ATexte)
{
    if (AvecOption(olsSansRechercheSaisie) || FNbLignes <= 0 || ATexte.isEmpty() || !FContenu)
        return -1;
    int32_t ligne = FContenu->ChercherLigneParSaisie(*this, ATexte);
    // The built-in search stops at the first permitted row whose first column is not before the
    // typed text, so it suits rows in that order. Typing "c" over Adam, Bruno, Denis gives row 2.
    if (ligne == -2) {
        ligne = -1;
        const int32_t colonne = FColonnes.empty() ? 0 : FColonnes[0];
        const QString cherche = ATexte.toCaseFolded();
        // The scan starts at FLigneDebutRecherche, so rows before it are not compared.
        for (int32_t r = std::max(FLigneDebutRecherche, 0); r < FNbLignes && ligne < 0; ++r) {
            if (!FContenu->AutoriserRechercheSaisie(*this, r))
                continue;
            TypeFondCellule fond = cFondInchangeCellule;
            QString texte;
            FContenu->GetTexteCellule(*this, colonne, r, fond, texte);
            if (QString::localeAwareCompare(RogneTexte(texte).toCaseFolded(), cherche) >= 0)
                ligne = r;
        }
        // When the typed text comes after all the compared rows, the first row open to the search
        // is taken, from the top of the list.
        for (int32_t r = 0; r < FNbLignes && ligne < 0; ++r)
            if (FContenu->AutoriserRechercheSaisie(*this, r))
                ligne = r;
    }
    if (ligne < 0)
        return ligne;
    // The result depends on the mode: row + 1 without the check column, and the plain row with it,
    // after the content has been told. The caller must allow for this.
    if (!AvecColonneCoche())
        return ligne + 1;
    FContenu->SelectionnerLigneSaisie(*this, ligne);
    return ligne;
}

// ---- Interaction ----

bool TListeSelec::EstColonneModification(int32_t ACol) const
{
    return Contient(FColonnesModification, ACol);
}

bool TListeSelec::SurRequeteSelection(int32_t ALigneGrille, int32_t AColGrille, TShiftState AShift)
{
    // Recorded even if the selection is then refused. SurSelection uses this row as the reference
    // for compatibility, so the request must come before it. FColonneCourante is a position, not
    // an id, and is -1 on the check column.
    FLigneCourante = LigneDeGrille(ALigneGrille);
    FColonneCourante = AColGrille - (AvecColonneCoche() ? 1 : 0);
    if (!FContenu)
        return true;
    const bool etendre = !AvecColonneCoche() && AvecOption(olsMultiSelection) && (AShift & ssShift) != 0;
    return FContenu->AutoriserSelection(*this, FLigneCourante, ColonneDeGrille(AColGrille), etendre);
}

// Rebuilds FCoches from the rows the grid has selected and returns those kept, so that the grid
// can drop the rest. Title, creation and out-of-range rows are skipped, as are rows the content
// does not allow beside the current one.
TypeLignesSelec TListeSelec::SurSelection(const TypeLignesSelec& ALignesGrille)
{
    const TypeEnsembleInteger avant = FCoches;
    const int32_t nombreAvant = FNbLignesSelectionGrille;
    FCoches.Clear();
    FDecoches.Clear();
    TypeLignesSelec gardees;
    for (int32_t g : ALignesGrille) {
        const int32_t r = LigneDeGrille(g);
        if (r < 0 || r >= FNbLignes)
            continue;
        if (r != FLigneCourante && FContenu && !FContenu->AutoriserSelectionLigne(*this, FLigneCourante, r))
            continue;
        FCoches.Add(r);
        gardees.push_back(g);
    }
    FNbLignesSelectionGrille = FCoches.Count();
    // A single row is an addition if it was not selected before; several rows are one if their
    // number has not gone down. From {2}, both {5} and {2, 3} count as additions, while going from
    // {2, 3, 4} to {3} does not.
    const bool ajout = FCoches.Count() == 1 ? !avant.Contains(FCoches[0]) : FCoches.Count() >= nombreAvant;
    if (ApresChangementSelection(ajout))
        Recharger(true);
    return gardees;
}

// Sorts out a mouse press. Without the check column, title clicks go to the content and the grid
// handles selection itself; with it, this method toggles the rows and recognises the double click
// from its second press.
void TListeSelec::SourisEnfoncee(int32_t ALigneGrille, int32_t AColGrille, TShiftState AShift)
{
    if (!FContenu)
        return;
    const int32_t r = LigneDeGrille(ALigneGrille);
    const int32_t c = ColonneDeGrille(AColGrille);
    const bool titre = r < 0 && !EstLigneCreation(r);
    const bool donnee = r >= 0 && r < FNbLignes;
    if (!AvecColonneCoche() && titre && IndiceLigneTitre(r) >= 0)
        FContenu->SurClicCellule(*this, IndiceLigneTitre(r), c);
    if (!AvecOption(olsSansSelection))
        return;
    if (!AvecColonneCoche()) {
        if (donnee)
            FContenu->AutoriserSelection(*this, r, c, false);
        return;
    }
    const bool editable = AvecOption(olsModification) && EstColonneModification(c);
    if ((AShift & ssDouble) != 0 && donnee) {
        if (!editable) {
            const uint32_t maintenant = Instant ? Instant() : 0;
            // The first press has already checked the row. The double click validates if that
            // press started from an empty state, left exactly one checked row and came within the
            // allowed delay.
            if (FInstantClic != 0 && FPremierClicSimple && FCoches.Count() == 1 && FDecoches.Count() == 0 &&
                maintenant - FInstantClic <= Metriques.DelaiDoubleClic && SelectionValide())
                Valider();
        } else
            ModifierCellule(r, c, RectCelluleVisible ? RectCelluleVisible(ALigneGrille, AColGrille) : QRect());
        // Cleared so that a further press is not paired with this double click.
        FInstantClic = 0;
        return;
    }
    if (FContenu->AutoriserSelection(*this, r, c, false)) {
        if (donnee) {
            // Zero means no pending click, so 1 stands in when there is no clock.
            FInstantClic = Instant ? Instant() : 1;
            if (!editable) {
                // Must be worked out before the toggle, which changes both sets.
                FPremierClicSimple = FCoches.Count() == 0 && FDecoches.Count() == 0 && !AvecOption(olsConsultation);
                InverserCoche(r, 0);
            }
            return;
        }
        if (titre && r == FLigneEntete && AColGrille == 0) {
            TypeLignesSelec lignes;
            // The content turns the global state into the full list of rows to check. SetSelection
            // applies it without removing incompatible rows, and the reload follows.
            if (FContenu->CocherTout(*this, FEtatCocheGlobal, lignes)) {
                SetSelection(lignes);
                Recharger(true);
            }
        } else if (titre)
            FContenu->SurClicCellule(*this, IndiceLigneTitre(r), c);
    }
    // A press elsewhere than on a data row, or one the content refused, breaks the double-click
    // sequence.
    FInstantClic = 0;
    FPremierClicSimple = false;
}

void TListeSelec::DoubleClic(TShiftState AShift)
{
    // In check mode the second press of the double click decides (SourisEnfoncee).
    if (AvecColonneCoche())
        return;
    if (FInstantClic != 0 || !FDoubleClicPermis || (AShift & (ssShift | ssCtrl)) != 0)
        return;
    // On a column open to modification the double click belongs to the cell edit, so it must not
    // validate the list.
    if (AvecOption(olsModification) && FColonneCourante >= 0 && FColonneCourante < int32_t(FColonnes.size()) &&
        EstColonneModification(FColonnes[size_t(FColonneCourante)]))
        return;
    if (SelectionValide())
        Valider();
}

void TListeSelec::ToucheEnfoncee(int AKey)
{
    if (AKey == Qt::Key_Delete) {
        // The key deletes just when keyboard deletion is on and olsSuppression is off.
        if (AvecOption(olsSuppressionClavier) && !AvecOption(olsSuppression))
            SupprimerSelection();
    } else if (AKey == Qt::Key_F2)
        BoutonCrayonClick();
}

void TListeSelec::BoutonCrayonClick()
{
    if (EditionLigneGrille)
        return;
    const TypeLignesSelec selection = GetSelection();
    // Needs exactly one selected row, and reloads if ModifierLigne answers true. When the grid
    // edits its own rows, the button does nothing.
    if (selection.size() == 1 && ModifierLigne(selection[0]))
        Recharger(true);
}

// The content has no separate question for this: a cell whose background it changes while giving
// the text is taken as not editable. The text itself is thrown away.
bool TListeSelec::CelluleEditable(int32_t ALigne, int32_t ACol)
{
    if (!FContenu)
        return false;
    if (EstLigneCreation(ALigne))
        return true;
    if (FContenu->EstNonSelectionnable(*this, ALigne))
        return false;
    TypeFondCellule fond = cFondInchangeCellule;
    QString texte;
    FContenu->GetTexteCellule(*this, ACol, ALigne, fond, texte);
    return fond == cFondInchangeCellule;
}

// Opens the cells one after another and returns true when the series is abandoned: no columns, a
// hidden or non-editable column, or a zero answer from the content. Cells accepted before that
// have already been announced to the container.
bool TListeSelec::EditerColonnes(TypeModeEditionSelec AMode, int32_t ALigne, const std::vector<int32_t>& AColonnes)
{
    if (AColonnes.empty())
        return true;
    for (int32_t col : AColonnes) {
        const auto it = std::find(FColonnes.begin(), FColonnes.end(), col);
        if (it == FColonnes.end() || !CelluleEditable(ALigne, col))
            return true;
        const int32_t colGrille = int32_t(it - FColonnes.begin()) + (AvecColonneCoche() ? 1 : 0);
        const QRect rect = RectCelluleVisible ? RectCelluleVisible(ALigne + NombreLignesFixes(), colGrille) : QRect();
        const uint32_t reponse = FContenu->EditerCellule(*this, AMode, ALigne, col, rect);
        if (RepeindreLigne)
            RepeindreLigne(ALigne);
        if (reponse == 0)
            return true;
        if (FContainer)
            FContainer->SurModificationLigne(*this, 1, ALigne);
    }
    return false;
}

// Runs the content through start, cell edits, then confirm or abort. The result is the content's
// closing answer, which BoutonCrayonClick takes as a request to reload; a refused start gives
// false and announces no edit.
bool TListeSelec::ModifierLigne(int32_t ALigne)
{
    if (!FContenu || !FContenu->ValiderEditionLigne(*this, cValidationDebut, ALigne))
        return false;
    TGardeEdition garde(*this);
    const bool abandon = EditerColonnes(cEditSelecLigne, ALigne, FColonnesModification);
    bool reponse = true;
    try {
        reponse = FContenu->ValiderEditionLigne(*this, abandon ? cValidationAbort : cValidationOk, ALigne);
        if (reponse && !abandon && FContainer)
            FContainer->SurModificationLigne(*this, 1, ALigne);
    } catch (const Exception& e) {
        // The first argument tells the content which action failed: 0 for a cell, 1 for a row, 2
        // for a creation, 3 for a deletion. If it declines, the exception goes on to the caller.
        if (!FContenu->TraiterExceptionEdition(1, e))
            throw;
        reponse = true;
    }
    return reponse;
}

// True means a row was really created, which EditerDepuisGrille uses to chain creations. An
// abandoned entry or a handled exception gives false.
bool TListeSelec::CreerLigne()
{
    if (!FContenu || EditionLigneGrille)
        return false;
    TGardeEdition garde(*this);
    FContenu->ValiderCreation(*this, cValidationDebut);
    // Row -1 stands for the row being created, both here and in the notice to the container.
    const bool abandon = EditerColonnes(cEditSelecNouveau, -1, FColonnesCreation);
    bool resultat = false;
    try {
        FContenu->ValiderCreation(*this, abandon ? cValidationAbort : cValidationOk);
        if (!abandon) {
            if (FContainer)
                FContainer->SurModificationLigne(*this, 0, -1);
            resultat = true;
        }
    } catch (const Exception& e) {
        if (!FContenu->TraiterExceptionEdition(2, e))
            throw;
        resultat = false;
    }
    return resultat;
}

bool TListeSelec::ModifierCellule(int32_t ALigne, int32_t ACol, const QRect& ARect)
{
    if (!FContenu || EstLigneCreation(ALigne) || !EstColonneModification(ACol))
        return false;
    TGardeEdition garde(*this);
    try {
        const uint32_t reponse = FContenu->EditerCellule(*this, cEditSelecCellule, ALigne, ACol, ARect);
        // Zero means nothing was edited. 1 means a change to announce and, if the list is visible,
        // a reload. Other values count as edited with nothing more to do.
        if (reponse == 0)
            return false;
        if (reponse == 1) {
            if (FContainer)
                FContainer->SurModificationLigne(*this, 1, ALigne);
            if (CadreVisible)
                Recharger(true);
        }
        return true;
    } catch (const Exception& e) {
        if (!FContenu->TraiterExceptionEdition(0, e))
            throw;
        return true;
    }
}

bool TListeSelec::EditerDepuisGrille(int32_t ALigneGrille, int32_t AColGrille)
{
    if (!FContenu)
        return false;
    const int32_t r = LigneDeGrille(ALigneGrille);
    const int32_t c = ColonneDeGrille(AColGrille);
    const QRect rect = RectCelluleVisible ? RectCelluleVisible(ALigneGrille, AColGrille) : QRect();
    if (EstLigneCreation(r)) {
        bool recharge = false;
        bool cree = false;
        // Each attempt is followed by a reload, even an abandoned one. Chaining goes on until an
        // attempt creates nothing, and the last reload gives the result.
        do {
            cree = CreerLigne();
            recharge = Recharger(true);
        } while (cree && AvecOption(olsCreationEnChaine));
        return recharge;
    }
    bool editee = false;
    if (EstColonneModification(c))
        editee = ModifierCellule(r, c, rect);
    if (EditionLigneGrille)
        FDoubleClicPermis = !editee && !AvecOption(olsSansSelection);
    return ApresChangementSelection(true);
}

void TListeSelec::SupprimerSelection()
{
    if (!FContenu)
        return;
    const TypeLignesSelec selection = GetSelection();
    if (selection.empty())
        return;
    try {
        // The container is told and the list reloaded after the content confirms; a refusal
        // changes nothing.
        if (FContenu->SupprimerLignes(*this, selection)) {
            if (FContainer)
                FContainer->SurModificationLigne(*this, 2, cLigneSuppression);
            Recharger(true);
        }
    } catch (const Exception& e) {
        if (!FContenu->TraiterExceptionEdition(3, e))
            throw;
    }
}

bool TListeSelec::SurRequeteSuppression()
{
    // The message is also the permission: if the content leaves it empty, the deletion is refused.
    // Otherwise it stays in FMessageConfirmation for the caller to show. SurRequeteDeplacement
    // works the same way for moves.
    FMessageConfirmation.clear();
    if (FContenu)
        FContenu->GetMessageSuppression(*this, GetSelection(), FMessageConfirmation);
    return !FMessageConfirmation.isEmpty();
}

bool TListeSelec::SurRequeteDeplacement()
{
    FMessageConfirmation.clear();
    if (FContenu)
        FContenu->GetMessageDeplacement(*this, GetSelection(), FMessageConfirmation);
    return !FMessageConfirmation.isEmpty();
}

void TListeSelec::Deplacer(const void* ACible, QPoint APoint, bool ADansLaListe)
{
    if (FContenu)
        FContenu->DeplacerLignes(*this, GetSelection(), ACible, APoint, ADansLaListe);
}

void TListeSelec::CouleursFantome(const void* ACible, QPoint APoint, bool ADansLaListe, TColor& ACouleurFond,
                                  TColor& ACouleurForme)
{
    // Without content the two colours keep the values the caller gave them.
    if (FContenu)
        FContenu->GetCouleursFantome(*this, ACible, APoint, ADansLaListe, ACouleurFond, ACouleurForme);
}

QPoint TListeSelec::PointDepot(int32_t AColGrille, int32_t ALigneGrille) const
{
    const int32_t ligne = LigneDeGrille(ALigneGrille);
    // A drop outside the rows counts as one at the end of the list: with 5 rows it gives (0, 5).
    // Elsewhere x is a column position, so it is -1 over the check column.
    if (ALigneGrille < 0 || ligne >= FNbLignes)
        return QPoint(0, FNbLignes);
    return QPoint(AColGrille - (AvecColonneCoche() ? 1 : 0), ligne);
}

// ---- Painting and hints ----

QRect TListeSelec::GetRectLigne(int32_t ALigne)
{
    if (!RectCellules || FColonnes.empty())
        return QRect();
    const int32_t decalage = AvecColonneCoche() ? 1 : 0;
    // A row without a check box also covers the check column. With three data columns and the
    // check column, it spans grid columns 0 to 3 in place of 1 to 3.
    const int32_t debut = AvecColonneCoche() && FContenu && FContenu->LigneSansCoche(ALigne) ? 0 : decalage;
    return RectCellules(ALigne + NombreLignesFixes(), debut, decalage + int32_t(FColonnes.size()) - 1);
}

void TListeSelec::DessinerCelluleDonnees(TCanvas& ACanvas, int32_t ACol, int32_t ALigne, const QRect& ARect,
                                         bool ASelectionne)
{
    if (!FContenu)
        return;
    const bool creation = EstLigneCreation(ALigne);
    uint32_t format = AvecOption(olsTexteCentre) ? DT_CENTER : DT_LEFT;
    // The content gets a non-selectable row with the non-editable background already set and may
    // replace it while giving the text.
    TypeFondCellule fond =
        !creation && FContenu->EstNonSelectionnable(*this, ALigne) ? cFondNonEditableCellule : cFondInchangeCellule;
    QString texte;
    FContenu->GetTexteCellule(*this, ACol, ALigne, fond, texte);
    // The cell lies under another one that is drawn across it, so painting it would erase that
    // text.
    if (fond == cFondRecouvertCellule)
        return;
    QRect rect = ARect;
    // A background for the whole row widens the text to the full row; if the grid gives no
    // rectangle, the cell's own is kept.
    if (fond == cFondNonEditableLigne) {
        const QRect ligne = GetRectLigne(ALigne);
        if (!ligne.isNull())
            rect = ligne;
    }
    // A cell that cannot be edited gets its own background colour unless it is selected, so that
    // the selection stays visible.
    if (!ASelectionne &&
        (fond != cFondInchangeCellule || (!AvecOption(olsModification) && !AvecOption(olsBoutonCrayon)) ||
         !EstColonneModification(ACol)))
        ACanvas.CouleurPinceau = CouleurNonEditable;
    if (!creation)
        FContenu->PreparerDessinCellule(*this, ACol, ALigne, ASelectionne, ACanvas, texte, rect, format);
    RemplirEtDessinerTexte(ACanvas, rect, 2, 2, texte, format);
    FContenu->DessinerCellule(*this, ACol, ALigne, ASelectionne, ACanvas, ARect);
}

void TListeSelec::DessinerTitre(int32_t ALigneTitre, int32_t ACol, TCanvas& ACanvas, const QRect& ARect)
{
    // The host comes first, and its true answer keeps the content from drawing the same title.
    if (SurDessinerTitre && SurDessinerTitre(ALigneTitre, ACol, ACanvas, ARect))
        return;
    if (FContenu)
        FContenu->DessinerTitre(*this, ALigneTitre, ACol, ACanvas, ARect);
}

// False leaves the cell to the caller, which happens for the creation row when CreationGrille is
// off. True means handled, even where nothing is drawn, as below the last row.
bool TListeSelec::DessinerCelluleGrille(TCanvas& ACanvas, int32_t AColGrille, int32_t ALigneGrille, const QRect& ARect,
                                        bool ASelectionneGrille)
{
    if (!FContenu)
        return true;
    const int32_t r = LigneDeGrille(ALigneGrille);
    if (r >= FNbLignes)
        return true;
    if (EstLigneCreation(r) && !CreationGrille)
        return false;
    // Saved because the content may change font and colours while drawing; they are restored at
    // the end so that the next cell starts from the same canvas.
    const QFont police = ACanvas.Font;
    const TColor pinceau = ACanvas.CouleurPinceau, encre = ACanvas.CouleurPolice;
    const int32_t c = ColonneDeGrille(AColGrille);
    if (r >= 0 || EstLigneCreation(r))
        DessinerCelluleDonnees(ACanvas, c, r, ARect, ASelectionneGrille && !AvecColonneCoche());
    else {
        const int32_t t = IndiceLigneTitre(r);
        if (AvecOption(olsTitresGras)) {
            QFont gras = ACanvas.Font;
            gras.setBold(true);
            ACanvas.Font = gras;
        }
        if (!AvecOption(olsSansTitreStandard)) {
            QString texte;
            // The column title goes on the title line of index 0. Other lines start with an empty
            // text, which PreparerDessinTitre can fill.
            if (t == 0)
                FContenu->GetTexteTitre(*this, c, texte);
            QRect rect = ARect;
            uint32_t format = DT_CENTER;
            FContenu->PreparerDessinTitre(*this, t, c, ACanvas, texte, rect, format);
            RemplirEtDessinerTexte(ACanvas, rect, 2, 2, texte, format);
        }
        DessinerTitre(t, c, ACanvas, ARect);
    }
    ACanvas.Font = police;
    ACanvas.CouleurPinceau = pinceau;
    ACanvas.CouleurPolice = encre;
    return true;
}

void TListeSelec::DessinerCoche(TCanvas& ACanvas, int32_t ALigneGrille, const QRect& ARect, const QImage* AIcones)
{
    ACanvas.FillRect(ARect);
    const int32_t r = LigneDeGrille(ALigneGrille);
    if (!FContenu || r >= FNbLignes || EstLigneCreation(r))
        return;
    const bool titre = r < 0;
    // Remembered for later: ApresModificationCoche repaints this row, and SourisEnfoncee compares
    // a title click with it.
    if (titre)
        FLigneEntete = r;
    const TypeEtatCoche etat = EtatCoche(r);
    if (!FContenu->DessinerLigneSansCoche(*this, r, ARect, etat, ACanvas))
        return;
    int icone = -1;
    // AIcones must hold at least five images. Title rows use 4 for unchecked, 3 for mixed and 1
    // for checked; data rows use 2 for mixed, 0 for checked and nothing for unchecked.
    // Pseudo-checked rows look like checked ones.
    switch (etat) {
    case cEtatDecoche: icone = titre ? 4 : -1; break;
    case cEtatMixte: icone = titre ? 3 : 2; break;
    case cEtatCoche:
    case cEtatPseudoCoche: icone = titre ? 1 : 0; break;
    }
    if (icone < 0 || !AIcones || AIcones[icone].isNull())
        return;
    const QImage& image = AIcones[icone];
    // Centres the icon: one of 16 in a cell of 20 starts 2 pixels in.
    ACanvas.Draw(ARect.x() + (ARect.width() - image.width()) / 2, ARect.y() + (ARect.height() - image.height()) / 2,
                 image);
}

void TListeSelec::Hint(int32_t AColGrille, int32_t ALigneGrille, bool& AAfficher, QString& AHint)
{
    AAfficher = false;
    AHint.clear();
    if (!AvecOption(olsAvecHints) || !FContenu)
        return;
    const int32_t r = LigneDeGrille(ALigneGrille);
    if (AvecColonneCoche() && AColGrille == 0) {
        // Column -1 tells the content that the pointer is over the check column.
        FContenu->GetHint(*this, -1, r, AAfficher, AHint);
        return;
    }
    const int32_t c = ColonneDeGrille(AColGrille);
    if (AColGrille >= (AvecColonneCoche() ? 1 : 0) && c >= 0 &&
        AColGrille - (AvecColonneCoche() ? 1 : 0) < int32_t(FColonnes.size()))
        FContenu->GetHint(*this, c, r, AAfficher, AHint);
}

} // namespace orv
