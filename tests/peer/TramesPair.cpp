#include "tests/peer/TramesPair.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace orv::pair {

void AjouterU8(Octets& A, uint8_t V)
{
    A.push_back(V);
}

void AjouterU16(Octets& A, uint16_t V)
{
    A.push_back(uint8_t(V));
    A.push_back(uint8_t(V >> 8));
}

void AjouterU32(Octets& A, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        A.push_back(uint8_t(V >> (8 * i)));
}

void AjouterOctets(Octets& A, const Octets& V)
{
    A.insert(A.end(), V.begin(), V.end());
}

uint16_t LireU16(const uint8_t* A)
{
    return uint16_t(A[0] | A[1] << 8);
}

uint32_t LireU32(const uint8_t* A)
{
    return uint32_t(A[0]) | uint32_t(A[1]) << 8 | uint32_t(A[2]) << 16 | uint32_t(A[3]) << 24;
}

Octets EncoderMessage(const Message& AMessage)
{
    Octets m;
    AjouterU8(m, AMessage.Version);
    AjouterU8(m, 0);
    AjouterU32(m, AMessage.Ordre);
    AjouterU32(m, uint32_t(AMessage.IdentConnexion));
    AjouterU8(m, AMessage.GenreEchange);
    AjouterU32(m, uint32_t(AMessage.Donnees.size()));
    AjouterOctets(m, AMessage.Donnees);
    return m;
}

std::optional<Message> DecoderMessage(const Octets& AOctets)
{
    if (AOctets.size() < 15)
        return std::nullopt;
    Message m;
    m.Version = AOctets[0];
    m.Ordre = LireU32(&AOctets[2]);
    m.IdentConnexion = int32_t(LireU32(&AOctets[6]));
    m.GenreEchange = AOctets[10];
    const uint32_t d = LireU32(&AOctets[11]);
    if (d > AOctets.size() - 15)
        return std::nullopt;
    m.Donnees.assign(AOctets.begin() + 15, AOctets.begin() + 15 + d);
    return m;
}

namespace {

// A deflate state is about 256 KiB to set up, far more than a frame costs to compress: each
// thread (a peer runs on one at a time) keeps one state of each kind and resets it per frame.
// A reset state makes the same bytes as a new one.
class FluxZlib
{
public:
    FluxZlib() = default;
    FluxZlib(const FluxZlib&) = delete;
    FluxZlib& operator=(const FluxZlib&) = delete;
    ~FluxZlib()
    {
        if (FDeflatePret)
            deflateEnd(&FDeflate);
        if (FInflatePret)
            inflateEnd(&FInflate);
    }

    z_stream* Deflate()
    {
        if (!FDeflatePret)
            FDeflatePret = deflateInit(&FDeflate, Z_DEFAULT_COMPRESSION) == Z_OK;
        else if (deflateReset(&FDeflate) != Z_OK)
            return nullptr;
        return FDeflatePret ? &FDeflate : nullptr;
    }
    z_stream* Inflate()
    {
        if (!FInflatePret)
            FInflatePret = inflateInit(&FInflate) == Z_OK;
        else if (inflateReset(&FInflate) != Z_OK)
            return nullptr;
        return FInflatePret ? &FInflate : nullptr;
    }

private:
    z_stream FDeflate{};
    z_stream FInflate{};
    bool FDeflatePret = false;
    bool FInflatePret = false;
};

FluxZlib& FluxDuFil()
{
    thread_local FluxZlib flux;
    return flux;
}

} // namespace

namespace {

std::atomic<size_t> GSeuilStockage{0};

// RFC 1950 around one stored block: header (32 KiB window, fastest level), the block's final
// bit and type 00, its length and the length's complement, the bytes, Adler-32 big-endian.
Octets Stocker(const Octets& A)
{
    Octets sortie;
    sortie.reserve(A.size() + 11);
    sortie.push_back(0x78);
    sortie.push_back(0x01);
    sortie.push_back(0x01);
    const auto n = uint16_t(A.size());
    sortie.push_back(uint8_t(n));
    sortie.push_back(uint8_t(n >> 8));
    sortie.push_back(uint8_t(~n));
    sortie.push_back(uint8_t(~n >> 8));
    sortie.insert(sortie.end(), A.begin(), A.end());
    const uLong adler = adler32(adler32(0L, Z_NULL, 0), A.data(), uInt(A.size()));
    for (int decalage = 24; decalage >= 0; decalage -= 8)
        sortie.push_back(uint8_t(adler >> decalage));
    return sortie;
}

} // namespace

void DefinirSeuilStockage(size_t ATaille)
{
    // One stored block holds at most 65,535 bytes.
    GSeuilStockage = std::min<size_t>(ATaille, 65536);
}

size_t SeuilStockage()
{
    return GSeuilStockage;
}

Octets Compresser(const Octets& A)
{
    if (A.size() < GSeuilStockage)
        return Stocker(A);
    z_stream* z = FluxDuFil().Deflate();
    if (z == nullptr)
        return {};
    Octets sortie(deflateBound(z, uLong(A.size())));
    z->next_in = const_cast<Bytef*>(A.data());
    z->avail_in = uInt(A.size());
    z->next_out = sortie.data();
    z->avail_out = uInt(sortie.size());
    if (deflate(z, Z_FINISH) != Z_STREAM_END)
        return {};
    sortie.resize(z->total_out);
    return sortie;
}

std::optional<Octets> Decompresser(const Octets& A, size_t ALimite)
{
    z_stream* z = FluxDuFil().Inflate();
    if (z == nullptr)
        return std::nullopt;
    Octets sortie;
    uint8_t morceau[16384];
    z->next_in = const_cast<Bytef*>(A.data());
    z->avail_in = uInt(A.size());
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        z->next_out = morceau;
        z->avail_out = sizeof(morceau);
        r = inflate(z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END)
            break;
        sortie.insert(sortie.end(), morceau, morceau + (sizeof(morceau) - z->avail_out));
        if (sortie.size() > ALimite || (r == Z_OK && z->avail_in == 0 && z->avail_out != 0))
            break;
    }
    if (r != Z_STREAM_END)
        return std::nullopt;
    return sortie;
}

namespace {

Octets Enveloppe(uint8_t AFormat, const Octets& APayload)
{
    Octets e;
    AjouterU8(e, 1);
    AjouterU8(e, AFormat);
    AjouterU32(e, uint32_t(APayload.size()));
    AjouterOctets(e, APayload);
    return e;
}

} // namespace

Octets EnvelopperZippe(const Octets& AMessage)
{
    return Enveloppe(FormatZippe, Compresser(AMessage));
}

Octets EnvelopperChiffre(const Octets& AMessage, const std::string& ACleSession)
{
    return Enveloppe(FormatChiffre, ChiffreBloc(ACleSession).Chiffrer(EnvelopperZippe(AMessage)));
}

std::optional<std::pair<uint8_t, Octets>> LecteurTrames::Suivante()
{
    if (FTampon.size() < 6)
        return std::nullopt;
    const uint32_t n = LireU32(&FTampon[2]);
    if (FTampon.size() - 6 < n)
        return std::nullopt;
    std::pair<uint8_t, Octets> r{FTampon[1], Octets(FTampon.begin() + 6, FTampon.begin() + 6 + n)};
    FTampon.erase(FTampon.begin(), FTampon.begin() + 6 + n);
    return r;
}

std::optional<Message> OuvrirTrame(uint8_t AFormat, const Octets& APayload, const std::string& ACleSession)
{
    if (AFormat == FormatChiffre) {
        if (ACleSession.empty())
            return std::nullopt;
        const auto clair = ChiffreBloc(ACleSession).Dechiffrer(APayload);
        if (!clair || clair->size() < 6)
            return std::nullopt;
        const uint32_t n = LireU32(clair->data() + 2);
        if (n != clair->size() - 6)
            return std::nullopt;
        return OuvrirTrame(FormatZippe, Octets(clair->begin() + 6, clair->end()), std::string());
    }
    const auto message = Decompresser(APayload);
    if (!message)
        return std::nullopt;
    return DecoderMessage(*message);
}

Octets ChaineCourteUtf16(const std::string& AUtf8, size_t ACapacite)
{
    std::u16string texte;
    for (size_t i = 0; i < AUtf8.size(); ++i) {
        const auto c = uint8_t(AUtf8[i]);
        if (c < 0x80 || i + 1 >= AUtf8.size())
            texte += char16_t(c);
        else if ((c & 0xE0) == 0xC0) {
            texte += char16_t(((c & 0x1F) << 6) | (uint8_t(AUtf8[i + 1]) & 0x3F));
            ++i;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < AUtf8.size()) {
            texte +=
                char16_t(((c & 0x0F) << 12) | ((uint8_t(AUtf8[i + 1]) & 0x3F) << 6) | (uint8_t(AUtf8[i + 2]) & 0x3F));
            i += 2;
        }
    }
    if (texte.size() > ACapacite)
        texte.resize(ACapacite);
    Octets o;
    AjouterU16(o, uint16_t(texte.size()));
    for (size_t i = 0; i < ACapacite; ++i)
        AjouterU16(o, i < texte.size() ? uint16_t(texte[i]) : 0);
    return o;
}

std::string LireChaineCourteUtf16(const uint8_t* A, size_t ACapacite)
{
    const size_t n = std::min<size_t>(LireU16(A), ACapacite);
    std::string r;
    for (size_t i = 0; i < n; ++i) {
        const uint16_t c = LireU16(A + 2 + 2 * i);
        if (c < 0x80)
            r += char(c);
        else if (c < 0x800) {
            r += char(0xC0 | (c >> 6));
            r += char(0x80 | (c & 0x3F));
        } else {
            r += char(0xE0 | (c >> 12));
            r += char(0x80 | ((c >> 6) & 0x3F));
            r += char(0x80 | (c & 0x3F));
        }
    }
    return r;
}

Octets ChaineCourteAnsi(const std::string& ATexte, size_t ACapacite)
{
    Octets o(ACapacite + 1, 0);
    const size_t n = std::min(ATexte.size(), ACapacite);
    o[0] = uint8_t(n);
    std::memcpy(o.data() + 1, ATexte.data(), n);
    return o;
}

std::string LireChaineCourteAnsi(const uint8_t* A, size_t ACapacite)
{
    const size_t n = std::min<size_t>(A[0], ACapacite);
    return std::string(reinterpret_cast<const char*>(A + 1), n);
}

} // namespace orv::pair
