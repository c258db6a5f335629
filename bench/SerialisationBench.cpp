// Writing and reading one million mixed values with the binary formatter, against copying the
// same bytes.

#include "bench/support/Bancs.h"
#include "serialisation/BinaryFormatter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace orv;

namespace {

// Times a binary formatter over an in-memory stream, with a block copy of the same bytes as the
// yardstick. Ecrire and Lire walk the same cycle of eight kinds and share no other description of
// the layout, so their two switches must change together. Image runs Ecrire once and keeps the
// bytes: the read benchmark decodes them, the copy benchmark copies them, and all three take their
// byte count from them. Each benchmark resets its stream at the start of an iteration, so a pass
// handles exactly one image.
constexpr int NombreValeurs = 1000000;
constexpr TGUID GuidBanc = "{00112233-4455-6677-8899-AABBCCDDEEFF}"_guid;
const QString TexteBanc = QStringLiteral("Planning");

// One value of each kind in turn: Integer, Double, Boolean, string, Int64, Word, GUID, Byte.
void Ecrire(IFormatter* F)
{
    // A million is divisible by eight, so each kind is written exactly 125,000 times.
    for (int i = 0; i < NombreValeurs; ++i) {
        switch (i % 8) {
        case 0: F->WriteInteger(i); break;
        case 1: F->WriteDouble(i * 0.5); break;
        case 2: F->WriteBoolean((i & 1) != 0); break;
        case 3: F->WriteString(TexteBanc); break;
        // Widened before the shift: from i = 2052 on, i << 20 no longer fits in a signed 32-bit
        // integer.
        case 4: F->WriteInt64(int64_t(i) << 20); break;
        // The cast wraps once i passes 65535, so 65541 is written as 5.
        case 5: F->WriteWord(uint16_t(i)); break;
        case 6: F->WriteGUID(GuidBanc); break;
        case 7: F->WriteByte(uint8_t(i)); break;
        }
    }
}

void Lire(IFormatter* F)
{
    int32_t entier;
    double reel;
    bool booleen;
    QString texte;
    int64_t long64;
    uint16_t mot;
    TGUID guid;
    uint8_t octet;
    for (int i = 0; i < NombreValeurs; ++i) {
        switch (i % 8) {
        case 0: F->ReadInteger(entier); break;
        case 1: F->ReadDouble(reel); break;
        case 2: F->ReadBoolean(booleen); break;
        case 3: F->ReadString(texte); break;
        case 4: F->ReadInt64(long64); break;
        case 5: F->ReadWord(mot); break;
        case 6: F->ReadGUID(guid); break;
        case 7: F->ReadByte(octet); break;
        }
    }
    benchmark::DoNotOptimize(entier);
    benchmark::DoNotOptimize(texte);
}

// The bytes the formatter writes, made once.
const QByteArray& Image()
{
    static const QByteArray image = [] {
        TMemoryStream flux;
        // Declared after the stream it points to, so it is destroyed first.
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        Ecrire(f.get());
        return flux.Octets();
    }();
    return image;
}

void BM_EcritureFormateur(benchmark::State& AEtat)
{
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    for (auto _ : AEtat) {
        flux.SetSize(0);
        Ecrire(f.get());
        benchmark::ClobberMemory();
    }
    // Image() is called only after the timed loop, so building it on first use is not measured.
    AEtat.SetBytesProcessed(AEtat.iterations() * Image().size());
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreValeurs);
}
BENCHMARK(BM_EcritureFormateur)->Unit(benchmark::kMillisecond);

void BM_LectureFormateur(benchmark::State& AEtat)
{
    TMemoryStream flux(Image());
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    for (auto _ : AEtat) {
        // The previous pass left the position at the end of the image, with nothing more to read.
        flux.SetPosition(0);
        Lire(f.get());
    }
    AEtat.SetBytesProcessed(AEtat.iterations() * Image().size());
    AEtat.SetItemsProcessed(AEtat.iterations() * NombreValeurs);
}
BENCHMARK(BM_LectureFormateur)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes copied in one block into a stream that keeps its memory.
void BM_CopieOctets(benchmark::State& AEtat)
{
    const QByteArray& image = Image();
    TMemoryStream flux;
    for (auto _ : AEtat) {
        flux.SetSize(0);
        flux.WriteBuffer(image.constData(), image.size());
        benchmark::ClobberMemory();
    }
    AEtat.SetBytesProcessed(AEtat.iterations() * image.size());
}
BENCHMARK(BM_CopieOctets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The names must match the functions registered above; in each row the measured one comes
    // first and the baseline second.
    return ExecuterBancs(
        argc, argv,
        {{"binary formatter, write 1M mixed values / copy of the same bytes", "BM_EcritureFormateur", "BM_CopieOctets"},
         {"binary formatter, read 1M mixed values / copy of the same bytes", "BM_LectureFormateur", "BM_CopieOctets"}});
}
