#pragma once
// The assistance form's rules without its window: the sender's label with the customer
// reference, what a typed telephone becomes, and which field a refused sending points at.

#include "messaging/CourrierAssistance.h"
#include "platform/rtl/ResourceString.h"

#include <QString>

#include <optional>

namespace orv {

ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Titre, u"Poser une question au service d'assistance")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_NomEtablissement, u"Nom de l'établissement :")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_NomExpediteur, u"Nom de l'expéditeur")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_RefClient, u"Réf. client :")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Telephone, u"Téléphone :")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Direct, u"Direct")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Standard, u"Standard")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Contact, u"Nom de votre contact :")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_MailDest, u"E-Mail du destinataire :")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Description, u"Description du problème :")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Obligatoire, u"Les champs marqués d'un astérisque (*) sont obligatoires.")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Envoyer, u"Envoyer")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_Annuler, u"Annuler")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_ChampObligatoire, u"Un des champs obligatoires n'est pas rempli.")
ORV_RESOURCESTRING(FicheCourrierAssistance_RS_EnvoiImpossible, u"Envoi impossible !")
ORV_RESOURCESTRING(SupEnvoiBaseAssistance_RS_VerificationConnexion,
                   u"Vérification de la connexion au serveur de messagerie")

// The telephone's input mask: six optional pairs of digits, "-" where none is typed.
inline constexpr char16_t MasqueTelephoneAssistance[] = u"00 00 00 00 00 00;-";
inline constexpr int LongueurMaxTelephoneAssistance = 17;
inline constexpr int LongueurMaxChampAssistance = 200;

// "Nom de l'expéditeur (Réf. client : <reference>) :", the spaces inside the bracket and before the
// last ":" no-break ones.
QString LibelleNomExpediteurAssistance(const QString& AReferenceClient);

// A typed telephone: stored without blanks, shown again through the mask.
struct TypeTelephoneAssistance
{
    QString Stocke;
    QString Affiche;
};
TypeTelephoneAssistance SaisieTelephoneAssistance(const QString& ATexte);
// What leaving the telephone field (AEntree false: only when its text was modified) or Enter in
// it (AEntree true: at once) gives. A click elsewhere that ends another pending in-place input
// only ends it: nothing then, as for an unmodified field left.
std::optional<TypeTelephoneAssistance> TelephoneAValider(const QString& ATexte, bool AEntree, bool AModifie);

// The control a refused sending focuses (empty: the form closes).
QString ChampRefusAssistance(TCourrierAssistance::TypeErreurConformiteInfos AErreur);

} // namespace orv
