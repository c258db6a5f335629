/*
 * Builds the user base in layers. The generic level supplies the formatter classes and the file
 * object, the server level adds local proxies and publication once a base exists, and the
 * controller level creates the pair itself, a TBaseXiUTI and the TNetBaseUTI built over it.
 * CreerBases hands that pair back, while ApresCreationBase works on a network base whose inner
 * base must be a TBaseXiUTI.
 */
#include "userbase/ImplInstanciateurBaseUTI.h"

#include "network/I_Interlocuteur.h"
#include "network/ProxyServiceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/FichierNetBase.h"
#include "tables/file/NetFormattersBaseUtilisateurs.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/GestionnaireArticlesInitiauxUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/ProxiesServicesLocauxUTI.h"
#include "userbase/SupDroitFonctionnel.h"

namespace orv {

void TInstanciateurBaseUTI::GetListeFormatterClass(Ref<IListeNetFormatterClass>& AListe)
{
    AListe = Ref<IListeNetFormatterClass>(CreerRef<TListeNetFormatterClassBaseUtilisateurs>().get());
}

void TInstanciateurBaseUTI::CreerFichier(TNetBase* ABase, Ref<IFichierNetBase>& AFichier)
{
    AFichier = Ref<IFichierNetBase>(CreerRef<TNetFichierParametresUtilisateurs>(ABase, TBinaryFormatter::Classe()));
}

void TInstanciateurBaseUTIServeur::ApresCreationBase(TNetBase* ABase)
{
    TInstanciateurBaseUTI::ApresCreationBase(ABase);
    // The cast gives null for any other kind of base, which is refused before proxies are built
    // over it or it is published.
    auto* base = dynamic_cast<TBaseXiUTI*>(ABase->GetBaseXi());
    if (base == nullptr)
        throw Exception(QStringLiteral("La base créée n'est pas une base des utilisateurs"));
    ABase->SetProxiesLocaux(new TProxiesServicesLocauxUTI(base));
    if (auto* invocateurs = dynamic_cast<TGestionnaireInvocateursMultiplesCS*>(base->InvocateursMultiples()))
        invocateurs->ViderListeProxies();
    PublierSiPermanente(ABase);
}

void TInstanciateurBaseUTIServeur::GetInterlocuteur(Ref<IInterlocuteurPublication>& AInterlocuteur)
{
    AInterlocuteur =
        Supports<IInterlocuteurPublication>(GetInterlocuteurRecense(IdentifiantInterlocuteurServicesApplicatifs).get());
}

void TInstanciateurBaseUTIOVControleur::CreerBases(bool ATemporaire, TBaseXi*& ABaseXi, TNetBase*& ANetBase)
{
    // Created first because the network base, the interventions and both article managers all take
    // this pointer.
    auto* baseXi = Creer<TBaseXiUTI>(ATemporaire ? 1 : 0);
    auto* base = Creer<TNetBaseUTI>(ATemporaire ? 1u : 0u, FInvocateurs, this, 0u, baseXi);
    base->DefinirVersionApplication(QStringLiteral("ORVENTA"), 1, {});
    base->SetInterventions(CreerRef<TInterventionsBaseUtilisateursOV>(baseXi).get());
    base->SetGestionnairesArticlesInitiaux(
        Ref<IGestionnaireArticlesInitiaux>(
            CreerRef<TGestionnaireUtilisateursInitiaux>(baseXi, FMotDePasseInitial).get()),
        Ref<IGestionnaireArticlesInitiaux>(CreerRef<TGestionnaireGroupesUtilisateursInitiauxOV>(baseXi).get()));
    if (!ATemporaire)
        baseXi->XiServeurDonnees()->DefinirServeurProtege(GUIDServeurProtege());
    ABaseXi = baseXi;
    ANetBase = base;
}

QString& TInstanciateurBaseUTIOVControleur::GUIDServeurProtege()
{
    // One string for the whole process, returned by reference so that a caller can assign it.
    // CreerBases reads it while building a base that is not temporary, so a value has to be set
    // before then.
    static QString guid;
    return guid;
}

} // namespace orv
