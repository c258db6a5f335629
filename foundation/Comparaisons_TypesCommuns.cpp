/*
 * Answers whether two values differ and stores their order in AResultat: numbers go through
 * Comparer, while memory and texts pass an order already computed to Resultat.
 */
#include "foundation/Comparaisons_TypesCommuns.h"

#include "foundation/Chaine.h"
#include "platform/text/Collation.h"

#include <cstring>

namespace orv {

namespace {
template <class T>
bool Comparer(T AGauche, T ADroite, int& AResultat)
{
    // Uses no subtraction, which could overflow; 3 and 5 give -1 and True. A NaN is neither below
    // nor above, so it gives 0 and False.
    AResultat = AGauche < ADroite ? -1 : (ADroite < AGauche ? 1 : 0);
    return AResultat != 0;
}

bool Resultat(int AComparaison, int& AResultat)
{
    AResultat = AComparaison;
    return AResultat != 0;
}
} // namespace

bool ComparerEntier(int32_t AGauche, int32_t ADroite, int& AResultat)
{
    return Comparer(AGauche, ADroite, AResultat);
}

bool ComparerOctet(uint8_t AGauche, uint8_t ADroite, int& AResultat)
{
    return Comparer(AGauche, ADroite, AResultat);
}

bool Comparer8Bits(char AGauche, char ADroite, int& AResultat)
{
    // char may be signed: without the casts 0xE9 would count as -23 and come before 'z'.
    return Comparer(uint8_t(AGauche), uint8_t(ADroite), AResultat);
}

bool ComparerCardinal(uint32_t AGauche, uint32_t ADroite, int& AResultat)
{
    return Comparer(AGauche, ADroite, AResultat);
}

bool ComparerMemoire(const void* AGauche, const void* ADroite, size_t ATaille, int& AResultat)
{
    // memcmp is not called for size 0, where the pointers may be null. Only the sign of its answer
    // is defined, hence the reduction to -1, 0 or 1.
    const int c = ATaille == 0 ? 0 : std::memcmp(AGauche, ADroite, ATaille);
    return Resultat(c < 0 ? -1 : (c > 0 ? 1 : 0), AResultat);
}

bool ComparerTexte(const QString& AGauche, const QString& ADroite, int& AResultat)
{
    return Resultat(ComparerChainesLocale(AGauche, ADroite, NORM_IGNORECASE), AResultat);
}

bool ComparerTexteTri(const QString& AGauche, const QString& ADroite, int& AResultat)
{
    return Resultat(ComparerChainesLocale(AGauche, ADroite, SORT_STRINGSORT | NORM_IGNORECASE), AResultat);
}

bool ComparerChaine(const QString& AGauche, const QString& ADroite, int& AResultat)
{
    return Resultat(ComparerChainesLocale(AGauche, ADroite, 0), AResultat);
}

bool ComparerReel(double AGauche, double ADroite, int& AResultat)
{
    return Comparer(AGauche, ADroite, AResultat);
}

} // namespace orv
