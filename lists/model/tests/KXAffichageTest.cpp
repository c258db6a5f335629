// The program's displays: no picture of their own, the work group's query by default.

#include "lists/model/SupAffichageOV.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Groups that refuse every activation, and count the queries.
class TGroupesRefusant : public TGroupesDeTravail
{
public:
    TGroupesRefusant() : TGroupesDeTravail(nullptr) {}
    void OnQueryActivation(TObjetAffichage*, bool, bool& AActivate) override
    {
        // Counting here shows that the query reached the groups' override, which a refusal alone
        // would not prove.
        ++Demandes;
        AActivate = false;
    }
    int Demandes = 0;
};

} // namespace

TEST(KXAffichage, PrendLaRequeteDesGroupesPlutotQueCelleDuGroupe)
{
    TGroupesRefusant groupes;
    auto* groupe = new TKXGroupeDeTravail(QStringLiteral("G"));
    bool duGroupe = false;
    // The handler is in place before the tab and the display are created, so a display that took
    // its query from the group would set duGroupe when activated.
    groupe->OnQueryActivation = [&](TObjetAffichage*, bool, bool&) { duGroupe = true; };
    groupes.Ajouter(groupe);
    auto* onglet = new TKXOnglet(groupe->GetOnglets(), QStringLiteral("T"));
    auto* affichage = new TAffichageOV(onglet->GetAffichages(), QStringLiteral("A"));
    EXPECT_FALSE(affichage->PossedeImage());
    // The refusal comes from the override writing false into AActivate, which Activer passes on as
    // its result.
    EXPECT_FALSE(affichage->Activer(false, true));
    // A lower bound, because the test depends on the groups being asked and not on how many times.
    EXPECT_GE(groupes.Demandes, 1);
    EXPECT_FALSE(duGroupe);
}

TEST(KXAffichage, CopieLaRequeteDuGroupeALaCreation)
{
    TKXGroupeDeTravail groupe(QStringLiteral("G"));
    QStringList appels;
    groupe.OnQueryActivation = [&](TObjetAffichage*, bool, bool&) { appels << QStringLiteral("premier"); };
    auto* onglet = new TOnglet(groupe.GetOnglets(), QStringLiteral("T"));
    auto* affichage = new TAffichageOV(onglet->GetAffichages(), QStringLiteral("A"));
    // A later handler of the group does not reach the display.
    groupe.OnQueryActivation = [&](TObjetAffichage*, bool, bool&) { appels << QStringLiteral("second"); };
    bool activer = true;
    // Calls the display's own handler directly, without Activer, so only the copy taken at
    // construction can add to appels.
    affichage->OnQueryActivation(affichage, true, activer);
    EXPECT_EQ(appels, QStringList{"premier"});

    // A display refused by its collection (the identifier is taken) gets no query.
    TAffichageOV doublon(onglet->GetAffichages(), QStringLiteral("a"));
    // "a" collides with the existing "A", so identifiers are compared without regard to case. The
    // refused display is left without a collection and can live on the stack.
    EXPECT_EQ(doublon.Collection(), nullptr);
    EXPECT_FALSE(bool(doublon.OnQueryActivation));
}

TEST(KXAffichage, RacineQuiNEstPasUnGroupeRefuseeAvantAjout)
{
    // A collection built on nullptr has no work group at its root. The constructor must fail
    // before it adds itself, or the collection would keep a pointer to an object that was never
    // completed.
    TAffichages sansGroupe(nullptr);
    EXPECT_THROW(TAffichageOV(&sansGroupe, QStringLiteral("A")), EInvalidCast);
    EXPECT_EQ(sansGroupe.Nombre(), 0);
}

TEST(KXAffichage, ImageRemiseEtFiche)
{
    TKXGroupeDeTravail groupe(QStringLiteral("G"));
    auto* onglet = new TOnglet(groupe.GetOnglets(), QStringLiteral("T"));
    QImage image(90, 18, QImage::Format_ARGB32);
    image.fill(Qt::red);
    {
        // The inner scope destroys the display, and the picture it holds, before the caller's
        // image is read again below.
        TAffichageOV affichage(onglet->GetAffichages(), QStringLiteral("A"));
        affichage.SetImage(image);
        // Equal cache keys mean that both QImage objects share the same pixel data, so SetImage
        // made no deep copy.
        EXPECT_EQ(affichage.Image.cacheKey(), image.cacheKey());
    }
    // Whoever handed the picture in still has it whole.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));

    EXPECT_EQ(TKXAffichage::InstancierFiche(nullptr, {}), nullptr);
    // A non-null marker that is never dereferenced. It lets the last check tell an owner passed as
    // nullptr from a factory that was never called.
    QWidget* recu = reinterpret_cast<QWidget*>(1);
    int appels = 0;
    TAffichageOV affichage(onglet->GetAffichages(), QStringLiteral("B"));
    affichage.SetClasseFiche([&](QWidget* AOwner) {
        ++appels;
        recu = AOwner;
        return nullptr;
    });
    EXPECT_EQ(TKXAffichage::InstancierFiche(nullptr, affichage.ClasseFiche()), nullptr);
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(recu, nullptr);
}
