#pragma once
// A list of strings, each with an integer beside it, sorted by the characters' code points
// rather than by the user's locale: keys built from indentation levels and padded with spaces
// must order the same way on every machine, whatever its language.

#include <QString>
#include <cstdint>
#include <vector>

namespace orv {

class TStringListAccentSort
{
public:
    // Case-sensitive: code points as they are; otherwise both strings folded to one case first.
    bool CaseSensitive = false;

    int32_t AddObject(const QString& AChaine, int64_t AObjet = 0);
    int32_t Count() const { return int32_t(FElements.size()); }
    const QString& Strings(int32_t AIndex) const { return FElements[size_t(AIndex)].Chaine; }
    int64_t Objects(int32_t AIndex) const { return FElements[size_t(AIndex)].Objet; }
    void Clear() { FElements.clear(); }
    // Duplicates are kept; equal strings keep the order they were added in, so that a list
    // built twice from the same lines reads the same both times.
    void Sort();
    // Below 0, 0 or above 0 as A sorts before, with or after B.
    int CompareStrings(const QString& A, const QString& B) const;

private:
    struct TypeElement
    {
        QString Chaine;
        int64_t Objet;
    };
    std::vector<TypeElement> FElements;
};

} // namespace orv
