#include "platform/rtl/PagesProjetees.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orv {

namespace {

struct TMappageLecture
{
    uintptr_t Debut = 0;
    uintptr_t Fin = 0;
    bool Candidat = false; // private, not writable, a file's
    bool Propre = true;    // no page of its own, none dirty, none swapped, not locked
    size_t Resident = 0;
};

// "Anonymous: 12 kB": the value in bytes when ALigne names AChamp.
bool ValeurSmaps(const char* ALigne, const char* AChamp, size_t& AOctets)
{
    const size_t longueur = std::strlen(AChamp);
    if (std::strncmp(ALigne, AChamp, longueur) != 0 || ALigne[longueur] != ':')
        return false;
    unsigned long long kio = 0;
    if (std::sscanf(ALigne + longueur + 1, "%llu", &kio) != 1)
        return false;
    AOctets = size_t(kio) * 1024;
    return true;
}

// Any flag that makes unmapping refused or unsafe: locked, huge pages of hugetlbfs, I/O or
// raw frame mappings.
bool DrapeauxEmpechent(const char* AFlags)
{
    for (const char* drapeau : {" lo", " ht", " io", " pf"})
        if (std::strstr(AFlags, drapeau) != nullptr)
            return true;
    return false;
}

} // namespace

size_t RendrePagesFichiersLecture(const std::function<bool(std::string_view AChemin)>& AFichier)
{
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (smaps == nullptr)
        return 0;
    // Every mapping is read before any is advised: the advice changes no mapping, but a walk
    // through the file while pages leave would read some figures after the change.
    std::vector<TMappageLecture> mappages;
    TMappageLecture* courant = nullptr;
    char ligne[4096 + 256];
    while (std::fgets(ligne, sizeof(ligne), smaps) != nullptr) {
        const size_t longueur = std::strlen(ligne);
        const bool entiere = longueur > 0 && ligne[longueur - 1] == '\n';
        unsigned long debut = 0, fin = 0;
        char droits[8] = {};
        int chemin = -1;
        if (std::sscanf(ligne, "%lx-%lx %7s %*s %*s %*s %n", &debut, &fin, droits, &chemin) >= 3 && chemin > 0) {
            mappages.push_back({});
            courant = &mappages.back();
            courant->Debut = debut;
            courant->Fin = fin;
            std::string_view nom(ligne + chemin, longueur - size_t(chemin));
            while (!nom.empty() && (nom.back() == '\n' || nom.back() == ' '))
                nom.remove_suffix(1);
            // A path longer than the line read is not taken: its end was not seen.
            courant->Candidat = entiere && std::strlen(droits) == 4 && droits[1] != 'w' && droits[3] == 'p' &&
                                !nom.empty() && nom.front() == '/' && (!AFichier || AFichier(nom));
        } else if (!entiere) {
            // The rest of an over-long line: skipped to its end, whatever it was.
            int c = 0;
            while ((c = std::fgetc(smaps)) != EOF && c != '\n') {
            }
            if (courant)
                courant->Propre = false;
        } else if (courant != nullptr && courant->Candidat) {
            size_t octets = 0;
            if (ValeurSmaps(ligne, "Rss", octets))
                courant->Resident = octets;
            else if ((ValeurSmaps(ligne, "Anonymous", octets) || ValeurSmaps(ligne, "Private_Dirty", octets) ||
                      ValeurSmaps(ligne, "Shared_Dirty", octets) || ValeurSmaps(ligne, "Swap", octets)) &&
                     octets != 0)
                courant->Propre = false;
            else if (std::strncmp(ligne, "VmFlags:", 8) == 0 && DrapeauxEmpechent(ligne + 7))
                courant->Propre = false;
        }
    }
    std::fclose(smaps);
    // Neighbouring mappings (a library's code and its constants) in one call: each call waits
    // for every processor that ran one of the process's threads to forget its translations, a
    // wait that a busy virtual machine makes long.
    size_t rendus = 0;
    for (size_t i = 0; i < mappages.size();) {
        if (!mappages[i].Candidat || !mappages[i].Propre) {
            ++i;
            continue;
        }
        size_t fin = i + 1, resident = mappages[i].Resident;
        while (fin < mappages.size() && mappages[fin].Candidat && mappages[fin].Propre &&
               mappages[fin].Debut == mappages[fin - 1].Fin)
            resident += mappages[fin++].Resident;
        const uintptr_t debut = mappages[i].Debut, finPlage = mappages[fin - 1].Fin;
        if (resident > 0 && ::madvise(reinterpret_cast<void*>(debut), finPlage - debut, MADV_DONTNEED) == 0)
            rendus += resident;
        i = fin;
    }
    return rendus;
}

} // namespace orv
