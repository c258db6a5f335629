#include "platform/rtl/PagesFichiers.h"

#include <sys/mman.h>

#include <cstdio>
#include <vector>

namespace orv {

namespace {

struct TPlageFichierPropre
{
    uintptr_t Debut = 0;
    uintptr_t Fin = 0;
    int64_t Residents = 0;
};

// A mapping's line: "start-end perms offset dev inode   path".
bool LireEnTeteCorrespondance(const char* ALigne, TPlageFichierPropre& APlage, bool& AFichierPropre)
{
    unsigned long debut = 0;
    unsigned long fin = 0;
    char droits[5] = {};
    unsigned long long inode = 0;
    int chemin = 0;
    if (std::sscanf(ALigne, "%lx-%lx %4s %*s %*s %llu %n", &debut, &fin, droits, &inode, &chemin) < 4)
        return false;
    APlage = {uintptr_t(debut), uintptr_t(fin), 0};
    // Private and not writable, over a file (not the heap, a stack or the vdso).
    AFichierPropre = droits[1] != 'w' && droits[3] == 'p' && inode != 0 && chemin > 0 && ALigne[chemin] == '/';
    return true;
}

} // namespace

int64_t RendrePagesFichiersPropres(const std::atomic<bool>* AArret)
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (smaps == nullptr)
        return 0;
    // Gathered first, unmapped once the file is read: the reading itself must not see the
    // mappings change under it.
    std::vector<TPlageFichierPropre> plages;
    TPlageFichierPropre courante;
    bool candidate = false;
    bool propre = false;
    const auto garder = [&] {
        if (candidate && propre && courante.Residents > 0)
            plages.push_back(courante);
    };
    char ligne[4096];
    while (std::fgets(ligne, sizeof ligne, smaps) != nullptr) {
        // A field's name is never read as a range (a hexadecimal start then a dash).
        TPlageFichierPropre plage;
        bool fichier = false;
        if (LireEnTeteCorrespondance(ligne, plage, fichier)) {
            garder();
            courante = plage;
            candidate = fichier;
            propre = true;
            continue;
        }
        long long kio = 0;
        if (std::sscanf(ligne, "Rss: %lld kB", &kio) == 1)
            courante.Residents = kio * 1024;
        else if ((std::sscanf(ligne, "Private_Dirty: %lld kB", &kio) == 1 ||
                  std::sscanf(ligne, "Shared_Dirty: %lld kB", &kio) == 1 ||
                  std::sscanf(ligne, "Anonymous: %lld kB", &kio) == 1) &&
                 kio != 0)
            propre = false;
    }
    garder();
    std::fclose(smaps);
    int64_t rendus = 0;
    for (const TPlageFichierPropre& p : plages) {
        if (AArret != nullptr && AArret->load(std::memory_order_relaxed))
            break;
        if (::madvise(reinterpret_cast<void*>(p.Debut), p.Fin - p.Debut, MADV_DONTNEED) == 0)
            rendus += p.Residents;
    }
    return rendus;
}

} // namespace orv
