/*
 * Test fixture that runs a TCP server entirely in memory and exchanges real frame bytes with it. A
 * request is composed by the peer object, appended to a fake socket's input and announced to the
 * server by a read event; the server's replies pile up in that socket's output until the test has
 * the peer parse them. Setup plugs in the socket factory and the recording callbacks before it
 * activates the server, so connections can be made only after that.
 */
#pragma once
// A TCP server over the in-memory sockets, with a peer that writes the frames a program would
// send and reads what the server sent, ciphered or not.

#include "network/BufferDynamique.h"
#include "network/ConstantesProtocole.h"
#include "network/VclCommTcp.h"
#include "network/tests/HorlogeReseauFactice.h"
#include "network/tests/SocketsFactices.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {

class TPairTcpEssai : public TCommunicationIp
{
public:
    TPairTcpEssai() : TCommunicationIp(nullptr)
    {
        // Set directly, with no socket opened: this peer only composes and parses bytes.
        FProtocole = TypeDefinitionProtocole::TCP;
        FActif = true;
        const auto rien = [](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) {
            return true;
        };
        // Each code gets a handler that accepts everything, named by its hexadecimal digits:
        // 0x7FFF0 is registered as "7fff0".
        for (uint32_t code : {CM_REPONDRE_IDENTIFICATION, CM_REPONDRE_AUTHENTIFICATION, CM_REPONDRE_LOGIN,
                              CM_DEMANDER_LOGIN, CM_ENVOYER_IDENT_CONNEXION, CM_SIGNALER_RECONNEXION,
                              CM_SIGNALER_TRAITEMENT_LONG, CM_REPONDRE_OrdreReseau, 0x7FFF0u})
            DefinirOrdreReseau(code, QString::number(code, 16), 0, PlafondTailleOrdre, rien);
    }

    // The frame as the peer sends it, in that format.
    QByteArray Trame(const TypeInfosEchange& AInfos, uint32_t ACode, const QByteArray& ADonnees,
                     TypeFormatFluxDonnees* AFormat = nullptr)
    {
        // Emptied first, so that a send producing no envelope returns nothing instead of the
        // previous frame.
        FEnveloppe.clear();
        EnvoyerOrdreRecord(AInfos, ACode, ADonnees.constData(), int(ADonnees.size()));
        if (AFormat == nullptr)
            return FEnveloppe;
        QByteArray trame;
        // A failed preparation marks the test failed but does not stop it; the caller still gets
        // whatever is in the array.
        EXPECT_TRUE(PreparerTrameDestinataire(FEnveloppe, *AFormat, trame));
        return trame;
    }

    std::vector<TypeMessageRecu> Lire(const QByteArray& AOctets, TypeFormatFluxDonnees* AFormat = nullptr)
    {
        std::vector<TypeMessageRecu> messages;
        // The buffer lasts for one call: an incomplete frame at the end of the bytes is not
        // carried over to the next call.
        const Ref<TBufferDynamique> buffer = NouveauBuffer();
        buffer->Put(AOctets.constData(), uint32_t(AOctets.size()));
        TypeFormatFluxDonnees clair;
        // A caller's format is used by reference, so the same object can follow a connection from
        // call to call; without one, a default format serves this call alone.
        TypeFormatFluxDonnees& format = AFormat != nullptr ? *AFormat : clair;
        TypeMessageRecu message;
        while (LireTrame(*buffer, sockaddr_in{}, format, QString(), message))
            messages.push_back(std::move(message));
        return messages;
    }

    // The last envelope this peer sent.
    const QByteArray& DerniereEnveloppe() const { return FEnveloppe; }

protected:
    QString GetPortServeur() const override { return FPortLocal; }
    // Keeps the envelope where a real connection would send it; this is how Trame gets its bytes
    // back.
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& AEnveloppe) override { FEnveloppe = AEnveloppe; }

private:
    QByteArray FEnveloppe;
};

class TServeurTcpEssai : public TCommunicationTcpServeur
{
public:
    using TCommunicationTcpServeur::TCommunicationTcpServeur;
};

class ServeurTcpEssai : public ::testing::Test
{
public:
    explicit ServeurTcpEssai(TClassBlackListageClientServeur* ABlackList = nullptr) : Serveur(ABlackList) {}

    void SetUp() override
    {
        Serveur.FabriqueSocket = [this] {
            auto factice = std::make_unique<TServeurSocketFactice>(Stock);
            // The server owns the fake; this plain pointer is the test's way to it and is valid
            // only while the server keeps it.
            Factice = factice.get();
            return factice;
        };
        Serveur.SetPortLocal(QStringLiteral("49300"));
        Serveur.SetNomApplication(QStringLiteral("OV"));
        Serveur.SurMauvaisFormatEchangeDonnees = [this](const sockaddr_in&, const QString&, const QString& ARaison) {
            Rapports.push_back(ARaison);
        };
        Serveur.SurChangementsClientsConnectes = [this](uint32_t, TypeGenreChangementClientsConnectes AChangement,
                                                        const TypeTableauInfosConnexions& AInfos) {
            Changements.emplace_back(AChangement, AInfos);
        };
        // A fatal failure here keeps the test body from running, so tests may use Factice without
        // checking it.
        ASSERT_TRUE(Serveur.Activer(true));
    }

    TSocketFactice& Connecter(uint32_t AAdresse = 0x0100007F) { return Factice->Connecter(AAdresse); }
    TypeClientIP* Client(int32_t AIdent) { return Serveur.TableClientConnecte()->ParIdent(AIdent); }
    void Envoyer(TSocketFactice& ASocket, int32_t AIdent, uint32_t ACode, const QByteArray& ADonnees,
                 TypeFormatFluxDonnees* AFormat = nullptr)
    {
        Factice->Recevoir(ASocket, Pair.Trame({AIdent, TypeGenreEchange::GE_Unique}, ACode, ADonnees, AFormat));
    }
    std::vector<TypeMessageRecu> Recus(TSocketFactice& ASocket, TypeFormatFluxDonnees* AFormat = nullptr)
    {
        const QByteArray octets = ASocket.Sortie;
        // Emptied so that the next call returns only newer frames; a socket with SortieNonPrise
        // set then also counts these bytes as taken.
        ASocket.Sortie.clear();
        return Pair.Lire(octets, AFormat);
    }
    // The host record a program of that kind sends.
    static QByteArray Host(TypeGenreProcess AGenre, const QString& AMachine = QStringLiteral("poste"))
    {
        TypeEnvoiHostClient host;
        host.GenreProcess = AGenre;
        host.Host = AMachine;
        host.AdressesIpLocales[0] = 0x0A00000A;
        host.Version.NomApplication = QStringLiteral("OV");
        QByteArray octets(TypeEnvoiHostClient::Taille, '\0');
        host.Ecrire(reinterpret_cast<uint8_t*>(octets.data()));
        return octets;
    }

    THorlogeReseauFactice Horloge;
    // Declared before the server, hence destroyed after it: the fake server socket holds a
    // reference to this list.
    TypeStockSocketsFactices Stock;
    TServeurTcpEssai Serveur;
    TServeurSocketFactice* Factice = nullptr;
    TPairTcpEssai Pair;
    std::vector<QString> Rapports;
    std::vector<std::pair<TypeGenreChangementClientsConnectes, TypeTableauInfosConnexions>> Changements;
};

} // namespace orv
