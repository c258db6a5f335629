#include "network/AuthentificationTcp.h"

#include "network/ConstantesProtocole.h"
#include "network/TramesReseau.h"

#include "foundation/CryptographieMS.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstring>

namespace orv {

namespace {

void EcrireCardinal(uint8_t* AOctets, uint32_t AValeur)
{
    for (int i = 0; i < 4; ++i)
        AOctets[i] = uint8_t(AValeur >> (8 * i));
}

// Random bytes that are no key (a challenge, its filler, the clear field's stand-in key): out of
// the reserve the initialisation vectors come from, drawn in bulk, rather than one call of the
// system generator each (a virtual machine may trap its instruction).
void AleatoireHorsCle(void* ATampon, size_t ATaille)
{
    const TypeFournisseurCrypto fournisseur = TSingletonCryptographieMS::GetContexte();
    if (!fournisseur)
        throw EExceptionChiffrement(0);
    fournisseur->AleatoireEnReserve(ATampon, ATaille);
}

// 60 characters of the protocol's alphabet out of ATirages, each as bounded() draws it.
QString CleDeTirages(std::array<quint32, TypeChaineCourte60::Capacite>& ATirages)
{
    // The alphabet of TCustomCodage::GetRandomString with digits and both cases.
    static const QString alphabet =
        QStringLiteral("ABCDEFHJKMNPQRSTUVWXYZ") + QStringLiteral("2345789") + QStringLiteral("abcdefhjkmnpqrstuvwxyz");
    QString cle(qsizetype(ATirages.size()), Qt::Uninitialized);
    const auto taille = quint64(alphabet.size());
    for (size_t i = 0; i < ATirages.size(); ++i)
        cle[qsizetype(i)] = alphabet[qsizetype((quint64(ATirages[i]) * taille) >> 32)];
    std::fill(ATirages.begin(), ATirages.end(), 0u);
    return cle;
}

} // namespace

void DisperserChallenge(const TypeChallenge& ASource, const TypeMasqueCryptage& AMasque, TypeReponseChallenge& ABloc)
{
    AleatoireHorsCle(ABloc.data(), ABloc.size());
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
    // The system generator is asked once for the whole key rather than once per character (60
    // calls that a virtual machine may trap).
    std::array<quint32, TypeChaineCourte60::Capacite> tirages{};
    QRandomGenerator::system()->fillRange(tirages.data(), qsizetype(tirages.size()));
    return CleDeTirages(tirages);
}

QString TirerLeurreCleSession()
{
    std::array<quint32, TypeChaineCourte60::Capacite> tirages{};
    AleatoireHorsCle(tirages.data(), sizeof(tirages));
    return CleDeTirages(tirages);
}

void EcrireChaineCourte60(const TypeChaineCourte60& AChaine, uint8_t* AOctets)
{
    AOctets[0] = uint8_t(AChaine.FLongueur);
    AOctets[1] = uint8_t(AChaine.FLongueur >> 8);
    for (int i = 0; i < TypeChaineCourte60::Capacite; ++i) {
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
    if (!FChiffreur || valeurs != FValeursChiffreur) {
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
    AleatoireHorsCle(challenge.data(), challenge.size());
    AClient.Challenge = challenge;
    // Whatever came before belongs to the former identity.
    FIdentificationDemandee = true;
    FChallengeReussi = false;
    AClient.Statut = TypeStatutConnection::NonAutorise;
    if (AResultat == TypeResultatReponseLogin::LoginOk) {
        AClient.EtapeAuthentification = TypeEtapeAuthentification::EA_Identifie;
        FChallengeEnAttente = true;
        AClient.Login = ALogin;
        AClient.MotDePasse = AMotDePasse;
        AClient.LoginEtendu = ALoginEtendu;
        AClient.MotDePasseEtendu = AMotDePasseEtendu;
    } else {
        AClient.EtapeAuthentification = TypeEtapeAuthentification::EA_Connecte;
        FChallengeEnAttente = false;
    }
    // The challenge is ciphered for the identity the peer named, found or not: a refusal looks
    // like any other answer.
    auto chiffreur = TChiffreurClientServeur::DeLoginsMotsDePasse(ALogin, AMotDePasse, ALoginEtendu, AMotDePasseEtendu);
    QByteArray bloc = chiffreur->Chiffrer(challenge.data(), int(challenge.size()));
    // The identity found is the one its authentication is checked with: its cipher is kept for
    // it rather than looked up again.
    if (AResultat == TypeResultatReponseLogin::LoginOk) {
        FValeursChiffreur = ValeursIdentite(AClient);
        FChiffreur = std::move(chiffreur);
    }
    return bloc;
}

TypeVerificationAuthentification TAuthentificationConnexion::Verifier(TypeClientIP& AClient, const void* ABloc,
                                                                      uint32_t ATaille, TypeReponseChallenge& AReponse)
{
    const bool enAttente =
        AClient.EtapeAuthentification == TypeEtapeAuthentification::EA_Identifie && FChallengeEnAttente;
    // One answer per challenge, right or wrong.
    FChallengeEnAttente = false;
    FChallengeReussi = false;
    constexpr int TailleClaire = 48;
    int tailleClaire = -1;
    try {
        tailleClaire = TChiffreurClientServeur::TailleApresDechiffrement(ABloc, int(ATaille));
    } catch (const EExceptionChiffrement&) {
        tailleClaire = -1;
    }
    if (tailleClaire != TailleClaire)
        return TypeVerificationAuthentification::VA_Ignoree;
    if (!enAttente)
        return TypeVerificationAuthentification::VA_HorsSequence;
    uint8_t clair[TailleClaire];
    bool reussi = Chiffreur(AClient).TryDechiffrer(ABloc, int(ATaille), clair, TailleClaire);
    if (reussi) {
        TypeReponseChallenge reponse;
        std::memcpy(reponse.data(), clair, reponse.size());
        reussi = VerifierChallenge(AClient.Challenge, AClient.Masque, reponse);
    }
    if (!reussi) {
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

QByteArray TAuthentificationConnexion::ChiffrerCleSession(const TypeClientIP& AClient, const uint8_t* ACle, int ATaille)
{
    return Chiffreur(AClient).Chiffrer(ACle, ATaille);
}

void TAuthentificationConnexion::Authentifier(TypeClientIP& AClient, const TypeChaineCourte60& ACleSession)
{
    for (TypeFormatFluxDonnees& format : AClient.InfosFluxDonnees.Format) {
        format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        format.Cle = ACleSession;
    }
    // One key both ways: the direction that keys AES first lends its cipher to the other. A key
    // that cannot be made now raises where a frame needs it, as before.
    auto& formats = AClient.InfosFluxDonnees.Format;
    try {
        formats[SensReception].Chiffreur();
        formats[SensEmission].PartagerChiffreur(formats[SensReception]);
    } catch (const EExceptionChiffrement&) {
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
        AClient.EtapeAuthentification =
            std::min(AClient.EtapeAuthentification, TypeEtapeAuthentification::EA_Identifie);
    if (EstLogue(AClient.Statut) && AClient.EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie)
        AClient.Statut = TypeStatutConnection::NonAutorise;
}

} // namespace orv
