/*
 * Moves text in and out of fixed arrays of characters that sit beside their length field. Storing
 * cuts the text to the capacity, then copies and pads it; reading checks the length field before
 * touching the characters. The bounded readers clamp the length first and then go through the
 * checked ones, whose exception they therefore cannot trigger.
 */
#include "foundation/ChaineCourte.h"

#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

namespace {

// ANombre must already be within ACapacite, as nothing is checked here; the callers clamp it.
template <class TLongueur, class TCaractere>
void Copier(const TCaractere* ASource, qsizetype ANombre, TLongueur& ALongueur, TCaractere* ACaracteres, int ACapacite)
{
    std::copy_n(ASource, ANombre, ACaracteres);
    std::fill(ACaracteres + ANombre, ACaracteres + ACapacite, TCaractere(0));
    ALongueur = TLongueur(ANombre);
}

} // namespace

void TChaineCourte::Stocker(QStringView ATexte, uint16_t& ALongueur, char16_t* ACaracteres, int ACapacite)
{
    qsizetype n = std::min<qsizetype>(ATexte.size(), ACapacite);
    // The cut must not keep the first half of a pair whose second half is left out.
    if (n < ATexte.size() && n > 0 && ATexte[n - 1].isHighSurrogate() && ATexte[n].isLowSurrogate())
        --n;
    Copier(ATexte.utf16(), n, ALongueur, ACaracteres, ACapacite);
}

void TChaineCourte::StockerAnsi(QByteArrayView AOctets, uint8_t& ALongueur, char* ACaracteres, int ACapacite)
{
    Copier(AOctets.data(), std::min<qsizetype>(AOctets.size(), ACapacite), ALongueur, ACaracteres, ACapacite);
}

QString TChaineCourte::Lire(uint16_t ALongueur, const char16_t* ACaracteres, int ACapacite)
{
    // Checked before the characters are read, since a larger length would run past the array.
    if (ALongueur > ACapacite)
        throw Exception(Format(ChaineCourte_RS_MauvaiseTailleChaineCourte_DD(), {ALongueur, ACapacite}));
    return QString(reinterpret_cast<const QChar*>(ACaracteres), ALongueur);
}

// The view points into the caller's record without copying, so it must not outlive it.
QByteArrayView TChaineCourte::LireAnsi(uint8_t ALongueur, const char* ACaracteres, int ACapacite)
{
    if (ALongueur > ACapacite)
        throw Exception(Format(ChaineCourte_RS_MauvaiseTailleChaineCourteAnsi_DD(), {ALongueur, ACapacite}));
    return QByteArrayView(ACaracteres, ALongueur);
}

QString TChaineCourte::LireBorne(uint16_t ALongueur, const char16_t* ACaracteres, int ACapacite)
{
    return Lire(std::min<uint16_t>(ALongueur, uint16_t(ACapacite)), ACaracteres, ACapacite);
}

QString TChaineCourte::LireAnsiBorne(uint8_t ALongueur, const char* ACaracteres, int ACapacite)
{
    // The capacity fits the 8-bit cast because the Ansi template limits N to 255.
    return DepuisWindows1252(LireAnsi(std::min<uint8_t>(ALongueur, uint8_t(ACapacite)), ACaracteres, ACapacite));
}

} // namespace orv
