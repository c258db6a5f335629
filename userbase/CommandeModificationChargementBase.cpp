/*
 * Carries a loaded base's kind and name over the network and hands them to the registered server.
 * The transfer method serves both directions, reading or writing the same fields in the same
 * order. Handling then goes through a free function that checks the caller's access first, then
 * the name's length, and only then calls the server. A null answer means that neither check
 * refused.
 */
#include "userbase/CommandeModificationChargementBase.h"

#include "network/I_Serveur.h"
#include "platform/text/Format.h"
#include "serialisation/BorneTextesLus.h"
#include "serialisation/ChampsPersistants.h"
#include "serialisation/Erreur.h"

namespace orv {

TCommandeModificationChargementBase::TCommandeModificationChargementBase(bool AAutoLiberation)
    : TCommandeReseau(AAutoLiberation)
{}

TCommandeModificationChargementBase::TCommandeModificationChargementBase(IInterlocuteur* AInterlocuteur,
                                                                         uint32_t AIdentConnexion,
                                                                         TypeGenreBaseDemandee AGenre,
                                                                         const QString& ANomBase)
    : TCommandeReseau(AInterlocuteur), aIdentConnexion(AIdentConnexion), ANomBase(ANomBase), AGenre(AGenre)
{}

void TCommandeModificationChargementBase::TransfererModeRequete(TChampsPersistants& AChamps)
{
    // The base class's fields go first; the calls below fix the order on the wire, so reordering
    // them breaks exchanges with peers.
    TCommandeReseau::TransfererModeRequete(AChamps);
    AChamps.Champ(QStringLiteral("aIdentConnexion"), aIdentConnexion);
    {
        // Read on the loop, as every order of this class is: a name of hundreds of megabytes,
        // decoded there and kept on the connection's record, held every other connection.
        const TPorteeBorneTextesLus borne(AChamps.EnLecture() ? LongueurMaxNomBaseChargee
                                                              : TPorteeBorneTextesLus::Courante());
        AChamps.Champ(QStringLiteral("ANomBase"), ANomBase);
    }
    // Travels as 32 bits through a local, so AGenre changes only once a value read has passed the
    // range check.
    uint32_t genre = uint32_t(AGenre);
    AChamps.Champ(QStringLiteral("AGenre"), genre);
    if (AChamps.EnLecture()) {
        // The upper three bytes are ignored: 0x101 is judged as 1.
        const uint8_t octet = uint8_t(genre & 0xFF);
        if (octet > uint8_t(TypeGenreBaseDemandee::GBD_BaseSauvegarde))
            throw EReadError();
        AGenre = TypeGenreBaseDemandee(octet);
    }
}

void TCommandeModificationChargementBase::Traiter(Ref<IResultat>& AReponse)
{
    SignalerChargementBase(ClassName(), AGenre, ANomBase, AReponse);
}

void SignalerChargementBase(const QString& ANomCommande, TypeGenreBaseDemandee AGenre, const QString& ANomBase,
                            Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    int32_t connexion = 0;
    if (AccesBaseUtilisateursContexte(connexion) != TypeAccesBaseUtilisateurs::ABU_Serveur) {
        AReponse = ResultatCommandeRefusee(ANomCommande);
        return;
    }
    // Checked after access, so a refused connection gets the refusal whatever the name's length. A
    // name of exactly the maximum length passes.
    if (ANomBase.size() > LongueurMaxNomBaseChargee) {
        AReponse = Ref<IResultat>(
            CreerRef<TErreur>(Format(CommandeModificationChargementBase_RS_NomBaseTropLong_D(), {LongueurMaxNomBaseChargee})));
        return;
    }
    // The connection number is the one the access check filled in, not the order's own field.
    if (Ref<IServeur> serveur = GetServeur())
        serveur->GestionGenreBaseDemandee(connexion, AGenre, ANomBase);
}

void InitialiserUniteCommandeModificationChargementBase()
{
    TObjetSerialisable::GetMetaInfoClasse(TCommandeModificationChargementBase::Classe());
}

} // namespace orv
