/*
 * Connects a table's article changes to the database's command journal and to the publisher of its
 * table notifications. A local change is wrapped in a command that the database serialises and
 * transmits; a command coming in is unpacked and applied to the table through
 * AppliquerCommandeArticle. The hooks around a change tell subscribers before and after it.
 */
#include "tables/file/NetXiTrans.h"

#include "foundation/GestionMessageSimple.h"
#include "foundation/OptionsLibrairies.h"
#include "tables/file/CommandeModificationArticle.h"
#include "tables/file/NetBaseTrans.h"

namespace orv {

namespace {

// Null when the base is absent or of another class, so callers test the result.
TNetBaseTrans* BaseTrans(TNetBase* ABase)
{
    return dynamic_cast<TNetBaseTrans*>(ABase);
}

// Without a base or a publisher the notification is silently dropped.
void Publier(TBaseXi* ABaseXi, const TXiClientServeur_* ATable, TypeOperation AOperation, TypeArgNotification AArg,
             uint32_t ANumero)
{
    if (ABaseXi && ABaseXi->Publisher())
        ABaseXi->Publisher()->NotifierOperationTable(ATable, AOperation, AArg, ANumero);
}

} // namespace

void TNetXiTrans::JournaliserModificationArticle(TypeNetCommande AGenre, uint32_t ANumeroArticle)
{
    TNetBaseTrans* base = BaseTrans(GetBase());
    // One failed condition is enough to leave the change unjournaled, and the caller is not told.
    if (!base || !base->GetJournalisation() || !base->PeutJournaliser() || !base->GetEcritureCommandes())
        return;
    TObjetPossede<TCommandeModificationArticle> commande(
        Creer<TCommandeModificationArticle>(this, AGenre, ANumeroArticle));
    base->SerialiserEtTransmettre(commande.get(), false);
}

void TNetXiTrans::ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    TNetBaseTrans* base = BaseTrans(GetBase());
    // The notice does not stop the command, which is applied afterwards even inside a transaction.
    if (base && base->GetTransactionCourante() && OptionsLibrairies.netbase.boitechecktransactionclient)
        AfficherMessageSimple(true, NetXiTrans_RS_MessagesSousTransaction(), QString(), true, false, nullptr,
                              TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_NoticeErreur);
    auto* commande = AsObjet<TCommandeModificationArticle>(ACommande);
    try {
        AppliquerCommandeArticle(commande->GetConteneurArticle(), commande->GetGenre(), AErreur, commande->GetIdent());
    } catch (const Exception& e) {
        AErreur = Ref<IErreur>(CreerRef<TErreur>(e.Message()));
    }
}

void TNetXiTrans::AvantOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle, const void* AEnregistrement)
{
    // Indexed by the command kind, so the order must follow TypeNetCommande's values: M, as 1,
    // gives cNotifAvantModification.
    static constexpr TypeOperation Operations[] = {TypeOperation::cNotifAvantCreation,
                                                   TypeOperation::cNotifAvantModification,
                                                   TypeOperation::cNotifAvantSuppression};
    Publier(BaseXi(), Table(), Operations[int(AGenre)], TypeArgNotification(AEnregistrement), ANumeroArticle);
    TNetXi::AvantOperation(AGenre, ANumeroArticle, AEnregistrement);
}

void TNetXiTrans::ApresOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle)
{
    // The inherited hook runs before subscribers are told, the reverse of AvantOperation.
    TNetXi::ApresOperation(AGenre, ANumeroArticle);
    switch (AGenre) {
    case TypeNetCommande::C:
        Publier(BaseXi(), Table(), TypeOperation::cNotifApresCreation, TypeArgNotification(ANumeroArticle),
                ANumeroArticle);
        break;
    case TypeNetCommande::M:
        Publier(BaseXi(), Table(), TypeOperation::cNotifApresModification, TypeArgNotification(ANumeroArticle),
                ANumeroArticle);
        break;
    case TypeNetCommande::S:
        // A deletion carries an empty argument; the article's number still travels in the last
        // parameter.
        Publier(BaseXi(), Table(), TypeOperation::cNotifApresSuppression, TypeArgNotification(), ANumeroArticle);
        break;
    }
}

} // namespace orv
