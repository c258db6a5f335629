#include "serialisation/CompteRendu.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(CompteRendu, ARefusalKeepsItsErrorUntilTheEdgeRaisesIt)
{
    const TCompteRendu succes = TCompteRendu::Succes();
    EXPECT_TRUE(succes.Reussi());
    EXPECT_FALSE(succes.Erreur());
    EXPECT_NO_THROW(succes.LeverSiEchec());

    const TCompteRendu refus = TCompteRendu::Echec(QStringLiteral("Article inexistant"));
    EXPECT_FALSE(refus);
    EXPECT_EQ(refus.Message(), QStringLiteral("Article inexistant"));
    try {
        refus.LeverSiEchec();
        ADD_FAILURE() << "a refusal raised nothing";
    } catch (const EResultat& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Article inexistant"));
    }
}

TEST(CompteRendu, ARefusalWithoutErrorIsStillARefusal)
{
    // Read as a success, a nil error would turn a refusal into a change that never happened.
    const TCompteRendu refus = TCompteRendu::Echec(Ref<IErreur>());
    EXPECT_FALSE(refus.Reussi());
    EXPECT_TRUE(refus.Erreur());
    EXPECT_THROW(refus.LeverSiEchec(), EResultat);
}

} // namespace
} // namespace orv
