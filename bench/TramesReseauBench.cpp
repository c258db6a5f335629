// One frame encoded (header, deflate, envelope, and for ciphered receivers the block) and
// decoded (read loop, deciphering, bounded inflation, dispatch), against zlib alone
// compressing or inflating the same message bytes at the same level with a reused stream.
// The ratios printed are zlib's time over the codec's: 1 means the frame layers cost
// nothing beyond zlib.

#include "bench/support/Bancs.h"
#include "network/BufferDynamique.h"
#include "network/ConstantesProtocole.h"
#include "network/TramesReseau.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

using namespace orv;

namespace {

// Each measurement exists twice, once with bare zlib calls and once through the frame codec, and
// the ratios set one against the other. Donnees yields the payload; MessageDe puts the header
// before it for the zlib side, while the codec side hands the bare payload to EnvoyerOrdreRecord
// and gets the result back through the EnvoyerTrame override. For decoding, one frame is captured
// before the timing starts and fed in again at each iteration. Sizes and levels in Arguments must
// agree with those in Ratios, which refers to benchmarks only by name.
constexpr uint32_t OrdreBanc = 0x70003;

// Text-like data that compresses about as order frames do.
QByteArray Donnees(int ATaille)
{
    static const char* const mots[] = {"TOrdreInvocationService ",
                                       "Utilisateur ",
                                       "{962FC43B-DBEB-4C81} ",
                                       "ModifierNom ",
                                       "SIMULATION ",
                                       "12345 ",
                                       "Groupe ",
                                       "NIL "};
    QByteArray octets;
    // The fixed seed makes the bytes depend on ATaille alone, so both sides of a ratio compress
    // identical data.
    uint32_t graine = 12345;
    while (octets.size() < ATaille) {
        // Unsigned arithmetic wraps modulo 2^32. The first step gives 3554416254: its bits from 16
        // up, modulo 8, choose word 4, "SIMULATION ", and its top byte, 211, follows the word.
        graine = graine * 1103515245u + 12345u;
        octets.append(mots[(graine >> 16) % 8]);
        octets.append(char(graine >> 24));
    }
    // The last word usually overshoots, so the excess is cut to give exactly ATaille bytes.
    octets.resize(ATaille);
    return octets;
}

// The message as the frame layer deflates it: 15-byte header, then the data.
QByteArray MessageDe(const QByteArray& ADonnees)
{
    QByteArray message(15, '\0');
    message[0] = 1;
    // The order number goes in low byte first: 0x70003 becomes 03 00 07 in bytes 2 to 4.
    message[2] = char(OrdreBanc & 0xFF);
    message[3] = char((OrdreBanc >> 8) & 0xFF);
    message[4] = char((OrdreBanc >> 16) & 0xFF);
    const auto d = uint32_t(ADonnees.size());
    // The payload length fills bytes 11 to 14, low byte first: 1024 is stored as 00 04 00 00.
    for (int i = 0; i < 4; ++i)
        message[11 + i] = char(d >> (8 * i));
    return message + ADonnees;
}

// Stands in for a transport at both ends: EnvoyerTrame receives what the codec encodes, and the
// handler registered in the constructor receives what it decodes.
class TCommunicationBanc : public TCommunicationTrames
{
public:
    TypeFormatFluxDonnees Emission;
    QByteArray Trame;
    // Set only by the decoding benchmark, which needs the compressed envelope afterwards; encoding
    // runs leave it false and retain no envelope.
    bool Garder = false;
    uint64_t Envoyes = 0;
    uint64_t Recus = 0;

    TCommunicationBanc()
    {
        DefinirOrdreReseau(
            OrdreBanc, "CM_ENVOYER_OrdreReseau", 0, 0xFFFFFFFF,
            [this](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t ATaille) {
                // Counts payload bytes without reading them; Codec_Decoder compares this total
                // with what it fed in.
                Recus += ATaille;
                return true;
            });
    }

protected:
    // As a transport does: the bytes go to the socket (here they are only touched), and only
    // a ciphered receiver gets a frame of its own.
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& AEnveloppe) override
    {
        if (Emission.Genre == TypeGenreFormatDonnees::GFD_Zippees) {
            // Adding the last byte's value makes the run read the envelope, so Envoyes is a value
            // to keep the work observable, not an exact byte count. The envelope must not be empty
            // here.
            Envoyes += uint64_t(AEnveloppe.size()) + uint8_t(AEnveloppe.back());
            if (Garder)
                Trame = AEnveloppe;
            return;
        }
        // Trame is overwritten at each send, so after a ciphered send it holds the latest frame
        // whatever Garder says.
        PreparerTrameDestinataire(AEnveloppe, Emission, Trame);
        Envoyes += uint64_t(Trame.size());
    }
    // Bad frames are dropped silently here; they show only as a shortfall in Recus.
    void SignalerMauvaisFormat(const sockaddr_in&, const QString&, const QString&) override {}
};

int NiveauDe(const benchmark::State& AEtat)
{
    return int(AEtat.range(1));
}

void Zlib_Encoder(benchmark::State& AEtat)
{
    const QByteArray message = MessageDe(Donnees(int(AEtat.range(0))));
    z_stream flux{};
    deflateInit(&flux, NiveauDe(AEtat));
    // Sized by deflateBound after deflateInit, for this stream's settings, so that a single
    // deflate call with Z_FINISH can complete.
    std::vector<uint8_t> sortie(deflateBound(&flux, uLong(message.size())));
    for (auto _ : AEtat) {
        // Resetting keeps the stream's allocations and level, so set-up stays out of the timing;
        // it also returns total_out to zero.
        deflateReset(&flux);
        flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(message.constData()));
        flux.avail_in = uInt(message.size());
        flux.next_out = sortie.data();
        flux.avail_out = uInt(sortie.size());
        deflate(&flux, Z_FINISH);
        benchmark::DoNotOptimize(flux.total_out);
    }
    deflateEnd(&flux);
}

void Zlib_Decoder(benchmark::State& AEtat)
{
    const QByteArray message = MessageDe(Donnees(int(AEtat.range(0))));
    std::vector<uint8_t> zip(compressBound(uLong(message.size())));
    // Holds the buffer's capacity going into compress2 and the compressed size coming out; only
    // that many bytes are given to inflate.
    uLongf tailleZip = uLongf(zip.size());
    compress2(zip.data(), &tailleZip, reinterpret_cast<const Bytef*>(message.constData()), uLong(message.size()),
              NiveauDe(AEtat));
    z_stream flux{};
    inflateInit(&flux);
    // Exactly the message size, header included: 79 bytes for a 64-byte payload.
    std::vector<uint8_t> sortie(size_t(message.size()));
    for (auto _ : AEtat) {
        inflateReset(&flux);
        flux.next_in = zip.data();
        flux.avail_in = uInt(tailleZip);
        flux.next_out = sortie.data();
        flux.avail_out = uInt(sortie.size());
        inflate(&flux, Z_FINISH);
        benchmark::DoNotOptimize(flux.total_out);
    }
    inflateEnd(&flux);
}

void Codec_Encoder(benchmark::State& AEtat, TypeGenreFormatDonnees AFormat)
{
    const QByteArray donnees = Donnees(int(AEtat.range(0)));
    TObjetPossede<TCommunicationBanc> communication(Creer<TCommunicationBanc>());
    communication->SetNiveauCompression(NiveauDe(AEtat));
    communication->Emission.Genre = AFormat;
    // Set for both formats, but EnvoyerTrame passes Emission on only when the format is not
    // GFD_Zippees.
    communication->Emission.Cle = QStringLiteral("cle de session du banc");
    const TypeInfosEchange infos{1, TypeGenreEchange::GE_Unique};
    for (auto _ : AEtat) {
        communication->EnvoyerOrdreRecord(infos, OrdreBanc, donnees.constData(), int(donnees.size()));
        benchmark::DoNotOptimize(communication->Envoyes);
    }
}

void Codec_Decoder(benchmark::State& AEtat, TypeGenreFormatDonnees AFormat)
{
    const QByteArray donnees = Donnees(int(AEtat.range(0)));
    TObjetPossede<TCommunicationBanc> communication(Creer<TCommunicationBanc>());
    communication->SetNiveauCompression(NiveauDe(AEtat));
    communication->Emission.Genre = AFormat;
    communication->Emission.Cle = QStringLiteral("cle de session du banc");
    communication->Garder = true;
    // Encodes the single frame outside the timed loop; Garder must already be set, or Trame would
    // stay empty in the compressed format.
    communication->EnvoyerOrdreRecord({1, TypeGenreEchange::GE_Unique}, OrdreBanc, donnees.constData(),
                                      int(donnees.size()));
    const QByteArray trame = communication->Trame;
    // Copied from the sending side so that format and key match the captured frame.
    TypeFormatFluxDonnees reception = communication->Emission;
    const Ref<TBufferDynamique> buffer = NouveauBuffer();
    const sockaddr_in adresse{};
    const QString machine = QStringLiteral("banc");
    for (auto _ : AEtat) {
        buffer->Put(trame.constData(), uint32_t(trame.size()));
        communication->TraiterDonneesRecues(*buffer, adresse, reception, machine);
    }
    benchmark::DoNotOptimize(communication->Recus);
    // The object is new for each run, so Recus starts at zero: 1000 iterations of 1024 bytes must
    // give 1,024,000. Any lost frame turns the run into an error instead of a flattering time.
    if (communication->Recus != uint64_t(AEtat.iterations()) * uint64_t(donnees.size()))
        AEtat.SkipWithError("frames were not all decoded");
}

// These four wrappers fix the format and give each case a function name of its own, which
// BENCHMARK registers and Ratios rebuilds as format, underscore and direction.
void Zip_Encoder(benchmark::State& AEtat)
{
    Codec_Encoder(AEtat, TypeGenreFormatDonnees::GFD_Zippees);
}
void ZipAes_Encoder(benchmark::State& AEtat)
{
    Codec_Encoder(AEtat, TypeGenreFormatDonnees::GFD_Cryptees);
}
void Zip_Decoder(benchmark::State& AEtat)
{
    Codec_Decoder(AEtat, TypeGenreFormatDonnees::GFD_Zippees);
}
void ZipAes_Decoder(benchmark::State& AEtat)
{
    Codec_Decoder(AEtat, TypeGenreFormatDonnees::GFD_Cryptees);
}

// Size comes first and level second, the order that range(0), range(1) and the benchmark name's
// suffix rely on.
void Arguments(benchmark::internal::Benchmark* ABanc)
{
    for (int niveau : {NiveauCompressionDefaut, NiveauCompressionRapide})
        for (int taille : {64, 1024, 16384})
            ABanc->Args({taille, niveau});
}

BENCHMARK(Zlib_Encoder)->Apply(Arguments);
BENCHMARK(Zip_Encoder)->Apply(Arguments);
BENCHMARK(ZipAes_Encoder)->Apply(Arguments);
BENCHMARK(Zlib_Decoder)->Apply(Arguments);
BENCHMARK(Zip_Decoder)->Apply(Arguments);
BENCHMARK(ZipAes_Decoder)->Apply(Arguments);

// Builds 24 ratios, from two levels, three sizes, two directions and two formats. Both formats are
// compared with the same zlib run: for 1024 bytes decoded, Zip_Decoder and ZipAes_Decoder each
// pair with Zlib_Decoder at that size and level.
std::vector<TRatioBanc> Ratios()
{
    std::vector<TRatioBanc> ratios;
    for (int niveau : {NiveauCompressionDefaut, NiveauCompressionRapide})
        for (const char* taille : {"64", "1024", "16384"})
            for (const char* sens : {"Encoder", "Decoder"})
                for (const char* format : {"Zip", "ZipAes"}) {
                    const std::string suffixe = std::string("/") + taille + "/" + std::to_string(niveau);
                    ratios.push_back({std::string("zlib alone / ") + format + " " + sens + " " + taille + " B, level " +
                                          std::to_string(niveau),
                                      std::string("Zlib_") + sens + suffixe,
                                      std::string(format) + "_" + sens + suffixe});
                }
    return ratios;
}

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(argc, argv, Ratios());
}
