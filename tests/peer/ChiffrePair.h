#pragma once
// The peer's own ciphered block, key texts and challenge helpers, written from the protocol's
// tables and nothing of the server's code, so that a mistake the server's cipher makes shows
// as a failed exchange rather than being shared.
//
// Block: | 16 vector | 16 MD5 of the clear | i32 total | i32 clear | AES-128-CBC, PKCS#7 |
// Key: MD5 of the UTF-8 bytes of the key text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::pair {

using Octets = std::vector<uint8_t>;
using Challenge16 = std::array<uint8_t, 16>;
using Bloc32 = std::array<uint8_t, 32>;

inline constexpr int TailleEnteteBloc = 40;

// 40 + the clear size rounded up to the next multiple of 16, always at least one byte more.
int TailleBloc(int ATailleClaire);
// The clear size the block announces, or nothing when its header does not match its length.
std::optional<int> TailleClaireAnnoncee(const Octets& ABloc);

// A cipher keyed once from a key text (UTF-8). Its AES contexts are made at its first block and
// kept, keyed, for the next ones (a copy makes its own): one thread at a time uses an object, as
// one peer's thread does.
class ChiffreBloc
{
public:
    explicit ChiffreBloc(const std::string& ATexteCle);
    ChiffreBloc(const ChiffreBloc& A) : FCle(A.FCle) {}
    ChiffreBloc& operator=(const ChiffreBloc& A);
    ChiffreBloc(ChiffreBloc&&) noexcept = default;
    ChiffreBloc& operator=(ChiffreBloc&&) noexcept = default;
    ~ChiffreBloc();
    // Keyed with the AES key itself, for known-answer vectors.
    static ChiffreBloc DepuisCle(const std::array<uint8_t, 16>& ACle);
    // Keyed again from another key text, its AES contexts kept (a peer's next session key).
    void Recle(const std::string& ATexteCle);
    Octets Chiffrer(const uint8_t* AClair, size_t ATaille) const;
    Octets Chiffrer(const Octets& AClair) const { return Chiffrer(AClair.data(), AClair.size()); }
    // The block written at ASortie, which holds TailleBloc(ATaille) bytes.
    void ChiffrerDans(const uint8_t* AClair, size_t ATaille, uint8_t* ASortie) const;
    // Nothing when the header is inconsistent, the padding is wrong or the digest differs.
    std::optional<Octets> Dechiffrer(const Octets& ABloc) const;
    // The same into ASortie, whose storage is reused; False where Dechiffrer gives nothing.
    bool DechiffrerDans(const uint8_t* ABloc, size_t ATaille, Octets& ASortie) const;
    // The same with a vector chosen by the caller, for golden blocks.
    Octets ChiffrerAvecVecteur(const uint8_t* AClair, size_t ATaille, const std::array<uint8_t, 16>& AVecteur) const;

private:
    void ChiffrerAvecVecteurDans(const uint8_t* AClair, size_t ATaille, const uint8_t* AVecteur,
                                 uint8_t* ASortie) const;

    struct Contextes;
    struct LibererContextes
    {
        void operator()(Contextes* A) const;
    };
    Contextes& ContextesPrets() const;

    std::array<uint8_t, 16> FCle{};
    mutable std::unique_ptr<Contextes, LibererContextes> FContextes;
};

// Texts as the logins and passwords compare: 0 exact, 1 lower case, 3 lower case and no
// accents (Latin letters). Blanks at both ends are trimmed first, as stored values are.
std::string Normaliser(const std::string& ATexte, uint32_t AMode);
// marker + fold3(login + separator + extended login) + marker.
std::string TexteCleLogins(const std::string& ALogin, const std::string& ALoginEtendu);
// marker + L + sep1 + P + sep2 + LE + sep1 + PE + marker, the texts already normalised.
std::string TexteCleQuatre(const std::string& ALogin, const std::string& AMotDePasse, const std::string& ALoginEtendu,
                           const std::string& AMotDePasseEtendu);

// Random bytes from the system's generator.
void Aleatoire(uint8_t* A, size_t ATaille);
// 32 random bytes, then ASource[i] at AMasque[i] AND 31.
Bloc32 Disperser(const Challenge16& ASource, const Challenge16& AMasque);
bool Verifier(const Challenge16& AChallenge, const Challenge16& AMasque, const Bloc32& ABloc);
// 16 random bytes whose low five bits are all different.
Challenge16 MasqueDistinct();

std::string Md5Hex(const Octets& A);

} // namespace orv::pair
