/*
 * Answers what a database asks of its customisation with plain defaults, and keeps the one slot
 * that holds the published base. PublierSiPermanente and DePublier only decide whether to act;
 * Publier alone changes the slot and tells the publishing party. The slot is a bare pointer that
 * owns nothing, so a base has to be unpublished before it is freed.
 */
#include "tables/file/InstanciateurBase.h"

#include "tables/file/ContexteSerialisationNetBase.h"
#include "tables/file/FichierNetBase.h"
#include "tables/file/ListeNetFormatterClass.h"
#include "tables/file/NetBase.h"
#include "tables/file/SessionDeTravail.h"

namespace orv {

void TCustomInstanciateurBase::PublierSiPermanente(TNetBase* ABase)
{
    if (!ABase->EstTemporaire())
        Publier(ABase);
}

void TCustomInstanciateurBase::DePublier(TNetBase* ABase)
{
    // A base that is not the published one, such as a temporary one, must not withdraw another
    // base's publication.
    if (ABase == FBasePubliee)
        Publier(nullptr);
}

void TCustomInstanciateurBase::GetListeFormatterClass(Ref<IListeNetFormatterClass>& AListe)
{
    AListe = nullptr;
}

void TCustomInstanciateurBase::GetModesOuverture(TNetBase*, TypeModesOuvertureFichier& AModes)
{
    AModes = {TypeModeOuvertureFichier::GOF_LectureEcriture};
}

void TCustomInstanciateurBase::CreerSessionDeTravail(TGestionnaireInvocateursMultiples* AGestionnaire, TNetBase*,
                                                     Ref<ISessionDeTravail>& ASession, IControleBase* AControle)
{
    ASession = Ref<ISessionDeTravail>(CreerRef<TNetSessionDeTravail>(AGestionnaire, 0, AControle));
}

void TCustomInstanciateurBase::GetPatcheurs(TNetBase*, TListePatcheursNetBaseDynArray& APatcheurs)
{
    APatcheurs.clear();
}

void TCustomInstanciateurBase::GetControleurPostLecture(TNetBase*, Ref<IControleurPostLecture>& AControleur)
{
    AControleur = nullptr;
}

void TCustomInstanciateurBase::CreerContexteSerialisation(TNetBase* ABase, Ref<IContexteSerialisation>& AContexte)
{
    AContexte = Ref<IContexteSerialisation>(CreerRef<TContexteSerialisationNetBase>(ABase));
}

void TCustomInstanciateurBase::Publier(TNetBase* ABase)
{
    if (ABase == FBasePubliee)
        return;
    // Replacing one base by another takes two calls, with nil between them.
    if (FBasePubliee && ABase)
        throw Exception(InstanciateurBase_RS_DejaUneBasePubliee());
    Ref<IInterlocuteurPublication> interlocuteur;
    GetInterlocuteur(interlocuteur);
    if (interlocuteur) {
        if (ABase) {
            if (FAvecProxies)
                interlocuteur->AjouterListeProxies(ABase->GetProxiesLocaux());
            interlocuteur->SetContexteSerialisation(ABase->GetContexteSerialisation().get());
        } else {
            // FBasePubliee is not null here, since nil equal to the slot returned above. Its
            // proxies are read now, so it must still be alive.
            if (FAvecProxies)
                interlocuteur->SupprimerListeProxies(FBasePubliee->GetProxiesLocaux());
            interlocuteur->SetContexteSerialisation(nullptr);
        }
    }
    // Set last, so that an exception from the publishing party leaves the slot as it was.
    FBasePubliee = ABase;
}

} // namespace orv
