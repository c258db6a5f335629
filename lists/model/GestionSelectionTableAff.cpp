/*
 * Keeps the selection of a display table as article numbers in a set shared with that table, and
 * converts it when asked. Ranks come from the comparison index, and external numbers from a 32-bit
 * field copied out of each display record. No result is cached: a refresh, sort or filter makes
 * earlier ranks stale, and callers ask again. Numbers the index has dropped are skipped by the
 * conversions but stay in the set, and in its count, until PurgerSelection runs.
 */
#include "lists/model/GestionSelectionTableAff.h"

#include "serialisation/InfosChamps.h"
#include "tables/memory/IndexXi.h"
#include "tables/memory/XiObj.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace orv {

namespace {

TCardinalDynArray VersDynArray(const std::vector<uint32_t>& AValeurs)
{
    return TCardinalDynArray(AValeurs.data(), int32_t(AValeurs.size()));
}

std::vector<uint32_t> Numeros(const TEnsembleNumerosArticles& ASelection)
{
    std::vector<uint32_t> numeros;
    numeros.reserve(size_t(ASelection.Count()));
    for (uint32_t n : ASelection)
        numeros.push_back(n);
    return numeros;
}

} // namespace

template <class I>
void TGestionSelectionBase<I>::GetRangs(TCardinalDynArray& ARangs)
{
    std::vector<uint32_t> rangs;
    // Ranks start at 1, so anything lower means the index does not hold the number. Selected
    // numbers 7, 3 and 9 at ranks 4, 0 and 2 give 2, 4.
    for (uint32_t n : *FSelection)
        if (const int32_t rang = FIndex->RangDuNumero(n); rang > 0)
            rangs.push_back(uint32_t(rang));
    // The walk follows the set, not the index, so the ranks are in no useful order before this.
    std::sort(rangs.begin(), rangs.end());
    ARangs = VersDynArray(rangs);
}

template <class I>
void TGestionSelectionBase<I>::SetRangs(TOpenArray<int32_t> ARangs)
{
    FSelection->Clear();
    // A rank below 1 never reaches the index, and an answer of 0 stands for no article, so 0 is
    // never added.
    for (int32_t rang : ARangs)
        if (const uint32_t n = rang > 0 ? FIndex->NumeroParRang(rang) : 0; n != 0)
            FSelection->Add(n);
}

template <class I>
int32_t TGestionSelectionBase<I>::GetPremierRang()
{
    int32_t premier = 0;
    // A single pass for the minimum, without sorting; 0 can mean "none yet" because no valid rank
    // is 0.
    for (uint32_t n : *FSelection)
        if (const int32_t rang = FIndex->RangDuNumero(n); rang > 0 && (premier == 0 || rang < premier))
            premier = rang;
    return premier;
}

template <class I>
int32_t TGestionSelectionBase<I>::GetNombre()
{
    // Counts dropped numbers too, so it can exceed the length GetRangs gives until the selection
    // is purged.
    return FSelection->Count();
}

template <class I>
void TGestionSelectionBase<I>::PurgerSelection()
{
    // Walked from the end: a removal shifts only positions already visited, where a forward walk
    // would skip the entry after each one removed.
    for (int32_t i = FSelection->Count() - 1; i >= 0; --i) {
        const uint32_t n = FSelection->GetVal(i);
        if (FIndex->RangDuNumero(n) == 0)
            FSelection->Remove(n);
    }
}

template <class I>
void TGestionSelectionBase<I>::GetArticles(TCardinalDynArray& AArticles)
{
    const std::vector<uint32_t> numeros = Numeros(*FSelection);
    AArticles = FIndex->TrierNumeros(TOpenArray<uint32_t>(numeros), true);
}

// The template bodies exist only here; a further interface needs its line here and its extern
// declaration in the header, or the link fails.
template class TGestionSelectionBase<IGestionSelection>;
template class TGestionSelectionBase<IGestionSelectionAvecNumeroArticleExterne>;

// ---------------------------------------------------------------------------------------------

bool TGestionSelectionAvecNumeroArticleExterne::ChampCardinal(const TInfoChamp* AChamp)
{
    return AChamp && AChamp->FTypeInfo && AChamp->FTypeInfo->Kind == TTypeKind::tkInteger &&
           AChamp->FTypeInfo->OrdType == TOrdType::otULong && AChamp->FSize == int32_t(sizeof(uint32_t));
}

TGestionSelectionAvecNumeroArticleExterne::TGestionSelectionAvecNumeroArticleExterne(
    TCustomXi* ATable, TIndexComparaison_* AIndex, TEnsembleNumerosArticles* ASelection, TInfoChamp* AChamp)
    : TGestionSelectionBase(ASelection, AIndex), FTable(ATable), FChamp(AChamp)
{
    // NumeroExterne relies on this test and never looks at the type again. A null field is refused
    // as well, with an empty name in the message.
    if (!ChampCardinal(AChamp))
        throw EArgumentException(QStringLiteral("Le champ \"%1\" ne contient pas de numéro d'article")
                                     .arg(AChamp ? AChamp->FNomChamp : QString()));
}

bool TGestionSelectionAvecNumeroArticleExterne::NumeroExterne(uint32_t ANumero, uint32_t& AExterne) const
{
    const TArticleXi_* article = FTable->ArticleOuNil(ANumero);
    if (!article)
        return false;
    // Copied byte by byte, since the field's offset in the record need not be aligned for a 32-bit
    // read.
    std::memcpy(&AExterne, static_cast<const char*>(FTable->AdresseContenu(article)) + FChamp->FOffset,
                sizeof(AExterne));
    return true;
}

uint32_t TGestionSelectionAvecNumeroArticleExterne::GetPremierNumeroExterne()
{
    TCardinalDynArray articles;
    GetArticles(articles);
    for (uint32_t n : articles) {
        uint32_t externe = 0;
        if (!NumeroExterne(n, externe))
            continue;
        // With external numbers 0, 12, 5 in index order the answer is 12, or 0 when zero counts as
        // a value.
        if (FAvecZero || externe != 0)
            return externe;
    }
    return 0;
}

void TGestionSelectionAvecNumeroArticleExterne::GetNumerosExternes(TCardinalDynArray& ANumeros)
{
    // The set both sorts and drops duplicates: 8, 3, 8 gives 3, 8. The walk bypasses the index, so
    // an article its filter hides still contributes while the table holds it.
    std::set<uint32_t> externes;
    for (uint32_t n : *FSelection) {
        uint32_t externe = 0;
        if (NumeroExterne(n, externe) && (FAvecZero || externe != 0))
            externes.insert(externe);
    }
    ANumeros = VersDynArray(std::vector<uint32_t>(externes.begin(), externes.end()));
}

int32_t TGestionSelectionAvecNumeroArticleExterne::GetNombreNumerosExternes()
{
    TCardinalDynArray numeros;
    GetNumerosExternes(numeros);
    return numeros.Length();
}

void TGestionSelectionAvecNumeroArticleExterne::SetNumerosExternes(TOpenArray<uint32_t> ANumeros)
{
    const std::set<uint32_t> voulus(ANumeros.begin(), ANumeros.end());
    FSelection->Clear();
    // Only articles the index lists can be selected. A 0 among the wanted numbers matches records
    // holding 0, whatever FAvecZero says.
    for (uint32_t n : FIndex->ListeNumeros()) {
        uint32_t externe = 0;
        if (NumeroExterne(n, externe) && voulus.count(externe))
            FSelection->Add(n);
    }
}

void TGestionSelectionAvecNumeroArticleExterne::GetNumerosExternesOrdonnes(TCardinalDynArray& ANumeros)
{
    TCardinalDynArray articles;
    GetArticles(articles);
    std::vector<uint32_t> externes;
    // Zeros are kept here regardless of FAvecZero, so the length can differ from
    // GetNombreNumerosExternes.
    for (uint32_t n : articles) {
        uint32_t externe = 0;
        if (NumeroExterne(n, externe))
            externes.push_back(externe);
    }
    ANumeros = VersDynArray(externes);
}

void CreerGestionSelectionExterne(const QString& ANomChamp, TEnsembleNumerosArticles* ASelection,
                                  TIndexComparaison_* AIndex, Ref<IGestionSelectionAvecNumeroArticleExterne>& AGestion)
{
    // Cleared first, so that both early returns leave nil rather than the caller's previous
    // manager.
    AGestion = nullptr;
    if (!AIndex)
        return;
    TCustomXi* table = AIndex->Xi();
    TInfoChamp* champ = TInfosChamps::GetInfoChamp(table->GetInfosChamps(), ANomChamp);
    // Tested before the construction, whose constructor would raise an exception where the caller
    // expects nil.
    if (!TGestionSelectionAvecNumeroArticleExterne::ChampCardinal(champ))
        return;
    AGestion = Creer<TGestionSelectionAvecNumeroArticleExterne>(table, AIndex, ASelection, champ);
}

} // namespace orv
