#include "network/AuthentificationTcp.h"

#include "foundation/Codage.h"
#include "network/ConstantesProtocole.h"
#include "network/HorlogeReseau.h"
#include "network/Tables_CommIP.h"
#include "network/TramesReseau.h"
#include "network/VclCommTcp.h"
#include "platform/text/Format.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

void EcrireCardinal(uint8_t* AOctets, uint32_t AValeur)
{
    for (int i = 0; i < 4; ++i)
        AOctets[i] = uint8_t(AValeur >> (8 * i));
}

} // namespace

void DisperserChallenge(const TypeChallenge& ASource, const TypeMasqueCryptage& AMasque, TypeReponseChallenge& ABloc)
{
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(ABloc.data()), ABloc.size() / sizeof(quint32));
    for (size_t i = 0; i < ASource.size(); ++i)
        ABloc[AMasque[i] & 31] = ASource[i];
}

bool VerifierChallenge(const TypeChallenge& AChallenge, const TypeMasqueCryptage& AMasque,
                       const TypeReponseChallenge& ABloc)
{
    for (size_t i = 0; i < AChallenge.size(); ++i)
        if (ABloc[AMasque[i] & 31] != AChallenge[i])
            return false;
    return true;
}

QString TirerCleSession()
{
    return TCustomCodage::GetRandomString(TypeChaineCourte60::Capacite, false, true, true);
}

void EcrireChaineCourte60(const TypeChaineCourte60& AChaine, uint8_t* AOctets)
{
    AOctets[0] = uint8_t(AChaine.FLongueur);
    AOctets[1] = uint8_t(AChaine.FLongueur >> 8);
    for (int i = 0; i < TypeChaineCourte60::Capacite; ++i)
    {
        AOctets[2 + 2 * i] = uint8_t(AChaine.FCaracteres[i]);
        AOctets[3 + 2 * i] = uint8_t(AChaine.FCaracteres[i] >> 8);
    }
}

QByteArray TypeParametresReponseIdentification::Ecrire() const
{
    QByteArray octets(TailleEntete, '\0');
    auto* p = reinterpret_cast<uint8_t*>(octets.data());
    p[0] = GenreUtilisateur;
    EcrireCardinal(p + 4, IdUtilisateur);
    EcrireCardinal(p + 8, IdEtendu);
    EcrireCardinal(p + 12, ModeComparaisonLogin);
    EcrireCardinal(p + 16, ModeComparaisonMotDePasse);
    EcrireCardinal(p + 20, ModeComparaisonLoginEtendu);
    EcrireCardinal(p + 24, ModeComparaisonMotDePasseEtendu);
    p[28] = uint8_t(Resultat);
    return octets + ChallengeCrypte;
}

QByteArray TypeParametresReponseAuthentification::Ecrire() const
{
    QByteArray octets(Taille, '\0');
    auto* p = reinterpret_cast<uint8_t*>(octets.data());
    p[0] = uint8_t(Resultat);
    p[1] = GenreUtilisateur;
    EcrireCardinal(p + 4, IdentUtilisateur);
    EcrireCardinal(p + 8, IdentEtendu);
    std::memcpy(p + 12, ReponseChallenge.data(), ReponseChallenge.size());
    EcrireChaineCourte60(CleSessionEnClair, p + PositionCleEnClair);
    EcrireCardinal(p + PositionTailleCryptee, uint32_t(CleSessionCryptee.size()));
    std::memcpy(p + PositionCleCryptee, CleSessionCryptee.constData(),
                size_t(std::min<qsizetype>(CleSessionCryptee.size(), TailleCleCryptee)));
    return octets;
}

void EnvoyerDemandeLogin(TCommunicationTrames& ACommunication, int32_t AValeur, int32_t AIdentConnexion,
                         uint8_t AStatut)
{
    uint8_t octets[8] = {};
    EcrireCardinal(octets, uint32_t(AValeur));
    octets[4] = AStatut;
    ACommunication.EnvoyerOrdreRecord({AIdentConnexion, TypeGenreEchange::GE_Unique}, CM_DEMANDER_LOGIN, octets, 8);
}

// --- the handshake of one connection ---

namespace {

std::array<QByteArray, 4> ValeursIdentite(const TypeClientIP& AClient)
{
    return {AClient.Login.FValeurChiffree, AClient.MotDePasse.FValeurChiffree, AClient.LoginEtendu.FValeurChiffree,
            AClient.MotDePasseEtendu.FValeurChiffree};
}

} // namespace

TChiffreurClientServeur& TAuthentificationConnexion::Chiffreur(const TypeClientIP& AClient)
{
    std::array<QByteArray, 4> valeurs = ValeursIdentite(AClient);
    if (!FChiffreur || valeurs != FValeursChiffreur)
    {
        FChiffreur = TChiffreurClientServeur::DeLoginsMotsDePasse(AClient.Login, AClient.MotDePasse,
                                                                  AClient.LoginEtendu, AClient.MotDePasseEtendu);
        FValeursChiffreur = std::move(valeurs);
    }
    return *FChiffreur;
}

QByteArray TAuthentificationConnexion::Identifier(TypeClientIP& AClient, TypeResultatReponseLogin AResultat,
                                                  const TypeLoginChiffre& ALogin,
                                                  const TypeMotDePasseChiffre& AMotDePasse,
                                                  const TypeLoginChiffre& ALoginEtendu,
                                                  const TypeMotDePasseChiffre& AMotDePasseEtendu)
{
    TypeChallenge challenge;
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(challenge.data()),
                                          challenge.size() / sizeof(quint32));
    AClient.Challenge = challenge;
    // Whatever came before belongs to the former identity.
    FIdentificationDemandee = true;
    FChallengeReussi = false;
    AClient.Statut = TypeStatutConnection::NonAutorise;
    if (AResultat == TypeResultatReponseLogin::LoginOk)
    {
        AClient.EtapeAuthentification = TypeEtapeAuthentification::EA_Identifie;
        FChallengeEnAttente = true;
        AClient.Login = ALogin;
        AClient.MotDePasse = AMotDePasse;
        AClient.LoginEtendu = ALoginEtendu;
        AClient.MotDePasseEtendu = AMotDePasseEtendu;
    }
    else
    {
        AClient.EtapeAuthentification = TypeEtapeAuthentification::EA_Connecte;
        FChallengeEnAttente = false;
    }
    // The challenge is ciphered for the identity the peer named, found or not: a refusal looks
    // like any other answer.
    const auto chiffreur =
        TChiffreurClientServeur::DeLoginsMotsDePasse(ALogin, AMotDePasse, ALoginEtendu, AMotDePasseEtendu);
    return chiffreur->Chiffrer(challenge.data(), int(challenge.size()));
}

TypeVerificationAuthentification TAuthentificationConnexion::Verifier(TypeClientIP& AClient, const void* ABloc,
                                                                      uint32_t ATaille, TypeReponseChallenge& AReponse)
{
    const bool enAttente = AClient.EtapeAuthentification == TypeEtapeAuthentification::EA_Identifie && FChallengeEnAttente;
    // One answer per challenge, right or wrong.
    FChallengeEnAttente = false;
    FChallengeReussi = false;
    constexpr int TailleClaire = 48;
    int tailleClaire = -1;
    try
    {
        tailleClaire = TChiffreurClientServeur::TailleApresDechiffrement(ABloc, int(ATaille));
    }
    catch (const EExceptionChiffrement&)
    {
        tailleClaire = -1;
    }
    if (tailleClaire != TailleClaire)
        return TypeVerificationAuthentification::VA_Ignoree;
    if (!enAttente)
        return TypeVerificationAuthentification::VA_HorsSequence;
    uint8_t clair[TailleClaire];
    bool reussi = Chiffreur(AClient).TryDechiffrer(ABloc, int(ATaille), clair, TailleClaire);
    if (reussi)
    {
        TypeReponseChallenge reponse;
        std::memcpy(reponse.data(), clair, reponse.size());
        reussi = VerifierChallenge(AClient.Challenge, AClient.Masque, reponse);
    }
    if (!reussi)
    {
        ++AClient.NbEchecsConnexionConsecutifs;
        ++AClient.NbEchecsConnexionTotal;
        return TypeVerificationAuthentification::VA_Echec;
    }
    TypeChallenge sien;
    std::memcpy(sien.data(), clair + 32, sien.size());
    DisperserChallenge(sien, AClient.Masque, AReponse);
    FChallengeReussi = true;
    return TypeVerificationAuthentification::VA_Succes;
}

bool TAuthentificationConnexion::PrendreReussite()
{
    return std::exchange(FChallengeReussi, false);
}

QByteArray TAuthentificationConnexion::ChiffrerCleSession(const TypeClientIP& AClient, const uint8_t* ACle,
                                                         int ATaille)
{
    return Chiffreur(AClient).Chiffrer(ACle, ATaille);
}

void TAuthentificationConnexion::Authentifier(TypeClientIP& AClient, const TypeChaineCourte60& ACleSession)
{
    for (TypeFormatFluxDonnees& format : AClient.InfosFluxDonnees.Format)
    {
        format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        format.Cle = ACleSession;
    }
    AClient.EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
}

void TAuthentificationConnexion::Reprendre(TypeClientIP& AClient, TypeEtapeAuthentification AEtape,
                                           const TypeChallenge& AChallenge)
{
    AClient.EtapeAuthentification = AEtape;
    AClient.Challenge = AChallenge;
    // Flows set back in clear end the authentication (a cancelled login).
    if (AClient.InfosFluxDonnees.Format[SensReception].Genre != TypeGenreFormatDonnees::GFD_Cryptees)
        AClient.EtapeAuthentification = std::min(AClient.EtapeAuthentification, TypeEtapeAuthentification::EA_Identifie);
    if (EstLogue(AClient.Statut) && AClient.EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
        AClient.Statut = TypeStatutConnection::NonAutorise;
}

// --- the server's handshake ---

bool TCommunicationTcpServeur::OrdreAdmis(const TypeClientIP& AClient, uint32_t AOrdreID) const
{
    const TypeEtapeAuthentification etape = AClient.EtapeAuthentification;
    switch (AOrdreID)
    {
    case CM_ORDRE_NUL:
    case CM_DEMANDER_HOST:
    case CM_ENVOYER_HOST:
    case CM_DECONNEXION:
        return true;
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
    case CM_DEMANDER_IDENT_CONNEXION:
        return true;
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
    case CM_ENVOYER_IDENT_CONNEXION:
        return false;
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
                                                                                    const void* ABloc,
                                                                                    uint32_t ATaille,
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
    const bool accepte = connexion->Authentification().PrendreReussite() && AResultat == TypeResultatReponseLogin::LoginOk;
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
    reponse.CleSessionEnClair = cleEnClair ? cle : TirerCleSession();
    uint8_t cleOctets[TypeParametresReponseAuthentification::TailleChaineCourte60];
    EcrireChaineCourte60(ACleSession, cleOctets);
    reponse.CleSessionCryptee = connexion->Authentification().ChiffrerCleSession(client, cleOctets, int(sizeof(cleOctets)));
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
    constexpr qsizetype fin = TypeParametresReponseAuthentification::PositionCleEnClair
                              + TypeParametresReponseAuthentification::TailleChaineCourte60;
    if (!ACleEnClair && octets.size() >= fin)
        EcrireChaineCourte60(TypeChaineCourte60(TirerCleSession()),
                             reinterpret_cast<uint8_t*>(octets.data())
                                 + TypeParametresReponseAuthentification::PositionCleEnClair);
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
    if (client->EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
    {
        reponse.Statut = TypeStatutConnection::NonAutorise;
        if (reponse.Resultat == TypeResultatReponseLogin::LoginOk)
            reponse.Resultat = TypeResultatReponseLogin::MotDePasseIncorrect;
    }
    const uint8_t octets[TypeReponseLogin::Taille] = {uint8_t(reponse.Statut), uint8_t(reponse.Resultat)};
    EnvoyerOrdreRecord(DuClientOuAuClient(AIdentConnexion), CM_REPONDRE_LOGIN, octets, int(sizeof(octets)));
}

} // namespace orv
