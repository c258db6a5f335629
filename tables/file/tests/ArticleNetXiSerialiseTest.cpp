/*
 * Checks the byte form of a single user record on its way from one test base to another: taken
 * from a source table, written, read into an empty holder of a second base, then applied there as
 * a creation. The bytes written by the first half are the input of the second, and each shorter
 * prefix of them must be refused.
 */
#include "tables/file/ArticleNetXiSerialise.h"
#include "foundation/MetaInfo.h"
#include "serialisation/tests/BancBinaire.h"
#include "tables/file/NetException.h"
#include "tables/file/tests/TablesEssai.h"

#include <gtest/gtest.h>

namespace orv {

TEST(ArticleNetXiSerialise, AnArticleTravelsInItsStoredLayoutAndIsAppliedWhereItArrives)
{
    TBaseRemplie source;
    const uint32_t chloe = source.Utilisateurs->NumeroParIdent(3);
    TObjetPossede<TArticleNetXiSerialise> article(Creer<TArticleNetXiSerialise>(source.NetUtilisateurs, chloe));
    EXPECT_EQ(article->Ident(), 3u);
    // The article stays as it was when taken.
    source.Utilisateurs->SupprimerArticle(chloe);

    TBanc ecriture;
    // The size field reads 18 in hexadecimal, 24, although 35 bytes of record follow: it is not
    // the length of the rest, since the strings and the list carry their own counts.
    article->Serialiser(ecriture.F(), TFSFichierCommandes::Classe());
    // The reserved flag, the ident, the 32-bit size of the stored record, the record.
    EXPECT_EQ(ecriture.Flux.Octets(), Hexa("00 03000000 18000000 03000000 06000000 63686C6FC3A9 01000000 01000000 63 "
                                           "01000000 02000000 01000000"));

    // The record names groups 1 and 2, so two groups are created first, which gives them those
    // numbers.
    TBaseEssai destination;
    TypeGroupeEssai groupe{0, QStringLiteral("Profs")};
    destination.Groupes->CreerArticle(groupe);
    groupe = {0, QStringLiteral("Élèves")};
    destination.Groupes->CreerArticle(groupe);
    TObjetPossede<TArticleNetXiSerialise> recu(Creer<TArticleNetXiSerialise>(destination.NetUtilisateurs, 0));
    EXPECT_EQ(recu->Ident(), 0u);
    TBanc lecture(ecriture.Flux.Octets());
    recu->Deserialiser(lecture.F(), TFSFichierCommandes::Classe());
    EXPECT_EQ(recu->Ident(), 3u);
    Ref<IErreur> erreur;
    destination.NetUtilisateurs->AppliquerCommandeArticle(recu->Conteneur(), TypeNetCommande::C, erreur, recu->Ident());
    EXPECT_FALSE(erreur);
    TypeUtilisateurEssai lu;
    destination.Utilisateurs->GetArticle(destination.Utilisateurs->NumeroParIdent(3), lu);
    EXPECT_EQ(lu, (TypeUtilisateurEssai{3, QStringLiteral("chloé"), {QStringLiteral("c")}, 1, {2, 1}}));

    // A command cut short does not read past its bytes.
    for (int taille = 0; taille < ecriture.Flux.Octets().size(); ++taille) {
        TBanc tronque(ecriture.Flux.Octets().left(taille));
        EXPECT_ANY_THROW(recu->Deserialiser(tronque.F(), TFSFichierCommandes::Classe()));
    }
    // Known by name from the start.
    EXPECT_TRUE(TSingletonMetaInfo::GetMetaInfoParNom(QStringLiteral("TARTICLENETXISERIALISE")));
}

} // namespace orv
