/*
 * Carries one service call as data: the service, the method index and the request bytes, which are
 * never interpreted here. The producer's constructor gives the command the client diffusion action
 * alone. On the receiving side LireCommande fills the same fields and ExecuterNotification hands
 * them unchanged to the manager.
 */
#include "tables/file/CommandeNotification.h"

#include "platform/rtl/Exceptions.h"

namespace orv {

TCommandeNotification::TCommandeNotification(TCustomNetDonnee* ADonnee, const TGUID& AService, int32_t AIndexMethode,
                                             const TByteDynArray& ARequete)
    : TCommandeModification(ADonnee, TypeActionsCommandeSerialisee{TypeActionCommandeSerialisee::ACS_DiffusionClient}),
      FService(AService), FIndexMethode(AIndexMethode), FRequete(ARequete)
{}

TCommandeNotification::TCommandeNotification(bool AAutoLiberation) : TCommandeModification(AAutoLiberation) {}

void TCommandeNotification::EcrireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TCommandeModification::EcrireCommande(AFormateur, AFormat);
    AFormateur->WriteGUID(FService);
    AFormateur->WriteLongInt(FIndexMethode);
    const int32_t longueur = FRequete.Length();
    AFormateur->WriteLongInt(longueur);
    // An empty request is just its length 0; the reader skips the buffer under the same condition,
    // and the two must stay matched.
    if (longueur != 0)
        AFormateur->WriteBuffer(FRequete.data(), longueur);
}

void TCommandeNotification::LireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TCommandeModification::LireCommande(AFormateur, AFormat);
    AFormateur->ReadGUID(FService);
    AFormateur->ReadLongInt(FIndexMethode);
    int32_t longueur = 0;
    AFormateur->ReadLongInt(longueur);
    // With 10 bytes left, a length of 10 is accepted and 11 raises.
    if (longueur < 0 || longueur > AFormateur->GetFlux()->Restant())
        throw EReadError();
    // Filled apart and moved in at the end, so a failed read leaves the previous request whole,
    // though the service and index are already replaced.
    TByteDynArray requete;
    requete.SetLength(longueur);
    if (longueur != 0)
        AFormateur->ReadBuffer(requete.DonneesPrivees(), longueur);
    FRequete = std::move(requete);
}

void TCommandeNotification::ExecuterNotification(IInvocationViaProxy* AGestionnaire)
{
    // Required by the call's signature and discarded on return. AGestionnaire must not be nil.
    TByteDynArray reponse;
    AGestionnaire->InvoquerViaProxy(FService, FIndexMethode, 0, FRequete, TByteDynArray(), reponse);
}

Ref<IMetaInfo> TCommandeNotification::GetMetaInfoAlias()
{
    return TSingletonMetaInfo::GetMetaInfo("{5F6D5B7A-1ABB-449E-8317-69ADDCC5DD77}"_guid, QStringLiteral("NO"));
}

void InitialiserUniteCommandeNotification()
{
    TCommandeNotification::GetMetaInfoClasse(TCommandeNotification::Classe());
}

} // namespace orv
