#include "network/TramesReseau.h"

#include "network/BufferDynamique.h"
#include "network/ChiffrementClientServeur.h"
#include "network/ConstantesProtocole.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <utility>

namespace orv {

namespace {

using Octets = std::vector<uint8_t>;

void Ajouter32(Octets& AOctets, uint32_t AValeur)
{
    for (int i = 0; i < 4; ++i)
        AOctets.push_back(uint8_t(AValeur >> (8 * i)));
}

// A zlib stream written by hand with stored blocks: what it holds does not depend on the
// version of the library that reads it.
Octets ZlibStocke(const Octets& AClair)
{
    Octets flux{0x78, 0x01};
    size_t position = 0;
    do {
        const size_t n = std::min<size_t>(AClair.size() - position, 65535);
        const bool dernier = position + n == AClair.size();
        flux.push_back(dernier ? 1 : 0);
        flux.push_back(uint8_t(n));
        flux.push_back(uint8_t(n >> 8));
        flux.push_back(uint8_t(~n));
        flux.push_back(uint8_t(~n >> 8));
        flux.insert(flux.end(), AClair.begin() + long(position), AClair.begin() + long(position + n));
        position += n;
    } while (position < AClair.size());
    uint32_t a = 1, b = 0;
    for (uint8_t o : AClair) {
        a = (a + o) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = b << 16 | a;
    for (int i = 3; i >= 0; --i)
        flux.push_back(uint8_t(adler >> (8 * i)));
    return flux;
}

Octets Message(uint32_t AOrdreID, int32_t AIdent, uint8_t AGenre, const Octets& ADonnees, int64_t ATaille = -1)
{
    Octets m{1, 0};
    Ajouter32(m, AOrdreID);
    Ajouter32(m, uint32_t(AIdent));
    m.push_back(AGenre);
    Ajouter32(m, uint32_t(ATaille >= 0 ? ATaille : int64_t(ADonnees.size())));
    m.insert(m.end(), ADonnees.begin(), ADonnees.end());
    return m;
}

Octets Enveloppe(uint8_t AFormat, const Octets& ACharge, uint8_t AVersion = 1)
{
    Octets t{AVersion, AFormat};
    Ajouter32(t, uint32_t(ACharge.size()));
    t.insert(t.end(), ACharge.begin(), ACharge.end());
    return t;
}

Octets TrameZip(uint32_t AOrdreID, const Octets& ADonnees, int32_t AIdent = 7, uint8_t AGenre = 2)
{
    return Enveloppe(1, ZlibStocke(Message(AOrdreID, AIdent, AGenre, ADonnees)));
}

Octets TrameChiffree(const Octets& AEnveloppeClaire, const QString& ACle)
{
    TChiffreurClientServeur chiffreur(ACle);
    const QByteArray bloc = chiffreur.Chiffrer(AEnveloppeClaire.data(), int(AEnveloppeClaire.size()));
    return Enveloppe(2, Octets(bloc.begin(), bloc.end()));
}

Octets SuiteTramesReseau(size_t ATaille)
{
    Octets o(ATaille);
    for (size_t i = 0; i < ATaille; ++i)
        o[i] = uint8_t(i * 13 + 1);
    return o;
}

Octets DeQByteArray(const QByteArray& A)
{
    return Octets(A.begin(), A.end());
}

struct Recu
{
    uint32_t OrdreID;
    TypeInfosEchange Infos;
    Octets Donnees;
};

struct Envoi
{
    TypeInfosEchange Infos;
    Octets Enveloppe;
};

// A communication that records what it sends, what it reports and what its handlers get.
class TCommunicationEssai : public TCommunicationTrames
{
public:
    std::vector<Envoi> Envois;
    std::vector<QString> Rapports;
    std::vector<Recu> Recus;
    std::vector<bool> Reponses; // what the handler answers, in turn (True past the end)
    bool LeverDansTraitement = false;

    TCommunicationEssai()
    {
        Definir(CM_DEMANDER_HOST, "CM_DEMANDER_HOST", 0, 0);
        Definir(CM_ENVOYER_HOST, "CM_ENVOYER_HOST", 53, 10240);
        Definir(CM_ENVOYER_OrdreReseau, "CM_ENVOYER_OrdreReseau", 277, 0xFFFFFFFF);
        Definir(CM_REPONDRE_OrdreReseau, "CM_REPONDRE_OrdreReseau", 262, 0xFFFFFFFF);
        Definir(CM_DECONNEXION, "CM_DECONNEXION", 16, 16);
        DefinirOrdreReseau(CM_ANNULER_LOGIN, "CM_ANNULER_LOGIN", 0, 0, nullptr);
    }

    void Definir(uint32_t AOrdre, const char* ANom, uint32_t AMin, uint32_t AMax)
    {
        DefinirOrdreReseau(AOrdre, QString::fromLatin1(ANom), AMin, AMax,
                           [this](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t AId, const void* AData,
                                  uint32_t ATaille) {
                               const auto* o = static_cast<const uint8_t*>(AData);
                               Recus.push_back({AId, AInfos, o ? Octets(o, o + ATaille) : Octets()});
                               if (LeverDansTraitement)
                                   throw Exception(QStringLiteral("échec du traitement"));
                               const size_t rang = Recus.size() - 1;
                               return rang < Reponses.size() ? bool(Reponses[rang]) : true;
                           });
    }

    using TCommunicationTrames::LireEnvoiOrdreReseau;
    using TCommunicationTrames::LireReponseOrdreReseau;

protected:
    void EnvoyerTrame(const TypeInfosEchange& AInfos, const QByteArray& AEnveloppe) override
    {
        Envois.push_back({AInfos, DeQByteArray(AEnveloppe)});
    }
    void SignalerMauvaisFormat(const sockaddr_in&, const QString&, const QString& ARaison) override
    {
        Rapports.push_back(ARaison);
    }
};

struct Essai
{
    TObjetPossede<TCommunicationEssai> C{Creer<TCommunicationEssai>()};
    TObjetPossede<TBufferDynamique> B{Creer<TBufferDynamique>(512u)};
    TypeFormatFluxDonnees Format;
    sockaddr_in Adresse{};

    void Recevoir(const Octets& AOctets)
    {
        B->Put(AOctets.data(), uint32_t(AOctets.size()));
        C->TraiterDonneesRecues(*B, Adresse, Format, QStringLiteral("machine"));
    }
};

QString TexteTailleErronee()
{
    return QStringLiteral("Exception (Taille erronée !) pendant le décodége de l'ordre");
}

} // namespace

TEST(TramesReseau, GoldenStoredBlockFrameDecodes)
{
    // A heartbeat written out byte by byte: envelope, zlib header, one stored block, Adler-32.
    const Octets trame{0x01, 0x01, 0x1A, 0x00, 0x00, 0x00, 0x78, 0x01, 0x01, 0x0F, 0x00, 0xF0, 0xFF, 0x01, 0x00, 0x03,
                       0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0xC9, 0x00, 0x31};
    ASSERT_EQ(trame, TrameZip(CM_DEMANDER_HOST, {}, 42, 2));
    Essai e;
    e.Recevoir(trame);
    ASSERT_EQ(e.C->Recus.size(), 1u);
    EXPECT_EQ(e.C->Recus[0].OrdreID, CM_DEMANDER_HOST);
    EXPECT_EQ(e.C->Recus[0].Infos, (TypeInfosEchange{42, TypeGenreEchange::GE_Unique}));
    EXPECT_TRUE(e.C->Recus[0].Donnees.empty());
    EXPECT_TRUE(e.C->Rapports.empty());
    EXPECT_TRUE(e.B->EstVide());
}

TEST(TramesReseau, GoldenFramesOfEveryFormatAndSeveralBlocks)
{
    const Octets hote = SuiteTramesReseau(10240);
    const Octets grand = SuiteTramesReseau(70000 + 277);
    struct Cas
    {
        const char* Nom;
        Octets Trame;
        TypeGenreFormatDonnees Reception;
        uint32_t OrdreAttendu;
        Octets DonneesAttendues;
    };
    const Cas cas[] = {
        {"format 0 is inflated too", Enveloppe(0, ZlibStocke(Message(CM_ENVOYER_HOST, 1, 2, SuiteTramesReseau(53)))),
         TypeGenreFormatDonnees::GFD_Zippees, CM_ENVOYER_HOST, SuiteTramesReseau(53)},
        {"host record at its maximum", TrameZip(CM_ENVOYER_HOST, hote), TypeGenreFormatDonnees::GFD_Zippees,
         CM_ENVOYER_HOST, hote},
        {"stream of two stored blocks",
         TrameZip(CM_ENVOYER_OrdreReseau, grand),
         TypeGenreFormatDonnees::GFD_Cryptees,
         0,
         {}},
        {"ciphered", TrameChiffree(TrameZip(CM_DECONNEXION, SuiteTramesReseau(16)), "cle"),
         TypeGenreFormatDonnees::GFD_Cryptees, CM_DECONNEXION, SuiteTramesReseau(16)},
        {"ciphered, large", TrameChiffree(TrameZip(CM_ENVOYER_OrdreReseau, grand), "cle"),
         TypeGenreFormatDonnees::GFD_Cryptees, CM_ENVOYER_OrdreReseau, grand},
    };
    for (const Cas& c : cas) {
        Essai e;
        e.Format.Genre = c.Reception;
        e.Format.Cle = QStringLiteral("cle");
        e.Recevoir(c.Trame);
        if (c.OrdreAttendu == 0) {
            // A clear frame on a ciphered connection.
            EXPECT_TRUE(e.C->Recus.empty()) << c.Nom;
            EXPECT_EQ(e.C->Rapports,
                      std::vector<QString>{QStringLiteral("Trame en clair refusée sur une connexion chiffrée")})
                << c.Nom;
            continue;
        }
        ASSERT_EQ(e.C->Recus.size(), 1u) << c.Nom;
        EXPECT_EQ(e.C->Recus[0].OrdreID, c.OrdreAttendu) << c.Nom;
        EXPECT_EQ(e.C->Recus[0].Donnees, c.DonneesAttendues) << c.Nom;
        EXPECT_TRUE(e.C->Rapports.empty()) << c.Nom;
    }
}

TEST(TramesReseau, AFrameDeliveredByteByByteIsDispatchedOnceAtItsLastByte)
{
    for (bool chiffre : {false, true}) {
        Essai e;
        Octets trame = TrameZip(CM_ENVOYER_HOST, SuiteTramesReseau(60));
        if (chiffre) {
            trame = TrameChiffree(trame, "k");
            e.Format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
            e.Format.Cle = QStringLiteral("k");
        }
        for (size_t i = 0; i < trame.size(); ++i) {
            e.Recevoir({trame[i]});
            ASSERT_EQ(e.C->Recus.size(), i + 1 == trame.size() ? 1u : 0u) << i;
            ASSERT_EQ(e.B->GetSize(), i + 1 == trame.size() ? 0u : uint32_t(i + 1));
        }
        EXPECT_EQ(e.C->Recus[0].Donnees, SuiteTramesReseau(60));
        EXPECT_TRUE(e.C->Rapports.empty());
    }
}

TEST(TramesReseau, AHandlerAnsweringFalseHoldsTheNextFrameUntilMoreBytesArrive)
{
    Essai e;
    e.C->Reponses = {false, true, true};
    Octets deux = TrameZip(CM_DEMANDER_HOST, {}, 1);
    const Octets seconde = TrameZip(CM_DEMANDER_HOST, {}, 2);
    deux.insert(deux.end(), seconde.begin(), seconde.end());
    e.Recevoir(deux);
    ASSERT_EQ(e.C->Recus.size(), 1u);
    EXPECT_EQ(e.C->Recus[0].Infos.IdentConnexion, 1);
    EXPECT_EQ(e.B->GetSize(), uint32_t(seconde.size()));
    e.Recevoir(TrameZip(CM_DEMANDER_HOST, {}, 3));
    ASSERT_EQ(e.C->Recus.size(), 3u);
    EXPECT_EQ(e.C->Recus[1].Infos.IdentConnexion, 2);
    EXPECT_EQ(e.C->Recus[2].Infos.IdentConnexion, 3);

    // A handler that raises stops the reading the same way.
    Essai f;
    f.C->LeverDansTraitement = true;
    f.Recevoir(deux);
    EXPECT_EQ(f.C->Recus.size(), 1u);
    EXPECT_EQ(f.B->GetSize(), uint32_t(seconde.size()));
}

TEST(TramesReseau, EnvelopeFaultsClearTheBufferWithTheirReport)
{
    auto taille = [](int64_t ATaille, uint8_t AFormat) {
        Octets t{1, AFormat};
        Ajouter32(t, uint32_t(ATaille));
        return t;
    };
    struct Cas
    {
        const char* Nom;
        Octets Octets_;
        TypeGenreFormatDonnees Reception;
        QString Rapport;
    };
    const QString erronee = TexteTailleErronee();
    const Cas cas[] = {
        {"version 2", {2, 1, 0, 0, 0, 0}, TypeGenreFormatDonnees::GFD_Zippees, "Version 2 non supportée"},
        {"version 0", {0}, TypeGenreFormatDonnees::GFD_Zippees, "Version 0 non supportée"},
        {"format 3", {1, 3}, TypeGenreFormatDonnees::GFD_Zippees, "Format 3 inconnu"},
        {"format 255", {1, 255, 9, 9}, TypeGenreFormatDonnees::GFD_Zippees, "Format 255 inconnu"},
        {"size 0xC800001 zipped", taille(0xC800001, 1), TypeGenreFormatDonnees::GFD_Cryptees, erronee},
        {"size 0xC800001 ciphered", taille(0xC800001, 2), TypeGenreFormatDonnees::GFD_Cryptees, erronee},
        {"size -1 zipped", taille(-1, 1), TypeGenreFormatDonnees::GFD_Cryptees, erronee},
        {"size -1 ciphered", taille(-1, 2), TypeGenreFormatDonnees::GFD_Cryptees, erronee},
        {"size 0", taille(0, 1), TypeGenreFormatDonnees::GFD_Zippees, erronee},
        {"above the cap before authentication", taille(65537, 1), TypeGenreFormatDonnees::GFD_Zippees, erronee},
    };
    for (const Cas& c : cas) {
        Essai e;
        e.Format.Genre = c.Reception;
        Octets octets = c.Octets_;
        // A good frame behind it is lost with the buffer.
        const Octets suivante = TrameZip(CM_DEMANDER_HOST, {});
        octets.insert(octets.end(), suivante.begin(), suivante.end());
        e.Recevoir(octets);
        EXPECT_EQ(e.C->Rapports, std::vector<QString>{c.Rapport}) << c.Nom;
        EXPECT_TRUE(e.B->EstVide()) << c.Nom;
        EXPECT_TRUE(e.C->Recus.empty()) << c.Nom;
    }
}

TEST(TramesReseau, SizeBoundsThatAreAcceptedWaitForTheirPayload)
{
    struct Cas
    {
        uint32_t Taille;
        TypeGenreFormatDonnees Reception;
    };
    const Cas cas[] = {
        {0xC800000, TypeGenreFormatDonnees::GFD_Cryptees},
        {65536, TypeGenreFormatDonnees::GFD_Zippees},
        {2, TypeGenreFormatDonnees::GFD_Zippees},
    };
    for (const Cas& c : cas) {
        Essai e;
        e.Format.Genre = c.Reception;
        Octets t{1, 1};
        Ajouter32(t, c.Taille);
        t.push_back(0x78);
        e.Recevoir(t);
        EXPECT_TRUE(e.C->Rapports.empty()) << c.Taille;
        EXPECT_EQ(e.B->GetSize(), uint32_t(t.size())) << c.Taille;
    }
}

TEST(TramesReseau, DispatchReportsAndBounds)
{
    struct Cas
    {
        const char* Nom;
        uint32_t Ordre;
        size_t Taille;
        int RecusAttendus;
        QString Rapport;
    };
    const Cas cas[] = {
        {"host record of 52 bytes", CM_ENVOYER_HOST, 52, 0,
         "Taille erronée (52 hors de [53,10240])pour ordre CM_ENVOYER_HOST (0x6)"},
        {"host record of 53 bytes", CM_ENVOYER_HOST, 53, 1, ""},
        {"host record of 10240 bytes", CM_ENVOYER_HOST, 10240, 1, ""},
        {"host record of 10241 bytes", CM_ENVOYER_HOST, 10241, 0,
         "Taille erronée (10241 hors de [53,10240])pour ordre CM_ENVOYER_HOST (0x6)"},
        {"unknown code", 0x12345, 0, 0, "Ordre réseau (0x12345) non trouvé"},
        {"heartbeat", CM_ORDRE_NUL, 0, 0, ""},
        {"heartbeat with data", CM_ORDRE_NUL, 3, 0, "Heart bit avec paramètres (taille paramètres = 3)"},
        {"row without a handler", CM_ANNULER_LOGIN, 0, 0, ""},
    };
    for (const Cas& c : cas) {
        Essai e;
        Octets octets = TrameZip(c.Ordre, SuiteTramesReseau(c.Taille));
        const Octets suivante = TrameZip(CM_DEMANDER_HOST, {});
        octets.insert(octets.end(), suivante.begin(), suivante.end());
        e.Recevoir(octets);
        const bool sansTraitement = c.Ordre == CM_ANNULER_LOGIN;
        // The frame is consumed; the next one is read unless the row had no handler.
        ASSERT_EQ(e.C->Recus.size(), size_t(c.RecusAttendus + (sansTraitement ? 0 : 1))) << c.Nom;
        EXPECT_EQ(e.B->GetSize(), sansTraitement ? uint32_t(suivante.size()) : 0u) << c.Nom;
        if (c.RecusAttendus == 1) {
            EXPECT_EQ(e.C->Recus[0].Donnees, SuiteTramesReseau(c.Taille)) << c.Nom;
        }
        EXPECT_EQ(e.C->Rapports, c.Rapport.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.Rapport})
            << c.Nom;
    }
}

TEST(TramesReseau, MalformedMessagesAreDroppedAndReported)
{
    Octets bombe(1 << 20, 0);
    struct Cas
    {
        const char* Nom;
        Octets Trame;
        QString Rapport; // empty: dropped silently
    };
    auto zip = [](const Octets& AClair) {
        uLongf taille = compressBound(uLong(AClair.size()));
        Octets sortie(taille);
        compress2(sortie.data(), &taille, AClair.data(), uLong(AClair.size()), 9);
        sortie.resize(taille);
        return sortie;
    };
    Octets coupe = ZlibStocke(Message(CM_ENVOYER_HOST, 1, 2, SuiteTramesReseau(60)));
    coupe.resize(coupe.size() - 10);
    Octets abime = ZlibStocke(Message(CM_ENVOYER_HOST, 1, 2, SuiteTramesReseau(60)));
    abime.back() ^= 1;
    const QString abimee = QStringLiteral("Trame mal formée : données compressées abîmées ou plus courtes qu'annoncé");
    // A ciphered frame whose inner size claims more than its block holds.
    Octets interieure = TrameZip(CM_ENVOYER_HOST, SuiteTramesReseau(60));
    interieure[2] = uint8_t(interieure[2] + 1);
    const Cas cas[] = {
        {"negative data size",
         Enveloppe(1, ZlibStocke(Message(CM_ENVOYER_HOST, 1, 2, SuiteTramesReseau(60), 0xFFFFFFF0))),
         "Trame mal formée : taille des données négative"},
        {"inflates past its announced size",
         Enveloppe(1, ZlibStocke(Message(CM_ENVOYER_HOST, 1, 2, SuiteTramesReseau(60), 55))),
         "Trame mal formée : données au-delà de la taille annoncée"},
        {"inflate bomb under a small row", Enveloppe(1, zip(Message(CM_ENVOYER_HOST, 1, 2, bombe, 100))),
         "Trame mal formée : données au-delà de la taille annoncée"},
        {"inflates short of its announced size",
         Enveloppe(1, ZlibStocke(Message(CM_ENVOYER_HOST, 1, 2, SuiteTramesReseau(60), 70))), abimee},
        {"zlib stream cut", Enveloppe(1, coupe), abimee},
        {"zlib checksum wrong", Enveloppe(1, abime), abimee},
        {"not zlib at all", Enveloppe(1, SuiteTramesReseau(40)), abimee},
        {"header shorter than 15 bytes", Enveloppe(1, ZlibStocke(SuiteTramesReseau(14))),
         "Trame mal formée : message plus court que son en-tête"},
        {"ciphered frame on a clear connection", TrameChiffree(TrameZip(CM_DEMANDER_HOST, {}), "k"), ""},
    };
    for (const Cas& c : cas) {
        Essai e;
        Octets octets = c.Trame;
        const Octets suivante = TrameZip(CM_DEMANDER_HOST, {});
        octets.insert(octets.end(), suivante.begin(), suivante.end());
        e.Recevoir(octets);
        // Only the frame is lost: the next one is read.
        ASSERT_EQ(e.C->Recus.size(), 1u) << c.Nom;
        EXPECT_EQ(e.C->Recus[0].OrdreID, CM_DEMANDER_HOST) << c.Nom;
        EXPECT_EQ(e.C->Rapports, c.Rapport.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.Rapport})
            << c.Nom;
    }

    // Ciphered faults, on a ciphered connection.
    const Cas chiffres[] = {
        {"inner size beyond its block", TrameChiffree(interieure, "k"),
         "Trame mal formée : trame intérieure plus grande que son bloc"},
        {"another key", TrameChiffree(TrameZip(CM_DEMANDER_HOST, {}), "autre"), ""},
    };
    for (const Cas& c : chiffres) {
        Essai e;
        e.Format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        e.Format.Cle = QStringLiteral("k");
        Octets octets = c.Trame;
        const Octets suivante = TrameChiffree(TrameZip(CM_DEMANDER_HOST, {}), "k");
        octets.insert(octets.end(), suivante.begin(), suivante.end());
        e.Recevoir(octets);
        ASSERT_EQ(e.C->Recus.size(), 1u) << c.Nom;
        EXPECT_EQ(e.C->Rapports, c.Rapport.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.Rapport})
            << c.Nom;
    }

    // An inconsistent block header is an exception while decoding: the buffer goes with it.
    Essai e;
    e.Format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
    e.Format.Cle = QStringLiteral("k");
    Octets faux = TrameChiffree(TrameZip(CM_DEMANDER_HOST, {}), "k");
    faux[6 + 32] ^= 1;
    const Octets suivante = TrameChiffree(TrameZip(CM_DEMANDER_HOST, {}), "k");
    faux.insert(faux.end(), suivante.begin(), suivante.end());
    e.Recevoir(faux);
    EXPECT_TRUE(e.C->Recus.empty());
    EXPECT_TRUE(e.B->EstVide());
    ASSERT_EQ(e.C->Rapports.size(), 1u);
    EXPECT_EQ(e.C->Rapports[0],
              QStringLiteral("Exception (Échec de l'opération de chiffrement) pendant le décodége de l'ordre"));
}

TEST(TramesReseau, TheReceptionFormatIsReadAgainForEveryFrame)
{
    // The first frame's handler switches the connection to ciphering: the clear frame that
    // follows it in the same read is refused.
    Essai e;
    e.C->DefinirOrdreReseau(0x40104, "CM_REPONDRE_AUTHENTIFICATION", 0, 0,
                            [&e](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) {
                                e.Format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
                                e.Format.Cle = QStringLiteral("session");
                                return true;
                            });
    Octets octets = TrameZip(0x40104, {});
    const Octets claire = TrameZip(CM_DEMANDER_HOST, {});
    const Octets chiffree = TrameChiffree(TrameZip(CM_DEMANDER_HOST, {}, 9), "session");
    octets.insert(octets.end(), claire.begin(), claire.end());
    octets.insert(octets.end(), chiffree.begin(), chiffree.end());
    e.Recevoir(octets);
    ASSERT_EQ(e.C->Recus.size(), 1u);
    EXPECT_EQ(e.C->Recus[0].Infos.IdentConnexion, 9);
    EXPECT_EQ(e.C->Rapports, std::vector<QString>{QStringLiteral("Trame en clair refusée sur une connexion chiffrée")});
}

TEST(TramesReseau, SentFramesDecodeWithPlainZlib)
{
    for (int niveau : {NiveauCompressionDefaut, NiveauCompressionRapide}) {
        Essai e;
        e.C->SetNiveauCompression(niveau);
        std::vector<QByteArray> parties{QByteArray("CCC"), QByteArray("BB"), QByteArray("A")};
        e.C->EnvoyerOrdre({5, TypeGenreEchange::GE_TousLogues}, 0x70010, parties, 0);
        EXPECT_TRUE(parties.empty());
        ASSERT_EQ(e.C->Envois.size(), 1u);
        const Octets& env = e.C->Envois[0].Enveloppe;
        ASSERT_GE(env.size(), 6u);
        EXPECT_EQ(env[0], 1);
        EXPECT_EQ(env[1], 1);
        uint32_t n = 0;
        std::memcpy(&n, env.data() + 2, 4);
        ASSERT_EQ(n, env.size() - 6);
        Octets clair(64);
        uLongf taille = uLongf(clair.size());
        ASSERT_EQ(uncompress(clair.data(), &taille, env.data() + 6, uLong(n)), Z_OK);
        clair.resize(taille);
        // The parts come out last to first, after the header.
        EXPECT_EQ(clair, Message(0x70010, 5, 1, {'A', 'B', 'B', 'C', 'C', 'C'}));
    }
}

// A message under the stored threshold goes out as a zlib stream of stored blocks, byte for
// byte the hand-written stream of the test peers; from the threshold on, it is deflated. Both
// read back through the frame reader.
TEST(TramesReseau, SmallFramesTravelStoredAndLargerOnesDeflated)
{
    Essai e;
    const TypeInfosEchange infos{3, TypeGenreEchange::GE_Unique};
    e.C->EnvoyerOrdreRecord(infos, CM_DECONNEXION, Suite(16).data(), 16);
    e.C->EnvoyerOrdre(infos, CM_DEMANDER_HOST);
    const size_t justeDessous = TailleMaxMessageStocke - TailleEnteteMessage - 1;
    const Octets bas(justeDessous, 0x61), haut(justeDessous + 1, 0x61);
    e.C->EnvoyerOrdreRecord(infos, CM_ENVOYER_HOST, bas.data(), int(bas.size()));
    e.C->EnvoyerOrdreRecord(infos, CM_ENVOYER_HOST, haut.data(), int(haut.size()));
    ASSERT_EQ(e.C->Envois.size(), 4u);
    EXPECT_EQ(e.C->Envois[0].Enveloppe, TrameZip(CM_DECONNEXION, Suite(16), 3, 2));
    EXPECT_EQ(e.C->Envois[1].Enveloppe, TrameZip(CM_DEMANDER_HOST, {}, 3, 2));
    EXPECT_EQ(e.C->Envois[2].Enveloppe, TrameZip(CM_ENVOYER_HOST, bas, 3, 2));
    // A threshold's worth of one letter deflates to a few dozen bytes.
    EXPECT_LT(e.C->Envois[3].Enveloppe.size(), 100u);
    for (const Envoi& envoi : e.C->Envois)
        e.Recevoir(envoi.Enveloppe);
    ASSERT_EQ(e.C->Recus.size(), 4u);
    EXPECT_EQ(e.C->Recus[2].Donnees, bas);
    EXPECT_EQ(e.C->Recus[3].Donnees, haut);
    EXPECT_TRUE(e.C->Rapports.empty());
}

TEST(TramesReseau, SentOrdersRoundTripAndTheirHeadsDecode)
{
    Essai e;
    TypeChaineCourte128 nom(QString(200, QChar(u'x')));
    QByteArray ordre("corps de l'ordre");
    e.C->EnvoyerOrdreReseau({3, TypeGenreEchange::GE_Unique}, nom, 0x40, 8, ordre);
    EXPECT_TRUE(ordre.isEmpty());
    e.C->RepondreOrdreReseau({3, TypeGenreEchange::GE_Unique}, TypeChaineCourte128(QStringLiteral("TReponse")), "ok",
                             2);
    e.C->EnvoyerOrdreRecord({3, TypeGenreEchange::GE_Unique}, CM_DECONNEXION, SuiteTramesReseau(16).data(), 16);
    e.C->EnvoyerOrdre({3, TypeGenreEchange::GE_Unique}, CM_DEMANDER_HOST);
    ASSERT_EQ(e.C->Envois.size(), 4u);
    for (const Envoi& envoi : e.C->Envois)
        e.Recevoir(envoi.Enveloppe);
    ASSERT_EQ(e.C->Recus.size(), 4u);
    EXPECT_TRUE(e.C->Rapports.empty());

    TypeEnvoiOrdreReseau envoi;
    const Octets& d = e.C->Recus[0].Donnees;
    ASSERT_TRUE(e.C->LireEnvoiOrdreReseau(e.Adresse, {}, d.data(), uint32_t(d.size()), envoi));
    EXPECT_EQ(envoi.Version, 1);
    EXPECT_EQ(envoi.InfosEchange, (TypeInfosEchange{3, TypeGenreEchange::GE_Unique}));
    // The name is cut to 128 characters, the rest of the record zero.
    EXPECT_EQ(QString(envoi.NomOrdre), QString(128, QChar(u'x')));
    EXPECT_EQ(envoi.AutorisationsSpeciales, 0x40);
    EXPECT_EQ(envoi.IdentifiantInterlocuteur, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(envoi.Ordre), int(envoi.TailleOrdre)), "corps de l'ordre");

    // A shorter name: the characters past it are zero on the wire.
    TypeReponseOrdreReseau reponse;
    const Octets& r = e.C->Recus[1].Donnees;
    ASSERT_EQ(r.size(), 264u);
    EXPECT_EQ(r[0], 8);
    EXPECT_TRUE(std::all_of(r.begin() + 2 + 16, r.begin() + 258, [](uint8_t o) { return o == 0; }));
    ASSERT_TRUE(e.C->LireReponseOrdreReseau(e.Adresse, {}, r.data(), uint32_t(r.size()), reponse));
    EXPECT_EQ(QString(reponse.NomOrdre), QStringLiteral("TReponse"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reponse.Reponse), int(reponse.TailleReponse)), "ok");
    EXPECT_EQ(e.C->Recus[2].Donnees, SuiteTramesReseau(16));
}

// Answers are written into one working block, reused from one to the next: whatever size came
// before, each frame holds its own answer and nothing of the one before it.
TEST(TramesReseau, AnswersOfChangingSizesEachCarryTheirOwnBytes)
{
    Essai e;
    const TypeInfosEchange infos{3, TypeGenreEchange::GE_Unique};
    const TypeChaineCourte128 nom(QStringLiteral("TReponse"));
    const size_t tailles[] = {TailleMaxMessageStocke * 2, 3, 0, 700, TailleMaxMessageStocke - 300, 1};
    std::vector<Octets> attendus;
    for (const size_t taille : tailles) {
        Octets reponse = SuiteTramesReseau(taille);
        for (uint8_t& o : reponse)
            o = uint8_t(o ^ taille);
        Octets donnees(TailleEnteteReponseOrdreReseau);
        EcrireChaineCourte128(nom, donnees.data());
        for (int i = 0; i < 4; ++i)
            donnees[258 + size_t(i)] = uint8_t(taille >> (8 * i));
        donnees.insert(donnees.end(), reponse.begin(), reponse.end());
        attendus.push_back(donnees);
        e.C->RepondreOrdreReseau(infos, nom, reponse.data(), uint32_t(reponse.size()));
    }
    ASSERT_EQ(e.C->Envois.size(), std::size(tailles));
    for (size_t i = 0; i < std::size(tailles); ++i) {
        // Below the stored threshold, the frame is the hand-written one byte for byte.
        if (TailleEnteteMessage + attendus[i].size() < TailleMaxMessageStocke) {
            EXPECT_EQ(e.C->Envois[i].Enveloppe,
                      Enveloppe(1, ZlibStocke(Message(CM_REPONDRE_OrdreReseau, 3, uint8_t(TypeGenreEchange::GE_Unique),
                                                      attendus[i]))))
                << tailles[i];
        }
        e.Recevoir(e.C->Envois[i].Enveloppe);
    }
    ASSERT_EQ(e.C->Recus.size(), std::size(tailles));
    for (size_t i = 0; i < std::size(tailles); ++i) {
        EXPECT_EQ(e.C->Recus[i].Donnees, attendus[i]) << tailles[i];
    }
    EXPECT_TRUE(e.C->Rapports.empty());
}

TEST(TramesReseau, MalformedOrderHeadsAreReported)
{
    Essai e;
    TypeChaineCourte128 nom(QStringLiteral("TOrdre"));
    QByteArray ordre("0123456789");
    e.C->EnvoyerOrdreReseau({1, TypeGenreEchange::GE_Unique}, nom, 0, 0, ordre);
    e.Recevoir(e.C->Envois[0].Enveloppe);
    const Octets bon = e.C->Recus[0].Donnees;
    struct Cas
    {
        const char* Nom;
        size_t Position;
        uint8_t Valeur;
        QString Rapport;
    };
    const Cas cas[] = {
        {"order size one beyond its data", 273, 11, "Trame mal formée : taille de l'ordre au-delà de ses données"},
        {"order size far beyond", 276, 0xFF, "Trame mal formée : taille de l'ordre au-delà de ses données"},
        {"name of 129 characters", 7, 129, "Trame mal formée : nom d'ordre de plus de 128 caractères"},
    };
    for (const Cas& c : cas) {
        Octets d = bon;
        d[c.Position] = c.Valeur;
        e.C->Rapports.clear();
        TypeEnvoiOrdreReseau envoi;
        EXPECT_FALSE(e.C->LireEnvoiOrdreReseau(e.Adresse, {}, d.data(), uint32_t(d.size()), envoi)) << c.Nom;
        EXPECT_EQ(e.C->Rapports, std::vector<QString>{c.Rapport}) << c.Nom;
    }
    Octets juste = bon;
    juste[273] = 10;
    TypeEnvoiOrdreReseau envoi;
    EXPECT_TRUE(e.C->LireEnvoiOrdreReseau(e.Adresse, {}, juste.data(), uint32_t(juste.size()), envoi));

    Octets reponse(262, 0);
    reponse[0] = 129;
    TypeReponseOrdreReseau r;
    EXPECT_FALSE(e.C->LireReponseOrdreReseau(e.Adresse, {}, reponse.data(), 262, r));
    reponse[0] = 0;
    reponse[258] = 1;
    EXPECT_FALSE(e.C->LireReponseOrdreReseau(e.Adresse, {}, reponse.data(), 262, r));
}

TEST(TramesReseau, TwoCipheredReceiversGetFramesOfEqualSizeAndDifferentBytes)
{
    Essai e;
    e.C->EnvoyerOrdreRecord({0, TypeGenreEchange::GE_TousLogues}, CM_DECONNEXION, SuiteTramesReseau(16).data(), 16);
    const QByteArray enveloppe(reinterpret_cast<const char*>(e.C->Envois[0].Enveloppe.data()),
                               qsizetype(e.C->Envois[0].Enveloppe.size()));
    TypeFormatFluxDonnees a, b, zip, clair;
    a.Genre = b.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
    a.Cle = b.Cle = QStringLiteral("meme cle");
    clair.Genre = TypeGenreFormatDonnees::GFD_EnClair;
    QByteArray ta, tb, tz, tc;
    ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(enveloppe, a, ta));
    ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(enveloppe, b, tb));
    ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(enveloppe, zip, tz));
    EXPECT_FALSE(TCommunicationTrames::PreparerTrameDestinataire(enveloppe, clair, tc));
    EXPECT_EQ(tz, enveloppe);
    EXPECT_EQ(ta.size(), tb.size());
    EXPECT_EQ(ta.size(), 6 + TChiffreurClientServeur::TailleApresChiffrement(int(enveloppe.size())));
    EXPECT_NE(ta, tb);
    EXPECT_EQ(ta.left(2), QByteArray("\x01\x02", 2));
    for (const QByteArray& t : {ta, tb}) {
        Essai r;
        r.Format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        r.Format.Cle = QStringLiteral("meme cle");
        r.Recevoir(DeQByteArray(t));
        ASSERT_EQ(r.C->Recus.size(), 1u);
        EXPECT_EQ(r.C->Recus[0].Donnees, SuiteTramesReseau(16));
    }
}

TEST(TramesReseau, OrderTable)
{
    Essai e;
    EXPECT_EQ(e.C->StrOrdreReseau(0xA0002), QStringLiteral("a0002"));
    EXPECT_EQ(e.C->StrOrdreReseau(CM_ENVOYER_HOST), QStringLiteral("CM_ENVOYER_HOST"));
    const TypeOrdreReseau* ordre = e.C->TableOrdreReseau().Chercher(CM_ENVOYER_OrdreReseau);
    ASSERT_NE(ordre, nullptr);
    EXPECT_EQ(ordre->TailleMax, 0xC800000u);
    EXPECT_THROW(e.C->DefinirOrdreReseau(CM_ENVOYER_HOST, "bis", 0, 0, nullptr), Exception);
    EXPECT_EQ(e.C->StrOrdreReseau(CM_ENVOYER_HOST), QStringLiteral("CM_ENVOYER_HOST"));
}

// The data size a ciphered frame's message announces is read from the start of its payload that
// came, deciphered and inflated apart, whatever its stream (deflated, stored), behind whole frames
// too; not before enough of it came, and not from a head whose sizes do not match.
TEST(TramesReseau, LaTailleDesDonneesAnnonceeSeLitAuDebutDeLaChargeChiffreeQuiEstArrivee)
{
    constexpr int64_t Mio = 1024 * 1024;
    const QString cle = QStringLiteral("cle-apercu");
    TChiffreurClientServeur chiffreur(cle);
    // Data that compresses, but for its first 128 KiB: more on the wire than a look takes.
    Octets donnees = SuiteTramesReseau(size_t(3 * Mio));
    std::mt19937 hasard(5);
    for (size_t i = 0; i < 128 * 1024; ++i)
        donnees[i] = uint8_t(hasard());
    const Octets message = Message(CM_ENVOYER_OrdreReseau, 7, 2, donnees);
    uLongf taille = compressBound(uLong(message.size()));
    Octets zip(taille);
    ASSERT_EQ(compress2(zip.data(), &taille, message.data(), uLong(message.size()), 6), Z_OK);
    zip.resize(taille);
    const Octets deflatee = TrameChiffree(Enveloppe(1, zip), cle);
    // Stored: the message's head is in its first two cipher blocks.
    const Octets stockee =
        TrameChiffree(Enveloppe(1, ZlibStocke(Message(CM_ENVOYER_OrdreReseau, 7, 2, Octets(100), 5 * Mio))), cle);
    Octets abimee = deflatee;
    abimee[TailleEnteteTrame + 32] ^= 1;
    const Octets petite = TrameChiffree(TrameZip(CM_DECONNEXION, SuiteTramesReseau(16)), cle);
    Octets derriere = petite;
    derriere.insert(derriere.end(), deflatee.begin(), deflatee.end());
    const uint32_t apres = TailleEnteteTrame + ApercuCharge;
    const struct
    {
        const char* Nom;
        const Octets& Trame;
        uint32_t Debut;
        uint32_t Lus;
        int64_t Attendue;
    } cas[] = {
        {"deflated, its cipher's head alone", deflatee, 0, TailleEnteteTrame + 40, -1},
        {"deflated, one cipher block", deflatee, 0, TailleEnteteTrame + 56, -1},
        {"deflated, a look's worth", deflatee, 0, apres, 3 * Mio},
        {"deflated, far more", deflatee, 0, apres + 100000, 3 * Mio},
        {"stored, one block short", stockee, 0, TailleEnteteTrame + 40 + 16, -1},
        {"stored, two blocks", stockee, 0, TailleEnteteTrame + 40 + 32, 5 * Mio},
        {"sizes that do not match", abimee, 0, apres, -1},
        {"behind a whole frame", derriere, uint32_t(petite.size()), apres, 3 * Mio},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TObjetPossede<TBufferDynamique> buffer{Creer<TBufferDynamique>(512u)};
        ASSERT_TRUE(buffer->Put(c.Trame.data(), c.Debut + c.Lus));
        uint32_t debut = 0;
        const uint32_t charge = TailleTrameChiffreeEnTete(*buffer, &debut);
        ASSERT_EQ(charge, uint32_t(c.Trame.size() - c.Debut - TailleEnteteTrame));
        EXPECT_EQ(debut, c.Debut + TailleEnteteTrame);
        EXPECT_EQ(TailleDonneesAnnonceeEnTete(*buffer, debut, charge, chiffreur), c.Attendue);
        // Nothing read: the frame is read whole as before.
        EXPECT_EQ(buffer->GetSize(), c.Debut + c.Lus);
    }
}

// The connection's last look names its frame: a frame looked at again gives what the look
// found without a look, another of the same size is looked at afresh, and a frame whose start
// trickles in is looked at once its start doubled, never answered a size its start does not say.
TEST(TramesReseau, LeDernierApercuSertASaTrameSeuleEtSeRefaitQuandSonDebutDouble)
{
    constexpr int64_t Mio = 1024 * 1024;
    const QString cle = QStringLiteral("cle-apercu");
    TChiffreurClientServeur chiffreur(cle);
    const auto trame = [&](int64_t AAnnonce) {
        return TrameChiffree(
            Enveloppe(1, ZlibStocke(Message(CM_ENVOYER_OrdreReseau, 7, 2, SuiteTramesReseau(20000), AAnnonce))), cle);
    };
    const Octets petite = trame(20000);
    const Octets grande = trame(5 * Mio);
    ASSERT_EQ(petite.size(), grande.size());
    const auto regarder = [&](const Octets& ATrame, uint32_t ALus, TypeApercuDonnees& AApercu) {
        TObjetPossede<TBufferDynamique> buffer{Creer<TBufferDynamique>(512u)};
        EXPECT_TRUE(buffer->Put(ATrame.data(), ALus));
        uint32_t debut = 0;
        const uint32_t charge = TailleTrameChiffreeEnTete(*buffer, &debut);
        return TailleDonneesAnnonceeEnTete(*buffer, debut, charge, chiffreur, &AApercu);
    };
    const uint32_t entier = TailleEnteteTrame + ApercuCharge;
    TypeApercuDonnees apercu;
    EXPECT_EQ(regarder(petite, entier, apercu), 20000);
    EXPECT_EQ(regarder(petite, entier + 1000, apercu), 20000);
    EXPECT_EQ(apercu.Regards, 1u);
    EXPECT_EQ(regarder(grande, entier, apercu), 5 * Mio);
    EXPECT_EQ(apercu.Regards, 2u);
    // A byte at a time: no size before its message's head came, then the right one.
    TypeApercuDonnees filet;
    const Octets suivante = trame(5 * Mio);
    for (uint32_t lus = TailleEnteteTrame + 1; lus <= entier; ++lus) {
        const int64_t vu = regarder(suivante, lus, filet);
        ASSERT_TRUE(vu == -1 || vu == 5 * Mio) << lus;
        if (lus >= 2 * (TailleEnteteTrame + TChiffreurClientServeur::TailleEntete + 32)) {
            ASSERT_EQ(vu, 5 * Mio) << lus;
        }
    }
    EXPECT_LE(filet.Regards, 8u);
}

// A large payload off the loop is deciphered and digested in slices, as it is inflated: at once,
// it held its worker a third of a second for 199 MiB while other users' frames waited. Sliced,
// it gives what the whole did: the clear bytes, the digest checked, a damaged block refused.
TEST(TramesReseau, UneGrandeChargeChiffreeEstDechiffreeParTranches)
{
    constexpr size_t Mio = 1024 * 1024;
    TChiffreurClientServeur modele(QStringLiteral("cle-tranches"));
    // A frame whose inner frame is small and junk (its zlib does not read), then 40 MiB more.
    std::vector<uint8_t> clair(6 + 10 + 40 * Mio, 0);
    clair[0] = 1;
    clair[1] = 0;
    const uint32_t interieure = 10;
    std::memcpy(clair.data() + 2, &interieure, 4);
    const QByteArray charge = modele.Chiffrer(clair.data(), int(clair.size()));
    const auto decoder = [&](const QByteArray& ACharge) {
        TObjetPossede<TBufferDynamique> buffer{Creer<TBufferDynamique>(512u)};
        buffer->Put(ACharge.constData(), uint32_t(ACharge.size()));
        TypeDecodageTrame decodage;
        decodage.Taille = uint64_t(ACharge.size());
        decodage.Octets = buffer->Detacher(uint32_t(ACharge.size()));
        decodage.Chiffreur = std::make_shared<TChiffreurClientServeur>(TChiffreurClientServeur::TypeCopie{}, modele);
        decodage.Bornes = std::make_shared<const TypeTableBornesOrdres>();
        int tranches = 1;
        while (decodage.DecoderTranche() != TTravauxHorsBoucle::TypeFinTranche::Fini)
            ++tranches;
        return std::make_pair(tranches, std::move(decodage));
    };
    const auto [tranches, decodage] = decoder(charge);
    EXPECT_GE(tranches, int(40 * Mio / TypeDecodageTrame::TrancheGonflage) + 1) << "deciphered in one piece";
    EXPECT_FALSE(decodage.Lue);
    EXPECT_TRUE(decodage.MalFormee) << "deciphered, then its zlib refused";
    EXPECT_FALSE(decodage.Rapport.isEmpty());

    // The same in slices as at once, for every size round a cipher block, and every damage refused.
    for (const size_t taille : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(31), size_t(64 * 1024 + 5)}) {
        std::vector<uint8_t> donnees(taille);
        for (size_t i = 0; i < taille; ++i)
            donnees[i] = uint8_t(i * 7 + 3);
        const QByteArray chiffre = modele.Chiffrer(donnees.data(), int(taille));
        for (const size_t morceau : {size_t(16), size_t(1000), 64 * Mio}) {
            for (const int abime : {-1, 0, 16, 40, int(chiffre.size()) - 1}) {
                QByteArray bloc = chiffre;
                if (abime >= 0)
                    bloc[abime] = char(bloc[abime] ^ 0x5A);
                TChiffreurClientServeur tranche(TChiffreurClientServeur::TypeCopie{}, modele);
                auto* octets = reinterpret_cast<uint8_t*>(bloc.data());
                int attendue = -1;
                try {
                    attendue = tranche.CommencerSurPlace(octets, int(bloc.size()));
                } catch (const EExceptionChiffrement&) {
                    ADD_FAILURE() << "header refused at " << abime;
                    continue;
                }
                EXPECT_EQ(attendue, int(taille));
                int appels = 1;
                while (!tranche.PoursuivreSurPlace(morceau))
                    ++appels;
                const int resultat = tranche.TermineSurPlace();
                QByteArray entier = chiffre;
                if (abime >= 0)
                    entier[abime] = char(entier[abime] ^ 0x5A);
                TChiffreurClientServeur seul(TChiffreurClientServeur::TypeCopie{}, modele);
                const int attendu = seul.DechiffrerSurPlace(reinterpret_cast<uint8_t*>(entier.data()), int(entier.size()));
                EXPECT_EQ(resultat, attendu) << taille << " bytes, slices of " << morceau << ", damaged at " << abime;
                EXPECT_EQ(resultat, abime < 0 ? int(taille) : -1);
                if (resultat > 0) {
                    EXPECT_EQ(std::memcmp(octets + TChiffreurClientServeur::TailleEntete, donnees.data(), taille), 0);
                }
                if (morceau == 16 && taille > 32) {
                    EXPECT_GE(appels, int(taille / 16));
                }
            }
        }
    }
}

} // namespace orv

namespace orv {

namespace {

// AClair ciphered by AModele as a payload the loop received whole, decoded a slice at a time under
// the bound ADuree, with data of ATailleMax bytes at most taken for the order 0xA0002: how many
// slices it took, and the decoding.
std::pair<int, std::unique_ptr<TypeDecodageTrame>> DecoderParTranches(TChiffreurClientServeur& AModele,
                                                                      const Octets& AClair,
                                                                      std::chrono::nanoseconds ADuree,
                                                                      uint32_t ATailleMax)
{
    const QByteArray charge = AModele.Chiffrer(AClair.data(), int(AClair.size()));
    TObjetPossede<TBufferDynamique> buffer{Creer<TBufferDynamique>(512u)};
    buffer->Put(charge.constData(), uint32_t(charge.size()));
    auto decodage = std::make_unique<TypeDecodageTrame>();
    decodage->Taille = uint64_t(charge.size());
    decodage->Octets = buffer->Detacher(uint32_t(charge.size()));
    decodage->Chiffreur = std::make_shared<TChiffreurClientServeur>(TChiffreurClientServeur::TypeCopie{}, AModele);
    decodage->Bornes =
        std::make_shared<const TypeTableBornesOrdres>(TypeTableBornesOrdres{{0xA0002, TypeBornesOrdre{0, ATailleMax}}});
    decodage->DureeTranche = ADuree;
    int tranches = 1;
    while (decodage->DecoderTranche() != TTravauxHorsBoucle::TypeFinTranche::Fini)
        ++tranches;
    return std::make_pair(tranches, std::move(decodage));
}

} // namespace

// A slice ends on time: it looks at its clock between pieces of about a millisecond of work at
// most each (on this machine a fresh page costs 5-25 ms a MiB), whatever the step: copying what
// the loop received, deciphering, inflating. Looked at every 512 KiB of inflation, a slice of
// 10 ms ran 12-50 ms under load, and the other parts' work waited that long. With a bound
// already past at every look, each slice is one piece: a piece copies or inflates 32 KiB at
// most and deciphers 64 KiB at most; and what comes out is what a decoding at once gives.
TEST(TramesReseau, UneTrancheSeTermineAuPlusTardUnPetitMorceauApresSaBorne)
{
    constexpr size_t Mio = 1024 * 1024;
    constexpr size_t Taille = 8 * Mio;
    TChiffreurClientServeur modele(QStringLiteral("cle-bornes"));
    const auto decoder = [&](const Octets& AClair, std::chrono::nanoseconds ADuree) {
        return DecoderParTranches(modele, AClair, ADuree, uint32_t(Taille));
    };

    // A small payload that inflates to 8 MiB of zeros.
    const Octets zeros(Taille, 0);
    Octets message = Message(0xA0002, 7, 2, zeros);
    uLongf tailleZip = compressBound(uLong(message.size()));
    Octets zip(tailleZip);
    ASSERT_EQ(compress2(zip.data(), &tailleZip, message.data(), uLong(message.size()), 6), Z_OK);
    zip.resize(tailleZip);
    const Octets gonflee = Enveloppe(1, zip);
    {
        const auto [tranches, decodage] = decoder(gonflee, std::chrono::nanoseconds(0));
        EXPECT_GE(tranches, int(Taille / (32 * 1024))) << "inflated in pieces of more than 32 KiB";
        ASSERT_TRUE(decodage->Lue) << decodage->Rapport.toStdString();
        ASSERT_EQ(decodage->Message.Donnees.size(), Taille);
        EXPECT_EQ(std::memcmp(decodage->Message.Donnees.data(), zeros.data(), Taille), 0);
        // Its bound not reached, the same frame goes in a few slices.
        const auto [entiere, seule] = decoder(gonflee, std::chrono::hours(1));
        EXPECT_LE(entiere, 5);
        EXPECT_TRUE(seule->Lue);
    }

    // A large payload, copied out of the loop's chunks and deciphered, then its junk refused.
    Octets junk(6 + 10 + Taille, 0);
    junk[0] = 1;
    const uint32_t interieure = 10;
    std::memcpy(junk.data() + 2, &interieure, 4);
    const auto [tranches, decodage] = decoder(junk, std::chrono::nanoseconds(0));
    EXPECT_GE(tranches, int(Taille / (32 * 1024) + Taille / (64 * 1024)))
        << "copied or deciphered in pieces of more than 32 and 64 KiB";
    EXPECT_FALSE(decodage->Lue);
    EXPECT_TRUE(decodage->MalFormee);
}

// The steps of a decoding that end within the slice's bound go on in the same slice: a small
// frame is decoded in one turn of the workers, where each step took one, each behind a slice of
// every other part's long work. A large order's preparation still takes a slice of its own.
TEST(TramesReseau, LesEtapesDUnePetiteTrameSeSuiventDansLaMemeTranche)
{
    TChiffreurClientServeur modele(QStringLiteral("cle-etapes"));
    const auto trame = [](const Octets& ADonnees) {
        const Octets message = Message(0xA0002, 7, 2, ADonnees);
        uLongf tailleZip = compressBound(uLong(message.size()));
        Octets zip(tailleZip);
        EXPECT_EQ(compress2(zip.data(), &tailleZip, message.data(), uLong(message.size()), 6), Z_OK);
        zip.resize(tailleZip);
        return Enveloppe(1, zip);
    };
    const Octets petites(16 * 1024, 0x5A);
    const auto [tranches, decodage] = DecoderParTranches(modele, trame(petites), std::chrono::hours(1), 1 << 20);
    EXPECT_EQ(tranches, 1);
    ASSERT_TRUE(decodage->Lue) << decodage->Rapport.toStdString();
    EXPECT_EQ(decodage->Message.Donnees.size(), petites.size());
    // Past the bound at every look, each step is a slice still.
    const auto [pasAPas, memes] = DecoderParTranches(modele, trame(petites), std::chrono::nanoseconds(0), 1 << 20);
    EXPECT_GE(pasAPas, 4);
    EXPECT_TRUE(memes->Lue);
}

} // namespace orv

namespace orv {

// What comes out does not bound an inflation's work: a zlib stream may hold millions of empty
// blocks (5 bytes each stored, 10 bits each fixed) before its message's head, between its data
// and after it, each costing work and giving nothing. Counted by what came out, a logged-in
// user's 199 MiB frame of them held its worker seconds in one piece, the head's read or the
// end's check included. Bounded by what is read too, each piece reads 16 KiB of the stream at
// most: with a bound past at every look, the empty blocks take a slice per piece, and the
// message comes out whole.
TEST(TramesReseau, LesBlocsVidesDuFluxSontLusParTranches)
{
    constexpr size_t Vides = 400 * 1024;
    const Octets donnees(32 * 1024, 0x2A);
    const Octets message = Message(0xA0002, 7, 2, donnees);
    // The message deflated alone and flushed to a byte, or in one stored block; then empty
    // stored blocks before and after it.
    Octets brut(compressBound(uLong(message.size())) + 64);
    z_stream flux{};
    ASSERT_EQ(deflateInit2(&flux, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    flux.next_in = const_cast<Bytef*>(message.data());
    flux.avail_in = uInt(message.size());
    flux.next_out = brut.data();
    flux.avail_out = uInt(brut.size());
    ASSERT_EQ(deflate(&flux, Z_SYNC_FLUSH), Z_OK);
    brut.resize(brut.size() - flux.avail_out);
    deflateEnd(&flux);
    const auto taille = uint16_t(message.size());
    Octets stocke{0x00, uint8_t(taille), uint8_t(taille >> 8), uint8_t(~taille), uint8_t(~taille >> 8)};
    stocke.insert(stocke.end(), message.begin(), message.end());
    const Octets vide{0x00, 0x00, 0x00, 0xFF, 0xFF};
    for (const Octets* corps : {&brut, &stocke}) {
        Octets zip{0x78, 0x01};
        for (size_t i = 0; i < Vides; ++i)
            zip.insert(zip.end(), vide.begin(), vide.end());
        zip.insert(zip.end(), corps->begin(), corps->end());
        for (size_t i = 0; i < Vides; ++i)
            zip.insert(zip.end(), vide.begin(), vide.end());
        zip.insert(zip.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF});
        const auto adler = uint32_t(adler32(adler32(0, nullptr, 0), message.data(), uInt(message.size())));
        zip.insert(zip.end(), {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)});
        const Octets clair = Enveloppe(1, zip);

        TChiffreurClientServeur modele(QStringLiteral("cle-vides"));
        const QByteArray charge = modele.Chiffrer(clair.data(), int(clair.size()));
        TObjetPossede<TBufferDynamique> buffer{Creer<TBufferDynamique>(512u)};
        buffer->Put(charge.constData(), uint32_t(charge.size()));
        TypeDecodageTrame decodage;
        decodage.Taille = uint64_t(charge.size());
        decodage.Octets = buffer->Detacher(uint32_t(charge.size()));
        decodage.Chiffreur = std::make_shared<TChiffreurClientServeur>(TChiffreurClientServeur::TypeCopie{}, modele);
        decodage.Bornes = std::make_shared<const TypeTableBornesOrdres>(
            TypeTableBornesOrdres{{0xA0002, TypeBornesOrdre{0, uint32_t(donnees.size())}}});
        decodage.DureeTranche = std::chrono::nanoseconds(0);
        int tranches = 1;
        while (decodage.DecoderTranche() != TTravauxHorsBoucle::TypeFinTranche::Fini)
            ++tranches;
        // Copied by 32 KiB, deciphered by 64 KiB: the rest are the stream's pieces of 16 KiB.
        const int dechiffrage = int(clair.size() / (32 * 1024) + clair.size() / (64 * 1024));
        EXPECT_GE(tranches - dechiffrage, int(2 * Vides * vide.size() / (16 * 1024)) - 2)
            << "empty blocks read in pieces of more than 16 KiB (" << (corps == &stocke ? "stored" : "deflated") << ")";
        ASSERT_TRUE(decodage.Lue) << decodage.Rapport.toStdString();
        ASSERT_EQ(decodage.Message.Donnees.size(), donnees.size());
        EXPECT_EQ(std::memcmp(decodage.Message.Donnees.data(), donnees.data(), donnees.size()), 0);
    }
}

} // namespace orv

namespace orv {

// A large frame's data is inflated into its payload's own block when the data stays behind what
// the stream has still to read (a stored or incompressible payload, what costs the first frame of
// a burst its fresh pages twice over otherwise): one block for the frame. Data that catches up
// with its stream goes to a block of its own, from the start (compressed) or from where it caught
// up (its bytes so far copied there by pieces); the message comes out whole every way.
TEST(TramesReseau, UneGrandeTrameSeGonfleDansLeBlocDeSaChargeQuandSesDonneesRestentDerriere)
{
    constexpr size_t Mio = 1024 * 1024;
    TChiffreurClientServeur modele(QStringLiteral("cle-sur-place"));
    const auto comprimer = [](const Octets& AClair, int AStrategie) {
        z_stream flux{};
        EXPECT_EQ(deflateInit2(&flux, 6, Z_DEFLATED, 15, 8, AStrategie), Z_OK);
        Octets zip(deflateBound(&flux, uLong(AClair.size())));
        flux.next_in = const_cast<Bytef*>(AClair.data());
        flux.avail_in = uInt(AClair.size());
        flux.next_out = zip.data();
        flux.avail_out = uInt(zip.size());
        EXPECT_EQ(deflate(&flux, Z_FINISH), Z_STREAM_END);
        zip.resize(flux.total_out);
        deflateEnd(&flux);
        return zip;
    };
    std::mt19937 hasard(5);
    Octets aleatoire(8 * Mio);
    for (uint8_t& o : aleatoire)
        o = uint8_t(hasard());
    // Zeros, then bytes that fixed codes make longer (9 bits each, a block written by hand):
    // behind its stream at the end, not on the way.
    Octets rattrape(512 * 1024, 0);
    for (size_t i = 0; i < 4 * Mio; ++i)
        rattrape.push_back(uint8_t(144 + hasard() % 112));
    const auto rattrapant = [&] {
        const Octets message = Message(0xA0002, 7, 2, rattrape);
        const size_t tete = TailleEnteteMessage + 512 * 1024;
        z_stream flux{};
        EXPECT_EQ(deflateInit(&flux, 6), Z_OK);
        Octets zip(deflateBound(&flux, uLong(tete)) + 64);
        flux.next_in = const_cast<Bytef*>(message.data());
        flux.avail_in = uInt(tete);
        flux.next_out = zip.data();
        flux.avail_out = uInt(zip.size());
        EXPECT_EQ(deflate(&flux, Z_SYNC_FLUSH), Z_OK);
        zip.resize(flux.total_out);
        deflateEnd(&flux);
        uint32_t accumule = 0;
        int bits = 0;
        const auto ecrire = [&](uint32_t AValeur, int ABits) {
            accumule |= AValeur << bits;
            for (bits += ABits; bits >= 8; bits -= 8, accumule >>= 8)
                zip.push_back(uint8_t(accumule));
        };
        // Huffman codes go most significant bit first.
        const auto code = [&](uint32_t ACode, int ABits) {
            uint32_t inverse = 0;
            for (int i = 0; i < ABits; ++i)
                inverse |= ((ACode >> i) & 1u) << (ABits - 1 - i);
            ecrire(inverse, ABits);
        };
        ecrire(1, 1);
        ecrire(1, 2);
        for (size_t i = tete; i < message.size(); ++i)
            code(0x190 + (message[i] - 144u), 9);
        code(0, 7);
        if (bits > 0)
            ecrire(0, 8 - bits);
        const uint32_t adler = uint32_t(adler32(adler32(0, nullptr, 0), message.data(), uInt(message.size())));
        for (int i = 3; i >= 0; --i)
            zip.push_back(uint8_t(adler >> (8 * i)));
        return zip;
    };
    const Octets stockees = SuiteTramesReseau(8 * Mio + 3);
    const Octets zeros(8 * Mio, 0);
    const struct
    {
        const char* Cas;
        const Octets& Donnees;
        Octets Zip;
        bool SurPlace;
        uint64_t Blocs;
    } cas[] = {
        {"stored", stockees, ZlibStocke(Message(0xA0002, 7, 2, stockees)), true, 1},
        {"deflated, incompressible", aleatoire, comprimer(Message(0xA0002, 7, 2, aleatoire), Z_DEFAULT_STRATEGY), true, 1},
        // Its payload, a few KiB, is no large block's.
        {"compressed", zeros, comprimer(Message(0xA0002, 7, 2, zeros), Z_DEFAULT_STRATEGY), false, 1},
        {"caught up on the way", rattrape, rattrapant(), false, 2},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cas);
        const Octets clair = Enveloppe(1, c.Zip);
        const QByteArray charge = modele.Chiffrer(clair.data(), int(clair.size()));
        TObjetPossede<TBufferDynamique> buffer{Creer<TBufferDynamique>(512u)};
        buffer->Put(charge.constData(), uint32_t(charge.size()));
        TReserveBlocsTrames reserve;
        auto decodage = std::make_unique<TypeDecodageTrame>();
        decodage->Taille = uint64_t(charge.size());
        decodage->Octets = buffer->Detacher(uint32_t(charge.size()));
        decodage->Chiffreur = std::make_shared<TChiffreurClientServeur>(TChiffreurClientServeur::TypeCopie{}, modele);
        decodage->Bornes = std::make_shared<const TypeTableBornesOrdres>(
            TypeTableBornesOrdres{{0xA0002, TypeBornesOrdre{0, uint32_t(16 * Mio)}}});
        decodage->Blocs = &reserve;
        // Every look at the clock ends the slice: the copy out of the payload's block goes by pieces.
        decodage->DureeTranche = std::chrono::nanoseconds(0);
        bool surPlaceVu = false;
        while (decodage->DecoderTranche() != TTravauxHorsBoucle::TypeFinTranche::Fini)
            surPlaceVu = surPlaceVu || decodage->SurPlace();
        ASSERT_TRUE(decodage->Lue) << decodage->Rapport.toStdString();
        ASSERT_EQ(decodage->Message.Donnees.size(), c.Donnees.size());
        EXPECT_EQ(std::memcmp(decodage->Message.Donnees.data(), c.Donnees.data(), c.Donnees.size()), 0);
        EXPECT_EQ(decodage->SurPlace(), c.SurPlace);
        EXPECT_EQ(reserve.BlocsCrees(), c.Blocs);
        const bool memeBloc =
            decodage->Message.Donnees.Octets.data_ptr().d_ptr() == decodage->Bloc.data_ptr().d_ptr();
        EXPECT_EQ(memeBloc, c.SurPlace);
        if (std::strcmp(c.Cas, "caught up on the way") == 0) {
            EXPECT_TRUE(surPlaceVu) << "went to its own block from the start";
        }
        // Handed on, then back: the frame's blocks all serve again.
        decodage->Message = TypeMessageRecu();
        decodage->Bloc = QByteArray();
        reserve.RendreInactifs([](std::shared_ptr<TBlocTrame>) {});
        EXPECT_EQ(reserve.NombreGardes(), c.Blocs);
    }
}

} // namespace orv

