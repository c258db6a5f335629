// Chooses the reader the fuzz program runs, for libFuzzer's entry points and the corpus replay.

#include "tests/fuzz/CiblesFuzz.h"

#include "platform/Unites.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orv {
namespace {

const TypeCibleFuzz* GCibleChoisie = nullptr;

// The reader named by ORV_FUZZ_CIBLE; without one that names a reader, the program says which
// names it knows and ends with status 2, before libFuzzer starts anything.
const TypeCibleFuzz& ChoisirCibleFuzz()
{
    static const std::vector<TypeCibleFuzz> cibles = ListerCiblesFuzz();
    const char* nom = std::getenv("ORV_FUZZ_CIBLE");
    for (const TypeCibleFuzz& cible : cibles)
        if (nom != nullptr && std::strcmp(nom, cible.Nom) == 0)
            return cible;
    std::fprintf(stderr, "ORV_FUZZ_CIBLE=%s names no fuzz target; known targets:\n", nom ? nom : "");
    for (const TypeCibleFuzz& cible : cibles)
        std::fprintf(stderr, "  %s\n", cible.Nom);
    std::exit(2);
}

} // namespace
} // namespace orv

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    orv::GCibleChoisie = &orv::ChoisirCibleFuzz();
    orv::InitialiserUnites();
    return orv::GCibleChoisie->Initialiser();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATaille)
{
    return orv::GCibleChoisie->Essayer(AData, ATaille);
}
