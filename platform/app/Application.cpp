#include "platform/app/Application.h"

#include "platform/Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QToolTip>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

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

} // namespace

TApplication* TApplication::Instance()
{
    return GApplication;
}

TApplication* TApplication::CreerApplication(int argc, char** argv)
{
    if (!GApplication)
        GApplication = new TApplication(argc, argv);
    return GApplication;
}

void TApplication::DetruireApplication()
{
    delete std::exchange(GApplication, nullptr);
}

TApplication::TApplication(int argc, char** argv) : FArgc(argc), FArgv(argv) {}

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
    // A service or a test has no display: draw off screen rather than fail to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FQt = std::make_unique<QApplication>(FArgc, FArgv);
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

void TApplication::ProcessMessages()
{
    if (!FQt)
        return;
    while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) {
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

void TApplication::Minimize()
{
    if (MainForm)
        MainForm->showMinimized();
}

void TApplication::CacherFenetresSurgissantes()
{
    if (!FQt)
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
    if (!FQt)
        return;
    MainForm = nullptr;
    for (QWidget* fenetre : QApplication::topLevelWidgets())
        delete fenetre;
}

QString TApplication::ExeName() const
{
    if (FArgc > 0 && FArgv && FArgv[0])
        return QFileInfo(QString::fromLocal8Bit(FArgv[0])).absoluteFilePath();
    return QString();
}
