/*
 * Turns messages into framed bytes and back for a test peer. Going out, a message is encoded
 * behind a 15-byte head, made into a zlib stream by deflate or as one stored block, and given a
 * 6-byte envelope head; with a cipher, that whole envelope is enciphered inside a second one.
 * Coming in, LecteurTrames cuts received bytes into envelopes and OuvreurTrames undoes the layers
 * in reverse. The zlib states are shared by all calls on one thread, the storing threshold by all
 * threads. Text helpers at the end convert fixed-width string fields.
 */
#include "tests/peer/TramesPair.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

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

// Lowest byte first, whatever the machine's own byte order: 0x40001 gives 01 00 04 00.
void AjouterU32(Octets& A, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        A.push_back(uint8_t(V >> (8 * i)));
}

void AjouterOctets(Octets& A, const Octets& V)
{
    A.insert(A.end(), V.begin(), V.end());
}

// Reads byte by byte, so A needs no alignment, but two bytes must be there: the caller checks the
// length first.
uint16_t LireU16(const uint8_t* A)
{
    return uint16_t(A[0] | A[1] << 8);
}

uint32_t LireU32(const uint8_t* A)
{
    // Each byte is widened before its shift: left as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(A[0]) | uint32_t(A[1]) << 8 | uint32_t(A[2]) << 16 | uint32_t(A[3]) << 24;
}

// A must be empty: TerminerMessage takes the head to start at index 0 and everything after its 15
// bytes to be data.
void CommencerMessage(Octets& A, uint32_t AOrdre, int32_t AIdentConnexion, uint8_t AGenreEchange)
{
    AjouterU8(A, 1);
    AjouterU8(A, 0);
    AjouterU32(A, AOrdre);
    AjouterU32(A, uint32_t(AIdentConnexion));
    AjouterU8(A, AGenreEchange);
    AjouterU32(A, 0);
}

void TerminerMessage(Octets& A)
{
    // The size field sits at offset 11, after version, zero byte, order, connection and kind (1 +
    // 1 + 4 + 4 + 1). A buffer of 40 bytes gets 25. Without CommencerMessage first, a buffer under
    // 15 bytes would make the subtraction wrap.
    const auto d = uint32_t(A.size() - 15);
    for (int i = 0; i < 4; ++i)
        A[11 + size_t(i)] = uint8_t(d >> (8 * i));
}

Octets EncoderMessage(const Message& AMessage)
{
    Octets m;
    m.reserve(15 + AMessage.Donnees.size());
    AjouterU8(m, AMessage.Version);
    AjouterU8(m, 0);
    AjouterU32(m, AMessage.Ordre);
    AjouterU32(m, uint32_t(AMessage.IdentConnexion));
    AjouterU8(m, AMessage.GenreEchange);
    AjouterU32(m, uint32_t(AMessage.Donnees.size()));
    AjouterOctets(m, AMessage.Donnees);
    return m;
}

// Both length checks come before the first write, so AMessage is unchanged when the answer is
// false. Bytes after the declared data are ignored.
bool DecoderMessageDans(const uint8_t* AOctets, size_t ATaille, Message& AMessage)
{
    if (ATaille < 15)
        return false;
    const uint32_t d = LireU32(AOctets + 11);
    // Compared with what remains after the head, rather than adding 15 to d: the earlier check
    // keeps the subtraction from wrapping. With 20 bytes in all, d may be at most 5.
    if (d > ATaille - 15)
        return false;
    AMessage.Version = AOctets[0];
    AMessage.Ordre = LireU32(AOctets + 2);
    AMessage.IdentConnexion = int32_t(LireU32(AOctets + 6));
    AMessage.GenreEchange = AOctets[10];
    AMessage.Donnees.assign(AOctets + 15, AOctets + 15 + d);
    return true;
}

std::optional<Message> DecoderMessage(const Octets& AOctets)
{
    Message m;
    if (!DecoderMessageDans(AOctets.data(), AOctets.size(), m))
        return std::nullopt;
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
    // Not copyable: zlib's internal state points back to its z_stream, and two copies would both
    // end the same state.
    FluxZlib(const FluxZlib&) = delete;
    FluxZlib& operator=(const FluxZlib&) = delete;
    ~FluxZlib()
    {
        if (FDeflatePret)
            deflateEnd(&FDeflate);
        if (FInflatePret)
            inflateEnd(&FInflate);
    }

    // The first call sets the state up, later ones reset it, which also drops whatever a frame
    // abandoned halfway left behind. A failed set-up leaves the flag false, so the next call tries
    // again and the destructor has nothing to end.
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
    // Zeroed members make zlib use its default allocators, and give inflateInit the null input it
    // reads at set-up.
    z_stream FDeflate{};
    z_stream FInflate{};
    bool FDeflatePret = false;
    bool FInflatePret = false;
};

FluxZlib& FluxDuFil()
{
    // Built at a thread's first use and ended with the thread. The stream pointers it hands out
    // belong to that thread and hold one frame's work until the next call for the same kind.
    thread_local FluxZlib flux;
    return flux;
}

} // namespace

namespace {

// Atomic, since one thread may set it while others are compressing.
std::atomic<size_t> GSeuilStockage{0};

// RFC 1950 around one stored block: header (32 KiB window, fastest level), the block's final
// bit and type 00, its length and the length's complement, the bytes, Adler-32 big-endian.
void Stocker(const uint8_t* A, size_t ATaille, Octets& ASortie)
{
    const size_t debut = ASortie.size();
    // 11 is the cost around the content: 2 of header, 1 for the block's bits, 2 + 2 for the
    // lengths, 4 for the check. Three bytes of content make 14, with lengths 03 00 and FC FF.
    // ATaille must fit in 16 bits, which the threshold's cap ensures.
    ASortie.resize(debut + ATaille + 11);
    uint8_t* s = ASortie.data() + debut;
    const auto n = uint16_t(ATaille);
    // Read as one big-endian number, the two header bytes must divide by 31: 0x7801 is 30721, or
    // 31 × 991.
    s[0] = 0x78;
    s[1] = 0x01;
    s[2] = 0x01;
    s[3] = uint8_t(n);
    s[4] = uint8_t(n >> 8);
    s[5] = uint8_t(~n);
    s[6] = uint8_t(~n >> 8);
    if (ATaille > 0)
        std::memcpy(s + 7, A, ATaille);
    const uLong adler = adler32(adler32(0L, Z_NULL, 0), A, uInt(ATaille));
    for (int i = 0; i < 4; ++i)
        s[7 + ATaille + size_t(i)] = uint8_t(adler >> (24 - 8 * i));
}

// The bytes of a zlib stream that is one stored block and nothing else, its header and check
// right (what inflate would give); nothing for any other stream, which inflate then reads.
const uint8_t* VueStockee(const uint8_t* A, size_t ATaille, size_t& AContenu)
{
    // The minimum of 11 comes first, so the fixed offsets read below are in range. The header must
    // then name deflate, a window of at most 32 KiB and no preset dictionary, and the first block
    // must be final and stored.
    if (ATaille < 11 || (A[0] & 0x0F) != 8 || (A[0] >> 4) > 7 || (A[1] & 0x20) != 0 ||
        (unsigned(A[0]) << 8 | A[1]) % 31 != 0 || (A[2] & 0x07) != 0x01)
        return nullptr;
    const uint16_t n = LireU16(A + 3);
    // The complement is computed as an int, so it is cut back to 16 bits before comparing. The
    // exact total size rules out bytes after the check and puts the four check bytes within the
    // input.
    if (uint16_t(~LireU16(A + 5)) != n || ATaille != size_t(n) + 11)
        return nullptr;
    const uLong adler = adler32(adler32(0L, Z_NULL, 0), A + 7, n);
    const uint8_t* fin = A + 7 + n;
    if ((uLong(fin[0]) << 24 | uLong(fin[1]) << 16 | uLong(fin[2]) << 8 | uLong(fin[3])) != adler)
        return nullptr;
    // AContenu is set only on success. The pointer returned lies inside A, so it lasts no longer
    // than A's bytes.
    AContenu = n;
    return A + 7;
}

} // namespace

// The cap is 65,536 and not 65,535 because CompresserDans stores sizes strictly below the
// threshold: at the cap, 65,535 bytes are still stored and 65,536 are deflated.
void DefinirSeuilStockage(size_t ATaille)
{
    // One stored block holds at most 65,535 bytes.
    GSeuilStockage = std::min<size_t>(ATaille, 65536);
}

size_t SeuilStockage()
{
    return GSeuilStockage;
}

// Appends after what ASortie already holds, which lets EnvelopperDans leave room for a head in
// front. With a threshold of 0 no size is below it, so even an empty message is deflated.
void CompresserDans(const uint8_t* A, size_t ATaille, Octets& ASortie)
{
    if (ATaille < GSeuilStockage) {
        Stocker(A, ATaille, ASortie);
        return;
    }
    z_stream* z = FluxDuFil().Deflate();
    if (z == nullptr)
        throw std::runtime_error("deflate");
    const size_t debut = ASortie.size();
    // deflateBound gives the worst-case size for this state, so a single deflate call with
    // Z_FINISH can complete the stream. The final resize then trims to total_out, which the reset
    // had put back to zero.
    ASortie.resize(debut + deflateBound(z, uLong(ATaille)));
    z->next_in = const_cast<Bytef*>(A);
    z->avail_in = uInt(ATaille);
    z->next_out = ASortie.data() + debut;
    z->avail_out = uInt(ASortie.size() - debut);
    if (deflate(z, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    ASortie.resize(debut + z->total_out);
}

Octets Compresser(const Octets& A)
{
    Octets sortie;
    try {
        CompresserDans(A.data(), A.size(), sortie);
    } catch (const std::runtime_error&) {
        // A stream that could not be made is no stream.
        return {};
    }
    return sortie;
}

bool DecompresserDans(const uint8_t* A, size_t ATaille, Octets& ASortie, size_t ALimite)
{
    ASortie.clear();
    size_t contenu = 0;
    // A stored block is copied out directly, without touching the thread's inflate state.
    if (const uint8_t* stocke = VueStockee(A, ATaille, contenu)) {
        if (contenu > ALimite)
            return false;
        ASortie.assign(stocke, stocke + contenu);
        return true;
    }
    z_stream* z = FluxDuFil().Inflate();
    if (z == nullptr)
        return false;
    z->next_in = const_cast<Bytef*>(A);
    z->avail_in = uInt(ATaille);
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        // Inflated straight into the output, 16 KiB of room at a time (its storage grows by
        // doubling, so a frame larger than the last costs a few moves, not one per chunk).
        const size_t plein = ASortie.size();
        ASortie.resize(plein + 16384);
        z->next_out = ASortie.data() + plein;
        z->avail_out = uInt(ASortie.size() - plein);
        const uInt libre = z->avail_out;
        r = inflate(z, Z_NO_FLUSH);
        // Trims to the bytes inflate really wrote, so the next turn continues right after them. If
        // 5,000 of the 16,384 were used, 11,384 are cut off again.
        ASortie.resize(plein + (libre - z->avail_out));
        if (r != Z_OK && r != Z_STREAM_END)
            break;
        // Input used up with room still left means the stream is cut short. When the room is full
        // instead, zlib may still hold output, so the loop goes on.
        if (ASortie.size() > ALimite || (r == Z_OK && z->avail_in == 0 && z->avail_out != 0))
            break;
    }
    return r == Z_STREAM_END;
}

std::optional<Octets> Decompresser(const Octets& A, size_t ALimite)
{
    Octets sortie;
    if (!DecompresserDans(A.data(), A.size(), sortie, ALimite))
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
    // The clear data of the cipher is the complete zipped envelope, its 6-byte head included,
    // which is why Ouvrir reads a second head after deciphering.
    return Enveloppe(FormatChiffre, ChiffreBloc(ACleSession).Chiffrer(EnvelopperZippe(AMessage)));
}

namespace {

void EcrireTeteEnveloppe(uint8_t* A, uint8_t AFormat, size_t ATaille)
{
    A[0] = 1;
    A[1] = AFormat;
    for (int i = 0; i < 4; ++i)
        A[2 + i] = uint8_t(uint32_t(ATaille) >> (8 * i));
}

// AZippe: 6 bytes of room, then the zlib stream. Its zipped envelope's head written, then, with
// AChiffre, the ciphered envelope around it into ATrame.
void ChiffrerEnveloppe(const ChiffreBloc* AChiffre, Octets& AZippe, Octets& ATrame)
{
    EcrireTeteEnveloppe(AZippe.data(), FormatZippe, AZippe.size() - 6);
    if (AChiffre == nullptr)
        return;
    // Sized from the whole inner envelope: a 20-byte stream makes 26 bytes to encipher. The outer
    // head carries the ciphered block's size.
    const auto bloc = size_t(TailleBloc(int(AZippe.size())));
    ATrame.resize(6 + bloc);
    EcrireTeteEnveloppe(ATrame.data(), FormatChiffre, bloc);
    AChiffre->ChiffrerDans(AZippe.data(), AZippe.size(), ATrame.data() + 6);
}

} // namespace

void EnvelopperDans(const uint8_t* AMessage, size_t ATaille, const ChiffreBloc* AChiffre, Octets& AZippe,
                    Octets& ATrame)
{
    // Without a cipher the stream is built straight in ATrame, which saves a copy, and AZippe is
    // unused.
    Octets& zippe = AChiffre != nullptr ? AZippe : ATrame;
    // Drops the last frame's bytes but keeps the storage, leaving 6 bytes for the head, written
    // once the stream's size is known. AMessage must therefore not lie inside this buffer.
    zippe.resize(6);
    CompresserDans(AMessage, ATaille, zippe);
    ChiffrerEnveloppe(AChiffre, zippe, ATrame);
}

void EnvelopperFluxDans(const Octets& AFlux, const ChiffreBloc* AChiffre, Octets& AZippe, Octets& ATrame)
{
    Octets& zippe = AChiffre != nullptr ? AZippe : ATrame;
    zippe.resize(6);
    // The stream is copied as it stands; the threshold and the thread's zlib state play no part.
    zippe.insert(zippe.end(), AFlux.begin(), AFlux.end());
    ChiffrerEnveloppe(AChiffre, zippe, ATrame);
}

void LecteurTrames::Ajouter(const uint8_t* A, size_t ATaille)
{
    // Nothing to add, and memcpy must not be given a null pointer, even for zero bytes.
    if (ATaille == 0)
        return;
    std::memcpy(Reserver(ATaille), A, ATaille);
    Valider(ATaille);
}

// Held bytes lie from FDebut to FFin; FTampon's size is the storage, not the content. Writing into
// the room changes nothing until Valider moves FFin, by no more than was reserved.
uint8_t* LecteurTrames::Reserver(size_t ATaille)
{
    // Once all is consumed, going back to the start costs no move.
    if (FDebut == FFin)
        FDebut = FFin = 0;
    if (FTampon.size() - FFin < ATaille) {
        // Moving comes before growing. With 100 bytes of storage, 60 to 90 held and 20 asked for,
        // the 30 held bytes go to the front and leave room for 70, so no resize is needed. The
        // ranges may overlap, hence memmove.
        if (FDebut > 0) {
            std::memmove(FTampon.data(), FTampon.data() + FDebut, FFin - FDebut);
            FFin -= FDebut;
            FDebut = 0;
        }
        if (FTampon.size() - FFin < ATaille)
            FTampon.resize(FFin + ATaille);
    }
    return FTampon.data() + FFin;
}

std::optional<LecteurTrames::VueTrame> LecteurTrames::SuivanteVue()
{
    if (FFin - FDebut < 6)
        return std::nullopt;
    const uint8_t* tete = FTampon.data() + FDebut;
    const uint32_t n = LireU32(tete + 2);
    // The head stays unconsumed while the payload is incomplete, so the next call reads it again.
    // The check for 6 bytes above keeps this subtraction from wrapping.
    if (FFin - FDebut - 6 < n)
        return std::nullopt;
    // Consuming only moves the index; the bytes stay in place, which keeps the returned view
    // readable until the buffer is next written or moved.
    FDebut += 6 + size_t(n);
    return VueTrame{tete[1], tete + 6, n};
}

std::optional<std::pair<uint8_t, Octets>> LecteurTrames::Suivante()
{
    const auto vue = SuivanteVue();
    if (!vue)
        return std::nullopt;
    // Copies the payload, so this result outlives later calls to Ajouter or Reserver.
    return std::pair<uint8_t, Octets>{vue->Format, Octets(vue->Donnees, vue->Donnees + vue->Taille)};
}

const Message* OuvreurTrames::Inflater(const uint8_t* A, size_t ATaille)
{
    // A stored stream is read where it lies; any other is inflated into the scratch.
    size_t contenu = 0;
    const uint8_t* message = VueStockee(A, ATaille, contenu);
    if (message == nullptr) {
        if (!DecompresserDans(A, ATaille, FInflate))
            return nullptr;
        message = FInflate.data();
        contenu = FInflate.size();
    }
    // Decoding copies the data into FMessage, so the answer no longer depends on A or FInflate.
    return DecoderMessageDans(message, contenu, FMessage) ? &FMessage : nullptr;
}

const Message* OuvreurTrames::Ouvrir(uint8_t AFormat, const uint8_t* APayload, size_t ATaille,
                                     const ChiffreBloc* AChiffre)
{
    if (AFormat != FormatChiffre)
        return Inflater(APayload, ATaille);
    // The order matters: the cipher is tested before use, and FClair's size is read only after
    // deciphering has filled it. Six bytes are needed for the inner head.
    if (AChiffre == nullptr || !AChiffre->DechiffrerDans(APayload, ATaille, FClair) || FClair.size() < 6)
        return nullptr;
    const uint32_t n = LireU32(FClair.data() + 2);
    // The inner size must match exactly, neither short nor with bytes left over.
    if (n != FClair.size() - 6)
        return nullptr;
    // Reads from FClair while inflating into FInflate, so the two scratch buffers cannot be
    // merged.
    return Inflater(FClair.data() + 6, n);
}

std::optional<Message> OuvrirTrame(uint8_t AFormat, const Octets& APayload, const std::string& ACleSession)
{
    std::optional<ChiffreBloc> chiffre;
    if (AFormat == FormatChiffre) {
        if (ACleSession.empty())
            return std::nullopt;
        chiffre.emplace(ACleSession);
    }
    OuvreurTrames ouvreur;
    const Message* m = ouvreur.Ouvrir(AFormat, APayload.data(), APayload.size(), chiffre ? &*chiffre : nullptr);
    if (m == nullptr)
        return std::nullopt;
    // Returned as a copy, since the message pointed to belongs to the local ouvreur.
    return *m;
}

// Adds exactly 2 + 2 × ACapacite bytes whatever the text: 258 for a capacity of 128. Units past
// the capacity are dropped. The capacity must fit the 16-bit count.
void AjouterChaineCourteUtf16(Octets& A, const std::string& AUtf8, size_t ACapacite)
{
    const size_t debut = A.size();
    // Holds the count's place until the units are known; the position is kept as an index because
    // appending may move the storage.
    AjouterU16(A, 0);
    size_t unites = 0;
    const auto ajouter = [&](char16_t C) {
        if (unites < ACapacite) {
            AjouterU16(A, uint16_t(C));
            ++unites;
        }
    };
    for (size_t i = 0; i < AUtf8.size(); ++i) {
        const auto c = uint8_t(AUtf8[i]);
        // A last byte has no follower to combine with, so it becomes a unit by itself and the
        // reads of i + 1 below stay inside the text.
        if (c < 0x80 || i + 1 >= AUtf8.size())
            ajouter(char16_t(c));
        else if ((c & 0xE0) == 0xC0) {
            // For é, C3 A9, this gives 3 << 6 | 0x29, which is 0xE9: two bytes in, one unit out.
            ajouter(char16_t(((c & 0x1F) << 6) | (uint8_t(AUtf8[i + 1]) & 0x3F)));
            ++i;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < AUtf8.size()) {
            ajouter(
                char16_t(((c & 0x0F) << 12) | ((uint8_t(AUtf8[i + 1]) & 0x3F) << 6) | (uint8_t(AUtf8[i + 2]) & 0x3F)));
            i += 2;
        }
    }
    A[debut] = uint8_t(unites);
    A[debut + 1] = uint8_t(unites >> 8);
    A.resize(A.size() + 2 * (ACapacite - unites), 0);
}

Octets ChaineCourteUtf16(const std::string& AUtf8, size_t ACapacite)
{
    Octets o;
    o.reserve(2 + 2 * ACapacite);
    AjouterChaineCourteUtf16(o, AUtf8, ACapacite);
    return o;
}

std::string LireChaineCourteUtf16(const uint8_t* A, size_t ACapacite)
{
    // The stored count is held to the capacity, so a larger one does not read past the field. A
    // must have the whole field, or at least its count and the units it announces.
    const size_t n = std::min<size_t>(LireU16(A), ACapacite);
    std::string r;
    for (size_t i = 0; i < n; ++i) {
        const uint16_t c = LireU16(A + 2 + 2 * i);
        if (c < 0x80)
            r += char(c);
        else if (c < 0x800) {
            // The reverse of the writer: 0xE9 gives C3 A9. Units from 0x800 up take three bytes.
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

// The field is ACapacite + 1 bytes, zero-filled after the text; longer text is cut. With capacity
// 4, "abcdef" gives 04 61 62 63 64. The capacity must not exceed 255, the most the length byte can
// hold.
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
    // Held to the capacity, as in the UTF-16 reader; the zero padding is left out of the result.
    const size_t n = std::min<size_t>(A[0], ACapacite);
    return std::string(reinterpret_cast<const char*>(A + 1), n);
}

} // namespace orv::pair
