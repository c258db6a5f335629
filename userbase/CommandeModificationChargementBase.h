#pragma once
// How a data server tells the controller which schedule base it has loaded. The controller
// records it on the record of the connection the command came on, the connection of the call's
// context: the connection the command names is carried for the peers that read it, never
// trusted.
//
// Request: header | u32 aIdentConnexion | string ANomBase | u32 AGenre (the low byte read)

#include "network/Tables_CommIP.h"
#include "platform/rtl/ResourceString.h"
#include "userbase/CommandeReseauBaseUtilisateurs.h"
#include "userbase/ServiceBaseUtilisateurs.h"

namespace orv {

ORV_RESOURCESTRING(CommandeModificationChargementBase_RS_NomBaseTropLong_D,
                   u"Chargement de base refusé : le nom de la base prend %d caractères au plus")

// The longest base name a connection's record takes: the user base's own bound for the base a
// data server is associated with. A longer one is not decoded where the order is read (its
// bytes passed over, a name one character past the bound in its stead) and is refused.
inline constexpr int32_t LongueurMaxNomBaseChargee = champs_uti::FichierBase.LongueurMax;

class TCommandeModificationChargementBase : public TCommandeReseau
{
    ORV_CLASSE(TCommandeModificationChargementBase, TCommandeReseau)
public:
    explicit TCommandeModificationChargementBase(bool AAutoLiberation = false);
    TCommandeModificationChargementBase(IInterlocuteur* AInterlocuteur, uint32_t AIdentConnexion,
                                        TypeGenreBaseDemandee AGenre, const QString& ANomBase = QString());

    void TransfererModeRequete(TChampsPersistants& AChamps) override;
    void Traiter(Ref<IResultat>& AReponse) override;

    uint32_t IdentConnexion() const { return aIdentConnexion; }
    TypeGenreBaseDemandee Genre() const { return AGenre; }
    const QString& NomBase() const { return ANomBase; }

private:
    uint32_t aIdentConnexion = 0;
    QString ANomBase;
    TypeGenreBaseDemandee AGenre = TypeGenreBaseDemandee::GBD_Nul;
};

// Runs the base-loading operation of the registered server for the connection of the call's
// context, when the gate admits it as a server kind; the refusal otherwise.
void SignalerChargementBase(const QString& ANomCommande, TypeGenreBaseDemandee AGenre, const QString& ANomBase,
                            Ref<IResultat>& AReponse);

void InitialiserUniteCommandeModificationChargementBase();

} // namespace orv
