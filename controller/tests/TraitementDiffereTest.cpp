// Deferred processing: one item per idle pass in queue order, an item that may not run yet holds
// the ones behind it, recorded menu commands clicked later, and a sender freed even when its
// handler raised.

#include "controller/TraitementDiffere.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QAction>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Adds its letter to a journal shared by the test's items, so the string shows which items ran and
// in what order.
class TTraitementEssai : public TTraitementDiffere
{
    ORV_CLASSE(TTraitementEssai, TTraitementDiffere)
public:
    TTraitementEssai(std::string& AJournal, char ANom) : FJournal(AJournal), FNom(ANom) {}
    bool Executer() override
    {
        // Written before the hook runs, so an item's letter precedes whatever its hook sets off.
        FJournal += FNom;
        if (Pendant)
            Pendant();
        return true;
    }
    bool PeutEtreExecute() override { return Pret; }

    bool Pret = true;
    std::function<void()> Pendant;

private:
    std::string& FJournal;
    char FNom;
};

class TraitementDiffere : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationGuiEssai(); }
    // Most callers drop the returned reference, so the queue has to keep the item alive by itself;
    // a test holds on to it only to change the item later.
    Ref<TTraitementEssai> Item(char ANom)
    {
        auto item = CreerRef<TTraitementEssai>(Journal, ANom);
        Gestion->Ajouter(item.get());
        return item;
    }
    // One pass of the application's idle services, as the loop makes it.
    bool PasseOisive() { return TServicesApplication::Invoquer(TServicesApplication::S_OnIdle); }

    // Declared before the queue so that it outlives items still waiting there, which hold a
    // reference to it.
    std::string Journal;
    Ref<TGestionTraitementDiffere> Gestion = CreerRef<TGestionTraitementDiffere>();
};

TEST_F(TraitementDiffere, ItemsRunInQueueOrderOnePerIdlePass)
{
    EXPECT_TRUE(PasseOisive()) << "an empty queue is done at once";
    Item('A');
    Item('B');
    Item('C');
    EXPECT_FALSE(PasseOisive());
    EXPECT_EQ(Journal, "A");
    EXPECT_FALSE(PasseOisive());
    EXPECT_EQ(Journal, "AB");
    EXPECT_TRUE(PasseOisive()) << "done once the last item ran";
    EXPECT_EQ(Journal, "ABC");
    EXPECT_FALSE(Gestion->EnAttente());
}

TEST_F(TraitementDiffere, AnItemThatMayNotRunHoldsTheOnesBehindIt)
{
    auto a = Item('A');
    Item('B');
    a->Pret = false;
    // Several passes, to show that a blocked head is neither skipped nor dropped while B waits
    // behind it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(PasseOisive());
    }
    EXPECT_EQ(Journal, "");
    a->Pret = true;
    PasseOisive();
    PasseOisive();
    EXPECT_EQ(Journal, "AB");
}

TEST_F(TraitementDiffere, WorkQueuedWhileAnItemRunsGoesBehindTheOthers)
{
    auto a = Item('A');
    Item('B');
    // C joins while A is running and B is already waiting, so it lands after B.
    a->Pendant = [this] { Item('C'); };
    // Ends on the first pass that leaves the queue empty, which must count C although it was added
    // midway.
    while (!PasseOisive()) {
    }
    EXPECT_EQ(Journal, "ABC");
}

TEST_F(TraitementDiffere, MenuCommandsAreFoundByNameAndRefusedWhenUnknownOrDisabled)
{
    QObject fiche;
    auto* enregistrer = new QAction(&fiche);
    enregistrer->setObjectName(u"MenuEnregistrer"_s);
    auto* desactive = new QAction(&fiche);
    desactive->setObjectName(u"MenuQuitter"_s);
    desactive->setEnabled(false);
    int clics = 0;
    QObject::connect(enregistrer, &QAction::triggered, [&clics] { ++clics; });
    Gestion->RecenserMenusFiche(&fiche);

    struct Cas
    {
        QString Nom;
        bool Immediat;
        bool Reponse;
        int ClicsApres;
        bool EnAttente;
    };
    // The cases run in order on one counter: the third clicks at once and brings it to 1, the
    // fourth only queues, so it stays at 1 until the pass below.
    const Cas cas[] = {
        {u"MenuInconnu"_s, false, false, 0, false},
        {u"MenuQuitter"_s, false, false, 0, false},
        {u"MenuEnregistrer"_s, true, true, 1, false},
        {u"MenuEnregistrer"_s, false, true, 1, true},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Gestion->ExecuterMenu(c.Nom, nullptr, c.Immediat), c.Reponse) << c.Nom.toStdString();
        EXPECT_EQ(clics, c.ClicsApres) << c.Nom.toStdString();
        EXPECT_EQ(Gestion->EnAttente(), c.EnAttente) << c.Nom.toStdString();
    }
    PasseOisive();
    EXPECT_EQ(clics, 2) << "the queued click runs on the next pass";
}

TEST_F(TraitementDiffere, ASenderIsFreedEvenWhenItsHandlerRaises)
{
    // QPointer becomes null when its object is destroyed, which is how the release is observed.
    QPointer<QObject> emetteur = new QObject;
    QObject* recu = nullptr;
    Gestion->AjouterNotifyEvent(emetteur.data(), true, [&recu](QObject* A) {
        recu = A;
        throw std::runtime_error("échec du gestionnaire");
    });
    // The handler's exception must not leave the pass, and the failed item must not stay in the
    // queue.
    EXPECT_TRUE(PasseOisive());
    EXPECT_TRUE(emetteur.isNull());
    // Only compared with null: the object it pointed to has been freed by now.
    EXPECT_NE(recu, nullptr);
}

} // namespace
