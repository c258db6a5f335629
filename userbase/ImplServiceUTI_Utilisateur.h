#pragma once
// The user service over the user base. Every operation checks the acting user's right first,
// then the operation's own conditions, before its single write, so a refused call changes
// nothing and tells nobody; the deletion, which writes several articles, runs in one real
// transaction of the base, and the changes it tells wait on that transaction: they reach the
// handlers only once it is validated.

#include "platform/rtl/ResourceString.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_Utilisateur.h"

#include <chrono>
#include <optional>
#include <set>

namespace orv {

ORV_RESOURCESTRING(ImplServiceUTI_Utilisateur_RS_GenreUniqueExistant,
                   u"Un utilisateur de ce genre \"unique\" existe déjà !!")
ORV_RESOURCESTRING(ImplServiceUTI_Utilisateur_RS_NomVide, u"Un utilisateur doit avoir un nom !!")
ORV_RESOURCESTRING(ImplServiceUTI_Utilisateur_RS_LoginVide, u"Un utilisateur ne peut pas avoir un login vide !!")
ORV_RESOURCESTRING(ImplServiceUTI_Utilisateur_RS_ModificationMotDePasseRefusee,
                   u"Autorisation de modification du mot de passe refusée")
ORV_RESOURCESTRING(ImplServiceUTI_Utilisateur_RS_CASDejaAffecte,
                   u"Modification de l'identifiant CAS interdite car déjà affecté à un autre utilisateur")
ORV_RESOURCESTRING(ImplServiceUTI_Utilisateur_RS_CASDejaRenseigne,
                   u"Modification de l'identifiant CAS interdite car une valeur est déjà renseignée")

class TServiceUtilisateur : public TServiceBaseUtilisateurs, public IServiceUtilisateur
{
    ORV_CLASSE(TServiceUtilisateur, TServiceBaseUtilisateurs)
    ORV_INTERFACES(TServiceBaseUtilisateurs, IServiceUtilisateur)
public:
    using TServiceBaseUtilisateurs::TServiceBaseUtilisateurs;

    void Creer(const QString& ACivilite, const QString& ANom, const QString& APrenom, const TypeLoginChiffre& ALogin,
               TypeGenreUtilisateur AGenre, uint32_t& ANumeroCree) override;
    void ModifierCivilite(uint32_t ANumeroUtilisateur, const QString& ACivilite) override;
    void ModifierNom(uint32_t ANumeroUtilisateur, const QString& ANom) override;
    void ModifierPrenom(uint32_t ANumeroUtilisateur, const QString& APrenom) override;
    void ModifierLogin(uint32_t ANumeroUtilisateur, const TypeLoginChiffre& ALogin) override;
    // Not the write right: the super user changes anyone's password, a user his own when his
    // record lets him.
    void ModifierMotDePasse(uint32_t ANumeroUtilisateur, const TypeMotDePasseChiffre& AMotDePasse) override;
    void ModifierAdminPotentiel(uint32_t ANumeroUtilisateur, bool AAdminPotentiel) override;
    void ModifierMDPModifiable(uint32_t ANumeroUtilisateur, bool AMDPModifiable) override;
    void ModifierEmail(uint32_t ANumeroUtilisateur, const QString& AEmail) override;
    void ModifierTelephonePortable(uint32_t ANumeroUtilisateur, const QString& ATelPortable) override;
    void ModifierTelephoneFixe(uint32_t ANumeroUtilisateur, const QString& ATelFixe) override;
    void ModifierIdentifiantLDAP(uint32_t ANumeroUtilisateur, const QString& AIdentifiantLDAP) override;
    // A CAS identifier is set once: to change it, it is emptied first.
    void ModifierIdentifiantCAS(uint32_t ANumeroUtilisateur, const QString& AIdentifiantCAS) override;
    // Empties each listed user's CAS identifier; a user that cannot be changed is passed over.
    // Only a caller without the write right is refused, as a whole. Served by a server that runs
    // a call's rest in turns (TPorteeSuiteAppel), the users are emptied a piece at a time, each
    // user in the turn that reaches him, whole; the answer comes after the last. A caller whose
    // right goes between two turns has the rest refused.
    void EffacerIdentifiantCASTableau(TOpenArray<uint32_t> ATableauUtilisateurs) override;
    void CreerOrphealUtilisateur(uint32_t ANumeroUtilisateur, const QString& AEmail,
                                 const TypeMotDePasseChiffre& AMotDePasse) override;
    // The user's assignments, then the user; all or nothing.
    void Supprimer(uint32_t ANumeroUtilisateur) override;

protected:
    void DeclarerProxies() override;

private:
    // Empties the users of ANumeros from ADebut on that AVus has not met (and adds them), until
    // ADuree has passed after a user (none: to the end); where it stopped.
    size_t EffacerIdentifiantsCAS(const uint32_t* ANumeros, size_t ANombre, size_t ADebut,
                                  std::set<uint32_t>& AVus, std::optional<std::chrono::nanoseconds> ADuree);
    // Reads the user (EExceptionArticleInexistant when missing), lets AChanger change the
    // record, writes it back and tells the change.
    template <class F>
    void Modifier(uint32_t ANumeroUtilisateur, F AChanger);
    void Ecrire(uint32_t ANumeroUtilisateur, const TypeUtilisateur& AUtilisateur);
};

} // namespace orv
