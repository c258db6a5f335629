/*
 * Turns a tree of typed lines into the rows of a selection list and carries check states between
 * the two. Remplir obtains the lines, ConstruireLignesAffichees works out which of them are shown
 * and in what order, and Synchroniser brings the list's check sets back into the lines, spreading
 * a change to lines with the same reference. Two kinds of number circulate: display rows, used by
 * the list, and indexes into FLignes; IndexDeLigne and PositionAffichage convert between them. A
 * line that is folded away or masked has no row, so its state lives in its Selection field alone.
 * FRecreerLignes tells the next fill whether to ask for new lines or to keep the present ones.
 */
#include "lists/model/ContenuSelecBalaise.h"
#include "lists/model/StringListAccentSort.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace orv {

namespace {

constexpr int32_t cLongueurCle = 100;

QString CleLigne(const QString& AStringTri, int32_t AIndex)
{
    QString cle = AStringTri.isEmpty() ? QString::asprintf("#%08d", AIndex) : AStringTri;
    if (cle.size() > cLongueurCle)
        cle.truncate(cLongueurCle);
    return cle.leftJustified(cLongueurCle, QLatin1Char(' '));
}

void Retirer(TypeLignesSelec& ALignes, int32_t ALigne)
{
    ALignes.erase(std::remove(ALignes.begin(), ALignes.end(), ALigne), ALignes.end());
}

void Ajouter(TypeLignesSelec& ALignes, int32_t ALigne)
{
    if (std::find(ALignes.begin(), ALignes.end(), ALigne) == ALignes.end())
        ALignes.push_back(ALigne);
}

} // namespace

using TContenuLigne = TContenuSelecBalaise::TContenuLigne;

TContenuLigne::TContenuLigne(TypeGenreLigne AGenreLigne, uint32_t ANumeroRef, const QVariant& AComplementRef,
                             TypeIndentation AIndentation, TypeCliquabiliteLigne ACliquabilite,
                             TypeEtatCoche ACheckInitiale, TypeSelectionLigne ASelection)
    : GenreLigne(AGenreLigne), NumeroRef(ANumeroRef), ComplementRef(AComplementRef), Indentation(AIndentation),
      Cliquabilite(ACliquabilite), Selection(ASelection), CheckInitiale(ACheckInitiale)
{}

std::unique_ptr<TContenuLigne>
TContenuLigne::CreateAvecTri(TypeGenreLigne AGenreLigne, uint32_t ANumeroRef, const QVariant& AComplementRef,
                             TypeIndentation AIndentation, TypeCliquabiliteLigne ACliquabilite,
                             const QString& AStringTri, TypeEtatCoche ACheckInitiale, TypeSelectionLigne ASelection)
{
    auto ligne = std::make_unique<TContenuLigne>(AGenreLigne, ANumeroRef, AComplementRef, AIndentation, ACliquabilite,
                                                 ACheckInitiale, ASelection);
    ligne->StringTri = AStringTri;
    return ligne;
}

// Two lines stand for the same item when kind, number and complement all agree. Indentation, flags
// and check state do not count, which lets one item appear under several categories.
bool TContenuLigne::MemeRefQue(const TContenuLigne* A) const
{
    return A && A->GenreLigne == GenreLigne && A->NumeroRef == NumeroRef && A->ComplementRef == ComplementRef;
}

void TContenuSelecBalaise::SurSelectionLignes(const TypeLignesSelec&) {}
void TContenuSelecBalaise::GetChaineLigne(int32_t, QString& AChaine)
{
    AChaine.clear();
}

// Goes from a display row to an index in FLignes, with -1 for a row outside the current display.
// Callers test for -1 before they index FLignes.
int32_t TContenuSelecBalaise::IndexDeLigne(int32_t ALigne) const
{
    return ALigne >= 0 && ALigne < int32_t(FLignesAffichees.size()) ? FLignesAffichees[size_t(ALigne)] : -1;
}

TContenuLigne* TContenuSelecBalaise::GetContenuLigne(int32_t ALigne) const
{
    const int32_t i = IndexDeLigne(ALigne);
    return i >= 0 ? FLignes[size_t(i)].get() : nullptr;
}

int32_t TContenuSelecBalaise::PositionAffichage(int32_t AIndexLigne) const
{
    return AIndexLigne >= 0 && AIndexLigne < int32_t(FPositionsAffichage.size())
               ? FPositionsAffichage[size_t(AIndexLigne)]
               : -1;
}

// The user's choice wins over the initial state, and a line that cannot be selected counts as 0
// whatever its other fields say. CheckInitiale shows through only while Selection is
// cSelectionInitiale.
int32_t TContenuSelecBalaise::EtatSelection(const TContenuLigne& ALigne) const
{
    if (ALigne.A(cNonSelectionnable) || ALigne.Selection == cSelectionMoins)
        return 0;
    if (ALigne.Selection == cSelectionPlus)
        return 1;
    return ALigne.CheckInitiale;
}

// Relies on FLignes holding each parent directly before its subtree: the walk starts after the
// parent and ends at the first line indented no deeper. Lines that cannot be selected are left out
// of the result, but the walk goes on through their own children. Folded and masked lines are
// included.
std::vector<int32_t> TContenuSelecBalaise::Descendants(int32_t AIndexLigne) const
{
    std::vector<int32_t> resultat;
    const int32_t debut = AIndexLigne < 0 ? 0 : AIndexLigne + 1;
    for (int32_t j = debut; j < int32_t(FLignes.size()); ++j) {
        const TContenuLigne& l = *FLignes[size_t(j)];
        if (AIndexLigne >= 0 && l.Indentation <= FLignes[size_t(AIndexLigne)]->Indentation)
            break;
        if (!l.A(cNonSelectionnable))
            resultat.push_back(j);
    }
    return resultat;
}

// Children in states 1 and 1 give cEtatPseudoCoche, 1 and 0 give cEtatMixte. A child that is
// itself mixed fits neither flag and makes the result mixed too. With no selectable descendant the
// answer is cEtatDecoche.
TypeEtatCoche TContenuSelecBalaise::EtatFils(int32_t AIndexLigne) const
{
    bool tous1 = true, tous0 = true;
    const std::vector<int32_t> fils = Descendants(AIndexLigne);
    for (int32_t j : fils) {
        const int32_t e = EtatSelection(*FLignes[size_t(j)]);
        tous1 = tous1 && e == 1;
        tous0 = tous0 && e == 0;
    }
    if (fils.empty() || tous0)
        return cEtatDecoche;
    return tous1 ? cEtatPseudoCoche : cEtatMixte;
}

int32_t TContenuSelecBalaise::ConstruireLignesAffichees()
{
    TStringListAccentSort cles;
    cles.CaseSensitive = true;
    std::vector<QString> parNiveau;
    // Both limits hold the indentation of the line that hides what follows; deeper lines are
    // skipped until one comes back to that level or above. INT_MAX means nothing is being hidden.
    int32_t limiteMasque = INT_MAX, limitePliage = INT_MAX;
    for (int32_t i = 0; i < int32_t(FLignes.size()); ++i) {
        const TContenuLigne& l = *FLignes[size_t(i)];
        if (l.Indentation > limiteMasque)
            continue;
        // A masked line disappears together with its subtree, whereas a folded category below
        // keeps its own row and hides just its descendants.
        if (l.A(cElementMasque)) {
            limiteMasque = l.Indentation;
            continue;
        }
        limiteMasque = INT_MAX;
        if (l.Indentation > limitePliage)
            continue;
        // With indentations 0, 1, 1, 0 and the first line a folded category, the limit becomes 0,
        // both lines at 1 are skipped and the last line sets the limit afresh.
        limitePliage = l.A(cCategorie) && !l.A(cDeployee) ? l.Indentation : INT_MAX;
        const QString propre = CleLigne(l.StringTri, i);
        const int32_t niveau = std::max(l.Indentation, 0);
        if (int32_t(parNiveau.size()) <= niveau)
            parNiveau.resize(size_t(niveau) + 1);
        // The slot of a level keeps the key of the latest line met there. As parents come before
        // their children, the slots below niveau hold the ancestors' keys when a child is reached.
        parNiveau[size_t(niveau)] = propre;
        // The leading digit puts lines of kind -1 after the others, ahead of any comparison of
        // names. It comes from the line itself, not from its parent.
        QString cle = l.GenreLigne == -1 ? QStringLiteral("5") : QStringLiteral("0");
        for (int32_t n = 0; n < niveau; ++n)
            cle += parNiveau[size_t(n)];
        // A child "B" under "A" gets the digit, "A" padded to 100 characters, then "B" padded to
        // 100. The parent's key is the start of its child's key, which keeps the parent above its
        // children.
        cle += propre;
        cles.AddObject(cle, i);
    }
    // Equal keys keep the screen's line order, so that a list reads the same at every fill.
    cles.Sort();
    FLignesAffichees.clear();
    for (int32_t k = 0; k < cles.Count(); ++k)
        FLignesAffichees.push_back(int32_t(cles.Objects(k)));
    // The reverse table of FLignesAffichees, with -1 for lines that have no row. It must be
    // rebuilt together with it, or PositionAffichage would answer rows of the former display.
    FPositionsAffichage.assign(FLignes.size(), -1);
    for (size_t r = 0; r < FLignesAffichees.size(); ++r)
        FPositionsAffichage[size_t(FLignesAffichees[r])] = int32_t(r);
    return int32_t(FLignesAffichees.size());
}

// The numbers passed on are indexes in FLignes, not display rows, so selected lines inside folded
// categories are reported as well.
void TContenuSelecBalaise::SignalerSelection()
{
    TypeLignesSelec lignes;
    for (int32_t i = 0; i < int32_t(FLignes.size()); ++i)
        if (EtatSelection(*FLignes[size_t(i)]) == 1)
            lignes.push_back(i);
    SurSelectionLignes(lignes);
}

// Works in three passes: the shown lines take their state from the two sets, a single-selection
// list drops its other selected lines, then the change spreads to lines with the same reference.
// AAjout gives the direction of that spread: checked lines pull their twins along when adding,
// unchecked ones when removing.
bool TContenuSelecBalaise::Synchroniser(TListeSelec& AListe, bool AAjout, TypeLignesSelec& ACoches,
                                        TypeLignesSelec& ADecoches)
{
    std::vector<int32_t> cochees, decochees, mixtes;
    const auto retirerDe = [](std::vector<int32_t>& AClasse, int32_t AIndex) {
        AClasse.erase(std::remove(AClasse.begin(), AClasse.end(), AIndex), AClasse.end());
    };
    // Shown lines start again from their initial state, because the sets describe every departure
    // from it. Hidden lines are not touched here: no row in the sets could restore their
    // Selection.
    for (int32_t i : FLignesAffichees) {
        TContenuLigne& l = *FLignes[size_t(i)];
        l.Selection = cSelectionInitiale;
        if (l.CheckInitiale == cEtatDecoche)
            decochees.push_back(i);
        else if (l.CheckInitiale == cEtatMixte)
            mixtes.push_back(i);
        else
            cochees.push_back(i);
    }
    // Moves a line out of its former class before adding it to the new one, so that it stands in
    // one class at a time. Rows outside the display are ignored. Unchecked rows are handled second
    // and win if a row is in both sets.
    const auto classer = [&](int32_t ALigne, TypeSelectionLigne ASelection) {
        const int32_t i = IndexDeLigne(ALigne);
        if (i < 0)
            return;
        FLignes[size_t(i)]->Selection = ASelection;
        retirerDe(cochees, i);
        retirerDe(decochees, i);
        retirerDe(mixtes, i);
        (ASelection == cSelectionPlus ? cochees : decochees).push_back(i);
    };
    for (int32_t r : ACoches)
        classer(r, cSelectionPlus);
    for (int32_t r : ADecoches)
        classer(r, cSelectionMoins);

    // A single-selection list: the one row the user picked stands alone, also against lines
    // checked of their own.
    const int32_t choisie = ACoches.size() == 1 ? IndexDeLigne(ACoches[0]) : -1;
    if (!AListe.AvecColonneCoche() && !AListe.AvecOption(olsMultiSelection) && choisie >= 0)
        for (int32_t i = 0; i < int32_t(FLignes.size()); ++i) {
            TContenuLigne& l = *FLignes[size_t(i)];
            if (i == choisie || EtatSelection(l) != 1)
                continue;
            // A line checked from the start needs an explicit cSelectionMoins to read as
            // unselected; for one that was unchecked, going back to its initial state is enough.
            l.Selection = l.CheckInitiale != cEtatDecoche ? cSelectionMoins : cSelectionInitiale;
        }

    TypeLignesSelec coches = ACoches, decoches = ADecoches;
    bool echo = false;
    // Calls AFaire for each other line of the same item. The row passed is -1 for a hidden twin,
    // whose Selection then changes while the sets stay as they are.
    const auto autres = [&](int32_t AIndex, auto&& AFaire) {
        const TContenuLigne* ref = FLignes[size_t(AIndex)].get();
        for (int32_t j = 0; j < int32_t(FLignes.size()); ++j)
            if (j != AIndex && FLignes[size_t(j)]->MemeRefQue(ref))
                AFaire(j, *FLignes[size_t(j)], PositionAffichage(j));
    };
    // With one item at rows 2 and 5, initially unchecked, checking row 2 sends {2} in; the twin
    // becomes cSelectionPlus, the set becomes {2, 5} and the result is true.
    if (AAjout) {
        for (int32_t i : cochees)
            autres(i, [&](int32_t, TContenuLigne& l, int32_t ARow) {
                if (EtatSelection(l) != 0 || l.A(cNonSelectionnable))
                    return;
                echo = true;
                // A twin that was checked from the start returns to that state instead of being
                // marked as added. Its row leaves the unchecked set, since the sets carry
                // departures from the initial state.
                if (l.CheckInitiale == cEtatCoche) {
                    l.Selection = cSelectionInitiale;
                    if (ARow >= 0)
                        Retirer(decoches, ARow);
                } else {
                    l.Selection = cSelectionPlus;
                    if (ARow >= 0)
                        Ajouter(coches, ARow);
                }
            });
    } else {
        for (int32_t i : decochees)
            autres(i, [&](int32_t, TContenuLigne& l, int32_t ARow) {
                if (EtatSelection(l) == 0)
                    return;
                echo = true;
                // The mirror of the case above: an initially checked twin needs a recorded
                // removal, one that began unchecked just loses its recorded addition.
                if (l.CheckInitiale != cEtatDecoche) {
                    l.Selection = cSelectionMoins;
                    if (ARow >= 0)
                        Ajouter(decoches, ARow);
                } else {
                    l.Selection = cSelectionInitiale;
                    if (ARow >= 0)
                        Retirer(coches, ARow);
                }
            });
    }
    // Twins of a line left mixed go back to their own initial state. When adding this concerns
    // twins now at 0, when removing those that are not.
    for (int32_t i : mixtes)
        autres(i, [&](int32_t, TContenuLigne& l, int32_t ARow) {
            if ((EtatSelection(l) == 0) != AAjout)
                return;
            echo = true;
            l.Selection = cSelectionInitiale;
            if (ARow >= 0) {
                Retirer(coches, ARow);
                Retirer(decoches, ARow);
            }
        });
    // Ajouter appends at the end, hence the sort before the sets go back. Without an echo the
    // caller's sets keep their contents and order.
    if (echo) {
        std::sort(coches.begin(), coches.end());
        std::sort(decoches.begin(), decoches.end());
        ACoches = coches;
        ADecoches = decoches;
    }
    return echo;
}

// Gets the lines, rebuilds the rows, then derives both sets from the lines' Selection. The sets
// passed in are read just when new lines arrive and AConserverSelection is true; otherwise the
// states already held by the lines decide.
bool TContenuSelecBalaise::Remplir(TListeSelec& AListe, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches,
                                   int32_t& ANbLignes, bool AConserverSelection)
{
    if (FRecreerLignes) {
        std::unique_ptr<TContenusLignes> nouvelles = CreerContenusLignes();
        if (nouvelles) {
            // New lines inherit the fold state of the old category with the same reference, so a
            // refill does not open or close what the user sees. The first match is used.
            for (auto& n : *nouvelles)
                for (const auto& l : FLignes)
                    if (l->A(cCategorie) && n->MemeRefQue(l.get())) {
                        n->Cliquabilite =
                            l->A(cDeployee) ? (n->Cliquabilite | cDeployee) : (n->Cliquabilite & ~cDeployee);
                        break;
                    }
            if (AConserverSelection) {
                // Must run while FLignes still holds the old lines, because the rows in the sets
                // refer to them. The states are then copied across by reference; a new line
                // without an old counterpart keeps the Selection it was built with.
                Synchroniser(AListe, true, ACoches, ADecoches);
                for (auto& n : *nouvelles)
                    for (const auto& l : FLignes)
                        if (n->MemeRefQue(l.get())) {
                            n->Selection = l->Selection;
                            break;
                        }
            }
            FLignes = std::move(*nouvelles);
        }
    } else
        FRecreerLignes = true;
    // Has to follow any replacement of FLignes, since the row tables hold indexes into it.
    ANbLignes = ConstruireLignesAffichees();
    AListe.SetLigneDebutRecherche(0);
    ACoches.clear();
    ADecoches.clear();
    for (int32_t r = 0; r < int32_t(FLignesAffichees.size()); ++r) {
        const TContenuLigne& l = *FLignes[size_t(FLignesAffichees[size_t(r)])];
        if (l.Selection == cSelectionPlus)
            ACoches.push_back(r);
        else if (l.Selection == cSelectionMoins)
            ADecoches.push_back(r);
    }
    SignalerSelection();
    return false;
}

bool TContenuSelecBalaise::Actualiser(TListeSelec& AListe, const TypeLignesSelec& ACoches,
                                      const TypeLignesSelec& ADecoches)
{
    // The sets are constant here, so the spread works on copies: twins change in the lines, while
    // the caller's sets do not.
    TypeLignesSelec coches = ACoches, decoches = ADecoches;
    Synchroniser(AListe, true, coches, decoches);
    return true;
}

// A summary line answers from its descendants' current states. Other lines answer their initial
// state, without the user's choice held in Selection.
TypeEtatCoche TContenuSelecBalaise::GetEtatCoche(TListeSelec&, int32_t ALigne)
{
    const int32_t i = IndexDeLigne(ALigne);
    if (i < 0)
        return cEtatDecoche;
    const TContenuLigne& l = *FLignes[size_t(i)];
    if (l.A(cNonSelectionnable) && l.A(cCumulableSiCheck))
        return EtatFils(i);
    return l.CheckInitiale;
}

bool TContenuSelecBalaise::ActualiserApresEdition(TListeSelec& AListe, bool AAjout, TypeLignesSelec& ACoches,
                                                  TypeLignesSelec& ADecoches)
{
    // The lines must be up to date first, as both the notification and the painting that follow
    // may read their states.
    const bool change = Synchroniser(AListe, AAjout, ACoches, ADecoches);
    SignalerSelection();
    if (AListe.Repeindre)
        AListe.Repeindre();
    return change;
}

TypeEtatCoche TContenuSelecBalaise::GetEtatCocheGlobal(TListeSelec&)
{
    return EtatFils(-1);
}

// A row outside the display counts as greyed. A selectable line is greyed if it refuses multiple
// selection; a line that cannot be selected stays active only when it sums up children and has
// some.
bool TContenuSelecBalaise::CocheGrisee(int32_t ALigne) const
{
    const int32_t i = IndexDeLigne(ALigne);
    if (i < 0)
        return true;
    const TContenuLigne& l = *FLignes[size_t(i)];
    if (!l.A(cNonSelectionnable))
        return l.A(cNonMultiSelectionnable);
    // Looks at the next line in FLignes rather than the next row, so a folded category still
    // counts as having children.
    const bool avecFils = i + 1 < int32_t(FLignes.size()) && FLignes[size_t(i) + 1]->Indentation > l.Indentation;
    return !l.A(cCumulableSiCheck) || !avecFils;
}

// ACible is 1 to check, 0 to uncheck and 2 to go back to the initial state. For a shown line the
// row is returned and the line left as it is, so that the caller makes the change through the
// list. A hidden line is changed here, and -1 tells the caller to do nothing more.
int32_t TContenuSelecBalaise::EtapeLigne(int32_t AIndexLigne, int32_t ACible)
{
    TContenuLigne& l = *FLignes[size_t(AIndexLigne)];
    if (l.A(cNonSelectionnable) || (l.A(cNonMultiSelectionnable) && ACible == 1))
        return -1;
    const int32_t etat = EtatSelection(l);
    const bool change = ACible == 2 ? etat != int32_t(l.CheckInitiale) : etat != ACible;
    if (!change)
        return -1;
    const int32_t row = PositionAffichage(AIndexLigne);
    if (row >= 0)
        return row;
    // Plus and minus are recorded only as departures from CheckInitiale: checking a line that
    // began as cEtatCoche simply restores cSelectionInitiale.
    l.Selection = cSelectionInitiale;
    if (ACible == 1 && l.CheckInitiale != cEtatCoche)
        l.Selection = cSelectionPlus;
    else if (ACible == 0 && l.CheckInitiale != cEtatDecoche)
        l.Selection = cSelectionMoins;
    SignalerSelection();
    return -1;
}

// The children's target is the state that follows the parent's present one: from 2 to checked,
// from any other non-zero state to unchecked, from 0 to checked, or to the initial states if the
// parent began mixed.
void TContenuSelecBalaise::SuivreParent(TListeSelec& AListe, int32_t AIndexLigne)
{
    const TContenuLigne& p = *FLignes[size_t(AIndexLigne)];
    const int32_t s = EtatSelection(p);
    int32_t cible;
    if (s == 2)
        cible = 1;
    else if (s != 0)
        cible = 0;
    else
        cible = p.CheckInitiale == cEtatMixte ? 2 : 1;
    for (int32_t j : Descendants(AIndexLigne)) {
        // When going back to the initial states, children that are already selected in some way
        // are left alone.
        if (cible == 2 && EtatSelection(*FLignes[size_t(j)]) != 0)
            continue;
        const int32_t row = EtapeLigne(j, cible);
        if (row >= 0)
            AListe.SetEtatCoche(row, cible);
    }
}

// Clicking a summary box cycles its descendants: all checked leads to none, mixed leads to all,
// and none leads to the initial states if some descendant began checked, otherwise to all. An
// index of -1 applies this to the whole list.
void TContenuSelecBalaise::CocherCommeCumul(TListeSelec& AListe, int32_t AIndexLigne)
{
    const std::vector<int32_t> fils = Descendants(AIndexLigne);
    int32_t cible;
    switch (EtatFils(AIndexLigne)) {
    case cEtatPseudoCoche:
    case cEtatCoche: cible = 0; break;
    case cEtatMixte: cible = 1; break;
    default:
        cible = std::any_of(fils.begin(), fils.end(),
                            [this](int32_t j) { return FLignes[size_t(j)]->CheckInitiale != cEtatDecoche; })
                    ? 2
                    : 1;
        break;
    }
    for (int32_t j : fils) {
        const int32_t row = EtapeLigne(j, cible);
        if (row >= 0)
            AListe.InverserCoche(row, 2);
    }
    // If the call below leads to a fill, that fill keeps the present lines. The former value is
    // put back afterwards because Remplir sets the flag to true.
    const bool recreer = std::exchange(FRecreerLignes, false);
    AListe.ApresModificationCoche(-1, cible == 1);
    FRecreerLignes = recreer;
}

// Answers whether the list may go on with the selection, and carries out what the click means
// besides: spreading to children and ancestors, cycling a summary box or folding a category. A
// negative ALigne is accepted without further action.
bool TContenuSelecBalaise::AutoriserSelection(TListeSelec& AListe, int32_t ALigne, int32_t ACol, bool AEtendre)
{
    if (ALigne < 0)
        return true;
    const int32_t i = IndexDeLigne(ALigne);
    // The row no longer matches a line, so the rows are reloaded from the existing lines and the
    // click is refused.
    if (i < 0) {
        FRecreerLignes = false;
        AListe.Recharger(true);
        return false;
    }
    const TContenuLigne& l = *FLignes[size_t(i)];
    // A click counts as multiple selection with a check column, or with Shift or Ctrl held in a
    // multi-selection list. Lines marked cNonMultiSelectionnable refuse just those clicks.
    const bool geste = AListe.AvecColonneCoche() ||
                       (AListe.AvecOption(olsMultiSelection) && (EtatTouchesListe & (ssShift | ssCtrl)) != 0);
    const bool selectionnable = !l.A(cNonSelectionnable) && !(l.A(cNonMultiSelectionnable) && geste);
    // A negative column stands for the check cell. Elsewhere on a category the click goes on to
    // the folding below, even if the category can be selected.
    if (selectionnable && (ACol < 0 || !l.A(cCategorie))) {
        const int32_t etat = EtatSelection(l);
        if (l.A(cEchoSelectionVersFils))
            SuivreParent(AListe, i);
        // A line now selected is about to lose its check, so ancestors that pass their state to
        // their children cannot stay checked.
        if (l.Indentation > 0 && etat == 1) {
            int32_t niveau = l.Indentation;
            // Walks up to each ancestor in turn: from indentation 2, preceding lines at 2, 1, 1, 0
            // give the nearest 1, then the 0. Lowering niveau at each find skips the siblings of
            // an ancestor.
            for (int32_t j = i - 1; j >= 0 && niveau > 0; --j) {
                const TContenuLigne& a = *FLignes[size_t(j)];
                if (a.Indentation >= niveau)
                    continue;
                niveau = a.Indentation;
                if (!a.A(cEchoSelectionVersFils))
                    continue;
                const int32_t row = EtapeLigne(j, 0);
                if (row >= 0)
                    AListe.SetEtatCoche(row, 0);
            }
        }
        return selectionnable;
    }
    // Extending a selection stops here, so it neither folds a category nor opens a bubble.
    if (AEtendre)
        return selectionnable;
    if (AListe.AvecColonneCoche() && ACol < 0) {
        if (CocheGrisee(ALigne)) {
            QString chaine;
            GetChaineLigne(ALigne, chaine);
            AListe.AfficherBulle(chaine);
        }
        if (l.A(cNonSelectionnable) && l.A(cCumulableSiCheck))
            CocherCommeCumul(AListe, i);
        return selectionnable;
    }
    if (l.A(cCategorie)) {
        // The fold flag changes on the line itself, and the reload keeps the lines so that their
        // states survive. Returning false stops the click from also selecting the category.
        FLignes[size_t(i)]->Cliquabilite ^= cDeployee;
        FRecreerLignes = false;
        AListe.Recharger(true);
        return false;
    }
    return selectionnable;
}

// The requested state is not used: the cycle of CocherCommeCumul decides from the current states.
// Hidden lines change too, but ALignes receives rows and therefore lists the shown ones alone.
bool TContenuSelecBalaise::CocherTout(TListeSelec& AListe, TypeEtatCoche, TypeLignesSelec& ALignes)
{
    CocherCommeCumul(AListe, -1);
    ALignes.clear();
    for (int32_t r = 0; r < int32_t(FLignesAffichees.size()); ++r)
        if (EtatSelection(*FLignes[size_t(FLignesAffichees[size_t(r)])]) == 1)
            ALignes.push_back(r);
    return false;
}

bool TContenuSelecBalaise::DessinerLigneSansCoche(TListeSelec& AListe, int32_t ALigne, const QRect& ARect,
                                                  TypeEtatCoche AEtat, TCanvas& ACanvas)
{
    if (!TContenuSelec::DessinerLigneSansCoche(AListe, ALigne, ARect, AEtat, ACanvas))
        return false;
    if (ALigne >= 0 && CocheGrisee(ALigne)) {
        // The brush colour is put back after the fill so that later drawing on this canvas is not
        // affected.
        const TColor pinceau = ACanvas.CouleurPinceau;
        ACanvas.CouleurPinceau = AListe.CouleurNonEditable;
        ACanvas.FillRect(ARect);
        ACanvas.CouleurPinceau = pinceau;
    }
    return true;
}

bool TContenuSelecBalaise::LigneSansCoche(int32_t ALigne)
{
    const TContenuLigne* l = GetContenuLigne(ALigne);
    return l && l->A(cNonSelectionnable) && l->A(cColonneCocheRecuperable) && !l->A(cCumulableSiCheck);
}

bool TContenuSelecBalaise::EstNonSelectionnable(TListeSelec&, int32_t ALigne)
{
    if (ALigne == -1)
        return false;
    const TContenuLigne* l = GetContenuLigne(ALigne);
    return l && l->A(cNonSelectionnable);
}

// Judges by the lines, not by the sets received, so Synchroniser must have run before. One
// selectable line that differs from its initial state is enough, even a hidden one.
bool TContenuSelecBalaise::SelectionValide(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&)
{
    return std::any_of(FLignes.begin(), FLignes.end(),
                       [](const auto& l) { return !l->A(cNonSelectionnable) && l->Selection != cSelectionInitiale; });
}

bool TContenuSelecBalaise::AutoriserRechercheSaisie(TListeSelec&, int32_t ALigne)
{
    const TContenuLigne* l = GetContenuLigne(ALigne);
    return !(l && l->A(cCategorie) && l->A(cDeployee));
}

void TContenuSelecBalaise::SelectionnerLigneSaisie(TListeSelec& AListe, int32_t ALigne)
{
    // Column 0 with AEtendre true lets a typed search select a line without folding the category
    // it lands on.
    AutoriserSelection(AListe, ALigne, 0, true);
}

} // namespace orv
