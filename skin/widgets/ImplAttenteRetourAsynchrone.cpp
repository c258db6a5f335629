/*
 * Lets the main thread wait for work done elsewhere without freezing the program. BloquerFenetres
 * disables the windows, then each AttendreUnPas runs one blocking pass of the Qt event loop, cut
 * short by a timer. Other threads touch only the atomic flag and the dispatcher's wakeUp, so an
 * interruption becomes an exception on the main thread, at its next step.
 */
#include "skin/widgets/ImplAttenteRetourAsynchrone.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QWidget>

namespace orv {

std::vector<TypeFenetreTache> FenetresTache(const QWidget* AExclue)
{
    std::vector<TypeFenetreTache> fenetres;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return fenetres;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == AExclue || w->windowType() == Qt::Desktop)
            continue;
        QPointer<QWidget> f(w);
        // The guarded pointers let the list outlive its windows: one destroyed during the wait
        // reads as gone and is skipped when the others are enabled again.
        fenetres.push_back({[f] { return !f.isNull(); }, [f] { return f && f->isEnabled(); },
                            [f](bool AActive) {
                                if (f)
                                    f->setEnabled(AActive);
                            }});
    }
    return fenetres;
}

TAttenteRetourAsynchrone::TAttenteRetourAsynchrone()
    : FDispatcher(QAbstractEventDispatcher::instance(
          QCoreApplication::instance() ? QCoreApplication::instance()->thread() : QThread::currentThread()))
{
    FPlafond.setSingleShot(true);
    FPlafond.setInterval(PasMaxMs);
}

TAttenteRetourAsynchrone::~TAttenteRetourAsynchrone()
{
    FFenetresDesactivees.Debloquer();
}

void TAttenteRetourAsynchrone::BloquerFenetres(bool ABloquer)
{
    if (ABloquer)
        FFenetresDesactivees.Bloquer(FenetresTache());
    else
        FFenetresDesactivees.Debloquer();
}

void TAttenteRetourAsynchrone::AttendreUnPas()
{
    if (Interrompu())
        throw EAbort(ImplAttenteRetourAsynchrone_RS_Interrompue());
    // Nothing is connected to this timer: its expiry is itself an event, which ends
    // WaitForMoreEvents after about 20 ms when nothing else happens.
    FPlafond.start();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    FPlafond.stop();
}

void TAttenteRetourAsynchrone::Reveiller()
{
    if (FDispatcher != nullptr)
        FDispatcher->wakeUp();
}

void TAttenteRetourAsynchrone::Interrompre()
{
    // Stored before the wake-up, so that the step following the woken one finds it.
    FInterrompu.store(-1);
    Reveiller();
}

Ref<TAttenteRetourAsynchrone> CreerAttenteRetourAsynchrone()
{
    return CreerRef<TAttenteRetourAsynchrone>();
}

} // namespace orv
