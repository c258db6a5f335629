#pragma once
// The small text routines every subsystem relies on. Strings are UTF-16; positions are
// 1-based; blanks are the space and the tab.

#include "platform/rtl/ResourceString.h"
#include "platform/text/Encoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(Chaine_RS_TableauChainesMalForme, u"Chaîne de caractères tronquée")

// Position of the last occurrence of the character, 0 when absent.
int DernierePositionCaractere(QChar ACaractere, const QString& ATexte);
// Removes every occurrence of each character of ACaracteres (exact comparison).
void SupprimerCaracteres(QString& ATexte, const QString& ACaracteres);
// Remove the leading, trailing, or both runs of blanks; answer how many went.
int SupprimerBlancsDebut(QString& ATexte);
int SupprimerBlancsFin(QString& ATexte);
int SupprimerBlancs(QString& ATexte);
// Answers the part before the first occurrence of ACaractere and leaves the part after it in
// ATexte; without the character, answers the whole text and empties ATexte.
QString ExtraireJusquACaractere(QString& ATexte, QChar ACaractere);
// The same with a separator string (an empty separator is never found).
QString ExtraireJusquAChaine(QString& ATexte, const QString& ASeparateur);
bool EstChiffre(QChar ACaractere);
bool CaractereDansChaine(QChar ACaractere, const QString& AChaine);
// Cuts at each separator, empty pieces kept; the piece that reaches AMaximum takes the rest
// of the text. AMaximum 0 gives no piece, a negative AMaximum no limit; an empty separator
// gives the whole text.
QStringList DecouperChaineEnTableau(const QString& ATexte, const QString& ASeparateur, int AMaximum);
QString JoindreChaines(const QString& ASeparateur, const QStringList& AChaines);
// The locale comparison with comparison flags (NORM_IGNORECASE, NORM_IGNORENONSPACE,
// SORT_STRINGSORT): -1, 0 or 1.
int ComparerChainesLocale(const QString& AGauche, const QString& ADroite, uint32_t AFlags);
// Every element followed by the terminator, the terminator and the escape character escaped.
QString TableauChainesVersChaine(const QStringList& AChaines, QChar ATerminateur, QChar AEchappement);
// The inverse; raises Exception (Chaine_RS_TableauChainesMalForme) when the text does not end
// with a terminator or ends with an escape character.
QStringList ChaineVersTableauChaines(const QString& ATexte, QChar ATerminateur, QChar AEchappement);

// Frees an encoding unless it is a shared standard one; the variable becomes nil.
void LibererEncodage(const TEncoding*& AEncodage);
// Sets AEncodage from the buffer's byte-order mark (ADefaut without one) and answers the
// mark's length.
int DetecterEncodage(QByteArrayView ATampon, const TEncoding*& AEncodage, const TEncoding* ADefaut);
// The text through the encoding and back: what the encoding cannot hold is replaced.
QString ConvertirParEncodage(const QString& ATexte, const TEncoding* AEncodage);
bool ContientCaracteresNonAscii(const QString& ATexte);
// ASCII with best fit, spaces as "_", without the characters ?*,"~/\<>:|.
QString ChaineVersNomFichierAscii(const QString& ATexte);
// Mode 1: lower case; mode 3: lower case, then ASCII with best fit; other modes: unchanged.
QString NormaliserChaine(const QString& ATexte, uint32_t AMode);

} // namespace orv
