#include "platform/app/Application.h"
#include "platform/Exceptions.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {
// One toolkit instance per process: the tests share it.
TApplication& App()
{
    TApplication& app = ApplicationGuiEssai();
    app.Reinitialiser();
    app.OnIdle = nullptr;
    return app;
}
}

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

TEST(Application, QueueStatusTellsWhetherTheLastLookFoundMessagesWaiting)
{
    TApplication& app = App();
    app.OnIdle = [](TObject*, bool& done) { done = false; };
    app.HandleMessage();
    app.HandleMessage();
    EXPECT_TRUE(app.FileMessagesVide());
    int messages = 0;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++messages; }, Qt::QueuedConnection);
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
