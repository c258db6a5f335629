#pragma once
// Numeric helpers: saturating integer arithmetic (the largest value of a type stands for plus
// infinity and its negation for minus infinity; the smallest value is not used), rounding of
// reals, exact division and the checksums of files and frames.

#include "platform/rtl/Object.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace orv {

enum class TypeArrondi : uint8_t { ArrondiParDefaut, ArrondiAuPlusProche, ArrondiParExces };

class TMethodesMathematique : public TObject
{
public:
    static constexpr int16_t PlusInfini16 = 32767;
    static constexpr int16_t MoinsInfini16 = -32767;
    static constexpr int32_t PlusInfini32 = 2147483647;
    static constexpr int32_t MoinsInfini32 = -2147483647;

    // Adds AIncrement with saturation: an infinite AResultat stays; an infinite AIncrement
    // replaces it; a negative sum reaching minus infinity stops one above it; a positive sum
    // beyond plus infinity becomes plus infinity. True when AResultat is or becomes minus
    // infinity, or underflowed.
    static bool IncrementerSansDebordement(int16_t& AResultat, int16_t AIncrement);
    static bool IncrementerSansDebordement(int32_t& AResultat, int32_t AIncrement);
    // The same, except that an infinite AIncrement replaces AResultat even when AResultat is
    // already infinite.
    static bool DebordeSurAjout(int16_t& AResultat, int16_t AIncrement);
    // The product, or an infinity of the product's sign when it would not fit.
    static int32_t ProduitSansDebordement(int32_t AVal1, int32_t AVal2);
    // AValeur x AMultiplicateur / AValeur100 truncated towards zero; raises EZeroDivide for
    // AValeur100 = 0.
    static int32_t PourcentageValeur(int32_t AValeur, int32_t AMultiplicateur, int32_t AValeur100);
    // Even numbers: only 2; odd numbers: no odd divisor up to the square root (so 1 is prime).
    // Negative numbers are not prime.
    static bool EstNombrePremier(int32_t ANombre);
    // The floor, infinities beyond the range (0 for a NaN).
    static int32_t PartieEntiere(double AReel);
    static int32_t ReelEnEntier(double AReel, TypeArrondi AArrondi);
    // The real infinities for the integer infinities.
    static double EntierEnReel(int32_t AEntier);

    // CRC-16/ARC: reflected, polynomial 0x8005, initial value 0, no final exclusive-or.
    static uint16_t Crc16(const void* ATampon, size_t ATaille);
    // Reflected, polynomial 0x04C11DB7, initial value 0 and no final exclusive-or (unlike the
    // CRC-32 of zlib).
    static uint32_t Crc32(const void* ATampon, size_t ATaille);
    // Over the text's UTF-16 little-endian bytes.
    static uint32_t Crc32(const QString& AChaine);

    // Bits set in ATaille bytes.
    static int CompterElements(const void* AEnsemble, int ATaille);
    static void Permuter(int32_t& AVal1, int32_t& AVal2);
    static void Permuter(uint32_t& AVal1, uint32_t& AVal2);
    // Floor division for a positive divisor; raise EDivByZero for ADenom = 0 and EIntOverflow
    // for the one quotient that does not fit.
    static int32_t DivExact(int32_t ANum, int32_t ADenom);
    static void DivModExact(int32_t ANum, int32_t ADenom, int32_t& ADiv, int32_t& AMod);
};

// True when ADelai is 0 (no time-out) or when AMaintenant - ADebut, on unsigned 32 bits (a
// wrapped millisecond counter is harmless), does not exceed ADelai.
bool DansLeDelai(uint32_t AMaintenant, uint32_t ADebut, uint32_t ADelai);
float ReelVersSingle(long double AReel);
double ReelVersDouble(long double AReel);

} // namespace orv
