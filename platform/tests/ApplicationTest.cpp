#include "platform/app/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/BoiteMessage.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>
#include <unistd.h>

namespace orv {

namespace {
// One toolkit instance per process: the tests share it, with the rendered checks of the same
// program, which need it started in their pinned environment whichever test comes first.
TApplication& App()
{
    TApplication& app = ApplicationRendu();
    app.Reinitialiser();
    app.OnIdle = nullptr;
    return app;
}
} // namespace

TEST(Application, IdleRunsOnEmptyQueueAndTerminateEndsTheLoop)
{
    TApplication& app = App();
    int idles = 0;
    int messages = 0;
    app.OnIdle = [&](TObject*, bool& done) {
        ++idles;
        if (idles == 3)
            app.Terminate();
        done = false; // keep the loop turning without waiting
    };
    QTimer::singleShot(0, [&] { ++messages; });
    int passes = 0;
    while (!app.Terminated() && passes < 1000) {
        app.HandleMessage();
        ++passes;
    }
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(messages, 1);
    EXPECT_GE(idles, 3);
}

TEST(Application, TerminateFromAnotherThreadWakesAWaitingLoop)
{
    TApplication& app = App();
    int idles = 0;
    app.OnIdle = [&](TObject*, bool& done) {
        ++idles;
        done = true; // wait for the next message
    };
    std::thread autre([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        app.Terminate();
    });
    int passes = 0;
    while (!app.Terminated() && passes < 1000) {
        app.HandleMessage();
        ++passes;
    }
    autre.join();
    EXPECT_TRUE(app.Terminated());
    EXPECT_LT(passes, 10); // it waited instead of spinning
}

TEST(Application, ExceptionHandlerGetsTheException)
{
    TApplication& app = App();
    QString recu;
    app.OnException = [&](TObject*, const std::exception& e) { recu = MessageException(e); };
    app.HandleException(EConvertError(QStringLiteral("mauvais")));
    EXPECT_EQ(recu, QStringLiteral("mauvais"));
    app.OnException = nullptr;
}

// Without a handler of its own, a graphical application shows what a pass of its loop raised in
// an error box, where the person at the screen sees it, and not only on the standard error that
// nobody reads; an abort shows nothing.
TEST(Application, WithoutAHandlerWhatTheLoopRaisesIsShownInAnErrorBox)
{
    TApplication& app = App();
    ASSERT_TRUE(app.Graphique());
    std::vector<TypeBoiteMessage> boites;
    const TypeRepondeurBoite avant = DefinirRepondeurBoite([&](const TypeBoiteMessage& ABoite) {
        boites.push_back(ABoite);
        return mrOk;
    });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { throw EAbort(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] { throw EListError(QStringLiteral("Le nombre de lignes fixes doit être inférieur au nombre de lignes")); },
        Qt::QueuedConnection);
    app.OnIdle = [](TObject*, bool& ADone) { ADone = false; };
    for (int i = 0; i < 10 && boites.empty(); ++i)
        app.HandleMessage();
    app.OnIdle = nullptr;
    DefinirRepondeurBoite(avant);
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].Texte, QStringLiteral("Le nombre de lignes fixes doit être inférieur au nombre de lignes"));
    EXPECT_EQ(boites[0].Icone, TypeIconeBoite::Erreur);
    ASSERT_EQ(boites[0].Boutons.size(), 1u);
    EXPECT_EQ(boites[0].Boutons[0].Resultat, mrOk);
}

TEST(Application, QueueStatusTellsWhetherTheLastLookFoundMessagesWaiting)
{
    TApplication& app = App();
    app.OnIdle = [](TObject*, bool& done) { done = false; };
    app.HandleMessage();
    app.HandleMessage();
    EXPECT_TRUE(app.FileMessagesVide());
    int messages = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++messages; }, Qt::QueuedConnection);
    app.HandleMessage();
    EXPECT_EQ(messages, 1);
    EXPECT_FALSE(app.FileMessagesVide()); // handled without waiting: more may have come
    app.HandleMessage();
    EXPECT_TRUE(app.FileMessagesVide());

    // A message that woke a waiting loop was handled by that wait.
    bool attendu = false;
    app.OnIdle = [&](TObject*, bool& done) {
        done = !attendu;
        if (!attendu)
            QTimer::singleShot(10, [&] { ++messages; });
        attendu = true;
    };
    app.HandleMessage();
    EXPECT_EQ(messages, 2);
    EXPECT_TRUE(app.FileMessagesVide());
    app.OnIdle = nullptr;
}

// A wait that handled a message was the pass's look at the queue: the next pass goes idle and
// waits without looking first, and what came while the message was handled ends that wait at
// once, in the same pass.
TEST(Application, APassAfterAServedWaitGoesIdleAndStillHandlesWhatCameMeanwhile)
{
    TApplication& app = App();
    app.OnIdle = [](TObject*, bool& done) { done = false; };
    app.HandleMessage(); // from a known state: the last pass did not wait
    int idles = 0;
    int messages = 0;
    app.OnIdle = [&](TObject*, bool& done) {
        ++idles;
        done = true;
        // The first wait is woken by a timer whose handler posts the second message.
        if (idles == 1)
            QTimer::singleShot(10, [&] {
                ++messages;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [&] { ++messages; }, Qt::QueuedConnection);
            });
    };
    // Should the second message be lost, this ends the wait that would otherwise last for ever.
    QTimer garde;
    garde.setSingleShot(true);
    QObject::connect(&garde, &QTimer::timeout, [] {});
    garde.start(10000);
    app.HandleMessage();
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(idles, 1);
    app.HandleMessage();
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(idles, 2); // one idle event per wait, no pass of the dispatcher between
    EXPECT_TRUE(app.FileMessagesVide());
    // A pass that did not wait looks at the queue first again.
    app.OnIdle = [&](TObject*, bool& done) {
        ++idles;
        done = false;
    };
    app.HandleMessage();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++messages; }, Qt::QueuedConnection);
    app.HandleMessage();
    EXPECT_EQ(messages, 3);
    EXPECT_FALSE(app.FileMessagesVide());
    app.OnIdle = nullptr;
}

namespace {

// The loop of the test program with an exception handler that records what it is given, and
// on which thread.
class BoucleApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gui = &App();
        Gui->OnException = [this](TObject*, const std::exception& AException) {
            Recues << MessageException(AException);
            Fils << QThread::currentThread();
        };
    }
    void TearDown() override
    {
        Gui->OnException = nullptr;
        Gui->OnIdle = nullptr;
    }

    // Turns the loop until an exception has been reported, waiting for messages when idle.
    void TournerJusquAException()
    {
        Gui->OnIdle = [](TObject*, bool& ADone) { ADone = true; };
        while (Recues.isEmpty())
            Gui->HandleMessage();
        Gui->OnIdle = nullptr;
    }

    TApplication* Gui = nullptr;
    QStringList Recues;
    QList<QThread*> Fils;
};

// An object whose handling of a posted event raises.
class TRecepteurFautif : public QObject
{
public:
    bool event(QEvent* AEvenement) override
    {
        if (AEvenement->type() == QEvent::User)
            throw EListError(QStringLiteral("événement posté"));
        return QObject::event(AEvenement);
    }
};

} // namespace

TEST_F(BoucleApplication, WhatTheLoopDeliversRaisesReachesTheHandlerAndTheLoopGoesOn)
{
    TRecepteurFautif recepteurFautif;
    QTimer minuterie;
    int tubes[2] = {-1, -1};
    ASSERT_EQ(::pipe(tubes), 0);
    QSocketNotifier notificateur(tubes[0], QSocketNotifier::Read);
    notificateur.setEnabled(false);
    QObject::connect(&notificateur, &QSocketNotifier::activated, [&] {
        notificateur.setEnabled(false);
        char octet = 0;
        EXPECT_EQ(::read(tubes[0], &octet, 1), 1);
        throw EOSError(QStringLiteral("connexion perdue"), 104);
    });
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        minuterie.stop();
        throw EConvertError(QStringLiteral("créneau de la minuterie"));
    });

    struct TCas
    {
        const char* Nom;
        std::function<void()> Lancer;
        QString Message;
    };
    const TCas cas[] = {
        {"posted call",
         [] {
             QMetaObject::invokeMethod(
                 QCoreApplication::instance(), [] { throw EConvertError(QStringLiteral("appel posté")); },
                 Qt::QueuedConnection);
         },
         QStringLiteral("appel posté")},
        {"posted event", [&] { QCoreApplication::postEvent(&recepteurFautif, new QEvent(QEvent::User)); },
         QStringLiteral("événement posté")},
        {"single-shot timer", [] { QTimer::singleShot(0, [] { throw EAbstractError(QStringLiteral("minuterie")); }); },
         QStringLiteral("minuterie")},
        {"slot of a timer", [&] { minuterie.start(0); }, QStringLiteral("créneau de la minuterie")},
        {"socket notifier",
         [&] {
             ASSERT_EQ(::write(tubes[1], "x", 1), 1);
             notificateur.setEnabled(true);
         },
         QStringLiteral("connexion perdue")},
        {"object that is no exception",
         [] {
             QMetaObject::invokeMethod(
                 QCoreApplication::instance(), [] { throw 42; }, Qt::QueuedConnection);
         },
         QStringLiteral("Exception inconnue")},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Recues.clear();
        Fils.clear();
        c.Lancer();
        // Queued behind the failing one: it still runs, and so does the loop.
        int suivants = 0;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { ++suivants; }, Qt::QueuedConnection);
        TournerJusquAException();
        EXPECT_EQ(Recues, QStringList{c.Message});
        Gui->OnIdle = [](TObject*, bool& ADone) { ADone = false; };
        for (int i = 0; i < 3; ++i)
            Gui->HandleMessage();
        EXPECT_EQ(suivants, 1);
        EXPECT_EQ(Recues.size(), 1);
        EXPECT_FALSE(Gui->Terminated());
    }
    ::close(tubes[0]);
    ::close(tubes[1]);
}

TEST_F(BoucleApplication, AnExceptionOfAnotherThreadsLoopIsHandledOnTheMainThread)
{
    QThread fil;
    QObject cible;
    cible.moveToThread(&fil);
    fil.start();
    QMetaObject::invokeMethod(
        &cible, [] { throw EConvertError(QStringLiteral("dans un autre fil")); }, Qt::QueuedConnection);
    TournerJusquAException();
    EXPECT_EQ(Recues, QStringList{QStringLiteral("dans un autre fil")});
    EXPECT_EQ(Fils, QList<QThread*>{QThread::currentThread()});
    // The other thread's loop went on too.
    QThread* executant = nullptr;
    QMetaObject::invokeMethod(
        &cible, [&] { executant = QThread::currentThread(); }, Qt::BlockingQueuedConnection);
    EXPECT_EQ(executant, &fil);
    fil.quit();
    fil.wait();
}

} // namespace orv
