#pragma once
// The article command "MA": the creation, modification or deletion of one article of a table,
// carrying the article in its stored layout as it was when the command was made (a deletion
// still carries the deleted article).
//
// After the item's name: the kind (32 bits: 0 C, 1 M, 2 S), then the article as a stream (a
// 32-bit byte count, then its ident, the size of its stored record in memory and the stored
// record). A command read keeps that stream undecoded until the article is first asked for.

#include "platform/rtl/ResourceString.h"
#include "tables/file/CommandeModification.h"
#include "tables/file/Type_NetCommande.h"

namespace orv {

ORV_RESOURCESTRING(CommandeModificationArticle_RS_GenreInconnu, u"Genre de commande d'article inconnu : %d")

class TArticleNetXiSerialise;
class TBinaryFormatter;
class TConteneurParametre;
class TNetXi;

class TCommandeModificationArticle : public TCommandeModification
{
    ORV_CLASSE(TCommandeModificationArticle, TCommandeModification)
public:
    // Takes the article's ident and stored record at once; meant for the file and the clients.
    TCommandeModificationArticle(TNetXi* ANetXi, TypeNetCommande AGenre, uint32_t ANumeroArticle);
    explicit TCommandeModificationArticle(bool AAutoLiberation);
    ~TCommandeModificationArticle() override;

    TypeNetCommande GetGenre() const { return FGenre; }
    // Both decode the article first (the container is the stored record; named apart from the
    // aggregation's GetConteneur). A command whose item is not a table item raises
    // EInvalidCast; a stream that does not hold a whole article raises the formatter's read
    // error, and the article is decoded again from the start when next asked.
    uint32_t GetIdent();
    TConteneurParametre* GetConteneurArticle();

    void EcrireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void LireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    // "MA".
    static Ref<IMetaInfo> GetMetaInfoAlias();

private:
    TArticleNetXiSerialise* Article();

    TypeNetCommande FGenre = TypeNetCommande::C;
    // The article's stream as read, with the scope it was read in; nil for a command made here.
    TBinaryFormatter* FFormateurLecture = nullptr;
    TypeClasseFormatSerialisation FPortee = nullptr;
    TArticleNetXiSerialise* FArticle = nullptr;
};

void InitialiserUniteCommandeModificationArticle();

} // namespace orv
