#pragma once
// The group service over the user base. Every operation checks the acting user's right first,
// then its own conditions, before its write; the deletion, which writes several articles, runs
// in one real transaction of the base.

#include "platform/rtl/ResourceString.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_GroupeUtilisateurs.h"

namespace orv {

ORV_RESOURCESTRING(ImplServiceUTI_GroupeUtilisateurs_RS_AdminExistant,
                   u"un groupe utilisateurs de type \"Admin\" existe déjà !!")
ORV_RESOURCESTRING(ImplServiceUTI_GroupeUtilisateurs_RS_DroitsTropLongs_D,
                   u"Droits fonctionnels refusés : %d octets pour %d au plus")
ORV_RESOURCESTRING(ImplServiceUTI_GroupeUtilisateurs_RS_DelaiNegatif_D,
                   u"Délai de déconnexion automatique refusé : %d secondes est négatif")

// The stored form of a rights set: 256 rights, one bit each.
inline constexpr int32_t TailleMaxDroitsGroupe = 32;
// Raises ImplServiceUTI_GroupeUtilisateurs_RS_DroitsTropLongs_D for rights of more bytes than a
// set holds: what the bodies check of each rights array, and the protocol's reading of its count.
void VerifierNombreOctetsDroits(int64_t ANombre);
// The same check on the rights of each client kind: a new group's go through it first after the
// write right, a merged group's before it is written.
void VerifierNombresOctetsDroits(const TypeDroitsGenreClientMetier& ADroits);
// Raises ImplServiceUTI_GroupeUtilisateurs_RS_DelaiNegatif_D for a negative disconnection delay:
// the body's check, and a merged group's on its stored 32 bits read as the body reads them (past
// 2^31 they are the negative delays it refuses).
void VerifierDelaiDeconnexion(int32_t ADelai);

class TServiceGroupeUtilisateurs : public TServiceBaseUtilisateurs, public IServiceGroupeUtilisateurs
{
    ORV_CLASSE(TServiceGroupeUtilisateurs, TServiceBaseUtilisateurs)
    ORV_INTERFACES(TServiceBaseUtilisateurs, IServiceGroupeUtilisateurs)
public:
    using TServiceBaseUtilisateurs::TServiceBaseUtilisateurs;

    // Only one GA_Admin group is made this way; the table refuses a name already used.
    void Creer(TypeGenreAutorisation AAutorisation, const QString& ANom,
               const TypeConnexionAutoriseeGenreClientMetier& AConnexionAutorisee,
               const TypeDroitsGenreClientMetier& ADroits, uint32_t& ANumeroCree) override;
    // Any level onto any group, the administrators group included.
    void ModifierAutorisation(uint32_t ANumeroGroupeUtilisateurs, TypeGenreAutorisation AAutorisation) override;
    // Not for a built-in group.
    void ModifierNom(uint32_t ANumeroGroupeUtilisateurs, const QString& ANom) override;
    void ModifierDroits(uint32_t ANumeroGroupeUtilisateurs, TypeGenreClientMetier AGenreClientMetier,
                        const std::vector<uint8_t>& ADroits) override;
    void ModifierConnexionAutorisee(uint32_t ANumeroGroupeUtilisateurs, TypeGenreClientMetier AGenreClientMetier,
                                    bool AAutorise) override;
    // The delay is stored even when the option is off.
    void ModifierOptionsDeconnexionAutomatique(uint32_t ANumeroGroupeUtilisateurs, bool AActive,
                                               int32_t ADelai) override;
    // The group's assignments, then the group; all or nothing.
    void Supprimer(uint32_t ANumeroGroupeUtilisateurs) override;

protected:
    void DeclarerProxies() override;

private:
    template <class F>
    void Modifier(uint32_t ANumeroGroupeUtilisateurs, F AChanger);
};

} // namespace orv
