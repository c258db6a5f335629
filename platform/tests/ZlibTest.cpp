#include "platform/compression/Zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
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

namespace orv {

// Small messages are made by a lighter state than large ones: every size on both sides of the
// switch, at every level, must read back with the library's own one-shot reader.
TEST(Zlib, MessagesOfEverySizeReadBackWithThePlainLibrary)
{
    std::vector<QByteArray> messages;
    uint32_t graine = 12345;
    for (int taille = 0; taille <= 300; taille += (taille < 140 ? 1 : 37)) {
        QByteArray aleatoire(taille, Qt::Uninitialized), motif(taille, Qt::Uninitialized), rare(taille, '\0');
        for (int i = 0; i < taille; ++i) {
            graine = graine * 1103515245u + 12345u;
            aleatoire[i] = char(graine >> 24);
            motif[i] = char("ORVENTA controleur"[(i * 7) % 18]);
            if (graine % 13 == 0)
                rare[i] = char(graine >> 16);
        }
        messages.insert(messages.end(), {aleatoire, motif, rare});
    }
    TCompresseurZlib compresseur;
    for (int niveau : {-1, 1, 4, 9, 0}) {
        compresseur.SetNiveau(niveau);
        for (const QByteArray& m : messages) {
            QByteArray zip;
            compresseur.Compresser(m.constData(), size_t(m.size()), zip);
            QByteArray lu(m.size() + 1, '\0');
            uLongf taille = uLongf(lu.size());
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(lu.data()), &taille,
                                 reinterpret_cast<const Bytef*>(zip.constData()), uLong(zip.size())),
                      Z_OK)
                << "level " << niveau << ", " << m.size() << " bytes";
            EXPECT_EQ(lu.left(qsizetype(taille)), m) << "level " << niveau << ", " << m.size() << " bytes";
        }
    }
}

} // namespace orv

namespace orv {

// Small messages travel as stored blocks: the bytes are the message itself between a zlib
// header and its checksum, which any inflater reads.
TEST(Zlib, MessagesBelowTheThresholdAreStoredAndReadBackByThePlainLibrary)
{
    QByteArray abc;
    TCompresseurZlib::Stocker("abc", 3, abc);
    // Header, one final stored block of 3 bytes (length, its complement), the bytes, Adler-32.
    EXPECT_EQ(abc, QByteArray::fromHex("7801010300fcff616263024d0127"));

    TCompresseurZlib compresseur;
    compresseur.SetSeuilStockage(1024);
    for (const int taille : {0, 1, 1023, 1024, 70000, 140000}) {
        const QByteArray clair = Donnees(taille);
        QByteArray zip("pre");
        compresseur.Compresser(clair.constData(), size_t(clair.size()), zip);
        ASSERT_EQ(zip.left(3), "pre");
        zip.remove(0, 3);
        QByteArray stocke;
        TCompresseurZlib::Stocker(clair.constData(), size_t(clair.size()), stocke);
        // Below the threshold the stored form; from it on, deflate (much shorter here).
        if (taille < 1024)
            EXPECT_EQ(zip, stocke) << taille;
        else
            EXPECT_LT(zip.size(), clair.size() / 2) << taille;
        // Blocks of at most 65535 bytes: several for the large ones.
        EXPECT_EQ(stocke.size(), 2 + 5 * std::max(1, (taille + 65534) / 65535) + taille + 4) << taille;
        for (const QByteArray& flux : {zip, stocke}) {
            QByteArray lu(taille + 1, '\0');
            uLongf longueur = uLongf(lu.size());
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(lu.data()), &longueur,
                                 reinterpret_cast<const Bytef*>(flux.constData()), uLong(flux.size())),
                      Z_OK)
                << taille;
            EXPECT_EQ(lu.left(qsizetype(longueur)), clair) << taille;
        }
    }
}

} // namespace orv
