#include "tables/memory/ObjetTransactionnel.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

// A text that saves itself before its first change in a level; counts its resets.
class TTexteTransactionnel : public TObjetTransactionnel
{
public:
    QString Texte;
    int Reinitialisations = 0;
    static inline int Liberees = 0;

    void Ecrire(const QString& ATexte)
    {
        auto* copie = new TTexteTransactionnel();
        copie->Texte = Texte;
        Sauvegarder(copie);
        Texte = ATexte;
    }
    void RestaurerEtat(TObjetTransactionnel* ASauvegarde) override
    {
        Texte = static_cast<TTexteTransactionnel*>(ASauvegarde)->Texte;
    }
    void ReinitialiserEtat() override { ++Reinitialisations; }
    void LibererEtat() override { ++Liberees; }
};

} // namespace

TEST(ObjetTransactionnel, LevelsCostNothingUntilAChangeAndRollBackToTheirStart)
{
    TTexteTransactionnel texte;
    texte.Ecrire(QStringLiteral("a")); // outside any level: nothing saved
    EXPECT_FALSE(texte.EnTransaction());

    // Three levels opened, a change in the innermost: one saved state stands for all three.
    texte.InitTransaction();
    texte.InitTransaction();
    texte.InitTransaction();
    texte.Ecrire(QStringLiteral("b"));
    texte.Ecrire(QStringLiteral("c")); // saved once per level
    texte.Commit();
    EXPECT_EQ(texte.Texte, QStringLiteral("c"));
    texte.Rollback(); // the second level: back to the start of the three
    EXPECT_EQ(texte.Texte, QStringLiteral("a"));
    EXPECT_TRUE(texte.EnTransaction()); // the first level is pending again
    texte.Commit();
    EXPECT_FALSE(texte.EnTransaction());

    // A level inside a changed level.
    texte.InitTransaction();
    texte.Ecrire(QStringLiteral("d"));
    texte.InitTransaction();
    texte.Ecrire(QStringLiteral("e"));
    texte.Rollback();
    EXPECT_EQ(texte.Texte, QStringLiteral("d"));
    texte.InitTransaction();
    texte.Ecrire(QStringLiteral("f"));
    texte.Commit();
    texte.Rollback();
    EXPECT_EQ(texte.Texte, QStringLiteral("a"));
    EXPECT_EQ(TTexteTransactionnel::Liberees, 4); // each saved state once

    // Without any level, a rollback resets.
    texte.Rollback();
    EXPECT_EQ(texte.Reinitialisations, 1);
}

TEST(ObjetTransactionnel, TheCollectionHandsEveryStepToEachSingletonAndOwnsThem)
{
    auto* premier = new TTexteTransactionnel();
    {
        TCollectionSingletonsTransactionnels collection;
        collection.Ajouter(new TTexteTransactionnel());
        collection.Ajouter(premier); // the same class: replaces and frees the first one
        EXPECT_EQ(collection.Count(), 1);
        EXPECT_EQ(collection.Singleton(typeid(TTexteTransactionnel)), premier);
        EXPECT_EQ(collection.Singleton(typeid(TObjetTransactionnel)), nullptr);
        collection.InitTransaction();
        premier->Ecrire(QStringLiteral("x"));
        collection.Rollback();
        EXPECT_TRUE(premier->Texte.isEmpty());
        // Freed with an open level: it is rolled back first.
        collection.InitTransaction();
        premier->Ecrire(QStringLiteral("y"));
    }
}

} // namespace orv
