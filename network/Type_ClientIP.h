#pragma once
// The record of one connection of the TCP server, as its owner reads and writes it back, and
// the small types it is made of (the handshake's challenge, mask and step among them).

#include "foundation/I_InformationApplication.h"
#include "foundation/MotDePasseChiffre.h"
#include "foundation/Type_NetVersion.h"
#include "network/Autorisation.h"
#include "network/OrdresReseau.h"
#include "network/VclCommIp.h"
#include "platform/rtl/DateTime.h"

#include <QStringList>
#include <netinet/in.h>

#include <array>
#include <cstdint>

namespace orv {

using TypeChallenge = std::array<uint8_t, 16>;
// The positions (each byte AND 31) at which the challenge's bytes are placed.
using TypeMasqueCryptage = std::array<uint8_t, 16>;
using TypeReponseChallenge = std::array<uint8_t, 32>;

// How far the handshake went on one connection. Each step is kept only for the identity that
// made it: a new identification starts again from EA_Connecte.
enum class TypeEtapeAuthentification : uint8_t {
    EA_Connecte = 0,
    // Identified: a challenge waits for its one answer.
    EA_Identifie = 1,
    // The challenge was answered right for the current identity.
    EA_Authentifie = 2,
};

inline bool EstLogue(TypeStatutConnection AStatut)
{
    return uint8_t(AStatut) < 3;
}

enum class TypeGenreBaseDemandee : uint8_t {
    GBD_Nul = 0,
    GBD_BasePubliee = 1,
    GBD_BaseAnneePrecedente = 2,
    GBD_BaseArchive = 3,
    GBD_BaseSauvegarde = 4,
};

enum class TypeModeDeLogin : uint8_t {
    ML_ModeAdministratif = 0,
    ML_ModeEnseignant = 1,
    ML_VieScolaire = 2,
};

struct TypeInfosFichier
{
    uint32_t Taille = 0;
    uint32_t NbRecu = 0;
};

inline constexpr int SensEmission = 0;
inline constexpr int SensReception = 1;

struct TypeClientIP
{
    sockaddr_in Adresse{};
    // The peer's local addresses, dotted, from its host description.
    QStringList AdressesIpLocales;
    TypeGenreProcess GenreClient = TypeGenreProcess::GP_Inconnu;
    TypeProduitTramontis GenreProduit = TypeProduitTramontis::PTM_Aucun;
    // The peer's machine name: its machine identifier for the black list.
    QString Host;
    TypeNetVersion Version;
    // The number of the accepted socket; 0 for a child.
    uint64_t SocketClient = 0;
    bool ConnexionPrete = false;
    int32_t IdentConnexion = 0;
    // Its own number for a root, the intermediary's for a child.
    int32_t IdentConnexionParent = 0;
    // The number by which an intermediary knows this client (0 when none).
    int32_t IdentConnexionServeur = 0;
    uint32_t IdentEtendu = 0;
    uint32_t IdentServeurDonnees = 0;
    uint32_t IdentServeurSecondaire = 0;
    TypeDefinitionProtocole Proto = TypeDefinitionProtocole::TCP;
    TypeStatutConnection Statut = TypeStatutConnection::NonAutorise;
    bool EnService = false;
    uint8_t GenreUtilisateur = 0;
    uint32_t IdentUtilisateur = 0;
    TypeModeDeLogin ModeDeLogin = TypeModeDeLogin::ML_ModeAdministratif;
    TypeLoginChiffre Login;
    TypeMotDePasseChiffre MotDePasse;
    TypeLoginChiffre LoginEtendu;
    TypeMotDePasseChiffre MotDePasseEtendu;
    TDateTime HeureConnexion;
    TypeInfosFichier InfosReceptionFichier;
    TypeInfosFichier InfosEmissionFichier;
    bool TraitementLongEnCours = false;
    TypeGenreBaseDemandee GenreBaseDemandee = TypeGenreBaseDemandee::GBD_Nul;
    QString StrIdentiteClient;
    QString StrBaseDemandee;
    uint32_t NbEchecsConnexionConsecutifs = 0;
    uint32_t NbEchecsConnexionTotal = 0;
    TypeInfosFluxDonnees InfosFluxDonnees;
    TypeChallenge Challenge{};
    TypeMasqueCryptage Masque{};
    int32_t NbRequetesHttpEnCours = 0;
    int32_t NbReponsesHttpEnAttente = 0;
    // The malus of this connection's opening is given back when the client logs in properly.
    bool PointsBlackListageConnexionARecuperer = false;

    // How far the handshake went; moved by the connection's TAuthentificationConnexion only.
    TypeEtapeAuthentification EtapeAuthentification = TypeEtapeAuthentification::EA_Connecte;
};

} // namespace orv
