/*
 * Holds the rows of a selection list as a vector of article numbers and converts row sets to
 * article sets and back. Remplir rebuilds the vector from the index order and the filter, then
 * puts the checks on the new row numbers. Actualiser records which articles are checked, and the
 * text and drawing calls turn their row into an article before handing over to the article-level
 * methods.
 */
#include "lists/model/SelecXi.h"

#include <algorithm>

namespace orv {

TContenuSelecXi::TContenuSelecXi(TIndexComparaison_* AIndex, const std::vector<uint32_t>& ANumeros,
                                 const std::vector<uint32_t>& ASelection)
    : FTable(AIndex->Xi()), FIndex(AIndex), FTousLesArticles(false), FNumeros(ANumeros)
{
    FArticlesCoches.AddNotSorted(ASelection);
}

TContenuSelecXi::TContenuSelecXi(TIndexComparaison_* AIndex, TTousLesArticles, const std::vector<uint32_t>& ASelection)
    : FTable(AIndex->Xi()), FIndex(AIndex), FTousLesArticles(true)
{
    FArticlesCoches.AddNotSorted(ASelection);
}

uint32_t TContenuSelecXi::ArticleDeLigne(int32_t ALigne) const
{
    // 0 means no article, for a negative row as for one past the end; the callers test for it.
    return ALigne >= 0 && ALigne < int32_t(FArticles.size()) ? FArticles[size_t(ALigne)] : 0;
}

TypeEnsembleCardinal TContenuSelecXi::ArticlesDesLignes(const TypeLignesSelec& ALignes) const
{
    TypeEnsembleCardinal articles;
    for (int32_t r : ALignes)
        if (const uint32_t a = ArticleDeLigne(r); a != 0)
            articles.Add(a);
    return articles;
}

void TContenuSelecXi::PreparerDessinArticle(uint32_t, int32_t, bool, TCanvas&, QString&, QRect&, uint32_t&) {}

bool TContenuSelecXi::Remplir(TListeSelec&, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes,
                              bool AConserverSelection)
{
    // The incoming rows refer to the previous fill, so they must become articles before FArticles
    // is rebuilt. If article 7 was checked on row 2 and a row above it disappears, its check comes
    // back on row 1.
    TypeEnsembleCardinal cochees, decochees;
    if (AConserverSelection) {
        cochees = ArticlesDesLignes(ACoches);
        decochees = ArticlesDesLignes(ADecoches);
    } else if (!FDejaAffiche)
        cochees = FArticlesCoches;
    // Reading the index again at each fill lets articles added to or removed from it since the
    // last one be taken into account.
    if (FTousLesArticles) {
        const TCardinalDynArray tous = FIndex->ListeNumeros();
        FNumeros.assign(tous.begin(), tous.end());
    }
    const TCardinalDynArray ordonnes = FIndex->TrierNumeros(FNumeros, false);
    FArticles.clear();
    for (uint32_t a : ordonnes)
        if (!FFiltre || FFiltre(a))
            FArticles.push_back(a);
    // An article that no longer has a row ends up in neither list.
    ACoches.clear();
    ADecoches.clear();
    for (int32_t r = 0; r < int32_t(FArticles.size()); ++r) {
        if (cochees.Contains(FArticles[size_t(r)]))
            ACoches.push_back(r);
        else if (decochees.Contains(FArticles[size_t(r)]))
            ADecoches.push_back(r);
    }
    ANbLignes = int32_t(FArticles.size());
    // A fill without rows does not count as a display, so the initial selection still applies to
    // the first fill that has some.
    FDejaAffiche = FDejaAffiche || !FArticles.empty();
    return false;
}

bool TContenuSelecXi::Actualiser(TListeSelec& AListe, const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches)
{
    // The overall set comes from the list's own selection, the two others from the rows passed in.
    FArticlesCoches = ArticlesDesLignes(AListe.GetSelection());
    FArticlesValidesCoches = ArticlesDesLignes(ACoches);
    FArticlesValidesDecoches = ArticlesDesLignes(ADecoches);
    return true;
}

void TContenuSelecXi::GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule& AFond, QString& ATexte)
{
    const uint32_t article = ArticleDeLigne(ARow);
    if (article == 0) {
        ATexte.clear();
        return;
    }
    GetTexteArticle(article, ACol, AFond, ATexte);
}

void TContenuSelecXi::PreparerDessinCellule(TListeSelec&, int32_t ACol, int32_t ARow, bool ASelectionne,
                                            TCanvas& ACanvas, QString& ATexte, QRect& ARect, uint32_t& AFormat)
{
    if (const uint32_t article = ArticleDeLigne(ARow); article != 0)
        PreparerDessinArticle(article, ACol, ASelectionne, ACanvas, ATexte, ARect, AFormat);
}

TypeEtatCoche TContenuSelecXi::GetEtatCocheGlobal(TListeSelec& AListe)
{
    const size_t n = AListe.GetSelection().size();
    // Testing zero first makes an empty list read as unchecked; the comparison below would find 0
    // equal to 0 and call it checked.
    if (n == 0)
        return cEtatDecoche;
    return n == FArticles.size() ? cEtatCoche : cEtatMixte;
}

bool TContenuSelecXi::CocherTout(TListeSelec&, TypeEtatCoche AEtatGlobal, TypeLignesSelec& ALignes)
{
    ALignes.clear();
    // A mixed state goes to all checked; from the checked state the result stays empty, which
    // unchecks everything.
    if (AEtatGlobal == cEtatDecoche || AEtatGlobal == cEtatMixte)
        for (int32_t r = 0; r < int32_t(FArticles.size()); ++r)
            ALignes.push_back(r);
    return true;
}

bool TContenuSelecXi::AutoriserSelectionLigne(TListeSelec&, int32_t, int32_t)
{
    return true;
}

} // namespace orv
