#pragma once
// What screens and the administration call instead of the user base's services: each wrapper
// finds the service of the running user base, calls one operation and answers False for
// anything that raised (no base, no service, a refusal), so that a caller tests a Boolean. A
// caller that needs the reason calls the service itself.

#include "platform/rtl/ResourceString.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/ServiceUTI_AffectationUtilisateur.h"
#include "userbase/ServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ServiceUTI_Utilisateur.h"

namespace orv {

ORV_RESOURCESTRING(EnveloppesServicesUTI_RS_BaseNonChargee, u"Base utilisateurs non chargée")

class TListeProxiesServicesInvocables;

// The service of a list, or of a user base's list; "Service non recensé" when the interface is
// not registered there.
Ref<IServiceUtilisateur> GetServiceUtilisateur(TListeProxiesServicesInvocables* AListe);
Ref<IServiceUtilisateur> GetServiceUtilisateurDeBase(TBaseXiUTI* ABase);
Ref<IServiceAffectationUtilisateur> GetServiceAffectationUtilisateur(TListeProxiesServicesInvocables* AListe);
Ref<IServiceAffectationUtilisateur> GetServiceAffectationUtilisateurDeBase(TBaseXiUTI* ABase);
Ref<IServiceGroupeUtilisateurs> GetServiceGroupeUtilisateurs(TListeProxiesServicesInvocables* AListe);
Ref<IServiceGroupeUtilisateurs> GetServiceGroupeUtilisateursDeBase(TBaseXiUTI* ABase);

bool ModifierLoginUtilisateur(uint32_t ANumeroUtilisateur, const TypeLoginChiffre& ALogin);
bool ModifierNomUtilisateur(uint32_t ANumeroUtilisateur, const QString& ANom);
bool ModifierPrenomUtilisateur(uint32_t ANumeroUtilisateur, const QString& APrenom);
bool ModifierCiviliteUtilisateur(uint32_t ANumeroUtilisateur, const QString& ACivilite);
bool ModifierTelephoneFixeUtilisateur(uint32_t ANumeroUtilisateur, const QString& ATelFixe);
bool ModifierTelephonePortableUtilisateur(uint32_t ANumeroUtilisateur, const QString& ATelPortable);
bool ModifierMDPModifiableUtilisateur(uint32_t ANumeroUtilisateur, bool AMDPModifiable);
bool ModifierAdminPotentielUtilisateur(uint32_t ANumeroUtilisateur, bool AAdminPotentiel);
bool SupprimerUtilisateur(uint32_t ANumeroUtilisateur);
// Only for a user whose password may be changed, unless forced; the service's own rule applies
// on top.
bool ModifierMotDePasseUtilisateur(uint32_t ANumeroUtilisateur, const TypeMotDePasseChiffre& AMotDePasse, bool AForcer);

bool CreerGroupe(const QString& ANom, TypeGenreAutorisation AAutorisation,
                 const TypeConnexionAutoriseeGenreClientMetier& AConnexionAutorisee,
                 const TypeDroitsGenreClientMetier& ADroits, uint32_t& ANumeroCree);
bool ModifierNomGroupe(uint32_t ANumeroGroupe, const QString& ANom);
bool ModifierDeconnexionAutomatiqueGroupe(uint32_t ANumeroGroupe, bool AActive, int32_t ADelai);
// Never the administrators group's level, and nothing written for the same level.
bool ModifierAutorisationGroupe(uint32_t ANumeroGroupe, TypeGenreAutorisation AAutorisation);

bool CreerAffectation(const TypeAffectationUtilisateur& AAffectation, uint32_t& ANumeroCree);
bool SupprimerAffectation(uint32_t ANumeroAffectation);

} // namespace orv
