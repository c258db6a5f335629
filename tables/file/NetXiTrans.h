#pragma once
// The table item of a transactional database: it journals each article change as an article
// command that joins the current transaction (or is committed at once), applies the article
// commands replayed on it, and publishes every change before and after it is made on the
// in-memory base's publisher.

#include "platform/rtl/ResourceString.h"
#include "tables/file/NetXi.h"

namespace orv {

ORV_RESOURCESTRING(NetXiTrans_RS_MessagesSousTransaction,
                   u"un traitement sous transaction sur le client ne doit pas laisser passer les messages Windows")

class TNetXiTrans : public TNetXi
{
    ORV_CLASSE(TNetXiTrans, TNetXi)
public:
    using TNetXi::TNetXi;

    // While the base journals, may journal and writes commands.
    void JournaliserModificationArticle(TypeNetCommande AGenre, uint32_t ANumeroArticle) override;
    // The command must be an article command; an exception of its application becomes the error.
    void ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur) override;
    // The record (before) and the number (after a creation or a modification) go with the
    // notice; a deletion is told after without data.
    void AvantOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle, const void* AEnregistrement) override;
    void ApresOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle) override;
};

} // namespace orv
