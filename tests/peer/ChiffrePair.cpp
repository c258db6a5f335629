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

using Contexte = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The algorithms fetched once: naming them by EVP_md5() and EVP_aes_128_cbc() looks them up
// in the provider's table at every frame, a lock and a hash each time.
const EVP_MD* AlgorithmeMd5()
{
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md5 != nullptr ? md5 : EVP_md5();
}

const EVP_CIPHER* AlgorithmeAes128Cbc()
{
    static EVP_CIPHER* const aes = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return aes != nullptr ? aes : EVP_aes_128_cbc();
}

std::array<uint8_t, 16> Md5(const uint8_t* A, size_t ATaille)
{
    std::array<uint8_t, 16> r{};
    unsigned int n = 0;
    if (EVP_Digest(A, ATaille, r.data(), &n, AlgorithmeMd5(), nullptr) != 1 || n != 16)
        throw std::runtime_error("md5");
    return r;
}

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
    return int32_t(uint32_t(A[0]) | uint32_t(A[1]) << 8 | uint32_t(A[2]) << 16 | uint32_t(A[3]) << 24);
}

// One UTF-8 character of a code point below U+0800 (the markers and separators are below 0x80).
std::string Utf8(char16_t C)
{
    std::string s;
    if (C < 0x80)
        s += char(C);
    else {
        s += char(0xC0 | (C >> 6));
        s += char(0x80 | (C & 0x3F));
    }
    return s;
}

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
            if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
                bas = cp + 0x20;
            if (ASansAccents && bas >= 0xC0 && bas <= 0xFF && sansAccent[bas - 0xC0] != '*' &&
                sansAccent[bas - 0xC0] != '/') {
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
            ++i;
            continue;
        }
        r += char(c);
    }
    return r;
}

} // namespace

int TailleBloc(int ATailleClaire)
{
    return TailleEnteteBloc + int((uint32_t(ATailleClaire) | 15u) + 1u);
}

std::optional<int> TailleClaireAnnoncee(const Octets& ABloc)
{
    if (ABloc.size() < size_t(TailleEnteteBloc))
        return std::nullopt;
    const int32_t total = LireI32(ABloc.data() + 32);
    const int32_t clair = LireI32(ABloc.data() + 36);
    if (size_t(uint32_t(total)) != ABloc.size() || clair < 0 || clair > total - 41 || TailleBloc(clair) != total)
        return std::nullopt;
    return clair;
}

ChiffreBloc::ChiffreBloc(const std::string& ATexteCle)
{
    FCle = Md5(reinterpret_cast<const uint8_t*>(ATexteCle.data()), ATexteCle.size());
}

ChiffreBloc ChiffreBloc::DepuisCle(const std::array<uint8_t, 16>& ACle)
{
    ChiffreBloc c{std::string()};
    c.FCle = ACle;
    return c;
}

Octets ChiffreBloc::Chiffrer(const uint8_t* AClair, size_t ATaille) const
{
    std::array<uint8_t, 16> vecteur{};
    Aleatoire(vecteur.data(), vecteur.size());
    return ChiffrerAvecVecteur(AClair, ATaille, vecteur);
}

Octets ChiffreBloc::ChiffrerAvecVecteur(const uint8_t* AClair, size_t ATaille,
                                        const std::array<uint8_t, 16>& AVecteur) const
{
    const int total = TailleBloc(int(ATaille));
    Octets bloc(size_t(total), 0);
    std::memcpy(bloc.data(), AVecteur.data(), 16);
    const auto empreinte = Md5(AClair, ATaille);
    std::memcpy(bloc.data() + 16, empreinte.data(), 16);
    EcrireI32(bloc.data() + 32, total);
    EcrireI32(bloc.data() + 36, int32_t(ATaille));
    Contexte ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n1 = 0;
    int n2 = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), AlgorithmeAes128Cbc(), nullptr, FCle.data(), AVecteur.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bloc.data() + 40, &n1, AClair, int(ATaille)) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bloc.data() + 40 + n1, &n2) != 1 || n1 + n2 != total - 40)
        throw std::runtime_error("aes");
    return bloc;
}

std::optional<Octets> ChiffreBloc::Dechiffrer(const Octets& ABloc) const
{
    const auto clair = TailleClaireAnnoncee(ABloc);
    if (!clair)
        return std::nullopt;
    Octets sortie(ABloc.size(), 0);
    Contexte ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n1 = 0;
    int n2 = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), AlgorithmeAes128Cbc(), nullptr, FCle.data(), ABloc.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), sortie.data(), &n1, ABloc.data() + 40, int(ABloc.size() - 40)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), sortie.data() + n1, &n2) != 1)
        return std::nullopt;
    if (n1 + n2 != *clair)
        return std::nullopt;
    sortie.resize(size_t(*clair));
    const auto empreinte = Md5(sortie.data(), sortie.size());
    if (std::memcmp(empreinte.data(), ABloc.data() + 16, 16) != 0)
        return std::nullopt;
    return sortie;
}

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
    return marqueur + Replier(Rogner(ALogin) + Utf8(SeparateurLogins) + Rogner(ALoginEtendu), true) + marqueur;
}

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
        uint8_t* source = reserve.data() + (reserve.size() - restant);
        std::memcpy(A, source, n);
        std::memset(source, 0, n);
        restant -= n;
        A += n;
        ATaille -= n;
    }
}

Bloc32 Disperser(const Challenge16& ASource, const Challenge16& AMasque)
{
    Bloc32 bloc{};
    Aleatoire(bloc.data(), bloc.size());
    for (size_t i = 0; i < 16; ++i)
        bloc[AMasque[i] & 31] = ASource[i];
    return bloc;
}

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
    for (size_t i = 31; i > 0; --i)
        std::swap(positions[i], positions[hasard[i] % (i + 1)]);
    Challenge16 masque{};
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
