/*
 * The caller either turns a nested event loop or blocks in join; the worker, once done, posts that
 * loop's quit, and its exception crosses the join.
 */
#include "platform/app/HorsFilPrincipal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <mutex>
#include <thread>

namespace orv {

bool SurLeFilDeLApplication()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void ExecuterHorsFilPrincipal(const std::function<void()>& ATravail)
{
    // Guards fini and boucle, so either the worker sees the loop and posts its quit, or the caller
    // sees fini and skips the loop.
    std::mutex verrou;
    bool fini = false;
    QEventLoop* boucle = nullptr;
    // Lives in the caller's thread, so a quit posted before exec starts still runs inside it.
    QObject contexte;
    std::exception_ptr echec;
    const bool avecBoucle = SurLeFilDeLApplication();
    std::thread fil([&] {
        try {
            ATravail();
        } catch (...) {
            echec = std::current_exception();
        }
        std::lock_guard garde(verrou);
        fini = true;
        if (boucle != nullptr)
            QMetaObject::invokeMethod(
                &contexte, [&] { boucle->quit(); }, Qt::QueuedConnection);
    });
    if (avecBoucle) {
        QEventLoop attente;
        {
            std::lock_guard garde(verrou);
            if (!fini)
                boucle = &attente;
        }
        if (boucle != nullptr)
            attente.exec(QEventLoop::ExcludeUserInputEvents);
        std::lock_guard garde(verrou);
        boucle = nullptr;
    }
    fil.join();
    // The wake-up of a loop gone goes with the context.
    if (echec)
        std::rethrow_exception(echec);
}

} // namespace orv
