#pragma once
// The light stream cipher that keeps passwords and logins out of clear text in memory, in
// files and on the network. A ciphered value is a 4-byte random seed followed by the body:
// the clear bytes padded with 1 to 16 bytes equal to the pad count up to a multiple of 16,
// ciphered with the seed as key.

#include "foundation/GrainesChiffrementTramontis.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace orv {

ORV_RESOURCESTRING(ChiffrementTramontis_RS_ErreurDechiffrement, u"Erreur de déchiffrement.")
ORV_RESOURCESTRING(ChiffrementTramontis_RS_TamponTailleImpaire,
                   u"La mémoire tampon de chiffrement doit être de taille paire")

// The process-wide starting words; the defaults until a setting replaces them.
void DefinirGrainesChiffrementTramontis(const TGrainesChiffrementTramontis& AGraines);
TGrainesChiffrementTramontis GrainesChiffrementTramontis();

uint32_t GenererGraineAleatoire();

// Ciphers (or deciphers: the same operation) ATaille bytes in place with the key bytes.
// An odd size raises ERangeError.
void ChiffrerTampon(void* ATampon, int ATaille, const void* ACle, int ATailleCle);

void ChiffrerOctets(const QByteArray& AClair, QByteArray& AChiffre);
// The value ciphered with the given seed: for tests and for values that must not change.
QByteArray ChiffrerOctetsAvecGraine(const QByteArray& AClair, uint32_t AGraine);
bool TryDechiffrerOctets(const QByteArray& AChiffre, QByteArray& AClair);
// Whether TryDechiffrerOctets would succeed, without keeping or allocating the clear bytes.
bool ValeurDechiffrable(const QByteArray& AChiffre);
// ValeurDechiffrable of both values, deciphered side by side: about the time of one. True when
// both are.
bool ValeursDechiffrables(const QByteArray& AA, const QByteArray& AB, bool& AValideA, bool& AValideB);
// The same, each clear text that deciphers shown to AVoir (0 for AA, 1 for AB) before it is
// wiped: a reader that needs the clear text next takes it there rather than deciphering again.
using TVoirOctetsClairs = std::function<void(int AQuelle, const char* AOctets, qsizetype ATaille)>;
bool ValeursDechiffrables(const QByteArray& AA, const QByteArray& AB, bool& AValideA, bool& AValideB,
                          const TVoirOctetsClairs& AVoir);
// The clear bytes written at ATampon, which has room for ATaille bytes (AChiffre's size is
// always enough): their count, -1 when the value is malformed or the room too small. Whatever
// was written is the caller's to wipe.
qsizetype DechiffrerOctetsDans(const QByteArray& AChiffre, char* ATampon, qsizetype ATaille);
void DechiffrerOctets(const QByteArray& AChiffre, QByteArray& AClair);

void ChiffrerChaine(const QString& ATexte, QByteArray& AChiffre);
bool TryDechiffrerChaine(const QByteArray& AChiffre, QString& ATexte);
void DechiffrerChaine(const QByteArray& AChiffre, QString& ATexte);

// -1, 0 or 1; raises where a value cannot be deciphered.
int ComparerValeursChiffrees(const QByteArray& AGauche, const QByteArray& ADroite, uint32_t AModeComparaison);

// The old fixed forms: a 4-byte seed, then the remainder ciphered with it. The remainder is
// deciphered into ASortie, at most ATailleSortie bytes; a size below the seed, odd, or a
// remainder larger than the output raises "Erreur de déchiffrement.".
void DechiffrerTamponV1(const void* ATampon, int ATaille, void* ASortie, int ATailleSortie);
// The UTF-16 characters of an old form up to the first #0.
QString DechiffrerChaineV1(const void* ATampon, int ATaille);

} // namespace orv
