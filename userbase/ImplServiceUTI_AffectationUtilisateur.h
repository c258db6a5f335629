#pragma once
// The assignment service over the user base. Every operation checks the acting user's right
// first, then its own conditions, before its single write.

#include "platform/rtl/ResourceString.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_AffectationUtilisateur.h"

namespace orv {

ORV_RESOURCESTRING(ImplServiceUTI_AffectationUtilisateur_RS_NonAdministrateur, u"utilisateur non administrateur !!!")

class TServiceAffectationUtilisateur : public TServiceBaseUtilisateurs, public IServiceAffectationUtilisateur
{
    ORV_CLASSE(TServiceAffectationUtilisateur, TServiceBaseUtilisateurs)
    ORV_INTERFACES(TServiceBaseUtilisateurs, IServiceAffectationUtilisateur)
public:
    using TServiceBaseUtilisateurs::TServiceBaseUtilisateurs;

    // Into the built-in administrators group only a user who may be an administrator; the
    // table refuses a second assignment of a user on one data server.
    void Creer(uint32_t ANumeroServeurDonnees, uint32_t ANumeroUtilisateur, uint32_t ANumeroGroupe,
               uint32_t& ANumeroCree) override;
    // Any existing group, the administrators group included, whatever the user.
    void ModifierGroupe(uint32_t ANumeroAffectationUtilisateur, uint32_t ANumeroGroupe) override;
    void Supprimer(uint32_t ANumeroAffectationUtilisateur) override;

protected:
    void DeclarerProxies() override;
};

// Deletes the listed assignments, in order, through the assignment service of AListe, for an
// operation whose caller's right was checked already: the cascade is the program's own work, so
// that an administrator who loses his last administrators assignment on the way still finishes.
void SupprimerAffectationsEnCascade(TListeProxiesServicesInvocables* AListe, const TCardinalDynArray& AAffectations);

} // namespace orv
