#pragma once
// A mail address as it is typed, imported or stored, read by the one mailbox grammar (a display
// name of words, quoted strings and comments, then one address between angle brackets; or a
// bare address with comments around it), and the address the envelope carries, which is sent
// as read or refused: it is never mended.

#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>

namespace orv {

ORV_RESOURCESTRING(AdresseEMail_RS_Vide, u"Une adresse électronique est vide.")
ORV_RESOURCESTRING(
    AdresseEMail_RS_CaractereInterdit_S,
    u"L'adresse électronique « %s » contient un blanc, un retour à la ligne, un caractère de contrôle, un caractère "
    u"non ASCII ou un caractère réservé (< > ( ) [ ] : ; , \\ \" hors de leur place).")
ORV_RESOURCESTRING(AdresseEMail_RS_SansArobase_S,
                   u"« %s » n'est pas une adresse électronique : il y faut une partie locale, un seul « @ » et un "
                   u"domaine.")
ORV_RESOURCESTRING(AdresseEMail_RS_PointMalPlace_S,
                   u"L'adresse électronique « %s » commence ou finit par un point, ou en compte deux de suite, "
                   u"dans sa partie locale ou son domaine.")
ORV_RESOURCESTRING(AdresseEMail_RS_TropLongue_SD, u"L'adresse électronique « %s » dépasse %d caractères.")
ORV_RESOURCESTRING(AdresseEMail_RS_NonFerme_S,
                   u"« %s » contient un guillemet, une parenthèse ou un chevron qui n'est pas refermé (ou pas ouvert).")
ORV_RESOURCESTRING(AdresseEMail_RS_Groupe_S, u"« %s » est un groupe d'adresses, pas une adresse électronique.")
ORV_RESOURCESTRING(AdresseEMail_RS_Plusieurs_S,
                   u"« %s » contient plusieurs adresses électroniques, une seule y est attendue.")
ORV_RESOURCESTRING(AdresseEMail_RS_NomEnAdresse_S,
                   u"Dans « %s », le nom placé devant l'adresse se lit lui-même comme une adresse ou une liste : "
                   u"mettez-le entre guillemets.")

// The longest address an envelope carries (RFC 5321 §4.5.3.1.3: 256 with its angle brackets).
inline constexpr int LongueurMaxAdresseEMail = 254;

struct TypeAdresseEMailLue
{
    // The display name with its quotes taken off and its escapes read; empty when there is none.
    QString Nom;
    // The address the envelope takes; empty when the entry is refused.
    QString Adresse;
    // Why the entry is not one sendable address; empty when it is.
    QString Erreur;
    bool Valide() const { return Erreur.isEmpty(); }
};

// One entry: "Name <a@x>", "\"Name\" <a@x>", "<a@x>", "a@x", "a@x (comment)".
TypeAdresseEMailLue LireAdresseEMail(const QString& AEntree);
// Why an address, as the envelope carries it between its angle brackets, is not one that may be
// sent; empty when it may. It holds no blank, control, comment, group, unbalanced quote or
// character beyond ASCII: a local part (dot-atom or quoted) and a domain (or an address literal)
// either side of one "@".
QString ErreurAdresseEnveloppe(const QString& AAdresse);
// The entries of a list, split at the ";" that stand outside quotes, comments and angle
// brackets; blank entries dropped. An unclosed quote runs to the end: its entry is then refused.
QStringList DecouperListeAdressesEMail(const QString& AListe);
// Why a field typed or imported is not what it should be: one entry (AUneSeule) or a list of
// entries separated by ";", each one sendable address. An empty field gives no reason: whether
// one is needed is the caller's.
QString ErreurChampAdressesEMail(const QString& AChamp, bool AUneSeule);

} // namespace orv
