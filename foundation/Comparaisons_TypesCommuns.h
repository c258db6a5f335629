#pragma once
// Three-way comparisons for comparing records field by field: each stores -1, 0 or 1 in
// AResultat (first below, equal, above the second) and answers True when the values differ,
// so that a comparison can stop at the first field that differs.

#include <QString>
#include <cstddef>
#include <cstdint>

namespace orv {

bool ComparerEntier(int32_t AGauche, int32_t ADroite, int& AResultat);
bool ComparerOctet(uint8_t AGauche, uint8_t ADroite, int& AResultat);
// 8-bit characters, compared as unsigned values.
bool Comparer8Bits(char AGauche, char ADroite, int& AResultat);
bool ComparerCardinal(uint32_t AGauche, uint32_t ADroite, int& AResultat);
// Byte by byte as unsigned values; the first differing byte decides.
bool ComparerMemoire(const void* AGauche, const void* ADroite, size_t ATaille, int& AResultat);
// Locale comparison ignoring case.
bool ComparerTexte(const QString& AGauche, const QString& ADroite, int& AResultat);
// Locale comparison in string-sort mode ignoring case.
bool ComparerTexteTri(const QString& AGauche, const QString& ADroite, int& AResultat);
// Locale comparison, case-sensitive.
bool ComparerChaine(const QString& AGauche, const QString& ADroite, int& AResultat);
bool ComparerReel(double AGauche, double ADroite, int& AResultat);

} // namespace orv
