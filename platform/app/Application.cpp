#include "platform/app/Application.h"

#include "platform/rtl/Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QToolTip>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace orv {

namespace {

TApplication* GApplication = nullptr;

const QEvent::Type EvenementQuitter = static_cast<QEvent::Type>(QEvent::User + 0x100);
const QEvent::Type EvenementReveil = static_cast<QEvent::Type>(QEvent::User + 0x101);

// Receives the application's own posted messages.
class TRecepteur : public QObject
{
public:
    explicit TRecepteur(std::atomic<bool>& ATerminated) : FTerminated(ATerminated) {}
    bool event(QEvent* AEvenement) override
    {
        if (AEvenement->type() == EvenementQuitter) {
            FTerminated.store(true);
            return true;
        }
        if (AEvenement->type() == EvenementReveil)
            return true;
        return QObject::event(AEvenement);
    }

private:
    std::atomic<bool>& FTerminated;
};

// The toolkit's application object, graphical (QApplication) or not (QCoreApplication). Every
// event is delivered through notify, and with it every posted call, timer, socket notifier and
// the slots they run. The toolkit cannot carry an exception through its dispatcher (its own
// state, and the C code of the platform's loop under it, would be left half way): each one is
// stopped here and reported, and the event counts as not handled.
template <class TBaseQt>
class TApplicationQt final : public TBaseQt
{
public:
    TApplicationQt(int& AArgc, char** AArgv, TApplication& AProprietaire)
        : TBaseQt(AArgc, AArgv), FProprietaire(AProprietaire)
    {}

    bool notify(QObject* AReceveur, QEvent* AEvenement) override
    {
        try {
            return TBaseQt::notify(AReceveur, AEvenement);
        } catch (...) {
            Signaler(std::current_exception());
            return false;
        }
    }

private:
    void Signaler(std::exception_ptr AException) noexcept
    {
        try {
            if (QThread::currentThread() == this->thread()) {
                FProprietaire.HandleException(AException);
                return;
            }
            // The handler belongs to the main thread: the exception travels there as a call
            // posted to this object, which lives there.
            TApplication* proprietaire = &FProprietaire;
            QMetaObject::invokeMethod(
                this, [proprietaire, AException] { proprietaire->HandleException(AException); }, Qt::QueuedConnection);
        } catch (...) {
            // Nothing left to report it with (out of memory): the loop must go on all the same.
        }
    }

    TApplication& FProprietaire;
};

} // namespace

TApplication* TApplication::Instance()
{
    return GApplication;
}

TApplication* TApplication::CreerApplication(int argc, char** argv, TypeGenreApplication AGenre)
{
    if (!GApplication)
        GApplication = new TApplication(argc, argv, AGenre);
    return GApplication;
}

TApplication::TApplication(int argc, char** argv, TypeGenreApplication AGenre)
    : FArgc(argc), FArgv(argv), FGenre(AGenre)
{}

TApplication::~TApplication()
{
    DestroyComponents();
    FRecepteur.reset();
    FQt.reset();
}

void TApplication::Initialize()
{
    if (FQt)
        return;
    if (QCoreApplication::instance() != nullptr)
        throw EInvalidOperation(QStringLiteral("Une autre application Qt existe déjà"));
    if (!Graphique()) {
        FQt = std::make_unique<TApplicationQt<QCoreApplication>>(FArgc, FArgv, *this);
        FRecepteur = std::make_unique<TRecepteur>(FTerminated);
        return;
    }
    // A test has no display: draw off screen rather than fail to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FQt = std::make_unique<TApplicationQt<QApplication>>(FArgc, FArgv, *this);
    QApplication::setQuitOnLastWindowClosed(false);
    FRecepteur = std::make_unique<TRecepteur>(FTerminated);
}

void TApplication::HandleMessage()
{
    if (!FQt)
        throw EInvalidOperation(QStringLiteral("L'application n'est pas initialisée"));
    QAbstractEventDispatcher* repartiteur = QAbstractEventDispatcher::instance();
    bool traite = repartiteur->processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Messages handled without waiting: more may have come meanwhile.
    FFileVide = !traite;
    if (!traite)
        Idle();
}

void TApplication::Idle()
{
    bool done = true;
    if (OnIdle)
        OnIdle(this, done);
    if (done && !Terminated()) {
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TApplication::Terminate()
{
    if (FRecepteur)
        QCoreApplication::postEvent(FRecepteur.get(), new QEvent(EvenementQuitter));
    else
        FTerminated.store(true);
}

void TApplication::Reveiller()
{
    if (FRecepteur)
        QCoreApplication::postEvent(FRecepteur.get(), new QEvent(EvenementReveil));
}

void TApplication::HandleException(const std::exception& AException)
{
    if (OnException) {
        try {
            OnException(this, AException);
            return;
        } catch (...) {
            // The handler itself failed: fall back on the standard error output.
        }
    }
    if (dynamic_cast<const EAbort*>(&AException))
        return;
    std::fprintf(stderr, "%s\n", MessageException(AException).toUtf8().constData());
}

void TApplication::HandleException(std::exception_ptr AException)
{
    if (!AException)
        return;
    try {
        std::rethrow_exception(AException);
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(Exception(Application_RS_ExceptionInconnue()));
    }
}

void TApplication::Minimize()
{
    if (MainForm)
        MainForm->showMinimized();
}

void TApplication::CacherFenetresSurgissantes()
{
    if (!FQt || !Graphique())
        return;
    QToolTip::hideText();
    // Hiding a pop-up takes it off the stack of pop-ups; the guard stops at one that stays.
    QWidget* precedente = nullptr;
    for (QWidget* surgissante = QApplication::activePopupWidget(); surgissante && surgissante != precedente;
         surgissante = QApplication::activePopupWidget()) {
        precedente = surgissante;
        surgissante->hide();
    }
}

void TApplication::DestroyComponents()
{
    if (!FQt || !Graphique())
        return;
    MainForm = nullptr;
    for (QWidget* fenetre : QApplication::topLevelWidgets())
        delete fenetre;
}

} // namespace orv
