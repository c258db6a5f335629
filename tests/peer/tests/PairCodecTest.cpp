// The peer's codec and cipher against bytes fixed by the protocol's tables and by published
// vectors, so that the peer is right on its own before it is used to judge the server.

#include "network/ConstantesProtocole.h"
#include "tests/peer/ChiffrePair.h"
#include "tests/peer/PairProtocole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include <zlib.h>

namespace orv::pair {
namespace {

Octets Hex(const std::string& A)
{
    Octets o;
    for (size_t i = 0; i + 1 < A.size(); i += 2)
        o.push_back(uint8_t(std::stoi(A.substr(i, 2), nullptr, 16)));
    return o;
}

TEST(PairCodec, BlockSizesFollowTheTable)
{
    const std::pair<int, int> cas[] = {{0, 56}, {15, 56}, {16, 72}, {122, 168}, {48, 104}, {346, 392}};
    for (const auto& [clair, bloc] : cas) {
        EXPECT_EQ(TailleBloc(clair), bloc) << clair;
    }
}

TEST(PairCodec, BlockMatchesTheKnownAesVectorAndItsHeader)
{
    // AES-128-CBC, first block of the published known-answer vector.
    std::array<uint8_t, 16> cle{};
    std::array<uint8_t, 16> vecteur{};
    const Octets c = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    std::memcpy(cle.data(), c.data(), 16);
    for (uint8_t i = 0; i < 16; ++i)
        vecteur[i] = i;
    const Octets clair = Hex("6bc1bee22e409f96e93d7e117393172a");
    const Octets bloc = ChiffreBloc::DepuisCle(cle).ChiffrerAvecVecteur(clair.data(), clair.size(), vecteur);
    ASSERT_EQ(bloc.size(), 72u);
    EXPECT_EQ(Octets(bloc.begin(), bloc.begin() + 16), Octets(vecteur.begin(), vecteur.end()));
    EXPECT_EQ(Octets(bloc.begin() + 40, bloc.begin() + 56), Hex("7649abac8119b246cee98e9b12e9197d"));
    // Digest of the clear data, then the total and clear sizes, little-endian.
    EXPECT_EQ(Md5Hex(clair), [&] {
        std::string h;
        char t[3];
        for (size_t i = 16; i < 32; ++i) {
            std::snprintf(t, sizeof(t), "%02x", bloc[i]);
            h += t;
        }
        return h;
    }());
    EXPECT_EQ(Octets(bloc.begin() + 32, bloc.begin() + 40), Hex("4800000010000000"));
    EXPECT_EQ(Md5Hex({}), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(PairCodec, BlockRoundTripsAndRefusesWhatIsNotItsOwn)
{
    const ChiffreBloc chiffre("cle");
    const Octets clair = {1, 2, 3, 4, 5};
    const Octets a = chiffre.Chiffrer(clair);
    const Octets b = chiffre.Chiffrer(clair);
    EXPECT_NE(a, b); // a fresh vector each time
    EXPECT_EQ(chiffre.Dechiffrer(a), clair);
    EXPECT_EQ(chiffre.Dechiffrer(b), clair);
    EXPECT_FALSE(ChiffreBloc("autre").Dechiffrer(a).has_value());
    Octets altere = a;
    altere[45] ^= 1;
    EXPECT_FALSE(chiffre.Dechiffrer(altere).has_value());
    EXPECT_FALSE(chiffre.Dechiffrer(Octets(a.begin(), a.begin() + 39)).has_value());
    Octets taille = a;
    taille[32] ^= 1;
    EXPECT_FALSE(TailleClaireAnnoncee(taille).has_value());
    Octets negatif = a;
    std::memset(negatif.data() + 36, 0xFF, 4);
    EXPECT_FALSE(TailleClaireAnnoncee(negatif).has_value());
}

// A cipher keyed again keeps its contexts, used ones included, and ciphers and deciphers under
// its new key only, both ways, as a fresh one would.
TEST(PairCodec, ABlockKeyedAgainUsesItsNewKeyOnly)
{
    const Octets clair = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7};
    ChiffreBloc chiffre("premiere");
    const Octets ancien = chiffre.Chiffrer(clair);
    ASSERT_EQ(chiffre.Dechiffrer(ancien), clair);
    chiffre.Recle("seconde");
    const Octets nouveau = chiffre.Chiffrer(clair);
    EXPECT_EQ(ChiffreBloc("seconde").Dechiffrer(nouveau), clair);
    EXPECT_FALSE(ChiffreBloc("premiere").Dechiffrer(nouveau).has_value());
    EXPECT_FALSE(chiffre.Dechiffrer(ancien).has_value());
    EXPECT_EQ(chiffre.Dechiffrer(ChiffreBloc("seconde").Chiffrer(clair)), clair);
    // Keyed again before any block: its contexts are made under the key it holds then.
    ChiffreBloc neuf("premiere");
    neuf.Recle("seconde");
    EXPECT_EQ(neuf.Dechiffrer(nouveau), clair);
}

TEST(PairCodec, MessageAndEnvelopeBytes)
{
    Message m;
    m.Ordre = 0x40101;
    m.IdentConnexion = 7;
    m.Donnees = {0xAA};
    const Octets octets = EncoderMessage(m);
    EXPECT_EQ(octets, Hex("010001010400070000000201000000aa"));
    EXPECT_EQ(DecoderMessage(octets)->Ordre, 0x40101u);
    EXPECT_FALSE(DecoderMessage(Octets(octets.begin(), octets.end() - 1)).has_value());

    const Octets zippe = EnvelopperZippe(octets);
    ASSERT_GE(zippe.size(), 6u);
    EXPECT_EQ(zippe[0], 1);
    EXPECT_EQ(zippe[1], FormatZippe);
    EXPECT_EQ(LireU32(&zippe[2]), zippe.size() - 6);

    // One byte at a time: nothing until the last one.
    LecteurTrames lecteur;
    for (size_t i = 0; i + 1 < zippe.size(); ++i) {
        lecteur.Ajouter(&zippe[i], 1);
        EXPECT_FALSE(lecteur.Suivante().has_value());
    }
    lecteur.Ajouter(&zippe.back(), 1);
    const auto trame = lecteur.Suivante();
    ASSERT_TRUE(trame.has_value());
    EXPECT_EQ(OuvrirTrame(trame->first, trame->second, {})->Donnees, m.Donnees);

    // Ciphered: the clear data of the block is a whole zipped envelope.
    const Octets chiffre = EnvelopperChiffre(octets, "session");
    EXPECT_EQ(chiffre[1], FormatChiffre);
    const Octets bloc(chiffre.begin() + 6, chiffre.end());
    // The inner envelope is compressed with the same settings: the same bytes.
    EXPECT_EQ(ChiffreBloc("session").Dechiffrer(bloc), zippe);
    EXPECT_EQ(OuvrirTrame(FormatChiffre, bloc, "session")->Ordre, 0x40101u);
    EXPECT_FALSE(OuvrirTrame(FormatChiffre, bloc, "autre").has_value());
    EXPECT_FALSE(OuvrirTrame(FormatChiffre, bloc, {}).has_value());
}

// The zlib states are kept from one frame to the next: each frame's bytes must still be those
// of a one-shot compression, whatever came before it, and a damaged stream must not spoil the
// next one.
TEST(PairCodec, ReusedZlibStatesGiveOneShotBytes)
{
    Octets bruit(70000);
    uint32_t x = 12345;
    for (uint8_t& o : bruit) {
        x = x * 1103515245u + 12345u;
        o = uint8_t(x >> 24);
    }
    const Octets cas[] = {Octets(300000, 'a'),
                          {},
                          {0x42},
                          Hex("010001010400070000000201000000aa"),
                          bruit,
                          Octets(5000, 0),
                          Octets(bruit.begin(), bruit.begin() + 100)};
    for (int tour = 0; tour < 2; ++tour)
        for (const Octets& c : cas) {
            uLongf taille = compressBound(uLong(c.size()));
            Octets attendu(taille);
            ASSERT_EQ(compress2(attendu.data(), &taille, c.data(), uLong(c.size()), Z_DEFAULT_COMPRESSION), Z_OK);
            attendu.resize(taille);
            const Octets zippe = Compresser(c);
            EXPECT_EQ(zippe, attendu) << c.size();
            Octets abime = zippe;
            abime[abime.size() / 2] ^= 0x5A;
            abime.resize(abime.size() - 1);
            EXPECT_FALSE(Decompresser(abime).has_value()) << c.size();
            EXPECT_EQ(Decompresser(zippe), c) << c.size();
        }
    // Past the limit: nothing, and the next stream still opens.
    EXPECT_FALSE(Decompresser(Compresser(Octets(300000, 'a')), 1000).has_value());
    EXPECT_EQ(Decompresser(Compresser({1, 2, 3})), (Octets{1, 2, 3}));
}

// With a storing threshold, a shorter message is one stored block that any inflater reads back
// (zlib's own uncompress as well as the peer's reader), and from the threshold on the message is
// deflated exactly as before. The threshold is the process's: it is put back for the next test.
TEST(PairCodec, MessagesUnderTheStoringThresholdTravelStored)
{
    struct TRetablir
    {
        ~TRetablir() { DefinirSeuilStockage(0); }
    } retablir;
    DefinirSeuilStockage(TailleMaxMessageStocke);
    Octets texte(TailleMaxMessageStocke);
    for (size_t i = 0; i < texte.size(); ++i)
        texte[i] = uint8_t(i % 26 + 'a');
    const size_t juste = TailleMaxMessageStocke;
    const Octets cas[] = {{}, {0x42}, Octets(texte.begin(), texte.begin() + juste - 1), texte};
    for (const Octets& c : cas) {
        const Octets zippe = Compresser(c);
        Octets clair(c.size() + 1);
        uLongf taille = uLongf(clair.size());
        ASSERT_EQ(uncompress(clair.data(), &taille, zippe.data(), uLong(zippe.size())), Z_OK) << c.size();
        clair.resize(taille);
        EXPECT_EQ(clair, c) << c.size();
        EXPECT_EQ(Decompresser(zippe), c) << c.size();
        if (c.size() < juste) {
            // Header, one final stored block's head, the bytes, Adler-32.
            ASSERT_EQ(zippe.size(), c.size() + 11) << c.size();
            EXPECT_EQ(zippe[0], 0x78);
            EXPECT_EQ(zippe[2], 0x01);
            EXPECT_TRUE(std::equal(c.begin(), c.end(), zippe.begin() + 7)) << c.size();
        } else {
            uLongf borne = compressBound(uLong(c.size()));
            Octets attendu(borne);
            ASSERT_EQ(compress2(attendu.data(), &borne, c.data(), uLong(c.size()), Z_DEFAULT_COMPRESSION), Z_OK);
            attendu.resize(borne);
            EXPECT_EQ(zippe, attendu);
        }
    }
    // A damaged stored stream is refused like a damaged deflated one.
    Octets abime = Compresser({1, 2, 3});
    abime[8] ^= 0x01;
    EXPECT_FALSE(Decompresser(abime).has_value());
}

// The stored stream is read in place, without zlib: every stream that is not exactly one final
// stored block with its right check must get zlib's own answer.
TEST(PairCodec, StoredStreamsReadInPlaceAgreeWithZlib)
{
    const Octets texte = {'s', 't', 'o', 'c', 'k', 'e'};
    Octets stocke = {0x78, 0x01, 0x01, 6, 0, 0xF9, 0xFF};
    stocke.insert(stocke.end(), texte.begin(), texte.end());
    const uLong adler = adler32(adler32(0L, Z_NULL, 0), texte.data(), uInt(texte.size()));
    for (int d = 24; d >= 0; d -= 8)
        stocke.push_back(uint8_t(adler >> d));
    const auto change = [&](size_t AOctet, uint8_t AValeur) {
        Octets o = stocke;
        o[AOctet] = AValeur;
        return o;
    };
    Octets suivi = stocke;
    suivi.push_back(0);
    // A first block that is not the last, then an empty final one: valid, but not the short way.
    Octets deuxBlocs = {0x78, 0x01, 0x00, 6, 0, 0xF9, 0xFF};
    deuxBlocs.insert(deuxBlocs.end(), texte.begin(), texte.end());
    for (uint8_t o : {0x01, 0x00, 0x00, 0xFF, 0xFF})
        deuxBlocs.push_back(o);
    deuxBlocs.insert(deuxBlocs.end(), stocke.end() - 4, stocke.end());
    const struct
    {
        const char* Cas;
        Octets Flux;
    } cas[] = {
        {"one stored block", stocke},
        {"stray bits after the block's type", change(2, 0xF9)},
        {"another level in the header", change(1, 0xDA)},
        {"a header check that fails", change(1, 0x02)},
        {"a preset dictionary", change(1, 0x3F)},
        {"a window too large", change(0, 0x88)},
        {"a length and complement that disagree", change(5, 0xF8)},
        {"a wrong Adler-32", change(stocke.size() - 1, uint8_t(stocke.back() ^ 1))},
        {"cut in its check", Octets(stocke.begin(), stocke.end() - 1)},
        {"a byte after the stream", suivi},
        {"two blocks", deuxBlocs},
    };
    for (const auto& c : cas) {
        Octets attendu(64);
        uLongf taille = uLongf(attendu.size());
        const bool zlib = uncompress(attendu.data(), &taille, c.Flux.data(), uLong(c.Flux.size())) == Z_OK;
        attendu.resize(taille);
        const auto lu = Decompresser(c.Flux);
        // zlib's one-shot call refuses what follows a stream's end; the peer passes over it.
        if (std::string(c.Cas) == "a byte after the stream") {
            EXPECT_EQ(lu, texte) << c.Cas;
        } else if (zlib) {
            EXPECT_EQ(lu, attendu) << c.Cas;
        } else {
            EXPECT_FALSE(lu.has_value()) << c.Cas;
        }
    }
}

// A peer opens every frame with the same scratch and keyed cipher: frames of any size and kind,
// in any order, a bad frame among them, must open as a fresh reader would open each one.
TEST(PairCodec, OneOpenerForFramesOfEverySize)
{
    struct TRetablir
    {
        ~TRetablir() { DefinirSeuilStockage(0); }
    } retablir;
    const ChiffreBloc chiffre("session");
    OuvreurTrames ouvreur;
    Octets zippe;
    Octets trame;
    uint32_t x = 99;
    for (const size_t taille : {size_t(0), size_t(40), size_t(200000), size_t(3), size_t(70000), size_t(1000)})
        for (const bool chiffree : {true, false})
            for (const size_t seuil : {size_t(0), size_t(1024)}) {
                SCOPED_TRACE(std::to_string(taille) + (chiffree ? " ciphered" : " zipped") + " threshold " +
                             std::to_string(seuil));
                DefinirSeuilStockage(seuil);
                Message m;
                m.Ordre = uint32_t(taille);
                m.Donnees.resize(taille);
                for (uint8_t& o : m.Donnees) {
                    x = x * 1103515245u + 12345u;
                    o = uint8_t(x >> 28);
                }
                const Octets message = EncoderMessage(m);
                EnvelopperDans(message.data(), message.size(), chiffree ? &chiffre : nullptr, zippe, trame);
                const Octets attendue = chiffree ? EnvelopperChiffre(message, "session") : EnvelopperZippe(message);
                // The same bytes as the one-shot envelope, the cipher's random vector apart.
                ASSERT_EQ(trame.size(), attendue.size());
                EXPECT_TRUE(std::equal(trame.begin(), trame.begin() + 6, attendue.begin()));
                if (!chiffree) {
                    EXPECT_EQ(trame, attendue);
                }
                const Message* ouvert = ouvreur.Ouvrir(trame[1], trame.data() + 6, trame.size() - 6, &chiffre);
                ASSERT_NE(ouvert, nullptr);
                EXPECT_EQ(ouvert->Ordre, m.Ordre);
                EXPECT_EQ(ouvert->Donnees, m.Donnees);
                // A damaged frame opens to nothing and spoils nothing for the next one.
                Octets abimee = trame;
                abimee[abimee.size() / 2 + 3] ^= 0x10;
                EXPECT_EQ(ouvreur.Ouvrir(abimee[1], abimee.data() + 6, abimee.size() - 6, &chiffre), nullptr);
                EXPECT_EQ(ouvreur.Ouvrir(FormatChiffre, trame.data() + 6, trame.size() - 6, nullptr), nullptr);
            }
    // A cipher used for many blocks still writes a fresh one's bytes under the same vector.
    std::array<uint8_t, 16> vecteur{};
    vecteur[3] = 7;
    const Octets clair(100, 0x33);
    EXPECT_EQ(chiffre.ChiffrerAvecVecteur(clair.data(), clair.size(), vecteur),
              ChiffreBloc("session").ChiffrerAvecVecteur(clair.data(), clair.size(), vecteur));
    const ChiffreBloc copie = chiffre;
    EXPECT_EQ(copie.Dechiffrer(chiffre.Chiffrer(clair)), clair);
}

// The reader keeps its buffer from one read to the next: a stream of frames of very different
// sizes, cut anywhere and written straight into its room, gives back each frame whole, in order.
TEST(PairCodec, FramesCutAnywhereComeOutWhole)
{
    std::vector<Octets> trames;
    for (const size_t taille : {size_t(10), size_t(150000), size_t(0), size_t(5), size_t(70000), size_t(1)}) {
        Octets t = {1, uint8_t(taille % 2 + 1)};
        AjouterU32(t, uint32_t(taille));
        for (size_t i = 0; i < taille; ++i)
            t.push_back(uint8_t(i * 7 + taille));
        trames.push_back(t);
    }
    Octets flux;
    for (const Octets& t : trames)
        flux.insert(flux.end(), t.begin(), t.end());
    for (const size_t morceau : {size_t(1), size_t(7), size_t(4096), size_t(65536), flux.size()}) {
        SCOPED_TRACE(morceau);
        LecteurTrames lecteur;
        size_t suivante = 0;
        for (size_t lu = 0; lu < flux.size();) {
            const size_t n = std::min(morceau, flux.size() - lu);
            // As the peer's socket does: into the room the reader gives, a full read's worth.
            std::memcpy(lecteur.Reserver(std::max<size_t>(n, 65536)), flux.data() + lu, n);
            lecteur.Valider(n);
            lu += n;
            while (const auto vue = lecteur.SuivanteVue()) {
                ASSERT_LT(suivante, trames.size());
                const Octets& t = trames[suivante++];
                EXPECT_EQ(vue->Format, t[1]);
                EXPECT_EQ(Octets(vue->Donnees, vue->Donnees + vue->Taille), Octets(t.begin() + 6, t.end()));
            }
        }
        EXPECT_EQ(suivante, trames.size());
        EXPECT_EQ(lecteur.EnAttente(), 0u);
    }
}

// The random bytes come from a reserve drawn in blocks: draws across the reserve's end are whole,
// and no two vectors repeat.
TEST(PairCodec, RandomBytesAcrossTheReserveNeverRepeat)
{
    std::set<std::array<uint8_t, 16>> vus;
    for (int i = 0; i < 1000; ++i) {
        std::array<uint8_t, 16> vecteur{};
        Aleatoire(vecteur.data(), vecteur.size());
        EXPECT_TRUE(vus.insert(vecteur).second) << i;
    }
    Octets grand(10000, 0);
    Aleatoire(grand.data(), grand.size());
    // 10,000 zeros in a row from the generator would be a fault, not chance.
    EXPECT_GT(std::count(grand.begin(), grand.end(), uint8_t(0)), 0);
    EXPECT_LT(std::count(grand.begin(), grand.end(), uint8_t(0)), 200);
}

TEST(PairCodec, FixedTextsAndRecords)
{
    const Octets nom = ChaineCourteUtf16("TOrdreInvocationService", 128);
    ASSERT_EQ(nom.size(), 258u);
    EXPECT_EQ(LireU16(nom.data()), 23);
    EXPECT_EQ(nom[2], 'T');
    EXPECT_EQ(nom[3], 0);
    EXPECT_EQ(nom[2 + 2 * 23], 0);
    EXPECT_EQ(LireChaineCourteUtf16(nom.data(), 128), "TOrdreInvocationService");
    EXPECT_EQ(LireU16(ChaineCourteUtf16(std::string(200, 'x'), 128).data()), 128);
    EXPECT_EQ(LireChaineCourteUtf16(ChaineCourteUtf16("été", 60).data(), 60), "été");

    EXPECT_EQ(HostClient(GenreClient, 4, "machine", "").size(), 346u);
    const Octets tete = DonneesEnvoiOrdreReseau("TOrdre", 0, 8, {9, 9});
    ASSERT_EQ(tete.size(), 279u);
    EXPECT_EQ(LireU32(&tete[269]), 8u);
    EXPECT_EQ(LireU32(&tete[273]), 2u);
    const auto relu = LireEnvoiOrdreReseau(tete);
    ASSERT_TRUE(relu.has_value());
    EXPECT_EQ(relu->NomOrdre, "TOrdre");
    EXPECT_EQ(relu->Ordre, (Octets{9, 9}));
    Octets tronque = tete;
    tronque.pop_back();
    EXPECT_FALSE(LireEnvoiOrdreReseau(tronque).has_value());
}

TEST(PairCodec, KeyTexts)
{
    const std::string m(1, char(MarqueurCleTexte));
    const std::string sl(1, char(SeparateurLogins));
    EXPECT_EQ(TexteCleLogins(" Élodie ", ""), m + "elodie" + sl + m);
    EXPECT_EQ(TexteCleLogins("INV", "Dupont"), m + "inv" + sl + "dupont" + m);
    EXPECT_EQ(TexteCleLogins("ÉTÉ", ""), TexteCleLogins("été", ""));
    EXPECT_EQ(TexteCleQuatre("a", "B", "", ""), m + "a" + char(SeparateurLoginMotDePasse) + "B" +
                                                    char(SeparateurPaires) + char(SeparateurLoginMotDePasse) + m);
    const std::pair<uint32_t, std::string> modes[] = {{0, "Été"}, {1, "été"}, {3, "ete"}};
    for (const auto& [mode, attendu] : modes) {
        EXPECT_EQ(Normaliser(" Été ", mode), attendu) << mode;
    }
}

TEST(PairCodec, ChallengeDispersedAtTheMasksPositions)
{
    Challenge16 challenge{};
    Aleatoire(challenge.data(), challenge.size());
    for (int essai = 0; essai < 20; ++essai) {
        const Challenge16 masque = MasqueDistinct();
        bool vu[32] = {};
        for (uint8_t b : masque) {
            EXPECT_FALSE(vu[b & 31]);
            vu[b & 31] = true;
        }
        Bloc32 bloc = Disperser(challenge, masque);
        EXPECT_TRUE(Verifier(challenge, masque, bloc));
        bloc[masque[essai % 16] & 31] ^= 0x5A;
        EXPECT_FALSE(Verifier(challenge, masque, bloc));
    }
    Challenge16 masque{};
    for (uint8_t i = 0; i < 16; ++i)
        masque[i] = i;
    masque[0] = 37; // position 5
    masque[5] = 16;
    const Bloc32 bloc = Disperser(challenge, masque);
    EXPECT_EQ(bloc[5], challenge[0]);
}

} // namespace
} // namespace orv::pair
