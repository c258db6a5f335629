// The TCP server's half of the handshake: the orders each step admits, and the
// identification, authentication and login answers, each made by the connection's own
// TAuthentificationConnexion.

#include "network/AuthentificationTcp.h"
#include "network/ConstantesProtocole.h"
#include "network/Tables_CommIP.h"
#include "network/VclCommTcp.h"
#include "platform/text/Format.h"

namespace orv {

bool TCommunicationTcpServeur::OrdreAdmis(const TypeClientIP& AClient, uint32_t AOrdreID) const
{
    const TypeEtapeAuthentification etape = AClient.EtapeAuthentification;
    switch (AOrdreID) {
    case CM_ORDRE_NUL:
    case CM_DEMANDER_HOST:
    case CM_ENVOYER_HOST:
    case CM_DECONNEXION: return true;
    // Each of these is answered at any step, by a refusal where the step does not allow it,
    // and never granted out of turn: an identification starts the connection over, an
    // authentication without its challenge and a login without an authentication are refused,
    // an order of a connection that has not authenticated gets the forced answer, a long
    // processing asked out of a login is told no.
    case CM_DEMANDER_IDENTIFICATION:
    case CM_DEMANDER_AUTHENTIFICATION:
    case CM_DEMANDER_LOGIN:
    case CM_ENVOYER_OrdreReseau:
    case CM_ENVOYER_TRAITEMENT_LONG:
    case CM_DEMANDER_IDENT_CONNEXION: return true;
    // What only a server sends, or a datagram carries.
    case CM_DEMANDER_PRESENCE:
    case CM_SIGNALER_PRESENCE:
    case CM_REPONDRE_LOGIN:
    case CM_REPONDRE_IDENTIFICATION:
    case CM_REPONDRE_AUTHENTIFICATION:
    case CM_SIGNALER_DEBUT_REQUETE:
    case CM_SIGNALER_FIN_REQUETE:
    case CM_SIGNALER_RECONNEXION:
    case CM_REPONDRE_TRAITEMENT_LONG:
    case CM_SIGNALER_TRAITEMENT_LONG:
    case CM_ENVOYER_IDENT_CONNEXION: return false;
    default:
        // Logins, orders, answers, children and whatever the owner adds: an authenticated
        // connection only.
        return etape == TypeEtapeAuthentification::EA_Authentifie;
    }
}

// --- handshake answers ---

void TCommunicationTcpServeur::RepondreIdentification(int32_t AIdentConnexion, uint8_t AGenreUtilisateur,
                                                      uint32_t AIdUtilisateur, uint32_t AIdEtendu,
                                                      TypeResultatReponseLogin AResultat, bool /*AEnvoyerLogin*/,
                                                      const TypeLoginChiffre& ALogin,
                                                      const TypeMotDePasseChiffre& AMotDePasse,
                                                      const TypeLoginChiffre& ALoginEtendu,
                                                      const TypeMotDePasseChiffre& AMotDePasseEtendu)
{
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdentConnexion) : nullptr;
    if (connexion == nullptr)
        return;
    const bool etaitAuthentifiee = connexion->EstAuthentifiee();
    TypeParametresReponseIdentification reponse;
    reponse.ChallengeCrypte = connexion->Authentification().Identifier(connexion->Client(), AResultat, ALogin,
                                                                       AMotDePasse, ALoginEtendu, AMotDePasseEtendu);
    SuivreAuthentification(*connexion, etaitAuthentifiee);
    reponse.GenreUtilisateur = AGenreUtilisateur;
    reponse.IdUtilisateur = AIdUtilisateur;
    reponse.IdEtendu = AIdEtendu;
    reponse.ModeComparaisonLogin = ALogin.FModeComparaison;
    reponse.ModeComparaisonMotDePasse = AMotDePasse.FModeComparaison;
    reponse.ModeComparaisonLoginEtendu = ALoginEtendu.FModeComparaison;
    reponse.ModeComparaisonMotDePasseEtendu = AMotDePasseEtendu.FModeComparaison;
    reponse.Resultat = AResultat;
    const QByteArray octets = reponse.Ecrire();
    EnvoyerOrdreRecord(DuClientOuAuClient(AIdentConnexion), CM_REPONDRE_IDENTIFICATION, octets.constData(),
                       int(octets.size()));
}

void TCommunicationTcpServeur::RepondreIdentification(int32_t AIdentConnexion, bool /*AEnvoyerLogin*/,
                                                      const void* AParametre, uint32_t ATaille)
{
    if (!FTableClientConnecte || FTableClientConnecte->ParIdent(AIdentConnexion) == nullptr)
        return;
    EnvoyerOrdreRecord(DuClientOuAuClient(AIdentConnexion), CM_REPONDRE_IDENTIFICATION, AParametre, int(ATaille));
}

TypeVerificationAuthentification TCommunicationTcpServeur::VerifierAuthentification(int32_t AIdentConnexion,
                                                                                    const void* ABloc, uint32_t ATaille,
                                                                                    TypeReponseChallenge& AReponse)
{
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdentConnexion) : nullptr;
    if (connexion == nullptr)
        return TypeVerificationAuthentification::VA_Ignoree;
    const TypeVerificationAuthentification verification =
        connexion->Authentification().Verifier(connexion->Client(), ABloc, ATaille, AReponse);
    if (verification == TypeVerificationAuthentification::VA_HorsSequence)
        TracerHorsEtape(Format(VclCommTcp_RS_AuthentificationHorsSequence_D(), {AIdentConnexion}));
    return verification;
}

void TCommunicationTcpServeur::RepondreAuthentification(int32_t AIdentConnexion, TypeResultatReponseLogin AResultat,
                                                        const TypeReponseChallenge& AReponseChallenge,
                                                        TypeChaineCourte60& ACleSession, bool ACleEnClair)
{
    TConnexionTcp* connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdentConnexion) : nullptr;
    if (connexion == nullptr)
        return;
    const bool accepte =
        connexion->Authentification().PrendreReussite() && AResultat == TypeResultatReponseLogin::LoginOk;
    if (AResultat == TypeResultatReponseLogin::LoginOk && !accepte)
        AResultat = TypeResultatReponseLogin::MotDePasseIncorrect;
    const QString cle = TirerCleSession();
    ACleSession = cle;
    const TypeClientIP& client = connexion->Client();
    // The clear key crosses only a link that is already ciphered: a child's intermediary.
    const TConnexionTcp* racine = nullptr;
    if (const TypeClientIP* r = FTableClientConnecte->Racine(AIdentConnexion))
        racine = FTableClientConnecte->Connexion(r->IdentConnexion);
    const bool cleEnClair = ACleEnClair && racine != nullptr && racine != connexion && racine->EstChiffree();
    TypeParametresReponseAuthentification reponse;
    reponse.Resultat = AResultat;
    reponse.GenreUtilisateur = client.GenreUtilisateur;
    reponse.IdentUtilisateur = client.IdentUtilisateur;
    reponse.IdentEtendu = client.IdentEtendu;
    reponse.ReponseChallenge = AReponseChallenge;
    reponse.CleSessionEnClair = cleEnClair ? cle : TirerLeurreCleSession();
    uint8_t cleOctets[TypeParametresReponseAuthentification::TailleChaineCourte60];
    EcrireChaineCourte60(ACleSession, cleOctets);
    reponse.CleSessionCryptee =
        connexion->Authentification().ChiffrerCleSession(client, cleOctets, int(sizeof(cleOctets)));
    const QByteArray octets = reponse.Ecrire();
    EnvoyerOrdreRecord(DuClientOuAuClient(AIdentConnexion), CM_REPONDRE_AUTHENTIFICATION, octets.constData(),
                       int(octets.size()));
    // The answer left in the former format; what follows is ciphered with the new key.
    connexion = FTableClientConnecte ? FTableClientConnecte->Connexion(AIdentConnexion) : nullptr;
    if (connexion != nullptr && accepte)
        TAuthentificationConnexion::Authentifier(connexion->Client(), ACleSession);
}

void TCommunicationTcpServeur::RepondreAuthentification(int32_t AIdentConnexion, const void* AParametre,
                                                        uint32_t ATaille, bool ACleEnClair)
{
    if (!FTableClientConnecte || FTableClientConnecte->ParIdent(AIdentConnexion) == nullptr)
        return;
    QByteArray octets(static_cast<const char*>(AParametre), qsizetype(ATaille));
    constexpr qsizetype fin = TypeParametresReponseAuthentification::PositionCleEnClair +
                              TypeParametresReponseAuthentification::TailleChaineCourte60;
    if (!ACleEnClair && octets.size() >= fin)
        EcrireChaineCourte60(TypeChaineCourte60(TirerLeurreCleSession()),
                             reinterpret_cast<uint8_t*>(octets.data()) +
                                 TypeParametresReponseAuthentification::PositionCleEnClair);
    EnvoyerOrdreRecord(DuClientOuAuClient(AIdentConnexion), CM_REPONDRE_AUTHENTIFICATION, octets.constData(),
                       int(octets.size()));
}

void TCommunicationTcpServeur::RepondreLogin(int32_t AIdentConnexion, const TypeReponseLogin& AReponseLogin)
{
    const TypeClientIP* client = FTableClientConnecte ? FTableClientConnecte->ParIdent(AIdentConnexion) : nullptr;
    if (client == nullptr)
        return;
    TypeReponseLogin reponse = AReponseLogin;
    // Nothing is granted to a connection that has not authenticated; a refusal keeps its reason.
    if (client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie) {
        reponse.Statut = TypeStatutConnection::NonAutorise;
        if (reponse.Resultat == TypeResultatReponseLogin::LoginOk)
            reponse.Resultat = TypeResultatReponseLogin::MotDePasseIncorrect;
    }
    const bool refusee = client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie;
    const uint8_t octets[TypeReponseLogin::Taille] = {uint8_t(reponse.Statut), uint8_t(reponse.Resultat)};
    EnvoyerOrdreRecord(DuClientOuAuClient(AIdentConnexion), CM_REPONDRE_LOGIN, octets, int(sizeof(octets)));
    // A program asks for its login once authenticated: one that asks before is refused like a
    // call would be.
    if (refusee)
        NoterRefusAvantAuthentification(AIdentConnexion, false);
}

} // namespace orv
