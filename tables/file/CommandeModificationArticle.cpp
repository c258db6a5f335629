/*
 * Carries one article as a nested binary block inside the command. A command made from a table
 * fills FArticle in its constructor, whereas a command read only stores the block in
 * FFormateurLecture and its scope in FPortee. Article() joins the two paths: it returns the
 * article held, or decodes the block and keeps the result. GetIdent, GetConteneurArticle and
 * EcrireCommande all go through it, so each of them may decode and may raise.
 */
#include "tables/file/CommandeModificationArticle.h"

#include "serialisation/BinaryFormatter.h"
#include "tables/file/ArticleNetXiSerialise.h"
#include "tables/file/NetXi.h"

namespace orv {

namespace {

// A binary formatter of AFormateur's encoding over a memory stream of its own.
TObjetPossede<TBinaryFormatter> CreerFormateurArticle(IFormatter* AFormateur)
{
    return TObjetPossede<TBinaryFormatter>(
        Creer<TBinaryFormatter>(AFormateur->GetEncodage(), Creer<TMemoryStream>(), true));
}

} // namespace

// The top bit of the kind is masked off: 0x82 is kept as 2, which is S, and 0x01 stays 1, M.
TCommandeModificationArticle::TCommandeModificationArticle(TNetXi* ANetXi, TypeNetCommande AGenre,
                                                           uint32_t ANumeroArticle)
    : TCommandeModification(ANetXi, ActionsFichierEtClients), FGenre(TypeNetCommande(uint8_t(AGenre) & 0x7F)),
      FArticle(Creer<TArticleNetXiSerialise>(ANetXi, ANumeroArticle))
{}

TCommandeModificationArticle::TCommandeModificationArticle(bool AAutoLiberation)
    : TCommandeModification(AAutoLiberation)
{}

TCommandeModificationArticle::~TCommandeModificationArticle()
{
    // Either pointer may be nil: a command made from a table has no reading formatter, and one
    // that was read may never have been decoded.
    TObject::Free(FArticle);
    TObject::Free(FFormateurLecture);
}

TArticleNetXiSerialise* TCommandeModificationArticle::Article()
{
    if (FArticle)
        return FArticle;
    // Number 0 takes nothing from the table, so the object starts empty and is filled from the
    // block. The local owner frees it if the decoding raises.
    TObjetPossede<TArticleNetXiSerialise> article(Creer<TArticleNetXiSerialise>(AsObjet<TNetXi>(GetDonnee()), 0));
    if (FFormateurLecture) {
        // A failed decoding leaves no half article behind: the next request starts over.
        FFormateurLecture->GetFlux()->SetPosition(0);
        FPortee->LireObjet(article.get(), FFormateurLecture);
    }
    FArticle = article.release();
    return FArticle;
}

uint32_t TCommandeModificationArticle::GetIdent()
{
    return Article()->Ident();
}

TConteneurParametre* TCommandeModificationArticle::GetConteneurArticle()
{
    return Article()->Conteneur();
}

void TCommandeModificationArticle::EcrireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TCommandeModification::EcrireCommande(AFormateur, AFormat);
    AFormateur->WriteLongInt(int32_t(FGenre));
    // The article goes to a stream of its own first, because its byte count has to precede it.
    // That count lets a reader take the block whole without decoding it.
    TObjetPossede<TBinaryFormatter> formateur(CreerFormateurArticle(AFormateur));
    AFormat->EcrireObjet(Article(), formateur.get());
    As<IBinaryFormatter>(AFormateur)->WriteFlux(formateur->GetFlux());
}

void TCommandeModificationArticle::LireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TCommandeModification::LireCommande(AFormateur, AFormat);
    int32_t genre = 0;
    AFormateur->ReadLongInt(genre);
    // Checked before the cast and before the previous article is dropped: 3 or -1 raises, while
    // the base reading has already replaced the item.
    if (genre < 0 || genre > int32_t(TypeNetCommande::S))
        throw EReadError(Format(CommandeModificationArticle_RS_GenreInconnu(), {genre}));
    FGenre = TypeNetCommande(genre);
    // Reading into a used command discards its old article; with FArticle nil, the next Article()
    // call decodes the new block instead of returning the old one.
    TObject::Free(FArticle);
    FArticle = nullptr;
    TObject::Free(FFormateurLecture);
    FFormateurLecture = CreerFormateurArticle(AFormateur).release();
    FPortee = AFormat;
    // The count is checked against what the stream holds before anything is copied.
    As<IBinaryFormatter>(AFormateur)->ReadFlux(FFormateurLecture->GetFlux());
    FFormateurLecture->GetFlux()->SetPosition(0);
}

Ref<IMetaInfo> TCommandeModificationArticle::GetMetaInfoAlias()
{
    return TSingletonMetaInfo::GetMetaInfo("{51FE3DCF-49BA-482C-843B-55AB0950D83A}"_guid, QStringLiteral("MA"));
}

void InitialiserUniteCommandeModificationArticle()
{
    TCommandeModificationArticle::GetMetaInfoClasse(TCommandeModificationArticle::Classe());
}

} // namespace orv
