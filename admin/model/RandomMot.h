#pragma once
// Pronounceable random words for test data: letter groups of French text drawn by their weight,
// vowel and consonant groups in turn.

#include <QString>

#include <cstdint>
#include <random>

namespace orv {

class TRandomMot
{
public:
    // A word of at most ALongueurMax letters (a word cut to ALongueurMax - 1 when it ran past);
    // ALongueurMax 1 gives one letter a..z. Its target length is drawn above ALongueurMin when
    // that is not 0. The drawing uses the calling thread's generator.
    static QString GetMot(int32_t ALongueurMax, int32_t ALongueurMin);
    static QString GetMot(int32_t ALongueurMax, int32_t ALongueurMin, std::mt19937& AGenerateur);
    // The calling thread's generator, seeded from the system unless a run seeds it.
    static std::mt19937& Generateur();
    static void Initialiser(uint32_t AGraine);
};

} // namespace orv
