#include "platform/rtl/PagesProjetees.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace orv {

namespace {

struct TMappageLecture
{
    uintptr_t Debut = 0;
    uintptr_t Fin = 0;
    size_t Resident = 0;
};

// Bits of an entry of /proc/self/pagemap.
constexpr uint64_t PagePresente = uint64_t(1) << 63;
constexpr uint64_t PageEchangee = uint64_t(1) << 62;
constexpr uint64_t PageDeFichier = uint64_t(1) << 61;

// The private, read-only mappings of files whose path AFichier accepts, from /proc/self/maps (a
// read that walks no page table, unlike smaps, and so holds the process's mappings the shortest).
std::vector<TMappageLecture> MappagesLecture(const std::function<bool(std::string_view AChemin)>& AFichier)
{
    std::vector<TMappageLecture> mappages;
    std::FILE* cartes = std::fopen("/proc/self/maps", "re");
    if (cartes == nullptr)
        return mappages;
    char ligne[4096 + 256];
    while (std::fgets(ligne, sizeof(ligne), cartes) != nullptr) {
        const size_t longueur = std::strlen(ligne);
        if (longueur == 0 || ligne[longueur - 1] != '\n') {
            // A path longer than the line read is not taken: its end was not seen.
            int c = 0;
            while ((c = std::fgetc(cartes)) != EOF && c != '\n') {
            }
            continue;
        }
        unsigned long debut = 0, fin = 0;
        char droits[8] = {};
        int chemin = -1;
        if (std::sscanf(ligne, "%lx-%lx %7s %*s %*s %*s %n", &debut, &fin, droits, &chemin) < 3 || chemin <= 0)
            continue;
        std::string_view nom(ligne + chemin, longueur - 1 - size_t(chemin));
        // Devices' mappings are no file's pages.
        if (std::strlen(droits) != 4 || droits[1] == 'w' || droits[3] != 'p' || nom.empty() || nom.front() != '/' ||
            nom.starts_with("/dev/") || (AFichier && !AFichier(nom)))
            continue;
        mappages.push_back({debut, fin, 0});
    }
    std::fclose(cartes);
    return mappages;
}

// Whether every page of the mapping that is there is its file's (none copied by a write before
// a protection change, none swapped out); counts them into AMappage.Resident.
bool PagesDeFichierSeulement(int APagemap, TMappageLecture& AMappage, size_t ATaillePage)
{
    uint64_t entrees[512];
    for (uintptr_t page = AMappage.Debut / ATaillePage, fin = AMappage.Fin / ATaillePage; page < fin;) {
        const size_t nombre = std::min<size_t>(std::size(entrees), fin - page);
        const ssize_t lus = ::pread(APagemap, entrees, nombre * sizeof(uint64_t), off_t(page * sizeof(uint64_t)));
        if (lus != ssize_t(nombre * sizeof(uint64_t)))
            return false;
        for (size_t i = 0; i < nombre; ++i) {
            if ((entrees[i] & PageEchangee) != 0 ||
                ((entrees[i] & PagePresente) != 0 && (entrees[i] & PageDeFichier) == 0))
                return false;
            if ((entrees[i] & PagePresente) != 0)
                AMappage.Resident += ATaillePage;
        }
        page += nombre;
    }
    return true;
}

// Whether the file's mappings stay where they are for the process's life: the program itself, or
// a shared library already loaded, which this pins so that no unloading takes its addresses back
// (an address given back and reused by an anonymous mapping before the advice would lose data).
bool FichierProjeteAVie(std::string_view AChemin, const std::string& AProgramme)
{
    if (AChemin == AProgramme)
        return true;
    const std::string chemin(AChemin);
    void* poignee = ::dlopen(chemin.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    if (poignee == nullptr)
        return false;
    ::dlclose(poignee);
    return true;
}

} // namespace

size_t RendrePagesFichiersLecture(const std::function<bool(std::string_view AChemin)>& AFichier)
{
    std::vector<TMappageLecture> mappages;
    if (AFichier) {
        mappages = MappagesLecture(AFichier);
    } else {
        // Two readings: the files pinned from the first, then their mappings as they stand once
        // pinned (a library being loaded or unloaded meanwhile is settled by the pin's lock).
        char programme[4096];
        const ssize_t longueur = ::readlink("/proc/self/exe", programme, sizeof(programme) - 1);
        const std::string cheminProgramme(programme, longueur > 0 ? size_t(longueur) : 0);
        std::set<std::string, std::less<>> aVie;
        MappagesLecture([&](std::string_view AChemin) {
            if (!aVie.contains(AChemin) && FichierProjeteAVie(AChemin, cheminProgramme))
                aVie.emplace(AChemin);
            return false;
        });
        mappages = MappagesLecture([&](std::string_view AChemin) { return aVie.contains(AChemin); });
    }
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return 0;
    const size_t taillePage = size_t(::sysconf(_SC_PAGESIZE));
    std::erase_if(mappages,
                  [&](TMappageLecture& AMappage) { return !PagesDeFichierSeulement(pagemap, AMappage, taillePage); });
    ::close(pagemap);
    // Neighbouring mappings (a library's code and its constants) in one call: each call waits
    // for every processor that ran one of the process's threads to forget its translations, a
    // wait that a busy virtual machine makes long.
    size_t rendus = 0;
    for (size_t i = 0; i < mappages.size();) {
        size_t fin = i + 1, resident = mappages[i].Resident;
        while (fin < mappages.size() && mappages[fin].Debut == mappages[fin - 1].Fin)
            resident += mappages[fin++].Resident;
        const uintptr_t debut = mappages[i].Debut, finPlage = mappages[fin - 1].Fin;
        if (resident > 0 && ::madvise(reinterpret_cast<void*>(debut), finPlage - debut, MADV_DONTNEED) == 0)
            rendus += resident;
        i = fin;
    }
    return rendus;
}

} // namespace orv
