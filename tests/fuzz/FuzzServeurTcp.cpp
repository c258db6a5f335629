// Runs what a peer sends at the TCP server's connected-client and handshake code: host records,
// children asked through an intermediary, identification, authentication and login requests
// (answered as the owner answers them), long processing, all through the read loop and the
// per-step admission of orders.
//
// Input: one mode byte, then the bytes the peer sends on connection 1.
//   bit 0: the connection has authenticated;
//   bit 1: it is logged in;
//   bit 2: it declared itself a relay;
//   bit 3: a black list watches the server;
//   bits 4-7: the bytes arrive in pieces of (value + 1) bytes, 0 meaning all at once.
// Every failure must be reported or dropped; a crash, a leak or a sanitizer report is a
// finding.

#include "network/BlackListageClientServeur.h"
#include "network/VclCommTcp.h"
#include "network/tests/SocketsFactices.h"
#include "platform/Unites.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

namespace {

TypeLoginChiffre LoginFuzz()
{
    TypeLoginChiffre login;
    login.SetEnClair(QStringLiteral("fuzz"));
    return login;
}

void DefinirProprietaire(TCommunicationTcpServeur& AServeur)
{
    AServeur.DefinirOrdreReseau(
        CM_DEMANDER_IDENTIFICATION, QStringLiteral("CM_DEMANDER_IDENTIFICATION"), 1, 501,
        [&AServeur](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void*, uint32_t) {
            AServeur.RepondreIdentification(AInfos.IdentConnexion, 0, 1, 0, TypeResultatReponseLogin::LoginOk, false,
                                            LoginFuzz(), TypeMotDePasseChiffre(), TypeLoginChiffre(),
                                            TypeMotDePasseChiffre());
            return true;
        });
    AServeur.DefinirOrdreReseau(
        CM_DEMANDER_AUTHENTIFICATION, QStringLiteral("CM_DEMANDER_AUTHENTIFICATION"), 0, 800,
        [&AServeur](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void* ADonnees,
                    uint32_t ATaille) {
            TypeReponseChallenge reponse{};
            TypeChaineCourte60 cle;
            const auto verification =
                AServeur.VerifierAuthentification(AInfos.IdentConnexion, ADonnees, ATaille, reponse);
            if (verification != TypeVerificationAuthentification::VA_Ignoree)
                AServeur.RepondreAuthentification(AInfos.IdentConnexion,
                                                  verification == TypeVerificationAuthentification::VA_Succes
                                                      ? TypeResultatReponseLogin::LoginOk
                                                      : TypeResultatReponseLogin::MotDePasseIncorrect,
                                                  reponse, cle, AInfos.IdentConnexion % 2 == 0);
            return true;
        });
    AServeur.DefinirOrdreReseau(
        CM_DEMANDER_LOGIN, QStringLiteral("CM_DEMANDER_LOGIN"), 8, 8,
        [&AServeur](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void* ADonnees, uint32_t) {
            uint32_t numero = 0;
            TypeClientIP client;
            if (!AServeur.TrouverClientConnecteDIdent(AInfos.IdentConnexion, numero, client))
                return true;
            client.Statut = TypeStatutConnection(static_cast<const uint8_t*>(ADonnees)[4] % 10);
            AServeur.ModifierClientConnecteAvecNotifications(numero, client, true);
            AServeur.RepondreLogin(AInfos.IdentConnexion, {client.Statut, TypeResultatReponseLogin::LoginOk});
            return true;
        });
}

} // namespace

static int InitialiserFuzzServeurTcp()
{
    return 0;
}

static int EssayerFuzzServeurTcp(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const uint8_t mode = AData[0];
    const QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    TClassBlackListageClientServeur liste;
    TypeStockSocketsFactices stock;
    TServeurSocketFactice* factice = nullptr;
    {
        TCommunicationTcpServeur serveur((mode & 8) != 0 ? &liste : nullptr);
        serveur.FabriqueSocket = [&] {
            auto f = std::make_unique<TServeurSocketFactice>(stock);
            factice = f.get();
            return f;
        };
        serveur.SetPortLocal(QStringLiteral("49300"));
        DefinirProprietaire(serveur);
        if (!serveur.Activer(true))
            return 0;
        TSocketFactice& socket = factice->Connecter();
        if (TypeClientIP* client = serveur.TableClientConnecte()->ParIdent(1)) {
            if (mode & 1)
                client->EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
            if (mode & 2)
                client->Statut = TypeStatutConnection::AutoriseModif;
            if (mode & 4) {
                client->GenreClient = TypeGenreProcess::GP_Relais;
                serveur.TableClientConnecte()->Connexion(1)->Authentification().EnregistrerHost();
            }
        }
        const qsizetype morceau = (mode >> 4) == 0 ? octets.size() : qsizetype(mode >> 4) + 1;
        for (qsizetype position = 0; position < octets.size() && socket.Connecte(); position += morceau)
            factice->Recevoir(socket, octets.mid(position, morceau));
    }
    return 0;
}

ORV_CIBLE_FUZZ(serveur_tcp, InitialiserFuzzServeurTcp, EssayerFuzzServeurTcp)
