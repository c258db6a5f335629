#pragma once
// The connection the import benchmarks act through: the super user, nothing else of a connection
// being asked.

#include "foundation/ObjetInterfacable.h"
#include "network/I_GestionUtilisateurConnecte.h"

namespace orv::banc {

class TConnecteBanc : public TObjetInterfacable, public IGestionUtilisateurConnecte
{
    ORV_INTERFACES(TObjetInterfacable, IGestionUtilisateurConnecte)
public:
    int32_t GetIdentConnexion() override { return 0; }
    int32_t GetIdentConnexionServeur() override { return 0; }
    int32_t GetIdentComplementaire() override { return 0; }
    uint8_t GetGenreUtilisateur() override { return 0; }
    TypeLoginChiffre GetLogin() override { return TypeLoginChiffre(); }
    uint32_t GetIdentUtilisateur() override { return 0; }
    uint32_t GetNumeroUtilisateur() override { return 0; }
    uint32_t GetIdentEtendu() override { return 0; }
    uint32_t GetIdentUtilisateurEffectif() override { return 0; }
    TypeStatutConnection GetStatut() override { return TypeStatutConnection::AutoriseModif; }
    TypeContexteUtilisateurConnecte LireContexte() override { return TypeContexteUtilisateurConnecte(); }
    using IGestionUtilisateurConnecte::DefinirContexte;
    void DefinirContexte(int32_t, int32_t, int32_t, TypeStatutConnection, uint8_t, uint32_t, uint32_t) override {}
    void DefinirSuperUtilisateur() override {}
    void Reinitialiser() override {}
    bool EstSuperUtilisateur() override { return true; }
    bool EstAutorise() override { return true; }
    bool VerifierLoginMotDePasse(const TypeLoginChiffre&, const TypeMotDePasseChiffre&,
                                 TypeResultatReponseLogin& AResultat, uint32_t& ANumeroUtilisateur) override
    {
        AResultat = TypeResultatReponseLogin::LoginInconnu;
        ANumeroUtilisateur = 0;
        return false;
    }
};

} // namespace orv::banc
