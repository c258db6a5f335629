#pragma once
// The acting user of the controller: the administrator of the screens, the super user when the
// program acts by itself, or the user of the connection whose order runs. One context for the
// whole process, registered in the extension registry; a caller that changes it for a while
// reads it first and sets it back.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/MotDePasseChiffre.h"
#include "network/Autorisation.h"
#include "platform/com/Interface.h"

#include <cstdint>

namespace orv {

enum class TypeResultatReponseLogin : uint8_t;

// The seven values of the context, in the order DefinirContexte takes them.
struct TypeContexteUtilisateurConnecte
{
    int32_t IdentConnexion = 0;
    int32_t IdentConnexionServeur = 0;
    int32_t IdentComplementaire = 0;
    TypeStatutConnection Statut = TypeStatutConnection::NonAutorise;
    uint8_t GenreUtilisateur = 0;
    int32_t IdentUtilisateur = 0;
    uint32_t IdentEtendu = 0;
};

struct IGestionUtilisateurConnecte : IInterface
{
    static constexpr TGUID IID = "{67DCD5DF-C569-45F7-A1B5-102C96758BC6}"_guid;
    virtual int32_t GetIdentConnexion() = 0;
    virtual int32_t GetIdentConnexionServeur() = 0;
    virtual int32_t GetIdentComplementaire() = 0;
    virtual uint8_t GetGenreUtilisateur() = 0;
    virtual TypeLoginChiffre GetLogin() = 0;
    virtual int32_t GetIdentUtilisateur() = 0;
    // The article number of the acting user's record; 0 when there is none.
    virtual int32_t GetNumeroUtilisateur() = 0;
    virtual uint32_t GetIdentEtendu() = 0;
    // IdentEtendu for a user of another kind than 0, else IdentUtilisateur.
    virtual int32_t GetIdentUtilisateurEffectif() = 0;
    virtual TypeStatutConnection GetStatut() = 0;
    virtual TypeContexteUtilisateurConnecte LireContexte() = 0;
    virtual void DefinirContexte(int32_t AIdentConnexion, int32_t AIdentConnexionServeur, int32_t AIdentComplementaire,
                                 TypeStatutConnection AStatut, uint8_t AGenreUtilisateur, int32_t AIdentUtilisateur,
                                 uint32_t AIdentEtendu) = 0;
    virtual void DefinirSuperUtilisateur() = 0;
    virtual void Reinitialiser() = 0;
    virtual bool EstSuperUtilisateur() = 0;
    virtual bool EstAutorise() = 0;
    virtual bool VerifierLoginMotDePasse(const TypeLoginChiffre& ALogin, const TypeMotDePasseChiffre& AMotDePasse,
                                         TypeResultatReponseLogin& AResultat, int32_t& ANumeroUtilisateur) = 0;

protected:
    ~IGestionUtilisateurConnecte() = default;
};

// Nil when none is registered.
inline Ref<IGestionUtilisateurConnecte> GetGestionUtilisateurConnecte()
{
    return GetExtensionInterface<IGestionUtilisateurConnecte>();
}

} // namespace orv
