/*
 * Checks scheduled tasks against a clock set by hand: when a task is due, where its next run
 * falls, how long its timer waits, and where its errors and exceptions go. The fixture puts its
 * own clock in place of the current one and restores it afterwards, so no due time has to be
 * waited for. A task is driven by its own timer, imitated by calling SurMinuterie, or by a shared
 * service run with the application services. The last test checks that a delayed action merges
 * repeated requests into one run.
 */
#include "application/TachePlanifiee.h"
#include "application/ActionDifferee.h"

#include "tests/support/ApplicationGuiEssai.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Stands still until a test moves Instant. It starts at 8:00 on the day that Regler and A also
// use, so times compare within one day.
class THorlogeEssai : public IHorlogeTaches
{
public:
    TDateTime Maintenant() override { return Instant; }
    TDateTime Instant = EncodeDateTime(2026, 3, 10, 8, 0, 0, 0);
};

class TTacheEssai : public TCustomTachePlanifiee
{
public:
    using TCustomTachePlanifiee::TCustomTachePlanifiee;
    void ExecuterTache(Ref<IErreur>& AErreur) override
    {
        // Counted before the work, so a run that throws counts too.
        ++Executions;
        if (Travail)
            Travail(AErreur);
    }
    void TraiterException(const Exception& E) override { Exceptions << E.Message(); }

    int Executions = 0;
    QStringList Exceptions;
    std::function<void(Ref<IErreur>&)> Travail;
};

class TachePlanifieeTest : public ::testing::Test
{
protected:
    // The call returns the clock it replaces, kept here for TearDown.
    void SetUp() override { FAncienne = DefinirHorlogeTaches(&FHorloge); }
    void TearDown() override
    {
        // FHorloge is a member of the fixture, so it must be out of use before the fixture is
        // destroyed.
        DefinirHorlogeTaches(FAncienne);
        TSingletonTachesPlanifiees::Finaliser();
    }
    void Regler(int AHeure, int AMinute, int ASeconde = 0, int AMs = 0)
    {
        FHorloge.Instant = EncodeDateTime(2026, 3, 10, AHeure, AMinute, ASeconde, AMs);
    }
    static TDateTime A(int AHeure, int AMinute) { return EncodeDateTime(2026, 3, 10, AHeure, AMinute, 0, 0); }
    // A TDateTime counts days, so one hour is 1/24.
    static TDateTime Heures(double AHeures) { return TDateTime(AHeures / 24); }

    THorlogeEssai FHorloge;
    IHorlogeTaches* FAncienne = nullptr;
};

TEST_F(TachePlanifieeTest, APeriodicTaskRunsOnceWhenLateAndMovesToTheNextBoundary)
{
    TTacheEssai tache(nullptr, false, false);
    tache.SetPeriode(Heures(1));
    tache.SetDateDebut(A(9, 0));
    tache.SetActive(true);
    Regler(11, 30);
    Ref<IErreur> erreur;
    tache.Executer(erreur);
    // The 9:00, 10:00 and 11:00 boundaries have all passed at 11:30, yet they give one run; the
    // next is the first boundary ahead, 12:00.
    EXPECT_EQ(tache.Executions, 1);
    // The tolerance is in days: 1e-9 is about 0.09 ms, room for the rounding of hours held as
    // fractions.
    EXPECT_NEAR(tache.GetProchaineExecution(), A(12, 0), 1e-9);
    tache.Executer(erreur); // not due again before 12:00
    EXPECT_EQ(tache.Executions, 1);
    EXPECT_TRUE(tache.GetActive());
}

TEST_F(TachePlanifieeTest, DueChecks)
{
    struct Cas
    {
        const char* nom;
        int heure, minute, seconde, ms;
        bool active;
        // 0 stands for a single run, after which the task turns inactive.
        double periodeHeures;
        int executions;
        bool activeApres;
    };
    // The due time must be passed by more than a small tolerance: at 9:00:00.080 the task does not
    // run, at 9:00:00.090 it does.
    const Cas cas[] = {
        {"once, due", 9, 0, 1, 0, true, 0, 1, false},
        {"inactive", 10, 0, 0, 0, false, 1, 0, false},
        {"before the start", 8, 59, 0, 0, true, 1, 0, true},
        {"within 86 ms of the due time", 9, 0, 0, 80, true, 1, 0, true},
        {"just past the tolerance", 9, 0, 0, 90, true, 1, 1, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TTacheEssai tache(nullptr, false, false);
        tache.SetPeriode(Heures(c.periodeHeures));
        tache.SetDateDebut(A(9, 0));
        if (c.active)
            tache.SetActive(true);
        // Until here the clock shows the previous case's time; Executer judges the task at the
        // time set now.
        Regler(c.heure, c.minute, c.seconde, c.ms);
        Ref<IErreur> erreur;
        tache.Executer(erreur);
        EXPECT_EQ(tache.Executions, c.executions);
        EXPECT_EQ(tache.GetActive(), c.activeApres);
    }
}

TEST_F(TachePlanifieeTest, TimerIntervalIsTheDelayPlusAFivePercentMarginCappedAtAMinute)
{
    struct Cas
    {
        const char* nom;
        TDateTime debut;
        double periodeHeures;
        int intervalle;
    };
    Regler(8, 0);
    // The margin is 5 percent of the delay, up to 60000 ms: 10 minutes add 30000, while 3 hours
    // would add 540000 and get 60000.
    const Cas cas[] = {
        {"due in 10 minutes", A(8, 10), 1, 600000 + 30000},
        {"due in 3 hours", A(11, 0), 24, 3 * 3600000 + 60000},
        {"next boundary after now", A(6, 0), 0.75, 900000 + 45000}, // 6:00, 6:45, 7:30, 8:15
        {"a single run waits one second", A(9, 0), 0, 1000 + 50},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TTacheEssai tache(nullptr, false, false);
        tache.SetPeriode(Heures(c.periodeHeures));
        tache.SetDateDebut(c.debut);
        tache.SetActive(true);
        EXPECT_TRUE(tache.MinuterieActive());
        EXPECT_EQ(tache.IntervalleMinuterie(), c.intervalle);
    }
    // Thirty days are 2592000000 ms, more than a 32-bit int can hold, so the result stops at the
    // maximum.
    EXPECT_EQ(TCustomTachePlanifiee::IntervalleAvecMarge(int64_t(30) * 86400000), std::numeric_limits<int>::max());
}

TEST_F(TachePlanifieeTest, TimerWithoutStartDateOrInactiveIsNotProgrammed)
{
    TTacheEssai tache(nullptr, false, false);
    tache.SetActive(true);
    EXPECT_FALSE(tache.MinuterieActive());
    tache.SetDateDebut(A(9, 0));
    // Activated again now that there is a start date, which the first activation lacked.
    tache.SetActive(true);
    EXPECT_TRUE(tache.MinuterieActive());
    tache.SetActive(false);
    EXPECT_FALSE(tache.MinuterieActive());
}

TEST_F(TachePlanifieeTest, TimerHandsErrorsToTheNotificationAndExceptionsToTheTask)
{
    struct TReception
    {
        void Recevoir(ITachePlanifiee* ATache, IErreur* AErreur)
        {
            Taches.push_back(ATache);
            Messages << AErreur->GetMessage();
        }
        std::vector<ITachePlanifiee*> Taches;
        QStringList Messages;
    } reception;
    TTacheEssai tache(nullptr, false, false);
    tache.GetGestionnaire()
        ->GetInvocateur(TypeInfo<TErreurTachePlanifiee>())
        ->Ajouter(TErreurTachePlanifiee::De<&TReception::Recevoir>(&reception));
    tache.SetPeriode(Heures(1));
    tache.SetDateDebut(A(7, 0));
    tache.SetActive(true);

    tache.Travail = [](Ref<IErreur>& AErreur) { AErreur = CreerRef<TErreur>(QStringLiteral("échec")); };
    // Stands in for a timer tick: the clock is at 8:00 and the task has been due since 7:00.
    tache.SurMinuterie();
    EXPECT_EQ(reception.Messages, QStringList{QStringLiteral("échec")});
    ASSERT_EQ(reception.Taches.size(), 1u);
    EXPECT_EQ(reception.Taches[0], static_cast<ITachePlanifiee*>(&tache));

    tache.Travail = [](Ref<IErreur>&) { throw Exception(QStringLiteral("panne")); };
    // The task has just run at 8:00; the clock must pass another hourly boundary for it to be due
    // again.
    Regler(9, 30);
    tache.SurMinuterie();
    EXPECT_EQ(tache.Exceptions, QStringList{QStringLiteral("panne")});
    // Still the one message of the first tick: the exception went to TraiterException, not to the
    // notification.
    EXPECT_EQ(reception.Messages.size(), 1);
    EXPECT_NEAR(tache.GetProchaineExecution(), A(10, 0), 1e-9); // the schedule goes on
    EXPECT_TRUE(tache.MinuterieActive());
}

TEST_F(TachePlanifieeTest, ExecuterMaintenantRunsOnceAtTheNextCheck)
{
    TTacheEssai tache(nullptr, false, false);
    tache.SetPeriode(Heures(1));
    // Replaces the hourly schedule: the period falls to 0 and the task becomes a single run.
    tache.SetExecuterMaintenant(true);
    EXPECT_TRUE(tache.GetUneSeuleFois());
    EXPECT_EQ(double(tache.GetPeriode()), 0.0);
    EXPECT_EQ(tache.IntervalleMinuterie(), 1050);
    // One second after the request, well past the tolerance of the due check.
    Regler(8, 0, 1);
    tache.SurMinuterie();
    EXPECT_EQ(tache.Executions, 1);
    EXPECT_FALSE(tache.GetActive());
    EXPECT_FALSE(tache.MinuterieActive());
}

TEST_F(TachePlanifieeTest, ServiceRunsTheDueTasksAndGathersTheirErrors)
{
    TTacheEssai a(nullptr, false, true);
    TTacheEssai b(nullptr, false, true);
    EXPECT_GE(TSingletonTachesPlanifiees::Chercher(&a), 0);
    // Tasks built with true as last argument enter the shared service, which runs them in place of
    // a timer.
    EXPECT_FALSE(a.MinuterieActive());
    TObject pasUneTache;
    EXPECT_FALSE(TSingletonTachesPlanifiees::Ajouter(&pasUneTache));

    struct TReception
    {
        // Takes a reference, so the error and its sub-results can still be read after the
        // invocation.
        void Recevoir(IErreur* AErreur) { Erreurs.push_back(Ref<IErreur>(AErreur)); }
        std::vector<Ref<IErreur>> Erreurs;
    } reception;
    Ref<IServiceTramontis> service;
    // False asks for the service without creating it; building the two tasks has already done so.
    TSingletonTachesPlanifiees::GetService(false, service);
    ASSERT_TRUE(service);
    // The dynamic_cast goes from the interface to the object. The static_cast checks nothing and
    // relies on this singleton holding a TServiceTachesPlanifiees.
    static_cast<TServiceTachesPlanifiees*>(dynamic_cast<TObject*>(service.get()))
        ->GetNotificationErreur()
        ->Ajouter(TypeProcSurErreurService::De<&TReception::Recevoir>(&reception));

    for (TTacheEssai* t : {&a, &b}) {
        t->SetPeriode(Heures(1));
        t->SetDateDebut(A(7, 0));
        t->SetActive(true);
    }
    b.Travail = [](Ref<IErreur>& AErreur) { AErreur = CreerRef<TErreur>(QStringLiteral("b en échec")); };
    // The tasks' service is registered under S_Defaut, so this pass reaches it. The failure of b
    // neither stops a from running nor makes the answer false.
    EXPECT_TRUE(TServicesApplication::Invoquer(TServicesApplication::S_Defaut));
    EXPECT_EQ(a.Executions, 1);
    EXPECT_EQ(b.Executions, 1);
    ASSERT_EQ(reception.Erreurs.size(), 1u);
    EXPECT_EQ(reception.Erreurs[0]->GetMessage(), QStringLiteral("Erreur de TServiceTachesPlanifiees"));
    // The service sends one error of its own for the whole pass, with b's error as its single
    // sub-result.
    EXPECT_EQ(reception.Erreurs[0]->NbSousResultats(), 1);
}

TEST_F(TachePlanifieeTest, ADestroyedTaskLeavesTheService)
{
    {
        TTacheEssai a(nullptr, false, true);
        EXPECT_EQ(TSingletonTachesPlanifiees::Chercher(&a), 0);
    }
    TTacheEssai b(nullptr, false, true);
    // Had a stayed in the list after its destruction, b would be at index 1.
    EXPECT_EQ(TSingletonTachesPlanifiees::Chercher(&b), 0);
}

class TActionEssai : public TActionDifferee
{
public:
    using TActionDifferee::TActionDifferee;
    int Lancements = 0;

protected:
    void Lancer() override { ++Lancements; }
};

TEST(ActionDifferee, ABurstOfRequestsGivesOneRun)
{
    // Qt timers and processEvents need the application object, so this comes before the action.
    ApplicationGuiEssai();
    TActionEssai action(0);
    for (int i = 0; i < 3; ++i)
        action.ArmerLancement();
    EXPECT_TRUE(action.EstArmee());
    // Even with a delay of 0 the run waits for the event loop, which leaves time for the requests
    // to merge.
    EXPECT_EQ(action.Lancements, 0);
    // A timer of no delay fires at the loop's next pass: no waiting.
    for (int i = 0; i < 10 && action.Lancements == 0; ++i)
        QCoreApplication::processEvents();
    // One more pass lets a surplus run show itself: three requests must still count 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(action.Lancements, 1);
    EXPECT_FALSE(action.EstArmee());
    action.SetDelaiAvantLancement(250);
    EXPECT_EQ(action.GetDelaiAvantLancement(), 250u);
}

} // namespace
