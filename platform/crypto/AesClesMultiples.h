#pragma once
// One AES-128 block ciphered under many keys, each key prepared once: what finding which of
// many keys made a block costs when the keys are known in advance.
//
// Three engines give the same answers. With AES-NI a key is kept as its 11 round keys (176
// bytes) and eight keys are ciphered side by side, so the processor's AES unit never waits on
// one chain. With the wide AES instructions (VAES over AVX-512) a key is kept as its 16 bytes
// and its schedule is made again at every search, four keys to a register and sixteen side by
// side: a scan of 100,000 users then reads 1.6 MB that stay in the cache instead of streaming
// 17.6 MB of round keys from memory, which is what bounded the AES-NI scan, and computes more
// cheaply than it would have waited. Without either (or when a caller asks for it) a key is kept
// as its 16 bytes and OpenSSL keys a context for each, as it would for any block. The processor
// and the system (which must save the wide registers) are asked once, by cpuid and xgetbv; the
// code of each instruction set is compiled for it alone, so the rest of the program keeps the
// build's target.
//
// Prepared keys are secrets: whoever holds them wipes them (OPENSSL_cleanse) when done.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

enum class TypeMoteurAes : uint8_t {
    maOpenSSL = 0,
    maAesNi = 1,
    maVaes = 2,
};

namespace aes_cles {

inline constexpr size_t TailleCle = 16;
inline constexpr size_t TailleBloc = 16;
inline constexpr size_t TailleClesDeTour = 176;
// Prepared keys are laid out at this alignment and a multiple of it apart.
inline constexpr size_t AlignementEntree = 16;

// Whether the processor offers AES-NI (cpuid, asked once).
bool AesNiDisponible();
// Whether the processor offers VAES with AVX-512 (F and BW) and the system saves its registers.
bool VaesDisponible();
// The fastest engine that runs here: VAES, then AES-NI, then OpenSSL.
TypeMoteurAes MoteurParDefaut();
// AMoteur where it can run here; VAES falls back to AES-NI, AES-NI to OpenSSL.
TypeMoteurAes MoteurPossible(TypeMoteurAes AMoteur);
// Bytes one prepared key takes for an engine (a multiple of AlignementEntree).
size_t TailleEntree(TypeMoteurAes AMoteur);

// Writes the prepared form of ACle (TailleEntree bytes) at AEntree, aligned on
// AlignementEntree.
void Preparer(TypeMoteurAes AMoteur, const uint8_t* ACle, uint8_t* AEntree);

// AClair ciphered under one prepared key (tests and single uses).
void Chiffrer(TypeMoteurAes AMoteur, const uint8_t* AEntree, const uint8_t* AClair, uint8_t* AChiffre);

// Adds to AIndices (ascending), offset by ADecalage, the index of each of the ANombre prepared
// keys from AEntrees (TailleEntree apart) under which AClair ciphers to AAttendu. Raises
// ECryptoErreur when OpenSSL fails.
void Chercher(TypeMoteurAes AMoteur, const uint8_t* AEntrees, size_t ANombre, const uint8_t* AClair,
              const uint8_t* AAttendu, uint32_t ADecalage, std::vector<uint32_t>& AIndices);

} // namespace aes_cles
} // namespace orv
