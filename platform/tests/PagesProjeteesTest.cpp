#include "platform/rtl/PagesProjetees.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace orv {

namespace {

constexpr size_t PagesFichierEssai = 16;

// A file of whole pages, each filled with its own byte, removed with the fixture.
class PagesProjetees : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TaillePage = size_t(::sysconf(_SC_PAGESIZE));
        char modele[] = "/tmp/orv-pages-projetees-XXXXXX";
        Descripteur = ::mkstemp(modele);
        ASSERT_GE(Descripteur, 0);
        Chemin = modele;
        std::vector<uint8_t> octets(PagesFichierEssai * TaillePage);
        for (size_t i = 0; i < octets.size(); ++i)
            octets[i] = uint8_t(i / TaillePage + 1);
        ASSERT_EQ(::write(Descripteur, octets.data(), octets.size()), ssize_t(octets.size()));
    }
    void TearDown() override
    {
        if (Descripteur >= 0)
            ::close(Descripteur);
        if (!Chemin.empty())
            ::unlink(Chemin.c_str());
    }

    uint8_t* Projeter(int AProtection)
    {
        void* adresse = ::mmap(nullptr, Taille(), AProtection, MAP_PRIVATE, Descripteur, 0);
        return adresse == MAP_FAILED ? nullptr : static_cast<uint8_t*>(adresse);
    }
    size_t Taille() const { return PagesFichierEssai * TaillePage; }
    // Every page read, so that each is mapped.
    uint64_t Lire(const uint8_t* AAdresse) const
    {
        uint64_t somme = 0;
        for (size_t i = 0; i < Taille(); i += TaillePage)
            somme += *static_cast<const volatile uint8_t*>(AAdresse + i);
        return somme;
    }
    // The resident bytes of the mapping at AAdresse, from /proc/self/smaps.
    size_t Resident(const uint8_t* AAdresse) const
    {
        std::ifstream smaps("/proc/self/smaps");
        std::string ligne;
        bool dedans = false;
        while (std::getline(smaps, ligne)) {
            unsigned long debut = 0, fin = 0;
            if (std::sscanf(ligne.c_str(), "%lx-%lx ", &debut, &fin) == 2) {
                dedans = debut == reinterpret_cast<uintptr_t>(AAdresse);
                continue;
            }
            unsigned long kio = 0;
            if (dedans && std::sscanf(ligne.c_str(), "Rss: %lu kB", &kio) == 1)
                return size_t(kio) * 1024;
        }
        return size_t(-1);
    }
    size_t Rendre() const
    {
        return RendrePagesFichiersLecture([this](std::string_view AChemin) { return AChemin == Chemin; });
    }

    size_t TaillePage = 4096;
    int Descripteur = -1;
    std::string Chemin;
};

// Pages 1 to 16, one byte each read from every page.
constexpr uint64_t SommeFichierEssai = PagesFichierEssai * (PagesFichierEssai + 1) / 2;

} // namespace

// A read-only mapping of a file leaves the resident memory whole and reads the same bytes after.
TEST_F(PagesProjetees, AReadOnlyMappingGoesAndReadsTheSameAfter)
{
    uint8_t* adresse = Projeter(PROT_READ);
    ASSERT_NE(adresse, nullptr);
    ASSERT_EQ(Lire(adresse), SommeFichierEssai);
    ASSERT_EQ(Resident(adresse), Taille());
    EXPECT_EQ(Rendre(), Taille());
    EXPECT_EQ(Resident(adresse), 0u);
    // Nothing resident is nothing given.
    EXPECT_EQ(Rendre(), 0u);
    EXPECT_EQ(Lire(adresse), SommeFichierEssai);
    ::munmap(adresse, Taille());
}

// What a program wrote into a private mapping is nowhere but in it: a mapping still writable, and
// one made read-only after a write (a library's relocated constants), keep every page.
TEST_F(PagesProjetees, WrittenOrWritablePrivatePagesStay)
{
    uint8_t* ecrite = Projeter(PROT_READ | PROT_WRITE);
    ASSERT_NE(ecrite, nullptr);
    ecrite[3 * TaillePage] = 0xEE;
    ASSERT_EQ(::mprotect(ecrite, Taille(), PROT_READ), 0);
    uint8_t* modifiable = Projeter(PROT_READ | PROT_WRITE);
    ASSERT_NE(modifiable, nullptr);
    Lire(ecrite);
    Lire(modifiable);
    EXPECT_EQ(Rendre(), 0u);
    EXPECT_EQ(ecrite[3 * TaillePage], 0xEE);
    EXPECT_EQ(Resident(ecrite), Taille());
    EXPECT_EQ(Resident(modifiable), Taille());
    ::munmap(ecrite, Taille());
    ::munmap(modifiable, Taille());
}

// Without a filter, the program's and its libraries' pages go and come back as it runs on; a
// mapping of any other file stays, since its owner may unmap it while the pages are looked at.
TEST_F(PagesProjetees, TheWholeProcessRunsOnAndOtherFilesStay)
{
    uint8_t* adresse = Projeter(PROT_READ);
    ASSERT_NE(adresse, nullptr);
    Lire(adresse);
    EXPECT_GT(RendrePagesFichiersLecture(), 0u);
    EXPECT_EQ(Resident(adresse), Taille());
    std::vector<std::string> textes(100, std::string(100, 'x'));
    EXPECT_EQ(textes.back().size(), 100u);
    EXPECT_EQ(Lire(adresse), SommeFichierEssai);
    ::munmap(adresse, Taille());
}

} // namespace orv
