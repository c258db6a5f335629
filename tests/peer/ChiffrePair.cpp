/*
 * Turns clear bytes into self-describing ciphered blocks and back, and prepares the key texts,
 * masks and dispersed challenges of the login exchange. A key text is hashed to a 16-byte key;
 * encryption draws a vector, writes the 40-byte head, then the AES body. Decryption goes the other
 * way and checks sizes, padding and digest in that order before it reports success. Key texts pass
 * through trimming and case folding first, since one differing byte gives another key. The AES
 * contexts belong to each cipher object, while the digest context and the random reserve belong to
 * each thread.
 */
#include "tests/peer/ChiffrePair.h"

#include "network/ConstantesProtocole.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace orv::pair {

namespace {

// The algorithms fetched once: naming them by EVP_md5() and EVP_aes_128_cbc() looks them up
// in the provider's table at every frame, a lock and a hash each time.
const EVP_MD* AlgorithmeMd5()
{
    // The fetch runs at the first call and its result is held for the life of the process. If it
    // gives nothing, the built-in description is returned at each call instead.
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md5 != nullptr ? md5 : EVP_md5();
}

const EVP_CIPHER* AlgorithmeAes128Cbc()
{
    static EVP_CIPHER* const aes = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return aes != nullptr ? aes : EVP_aes_128_cbc();
}

// One digest context per thread, reset for each digest: a context made per frame cost an
// allocation, its provider's lookups and a free every time.
class ContexteMd5
{
public:
    ContexteMd5() : FContexte(EVP_MD_CTX_new()) {}
    ~ContexteMd5() { EVP_MD_CTX_free(FContexte); }
    ContexteMd5(const ContexteMd5&) = delete;
    ContexteMd5& operator=(const ContexteMd5&) = delete;
    EVP_MD_CTX* Contexte() const { return FContexte; }

private:
    EVP_MD_CTX* FContexte;
};

// Throws on any failed step or a length other than 16, so callers don't have to test for a partial
// digest.
std::array<uint8_t, 16> Md5(const uint8_t* A, size_t ATaille)
{
    thread_local ContexteMd5 contexte;
    std::array<uint8_t, 16> r{};
    unsigned int n = 0;
    EVP_MD_CTX* ctx = contexte.Contexte();
    if (ctx == nullptr || EVP_DigestInit_ex(ctx, AlgorithmeMd5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx, A, ATaille) != 1 || EVP_DigestFinal_ex(ctx, r.data(), &n) != 1 || n != 16)
        throw std::runtime_error("md5");
    return r;
}

// Goes through unsigned so that the shifts are defined for negative values too, and writes
// little-endian whatever the host's order: 104 becomes 68 00 00 00 in hexadecimal.
void EcrireI32(uint8_t* A, int32_t V)
{
    const auto u = uint32_t(V);
    A[0] = uint8_t(u);
    A[1] = uint8_t(u >> 8);
    A[2] = uint8_t(u >> 16);
    A[3] = uint8_t(u >> 24);
}

int32_t LireI32(const uint8_t* A)
{
    // Each byte is widened before its shift: a top byte of 0x80 or more would otherwise overflow a
    // signed int.
    return int32_t(uint32_t(A[0]) | uint32_t(A[1]) << 8 | uint32_t(A[2]) << 16 | uint32_t(A[3]) << 24);
}

// One UTF-8 character of a code point below U+0800 (the markers and separators are below 0x80).
std::string Utf8(char16_t C)
{
    std::string s;
    if (C < 0x80)
        s += char(C);
    else {
        // U+00E9 gives C3 A9: the upper bits go in the lead byte, the low six in the second.
        s += char(0xC0 | (C >> 6));
        s += char(0x80 | (C & 0x3F));
    }
    return s;
}

// Trims control characters as well as spaces. The comparison is made on unsigned bytes, as a
// signed char would make accented UTF-8 bytes negative and trim them too. A text of blanks alone
// gives an empty one.
std::string Rogner(const std::string& A)
{
    size_t debut = 0;
    size_t fin = A.size();
    while (debut < fin && uint8_t(A[debut]) <= ' ')
        ++debut;
    while (fin > debut && uint8_t(A[fin - 1]) <= ' ')
        --fin;
    return A.substr(debut, fin - debut);
}

// Lower case and accent folding for ASCII and the Latin-1 letters (two-byte UTF-8 C3 xx);
// anything else is kept as it is.
std::string Replier(const std::string& A, bool ASansAccents)
{
    static const char* const sansAccent = // U+00C0..U+00FF lowered, then folded
        "aaaaaaaceeeeiiiidnooooo*ouuuuyts"
        "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
    std::string r;
    for (size_t i = 0; i < A.size(); ++i) {
        const auto c = uint8_t(A[i]);
        if (c < 0x80) {
            r += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            continue;
        }
        if (c == 0xC3 && i + 1 < A.size()) {
            const auto suite = uint8_t(A[i + 1]);
            const uint32_t cp = 0xC0u | (suite & 0x3Fu); // U+00C0..U+00FF
            uint32_t bas = cp;
            // Capitals sit 0x20 below their small letters; U+00D7, the multiplication sign, lies
            // among them and is left alone. For C3 89, cp is 0xC9 and bas 0xE9, which the table
            // folds to 'e' at index 41.
            if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
                bas = cp + 0x20;
            // The table's '*' and '/' stand at the multiplication and division signs, which are
            // not letters and keep their own code.
            if (ASansAccents && bas >= 0xC0 && bas <= 0xFF && sansAccent[bas - 0xC0] != '*' &&
                sansAccent[bas - 0xC0] != '/') {
                // These two letters fold to two characters, which a table of single characters
                // can't hold.
                if (bas == 0xE6)
                    r += "ae";
                else if (bas == 0xDF)
                    r += "ss";
                else
                    r += sansAccent[bas - 0xC0];
            } else {
                r += char(0xC0 | (bas >> 6));
                r += char(0x80 | (bas & 0x3F));
            }
            // The second byte of the pair has been used; without this step it would be copied
            // again as a stray byte.
            ++i;
            continue;
        }
        r += char(c);
    }
    return r;
}

} // namespace

// Setting the low four bits and adding one gives the padded size: 15 gives 16 and 16 gives 32, so
// blocks of 56 and 72 bytes. A full last block still gains 16 bytes of padding, as PKCS#7
// requires.
int TailleBloc(int ATailleClaire)
{
    return TailleEnteteBloc + int((uint32_t(ATailleClaire) | 15u) + 1u);
}

namespace {

// Checks the head without deciphering. The announced total must equal the real length before it is
// used in the other tests, and the clear size must lead back to that total: a 72-byte block can
// announce 16 to 31 clear bytes, not 15 or 32.
std::optional<int> TailleClaireBloc(const uint8_t* ABloc, size_t ATaille)
{
    if (ATaille < size_t(TailleEnteteBloc))
        return std::nullopt;
    const int32_t total = LireI32(ABloc + 32);
    const int32_t clair = LireI32(ABloc + 36);
    if (size_t(uint32_t(total)) != ATaille || clair < 0 || clair > total - 41 || TailleBloc(clair) != total)
        return std::nullopt;
    return clair;
}

} // namespace

std::optional<int> TailleClaireAnnoncee(const Octets& ABloc)
{
    return TailleClaireBloc(ABloc.data(), ABloc.size());
}

// The key schedule is made once per context; each block then only sets its vector.
struct ChiffreBloc::Contextes
{
    EVP_CIPHER_CTX* Chiffrement = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* Dechiffrement = EVP_CIPHER_CTX_new();
    // Each flag tells that its context already holds the algorithm and key, so the next block may
    // pass a vector alone.
    bool ChiffrementCle = false;
    bool DechiffrementCle = false;
};

// Freeing a null context does nothing, so a pair of which one allocation failed can be released
// here as well.
void ChiffreBloc::LibererContextes::operator()(Contextes* A) const
{
    EVP_CIPHER_CTX_free(A->Chiffrement);
    EVP_CIPHER_CTX_free(A->Dechiffrement);
    delete A;
}

// Creates the pair at first use, which a const method can do because the pointer is mutable. A
// failed allocation throws before the null context reaches the cipher calls.
ChiffreBloc::Contextes& ChiffreBloc::ContextesPrets() const
{
    if (!FContextes)
        FContextes.reset(new Contextes);
    if (FContextes->Chiffrement == nullptr || FContextes->Dechiffrement == nullptr)
        throw std::runtime_error("aes");
    return *FContextes;
}

ChiffreBloc& ChiffreBloc::operator=(const ChiffreBloc& A)
{
    if (this != &A) {
        FCle = A.FCle;
        // The old contexts are keyed with the former key, so they are dropped and made again at
        // the next block.
        FContextes.reset();
    }
    return *this;
}

ChiffreBloc::~ChiffreBloc() = default;

ChiffreBloc::ChiffreBloc(const std::string& ATexteCle)
{
    FCle = Md5(reinterpret_cast<const uint8_t*>(ATexteCle.data()), ATexteCle.size());
}

void ChiffreBloc::Recle(const std::string& ATexteCle)
{
    FCle = Md5(reinterpret_cast<const uint8_t*>(ATexteCle.data()), ATexteCle.size());
    // With no contexts yet there is nothing to mark: the first block will key them from FCle.
    if (FContextes) {
        // The contexts stay allocated; their next block keys them with the new key.
        FContextes->ChiffrementCle = false;
        FContextes->DechiffrementCle = false;
    }
}

// The constructor's derived key is replaced before any context exists, so no schedule made from it
// can remain.
ChiffreBloc ChiffreBloc::DepuisCle(const std::array<uint8_t, 16>& ACle)
{
    ChiffreBloc c{std::string()};
    c.FCle = ACle;
    return c;
}

Octets ChiffreBloc::Chiffrer(const uint8_t* AClair, size_t ATaille) const
{
    Octets bloc(static_cast<size_t>(TailleBloc(int(ATaille))));
    ChiffrerDans(AClair, ATaille, bloc.data());
    return bloc;
}

void ChiffreBloc::ChiffrerDans(const uint8_t* AClair, size_t ATaille, uint8_t* ASortie) const
{
    // A new vector for each block makes equal clears give different blocks under the same key.
    std::array<uint8_t, 16> vecteur{};
    Aleatoire(vecteur.data(), vecteur.size());
    ChiffrerAvecVecteurDans(AClair, ATaille, vecteur.data(), ASortie);
}

Octets ChiffreBloc::ChiffrerAvecVecteur(const uint8_t* AClair, size_t ATaille,
                                        const std::array<uint8_t, 16>& AVecteur) const
{
    Octets bloc(static_cast<size_t>(TailleBloc(int(ATaille))));
    ChiffrerAvecVecteurDans(AClair, ATaille, AVecteur.data(), bloc.data());
    return bloc;
}

// Writes the vector at 0, the digest at 16, the sizes at 32 and 36 and the body at 40. ATaille
// must fit an int, as the sizes and the cipher calls use one.
void ChiffreBloc::ChiffrerAvecVecteurDans(const uint8_t* AClair, size_t ATaille, const uint8_t* AVecteur,
                                          uint8_t* ASortie) const
{
    const int total = TailleBloc(int(ATaille));
    std::memcpy(ASortie, AVecteur, 16);
    const auto empreinte = Md5(AClair, ATaille);
    std::memcpy(ASortie + 16, empreinte.data(), 16);
    EcrireI32(ASortie + 32, total);
    EcrireI32(ASortie + 36, int32_t(ATaille));
    Contextes& c = ContextesPrets();
    // Null algorithm and key leave those of the context in place and restart the chain from the
    // new vector.
    const bool init = c.ChiffrementCle ? EVP_EncryptInit_ex(c.Chiffrement, nullptr, nullptr, nullptr, AVecteur) == 1
                                       : EVP_EncryptInit_ex(c.Chiffrement, AlgorithmeAes128Cbc(), nullptr, FCle.data(),
                                                            AVecteur) == 1;
    // A failed start lowers the flag, so the next attempt sets algorithm and key again.
    c.ChiffrementCle = init;
    int n1 = 0;
    int n2 = 0;
    // The final call writes the padding. For 48 clear bytes the update gives 48 and the final 16,
    // which is the 64 expected from a total of 104.
    if (!init || EVP_EncryptUpdate(c.Chiffrement, ASortie + 40, &n1, AClair, int(ATaille)) != 1 ||
        EVP_EncryptFinal_ex(c.Chiffrement, ASortie + 40 + n1, &n2) != 1 || n1 + n2 != total - 40)
        throw std::runtime_error("aes");
}

// An empty clear is a valid result, distinct from nothing: its block has 56 bytes.
std::optional<Octets> ChiffreBloc::Dechiffrer(const Octets& ABloc) const
{
    Octets sortie;
    if (!DechiffrerDans(ABloc.data(), ABloc.size(), sortie))
        return std::nullopt;
    return sortie;
}

// On False, ASortie may already have been resized and partly written, so its content must not be
// used. ABloc must not point into ASortie, whose resizing can move or overwrite it.
bool ChiffreBloc::DechiffrerDans(const uint8_t* ABloc, size_t ATaille, Octets& ASortie) const
{
    const auto clair = TailleClaireBloc(ABloc, ATaille);
    if (!clair)
        return false;
    // Room for the whole padded block: the cipher writes it before the padding is taken off.
    ASortie.resize(ATaille);
    Contextes& c = ContextesPrets();
    const bool init = c.DechiffrementCle ? EVP_DecryptInit_ex(c.Dechiffrement, nullptr, nullptr, nullptr, ABloc) == 1
                                         : EVP_DecryptInit_ex(c.Dechiffrement, AlgorithmeAes128Cbc(), nullptr,
                                                              FCle.data(), ABloc) == 1;
    c.DechiffrementCle = init;
    int n1 = 0;
    int n2 = 0;
    if (!init || EVP_DecryptUpdate(c.Dechiffrement, ASortie.data(), &n1, ABloc + 40, int(ATaille - 40)) != 1 ||
        EVP_DecryptFinal_ex(c.Dechiffrement, ASortie.data() + n1, &n2) != 1)
        return false;
    // The length left once the padding is off must agree with the head, or the digest would be
    // taken over the wrong bytes.
    if (n1 + n2 != *clair)
        return false;
    ASortie.resize(size_t(*clair));
    const auto empreinte = Md5(ASortie.data(), ASortie.size());
    return std::memcmp(empreinte.data(), ABloc + 16, 16) == 0;
}

// For " Été ", mode 1 gives "été" and mode 3 "ete"; other modes, 2 included, give the trimmed
// "Été".
std::string Normaliser(const std::string& ATexte, uint32_t AMode)
{
    const std::string t = Rogner(ATexte);
    switch (AMode) {
    case 1: return Replier(t, false);
    case 3: return Replier(t, true);
    default: return t;
    }
}

std::string TexteCleLogins(const std::string& ALogin, const std::string& ALoginEtendu)
{
    const std::string marqueur = Utf8(MarqueurCleTexte);
    // Each login is trimmed before the join, since blanks next to the separator would no longer be
    // at an end. The separator stays even when the extended login is empty.
    return marqueur + Replier(Rogner(ALogin) + Utf8(SeparateurLogins) + Rogner(ALoginEtendu), true) + marqueur;
}

// Joins the texts as they come: the caller normalises each by its own mode, and a blank or capital
// left over changes the key.
std::string TexteCleQuatre(const std::string& ALogin, const std::string& AMotDePasse, const std::string& ALoginEtendu,
                           const std::string& AMotDePasseEtendu)
{
    const std::string marqueur = Utf8(MarqueurCleTexte);
    const std::string sepLmp = Utf8(SeparateurLoginMotDePasse);
    return marqueur + ALogin + sepLmp + AMotDePasse + Utf8(SeparateurPaires) + ALoginEtendu + sepLmp +
           AMotDePasseEtendu + marqueur;
}

void Aleatoire(uint8_t* A, size_t ATaille)
{
    // Drawn from the system's generator in blocks of 4 KiB per thread: one draw per frame's
    // vector cost the generator's locking and reseed checks each time. Each byte is handed out
    // once.
    thread_local std::array<uint8_t, 4096> reserve;
    thread_local size_t restant = 0;
    while (ATaille > 0) {
        if (restant == 0) {
            if (RAND_bytes(reserve.data(), int(reserve.size())) != 1)
                throw std::runtime_error("random");
            restant = reserve.size();
        }
        const size_t n = std::min(ATaille, restant);
        // The unused bytes are at the end of the reserve: with 4080 left, the next ones start at
        // offset 16. A request larger than what is left takes the rest, then refills.
        uint8_t* source = reserve.data() + (reserve.size() - restant);
        std::memcpy(A, source, n);
        std::memset(source, 0, n);
        restant -= n;
        A += n;
        ATaille -= n;
    }
}

// A mask byte 0xE5 selects position 5. If two mask bytes share their low five bits, the later
// source byte overwrites the earlier, hence the distinct positions of MasqueDistinct.
Bloc32 Disperser(const Challenge16& ASource, const Challenge16& AMasque)
{
    Bloc32 bloc{};
    Aleatoire(bloc.data(), bloc.size());
    for (size_t i = 0; i < 16; ++i)
        bloc[AMasque[i] & 31] = ASource[i];
    return bloc;
}

// Reads back the 16 positions that Disperser fills and ignores the random filler around them.
bool Verifier(const Challenge16& AChallenge, const Challenge16& AMasque, const Bloc32& ABloc)
{
    for (size_t i = 0; i < 16; ++i)
        if (ABloc[AMasque[i] & 31] != AChallenge[i])
            return false;
    return true;
}

Challenge16 MasqueDistinct()
{
    // A random permutation of the 32 positions; the first 16 keep random high bits.
    std::array<uint8_t, 32> positions{};
    for (uint8_t i = 0; i < 32; ++i)
        positions[i] = i;
    std::array<uint8_t, 64> hasard{};
    Aleatoire(hasard.data(), hasard.size());
    // Shuffles from the end: each place swaps with one at or below it, so every position remains
    // present exactly once.
    for (size_t i = 31; i > 0; --i)
        std::swap(positions[i], positions[hasard[i] % (i + 1)]);
    Challenge16 masque{};
    // Positions are below 32 and fit in five bits, leaving three for noise: 0xB7 with position 9
    // gives 0xA9.
    for (size_t i = 0; i < 16; ++i)
        masque[i] = uint8_t((hasard[32 + i] & 0xE0) | positions[i]);
    return masque;
}

std::string Md5Hex(const Octets& A)
{
    static const char* const chiffres = "0123456789abcdef";
    std::string r;
    for (uint8_t o : Md5(A.data(), A.size())) {
        r += chiffres[o >> 4];
        r += chiffres[o & 15];
    }
    return r;
}

} // namespace orv::pair
