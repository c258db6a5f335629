#include "network/BlocReutilise.h"

#include <gtest/gtest.h>

namespace orv {

// Lent blocks must never let one order see another's bytes: a lending nested in another gets its
// own block, a copy kept by a handler keeps its bytes, and only then is the kept block's memory
// used again.
TEST(BlocReutilise, EachOrderSeesItsOwnBytesWhateverTheOthersKept)
{
    TOctetsReutilises reserve;
    const char* memoire = nullptr;
    QByteArray garde;
    {
        TOctetsReutilises::TPret premier(reserve, "premier ordre", 13);
        EXPECT_EQ(premier.Bloc(), "premier ordre");
        memoire = premier.Bloc().constData();
        {
            // Read while the first is being handled.
            TOctetsReutilises::TPret imbrique(reserve, "second", 6);
            EXPECT_EQ(imbrique.Bloc(), "second");
            EXPECT_EQ(premier.Bloc(), "premier ordre");
        }
        EXPECT_EQ(premier.Bloc(), "premier ordre");
    }
    {
        TOctetsReutilises::TPret suivant(reserve, "court", 5);
        EXPECT_EQ(suivant.Bloc(), "court");
        // The memory of the first, not the heap's.
        EXPECT_EQ(suivant.Bloc().constData(), memoire);
        garde = suivant.Bloc();
    }
    {
        TOctetsReutilises::TPret apres(reserve, "autre", 5);
        EXPECT_EQ(apres.Bloc(), "autre");
        EXPECT_EQ(garde, "court");
    }
    {
        const QByteArray grand(int(TOctetsReutilises::TailleMaxGardee) + 1, 'g');
        TOctetsReutilises::TPret large(reserve, grand.constData(), grand.size());
        EXPECT_EQ(large.Bloc(), grand);
    }
    {
        TOctetsReutilises::TPret vide(reserve, nullptr, 0);
        EXPECT_TRUE(vide.Bloc().isEmpty());
        // A block left large by one order is not kept for the small ones.
        EXPECT_LE(vide.Bloc().capacity(), TOctetsReutilises::TailleMaxGardee);
    }
}

TEST(BlocReutilise, AnOrderNameIsLentAsTheTextItHolds)
{
    TTexteReutilise reserve;
    const TypeChaineCourte128 nom(QStringLiteral("TOrdreInvocationService"));
    {
        TTextePrete pret(reserve, nom);
        EXPECT_EQ(pret.Bloc(), QStringLiteral("TOrdreInvocationService"));
    }
    TTextePrete court(reserve, TypeChaineCourte128(QStringLiteral("Né")));
    EXPECT_EQ(court.Bloc(), QStringLiteral("Né"));
    // A damaged length (raw bytes from outside) raises as the conversion of the name does.
    TypeChaineCourte128 abime = nom;
    abime.FLongueur = TypeChaineCourte128::Capacite + 1;
    EXPECT_THROW(TTextePrete(reserve, abime), Exception);
}

} // namespace orv
