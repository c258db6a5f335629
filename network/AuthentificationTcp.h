#pragma once
// The server's half of the handshake on one connection: identification (a challenge ciphered
// with the user's four-text key), authentication (the challenge answered, the session key
// handed over) and the login answer; the layouts of the answers and the challenge helpers.
//
// Each connection owns one TAuthentificationConnexion, which alone moves it from one step to
// the next: what the owner writes back into a connection's record never moves it.

#include "foundation/MotDePasseChiffre.h"
#include "network/Autorisation.h"
#include "network/ChiffrementClientServeur.h"
#include "network/OrdresReseau.h"
#include "network/Type_ClientIP.h"
#include "network/Type_ResultatReponseLogin.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace orv {

class TCommunicationTrames;

// Fills the 32 bytes with random values, then writes ASource[i] at AMasque[i] AND 31 (a later
// byte overwrites an earlier one where two positions meet).
void DisperserChallenge(const TypeChallenge& ASource, const TypeMasqueCryptage& AMasque, TypeReponseChallenge& ABloc);
// True when ABloc[AMasque[i] AND 31] = AChallenge[i] for every i.
bool VerifierChallenge(const TypeChallenge& AChallenge, const TypeMasqueCryptage& AMasque,
                       const TypeReponseChallenge& ABloc);
// Sends CM_DEMANDER_LOGIN to that connection: AValeur (i32), AStatut, 3 zero bytes. A server
// uses it to pass a login on when it relays a client to another server.
void EnvoyerDemandeLogin(TCommunicationTrames& ACommunication, int32_t AValeur, int32_t AIdentConnexion,
                         uint8_t AStatut);
// A session key: 60 characters drawn one by one, uniformly, from the system's generator.
QString TirerCleSession();
// The same alphabet and size for the clear field of an authentication's answer that carries no
// key: drawn from the reserve of bytes that travel in clear.
QString TirerLeurreCleSession();

// The login answer, 2 bytes.
struct TypeReponseLogin
{
    static constexpr int Taille = 2;

    TypeStatutConnection Statut = TypeStatutConnection::NonAutorise;
    TypeResultatReponseLogin Resultat = TypeResultatReponseLogin::LoginOk;
};

// The identification answer: a 30-byte head and the challenge as a 72-byte ciphered block.
struct TypeParametresReponseIdentification
{
    static constexpr int TailleEntete = 30;
    static constexpr int TailleChallengeCrypte = 72;
    static constexpr int Taille = TailleEntete + TailleChallengeCrypte;

    uint8_t GenreUtilisateur = 0;
    uint32_t IdUtilisateur = 0;
    uint32_t IdEtendu = 0;
    uint32_t ModeComparaisonLogin = 0;
    uint32_t ModeComparaisonMotDePasse = 0;
    uint32_t ModeComparaisonLoginEtendu = 0;
    uint32_t ModeComparaisonMotDePasseEtendu = 0;
    TypeResultatReponseLogin Resultat = TypeResultatReponseLogin::LoginOk;
    QByteArray ChallengeCrypte;

    QByteArray Ecrire() const;
};

// The authentication answer: the peer's proof, a decoy or the clear key, and the session key
// as a ciphered block.
struct TypeParametresReponseAuthentification
{
    static constexpr int TailleChaineCourte60 = 2 + 2 * TypeChaineCourte60::Capacite;
    static constexpr int PositionCleEnClair = 44;
    static constexpr int PositionTailleCryptee = 168;
    static constexpr int PositionCleCryptee = 172;
    static constexpr int TailleCleCryptee = 168;
    static constexpr int Taille = PositionCleCryptee + TailleCleCryptee + 2;

    TypeResultatReponseLogin Resultat = TypeResultatReponseLogin::LoginOk;
    uint8_t GenreUtilisateur = 0;
    uint32_t IdentUtilisateur = 0;
    uint32_t IdentEtendu = 0;
    TypeReponseChallenge ReponseChallenge{};
    TypeChaineCourte60 CleSessionEnClair;
    QByteArray CleSessionCryptee;

    QByteArray Ecrire() const;
};

void EcrireChaineCourte60(const TypeChaineCourte60& AChaine, uint8_t* AOctets);

// How the server took an authentication block.
enum class TypeVerificationAuthentification : uint8_t {
    // Not a block of 48 clear bytes: no answer.
    VA_Ignoree,
    VA_Echec,
    VA_Succes,
    // A well-formed block with no challenge waiting for it (no identification before it, or the
    // challenge already answered): refused, but no guess at a password either.
    VA_HorsSequence,
};

// The handshake of one connection, as the server keeps it beside the connection's record: the
// step itself is in the record (TypeClientIP::EtapeAuthentification) for the owner to read, and
// only these operations change it.
class TAuthentificationConnexion
{
public:
    TAuthentificationConnexion() = default;
    TAuthentificationConnexion(const TAuthentificationConnexion&) = delete;
    TAuthentificationConnexion& operator=(const TAuthentificationConnexion&) = delete;

    // A new identification, whatever its result: the former identity's challenge, proof and
    // status go. A LoginOk identification keeps the login data, ciphers the new challenge for
    // them and leaves it waiting for one answer; anything else starts from EA_Connecte.
    // Answers the ciphered challenge (72 bytes).
    QByteArray Identifier(TypeClientIP& AClient, TypeResultatReponseLogin AResultat, const TypeLoginChiffre& ALogin,
                          const TypeMotDePasseChiffre& AMotDePasse, const TypeLoginChiffre& ALoginEtendu,
                          const TypeMotDePasseChiffre& AMotDePasseEtendu);
    // Checks the 48 clear bytes of an authentication block against the waiting challenge,
    // which it takes whatever the outcome; on success AReponse is the peer's own challenge
    // dispersed with the connection's mask. A failure counts against the connection.
    TypeVerificationAuthentification Verifier(TypeClientIP& AClient, const void* ABloc, uint32_t ATaille,
                                              TypeReponseChallenge& AReponse);
    // Whether the last check succeeded; taken by the authentication answer that asks.
    bool PrendreReussite();
    // The session key ciphered with the identity's key (168 bytes).
    QByteArray ChiffrerCleSession(const TypeClientIP& AClient, const uint8_t* ACle, int ATaille);
    // Both directions ciphered with the session key from now on.
    static void Authentifier(TypeClientIP& AClient, const TypeChaineCourte60& ACleSession);
    // The owner wrote the record back: the step and the challenge it had stay, flows set back
    // in clear end the authentication (a cancelled login), and a logged-in status stands only
    // on an authenticated connection.
    void Reprendre(TypeClientIP& AClient, TypeEtapeAuthentification AEtape, const TypeChallenge& AChallenge);

    bool IdentificationDemandee() const { return FIdentificationDemandee; }
    // The host record's kind, product and version are taken once, before identification.
    bool HostEnregistre() const { return FHostEnregistre; }
    void EnregistrerHost() { FHostEnregistre = true; }

private:
    // The four-text cipher of the identity being proved, made again when the owner changed
    // the login data it was made of.
    TChiffreurClientServeur& Chiffreur(const TypeClientIP& AClient);

    std::shared_ptr<TChiffreurClientServeur> FChiffreur;
    std::array<QByteArray, 4> FValeursChiffreur;
    bool FChallengeEnAttente = false;
    bool FChallengeReussi = false;
    bool FIdentificationDemandee = false;
    bool FHostEnregistre = false;
};

} // namespace orv
