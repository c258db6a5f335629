#pragma once
// The peer's own frame codec, from the protocol's tables:
//
// envelope: | u8 1 | u8 format (1 zipped, 2 ciphered) | i32 n | n bytes |
//   format 1: zlib of the message; format 2: a ciphered block whose clear data is a whole
//   format-1 envelope.
// message:  | u8 version | u8 0 | u32 order | i32 connection | u8 exchange kind | u32 d | d bytes |

#include "tests/peer/ChiffrePair.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::pair {

// Order codes, written out by hand.
inline constexpr uint32_t OrdreNul = 0x0;
inline constexpr uint32_t OrdreDemanderPresence = 0x1;
inline constexpr uint32_t OrdreSignalerPresence = 0x2;
inline constexpr uint32_t OrdreDemanderHost = 0x3;
inline constexpr uint32_t OrdreEnvoyerHost = 0x6;
inline constexpr uint32_t OrdreDemanderLogin = 0x40001;
inline constexpr uint32_t OrdreAnnulerLogin = 0x40002;
inline constexpr uint32_t OrdreRepondreLogin = 0x40003;
inline constexpr uint32_t OrdreDemanderIdentification = 0x40101;
inline constexpr uint32_t OrdreRepondreIdentification = 0x40102;
inline constexpr uint32_t OrdreDemanderAuthentification = 0x40103;
inline constexpr uint32_t OrdreRepondreAuthentification = 0x40104;
inline constexpr uint32_t OrdreEnvoyerOrdreReseau = 0x70003;
inline constexpr uint32_t OrdreRepondreOrdreReseau = 0x70004;
inline constexpr uint32_t OrdreDeconnexion = 0xA0001;
inline constexpr uint32_t OrdreEnvoyerIdentConnexion = 0x110002;

inline constexpr uint8_t GenreEchangeUnique = 2;
inline constexpr uint8_t FormatZippe = 1;
inline constexpr uint8_t FormatChiffre = 2;

struct Message
{
    uint8_t Version = 1;
    uint32_t Ordre = 0;
    int32_t IdentConnexion = 0;
    uint8_t GenreEchange = GenreEchangeUnique;
    Octets Donnees;
};

// Little-endian writers and readers.
void AjouterU8(Octets& A, uint8_t V);
void AjouterU16(Octets& A, uint16_t V);
void AjouterU32(Octets& A, uint32_t V);
void AjouterOctets(Octets& A, const Octets& V);
uint16_t LireU16(const uint8_t* A);
uint32_t LireU32(const uint8_t* A);

Octets EncoderMessage(const Message& AMessage);
std::optional<Message> DecoderMessage(const Octets& AOctets);
// The same read into AMessage, whose data's storage is reused; False where DecoderMessage gives
// nothing.
bool DecoderMessageDans(const uint8_t* AOctets, size_t ATaille, Message& AMessage);
// The message head (15 bytes) appended with a data size of zero; the size is set once the data
// follows it (TerminerMessage), so that a sender writes its data in place.
void CommencerMessage(Octets& A, uint32_t AOrdre, int32_t AIdentConnexion, uint8_t AGenreEchange);
void TerminerMessage(Octets& A);

// Each thread keeps one zlib state of each kind, reset for every frame. A message shorter than
// the storing threshold goes out as one stored block instead of being deflated.
Octets Compresser(const Octets& A);
// The same stream appended to ASortie.
void CompresserDans(const uint8_t* A, size_t ATaille, Octets& ASortie);
// The storing threshold of every peer of the process: 0, the default, deflates every message, as
// a client that never heard of stored frames would; the load generator raises it, so that its
// own deflate is not what a figure measures.
void DefinirSeuilStockage(size_t ATaille);
size_t SeuilStockage();
// Nothing when the data is not a whole zlib stream or inflates past ALimite.
std::optional<Octets> Decompresser(const Octets& A, size_t ALimite = 0xC800000);
// The same into ASortie, whose storage is reused; False where Decompresser gives nothing.
bool DecompresserDans(const uint8_t* A, size_t ATaille, Octets& ASortie, size_t ALimite = 0xC800000);

// A zipped envelope, and a ciphered one with the session key text.
Octets EnvelopperZippe(const Octets& AMessage);
Octets EnvelopperChiffre(const Octets& AMessage, const std::string& ACleSession);
// The envelope of a message into ATrame (its storage reused): ciphered with AChiffre, zipped
// without one; AZippe is the scratch of the inner envelope. The same bytes as the two above, the
// cipher's vector apart.
void EnvelopperDans(const uint8_t* AMessage, size_t ATaille, const ChiffreBloc* AChiffre, Octets& AZippe,
                    Octets& ATrame);
// The same around a zlib stream made by hand (AFlux, from its header to its check): one a
// message's deflate never writes (millions of empty blocks), for a load generator.
void EnvelopperFluxDans(const Octets& AFlux, const ChiffreBloc* AChiffre, Octets& AZippe, Octets& ATrame);

// The byte stream of a connection cut into envelopes. A reader of the socket writes straight
// into the free room (Reserver, then Valider with what came); the envelopes are then read in
// place (SuivanteVue), the buffer moved back to its start only when room runs short.
class LecteurTrames
{
public:
    struct VueTrame
    {
        uint8_t Format;
        const uint8_t* Donnees;
        size_t Taille;
    };

    void Ajouter(const uint8_t* A, size_t ATaille);
    // At least ATaille bytes of room after what is held; valid until the next call.
    uint8_t* Reserver(size_t ATaille);
    void Valider(size_t ATaille) { FFin += ATaille; }
    // Drops what is held and keeps the room, for the next connection.
    void Vider() { FDebut = FFin = 0; }
    // The next whole envelope's format and payload; nothing while it is incomplete.
    std::optional<std::pair<uint8_t, Octets>> Suivante();
    // The same in place, valid until the next Ajouter or Reserver.
    std::optional<VueTrame> SuivanteVue();
    size_t EnAttente() const { return FFin - FDebut; }

private:
    Octets FTampon;
    size_t FDebut = 0;
    size_t FFin = 0;
};

// The message of an envelope: format 1 inflated; format 2 deciphered with the key, then its
// inner envelope inflated. Nothing when any step fails.
std::optional<Message> OuvrirTrame(uint8_t AFormat, const Octets& APayload, const std::string& ACleSession);

// OuvrirTrame with its scratch kept from one frame to the next: what Ouvrir answers lives until
// its next call.
class OuvreurTrames
{
public:
    // Nothing when any step fails, or for a ciphered frame without a cipher.
    const Message* Ouvrir(uint8_t AFormat, const uint8_t* APayload, size_t ATaille, const ChiffreBloc* AChiffre);

private:
    const Message* Inflater(const uint8_t* A, size_t ATaille);

    Octets FClair;
    Octets FInflate;
    Message FMessage;
};

// Fixed texts: TypeChaineCourteN (u16 length, N UTF-16 units) and ANSI short strings (length
// byte, N bytes), from and to UTF-8 (ASCII and Latin-1 for ANSI).
Octets ChaineCourteUtf16(const std::string& AUtf8, size_t ACapacite);
// The same appended to A.
void AjouterChaineCourteUtf16(Octets& A, const std::string& AUtf8, size_t ACapacite);
std::string LireChaineCourteUtf16(const uint8_t* A, size_t ACapacite);
Octets ChaineCourteAnsi(const std::string& ATexte, size_t ACapacite);
std::string LireChaineCourteAnsi(const uint8_t* A, size_t ACapacite);

} // namespace orv::pair
