#pragma once
// The numbered orders of the client/server protocol: their codes, the exchange information
// every message carries, the data formats of a connection's two directions, and the table of
// order types each communication object keeps (bounds and handler per code).
//
// Wire forms (little-endian):
//   TypeInfosEchange     i32 IdentConnexion | u8 Genre                        (5 bytes)
//   TypeChaineCourte128  u16 length | 128 UTF-16 code units, zero past it   (258 bytes)

#include "foundation/ChaineCourte.h"
#include "platform/rtl/Object.h"

#include <QString>
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

class TChiffreurClientServeur;

// Order codes the network layer defines or sends.
inline constexpr uint32_t CM_ORDRE_NUL = 0x0;
inline constexpr uint32_t CM_DEMANDER_PRESENCE = 0x1;
inline constexpr uint32_t CM_SIGNALER_PRESENCE = 0x2;
inline constexpr uint32_t CM_DEMANDER_HOST = 0x3;
inline constexpr uint32_t CM_ENVOYER_HOST = 0x6;
inline constexpr uint32_t CM_DEMANDER_LOGIN = 0x40001;
inline constexpr uint32_t CM_ANNULER_LOGIN = 0x40002;
inline constexpr uint32_t CM_REPONDRE_LOGIN = 0x40003;
inline constexpr uint32_t CM_DEMANDER_IDENTIFICATION = 0x40101;
inline constexpr uint32_t CM_REPONDRE_IDENTIFICATION = 0x40102;
inline constexpr uint32_t CM_DEMANDER_AUTHENTIFICATION = 0x40103;
inline constexpr uint32_t CM_REPONDRE_AUTHENTIFICATION = 0x40104;
inline constexpr uint32_t CM_ENVOYER_OrdreReseau = 0x70003;
inline constexpr uint32_t CM_REPONDRE_OrdreReseau = 0x70004;
inline constexpr uint32_t CM_SIGNALER_DEBUT_REQUETE = 0x70010;
inline constexpr uint32_t CM_SIGNALER_FIN_REQUETE = 0x70011;
inline constexpr uint32_t CM_DECONNEXION = 0xA0001;
inline constexpr uint32_t CM_SIGNALER_RECONNEXION = 0xA0002;
inline constexpr uint32_t CM_ENVOYER_TRAITEMENT_LONG = 0xC0001;
inline constexpr uint32_t CM_REPONDRE_TRAITEMENT_LONG = 0xC0002;
inline constexpr uint32_t CM_SIGNALER_TRAITEMENT_LONG = 0xC0003;
inline constexpr uint32_t CM_DEMANDER_IDENT_CONNEXION = 0x110001;
inline constexpr uint32_t CM_ENVOYER_IDENT_CONNEXION = 0x110002;

// Who sends or receives an order.
enum class TypeGenreEchange : uint8_t {
    GE_TousConnectes = 0,
    GE_TousLogues = 1,
    GE_Unique = 2,
    GE_TousConnectesSauf = 3,
    GE_TousLoguesSauf = 4,
    GE_Diffusion = 5,
    GE_TousLoguesAvecBasePublieeDemandee = 6,
};

struct TypeInfosEchange
{
    static constexpr int TailleFil = 5;

    int32_t IdentConnexion = 0;
    // On reception: the byte the sender wrote, whatever its value.
    TypeGenreEchange Genre = TypeGenreEchange::GE_TousConnectes;

    void Ecrire(uint8_t* AOctets) const;
    static TypeInfosEchange Lire(const uint8_t* AOctets);
    bool operator==(const TypeInfosEchange&) const = default;
};

// The 258 bytes of an order name on the wire.
inline constexpr int TailleChaineCourte128Fil = 2 + 2 * TypeChaineCourte128::Capacite;
void EcrireChaineCourte128(const TypeChaineCourte128& AChaine, uint8_t* AOctets);
// False when the length field exceeds 128: the name is then left empty.
bool LireChaineCourte128(const uint8_t* AOctets, TypeChaineCourte128& AChaine);

enum class TypeGenreFormatDonnees : uint8_t {
    GFD_EnClair = 0,
    GFD_Zippees = 1,
    GFD_Cryptees = 2,
    GFD_ZippeesCryptees = 3,
};

// What the last look at the start of a connection's ciphered frame found (the data its message
// announces, TailleDonneesAnnonceeEnTete): the frame, named by its cipher's head (a vector drawn
// afresh for each frame and the digest of its data), and how much of its start the look had.
// A frame whose start comes in many small reads is then looked at again only once twice as
// much of it came, and never once a look told: each look deciphers and inflates up to 4 KiB.
struct TypeApercuDonnees
{
    uint8_t Entete[40] = {};
    uint32_t Taille = 0;
    uint32_t Lus = 0;
    int64_t Donnees = -1;
    // The looks made (tests).
    uint64_t Regards = 0;
};

// The format of one direction of a connection. The cipher of the key text is made at its
// first use and kept while the key stays the same, so a connection keys AES once, not once
// per frame.
struct TypeFormatFluxDonnees
{
    TypeGenreFormatDonnees Genre = TypeGenreFormatDonnees::GFD_Zippees;
    TypeChaineCourte60 Cle;
    uint32_t Performance = 0;
    // Its frames being received (reception only).
    TypeApercuDonnees Apercu;

    // The cipher of Cle; EExceptionChiffrement when it cannot be made.
    TChiffreurClientServeur& Chiffreur();
    // What its cipher's working block keeps (0 without a cipher).
    size_t OctetsTravailChiffreur() const;
    // Takes the cipher that AAutre made of the same key, so that both directions of a connection
    // key AES once; nothing when AAutre holds none or another key's.
    void PartagerChiffreur(const TypeFormatFluxDonnees& AAutre);

private:
    std::shared_ptr<TChiffreurClientServeur> FChiffreur;
    // The key's record FChiffreur was made from.
    TypeChaineCourte60 FCleChiffreur;
};

// Index 0 for emission, 1 for reception.
struct TypeInfosFluxDonnees
{
    TypeFormatFluxDonnees Format[2];
};

// A handler: True to go on reading the frames that follow.
using TypeTraitementOrdre =
    std::function<bool(const sockaddr_in& AAdresseDistant, const TypeInfosEchange& AInfosEchange, uint32_t AOrdreId,
                       const void* AParametre, uint32_t ATaille)>;

struct TypeOrdreReseau
{
    uint32_t OrdreID = 0;
    QString Nom;
    uint32_t TailleMin = 0;
    uint32_t TailleMax = 0;
    // May be empty: the order is then refused.
    TypeTraitementOrdre TraitementOrdre;
};

ORV_RESOURCESTRING(OrdresReseau_RS_OrdreDejaDefini_X, u"L'ordre réseau 0x%x est déjà défini")

// The order types of one communication object, unique by code. Filled while the object is
// built, read on every frame: a sorted array, searched by halves.
class TXiOrdreReseau : public TObject
{
    ORV_CLASSE(TXiOrdreReseau, TObject)
public:
    // Raises Exception when the code is already defined. Bounds above the ceiling are stored
    // as the ceiling.
    void Ajouter(TypeOrdreReseau AOrdre);
    // nil when no row has the code.
    const TypeOrdreReseau* Chercher(uint32_t AOrdreID) const;
    int Count() const { return int(FOrdres.size()); }

private:
    std::vector<TypeOrdreReseau> FOrdres;
};

} // namespace orv
