#pragma once
// What screens and the administration call instead of the user base's services: each wrapper
// finds the service of the running user base, calls one operation and answers False for
// anything that raised (no base, no service, a refusal), so that a caller tests a Boolean. A
// caller that needs the reason calls the service itself.

#include "platform/rtl/DynArray.h"
#include "platform/rtl/ResourceString.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/ServiceUTI_AffectationUtilisateur.h"
#include "userbase/ServiceUTI_EtatServeurSecondaire.h"
#include "userbase/ServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ServiceUTI_ServeurDonnees.h"
#include "userbase/ServiceUTI_ServeurSecondaire.h"
#include "userbase/ServiceUTI_Utilisateur.h"
#include "userbase/Type_DroitsFonctionnels.h"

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
Ref<IServiceServeurDonnees> GetServiceServeurDonnees(TListeProxiesServicesInvocables* AListe);
Ref<IServiceServeurDonnees> GetServiceServeurDonneesDeBase(TBaseXiUTI* ABase);
Ref<IServiceServeurSecondaire> GetServiceServeurSecondaire(TListeProxiesServicesInvocables* AListe);
Ref<IServiceServeurSecondaire> GetServiceServeurSecondaireDeBase(TBaseXiUTI* ABase);
Ref<IServiceEtatServeurSecondaire> GetServiceEtatServeurSecondaire(TListeProxiesServicesInvocables* AListe);
Ref<IServiceEtatServeurSecondaire> GetServiceEtatServeurSecondaireDeBase(TBaseXiUTI* ABase);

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

// Nothing written, and False, for the group's current rights; an administrators group keeps its
// rights.
bool ModifierDroitsGroupe(uint32_t ANumeroGroupe, TypeGenreClientMetier AGenreClientMetier,
                          const std::vector<uint8_t>& ADroits);
// With its users: the members the users table lets go (never the built-in users) are deleted
// after the group, each once. True only when every step succeeded; a failure stops where it
// happened.
bool SupprimerGroupe(uint32_t ANumeroGroupe, bool AAvecUtilisateurs);

bool CreerAffectation(const TypeAffectationUtilisateur& AAffectation, uint32_t& ANumeroCree);
bool SupprimerAffectation(uint32_t ANumeroAffectation);
// The user's group on the data server, its assignment made or changed as needed; nothing
// written when the user already has that group there.
bool AffecterUtilisateurGroupe(uint32_t ANumeroUtilisateur, uint32_t ANumeroGroupe, uint32_t ANumeroServeurDonnees);

bool CreerServeurDonnees(const QString& ANomSysteme, uint32_t& ANumeroCree);
bool ModifierNomSystemeServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& ANomSysteme);
bool ModifierNomPublieServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& ANomPublie);
bool ModifierNomBaseAssocieeServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& ANomBase);
bool ModifierAdresseIpEcouteServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& AAdresseIp);
bool ModifierPortTcpEcouteServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& APort);
bool ModifierAdresseIpEcouteAdminServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& AAdresseIp);
bool ModifierPortTcpEcouteAdminServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& APort);
bool ModifierAdressesIpLocalesServeurDonnees(uint32_t ANumeroServeurDonnees, TOpenArray<QString> AAdressesIp);
bool ModifierNomMachineLocaleServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& ANomMachine);
bool ModifierAdressePubliqueServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& AAdresse);
bool ModifierPortTcpPublicServeurDonnees(uint32_t ANumeroServeurDonnees, const QString& APort);
bool SupprimerServeurDonnees(uint32_t ANumeroServeurDonnees);

bool ModifierNomPublieServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& ANomPublie);
bool ModifierAdresseIpEcouteDonneesServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& AAdresseIp);
bool ModifierPortTcpEcouteDonneesServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& APort);
bool ModifierAdresseIpEcouteAdminDonneesServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& AAdresseIp);
bool ModifierPortTcpEcouteAdminDonneesServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& APort);
bool ModifierChiffreServeurSecondaire(uint32_t ANumeroServeurSecondaire, bool AChiffre);
bool ModifierRacineServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& ARacine);
bool ModifierAdressesIpLocalesDonneesServeurSecondaire(uint32_t ANumeroServeurSecondaire,
                                                       TOpenArray<QString> AAdressesIp);
bool ModifierNomMachineLocaleDonneesServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& ANomMachine);
bool ModifierUrlPubliqueDonneesServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& AUrl);
bool ModifierPortTcpPublicDonneesServeurSecondaire(uint32_t ANumeroServeurSecondaire, const QString& APort);

bool SignalerServeurSecondaireLance(uint32_t ANumeroServeurSecondaire, int32_t AIdentConnexion,
                                    const QString& ANomPosteHote);
bool SignalerServeurSecondaireEnService(uint32_t ANumeroServeurSecondaire, int32_t AIdentConnexion);

// The profile screen's rights of the group, as its first kind of business client's rights;
// False when the group is missing, has these rights already or is an administrators group.
bool EnregistrerDroitsProfil(uint32_t ANumeroGroupe, const TypeDroitsProfil& ADroitsProfil);
// What the profile screen shows of the group's rights, through its level's reading mask; with
// no base loaded, every right the upper levels show. Raises EExceptionArticleInexistant for a
// missing group.
TypeDroitsProfil LireDroitsProfil(uint32_t ANumeroGroupe);

} // namespace orv
