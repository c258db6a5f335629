/*
 * Carries one record of a TNetXi, with its identifier, to and from a formatter. The container is
 * created by the TNetXi and given back to it in the destructor, so that object must still be
 * usable then. On the stream come the reserve indicator, the identifier, the record size and the
 * record; reading follows the same order, and a change to one side needs the same change on the
 * other.
 */
#include "tables/file/ArticleNetXiSerialise.h"

#include "tables/file/NetXi.h"

namespace orv {

TArticleNetXiSerialise::TArticleNetXiSerialise(TNetXi* ANetXi, uint32_t ANumeroArticle)
    : TObjetSerialisable(false), FNetXi(ANetXi), FConteneur(ANetXi->CreerConteneurNet())
{
    // Number 0 means no existing record: the container stays as created, ready to be filled by
    // Deserialiser.
    if (ANumeroArticle != 0)
        FNetXi->ArticleEnConteneur(ANumeroArticle, FIdent, FConteneur);
}

TArticleNetXiSerialise::~TArticleNetXiSerialise()
{
    FNetXi->DetruireConteneurNet(FConteneur);
}

void TArticleNetXiSerialise::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    EcrireIndicateurReserve(AFormateur);
    EcrireArticle(AFormateur);
}

void TArticleNetXiSerialise::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    LireIndicateurReserve(AFormateur);
    LireArticle(AFormateur);
}

void TArticleNetXiSerialise::EcrireArticle(IFormatter* AFormateur)
{
    AFormateur->WriteLongWord(FIdent);
    AFormateur->WriteLongInt(FNetXi->TailleEnregistrementNet());
    FNetXi->EcrireEnregistrement(AFormateur, FConteneur);
}

void TArticleNetXiSerialise::LireArticle(IFormatter* AFormateur)
{
    AFormateur->ReadLongWord(FIdent);
    int32_t taille = 0;
    AFormateur->ReadLongInt(taille);
    FNetXi->LireEnregistrement(AFormateur, FConteneur);
}

void InitialiserUniteArticleNetXiSerialise()
{
    TObjetSerialisable::GetMetaInfoClasse(TArticleNetXiSerialise::Classe());
}

} // namespace orv
