#include "network/VclCommTcp.h"

#include "network/BlackListageClientServeur.h"
#include "network/BufferDynamique.h"
#include "network/ConstantesProtocole.h"
#include "network/OrdreInvocationService.h"
#include "network/Type_CommIp.h"
#include "network/tests/HorlogeReseauFactice.h"
#include "network/tests/SocketsFactices.h"
#include "platform/net/BoucleSockets.h"
#include "platform/rtl/RestitutionMemoire.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <QRandomGenerator>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orv {

namespace {

// The other end: writes frames as a peer would and reads what the server sent.
class TPairEssai : public TCommunicationIp
{
public:
    TPairEssai() : TCommunicationIp(nullptr)
    {
        FProtocole = TypeDefinitionProtocole::TCP;
        FActif = true;
        const auto rien = [](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) {
            return true;
        };
        for (uint32_t code :
             {CM_ENVOYER_OrdreReseau, CM_REPONDRE_OrdreReseau, CM_REPONDRE_TRAITEMENT_LONG, CM_SIGNALER_TRAITEMENT_LONG,
              CM_ENVOYER_TRAITEMENT_LONG, CM_SIGNALER_DEBUT_REQUETE, 0x7FFF0u})
            DefinirOrdreReseau(code, QString::number(code, 16), 0, PlafondTailleOrdre, rien);
    }

    QByteArray Trame(const TypeInfosEchange& AInfos, uint32_t ACode, const QByteArray& ADonnees)
    {
        FEnveloppe.clear();
        EnvoyerOrdreRecord(AInfos, ACode, ADonnees.constData(), int(ADonnees.size()));
        return FEnveloppe;
    }

    std::vector<TypeMessageRecu> Lire(const QByteArray& AOctets, TypeFormatFluxDonnees AFormat = {})
    {
        std::vector<TypeMessageRecu> messages;
        const Ref<TBufferDynamique> buffer = NouveauBuffer();
        buffer->Put(AOctets.constData(), uint32_t(AOctets.size()));
        TypeFormatFluxDonnees& format = AFormat;
        TypeMessageRecu message;
        while (LireTrame(*buffer, sockaddr_in{}, format, QString(), message))
            messages.push_back(std::move(message));
        return messages;
    }

protected:
    QString GetPortServeur() const override { return FPortLocal; }
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& AEnveloppe) override { FEnveloppe = AEnveloppe; }

private:
    QByteArray FEnveloppe;
};

class TServeurEssai : public TCommunicationTcpServeur
{
public:
    using TCommunicationTcpServeur::EnvoyerDonneesSocket;
    using TCommunicationTcpServeur::TCommunicationTcpServeur;
};

QByteArray OctetsTcp(int ATaille, char AValeur)
{
    return QByteArray(ATaille, AValeur);
}

// The head of CM_ENVOYER_OrdreReseau and the order bytes.
QByteArray EnvoiOrdre(int32_t AIdent, const QString& ANom, const QByteArray& AOrdre)
{
    QByteArray donnees(TailleEnteteEnvoiOrdreReseau, '\0');
    auto* p = reinterpret_cast<uint8_t*>(donnees.data());
    p[0] = 1;
    TypeInfosEchange{AIdent, TypeGenreEchange::GE_Unique}.Ecrire(p + 2);
    EcrireChaineCourte128(TypeChaineCourte128(ANom), p + 7);
    const uint32_t taille = uint32_t(AOrdre.size());
    std::memcpy(p + 273, &taille, 4);
    return donnees + AOrdre;
}

// A zipped envelope around bytes as they are (zlib or not).
QByteArray TrameZippee(const QByteArray& AZip)
{
    QByteArray trame(TailleEnteteTrame, '\0');
    trame[0] = 1;
    trame[1] = char(TypeGenreFormatDonnees::GFD_Zippees);
    const auto n = uint32_t(AZip.size());
    std::memcpy(trame.data() + 2, &n, 4);
    return trame + AZip;
}

QByteArray Zipper(const QByteArray& AOctets)
{
    uLongf taille = compressBound(uLong(AOctets.size()));
    QByteArray zip(qsizetype(taille), '\0');
    compress(reinterpret_cast<Bytef*>(zip.data()), &taille, reinterpret_cast<const Bytef*>(AOctets.constData()),
             uLong(AOctets.size()));
    zip.resize(qsizetype(taille));
    return zip;
}

// A message whose header announces AAnnonce bytes of data followed by only ADonnees.
QByteArray MessageTronque(uint32_t ACode, uint32_t AAnnonce, int ADonnees)
{
    QByteArray message(TailleEnteteMessage, '\0');
    message[0] = 1;
    std::memcpy(message.data() + 2, &ACode, 4);
    std::memcpy(message.data() + 11, &AAnnonce, 4);
    return message + QByteArray(ADonnees, 'd');
}

// A heartbeat (no data) behind AVides empty zlib blocks of five bytes each, stored by hand: a
// zlib head, the empty blocks, then the message in a last one.
QByteArray BattementRembourre(int AVides)
{
    uint8_t entete[TailleEnteteMessage] = {1, 0};
    const uint32_t code = CM_ORDRE_NUL;
    std::memcpy(entete + 2, &code, 4);
    TypeInfosEchange{0, TypeGenreEchange::GE_Unique}.Ecrire(entete + 6);
    QByteArray zip("\x78\x01", 2);
    for (int i = 0; i < AVides; ++i)
        zip += QByteArray("\x00\x00\x00\xFF\xFF", 5);
    const auto n = uint16_t(sizeof entete);
    const uint16_t complement = uint16_t(~n);
    zip += char(1);
    zip += QByteArray(reinterpret_cast<const char*>(&n), 2);
    zip += QByteArray(reinterpret_cast<const char*>(&complement), 2);
    zip += QByteArray(reinterpret_cast<const char*>(entete), sizeof entete);
    const uLong somme = adler32(adler32(0, nullptr, 0), entete, sizeof entete);
    for (int decalage = 24; decalage >= 0; decalage -= 8)
        zip += char((somme >> decalage) & 0xFF);
    return TrameZippee(zip);
}

QByteArray Repeter(const QByteArray& AOctets, int AFois)
{
    QByteArray tout;
    for (int i = 0; i < AFois; ++i)
        tout += AOctets;
    return tout;
}

// A zipped frame of ACode whose message announces ATete and then AZeros zero bytes, deflated a
// piece at a time: the frame is a few KiB on the wire and nothing here ever holds what it unpacks to.
QByteArray TrameDeZeros(uint32_t ACode, const QByteArray& ATete, uint32_t AZeros)
{
    uint8_t entete[TailleEnteteMessage] = {1, 0};
    std::memcpy(entete + 2, &ACode, 4);
    TypeInfosEchange{0, TypeGenreEchange::GE_Unique}.Ecrire(entete + 6);
    const uint32_t taille = uint32_t(ATete.size()) + AZeros;
    std::memcpy(entete + 11, &taille, 4);
    z_stream flux{};
    EXPECT_EQ(deflateInit(&flux, Z_BEST_COMPRESSION), Z_OK);
    QByteArray zip;
    std::vector<uint8_t> sortie(64 * 1024);
    const auto pousser = [&](const void* AOctets, size_t ATaille, int AFin) {
        flux.next_in = static_cast<Bytef*>(const_cast<void*>(AOctets));
        flux.avail_in = uInt(ATaille);
        do {
            flux.next_out = sortie.data();
            flux.avail_out = uInt(sortie.size());
            deflate(&flux, AFin);
            zip.append(reinterpret_cast<const char*>(sortie.data()), qsizetype(sortie.size() - flux.avail_out));
        } while (flux.avail_out == 0);
    };
    pousser(entete, sizeof entete, Z_NO_FLUSH);
    pousser(ATete.constData(), size_t(ATete.size()), Z_NO_FLUSH);
    const std::vector<uint8_t> zeros(1024 * 1024, 0);
    for (uint32_t reste = AZeros; reste > 0;) {
        const uint32_t n = std::min<uint32_t>(reste, uint32_t(zeros.size()));
        pousser(zeros.data(), n, Z_NO_FLUSH);
        reste -= n;
    }
    pousser(nullptr, 0, Z_FINISH);
    deflateEnd(&flux);
    return TrameZippee(zip);
}

// The peak of this process's resident memory, in bytes.
uint64_t PicMemoire()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

// A client's request to start (AActive) or end a long processing, as it sends it.
QByteArray DemandeTraitementLong(bool AActive)
{
    TypeEtatTraitementLong etat;
    etat.Active = AActive;
    QByteArray octets(TypeEtatTraitementLong::Taille, '\0');
    etat.Ecrire(reinterpret_cast<uint8_t*>(octets.data()));
    return octets;
}

class CommunicationTcpServeur : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Serveur.FabriqueSocket = [this] {
            auto factice = std::make_unique<TServeurSocketFactice>(Stock);
            Factice = factice.get();
            return factice;
        };
        Serveur.SetPortLocal(QStringLiteral("49300"));
        Serveur.SurMauvaisFormatEchangeDonnees = [this](const sockaddr_in&, const QString&, const QString& ARaison) {
            Rapports.push_back(ARaison);
        };
        ASSERT_TRUE(Serveur.Activer(true));
    }

    TSocketFactice& Connecter() { return Factice->Connecter(); }
    TypeClientIP& Client(int32_t AIdent) { return *Serveur.TableClientConnecte()->ParIdent(AIdent); }
    // The handshake is not what these tests are about: the connection is taken as done with it.
    void Authentifier(int32_t AIdent)
    {
        Client(AIdent).EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
    }
    // Logged in, its frames ciphered under ACle both ways: only then may one be large.
    TypeFormatFluxDonnees AuthentifierChiffre(int32_t AIdent, const QString& ACle)
    {
        Authentifier(AIdent);
        TypeFormatFluxDonnees chiffre;
        chiffre.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        chiffre.Cle = TypeChaineCourte60(ACle);
        Client(AIdent).InfosFluxDonnees.Format[SensReception] = chiffre;
        Client(AIdent).InfosFluxDonnees.Format[SensEmission] = chiffre;
        return chiffre;
    }
    // Connection AIdent's frame of that code, ciphered under AChiffre, received by the server.
    void EnvoyerChiffre(TSocketFactice& ASocket, int32_t AIdent, TypeFormatFluxDonnees& AChiffre, uint32_t ACode,
                        const QByteArray& ADonnees)
    {
        QByteArray trame;
        ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(
            Pair.Trame({AIdent, TypeGenreEchange::GE_Unique}, ACode, ADonnees), AChiffre, trame));
        Factice->Recevoir(ASocket, trame);
    }
    // The owner writes back its copy of the record with that status, as a login or a logout
    // does.
    void Loguer(int32_t AIdent, TypeStatutConnection AStatut)
    {
        TypeClientIP copie = Client(AIdent);
        copie.Statut = AStatut;
        Serveur.ModifierClientConnecteAvecNotifications(uint32_t(AIdent), copie, false);
    }
    // Connection AIdent's order AOrdre of class ANom, as a frame ciphered under AChiffre.
    QByteArray OrdreChiffre(int32_t AIdent, TypeFormatFluxDonnees& AChiffre, const QString& ANom,
                            const QByteArray& AOrdre)
    {
        QByteArray trame;
        EXPECT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(
            Pair.Trame({AIdent, TypeGenreEchange::GE_Unique}, CM_ENVOYER_OrdreReseau, EnvoiOrdre(AIdent, ANom, AOrdre)),
            AChiffre, trame));
        return trame;
    }
    // The loop's allowance before authentication: when AEpuisee, of 10 frames and spent by 10
    // heartbeats from another address (ANumero, host order, taken); whole otherwise.
    void PreparerAllocationBoucle(bool AEpuisee, uint32_t& ANumero)
    {
        Serveur.SetTramesBoucleAvantAuthentification(AEpuisee ? 10 : RafaleTramesBoucleAvantAuthentificationDefaut, 0);
        if (!AEpuisee)
            return;
        TSocketFactice& autre = Factice->Connecter(htonl(ANumero++));
        Factice->Recevoir(autre, Repeter(Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {}), 10));
        ASSERT_TRUE(autre.Connecte());
    }
    void Envoyer(TSocketFactice& ASocket, int32_t AIdent, uint32_t ACode, const QByteArray& ADonnees)
    {
        Factice->Recevoir(ASocket, Pair.Trame({AIdent, TypeGenreEchange::GE_Unique}, ACode, ADonnees));
    }
    // Every order is taken as allowed and, run, noted with its connection.
    void NoterExecutions(std::vector<int32_t>& AExecutes)
    {
        Serveur.SurTraitementOrdreReseauAutorise = [](int32_t, const QString&, int32_t, int32_t) { return true; };
        Serveur.ExecuterOrdreReseau = [&AExecutes](TObject*, const sockaddr_in&, const TypeInfosEchange& AInfos,
                                                   const TypeChaineCourte128&, int32_t, int32_t,
                                                   QByteArray&) { AExecutes.push_back(AInfos.IdentConnexion); };
    }
    // Connections 1 to ANombre, logged in, each having sent a ciphered frame of an order of
    // ATaille random bytes, read whole.
    std::vector<TSocketFactice*> ConnecterAvecGrandesTrames(int32_t ANombre, int ATaille);
    // Once the frames are handled: nothing left against the budget, every socket still open,
    // nothing reported.
    void VerifierRienNeReste(const std::vector<TSocketFactice*>& ASockets)
    {
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
        for (TSocketFactice* socket : ASockets) {
            EXPECT_TRUE(socket->Connecte());
        }
        for (const QString& rapport : Rapports) {
            ADD_FAILURE() << rapport.toStdString();
        }
    }
    // What the socket got since the last call, decoded.
    std::vector<TypeMessageRecu> Recus(TSocketFactice& ASocket)
    {
        const QByteArray octets = ASocket.Sortie;
        ASocket.Sortie.clear();
        return Pair.Lire(octets);
    }
    std::vector<uint32_t> Codes(TSocketFactice& ASocket)
    {
        std::vector<uint32_t> codes;
        for (const auto& message : Recus(ASocket))
            codes.push_back(message.OrdreID);
        return codes;
    }

    THorlogeReseauFactice Horloge;
    TypeStockSocketsFactices Stock;
    TServeurEssai Serveur{nullptr};
    TServeurSocketFactice* Factice = nullptr;
    TPairEssai Pair;
    std::vector<QString> Rapports;
};

} // namespace

TEST(CommunicationTcpOuverture, LeTexteDuPortDonneLePortOuLUneDesDeuxErreursEtLObjetResteInactif)
{
    struct TypeCas
    {
        QString Port;
        int CodeOuverture;
        uint16_t PortOuvert;
        const char* Erreur;
    };
    const TypeCas cas[] = {
        {QStringLiteral("49300"), 0, 49300, nullptr},
        {QStringLiteral("service-que-personne-ne-connait"), 0, 0, "EConversionPortImpossible"},
        {QStringLiteral("70000"), 0, 0, "EConversionPortImpossible"},
        {QStringLiteral("49300"), 10048, 0, "EActivationImpossible"},
    };
    for (const TypeCas& c : cas) {
        TypeStockSocketsFactices stock;
        TCommunicationTcpServeur serveur(nullptr);
        TServeurSocketFactice* factice = nullptr;
        serveur.FabriqueSocket = [&] {
            auto f = std::make_unique<TServeurSocketFactice>(stock);
            f->CodeEchecOuverture = c.CodeOuverture;
            factice = f.get();
            return f;
        };
        serveur.SetPortLocal(c.Port);
        QString erreur;
        try {
            EXPECT_TRUE(serveur.Activer(true));
        } catch (const EConversionPortImpossible& e) {
            erreur = QStringLiteral("EConversionPortImpossible");
            EXPECT_EQ(e.Port(), c.Port);
        } catch (const EActivationImpossible& e) {
            erreur = QStringLiteral("EActivationImpossible");
            EXPECT_EQ(e.PortNum(), 49300);
        }
        EXPECT_EQ(erreur, c.Erreur ? QString::fromLatin1(c.Erreur) : QString()) << c.Port.toStdString();
        EXPECT_EQ(serveur.Actif(), c.Erreur == nullptr);
        EXPECT_EQ(serveur.TableClientConnecte() != nullptr, c.Erreur == nullptr);
        EXPECT_EQ(serveur.GetPortNum(), c.PortOuvert);
    }
}

TEST_F(CommunicationTcpServeur, UneTrameTropGrossePourLeSocketAttendSaSuiteAvantToutAutreEnvoi)
{
    TSocketFactice& socket = Connecter();
    socket.Capacite = 2048;
    const QByteArray premiere = OctetsTcp(5000, 'a');
    Serveur.EnvoyerDonneesSocket(1, premiere);
    EXPECT_EQ(socket.Sortie.size(), 2048);
    // The frame is offered whole: the socket takes what it can, the rest waits.
    EXPECT_EQ(socket.Envois, 1);
    EXPECT_EQ(Serveur.TableClientConnecte()->Connexion(1)->Emission().GetSize(), 2952u);

    // A later frame waits behind what is pending.
    Serveur.EnvoyerDonneesSocket(1, OctetsTcp(10, 'b'));
    EXPECT_EQ(socket.Sortie.size(), 2048);
    Factice->Liberer(socket);
    EXPECT_EQ(socket.Sortie, premiere + OctetsTcp(10, 'b'));
    EXPECT_TRUE(Serveur.TableClientConnecte()->Connexion(1)->Emission().EstVide());
}

// A frame sent while nothing is pending goes in pieces of the direct size, handed from the frame
// itself; the first piece the socket does not take whole (in part or not at all) ends the
// sending, and exactly the bytes it did not take wait, in order, for the socket's next write event.
TEST_F(CommunicationTcpServeur, UneTrameEnvoyeeDirectementPartParMorceauxEtGardeCeQueLeSocketRefuse)
{
    constexpr int morceau = int(TailleMorceauEnvoiDirect);
    struct TypeCas
    {
        const char* Nom;
        int Taille;
        std::optional<int> Capacite;
        int Envois;
        int Sortis;
    };
    const TypeCas cas[] = {
        {"a call's stored answer: one send", 1400, std::nullopt, 1, 1400},
        {"two pieces and a half, all taken", 2 * morceau + 10000, std::nullopt, 3, 2 * morceau + 10000},
        {"the second piece taken in part", 2 * morceau + 10000, morceau + 34464, 2, morceau + 34464},
        {"the second piece refused (would block)", 2 * morceau + 10000, morceau, 2, morceau},
        {"nothing taken at all", 3000, 0, 1, 0},
    };
    for (const TypeCas& c : cas) {
        const std::vector<int32_t> avant = Serveur.TableClientConnecte()->Idents();
        TSocketFactice& socket = Connecter();
        int32_t ident = 0;
        for (const int32_t i : Serveur.TableClientConnecte()->Idents())
            if (std::find(avant.begin(), avant.end(), i) == avant.end())
                ident = i;
        ASSERT_NE(ident, 0) << c.Nom;
        socket.Capacite = c.Capacite;
        QByteArray trame(c.Taille, Qt::Uninitialized);
        for (int i = 0; i < c.Taille; ++i)
            trame[i] = char(i * 7 + i / 251);
        Serveur.EnvoyerDonneesSocket(ident, trame);
        EXPECT_EQ(socket.Envois, c.Envois) << c.Nom;
        EXPECT_EQ(socket.Sortie.size(), c.Sortis) << c.Nom;
        TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(ident);
        ASSERT_NE(connexion, nullptr) << c.Nom;
        EXPECT_EQ(connexion->Emission().GetSize(), uint32_t(c.Taille - c.Sortis)) << c.Nom;
        Factice->Liberer(socket);
        EXPECT_EQ(socket.Sortie, trame) << c.Nom;
        EXPECT_TRUE(connexion->Emission().EstVide()) << c.Nom;
    }
}

TEST_F(CommunicationTcpServeur, LesDestinatairesDependentDuGenreDEchange)
{
    // Connections 1 to 5; 1 and 2 logged, 2 asking for the published base; 6 a child of 3.
    for (int i = 0; i < 5; ++i)
        Connecter();
    Client(1).Statut = TypeStatutConnection::AutoriseModif;
    Client(2).Statut = TypeStatutConnection::AutoriseConsult;
    Client(2).GenreBaseDemandee = TypeGenreBaseDemandee::GBD_BasePubliee;
    Client(4).Statut = TypeStatutConnection::DemandeModif;
    TypeClientIP enfant;
    enfant.IdentConnexion = 6;
    enfant.IdentConnexionParent = 3;
    Serveur.TableClientConnecte()->Ajouter(enfant);

    struct TypeCas
    {
        TypeInfosEchange Infos;
        std::set<int> Sockets;
        // The owner's narrowing of a broadcast, when it sets one.
        TCommunicationTcpServeur::TFiltreDiffusion Filtre = nullptr;
    };
    const auto sauf2 = [](const TypeClientIP& AClient) { return AClient.IdentConnexion != 2; };
    const TypeCas cas[] = {
        {{0, TypeGenreEchange::GE_TousConnectes}, {1, 2, 3, 4, 5}},
        {{0, TypeGenreEchange::GE_TousLogues}, {1, 2}},
        {{3, TypeGenreEchange::GE_TousConnectesSauf}, {1, 2, 4, 5}},
        {{1, TypeGenreEchange::GE_TousLoguesSauf}, {2}},
        {{0, TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee}, {2}},
        {{0, TypeGenreEchange::GE_TousConnectes}, {1, 3, 4, 5}, sauf2},
        // One receiver left by the filter.
        {{0, TypeGenreEchange::GE_TousLogues}, {1}, sauf2},
        {{0, TypeGenreEchange::GE_TousConnectes}, {}, [](const TypeClientIP&) { return false; }},
        {{4, TypeGenreEchange::GE_Unique}, {4}},
        {{6, TypeGenreEchange::GE_Unique}, {3}},
        {{99, TypeGenreEchange::GE_Unique}, {}},
        {{0, TypeGenreEchange::GE_Diffusion}, {}},
        {{0, TypeGenreEchange(9)}, {}},
    };
    for (const TypeCas& c : cas) {
        Serveur.FiltreDiffusion = c.Filtre;
        Serveur.EnvoyerOrdreRecord(c.Infos, 0x7FFF0, "x", 1);
        std::set<int> atteints;
        for (int i = 0; i < 5; ++i) {
            const auto messages = Recus(*Factice->Sockets[size_t(i)]);
            if (!messages.empty()) {
                atteints.insert(i + 1);
                // The header keeps the receiver the exchange named.
                EXPECT_EQ(messages[0].InfosEchange, c.Infos);
            }
        }
        EXPECT_EQ(atteints, c.Sockets) << int(c.Infos.Genre) << " " << c.Infos.IdentConnexion;
    }
}

// A broadcast is written once and ciphered for each receiver: each reads it with its own key
// alone, behind an IV of its own, whatever format the receiver before it had.
TEST_F(CommunicationTcpServeur, UneDiffusionSeLitAvecLaCleDeChaqueDestinataire)
{
    const char* cles[] = {"cle-un", nullptr, "cle-trois", "cle-quatre"};
    std::vector<TSocketFactice*> sockets;
    for (const char* cle : cles) {
        sockets.push_back(&Connecter());
        const int32_t ident = int32_t(sockets.size());
        if (cle == nullptr)
            continue;
        TypeFormatFluxDonnees& format = Client(ident).InfosFluxDonnees.Format[SensEmission];
        format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        format.Cle = TypeChaineCourte60(QString::fromLatin1(cle));
    }
    const QByteArray donnees(600, 'd');
    Serveur.EnvoyerOrdreRecord({0, TypeGenreEchange::GE_TousConnectes}, 0x7FFF0, donnees.constData(),
                               int(donnees.size()));
    std::set<QByteArray> vecteurs;
    for (size_t i = 0; i < sockets.size(); ++i) {
        const QByteArray octets = sockets[i]->Sortie;
        TypeFormatFluxDonnees format;
        if (cles[i] != nullptr) {
            format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
            format.Cle = TypeChaineCourte60(QString::fromLatin1(cles[i]));
            vecteurs.insert(octets.mid(TailleEnteteTrame, 16));
            // Another receiver's key does not read it.
            TypeFormatFluxDonnees autre;
            autre.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
            autre.Cle = TypeChaineCourte60(QStringLiteral("cle-autre"));
            for (const TypeMessageRecu& lu : Pair.Lire(octets, autre)) {
                EXPECT_NE(lu.OrdreID, 0x7FFF0u) << i;
            }
        }
        const auto messages = Pair.Lire(octets, format);
        ASSERT_EQ(messages.size(), 1u) << i;
        EXPECT_EQ(messages[0].OrdreID, 0x7FFF0u);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(messages[0].Donnees.data()),
                             qsizetype(messages[0].Donnees.size())),
                  donnees);
    }
    EXPECT_EQ(vecteurs.size(), 3u);
}

TEST_F(CommunicationTcpServeur, UnEchecDEnvoiNArretePasLaDiffusionAuxAutres)
{
    TSocketFactice& a = Connecter();
    TSocketFactice& b = Connecter();
    TSocketFactice& c = Connecter();
    // A failure of the network, not a peer that reset (which is only a departure).
    b.CodeEchec = 10060;
    std::vector<int32_t> deconnectes;
    Serveur.SurDeconnexion = [&](TObject*, int32_t AIdent, int32_t) { deconnectes.push_back(AIdent); };
    Serveur.EnvoyerOrdreRecord({0, TypeGenreEchange::GE_TousConnectes}, 0x7FFF0, "x", 1);
    EXPECT_EQ(Codes(a), std::vector<uint32_t>{0x7FFF0});
    EXPECT_EQ(Codes(c), std::vector<uint32_t>{0x7FFF0});
    EXPECT_FALSE(b.Connecte());
    EXPECT_EQ(deconnectes, std::vector<int32_t>{2});
    EXPECT_EQ(Serveur.CodeErreur(), 10060);
    EXPECT_EQ(Serveur.ErreurEvenement(), TErrorEvent::eeSend);
}

// A broadcast to few receivers is sent on the loop's thread, to many on several threads; either
// way each receiver gets the whole frame once, ciphered with its key, in order with what it was
// sent before and after: a socket that takes part of it or nothing gets the rest when it can
// take more, a connection with output pending gets the frame behind it, a failing one is closed
// alone, and what its disconnection sends to another receiver follows the frame there.
TEST_F(CommunicationTcpServeur, UneDiffusionArriveEntiereEtDansLOrdreAChaqueDestinataire)
{
    enum TypeRole { Normal, Partiel, Bloque, EnAttente, EnEchec, CibleDuDepart };
    struct TypeCas
    {
        int Destinataires;
        std::map<int, TypeRole> Roles;
    };
    const TypeCas cas[] = {
        {6, {{1, Partiel}, {2, Bloque}, {3, EnAttente}, {4, EnEchec}, {5, CibleDuDepart}}},
        {200, {{7, Partiel}, {50, Bloque}, {100, EnAttente}, {150, EnEchec}, {160, CibleDuDepart}, {199, Partiel}}},
    };
    // Incompressible, so that the frame takes several of the socket's 1 KiB writes.
    QByteArray diffusion(3000, '\0');
    QRandomGenerator aleas(54);
    for (char& octet : diffusion)
        octet = char(aleas.bounded(256));
    const QByteArray avant("avant"), apres("apres"), depart("depart");
    // Whatever the process's descriptor limit, no connection gives way to another here.
    Serveur.SetNombreMaxConnexions(1000);
    int32_t premier = 0;
    for (const TypeCas& c : cas) {
        std::vector<TSocketFactice*> sockets;
        std::vector<int32_t> idents;
        for (int i = 0; i < c.Destinataires; ++i) {
            sockets.push_back(&Connecter());
            const int32_t ident = premier + i + 1;
            idents.push_back(ident);
            TypeFormatFluxDonnees& format = Client(ident).InfosFluxDonnees.Format[SensEmission];
            format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
            format.Cle = TypeChaineCourte60(QStringLiteral("cle-%1").arg(ident));
        }
        premier += c.Destinataires;
        const auto role = [&](int i) {
            const auto trouve = c.Roles.find(i);
            return trouve == c.Roles.end() ? Normal : trouve->second;
        };
        int32_t cible = 0, echec = 0;
        for (int i = 0; i < c.Destinataires; ++i) {
            switch (role(i)) {
            case Partiel: sockets[size_t(i)]->Capacite = 1500; break;
            case Bloque: sockets[size_t(i)]->Capacite = 0; break;
            case EnAttente:
                sockets[size_t(i)]->Capacite = 0;
                Serveur.EnvoyerOrdreRecord({idents[size_t(i)], TypeGenreEchange::GE_Unique}, 0x7FFF0, avant.constData(),
                                           int(avant.size()));
                break;
            case EnEchec:
                sockets[size_t(i)]->CodeEchec = 10054;
                echec = idents[size_t(i)];
                break;
            case CibleDuDepart:
                sockets[size_t(i)]->Capacite = 700;
                cible = idents[size_t(i)];
                break;
            case Normal: break;
            }
        }
        std::vector<int32_t> deconnectes;
        Serveur.SurDeconnexion = [&](TObject*, int32_t AIdent, int32_t) {
            deconnectes.push_back(AIdent);
            Serveur.EnvoyerOrdreRecord({cible, TypeGenreEchange::GE_Unique}, 0x7FFF0, depart.constData(),
                                       int(depart.size()));
        };
        Serveur.EnvoyerOrdreRecord({0, TypeGenreEchange::GE_TousConnectes}, 0x7FFF0, diffusion.constData(),
                                   int(diffusion.size()));
        Serveur.SurDeconnexion = nullptr;
        for (int i = 0; i < c.Destinataires; ++i)
            if (role(i) == Partiel)
                Serveur.EnvoyerOrdreRecord({idents[size_t(i)], TypeGenreEchange::GE_Unique}, 0x7FFF0, apres.constData(),
                                           int(apres.size()));
        for (TSocketFactice* socket : sockets)
            if (socket->Connecte() && socket->Capacite)
                Factice->Liberer(*socket);

        std::set<QByteArray> vecteurs;
        for (int i = 0; i < c.Destinataires; ++i) {
            const int32_t ident = idents[size_t(i)];
            TSocketFactice& socket = *sockets[size_t(i)];
            const std::string cas = std::to_string(c.Destinataires) + "/" + std::to_string(i);
            if (role(i) == EnEchec) {
                EXPECT_FALSE(socket.Connecte()) << cas;
                EXPECT_TRUE(socket.Sortie.isEmpty()) << cas;
                continue;
            }
            EXPECT_TRUE(socket.Connecte()) << cas;
            EXPECT_TRUE(Serveur.TableClientConnecte()->Connexion(ident)->Emission().EstVide()) << cas;
            std::vector<QByteArray> attendus{diffusion};
            if (role(i) == EnAttente)
                attendus.insert(attendus.begin(), avant);
            if (role(i) == Partiel)
                attendus.push_back(apres);
            if (role(i) == CibleDuDepart)
                attendus.push_back(depart);
            TypeFormatFluxDonnees format;
            format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
            format.Cle = TypeChaineCourte60(QStringLiteral("cle-%1").arg(ident));
            std::vector<QByteArray> lus;
            for (const TypeMessageRecu& message : Pair.Lire(socket.Sortie, format))
                lus.emplace_back(reinterpret_cast<const char*>(message.Donnees.data()),
                                 qsizetype(message.Donnees.size()));
            EXPECT_EQ(lus, attendus) << cas;
            if (role(i) != EnAttente)
                vecteurs.insert(socket.Sortie.mid(TailleEnteteTrame, 16));
        }
        EXPECT_EQ(deconnectes, std::vector<int32_t>{echec}) << c.Destinataires;
        // An IV of its own for every receiver that read the broadcast first.
        EXPECT_EQ(vecteurs.size(), size_t(c.Destinataires - 2)) << c.Destinataires;
    }
}

// A socket with room for the whole frame takes a broadcast's frame in one send, as it takes a
// single receiver's, on the loop's thread and on the senders' alike: a frame of several KiB costs
// each receiver one system call, not one per KiB.
TEST_F(CommunicationTcpServeur, UneDiffusionPartEnUnEnvoiParDestinataire)
{
    QByteArray diffusion(5000, '\0');
    QRandomGenerator aleas(7);
    for (char& octet : diffusion)
        octet = char(aleas.bounded(256));
    Serveur.SetNombreMaxConnexions(1000);
    int32_t premier = 0;
    for (const int destinataires : {5, 150}) {
        std::vector<TSocketFactice*> sockets;
        for (int i = 0; i < destinataires; ++i) {
            sockets.push_back(&Connecter());
            TypeFormatFluxDonnees& format = Client(premier + i + 1).InfosFluxDonnees.Format[SensEmission];
            format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
            format.Cle = TypeChaineCourte60(QStringLiteral("cle-%1").arg(premier + i + 1));
        }
        Serveur.EnvoyerOrdreRecord({0, TypeGenreEchange::GE_TousConnectes}, 0x7FFF0, diffusion.constData(),
                                   int(diffusion.size()));
        for (int i = 0; i < destinataires; ++i) {
            TSocketFactice& socket = *sockets[size_t(i)];
            const std::string cas = std::to_string(destinataires) + "/" + std::to_string(i);
            EXPECT_EQ(socket.Envois, 1) << cas;
            TypeFormatFluxDonnees format;
            format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
            format.Cle = TypeChaineCourte60(QStringLiteral("cle-%1").arg(premier + i + 1));
            const auto messages = Pair.Lire(socket.Sortie, format);
            ASSERT_EQ(messages.size(), 1u) << cas;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(messages[0].Donnees.data()),
                                 qsizetype(messages[0].Donnees.size())),
                      diffusion)
                << cas;
        }
        premier += destinataires;
    }
}

// A frame to one receiver whose send fails runs the disconnection's handler before the send is
// over; what the handler sends meanwhile, and every frame after, reaches its receiver whole, in
// order, clear or ciphered, whichever format the frame before had.
TEST_F(CommunicationTcpServeur, UnEnvoiFaitPendantLEchecDUnAutreArriveIntact)
{
    int32_t identCible = -1;
    for (const bool chiffre : {false, true}) {
        TSocketFactice& cible = Connecter();
        TSocketFactice& enEchec = Connecter();
        identCible += 2;
        const int32_t identEchec = identCible + 1;
        TypeFormatFluxDonnees format;
        if (chiffre) {
            format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
            format.Cle = TypeChaineCourte60(QStringLiteral("cle-cible"));
            for (const int32_t ident : {identCible, identEchec}) {
                TypeFormatFluxDonnees& emission = Client(ident).InfosFluxDonnees.Format[SensEmission];
                emission.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
                emission.Cle = format.Cle;
            }
        }
        enEchec.CodeEchec = 10054;
        const QByteArray depart(900, 'd'), suite(40, 's');
        Serveur.SurDeconnexion = [&](TObject*, int32_t, int32_t) {
            Serveur.EnvoyerOrdreRecord({identCible, TypeGenreEchange::GE_Unique}, 0x7FFF0, depart.constData(),
                                       int(depart.size()));
        };
        Serveur.EnvoyerOrdreRecord({identEchec, TypeGenreEchange::GE_Unique}, 0x7FFF0, "x", 1);
        Serveur.SurDeconnexion = nullptr;
        Serveur.EnvoyerOrdreRecord({identCible, TypeGenreEchange::GE_Unique}, 0x7FFF0, suite.constData(),
                                   int(suite.size()));
        EXPECT_FALSE(enEchec.Connecte()) << chiffre;
        std::vector<QByteArray> lus;
        for (const TypeMessageRecu& message : Pair.Lire(cible.Sortie, format))
            lus.emplace_back(reinterpret_cast<const char*>(message.Donnees.data()), qsizetype(message.Donnees.size()));
        EXPECT_EQ(lus, (std::vector<QByteArray>{depart, suite})) << chiffre;
    }
}

TEST_F(CommunicationTcpServeur, UnOrdreNonAutoriseRecoitLaReponseForceeSansEtreExecute)
{
    TSocketFactice& socket = Connecter();
    Authentifier(1);
    int executions = 0;
    QByteArray recu;
    Serveur.ExecuterOrdreReseau = [&](TObject*, const sockaddr_in&, const TypeInfosEchange& AInfos,
                                      const TypeChaineCourte128&, int32_t, int32_t, QByteArray& AOrdre) {
        ++executions;
        recu = AOrdre;
        EXPECT_EQ(AInfos.IdentConnexion, 1);
    };
    QString messageForce;
    Serveur.FabriqueReponseException = [&](const QString& AMessage, TypeChaineCourte128& ANom, QByteArray& AReponse) {
        messageForce = AMessage;
        ANom = QStringLiteral("TOrdreDeclencherException");
        AReponse = "exception";
        return true;
    };
    bool autorise = false;
    Serveur.SurTraitementOrdreReseauAutorise = [&](int32_t, const QString& ANom, int32_t, int32_t) {
        EXPECT_EQ(ANom, QStringLiteral("TOrdreEssai"));
        return autorise;
    };
    struct TypeCas
    {
        bool Autorise;
        std::optional<bool> ReponseAttendue; // nothing: the bytes say nothing readable
        int Executions;
        bool Reponse;
        bool Authentifiee = true;
    };
    const TypeCas cas[] = {
        {false, true, 0, true},
        {false, std::nullopt, 0, true},
        {false, false, 0, false},
        // Before authentication the owner is not even asked: the forced answer, never run.
        {true, true, 0, true, false},
        {true, true, 1, false},
    };
    for (const TypeCas& c : cas) {
        autorise = c.Autorise;
        Client(1).EtapeAuthentification =
            c.Authentifiee ? TypeEtapeAuthentification::EA_Authentifie : TypeEtapeAuthentification::EA_Connecte;
        executions = 0;
        if (c.ReponseAttendue)
            Serveur.LectureReponseAttendue = [&](const uint8_t*, uint32_t) { return *c.ReponseAttendue; };
        else
            Serveur.LectureReponseAttendue = nullptr;
        Envoyer(socket, 1, CM_ENVOYER_OrdreReseau, EnvoiOrdre(1, QStringLiteral("TOrdreEssai"), "ordre"));
        EXPECT_EQ(executions, c.Executions);
        const auto messages = Recus(socket);
        ASSERT_EQ(messages.size(), c.Reponse ? 1u : 0u);
        if (c.Reponse) {
            EXPECT_EQ(messages[0].OrdreID, CM_REPONDRE_OrdreReseau);
            TypeReponseOrdreReseau reponse;
            ASSERT_TRUE(Pair.LireReponseOrdreReseau(sockaddr_in{}, QString(), messages[0].Donnees.data(),
                                                    uint32_t(messages[0].Donnees.size()), reponse));
            EXPECT_EQ(QString(reponse.NomOrdre), QStringLiteral("TOrdreDeclencherException"));
            EXPECT_EQ(messageForce, QStringLiteral(" Réponse forcée sur requete non autorisée"));
        }
    }
    EXPECT_EQ(recu, QByteArray("ordre"));
}

TEST_F(CommunicationTcpServeur, UneTrameAuNomDUneAutreConnexionEstRejeteeEtSignalee)
{
    TSocketFactice& un = Connecter();
    Connecter();
    Authentifier(1);
    Authentifier(2);
    TypeClientIP enfant;
    enfant.IdentConnexion = 7;
    enfant.IdentConnexionParent = 1;
    enfant.EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
    Serveur.TableClientConnecte()->Ajouter(enfant);
    std::vector<int32_t> emetteurs;
    Serveur.SurTraitementOrdreReseauAutorise = [&](int32_t AIdent, const QString&, int32_t, int32_t) {
        emetteurs.push_back(AIdent);
        return false;
    };
    struct TypeCas
    {
        int32_t IdentEntete;
        std::optional<int32_t> Emetteur;
    };
    const TypeCas cas[] = {{1, 1}, {0, 1}, {7, 7}, {2, std::nullopt}, {42, std::nullopt}};
    for (const TypeCas& c : cas) {
        emetteurs.clear();
        Rapports.clear();
        Envoyer(un, c.IdentEntete, CM_ENVOYER_OrdreReseau, EnvoiOrdre(c.IdentEntete, QStringLiteral("T"), "o"));
        if (c.Emetteur) {
            EXPECT_EQ(emetteurs, std::vector<int32_t>{*c.Emetteur});
            EXPECT_TRUE(Rapports.empty());
        } else {
            EXPECT_TRUE(emetteurs.empty()) << c.IdentEntete;
            EXPECT_EQ(Rapports.size(), 1u);
        }
    }
}

TEST_F(CommunicationTcpServeur, UnDestinataireQuiNeLitPasEstDeconnecteASonPlafond)
{
    TSocketFactice& lent = Connecter();
    TSocketFactice& autre = Connecter();
    lent.Capacite = 0;
    // Under the cap of a connection that does not cipher yet: kept.
    Serveur.EnvoyerDonneesSocket(1, OctetsTcp(int(TailleMaxSortieAvantAuthentification), 'x'));
    EXPECT_TRUE(lent.Connecte());
    Serveur.EnvoyerDonneesSocket(1, OctetsTcp(1, 'y'));
    EXPECT_FALSE(lent.Connecte());
    EXPECT_EQ(Serveur.TableClientConnecte()->ParIdent(1), nullptr);

    // A ciphering connection has the setting's cap.
    Serveur.SetTailleMaxSortie(2 * TailleMaxSortieAvantAuthentification);
    Client(2).InfosFluxDonnees.Format[SensEmission].Genre = TypeGenreFormatDonnees::GFD_Cryptees;
    autre.Capacite = 0;
    Serveur.EnvoyerDonneesSocket(2, OctetsTcp(int(TailleMaxSortieAvantAuthentification) + 1, 'x'));
    EXPECT_TRUE(autre.Connecte());
    Serveur.EnvoyerDonneesSocket(2, OctetsTcp(int(TailleMaxSortieAvantAuthentification), 'x'));
    EXPECT_FALSE(autre.Connecte());
}

TEST_F(CommunicationTcpServeur, LaDeconnexionAnnonceeNeBloquePasEtFermeQuandLaSortieEstPartie)
{
    TSocketFactice& libre = Connecter();
    TSocketFactice& bloque = Connecter();
    TSocketFactice& muet = Connecter();

    // Nothing pending: the notice leaves and the socket closes at once.
    Serveur.DeconnecterClient(1, TypeModeDeconnexionApplicatif::MDA_AdresseIpBlacklistee, TDateTime(2.5));
    EXPECT_FALSE(libre.Connecte());
    const auto messages = Recus(libre);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].OrdreID, CM_DECONNEXION);
    const auto donnees = TypeDonneesDeconnexion::Lire(messages[0].Donnees.data());
    EXPECT_EQ(donnees.Cause, TypeModeDeconnexionApplicatif::MDA_AdresseIpBlacklistee);
    EXPECT_EQ(double(donnees.Parametre), 2.5);

    // A socket that takes nothing closes once what it was told has left...
    bloque.Capacite = 0;
    Serveur.DeconnecterClient(2, TypeModeDeconnexionApplicatif::MDA_DeconnexionParAdministrateur, TDateTime(0.0));
    EXPECT_TRUE(bloque.Connecte());
    EXPECT_TRUE(Serveur.TableClientConnecte()->Connexion(2)->Fermeture);
    Factice->Liberer(bloque);
    EXPECT_FALSE(bloque.Connecte());
    EXPECT_EQ(Codes(bloque), std::vector<uint32_t>{CM_DECONNEXION});

    // ...or after the delay at the latest, on the network clock.
    muet.Capacite = 0;
    Serveur.DeconnecterClient(3, TypeModeDeconnexionApplicatif::MDA_DeconnexionParAdministrateur, TDateTime(0.0));
    Horloge.Avancer(TCommunicationTcpServeur::DelaiFermetureMs - 1);
    Serveur.VerifierConnexions();
    EXPECT_TRUE(muet.Connecte());
    Horloge.Avancer(1);
    Serveur.VerifierConnexions();
    EXPECT_FALSE(muet.Connecte());
}

TEST_F(CommunicationTcpServeur, LeBalayageDeconnecteLesClientsMuetsAuBoutDuDelai)
{
    TSocketFactice& muet = Connecter();
    TSocketFactice& bavard = Connecter();
    Authentifier(1);
    Authentifier(2);
    Serveur.SetDeconnecterClientsMorts(true);
    Horloge.Avancer(TCommunicationTcpServeur::DelaiInactiviteMs - 1000);
    Envoyer(bavard, 2, CM_ORDRE_NUL, {});
    Horloge.Avancer(999);
    Serveur.VerifierConnexions();
    EXPECT_TRUE(muet.Connecte());
    Horloge.Avancer(1);
    Serveur.VerifierConnexions();
    EXPECT_FALSE(muet.Connecte());
    EXPECT_TRUE(bavard.Connecte());
}

TEST_F(CommunicationTcpServeur, LeBalayageVaParMorceauxEtNeLaissePersonneEnRoute)
{
    const auto ouvertes = [](const std::vector<TSocketFactice*>& ASockets) {
        return std::count_if(ASockets.begin(), ASockets.end(), [](const TSocketFactice* s) { return s->Connecte(); });
    };
    // Connections that never identify, all due at once: a piece closes its share of them, the
    // next pieces the rest, and a walk ends once every one is closed.
    constexpr int Fermetures = TCommunicationTcpServeur::FermeturesParTrancheVerification;
    std::vector<TSocketFactice*> muettes;
    for (int i = 0; i < 2 * Fermetures + 10; ++i)
        muettes.push_back(&Connecter());
    Horloge.Avancer(Serveur.DelaiIdentificationMs());
    Serveur.VerifierConnexions();
    EXPECT_EQ(ouvertes(muettes), Fermetures + 10);
    EXPECT_TRUE(Serveur.VerificationEnCours());
    // One that comes meanwhile waits for the next walk, silent as long as the others were.
    TSocketFactice& venue = Connecter();
    Horloge.Avancer(Serveur.DelaiIdentificationMs());
    Serveur.VerifierConnexions();
    EXPECT_EQ(ouvertes(muettes), 10);
    Serveur.VerifierConnexions();
    EXPECT_EQ(ouvertes(muettes), 0);
    EXPECT_TRUE(venue.Connecte());
    EXPECT_FALSE(Serveur.VerificationEnCours());
    Serveur.VerifierConnexions();
    EXPECT_FALSE(venue.Connecte());

    // Beyond a piece's connections looked at, the one due is reached by the next piece only.
    std::vector<TSocketFactice*> actives;
    for (size_t i = 0; i < TCommunicationTcpServeur::ConnexionsParTrancheVerification + 1; ++i)
        actives.push_back(&Connecter());
    for (const int32_t ident : Serveur.TableClientConnecte()->Idents())
        Authentifier(ident);
    const int32_t derniere = Serveur.TableClientConnecte()->Idents().back();
    actives.back()->Capacite = 0;
    Serveur.DeconnecterClient(derniere, TypeModeDeconnexionApplicatif::MDA_DeconnexionParAdministrateur, TDateTime(0.0));
    Horloge.Avancer(TCommunicationTcpServeur::DelaiFermetureMs);
    Serveur.VerifierConnexions();
    EXPECT_TRUE(actives.back()->Connecte());
    Serveur.VerifierConnexions();
    EXPECT_FALSE(actives.back()->Connecte());
    EXPECT_EQ(ouvertes(actives), int(actives.size()) - 1);
}

// A crowd from many addresses, each come once with a frame and gone: the addresses stay followed
// until their allowance and share are whole again, and the sweep forgets them a piece at a time,
// its walk under way until every piece is done.
TEST_F(CommunicationTcpServeur, LesAdressesSuiviesAvantAuthentificationSontOublieesParMorceaux)
{
    constexpr size_t Adresses = 3 * TCommunicationTcpServeur::AdressesParTrancheVerification;
    for (size_t i = 0; i < Adresses; ++i) {
        TSocketFactice& foule = Factice->Connecter(htonl(0x0A000000u + uint32_t(i)));
        Envoyer(foule, Serveur.TableClientConnecte()->ParSocket(foule.Numero())->IdentConnexion, CM_DEMANDER_HOST, {});
        foule.Fermer();
    }
    ASSERT_TRUE(Serveur.TableClientConnecte()->Idents().empty());
    Horloge.Avancer(3600 * 1000);
    int morceaux = 0;
    do {
        Serveur.VerifierConnexions();
        ++morceaux;
    } while (Serveur.VerificationEnCours() && morceaux < 100);
    EXPECT_GE(morceaux, 3);
    EXPECT_FALSE(Serveur.VerificationEnCours());
}

TEST_F(CommunicationTcpServeur, UnBalayageInterrompuParLaDesactivationNeRetardePasLeSuivant)
{
    // A walk left part way by the deactivation: once the server is back, its first sweep walks
    // the new connections from the first, rather than ending the old walk where it stood.
    for (int i = 0; i < 2 * TCommunicationTcpServeur::FermeturesParTrancheVerification; ++i)
        Connecter();
    Horloge.Avancer(Serveur.DelaiIdentificationMs());
    Serveur.VerifierConnexions();
    ASSERT_TRUE(Serveur.VerificationEnCours());
    ASSERT_TRUE(Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, true));
    EXPECT_FALSE(Serveur.VerificationEnCours());
    ASSERT_TRUE(Serveur.Activer(true));
    TSocketFactice& muette = Connecter();
    Horloge.Avancer(Serveur.DelaiIdentificationMs());
    Serveur.VerifierConnexions();
    EXPECT_FALSE(muette.Connecte());
    EXPECT_FALSE(Serveur.VerificationEnCours());
}

TEST_F(CommunicationTcpServeur, UnSeulTraitementLongALaFoisEtSaFinQuandLeClientPart)
{
    TSocketFactice& premier = Connecter();
    TSocketFactice& second = Connecter();
    TSocketFactice& anonyme = Connecter();
    Client(1).Statut = TypeStatutConnection::AutoriseModif;
    Client(2).Statut = TypeStatutConnection::AutoriseConsult;
    for (int32_t ident : {1, 2, 3})
        Authentifier(ident);
    const auto demande = DemandeTraitementLong;
    const auto actif = [](const TypeMessageRecu& AMessage) { return AMessage.Donnees.at(0) != 0; };

    // Not logged in: told no, nothing held against its address, nobody else told.
    Envoyer(anonyme, 3, CM_ENVOYER_TRAITEMENT_LONG, demande(true));
    const auto refus = Recus(anonyme);
    ASSERT_EQ(refus.size(), 1u);
    EXPECT_EQ(refus[0].OrdreID, CM_REPONDRE_TRAITEMENT_LONG);
    EXPECT_FALSE(actif(refus[0]));
    EXPECT_TRUE(Rapports.empty());
    EXPECT_FALSE(Serveur.TraitementLongEnCours());

    Envoyer(premier, 1, CM_ENVOYER_TRAITEMENT_LONG, demande(true));
    EXPECT_TRUE(Serveur.TraitementLongEnCours());
    auto messages = Recus(premier);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].OrdreID, CM_SIGNALER_TRAITEMENT_LONG);
    EXPECT_TRUE(actif(messages[0]));
    EXPECT_EQ(messages[1].OrdreID, CM_REPONDRE_TRAITEMENT_LONG);
    EXPECT_TRUE(actif(messages[1]));
    EXPECT_EQ(Codes(second), std::vector<uint32_t>{CM_SIGNALER_TRAITEMENT_LONG});
    EXPECT_TRUE(Recus(anonyme).empty());

    Envoyer(second, 2, CM_ENVOYER_TRAITEMENT_LONG, demande(true));
    messages = Recus(second);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].OrdreID, CM_REPONDRE_TRAITEMENT_LONG);
    EXPECT_FALSE(actif(messages[0]));

    premier.Fermer();
    EXPECT_FALSE(Serveur.TraitementLongEnCours());
    messages = Recus(second);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].OrdreID, CM_SIGNALER_TRAITEMENT_LONG);
    EXPECT_FALSE(actif(messages[0]));
}

TEST_F(CommunicationTcpServeur, LEtatDuTraitementLongSuitLaTableQuoiQueFassentClientsEtProprietaire)
{
    // Every write that can raise a record's flag, its release, a login lost or regained, a
    // close and a newcomer, in a random order: after each, the state told to the owner is the
    // one read from the whole table, which the server no longer walks to find it.
    const auto selonLaTable = [this] {
        return Serveur.TableClientConnecte()->UnClient(
            [](const TypeClientIP& AClient) { return EstLogue(AClient.Statut) && AClient.TraitementLongEnCours; });
    };
    struct TConnexionEssai
    {
        TSocketFactice* Socket;
        TypeFormatFluxDonnees Chiffre;
    };
    std::map<int32_t, TConnexionEssai> connexions;
    const auto ouvrir = [&] {
        TSocketFactice& socket = Connecter();
        const int32_t ident = Serveur.TableClientConnecte()->Idents().back();
        connexions[ident] = {&socket, AuthentifierChiffre(ident, QStringLiteral("cle %1").arg(ident))};
        Loguer(ident, TypeStatutConnection::AutoriseModif);
    };
    for (int i = 0; i < 5; ++i)
        ouvrir();
    const TypeStatutConnection statuts[] = {TypeStatutConnection::AutoriseModif, TypeStatutConnection::AutoriseConsult,
                                            TypeStatutConnection::NonAutorise};
    QRandomGenerator aleas(31);
    int etats[2] = {0, 0};
    for (int pas = 0; pas < 3000; ++pas) {
        const auto choisie = std::next(connexions.begin(), aleas.bounded(int(connexions.size())));
        const int32_t ident = choisie->first;
        switch (aleas.bounded(4)) {
        case 0:
        case 1:
            EnvoyerChiffre(*choisie->second.Socket, ident, choisie->second.Chiffre, CM_ENVOYER_TRAITEMENT_LONG,
                           DemandeTraitementLong(aleas.bounded(2) == 0));
            break;
        case 2: {
            // The owner writes back its copy, which may be old: the flag as it was, or not.
            TypeClientIP copie = Client(ident);
            copie.Statut = statuts[aleas.bounded(3)];
            if (aleas.bounded(3) == 0)
                copie.TraitementLongEnCours = !copie.TraitementLongEnCours;
            Serveur.ModifierClientConnecteAvecNotifications(uint32_t(ident), copie, false);
            break;
        }
        default:
            choisie->second.Socket->Fermer();
            connexions.erase(choisie);
            ouvrir();
            break;
        }
        if (Serveur.TraitementLongEnCours() != selonLaTable()) {
            ADD_FAILURE() << "step " << pas << ": the server says " << Serveur.TraitementLongEnCours();
            break;
        }
        ++etats[Serveur.TraitementLongEnCours()];
        for (auto& [numero, connexion] : connexions)
            connexion.Socket->Sortie.clear();
    }
    // Both states were reached often, not only the first.
    EXPECT_GT(etats[false], 100);
    EXPECT_GT(etats[true], 100);
}

TEST_F(CommunicationTcpServeur, UnClientSortiDuLoginAvecSonTraitementLongNEstPlusLuAChaqueChangement)
{
    // Each logs in, takes the long processing, and logs out without giving it back, letting the
    // next one take it: a connection change reads none of them once they are out, however many.
    std::vector<int32_t> sortis;
    std::map<int32_t, TSocketFactice*> sockets;
    for (int i = 0; i < 20; ++i) {
        TSocketFactice& socket = Connecter();
        const int32_t ident = Serveur.TableClientConnecte()->Idents().back();
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle %1").arg(ident));
        Loguer(ident, TypeStatutConnection::AutoriseModif);
        EnvoyerChiffre(socket, ident, chiffre, CM_ENVOYER_TRAITEMENT_LONG, DemandeTraitementLong(true));
        ASSERT_TRUE(Serveur.TraitementLongEnCours());
        Loguer(ident, TypeStatutConnection::NonAutorise);
        ASSERT_FALSE(Serveur.TraitementLongEnCours());
        ASSERT_TRUE(Client(ident).TraitementLongEnCours);
        sortis.push_back(ident);
        sockets[ident] = &socket;
    }
    EXPECT_EQ(Serveur.TraitementsLongsSuivis(), 0u);

    // Logged in again with the flag it kept, it holds every client back again, as before.
    const int32_t revenu = sortis[7];
    Loguer(revenu, TypeStatutConnection::AutoriseConsult);
    EXPECT_TRUE(Serveur.TraitementLongEnCours());
    EXPECT_EQ(Serveur.TraitementsLongsSuivis(), 1u);
    sockets[revenu]->Fermer();
    EXPECT_FALSE(Serveur.TraitementLongEnCours());
    EXPECT_EQ(Serveur.TraitementsLongsSuivis(), 0u);
}

TEST_F(CommunicationTcpServeur, LaDesactivationPrevientLesConnectesPuisFermeTout)
{
    TSocketFactice& a = Connecter();
    TSocketFactice& b = Connecter();
    ASSERT_TRUE(Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur, true));
    EXPECT_FALSE(Serveur.Actif());
    EXPECT_EQ(Serveur.TableClientConnecte(), nullptr);
    for (TSocketFactice* socket : {&a, &b}) {
        EXPECT_FALSE(socket->Connecte());
        const auto messages = Recus(*socket);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].OrdreID, CM_DECONNEXION);
        EXPECT_EQ(messages[0].Donnees.at(0), uint8_t(TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur));
    }
}

TEST_F(CommunicationTcpServeur, UneConnexionPousseeDehorsALaLimiteRendSesPointsASonAdresse)
{
    // Every opening counts against its address until the client logs in; one the server itself
    // closed to make room for a newcomer did nothing wrong, and a crowd from other addresses
    // would otherwise put the logins' address on the list.
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->DeclarerEvenement(QString::fromUtf16(EvenementConnexion), false, true, 20, 0);
    liste->SetLimiteBlackListage(TypeGenreEntiteABlacklister::EntiteIP, 300);
    Serveur.SetBlackListageClientServeur(liste.get());
    Serveur.SetNombreMaxConnexions(3);
    const auto points = [&] {
        const TypeBlackListageCSIP* enregistrement = liste->Enregistrement(QStringLiteral("127.0.0.1"));
        return enregistrement != nullptr ? enregistrement->PointBlackList : 0u;
    };
    const auto ident = [&](const TSocketFactice& ASocket) {
        return Serveur.TableClientConnecte()->ParSocket(ASocket.Numero())->IdentConnexion;
    };
    for (int i = 0; i < 40; ++i) {
        TSocketFactice& login = Connecter();
        ASSERT_TRUE(login.Connecte()) << i;
        EXPECT_EQ(points(), 20u) << i;
        Horloge.Avancer(1);
        for (int c = 0; c < 3; ++c) {
            TSocketFactice& foule = Factice->Connecter(0x0100017F + (uint32_t(3 * i + c) << 24));
            Envoyer(foule, ident(foule), CM_DEMANDER_HOST, {});
        }
        ASSERT_FALSE(login.Connecte()) << i;
        EXPECT_EQ(points(), 0u) << i;
    }
    TSocketFactice& login = Connecter();
    ASSERT_TRUE(login.Connecte());
    Envoyer(login, ident(login), CM_DEMANDER_HOST, {});
    EXPECT_EQ(Codes(login), std::vector<uint32_t>{CM_ENVOYER_HOST});
    // An address that holds the server full pushes out its own connections: no point comes
    // back, and it reaches the list as any crowd of openings does.
    const unsigned avant = points();
    for (int i = 0; i < 3; ++i)
        (void)Connecter();
    EXPECT_EQ(points(), avant + 3 * 20u);
    Serveur.SetBlackListageClientServeur(nullptr);
}

TEST_F(CommunicationTcpServeur, UneAdresseRefuseeParLaListeNoireNestPasLue)
{
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->DeclarerEvenement(QStringLiteral("EchangeDonnées"), false, true, 500, 0);
    Serveur.SetBlackListageClientServeur(liste.get());
    TSocketFactice& socket = Connecter();
    // Enough malformed exchanges put the address on the list.
    for (int i = 0; i < 10; ++i)
        Factice->Recevoir(socket, QByteArray("\x01\x01\x00\x00\x00\x00", 6));
    EXPECT_FALSE(socket.Connecte());
    const auto messages = Recus(socket);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().OrdreID, CM_DECONNEXION);
    EXPECT_EQ(messages.back().Donnees.at(0), uint8_t(TypeModeDeconnexionApplicatif::MDA_AdresseIpBlacklistee));
    Serveur.SetBlackListageClientServeur(nullptr);
}

namespace {

// A frame of about ATaille bytes that zlib cannot shrink, as one connection sends it.
QByteArray GrosseTrame(TPairEssai& APair, int32_t AIdent, int ATaille)
{
    QByteArray ordre(ATaille, '\0');
    QRandomGenerator generateur{quint32(AIdent)};
    generateur.fillRange(reinterpret_cast<quint32*>(ordre.data()), ordre.size() / 4);
    return APair.Trame({AIdent, TypeGenreEchange::GE_Unique}, CM_ENVOYER_OrdreReseau,
                       EnvoiOrdre(AIdent, QStringLiteral("TOrdre"), ordre));
}

} // namespace

std::vector<TSocketFactice*> CommunicationTcpServeur::ConnecterAvecGrandesTrames(int32_t ANombre, int ATaille)
{
    std::vector<TSocketFactice*> sockets;
    for (int32_t ident = 1; ident <= ANombre; ++ident) {
        TSocketFactice& socket = Connecter();
        sockets.push_back(&socket);
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-grande"));
        QByteArray octets;
        EXPECT_TRUE(
            TCommunicationTrames::PreparerTrameDestinataire(GrosseTrame(Pair, ident, ATaille), chiffre, octets));
        Factice->Recevoir(socket, octets);
        while (!socket.Entree.isEmpty() && socket.Connecte())
            Factice->Recevoir(socket, {});
    }
    return sockets;
}

// Logged-in frames under way hold together no more than the budget: one that finds no room
// takes what is left and waits for more, keeping it, its connection never cut for what the others
// hold. When the waiters alone hold the budget, the oldest goes on beyond it until its frame ends,
// and the next is read again then. Past its own bound a frame is its peer's fault: that
// connection alone is told why and closed.
TEST_F(CommunicationTcpServeur, LesTramesEnCoursTiennentEnsembleDansLeBudgetEtCelleQuiNeTrouvePasDePlaceAttend)
{
    Serveur.SetBudgetTramesPartielles(100000);
    TSocketFactice& premiere = Connecter();
    TSocketFactice& seconde = Connecter();
    TSocketFactice& troisieme = Connecter();
    for (int32_t ident : {1, 2, 3})
        Authentifier(ident);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    const QByteArray trame1 = GrosseTrame(Pair, 1, 59000);
    const QByteArray trame2 = GrosseTrame(Pair, 2, 59000);
    const QByteArray trame3 = GrosseTrame(Pair, 3, 59000);
    ASSERT_GT(trame1.size() + trame2.size(), 100000);

    // A frame begun holds what has come of it.
    Factice->Recevoir(seconde, trame2.left(1000));
    Factice->Recevoir(premiere, trame1.left(50000));
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 51000u);
    // The second one would go over: it takes the room left, and the rest stays with its peer
    // (told again of it, the server waits for room).
    Factice->Recevoir(seconde, trame2.mid(1000, 54000));
    Factice->Recevoir(seconde, {});
    EXPECT_TRUE(seconde.Connecte());
    EXPECT_TRUE(seconde.Sortie.isEmpty());
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 100000u);
    EXPECT_EQ(seconde.Entree.size(), 5000);
    EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 1u);

    // A logged-in connection that holds nothing still has its small frames read beside the full
    // budget, as a login's steps are.
    TSocketFactice& quatrieme = Connecter();
    Authentifier(4);
    Envoyer(quatrieme, 4, CM_DEMANDER_HOST, {});
    EXPECT_EQ(Codes(quatrieme), std::vector<uint32_t>{CM_ENVOYER_HOST});
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 100000u);

    // The first has its rest ready and no room either: the waiters hold the whole budget, and the
    // oldest goes on beyond it until its frame ends; the first's turn comes then.
    Factice->Recevoir(premiere, trame1.mid(50000));
    EXPECT_TRUE(premiere.Connecte());
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 100000u);
    Factice->Recevoir(seconde, trame2.mid(55000));
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 50000u);
    Factice->Recevoir(premiere, {});
    Serveur.AttendreDecodages();
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 0u);
    std::sort(executes.begin(), executes.end());
    EXPECT_EQ(executes, (std::vector<int32_t>{1, 2}));
    Envoyer(premiere, 1, CM_DEMANDER_HOST, {});
    EXPECT_EQ(Codes(premiere), std::vector<uint32_t>{CM_ENVOYER_HOST});
    EXPECT_TRUE(premiere.Connecte());
    EXPECT_TRUE(seconde.Connecte());

    // Past its own bound: cut, told why.
    Serveur.SetPartTramesConnexion(40000);
    Factice->Recevoir(troisieme, trame3.left(45000));
    EXPECT_FALSE(troisieme.Connecte());
    const auto messages = Recus(troisieme);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].OrdreID, CM_DECONNEXION);
    EXPECT_EQ(TypeDonneesDeconnexion::Lire(messages[0].Donnees.data()).Cause,
              TCommunicationTcpServeur::CauseBudgetDepasse);
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    EXPECT_TRUE(premiere.Connecte());
    EXPECT_TRUE(seconde.Connecte());
}

namespace {

// Whether logged-in connection AIdent waits for room in the partial frames' budget.
bool AttendPlace(TServeurEssai& AServeur, int32_t AIdent)
{
    const TConnexionTcp* connexion = AServeur.TableClientConnecte()->Connexion(AIdent);
    return connexion != nullptr && connexion->AttendPlace;
}

} // namespace

// Room that comes back goes to the waiters in the order they came, a read's worth each: a
// newcomer does not take what was promised to the oldest, and waits behind it.
TEST_F(CommunicationTcpServeur, LesConnexionsQuiAttendentDeLaPlaceSontRelanceesDansLOrdre)
{
    Serveur.SetBudgetTramesPartielles(100000);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    std::vector<TSocketFactice*> sockets;
    std::vector<QByteArray> trames;
    for (int32_t ident = 1; ident <= 4; ++ident) {
        sockets.push_back(&Connecter());
        Authentifier(ident);
        trames.push_back(GrosseTrame(Pair, ident, 59000));
    }
    // The first holds 55,000 B; the second takes the 45,000 left and, told again of its rest,
    // waits; the third takes the reserve of those that hold nothing, and waits too.
    constexpr uint32_t Reserve = 100000 / PartsReserveLecturesNeuves;
    Factice->Recevoir(*sockets[0], trames[0].left(55000));
    Factice->Recevoir(*sockets[1], trames[1]);
    Factice->Recevoir(*sockets[1], {});
    Factice->Recevoir(*sockets[2], trames[2]);
    Factice->Recevoir(*sockets[2], {});
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 100000u + Reserve);
    EXPECT_TRUE(AttendPlace(Serveur, 2));
    EXPECT_TRUE(AttendPlace(Serveur, 3));

    // The first goes: its room is the second's, not yet the third's, and not a newcomer's.
    sockets[0]->Fermer();
    EXPECT_FALSE(AttendPlace(Serveur, 2));
    EXPECT_TRUE(AttendPlace(Serveur, 3));
    Factice->Recevoir(*sockets[3], trames[3]);
    Factice->Recevoir(*sockets[3], {});
    EXPECT_TRUE(AttendPlace(Serveur, 4));
    EXPECT_EQ(sockets[3]->Entree.size(), trames[3].size() - Reserve);

    // Each one's frame ended, the next in line is read again.
    Factice->Recevoir(*sockets[1], {});
    EXPECT_FALSE(AttendPlace(Serveur, 3));
    EXPECT_TRUE(AttendPlace(Serveur, 4));
    Factice->Recevoir(*sockets[2], {});
    EXPECT_FALSE(AttendPlace(Serveur, 4));
    Factice->Recevoir(*sockets[3], {});
    Serveur.AttendreDecodages();
    std::sort(executes.begin(), executes.end());
    EXPECT_EQ(executes, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 0u);
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(sockets[size_t(i)]->Connecte()) << i;
        EXPECT_TRUE(sockets[size_t(i)]->Entree.isEmpty()) << i;
    }
}

// A waiter whose peer goes gives its room back to the next in line and leaves no place in the
// line behind; a holder that stalls is closed by the progress check, while a waiter is not, for
// its silence is the budget's.
TEST_F(CommunicationTcpServeur, UneConnexionQuiAttendDeLaPlaceRendSaPlaceEtNEstPasCoupeePourSonAttente)
{
    Serveur.SetBudgetTramesPartielles(100000);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    std::vector<TSocketFactice*> sockets;
    std::vector<QByteArray> trames;
    for (int32_t ident = 1; ident <= 3; ++ident) {
        sockets.push_back(&Connecter());
        Authentifier(ident);
        trames.push_back(GrosseTrame(Pair, ident, 59000));
    }
    Factice->Recevoir(*sockets[0], trames[0].left(55000));
    Factice->Recevoir(*sockets[1], trames[1]);
    Factice->Recevoir(*sockets[1], {});
    Factice->Recevoir(*sockets[2], trames[2]);
    Factice->Recevoir(*sockets[2], {});
    EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 2u);

    // The second's peer goes while it waits: its 45,000 B go to the third, which takes them.
    sockets[1]->Fermer();
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 55000u);
    EXPECT_FALSE(AttendPlace(Serveur, 3));
    Factice->Recevoir(*sockets[2], {});
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 100000u);
    Factice->Recevoir(*sockets[2], {});
    EXPECT_TRUE(AttendPlace(Serveur, 3));
    EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 1u);

    // The first stalls: past the progress delay it is closed; the third, waiting as long, is not,
    // and is read again with the room given back.
    Horloge.Avancer(Serveur.DelaiProgressionTrameMs());
    Serveur.VerifierConnexions();
    EXPECT_FALSE(sockets[0]->Connecte());
    EXPECT_TRUE(sockets[2]->Connecte());
    EXPECT_FALSE(AttendPlace(Serveur, 3));
    Factice->Recevoir(*sockets[2], {});
    Serveur.AttendreDecodages();
    EXPECT_EQ(executes, std::vector<int32_t>{3});
    EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 0u);
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    EXPECT_TRUE(sockets[2]->Connecte());
}

// One account's connections together hold no more than their user's share of the budget, the
// reserve included: another user's frame is read at once beside them, while the account's own
// next frame waits, never cut, until one of its frames ends.
TEST_F(CommunicationTcpServeur, LesConnexionsDUnCompteTiennentSaPartDuBudgetEtLesAutresUtilisateursLisentAuMoment)
{
    Serveur.SetBudgetTramesPartielles(100000);
    Serveur.SetPartTramesUtilisateur(40000);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    const auto loguer = [this](int32_t AIdent, uint32_t AUtilisateur) {
        Authentifier(AIdent);
        Client(AIdent).Statut = TypeStatutConnection::AutoriseConsult;
        Client(AIdent).GenreUtilisateur = 1;
        Client(AIdent).IdentUtilisateur = AUtilisateur;
    };
    // Six of the account's connections, each sending the first 20,000 B of its frame: enough,
    // without a share, for the budget and the reserve.
    std::vector<TSocketFactice*> compte;
    std::vector<QByteArray> trames;
    for (int32_t ident = 1; ident <= 6; ++ident) {
        compte.push_back(&Connecter());
        loguer(ident, 7);
        trames.push_back(GrosseTrame(Pair, ident, 59000));
        Factice->Recevoir(*compte.back(), trames.back().left(20000));
        Factice->Recevoir(*compte.back(), {});
    }
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 40000u);
    EXPECT_EQ(Serveur.TramesPartiellesUtilisateur(1), 40000u);
    for (int32_t ident = 3; ident <= 6; ++ident) {
        EXPECT_TRUE(AttendPlace(Serveur, ident)) << ident;
        EXPECT_EQ(compte[size_t(ident - 1)]->Entree.size(), 20000) << ident;
    }

    // Another user's frame is answered at once.
    TSocketFactice& autre = Connecter();
    loguer(7, 8);
    Envoyer(autre, 7, CM_DEMANDER_HOST, {});
    EXPECT_EQ(Codes(autre), std::vector<uint32_t>{CM_ENVOYER_HOST});

    // Those of the account that wait go; its next frame waits in turn, its own frames under way
    // holding the share, and is read once one of them ends (its peer gone).
    for (int32_t ident = 3; ident <= 6; ++ident)
        compte[size_t(ident - 1)]->Fermer();
    TSocketFactice& suivante = Connecter();
    loguer(8, 7);
    Envoyer(suivante, 8, CM_DEMANDER_HOST, {});
    EXPECT_TRUE(AttendPlace(Serveur, 8));
    EXPECT_TRUE(Codes(suivante).empty());
    compte[1]->Fermer();
    EXPECT_FALSE(AttendPlace(Serveur, 8));
    Factice->Recevoir(suivante, {});
    EXPECT_EQ(Codes(suivante), std::vector<uint32_t>{CM_ENVOYER_HOST});
    EXPECT_EQ(Serveur.TramesPartiellesUtilisateur(1), 20000u);

    // A frame past the share, its user's waiters holding all it holds: it goes on beyond the share.
    Factice->Recevoir(*compte[0], trames[0].mid(20000));
    for (int i = 0; i < 4 && !compte[0]->Entree.isEmpty(); ++i) {
        Factice->Recevoir(*compte[0], {});
    }
    EXPECT_TRUE(compte[0]->Entree.isEmpty());
    Serveur.AttendreDecodages();
    std::sort(executes.begin(), executes.end());
    EXPECT_EQ(executes, std::vector<int32_t>{1});
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    EXPECT_EQ(Serveur.TramesPartiellesUtilisateur(1), 0u);
    EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 0u);
    for (TSocketFactice* socket : {compte[0], &autre, &suivante}) {
        EXPECT_TRUE(socket->Connecte());
    }
}

// A frame held while its connection's user changes (another login on it, or a logout) is counted in the new user's share at its next read: the room it leaves in the
// former user's share is that user's waiters' at once, though the budget's total does not fall,
// and not only when some frame ends.
TEST_F(CommunicationTcpServeur, LaPlaceQuUneTrameLaisseALaPartDeSonAncienUtilisateurVaAuxAttentesDeCeluiCi)
{
    struct TypeCas
    {
        const char* Nom;
        TypeStatutConnection Statut;
        uint32_t Utilisateur;
    };
    // Each case's connections take the next numbers, and are closed at its end.
    int32_t prochain = 1;
    for (const TypeCas& cas : {TypeCas{"autre utilisateur", TypeStatutConnection::AutoriseConsult, 8},
                               TypeCas{"deconnexion du compte", TypeStatutConnection::NonAutorise, 7}}) {
        SCOPED_TRACE(cas.Nom);
        Serveur.SetBudgetTramesPartielles(100000);
        Serveur.SetPartTramesUtilisateur(40000);
        std::vector<int32_t> executes;
        NoterExecutions(executes);
        std::vector<TSocketFactice*> sockets;
        std::vector<QByteArray> trames;
        std::vector<int32_t> idents;
        for (int i = 0; i < 2; ++i) {
            sockets.push_back(&Connecter());
            const int32_t ident = prochain++;
            idents.push_back(ident);
            Authentifier(ident);
            Client(ident).Statut = TypeStatutConnection::AutoriseConsult;
            Client(ident).GenreUtilisateur = 1;
            Client(ident).IdentUtilisateur = 7;
            trames.push_back(GrosseTrame(Pair, ident, 59000));
        }
        // The first holds the account's whole share; the second waits behind it.
        Factice->Recevoir(*sockets[0], trames[0].left(40000));
        while (!sockets[0]->Entree.isEmpty()) {
            Factice->Recevoir(*sockets[0], {});
        }
        Factice->Recevoir(*sockets[1], trames[1]);
        Factice->Recevoir(*sockets[1], {});
        ASSERT_TRUE(AttendPlace(Serveur, idents[1]));

        // The first's record now says another user, or logged out: its next bytes move its
        // frame out of the account's share, and the second reads again.
        Client(idents[0]).Statut = cas.Statut;
        Client(idents[0]).IdentUtilisateur = cas.Utilisateur;
        Factice->Recevoir(*sockets[0], trames[0].mid(40000, 1000));
        EXPECT_EQ(Serveur.TramesPartiellesUtilisateur(idents[0]), 41000u);
        EXPECT_EQ(Serveur.TramesPartiellesUtilisateur(idents[1]), 0u);
        EXPECT_FALSE(AttendPlace(Serveur, idents[1]));

        for (int tour = 0; tour < 8 && !(sockets[0]->Entree.isEmpty() && sockets[1]->Entree.isEmpty()); ++tour) {
            Factice->Recevoir(*sockets[1], {});
            if (tour == 0) {
                Factice->Recevoir(*sockets[0], trames[0].mid(41000));
            }
            Factice->Recevoir(*sockets[0], {});
        }
        Serveur.AttendreDecodages();
        std::sort(executes.begin(), executes.end());
        EXPECT_EQ(executes, idents);
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
        EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 0u);
        for (TSocketFactice* socket : sockets) {
            EXPECT_TRUE(socket->Connecte());
            socket->Fermer();
        }
    }
}

// A connection let go beyond its user's share, whose user then changes and which is let go
// beyond the new user's share in turn, gives both turns back when its frame ends: the former
// user's waiters, holding all it holds, go on beyond its share in their turn, not kept waiting
// for as long as another user's frame is under way.
TEST_F(CommunicationTcpServeur, UneConnexionPoursuivieAuDelaDeDeuxPartsRendLeTourDeChacune)
{
    Serveur.SetBudgetTramesPartielles(200000);
    Serveur.SetPartTramesUtilisateur(20000);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    std::vector<TSocketFactice*> sockets;
    std::vector<QByteArray> trames;
    const std::vector<uint32_t> utilisateurs{7, 7, 9};
    for (int32_t ident = 1; ident <= 3; ++ident) {
        sockets.push_back(&Connecter());
        Authentifier(ident);
        Client(ident).Statut = TypeStatutConnection::AutoriseConsult;
        Client(ident).GenreUtilisateur = 1;
        Client(ident).IdentUtilisateur = utilisateurs[size_t(ident - 1)];
        trames.push_back(GrosseTrame(Pair, ident, 59000));
    }
    // Another user's frame under way, that does not wait.
    Factice->Recevoir(*sockets[2], trames[2].left(10000));
    // The account's two connections hold its share and wait: the first goes on beyond it.
    for (int i = 0; i < 2; ++i) {
        Factice->Recevoir(*sockets[size_t(i)], trames[size_t(i)].left(10000));
    }
    for (int i = 0; i < 2; ++i) {
        Factice->Recevoir(*sockets[size_t(i)], trames[size_t(i)].mid(10000));
    }
    EXPECT_EQ(Serveur.TramesPartiellesUtilisateur(1), 20000u);
    EXPECT_TRUE(AttendPlace(Serveur, 2));

    // The first's user changes: it holds the new user's share, waits, and goes on beyond it.
    Client(1).IdentUtilisateur = 8;
    for (int i = 0; i < 8 && !sockets[0]->Entree.isEmpty(); ++i) {
        Factice->Recevoir(*sockets[0], {});
    }
    EXPECT_TRUE(sockets[0]->Entree.isEmpty());

    // The second, its user's only holder, takes what it is given and, at the share, goes on
    // beyond it.
    for (int i = 0; i < 8 && !sockets[1]->Entree.isEmpty(); ++i) {
        Factice->Recevoir(*sockets[1], {});
    }
    EXPECT_TRUE(sockets[1]->Entree.isEmpty());
    EXPECT_FALSE(AttendPlace(Serveur, 2));

    Factice->Recevoir(*sockets[2], trames[2].mid(10000));
    for (int i = 0; i < 8 && !(sockets[1]->Entree.isEmpty() && sockets[2]->Entree.isEmpty()); ++i) {
        Factice->Recevoir(*sockets[1], {});
        Factice->Recevoir(*sockets[2], {});
    }
    Serveur.AttendreDecodages();
    std::sort(executes.begin(), executes.end());
    EXPECT_EQ(executes, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    EXPECT_EQ(Serveur.ConnexionsEnAttenteDePlace(), 0u);
    for (TSocketFactice* socket : sockets) {
        EXPECT_TRUE(socket->Connecte());
    }
}

namespace {

// The head of a frame that announces ATaille bytes of message, and nothing after it.
QByteArray TeteAnnoncant(TPairEssai& APair, int32_t AIdent, uint32_t ATaille)
{
    QByteArray tete = GrosseTrame(APair, AIdent, 100).left(6);
    for (int i = 0; i < 4; ++i)
        tete[2 + i] = char(ATaille >> (8 * i) & 0xFF);
    return tete;
}

// A connection of AAdresse that sends the first ATenus bytes of a frame announcing 1,000 more, read
// by the server as far as it goes (it may cut the connection for it).
TSocketFactice& CommencerTrame(TServeurSocketFactice& AFactice, TPairEssai& APair, uint32_t AAdresse, int32_t AIdent,
                               uint32_t ATenus)
{
    TSocketFactice& socket = AFactice.Connecter(AAdresse);
    AFactice.Recevoir(socket, TeteAnnoncant(APair, AIdent, ATenus + 1000) + QByteArray(int(ATenus) - 6, '\0'));
    while (!socket.Entree.isEmpty() && socket.Connecte())
        AFactice.Recevoir(socket, {});
    return socket;
}

} // namespace

TEST_F(CommunicationTcpServeur, UneTeteQuiAnnonceBeaucoupNeRetientQueCeQuiEstArriveEtLesAutresTramesPassent)
{
    // Two connections that announce between them the whole budget, then send a byte now and
    // then, hold only what they sent: another user's frame that comes in two reads goes through.
    Serveur.SetBudgetTramesPartielles(100000);
    struct TypeCas
    {
        const char* Nom;
        bool Authentifiees;
        std::vector<uint32_t> Annonces;
    };
    const TypeCas cas[] = {
        {"deux têtes après authentification", true, {60000, 40000 - 100}},
        // Each within what its connection may be granted: a head announcing more closes it.
        {"beaucoup de têtes avant authentification", false, std::vector<uint32_t>(8, 60000)},
    };
    int32_t ident = 0;
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        std::vector<TSocketFactice*> tetes;
        for (const uint32_t annonce : c.Annonces) {
            TSocketFactice& socket = Factice->Connecter(0x0300000A);
            ++ident;
            if (c.Authentifiees)
                Authentifier(ident);
            Factice->Recevoir(socket, TeteAnnoncant(Pair, ident, annonce) + QByteArray(1, '\0'));
            tetes.push_back(&socket);
        }
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 7u * c.Annonces.size());
        TSocketFactice& autre = Connecter();
        const int32_t identAutre = ++ident;
        Authentifier(identAutre);
        const QByteArray trame = GrosseTrame(Pair, identAutre, 30000);
        Factice->Recevoir(autre, trame.left(trame.size() / 2));
        Factice->Recevoir(autre, trame.mid(trame.size() / 2));
        EXPECT_TRUE(autre.Connecte());
        Envoyer(autre, identAutre, CM_DEMANDER_HOST, {});
        EXPECT_EQ(Codes(autre), std::vector<uint32_t>{CM_ENVOYER_HOST});
        for (TSocketFactice* socket : tetes) {
            EXPECT_TRUE(socket->Connecte());
            socket->Fermer();
        }
        autre.Fermer();
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
        EXPECT_EQ(Serveur.TramesPartiellesAdresse(0x0300000A), 0u);
    }
}

// Frames begun and left there before authentication, each address within its own share: from a
// few addresses, together they hold a quarter of the budget at most; from many addresses each
// holding no more than a handshake frame's worth, half of it. The crowd's connections past it are
// the ones cut, so that a logged-in user's frame that comes in two reads still finds room and is
// handled.
TEST_F(CommunicationTcpServeur, LesConnexionsAvantAuthentificationNeTiennentEnsembleQuUnQuartDuBudget)
{
    constexpr uint64_t Part = 1024 * 1024;
    constexpr uint64_t Budget = 2 * Part;
    Serveur.SetPartTramesAdresseAvantAuthentification(Part);
    Serveur.SetBudgetTramesPartielles(Budget);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    const struct
    {
        const char* Nom;
        int Adresses;
        int ParAdresse;
        uint32_t Tenus;
        uint64_t Plafond;
    } cas[] = {
        {"two addresses, 16 x 63 KiB each", 2, 16, 63 * 1024, Budget / 4},
        {"140 addresses, a handshake frame's worth each", 140, 1, 15 * 1024, Budget / 2},
    };
    int32_t ident = 0;
    uint32_t adresse = 0x0700000A;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        std::vector<TSocketFactice*> foule;
        int coupees = 0;
        for (int a = 0; a < c.Adresses; ++a, adresse += 0x01000000) {
            for (int i = 0; i < c.ParAdresse; ++i) {
                TSocketFactice& socket = CommencerTrame(*Factice, Pair, adresse, ++ident, c.Tenus);
                if (!socket.Connecte())
                    ++coupees;
                foule.push_back(&socket);
            }
        }
        // Each address within its share, but not all of them together.
        EXPECT_GT(coupees, 0);
        EXPECT_LT(coupees, c.Adresses * c.ParAdresse);
        EXPECT_LE(Serveur.TotalTramesPartiellesAvantAuthentification(), c.Plafond);
        EXPECT_EQ(Serveur.TotalTramesPartielles(), Serveur.TotalTramesPartiellesAvantAuthentification());

        TSocketFactice& autre = Factice->Connecter(adresse);
        adresse += 0x01000000;
        const int32_t identAutre = ++ident;
        TypeFormatFluxDonnees chiffreAutre = AuthentifierChiffre(identAutre, QStringLiteral("cle-grande"));
        QByteArray trame;
        ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(GrosseTrame(Pair, identAutre, 200000),
                                                                    chiffreAutre, trame));
        Factice->Recevoir(autre, trame.left(trame.size() / 2));
        EXPECT_TRUE(autre.Connecte());
        Factice->Recevoir(autre, trame.mid(trame.size() / 2));
        while (!autre.Entree.isEmpty() && autre.Connecte()) {
            Factice->Recevoir(autre, {});
        }
        Serveur.AttendreDecodages();
        EXPECT_TRUE(autre.Connecte());
        EXPECT_EQ(executes, std::vector<int32_t>{identAutre});
        executes.clear();
        for (TSocketFactice* socket : foule) {
            socket->Fermer();
        }
        autre.Fermer();
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
        EXPECT_EQ(Serveur.TotalTramesPartiellesAvantAuthentification(), 0u);
    }
}

// A crowd that holds the quarter to the byte does not cut a quiet program whose handshake frame
// comes in two reads: an address that holds no more than a handshake frame's worth is cut only by
// the whole budget. Past that worth, a new address is cut by the quarter as the crowd is.
TEST_F(CommunicationTcpServeur, UnQuartPleinNeCoupePasLaPoigneeDeMainDUnProgrammeEnDeuxLectures)
{
    constexpr uint32_t Tenus = 63 * 1024;
    Serveur.SetPartTramesAdresseAvantAuthentification(4 * Tenus);
    Serveur.SetBudgetTramesPartielles(4 * 8 * Tenus);
    std::vector<TSocketFactice*> foule;
    int32_t ident = 0;
    for (const uint32_t adresse : {0x0800000Au, 0x0900000Au}) {
        for (int i = 0; i < 4; ++i) {
            TSocketFactice& socket = CommencerTrame(*Factice, Pair, adresse, ++ident, Tenus);
            EXPECT_TRUE(socket.Connecte()) << ident;
            foule.push_back(&socket);
        }
    }
    ASSERT_EQ(Serveur.TotalTramesPartiellesAvantAuthentification(), 8u * Tenus);

    TSocketFactice& discret = Factice->Connecter(0x0A00000A);
    const int32_t identDiscret = ++ident;
    const QByteArray poignee = Pair.Trame({identDiscret, TypeGenreEchange::GE_Unique}, CM_DEMANDER_HOST, {});
    Factice->Recevoir(discret, poignee.left(poignee.size() / 2));
    EXPECT_TRUE(discret.Connecte());
    Factice->Recevoir(discret, poignee.mid(poignee.size() / 2));
    EXPECT_TRUE(discret.Connecte());
    EXPECT_EQ(Codes(discret), std::vector<uint32_t>{CM_ENVOYER_HOST});

    // More than a handshake frame from a new address, while the quarter is full: cut.
    TSocketFactice& suivant = Factice->Connecter(0x0B00000A);
    ++ident;
    Factice->Recevoir(suivant, TeteAnnoncant(Pair, ident, 40000) + QByteArray(30000, '\0'));
    while (!suivant.Entree.isEmpty() && suivant.Connecte()) {
        Factice->Recevoir(suivant, {});
    }
    EXPECT_FALSE(suivant.Connecte());
    for (TSocketFactice* socket : foule) {
        EXPECT_TRUE(socket->Connecte());
        socket->Fermer();
    }
    discret.Fermer();
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    EXPECT_EQ(Serveur.TotalTramesPartiellesAvantAuthentification(), 0u);
}

TEST_F(CommunicationTcpServeur, UneFouleQuiTientLeBudgetSansLeDepasserNeCoupePasLaTrameDUnAutre)
{
    // Crowds that each keep within their own bounds fill the budget between them: frames begun
    // and left there by logged-in connections each under the size read off the loop (the
    // connections before authentication are held to a part of the budget, above). Another
    // user's frame that comes in two reads then finds no room: it is answered once some comes
    // back, its connection never cut for what the others hold.
    constexpr uint64_t Part = 1024 * 1024;
    Serveur.SetPartTramesAdresseAvantAuthentification(Part);
    Serveur.SetBudgetTramesPartielles(2 * Part);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    struct TypeCas
    {
        const char* Nom;
        bool Authentifiees;
        // Connections of each address, and the bytes each holds of its frame.
        int ParAdresse;
        uint32_t Tenus;
    };
    const TypeCas cas[] = {
        {"connexions authentifiées sous le seuil de lecture hors boucle", true, 1, 1000 * 1000},
    };
    int32_t ident = 0;
    uint32_t adresse = 0x0700000A;
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        std::vector<TSocketFactice*> foule;
        for (int a = 0; a < 2; ++a, adresse += 0x01000000) {
            for (int i = 0; i < c.ParAdresse; ++i) {
                TSocketFactice& socket = Factice->Connecter(adresse);
                ++ident;
                QByteArray debut = TeteAnnoncant(Pair, ident, c.Tenus + 1000) + QByteArray(int(c.Tenus) - 6, '\0');
                if (c.Authentifiees) {
                    // Ciphered, as a frame this large must be once logged in.
                    TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-grande"));
                    EXPECT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(
                        GrosseTrame(Pair, ident, int(c.Tenus) + 1000), chiffre, debut));
                    debut.truncate(c.Tenus);
                }
                Factice->Recevoir(socket, debut);
                while (!socket.Entree.isEmpty() && socket.Connecte()) {
                    Factice->Recevoir(socket, {});
                }
                EXPECT_TRUE(socket.Connecte());
                foule.push_back(&socket);
            }
        }
        ASSERT_GT(Serveur.TotalTramesPartielles() + 100000, 2 * Part);
        TSocketFactice& autre = Factice->Connecter(adresse);
        adresse += 0x01000000;
        const int32_t identAutre = ++ident;
        TypeFormatFluxDonnees chiffreAutre = AuthentifierChiffre(identAutre, QStringLiteral("cle-grande"));
        QByteArray trame;
        ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(GrosseTrame(Pair, identAutre, 200000), chiffreAutre,
                                                                    trame));
        Factice->Recevoir(autre, trame.left(trame.size() / 2));
        // The budget is full to the byte now: a quiet program's handshake frame that comes in two
        // reads is not cut for what the logged-in users hold.
        TSocketFactice& discret = Factice->Connecter(adresse);
        adresse += 0x01000000;
        const QByteArray poignee = Pair.Trame({++ident, TypeGenreEchange::GE_Unique}, CM_DEMANDER_HOST, {});
        Factice->Recevoir(discret, poignee.left(poignee.size() / 2));
        Factice->Recevoir(discret, poignee.mid(poignee.size() / 2));
        EXPECT_TRUE(discret.Connecte());
        EXPECT_EQ(Codes(discret), std::vector<uint32_t>{CM_ENVOYER_HOST});
        discret.Fermer();
        Factice->Recevoir(autre, trame.mid(trame.size() / 2));
        EXPECT_TRUE(autre.Connecte());
        for (TSocketFactice* socket : foule) {
            socket->Fermer();
        }
        while (!autre.Entree.isEmpty() && autre.Connecte()) {
            Factice->Recevoir(autre, {});
        }
        Serveur.AttendreDecodages();
        EXPECT_EQ(executes, std::vector<int32_t>{identAutre});
        executes.clear();
        autre.Fermer();
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    }
}

TEST_F(CommunicationTcpServeur, AvantAuthentificationLesConnexionsDUneAdresseNeTiennentEnsembleQueLeurPart)
{
    Serveur.SetPartTramesAdresseAvantAuthentification(25000);
    const uint32_t foule = 0x0500000A;
    const uint32_t voisin = 0x0600000A;
    struct TypeCas
    {
        uint32_t Adresse;
        bool Authentifiee;
        bool Servie;
    };
    // Each sends 10,000 bytes of a frame and waits.
    const TypeCas cas[] = {
        {foule, false, true},
        {foule, false, true},
        // A third from the same address would take the address over its share: it alone goes.
        {foule, false, false},
        // Another address has its own share.
        {voisin, false, true},
        // An authenticated connection counts against the budget, not against its address.
        {foule, true, true},
    };
    std::vector<TSocketFactice*> sockets;
    int32_t ident = 0;
    for (const TypeCas& c : cas) {
        TSocketFactice& socket = Factice->Connecter(c.Adresse);
        ++ident;
        if (c.Authentifiee)
            Authentifier(ident);
        Factice->Recevoir(socket, GrosseTrame(Pair, ident, 30000).left(10000));
        EXPECT_EQ(socket.Connecte(), c.Servie) << ident;
        sockets.push_back(&socket);
    }
    EXPECT_EQ(Serveur.TramesPartiellesAdresse(foule), 20000u);
    EXPECT_EQ(Serveur.TramesPartiellesAdresse(voisin), 10000u);
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 40000u);
    // A connection that goes gives its address's room back.
    sockets[0]->Fermer();
    EXPECT_EQ(Serveur.TramesPartiellesAdresse(foule), 10000u);
    TSocketFactice& suivante = Factice->Connecter(foule);
    Factice->Recevoir(suivante, GrosseTrame(Pair, ++ident, 30000).left(10000));
    EXPECT_TRUE(suivante.Connecte());
}

// The partial frames held when the server stops go with its connections: once it is back, an
// address that held some has its whole share again.
TEST_F(CommunicationTcpServeur, UneDesactivationEnCoursDeTrameRendALAdresseSaPart)
{
    const uint32_t adresse = 0x0C00000A;
    Serveur.SetPartTramesAdresseAvantAuthentification(25000);
    TSocketFactice& avant = Factice->Connecter(adresse);
    Factice->Recevoir(avant, GrosseTrame(Pair, 1, 30000).left(10000));
    ASSERT_EQ(Serveur.TramesPartiellesAdresse(adresse), 10000u);
    ASSERT_TRUE(Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true));
    ASSERT_TRUE(Serveur.Activer(true));
    EXPECT_EQ(Serveur.TramesPartiellesAdresse(adresse), 0u);
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    EXPECT_EQ(Serveur.TotalTramesPartiellesAvantAuthentification(), 0u);
    TSocketFactice& apres = Factice->Connecter(adresse);
    Factice->Recevoir(apres, GrosseTrame(Pair, 1, 30000).left(20000));
    EXPECT_TRUE(apres.Connecte());
}

// A connection whose authentication comes or goes in the middle of a frame: what it held is given
// back where it was charged, and the rest charged where it stands now, so that no total drifts.
TEST_F(CommunicationTcpServeur, UneTrameEnCoursQuandLAuthentificationChangeEstRendueOuElleAEteChargee)
{
    const uint32_t adresse = 0x0D00000A;
    struct TypeCas
    {
        const char* Nom;
        bool AuthentifieeAvant;
        bool AuthentifieeApres;
    };
    const TypeCas cas[] = {
        {"s'authentifie", false, true},
        {"perd son authentification", true, false},
    };
    int32_t ident = 0;
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TSocketFactice& socket = Factice->Connecter(adresse);
        ++ident;
        const auto etape = [](bool AAuthentifiee) {
            return AAuthentifiee ? TypeEtapeAuthentification::EA_Authentifie : TypeEtapeAuthentification::EA_Connecte;
        };
        Client(ident).EtapeAuthentification = etape(c.AuthentifieeAvant);
        const QByteArray trame = GrosseTrame(Pair, ident, 30000);
        Factice->Recevoir(socket, trame.left(10000));
        EXPECT_EQ(Serveur.TotalTramesPartiellesAvantAuthentification(), c.AuthentifieeAvant ? 0u : 10000u);
        Client(ident).EtapeAuthentification = etape(c.AuthentifieeApres);
        Factice->Recevoir(socket, trame.mid(10000, 10000));
        ASSERT_TRUE(socket.Connecte());
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 20000u);
        EXPECT_EQ(Serveur.TotalTramesPartiellesAvantAuthentification(), c.AuthentifieeApres ? 0u : 20000u);
        EXPECT_EQ(Serveur.TramesPartiellesAdresse(adresse), c.AuthentifieeApres ? 0u : 20000u);
        socket.Fermer();
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
        EXPECT_EQ(Serveur.TotalTramesPartiellesAvantAuthentification(), 0u);
        EXPECT_EQ(Serveur.TramesPartiellesAdresse(adresse), 0u);
    }
}

TEST_F(CommunicationTcpServeur, UneTrameQuiNeRecoitQuUnOctetDeTempsEnTempsNAvancePasEtSaConnexionEstFermee)
{
    struct TypeCas
    {
        const char* Nom;
        int OctetsParEnvoi;
        bool Fermee;
    };
    // A piece every 20 s of the network clock, for two minutes.
    const TypeCas cas[] = {
        {"un octet", 1, true},
        {"un KiB", 1024, true},
        {"le seuil à chaque fois", int(SeuilProgressionTrame), false},
    };
    int32_t ident = 0;
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TSocketFactice& socket = Connecter();
        Authentifier(++ident);
        const QByteArray trame = GrosseTrame(Pair, ident, 60000);
        int envoye = 0;
        Factice->Recevoir(socket, trame.left(10));
        envoye = 10;
        for (int pas = 1; pas <= 6; ++pas) {
            Horloge.Avancer(20000);
            Serveur.VerifierConnexions();
            if (!socket.Connecte())
                break;
            Factice->Recevoir(socket, trame.mid(envoye, c.OctetsParEnvoi));
            envoye += c.OctetsParEnvoi;
        }
        EXPECT_EQ(!socket.Connecte(), c.Fermee);
        socket.Fermer();
    }
}

TEST_F(CommunicationTcpServeur, UneConnexionQuiNeSAuthentifiePasATempsEstFermeeMemeSiElleEnvoieUnOctetParSeconde)
{
    TSocketFactice& muette = Connecter();
    TSocketFactice& goutte = Connecter();
    TSocketFactice& prouvee = Connecter();
    Authentifier(3);
    // One byte a second of a frame that never ends.
    const QByteArray trame = GrosseTrame(Pair, 2, 1000);
    for (int i = 0; i < DelaiIdentificationDefautMs / 1000 - 1; ++i) {
        Factice->Recevoir(goutte, trame.mid(i, 1));
        Horloge.Avancer(1000);
        Serveur.VerifierConnexions();
    }
    Horloge.Avancer(999);
    Serveur.VerifierConnexions();
    EXPECT_TRUE(muette.Connecte());
    EXPECT_TRUE(goutte.Connecte());
    Horloge.Avancer(1);
    Serveur.VerifierConnexions();
    EXPECT_FALSE(muette.Connecte());
    EXPECT_FALSE(goutte.Connecte());
    EXPECT_TRUE(prouvee.Connecte());

    // A connection that loses its authentication has the delay again from then on.
    TypeClientIP client = Client(3);
    client.InfosFluxDonnees.Format[SensReception].Genre = TypeGenreFormatDonnees::GFD_Zippees;
    Serveur.ModifierClientConnecteAvecNotifications(3, client, false);
    Horloge.Avancer(DelaiIdentificationDefautMs - 1);
    Serveur.VerifierConnexions();
    EXPECT_TRUE(prouvee.Connecte());
    Horloge.Avancer(1);
    Serveur.VerifierConnexions();
    EXPECT_FALSE(prouvee.Connecte());
}

TEST_F(CommunicationTcpServeur, UneTrameEntameeQuiNAvancePlusFermeSaConnexionEtElleSeule)
{
    TSocketFactice& bloquee = Connecter();
    TSocketFactice& calme = Connecter();
    Authentifier(1);
    Authentifier(2);
    const QByteArray trame = GrosseTrame(Pair, 1, 1000);
    Factice->Recevoir(bloquee, trame.left(10));
    // Whole frames, then silence: nothing waits, nothing is held.
    Envoyer(calme, 2, CM_ORDRE_NUL, {});
    Horloge.Avancer(DelaiProgressionTrameDefautMs - 1);
    Serveur.VerifierConnexions();
    EXPECT_TRUE(bloquee.Connecte());
    Horloge.Avancer(1);
    Serveur.VerifierConnexions();
    EXPECT_FALSE(bloquee.Connecte());
    EXPECT_TRUE(calme.Connecte());
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
}

TEST_F(CommunicationTcpServeur, UneNouvelleConnexionPrendLaPlaceDeLaPlusAncienneQuiNeSEstPasAuthentifiee)
{
    Serveur.SetNombreMaxConnexions(3);
    TSocketFactice& prouvee = Connecter();
    TSocketFactice& ancienne = Connecter();
    TSocketFactice& recente = Connecter();
    Authentifier(1);
    // Over the limit: the oldest connection still without a login makes room, and the new one
    // is served.
    TSocketFactice& nouvelle = Connecter();
    EXPECT_TRUE(prouvee.Connecte());
    EXPECT_FALSE(ancienne.Connecte());
    EXPECT_TRUE(recente.Connecte());
    ASSERT_TRUE(nouvelle.Connecte());
    Envoyer(nouvelle, 4, CM_DEMANDER_HOST, {});
    EXPECT_EQ(Codes(nouvelle), std::vector<uint32_t>{CM_ENVOYER_HOST});

    // When every connection held has logged in, the new one is the one that goes.
    Authentifier(3);
    Authentifier(4);
    TSocketFactice& enTrop = Connecter();
    EXPECT_FALSE(enTrop.Connecte());
    EXPECT_TRUE(prouvee.Connecte());
    EXPECT_TRUE(recente.Connecte());
    EXPECT_TRUE(nouvelle.Connecte());
}

TEST_F(CommunicationTcpServeur, AtteinteSaLimiteLEcouteNePassePlusAvantLesConnexionsEnCours)
{
    // At its limit every newcomer closes a connection under way: taken first, a crowd renews
    // the places faster than a login's round trips. In turn, once a place is free again.
    Serveur.SetNombreMaxConnexions(3);
    EXPECT_TRUE(Factice->EnPremier);
    TSocketFactice& premiere = Connecter();
    Connecter();
    EXPECT_TRUE(Factice->EnPremier);
    Connecter();
    EXPECT_FALSE(Factice->EnPremier);
    Connecter();
    EXPECT_FALSE(premiere.Connecte());
    EXPECT_FALSE(Factice->EnPremier);
    Factice->Connecter().Fermer();
    EXPECT_TRUE(Factice->EnPremier);
}

TEST_F(CommunicationTcpServeur, UneConnexionQuiAParleResteQuandDesConnexionsMuettesArriventEnNombre)
{
    // A crowd of connections that say nothing cannot push out one that is logging in, however
    // old it is: the silent ones give way first, then those that never said who they are.
    Serveur.SetNombreMaxConnexions(3);
    TSocketFactice& legitime = Connecter();
    Envoyer(legitime, 1, CM_DEMANDER_HOST, {});
    ASSERT_EQ(Codes(legitime), std::vector<uint32_t>{CM_ENVOYER_HOST});
    std::vector<TSocketFactice*> muettes;
    for (int i = 0; i < 40; ++i) {
        muettes.push_back(&Factice->Connecter(0x0700000A + uint32_t(i % 5)));
        EXPECT_TRUE(muettes.back()->Connecte());
        ASSERT_TRUE(legitime.Connecte()) << i;
    }
    EXPECT_EQ(Serveur.DescripteursConnexions(), 3);
    // Among those that spoke, the one that said least goes first, the oldest among equals.
    TSocketFactice& autre = Connecter();
    Envoyer(autre, 0, CM_DEMANDER_HOST, {});
    TSocketFactice& troisieme = Connecter();
    Envoyer(troisieme, 0, CM_DEMANDER_HOST, {});
    EXPECT_TRUE(legitime.Connecte());
    EXPECT_TRUE(autre.Connecte());
    EXPECT_TRUE(troisieme.Connecte());
    EXPECT_FALSE(muettes.back()->Connecte());
    Connecter();
    EXPECT_FALSE(legitime.Connecte());
    EXPECT_TRUE(autre.Connecte());
    EXPECT_TRUE(troisieme.Connecte());
}

TEST_F(CommunicationTcpServeur, UnePoigneeSeuleDeSonAdresseResteQuandUneFouleDAutresAdressesRenouvelleLesPlaces)
{
    // A client logging in from its own address, its round trips slow on a busy machine, keeps
    // its place while crowds from other addresses, several places each, renew every place ten
    // times over, whether they say nothing or send their host record.
    constexpr int Limite = 10;
    for (const bool fouleParle : {false, true}) {
        SCOPED_TRACE(fouleParle ? "a crowd that sends its host record" : "a silent crowd");
        Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true);
        ASSERT_TRUE(Serveur.Activer(true));
        Serveur.SetNombreMaxConnexions(Limite);
        TSocketFactice& seule = Connecter();
        const int32_t ident = int32_t(Serveur.TableClientConnecte()->Idents().back());
        Envoyer(seule, ident, CM_DEMANDER_HOST, {});
        ASSERT_EQ(Codes(seule), std::vector<uint32_t>{CM_ENVOYER_HOST});
        std::vector<TSocketFactice*> foule;
        for (int i = 0; i < 10 * Limite; ++i) {
            Horloge.Avancer(10);
            foule.push_back(&Factice->Connecter(0x0B000000u + uint32_t(i % 4)));
            if (fouleParle)
                Envoyer(*foule.back(), 0, CM_DEMANDER_HOST, {});
            ASSERT_TRUE(seule.Connecte()) << i;
        }
        EXPECT_LE(Serveur.DescripteursConnexions(), Limite);
        // The crowd's places went round among its own connections.
        EXPECT_TRUE(foule.back()->Connecte());
        EXPECT_FALSE(foule.front()->Connecte());
        Authentifier(ident);
        EXPECT_TRUE(seule.Connecte());
    }
}

TEST_F(CommunicationTcpServeur, LesPoigneesDUnePasserelleRestentQuandUneFouleDAutresAdressesRenouvelleLesPlaces)
{
    // A gateway the administrator made privileged carries several users logging in at once
    // behind its one address: their handshakes under way keep their places as a lone client's
    // does while a crowd from other addresses renews every place ten times over. The same
    // handshakes from an address nobody trusts give way to the crowd, as before, until one is
    // left alone at its address.
    constexpr int Limite = 10;
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->AutorisationIP(QStringLiteral("127.0.0.2"),
                          TypeParametreSecuriteClientServeur::ParametreSecuriteClientServeur_AdressePrivilegiee);
    Serveur.SetBlackListageClientServeur(liste.get());
    for (const uint32_t adresse : {0x0200007Fu, 0x0300007Fu}) {
        const bool passerelle = adresse == 0x0200007Fu;
        SCOPED_TRACE(passerelle ? "a gateway" : "an address nobody trusts");
        Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true);
        ASSERT_TRUE(Serveur.Activer(true));
        Serveur.SetNombreMaxConnexions(Limite);
        std::vector<std::pair<TSocketFactice*, int32_t>> utilisateurs;
        for (int u = 0; u < 3; ++u) {
            TSocketFactice& socket = Factice->Connecter(adresse);
            const int32_t ident = int32_t(Serveur.TableClientConnecte()->Idents().back());
            Envoyer(socket, ident, CM_DEMANDER_HOST, {});
            ASSERT_EQ(Codes(socket), std::vector<uint32_t>{CM_ENVOYER_HOST});
            utilisateurs.emplace_back(&socket, ident);
        }
        for (int i = 0; i < 10 * Limite; ++i) {
            Horloge.Avancer(10);
            TSocketFactice& venue = Factice->Connecter(0x0B000000u + uint32_t(i % 4));
            Envoyer(venue, 0, CM_DEMANDER_HOST, {});
        }
        EXPECT_LE(Serveur.DescripteursConnexions(), Limite);
        const auto restees = std::count_if(utilisateurs.begin(), utilisateurs.end(),
                                           [](const auto& A) { return A.first->Connecte(); });
        EXPECT_EQ(restees, passerelle ? 3 : 1);
        for (const auto& [socket, ident] : utilisateurs)
            if (socket->Connecte())
                Authentifier(ident);
    }
    Serveur.SetBlackListageClientServeur(nullptr);
}

TEST_F(CommunicationTcpServeur, UnePasserelleNeFaitPasPartirUnePoigneeSeule)
{
    // What the gateway's handshakes are spared is the crowds of other addresses, never a lone
    // client's place: neither a crowd from the gateway's own address renewing the places, nor as
    // many of its handshakes as the walk at the limit passes over, then a newcomer from anywhere,
    // push the stalest lone handshake out. Its own stalest handshake goes instead.
    struct TypeCas
    {
        const char* Nom;
        int Limite;
        bool VenuesDeLaPasserelle;
    };
    const TypeCas cas[] = {
        {"a crowd from the gateway renews the places", 10, true},
        {"the gateway holds more handshakes than the walk passes over", PoigneesSeulesPasseesMax + 16, false},
    };
    constexpr uint32_t Passerelle = 0x0200007Fu;
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->AutorisationIP(QStringLiteral("127.0.0.2"),
                          TypeParametreSecuriteClientServeur::ParametreSecuriteClientServeur_AdressePrivilegiee);
    Serveur.SetBlackListageClientServeur(liste.get());
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true);
        ASSERT_TRUE(Serveur.Activer(true));
        Serveur.SetNombreMaxConnexions(c.Limite);
        TSocketFactice& seule = Factice->Connecter(0x0900000Au);
        const int32_t ident = int32_t(Serveur.TableClientConnecte()->Idents().back());
        Envoyer(seule, ident, CM_DEMANDER_HOST, {});
        ASSERT_EQ(Codes(seule), std::vector<uint32_t>{CM_ENVOYER_HOST});
        std::vector<TSocketFactice*> passerelle;
        for (int i = 0; i < c.Limite - 1; ++i) {
            Horloge.Avancer(10);
            passerelle.push_back(&Factice->Connecter(Passerelle));
            Envoyer(*passerelle.back(), 0, CM_DEMANDER_HOST, {});
        }
        ASSERT_TRUE(seule.Connecte());
        for (int i = 0; i < (c.VenuesDeLaPasserelle ? 10 * c.Limite : 10); ++i) {
            Horloge.Avancer(10);
            TSocketFactice& venue = Factice->Connecter(c.VenuesDeLaPasserelle ? Passerelle : 0x0B000000u + uint32_t(i));
            Envoyer(venue, 0, CM_DEMANDER_HOST, {});
            if (!seule.Connecte()) {
                ADD_FAILURE() << "the lone handshake pushed out by newcomer " << i;
                break;
            }
        }
        EXPECT_LE(Serveur.DescripteursConnexions(), c.Limite);
        EXPECT_FALSE(passerelle.front()->Connecte());
        if (seule.Connecte())
            Authentifier(ident);
    }
    Serveur.SetBlackListageClientServeur(nullptr);
}

TEST_F(CommunicationTcpServeur, UnePoigneeNeCompteQueLesPoigneesDeSonAdresse)
{
    // A user who logged in from the address a second user is logging in from holds no place
    // that could give way: the second is still alone at its address beside a crowd from other
    // addresses, though the first logged in after its last step.
    constexpr int Limite = 10;
    Serveur.SetNombreMaxConnexions(Limite);
    TSocketFactice& seule = Connecter();
    const int32_t ident = int32_t(Serveur.TableClientConnecte()->Idents().back());
    Envoyer(seule, ident, CM_DEMANDER_HOST, {});
    ASSERT_EQ(Codes(seule), std::vector<uint32_t>{CM_ENVOYER_HOST});
    Horloge.Avancer(10);
    TSocketFactice& connu = Connecter();
    const int32_t identConnu = int32_t(Serveur.TableClientConnecte()->Idents().back());
    Envoyer(connu, identConnu, CM_DEMANDER_HOST, {});
    ASSERT_EQ(Codes(connu), std::vector<uint32_t>{CM_ENVOYER_HOST});
    Horloge.Avancer(10);
    Authentifier(identConnu);
    // Its first frame once logged in.
    Envoyer(connu, identConnu, CM_DEMANDER_HOST, {});
    std::vector<TSocketFactice*> foule;
    for (int i = 0; i < 10 * Limite; ++i) {
        Horloge.Avancer(10);
        foule.push_back(&Factice->Connecter(0x0B000000u + uint32_t(i % 4)));
        Envoyer(*foule.back(), 0, CM_DEMANDER_HOST, {});
        ASSERT_TRUE(seule.Connecte()) << i;
        ASSERT_TRUE(connu.Connecte()) << i;
    }
    EXPECT_LE(Serveur.DescripteursConnexions(), Limite);
}

// A crowd of connections opened at a steady pace keeps the server at its limit while a peer
// logs in at its own round trip. Steps that cost a peer nothing before authentication (a
// frame, an identification as a user whose login is known, the same identification again)
// buy no rank over it: what keeps a connection is a handshake that goes on, step after step,
// and a crowd that took its free steps grows staler than the peer whatever they were. A peer
// slower than the crowd's turnover goes whatever the crowd does: a free step neither helps
// the crowd nor the peer.
TEST_F(CommunicationTcpServeur, UnePoigneeQuiAvanceResteQuellesQueSoientLesEtapesGratuitesDeLaFoule)
{
    enum class Foule { Muette, UneTrame, Identifiee, ReIdentifiee };
    constexpr int Limite = 20;
    constexpr int PasMs = 10;
    const struct
    {
        const char* Nom;
        Foule Genre;
        int AllerRetourMs;
        bool Reste;
    } cas[] = {
        {"a silent crowd", Foule::Muette, 50, true},
        {"a crowd that sends one frame", Foule::UneTrame, 50, true},
        {"a crowd that identifies", Foule::Identifiee, 50, true},
        {"a crowd that identifies again and again", Foule::ReIdentifiee, 50, true},
        {"a slow peer among a silent crowd", Foule::Muette, 300, false},
        {"a slow peer among a crowd that identifies", Foule::Identifiee, 300, false},
    };
    // The owner's identification, as its answer leaves the connection: identified.
    Serveur.DefinirOrdreReseau(
        CM_DEMANDER_IDENTIFICATION, QStringLiteral("CM_DEMANDER_IDENTIFICATION"), 0, 501,
        [this](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void*, uint32_t) {
            Client(AInfos.IdentConnexion).EtapeAuthentification = TypeEtapeAuthentification::EA_Identifie;
            return true;
        });
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true);
        ASSERT_TRUE(Serveur.Activer(true));
        Serveur.SetNombreMaxConnexions(Limite);
        std::vector<TSocketFactice*> foule;
        const auto etapesGratuites = [&](TSocketFactice& ASocket) {
            if (c.Genre == Foule::Muette)
                return;
            Envoyer(ASocket, 0, CM_DEMANDER_HOST, {});
            if (c.Genre != Foule::UneTrame)
                Envoyer(ASocket, 0, CM_DEMANDER_IDENTIFICATION, QByteArray(1, '\0'));
        };
        // One crowd connection per step of the clock, from many addresses, each taking its free
        // steps at once; those still there identify again at each step when the crowd does.
        uint32_t adresse = 0;
        const auto pas = [&] {
            Horloge.Avancer(PasMs);
            if (c.Genre == Foule::ReIdentifiee)
                for (TSocketFactice* socket : foule)
                    if (socket->Connecte())
                        Envoyer(*socket, 0, CM_DEMANDER_IDENTIFICATION, QByteArray(1, '\0'));
            foule.push_back(&Factice->Connecter(0x0A000000u + (++adresse << 8)));
            etapesGratuites(*foule.back());
        };
        // The crowd fills the server first.
        for (int i = 0; i < 3 * Limite; ++i)
            pas();
        TSocketFactice& pair = Connecter();
        const int32_t ident = int32_t(Serveur.TableClientConnecte()->Idents().back());
        const int tours = c.AllerRetourMs / PasMs;
        // Its host record, its identification, its authentication, each a round trip after the
        // last, the crowd going on meanwhile.
        for (int etape = 0; etape < 3 && pair.Connecte(); ++etape) {
            for (int i = 0; i < tours; ++i)
                pas();
            if (!pair.Connecte())
                break;
            if (etape == 0)
                Envoyer(pair, ident, CM_DEMANDER_HOST, {});
            else if (etape == 1)
                Envoyer(pair, ident, CM_DEMANDER_IDENTIFICATION, QByteArray(1, '\0'));
            else
                Authentifier(ident);
        }
        EXPECT_EQ(pair.Connecte(), c.Reste);
        if (c.Reste) {
            // Authenticated, it stays however long the crowd goes on.
            for (int i = 0; i < 5 * Limite; ++i)
                pas();
            EXPECT_TRUE(pair.Connecte());
        }
        EXPECT_LE(Serveur.DescripteursConnexions(), Limite);
    }
}

TEST_F(CommunicationTcpServeur, AvantAuthentificationUneConnexionQuiNePrendPasSesReponsesNEstPlusLue)
{
    TSocketFactice& lente = Connecter();
    TSocketFactice& autre = Connecter();
    lente.Capacite = 0;
    // Its answers pile up past the threshold (a broadcast's frames, for instance).
    Serveur.EnvoyerDonneesSocket(1, OctetsTcp(int(TailleSortieContrePression) + 1, 'r'));
    // What it asks now waits, unread and unanswered, in its queue; it is not cut off.
    Envoyer(lente, 0, CM_DEMANDER_HOST, {});
    EXPECT_TRUE(lente.Connecte());
    EXPECT_EQ(Serveur.TableClientConnecte()->Connexion(1)->Emission().GetSize(), TailleSortieContrePression + 1);
    // A new read event reads nothing.
    Envoyer(lente, 0, CM_DEMANDER_HOST, {});
    EXPECT_FALSE(lente.Entree.isEmpty());
    // The others are served meanwhile.
    Envoyer(autre, 0, CM_DEMANDER_HOST, {});
    EXPECT_EQ(Codes(autre), std::vector<uint32_t>{CM_ENVOYER_HOST});
    // Once it takes its answers, what waited is answered, in order.
    Factice->Liberer(lente);
    Envoyer(lente, 0, CM_DEMANDER_HOST, {});
    const QByteArray recu = lente.Sortie.mid(int(TailleSortieContrePression) + 1);
    lente.Sortie.clear();
    std::vector<uint32_t> codes;
    for (const auto& message : Pair.Lire(recu))
        codes.push_back(message.OrdreID);
    EXPECT_EQ(codes, std::vector<uint32_t>(3, CM_ENVOYER_HOST));
    EXPECT_TRUE(lente.Connecte());
}

TEST_F(CommunicationTcpServeur, LesDemandesDHoteDUneConnexionSontRepondueAUnRythmeBorne)
{
    // Logged in: the rest is dropped and the connection stays (before authentication it goes,
    // below).
    TSocketFactice& socket = Connecter();
    Authentifier(1);
    const QByteArray demande = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_DEMANDER_HOST, {});
    const struct
    {
        int AvanceMs;
        int Demandes;
        size_t Repondues;
    } cas[] = {
        // A burst is answered up to its allowance, the rest dropped.
        {0, 20, size_t(RafaleDemandesHost)},
        // Then one more per interval.
        {IntervalleDemandesHostMs - 1, 3, 0},
        {1, 3, 1},
        {3 * IntervalleDemandesHostMs, 10, 3},
        // A long silence gives back the whole allowance, no more.
        {100 * IntervalleDemandesHostMs, 20, size_t(RafaleDemandesHost)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.AvanceMs);
        Horloge.Avancer(c.AvanceMs);
        QByteArray rafale;
        for (int i = 0; i < c.Demandes; ++i)
            rafale += demande;
        Factice->Recevoir(socket, rafale);
        EXPECT_EQ(Codes(socket), std::vector<uint32_t>(c.Repondues, CM_ENVOYER_HOST));
        EXPECT_TRUE(socket.Connecte());
    }
}

// Before authentication a connection may give the loop only a handshake's work: what it may
// not send (a call, an order of a later step, host requests past their allowance) is refused a
// few times and then the connection goes, and so does one that streams frames it may send.
// The frames it sent after are never handled: the loop's own count stops there.
TEST_F(CommunicationTcpServeur, UneConnexionNonAuthentifieeQuiDonneTropDeTravailEstFermeeSansEtreLueDavantage)
{
    Serveur.LectureReponseAttendue = [](const uint8_t*, uint32_t) { return true; };
    Serveur.FabriqueReponseException = [](const QString&, TypeChaineCourte128& ANom, QByteArray& AReponse) {
        ANom = QStringLiteral("TOrdreDeclencherException");
        AReponse = QByteArray(351, 'x');
        return true;
    };
    const QByteArray appel = EnvoiOrdre(0, QStringLiteral("TOrdreInvocationService"), QByteArray(64, 'o'));
    const struct
    {
        const char* Nom;
        uint32_t Code;
        QByteArray Donnees;
        bool Authentifiee;
        // Frames handled before it went (all 200 when it stays), answers it got.
        uint64_t Traitees;
        size_t Reponses;
        bool Reste;
        // Sent in place of 200 frames of the code.
        QByteArray Brut = {};
    } cas[] = {
        {"calls before identification", CM_ENVOYER_OrdreReseau, appel, false, RefusMaxAvantAuthentificationDefaut + 1,
         RefusMaxAvantAuthentificationDefaut + 1, false},
        {"host requests past their allowance",
         CM_DEMANDER_HOST,
         {},
         false,
         uint64_t(RafaleDemandesHost) + 1,
         size_t(RafaleDemandesHost),
         false},
        {"a long processing asked before login", CM_ENVOYER_TRAITEMENT_LONG, QByteArray(403, '\0'), false,
         RefusMaxAvantAuthentificationDefaut + 1, RefusMaxAvantAuthentificationDefaut + 1, false},
        {"heartbeats, which it may send", CM_ORDRE_NUL, {}, false, TramesMaxAvantAuthentificationDefaut + 1, 0, false},
        {"host requests once authenticated", CM_DEMANDER_HOST, {}, true, 200, size_t(RafaleDemandesHost), true},
        {"heartbeats once authenticated", CM_ORDRE_NUL, {}, true, 200, 0, true},
        // What does not read as a frame is reported, and counts as a refusal.
        {"a code nobody knows", 0x7ABCD, {}, false, RefusMaxAvantAuthentificationDefaut + 1, 0, false},
        {"bytes that are no frame, a read at a time", 0, {}, false, 0, 0, false, QByteArray(400 * 1024, '\x7F')},
        {"frames whose zlib is damaged",
         0,
         {},
         false,
         RefusMaxAvantAuthentificationDefaut,
         0,
         false,
         Repeter(TrameZippee(QByteArray(40, '\xFF')), 200)},
        {"messages shorter than their header",
         0,
         {},
         false,
         RefusMaxAvantAuthentificationDefaut,
         0,
         false,
         Repeter(TrameZippee(Zipper(QByteArray(9, '\1'))), 200)},
        {"zlib that stops before the data its header announces",
         0,
         {},
         false,
         RefusMaxAvantAuthentificationDefaut,
         0,
         false,
         Repeter(TrameZippee(Zipper(MessageTronque(CM_ENVOYER_HOST, 100, 10))), 200)},
        {"logins asked before authentication", CM_DEMANDER_LOGIN, QByteArray(8, '\0'), false,
         RefusMaxAvantAuthentificationDefaut + 1, RefusMaxAvantAuthentificationDefaut + 1, false},
    };
    Serveur.DefinirOrdreReseau(
        CM_DEMANDER_LOGIN, QStringLiteral("CM_DEMANDER_LOGIN"), 8, 8,
        [this](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void*, uint32_t) {
            Serveur.RepondreLogin(AInfos.IdentConnexion, TypeReponseLogin{});
            return true;
        });
    int32_t ident = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TSocketFactice& socket = Connecter();
        ++ident;
        if (c.Authentifiee)
            Authentifier(ident);
        QByteArray rafale = c.Brut;
        for (int i = 0; i < 200 && c.Brut.isEmpty(); ++i)
            rafale += Pair.Trame({0, TypeGenreEchange::GE_Unique}, c.Code, c.Donnees);
        const uint64_t avant = Serveur.TramesTraitees();
        const uint64_t fermeesAvant = Serveur.FermeturesAvantAuthentification();
        // As the socket gives it: a read at a time.
        Factice->Recevoir(socket, rafale);
        while (!socket.Entree.isEmpty() && socket.Connecte())
            Factice->Recevoir(socket, {});
        EXPECT_EQ(Serveur.TramesTraitees() - avant, c.Traitees);
        EXPECT_EQ(Recus(socket).size(), c.Reponses);
        EXPECT_EQ(socket.Connecte(), c.Reste);
        EXPECT_EQ(Serveur.FermeturesAvantAuthentification() - fermeesAvant, c.Reste ? 0u : 1u);
    }
}

// Before authentication a frame is inflated only as far as an order of its step may carry: a
// call or an order of a later step announcing megabytes of zeros costs the loop its few KiB on
// the wire, is refused from its header (a call still gets its forced answer), counts as a
// refusal, and the connection goes at the refusal one too many as before.
TEST_F(CommunicationTcpServeur, AvantAuthentificationUneTrameNEstPasDecompresseeAuDelaDeCeQueSonEtapePermet)
{
    uint32_t plusGrandAppelLu = 0;
    Serveur.LectureReponseAttendue = [&](const uint8_t*, uint32_t ATaille) {
        plusGrandAppelLu = std::max(plusGrandAppelLu, ATaille);
        return true;
    };
    Serveur.FabriqueReponseException = [](const QString&, TypeChaineCourte128& ANom, QByteArray& AReponse) {
        ANom = QStringLiteral("TOrdreDeclencherException");
        AReponse = QByteArray(351, 'x');
        return true;
    };
    bool ordreTraite = false;
    Serveur.DefinirOrdreReseau(0x7FFF0u, QStringLiteral("plus tard"), 0, PlafondTailleOrdre,
                               [&](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) {
                                   ordreTraite = true;
                                   return true;
                               });
    // Some 10 KB on the wire each: the connection's bound counts those bytes too, and larger
    // frames would reach it before the refusals do.
    constexpr uint32_t zeros = 10u * 1024 * 1024;
    const struct
    {
        const char* Nom;
        uint32_t Code;
        QByteArray Tete;
        size_t Reponses;
    } cas[] = {
        {"an order of a later step", 0x7FFF0u, {}, 0},
        {"a call", CM_ENVOYER_OrdreReseau, EnvoiOrdre(0, QStringLiteral("TOrdreInvocationService"), {}),
         RefusMaxAvantAuthentificationDefaut},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        QByteArray tete = c.Tete;
        if (c.Code == CM_ENVOYER_OrdreReseau) {
            const uint32_t ordre = zeros;
            std::memcpy(tete.data() + 273, &ordre, 4);
        }
        const QByteArray trame = TrameDeZeros(c.Code, tete, zeros);
        ASSERT_LE(uint32_t(trame.size()), TailleMaxTrameAvantAuthentification);
        TSocketFactice& socket = Connecter();
        // As the socket gives it: a read at a time.
        const auto recevoir = [&] {
            Factice->Recevoir(socket, trame);
            while (!socket.Entree.isEmpty() && socket.Connecte())
                Factice->Recevoir(socket, {});
        };
        const uint64_t pic = PicMemoire();
        for (uint32_t i = 0; i < RefusMaxAvantAuthentificationDefaut; ++i)
            recevoir();
        EXPECT_LT(PicMemoire() - pic, uint64_t(zeros) / 4);
        EXPECT_LE(plusGrandAppelLu, TailleMaxDonneesAvantAuthentification);
        EXPECT_FALSE(ordreTraite);
        EXPECT_EQ(Recus(socket).size(), c.Reponses);
        EXPECT_TRUE(socket.Connecte());
        // The refusal one too many.
        recevoir();
        EXPECT_FALSE(socket.Connecte());
    }
    // What its step allows is still read whole: a call within the handshake's bound gets its
    // answer from its bytes.
    TSocketFactice& socket = Connecter();
    Envoyer(socket, 0, CM_ENVOYER_OrdreReseau,
            EnvoiOrdre(0, QStringLiteral("TOrdreInvocationService"), QByteArray(4096, 'o')));
    EXPECT_EQ(plusGrandAppelLu, 4096u);
    EXPECT_EQ(Recus(socket).size(), 1u);
}

// Before authentication a frame counts by what it unpacks to, not by the bytes that carried it:
// a host record of 10,240 zeros is some forty bytes on the wire and counts as the eleven plain
// frames its data would make, so a connection streaming them is closed after a few; one of a
// program's own size counts as one, as before.
TEST_F(CommunicationTcpServeur, AvantAuthentificationUneTrameCompteParCeQuElleDecompresse)
{
    const struct
    {
        const char* Nom;
        uint32_t Taille;
        size_t Repondues;
        bool Connecte;
    } cas[] = {
        {"records of 10,240 zeros", 10240, TramesMaxAvantAuthentificationDefaut / 11, false},
        {"records of a program's size", uint32_t(TypeEnvoiHostClient::Taille), TramesMaxAvantAuthentificationDefaut - 1,
         true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QByteArray trame = TrameDeZeros(CM_ENVOYER_HOST, {}, c.Taille);
        ASSERT_LT(trame.size(), 100);
        TSocketFactice& socket = Connecter();
        Factice->Recevoir(socket, Repeter(trame, int(TramesMaxAvantAuthentificationDefaut) - 1));
        while (!socket.Entree.isEmpty() && socket.Connecte())
            Factice->Recevoir(socket, {});
        EXPECT_EQ(Recus(socket).size(), c.Repondues);
        EXPECT_EQ(socket.Connecte(), c.Connecte);
    }
}

// The unauthenticated connections of one address share an allowance of frames: many
// connections, each within its own bound, cannot add up to more; the connection whose frame
// goes over is closed, another address is not touched, and the allowance comes back with time.
TEST_F(CommunicationTcpServeur, LesConnexionsNonAuthentifieesDUneAdresseSePartagentUneAllocationDeTrames)
{
    Serveur.SetTramesAdresseAvantAuthentification(100, 50);
    const QByteArray dix = [this] {
        QByteArray octets;
        for (int i = 0; i < 10; ++i)
            octets += Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
        return octets;
    }();
    const uint32_t foule = 0x0200007F;
    const uint32_t autre = 0x0300007F;
    std::vector<TSocketFactice*> sockets;
    for (int i = 0; i < 10; ++i) {
        sockets.push_back(&Factice->Connecter(foule));
        Factice->Recevoir(*sockets.back(), dix);
    }
    for (TSocketFactice* socket : sockets) {
        EXPECT_TRUE(socket->Connecte());
    }
    EXPECT_EQ(Serveur.FermeturesAvantAuthentification(), 0u);
    // The 101st frame of the address.
    TSocketFactice& de_trop = Factice->Connecter(foule);
    Factice->Recevoir(de_trop, dix.left(dix.size() / 10));
    EXPECT_FALSE(de_trop.Connecte());
    EXPECT_EQ(Serveur.FermeturesAvantAuthentification(), 1u);
    TSocketFactice& ailleurs = Factice->Connecter(autre);
    Factice->Recevoir(ailleurs, dix);
    EXPECT_TRUE(ailleurs.Connecte());
    // A second later, 50 more frames of that address are handled.
    Horloge.Avancer(1000);
    const uint64_t avant = Serveur.TramesTraitees();
    for (int i = 0; i < 5; ++i)
        Factice->Recevoir(*sockets[size_t(i)], dix);
    EXPECT_EQ(Serveur.TramesTraitees() - avant, 50u);
    EXPECT_EQ(Serveur.FermeturesAvantAuthentification(), 1u);
    Factice->Recevoir(*sockets[5], dix.left(dix.size() / 10));
    EXPECT_FALSE(sockets[5]->Connecte());
}

// A frame counts in the allowances by what the loop received too, not only by what it unpacks
// to: a heartbeat (no data) behind 40 KB of empty zlib blocks costs the loop its bytes, and draws
// forty frames' weight where a plain one draws one. Ten connections of one address, allowance 100.
TEST_F(CommunicationTcpServeur, AvantAuthentificationUneTrameCompteAussiParSesOctetsRecus)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    const QByteArray rembourre = BattementRembourre(8000);
    ASSERT_GT(rembourre.size(), 40000);
    ASSERT_LT(rembourre.size(), 48 * 1024);
    const struct
    {
        const char* Nom;
        QByteArray Octets;
        size_t Ouvertes;
    } cas[] = {
        {"ten plain heartbeats a connection", Repeter(battement, 10), 10},
        {"one padded heartbeat a connection", rembourre, 2},
    };
    uint32_t adresse = 0x0A000001u;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Serveur.SetTramesAdresseAvantAuthentification(100, 0);
        const uint64_t fermees = Serveur.FermeturesAvantAuthentification();
        const uint32_t ici = htonl(adresse++);
        std::vector<TSocketFactice*> sockets;
        for (int i = 0; i < 10; ++i) {
            sockets.push_back(&Factice->Connecter(ici));
            Factice->Recevoir(*sockets.back(), c.Octets);
            while (!sockets.back()->Entree.isEmpty() && sockets.back()->Connecte())
                Factice->Recevoir(*sockets.back(), {});
        }
        EXPECT_TRUE(Rapports.empty()) << Rapports.front().toStdString();
        EXPECT_EQ(size_t(std::count_if(sockets.begin(), sockets.end(), [](auto* s) { return s->Connecte(); })),
                  c.Ouvertes);
        EXPECT_EQ(Serveur.FermeturesAvantAuthentification() - fermees, 10 - c.Ouvertes);
    }
}

// What the loop received before authentication draws on the allowances whether or not it is
// taken: a frame that its connection's bound refuses on its own (a heartbeat padded to the largest
// frame, 65 frames' weight), bytes that do not read as frames, and a frame its sender leaves
// before its end, cost the loop their receipt. Left out, a crowd of connections each closed at its
// first frame, each sending a read of junk or each leaving before its frame's last byte would
// cost the loop without ever spending its address's allowance or the loop's. Each shape
// spends 64 or 65 of an allowance of 100; then 40 heartbeats on a fresh connection find the rest.
TEST_F(CommunicationTcpServeur, AvantAuthentificationCeQueLaBoucleARecuCompteMemeRefuse)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    const QByteArray plusGrande =
        BattementRembourre(int((TailleMaxTrameAvantAuthentification - 11 - TailleEnteteMessage) / 5));
    ASSERT_GE(uint32_t(plusGrande.size()), TailleMaxTrameAvantAuthentification);
    ASSERT_LE(uint32_t(plusGrande.size()), TailleEnteteTrame + TailleMaxTrameAvantAuthentification);
    // A head announcing 65,000 bytes and 64,600 of them (63 KiB with the head): the frame never
    // ends, its sender leaves.
    QByteArray coupee = TrameZippee(QByteArray(65000, '\x7F'));
    coupee.truncate(TailleEnteteTrame + 64600);
    // A head announcing more than any frame may hold, and a read's worth behind it: its
    // connection is closed at once, after the read it cost is drawn.
    QByteArray demesuree = battement.left(TailleEnteteTrame) +
                           QByteArray(int(TailleMaxLectureAvantAuthentification - TailleEnteteTrame), '\x7F');
    const uint32_t annonce = 200u * 1024 * 1024;
    std::memcpy(demesuree.data() + 2, &annonce, 4);
    const struct
    {
        const char* Nom;
        QByteArray Octets;
        int Connexions;
        bool Partir;
        // What they draw together.
        uint32_t Poids;
        // The reads each connection sends them in.
        int Lectures;
    } formes[] = {
        {"a frame over its connection's bound", plusGrande, 1, false, 65, 1},
        // 1 + 7 each: a read's worth that is no frame (a refusal, not yet one too many).
        {"bytes that are no frame", QByteArray(8000, '\x7F'), 8, false, 64, 1},
        // 1 + 1 a read, five reads each: the last refusal, one too many, closes after its read
        // is drawn.
        {"bytes that are no frame until one refusal too many", QByteArray(1024, '\x7F'), 7, false, 70, 5},
        {"a frame cut short by its sender leaving", coupee, 1, true, 64, 1},
        // 1 + 16 each: the read the loop made before finding the size.
        {"a head announcing a size past the frames' bound", demesuree, 4, false, 68, 1},
    };
    const struct
    {
        const char* Nom;
        std::function<void()> Regler;
        // Where the heartbeats come from: the same address, or another one.
        bool Ailleurs;
    } allocations[] = {
        {"its address's allowance",
         [this] {
             Serveur.SetTramesAdresseAvantAuthentification(100, 0);
             Serveur.SetTramesBoucleAvantAuthentification(0, 0);
         },
         false},
        {"the loop's",
         [this] {
             Serveur.SetTramesAdresseAvantAuthentification(0, 0);
             Serveur.SetTramesBoucleAvantAuthentification(100, 0);
             Serveur.SetPartBoucleAdresseAvantAuthentification(0);
         },
         true},
    };
    uint32_t numero = 0x0A000001u;
    for (const auto& a : allocations)
        for (const auto& f : formes) {
            SCOPED_TRACE(std::string(a.Nom) + ", " + f.Nom);
            a.Regler();
            const uint32_t ici = htonl(numero++);
            for (int c = 0; c < f.Connexions; ++c) {
                TSocketFactice& socket = Factice->Connecter(ici);
                for (int l = 0; l < f.Lectures && socket.Connecte(); ++l) {
                    Factice->Recevoir(socket, f.Octets);
                    while (!socket.Entree.isEmpty() && socket.Connecte())
                        Factice->Recevoir(socket, {});
                }
                if (f.Partir)
                    socket.Fermer();
            }
            TSocketFactice& suivante = Factice->Connecter(a.Ailleurs ? htonl(numero++) : ici);
            const uint64_t traitees = Serveur.TramesTraitees();
            Factice->Recevoir(suivante, Repeter(battement, 40));
            while (!suivante.Entree.isEmpty() && suivante.Connecte())
                Factice->Recevoir(suivante, {});
            EXPECT_FALSE(suivante.Connecte());
            // Those the allowance still held, and the one it refused.
            EXPECT_EQ(Serveur.TramesTraitees() - traitees, 100 - f.Poids + 1);
        }
}

// A connection that identifies again once logged in (another user, or a login that fails) is not
// authenticated any more, but its flows stay ciphered: its frames are held to what any
// unauthenticated connection may send, not to a logged-in one's ceiling. Left so, a frame of a
// MiB was received and deciphered on the loop for at most 65 frames' weight.
TEST_F(CommunicationTcpServeur, AvantAuthentificationUneConnexionChiffreeNEnvoiePasDePlusGrandeTrame)
{
    TSocketFactice& socket = Connecter();
    TypeFormatFluxDonnees chiffre = AuthentifierChiffre(1, QStringLiteral("cle-reprise"));
    // What an identification that finds no one leaves.
    Client(1).EtapeAuthentification = TypeEtapeAuthentification::EA_Connecte;
    QByteArray octets;
    ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(GrosseTrame(Pair, 1, 1024 * 1024), chiffre, octets));
    const uint64_t traitees = Serveur.TramesTraitees();
    uint32_t plusGrosse = 0;
    Factice->Recevoir(socket, octets);
    while (!socket.Entree.isEmpty() && socket.Connecte()) {
        if (const TConnexionTcp* connexion = Serveur.TableClientConnecte()->Connexion(1))
            plusGrosse = std::max(plusGrosse, connexion->Reception().GetSize());
        Factice->Recevoir(socket, {});
    }
    EXPECT_EQ(Serveur.TramesTraitees() - traitees, 0u);
    EXPECT_LE(plusGrosse, TailleEnteteTrame + TailleMaxTrameAvantAuthentification);
    EXPECT_FALSE(socket.Connecte());
}

// Before authentication a frame is weighed from its head, from what it announces on the wire:
// one that its connection's bound, its address's allowance or the loop's cannot grant closes its
// connection there, counted as it would be once whole, the loop having received one read of it
// at most. One that may go is received whole and drawn once. A size past the frames' bound closes
// its connection at once too, that one refusal reported, rather than one refusal a read of what
// follows it.
TEST_F(CommunicationTcpServeur, AvantAuthentificationUneTrameEstPeseeDesSaTete)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    QByteArray aleatoire(60 * 1024, '\0');
    QRandomGenerator generateur{7};
    generateur.fillRange(reinterpret_cast<quint32*>(aleatoire.data()), aleatoire.size() / 4);
    const QByteArray grande = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ENVOYER_HOST, aleatoire);
    ASSERT_LT(grande.size(), int(TailleMaxTrameAvantAuthentification));
    const auto poids = uint32_t(1 + grande.size() / 1024);
    // A head announcing more than any frame may hold then, and a read's worth of its bytes.
    QByteArray tropGrande = grande.left(TailleEnteteTrame) + Repeter(grande.mid(TailleEnteteTrame), 2);
    const auto annonce = uint32_t(tropGrande.size() - TailleEnteteTrame);
    std::memcpy(tropGrande.data() + 2, &annonce, 4);
    const struct
    {
        const char* Nom;
        int Battements;
        // The address's allowance and the loop's (0: as by default), the share of the loop.
        uint32_t Adresse;
        uint32_t Boucle;
        const QByteArray& Trame;
        bool Fermee;
        // Handled (weighed), and reported (a host record of 60 KiB is refused once whole).
        uint64_t Traitees;
        size_t Rapports;
    } cas[] = {
        {"past its connection's bound behind four heartbeats", 4, 0, 0, grande, true, 1, 0},
        {"past its address's allowance", 0, poids - 1, 0, grande, true, 1, 0},
        {"past the loop's allowance", 0, 0, poids - 1, grande, true, 1, 0},
        {"just within the loop's allowance", 0, 0, poids, grande, false, 1, 1},
        {"a size past the frames' bound", 0, 0, 0, tropGrande, true, 0, 1},
    };
    uint32_t adresse = 0x0A000001u;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Serveur.SetTramesAdresseAvantAuthentification(
            c.Adresse != 0 ? c.Adresse : RafaleTramesAdresseAvantAuthentificationDefaut, 0);
        Serveur.SetTramesBoucleAvantAuthentification(
            c.Boucle != 0 ? c.Boucle : RafaleTramesBoucleAvantAuthentificationDefaut, 0);
        Serveur.SetPartBoucleAdresseAvantAuthentification(c.Boucle != 0 ? 0 : RafalePartBoucleAdresseDefaut);
        Rapports.clear();
        TSocketFactice& socket = Factice->Connecter(htonl(adresse++));
        Factice->Recevoir(socket, Repeter(battement, c.Battements));
        ASSERT_TRUE(socket.Connecte());
        const uint64_t fermees = Serveur.FermeturesAvantAuthentification();
        const uint64_t traitees = Serveur.TramesTraitees();
        Factice->Recevoir(socket, c.Trame);
        while (!socket.Entree.isEmpty() && socket.Connecte())
            Factice->Recevoir(socket, {});
        EXPECT_EQ(socket.Connecte(), !c.Fermee);
        EXPECT_EQ(Serveur.FermeturesAvantAuthentification() - fermees, c.Fermee ? 1u : 0u);
        EXPECT_EQ(Serveur.TramesTraitees() - traitees, c.Traitees);
        EXPECT_EQ(Rapports.size(), c.Rapports) << (Rapports.empty() ? "" : Rapports.front().toStdString());
        if (c.Fermee) {
            EXPECT_LE(c.Trame.size() - socket.Entree.size(), qsizetype(TailleMaxLectureAvantAuthentification));
            continue;
        }
        // Drawn once, when whole: the loop's allowance is spent, and the next frame goes over.
        EXPECT_TRUE(socket.Entree.isEmpty());
        Factice->Recevoir(socket, battement);
        EXPECT_FALSE(socket.Connecte());
        socket.Fermer();
    }
}

// Many addresses, each within its own allowance and each connection within its own bound, add up
// to more than one loop serves: every frame of every unauthenticated connection draws on the
// loop's allowance, the first ones of a connection too. Once it is spent, the addresses that spent
// it are cut, at the first frame of their next connection, while a quiet address (a program idling
// at its login screen) still logs in, as does an address heard from for the first time, within its
// share; and the loop's allowance comes back with time.
TEST_F(CommunicationTcpServeur, LesTramesNonAuthentifieesDeToutesLesAdressesSePartagentUneAllocationDeLaBoucle)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    constexpr int parConnexion = int(TramesMaxAvantAuthentificationDefaut) - 1;
    const auto adresse = [](int ANumero) { return htonl(0x0A000001u + uint32_t(ANumero)); };
    const auto recevoir = [&](TSocketFactice& ASocket, int ATrames) {
        Factice->Recevoir(ASocket, Repeter(battement, ATrames));
        while (!ASocket.Entree.isEmpty() && ASocket.Connecte())
            Factice->Recevoir(ASocket, {});
        return ASocket.Connecte();
    };
    // A program at its login screen, its heartbeats beating.
    TSocketFactice& calme = Factice->Connecter(adresse(100000));
    ASSERT_TRUE(recevoir(calme, 20));
    // Three connections an address, each with 63 heartbeats, from more addresses than the loop's
    // allowance serves.
    constexpr int parAdresse = 3;
    constexpr int adresses = int(RafaleTramesBoucleAvantAuthentificationDefaut) / (parAdresse * parConnexion) + 60;
    int fermees = 0;
    for (int a = 0; a < adresses; ++a)
        for (int c = 0; c < parAdresse; ++c) {
            TSocketFactice& socket = Factice->Connecter(adresse(a));
            fermees += recevoir(socket, parConnexion) ? 0 : 1;
        }
    EXPECT_GE(fermees, 60);
    EXPECT_EQ(Serveur.FermeturesAvantAuthentification(), uint64_t(fermees));
    // The quiet program logs in: a host record, an identification, an authentication.
    EXPECT_TRUE(recevoir(calme, 3));
    // An address that spent the loop's allowance is cut at its next connection's first frame.
    TSocketFactice& encore = Factice->Connecter(adresse(0));
    EXPECT_FALSE(recevoir(encore, 1));
    // One heard from for the first time goes on within its share, a connection's bound.
    TSocketFactice& nouvelle = Factice->Connecter(adresse(100001));
    EXPECT_TRUE(recevoir(nouvelle, parConnexion));
    // A gateway made privileged is held to its connections' own bounds alone.
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->AutorisationIP(QStringLiteral("10.1.134.162"),
                          TypeParametreSecuriteClientServeur::ParametreSecuriteClientServeur_AdressePrivilegiee);
    Serveur.SetBlackListageClientServeur(liste.get());
    for (int c = 0; c < parAdresse; ++c) {
        TSocketFactice& socket = Factice->Connecter(adresse(100001));
        EXPECT_TRUE(recevoir(socket, parConnexion)) << c;
    }
    Serveur.SetBlackListageClientServeur(nullptr);
    // Once the loop's allowance is whole again, the addresses that spent it are served again.
    Horloge.Avancer(4000);
    TSocketFactice& suivante = Factice->Connecter(adresse(0));
    EXPECT_TRUE(recevoir(suivante, parConnexion));
}

// Once the loop's allowance is spent, a connection's frames beyond its first of a read wait for
// their turn instead of going first come: a crowd's backlog no longer goes before a quiet
// program's frame, which goes at once. What waits draws on the allowances as it comes, by its
// bytes on the wire, and is served once the loop is out of debt; no connection within its
// address's allowance is closed for having waited.
TEST_F(CommunicationTcpServeur, AvantAuthentificationLArriereDUneFouleAttendSonTourEtUneAdresseCalmePasseAussitot)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    const auto adresse = [](int ANumero) { return htonl(0x0A000001u + uint32_t(ANumero)); };
    // The loop's allowance, spent by a first address, does not come back meanwhile.
    Serveur.SetTramesBoucleAvantAuthentification(10, 0);
    TSocketFactice& premiere = Factice->Connecter(adresse(1000));
    Factice->Recevoir(premiere, Repeter(battement, 10));
    ASSERT_TRUE(premiere.Connecte());
    constexpr int Foule = 20;
    constexpr int ParConnexion = 30;
    const uint64_t fermees = Serveur.FermeturesAvantAuthentification();
    const uint64_t avant = Serveur.TramesTraitees();
    std::vector<TSocketFactice*> foule;
    for (int a = 0; a < Foule; ++a) {
        foule.push_back(&Factice->Connecter(adresse(a)));
        Factice->Recevoir(*foule.back(), Repeter(battement, ParConnexion));
    }
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(Foule)) << "each read's first frame";
    EXPECT_EQ(Serveur.FermeturesAvantAuthentification(), fermees);
    // A connection that waits is not read: its frames stay behind its turn.
    Factice->Recevoir(*foule.front(), battement);
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(Foule));
    // A quiet program's heartbeat goes at once.
    TSocketFactice& calme = Factice->Connecter(adresse(5000));
    Factice->Recevoir(calme, battement);
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(Foule + 1));
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(Foule + 1)) << "the loop still in debt";
    // A loop kept in debt still serves a few turns a second, one frame each, address after address.
    Horloge.Avancer(10);
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Serveur.TramesTraitees() - avant,
              uint64_t(Foule + 1 + 10 * TToursAvantAuthentification::ToursEnDetteParSeconde / 1000));
    // The loop's allowance back, the rest is served in turns, drawn once: no connection closed.
    Serveur.SetTramesBoucleAvantAuthentification(10, 1000);
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(Foule * ParConnexion + 1));
    EXPECT_EQ(Serveur.FermeturesAvantAuthentification(), fermees);
    for (const TSocketFactice* socket : foule) {
        EXPECT_TRUE(socket->Connecte());
    }
    EXPECT_TRUE(calme.Connecte());
    // Once served, a connection's socket is read again: its next frames go as before.
    const uint64_t apres = Serveur.TramesTraitees();
    Factice->Recevoir(*foule.back(), battement);
    EXPECT_EQ(Serveur.TramesTraitees() - apres, 1u);
}

// A quiet program whose second frame of a read waits while a crowd keeps the loop in debt goes at
// the next turn, not a round of the crowd's addresses later: its address drew little, each of
// theirs a backlog. The crowd's frames are served after it, none lost.
TEST_F(CommunicationTcpServeur, AvantAuthentificationLaSecondeTrameDUneAdresseCalmePasseAvantLArriereDeLaFoule)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    const QByteArray hote = TrameDeZeros(CM_ENVOYER_HOST, {}, TailleMaxDonneesAvantAuthentification);
    const auto adresse = [](int ANumero) { return htonl(0x0A000001u + uint32_t(ANumero)); };
    uint32_t premiere = 0x0A000001u + 1000;
    ASSERT_NO_FATAL_FAILURE(PreparerAllocationBoucle(true, premiere));
    constexpr int Foule = 50;
    constexpr int ParConnexion = 30;
    for (int a = 0; a < Foule; ++a)
        Factice->Recevoir(Factice->Connecter(adresse(a)), Repeter(battement, ParConnexion));
    // The count of a loop in debt's turns starts.
    Serveur.ServirToursAvantAuthentification();
    TSocketFactice& calme = Factice->Connecter(adresse(5000));
    Factice->Recevoir(calme, hote + hote);
    EXPECT_EQ(Recus(calme).size(), 1u) << "its read's first frame goes at once";
    const uint64_t avant = Serveur.TramesTraitees();
    // A few turns of a loop in debt, far fewer than the crowd's addresses.
    Horloge.Avancer(10);
    Serveur.ServirToursAvantAuthentification();
    ASSERT_LT(Serveur.TramesTraitees() - avant, uint64_t(Foule));
    EXPECT_EQ(Recus(calme).size(), 1u) << "its second frame waited a round of the crowd";
    // The loop's allowance back, the crowd's frames all go.
    Serveur.SetTramesBoucleAvantAuthentification(RafaleTramesBoucleAvantAuthentificationDefaut,
                                                 TramesBoucleParSecondeAvantAuthentificationDefaut);
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(Foule * (ParConnexion - 1) + 1));
    EXPECT_TRUE(calme.Connecte());
}

// Addresses that drew alike go in turn, one frame each, whether each has one connection waiting
// or several: an address whose one connection is put back in its turn goes back by a frame's
// cost as one with more does, rather than keeping its place until its whole backlog is served
// before an address that drew a moment later.
TEST_F(CommunicationTcpServeur, AvantAuthentificationDeuxAdressesQuiOntTireDeMemePassentChacuneASonTour)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    // Host records small enough to weigh one frame each, on the wire and unpacked.
    const QByteArray hote = TrameDeZeros(CM_ENVOYER_HOST, {}, 64);
    const auto adresse = [](int ANumero) { return htonl(0x0A000001u + uint32_t(ANumero)); };
    Serveur.SetTramesBoucleAvantAuthentification(10, 0);
    TSocketFactice& premiere = Factice->Connecter(adresse(1000));
    Factice->Recevoir(premiere, Repeter(battement, 10));
    ASSERT_TRUE(premiere.Connecte());
    constexpr int ParConnexion = 5;
    TSocketFactice& une = Factice->Connecter(adresse(1));
    Factice->Recevoir(une, Repeter(hote, ParConnexion));
    Horloge.Avancer(1);
    TSocketFactice& autre = Factice->Connecter(adresse(2));
    Factice->Recevoir(autre, Repeter(hote, ParConnexion));
    EXPECT_EQ(Recus(une).size(), 1u);
    EXPECT_EQ(Recus(autre).size(), 1u);
    // The count of a loop in debt's turns starts; then four turns.
    Serveur.ServirToursAvantAuthentification();
    Horloge.Avancer(4000 / int64_t(TToursAvantAuthentification::ToursEnDetteParSeconde));
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Recus(une).size(), 2u);
    EXPECT_EQ(Recus(autre).size(), 2u) << "the first address's backlog went whole before it";
    // The loop's allowance back, the rest all goes.
    Serveur.SetTramesBoucleAvantAuthentification(RafaleTramesBoucleAvantAuthentificationDefaut,
                                                 TramesBoucleParSecondeAvantAuthentificationDefaut);
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Recus(une).size(), size_t(ParConnexion - 3));
    EXPECT_EQ(Recus(autre).size(), size_t(ParConnexion - 3));
    EXPECT_TRUE(une.Connecte());
    EXPECT_TRUE(autre.Connecte());
}

// The network clock is the machine's local time, which may be set back (a change of hour, a
// correction): the addresses listed before are not put behind every address that comes after,
// for as long as the clock takes to catch up with them.
TEST_F(CommunicationTcpServeur, AvantAuthentificationUneHorlogeQuiReculeNeFaitPasPasserLesNouvellesAdressesDevant)
{
    const QByteArray hote = TrameDeZeros(CM_ENVOYER_HOST, {}, TailleMaxDonneesAvantAuthentification);
    const auto adresse = [](int ANumero) { return htonl(0x0A000001u + uint32_t(ANumero)); };
    uint32_t premiere = 0x0A000001u + 1000;
    ASSERT_NO_FATAL_FAILURE(PreparerAllocationBoucle(true, premiere));
    TSocketFactice& ancienne = Factice->Connecter(adresse(5000));
    Factice->Recevoir(ancienne, hote + hote);
    EXPECT_EQ(Recus(ancienne).size(), 1u);
    // An hour back, then a crowd whose addresses each drew as much.
    Horloge.Avancer(-3600 * 1000);
    constexpr int Foule = 50;
    for (int a = 0; a < Foule; ++a)
        Factice->Recevoir(Factice->Connecter(adresse(a)), hote + hote);
    Serveur.ServirToursAvantAuthentification();
    Horloge.Avancer(10);
    const uint64_t avant = Serveur.TramesTraitees();
    Serveur.ServirToursAvantAuthentification();
    ASSERT_LT(Serveur.TramesTraitees() - avant, uint64_t(Foule));
    EXPECT_EQ(Recus(ancienne).size(), 1u) << "its second frame waited behind the crowd that came after it";
    EXPECT_TRUE(ancienne.Connecte());
}

// One event of a pass of the loop's socket set: a pipe made ready, whose event runs AEvenement.
class TEvenementPasse final : public IAbonneBoucleSockets
{
public:
    TEvenementPasse(std::function<void()> AEvenement, bool APremier) : FEvenement(std::move(AEvenement))
    {
        if (::pipe2(FTube, O_CLOEXEC | O_NONBLOCK) == 0)
            FCle = TBoucleSockets::Instance().Ajouter(FTube[0], EPOLLIN, *this, APremier);
    }
    ~TEvenementPasse()
    {
        if (FCle != 0)
            TBoucleSockets::Instance().Retirer(FCle);
        ::close(FTube[0]);
        ::close(FTube[1]);
    }
    void Preparer() { (void)::write(FTube[1], "x", 1); }
    void EvenementSocket(uint32_t) override
    {
        char octet;
        while (::read(FTube[0], &octet, 1) == 1) {
        }
        FEvenement();
    }

private:
    std::function<void()> FEvenement;
    int FTube[2] = {-1, -1};
    uint64_t FCle = 0;
};

// A crowd's read and a login's frame in one pass of the loop, the loop's allowance whole: the
// crowd's read goes first, its first frame alone while the login's event waits behind it; the
// rest of it is served in turn once the pass is over, none lost.
TEST_F(CommunicationTcpServeur, AvantAuthentificationLaLectureDUneFouleNePassePasToutEntiereAvantLesAutresEvenements)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    const QByteArray hote = TrameDeZeros(CM_ENVOYER_HOST, {}, TailleMaxDonneesAvantAuthentification);
    constexpr int ParConnexion = 30;
    TSocketFactice& foule = Factice->Connecter(htonl(0x0A000001u));
    TSocketFactice& calme = Factice->Connecter(htonl(0x0A000002u));
    const uint64_t avant = Serveur.TramesTraitees();
    uint64_t avantCalme = 0;
    TEvenementPasse lectureFoule([&] { Factice->Recevoir(foule, Repeter(battement, ParConnexion)); }, true);
    TEvenementPasse lectureCalme(
        [&] {
            avantCalme = Serveur.TramesTraitees() - avant;
            Factice->Recevoir(calme, hote);
        },
        false);
    lectureFoule.Preparer();
    lectureCalme.Preparer();
    ASSERT_EQ(TBoucleSockets::Instance().Traiter(0), 2);
    EXPECT_EQ(avantCalme, 1u) << "the crowd's read went whole before the login's frame";
    EXPECT_EQ(Recus(calme).size(), 1u);
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(ParConnexion + 1));
    EXPECT_TRUE(foule.Connecte());
}

// Out of debt, the frames that wait are served one a turn while others wait theirs, and the loop
// stops serving them as soon as a socket of its set is ready: a login's step waits for one of the
// crowd's frames, not for a connection's whole backlog or a slice of them.
TEST_F(CommunicationTcpServeur, AvantAuthentificationLesToursCedentAUnEvenementPretApresUneTrame)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    Serveur.SetTramesBoucleAvantAuthentification(10, 0);
    TSocketFactice& premiere = Factice->Connecter(htonl(0x0A000001u));
    Factice->Recevoir(premiere, Repeter(battement, 10));
    constexpr int ParConnexion = 30;
    for (const uint32_t numero : {0x0A000002u, 0x0A000003u})
        Factice->Recevoir(Factice->Connecter(htonl(numero)), Repeter(battement, ParConnexion));
    Serveur.SetTramesBoucleAvantAuthentification(RafaleTramesBoucleAvantAuthentificationDefaut,
                                                 TramesBoucleParSecondeAvantAuthentificationDefaut);
    const uint64_t avant = Serveur.TramesTraitees();
    TEvenementPasse pret([] {}, false);
    pret.Preparer();
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Serveur.TramesTraitees() - avant, 1u);
    ASSERT_EQ(TBoucleSockets::Instance().Traiter(0), 1);
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(2 * (ParConnexion - 1)));
}

// A frame that waited for its turn drew, as it came, what it takes on the wire: served, it is held
// to its connection's bound and its address's share for the rest alone, as it would have been
// first come. Frames that the bound and a share cover to the frame are all served whether another
// address spent the loop's allowance (they wait their turn) or not.
TEST_F(CommunicationTcpServeur, AvantAuthentificationUneTrameQuiAAttenduSonTourNEstPasPeseeDeuxFois)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    // Some forty bytes on the wire (one frame) that unpack to 10,240 (eleven).
    const QByteArray hote = TrameDeZeros(CM_ENVOYER_HOST, {}, TailleMaxDonneesAvantAuthentification);
    constexpr int Hotes = 5;
    constexpr int Battements = int(TramesMaxAvantAuthentificationDefaut) - Hotes * 11;
    ASSERT_GT(Battements, 1);
    ASSERT_EQ(RafalePartBoucleAdresseDefaut, TramesMaxAvantAuthentificationDefaut);
    uint32_t numero = 0x0A000001u;
    for (const bool epuisee : {false, true}) {
        SCOPED_TRACE(epuisee ? "the loop's allowance spent by another address" : "the loop's allowance whole");
        ASSERT_NO_FATAL_FAILURE(PreparerAllocationBoucle(epuisee, numero));
        TSocketFactice& socket = Factice->Connecter(htonl(numero++));
        Factice->Recevoir(socket, Repeter(battement, Battements) + Repeter(hote, Hotes));
        // A loop kept in debt serves a few turns a second.
        for (int i = 0; i < 100 && socket.Connecte(); ++i) {
            Horloge.Avancer(10);
            Serveur.ServirToursAvantAuthentification();
        }
        EXPECT_TRUE(socket.Connecte());
        EXPECT_EQ(Recus(socket).size(), size_t(Hotes));
        EXPECT_TRUE(Rapports.empty()) << (Rapports.empty() ? "" : Rapports.front().toStdString());
        Rapports.clear();
    }
}

// A frame that drew while it waited for its turn may take what follows it in the read with it
// when it is dropped (a head announcing no bytes): what follows drew nothing as it waited, and
// costs the allowances what the same read costs first come, or a crowd's reads would cost the
// loop their receipt for a frame's weight each.
TEST_F(CommunicationTcpServeur, AvantAuthentificationCeQuEmporteUneTrameQuiAAttenduCompteAussi)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    QByteArray vide = battement.left(TailleEnteteTrame);
    const uint32_t zero = 0;
    std::memcpy(vide.data() + 2, &zero, 4);
    // 1 for the heartbeat, 1 + 5 for the head and what it takes with it.
    const QByteArray lecture = battement + vide + QByteArray(6000, '\x7F');
    constexpr int Passes = int(TramesMaxAvantAuthentificationDefaut) - 7;
    uint32_t numero = 0x0A000001u;
    for (const bool epuisee : {false, true}) {
        SCOPED_TRACE(epuisee ? "the loop's allowance spent by another address" : "the loop's allowance whole");
        ASSERT_NO_FATAL_FAILURE(PreparerAllocationBoucle(epuisee, numero));
        TSocketFactice& socket = Factice->Connecter(htonl(numero++));
        const uint64_t avant = Serveur.TramesTraitees();
        Factice->Recevoir(socket, lecture);
        for (int i = 0; i < 10; ++i) {
            Horloge.Avancer(10);
            Serveur.ServirToursAvantAuthentification();
        }
        ASSERT_EQ(Serveur.TramesTraitees() - avant, 1u);
        // What is left of its connection's bound, one heartbeat a read.
        int passes = 0;
        for (; passes <= Passes && socket.Connecte(); ++passes)
            Factice->Recevoir(socket, battement);
        EXPECT_FALSE(socket.Connecte());
        EXPECT_EQ(passes, Passes + 1) << "the last one refused";
        Rapports.clear();
    }
}

// An address the administrator trusts (a gateway that carries many users) is held to its
// connections' own bounds alone: while others spend the loop's allowance, its connections' frames
// go as they come, not one a turn of its one address.
TEST_F(CommunicationTcpServeur, AvantAuthentificationUneAdressePrivilegieeNAttendPasSonTour)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->AutorisationIP(QStringLiteral("10.1.134.162"),
                          TypeParametreSecuriteClientServeur::ParametreSecuriteClientServeur_AdressePrivilegiee);
    Serveur.SetBlackListageClientServeur(liste.get());
    Serveur.SetTramesBoucleAvantAuthentification(10, 0);
    TSocketFactice& premiere = Factice->Connecter(htonl(0x0A000001u));
    Factice->Recevoir(premiere, Repeter(battement, 10));
    ASSERT_TRUE(premiere.Connecte());
    // A crowd's connection waits its turn.
    TSocketFactice& foule = Factice->Connecter(htonl(0x0A000002u));
    Factice->Recevoir(foule, Repeter(battement, 5));
    const uint64_t avant = Serveur.TramesTraitees();
    constexpr int Passerelle = 4;
    constexpr int ParConnexion = 5;
    std::vector<TSocketFactice*> sockets;
    for (int c = 0; c < Passerelle; ++c) {
        sockets.push_back(&Factice->Connecter(htonl(0x0A0186A2u)));
        Factice->Recevoir(*sockets.back(), Repeter(battement, ParConnexion));
    }
    EXPECT_EQ(Serveur.TramesTraitees() - avant, uint64_t(Passerelle * ParConnexion));
    for (const TSocketFactice* socket : sockets) {
        EXPECT_TRUE(socket->Connecte());
    }
    Serveur.SetBlackListageClientServeur(nullptr);
}

// What drew on the allowances while it waited for its turn is not drawn again, and only that:
// frames served once its connection logged in on the way leave nothing behind them, should it
// identify again later (another user on the same connection). Its frames then count again from
// the first, to its bound.
TEST_F(CommunicationTcpServeur, AvantAuthentificationCeQuiAttenduPuisServiAuthentifieNeDispensePasLaSuite)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    Serveur.SetTramesBoucleAvantAuthentification(10, 0);
    TSocketFactice& premiere = Factice->Connecter(htonl(0x0A000001u));
    Factice->Recevoir(premiere, Repeter(battement, 10));
    TSocketFactice& socket = Factice->Connecter(htonl(0x0A000002u));
    Factice->Recevoir(socket, Repeter(battement, 8));
    const int32_t ident = Serveur.TableClientConnecte()->ParSocket(socket.Numero())->IdentConnexion;
    // Its login went through meanwhile: what waited behind it is served as a logged-in program's.
    Authentifier(ident);
    Serveur.SetTramesBoucleAvantAuthentification(RafaleTramesBoucleAvantAuthentificationDefaut,
                                                 TramesBoucleParSecondeAvantAuthentificationDefaut);
    Serveur.ServirToursAvantAuthentification();
    Factice->Recevoir(socket, battement);
    ASSERT_TRUE(socket.Connecte());
    // Another user identifies on the same connection: not logged in any more.
    Client(ident).EtapeAuthentification = TypeEtapeAuthentification::EA_Identifie;
    for (uint32_t i = 0; i < TramesMaxAvantAuthentificationDefaut; ++i) {
        Factice->Recevoir(socket, battement);
        ASSERT_TRUE(socket.Connecte()) << i;
    }
    Factice->Recevoir(socket, battement);
    EXPECT_FALSE(socket.Connecte());
}

// The turns go with the connections they were for: a server stopped while frames waited and
// started again gives its turns to the connections that wait now, not to those of before.
TEST_F(CommunicationTcpServeur, AvantAuthentificationLesToursNeSurviventPasAUnArretDuServeur)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    const auto adresse = [](int ANumero) { return htonl(0x0A000001u + uint32_t(ANumero)); };
    Serveur.SetTramesBoucleAvantAuthentification(10, 0);
    TSocketFactice& premiere = Factice->Connecter(adresse(1000));
    Factice->Recevoir(premiere, Repeter(battement, 10));
    constexpr int Foule = 40;
    for (int a = 0; a < Foule; ++a)
        Factice->Recevoir(Factice->Connecter(adresse(a)), Repeter(battement, 5));
    Serveur.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true);
    ASSERT_TRUE(Serveur.Activer(true));
    // The loop's allowance still spent: the second frame waits.
    TSocketFactice& socket = Factice->Connecter(adresse(2000));
    const uint64_t avant = Serveur.TramesTraitees();
    Factice->Recevoir(socket, Repeter(battement, 2));
    EXPECT_EQ(Serveur.TramesTraitees() - avant, 1u);
    // The few turns of a loop in debt go to it.
    Horloge.Avancer(10);
    Serveur.ServirToursAvantAuthentification();
    EXPECT_EQ(Serveur.TramesTraitees() - avant, 2u);
}

// A frame's weight before authentication is known from its header: one that its connection's
// bound, its address's allowance or the loop's would refuse is refused there, and its connection
// closed, before its data is inflated. The host record here announces 10,240 bytes (eleven frames)
// and carries ten: inflated, it would be reported as damaged.
TEST_F(CommunicationTcpServeur, UneTrameQueLesAllocationsRefusentNEstPasDecompressee)
{
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    const QByteArray host = TrameZippee(Zipper(MessageTronque(CM_ENVOYER_HOST, TailleMaxDonneesAvantAuthentification, 10)));
    struct TypeCas
    {
        const char* Nom;
        std::function<void()> Regler;
        int Battements;
    };
    const std::vector<TypeCas> cas = {
        {"its connection's bound", [] {}, int(TramesMaxAvantAuthentificationDefaut) - 5},
        {"its address's allowance", [this] { Serveur.SetTramesAdresseAvantAuthentification(20, 0); }, 15},
        {"the loop's, its share spent",
         [this] {
             Serveur.SetTramesAdresseAvantAuthentification(0, 0);
             Serveur.SetTramesBoucleAvantAuthentification(20, 0);
             Serveur.SetPartBoucleAdresseAvantAuthentification(10);
         },
         15},
    };
    uint32_t numero = 0x0A000001u;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        c.Regler();
        TSocketFactice& socket = Factice->Connecter(htonl(numero++));
        Factice->Recevoir(socket, Repeter(battement, c.Battements));
        ASSERT_TRUE(socket.Connecte());
        Rapports.clear();
        const uint64_t fermees = Serveur.FermeturesAvantAuthentification();
        Factice->Recevoir(socket, host);
        while (!socket.Entree.isEmpty() && socket.Connecte())
            Factice->Recevoir(socket, {});
        EXPECT_FALSE(socket.Connecte());
        EXPECT_EQ(Serveur.FermeturesAvantAuthentification() - fermees, 1u);
        EXPECT_TRUE(Rapports.empty()) << Rapports.front().toStdString();
    }
    // Within every bound, the same frame is inflated, and reported.
    Serveur.SetTramesBoucleAvantAuthentification(0, 0);
    TSocketFactice& socket = Factice->Connecter(htonl(numero));
    Rapports.clear();
    Factice->Recevoir(socket, host);
    EXPECT_EQ(Rapports.size(), 1u);
}

// A gateway that carries many users behind one address is made privileged in the security
// settings: its connections are each held to their own bounds, not to the address's allowance,
// while the other addresses still are.
TEST_F(CommunicationTcpServeur, UneAdressePrivilegieeNEstPasTenueALAllocationDeSonAdresse)
{
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->AutorisationIP(QStringLiteral("127.0.0.2"),
                          TypeParametreSecuriteClientServeur::ParametreSecuriteClientServeur_AdressePrivilegiee);
    Serveur.SetBlackListageClientServeur(liste.get());
    Serveur.SetTramesAdresseAvantAuthentification(20, 0);
    QByteArray dix;
    for (int i = 0; i < 10; ++i)
        dix += Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    struct Cas
    {
        uint32_t Adresse;
        size_t Ouvertes;
    };
    // 127.0.0.2, privileged: 100 frames from 10 connections; 127.0.0.3: 20 frames, then closed.
    for (const Cas c : {Cas{0x0200007F, 10}, Cas{0x0300007F, 2}}) {
        const uint64_t avant = Serveur.TramesTraitees();
        const uint64_t fermees = Serveur.FermeturesAvantAuthentification();
        std::vector<TSocketFactice*> sockets;
        for (int i = 0; i < 10; ++i) {
            sockets.push_back(&Factice->Connecter(c.Adresse));
            Factice->Recevoir(*sockets.back(), dix);
        }
        EXPECT_EQ(size_t(std::count_if(sockets.begin(), sockets.end(), [](auto* s) { return s->Connecte(); })),
                  c.Ouvertes)
            << c.Adresse;
        if (c.Ouvertes == sockets.size()) {
            EXPECT_EQ(Serveur.TramesTraitees() - avant, 100u);
        }
        EXPECT_EQ(Serveur.FermeturesAvantAuthentification() - fermees, 10 - c.Ouvertes) << c.Adresse;
    }
    Serveur.SetBlackListageClientServeur(nullptr);
}

// The allowance bounds the work of connections that never prove who they are: a program that
// logs in gives back the frames its handshake drew, so many programs behind one address log in
// one after the other for as long as they like, while a connection that does not is closed.
TEST_F(CommunicationTcpServeur, UneConnexionQuiSAuthentifieRendASonAdresseLesTramesDeSaPoignee)
{
    Serveur.SetTramesAdresseAvantAuthentification(20, 0);
    const QByteArray battement = Pair.Trame({0, TypeGenreEchange::GE_Unique}, CM_ORDRE_NUL, {});
    QByteArray cinq;
    for (int i = 0; i < 5; ++i)
        cinq += battement;
    int32_t ident = 0;
    for (int programme = 0; programme < 50; ++programme) {
        SCOPED_TRACE(programme);
        TSocketFactice& socket = Connecter();
        ++ident;
        Factice->Recevoir(socket, cinq);
        ASSERT_TRUE(socket.Connecte());
        Authentifier(ident);
        Factice->Recevoir(socket, battement);
        ASSERT_TRUE(socket.Connecte());
    }
    EXPECT_EQ(Serveur.FermeturesAvantAuthentification(), 0u);
    // One that does not log in draws on what the others gave back, and no more.
    TSocketFactice& inconnue = Connecter();
    for (int i = 0; i < 4; ++i)
        Factice->Recevoir(inconnue, cinq);
    EXPECT_TRUE(inconnue.Connecte());
    Factice->Recevoir(inconnue, battement);
    EXPECT_FALSE(inconnue.Connecte());
}

TEST_F(CommunicationTcpServeur, LaMemoireDesConnexionsPartiesEstRendueAuSystemeAuBalayage)
{
    int rendues = 0;
    Serveur.RendreMemoire = [&rendues] { ++rendues; };
    // Connections that leave with 900 KiB of answers each.
    const struct
    {
        int Connexions;
        int Rendues;
    } cas[] = {{1, 0}, {int(SeuilMemoireARendre / (900 * 1024)) + 1, 1}};
    int32_t ident = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Connexions);
        rendues = 0;
        std::vector<TSocketFactice*> sockets;
        for (int i = 0; i < c.Connexions; ++i) {
            sockets.push_back(&Connecter());
            sockets.back()->Capacite = 0;
            Serveur.EnvoyerDonneesSocket(++ident, OctetsTcp(900 * 1024, 's'));
        }
        Serveur.VerifierConnexions();
        EXPECT_EQ(rendues, 0);
        for (TSocketFactice* socket : sockets)
            socket->Fermer();
        Serveur.VerifierConnexions();
        Serveur.VerifierConnexions();
        EXPECT_EQ(rendues, c.Rendues);
    }
}

// The sweep's trim runs on the trim's own thread, never on the loop's: after large frames it
// took the loop up to 200 ms. It runs again a while after the ask, for what the workers freed
// since, and the caches registered let their idle blocks go first.
TEST_F(CommunicationTcpServeur, LaMemoireRendueAuBalayageLEstHorsDeLaBoucle)
{
    TRestitutionMemoire& restitution = TRestitutionMemoire::Instance();
    std::mutex verrou;
    std::vector<std::thread::id> threads;
    std::vector<std::string> ordre;
    restitution.DefinirRestitution([&] {
        const std::lock_guard garde(verrou);
        threads.push_back(std::this_thread::get_id());
        ordre.emplace_back("trim");
    });
    restitution.DefinirDelais(std::chrono::milliseconds(10), std::chrono::milliseconds(50));
    const uint64_t cache = restitution.Inscrire([&] {
        const std::lock_guard garde(verrou);
        ordre.emplace_back("cache");
    });
    const auto retablir = qScopeGuard([&] {
        restitution.Desinscrire(cache);
        restitution.DefinirRestitution([] { ::malloc_trim(0); });
        restitution.DefinirDelais(std::chrono::milliseconds(100), std::chrono::milliseconds(1500));
    });
    std::vector<TSocketFactice*> sockets;
    for (int i = 0; i < int(SeuilMemoireARendre / (900 * 1024)) + 1; ++i) {
        sockets.push_back(&Connecter());
        sockets.back()->Capacite = 0;
        Serveur.EnvoyerDonneesSocket(i + 1, OctetsTcp(900 * 1024, 's'));
    }
    for (TSocketFactice* socket : sockets)
        socket->Fermer();
    const uint64_t avant = restitution.Restitutions();
    Serveur.VerifierConnexions();
    restitution.Attendre();
    EXPECT_EQ(restitution.Restitutions() - avant, 2u) << "the ask, then its follow-up";
    const std::lock_guard garde(verrou);
    ASSERT_EQ(threads.size(), 2u);
    for (const std::thread::id thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "the trim ran on the loop thread";
    }
    EXPECT_EQ(ordre, (std::vector<std::string>{"cache", "trim", "cache", "trim"}));
}

// Many connections that each held a little under one frame's worth (63 KiB of a 64 KiB frame)
// and left: together they held as much as one large frame, and the allocator keeps it all unless
// it is given back.
TEST_F(CommunicationTcpServeur, LesTramesPartiellesDeNombreuxPartisSontRenduesAuSystemeAuBalayage)
{
    int rendues = 0;
    Serveur.RendreMemoire = [&rendues] { ++rendues; };
    constexpr int Tenus = 63 * 1024;
    const int connexions = int(SeuilMemoireARendre / Tenus) + 1;
    std::vector<TSocketFactice*> sockets;
    int32_t ident = 0;
    for (int i = 0; i < connexions; ++i) {
        sockets.push_back(&Connecter());
        Authentifier(++ident);
        // A frame of 64 KiB in all, its order within the bound the tests' orders have.
        Factice->Recevoir(*sockets.back(), GrosseTrame(Pair, ident, 64 * 1024 - 200).left(Tenus));
        while (!sockets.back()->Entree.isEmpty() && sockets.back()->Connecte())
            Factice->Recevoir(*sockets.back(), {});
        ASSERT_TRUE(sockets.back()->Connecte());
    }
    EXPECT_EQ(Serveur.TotalTramesPartielles(), uint64_t(connexions) * Tenus);
    Serveur.VerifierConnexions();
    EXPECT_EQ(rendues, 0);
    for (TSocketFactice* socket : sockets)
        socket->Fermer();
    Serveur.VerifierConnexions();
    Serveur.VerifierConnexions();
    EXPECT_EQ(rendues, 1);
}

// A frame handled leaves its connection's queues empty, but the allocator keeps what they
// held: what a connection's queues held at most counts once it has given it back, whether the
// connection leaves or stays, and past the threshold the sweep gives the memory back to the
// system. A connection that never held much (a login's frames) makes nobody give anything back.
TEST_F(CommunicationTcpServeur, LaMemoireDesTramesTermineesEstRendueAuSystemeAuBalayage)
{
    int rendues = 0;
    Serveur.RendreMemoire = [&rendues] { ++rendues; };
    int executees = 0;
    Serveur.SurTraitementOrdreReseauAutorise = [](int32_t, const QString&, int32_t, int32_t) { return true; };
    Serveur.ExecuterOrdreReseau = [&executees](TObject*, const sockaddr_in&, const TypeInfosEchange&,
                                               const TypeChaineCourte128&, int32_t, int32_t,
                                               QByteArray&) { ++executees; };
    Serveur.LectureReponseAttendue = [](const uint8_t*, uint32_t) { return true; };
    Serveur.FabriqueReponseException = [](const QString&, TypeChaineCourte128& ANom, QByteArray& AReponse) {
        ANom = QStringLiteral("TOrdreDeclencherException");
        AReponse = QByteArray(351, 'x');
        return true;
    };
    const int grande = int(SeuilMemoireARendre) + 1024 * 1024;
    const struct
    {
        const char* Nom;
        int Connexions;
        // A complete frame of that many order bytes from each, once logged in.
        int TailleTrame;
        // Refused calls before identification from each, read as a flood's are.
        int Appels;
        bool Partent;
        int Rendues;
    } cas[] = {
        {"one large complete frame, then the connection leaves", 1, grande, 0, true, 1},
        {"one large complete frame, and the connection stays", 1, grande, 0, false, 1},
        {"small frames, then the connection leaves", 3, 2000, 0, true, 0},
        // Closed after a few: the flood is not read on, and leaves nothing to give back.
        {"a flood of refused calls", 40, 0, 2000, true, 0},
    };
    int32_t ident = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        rendues = 0;
        std::vector<TSocketFactice*> sockets;
        for (int i = 0; i < c.Connexions; ++i) {
            TSocketFactice& socket = Connecter();
            ++ident;
            sockets.push_back(&socket);
            QByteArray octets;
            if (c.TailleTrame > 0) {
                TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-memoire"));
                ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(GrosseTrame(Pair, ident, c.TailleTrame),
                                                                            chiffre, octets));
            }
            const QByteArray appel = Pair.Trame({ident, TypeGenreEchange::GE_Unique}, CM_ENVOYER_OrdreReseau,
                                                EnvoiOrdre(ident, QStringLiteral("TOrdre"), QByteArray(64, 'o')));
            for (int a = 0; a < c.Appels; ++a)
                octets += appel;
            // As the socket gives it: a read at a time.
            Factice->Recevoir(socket, octets);
            while (!socket.Entree.isEmpty() && socket.Connecte())
                Factice->Recevoir(socket, {});
            Serveur.AttendreDecodages();
            ASSERT_EQ(socket.Connecte(), c.Appels == 0);
            socket.Sortie.clear();
            // The frame's working blocks are not kept for the next, whether it stays or not (a
            // large frame's blocks wait in their reserve a second at most for the next one: its
            // own tests).
            EXPECT_LE(Serveur.OctetsTravailGardes() - Serveur.BlocsTrames().OctetsGardes(), 256u * 1024);
            for (const QString& rapport : Rapports) {
                ADD_FAILURE() << rapport.toStdString();
            }
            Rapports.clear();
        }
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
        if (c.Partent)
            for (TSocketFactice* socket : sockets)
                socket->Fermer();
        Serveur.VerifierConnexions();
        Serveur.VerifierConnexions();
        EXPECT_EQ(rendues, c.Rendues);
    }
    EXPECT_EQ(executees, 5);
}

TEST_F(CommunicationTcpServeur, UneGrandeTrameNeRetientPasLaBoucleEtSesSuivantesAttendentSonTraitement)
{
    std::vector<std::pair<QString, int>> executes;
    Serveur.SurTraitementOrdreReseauAutorise = [](int32_t, const QString&, int32_t, int32_t) { return true; };
    Serveur.ExecuterOrdreReseau = [&executes](TObject*, const sockaddr_in&, const TypeInfosEchange&,
                                              const TypeChaineCourte128& ANom, int32_t, int32_t,
                                              QByteArray& AOrdre) { executes.emplace_back(ANom, AOrdre.size()); };
    Serveur.LectureReponseAttendue = [](const uint8_t*, uint32_t) { return true; };
    Serveur.FabriqueReponseException = [](const QString&, TypeChaineCourte128& ANom, QByteArray& AReponse) {
        ANom = QStringLiteral("TOrdreDeclencherException");
        AReponse = "refus";
        return true;
    };
    QByteArray aleatoire(9 * 1024 * 1024, '\0');
    QRandomGenerator{7}.fillRange(reinterpret_cast<quint32*>(aleatoire.data()), aleatoire.size() / 4);
    const struct
    {
        const char* Nom;
        QByteArray Ordre;
    } cas[] = {
        // Large on the wire: its copy, deciphering and inflating would hold the loop.
        {"9 MiB that do not compress", aleatoire},
        // Small on the wire, large once inflated.
        {"64 MiB of zeros, a few tens of KiB once deflated", QByteArray(64 * 1024 * 1024, '\0')},
    };
    int32_t ident = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        executes.clear();
        TSocketFactice& grande = Connecter();
        const int32_t identGrande = ++ident;
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(identGrande, QStringLiteral("cle-grande"));
        const QByteArray octets = OrdreChiffre(identGrande, chiffre, QStringLiteral("TGrand"), c.Ordre);
        ASSERT_GT(octets.size(), qsizetype(TCommunicationTrames::SeuilDecodageHorsBoucle));
        // Right behind it on the same connection, in the same read: a small order.
        const QByteArray petite = OrdreChiffre(identGrande, chiffre, QStringLiteral("TPetit"), QByteArray(10, 'p'));
        Factice->Recevoir(grande, octets + petite);
        while (!grande.Entree.isEmpty() && grande.Connecte())
            Factice->Recevoir(grande, {});

        // Another connection is served while the large frame is being decoded.
        TSocketFactice& autre = Connecter();
        const int32_t identAutre = ++ident;
        Envoyer(autre, identAutre, CM_ENVOYER_OrdreReseau, EnvoiOrdre(identAutre, QStringLiteral("TAppel"), {}));
        EXPECT_FALSE(Recus(autre).empty()) << "the other connection waited for the large frame";
        EXPECT_TRUE(executes.empty()) << "the large frame was handled in the read of its bytes";
        EXPECT_EQ(Serveur.DecodagesEnCours(), 1u);

        // Then it is handled on the loop, whole, and the order behind it after it.
        Serveur.AttendreDecodages();
        ASSERT_EQ(executes.size(), 2u);
        EXPECT_EQ(executes[0], std::make_pair(QStringLiteral("TGrand"), int(c.Ordre.size())));
        EXPECT_EQ(executes[1], std::make_pair(QStringLiteral("TPetit"), 10));
        EXPECT_EQ(Serveur.DecodagesEnCours(), 0u);
        EXPECT_EQ(Serveur.NombreReponsesDifferees(), 0u);
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
        for (const QString& rapport : Rapports) {
            ADD_FAILURE() << rapport.toStdString();
        }
        Rapports.clear();
        grande.Fermer();
        autre.Fermer();
    }
}

namespace {

// A preparation that counts the live ones: each must be freed, taken or not.
struct TPreparationEssai final : TPreparationOrdre
{
    static inline std::atomic<int> Vivantes{0};
    QString Nom;
    qsizetype Taille;
    TPreparationEssai(QString ANom, qsizetype ATaille) : Nom(std::move(ANom)), Taille(ATaille) { ++Vivantes; }
    ~TPreparationEssai() override { --Vivantes; }
};

} // namespace

TEST_F(CommunicationTcpServeur, UnGrandOrdreEstPrepareParLeTravailleurDeSaTrameEtNEstOffertQuASonTraitement)
{
    struct TypeExecution
    {
        QString Nom;
        qsizetype Taille;
        // The preparation the handler found for it (its name and size), empty for none.
        QString Preparation;
    };
    std::vector<TypeExecution> executes;
    Serveur.SurTraitementOrdreReseauAutorise = [](int32_t, const QString&, int32_t, int32_t) { return true; };
    Serveur.ExecuterOrdreReseau = [&](TObject*, const sockaddr_in&, const TypeInfosEchange& AInfos,
                                      const TypeChaineCourte128& ANom, int32_t, int32_t, QByteArray& AOrdre) {
        EXPECT_EQ(Serveur.PrendrePreparation(AInfos.IdentConnexion + 1000), nullptr) << "offered to another";
        const std::shared_ptr<TPreparationOrdre> offerte = Serveur.PrendrePreparation(AInfos.IdentConnexion);
        const auto* essai = dynamic_cast<const TPreparationEssai*>(offerte.get());
        executes.push_back(
            {ANom, AOrdre.size(), essai ? QStringLiteral("%1/%2").arg(essai->Nom).arg(essai->Taille) : QString()});
        EXPECT_EQ(Serveur.PrendrePreparation(AInfos.IdentConnexion), nullptr) << "offered twice";
    };
    // The worker waits at the gate: the loop must go on meanwhile.
    std::mutex verrou;
    std::condition_variable changement;
    bool ouverte = false;
    std::vector<std::thread::id> fils;
    Serveur.PreparationOrdre = [&](const TypeChaineCourte128& ANom, const QByteArray& AOrdre) {
        std::unique_lock attente(verrou);
        fils.push_back(std::this_thread::get_id());
        changement.wait(attente, [&] { return ouverte; });
        return std::make_shared<TPreparationEssai>(QString(ANom), AOrdre.size());
    };
    const auto ouvrir = [&] {
        const std::lock_guard garde(verrou);
        ouverte = true;
        changement.notify_all();
    };
    // A failed check leaves no worker at the gate of this test's locals.
    const auto enSortant = qScopeGuard([&] {
        ouvrir();
        Serveur.AttendreDecodages();
    });
    constexpr int grand = int(TCommunicationTrames::SeuilDonneesHorsBoucle) + 1;
    const struct
    {
        const char* Nom;
        int Taille;
        // The peer goes and the server ends the connection while its order is prepared.
        bool Renvoye;
        bool Prepare;
    } cas[] = {
        {"an order above the data threshold", grand, false, true},
        // Decoded off the loop, but read there: reading it costs less than handing it over.
        {"a large frame's order below it", int(TCommunicationTrames::SeuilDecodageHorsBoucle) * 4, false, false},
        {"the connection ends while its order is prepared", grand, true, true},
    };
    int32_t ident = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        executes.clear();
        fils.clear();
        ouverte = false;
        TSocketFactice& socket = Connecter();
        const int32_t identGrand = ++ident;
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(identGrand, QStringLiteral("cle-preparee"));
        QByteArray aleatoire(c.Taille, '\0');
        QRandomGenerator{11}.fillRange(reinterpret_cast<quint32*>(aleatoire.data()), aleatoire.size() / 4);
        QByteArray octets;
        for (const auto& [nom, ordre] : {std::pair{QStringLiteral("TGrand"), aleatoire},
                                         std::pair{QStringLiteral("TPetit"), QByteArray(10, 'p')}}) {
            const QByteArray trame = OrdreChiffre(identGrand, chiffre, nom, ordre);
            octets += trame;
        }
        Factice->Recevoir(socket, octets);
        while (!socket.Entree.isEmpty() && socket.Connecte())
            Factice->Recevoir(socket, {});
        if (c.Prepare) {
            // Another connection is served while the worker holds the large order.
            TSocketFactice& autre = Connecter();
            const int32_t identAutre = ++ident;
            TypeFormatFluxDonnees chiffreAutre = AuthentifierChiffre(identAutre, QStringLiteral("cle-autre"));
            const QByteArray appel = OrdreChiffre(identAutre, chiffreAutre, QStringLiteral("TAppel"), {});
            Factice->Recevoir(autre, appel);
            ASSERT_EQ(executes.size(), 1u) << "the other connection waited for the large order";
            EXPECT_EQ(executes[0].Nom, QStringLiteral("TAppel"));
            EXPECT_TRUE(executes[0].Preparation.isEmpty());
            executes.clear();
            autre.Fermer();
        }
        if (c.Renvoye) {
            socket.Fermer();
            Serveur.DeconnecterClient(identGrand, TypeModeDeconnexionApplicatif::MDA_Aucun, TDateTime());
        }
        ouvrir();
        Serveur.AttendreDecodages();
        if (c.Renvoye) {
            EXPECT_TRUE(executes.empty());
        } else {
            // The large order with what its worker made of it, then the one behind it, plain.
            ASSERT_EQ(executes.size(), 2u);
            EXPECT_EQ(executes[0].Nom, QStringLiteral("TGrand"));
            EXPECT_EQ(executes[0].Taille, c.Taille);
            EXPECT_EQ(executes[0].Preparation, c.Prepare ? QStringLiteral("TGrand/%1").arg(c.Taille) : QString());
            EXPECT_EQ(executes[1].Nom, QStringLiteral("TPetit"));
            EXPECT_TRUE(executes[1].Preparation.isEmpty());
        }
        ASSERT_EQ(fils.size(), c.Prepare ? 1u : 0u);
        if (c.Prepare) {
            EXPECT_NE(fils[0], std::this_thread::get_id());
        }
        // What was not taken, and what was, are freed (on the workers: waited for).
        Serveur.AttendreDecodages();
        EXPECT_EQ(TPreparationEssai::Vivantes.load(), 0);
        EXPECT_EQ(Serveur.NombreReponsesDifferees(), 0u);
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
        if (c.Renvoye) {
            EXPECT_EQ(Serveur.TableClientConnecte()->Connexion(identGrand), nullptr);
        }
        socket.Fermer();
    }
}

TEST_F(CommunicationTcpServeur, UnGrandOrdreGardeSaPreparationQuandLaBoucleTraiteUneAutreTrameAvantQuIlLaPrenne)
{
    // The first large order's authorisation runs the loop (it asks something and waits) before
    // its dispatch takes what its worker made: the other connection's large frame, decoded
    // meanwhile, is handled then with its own, and the first order still finds its own after.
    struct TypeExecution
    {
        QString Nom;
        QString Preparation;
    };
    std::vector<TypeExecution> executes;
    std::mutex verrou;
    std::condition_variable changement;
    std::set<QString> ouvertes;
    const auto ouvrir = [&](const QString& ANom) {
        const std::lock_guard garde(verrou);
        ouvertes.insert(ANom);
        changement.notify_all();
    };
    Serveur.PreparationOrdre = [&](const TypeChaineCourte128& ANom, const QByteArray& AOrdre) {
        const QString nom(ANom);
        std::unique_lock attente(verrou);
        changement.wait(attente, [&] { return ouvertes.count(nom) != 0; });
        return std::make_shared<TPreparationEssai>(nom, AOrdre.size());
    };
    bool imbrique = false;
    Serveur.SurTraitementOrdreReseauAutorise = [&](int32_t, const QString& ANom, int32_t, int32_t) {
        if (ANom == QStringLiteral("TPremier") && !imbrique) {
            imbrique = true;
            ouvrir(QStringLiteral("TSecond"));
            Serveur.AttendreDecodages();
        }
        return true;
    };
    Serveur.ExecuterOrdreReseau = [&](TObject*, const sockaddr_in&, const TypeInfosEchange& AInfos,
                                      const TypeChaineCourte128& ANom, int32_t, int32_t, QByteArray&) {
        const std::shared_ptr<TPreparationOrdre> offerte = Serveur.PrendrePreparation(AInfos.IdentConnexion);
        const auto* essai = dynamic_cast<const TPreparationEssai*>(offerte.get());
        executes.push_back({QString(ANom), essai ? essai->Nom : QString()});
    };
    const auto enSortant = qScopeGuard([&] {
        ouvrir(QStringLiteral("TPremier"));
        ouvrir(QStringLiteral("TSecond"));
        Serveur.AttendreDecodages();
    });
    const QByteArray ordre(int(TCommunicationTrames::SeuilDonneesHorsBoucle) + 1, 'o');
    std::vector<TSocketFactice*> sockets;
    int32_t ident = 0;
    for (const QString& nom : {QStringLiteral("TPremier"), QStringLiteral("TSecond")}) {
        TSocketFactice& socket = Connecter();
        sockets.push_back(&socket);
        ++ident;
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-imbriquee"));
        // Two users: each frame's decoding has a worker of its own. One part's two frames take
        // one worker in turn, and the second's wait for its opening would hold it from the first.
        Client(ident).Statut = TypeStatutConnection::AutoriseConsult;
        Client(ident).GenreUtilisateur = 1;
        Client(ident).IdentUtilisateur = 7 + ident;
        const QByteArray trame = OrdreChiffre(ident, chiffre, nom, ordre);
        Factice->Recevoir(socket, trame);
        while (!socket.Entree.isEmpty() && socket.Connecte())
            Factice->Recevoir(socket, {});
    }
    ASSERT_EQ(Serveur.DecodagesEnCours(), 2u);
    // The first one's worker ends, and the loop's wake-up runs its sequel alone.
    ouvrir(QStringLiteral("TPremier"));
    for (int tour = 0; tour < 200 && executes.empty(); ++tour)
        TBoucleSockets::Instance().Traiter(50);
    ASSERT_TRUE(imbrique);
    ASSERT_EQ(executes.size(), 2u);
    EXPECT_EQ(executes[0].Nom, QStringLiteral("TSecond"));
    EXPECT_EQ(executes[0].Preparation, QStringLiteral("TSecond"));
    EXPECT_EQ(executes[1].Nom, QStringLiteral("TPremier"));
    EXPECT_EQ(executes[1].Preparation, QStringLiteral("TPremier"));
    Serveur.AttendreDecodages();
    EXPECT_EQ(TPreparationEssai::Vivantes.load(), 0);
    EXPECT_EQ(Serveur.NombreReponsesDifferees(), 0u);
    for (TSocketFactice* socket : sockets)
        socket->Fermer();
}

TEST_F(CommunicationTcpServeur, UnePetiteTrameQuiAnnonceDeGrandesDonneesEstDecompresseeHorsDeLaBoucle)
{
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    // A few KiB on the wire, up to a thousand times that once inflated: what the loop inflates
    // is bounded by the data the message announces, not by the frame's size.
    constexpr uint32_t seuil = TCommunicationTrames::SeuilDonneesHorsBoucle;
    const struct
    {
        uint32_t Donnees;
        bool HorsBoucle;
    } cas[] = {{seuil, false}, {seuil + 1, true}, {7 * 1024 * 1024, true}};
    int32_t ident = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Donnees);
        executes.clear();
        TSocketFactice& socket = Connecter();
        ++ident;
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-annonce"));
        const QByteArray octets = OrdreChiffre(ident, chiffre, QStringLiteral("TZeros"),
                                               QByteArray(qsizetype(c.Donnees - TailleEnteteEnvoiOrdreReseau), '\0'));
        ASSERT_LE(octets.size() - TailleEnteteTrame, qsizetype(TCommunicationTrames::SeuilDecodageHorsBoucle));
        Factice->Recevoir(socket, octets);
        EXPECT_EQ(Serveur.DecodagesEnCours(), c.HorsBoucle ? 1u : 0u);
        Serveur.AttendreDecodages();
        EXPECT_EQ(executes, std::vector<int32_t>{ident});
        VerifierRienNeReste({&socket});
    }

    // Frames under the threshold one by one, over it together in one read: the loop stops
    // inflating there, and the next one leaves it.
    executes.clear();
    TSocketFactice& socket = Connecter();
    ++ident;
    TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-annonce"));
    QByteArray octets;
    for (int trame = 0; trame < 4; ++trame) {
        const QByteArray chiffree =
            OrdreChiffre(ident, chiffre, QStringLiteral("TZeros"), QByteArray(seuil * 2 / 5, '\0'));
        octets += chiffree;
    }
    Factice->Recevoir(socket, octets);
    EXPECT_EQ(executes.size(), 2u);
    EXPECT_EQ(Serveur.DecodagesEnCours(), 1u);
    for (int tour = 0; tour < 4 && executes.size() < 4; ++tour)
        Serveur.AttendreDecodages();
    EXPECT_EQ(executes, std::vector<int32_t>(4, ident));
    VerifierRienNeReste({&socket});
}

TEST_F(CommunicationTcpServeur, UneGrandeTrameEnClairSurUneConnexionChiffreeNeRetientPasLaBoucle)
{
    std::vector<QString> executes;
    Serveur.SurTraitementOrdreReseauAutorise = [](int32_t, const QString&, int32_t, int32_t) { return true; };
    Serveur.ExecuterOrdreReseau = [&executes](TObject*, const sockaddr_in&, const TypeInfosEchange&,
                                              const TypeChaineCourte128& ANom, int32_t, int32_t,
                                              QByteArray&) { executes.push_back(ANom); };
    TSocketFactice& socket = Connecter();
    TypeFormatFluxDonnees chiffre = AuthentifierChiffre(1, QStringLiteral("cle-clair"));
    // Refused unread, whatever it holds: the ciphered connection takes it up to the order's cap
    // all the same, and its bytes would be copied out on the loop.
    const QByteArray clair = GrosseTrame(Pair, 1, 9 * 1024 * 1024);
    const QByteArray petite = OrdreChiffre(1, chiffre, QStringLiteral("TPetit"), QByteArray(10, 'p'));
    Factice->Recevoir(socket, clair + petite);
    while (!socket.Entree.isEmpty() && socket.Connecte())
        Factice->Recevoir(socket, {});
    EXPECT_EQ(Serveur.DecodagesEnCours(), 1u) << "the clear frame's bytes were read on the loop";
    EXPECT_TRUE(executes.empty()) << "the order behind it did not wait for it";

    Serveur.AttendreDecodages();
    EXPECT_EQ(executes, std::vector<QString>{QStringLiteral("TPetit")});
    EXPECT_EQ(Rapports, std::vector<QString>{TramesReseau_RS_TrameEnClairRefusee()});
    EXPECT_EQ(Serveur.DecodagesEnCours(), 0u);
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    EXPECT_TRUE(socket.Connecte());
}

TEST_F(CommunicationTcpServeur, LesTramesDecodeesHorsDeLaBoucleSontCompteesParCeQuEllesDecompressent)
{
    // Small on the wire, 16 MiB each once inflated: each decoded message waits for the loop
    // inflated, so what it unpacks to is charged against the frames' budget before it is
    // inflated, and the frames that find no room wait, whole, without a worker.
    Serveur.SetBudgetTramesPartielles(40 * 1024 * 1024);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    std::vector<TSocketFactice*> sockets;
    for (int32_t ident = 1; ident <= 4; ++ident) {
        TSocketFactice& socket = Connecter();
        sockets.push_back(&socket);
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-nombre"));
        const QByteArray octets =
            OrdreChiffre(ident, chiffre, QStringLiteral("TZeros"), QByteArray(16 * 1024 * 1024, '\0'));
        ASSERT_GT(octets.size(), qsizetype(TCommunicationTrames::SeuilDecodageHorsBoucle));
        ASSERT_LT(octets.size(), 64 * 1024);
        Factice->Recevoir(socket, octets);
    }
    for (int tour = 0; tour < 8 && executes.size() < 4; ++tour)
        Serveur.AttendreDecodages();
    std::sort(executes.begin(), executes.end());
    EXPECT_EQ(executes, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_GT(Serveur.OctetsEnDecodageMax(), 32u * 1024 * 1024) << "two fit at once";
    EXPECT_LE(Serveur.OctetsEnDecodageMax(), 40u * 1024 * 1024);
    EXPECT_EQ(Serveur.DecodagesEnCours(), 0u);
    EXPECT_EQ(Serveur.OctetsEnDecodage(), 0u);
    VerifierRienNeReste(sockets);
}

TEST_F(CommunicationTcpServeur, UnUtilisateurQuiEnvoieDeGrandesTramesSurDeuxConnexionsNeRetientPasLesAutres)
{
    // One user on two connections, each frame a few KiB on the wire and 64 MiB once inflated:
    // another user's frame, over the size that leaves the loop, is decoded beside them rather
    // than after one of them.
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    std::vector<TSocketFactice*> sockets;
    std::vector<QByteArray> trames;
    // Made first, so that they arrive together.
    for (int32_t ident = 1; ident <= 3; ++ident) {
        sockets.push_back(&Connecter());
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-partage"));
        Client(ident).Statut = TypeStatutConnection::AutoriseConsult;
        Client(ident).GenreUtilisateur = 1;
        Client(ident).IdentUtilisateur = ident == 3 ? 8 : 7;
        if (ident < 3) {
            trames.push_back(
                OrdreChiffre(ident, chiffre, QStringLiteral("TZeros"), QByteArray(64 * 1024 * 1024, '\0')));
        } else {
            QByteArray aleatoire(16 * 1024, '\0');
            QRandomGenerator{3}.fillRange(reinterpret_cast<quint32*>(aleatoire.data()), aleatoire.size() / 4);
            trames.push_back(OrdreChiffre(ident, chiffre, QStringLiteral("TPetit"), aleatoire));
        }
        ASSERT_GT(trames.back().size(), qsizetype(TCommunicationTrames::SeuilDecodageHorsBoucle));
    }
    for (size_t i = 0; i < sockets.size(); ++i)
        Factice->Recevoir(*sockets[i], trames[i]);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (executes.size() < 3 && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    ASSERT_EQ(executes.size(), 3u);
    EXPECT_EQ(executes[0], 3) << "the other user's frame waited for the first user's";
    VerifierRienNeReste(sockets);
}

namespace {

// What a piece of work off the loop waits on until the test lets it go.
struct TPorte
{
    std::mutex Verrou;
    std::condition_variable Ouverte;
    bool Ouverture = false;
    void Attendre()
    {
        std::unique_lock<std::mutex> verrouille(Verrou);
        Ouverte.wait(verrouille, [&] { return Ouverture; });
    }
    void Ouvrir()
    {
        {
            const std::lock_guard<std::mutex> verrouille(Verrou);
            Ouverture = true;
        }
        Ouverte.notify_all();
    }
};

} // namespace

namespace {

// A preparation whose release (a large call's values freed) lasts until the test lets it go.
struct TPreparationLongueALiberer final : TPreparationOrdre
{
    TPorte* Porte;
    explicit TPreparationLongueALiberer(TPorte& APorte) : Porte(&APorte) {}
    ~TPreparationLongueALiberer() override { Porte->Attendre(); }
};

} // namespace

TEST_F(CommunicationTcpServeur, CeQuUnUtilisateurLaisseALibererResteDansSaPartDesTravailleurs)
{
    // One user's large call has been handled and what it left is freed off the loop (a long
    // release), while the same user's next large call, on its other connection, holds a worker
    // too: another user's frame over the size that leaves the loop is decoded meanwhile, not
    // once one of them ends. The release is its user's work: in the common part, it took the
    // worker the user's share leaves to the others.
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    TPorte porte;
    std::atomic<bool> ouverte{false};
    const auto ouvrirEnSortant = qScopeGuard([&] {
        if (!ouverte.exchange(true))
            porte.Ouvrir();
        Serveur.AttendreDecodages();
    });
    Serveur.PreparationOrdre = [&](const TypeChaineCourte128& ANom,
                                   const QByteArray&) -> std::shared_ptr<TPreparationOrdre> {
        if (QString(ANom) == QStringLiteral("TRetenu"))
            porte.Attendre();
        return std::make_shared<TPreparationLongueALiberer>(porte);
    };
    std::vector<TSocketFactice*> sockets;
    std::vector<TypeFormatFluxDonnees> chiffres;
    for (int32_t ident = 1; ident <= 3; ++ident) {
        sockets.push_back(&Connecter());
        chiffres.push_back(AuthentifierChiffre(ident, QStringLiteral("cle-liberation")));
        Client(ident).Statut = TypeStatutConnection::AutoriseConsult;
        Client(ident).GenreUtilisateur = 1;
        Client(ident).IdentUtilisateur = ident == 3 ? 8 : 7;
    }
    const QByteArray grand(int(TCommunicationTrames::SeuilDonneesHorsBoucle) + 1, '\0');
    const auto tourner = [&](int32_t AIdent) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::find(executes.begin(), executes.end(), AIdent) == executes.end() &&
               std::chrono::steady_clock::now() < limite)
            TBoucleSockets::Instance().Traiter(5);
        return std::find(executes.begin(), executes.end(), AIdent) != executes.end();
    };
    // Handled: its values' release now holds a worker.
    Factice->Recevoir(*sockets[0], OrdreChiffre(1, chiffres[0], QStringLiteral("TLibere"), grand));
    ASSERT_TRUE(tourner(1));
    Factice->Recevoir(*sockets[1], OrdreChiffre(2, chiffres[1], QStringLiteral("TRetenu"), grand));
    QByteArray aleatoire(16 * 1024, '\0');
    QRandomGenerator{5}.fillRange(reinterpret_cast<quint32*>(aleatoire.data()), aleatoire.size() / 4);
    const QByteArray petite = OrdreChiffre(3, chiffres[2], QStringLiteral("TPetit"), aleatoire);
    ASSERT_GT(petite.size(), qsizetype(TCommunicationTrames::SeuilDecodageHorsBoucle));
    Factice->Recevoir(*sockets[2], petite);
    EXPECT_TRUE(tourner(3)) << "the other user's frame waited for the first user's release";
    ouverte = true;
    porte.Ouvrir();
    EXPECT_TRUE(tourner(2));
    Serveur.AttendreDecodages();
    EXPECT_EQ(executes, (std::vector<int32_t>{1, 3, 2}));
    VerifierRienNeReste(sockets);
}

TEST_F(CommunicationTcpServeur, UnTravailQuiTientDesOctetsDuPairCompteCommeUneTrameEnDecodage)
{
    // Two pieces of work that each hold a large call's bytes until their sequel has run (the
    // values of two calls being read): a third connection's large frame waits for room rather
    // than adding its own, as it would behind two frames being decoded.
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    TPorte porte;
    int suites = 0;
    const auto attendre = [&] { porte.Attendre(); };
    // Room for the two and less than the frame.
    Serveur.SetBudgetTramesPartielles(32 * 1024 * 1024 + 32 * 1024);
    for (int i = 0; i < 2; ++i)
        Serveur.TravaillerHorsBoucle(16 * 1024 * 1024, attendre, [&](std::exception_ptr) { ++suites; });
    EXPECT_EQ(Serveur.DecodagesEnCours(), 2u);
    const std::vector<TSocketFactice*> sockets = ConnecterAvecGrandesTrames(1, 64 * 1024);
    EXPECT_EQ(Serveur.DecodagesEnCours(), 2u) << "the frame was decoded beside the work that holds its room";
    porte.Ouvrir();
    for (int tour = 0; tour < 4 && executes.empty(); ++tour)
        Serveur.AttendreDecodages();
    EXPECT_EQ(suites, 2);
    EXPECT_EQ(executes, std::vector<int32_t>{1});
    EXPECT_EQ(Serveur.DecodagesEnCours(), 0u);
    // Work that holds nothing of the peer's (a release) counts for nothing.
    Serveur.TravaillerHorsBoucle(0, [] {}, nullptr);
    EXPECT_EQ(Serveur.DecodagesEnCours(), 0u);
    Serveur.AttendreDecodages();
    VerifierRienNeReste(sockets);
}

TEST_F(CommunicationTcpServeur, UnePetiteTrameNAttendNiLaPlaceNiLeTourQueLesGrandesOntPris)
{
    // One user's held call fills the frames' budget (its work waits for a gate) and its large
    // frame waits for room: another user's small call is decoded and run meanwhile, rather than
    // after all of the first user's work.
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    TPorte porte;
    int suites = 0;
    Serveur.SetBudgetTramesPartielles(32 * 1024 * 1024);
    Serveur.TravaillerHorsBoucle(32 * 1024 * 1024, [&] { porte.Attendre(); }, [&](std::exception_ptr) { ++suites; });
    const auto ouvrirEnSortant = qScopeGuard([&] { porte.Ouvrir(); });
    std::vector<TSocketFactice*> sockets;
    for (int32_t ident = 1; ident <= 2; ++ident) {
        sockets.push_back(&Connecter());
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-petite"));
        Client(ident).Statut = TypeStatutConnection::AutoriseConsult;
        Client(ident).GenreUtilisateur = 1;
        Client(ident).IdentUtilisateur = 6 + uint32_t(ident);
        QByteArray aleatoire(ident == 1 ? 64 * 1024 : 16 * 1024, '\0');
        QRandomGenerator{uint32_t(ident)}.fillRange(reinterpret_cast<quint32*>(aleatoire.data()),
                                                    aleatoire.size() / 4);
        const QByteArray trame = OrdreChiffre(ident, chiffre, QStringLiteral("TAppel"), aleatoire);
        ASSERT_GT(trame.size(), qsizetype(TCommunicationTrames::SeuilDecodageHorsBoucle));
        Factice->Recevoir(*sockets.back(), trame);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (executes.empty() && std::chrono::steady_clock::now() < limite)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_EQ(executes, std::vector<int32_t>{2}) << "the small call waited for the held call's work";
    EXPECT_EQ(suites, 0);
    EXPECT_LE(Serveur.OctetsEnDecodageMax(), 32u * 1024 * 1024 + 8 * 1024 * 1024) << "the small ones' room";
    porte.Ouvrir();
    const auto limiteFin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (executes.size() < 2 && std::chrono::steady_clock::now() < limiteFin)
        TBoucleSockets::Instance().Traiter(5);
    EXPECT_EQ(suites, 1);
    EXPECT_EQ(executes, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(Serveur.DecodagesEnCours(), 0u);
    EXPECT_EQ(Serveur.OctetsEnDecodage(), 0u);
    VerifierRienNeReste(sockets);
}

TEST_F(CommunicationTcpServeur, LesTramesRecuesAvantQueLePairNeFermeSontTraiteesMemeDerriereUneGrandeTrame)
{
    std::vector<QString> executes;
    std::vector<size_t> deconnexions;
    Serveur.SurTraitementOrdreReseauAutorise = [](int32_t, const QString&, int32_t, int32_t) { return true; };
    Serveur.ExecuterOrdreReseau = [&executes](TObject*, const sockaddr_in&, const TypeInfosEchange&,
                                              const TypeChaineCourte128& ANom, int32_t, int32_t,
                                              QByteArray&) { executes.push_back(ANom); };
    // What had been handled when the connection was told gone.
    Serveur.SurDeconnexion = [&](TObject*, int32_t, int32_t) { deconnexions.push_back(executes.size()); };
    const std::vector<QString> tous{QStringLiteral("TGrand"), QStringLiteral("TDernier")};
    const struct
    {
        const char* Nom;
        bool Renvoye;
        std::vector<QString> Executes;
    } cas[] = {
        // A client that sends its last orders and goes: handled, as when they were in their read.
        {"the peer goes", false, tous},
        // The server sends it away meanwhile (an administrator, the black list): nothing more runs.
        {"the peer goes, then the server ends the connection", true, {}},
    };
    int32_t ident = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        executes.clear();
        deconnexions.clear();
        TSocketFactice& socket = Connecter();
        ++ident;
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-depart"));
        QByteArray octets;
        for (const auto& [nom, ordre] :
             {std::pair{tous[0], QByteArray(16 * 1024 * 1024, '\0')}, std::pair{tous[1], QByteArray(10, 'd')}}) {
            const QByteArray trame = OrdreChiffre(ident, chiffre, nom, ordre);
            octets += trame;
        }
        Factice->Recevoir(socket, octets);
        socket.Fermer();
        if (c.Renvoye) {
            Serveur.DeconnecterClient(ident, TypeModeDeconnexionApplicatif::MDA_Aucun, TDateTime());
            EXPECT_EQ(deconnexions, std::vector<size_t>{0});
        }
        Serveur.AttendreDecodages();
        EXPECT_EQ(executes, c.Executes);
        EXPECT_EQ(deconnexions, std::vector<size_t>{c.Executes.size()});
        EXPECT_EQ(Serveur.TableClientConnecte()->Connexion(ident), nullptr);
        EXPECT_EQ(Serveur.NombreReponsesDifferees(), 0u);
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    }
}

// The once-a-second check ends a connection as the server's own decision, as an administrator's
// disconnection does: its frames still under way off the loop, or behind one, never run after it.
TEST_F(CommunicationTcpServeur, UneConnexionQueLaVerificationFermeNeTraitePlusSesTramesEnCours)
{
    std::vector<QString> executes;
    std::vector<size_t> deconnexions;
    Serveur.SurTraitementOrdreReseauAutorise = [](int32_t, const QString&, int32_t, int32_t) { return true; };
    Serveur.ExecuterOrdreReseau = [&executes](TObject*, const sockaddr_in&, const TypeInfosEchange&,
                                              const TypeChaineCourte128& ANom, int32_t, int32_t,
                                              QByteArray&) { executes.push_back(ANom); };
    Serveur.SurDeconnexion = [&](TObject*, int32_t, int32_t) { deconnexions.push_back(executes.size()); };
    Serveur.SetDeconnecterClientsMorts(true);
    const struct
    {
        const char* Nom;
        int Silence;
        // A frame begun behind the others, that never ends.
        bool TrameEntamee;
    } cas[] = {
        {"silent too long", TCommunicationTcpServeur::DelaiInactiviteMs, false},
        {"a frame that no longer moves", DelaiProgressionTrameDefautMs, true},
    };
    int32_t ident = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        executes.clear();
        deconnexions.clear();
        TSocketFactice& socket = Connecter();
        ++ident;
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-verification"));
        QByteArray octets = OrdreChiffre(ident, chiffre, QStringLiteral("TGrand"), QByteArray(16 * 1024 * 1024, '\0'));
        octets += OrdreChiffre(ident, chiffre, QStringLiteral("TDernier"), QByteArray(10, 'd'));
        if (c.TrameEntamee)
            octets += OrdreChiffre(ident, chiffre, QStringLiteral("TEntame"), QByteArray(10, 'e')).left(10);
        Factice->Recevoir(socket, octets);
        Horloge.Avancer(c.Silence);
        Serveur.VerifierConnexions();
        EXPECT_FALSE(socket.Connecte());
        Serveur.AttendreDecodages();
        EXPECT_EQ(executes, std::vector<QString>{});
        EXPECT_EQ(deconnexions, std::vector<size_t>{0});
        EXPECT_EQ(Serveur.TableClientConnecte()->Connexion(ident), nullptr);
        EXPECT_EQ(Serveur.NombreReponsesDifferees(), 0u);
        EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
    }
}

TEST_F(CommunicationTcpServeur, LesGrandesTramesHorsDeLaBoucleTiennentEnsembleDansLeBudgetDesTrames)
{
    // Room for one 9 MiB frame at a time: the second waits in its buffer, where the budget
    // counts it, until the first is decoded.
    Serveur.SetBudgetTramesPartielles(12 * 1024 * 1024);
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    const std::vector<TSocketFactice*> sockets = ConnecterAvecGrandesTrames(2, 9 * 1024 * 1024);
    for (TSocketFactice* socket : sockets) {
        EXPECT_TRUE(socket->Connecte());
    }
    EXPECT_EQ(Serveur.DecodagesEnCours(), 1u);
    EXPECT_GT(Serveur.TotalTramesPartielles(), 9u * 1024 * 1024) << "the waiting frame is still counted";
    Serveur.AttendreDecodages();
    EXPECT_EQ(executes, std::vector<int32_t>{1});
    EXPECT_EQ(Serveur.DecodagesEnCours(), 1u);
    Serveur.AttendreDecodages();
    EXPECT_EQ(executes, (std::vector<int32_t>{1, 2}));
    VerifierRienNeReste(sockets);
}

TEST_F(CommunicationTcpServeur, UneConnexionQuiEnchaineLesGrandesTramesNePasseQuAsonTourDevantCellesQuiAttendent)
{
    std::vector<int32_t> executes;
    NoterExecutions(executes);
    // Two connections that each hold three large frames back to back take the workers first;
    // a third one's frame comes after them.
    for (int32_t ident = 1; ident <= 3; ++ident) {
        TSocketFactice& socket = Connecter();
        TypeFormatFluxDonnees chiffre = AuthentifierChiffre(ident, QStringLiteral("cle-tour"));
        QByteArray octets;
        for (int trame = 0; trame < (ident == 3 ? 1 : 3); ++trame) {
            QByteArray chiffree;
            ASSERT_TRUE(TCommunicationTrames::PreparerTrameDestinataire(GrosseTrame(Pair, ident, 64 * 1024), chiffre,
                                                                        chiffree));
            octets += chiffree;
        }
        Factice->Recevoir(socket, octets);
    }
    for (int tour = 0; tour < 10 && executes.size() < 7; ++tour)
        Serveur.AttendreDecodages();
    ASSERT_EQ(executes.size(), 7u);
    const auto troisieme = std::find(executes.begin(), executes.end(), 3) - executes.begin();
    // Decoded in the first worker freed, beside one of the others' second frames.
    EXPECT_LE(troisieme, 3) << "the third connection waited for the others' frames to run out";
}

TEST_F(CommunicationTcpServeur, UneGrandeTrameQuiAttendSaPlaceEstTraiteeMemeSiLePairFermeEntreTemps)
{
    Serveur.SetBudgetTramesPartielles(12 * 1024 * 1024);
    std::vector<int32_t> executes;
    std::vector<int32_t> deconnectes;
    NoterExecutions(executes);
    Serveur.SurDeconnexion = [&](TObject*, int32_t AIdent, int32_t) { deconnectes.push_back(AIdent); };
    const std::vector<TSocketFactice*> sockets = ConnecterAvecGrandesTrames(2, 9 * 1024 * 1024);
    ASSERT_EQ(Serveur.DecodagesEnCours(), 1u);
    // The second one's frame waits for room, whole in its buffer; then its peer goes.
    sockets[1]->Fermer();
    EXPECT_TRUE(deconnectes.empty());
    for (int tour = 0; tour < 3 && executes.size() < 2; ++tour)
        Serveur.AttendreDecodages();
    EXPECT_EQ(executes, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(deconnectes, std::vector<int32_t>{2});
    EXPECT_EQ(Serveur.TableClientConnecte()->Connexion(2), nullptr);
    EXPECT_EQ(Serveur.TotalTramesPartielles(), 0u);
}

TEST_F(CommunicationTcpServeur, LesBlocsDUnGrandAppelFiniSontRendusAuSystemeParTranches)
{
    // A finished large call's blocks (parameters, annex data, result), and a large order's
    // preparation left untaken with its order, give their pages back a slice at a time before they
    // are freed off the loop: freed at once, 190 MiB held a worker 14-46 ms and the other users'
    // frames waited that long. With a bound already past at every look, a slice per 256 KiB.
    constexpr int32_t Mio = 1024 * 1024;
    Serveur.DureeTranchesLiberation = std::chrono::nanoseconds(0);
    // The workers, made by the first work handed over.
    Serveur.TravaillerHorsBoucle(0, [] {}, nullptr);
    Serveur.AttendreDecodages();
    std::atomic<int> tranches{0};
    Serveur.ObserverDecodages([&](const TPartTravaux&, const TTravauxHorsBoucle::TMesure&) { ++tranches; });
    const auto appel = [] {
        return TObjetPossede<TOrdreReseau>(Creer<TOrdreInvocationService>(nullptr, TGUID(), TGUID(), 0,
                                                                          TByteDynArray(4 * Mio), TByteDynArray(Mio)));
    };
    {
        TObjetPossede<TOrdreReseau> ordre = appel();
        auto blocs =
            std::make_shared<std::vector<TByteDynArray>>(static_cast<TOrdreInvocationService&>(*ordre).CederBlocs());
        std::vector<TPagesARendre> pages = PagesARendre(*blocs);
        Serveur.RendreHorsBoucle(std::move(blocs), std::move(pages), nullptr);
    }
    Serveur.AttendreDecodages();
    EXPECT_GE(tranches.exchange(0), 5 * 4 - 2) << "a call's blocks freed in pieces of more than 256 KiB";
    auto preparation = std::make_shared<TPreparationOrdreInvocation>();
    preparation->Ordre = appel();
    Serveur.RendreHorsBoucle(std::shared_ptr<TPreparationOrdre>(std::move(preparation)));
    Serveur.AttendreDecodages();
    EXPECT_GE(tranches.load(), 5 * 4 - 2) << "a preparation's blocks freed in pieces of more than 256 KiB";
    Serveur.ObserverDecodages(nullptr);
}

} // namespace orv
