#include "platform/compression/Zlib.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {

namespace {

QByteArray Donnees(int ATaille)
{
    QByteArray octets(ATaille, Qt::Uninitialized);
    for (int i = 0; i < ATaille; ++i)
        octets[i] = char((i * 31) % 7 + 'a');
    return octets;
}

} // namespace

TEST(Zlib, OneStateOfEachKindServesMessageAfterMessage)
{
    TCompresseurZlib compresseur;
    TDecompresseurZlib decompresseur;
    for (int niveau : {-1, 1, 9, 0}) {
        compresseur.SetNiveau(niveau);
        for (int taille : {0, 1, 100, 70000}) {
            const QByteArray clair = Donnees(taille);
            QByteArray zip("pre");
            compresseur.Compresser(clair.constData(), size_t(clair.size()), zip);
            ASSERT_EQ(zip.left(3), "pre");
            decompresseur.Demarrer(zip.constData() + 3, size_t(zip.size() - 3));
            QByteArray lu(taille, '\0');
            ASSERT_EQ(decompresseur.Lire(lu.data(), size_t(taille)), size_t(taille));
            EXPECT_EQ(lu, clair);
            EXPECT_EQ(decompresseur.Terminer(), TDecompresseurZlib::TypeFin::Terminee);
        }
    }
}

TEST(Zlib, TheEndOfAStreamTellsWhetherItWasReadWhole)
{
    TCompresseurZlib compresseur;
    TDecompresseurZlib decompresseur;
    const QByteArray clair = Donnees(1000);
    QByteArray zip;
    compresseur.Compresser(clair.constData(), size_t(clair.size()), zip);
    struct Cas
    {
        const char* Nom;
        QByteArray Flux;
        size_t Demande;
        TDecompresseurZlib::TypeFin Fin;
    };
    QByteArray abime = zip;
    abime[abime.size() - 1] = char(abime[abime.size() - 1] ^ 1);
    const Cas cas[] = {
        {"read whole", zip, 1000, TDecompresseurZlib::TypeFin::Terminee},
        {"asked for less", zip, 999, TDecompresseurZlib::TypeFin::Deborde},
        {"cut", zip.left(zip.size() - 3), 1000, TDecompresseurZlib::TypeFin::Abimee},
        {"checksum wrong", abime, 1000, TDecompresseurZlib::TypeFin::Abimee},
        {"not zlib", QByteArray(20, 'z'), 1000, TDecompresseurZlib::TypeFin::Abimee},
    };
    for (const Cas& c : cas) {
        decompresseur.Demarrer(c.Flux.constData(), size_t(c.Flux.size()));
        std::vector<char> sortie(c.Demande);
        const size_t lu = decompresseur.Lire(sortie.data(), c.Demande);
        EXPECT_LE(lu, c.Demande) << c.Nom;
        EXPECT_EQ(decompresseur.Terminer(), c.Fin) << c.Nom;
    }
}

} // namespace orv
