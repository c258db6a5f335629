#pragma once
// Who acts: the user on whose behalf the controller is working at this moment (the
// administrator of the screens, the super user when the program acts by itself, or the user of
// the connection whose order runs). The user base's services check this user's rights before
// they change anything. The context is one value for the whole process, on the main thread:
// whoever changes it for a while puts it back (TPorteeContexteUtilisateurConnecte).

#include "foundation/DictionnaireExtensions.h"
#include "foundation/MotDePasseChiffre.h"
#include "network/Autorisation.h"
#include "network/Type_ResultatReponseLogin.h"
#include "platform/com/Interface.h"

#include <cstdint>

namespace orv {

// The values that make a context, in the order DefinirContexte takes them.
struct TypeContexteUtilisateurConnecte
{
    int32_t IdentConnexion = 0;
    int32_t IdentConnexionServeur = 0;
    int32_t IdentComplementaire = 0;
    TypeStatutConnection Statut = TypeStatutConnection::NonAutorise;
    uint8_t GenreUtilisateur = 0;
    uint32_t IdentUtilisateur = 0;
    uint32_t IdentEtendu = 0;

    bool operator==(const TypeContexteUtilisateurConnecte&) const = default;
};

struct IGestionUtilisateurConnecte : IInterface
{
    static constexpr TGUID IID = "{67DCD5DF-C569-45F7-A1B5-102C96758BC6}"_guid;

    // The network connection of the acting user (0 for none), its connection on the upper
    // server, and a third identifier of the context.
    virtual int32_t GetIdentConnexion() = 0;
    virtual int32_t GetIdentConnexionServeur() = 0;
    virtual int32_t GetIdentComplementaire() = 0;
    // The kind of user of the connection; 0 for a user of the base.
    virtual uint8_t GetGenreUtilisateur() = 0;
    // The acting user's login; the empty text when the user is not in the base.
    virtual TypeLoginChiffre GetLogin() = 0;
    // The "Ident" of the acting user's record; 0 for none.
    virtual uint32_t GetIdentUtilisateur() = 0;
    // The article number of that record in the users table; 0 when there is none.
    virtual uint32_t GetNumeroUtilisateur() = 0;
    virtual uint32_t GetIdentEtendu() = 0;
    // The extended identifier for a user of another kind than the base's, else the ident.
    virtual uint32_t GetIdentUtilisateurEffectif() = 0;
    virtual TypeStatutConnection GetStatut() = 0;
    virtual TypeContexteUtilisateurConnecte LireContexte() = 0;
    // Sets the seven values; the login follows the user's record, empty when none has the ident.
    virtual void DefinirContexte(int32_t AIdentConnexion, int32_t AIdentConnexionServeur, int32_t AIdentComplementaire,
                                 TypeStatutConnection AStatut, uint8_t AGenreUtilisateur, uint32_t AIdentUtilisateur,
                                 uint32_t AIdentEtendu) = 0;
    // The base's super user, allowed to change everything, on no connection.
    virtual void DefinirSuperUtilisateur() = 0;
    // Nobody, not allowed.
    virtual void Reinitialiser() = 0;
    virtual bool EstSuperUtilisateur() = 0;
    virtual bool EstAutorise() = 0;
    // Checks a login and its password against the users table. AResultat tells LoginOk,
    // LoginInconnu or MotDePasseIncorrect; ANumeroUtilisateur the article number of the login's
    // user, 0 when no user has it. True only for LoginOk.
    virtual bool VerifierLoginMotDePasse(const TypeLoginChiffre& ALogin, const TypeMotDePasseChiffre& AMotDePasse,
                                         TypeResultatReponseLogin& AResultat, uint32_t& ANumeroUtilisateur) = 0;

    void DefinirContexte(const TypeContexteUtilisateurConnecte& A)
    {
        DefinirContexte(A.IdentConnexion, A.IdentConnexionServeur, A.IdentComplementaire, A.Statut, A.GenreUtilisateur,
                        A.IdentUtilisateur, A.IdentEtendu);
    }

protected:
    ~IGestionUtilisateurConnecte() = default;
};

// The registered manager; nil when none is registered or off the main thread.
inline Ref<IGestionUtilisateurConnecte> GetGestionUtilisateurConnecte()
{
    return GetExtensionInterface<IGestionUtilisateurConnecte>();
}

// Keeps the context found at construction and puts it back at the end of the scope, whether
// the work done inside returns or raises.
class TPorteeContexteUtilisateurConnecte
{
public:
    explicit TPorteeContexteUtilisateurConnecte(IGestionUtilisateurConnecte& AGestion)
        : FGestion(&AGestion), FContexte(AGestion.LireContexte())
    {}
    ~TPorteeContexteUtilisateurConnecte() { FGestion->DefinirContexte(FContexte); }
    TPorteeContexteUtilisateurConnecte(const TPorteeContexteUtilisateurConnecte&) = delete;
    TPorteeContexteUtilisateurConnecte& operator=(const TPorteeContexteUtilisateurConnecte&) = delete;

    const TypeContexteUtilisateurConnecte& ContexteSauve() const { return FContexte; }

private:
    Ref<IGestionUtilisateurConnecte> FGestion;
    TypeContexteUtilisateurConnecte FContexte;
};

} // namespace orv
