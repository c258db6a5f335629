#include "platform/app/Application.h"

#include "platform/app/ApplicationQt.h"
#include "platform/app/HooksGraphiques.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/BoiteMessage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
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
    // Without the graphical layer (the service's program, which never loads it) a start asked
    // with windows runs without them: the program refuses a start with windows earlier, with
    // its own message, when the screens cannot be loaded.
    if (Graphique() && !CoucheGraphiquePresente())
        FGenre = TypeGenreApplication::GA_SansFenetre;
    if (!Graphique()) {
        FQt = std::make_unique<TApplicationQt<QCoreApplication>>(FArgc, FArgv, *this);
        FRecepteur = std::make_unique<TRecepteur>(FTerminated);
        return;
    }
    // A test has no display: draw off screen rather than fail to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FQt = HooksGraphiques().CreerApplication(FArgc, FArgv, *this);
    FRecepteur = std::make_unique<TRecepteur>(FTerminated);
}

void TApplication::HandleMessage()
{
    if (!FQt)
        throw EInvalidOperation(QStringLiteral("L'application n'est pas initialisée"));
    // A wait that handled what woke it was this pass's look at the queue: looking again before
    // going idle would cost a round of the dispatcher and a system call per message on a quiet
    // connection, and whatever came meanwhile ends the next wait at once.
    bool traite = false;
    if (FAttenteServie)
        FAttenteServie = false;
    else {
        traite = QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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
        FAttenteServie =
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
    ShowException(AException);
}

void TApplication::ShowException(const std::exception& AException)
{
    const QString message = MessageException(AException);
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    // A command that failed in a window must say so in the window: the standard error of a
    // desktop program is read by nobody.
    if (!Graphique() || message.isEmpty())
        return;
    TypeBoiteMessage boite;
    boite.Texte = message;
    boite.Icone = TypeIconeBoite::Erreur;
    boite.Boutons = {TypeBoutonBoite{mrOk, {}}};
    (void)AfficherBoiteMessage(boite);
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
    // A slot of the window: no call into the graphical layer from here.
    if (MainForm)
        QMetaObject::invokeMethod(static_cast<QObject*>(MainForm), "showMinimized");
}

void TApplication::CacherFenetresSurgissantes()
{
    if (!FQt || !Graphique() || !HooksGraphiques().CacherFenetresSurgissantes)
        return;
    HooksGraphiques().CacherFenetresSurgissantes();
}

void TApplication::DestroyComponents()
{
    if (!FQt || !Graphique() || !HooksGraphiques().FenetresPrincipales)
        return;
    MainForm = nullptr;
    for (QObject* fenetre : HooksGraphiques().FenetresPrincipales())
        delete fenetre;
}

} // namespace orv
