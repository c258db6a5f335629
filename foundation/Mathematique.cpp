/*
 * Adds and multiplies integers with saturation, rounds reals, divides with a floor for positive
 * divisors and computes checksums. The public methods are mostly thin: the increments share
 * Incrementer, the divisions correct the remainder that DivMod leaves, and the checksums run Crc
 * over tables built at compile time. Every mode of ReelEnEntier goes through PartieEntiere, so all
 * of them saturate at the same symmetric infinities. No state is kept from one call to the next.
 */
#include "foundation/Mathematique.h"

#include "platform/rtl/Exceptions.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace orv {

namespace {
ORV_RESOURCESTRING(SysUtils_RS_DivisionParZero, u"Division par zéro")
ORV_RESOURCESTRING(SysUtils_RS_DivisionReelleParZero, u"Division par zéro en virgule flottante")
ORV_RESOURCESTRING(SysUtils_RS_DebordementEntier, u"Débordement d'entier")

template <class T, class Large>
bool Incrementer(T& X, T I, T PlusInfini, bool AIncrementInfiniDAbord)
{
    const T MoinsInfini = T(-PlusInfini);
    auto infini = [&](T v) { return v == PlusInfini || v == MoinsInfini; };
    if (AIncrementInfiniDAbord && infini(I))
        X = I;
    if (infini(X))
        return X == MoinsInfini;
    if (infini(I)) {
        X = I;
        return I == MoinsInfini;
    }
    // Large is twice as wide as T, so the sum itself cannot overflow before it is compared with
    // the limits.
    const Large somme = Large(X) + Large(I);
    // A finite sum must not turn into minus infinity: on 16 bits, -32000 + -767 gives -32767,
    // which is stored as -32766 and reported as an underflow.
    if (X < 0 && I < 0 && somme <= Large(MoinsInfini)) {
        X = T(MoinsInfini + 1);
        return true;
    }
    if (X >= 0 && I >= 0 && somme > Large(PlusInfini)) {
        X = PlusInfini;
        return false;
    }
    // Operands of opposite signs always land here, as their sum lies between them and fits in T.
    X = T(somme);
    return false;
}

template <class T>
void DivMod(T ANum, T ADenom, T& ADiv, T& AMod)
{
    if (ADenom == 0)
        throw EDivByZero(SysUtils_RS_DivisionParZero());
    // The magnitude of the smallest value has no positive counterpart in T, and C++ leaves this
    // division undefined. Both checks come before the outputs are written, so a raise leaves them
    // as they were.
    if (ANum == std::numeric_limits<T>::min() && ADenom == -1)
        throw EIntOverflow(SysUtils_RS_DebordementEntier());
    ADiv = ANum / ADenom;
    AMod = ANum % ADenom;
}

// Each entry is the effect of one byte pushed through eight single-bit steps, low bit first, so
// Crc can take a byte at a time. For polynomial 0xA001, entry 1 goes from 0x0001 through 0xA001
// and 0xF001 to 0xC0C1.
template <class T, T Polynome>
constexpr std::array<T, 256> TableCrc()
{
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T crc = T(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? T((crc >> 1) ^ Polynome) : T(crc >> 1);
        table[i] = crc;
    }
    return table;
}

// These are the header's polynomials with their bits reversed, as the right-shifting steps need:
// 0x8005 becomes 0xA001.
constexpr auto GTableCrc16 = TableCrc<uint16_t, 0xA001>();
constexpr auto GTableCrc32 = TableCrc<uint32_t, 0xEDB88320u>();

// ACrc is the running value: passing a previous result continues the same checksum over the next
// bytes. An empty buffer returns ACrc unchanged.
template <class T, size_t N>
T Crc(const std::array<T, N>& ATable, const void* ATampon, size_t ATaille, T ACrc = 0)
{
    const auto* octets = static_cast<const uint8_t*>(ATampon);
    for (size_t i = 0; i < ATaille; ++i)
        ACrc = T(ATable[(ACrc ^ octets[i]) & 0xFF] ^ (ACrc >> 8));
    return ACrc;
}

} // namespace

bool TMethodesMathematique::IncrementerSansDebordement(int16_t& AResultat, int16_t AIncrement)
{
    return Incrementer<int16_t, int32_t>(AResultat, AIncrement, PlusInfini16, false);
}

bool TMethodesMathematique::IncrementerSansDebordement(int32_t& AResultat, int32_t AIncrement)
{
    return Incrementer<int32_t, int64_t>(AResultat, AIncrement, PlusInfini32, false);
}

bool TMethodesMathematique::DebordeSurAjout(int16_t& AResultat, int16_t AIncrement)
{
    return Incrementer<int16_t, int32_t>(AResultat, AIncrement, PlusInfini16, true);
}

int32_t TMethodesMathematique::ProduitSansDebordement(int32_t AVal1, int32_t AVal2)
{
    if (AVal1 == 0)
        return 0;
    // Widened before the negation, since the smallest 32-bit value has no 32-bit opposite.
    const int64_t a1 = AVal1 < 0 ? -int64_t(AVal1) : AVal1;
    const int64_t a2 = AVal2 < 0 ? -int64_t(AVal2) : AVal2;
    // Comparing with a quotient avoids forming a product that could overflow; the test for zero
    // above keeps a1 usable as divisor. For 50000 x 50000 the quotient is 42949, so the result is
    // an infinity.
    if (a2 < PlusInfini32 / a1)
        return AVal1 * AVal2;
    return (AVal1 < 0) == (AVal2 < 0) ? PlusInfini32 : MoinsInfini32;
}

int32_t TMethodesMathematique::PourcentageValeur(int32_t AValeur, int32_t AMultiplicateur, int32_t AValeur100)
{
    if (AValeur100 == 0)
        throw EZeroDivide(SysUtils_RS_DivisionReelleParZero());
    // The product is formed in floating point, so it cannot overflow an integer. For example 7 x
    // 50 / 100 is 3.5 and gives 3, and -7 gives -3.
    const long double resultat = std::trunc((long double)AValeur * AMultiplicateur / AValeur100);
    // Beyond the type's range the result saturates instead of being undefined.
    if (resultat >= (long double)std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (resultat <= (long double)std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(resultat);
}

bool TMethodesMathematique::EstNombrePremier(int32_t ANombre)
{
    if (ANombre % 2 == 0)
        return ANombre == 2;
    // Must come before the square root, which is not a number for a negative value. Negative even
    // numbers have already left above.
    if (ANombre < 0)
        return false;
    // The root is included in the loop, so squares are caught: 49 has root 7 and is divided by 7.
    const auto racine = int32_t(std::sqrt(double(ANombre)));
    for (int32_t diviseur = 3; diviseur <= racine; diviseur += 2)
        if (ANombre % diviseur == 0)
            return false;
    return true;
}

int32_t TMethodesMathematique::PartieEntiere(double AReel)
{
    if (std::isnan(AReel))
        return 0;
    // The limits are tested before the conversion because converting a real outside the integer's
    // range is undefined.
    if (AReel > double(PlusInfini32))
        return PlusInfini32;
    if (AReel < double(MoinsInfini32))
        return MoinsInfini32;
    return int32_t(std::floor(AReel));
}

int32_t TMethodesMathematique::ReelEnEntier(double AReel, TypeArrondi AArrondi)
{
    switch (AArrondi) {
    // Halves go up: 2.5 gives 3, but -2.5 gives -2.
    case TypeArrondi::ArrondiAuPlusProche: return PartieEntiere(AReel + 0.5);
    // The ceiling is the negated floor of the opposite: 2.3 becomes -2.3, then -3, then 3. The
    // negation cannot overflow because PartieEntiere never returns less than -2147483647.
    case TypeArrondi::ArrondiParExces: return -PartieEntiere(-AReel);
    case TypeArrondi::ArrondiParDefaut:
    default: return PartieEntiere(AReel);
    }
}

double TMethodesMathematique::EntierEnReel(int32_t AEntier)
{
    if (AEntier == PlusInfini32)
        return std::numeric_limits<double>::infinity();
    if (AEntier == MoinsInfini32)
        return -std::numeric_limits<double>::infinity();
    return AEntier;
}

uint16_t TMethodesMathematique::Crc16(const void* ATampon, size_t ATaille)
{
    return Crc(GTableCrc16, ATampon, ATaille);
}

uint32_t TMethodesMathematique::Crc32(const void* ATampon, size_t ATaille)
{
    return Crc(GTableCrc32, ATampon, ATaille);
}

uint32_t TMethodesMathematique::Crc32(const QString& AChaine)
{
    uint32_t crc = 0;
    for (QChar c : AChaine) {
        // The low byte is taken first by shifting, not by reading memory, so the checksum does not
        // depend on the machine's byte order. The letter A feeds 0x41, then 0x00.
        const uint8_t octets[2] = {uint8_t(c.unicode() & 0xFF), uint8_t(c.unicode() >> 8)};
        crc = Crc(GTableCrc32, octets, 2, crc);
    }
    return crc;
}

int TMethodesMathematique::CompterElements(const void* AEnsemble, int ATaille)
{
    const auto* octets = static_cast<const uint8_t*>(AEnsemble);
    int nombre = 0;
    // The bytes 0x03 and 0x80 count as 3; a size of zero or less gives 0.
    for (int i = 0; i < ATaille; ++i)
        nombre += std::popcount(octets[i]);
    return nombre;
}

void TMethodesMathematique::Permuter(int32_t& AVal1, int32_t& AVal2)
{
    std::swap(AVal1, AVal2);
}

void TMethodesMathematique::Permuter(uint32_t& AVal1, uint32_t& AVal2)
{
    std::swap(AVal1, AVal2);
}

int32_t TMethodesMathematique::DivExact(int32_t ANum, int32_t ADenom)
{
    int32_t div, mod;
    DivMod(ANum, ADenom, div, mod);
    // C++ division truncates towards zero, so a negative dividend with a remainder is one too
    // high: -7 / 2 gives -3 and becomes -4, while -8 / 2 stays -4.
    return ANum < 0 && mod != 0 ? div - 1 : div;
}

void TMethodesMathematique::DivModExact(int32_t ANum, int32_t ADenom, int32_t& ADiv, int32_t& AMod)
{
    DivMod(ANum, ADenom, ADiv, AMod);
    // Moving one divisor from the quotient to the remainder keeps ANum = ADiv x ADenom + AMod: -7
    // by 2 goes from -3 and -1 to -4 and 1. The operands are copies, so an output may be the
    // caller's own dividend variable.
    if (ANum < 0 && AMod != 0) {
        ADiv -= 1;
        AMod += ADenom;
    }
}

bool DansLeDelai(uint32_t AMaintenant, uint32_t ADebut, uint32_t ADelai)
{
    // The subtraction wraps as the counter does: from 0xFFFFFFF0 to 0x00000010 is 32 elapsed. The
    // limit itself is still within the delay.
    return ADelai == 0 || uint32_t(AMaintenant - ADebut) <= ADelai;
}

float ReelVersSingle(long double AReel)
{
    return float(AReel);
}

double ReelVersDouble(long double AReel)
{
    return double(AReel);
}

} // namespace orv
