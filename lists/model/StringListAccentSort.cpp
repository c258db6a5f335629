/*
 * Keeps strings and their integers together in one vector, in the order added until Sort is
 * called; CompareStrings holds the ordering rule, so callers can compare just as Sort does.
 */
#include "lists/model/StringListAccentSort.h"

#include <algorithm>

namespace orv {

int32_t TStringListAccentSort::AddObject(const QString& AChaine, int64_t AObjet)
{
    FElements.push_back({AChaine, AObjet});
    return Count() - 1;
}

int TStringListAccentSort::CompareStrings(const QString& A, const QString& B) const
{
    return QString::compare(A, B, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TStringListAccentSort::Sort()
{
    std::stable_sort(FElements.begin(), FElements.end(), [this](const TypeElement& A, const TypeElement& B) {
        return CompareStrings(A.Chaine, B.Chaine) < 0;
    });
}

} // namespace orv
