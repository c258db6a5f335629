/*
 * Registers the user base's message classes in a caller's factory, each with a mask of connection
 * states and a mask of sender kinds. The server mask comes from EstGenreServeurBU; base commands
 * use it, with the client bit added for the two that fetch data, while change orders accept the
 * controller's bit alone.
 */
#include "userbase/FabriqueOrdresBaseUtilisateurs.h"

#include "userbase/CommandeFichierProfils.h"
#include "userbase/CommandeModificationChargementBase.h"
#include "userbase/CommandeSignalerDechargementBase.h"
#include "userbase/OrdresBaseUtilisateurs.h"
#include "userbase/OrdresModificationBaseUtilisateurs.h"

namespace orv {

namespace {

uint32_t Bit(TypeGenreProcess AGenre)
{
    return 1u << uint32_t(AGenre);
}

} // namespace

uint32_t MasqueGenresServeurBU()
{
    uint32_t masque = 0;
    // The bound is the mask's width: bit n stands for kind number n, so server kinds 2 and 5 would
    // give 4 + 32 = 36. A kind numbered 32 or more would not fit, here or in Bit.
    for (int genre = 0; genre < 32; ++genre)
        if (EstGenreServeurBU(TypeGenreProcess(genre)))
            masque |= 1u << genre;
    return masque;
}

void AutoriserCommandesBaseUtilisateurs(TFabriqueOrdresReseau& AFabrique, uint32_t AEtats)
{
    const uint32_t genres = MasqueGenresServeurBU();
    // Clients ask for the base and its file too: the commands answer an administrator's
    // client only, without passwords.
    for (TClass classe : {TCommandeRecupererBaseUtilisateurs::Classe(), TCommandeFichierProfils::Classe()})
        AFabrique.Autoriser(classe, AEtats, genres | Bit(TypeGenreProcess::GP_Client));
    for (TClass classe : {TCommandeModificationChargementBase::Classe(), TCommandeSignalerDechargementBase::Classe()})
        AFabrique.Autoriser(classe, AEtats, genres);
}

void AutoriserOrdresModificationBaseUtilisateurs(TFabriqueOrdresReseau& AFabrique, uint32_t AEtats)
{
    for (TClass classe : {TOrdreModificationServeurDonnees::Classe(), TOrdreModificationServeurSecondaire::Classe(),
                          TOrdreModificationUtilisateur::Classe(), TOrdreModificationGroupeUtilisateurs::Classe(),
                          TOrdreModificationAffectationUtilisateur::Classe()})
        AFabrique.Autoriser(classe, AEtats, Bit(TypeGenreProcess::GP_Controleur));
}

} // namespace orv
