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
        if (taille < 1024) {
            EXPECT_EQ(zip, stocke) << taille;
        } else {
            EXPECT_LT(zip.size(), clair.size() / 2) << taille;
        }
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

namespace orv {

// The checksum of stored frames is summed sixteen bytes at a time: every length around a vector
// and a reduction block, bytes at their largest (where the sums come nearest to overflowing),
// and a sum carried on from earlier bytes must give the library's own value.
TEST(Zlib, TheChecksumIsTheLibrarysForEveryLengthAndStart)
{
    QByteArray pleins(3 * 5536 + 40, char(0xff));
    QByteArray motif = Donnees(int(pleins.size()));
    for (const QByteArray& octets : {pleins, motif})
        for (const int taille : {0, 1, 15, 16, 17, 31, 32, 33, 5535, 5536, 5537, 5552, 5553, 11072, 11089, 16648}) {
            const auto* donnees = reinterpret_cast<const Bytef*>(octets.constData());
            EXPECT_EQ(Adler32(1, donnees, size_t(taille)), adler32(adler32(0L, Z_NULL, 0), donnees, uInt(taille)))
                << taille << (octets == pleins ? " bytes 0xff" : " bytes of a pattern");
            // Carried on from the sum of earlier bytes, the largest sums included.
            const uLong avant = adler32(adler32(0L, Z_NULL, 0), donnees, 7001);
            for (const uint32_t depart : {uint32_t(avant), 0xfff0fff0u}) {
                EXPECT_EQ(Adler32(depart, donnees, size_t(taille)), adler32(depart, donnees, uInt(taille)))
                    << taille << " after " << depart;
            }
        }
}

// Streams of stored blocks are read without the library; anything else they may hold or lack
// goes to the library, which reads or refuses it as it always did.
TEST(Zlib, StoredStreamsReadAsTheLibraryReadsThem)
{
    const QByteArray clair = Donnees(70000);
    QByteArray stocke;
    TCompresseurZlib::Stocker(clair.constData(), size_t(clair.size()), stocke);
    QByteArray petit;
    TCompresseurZlib::Stocker(clair.constData(), 300, petit);
    QByteArray vide;
    TCompresseurZlib::Stocker(nullptr, 0, vide);
    const auto modifie = [](QByteArray AFlux, qsizetype APosition, char AOctet) {
        AFlux[APosition] = AOctet;
        return AFlux;
    };
    // Padding bits after a stored block's type mean nothing to an inflater.
    const QByteArray bourre = modifie(petit, 2, char(petit[2] | 0xf8));
    // A stored block, then a fixed-code block that ends the stream: 300 bytes then "abc".
    QByteArray melange = petit.left(petit.size() - 4);
    melange[2] = char(0);
    {
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_FIXED), Z_OK);
        QByteArray fin(64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>("abc"));
        z.avail_in = 3;
        z.next_out = reinterpret_cast<Bytef*>(fin.data());
        z.avail_out = uInt(fin.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        melange += fin.left(qsizetype(z.total_out));
        deflateEnd(&z);
        QByteArray texte = clair.left(300) + "abc";
        const uint32_t adler = Adler32(1, texte.constData(), size_t(texte.size()));
        for (int decalage = 24; decalage >= 0; decalage -= 8)
            melange += char(adler >> decalage);
    }
    using TypeFin = TDecompresseurZlib::TypeFin;
    struct Cas
    {
        const char* Nom;
        QByteArray Flux;
        QByteArray Attendu;
        size_t Demande;
        TypeFin Fin;
    };
    const Cas cas[] = {
        {"several blocks", stocke, clair, 70000, TypeFin::Terminee},
        {"several blocks, asked for less", stocke, clair.left(69999), 69999, TypeFin::Deborde},
        {"asked for more", petit, clair.left(300), 400, TypeFin::Terminee},
        {"empty", vide, {}, 0, TypeFin::Terminee},
        {"bytes after the stream", petit + "zzzz", clair.left(300), 300, TypeFin::Terminee},
        {"padding bits set", bourre, clair.left(300), 300, TypeFin::Terminee},
        {"stored then fixed codes", melange, clair.left(300) + "abc", 303, TypeFin::Terminee},
        {"checksum wrong", modifie(petit, petit.size() - 1, char(petit[petit.size() - 1] ^ 1)), clair.left(300), 300,
         TypeFin::Abimee},
        {"lengths disagree", modifie(petit, 5, char(petit[5] ^ 1)), {}, 300, TypeFin::Abimee},
        {"cut in the data", petit.left(200), clair.left(193), 300, TypeFin::Abimee},
        {"cut in the checksum", petit.left(petit.size() - 2), clair.left(300), 300, TypeFin::Abimee},
        {"a dictionary asked for", modifie(petit, 1, char(0x20)), {}, 300, TypeFin::Abimee},
    };
    TDecompresseurZlib decompresseur;
    for (const Cas& c : cas) {
        decompresseur.Demarrer(c.Flux.constData(), size_t(c.Flux.size()));
        QByteArray lu(qsizetype(c.Demande), '\0');
        lu.resize(qsizetype(decompresseur.Lire(lu.data(), c.Demande)));
        EXPECT_EQ(lu, c.Attendu) << c.Nom;
        EXPECT_EQ(decompresseur.Terminer(), c.Fin) << c.Nom;
    }
}

} // namespace orv
