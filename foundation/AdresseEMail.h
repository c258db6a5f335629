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
// A refused character is named with its place in the text quoted (from 1).
ORV_RESOURCESTRING(AdresseEMail_RS_Blanc_SD, u"L'adresse électronique « %s » contient un blanc (caractère %d).")
ORV_RESOURCESTRING(AdresseEMail_RS_RetourLigne_SD,
                   u"L'adresse électronique « %s » contient un retour à la ligne (caractère %d).")
ORV_RESOURCESTRING(AdresseEMail_RS_Controle_SSD,
                   u"L'adresse électronique « %s » contient un caractère de contrôle (%s, caractère %d).")
ORV_RESOURCESTRING(AdresseEMail_RS_NonAscii_SSSD,
                   u"L'adresse électronique « %s » contient « %s » (%s, caractère %d), qui n'est pas un caractère ASCII : "
                   u"une partie locale n'en porte pas.")
ORV_RESOURCESTRING(AdresseEMail_RS_NonAsciiDomaine_SSSDS,
                   u"L'adresse électronique « %s » contient « %s » (%s, caractère %d), qui n'est pas un caractère ASCII, "
                   u"dans son domaine : écrivez le domaine sous sa forme « xn-- », ici « %s ».")
ORV_RESOURCESTRING(AdresseEMail_RS_NonAsciiDomaineSansForme_SSSD,
                   u"L'adresse électronique « %s » contient « %s » (%s, caractère %d), qui n'est pas un caractère ASCII, "
                   u"dans son domaine : un domaine s'écrit en ASCII, un nom accentué sous sa forme « xn-- ».")
ORV_RESOURCESTRING(AdresseEMail_RS_Reserve_SSD,
                   u"L'adresse électronique « %s » contient « %s » (caractère %d), qui n'a pas sa place hors de "
                   u"guillemets dans une partie locale.")
ORV_RESOURCESTRING(AdresseEMail_RS_ReserveDomaine_SSD,
                   u"L'adresse électronique « %s » contient « %s » (caractère %d) dans son domaine, qui ne porte que "
                   u"des lettres, des chiffres, des tirets et des points.")
ORV_RESOURCESTRING(AdresseEMail_RS_ApresAdresse_SSD,
                   u"« %s » contient « %s » (caractère %d) après l'adresse : seuls des blancs et des commentaires "
                   u"peuvent la suivre.")
ORV_RESOURCESTRING(AdresseEMail_RS_SansArobase_S,
                   u"« %s » n'est pas une adresse électronique : il y faut une partie locale, un seul « @ » et un "
                   u"domaine.")
ORV_RESOURCESTRING(AdresseEMail_RS_PointMalPlace_S,
                   u"L'adresse électronique « %s » commence ou finit par un point, ou en compte deux de suite, "
                   u"dans sa partie locale ou son domaine.")
ORV_RESOURCESTRING(AdresseEMail_RS_TropLongue_SD, u"L'adresse électronique « %s » dépasse %d caractères.")
ORV_RESOURCESTRING(AdresseEMail_RS_PartieLocaleLongue_SD,
                   u"L'adresse électronique « %s » a une partie locale (avant « @ ») de plus de %d caractères.")
ORV_RESOURCESTRING(AdresseEMail_RS_EtiquetteLongue_SSD,
                   u"L'adresse électronique « %s » a dans son domaine la partie « %s », de plus de %d caractères.")
ORV_RESOURCESTRING(AdresseEMail_RS_Tiret_SS,
                   u"L'adresse électronique « %s » a dans son domaine la partie « %s », qui commence ou finit par un "
                   u"tiret.")
ORV_RESOURCESTRING(AdresseEMail_RS_Litteral_SS,
                   u"L'adresse électronique « %s » a pour domaine « %s », ni une adresse IPv4 (quatre nombres de 0 à "
                   u"255 séparés par des points, « [192.0.2.1] ») ni une adresse IPv6 marquée (« [IPv6:2001:db8::1] »).")
ORV_RESOURCESTRING(AdresseEMail_RS_NonFerme_S,
                   u"« %s » contient un guillemet, une parenthèse ou un chevron qui n'est pas refermé (ou pas ouvert).")
ORV_RESOURCESTRING(AdresseEMail_RS_Groupe_S, u"« %s » est un groupe d'adresses, pas une adresse électronique.")
ORV_RESOURCESTRING(AdresseEMail_RS_Mailto_S,
                   u"« %s » est un lien « mailto: », pas une adresse électronique : écrivez l'adresse sans « mailto: ».")
ORV_RESOURCESTRING(AdresseEMail_RS_Plusieurs_S,
                   u"« %s » contient plusieurs adresses électroniques, une seule y est attendue.")
ORV_RESOURCESTRING(AdresseEMail_RS_PlusieursListe_S,
                   u"« %s » contient plusieurs adresses électroniques : dans ce champ, séparez-les par « ; ».")
ORV_RESOURCESTRING(AdresseEMail_RS_NomEnAdresse_S,
                   u"Dans « %s », le nom placé devant l'adresse se lit lui-même comme une adresse ou une liste : "
                   u"mettez-le entre guillemets.")

// The longest address an envelope carries (RFC 5321 §4.5.3.1.3: 256 with its angle brackets).
inline constexpr int LongueurMaxAdresseEMail = 254;
// The longest local part (RFC 5321 §4.5.3.1.1) and the longest label of a domain (RFC 1035
// §2.3.4). A domain's own bound (255) is within the address's.
inline constexpr int LongueurMaxPartieLocale = 64;
inline constexpr int LongueurMaxEtiquette = 63;

struct TypeAdresseEMailLue
{
    // The display name with its quotes taken off and its escapes read; empty when there is none.
    QString Nom;
    // The address the envelope takes; empty when the entry is refused.
    QString Adresse;
    // Why the entry is not one sendable address; empty when it is.
    QString Erreur;
    // Refused for holding several addresses not split by ";" (commas, or two in angle brackets).
    bool Plusieurs = false;
    bool Valide() const { return Erreur.isEmpty(); }
};

// One entry: "Name <a@x>", "\"Name\" <a@x>", "<a@x>", "a@x", "a@x (comment)".
TypeAdresseEMailLue LireAdresseEMail(const QString& AEntree);
// Why an address, as the envelope carries it between its angle brackets, is not one that may be
// sent; empty when it may. It holds no blank, control, comment, group, unbalanced quote or
// character beyond ASCII: a local part (dot-atom or quoted, at most 64 characters) and a domain
// (labels of letters, digits and inner hyphens, at most 63 each, joined by dots; or an IPv4 or
// tagged IPv6 address literal) either side of one "@".
QString ErreurAdresseEnveloppe(const QString& AAdresse);
// The entries of a list, split at the ";" that stand outside quotes, comments and angle
// brackets; the ";" that ends a group ("undisclosed-recipients:;") stays with it, whole as it was
// typed; blank entries dropped. An unclosed quote runs to the end: its entry is then refused.
QStringList DecouperListeAdressesEMail(const QString& AListe);
// Why a field typed or imported is not what it should be: one entry (AUneSeule) or a list of
// entries separated by ";", each one sendable address (an entry of several addresses is told to
// use ";"). An empty field gives no reason: whether
// one is needed is the caller's.
QString ErreurChampAdressesEMail(const QString& AChamp, bool AUneSeule);

} // namespace orv
