#pragma once
// The application object that the application framework drives: it initialises the toolkit,
// handles one batch of messages at a time, raises the idle event with its Done flag when the
// queue is empty, and ends the loop on Terminate. It runs over Qt's event loop. A graphical
// program without a display (tests) runs on Qt's offscreen platform; a program that never shows
// a window (the service) runs on Qt's core application alone: no platform plugin is looked for or
// loaded, no font or theme is read, and no widget may be made.
//
// No exception crosses Qt's event loop: whatever a posted call, a timer, a socket notifier, a
// slot or an event handler raises is stopped where the toolkit delivers the event and goes to
// HandleException, and the loop goes on. An event handled by another thread's loop hands its
// exception to the main thread, where the handler runs.

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QCoreApplication;
class QObject;
class QWidget;

namespace orv {

ORV_RESOURCESTRING(Application_RS_ExceptionInconnue, u"Exception inconnue")

class TApplication : public TObject
{
public:
    using TypeOnIdle = std::function<void(TObject* ASender, bool& ADone)>;
    using TypeOnException = std::function<void(TObject* ASender, const std::exception& AException)>;

    // Whether the toolkit is started with its graphical layer (windows, fonts, a platform).
    enum class TypeGenreApplication { GA_Graphique, GA_SansFenetre };

    // The one application object of the process; nullptr until CreerApplication.
    static TApplication* Instance();
    // Creates it with the program's arguments (kept for the toolkit's lifetime). The kind is
    // the first creation's: a later call answers the object already made.
    static TApplication* CreerApplication(int argc, char** argv,
                                          TypeGenreApplication AGenre = TypeGenreApplication::GA_Graphique);

    ~TApplication() override;

    // Starts the toolkit. A graphical one without a display draws on the offscreen platform.
    void Initialize();
    // False for a program that never shows a window: widgets, fonts and screens do not exist.
    bool Graphique() const { return FGenre == TypeGenreApplication::GA_Graphique; }

    // Handles the pending messages once; with none pending, raises the idle event and, when
    // its Done flag stays True, waits for the next message and handles it. The pass after a
    // wait that handled something goes idle at once: that wait was its look at the queue.
    void HandleMessage();
    // The thread's queue status: True when no message was waiting at the last look at the
    // queue, that is when the last HandleMessage found nothing to handle without waiting (it
    // then went idle and, when it waited, handled what woke it), or followed such a wait. Qt
    // cannot peek at its queue without handling it: a message that arrived since is only seen
    // by the next look.
    bool FileMessagesVide() const { return FFileVide; }
    // Asks the loop to end: a quit message is posted; it may be called from any thread.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // Ends the quit state so that a new loop may run (tests run several loops).
    void Reinitialiser() { FTerminated.store(false); }

    // Wakes a HandleMessage waiting on an empty queue (from any thread).
    void Reveiller();

    // Reports an exception raised by a pass of the loop; the loop goes on. Main thread only.
    void HandleException(const std::exception& AException);
    // The same for an exception caught anyhow: an object that is no std::exception is reported
    // as an unknown exception. Nothing for nil.
    void HandleException(std::exception_ptr AException);
    // What HandleException does without an OnException: the message on the standard error and,
    // in a graphical application, in an error box that the person at the screen sees.
    void ShowException(const std::exception& AException);

    TypeOnIdle OnIdle;
    TypeOnException OnException;

    QWidget* MainForm = nullptr;
    bool ShowMainForm = true;
    bool Running = false;
    void Minimize();

    // Hides the pop-up windows and the hint shown, before the windows are destroyed.
    void CacherFenetresSurgissantes();
    // Destroys every top-level window of the application.
    void DestroyComponents();

private:
    TApplication(int argc, char** argv, TypeGenreApplication AGenre);
    void Idle();

    int FArgc;
    char** FArgv;
    TypeGenreApplication FGenre;
    std::unique_ptr<QCoreApplication> FQt;
    std::unique_ptr<QObject> FRecepteur;
    std::atomic<bool> FTerminated{false};
    bool FFileVide = true;
    // The last idle wait handled what woke it.
    bool FAttenteServie = false;
};

inline TApplication* Application()
{
    return TApplication::Instance();
}

} // namespace orv
