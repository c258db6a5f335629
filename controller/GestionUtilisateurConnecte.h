#pragma once
// The controller's acting-user context over its user base. Without a base in memory nobody can
// be found: the context keeps its identifiers, with an empty login, no article number and no
// super user, and every login check answers LoginInconnu.

#include "controller/I_AccesTableUtilisateurs.h"
#include "foundation/ObjetInterfacable.h"
#include "network/I_GestionUtilisateurConnecte.h"

namespace orv {

class TGestionUtilisateurConnecte : public TObjetInterfacable, public IGestionUtilisateurConnecte
{
    ORV_CLASSE(TGestionUtilisateurConnecte, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionUtilisateurConnecte)
public:
    // Nobody, not allowed.
    explicit TGestionUtilisateurConnecte(const Ref<IAccesTableUtilisateurs>& ABaseUtilisateurs);

    int32_t GetIdentConnexion() override { return FContexte.IdentConnexion; }
    int32_t GetIdentConnexionServeur() override { return FContexte.IdentConnexionServeur; }
    int32_t GetIdentComplementaire() override { return FContexte.IdentComplementaire; }
    uint8_t GetGenreUtilisateur() override { return FContexte.GenreUtilisateur; }
    // Read from the base when asked, as the article number is: setting the context happens for
    // every order received, and few of them ask for the login.
    TypeLoginChiffre GetLogin() override;
    uint32_t GetIdentUtilisateur() override { return FContexte.IdentUtilisateur; }
    uint32_t GetNumeroUtilisateur() override;
    uint32_t GetIdentEtendu() override { return FContexte.IdentEtendu; }
    uint32_t GetIdentUtilisateurEffectif() override;
    TypeStatutConnection GetStatut() override { return FContexte.Statut; }
    TypeContexteUtilisateurConnecte LireContexte() override { return FContexte; }
    using IGestionUtilisateurConnecte::DefinirContexte;
    void DefinirContexte(int32_t AIdentConnexion, int32_t AIdentConnexionServeur, int32_t AIdentComplementaire,
                         TypeStatutConnection AStatut, uint8_t AGenreUtilisateur, uint32_t AIdentUtilisateur,
                         uint32_t AIdentEtendu) override;
    void DefinirSuperUtilisateur() override;
    void Reinitialiser() override;
    bool EstSuperUtilisateur() override;
    // Every acting user is.
    bool EstAutorise() override { return true; }
    // The password is compared the way the stored one says (exactly, unless the record comes
    // from an old base whose passwords ignore case), never the way the given one asks: the
    // caller cannot make a check looser than the base.
    bool VerifierLoginMotDePasse(const TypeLoginChiffre& ALogin, const TypeMotDePasseChiffre& AMotDePasse,
                                 TypeResultatReponseLogin& AResultat, uint32_t& ANumeroUtilisateur) override;

private:
    // The acting user's record; False when the base has none with that ident.
    bool LireUtilisateur(TypeUtilisateur& AUtilisateur);

    Ref<IAccesTableUtilisateurs> FBaseUtilisateurs;
    TypeContexteUtilisateurConnecte FContexte;
};

} // namespace orv
