// The clean pages of file mappings go back and come again from the file when read; a mapping
// the process wrote into (a relocated segment made read-only afterwards) keeps its own bytes.

#include "platform/rtl/PagesFichiers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace orv {
namespace {

// The resident bytes of the mapping that holds AAdresse, from /proc/self/smaps.
int64_t ResidentsCorrespondance(const void* AAdresse)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string ligne;
    bool dedans = false;
    const auto adresse = reinterpret_cast<uintptr_t>(AAdresse);
    while (std::getline(smaps, ligne)) {
        unsigned long debut = 0, fin = 0;
        char tiret = 0;
        if (std::sscanf(ligne.c_str(), "%lx%c%lx ", &debut, &tiret, &fin) == 3 && tiret == '-') {
            dedans = adresse >= debut && adresse < fin;
            continue;
        }
        long long kio = 0;
        if (dedans && std::sscanf(ligne.c_str(), "Rss: %lld kB", &kio) == 1)
            return kio * 1024;
    }
    return -1;
}

TEST(PagesFichiers, CleanPagesGoAndComeBackWrittenOnesStay)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const std::string chemin = dossier.filePath(QStringLiteral("pages")).toStdString();
    const long page = ::sysconf(_SC_PAGESIZE);
    const size_t taille = size_t(page) * 4;
    // Written to the disk first: a page the cache has not written yet counts as dirty, and
    // such a mapping is left alone.
    const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string octets(taille, 'f');
    ASSERT_EQ(::write(fd, octets.data(), octets.size()), ssize_t(octets.size()));
    ASSERT_EQ(::fsync(fd), 0);
    // Read only: the process never wrote it.
    auto* lu = static_cast<const char*>(::mmap(nullptr, taille, PROT_READ, MAP_PRIVATE, fd, 0));
    // Written, then made read-only, as the dynamic linker leaves a relocated segment.
    auto* ecrit = static_cast<char*>(::mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    ::close(fd);
    ASSERT_NE(lu, MAP_FAILED);
    ASSERT_NE(ecrit, MAP_FAILED);
    volatile char somme = 0;
    for (size_t i = 0; i < taille; i += size_t(page))
        somme = char(somme + lu[i]);
    ecrit[1] = 'w';
    ASSERT_EQ(::mprotect(ecrit, taille, PROT_READ), 0);
    EXPECT_EQ(ResidentsCorrespondance(lu), int64_t(taille));

    EXPECT_GE(RendrePagesFichiersPropres(), int64_t(taille));
    EXPECT_EQ(ResidentsCorrespondance(lu), 0);
    EXPECT_EQ(ecrit[1], 'w') << "a page the process wrote is its own";
    EXPECT_EQ(ecrit[0], 'f');
    // Read again, from the file (the system may map the neighbouring pages with it).
    EXPECT_EQ(lu[size_t(page) * 2 + 5], 'f');
    EXPECT_GT(ResidentsCorrespondance(lu), 0);
    // This program's own code still runs, its pages mapped again as they are used.
    EXPECT_GE(RendrePagesFichiersPropres(), 0);
    ::munmap(const_cast<char*>(lu), taille);
    ::munmap(ecrit, taille);
}

} // namespace
} // namespace orv
